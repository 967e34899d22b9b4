// The element's preview on the page canvas. Every kind shows the faint box
// of its kind's colour with its caption, and a selected element its resize
// handles; the kind-specific pictures, texts and gauges come with the
// element drawing.
#include "page/CPageElement.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "fw/gfx/CDC.h"

#include <QPainter>

namespace {

// The opacity of the faint box, of 255.
constexpr int kPlaceholderAlpha = 48;

QFont captionFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(24);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

const QImage& CPageElement::placeholder()
{
    const QString text = m_strCaption.isEmpty() ? m_elementName : m_strCaption;
    const QSize size(std::max(0, m_rect.Width()), std::max(0, m_rect.Height()));
    if (m_placeholder.size() == size && m_placeholderText == text && m_placeholderColor == m_elementColor)
        return m_placeholder;
    m_placeholderText = text;
    m_placeholderColor = m_elementColor;
    m_placeholder = QImage(size, QImage::Format_RGB32);
    if (m_placeholder.isNull())
        return m_placeholder;
    m_placeholder.fill(fw::gfx::ToQColor(m_elementColor));
    QPainter p(&m_placeholder);
    p.setFont(captionFont());
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, size.width(), size.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    return m_placeholder;
}

int CPageElement::Draw(fw::gfx::CDC* dc)
{
    if (!dc || !m_pParent)
        return 0;
    m_FontColor &= 0xFFFFFF;
    m_BkgColor &= 0xFFFFFF;
    m_ColorGap &= 0xFFFFFF;
    if (m_strIcon.isEmpty() || m_strIcon == theApp.m_Multilingual.Grid(5))
        m_strIcon = QStringLiteral("None");
    m_nPreviewValue = m_elementName.trimmed().toInt();
    dc->SaveDC();
    if (!dc->IntersectClipRect(m_rect)) {
        dc->RestoreDC();
        return 0;
    }
    const QImage& box = placeholder();
    if (!box.isNull())
        dc->AlphaBlend(m_rect.left, m_rect.top, box, kPlaceholderAlpha);
    if (m_bSelected) {
        m_tracker.m_nHandleSize = 7;
        m_tracker.m_rect = m_rect;
        m_tracker.m_rect.DeflateRect(1, 1);
        m_tracker.DrawHandles(dc);
    }
    dc->RestoreDC();
    return 1;
}

int CPageElement::DrawTracker(fw::gfx::CDC* dc)
{
    if (!m_bSelected)
        return 1;
    m_tracker.m_nHandleSize = 7;
    m_tracker.m_rect = m_rect;
    m_tracker.m_rect.DeflateRect(1, 1);
    m_tracker.DrawHandles(dc);
    // Later hit tests use handles that grow with the zoom.
    if (theApp.HasMainWindow())
        m_tracker.m_nHandleSize = std::max(4, static_cast<int>(theApp.GetZoom()) * 7);
    return 1;
}

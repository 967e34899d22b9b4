#include "fw/gfx/CDC.h"

namespace fw::gfx {

QColor ToQColor(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

COLORREF FromQColor(const QColor& c)
{
    return static_cast<COLORREF>(c.red()) | (static_cast<COLORREF>(c.green()) << 8) |
           (static_cast<COLORREF>(c.blue()) << 16);
}

CDC::CDC(QImage& target)
    : m_target(target), m_painter(&target), m_clip(0, 0, target.width(), target.height())
{
}

void CDC::FillSolidRect(const CRect& rect, COLORREF colour) { m_painter.fillRect(rect.ToQRect(), ToQColor(colour)); }

void CDC::FrameRect(const CRect& rect, COLORREF colour)
{
    if (rect.IsRectEmpty())
        return;
    const QColor c = ToQColor(colour);
    m_painter.fillRect(QRect(rect.left, rect.top, rect.Width(), 1), c);
    m_painter.fillRect(QRect(rect.left, rect.bottom - 1, rect.Width(), 1), c);
    m_painter.fillRect(QRect(rect.left, rect.top, 1, rect.Height()), c);
    m_painter.fillRect(QRect(rect.right - 1, rect.top, 1, rect.Height()), c);
}

void CDC::BitBlt(int x, int y, const QImage& picture)
{
    const QPainter::CompositionMode mode = m_painter.compositionMode();
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    m_painter.drawImage(x, y, picture);
    m_painter.setCompositionMode(mode);
}

void CDC::AlphaBlend(int x, int y, const QImage& picture, int alpha)
{
    const qreal opacity = m_painter.opacity();
    m_painter.setOpacity(alpha / 255.0);
    m_painter.drawImage(x, y, picture);
    m_painter.setOpacity(opacity);
}

CRect CDC::GetClipBox() const { return m_clip; }

void CDC::SaveDC()
{
    m_savedClips.push_back(m_clip);
    m_painter.save();
}

void CDC::RestoreDC()
{
    if (m_savedClips.empty())
        return;
    m_clip = m_savedClips.back();
    m_savedClips.pop_back();
    m_painter.restore();
}

bool CDC::IntersectClipRect(const CRect& rect)
{
    CRect r(std::max(m_clip.left, rect.left), std::max(m_clip.top, rect.top), std::min(m_clip.right, rect.right),
            std::min(m_clip.bottom, rect.bottom));
    if (r.IsRectEmpty())
        return false;
    m_clip = r;
    m_painter.setClipRect(r.ToQRect());
    return true;
}

} // namespace fw::gfx

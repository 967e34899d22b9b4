/*
 * Keeps an element's canvas between drawings: CreateDib sets the area, Canvas makes or clears the
 * pixels on first use, and AlphaBlendTo lays them over the target only when m_used says they were
 * asked for.
 */
#include "page/CDibDC.h"

#include "fw/gfx/CDC.h"
#include "fw/gfx/ImageIO.h"

void CDibDC::CreateDib(const CRect& area)
{
    m_area = area;
    m_used = false;
}

QImage* CDibDC::Canvas()
{
    const QSize size(m_area.Width(), m_area.Height());
    if (!fw::gfx::IsDecodableSize(size))
        return nullptr;
    // A canvas of the right size is reused and cleared only on the first use after CreateDib or
    // Release; later calls add to what is drawn.
    if (m_image.size() != size) {
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (m_image.isNull())
            return nullptr;
        m_image.fill(Qt::transparent);
    } else if (!m_used) {
        m_image.fill(Qt::transparent);
    }
    m_used = true;
    return &m_image;
}

int CDibDC::AlphaBlendTo(fw::gfx::CDC* target)
{
    if (!target || !m_used || m_image.isNull())
        return 0;
    QPainter& p = target->Painter();
    const QPainter::CompositionMode mode = p.compositionMode();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(QPoint(m_area.left, m_area.top), m_image);
    p.setCompositionMode(mode);
    return 1;
}

void CDibDC::Release() { m_used = false; }

#pragma once
// An element's alpha canvas: a 32-bit picture with per-pixel alpha over the
// element's page rectangle, fully transparent when made, into which PNG
// icons are drawn with their own alpha; it is laid over the page at the end
// of the element's drawing. The pixels are made only when something is
// drawn into them, so an element without PNG icons allocates nothing.
#include "fw/base/Geometry.h"

#include <QImage>

namespace fw::gfx {
class CDC;
}

class CDibDC {
public:
    // The area in page pixels that the canvas covers; nothing is allocated.
    void CreateDib(const CRect& area);
    // The canvas, made transparent on first use; null when the area is
    // empty or too large.
    QImage* Canvas();
    const CRect& Area() const { return m_area; }
    // Source-over blend of what was drawn onto the target at the area;
    // 1 when something was blended, 0 otherwise.
    int AlphaBlendTo(fw::gfx::CDC* target);
    void Release();
    // Frees the canvas; the next Canvas() makes it again.
    void Free()
    {
        m_image = QImage();
        m_used = false;
    }

private:
    CRect m_area;
    QImage m_image;
    bool m_used = false;
};

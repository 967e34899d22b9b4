#pragma once
// A drawing context over a picture, in the shape the page drawing uses:
// colours are COLORREF values (0x00BBGGRR), rectangles have exclusive right
// and bottom edges, and the clip can be saved, narrowed and restored.
#include "fw/base/Geometry.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <vector>

namespace fw::gfx {

using COLORREF = uint32_t;

QColor ToQColor(COLORREF colour);
COLORREF FromQColor(const QColor& colour);

class CDC {
public:
    // Draws into `target`, which must outlive the context.
    explicit CDC(QImage& target);
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    QImage& Target() { return m_target; }
    QPainter& Painter() { return m_painter; }

    void FillSolidRect(const CRect& rect, COLORREF colour);
    // A one-pixel outline just inside the rectangle.
    void FrameRect(const CRect& rect, COLORREF colour);
    // The picture copied at (x, y) in its own size.
    void BitBlt(int x, int y, const QImage& picture);
    // The picture blended over the rectangle's top-left corner with a
    // constant opacity of `alpha` / 255 (no per-pixel alpha).
    void AlphaBlend(int x, int y, const QImage& picture, int alpha);

    // The clip, in target pixels; the whole target when none is set.
    CRect GetClipBox() const;
    void SaveDC();
    void RestoreDC();
    // Narrows the clip to the rectangle; false when nothing is left.
    bool IntersectClipRect(const CRect& rect);

private:
    QImage& m_target;
    QPainter m_painter;
    CRect m_clip;
    std::vector<CRect> m_savedClips;
};

} // namespace fw::gfx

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
    // The painter, in the state the context's saves and clip call for.
    QPainter& Painter();

    void FillSolidRect(const CRect& rect, COLORREF colour);
    // A one-pixel outline just inside the rectangle.
    void FrameRect(const CRect& rect, COLORREF colour);
    // The picture copied at (x, y) in its own size.
    void BitBlt(int x, int y, const QImage& picture);
    // The part `source` of the picture copied at (x, y); its alpha is not
    // kept.
    void BitBlt(int x, int y, const QImage& picture, const QRect& source);
    // The picture blended over the rectangle's top-left corner with a
    // constant opacity of `alpha` / 255 (no per-pixel alpha).
    void AlphaBlend(int x, int y, const QImage& picture, int alpha);

    // The clip, in target pixels; the whole target when none is set.
    CRect GetClipBox() const;
    void SaveDC();
    void RestoreDC();
    // Narrows the clip to the rectangle; false when nothing is left.
    bool IntersectClipRect(const CRect& rect);

    // ---- Pen, brush and lines (a null pen or brush draws nothing) ----
    // The pen and brush are part of the state SaveDC keeps.
    void SelectPen(COLORREF colour, int width = 1);
    void SelectNullPen();
    void SelectBrush(COLORREF colour);
    void SelectNullBrush();
    COLORREF PenColor() const { return m_state.penColor; }
    int PenWidth() const { return m_state.penWidth; }
    void MoveTo(int x, int y);
    // A line from the current position to (x, y), without its last pixel
    // for a one-pixel pen; (x, y) becomes the current position.
    void LineTo(int x, int y);
    // The polygon filled with the brush and outlined with the pen.
    void Polygon(const CPoint* points, int count);
    void SetPixel(int x, int y, COLORREF colour);
    // The colour at (x, y); 0 off the target.
    COLORREF GetPixel(int x, int y) const;

    // ---- Pixel rows ----
    // `count` pixels 0x00RRGGBB written 1:1 from (x, y) rightwards, within
    // the clip; with `keyed`, pixels whose colour is `key` (COLORREF) are
    // left as they were.
    void SetPixelRow(int x, int y, const uint32_t* pixels, int count, bool keyed = false, COLORREF key = 0);
    // The picture copied at (x, y), leaving its pixels of colour `key`.
    void TransparentBlt(int x, int y, const QImage& picture, COLORREF key);

private:
    struct State {
        CRect clip;
        bool penNull = false;
        COLORREF penColor = 0;
        int penWidth = 1;
        bool brushNull = false;
        COLORREF brushColor = 0xFFFFFF;
    };
    // A saved state; its painter state is saved only once the painter is
    // handed out (the context's own drawing leaves the painter as found).
    struct Saved {
        State state;
        bool painterSaved = false;
        CRect painterClip;
    };
    // The clip set on the painter made the context's clip where it would
    // cut `bounds` (any drawing with no bounds given).
    void applyClip(const QRect& bounds);
    void applyClip();
    // The rectangle filled with the opaque colour, within the clip.
    void fill(const QRect& rect, COLORREF colour);
    void fillRun(int x0, int x1, int y, COLORREF colour);
    // The part of the picture copied with its top-left at (x, y) by row
    // copies, within the clip; false (nothing done) where the painter must
    // do it.
    bool copyDirect(int x, int y, const QImage& picture, const QRect& part);
    QRgb* directRow(int y) { return reinterpret_cast<QRgb*>(m_bits + qsizetype(y) * m_bytesPerLine); }

    QImage& m_target;
    QPainter m_painter;
    State m_state;
    CPoint m_current;
    std::vector<Saved> m_saved;
    // Saves not yet made on the painter: the last m_unsavedPainter entries
    // of m_saved.
    size_t m_unsavedPainter = 0;
    // The clip the painter has (the whole target when it has none).
    CRect m_painterClip;
    // The target's pixels are 32-bit and written directly.
    bool m_direct = false;
    uchar* m_bits = nullptr;
    qsizetype m_bytesPerLine = 0;
};

} // namespace fw::gfx

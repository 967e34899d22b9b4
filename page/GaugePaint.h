#pragma once
// Painting helpers of the gauge drawings for what the drawing context does
// not offer itself: ellipses, wide lines with flat ends (the module's
// geometric pens), and the scale labels.
#include "fw/base/Geometry.h"

#include <QString>

#include <cstdint>

class CPageElement;
namespace fw::gfx {
class CDC;
}

namespace gauge {

using COLORREF = uint32_t;

// The ellipse inside (left, top) .. (right, bottom), right and bottom
// exclusive, filled with `fill`; with `penWidth` above 0 also outlined.
void FillEllipse(fw::gfx::CDC* dc, int left, int top, int right, int bottom, COLORREF fill);
void StrokeEllipse(fw::gfx::CDC* dc, int left, int top, int right, int bottom, COLORREF pen, int penWidth,
                   bool filled, COLORREF fill);
// A line from (x0, y0) to (x1, y1) of `width` pixels with flat ends; a
// width of 1 or less is a one-pixel line without its last pixel.
void FlatLine(fw::gfx::CDC* dc, int x0, int y0, int x1, int y1, COLORREF colour, int width);
// The element's name as one scale label, drawn by the element's font
// simulator in its font and font colour with full cells, its top-left
// corner at (x, y) of the canvas; it is cut at the element's width and
// height counted from there.
void DrawLabel(CPageElement& element, fw::gfx::CDC* dc, int x, int y);
// The contrast cross of a pivot: 7 pixels each way from (x - 3) to (x + 3).
void PivotCross(fw::gfx::CDC* dc, int x, int y);

} // namespace gauge

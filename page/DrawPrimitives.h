#pragma once
// Free drawing functions with which the element drawing paints what the
// module itself paints: linear gradients, ring arcs (solid or with a colour
// ramp along the angle), pictures rotated about a pivot, pictures cut to a
// pie sector, needle polygons and pictures whose key colour is filled.
//
// Angles are tenths of a degree, 0 at 12 o'clock, growing clockwise on the
// screen (900 is 3 o'clock); the sector test works in degrees with 12
// o'clock as 360. Coordinates are device pixels, y downwards. A null
// device context makes every function return at once.
#include "fw/base/Geometry.h"

#include <QString>

#include <cstdint>

namespace fw::gfx {
class CDC;
}

using COLORREF = uint32_t; // 0x00BBGGRR

// A gradient ring: the colour ramp runs from the start angle to the end
// angle (clockwise when end > start, else anticlockwise).
struct ArcGradient {
    int centerX = 0;
    int centerY = 0;
    int startAngle = 0; // tenths
    int endAngle = 0;
    uint16_t startColor = 0; // RGB565, red in the top five bits
    uint16_t endColor = 0;
    int clipLeft = 0; // only top and bottom are used
    int clipTop = 0;
    int clipRight = 0;
    int clipBottom = 0;
};

struct RotatedPictureSpec {
    int destX = 0; // where the picture's pivot lands
    int destY = 0;
    int clipLeft = 0; // right and bottom exclusive
    int clipTop = 0;
    int clipRight = 0;
    int clipBottom = 0;
    QString path; // a BMP file
    int pivotX = 0; // picture pixels from its top-left corner
    int pivotY = 0;
    int angle = 0; // tenths; normalised in place by DrawRotatedPicture
    int keyFlag = 0; // non-zero: key-colour pixels stay transparent
    COLORREF keyColor = 0;
};

struct SectorPictureSpec {
    int clipLeft = 0; // only top and bottom are used
    int clipTop = 0;
    int clipRight = 0;
    int clipBottom = 0;
    QString path; // a BMP file
    int16_t centerX = 0; // picture pixels
    int16_t centerY = 0;
    int startAngle = 0; // tenths
    int endAngle = 0;
    int keyFlag = 0;
    COLORREF keyColor = 0;
};

// The crossings of the row being drawn by DrawSectorPicture: at most 12 x
// positions in ascending order. Process-wide; user-interface thread only.
struct RowCrossings {
    static constexpr int kMax = 12;
    int x[kMax] = {};
    int count = 0;
};
const RowCrossings& CurrentRowCrossings();

// Columns left..right (inclusive), each bottom - top + 1 high, from the
// start colour to the end colour.
void FillHorizontalGradient(fw::gfx::CDC* dc, int left, int top, int right, int bottom, COLORREF startColor,
                            COLORREF endColor);
// Rows top..bottom (inclusive), each right - left + 1 wide.
void FillVerticalGradient(fw::gfx::CDC* dc, int left, int top, int right, int bottom, COLORREF startColor,
                          COLORREF endColor);
// The first picture at (x, y) with its key-colour pixels replaced by the
// second picture's pixels cut from `source` when a file is at the second
// path, else by the fill colour.
void DrawKeyedPicture(int x, int y, const QString& firstPath, const QString& secondPath, COLORREF fillColor,
                      COLORREF keyColor, const CRect& source, fw::gfx::CDC* dc);

// The x extent of a circle of radius r at row y (midpoint walk), written
// into outX; the outer radius of a ring is asked with last = 1.
void CircleRowExtent(int& outX, int y, int r, int last);
float LerpF(float x, float x0, float x1, float y0, float y1);
// One quadrant's part of a ring sector, a0..a1 (tenths, 0..900) measured
// from the x axis towards the y axis, mirrored by the signs; current pen.
void DrawRingQuadrant(fw::gfx::CDC* dc, int clipLeft, int clipTop, int clipRight, int clipBottom, int cx, int cy,
                      int innerRadius, int outerRadius, int a0, int a1, int xSign, int ySign);
// The ring from start clockwise to end, with the current pen.
void DrawRingArc(fw::gfx::CDC* dc, const CRect& clip, int cx, int cy, int innerRadius, int outerRadius, int start,
                 int end);
// A ring of `width` pixels about the radius.
void DrawThickArc(fw::gfx::CDC* dc, int width, const CRect& clip, int cx, int cy, int radius, int start, int end);
// Pixels x0..x1 of row y with the current pen, when x1 >= x0.
void DrawRowSpan(fw::gfx::CDC* dc, int y, int x0, int x1);
void DrawLine(fw::gfx::CDC* dc, int x0, int y0, int x1, int y1);

// The ramp colours (RGB565) of pixels firstX .. firstX + count - 1 on row y.
void ArcGradientRow(uint16_t* colors, const ArcGradient& gradient, int y, int firstX, int count);
void DrawGradientRingQuadrant(fw::gfx::CDC* dc, const ArcGradient& gradient, int innerRadius, int outerRadius, int a0,
                              int a1, int xSign, int ySign);
void DrawGradientRingArc(fw::gfx::CDC* dc, const ArcGradient& gradient, int innerRadius, int outerRadius, int start,
                         int end);
// Per channel a + (b - a) * t, truncated.
uint16_t LerpRgb565(uint16_t a, uint16_t b, float t);
// 0x00RRGGBB with each channel widened by a shift (no low-bit fill).
uint32_t Rgb565ToPixel32(uint16_t color);

// Points turned clockwise on the screen by `angle` radians, each coordinate
// rounded half away from zero; destination may equal source.
void RotatePoints(CPoint* destination, const CPoint* source, int count, float angle);
// Points times the factor, truncated towards zero.
void ScalePoints(CPoint* destination, const CPoint* source, int count, float factor);
// The polygon offset by (x, y), with the current pen and brush.
void DrawPolygonAt(fw::gfx::CDC* dc, const CPoint* points, int count, int x, int y);

// The picture turned about its pivot, placed with the pivot at the
// destination, nearest-pixel. The spec's angle is written back normalised.
void DrawRotatedPicture(fw::gfx::CDC* dc, RotatedPictureSpec& spec);
// The part of the picture inside the sector, the picture's top-left corner
// at (x, y).
void DrawSectorPicture(fw::gfx::CDC* dc, const SectorPictureSpec& spec, int x, int y);

void ClearRowCrossings();
// Inserts x in order; the new count, or 0 when 12 are held already.
int AddRowCrossing(int x);
// Degrees: 12 o'clock 360, 3 o'clock 90, 6 o'clock 180.
double PointAngle(double x, double y, double cx, double cy);
// True when the angle lies on the clockwise arc from start to end (degrees).
bool AngleInArc(double angle, double start, double end);
// Fills the crossings of row y with the sector; returns their count.
int SectorRowCrossings(int y, int xMin, int xMax, int cx, int cy, double start, double end);
// The pixels of one picture row between each pair of crossings, at x + the
// crossing on row y.
void DrawRowSpans(fw::gfx::CDC* dc, const uint32_t* rowPixels, int x, int y, int keyFlag, COLORREF keyColor);

/*
 * Draws into a QImage by two routes: small fills, pixel runs and plain row copies go straight into
 * the image's buffer when its format allows, and the rest goes through a QPainter on that image.
 * Clip, pen and brush live in m_state; the painter learns the clip late, through applyClip, with
 * m_painterClip recording what it was last given. SaveDC likewise stores only m_state, and the
 * matching painter save waits until Painter() hands the painter out. RestoreDC then undoes the
 * painter's state only for entries that had such a save.
 */
#include "fw/gfx/CDC.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace fw::gfx {

// Red sits in the low byte, so 0xFF8000 gives red 0, green 128, blue 255; bits above the 24th are
// ignored.
QColor ToQColor(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

COLORREF FromQColor(const QColor& c)
{
    return static_cast<COLORREF>(c.red()) | (static_cast<COLORREF>(c.green()) << 8) |
           (static_cast<COLORREF>(c.blue()) << 16);
}

CDC::CDC(QImage& target) : m_target(target)
{
    // A painter without a clip draws on the whole target, so both records start equal and no clip
    // is set until the context's clip is narrowed.
    m_state.clip = CRect(0, 0, target.width(), target.height());
    m_painterClip = m_state.clip;
    const QImage::Format f = target.format();
    // In these formats a pixel is one QRgb, and an opaque colour has the same bits whether
    // premultiplied or not.
    m_direct = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
    // Taken before the painter starts, so that direct writes and the
    // painter share one buffer.
    if (m_direct) {
        m_bits = target.bits();
        m_bytesPerLine = target.bytesPerLine();
    }
    m_painter.begin(&target);
}

QPainter& CDC::Painter()
{
    // The pending saves are the newest entries: with three saved and two pending, entries 1 and 2
    // each get their own painter save, so that each later RestoreDC has one to undo. The clip
    // stored is the one the painter has now, since that is what its restore brings back.
    for (size_t i = m_saved.size() - m_unsavedPainter; i < m_saved.size(); ++i) {
        m_painter.save();
        m_saved[i].painterSaved = true;
        m_saved[i].painterClip = m_painterClip;
    }
    m_unsavedPainter = 0;
    // Set after the saves, so that the painter's restore takes this clip away again.
    applyClip();
    return m_painter;
}

void CDC::applyClip()
{
    if (m_painterClip == m_state.clip)
        return;
    m_painter.setClipRect(m_state.clip.ToQRect());
    m_painterClip = m_state.clip;
}

void CDC::applyClip(const QRect& bounds)
{
    // A drawing inside both clips draws the same pixels under either; the
    // context's own drawing runs untransformed.
    const QRect painterClip = m_painterClip.ToQRect();
    // With a painter clip of 0 to 200 and a context clip of 0 to 100, a drawing at 10 to 20 needs
    // no new clip, while one at 90 to 110 does.
    if (painterClip.contains(bounds) && m_state.clip.ToQRect().contains(bounds) &&
        m_painter.transform().type() == QTransform::TxNone)
        return;
    applyClip();
}

void CDC::fill(const QRect& rect, COLORREF colour)
{
    // An opaque colour painted plainly sets the pixels to it: a small
    // rectangle (a handle, a frame's edge) is written directly, within the
    // clip, where the painter's set-up would cost more than the pixels; the
    // painter fills large ones faster.
    constexpr qint64 kMostDirectPixels = 4096;
    const QPainter::CompositionMode mode = m_painter.compositionMode();
    // The product is taken in 64 bits so that a huge rectangle cannot overflow into a small area.
    // 64 x 64 is just small enough for the direct way; 65 x 64 goes to the painter.
    if (m_direct && rect.isValid() && qint64(rect.width()) * rect.height() <= kMostDirectPixels &&
        m_painter.opacity() == 1.0 &&
        (mode == QPainter::CompositionMode_SourceOver || mode == QPainter::CompositionMode_Source) &&
        m_painter.transform().type() == QTransform::TxNone) {
        // A rectangle wholly outside the clip gives an empty part whose bottom is above its top,
        // so the loop does not run.
        const QRect part = rect & m_state.clip.ToQRect();
        const QRgb pixel = qRgb(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF));
        for (int y = part.top(); y <= part.bottom(); ++y) {
            QRgb* row = directRow(y);
            std::fill(row + part.left(), row + part.right() + 1, pixel);
        }
        return;
    }
    applyClip(rect);
    m_painter.fillRect(rect, ToQColor(colour));
}

void CDC::FillSolidRect(const CRect& rect, COLORREF colour) { fill(rect.ToQRect(), colour & 0xFFFFFF); }

// The right and bottom edges are exclusive, hence the - 1: a rectangle from (10, 10) to (20, 15)
// is outlined in columns 10 and 19 and rows 10 and 14. The corners are painted twice.
void CDC::FrameRect(const CRect& rect, COLORREF colour)
{
    if (rect.IsRectEmpty())
        return;
    colour &= 0xFFFFFF;
    fill(QRect(rect.left, rect.top, rect.Width(), 1), colour);
    fill(QRect(rect.left, rect.bottom - 1, rect.Width(), 1), colour);
    fill(QRect(rect.left, rect.top, 1, rect.Height()), colour);
    fill(QRect(rect.right - 1, rect.top, 1, rect.Height()), colour);
}

// The part must lie within the picture, as both BitBlt callers see to, because only the target
// side is clipped here. A picture sharing the target's buffer is refused, since memcpy must not be
// given overlapping rows.
bool CDC::copyDirect(int x, int y, const QImage& picture, const QRect& part)
{
    // An opaque 32-bit picture copied plainly onto the 32-bit target is a
    // copy of its rows, within the clip: what the painter's blit writes,
    // without its set-up for each picture.
    if (!m_direct || m_target.format() != QImage::Format_RGB32 || picture.format() != QImage::Format_RGB32 ||
        picture.constBits() == m_bits || m_painter.opacity() != 1.0 ||
        m_painter.transform().type() != QTransform::TxNone)
        return false;
    const QRect to = QRect(QPoint(x, y), part.size()) & m_state.clip.ToQRect();
    // Nothing is visible, so the copy counts as done and the caller must not fall back to the
    // painter.
    if (to.isEmpty())
        return true;
    // Skips the source pixels the clip cut off: with x = -5, part.x() = 10 and a clip starting at
    // 0, copying begins at source column 15.
    const int fromX = part.x() + to.x() - x;
    const int fromY = part.y() + to.y() - y;
    const size_t bytes = size_t(to.width()) * sizeof(QRgb);
    const qsizetype stride = picture.bytesPerLine();
    const uchar* from = picture.constBits() + qsizetype(fromY) * stride + qsizetype(fromX) * qsizetype(sizeof(QRgb));
    for (int row = 0; row < to.height(); ++row, from += stride) {
        auto* into = reinterpret_cast<uchar*>(directRow(to.y() + row) + to.x());
        // The library loads a short row whole before it stores it; copied
        // in blocks, a row whose target lies just after its source within
        // a 4 KB page stalled at every block.
        std::memcpy(into, from, bytes);
    }
    return true;
}

void CDC::BitBlt(int x, int y, const QImage& picture)
{
    if (copyDirect(x, y, picture, picture.rect()))
        return;
    applyClip(QRect(QPoint(x, y), picture.size()));
    const QPainter::CompositionMode mode = m_painter.compositionMode();
    // Source mode replaces the target's pixels instead of blending a picture with alpha over them;
    // the painter's former mode is put back afterwards.
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    m_painter.drawImage(x, y, picture);
    m_painter.setCompositionMode(mode);
}

void CDC::BitBlt(int x, int y, const QImage& picture, const QRect& source)
{
    // Where the source reaches outside the picture, the target moves by the same amount: a source
    // starting at -3 is cut to 0 and lands at x + 3.
    const QRect part = source.intersected(picture.rect());
    if (part.isEmpty())
        return;
    if (copyDirect(x + part.x() - source.x(), y + part.y() - source.y(), picture, part))
        return;
    applyClip(QRect(QPoint(x + part.x() - source.x(), y + part.y() - source.y()), part.size()));
    const QPainter::CompositionMode mode = m_painter.compositionMode();
    m_painter.setCompositionMode(picture.hasAlphaChannel() ? QPainter::CompositionMode_SourceOver
                                                           : QPainter::CompositionMode_Source);
    if (picture.hasAlphaChannel()) {
        // RGB32 carries no alpha, so the part covers the target even where the picture was
        // transparent.
        const QImage opaque = picture.copy(part).convertToFormat(QImage::Format_RGB32);
        m_painter.setCompositionMode(QPainter::CompositionMode_Source);
        m_painter.drawImage(QPoint(x + part.x() - source.x(), y + part.y() - source.y()), opaque);
    } else {
        m_painter.drawImage(QPoint(x + part.x() - source.x(), y + part.y() - source.y()), picture, part);
    }
    m_painter.setCompositionMode(mode);
}

void CDC::AlphaBlend(int x, int y, const QImage& picture, int alpha)
{
    applyClip(QRect(QPoint(x, y), picture.size()));
    const qreal opacity = m_painter.opacity();
    // This replaces the painter's own opacity for the one drawing rather than multiplying it;
    // alpha 128 gives about 0.5.
    m_painter.setOpacity(alpha / 255.0);
    m_painter.drawImage(x, y, picture);
    m_painter.setOpacity(opacity);
}

CRect CDC::GetClipBox() const { return m_state.clip; }

// The current position of MoveTo and LineTo is not part of the state, so RestoreDC leaves it where
// it is.
void CDC::SaveDC()
{
    m_saved.push_back(Saved{m_state, false, CRect()});
    ++m_unsavedPainter;
}

void CDC::RestoreDC()
{
    // A restore without a matching save does nothing.
    if (m_saved.empty())
        return;
    const Saved saved = m_saved.back();
    m_saved.pop_back();
    m_state = saved.state;
    if (saved.painterSaved) {
        m_painter.restore();
        m_painterClip = saved.painterClip;
    } else {
        // This entry was still pending, so the painter has nothing to undo. Its clip may now
        // differ from m_state.clip, which the next applyClip notices by comparing the two.
        --m_unsavedPainter;
    }
}

bool CDC::IntersectClipRect(const CRect& rect)
{
    const CRect& c = m_state.clip;
    CRect r(std::max(c.left, rect.left), std::max(c.top, rect.top), std::min(c.right, rect.right),
            std::min(c.bottom, rect.bottom));
    // On false the old clip stays in force, so the caller has to skip its drawing itself.
    // Rectangles that only touch leave nothing: 0 to 100 with 100 to 120 gives 100 to 100.
    if (r.IsRectEmpty())
        return false;
    // The clip starts as the target's bounds and is only narrowed or put back to an earlier value.
    // Direct writes rely on this: being inside the clip also means being inside the buffer.
    m_state.clip = r;
    return true;
}

void CDC::SelectPen(COLORREF colour, int width)
{
    m_state.penNull = false;
    m_state.penColor = colour & 0xFFFFFF;
    // Zero and negative widths become 1 and so take LineTo's one-pixel path.
    m_state.penWidth = std::max(1, width);
}

// Colour and width are kept, so PenColor and PenWidth still report the last pen.
void CDC::SelectNullPen() { m_state.penNull = true; }

void CDC::SelectBrush(COLORREF colour)
{
    m_state.brushNull = false;
    m_state.brushColor = colour & 0xFFFFFF;
}

void CDC::SelectNullBrush() { m_state.brushNull = true; }

void CDC::MoveTo(int x, int y) { m_current = CPoint(x, y); }

// Both ends are inclusive and x0 must not exceed x1; a reversed run draws nothing. A clip whose
// right edge is 100 ends the run at column 99.
void CDC::fillRun(int x0, int x1, int y, COLORREF colour)
{
    const CRect& c = m_state.clip;
    if (y < c.top || y >= c.bottom)
        return;
    x0 = std::max(x0, c.left);
    x1 = std::min(x1, c.right - 1);
    if (x1 < x0)
        return;
    if (m_direct) {
        QRgb* row = directRow(y);
        std::fill(row + x0, row + x1 + 1, qRgb(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)));
        return;
    }
    applyClip(QRect(x0, y, x1 - x0 + 1, 1));
    m_painter.fillRect(QRect(x0, y, x1 - x0 + 1, 1), ToQColor(colour));
}

void CDC::LineTo(int x, int y)
{
    const CPoint from = m_current;
    // The position moves even with a null pen, so a following LineTo starts from here.
    m_current = CPoint(x, y);
    if (m_state.penNull)
        return;
    if (m_state.penWidth > 1) {
        QPen pen(ToQColor(m_state.penColor));
        pen.setWidth(m_state.penWidth);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        // The clip is set before the save: set after it, the restore would drop it while
        // m_painterClip still claimed it was there.
        applyClip();
        m_painter.save();
        m_painter.setPen(pen);
        m_painter.drawLine(from.x, from.y, x, y);
        m_painter.restore();
        return;
    }
    // A horizontal line is a single run without its end pixel: 5 to 9 fills 5 to 8, and 9 to 5
    // fills 6 to 9. Equal points draw nothing.
    if (from.y == y) {
        if (x > from.x)
            fillRun(from.x, x - 1, y, m_state.penColor);
        else if (x < from.x)
            fillRun(x + 1, from.x, y, m_state.penColor);
        return;
    }
    // Bresenham from the start up to, not including, the end.
    int cx = from.x;
    int cy = from.y;
    const int dx = std::abs(x - cx);
    // dy is kept negative, so err balances both axes in one sum. From (0, 0) to (3, 1), err starts
    // at 2 and the pixels are (0, 0), (1, 0) and (2, 1).
    const int dy = -std::abs(y - cy);
    const int sx = cx < x ? 1 : -1;
    const int sy = cy < y ? 1 : -1;
    int err = dx + dy;
    while (cx != x || cy != y) {
        fillRun(cx, cx, cy, m_state.penColor);
        // Taken once before both tests, so that a step in x does not sway the decision about y;
        // passing both makes a diagonal step.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            cx += sx;
        }
        if (e2 <= dx) {
            err += dx;
            cy += sy;
        }
    }
}

void CDC::Polygon(const CPoint* points, int count)
{
    if (!points || count < 2)
        return;
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon.setPoint(i, points[i].x, points[i].y);
    // As in LineTo, the clip goes in before the save so that it outlasts the restore.
    applyClip();
    m_painter.save();
    if (m_state.penNull) {
        m_painter.setPen(Qt::NoPen);
    } else {
        QPen pen(ToQColor(m_state.penColor));
        // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
        pen.setWidth(m_state.penWidth > 1 ? m_state.penWidth : 0);
        m_painter.setPen(pen);
    }
    m_painter.setBrush(m_state.brushNull ? QBrush(Qt::NoBrush) : QBrush(ToQColor(m_state.brushColor)));
    // The outline closes itself from last point to first, and areas enclosed an even number of
    // times stay unfilled.
    m_painter.drawPolygon(polygon, Qt::OddEvenFill);
    m_painter.restore();
}

void CDC::SetPixel(int x, int y, COLORREF colour) { fillRun(x, x, y, colour & 0xFFFFFF); }

// The target's bounds count here, not the clip. Black also reads as 0, so the result alone does
// not tell a black pixel from a position off the target.
COLORREF CDC::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_target.width() || y >= m_target.height())
        return 0;
    return FromQColor(m_target.pixelColor(x, y));
}

void CDC::SetPixelRow(int x, int y, const uint32_t* pixels, int count, bool keyed, COLORREF key)
{
    const CRect& c = m_state.clip;
    if (!pixels || count <= 0 || y < c.top || y >= c.bottom)
        return;
    const int from = std::max(x, c.left);
    // Added in 64 bits so that x + count cannot overflow; the clip's right edge then bounds the
    // result.
    const int to = std::min<qint64>(qint64(x) + count, c.right);
    if (to <= from)
        return;
    // The key has red in its low byte and the pixels have blue there, so the two are swapped: key
    // 0x112233 is compared as 0x332211.
    const uint32_t keyPixel = (key & 0xFF) << 16 | (key & 0xFF00) | (key >> 16 & 0xFF);
    if (m_direct) {
        QRgb* row = directRow(y);
        for (int px = from; px < to; ++px) {
            // The top byte is masked off, so the alpha of an RGB32 pixel cannot spoil the
            // comparison with the key. The index starts at from - x: with x = -3 and a clip from
            // 0, the first pixel read is pixels[3].
            const uint32_t p = pixels[px - x] & 0xFFFFFFu;
            if (!keyed || p != keyPixel)
                row[px] = 0xFF000000u | p;
        }
        return;
    }
    for (int px = from; px < to; ++px) {
        const uint32_t p = pixels[px - x] & 0xFFFFFFu;
        if (!keyed || p != keyPixel) {
            applyClip(QRect(px, y, 1, 1));
            m_painter.fillRect(QRect(px, y, 1, 1), QColor::fromRgb(p));
        }
    }
}

void CDC::TransparentBlt(int x, int y, const QImage& picture, COLORREF key)
{
    if (picture.isNull())
        return;
    // A picture already in RGB32 is shared, not copied. The others are converted because
    // SetPixelRow reads 32-bit pixels; it also clips each row.
    const QImage rgb = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < rgb.height(); ++row)
        SetPixelRow(x, y + row, reinterpret_cast<const uint32_t*>(rgb.constScanLine(row)), rgb.width(), true, key);
}

} // namespace fw::gfx

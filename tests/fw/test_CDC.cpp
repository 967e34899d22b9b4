// The drawing context's clip and saved states: whatever it draws, with its
// own calls or with its painter, lands where a painter clipped to the
// context's clip of that moment puts it, and a restore brings back the
// painter's state of the save.
#include "fw/gfx/CDC.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <functional>

using fw::gfx::CDC;

namespace {

// Side of the square canvas. Both clips below lie well inside it, so there is room on all four
// sides for a stray pixel to show.
constexpr int kSize = 64;

// A picture of its own pattern, larger than the clips below.
QImage pattern()
{
    QImage picture(40, 40, QImage::Format_RGB32);
    // The colour depends on the position, so a picture shifted by one pixel or cut from the wrong
    // place differs. The largest values are 39 * 6 and 78 * 3, both 234, so no channel overflows.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 6, (x + y) * 3));
    return picture;
}

QImage blank()
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    // A new QImage has undefined pixels; without the fill, two untouched areas could compare as
    // different.
    image.fill(Qt::white);
    return image;
}

// One drawing done twice, by the context and by a plain painter. The two images must come out
// equal.
struct Case {
    const char* name;
    std::function<void(CDC&)> draw;
    // The same drawing with a bare painter, clipped by hand.
    std::function<void(QPainter&)> expected;
};

// kOuter covers pixels 8 to 47 both ways and kInner 20 to 31, wholly inside it. Intersecting the
// two therefore gives kInner, and the painter's side can set that clip directly.
const QRect kOuter(8, 8, 40, 40);
const QRect kInner(20, 20, 12, 12);

const Case kCases[] = {
    {"a picture crossing the clip is cut at it",
     [](CDC& dc) {
         dc.IntersectClipRect(CRect::FromQRect(kInner));
         dc.BitBlt(10, 10, pattern());
     },
     [](QPainter& p) {
         p.setClipRect(kInner);
         p.drawImage(10, 10, pattern());
     }},
    {"a picture inside the clip is drawn whole",
     [](CDC& dc) {
         dc.IntersectClipRect(CRect::FromQRect(kOuter));
         // The 20 by 20 part lands on pixels 8 to 27, inside kOuter, so the expected drawing needs
         // no clip.
         dc.BitBlt(8, 8, pattern(), QRect(0, 0, 20, 20));
     },
     [](QPainter& p) { p.drawImage(QPoint(8, 8), pattern(), QRect(0, 0, 20, 20)); }},
    {"a restore brings the wider clip back",
     [](CDC& dc) {
         dc.IntersectClipRect(CRect::FromQRect(kOuter));
         dc.SaveDC();
         dc.IntersectClipRect(CRect::FromQRect(kInner));
         // Colours of the context keep red in the low byte, so 0x0000FF is the painter's
         // QColor(255, 0, 0).
         dc.FillSolidRect(CRect(0, 0, kSize, kSize), 0x0000FF);
         dc.RestoreDC();
         // The part spans pixels 4 to 33 and must show from 8 to 33. Had the inner clip stayed,
         // only 20 to 31 would change.
         dc.BitBlt(4, 4, pattern(), QRect(0, 0, 30, 30));
     },
     [](QPainter& p) {
         p.setClipRect(kInner);
         p.fillRect(QRect(0, 0, kSize, kSize), QColor(255, 0, 0));
         p.setClipRect(kOuter);
         p.drawImage(QPoint(4, 4), pattern(), QRect(0, 0, 30, 30));
     }},
    {"the painter handed out draws within the clip and its changes end at the restore",
     [](CDC& dc) {
         dc.SaveDC();
         dc.IntersectClipRect(CRect::FromQRect(kInner));
         // Opacity is set on the painter itself, behind the context's back, and RestoreDC must
         // still undo it together with the clip.
         QPainter& p = dc.Painter();
         p.setOpacity(0.5);
         p.fillRect(QRect(0, 0, kSize, kSize), Qt::blue);
         dc.RestoreDC();
         // These rows lie below kInner and need full opacity: a clip left over would hide the
         // fill, and an opacity left over would make it pale.
         dc.FillSolidRect(CRect(0, 40, kSize, kSize), 0x00FF00);
     },
     [](QPainter& p) {
         p.save();
         p.setClipRect(kInner);
         p.setOpacity(0.5);
         p.fillRect(QRect(0, 0, kSize, kSize), Qt::blue);
         p.restore();
         // CRect takes edges and QRect takes a size, so the bottom edge kSize becomes the height
         // kSize - 40.
         p.fillRect(QRect(0, 40, kSize, kSize - 40), QColor(0, 255, 0));
     }},
    {"a fill while the painter handed out is half opaque blends, and is opaque after the restore",
     [](CDC& dc) {
         dc.SaveDC();
         dc.IntersectClipRect(CRect::FromQRect(kOuter));
         dc.Painter().setOpacity(0.5);
         // The context's own fill must follow the opacity set through its painter, so the red
         // mixes with the white below.
         dc.FillSolidRect(CRect(0, 0, kSize, kSize), 0x0000FF);
         dc.RestoreDC();
         // Runs from x 30 to 70, past the canvas edge at 64, and partly outside kOuter, so it also
         // shows that the clip is gone.
         dc.FillSolidRect(CRect(30, 30, 70, 40), 0x00FF00);
     },
     [](QPainter& p) {
         p.save();
         p.setClipRect(kOuter);
         p.setOpacity(0.5);
         p.fillRect(QRect(0, 0, kSize, kSize), QColor(255, 0, 0));
         p.restore();
         p.fillRect(QRect(30, 30, 40, 10), QColor(0, 255, 0));
     }},
    {"nested saves each bring their own clip back",
     [](CDC& dc) {
         dc.SaveDC();
         dc.IntersectClipRect(CRect::FromQRect(kOuter));
         dc.SaveDC();
         dc.IntersectClipRect(CRect::FromQRect(kInner));
         dc.Painter().fillRect(QRect(0, 0, kSize, kSize), Qt::red);
         dc.RestoreDC();
         // Between the two restores the clip is kOuter again. The alpha 128 matches the painter
         // opacity 128 / 255.
         dc.AlphaBlend(0, 0, pattern(), 128);
         dc.RestoreDC();
         // Reaches outside kOuter, so it appears in full only if the second restore removed the
         // clip.
         dc.FrameRect(CRect(2, 2, 60, 60), 0x000000);
     },
     [](QPainter& p) {
         p.setClipRect(kInner);
         p.fillRect(QRect(0, 0, kSize, kSize), Qt::red);
         p.setClipRect(kOuter);
         p.setOpacity(128 / 255.0);
         p.drawImage(0, 0, pattern());
         p.setOpacity(1.0);
         p.setClipping(false);
         const QColor black(0, 0, 0);
         // The right and bottom edges, 60, are exclusive: the frame is 58 pixels wide and its last
         // row and column are 59. The strips overlap at the corners, which does no harm in opaque
         // black.
         p.fillRect(QRect(2, 2, 58, 1), black);
         p.fillRect(QRect(2, 59, 58, 1), black);
         p.fillRect(QRect(2, 2, 1, 58), black);
         p.fillRect(QRect(59, 2, 1, 58), black);
     }},
    {"a line and a polygon keep to the clip",
     [](CDC& dc) {
         dc.IntersectClipRect(CRect::FromQRect(kInner));
         dc.SelectPen(0xFF0000, 3);
         dc.MoveTo(0, 0);
         dc.LineTo(kSize, kSize);
         dc.SelectPen(0x00FF00, 1);
         dc.SelectBrush(0x0000FF);
         const CPoint points[] = {CPoint(10, 30), CPoint(50, 26), CPoint(30, 50)};
         dc.Polygon(points, 3);
     },
     [](QPainter& p) {
         p.setClipRect(kInner);
         QPen pen(QColor(0, 0, 255));
         pen.setWidth(3);
         // The cap and join must match the context's wide pen, or the pixels along the thick line
         // could differ.
         pen.setCapStyle(Qt::RoundCap);
         pen.setJoinStyle(Qt::RoundJoin);
         p.setPen(pen);
         p.drawLine(0, 0, kSize, kSize);
         QPen thin(QColor(0, 255, 0));
         // Width 0 is Qt's cosmetic pen, one pixel wide under any transform; it stands for the
         // context's pen of width 1.
         thin.setWidth(0);
         p.setPen(thin);
         p.setBrush(QColor(255, 0, 0));
         p.drawPolygon(QPolygon({QPoint(10, 30), QPoint(50, 26), QPoint(30, 50)}), Qt::OddEvenFill);
     }},
};

} // namespace

TEST(CDC, DrawsWithinTheClipOfTheMomentAndARestoreBringsThePaintersStateBack)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        QImage drawn = blank();
        {
            // The context lives in its own scope so that its painting has ended before the image
            // is compared. The painter below is scoped for the same reason.
            CDC dc(drawn);
            c.draw(dc);
        }
        QImage expected = blank();
        {
            QPainter p(&expected);
            c.expected(p);
        }
        // Compares exact pixels, with no tolerance.
        EXPECT_EQ(drawn, expected);
    }
}

// An opaque picture copied at any place, whole or a part of it, within any
// clip, onto a target partly or not at all under it, sets the pixels a
// painter clipped the same way sets; so does one the painter blends
// (half opaque, shifted, or with alpha of its own).
TEST(CDC, ACopiedPictureSetsThePixelsAPainterSetsWhereverItLies)
{
    const QImage opaque = pattern();
    QImage withAlpha = pattern().convertToFormat(QImage::Format_ARGB32);
    // The only translucent pixel. None of the smaller parts below contains (3, 3), so it is drawn
    // only where the whole picture is.
    withAlpha.setPixel(3, 3, qRgba(10, 20, 30, 40));
    // The 40 pixel wide picture crosses each canvas edge at some place. At x -50 it ends at -11,
    // and at x kSize it begins just past the last column, so neither of those touches the canvas
    // unshifted.
    const QPoint places[] = {{10, 10}, {-15, 5}, {50, -12}, {40, 44}, {-50, 0}, {kSize, 3}, {0, 0}};
    const QRect clips[] = {QRect(0, 0, kSize, kSize), kOuter, kInner, QRect(60, 0, 4, kSize)};
    // The null rectangle stands for the whole picture. The third part reaches beyond the picture's
    // left and bottom edges, and the last has only 5 by 5 of its 10 by 10 pixels inside.
    const QRect parts[] = {QRect(), QRect(5, 7, 20, 11), QRect(-6, 30, 20, 20), QRect(35, 35, 10, 10)};
    struct Painting {
        const char* name;
        const QImage* picture;
        qreal opacity;
        QPoint shift;
    };
    const Painting paintings[] = {{"opaque", &opaque, 1.0, {}},
                                  {"half opaque", &opaque, 0.5, {}},
                                  {"shifted", &opaque, 1.0, {3, -2}},
                                  {"with alpha", &withAlpha, 1.0, {}}};
    for (const Painting& how : paintings) {
        for (const QPoint at : places) {
            for (const QRect& clip : clips) {
                for (const QRect& part : parts) {
                    SCOPED_TRACE(testing::Message() << how.name << " at " << at.x() << "," << at.y() << " clip "
                                                    << clip.x() << "," << clip.y() << " part " << part.x() << ","
                                                    << part.y() << " " << part.width() << "x" << part.height());
                    QImage drawn = blank();
                    {
                        CDC dc(drawn);
                        dc.SaveDC();
                        dc.IntersectClipRect(CRect::FromQRect(clip));
                        // The painter is asked for only when something has to change, so the plain
                        // runs test the copy without the painter having been handed out.
                        if (how.opacity != 1.0)
                            dc.Painter().setOpacity(how.opacity);
                        if (!how.shift.isNull())
                            dc.Painter().translate(how.shift);
                        if (part.isNull())
                            dc.BitBlt(at.x(), at.y(), *how.picture);
                        else
                            dc.BitBlt(at.x(), at.y(), *how.picture, part);
                        dc.RestoreDC();
                    }
                    QImage expected = blank();
                    {
                        QPainter p(&expected);
                        p.setClipRect(clip);
                        p.setOpacity(how.opacity);
                        p.translate(how.shift);
                        // Source mode puts the picture's pixels in place of the target's, mixing
                        // the two only by the painter's opacity.
                        p.setCompositionMode(QPainter::CompositionMode_Source);
                        if (part.isNull()) {
                            p.drawImage(at, *how.picture);
                        } else {
                            // Only the piece inside the picture is drawn, since QImage::copy fills
                            // what lies beyond with zero pixels, which would show as black. Part
                            // (-6, 30, 20, 20) becomes (0, 30, 14, 10).
                            const QRect inside = part & how.picture->rect();
                            const QImage copy = how.picture->copy(inside).convertToFormat(QImage::Format_RGB32);
                            // Moves the piece by what was cut off at the left and top, here 6
                            // pixels to the right, so the rest keeps its place.
                            p.drawImage(at + inside.topLeft() - part.topLeft(), copy);
                        }
                    }
                    // Stops at the first difference, because a single fault could otherwise be
                    // reported for many of the 448 combinations.
                    ASSERT_EQ(drawn, expected);
                }
            }
        }
    }
}

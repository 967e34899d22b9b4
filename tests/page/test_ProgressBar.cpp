// The progress-bar styles at the values and sizes their rules give.
#include "page/ProgressBar.h"

#include "../resources/BitmapFixtures.h"
#include "TestSupport.h"
#include "fw/gfx/CDC.h"
#include "fw/gfx/PictureCache.h"

#include <gtest/gtest.h>

#include <QImage>

#include <climits>

namespace progress_bar_test {

namespace {

constexpr QRgb kPage = 0xFF123456u; // what the page shows under the element
constexpr COLORREF kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;

QImage pageImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kPage);
    return img;
}

ProgressBarParams bar(int style, int w, int h, int value)
{
    ProgressBarParams p;
    p.maximum = 100;
    p.minimum = 0;
    p.value = value;
    p.segmentLength = 8;
    p.gapLength = 2;
    p.style = style;
    p.colorA = kRed;
    p.colorB = kBlue;
    p.gapColor = kGreen;
    p.rect = CRect(10, 10, 10 + w, 10 + h);
    return p;
}

QImage draw(const ProgressBarParams& p)
{
    QImage img = pageImage(p.rect.Width(), p.rect.Height());
    fw::gfx::CDC dc(img);
    EXPECT_EQ(DrawProgressBar(&dc, p, CRect(0, 0, p.rect.Width(), p.rect.Height())), 1);
    return img;
}

// The gradient's colour at column i of n + 1 columns, per channel
// start + (end - start) * i / n truncated: red to blue, or blue to red.
QRgb ramp(int i, int n, bool aFirst = true)
{
    if (aFirst)
        return qRgb(255 - 255 * i / n, 0, 255 * i / n);
    return qRgb(255 * i / n, 0, 255 - 255 * i / n);
}

bool isGap(int x, const std::vector<std::pair<int, int>>& gaps)
{
    for (auto [a, b] : gaps)
        if (x >= a && x <= b)
            return true;
    return false;
}

} // namespace

TEST(ProgressBar, ColourModeLeftToRightHalfWayWithGaps)
{
    const QImage img = draw(bar(0, 100, 10, 50));
    const std::vector<std::pair<int, int>> gaps = {{8, 9}, {18, 19}, {28, 29}, {38, 39}, {48, 49}};
    for (int x = 0; x < 100; ++x) {
        SCOPED_TRACE(x);
        const QRgb expected = x >= 50 ? kPage : isGap(x, gaps) ? 0xFF00FF00u : ramp(x, 99);
        EXPECT_EQ(img.pixel(x, 0), expected);
        EXPECT_EQ(img.pixel(x, 9), expected);
    }
    EXPECT_EQ(img.pixel(0, 5), 0xFFFF0000u); // colour A where the fill starts
}

TEST(ProgressBar, ColourModeRightToLeftMirrors)
{
    const QImage img = draw(bar(1, 100, 10, 50));
    const std::vector<std::pair<int, int>> gaps = {{90, 91}, {80, 81}, {70, 71}, {60, 61}, {50, 51}};
    for (int x = 0; x < 100; ++x) {
        SCOPED_TRACE(x);
        const QRgb expected = x < 50 ? kPage : isGap(x, gaps) ? 0xFF00FF00u : ramp(x, 99, false);
        EXPECT_EQ(img.pixel(x, 4), expected);
    }
    EXPECT_EQ(img.pixel(99, 4), 0xFFFF0000u);
}

TEST(ProgressBar, ColourModeEndsOfTheRangeAndNoGaps)
{
    EXPECT_EQ(draw(bar(0, 100, 10, 0)), pageImage(100, 10));
    EXPECT_EQ(draw(bar(2, 10, 100, 0)), pageImage(10, 100));
    const QImage full = draw(bar(0, 100, 10, 100));
    EXPECT_EQ(full.pixel(97, 3), ramp(97, 99));
    EXPECT_EQ(full.pixel(99, 3), 0xFF00FF00u); // columns 98-99 are the tenth gap
    for (int x = 0; x < 100; ++x)
        EXPECT_NE(full.pixel(x, 3), kPage) << x;

    ProgressBarParams p = bar(0, 100, 10, 100);
    p.gapLength = 0;
    const QImage smooth = draw(p);
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ(smooth.pixel(x, 3), ramp(x, 99)) << x;
    EXPECT_EQ(smooth.pixel(99, 3), 0xFF0000FFu); // colour B at the far end
}

// Maximum, minimum and value are stored as any 32-bit numbers; the span
// between them is computed in 64 bits.
TEST(ProgressBar, ExtremeStoredValuesDrawTheirShare)
{
    testsupport::TempFolder dir;
    const QString icon = dir.file("icon.bmp");
    ASSERT_TRUE(testsupport::writeFile(icon, fixtures::bmpFile(10, 6, 24, std::vector<uint32_t>(60, 0xFFFFFFu))));
    struct Case {
        int maximum, minimum, value;
        int filled; // columns of the 100
    };
    const Case cases[] = {
        {INT_MAX, INT_MIN, 0, 50},       {INT_MAX, INT_MIN, INT_MAX, 100}, {INT_MAX, INT_MIN, INT_MIN, 0},
        {INT_MIN, INT_MAX, 0, 0},        {INT_MAX, -1, INT_MAX, 100},      {0, INT_MIN, INT_MAX, 100},
        {INT_MAX, 0, INT_MIN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maximum << " " << c.minimum << " " << c.value);
        ProgressBarParams p = bar(0, 100, 10, c.value);
        p.gapLength = 0;
        p.maximum = c.maximum;
        p.minimum = c.minimum;
        const QImage img = draw(p);
        int filled = 0;
        for (int x = 0; x < 100; ++x)
            filled += img.pixel(x, 5) != kPage ? 1 : 0;
        EXPECT_EQ(filled, c.filled);
        // The icon mode places its icon by the same share: from the left
        // edge to one pixel short of the far one.
        p.style = 4;
        p.iconPath = icon;
        const QImage moved = draw(p);
        if (c.value < c.minimum || c.value > c.maximum)
            continue; // beyond its ends the icon leaves the element
        const int x = (100 - 10 - 1) * c.filled / 100;
        EXPECT_EQ(moved.pixel(x, 3), 0xFFFFFFFFu);
        EXPECT_EQ(moved.pixel(x + 9, 3), 0xFFFFFFFFu);
    }
}

TEST(ProgressBar, ColourModeVertical)
{
    // Dn->Up, half: the bottom half, colour A at the bottom row.
    ProgressBarParams p = bar(3, 10, 100, 50);
    p.gapLength = 0;
    const QImage up = draw(p);
    EXPECT_EQ(up.pixel(5, 99), 0xFFFF0000u);
    EXPECT_EQ(up.pixel(5, 50), ramp(50, 99, false));
    EXPECT_EQ(up.pixel(5, 49), kPage);
    // Up->Dn with gaps: rows 8-9 are gap colour.
    const QImage down = draw(bar(2, 10, 100, 50));
    EXPECT_EQ(down.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(down.pixel(3, 8), 0xFF00FF00u);
    EXPECT_EQ(down.pixel(3, 9), 0xFF00FF00u);
    EXPECT_EQ(down.pixel(3, 10), ramp(10, 99));
    EXPECT_EQ(down.pixel(3, 50), kPage);
}

TEST(ProgressBar, IconModesPlaceTheIcon)
{
    testsupport::TempFolder dir;
    std::vector<uint32_t> px(size_t(10 * 6), 0xFFFFFFu);
    const QString icon = dir.file("icon.bmp");
    ASSERT_TRUE(testsupport::writeFile(icon, fixtures::bmpFile(10, 6, 24, px)));
    struct Case {
        int style, value, x, y;
    };
    // 100 x 40 element, 10 x 6 icon.
    const Case cases[] = {
        {4, 100, 100 - 10 - 1, 0}, // one pixel short of the far edge
        {4, 0, 0, 0},
        {5, 100, 0, 0},
        {5, 0, 99 - 10, 0},
        {6, 50, 0, (40 - 6 - 1) * 50 / 100},
        {7, 0, 0, 39 - 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " @" << c.value);
        ProgressBarParams p = bar(c.style, 100, 40, c.value);
        p.iconPath = icon;
        const QImage img = draw(p);
        EXPECT_EQ(img.pixel(c.x, c.y), 0xFFFFFFFFu);
        EXPECT_EQ(img.pixel(c.x + 9, c.y + 5), 0xFFFFFFFFu);
        if (c.x > 0) {
            EXPECT_EQ(img.pixel(c.x - 1, c.y), kPage);
        }
        if (c.x + 10 < 100) {
            EXPECT_EQ(img.pixel(c.x + 10, c.y), kPage);
        }
    }
    // Without a loadable icon nothing is drawn.
    ProgressBarParams p = bar(4, 100, 40, 50);
    p.iconPath = dir.file("missing.bmp");
    EXPECT_EQ(draw(p), pageImage(100, 40));
}

TEST(ProgressBar, FillIconModeRowOfIcons)
{
    testsupport::TempFolder dir;
    // 30 x 20 icon whose column x is x * 8 blue.
    std::vector<uint32_t> px(size_t(30 * 20));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            px[size_t(y * 30 + x)] = uint32_t(x * 8);
    const QString icon = dir.file("fill.bmp");
    ASSERT_TRUE(testsupport::writeFile(icon, fixtures::bmpFile(30, 20, 24, px)));
    ProgressBarParams p = bar(8, 90, 40, 100);
    p.gapLength = 4;
    p.iconPath = icon;
    const QImage img = draw(p);
    for (int start : {0, 34, 68}) {
        EXPECT_EQ(img.pixel(start, 0), qRgb(0, 0, 0)) << start;
        EXPECT_EQ(img.pixel(start + 5, 19), qRgb(0, 0, 40)) << start;
    }
    // The third icon is cut at column 89 (its column 21).
    EXPECT_EQ(img.pixel(89, 10), qRgb(0, 0, 21 * 8));
    EXPECT_EQ(img.pixel(31, 10), 0xFF00FF00u); // gap between icons
    EXPECT_EQ(img.pixel(10, 20), kPage);      // the strip is as high as the icon
    // Half way from the right (style 9): icons from the right edge.
    p.style = 9;
    p.value = 50;
    const QImage right = draw(p);
    EXPECT_EQ(right.pixel(60, 5), qRgb(0, 0, 0)); // icon at 90 - 30 = 60
    EXPECT_EQ(right.pixel(44, 5), kPage);         // only columns 45..89 painted
    EXPECT_EQ(right.pixel(45, 5), qRgb(0, 0, 19 * 8)); // icon at 26: column 19
}

TEST(ProgressBar, FillIconModeColumnOfIcons)
{
    testsupport::TempFolder dir;
    // 20 x 30 icon whose row y is y * 8 red.
    std::vector<uint32_t> px(size_t(20 * 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x)
            px[size_t(y * 20 + x)] = uint32_t(y * 8) << 16;
    const QString icon = dir.file("column.bmp");
    ASSERT_TRUE(testsupport::writeFile(icon, fixtures::bmpFile(20, 30, 24, px)));
    // Up->Dn at the maximum: icons at rows 0, 34 and 68 of a 40 x 90 element.
    ProgressBarParams p = bar(10, 40, 90, 100);
    p.gapLength = 4;
    p.iconPath = icon;
    const QImage down = draw(p);
    for (int start : {0, 34, 68})
        EXPECT_EQ(down.pixel(5, start + 2), qRgb(16, 0, 0)) << start;
    EXPECT_EQ(down.pixel(5, 89), qRgb(21 * 8, 0, 0)); // the third cut at row 89
    EXPECT_EQ(down.pixel(5, 31), 0xFF00FF00u);        // gap
    EXPECT_EQ(down.pixel(25, 10), kPage);              // the strip is as wide as the icon
    // Dn->Up half way: icons from the bottom (at 60, 26, -8), rows 45..89.
    p.style = 11;
    p.value = 50;
    const QImage up = draw(p);
    EXPECT_EQ(up.pixel(5, 60), qRgb(0, 0, 0));
    EXPECT_EQ(up.pixel(5, 45), qRgb(19 * 8, 0, 0));
    EXPECT_EQ(up.pixel(5, 44), kPage);
}

TEST(ProgressBar, OtherStylesAndFiles)
{
    EXPECT_EQ(draw(bar(12, 50, 10, 50)), pageImage(50, 10));
    EXPECT_EQ(draw(bar(-1, 50, 10, 50)), pageImage(50, 10));
    EXPECT_EQ(DrawProgressBar(nullptr, bar(0, 10, 10, 5), CRect(0, 0, 10, 10)), 0);

    testsupport::TempFolder dir;
    QImage img = pageImage(20, 20);
    fw::gfx::CDC dc(img);
    EXPECT_EQ(DrawBitmapFile(&dc, dir.file("none.bmp"), 0, 0), 0);
    EXPECT_EQ(img, pageImage(20, 20));
    std::vector<uint32_t> px(size_t(4 * 3), 0xFF0000u);
    ASSERT_TRUE(testsupport::writeFile(dir.file("f.bmp"), fixtures::bmpFile(4, 3, 24, px)));
    EXPECT_EQ(DrawBitmapFile(&dc, dir.file("f.bmp"), 5, 6), 1);
    EXPECT_EQ(img.pixel(5, 6), 0xFFFF0000u);
    EXPECT_EQ(img.pixel(8, 8), 0xFFFF0000u);
    EXPECT_EQ(img.pixel(9, 8), kPage);
    fw::gfx::ClearPictureCache();
}

} // namespace progress_bar_test

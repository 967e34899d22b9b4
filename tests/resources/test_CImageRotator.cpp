#include "resources/CImageRotator.h"

#include "BitmapFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace c_image_rotator_test {

using testsupport::run;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// A w × h buffer of the gradient, with alpha bytes 0 as bitmaps give them.
Image32Buffer gradientBuffer(int w, int h)
{
    const std::vector<uint32_t> px = fixtures::gradient(w, h);
    Image32Buffer b;
    b.Allocate(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(h - 1 - y)[x] = px[size_t(y * w + x)] & 0x00FFFFFFu;
    return b;
}

Image32Buffer filled(int w, int h, uint32_t value)
{
    Image32Buffer b;
    b.Allocate(w, h);
    std::fill(b.pixels.begin(), b.pixels.end(), value);
    return b;
}

int channelDiff(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 24; s += 8)
        d = std::max(d, std::abs(int(a >> s & 255) - int(b >> s & 255)));
    return d;
}

} // namespace

TEST(CImageRotator, AngleTable)
{
    CImageRotator r;
    EXPECT_DOUBLE_EQ(r.GetRadians(90), 90 * 3.141592653589 / 180);
    EXPECT_EQ(r.GetRadians(-90), -r.GetRadians(90));
    EXPECT_EQ(r.GetRadians(360), 360 * 3.141592653589 / 180);
    EXPECT_EQ(r.GetRadians(-360), -r.GetRadians(360));
    EXPECT_EQ(r.GetRadians(361), 0);
    EXPECT_EQ(r.GetRadians(-361), 0);
}

TEST(CImageRotator, NoTurnCopiesTheInsideAndBlendsTheEdge)
{
    const Image32Buffer src = gradientBuffer(9, 7);
    const uint32_t background = 0x00204060;
    CImageRotator r;
    Image32Buffer dst = filled(9, 7, background);
    r.RotateScale(dst, src, 0, 1, 1, 0, 0);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const uint32_t s = src.Row(y)[x];
            const uint32_t d = dst.Row(y)[x];
            if (x > 0 && x < 8 && y > 0 && y < 6) {
                EXPECT_EQ(d, s); // all four bytes, copied
            } else {
                // Full coverage over the background: each channel c × 255 >> 8.
                uint32_t expected = 0;
                for (int sh = 0; sh < 24; sh += 8)
                    expected |= ((s >> sh & 255) * 255 >> 8) << sh;
                EXPECT_EQ(d & 0x00FFFFFFu, expected);
            }
        }
    // 361 and -361 degrees are no turn; 45.9 is 45.
    for (double angle : {361.0, -361.0}) {
        Image32Buffer again = filled(9, 7, background);
        r.RotateScale(again, src, angle, 1, 1, 0, 0);
        EXPECT_EQ(again.pixels, dst.pixels) << angle;
    }
    Image32Buffer a = filled(9, 7, background);
    Image32Buffer b = filled(9, 7, background);
    r.RotateScale(a, src, 45.9, 1, 1, 0, 0);
    r.RotateScale(b, src, 45, 1, 1, 0, 0);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_NE(a.pixels, dst.pixels);
}

TEST(CImageRotator, DegenerateGeometryDrawsNothing)
{
    const Image32Buffer src = gradientBuffer(8, 8);
    CImageRotator r;
    struct Case {
        double angle, zoomX, zoomY, moveX, moveY;
    };
    const Case cases[] = {
        {30, 0.00001, 1, 0, 0}, {30, 1, 0, 0, 0}, {30, 1e9, 1e9, 0, 0}, {30, 1, 1, 1e12, 0},
        {30, 1, 1, 0, -1e12},   {NAN, 1, 1, 0, 0}, {30, INFINITY, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Image32Buffer dst = filled(8, 8, 0x11223344);
        r.RotateScale(dst, src, c.angle, c.zoomX, c.zoomY, c.moveX, c.moveY);
        EXPECT_EQ(dst.pixels, filled(8, 8, 0x11223344).pixels) << c.zoomX << " " << c.moveX;
    }
    // A picture moved far out of a small destination stays inside it: the
    // words behind the destination's pixels keep their guard value, and a
    // picture moved wholly away leaves the destination as it was.
    constexpr uint32_t kGuard = 0xDEADBEEF;
    Image32Buffer dst = filled(4, 4, 0);
    dst.pixels.resize(32, kGuard);
    const std::vector<uint32_t> guard(16, kGuard);
    r.RotateScale(dst, src, 17, 3.5, 0.25, -50, 70);
    EXPECT_EQ(std::vector<uint32_t>(dst.pixels.begin(), dst.pixels.begin() + 16), std::vector<uint32_t>(16, 0));
    EXPECT_EQ(std::vector<uint32_t>(dst.pixels.begin() + 16, dst.pixels.end()), guard);
    r.RotateScale(dst, src, 200, 0.01, 40, 3, -3);
    EXPECT_EQ(std::vector<uint32_t>(dst.pixels.begin() + 16, dst.pixels.end()), guard);
    EXPECT_EQ(dst.width, 4);
    EXPECT_EQ(dst.height, 4);
}

TEST(CImageRotator, SamplingFormulas)
{
    // Two pixels side by side; a quarter of the way across.
    Image32Buffer b;
    b.Allocate(2, 2);
    b.Row(0)[0] = 0x00000000;
    b.Row(0)[1] = 0x00FF8040;
    b.Row(1)[0] = 0x00000000;
    b.Row(1)[1] = 0x00FF8040;
    EXPECT_EQ(CImageRotator::BilinearSample(b, 0x4000, 0), 0x003F2010u);
    // At the picture's corner from outside: only one of four is covered.
    const uint32_t edge = CImageRotator::BilinearSampleEdge(b, -0x8000, -0x8000);
    EXPECT_EQ(edge >> 24, 0x3Fu);
    // Half coverage over white: 255 × 127 >> 8 a channel; the fourth byte
    // keeps a's share of the source's.
    EXPECT_EQ(CImageRotator::AlphaBlendPixel(0x00FFFFFF, 0x80000000), 0x407E7E7Eu);
    EXPECT_EQ(CImageRotator::AlphaBlendPixel(0x00102030, 0x00FFFFFF), 0x000F1F2Fu);
}

TEST(CImageRotator, QuarterAndHalfTurnsMatchImageMagick)
{
    if (!testsupport::haveProgram("convert"))
        GTEST_SKIP() << "ImageMagick's convert is needed";
    const int n = 24;
    const Image32Buffer src = gradientBuffer(n, n);
    TempFolder dir;
    writeFile(dir.file("src.bmp"), fixtures::bmpFile(n, n, 24, fixtures::gradient(n, n)));
    CImageRotator r;
    for (int angle : {90, 180, 270}) {
        SCOPED_TRACE(angle);
        const auto im = run("convert", {dir.file("src.bmp"), "-rotate", QString::number(angle), "-depth", "8", "rgb:-"});
        ASSERT_EQ(im.out.size(), n * n * 3);
        Image32Buffer dst = filled(n, n, 0);
        r.RotateScale(dst, src, angle, 1, 1, 0, 0);
        // The turn is about the point (w / 2, h / 2) of pixel indices, half
        // a pixel off the middle of the pixel grid that ImageMagick turns
        // about, so the pictures agree one pixel apart; the steps of 65535
        // (sin and cos of the table's angle, truncated) leave at most one
        // level of difference.
        const int dx = angle == 90 ? 0 : -1;
        const int dy = angle == 270 ? 0 : 1;
        int worst = 0;
        for (int y = 2; y < n - 2; ++y)
            for (int x = 2; x < n - 2; ++x) {
                const uchar* p = reinterpret_cast<const uchar*>(im.out.constData()) + ((y + dy) * n + x + dx) * 3;
                const uint32_t want = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                worst = std::max(worst, channelDiff(dst.Row(n - 1 - y)[x], want));
            }
        EXPECT_LE(worst, 1);
    }
}

} // namespace c_image_rotator_test

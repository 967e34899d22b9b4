// The gauge previews drawn headless: Tachometer styles 0 to 4, the RTC
// face, the TPK Ring, the defaults of each style and the geometry update.
// The pictures are kept beside the test program in "gauge-previews/" for a
// look (overwritten by every run).
#include "page/CPageElement.h"
#include "page/GaugeNotice.h"
#include "page/TachometerRecord.h"
#include "resources/Image32Buffer.h"

#include "app/core/CCorvaneApp.h"
#include "fonts/maker/CFontLibrary.h"
#include "fw/gfx/CDC.h"
#include "fw/sys/ProgramFolder.h"

#include "../resources/BitmapFixtures.h"
#include "FakePageServices.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTime>

#include <gtest/gtest.h>

#include <cmath>

namespace gauge_drawing_test {

using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// The alpha byte is set here but rgb() strips it, so comparisons with a pixel use kPage &
// 0xFFFFFF.
constexpr QRgb kPage = 0xFFFFFFFFu; // white page

QImage page(int w = 200, int h = 200)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kPage);
    return image;
}

// The result of the save is ignored, so a folder that cannot be written costs the pictures but
// fails no test.
void keep(const QImage& image, const QString& name)
{
    const QString folder = QCoreApplication::applicationDirPath() + "/gauge-previews/";
    QDir().mkpath(folder);
    image.save(folder + name + ".png");
}

// 0x00RRGGBB of a page pixel.
uint32_t rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

// A COLORREF as 0x00RRGGBB.
uint32_t asRgb(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// A COLORREF at the module's 5-6-5 precision, as 0x00RRGGBB.
uint32_t as565(COLORREF c) { return asRgb(c) & 0xF8FCF8u; }

// The point at radius r and angle a (degrees, 0 at 12 o'clock, clockwise).
CPoint polar(int cx, int cy, double r, double a)
{
    // The sine goes to x and the cosine is subtracted from y, because y grows downwards. For
    // example polar(100, 100, 60, 90) is (160, 100), at 3 o'clock.
    const double t = a * M_PI / 180;
    return CPoint(int(std::lround(cx + r * std::sin(t))), int(std::lround(cy - r * std::cos(t))));
}

// Builds a gauge whose angles are easy to work out: the pivot in the middle, the start at 12
// o'clock and 270 degrees clockwise over the values 0 to 100, so a value v points at 2.7 v
// degrees. Any style but 1 gets the style 0 defaults; tests of styles 2 and 3 then set m_wVPMode,
// and those of style 4 mostly call its own initialiser.
std::unique_ptr<CPageElement> tachometer(int style, int w = 200, int h = 200)
{
    auto e = std::make_unique<CPageElement>();
    e->m_elementType = kTypeTachometer;
    e->m_elementID = 1;
    e->m_rect = CRect(0, 0, w, h);
    if (style == 1) {
        // Style 1 is laid over the style 0 defaults, the same order that GaugeDefaults.Styles
        // uses.
        e->InitTachometerStyle0();
        e->InitTachometerStyle1();
    } else {
        e->InitTachometerStyle0();
    }
    e->m_DotWidth = w / 2;
    e->m_DotHeight = h / 2;
    e->m_iMinValue = 0;  // start at 12 o'clock
    e->m_iMaxValue = 270; // sweep
    e->m_bUnfixedChar = -1;
    e->m_i64MinValue = 0;
    e->m_i64MaxValue = 100;
    e->m_elementName = "0";
    return e;
}

// The tests set a value through the element's name, and this turns it into the preview value; a
// name that is no number gives 0. The device context ends with this function, before the caller
// reads the pixels. The result is 1 for a gauge that was handled, even if nothing was painted, and
// 0 where the tests expect the placeholder.
int draw(CPageElement& e, QImage& image)
{
    fw::gfx::CDC dc(image);
    e.m_nPreviewValue = e.m_elementName.trimmed().toInt();
    return e.DrawGauge(&dc);
}

} // namespace

TEST(GaugeDefaults, Styles)
{
    FakePageServices services;
    CPageElement e;
    e.m_elementType = kTypeTachometer;
    e.m_rect = CRect(10, 10, 110, 250); // 100 x 240: L is the larger side
    e.InitTachometerStyle0();
    EXPECT_EQ(e.m_wVPMode, 0);
    EXPECT_EQ(e.m_nReturnFlag, 1);
    // Half of the larger side, 240 / 2; the width would have given 50.
    EXPECT_EQ(e.m_i64Param1, 120);
    EXPECT_EQ(e.m_i64Param2, 120);
    EXPECT_EQ(e.m_uPressType, 3);
    EXPECT_EQ(e.m_uValue, 5);
    EXPECT_EQ(e.m_i64Param3, 1);
    EXPECT_EQ(e.m_nParam[1], 5);
    EXPECT_EQ(e.m_nParam[3], 180);
    EXPECT_EQ(e.m_ColorA, 0x808080u);
    EXPECT_EQ(e.m_ColorB, 0xFFu);
    EXPECT_EQ(e.m_ColorGap, 0xFFFFA0u);
    EXPECT_EQ(e.m_strFont, QStringLiteral("Font 51"));
    EXPECT_EQ(e.m_bLoop, 1);

    e.InitTachometerStyle1();
    EXPECT_EQ(e.m_wVPMode, 1);
    // The ring's inner radius is now a quarter of 240 and its outer radius half of it.
    EXPECT_EQ(e.m_i64Param1, 60);
    EXPECT_EQ(e.m_i64Param2, 120);
    EXPECT_EQ(e.m_ColorA, 0u);
    EXPECT_EQ(e.m_ColorB, 0u);
    // In style 1 the two colour fields hold angles, not colours: m_ColorGap is the segment length
    // in degrees and m_ColorB the gap, here 5 and 0.
    EXPECT_EQ(e.m_ColorGap, 5u);

    e.InitTachometerStyle4();
    EXPECT_EQ(e.m_wVPMode, 4);
    EXPECT_EQ(e.m_strDateFormat, QStringLiteral("Normal"));

    // The size is registered under "DI0002" while the element names "DI0002-needle", so the lookup
    // has to work from the part before the dash. The pivot is the halved size rounded down: 31 / 2
    // = 15 and 17 / 2 = 8.
    services.iconSizes["DI0002"] = CSize(31, 17);
    e.m_strIcon = "DI0002-needle";
    e.CenterPivotOnIcon();
    EXPECT_EQ(e.m_i64Param1, 15);
    EXPECT_EQ(e.m_i64Param2, 8);
    EXPECT_EQ(e.m_strMask, QStringLiteral("Icon Center"));
}

TEST(GaugeDefaults, Clock)
{
    FakePageServices services;
    CPageElement e;
    e.m_elementType = kTypeRtcTachometer;
    e.InitRtcTachometer();
    EXPECT_EQ(e.m_uPressType, 0);
    EXPECT_EQ(e.m_nReturnFlag, 1);
    EXPECT_EQ(e.m_i64Param1, 4);
    EXPECT_EQ(e.m_i64Param2, 3);
    EXPECT_EQ(e.m_BkgColor, 0xC0C0C0u);
    EXPECT_EQ(e.m_nParam[0], 0xFF0000);
    EXPECT_EQ(e.m_nParam[2], 0xFF);
    EXPECT_EQ(e.m_nParam[3], 0x808080);
    EXPECT_EQ(e.m_strFont, QStringLiteral("Font 51"));

    // The clock keeps three pivots in fields that mean something else on a tachometer: m_strIcon's
    // in m_DotWidth and m_DotHeight, m_strImage's in m_iMinValue and m_iMaxValue, m_strTitle's in
    // m_i64MinValue and m_i64MaxValue. Each is half the picture size rounded down, so 9 x 61 gives
    // (4, 30). m_uPressType goes from 0 to 1 with them.
    services.iconSizes["DI0001"] = CSize(11, 41);
    services.iconSizes["DI0002"] = CSize(9, 61);
    services.iconSizes["DI0003"] = CSize(5, 81);
    e.m_strIcon = "DI0001";
    e.m_strImage = "DI0002";
    e.m_strTitle = "DI0003";
    e.CenterClockHandPivots();
    EXPECT_EQ(e.m_uPressType, 1);
    EXPECT_EQ(CPoint(e.m_DotWidth, e.m_DotHeight), CPoint(5, 20));
    EXPECT_EQ(CPoint(e.m_iMinValue, e.m_iMaxValue), CPoint(4, 30));
    EXPECT_EQ(e.m_i64MinValue, 2);
    EXPECT_EQ(e.m_i64MaxValue, 40);
}

TEST(GaugeDefaults, GeometryFollowsTheWidth)
{
    CPageElement e;
    e.m_elementType = kTypeTachometer;
    // The odd width shows the rounding and the smaller height shows which side is used: 0.25 x 101
    // = 25.25 gives 25, while the height would have given 15.
    e.m_rect = CRect(0, 0, 101, 60);
    e.m_wVPMode = 0;
    e.m_fRadiusRatio = 0.75f;
    e.m_fPivotXRatio = 0.5f;
    e.m_fPivotYRatio = 0.25f;
    e.UpdateGaugeGeometry();
    EXPECT_EQ(e.m_i64Param1, 50);
    EXPECT_EQ(e.m_i64Param2, 37);
    EXPECT_EQ(e.m_DotWidth, 50);
    EXPECT_EQ(e.m_DotHeight, 25) << "the width for both coordinates";

    // Style 1 swaps the roles of the two radii: the ratio now sets m_i64Param1, the inner one, and
    // half the width goes to m_i64Param2.
    e.m_wVPMode = 1;
    e.UpdateGaugeGeometry();
    EXPECT_EQ(e.m_i64Param1, 37);
    EXPECT_EQ(e.m_i64Param2, 50);

    // Converting NaN or infinity straight to int is undefined in C++, so both need a rule of their
    // own: NaN keeps the old radius and infinity becomes the largest int.
    e.m_fRadiusRatio = std::nanf("");
    e.m_fPivotXRatio = std::numeric_limits<float>::infinity();
    e.UpdateGaugeGeometry();
    EXPECT_EQ(e.m_i64Param1, 37) << "a ratio that is no number leaves the radius";
    EXPECT_EQ(e.m_DotWidth, std::numeric_limits<int>::max()) << "an endless one saturates";

    e.m_wVPMode = 2;
    e.m_i64Param1 = 7;
    e.UpdateGaugeGeometry();
    EXPECT_EQ(e.m_i64Param1, 7) << "other styles stay";
    CPageElement clock;
    clock.m_elementType = kTypeRtcTachometer;
    clock.m_rect = CRect(0, 0, 100, 100);
    clock.m_i64Param1 = 4;
    clock.UpdateGaugeGeometry();
    EXPECT_EQ(clock.m_i64Param1, 4) << "the clock's rim width stays";
}

TEST(GaugeRecord, AnglesValueAndSizes)
{
    FakePageServices services;
    // The element's angles are whole degrees, the record's are tenths of a degree. Direction -1 is
    // clockwise and 0 anticlockwise.
    struct Case {
        int start, sweep;
        int16_t direction;
        int recStart, recEnd;
    };
    // Clockwise, the end is start plus sweep after capping: 400 degrees becomes 3599, and 3599 +
    // 900 = 4499. Anticlockwise, the sweep is subtracted: 300 - 900 = -600, raised by 3600 to
    // 3000; that is no longer below the start of 300, so the start becomes 3900. The end may
    // therefore lie above 3600 and the start too.
    const Case cases[] = {
        {0, 270, -1, 0, 2700},
        {400, 90, -1, 3599, 4499},  // start capped at 3599
        {30, 500, -1, 300, 3900},   // sweep capped at 3600
        {90, 90, 0, 900, 0},        // anticlockwise
        {30, 90, 0, 3900, 3000},    // below 0: plus 3600, then the start too
        {30, 0, 0, 3900, 300},      // end not below start: start + 3600
    };
    for (const Case& c : cases) {
        auto e = tachometer(0);
        e->m_iMinValue = c.start;
        e->m_iMaxValue = c.sweep;
        e->m_bUnfixedChar = c.direction;
        const TachometerRecord rec = e->MakeTachometerRecord();
        EXPECT_EQ(rec.startAngle, c.recStart) << c.start << "+" << c.sweep;
        EXPECT_EQ(rec.endAngle, c.recEnd) << c.start << "+" << c.sweep;
    }

    auto e = tachometer(0, 120, 90);
    e->m_DotWidth = 30;
    e->m_DotHeight = 40;
    // Making the record also writes the clamped preview value back into the element, so the
    // element has to be checked as well as the record.
    e->m_nPreviewValue = -50;
    TachometerRecord rec = e->MakeTachometerRecord();
    EXPECT_EQ(e->m_nPreviewValue, 0) << "below the minimum gives the minimum";
    EXPECT_EQ(rec.width, 60) << "style 0: twice the pivot";
    EXPECT_EQ(rec.height, 80);
    // With this mask the size comes from the element's rectangle, 120 wide, and no longer from
    // twice the pivot.
    e->m_strMask = "Icon Center";
    rec = e->MakeTachometerRecord();
    EXPECT_EQ(rec.width, 120);
    e->m_nPreviewValue = 1000;
    e->MakeTachometerRecord();
    EXPECT_EQ(e->m_nPreviewValue, 100);

    // Two limits that are kept in different places: the colour count is corrected in the element
    // itself, while the radius is checked in the record.
    auto ring = tachometer(1);
    ring->m_uValue = 40;
    ring->m_i64Param1 = 90; // inner above outer
    ring->m_i64Param2 = 60;
    rec = ring->MakeTachometerRecord();
    EXPECT_EQ(ring->m_uValue, 26) << "the colour count is clamped in the element";
    EXPECT_EQ(rec.colorCount, 26);
    EXPECT_EQ(rec.innerRadius, 60) << "lowered to the outer radius";
}

TEST(GaugeDrawing, Style0NeedleFollowsTheValue)
{
    FakePageServices services;
    services.glyphSizes["Font 51"] = CSize(8, 16);
    struct Case {
        const char* value;
        double angle; // where the needle points
        const char* name;
    };
    // The angle is the clamped value times 270 / 100: "50" gives 135, and "-40" is raised to 0
    // first, so it points where "0" does.
    const Case cases[] = {{"0", 0, "style0-min"}, {"-40", 0, "style0-below"}, {"100", 270, "style0-max"},
                          {"50", 135, "style0-half"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = tachometer(0);
        e->m_nReturnFlag = 0; // the bar needle
        e->m_strMask = "Icon Center";
        e->m_i64Param1 = 95; // disc
        e->m_i64Param2 = 90; // scale radius
        e->m_BkgColor = 0x00FFFF;
        e->m_elementName = c.value;
        QImage image = page();
        ASSERT_EQ(draw(*e, image), 1);
        keep(image, c.name);
        // This style paints at 5-6-5 precision, so the expected colour is reduced too: the default
        // needle colour 0x0000FF is pure red and becomes 0xF80000.
        const uint32_t needle = as565(e->m_ColorB);
        // The tip lies at 29/30 of the scale radius; check well inside it.
        for (const double r : {30.0, 60.0, 80.0}) {
            const CPoint p = polar(100, 100, r, c.angle);
            EXPECT_EQ(rgb(image, p.x, p.y), needle) << "radius " << r;
        }
        // The same distance on the other side of the pivot must be free, otherwise a bar running
        // right across the disc would pass as well.
        const CPoint opposite = polar(100, 100, 60, c.angle + 180);
        EXPECT_NE(rgb(image, opposite.x, opposite.y), needle);
        EXPECT_EQ(rgb(image, 100, 100), as565(e->m_ColorA)) << "the centre cap";
        EXPECT_EQ(rgb(image, 2, 2), kPage & 0xFFFFFF) << "the page around the disc";
        EXPECT_EQ(e->m_elementName, QString::number(std::clamp(QString(c.value).toInt(), 0, 100)))
            << "the name shows the clamped value";
    }
}

TEST(GaugeDrawing, Style0DivisionsThatCannotBeDrawnSayWhy)
{
    FakePageServices services;
    // A notice that was already given is not repeated until this reset, so one left over from an
    // earlier test would spoil the count below.
    ResetGaugeNotice();
    auto e = tachometer(0);
    e->m_uValue = 0; // no major divisions
    // Three paints of the same fault must leave a single line in the output, since a preview is
    // painted again and again.
    QImage image = page();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(draw(*e, image), 1);
    EXPECT_EQ(services.output.size(), 1) << services.output.join('\n').toStdString();

    // Taken literally this asks for 65535 x 65535 ticks, over four billion. The limit on them has
    // a notice of its own, hence the second line in the output.
    e->m_uValue = 0xFFFF;
    e->m_nParam[1] = 0xFFFF; // minors per major
    testsupport::ThreadCpuTimer timer;
    ASSERT_EQ(draw(*e, image), 1);
    EXPECT_LT(timer.elapsedMs(), 5000) << "the ticks are bounded";
    EXPECT_EQ(services.output.size(), 2);
}

// The line is the text table's, in the language the table holds, with the
// element's number in it.
TEST(GaugeDrawing, TheNoticesAreTheTextTablesWithTheirNumbers)
{
    // The language belongs to the global application object. A destructor puts it back to 1 even
    // when an ASSERT leaves the test in the middle of the loop.
    struct TableLanguage {
        ~TableLanguage() { theApp.m_Multilingual.SetLanguage(1); }
    } restore;
    const struct {
        int language;
        const char* line;
    } cases[] = {
        {0, "WARNING:Tachometer 7 has no scale divisions; it is drawn with one"},
        {1, "警告:表盘7没有刻度分格,按一格绘制"},
    };
    for (const auto& c : cases) {
        FakePageServices services;
        // Both languages raise the same notice, so without a reset in each round the second one
        // would print nothing.
        ResetGaugeNotice();
        theApp.m_Multilingual.SetLanguage(c.language);
        auto e = tachometer(0);
        e->m_elementID = 7;
        e->m_uValue = 0; // no major divisions
        QImage image = page();
        ASSERT_EQ(draw(*e, image), 1);
        EXPECT_EQ(services.output, QStringList{QString::fromUtf8(c.line)});
    }
}

TEST(GaugeDrawing, Style1Ring)
{
    FakePageServices services;
    const COLORREF c1 = 0x0000FF; // red
    const COLORREF c2 = 0xFF0000; // blue
    const COLORREF c3 = 0x00FF00;
    const COLORREF c4 = 0x00FFFF;
    const COLORREF border = 0x808080;
    // Style 1 reads several fields in its own way: m_ColorGap is the segment length and m_ColorB
    // the gap, both in degrees, m_BkgColor is the border colour, m_bLoop selects the gradient, and
    // m_nParam holds the colours. The casts only carry numbers into colour fields and back.
    auto ring = [&](bool gradient, int segment, int gap) {
        auto e = tachometer(1);
        e->m_i64Param1 = 60;
        e->m_i64Param2 = 90;
        e->m_bLoop = gradient ? 1 : 0;
        e->m_ColorGap = COLORREF(segment);
        e->m_ColorB = COLORREF(gap);
        e->m_BkgColor = border;
        e->m_uValue = 4;
        e->m_nParam[0] = int(c1);
        e->m_nParam[1] = int(c2);
        e->m_nParam[2] = int(c3);
        e->m_nParam[3] = int(c4);
        return e;
    };
    // Radius 75 is halfway between the radii 60 and 90. For the value 50 the arc ends at 135
    // degrees, so 10 degrees lies on it and 200 degrees lies past it but still within the sweep of
    // 270.
    const CPoint at10 = polar(100, 100, 75, 10);
    const CPoint at200 = polar(100, 100, 75, 200);

    {   // Colour by value: the last quarter and the maximum take colour 4.
        // Four colours split the range into quarters: 80 x 4 / 100 gives index 3, the last one.
        // The maximum would give index 4, one past the end, and has to stay on colour 4.
        for (const char* value : {"80", "100"}) {
            auto e = ring(false, 5, 0);
            e->m_elementName = value;
            QImage image = page();
            ASSERT_EQ(draw(*e, image), 1);
            keep(image, QStringLiteral("style1-value-%1").arg(value));
            EXPECT_EQ(rgb(image, at10.x, at10.y), as565(c4)) << value;
        }
        auto e = ring(false, 5, 0);
        // 50 x 4 / 100 = 2, so the value at the border of two quarters already takes the third
        // colour.
        e->m_elementName = "50"; // 135 degrees: the rest from there to 270 in the border colour
        QImage image = page();
        ASSERT_EQ(draw(*e, image), 1);
        EXPECT_EQ(rgb(image, at10.x, at10.y), as565(c3));
        EXPECT_EQ(rgb(image, at200.x, at200.y), as565(border));
        EXPECT_EQ(rgb(image, 100, 100), kPage & 0xFFFFFF) << "inside the inner radius";
    }
    {   // Gradient with equal colours and no gap: one solid arc to the value.
        auto e = ring(true, 5, 0);
        // With both ends of the gradient equal, each mixed colour is c1 too, and the pixels can be
        // compared exactly.
        e->m_nParam[1] = int(c1);
        e->m_elementName = "50";
        QImage image = page();
        ASSERT_EQ(draw(*e, image), 1);
        keep(image, "style1-solid");
        for (const double a : {5.0, 60.0, 130.0})
            EXPECT_EQ(rgb(image, polar(100, 100, 75, a).x, polar(100, 100, 75, a).y), as565(c1)) << a;
        EXPECT_EQ(rgb(image, at200.x, at200.y), kPage & 0xFFFFFF) << "beyond the value: nothing in gradient mode";
    }
    {   // Segments of 5 degrees with gaps of 5.
        // One segment and one gap make a period of 10 degrees, so the segments have their middles
        // at 2.5, 12.5 and so on, the gaps at 7.5, 17.5 and so on. Sampling the middles keeps away
        // from the rounded edges.
        auto e = ring(true, 5, 5);
        e->m_nParam[1] = int(c1);
        e->m_elementName = "100";
        QImage image = page();
        ASSERT_EQ(draw(*e, image), 1);
        keep(image, "style1-segments");
        for (int k = 0; k < 5; ++k) {
            const CPoint seg = polar(100, 100, 80, 10.0 * k + 2.5);
            const CPoint gapAt = polar(100, 100, 80, 10.0 * k + 7.5);
            EXPECT_EQ(rgb(image, seg.x, seg.y), as565(c1)) << k;
            EXPECT_EQ(rgb(image, gapAt.x, gapAt.y), as565(border)) << k;
        }
    }
    {   // No segment length: nothing drawn; no colours: the border colour.
        auto e = ring(false, 0, 0);
        e->m_elementName = "100";
        QImage image = page();
        ASSERT_EQ(draw(*e, image), 1);
        EXPECT_EQ(rgb(image, at10.x, at10.y), kPage & 0xFFFFFF);
        auto none = ring(false, 5, 0);
        none->m_uValue = 0;
        // 60 ends at 162 degrees, so the sampled point at 10 degrees is on the arc itself and not
        // on the rest behind the value.
        none->m_elementName = "60";
        QImage other = page();
        ASSERT_EQ(draw(*none, other), 1);
        EXPECT_EQ(rgb(other, at10.x, at10.y), as565(border));
    }
}

namespace {

// A 41 x 41 needle picture: black key with a red bar from the centre up.
struct GaugePictures {
    GaugePictures()
    {
        std::vector<uint32_t> needle(41 * 41, 0);
        // The pixels are stored row by row as 0x00RRGGBB. The bar covers x 19 to 21 and y 2 to 20,
        // so it reaches 18 pixels up from the centre (20, 20), and tests sample its tip within
        // that length.
        for (int y = 2; y <= 20; ++y)
            for (int x = 19; x <= 21; ++x)
                needle[size_t(y) * 41 + x] = 0x00FF0000u;
        std::vector<uint32_t> dial(41 * 41, 0x0000FF00u); // green
        writeFile(dir.file("DI0001-needle.bmp"), fixtures::bmpFile(41, 41, 24, needle));
        writeFile(dir.file("DI0002-dial.bmp"), fixtures::bmpFile(41, 41, 24, dial));
        services.iconsDir = dir.path();
        services.icons["DI0001"] = "DI0001-needle";
        services.icons["DI0002"] = "DI0002-dial";
        services.iconSizes["DI0001"] = CSize(41, 41);
        services.iconSizes["DI0002"] = CSize(41, 41);
    }
    // Declared before the services so that it is destroyed after them: they refer to this folder
    // as their icon folder.
    TempFolder dir;
    FakePageServices services;
};

} // namespace

TEST(GaugeDrawing, Style2TurnsTheNeedlePicture)
{
    GaugePictures pics;
    // The maximum is set to 99 below, so "100" is clamped to it and lands on the end of the sweep
    // at 270 degrees.
    for (const auto& [value, angle] : {std::pair{"0", 0.0}, std::pair{"100", 270.0}, std::pair{"33", 90.0}}) {
        auto e = tachometer(0, 41, 41);
        e->m_wVPMode = 2;
        e->m_strIcon = "DI0001";
        // The pivot inside the picture; m_DotWidth and m_DotHeight give the pivot on the element.
        // Both are (20, 20), so the picture turns about its own centre.
        e->m_i64Param1 = 20;
        e->m_i64Param2 = 20;
        e->m_DotWidth = 20;
        e->m_DotHeight = 20;
        e->m_bTransBkg = 1;
        e->m_BkgColor = 0; // the needle's black stays transparent
        e->m_i64MaxValue = 99; // 270 degrees over 99: 33 is at 90
        e->m_elementName = value;
        QImage image = page(41, 41);
        ASSERT_EQ(draw(*e, image), 1);
        keep(image, QStringLiteral("style2-%1").arg(value));
        const CPoint tip = polar(20, 20, 15, angle);
        EXPECT_EQ(rgb(image, tip.x, tip.y), 0xFF0000u) << value;
        // The needle picture is black here, its transparent key, so the page must show through.
        const CPoint back = polar(20, 20, 15, angle + 180);
        EXPECT_EQ(rgb(image, back.x, back.y), kPage & 0xFFFFFF) << value;
    }
}

TEST(GaugeDrawing, Style3AtTheMinimumDrawsNothing)
{
    GaugePictures pics;
    auto e = tachometer(0, 41, 41);
    e->m_wVPMode = 3;
    e->m_strIcon = "DI0002";
    e->m_DotWidth = 20;
    e->m_DotHeight = 20;
    // At the minimum the sweep has no width. The result is still 1, because the gauge is complete
    // with nothing painted, unlike the missing picture at the end, which gives 0.
    e->m_elementName = "0";
    QImage image = page(41, 41);
    ASSERT_EQ(draw(*e, image), 1);
    EXPECT_EQ(image, page(41, 41)) << "not even the pivot cross";

    e->m_elementName = "100"; // 0 .. 270 degrees of the green dial
    ASSERT_EQ(draw(*e, image), 1);
    keep(image, "style3-max");
    // From the pivot (20, 20) this point lies at 45 degrees, the next at 225 and the third at
    // about 320, which is past the end at 270.
    EXPECT_EQ(rgb(image, 30, 10), 0x00FF00u) << "upper right: inside";
    EXPECT_EQ(rgb(image, 10, 30), 0x00FF00u) << "lower left: inside";
    EXPECT_EQ(rgb(image, 10, 8), kPage & 0xFFFFFF) << "upper left, 270 .. 360: outside";
    // Eight degrees at radius 15 is about two pixels, enough to clear the rounding at the edge yet
    // close enough to notice an edge that is slightly off.
    const CPoint beforeEnd = polar(20, 20, 15, 262);
    const CPoint afterEnd = polar(20, 20, 15, 278);
    EXPECT_EQ(rgb(image, beforeEnd.x, beforeEnd.y), 0x00FF00u) << "just inside the sweep's end";
    EXPECT_EQ(rgb(image, afterEnd.x, afterEnd.y), kPage & 0xFFFFFF) << "just beyond it";
    const CPoint afterStart = polar(20, 20, 15, 8);
    const CPoint beforeStart = polar(20, 20, 15, 352);
    EXPECT_EQ(rgb(image, afterStart.x, afterStart.y), 0x00FF00u) << "just inside the sweep's start";
    EXPECT_EQ(rgb(image, beforeStart.x, beforeStart.y), kPage & 0xFFFFFF) << "just before it";

    e->m_strIcon = "None";
    EXPECT_EQ(draw(*e, image), 0) << "no picture: the placeholder";
}

TEST(GaugeDrawing, Style4ComposesTheNeedleFrame)
{
    GaugePictures pics;
    auto e = tachometer(0, 41, 41);
    // Runs before the fields below are set, so that its defaults cannot replace them.
    e->InitTachometerStyle4();
    e->m_strIcon = "DI0002";  // dial
    e->m_strTitle = "DI0001"; // needle
    e->m_nReturnFlag = 1;     // rotate
    e->m_FontColor = 0;       // the needle's key
    e->m_DotWidth = 20;
    e->m_DotHeight = 20;
    e->m_iMinValue = 0;
    e->m_iMaxValue = 270;
    e->m_i64MaxValue = 9; // 30 degrees a step
    // 270 degrees over 9 steps: "3" points at 90, and "12" is lowered to 9 and points at 270.
    for (const auto& [value, angle] : {std::pair{"0", 0.0}, std::pair{"3", 90.0}, std::pair{"12", 270.0}}) {
        e->m_elementName = value;
        QImage image = page(41, 41);
        ASSERT_EQ(draw(*e, image), 1);
        keep(image, QStringLiteral("style4-%1").arg(value));
        const CPoint tip = polar(20, 20, 16, angle);
        EXPECT_EQ(rgb(image, tip.x, tip.y), 0xFF0000u) << value;
        EXPECT_EQ(rgb(image, 1, 1), 0x00FF00u) << "the dial";
    }
    EXPECT_EQ(e->m_elementName, QStringLiteral("9")) << "clamped to the maximum";
    // The pivot mark: the inverse of the pixel under the pivot (the red
    // bar) on it and two pixels each way.
    QImage image = page(41, 41);
    // At "0" the red bar covers the pivot, so the mark is the inverse of red, 0x00FFFF. Its side
    // arms lie over the green dial yet must have the same colour: the inverse is taken once, under
    // the pivot, and not for each pixel.
    e->m_elementName = "0";
    ASSERT_EQ(draw(*e, image), 1);
    for (const CPoint p : {CPoint(20, 20), CPoint(22, 20), CPoint(18, 20), CPoint(20, 22), CPoint(20, 18)})
        EXPECT_EQ(rgb(image, p.x, p.y), 0x00FFFFu) << p.x << "," << p.y;
    EXPECT_EQ(rgb(image, 23, 20), 0x00FF00u) << "the dial beyond the mark";
}

TEST(GaugeDrawing, PicturesAreDecodedOncePerStateOfTheirFiles)
{
    GaugePictures pics;
    // The cache outlives a single test, so it is emptied first; pictures decoded earlier would
    // otherwise lower the count.
    ClearBitmap32Cache();
    auto needle = tachometer(0, 41, 41);
    needle->m_wVPMode = 2;
    needle->m_strIcon = "DI0001";
    needle->m_i64Param1 = needle->m_i64Param2 = 20;
    needle->m_bTransBkg = 1;
    needle->m_BkgColor = 0;
    needle->m_elementName = "0";
    auto frames = tachometer(0, 41, 41);
    frames->InitTachometerStyle4();
    frames->m_strIcon = "DI0002";
    frames->m_strTitle = "DI0001";
    frames->m_nReturnFlag = 1;
    frames->m_DotWidth = frames->m_DotHeight = 20;
    frames->m_i64MaxValue = 9;
    frames->m_elementName = "3";
    // The counter keeps running, so only differences from this value mean anything.
    const long long decodes = Bitmap32CacheDecodes();
    QImage image = page(41, 41);
    for (int paint = 0; paint < 10; ++paint) {
        ASSERT_EQ(draw(*needle, image), 1);
        ASSERT_EQ(draw(*frames, image), 1);
    }
    // Twenty paints use two files: the needle is shared by both gauges, and the dial belongs to
    // the second one.
    EXPECT_EQ(Bitmap32CacheDecodes() - decodes, 2) << "one needle, one dial";
    // A needle redrawn in another colour on disk is seen at the next paint.
    std::vector<uint32_t> blue(41 * 41, 0);
    for (int y = 2; y <= 20; ++y)
        for (int x = 19; x <= 21; ++x)
            blue[size_t(y) * 41 + x] = 0x000000FFu;
    // The new file has the same name, dimensions and length as the old one, so the cache has to
    // notice more than those to decode it again.
    ASSERT_TRUE(writeFile(pics.dir.file("DI0001-needle.bmp"), fixtures::bmpFile(41, 41, 24, blue)));
    image = page(41, 41);
    ASSERT_EQ(draw(*needle, image), 1);
    EXPECT_EQ(rgb(image, 20, 5), 0x0000FFu);
    // Only the needle file changed and only the needle gauge was painted, which makes one further
    // decode.
    EXPECT_EQ(Bitmap32CacheDecodes() - decodes, 3);
    ClearBitmap32Cache();
}

TEST(GaugeDrawing, TpkRingIsTranslucent)
{
    FakePageServices services;
    CPageElement e;
    e.m_elementType = kTypeTpkRing;
    e.m_rect = CRect(50, 50, 250, 250);
    // For this type the two fields are the inner and outer radius, not a pivot; the ring sits on
    // the middle of the rectangle, (150, 150).
    e.m_DotWidth = 60;
    e.m_DotHeight = 90;
    e.m_iMinValue = 0;
    e.m_iMaxValue = 90; // 12 to 3 o'clock
    e.m_uPressType = 1; // clockwise
    e.m_elementColor = 0x0000FF; // red
    QImage image = page(300, 300);
    image.fill(0xFF000000u); // a black page shows the blend plainly
    ASSERT_EQ(draw(e, image), 1);
    keep(image, "tpk-ring");
    const CPoint in = polar(150, 150, 75, 45);
    const QRgb blended = image.pixel(in.x, in.y);
    // Over black the blend is 255 x 48 / 255 = 48. The margin of 2 allows for rounding.
    EXPECT_NEAR(qRed(blended), 48, 2) << "red at 48 of 255";
    EXPECT_EQ(qGreen(blended), 0);
    const CPoint out = polar(150, 150, 75, 135);
    EXPECT_EQ(rgb(image, out.x, out.y), 0u) << "outside the sweep";
    EXPECT_EQ(rgb(image, 152, 150), 0xFFFFFFu) << "the pivot cross in the contrast of black";
    EXPECT_EQ(rgb(image, 150, 147), 0xFFFFFFu);

    // A ring far larger than its element draws at once and leaves the page.
    e.m_DotWidth = std::numeric_limits<int>::max();
    // With radii at the largest int, work in proportion to the ring's size would never finish in
    // time, and adding to the radius would overflow. The drawing has to depend on what is visible.
    e.m_DotHeight = std::numeric_limits<int>::max();
    testsupport::ThreadCpuTimer timer;
    ASSERT_EQ(draw(e, image), 1);
    EXPECT_LT(timer.elapsedMs(), 2000);
}

TEST(GaugeDrawing, RtcFaceHands)
{
    FakePageServices services;
    services.glyphSizes["Font 51"] = CSize(8, 16);
    auto clock = [] {
        auto e = std::make_unique<CPageElement>();
        e->m_elementType = kTypeRtcTachometer;
        e->m_rect = CRect(0, 0, 201, 201);
        e->InitRtcTachometer();
        e->m_nReturnFlag = 0; // bars
        e->m_nParam[0] = 0xFF0000; // hour: blue
        e->m_nParam[1] = 0x00FF00; // minute: green
        e->m_nParam[2] = 0x0000FF; // second: red
        return e;
    };
    struct Case {
        QTime time;
        double hour, minute, second;
        const char* name;
    };
    // At 15:30 the hour hand has gone half an hour past 3: 90 + 30 x 0.5 = 105 degrees.
    const Case cases[] = {{QTime(3, 0, 0), 90, 0, 0, "rtc-0300"}, {QTime(15, 30, 0), 105, 180, 0, "rtc-1530"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = clock();
        QImage image = page(201, 201);
        {
            // The face is drawn with a given time rather than through draw(), so the picture does
            // not depend on when the test runs. The braces end the device context before the image
            // is saved and read.
            fw::gfx::CDC dc(image);
            e->DrawRtcFace(&dc, c.time);
        }
        keep(image, c.name);
        const CPoint hour = polar(100, 100, 35, c.hour);
        // The parameter 0xFF0000 is a COLORREF with blue in the high byte, hence 0x0000FF here.
        // The clock's hands are expected at full precision; 5-6-5 would give 0xF8.
        EXPECT_EQ(rgb(image, hour.x, hour.y), 0x0000FFu) << "the hour hand";
        const CPoint second = polar(100, 100, 65, c.second);
        EXPECT_EQ(rgb(image, second.x, second.y), 0xFF0000u) << "the second hand";
        // At 03:00 the minute and second hands both point at 12 o'clock and the second hand covers
        // the other, so there is no minute colour to find.
        if (c.minute != c.second) {
            const CPoint minute = polar(100, 100, 50, c.minute);
            EXPECT_EQ(rgb(image, minute.x, minute.y), 0x00FF00u) << "the minute hand";
        }
        EXPECT_EQ(rgb(image, 100, 100), asRgb(0x808080)) << "the centre";
        // Sixty degrees on from the hour hand gives 150 and 165 degrees, clear of the hands in
        // both cases.
        const CPoint face = polar(100, 100, 40, c.hour + 60);
        EXPECT_EQ(rgb(image, face.x, face.y), asRgb(0xC0C0C0)) << "the face";
        EXPECT_EQ(e->m_elementName, QStringLiteral("12")) << "the last label stays in the name";
    }
    auto bare = clock();
    bare->m_bLoop = 0;
    QImage image = page(201, 201);
    {
        fw::gfx::CDC dc(image);
        bare->DrawRtcFace(&dc, QTime(3, 0, 0));
    }
    const CPoint face = polar(100, 100, 40, 150);
    EXPECT_EQ(rgb(image, face.x, face.y), kPage & 0xFFFFFF) << "no face without m_bLoop";
    EXPECT_EQ(rgb(image, polar(100, 100, 35, 90).x, 100), 0x0000FFu) << "the hands still";
}

TEST(GaugeDrawing, OversizedAndEmptyGauges)
{
    FakePageServices services;
    ResetGaugeNotice();
    auto e = tachometer(0);
    // A gauge too large to draw reports 1 with one notice and an untouched page. It must not
    // return 0, which stands for the placeholder.
    e->m_rect = CRect(0, 0, 100000, 100000);
    QImage image = page();
    EXPECT_EQ(draw(*e, image), 1);
    EXPECT_EQ(services.output.size(), 1);
    EXPECT_EQ(image, page()) << "nothing drawn";

    auto pictureless = tachometer(0);
    pictureless->m_wVPMode = 4;
    EXPECT_EQ(draw(*pictureless, image), 0) << "style 4 without pictures: the placeholder";
    // A style number outside 0 to 4 and, below, an element that is no gauge at all are both
    // refused with 0.
    pictureless->m_wVPMode = 7;
    EXPECT_EQ(draw(*pictureless, image), 0);
    CPageElement other;
    other.m_elementType = kTypeStaticString;
    EXPECT_EQ(draw(other, image), 0);
}

namespace {

const QString kLabelFont = QStringLiteral("16_ASCII_Label (8x16)");

// The application's font library with one 8 x 16 module font whose digits
// ink their whole cell, so that a label of n digits is a block of 8 n x 16
// pixels in the label colour starting at its position.
struct LabelFont {
    LabelFont()
    {
        fw::SetProgramFolder(dir.path());
        QDir().mkpath(dir.path() + QStringLiteral("Font"));
        // One byte is a row of 8 pixels and 16 rows make a glyph, so the glyph of code b starts at
        // byte 16 b; '0', code 48, starts at 768. Codes other than the digits stay blank.
        QByteArray file(256 * 16, '\0');
        for (int b = '0'; b <= '9'; ++b)
            for (int row = 0; row < 16; ++row)
                file[b * 16 + row] = char(0xFF);
        writeFile(dir.path() + QStringLiteral("Font/") + kLabelFont + QStringLiteral(".bin"), file);
        CFontLibrary& fonts = theApp.m_fontLibrary;
        fonts.FillModuleFonts();
        fonts.AssignModuleFont(31, kLabelFont);
        fonts.ClearFontData();
        fonts.LoadFontData();
        services.glyphSizes[kLabelFont] = CSize(8, 16);
    }
    // The font library and the program folder are global, so both are put back for later tests.
    // This body runs before the members are destroyed, so the library lets go while the temporary
    // folder still exists.
    ~LabelFont()
    {
        theApp.m_fontLibrary.Reset();
        fw::SetProgramFolder(QString());
    }
    TempFolder dir;
    FakePageServices services;
};

constexpr uint32_t kLabel = 0x000000; // the label colour: black

// Whether the 8 n x 16 block at (x, y) is all label colour and the pixels
// just outside its four sides are not.
::testing::AssertionResult labelAt(const QImage& image, int x, int y, int digits)
{
    const int w = 8 * digits;
    for (int dy = 0; dy < 16; ++dy)
        for (int dx = 0; dx < w; ++dx)
            if (rgb(image, x + dx, y + dy) != kLabel)
                return ::testing::AssertionFailure() << "pixel (" << x + dx << ", " << y + dy << ") is not the label's";
    // One point at the middle of each side, one pixel out. Together with the full block above this
    // catches a label that is shifted or too wide. The block and these points must lie inside the
    // image.
    const CPoint outside[] = {{x - 1, y + 8}, {x + w, y + 8}, {x + w / 2, y - 1}, {x + w / 2, y + 16}};
    for (const CPoint& p : outside)
        if (rgb(image, p.x, p.y) == kLabel)
            return ::testing::AssertionFailure() << "pixel (" << p.x << ", " << p.y << ") beside the label is inked";
    return ::testing::AssertionSuccess();
}

// Counts black pixels anywhere, whatever painted them, so a test that expects 0 must give ticks,
// needle and disc other colours.
int inked(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += rgb(image, x, y) == kLabel;
    return n;
}

} // namespace

// The style-0 scale numbers come from the element's font simulator at the
// positions of the label rule: for R = 90, major ticks of 9, glyphs of
// 8 x 16, the label "0" at 12 o'clock lies at (96, 19) of the element and
// "180" at 270 degrees at (19, 92); the element stands at (10, 20) on the
// page.
TEST(GaugeDrawing, Style0LabelsInTheElementFont)
{
    LabelFont font;
    auto e = tachometer(0);
    e->m_rect = CRect(10, 20, 210, 220);
    e->m_strFont = kLabelFont;
    e->m_FontColor = 0;
    e->m_BkgColor = 0xC0C0C0;
    e->m_strMask = "Icon Center";
    e->m_i64Param1 = 95;
    e->m_i64Param2 = 90;
    e->m_nParam[0] = 0x00FF00; // minor ticks green, so only labels are black
    e->m_nParam[2] = 0;   // labels 0, 36, ... 180
    e->m_nParam[3] = 180;
    // 50 points at 135 degrees, while the labels checked are at 0 and 270.
    e->m_elementName = "50"; // the needle away from both labels
    // Comes after the font name is set, since it has to take up that name.
    e->ApplyFont();
    QImage image = page(220, 230);
    ASSERT_EQ(draw(*e, image), 1);
    keep(image, "style0-labels");
    EXPECT_TRUE(labelAt(image, 10 + 96, 20 + 19, 1)) << "label 0";
    // Three digits are 24 wide, so half the width, 12, is the larger half. The label's middle is
    // then 90 - 9 - 12 = 69 from the pivot, at x = 100 - 69 = 31, and its left edge at 31 - 12 =
    // 19. For the single digit above, half the height, 8, counts instead: 81 - 8 = 73.
    EXPECT_TRUE(labelAt(image, 10 + 19, 20 + 92, 3)) << "label 180";
    EXPECT_EQ(e->m_elementName, QStringLiteral("50")) << "the name shows the value again";

    // Labels from 100 down to 0 over five divisions: 100, 80, ... 0; the
    // one at 12 o'clock has three digits: e = 12, d = 69, at (88, 23).
    e->m_nParam[2] = 100;
    e->m_nParam[3] = 0;
    image = page(220, 230);
    ASSERT_EQ(draw(*e, image), 1);
    EXPECT_TRUE(labelAt(image, 10 + 88, 20 + 23, 3)) << "label 100";

    // The no-labels flag leaves the page without a label pixel.
    e->m_nParam[5] = 1;
    image = page(220, 230);
    ASSERT_EQ(draw(*e, image), 1);
    EXPECT_EQ(inked(image), 0);
}

// The clock's 3, 6, 9 and 12 stand at the inner ends of the hour marks
// (R = 98, inner radius 74): "3" at (166, 92), "6" at (96, 158), "9" at
// (26, 92) and "12" at (92, 26) from the element, drawn in page pixels.
TEST(GaugeDrawing, RtcFaceLabelsInTheElementFont)
{
    LabelFont font;
    auto e = std::make_unique<CPageElement>();
    e->m_elementType = kTypeRtcTachometer;
    e->m_rect = CRect(10, 20, 211, 221);
    e->InitRtcTachometer();
    // Set after InitRtcTachometer, which puts its own default font into this field.
    e->m_strFont = kLabelFont;
    e->m_nReturnFlag = 0;
    e->ApplyFont();
    QImage image = page(230, 240);
    {
        fw::gfx::CDC dc(image);
        // The hour hand stands at 34 degrees and the other two at about 48, so none of them
        // crosses a label.
        e->DrawRtcFace(&dc, QTime(1, 8, 8)); // every hand in the upper right
    }
    keep(image, "rtc-labels");
    // The middle of "3" is half a glyph width inside the marks, 74 - 4 = 70 from the centre, so
    // its left edge is 100 + 70 - 4 = 166. "12" moves in by half its height, 74 - 8 = 66, so its
    // top is 100 - 66 - 8 = 26.
    EXPECT_TRUE(labelAt(image, 10 + 166, 20 + 92, 1)) << "label 3";
    EXPECT_TRUE(labelAt(image, 10 + 96, 20 + 158, 1)) << "label 6";
    EXPECT_TRUE(labelAt(image, 10 + 26, 20 + 92, 1)) << "label 9";
    EXPECT_TRUE(labelAt(image, 10 + 92, 20 + 26, 2)) << "label 12";
    EXPECT_EQ(e->m_elementName, QStringLiteral("12"));
}

} // namespace gauge_drawing_test

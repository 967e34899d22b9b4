// Needle frames of the blended picture Tachometer: the angle and arc
// tables, the rotation canvas, the sweep mask, the blends, and the frame
// files as ffmpeg decodes them.
#include "page/CNeedleFrameGenerator.h"

#include "app/core/CCorvaneApp.h"
#include "fw/gfx/CDC.h"
#include "page/GaugeNotice.h"

#include "../resources/BitmapFixtures.h"
#include "FakePageServices.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>

namespace c_needle_frame_generator_test {

using testsupport::readFile;
using testsupport::run;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Makes a rotate record; sweep tests change wMode afterwards. Blend, pivot, key colour and output
// folder keep their defaults, so tests that draw set the ones they need.
NeedleFrameParams params(uint16_t direction, int start, int end, int steps)
{
    NeedleFrameParams p;
    p.wMode = NeedleFrameParams::kModeRotate;
    p.wDirection = direction;
    p.wStartAngle = uint16_t(start);
    p.wEndAngle = uint16_t(end);
    p.wSteps = uint16_t(steps);
    return p;
}

// Copies only the first wCount entries, the part of the fixed table that the builder filled.
std::vector<double> angles(const NeedleFrameParams& p) { return {p.dAngles, p.dAngles + p.wCount}; }

// Each pair is the arc's first and last angle, read clockwise.
std::vector<std::pair<double, double>> arcs(const NeedleFrameParams& p)
{
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < p.wCount; ++i)
        out.emplace_back(p.dArcs[i][0], p.dArcs[i][1]);
    return out;
}

// A buffer from top-down 0x00RRGGBB pixels with the given fourth byte.
Image32Buffer buffer(int w, int h, uint32_t value)
{
    Image32Buffer b;
    b.Allocate(w, h);
    std::fill(b.pixels.begin(), b.pixels.end(), value);
    return b;
}

// Takes y from the top although the buffer keeps its bottom row first: in a picture 60 high, y 0
// is Row(59).
uint32_t& at(Image32Buffer& b, int x, int y) { return b.Row(b.height - 1 - y)[x]; }

// Red, green, blue bytes, rows top-down, of the pixels after the 6-byte
// header of a module icon file, decoded by ffmpeg as blue-high 5-6-5.
QByteArray ffmpegPixels(const QString& frameFile, int w, int h, const TempFolder& dir)
{
    // The six header bytes are cut off because ffmpeg is told to read bare pixels; width and
    // height therefore have to come from the caller.
    const QByteArray file = readFile(frameFile);
    const QString raw = dir.file(QFileInfo(frameFile).fileName() + ".raw");
    EXPECT_TRUE(writeFile(raw, file.mid(6)));
    const auto r = run("ffmpeg", {"-v", "error", "-f", "rawvideo", "-pix_fmt", "bgr565le", "-s",
                                  QStringLiteral("%1x%2").arg(w).arg(h), "-i", raw, "-f", "rawvideo", "-pix_fmt",
                                  "rgb24", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return r.out;
}

// 0x00RRGGBB of a decoded pixel, cut to the top bits that 5-6-5 keeps.
uint32_t decodedAt(const QByteArray& rgb, int w, int x, int y)
{
    const auto* p = reinterpret_cast<const uchar*>(rgb.constData()) + (size_t(y) * w + x) * 3;
    // A decoder widens 5 or 6 bits to 8 and may fill the low bits, 31 becoming 0xFF. The masks
    // remove them, so white compares as 0xF8FCF8 and full red as 0xF80000.
    return uint32_t(p[0] & 0xF8) << 16 | uint32_t(p[1] & 0xFC) << 8 | (p[2] & 0xF8);
}

bool haveFfmpeg() { return testsupport::haveProgram("ffmpeg"); }

// A square dial of one colour and a needle of the same size: black
// background (the key) with a red bar from the centre straight up.
struct NeedlePictures {
    // With side 41 the centre is (20, 20) and the bar covers columns 19 to 21 and rows 2 to 20.
    // The odd side gives the pictures a true middle pixel to turn about.
    explicit NeedlePictures(int side = 41)
    {
        const int c = side / 2;
        std::vector<uint32_t> dial(size_t(side) * side, 0x00FFFFFFu);
        std::vector<uint32_t> needle(size_t(side) * side, 0x00000000u);
        for (int y = 2; y <= c; ++y)
            for (int x = c - 1; x <= c + 1; ++x)
                needle[size_t(y) * side + x] = 0x00FF0000u;
        writeFile(dir.file("dial.bmp"), fixtures::bmpFile(side, side, 24, dial));
        writeFile(dir.file("needle.bmp"), fixtures::bmpFile(side, side, 24, needle));
        // The frames get a folder of their own, so a test can demand that it holds no files
        // although the two source pictures exist.
        out = dir.path() + "out/";
        QDir().mkpath(out);
    }
    QString dialPath() const { return dir.file("dial.bmp"); }
    QString needlePath() const { return dir.file("needle.bmp"); }
    // Icon numbers are padded to four digits: 40 is DI0040.bin.
    QString frame(int id) const { return out + QString::asprintf("DI%04d.bin", id); }

    TempFolder dir;
    QString out;
};

} // namespace

// N steps give N + 1 angles, both ends included and each brought below 360. Clockwise from 300 to
// 60 is a way of 120 degrees, in 4 steps of 30: 300, 330, 0, 30, 60. Anticlockwise from 10 to 350
// passes 0 in the same manner, 20 degrees in 2 steps.
TEST(CNeedleFrameGenerator, RotateAngleTables)
{
    struct Case {
        const char* name;
        uint16_t direction;
        int start, end, steps;
        std::vector<double> expected;
    };
    const uint16_t cw = NeedleFrameParams::kClockwise;
    const uint16_t acw = NeedleFrameParams::kAnticlockwise;
    const Case cases[] = {
        {"0 to 270 in 9", cw, 0, 270, 9, {0, 30, 60, 90, 120, 150, 180, 210, 240, 270}},
        {"300 to 420 in 12", cw, 300, 420, 12, {300, 310, 320, 330, 340, 350, 0, 10, 20, 30, 40, 50, 60}},
        {"start after end goes round", cw, 300, 60, 4, {300, 330, 0, 30, 60}},
        {"anticlockwise 90 to 0 in 3", acw, 90, 0, 3, {90, 60, 30, 0}},
        {"anticlockwise equal angles", acw, 45, 45, 5, {45}},
        {"anticlockwise equal angles above a turn", acw, 400, 400, 5, {40}},
        {"anticlockwise start below end", acw, 10, 350, 2, {10, 0, 350}},
        {"no steps: the start alone", cw, 30, 90, 0, {30}},
        {"no steps anticlockwise", acw, 90, 30, 0, {90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NeedleFrameParams p = params(c.direction, c.start, c.end, c.steps);
        // The builder works on the record it is given, filling dAngles and wCount, so every case
        // needs a fresh one.
        CNeedleFrameGenerator::BuildRotateAngles(p);
        const std::vector<double> got = angles(p);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-9) << "entry " << i;
    }
}

TEST(CNeedleFrameGenerator, MoreThan360StepsKeep361AnglesAndNoEnd)
{
    // 400 steps over 360 degrees are 0.9 each. The table stops at 361 entries, so the last one is
    // 360 x 0.9 = 324 degrees and the end angle is never reached.
    NeedleFrameParams p = params(NeedleFrameParams::kClockwise, 0, 360, 400);
    CNeedleFrameGenerator::BuildRotateAngles(p);
    ASSERT_EQ(p.wCount, 361);
    EXPECT_NEAR(p.dAngles[360], 360 * 0.9, 1e-9) << "the 361st step, not the end";
    // An anticlockwise start below the end is raised by a full turn in the record itself, 0
    // becoming 360, and here 360 entries result; r starts above its end, needs no such shift and
    // gets 361.
    NeedleFrameParams q = params(NeedleFrameParams::kAnticlockwise, 0, 359, 1000);
    CNeedleFrameGenerator::BuildRotateAngles(q);
    EXPECT_EQ(q.wCount, 360);
    EXPECT_EQ(q.wStartAngle, 360) << "the builder shifts the start";
    NeedleFrameParams r = params(NeedleFrameParams::kAnticlockwise, 359, 0, 1000);
    CNeedleFrameGenerator::BuildRotateAngles(r);
    EXPECT_EQ(r.wCount, 361);
}

// There is one arc per step and none for the start, because the first sweep frame is the dial
// alone. An anticlockwise sweep moves the first angle of the pair and keeps the second: 90 to 0 in
// 3 steps gives 60 to 90, 30 to 90 and 0 to 90.
TEST(CNeedleFrameGenerator, SweepArcTables)
{
    struct Case {
        const char* name;
        uint16_t direction;
        int start, end, steps;
        std::vector<std::pair<double, double>> expected;
    };
    const Case cases[] = {
        {"clockwise 0 to 120 in 4", NeedleFrameParams::kClockwise, 0, 120, 4, {{0, 30}, {0, 60}, {0, 90}, {0, 120}}},
        {"clockwise across 12 o'clock", NeedleFrameParams::kClockwise, 300, 60, 3, {{300, 340}, {300, 20}, {300, 60}}},
        {"anticlockwise 90 to 0 in 3", NeedleFrameParams::kAnticlockwise, 90, 0, 3, {{60, 90}, {30, 90}, {0, 90}}},
        {"anticlockwise across 12 o'clock", NeedleFrameParams::kAnticlockwise, 30, 330, 2, {{0, 30}, {330, 30}}},
        {"no steps: the dial alone", NeedleFrameParams::kClockwise, 0, 90, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NeedleFrameParams p = params(c.direction, c.start, c.end, c.steps);
        CNeedleFrameGenerator::BuildSweepAngles(p);
        const auto got = arcs(p);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.expected[i].first, 1e-9) << "pair " << i;
            EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-9) << "pair " << i;
        }
    }
    NeedleFrameParams many = params(NeedleFrameParams::kClockwise, 0, 359, 5000);
    CNeedleFrameGenerator::BuildSweepAngles(many);
    EXPECT_EQ(many.wCount, 360) << "at most 360 arcs";
}

// Each axis asks for room to turn the picture about the pivot, and the larger wish wins. For 40 x
// 60 with pivot (20, -10) that is 2 x 20 + 1 = 41 across and 2 x (60 + 10) - 1 = 139 down, so 139.
// A pivot at the exact centre needs no extra room and gives the longer side, 60.
TEST(CNeedleFrameGenerator, CanvasSideRule)
{
    struct Case {
        int w, h, px, py;
        // 64 bits, because a pivot of 2000000000 already gives 2 x 2000000000 + 1, which no 32-bit
        // integer holds.
        int64_t side;
    };
    const Case cases[] = {
        {40, 60, 20, -10, 139},        // outside: 41 across, 139 down
        {40, 60, 20, 30, 60},          // the centre
        {40, 60, 5, 30, 69},           // near the left edge: 2 (40 - 5) - 1
        {40, 60, 30, 50, 101},         // beyond the halves: 2 p + 1
        {40, 60, 50, 30, 101},         // outside to the right
        {40, 60, -7, 30, 93},          // outside to the left: 2 (40 + 7) - 1
        {100, 80, 2000000000, 0, 4000000001LL}, // no overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(CNeedleFrameGenerator::CanvasSide(c.w, c.h, c.px, c.py), c.side)
            << c.w << "x" << c.h << " pivot " << c.px << "," << c.py;
}

TEST(CNeedleFrameGenerator, RotationCanvas)
{
    Image32Buffer needle = buffer(40, 60, 0x00112233u);
    // One corner pixel of its own colour shows where the picture's top-left corner ends up on the
    // canvas.
    at(needle, 0, 0) = 0x00ABCDEFu;
    Image32Buffer canvas;
    NeedleFrameParams p;
    // A COLORREF keeps red in its lowest byte and a pixel keeps it in bits 16 to 23, so this key
    // must appear on the canvas as 0xFFFF0000.
    p.crNeedleKey = 0x000000FFu; // red as a COLORREF

    p.nPivotX = 20;
    p.nPivotY = 30;
    ASSERT_TRUE(CNeedleFrameGenerator::PrepareRotationCanvas(needle, p, canvas));
    EXPECT_EQ(canvas.width, 40) << "the centre pivot keeps the picture itself";
    EXPECT_EQ(canvas.height, 60);
    EXPECT_EQ(canvas.pixels, needle.pixels);

    p.nPivotX = 20;
    p.nPivotY = -10;
    ASSERT_TRUE(CNeedleFrameGenerator::PrepareRotationCanvas(needle, p, canvas));
    ASSERT_EQ(canvas.width, 139);
    ASSERT_EQ(canvas.height, 139);
    EXPECT_EQ(at(canvas, 0, 0), 0xFFFF0000u) << "the key colour, fourth byte 255";
    // The pivot lands on column 69, row 70: the picture's top-left corner
    // 20 to the left of it and 10 below.
    EXPECT_EQ(at(canvas, 49, 80), 0x00ABCDEFu);
    // The pixel just above the corner is still key colour, so the picture starts exactly at row
    // 80.
    EXPECT_EQ(at(canvas, 49, 79), 0xFFFF0000u);

    // A pivot of 100000 would need a side of 200001 and is refused. The canvas still holds the 139
    // x 139 picture when the loop starts, so finding no pixels afterwards shows that a failure
    // empties it. The extreme integers check that the size is worked out without overflow.
    for (const CPoint pivot : {CPoint(100000, 0), CPoint(0, -100000), CPoint(INT32_MAX, INT32_MIN)}) {
        p.nPivotX = pivot.x;
        p.nPivotY = pivot.y;
        EXPECT_FALSE(CNeedleFrameGenerator::PrepareRotationCanvas(needle, p, canvas)) << pivot.x << "," << pivot.y;
        EXPECT_FALSE(canvas.HasPixels());
    }
}

TEST(CNeedleFrameGenerator, SweepMaskMarksTheArcOnEveryPixel)
{
    const int side = 21;
    // The fourth byte starts as 0x7F, which is neither of the two marks, so a pixel the mask
    // leaves out is caught by the loop below.
    Image32Buffer canvas = buffer(side, side, 0x7F123456u);
    const std::vector<float> dirs = CNeedleFrameGenerator::DirectionTable(side, side);
    // The table is indexed from the top row, y * side + x, unlike the buffer. The centre (10, 10)
    // has no direction of its own and gets a fixed 89, so an arc from 0 to 90 takes it in.
    EXPECT_FLOAT_EQ(dirs[size_t(10) * side + 10], 89.f) << "the centre";
    EXPECT_NEAR(dirs[size_t(0) * side + 10], 0, 1e-4) << "straight up";
    EXPECT_NEAR(dirs[size_t(10) * side + 20], 90, 1e-4) << "straight right";
    EXPECT_NEAR(dirs[size_t(20) * side + 10], 180, 1e-4) << "straight down";
    EXPECT_NEAR(dirs[size_t(10) * side + 0], 270, 1e-4) << "straight left";
    EXPECT_NEAR(dirs[size_t(0) * side + 20], 45, 1e-4);

    // The mask writes 0 inside the arc and 255 outside. Pixel (15, 2) lies 5 right of and 8 above
    // the centre, at about 32 degrees, and is inside; (15, 18) lies at about 148 and is outside.
    CNeedleFrameGenerator::MakeSweepMask(canvas, dirs, 0, 90);
    auto fourth = [&](int x, int y) { return at(canvas, x, y) >> 24; };
    EXPECT_EQ(fourth(15, 2), 0u) << "upper right";
    EXPECT_EQ(fourth(10, 10), 0u) << "the centre counts as 89 degrees";
    EXPECT_EQ(fourth(2, 2), 255u) << "upper left";
    EXPECT_EQ(fourth(15, 18), 255u) << "lower right";
    for (uint32_t px : canvas.pixels) {
        EXPECT_TRUE(px >> 24 == 0 || px >> 24 == 255);
        EXPECT_EQ(px & 0x00FFFFFFu, 0x123456u) << "the colours stay";
    }
    // A first angle above the second means the arc passes 0, here 300 to 360 and on to 60. Pixel
    // (9, 0), at about 354 degrees, was outside before and is inside now, so each call sets the
    // marks anew.
    CNeedleFrameGenerator::MakeSweepMask(canvas, dirs, 300, 60); // across 12 o'clock
    EXPECT_EQ(fourth(9, 0), 0u);
    EXPECT_EQ(fourth(11, 0), 0u);
    EXPECT_EQ(fourth(20, 10), 255u);
    EXPECT_EQ(fourth(20, 20), 255u) << "the last row and column are set too";
}

TEST(CNeedleFrameGenerator, Blends)
{
    const COLORREF key = 0x00204080; // red 0x80, green 0x40, blue 0x20
    const uint32_t keyPixel = 0x00804020u;
    // The near key is one below the key in all three channels at once. The last window pixel,
    // 0x7F3F20, is below it in red and green only and so counts as picture.
    const uint32_t nearKeyPixel = 0x007F3F1Fu;
    // The dial's fourth byte is 0xAA so that the results show whether a blend kept it or took the
    // needle's.
    Image32Buffer dial = buffer(4, 1, 0xAA505050u);
    Image32Buffer window = buffer(4, 1, 0);
    window.pixels = {keyPixel, nearKeyPixel, 0x00A01000u, 0xFF7F3F20u};

    Image32Buffer copy = dial;
    CNeedleFrameGenerator::ComposeRotated(copy, window, key, NeedleFrameParams::kBlendCopy);
    EXPECT_EQ(copy.pixels[0], 0xAA505050u) << "the key leaves the dial";
    EXPECT_EQ(copy.pixels[1], 0xAA505050u) << "so does the near key";
    EXPECT_EQ(copy.pixels[2], 0xAAA01000u) << "the dial's fourth byte stays";
    EXPECT_EQ(copy.pixels[3], 0xAA7F3F20u) << "one channel below is no near key";

    Image32Buffer lighten = dial;
    CNeedleFrameGenerator::ComposeRotated(lighten, window, key, NeedleFrameParams::kBlendLighten);
    // Lighten takes the larger value channel by channel, 80 40 20 against 50 50 50 giving 80 50
    // 50. The key is not left out here, as it is when copying.
    EXPECT_EQ(lighten.pixels[0], 0xAA805050u);
    EXPECT_EQ(lighten.pixels[2], 0xAAA05050u);
    Image32Buffer darken = dial;
    CNeedleFrameGenerator::ComposeRotated(darken, window, key, NeedleFrameParams::kBlendDarken);
    // Darken takes the smaller value per channel, so the same key pixel gives 50 40 20.
    EXPECT_EQ(darken.pixels[0], 0xAA504020u) << "the background takes part too";
    EXPECT_EQ(darken.pixels[2], 0xAA501000u);

    Image32Buffer swept = dial;
    CNeedleFrameGenerator::ComposeSwept(swept, window, key, NeedleFrameParams::kBlendCopy);
    EXPECT_EQ(swept.pixels[2], 0xAAA01000u);
    // The same pixel was copied by ComposeRotated above; only the swept variant reads the window's
    // fourth byte as the mask.
    EXPECT_EQ(swept.pixels[3], 0xAA505050u) << "a fourth byte of 255 is outside the sweep";

    // Three pixels wide against the window's four: the sizes have to agree before anything is
    // blended.
    Image32Buffer small = buffer(3, 1, 0x00505050u);
    CNeedleFrameGenerator::ComposeRotated(small, window, key, NeedleFrameParams::kBlendDarken);
    EXPECT_EQ(small.pixels, buffer(3, 1, 0x00505050u).pixels) << "pictures of other sizes compose nothing";
}

// A record without an output folder (a preview's) writes no file, not
// even into the working folder.
TEST(CNeedleFrameGenerator, FrameFileWithoutFolderIsNotWritten)
{
    // With an empty folder the file name alone would be a path relative to the working folder, so
    // the test moves that into a temporary folder and looks for DI0003.bin there.
    TempFolder dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    CNeedleFrameGenerator::WriteFrameFile(QString(), std::vector<uint16_t>(4, 0), 2, 2, 3);
    // The working folder belongs to the whole process, so it is put back before the check.
    QDir::setCurrent(before);
    EXPECT_FALSE(QFileInfo::exists(dir.file("DI0003.bin")));
}

// Marks three corners in the three primary colours, so a flipped row order or swapped channels
// would show in the bytes at once.
TEST(CNeedleFrameGenerator, FrameFileOf100x80)
{
    TempFolder dir;
    Image32Buffer picture = buffer(100, 80, 0x00000000u);
    at(picture, 0, 0) = 0x00FF0000u;   // red
    at(picture, 99, 0) = 0x0000FF00u;  // green
    at(picture, 0, 79) = 0x000000FFu;  // blue
    at(picture, 50, 40) = 0x00F8FCF8u; // all the bits 5-6-5 keeps
    std::vector<uint16_t> frame;
    CNeedleFrameGenerator::ToPicture565(picture, frame, 100, 80);
    CNeedleFrameGenerator::WriteFrameFile(dir.path(), frame, 100, 80, 12);
    const QByteArray file = readFile(dir.file("DI0012.bin"));
    // Six header bytes and 100 x 80 pixels of two bytes each make 16006.
    ASSERT_EQ(file.size(), 16006);
    // The header holds width and height with the high byte first, 00 64 for 100 and 00 50 for 80,
    // whereas the pixels after it have the low byte first.
    EXPECT_EQ(file.left(6), testsupport::hex("00 64 00 50 00 01"));
    // Red sits in the low five bits, blue in the top five, little-endian.
    EXPECT_EQ(file.mid(6, 2), testsupport::hex("1F 00"));
    EXPECT_EQ(file.mid(6 + 99 * 2, 2), testsupport::hex("E0 07"));
    // Row 79 starts 79 x 100 pixels after the header: the file runs from the top row down,
    // although the buffer does not.
    EXPECT_EQ(file.mid(6 + 79 * 100 * 2, 2), testsupport::hex("00 F8"));

    // The byte checks above have run by now, so a machine without ffmpeg loses only the second
    // opinion.
    if (!haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is needed for the outside decode";
    const QByteArray rgb = ffmpegPixels(dir.file("DI0012.bin"), 100, 80, dir);
    ASSERT_EQ(rgb.size(), 100 * 80 * 3);
    EXPECT_EQ(decodedAt(rgb, 100, 0, 0), 0xF80000u);
    EXPECT_EQ(decodedAt(rgb, 100, 99, 0), 0x00FC00u);
    EXPECT_EQ(decodedAt(rgb, 100, 0, 79), 0x0000F8u);
    EXPECT_EQ(decodedAt(rgb, 100, 50, 40), 0xF8FCF8u);
    EXPECT_EQ(decodedAt(rgb, 100, 1, 1), 0u);
}

TEST(CNeedleFrameGenerator, RotateFramesFromTheMinimumToTheMaximum)
{
    FakePageServices services;
    services.nextIconId = 40;
    NeedlePictures pics;
    CNeedleFrameGenerator gen;
    // Here p refers to the generator's own record, so GenerateFrames receives its own member as
    // the argument; the sweep test passes a separate record.
    NeedleFrameParams& p = gen.m_params;
    p = params(NeedleFrameParams::kClockwise, 0, 270, 9);
    p.wBlend = NeedleFrameParams::kBlendCopy;
    p.nPivotX = 20;
    p.nPivotY = 20;
    p.crNeedleKey = 0;
    p.strOutputDir = pics.out;
    // The result is the icon number of the first frame. Nine steps make ten angles, so numbers 40
    // to 49 are reserved in one range and the next free one is 50.
    ASSERT_EQ(gen.GenerateFrames(p, pics.dialPath(), pics.needlePath()), 40);
    EXPECT_EQ(p.wCount, 10);
    EXPECT_EQ(p.nWidth, 41);
    for (int id = 40; id < 50; ++id)
        EXPECT_EQ(QFileInfo(pics.frame(id)).size(), 6 + 41 * 41 * 2) << id;
    EXPECT_FALSE(QFileInfo::exists(pics.frame(50)));
    EXPECT_EQ(services.nextIconId, 50);

    if (!haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is needed for the outside decode";
    TempFolder scratch;
    // Frame 0: the needle straight up; frame 3: at 90 degrees, to the
    // right; frame 9: at 270, to the left. The tip is 18 pixels out.
    struct Tip {
        int frame;
        int x, y;
    };
    // Frame i stands at 30 x i degrees, so frame 6 points straight down. The checked pixels lie 17
    // from the centre, one short of the bar's end.
    const Tip tips[] = {{0, 20, 3}, {3, 37, 20}, {6, 20, 37}, {9, 3, 20}};
    for (const Tip& t : tips) {
        SCOPED_TRACE(t.frame);
        const QByteArray rgb = ffmpegPixels(pics.frame(40 + t.frame), 41, 41, scratch);
        ASSERT_EQ(rgb.size(), 41 * 41 * 3);
        EXPECT_EQ(decodedAt(rgb, 41, t.x, t.y), 0xF80000u) << "the needle's tip";
        // Mirrors the point through the centre (20, 20): for the tip at (20, 3) it is (20, 37),
        // where the key colour must have left the white dial.
        EXPECT_EQ(decodedAt(rgb, 41, 40 - t.x, 40 - t.y), 0xF8FCF8u) << "the dial opposite";
        EXPECT_EQ(decodedAt(rgb, 41, 0, 0), 0xF8FCF8u) << "the key leaves the dial";
    }
}

TEST(CNeedleFrameGenerator, SweepFramesStartWithTheDial)
{
    FakePageServices services;
    NeedlePictures pics;
    // The fill picture: all blue.
    const std::vector<uint32_t> fill(41 * 41, 0x000000FFu);
    // Replaces the needle picture that NeedlePictures wrote, since a sweep uncovers a fill and
    // does not turn a bar.
    writeFile(pics.needlePath(), fixtures::bmpFile(41, 41, 24, fill));
    CNeedleFrameGenerator gen;
    NeedleFrameParams p = params(NeedleFrameParams::kClockwise, 0, 180, 4);
    p.wMode = NeedleFrameParams::kModeSweep;
    p.wBlend = NeedleFrameParams::kBlendCopy;
    p.nPivotX = 20;
    p.nPivotY = 20;
    // White does not occur in the all-blue fill, so no pixel is dropped as key and the whole arc
    // shows.
    p.crNeedleKey = 0x00FFFFFF;
    p.strOutputDir = pics.out;
    ASSERT_EQ(gen.GenerateFrames(p, pics.dialPath(), pics.needlePath()), 0);
    EXPECT_EQ(p.wCount, 5) << "the dial and four arcs";
    for (int id = 0; id < 5; ++id)
        EXPECT_TRUE(QFileInfo::exists(pics.frame(id))) << id;
    EXPECT_FALSE(QFileInfo::exists(pics.frame(5)));

    if (!haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is needed for the outside decode";
    TempFolder scratch;
    const QByteArray dial = ffmpegPixels(pics.frame(0), 41, 41, scratch);
    // Each step is 45 degrees and frame 0 has no arc, so frame n covers 0 to 45 x n: frame 2
    // reaches 90 and frame 4 reaches 180.
    const QByteArray half = ffmpegPixels(pics.frame(2), 41, 41, scratch); // 0 .. 90
    const QByteArray full = ffmpegPixels(pics.frame(4), 41, 41, scratch); // 0 .. 180
    const uint32_t white = 0xF8FCF8u;
    const uint32_t blue = 0x0000F8u;
    // The four checked pixels lie on the diagonals about the centre (20, 20): (30, 10) at 45
    // degrees, (30, 30) at 135, (10, 30) at 225 and (10, 10) at 315.
    EXPECT_EQ(decodedAt(dial, 41, 30, 10), white);
    EXPECT_EQ(decodedAt(half, 41, 30, 10), blue) << "upper right, inside 0 .. 90";
    EXPECT_EQ(decodedAt(half, 41, 30, 30), white) << "lower right, beyond 90";
    EXPECT_EQ(decodedAt(full, 41, 30, 30), blue);
    EXPECT_EQ(decodedAt(full, 41, 10, 30), white) << "lower left stays the dial";
    EXPECT_EQ(decodedAt(full, 41, 10, 10), white);
}

TEST(CNeedleFrameGenerator, FramesAtTheStartShowTheNeedleWithoutEdgeLines)
{
    // A 40 x 60 needle on a white key with a mark near two corners, over a
    // blue dial; at 0 degrees the frame is the needle over the dial, and
    // window rows beyond the rotation canvas show the dial, not black.
    struct Case {
        const char* name;
        int pivotX, pivotY;
        // With a shift of 1 the red mark of needle row 2 is expected in frame row 1.
        int rowShift; // frame row y shows needle row y + rowShift
    };
    const Case cases[] = {
        {"pivot 10 above the picture", 20, -10, 0},
        {"pivot near the top edge", 5, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePageServices services;
        TempFolder dir;
        std::vector<uint32_t> needle(40 * 60, 0x00FFFFFFu);
        // The marks sit near opposite corners, at (1, 2) and (37, 57), so a picture that was
        // moved, mirrored or cut off would miss at least one of them.
        needle[size_t(2) * 40 + 1] = 0x00FF0000u;
        needle[size_t(57) * 40 + 37] = 0x0000FF00u;
        writeFile(dir.file("needle.bmp"), fixtures::bmpFile(40, 60, 24, needle));
        writeFile(dir.file("dial.bmp"), fixtures::bmpFile(40, 60, 24, std::vector<uint32_t>(40 * 60, 0x000000FFu)));
        CNeedleFrameGenerator gen;
        NeedleFrameParams p = params(NeedleFrameParams::kClockwise, 0, 90, 1);
        p.wBlend = NeedleFrameParams::kBlendCopy;
        p.nPivotX = c.pivotX;
        p.nPivotY = c.pivotY;
        p.crNeedleKey = 0x00FFFFFF;
        p.strOutputDir = dir.path();
        ASSERT_EQ(gen.GenerateFrames(p, dir.file("dial.bmp"), dir.file("needle.bmp")), 0);
        const QByteArray file = readFile(dir.file("DI0000.bin"));
        ASSERT_EQ(file.size(), 6 + 40 * 60 * 2);
        auto pixel = [&](int x, int y) {
            const auto* b = reinterpret_cast<const uchar*>(file.constData()) + 6 + (y * 40 + x) * 2;
            // Joins the two bytes low one first, as the file stores them, so the constants below
            // can be read as whole 5-6-5 values.
            return uint16_t(b[0] | b[1] << 8);
        };
        const uint16_t blue = 0xF800; // blue in the top five bits
        EXPECT_EQ(pixel(1, 2 - c.rowShift), 0x001F) << "red where the needle has it";
        EXPECT_EQ(pixel(37, 57 - c.rowShift), 0x07E0) << "green where the needle has it";
        EXPECT_EQ(pixel(20, 30), blue) << "the key shows the dial";
        // Samples columns 0, 13, 26 and 39, which takes in both ends of the row.
        for (int x = 0; x < 40; x += 13)
            EXPECT_EQ(pixel(x, 59), blue) << "the last row: the dial, no black line; column " << x;
    }
}

TEST(CNeedleFrameGenerator, FailuresWriteNothing)
{
    NeedlePictures pics;
    struct Case {
        const char* name;
        uint16_t mode;
        QString dial, needle;
        // Ten frames are needed in both modes, the sweep counting its dial. A last number of 5
        // leaves only six free and a last number of 3 only four, so the reservation gives -1.
        int lastId;
        int pivotX;
    };
    const Case cases[] = {
        {"empty dial path", 1, QString(), pics.needlePath(), 10000, 20},
        {"missing needle", 1, pics.dialPath(), pics.dir.file("none.bmp"), 10000, 20},
        {"not a bitmap", 1, pics.dialPath(), pics.dir.file("bad.bmp"), 10000, 20},
        {"no mode", 3, pics.dialPath(), pics.needlePath(), 10000, 20},
        {"no free icon numbers", 1, pics.dialPath(), pics.needlePath(), 5, 20},
        {"no free numbers for a sweep", 2, pics.dialPath(), pics.needlePath(), 3, 20},
        {"a pivot far off the picture", 1, pics.dialPath(), pics.needlePath(), 10000, 3000000},
    };
    // The text starts with BM, the mark of a bitmap file, so the loader must reject it for what
    // follows.
    writeFile(pics.dir.file("bad.bmp"), "BMnot really a bitmap");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePageServices services;
        services.lastIconId = c.lastId;
        CNeedleFrameGenerator gen;
        NeedleFrameParams p = params(NeedleFrameParams::kClockwise, 0, 270, 9);
        p.wMode = c.mode;
        p.nPivotX = c.pivotX;
        p.nPivotY = 20;
        p.strOutputDir = pics.out;
        EXPECT_EQ(gen.GenerateFrames(p, c.dial, c.needle), -1);
        // All the cases share this folder, so it also has to be still empty when the next one
        // starts.
        EXPECT_TRUE(QDir(pics.out).isEmpty(QDir::Files));
    }
}

TEST(CNeedleFrameGenerator, ZeroStepsAndHugePivotsSayWhyOnce)
{
    // The check for "WARNING:" needs the English texts. The destructor sets language 1 even when
    // an assertion leaves the test early, whatever was chosen before.
    struct EnglishTexts {
        EnglishTexts() { theApp.m_Multilingual.SetLanguage(0); }
        ~EnglishTexts() { theApp.m_Multilingual.SetLanguage(1); }
    } english;
    FakePageServices services;
    // A notice is given once however often the frame is drawn, so what was told before has to be
    // forgotten first, or the counts below would depend on earlier tests.
    ResetGaugeNotice();
    NeedlePictures pics;
    QImage page(41, 41, QImage::Format_RGB32);
    page.fill(Qt::green);
    fw::gfx::CDC dc(page);
    CNeedleFrameGenerator gen;
    NeedleFrameParams p = params(NeedleFrameParams::kClockwise, 90, 270, 0);
    p.wBlend = NeedleFrameParams::kBlendCopy;
    p.nPivotX = 20;
    p.nPivotY = 20;
    for (int i = 0; i < 3; ++i)
        gen.RenderFrame(&dc, p, 0, pics.dialPath(), pics.needlePath());
    // The painter is ended before the image is read, so the drawing on it is finished.
    dc.Painter().end();
    // Zero steps still leave one angle, the start at 90 degrees, so the needle points right and
    // (37, 20) is red.
    EXPECT_EQ(p.wCount, 1);
    EXPECT_EQ(page.pixel(37, 20) & 0xFFFFFF, 0xFF0000u) << "the one frame, at the start angle";
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(services.output.size(), 1) << services.output.join('\n').toStdString();
    EXPECT_TRUE(services.output[0].startsWith("WARNING:"));

    QImage other(41, 41, QImage::Format_RGB32);
    other.fill(Qt::green);
    fw::gfx::CDC dc2(other);
    // The same record gets its steps back, so the zero-step notice no longer applies and the
    // second line of output can only come from the far pivot.
    p.wSteps = 9;
    p.nPivotX = -900000;
    for (int i = 0; i < 3; ++i)
        gen.RenderFrame(&dc2, p, 1, pics.dialPath(), pics.needlePath());
    dc2.Painter().end();
    EXPECT_EQ(other.pixel(20, 20), QColor(Qt::green).rgb()) << "nothing drawn";
    EXPECT_EQ(services.output.size(), 2);
}

TEST(CNeedleFrameGenerator, RenderFrameDrawsTheValuesFrame)
{
    FakePageServices services;
    NeedlePictures pics;
    struct Case {
        uint16_t mode;
        unsigned index;
        bool drawn;
        int x, y;          // a pixel to check when drawn
        uint32_t expected; // 0xRRGGBB
    };
    // Nine steps give ten frames in either mode, indices 0 to 9, so 10 is the first that must draw
    // nothing. In sweep mode index 1 covers 0 to 30 degrees and index 9 covers 0 to 270, which
    // takes in (30, 30) at 135.
    const Case cases[] = {
        {1, 0, true, 20, 3, 0xFF0000},   // up
        {1, 3, true, 37, 20, 0xFF0000},  // 90 degrees
        {1, 10, false, 0, 0, 0},         // past the table
        {1, 360, false, 0, 0, 0},        // past 359
        {2, 0, true, 30, 10, 0xFFFFFF},  // the dial alone
        {2, 1, true, 20, 5, 0xFF0000},   // the first arc takes in the bar at 0 degrees
        {2, 9, true, 30, 30, 0xFFFFFF},  // the fill's key leaves the dial
        {2, 10, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1 index %2").arg(c.mode).arg(c.index).toStdString());
        // The page is 50 wide and the frame 41, so (45, 45) stays green only if the frame is not
        // stretched to fill the page.
        QImage page(50, 50, QImage::Format_RGB32);
        page.fill(Qt::green);
        {
            // The inner block destroys the drawing context before the page's pixels are read.
            fw::gfx::CDC dc(page);
            CNeedleFrameGenerator gen;
            NeedleFrameParams p = params(NeedleFrameParams::kClockwise, 0, 270, 9);
            p.wMode = c.mode;
            p.wBlend = NeedleFrameParams::kBlendCopy;
            p.nPivotX = 20;
            p.nPivotY = 20;
            p.crNeedleKey = 0;
            gen.RenderFrame(&dc, p, c.index, pics.dialPath(), pics.needlePath());
        }
        if (!c.drawn) {
            EXPECT_EQ(page.pixel(20, 20), QColor(Qt::green).rgb());
            continue;
        }
        EXPECT_EQ(page.pixel(c.x, c.y) & 0xFFFFFF, c.expected);
        EXPECT_EQ(page.pixel(45, 45), QColor(Qt::green).rgb()) << "the frame in its own size";
    }
}

TEST(CNeedleFrameGenerator, WrittenFramesMatchTheComposedPictureInEveryBlend)
{
    // At 0 degrees (rotate) and over the whole turn (sweep) the frame is
    // the needle composed over the dial, whatever the blend.
    TempFolder dir;
    const std::vector<uint32_t> dialPixels = fixtures::gradient(21, 21);
    std::vector<uint32_t> needlePixels(21 * 21);
    // Every third pixel is the key colour and the others get scattered but repeatable colours, so
    // each blend meets both key and picture pixels all over the needle.
    for (size_t i = 0; i < needlePixels.size(); ++i)
        needlePixels[i] = (i % 3 == 0) ? 0x00102030u : uint32_t(i * 2654435761u) & 0x00FFFFFFu;
    writeFile(dir.file("dial.bmp"), fixtures::bmpFile(21, 21, 24, dialPixels));
    writeFile(dir.file("needle.bmp"), fixtures::bmpFile(21, 21, 24, needlePixels));
    Image32Buffer dial;
    Image32Buffer needle;
    // Both pictures are loaded into memory here, so they outlive the clearing of the folder in
    // each round.
    ASSERT_EQ(LoadBitmap32(dir.file("dial.bmp"), dial), 1);
    ASSERT_EQ(LoadBitmap32(dir.file("needle.bmp"), needle), 1);
    const COLORREF key = 0x00302010; // the needle's 0x102030 pixels
    for (const int blend : {16, 17, 18, 99}) {
        for (const int mode : {1, 2}) {
            SCOPED_TRACE(QStringLiteral("blend %1 mode %2").arg(blend).arg(mode).toStdString());
            FakePageServices services;
            // Clears the frames of the round before, so that an old file can't pass for a new one.
            // The source pictures go too and are written again below.
            QDir(dir.path()).removeRecursively();
            QDir().mkpath(dir.path() + "out");
            CNeedleFrameGenerator gen;
            // One step over a full turn gives what both modes need: a rotate frame 0 at 0 degrees
            // and a sweep frame 1 whose arc takes in the whole picture.
            NeedleFrameParams p = params(NeedleFrameParams::kClockwise, 0, 360, 1);
            p.wMode = uint16_t(mode);
            p.wBlend = uint16_t(blend);
            p.nPivotX = 10;
            p.nPivotY = 10;
            p.crNeedleKey = key;
            p.strOutputDir = dir.path() + "out/";
            writeFile(dir.file("dial.bmp"), fixtures::bmpFile(21, 21, 24, dialPixels));
            writeFile(dir.file("needle.bmp"), fixtures::bmpFile(21, 21, 24, needlePixels));
            ASSERT_EQ(gen.GenerateFrames(p, dir.file("dial.bmp"), dir.file("needle.bmp")), 0);
            Image32Buffer composed = dial;
            // The expected picture is composed directly with the same blend number, so the test
            // compares two ways to one result and states no colours of its own. The needle is used
            // as loaded, since at 0 degrees it is not turned.
            CNeedleFrameGenerator::ComposeRotated(composed, needle, key, uint16_t(blend));
            std::vector<uint16_t> expected;
            CNeedleFrameGenerator::ToPicture565(composed, expected, 21, 21);
            // In sweep mode DI0000.bin is the dial alone, so the composed picture is in the file
            // after it.
            const QByteArray file = readFile(p.strOutputDir + (mode == 1 ? "DI0000.bin" : "DI0001.bin"));
            ASSERT_EQ(file.size(), 6 + 21 * 21 * 2);
            for (int i = 0; i < 21 * 21; ++i) {
                // The rotator smooths the picture's outermost ring.
                const int x = i % 21;
                const int y = i / 21;
                if (mode == 1 && (x == 0 || y == 0 || x == 20 || y == 20))
                    continue;
                const auto* b = reinterpret_cast<const uchar*>(file.constData()) + 6 + i * 2;
                ASSERT_EQ(uint16_t(b[0] | b[1] << 8), expected[size_t(i)]) << "pixel " << i;
            }
        }
    }
}

} // namespace c_needle_frame_generator_test

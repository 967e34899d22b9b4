// The element records not covered with the page records: icons of the
// project and of libraries, the progress-bar shrink, the clocks and
// gauges, the touch controls, and what the compiler asks of the pressed
// looks, the needle frames and the pop-up keyboards.
#include "RecordFixture.h"

#include "../resources/BitmapFixtures.h"
#include "build/CProjectNeedleFrames.h"
#include "page/CNeedleFrameGenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace element_records_test {

using namespace pagesbin_test;

namespace {

// Answers of the work done elsewhere, with what was asked.
struct FakeExtensions : CPressIconMaker, CNeedleFrameMaker {
    // Notes which icon was asked for and answers a fixed number, so that a test can find 321 in a
    // record and know that it came from here.
    int MakePressIcon(const CPageElement&, const QString& icon) override
    {
        pressed << icon;
        return 321;
    }
    // Keeps the numeric arguments in the order they came, the last call replacing the one before,
    // and answers firstFrame as the number of the first frame. An empty list therefore means that
    // no call was made since the list was last cleared.
    int GenerateNeedleFrames(const CPageElement&, int frameWidth, int frameHeight, int count, int direction,
                             int startAngle, int endAngle) override
    {
        frames = {frameWidth, frameHeight, count, direction, startAngle, endAngle};
        return firstFrame;
    }
    QStringList pressed;
    std::vector<int> frames;
    int firstFrame = 700;
};

} // namespace

// The element is 100 x 50 at (10, 20) and the icon 20 x 12. Style 5 moves the left edge by half
// the icon's width, 10 + 10 = 20, and takes the whole width off, 100 - 20 = 80. Style 6 does the
// same with the height: 20 + 6 = 26 and 50 - 12 = 38. Style 2 leaves the rectangle as it is.
TEST_F(PageRecordBuilderTest, ProgressBarShrinksByHalfTheIcon)
{
    QImage icon(20, 12, QImage::Format_RGB32);
    icon.fill(Qt::green);
    ASSERT_TRUE(icon.save(tmp.file("knob.bmp")));
    ASSERT_EQ(p.AddIcon(tmp.file("knob.bmp")), 0);
    // The record holds an icon's number only when the icon's compiled file is in the output
    // folder; without it the number would be 0xFFFF. A file of one byte is enough for that here.
    ASSERT_TRUE(writeFile(p.GetModuleOutputDir() + "DI0000.bin", "x"));
    for (const int style : {5, 6, 2}) {
        SCOPED_TRACE(style);
        CWorkArea& area = page();
        CPageElement& e = add(area, 120, 9, {10, 20, 110, 70});
        e.m_uValue = style;
        e.m_strIcon = p.GetIconList().front()->GetName();
        e.m_ColorGap = 0x0000FF;
        e.m_iMaxValue = 100000;
        e.m_iMinValue = -7;
        e.m_strIconPackVP = "0x080070";
        builder.BuildPage(&area, 1);
        const pagesbin::File f = write();
        ASSERT_EQ(f.records.size(), 2u);
        const pagesbin::Record& r = f.records[1];
        expectHead(r, PRT_PROGRESS_BAR, 100, 1, 9);
        if (style == 5) {
            EXPECT_EQ(r.i16(16), 20);
            EXPECT_EQ(r.u16(20), 80);
            EXPECT_EQ(r.u16(22), 50);
        } else if (style == 6) {
            EXPECT_EQ(r.i16(18), 26);
            EXPECT_EQ(r.u16(22), 38);
            EXPECT_EQ(r.u16(20), 100);
        } else {
            EXPECT_EQ(r.i16(16), 10);
            EXPECT_EQ(r.u16(20), 100);
        }
        EXPECT_EQ(r.u8(32), style);
        EXPECT_EQ(r.u16(36), 0) << "the compiled icon";
        // 0x0000FF is red, as the low byte of the colour is its red part. Five bits of red are
        // 0xF800 at the top of RGB565 and 0x001F at the bottom of BGR565, so the same colour gives
        // two values.
        EXPECT_EQ(r.u16(52), style < 4 ? 0xF800 : 0x001F) << "RGB565 below style 4, BGR565 from it";
        EXPECT_EQ(r.i32(56), 100000);
        EXPECT_EQ(r.i32(60), -7);
        EXPECT_EQ(r.u32(96), 0x080070u);
    }
}

// Shows how names become numbers: DI0012-arrow gives 12, LDI0005 gives 5 and ICO002 gives 2, with
// the text after the digits ignored. The VP text 0x080090 pointer likewise gives 0x080090.
TEST_F(PageRecordBuilderTest, IconRecordsOfTheProjectAndOfLibraries)
{
    ASSERT_TRUE(writeFile(p.GetModuleOutputDir() + "DI0012.bin", "x"));
    ASSERT_TRUE(writeFile(p.GetModuleOutputDir() + "ICO002.bin", "x"));
    CWorkArea& area = page();
    CPageElement& own = add(area, 106, 1);
    own.m_strIcon = "DI0012-arrow";
    // ICO000 stands for the project's own icons and is written as library 0, so the number 12
    // counts among those.
    own.m_strIconLibrary = "ICO000";
    own.m_strAddressICON0VP = "0x080080";
    CPageElement& library = add(area, 121, 2);
    library.m_strIcon = "LDI0005";
    library.m_strIconLibrary = "ICO002";
    library.m_iMaxValue = 9;
    library.m_iMinValue = -3;
    CPageElement& decimal = add(area, 122, 3);
    decimal.m_strIcon = "DI0012";
    decimal.m_strAlign = "Right";
    decimal.m_strCharSpacing = "2";
    decimal.m_strNumberInteger = "4";
    decimal.m_strNumberDecimal = "1";
    decimal.m_strMask = "0x080090 pointer";
    CPageElement& bit = add(area, 125, 4);
    bit.m_strIconLibrary = "ICO002";
    bit.m_strIcon = "LDI0007";
    bit.m_strTitle = "LDI0008";
    builder.BuildPage(&area, 2);
    const pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 5u);
    const pagesbin::Record& s = f.records[1];
    expectHead(s, PRT_STATIC_ICON, 60, 2, 1);
    EXPECT_EQ(s.u16(26), 12);
    EXPECT_EQ(s.u16(52), 0) << "the project's own icons";
    EXPECT_EQ(s.u32(48), 0x080080u);
    const pagesbin::Record& i = f.records[2];
    expectHead(i, PRT_INDEXED_ICON, 76, 2, 2);
    EXPECT_EQ(i.u16(36), 5) << "the icon's number in its library";
    EXPECT_EQ(i.i32(40), 9);
    EXPECT_EQ(i.i32(44), -3);
    EXPECT_EQ(i.u16(68), 2);
    const pagesbin::Record& d = f.records[3];
    expectHead(d, PRT_DECIMAL_ICON, 96, 2, 3);
    EXPECT_EQ(d.u16(36), 12);
    EXPECT_EQ(d.u8(38), 2) << "no bit 7 in this record";
    // The count of integer digits, a point and the count of decimals are written as text, here
    // 4.1, and filled with zeros to 8 bytes.
    EXPECT_EQ(d.bytes.mid(39, 8), QByteArray("4.1\0\0\0\0\0", 8));
    EXPECT_EQ(d.u32(52), 0x080090u);
    const pagesbin::Record& b = f.records[4];
    // The Bit Icon's two icons are stored crosswise to their names here: the one from m_strTitle,
    // 8, comes first at +38 and the one from m_strIcon, 7, follows at +40.
    EXPECT_EQ(b.u16(38), 8);
    EXPECT_EQ(b.u16(40), 7);
    EXPECT_EQ(b.u16(68), 2);
}

// A library icon is compiled from the icon's name inside its library,
// which the property sets store beside m_strIcon; an element written
// before they stored it names the icon in m_strIcon alone.
TEST_F(PageRecordBuilderTest, ALibraryIconIsCompiledFromItsNameInTheLibrary)
{
    ASSERT_TRUE(writeFile(p.GetModuleOutputDir() + "ICO002.bin", "x"));
    CWorkArea& area = page();
    // The first and third cases have a name in the library that differs from m_strIcon, so the
    // number tells which of the two was used. An empty name and the text None both fall back to
    // m_strIcon.
    struct Case {
        int kind;
        const char* icon;
        const char* libraryIcon;
        int at; // the icon number's place in the record
        int number;
    } cases[] = {
        {106, "LDI0003", "LDI0004", 26, 4},
        {106, "LDI0003", "", 26, 3},
        {121, "LDI0003", "LDI0009", 36, 9},
        {122, "LDI0003", "None", 36, 3},
    };
    int id = 1;
    for (const Case& c : cases) {
        CPageElement& e = add(area, c.kind, id++);
        e.m_strIconLibrary = "ICO002";
        e.m_strIcon = c.icon;
        e.m_strFirstIcon = c.libraryIcon;
    }
    builder.BuildPage(&area, 2);
    const pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        // Record 0 is the page's, so the element of case i is record i + 1; this holds because
        // these elements are written in the order they were added.
        EXPECT_EQ(f.records[i + 1].u16(cases[i].at), cases[i].number) << i;
    }
}

TEST_F(PageRecordBuilderTest, ClockAnimationBitmapAndDrawPadRecords)
{
    CWorkArea& area = page();
    CPageElement& rtc = add(area, 104, 1);
    rtc.m_strDateFormat = "YYYY-MM-dd";
    rtc.m_strAlign = "Center";
    rtc.m_strAddressTspVP = "0x0800A0";
    CPageElement& ani = add(area, 105, 2);
    // The record holds 1 for this -1: the flag is brought to 0 or 1 and not copied, as a copied
    // byte would read 0xFF.
    ani.m_bLoop = -1;
    ani.m_strIcon = "ANI004";
    ani.m_BkgColor = 0x0000FF;
    ani.m_uValue = 0x10203;
    ani.m_strAddressAniVP = "0x0800A2";
    CPageElement& bitmap = add(area, 107, 3);
    bitmap.m_strImageDataFormat = "Vertical";
    bitmap.m_uPressType = 0x4321;
    CPageElement& pad = add(area, 118, 4);
    pad.m_strAddress = "0x040000";
    pad.m_strAddressEnableVP = "0x0800A4";
    builder.BuildPage(&area, 5);
    const pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 5u);
    const pagesbin::Record& r = f.records[1];
    expectHead(r, PRT_RTC, 68, 5, 1);
    EXPECT_EQ(r.u8(26), uint8_t(CPageElement::FontIndexOf(rtc.m_strFont)));
    EXPECT_EQ(r.u8(27), 1);
    EXPECT_EQ(r.u8(28), 1);
    EXPECT_EQ(r.u32(52), 0x0800A0u);
    EXPECT_EQ(r.u16(64), 16);
    const pagesbin::Record& a = f.records[2];
    expectHead(a, PRT_ANIMATION, 56, 5, 2);
    EXPECT_EQ(a.u8(26), 1);
    // No file was written for ANI004 in this test, so its number is replaced by 0xFFFF.
    EXPECT_EQ(a.u16(28), 0xFFFF) << "not compiled";
    EXPECT_EQ(a.u16(30), 0x001F);
    EXPECT_EQ(a.u32(36), 0x10203u);
    EXPECT_EQ(a.u32(52), 0x0800A2u);
    const pagesbin::Record& b = f.records[3];
    expectHead(b, PRT_BITMAP, 56, 5, 3);
    EXPECT_EQ(b.u8(32), 1);
    EXPECT_EQ(b.u16(38), 0x4321);
    const pagesbin::Record& d = f.records[4];
    expectHead(d, PRT_DRAW_PAD, 56, 5, 4);
    EXPECT_EQ(d.u32(28), 0x040000u);
    EXPECT_EQ(d.u32(52), 0x0800A4u);
    // Each pair is an offset and a length. The bytes outside these four ranges must be zero, which
    // catches a value written at a wrong place as well as one left over in the buffer.
    EXPECT_TRUE(d.zeroOutside({{0, 8}, {16, 10}, {28, 4}, {52, 4}}));
}

// m_uPressType chooses the mode: 0 draws the hands, 1 shows pictures. The same m_BkgColor 0x0000FF
// gives 0xF800 in the first and 0x001F in the second, so the byte order of colours depends on the
// mode.
TEST_F(PageRecordBuilderTest, ClockGaugeInBothModes)
{
    CWorkArea& area = page();
    CPageElement& drawn = add(area, 135, 1);
    drawn.m_uPressType = 0;
    drawn.m_strAddressEnableVP = "0x0800B0";
    drawn.m_BkgColor = 0x0000FF;
    drawn.m_nParam[3] = 0xFF0000;
    drawn.m_strAddressRule2VP = "0x0800B2";
    CPageElement& pictures = add(area, 135, 2);
    pictures.m_uPressType = 1;
    pictures.m_BkgColor = 0x0000FF;
    pictures.m_i64MaxValue = 0x12345;
    pictures.m_strAddressAniVP = "0x0800B4";
    builder.BuildPage(&area, 1);
    const pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 3u);
    const pagesbin::Record& d = f.records[1];
    expectHead(d, PRT_RTC_TACHOMETER, 104, 1, 1);
    EXPECT_EQ(d.u32(24), 0x0800B0u) << "no 1 at +24 here";
    EXPECT_EQ(d.u16(30), 0xF800);
    // 0xFF0000 is blue in the element's colour order, and RGB565 keeps blue in the low five bits.
    EXPECT_EQ(d.u16(66), 0x001F);
    EXPECT_EQ(d.u32(100), 0x0800B2u);
    const pagesbin::Record& m = f.records[2];
    EXPECT_EQ(m.u8(28), 1);
    EXPECT_EQ(m.u16(30), 0x001F) << "BGR565 with picture hands";
    // Only the low 16 bits of the value fit the field: 0x12345 becomes 0x2345.
    EXPECT_EQ(m.u16(56), 0x2345);
    EXPECT_EQ(m.u32(68), 0x0800B4u);
}

TEST_F(PageRecordBuilderTest, TachometerStylesOneToThree)
{
    CWorkArea& area = page();
    CPageElement& donut = add(area, 127, 1);
    donut.m_wVPMode = 1;
    // More than the 26 colours the record has room for, so that the limit is put to the test.
    donut.m_uValue = 30;
    for (int i = 0; i < 26; ++i)
        donut.m_nParam[size_t(i)] = 0x0000FF;
    donut.m_ColorB = 12;
    donut.m_strAddressFg1VP = "0x0800C0";
    CPageElement& needle = add(area, 127, 2);
    needle.m_wVPMode = 3;
    needle.m_BkgColor = 0x0000FF;
    needle.m_strAddressICON0VP = "0x0800C2";
    // A style the builder has no record for; the element is passed over and the page still
    // compiles.
    add(area, 127, 3).m_wVPMode = 7;
    builder.BuildPage(&area, 1);
    const pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 3u) << "style 7 gives nothing";
    const pagesbin::Record& d = f.records[1];
    EXPECT_EQ(d.u8(44), 1);
    EXPECT_EQ(d.u8(88), 26) << "at most 26 colours";
    EXPECT_EQ(d.u16(90), 0xF800);
    // The last colour, number 25, is at 90 + 50 = 140 and ends at 141. A colour number 27 would
    // fall on +144, where the VP checked below is stored, so the limit also protects the fields
    // after the colours.
    EXPECT_EQ(d.u16(90 + 2 * 25), 0xF800);
    EXPECT_EQ(d.i16(80), 120);
    EXPECT_EQ(d.u32(144), 0x0800C0u);
    const pagesbin::Record& n = f.records[2];
    EXPECT_EQ(n.u8(44), 3);
    EXPECT_EQ(n.u16(74), 0x001F);
    EXPECT_EQ(n.u16(80), 0xFFFF);
    EXPECT_EQ(n.u32(92), 0x0800C2u);
}

TEST_F(PageRecordBuilderTest, NeedleFramesOfStyleFour)
{
    OutputRecorder output;
    FakeExtensions extensions;
    // Adds a gauge of 100 x 50 whose range is 40 - 4 = 36. Each call makes a new element, so the
    // three parts of the test do not share what the compile may have changed.
    const auto gauge = [this](CWorkArea& area) -> CPageElement& {
        CPageElement& e = add(area, 127, 6);
        e.m_wVPMode = 4;
        e.m_i64MaxValue = 40;
        e.m_i64MinValue = 4;
        e.m_strIcon = "DI0001";
        e.m_strTitle = "DI0002";
        e.m_iMinValue = 300;
        // The amount of turning, not the end angle: the compile adds it to the start, 300 + 90 =
        // 390. With a start of 0 the two would look the same.
        e.m_iMaxValue = 90;
        e.m_bUnfixedChar = -1;
        return e;
    };
    // The project's own frame maker, but pictures the project does not
    // have: no frames, and the warning.
    CWorkArea& plain = page();
    // The element is still compiled when its frames cannot be made: it becomes an Indexed Icon
    // record whose icon number is 0xFFFF.
    gauge(plain);
    builder.BuildPage(&plain, 2);
    pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 2u);
    const pagesbin::Record& r = f.records[1];
    expectHead(r, PRT_INDEXED_ICON, 76, 2, 6);
    EXPECT_EQ(r.u16(36), 0xFFFF);
    EXPECT_EQ(r.u32(40), 40u);
    EXPECT_EQ(r.u32(44), 4u);
    EXPECT_EQ(r.u32(56), 0xFFFFu);
    EXPECT_EQ(r.u32(64), 0xFFFFu);
    // The warning about icon numbers is found by the limit it names, 10000, because other lines
    // may be output for the missing pictures as well.
    const QStringList warnings = output.all().filter("10000");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(" 2") || warnings[0].contains("2,")) << warnings[0].toStdString();

    // From here on the builder asks the fake, which needs no pictures, so the test sees the
    // arguments themselves. The fake is a local object and the builder keeps a pointer to it.
    builder.SetPressIconMaker(&extensions);
    builder.SetNeedleFrameMaker(&extensions);
    CWorkArea& made = page();
    CPageElement& e = gauge(made);
    // Taken before the compile to show that the page's own element keeps its value; a changed
    // element would alter the project each time it is built.
    const int valueBefore = e.m_uValue;
    builder.BuildPage(&made, 2);
    f = write();
    EXPECT_EQ(f.records[1].u16(36), 700);
    // 36 frames of the element's size, turning with growing angles from 300
    // to 390, which is 30 past a whole turn.
    EXPECT_EQ(extensions.frames, (std::vector<int>{100, 50, 36, 3, 300, 30 + 360}));
    EXPECT_EQ(e.m_uValue, valueBefore) << "the count went to the compiled copy only";

    CWorkArea& none = page();
    gauge(none).m_strTitle = "None";
    // The arguments of the call before are still in the list; without this the check for an empty
    // list could not tell whether a new call was made.
    extensions.frames.clear();
    builder.BuildPage(&none, 2);
    f = write();
    EXPECT_EQ(f.records[1].u16(36), 0xFFFF);
    EXPECT_TRUE(extensions.frames.empty()) << "no frames without both pictures";
}

// Touch controls are put in front of the page's record, the last one added first: slider 3, repeat
// key 2, key 1 and then the page. The records are therefore read in the reverse of the order in
// which the elements are added.
TEST_F(PageRecordBuilderTest, PressedLooksAndTouchControls)
{
    FakeExtensions extensions;
    builder.SetPressIconMaker(&extensions);
    builder.SetNeedleFrameMaker(&extensions);
    ASSERT_TRUE(writeFile(p.GetModuleOutputDir() + "DI0004.bin", "x"));
    CWorkArea& area = page();
    CPageElement& key = add(area, 100, 1);
    key.m_uPressType = 3;
    // No compiled file exists for this name; the number in the record comes from the press icon
    // maker alone.
    key.m_strIcon = "DP0002";
    CPageElement& repeat = add(area, 130, 2);
    repeat.m_uPressType = 2;
    repeat.m_strIcon = "DI0004";
    repeat.m_bUnfixedChar = 5;
    repeat.m_i64Param2 = -9;
    CPageElement& slider = add(area, 128, 3);
    slider.m_uPressType = 0x0102;
    slider.m_nReturnFlag = 0x0304;
    slider.m_uValue = 0x0506;
    slider.m_i64MinValue = -100;
    builder.BuildPage(&area, 1);
    const pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 4u);
    const pagesbin::Record& s = f.records[0];
    expectHead(s, PRT_TPK_SLIDER, 64, 1, 3);
    EXPECT_EQ(s.i64(40), -100);
    EXPECT_EQ(s.u16(56), 0x0102);
    // Only the low bytes are kept in these two fields: 0x0304 gives 0x04 and 0x0506 gives 0x06,
    // while the 16-bit field before them holds 0x0102 whole.
    EXPECT_EQ(s.u8(58), 0x04);
    EXPECT_EQ(s.u8(59), 0x06);
    const pagesbin::Record& r = f.records[1];
    expectHead(r, PRT_TPK_REPEAT, 88, 1, 2);
    // m_bUnfixedChar carries a number for this kind, not a flag, so its 5 arrives unchanged.
    EXPECT_EQ(r.u16(56), 5);
    EXPECT_EQ(r.u16(58), 2);
    EXPECT_EQ(r.u16(62), 4) << "effect 2: the icon itself";
    EXPECT_EQ(r.i64(80), -9);
    const pagesbin::Record& k = f.records[2];
    // Effect 3 is not written as such. The record holds 2 here, and the icon beside it is the one
    // the maker answered.
    EXPECT_EQ(k.u8(48), 2);
    EXPECT_EQ(k.u16(50), 321) << "effect 3: the cut-out icon";
    // The maker was asked once, for the key with effect 3; the repeat key with effect 2 uses its
    // own icon and does not reach it.
    EXPECT_EQ(extensions.pressed, QStringList{"DP0002"});
}

// Each pop-up gets an index that its key, its title and its window share, so the module can find
// the window of a key. The index counts from 0 on each page, and the test builds two pages before
// one write to show that the second starts again.
TEST_F(PageRecordBuilderTest, PopupIndexesCountPerPage)
{
    // Gives a key a title, kind 113, and a window, kind 114, of its own. The text in m_strCallKey
    // decides which title record comes out: text, number or clock. The children are handed over to
    // the key at the end and must not be used through title and window after that.
    const auto popupKey = [](CPageElement& key, const char* call) {
        key.m_strCallKey = call;
        key.m_bPIPAlive = 1;
        auto title = key.MakeDefaultChild(113);
        title->m_rect = {5, 6, 105, 36};
        title->m_strAlign = "Right";
        title->m_strNumberInteger = "3";
        title->m_strNumberDecimal = "2";
        title->m_strAddress = "0x000500";
        auto window = key.MakeDefaultChild(114);
        window->m_rect = {50, 60, 250, 160};
        window->m_iMaxValue = 11;
        window->m_iMinValue = 22;
        window->m_strTarget = "PG0004";
        key.SetPipTitle(std::move(title));
        key.SetPipWindow(std::move(window));
    };
    CWorkArea& first = page();
    popupKey(add(first, 100, 1, {0, 0, 10, 10}), "PIP Keyboard");
    popupKey(add(first, 100, 2, {20, 0, 30, 10}), "PIP Number Keyboard");
    CWorkArea& second = page();
    CPageElement& vkey = add(second, 123, 3);
    vkey.m_bPIPAlive = 1; // the copy compiled gets default children: a window, no title
    CPageElement& after = add(second, 123, 4);
    popupKey(after, "PIP RTC");
    builder.BuildPage(&first, 1);
    EXPECT_EQ(builder.GetPipCount(1), 2);
    builder.BuildPage(&second, 2);
    EXPECT_EQ(builder.GetPipCount(2), 2);
    const pagesbin::File f = write();
    EXPECT_EQ(builder.GetPipCount(1), 0) << "cleared by the write";
    // Heads: key 2, key 1; tails: page 1, title 0, window 0, title 1,
    // window 1, page 2, virtual key 3, its window, virtual key 4, its title
    // and window.
    ASSERT_EQ(f.records.size(), 13u);
    // Key 2 was added last and stands first, yet it keeps index 1: indexes follow the order of
    // adding and not the order in the file.
    EXPECT_EQ(f.records[0].u16(124), 1);
    EXPECT_EQ(f.records[1].u16(124), 0);
    const pagesbin::Record& text = f.records[3];
    expectHead(text, PRT_PIP_TEXT_TITLE, 68, 1, 0);
    EXPECT_EQ(text.i16(16), 5);
    EXPECT_EQ(text.u16(20), 100);
    EXPECT_EQ(text.u8(34), 2);
    EXPECT_EQ(text.u8(35), 0x7F);
    EXPECT_EQ(text.u32(64), 0xFFFFFFFFu);
    const pagesbin::Record& window = f.records[4];
    expectHead(window, PRT_POPUP_WINDOW, 36, 1, 0);
    // The window's record starts with m_iMaxValue and m_iMinValue, then its size, 250 - 50 = 200
    // by 160 - 60 = 100, then its corner, and last the page number 4 taken from PG0004.
    EXPECT_EQ(window.u16(16), 11);
    EXPECT_EQ(window.u16(18), 22);
    EXPECT_EQ(window.u16(20), 200);
    EXPECT_EQ(window.u16(22), 100);
    EXPECT_EQ(window.i16(28), 50);
    EXPECT_EQ(window.i16(30), 60);
    EXPECT_EQ(window.u16(32), 4);
    const pagesbin::Record& number = f.records[5];
    expectHead(number, PRT_PIP_NUMBER_TITLE, 88, 1, 1);
    // The number title takes the VP and the digit counts of the same child that gave the text
    // title above neither of them.
    EXPECT_EQ(number.u32(28), 0x500u);
    EXPECT_EQ(number.bytes.mid(35, 8), QByteArray("3.2\0\0\0\0\0", 8));
    EXPECT_EQ(number.u32(80), 0xFFFFFFFFu);
    EXPECT_EQ(f.records[6].id(), 1);
    EXPECT_EQ(f.records[8].type(), PRT_VIRTUAL_KEY);
    EXPECT_EQ(f.records[8].u16(104), 0) << "the next page counts from 0 again";
    // The window follows its key directly, as the default children have no title; it still takes
    // index 0, and the next key goes on with 1.
    EXPECT_EQ(f.records[9].type(), PRT_POPUP_WINDOW);
    EXPECT_EQ(f.records[9].id(), 0);
    EXPECT_EQ(f.records[10].u16(104), 1);
    EXPECT_EQ(f.records[11].type(), PRT_PIP_RTC_TITLE);
    EXPECT_EQ(f.records[11].id(), 1);
    EXPECT_EQ(f.records[12].id(), 1);
}

TEST_F(PageRecordBuilderTest, BuiltInKeyboardKeysBecomePopupKeys)
{
    // Clears what an earlier use may have left, so that the page ids checked below can only come
    // from this build.
    for (BuiltInKeyboard& k : p.m_keyboards) {
        k.bUsed = 0;
        k.wPageId = BuiltInKeyboard::kNoId;
        k.wPictureId = BuiltInKeyboard::kNoId;
    }
    // Both keys use this one entry. The text area is 300 - 100 = 200 wide, which gives the title's
    // 198, and the keyboard is 400 - 100 = 300 wide, which gives the window's 300.
    p.m_keyboards[kKeyboardNumber].rcText = {100, 50, 300, 90};
    p.m_keyboards[kKeyboardNumber].rcKeyboard = {100, 40, 400, 300};
    CWorkArea& area = page();
    CPageElement& number = add(area, 100, 1, {0, 0, 10, 10});
    number.m_strCallKey = "Keyboard Number(PIP)";
    number.m_FontColor = 0x0000FF;
    number.m_strNumberInteger = "2";
    number.m_strNumberDecimal = "0";
    CPageElement& password = add(area, 100, 2, {20, 0, 30, 10});
    password.m_strCallKey = "Keyboard Password(PIP)";
    builder.BuildPage(&area, 0);
    const pagesbin::File f = write();
    // Heads: key 2, key 1; tails: page, number title, window, password
    // title, window.
    ASSERT_EQ(f.records.size(), 7u);
    EXPECT_EQ(f.records[1].u16(124), 0);
    EXPECT_EQ(f.records[0].u16(124), 1);
    const pagesbin::Record& title = f.records[3];
    expectHead(title, PRT_PIP_NUMBER_TITLE, 88, 0, 0);
    EXPECT_EQ(title.u16(20), 198) << "built-in form: width - 2";
    EXPECT_EQ(title.u8(34), 2) << "right-aligned";
    EXPECT_EQ(title.u16(46), 0xF800) << "the key's font colour";
    EXPECT_EQ(title.u16(50), 1) << "transparent";
    EXPECT_EQ(title.bytes.mid(35, 3), QByteArray("2.0"));
    const pagesbin::Record& window = f.records[4];
    expectHead(window, PRT_POPUP_WINDOW, 36, 0, 0);
    EXPECT_EQ(window.u16(20), 300);
    // The page id is given out during the build, so it is read back from the entry instead of
    // being written as a number here.
    EXPECT_EQ(window.u16(32), p.m_keyboards[kKeyboardNumber].wPageId);
    const pagesbin::Record& passwordTitle = f.records[5];
    // The password key shares the keyboard's page with the number key but gets a text title, and
    // its own index 1.
    expectHead(passwordTitle, PRT_PIP_TEXT_TITLE, 68, 0, 1);
    EXPECT_EQ(f.records[6].u16(32), p.m_keyboards[kKeyboardNumber].wPageId) << "one page for both";
    EXPECT_FALSE(number.HasPipChildren()) << "the page's key is not changed";
}

// A style-4 tachometer compiled by the project's own builder: its frames
// are written by the needle frame generator as DI%04d.bin after the
// project's two icons, and the first one's number is in the record.
namespace {

constexpr int kFrameW = 16, kFrameH = 12;

} // namespace

} // namespace element_records_test

// A style-4 tachometer of the project's own icons on a new page: 16 x 12
// pictures from the BMP tables, a green dial and a needle on the black key
// with a red bar, columns 7 to 9, from row 1 down past its pivot (8, 6);
// it turns from 12 to 3 o'clock in 3 steps of 30 degrees: 4 frames.
CWorkArea& pagesbin_test::PageRecordBuilderTest::needleGaugePage()
{
    using testsupport::writeFile;
    constexpr int W = element_records_test::kFrameW, H = element_records_test::kFrameH;
    // Pixels are alpha, red, green, blue from the top byte down: opaque green for the dial, opaque
    // black for the needle's background.
    std::vector<uint32_t> dial(W * H, 0xFF00FF00u);
    std::vector<uint32_t> needle(W * H, 0xFF000000u);
    // Rows 1 to 7 reach five rows above the pivot in row 6 and one below it, so the needle has a
    // long and a short end and its direction can be told from single pixels.
    for (int y = 1; y <= 7; ++y)
        for (int x = 7; x <= 9; ++x)
            needle[size_t(y) * W + x] = 0xFFFF0000u;
    // EXPECT is used throughout this helper because the ASSERT macros return without a value,
    // which does not compile in a function that returns a reference.
    EXPECT_TRUE(writeFile(tmp.file("dial.bmp"), fixtures::bmpFile(W, H, 24, dial)));
    EXPECT_TRUE(writeFile(tmp.file("needle.bmp"), fixtures::bmpFile(W, H, 24, needle)));
    EXPECT_EQ(p.AddIcon(tmp.file("dial.bmp")), 0);
    EXPECT_EQ(p.AddIcon(tmp.file("needle.bmp")), 1);
    p.m_iconTable.CompileImages(); // the build's icons 0 and 1 come first

    CWorkArea& area = page();
    CPageElement& e = add(area, 127, 6);
    e.m_wVPMode = 4;
    // The dial is the element's icon and the needle goes in m_strTitle; both are needed, as no
    // frames are made when one of them is None.
    e.m_strIcon = p.GetIconList().at(0)->GetName();
    e.m_strTitle = p.GetIconList().at(1)->GetName();
    e.m_strDateFormat = "Normal";
    e.m_nReturnFlag = 1; // rotate
    e.m_bUnfixedChar = -1;
    e.m_iMinValue = 0;   // from 12 o'clock
    e.m_iMaxValue = 90;  // to 3 o'clock
    e.m_i64MinValue = 10;
    e.m_i64MaxValue = 13; // 3 steps of 30 degrees: 4 frames
    e.m_FontColor = 0;    // the needle's key
    e.m_DotWidth = 8;
    e.m_DotHeight = 6;
    return area;
}

namespace element_records_test {

TEST_F(PageRecordBuilderTest, ProjectWritesTheNeedleFramesOfStyleFour)
{
    constexpr int W = kFrameW, H = kFrameH;
    CWorkArea& area = needleGaugePage();

    // The builder that belongs to the project is used here, not the fixture's, since it comes with
    // the real frame maker. It lives as long as the project, so it is reset before and after.
    CPageRecordBuilder& compiler = p.m_compiledPage;
    compiler.Reset();
    ASSERT_NE(compiler.GetNeedleFrameMaker(), nullptr) << "the project's builder has its frame maker";
    compiler.BuildPage(&area, 2);
    ASSERT_EQ(compiler.WritePagesBin(p.GetModuleOutputDir()), 1);
    const pagesbin::File f = pagesbin::decode(readFile(p.GetModuleOutputDir() + "PAGES.BIN"));
    ASSERT_TRUE(f.ok) << f.error.toStdString();
    ASSERT_EQ(f.records.size(), 2u);
    const pagesbin::Record& r = f.records[1];
    expectHead(r, PRT_INDEXED_ICON, 76, 2, 6);
    EXPECT_EQ(r.u16(36), 2) << "the first frame follows the project's icons";

    // Each frame: width and height big-endian, 0, 1, then 5-6-5 pixels
    // from the top, little-endian, green in bits 5 to 10. The needle's
    // pixels (red, smoothed at its edges by the rotation) replace the dial.
    auto pixel = [](const QByteArray& file, int x, int y) {
        const int at = 6 + 2 * (y * W + x);
        return uint16_t(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8);
    };
    // The dial is pure green and the needle has no green at all, so a pixel without green bits is
    // the needle's, also at its smoothed edges.
    auto needleAt = [&](const QByteArray& file, int x, int y) { return (pixel(file, x, y) & 0x07E0) == 0; };
    for (int id = 2; id <= 5; ++id) {
        SCOPED_TRACE(id);
        const QByteArray file = readFile(p.GetModuleOutputDir() + QString::asprintf("DI%04d.bin", id));
        // 6 + 16 * 12 * 2 = 390 bytes; the check must stop the test on failure, as the pixel reads
        // below rely on this size.
        ASSERT_EQ(file.size(), 6 + W * H * 2);
        EXPECT_EQ(file.left(6), QByteArray::fromHex("0010000c0001"));
        EXPECT_EQ(pixel(file, 0, 0), 0x07E0) << "the dial around the needle";
        EXPECT_TRUE(needleAt(file, 8, 6)) << "the pivot under the needle";
        if (id == 2) {
            // Red is 0x001F in the frame files, so their pixels hold red in the low five bits.
            EXPECT_EQ(pixel(file, 8, 3), 0x001F) << "frame 0 points up";
            EXPECT_FALSE(needleAt(file, 12, 6));
        }
        // File 5 is frame 3, turned by 3 * 30 = 90 degrees: the pixel four columns right of the
        // pivot is now the needle's, and the one four rows above it shows the dial again.
        if (id == 5) {
            EXPECT_TRUE(needleAt(file, 12, 6)) << "the last frame points to 3 o'clock";
            EXPECT_FALSE(needleAt(file, 8, 2));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(p.GetModuleOutputDir() + "DI0006.bin")) << "no fifth frame";
    compiler.Reset();
}

// A frame whose file cannot be opened, or takes only part of its bytes,
// fails the compile with the file named (an error line fails the compile's
// step), and is not taken for a project out of icon numbers. The frames
// are DI0002.bin to DI0005.bin. The line is the text table's, in the
// table's language.
void ExpectFrameNotWritten(CProjectManager& p, CWorkArea& area, const QString& blocked, int tableLanguage = 0)
{
    OutputRecorder output;
    const int language = theApp.m_editorState.m_nLanguage;
    // The editor's language stays 0 while the text table gets the one asked for, so a Chinese line
    // proves that the table decides.
    theApp.m_editorState.m_nLanguage = 0;
    theApp.m_Multilingual.SetLanguage(tableLanguage);
    CPageRecordBuilder& compiler = p.m_compiledPage;
    compiler.Reset();
    // The count runs on over the tests of this thread, so only its growth during the compile says
    // something.
    const unsigned errorsBefore = CCorvaneApp::ErrorLinesOfThisThread();
    compiler.BuildPage(&area, 2);
    EXPECT_GT(CCorvaneApp::ErrorLinesOfThisThread(), errorsBefore);
    QStringList errors;
    for (const QString& line : output.all())
        if (CCorvaneApp::IsErrorLine(line))
            errors << line;
    // Exactly one error line: the compile does not go on to report the remaining frames one by
    // one.
    ASSERT_EQ(errors.size(), 1) << output.all().join('\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(tableLanguage == 1 ? QString::fromUtf8("错误:无法写入表盘指针帧文件")
                                                        : QStringLiteral("ERROR:The needle frame file ")))
        << errors[0].toStdString();
    // The file's name alone is compared, so the line may show the folder in any form.
    EXPECT_TRUE(errors[0].contains(QFileInfo(blocked).fileName())) << errors[0].toStdString();
    EXPECT_TRUE(output.all().filter("10000").isEmpty()) << "no word of icon numbers";
    compiler.Reset();
    theApp.m_editorState.m_nLanguage = language;
    theApp.m_Multilingual.SetLanguage(0);
}

TEST_F(PageRecordBuilderTest, ANeedleFrameFileThatDoesNotOpenFailsTheCompile)
{
    CWorkArea& area = needleGaugePage();
    const QString blocked = p.GetModuleOutputDir() + "DI0002.bin";
    // A folder that has the frame's name cannot be opened as a file for writing. Unlike a missing
    // permission, this also stops a user with full rights.
    ASSERT_TRUE(QDir().mkpath(blocked));
    ExpectFrameNotWritten(p, area, blocked);
}

TEST_F(PageRecordBuilderTest, TheNeedleFrameLineFollowsTheTextTable)
{
    CWorkArea& area = needleGaugePage();
    const QString blocked = p.GetModuleOutputDir() + "DI0002.bin";
    ASSERT_TRUE(QDir().mkpath(blocked));
    // The same failure as in the test before, with the text table in Chinese and the editor's
    // language left at 0.
    ExpectFrameNotWritten(p, area, blocked, 1);
}

TEST_F(PageRecordBuilderTest, ANeedleFrameFileWrittenShortFailsTheCompile)
{
    // Opening /dev/full succeeds and writing to it fails for want of space, which is the case of a
    // file that takes only part of its bytes. Systems without it skip the test.
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
        GTEST_SKIP() << "/dev/full, a disk that is always full, is needed";
    CWorkArea& area = needleGaugePage();
    // The second frame is blocked, not the first, so the failure comes after one frame has been
    // written.
    const QString blocked = p.GetModuleOutputDir() + "DI0003.bin";
    ASSERT_TRUE(QFile::link("/dev/full", blocked));
    ExpectFrameNotWritten(p, area, blocked);
}

// The parameters the compile hands the generator.
TEST(ProjectNeedleFrames, ParametersFromTheElement)
{
    CPageElement e;
    e.m_nReturnFlag = 2;
    e.m_FontColor = 0x123456;
    e.m_DotWidth = 7;
    e.m_DotHeight = -3;
    struct Case {
        const char* blend;
        uint16_t code;
    };
    // A blend text that is not known, here Other, gets the code of Normal, 16.
    for (const Case c : {Case{"Normal", 16}, Case{"Lighten", 18}, Case{"Darken", 17}, Case{"Other", 16}}) {
        e.m_strDateFormat = c.blend;
        auto params = std::make_unique<NeedleFrameParams>();
        // The range 0x10024 does not fit 16 bits and keeps its low part, 0x24 = 36. The angles 400
        // and 30 are passed on as given: they are not brought into one turn and the end may be
        // below the start.
        CProjectNeedleFrames::FillParams(e, 100, 50, 0x10024, 4, 400, 30, *params);
        EXPECT_EQ(params->wBlend, c.code) << c.blend;
        EXPECT_EQ(params->wMode, 2);
        EXPECT_EQ(params->wDirection, 4);
        EXPECT_EQ(params->wSteps, 0x24) << "the low 16 bits of the range";
        EXPECT_EQ(params->wCount, 0);
        EXPECT_EQ(params->wStartAngle, 400);
        EXPECT_EQ(params->wEndAngle, 30);
        EXPECT_EQ(params->nWidth, 100);
        EXPECT_EQ(params->nHeight, 50);
        EXPECT_EQ(params->nPivotX, 7);
        EXPECT_EQ(params->nPivotY, -3);
        EXPECT_EQ(params->crNeedleKey, 0x123456u);
    }
}

// Without a module output folder the frames are not made at all, rather
// than written beside whatever the working folder is.
TEST(ProjectNeedleFrames, NoOutputFolderWritesNothing)
{
    struct Services : CPageServices {
        QString GetIconsDir() const override { return icons; }
        QString GetIconFileName(const QString& name) const override { return name; }
        // With number 0 handed out, the first frame would be DI0000.bin, the file looked for at
        // the end.
        int ReserveIconIdRange(int /*n*/) override { return 0; }
        QString icons;
    } services;
    TempFolder tmp;
    services.icons = tmp.path();
    std::vector<uint32_t> px(8 * 8, 0xFF00FF00u);
    ASSERT_TRUE(writeFile(tmp.file("dial.bmp"), fixtures::bmpFile(8, 8, 24, px)));
    ASSERT_TRUE(writeFile(tmp.file("needle.bmp"), fixtures::bmpFile(8, 8, 24, px)));
    const QString before = QDir::currentPath();
    // A frame written without a folder would land in the working folder, so that is moved to the
    // temporary one, where the file would be found.
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    SetPageServices(&services);
    CPageElement e;
    e.m_strIcon = "dial";
    e.m_strTitle = "needle";
    e.m_nReturnFlag = 1;
    CProjectNeedleFrames maker;
    const int first = maker.GenerateNeedleFrames(e, 8, 8, 2, 3, 0, 90);
    // The services above are a local object and must not stay registered when the test ends, so
    // the project's own are put back before the checks.
    SetPageServices(&theApp.m_projectManager.m_pageServices);
    QDir::setCurrent(before);
    // -1 tells the caller that there is no first frame; 0 would be a valid icon number.
    EXPECT_EQ(first, -1);
    EXPECT_FALSE(QFileInfo::exists(tmp.file("DI0000.bin")));
}

} // namespace element_records_test

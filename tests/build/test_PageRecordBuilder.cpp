// The compiled page builder: "PAGES.BIN" read back by a decoder written
// from the file's tables, the order of records, the page records, and one
// element of each record kind with a distinct value in every field.
#include "RecordFixture.h"

#include "script/PageFunctionRules.h"

#include <QDir>

namespace page_record_builder_test {

using namespace pagesbin_test;

// A build with no pages still writes a valid file: 20 header bytes and a total of 0, since the
// total covers only what follows the header.
TEST_F(PageRecordBuilderTest, AnEmptyBuildIsTheHeaderAlone)
{
    const pagesbin::File f = write();
    EXPECT_EQ(bytes.size(), 20);
    EXPECT_EQ(f.magic, QByteArray("QUOREL00"));
    EXPECT_EQ(f.headerLength, 20u);
    EXPECT_EQ(f.version, 0x300u);
    EXPECT_EQ(f.total, 0u);
}

// Touch records are put in front of everything gathered so far, and the others go to the end. Page
// 1 gives key, page, number; page 2 then puts its key before page 1's and appends its page record:
// key 2, key 1, page 1, number, page 2.
TEST_F(PageRecordBuilderTest, TouchRecordsComeFirstInReverseOrder)
{
    CWorkArea& first = page();
    add(first, 100, 7);
    add(first, 103, 8);
    CWorkArea& second = page();
    add(second, 100, 9);
    builder.BuildPage(&first, 1);
    builder.BuildPage(&second, 2);
    const pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 5u);
    EXPECT_EQ(f.total, uint32_t(bytes.size() - 20));
    EXPECT_EQ(f.records[0].type(), PRT_TOUCH_KEY);
    EXPECT_EQ(f.records[0].page(), 2);
    EXPECT_EQ(f.records[1].type(), PRT_TOUCH_KEY);
    EXPECT_EQ(f.records[1].page(), 1);
    EXPECT_EQ(f.records[2].type(), PRT_PAGE);
    EXPECT_EQ(f.records[2].page(), 1);
    EXPECT_EQ(f.records[3].type(), PRT_NUMBER_VARIABLE);
    EXPECT_EQ(f.records[4].type(), PRT_PAGE);
    EXPECT_EQ(f.records[4].page(), 2);
    // A successful write empties the builder, so the next build starts from nothing. A failed one
    // keeps the records, as the later tests show.
    EXPECT_EQ(builder.GetTotalBytes(), 0u) << "emptied by the write";
    EXPECT_TRUE(builder.GetRecords().empty());
}

TEST_F(PageRecordBuilderTest, PageRecordAndTimer)
{
    CWorkArea& area = page();
    // Colours in the elements have red in the lowest byte. The record holds RGB565 with red at the
    // top, so 0x0000FF becomes 0xF800.
    area.m_bkgColor = 0x0000FF; // red
    area.m_strBkgImage = "DP0004-sky";
    area.m_dwTime = 5;
    area.m_strTarget = "PG0099";
    CWorkArea& untimed = page();
    // A target alone gives no timer record: the time stays 0 on this page, and that is what
    // decides.
    untimed.m_strTarget = "PG0002";
    ASSERT_EQ(builder.BuildPage(&area, 3), 1);
    ASSERT_EQ(builder.BuildPage(&untimed, 4), 1);
    // A null page returns 0 and adds no record, but its number is still taken over by the builder.
    ASSERT_EQ(builder.BuildPage(nullptr, 7), 0);
    EXPECT_EQ(builder.GetPageNumber(), 7) << "kept all the same";
    const pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 3u) << "no timer for a time of 0";
    const pagesbin::Record& pg = f.records[0];
    expectHead(pg, PRT_PAGE, 20, 3, 0);
    EXPECT_EQ(pg.u16(16), 0xFFFF) << "the picture was not compiled";
    EXPECT_EQ(pg.u16(18), 0xF800) << "red in RGB565";
    const pagesbin::Record& timer = f.records[1];
    expectHead(timer, PRT_PAGE_TIMER, 24, 3, 0);
    EXPECT_EQ(timer.u16(18), 5);
    EXPECT_EQ(timer.u16(20), 0xFFFF) << "unknown target";
    // The pairs are offset and length. Time and target fill bytes 18 to 21, and every other byte
    // after the first eight must be zero.
    EXPECT_TRUE(timer.zeroOutside({{0, 8}, {18, 4}}));
    // The reference is recorded even though the picture has no number; it is kept under 0xFFFF
    // together with the name.
    EXPECT_EQ(p.IsBkgImageReferenced(0xFFFF), 1);
    EXPECT_EQ(p.m_bkgImageRefList.front().strName, QStringLiteral("DP0004-sky"));
}

TEST_F(PageRecordBuilderTest, PageBackgroundOfACompiledPicture)
{
    // One byte that is no picture is enough: the builder goes by the presence of DP0004.bin in the
    // output folder and not by its contents.
    ASSERT_TRUE(writeFile(p.GetModuleOutputDir() + "DP0004.bin", "x"));
    CWorkArea& area = page();
    area.m_strBkgImage = "DP0004-sky";
    area.m_dwTime = 9;
    area.m_strTarget = "PG0002";
    builder.BuildPage(&area, 1);
    const pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 2u);
    EXPECT_EQ(f.records[0].u16(16), 4);
    // PG0002 resolves to page 2, whereas the unknown PG0099 of the test before became 0xFFFF.
    EXPECT_EQ(f.records[1].u16(20), 2);
    EXPECT_EQ(p.IsBkgImageReferenced(4), 1);
}

// The page number and the picture number are passed in by the caller. The picture is not looked up
// by name, so nothing joins the list of background references.
TEST_F(PageRecordBuilderTest, KeyboardPageTakesItsPictureAndRecordsNoBackground)
{
    CWorkArea& area = page();
    builder.BuildKeyboardPage(&area, 12, 34);
    const pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_EQ(f.records[0].page(), 12);
    EXPECT_EQ(f.records[0].u16(16), 34);
    EXPECT_TRUE(p.m_bkgImageRefList.empty());
}

TEST_F(PageRecordBuilderTest, PageFunctionRecord)
{
    CWorkArea& area = page();
    auto* fn = new CPageEvent;
    fn->m_nEventId = 5;
    fn->m_strCall = "None";
    // '#' starts an escape: "#41" is the byte with that hexadecimal code, 'A', and "##" is a plain
    // '#'. The text is therefore read as A, A, #.
    fn->m_strValue = "A#41##";
    fn->m_nInputLength = 12;
    // Only the address is taken; the words after the space do not reach the record.
    fn->m_strVpAddress = "0x000120 value";
    // Both limits fit in 64 bits, and so does the record's field, yet they are cut to the range of
    // a signed 32-bit number before being stored.
    fn->m_strMaxValue = "9223372036854775806";
    fn->m_strMinValue = "-9223372036854775806";
    area.m_elementTable.GetPageFunctions().append(fn);
    builder.BuildPage(&area, 2);
    const pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 2u);
    const pagesbin::Record& r = f.records[1];
    expectHead(r, PRT_PAGE_FUNCTION, 104, 2, 5);
    EXPECT_EQ(r.u8(17), uint8_t(TouchActionCode("None")));
    EXPECT_EQ(r.text(18, 59), QByteArray("AA#"));
    EXPECT_EQ(r.u16(82), 12);
    EXPECT_EQ(r.u32(84), 0x120u);
    EXPECT_EQ(r.i64(88), 2147483647) << "clamped to 32 bits";
    EXPECT_EQ(r.i64(96), -2147483648LL) << "and sign-extended";
}

// Choosing a VP sets the limits by its address: the first case gets the signed 16-bit range, the
// second the signed 32-bit one. The third leaves the limits the new function came with, 65535 and
// 0.
TEST_F(PageRecordBuilderTest, PageFunctionRangeFollowsTheChosenVp)
{
    // The range the editor sets when a VP is chosen, as the record holds it.
    struct Case {
        const char* vp;
        int64_t max, min;
    } cases[] = {
        {"0x080010", 32767, -32768},
        {"0x020004", 2147483647, -2147483648LL},
        {"0x000040", 65535, 0}, // a string VP keeps the range
    };
    CWorkArea& area = page();
    for (const Case& c : cases) {
        // The function is found again through the id that was returned. The ids count up from 0 in
        // the order of adding, which the expected record heads rely on.
        const int id = area.m_elementTable.AddPageFunction();
        CPageEvent* fn = area.m_elementTable.FindPageFunction(id);
        fn->m_strCall = "VP := Value";
        SetPageFunctionVp(*fn, c.vp);
    }
    builder.BuildPage(&area, 1);
    const pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 4u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].vp);
        // Record 0 is the page itself, so function i is record i + 1.
        const pagesbin::Record& r = f.records[i + 1];
        expectHead(r, PRT_PAGE_FUNCTION, 104, 1, uint16_t(i));
        EXPECT_EQ(r.u8(17), 128);
        EXPECT_EQ(r.u32(84), QString(cases[i].vp).toUInt(nullptr, 16));
        EXPECT_EQ(r.i64(88), cases[i].max);
        EXPECT_EQ(r.i64(96), cases[i].min);
    }
}

TEST_F(PageRecordBuilderTest, AMissingFolderKeepsTheRecords)
{
    CWorkArea& area = page();
    builder.BuildPage(&area, 1);
    // The writer does not create the folder. It returns 0 and keeps the records, so the same build
    // can be written again to a folder that exists, as the next write shows.
    EXPECT_EQ(builder.WritePagesBin(tmp.path() + "missing/"), 0);
    EXPECT_EQ(builder.GetRecords().size(), 1u);
    EXPECT_FALSE(QFile::exists(tmp.path() + "missing/PAGES.BIN"));
    const pagesbin::File f = write();
    EXPECT_EQ(f.records.size(), 1u);
}

TEST_F(PageRecordBuilderTest, AFailedWriteKeepsTheEarlierFile)
{
    // Puts the 20-byte, header-only file in place; its size later tells the old file from a new
    // one.
    const pagesbin::File empty = write();
    const QString file = p.GetModuleOutputDir() + "PAGES.BIN";
    // A read-only target makes the write fail. It must not be cut short or replaced, and the
    // page's record has to stay in the builder.
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    CWorkArea& area = page();
    builder.BuildPage(&area, 1);
    EXPECT_EQ(builder.WritePagesBin(p.GetModuleOutputDir()), 0);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readFile(file).size(), 20) << "the earlier file whole";
    EXPECT_EQ(builder.GetRecords().size(), 1u);
}

// Each field gets a value of its own, so that a value stored at a wrong offset shows up as a
// mismatch.
TEST_F(PageRecordBuilderTest, StringVariableRecord)
{
    const pagesbin::Record r = only([](CWorkArea& a) -> CPageElement& {
        CPageElement& e = add(a, 101, 21);
        e.m_strAddress = "0x000180 text";
        e.m_strMask = "*";
        e.m_strAlign = "Right";
        e.m_strCharSpacing = "2";
        e.m_uPressType = 0x1234;
        e.m_FontColor = 0x00FF00;  // green
        e.m_BkgColor = 0xFF0000;   // blue
        e.m_bTransBkg = -1;
        e.m_strAddressEnableVP = "0x080002";
        e.m_strAddressFontVP = "0x080004";
        e.m_strAddressFg1VP = "0x080006";
        e.m_strAddressBgVP = "0x080008";
        e.m_strAddressTspVP = "0x08000A";
        e.m_uValue = 3;
        e.m_nReturnFlag = 4;
        e.m_DotWidth = 5;
        e.m_strAddressAniVP = "0x08000C";
        return e;
    });
    expectHead(r, PRT_STRING_VARIABLE, 96, 3, 21);
    expectGeometry(r);
    EXPECT_EQ(r.u32(28), 0x180u);
    EXPECT_EQ(r.u8(32), '*');
    // The low bits hold the alignment, 0 for Left, 1 for Center, 2 for Right, and bit 7 is set by
    // the spacing choice: 0x80 | 2 = 0x82. Spacing "2" also sets 0x100 in the word at 84, which
    // spacing "1" does not.
    EXPECT_EQ(r.u8(34), 0x82) << "Right with AUTO spacing";
    // Only the low byte of the 16-bit press type is stored, so 0x1234 becomes 0x34.
    EXPECT_EQ(r.u8(35), 0x34);
    EXPECT_EQ(r.u16(38), 0x07E0);
    EXPECT_EQ(r.u16(40), 0x001F);
    // A flag of -1 in the element is stored as 1.
    EXPECT_EQ(r.u16(42), 1);
    EXPECT_EQ(r.u32(48), 0x080002u);
    EXPECT_EQ(r.u32(52), 0x080004u);
    EXPECT_EQ(r.u32(56), 0x080006u);
    EXPECT_EQ(r.u32(60), 0x080008u);
    EXPECT_EQ(r.u32(64), 0x08000Au);
    EXPECT_EQ(r.u16(68), 3);
    EXPECT_EQ(r.u16(70), 4);
    EXPECT_EQ(r.u16(76), 5);
    EXPECT_EQ(r.u32(80), 0x08000Cu);
    EXPECT_EQ(r.u16(84), 0x100);
    EXPECT_EQ(r.u16(92), theApp.m_fontLibrary.GetFontSize("").height);
    // The gaps between the ranges are what is tested: {38, 6} ends at byte 43 and the next range
    // starts at 48, so bytes 44 to 47 have to be zero.
    EXPECT_TRUE(r.zeroOutside({{0, 8}, {16, 10}, {28, 8}, {38, 6}, {48, 24}, {76, 2}, {80, 6}, {92, 2}}));
}

// A value of 0 switches off the fields behind it: bytes 68 to 83 stay zero although the return
// flag, the dot width and the address are all set in the element.
TEST_F(PageRecordBuilderTest, StringVariableWithoutValueLeavesItsTailZero)
{
    const pagesbin::Record r = only([](CWorkArea& a) -> CPageElement& {
        CPageElement& e = add(a, 101, 1);
        e.m_uValue = 0;
        e.m_nReturnFlag = 4;
        e.m_DotWidth = 5;
        e.m_strAddressAniVP = "0x08000C";
        return e;
    });
    EXPECT_EQ(r.bytes.mid(68, 16), QByteArray(16, '\0'));
}

TEST_F(PageRecordBuilderTest, NumberVariablePatternAndHexadecimalForm)
{
    const pagesbin::Record r = only([](CWorkArea& a) -> CPageElement& {
        CPageElement& e = add(a, 103, 2);
        e.m_strNumberInteger = "Auto";
        e.m_strNumberDecimal = "2";
        e.m_uValue = 1;
        e.m_strCharSpacing = "1";
        e.m_strAlign = "Left";
        e.m_strAddressAniVP = "0x080010";
        return e;
    });
    expectHead(r, PRT_NUMBER_VARIABLE, 104, 3, 2);
    // "Auto" gives the 0, the two decimals give .2, and # closes the pattern. The explicit length
    // of 8 is needed because QByteArray would otherwise stop at the first zero byte, and the
    // padding is part of the check.
    EXPECT_EQ(r.bytes.mid(35, 8), QByteArray("0.2#\0\0\0\0", 8));
    EXPECT_EQ(r.u8(34), 0x80) << "Shrink sets bit 7 only";
    EXPECT_EQ(r.u16(84), 0) << "and no text flag";
    EXPECT_EQ(r.u8(45), 0);
    EXPECT_EQ(r.u32(88), 0xFFFFFFFFu);
    EXPECT_EQ(r.u32(92), 0x080010u);

    const pagesbin::Record hex = only([](CWorkArea& a) -> CPageElement& {
        CPageElement& e = add(a, 103, 2);
        e.m_strNumberInteger = "3";
        e.m_strNumberDecimal = "1";
        e.m_strDateFormat = "Hexadecimal";
        return e;
    });
    // The hexadecimal form is told by the 4 in this byte alone. The digit settings are ignored
    // here, and the pattern bytes stay zero.
    EXPECT_EQ(hex.u8(45), 4);
    EXPECT_EQ(hex.bytes.mid(35, 8), QByteArray(8, '\0'));
}

TEST_F(PageRecordBuilderTest, TimerRecord)
{
    const pagesbin::Record r = only([](CWorkArea& a) -> CPageElement& {
        CPageElement& e = add(a, 124, 3);
        e.m_strDateFormat = "mm:ss";
        e.m_strAddressTspVP = "0x080020";
        return e;
    });
    // A timer is written as a number variable, and its id is moved up by 128: 3 becomes 131.
    expectHead(r, PRT_NUMBER_VARIABLE, 104, 3, 131);
    EXPECT_EQ(r.u8(43), 0x20);
    EXPECT_EQ(r.u8(45), 2);
    EXPECT_EQ(r.u32(80), 0x080020u);
    EXPECT_EQ(r.bytes.mid(35, 8), QByteArray(8, '\0'));
    EXPECT_EQ(r.bytes.mid(88, 8), QByteArray(8, '\0'));
}

TEST_F(PageRecordBuilderTest, StaticStringRecord)
{
    const pagesbin::Record r = only([](CWorkArea& a) -> CPageElement& {
        CPageElement& e = add(a, 102, 4);
        // The field takes 127 characters and a terminator. From offset 28 the text reaches byte
        // 154, so byte 155 must stay zero however long the title is.
        e.m_strTitle = QString(200, 'x');
        e.m_strAlign = "Center";
        e.m_FontColor = 0x0000FF;
        return e;
    });
    expectHead(r, PRT_STATIC_STRING, 196, 3, 4);
    expectGeometry(r);
    EXPECT_EQ(r.u8(27), 1);
    EXPECT_EQ(r.bytes.mid(28, 127), QByteArray(127, 'x'));
    EXPECT_EQ(r.u8(155), 0) << "the terminator stays";
    EXPECT_EQ(r.u16(158), 0xF800);
    EXPECT_EQ(r.u32(188), 0xFFFFFFFFu);
}

TEST_F(PageRecordBuilderTest, GraphRecord)
{
    const pagesbin::Record r = only([](CWorkArea& a) -> CPageElement& {
        CPageElement& e = add(a, 109, 5);
        e.m_strAddress = "0x060000";
        // These three settings are stored as single bytes, so 0x101, 0x202 and 0x303 come out as
        // 1, 2 and 3.
        e.m_uPressType = 0x101;
        e.m_DotHeight = 0x202;
        e.m_DotWidth = 0x303;
        e.m_iMaxValue = 1000;
        e.m_iMinValue = -10;
        e.m_strAddressYmaxVP = "0x080040";
        e.m_strAddressRule2VP = "0x080042";
        return e;
    });
    expectHead(r, PRT_GRAPH, 72, 3, 5);
    EXPECT_EQ(r.u32(28), 0x060000u);
    EXPECT_EQ(r.u8(32), 1);
    EXPECT_EQ(r.u8(33), 2);
    EXPECT_EQ(r.u8(34), 3);
    EXPECT_EQ(r.u16(40), 1000);
    EXPECT_EQ(r.i16(42), -10);
    // Bytes 44 to 47 hold the largest and the smallest signed 16-bit number. The element sets
    // neither; the builder puts them there itself.
    EXPECT_EQ(r.u16(44), 0x7FFF);
    EXPECT_EQ(r.u16(46), 0x8000);
    EXPECT_EQ(r.u32(56), 0x080040u);
    EXPECT_EQ(r.u32(68), 0x080042u);
}

TEST_F(PageRecordBuilderTest, QrCodeVersionAndBitIconMask)
{
    const pagesbin::Record qr = only([](CWorkArea& a) -> CPageElement& {
        CPageElement& e = add(a, 126, 6);
        // The record wants a QR version and not a width. A code of version v is 17 + 4 * v modules
        // wide, so 45 gives (45 - 17) / 4 = 7.
        e.m_DotWidth = 45;
        e.m_uValue = 99;
        return e;
    });
    expectHead(qr, PRT_QR_CODE, 44, 3, 6);
    EXPECT_EQ(qr.i16(36), 7);
    EXPECT_EQ(qr.u16(34), 99);

    const pagesbin::Record bit = only([](CWorkArea& a) -> CPageElement& {
        CPageElement& e = add(a, 125, 7);
        // The mode is the number of the bit to watch, and the record holds the mask: 1 << 5 =
        // 0x20.
        e.m_wVPMode = 5;
        e.m_strIcon = "None";
        e.m_strTitle = "DI0003";
        e.m_BkgColor = 0x0000FF;
        return e;
    });
    expectHead(bit, PRT_BIT_ICON, 76, 3, 7);
    EXPECT_EQ(bit.u32(32), 0x20u);
    EXPECT_EQ(bit.u16(38), 0xFFFF) << "icon 0 not compiled";
    EXPECT_EQ(bit.u16(40), 0xFFFF);
    EXPECT_EQ(bit.u16(42), 0x001F) << "red in the pictures' order";
}

// The second value is the sweep and not the end angle, and results are in tenths of a degree. With
// direction 0 the start is raised by a full turn and the sweep taken off: 30 and 40 give 300 +
// 3600 = 3900 and 3900 - 400 = 3500. A sweep of 400 is cut to 3599, leaving 301. With direction -1
// the sweep is added, so 350 and 90 give 3500 and 4400, past a full turn.
TEST_F(PageRecordBuilderTest, TachometerAngles)
{
    CPageElement e;
    struct Case {
        int minimum, maximum;
        int16_t dir;
        int16_t start, end;
    };
    const Case cases[] = {
        {30, 400, 0, 3900, 301}, // sweep cut to 3599; the end not below the start
        {30, 40, 0, 3900, 3500},
        {0, 90, -1, 0, 900},
        {350, 90, -1, 3500, 4400},
    };
    for (const Case& c : cases) {
        e.m_iMinValue = c.minimum;
        e.m_iMaxValue = c.maximum;
        e.m_bUnfixedChar = c.dir;
        int16_t start = 0, end = 0;
        CPageRecordBuilder::TachometerAngles(e, &start, &end);
        EXPECT_EQ(start, c.start) << c.minimum << " " << c.maximum;
        EXPECT_EQ(end, c.end) << c.minimum << " " << c.maximum;
    }
    const pagesbin::Record r = only([](CWorkArea& a) -> CPageElement& {
        CPageElement& e = add(a, 127, 8);
        e.m_wVPMode = 0;
        e.m_iMinValue = 30;
        e.m_iMaxValue = 400;
        e.m_bUnfixedChar = 0;
        // Wider than 32 bits, to show that the limit is stored in all eight bytes.
        e.m_i64MaxValue = 0x123456789LL;
        // Stored as one byte, so only 0xFF of 0x1FF is left.
        e.m_nParam[4] = 0x1FF;
        return e;
    });
    expectHead(r, PRT_TACHOMETER, 152, 3, 8);
    EXPECT_EQ(r.u8(24), 0);
    EXPECT_EQ(r.u8(25), 0);
    EXPECT_EQ(r.i16(26), 3900);
    EXPECT_EQ(r.i16(28), 301);
    EXPECT_EQ(r.u16(36), 1);
    EXPECT_EQ(r.i64(56), 0x123456789LL);
    EXPECT_EQ(r.u8(144), 0xFF);
}

TEST_F(PageRecordBuilderTest, TouchKeyRecordAndOverlapWarning)
{
    // Has to exist before BuildPage() runs, because the overlap warnings are put out during that
    // call.
    OutputRecorder output;
    CWorkArea& area = page();
    CPageElement& key = add(area, 100, 11, {0, 0, 10, 10});
    key.m_strAddress = "0x000200";
    key.m_i64MaxValue = 0x100000000LL;
    key.m_i64MinValue = -2;
    key.m_uPressType = 3;
    key.m_nReturnFlag = 1;
    key.m_strTitle = "OK";
    key.m_strTarget = "PG0005";
    key.m_ColorA = 0x0000FF;
    key.m_uValue = 20;
    key.m_strCallKey = "PIP RTC";
    key.m_strAddressEnableVP = "0x080050";
    add(area, 100, 12, {10, 0, 20, 10});
    // Rows 9 to 10 are shared with key 11, which ends at 10. The right edge at 9 keeps this key
    // clear of key 12, which starts at 10.
    add(area, 100, 13, {0, 9, 9, 19});
    builder.BuildPage(&area, 4);
    const pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 4u);
    const pagesbin::Record& r = f.records[2]; // the first key, after the two later ones
    expectHead(r, PRT_TOUCH_KEY, 144, 4, 11);
    EXPECT_EQ(r.u32(28), 0x200u);
    EXPECT_EQ(r.i64(32), 0x100000000LL);
    EXPECT_EQ(r.i64(40), -2);
    EXPECT_EQ(r.u8(48), 2) << "effect 3 shows as 2";
    EXPECT_EQ(r.u8(49), 1);
    EXPECT_EQ(r.u16(50), 0xFFFF) << "no pressed icon without the picture cutter";
    EXPECT_EQ(r.text(53, 59), QByteArray("OK"));
    EXPECT_EQ(r.u16(114), 0xFFFF);
    EXPECT_EQ(r.u16(118), 0xF800);
    EXPECT_EQ(r.u16(120), 5);
    EXPECT_EQ(r.u16(122), 14) << "at most 14 for PIP RTC";
    EXPECT_EQ(r.u16(124), 0xFFFF) << "no pop-up";
    EXPECT_EQ(r.u32(128), 0x080050u);
    // Touching edges do not overlap; the third key overlaps the first only.
    const QStringList lines = output.all().filter(theApp.m_Multilingual.Output(OutputText::Overlap));
    // Three keys make three pairs, and only one pair may be reported. The later key is named first
    // in the line: 13,11.
    ASSERT_EQ(lines.size(), 1) << lines.join("|").toStdString();
    const CMultilingual& texts = theApp.m_Multilingual;
    EXPECT_EQ(lines[0], texts.Output(OutputText::WarningPage) + " 4 " + texts.Output(OutputText::TouchKey) +
                            " 13,11 " + texts.Output(OutputText::Overlap));
}

// The press type is stored twice: its low byte alone at offset 26 and the whole value as a 32-bit
// number at 96. That is why the test uses 0x0102, whose two bytes differ.
TEST_F(PageRecordBuilderTest, VirtualKeyRecord)
{
    const pagesbin::Record r = only([](CWorkArea& a) -> CPageElement& {
        CPageElement& e = add(a, 123, 14);
        e.m_uPressType = 0x0102;
        e.m_strTitle = "v";
        e.m_strVPKAddress = "0x080060";
        e.m_strAddress = "0x080062";
        e.m_i64MaxValue = 77;
        e.m_strAddressEnableVP = "0x080064";
        return e;
    });
    expectHead(r, PRT_VIRTUAL_KEY, 144, 3, 14);
    EXPECT_EQ(r.u8(26), 2);
    EXPECT_EQ(r.u16(28), 0xFFFF);
    EXPECT_EQ(r.text(31, 59), QByteArray("v"));
    EXPECT_EQ(r.u16(92), 0xFFFF);
    EXPECT_EQ(r.u32(96), 0x0102u);
    EXPECT_EQ(r.u16(104), 0xFFFF);
    EXPECT_EQ(r.u32(108), 0x080060u);
    EXPECT_EQ(r.u32(112), 0x080062u);
    EXPECT_EQ(r.i64(120), 77);
    EXPECT_EQ(r.u32(136), 0x080064u);
}

// All four controls count as touch records, so they come out in reverse order in front of the page
// record: drag, slider, second ring, first ring, page.
TEST_F(PageRecordBuilderTest, TouchControlRecords)
{
    CWorkArea& area = page();
    CPageElement& ring = add(area, 129, 1, {0, 0, 101, 51});
    ring.m_iMinValue = 0;
    ring.m_iMaxValue = 90;
    ring.m_uPressType = 0;
    CPageElement& ring2 = add(area, 134, 2);
    ring2.m_strAddress = "0x000300";
    ring2.m_i64Param1 = 11;
    CPageElement& slider2 = add(area, 133, 3);
    slider2.m_bUnfixedChar = -1;
    CPageElement& drag = add(area, 132, 4);
    // A drag names two pages, one in the target and one in the title; they end up side by side at
    // offsets 28 and 30.
    drag.m_strTarget = "PG0001";
    drag.m_strTitle = "PG0002";
    drag.m_DotWidth = 9;
    builder.BuildPage(&area, 1);
    const pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 5u);
    const pagesbin::Record& d = f.records[0];
    expectHead(d, PRT_TPK_DRAG, 36, 1, 4);
    EXPECT_EQ(d.u16(16), 1);
    EXPECT_EQ(d.u16(28), 1);
    EXPECT_EQ(d.u16(30), 2);
    EXPECT_EQ(d.u16(32), 9);
    const pagesbin::Record& s2 = f.records[1];
    expectHead(s2, PRT_TPK_SLIDER2, 88, 1, 3);
    EXPECT_EQ(s2.i32(48), -1);
    // Set nowhere on the element: the builder supplies 1000 itself.
    EXPECT_EQ(s2.i64(56), 1000);
    const pagesbin::Record& r2 = f.records[2];
    expectHead(r2, PRT_TPK_RING2, 80, 1, 2);
    EXPECT_EQ(r2.u32(28), 0x300u);
    EXPECT_EQ(r2.i64(48), 100);
    EXPECT_EQ(r2.i64(56), 11);
    const pagesbin::Record& r = f.records[3];
    expectHead(r, PRT_TPK_RING, 72, 1, 1);
    EXPECT_EQ(r.i16(16), 50) << "the centre";
    EXPECT_EQ(r.i16(18), 25);
    // The same rule as for the tachometer: from 0 with a sweep of 90 the arc starts at 0 + 3600
    // and ends at 3600 - 900 = 2700.
    EXPECT_EQ(r.i16(64), 3600);
    EXPECT_EQ(r.i16(66), 2700);
    // What the builder fills in goes into the record only. The element keeps its 0, so compiling
    // does not alter the project.
    EXPECT_EQ(ring2.m_i64Param3, 0) << "the page's element is not changed";
}

// Each of these elements gives two records, a toggle among the touch records and a bit icon after
// the page record. The toggles are reversed and the bit icons keep the order of adding, so the
// same element stands at different places in the two groups.
TEST_F(PageRecordBuilderTest, ChineseSwitchAndToggleAreBitIconAndToggle)
{
    CWorkArea& area = page();
    CPageElement& sw = add(area, 136, 1);
    sw.m_strAddress = "0x000400";
    sw.m_wVPMode = 6;
    sw.m_DotWidth = 3;
    sw.m_uPressType = 2;
    CPageElement& toggle = add(area, 131, 2);
    toggle.m_DotWidth = 4;
    toggle.m_uPressType = 2;
    toggle.m_nReturnFlag = 9;
    builder.BuildPage(&area, 1);
    const pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 5u);
    // Heads: the toggles in reverse; tails: page, then the bit icons.
    EXPECT_EQ(f.records[0].type(), PRT_TPK_TOGGLE);
    EXPECT_EQ(f.records[0].id(), 2);
    EXPECT_EQ(f.records[0].u8(44), 9) << "the return flag restored";
    EXPECT_EQ(f.records[0].u16(42), 0);
    EXPECT_EQ(f.records[0].u16(48), 4);
    EXPECT_EQ(f.records[1].type(), PRT_TPK_TOGGLE);
    EXPECT_EQ(f.records[1].u16(48), 0) << "the switch has no bit number";
    // The switch does not use its own address 0x000400: both of its records carry 0xFFFF40, so
    // that the key and the icon work on the same variable.
    EXPECT_EQ(f.records[1].u32(36), 0xFFFF40u);
    EXPECT_EQ(f.records[2].type(), PRT_PAGE);
    const pagesbin::Record& swBit = f.records[3];
    expectHead(swBit, PRT_BIT_ICON, 76, 1, 1);
    EXPECT_EQ(swBit.u32(28), 0xFFFF40u);
    // The switch has bit number 0 despite its dot width of 3, and 1 << 0 = 1. The toggle below
    // does use its dot width: 1 << 4 = 0x10.
    EXPECT_EQ(swBit.u32(32), 1u);
    const pagesbin::Record& toggleBit = f.records[4];
    EXPECT_EQ(toggleBit.u32(32), 0x10u) << "bit number from the dot width";
    EXPECT_EQ(sw.m_strAddress, QStringLiteral("0x000400")) << "the page's element is not changed";
}

TEST_F(PageRecordBuilderTest, EveryKindCompilesTheSameFileTwice)
{
    // Compiles the same elements on a new page each time. The write at the end empties the builder
    // and fills `bytes`, so the second run starts clean and the two files can be compared byte by
    // byte; a byte left unset in a record could differ between them.
    const auto build = [this]() {
        CWorkArea& area = page();
        const int kinds[] = {100, 101, 102, 103, 104, 105, 106, 107, 109, 118, 120, 121, 122, 123,
                             124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 108};
        int id = 0;
        for (const int kind : kinds) {
            // Position and address are derived from the running id alone, so both runs get exactly
            // the same input.
            add(area, kind, id, {id, id * 2, id + 40, id * 2 + 30}).m_strAddress = "0x000100";
            ++id;
        }
        builder.BuildPage(&area, 1);
        write();
        return bytes;
    };
    const QByteArray first = build();
    const QByteArray second = build();
    EXPECT_EQ(first, second);
    const pagesbin::File f = pagesbin::decode(first);
    ASSERT_TRUE(f.ok);
    // Every kind but the page kind 108 gives a record; toggle and switch two.
    EXPECT_EQ(f.records.size(), 1u + 27u + 2u);
}

TEST_F(PageRecordBuilderTest, BuiltInKeyboardsAreMarkedWithTheirPages)
{
    // Cleared by hand, so that the flags and ids checked below can only come from this build.
    for (BuiltInKeyboard& k : p.m_keyboards) {
        k.bUsed = 0;
        k.wPageId = BuiltInKeyboard::kNoId;
        k.wPictureId = BuiltInKeyboard::kNoId;
    }
    CWorkArea& area = page();
    add(area, 100, 1).m_strCallKey = "Keyboard Number(PIP)";
    // A virtual key calls a keyboard just as a touch key does, so both kinds have to mark it.
    add(area, 123, 2).m_strCallKey = "Keyboard Password(PIP)";
    add(area, 100, 3).m_strCallKey = "Keyboard English(PIP)";
    // This text names none of the built-in keyboards, and no mark comes from it.
    add(area, 100, 4).m_strCallKey = "PIP Keyboard";
    builder.BuildPage(&area, 0);
    const auto& k = p.m_keyboards;
    EXPECT_EQ(k[kKeyboardNumber].bUsed, 1);
    EXPECT_EQ(k[kKeyboardPassword].bUsed, 1);
    EXPECT_EQ(k[kKeyboardEnglish].bUsed, 1);
    EXPECT_EQ(k[kKeyboardRtc].bUsed, 0);
    EXPECT_EQ(k[kKeyboardNumber].wPageId, 6) << "the next free page";
    EXPECT_EQ(k[kKeyboardPassword].wPageId, k[kKeyboardNumber].wPageId) << "shared";
    EXPECT_EQ(k[kKeyboardPassword].wPictureId, k[kKeyboardNumber].wPictureId);
    EXPECT_EQ(k[kKeyboardEnglish].wPageId, 7) << "a page of its own";
    EXPECT_NE(k[kKeyboardEnglish].wPictureId, k[kKeyboardNumber].wPictureId);
    // The name has to match in full: without "(PIP)" it is unknown, and the result is -1 instead
    // of an index.
    EXPECT_EQ(builder.MarkBuiltInKeyboard("Keyboard RTC"), -1);
}

TEST(PageRecordBuilder, IsResourceRefSet)
{
    // A reference counts as set only if a number other than zero follows the prefix. "ICO010-x"
    // shows that a name after the number does no harm, and "ICO00" is not accepted.
    const std::pair<const char*, int> cases[] = {{"ICO002", 1}, {"ICO000", 0}, {"None", 0}, {"", 0},
                                                 {"ICO00", 0},  {"ICO010-x", 1}};
    for (const auto& [name, set] : cases)
        EXPECT_EQ(CPageRecordBuilder::IsResourceRefSet(QString::fromLatin1(name)), set) << name;
}

TEST_F(PageRecordBuilderTest, ResetEmptiesEverything)
{
    CWorkArea& area = page();
    CPageElement& key = add(area, 100, 1);
    // Makes the key count towards its page's pop-ups, so that the reset has a counter to clear as
    // well as records.
    key.m_bPIPAlive = 1;
    builder.BuildPage(&area, 9);
    ASSERT_FALSE(builder.GetRecords().empty());
    ASSERT_EQ(builder.GetPipCount(9), 1);
    builder.Reset();
    EXPECT_TRUE(builder.GetRecords().empty());
    EXPECT_EQ(builder.GetTotalBytes(), 0u);
    EXPECT_EQ(builder.GetPageNumber(), 0);
    EXPECT_EQ(builder.GetPipCount(9), 0);
    // Writing after the reset gives a file without records, so nothing of page 9 is carried into
    // the next build.
    EXPECT_EQ(write().records.size(), 0u);
}

} // namespace page_record_builder_test

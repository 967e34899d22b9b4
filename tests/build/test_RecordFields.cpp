// One element of each remaining record kind with a distinct value in every
// field it compiles, and every byte of its record checked: QR code, bit
// icon, toggle (bit icon and toggle), Chinese switch, two-finger ring and
// slider, the pop-up titles, the pop-up window and the Chinese pop-up
// keyboard. Each expectation lists every field at its offset; all other
// bytes must be 0.
#include "RecordFixture.h"

#include "fonts/maker/CFontLibrary.h"

namespace record_fields_test {

using namespace pagesbin_test;

namespace {

// Colours whose 5-6-5 forms tell red-first from blue-first:
// 0x102030 is red 0x30, green 0x20, blue 0x10.
constexpr uint32_t kColourA = 0x102030;
constexpr uint16_t kColourARgb = 0x3102; // (0x30 >> 3) << 11 | (0x20 >> 2) << 5 | 0x10 >> 3
constexpr uint16_t kColourABgr = 0x1106; // (0x10 >> 3) << 11 | (0x20 >> 2) << 5 | 0x30 >> 3
constexpr uint32_t kColourB = 0x405060;
constexpr uint16_t kColourBRgb = 0x6288; // (0x60 >> 3) << 11 | (0x50 >> 2) << 5 | 0x40 >> 3

// A font the library knows under a number of its own, for the time of one
// test.
class SentinelFont {
public:
    static constexpr uint16_t kId = 77;
    static constexpr const char* kName = "29_Sentinel_Face (13x29)";
    SentinelFont()
    {
        __Font_Library_Info row;
        row.id = kId;
        row.name = QString::fromLatin1(kName);
        row.width = 13;
        row.height = 29;
        theApp.m_fontLibrary.GetSystemFontList().append(row);
    }
    ~SentinelFont()
    {
        auto& list = theApp.m_fontLibrary.GetSystemFontList();
        for (qsizetype i = list.size() - 1; i >= 0; --i)
            if (list[i].name == QLatin1String(kName))
                list.removeAt(i);
    }
};

// Pressed looks cut from pictures: a fixed number, with what was asked.
struct FakePressIcons : CPressIconMaker {
    int MakePressIcon(const CPageElement&, const QString& icon) override
    {
        asked << icon;
        return 321;
    }
    QStringList asked;
};

const pagesbin::Record* find(const pagesbin::File& f, uint16_t type, uint16_t id)
{
    for (const pagesbin::Record& r : f.records)
        if (r.type() == type && r.id() == id)
            return &r;
    return nullptr;
}

} // namespace

TEST_F(PageRecordBuilderTest, QrCodeRecordEveryField)
{
    struct Case {
        int dotWidth;
        int16_t version;
    };
    // The version of a symbol (17 + 4v modules wide), rounded toward zero.
    for (const Case c : {Case{57, 10}, Case{45, 7}, Case{10, -1}}) {
        SCOPED_TRACE(c.dotWidth);
        CWorkArea& area = page();
        CPageElement& e = add(area, 126, 31);
        e.m_strAddress = "0x000A80 link";
        e.m_uValue = 0x1234;
        e.m_DotWidth = c.dotWidth;
        e.m_strAddressEnableVP = "0x080102";
        // Fields the record does not take.
        e.m_DotHeight = 0x55;
        e.m_BkgColor = kColourA;
        e.m_FontColor = kColourB;
        e.m_bTransBkg = -1;
        e.m_uPressType = 0x66;
        e.m_strAddressTspVP = "0x080104";
        builder.BuildPage(&area, 3);
        const pagesbin::File f = write();
        ASSERT_EQ(f.records.size(), 2u);
        const pagesbin::Record& q = f.records[1];
        expectHead(q, PRT_QR_CODE, 44, 3, 31);
        expectGeometry(q);
        EXPECT_EQ(q.u32(28), 0xA80u);
        EXPECT_EQ(q.u8(32), 0);
        EXPECT_EQ(q.u16(34), 0x1234);
        EXPECT_EQ(q.i16(36), c.version);
        EXPECT_EQ(q.u32(40), 0x080102u);
        EXPECT_TRUE(q.zeroOutside({{0, 8}, {16, 10}, {28, 4}, {34, 4}, {40, 4}}));
    }
}

namespace {

// The fields of a bit icon record that do not depend on the icons: the
// value address, the bit mask of bit 13, the background (blue first) and
// its flag, the five addresses and the icon pack address.
void fillBitIconFields(CPageElement& e)
{
    e.m_strAddress = "0x000B00 bits";
    e.m_wVPMode = 13;
    e.m_BkgColor = kColourA;
    e.m_bTransBkg = -1;
    e.m_strAddressEnableVP = "0x080110";
    e.m_strAddressBgVP = "0x080112";
    e.m_strAddressTspVP = "0x080114";
    e.m_strAddressICON0VP = "0x080116";
    e.m_strAddressICON1VP = "0x080118";
    e.m_strIconPackVP = "0x08011A";
    // Fields the record does not take.
    e.m_FontColor = kColourB;
    e.m_strAddressFg1VP = "0x08011C";
    e.m_strAddressAniVP = "0x08011E";
    e.m_DotHeight = 0x77;
}

void expectBitIconFields(const pagesbin::Record& r, uint32_t address, uint32_t mask, uint16_t icon0, uint16_t icon1,
                         uint16_t library)
{
    EXPECT_EQ(r.u32(28), address);
    EXPECT_EQ(r.u32(32), mask) << "1 shifted by the bit number";
    EXPECT_EQ(r.u8(36), 0);
    EXPECT_EQ(r.u16(38), icon0);
    EXPECT_EQ(r.u16(40), icon1);
    EXPECT_EQ(r.u16(42), kColourABgr);
    EXPECT_EQ(r.u16(44), 1);
    EXPECT_EQ(r.u32(48), 0x080110u);
    EXPECT_EQ(r.u32(52), 0x080112u);
    EXPECT_EQ(r.u32(56), 0x080114u);
    EXPECT_EQ(r.u32(60), 0x080116u);
    EXPECT_EQ(r.u32(64), 0x080118u);
    EXPECT_EQ(r.u16(68), library);
    EXPECT_EQ(r.u32(72), 0x08011Au);
    EXPECT_TRUE(r.zeroOutside({{0, 8}, {16, 10}, {28, 8}, {38, 8}, {48, 20}, {68, 2}, {72, 4}}));
}

} // namespace

TEST_F(PageRecordBuilderTest, BitIconRecordEveryField)
{
    ASSERT_TRUE(writeFile(p.GetModuleOutputDir() + "DI0012.bin", "x"));
    ASSERT_TRUE(writeFile(p.GetModuleOutputDir() + "DI0013.bin", "x"));
    ASSERT_TRUE(writeFile(p.GetModuleOutputDir() + "ICO003.bin", "x"));
    FakePressIcons pressIcons;
    builder.SetPressIconMaker(&pressIcons);
    struct Case {
        const char* library;
        const char* icon;  // icon 1
        const char* title; // icon 0
        int returnFlag;    // the look of icon 1
        int value;         // the look of icon 0
        uint16_t icon0, icon1, libraryNumber;
        QStringList pressed;
    };
    const Case cases[] = {
        // The project's own icons by their numbers.
        {"ICO000", "DI0012-on", "DI0013-off", 0, 0, 13, 12, 0, {}},
        // Pressed looks cut from page pictures.
        {"ICO000", "DP0006", "DP0007", 1, 1, 321, 321, 0, {"DP0006", "DP0007"}},
        // Any other look: none.
        {"", "DI0012", "DI0013", 2, 5, 0xFFFF, 0xFFFF, 0, {}},
        // Library icons by their numbers in the library, whatever the looks.
        {"ICO003", "LDI0007", "LDI0008", 1, 1, 8, 7, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        pressIcons.asked.clear();
        CWorkArea& area = page();
        CPageElement& e = add(area, 125, 32);
        fillBitIconFields(e);
        e.m_strIconLibrary = c.library;
        e.m_strIcon = c.icon;
        e.m_strTitle = c.title;
        e.m_nReturnFlag = c.returnFlag;
        e.m_uValue = c.value;
        builder.BuildPage(&area, 3);
        const pagesbin::File f = write();
        ASSERT_EQ(f.records.size(), 2u);
        const pagesbin::Record& r = f.records[1];
        expectHead(r, PRT_BIT_ICON, 76, 3, 32);
        expectGeometry(r);
        expectBitIconFields(r, 0xB00, 0x2000, c.icon0, c.icon1, c.libraryNumber);
        QStringList asked = pressIcons.asked;
        asked.sort();
        EXPECT_EQ(asked, c.pressed);
    }
}

TEST_F(PageRecordBuilderTest, ToggleRecordsEveryField)
{
    ASSERT_TRUE(writeFile(p.GetModuleOutputDir() + "DI0012.bin", "x"));
    FakePressIcons pressIcons;
    builder.SetPressIconMaker(&pressIcons);
    struct Case {
        int kind;
        int pressType;
        const char* icon;
        uint32_t address, mask;
        uint16_t icon1;         // icon 0 is never set: no second picture
        uint8_t returnFlag;     // at +44 of the toggle record
        uint16_t bitNumberWord; // at +48
    };
    const Case cases[] = {
        // Effect 3: the first record's icon 1 is the cut-out pressed look.
        {131, 3, "DP0006", 0xC00, 0x800, 321, 0x05, 11},
        // Effect 2: the icon itself.
        {131, 2, "DI0012", 0xC00, 0x800, 12, 0x05, 11},
        // Other effects keep the return flag, which asks for no icon.
        {131, 0, "DI0012", 0xC00, 0x800, 0xFFFF, 0x05, 11},
        // The switch: its own address, bit 0, the icon itself, no return
        // flag and no bit number.
        {136, 3, "DI0012", 0xFFFF40, 0x1, 12, 0x00, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.pressType);
        CWorkArea& area = page();
        CPageElement& e = add(area, c.kind, 33);
        fillBitIconFields(e);
        e.m_strAddress = "0x000C00 switch";
        e.m_uPressType = c.pressType;
        e.m_strIcon = c.icon;
        e.m_strTitle = "DI0012";
        e.m_nReturnFlag = 0x0405;
        e.m_uValue = 0x0607;
        e.m_DotWidth = 11;
        e.m_DotHeight = 0x0908;
        builder.BuildPage(&area, 3);
        const pagesbin::File f = write();
        ASSERT_EQ(f.records.size(), 3u);
        EXPECT_EQ(f.records[1].type(), PRT_PAGE);

        const pagesbin::Record& bit = f.records[2];
        expectHead(bit, PRT_BIT_ICON, 76, 3, 33);
        expectGeometry(bit);
        expectBitIconFields(bit, c.address, c.mask, 0xFFFF, c.icon1, 0);

        const pagesbin::Record& t = f.records[0];
        expectHead(t, PRT_TPK_TOGGLE, 52, 3, 33);
        expectGeometry(t);
        EXPECT_EQ(t.u32(28), 0x080110u) << "enable";
        EXPECT_EQ(t.u32(32), 0x080114u) << "status";
        EXPECT_EQ(t.u32(36), c.address);
        EXPECT_EQ(t.u16(40), 0x0908);
        EXPECT_EQ(t.u16(42), 0) << "the effect was cleared for this record";
        EXPECT_EQ(t.u8(44), c.returnFlag);
        EXPECT_EQ(t.u8(45), 0x07);
        EXPECT_EQ(t.u16(46), 0) << "no pressed icon with the effect cleared";
        EXPECT_EQ(t.u16(48), c.bitNumberWord);
        EXPECT_TRUE(t.zeroOutside({{0, 8}, {16, 10}, {28, 14}, {44, 2}, {48, 2}}));
    }
}

TEST_F(PageRecordBuilderTest, TwoFingerRingAndSliderRecordsEveryField)
{
    const auto fill = [](CPageElement& e) {
        e.m_strAddressEnableVP = "0x080130";
        e.m_strAddressTspVP = "0x080132";
        e.m_strAddress = "0x000D00 turn";
        e.m_i64MinValue = -0x123456789LL;
        e.m_i64MaxValue = 0xFEDCBA987LL;
        e.m_i64Param1 = 0x1111111111LL;
        e.m_i64Param2 = -0x2222222222LL;
        e.m_i64Param3 = 5; // replaced by 1000
        e.m_uValue = 0x0A0B;
        e.m_bUnfixedChar = -3;
        // Fields the records do not take.
        e.m_uPressType = 0x33;
        e.m_nReturnFlag = 0x44;
        e.m_DotWidth = 0x55;
        e.m_DotHeight = 0x66;
        e.m_iMinValue = 7;
        e.m_iMaxValue = 8;
        e.m_strAddressBgVP = "0x080134";
    };
    CWorkArea& area = page();
    CPageElement& ring = add(area, 134, 34);
    fill(ring);
    CPageElement& slider = add(area, 133, 35);
    fill(slider);
    builder.BuildPage(&area, 3);
    const pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 3u);

    const pagesbin::Record& r = f.records[1];
    expectHead(r, PRT_TPK_RING2, 80, 3, 34);
    EXPECT_EQ(r.u16(16), 1) << "no geometry here";
    EXPECT_EQ(r.u32(20), 0x080130u);
    EXPECT_EQ(r.u32(24), 0x080132u);
    EXPECT_EQ(r.u32(28), 0xD00u);
    EXPECT_EQ(r.i64(32), -0x123456789LL);
    EXPECT_EQ(r.i64(40), 0xFEDCBA987LL);
    EXPECT_EQ(r.i64(48), 100) << "1000 / 10";
    EXPECT_EQ(r.i64(56), 0x1111111111LL);
    EXPECT_EQ(r.i64(64), -0x2222222222LL);
    EXPECT_EQ(r.u8(72), 0x0B);
    EXPECT_TRUE(r.zeroOutside({{0, 8}, {16, 2}, {20, 53}}));

    const pagesbin::Record& s = f.records[0];
    expectHead(s, PRT_TPK_SLIDER2, 88, 3, 35);
    EXPECT_EQ(s.u16(16), 1) << "no geometry here";
    EXPECT_EQ(s.u32(20), 0x080130u);
    EXPECT_EQ(s.u32(24), 0x080132u);
    EXPECT_EQ(s.u32(28), 0xD00u);
    EXPECT_EQ(s.i64(32), -0x123456789LL);
    EXPECT_EQ(s.i64(40), 0xFEDCBA987LL);
    EXPECT_EQ(s.i32(48), -3) << "widened with its sign to 32 bits";
    EXPECT_EQ(s.u32(52), 0u);
    EXPECT_EQ(s.i64(56), 1000);
    EXPECT_EQ(s.i64(64), 0x1111111111LL);
    EXPECT_EQ(s.i64(72), 0) << "not the second parameter";
    EXPECT_EQ(s.u8(80), 0x0B);
    EXPECT_TRUE(s.zeroOutside({{0, 8}, {16, 2}, {20, 32}, {56, 16}, {80, 1}}));
}

namespace {

// A pop-up key's three children with a distinct value in every field the
// pop-up records take, and in some they do not.
void fillTitle(CPageElement& t)
{
    t.m_rect = {7, 9, 130, 54}; // 123 x 45
    t.m_strMask = "@x";
    t.m_strFont = SentinelFont::kName;
    t.m_strAlign = "Multi-Line Center";
    t.m_bUnfixedChar = -1;
    t.m_strCharSpacing = "2";
    t.m_FontColor = kColourA;
    t.m_BkgColor = kColourB;
    t.m_bTransBkg = -1;
    t.m_strAddress = "0x000F00 input";
    t.m_strNumberInteger = "5";
    t.m_strNumberDecimal = "3";
    t.m_uValue = 2; // the "F" suffix
    t.m_wVPMode = 32;
    t.m_DotWidth = 0x1A2;
    t.m_strAddressEnableVP = "0x080150";
    t.m_strAddressFontVP = "0x080152";
    t.m_strAddressFg1VP = "0x080154";
    t.m_strAddressBgVP = "0x080156";
    t.m_strAddressTspVP = "0x080158";
}
void fillWindow(CPageElement& w)
{
    w.m_rect = {41, 52, 242, 155}; // 201 x 103
    w.m_iMaxValue = 0x1357;        // X pop position
    w.m_iMinValue = 0x2468;        // Y pop position
    w.m_strTarget = "PG0004";
    w.m_BkgColor = kColourA;
    w.m_strAddress = "0x08015A";
}
void fillTip(CPageElement& tip)
{
    tip.m_rect = {3, 4, 80, 23}; // 77 x 19
    tip.m_DotWidth = 0x1F3;
    tip.m_FontColor = kColourB;
}

constexpr uint8_t kTitleAlign = 4; // "Multi-Line Center", no bit 7

void expectTitleArea(const pagesbin::Record& r, int left, int width)
{
    EXPECT_EQ(r.i16(16), left);
    EXPECT_EQ(r.i16(18), 9);
    EXPECT_EQ(r.u16(20), width);
    EXPECT_EQ(r.u16(22), 45);
    EXPECT_EQ(r.u16(24), 1);
}
void expectNoTextAddresses(const pagesbin::Record& r, int at)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r.u32(at + 4 * i), 0xFFFFFFFFu) << at + 4 * i;
}

void expectTextTitle(const pagesbin::Record& r, uint16_t page, uint16_t index, int left, int width, uint8_t align)
{
    expectHead(r, PRT_PIP_TEXT_TITLE, 68, page, index);
    expectTitleArea(r, left, width);
    EXPECT_EQ(r.u32(28), 0u);
    EXPECT_EQ(r.u8(32), '@');
    EXPECT_EQ(r.u8(33), SentinelFont::kId);
    EXPECT_EQ(r.u8(34), align);
    EXPECT_EQ(r.u8(35), 0x7F);
    EXPECT_EQ(r.u16(38), kColourARgb);
    EXPECT_EQ(r.u16(40), kColourBRgb);
    EXPECT_EQ(r.u16(42), 1);
    expectNoTextAddresses(r, 48);
    EXPECT_TRUE(r.zeroOutside({{0, 8}, {16, 10}, {32, 4}, {38, 6}, {48, 20}}));
}

void expectRtcTitle(const pagesbin::Record& r, uint16_t page, uint16_t index, int left)
{
    expectHead(r, PRT_PIP_RTC_TITLE, 68, page, index);
    expectTitleArea(r, left, 123);
    EXPECT_EQ(r.u8(33), SentinelFont::kId);
    EXPECT_EQ(r.u16(38), kColourARgb);
    EXPECT_EQ(r.u16(40), kColourBRgb);
    EXPECT_EQ(r.u16(42), 1);
    expectNoTextAddresses(r, 48);
    EXPECT_TRUE(r.zeroOutside({{0, 8}, {16, 10}, {33, 1}, {38, 6}, {48, 20}}));
}

void expectNumberTitle(const pagesbin::Record& r, uint16_t page, uint16_t index, int width, uint8_t align)
{
    expectHead(r, PRT_PIP_NUMBER_TITLE, 88, page, index);
    expectTitleArea(r, 7, width);
    EXPECT_EQ(r.u32(28), 0xF00u);
    EXPECT_EQ(r.u8(32), '@');
    EXPECT_EQ(r.u8(33), SentinelFont::kId);
    EXPECT_EQ(r.u8(34), align);
    EXPECT_EQ(r.bytes.mid(35, 8), QByteArray("5.3F\0\0\0\0", 8));
    EXPECT_EQ(r.u8(43), 32);
    EXPECT_EQ(r.u16(46), kColourARgb);
    EXPECT_EQ(r.u16(48), kColourBRgb);
    EXPECT_EQ(r.u16(50), 1);
    expectNoTextAddresses(r, 64);
    EXPECT_TRUE(r.zeroOutside({{0, 8}, {16, 10}, {28, 16}, {46, 6}, {64, 20}}));
}

void expectWindow(const pagesbin::Record& r, uint16_t page, uint16_t index, uint16_t shownPage)
{
    expectHead(r, PRT_POPUP_WINDOW, 36, page, index);
    EXPECT_EQ(r.u16(16), 0x1357);
    EXPECT_EQ(r.u16(18), 0x2468);
    EXPECT_EQ(r.u16(20), 201);
    EXPECT_EQ(r.u16(22), 103);
    EXPECT_EQ(r.u16(24), 1);
    EXPECT_EQ(r.u8(26), 0);
    EXPECT_EQ(r.i16(28), 41);
    EXPECT_EQ(r.i16(30), 52);
    EXPECT_EQ(r.u16(32), shownPage);
    EXPECT_TRUE(r.zeroOutside({{0, 8}, {16, 10}, {28, 6}}));
}

void expectChineseKeyboard(const pagesbin::Record& r, uint16_t page, uint16_t index, uint8_t align)
{
    expectHead(r, PRT_PIP_CHINESE_KEYBOARD, 44, page, index);
    EXPECT_EQ(r.i16(16), 7);
    EXPECT_EQ(r.i16(18), 9);
    EXPECT_EQ(r.u16(20), 123);
    EXPECT_EQ(r.u16(22), 45);
    EXPECT_EQ(r.i16(24), 3) << "the tip's rectangle, no 1 here";
    EXPECT_EQ(r.i16(26), 4);
    EXPECT_EQ(r.u16(28), 77);
    EXPECT_EQ(r.u16(30), 19);
    EXPECT_EQ(r.u8(32), SentinelFont::kId);
    EXPECT_EQ(r.u8(33), align);
    EXPECT_EQ(r.u8(34), 0xF3) << "the tip's dot width";
    EXPECT_EQ(r.u16(36), kColourARgb);
    EXPECT_EQ(r.u16(38), kColourBRgb);
    EXPECT_EQ(r.u16(40), 1);
    EXPECT_TRUE(r.zeroOutside({{0, 8}, {16, 19}, {36, 6}}));
}

} // namespace

// A key's own pop-up: its title (or the Chinese keyboard) and its window,
// as the second pop-up of the page, so with index 1.
TEST_F(PageRecordBuilderTest, PopupRecordsEveryField)
{
    const SentinelFont font;
    struct Case {
        const char* call;
        uint16_t titleType;
    };
    const Case cases[] = {
        {"PIP Keyboard", PRT_PIP_TEXT_TITLE},
        {"PIP RTC", PRT_PIP_RTC_TITLE},
        {"PIP Number Keyboard", PRT_PIP_NUMBER_TITLE},
        {"PIP Chinese Keyboard", PRT_PIP_CHINESE_KEYBOARD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        CWorkArea& area = page();
        // The first pop-up of the page: a window only.
        CPageElement& menu = add(area, 100, 35, {0, 0, 10, 10});
        menu.m_strCallKey = "PIP Menu";
        menu.m_bPIPAlive = 1;
        CPageElement& key = add(area, 100, 36, {20, 0, 30, 10});
        key.m_strCallKey = c.call;
        key.m_bPIPAlive = 1;
        auto title = key.MakeDefaultChild(113);
        fillTitle(*title);
        auto window = key.MakeDefaultChild(114);
        fillWindow(*window);
        auto tip = key.MakeDefaultChild(220);
        fillTip(*tip);
        key.SetPipTitle(std::move(title));
        key.SetPipWindow(std::move(window));
        key.SetPipTip(std::move(tip));
        builder.BuildPage(&area, 3);
        const pagesbin::File f = write();

        const pagesbin::Record* keyRecord = find(f, PRT_TOUCH_KEY, 36);
        ASSERT_NE(keyRecord, nullptr);
        EXPECT_EQ(keyRecord->u16(124), 1);
        const pagesbin::Record* titleRecord = find(f, c.titleType, 1);
        ASSERT_NE(titleRecord, nullptr);
        if (c.titleType == PRT_PIP_TEXT_TITLE)
            expectTextTitle(*titleRecord, 3, 1, 7, 123, kTitleAlign);
        else if (c.titleType == PRT_PIP_RTC_TITLE)
            expectRtcTitle(*titleRecord, 3, 1, 7);
        else if (c.titleType == PRT_PIP_NUMBER_TITLE)
            expectNumberTitle(*titleRecord, 3, 1, 123, kTitleAlign);
        else
            expectChineseKeyboard(*titleRecord, 3, 1, 0x80 | kTitleAlign);
        const pagesbin::Record* windowRecord = find(f, PRT_POPUP_WINDOW, 1);
        ASSERT_NE(windowRecord, nullptr);
        expectWindow(*windowRecord, 3, 1, 4);
        // Touch records first, the latest first; then the page, the menu's
        // window, the title and the window. The Chinese keyboard is a
        // touch record too.
        ASSERT_EQ(f.records.size(), 6u);
        std::vector<std::pair<uint16_t, uint16_t>> order;
        for (const pagesbin::Record& r : f.records)
            order.emplace_back(r.type(), r.id());
        using Order = std::vector<std::pair<uint16_t, uint16_t>>;
        if (c.titleType == PRT_PIP_CHINESE_KEYBOARD)
            EXPECT_EQ(order, (Order{{PRT_PIP_CHINESE_KEYBOARD, 1}, {PRT_TOUCH_KEY, 36}, {PRT_TOUCH_KEY, 35},
                                    {PRT_PAGE, 0}, {PRT_POPUP_WINDOW, 0}, {PRT_POPUP_WINDOW, 1}}));
        else
            EXPECT_EQ(order, (Order{{PRT_TOUCH_KEY, 36}, {PRT_TOUCH_KEY, 35}, {PRT_PAGE, 0}, {PRT_POPUP_WINDOW, 0},
                                    {c.titleType, 1}, {PRT_POPUP_WINDOW, 1}}));
    }
}

TEST_F(PageRecordBuilderTest, ChineseKeyboardAlignmentWithoutUnfixedCharacters)
{
    const SentinelFont font;
    CPageElement title;
    fillTitle(title);
    title.m_bUnfixedChar = 0;
    title.m_strCharSpacing = "0";
    title.m_strAlign = "Right";
    CPageElement tip;
    fillTip(tip);
    const pagesbin::Record r{builder.BuildChineseKeyboardRecord(title, tip, 9)};
    expectChineseKeyboard(r, 0, 9, 2);
}

// The forms of the built-in keyboards: the text title moved 2 to the
// right and narrowed by 9 ("Left") or 4 ("Right"), the clock title moved 2
// to the right, the number title narrowed by 2.
TEST_F(PageRecordBuilderTest, BuiltInPopupTitleFormsEveryField)
{
    const SentinelFont font;
    struct Case {
        const char* align;
        uint8_t code;
        int textWidth;
    };
    for (const Case c : {Case{"Left", 0, 114}, Case{"Right", 2, 119}, Case{"Multi-Line Center", 4, 123}}) {
        SCOPED_TRACE(c.align);
        CPageElement title;
        fillTitle(title);
        title.m_strAlign = c.align;
        expectTextTitle(pagesbin::Record{builder.BuildTextTitleRecord(title, 5, true)}, 0, 5, 9, c.textWidth, c.code);
        expectTextTitle(pagesbin::Record{builder.BuildTextTitleRecord(title, 5, false)}, 0, 5, 7, 123, c.code);
        expectRtcTitle(pagesbin::Record{builder.BuildRtcTitleRecord(title, 5, true)}, 0, 5, 9);
        expectRtcTitle(pagesbin::Record{builder.BuildRtcTitleRecord(title, 5, false)}, 0, 5, 7);
        expectNumberTitle(pagesbin::Record{builder.BuildNumberTitleRecord(title, 5, true)}, 0, 5, 121, c.code);
        expectNumberTitle(pagesbin::Record{builder.BuildNumberTitleRecord(title, 5, false)}, 0, 5, 123, c.code);
    }
}

} // namespace record_fields_test

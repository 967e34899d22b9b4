/*
 * Checks the text conversions of VP addresses against tables of inputs and expected results. A VP
 * is written either in hex form, 0x and six digits, or in area form, an area number, a colon and a
 * number within that area; a suffix may follow either. The first tests convert between the forms,
 * the middle ones cover the number reader, register names and the display name of a CAddress, and
 * the last ones check where a VP may lie and which typed texts are accepted. The tests share no
 * state, so each can run alone.
 */
#include "fw/text/StrToL.h"
#include "project/CAddress.h"
#include "project/VpAddressForms.h"

#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

namespace vp_address_forms_test {

// The area form halves the offset from the start of the area, except in area 3. So 0x080010, 0x10
// past 0x080000, becomes 4:0x0008. Areas 0 and 2 span two 64K blocks: 0x05DFFE lies 0x1DFFE past
// 0x040000 and becomes 2:0xEFFF.
TEST(VpAddressForms, HexFormToAreaFormAndBack)
{
    // Hex form, area form; both directions.
    const struct {
        const char* hex;
        const char* area;
    } cases[] = {
        {"0x080010", "4:0x0008"},
        {"0x080000", "4:0x0000"},
        {"0x08FFFE", "4:0x7FFF"},
        {"0x000080", "0:0x0040"},
        {"0x01FF80", "0:0xFFC0"},
        {"0x020000", "1:0x0000"},
        {"0x02FFBC", "1:0x7FDE"},
        {"0x030000", "6:0x0000"},
        {"0x03FFF8", "6:0x7FFC"},
        {"0x040020-x", "2:0x0010-x"},
        {"0x05DFFE", "2:0xEFFF"},
        // The graph area is not halved.
        {"0x060010_(array=8)", "3:0x0010_(array=8)"},
        {"0x06EFFF", "3:0xEFFF"},
        {"0x000000-BUFF", "0:0x0000-BUFF"},
        {"0x02FFE0_Timer0", "1:0x7FF0_Timer0"},
        {"0x080010-Speed, rpm", "4:0x0008-Speed, rpm"},
    };
    // Each row must survive the round trip exactly, so the table holds uppercase digits only; a
    // lowercase name would not come back as it went in.
    for (const auto& c : cases) {
        const QString hex = QString::fromLatin1(c.hex);
        const QString area = QString::fromLatin1(c.area);
        EXPECT_EQ(VpAddressToDisplay(hex), area) << c.hex;
        EXPECT_EQ(VpDisplayToAddress(area), hex) << c.area;
    }
    // Lowercase graph names convert; the way back writes uppercase digits.
    EXPECT_EQ(VpAddressToDisplay(QStringLiteral("0x06a000_(array=5)")), QStringLiteral("3:0xA000_(array=5)"));
    EXPECT_EQ(VpDisplayToAddress(QStringLiteral("3:0xA000")), QStringLiteral("0x06A000"));
}

// The two directions treat an unknown text differently: the way to the display form hands it back
// unchanged, while the way to the address form answers "None", for the empty text too. A text
// starting with 0x passes even where no area matches, as 0x0A0000 shows.
TEST(VpAddressForms, TextsOfNoArea)
{
    const struct {
        const char* in;
        const char* toDisplay;
        const char* toAddress;
    } cases[] = {
        // System registers pass both ways unchanged.
        {"0xFFFF21-Backlight", "0xFFFF21-Backlight", "0xFFFF21-Backlight"},
        {"None", "None", "None"},
        {"", "", "None"},
        {"Speed", "Speed", "None"},
        {"5:0x0010", "5:0x0010", "None"},
        // Prefixes compare exactly.
        {"0X080010", "0X080010", "None"},
        {"0x0A0000", "0x0A0000", "0x0A0000"},
    };
    for (const auto& c : cases) {
        const QString in = QString::fromLatin1(c.in);
        EXPECT_EQ(VpAddressToDisplay(in), QString::fromLatin1(c.toDisplay)) << c.in;
        EXPECT_EQ(VpDisplayToAddress(in), QString::fromLatin1(c.toAddress)) << c.in;
    }
}

// Register numbers are translated one by one, not by a common offset: 0xF403 gives 0xFFFF21, but
// 0xF406 gives 0xFFFF20. A number without a register loses its address part and keeps its suffix,
// so 0xF418-x leaves "-x" and 0xF405 leaves nothing.
TEST(VpAddressForms, RegisterForm)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"#:0xF403-Backlight", "0xFFFF21-Backlight"},
        {"#:0xF404", "0xFFFF22"},
        {"#:0xF406", "0xFFFF20"},
        {"#:0xF410", "0xFFFF00"},
        {"#:0xF412", "0xFFFF02"},
        {"#:0xF417", "0xFFFF07"},
        {"#:0xF424", "0xFFFF40"},
        {"#:0xF405", ""},
        {"#:0xF418-x", "-x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VpDisplayToAddress(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(VpAddressForms, ShortAndOddTexts)
{
    // Whatever characters there are convert, nothing is appended.
    EXPECT_EQ(VpDisplayToAddress(QStringLiteral("4:0x8")), QStringLiteral("0x080010"));
    // With no digits after the colon the number reads as 0, which gives the start of the area.
    EXPECT_EQ(VpDisplayToAddress(QStringLiteral("4:")), QStringLiteral("0x080000"));
    // A sign in the number gives a wrapped value, never a crash.
    EXPECT_EQ(VpDisplayToAddress(QStringLiteral("0:-0x001")), QStringLiteral("0xFFFFFFFE"));
    // The digits here are not hex, so only the area prefix of the result is pinned down.
    EXPECT_TRUE(VpAddressToDisplay(QStringLiteral("0x08zzzz-x")).startsWith(QStringLiteral("4:0x")));
}

// The address parts of VP texts are read with the shared strtol-style
// conversion in base 16.
TEST(VpAddressForms, HexValueReadsAsTheCLibrary)
{
    // Leading blanks, a sign and a 0x of either case are accepted, and reading stops at the first
    // character that is no hex digit: "12g4" gives 0x12. A text without digits gives 0, so the
    // caller cannot tell it from a real zero.
    const struct {
        const char* text;
        long long value;
    } cases[] = {
        {"0x080010", 0x80010}, {"080010", 0x80010}, {"  0XfF", 0xFF}, {"-0x10", -16}, {"+1a", 0x1A},
        {"0x", 0},             {"zz", 0},           {"", 0},          {"12g4", 0x12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToL(QString::fromLatin1(c.text), 16), c.value) << c.text;
}

// The whole name has to match, number and suffix together.
TEST(VpAddressForms, SystemRegisterNames)
{
    for (const char* name : {"0xFFFF00-Timer_Ctrl0", "0xFFFF07-Timer_Ctrl7", "0xFFFF20-Buzzer", "0xFFFF21-Backlight",
                             "0xFFFF22-ScreenSaverBacklight", "0xFFFF40-Chinese_English"})
        EXPECT_TRUE(IsSystemRegisterName(QString::fromLatin1(name))) << name;
    // Near misses: a missing suffix, lowercase digits, a timer number one past the last accepted
    // one, a trailing blank.
    for (const char* name : {"0xFFFF21", "0xffff21-Backlight", "0xFFFF10-RTC_Year", "0xFFFF23-ScreenSaverTime",
                             "0xFFFF08-Timer_Ctrl8", "0xFFFF21-Backlight ", ""})
        EXPECT_FALSE(IsSystemRegisterName(QString::fromLatin1(name))) << name;
}

// The suffix is whatever follows the first eight characters, the length of "0x080010". That is why
// "Speed-of-the-motor" loses "Speed-of" and shows as "-the-motor".
TEST(VpAddressForms, DisplayNameOfARecord)
{
    const struct {
        int address;
        const char* name;
        const char* display;
    } cases[] = {
        {0x000000, "0x000000-BUFF", "0:0x0000-BUFF"},
        {0x02FFE0, "0x02FFE0_Timer0", "1:0x7FF0_Timer0"},
        {0x06A000, "0x06a000_(array=5)", "3:0xA000_(array=5)"},
        {0x04A000, "0x04A000_(16x8)", "2:0x5000_(16x8)"},
        {0x080010, "0x080010", "4:0x0008"},
        // The number comes from the address field, not from the name.
        {0x080020, "0x080010-Speed", "4:0x0010-Speed"},
        // A name without an area prefix yields its suffix alone.
        {0x080010, "Speed-of-the-motor", "-the-motor"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAddress(c.address, QString::fromLatin1(c.name)).GetDisplayName(), QString::fromLatin1(c.display))
            << c.name;
}

// A number inside an area but between two steps is OffStep and still reports the kind of that
// area. The last Number32 VP, 0x02FFBC, covers four bytes, so 0x02FFBF is OffStep and 0x02FFC0 is
// NoArea. The timer at 0x02FFE0 and the buffer at 0x000000 count as InArea although they lie
// outside the bounds that VpAreaBounds gives.
TEST(VpAddressForms, PlaceOfAStoredVp)
{
    const struct {
        const char* text;
        VpPlace place;
        VpKind kind;
    } cases[] = {
        {"", VpPlace::NoVp, VpKind::Number16},
        {"None", VpPlace::NoVp, VpKind::Number16},
        {"无", VpPlace::NoVp, VpKind::Number16},
        {"0x080000", VpPlace::InArea, VpKind::Number16},
        {"0x08FFFE-Speed", VpPlace::InArea, VpKind::Number16},
        {"0x080003", VpPlace::OffStep, VpKind::Number16},
        {"0x08FFFF", VpPlace::OffStep, VpKind::Number16},
        {"0x020000", VpPlace::InArea, VpKind::Number32},
        {"0x020002", VpPlace::OffStep, VpKind::Number32},
        {"0x02FFBC", VpPlace::InArea, VpKind::Number32},
        {"0x02FFBF", VpPlace::OffStep, VpKind::Number32},
        {"0x02FFC0", VpPlace::NoArea, VpKind::Number16},
        {"0x01FFFF", VpPlace::OffStep, VpKind::String},
        {"0x020000-x", VpPlace::InArea, VpKind::Number32},
        {"0x02FFE0_Timer0", VpPlace::InArea, VpKind::Number32},
        {"0x02FFE2", VpPlace::OffStep, VpKind::Number32},
        {"0x030008", VpPlace::InArea, VpKind::Number64},
        {"0x030004", VpPlace::OffStep, VpKind::Number64},
        {"0x000000-BUFF", VpPlace::InArea, VpKind::String},
        {"0x000040", VpPlace::NoArea, VpKind::Number16},
        {"0x000100", VpPlace::InArea, VpKind::String},
        {"0x000101", VpPlace::OffStep, VpKind::String},
        {"0x040003_(16x8)", VpPlace::InArea, VpKind::Bitmap},
        {"0x05DFFE", VpPlace::NoArea, VpKind::Number16},
        {"0x06a000_(array=5)", VpPlace::InArea, VpKind::Graph},
        {"0x06F000", VpPlace::NoArea, VpKind::Number16},
        {"0x070000", VpPlace::NoArea, VpKind::Number16},
        {"0x999999", VpPlace::NoArea, VpKind::Number16},
        {"0xFFFF21-Backlight", VpPlace::InArea, VpKind::Number16},
        // The hex form alone names a place.
        {"4:0x0008", VpPlace::NoHexForm, VpKind::Number16},
        {"0x0800", VpPlace::NoHexForm, VpKind::Number16},
        {"0xFFFF", VpPlace::NoHexForm, VpKind::Number16},
        {"0x08zz10", VpPlace::NoHexForm, VpKind::Number16},
        {"0X080010", VpPlace::InArea, VpKind::Number16},
        {"Speed", VpPlace::NoHexForm, VpKind::Number16},
    };
    for (const auto& c : cases) {
        VpKind kind = VpKind::Number16;
        // Read as UTF-8 because one of the texts meaning no VP is not ASCII.
        EXPECT_EQ(PlaceOfVp(QString::fromUtf8(c.text), &kind), c.place) << c.text;
        EXPECT_EQ(kind, c.kind) << c.text;
    }
    // The kind argument may be left out.
    EXPECT_EQ(PlaceOfVp(QStringLiteral("0x080010")), VpPlace::InArea);
}

// The last value is the last start at which a whole step still fits: 0x02FFBC plus 4 is 0x02FFC0,
// and 0x01FF80 plus 128 is 0x020000, where the next area begins.
TEST(VpAddressForms, BoundsOfEachArea)
{
    const struct {
        VpKind kind;
        uint32_t first, last, step;
    } cases[] = {
        {VpKind::String, 0x000080, 0x01FF80, 128}, {VpKind::Number32, 0x020000, 0x02FFBC, 4},
        {VpKind::Number64, 0x030000, 0x03FFF8, 8}, {VpKind::Bitmap, 0x040000, 0x05DFFD, 1},
        {VpKind::Graph, 0x060000, 0x06EFFE, 1},    {VpKind::Number16, 0x080000, 0x08FFFE, 2},
    };
    for (const auto& c : cases) {
        // Zeroed for each row, so a bound left unwritten cannot pass with the value of the row
        // before.
        uint32_t first = 0, last = 0, step = 0;
        VpAreaBounds(c.kind, &first, &last, &step);
        EXPECT_EQ(first, c.first) << int(c.kind);
        EXPECT_EQ(last, c.last) << int(c.kind);
        EXPECT_EQ(step, c.step) << int(c.kind);
    }
}

// A VP text as people type it: an input method's full-width forms are the
// ASCII forms they show (the suffix kept as typed), and an area number one
// past the end of its area names no VP, where it would otherwise be the
// first VP of the next area. The last number of each area names its VP.
TEST(VpAddressForms, TypedTextsInFullWidthFormsAndPastTheEndOfTheirArea)
{
    // The limit tested is that of the area form, not the narrower one of VpAreaBounds: 1:0x7FFF
    // gives 0x02FFFE and is accepted, while 1:0x8000 would double to 0x10000 and land on 0x030000
    // in area 6. Hex digits keep their case, but the prefix becomes a lowercase 0x.
    const struct {
        const char* typed;
        const char* hex; // nullptr: names no VP
    } cases[] = {
        {"０ｘ０８００１０", "0x080010"},
        {"０Ｘ０６ａ０００", "0x06a000"},
        {"４：０ｘ０００８", "0x080010"},
        {"４:0x０００８－Ｓｐｅｅｄ", "0x080010－Ｓｐｅｅｄ"},
        {"\u3000０ｘ０８００１０\u3000", "0x080010"},
        {"＃：０ｘＦ４０３", "0xFFFF21"},
        {"０ｘ０８００１Ｇ", nullptr},
        {"０ｘ０８００１０Ａ", nullptr},
        // The last VP of each area, and one past it.
        {"0:0xFFFF", "0x01FFFE"}, {"1:0x7FFF", "0x02FFFE"}, {"1:0x8000", nullptr},
        {"6:0x7FFF", "0x03FFFE"}, {"6:0x8000", nullptr},   {"2:0xFFFF", "0x05FFFE"},
        {"3:0xFFFF", "0x06FFFF"}, {"4:0x7FFF", "0x08FFFE"}, {"4:0x8000", nullptr},
        {"4:0xFFFF-Speed", nullptr}, {"１：０ｘ８０００", nullptr},
    };
    for (const auto& c : cases) {
        QString hex;
        EXPECT_EQ(VpHexFormOfTypedText(QString::fromUtf8(c.typed), &hex), c.hex != nullptr) << c.typed;
        // For a refused text only the return value is checked; the content of hex is left open.
        if (c.hex)
            EXPECT_EQ(hex, QString::fromUtf8(c.hex)) << c.typed;
    }
}

} // namespace vp_address_forms_test

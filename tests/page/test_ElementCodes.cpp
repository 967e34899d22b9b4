/*
 * Checks the lookups that turn setting texts, VP addresses and element fields into numeric codes,
 * widths and patterns. Each test runs over a table of inputs with their expected results,
 * including spellings that match no entry and so show the fallback value. Where the answer depends
 * on several fields together, a fresh CPageElement is filled before its methods are called. The
 * page and font lookups are static and get their data from a FakePageServices object, which must
 * exist while they run.
 */
#include "page/CPageElement.h"

#include "FakePageServices.h"

#include <gtest/gtest.h>

namespace element_codes_test {

TEST(ElementCodes, TouchActionCode)
{
    // A text without an entry gives 0, the same code as "None", so the caller cannot tell the two
    // apart.
    struct Case {
        const char* text;
        int code;
    };
    // The bit actions are numbered in sequence: bit0 is 145, so bit7 is 145 + 7 = 152. bitn has
    // its own code 159, and bit8 falls back to 0. "Keyboard RTC(PIP)" shares 12 with the other
    // pop-up keyboards, while the text without "(PIP)" has no code.
    const Case cases[] = {
        {"None", 0},
        {"none", 0},
        {"", 0},
        {"Keyboard Number", 1},
        {"Keyboard English", 2},
        {"Adjust Backlight", 3},
        {"Adjust RTC", 4},
        {"Slider Dual", 6},
        {"Listing with slider button", 8},
        {"Keyboard Password", 9},
        {"Project Selector", 10},
        {"Keyboard Chinese", 11},
        {"PIP Keyboard", 12},
        {"PIP Menu", 12},
        {"PIP Chinese Keyboard", 12},
        {"Keyboard RTC(PIP)", 12},
        {"Keyboard RTC", 0},
        {"PIP RTC", 13},
        {"VP := Value", 128},
        {"VP := Concatenate(VP,Value)", 133},
        {"VP := BUFF", 136},
        {"Esc", 138},
        {"Buf := Con(Buff,Cap/Nom(Byte0/Byte1))", 140},
        {"Byte3(VP) := Byte0(Value)", 144},
        {"bit0(VP) := LSB(Value)", 145},
        {"bit7(VP) := LSB(Value)", 152},
        {"*VP := *VP XOR Value", 153},
        {"*VP := Value,Enter", 154},
        {"Move Cursor Right", 156},
        {"VP := VP - Value, Loop", 158},
        {"bitn(VP) := LSB(Value)", 159},
        {"bit8(VP) := LSB(Value)", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TouchActionCode(QString::fromLatin1(c.text)), c.code) << c.text;
}

TEST(ElementCodes, AlignmentAndClockFormat)
{
    EXPECT_EQ(CPageElement::AlignmentCode("Left"), 0);
    EXPECT_EQ(CPageElement::AlignmentCode("Center"), 1);
    // The comparison is case-sensitive: "center" is not recognised and falls back to 0, which is
    // also the code for "Left".
    EXPECT_EQ(CPageElement::AlignmentCode("center"), 0);
    EXPECT_EQ(CPageElement::AlignmentCode("Right"), 2);
    EXPECT_EQ(CPageElement::AlignmentCode("Multi-Line Left"), 3);
    EXPECT_EQ(CPageElement::AlignmentCode("Multi-Line Right"), 5);

    struct Case {
        const char* text;
        int code;
    };
    // Case carries meaning in these formats: "MM" is 6 and "mm" is 9. "hh:mm:ss" gives 0, like
    // "HH:mm:ss".
    for (const Case& c : {Case{"HH:mm:ss", 0}, Case{"YYYY-MM-dd", 1}, Case{"YYYY-MM-dd HH:mm:ss", 2},
                          Case{"W YYYY-MM-dd", 3}, Case{"W YYYY-MM-dd HH:mm:ss", 4}, Case{"YYYY", 5}, Case{"MM", 6},
                          Case{"DD", 7}, Case{"HH", 8}, Case{"mm", 9}, Case{"ss", 10}, Case{"hh:mm:ss", 0}})
        EXPECT_EQ(CPageElement::RtcFormatCode(c.text), c.code) << c.text;
}

TEST(ElementCodes, NumberPattern)
{
    // The integer and decimal texts are joined by a point, and the suffix number adds "#" for 1,
    // "F" for 2 and nothing for 0 or 3.
    struct Case {
        const char* integer;
        const char* decimal;
        int suffix;
        const char* pattern;
    };
    // "Auto" and its Chinese form become "0" in the pattern. The lower-case "auto" is not
    // recognised and is copied as it stands, giving "auto.1".
    for (const Case& c : {Case{"Auto", "0", 0, "0.0"}, Case{"5", "2", 1, "5.2#"}, Case{"自动", "3", 2, "0.3F"},
                          Case{"auto", "1", 3, "auto.1"}}) {
        CPageElement e;
        e.m_strNumberInteger = QString::fromUtf8(c.integer);
        e.m_strNumberDecimal = c.decimal;
        e.m_uValue = c.suffix;
        EXPECT_EQ(e.FormatNumberPattern(), c.pattern) << c.integer;
    }
}

TEST(ElementCodes, NumberDataTypeAndWidths)
{
    // The last three columns are separate answers drawn from different fields. At mode 0 the width
    // follows the address type and the bits follow the address, so 0x030010 is 64 or 16 wide
    // depending on its type but has 32 bits both times.
    struct Case {
        int mode;
        const char* address;
        const char* sign;
        const char* addressType;
        int dataType;
        int width;
        int bits;
    };
    // Modes 16, 32 and 64 set width and bits themselves, whatever the address type says. Modes 128
    // and 8 give width 16 and 0 bits. Float wins over the address and yields 4, and the sign texts
    // are matched without regard to case.
    const Case cases[] = {
        {0, "0x080010", "unsigned", "VP_N16", 128, 16, 16},
        {0, "0x080010", "Signed", "16 bit number", 0, 16, 16},
        {0, "0x010000", "Unsigned", "VP_N32", 1, 32, 32},
        {0, "0x000010", "Unsigned", "VP_N64", 3, 64, 32},
        {0, "0x020010", "Unsigned", "32 bit number", 129, 32, 32},
        {0, "0x030010", "Unsigned", "VP_N64", 130, 64, 32},
        {0, "0x030010", "FLOAT", "VP_N16", 4, 16, 32},
        {16, "None", "Unsigned", "VP_N64", 128, 16, 16},
        {32, "None", "Signed", "VP_N16", 1, 32, 32},
        {64, "None", "Unsigned", "VP_N16", 130, 64, 64},
        {128, "None", "Unsigned", "VP_N16", 3, 16, 0},
        {8, "None", "Unsigned", "VP_N64", 1, 16, 0},
    };
    for (const Case& c : cases) {
        CPageElement e;
        e.m_wVPMode = static_cast<uint16_t>(c.mode);
        e.m_strAddress = c.address;
        e.m_strDateFormat = c.sign;
        e.m_strAddressType = c.addressType;
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.mode).arg(c.address, c.sign).toStdString());
        EXPECT_EQ(e.GetNumberDataType(), c.dataType);
        EXPECT_EQ(e.GetVpWidth(), c.width);
        EXPECT_EQ(e.GetVpBitsFromAddress(), c.bits);
    }
}

TEST(ElementCodes, VpAreaType)
{
    // The two hex digits after the prefix choose the area, in pairs for most types: 00 and 01 are
    // STR, 08 and 09 are N16. Either case of the prefix is accepted, and a text too short to be a
    // full address gives an empty type.
    struct Case {
        const char* address;
        const char* type;
    };
    for (const Case& c : {Case{"0x000010", "STR"}, Case{"0x01ffff", "STR"}, Case{"0x020004", "N32"},
                          Case{"0x030000", "N64"}, Case{"0x040000", "BITMAP"}, Case{"0x050000", "BITMAP"},
                          Case{"0x060000", "GRAPH"}, Case{"0x070010", "GRAPH"}, Case{"0x080010", "N16"},
                          Case{"0x090010", "N16"}, Case{"0XFF0010", "SYS"}, Case{"0xFF0010", "SYS"},
                          Case{"0X08", ""}, Case{"None", ""}, Case{"0x6", ""}, Case{"", ""}})
        EXPECT_EQ(CPageElement::GetVpAreaType(c.address), c.type) << c.address;
}

TEST(ElementCodes, PageAndFontNumbers)
{
    // Never passed to the calls below, yet it supplies their pages and fonts, so it has to stay in
    // scope until the last lookup.
    FakePageServices project;
    project.pages = {{"PG0004", 4}};
    project.fonts = {{51, "Font 51"}, {12, "--x32 ASCII (VW)"}};
    // The part before the dash is looked up. PG0005 is not in the list and gives -1.
    EXPECT_EQ(CPageElement::PageNumberOf("PG0004-Main"), 4);
    EXPECT_EQ(CPageElement::PageNumberOf("PG0005"), -1);
    EXPECT_EQ(CPageElement::FontIndexOf("--x32 ASCII (VW)"), 12);
    // An unknown font name falls back to index 6 and not to an error value.
    EXPECT_EQ(CPageElement::FontIndexOf("Nothing"), 6);
}

} // namespace element_codes_test

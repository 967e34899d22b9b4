// The text forms of the script's codes and Modbus addresses, the Modbus
// length a VP span fills, and the number forms of the files.
#include "script/ScriptCodes.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace script_codes_test {

TEST(ScriptCodes, FormattersAndParsersOfTheCodeTables)
{
    struct Case {
        QString (*format)(int);
        int (*parse)(QStringView);
        // The position of a text is its code: "Write" stands at index 3, so the formatter must
        // give it for 3 and the parser must give 3 back.
        QStringList texts;
    };
    const Case cases[] = {
        {CommandText, ParseCommand, {"Read", "BLCtrl", "BeepCtrl", "Write"}},
        {ConditionText, ParseCondition, {"always", ">", "==", "<", "!=", ">=", "<="}},
        {DataTypeText, ParseDataType, {"N16", "N32", "N64", "G16"}},
        {ModbusAreaText, ParseModbusArea, {"Coil_0x", "Input_1x", "Input_Reg_3x", "Holding_Reg_4x"}},
    };
    for (const Case& c : cases) {
        for (int code = 0; code < c.texts.size(); ++code) {
            EXPECT_EQ(c.format(code), c.texts[code]);
            EXPECT_EQ(c.parse(c.texts[code]), code) << c.texts[code].toStdString();
        }
        // Both -1 and the first code past the table must give an empty text, so a bad code can't
        // read beyond the table's ends.
        EXPECT_EQ(c.format(-1), QString());
        EXPECT_EQ(c.format(int(c.texts.size())), QString());
        EXPECT_EQ(c.parse(u""), -1);
        EXPECT_EQ(c.parse(QString(c.texts[0] + " ")), -1) << "the whole text is compared";
    }
}

TEST(ScriptCodes, CommandAndConditionInAnyCaseTypeAndAreaExactly)
{
    EXPECT_EQ(ParseCommand(u"READ"), kScriptRead);
    EXPECT_EQ(ParseCommand(u"Write"), kScriptWrite);
    EXPECT_EQ(ParseCommand(u"blctrl"), kScriptBLCtrl);
    EXPECT_EQ(ParseCommand(u"BEEPctrl"), kScriptBeepCtrl);
    EXPECT_EQ(ParseCommand(u"delay"), -1);
    EXPECT_EQ(ParseCondition(u"ALWAYS"), kConditionAlways);
    EXPECT_EQ(ParseCondition(u"=>"), -1);
    // Types and areas differ from commands and conditions here: "N16" has the code 0, "n16" has
    // none.
    EXPECT_EQ(ParseDataType(u"n16"), -1);
    EXPECT_EQ(ParseModbusArea(u"coil_0x"), -1);
}

TEST(ScriptCodes, ModbusAddressForms)
{
    struct Case {
        uint32_t address;
        int area;
        const char* text;
    };
    // The digit above the low 16 bits picks the area, and the area codes don't match it: 0x3ABCD
    // is area 2 and is written "3x:0xABCD". The block from 0x20000 to 0x2FFFF belongs to no area.
    const Case cases[] = {
        {0x00000, 0, "0x:0x0000"},   {0x0FFFF, 0, "0x:0xFFFF"},   {0x10000, 1, "1x:0x0000"},
        {0x1FFFF, 1, "1x:0xFFFF"},   {0x20000, -1, ""},           {0x25000, -1, ""},
        {0x2FFFF, -1, ""},           {0x30000, 2, "3x:0x0000"},   {0x3ABCD, 2, "3x:0xABCD"},
        {0x40010, 3, "4x:0x0010"},   {0x4FFFF, 3, "4x:0xFFFF"},   {0x50000, -1, ""},
        {0xFFFFFFFF, -1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModbusAreaOf(c.address), c.area) << std::hex << c.address;
        EXPECT_EQ(ModbusAddressText(c.address), QString(c.text)) << std::hex << c.address;
        // An address in no area has an empty text, which can't lead back to the address.
        if (c.area >= 0) {
            EXPECT_EQ(ParseModbusAddress(QString(c.text)), c.address) << c.text;
        }
    }
    EXPECT_EQ(ParseModbusAddress(u"4x:0x0010"), 0x40010);
    EXPECT_EQ(ParseModbusAddress(u"2x:0x0001"), -1);
    EXPECT_EQ(ParseModbusAddress(u"5x:0x0001"), -1);
    EXPECT_EQ(ParseModbusAddress(u"4x:16"), 0x40010) << "decimal after the prefix";
    // 0x12345 loses its leading 1 and becomes 0x2345; without the cut it would land in the area of
    // "1x".
    EXPECT_EQ(ParseModbusAddress(u"0x:0x12345"), 0x02345) << "cut to 16 bits";
    EXPECT_EQ(ParseModbusAddress(u"3x:"), 0x30000) << "no number is 0";
    EXPECT_EQ(ParseModbusAddress(u"4x"), -1);
    EXPECT_EQ(ParseModbusAddress(u""), -1);

    EXPECT_EQ(ModbusAreaBase(0), 0u);
    EXPECT_EQ(ModbusAreaBase(1), 0x10000u);
    EXPECT_EQ(ModbusAreaBase(2), 0x30000u);
    EXPECT_EQ(ModbusAreaBase(3), 0x40000u);
    EXPECT_EQ(ModbusAreaBase(4), 0xFFFFFu);
    EXPECT_EQ(ModbusAreaBase(-1), 0xFFFFFu);
    EXPECT_EQ(ModbusAddressFrom(5, 3), 0x40005u);
    EXPECT_EQ(ModbusAddressFrom(5, 2), 0x30005u);
    // The offset isn't added to the refused base: the result is 0xFFFFF itself, not 0x100004, so
    // callers can compare with one value.
    EXPECT_EQ(ModbusAddressFrom(5, 7), 0xFFFFFu);
}

TEST(ScriptCodes, ModbusLengthOfAVpSpan)
{
    struct Case {
        int type, area, vplen, length;
    };
    // The length is VPs times registers per VP (N16 and G16 take 1, N32 takes 2, N64 takes 4),
    // times 16 on the bit areas. So 10 N32 VPs need 20 registers or 10 * 2 * 16 = 320 coils. A
    // vplen of 0 counts as 1, and an area outside 0 to 3 gives -1.
    const Case cases[] = {
        {kScriptN32, kModbusHoldingReg, 10, 20},  {kScriptN32, kModbusCoil, 10, 320},
        {kScriptN64, kModbusInput, 3, 192},       {kScriptN16, kModbusInputReg, 7, 7},
        {kScriptG16, kModbusHoldingReg, 5, 5},    {kScriptG16, kModbusCoil, 2, 32},
        {kScriptN64, kModbusHoldingReg, 0, 4},    {kScriptN16, kModbusCoil, 0, 16},
        {kScriptN16, 4, 3, -1},                   {kScriptN16, -1, 3, -1},
    };
    for (const Case& c : cases) {
        _tScriptMapObj m;
        m.type = static_cast<uint8_t>(c.type);
        // -1 becomes 255 in this 8-bit field, so the last case checks a code far above the table
        // and not a negative one.
        m.mbType = static_cast<uint8_t>(c.area);
        m.vplen = static_cast<uint16_t>(c.vplen);
        EXPECT_EQ(ModbusLengthFor(m), c.length) << c.type << " " << c.area << " " << c.vplen;
    }
}

TEST(ScriptCodes, NumbersAreDecimalOrHexAfter0x)
{
    struct Case {
        const char* text;
        int64_t value;
    };
    // Reading stops at the first character that doesn't fit, so "12abc" is 12 and "0xg" is 0. A
    // leading zero doesn't mean octal: "010" is ten.
    const Case cases[] = {
        {"0x080000", 0x080000}, {"524288", 524288}, {"0X1f", 31},     {"  -12", -12},  {"+7", 7},
        {"010", 10},            {"12abc", 12},      {"abc", 0},       {"", 0},         {"0x", 0},
        {"-0x10", -16},         {"0xg", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScriptNumber(QString(c.text)), c.value) << c.text;
        EXPECT_EQ(ScriptNumber64(QString(c.text)), c.value) << c.text;
    }
    EXPECT_EQ(ScriptNumber(u"5000000000"), INT32_MAX) << "clamped as the 32-bit reader does";
    EXPECT_EQ(ScriptNumber64(u"5000000000"), INT64_C(5000000000));
    EXPECT_EQ(ScriptNumber64(u"-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(ScriptNumber64(u"99999999999999999999999"), INT64_MAX);
    EXPECT_EQ(ScriptNumber64(u"-99999999999999999999999"), INT64_MIN);
}

TEST(ScriptCodes, HexTexts)
{
    EXPECT_EQ(VpAddressText(0x08000A), "0x08000A");
    // The last argument picks the case of the digits; the count before it is a minimum width,
    // filled up with zeros.
    EXPECT_EQ(HexText(0x08000A, 6, false), "0x08000a");
    EXPECT_EQ(HexText(0x40001, 5), "0x40001");
    EXPECT_EQ(HexText(0x10, 5), "0x00010");
    EXPECT_EQ(HexText(0x1234567, 5), "0x1234567") << "a wider value keeps all its digits";
    EXPECT_EQ(HexText(0, 4), "0x0000");
    EXPECT_EQ(HexText(0xFFFFFFFF, 6), "0xFFFFFFFF");
}

} // namespace script_codes_test

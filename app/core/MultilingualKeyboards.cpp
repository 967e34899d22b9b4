// Texts of the UI text table's keyboards and PIP area: the keyboard-call,
// VP-operation and key-operation options of touch elements, by number. The
// English texts are also the keys an element stores.
#include "app/core/CMultilingual.h"

namespace {
// clang-format off
const CMultilingual::TextRow kRows[] = {
    {1, "PIP Menu", "PIP菜单"},
    {2, "PIP Keyboard", "PIP键盘"},
    {3, "PIP Number Keyboard", "PIP数字键盘"},
    {4, "PIP RTC", "PIP时钟设定"},
    {5, "PIP Chinese Keyboard", "PIP中文键盘"},
    {6, "Keyboard Number", "数字键盘"},
    {7, "Keyboard Number(PIP)", "数字键盘(PIP)"},
    {8, "Keyboard Password", "密码键盘"},
    {9, "Keyboard English", "英文键盘"},
    {10, "Keyboard English(PIP)", "英文键盘(PIP)"},
    {11, "Keyboard Chinese", "中文键盘"},
    {12, "Adjust Backlight", "背光设定"},
    {13, "Adjust RTC", "日期时钟设定"},
    {14, "Slider Single", "单杆数值输入"},
    {15, "Slider Dual", "双杆数值输入"},
    {16, "Listing", "列表显示"},
    {17, "Listing with slider button", "可滑动列表显示"},
    {18, "Keyboard Password(PIP)", "密码键盘(PIP)"},
    {19, "Keyboard RTC(PIP)", "RTC键盘(PIP)"},
    {20, "VP := Value", "VP := Value"},
    {21, "VP := VP + Value", "VP := VP + Value"},
    {22, "VP := VP - Value", "VP := VP - Value"},
    {23, "VP := VP * Value", "VP := VP * Value"},
    {24, "VP := VP / Value", "VP := VP / Value"},
    {25, "*VP := *VP XOR Value", "*VP := *VP XOR Value"},
    {26, "VP := VP + Value, Loop", "VP := VP + Value, Loop"},
    {27, "VP := VP - Value, Loop", "VP := VP - Value, Loop"},
    {28, "Byte0(VP) := Byte0(Value)", "Byte0(VP) := Byte0(Value)"},
    {29, "Byte1(VP) := Byte0(Value)", "Byte1(VP) := Byte0(Value)"},
    {30, "Byte2(VP) := Byte0(Value)", "Byte2(VP) := Byte0(Value)"},
    {31, "Byte3(VP) := Byte0(Value)", "Byte3(VP) := Byte0(Value)"},
    {32, "bit0(VP) := LSB(Value)", "bit0(VP) := LSB(Value)"},
    {33, "bit1(VP) := LSB(Value)", "bit1(VP) := LSB(Value)"},
    {34, "bit2(VP) := LSB(Value)", "bit2(VP) := LSB(Value)"},
    {35, "bit3(VP) := LSB(Value)", "bit3(VP) := LSB(Value)"},
    {36, "bit4(VP) := LSB(Value)", "bit4(VP) := LSB(Value)"},
    {37, "bit5(VP) := LSB(Value)", "bit5(VP) := LSB(Value)"},
    {38, "bit6(VP) := LSB(Value)", "bit6(VP) := LSB(Value)"},
    {39, "bit7(VP) := LSB(Value)", "bit7(VP) := LSB(Value)"},
    {40, "bitn(VP) := LSB(Value)", "bitn(VP) := LSB(Value)"},
    {41, "BUFF := VP", "BUFF := VP"},
    {42, "VP := BUFF", "VP := BUFF"},
    {43, "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))", "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))"},
    {44, "VP := Concatenate(VP,Value)", "VP := 连接(VP,Value)"},
    {45, "VP := DelLastChar(VP)", "VP := 删除尾字符(VP)"},
    {46, "*VP := Value,Enter", "*VP := Value,Enter"},
    {47, "CapLock", "CapLock"},
    {48, "Move Cursor Left", "光标左移"},
    {49, "Move Cursor Right", "光标右移"},
    {50, "Esc", "Esc"},
    {51, "Enter", "Enter"},
};
// clang-format on
} // namespace

// Hands out a view of the static array above, so nothing is copied and the span stays valid for
// the whole run. Its length follows the array, so a new row needs no count changed elsewhere. The
// numbers run from 1 to 51 without a gap and mean something only within this area: 1 is "PIP Menu"
// here but "&File" among the menus. Since elements store the English text, rewording it would
// leave stored keys that no longer match their row, while the Chinese column can be reworded
// freely. Rows 20 to 43 read the same in both languages; row 44 translates only the operation's
// name.
std::span<const CMultilingual::TextRow> KeyboardTextRows() { return kRows; }

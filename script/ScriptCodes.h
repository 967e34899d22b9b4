#pragma once
// The text forms of the script's coded fields and of Modbus addresses, and
// the number forms its files and grids use. A formatter gives an empty text
// for a code outside its table; a parser compares the whole text and gives
// -1 for any text outside its table.
#include "script/ScriptRecords.h"

#include <QString>
#include <QStringView>

#include <cstdint>

QString CommandText(int cmd);           // "Read", "BLCtrl", "BeepCtrl", "Write"
int ParseCommand(QStringView text);     // any case
QString ConditionText(int condition);   // "always", ">", "==", "<", "!=", ">=", "<="
int ParseCondition(QStringView text);   // any case
QString DataTypeText(int type);         // "N16", "N32", "N64", "G16"
int ParseDataType(QStringView text);    // exact
QString ModbusAreaText(int area);       // "Coil_0x", "Input_1x", "Input_Reg_3x", "Holding_Reg_4x"
int ParseModbusArea(QStringView text);  // exact

// The area of a Modbus address, 0 to 3; -1 outside every area.
int ModbusAreaOf(uint32_t address);
// 0, 0x10000, 0x30000, 0x40000; kModbusNoArea for another code.
uint32_t ModbusAreaBase(int area);
// The number placed into the area; kModbusNoArea for another code.
uint32_t ModbusAddressFrom(uint32_t number, int area);
// The area form, "4x:0x0010"; empty outside every area.
QString ModbusAddressText(uint32_t address);
// The address of an area form: the two-character prefix "0x", "1x", "3x"
// or "4x", any third character, then a number (decimal, or hexadecimal
// after "0x") cut to 16 bits; -1 for any other prefix. A text without a
// number gives the area's first address.
int64_t ParseModbusAddress(QStringView text);

// The 16-bit units of one VP of a data type: 1, 2, 4, and 1 for G16.
int ScriptUnitsPerVp(int type);
// The Modbus length that `vpCount` VPs of a type fill in an area: 16 bits
// per unit in the bit areas, one register per unit in the register areas; a
// count of 0 gives the length of one VP; -1 for an area that is none.
int ModbusLengthFor(int type, int area, int vpCount);
// The same for a map object or VP entry (its type, area and vplen).
int ModbusLengthFor(const _tScriptMapObj& record);

// Numbers as the script's files and grids write them: leading blanks, an
// optional sign, then decimal digits, or hexadecimal digits after "0x",
// up to the first other character; 0 when there are none. The first is
// clamped to 32 bits, the second to 64.
int32_t ScriptNumber(QStringView text);
int64_t ScriptNumber64(QStringView text);

// "0x" and the hexadecimal digits of the value, at least `width` of them
// (at most 8), upper case unless asked otherwise: printf's "0x%0*X".
QString HexText(uint32_t value, int width, bool upper = true);
// "0x%06X", the form of a VP address.
QString VpAddressText(uint32_t vpaddr);

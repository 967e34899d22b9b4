#pragma once
// The records of the module's Modbus master script: the settings, the map
// objects (a span of VPs tied to a span of coils, inputs or registers of one
// slave) and the logic objects (one command with its condition, in the
// global section or in the section of one page). The same records serve as
// the editor's VP entries (a map record made from one project VP) and page
// entries (a logic record that only carries a page number).
#include <QString>

#include <cstdint>

// VP data types of a map object.
enum ScriptDataType : uint8_t {
    kScriptN16 = 0, // 16-bit number VPs
    kScriptN32 = 1, // 32-bit number VPs
    kScriptN64 = 2, // 64-bit number VPs
    kScriptG16 = 3, // the project's VP arrays
};

// Modbus area codes; the area sits in the upper bits of a Modbus address.
enum ModbusArea : uint8_t {
    kModbusCoil = 0,         // "Coil_0x", 0x00000 to 0x0FFFF, lengths in bits
    kModbusInput = 1,        // "Input_1x", 0x10000 to 0x1FFFF, bits
    kModbusInputReg = 2,     // "Input_Reg_3x", 0x30000 to 0x3FFFF, registers
    kModbusHoldingReg = 3,   // "Holding_Reg_4x", 0x40000 to 0x4FFFF, registers
};
// The base (and the address) given for a code that is no area.
constexpr uint32_t kModbusNoArea = 0xFFFFF;

enum ScriptCommand : uint8_t { kScriptRead = 0, kScriptBLCtrl = 1, kScriptBeepCtrl = 2, kScriptWrite = 3 };

enum ScriptCondition : uint8_t {
    kConditionAlways = 0,
    kConditionGreater = 1,      // ">"
    kConditionEqual = 2,        // "=="
    kConditionLess = 3,         // "<"
    kConditionNotEqual = 4,     // "!="
    kConditionGreaterEqual = 5, // ">="
    kConditionLessEqual = 6,    // "<="
};

// The operand of BLCtrl, BeepCtrl and Write.
enum ScriptValueType : uint8_t { kValueConst = 0, kValueVariable = 1 };

// Identifiers of VP entries, map objects and logic objects count from here.
constexpr uint32_t kScriptFirstId = 10000;
// The section of a logic object: the global one, or a page 0 to 9999.
constexpr int kScriptGlobalSection = -1;
constexpr int kScriptLastPage = 9999;
// A label holds at most this many characters; longer texts are cut.
constexpr int kScriptLabelMax = 127;

inline bool IsScriptSection(int page) { return page == kScriptGlobalSection || (page >= 0 && page <= kScriptLastPage); }

// The settings, kept as the attributes of the root element.
struct _tScriptConfig {
    uint16_t interval = 100;  // page execution interval, ms (100 to 65535)
    uint8_t ReadInputMode = 0; // discrete inputs read as 0 bits, 1 words
    uint8_t SlaveID = 1;      // default slave ID (1 to 247)
    uint16_t EnRTC = 0;       // RTC calibration, hours (0 to 10000)
    uint16_t cmdintime = 2;   // command execution interval, ms (1 to 65535)

    bool operator==(const _tScriptConfig&) const = default;
};

struct _tScriptMapObj {
    uint32_t id = 0;
    uint8_t type = kScriptN16;   // ScriptDataType
    uint32_t vpaddr = 0;         // first VP of the span (byte address)
    uint16_t vplen = 0;          // VPs in the span
    uint8_t mbType = kModbusCoil; // ModbusArea of mbaddr
    uint32_t mbaddr = 0;         // first Modbus address of the span
    uint16_t mblen = 0;          // Modbus length, bits or registers by the area
    uint16_t mblenMax = 0;       // what the VP span fills; never stored in a file
    uint8_t slaveID = 0;
    QString label;

    bool operator==(const _tScriptMapObj&) const = default;
};

struct _tScriptLgcObj {
    uint32_t id = 0;
    uint8_t cmd = kScriptRead;             // ScriptCommand
    uint8_t condition = kConditionAlways;  // ScriptCondition
    uint32_t vpaddr_condition = 0;         // VP the condition compares
    int64_t value_condition = 0;           // value it compares with
    uint8_t slaveID = 0;                   // Read
    uint32_t addr = 0;                     // Read: Modbus address; Write: VP address
    uint16_t vplen = 0;
    uint8_t value_type = kValueConst;      // ScriptValueType
    int64_t constValue = 0;                // operand when const
    uint32_t vpaddr_val = 0;               // operand VP when variable
    int16_t page = kScriptGlobalSection;   // section
    uint16_t mblen = 0;                    // Read
    QString label;
    bool exported = false;                 // taken into a Read group during an export

    bool operator==(const _tScriptLgcObj&) const = default;
};

// The label field's text: at most kScriptLabelMax characters, never ending
// in half a surrogate pair.
inline QString ScriptLabel(const QString& text)
{
    if (text.size() <= kScriptLabelMax)
        return text;
    QString cut = text.left(kScriptLabelMax);
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

#pragma once
// The texts of the script editor: the numbers of those the UI text table
// carries, and the editor's own messages that it does not, in the language
// of the editor settings.
#include <QString>

// Dialog-area texts of the UI text table.
enum ScriptDialogText : int {
    kTextEditorCaption = 224,     // "Modbus Product Script Editor"
    kTextScript = 225,            // "Script"
    kTextAddressMapping = 226,    // "Address Mapping"
    kTextLogicalProcessing = 227, // "Logical Processing"
    kTextOperationPage = 228,
    kTextModbusType = 229,
    kTextModbusAddress = 230,
    kTextSlaveId = 231,
    kTextModbusLen = 232,
    kTextVpLen = 233,
    kTextLabel = 234,
    kTextPerformRange = 235,
    kTextPerformOperation = 236,
    kTextPerformCondition = 237,
    kTextConditionVariable = 238,
    kTextConditionValue = 239,
    kTextOperationVariable = 240,
    kTextOperationValue = 241,
    kTextOperationValueType = 242,
    kTextAskSave = 243,           // "Save Current Script Content ?"
    kTextAskClear = 244,          // "Clear Current Script Content ?"
    kTextScriptConfig = 245,
    kTextPageInterval = 246,
    kTextReadMode = 247,
    kTextDefaultSlaveId = 248,
    kTextRtcCalibration = 249,
    kTextCommandInterval = 250,
    kTextBit = 251,
    kTextWord = 252,
};
// Property-grid-area texts of the UI text table.
enum ScriptGridText : int {
    kGridVpAddress = 25, // "VP Address"
    kGridVpResource = 83, // "VP Resource"
};

enum class ScriptText {
    FileUnreadable, // %s the file, %s why
    NotAScript,     // %s the file, %s why
    SaveFailed,     // %s the file, %s why
    ExportFailed,   // %s the file, %s why
    UnreadableKept, // %s the file
    UnreadableSetAside, // %s the file, %s its last copy
    NoNameForLastCopy,  // %s the file
    WrittenAnewSetAside, // %s the file, %s its last copy
};

// The text with its "%s" filled in order.
QString GetScriptText(ScriptText text, const QString& a = QString(), const QString& b = QString());

#pragma once
// The output lines of the resource tables that are texts of the UI text
// table, by their slot among the output messages, in the current language
// (English or Simplified Chinese).
#include <QString>

enum OutputTextSlot : int {
    kTextCannotImport = 12,       // "ERROR:Can not import."
    kTextMaxIcons = 14,           // "ERROR:Import failed! Maximum number of icons is %d."
    kTextImportFailed = 15,       // "ERROR:Import failed!"
    kTextTooSmall = 34,           // "ERROR:%s too small"
    kTextImportOk = 35,           // "SUCCESS:Import %s OK"
    kTextImportResized = 36,      // "WARNING:Import %s resized"
    kTextReplaceIconFailed = 37,  // "ERROR:Replace Icon Failed!"
    kTextReplaceSucceed = 38,     // "SUCCESS:Replace succeed!"
    kTextReplaceFailed = 39,      // "ERROR:Replace failed!"
    kTextTooSmallReplace = 40,    // "ERROR:%s too small,Replace failed!"
    kTextSaveSucceed = 41,        // "SUCCESS:Save succeed"
    kTextFailed = 66,             // "ERROR:Failed!"
    kTextImageTooLarge = 82,      // "Image size is too large."
};

// The text of the slot in the language of the editor settings (0 English,
// 1 Chinese); empty for a slot not listed above.
QString OutputText(OutputTextSlot slot);
QString OutputText(OutputTextSlot slot, int language);
// The same with its one "%s" or "%d" filled in.
QString OutputText(OutputTextSlot slot, const QString& argument);

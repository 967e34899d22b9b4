#pragma once
// The output lines of the resource tables, by their number among the
// output messages of the UI text table, in the language in force.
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
    kTextFileTooLarge = 71,       // "WARNING:The file size is too large! ( Max size 256K )"
    kTextFileSizeZero = 72,       // "WARNING:The file size is 0! ( Max size 256K )"
    kTextFileExists = 73,         // "ERROR:Failed! The file exists"
    kTextImageTooLarge = 82,      // "Image size is too large."
    kTextImageNotMatch = 83,      // "Image size does not match."
    kTextTooManyFrames = 123,     // "An animation holds at most 255 frames."
    kTextAnimationTooLong = 124,  // "ERROR:The animation %s has %d frames; its module file holds at most 255"
};

QString ResourceText(OutputTextSlot slot);
// The same with its one "%s" or "%d" filled in.
QString ResourceText(OutputTextSlot slot, const QString& argument);

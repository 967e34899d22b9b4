#pragma once
// The output lines of the resource tables, by their number among the
// output messages of the UI text table, in the language in force.
#include "app/core/CMultilingual.h"

#include <QImage>
#include <QSize>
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
    kTextImageTooLargeNamed = 142, // "Image size is too large: %s is %d x %d pixels; at most ..."
    kTextPictureCutShort = 143,   // "The picture %s cannot be read: it is cut short or damaged."
    kTextEntryNotPlain = OutputText::UserFileEntryNotPlain, // "ERROR:Entry %d of %s names the file \"%s\", ..."
    kTextIconLacksPicture = OutputText::IconLacksPicture,   // "the icon %d lacks its picture %s"
    kTextIndexNameUnterminated = OutputText::IndexNameUnterminated, // "WARNING:Entry %1 of %2 has no terminating zero ..."
    kTextCompileFileMissing = OutputText::CompileFileMissing, // "WARNING:%1 is not there: the module's output lacks it"
};

QString ResourceText(OutputTextSlot slot);
// The same with its one "%s" or "%d" filled in.
QString ResourceText(OutputTextSlot slot, const QString& argument);

// The refusal of a picture of `size` read from `path`, with the limits it
// passes: the largest width and height and the most pixels in all.
QString ImageTooLargeText(const QString& path, const QSize& size, int maxWidth, int maxHeight, qint64 maxPixels);
// The refusal of a picture whose header is sound but whose pixels are not
// all there.
QString PictureCutShortText(const QString& path);
// The line of an import that refuses a picture for `why` (which names the
// file): "ERROR:Can not import." and the reason, on every import alike.
QString PictureRefusedText(const QString& why);
// True when `first`, the first frame decoded from `path`, is missing, or
// the file is a bitmap that ends before its last row (the decoder makes
// such rows up without a word).
bool IsCutShortPicture(const QString& path, const QImage& first);

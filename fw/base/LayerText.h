#pragma once
// The texts this layer gives of what went wrong (a reason, a refusal, the
// name of a failed part), by number, so that they reach the user in the
// user's language although this layer knows no text table. The program
// above installs a writer that takes each text from its table; without
// one (tools and tests of this layer alone) the English text below is
// used. The markers %1, %2 … are filled with the values in one pass: a
// marker inside a value is never filled.
#include <QString>
#include <QStringList>

namespace fw {

enum class LayerText : int {
    // Files and folders.
    FileReadOnly,          // %1 the file
    CannotWrite,           // %1 the file, %2 why
    CannotReplace,         // %1 the file, %2 why
    CannotRead,            // %1 the file, %2 why
    CannotReadNoPlainFile, // %1 the file
    CannotCopy,            // %1 the source, %2 the destination, %3 why
    NoFileName,
    CannotOpen,            // %1 the folder, %2 why
    CannotOpenFolder,      // %1 the folder
    CannotRemove,          // %1 the entry, %2 why
    StagedFileNotOwn,      // %1 the staged file
    CannotMakeDurable,     // %1 the folders
    NoFolder,              // %1 the path
    CannotWriteIn,         // %1 the folder, %2 why
    CannotWriteInFolder,   // %1 the folder
    CannotBeReplaced,      // %1 the file
    IsAFolder,             // %1 the path
    GroupCommitted,
    CannotWriteFile,       // %1 the file or folder
    NewFilesNotDurable,    // %1 the folder
    IsSymbolicLink,        // %1 the path
    NotAFolder,            // %1 the path
    NoFolderGiven,
    NoParentFolderGiven,   // %1 the folder
    RootNeverDeleted,
    NotInside,             // %1 the folder, %2 the folder it should lie in
    LeadsOutside,          // %1 the folder, %2 the folder it should lie in
    WouldDeleteHome,       // %1 the folder
    LiesInside,            // %1 the destination, %2 the source
    NoStateFolder,         // %1 the folder
    CannotMakeFolderIn,    // %1 the parent folder
    NothingStaged,
    NeitherFileNorFolder,  // %1 the entry
    CannotReplaceFolder,   // %1 the folder
    CannotMake,            // %1 the folder
    NoCompleteList,        // %1 the folder
    IsMissing,             // %1 the entry
    HasAnotherSize,        // %1 the file
    IsNoPartOfIt,          // %1 the entry
    NameOutsideFolder,     // %1 what names it, %2 the name
    // The binary archive.
    ArchiveEndsEarly,      // %1 what was to be read (one of the five below), %2 the offset, %3 bytes needed, %4 left
    ArchiveData,
    ArchiveByte,
    Archive16BitValue,
    Archive32BitValue,
    Archive64BitValue,
    ArchiveTextTooLong,    // %1 the offset, %2 the characters, %3 the bytes left
    ArchiveCountTooLarge,  // %1 the count, %2 the offset, %3 the bytes left
    ArchiveClassNameInvalid, // %1 the length, %2 the offset
    ArchiveUnknownClass,   // %1 the class, %2 the offset
    ArchiveClassNotHeld,   // %1 the class, %2 the offset
    ArchiveSchema,         // %1 the class, %2 the offset, %3 its schema, %4 the one read
    ArchiveSharedObject,   // %1 the offset, %2 the object
    ArchiveClassIndex,     // %1 the index, %2 the offset
    ArchiveWrongClass,     // %1 the class, %2 the offset, %3 the class expected
    ArchiveTooDeep,        // %1 the offset
    ArchiveCannotCreate,   // %1 the class
    ArchiveEmptyEntry,     // %1 the entry, %2 the class of the list
    // ZIP archives.
    ZipNotReadable,
    ZipTooManyEntries,
    ZipDamagedDirectory,
    ZipNameNotText,
    ZipNameNotPlain,       // %1 the entry
    ZipNameTwice,          // %1 the entry
    ZipUnknownCompression, // %1 the entry
    ZipEntryTooLarge,      // %1 the entry
    ZipTooLargeTogether,
    ZipEncrypted,          // %1 the entry
    ZipCannotOpenEntry,    // %1 the entry
    ZipCannotWriteEntry,   // %1 the entry
    ZipEntryTooLong,       // %1 the entry
    ZipEntryDamaged,       // %1 the entry
    ZipWrongPassword,      // %1 the entry
    ZipDamagedOrPassword,  // %1 the entry
    ZipNoFolder,
    // XML documents.
    XmlAt,                 // %1 why, %2 the line, %3 the column
    XmlDoctype,
    XmlTooManyElements,
    XmlTooDeep,
    XmlSecondRoot,
    XmlNoRoot,
    // The parser's own reasons: %1 its English text.
    XmlNotWellFormed,
    XmlEndsEarly,
    XmlUnexpectedElement,
    // Pictures.
    BmpCutInHeaders,
    BmpCutInPixels,
    BmpSizeOutOfRange,     // %1 the width, %2 the height
    BmpHeaderForm,         // %1 the information header's size
    BmpBitCount,           // %1 the bits a pixel
    BmpCompression,        // %1 the compression
    BmpPixelsInHeaders,    // %1 the offset, %2 where the headers end
    BmpPixelsInColourTable, // %1 the offset, %2 and %3 where the colour table starts and ends
    BmpPixelsPastEnd,      // %1 the offset, %2 the file's size
    JpegSampleBits,        // %1 the bits of a sample
    PictureDoesNotLoad,    // %1 the file, %2 why
    PictureMissing,        // %1 the file
    PictureTooLarge,       // %1 the file, %2 the size
    PictureNoFrame,        // %1 the file, %2 the frame
    DecoderFileNotFound,
    DecoderInvalidDevice,
    DecoderUnsupportedFormat,
    DecoderInvalidData,
    DecoderUnknownError,
    NothingToSave,         // %1 the file
    PictureNotWritten,     // %1 the file
    // TrueType fonts.
    FontEndsInHeader,
    FontNotTrueType,
    FontNoTables,
    FontEndsInDirectory,
    FontTablePastEnd,      // %1 the table
    FontEndsInCollection,
    FreeTypeNotStarted,
    FreeTypeCannotRead,    // %1 its error
    FontNoOutlines,
    FontNoGlyphs,
    FontNoFamily,
    FontNoCharacterMap,
    FontCannotScale,
    FontGlyphUnreadable,   // %1 the glyph, %2 its error
    FileEmpty,
    FileLargerThanMegabytes, // %1 the megabytes
    // The desktop portal's colour pick.
    PortalNoColourPick,
    PortalNoAnswer,
    PortalRefused,         // %1 its own message
    // A group whose folder was moved or replaced before its commit.
    GroupFolderReplaced,   // %1 the folder
    // A field of the IP address control given a value above 255.
    IpFieldOutOfRange,     // %1 the value typed
    // A copy onto a file system that ignores case of names that differ
    // only in case.
    NamesDifferOnlyInCaseThere, // %1 the destination, %2 the names
};
constexpr int kLayerTextCount = static_cast<int>(LayerText::NamesDifferOnlyInCaseThere) + 1;

// The English text, as the program shows it in English.
constexpr const char* LayerTextEnglish(LayerText text)
{
    using T = LayerText;
    switch (text) {
    case T::FileReadOnly: return "%1 is read-only";
    case T::CannotWrite: return "Cannot write %1: %2";
    case T::CannotReplace: return "Cannot replace %1: %2";
    case T::CannotRead: return "Cannot read %1: %2";
    case T::CannotReadNoPlainFile: return "Cannot read %1: it is no plain file";
    case T::CannotCopy: return "Cannot copy %1 to %2: %3";
    case T::NoFileName: return "No file name given";
    case T::CannotOpen: return "Cannot open %1: %2";
    case T::CannotOpenFolder: return "Cannot open %1";
    case T::CannotRemove: return "Cannot remove %1: %2";
    case T::StagedFileNotOwn: return "%1 is no plain file of this user's alone";
    case T::CannotMakeDurable: return "Cannot make %1 durable";
    case T::NoFolder: return "%1 is no folder";
    case T::CannotWriteIn: return "Cannot write in %1: %2";
    case T::CannotWriteInFolder: return "Cannot write in %1";
    case T::CannotBeReplaced: return "%1 cannot be replaced";
    case T::IsAFolder: return "%1 is a folder";
    case T::GroupCommitted: return "The group is committed already";
    case T::CannotWriteFile: return "Cannot write %1";
    case T::NewFilesNotDurable: return "Cannot make the new files durable in %1";
    case T::IsSymbolicLink: return "%1 is a symbolic link";
    case T::NotAFolder: return "%1 is not a folder";
    case T::NoFolderGiven: return "No folder given";
    case T::NoParentFolderGiven: return "No parent folder given for %1";
    case T::RootNeverDeleted: return "The root folder is never deleted";
    case T::NotInside: return "%1 is not inside %2";
    case T::LeadsOutside: return "%1 leads outside %2";
    case T::WouldDeleteHome: return "%1 would delete the home folder";
    case T::LiesInside: return "%1 lies inside %2";
    case T::NoStateFolder: return "%1 is no folder a state can be staged for";
    case T::CannotMakeFolderIn: return "Cannot make a folder in %1";
    case T::NothingStaged: return "Nothing was staged";
    case T::NeitherFileNorFolder: return "%1 is neither a file nor a folder";
    case T::CannotReplaceFolder: return "Cannot replace %1";
    case T::CannotMake: return "Cannot make %1";
    case T::NoCompleteList: return "%1 holds no complete list of its files";
    case T::IsMissing: return "%1 is missing";
    case T::HasAnotherSize: return "%1 has another size";
    case T::IsNoPartOfIt: return "%1 is no part of it";
    case T::NameOutsideFolder:
        return "%1 names the file \"%2\", which lies outside its folder (a name may hold no \"/\", \"\\\" or NUL and "
               "may not be \".\" or \"..\")";
    case T::ArchiveEndsEarly: return "The file ends too early: %1 at offset %2 needs %3 bytes, %4 are left.";
    case T::ArchiveData: return "data";
    case T::ArchiveByte: return "byte";
    case T::Archive16BitValue: return "16-bit value";
    case T::Archive32BitValue: return "32-bit value";
    case T::Archive64BitValue: return "64-bit value";
    case T::ArchiveTextTooLong: return "A text at offset %1 claims %2 characters, more than the %3 bytes left in the file.";
    case T::ArchiveCountTooLarge: return "A count of %1 at offset %2 cannot be right: only %3 bytes are left in the file.";
    case T::ArchiveClassNameInvalid: return "A class name of %1 characters at offset %2 is not valid.";
    case T::ArchiveUnknownClass: return "The file names an unknown class \"%1\" at offset %2.";
    case T::ArchiveClassNotHeld: return "The file names the class \"%1\" at offset %2, which it never holds.";
    case T::ArchiveSchema: return "The class \"%1\" at offset %2 has schema %3; this program reads schema %4.";
    case T::ArchiveSharedObject:
        return "An object at offset %1 refers back to object %2; entries of this file are never shared.";
    case T::ArchiveClassIndex: return "A class index %1 at offset %2 is out of range.";
    case T::ArchiveWrongClass: return "An object of class \"%1\" at offset %2 stands where \"%3\" is expected.";
    case T::ArchiveTooDeep: return "Objects are nested too deeply at offset %1.";
    case T::ArchiveCannotCreate: return "The class \"%1\" cannot be created.";
    case T::ArchiveEmptyEntry: return "empty entry %1 in a list of %2";
    case T::ZipNotReadable: return "not a readable ZIP archive";
    case T::ZipTooManyEntries: return "too many entries";
    case T::ZipDamagedDirectory: return "damaged directory";
    case T::ZipNameNotText: return "an entry name holds a NUL or is too long";
    case T::ZipNameNotPlain: return "the entry name \"%1\" is no plain file name";
    case T::ZipNameTwice: return "the entry name \"%1\" comes twice";
    case T::ZipUnknownCompression: return "the entry \"%1\" uses an unknown compression";
    case T::ZipEntryTooLarge: return "the entry \"%1\" is too large";
    case T::ZipTooLargeTogether: return "the entries are too large together";
    case T::ZipEncrypted: return "the entry \"%1\" is encrypted";
    case T::ZipCannotOpenEntry: return "the entry \"%1\" cannot be opened";
    case T::ZipCannotWriteEntry: return "the entry \"%1\" cannot be written";
    case T::ZipEntryTooLong: return "the entry \"%1\" is longer than its directory says";
    case T::ZipEntryDamaged: return "the entry \"%1\" is damaged";
    case T::ZipWrongPassword: return "the password of the entry \"%1\" is wrong";
    case T::ZipDamagedOrPassword: return "the entry \"%1\" is damaged or the password is wrong";
    case T::ZipNoFolder: return "no folder to extract into";
    case T::XmlAt: return "%1 (line %2, column %3)";
    case T::XmlDoctype: return "a document type declaration is not accepted";
    case T::XmlTooManyElements: return "too many elements";
    case T::XmlTooDeep: return "elements nested too deeply";
    case T::XmlSecondRoot: return "a second root element";
    case T::XmlNoRoot: return "no root element";
    case T::XmlNotWellFormed: return "%1";
    case T::XmlEndsEarly: return "%1";
    case T::XmlUnexpectedElement: return "%1";
    case T::BmpCutInHeaders: return "it ends within its headers";
    case T::BmpCutInPixels: return "it ends before the last row of its pixels";
    case T::BmpSizeOutOfRange: return "its size %1x%2 is out of range";
    case T::BmpHeaderForm: return "its information header of %1 bytes is of no form that is read (12, 16, 40, 52, 56, 64, 108 or more)";
    case T::BmpBitCount: return "it states %1 bits a pixel (1, 4, 8, 16, 24 or 32 are read)";
    case T::BmpCompression: return "its compression %1 is of no form that is read (0 to 3)";
    case T::BmpPixelsInHeaders: return "its pixels are stated to start at byte %1, within its headers (%2 bytes)";
    case T::BmpPixelsInColourTable: return "its pixels are stated to start at byte %1, within its colour table (bytes %2 to %3)";
    case T::BmpPixelsPastEnd: return "its pixels are stated to start at byte %1, past its end (%2 bytes)";
    case T::JpegSampleBits: return "its %1-bit samples are not supported (8-bit ones are)";
    case T::PictureDoesNotLoad: return "\"%1\" does not load: %2";
    case T::PictureMissing: return "%1 does not exist";
    case T::PictureTooLarge: return "%1 is too large (%2 pixels)";
    case T::PictureNoFrame: return "%1 has no frame %2";
    case T::DecoderFileNotFound: return "File not found";
    case T::DecoderInvalidDevice: return "Invalid device";
    case T::DecoderUnsupportedFormat: return "Unsupported image format";
    case T::DecoderInvalidData: return "Unable to read image data";
    case T::DecoderUnknownError: return "Unknown error";
    case T::NothingToSave: return "nothing to save to %1";
    case T::PictureNotWritten: return "%1 cannot be written";
    case T::FontEndsInHeader: return "it ends inside its header";
    case T::FontNotTrueType: return "it is no TrueType or OpenType font";
    case T::FontNoTables: return "it holds no tables";
    case T::FontEndsInDirectory: return "it ends inside its table directory";
    case T::FontTablePastEnd: return "its table \"%1\" runs past the end of the file";
    case T::FontEndsInCollection: return "it ends inside its collection header";
    case T::FreeTypeNotStarted: return "FreeType cannot be started";
    case T::FreeTypeCannotRead: return "FreeType cannot read it (error %1)";
    case T::FontNoOutlines: return "it holds no outline glyphs";
    case T::FontNoGlyphs: return "it holds no glyphs";
    case T::FontNoFamily: return "it names no font family";
    case T::FontNoCharacterMap: return "it maps no characters to glyphs";
    case T::FontCannotScale: return "it cannot be scaled";
    case T::FontGlyphUnreadable: return "its glyph %1 cannot be read (error %2)";
    case T::FileEmpty: return "the file is empty";
    case T::FileLargerThanMegabytes: return "the file is larger than %1 MB";
    case T::PortalNoColourPick: return "the desktop portal offers no colour pick";
    case T::PortalNoAnswer: return "the answer of the desktop portal cannot be waited for";
    case T::PortalRefused: return "the desktop portal refused the colour pick: %1";
    case T::GroupFolderReplaced:
        return "%1 was moved, deleted or replaced by another folder or a link while its files were made: nothing "
               "was written there";
    case T::IpFieldOutOfRange:
        return "%1 is not a valid entry. Please specify a value between 0 and 255 for this field.";
    case T::NamesDifferOnlyInCaseThere:
        return "%1 is on a disk that ignores the case of names, where one file of each of these would replace the "
               "other: %2. Nothing was written there; rename one file of each first";
    }
    return "";
}

// The text in the writer's language, its markers filled.
QString TextOf(LayerText text, const QStringList& values = {});

// `text` with %1 … %9 replaced by the values in one pass; a marker beyond
// the values stays.
QString FillNumberedMarkers(const QString& text, const QStringList& values);

// The writer the program installs: the text of `text` in the user's
// language with its values filled; nullptr goes back to English.
using LayerTextWriter = QString (*)(LayerText text, const QStringList& values);
void SetLayerTextWriter(LayerTextWriter writer);

} // namespace fw

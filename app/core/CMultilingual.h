#pragma once
// The UI text table: every text a window, menu, tooltip, property grid,
// message box or output line shows, in the language in force. A text is
// named by its area and its number within the area; each area's English
// and Chinese texts are one table in its own source file.
#include "fw/base/LayerText.h"

#include <QString>

#include <array>
#include <span>
#include <vector>

enum class TextArea : int {
    AccessKeys = 0, // menu access-key suffixes, one per letter
    Menus,
    Toolbar,        // toolbar and element names
    ResourceTree,
    Output,         // output messages
    PropertyGrid,
    Dialogs,
    ContextMenus,
    Keyboards,      // keyboards and PIP
};
constexpr int kTextAreaCount = 9;

// Numbers of the texts that code names, by area (the numbers of the text
// lists; 1 is the first text of an area).
namespace MenuText {
enum : int {
    File = 1, NewProject, OpenProject, CloseProject, Save, SaveAs, Exit, ResizeProjectResolution, View, Resource,
    PromptOutput, Properties, StandardTools, ElementsTools, CompileTools, LayoutTools, TouchKeyTools,
    KeyboardTools, ShowModbusAddresses, Status, Skin, Classic, Black, Tools, Option, ProjectSetting, FontSetting,
    Compile, DownloadToModule, OpenOutputDirectory, ModbusScriptEditor, Language, Chinese, English, Help, About,
};
}
namespace ToolbarText {
enum : int {
    NewProject = 1, OpenProject, Save, CloseProject, ProjectSetting, FontSetting, All, TouchKey, StringVariable,
    StringStroll, NumberVariable, ProgressBar, BitIcon, IndexedIcon, Tachometer, DecimalIcon, Graph, Bitmap,
    QrCode, StaticString, StaticIcon, Animation, RealTimeClock, Timer, VirtualKey, DrawPad, Slider, Ring,
    TpkRepeat, TpkSwitch, SwapPage, Slider2, Ring2, TpkChen, RoundClock, Arrow, Copy, Paste, AlignLeft,
    AlignRight, AlignTop, AlignBottom, AlignCentersHorizontally, AlignCentersVertically, SameHeight, SameWidth,
    SameSize, DistributeHorizontal, DistributeVertical, ShowSelectedElement, HideSelectedElement, Compile,
    DownloadToModule, Undo, Redo,
    // Tips of the keyboard tools and of the list tool.
    EscKey, DeleteKey, CursorLeftKey, CursorRightKey, EnterKey, CapsLockKey, CharacterKey, Keypad,
    SecondKeypad, Keyboard, List,
};
}
namespace TreeText {
enum : int { NoProject = 1, ProjectResources = 2, LuaRoot = 51 };
}
namespace OutputText {
enum : int {
    PromptOutput = 1, OutsidePageArea = 62, ProjectBackedUp = 74, TachometerIconsExceeded = 78,
    ImageSizeTooLarge = 82, WarningPage = 84, TouchKey, Overlap,
    LeftOverCopyFound = 87, LeftOverCopyOpened, LeftOverCopySetAside,
    MirrorFailed, PageEntryDropped, CompileFailed, CompileFailedStatus, CompileStepFirst,
    CompileStepOutputInPlace = 116,
    TreeFileDamaged = 125, TreeFileMissing, PictureLeftOut, PictureNameNotPlain, PictureNotInPackage,
    PictureUnreadable, PictureTooLarge, PictureNotAdded, PageNotSaved, ProjectNotClosed, NameNotTaken,
    PlainNameRule, NeedleFrameNotWritten, CannotReadPicture, IconNumberRange, NotAProjectPicture,
    PictureNotImported, ImageSizeTooLargeNamed, PictureCutShort, VpInNoArea, VpOffStep, CompiledVpInNoArea,
    CompiledVpOffStep,
    // A damaged font configuration file, and what is wrong with it.
    FontConfigDamaged = 148, FontConfigShorterThanHeader, FontConfigHeaderWord, FontConfigRecordsMissing,
    FontConfigBytesAfterRecords, FontConfigUnknownSlots, FontConfigSlotTextUnreadable,
    FontConfigUnreadable, FontConfigReadOnly, FontConfigTooLarge, FontFileTooLarge, FontFileNotCopied,
    FontTableNotWritten, FontSettingsTooLarge, FontFilesNotCreated,
    // "ERROR:" before a reason that names what failed; and before a file
    // and its reason.
    ErrorLine, ErrorLineOfFile,
    PageFileWarning, TachometerNoDivisions, TachometerTooManyTicks, GaugeTooLargeToPreview, NeedlePivotTooFar,
    NeedleGaugeWithoutSteps, UserFileEntryNotPlain, SelectRectangle,
    // A tree file without a root its version always holds.
    TreeRootPutBack,
    // More of what is wrong with a damaged font configuration file.
    FontConfigSlotTwice, FontConfigSlotsWithoutRecord, FontConfigFileAndNameApart, FontConfigPartnerNamed,
    FontConfigUserKind,
    PreviewValueRefused,
    CompiledIconOutsideSource, IconLacksPicture,
    // Why a file operation failed: the common errno values, the reasons of
    // our own (fw::FileFailureReason), and an errno without a row (%1 its
    // number, %2 the system's text). These and every row after them mark
    // their values %1, %2 … (fw::FillNumberedMarkers), so that a language
    // puts them in its own order.
    SystemNoSpace, SystemAccessDenied, SystemNotPermitted, SystemReadOnlyFileSystem, SystemNoSuchEntry,
    SystemNotAFolder, SystemIsAFolder, SystemExists, SystemFolderNotEmpty, SystemBusy, SystemTextFileBusy,
    SystemInputOutput, SystemQuotaExceeded, SystemNameTooLong, SystemLinkLoop, SystemCrossDevice,
    SystemTooManyOpenFiles, SystemTooManyOpenFilesInSystem, SystemNoMemory, SystemOtherError,
    ReasonSymbolicLink, ReasonNotAFolder, ReasonReadOnlyFile, ReasonNotAPlainFile, ReasonNotTheSameFolder,
    ReasonItIsAFolder, ReasonNotFlushed, ReasonUntold,
    // A page file that cannot be read or written, and what is wrong with a
    // page or a table read from an archive.
    PageFileNotRead, PageFileDamagedBecause, PageFileNotWritten, PageBytesReadOver, SpareListNotEmpty,
    FirstSpareListOfElements, SecondSpareListOfElements, SpareListAfterVpValues,
    ElementKindUnknown, PopUpChildrenOfWrongKinds, PageHoldsTooMany, TouchKeyFamilyElements, ElementsOfKind,
    KindNamed, KindNumbered, PopUpChildWithChildren, TableEntryNamed, LibraryIconNamed, IconLibraryNamed,
    AnimationNamed, AnimationFrameNamed, AddressBlockOutsideArea, FreeAddressOutsideArea, VpOutsideAddresses,
    VpKindString, VpKind32Bit, VpKind64Bit, VpKind16Bit, VpKindBitmap, VpKindGraph,
    // An icon library's file (.Licon) that is damaged.
    IconLibraryCountTooLarge, LiconNoRecordCount, LiconRecordCutShort, LiconRecordTooLong, LiconRecordNumber,
    LiconTooLarge,
    // A library icon of a project file whose stored path ends in no file name.
    LibraryIconNamesNoFile,
    // Pictures the compile reads and writes for the module.
    NotReadAsBitmap, ShorterThanBitmapHeaders, NotABitmapFile, BitmapBitsNotRead, BitmapCompressed,
    BitmapSizeNotRead, BitmapPixelsMissing, FileNotRead, FileTooLargeBytes, BitmapEndsBeforePixels,
    FileNotWrittenBecause, NoMemoryFor, FileDoesNotExist, NoIconsFolderFor, NoSourceOrDestination, FileIsEmpty,
    FramesTooLargeTogether, NoDestinationOrFrames, FileNotOpened, FileTooLarge,
    // What is wrong with a tree file, and with a page package's document.
    TreeProjectNodeKind, TreeRootNameUnknown, TreeRootKind, TreeNodeKindNotNumber, TreeFileEndsEarly,
    TreeReasonAtLine, TreeNestedTooDeeply, TreeNoProjectNode, PackageFirstTagNotResource,
    // What stops the resolution converter.
    ScaledSizeOutOfRange, ProjectNameControlCharacter, TheProjectName, NotABmpFile, NotAnUncompressed32BitBmp,
    BitFieldMasksAmongPixels, NewSizeOutOfRange, QuotedIsMissing, QuotedNotCopied, QuotedNotMade, QuotedNotRead,
    QuotedDamaged, PageFileMissingQuoted, ElementNotScalable, QuotedNotWritten, NotA24Or32BitBmp,
    SizeIsOutOfRange, QuotedNotScaled, FontFolderMissing, QuotedExists, NoFolderMadeIn, NewProjectNotDurable,
    // What the resolution converter does not carry into the new project.
    LuaScriptsNotCarried,
    // Why the Modbus script's files cannot be read or written.
    NoSuchFile, NoProjectOpen, LargerThanMegabytes, RootNotModbus,
    // Why an icon library is not compiled.
    LibraryIconNumberTwice, LibraryIconNumberTooHigh, LibraryIconSizeChanged,
    // A page whose folder cannot be made.
    PageFolderNotMade,
    // A text typed into a number cell that is no whole number of its range.
    TypedValueRefused,
    // A text typed into a whole-number cell without a spin that is no whole number.
    TypedValueNotWhole,
    // A text typed or pasted into a dialog's VP address edit that is no hexadecimal digits.
    TypedHexRefused,
    // A user-file or script index whose name field lacks its terminator.
    IndexNameUnterminated,
    // A text that compiles to more bytes than its record's field holds.
    CompiledTextCut,
    // A text typed into a dialog's number edit that is no whole number, or
    // none of its range (%1 to %2).
    EnterAnInteger, EnterAnIntegerBetween,
    // The question for a font slot's ASCII companion, and its title.
    SelectAsciiFont, SelectAsciiFontCaption,
    // The colour dialog's screen pick that the portal ended without a colour.
    ScreenPickFailed,
    // The download's question when the whole module disk does not open.
    DownloadTryVolume,
    // A Modbus script read without its global section, a map span its
    // Modbus length cannot cover (exported).
    ScriptNoGlobalSection, ScriptSpanNotCovered,
    // A page's section of the Modbus script, which follows the page: the
    // question before a Delete drops its commands, and the lines of a
    // section whose files could not be changed.
    PageScriptCommandsAsk, ScriptSectionNotMoved, ScriptSectionNotDropped,
    // The settings file that cannot be written at the end; a font file that
    // cannot be brought into the user's font folder.
    SettingsNotSaved, FontNotImported,
    // A file of the per-user folder (the recent projects, the last
    // location, the window layout) that could not be written; a folder of
    // the resolution converter that cannot be made, with the reason; an
    // icon library export that failed, with the reason.
    UserFileNotSaved, NoFolderMadeInBecause, QuotedNotMadeBecause, ExportFailedBecause,
    // Why a name typed into the tree or a dialog (%1 characters at most)
    // is not taken.
    NameTooLong,
    // The title of the folder-copy progress box of a project open.
    CopyProgressTitle,
    // A font build whose face would let glyphs leave the bottom of the
    // cell (%1 the face, %2 x %3 the cell): they were moved up to fit it.
    FontGlyphsMovedToFit,
    // The same where no one move keeps every glyph whole (%4 the rows
    // moved, %5 the characters that lose rows); glyphs wider than the cell
    // (%4 the characters), drawn narrowed; "%1 characters (%2)" of those
    // lines.
    FontGlyphsCutToFit, FontGlyphsNarrowedToFit, FontFitCharacters,
    // A font whose face does not hold some of its characters (%1 the face,
    // %2 of the %3 characters of the %4 font, %5 some of them).
    FontFaceLacksCharacters,
    // A file of the project the compile looks for and does not find (%1);
    // names of one folder that differ only in case (%1 the names).
    CompileFileMissing, NamesDifferOnlyInCase,
    // A VP cell's text that names no VP; the compile's line of such a text
    // an element holds, and the "no VP" it then gives the module; a
    // Tachometer's Enable VP held in the area form, read as the VP it names.
    VpTextNamesNoVp, CompiledVpTextNamesNoVp, CompiledNoVp, TachometerEnableVpReadAsNamed,
    // The texts of the platform layer, in the order of fw::LayerText.
    LayerTextFirst,
};
}
namespace GridText {
enum : int { Properties = 1 };
}
namespace DialogText {
enum : int {
    Blue = 78, Download = 105, Welcome = 161, PageNotExist = 183, NewerProgramVersion = 204, CloseOtherProjects = 216,
    UnknownProjectFileExtension = 222, LeftOverCopyFound = 254, LeftOverCopyCaption,
    ModelDropsLuaScripts = 261, PathExists,
};
}
namespace ContextText {
enum : int { MoveToTop = 34, MoveToBottom = 35, Clear = 40, SetVpValue = 44 };
}

class CMultilingual {
public:
    // One text of an area's table: its number, English and Chinese (UTF-8).
    struct TextRow {
        int number;
        const char* english;
        const char* chinese;
    };

    // The original's 916 texts, the tips of the keyboard and list tools that
    // had none, and in the output and dialog areas the texts of the
    // crash-safe save, of left-over working copies and of a compile that
    // failed (with the names of the compile's steps), the texts of the
    // download's codes 1011 to 1015 and of its block-layer note, the
    // animation frame limit, the resource tree's copy, page-range,
    // page-array and sound-duration texts, the question before a model
    // change drops the project's Lua scripts, and the lines of a tree file
    // rebuilt or repaired, of pictures left out of an imported page, of a
    // page that could not be saved and of a name refused; the lines of the page
    // model and of the picture cells, and the page menu's "Set VP Value";
    // the warnings of a VP outside the VP areas or off its area's step;
    // the lines of the font library, of page file warnings and of gauges
    // that cannot be drawn as set up, the prompt of the rectangle choice,
    // the line of a preview value refused, and the compile's warnings of an
    // icon its element's source does not hold; the reason of an icon
    // library that does not compile for a picture it lacks, and the
    // resolution converter's box of a target folder that exists; the
    // reasons of failed file operations, of damaged pages, tables, icon
    // libraries, pictures and tree files, the refusals of a number typed
    // into a dialog, the question for a font's ASCII companion, the line
    // of a screen pick that gave no colour, the download's question for the
    // volume, the lines of a script's map span not covered and of a script
    // without its global section, the reason of a name too long for the
    // tree or a dialog, the line of a font build that moved glyphs up to
    // fit the cell, the lines of a VP text that names no VP (typed, or
    // compiled) and of a Tachometer's Enable VP read from its area form,
    // the refusal of a VP address field's text, and every text of the
    // platform layer (fw::LayerText).
    static constexpr std::array<int, kTextAreaCount> kAreaSizes = {
        20, 36, 66, 56, OutputText::LayerTextFirst - 1 + fw::kLayerTextCount, 321, 262, 44, 51};
    static constexpr int kTextCount = [] {
        int n = 0;
        for (int size : kAreaSizes)
            n += size;
        return n;
    }();

    // Every slot empty, then filled in `language`.
    explicit CMultilingual(int language);
    virtual ~CMultilingual();

    // Fills the nine areas in order: English for 0, Chinese for 1; any other
    // value leaves every text as it is.
    void SetLanguage(int language);

    // The text; empty for a number outside the area.
    const QString& Text(TextArea area, int number) const;
    const QString& Menu(int n) const { return Text(TextArea::Menus, n); }
    const QString& Toolbar(int n) const { return Text(TextArea::Toolbar, n); }
    const QString& Tree(int n) const { return Text(TextArea::ResourceTree, n); }
    const QString& Output(int n) const { return Text(TextArea::Output, n); }
    const QString& Grid(int n) const { return Text(TextArea::PropertyGrid, n); }
    const QString& Dialog(int n) const { return Text(TextArea::Dialogs, n); }
    const QString& Context(int n) const { return Text(TextArea::ContextMenus, n); }
    const QString& Keyboard(int n) const { return Text(TextArea::Keyboards, n); }
    // The access-key suffix of a menu letter ('A' ... 'X'); empty for a
    // letter without one.
    const QString& AccessKey(char letter) const;

    // The row of a text of the platform layer among the output messages.
    static constexpr int LayerTextRow(fw::LayerText text)
    {
        return OutputText::LayerTextFirst + static_cast<int>(text);
    }

    // The table of one area (the data files).
    static std::span<const TextRow> Rows(TextArea area);

private:
    void fillArea(TextArea area, int language);
    std::array<std::vector<QString>, kTextAreaCount> m_texts;
};

// The tables, one per area, each in its own source file.
std::span<const CMultilingual::TextRow> AccessKeyTextRows();
std::span<const CMultilingual::TextRow> MenuTextRows();
std::span<const CMultilingual::TextRow> ToolbarTextRows();
std::span<const CMultilingual::TextRow> ResourceTreeTextRows();
std::span<const CMultilingual::TextRow> OutputTextRows();
std::span<const CMultilingual::TextRow> PropertyGridTextRows();
std::span<const CMultilingual::TextRow> DialogTextRows();
std::span<const CMultilingual::TextRow> ContextMenuTextRows();
std::span<const CMultilingual::TextRow> KeyboardTextRows();

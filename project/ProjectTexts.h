#pragma once
// Texts of the project object's own failure reports that the UI text table
// does not carry, in the language of the editor settings; and the filling
// of the printf-style markers that texts of both kinds hold.
#include <QString>
#include <QStringList>

enum class ProjectText {
    ProjectFileDamaged,    // message box: %s the file, %s what was wrong
    SoundListDamaged,      // message box: %s the sound list file, %s what was wrong
    PageUpgradeFailed,     // message box: %s the page file, %s what was wrong
    WorkingCopyIncomplete, // message box: %s the first file not copied, %s ": " and why, or nothing
    PageFileMissing,       // output line: %s the page file
    PageFileUnreadable,    // output line: %s the page file, %s why
    SaveIncomplete,        // output line: %s the first file not written
    FolderNotMade,         // message box: %s the folder, %s why
    PageNotCompiled,       // output line: %s the page file, %s why
    FontNotRenamedInPage,  // output line: %s the page file, %s the font name, %s why
    ReferenceNotRenamedInPage, // output line: %s the page file, %s the old name, %s why
    // A page renumbered into or out of a global page's range.
    GlobalPageRangeFollows,   // output line: %s the global page, %s its new text, %s the page, %s its new key
    GlobalPageNoLongerCovers, // output line: %s the global page, %s the page's new key, %s its old key
    GlobalPageNowCovers,      // output line: %s the global page, %s the page's new key, %s its old key
    PagesBinNotWritten,    // output line: %s the file
    ConfigIniNotWritten,   // output line: %s the project's settings file
    ModbusNotCopied,       // output line: %s the target, %s why
    ModbusOlderThanScript, // output line: %s the script saved, %s the export copied
    PictureNotDeleted,     // output line: %s the file
    // The recovery of a save cut short in a folder.
    JournalFinished,        // output line: %s the folder
    FileGroupFinished,      // output line: %s the folder of its journal
    JournalNotFinished,     // output line: %s the folder, %s the first entry not done
    JournalRefused,         // output line: %s the journal, %s why (one of the three below)
    JournalNotOurs,         // reason
    JournalOfAnotherFolder, // reason
    JournalNamesOutside,    // reason: %s the name
    // Working copies left by a program that did not close.
    ProjectFileOfCopyMissing, // output line: %s the copy, %s its missing project file, %s where it was set aside
    ProjectPartMissing,       // output line: %s the file, relative to the project folder
    SetAsideCopiesKept,       // output line: %d how many, %s the folder
    RemoveOldSetAsideCopies,  // message box: %d how many, %s the project, %s the oldest, %d how many are kept
    SetAsideCopyRemoved,      // output line: %s the copy
    SetAsideCopyNotRemoved,   // output line: %s the copy, %s why
    PageWithoutFolder,        // output line: %s the page, %s the project's location
    LinkLeftOut,              // output line: %s the link
    JournalNamesNoPlainFile,  // reason: %s the name
    JournalCutShort,          // output line: %s the folder, %s why, %s the files that are new, %s the kept journal
    JournalRefusedSaveWhole,  // output line: %s the journal, %s why, %s the folder
    JournalRefusedNotDeleted, // its end: %s the files the save was to delete
    SaveUnderWayRefused,      // output line: %s the folder, %s who saves (HeldOnMachine)
    SaveUnderWayOpened,       // output line: %s the saved folder, %s who saves (HeldOnMachine)
    WaitingForReplacedFiles,  // output line
    ProjectPartBroughtBack,   // output line: %s the file (relative), %s the folder it came from
    ProjectPartLost,          // output line: %s the file (relative), %s what uses it
    PageFileLost,             // output line: %s the global page file
    PageFileLostNotWritten,   // output line: %s the global page file, %s why it could not be written
    NoElementUsesIt,          // part of ProjectPartLost
    PageLeftOutLost,          // output line: %s the page file, %s the page
    ProjectPartNotBroughtBack, // output line: %s the file (relative), %s the folder holding it, %s why
    // Two editors on one project.
    SavedFolderChangedElsewhere, // output line: %s the saved folder
    OpenInAnotherEditor,         // message box: %s the project, %s the other working copy, %s who holds it
    HeldByProcess,               // part of OpenInAnotherEditor: %d the process
    HeldOnMachine,               // part of OpenInAnotherEditor: %s the machine, %s the user, %s the process
    SaveAsOtherEditor,           // the Save As dialog's caption when Save turned into Save As
    SaveAsChangedElsewhere,      // the same after the saved folder changed elsewhere
    SaveAsCancelled,             // output line
    ChangedElsewhereAsk,         // message box: %s the saved folder, %s its mirror
    ProjectNotSaved,             // output line
    ChangedDuringSave,           // output line
    SavedFolderStampUnknown,     // output line: %s the saved folder
    OthersFilesAsk,              // message box: %s the saved folder, %s the files this editor did not write
    OthersFilesNotReplaced,      // output line: %s the saved folder, %s those files
    SaveAsOthersFiles,           // the Save As dialog's caption after that question
    OthersFilesKept,             // output line: %s the saved folder, %s the files a save kept
    SaveStoppedFilesGone,        // output line: %s where nothing was saved, %s the working copy, %s the files
    ProjectPartBroughtBackNow,   // output line: %s the file, %s the folder it came from
    ProjectPartNotBroughtBackNow, // output line: %s the file, %s the folder, %s why
    StampUnknownAsk,             // message box: %s the saved folder, %s its mirror
    SaveAsStampUnknown,          // the Save As dialog's caption after that question
    SaveAsTempFolder,            // the same when a "<name>_temp" folder stands beside the project: %s that folder
    // Files of the saved folder changed by another program (no editor).
    ChangedByOtherProgramAsk,    // message box: %s the saved folder, %s the parts below, %s the folder of kept files
    ChangedFilesPart,            // part of it: %s the files changed
    RemovedFilesPart,            // part of it: %s the files removed
    NotTakenFilesPart,           // part of it: %s the folder of kept files, %s the files the editor writes itself
    NotTakenPagesPart,           // part of it: %s the folder of kept files, %s the pages (PageNotReadPart each)
    PageNotReadPart,             // part of that: %s the page file, %s why it does not read
    ChangedByOtherProgramNotReplaced, // output line: %s the saved folder, %s the files
    ChangedFilesTaken,           // output line: %s the saved folder, %s the files taken into the working copy
    ChangedFilesKeptAside,       // output line: %s the saved folder, %s the files (KeptAs each)
    EditorsChangesKeptAside,     // output line: %s the files (KeptAs each)
    KeptAs,                      // part of those two: %s the file, %s where it is kept
    KeptFolderInTheWay,          // output line: %s the kept folder, %s the link or file where it or a folder of it belongs
    KeptFolderHolds,             // output line: %s the folder of kept files, %s the megabytes it holds
    TakeFailed,                  // output line: %s the file, %s why
    // Values and names read from files that are refused.
    EditorSettingOutOfRange, // output line: %s the file, %s the field, %s its value, %s the default
    EditorSettingsCutShort,  // output line: %s the file, %d the bytes it holds
    EditorSettingsNotOurs,   // output line: %s the file, %s its first word, %s EditorSettingsLanguageKept or nothing
    EditorSettingsLanguageKept, // part of EditorSettingsNotOurs: %d the language
    EditorSettingsSizeWrong,    // output line: %s the file, %d the size it gives
    EditorSettingsUnreadable,   // output line: %s the file, %s why
    FontSlotNameNotPlain,    // output line: %s the file, %d the slot, %s the name
    PackageFontNotPlain,     // output line: %s the font name, %s the element, %s the font it takes
    TrueTypeFileRefused,     // output line: %s the file, %s why
    // The recovery of a change of several files cut short in a folder.
    FileGroupSetAside,         // output line: %s the folder, %s the file not changed, %s the journal kept
    FileGroupNewContentKept,   // part of FileGroupSetAside: %s where the file's new content is
    FileGroupRefused,          // output line: %s the journal, %s why (one of the reasons below)
    FileGroupNotWhole,         // reason
    FileGroupFolderOutside,    // reason: %s the folder
    FileGroupNamesNoPlainFile, // reason: %s the entry
    FileGroupCutShort,         // output line: %s the folder, %s why (a reason), %s the files made new,
                               // %s the journal kept
    FileGroupFolderGone,       // reason: %s the folder
    FileGroupJournalNoPlainFile, // reason: %s the journal
    FileGroupFileOfOtherUser,  // reason: %s the journal or staged file
    FileGroupFileHasOtherNames, // reason: %s the journal or staged file
    FileGroupOthersCanWrite,   // reason: %s the journal or staged file
    FileGroupOffItsFolder,     // reason: %s the folder it names
    // Why a tree file is taken for damaged.
    TreeTextBetweenNodes, // reason: %s the text
    TreeRootMissing,      // reason: %s the root's stored name
    // Folders that cannot be written, and folders moved while the project
    // is open.
    SaveFailedBecause,       // output line: %s the first file not written, %s why
    SaveReadFailed,          // output line: %s the first file not read, %s why
    ChangedFileNotRead,      // output line: %s the working copy's file, %s why, %s the saved folder
    CompileStepFailedOn,     // the step in the compile's failure line: %s the step, %s the file, %s why
    WorkingCopyCannotBeMade, // message box: %s the project, %s the folder, %s why
    SavedFolderReadOnly,     // output line: %s the saved folder, %s the entry, %s why
    SavedFilesReadOnly,      // output line: %s the saved folder, %s the first read-only file
    WorkingCopyGone,         // output line: %s the working copy, %s why, %s the folder holding it
    WorkingCopyGoneNotDone,  // output line of any other command: the same three
    WorkingCopyNowAt,        // added to those two: %s where the copy is now
    SaveAsFromMovedCopy,     // output line: %s the copy, %s where it is now, %s the new project
    SaveAsFromWhatIsHeld,    // output line: %s the copy, %s why, %s the new project, %s the saved folder
    SaveAsFromWhatIsHeldAlone, // output line: the same four, no saved folder being there
    SavedFolderGoneAsk,      // message box: %s the saved folder
    SavedFolderGone,         // output line: %s the saved folder
    SaveAsSavedFolderGone,   // the Save As dialog's caption after that question
    SavedFolderIsLink,       // output line: %s the saved folder, %s where the link leads
    ProjectFolderIsLink,     // output line: %s the project folder as opened, %s the folder it leads to
    EntryNotDeleted,         // message box: %s the entry, %s why
    WorkingCopyKept,         // message box: %s the working copy, %s the folder holding it, %s why
    ProjectNameTooLong,      // message box: %s the name, %s the location, %s its bytes, %s its working copy,
                             // %s the file system's limit, %s the longest name, %s as Chinese characters
    NotAProjectFile,          // message box: %s the file
    ProjectFileNotFound,      // message box: %s the path as given
    ProjectFileNotLookedAt,   // message box: %s the path as given, %s why
    NamesNotInUtf8,           // the end of those two: %s the folder, %s its names that are not UTF-8
    OpenedFileNameTaken,      // output line: %s the file opened, %s the name it records, %s the name it takes,
                              // %s the project file and %s the tree file its saves write
    TreeReadFrom,             // the end of that line: %s the tree file read
    TreeFileUnreadable,       // output line: %s the tree file, %s why
    TreeNodesPutBack,         // output line: %s the tree file, %s the pages, pictures and icons given nodes
    ProjectPartUnreadable,    // output line: %s the file, relative to the project folder, %s why
    SaveAsSourceUnreadable,   // output line: %s the file, relative to the project folder, %s the new
                              // project, %s why
    OutputFoldersNotPrepared, // output line: %s the folder or file, %s why
    SaveAsNotReopened,        // output line: %s the new project, %s " (why)" or nothing, %s the project kept open
    SaveAsNotReopenedNothingOpen, // output line: %s the new project, %s " (why)" or nothing, %s the working
                                  // copy, %s why it could not keep the project, %s the new project file
    ProjectNameTooLongToOpen, // message box: %s the project, %s its working copy, %s that name's bytes,
                              // %s the file system's limit, %s the location, %s why, %s the longest name
    // A working copy left over by another user: theirs, never opened or
    // removed by this one.
    OthersLeftOverCopyAsk,    // message box: %s the copy, %s its owner
    OthersLeftOverCopyTaken,  // output line: %s the copy, %s its owner, %s this user's new working copy
    OthersLeftOverCopyLeft,   // output line: %s the copy, %s its owner
    UserByNumber,             // an owner without a name: %s the number
    // Part of the left-over copy's question, after the copy's path.
    LeftOverCopySavedSince,   // %s when, %s SavedByUser or nothing
    SavedByUser,              // part of LeftOverCopySavedSince: %s the user
    LeftOverCopyChangedSince, // the saved project changed since, not by an editor's save
};

QString GetProjectText(ProjectText text);
// The text with its "%s" filled in order.
QString GetProjectText(ProjectText text, const QString& a, const QString& b = QString());
QString GetProjectText(ProjectText text, const QStringList& values);

// The text of why a file operation failed (an errno value or a
// fw::FileFailureReason, as fw::FileFailureCapture and fw::FolderResult
// carry it), from the UI text table; empty for none. The one place that
// turns such a reason into text: the application object installs it as
// the platform layer's writer of the system's reasons too.
QString FailureReasonText(int reason);
// "ERROR:Save failed! <path> could not be written", with ": <why>" when the
// reason is known.
QString SaveFailedLine(const QString& path, int reason);

// "ERROR:The name "<name>" was not taken: it has more than the <limit>
// characters a name may have", in the user's language.
QString NameTooLongLine(const QString& name, int limit);

// The text with its "%s" and "%d" markers replaced by the values, in the
// order the markers stand. The values are taken as they are: a marker
// inside a value is never filled. Markers beyond the values stay.
QString FillTextMarkers(const QString& text, const QStringList& values);

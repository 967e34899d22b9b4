#pragma once
// The open project: its names and folder, its screen, its tables and its
// module configuration. The program has one, the application object's
// m_projectManager, and nobody copies it. Its serialisation is the project
// file "<name>.vz9" (older "<name>.vzk").
//
// Folders: every path is built on the folder in use (the working copy while
// a project is open), location + work folder name + "/", and every folder
// getter returns an absolute path ending in "/", creating the folder when it
// is missing below a folder in use that is there as this editor's working
// copy; the folder in use itself, and what lies above it, a getter never
// makes. Names keep their original spelling; an existing folder whose name
// differs only in case is used in its place. While the location is no
// absolute path (no project set up) the getters create nothing.
#include "build/CPageRecordBuilder.h"
#include "canvas/CPagesTable.h"
#include "fw/files/FolderIdentity.h"
#include "fw/files/FolderLock.h"
#include "fw/files/FolderNote.h"
#include "project/BuiltInKeyboard.h"
#include "project/CAddressTable.h"
#include "project/CProjectConfig.h"
#include "project/CProjectPageServices.h"
#include "project/ModifiedFlag.h"
#include "project/SavedFolderStamp.h"
#include "resources/CAnimationTable.h"
#include "resources/CImagesTable.h"
#include "resources/CResourceHost.h"
#include "resources/CUsrBinTable.h"
#include "resources/CWaveInfo.h"
#include "resources/ClibIconTable.h"

#include <QSet>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace fw {
struct CopiedSourceEntry;
struct CopyFolderOptions;
struct FolderResult;
} // namespace fw

class CAddress;
class CAniPackage;
class ClibIconPackage;
class CPageDocumentLink;
class CWorkArea;

// Where the option fillers put their texts: a combo box (items and the
// selected one) or a property of the property grid (the values offered).
class COptionComboTarget {
public:
    virtual ~COptionComboTarget() = default;
    virtual void AddString(const QString& text) = 0;
    virtual void SetCurSel(int index) = 0;
};
class COptionPropertyTarget {
public:
    virtual ~COptionPropertyTarget() = default;
    virtual void AddOption(const QString& text) = 0;
};

// An icon the build cut out of a page picture: its number, the picture's
// six-character key and the rectangle cut out, in page pixels.
struct __Icon_Press_Info {
    int nIconId = 0;
    QString strName;
    CRect rect;
};

// A page picture a compiled page uses as its background: its number and
// its name as the page stores it.
struct __BKG_IMG_Ref {
    int nPictureId = 0;
    QString strName;
};

class CProjectManager : public CObject, public CResourceHost {
    VQ_DECLARE_SERIAL(CProjectManager)
public:
    CProjectManager();
    ~CProjectManager() override;
    CProjectManager(const CProjectManager&) = delete;
    CProjectManager& operator=(const CProjectManager&) = delete;

    // Empties the project; the rotation, the display mode, the element
    // filter, the module keyboard, font and sound flags, the busy flags,
    // the copy folders and the keyboard records stay.
    void Reset();

    // The project file. Loading sets m_bFileAccepted to 0 for a file of a
    // stamp this program does not read (after showing why) and for a
    // damaged one (m_strLoadError then says what was wrong).
    void Serialize(CArchive& ar) override;
    // The four keyboard records for the current screen.
    void RebuildKeyboards();

    // ---- Working copy, opening, closing and backups ----
    // Opens a project file through a new working copy beside its folder:
    // 1 when the project was loaded from it, 0 otherwise (after a message
    // for every reason but a missing file). A working copy that could not
    // be made whole, or from which the file could not be loaded, is
    // deleted again. The copy is locked for as long as it is open.
    //
    // A working copy of the project whose lock is free was left by a
    // program that did not close it; each is offered first (newest first),
    // with an output line and a message box: Yes opens it (its changes
    // become the open project, unsaved), No sets it aside
    // (SetWorkingCopyAside). A save cut short in the saved folder or its
    // mirror is finished or undone before the folder is copied.
    int OpenWorkingCopy(const QString& projectFile);
    // The stamp the file carries; 0 when it does not exist or cannot be
    // read that far.
    unsigned ReadProjectFileVersion(const QString& projectFile);
    // One more than the highest number of the working copies beside the
    // saved folder (no trailing "/"); 0 when there is none, -1 when the
    // folder does not exist.
    static int NextWorkingCopyNumber(const QString& savedFolder);
    // Makes the working copy "<name>_<n>.tmp" in `location` with the next
    // free number n (one more than the highest there, at most 9). The folder
    // appears in one rename, already locked (its lock handed to *lock), so
    // no other instance can take the number or take it for a left-over: a
    // number taken meanwhile is skipped, an existing folder never reused.
    // Its path, or empty when no number is left; *failedPath names a folder
    // that could not be made at all.
    static QString ClaimWorkingCopy(const QString& location, const QString& name, QString* failedPath = nullptr,
                                    fw::FolderLock* lock = nullptr);
    // The working copies of `name` in `location` (no trailing "/") that no
    // program holds, newest first.
    static QStringList LeftOverWorkingCopies(const QString& location, const QString& name);
    // Renames a left-over working copy "<name>_<n>.tmp" to
    // "<name>_<n>.leftover(<time>)", where nothing counts it as a working
    // copy any more; the new path, or empty when it is held or cannot be
    // renamed.
    static QString SetWorkingCopyAside(const QString& copy);
    // The copies of `name` in `location` set aside so, oldest first.
    static QStringList SetAsideWorkingCopies(const QString& location, const QString& name);
    // The longest name, in bytes, that the file system of `folder` (or of
    // the nearest folder above it that is there) takes: its NAME_MAX, 255
    // where it says none. NameLimitHook, when set, answers in its place (a
    // test's file system of another limit).
    static int NameLimitOf(const QString& folder);
    static std::function<int(const QString& folder)>& NameLimitHook();
    // The bytes a name takes as a file name.
    static int NameBytes(const QString& name);
    // The longest project name, in bytes, for which every name the editor
    // makes from it in `location` (the working copy "<name>_<n>.tmp", a
    // left-over set aside, a copy being deleted) fits the file system's
    // limit there.
    static int LongestProjectName(const QString& location);
    // Empty when `name` fits `location`; else the message box that says it
    // does not and gives the longest name that fits.
    static QString ProjectNameTooLongText(const QString& location, const QString& name);
    // The refusal of an open of `path` that names no file (moved, deleted,
    // its disk gone; a folder whose names are not UTF-8, which the path can
    // never name), that cannot be looked at (and why), or that is no plain
    // file: with the path as given.
    static QString ProjectFileNotThereText(const QString& path);
    // 1 when another working copy of the open project, or its <name>_temp
    // folder, lies beside this one.
    int HasOtherWorkingCopy() const { return FindOtherWorkingCopy() != OtherCopy::None ? 1 : 0; }
    // Which of the two lies beside it (another editor's copy before the
    // folder), with its path in *path.
    enum class OtherCopy { None, OtherEditor, TempFolder };
    OtherCopy FindOtherWorkingCopy(QString* path = nullptr) const;
    // The saved project folder (no trailing "/"), whether it is there or
    // not: nothing is made here (a save makes it when it may); empty when
    // the folder in use is no working copy.
    QString GetOriginalProjectDir();
    // Whether the folder in use is still the working copy this editor made
    // or opened (recorded then: the same folder under the same real path):
    // 0, or why not (as fw::WhyNotTheSameFolder tells it). A project set up
    // by hand, whose working copy was never recorded, is taken as it is.
    int WhyWorkingCopyIsNotOwn() const;
    bool WorkingCopyIsOwn() const { return WhyWorkingCopyIsNotOwn() == 0; }
    // The output line of a save that stops for that reason, or (`save`
    // false) of any other command that stops for it.
    QString WorkingCopyGoneLine(int reason, bool save = true) const;
    // Where the working copy this editor holds open is now, when it is no
    // longer where it was made (moved or renamed away, as its descriptor
    // and the folders beside its old place tell); empty when it is where it
    // was made, or is nowhere to be found.
    QString WorkingCopyNowAt() const;
    // What every command that reads from or writes into the working copy
    // asks first: true when no project is open or its working copy is
    // still its own; otherwise the command's line is printed, and false.
    bool WorkingCopyAtHand();
    // Whether the saved folder was there when the project was opened or
    // last saved (a new project's is not until its first save): a save
    // that finds it missing then asks before making it again.
    bool SavedFolderExpected() const { return m_bSavedFolderExpected; }
    void SetSavedFolderExpected(bool expected) { m_bSavedFolderExpected = expected; }
    // Runs `write` with the new folder `folder` (a staging folder of Save
    // As, beside the project's new place) standing for the folder in use:
    // every getter and writer of the project names it. Then the working
    // copy is the folder in use again. Its result.
    bool WriteInto(const QString& folder, const std::function<bool()>& write);
    // Writes the project file "<name>.vz9" of the folder in use through a
    // temporary file; false when it could not be written.
    bool SaveProjectFile(QString* error = nullptr);
    // The same into another folder (ending in "/").
    bool SaveProjectFileTo(const QString& folder, QString* error = nullptr);
    // The bytes of a project file holding this project under another name,
    // screen size and rotation, with the animations' frame sizes of
    // `animationSizes` and the icon libraries' icon sizes of
    // `libraryIconSizes` (in the tables' orders); the project itself and
    // its files stay as they are.
    QByteArray StoreProjectFileAs(const QString& name, int width, int height, int rotation,
                                  const QList<QSize>& animationSizes,
                                  const QList<QList<QSize>>& libraryIconSizes = {});
    // Deletes the working copy this instance made (opened or created), and
    // nothing else.
    void DeleteWorkingCopy();
    // The working copy taken out of the open project, whole, still locked
    // and with what the project knows of it, so that the close that follows
    // leaves it where it is: the project can then be taken back from it
    // (TakeBackHeldCopy), or it is deleted as a close deletes a working
    // copy (DeleteHeldCopy). Nothing is held where the copy in use is not
    // this editor's own.
    struct HeldWorkingCopy {
        QString location; // ends in "/"
        QString workFolderName;
        QString projectFile;
        fw::FolderIdentity identity;
        fw::FolderLock lock;
        std::unique_ptr<fw::KeptFolderNote> note;
        bool savedFolderExpected = false;
        QList<QByteArray> savedFolderStamps;
        bool savedFolderStampUnknown = false;
        FolderEntries savedEntries;
        FolderEntries workingEntries;
        EntryHashes savedHashes;
        EntryHashes workingHashes;
        bool savedEntriesKnown = false;
        bool workingEntriesKnown = false;
        QSet<QString> othersFilesNamed;
        bool IsHeld() const { return !workFolderName.isEmpty(); }
    };
    HeldWorkingCopy HoldWorkingCopy();
    // Loads the project again from the held copy, into an empty project
    // object: the project it holds, modified, comparing its saves as it did
    // before. False (after the load's message) when it cannot be loaded;
    // the copy then stays, a left-over that the next open offers.
    bool TakeBackHeldCopy(HeldWorkingCopy& held);
    void DeleteHeldCopy(HeldWorkingCopy& held);
    // Marks a folder this instance has just made (for a new project) as its
    // working copy, held by `lock`.
    void AdoptWorkingCopy(const QString& folder, fw::FolderLock lock = {})
    {
        m_strOwnWorkingCopy = folder;
        m_workingCopyIdentity = fw::FolderIdentity::Of(folder);
        m_bSavedFolderExpected = false;
        m_workingCopyLock = std::move(lock);
        keepInUseNote();
    }
    // How a project folder is copied (working copy, Save As, backups):
    // without "Output" and without symbolic links.
    static fw::CopyFolderOptions ProjectCopyOptions();
    // The output lines for the links a copy left out.
    static void ReportLeftOutLinks(const fw::FolderResult& copy);
    // The states of the saved folder (CProjectFileSync::SavedFolderStamp)
    // that the open project knows as its own: the one it last saw (at the
    // open, and after each save) and, while a save changes the saved
    // folder, the one that save leaves. They are kept in the working copy
    // too, so that a left-over copy taken back compares against them, also
    // after its program ended in the middle of a save. A taken-back copy
    // whose stamp file cannot be read as one line of stamps does not know
    // the state it was made from: its saves ask (SavedFolderStampUnknown).
    // A project set up by hand has none, and its saves compare nothing.
    bool HasSavedFolderStamp() const { return !m_savedFolderStamps.isEmpty(); }
    bool SavedFolderStampUnknown() const { return m_bSavedFolderStampUnknown; }
    bool IsOwnSavedFolderStamp(const QByteArray& stamp) const { return m_savedFolderStamps.contains(stamp); }
    void RememberSavedFolderStamp(const QByteArray& stamp);
    // Before a save changes the saved folder: `next`, the stamp of the
    // state it is saving, is known too from now on. False when the working
    // copy could not be told.
    bool ExpectSavedFolderStamp(const QByteArray& next);
    // Reads the stamps the working copy in use keeps; false, and the state
    // unknown, when it keeps none that can be read.
    bool ReadSavedFolderStamp();
    // The save mark (ReadSaveMark) the saved folder had when the working
    // copy was made from it; empty when it had none, or for a copy taken
    // back, which does not know it. A mark that is neither this nor one of
    // the states the project knows as its own is another editor's save.
    bool IsKnownSaveMark(const QByteArray& mark) const
    {
        return IsOwnSavedFolderStamp(mark) || (!m_saveMarkAtOpen.isEmpty() && mark == m_saveMarkAtOpen);
    }
    // The files the saved folder and the working copy held when this editor
    // last brought them together (at the open, or the last save): a save
    // removes from the saved folder only what the working copy held then
    // and has lost since, and tells files this editor did not write by
    // them. Either is unknown (empty and false) where it was never seen: a
    // new project, a left-over copy taken back (its working copy's files
    // are those it was taken back with). The entries of each folder are
    // recorded with the hashes of its racy entries (HashRacyEntries), taken
    // now; `savedReadFromNs` and `workingReadFromNs` are the moments of each
    // folder (EntriesReadMomentNs) taken before its entries were read (0:
    // now). Files `known` holds are not read again; a saved file a save
    // copied from the working copy (`copiedFrom`: its path with the working
    // file's) is known by the working file's bytes, where these are known.
    void RememberSyncedEntries(const QString& savedFolder, const FolderEntries& saved, bool savedKnown,
                               const QString& workingFolder, const FolderEntries& working,
                               qint64 savedReadFromNs = 0, qint64 workingReadFromNs = 0, FileHashes* known = nullptr,
                               const QHash<QString, QString>* copiedFrom = nullptr);
    // The same at the open, with the hashes of the racy entries taken from
    // the bytes the copy read (the working copy's entries are the saved
    // folder's). The copy gave the working copy's files the saved folder's
    // times: only those a write there after `copyRacyFrom` (RacyTimesFrom of
    // the working copy's disk before the copy) could give too are racy
    // there.
    void RememberSyncedEntries(const FolderEntries& saved, const EntryHashes& hashes, qint64 copyRacyFrom);
    // After a save that failed once the mirror had taken the saved folder's
    // `files` (relative paths) as second names, which moved their change
    // times: the recorded entries of those files take the change times
    // they show now, where nothing else of them moved, as a save that ends
    // does, so that the next save does not take the moves for another
    // program's rewrites (the save judged those before the mirror).
    void FollowMirroredChangeTimes(const QString& savedFolder, const QStringList& files);
    bool SavedEntriesKnown() const { return m_bSavedEntriesKnown; }
    const FolderEntries& SavedEntriesAtLastSync() const { return m_savedEntries; }
    const EntryHashes& SavedEntryHashes() const { return m_savedHashes; }
    bool WorkingEntriesKnown() const { return m_bWorkingEntriesKnown; }
    const FolderEntries& WorkingEntriesAtLastSync() const { return m_workingEntries; }
    const EntryHashes& WorkingEntryHashes() const { return m_workingHashes; }
    // The saved folder's copy of the working copy's file `file` (a path
    // inside the working copy) where both are as the last save or the open
    // left them, so that it holds the same bytes: read in the working file's
    // place where that cannot be read. Empty where it is not known to.
    QString SavedCopyOfUnchangedFile(const QString& file);
    // The files of the saved folder this editor did not write that a line
    // or a question has named since the open: each is named once.
    QSet<QString>& OthersFilesNamed() { return m_othersFilesNamed; }
    // The files the loaded project names, relative to its folder in use: its
    // page files, pictures, animation frames, icon-library pictures, sounds,
    // user files and Lua scripts.
    QSet<QString> NamedFiles();
    // Whether the file at `relative` in a project folder is the project's
    // own: one of `named` (NamedFiles), a file of the project's own kinds at
    // the top (project file, tree, indexes, settings) or any file of the
    // pages, global pages and font folders, which only the editor writes.
    bool IsProjectsOwnFile(const QString& relative, const QSet<QString>& named) const;
    // The files the project names that the working copy lacks, relative to
    // it; none when it holds them all.
    QStringList NamedFilesMissingFromWorkingCopy();
    // Copies each of `missing` (NamedFilesMissingFromWorkingCopy) back into
    // the working copy from the saved folder or its mirror, with a line for
    // each; the ones neither holds.
    QStringList BringBackFromSavedFolder(const QStringList& missing);
    // The working copies of `name` in `location` (no trailing "/") that a
    // running program holds, other than the one in use.
    QStringList WorkingCopiesInUse(const QString& location, const QString& name) const;
    // The backup worker: copies the saved folder (without "Output") to
    // "<name>_Bak<stamp>(<time>)" in the backups' folder and prints a line
    // when every file was copied. Returns 0.
    static int BackupThreadProc(const QString& savedFolder, unsigned version);
    // Waits for backups still being copied.
    void WaitForBackups();
    // The current local time as "%04d%02d%02d_%02d%02d%02d".
    static QString FormatTimestamp();
    // The backups' folder: the documents folder's "Quorel/".
    static QString BackupRootDir();

    // ---- Small project operations ----
    // 1 for a reference that names nothing: shorter than six characters, or
    // characters 4 to 6 reading as 0 ("None", ICO000).
    static int IsNoneResourceRef(const QString& text);
    QString GetIconBmpFileName(const QString& iconName) const;
    QString GetIconFullName(const QString& iconName) const;
    CSize GetIconSize(const QString& iconName, const QString& libraryName);
    int GetIconCount() const { return m_iconTable.GetEntryCount(); }
    // Copies a folder tree without its "Output" subfolders (at any depth):
    // 1 when every file was copied, 0 when any could not be.
    static int CopyFolderTree(const QString& source, const QString& destination);
    static int CountFilesInTree(const QString& folder);

    // ---- Table operations ----
    // A new page "PG%04d" (kept as the last new page); its number, or -1.
    int NewPage();
    // A new global page over the pages 0 to the highest one (kept as the
    // last new page); its number, -1 when none is left, -2 when the project
    // has no page.
    int NewGlobalPage();
    int DeletePage(const QString& name) { return name.isEmpty() ? 0 : m_pageTable.DeletePage(name); }
    int DeleteGlobalPage(const QString& name) { return name.isEmpty() ? 0 : m_globalPageTable.DeleteGlobalPage(name); }
    int RenamePage(const QString& name, const QString& text) { return name.isEmpty() ? 0 : m_pageTable.SetPageTitle(name, text); }
    int RenameGlobalPage(const QString& name, const QString& text)
    {
        return name.isEmpty() ? 0 : m_globalPageTable.SetPageTitle(name, text);
    }
    int GetPageId(const QString& name) const { return m_pageTable.GetPageId(name); }
    QString GetPageName(const QString& key) const { return key.isEmpty() ? QString() : m_pageTable.GetPageTitle(key); }
    QString GetGlobalPageName(const QString& key) const
    {
        return key.isEmpty() ? QString() : m_globalPageTable.GetPageTitle(key);
    }
    const QList<CUnit*>& GetPageList() const { return m_pageTable.GetPages().GetList(); }
    const QList<CUnit*>& GetGlobalPageList() const { return m_globalPageTable.GetPages().GetList(); }
    // A copy of a page file as a new page: its name "PG%04d-@<file name>",
    // or an empty text.
    QString PastePage(const QString& pageFile);
    // A copy of a global page file as a new global page: its display text,
    // or an empty text.
    QString PasteGlobalPage(const QString& pageFile);

    int NewAnimation() { return m_animationTable.CreateAnimation(); }
    int DeleteAnimation(const QString& name) { return name.isEmpty() ? 0 : m_animationTable.DeleteAnimation(name); }
    int RenameAnimation(const QString& name, const QString& newName);
    CAniPackage* FindAnimation(const QString& name) const { return m_animationTable.FindAnimation(name); }
    const QList<CAniPackage*>& GetAnimationList() const { return m_animationTable.GetList(); }
    int NewIconLibrary() { return m_iconLibraryTable.CreateLibrary(); }
    int DeleteIconLibrary(const QString& name) { return name.isEmpty() ? 0 : m_iconLibraryTable.DeleteLibrary(name); }
    int RenameIconLibrary(const QString& name, const QString& newName);
    ClibIconPackage* FindIconLibrary(const QString& name) const { return m_iconLibraryTable.FindLibrary(name); }
    const QList<ClibIconPackage*>& GetIconLibraryList() const { return m_iconLibraryTable.GetList(); }

    int AddBkgImage(const QString& path) { return path.isEmpty() ? 0 : m_bkgImageTable.AddPicture(path); }
    int AddIcon(const QString& path) { return path.isEmpty() ? 0 : m_iconTable.AddImage(path); }
    int DeleteBkgImage(const QString& name) { return name.isEmpty() ? 0 : m_bkgImageTable.DeletePictureByName(name); }
    int DeleteIcon(const QString& name) { return name.isEmpty() ? 0 : m_iconTable.DeleteImageByName(name); }
    int RenameBkgImage(const QString& name, const QString& newName) { return m_bkgImageTable.RenameEntry(name, newName); }
    int RenameIcon(const QString& name, const QString& newName) { return m_iconTable.RenameEntry(name, newName); }
    const QList<CUnit*>& GetBkgImageList() const { return m_bkgImageTable.GetEntryList(); }
    const QList<CUnit*>& GetIconList() const { return m_iconTable.GetEntryList(); }
    QString GetBkgImageFileName(const QString& name) const;
    QString GetBkgImageName(const QString& key) const;
    // The number of an icon: of a library icon ("LDI...") in that library,
    // else in the icon table; -1 when absent.
    int GetIconIdByName(const QString& libraryName, const QString& iconName) const;

    int NewVpN16() { return m_addressTable.NewN16(); }
    int NewVpN32() { return m_addressTable.NewN32(); }
    int NewVpN64() { return m_addressTable.NewN64(); }
    int NewVpString() { return m_addressTable.NewString(); }
    int NewVpArray(int length) { return m_addressTable.NewArray(length); }
    int NewVpBitmap(unsigned width, int height) { return m_addressTable.NewBitmap(width, height); }
    int ReleaseVpN16(const QString& address);
    int ReleaseVpN32(const QString& address);
    int ReleaseVpN64(const QString& address);
    int ReleaseVpString(const QString& address);
    int ReleaseVpArray(const QString& address);
    int RenameVpN16(const QString& address, const QString& name);
    int RenameVpN32(const QString& address, const QString& name);
    int RenameVpN64(const QString& address, const QString& name);
    int RenameVpString(const QString& address, const QString& name);
    int RenameVpArray(const QString& address, const QString& name);
    int RenameVpBitmap(const QString& address, const QString& name);
    const QList<CAddress*>& GetVpN16List() const { return m_addressTable.GetN16List(); }
    const QList<CAddress*>& GetVpN32List() const { return m_addressTable.GetN32List(); }
    const QList<CAddress*>& GetVpN64List() const { return m_addressTable.GetN64List(); }
    const QList<CAddress*>& GetVpStringList() const { return m_addressTable.GetStringList(); }
    const QList<CAddress*>& GetVpBitmapList() const { return m_addressTable.GetBitmapList(); }
    const QList<CAddress*>& GetVpArrayList() const { return m_addressTable.GetArrayList(); }
    QString GetVpName(const QString& address) const { return m_addressTable.GetVpName(address); }

    // The project's module model in the built-in table.
    int IsExtendedAttrModel() const;
    int ModelHasTtf() const;
    int ModelSupports(const QString& feature) const;

    // ---- Open page documents ----
    // Saves every open page document with a view and closes each; with a
    // title, only the documents up to the one of that title are saved and
    // only that one is closed. Without a title the properties pane is told
    // to show nothing afterwards. A page that could not be saved stays open
    // with its changes (the one of the title excepted: it is being
    // deleted); false then.
    bool ClosePageDocuments(const QString& title = QString());
    // Closes every open page document with a view without saving it.
    void DiscardPageDocuments();
    // Saves every open page document, or the first of that title; false
    // when a page file could not be written.
    bool SavePageDocuments(const QString& title = QString());
    // Stores one open page into its page file: the global-pages folder for
    // a title beginning "GPG", else the pages folder; the file is named by
    // the title's first six characters.
    bool SavePageDocument(CPageDocumentLink& document);
    // Deselects every element of the active page.
    void ClearActiveSelection();

    // ---- Upgrade of older projects and number changes in pages ----
    // Converts the page files and the address table of a project older
    // than the program and then gives the project the program's stamp.
    // All or nothing: a page file that cannot be read or written stops it
    // with a message naming the page, every page file as it was and the
    // project's stamp unchanged; false then.
    bool UpgradeProject();
    // Rewrites the references to an icon, a page picture or a page that
    // got another number, in the open pages and in the page files.
    void ChangeIconIdInPages(const QString& oldName, const QString& newName);
    // What uses the icon (`icon`) or page picture named so (its first six
    // characters) in the page files of both page tables: "<page> <kind>
    // <id>" for each element, "<page>" for a page it is the picture of.
    QStringList PagesUsingPicture(const QString& name, bool icon);
    void ChangeBkgImageIdInPages(const QString& oldName, const QString& newName);
    // For a page, also the ranges of the global pages: the display texts
    // (old, new) of those whose range followed the page.
    QList<std::pair<QString, QString>> ChangePageIdInPages(const QString& oldName, const QString& newName);

    // ---- Fonts named by the pages ----
    // Whether an element of a page (or a pop-up child of one) names the
    // font, over every entry of the pages table and of the global pages
    // table: an open page is asked through its work area, a closed one is
    // read from its file. An empty name is used by no page. A page file
    // that exists but cannot be read makes the answer Unreadable, since it
    // may use the font; `page` (when given) then names it, and the reason
    // is in `error`.
    enum class FontUse { Unused, Used, Unreadable };
    FontUse FontUsedInPages(const QString& name, QString* page = nullptr, QString* error = nullptr);
    // Gives every element (and pop-up child) that names the old font the new
    // name, in the open pages (CWorkArea::ReplaceFontName) and in the page
    // files of both tables. The changed page files are one group replaced
    // as a whole (fw::FileGroup, journal in the working copy): a kill
    // leaves every page renamed or none, once the copy's next open or
    // taking it back has finished the group; the open pages follow when it
    // is in place. A page file that cannot be read or staged keeps what it
    // held and is named in an output line, and the walk goes on with the
    // other pages; false when any such page was met, their names (as the
    // project shows them) in `failedPages`.
    bool RenameFontInPages(const QString& oldName, const QString& newName, QStringList* failedPages = nullptr);

    // ---- Build steps and what the build asks of the project ----
    // Bytes the files directly in "Output/Font/" and "Output/KDRV/" take
    // on the module's disk: whole 2048-byte clusters per file plus a
    // 32-byte directory entry each, rounded up to whole clusters.
    uint32_t GetFontOutputSize();
    uint32_t GetModuleOutputSize();
    // The plain sum of the file sizes directly in the folder (low 32 bits
    // each); 0 when it is no folder.
    static uint32_t GetFolderSize(const QString& folder);
    // An optional leading minus sign followed by decimal digits only; a
    // lone minus sign passes, an empty text does not.
    static int IsNumberText(const QString& text);
    // Option lists, sorted by id (VPs by address), equal keys in list order.
    // FillUnitNameOptions selects the first item whose file name equals the
    // current text's first six characters; without one the first item,
    // whose text then replaces the current text.
    void FillUnitNameOptions(const QList<CUnit*>& entries, COptionComboTarget& combo, QString& current) const;
    void FillUnitOptions(const QList<CUnit*>& entries, COptionPropertyTarget& property) const;
    void FillAnimationOptions(const QList<CAniPackage*>& packages, COptionPropertyTarget& property) const;
    void FillIconLibraryOptions(const QList<ClibIconPackage*>& libraries, COptionPropertyTarget& property) const;
    void FillVpOptions(const QList<CAddress*>& addresses, COptionPropertyTarget& property) const;
    // Always true here: the newer folder picker is the one to use.
    static int IsWindows6OrLater() { return 1; }

    // ---- The project build steps ----
    // The compile driver runs them in this order: CompilePages,
    // CompileGlobalPages, (the keyboard pages and the picture turn),
    // DeleteUnreferencedBkgBins, (fonts, user files), WritePagesBin,
    // CopyModbusXml. Each prints its own lines and returns true when it did
    // all its work; false when anything failed, after an "ERROR:" line
    // naming what, so that the driver ends the compile with its failure
    // line. A step that fails for one page still does the others.
    //
    // Every page and global page is read from its page file into a work
    // area of its own and compiled into m_compiledPage: nothing the
    // compile does reaches the open pages. A missing page file prints
    // "ERROR:Can not find" and the page's name and removes the page from
    // its table; a page file that cannot be read prints an ERROR line
    // naming it. Each page compiled prints its name and "   OK".
    // CompilePages starts the compile: it empties the builder and the list
    // of cut-out icons, which a compile that stopped early may have left.
    bool CompilePages();
    // Each global page once for every existing page of its range (value1
    // to value2, as unsigned numbers), under that page's number.
    bool CompileGlobalPages();
    // Deletes "DP%04d.bin" of every background picture no compiled page
    // used, then empties m_bkgImageRefList; false when such a file stays.
    bool DeleteUnreferencedBkgBins();
    // Has the builder write "PAGES.BIN" into the module output folder
    // (replaced whole); false, with an ERROR line, when it cannot.
    bool WritePagesBin();
    // Copies "Resource/Modbus.xml" into the module output folder (an
    // existing target is kept) and prints the target and "   OK"; no
    // source is no failure.
    bool CopyModbusXml();

    // The compile's two lists.
    void AddBkgImageRef(__BKG_IMG_Ref ref) { m_bkgImageRefList.push_back(std::move(ref)); }
    int IsBkgImageReferenced(int pictureId) const;
    void AddIconPressInfo(__Icon_Press_Info info) { m_iconPressList.push_back(std::move(info)); }
    // The id of the first record of that name (case-sensitive) and the same
    // rectangle; -1 when there is none.
    int FindIconPressInfo(const QString& name, const CRect& rect) const;
    // Reserves n consecutive icon numbers in the icon table's compiled
    // entries (the first gap wide enough, else after the highest): the
    // first of them, or -1 for n below 1 or a run beyond number 10000.
    int ReserveIconIdRange(int n);
    // The built-in keyboard pages, one step per keyboard record (number,
    // English, password, clock): the keyboard's picture "DP%04d.bin" in the
    // module output folder and the keyboard page's records in the
    // compiled-page builder, under the numbers the page compile gave it.
    // The compile runs each step whose keyboard a compiled page calls.
    // False when the keyboard's picture could not be made or written.
    bool BuildKeyboardImage1();
    bool BuildKeyboardImage2();
    bool BuildKeyboardImage3();
    bool BuildKeyboardImage4();
    // Turns every compiled page picture "DP%04d.bin" of the module output
    // folder by the screen angle, so the module copies it as it is. False
    // when a page picture could not be read, turned or written back.
    bool RotatePageImages();
    // "syspwd.pwd" in the module output folder: the lowercase hexadecimal
    // SHA-1 digest of the password's bytes and a NUL; nothing for an empty
    // password. False when the digest could not be made or written.
    bool WriteSystemPasswordFile();

    // ---- Project folder layout ----
    // A path inside the working copy by its place in the saved project
    // folder, as messages name a damaged file; any other path as it is.
    QString SavedPath(const QString& path) const override;
    QString GetProjectDir();
    // The project's own file of `extension` (".vz9", ".xml") in `folder`
    // (ending in "/" or not; the working copy when empty), as found there in
    // any case (fw::FileIn): it is read and written back under that name,
    // never beside it under the name the project records.
    QString ProjectFileIn(const QString& folder, const QString& extension) const;
    QString ProjectFile(const QString& extension) const { return ProjectFileIn(QString(), extension); }
    // The page file of a page ("PG…") or global page ("GPG…") by the first
    // six characters of its name, as found in its folder in any case.
    QString PageFile(const QString& name);
    QString GetResourceDir();
    QString GetPagesDir();
    QString GetGlobalPagesDir();
    QString GetIconsDir() override;
    QString GetBkgImagesDir() override;
    QString GetAnimationsDir() override;
    QString GetAnimationTempDir() override;
    QString GetIconLibraryDir() override;
    QString GetIconLibraryTempDir() override;
    // Empty when the folder was missing and could not be made.
    QString GetFontDir();
    QString GetWaveDir() override;
    QString GetUserBinDir() override;
    // Makes "Output/KDRV/" (and so "Output/") when "Output/" is missing.
    // While a compile builds its output in a folder of its own
    // (SetOutputBuildFolder), the four output getters name that folder in
    // place of "Output/".
    QString GetOutputDir();
    QString GetModuleOutputDir() override;
    QString GetOutputFontDir();
    QString GetOutputImgDir();
    // The folder (absolute, ending in "/") that stands for "Output/" from
    // now on; empty for "Output/" itself again.
    void SetOutputBuildFolder(const QString& folder);
    // "Output/" of the project folder as it is named on disk, whatever the
    // getters stand for; makes nothing.
    QString OutputFolderPath() const;
    // A path in the folder the output is built in, as it will be named once
    // the output is in place (for the lines that name output files); any
    // other path as it is.
    QString OutputPathShown(const QString& path) const;
    // Puts the output in order after a compile that was killed: its last
    // whole output (or the new whole one) is "Output/" again, and what the
    // compile or the disk-image step left half-made is removed. Run when a
    // working copy is loaded.
    void RecoverOutput();
    // Relative paths; no folder is touched.
    static QString GetBkgImagesRelDir();
    static QString GetIconsRelDir();
    QString UpdateIconsDirMember();

    bool ProjectDirExists();
    // Makes the pages folder when missing; false only when it cannot be made.
    bool PagesDirExists();

    // Makes every missing level of a path; true when the whole path is a
    // folder afterwards. A path without "/" makes nothing, and a path in the
    // folder in use nothing while that folder is not there as this editor's
    // working copy (WorkingCopyIsOwn): a copy moved away is never made again
    // in part at its old place.
    bool CreateFolderPath(const QString& path) override;

    // The tree of a new project, then the loaded flag and the fixed VPs;
    // false (and not loaded) at the first folder that cannot be made. The
    // folder in use counts as this instance's working copy.
    bool CreateProjectFolders();
    bool CreateProjectDir();
    bool CreateOutputDirs();
    bool CreateResourceDir();
    bool CreatePagesDir();
    bool CreateIconsDir();
    bool CreateBkgImagesDir();
    bool CreateAnimationDirs();
    bool CreateIconLibraryDirs();
    bool CreateFontDir();
    bool CreateWaveDir();

    // Deletes a folder with everything in it / everything in a folder. Only
    // folders strictly inside the project's location are touched (the
    // location itself must be an absolute folder other than the root), and
    // symbolic links are removed as links, never followed: a path that
    // passes through a link to elsewhere is refused, a folder that is a link
    // is removed as a link. An entry that cannot be deleted is offered to
    // m_busyEntryPrompt.
    void DeleteFolderTree(const QString& path) override;
    void EmptyFolder(const QString& path) override;
    // True when DeleteFolderTree and EmptyFolder may work on the path.
    bool IsDeletableFolder(const QString& path) const;

    // Asked with the full path of a file or folder that cannot be deleted
    // and why (an errno value or a fw::FileFailureReason): held by a
    // program ("%s Occupied by the program, please close the related
    // program"), or the system's reason. True to try again once the user
    // freed it, false to leave it. Without a prompt nothing is tried again.
    std::function<bool(const QString& path, int reason)> m_busyEntryPrompt;

    // ---- What the resource tables ask of the project ----
    int GetScreenWidth() const override { return m_nScreenWidth; }
    int GetScreenHeight() const override { return m_nScreenHeight; }
    int GetIconSizeLimitDisable() const override { return m_nIconSizeLimitDisable; }
    int GetBackOptimization() const override { return m_config.m_nBackOptimization; }
    int GetModelPng() const override;
    int GetModelUserBin() const override;
    QList<int> GetKeyboardPictureIds() const override;
    void AddIconNode(const QString& name) override;
    void AddBkgImageNode(const QString& name) override;
    void ShowImage(const QString& path) override;
    void FlattenTransparentImage(const QString& path) override;
    void FlattenTransparentFrames(const QStringList& paths) override;
    void SetModified() override { m_bModified = 1; }

    // ---- Members, in the project's order ----
    int m_bIconPackHintShown = 0;
    int m_bFileAccepted = 1;
    int m_nIconSizeLimitDisable = 0; // "IconSizeLimit_Disable"
    int m_nIconConvertEnable = 0;    // "IconConvert_Enable"
    // Last results of the folder getters.
    QString m_strOutputDir;
    QString m_strOutputBuildFolder;
    QString m_strPagesDir;
    QString m_strIconsDir;
    QString m_strBkgImagesDir;
    QString m_strAnimationDir;
    QString m_strIconLibraryDir;
    QString m_strProjectName;
    QString m_strPrevProjectName; // before the last Save As
    QString m_strWorkFolderName;  // the folder in use, <name>_<n>.tmp
    QString m_strLocation;        // holds the project folder, ends in "/"
    QString m_strProjectDir;
    QString m_strLastNewPage;     // the page or global page made last
    int m_nRotation = 0;          // 0 or 90
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
    CAddressTable m_addressTable;
    CPagesTable m_pageTable;
    CPagesTable m_globalPageTable;
    CImagesTable m_bkgImageTable; // page pictures, "DP"
    CImagesTable m_iconTable;     // icons, "DI"
    CAnimationTable m_animationTable;
    ClibIconTable m_iconLibraryTable;
    QString m_strSysPassword;
    int m_bLoaded = 0;
    int g_CurrentTool = 0;         // 0 the arrow, else the creation tool
    int g_ElementFilterKind = 2;   // 2 all kinds
    int g_bElementFilterShow = 1;  // 1 show only that kind, 0 hide it
    int g_VpDisplayMode = kVpDisplayHex;
    CWorkArea* g_CurrentWorkArea = nullptr;
    CProjectConfig m_config;
    CUsrBinTable m_usrBinTable;
    CUsrBinTable m_luaScriptTable;
    CWaveInfo m_waveInfo;
    int m_bCompileBusy = 0;
    std::vector<__Icon_Press_Info> m_iconPressList;
    std::vector<__BKG_IMG_Ref> m_bkgImageRefList;
    // The compiled-page builder of the build.
    CPageRecordBuilder m_compiledPage;
    QString m_strCopySource; // saved folder of the last working copy made
    QString m_strCopyTarget; // that working copy
    // While the open's folder copy runs on its own thread: true, and the
    // files it has copied so far (read from the user-interface thread).
    bool CopyUnderWay() const { return m_bCopyUnderWay.load(); }
    int FilesCopied() const { return m_nFilesCopied.load(); }
    // A test's hook, run on the copy's thread before each file the open's
    // copy copies (a slow disk); none by default.
    static std::function<void()>& CopyFileHook();
    int m_nGuiKeyboard = 1;  // "GUI_KEYBOARD"
    int m_nGuiFont = 1;      // "GUI_FONT"
    int m_nEnableWave = 0;   // "EN_WAVE"
    ModifiedFlag m_bModified;
    QString m_strBackupSource; // the folder the last backup copies
    int m_bModbusExportBusy = 0;
    std::array<BuiltInKeyboard, kKeyboardCount> m_keyboards;
    // Why the last load failed: a damaged project file or sound list, or
    // the refusal shown.
    QString m_strLoadError;
    // The file that m_strLoadError is about when it is not the project
    // file (the sound list); empty otherwise.
    QString m_strLoadErrorFile;
    // Why the last store could not write the sound list.
    QString m_strStoreError;
    // The project's answers to the page model.
    CProjectPageServices m_pageServices{this};

private:
    QString projectFolder() const;
    // Whether folders may be made below the folder in use: it is there, and
    // is this editor's working copy (any, for a project set up by hand).
    bool mayMakeFolders() const;
    // The absolute path of a folder below the project folder, created when
    // missing and mayMakeFolders (failures ignored); `created` tells whether
    // it is a folder.
    QString folder(const QString& relative, QString* keep = nullptr, bool* created = nullptr);
    // An output folder ("Output/..." relative) in the folder the output
    // getters stand for, made when missing.
    QString outputFolder(const QString& relative);
    QString folderOrEmpty(const QString& relative);
    bool makeFolder(const QString& relative);
    void keepPath(QString* member, const QString& path);
    void removeTree(const QString& path, bool keepFolder);
    // The same for a folder of `location` (ending in "/"), whatever the
    // project's location now.
    void removeTreeIn(const QString& path, const QString& location, bool keepFolder);
    // Deletes the working copy `path` of `location`: out of the working
    // copies' names first, under a transient name, then the folder; a
    // location that takes no change keeps it whole, said once.
    void retireWorkingCopy(const QString& path, const QString& workFolderName, const QString& location);
    void setHosts();
    // Serialize's load: false (and the reason in m_strLoadError) for a
    // damaged file.
    void load(CArchive& ar);
    void store(CArchive& ar);
    void storeFields(CArchive& ar, const QString& name, int width, int height, int rotation);
    void refuse(const QString& productName, unsigned major, unsigned minor);
    // Lines for the page files the loaded pages tables name, and the
    // pictures the icon and background-image tables name, that the folder
    // in use lacks. For a left-over copy taken back from beside the saved
    // folder `takenBackFrom`, every file the project names (also animation
    // frames, icon-library pictures, sounds, user files and Lua scripts) is
    // first brought back from the saved folder or its mirror where one of
    // them holds it; for what neither holds the line names what loses it
    // at the next save.
    void reportMissingFiles(const QString& takenBackFrom = QString());
    // The page files of reportMissingFiles; a page (not a global page) of a
    // copy taken back whose file neither folder holds is left out of the
    // project, with one line.
    void reportMissingPageFiles(const QString& takenBackFrom);
    // Names one line for each group of names of one folder of the project
    // that differ only in case.
    void reportCaseTwins();
    // Copies the file of the folder in use that is missing from the same
    // place in the saved folder `takenBackFrom`, else its mirror, with a
    // line, which says so too when the copy fails; false when neither
    // holds it.
    bool bringBackMissingFile(const QString& file, const QString& takenBackFrom);
    // Each entry of the pages table, then of the global pages table, with
    // the path of its page file in the folder in use.
    void forEachPageEntry(const std::function<void(const CUnit& entry, const QString& file)>& visit);
    void startBackup(const QString& savedFolder, unsigned version);
    static QString claimStagedCopy(const QString& staging, fw::FolderLock& held, const QString& folder,
                                   const QString& name, QString* failedPath, fw::FolderLock* lock);
    // Offers the left-over copies in turn: 1 when one was opened, 0 when it
    // could not be loaded, -1 when none was opened.
    // A copy is offered only when it holds the project file "<name>.vz9"
    // (or the one of `fileName`); one that does not is set aside unasked.
    // A copy left by another user is said to be theirs and offered only as
    // a copy into a working copy of this user's own; it is never opened,
    // set aside or removed.
    int offerLeftOverCopies(const QString& location, const QString& name, const QString& fileName);
    // Copies another user's left-over `copy` into a new working copy of
    // this user's and opens the project from it, its changes unsaved: 1, or
    // 0 after the message that says why not.
    int takeOthersCopy(const QString& location, const QString& name, const QString& copy, const QString& fileName,
                       const QString& owner);
    // Makes a new working copy of the project `name` (saved as
    // `savedFolder`) in `location` from the folder `source`, its saved
    // folder or a copy another user left: under a hidden name, copied on a
    // thread of its own while the main window's progress box shows it, then
    // given its number with the stamps `stampsAfterCopy` gives (run on that
    // thread once the copy has made every entry, before it is made durable,
    // with what it found; the onSourceEntry,
    // hashesFile and onFileHashed of `reads` too, as the copy reads the
    // source). It is the folder in use then. Its path, or empty after the
    // message that says why not.
    QString makeWorkingCopyFrom(const QString& source, const QString& location, const QString& name,
                                const QString& savedFolder, const fw::CopyFolderOptions& reads,
                                const std::function<QList<QByteArray>(const fw::FolderResult&)>& stampsAfterCopy);
    // What a copy taken back (`copy`, now the folder in use) knows of the
    // saved folder it was opened from: its stamp, and the entries both
    // held at its last save; its changes were never saved.
    void rememberTakenBackCopy(const QString& copy, const QString& saved);
    // Says at open how many set-aside copies of the project are kept, and
    // offers to remove all but the newest few when there are more.
    void offerToRemoveSetAsideCopies(const QString& location, const QString& name);
    void setWorkingCopy(const QString& location, const QString& copy, fw::FolderLock lock);
    // Says once at the open when a save could not write into the saved
    // folder (a folder of it or its mirror cannot be written) or when it
    // holds read-only files.
    static void reportReadOnlySavedFolder(const QString& savedFolder);
    // True for a file that is no project file: its head does not read, or
    // reads as no stamp of either scheme. A file that cannot be opened is
    // not judged here.
    bool isNoProjectFile(const QString& projectFile);
    // After the load of `loaded` (the working copy's file of the one the
    // user opened in `savedFolder`): where the name the project records
    // would lead its saves to another file (the file or its folder renamed,
    // a copy kept beside it, a name in another Unicode form), the project
    // takes the name of its file, whose tree file starts as a copy of the
    // recorded name's where there is none; said once, unless the two are
    // one name in another case or form.
    void takeNameOfOpenedFile(const QString& loaded, const QString& savedFolder);
    // Loads the project file of the working copy in use; on failure the
    // project is reset (and the copy deleted when asked), after a message
    // naming `shownPath`.
    // `takenBackFrom`: the saved folder of a left-over copy taken back.
    bool loadWorkingCopy(const QString& file, const QString& shownPath, bool deleteOnFailure,
                         const QString& takenBackFrom = QString());
    // Applies a change to every open page and global page and to every
    // other page file of both folders; the document is null for a page
    // read from its file. `oldName`: what the change renames, for the line
    // of a page file that keeps it.
    // The global pages' ranges after page `oldKey` became `newKey`.
    QList<std::pair<QString, QString>> followPageInGlobalRanges(const QString& oldKey, const QString& newKey);
    void changeInPages(const QString& oldName, const std::function<void(CWorkArea&, CPageDocumentLink*)>& change);
    // The build steps' compile of one page file, and of every entry of a
    // pages table; false when any page was missing or could not be read.
    bool compilePageFile(const CUnit& entry, const QString& folder, bool global);
    bool compilePageTable(CPagesTable& table, const QString& folder, bool global);

    // The getters also run on the save worker: their kept paths change
    // under this lock.
    mutable std::mutex m_pathLock;
    // The working copy this instance made: the only folder
    // DeleteWorkingCopy deletes.
    QString m_strOwnWorkingCopy;
    // Held for as long as that copy is open.
    fw::FolderLock m_workingCopyLock;
    // The note in it that tells editors the lock does not reach that it is
    // in use (WorkingCopyNote).
    std::unique_ptr<fw::KeptFolderNote> m_inUseNote;
    void keepInUseNote();
    void stopInUseNote();
    // Which folder the working copy was when it was made or opened.
    fw::FolderIdentity m_workingCopyIdentity;
    std::atomic<bool> m_bCopyUnderWay{false};
    std::atomic<int> m_nFilesCopied{0};
    bool m_bSavedFolderExpected = false;
    QList<QByteArray> m_savedFolderStamps;
    bool m_bSavedFolderStampUnknown = false;
    QByteArray m_saveMarkAtOpen;
    FolderEntries m_savedEntries;
    FolderEntries m_workingEntries;
    EntryHashes m_savedHashes;
    EntryHashes m_workingHashes;
    bool m_bSavedEntriesKnown = false;
    bool m_bWorkingEntriesKnown = false;
    QSet<QString> m_othersFilesNamed;
    // The last load was refused for its stamp (and the refusal shown).
    bool m_bLoadRefused = false;
    std::mutex m_backupLock;
    std::vector<std::thread> m_backups;
};

// The program's project: the application object's, which it installs at
// start-up; without it, an empty project of its own made on first use.
CProjectManager& CurrentProject();
// Installs a project that outlives its use; nullptr goes back to the own one.
void SetCurrentProject(CProjectManager* project);

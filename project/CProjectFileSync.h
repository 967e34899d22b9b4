#pragma once
// Brings the saved project folder up to date with the working copy after a
// save (and, before that, the mirror "<saved folder>.bak" with the saved
// folder): files new or changed in the source are copied, files gone from
// it are deleted, equal files are left untouched. Only the project folder's
// own files and its resource folders take part; "Output" and the work
// folders never do.
//
// A synchronisation moves its destination from one whole state to the next,
// so that a kill or a power loss at any instant leaves the old state or the
// new one (after RecoverFolder):
//   1. plan: compare the two sides and list the copies and deletions;
//   2. stage: copy every new or changed file into its destination folder
//      under a temporary name (a new folder as a whole, under a temporary
//      name beside it), then make them durable;
//   3. commit: write the journal ".velquin-journal" into the destination,
//      which names its writer and the folder it is for and lists the
//      renames and deletions, and make it durable;
//   4. apply: carry them out and make the folders durable (the files
//      replaced or deleted are put aside and deleted after the save);
//   5. remove the journal.
// RecoverFolder finishes a journal it finds (roll forward) and removes staged
// files without one. An exclusive folder lock on the destination keeps two
// programs from working on it at once.
//
// The application object holds the one synchroniser. Unlike the original,
// every operation says whether it did everything, and a save that failed is
// not reported as a success.
#include "fw/files/FolderLock.h"
#include "project/SavedFolderStamp.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CProjectManager;

class CProjectFileSync {
public:
    explicit CProjectFileSync(CProjectManager* project = nullptr);
    // Waits for the removal of put-aside files to end.
    ~CProjectFileSync();
    CProjectFileSync(const CProjectFileSync&) = delete;
    CProjectFileSync& operator=(const CProjectFileSync&) = delete;

    void SetProject(CProjectManager* project) { m_pProject = project; }

    // The save's part in the saved folder: the mirror first, then the saved
    // folder from the working copy, both under the saved folder's lock. A
    // mirror that could not be brought up to date stops the save (with an
    // output line) before the saved folder is touched. With `notify` set, a
    // success posts WM_RESOURCE_SYNC_DONE to the main window.
    //
    // A saved folder that changed since the open project last saw it (its
    // stamp, taken at the open and after each save, differs: another
    // editor saved into it) is not replaced unless `replaceChanges` is set:
    // the save stops with an output line before anything is touched, and
    // SavedFolderChangedElsewhere() tells the caller, who asks the user.
    // So does a working copy that does not know which state of the saved
    // folder it was made from (CProjectManager::SavedFolderStampUnknown).
    //
    // A saved folder that is gone since the project was opened or last
    // saved (renamed, moved or deleted meanwhile) is not made again unless
    // `makeAgain` is set: the save stops with nothing made, and
    // SavedFolderGone() tells the caller, who asks the user. One that is a
    // symbolic link now is never saved through, and a working copy that is
    // no longer the folder this editor made (CProjectManager::
    // WorkingCopyIsOwn) is never saved from: each stops with a line that
    // says so. Every other failure's line carries its reason.
    bool SaveToSavedFolder(int notify, bool replaceChanges = false, bool makeAgain = false);
    // Whether the last SaveToSavedFolder stopped for one of those reasons.
    bool SavedFolderChangedElsewhere() const;
    // Whether it stopped because the saved folder is gone.
    bool SavedFolderGone() const;
    // Whether it stopped because the state the copy was made from is unknown.
    bool SavedFolderStateUnknown() const;
    // Whether what changed in the saved folder since the open project last
    // saw it is only files this editor did not write (a user's file put
    // there, a file the project does not name changed or removed), and
    // which, relative to the saved folder; false after another editor's
    // save, which changed the project's own files.
    bool SavedFolderHoldsOthersFilesOnly() const;
    QStringList OthersFiles() const;
    // Whether it stopped because files of the project's own were changed
    // in or removed from the saved folder by a program that is no editor
    // (a picture touched up in a paint program, a page file changed in a
    // text editor): the saved folder's save mark (ReadSaveMark) is still a
    // state the open project knows, so no editor saved there since. Which
    // files, relative to the saved folder.
    bool SavedFolderChangedByOtherProgram() const;
    QStringList ChangedFiles() const;
    QStringList RemovedFiles() const;
    // SaveToSavedFolder replacing what changed in the saved folder: every
    // file there that changed since the open project last saw it and that
    // the save replaces or deletes is first copied into KeptFolder(), and a
    // line names each. Nothing is replaced when one cannot be kept.
    bool SaveKeepingChangedFiles(int notify);
    // Copies each of `files` (relative, as ChangedFiles names them) from the
    // saved folder into the working copy, under the saved folder's lock.
    // Where the working copy's version holds changes made since the last
    // save, it is copied into KeptFolder() first. Lines say what was taken
    // and what kept; false, after a line that says why, when a file could
    // not be taken (those before it are, and `taken` names them).
    bool TakeFromSavedFolder(const QStringList& files, QStringList* taken);
    // Where a save keeps what it would otherwise lose: "<saved folder>.kept",
    // beside the saved folder, which no open, save or compile reads.
    static QString KeptFolder(const QString& savedFolder);
    // From this many bytes in KeptFolder() on, a save that keeps copies
    // there says how much it holds.
    static constexpr qint64 kKeptBytesWorthTelling = 100'000'000;
    // Whether the file at `relative` of a project folder is one the editor
    // writes at each save from what it holds (the project file, the tree,
    // the indexes, the settings): a version of it made elsewhere cannot be
    // taken into the open project.
    static bool IsWrittenFromProject(const QString& relative);
    // Prints, after such a stop (or one for a saved folder gone), the
    // output line that says why the saved folder was not replaced; for a
    // caller that does not replace it.
    void PrintNotReplaced() const;
    // The stamp of a saved project folder: of the name, kind, size,
    // modification time and file number of every entry a synchronisation
    // takes part in; it changes whenever a save (of any editor) changes the
    // folder. A missing folder has the stamp of an empty one.
    static QByteArray SavedFolderStamp(const QString& folder);
    // The saved project folder (destination) from the working copy
    // (source); with `notify` set, a success posts WM_RESOURCE_SYNC_DONE to
    // the main window. A failure prints an output line naming the first
    // file that could not be written. Refused (false, nothing touched) when
    // the working copy holds no project file "<name>.vz9": a copy that is
    // not there must never empty the saved folder.
    bool SyncResourceTree(int notify);
    // "<saved folder>.bak" (destination) from the saved project folder;
    // nothing (and true) while there is no saved folder yet.
    bool BackupSavedFolder();
    // 1 when the project's first Lua script differs between the saved
    // folder and the working copy (or is missing from one), else 0.
    int LuaScriptChanged();

    // One folder and the subfolders that pass the name filter for `depth`;
    // both paths end in "/". False when something could not be done, and
    // then nothing was changed.
    bool SyncFolder(const QString& destination, const QString& source, int depth);
    // 1 when both files exist and have the same bytes.
    static int FilesEqual(const QString& a, const QString& b);

    // How a synchronisation stages its files: as copies of their own, each
    // with one name, or (into a mirror) as second names of the files of
    // the folder it mirrors.
    enum class Staging { Copies, SecondNames };
    // Finishes or undoes what a synchronisation into `folder` that was cut
    // short left there: a complete journal is carried out, staged and
    // temporary files are removed. A journal is carried out only when this
    // program wrote it for this folder (this user and machine), it is this
    // user's alone, every entry names a project file inside it, below
    // folders that are no links, and what it puts in place is as `staging`
    // left it: plain files of this user's that not all may write (copies
    // with one name). Any other is not carried out: removed when none of
    // its renames was done yet; when some were, the folder is a mix of
    // old and new files, and the journal and what it has not yet put in
    // place are kept under names no recovery takes (".velquin-unfinished-
    // ..."). Each is said in an output line. The caller holds the folder's
    // lock (or knows nobody else works on it). False when something could
    // not be done.
    static bool RecoverFolder(const QString& folder, Staging staging = Staging::Copies);
    // RecoverFolder on the saved folder and its mirror, each under its lock
    // (taken in that order, waiting for a save of another program to end).
    static bool RecoverSavedFolder(const QString& savedFolder);

    // The entries the last operation could not copy, delete or read.
    QStringList GetFailedPaths() const;
    // The symbolic links the last operation found in a source and left out
    // (a synchronisation never carries one), each said in an output line.
    QStringList GetLeftOutLinks() const;

    // The files a synchronisation replaced or deleted are deleted after it
    // on a thread of the synchroniser; no later synchronisation waits for
    // that. This waits until they are gone, saying so in an output line
    // when it has to wait (the program's end must); true when it waited.
    bool WaitForReplacedFiles();
    bool IsDeletingReplacedFiles() const;
    // The folder the files one synchronisation replaces or deletes are put
    // aside in, made when the first is; locked for as long as it lives.
    struct TrashFolder {
        QString path;
        fw::FolderLock lock;
    };
    // For tests: called on the deleting thread with each folder of
    // replaced files before it is deleted (a slow disk).
    std::function<void(const QString& folder)> m_trashRemovalHook;

    // The steps of a synchronisation, for tests that stop it part way as a
    // kill would.
    enum class Step { Staged, StagingDone, JournalWritten, Renamed, Deleted, Applied, JournalRemoved };
    // Called after every step with its number within the synchronisation
    // (from 1); returning false stops the synchronisation at once, leaving
    // everything as it is on disk.
    std::function<bool(Step step, int number)> m_stepHook;

    // The entries of `files` (relative to `root`) with the change times
    // their files show now, where nothing else of them moved.
    static void TakeChangeTimes(const QString& root, const QStringList& files, FolderEntries* entries);

private:
    struct Plan;
    bool saveToSavedFolder(int notify, bool replaceChanges, bool makeAgain);
    // The saved folder there as a real folder to save into: made when it
    // is missing and was never there (a new project's first save) or when
    // `makeAgain` asks for it, with *made set. False after the line that
    // says why it cannot be, or for a saved folder gone (m_bSavedFolderGone).
    bool savedFolderInPlace(const QString& saved, bool makeAgain, bool* made);
    // The saved folder and the working copy of the open project; false (the
    // folder in m_failed) when there is nothing a save may sync: no saved
    // folder, no project file in the copy, or the copy is the saved folder.
    bool savedAndWorkingCopy(QString* saved, QString* working);
    // The state of a stop, cleared before each save.
    void clearStop();
    // Whether another editor saved into `saved` since the open project last
    // saw it (its save mark tells), where the project's own files changed.
    bool savedByAnotherEditor(const QString& saved) const;
    // Copies the files of `plan` that changed in the saved folder since the
    // open project last saw it and that it replaces or deletes into the kept
    // folder (m_keptAside names each); false when one could not be.
    bool keepChangedAside(const Plan& plan);
    // `mirror`: the destination is the mirror of the source (see Plan).
    bool syncFolder(const QString& destination, const QString& source, int depth, bool mirror);
    // What a synchronisation tells its caller: the source's plain files as
    // its plan listed them, where `sourceEntries` is given (all of them
    // when `sourceWhole`); whether it changed the destination, and once it
    // has committed the change the destination's stamp and, where
    // `destinationEntries` is given, its entries as it left them.
    struct SyncReport {
        FolderEntries* sourceEntries = nullptr;
        bool sourceWhole = true;
        bool changed = false;
        FolderEntries* destinationEntries = nullptr;
        QByteArray stampAfter;
        // The files the commit brought into the destination, each by its
        // path relative to the destination with the source's path relative
        // to the source. The entries above show them as the renames left
        // them.
        QHash<QString, QString>* copiedFrom = nullptr;
    };
    // `beforeCommit` is told the stamp the destination will have once the
    // journal has been carried out, before it is written; false stops the
    // synchronisation with nothing changed.
    bool syncLocked(const QString& destination, const QString& source, int depth, bool mirror,
                    const std::function<bool(const QByteArray&)>& beforeCommit = {}, SyncReport* report = nullptr);
    // Whether the saved folder is in a state the open project knows as its
    // own; false sets the reason the save stops. The stamp it took of the
    // folder, and the folder's entries, go to `stamp` and `entries` (the
    // stamp stays empty where it took none).
    bool savedFolderIsOwn(const QString& saved, QByteArray* stamp, FolderEntries* entries, FileHashes* known);
    // The files of `saved` (its entries `now`) whose entries were recorded
    // racily at the last save or the open and that show the state recorded
    // then, but no longer hold the bytes they held: rewritten in place with
    // the same size within their time's grain; or whose change time alone
    // moved and that no longer hold the bytes of their working copy's file,
    // where that is as it was then (rewritten with their time set back).
    // Each file is read through `known`.
    QSet<QString> rewrittenInPlace(const QString& saved, const FolderEntries& now, FileHashes* known) const;
    bool plan(Plan& plan, const QString& destination, const QString& source, int depth);
    bool stage(Plan& plan, int& step);
    // The output lines for the links left out since the last report.
    void reportLeftOut(qsizetype from);
    bool step(Step what, int& number);
    // The files a synchronisation replaced or deleted are put aside in a
    // folder of the destination and deleted on a thread of their own once
    // it is done, so that the save does not wait for it; the folders of
    // later ones queue up behind.
    void startTrashRemoval();

    CProjectManager* m_pProject;
    // One synchronisation at a time.
    mutable std::mutex m_lock;
    QStringList m_failed;
    QStringList m_leftOut;
    bool m_bChangedElsewhere = false;
    bool m_bStateUnknown = false;
    bool m_bSavedFolderGone = false;
    QString m_strNotReplaced; // the saved folder such a stop left as it was
    bool m_bOthersFilesOnly = false;
    QStringList m_othersFiles;
    bool m_bChangedByOtherProgram = false;
    QStringList m_changedFiles;
    QStringList m_removedFiles;
    // SaveKeepingChangedFiles is under way; the files it kept, each as a
    // KeptAs text.
    bool m_bKeepChanged = false;
    QStringList m_keptAside;
    // The line that says what stands where the kept folder belongs, when
    // that stopped the save.
    QString m_keptFolderBlocked;
    // The last save made copies in KeptFolder().
    bool m_keptGrew = false;
    // Tells, after a save that kept copies, how much KeptFolder() of `saved`
    // holds once that is kKeptBytesWorthTelling or more.
    void tellKeptFolderSize(const QString& saved);
    // While the saved folder is synchronised from the working copy: what
    // the working copy and the saved folder held at the open or the last
    // save, and what they hold now, by which the synchronisation keeps the
    // files this editor did not write.
    struct KeepRules;
    const KeepRules* m_keep = nullptr;
    QStringList m_kept; // the files it kept, relative to the saved folder
    // The working copy's files a save into the saved folder could not read,
    // left out of it (the saved folder keeps its version of each): relative
    // to the working copy, with the reason; `unchanged` where the file is as
    // the last save left it, which the saved folder holds already.
    struct NotRead {
        QString relative;
        int reason = 0;
        bool unchanged = false;
    };
    QList<NotRead> m_notRead;
    // The source file the first failure in m_failed could not read, where
    // that failure was a read.
    QString m_failedRead;
    int m_failedReadReason = 0;
    // "Save failed" naming the first entry in m_failed (or `fallback`): as
    // a file that could not be read where that failure was a read, else as
    // one that could not be written.
    QString failedLine(const QString& fallback, int reason) const;
    std::vector<TrashFolder> m_pendingTrash; // put aside by this operation
    mutable std::mutex m_trashLock;            // guards the four below
    std::deque<TrashFolder> m_trashQueue;
    bool m_trashWorking = false;
    std::condition_variable m_trashIdle;
    std::thread m_trashRemoval;
};

#pragma once
// A folder that is only ever replaced whole, such as a compile's output: a
// kill or a power loss at any instant leaves the last whole state or the
// next one under its name, never a mix of the two.
//
//   1. Begin: the next state is built in a staging folder of its own beside
//      the folder (".velquin-staged-<name>-XXXXXX", locked while in use);
//      files written below it are made durable at once at the end.
//   2. Commit: a list of every file of the new state with its size (the
//      manifest ".velquin-whole") is written into it last, the whole tree
//      is made durable in one pass, and it takes the folder's name in one
//      rename that swaps the two (or, where the file system cannot swap,
//      the old state is first renamed aside). The old state then lies
//      under the staging name, for DeleteFolderLater.
//   3. RecoverWholeFolder, at the next open or the next Begin, removes what
//      a killed run left and, where a kill came between the two renames of
//      the fallback, puts the new (or else the old) whole state in place.
//
// IsWholeFolder tells a folder that a Commit put in place, unchanged since,
// from one that no run finished (a torn one, or one made by hand).
#include <QString>
#include <QStringList>

#include "fw/files/FolderLock.h"

#include <memory>

namespace fw {

// The manifest's name in a whole folder.
inline constexpr char kWholeFolderManifest[] = ".velquin-whole";

class WholeFolderSwap {
public:
    // `skipFolders`: subfolders (any letter case) that are not part of the
    // whole state, filled after the Commit (they are left out of the
    // manifest and of the check).
    explicit WholeFolderSwap(QStringList skipFolders = {});
    ~WholeFolderSwap(); // abandons a state begun and not committed
    WholeFolderSwap(const WholeFolderSwap&) = delete;
    WholeFolderSwap& operator=(const WholeFolderSwap&) = delete;

    // Starts the next state of `folder` (absolute, with or without a
    // trailing "/"): recovers what an earlier run left, then makes the
    // staging folder. False, with the reason, when it cannot be made.
    bool Begin(const QString& folder, QString* error = nullptr);
    // The staging folder, ending in "/"; empty outside Begin ... Commit.
    QString StagingFolder() const;
    // Puts the staged state in place; false, with the reason, when it could
    // not be, and then the folder holds its last whole state still (the
    // staged one is removed).
    bool Commit(QString* error = nullptr);
    // Removes the staged state; the folder is left as it is.
    void Abandon();
    // After a Commit: the old state's folder (under the staging name), or
    // empty when there was none. Its deletion is the caller's (DeleteFolderLater).
    QString ReplacedFolder() const { return m_replaced; }

    // For tests: called with a step's number before each step of Commit
    // (1: manifest, 2: sync, 3: rename aside or swap, 4: rename into place,
    // 5: sync of the parent folder); returning false stops Commit there as
    // a kill would, leaving everything on disk as it is. `forceFallback`
    // takes the two-rename way a file system without the swap takes.
    bool (*m_stepHook)(int step) = nullptr;
    bool m_forceFallback = false;

private:
    bool step(int n) const { return !m_stepHook || m_stepHook(n); }

    QStringList m_skip;
    QString m_folder;  // no trailing "/"
    QString m_staging; // no trailing "/"
    QString m_replaced;
    FolderLock m_lock;
    std::unique_ptr<class DeferDurabilityBelow> m_deferred;
};

// Finishes or undoes what a WholeFolderSwap on `folder` left when its
// program was killed: staging folders no program holds are deleted, and a
// missing folder is given the newest whole state found beside it. False
// when something could not be done. `skipFolders` as for IsWholeFolder.
bool RecoverWholeFolder(const QString& folder, const QStringList& skipFolders = {});

// Whether `folder` holds a whole state: its manifest is there and complete,
// every file it lists is there with its size, and no other file is (files
// in `skipFolders`, in any letter case, aside). False with the first
// difference in *why.
bool IsWholeFolder(const QString& folder, const QStringList& skipFolders = {}, QString* why = nullptr);

// Lists the files `folder` holds now as its whole state, the list Commit
// writes before its rename; for a folder made whole another way, such as a
// test's fixture.
bool WriteWholeFolderManifest(const QString& folder, const QStringList& skipFolders = {});

// Deletes `folder` (with the guards of DeleteFolder against
// `expectedParent`) on a thread of its own, so that the caller does not
// wait for it. Deletions run one after the other.
void DeleteFolderLater(const QString& folder, const QString& expectedParent);
// Waits for every deletion DeleteFolderLater started.
void WaitForFoldersDeleted();

} // namespace fw

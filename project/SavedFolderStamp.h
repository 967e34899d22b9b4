#pragma once
// The stamp of a saved project folder (CProjectFileSync::SavedFolderStamp),
// also as a synchronisation that has staged its entries will leave the
// folder, so that a save can tell its working copy the state it is saving
// before the folder changes.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace fw {
struct CopiedSourceEntry;
}

// Whether a synchronisation at `depth` of a project folder enters the
// subfolder `name`.
bool PassesSyncFilter(const QString& name, int depth);

// What a synchronisation's journal does to its destination: paths are
// relative to the destination's root, as the journal holds them.
class StampOverlay {
public:
    // The staged entry `stagedName` (beside the target) takes the name `target`.
    void Rename(const QByteArray& target, const QByteArray& stagedName);
    // The file `target` goes.
    void Delete(const QByteArray& target) { m_deleted.insert(target); }

    const QByteArray* StagedFor(const QByteArray& target) const;
    bool Deletes(const QByteArray& target) const { return m_deleted.contains(target); }
    // The names that renames bring into the folder `prefix` ("" for the
    // root, else ending in "/").
    QList<QByteArray> NamesAddedTo(const QByteArray& prefix) const { return m_added.value(prefix); }

private:
    QHash<QByteArray, QByteArray> m_staged;
    QHash<QByteArray, QList<QByteArray>> m_added;
    QSet<QByteArray> m_deleted;
};

// The stamp of `folder`, or with `overlay` of the folder once the journal
// has been carried out.
QByteArray StampOfFolder(const QString& folder, const StampOverlay* overlay = nullptr);

// The files of a project folder that a synchronisation takes part in, as
// the stamp sees them: each relative path with what tells a change of it
// (its kind, size, time and inode, then its change time, which the stamp
// leaves out).
using FolderEntries = QHash<QString, QByteArray>;
FolderEntries EntriesOfFolder(const QString& folder);
// What an entry of FolderEntries holds for a file of that status.
QByteArray StampEntryState(const struct stat& st);
// Whether two entries' states are the same but for the change time, which
// moves where only the file's rights changed, or where a program rewrote
// it and set its time back; and whether they are the same but for it.
bool EntryStateMovedOnlyInChangeTime(const QByteArray& then, const QByteArray& now);
bool SameStampedState(const QByteArray& a, const QByteArray& b);
// Whether two entries' states are the same but for the inode and the
// change time: the same contents as far as the states tell, in another file.
bool SameStateButInode(const QByteArray& a, const QByteArray& b);
// An entry's time tells a later change of its file only where that change
// gets another time. On a disk that keeps whole seconds (FAT: two, exFAT
// through FUSE: one) a file rewritten with the same size within the second
// of its last write shows the same kind, size and time, and, written in
// place, the same inode; on one that keeps nanoseconds, within the tick of
// the kernel's clock. An entry recorded "racily", its time not older than
// the time its disk gave a file written when its status was read (less a
// margin, fw::FileTimeMarginNs), is therefore judged by its bytes: these hold a hash of what its
// file held then, by its relative path. Only racy entries are hashed, so
// that recording stays cheap on big projects.
using EntryHashes = QHash<QString, QByteArray>;
// The hashes of files one save (or open) has read, each with the state it
// showed then: no file is read twice for one state.
class FileHashes {
public:
    // The SHA-1 of `folder`/`relative` as it shows `state`; empty where it
    // does not show it, or cannot be read.
    QByteArray HashOf(const QString& folder, const QString& relative, const QByteArray& state);
    // What the file holds as it shows `state`, known without reading it
    // (the bytes this editor wrote there).
    void Learn(const QString& folder, const QString& relative, const QByteArray& state, const QByteArray& hash);
    // What is known of it without reading it; empty for nothing.
    QByteArray Known(const QString& folder, const QString& relative, const QByteArray& state) const;
    // Reads each of `files` (a relative path with the state it is to show)
    // of `folder` that is not known yet, on a few threads where they are
    // many: a disk that answers each file late (a stick through FUSE, a
    // share) answers several at once. HashOf then finds them known.
    void ReadAll(const QString& folder, const QList<std::pair<QString, QByteArray>>& files);

private:
    mutable std::mutex m_lock;
    QHash<QString, std::pair<QByteArray, QByteArray>> m_known;
};
// Told the path of each file read for a hash, as it is read, one at a time
// whichever thread reads it (for tests).
std::function<void(const QByteArray& path)>& FileHashReadHook();
// The hashes of the racy entries of `entries` (relative to `folder`), taken
// now; one whose file cannot be read as its entry recorded it has none.
// `readFromNs`: EntriesReadMomentNs(folder) taken before the first of the
// entries' statuses was read; 0 for now. With `known`, what is known of
// the files already is not read again.
EntryHashes HashRacyEntries(const QString& folder, const FolderEntries& entries, qint64 readFromNs = 0,
                            FileHashes* known = nullptr);
// The moment statuses of `folder` are read from, on the clock of its disk
// (fw::DiskNowNs): every write there after it gets that time or a later
// one, whatever this machine's clock says. Where the disk's time cannot be
// read, this machine's clock counted back by the disk's grain.
qint64 EntriesReadMomentNs(const QString& folder);
// The earliest time (nanoseconds since the epoch, on the disk's clock) of
// a file in `folder` that counts as racy for entries whose statuses are
// read from now on: one that a rewrite from now on could still be given.
qint64 RacyTimesFrom(const QString& folder);
// The modification time of an entry's state, in nanoseconds; 0 for none.
qint64 EntryTimeNs(const QByteArray& state);
// Whether a file of status `st` counts as racy for a recording whose
// RacyTimesFrom was `racyFrom`.
bool IsRacyFile(const struct stat& st, qint64 racyFrom);
// Whether the file `relative` of `folder`, recorded as `then` with
// `hashes`, is unchanged now that its entry is `now`: the same state (but
// for the inode where `withInode` is false, and for the change time) and,
// for a racy entry, the same bytes as when it was recorded. Where
// `withInode` and only the change time moved, the same bytes as `twin` (a
// path) holds as it shows `twinState`: a file known to hold what this one
// held when it was recorded; with no twin it counts as changed. Files are
// read through `known` where given.
bool EntryUnchanged(const QString& folder, const QString& relative, const QByteArray& then, const QByteArray& now,
                    const EntryHashes& hashes, bool withInode, FileHashes* known = nullptr,
                    const QString& twin = {}, const QByteArray& twinState = {});

// The stamp of `folder` and its entries, from one walk; with `overlay`, as
// they will be once its journal has been carried out.
QByteArray StampAndEntriesOfFolder(const QString& folder, FolderEntries* entries,
                                   const StampOverlay* overlay = nullptr);

// The stamp and entries of a folder learnt from a copy's own pass over it
// (fw::CopyFolderOptions::onSourceEntry), as StampAndEntriesOfFolder gives
// them: for a copy that told every entry the stamp takes, that is one that
// copied everything and left out no link (links are in the stamp, and the
// copy tells none).
class CopiedFolderStamp {
public:
    CopiedFolderStamp();
    // Takes in the entry the copy tells; true when the stamp takes it: a
    // folder a synchronisation enters, or a file directly inside one.
    bool See(const fw::CopiedSourceEntry& entry);
    // The stamp and the entries, once the copy has told everything.
    QByteArray Finish(FolderEntries* entries) const;

private:
    struct Entry {
        QByteArray name;
        // The folder's node; -1 for a file.
        int node = -1;
        QString relativePath;
        struct stat status {};
    };
    struct Node {
        QString path;
        int depth = 0;
        std::vector<int> entries;
    };
    void add(const QString& path, int parent, const fw::CopiedSourceEntry& entry, int node);

    std::vector<Node> m_nodes;
    std::vector<Entry> m_entries;
    // The folders the copy is in, from the root down.
    std::vector<int> m_open;
};

// The mark of the last save this editor (any running copy of it) made into
// a saved project folder: the stamp the save left there, kept in the folder
// under a transient name, which neither the stamp, a synchronisation nor a
// recovery takes for project data. A folder whose stamp has moved on from
// the state its editor knew while its mark names a state no copy of the
// editor in use knew was saved into by another editor; one whose mark is
// still the state it knew was changed by another program.
extern const QString kSaveMarkName;
// The mark of `folder`; empty when it has none that reads as a stamp.
QByteArray ReadSaveMark(const QString& folder);
// Writes `stamp` as the mark of `folder`, unless it is that already; false
// when it could not be written.
bool WriteSaveMark(const QString& folder, const QByteArray& stamp);

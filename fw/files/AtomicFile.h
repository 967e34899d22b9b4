#pragma once
// Replacing a file without ever leaving a half-written one in its place: the
// new bytes go to a temporary file in the same folder, which is made durable
// and then renamed over the old file, and the folder is made durable too, so
// a reader sees either the old or the new content, even after a kill or a
// power loss.
//
// Every temporary or staged file this program makes carries a name that
// IsTransientFileName recognises: a copy or a synchronisation never takes
// one for project data, and a recovery removes those left by a killed run.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/stat.h>

#include "fw/files/OpenFolder.h"

namespace fw {

// Writes `bytes` as the file `path`, replacing an existing file. Fails (and
// leaves an existing file untouched) when the folder is missing or not
// writable, when an existing file is read-only, or when a write fails.
bool WriteFileAtomic(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// The same, the file taking exactly the permission bits `mode`, whatever
// the umask and the bits of the file it replaces.
bool WriteFileAtomicWithMode(const QString& path, const QByteArray& bytes, mode_t mode, QString* error = nullptr);
// Whether WriteFileAtomic could replace `path` now: its folder takes new
// files and an existing file is not read-only.
bool CanReplaceFileAtomic(const QString& path);
// Whether the regular file `path` counts as read-only: it has no write bit
// (for any user), or this user may not write it.
bool IsReadOnlyFile(const QString& path);
// 0 when this user may make and remove entries in the folder; else why not
// (an errno value: EACCES, EROFS, ENOENT ...).
int WhyFolderTakesNoNewFiles(const QString& folder);

enum class Durability {
    Now,     // the file and its folder are synced before the call returns
    Deferred // the caller syncs the file system once for many files
};

// Copies the file `source` to `destination` the same way; the copy keeps the
// source's permission bits and modification time. An existing destination
// that is a symbolic link is replaced by the file, never written through.
bool CopyFileAtomic(const QString& source, const QString& destination, QString* error = nullptr,
                    Durability durability = Durability::Now);

// Copies `source` to `destination` under exactly that name, which must not
// exist yet (a staged file); with Durability::Now the file is synced. A copy
// that fails is removed again.
bool CopyFileTo(const QString& source, const QString& destination, QString* error = nullptr,
                Durability durability = Durability::Now);

// For copies of many files into folders the caller has just made: copies
// the open regular file `in` (its status `st`) as the new file `name` of
// the open folder `folder`, where nothing of that name may be. The bytes
// the file held when it was opened move in the kernel where the file
// systems allow it (copy_file_range), else by reads and writes; the copy
// keeps the permission bits and the modification time. It is not made
// durable, and no temporary name is used: the caller makes the folder
// durable at once and shows it under its name only then. `umask`: the
// process's (ProcessUmask), read once for many copies. False, with the
// reason in *error and nothing left under `name`, when it cannot be done.
// With `read`, the bytes go through a buffer instead, and `read` gets each
// piece of them as it is copied, in order.
bool CopyIntoNewFileAt(int in, const struct stat& st, int folder, const char* name, mode_t umask,
                       int* error = nullptr, const std::function<void(QByteArrayView)>& read = {});
// CopyFileTo with Durability::Deferred for many files, which go folder
// after folder: the folders of the last copy stay open for the next, and
// each file is copied with CopyIntoNewFileAt.
class NewFileCopier {
public:
    // `withoutBits`: permission bits no copy takes (S_IWOTH: none is
    // writable by all), whatever its source has.
    explicit NewFileCopier(mode_t withoutBits = 0);
    NewFileCopier(const NewFileCopier&) = delete;
    NewFileCopier& operator=(const NewFileCopier&) = delete;
    // `destination` must not exist yet; a copy that fails is removed again.
    // With `hashing`, a source whose modification time is hashing->fromNs
    // or later (nanoseconds since the epoch) is copied through a buffer
    // rather than in the kernel, its bytes hashed on the way: hashing->sha1
    // gets their SHA-1 and hashing->status the source's status, where the
    // source showed the same kind, size, time and inode after it was read
    // as before; else sha1 stays empty.
    struct Hashing {
        qint64 fromNs = 0;
        QByteArray sha1;
        struct stat status {};
    };
    bool Copy(const QString& source, const QString& destination, QString* error = nullptr, Hashing* hashing = nullptr);

private:
    LastOpenFolder m_from, m_to;
    mode_t m_umask;
    mode_t m_withoutBits;
};

// The file-creation mask of this process, read without changing it (0777
// when it cannot be read, which makes every copy set its mode itself).
mode_t ProcessUmask();
// For tests: the kernel's copy fails with `error` (EXDEV, EINVAL, ENOSYS
// ... as on file systems without it), 0 to stop.
void RefuseKernelCopyForTests(int error);

// Gives the file `existing` the second name `destination` (which must not
// exist yet) on the same file system; false when that cannot be done.
bool LinkFileTo(const QString& existing, const QString& destination);

// The prefix of every temporary, staged or journal file of this program.
inline constexpr char kTransientPrefix[] = ".velquin-";
bool IsTransientFileName(const QString& name);

// The syncs below tell why they failed in *error (where given): an errno
// value, or kReasonNotFlushed where the system told none, taken as the
// failing call returned (on the thread that flushed), never from errno
// later.

// Makes the folder's entries (names made, renamed or removed) durable.
bool SyncFolderEntries(const QString& folder, int* error = nullptr);
// Makes each file's bytes and each folder's entries durable; false when any
// could not be (the first that could not is told).
bool SyncPaths(const QStringList& paths, int* error = nullptr);

// SyncPaths for paths that all lie below `folder` on its file system (a
// tree the caller made there): where they are many, one flush of that file
// system, without looking at each path.
bool SyncPathsBelow(const QString& folder, const QStringList& paths, int* error = nullptr);

// Renames `from` to `to` only when nothing of that name exists; false with
// *exists set when something does.
bool RenameNoReplace(const QString& from, const QString& to, bool* exists = nullptr);

// Moves the file (or link) `path` into `folder` on the same file system,
// made when missing, under a new name of its own, so that the blocks its
// removal frees can be freed later. False, and nothing moved, when it is a
// folder, when it has another name or no blocks (its removal frees
// nothing), or when it cannot be moved.
bool MoveIntoFolder(const QString& path, const QString& folder);
// The same for the entry `name` of the open folder `folder` (AT_FDCWD for a
// path), whose status (never through a link) is `st`, into the open folder
// `into`.
bool MoveIntoFolderAt(int folder, const char* name, const struct stat& st, int into);

// Files that WriteFileAtomic and CopyFileAtomic write below `folder` while
// an object of this class lives are not synced one by one: the owner makes
// the folder durable at once (SyncFolderTree) before it is put into place.
// For a folder that is built whole under a name of its own and then renamed
// into place, such as a compile's new output.
class DeferDurabilityBelow {
public:
    explicit DeferDurabilityBelow(const QString& folder);
    ~DeferDurabilityBelow();
    DeferDurabilityBelow(const DeferDurabilityBelow&) = delete;
    DeferDurabilityBelow& operator=(const DeferDurabilityBelow&) = delete;

private:
    QByteArray m_prefix;
};

// Makes every file and folder below `folder` (and the folder itself)
// durable in one pass; false when any could not be.
bool SyncFolderTree(const QString& folder, int* error = nullptr);

// Swaps the names of `a` and `b` in one step (both must exist, on the same
// file system); false with *unsupported set when the file system cannot.
bool ExchangePaths(const QString& a, const QString& b, bool* unsupported = nullptr);

// For tests, which cannot cut the power: told of every file or folder made
// durable ("sync", its path) and of every rename done here ("rename", the
// new name), in their order. Empty to stop.
using DurabilityObserver = void (*)(const char* event, const QString& path);
void SetDurabilityObserver(DurabilityObserver observer);
// Tells the observer of a sync or rename done elsewhere in this layer.
void NotifyDurabilityObserver(const char* event, const QString& path);

// Removes the file `path` that a run of this program made under a transient
// name, unless a running program holds it (the files WriteFileAtomic and
// CopyFileAtomic write are held until they have their names); true when it
// is gone.
bool RemoveUnheldFile(const QString& path);

} // namespace fw

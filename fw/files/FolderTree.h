#pragma once
// Recursive copy and deletion of folders, with the guards a program that
// deletes folder trees on its own needs.
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/stat.h>

#include "fw/files/FolderLock.h"

namespace fw {

struct FolderResult {
    // True when everything asked was done.
    bool ok = true;
    // Why the operation was refused before anything was touched (empty
    // when it ran).
    QString refusal;
    // Full paths of the entries that could not be copied or deleted; the
    // operation goes on past each of them.
    QStringList failedPaths;
    // Why the first of them failed: an errno value or a FileFailureReason.
    int reason = 0;
    // Full paths of the source entries a copy left out on purpose (symbolic
    // links, with CopyFolderOptions::leaveOutLinks).
    QStringList leftOut;

    explicit operator bool() const { return ok; }
};

// An entry of the source as a copy into a new folder reads it
// (CopyFolderOptions::onSourceEntry).
struct CopiedSourceEntry {
    // Its path inside the source, "/" between the names.
    QString relativePath;
    // The source folder that holds it, open for the call, and its name in
    // that folder: for calls relative to the folder (faccessat, fstatat).
    int folder = -1;
    const char* name = nullptr;
    // A plain file's status as read through the descriptor the copy reads
    // it from; nullptr for a folder.
    const struct stat* status = nullptr;
};

struct CopyFolderOptions {
    // Subfolders with one of these names (compared case-sensitively) are
    // left out at every depth.
    QStringList skipFolderNames;
    // The destination is an empty folder the caller has just made, which
    // nobody sees under its final name until the caller renames it there
    // (a staging folder): its files are made under their own names, with no
    // temporary name each, and the tree is made durable by one flush of its
    // file system.
    bool destinationIsNew = false;
    // Symbolic links are not copied at all (and named in
    // FolderResult::leftOut): a copy of a folder that came from elsewhere
    // then holds nothing that leads outside it.
    bool leaveOutLinks = false;
    // Every file and folder of the copy is the owner's to change, whatever
    // the source's modes (a project copied from read-only media): files get
    // the owner's write bit, folders the owner's read, write and search bits.
    bool writable = false;
    // With destinationIsNew: called for every folder of the source the copy
    // goes into (before its entries) and for every plain file it copies, so
    // that a caller learns what it needs of the source in the copy's own
    // pass instead of listing the source again.
    std::function<void(const CopiedSourceEntry&)> onSourceEntry;
    // With destinationIsNew: the plain files of the source this returns
    // true for (asked after onSourceEntry) are copied through a buffer
    // rather than in the kernel, their bytes hashed on the way, and
    // onFileHashed gets the SHA-1 of the bytes each copy holds once it is
    // copied (the entry's path and status only); not where the file showed
    // another kind, size, time or inode after it was read than before.
    std::function<bool(const CopiedSourceEntry&)> hashesFile;
    std::function<void(const CopiedSourceEntry&, const QByteArray& sha1)> onFileHashed;
    // With destinationIsNew: called once every entry of the copy is made,
    // before its one flush, with the destination open and what the copy
    // found so far; the names of the files it made in the destination are
    // made durable with the copy.
    std::function<QStringList(int destination, const FolderResult& copied)> beforeFlush;
    // A plain file of the source that cannot be copied is copied from the
    // file this gives for its path instead, where it gives one: another
    // copy of the same bytes that can still be read.
    std::function<QString(const QString& sourceFile)> copyInstead;
};

// Copies every file and subfolder of `source` into `destination`, replacing
// files of the same name there; each file is replaced atomically and keeps
// its modification time. A `destination` that does not exist yet is built
// under a hidden name beside it (its parents made) and renamed into place
// whole, so a copy cut short by a kill never shows under that name. The
// copied files and the folders holding them are durable when the call
// returns, so a power loss after it cannot leave a copy without its bytes.
// Temporary files (IsTransientFileName) are never copied. Symbolic
// links are copied as links (or left out, see leaveOutLinks) and never
// followed; a destination entry that is a link is never written through. Refused when `source` is not a folder, or
// when `destination` is `source` or lies inside it.
FolderResult CopyFolder(const QString& source, const QString& destination, const CopyFolderOptions& options = {});

// Deletes the folder with everything in it. Refused unless the folder lies
// strictly inside `expectedParent`, both as written and with symbolic links
// resolved, and never for the root folder, the home folder or a folder that
// holds the home folder. Nothing is deleted through a symbolic link: a link
// inside is removed as a link, and a `folder` that is itself a link is
// removed as a link. A missing folder is no failure; a file is.
FolderResult DeleteFolder(const QString& folder, const QString& expectedParent);

// Deletes everything inside the folder and keeps the folder itself, with the
// guards of DeleteFolder; refused when `folder` is a symbolic link.
FolderResult EmptyFolder(const QString& folder, const QString& expectedParent);

// Gives the folder and every file and folder below it the modes a copy
// with CopyFolderOptions::writable has; links are neither followed nor
// changed.
void MakeTreeWritable(const QString& folder);

// Makes a new folder ".velquin-<kind>-XXXXXX" in `parent`, with the modes
// the umask gives a new folder, and takes its lock (FolderLock), so that a
// search for folders left behind by a program that was killed can tell it
// is in use; its path, or empty on failure.
QString MakeStagingFolder(const QString& parent, const QString& kind, FolderLock* lock);

// The guard of DeleteFolder and EmptyFolder alone: an empty text when the
// folder may be deleted, else the reason.
QString FolderDeletionRefusal(const QString& folder, const QString& expectedParent);

} // namespace fw

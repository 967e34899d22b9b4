#include "project/CProjectFileSync.h"

#include "app/core/CMainWindowLink.h"
#include "app/core/OutputSink.h"
#include "app/core/TextTable.h"
#include "fw/base/WorkPoint.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileCompare.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FileJournal.h"
#include "fw/files/FileTimeGrain.h"
#include "fw/files/FolderListing.h"
#include "fw/files/FolderLock.h"
#include "fw/files/FolderNote.h"
#include "fw/files/FolderTree.h"
#include "fw/sys/ForEachIndex.h"
#include "project/CProjectManager.h"
#include "project/ProjectTexts.h"
#include "project/SavedFolderStamp.h"
#include "project/WorkingCopyNote.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>
#include <cstdio>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kJournalName = QStringLiteral(".velquin-journal");
// Where the files a synchronisation replaces or deletes go, to be deleted
// after it: on some disks freeing a file's blocks takes milliseconds, which
// for thousands of replaced files would be most of a save's time. Each
// synchronisation has a folder of its own, ".velquin-trash-XXXXXX", locked
// until it is deleted, so that the next one neither waits for it nor takes
// it for what a killed run left.
const QString kTrashKind = QStringLiteral("trash");
const QString kStagePrefix = QStringLiteral(".velquin-stage-");
const QByteArray kJournalHead = "velquin-sync 2";
constexpr qint64 kLargestJournal = 256 * 1024 * 1024;
// What a journal that was carried out only in part before a kill had not
// yet put in place, and the journal itself, are kept under names of this
// prefix for the user: no recovery carries them out or removes them.
const QString kKeptPrefix = QStringLiteral(".velquin-unfinished-");
// No staged copy is writable by all, whatever the working copy's file is:
// a recovery puts in place nothing that anyone may have changed.
constexpr mode_t kStagedWithout = S_IWOTH;

// The folders the synchronisation enters, at any depth.
const QStringList& syncedFolderNames()
{
    static const QStringList names = {
        QStringLiteral("Resource"),     QStringLiteral("Pages"), QStringLiteral("Background Images"),
        QStringLiteral("Icons"),        QStringLiteral("Font"),  QStringLiteral("Animations"),
        QStringLiteral("USRBIN"),       QStringLiteral("Wave"),  QStringLiteral("Global Pages"),
        QStringLiteral("IconLibrary"),
    };
    return names;
}

// At depth 2 the animation and icon-library folders pass as well. In any
// case: the project finds its folders so (fw::ResolvePath).
bool passesFilter(const QString& name, int depth)
{
    for (const QString& synced : syncedFolderNames())
        if (fw::SameFileName(name, synced))
            return true;
    return depth == 2 && (name.startsWith(QLatin1String("ANI"), Qt::CaseInsensitive) ||
                          name.startsWith(QLatin1String("ICO"), Qt::CaseInsensitive));
}

// The entries of a folder that are project data: temporary and staged
// files of a run that was cut short are not. Symbolic links are no project
// data either: a project folder from an archive or from elsewhere may hold
// links that lead outside it, and a synchronisation never carries one. With
// `links`, they are listed there by their full paths; without, they count
// as the entries they stand in place of (in a destination, where a file of
// the source replaces a link, and a link the source lacks goes).
QStringList listNames(const QString& folder, fw::ListFilter filter, QStringList* links)
{
    QStringList found;
    QStringList names = fw::ListFolderWithoutLinks(folder, filter, &found);
    found.removeIf([](const QString& name) { return fw::IsTransientFileName(name); });
    if (links) {
        for (const QString& name : found)
            links->append(folder + name);
    } else if (filter & fw::ListFiles) {
        names += found;
    }
    names.removeIf([](const QString& name) { return fw::IsTransientFileName(name); });
    return names;
}

// The subfolders of `folder` that the synchronisation enters at `depth`;
// never a link (the listing of the folder's files names those).
QStringList syncedSubfolders(const QString& folder, int depth)
{
    QStringList links;
    QStringList names = listNames(folder, fw::ListFolders, &links);
    names.removeIf([depth](const QString& name) { return !passesFilter(name, depth); });
    return names;
}

// One folder's entries as a synchronisation plans with them, read in one
// pass: its files (anything that is neither a folder nor a link), its
// folders and its links, each without the transient names and in
// CompareFileNames order; with `states`, each plain file's status as the
// stamp sees it.
struct PlanListing {
    QStringList files, folders, links;
    QHash<QString, QByteArray> states;
};

PlanListing listForPlan(const QString& folder, bool states)
{
    PlanListing out;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return out;
    }
    while (const dirent* entry = ::readdir(dir)) {
        fw::WorkPoint();
        const QByteArray native(entry->d_name);
        if (native == "." || native == "..")
            continue;
        const QString name = QFile::decodeName(native);
        if (fw::IsTransientFileName(name))
            continue;
        struct stat st;
        if (::fstatat(fd, native.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISLNK(st.st_mode)) {
            out.links << name;
        } else if (S_ISDIR(st.st_mode)) {
            out.folders << name;
        } else {
            out.files << name;
            if (states && S_ISREG(st.st_mode))
                out.states.insert(name, StampEntryState(st));
        }
    }
    ::closedir(dir); // closes `fd` as well
    const auto inOrder = [](const QString& a, const QString& b) { return fw::CompareFileNames(a, b) < 0; };
    for (QStringList* names : {&out.files, &out.folders, &out.links})
        std::sort(names->begin(), names->end(), inOrder);
    return out;
}

// The first of `names` that is `name` in another case and not one of
// `taken`; empty for none.
QString sameNameInAnotherCase(const QStringList& names, const QString& name, const QSet<QString>& taken)
{
    for (const QString& n : names)
        if (n != name && fw::SameFileName(n, name) && !taken.contains(n))
            return n;
    return {};
}

bool isReadableFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

QString withSlash(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }
QString nameOfPath(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }
QString withoutSlash(const QString& path) { return path.endsWith(u'/') ? path.chopped(1) : path; }
QString parentOf(const QString& path) { return path.left(path.lastIndexOf(u'/')); }

// 0 when `path` is a folder (no link) that can be listed and, with
// `write`, written into; else why not.
int whyNotAFolderToUse(const QString& path, bool write)
{
    const QFileInfo info(withoutSlash(path));
    if (info.isSymLink())
        return fw::kReasonSymbolicLink;
    if (!info.exists())
        return ENOENT;
    if (!info.isDir())
        return fw::kReasonNotAFolder;
    if (!info.isReadable() || !info.isExecutable())
        return EACCES;
    return write ? fw::WhyFolderTakesNoNewFiles(path) : 0;
}

// Names `path` among the entries an operation could not do, and tells the
// captures of the thread why (an errno value or a fw::FileFailureReason,
// taken as the failing call returned); a failure is never told without
// one.
void failedAt(QStringList& failed, const QString& path, int reason)
{
    fw::NoteFileFailure(path, fw::ToldReason(reason));
    failed.append(path);
}

// One journal line: a rename of a staged entry over its final name, or a
// deletion. Paths are relative to the destination's root.
struct JournalEntry {
    bool rename = false;
    QString staged;
    QString target;
};

// Who wrote a journal and for which folder: a journal is carried out only
// by the user and on the machine that wrote it, and for a folder of the
// depth it was written for; its names are relative to that folder, so that
// a folder moved, renamed or copied with it is finished where it now is.
struct JournalOwner {
    QByteArray writer; // the writer line (fw::JournalWriterLine)
    qulonglong device = 0;
    qulonglong inode = 0;
    int depth = 0;
};

// The owner a journal written now into `root` carries; false when the
// folder cannot be looked at.
// 0, or why the root cannot be named in a journal.
int currentOwner(const QString& root, int depth, JournalOwner* owner)
{
    struct stat st;
    if (::stat(QFile::encodeName(root).constData(), &st) != 0)
        return fw::ReasonOfFailure(errno);
    if (!S_ISDIR(st.st_mode))
        return fw::kReasonNotAFolder;
    owner->writer = fw::JournalWriterLine();
    owner->device = qulonglong(st.st_dev);
    owner->inode = qulonglong(st.st_ino);
    owner->depth = depth;
    return 0;
}

QByteArray journalBytes(const JournalOwner& owner, const QList<JournalEntry>& entries)
{
    QByteArray out = kJournalHead + '\n';
    out += owner.writer + '\n';
    out += "folder " + QByteArray::number(owner.device) + ' ' + QByteArray::number(owner.inode) + ' ' +
           QByteArray::number(owner.depth) + '\n';
    for (const JournalEntry& e : entries) {
        if (e.rename)
            out += "R " + fw::JournalWord(e.staged) + ' ' + fw::JournalWord(e.target) + '\n';
        else
            out += "D " + fw::JournalWord(e.target) + '\n';
    }
    out += "END " + QByteArray::number(entries.size()) + '\n';
    return out;
}

bool readNumber(const QByteArray& text, qulonglong* value)
{
    bool ok = false;
    *value = text.toULongLong(&ok);
    return ok;
}

// False for a journal that is not whole (it then never was the commit) or
// not of this program's form.
bool parseJournal(const QByteArray& bytes, JournalOwner* owner, QList<JournalEntry>* entries)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 5 || lines.first() != kJournalHead || !lines.last().isEmpty())
        return false;
    const QList<QByteArray> writer = lines[1].split(' ');
    const QList<QByteArray> folder = lines[2].split(' ');
    qulonglong depth = 0;
    if (writer.size() != 3 || writer[0] != "writer" || folder.size() != 4 || folder[0] != "folder" ||
        !readNumber(folder[1], &owner->device) || !readNumber(folder[2], &owner->inode) ||
        !readNumber(folder[3], &depth) || depth > 64)
        return false;
    owner->writer = lines[1];
    owner->depth = int(depth);
    for (qsizetype i = 3; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> parts = lines[i].split(' ');
        if (parts.size() == 2 && parts[0] == "END")
            return i + 2 == lines.size() && parts[1] == QByteArray::number(entries->size());
        JournalEntry e;
        if (parts.size() == 3 && parts[0] == "R") {
            e.rename = true;
            e.staged = fw::FromJournalWord(parts[1]);
            e.target = fw::FromJournalWord(parts[2]);
        } else if (parts.size() == 2 && parts[0] == "D") {
            e.target = fw::FromJournalWord(parts[1]);
        } else {
            return false;
        }
        entries->append(e);
    }
    return false;
}

// The parts of a journal path; empty when it is no plain relative path
// ("", "/" at either end, "//", ".", "..", a NUL).
QStringList pathParts(const QString& path)
{
    const QStringList parts = path.split(u'/');
    for (const QString& part : parts)
        if (part.isEmpty() || part == u'.' || part == QLatin1String("..") || part.contains(QChar(0)))
            return {};
    return parts;
}

// Whether the entry names only what a synchronisation into a folder of
// `depth` writes: a project file or folder below folders that the
// synchronisation enters, and for a rename a staged entry beside it.
bool entryInsideFolder(const JournalEntry& e, int depth)
{
    const QStringList target = pathParts(e.target);
    if (target.isEmpty() || fw::IsTransientFileName(target.last()))
        return false;
    for (qsizetype i = 0; i + 1 < target.size(); ++i)
        if (!passesFilter(target[i], depth + int(i)) || fw::IsTransientFileName(target[i]))
            return false;
    if (!e.rename)
        return true;
    const QStringList staged = pathParts(e.staged);
    return staged.size() == target.size() && staged.mid(0, staged.size() - 1) == target.mid(0, target.size() - 1) &&
           staged.last().startsWith(kStagePrefix);
}

bool entryExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool entryExistsAt(int folder, const QByteArray& name)
{
    struct stat st;
    return ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// How closely an entry staged by a synchronisation is looked at.
enum class StagedCheck {
    Form,          // a regular file, or a folder of such files and folders
    OwnFiles,      // and each of this user's, not writable by all
    OwnSingleFiles // and each file with one name only
};

// What keeps the entry `name` of the open folder `folder` from being what a
// synchronisation stages: a regular file, or a folder that holds only
// regular files and such folders, never a link nor anything that holds one
// (NoPlainFile); with `check`, also whose it is and who may write it. The
// group may write a staged file: a copy keeps the bits of the working
// copy's file.
fw::OwnFileProblem stagedEntryProblem(int folder, const QByteArray& name, StagedCheck check, int depth = 0)
{
    struct stat st;
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return fw::OwnFileProblem::Missing;
    if (S_ISREG(st.st_mode)) {
        if (check == StagedCheck::Form)
            return fw::OwnFileProblem::None;
        // A second name the synchronisation gave it is no other name.
        if (check == StagedCheck::OwnFiles)
            st.st_nlink = 1;
        return fw::OwnFileProblemOf(st, true);
    }
    if (!S_ISDIR(st.st_mode) || depth > 16)
        return fw::OwnFileProblem::NoPlainFile;
    if (check != StagedCheck::Form && !fw::IsThisUsersEntry(st))
        return fw::OwnFileProblem::OtherUser;
    if (check != StagedCheck::Form && fw::OthersMayWrite(st, S_IWOTH))
        return fw::OwnFileProblem::OthersCanWrite;
    const int sub = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* listing = sub >= 0 ? ::fdopendir(sub) : nullptr;
    if (!listing) {
        if (sub >= 0)
            ::close(sub);
        return fw::OwnFileProblem::Unreadable;
    }
    fw::OwnFileProblem problem = fw::OwnFileProblem::None;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray child(entry->d_name);
        if (child != "." && child != ".." &&
            (problem = stagedEntryProblem(sub, child, check, depth + 1)) != fw::OwnFileProblem::None)
            break;
    }
    ::closedir(listing); // closes `sub` as well
    return problem;
}

bool isPlainEntryAt(int folder, const QByteArray& name)
{
    return stagedEntryProblem(folder, name, StagedCheck::Form) == fw::OwnFileProblem::None;
}

// Opens the folder that holds the entry `parts` below the open folder
// `root`, one level at a time and never through a link; -1 when a level is
// missing, is a link or is no folder, with errno as that level's open left
// it.
int openParentInside(int root, const QStringList& parts)
{
    int folder = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
    for (qsizetype i = 0; folder >= 0 && i + 1 < parts.size(); ++i) {
        const int next = ::openat(folder, QFile::encodeName(parts[i]).constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int why = errno;
        ::close(folder);
        errno = why;
        folder = next;
    }
    return folder;
}

// Carries out the journal's renames and deletions in `root` (ending in "/");
// each is done at most once, so running it again after a kill is safe
// (`recovering`: a staged entry that is gone was renamed before; in the
// save that staged it, it is a failure).
// Every entry is reached through its folders below `root` and never through
// a link: an entry whose folders are not there as folders fails. The old
// files go to `trashFolder` (made when first needed). `after` is told of
// each step.
bool applyJournal(const QString& root, const QList<JournalEntry>& entries, QStringList& failed,
                  const std::function<bool(CProjectFileSync::Step)>& after, CProjectFileSync::TrashFolder& trashFolder,
                  bool recovering)
{
    const int rootFd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) {
        failedAt(failed, root, errno);
        return false;
    }
    bool ok = true;
    QSet<QString> touched;
    // The entries go folder after folder: the folder of the last one stays
    // open for the next.
    QString openParent;
    int folder = -1;
    int trash = -1;
    bool trashTried = false;
    const auto closeAll = [&] {
        for (const int fd : {folder, trash, rootFd})
            if (fd >= 0)
                ::close(fd);
    };
    // Where the old files go to be deleted after the save; -1 when it
    // cannot be had, and then they are replaced or deleted at once.
    const auto trashFolderFd = [&] {
        if (trash < 0 && !trashTried) {
            trashTried = true;
            if (trashFolder.path.isEmpty())
                trashFolder.path = fw::MakeStagingFolder(withoutSlash(root), kTrashKind, &trashFolder.lock);
            if (!trashFolder.path.isEmpty())
                trash = ::openat(rootFd, QFile::encodeName(nameOfPath(trashFolder.path)).constData(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        return trash;
    };
    // Puts the file `name` of `folder` aside when it is there; true when it
    // is gone from its name.
    const auto putAside = [&](const QByteArray& name, bool* existed) {
        struct stat st;
        *existed = ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        return *existed && trashFolderFd() >= 0 && fw::MoveIntoFolderAt(folder, name.constData(), st, trash);
    };
    for (const JournalEntry& e : entries) {
        fw::WorkPoint();
        const QString target = root + e.target;
        const QStringList parts = e.target.split(u'/');
        const QByteArray targetName = QFile::encodeName(parts.last());
        const QString parent = parentOf(target);
        touched.insert(parent);
        if (folder < 0 || parent != openParent) {
            if (folder >= 0)
                ::close(folder);
            folder = openParentInside(rootFd, parts);
            openParent = parent;
        }
        if (folder < 0) {
            failedAt(failed, target, fw::ReasonOfFailure(errno));
            ok = false;
            continue;
        }
        if (e.rename) {
            const QByteArray stagedName = QFile::encodeName(e.staged.mid(e.staged.lastIndexOf(u'/') + 1));
            if (!entryExistsAt(folder, stagedName)) {
                if (recovering)
                    continue; // renamed before the kill
                // Taken by another program while this save ran: what it
                // was to put in place is not there.
                failedAt(failed, root + e.staged, ENOENT);
                ok = false;
                continue;
            }
            // Only what a synchronisation stages takes a project name: a
            // link there would lead the editor outside the project.
            if (!isPlainEntryAt(folder, stagedName)) {
                failedAt(failed, root + e.staged, fw::kReasonNotAPlainFile);
                ok = false;
                continue;
            }
            // An old file that this name alone holds is put aside first, to
            // be deleted after the save (otherwise the rename replaces it);
            // a kill between the two leaves the staged file, which the next
            // recovery renames.
            bool existed = false;
            putAside(targetName, &existed);
            if (::renameat(folder, stagedName.constData(), folder, targetName.constData()) != 0) {
                failedAt(failed, target, errno);
                ok = false;
            }
            if (!after(CProjectFileSync::Step::Renamed)) {
                closeAll();
                return false;
            }
        } else {
            // A deletion takes only a file away; anything else stays.
            struct stat st;
            if (::fstatat(folder, targetName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode) &&
                !S_ISLNK(st.st_mode)) {
                failedAt(failed, target, fw::kReasonNotAPlainFile);
                ok = false;
                continue;
            }
            bool existed = false;
            if (!putAside(targetName, &existed) && existed && ::unlinkat(folder, targetName.constData(), 0) != 0) {
                failedAt(failed, target, errno);
                ok = false;
            }
            if (!after(CProjectFileSync::Step::Deleted)) {
                closeAll();
                return false;
            }
        }
    }
    for (const int fd : {folder, trash})
        if (fd >= 0)
            ::close(fd);
    ::close(rootFd);
    int why = 0;
    if (!fw::SyncPaths(QStringList(touched.begin(), touched.end()), &why)) {
        failedAt(failed, root, why);
        ok = false;
    }
    return ok;
}

// The first staged entry of `entries` that is not there in `root`; empty
// when all are.
QString firstStagedEntryGone(const QString& root, const QList<JournalEntry>& entries)
{
    for (const JournalEntry& e : entries) {
        fw::WorkPoint();
        if (e.rename && !entryExists(root + e.staged))
            return root + e.staged;
    }
    return {};
}

// Whether every folder of `folders` lies on the file system of `root`.
bool onFileSystemOf(const QString& root, const QStringList& folders)
{
    struct stat rootSt;
    if (::stat(QFile::encodeName(root).constData(), &rootSt) != 0)
        return false;
    for (const QString& folder : folders) {
        struct stat st;
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || st.st_dev != rootSt.st_dev)
            return false;
    }
    return true;
}

// Removes the staged and temporary entries from the synchronised folders
// below `folder`.
// The names of the folder's entries that a recovery looks at, its
// transient entries and the subfolders a synchronisation at `depth` enters,
// in CompareFileNames order: read in one pass, without a look at each file.
QStringList namesToRecover(const QString& folder, int depth)
{
    QStringList names;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        fw::WorkPoint();
        const QByteArray raw(entry->d_name);
        if (raw == "." || raw == "..")
            continue;
        const QString name = QFile::decodeName(raw);
        bool folderEntry = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            folderEntry = ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (fw::IsTransientFileName(name) || (folderEntry && passesFilter(name, depth)))
            names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return fw::CompareFileNames(a, b) < 0; });
    return names;
}

bool removeTransientEntries(const QString& folder, int depth, QStringList& failed)
{
    bool ok = true;
    for (const QString& name : namesToRecover(folder, depth)) {
        fw::WorkPoint();
        const QString path = folder + name;
        if (name.startsWith(kKeptPrefix) || (depth == 0 && name == kSaveMarkName))
            continue; // kept for the user, or the mark of the last save
        if (fw::IsTransientFileName(name)) {
            const QFileInfo info(path);
            const bool folderEntry = info.isDir() && !info.isSymLink();
            // A folder a program holds is in use: the files a save put
            // aside, on their way out on that program's deleting thread.
            if (folderEntry && !fw::FolderLock::IsFree(path))
                continue;
            int why = 0;
            if (folderEntry) {
                const fw::FolderResult r = fw::DeleteFolder(path, withoutSlash(folder));
                why = r.ok ? 0 : r.reason;
            } else if (::unlink(QFile::encodeName(path).constData()) != 0) {
                why = fw::ReasonOfFailure(errno);
            }
            // Gone is removed, also when the synchroniser's removal of its
            // put-aside files took it meanwhile.
            if (why != 0 && entryExists(path)) {
                failedAt(failed, path, why);
                ok = false;
            }
        } else if (passesFilter(name, depth) && QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
            ok = removeTransientEntries(path + u'/', depth + 1, failed) && ok;
        }
    }
    return ok;
}

// Why the file `path` cannot be read through (an errno value), or 0 where
// it can: a copy that failed does not tell whether its source or its
// destination did.
int readFailureOf(const QString& path)
{
    QByteArray ignored;
    return fw::ReadWholeFile(path, &ignored);
}

// A folder of a staged tree, which not all may write (see kStagedWithout).
bool makeStagedFolder(const QString& path)
{
    return ::mkdir(QFile::encodeName(path).constData(), 0777 & ~kStagedWithout) == 0;
}

// Copies the synchronised files and folders of `source` into the new, empty
// folder `target` (both ending in "/") under their own names; the links it
// leaves out go to `links`. With `hashed`, the files of a time from
// `hashFrom` on are hashed as they are copied (NewFileCopier::Copy), and
// each file copied is told to it with what that found.
bool copyTree(const QString& target, const QString& source, int depth, fw::NewFileCopier& copier, QStringList& failed,
              QStringList& made, QStringList& links, qint64 hashFrom = 0,
              const std::function<void(const QString& from, const fw::NewFileCopier::Hashing&)>& hashed = {})
{
    made.append(target);
    for (const QString& name : listNames(source, fw::ListFiles, &links)) {
        fw::NewFileCopier::Hashing hashing;
        hashing.fromNs = hashFrom;
        if (!copier.Copy(source + name, target + name, nullptr, hashed ? &hashing : nullptr)) {
            failed.append(target + name);
            return false;
        }
        made.append(target + name);
        if (hashed)
            hashed(source + name, hashing);
    }
    for (const QString& name : syncedSubfolders(source, depth)) {
        if (!makeStagedFolder(target + name)) {
            failedAt(failed, target + name, errno);
            return false;
        }
        if (!copyTree(target + name + u'/', source + name + u'/', depth + 1, copier, failed, made, links, hashFrom,
                      hashed))
            return false;
    }
    return true;
}

// The files both sides hold are compared on a few threads (the comparisons
// only read, each through its thread's own buffer); those with the same
// bytes are no copies. The order of the others stays. With `learn`, those
// of a time from `hashFrom` on are hashed as they are compared, and `learn`
// is told each such copy found the same, on the thread that compared it.
template <typename Copies>
void dropEqualFiles(Copies& copies, qint64 hashFrom = 0,
                    const std::function<void(const typename Copies::value_type&, const fw::FileComparer::Hashing&)>&
                        learn = {})
{
    QList<qsizetype> pairs;
    for (qsizetype i = 0; i < copies.size(); ++i)
        if (copies[i].compare)
            pairs.append(i);
    if (pairs.isEmpty())
        return;
    std::vector<char> equal(size_t(copies.size()), 0);
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        fw::FileComparer comparer;
        for (qsizetype k = next++; k < pairs.size(); k = next++) {
            fw::WorkPoint();
            const auto& c = copies[pairs[k]];
            fw::FileComparer::Hashing hashing;
            hashing.fromNs = hashFrom;
            equal[size_t(pairs[k])] = char(comparer.Same(c.from, c.to, learn ? &hashing : nullptr));
            if (learn && equal[size_t(pairs[k])] && !hashing.sha1.isEmpty())
                learn(c, hashing);
        }
    };
    constexpr qsizetype kFilesPerThread = 64;
    const int threads = int(std::min<qsizetype>({4, qsizetype(std::max(1u, std::thread::hardware_concurrency())),
                                                  (pairs.size() + kFilesPerThread - 1) / kFilesPerThread}));
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers)
        t.join();
    Copies kept;
    for (qsizetype i = 0; i < copies.size(); ++i)
        if (!equal[size_t(i)])
            kept.append(copies[i]);
    copies.swap(kept);
}

// The stamp of the folder `root` once the journal `entries` has been
// carried out in it, as it can be told when everything is staged; with
// `files`, its entries then too.
QByteArray stampAfter(const QString& root, const QList<JournalEntry>& entries, FolderEntries* files = nullptr)
{
    StampOverlay overlay;
    for (const JournalEntry& e : entries) {
        if (e.rename)
            overlay.Rename(QFile::encodeName(e.target), QFile::encodeName(nameOfPath(e.staged)));
        else
            overlay.Delete(QFile::encodeName(e.target));
    }
    return files ? StampAndEntriesOfFolder(root, files, &overlay) : StampOfFolder(root, &overlay);
}

// The first entry from `folder` down to `parent` (a folder below it) that
// is a symbolic link or no folder, or an empty path where each that is
// there is a folder of its own; `reason` tells which.
QString entryInTheWay(const QString& folder, const QString& parent, int* reason)
{
    QString level = folder;
    for (;;) {
        const QFileInfo info(level);
        if (info.isSymLink()) {
            *reason = fw::kReasonSymbolicLink;
            return level;
        }
        if (!info.exists())
            return {};
        if (!info.isDir()) {
            *reason = fw::kReasonNotAFolder;
            return level;
        }
        if (level.size() >= parent.size())
            return {};
        const qsizetype next = parent.indexOf(u'/', level.size() + 1);
        level = next < 0 ? parent : parent.left(next);
    }
}

// Copies the file `from` into `folder` as `relative`, or, where that name
// is taken, as "<stem> (2)<extension>" and on; the path the copy took, or
// an empty one (the reason told to the thread's captures); never through
// a link on the way, which would put the copy into another folder. A
// version kept already (the bytes of the newest copy of that name) is not
// copied again: its path is given, and *made (when given) is false. With
// Durability::Deferred the caller makes the copy durable. `folders`, when
// given, holds the folders made already for earlier copies, and takes the
// one made for this. With `linkFirst`, for a file about to be replaced or
// removed under its own name, the copy is a second name of the file where
// its file system gives one (no bytes copied), else a copy.
QString keepCopyOf(const QString& from, const QString& folder, const QString& relative,
                   fw::Durability durability = fw::Durability::Now, bool* made = nullptr,
                   QSet<QString>* folders = nullptr, bool linkFirst = false)
{
    if (made)
        *made = false;
    const QString target = folder + u'/' + relative;
    const QString parent = parentOf(target);
    if (!folders || !folders->contains(parent)) {
        int inTheWay = fw::kNoReason;
        if (const QString entry = entryInTheWay(folder, parent, &inTheWay); !entry.isEmpty()) {
            fw::NoteFileFailure(entry, inTheWay);
            return {};
        }
        if (!QDir().mkpath(parent)) {
            const int why = whyNotAFolderToUse(parent, true);
            fw::NoteFileFailure(parent, why ? why : fw::kReasonNotAFolder);
            return {};
        }
        if (folders)
            folders->insert(parent);
    }
    const QString name = nameOfPath(target);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    QString newest;
    for (int n = 1; n <= 1000; ++n) {
        const QString path = parent + u'/' + (n == 1 ? name : stem + QStringLiteral(" (%1)").arg(n) + extension);
        if (entryExists(path)) {
            newest = path;
            continue;
        }
        if (!newest.isEmpty() && fw::SameFileContents(from, newest))
            return newest;
        struct stat st;
        if (linkFirst && ::lstat(QFile::encodeName(from).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            fw::LinkFileTo(from, path)) {
            if (made)
                *made = true;
            return path;
        }
        if (fw::CopyFileTo(from, path, nullptr, durability)) {
            if (made)
                *made = true;
            return path;
        }
        if (!entryExists(path))
            return {};
    }
    if (fw::SameFileContents(from, newest))
        return newest;
    fw::NoteFileFailure(target, EEXIST);
    return {};
}

} // namespace

// What a save into the saved folder keeps there: a file the working copy
// did not hold at the open or the last save, which this editor never knew
// of, is not removed; a file that is not the project's own and that the
// working copy holds as it did then, which this editor did not write, is
// not replaced.
struct CProjectFileSync::KeepRules {
    QString working, saved; // the two folders
    FolderEntries workingThen, workingNow;
    FolderEntries savedThen, savedNow;
    EntryHashes workingHashes, savedHashes;
    // What this save has read of the files already.
    FileHashes* known = nullptr;
    // The earliest time of a file this save records with the hash of its
    // bytes (its racy entries, in either folder): a working file of that
    // time or later that it copies is hashed as it is copied, and neither
    // it nor its copy in the saved folder is read again for that.
    qint64 hashFrom = 0;
    void learnCopied(const QString& from, const fw::NewFileCopier::Hashing& hashing) const
    {
        const QString root = withSlash(working);
        if (known && !hashing.sha1.isEmpty() && from.startsWith(root))
            known->Learn(working, from.mid(root.size()), StampEntryState(hashing.status), hashing.sha1);
    }
    // The working file `from` was found to hold the bytes of the saved
    // file `to` (relative to the saved folder): both are known.
    void learnCompared(const QString& from, const QString& to, const fw::FileComparer::Hashing& hashing) const
    {
        const QString root = withSlash(working);
        if (!known || hashing.sha1.isEmpty() || !from.startsWith(root))
            return;
        known->Learn(working, from.mid(root.size()), StampEntryState(hashing.statusA), hashing.sha1);
        known->Learn(saved, to, StampEntryState(hashing.statusB), hashing.sha1);
    }
    bool workingKnown = false;
    bool savedKnown = false;
    QSet<QString> named;
    std::function<bool(const QString&)> own;

    bool keepsFile(const QString& relative) const { return workingKnown && !workingThen.contains(relative); }
    // The working files keepsVersion judges by their bytes are read all at
    // once, before the plan asks about each: those of racy entries that are
    // not the project's own and still show the state recorded.
    void readRacyWorkingFiles() const
    {
        QList<std::pair<QString, QByteArray>> toRead;
        for (auto it = workingHashes.begin(); it != workingHashes.end(); ++it) {
            fw::WorkPoint();
            struct stat st;
            if (own(it.key()) ||
                ::lstat(QFile::encodeName(working + u'/' + it.key()).constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            if (const QByteArray state = StampEntryState(st); SameStateButInode(workingThen.value(it.key()), state))
                toRead.append({it.key(), state});
        }
        known->ReadAll(working, toRead);
    }
    // A working file is judged by its kind, size and time, not its inode:
    // what it held at the open is known from the saved folder it was
    // copied from, whose inodes are not the copy's. One recorded racily is
    // judged by its bytes too.
    bool keepsVersion(const QString& relative) const
    {
        return workingKnown && !own(relative) && workingThen.contains(relative) &&
               EntryUnchanged(working, relative, workingThen.value(relative), workingNow.value(relative),
                              workingHashes, false, known);
    }
    // A saved file whose change time alone moved is judged against the
    // working copy's file of its name.
    bool changedInSaved(const QString& relative) const
    {
        return !savedKnown || !EntryUnchanged(saved, relative, savedThen.value(relative), savedNow.value(relative),
                                              savedHashes, true, known, working + u'/' + relative,
                                              workingNow.value(relative));
    }
    // The working file `relative` and its saved file `savedRelative` are
    // both as the last save (or the open) left them: the saved folder holds
    // the working file's bytes already.
    bool unchangedSinceSave(const QString& relative, const QString& savedRelative) const
    {
        return workingKnown && workingThen.contains(relative) &&
               EntryUnchanged(working, relative, workingThen.value(relative), workingNow.value(relative),
                              workingHashes, false) &&
               !changedInSaved(savedRelative);
    }
};

// What one synchronisation changes in its destination.
struct CProjectFileSync::Plan {
    struct Copy {
        QString from;   // the source file or folder
        QString to;     // its path in the destination (a folder without "/")
        QString staged; // where it is staged
        bool folder = false;
        int depth = 0;
        // Both sides hold the file: copied only when their bytes differ.
        bool compare = false;
        // For a folder copied into the saved folder: the files copied into
        // it, relative to it.
        QStringList files = {};
    };
    QString root;       // the destination, ending in "/"
    QString sourceRoot; // the source, ending in "/"
    // Where given, the source's plain files as the plan lists them, each by
    // its path relative to the source with its status as the stamp sees it
    // (FolderEntries); `sourceWhole` is false once a folder of the source
    // is copied whole without being listed here.
    FolderEntries* sourceEntries = nullptr;
    bool sourceWhole = true;
    // The mirror takes the saved folder's files as second names of the same
    // files, not as copies: the saved folder's files are only ever replaced
    // by renames, never written in place, so what the mirror holds stays.
    bool linkFiles = false;
    QList<Copy> copies;
    QStringList deletions;
};

int CProjectFileSync::FilesEqual(const QString& a, const QString& b) { return fw::SameFileContents(a, b) ? 1 : 0; }

bool CProjectFileSync::step(Step what, int& number)
{
    fw::WorkPoint();
    ++number;
    return !m_stepHook || m_stepHook(what, number);
}

bool CProjectFileSync::plan(Plan& p, const QString& destination, const QString& source, int depth)
{
    // A source that cannot be listed would look empty and have every file
    // of the destination deleted.
    if (!isReadableFolder(source)) {
        m_failed.append(source);
        fw::NoteFileFailure(source, whyNotAFolderToUse(source, false));
        return false;
    }
    const QFileInfo destinationInfo(withoutSlash(destination));
    if (!destinationInfo.exists() && !destinationInfo.isSymLink()) {
        p.copies.append({withoutSlash(source), withoutSlash(destination), QString(), true, depth});
        p.sourceWhole = false;
        return true;
    }
    if (const int why = whyNotAFolderToUse(destination, true)) {
        m_failed.append(destination);
        fw::NoteFileFailure(destination, why);
        return false;
    }
    const PlanListing there = listForPlan(destination, false);
    const PlanListing here = listForPlan(source, p.sourceEntries != nullptr);
    // A link in the destination counts as the entry it stands in place of.
    const QStringList destinationFiles = there.files + there.links;
    const QSet<QString> linkNames(there.links.begin(), there.links.end());
    const QSet<QString> destinationNames(destinationFiles.begin(), destinationFiles.end());
    for (const QString& link : here.links)
        m_leftOut.append(source + link);
    const QSet<QString> sourceNames(here.files.begin(), here.files.end());
    // On a file system that ignores case the source's name finds the
    // destination's file listed in another case: that file is the one it
    // replaces, under the name it has, and no file the source lacks.
    QSet<QString> matched;
    for (const QString& name : here.files) {
        fw::WorkPoint();
        QString target = name;
        bool both = destinationNames.contains(name);
        if (!both && entryExists(destination + name)) {
            target = sameNameInAnotherCase(destinationFiles, name, sourceNames + matched);
            if (target.isEmpty()) {
                // A folder (or something else) where the file has to go.
                m_failed.append(destination + name);
                fw::NoteFileFailure(destination + name, fw::kReasonNotAPlainFile);
                return false;
            }
            both = true;
            matched.insert(target);
        }
        const QString working = (source + name).mid(p.sourceRoot.size());
        if (p.sourceEntries && here.states.contains(name))
            p.sourceEntries->insert(working, here.states.value(name));
        // A file this editor did not write keeps the saved folder's version.
        const QString relative = (destination + target).mid(p.root.size());
        if (both && m_keep && !linkNames.contains(target) && m_keep->keepsVersion(working)) {
            if (m_keep->changedInSaved(relative))
                m_kept.append(relative);
            continue;
        }
        // A link in the destination is replaced whatever it points to.
        p.copies.append(
            {source + name, destination + target, QString(), false, depth, both && !linkNames.contains(target)});
    }
    for (const QString& name : destinationFiles) {
        if (sourceNames.contains(name) || matched.contains(name))
            continue;
        // Only what this editor removed since the open or the last save.
        const QString relative = (destination + name).mid(p.root.size());
        if (m_keep && !linkNames.contains(name) && m_keep->keepsFile((source + name).mid(p.sourceRoot.size()))) {
            m_kept.append(relative);
            continue;
        }
        p.deletions.append(destination + name);
    }
    const QSet<QString> destinationFolders(there.folders.begin(), there.folders.end());
    for (const QString& name : here.folders) {
        if (!passesFilter(name, depth))
            continue;
        // The destination's folder under the name it lists.
        QString into = name;
        if (!destinationFolders.contains(name) && entryExists(destination + name)) {
            const QString listed = sameNameInAnotherCase(there.folders, name, {});
            if (!listed.isEmpty())
                into = listed;
        }
        if (!plan(p, destination + into + u'/', source + name + u'/', depth + 1))
            return false;
    }
    return true;
}

bool CProjectFileSync::stage(Plan& p, int& number)
{
    for (qsizetype i = 0; i < p.copies.size(); ++i)
        p.copies[i].staged = parentOf(p.copies[i].to) + u'/' + kStagePrefix + QString::number(i);
    // The files are staged on a few threads first (each a file of its own
    // under a name of its own, each thread through its own open folders);
    // the steps below then go through them in order.
    enum : char { NotStaged, Linked, Copied };
    std::vector<char> staged(size_t(p.copies.size()), NotStaged);
    // Why a file was not staged, told on the thread that staged it.
    std::vector<int> reasons(size_t(p.copies.size()), 0);
    std::mutex poolLock;
    std::vector<std::unique_ptr<fw::NewFileCopier>> pool;
    // A save into the saved folder learns what it copies from the working
    // copy, as it reads it.
    const bool learns = m_keep && !p.linkFiles;
    const auto stageFile = [&](int i) {
        fw::WorkPoint();
        const Plan::Copy& c = p.copies[i];
        if (c.folder)
            return;
        // A second name of a file whose bytes are durable already adds only
        // a folder entry, which the sync of its folder covers.
        if (p.linkFiles && fw::LinkFileTo(c.from, c.staged)) {
            staged[size_t(i)] = Linked;
            return;
        }
        std::unique_ptr<fw::NewFileCopier> copier;
        {
            std::lock_guard<std::mutex> guard(poolLock);
            if (!pool.empty()) {
                copier = std::move(pool.back());
                pool.pop_back();
            }
        }
        if (!copier)
            copier = std::make_unique<fw::NewFileCopier>(kStagedWithout);
        fw::FileFailureCapture failure;
        fw::NewFileCopier::Hashing hashing;
        hashing.fromNs = learns ? m_keep->hashFrom : 0;
        if (copier->Copy(c.from, c.staged, nullptr, learns ? &hashing : nullptr)) {
            staged[size_t(i)] = Copied;
            if (learns)
                m_keep->learnCopied(c.from, hashing);
        } else {
            reasons[size_t(i)] = failure.Reason();
        }
        std::lock_guard<std::mutex> guard(poolLock);
        pool.push_back(std::move(copier));
    };
    constexpr int kFilesPerThread = 64;
    const int threads = int(std::min<qsizetype>(
        {4, qsizetype(fw::ProcessorCount()), (p.copies.size() + kFilesPerThread - 1) / kFilesPerThread}));
    fw::ForEachIndex(int(p.copies.size()), std::max(1, threads), stageFile);

    // Everything staged, and the folders that hold the staged names, must
    // be durable before the journal is: a journal whose staged files were
    // lost would finish with the old files left in place.
    QStringList made;
    QSet<QString> parents;
    fw::NewFileCopier copier(kStagedWithout);
    // The copies left out of a save into the saved folder because their
    // source could not be read.
    QSet<qsizetype> notRead;
    for (qsizetype i = 0; i < p.copies.size(); ++i) {
        fw::WorkPoint();
        const Plan::Copy& c = p.copies[i];
        bool ok;
        if (c.folder) {
            const bool folderMade = makeStagedFolder(c.staged);
            if (!folderMade)
                failedAt(m_failed, c.to, errno);
            QStringList files;
            std::function<void(const QString&, const fw::NewFileCopier::Hashing&)> learn;
            if (learns)
                learn = [&](const QString& from, const fw::NewFileCopier::Hashing& hashing) {
                    m_keep->learnCopied(from, hashing);
                    files.append(from.mid(c.from.size() + 1));
                };
            ok = folderMade && copyTree(c.staged + u'/', c.from + u'/', c.depth, copier, m_failed, made, m_leftOut,
                                        learns ? m_keep->hashFrom : 0, learn);
            p.copies[i].files = files;
            if (!ok && m_failed.isEmpty())
                m_failed.append(c.to);
        } else {
            ok = staged[size_t(i)] != NotStaged;
            const int unread = ok ? 0 : readFailureOf(c.from);
            if (unread && m_keep && !p.linkFiles) {
                // A working file that cannot be read keeps the saved
                // folder's version; the rest of the save goes on.
                const QString relative = c.from.mid(p.sourceRoot.size());
                m_notRead.append({relative, unread, m_keep->unchangedSinceSave(relative, c.to.mid(p.root.size()))});
                notRead.insert(i);
                continue;
            }
            if (unread) {
                m_failedRead = c.from;
                m_failedReadReason = unread;
                failedAt(m_failed, c.from, unread);
            } else if (!ok) {
                failedAt(m_failed, c.to, reasons[size_t(i)]);
            }
            if (staged[size_t(i)] == Copied)
                made.append(c.staged);
        }
        parents.insert(parentOf(c.to));
        if (!ok) {
            // Nothing was committed: the destination keeps its whole old
            // state once the staged entries are gone.
            QStringList ignored;
            removeTransientEntries(p.root, 0, ignored);
            return false;
        }
        if (!step(Step::Staged, number))
            return false;
    }
    if (!notRead.isEmpty()) {
        QList<Plan::Copy> rest;
        for (qsizetype i = 0; i < p.copies.size(); ++i)
            if (!notRead.contains(i))
                rest.append(p.copies[i]);
        p.copies.swap(rest);
    }
    // Everything staged lies in the destination's folders; where these are
    // all on the file system of its root (as they are but for a folder of
    // another disk mounted inside), one flush of it covers them without a
    // look at each staged file.
    const QStringList parentList(parents.begin(), parents.end());
    made.append(parentList);
    int why = 0;
    if (!(onFileSystemOf(p.root, parentList) ? fw::SyncPathsBelow(p.root, made, &why) : fw::SyncPaths(made, &why))) {
        failedAt(m_failed, p.root, why);
        return false;
    }
    return step(Step::StagingDone, number);
}

bool CProjectFileSync::syncLocked(const QString& destination, const QString& source, int depth, bool mirror,
                                  const std::function<bool(const QByteArray&)>& beforeCommit, SyncReport* report)
{
    Plan p;
    p.root = withSlash(destination);
    p.sourceRoot = withSlash(source);
    p.linkFiles = mirror;
    p.sourceEntries = report ? report->sourceEntries : nullptr;
    const bool planned = plan(p, p.root, p.sourceRoot, depth);
    if (report)
        report->sourceWhole = p.sourceWhole;
    if (!planned)
        return false;
    // A save into the saved folder learns what it compares, as it reads it.
    if (m_keep && !mirror)
        dropEqualFiles(p.copies, m_keep->hashFrom, [this, &p](const Plan::Copy& c, const fw::FileComparer::Hashing& h) {
            m_keep->learnCompared(c.from, c.to.mid(p.root.size()), h);
        });
    else
        dropEqualFiles(p.copies);
    if (p.copies.isEmpty() && p.deletions.isEmpty())
        return true;
    if (m_bKeepChanged && m_keep && !mirror && !keepChangedAside(p))
        return false;
    if (report)
        report->changed = true;
    int number = 0;
    if (!stage(p, number))
        return false;

    QList<JournalEntry> entries;
    for (const Plan::Copy& c : p.copies)
        entries.append({true, c.staged.mid(p.root.size()), c.to.mid(p.root.size())});
    for (const QString& d : p.deletions)
        entries.append({false, QString(), d.mid(p.root.size())});
    // The stamp the commit leaves, and where asked the entries with it: no
    // walk of the folder is needed after it.
    QByteArray after;
    if (beforeCommit || (report && report->destinationEntries))
        after = stampAfter(p.root, entries, report ? report->destinationEntries : nullptr);
    if (beforeCommit && !beforeCommit(after)) {
        QStringList ignored;
        removeTransientEntries(p.root, 0, ignored);
        return false;
    }
    JournalOwner owner;
    const int ownerWhy = currentOwner(p.root, depth, &owner);
    fw::FileFailureCapture journalFailure;
    if (ownerWhy != 0 || !fw::WriteJournalFile(p.root + kJournalName, journalBytes(owner, entries))) {
        failedAt(m_failed, p.root + kJournalName, ownerWhy ? ownerWhy : journalFailure.Reason());
        QStringList ignored;
        removeTransientEntries(p.root, 0, ignored);
        return false;
    }
    if (!step(Step::JournalWritten, number))
        return false;
    // What another program took away meanwhile cannot be put in place:
    // nothing is changed, and the old state stays whole.
    if (const QString gone = firstStagedEntryGone(p.root, entries); !gone.isEmpty()) {
        failedAt(m_failed, gone, ENOENT);
        QFile::remove(p.root + kJournalName);
        QStringList ignored;
        removeTransientEntries(p.root, 0, ignored);
        return false;
    }
    bool stopped = false;
    TrashFolder trash;
    const bool applied = applyJournal(
        p.root, entries, m_failed,
        [&](Step s) {
            stopped = !step(s, number);
            return !stopped;
        },
        trash, false);
    // What was put aside is old whatever follows: it goes after the save.
    if (!trash.path.isEmpty())
        m_pendingTrash.push_back(std::move(trash));
    if (stopped || !step(Step::Applied, number))
        return false;
    // A journal that could not be carried out whole stays, so that the
    // next recovery finishes it.
    if (!applied)
        return false;
    int journalWhy = 0;
    if (::unlink(QFile::encodeName(p.root + kJournalName).constData()) != 0)
        journalWhy = fw::ReasonOfFailure(errno);
    if (journalWhy != 0 || !fw::SyncFolderEntries(p.root, &journalWhy)) {
        failedAt(m_failed, p.root + kJournalName, journalWhy);
        return false;
    }
    if (report) {
        report->stampAfter = after;
        // A rename changes the change time of what it moves.
        QStringList moved;
        for (const Plan::Copy& c : p.copies) {
            const QString to = c.to.mid(p.root.size());
            moved << to;
            if (report->copiedFrom && !c.folder)
                report->copiedFrom->insert(to, c.from.mid(p.sourceRoot.size()));
            if (report->copiedFrom && c.folder)
                for (const QString& file : c.files)
                    report->copiedFrom->insert(to + u'/' + file, c.from.mid(p.sourceRoot.size()) + u'/' + file);
        }
        if (report->destinationEntries)
            TakeChangeTimes(p.root, moved, report->destinationEntries);
    }
    return step(Step::JournalRemoved, number);
}

void CProjectFileSync::TakeChangeTimes(const QString& root, const QStringList& files, FolderEntries* entries)
{
    for (const QString& relative : files) {
        const auto it = entries->find(relative);
        if (it == entries->end())
            continue;
        // One look a file: on a slow share the window is served between.
        fw::WorkPoint();
        struct stat st;
        if (::lstat(QFile::encodeName(withSlash(root) + relative).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const QByteArray now = StampEntryState(st);
        if (SameStampedState(it.value(), now))
            it.value() = now;
    }
}

namespace {

// The reason a journal or a staged entry `name` of `problem` gives not to
// carry out the journal.
QString ownFileRefusal(fw::OwnFileProblem problem, const QString& name)
{
    switch (problem) {
    case fw::OwnFileProblem::OtherUser: return GetProjectText(ProjectText::FileGroupFileOfOtherUser, name);
    case fw::OwnFileProblem::OtherNames: return GetProjectText(ProjectText::FileGroupFileHasOtherNames, name);
    case fw::OwnFileProblem::OthersCanWrite: return GetProjectText(ProjectText::FileGroupOthersCanWrite, name);
    default: return GetProjectText(ProjectText::JournalNamesNoPlainFile, name);
    }
}

// A journal as a recovery reads it: whether it may be carried out, and what
// it says, so that what it did before a kill can be told also when it may
// not be carried out.
struct JournalReading {
    QString refusal; // why it may not be carried out; empty when it may
    int depth = 0;
    QList<JournalEntry> entries; // empty when it is no whole journal of this program's form
};

// Why the entries of a journal for a folder of `depth` may not be carried
// out in `root`, or an empty text.
QString entriesRefusal(const QString& root, const QList<JournalEntry>& entries, int depth,
                       CProjectFileSync::Staging staging)
{
    const StagedCheck check = staging == CProjectFileSync::Staging::Copies ? StagedCheck::OwnSingleFiles
                                                                            : StagedCheck::OwnFiles;
    // Every folder an entry lies in is there as a folder below the root,
    // never a link, as a synchronisation left it.
    const int rootFd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const JournalEntry& e : entries) {
        const int parent =
            entryInsideFolder(e, depth) && rootFd >= 0 ? openParentInside(rootFd, e.target.split(u'/')) : -1;
        if (parent >= 0) {
            // What the entry would move or take away is a plain file (or a
            // staged folder of plain files), never a link: a journal made to
            // put a link in a page file's place is not carried out. What it
            // puts in place is this user's, as the synchronisation staged it.
            const QString moved = e.rename ? e.staged : e.target;
            const QByteArray name = QFile::encodeName(nameOfPath(moved));
            struct stat st;
            const bool there = ::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
            fw::OwnFileProblem problem = fw::OwnFileProblem::None;
            if (there)
                problem = e.rename ? stagedEntryProblem(parent, name, check)
                          : S_ISDIR(st.st_mode) ? fw::OwnFileProblem::NoPlainFile
                                                : fw::OwnFileProblem::None;
            ::close(parent);
            if (problem == fw::OwnFileProblem::None)
                continue;
            ::close(rootFd);
            return ownFileRefusal(problem, moved);
        }
        if (rootFd >= 0)
            ::close(rootFd);
        // The target, or the staged name when the target alone is fine.
        return GetProjectText(ProjectText::JournalNamesOutside,
                              e.rename && entryInsideFolder({false, {}, e.target}, depth) ? e.staged : e.target);
    }
    if (rootFd >= 0)
        ::close(rootFd);
    return {};
}

// Reads the journal `journal` of the folder `root`. One that is another
// user's, has other names or that others may write is read all the same,
// to tell what it did, but never carried out.
JournalReading readJournal(const QString& root, const QString& journal, CProjectFileSync::Staging staging)
{
    JournalReading r;
    fw::JournalLineReader reader(journal, {kJournalHead}, kLargestJournal,
                                 fw::JournalLineReader::Open::AnyPlainFile);
    QByteArray bytes = kJournalHead + '\n';
    QByteArray line;
    while (reader.Next(&line))
        bytes += line + '\n';
    JournalOwner owner, current;
    if (!reader.IsJournal() || !reader.AtWholeEnd() || !parseJournal(bytes, &owner, &r.entries)) {
        r.entries.clear();
        r.refusal = GetProjectText(ProjectText::JournalNotOurs);
        return r;
    }
    r.depth = owner.depth;
    if (reader.Problem() != fw::OwnFileProblem::None)
        r.refusal = ownFileRefusal(reader.Problem(), journal);
    else if (currentOwner(root, owner.depth, &current) != 0 || owner.writer != current.writer)
        r.refusal = GetProjectText(ProjectText::JournalOfAnotherFolder);
    else
        r.refusal = entriesRefusal(root, r.entries, owner.depth, staging);
    return r;
}

// Calls `each` with the folder (open, below `root`, reached through no
// link) and the parts of every rename of `entries` that names a project
// file inside `root`.
void forEachRenameInside(const QString& root, const QList<JournalEntry>& entries, int depth,
                         const std::function<void(int folder, const JournalEntry& e)>& each)
{
    const int rootFd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return;
    for (const JournalEntry& e : entries) {
        if (!e.rename || !entryInsideFolder(e, depth))
            continue;
        const int folder = openParentInside(rootFd, e.target.split(u'/'));
        if (folder < 0)
            continue;
        each(folder, e);
        ::close(folder);
    }
    ::close(rootFd);
}

// The files a journal that is not carried out had put in place before a
// kill, by their paths: the renames whose staged entry is gone while their
// target is there.
QStringList filesMadeNew(const QString& root, const JournalReading& r)
{
    QStringList made;
    forEachRenameInside(root, r.entries, r.depth, [&](int folder, const JournalEntry& e) {
        if (!entryExistsAt(folder, QFile::encodeName(nameOfPath(e.staged))) &&
            entryExistsAt(folder, QFile::encodeName(nameOfPath(e.target))))
            made.append(root + e.target);
    });
    return made;
}

// Whether every rename of a journal that is not carried out was done
// before the kill (no staged entry of it is left); the files it was to
// delete that are still there go to `notDeleted`.
bool allRenamesDone(const QString& root, const JournalReading& r, QStringList* notDeleted)
{
    bool done = true;
    forEachRenameInside(root, r.entries, r.depth, [&](int folder, const JournalEntry& e) {
        if (entryExistsAt(folder, QFile::encodeName(nameOfPath(e.staged))))
            done = false;
    });
    for (const JournalEntry& e : r.entries) {
        if (e.rename && !entryInsideFolder(e, r.depth))
            return false;
        if (!e.rename && entryInsideFolder(e, r.depth) && entryExists(root + e.target))
            notDeleted->append(root + e.target);
    }
    return done;
}

// Renames the entry `from` of `folder` (an open folder, or AT_FDCWD for a
// path) to `to`, or to `to` with "-2", "-3" ... when that is taken; the
// name it took, or an empty one.
QString renameToFreeName(int folder, const QString& from, const QString& to, int* error = nullptr)
{
    // Why the last attempt failed, taken as it returned.
    int why = EEXIST;
    const auto failed = [&] {
        if (error)
            *error = why;
        return QString();
    };
    for (int n = 1; n <= 100; ++n) {
        const QString name = n == 1 ? to : to + u'-' + QString::number(n);
        const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(name);
        if (::renameat2(folder, a.constData(), folder, b.constData(), RENAME_NOREPLACE) == 0)
            return name;
        why = fw::ReasonOfFailure(errno);
        if (why == EINVAL || why == ENOSYS) {
            // A file system without the no-replace rename (NTFS through
            // FUSE): a name that is free is taken by a second name of the
            // file, or by a rename for a folder.
            struct stat st;
            if (::fstatat(folder, b.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                continue;
            if (::fstatat(folder, a.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                why = fw::ReasonOfFailure(errno);
                return failed();
            }
            if (S_ISDIR(st.st_mode) ? ::renameat(folder, a.constData(), folder, b.constData()) == 0
                                    : ::linkat(folder, a.constData(), folder, b.constData(), 0) == 0 &&
                                          ::unlinkat(folder, a.constData(), 0) == 0)
                return name;
            why = fw::ReasonOfFailure(errno);
            if (why != EEXIST)
                return failed();
            continue;
        }
        if (why != EEXIST)
            return failed();
    }
    return failed();
}

// Keeps the journal of a save cut short in `root` after some of its renames,
// and what it has not put in place yet, under names no recovery takes up:
// the journal as ".velquin-unfinished-journal", each staged entry beside
// its target as ".velquin-unfinished-<name>". The path the journal took,
// or an empty one when it could not be renamed (why in *error).
QString keepCutShortSave(const QString& root, const QString& journal, const JournalReading& r, int* error)
{
    const QString kept = renameToFreeName(AT_FDCWD, journal, root + kKeptPrefix + QStringLiteral("journal"), error);
    if (kept.isEmpty())
        return {};
    QStringList touched{withoutSlash(root)};
    forEachRenameInside(root, r.entries, r.depth, [&](int folder, const JournalEntry& e) {
        if (entryExistsAt(folder, QFile::encodeName(nameOfPath(e.staged))) &&
            !renameToFreeName(folder, nameOfPath(e.staged), kKeptPrefix + nameOfPath(e.target)).isEmpty())
            touched.append(root + parentOf(e.target));
    });
    touched.removeDuplicates();
    fw::SyncPaths(touched);
    return kept;
}

} // namespace

bool CProjectFileSync::RecoverFolder(const QString& folder, Staging staging)
{
    const QString root = withSlash(folder);
    const QFileInfo rootInfo(withoutSlash(root));
    if (!rootInfo.isDir())
        return true;
    // A save of another editor that may still be running (on another
    // machine, which no lock reaches) is never finished, undone or cleared.
    if (const std::optional<WorkingCopyNote> writer = LiveSaveNoteOf(withoutSlash(root))) {
        const QString who = GetProjectText(ProjectText::HeldOnMachine,
                                           {writer->machine, writer->user, QString::number(writer->process)});
        PrintOutput(GetProjectText(ProjectText::SaveUnderWayRefused, withoutSlash(root), who));
        fw::NoteFileFailure(withoutSlash(root), EBUSY);
        return false;
    }
    QStringList failed;
    const QString journal = root + kJournalName;
    if (entryExists(journal)) {
        // Only a journal this program wrote, as this user on this machine,
        // is carried out, and only on names inside the folder: a project
        // folder unpacked from an archive may hold any file of this name.
        const JournalReading reading = readJournal(root, journal, staging);
        const QStringList made = reading.refusal.isEmpty() ? QStringList() : filesMadeNew(root, reading);
        QStringList notDeleted;
        if (reading.refusal.isEmpty()) {
            // The files it puts aside go with the other transient entries
            // below, once its lock is let go.
            TrashFolder trash;
            if (!applyJournal(root, reading.entries, failed, [](Step) { return true; }, trash, true)) {
                PrintOutput(
                    GetProjectText(ProjectText::JournalNotFinished, withoutSlash(root), failed.value(0, root)));
                return false; // the staged files it needs stay for the next try
            }
            PrintOutput(GetProjectText(ProjectText::JournalFinished, withoutSlash(root)));
        } else if (!made.isEmpty() && allRenamesDone(root, reading, &notDeleted)) {
            // Every file of that save is in place: the folder is whole, and
            // only what it was to delete may still be there.
            QString text = GetProjectText(ProjectText::JournalRefusedSaveWhole,
                                          {journal, reading.refusal, withoutSlash(root)});
            if (!notDeleted.isEmpty())
                text += GetProjectText(ProjectText::JournalRefusedNotDeleted, notDeleted.join(QStringLiteral(", ")));
            PrintOutput(text);
        } else if (!made.isEmpty()) {
            // Carried out in part before a kill: neither the old state nor
            // the new one is whole, and undoing it is not possible. The
            // next save writes the whole project again.
            int keptWhy = 0;
            const QString kept = keepCutShortSave(root, journal, reading, &keptWhy);
            if (kept.isEmpty()) {
                failedAt(failed, journal, keptWhy);
                return false;
            }
            PrintOutput(GetProjectText(ProjectText::JournalCutShort, {withoutSlash(root), reading.refusal,
                                                                      made.join(QStringLiteral(", ")), kept}));
            return removeTransientEntries(root, 0, failed);
        } else {
            PrintOutput(GetProjectText(ProjectText::JournalRefused, journal, reading.refusal));
        }
        // The journal's own name is removed, never what a link there names.
        if (::unlink(QFile::encodeName(journal).constData()) != 0 && entryExists(journal))
            return false;
        fw::SyncFolderEntries(root);
    }
    return removeTransientEntries(root, 0, failed);
}

bool CProjectFileSync::RecoverSavedFolder(const QString& savedFolder)
{
    const QString saved = withoutSlash(savedFolder);
    fw::FolderLock savedLock, mirrorLock;
    bool ok = true;
    if (QFileInfo(saved).isDir())
        ok = savedLock.Lock(saved) && RecoverFolder(saved);
    const QString mirror = saved + QStringLiteral(".bak");
    if (QFileInfo(mirror).isDir())
        ok = mirrorLock.Lock(mirror) && RecoverFolder(mirror, Staging::SecondNames) && ok;
    return ok;
}

CProjectFileSync::CProjectFileSync(CProjectManager* project) : m_pProject(project) {}

CProjectFileSync::~CProjectFileSync()
{
    std::unique_lock<std::mutex> lock(m_trashLock);
    m_trashIdle.wait(lock, [this] { return !m_trashWorking; });
    lock.unlock();
    if (m_trashRemoval.joinable())
        m_trashRemoval.join();
}

void CProjectFileSync::startTrashRemoval()
{
    if (m_pendingTrash.empty())
        return;
    std::lock_guard<std::mutex> lock(m_trashLock);
    for (TrashFolder& t : m_pendingTrash)
        m_trashQueue.push_back(std::move(t));
    m_pendingTrash.clear();
    if (m_trashWorking)
        return;
    // The last thread has said it is done; it ends at once.
    if (m_trashRemoval.joinable())
        m_trashRemoval.join();
    m_trashWorking = true;
    // A kill before it ends leaves folders of a transient name whose lock
    // is free, which the next recovery removes.
    m_trashRemoval = std::thread([this] {
        for (;;) {
            TrashFolder next;
            std::function<void(const QString&)> hook;
            {
                std::lock_guard<std::mutex> guard(m_trashLock);
                if (m_trashQueue.empty()) {
                    m_trashWorking = false;
                    m_trashIdle.notify_all();
                    return;
                }
                next = std::move(m_trashQueue.front());
                m_trashQueue.pop_front();
                hook = m_trashRemovalHook;
            }
            if (hook)
                hook(next.path);
            fw::DeleteFolder(next.path, parentOf(next.path));
        }
    });
}

bool CProjectFileSync::WaitForReplacedFiles()
{
    std::unique_lock<std::mutex> lock(m_trashLock);
    if (!m_trashWorking)
        return false;
    PrintOutput(GetProjectText(ProjectText::WaitingForReplacedFiles));
    m_trashIdle.wait(lock, [this] { return !m_trashWorking; });
    return true;
}

bool CProjectFileSync::IsDeletingReplacedFiles() const
{
    std::lock_guard<std::mutex> lock(m_trashLock);
    return m_trashWorking;
}

namespace {

// The note that a save is under way in a folder it holds, for editors the
// folder's lock does not reach (on another machine): kept while the object
// lives, removed with it. One that cannot be written stops nothing.
class SaveNote {
public:
    bool Keep(const fw::FolderLock& held)
    {
        KeepSaveNote(m_note, held);
        return true;
    }
    ~SaveNote() { m_note.Stop(true); }

private:
    fw::KeptFolderNote m_note;
};

} // namespace

bool CProjectFileSync::SyncFolder(const QString& destination, const QString& source, int depth)
{
    return syncFolder(destination, source, depth, false);
}

bool CProjectFileSync::syncFolder(const QString& destination, const QString& source, int depth, bool mirror)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_failed.clear();
    m_failedRead.clear();
    m_notRead.clear();
    m_leftOut.clear();
    QDir().mkpath(destination);
    fw::FolderLock folderLock;
    SaveNote note;
    if (!folderLock.Lock(withoutSlash(destination)) ||
        !RecoverFolder(destination, mirror ? Staging::SecondNames : Staging::Copies) || !note.Keep(folderLock)) {
        m_failed.append(destination);
        return false;
    }
    const bool ok = syncLocked(destination, source, depth, mirror);
    reportLeftOut(0);
    startTrashRemoval();
    return ok;
}

bool CProjectFileSync::savedAndWorkingCopy(QString* saved, QString* working)
{
    *saved = m_pProject->GetOriginalProjectDir();
    *working = m_pProject->GetProjectDir();
    const QString projectFile = m_pProject->ProjectFileIn(*working, QStringLiteral(".vz9"));
    if (saved->isEmpty() || !QFileInfo(projectFile).isFile() || QDir::cleanPath(*saved) == QDir::cleanPath(*working)) {
        m_failed = QStringList{saved->isEmpty() ? m_pProject->m_strLocation : *saved};
        return false;
    }
    return true;
}

void CProjectFileSync::clearStop()
{
    m_failed.clear();
    m_failedRead.clear();
    m_notRead.clear();
    m_leftOut.clear();
    m_bChangedElsewhere = false;
    m_bStateUnknown = false;
    m_bSavedFolderGone = false;
    m_bOthersFilesOnly = false;
    m_othersFiles.clear();
    m_bChangedByOtherProgram = false;
    m_changedFiles.clear();
    m_removedFiles.clear();
    m_kept.clear();
    m_keptAside.clear();
    m_keptFolderBlocked.clear();
    m_keptGrew = false;
    m_strNotReplaced.clear();
}

bool CProjectFileSync::SaveToSavedFolder(int notify, bool replaceChanges, bool makeAgain)
{
    // Each folder's names read once for the save's lookups.
    const fw::FolderLookupScope lookups;
    std::lock_guard<std::mutex> lock(m_lock);
    clearStop();
    const bool ok = saveToSavedFolder(notify, replaceChanges, makeAgain);
    startTrashRemoval();
    return ok;
}

bool CProjectFileSync::SaveKeepingChangedFiles(int notify)
{
    // Each folder's names read once for the save's lookups.
    const fw::FolderLookupScope lookups;
    std::lock_guard<std::mutex> lock(m_lock);
    clearStop();
    m_bKeepChanged = true;
    const bool ok = saveToSavedFolder(notify, true, false);
    m_bKeepChanged = false;
    startTrashRemoval();
    return ok;
}

QString CProjectFileSync::KeptFolder(const QString& savedFolder)
{
    return withoutSlash(savedFolder) + QStringLiteral(".kept");
}

bool CProjectFileSync::IsWrittenFromProject(const QString& relative)
{
    if (!relative.contains(u'/'))
        return true;
    return relative.compare(QLatin1String("Resource/Config.ini"), Qt::CaseInsensitive) == 0 ||
           relative.compare(QLatin1String("Resource/Font/fconfg.qxf"), Qt::CaseInsensitive) == 0;
}

bool CProjectFileSync::keepChangedAside(const Plan& p)
{
    const QString saved = withoutSlash(p.root);
    const QString kept = KeptFolder(saved);
    // The copies and the folders that hold them are durable before the
    // save replaces anything: made durable together, at the end.
    QStringList made;
    QStringList copies;
    QSet<QString> folders;
    const auto keep = [&](const QString& file) {
        const QString relative = file.mid(p.root.size());
        if (!m_keep->changedInSaved(relative))
            return true;
        fw::FileFailureCapture failure;
        bool copied = false;
        // The save gives the saved folder's name another file (or none):
        // this one can stay as it is under a name in the kept folder.
        const QString copy = keepCopyOf(file, kept, relative, fw::Durability::Deferred, &copied, &folders, true);
        if (copy.isEmpty()) {
            // A link or a file where the kept folder or one of its folders
            // belongs is named, with what the user can do.
            const int why = failure.Reason();
            const bool inTheWay = why == fw::kReasonSymbolicLink || why == fw::kReasonNotAFolder;
            m_failed.append(inTheWay ? failure.Path() : kept + u'/' + relative);
            if (inTheWay)
                m_keptFolderBlocked = GetProjectText(ProjectText::KeptFolderInTheWay, kept, failure.Path());
            return false;
        }
        if (copied) {
            copies << copy;
            for (QString folder = parentOf(copy); folder.size() >= kept.size(); folder = parentOf(folder))
                made << folder;
        }
        m_keptAside << GetProjectText(ProjectText::KeptAs, relative, copy);
        return true;
    };
    for (const Plan::Copy& c : p.copies)
        if (c.compare && !keep(c.to))
            return false;
    for (const QString& d : p.deletions)
        if (QFileInfo(d).isFile() && !QFileInfo(d).isSymLink() && !keep(d))
            return false;
    if (made.isEmpty())
        return true;
    made.removeDuplicates();
    // All below the kept folder, which this save made or found there: one
    // flush of its file system where they are many; its own entry in the
    // folder beside it too.
    int why = 0;
    if (!fw::SyncPathsBelow(kept, copies + made, &why) || !fw::SyncPaths({parentOf(kept)}, &why)) {
        failedAt(m_failed, kept, why);
        return false;
    }
    m_keptGrew = true;
    return true;
}

namespace {

// The bytes the regular files below `folder` hold (links not followed).
qint64 bytesBelow(const QString& folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink())
            total += info.size();
    }
    return total;
}

} // namespace

void CProjectFileSync::tellKeptFolderSize(const QString& saved)
{
    if (!m_keptGrew)
        return;
    m_keptGrew = false;
    const QString kept = KeptFolder(saved);
    const qint64 bytes = bytesBelow(kept);
    if (bytes < kKeptBytesWorthTelling)
        return;
    PrintOutput(GetProjectText(ProjectText::KeptFolderHolds, kept, QString::number(double(bytes) / 1e6, 'f', 1)));
}

bool CProjectFileSync::SavedFolderGone() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bSavedFolderGone;
}

bool CProjectFileSync::SavedFolderChangedElsewhere() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bChangedElsewhere;
}

bool CProjectFileSync::SavedFolderStateUnknown() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bStateUnknown;
}

void CProjectFileSync::PrintNotReplaced() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_bSavedFolderGone)
        PrintOutput(GetProjectText(ProjectText::SavedFolderGone, m_strNotReplaced));
    else if (m_bOthersFilesOnly)
        PrintOutput(GetProjectText(ProjectText::OthersFilesNotReplaced, m_strNotReplaced,
                                   m_othersFiles.join(QStringLiteral(", "))));
    else if (m_bChangedByOtherProgram)
        PrintOutput(GetProjectText(ProjectText::ChangedByOtherProgramNotReplaced, m_strNotReplaced,
                                   (m_changedFiles + m_removedFiles).join(QStringLiteral(", "))));
    else if (m_bChangedElsewhere)
        PrintOutput(GetProjectText(m_bStateUnknown ? ProjectText::SavedFolderStampUnknown
                                                   : ProjectText::SavedFolderChangedElsewhere,
                                   m_strNotReplaced));
}

QSet<QString> CProjectFileSync::rewrittenInPlace(const QString& saved, const FolderEntries& now,
                                                 FileHashes* known) const
{
    QSet<QString> rewritten;
    if (!m_pProject->SavedEntriesKnown())
        return rewritten;
    const FolderEntries& then = m_pProject->SavedEntriesAtLastSync();
    const EntryHashes& hashes = m_pProject->SavedEntryHashes();
    // Those that still show the state recorded are read, all at once.
    QList<std::pair<QString, QByteArray>> toRead;
    for (auto it = hashes.begin(); it != hashes.end(); ++it)
        if (const QByteArray current = now.value(it.key()); SameStampedState(then.value(it.key()), current))
            toRead.append({it.key(), current});
    if (known)
        known->ReadAll(saved, toRead);
    for (const auto& [relative, current] : toRead) {
        fw::WorkPoint();
        if (!EntryUnchanged(saved, relative, then.value(relative), current, hashes, true, known))
            rewritten.insert(relative);
    }
    // The others whose change time alone moved, against the working
    // copy's file where that still shows the entry recorded with them.
    const FolderEntries& workingThen = m_pProject->WorkingEntriesAtLastSync();
    const QString working = withoutSlash(m_pProject->GetProjectDir());
    for (auto it = then.begin(); it != then.end(); ++it) {
        const QByteArray current = now.value(it.key());
        if (hashes.contains(it.key()) || !EntryStateMovedOnlyInChangeTime(it.value(), current))
            continue;
        fw::WorkPoint();
        QString twin;
        QByteArray twinState;
        struct stat st;
        if (m_pProject->WorkingEntriesKnown() &&
            ::lstat(QFile::encodeName(working + u'/' + it.key()).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
            twinState = StampEntryState(st);
            if (SameStateButInode(workingThen.value(it.key()), twinState))
                twin = working + u'/' + it.key();
        }
        if (!EntryUnchanged(saved, it.key(), it.value(), current, hashes, true, known, twin, twinState))
            rewritten.insert(it.key());
    }
    return rewritten;
}

bool CProjectFileSync::savedFolderIsOwn(const QString& saved, QByteArray* stamp, FolderEntries* entries,
                                        FileHashes* known)
{
    QSet<QString> rewritten;
    if (m_pProject->SavedFolderStampUnknown()) {
        m_bStateUnknown = true;
    } else if (!m_pProject->HasSavedFolderStamp()) {
        return true;
    } else {
        *stamp = StampAndEntriesOfFolder(saved, entries);
        rewritten = rewrittenInPlace(saved, *entries, known);
        if (m_pProject->IsOwnSavedFolderStamp(*stamp) && rewritten.isEmpty())
            return true;
    }
    m_bChangedElsewhere = true;
    m_strNotReplaced = saved;
    // What changed, where the state this editor last saw is known: only
    // files that are not the project's own are no other editor's save.
    if (!m_bStateUnknown && m_pProject->SavedEntriesKnown()) {
        const FolderEntries& then = m_pProject->SavedEntriesAtLastSync();
        const FolderEntries& now = *entries;
        QSet<QString> changed = rewritten;
        for (auto it = now.begin(); it != now.end(); ++it)
            if (!then.contains(it.key()) || !SameStampedState(then.value(it.key()), it.value()))
                changed.insert(it.key());
        for (auto it = then.begin(); it != then.end(); ++it)
            if (!now.contains(it.key()))
                changed.insert(it.key());
        const QSet<QString> named = m_pProject->NamedFiles();
        // A file of the project's own that was there and changed or went;
        // one put there anew the save keeps, as it keeps others' files.
        QStringList changedOwn, removedOwn;
        for (const QString& f : changed) {
            if (!then.contains(f) || !m_pProject->IsProjectsOwnFile(f, named))
                continue;
            (now.contains(f) ? changedOwn : removedOwn) << f;
        }
        if (changed.isEmpty()) {
            // Only folders or entries that are no files: nothing to name.
        } else if (changedOwn.isEmpty() && removedOwn.isEmpty()) {
            m_bOthersFilesOnly = true;
            m_othersFiles = QStringList(changed.begin(), changed.end());
            m_othersFiles.sort();
        } else if (!savedByAnotherEditor(saved)) {
            m_bChangedByOtherProgram = true;
            changedOwn.sort();
            removedOwn.sort();
            m_changedFiles = changedOwn;
            m_removedFiles = removedOwn;
        }
    }
    return false;
}

bool CProjectFileSync::savedByAnotherEditor(const QString& saved) const
{
    // A folder that bears no mark was last saved by no editor that marks
    // its saves: what changed there, another program changed.
    const QByteArray mark = ReadSaveMark(saved);
    return !mark.isEmpty() && !m_pProject->IsKnownSaveMark(mark);
}

bool CProjectFileSync::SavedFolderChangedByOtherProgram() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bChangedByOtherProgram;
}

QStringList CProjectFileSync::ChangedFiles() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_changedFiles;
}

QStringList CProjectFileSync::RemovedFiles() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_removedFiles;
}

bool CProjectFileSync::SavedFolderHoldsOthersFilesOnly() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bOthersFilesOnly;
}

QStringList CProjectFileSync::OthersFiles() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_othersFiles;
}

bool CProjectFileSync::savedFolderInPlace(const QString& saved, bool makeAgain, bool* made)
{
    *made = false;
    const QFileInfo info(saved);
    if (info.isSymLink()) {
        m_failed = {saved};
        PrintOutput(GetProjectText(ProjectText::SavedFolderIsLink, saved, info.symLinkTarget()));
        return false;
    }
    if (info.exists()) {
        if (info.isDir())
            return true;
        m_failed = {saved};
        PrintOutput(SaveFailedLine(saved, fw::kReasonNotAFolder));
        return false;
    }
    // Gone since the project was opened or last saved: the caller asks
    // before anything is made in its place.
    if (m_pProject->SavedFolderExpected() && !makeAgain) {
        m_failed = {saved};
        m_bSavedFolderGone = true;
        m_strNotReplaced = saved;
        return false;
    }
    // Its location holds the working copy: only the one level is made.
    fw::FileFailureCapture failure;
    int why = 0;
    if (::mkdir(QFile::encodeName(saved).constData(), 0777) != 0)
        why = fw::ReasonOfFailure(errno);
    if (why != 0 || !fw::SyncFolderEntries(parentOf(saved), &why)) {
        if (!failure.Failed())
            fw::NoteFileFailure(saved, why);
        m_failed = {saved};
        PrintOutput(SaveFailedLine(saved, failure.Reason()));
        return false;
    }
    *made = true;
    return true;
}

bool CProjectFileSync::saveToSavedFolder(int notify, bool replaceChanges, bool makeAgain)
{
    if (!m_pProject)
        return false;
    // Never from a working copy moved away (or gone with its disk): what
    // stands at its place now is not the project.
    if (const int why = m_pProject->WhyWorkingCopyIsNotOwn()) {
        m_failed = {m_pProject->GetProjectDir()};
        PrintOutput(m_pProject->WorkingCopyGoneLine(why));
        return false;
    }
    fw::FileFailureCapture failure;
    QString saved, working;
    if (!savedAndWorkingCopy(&saved, &working)) {
        PrintOutput(SaveFailedLine(m_failed.value(0), failure.Reason()));
        return false;
    }
    bool madeNow = false;
    if (!savedFolderInPlace(saved, makeAgain, &madeNow))
        return false;
    // The saved folder's lock first, then the mirror's, everywhere: two
    // programs never wait for each other.
    fw::FolderLock savedLock;
    SaveNote savedNote;
    failure.Clear();
    if (!savedLock.Lock(saved) || !RecoverFolder(saved) || !savedNote.Keep(savedLock)) {
        m_failed.append(saved);
        PrintOutput(SaveFailedLine(saved, failure.Reason()));
        return false;
    }
    // Checked under the lock that keeps other editors' saves out until
    // this one has ended. A folder made just now is this save's own.
    // Every entry this save records is read from here on.
    const qint64 savedRead = EntriesReadMomentNs(saved);
    // Only this machine writes the working copy: no margin for another
    // machine's clock is taken off the time its disk gives.
    const qint64 workingRead = EntriesReadMomentNs(working) + fw::FileTimeMarginNs(working);
    // Each file this save judges by its bytes is read once.
    FileHashes known;
    QByteArray stampNow;
    FolderEntries savedNow;
    if (!replaceChanges && !madeNow && !savedFolderIsOwn(saved, &stampNow, &savedNow, &known))
        return false;
    // The saved folder's entries before the mirror takes its files as
    // second names, which moves their change times.
    const FolderEntries savedBeforeMirror =
        stampNow.isEmpty() && m_pProject->WorkingEntriesKnown() ? EntriesOfFolder(saved) : FolderEntries();
    // A saved folder made just now has no state to mirror: the mirror
    // keeps the last one it had.
    const QString mirror = saved + QStringLiteral(".bak");
    // The saved folder's files the mirror takes as second names: that
    // changes their change times.
    QHash<QString, QString> mirroredFrom;
    if (!madeNow) {
        fw::FolderLock mirrorLock;
        SaveNote mirrorNote;
        failure.Clear();
        if (!QFileInfo(mirror).isDir() && !QDir().mkdir(mirror) && !failure.Failed())
            fw::NoteFileFailure(mirror, fw::WhyFolderTakesNoNewFiles(parentOf(mirror)));
        SyncReport mirrorReport;
        mirrorReport.copiedFrom = &mirroredFrom;
        const bool mirrored = mirrorLock.Lock(mirror) && RecoverFolder(mirror, Staging::SecondNames) &&
                              mirrorNote.Keep(mirrorLock) && syncLocked(mirror, saved, 0, true, {}, &mirrorReport);
        reportLeftOut(0);
        if (!mirrored) {
            const QString what = m_failed.value(0, mirror);
            const QString why = FailureReasonText(failure.Reason());
            PrintOutput(FillTextMarkers(UiTexts().Output(OutputText::MirrorFailed),
                                        {mirror, why.isEmpty() ? what : what + QStringLiteral(": ") + why}));
            return false;
        }
    }
    const qsizetype mirrorLinks = m_leftOut.size();
    // The working copy knows the state it is saving before the saved folder
    // changes: taken back after a kill from here on, it finds its own save.
    const auto expect = [this, &working](const QByteArray& next) {
        if (m_pProject->ExpectSavedFolderStamp(next))
            return true;
        m_failed.append(working);
        return false;
    };
    // The saved folder's entries are those of the stamp just taken (the
    // mirror only reads it); the working copy's, those the plan lists.
    KeepRules keep;
    keep.workingKnown = m_pProject->WorkingEntriesKnown();
    if (keep.workingKnown) {
        keep.workingThen = m_pProject->WorkingEntriesAtLastSync();
        keep.savedKnown = m_pProject->SavedEntriesKnown();
        keep.savedThen = m_pProject->SavedEntriesAtLastSync();
        keep.savedNow = stampNow.isEmpty() ? savedBeforeMirror : savedNow;
        keep.working = working;
        keep.saved = saved;
        keep.workingHashes = m_pProject->WorkingEntryHashes();
        keep.savedHashes = m_pProject->SavedEntryHashes();
        keep.known = &known;
        keep.hashFrom = std::min(savedRead - fw::FileTimeMarginNs(saved), workingRead - fw::FileTimeMarginNs(working));
        keep.named = m_pProject->NamedFiles();
        keep.own = [this, &keep](const QString& relative) { return m_pProject->IsProjectsOwnFile(relative, keep.named); };
        keep.readRacyWorkingFiles();
    }
    failure.Clear();
    m_keep = &keep;
    SyncReport report;
    report.sourceEntries = &keep.workingNow;
    FolderEntries savedAfter;
    report.destinationEntries = &savedAfter;
    QHash<QString, QString> copiedFrom;
    report.copiedFrom = &copiedFrom;
    const bool synced = syncLocked(saved, working, 0, false, expect, &report);
    m_keep = nullptr;
    reportLeftOut(mirrorLinks);
    if (!synced) {
        PrintOutput(failedLine(saved, failure.Reason()));
        if (!m_keptFolderBlocked.isEmpty())
            PrintOutput(m_keptFolderBlocked);
        // The mirror's second names stay, and so do the change times they
        // gave the saved folder's files.
        m_pProject->FollowMirroredChangeTimes(saved, mirroredFrom.values());
        return false;
    }
    // The files kept that no line or question has named yet, once.
    QStringList notNamed;
    QSet<QString>& named = m_pProject->OthersFilesNamed();
    for (const QString& file : m_kept)
        if (!named.contains(file))
            notNamed << file;
    named.unite(QSet<QString>(m_kept.begin(), m_kept.end()));
    if (!notNamed.isEmpty()) {
        notNamed.sort();
        PrintOutput(GetProjectText(ProjectText::OthersFilesKept, saved, notNamed.join(QStringLiteral(", "))));
    }
    // What this save left is what the next one compares against: the
    // saved folder as the stamp taken before, where the save changed
    // nothing there, else as the commit left it; no walk of it again. The
    // synchronisation only reads the working copy: what its plan listed is
    // what it holds now.
    FolderEntries savedEntries;
    QByteArray savedStamp;
    if (!report.changed && !stampNow.isEmpty()) {
        savedStamp = stampNow;
        savedEntries = std::move(savedNow);
    } else if (report.changed && !report.stampAfter.isEmpty()) {
        savedStamp = report.stampAfter;
        savedEntries = std::move(savedAfter);
    } else {
        savedStamp = StampAndEntriesOfFolder(saved, &savedEntries);
    }
    TakeChangeTimes(saved, mirroredFrom.values(), &savedEntries);
    // A changed file that could not be read was not saved: the next save
    // takes it as one this save has not seen.
    FolderEntries workingEntries = report.sourceWhole ? keep.workingNow : EntriesOfFolder(working);
    bool savedWhole = true;
    for (const NotRead& n : m_notRead) {
        if (n.unchanged)
            continue;
        savedWhole = false;
        workingEntries.remove(n.relative);
        PrintOutput(GetProjectText(ProjectText::ChangedFileNotRead,
                                   {withSlash(working) + n.relative, FailureReasonText(n.reason), saved}));
    }
    m_pProject->RememberSyncedEntries(saved, savedEntries, true, working, workingEntries, savedRead, workingRead,
                                      &known, &copiedFrom);
    m_pProject->RememberSavedFolderStamp(savedStamp);
    m_pProject->SetSavedFolderExpected(true);
    // Other editors tell this save from another program's changes by it;
    // a mark that cannot be written only makes their question less exact.
    WriteSaveMark(saved, savedStamp);
    if (!m_keptAside.isEmpty())
        PrintOutput(GetProjectText(ProjectText::ChangedFilesKeptAside, saved, m_keptAside.join(QStringLiteral(", "))));
    tellKeptFolderSize(saved);
    if (!savedWhole)
        return false;
    if (notify)
        PostMainWindowMessage(WM_RESOURCE_SYNC_DONE);
    return true;
}

QString CProjectFileSync::failedLine(const QString& fallback, int reason) const
{
    const QString path = m_failed.value(0, fallback);
    if (!m_failedRead.isEmpty() && path == m_failedRead)
        return GetProjectText(ProjectText::SaveReadFailed, path, FailureReasonText(m_failedReadReason));
    return SaveFailedLine(path, reason);
}

bool CProjectFileSync::TakeFromSavedFolder(const QStringList& files, QStringList* taken)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_pProject)
        return false;
    const QString saved = m_pProject->GetOriginalProjectDir();
    const QString working = withoutSlash(m_pProject->GetProjectDir());
    fw::FolderLock savedLock;
    fw::FileFailureCapture failure;
    if (!savedLock.Lock(saved)) {
        PrintOutput(GetProjectText(ProjectText::TakeFailed, saved, FailureReasonText(failure.Reason())));
        return false;
    }
    const FolderEntries workingNow = EntriesOfFolder(working);
    const FolderEntries& workingThen = m_pProject->WorkingEntriesAtLastSync();
    const bool workingKnown = m_pProject->WorkingEntriesKnown();
    taken->clear();
    QStringList keptLines;
    bool ok = true;
    for (const QString& relative : files) {
        const QString from = saved + u'/' + relative;
        const QString to = fw::ResolvePath(working, relative);
        failure.Clear();
        // The editor's own changes to it since the last save are not lost.
        const bool changedHere = !workingKnown || !workingThen.contains(relative) ||
                                 !EntryUnchanged(working, relative, workingThen.value(relative),
                                                 workingNow.value(relative), m_pProject->WorkingEntryHashes(), false);
        if (changedHere && QFileInfo(to).isFile() && !fw::SameFileContents(from, to)) {
            const QString copy = keepCopyOf(to, KeptFolder(saved), relative);
            if (copy.isEmpty()) {
                PrintOutput(GetProjectText(ProjectText::TakeFailed, relative, FailureReasonText(failure.Reason())));
                ok = false;
                break;
            }
            keptLines << GetProjectText(ProjectText::KeptAs, relative, copy);
        }
        QString why;
        if (!QFileInfo(from).isFile() || QFileInfo(from).isSymLink() || !fw::CopyFileAtomic(from, to, &why)) {
            const QString reason = FailureReasonText(failure.Reason());
            PrintOutput(GetProjectText(ProjectText::TakeFailed, relative,
                                       reason.isEmpty() ? FailureReasonText(fw::kReasonNotAPlainFile) : reason));
            ok = false;
            break;
        }
        *taken << relative;
    }
    if (!keptLines.isEmpty())
        PrintOutput(GetProjectText(ProjectText::EditorsChangesKeptAside, keptLines.join(QStringLiteral(", "))));
    if (!taken->isEmpty())
        PrintOutput(GetProjectText(ProjectText::ChangedFilesTaken, saved, taken->join(QStringLiteral(", "))));
    return ok;
}

bool CProjectFileSync::SyncResourceTree(int notify)
{
    if (!m_pProject)
        return false;
    QString saved, working;
    bool checked;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        checked = savedAndWorkingCopy(&saved, &working);
    }
    fw::FileFailureCapture failure;
    const bool ok = checked && SyncFolder(saved + QLatin1Char('/'), working, 0);
    if (!ok) {
        QString line;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            line = failedLine(QString(), failure.Reason());
        }
        PrintOutput(line);
    }
    else if (notify)
        PostMainWindowMessage(WM_RESOURCE_SYNC_DONE);
    return ok;
}

bool CProjectFileSync::BackupSavedFolder()
{
    if (!m_pProject)
        return false;
    const QString saved = m_pProject->GetOriginalProjectDir();
    if (saved.isEmpty())
        return false;
    // A saved folder not made yet has nothing to mirror.
    if (!QFileInfo::exists(saved) && !QFileInfo(saved).isSymLink())
        return true;
    // The saved folder is held too, so that no open recovers it meanwhile.
    fw::FolderLock savedLock;
    if (!savedLock.Lock(saved))
        return false;
    return syncFolder(saved + QStringLiteral(".bak/"), saved + QLatin1Char('/'), 0, true);
}

int CProjectFileSync::LuaScriptChanged()
{
    if (!m_pProject || m_pProject->m_luaScriptTable.GetList().isEmpty())
        return 0;
    const QString name = m_pProject->m_luaScriptTable.GetList().first().strName;
    const QString file = QStringLiteral("Resource/USRBIN/") + name;
    const QString saved = fw::FileIn(m_pProject->GetOriginalProjectDir(), file);
    const QString working = fw::FileIn(m_pProject->GetProjectDir(), file);
    return FilesEqual(saved, working) ? 0 : 1;
}

QStringList CProjectFileSync::GetFailedPaths() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_failed;
}

QStringList CProjectFileSync::GetLeftOutLinks() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_leftOut;
}

void CProjectFileSync::reportLeftOut(qsizetype from)
{
    for (qsizetype i = from; i < m_leftOut.size(); ++i)
        PrintOutput(GetProjectText(ProjectText::LinkLeftOut, m_leftOut[i]));
}

bool PassesSyncFilter(const QString& name, int depth) { return passesFilter(name, depth); }

#include "fw/files/FolderTree.h"

#include "fw/base/LayerText.h"
#include "fw/base/WorkPoint.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FolderListing.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fw {

namespace {

QString absoluteClean(const QString& path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

// True when `child` lies strictly inside `parent` (both absolute and clean).
bool isInside(const QString& child, const QString& parent)
{
    if (child == parent)
        return false;
    return child.startsWith(parent.endsWith(u'/') ? parent : parent + u'/');
}

// The path with symbolic links resolved as far as it exists; the part that
// does not exist yet is appended as written.
QString resolvedPath(const QString& absolutePath)
{
    QString existing = absolutePath;
    QString rest;
    while (!QFileInfo::exists(existing) && existing != QStringLiteral("/")) {
        const qsizetype slash = existing.lastIndexOf(u'/');
        rest = existing.mid(slash) + rest;
        existing = slash <= 0 ? QStringLiteral("/") : existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

QString parentOf(const QString& absolutePath)
{
    const qsizetype slash = absolutePath.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : absolutePath.left(slash);
}

QString nameOf(const QString& absolutePath) { return absolutePath.mid(absolutePath.lastIndexOf(u'/') + 1); }

// `reason`: an errno value or a FileFailureReason; by default the errno of
// the call that just failed (kReasonUntold where it left none). `path` is
// what could not be copied; `failedAt`, where given, the entry of the copy
// that failed, which the captures are told of.
void fail(FolderResult& r, const QString& path, int reason = ReasonOfFailure(errno), const QString& failedAt = {})
{
    if (reason == kNoReason)
        reason = kReasonUntold;
    if (r.failedPaths.isEmpty())
        r.reason = reason;
    r.ok = false;
    r.failedPaths.append(path);
    NoteFileFailure(failedAt.isEmpty() ? path : failedAt, reason);
}

FolderResult refused(const QString& why)
{
    FolderResult r;
    r.ok = false;
    r.refusal = why;
    return r;
}

bool lstatPath(const QString& path, struct stat& st)
{
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Deletes everything inside the open folder `dirfd`. Every step works on the
// folder's descriptor and opens subfolders with O_NOFOLLOW, so a symbolic link
// put in place of a folder while this runs is never followed.
void removeContents(int dirfd, const QString& dirPath, FolderResult& r)
{
    const int listfd = ::dup(dirfd);
    DIR* dir = listfd >= 0 ? ::fdopendir(listfd) : nullptr;
    if (!dir) {
        if (listfd >= 0)
            ::close(listfd);
        fail(r, dirPath);
        return;
    }
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);

    for (const QByteArray& name : names) {
        // Long work behind a box serves its window between two entries.
        fw::WorkPoint();
        const QString full = dirPath + u'/' + QFile::decodeName(name);
        struct stat st;
        if (::fstatat(dirfd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                fail(r, full);
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(dirfd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                fail(r, full);
                continue;
            }
            const qsizetype failuresBefore = r.failedPaths.size();
            removeContents(sub, full, r);
            ::close(sub);
            if (::unlinkat(dirfd, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT &&
                r.failedPaths.size() == failuresBefore)
                fail(r, full);
        } else if (::unlinkat(dirfd, name.constData(), 0) != 0 && errno != ENOENT) {
            fail(r, full);
        }
    }
}

FolderResult deleteTree(const QString& folder, const QString& expectedParent, bool keepFolder)
{
    const QString why = FolderDeletionRefusal(folder, expectedParent);
    if (!why.isEmpty())
        return refused(why);
    const QString path = absoluteClean(folder);
    const QByteArray native = QFile::encodeName(path);
    FolderResult r;
    struct stat st;
    if (::lstat(native.constData(), &st) != 0) {
        if (errno != ENOENT)
            fail(r, path);
        return r;
    }
    if (S_ISLNK(st.st_mode)) {
        if (keepFolder)
            return refused(TextOf(LayerText::IsSymbolicLink, {path}));
        if (::unlink(native.constData()) != 0)
            fail(r, path);
        return r;
    }
    if (!S_ISDIR(st.st_mode))
        return refused(TextOf(LayerText::NotAFolder, {path}));
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        fail(r, path);
        return r;
    }
    removeContents(fd, path, r);
    ::close(fd);
    if (!keepFolder && ::rmdir(native.constData()) != 0 && r.ok)
        fail(r, path);
    return r;
}

// A folder of the destination tree to copy into: made when missing; an
// existing link or file in its place is refused. kNoReason, or why not.
int ensureRealFolder(const QString& path)
{
    struct stat st;
    if (lstatPath(path, st))
        return S_ISDIR(st.st_mode) ? kNoReason : S_ISLNK(st.st_mode) ? kReasonSymbolicLink : kReasonNotAFolder;
    return ::mkdir(QFile::encodeName(path).constData(), 0777) == 0 ? kNoReason : ReasonOfFailure(errno);
}

// The mode a copy gives a file or folder of mode `mode`: the same, or with
// CopyFolderOptions::writable the owner's write bit added (and for a folder
// the owner's read and search bits).
mode_t copiedMode(mode_t mode, bool writable, bool folder)
{
    if (!writable)
        return mode;
    return mode | (folder ? S_IRWXU : S_IRUSR | S_IWUSR);
}

// Gives an entry of a copy (never through a link) the mode copiedMode
// gives it with CopyFolderOptions::writable.
void makeWritable(const QString& path, bool folder)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::lstat(native.constData(), &st) == 0 && !S_ISLNK(st.st_mode) && copiedMode(st.st_mode, true, folder) != st.st_mode)
        ::chmod(native.constData(), copiedMode(st.st_mode, true, folder) & 07777);
}

bool copyLink(const QString& source, const QString& target)
{
    QByteArray link(4096, '\0');
    const ssize_t n = ::readlink(QFile::encodeName(source).constData(), link.data(), link.size());
    if (n < 0 || n >= link.size())
        return false;
    link.truncate(n);
    const QByteArray nativeTarget = QFile::encodeName(target);
    struct stat st;
    if (::lstat(nativeTarget.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || ::unlink(nativeTarget.constData()) != 0)
            return false;
    }
    return ::symlink(link.constData(), nativeTarget.constData()) == 0;
}

struct Entry {
    QByteArray name;
    unsigned char type;
};

// The entries of the open folder `fd` but "." and "..", with their types
// as the folder lists them; false when it cannot be read.
bool readEntries(int fd, std::vector<Entry>& entries)
{
    const int listfd = ::dup(fd);
    DIR* dir = listfd >= 0 ? ::fdopendir(listfd) : nullptr;
    if (!dir) {
        if (listfd >= 0)
            ::close(listfd);
        return false;
    }
    // readdir ends with errno set where the folder could not be read on.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            entries.push_back({name, entry->d_type});
    }
    const int why = errno;
    ::closedir(dir);
    errno = why;
    return why == 0;
}

// `written` collects the files and folders whose bytes or entries the copy
// made, for them to be made durable.
void copyTree(const QString& source, const QString& destination, const CopyFolderOptions& options, FolderResult& r,
              QStringList& written)
{
    written.append(destination);
    // A folder that cannot be listed (a read error of its disk) is no
    // empty folder: the copy fails with the reason.
    std::vector<Entry> listed;
    int unlisted = ReadFailureSetForTests(source);
    if (!unlisted) {
        const int fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            unlisted = errno;
        else if (!readEntries(fd, listed))
            unlisted = errno ? errno : EIO;
        if (fd >= 0)
            ::close(fd);
    }
    if (unlisted) {
        fail(r, source, unlisted);
        return;
    }
    QStringList names;
    for (const Entry& e : listed)
        names << QFile::decodeName(e.name);
    names.sort();
    QFileInfoList entries;
    for (const QString& name : names)
        entries << QFileInfo(source + u'/' + name);
    for (const QFileInfo& entry : entries) {
        // Temporary and staged files of a run that was cut short are no
        // project data.
        if (IsTransientFileName(entry.fileName()))
            continue;
        const QString from = entry.absoluteFilePath();
        const QString to = destination + u'/' + entry.fileName();
        if (entry.isSymLink()) {
            if (options.leaveOutLinks)
                r.leftOut.append(from);
            else if (!copyLink(from, to))
                fail(r, from);
        } else if (entry.isDir()) {
            if (options.skipFolderNames.contains(entry.fileName(), Qt::CaseSensitive))
                continue;
            // What stands in the way, or the folder that cannot be made,
            // is the copy's, not its source's.
            if (const int why = ensureRealFolder(to)) {
                fail(r, from, why, to);
                continue;
            }
            if (options.writable)
                makeWritable(to, true);
            copyTree(from, to, options, r, written);
        } else if (entry.isFile()) {
            FileFailureCapture why;
            const auto copied = [&] {
                if (CopyFileAtomic(from, to, nullptr, Durability::Deferred))
                    return true;
                const QString other = options.copyInstead ? options.copyInstead(from) : QString();
                return !other.isEmpty() && CopyFileAtomic(other, to, nullptr, Durability::Deferred);
            };
            if (copied()) {
                written.append(to);
                if (options.writable)
                    makeWritable(to, false);
            } else {
                fail(r, from, why.Reason());
            }
        } else {
            // One that cannot be looked at (a read error) is not read; a
            // device, pipe or socket is no project file.
            struct stat st;
            fail(r, from, lstatPath(from, st) ? kReasonNotAPlainFile : errno);
        }
    }
}

// A copy into a folder that nobody sees under its final name yet: every
// file is made under its own name, with no temporary name of its own, and
// everything is read and made through open folders, with O_NOFOLLOW.
struct NewTreeCopy {
    const CopyFolderOptions& options;
    FolderResult& r;
    mode_t umask = ProcessUmask();
    // What the copy made, for the one flush that makes it durable.
    QStringList made;
    // The length of the source's path, for the paths inside it.
    qsizetype sourceLength = 0;
};

CopiedSourceEntry tellSourceEntry(const NewTreeCopy& c, const QString& source, int folder, const QByteArray& name,
                                  const struct stat* status)
{
    const CopiedSourceEntry entry{source.mid(c.sourceLength + 1), folder, name.constData(), status};
    if (c.options.onSourceEntry)
        c.options.onSourceEntry(entry);
    return entry;
}

// Whether the two statuses of one open file show the same file with the
// same bytes, as far as its status tells.
bool sameFileState(const struct stat& a, const struct stat& b)
{
    return (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) && a.st_size == b.st_size && a.st_ino == b.st_ino &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Copies the open plain file `in` (its status `st`) as `name` into the
// open folder `to`, and hashes its bytes on the way where the options ask.
bool copyNewFile(int in, const struct stat& st, int to, const QByteArray& name, const CopiedSourceEntry& entry,
                 NewTreeCopy& c, int* why)
{
    struct stat made = st;
    made.st_mode = copiedMode(st.st_mode, c.options.writable, false);
    if (!c.options.hashesFile || !c.options.hashesFile(entry))
        return CopyIntoNewFileAt(in, made, to, name.constData(), c.umask, why);
    // Few files are asked for (those written just before), and hashing
    // keeps up with any disk they are read from.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const bool copied = CopyIntoNewFileAt(in, made, to, name.constData(), c.umask, why,
                                          [&hash](QByteArrayView bytes) { hash.addData(bytes); });
    struct stat after;
    if (copied && ::fstat(in, &after) == 0 && sameFileState(st, after) && c.options.onFileHashed)
        c.options.onFileHashed({entry.relativePath, -1, nullptr, &st}, hash.result());
    return copied;
}

unsigned char typeOf(int folder, const QByteArray& name, unsigned char listed)
{
    if (listed != DT_UNKNOWN)
        return listed;
    struct stat st;
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    return S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
}

bool copyLinkAt(int from, int to, const QByteArray& name)
{
    QByteArray link(4096, '\0');
    const ssize_t n = ::readlinkat(from, name.constData(), link.data(), link.size());
    if (n < 0 || n >= link.size())
        return false;
    link.truncate(n);
    return ::symlinkat(link.constData(), to, name.constData()) == 0;
}

void copyNewTree(int from, const QString& fromPath, int to, const QString& toPath, NewTreeCopy& c)
{
    std::vector<Entry> entries;
    if (!readEntries(from, entries)) {
        fail(c.r, fromPath);
        return;
    }
    for (const Entry& e : entries) {
        const QString name = QFile::decodeName(e.name);
        // Temporary and staged files of a run that was cut short are no
        // project data.
        if (IsTransientFileName(name))
            continue;
        const QString source = fromPath + u'/' + name;
        const QString target = toPath + u'/' + name;
        switch (typeOf(from, e.name, e.type)) {
        case DT_LNK:
            if (c.options.leaveOutLinks)
                c.r.leftOut.append(source);
            else if (!copyLinkAt(from, to, e.name))
                fail(c.r, source);
            break;
        case DT_DIR: {
            if (c.options.skipFolderNames.contains(name, Qt::CaseSensitive))
                break;
            const int sub = ::openat(from, e.name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const int subWhy = sub < 0 ? ReasonOfFailure(errno) : 0;
            const int made = sub >= 0 && ::mkdirat(to, e.name.constData(), 0777) == 0
                                 ? ::openat(to, e.name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                 : -1;
            const int madeWhy = made < 0 ? ReasonOfFailure(errno) : 0;
            if (made >= 0) {
                c.made.append(target);
                tellSourceEntry(c, source, from, e.name, nullptr);
                copyNewTree(sub, source, made, target, c);
                ::close(made);
            } else if (sub < 0) {
                fail(c.r, source, subWhy);
            } else {
                // The folder of the copy could not be made.
                fail(c.r, source, madeWhy, target);
            }
            if (sub >= 0)
                ::close(sub);
            break;
        }
        case DT_REG: {
            const int in = ::openat(from, e.name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            struct stat st;
            int why = kNoReason;
            if (in < 0 || ::fstat(in, &st) != 0)
                why = errno;
            else if (!S_ISREG(st.st_mode))
                why = kReasonNotAPlainFile; // replaced by something else since it was listed
            bool copied = false;
            if (why == kNoReason)
                copied = copyNewFile(in, st, to, e.name, tellSourceEntry(c, source, from, e.name, &st), c, &why);
            if (const QString other = copied || !c.options.copyInstead ? QString() : c.options.copyInstead(source);
                !other.isEmpty()) {
                const int instead = ::open(QFile::encodeName(other).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
                struct stat otherSt;
                if (instead >= 0 && ::fstat(instead, &otherSt) == 0 && S_ISREG(otherSt.st_mode)) {
                    struct stat made = otherSt;
                    made.st_mode = copiedMode(otherSt.st_mode, c.options.writable, false);
                    copied = CopyIntoNewFileAt(instead, made, to, e.name.constData(), c.umask, &why);
                }
                if (instead >= 0)
                    ::close(instead);
            }
            if (copied)
                c.made.append(target);
            else
                fail(c.r, source, why);
            if (in >= 0)
                ::close(in);
            break;
        }
        default:
            fail(c.r, source, kReasonNotAPlainFile); // a device, pipe or socket is no project file
        }
    }
}

// Copies `from` into the new, empty folder `to` and makes what it copied
// durable; false when that could not be done (what could not be copied is
// in `r` either way). `toMode` (unless -1) is given to `to` once its
// entries are made: a folder of read-only media keeps its modes in the
// copy, and the user could not make entries in it had it them first.
bool copyIntoNewFolder(const QString& from, const QString& to, const CopyFolderOptions& options, FolderResult& r,
                       int toMode = -1)
{
    bool durable = false;
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int inWhy = in < 0 ? ReasonOfFailure(errno) : 0;
    const int out = in < 0 ? -1 : ::open(QFile::encodeName(to).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int outWhy = in >= 0 && out < 0 ? ReasonOfFailure(errno) : 0;
    NewTreeCopy c{options, r, ProcessUmask(), {}, from.size()};
    if (in >= 0 && out >= 0) {
        c.made.append(to);
        copyNewTree(in, from, out, to, c);
        if (options.beforeFlush)
            for (const QString& name : options.beforeFlush(out, r))
                c.made.append(to + u'/' + name);
        // A share whose files belong to another owner refuses the mode:
        // the folder keeps the one it was made with.
        if (toMode >= 0)
            ::fchmod(out, mode_t(toMode));
        int why = 0;
        durable = SyncPathsBelow(to, c.made, &why);
        if (!durable)
            fail(r, to, why);
    } else {
        fail(r, in < 0 ? from : to, in < 0 ? inWhy : outWhy);
    }
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    return durable;
}

} // namespace

void MakeTreeWritable(const QString& folder)
{
    struct stat st;
    if (!lstatPath(folder, st) || !S_ISDIR(st.st_mode))
        return;
    makeWritable(folder, true);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        if (entry.isDir())
            MakeTreeWritable(entry.absoluteFilePath());
        else if (entry.isFile())
            makeWritable(entry.absoluteFilePath(), false);
    }
}

QString MakeStagingFolder(const QString& parent, const QString& kind, FolderLock* lock)
{
    QByteArray path = QFile::encodeName(parent + u'/' + QLatin1String(kTransientPrefix) + kind + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(path.data())) {
        NoteFileFailure(parent, errno);
        return {};
    }
    // mkdtemp makes it for its owner alone; a working copy or a new project
    // is an ordinary folder of the user's, with the modes the umask gives
    // one (a group's lab: the group's to write too), and the group's bit a
    // set-group-ID parent gave it.
    struct stat st;
    const mode_t inherited = ::lstat(path.constData(), &st) == 0 ? st.st_mode & S_ISGID : 0;
    ::chmod(path.constData(), (0777 & ~ProcessUmask()) | inherited);
    const QString made = QFile::decodeName(path);
    FileFailureCapture why;
    if (!lock->TryLock(made)) {
        // Held by another program already: a folder made just now is busy.
        if (!why.Failed())
            NoteFileFailure(made, EBUSY);
        ::rmdir(path.constData());
        return {};
    }
    return made;
}

QString FolderDeletionRefusal(const QString& folder, const QString& expectedParent)
{
    if (folder.isEmpty())
        return TextOf(LayerText::NoFolderGiven);
    if (expectedParent.isEmpty())
        return TextOf(LayerText::NoParentFolderGiven, {folder});
    const QString path = absoluteClean(folder);
    const QString parent = absoluteClean(expectedParent);
    if (path == QStringLiteral("/"))
        return TextOf(LayerText::RootNeverDeleted);
    if (!isInside(path, parent))
        return TextOf(LayerText::NotInside, {path, parent});
    const QString resolved = QDir::cleanPath(resolvedPath(parentOf(path)) + u'/' + nameOf(path));
    const QString resolvedParent = resolvedPath(parent);
    if (!isInside(resolved, resolvedParent))
        return TextOf(LayerText::LeadsOutside, {path, parent});
    const QString home = absoluteClean(QDir::homePath());
    for (const QString& h : {home, resolvedPath(home)}) {
        for (const QString& p : {path, resolved}) {
            if (p == h || isInside(h, p))
                return TextOf(LayerText::WouldDeleteHome, {path});
        }
    }
    return {};
}

FolderResult DeleteFolder(const QString& folder, const QString& expectedParent)
{
    return deleteTree(folder, expectedParent, false);
}

FolderResult EmptyFolder(const QString& folder, const QString& expectedParent)
{
    return deleteTree(folder, expectedParent, true);
}

namespace {

// The names of `from` that the file system of `to` (or of its nearest
// folder that exists) would take for one, as "a and A" groups joined by
// "; "; empty when it keeps case or there are none. Looked at before
// anything is written, so that no file replaces its twin.
QString caseClash(const QString& from, const QString& to, const CopyFolderOptions& options)
{
    QString existing = to;
    while (!existing.isEmpty() && existing != QStringLiteral("/") && !QFileInfo(existing).isDir())
        existing = parentOf(existing);
    if (existing.isEmpty() || !FolderIgnoresCase(existing))
        return {};
    QStringList clashes;
    for (const QStringList& group : FindCaseTwins(from)) {
        // What the copy leaves out cannot clash.
        bool left = false;
        for (const QString& part : group.first().split(u'/'))
            left = left || IsTransientFileName(part) || options.skipFolderNames.contains(part, Qt::CaseSensitive);
        if (!left)
            clashes << group.join(QStringLiteral(" and "));
    }
    return clashes.join(QStringLiteral("; "));
}

} // namespace

FolderResult CopyFolder(const QString& source, const QString& destination, const CopyFolderOptions& options)
{
    if (source.isEmpty() || destination.isEmpty())
        return refused(TextOf(LayerText::NoFolderGiven));
    const QString from = absoluteClean(source);
    const QString to = absoluteClean(destination);
    if (!QFileInfo(from).isDir())
        return refused(TextOf(LayerText::NotAFolder, {from}));
    const QString fromResolved = resolvedPath(from);
    const QString toResolved = resolvedPath(to);
    if (toResolved == fromResolved || isInside(toResolved, fromResolved))
        return refused(TextOf(LayerText::LiesInside, {to, from}));
    if (const QString clash = caseClash(from, to, options); !clash.isEmpty())
        return refused(TextOf(LayerText::NamesDifferOnlyInCaseThere, {to, clash}));
    // The copy is made durable before it is reported done: callers go on
    // to delete what it was copied from (the working copy after Save As),
    // and after a power loss a copy whose files were never written would
    // be all that is left.
    FolderResult r;
    if (options.destinationIsNew) {
        copyIntoNewFolder(from, to, options, r);
        return r;
    }
    QStringList written;
    if (QFileInfo(to).isDir()) {
        if (options.writable)
            makeWritable(to, true);
        copyTree(from, to, options, r, written);
        int why = 0;
        if (!SyncPaths(written, &why))
            fail(r, to, why);
        return r;
    }
    // A folder that is not there yet is built under a hidden name beside it
    // and appears whole, in one rename, once its files are durable: a copy
    // cut short never leaves a folder that looks like a copy.
    const QString parent = parentOf(to);
    FolderLock lock;
    FileFailureCapture why;
    const QString stagingPath = QDir().mkpath(parent) ? MakeStagingFolder(parent, QStringLiteral("copy"), &lock) : QString();
    if (stagingPath.isEmpty()) {
        fail(r, to, why.Failed() ? why.Reason() : WhyFolderTakesNoNewFiles(parent));
        return r;
    }
    struct stat st;
    const int mode = lstatPath(from, st) ? int(copiedMode(st.st_mode, options.writable, true) & 07777) : -1;
    bool exists = false;
    if (!copyIntoNewFolder(from, stagingPath, options, r, mode) || !RenameNoReplace(stagingPath, to, &exists)) {
        const int renameWhy = exists ? EEXIST : errno;
        // A copy of a read-only folder is the user's to remove again.
        ::chmod(QFile::encodeName(stagingPath).constData(), S_IRWXU);
        deleteTree(stagingPath, parent, false);
        fail(r, to, renameWhy);
        return r;
    }
    int entriesWhy = 0;
    if (!SyncFolderEntries(parent, &entriesWhy))
        fail(r, to, entriesWhy);
    return r;
}

} // namespace fw

#include "fw/files/AtomicFile.h"

#include "fw/base/LayerText.h"
#include "fw/base/WorkPoint.h"
#include "fw/files/FileFailure.h"

#include <QCryptographicHash>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QList>

#include <functional>

#include <algorithm>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <shared_mutex>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

std::atomic<DurabilityObserver> g_observer{nullptr};

// The folders whose files are made durable by their owner at once; each
// prefix ends in "/".
std::shared_mutex g_deferredLock;
QList<QByteArray> g_deferred;
std::atomic<int> g_deferredCount{0};

// How a file that replaces `to` is made durable: now, unless it lies below
// a folder its owner syncs as a whole.
Durability durabilityOf(const QByteArray& to, Durability asked)
{
    if (asked == Durability::Deferred || g_deferredCount.load() == 0)
        return asked;
    std::shared_lock<std::shared_mutex> lock(g_deferredLock);
    for (const QByteArray& prefix : g_deferred)
        if (to.startsWith(prefix))
            return Durability::Deferred;
    return asked;
}

void observe(const char* event, const QByteArray& path)
{
    if (const DurabilityObserver o = g_observer.load())
        o(event, QFile::decodeName(path));
}

// A flush that may block for long (a whole disk's, or a big file's on a
// slow one), made while the thread serves its window where long work runs
// on it: 0, or why it failed, read on the thread that flushed right after
// the flush and carried back as a value (the events served meanwhile
// change this thread's errno).
int servedFlush(int (*flush)(int), int fd)
{
    int error = 0;
    RunServed([&] {
        // A flush that fails without a reason of its own is told as one.
        errno = 0;
        if (flush(fd) != 0)
            error = ReasonOfFailure(errno, kReasonNotFlushed);
    });
    return error;
}

// fsync of an open file or folder, told to the observer: 0, or why not.
int syncFd(int fd, const QByteArray& path)
{
    if (const int why = servedFlush(::fsync, fd))
        return why;
    observe("sync", path);
    return 0;
}

// A failure of `path` told to the caller (its text) and to the captures of
// the thread (its reason, an errno value or one of FileFailureReason).
void setError(QString* error, const QString& text, const QString& path, int reason)
{
    NoteFileFailure(path, reason);
    if (error)
        *error = text;
}

// The failure of the call that just failed on `path`, told as `text` of the
// path and the system's reason.
void setErrnoError(QString* error, LayerText text, const QString& path)
{
    const int why = ReasonOfFailure(errno);
    setError(error, TextOf(text, {path, SystemReasonText(why)}), path, why);
}

// The failure `why` (never kNoReason) of `path`, told as `text` of the path
// and the reason.
void setReasonError(QString* error, LayerText text, const QString& path, int why)
{
    setError(error, TextOf(text, {path, SystemReasonText(why)}), path, why);
}

// A copy of `source` to `destination` that failed for `why` (an errno value).
void setCopyError(QString* error, const QString& source, const QString& destination, int why)
{
    setError(error, TextOf(LayerText::CannotCopy, {source, destination, SystemReasonText(why)}), destination, why);
}

// A file without any write bit counts as read-only, as the read-only
// attribute of the original's file system did, even for a privileged user;
// why in *reason.
bool isReadOnlyFile(const QString& path, int* reason = nullptr)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    int why = kNoReason;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        why = kReasonReadOnlyFile;
    else if (::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) != 0)
        why = ReasonOfFailure(errno);
    if (reason)
        *reason = why;
    return why != kNoReason;
}

// Why an existing file cannot be replaced: its own mode, or the system's
// reason (a read-only file system, a file of another user).
QString readOnlyText(const QString& path, int reason)
{
    if (reason == kReasonReadOnlyFile)
        return TextOf(LayerText::FileReadOnly, {path});
    return TextOf(LayerText::CannotWrite, {path, SystemReasonText(reason)});
}

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    int get() const { return m_fd; }
    // Closes now, reporting a failure of the close itself.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Makes the folder's entries durable: 0, or why not.
int syncFolder(const QByteArray& folder)
{
    Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return ReasonOfFailure(errno);
    return syncFd(dir.get(), folder);
}

int syncFolderOf(const QByteArray& path) { return syncFolder(folderOf(path)); }

// A failure of a sync told to the caller: `why` in *error, where asked;
// false.
bool syncFailed(int why, int* error)
{
    if (error)
        *error = why;
    return false;
}

// A new temporary file beside `path` (whose name IsTransientFileName
// recognises), created with `mode` less the umask; its name in *temp. -1
// with errno set where it cannot be made.
int openTempBeside(const QByteArray& path, mode_t mode, QByteArray* temp)
{
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    const QByteArray folder = folderOf(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = QByteArray(kTransientPrefix) + "tmp-" +
                                QByteArray::number(static_cast<qulonglong>(random()), 36) + '-' +
                                QByteArray::number(counter++);
        *temp = folder + '/' + name;
        const int fd = ::open(temp->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return fd;
        // Held until it is closed, so that a sweep of the folder by another
        // program (RemoveUnheldFile) leaves it alone; one that a sweep took
        // away between the open and the lock is made again.
        struct stat st;
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0 || ::fstat(fd, &st) != 0) {
            // A file that cannot be held (a share that takes no locks) or
            // looked at: none made here can be.
            const int why = ReasonOfFailure(errno);
            ::close(fd);
            ::unlink(temp->constData());
            errno = why;
            return -1;
        }
        if (st.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Writes all of `data`: 0, or why not.
int writeAll(int fd, const char* data, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t w = ::write(fd, data + done, static_cast<size_t>(size - done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            return ReasonOfFailure(errno);
        // A write that takes nothing: the disk has no room left.
        if (w == 0)
            return ENOSPC;
        done += w;
    }
    return 0;
}

std::atomic<int> g_kernelCopyRefusal{0};

// The kernel's copy, or for tests the refusal they asked for.
ssize_t kernelCopy(int in, int out, size_t size)
{
    if (const int refusal = g_kernelCopyRefusal.load()) {
        errno = refusal;
        return -1;
    }
    return ::copy_file_range(in, nullptr, out, nullptr, size, 0);
}

// Copies `size` bytes, the length the file had when it was opened, from the
// offset of one open file into another: in the kernel, without the bytes
// passing through this program, where the file systems allow it; by reads
// and writes where they do not (another file system, or one without the
// kernel's copy). A file that is shorter than `size` by now is copied to its
// end.
// With `read`, every byte goes through the buffer below, and `read` sees
// each piece. 0, or why it failed.
int copyBytes(int in, int out, off_t size, const std::function<void(QByteArrayView)>& read = {})
{
    off_t left = size;
    while (left > 0 && !read) {
        const ssize_t n = kernelCopy(in, out, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            break;
        if (n < 0)
            return ReasonOfFailure(errno);
        // Some file systems copy nothing where they cannot; the reads below
        // tell that from the end of the file.
        if (n == 0)
            break;
        left -= n;
    }
    char buffer[1 << 16];
    while (left > 0) {
        const ssize_t n = ::read(in, buffer, static_cast<size_t>(std::min<off_t>(left, off_t(sizeof buffer))));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ReasonOfFailure(errno);
        if (n == 0)
            return 0;
        if (const int why = writeAll(out, buffer, n))
            return why;
        if (read)
            read(QByteArrayView(buffer, n));
        left -= n;
    }
    return 0;
}

// The mode bits the file `st` describes that a new file made with them
// would lack: the umask's, and the set-id and sticky bits, which only
// fchmod gives exactly.
bool needsChmod(const struct stat& st, mode_t umask) { return (st.st_mode & (07000 | umask)) != 0; }

// The new file `target` (open as `out`) made complete: closed, synced when
// asked, and renamed over `to` unless it already has that name. Removed on
// failure.
bool finishFile(Fd& out, const QByteArray& target, const QByteArray& to, Durability durability,
                const QString& destination, QString* error)
{
    // `why`: the reason, taken as the failing call returned.
    const auto failWith = [&](LayerText text, int why) {
        ::unlink(target.constData());
        setReasonError(error, text, destination, why);
        return false;
    };
    if (durability == Durability::Now)
        if (const int why = syncFd(out.get(), target))
            return failWith(LayerText::CannotWrite, why);
    // A file synced later with many others: its writing starts now, while
    // the next ones are copied, so that the sync finds less left to write.
    if (durability == Durability::Deferred)
        ::sync_file_range(out.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    // The lock on a temporary file stays until it has its name.
    Fd holder(::fcntl(out.get(), F_DUPFD_CLOEXEC, 0));
    if (!out.close())
        return failWith(LayerText::CannotWrite, ReasonOfFailure(errno));
    // rename() replaces the destination in one step, a symbolic link included.
    if (target != to) {
        if (std::rename(target.constData(), to.constData()) != 0)
            return failWith(LayerText::CannotReplace, ReasonOfFailure(errno));
        observe("rename", to);
    }
    if (durability == Durability::Now)
        if (const int why = syncFolderOf(to)) {
            setReasonError(error, LayerText::CannotWrite, destination, why);
            return false;
        }
    return true;
}

struct Source {
    Fd fd;
    struct stat st {};
};

bool openSource(const QString& source, Source& s, QString* error)
{
    if (const int injected = ReadFailureSetForTests(source)) {
        errno = injected;
        setErrnoError(error, LayerText::CannotRead, source);
        return false;
    }
    s.fd = Fd(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (s.fd.get() < 0 || ::fstat(s.fd.get(), &s.st) != 0) {
        setErrnoError(error, LayerText::CannotRead, source);
        return false;
    }
    if (!S_ISREG(s.st.st_mode)) {
        setError(error, TextOf(LayerText::CannotReadNoPlainFile, {source}), source,
                 kReasonNotAPlainFile);
        return false;
    }
    return true;
}

// The bytes, permission bits and modification time of the open file `in`
// (its status `st`) into the new file `out`; `umask` as for
// CopyIntoNewFileAt. 0, or why the bytes could not be copied; a mode or a
// time that a file system does not keep (a share whose files belong to
// another owner refuses both) stays as the copy got it.
int copyContents(int in, const struct stat& st, int out, mode_t umask,
                 const std::function<void(QByteArrayView)>& read = {})
{
    if (const int why = copyBytes(in, out, st.st_size, read))
        return why;
    if (needsChmod(st, umask))
        ::fchmod(out, st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    return 0;
}

bool copyInto(Source& s, Fd& out, const QByteArray& target, const QString& source, const QString& destination,
              QString* error)
{
    if (const int why = copyContents(s.fd.get(), s.st, out.get(), 07777)) {
        setCopyError(error, source, destination, why);
        ::unlink(target.constData());
        return false;
    }
    return true;
}

} // namespace

bool IsTransientFileName(const QString& name) { return name.startsWith(QLatin1String(kTransientPrefix)); }

namespace {

// WriteFileAtomic; `mode` < 0: a replaced file keeps its permission bits.
bool writeFileAtomic(const QString& path, const QByteArray& bytes, int exactMode, QString* error)
{
    if (path.isEmpty()) {
        setError(error, TextOf(LayerText::NoFileName), path, ENOENT);
        return false;
    }
    int readOnly = kNoReason;
    if (isReadOnlyFile(path, &readOnly)) {
        setError(error, readOnlyText(path, readOnly), path, readOnly);
        return false;
    }
    const QByteArray to = QFile::encodeName(path);
    // A replaced file keeps its permission bits.
    struct stat old;
    const mode_t mode = exactMode >= 0 ? mode_t(exactMode)
                        : ::stat(to.constData(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777)
                                                                                    : 0666;
    QByteArray target;
    Fd out(openTempBeside(to, mode, &target));
    if (out.get() < 0) {
        setErrnoError(error, LayerText::CannotWrite, path);
        return false;
    }
    // A share whose files belong to another owner refuses the mode: the
    // file keeps the one it was made with.
    if (mode != 0666)
        ::fchmod(out.get(), mode);
    if (const int why = writeAll(out.get(), bytes.constData(), bytes.size())) {
        setReasonError(error, LayerText::CannotWrite, path, why);
        ::unlink(target.constData());
        return false;
    }
    return finishFile(out, target, to, durabilityOf(to, Durability::Now), path, error);
}

} // namespace

bool WriteFileAtomic(const QString& path, const QByteArray& bytes, QString* error)
{
    return writeFileAtomic(path, bytes, -1, error);
}

bool WriteFileAtomicWithMode(const QString& path, const QByteArray& bytes, mode_t mode, QString* error)
{
    return writeFileAtomic(path, bytes, int(mode & 07777), error);
}

bool IsReadOnlyFile(const QString& path) { return isReadOnlyFile(path); }

int WhyFolderTakesNoNewFiles(const QString& folder)
{
    // As this process may (its effective user), not as whoever started it.
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0 ? kNoReason
                                                                                                    : errno;
}

bool CanReplaceFileAtomic(const QString& path)
{
    if (path.isEmpty() || isReadOnlyFile(path))
        return false;
    return WhyFolderTakesNoNewFiles(QFileInfo(path).absolutePath()) == kNoReason;
}

bool CopyFileAtomic(const QString& source, const QString& destination, QString* error, Durability durability)
{
    Source s;
    if (!openSource(source, s, error))
        return false;
    int readOnly = kNoReason;
    if (isReadOnlyFile(destination, &readOnly)) {
        setError(error, readOnlyText(destination, readOnly), destination, readOnly);
        return false;
    }
    // Always through a temporary file: a copy cut short never leaves a
    // short file under the destination's name.
    const QByteArray to = QFile::encodeName(destination);
    QByteArray target;
    Fd out(openTempBeside(to, s.st.st_mode & 07777, &target));
    if (out.get() < 0) {
        setErrnoError(error, LayerText::CannotWrite, destination);
        return false;
    }
    if (!copyInto(s, out, target, source, destination, error))
        return false;
    return finishFile(out, target, to, durabilityOf(to, durability), destination, error);
}

bool CopyFileTo(const QString& source, const QString& destination, QString* error, Durability durability)
{
    Source s;
    if (!openSource(source, s, error))
        return false;
    const QByteArray to = QFile::encodeName(destination);
    Fd out(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, s.st.st_mode & 07777));
    if (out.get() < 0) {
        setErrnoError(error, LayerText::CannotWrite, destination);
        return false;
    }
    if (!copyInto(s, out, to, source, destination, error))
        return false;
    return finishFile(out, to, to, durability, destination, error);
}

bool LinkFileTo(const QString& existing, const QString& destination)
{
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(destination).constData()) == 0;
}

mode_t ProcessUmask()
{
    // Read, not set and set back: umask() would change it for a moment for
    // every thread of the program.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(mask & 0777);
        }
    }
    return 0777;
}

bool CopyIntoNewFileAt(int in, const struct stat& st, int folder, const char* name, mode_t umask, int* error,
                       const std::function<void(QByteArrayView)>& read)
{
    Fd out(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, st.st_mode & 07777));
    if (out.get() < 0) {
        if (error)
            *error = ReasonOfFailure(errno);
        return false;
    }
    int why = copyContents(in, st, out.get(), umask, read);
    if (!why && out.close())
        return true;
    if (!why)
        why = ReasonOfFailure(errno);
    out.close();
    ::unlinkat(folder, name, 0);
    if (error)
        *error = why;
    return false;
}

NewFileCopier::NewFileCopier(mode_t withoutBits) : m_umask(ProcessUmask()), m_withoutBits(withoutBits) {}

bool NewFileCopier::Copy(const QString& source, const QString& destination, QString* error, Hashing* hashing)
{
    if (hashing)
        hashing->sha1.clear();
    if (const int injected = ReadFailureSetForTests(source)) {
        errno = injected;
        setErrnoError(error, LayerText::CannotRead, source);
        return false;
    }
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    const qsizetype fromSlash = from.lastIndexOf('/');
    const qsizetype toSlash = to.lastIndexOf('/');
    const int fromFolder = fromSlash > 0 ? m_from.Open(from.left(fromSlash)) : -1;
    if (fromFolder < 0) {
        setReasonError(error, LayerText::CannotRead, source, ReasonOfFailure(fromSlash > 0 ? m_from.Error() : ENOENT));
        return false;
    }
    Fd in(::openat(fromFolder, from.constData() + fromSlash + 1, O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0) {
        setErrnoError(error, LayerText::CannotRead, source);
        return false;
    }
    const int toFolder = toSlash > 0 ? m_to.Open(to.left(toSlash)) : -1;
    if (!S_ISREG(st.st_mode)) {
        setError(error, TextOf(LayerText::CannotReadNoPlainFile, {source}), source,
                 kReasonNotAPlainFile);
        return false;
    }
    const struct stat before = st;
    st.st_mode &= ~m_withoutBits;
    const bool hashes =
        hashing && qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec >= hashing->fromNs;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto read = [&hash](QByteArrayView bytes) { hash.addData(bytes); };
    int why = 0;
    if (toFolder < 0) {
        why = ReasonOfFailure(toSlash > 0 ? m_to.Error() : ENOENT);
        setCopyError(error, source, destination, why);
        return false;
    }
    if (!CopyIntoNewFileAt(in.get(), st, toFolder, to.constData() + toSlash + 1, m_umask, &why,
                           hashes ? std::function<void(QByteArrayView)>(read) : nullptr)) {
        setCopyError(error, source, destination, ReasonOfFailure(why));
        return false;
    }
    struct stat after;
    if (hashes && ::fstat(in.get(), &after) == 0 && (after.st_mode & S_IFMT) == (before.st_mode & S_IFMT) &&
        after.st_size == before.st_size && after.st_ino == before.st_ino &&
        after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec) {
        hashing->sha1 = hash.result();
        hashing->status = before;
    }
    return true;
}

void RefuseKernelCopyForTests(int error) { g_kernelCopyRefusal = error; }

bool MoveIntoFolder(const QString& path, const QString& folder)
{
    const QByteArray from = QFile::encodeName(path);
    const QByteArray into = QFile::encodeName(folder);
    struct stat st;
    if (::lstat(from.constData(), &st) != 0 || (::mkdir(into.constData(), 0700) != 0 && errno != EEXIST))
        return false;
    Fd intoFd(::open(into.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return intoFd.get() >= 0 && MoveIntoFolderAt(AT_FDCWD, from.constData(), st, intoFd.get());
}

bool MoveIntoFolderAt(int folder, const char* name, const struct stat& st, int into)
{
    // A folder frees nothing this way; a file with another name (the
    // mirror's second names of the saved folder's files) or no blocks frees
    // nothing when this name goes.
    if (S_ISDIR(st.st_mode) || st.st_nlink > 1 || st.st_blocks == 0)
        return false;
    static std::atomic<unsigned> counter{0};
    static const QByteArray process = QByteArray::number(qulonglong(::getpid()), 36) + '-';
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QByteArray to = process + QByteArray::number(counter++);
        if (::renameat2(folder, name, into, to.constData(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

void SetDurabilityObserver(DurabilityObserver observer) { g_observer = observer; }

void NotifyDurabilityObserver(const char* event, const QString& path) { observe(event, QFile::encodeName(path)); }

bool RemoveUnheldFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    Fd fd(::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return errno == ENOENT;
    struct stat held, named;
    if (::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    // Still the file that was opened, under that name: then it is removed
    // while held, so no writer can take it meanwhile.
    if (::lstat(native.constData(), &named) != 0)
        return errno == ENOENT;
    if (named.st_dev != held.st_dev || named.st_ino != held.st_ino)
        return false;
    return ::unlink(native.constData()) == 0 || errno == ENOENT;
}

DeferDurabilityBelow::DeferDurabilityBelow(const QString& folder)
    : m_prefix(QFile::encodeName(folder.endsWith(u'/') ? folder : folder + u'/'))
{
    std::unique_lock<std::shared_mutex> lock(g_deferredLock);
    g_deferred.append(m_prefix);
    ++g_deferredCount;
}

DeferDurabilityBelow::~DeferDurabilityBelow()
{
    std::unique_lock<std::shared_mutex> lock(g_deferredLock);
    g_deferred.removeOne(m_prefix);
    --g_deferredCount;
}

bool SyncFolderTree(const QString& folder, int* error)
{
    QStringList paths{folder};
    const std::function<void(const QString&)> walk = [&](const QString& dir) {
        const QFileInfoList entries =
            QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            if (entry.isSymLink())
                continue;
            paths.append(entry.absoluteFilePath());
            if (entry.isDir())
                walk(entry.absoluteFilePath());
        }
    };
    if (!QFileInfo(folder).isDir())
        return syncFailed(QFileInfo::exists(folder) ? kReasonNotAFolder : ReasonOfFailure(LookUpFailure(folder), ENOENT),
                          error);
    walk(folder);
    return SyncPaths(paths, error);
}

bool ExchangePaths(const QString& a, const QString& b, bool* unsupported)
{
    if (unsupported)
        *unsupported = false;
    const QByteArray from = QFile::encodeName(a);
    const QByteArray to = QFile::encodeName(b);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        observe("rename", to);
        return true;
    }
    if (unsupported && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
        *unsupported = true;
    return false;
}

bool SyncFolderEntries(const QString& folder, int* error)
{
    const int why = syncFolder(QFile::encodeName(folder));
    return why == 0 || syncFailed(why, error);
}

namespace {

// Where many paths lie on one file system, that file system is flushed once
// (which reports a write error of any file on it): a sync of each file would
// make the disk flush its cache once a file, thousands of times for a save.
// A few paths are synced one by one.
constexpr qsizetype kManyPaths = 8;

} // namespace

bool SyncPathsBelow(const QString& folder, const QStringList& paths, int* error)
{
    if (paths.size() < kManyPaths)
        return SyncPaths(paths, error);
    const QByteArray native = QFile::encodeName(folder);
    Fd fd(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return syncFailed(ReasonOfFailure(errno), error);
    if (const int why = servedFlush(::syncfs, fd.get()))
        return syncFailed(why, error);
    for (const QString& path : paths)
        observe("sync", QFile::encodeName(path));
    return true;
}

bool SyncPaths(const QStringList& paths, int* error)
{
    // The first failure is the one told; the others are still synced.
    int firstWhy = 0;
    const auto failed = [&](int why) {
        if (!firstWhy)
            firstWhy = why;
    };
    // Paths on another file system than the others are synced apart.
    struct Group {
        dev_t device;
        QList<QByteArray> paths;
    };
    QList<Group> groups;
    bool ok = true;
    for (const QString& path : paths) {
        WorkPoint();
        const QByteArray native = QFile::encodeName(path);
        struct stat st;
        if (::stat(native.constData(), &st) != 0) {
            failed(ReasonOfFailure(errno));
            ok = false;
            continue;
        }
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.device == st.st_dev; });
        if (group == groups.end()) {
            groups.append(Group{st.st_dev, {}});
            group = groups.end() - 1;
        }
        group->paths.append(native);
    }
    for (const Group& g : groups) {
        if (g.paths.size() >= kManyPaths) {
            Fd fd(::open(g.paths.front().constData(), O_RDONLY | O_CLOEXEC));
            const int why = fd.get() < 0 ? ReasonOfFailure(errno) : servedFlush(::syncfs, fd.get());
            if (why) {
                failed(why);
                ok = false;
                continue;
            }
            for (const QByteArray& path : g.paths)
                observe("sync", path);
            continue;
        }
        for (const QByteArray& path : g.paths) {
            WorkPoint();
            Fd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
            const int why = fd.get() < 0 ? ReasonOfFailure(errno) : syncFd(fd.get(), path);
            if (why) {
                failed(why);
                ok = false;
            }
        }
    }
    return ok || syncFailed(firstWhy ? firstWhy : kReasonNotFlushed, error);
}

namespace {

bool renameNoReplace(const QString& from, const QString& to, bool* exists)
{
    if (exists)
        *exists = false;
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) {
        observe("rename", b);
        return true;
    }
    if (errno == EEXIST) {
        if (exists)
            *exists = true;
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: a hard link cannot
    // replace anything, for files; a folder is renamed only after a check.
    struct stat st;
    if (::lstat(b.constData(), &st) == 0) {
        if (exists)
            *exists = true;
        return false;
    }
    if (::lstat(a.constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (::link(a.constData(), b.constData()) != 0) {
            if (exists)
                *exists = errno == EEXIST;
            return false;
        }
        if (::unlink(a.constData()) != 0)
            return false;
        observe("rename", b);
        return true;
    }
    if (std::rename(a.constData(), b.constData()) != 0)
        return false;
    observe("rename", b);
    return true;
}

} // namespace

bool RenameNoReplace(const QString& from, const QString& to, bool* exists)
{
    bool taken = false;
    if (renameNoReplace(from, to, &taken))
        return true;
    // A name taken is the caller's to handle; any other failure is told.
    if (!taken)
        NoteFileFailure(to, ReasonOfFailure(errno));
    if (exists)
        *exists = taken;
    return false;
}

} // namespace fw

#include "fw/files/FolderLock.h"

#include "fw/files/FileFailure.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fw {

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

std::function<bool(const QString&)>& FolderLock::LocksStayLocalHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

bool FolderLock::take(const QString& folder, int operation, bool tell)
{
    Release();
    // Close-on-exec: a program started meanwhile must not hold it on.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (tell)
            NoteFileFailure(folder, ReasonOfFailure(errno));
        return false;
    }
    if (LocksStayLocalHook() && LocksStayLocalHook()(folder)) {
        m_fd = fd;
        return true;
    }
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Another holder's lock is the caller's to tell; any other failure
        // (a share that takes no locks) is the folder's.
        const int why = ReasonOfFailure(errno);
        ::close(fd);
        if (tell && why != EWOULDBLOCK)
            NoteFileFailure(folder, why);
        return false;
    }
    m_fd = fd;
    return true;
}

bool FolderLock::TryLock(const QString& folder, bool exclusive)
{
    return take(folder, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB, true);
}

bool FolderLock::Lock(const QString& folder, bool exclusive)
{
    return take(folder, exclusive ? LOCK_EX : LOCK_SH, true);
}

void FolderLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool FolderLock::IsFree(const QString& folder)
{
    // A look, not a use of the folder: nothing is told of it.
    FolderLock probe;
    return probe.take(folder, LOCK_EX | LOCK_NB, false);
}

qint64 FolderLock::HolderProcess(const QString& folder)
{
    if (LocksStayLocalHook() && LocksStayLocalHook()(folder))
        return 0;
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return 0;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF": the holder's
    // process, then the device (major and minor in hexadecimal) and the
    // inode of the locked file; a waiter's line carries "->" and is no holder.
    const QByteArray device =
        QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':' +
        QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' + QByteArray::number(qulonglong(st.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[1] == "FLOCK" && fields[5] == device)
            return fields[4].toLongLong();
    }
    return 0;
}

QString FolderLock::CurrentPath() const
{
    if (m_fd < 0)
        return {};
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(m_fd);
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(link.constData(), target.data(), size_t(target.size()));
    if (n <= 0 || n >= target.size())
        return {};
    target.truncate(n);
    // The system's mark of a folder deleted while held open.
    if (target.endsWith(" (deleted)") || !target.startsWith('/'))
        return {};
    return QFile::decodeName(target);
}

int FolderLock::OpenHeldFolder() const
{
    if (m_fd < 0)
        return -1;
    return ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace fw

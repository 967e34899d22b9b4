#include "fw/files/FolderLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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

bool FolderLock::take(const QString& folder, int operation)
{
    Release();
    // Close-on-exec: a program started meanwhile must not hold it on.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool FolderLock::TryLock(const QString& folder, bool exclusive)
{
    return take(folder, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
}

bool FolderLock::Lock(const QString& folder, bool exclusive) { return take(folder, exclusive ? LOCK_EX : LOCK_SH); }

void FolderLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool FolderLock::IsFree(const QString& folder)
{
    FolderLock probe;
    return probe.TryLock(folder, true);
}

} // namespace fw

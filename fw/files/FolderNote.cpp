#include "fw/files/FolderNote.h"

#include "fw/files/AtomicFile.h"
#include "fw/files/FolderLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace fw {

bool KeptFolderNote::write()
{
    const QByteArray bytes = m_content();
    // Written whole under a transient name and renamed over the note: a
    // reader never sees half of one.
    const QByteArray temp = QByteArray(kTransientPrefix) + "note-" + m_name;
    const int fd = ::openat(m_fd, temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    const bool whole = ::close(fd) == 0 && done == bytes.size();
    if (!whole || ::renameat(m_fd, temp.constData(), m_fd, m_name.constData()) != 0) {
        ::unlinkat(m_fd, temp.constData(), 0);
        return false;
    }
    return true;
}

bool KeptFolderNote::Start(const FolderLock& held, const QString& name, std::function<QByteArray()> content,
                           std::chrono::milliseconds interval)
{
    Stop(false);
    m_fd = held.OpenHeldFolder();
    if (m_fd < 0)
        return false;
    m_name = QFile::encodeName(name);
    m_content = std::move(content);
    if (!write()) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_stop = false;
    m_thread = std::thread([this, interval] {
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_wake.wait_for(lock, interval, [this] { return m_stop; }))
            write();
    });
    return true;
}

void KeptFolderNote::Stop(bool remove)
{
    if (m_fd < 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (remove)
        ::unlinkat(m_fd, m_name.constData(), 0);
    ::close(m_fd);
    m_fd = -1;
}

bool ProcessIsRunning(qint64 pid)
{
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    // One of another user's answers "not permitted", and runs all the same.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

qint64 ThisUsersNumber() { return qint64(::geteuid()); }

} // namespace fw

/*
 * Keeps a small file fresh inside a locked folder and answers which process, machine, boot and
 * disk clock a reader is dealing with. Start opens its own descriptor of the folder, writes the
 * note once on the caller's thread, then hands the rewriting to a thread that runs until Stop
 * wakes and joins it. An m_fd of 0 or more marks a note as kept. The machine ids and disk time
 * come from a test hook when one is set.
 */
#include "fw/files/FolderNote.h"

#include "fw/files/AtomicFile.h"
#include "fw/files/FileTimeGrain.h"
#include "fw/files/FolderLock.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

bool KeptFolderNote::write()
{
    const QByteArray bytes = m_content();
    // Written whole under a transient name and renamed over the note: a
    // reader never sees half of one.
    const QByteArray temp = QByteArray(kTransientPrefix) + "note-" + m_name;
    // Relative to m_fd, so a renamed folder is still the one written to. O_TRUNC reuses a leftover
    // of an interrupted write; O_NOFOLLOW fails on a link under that name.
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
    // close comes first so that it runs even after a short write.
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
    // Ends an earlier keeper first: assigning to a thread that is still joinable would terminate
    // the program.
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
        // A timeout gives false and writes again; m_stop gives true and ends the loop. m_lock is
        // held during write, so the content function must not call Stop on this note.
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
    // Joined before the unlink, or a last write could put the note back.
    if (m_thread.joinable())
        m_thread.join();
    if (remove)
        ::unlinkat(m_fd, m_name.constData(), 0);
    ::close(m_fd);
    m_fd = -1;
}

bool ProcessIsRunning(qint64 pid)
{
    // kill takes 0 and negative numbers as process groups. The round trip rejects numbers pid_t
    // cannot hold: with 32 bits, 4294967297 would become 1.
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    // One of another user's answers "not permitted", and runs all the same.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

qint64 ThisUsersNumber() { return qint64(::geteuid()); }

namespace {

// The id in the first line of `path`: letters, digits and dashes only, as
// the system writes them; empty when the file holds none.
QByteArray idIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray id = file.readLine(256).trimmed();
    if (id.isEmpty() || id.size() > 128)
        return {};
    for (const char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'))
            return {};
    return id;
}

} // namespace

MachineIds MachineIdsUnder(const QString& root)
{
    const QString at = root.endsWith(u'/') ? root : root + u'/';
    MachineIds ids;
    ids.machine = idIn(at + QStringLiteral("etc/machine-id"));
    // Also reached when the first file holds a malformed id.
    if (ids.machine.isEmpty())
        ids.machine = idIn(at + QStringLiteral("var/lib/dbus/machine-id"));
    ids.boot = idIn(at + QStringLiteral("proc/sys/kernel/random/boot_id"));
    return ids;
}

std::function<MachineIds()>& MachineIdsHook()
{
    static std::function<MachineIds()> hook;
    return hook;
}

MachineIds ThisMachineIds()
{
    if (MachineIdsHook())
        return MachineIdsHook()();
    // Neither changes while the program runs.
    static const MachineIds ids = MachineIdsUnder(QStringLiteral("/"));
    return ids;
}

std::function<qint64(const QString&)>& DiskTimeHook()
{
    static std::function<qint64(const QString&)> hook;
    return hook;
}

qint64 DiskTimeNow(const QString& folder)
{
    if (DiskTimeHook())
        return DiskTimeHook()(folder);
    const qint64 ns = DiskNowNs(folder);
    // Rounds down: 1999999 ns gives 1 ms.
    return ns > 0 ? ns / 1000000 : -1;
}

} // namespace fw

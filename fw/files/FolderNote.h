#pragma once
// A small file that a program keeps fresh inside a folder it holds
// (FolderLock), for others to read where the lock does not reach them (a
// share whose locks stay on each client): written at once and again every
// interval on a thread of its own, inside the folder wherever it is moved,
// and removed when the program stops keeping it.
#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace fw {

class FolderLock;

class KeptFolderNote {
public:
    KeptFolderNote() = default;
    ~KeptFolderNote() { Stop(false); }
    KeptFolderNote(const KeptFolderNote&) = delete;
    KeptFolderNote& operator=(const KeptFolderNote&) = delete;

    // Keeps the note `name` in the folder `held` holds; `content` makes its
    // bytes each time (on the keeper's thread too). False when the folder
    // is not held or the first note cannot be written; then none is kept.
    bool Start(const FolderLock& held, const QString& name, std::function<QByteArray()> content,
               std::chrono::milliseconds interval);
    // Stops rewriting it; with `remove`, the note goes from the folder too.
    void Stop(bool remove = true);
    bool IsKept() const { return m_fd >= 0; }

private:
    bool write();

    int m_fd = -1;
    QByteArray m_name;
    std::function<QByteArray()> m_content;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
};

// Whether a process of that number runs on this machine.
bool ProcessIsRunning(qint64 pid);

// What tells this machine and its current boot from any other, where two
// machines may share a host name (clones, stock installs): the machine's id
// and the boot's id, each as the system keeps it. Empty where unknown.
struct MachineIds {
    QByteArray machine;
    QByteArray boot;
};
// The ids as the system whose root folder is `root` keeps them: the
// machine's in "etc/machine-id" (or "var/lib/dbus/machine-id"), the boot's
// in "proc/sys/kernel/random/boot_id".
MachineIds MachineIdsUnder(const QString& root);
// This machine's (those under "/", unless a test names others).
MachineIds ThisMachineIds();
std::function<MachineIds()>& MachineIdsHook();

// The time the disk of `folder` gives a file written there now, by its own
// clock (a share's or another machine's may differ from this one's), in
// milliseconds since 1970, UTC; -1 when no file can be written there
// (DiskNowNs in milliseconds).
qint64 DiskTimeNow(const QString& folder);
// For tests: the disk's clock, in place of a file made there.
std::function<qint64(const QString& folder)>& DiskTimeHook();
// The number of the user this program runs as.
qint64 ThisUsersNumber();

} // namespace fw

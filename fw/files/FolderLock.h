#pragma once
// An advisory lock on a folder (flock on the folder itself), held for as long
// as the object lives or until Release. The system drops it when the
// holding process ends in any way, so a folder whose lock is free belongs to
// no running program.
#include <QByteArray>
#include <QString>

#include <functional>

namespace fw {

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    FolderLock(FolderLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FolderLock& operator=(FolderLock&& other) noexcept;

    // Takes the lock without waiting; false when another holder has a lock
    // that conflicts, or the folder cannot be opened or locked (that
    // failure told to the thread's FileFailureCapture, with the system's
    // reason; a conflict is not). A shared lock lets other shared holders
    // in and keeps exclusive ones out.
    bool TryLock(const QString& folder, bool exclusive = true);
    // The same, waiting for other holders to let go.
    bool Lock(const QString& folder, bool exclusive = true);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

    // True when nobody holds a lock on the folder (which exists).
    static bool IsFree(const QString& folder);
    // The process that holds the lock on the folder, as the system lists
    // the locks it keeps; 0 when none does or the list cannot be read.
    static qint64 HolderProcess(const QString& folder);

    // Where the held folder is now, as the system names the folder it holds
    // open (it follows a rename); empty when none is held, or the folder was
    // deleted.
    QString CurrentPath() const;
    // A new descriptor of the held folder (not sharing the lock), for work
    // inside it wherever it moves; -1 when none is held.
    int OpenHeldFolder() const;

    // For tests: a folder for which it answers true behaves as on a share
    // whose locks stay on each client: a lock on it is always taken and no
    // other holder is ever seen.
    static std::function<bool(const QString& folder)>& LocksStayLocalHook();

private:
    // `tell`: a failure other than a conflict is told to the captures.
    bool take(const QString& folder, int operation, bool tell);
    int m_fd = -1;
};

} // namespace fw

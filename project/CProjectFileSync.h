#pragma once
// Brings the saved project folder up to date with the working copy after a
// save (and, before that, the mirror "<saved folder>.bak" with the saved
// folder): files new or changed in the source are copied, files gone from
// it are deleted, equal files are left untouched. Only the project folder's
// own files and its resource folders take part; "Output" and the work
// folders never do.
//
// The application object holds the one synchroniser. Unlike the original,
// every operation says whether it did everything: a file that could not be
// copied or deleted makes it fail (the rest is still done), and a save
// that failed is not reported as a success.
#include <QString>
#include <QStringList>

#include <mutex>

class CProjectManager;

// One file of a folder listing: its name and whether it still waits for a
// partner on the other side.
struct __FileRecordInfo {
    QString strName;
    int bPending = 1;
};

class CProjectFileSync {
public:
    explicit CProjectFileSync(CProjectManager* project = nullptr) : m_pProject(project) {}

    void SetProject(CProjectManager* project) { m_pProject = project; }

    // The saved project folder (destination) from the working copy
    // (source); with `notify` set, a success posts WM_RESOURCE_SYNC_DONE to
    // the main window. A failure prints an output line naming the first
    // file that could not be written. Refused (false, nothing touched) when
    // the working copy holds no project file "<name>.vz9": a copy that is
    // not there must never empty the saved folder.
    bool SyncResourceTree(int notify);
    // "<saved folder>.bak" (destination) from the saved project folder.
    bool BackupSavedFolder();
    // 1 when the project's first Lua script differs between the saved
    // folder and the working copy (or is missing from one), else 0.
    int LuaScriptChanged();

    // One folder and the subfolders that pass the name filter for `depth`;
    // both paths end in "/". False when something could not be done.
    bool SyncFolder(const QString& destination, const QString& source, int depth);
    // 1 when both files exist and have the same bytes.
    static int FilesEqual(const QString& a, const QString& b);

    // The entries the last operation could not copy, delete or read.
    QStringList GetFailedPaths() const;

private:
    bool syncFolder(const QString& destination, const QString& source, int depth);

    CProjectManager* m_pProject;
    // One synchronisation at a time.
    mutable std::mutex m_lock;
    QStringList m_failed;
};

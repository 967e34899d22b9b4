#pragma once
// Tells which files may have changed since the last look without reading
// each file's status: the kernel reports every change made through it to
// a watch of the file's folder. Only files on disks whose every change
// passes through this machine's kernel are told so (not a network share,
// a FUSE disk or an overlay), and only a plain file with one name (a
// link's target, or a file changed through another of its names, is not
// reported in its folder); for any other the answer is always "may have
// changed", and its status must be read each time, as before. A file told
// so is watched itself for a change of its link count: given a second name
// later, it is no longer told ("may have changed") until it is watched
// again.
//
// Each look (`Look`) also reads the status of each watched folder that
// holds a watched file, once: a folder renamed, replaced, made unreadable
// or covered by a mount since the last look counts as a change of all its
// files. A folder whose last file is forgotten keeps its watch for a while
// (the most recent few hundred such folders), so that a file of it watched
// again does not set it up anew; its status is read then.
//
// User-interface thread only, as the picture cache that uses it.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <utility>

namespace fw {

class FileChangeWatch {
public:
    FileChangeWatch() = default;
    ~FileChangeWatch();
    FileChangeWatch(const FileChangeWatch&) = delete;
    FileChangeWatch& operator=(const FileChangeWatch&) = delete;

    // Watches `path` (an absolute path) from now on; true when its changes
    // will be told. Called before the file's status is read, so that a
    // change after that read is told at the next look. Called again for a
    // watched path, it looks at the file again (it may have become a link).
    bool Watch(const QString& path);
    // Stops watching `path`; a folder's watch stays a while after its last
    // file goes.
    void Forget(const QString& path);
    void ForgetAll();
    // Takes what changed since the last look.
    void Look();
    // After a look: false only for a watched path that nothing reported
    // between the look before and this one.
    bool MayHaveChanged(const QString& path) const;

private:
    struct Folder {
        int watch = -1;
        bool covered = false; // on a disk whose changes are all reported
        bool wanted = false;  // covered once: looked for again when lost
        quint64 device = 0;
        quint64 inode = 0;
        int files = 0;
        quint64 idleSince = 0; // when its last file went (m_idleCount), 0 while it has files
    };
    struct File {
        bool told = false;
        int watch = -1; // the watch of the file itself (its link count)
    };
    // Adds or renews the watch of `name` and records what the folder is now.
    void watchFolder(const QString& name, Folder& folder);
    void dropWatch(const QString& name, Folder& folder);
    // Watches the file itself; false when its changes cannot be told.
    bool watchFile(const QString& path, const Folder& folder, File& file);
    void dropFileWatch(const QString& path, File& file);
    // A folder without files taken again: its watch kept if it is still on
    // the folder of that name.
    void reviveFolder(const QString& name, Folder& folder);
    // Drops the watches of the folders without files past the bound.
    void dropIdleFolders();
    // The folder of `path` as it writes it, with its last slash; empty for
    // a path that is not absolute or names no entry.
    static QString folderOf(const QString& path);

    int m_fd = -1;
    bool m_failed = false;
    QHash<QString, Folder> m_folders;
    QHash<int, QStringList> m_foldersOfWatch;
    QHash<int, QStringList> m_filesOfWatch;
    QHash<QString, File> m_files; // watched paths, whether each is told
    quint64 m_idleCount = 0;      // folders that lost their last file, counted
    int m_idle = 0;               // folders kept without files
    std::deque<std::pair<QString, quint64>> m_idleOrder; // (folder, idleSince), oldest first
    // What the last look found.
    bool m_all = false;
    QSet<QString> m_changedFiles;
    QSet<QString> m_changedFolders;
};

} // namespace fw

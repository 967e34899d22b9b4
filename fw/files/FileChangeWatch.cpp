#include "fw/files/FileChangeWatch.h"

#include "fw/files/FileSystemKind.h"

#include <QFile>

#include <cerrno>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace fw {

namespace {

// Disks of this machine's kernel, whose every change it reports: ext2/3/4,
// XFS, Btrfs, tmpfs, F2FS, FAT and exFAT (a stick's, while it is plugged
// in here).
bool reportsEveryChange(long type)
{
    return fskind::KeepsNanoseconds(type) || type == fskind::kFat || type == fskind::kExfat;
}

// Every change of an entry of the folder (written, its times or rights
// set, closed after writing, renamed away or in, made, removed), and the
// folder itself removed or renamed.
constexpr uint32_t kFolderEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE |
                                   IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A file's own watch: its link count changed (a name given or taken away
// anywhere), which its folder is not told of. Added to what a watch of the
// same file or folder may already take, never in its place.
constexpr uint32_t kFileEvents = IN_ATTRIB | IN_DONT_FOLLOW | IN_MASK_ADD;
// Folders kept watched after their last file went.
constexpr int kIdleFolders = 1024;

} // namespace

FileChangeWatch::~FileChangeWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString FileChangeWatch::folderOf(const QString& path)
{
    // The folder as the path writes it, with its last slash: the path is
    // that and the entry's name.
    const qsizetype slash = path.lastIndexOf(u'/');
    if (!path.startsWith(u'/') || slash + 1 == path.size())
        return {};
    return path.left(slash + 1);
}

void FileChangeWatch::dropWatch(const QString& name, Folder& folder)
{
    if (folder.watch < 0)
        return;
    auto it = m_foldersOfWatch.find(folder.watch);
    if (it != m_foldersOfWatch.end()) {
        it->removeAll(name);
        if (it->isEmpty()) {
            ::inotify_rm_watch(m_fd, folder.watch);
            m_foldersOfWatch.erase(it);
        }
    }
    folder.watch = -1;
}

void FileChangeWatch::watchFolder(const QString& name, Folder& folder)
{
    folder.covered = false;
    const QByteArray encoded = QFile::encodeName(name);
    struct stat before {};
    struct statfs fs {};
    if (::stat(encoded.constData(), &before) != 0 || !S_ISDIR(before.st_mode) ||
        ::statfs(encoded.constData(), &fs) != 0 || !reportsEveryChange(long(fs.f_type))) {
        dropWatch(name, folder);
        return;
    }
    const int watch = ::inotify_add_watch(m_fd, encoded.constData(), kFolderEvents);
    struct stat after {};
    // The watch is on the folder both reads found.
    const bool same = watch >= 0 && ::stat(encoded.constData(), &after) == 0 && after.st_dev == before.st_dev &&
                      after.st_ino == before.st_ino;
    if (watch != folder.watch) {
        dropWatch(name, folder);
        if (watch >= 0) {
            m_foldersOfWatch[watch].append(name);
            folder.watch = watch;
        }
    }
    if (!same) {
        dropWatch(name, folder);
        return;
    }
    folder.device = quint64(after.st_dev);
    folder.inode = quint64(after.st_ino);
    folder.covered = true;
    folder.wanted = true;
}

void FileChangeWatch::dropFileWatch(const QString& path, File& file)
{
    if (file.watch < 0)
        return;
    auto it = m_filesOfWatch.find(file.watch);
    if (it != m_filesOfWatch.end()) {
        it->removeAll(path);
        if (it->isEmpty()) {
            ::inotify_rm_watch(m_fd, file.watch);
            m_filesOfWatch.erase(it);
        }
    }
    file.watch = -1;
}

bool FileChangeWatch::watchFile(const QString& path, const Folder& folder, File& file)
{
    const QByteArray encoded = QFile::encodeName(path);
    // The file's own watch first: a name given after the status read below
    // is told at the next look.
    const int watch = ::inotify_add_watch(m_fd, encoded.constData(), kFileEvents);
    if (watch != file.watch) {
        dropFileWatch(path, file);
        if (watch >= 0 && !m_foldersOfWatch.contains(watch)) {
            m_filesOfWatch[watch].append(path);
            file.watch = watch;
        }
    }
    // A link's target and a file of several names change elsewhere than in
    // this folder; a file of another disk mounted over the name, too.
    struct stat st {};
    if (::lstat(encoded.constData(), &st) != 0) {
        const bool missing = errno == ENOENT; // its making is reported
        dropFileWatch(path, file);
        return missing;
    }
    if (S_ISLNK(st.st_mode) || quint64(st.st_dev) != folder.device || !S_ISREG(st.st_mode)) {
        dropFileWatch(path, file);
        return !S_ISLNK(st.st_mode) && quint64(st.st_dev) == folder.device;
    }
    return st.st_nlink == 1 && file.watch >= 0;
}

void FileChangeWatch::reviveFolder(const QString& name, Folder& folder)
{
    folder.idleSince = 0;
    --m_idle;
    // Unwatched while it had no files: the watch is kept only if it is
    // still on the folder of that name.
    struct stat st {};
    if (folder.covered && folder.watch >= 0 && ::stat(QFile::encodeName(name).constData(), &st) == 0 &&
        quint64(st.st_dev) == folder.device && quint64(st.st_ino) == folder.inode)
        return;
    watchFolder(name, folder);
}

void FileChangeWatch::dropIdleFolders()
{
    while (m_idle > kIdleFolders && !m_idleOrder.empty()) {
        const auto [name, since] = m_idleOrder.front();
        m_idleOrder.pop_front();
        auto it = m_folders.find(name);
        if (it == m_folders.end() || it->idleSince != since)
            continue; // taken again since, or gone
        dropWatch(name, *it);
        m_folders.erase(it);
        --m_idle;
    }
    // Entries of folders taken again since do not pile up.
    if (m_idleOrder.size() > size_t(4 * kIdleFolders)) {
        std::deque<std::pair<QString, quint64>> kept;
        for (auto& entry : m_idleOrder) {
            const auto it = m_folders.constFind(entry.first);
            if (it != m_folders.constEnd() && it->idleSince == entry.second)
                kept.push_back(std::move(entry));
        }
        m_idleOrder.swap(kept);
    }
}

bool FileChangeWatch::Watch(const QString& path)
{
    const QString name = folderOf(path);
    if (name.isEmpty() || m_failed)
        return false;
    if (m_fd < 0) {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0) {
            m_failed = true;
            return false;
        }
    }
    auto file = m_files.find(path);
    if (file == m_files.end()) {
        Folder& folder = m_folders[name];
        if (folder.files++ == 0) {
            if (folder.idleSince != 0)
                reviveFolder(name, folder);
            else
                watchFolder(name, folder);
        }
        file = m_files.insert(path, File{});
    }
    const Folder& folder = m_folders[name];
    const bool told = folder.covered && folder.watch >= 0 && watchFile(path, folder, *file);
    if (!told)
        dropFileWatch(path, *file);
    file->told = told;
    return told;
}

void FileChangeWatch::Forget(const QString& path)
{
    auto file = m_files.find(path);
    if (file == m_files.end())
        return;
    dropFileWatch(path, *file);
    m_files.erase(file);
    const QString name = folderOf(path);
    auto it = m_folders.find(name);
    if (it == m_folders.end() || --it->files > 0)
        return;
    if (it->watch < 0) {
        m_folders.erase(it);
        return;
    }
    // Kept a while: a picture let go is often taken again soon.
    it->idleSince = ++m_idleCount;
    ++m_idle;
    m_idleOrder.emplace_back(name, it->idleSince);
    dropIdleFolders();
}

void FileChangeWatch::ForgetAll()
{
    // Closing the watch takes every folder's watch with it.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_folders.clear();
    m_foldersOfWatch.clear();
    m_filesOfWatch.clear();
    m_files.clear();
    m_idle = 0;
    m_idleOrder.clear();
    m_all = false;
    m_changedFiles.clear();
    m_changedFolders.clear();
}

void FileChangeWatch::Look()
{
    m_all = false;
    m_changedFiles.clear();
    m_changedFolders.clear();
    if (m_fd < 0)
        return;
    alignas(struct inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // Nothing more to read; anything else leaves the changes unknown.
            if (got < 0 && errno != EAGAIN)
                m_all = true;
            break;
        }
        for (ssize_t at = 0; at + ssize_t(sizeof(struct inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += ssize_t(sizeof(struct inotify_event)) + ssize_t(event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                m_all = true;
                continue;
            }
            if (const auto file = m_filesOfWatch.constFind(event->wd); file != m_filesOfWatch.constEnd()) {
                // A file's own watch: its link count (or its status) changed;
                // gone with the file, it can no longer be told.
                const QStringList paths = *file;
                if (event->mask & IN_IGNORED) {
                    m_filesOfWatch.remove(event->wd);
                    for (const QString& path : paths)
                        if (auto f = m_files.find(path); f != m_files.end())
                            *f = File{};
                }
                for (const QString& path : paths)
                    m_changedFiles.insert(path);
                continue;
            }
            const auto it = m_foldersOfWatch.constFind(event->wd);
            if (it == m_foldersOfWatch.constEnd())
                continue;
            const QStringList names = *it;
            if (event->mask & IN_IGNORED) {
                // The watch went with its folder (removed, or its disk
                // unmounted).
                m_foldersOfWatch.remove(event->wd);
                for (const QString& name : names) {
                    m_changedFolders.insert(name);
                    if (auto folder = m_folders.find(name); folder != m_folders.end()) {
                        folder->watch = -1;
                        folder->covered = false;
                    }
                }
                continue;
            }
            if (event->len > 0 && event->name[0] != '\0') {
                const QString entry = QFile::decodeName(event->name);
                for (const QString& name : names)
                    m_changedFiles.insert(name + entry);
            } else {
                for (const QString& name : names)
                    m_changedFolders.insert(name);
            }
        }
    }
    // Each folder is looked at once: one renamed, replaced, made unreadable
    // or covered by a mount changed all its files, and the folder now found
    // under its name is watched from here on.
    for (auto it = m_folders.begin(); it != m_folders.end(); ++it) {
        Folder& folder = it.value();
        // One without files is looked at when a file of it is watched again.
        if (!folder.wanted || folder.files == 0)
            continue;
        struct stat st {};
        if (folder.covered && folder.watch >= 0 && ::stat(QFile::encodeName(it.key()).constData(), &st) == 0 &&
            quint64(st.st_dev) == folder.device && quint64(st.st_ino) == folder.inode)
            continue;
        m_changedFolders.insert(it.key());
        watchFolder(it.key(), folder);
    }
}

bool FileChangeWatch::MayHaveChanged(const QString& path) const
{
    if (m_all)
        return true;
    const auto file = m_files.constFind(path);
    if (file == m_files.constEnd() || !file->told || m_changedFiles.contains(path))
        return true;
    const QString name = folderOf(path);
    if (m_changedFolders.contains(name))
        return true;
    const auto folder = m_folders.constFind(name);
    return folder == m_folders.constEnd() || !folder->covered || folder->watch < 0;
}

} // namespace fw

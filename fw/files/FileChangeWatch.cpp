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
        if (folder.files++ == 0)
            watchFolder(name, folder);
        file = m_files.insert(path, false);
    }
    const Folder& folder = m_folders[name];
    bool told = folder.covered && folder.watch >= 0;
    if (told) {
        // A link's target and a file of several names change elsewhere than
        // in this folder; a file of another disk mounted over the name, too.
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
            told = !S_ISLNK(st.st_mode) && (!S_ISREG(st.st_mode) || st.st_nlink == 1) &&
                   quint64(st.st_dev) == folder.device;
        else
            told = errno == ENOENT; // its making is reported
    }
    *file = told;
    return told;
}

void FileChangeWatch::Forget(const QString& path)
{
    if (!m_files.remove(path))
        return;
    const QString name = folderOf(path);
    auto it = m_folders.find(name);
    if (it == m_folders.end() || --it->files > 0)
        return;
    dropWatch(name, *it);
    m_folders.erase(it);
}

void FileChangeWatch::ForgetAll()
{
    // Closing the watch takes every folder's watch with it.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_folders.clear();
    m_foldersOfWatch.clear();
    m_files.clear();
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
        if (!folder.wanted)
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
    if (file == m_files.constEnd() || !file.value() || m_changedFiles.contains(path))
        return true;
    const QString name = folderOf(path);
    if (m_changedFolders.contains(name))
        return true;
    const auto folder = m_folders.constFind(name);
    return folder == m_folders.constEnd() || !folder->covered || folder->watch < 0;
}

} // namespace fw

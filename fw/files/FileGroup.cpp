#include "fw/files/FileGroup.h"

#include "fw/files/AtomicFile.h"
#include "fw/files/FileJournal.h"
#include "fw/files/FolderListing.h"
#include "fw/files/FolderLock.h"
#include "fw/files/FolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

const QString kGroupPrefix = QStringLiteral(".velquin-group-");
const QString kJournalSuffix = QStringLiteral(".journal");
const QByteArray kJournalHead = "velquin-group 1";
// Markers are a line; journals of thousands of files stay far below this.
constexpr qint64 kLargestMarker = 64 * 1024;

std::atomic<FileGroupStepHook> g_stepHook{nullptr};

void step(const char* name)
{
    if (const FileGroupStepHook hook = g_stepHook.load())
        hook(name);
}

QString withSlash(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

QString newGroupId()
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    return QString::number(qulonglong(::getpid()), 36) + QString::number(qulonglong(random()), 36);
}

QString markerName(const QString& id) { return kGroupPrefix + id; }
QString journalName(const QString& id) { return kGroupPrefix + id + kJournalSuffix; }
QString stagedPrefix(const QString& id) { return kGroupPrefix + id + u'-'; }

// What a group entry name is: its group and kind.
enum class GroupName { None, Marker, Journal, Staged };
GroupName classify(const QString& name, QString* id)
{
    if (!name.startsWith(kGroupPrefix))
        return GroupName::None;
    QString rest = name.mid(kGroupPrefix.size());
    GroupName kind = GroupName::Marker;
    if (rest.endsWith(kJournalSuffix)) {
        rest.chop(kJournalSuffix.size());
        kind = GroupName::Journal;
    } else if (const qsizetype dash = rest.indexOf(u'-'); dash >= 0) {
        rest.truncate(dash);
        kind = GroupName::Staged;
    }
    if (rest.isEmpty())
        return GroupName::None;
    for (const QChar c : rest)
        if (!c.isLetterOrNumber() || c.unicode() > 127)
            return GroupName::None;
    *id = rest;
    return kind;
}

// A name that may stand in a journal line: one plain entry of a folder.
bool plainName(const QString& name)
{
    return !name.isEmpty() && name != u'.' && name != QLatin1String("..") && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

bool identityOf(const QString& folder, qulonglong* device, qulonglong* inode)
{
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    *device = qulonglong(st.st_dev);
    *inode = qulonglong(st.st_ino);
    return true;
}

// Opens the marker `path`, held (locked) when no other program holds it;
// -1 when it is held elsewhere or cannot be opened.
int takeFreeMarker(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The journal folder a marker names.
QString markerHome(int fd)
{
    char buffer[kLargestMarker];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
        return {};
    const QByteArray line = QByteArray(buffer, n).trimmed();
    if (!line.startsWith("home "))
        return {};
    return FromJournalWord(line.mid(5));
}

bool removeEntry(const QString& path) { return QFile::remove(path) || !QFileInfo::exists(path); }

// Removes the staged files of group `id` from `folder`, then its marker.
bool rollBack(const QString& folder, const QString& id)
{
    bool ok = true;
    for (const QString& name : ListFolder(folder, ListFiles))
        if (name.startsWith(stagedPrefix(id)))
            ok = removeEntry(folder + name) && ok;
    return removeEntry(folder + markerName(id)) && ok;
}

struct JournalFolder {
    QString path;
    qulonglong device = 0;
    qulonglong inode = 0;
};
struct JournalEntry {
    int folder = 0;
    QString staged;
    QString target;
};

QByteArray journalBytes(const QString& id, qulonglong device, qulonglong inode, const QList<JournalFolder>& folders,
                        const QList<JournalEntry>& entries)
{
    QByteArray out = kJournalHead + '\n' + JournalWriterLine() + '\n';
    out += "group " + id.toLatin1() + ' ' + QByteArray::number(device) + ' ' + QByteArray::number(inode) + '\n';
    for (const JournalFolder& f : folders)
        out += "folder " + QByteArray::number(f.device) + ' ' + QByteArray::number(f.inode) + ' ' +
               JournalWord(f.path) + '\n';
    for (const JournalEntry& e : entries) {
        if (e.staged.isEmpty())
            out += "D " + QByteArray::number(e.folder) + ' ' + JournalWord(e.target) + '\n';
        else
            out += "R " + QByteArray::number(e.folder) + ' ' + JournalWord(e.staged) + ' ' + JournalWord(e.target) +
                   '\n';
    }
    out += "END " + QByteArray::number(entries.size()) + '\n';
    return out;
}

bool readNumber(const QByteArray& text, qulonglong* value)
{
    bool ok = false;
    *value = text.toULongLong(&ok);
    return ok;
}

// Why the journal of group `id` in `home` may not be carried out, or an
// empty text; its folders and entries when it may.
QString journalRefusal(const QString& home, const QString& id, QList<JournalFolder>* folders,
                       QList<JournalEntry>* entries)
{
    QByteArray bytes;
    if (!ReadOwnJournal(home + journalName(id), &bytes))
        return QStringLiteral("it is not a plain file of this user");
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 5 || lines[0] != kJournalHead || !lines.last().isEmpty())
        return QStringLiteral("it is not whole");
    if (!IsOwnJournalWriterLine(lines[1]))
        return QStringLiteral("another user or machine wrote it");
    const QList<QByteArray> group = lines[2].split(' ');
    qulonglong device = 0, inode = 0, hereDevice = 0, hereInode = 0;
    if (group.size() != 4 || group[0] != "group" || group[1] != id.toLatin1() || !readNumber(group[2], &device) ||
        !readNumber(group[3], &inode))
        return QStringLiteral("it is not whole");
    if (!identityOf(home, &hereDevice, &hereInode) || device != hereDevice || inode != hereInode)
        return QStringLiteral("it was written for another folder");
    qsizetype i = 3;
    for (; i + 1 < lines.size() && lines[i].startsWith("folder "); ++i) {
        const QList<QByteArray> parts = lines[i].split(' ');
        JournalFolder f;
        if (parts.size() != 4 || !readNumber(parts[1], &f.device) || !readNumber(parts[2], &f.inode))
            return QStringLiteral("it is not whole");
        f.path = withSlash(FromJournalWord(parts[3]));
        qulonglong d = 0, n = 0;
        if (!f.path.startsWith(u'/') || !identityOf(f.path, &d, &n) || d != f.device || n != f.inode ||
            QFileInfo(f.path.chopped(1)).isSymLink())
            return QStringLiteral("it names the folder %1, which is another one now").arg(f.path);
        folders->append(f);
    }
    for (; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> parts = lines[i].split(' ');
        if (parts.size() == 2 && parts[0] == "END")
            return i + 2 == lines.size() && parts[1] == QByteArray::number(entries->size())
                       ? QString()
                       : QStringLiteral("it is not whole");
        JournalEntry e;
        qulonglong folder = 0;
        const bool rename = parts.size() == 4 && parts[0] == "R";
        if (!(rename || (parts.size() == 3 && parts[0] == "D")) || !readNumber(parts[1], &folder) ||
            folder >= qulonglong(folders->size()))
            return QStringLiteral("it is not whole");
        e.folder = int(folder);
        e.target = FromJournalWord(parts.last());
        if (rename)
            e.staged = FromJournalWord(parts[2]);
        // Only names of this group's own staging, onto plain names that
        // are not this program's transient ones.
        if (!plainName(e.target) || IsTransientFileName(e.target) ||
            (rename && (!plainName(e.staged) || !e.staged.startsWith(stagedPrefix(id)))))
            return QStringLiteral("it names %1, which no group of this program writes").arg(e.target);
        entries->append(e);
    }
    return QStringLiteral("it is not whole");
}

bool entryThere(int folder, const QByteArray& name)
{
    struct stat st;
    return ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Carries out the entries (those renamed before a kill are passed over)
// and makes the folders durable.
bool applyEntries(const QList<JournalFolder>& folders, const QList<JournalEntry>& entries, QString* error)
{
    QList<int> fds;
    bool ok = true;
    for (const JournalFolder& f : folders) {
        const int fd = ::open(QFile::encodeName(f.path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            setError(error, QStringLiteral("Cannot open %1: %2").arg(f.path, errnoText()));
            ok = false;
        }
        fds.append(fd);
    }
    for (const JournalEntry& e : entries) {
        const int fd = fds[e.folder];
        if (fd < 0)
            continue;
        const QByteArray target = QFile::encodeName(e.target);
        const QString shown = folders[e.folder].path + e.target;
        if (e.staged.isEmpty()) {
            struct stat st;
            if (::fstatat(fd, target.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode) &&
                ::unlinkat(fd, target.constData(), 0) != 0) {
                setError(error, QStringLiteral("Cannot remove %1: %2").arg(shown, errnoText()));
                ok = false;
            }
            continue;
        }
        const QByteArray staged = QFile::encodeName(e.staged);
        if (!entryThere(fd, staged))
            continue; // renamed before a kill
        if (::renameat(fd, staged.constData(), fd, target.constData()) != 0) {
            setError(error, QStringLiteral("Cannot replace %1: %2").arg(shown, errnoText()));
            ok = false;
            continue;
        }
        NotifyDurabilityObserver("rename", shown);
    }
    QStringList paths;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (fds[i] >= 0)
            ::close(fds[i]);
        paths.append(folders[i].path);
    }
    if (!SyncPaths(paths)) {
        setError(error, QStringLiteral("Cannot make %1 durable").arg(paths.join(QStringLiteral(", "))));
        ok = false;
    }
    return ok;
}

// Finishes (or, when its journal may not be carried out, drops) the group
// `id` whose journal lies in `home`; the caller holds its marker there.
bool finishGroup(const QString& home, const QString& id, QStringList* finished)
{
    QList<JournalFolder> folders;
    QList<JournalEntry> entries;
    const QString refusal = journalRefusal(home, id, &folders, &entries);
    if (refusal.isEmpty()) {
        QString error;
        if (!applyEntries(folders, entries, &error))
            return false; // the journal stays for the next try
        if (finished)
            finished->append(home);
    }
    // The journal's own name, never what a link there names.
    const QByteArray journal = QFile::encodeName(home + journalName(id));
    if (::unlink(journal.constData()) != 0 && errno != ENOENT)
        return false;
    SyncFolderEntries(home);
    bool ok = true;
    for (const JournalFolder& f : folders)
        if (f.path != home)
            ok = rollBack(f.path, id) && ok;
    return rollBack(home, id) && ok;
}

} // namespace

void SetFileGroupStepHook(FileGroupStepHook hook) { g_stepHook = hook; }

FileGroup::FileGroup(const QString& journalFolder)
    : m_journalFolder(journalFolder.isEmpty() ? QString() : withSlash(journalFolder)), m_id(newGroupId())
{
}

FileGroup::~FileGroup()
{
    if (!m_journalWritten)
        Abandon();
    release();
}

QStringList FileGroup::Targets() const
{
    QStringList targets;
    for (const Entry& e : m_entries)
        if (e.folder < m_folders.size())
            targets.append(m_folders[e.folder].path + e.target);
    return targets;
}

int FileGroup::addFolder(const QString& path, QString* error)
{
    for (qsizetype i = 0; i < m_folders.size(); ++i)
        if (m_folders[i].path == path)
            return int(i);
    Folder f;
    f.path = path;
    const QFileInfo info(path.chopped(1));
    if (!info.isDir() || info.isSymLink() || !identityOf(path, &f.device, &f.inode)) {
        setError(error, QStringLiteral("%1 is no folder").arg(path));
        return -1;
    }
    if (m_journalFolder.isEmpty())
        m_journalFolder = path;
    // The journal's folder is the first folder of the group, so that its
    // marker is there before any other.
    if (m_folders.isEmpty() && path != m_journalFolder && addFolder(m_journalFolder, error) < 0)
        return -1;
    // The marker exists, held, before anything of the group is staged in
    // its folder; one a sweep took between the open and the lock is made
    // again.
    const QByteArray marker = QFile::encodeName(path + markerName(m_id));
    const QByteArray content = "home " + JournalWord(m_journalFolder) + '\n';
    for (int attempt = 0; attempt < 10 && f.lock < 0; ++attempt) {
        const int fd = ::open(marker.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            setError(error, QStringLiteral("Cannot write in %1: %2").arg(path, errnoText()));
            return -1;
        }
        struct stat st;
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        if (::write(fd, content.constData(), size_t(content.size())) != ssize_t(content.size())) {
            setError(error, QStringLiteral("Cannot write in %1: %2").arg(path, errnoText()));
            ::unlink(marker.constData());
            ::close(fd);
            return -1;
        }
        f.lock = fd;
    }
    if (f.lock < 0) {
        setError(error, QStringLiteral("Cannot write in %1").arg(path));
        return -1;
    }
    m_folders.append(f);
    return int(m_folders.size() - 1);
}

int FileGroup::folderFor(const QString& target, QString* name, QString* error)
{
    const QFileInfo info(target);
    *name = info.fileName();
    if (!plainName(*name) || IsTransientFileName(*name)) {
        setError(error, QStringLiteral("%1 cannot be replaced").arg(target));
        return -1;
    }
    if (info.isDir() && !info.isSymLink()) {
        setError(error, QStringLiteral("%1 is a folder").arg(target));
        return -1;
    }
    if (info.exists() && !CanReplaceFileAtomic(target)) {
        setError(error, QStringLiteral("%1 is read-only").arg(target));
        return -1;
    }
    return addFolder(withSlash(info.absolutePath()), error);
}

bool FileGroup::stageChecked(const QString& target, int* folder, QString* name, QString* staged, QString* error)
{
    if (m_journalWritten) {
        setError(error, QStringLiteral("The group is committed already"));
        return false;
    }
    *folder = folderFor(target, name, error);
    if (*folder < 0)
        return false;
    *staged = stagedPrefix(m_id) + QString::number(m_nextStaged++);
    return true;
}

bool FileGroup::Write(const QString& target, const QByteArray& bytes, QString* error)
{
    int folder;
    QString name, staged;
    if (!stageChecked(target, &folder, &name, &staged, error))
        return false;
    const QString path = m_folders[folder].path + staged;
    // A replaced file keeps its permission bits.
    struct stat old;
    const QByteArray to = QFile::encodeName(target);
    const mode_t mode = ::stat(to.constData(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : 0666;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    bool ok = fd >= 0;
    if (ok && mode != 0666)
        ::fchmod(fd, mode);
    for (qint64 done = 0; ok && done < bytes.size();) {
        const ssize_t w = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (w < 0 && errno == EINTR)
            continue;
        ok = w > 0;
        done += w > 0 ? w : 0;
    }
    if (fd >= 0 && ::close(fd) != 0)
        ok = false;
    if (!ok) {
        setError(error, QStringLiteral("Cannot write %1: %2").arg(target, errnoText()));
        ::unlink(QFile::encodeName(path).constData());
        return false;
    }
    m_entries.append({folder, staged, name});
    return true;
}

bool FileGroup::Copy(const QString& source, const QString& target, QString* error)
{
    int folder;
    QString name, staged;
    if (!stageChecked(target, &folder, &name, &staged, error))
        return false;
    if (!CopyFileTo(source, m_folders[folder].path + staged, error, Durability::Deferred))
        return false;
    m_entries.append({folder, staged, name});
    return true;
}

bool FileGroup::Produce(const QString& target, const std::function<bool(const QString&)>& writer, QString* error)
{
    int folder;
    QString name, staged;
    if (!stageChecked(target, &folder, &name, &staged, error))
        return false;
    const QString path = m_folders[folder].path + staged;
    if (!writer(path) || !QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("Cannot write %1").arg(target));
        QFile::remove(path);
        return false;
    }
    struct stat old;
    if (::stat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::chmod(QFile::encodeName(path).constData(), old.st_mode & 07777);
    m_entries.append({folder, staged, name});
    return true;
}

bool FileGroup::Remove(const QString& target, QString* error)
{
    if (m_journalWritten) {
        setError(error, QStringLiteral("The group is committed already"));
        return false;
    }
    QString name;
    const int folder = folderFor(target, &name, error);
    if (folder < 0)
        return false;
    m_entries.append({folder, QString(), name});
    return true;
}

bool FileGroup::Commit(QString* error)
{
    if (m_journalWritten) {
        setError(error, QStringLiteral("The group is committed already"));
        return false;
    }
    if (m_entries.isEmpty()) {
        // Nothing to change; markers of folders that took part go.
        Abandon();
        return true;
    }
    // The staged files, and the folders that hold their names and the
    // markers, are durable before the journal is: a journal whose staged
    // files were lost would finish with the old files in place.
    QStringList durable;
    for (const Entry& e : m_entries)
        if (!e.staged.isEmpty())
            durable.append(m_folders[e.folder].path + e.staged);
    for (const Folder& f : m_folders)
        durable.append(f.path);
    if (!SyncPaths(durable)) {
        setError(error, QStringLiteral("Cannot make the new files durable in %1").arg(m_folders[0].path));
        Abandon();
        return false;
    }
    step("staged");

    QList<JournalFolder> folders;
    for (const Folder& f : m_folders)
        folders.append({f.path, f.device, f.inode});
    QList<JournalEntry> entries;
    for (const Entry& e : m_entries)
        entries.append({e.folder, e.staged, e.target});
    const Folder& home = m_folders[0];
    QString why;
    if (!WriteFileAtomic(home.path + journalName(m_id), journalBytes(m_id, home.device, home.inode, folders, entries),
                         &why)) {
        setError(error, why);
        Abandon();
        return false;
    }
    m_journalWritten = true;
    step("journal");
    if (!applyEntries(folders, entries, error))
        return false; // finished by the next recovery
    step("applied");
    const QByteArray journal = QFile::encodeName(home.path + journalName(m_id));
    if (::unlink(journal.constData()) != 0 || !SyncFolderEntries(home.path)) {
        setError(error, QStringLiteral("Cannot remove %1: %2").arg(QFile::decodeName(journal), errnoText()));
        return false;
    }
    step("done");
    for (const Folder& f : m_folders)
        ::unlink(QFile::encodeName(f.path + markerName(m_id)).constData());
    release();
    return true;
}

void FileGroup::Abandon()
{
    if (m_journalWritten)
        return;
    for (const Entry& e : m_entries)
        if (!e.staged.isEmpty())
            ::unlink(QFile::encodeName(m_folders[e.folder].path + e.staged).constData());
    m_entries.clear();
    for (const Folder& f : m_folders)
        ::unlink(QFile::encodeName(f.path + markerName(m_id)).constData());
    release();
}

void FileGroup::release()
{
    for (Folder& f : m_folders) {
        if (f.lock >= 0)
            ::close(f.lock);
        f.lock = -1;
    }
    m_folders.clear();
}

bool RecoverFileGroups(const QString& folder, QStringList* finished)
{
    const QString here = withSlash(folder);
    QSet<QString> ids;
    for (const QString& name : ListFolder(here, ListFiles)) {
        QString id;
        if (classify(name, &id) != GroupName::None)
            ids.insert(id);
    }
    bool ok = true;
    for (const QString& id : ids) {
        // A group whose marker here a running program holds is that one's.
        const QString marker = here + markerName(id);
        const bool hasMarker = QFileInfo::exists(marker);
        const int held = hasMarker ? takeFreeMarker(marker) : -1;
        if (hasMarker && held < 0)
            continue;
        // A journal here is this folder's own group (or, in a copy, one
        // that is refused and dropped); else the marker names the folder
        // of the group's journal.
        QString home = QFileInfo::exists(here + journalName(id)) ? here : QString();
        if (home.isEmpty() && held >= 0)
            home = markerHome(held);
        home = home.isEmpty() ? home : withSlash(home);
        if (home == here) {
            ok = finishGroup(here, id, finished) && ok;
        } else if (!home.isEmpty() && QFileInfo::exists(home + journalName(id))) {
            // The journal's folder is held while the group is finished;
            // one its program holds still is that program's.
            const int homeHeld = takeFreeMarker(home + markerName(id));
            if (homeHeld >= 0 || !QFileInfo::exists(home + markerName(id)))
                ok = finishGroup(home, id, finished) && ok;
            if (homeHeld >= 0)
                ::close(homeHeld);
        } else {
            ok = rollBack(here, id) && ok;
        }
        if (held >= 0)
            ::close(held);
    }
    return ok;
}

bool SweepAbandonedEntries(const QString& folder, QStringList* finished)
{
    const QString here = withSlash(folder);
    if (!QFileInfo(here).isDir())
        return true;
    bool ok = RecoverFileGroups(here, finished);
    static const QStringList fileKinds = {QStringLiteral("tmp-"), QStringLiteral("font-")};
    static const QStringList folderKinds = {QStringLiteral("resize-"), QStringLiteral("closed-"),
                                            QStringLiteral("open-"),   QStringLiteral("saveas-"),
                                            QStringLiteral("copy-")};
    const auto isKind = [](const QString& name, const QStringList& kinds) {
        const QStringView rest = QStringView(name).mid(qsizetype(std::strlen(kTransientPrefix)));
        for (const QString& k : kinds)
            if (rest.startsWith(k))
                return true;
        return false;
    };
    for (const QString& name : ListFolder(here, ListAll)) {
        if (!IsTransientFileName(name) || name.startsWith(kGroupPrefix))
            continue;
        const QString path = here + name;
        const QFileInfo info(path);
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            if (isKind(name, folderKinds) && FolderLock::IsFree(path))
                ok = DeleteFolder(path, here.chopped(1)).ok && ok;
        } else if (info.isFile() && isKind(name, fileKinds)) {
            // A file being written is held by its writer.
            RemoveUnheldFile(path);
        }
    }
    return ok;
}

} // namespace fw

// The recovery of groups of files (FileGroup) at a folder's next use, and
// the sweep of what killed runs of this program left there.
#include "fw/files/FileGroup.h"

#include "fw/files/AtomicFile.h"
#include "fw/files/FileGroupFormat.h"
#include "fw/files/FileJournal.h"
#include "fw/files/FolderListing.h"
#include "fw/files/FolderLock.h"
#include "fw/files/FolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

using namespace file_group;

namespace {

// Markers are a line; journals of thousands of files stay far below this.
constexpr qint64 kLargestMarker = 64 * 1024;
constexpr qint64 kLargestJournal = 64 * 1024 * 1024;
// A journal that could not be carried out is kept under its group's name
// and this ending, which no recovery takes up again.
const QString kSetAsideSuffix = QStringLiteral(".unfinished");

std::atomic<FileGroupTeller> g_teller{nullptr};

void tell(const FileGroupOutcome& outcome)
{
    if (const FileGroupTeller teller = g_teller.load())
        teller(outcome);
}

bool entryExists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// An absolute path as this program writes one: no "." or ".." in it, no
// "//", no NUL.
bool cleanAbsolutePath(const QString& path)
{
    return path.startsWith(u'/') && !path.contains(QChar(0)) && withSlash(QDir::cleanPath(path)) == withSlash(path);
}

bool sameFolder(const QString& a, const QString& b)
{
    qulonglong da = 0, ia = 0, db = 0, ib = 0;
    return identityOf(a, &da, &ia) && identityOf(b, &db, &ib) && da == db && ia == ib;
}

// Opens `path` when it is a plain file of this user, never through a link
// nor waiting on a FIFO; -1 otherwise.
int openOwnPlainFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Opens the marker `path`, held (locked) when no other program holds it;
// -1 when it is held elsewhere, is no plain file or cannot be opened.
int takeFreeMarker(const QString& path)
{
    const int fd = openOwnPlainFile(path);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the open marker holds what this program writes into one: the
// line that names the folder of its group's journal (*home), or nothing
// yet (a marker cut short before its line; *home empty).
bool ownMarkerHome(int fd, QString* home)
{
    QByteArray bytes(kLargestMarker + 1, Qt::Uninitialized);
    const ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    home->clear();
    if (n == 0)
        return true;
    if (n < 0 || n > kLargestMarker)
        return false;
    bytes.truncate(n);
    if (!bytes.startsWith("home ") || !bytes.endsWith('\n'))
        return false;
    const QByteArray word = bytes.mid(5, bytes.size() - 6);
    if (word.isEmpty() || word.contains(' ') || word.contains('\n'))
        return false;
    const QString path = FromJournalWord(word);
    if (!cleanAbsolutePath(path))
        return false;
    *home = withSlash(path);
    return true;
}

bool isOwnMarker(const QString& path)
{
    const int fd = openOwnPlainFile(path);
    if (fd < 0)
        return false;
    QString home;
    const bool own = ownMarkerHome(fd, &home);
    ::close(fd);
    return own;
}

bool removeEntry(const QString& path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

// Removes the staged files of group `id` from `folder`, then its marker:
// only under a marker of this program's.
bool rollBack(const QString& folder, const QString& id)
{
    const QString marker = folder + markerName(id);
    if (!isOwnMarker(marker))
        return !entryExists(marker);
    bool ok = true;
    for (const QString& name : ListFolder(folder, ListFiles)) {
        QString of;
        if (classify(name, &of) == GroupName::Staged && of == id)
            ok = removeEntry(folder + name) && ok;
    }
    return removeEntry(marker) && ok;
}

struct Journal {
    QList<JournalFolder> folders;
    QList<JournalEntry> entries;
};

enum class JournalRead {
    NotOurs, // no journal of this program's (the head): left as it is
    Refused, // of this program's form, and not to be carried out
    Whole,
};

struct Refusal {
    FileGroupRefusal why = FileGroupRefusal::NotWhole;
    QString name;
};

bool readNumber(const QByteArray& text, qulonglong* value)
{
    bool ok = false;
    *value = text.toULongLong(&ok);
    return ok;
}

// The folder of a folder line, when it is that folder still, not reached
// through a link at its end, and one the scope holds.
bool readFolderLine(const QByteArray& line, const FileGroupScope& scope, JournalFolder* f, Refusal* refusal)
{
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 4 || !readNumber(parts[1], &f->device) || !readNumber(parts[2], &f->inode))
        return false;
    f->path = FromJournalWord(parts[3]);
    qulonglong device = 0, inode = 0;
    if (!cleanAbsolutePath(f->path) || !identityOf(f->path, &device, &inode) || device != f->device ||
        inode != f->inode || QFileInfo(QDir::cleanPath(f->path)).isSymLink()) {
        *refusal = {FileGroupRefusal::OtherFolder, f->path};
        return false;
    }
    f->path = withSlash(f->path);
    if (!scope.Contains(f->path)) {
        *refusal = {FileGroupRefusal::FolderOutside, f->path};
        return false;
    }
    return true;
}

// An entry line of group `id`: only names of this group's own staging,
// onto plain names that are not this program's transient ones; what it
// puts in place is a plain file.
bool readEntryLine(const QByteArray& line, const QString& id, const QList<JournalFolder>& folders, JournalEntry* e,
                   Refusal* refusal)
{
    const QList<QByteArray> parts = line.split(' ');
    qulonglong folder = 0;
    const bool rename = parts.size() == 4 && parts[0] == "R";
    if (!(rename || (parts.size() == 3 && parts[0] == "D")) || !readNumber(parts[1], &folder) ||
        folder >= qulonglong(folders.size()))
        return false;
    e->folder = int(folder);
    e->target = FromJournalWord(parts.last());
    e->staged = rename ? FromJournalWord(parts[2]) : QString();
    QString of;
    if (!plainName(e->target) || IsTransientFileName(e->target) ||
        (rename && (classify(e->staged, &of) != GroupName::Staged || of != id)))
        return false;
    struct stat st;
    const QString staged = folders[e->folder].path + e->staged;
    if (rename && ::lstat(QFile::encodeName(staged).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *refusal = {FileGroupRefusal::NotPlainFile, staged};
        return false;
    }
    return true;
}

bool readGroupLine(const QByteArray& line, const QString& home, const QString& id, Refusal* refusal)
{
    const QList<QByteArray> group = line.split(' ');
    qulonglong device = 0, inode = 0, hereDevice = 0, hereInode = 0;
    if (group.size() != 4 || group[0] != "group" || group[1] != id.toLatin1() || !readNumber(group[2], &device) ||
        !readNumber(group[3], &inode))
        return false;
    if (!identityOf(home, &hereDevice, &hereInode) || device != hereDevice || inode != hereInode) {
        *refusal = {FileGroupRefusal::OtherFolder, home};
        return false;
    }
    return true;
}

// Reads the journal of group `id` in `home` line by line, its head first:
// its folders and entries when it may be carried out, else why not.
JournalRead readJournal(const QString& home, const QString& id, const FileGroupScope& scope, Journal* j,
                        Refusal* refusal)
{
    JournalLineReader reader(home + journalName(id), kJournalHead, kLargestJournal);
    if (!reader.IsJournal())
        return JournalRead::NotOurs;
    *refusal = {FileGroupRefusal::NotWhole, QString()};
    QByteArray line;
    if (!reader.Next(&line))
        return JournalRead::Refused;
    if (!IsOwnJournalWriterLine(line)) {
        *refusal = {FileGroupRefusal::OtherFolder, home};
        return JournalRead::Refused;
    }
    if (!reader.Next(&line) || !readGroupLine(line, home, id, refusal))
        return JournalRead::Refused;
    while (reader.Next(&line)) {
        if (line.startsWith("folder ") && j->entries.isEmpty()) {
            JournalFolder f;
            if (!readFolderLine(line, scope, &f, refusal))
                return JournalRead::Refused;
            // The journal's own folder comes first.
            if (j->folders.isEmpty() && !sameFolder(f.path, home))
                return JournalRead::Refused;
            j->folders.append(f);
            continue;
        }
        if (line.startsWith("END ")) {
            const bool whole = !j->folders.isEmpty() && line.mid(4) == QByteArray::number(j->entries.size()) &&
                               !reader.Next(&line) && reader.AtWholeEnd();
            return whole ? JournalRead::Whole : JournalRead::Refused;
        }
        JournalEntry e;
        if (!readEntryLine(line, id, j->folders, &e, refusal))
            return JournalRead::Refused;
        j->entries.append(e);
    }
    return JournalRead::Refused;
}

// Keeps the journal of group `id` in `home` under a name no recovery takes
// up; its path, or empty when it could not be renamed.
QString setJournalAside(const QString& home, const QString& id)
{
    for (int n = 0; n < 100; ++n) {
        const QString aside =
            home + kPrefix + id + kSetAsideSuffix + (n ? u'-' + QString::number(n + 1) : QString());
        bool exists = false;
        if (RenameNoReplace(home + journalName(id), aside, &exists)) {
            SyncFolderEntries(home);
            return aside;
        }
        if (!exists)
            break;
    }
    return {};
}

// After a journal that could not be carried out: the group's markers go,
// and with them every later attempt; what it staged stays, for the user.
void dropMarkers(const Journal& j, const QString& home, const QString& id)
{
    for (const JournalFolder& f : j.folders)
        if (isOwnMarker(f.path + markerName(id)))
            removeEntry(f.path + markerName(id));
    if (isOwnMarker(home + markerName(id)))
        removeEntry(home + markerName(id));
}

bool carryOut(const Journal& j, const QString& home, const QString& id)
{
    QString error;
    qsizetype failed = -1;
    if (applyEntries(j.folders, j.entries, &error, &failed)) {
        if (!removeEntry(home + journalName(id)))
            return false;
        SyncFolderEntries(home);
        bool ok = true;
        for (const JournalFolder& f : j.folders)
            ok = rollBack(f.path, id) && ok;
        tell({FileGroupOutcome::What::Finished, home, {}, {}, {}, {}});
        return ok;
    }
    const QString aside = setJournalAside(home, id);
    if (aside.isEmpty())
        return false;
    dropMarkers(j, home, id);
    FileGroupOutcome outcome{FileGroupOutcome::What::SetAside, home, aside, home, {}, {}};
    if (failed >= 0) {
        const JournalEntry& e = j.entries[failed];
        outcome.name = j.folders[e.folder].path + e.target;
        outcome.staged = e.staged.isEmpty() ? QString() : j.folders[e.folder].path + e.staged;
    }
    tell(outcome);
    return false;
}

// Finishes (or, when its journal may not be carried out, drops) the group
// `id` whose journal lies in `home`; the caller holds its marker there.
bool finishGroup(const QString& home, const QString& id, const FileGroupScope& scope)
{
    Journal j;
    Refusal refusal;
    switch (readJournal(home, id, scope, &j, &refusal)) {
    case JournalRead::Whole:
        return carryOut(j, home, id);
    case JournalRead::NotOurs:
        // No journal of this program's: the group was never committed.
        return rollBack(home, id);
    case JournalRead::Refused:
        break;
    }
    if (!removeEntry(home + journalName(id)))
        return false;
    SyncFolderEntries(home);
    tell({FileGroupOutcome::What::Refused, home, home + journalName(id), refusal.name, {}, refusal.why});
    bool ok = true;
    for (const JournalFolder& f : j.folders)
        if (!sameFolder(f.path, home))
            ok = rollBack(f.path, id) && ok;
    return rollBack(home, id) && ok;
}

// The group `id` of the folder `here`, whose marker the caller holds and
// which names `home` as the folder of its journal.
bool recoverGroup(const QString& here, const QString& id, const QString& home, const FileGroupScope& scope)
{
    if (entryExists(here + journalName(id))) {
        // A journal here is this folder's own group, carried out only where
        // groups of this use may lie.
        return !scope.Contains(here) || finishGroup(here, id, scope);
    }
    if (home.isEmpty() || sameFolder(home, here) || !entryExists(home + journalName(id)))
        return rollBack(here, id);
    // The journal lies in another folder: the group is finished from here
    // only when that folder is one of this use's, and its marker there is
    // this program's and held by no running program.
    if (!scope.Contains(home))
        return true;
    const int homeHeld = takeFreeMarker(home + markerName(id));
    if (homeHeld < 0)
        return true;
    QString itsHome;
    const bool ok = !ownMarkerHome(homeHeld, &itsHome) || finishGroup(home, id, scope);
    ::close(homeHeld);
    return ok;
}

// The folder `path` lies below the folder of identity (device, inode) on
// its own path, reached from there through no link.
bool liesBelow(const QString& path, qulonglong device, qulonglong inode)
{
    qulonglong d = 0, i = 0;
    if (!identityOf(path, &d, &i))
        return false;
    const QStringList parts = QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts);
    for (qsizetype k = parts.size() - 1; k >= 0; --k) {
        const QString ancestor = u'/' + parts.mid(0, k).join(u'/');
        qulonglong ad = 0, ai = 0;
        if (!identityOf(ancestor, &ad, &ai) || ad != device || ai != inode)
            continue;
        int fd = ::open(QFile::encodeName(ancestor).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (qsizetype n = k; fd >= 0 && n < parts.size(); ++n) {
            const int next = ::openat(fd, QFile::encodeName(parts[n]).constData(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        struct stat st;
        const bool below = fd >= 0 && ::fstat(fd, &st) == 0 && qulonglong(st.st_dev) == d && qulonglong(st.st_ino) == i;
        if (fd >= 0)
            ::close(fd);
        return below;
    }
    return false;
}

bool allOf(QStringView text, bool (*test)(QChar))
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!test(c))
            return false;
    return true;
}
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isBase36(QChar c) { return isDigit(c) || (c >= u'a' && c <= u'z'); }
bool isLetterOrDigit(QChar c) { return isDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The temporary file of a write (".velquin-tmp-<random>-<count>") or a
// font file an older font run staged (".velquin-font-<name>.bin").
bool isAbandonedFileName(const QString& name)
{
    const QString tmp = QLatin1String(kTransientPrefix) + QStringLiteral("tmp-");
    const QString font = QLatin1String(kTransientPrefix) + QStringLiteral("font-");
    if (name.startsWith(tmp)) {
        const QStringList parts = name.mid(tmp.size()).split(u'-');
        return parts.size() == 2 && parts[0].size() <= 13 && allOf(parts[0], isBase36) && allOf(parts[1], isDigit);
    }
    return name.startsWith(font) && name.endsWith(QLatin1String(".bin")) && name.size() > font.size() + 4;
}

bool ownedByThisUser(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == ::geteuid() &&
           (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

} // namespace

FileGroupScope::FileGroupScope(const QStringList& folders)
{
    for (const QString& f : folders)
        AddFolder(f);
}

FileGroupScope& FileGroupScope::AddTree(const QString& root)
{
    if (!root.isEmpty())
        m_roots.append({root, true});
    return *this;
}

FileGroupScope& FileGroupScope::AddFolder(const QString& folder)
{
    if (!folder.isEmpty())
        m_roots.append({folder, false});
    return *this;
}

bool FileGroupScope::Contains(const QString& path) const
{
    qulonglong device = 0, inode = 0;
    if (!identityOf(path, &device, &inode))
        return false;
    for (const Root& root : m_roots) {
        qulonglong d = 0, i = 0;
        if (!identityOf(root.path, &d, &i))
            continue;
        if ((d == device && i == inode) || (root.tree && liesBelow(path, d, i)))
            return true;
    }
    return false;
}

void SetFileGroupTeller(FileGroupTeller teller) { g_teller.store(teller); }

bool RecoverFileGroups(const QString& folder) { return RecoverFileGroups(folder, FileGroupScope({folder})); }

bool RecoverFileGroups(const QString& folder, const FileGroupScope& scope)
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
        // A group is this program's only where its marker here is; one
        // that a running program holds is that one's.
        const int held = takeFreeMarker(here + markerName(id));
        if (held < 0)
            continue;
        QString home;
        if (ownMarkerHome(held, &home))
            ok = recoverGroup(here, id, home, scope) && ok;
        ::close(held);
    }
    return ok;
}

bool IsAbandonedStagingFolderName(const QString& name)
{
    const QString prefix = QLatin1String(kTransientPrefix);
    if (!name.startsWith(prefix))
        return false;
    const QStringView rest = QStringView(name).mid(prefix.size());
    // MakeStagingFolder's: the kind and six letters or digits.
    for (const char* kind : {"resize-", "open-", "saveas-", "copy-"}) {
        const QLatin1String k(kind);
        if (rest.startsWith(k))
            return rest.size() == k.size() + 6 && allOf(rest.mid(k.size()), isLetterOrDigit);
    }
    // A working copy being deleted: "closed-<name>_<n>.tmp-<n>".
    const QLatin1String closed("closed-");
    if (!rest.startsWith(closed))
        return false;
    const qsizetype dash = rest.lastIndexOf(u'-');
    const QStringView copy = rest.mid(closed.size(), dash - closed.size());
    const qsizetype underscore = copy.lastIndexOf(u'_');
    return dash > closed.size() && allOf(rest.mid(dash + 1), isDigit) && copy.endsWith(QLatin1String(".tmp")) &&
           underscore > 0 && allOf(copy.mid(underscore + 1).chopped(4), isDigit);
}

bool SweepAbandonedEntries(const QString& folder) { return SweepAbandonedEntries(folder, FileGroupScope({folder})); }

bool SweepAbandonedEntries(const QString& folder, const FileGroupScope& scope)
{
    const QString here = withSlash(folder);
    if (!QFileInfo(here).isDir())
        return true;
    bool ok = RecoverFileGroups(here, scope);
    for (const QString& name : ListFolder(here, ListAll)) {
        const QString path = here + name;
        if (!ownedByThisUser(path))
            continue;
        const QFileInfo info(path);
        if (info.isDir()) {
            if (IsAbandonedStagingFolderName(name) && FolderLock::IsFree(path))
                ok = DeleteFolder(path, here.chopped(1)).ok && ok;
        } else if (isAbandonedFileName(name)) {
            // A file being written is held by its writer.
            RemoveUnheldFile(path);
        }
    }
    return ok;
}

} // namespace fw

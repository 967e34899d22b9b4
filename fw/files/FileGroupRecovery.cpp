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
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !IsThisUsersEntry(st)) {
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

// The folder `levels` levels above `folder` (ending in "/"), by its path;
// empty when there is no such folder.
QString folderAbove(const QString& folder, qulonglong levels)
{
    QStringList parts = QDir::cleanPath(folder).split(u'/', Qt::SkipEmptyParts);
    if (levels > qulonglong(parts.size()))
        return {};
    parts.resize(parts.size() - qsizetype(levels));
    return withSlash(u'/' + parts.join(u'/'));
}

// How a marker names the folder of its group's journal.
enum class MarkerHome {
    Path,  // by its path, as the earlier layout names it in every folder
    Up,    // so many levels above the marker's folder
    Away,  // by its path, a folder that is not above the marker's
};

// Whether the open marker of the folder `here` holds what this program
// writes into one: the folder of its group's journal (*home), by its path
// or as so many levels above `here`, or nothing yet (a marker cut short
// before its line; *home empty).
bool ownMarkerHome(int fd, const QString& here, QString* home, MarkerHome* how = nullptr)
{
    QByteArray bytes(kLargestMarker + 1, Qt::Uninitialized);
    const ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    home->clear();
    if (n == 0)
        return true;
    if (n < 0 || n > kLargestMarker)
        return false;
    bytes.truncate(n);
    if (!bytes.endsWith('\n'))
        return false;
    const bool up = bytes.startsWith("up ");
    const bool away = bytes.startsWith("away ");
    if (!up && !away && !bytes.startsWith("home "))
        return false;
    if (how)
        *how = up ? MarkerHome::Up : away ? MarkerHome::Away : MarkerHome::Path;
    const qsizetype head = bytes.indexOf(' ') + 1;
    const QByteArray word = bytes.mid(head, bytes.size() - head - 1);
    if (word.isEmpty() || word.contains(' ') || word.contains('\n'))
        return false;
    if (up) {
        qulonglong levels = 0;
        bool ok = false;
        levels = word.toULongLong(&ok);
        if (!ok || word != QByteArray::number(levels))
            return false;
        *home = folderAbove(here, levels);
        return !home->isEmpty();
    }
    const QString path = FromJournalWord(word);
    if (!cleanAbsolutePath(path))
        return false;
    *home = withSlash(path);
    return true;
}

QString folderOfEntry(const QString& path) { return path.left(path.lastIndexOf(u'/') + 1); }

bool isOwnMarker(const QString& path)
{
    const int fd = openOwnPlainFile(path);
    if (fd < 0)
        return false;
    QString home;
    const bool own = ownMarkerHome(fd, folderOfEntry(path), &home);
    ::close(fd);
    return own;
}

bool removeEntry(const QString& path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

// The staged files of group `id` in `folder`, by name.
QStringList stagedIn(const QString& folder, const QString& id)
{
    QStringList staged;
    for (const QString& name : ListFolder(folder, ListFiles)) {
        QString of;
        if (classify(name, &of) == GroupName::Staged && of == id)
            staged.append(name);
    }
    return staged;
}

// Removes the staged files of group `id` from `folder`, then its marker:
// only under a marker of this program's.
bool rollBack(const QString& folder, const QString& id)
{
    const QString marker = folder + markerName(id);
    if (!isOwnMarker(marker))
        return !entryExists(marker);
    bool ok = true;
    for (const QString& name : stagedIn(folder, id))
        ok = removeEntry(folder + name) && ok;
    return removeEntry(marker) && ok;
}

struct Journal {
    QList<JournalFolder> folders;
    // Per folder: found where the journal names it, and one the scope
    // holds.
    QList<bool> reached;
    QList<JournalEntry> entries;
    // Per entry: a rename whose staged file is no longer there, so carried
    // out before the kill.
    QList<bool> done;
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

// The refusal a problem of the journal or a staged file `path` gives.
FileGroupRefusal refusalOf(OwnFileProblem problem)
{
    switch (problem) {
    case OwnFileProblem::OtherUser: return FileGroupRefusal::OtherUsersFile;
    case OwnFileProblem::OtherNames: return FileGroupRefusal::OtherNames;
    case OwnFileProblem::OthersCanWrite: return FileGroupRefusal::OthersCanWrite;
    default: return FileGroupRefusal::NotPlainFile;
    }
}

// Reads a journal and finds its folders where they now are: those at or
// below the journal's folder from there, any other by its path while it has
// the identity the journal gives. The first reason not to carry it out is
// kept; what it says is read to its end all the same, so that what it had
// carried out before a kill can be told.
class JournalParser {
public:
    JournalParser(const QString& home, const QString& id, const FileGroupScope& scope, Journal* j)
        : m_home(home), m_id(id), m_scope(scope), m_j(j)
    {
    }
    ~JournalParser()
    {
        if (m_homeFd >= 0)
            ::close(m_homeFd);
    }
    JournalParser(const JournalParser&) = delete;
    JournalParser& operator=(const JournalParser&) = delete;

    JournalRead Read(Refusal* refusal);

private:
    void refuse(FileGroupRefusal why, const QString& name)
    {
        if (!m_refused)
            m_refusal = {why, name};
        m_refused = true;
    }
    bool groupLine(const QByteArray& line);
    bool folderLine(const QByteArray& line);
    void addFolder(const JournalFolder& f, bool found);
    bool atOrBelowOwnFolderOnItsDisk(const JournalFolder& f) const;
    bool entryLine(const QByteArray& line);

    const QString m_home;
    const QString m_id;
    const FileGroupScope& m_scope;
    Journal* m_j;
    bool m_absoluteLayout = false;
    // Of the earlier layout: the journal's folder is no longer the one it
    // was written in, or not where it was (moved, renamed or copied), and
    // the path it was written at.
    bool m_moved = false;
    QString m_writtenAt;
    int m_homeFd = -1;
    // The journal lies on a disk that keeps no permissions (its device):
    // anyone may have written it there.
    bool m_onDiskWithoutPermissions = false;
    dev_t m_device = 0;
    bool m_refused = false;
    Refusal m_refusal;
};

bool JournalParser::groupLine(const QByteArray& line)
{
    const QList<QByteArray> group = line.split(' ');
    if (group.size() != (m_absoluteLayout ? 4 : 2) || group[0] != "group" || group[1] != m_id.toLatin1())
        return false;
    if (m_absoluteLayout) {
        qulonglong device = 0, inode = 0, hereDevice = 0, hereInode = 0;
        if (!readNumber(group[2], &device) || !readNumber(group[3], &inode))
            return false;
        m_moved = !identityOf(m_home, &hereDevice, &hereInode) || device != hereDevice || inode != hereInode;
    }
    m_homeFd = ::open(QFile::encodeName(m_home).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return true;
}

// Whether the folder is the journal's own or lies below it, reached from
// there through no link, on the journal's own file system.
bool JournalParser::atOrBelowOwnFolderOnItsDisk(const JournalFolder& f) const
{
    if (m_homeFd < 0 || (!f.isBelow && !f.path.startsWith(m_home)))
        return false;
    const int fd = openFolderBelow(m_homeFd, f.isBelow ? f.below : f.path.mid(m_home.size()));
    struct stat st;
    const bool own = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == m_device;
    if (fd >= 0)
        ::close(fd);
    return own;
}

void JournalParser::addFolder(const JournalFolder& f, bool found)
{
    bool reached = found;
    if (!found)
        refuse(FileGroupRefusal::FolderGone, f.path);
    else if (!m_scope.Contains(f.path)) {
        refuse(FileGroupRefusal::FolderOutside, f.path);
        reached = false;
    } else if (m_onDiskWithoutPermissions && !atOrBelowOwnFolderOnItsDisk(f)) {
        // Anyone may have written it: it may reach nothing beyond its own
        // folder (another user's files in a home folder, say).
        refuse(FileGroupRefusal::OffItsFolder, f.path);
        reached = false;
    }
    m_j->folders.append(f);
    m_j->reached.append(reached);
}

// A folder line: "below <path>" ("." for the journal's own folder, which
// comes first) or "folder <device> <inode> <path>"; in the earlier layout
// only the second, the journal's own folder first.
bool JournalParser::folderLine(const QByteArray& line)
{
    const QList<QByteArray> parts = line.split(' ');
    const bool first = m_j->folders.isEmpty();
    JournalFolder f;
    if (parts.size() == 2 && parts[0] == "below" && !m_absoluteLayout) {
        if ((parts[1] == ".") != first)
            return false;
        f.isBelow = true;
        f.below = first ? QString() : FromJournalWord(parts[1]) + u'/';
        if (!plainBelowPath(f.below))
            return false;
    } else if (parts.size() == 4 && parts[0] == "folder") {
        if (!readNumber(parts[1], &f.device) || !readNumber(parts[2], &f.inode))
            return false;
        f.path = FromJournalWord(parts[3]);
        if (!cleanAbsolutePath(f.path))
            return false;
        f.path = withSlash(f.path);
        if (m_absoluteLayout && first) {
            // The journal's own folder: where it was written, and where
            // it is now.
            m_writtenAt = f.path;
            // Renamed, it keeps its identity, but not its path.
            m_moved = m_moved || !sameFolder(f.path, m_home);
            if (m_moved) {
                f = JournalFolder{};
                f.isBelow = true;
            }
        } else if (m_absoluteLayout && m_moved && f.path.startsWith(m_writtenAt)) {
            // Below the journal's folder, which was moved or copied: it
            // went with it.
            f = JournalFolder{QString(), true, f.path.mid(m_writtenAt.size())};
        } else if (first) {
            return false;
        }
    } else {
        return false;
    }
    if (f.isBelow) {
        f.path = m_home + f.below;
        const int fd = m_homeFd < 0 ? -1 : openFolderBelow(m_homeFd, f.below);
        if (fd >= 0)
            ::close(fd);
        addFolder(f, fd >= 0);
        return true;
    }
    qulonglong device = 0, inode = 0;
    addFolder(f, identityOf(f.path, &device, &inode) && device == f.device && inode == f.inode &&
                     !QFileInfo(QDir::cleanPath(f.path)).isSymLink());
    return true;
}

// An entry line of group `id`: only names of this group's own staging,
// onto plain names that are not this program's transient ones; what it
// puts in place is a plain file of this user's alone.
bool JournalParser::entryLine(const QByteArray& line)
{
    const QList<QByteArray> parts = line.split(' ');
    qulonglong folder = 0;
    const bool rename = parts.size() == 4 && parts[0] == "R";
    if (!(rename || (parts.size() == 3 && parts[0] == "D")) || !readNumber(parts[1], &folder) ||
        folder >= qulonglong(m_j->folders.size()))
        return false;
    JournalEntry e;
    e.folder = int(folder);
    e.target = FromJournalWord(parts.last());
    e.staged = rename ? FromJournalWord(parts[2]) : QString();
    QString of;
    if (!plainName(e.target) || IsTransientFileName(e.target) ||
        (rename && (classify(e.staged, &of) != GroupName::Staged || of != m_id)))
        return false;
    bool done = false;
    if (rename && m_j->reached[e.folder]) {
        struct stat st;
        const QString staged = m_j->folders[e.folder].path + e.staged;
        if (::lstat(QFile::encodeName(staged).constData(), &st) != 0)
            done = entryExists(m_j->folders[e.folder].path + e.target);
        else if (const OwnFileProblem problem = stagedFileProblem(st); problem != OwnFileProblem::None)
            refuse(refusalOf(problem), staged);
    }
    m_j->entries.append(e);
    m_j->done.append(done);
    return true;
}

// Reads the journal of group `id` in the folder `home` line by line, its
// head first: its folders and entries, and whether it may be carried out,
// else why not.
JournalRead JournalParser::Read(Refusal* refusal)
{
    const QString path = m_home + journalName(m_id);
    JournalLineReader reader(path, {kJournalHead, kAbsoluteJournalHead}, kLargestJournal,
                             JournalLineReader::Open::AnyPlainFile);
    const OwnFileProblem problem = reader.Problem();
    *refusal = {FileGroupRefusal::NotWhole, QString()};
    if (problem == OwnFileProblem::Missing)
        return JournalRead::NotOurs;
    if (problem == OwnFileProblem::Link || problem == OwnFileProblem::NoPlainFile) {
        *refusal = {FileGroupRefusal::NoPlainJournal, path};
        return JournalRead::Refused;
    }
    if (problem == OwnFileProblem::TooLarge || problem == OwnFileProblem::Unreadable)
        return JournalRead::Refused;
    if (!reader.IsJournal())
        return JournalRead::NotOurs;
    if (problem != OwnFileProblem::None)
        refuse(refusalOf(problem), path);
    m_device = reader.Device();
    m_onDiskWithoutPermissions = OwnerAndModesFixedByMount(m_device);
    m_absoluteLayout = reader.Head() == kAbsoluteJournalHead;
    // Nothing of a journal that is not whole is told: it never was the
    // commit.
    const auto notWhole = [&] {
        m_j->entries.clear();
        m_j->done.clear();
        return JournalRead::Refused;
    };
    QByteArray line;
    if (!reader.Next(&line))
        return notWhole();
    if (!IsOwnJournalWriterLine(line))
        refuse(FileGroupRefusal::OtherFolder, m_home);
    if (!reader.Next(&line) || !groupLine(line))
        return notWhole();
    while (reader.Next(&line)) {
        if ((line.startsWith("folder ") || line.startsWith("below ")) && m_j->entries.isEmpty()) {
            if (!folderLine(line))
                return notWhole();
            continue;
        }
        if (line.startsWith("END ")) {
            const bool whole = !m_j->folders.isEmpty() && line.mid(4) == QByteArray::number(m_j->entries.size()) &&
                               !reader.Next(&line) && reader.AtWholeEnd();
            if (!whole)
                return notWhole();
            if (m_refused)
                *refusal = m_refusal;
            return m_refused ? JournalRead::Refused : JournalRead::Whole;
        }
        if (!entryLine(line))
            return notWhole();
    }
    return notWhole();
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
    for (qsizetype i = 0; i < j.folders.size(); ++i)
        if (j.reached[i] && isOwnMarker(j.folders[i].path + markerName(id)))
            removeEntry(j.folders[i].path + markerName(id));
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
        tell({FileGroupOutcome::What::Finished, home, {}, {}, {}, {}, {}});
        return ok;
    }
    const QString aside = setJournalAside(home, id);
    if (aside.isEmpty())
        return false;
    dropMarkers(j, home, id);
    FileGroupOutcome outcome{FileGroupOutcome::What::SetAside, home, aside, home, {}, {}, {}};
    if (failed >= 0) {
        const JournalEntry& e = j.entries[failed];
        outcome.name = j.folders[e.folder].path + e.target;
        outcome.staged = e.staged.isEmpty() ? QString() : j.folders[e.folder].path + e.staged;
    }
    tell(outcome);
    return false;
}

// The files a journal that is not carried out had put in place before the
// kill: the renames up to the last one done (the entries are carried out in
// their order), each by its path.
QStringList filesMadeNew(const Journal& j)
{
    const qsizetype last = j.done.lastIndexOf(true);
    QStringList made;
    for (qsizetype i = 0; i <= last; ++i)
        if (j.done[i])
            made.append(j.folders[j.entries[i].folder].path + j.entries[i].target);
    return made;
}

// Finishes (or, when its journal may not be carried out, drops) the group
// `id` whose journal lies in `home`; the caller holds its marker there.
bool finishGroup(const QString& home, const QString& id, const FileGroupScope& scope)
{
    Journal j;
    Refusal refusal;
    switch (JournalParser(home, id, scope, &j).Read(&refusal)) {
    case JournalRead::Whole:
        return carryOut(j, home, id);
    case JournalRead::NotOurs:
        // No journal of this program's: the group was never committed.
        return rollBack(home, id);
    case JournalRead::Refused:
        break;
    }
    const QStringList made = filesMadeNew(j);
    if (!made.isEmpty()) {
        // Carried out in part before the kill: neither state is whole, and
        // undoing it is not possible. The journal and the new contents not
        // yet in place stay, and the user is told which files are new.
        const QString aside = setJournalAside(home, id);
        if (aside.isEmpty())
            return false;
        dropMarkers(j, home, id);
        tell({FileGroupOutcome::What::CutShort, home, aside, refusal.name, {}, refusal.why, made});
        return false;
    }
    if (!removeEntry(home + journalName(id)))
        return false;
    SyncFolderEntries(home);
    tell({FileGroupOutcome::What::Refused, home, home + journalName(id), refusal.name, {}, refusal.why, {}});
    bool ok = true;
    for (qsizetype i = 0; i < j.folders.size(); ++i)
        if (j.reached[i] && !sameFolder(j.folders[i].path, home))
            ok = rollBack(j.folders[i].path, id) && ok;
    return rollBack(home, id) && ok;
}

// The nearest folder above `here` that holds the marker or the journal of
// group `id`; empty when none does.
QString folderAboveHolding(const QString& here, const QString& id)
{
    for (qulonglong levels = 1;; ++levels) {
        const QString above = folderAbove(here, levels);
        if (above.isEmpty())
            return {};
        if (entryExists(above + markerName(id)) || entryExists(above + journalName(id)))
            return above;
        if (above == QLatin1String("/"))
            return {};
    }
}

// The group `id` of the folder `here`, whose marker the caller holds and
// which names `home` as the folder of its journal (`how`).
bool recoverGroup(const QString& here, const QString& id, const QString& home, MarkerHome how,
                  const FileGroupScope& scope)
{
    if (entryExists(here + journalName(id))) {
        // A journal here is this folder's own group, carried out only where
        // groups of this use may lie.
        return !scope.Contains(here) || finishGroup(here, id, scope);
    }
    if (home.isEmpty() || sameFolder(home, here))
        return rollBack(here, id);
    if (!entryExists(home + journalName(id))) {
        if (QFileInfo(home).isDir() || how == MarkerHome::Up)
            // The group never was committed, or was finished there.
            return rollBack(here, id);
        // The folder of its journal is gone from where the marker says: it
        // was moved or renamed. A marker of the earlier layout names it by
        // its path also in the folders below it, which went with it.
        const QString above = how == MarkerHome::Path ? folderAboveHolding(here, id) : QString();
        if (!above.isEmpty())
            return recoverGroup(here, id, above, MarkerHome::Up, scope);
        // Elsewhere, it took its journal along, if it had one: what is
        // staged here stays for that journal, which the next use of its
        // folder carries out.
        return !stagedIn(here, id).isEmpty() || rollBack(here, id);
    }
    // The journal lies in another folder: the group is finished from here
    // only when that folder is one of this use's, and its marker there is
    // this program's and held by no running program.
    if (!scope.Contains(home))
        return true;
    const int homeHeld = takeFreeMarker(home + markerName(id));
    if (homeHeld < 0)
        return true;
    QString itsHome;
    const bool ok = !ownMarkerHome(homeHeld, home, &itsHome) || finishGroup(home, id, scope);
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
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && IsThisUsersEntry(st) &&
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
        MarkerHome how = MarkerHome::Path;
        if (ownMarkerHome(held, here, &home, &how))
            ok = recoverGroup(here, id, home, how, scope) && ok;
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

/*
 * Replaces and deletes several files as one group, which a journal lets a recovery finish after a
 * kill. Write, Copy and Produce put new contents under staged names beside their targets, and
 * Remove only records a deletion; addFolder leaves a locked marker in each folder used. Commit
 * flushes the staged files, writes the journal into the first folder and lets applyEntries rename
 * and delete, before journal and markers go. Until the journal is written Abandon undoes the
 * group; afterwards it does nothing. Entries name folders by index, so m_folders only grows until
 * release clears it.
 */
#include "fw/files/FileGroup.h"

#include "fw/base/LayerText.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FileGroupFormat.h"
#include "fw/files/FileJournal.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace file_group {

QString withSlash(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

// Tells a group's files by name alone: the prefix and an id make a marker, the journal suffix
// after the id a journal, a dash and a number after it a staged file. `id` is set only when the
// answer is not None.
GroupName classify(const QString& name, QString* id)
{
    if (!name.startsWith(kPrefix))
        return GroupName::None;
    QStringView rest = QStringView(name).mid(kPrefix.size());
    GroupName kind = GroupName::Marker;
    if (rest.endsWith(kJournalSuffix)) {
        rest.chop(kJournalSuffix.size());
        kind = GroupName::Journal;
    } else if (const qsizetype dash = rest.indexOf(u'-'); dash >= 0) {
        // The staged file's number, as the commit counts them.
        const QStringView number = rest.mid(dash + 1);
        // A number is taken only as QString::number writes it: "0" and "12" pass, "012" and "" do
        // not. Nine digits at most keep the value within an int.
        if (number.isEmpty() || number.size() > 9 || (number.size() > 1 && number.front() == u'0'))
            return GroupName::None;
        for (const QChar c : number)
            if (c < u'0' || c > u'9')
                return GroupName::None;
        rest.truncate(dash);
        kind = GroupName::Staged;
    }
    // A process number and a random number, both in base 36.
    if (rest.isEmpty() || rest.size() > 26)
        return GroupName::None;
    for (const QChar c : rest)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')))
            return GroupName::None;
    *id = rest.toString();
    return kind;
}

// Such a name stays inside the folder it is joined to. A slash or ".." would lead out of it, and a
// null character would cut the name short in a system call.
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

// Folder lines come first, and an entry names its folder by the position of that line, from 0; the
// order of `folders` must therefore match the indexes in `entries`. An entry without a staged name
// becomes a D line, any other an R line. With one of each the last line is "END 2".
QByteArray journalBytes(const QString& id, const QList<JournalFolder>& folders, const QList<JournalEntry>& entries)
{
    QByteArray out = kJournalHead + '\n' + JournalWriterLine() + '\n';
    out += "group " + id.toLatin1() + '\n';
    for (const JournalFolder& f : folders) {
        // The last slash of `below` is dropped in the journal, so "a/b/" goes in as "a/b"; the
        // journal's own folder, whose `below` is empty, is written as a dot.
        if (f.isBelow)
            out += "below " + (f.below.isEmpty() ? QByteArray(".") : JournalWord(f.below.chopped(1))) + '\n';
        else
            out += "folder " + QByteArray::number(f.device) + ' ' + QByteArray::number(f.inode) + ' ' +
                   JournalWord(f.path) + '\n';
    }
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

// Says from inside a marked folder where the journal's folder is. Below it, the slashes of `below`
// count the levels to climb: "a/b/" gives "up 2", and the journal's own folder "up 0". Elsewhere
// the path itself is written.
QByteArray markerBytes(const JournalFolder& folder, const QString& journalFolder)
{
    if (folder.isBelow)
        return "up " + QByteArray::number(folder.below.count(u'/')) + '\n';
    return "away " + JournalWord(journalFolder) + '\n';
}

// Accepts the form addFolder makes: empty, or plain names that each end in a slash. "a/b/" passes;
// "a/b" lacks the last slash, and "a//b/" and "/" hold an empty name.
bool plainBelowPath(const QString& below)
{
    if (below.isEmpty())
        return true;
    if (!below.endsWith(u'/'))
        return false;
    const QStringList parts = below.chopped(1).split(u'/');
    // Far deeper than any folder this program makes groups in.
    if (parts.size() > 64)
        return false;
    for (const QString& part : parts)
        if (!plainName(part))
            return false;
    return true;
}

// Walks down one name at a time, so that a link at any level stops it, not just one at the end. It
// works on a duplicate: `fd` stays open for the caller, who must also close the descriptor
// returned. An empty `below` gives just the duplicate.
int openFolderBelow(int fd, const QString& below)
{
    int at = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    for (const QString& part : below.split(u'/', Qt::SkipEmptyParts)) {
        if (at < 0)
            break;
        const int next =
            ::openat(at, QFile::encodeName(part).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(at);
        at = next;
    }
    return at;
}

OwnFileProblem stagedFileProblem(const struct stat& st) { return OwnFileProblemOf(st, true); }

namespace {

// `text` of `path` and the reason of the call that just failed.
QString errnoText(LayerText text, const QString& path)
{
    // Reads errno, so it has to come directly after the failed call, before a close or unlink can
    // change it.
    return TextOf(text, {path, SystemReasonText(ReasonOfFailure(errno))});
}

// Opens the folder of a journal, never through a link at its end: one at
// or below the journal's folder from there (`home`, the journal's folder
// open), any other only while it is the folder the journal names; -1
// otherwise.
int openJournalFolder(const JournalFolder& f, int home)
{
    if (f.isBelow) {
        if (f.below.isEmpty())
            return ::open(QFile::encodeName(f.path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // The journal's folder did not open, so nothing below it can be reached. errno is set by
        // hand because applyEntries makes its message from it.
        if (home < 0) {
            errno = ENOENT;
            return -1;
        }
        return openFolderBelow(home, f.below);
    }
    const int fd = ::open(QFile::encodeName(f.path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    // The path alone proves nothing after a move or a remount; device and inode must both match,
    // or the entries would change files in a different folder.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || qulonglong(st.st_dev) != f.device || qulonglong(st.st_ino) != f.inode)) {
        ::close(fd);
        errno = ESTALE;
        return -1;
    }
    return fd;
}

} // namespace

// Carries out the entries in order and goes on after a failure, so that as much as possible is
// done; `error` and `failed` keep the first one, with -1 for a failure that belongs to no entry.
// It may run again over the same entries: a staged file already renamed and a target already gone
// are passed over. Each entry's folder index must be valid for `folders`.
bool applyEntries(const QList<JournalFolder>& folders, const QList<JournalEntry>& entries, QString* error,
                  qsizetype* failed)
{
    QList<int> fds;
    bool ok = true;
    const auto fail = [&](qsizetype entry, const QString& why) {
        if (ok) {
            if (error)
                *error = why;
            if (failed)
                *failed = entry;
        }
        ok = false;
    };
    // The journal's own folder is the first.
    for (const JournalFolder& f : folders) {
        // A folder that fails to open still takes its place as -1, which keeps `fds` in step with
        // `folders`. The first descriptor is the home from which the folders below are opened.
        fds.append(openJournalFolder(f, fds.isEmpty() ? -1 : fds.first()));
        if (fds.last() < 0)
            fail(-1, errnoText(LayerText::CannotOpen, f.path));
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const JournalEntry& e = entries[i];
        const int fd = fds[e.folder];
        const QString shown = folders[e.folder].path + e.target;
        if (fd < 0) {
            fail(i, TextOf(LayerText::CannotOpenFolder, {folders[e.folder].path}));
            continue;
        }
        const QByteArray target = QFile::encodeName(e.target);
        struct stat st;
        if (e.staged.isEmpty()) {
            // A missing target counts as removed, and a folder that now stands at the name is left
            // alone. A link is removed itself, not what it points to.
            if (::fstatat(fd, target.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode) &&
                ::unlinkat(fd, target.constData(), 0) != 0)
                fail(i, errnoText(LayerText::CannotRemove, shown));
            continue;
        }
        const QByteArray staged = QFile::encodeName(e.staged);
        if (::fstatat(fd, staged.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // renamed before a kill
        if (stagedFileProblem(st) != OwnFileProblem::None) {
            fail(i, TextOf(LayerText::StagedFileNotOwn, {folders[e.folder].path + e.staged}));
            continue;
        }
        // Both names are in the same open folder, so the rename swaps the new file in at once: a
        // reader finds the old contents or the new, never a part.
        if (::renameat(fd, staged.constData(), fd, target.constData()) != 0) {
            fail(i, errnoText(LayerText::CannotReplace, shown));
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
    // The folders are flushed once, after the last rename. Commit deletes the journal only when
    // this succeeded; otherwise a power loss could undo renames that no journal describes any
    // more.
    if (!SyncPaths(paths))
        fail(-1, TextOf(LayerText::CannotMakeDurable, {paths.join(QStringLiteral(", "))}));
    return ok;
}

} // namespace file_group

using namespace file_group;

namespace {

std::atomic<FileGroupStepHook> g_stepHook{nullptr};

// Commit reports its stages here in the order "staged", "journal", "applied", "done"; a group that
// fails stops reporting at the stage it reached.
void step(const char* name)
{
    if (const FileGroupStepHook hook = g_stepHook.load())
        hook(name);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A staged file takes the bits of the file it replaces (`mode`; -1: those
// it has), less the write bit for all: the recovery puts in place no file
// that anyone may have changed.
void keepFromOthers(int fd, int mode)
{
    struct stat st;
    if (mode < 0)
        mode = ::fstat(fd, &st) == 0 ? int(st.st_mode & 07777) : 0;
    // A mode of 0666 becomes 0664. The bits are set only where they differ, which also gives back
    // those the umask took at the open: 0664 under a umask of 022 arrives as 0644 and is put right
    // here.
    const mode_t wanted = mode_t(mode) & ~mode_t(S_IWOTH);
    if (::fstat(fd, &st) != 0 || (st.st_mode & 07777) != wanted)
        ::fchmod(fd, wanted);
}

void keepFromOthers(const QString& path, int mode)
{
    // A descriptor open for reading is enough for fchmod, and O_NOFOLLOW keeps a link at this name
    // from passing the change on to another file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        keepFromOthers(fd, mode);
        ::close(fd);
    }
}

// A 64-bit number has at most 13 digits in base 36, so the two together stay within the 26
// characters that classify accepts.
QString newGroupId()
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    return QString::number(qulonglong(::getpid()), 36) + QString::number(qulonglong(random()), 36);
}

} // namespace

void SetFileGroupStepHook(FileGroupStepHook hook) { g_stepHook = hook; }

// Touches nothing on the disk yet. With an empty `journalFolder` the folder of the first target
// becomes the journal's.
FileGroup::FileGroup(const QString& journalFolder)
    : m_journalFolder(journalFolder.isEmpty() ? QString() : withSlash(journalFolder)), m_id(newGroupId())
{
}

// Once the journal is written, the staged files, journal and markers that are left must stay for
// the recovery; only the locks are let go.
FileGroup::~FileGroup()
{
    if (!m_journalWritten)
        Abandon();
    release();
}

// A finished commit clears the folders but keeps the entries, whose indexes then point nowhere;
// the bound check makes the list empty instead of reading past the end.
QStringList FileGroup::Targets() const
{
    QStringList targets;
    for (const Entry& e : m_entries)
        if (e.folder < m_folders.size())
            targets.append(m_folders[e.folder].path + e.target);
    return targets;
}

// Returns the index of the folder, or -1 with `error` set. `path` must end in a slash, since names
// are appended to it directly and paths are compared as text.
int FileGroup::addFolder(const QString& path, QString* error)
{
    for (qsizetype i = 0; i < m_folders.size(); ++i)
        if (m_folders[i].path == path)
            return int(i);
    Folder f;
    f.path = path;
    // A folder, not a link to one.
    f.identity = FolderIdentity::Of(path);
    if (!f.identity.IsValid()) {
        setError(error, TextOf(LayerText::NoFolder, {path}));
        return -1;
    }
    if (m_journalFolder.isEmpty())
        m_journalFolder = path;
    // The journal's folder is the first folder of the group, so that its
    // marker is there before any other.
    if (m_folders.isEmpty() && path != m_journalFolder && addFolder(m_journalFolder, error) < 0)
        return -1;
    // A folder at or below the journal's goes wherever that one goes.
    f.isBelow = path.startsWith(m_journalFolder);
    // The closing slashes make this a test of whole names: "/a/bc/" does not count as below
    // "/a/b/". For a journal in "/a/", the folder "/a/b/c/" gets "b/c/".
    if (f.isBelow)
        f.below = path.mid(m_journalFolder.size());
    // The marker exists, held, before anything of the group is staged in
    // its folder; one a sweep took between the open and the lock is made
    // again.
    const QByteArray marker = QFile::encodeName(path + markerName(m_id));
    const QByteArray content = markerBytes({path, f.isBelow, f.below, f.identity.device, f.identity.inode}, m_journalFolder);
    for (int attempt = 0; attempt < 10 && f.lock < 0; ++attempt) {
        const int fd = ::open(marker.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            setError(error, errnoText(LayerText::CannotWriteIn, path));
            return -1;
        }
        struct stat st;
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        // A link count of 0 means the name was deleted before the lock was held. A lock on such a
        // file shows nobody that the folder is in use, so another marker is made.
        if (rc != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        if (::write(fd, content.constData(), size_t(content.size())) != ssize_t(content.size())) {
            setError(error, errnoText(LayerText::CannotWriteIn, path));
            ::unlink(marker.constData());
            ::close(fd);
            return -1;
        }
        // The open descriptor is the lock: closing it gives the lock up, so it is kept until
        // release.
        f.lock = fd;
    }
    if (f.lock < 0) {
        setError(error, TextOf(LayerText::CannotWriteInFolder, {path}));
        return -1;
    }
    m_folders.append(f);
    return int(m_folders.size() - 1);
}

// Checks that `target` may be replaced or deleted and enters its folder in the group. `name` gets
// the last part of the path; the result is the folder's index or -1.
int FileGroup::folderFor(const QString& target, QString* name, QString* error)
{
    const QFileInfo info(target);
    *name = info.fileName();
    if (!plainName(*name) || IsTransientFileName(*name)) {
        setError(error, TextOf(LayerText::CannotBeReplaced, {target}));
        return -1;
    }
    // A link to a folder is let through, because the rename or unlink acts on the link itself.
    if (info.isDir() && !info.isSymLink()) {
        setError(error, TextOf(LayerText::IsAFolder, {target}));
        return -1;
    }
    // A file this user may not replace is read-only; where its folder takes
    // no new files (no right to write it, a read-only file system) the
    // folder is said with the system's reason instead.
    const QString folder = withSlash(info.absolutePath());
    if (info.exists() && WhyFolderTakesNoNewFiles(folder) == kNoReason && IsReadOnlyFile(target)) {
        setError(error, TextOf(LayerText::FileReadOnly, {target}));
        return -1;
    }
    return addFolder(folder, error);
}

// The common start of Write, Copy and Produce. A number is used up even when the staging then
// fails, so a later file does not meet the leftovers of an earlier one.
bool FileGroup::stageChecked(const QString& target, int* folder, QString* name, QString* staged, QString* error)
{
    if (m_journalWritten) {
        setError(error, TextOf(LayerText::GroupCommitted));
        return false;
    }
    *folder = folderFor(target, name, error);
    if (*folder < 0)
        return false;
    *staged = stagedPrefix(m_id) + QString::number(m_nextStaged++);
    return true;
}

// The target stays as it is until Commit. The entry is added only once the staged file is written
// and closed without an error, so Commit sees no partial file.
bool FileGroup::Write(const QString& target, const QByteArray& bytes, QString* error)
{
    int folder;
    QString name, staged;
    if (!stageChecked(target, &folder, &name, &staged, error))
        return false;
    const QString path = m_folders[folder].path + staged;
    struct stat old;
    const QByteArray to = QFile::encodeName(target);
    // A replaced file's bits, else those the umask gives a new file.
    const int mode = ::stat(to.constData(), &old) == 0 && S_ISREG(old.st_mode) ? int(old.st_mode & 07777) : -1;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          mode < 0 ? 0666 : mode_t(mode));
    bool ok = fd >= 0;
    if (ok)
        keepFromOthers(fd, mode);
    for (qint64 done = 0; ok && done < bytes.size();) {
        const ssize_t w = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (w < 0 && errno == EINTR)
            continue;
        // A write that takes 0 bytes counts as a failure, or the loop might never end.
        ok = w > 0;
        done += w > 0 ? w : 0;
    }
    // Some file systems report a failed write only at the close, so its result counts too.
    if (fd >= 0 && ::close(fd) != 0)
        ok = false;
    if (!ok) {
        setError(error, errnoText(LayerText::CannotWrite, target));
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
    const QString path = m_folders[folder].path + staged;
    // The flush is put off because Commit flushes the staged files together before it writes the
    // journal.
    if (!CopyFileTo(source, path, error, Durability::Deferred))
        return false;
    keepFromOthers(path, -1);
    m_entries.append({folder, staged, name});
    return true;
}

// `writer` gets the staged path, not the target, and must leave a plain file exactly there; if it
// returns true without one, that is a failure too.
bool FileGroup::Produce(const QString& target, const std::function<bool(const QString&)>& writer, QString* error)
{
    int folder;
    QString name, staged;
    if (!stageChecked(target, &folder, &name, &staged, error))
        return false;
    const QString path = m_folders[folder].path + staged;
    if (!writer(path) || !QFileInfo(path).isFile()) {
        setError(error, TextOf(LayerText::CannotWriteFile, {target}));
        QFile::remove(path);
        return false;
    }
    struct stat old;
    keepFromOthers(path, ::stat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode)
                             ? int(old.st_mode & 07777)
                             : -1);
    m_entries.append({folder, staged, name});
    return true;
}

// Only records the deletion, as an entry with an empty staged name. The target need not exist, but
// its folder must, and it gets a marker like any other.
bool FileGroup::Remove(const QString& target, QString* error)
{
    if (m_journalWritten) {
        setError(error, TextOf(LayerText::GroupCommitted));
        return false;
    }
    QString name;
    const int folder = folderFor(target, &name, error);
    if (folder < 0)
        return false;
    m_entries.append({folder, QString(), name});
    return true;
}

// False has two meanings: before the journal is written the group has been undone, while after it
// some targets may have changed already and the journal stands for the rest. A group whose journal
// was written cannot be used again.
bool FileGroup::Commit(QString* error)
{
    if (m_journalWritten) {
        setError(error, TextOf(LayerText::GroupCommitted));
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
    int durableWhy = 0;
    if (!SyncPaths(durable, &durableWhy)) {
        NoteFileFailure(m_folders[0].path, durableWhy);
        setError(error, TextOf(LayerText::NewFilesNotDurable, {m_folders[0].path}));
        Abandon();
        return false;
    }
    step("staged");
    // A folder moved away, or replaced by another folder or a link, since
    // its files were staged: nothing goes into what stands at its place.
    for (const Folder& f : m_folders) {
        if (const int why = WhyNotTheSameFolder(f.path, f.identity)) {
            NoteFileFailure(f.path, why);
            if (error)
                *error = TextOf(LayerText::GroupFolderReplaced, {f.path});
            Abandon();
            return false;
        }
    }

    // Copied in the order of m_folders, because the entries keep their indexes.
    QList<JournalFolder> folders;
    for (const Folder& f : m_folders)
        folders.append({f.path, f.isBelow, f.below, f.identity.device, f.identity.inode});
    QList<JournalEntry> entries;
    for (const Entry& e : m_entries)
        entries.append({e.folder, e.staged, e.target});
    const Folder& home = m_folders[0];
    QString why;
    if (!WriteJournalFile(home.path + journalName(m_id), journalBytes(m_id, folders, entries), &why)) {
        setError(error, why);
        Abandon();
        return false;
    }
    // From here Abandon and the destructor no longer delete staged files, which the journal now
    // needs.
    m_journalWritten = true;
    step("journal");
    if (!applyEntries(folders, entries, error))
        return false; // finished by the next recovery
    step("applied");
    const QByteArray journal = QFile::encodeName(home.path + journalName(m_id));
    // The reason as the failing call gave it.
    int removedWhy = ::unlink(journal.constData()) != 0 ? ReasonOfFailure(errno) : 0;
    // The deletion of the journal is flushed before the markers go. A journal that came back after
    // a power loss could be applied again, and its D lines would delete files made since under
    // those names.
    if (removedWhy != 0 || !SyncFolderEntries(home.path, &removedWhy)) {
        NoteFileFailure(QFile::decodeName(journal), removedWhy);
        setError(error, TextOf(LayerText::CannotRemove, {QFile::decodeName(journal), SystemReasonText(removedWhy)}));
        return false;
    }
    step("done");
    for (const Folder& f : m_folders)
        ::unlink(QFile::encodeName(f.path + markerName(m_id)).constData());
    release();
    return true;
}

// Deletes staged files before markers, so that a marker stands as long as there is something of
// the group in its folder. The entries need m_folders for their paths, hence release comes last.
// The group is empty afterwards and can be filled anew under the same id.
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

// Closing the markers gives up their locks. Folder indexes handed out earlier are void after this.
void FileGroup::release()
{
    for (Folder& f : m_folders) {
        if (f.lock >= 0)
            ::close(f.lock);
        f.lock = -1;
    }
    m_folders.clear();
}

} // namespace fw

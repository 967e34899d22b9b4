// The working copy: opening a project copies its saved folder to
// "<name>_<n>.tmp" beside it and loads the project file from there; every
// later read and write of the open project goes to the copy. Backups of
// projects of another version go to the documents folder.
#include "project/CProjectManager.h"

#include "app/core/CMainWindowLink.h"
#include "app/core/OutputSink.h"
#include "app/core/TextTable.h"
#include "fw/base/WorkPoint.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FileGroup.h"
#include "fw/files/FileJournal.h"
#include "fw/files/FolderListing.h"
#include "fw/files/FolderLock.h"
#include "fw/files/FolderTree.h"
#include "fw/files/SmallFile.h"
#include "fw/files/WholeFolder.h"
#include "fw/text/StrToL.h"
#include "fw/ui/DialogHook.h"
#include "project/CProjectFileSync.h"
#include "project/FileGroupTelling.h"
#include "project/ProjectStamp.h"
#include "project/ProjectTexts.h"
#include "project/SavedFolderStamp.h"
#include "project/WorkingCopyNote.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kTmpSuffix = QStringLiteral(".tmp");
// The stamp of the saved folder a working copy was opened from (or last
// saved into); a transient name, so no copy or synchronisation takes it.
const QString kSavedStampFile = QStringLiteral(".velquin-saved-stamp");

QString workingCopyName(const QString& folderName, int n) { return folderName + QStringLiteral("_%1.tmp").arg(n); }

// For a name "<base>_<number>.<ext>": its base and its number text; false
// without an "_".
bool splitCopyName(const QString& name, QString* base, QString* number)
{
    const qsizetype underscore = name.lastIndexOf(u'_');
    if (underscore < 0)
        return false;
    const qsizetype dot = name.lastIndexOf(u'.');
    *base = name.left(underscore);
    *number = dot > underscore ? name.mid(underscore + 1, dot - underscore - 1) : name.mid(underscore + 1);
    return true;
}

QString parentOf(const QString& path) { return path.left(path.lastIndexOf(u'/')); }
QString nameOf(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// The copies of a project folder: without "Output", and without symbolic
// links, which a project folder from elsewhere may hold and which would
// lead the editor outside the project.
fw::CopyFolderOptions withoutOutput()
{
    fw::CopyFolderOptions options;
    options.skipFolderNames = {QStringLiteral("Output")};
    options.leaveOutLinks = true;
    return options;
}

// What of a saved project folder a save could not write, as far as its
// synchronisation goes: the first folder it cannot write into (and why),
// and the first file without a write bit.
struct ReadOnlyParts {
    QString folder;
    int reason = 0;
    QString file;
};

bool cannotWriteInto(const QString& folder, ReadOnlyParts& found)
{
    const int why = fw::WhyFolderTakesNoNewFiles(folder);
    if (why == fw::kNoReason)
        return false;
    found.folder = folder;
    found.reason = why;
    return true;
}

void findReadOnlyParts(const QString& folder, int depth, ReadOnlyParts& found)
{
    if (found.folder.isEmpty())
        cannotWriteInto(folder, found);
    for (const QString& name : fw::ListFolderWithoutLinks(folder, fw::ListFiles, nullptr)) {
        if (!found.file.isEmpty())
            break;
        const QString file = folder + u'/' + name;
        if (!fw::IsTransientFileName(name) && fw::IsReadOnlyFile(file))
            found.file = file;
    }
    for (const QString& name : fw::ListFolderWithoutLinks(folder, fw::ListFolders, nullptr)) {
        if (!found.folder.isEmpty() && !found.file.isEmpty())
            return;
        if (PassesSyncFilter(name, depth))
            findReadOnlyParts(folder + u'/' + name, depth + 1, found);
    }
}

// The read-only parts of a saved folder as the open's copy reads it, in
// the same pass: the first of each in the order findReadOnlyParts walks
// (each folder before its files, its files before its subfolders, names
// in CompareFileNames order).
class ReadOnlyPartsSeen {
public:
    explicit ReadOnlyPartsSeen(const QString& savedFolder) : m_savedFolder(savedFolder)
    {
        if (cannotWriteInto(savedFolder, m_found))
            m_folderAt = QStringList();
    }

    // For an entry a save synchronises: a folder the filter passes at
    // every depth, or a file directly inside one.
    void See(const fw::CopiedSourceEntry& entry)
    {
        if (!entry.status) {
            QStringList names = entry.relativePath.split(u'/');
            if (m_folderAt && !before(names, *m_folderAt))
                return;
            // As fw::WhyFolderTakesNoNewFiles, relative to the open folder.
            if (::faccessat(entry.folder, entry.name, W_OK | X_OK, AT_EACCESS) != 0) {
                m_found.folder = m_savedFolder + u'/' + entry.relativePath;
                m_found.reason = errno;
                m_folderAt = std::move(names);
            }
            return;
        }
        const QStringView name = QStringView(entry.relativePath).mid(entry.relativePath.lastIndexOf(u'/') + 1);
        if (name.startsWith(QLatin1String(fw::kTransientPrefix)))
            return;
        // As fw::IsReadOnlyFile: no write bit, or no right to write it.
        if ((entry.status->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
            ::faccessat(entry.folder, entry.name, W_OK, AT_EACCESS) == 0)
            return;
        QStringList names = entry.relativePath.split(u'/');
        const QString file = names.takeLast();
        if (m_fileAt && !fileBefore(names, file, *m_fileAt, m_fileName))
            return;
        m_found.file = m_savedFolder + u'/' + entry.relativePath;
        m_fileAt = std::move(names);
        m_fileName = file;
    }

    const ReadOnlyParts& Found() const { return m_found; }

private:
    // True when the folder `a` comes before the folder `b` in the walk: an
    // ancestor before what it holds, else by the first name they differ in.
    static bool before(const QStringList& a, const QStringList& b)
    {
        for (qsizetype i = 0; i < a.size() && i < b.size(); ++i)
            if (const int c = fw::CompareFileNames(a[i], b[i]))
                return c < 0;
        return a.size() < b.size();
    }
    // The same for the files `aName` in the folder `a` and `bName` in `b`:
    // a folder's files come before those of its subfolders.
    static bool fileBefore(const QStringList& a, const QString& aName, const QStringList& b, const QString& bName)
    {
        if (a == b)
            return fw::CompareFileNames(aName, bName) < 0;
        return before(a, b);
    }

    QString m_savedFolder;
    ReadOnlyParts m_found;
    std::optional<QStringList> m_folderAt;
    std::optional<QStringList> m_fileAt;
    QString m_fileName;
};

// Says once what of the saved folder a save cannot write: the first folder
// found, else the first file.
void reportReadOnlyParts(const QString& savedFolder, ReadOnlyParts found)
{
    // A save mirrors the saved folder first: its mirror must take the
    // change too. (Its location takes new folders: the working copy was
    // made there.)
    const QString mirror = savedFolder + QStringLiteral(".bak");
    if (found.folder.isEmpty() && QFileInfo(mirror).isDir())
        cannotWriteInto(mirror, found);
    if (!found.folder.isEmpty())
        PrintOutput(GetProjectText(ProjectText::SavedFolderReadOnly,
                                   {savedFolder, found.folder, FailureReasonText(found.reason)}));
    else if (!found.file.isEmpty())
        PrintOutput(GetProjectText(ProjectText::SavedFilesReadOnly, savedFolder, found.file));
}

} // namespace

namespace {

// One more than the highest number of the working copies of `name` in
// `location`; 0 when there is none.
int nextCopyNumber(const QString& location, const QString& name)
{
    int highest = -1;
    for (const QString& entry : fw::ListFolder(location, fw::ListFolders)) {
        QString base, number;
        if (!entry.endsWith(kTmpSuffix) || !splitCopyName(entry, &base, &number) || base != name)
            continue;
        highest = std::max(highest, StrToL(QStringView(number), 10));
    }
    return highest + 1;
}

constexpr int kHighestWorkingCopy = 9;

// Whether another editor has the copy open: its lock is held, or a fresh
// note in it says so where the lock does not reach (another machine on a
// share); `who` gets who has it, as the texts name them.
bool copyInUse(const QString& copy, QString* who = nullptr)
{
    if (!fw::FolderLock::IsFree(copy)) {
        if (who) {
            const qint64 holder = fw::FolderLock::HolderProcess(copy);
            *who = holder > 0 ? GetProjectText(ProjectText::HeldByProcess, QString::number(holder)) : QString();
        }
        return true;
    }
    const std::optional<WorkingCopyNote> note = LiveNoteOf(copy);
    if (note && who)
        *who = GetProjectText(ProjectText::HeldOnMachine, {note->machine, note->user, QString::number(note->process)});
    return note.has_value();
}

// The refusal of an open whose copy was cut short at `what`, with the
// reason when it is known.
QString incompleteCopyText(const QString& what, int reason)
{
    const QString why = FailureReasonText(reason);
    return GetProjectText(ProjectText::WorkingCopyIncomplete, what, why.isEmpty() ? QString() : ": " + why);
}
// The set-aside copies of a project kept without asking.
constexpr int kKeptSetAsideCopies = 3;

} // namespace

namespace {

// What the longest of the names made from a project name adds to it: a
// left-over set aside, "<name>_<n>.leftover(<yyyyMMdd_HHmmss>_<k>)" (n at
// most 9, k at most 99). The working copy "<name>_<n>.tmp", a copy being
// deleted ".velquin-closed-<name>_<n>.tmp-<k>" and the files "<name>.vz9",
// "<name>.xml" with their staged and kept names are shorter.
int derivedNameExtra()
{
    const QString copy = workingCopyName(QString(), kHighestWorkingCopy);
    const QString leftOver = copy.chopped(kTmpSuffix.size()) + QStringLiteral(".leftover(yyyyMMdd_HHmmss_99)");
    const QString closed = QStringLiteral(".velquin-closed-") + copy + QStringLiteral("-99");
    return int(std::max(leftOver.toUtf8().size(), closed.toUtf8().size()));
}

} // namespace

std::function<void()>& CProjectManager::CopyFileHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<int(const QString& folder)>& CProjectManager::NameLimitHook()
{
    static std::function<int(const QString&)> hook;
    return hook;
}

int CProjectManager::NameLimitOf(const QString& folder)
{
    QString at = QDir::cleanPath(folder);
    // A location still to be made: the file system it will be made on.
    while (at.size() > 1 && !QFileInfo(at).isDir())
        at = at.lastIndexOf(u'/') > 0 ? parentOf(at) : QStringLiteral("/");
    if (NameLimitHook())
        return NameLimitHook()(at);
    const long limit = ::pathconf(QFile::encodeName(at).constData(), _PC_NAME_MAX);
    return limit > 0 ? int(std::min(limit, 4096L)) : 255;
}

int CProjectManager::NameBytes(const QString& name) { return int(QFile::encodeName(name).size()); }

int CProjectManager::LongestProjectName(const QString& location)
{
    return std::max(0, NameLimitOf(location) - derivedNameExtra());
}

QString CProjectManager::ProjectNameTooLongText(const QString& location, const QString& name)
{
    const int longest = LongestProjectName(location);
    const int bytes = NameBytes(name);
    if (bytes <= longest)
        return {};
    QString shown = QDir::cleanPath(location);
    return GetProjectText(ProjectText::ProjectNameTooLong,
                          {name, shown, QString::number(bytes), workingCopyName(name, 0),
                           QString::number(NameLimitOf(location)), QString::number(longest),
                           QString::number(longest / 3)});
}

int CProjectManager::NextWorkingCopyNumber(const QString& savedFolder)
{
    if (!QFileInfo::exists(savedFolder))
        return -1;
    return nextCopyNumber(parentOf(savedFolder), nameOf(savedFolder));
}

// Gives the folder `staging` (held by `held`) the next free working-copy
// name in one rename that never replaces anything, so that a copy appears
// whole and already locked.
QString CProjectManager::claimStagedCopy(const QString& staging, fw::FolderLock& held, const QString& folder,
                                         const QString& name, QString* failedPath, fw::FolderLock* lock)
{
    for (int n = nextCopyNumber(folder, name); n <= kHighestWorkingCopy; ++n) {
        const QString candidate = workingCopyName(folder + u'/' + name, n);
        bool exists = false;
        if (fw::RenameNoReplace(staging, candidate, &exists)) {
            fw::SyncFolderEntries(folder);
            if (lock)
                *lock = std::move(held);
            return candidate;
        }
        if (!exists) {
            if (failedPath)
                *failedPath = candidate;
            break;
        }
    }
    fw::DeleteFolder(staging, folder);
    return {};
}

QString CProjectManager::ClaimWorkingCopy(const QString& location, const QString& name, QString* failedPath,
                                          fw::FolderLock* lock)
{
    const QString folder = location.endsWith(u'/') ? location.chopped(1) : location;
    if (nextCopyNumber(folder, name) > kHighestWorkingCopy)
        return {};
    fw::FolderLock held;
    const QString staging = fw::MakeStagingFolder(folder, QStringLiteral("open"), &held);
    if (staging.isEmpty()) {
        if (failedPath)
            *failedPath = workingCopyName(folder + u'/' + name, std::max(0, nextCopyNumber(folder, name)));
        return {};
    }
    return claimStagedCopy(staging, held, folder, name, failedPath, lock);
}

QStringList CProjectManager::WorkingCopiesInUse(const QString& location, const QString& name) const
{
    QStringList held;
    for (const QString& entry : fw::ListFolder(location, fw::ListFolders)) {
        QString base, number;
        const QString path = location + u'/' + entry;
        if (entry.endsWith(kTmpSuffix) && splitCopyName(entry, &base, &number) && base == name &&
            QDir::cleanPath(path) != QDir::cleanPath(m_strOwnWorkingCopy) && copyInUse(path))
            held << path;
    }
    return held;
}

namespace {

// A stamp as CProjectFileSync::SavedFolderStamp makes it: a SHA-1 in
// lower-case hexadecimal.
constexpr qsizetype kStampLength = 40;
bool isStamp(const QByteArray& text)
{
    return text.size() == kStampLength && QByteArray::fromHex(text).toHex() == text;
}

// The stamp file of a working copy: one line of one or two stamps.
bool writeStampFile(const QString& copy, const QList<QByteArray>& stamps)
{
    const QString file = copy + u'/' + kSavedStampFile;
    // Only an empty folder found in its place goes; what else stands there
    // keeps the file from being written.
    if (QFileInfo(file).isDir() && !QFileInfo(file).isSymLink())
        QDir().rmdir(file);
    return fw::WriteFileAtomic(file, stamps.join(' ') + '\n');
}

// The stamp file of a new copy, open as `folder`, that nobody sees under
// its name yet and that is made durable as a whole: written as it stands,
// with no temporary name.
bool writeStampFileInto(int folder, const QList<QByteArray>& stamps)
{
    const QByteArray name = QFile::encodeName(kSavedStampFile);
    const int fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const QByteArray line = stamps.join(' ') + '\n';
    const bool written = ::write(fd, line.constData(), size_t(line.size())) == line.size();
    if (::close(fd) != 0 || !written) {
        ::unlinkat(folder, name.constData(), 0);
        return false;
    }
    return true;
}

} // namespace

void CProjectManager::RememberSavedFolderStamp(const QByteArray& stamp)
{
    m_savedFolderStamps = {stamp};
    m_bSavedFolderStampUnknown = false;
    if (!m_strOwnWorkingCopy.isEmpty())
        writeStampFile(m_strOwnWorkingCopy, m_savedFolderStamps);
}

void CProjectManager::RememberSyncedEntries(const QString& savedFolder, const FolderEntries& saved, bool savedKnown,
                                            const QString& workingFolder, const FolderEntries& working,
                                            qint64 savedReadFromNs, qint64 workingReadFromNs, FileHashes* known,
                                            const QHash<QString, QString>* copiedFrom)
{
    FileHashes own;
    FileHashes& hashes = known ? *known : own;
    const bool same = workingFolder == savedFolder && working == saved;
    m_workingHashes = HashRacyEntries(workingFolder, working, workingReadFromNs, &hashes);
    if (copiedFrom)
        for (auto it = copiedFrom->begin(); it != copiedFrom->end(); ++it)
            if (const QByteArray bytes = hashes.Known(workingFolder, it.value(), working.value(it.value()));
                !bytes.isEmpty() && saved.contains(it.key()))
                hashes.Learn(savedFolder, it.key(), saved.value(it.key()), bytes);
    m_savedEntries = saved;
    m_savedHashes = same ? m_workingHashes : HashRacyEntries(savedFolder, saved, savedReadFromNs, &hashes);
    m_bSavedEntriesKnown = savedKnown;
    m_workingEntries = working;
    m_bWorkingEntriesKnown = true;
}

QString CProjectManager::SavedCopyOfUnchangedFile(const QString& file)
{
    const QString working = QDir::cleanPath(GetProjectDir()) + u'/';
    const QString saved = GetOriginalProjectDir();
    if (!m_bWorkingEntriesKnown || !m_bSavedEntriesKnown || saved.isEmpty() || !file.startsWith(working))
        return {};
    const QString relative = file.mid(working.size());
    const QString copy = QDir::cleanPath(saved) + u'/' + relative;
    struct stat workingSt, savedSt;
    if (!m_workingEntries.contains(relative) || !m_savedEntries.contains(relative) ||
        ::lstat(QFile::encodeName(file).constData(), &workingSt) != 0 ||
        ::lstat(QFile::encodeName(copy).constData(), &savedSt) != 0)
        return {};
    const bool unchanged = EntryUnchanged(working, relative, m_workingEntries.value(relative),
                                          StampEntryState(workingSt), m_workingHashes, false) &&
                           EntryUnchanged(saved, relative, m_savedEntries.value(relative), StampEntryState(savedSt),
                                          m_savedHashes, true);
    return unchanged ? copy : QString();
}

void CProjectManager::RememberSyncedEntries(const FolderEntries& saved, const EntryHashes& hashes,
                                            qint64 copyRacyFrom)
{
    m_savedEntries = saved;
    m_savedHashes = hashes;
    m_bSavedEntriesKnown = true;
    m_workingEntries = saved;
    m_workingHashes.clear();
    for (auto it = hashes.begin(); it != hashes.end(); ++it)
        if (EntryTimeNs(saved.value(it.key())) >= copyRacyFrom)
            m_workingHashes.insert(it.key(), it.value());
    m_bWorkingEntriesKnown = true;
}

void CProjectManager::FollowMirroredChangeTimes(const QString& savedFolder, const QStringList& files)
{
    if (m_bSavedEntriesKnown)
        CProjectFileSync::TakeChangeTimes(savedFolder, files, &m_savedEntries);
}

bool CProjectManager::ExpectSavedFolderStamp(const QByteArray& next)
{
    if (m_savedFolderStamps.isEmpty())
        m_savedFolderStamps = {next};
    else if (!m_savedFolderStamps.contains(next))
        m_savedFolderStamps = {m_savedFolderStamps.first(), next};
    return m_strOwnWorkingCopy.isEmpty() || writeStampFile(m_strOwnWorkingCopy, m_savedFolderStamps);
}

bool CProjectManager::ReadSavedFolderStamp()
{
    m_savedFolderStamps.clear();
    m_bSavedFolderStampUnknown = true;
    // A file of the project folder: never followed as a link, waited on
    // (a FIFO) or read past the longest line that can be right.
    QByteArray line;
    if (m_strOwnWorkingCopy.isEmpty() ||
        !fw::ReadSmallRegularFile(m_strOwnWorkingCopy + u'/' + kSavedStampFile, 2 * (kStampLength + 1), &line) ||
        !line.endsWith('\n'))
        return false;
    line.chop(1);
    const QList<QByteArray> stamps = line.split(' ');
    if (stamps.size() > 2 || !std::all_of(stamps.begin(), stamps.end(), isStamp))
        return false;
    m_savedFolderStamps = stamps;
    m_bSavedFolderStampUnknown = false;
    return true;
}

CProjectManager::OtherCopy CProjectManager::FindOtherWorkingCopy(QString* path) const
{
    QString name, own;
    if (!splitCopyName(m_strWorkFolderName, &name, &own))
        return OtherCopy::None;
    OtherCopy found = OtherCopy::None;
    for (const QString& entry : fw::ListFolder(m_strLocation, fw::ListFolders)) {
        QString base, number;
        if (entry.endsWith(kTmpSuffix)) {
            // A copy whose lock is free and whose note is not fresh was
            // left by a program that ended without closing it: it belongs
            // to no one.
            if (splitCopyName(entry, &base, &number) && base == name && number != own &&
                copyInUse(m_strLocation + entry)) {
                if (path)
                    *path = m_strLocation + entry;
                return OtherCopy::OtherEditor;
            }
        } else if (entry == name + QStringLiteral("_temp") && found == OtherCopy::None) {
            found = OtherCopy::TempFolder;
            if (path)
                *path = m_strLocation + entry;
        }
    }
    return found;
}

QString CProjectManager::GetOriginalProjectDir()
{
    const qsizetype underscore = m_strWorkFolderName.lastIndexOf(u'_');
    if (underscore <= 0 || !QDir::isAbsolutePath(m_strLocation))
        return {};
    return m_strLocation + m_strWorkFolderName.left(underscore);
}

unsigned CProjectManager::ReadProjectFileVersion(const QString& projectFile)
{
    QFile file(projectFile);
    if (!QFileInfo(projectFile).isFile() || !file.open(QIODevice::ReadOnly))
        return 0;
    // The head of the file as the full read takes it, into a scratch
    // project, so the open project keeps what it holds.
    CArchive ar(file.readAll(), 0);
    QString text;
    int32_t size = 0;
    ar >> text >> size >> size >> text;
    CProjectConfig config;
    config.Serialize(ar);
    return ar.IsOk() ? config.m_nProjectVersion : 0;
}

// Whether a stamp is one of the two schemes: a release number of the
// early programs (below 1000) or year x 1000 + n from 2017 on, a newer
// program's too.
static bool isStampOfAScheme(unsigned v)
{
    return (v > 0 && v < 1000) || (stamp::Year(v) >= 2017 && stamp::Year(v) <= 9999);
}

bool CProjectManager::isNoProjectFile(const QString& projectFile)
{
    QFile file(projectFile);
    if (!file.open(QIODevice::ReadOnly))
        return false; // said by the load, with the reason
    // One rule whatever the file's name: a head that does not read, or
    // reads without a stamp of either scheme (a file of no bytes, a text, a
    // picture), is no project's. A project file damaged further on reads
    // its head, and the load says what is wrong.
    const unsigned v = ReadProjectFileVersion(projectFile);
    return v == 0 || !isStampOfAScheme(v);
}

// Finishes or undoes, in a working copy that is taken back, the changes of
// several files at once (fw::FileGroup) that its program was killed in:
// a rename of a font carried into the pages, a font run, a script saved
// with its export. Each is told of by the recoveries' teller.
static void recoverFileGroups(const QString& copy)
{
    QStringList folders{copy};
    QDirIterator it(copy, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString folder = it.next();
        const QString relative = folder.mid(copy.size() + 1);
        if (!it.fileInfo().isSymLink() && relative.count(u'/') < 3 && !fw::IsTransientFileName(it.fileName()) &&
            !relative.startsWith(QLatin1String("Output")))
            folders.append(folder);
    }
    const fw::FileGroupScope scope = WorkingCopyGroupScope(copy);
    for (const QString& folder : folders)
        fw::SweepAbandonedEntries(folder, scope);
}

// Removes the hidden folders in `location` that a copy cut short by a kill
// left (their lock is free, and no fresh note says that another machine is
// making them): they hold only copies of saved files. Only
// those under the exact names this program gives them, and only this
// user's: in a folder shared by a group, another user's are theirs.
static void removeAbandonedStaging(const QString& location)
{
    for (const QString& entry : fw::ListFolder(location, fw::ListFolders)) {
        const QString path = location + u'/' + entry;
        if (fw::IsAbandonedStagingFolderName(entry) && !QFileInfo(path).isSymLink() && fw::OtherOwnerOf(path) < 0 &&
            fw::FolderLock::IsFree(path) && !LiveNoteOf(path))
            fw::DeleteFolder(path, location);
    }
}

QStringList CProjectManager::LeftOverWorkingCopies(const QString& location, const QString& name)
{
    QList<std::pair<int, QString>> found;
    for (const QString& entry : fw::ListFolder(location, fw::ListFolders)) {
        QString base, number;
        if (!entry.endsWith(kTmpSuffix) || !splitCopyName(entry, &base, &number) || base != name)
            continue;
        const QString path = location + u'/' + entry;
        if (!copyInUse(path))
            found.append({StrToL(QStringView(number), 10), path});
    }
    // The newest (highest number) first.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList paths;
    for (const auto& f : found)
        paths << f.second;
    return paths;
}

QString CProjectManager::SetWorkingCopyAside(const QString& copy)
{
    fw::FolderLock lock;
    if (!lock.TryLock(copy) || LiveNoteOf(copy))
        return {};
    const QString base = copy.chopped(kTmpSuffix.size()) + QStringLiteral(".leftover(") + FormatTimestamp();
    for (int n = 0; n < 100; ++n) {
        const QString aside = base + (n ? QStringLiteral("_%1)").arg(n) : QStringLiteral(")"));
        bool exists = false;
        if (fw::RenameNoReplace(copy, aside, &exists)) {
            fw::SyncFolderEntries(parentOf(copy));
            return aside;
        }
        if (!exists)
            break;
    }
    return {};
}

namespace {

// The project file a left-over copy holds: the one the user chose (a copy
// of the project file kept beside it is a project of its own), else that
// of the project's name; empty when it holds neither.
QString projectFileOfCopy(const QString& copy, const QString& name, const QString& fileName)
{
    const QString own = fw::FileIn(copy, name + QStringLiteral(".vz9"));
    const QString chosen = copy + u'/' + fileName;
    return QFileInfo(chosen).isFile() ? chosen : QFileInfo(own).isFile() ? own : QString();
}

// Who owns an entry that is not this user's, as the texts name a user.
QString ownerText(qint64 uid)
{
    const QString name = fw::UserName(uid);
    return name.isEmpty() ? GetProjectText(ProjectText::UserByNumber, QString::number(uid)) : name;
}

// The stamps a copy's stamp file holds, as written; none when it holds no
// line.
QList<QByteArray> stampsOfCopy(const QString& copy)
{
    QByteArray line;
    if (!fw::ReadSmallRegularFile(copy + u'/' + kSavedStampFile, 2 * (kStampLength + 1), &line) ||
        !line.endsWith('\n'))
        return {};
    return line.chopped(1).split(' ');
}

// What the question of a left-over copy says of its saved folder: that it
// was saved since the copy was made (when, and by whom where the folder
// keeps owners), or changed by another program; nothing when it is in a
// state the copy knew, or the copy's state is not known.
QString changedSinceCopyText(const QString& copy, const QString& saved)
{
    const QList<QByteArray> stamps = stampsOfCopy(copy);
    if (stamps.isEmpty() || !std::all_of(stamps.begin(), stamps.end(), isStamp) || !QFileInfo(saved).isDir() ||
        stamps.contains(CProjectFileSync::SavedFolderStamp(saved)))
        return {};
    const QByteArray mark = ReadSaveMark(saved);
    if (mark.isEmpty() || stamps.contains(mark))
        return GetProjectText(ProjectText::LeftOverCopyChangedSince);
    // The mark is written by each save, by the user who saves.
    const QFileInfo markFile(saved + u'/' + kSaveMarkName);
    const QString when = markFile.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString who = fw::FolderKeepsNoPermissions(saved)
                            ? QString()
                            : GetProjectText(ProjectText::SavedByUser, ownerText(markFile.ownerId()));
    return GetProjectText(ProjectText::LeftOverCopySavedSince, when, who);
}

} // namespace

void CProjectManager::rememberTakenBackCopy(const QString& copy, const QString& saved)
{
    // Its saves compare against the saved folder it was opened from.
    ReadSavedFolderStamp();
    // Where the saved folder is in a state the copy knows as its own, what
    // it holds is what the copy's editor knew of (also the files it removed
    // from the copy before it ended); else only what the copy holds is.
    const qint64 copyReadFrom = EntriesReadMomentNs(copy);
    const qint64 savedReadFrom = EntriesReadMomentNs(saved);
    FolderEntries known = EntriesOfFolder(copy);
    const FolderEntries savedNow = EntriesOfFolder(saved);
    const bool own = !SavedFolderStampUnknown() && HasSavedFolderStamp() &&
                     IsOwnSavedFolderStamp(CProjectFileSync::SavedFolderStamp(saved));
    if (own)
        for (auto it = savedNow.begin(); it != savedNow.end(); ++it)
            if (!known.contains(it.key()))
                known.insert(it.key(), QByteArray());
    RememberSyncedEntries(saved, savedNow, own, copy, known, savedReadFrom, copyReadFrom);
    // Its changes were never saved.
    m_bModified = 1;
}

int CProjectManager::takeOthersCopy(const QString& location, const QString& name, const QString& copy,
                                    const QString& fileName, const QString& owner)
{
    const QString saved = location + u'/' + name;
    // The state of the saved folder the copy was opened from goes with it
    // (a transient name, which the copy leaves out).
    const QString workingCopy = makeWorkingCopyFrom(copy, location, name, saved, {},
                                                    [&copy](const fw::FolderResult&) { return stampsOfCopy(copy); });
    if (workingCopy.isEmpty())
        return 0;
    const QString file = nameOf(projectFileOfCopy(copy, name, fileName));
    if (!loadWorkingCopy(workingCopy + u'/' + file, copy + u'/' + file, true, saved))
        return 0;
    takeNameOfOpenedFile(workingCopy + u'/' + file, saved);
    rememberTakenBackCopy(workingCopy, saved);
    PrintOutput(GetProjectText(ProjectText::OthersLeftOverCopyTaken, {copy, owner, workingCopy}));
    reportReadOnlySavedFolder(saved);
    return 1;
}

int CProjectManager::offerLeftOverCopies(const QString& location, const QString& name, const QString& fileName)
{
    const CMultilingual& texts = UiTexts();
    for (const QString& copy : LeftOverWorkingCopies(location, name)) {
        // Another user's copy holds their unsaved changes: it is theirs to
        // take back, and never opened, set aside or removed here.
        if (const qint64 uid = fw::OtherOwnerOf(copy); uid >= 0) {
            // Held (shared) while it is asked of and read: its owner's
            // editor does not take it back meanwhile; one that took it
            // already has it in use.
            fw::FolderLock reading;
            if (!reading.TryLock(copy, false) || LiveNoteOf(copy))
                continue;
            const QString owner = ownerText(uid);
            if (!projectFileOfCopy(copy, name, fileName).isEmpty() &&
                fw::MessageBox(nullptr, GetProjectText(ProjectText::OthersLeftOverCopyAsk, {copy, owner}),
                               texts.Dialog(DialogText::LeftOverCopyCaption), MB_YESNO | MB_ICONQUESTION) == IDYES)
                return takeOthersCopy(location, name, copy, fileName, owner);
            PrintOutput(GetProjectText(ProjectText::OthersLeftOverCopyLeft, {copy, owner}));
            continue;
        }
        // A copy is the project it holds: one without the project file of
        // this project (half deleted, or left by a Save As under another
        // name) is no left-over of it, and is set aside unopened.
        const QString own = fw::FileIn(copy, name + QStringLiteral(".vz9"));
        const QString projectFile = projectFileOfCopy(copy, name, fileName);
        if (projectFile.isEmpty()) {
            const QString aside = SetWorkingCopyAside(copy);
            if (!aside.isEmpty())
                PrintOutput(GetProjectText(ProjectText::ProjectFileOfCopyMissing, {copy, own, aside}));
            continue;
        }
        PrintOutput(FillTextMarkers(texts.Output(OutputText::LeftOverCopyFound), {copy}));
        // Said under the copy's path, before what Yes and No do.
        const QString since = changedSinceCopyText(copy, location + u'/' + name);
        const int answer = fw::MessageBox(
            nullptr,
            FillTextMarkers(texts.Dialog(DialogText::LeftOverCopyFound), {since.isEmpty() ? copy : copy + "\n\n" + since}),
            texts.Dialog(DialogText::LeftOverCopyCaption), MB_YESNO | MB_ICONQUESTION);
        if (answer == IDYES) {
            fw::FolderLock lock;
            // Taken meanwhile by another program: it is that one's now.
            if (!lock.TryLock(copy) || LiveNoteOf(copy))
                continue;
            setWorkingCopy(location, copy, std::move(lock));
            // Made by a program that kept the modes of read-only media: it
            // is this editor's own from now on.
            fw::MakeTreeWritable(copy);
            recoverFileGroups(copy);
            // A copy that cannot be loaded stays where it is, for the user;
            // the message names its own file.
            if (!loadWorkingCopy(projectFile, projectFile, false, location + u'/' + name))
                return 0;
            takeNameOfOpenedFile(projectFile, location + u'/' + name);
            rememberTakenBackCopy(copy, location + u'/' + name);
            PrintOutput(FillTextMarkers(texts.Output(OutputText::LeftOverCopyOpened), {copy}));
            reportReadOnlySavedFolder(location + u'/' + name);
            return 1;
        }
        if (answer == IDNO) {
            const QString aside = SetWorkingCopyAside(copy);
            if (!aside.isEmpty())
                PrintOutput(FillTextMarkers(texts.Output(OutputText::LeftOverCopySetAside), {copy, aside}));
        }
    }
    return -1;
}

QStringList CProjectManager::SetAsideWorkingCopies(const QString& location, const QString& name)
{
    // "<name>_<n>.leftover(<time>[_<k>])", as SetWorkingCopyAside names them.
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(name) +
                                     QStringLiteral("_[^_/]*\\.leftover\\((.*)\\)$"));
    QList<std::pair<QString, QString>> found;
    for (const QString& entry : fw::ListFolder(location, fw::ListFolders)) {
        const QRegularExpressionMatch m = pattern.match(entry);
        if (m.hasMatch())
            found.append({m.captured(1), location + u'/' + entry});
    }
    // The time they were set aside, oldest first.
    std::sort(found.begin(), found.end());
    QStringList paths;
    for (const auto& f : found)
        paths << f.second;
    return paths;
}

void CProjectManager::offerToRemoveSetAsideCopies(const QString& location, const QString& name)
{
    // Another user's hold their changes: never offered for removal here.
    QStringList aside = SetAsideWorkingCopies(location, name);
    aside.removeIf([](const QString& copy) { return fw::OtherOwnerOf(copy) >= 0; });
    if (aside.isEmpty())
        return;
    const QString count = QString::number(aside.size());
    PrintOutput(GetProjectText(ProjectText::SetAsideCopiesKept, count, location));
    if (aside.size() <= kKeptSetAsideCopies)
        return;
    const QString kept = QString::number(kKeptSetAsideCopies);
    const int answer =
        fw::MessageBox(nullptr, GetProjectText(ProjectText::RemoveOldSetAsideCopies, {count, name, aside.first(), kept}),
                       UiTexts().Dialog(DialogText::LeftOverCopyCaption), MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES)
        return;
    for (const QString& copy : aside.mid(0, aside.size() - kKeptSetAsideCopies)) {
        // Never one that a program holds.
        fw::FolderLock lock;
        QString why;
        if (!lock.TryLock(copy)) {
            why = QStringLiteral("in use");
        } else {
            const fw::FolderResult r = fw::DeleteFolder(copy, location);
            if (!r.ok)
                why = r.refusal.isEmpty() ? r.failedPaths.value(0) : r.refusal;
        }
        PrintOutput(why.isEmpty() ? GetProjectText(ProjectText::SetAsideCopyRemoved, copy)
                                  : GetProjectText(ProjectText::SetAsideCopyNotRemoved, copy, why));
    }
}

void CProjectManager::setWorkingCopy(const QString& location, const QString& copy, fw::FolderLock lock)
{
    {
        std::lock_guard<std::mutex> guard(m_pathLock);
        m_strLocation = location + QLatin1Char('/');
        m_strWorkFolderName = nameOf(copy);
    }
    m_strProjectName = m_strWorkFolderName.left(m_strWorkFolderName.lastIndexOf(u'_'));
    m_strOwnWorkingCopy = copy;
    m_workingCopyIdentity = fw::FolderIdentity::Of(copy);
    // The saved folder was there at this open: a save that finds it gone
    // asks before it makes it again.
    m_bSavedFolderExpected = true;
    m_workingCopyLock = std::move(lock);
    keepInUseNote();
}

void CProjectManager::keepInUseNote()
{
    stopInUseNote();
    if (!m_workingCopyLock.IsHeld())
        return;
    auto note = std::make_unique<fw::KeptFolderNote>();
    // A copy on a medium that takes no file is in use all the same: its
    // lock says so where it reaches.
    if (KeepInUseNote(*note, m_workingCopyLock))
        m_inUseNote = std::move(note);
}

void CProjectManager::stopInUseNote()
{
    if (m_inUseNote)
        m_inUseNote->Stop(true);
    m_inUseNote.reset();
}

bool CProjectManager::loadWorkingCopy(const QString& file, const QString& shownPath, bool deleteOnFailure,
                                      const QString& takenBackFrom)
{
    QFile f(file);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    else
        m_strLoadError = FailureReasonText(fw::ReadFailureReason(file));
    if (f.isOpen()) {
        fw::WorkPoint();
        CArchive ar(bytes, 0);
        Serialize(ar);
        fw::WorkPoint();
    } else {
        m_bFileAccepted = 0;
        m_bLoadRefused = false;
    }
    if (!m_bFileAccepted) {
        if (!m_bLoadRefused && m_strLoadErrorFile.isEmpty())
            fw::MessageBox(nullptr, GetProjectText(ProjectText::ProjectFileDamaged, shownPath, m_strLoadError));
        else if (!m_bLoadRefused)
            fw::MessageBox(nullptr, GetProjectText(ProjectText::SoundListDamaged, SavedPath(m_strLoadErrorFile),
                                                   m_strLoadError));
        if (deleteOnFailure)
            DeleteWorkingCopy();
        Reset();
        return false;
    }
    m_bLoaded = 1;
    reportMissingFiles(takenBackFrom);
    fw::WorkPoint();
    RecoverOutput();
    fw::WorkPoint();
    return true;
}

QString CProjectManager::makeWorkingCopyFrom(const QString& source, const QString& location, const QString& name,
                                             const QString& savedFolder, const fw::CopyFolderOptions& reads,
                                             const std::function<QList<QByteArray>(const fw::FolderResult&)>& stampsAfterCopy)
{
    if (nextCopyNumber(location, name) > kHighestWorkingCopy) {
        fw::MessageBox(nullptr, UiTexts().Dialog(DialogText::CloseOtherProjects));
        return {};
    }
    // The copy is made under a hidden name and gets its number once it is
    // whole: a copy cut short never looks like a working copy.
    fw::FolderLock held;
    fw::FileFailureCapture failure;
    const QString staging = fw::MakeStagingFolder(location, QStringLiteral("open"), &held);
    if (staging.isEmpty()) {
        // A folder this user cannot write, or a read-only file system: the
        // project cannot be worked on where it is.
        fw::MessageBox(nullptr, GetProjectText(ProjectText::WorkingCopyCannotBeMade,
                                               {savedFolder, location, FailureReasonText(fw::ToldReason(failure.Reason()))}));
        return {};
    }
    // Another machine's open, which the lock does not reach, leaves it be
    // while it is being copied.
    fw::KeptFolderNote stagingNote;
    KeepInUseNote(stagingNote, held);
    m_strCopySource = source;
    m_strCopyTarget = staging;
    // The working copy is the editor's own, whatever the modes of what it
    // is copied from (read-only media, an archive that keeps modes).
    fw::CopyFolderOptions options = withoutOutput();
    options.destinationIsNew = true;
    options.writable = true;
    // The stamps are known once the copy has read everything: their file
    // goes into the copy before its flush, which makes it durable too.
    fw::FolderResult copied;
    QList<QByteArray> stamps;
    bool stampsWritten = false;
    options.beforeFlush = [&](int destination, const fw::FolderResult& sofar) {
        if (!sofar.ok || !stampsAfterCopy)
            return QStringList();
        stamps = stampsAfterCopy(sofar);
        stampsWritten = !stamps.isEmpty() && writeStampFileInto(destination, stamps);
        return stampsWritten ? QStringList{kSavedStampFile} : QStringList();
    };
    options.hashesFile = reads.hashesFile;
    options.onFileHashed = reads.onFileHashed;
    options.onSourceEntry = [this, &reads](const fw::CopiedSourceEntry& entry) {
        if (reads.onSourceEntry)
            reads.onSourceEntry(entry);
        if (entry.status) {
            if (CopyFileHook())
                CopyFileHook()();
            ++m_nFilesCopied;
        }
    };
    // The copy runs on a thread of its own, so that the window stays drawn
    // and the progress box shows and counts it (a big project on a slow
    // stick or share takes long); the box returns once the copy is over.
    m_nFilesCopied = 0;
    m_bCopyUnderWay = true;
    std::thread copier([&] {
        copied = fw::CopyFolder(source, staging, options);
        m_bCopyUnderWay = false;
    });
    ShowMainWindowCopyProgress();
    copier.join();
    // Fresh still when the copy gets its name, whose own note follows.
    stagingNote.Stop(false);
    fw::WorkPoint();
    ReportLeftOutLinks(copied);
    // The mark is the saved folder's own: the copy keeps none of it.
    QFile::remove(staging + u'/' + kSaveMarkName);
    if (!copied.ok) {
        // Saving from an incomplete copy would delete the missing files
        // from the saved folder: the project is not opened at all.
        fw::DeleteFolder(staging, location);
        fw::MessageBox(nullptr, incompleteCopyText(copied.failedPaths.value(0, copied.refusal), copied.reason));
        return {};
    }
    // The copy gets its number with the stamp of the state it was made
    // from: a kill just after never leaves it without one.
    if (!stamps.isEmpty() && !stampsWritten)
        writeStampFile(staging, stamps);
    fw::FolderLock lock;
    QString unmade;
    failure.Clear();
    const QString workingCopy = claimStagedCopy(staging, held, location, name, &unmade, &lock);
    if (workingCopy.isEmpty()) {
        if (!unmade.isEmpty())
            fw::MessageBox(nullptr, GetProjectText(ProjectText::WorkingCopyCannotBeMade,
                                                   {savedFolder, location, FailureReasonText(fw::ToldReason(failure.Reason()))}));
        else
            fw::MessageBox(nullptr, UiTexts().Dialog(DialogText::CloseOtherProjects));
        return {};
    }
    m_strCopyTarget = workingCopy;
    setWorkingCopy(location, workingCopy, std::move(lock));
    return workingCopy;
}

int CProjectManager::OpenWorkingCopy(const QString& projectFile)
{
    // Each folder's names read once for the open's lookups.
    const fw::FolderLookupScope lookups;
    const QFileInfo info(projectFile);
    if (!info.isFile())
        return 0;
    const QString chosen = QDir::cleanPath(info.absoluteFilePath());
    const QString fileName = nameOf(chosen);
    // A project folder reached through a symbolic link is worked on where
    // it really is: its working copy and its mirror lie beside the real
    // folder, nothing is written through the link, and it saves in place.
    QString savedFolder = parentOf(chosen);
    const QString real = QFileInfo(savedFolder).canonicalFilePath();
    if (!real.isEmpty() && real != savedFolder) {
        if (QFileInfo(savedFolder).isSymLink())
            PrintOutput(GetProjectText(ProjectText::ProjectFolderIsLink, savedFolder, real));
        savedFolder = real;
    }
    const QString path = savedFolder + u'/' + fileName;
    const QString location = parentOf(savedFolder);
    const QString name = nameOf(savedFolder);
    fw::FileFailureCapture failure;

    // A file that is no project file (the tree's ".xml", a picture typed
    // into the dialog) is said to be none, before anything is made.
    if (isNoProjectFile(path)) {
        fw::MessageBox(nullptr, GetProjectText(ProjectText::NotAProjectFile, path));
        return 0;
    }

    // A name whose working copy the file system there cannot take: said
    // with that cause, before anything is made.
    const QString copyName = workingCopyName(name, 0);
    if (const int limit = NameLimitOf(location); NameBytes(copyName) > limit) {
        fw::MessageBox(nullptr, GetProjectText(ProjectText::ProjectNameTooLongToOpen,
                                               {savedFolder, copyName, QString::number(NameBytes(copyName)),
                                                QString::number(limit), location, FailureReasonText(ENAMETOOLONG),
                                                QString::number(LongestProjectName(location))}));
        return 0;
    }

    // Another editor that has the project open holds its working copy's
    // lock: the user hears of it and may stop here.
    // (An open that no copy number is left for is refused below instead.)
    const QStringList inUse = WorkingCopiesInUse(location, name);
    if (!inUse.isEmpty() && nextCopyNumber(location, name) <= kHighestWorkingCopy) {
        QString who;
        copyInUse(inUse.first(), &who);
        if (fw::MessageBox(nullptr, GetProjectText(ProjectText::OpenInAnotherEditor, {savedFolder, inUse.first(), who}),
                           QString(), MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL)
            return 0;
    }

    // A copy left by a program that did not close holds the newest state:
    // it is offered before a new one is made.
    removeAbandonedStaging(location);
    const int offered = offerLeftOverCopies(location, name, fileName);
    offerToRemoveSetAsideCopies(location, name);
    if (offered >= 0)
        return offered;

    // A save of another program into the saved folder ends first; what a
    // save cut short left there is finished or undone before it is read.
    // A save that another editor may still be running where this lock does
    // not reach (another machine) is left alone: the copy is made of what
    // the folder holds now.
    fw::FolderLock savedLock;
    const bool lockTaken = savedLock.Lock(savedFolder);
    const std::optional<WorkingCopyNote> saving = lockTaken ? LiveSaveNoteOf(savedFolder) : std::nullopt;
    if (saving) {
        const QString who = GetProjectText(ProjectText::HeldOnMachine,
                                           {saving->machine, saving->user, QString::number(saving->process)});
        PrintOutput(GetProjectText(ProjectText::SaveUnderWayOpened, savedFolder, who));
    } else if (!lockTaken || !CProjectFileSync::RecoverFolder(savedFolder)) {
        fw::MessageBox(nullptr, incompleteCopyText(savedFolder, failure.Reason()));
        return 0;
    }
    if (!saving) {
        const QString mirror = savedFolder + QStringLiteral(".bak");
        fw::FolderLock mirrorLock;
        if (QFileInfo(mirror).isDir() && mirrorLock.Lock(mirror))
            CProjectFileSync::RecoverFolder(mirror, CProjectFileSync::Staging::SecondNames);
    }
    fw::WorkPoint();

    const unsigned v = ReadProjectFileVersion(path);
    if (v != 0 && v != stamp::kCurrent) {
        m_bModified = 1;
        startBackup(savedFolder, v);
    }

    // What of the saved folder a save cannot write, its stamp and entries,
    // and the hashes of its racy files are learnt as the copy reads it: no
    // second walk over the saved folder, and no file read twice.
    ReadOnlyPartsSeen readOnly(savedFolder);
    CopiedFolderStamp copiedStamp;
    EntryHashes hashes;
    bool hashed = true;
    // Taken before the copy reads any file: a rewrite of a file it has
    // read may get its time from then on.
    const qint64 racyFrom = RacyTimesFrom(savedFolder);
    // The copy gives its files the saved folder's times, which a later
    // write there moves on to that disk's time then, or a later one. It is
    // made under a hidden name that nobody else writes into, so "later" is
    // once it has written every file: taken then (before it gets its name).
    // Only this machine writes the working copy: no margin for another
    // machine's clock. Until then, every time counts.
    qint64 copyRacyFrom = 0;
    fw::CopyFolderOptions reads;
    // Whether the stamp takes the entry told last.
    bool taken = false;
    reads.onSourceEntry = [&](const fw::CopiedSourceEntry& entry) {
        taken = copiedStamp.See(entry);
        if (taken)
            readOnly.See(entry);
    };
    // Only the racy files the stamp takes (seen just before).
    reads.hashesFile = [&taken, racyFrom](const fw::CopiedSourceEntry& entry) {
        return taken && IsRacyFile(*entry.status, racyFrom);
    };
    reads.onFileHashed = [&hashes](const fw::CopiedSourceEntry& entry, const QByteArray& sha1) {
        hashes.insert(entry.relativePath, sha1);
    };
    FolderEntries savedEntries;
    QByteArray savedStamp;
    QByteArray saveMark;
    qint64 entriesRead = 0;
    const QString workingCopy = makeWorkingCopyFrom(
        savedFolder, location, name, savedFolder, reads, [&](const fw::FolderResult& copied) {
            copyRacyFrom = EntriesReadMomentNs(location);
            // The state the copy was made from, while no other save can
            // change it: as the copy read it, unless it left out links,
            // which the stamp takes.
            if (copied.leftOut.isEmpty()) {
                savedStamp = copiedStamp.Finish(&savedEntries);
            } else {
                entriesRead = EntriesReadMomentNs(savedFolder);
                savedStamp = StampAndEntriesOfFolder(savedFolder, &savedEntries);
                hashed = false;
            }
            saveMark = ReadSaveMark(savedFolder);
            return QList<QByteArray>{savedStamp};
        });
    if (workingCopy.isEmpty())
        return 0;
    m_savedFolderStamps = {savedStamp};
    m_bSavedFolderStampUnknown = false;
    m_saveMarkAtOpen = saveMark;
    if (!loadWorkingCopy(workingCopy + QLatin1Char('/') + fileName, path, true))
        return 0;
    takeNameOfOpenedFile(workingCopy + QLatin1Char('/') + fileName, savedFolder);
    // The copy holds the saved folder's files with their sizes and times
    // (only their inodes are its own), so what it held at the open is
    // known without walking it; what they held, from the bytes the copy
    // read (the load may have written some since).
    if (hashed)
        RememberSyncedEntries(savedEntries, hashes, copyRacyFrom);
    else
        RememberSyncedEntries(savedFolder, savedEntries, true, savedFolder, savedEntries, entriesRead, entriesRead);
    reportReadOnlyParts(savedFolder, readOnly.Found());
    return 1;
}

void CProjectManager::reportReadOnlySavedFolder(const QString& savedFolder)
{
    ReadOnlyParts found;
    findReadOnlyParts(savedFolder, 0, found);
    reportReadOnlyParts(savedFolder, found);
}

void CProjectManager::forEachPageEntry(const std::function<void(const CUnit&, const QString&)>& visit)
{
    const struct {
        const CPagesTable* table;
        QString folder;
    } tables[] = {{&m_pageTable, GetPagesDir()}, {&m_globalPageTable, GetGlobalPagesDir()}};
    for (const auto& t : tables)
        for (const CUnit* entry : t.table->GetPages().GetList()) {
            fw::WorkPoint();
            visit(*entry, fw::ResolvePath(t.folder, entry->GetFileName()));
        }
}

bool CProjectManager::SaveProjectFile(QString* error)
{
    // Never into a working copy moved away: what stands there now is not
    // the project's.
    if (const int why = WhyWorkingCopyIsNotOwn()) {
        fw::NoteFileFailure(GetProjectDir(), why);
        if (error)
            *error = FailureReasonText(why);
        return false;
    }
    return SaveProjectFileTo(GetProjectDir(), error);
}

bool CProjectManager::SaveProjectFileTo(const QString& folder, QString* error)
{
    CArchive ar;
    Serialize(ar);
    QString why;
    const bool written = fw::WriteFileAtomic(ProjectFileIn(folder, QStringLiteral(".vz9")), ar.Data(), &why);
    if (error)
        *error = !written ? why : m_strStoreError;
    return written && m_bFileAccepted;
}

void CProjectManager::DeleteWorkingCopy()
{
    const QString path = m_strLocation + m_strWorkFolderName;
    if (m_strWorkFolderName.isEmpty() || m_strOwnWorkingCopy.isEmpty() ||
        QDir::cleanPath(path) != QDir::cleanPath(m_strOwnWorkingCopy))
        return;
    stopInUseNote();
    // A copy moved away stays where it is now, and what stands at its old
    // place (another folder, a link) is not this editor's to delete.
    if (!WorkingCopyIsOwn()) {
        m_strOwnWorkingCopy.clear();
        m_workingCopyLock.Release();
        return;
    }
    retireWorkingCopy(path, m_strWorkFolderName, m_strLocation);
    m_strOwnWorkingCopy.clear();
    // Only now: a copy that is being deleted is nobody's left-over.
    m_workingCopyLock.Release();
}

void CProjectManager::retireWorkingCopy(const QString& path, const QString& workFolderName, const QString& location)
{
    // A last output still being deleted lies inside the copy.
    fw::WaitForFoldersDeleted();
    // The copy first leaves the working copies' names, whole and still
    // locked, and is deleted under a transient name: a kill part way leaves
    // a folder that no open offers back, and that the next open removes
    // once the lock has gone with this program.
    QString doomed = path;
    const QString parent = parentOf(QDir::cleanPath(path));
    // A location that takes no change (a file system turned read-only, a
    // folder whose rights were taken away) lets no retry delete the copy:
    // that is said once, and the copy stays whole, a left-over that the
    // next open offers back.
    const auto keepCopy = [&](int why) {
        fw::MessageBox(nullptr, GetProjectText(ProjectText::WorkingCopyKept, {path, parent, FailureReasonText(why)}),
                       QString(), MB_OK | MB_ICONWARNING);
    };
    if (const int why = fw::WhyFolderTakesNoNewFiles(parent); why == EROFS || why == EACCES) {
        keepCopy(why);
        return;
    }
    for (int n = 0; n < 100; ++n) {
        // Built in one pass: a name may hold "%1" and the like.
        const QString candidate =
            parent + QStringLiteral("/.velquin-closed-") + workFolderName + u'-' + QString::number(n);
        bool exists = false;
        fw::FileFailureCapture failure;
        if (fw::RenameNoReplace(path, candidate, &exists)) {
            fw::SyncFolderEntries(parent);
            doomed = candidate;
            break;
        }
        if (!exists && (failure.Reason() == EROFS || failure.Reason() == EACCES)) {
            keepCopy(failure.Reason());
            return;
        }
        if (!exists)
            break;
    }
    removeTreeIn(doomed, location, false);
}

QString CProjectManager::FormatTimestamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

QString CProjectManager::BackupRootDir()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QString() : documents + QStringLiteral("/Quorel/");
}

int CProjectManager::BackupThreadProc(const QString& savedFolder, unsigned version)
{
    const QString root = BackupRootDir();
    if (root.isEmpty())
        return 0;
    QDir().mkpath(root);
    const QString name = nameOf(savedFolder);
    const QString tag = name + QStringLiteral("_Bak") + QString::number(version);
    if (CopyFolderTree(savedFolder, root + tag + QLatin1Char('(') + FormatTimestamp() + QLatin1Char(')')))
        PrintOutput(UiTexts().Output(OutputText::ProjectBackedUp) + tag);
    return 0;
}

void CProjectManager::startBackup(const QString& savedFolder, unsigned version)
{
    m_strBackupSource = savedFolder;
    std::lock_guard<std::mutex> lock(m_backupLock);
    m_backups.emplace_back([savedFolder, version] { BackupThreadProc(savedFolder, version); });
}

void CProjectManager::WaitForBackups()
{
    std::vector<std::thread> running;
    {
        std::lock_guard<std::mutex> lock(m_backupLock);
        running.swap(m_backups);
    }
    for (std::thread& t : running)
        t.join();
}

int CProjectManager::CopyFolderTree(const QString& source, const QString& destination)
{
    if (source.isEmpty() || destination.isEmpty())
        return 0;
    const fw::FolderResult r = fw::CopyFolder(source, destination, withoutOutput());
    ReportLeftOutLinks(r);
    return r.ok ? 1 : 0;
}

fw::CopyFolderOptions CProjectManager::ProjectCopyOptions() { return withoutOutput(); }

void CProjectManager::ReportLeftOutLinks(const fw::FolderResult& copy)
{
    for (const QString& link : copy.leftOut)
        PrintOutput(GetProjectText(ProjectText::LinkLeftOut, link));
}

int CProjectManager::CountFilesInTree(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return 0;
    int count = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

#include "project/SavedFolderStamp.h"

#include "fw/base/WorkPoint.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileTimeGrain.h"
#include "fw/files/FolderTree.h"
#include "fw/files/SmallFile.h"
#include "fw/sys/ForEachIndex.h"
#include "project/CProjectFileSync.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <charconv>
#include <vector>

#include <cerrno>
#include <ctime>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void StampOverlay::Rename(const QByteArray& target, const QByteArray& stagedName)
{
    m_staged.insert(target, stagedName);
    const qsizetype slash = target.lastIndexOf('/');
    m_added[target.left(slash + 1)].append(target.mid(slash + 1));
}

const QByteArray* StampOverlay::StagedFor(const QByteArray& target) const
{
    const auto it = m_staged.constFind(target);
    return it == m_staged.constEnd() ? nullptr : &it.value();
}

QByteArray StampEntryState(const struct stat& st)
{
    // The kind of the entry, not its permission bits: a saved folder made
    // writable (or read-only) holds the same project.
    // "<kind> <size> <seconds>.<nanoseconds> <inode> <seconds>.<nanoseconds>"
    // (the modification time, then the change time), in decimal, written in
    // one buffer. The stamp takes all but the change time.
    char text[7 * 24];
    char* at = text;
    const auto put = [&at, &text](auto value, char after) {
        at = std::to_chars(at, text + sizeof text, value).ptr;
        if (after)
            *at++ = after;
    };
    put(unsigned(st.st_mode & S_IFMT), ' ');
    put(qlonglong(st.st_size), ' ');
    put(qlonglong(st.st_mtim.tv_sec), '.');
    put(qlonglong(st.st_mtim.tv_nsec), ' ');
    put(qulonglong(st.st_ino), ' ');
    put(qlonglong(st.st_ctim.tv_sec), '.');
    put(qlonglong(st.st_ctim.tv_nsec), 0);
    return QByteArray(text, at - text);
}

namespace {

// Where the `fields` first fields of an entry's state end.
qsizetype endOfFields(QByteArrayView state, int fields)
{
    qsizetype at = -1;
    for (int i = 0; i < fields; ++i) {
        at = state.indexOf(' ', at + 1);
        if (at < 0)
            return state.size();
    }
    return at;
}

// What the stamp takes of an entry's state: all but the change time.
QByteArrayView stampPart(QByteArrayView state) { return state.first(endOfFields(state, 4)); }

} // namespace

namespace {

// Adds the entries of the open folder `fd` (relative path `prefix`) that a
// synchronisation at `depth` takes part in, sorted by name, to `hash`; with
// `overlay`, as they will be once its journal has been carried out: a
// renamed entry with the status of its staged entry (a rename keeps it).
void addStampEntries(int fd, const QByteArray& prefix, int depth, QCryptographicHash* hash,
                     const StampOverlay* overlay, FolderEntries* files = nullptr)
{
    const int listFd = ::dup(fd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != ".." && !fw::IsTransientFileName(QFile::decodeName(name)))
            names.push_back(name);
    }
    ::closedir(dir);
    if (overlay) {
        for (const QByteArray& name : overlay->NamesAddedTo(prefix))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const QByteArray& name : names) {
        fw::WorkPoint();
        const QByteArray path = prefix + name;
        const QByteArray* staged = overlay ? overlay->StagedFor(path) : nullptr;
        const QByteArray& entryName = staged ? *staged : name;
        struct stat st;
        if (::fstatat(fd, entryName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (!PassesSyncFilter(QFile::decodeName(name), depth))
                continue;
            if (hash)
                hash->addData(QByteArray("D ") + path + '\n');
            const int sub = ::openat(fd, entryName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) {
                addStampEntries(sub, path + '/', depth + 1, hash, overlay, files);
                ::close(sub);
            }
            continue;
        }
        // A deletion takes only what is no folder.
        if (!staged && overlay && overlay->Deletes(path))
            continue;
        const QByteArray state = StampEntryState(st);
        if (hash)
            hash->addData(QByteArray("F ").append(path).append(' ').append(stampPart(state)).append('\n'));
        if (files && S_ISREG(st.st_mode))
            files->insert(QFile::decodeName(path), state);
    }
}

} // namespace

namespace {

QByteArray stampOfFolder(const QString& folder, const StampOverlay* overlay, FolderEntries* entries)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        addStampEntries(fd, QByteArray(), 0, &hash, overlay, entries);
        ::close(fd);
    }
    return hash.result().toHex();
}

} // namespace

QByteArray StampOfFolder(const QString& folder, const StampOverlay* overlay)
{
    return stampOfFolder(folder, overlay, nullptr);
}

QByteArray StampAndEntriesOfFolder(const QString& folder, FolderEntries* entries, const StampOverlay* overlay)
{
    return stampOfFolder(folder, overlay, entries);
}

CopiedFolderStamp::CopiedFolderStamp() : m_nodes(1), m_open{0} {}

bool CopiedFolderStamp::See(const fw::CopiedSourceEntry& entry)
{
    // The copy goes into each folder right after it tells it: the entry's
    // folder is the innermost open one that holds it.
    const QString& path = entry.relativePath;
    const auto holds = [&path](const QString& folder) {
        return folder.isEmpty() || (path.size() > folder.size() && path[folder.size()] == u'/' && path.startsWith(folder));
    };
    while (m_open.size() > 1 && !holds(m_nodes[size_t(m_open.back())].path))
        m_open.pop_back();
    const int parent = m_open.back();
    const QString& parentPath = m_nodes[size_t(parent)].path;
    // Below a folder the stamp does not enter.
    if (path.indexOf(u'/', parentPath.isEmpty() ? 0 : parentPath.size() + 1) >= 0)
        return false;
    const int depth = m_nodes[size_t(parent)].depth;
    if (entry.status) {
        add(path, parent, entry, -1);
        return true;
    }
    if (!PassesSyncFilter(path.mid(parentPath.isEmpty() ? 0 : parentPath.size() + 1), depth))
        return false;
    const int node = int(m_nodes.size());
    m_nodes.push_back({path, depth + 1, {}});
    add(path, parent, entry, node);
    m_open.push_back(node);
    return true;
}

void CopiedFolderStamp::add(const QString& path, int parent, const fw::CopiedSourceEntry& entry, int node)
{
    m_nodes[size_t(parent)].entries.push_back(int(m_entries.size()));
    Entry e;
    e.name = QByteArray(entry.name);
    e.node = node;
    e.relativePath = path;
    if (entry.status)
        e.status = *entry.status;
    m_entries.push_back(std::move(e));
}

QByteArray CopiedFolderStamp::Finish(FolderEntries* entries) const
{
    // In the order of the walk: each folder's names sorted, a folder's
    // entries right after it.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray line;
    const auto walk = [&](const auto& self, int node, const QByteArray& prefix) -> void {
        std::vector<int> order = m_nodes[size_t(node)].entries;
        std::sort(order.begin(), order.end(),
                  [this](int a, int b) { return m_entries[size_t(a)].name < m_entries[size_t(b)].name; });
        for (const int index : order) {
            const Entry& e = m_entries[size_t(index)];
            line.clear();
            if (e.node >= 0) {
                line.append("D ").append(prefix).append(e.name).append('\n');
                hash.addData(line);
                self(self, e.node, prefix + e.name + '/');
                continue;
            }
            const QByteArray state = StampEntryState(e.status);
            line.append("F ").append(prefix).append(e.name).append(' ').append(stampPart(state)).append('\n');
            hash.addData(line);
            if (entries && S_ISREG(e.status.st_mode))
                entries->insert(e.relativePath, state);
        }
    };
    if (entries)
        entries->reserve(qsizetype(m_entries.size()));
    walk(walk, 0, QByteArray());
    return hash.result().toHex();
}

FolderEntries EntriesOfFolder(const QString& folder)
{
    FolderEntries files;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        addStampEntries(fd, QByteArray(), 0, nullptr, nullptr, &files);
        ::close(fd);
    }
    return files;
}

namespace {

// An entry's state without its change time, and also without its inode
// where `withInode` is false: what it holds, not which file holds it.
QByteArrayView comparedPart(const QByteArray& state, bool withInode)
{
    return QByteArrayView(state).first(endOfFields(state, withInode ? 4 : 3));
}

bool sameState(const QByteArray& a, const QByteArray& b, bool withInode)
{
    return comparedPart(a, withInode) == comparedPart(b, withInode);
}

// Whether both states tell a change time and these differ.
bool changeTimeMoved(const QByteArray& a, const QByteArray& b)
{
    const qsizetype endA = endOfFields(a, 4), endB = endOfFields(b, 4);
    return endA < a.size() && endB < b.size() && QByteArrayView(a).sliced(endA) != QByteArrayView(b).sliced(endB);
}

// The modification time of an entry's state, in nanoseconds; 0 where it
// reads as none.
qint64 stateTimeNs(const QByteArray& state)
{
    const QList<QByteArray> parts = state.split(' ');
    if (parts.size() < 3)
        return 0;
    const QList<QByteArray> time = parts[2].split('.');
    return time.value(0).toLongLong() * 1'000'000'000 + time.value(1).toLongLong();
}

// The SHA-1 of the plain file `path` where it shows `state` before and
// after it was read; empty where it does not, or cannot be read.
QByteArray hashOfFile(const QByteArray& path, const QByteArray& state)
{
    if (FileHashReadHook()) {
        static std::mutex told;
        std::lock_guard<std::mutex> lock(told);
        FileHashReadHook()(path);
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    struct stat before, after;
    bool ok = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode) && StampEntryState(before) == state;
    std::vector<char> buffer(size_t(1) << 16);
    while (ok) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        hash.addData(QByteArrayView(buffer.data(), n));
    }
    ok = ok && ::fstat(fd, &after) == 0 && StampEntryState(after) == StampEntryState(before);
    ::close(fd);
    return ok ? hash.result() : QByteArray();
}

// The earliest time of a file in `folder` that a write after `momentNs`
// (EntriesReadMomentNs) could still give it.
qint64 racyTimesFrom(const QString& folder, qint64 momentNs)
{
    return (momentNs > 0 ? momentNs : EntriesReadMomentNs(folder)) - fw::FileTimeMarginNs(folder);
}

} // namespace

std::function<void(const QByteArray& path)>& FileHashReadHook()
{
    static std::function<void(const QByteArray&)> hook;
    return hook;
}

QByteArray FileHashes::HashOf(const QString& folder, const QString& relative, const QByteArray& state)
{
    const QString path = folder + u'/' + relative;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto it = m_known.constFind(path);
        if (it != m_known.constEnd() && sameState(it->first, state, true))
            return it->second;
    }
    const QByteArray hash = hashOfFile(QFile::encodeName(path), state);
    std::lock_guard<std::mutex> lock(m_lock);
    m_known.insert(path, {state, hash});
    return hash;
}

void FileHashes::Learn(const QString& folder, const QString& relative, const QByteArray& state, const QByteArray& hash)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_known.insert(folder + u'/' + relative, {state, hash});
}

QByteArray FileHashes::Known(const QString& folder, const QString& relative, const QByteArray& state) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_known.constFind(folder + u'/' + relative);
    return it != m_known.constEnd() && sameState(it->first, state, true) ? it->second : QByteArray();
}

void FileHashes::ReadAll(const QString& folder, const QList<std::pair<QString, QByteArray>>& files)
{
    QList<std::pair<QString, QByteArray>> unknown;
    for (const auto& [relative, state] : files)
        if (Known(folder, relative, state).isEmpty())
            unknown.append({relative, state});
    // As many threads as the copies of a synchronisation's staging use.
    constexpr qsizetype kFilesPerThread = 64;
    const int threads = int(std::min<qsizetype>(
        {4, qsizetype(fw::ProcessorCount()), (unknown.size() + kFilesPerThread - 1) / kFilesPerThread}));
    fw::ForEachIndex(
        int(unknown.size()), std::max(1, threads),
        [&](int i) { HashOf(folder, unknown[i].first, unknown[i].second); }, {}, [](int) { fw::WorkPoint(); });
}

qint64 EntriesReadMomentNs(const QString& folder)
{
    if (const qint64 disk = fw::DiskNowNs(folder))
        return disk;
    // Where none can be told, this machine's clock, back by the window that
    // also takes the disk's grain.
    return fw::ClockNowNs() - fw::FileTimeWindowNs(folder) + fw::FileTimeMarginNs(folder);
}

qint64 RacyTimesFrom(const QString& folder) { return racyTimesFrom(folder, 0); }

qint64 EntryTimeNs(const QByteArray& state) { return stateTimeNs(state); }

bool IsRacyFile(const struct stat& st, qint64 racyFrom)
{
    return qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec >= racyFrom;
}

EntryHashes HashRacyEntries(const QString& folder, const FolderEntries& entries, qint64 readFromNs, FileHashes* known)
{
    // Counted from a moment no later than the statuses were read: an entry
    // its file system's window could still give a rewrite's time counts as
    // racy.
    if (entries.isEmpty())
        return {};
    const qint64 racyFrom = racyTimesFrom(folder, readFromNs);
    FileHashes own;
    FileHashes& hashesOf = known ? *known : own;
    EntryHashes hashes;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // An entry known only by its name (no state) counts as changed anyway.
        if (it.value().isEmpty() || stateTimeNs(it.value()) < racyFrom)
            continue;
        // One that cannot be read as its entry recorded it (unreadable, or
        // changed since) is judged by its state alone, as before: no
        // question is ever asked about a file only because it could not
        // be read.
        fw::WorkPoint();
        const QByteArray hash = hashesOf.HashOf(folder, it.key(), it.value());
        if (!hash.isEmpty())
            hashes.insert(it.key(), hash);
    }
    return hashes;
}

bool EntryUnchanged(const QString& folder, const QString& relative, const QByteArray& then, const QByteArray& now,
                    const EntryHashes& hashes, bool withInode, FileHashes* known, const QString& twin,
                    const QByteArray& twinState)
{
    if (!sameState(then, now, withInode))
        return false;
    FileHashes own;
    FileHashes& hashesOf = known ? *known : own;
    const auto it = hashes.constFind(relative);
    if (it != hashes.constEnd())
        return hashesOf.HashOf(folder, relative, now) == it.value();
    // Only the change time moved: the rights changed, or the file was
    // rewritten and its time set back. Its bytes tell, against a file that
    // holds what it held when it was recorded.
    if (!withInode || !changeTimeMoved(then, now))
        return true;
    if (twin.isEmpty())
        return false;
    const int slash = int(twin.lastIndexOf(u'/'));
    const QByteArray mine = hashesOf.HashOf(folder, relative, now);
    return !mine.isEmpty() && mine == hashesOf.HashOf(twin.left(slash), twin.mid(slash + 1), twinState);
}

bool EntryStateMovedOnlyInChangeTime(const QByteArray& then, const QByteArray& now)
{
    return sameState(then, now, true) && changeTimeMoved(then, now);
}

bool SameStampedState(const QByteArray& a, const QByteArray& b) { return sameState(a, b, true); }

bool SameStateButInode(const QByteArray& a, const QByteArray& b) { return sameState(a, b, false); }

QByteArray CProjectFileSync::SavedFolderStamp(const QString& folder) { return StampOfFolder(folder); }

const QString kSaveMarkName = QStringLiteral(".velquin-last-save");

namespace {

// A stamp as StampOfFolder makes it: a SHA-1 in lower-case hexadecimal.
constexpr qsizetype kMarkStampLength = 40;

} // namespace

QByteArray ReadSaveMark(const QString& folder)
{
    // Never followed as a link, waited on (a FIFO) or read past one line.
    QByteArray line;
    if (!fw::ReadSmallRegularFile(folder + u'/' + kSaveMarkName, kMarkStampLength + 1, &line) ||
        line.size() != kMarkStampLength + 1 || !line.endsWith('\n'))
        return {};
    line.chop(1);
    return QByteArray::fromHex(line).toHex() == line ? line : QByteArray();
}

bool WriteSaveMark(const QString& folder, const QByteArray& stamp)
{
    if (ReadSaveMark(folder) == stamp)
        return true;
    return fw::WriteFileAtomic(folder + u'/' + kSaveMarkName, stamp + '\n');
}

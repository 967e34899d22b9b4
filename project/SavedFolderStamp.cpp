#include "project/SavedFolderStamp.h"

#include "fw/base/WorkPoint.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/SmallFile.h"
#include "project/CProjectFileSync.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <vector>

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
    return QByteArray::number(unsigned(st.st_mode & S_IFMT)) + ' ' + QByteArray::number(qlonglong(st.st_size)) + ' ' +
           QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) +
           ' ' + QByteArray::number(qulonglong(st.st_ino));
}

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
            hash->addData(QByteArray("F ") + path + ' ' + state + '\n');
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

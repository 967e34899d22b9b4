#include "fw/files/FolderListing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace fw {

namespace {

int compareUpper(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ua = QChar::toUpper(a.at(i).unicode());
        const char16_t ub = QChar::toUpper(b.at(i).unicode());
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool existsAsEntry(const QString& path)
{
    // A link whose target is gone still names an entry.
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString withoutTrailingSlash(const QString& path)
{
    return path.size() > 1 && path.endsWith(u'/') ? path.chopped(1) : path;
}

} // namespace

int CompareFileNames(const QString& a, const QString& b)
{
    if (const int c = compareUpper(a, b))
        return c;
    return QString::compare(a, b, Qt::CaseSensitive) < 0 ? -1 : (a == b ? 0 : 1);
}

bool SameFileName(const QString& a, const QString& b) { return compareUpper(a, b) == 0; }

QStringList ListFolder(const QString& folder, ListFilter filter)
{
    QDir::Filters filters = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (filter & ListFiles)
        filters |= QDir::Files;
    if (filter & ListFolders)
        filters |= QDir::Dirs;
    QStringList names = QDir(folder).entryList(filters, QDir::Unsorted);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return CompareFileNames(a, b) < 0; });
    return names;
}

QStringList ListFolderWithoutLinks(const QString& folder, ListFilter filter, QStringList* links)
{
    // Each entry as the folder lists it, never what a link points to.
    QStringList names;
    if (links)
        links->clear();
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink()) {
            if (links)
                links->append(entry.fileName());
        } else if (entry.isDir() ? (filter & ListFolders) : (filter & ListFiles)) {
            names.append(entry.fileName());
        }
    }
    const auto inOrder = [](const QString& a, const QString& b) { return CompareFileNames(a, b) < 0; };
    std::sort(names.begin(), names.end(), inOrder);
    if (links)
        std::sort(links->begin(), links->end(), inOrder);
    return names;
}

namespace {

// The key under which a lookup takes names for one: the name in the
// composed Unicode form (a folder copied through a Mac holds names
// decomposed, and ext4, FAT and exFAT alike keep either form as written),
// each code unit upper-cased as SameFileName does.
QString caseKey(const QString& name)
{
    const bool ascii = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; });
    QString key = ascii ? name : name.normalized(QString::NormalizationForm_C);
    for (QChar& c : key)
        c = QChar(QChar::toUpper(c.unicode()));
    return key;
}

// The names of one folder as the lookups use them.
struct FolderNames {
    QSet<QString> exact;
    // Each key with the first of its names in CompareFileNames order.
    QHash<QString, QString> first;
};

// Reads the names of `folder` (every kind of entry, "." and ".." left out)
// in one pass, without looking at each entry.
std::shared_ptr<FolderNames> readFolderNames(const QString& folder)
{
    auto names = std::make_shared<FolderNames>();
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        const QString name = QFile::decodeName(n);
        names->exact.insert(name);
        auto it = names->first.find(caseKey(name));
        if (it == names->first.end())
            names->first.insert(caseKey(name), name);
        else if (CompareFileNames(name, it.value()) < 0)
            it.value() = name;
    }
    ::closedir(dir);
    return names;
}

// The folders' names kept while a FolderLookupScope lives.
struct LookupCache {
    std::mutex lock;
    int scopes = 0;
    QHash<QString, std::shared_ptr<FolderNames>> folders;
};

LookupCache& lookupCache()
{
    static LookupCache cache;
    return cache;
}

// The names of `folder`: those kept in the scope when there are, unless
// `again`; read now otherwise (and kept, in a scope).
std::shared_ptr<FolderNames> namesOf(const QString& folder, bool again = false, bool* kept = nullptr)
{
    LookupCache& cache = lookupCache();
    {
        std::lock_guard<std::mutex> guard(cache.lock);
        if (cache.scopes == 0) {
            if (kept)
                *kept = false;
            return readFolderNames(folder);
        }
        if (!again) {
            const auto it = cache.folders.constFind(folder);
            if (it != cache.folders.constEnd()) {
                if (kept)
                    *kept = true;
                return it.value();
            }
        }
    }
    // Read without the lock: another thread's lookups go on meanwhile.
    std::shared_ptr<FolderNames> names = readFolderNames(folder);
    std::lock_guard<std::mutex> guard(cache.lock);
    if (cache.scopes > 0)
        cache.folders.insert(folder, names);
    if (kept)
        *kept = false;
    return names;
}

std::mutex g_caseBlindLock;
QStringList g_caseBlindForTests;

bool treatedAsIgnoringCase(const QString& clean)
{
    std::lock_guard<std::mutex> lock(g_caseBlindLock);
    for (const QString& f : g_caseBlindForTests)
        if (clean == f || clean.startsWith(f + u'/'))
            return true;
    return false;
}

constexpr long kFatMagic = 0x4d44, kExfatMagic = 0x2011BAB0, kFuseMagic = 0x65735546;

// The name with the case of each letter turned; the name itself when it
// holds no letter that has two cases.
QString swappedCase(const QString& name)
{
    QString out = name;
    for (QChar& c : out)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    return out;
}

// Whether the folder whose names are `names` finds a name in another case.
// Told by an entry looked up under its name in another case: found, though
// the folder does not list that name, it ignores case (a mount that gives
// each spelling an inode of its own, as exFAT through FUSE does, is told so
// too). In a folder without such an entry, by a probe file made there and
// one of its name in upper case made beside it only where no such name is
// found; both removed at once.
bool probeIgnoresCase(const QString& folder, const FolderNames& names)
{
    const QByteArray native = QFile::encodeName(folder);
    for (const QString& name : names.exact) {
        const QString swapped = swappedCase(name);
        if (swapped == name || names.exact.contains(swapped))
            continue;
        struct stat st;
        if (::lstat((native + '/' + QFile::encodeName(swapped)).constData(), &st) == 0)
            return true;
        if (errno == ENOENT)
            return false;
    }
    QByteArray probe = native + "/.velquin-case-probe-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return false;
    ::close(fd);
    const QString probeName = QFile::decodeName(probe.mid(native.size() + 1));
    const QByteArray upper = native + '/' + QFile::encodeName(probeName.toUpper());
    const int other = ::open(upper.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool ignores = other < 0 && errno == EEXIST;
    if (other >= 0) {
        ::close(other);
        ::unlink(upper.constData());
    }
    ::unlink(probe.constData());
    return ignores;
}

// Whether a lookup in `folder` finds names in any case, as its file system
// tells: 1 for a folder of a FAT or exFAT file system, or one treated so
// for tests; -1 for a FUSE mount, whose type does not tell (exFAT through
// FUSE ignores case, NTFS through FUSE keeps it); 0 for the others, which
// are taken to keep case.
int fileSystemIgnoresCase(const QString& folder)
{
    if (treatedAsIgnoringCase(QDir::cleanPath(folder)))
        return 1;
    struct statfs fs;
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return 0;
    const long type = long(fs.f_type);
    if (type == kFatMagic || type == kExfatMagic)
        return 1;
    return type == kFuseMagic ? -1 : 0;
}

// Whether a lookup of the existing entry `name` of `folder` may have found
// it under another spelling: on a file system that ignores case, or on a
// FUSE mount (whose type does not tell) where the name in another case is
// found too.
bool mayBeFoundInAnotherCase(const QString& folder, const QString& name)
{
    const int fileSystem = fileSystemIgnoresCase(folder);
    if (fileSystem >= 0)
        return fileSystem == 1;
    const QString swapped = swappedCase(name);
    return swapped != name && existsAsEntry(folder + u'/' + swapped);
}

// The entry of `folder` that a lookup of `part` takes: `part` when the
// folder lists it, else the first name of the folder that is `part` in
// another case (on a file system that ignores case, the name as the folder
// lists the entry found). Empty for none. A name kept by the scope that is
// gone now has the folder read again.
QString entryIn(const QString& folder, const QString& part, bool existsAsWritten)
{
    if (existsAsWritten && !mayBeFoundInAnotherCase(folder, part))
        return part;
    bool kept = false;
    std::shared_ptr<FolderNames> names = namesOf(folder, false, &kept);
    for (;;) {
        const QString match = names->exact.contains(part) ? part : names->first.value(caseKey(part));
        // A kept name that is gone has the folder read again; a name the
        // kept names lack is taken as not there in another case (one the
        // operation makes it makes as it asks for it).
        bool stale = false;
        if (kept && !match.isEmpty())
            stale = match == part ? !existsAsWritten : !existsAsEntry(folder + u'/' + match);
        if (!stale) {
            if (match.isEmpty())
                return existsAsWritten ? part : QString();
            return match == part && !existsAsWritten ? QString() : match;
        }
        names = namesOf(folder, true, &kept);
    }
}

} // namespace

FolderLookupScope::FolderLookupScope()
{
    LookupCache& cache = lookupCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    ++cache.scopes;
}

FolderLookupScope::~FolderLookupScope()
{
    LookupCache& cache = lookupCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    if (--cache.scopes == 0)
        cache.folders.clear();
}

QString ResolvePath(const QString& base, const QString& relative, bool* found)
{
    // `current` is empty for a relative path still at the current folder.
    auto join = [](const QString& current, const QString& name) {
        if (current.isEmpty())
            return name;
        return current.endsWith(u'/') ? current + name : current + u'/' + name;
    };
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    QString current = base;
    bool ok = true;
    for (const QString& part : parts) {
        const QString asWritten = join(current, part);
        if (!ok || part == QStringLiteral(".") || part == QStringLiteral("..")) {
            current = asWritten;
            continue;
        }
        const QString folder = current.isEmpty() ? QStringLiteral(".") : withoutTrailingSlash(current);
        const QString match = entryIn(folder, part, existsAsEntry(asWritten));
        ok = !match.isEmpty();
        current = ok ? join(current, match) : asWritten;
    }
    if (ok && !existsAsEntry(current.isEmpty() ? QStringLiteral(".") : current))
        ok = false;
    if (found)
        *found = ok;
    if (relative.endsWith(u'/') && !current.endsWith(u'/'))
        current += u'/';
    return current;
}

QString ResolvePath(const QString& path, bool* found)
{
    // On a file system that keeps case a path that is there is its own.
    if (existsAsEntry(path)) {
        const QString entry = withoutTrailingSlash(path);
        const qsizetype slash = entry.lastIndexOf(u'/');
        const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : entry.left(slash);
        if (!mayBeFoundInAnotherCase(folder, entry.mid(slash + 1))) {
            if (found)
                *found = true;
            return path;
        }
    }
    if (path.startsWith(u'/'))
        return ResolvePath(QStringLiteral("/"), path.mid(1), found);
    return ResolvePath(QString(), path, found);
}

QString FileIn(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return ResolvePath(folder, name);
}

QList<QStringList> FindCaseTwins(const QString& root, const QStringList& skip)
{
    const auto skipped = [&skip](const QString& name) {
        return std::any_of(skip.begin(), skip.end(), [&name](const QString& s) { return SameFileName(s, name); });
    };
    QList<QStringList> groups;
    // One listing of each folder: its names, and which are folders (never
    // through a link).
    const auto walk = [&](const auto& self, const QString& folder, const QString& relative) -> void {
        const QByteArray native = QFile::encodeName(folder);
        DIR* dir = ::opendir(native.constData());
        if (!dir)
            return;
        QStringList names, folders;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st;
                isFolder = ::lstat((native + '/' + name).constData(), &st) == 0 && S_ISDIR(st.st_mode);
            }
            names << QFile::decodeName(name);
            if (isFolder)
                folders << names.last();
        }
        ::closedir(dir);
        // In CompareFileNames order the names one file system takes for one
        // stand side by side.
        const auto inOrder = [](const QString& a, const QString& b) { return CompareFileNames(a, b) < 0; };
        std::sort(names.begin(), names.end(), inOrder);
        std::sort(folders.begin(), folders.end(), inOrder);
        for (qsizetype i = 0; i < names.size();) {
            qsizetype j = i + 1;
            while (j < names.size() && SameFileName(names[i], names[j]))
                ++j;
            if (j - i > 1) {
                QStringList group;
                for (qsizetype k = i; k < j; ++k)
                    group << relative + names[k];
                groups << group;
            }
            i = j;
        }
        for (const QString& name : folders)
            if (!skipped(name))
                self(self, folder + u'/' + name, relative + name + u'/');
    };
    const QString clean = QDir::cleanPath(root);
    if (QFileInfo(clean).isDir())
        walk(walk, clean, QString());
    return groups;
}

void TreatFoldersAsIgnoringCaseForTests(const QStringList& folders)
{
    std::lock_guard<std::mutex> lock(g_caseBlindLock);
    g_caseBlindForTests.clear();
    for (const QString& f : folders)
        g_caseBlindForTests << QDir::cleanPath(f);
}

bool FolderIgnoresCase(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (treatedAsIgnoringCase(clean))
        return true;
    struct statfs fs;
    if (::statfs(QFile::encodeName(clean).constData(), &fs) == 0 &&
        (long(fs.f_type) == kFatMagic || long(fs.f_type) == kExfatMagic))
        return true;
    return probeIgnoresCase(clean, *namesOf(clean));
}

} // namespace fw

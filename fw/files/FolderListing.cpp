#include "fw/files/FolderListing.h"

#include "fw/base/WorkPoint.h"
#include "fw/files/FileSystemKind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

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
std::atomic<bool> g_anyCaseBlindForTests{false};

bool treatedAsIgnoringCase(const QString& folder)
{
    if (!g_anyCaseBlindForTests.load(std::memory_order_relaxed))
        return false;
    const QString clean = QDir::cleanPath(folder);
    std::lock_guard<std::mutex> lock(g_caseBlindLock);
    for (const QString& f : g_caseBlindForTests)
        if (clean == f || clean.startsWith(f + u'/'))
            return true;
    return false;
}

std::atomic<long long> g_lookups{0};
std::atomic<long long> g_fileSystemQueries{0};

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

// What a file system does with the case of a name looked up there.
enum class CaseRule {
    Keeps,   // found only as written
    Ignores, // found in any case (FAT, exFAT, also through FUSE)
    Unknown  // a FUSE mount no name has told about yet
};

// The case rule of each device, asked once and kept until the mount table
// changes: a stick swapped for another under the same path is a new mount,
// which the kernel marks on the open mount table.
struct DeviceRules {
    std::mutex lock;
    int mountTable = -2; // its descriptor; -1 when it cannot be watched, -2 before the first look
    QHash<quint64, CaseRule> rules;
};

DeviceRules& deviceRules()
{
    static DeviceRules rules;
    return rules;
}

// With the lock held: forgets every rule when a mount came or went since
// the last look, or when the mount table cannot be watched.
void forgetRulesOnMountChange(DeviceRules& d)
{
    if (d.mountTable == -2)
        d.mountTable = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (d.mountTable < 0) {
        d.rules.clear();
        return;
    }
    pollfd p{d.mountTable, POLLPRI, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLPRI)))
        d.rules.clear();
}

// The rule of the file system of a FUSE mount (whose type does not tell:
// exFAT through FUSE ignores case, NTFS through FUSE keeps it), told by
// the existing entry `name` of `folder`: found though the folder does not
// list it, or found in another case the folder does not list, it ignores
// case; not found in another case, it keeps it. Unknown when the name has
// no other case or the folder lists both.
CaseRule fuseRuleTold(const QString& folder, const QString& name)
{
    ++g_fileSystemQueries;
    // Read now: names a scope keeps may lack one made since.
    const std::shared_ptr<FolderNames> names = readFolderNames(folder);
    if (!names->exact.contains(name))
        return CaseRule::Ignores;
    const QString swapped = swappedCase(name);
    if (swapped == name || names->exact.contains(swapped))
        return CaseRule::Unknown;
    struct stat st;
    if (::lstat(QFile::encodeName(folder + u'/' + swapped).constData(), &st) == 0)
        return CaseRule::Ignores;
    return errno == ENOENT ? CaseRule::Keeps : CaseRule::Unknown;
}

// The rule for a lookup of the existing entry `name` of `folder` (its
// status `st`, taken without following a link): that of the file system
// holding the folder, or Ignores in a folder treated so for tests.
CaseRule ruleForEntry(const struct stat& st, const QString& folder, const QString& name)
{
    if (treatedAsIgnoringCase(folder))
        return CaseRule::Ignores;
    // A file or link lies on its folder's device; a folder may be another
    // disk's mount point, so its folder is looked at.
    quint64 device = quint64(st.st_dev);
    if (S_ISDIR(st.st_mode)) {
        struct stat parent;
        if (::stat(QFile::encodeName(folder).constData(), &parent) != 0)
            return CaseRule::Keeps;
        device = quint64(parent.st_dev);
    }
    DeviceRules& d = deviceRules();
    bool fuse = false;
    {
        std::lock_guard<std::mutex> guard(d.lock);
        forgetRulesOnMountChange(d);
        const auto it = d.rules.constFind(device);
        if (it != d.rules.constEnd()) {
            if (it.value() != CaseRule::Unknown)
                return it.value();
            fuse = true;
        }
    }
    if (!fuse) {
        ++g_fileSystemQueries;
        struct statfs fs;
        if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
            return CaseRule::Keeps;
        const long type = long(fs.f_type);
        const CaseRule rule = type == fskind::kFat || type == fskind::kExfat ? CaseRule::Ignores
                              : type == fskind::kFuse                     ? CaseRule::Unknown
                                                                       : CaseRule::Keeps;
        std::lock_guard<std::mutex> guard(d.lock);
        d.rules.insert(device, rule);
        if (rule != CaseRule::Unknown)
            return rule;
    }
    const CaseRule told = fuseRuleTold(folder, name);
    if (told != CaseRule::Unknown) {
        std::lock_guard<std::mutex> guard(d.lock);
        d.rules.insert(device, told);
    }
    return told;
}

// The folder of an entry's path and the entry's name there.
void splitPath(const QString& path, QString* folder, QString* name)
{
    const QString entry = withoutTrailingSlash(path);
    const qsizetype slash = entry.lastIndexOf(u'/');
    *folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : entry.left(slash);
    *name = entry.mid(slash + 1);
}

// Whether `path` names an entry that a lookup finds as written only: an
// entry there on a file system that keeps case. One look at the entry;
// its file system's rule is asked once per device.
// *missing (when given) tells whether the look found no entry at all.
bool foundAsWrittenOnly(const QString& path, bool* missing = nullptr)
{
    struct stat st;
    const bool there = ::lstat(QFile::encodeName(path.isEmpty() ? QStringLiteral(".") : path).constData(), &st) == 0;
    if (missing)
        *missing = !there;
    if (!there)
        return false;
    QString folder, name;
    splitPath(path, &folder, &name);
    return ruleForEntry(st, folder, name) == CaseRule::Keeps;
}

// The entry of `folder` that a lookup of `part` takes: `part` when the
// folder lists it, else the first name of the folder that is `part` in
// another case (on a file system that ignores case, the name as the folder
// lists the entry found). Empty for none. `st` is the status of `part`
// there when `existsAsWritten`. A name kept by the scope that is gone now
// has the folder read again. *seen (when given) tells whether the entry
// returned was just looked at there under that name.
QString entryIn(const QString& folder, const QString& part, bool existsAsWritten, const struct stat& st,
                bool* seen = nullptr)
{
    if (seen)
        *seen = false;
    // A name without letters of two cases is found only as written.
    if (existsAsWritten &&
        (swappedCase(part) == part || ruleForEntry(st, folder, part) == CaseRule::Keeps)) {
        if (seen)
            *seen = true;
        return part;
    }
    bool kept = false;
    std::shared_ptr<FolderNames> names = namesOf(folder, false, &kept);
    for (;;) {
        const QString match = names->exact.contains(part) ? part : names->first.value(caseKey(part));
        // A kept name that is gone has the folder read again; a name the
        // kept names lack is taken as not there in another case (one the
        // operation makes it makes as it asks for it).
        bool stale = false;
        bool looked = false;
        if (kept && !match.isEmpty()) {
            if (match == part) {
                stale = !existsAsWritten;
            } else {
                stale = !existsAsEntry(folder + u'/' + match);
                looked = !stale;
            }
        }
        if (!stale) {
            if (match.isEmpty()) {
                if (seen)
                    *seen = existsAsWritten;
                return existsAsWritten ? part : QString();
            }
            if (match == part && !existsAsWritten)
                return QString();
            if (seen)
                *seen = match == part || looked;
            return match;
        }
        names = namesOf(folder, true, &kept);
    }
}

// `current` joined with `name`; `current` is empty for a relative path
// still at the current folder.
QString joined(const QString& current, const QString& name)
{
    if (current.isEmpty())
        return name;
    return current.endsWith(u'/') ? current + name : current + u'/' + name;
}

// ResolvePath below `base`, a component at a time. `lastMissing`: the
// whole path as written was just looked at and is not there, so neither is
// its last component while all before it are found as written.
QString resolveParts(const QString& base, const QStringList& parts, bool trailingSlash, bool* found,
                     bool lastMissing = false)
{
    QString current = base;
    bool ok = true;
    // Whether the entry `current` names was just looked at there: it needs
    // no second look.
    bool seen = false;
    bool asWrittenSoFar = true;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QString asWritten = joined(current, part);
        seen = false;
        if (!ok || part == QStringLiteral(".") || part == QStringLiteral("..")) {
            current = asWritten;
            continue;
        }
        const QString folder = current.isEmpty() ? QStringLiteral(".") : withoutTrailingSlash(current);
        struct stat st;
        const bool known = lastMissing && asWrittenSoFar && i == parts.size() - 1;
        const bool exists = !known && ::lstat(QFile::encodeName(asWritten).constData(), &st) == 0;
        const QString match = entryIn(folder, part, exists, st, &seen);
        ok = !match.isEmpty();
        asWrittenSoFar = asWrittenSoFar && match == part;
        current = ok ? joined(current, match) : asWritten;
    }
    if (ok && !seen && !existsAsEntry(current.isEmpty() ? QStringLiteral(".") : current))
        ok = false;
    if (found)
        *found = ok;
    if (trailingSlash && !current.endsWith(u'/'))
        current += u'/';
    return current;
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
    ++g_lookups;
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    const bool trailingSlash = relative.endsWith(u'/');
    // On a file system that keeps case a path that is there as written is
    // its own.
    QString written = base;
    for (const QString& part : parts)
        written = joined(written, part);
    bool missing = false;
    if (foundAsWrittenOnly(written, &missing)) {
        if (found)
            *found = true;
        if (trailingSlash && !written.endsWith(u'/'))
            written += u'/';
        return written;
    }
    return resolveParts(base, parts, trailingSlash, found, missing);
}

QString ResolvePath(const QString& path, bool* found)
{
    ++g_lookups;
    if (foundAsWrittenOnly(path)) {
        if (found)
            *found = true;
        return path;
    }
    const bool trailingSlash = path.endsWith(u'/');
    if (path.startsWith(u'/'))
        return resolveParts(QStringLiteral("/"), path.mid(1).split(u'/', Qt::SkipEmptyParts), trailingSlash, found);
    return resolveParts(QString(), path.split(u'/', Qt::SkipEmptyParts), trailingSlash, found);
}

long long PathLookups() { return g_lookups.load(); }

long long FileSystemQueries() { return g_fileSystemQueries.load(); }

QString FileIn(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return ResolvePath(folder, name);
}

namespace {

// The name with each code unit upper-cased, as SameFileName compares it.
QString upperCodeUnits(const QString& name)
{
    QString key = name;
    for (QChar& c : key)
        c = QChar(QChar::toUpper(c.unicode()));
    return key;
}

} // namespace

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
            // Long work behind a box serves its window between two names.
            fw::WorkPoint();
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
        // Names one file system takes for one have the same code units once
        // each is upper-cased: only the names that share them are ordered.
        // CompareFileNames orders by those units first, so in its order each
        // group stands together, the groups in the order of their names.
        QHash<QString, qsizetype> firstWithKey;
        firstWithKey.reserve(names.size());
        QStringList twins;
        std::vector<bool> taken(size_t(names.size()), false);
        for (qsizetype i = 0; i < names.size(); ++i) {
            QString key = upperCodeUnits(names[i]);
            const auto at = firstWithKey.constFind(key);
            if (at == firstWithKey.constEnd()) {
                firstWithKey.insert(std::move(key), i);
                continue;
            }
            const qsizetype first = at.value();
            if (!taken[size_t(first)]) {
                taken[size_t(first)] = true;
                twins << names[first];
            }
            twins << names[i];
        }
        const auto inOrder = [](const QString& a, const QString& b) { return CompareFileNames(a, b) < 0; };
        std::sort(twins.begin(), twins.end(), inOrder);
        std::sort(folders.begin(), folders.end(), inOrder);
        for (qsizetype i = 0; i < twins.size();) {
            qsizetype j = i + 1;
            while (j < twins.size() && SameFileName(twins[i], twins[j]))
                ++j;
            QStringList group;
            for (qsizetype k = i; k < j; ++k)
                group << relative + twins[k];
            groups << group;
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
    g_anyCaseBlindForTests = !g_caseBlindForTests.isEmpty();
}

bool FolderIgnoresCase(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (treatedAsIgnoringCase(clean))
        return true;
    ++g_fileSystemQueries;
    struct statfs fs;
    if (::statfs(QFile::encodeName(clean).constData(), &fs) == 0 &&
        (long(fs.f_type) == fskind::kFat || long(fs.f_type) == fskind::kExfat))
        return true;
    return probeIgnoresCase(clean, *namesOf(clean));
}

} // namespace fw

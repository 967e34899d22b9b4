#include "fw/files/FolderListing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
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
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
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
        if (!ok || part == QStringLiteral(".") || part == QStringLiteral("..") || existsAsEntry(asWritten)) {
            current = asWritten;
            continue;
        }
        QString match;
        for (const QString& name : ListFolder(current.isEmpty() ? QStringLiteral(".") : current, ListAll)) {
            if (SameFileName(name, part)) {
                match = name;
                break;
            }
        }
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
    if (existsAsEntry(path)) {
        if (found)
            *found = true;
        return path;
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

namespace {

std::mutex g_caseBlindLock;
QStringList g_caseBlindForTests;

// The name with the case of each letter turned; the name itself when it
// holds no letter that has two cases.
QString swappedCase(const QString& name)
{
    QString out = name;
    for (QChar& c : out)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    return out;
}

// 1 when `swapped` names the same entry as `name` in `folder`, 0 when it
// names none or another, -1 when `name` itself cannot be looked at.
int sameEntry(const QByteArray& folder, const QString& name, const QString& swapped)
{
    struct stat a, b;
    if (::lstat((folder + '/' + QFile::encodeName(name)).constData(), &a) != 0)
        return -1;
    if (::lstat((folder + '/' + QFile::encodeName(swapped)).constData(), &b) != 0)
        return 0;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino ? 1 : 0;
}

} // namespace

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
    {
        std::lock_guard<std::mutex> lock(g_caseBlindLock);
        for (const QString& f : g_caseBlindForTests)
            if (clean == f || clean.startsWith(f + u'/'))
                return true;
    }
    const QByteArray native = QFile::encodeName(clean);
    struct statfs fs;
    if (::statfs(native.constData(), &fs) == 0) {
        constexpr long kFat = 0x4d44, kExfat = 0x2011BAB0;
        if (long(fs.f_type) == kFat || long(fs.f_type) == kExfat)
            return true;
    }
    // An entry of the folder looked up under its name in another case.
    for (const QString& name : ListFolderWithoutLinks(folder, ListAll, nullptr)) {
        const QString swapped = swappedCase(name);
        if (swapped == name)
            continue;
        const int same = sameEntry(native, name, swapped);
        if (same >= 0)
            return same == 1;
    }
    // None to look at: a probe of letters only, removed at once.
    QByteArray probe = native + "/.velquin-case-probe-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return false;
    ::close(fd);
    const QString name = QFile::decodeName(probe.mid(native.size() + 1));
    const QString upper = name.toUpper();
    const bool ignores = sameEntry(native, name, upper) == 1;
    ::unlink(probe.constData());
    return ignores;
}

} // namespace fw

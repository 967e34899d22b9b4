#include "fw/files/FolderListing.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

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

} // namespace fw

/*
 * Checks names before they are joined to a folder, words the refusal, and lists the folder entries
 * whose names do not survive a conversion to UTF-16 and back.
 */
#include "fw/files/PlainFileName.h"

#include "fw/base/LayerText.h"
#include "fw/files/FolderListing.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>

namespace fw {

bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // The backslash is refused too, although it is an ordinary character in a Linux file name.
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == QChar(0))
            return false;
    return true;
}

QString NotPlainFileNameMessage(const QString& what, const QString& name)
{
    QString shown = name;
    // A raw NUL could cut the message short where it is handled as a C string.
    shown.replace(QChar(0), QLatin1String("\\0"));
    return TextOf(LayerText::NameOutsideFolder, {what, shown});
}

QStringList NamesNotInUtf8(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // A name that does not read as UTF-8 does not come back the same.
        const QString shown = QString::fromUtf8(name);
        // Invalid bytes become U+FFFD, which encodes to other bytes than those read, so the
        // comparison fails.
        if (shown.toUtf8() != name)
            names << shown;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return CompareFileNames(a, b) < 0; });
    return names;
}

} // namespace fw

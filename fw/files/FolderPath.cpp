#include "fw/files/FolderPath.h"

#include "fw/files/FileFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace fw {

namespace {

// Makes one level that is not a folder yet; a failure is told with its reason.
bool makeLevel(const QString& level)
{
    if (QFileInfo(level).isDir())
        return true;
    const QByteArray native = QFile::encodeName(level);
    if (::mkdir(native.constData(), 0777) == 0)
        return true;
    const int why = errno;
    struct stat st;
    // Something that is no folder stands there (looked at as itself: a
    // final "/" would follow a link).
    const QByteArray entry = native.endsWith('/') ? native.chopped(1) : native;
    NoteFileFailure(level, why == EEXIST && ::lstat(entry.constData(), &st) == 0
                               ? (S_ISLNK(st.st_mode) ? kReasonSymbolicLink : kReasonNotAFolder)
                               : why);
    return false;
}

} // namespace

bool CreateFolderPath(const QString& path)
{
    if (path.isEmpty() || !path.contains('/'))
        return false;
    // Each "/" ends a level; the search for the next one resumes two
    // characters on, so "//" is not two levels. A "/" at position 0 or 1 is
    // the root's and is not made.
    for (qsizetype slash = path.indexOf('/'); slash >= 0; slash = path.indexOf('/', slash + 2)) {
        if (slash <= 1)
            continue;
        if (!makeLevel(path.left(slash + 1)))
            return false;
    }
    return makeLevel(path);
}

} // namespace fw

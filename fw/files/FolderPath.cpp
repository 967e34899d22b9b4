#include "fw/files/FolderPath.h"

#include <QDir>
#include <QFileInfo>

namespace fw {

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
        const QString level = path.left(slash + 1);
        if (!QFileInfo(level).isDir() && !QDir().mkdir(level))
            return false;
    }
    if (!QFileInfo(path).isDir() && !QDir().mkdir(path))
        return false;
    return true;
}

} // namespace fw

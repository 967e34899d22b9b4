#include "fw/files/FolderIdentity.h"

#include "fw/files/FileFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace fw {

FolderIdentity FolderIdentity::Of(const QString& folder)
{
    FolderIdentity id;
    struct stat st;
    const QString path = QDir::cleanPath(folder);
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return id;
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty())
        return id;
    id.device = qulonglong(st.st_dev);
    id.inode = qulonglong(st.st_ino);
    id.realPath = real;
    return id;
}

int WhyNotTheSameFolder(const QString& folder, const FolderIdentity& identity)
{
    const QString path = QDir::cleanPath(folder);
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno;
    if (S_ISLNK(st.st_mode))
        return kReasonSymbolicLink;
    if (!S_ISDIR(st.st_mode))
        return kReasonNotAFolder;
    if (qulonglong(st.st_dev) != identity.device || qulonglong(st.st_ino) != identity.inode)
        return kReasonNotTheSameFolder;
    // The same folder, reached now through a link that was not on the way
    // before: it was moved, and a link left in its place.
    if (QFileInfo(path).canonicalFilePath() != identity.realPath)
        return kReasonSymbolicLink;
    return kNoReason;
}

} // namespace fw

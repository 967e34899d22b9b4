#include "fw/files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A file without any write bit counts as read-only, as the read-only
// attribute of the original's file system did, even for a privileged user.
bool isReadOnlyFile(const QString& path)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(native.constData(), W_OK) != 0;
}

} // namespace

bool WriteFileAtomic(const QString& path, const QByteArray& bytes, QString* error)
{
    if (path.isEmpty()) {
        setError(error, QStringLiteral("No file name given"));
        return false;
    }
    if (isReadOnlyFile(path)) {
        setError(error, QStringLiteral("%1 is read-only").arg(path));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        setError(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setError(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

bool CopyFileAtomic(const QString& source, const QString& destination, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
        return false;
    }
    if (isReadOnlyFile(destination)) {
        setError(error, QStringLiteral("%1 is read-only").arg(destination));
        return false;
    }
    const QFileInfo destInfo(destination);
    QTemporaryFile out(destInfo.absolutePath() + QStringLiteral("/.") + destInfo.fileName() + QStringLiteral(".XXXXXX"));
    if (!out.open()) {
        setError(error, QStringLiteral("Cannot write %1: %2").arg(destination, out.errorString()));
        return false;
    }
    QByteArray chunk;
    while (!in.atEnd()) {
        chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (out.write(chunk) != chunk.size()) {
            setError(error, QStringLiteral("Cannot write %1: %2").arg(destination, out.errorString()));
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        setError(error, QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
        return false;
    }
    if (!out.flush()) {
        setError(error, QStringLiteral("Cannot write %1: %2").arg(destination, out.errorString()));
        return false;
    }
    out.setPermissions(in.permissions());
    out.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    out.close();
    const QByteArray from = QFile::encodeName(out.fileName());
    const QByteArray to = QFile::encodeName(destination);
    // rename() replaces the destination in one step, a symbolic link included.
    if (std::rename(from.constData(), to.constData()) != 0) {
        setError(error, QStringLiteral("Cannot replace %1: %2").arg(destination, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    out.setAutoRemove(false);
    return true;
}

} // namespace fw

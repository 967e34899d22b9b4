#include "fw/files/FileJournal.h"

#include <QFile>
#include <QSysInfo>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

QByteArray machineIdentity()
{
    const QByteArray id = QSysInfo::machineUniqueId();
    return id.isEmpty() ? QByteArrayLiteral("-") : QUrl::toPercentEncoding(QString::fromLatin1(id));
}

} // namespace

QByteArray JournalWriterLine()
{
    return "writer " + machineIdentity() + ' ' + QByteArray::number(qulonglong(::geteuid()));
}

bool IsOwnJournalWriterLine(const QByteArray& line) { return line == JournalWriterLine(); }

QByteArray JournalWord(const QString& text) { return QUrl::toPercentEncoding(text); }

QString FromJournalWord(const QByteArray& word) { return QUrl::fromPercentEncoding(word); }

bool ReadOwnJournal(const QString& path, QByteArray* bytes)
{
    constexpr qint64 kLargestJournal = 256 * 1024 * 1024;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    QFile file;
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                       st.st_nlink == 1 && st.st_size <= kLargestJournal;
    if (!plain || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

} // namespace fw

#include "fw/files/FileJournal.h"

#include <QFile>
#include <QSysInfo>
#include <QUrl>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

// No line of a journal comes near this: a path is at most 4096 bytes,
// three times that percent-encoded.
constexpr qsizetype kLongestLine = 64 * 1024;
constexpr qsizetype kReadSize = 16 * 1024;

// Opens `path` when it is a plain file of this user (never through a
// link) with one name only and at most `largest` bytes; -1 otherwise.
int openOwnJournal(const QString& path, qint64 largest)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1 ||
        st.st_size > largest) {
        ::close(fd);
        return -1;
    }
    return fd;
}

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
    const int fd = openOwnJournal(path, kLargestJournal);
    if (fd < 0)
        return false;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

JournalLineReader::JournalLineReader(const QString& path, const QByteArray& head, qint64 largest)
    : m_fd(openOwnJournal(path, largest))
{
    QByteArray first;
    if (m_fd >= 0 && !(Next(&first) && first == head)) {
        ::close(m_fd);
        m_fd = -1;
    }
}

JournalLineReader::~JournalLineReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool JournalLineReader::fill()
{
    m_buffer.remove(0, m_start);
    m_start = 0;
    const qsizetype had = m_buffer.size();
    m_buffer.resize(had + kReadSize);
    ssize_t n;
    do {
        n = ::read(m_fd, m_buffer.data() + had, size_t(kReadSize));
    } while (n < 0 && errno == EINTR);
    m_buffer.resize(had + (n > 0 ? n : 0));
    m_eof = n <= 0;
    m_failed = n < 0;
    return n > 0;
}

bool JournalLineReader::Next(QByteArray* line)
{
    if (m_fd < 0)
        return false;
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n', m_start);
        if (end >= 0) {
            *line = m_buffer.mid(m_start, end - m_start);
            m_start = end + 1;
            return true;
        }
        if (m_buffer.size() - m_start > kLongestLine || m_eof || !fill()) {
            m_whole = m_eof && !m_failed && m_start == m_buffer.size();
            return false;
        }
    }
}

} // namespace fw

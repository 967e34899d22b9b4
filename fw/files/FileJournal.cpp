#include "fw/files/FileJournal.h"

#include "fw/files/AtomicFile.h"

#include <QFile>
#include <QSysInfo>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

// No line of a journal comes near this: a path is at most 4096 bytes,
// three times that percent-encoded.
constexpr qsizetype kLongestLine = 64 * 1024;
constexpr qsizetype kReadSize = 16 * 1024;

// Opens the journal `path` (never through a link, never waiting on a
// FIFO): -1 unless it is a plain file of at most `largest` bytes, and
// unless it is a journal of this user that no one else can write or
// `anyPlainFile` is set. What is wrong with it in *problem, its file
// system in *device.
int openJournal(const QString& path, qint64 largest, bool anyPlainFile, OwnFileProblem* problem,
                dev_t* device = nullptr)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *problem = errno == ENOENT ? OwnFileProblem::Missing
                   : errno == ELOOP ? OwnFileProblem::Link
                                    : OwnFileProblem::Unreadable;
        return -1;
    }
    struct stat st;
    *problem = ::fstat(fd, &st) != 0 ? OwnFileProblem::Unreadable : OwnFileProblemOf(st, false);
    if (device && *problem != OwnFileProblem::Unreadable)
        *device = st.st_dev;
    if (*problem == OwnFileProblem::None && st.st_size > largest)
        *problem = OwnFileProblem::TooLarge;
    const bool readable = *problem == OwnFileProblem::None ||
                          (anyPlainFile && st.st_size <= largest &&
                           (*problem == OwnFileProblem::OtherUser || *problem == OwnFileProblem::OtherNames ||
                            *problem == OwnFileProblem::OthersCanWrite));
    if (!readable) {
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

OwnFileProblem OwnFileProblemOf(const struct stat& st, bool groupMayWrite)
{
    if (S_ISLNK(st.st_mode))
        return OwnFileProblem::Link;
    if (!S_ISREG(st.st_mode))
        return OwnFileProblem::NoPlainFile;
    if (!IsThisUsersEntry(st))
        return OwnFileProblem::OtherUser;
    if (st.st_nlink != 1)
        return OwnFileProblem::OtherNames;
    if (OthersMayWrite(st, groupMayWrite ? S_IWOTH : (S_IWGRP | S_IWOTH)))
        return OwnFileProblem::OthersCanWrite;
    return OwnFileProblem::None;
}

namespace {

// The mount types whose files all show the owner and modes the mount
// gives them (uid=, gid=, umask=): they keep none of their own.
bool fixesOwnerAndModes(const QByteArray& type)
{
    static const QByteArray kTypes[] = {"vfat", "msdos", "exfat", "ntfs", "ntfs3", "fuseblk", "fuse.ntfs-3g",
                                        "fuse.exfat", "fuse.fuse-exfat"};
    for (const QByteArray& t : kTypes)
        if (type == t)
            return true;
    return false;
}

// The type of the mount of `device` in /proc/self/mountinfo, whose lines
// hold "major:minor" third and the type after " - "; empty when none.
QByteArray mountTypeOf(dev_t device)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const QByteArray number = QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3 || fields[2] != number)
            continue;
        const qsizetype dash = fields.indexOf("-");
        if (dash > 0 && dash + 1 < fields.size())
            return fields[dash + 1];
    }
    return {};
}

} // namespace

bool OwnerAndModesFixedByMount(dev_t device)
{
    // Asked only where an owner or a mode would refuse a file, so that the
    // mount table is read only on such file systems (or for a file that is
    // refused); a recovery that looks at many files of one such disk reads
    // it once a second at most.
    static std::mutex lock;
    static dev_t lastDevice = 0;
    static bool lastAnswer = false;
    static std::chrono::steady_clock::time_point lastRead;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> guard(lock);
    if (lastRead.time_since_epoch().count() == 0 || device != lastDevice || now - lastRead > std::chrono::seconds(1)) {
        lastAnswer = fixesOwnerAndModes(mountTypeOf(device));
        lastDevice = device;
        lastRead = now;
    }
    return lastAnswer;
}

bool IsThisUsersEntry(const struct stat& st)
{
    return st.st_uid == ::geteuid() || OwnerAndModesFixedByMount(st.st_dev);
}

bool FolderKeepsNoPermissions(const QString& folder)
{
    struct stat st;
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && OwnerAndModesFixedByMount(st.st_dev);
}

qint64 OtherOwnerOf(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || IsThisUsersEntry(st))
        return -1;
    return qint64(st.st_uid);
}

QString UserName(qint64 uid)
{
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    if (uid < 0 || ::getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

bool OthersMayWrite(const struct stat& st, mode_t bits)
{
    return (st.st_mode & bits) != 0 && !OwnerAndModesFixedByMount(st.st_dev);
}

bool WriteJournalFile(const QString& path, const QByteArray& bytes, QString* error)
{
    return WriteFileAtomicWithMode(path, bytes, S_IRUSR | S_IWUSR, error);
}

QByteArray JournalWord(const QString& text) { return QUrl::toPercentEncoding(text); }

QString FromJournalWord(const QByteArray& word) { return QUrl::fromPercentEncoding(word); }

bool ReadOwnJournal(const QString& path, QByteArray* bytes)
{
    constexpr qint64 kLargestJournal = 256 * 1024 * 1024;
    OwnFileProblem problem;
    const int fd = openJournal(path, kLargestJournal, false, &problem);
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

JournalLineReader::JournalLineReader(const QString& path, const QList<QByteArray>& heads, qint64 largest, Open open)
{
    m_fd = openJournal(path, largest, open == Open::AnyPlainFile, &m_problem, &m_device);
    if (m_fd >= 0 && !(Next(&m_head) && heads.contains(m_head))) {
        m_head.clear();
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

#include "fw/files/FileCompare.h"

#include "fw/files/FileFailure.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fw {

namespace {

constexpr size_t kChunk = 256 * 1024;

struct OpenFile {
    explicit OpenFile(int openFd) : fd(openFd) {}
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
};

// Reads up to `size` bytes; fewer only at the end of the file.
ssize_t readFull(int fd, char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

namespace {

qint64 timeNs(const struct stat& st) { return qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec; }

// Whether an open file still shows the status `st` it was looked at with.
bool stillShows(int fd, const struct stat& st)
{
    struct stat now;
    return ::fstat(fd, &now) == 0 && (now.st_mode & S_IFMT) == (st.st_mode & S_IFMT) && now.st_size == st.st_size &&
           now.st_ino == st.st_ino && timeNs(now) == timeNs(st);
}

// Both entries named relative to their open folders (AT_FDCWD for paths).
bool sameContents(int folderA, const char* a, int folderB, const char* b,
                  FileComparer::Hashing* hashing = nullptr)
{
    if (hashing)
        hashing->sha1.clear();
    // The lengths and identities first, without opening either file: files
    // of other lengths, and two names of one file (the mirror holds the
    // saved folder's files so), need not be read.
    struct stat sa, sb;
    if (::fstatat(folderA, a, &sa, 0) != 0 || ::fstatat(folderB, b, &sb, 0) != 0)
        return false;
    if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size)
        return false;
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
        return true;
    OpenFile fa(::openat(folderA, a, O_RDONLY | O_CLOEXEC)), fb(::openat(folderB, b, O_RDONLY | O_CLOEXEC));
    if (fa.fd < 0 || fb.fd < 0)
        return false;
    thread_local std::vector<char> buffer(2 * kChunk);
    char* const first = buffer.data();
    char* const second = buffer.data() + kChunk;
    const bool hashes = hashing && std::max(timeNs(sa), timeNs(sb)) >= hashing->fromNs;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The length they had when they were looked at, and no more: a file
    // that ends early differs.
    for (off_t left = sa.st_size; left > 0;) {
        const size_t want = size_t(std::min<off_t>(left, off_t(kChunk)));
        const ssize_t na = readFull(fa.fd, first, want);
        const ssize_t nb = readFull(fb.fd, second, want);
        if (na != ssize_t(want) || nb != ssize_t(want) || std::memcmp(first, second, want) != 0)
            return false;
        if (hashes)
            hash.addData(QByteArrayView(first, qsizetype(want)));
        left -= off_t(want);
    }
    if (hashes && stillShows(fa.fd, sa) && stillShows(fb.fd, sb)) {
        hashing->sha1 = hash.result();
        hashing->statusA = sa;
        hashing->statusB = sb;
    }
    return true;
}

} // namespace

bool SameFileContents(const QString& a, const QString& b)
{
    if (ReadFailureSetForTests(a) || ReadFailureSetForTests(b))
        return false;
    return sameContents(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData());
}

bool FileComparer::Same(const QString& a, const QString& b, Hashing* hashing)
{
    if (hashing)
        hashing->sha1.clear();
    if (ReadFailureSetForTests(a) || ReadFailureSetForTests(b))
        return false;
    const QByteArray pathA = QFile::encodeName(a);
    const QByteArray pathB = QFile::encodeName(b);
    const qsizetype slashA = pathA.lastIndexOf('/');
    const qsizetype slashB = pathB.lastIndexOf('/');
    if (slashA <= 0 || slashB <= 0)
        return sameContents(AT_FDCWD, pathA.constData(), AT_FDCWD, pathB.constData(), hashing);
    const int folderA = m_a.Open(pathA.left(slashA));
    const int folderB = m_b.Open(pathB.left(slashB));
    return folderA >= 0 && folderB >= 0 &&
           sameContents(folderA, pathA.constData() + slashA + 1, folderB, pathB.constData() + slashB + 1, hashing);
}

} // namespace fw

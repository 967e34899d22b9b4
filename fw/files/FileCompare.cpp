#include "fw/files/FileCompare.h"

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
    explicit OpenFile(const QString& path) : fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}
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

bool SameFileContents(const QString& a, const QString& b)
{
    // The lengths and identities first, without opening either file: files
    // of other lengths, and two names of one file (the mirror holds the
    // saved folder's files so), need not be read.
    struct stat sa, sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size)
        return false;
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
        return true;
    OpenFile fa(a), fb(b);
    if (fa.fd < 0 || fb.fd < 0)
        return false;
    thread_local std::vector<char> buffer(2 * kChunk);
    char* const first = buffer.data();
    char* const second = buffer.data() + kChunk;
    // The length they had when they were looked at, and no more: a file
    // that ends early differs.
    for (off_t left = sa.st_size; left > 0;) {
        const size_t want = size_t(std::min<off_t>(left, off_t(kChunk)));
        const ssize_t na = readFull(fa.fd, first, want);
        const ssize_t nb = readFull(fb.fd, second, want);
        if (na != ssize_t(want) || nb != ssize_t(want) || std::memcmp(first, second, want) != 0)
            return false;
        left -= off_t(want);
    }
    return true;
}

} // namespace fw

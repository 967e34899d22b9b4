#include "fw/files/FileCompare.h"

#include <QFile>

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
    OpenFile fa(a), fb(b);
    struct stat sa, sb;
    if (fa.fd < 0 || fb.fd < 0 || ::fstat(fa.fd, &sa) != 0 || ::fstat(fb.fd, &sb) != 0)
        return false;
    if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size)
        return false;
    // Two names of one file (the mirror holds the saved folder's files so)
    // need not be read.
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
        return true;
    thread_local std::vector<char> buffer(2 * kChunk);
    char* const first = buffer.data();
    char* const second = buffer.data() + kChunk;
    for (;;) {
        const ssize_t na = readFull(fa.fd, first, kChunk);
        const ssize_t nb = readFull(fb.fd, second, kChunk);
        if (na < 0 || na != nb || std::memcmp(first, second, static_cast<size_t>(na)) != 0)
            return false;
        if (static_cast<size_t>(na) < kChunk)
            return true;
    }
}

} // namespace fw

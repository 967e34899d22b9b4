#include "fw/files/SmallFile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

bool ReadSmallRegularFile(const QString& path, qint64 largest, QByteArray* bytes)
{
    bytes->clear();
    // Without O_NONBLOCK the open of a FIFO waits for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > largest) {
        ::close(fd);
        return false;
    }
    // One byte more than allowed tells a file that grew meanwhile.
    QByteArray read(largest + 1, '\0');
    qint64 have = 0;
    while (have < read.size()) {
        const ssize_t n = ::read(fd, read.data() + have, size_t(read.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        have += n;
    }
    ::close(fd);
    if (have > largest)
        return false;
    read.truncate(have);
    *bytes = read;
    return true;
}

} // namespace fw

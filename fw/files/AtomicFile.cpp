#include "fw/files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

namespace {

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Copies the bytes of one open file into another, in the kernel where it
// can.
bool copyBytes(int in, int out, off_t size)
{
    off_t left = size;
    while (left > 0) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            break;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        left -= n;
    }
    // Plain reads and writes for what is left (other file systems, or a
    // file that grew while it was copied).
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            done += w;
        }
    }
}

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    int get() const { return m_fd; }
    // Closes now, reporting a failure of the close itself.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

} // namespace

bool CopyFileAtomic(const QString& source, const QString& destination, QString* error)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    Fd in(::open(from.constData(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        setError(error, QStringLiteral("Cannot read %1: %2").arg(source, errnoText()));
        return false;
    }
    if (isReadOnlyFile(destination)) {
        setError(error, QStringLiteral("%1 is read-only").arg(destination));
        return false;
    }
    // Where no entry of that name exists there is nothing good to protect:
    // the copy is written in place (and removed again on failure). Else it
    // goes to a temporary file that is renamed over the old one.
    QByteArray target = to;
    Fd out(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777));
    const bool inPlace = out.get() >= 0;
    if (!inPlace) {
        if (errno != EEXIST) {
            setError(error, QStringLiteral("Cannot write %1: %2").arg(destination, errnoText()));
            return false;
        }
        const QFileInfo destInfo(destination);
        QTemporaryFile temp(destInfo.absolutePath() + QStringLiteral("/.") + destInfo.fileName() +
                            QStringLiteral(".XXXXXX"));
        if (!temp.open()) {
            setError(error, QStringLiteral("Cannot write %1: %2").arg(destination, temp.errorString()));
            return false;
        }
        temp.setAutoRemove(false);
        target = QFile::encodeName(temp.fileName());
        out = Fd(::dup(temp.handle()));
        temp.close();
        if (out.get() < 0) {
            ::unlink(target.constData());
            setError(error, QStringLiteral("Cannot write %1: %2").arg(destination, errnoText()));
            return false;
        }
    }
    const auto failWith = [&](const QString& text) {
        ::unlink(target.constData());
        setError(error, text);
        return false;
    };
    if (!copyBytes(in.get(), out.get(), st.st_size))
        return failWith(QStringLiteral("Cannot copy %1 to %2: %3").arg(source, destination, errnoText()));
    ::fchmod(out.get(), st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.get(), times);
    if (!out.close())
        return failWith(QStringLiteral("Cannot write %1: %2").arg(destination, errnoText()));
    // rename() replaces the destination in one step, a symbolic link included.
    if (!inPlace && std::rename(target.constData(), to.constData()) != 0)
        return failWith(QStringLiteral("Cannot replace %1: %2").arg(destination, errnoText()));
    return true;
}

} // namespace fw

#pragma once
// What a user meets on disks that are not as the program left them, made
// for a test: its own rights dropped, so that permission bits bind as they
// do for a user (this machine runs the tests as root); a small tmpfs of
// its own, which can be filled up to a given free space, made read-only
// and writable again, or taken away as a removable disk is. Each mount is
// undone when its object ends, however the test ends; a test that cannot
// mount skips with the reason (`why`).
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace testsupport {

// The ways a folder refuses a write that a user meets, each with the
// system's reason it gives (in English): a table's rows for the tests of
// what a write there says and keeps.
enum class Unwritable { NoWriteBit, ReadOnlyFileSystem, FullDisk };
struct UnwritableFolder {
    const char* what;
    Unwritable kind;
    const char* reason;
};
inline constexpr UnwritableFolder kUnwritableFolders[] = {
    {"a folder this user cannot write", Unwritable::NoWriteBit, "Permission denied"},
    {"a read-only file system", Unwritable::ReadOnlyFileSystem, "Read-only file system"},
    {"a full disk", Unwritable::FullDisk, "No space left on device"},
};

// Runs a block without the rights of root (as "nobody"), so that folder
// and file permissions hold as they do for a user; as a user it changes
// nothing. The folders given are opened to that user first.
class Unprivileged {
public:
    explicit Unprivileged(const QStringList& folders = {})
    {
        if (::geteuid() != 0)
            return;
        for (const QString& folder : folders)
            QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
        m_dropped = ::seteuid(65534) == 0;
    }
    explicit Unprivileged(const QString& folder) : Unprivileged(QStringList{folder}) {}
    ~Unprivileged() { regain(); }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

    // Whether permission bits bind now.
    static bool BitsBind() { return ::geteuid() != 0; }
    // Root again for a moment (to mount), and the user again after.
    void regain()
    {
        if (m_dropped)
            m_dropped = ::seteuid(0) != 0;
    }
    void drop()
    {
        if (!m_dropped && ::geteuid() == 0)
            m_dropped = ::seteuid(65534) == 0;
    }

private:
    bool m_dropped = false;
};

// A tmpfs of `size` ("64k", "4m") mounted at `folder` (made when missing)
// for the object's life.
class ScratchTmpfs {
public:
    ScratchTmpfs(const QString& folder, const char* size) : m_folder(QDir::cleanPath(folder))
    {
        QDir().mkpath(m_folder);
        const std::string options = std::string("size=") + size + ",mode=0777";
        if (::mount("tmpfs", native(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            m_mounted = true;
        else
            why = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
    }
    ~ScratchTmpfs()
    {
        if (m_mounted)
            ::umount2(native(), MNT_DETACH);
    }
    ScratchTmpfs(const ScratchTmpfs&) = delete;
    ScratchTmpfs& operator=(const ScratchTmpfs&) = delete;

    bool mounted() const { return m_mounted; }
    std::string why;

    // Read-only (EROFS for every write, also root's) or writable again.
    bool setReadOnly(bool readOnly)
    {
        return m_mounted &&
               ::mount("tmpfs", native(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0),
                       nullptr) == 0;
    }

    // Fills it with a file of its own ("spare/filler") until no more than
    // `bytes` stay free (0: nothing at all); true when it is so.
    bool leaveFree(qint64 bytes)
    {
        unfill();
        QDir().mkpath(m_folder + QStringLiteral("/spare"));
        const int fd = ::open(QFile::encodeName(filler()).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const qint64 room = freeBytes() - bytes;
        if (room > 0 && ::posix_fallocate(fd, 0, off_t(room)) != 0) {
            ::close(fd);
            return false;
        }
        // A little more where the file system keeps some back.
        static const char block[4096] = {};
        while (freeBytes() > bytes && ::write(fd, block, size_t(std::min<qint64>(4096, freeBytes() - bytes))) > 0) {
        }
        ::close(fd);
        return freeBytes() <= bytes;
    }
    // Gives the space back.
    void unfill()
    {
        QFile::remove(filler());
        QDir().rmdir(m_folder + QStringLiteral("/spare"));
    }

    qint64 freeBytes() const
    {
        struct statvfs st;
        return ::statvfs(native(), &st) == 0 ? qint64(st.f_bavail) * qint64(st.f_frsize) : -1;
    }

    // Taken away as a removable disk is: detached at once, whoever still
    // uses it, so that its path shows the bare folder it was mounted on.
    bool takeAway()
    {
        if (!m_mounted || ::umount2(native(), MNT_DETACH) != 0)
            return false;
        m_mounted = false;
        return true;
    }

private:
    const char* native() const
    {
        m_native = QFile::encodeName(m_folder);
        return m_native.constData();
    }
    // In a folder of its own, which no project folder holds.
    QString filler() const { return m_folder + QStringLiteral("/spare/filler"); }

    QString m_folder;
    mutable QByteArray m_native;
    bool m_mounted = false;
};

} // namespace testsupport

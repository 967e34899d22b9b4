#pragma once
// A disk whose file system keeps no permissions, as a stick is: a small
// image mounted for the object's life with every file's owner and modes
// fixed by the mount (0777). A test that cannot have one skips with the
// reason.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

#include <unistd.h>

namespace testsupport {

// The exit code of the program, or -1 when it did not end by itself; its
// output (both channels) in `out`.
inline int runProgram(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return -1;
    if (out)
        *out = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A disk image of `bytes` (zeros) in a temporary folder of its own, for a
// disk mounted at `folder` below it: what mounts it sets m_mounted (and
// m_loop, for a loop device it took), and both are undone when the object
// ends, however the test ends. `why` tells why there is none, where it
// cannot be had (mounting needs root and the tools).
class MountedDiskImage {
public:
    MountedDiskImage(const MountedDiskImage&) = delete;
    MountedDiskImage& operator=(const MountedDiskImage&) = delete;
    bool mounted() const { return m_mounted; }

    QString folder; // ends in "/"
    std::string why;

protected:
    MountedDiskImage(const QString& imageName, const QString& folderName, qint64 bytes)
    {
        m_image = m_tmp.path() + "/" + imageName;
        folder = m_tmp.path() + "/" + folderName + "/";
        if (::geteuid() != 0) {
            why = "mounting a disk image needs root";
            return;
        }
        if (!m_tmp.isValid()) {
            why = "no temporary folder";
            return;
        }
        QDir().mkpath(folder);
        QFile image(m_image);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(bytes)) {
            why = "the image cannot be made";
            return;
        }
        m_made = true;
    }
    ~MountedDiskImage()
    {
        if (m_mounted)
            runProgram("umount", {folder});
        if (!m_loop.isEmpty())
            runProgram("losetup", {"-d", m_loop});
    }
    // A loop device for the image in m_loop; false (with `why`) for none.
    bool attachLoop()
    {
        QByteArray out;
        if (runProgram("losetup", {"-f", "--show", m_image}, &out) != 0) {
            why = "no loop device: " + out.trimmed().toStdString();
            return false;
        }
        m_loop = QString::fromLocal8Bit(out.trimmed());
        return true;
    }

    QTemporaryDir m_tmp;
    QString m_image;
    QString m_loop;
    bool m_made = false;
    bool m_mounted = false;
};

// A small disk image mounted at a folder of its own with every file's
// owner and modes fixed by the mount (0777): FAT where the kernel mounts
// it, else NTFS through FUSE (ntfs-3g).
class FixedModesDisk : public MountedDiskImage {
public:
    FixedModesDisk() : MountedDiskImage("disk.img", "disk", 48 << 20)
    {
        if (!m_made)
            return;
        if (runProgram("mkfs.vfat", {m_image}) == 0 &&
            runProgram("mount", {"-o", "loop,umask=000", m_image, folder}) == 0) {
            m_mounted = true;
            type = "vfat";
            return;
        }
        QByteArray out;
        if (runProgram("mkntfs", {"-F", "-q", "-f", m_image}) != 0) {
            why = "neither FAT can be mounted here nor NTFS made (mkntfs, from ntfs-3g)";
            return;
        }
        if (!attachLoop())
            return;
        if (runProgram("ntfs-3g", {"-o", "umask=000", m_loop, folder}, &out) != 0) {
            why = "ntfs-3g cannot mount: " + out.trimmed().toStdString();
            return;
        }
        m_mounted = true;
        type = "NTFS through FUSE";
    }

    std::string type;
};

} // namespace testsupport

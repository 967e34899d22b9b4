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

// A small disk image mounted at a folder of its own with every file's
// owner and modes fixed by the mount (0777): FAT where the kernel mounts
// it, else NTFS through FUSE (ntfs-3g). `why` tells why not, where it
// cannot be had (mounting needs root and the tools).
class FixedModesDisk {
public:
    FixedModesDisk()
    {
        if (::geteuid() != 0) {
            why = "mounting a disk image needs root";
            return;
        }
        if (!m_tmp.isValid()) {
            why = "no temporary folder";
            return;
        }
        m_image = m_tmp.path() + "/disk.img";
        folder = m_tmp.path() + "/disk/";
        QDir().mkpath(folder);
        QFile image(m_image);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(48 << 20)) {
            why = "the image cannot be made";
            return;
        }
        image.close();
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
        if (runProgram("losetup", {"-f", "--show", m_image}, &out) != 0) {
            why = "no loop device: " + out.trimmed().toStdString();
            return;
        }
        m_loop = QString::fromLocal8Bit(out.trimmed());
        if (runProgram("ntfs-3g", {"-o", "umask=000", m_loop, folder}, &out) != 0) {
            why = "ntfs-3g cannot mount: " + out.trimmed().toStdString();
            return;
        }
        m_mounted = true;
        type = "NTFS through FUSE";
    }
    ~FixedModesDisk()
    {
        if (m_mounted)
            runProgram("umount", {folder});
        if (!m_loop.isEmpty())
            runProgram("losetup", {"-d", m_loop});
    }
    bool mounted() const { return m_mounted; }

    QString folder; // ends in "/"
    std::string type;
    std::string why;

private:
    QTemporaryDir m_tmp;
    QString m_image;
    QString m_loop;
    bool m_mounted = false;
};

} // namespace testsupport

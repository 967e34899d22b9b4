#pragma once
// A disk whose file system ignores the case of names, as a stick from a
// Windows machine is: a small exFAT image mounted through FUSE
// (exfat-fuse, mount type "fuseblk") for the object's life. Such a mount
// finds a name in any case, lists it as it was made, and gives each
// spelling an inode number of its own. A test that cannot have one skips
// with the reason (mounting needs root and the tools).
#include "FixedModesDisk.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>

#include <unistd.h>

namespace testsupport {

class ExfatDisk {
public:
    explicit ExfatDisk(qint64 bytes = 32 << 20)
    {
        if (::geteuid() != 0) {
            why = "mounting a disk image needs root";
            return;
        }
        if (!m_tmp.isValid()) {
            why = "no temporary folder";
            return;
        }
        m_image = m_tmp.path() + "/exfat.img";
        folder = m_tmp.path() + "/stick/";
        QDir().mkpath(folder);
        QFile image(m_image);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(bytes)) {
            why = "the image cannot be made";
            return;
        }
        image.close();
        QByteArray out;
        if (runProgram("mkfs.exfat", {m_image}, &out) != 0) {
            why = "no exFAT can be made here (mkfs.exfat, from exfatprogs): " + out.trimmed().toStdString();
            return;
        }
        if (runProgram("losetup", {"-f", "--show", m_image}, &out) != 0) {
            why = "no loop device: " + out.trimmed().toStdString();
            return;
        }
        m_loop = QString::fromLocal8Bit(out.trimmed());
        if (runProgram("mount.exfat-fuse", {"-o", "umask=000", m_loop, folder}, &out) != 0) {
            why = "exFAT cannot be mounted through FUSE here (mount.exfat-fuse, from exfat-fuse): " +
                  out.trimmed().toStdString();
            return;
        }
        m_mounted = true;
    }
    ~ExfatDisk()
    {
        if (m_mounted)
            runProgram("umount", {folder});
        if (!m_loop.isEmpty())
            runProgram("losetup", {"-d", m_loop});
    }
    ExfatDisk(const ExfatDisk&) = delete;
    ExfatDisk& operator=(const ExfatDisk&) = delete;

    bool mounted() const { return m_mounted; }

    QString folder; // ends in "/"
    std::string why;

private:
    QTemporaryDir m_tmp;
    QString m_image;
    QString m_loop;
    bool m_mounted = false;
};

} // namespace testsupport

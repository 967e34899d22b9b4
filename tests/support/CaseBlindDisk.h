#pragma once
// A disk whose file system ignores the case of names, as a stick from a
// Windows machine is: a small exFAT image mounted through FUSE
// (exfat-fuse, mount type "fuseblk") for the object's life. Such a mount
// finds a name in any case, lists it as it was made, and gives each
// spelling an inode number of its own. A test that cannot have one skips
// with the reason (mounting needs root and the tools).
#include "FixedModesDisk.h"

#include <string>

namespace testsupport {

class ExfatDisk : public MountedDiskImage {
public:
    explicit ExfatDisk(qint64 bytes = 32 << 20) : MountedDiskImage("exfat.img", "stick", bytes)
    {
        if (!m_made)
            return;
        QByteArray out;
        if (runProgram("mkfs.exfat", {m_image}, &out) != 0) {
            why = "no exFAT can be made here (mkfs.exfat, from exfatprogs): " + out.trimmed().toStdString();
            return;
        }
        if (!attachLoop())
            return;
        if (runProgram("mount.exfat-fuse", {"-o", "umask=000", m_loop, folder}, &out) != 0) {
            why = "exFAT cannot be mounted through FUSE here (mount.exfat-fuse, from exfat-fuse): " +
                  out.trimmed().toStdString();
            return;
        }
        m_mounted = true;
    }
};

} // namespace testsupport

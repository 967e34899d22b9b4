#pragma once
// The search for removable USB disks in sysfs: what the editor lists as
// connected modules. It only reads sysfs; opening and writing a disk is
// sectorpress's.
#include "fw/sys/DiskIdentity.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace fw {

// The sysfs tree and the mountinfo file the editor's searches read:
// "/sys" and "/proc/self/mountinfo", or what tests point them at (an empty
// path restores the default).
QString SysfsRoot();
void SetSysfsRoot(const QString& root);
QString MountInfoPath();
void SetMountInfoPath(const QString& path);

// Every block device under `<sysfsRoot>/block` that is removable and sits
// on a USB bus, sorted by name ("sdb" before "sdc"). Partitions, loop and
// other virtual devices are not in that folder's removable USB set.
std::vector<DiskIdentity> RemovableUsbDisks(const QString& sysfsRoot = SysfsRoot());

// The vendor and product identification of a disk as its storage
// descriptor gives them: the sysfs strings, or "(NULL)" where sysfs has
// none.
QString DescriptorVendor(const DiskIdentity& disk);
QString DescriptorProduct(const DiskIdentity& disk);

// The mount points of the disk and of its partitions, as the mountinfo
// file (a parameter for tests) lists them, in its order.
QStringList MountPointsOf(const DiskIdentity& disk,
                          const QString& mountInfoPath = MountInfoPath());

} // namespace fw

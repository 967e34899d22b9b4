#pragma once
// What the kernel tells about a disk through sysfs, and where its
// partitions are mounted. Both roots are parameters, so that tests can lay
// out a disk of their own.
#include <string>
#include <sys/types.h>
#include <vector>

namespace sectorpress {

struct CSysfsDisk {
    std::string name;            // "sdb"
    bool removable = false;      // block/<name>/removable is 1
    bool usb = false;            // the device sits on a USB bus
    dev_t device = 0;            // block/<name>/dev
    std::string vendor;          // block/<name>/device/vendor: the kernel's copy of
    std::string model;           // the INQUIRY vendor and product, as the disk gave them
    std::vector<dev_t> partitions; // block/<name>/<partition>/dev
};

// Reads <sysfsRoot>/block/<name>; false when there is no such disk.
bool ReadSysfsDisk(const std::string& sysfsRoot, const std::string& name, CSysfsDisk& disk);

// Mount points of the given devices from a mountinfo file, the latest
// mount first (the order to unmount them in).
std::vector<std::string> MountPointsOf(const std::string& mountInfoPath, const std::vector<dev_t>& devices);

} // namespace sectorpress

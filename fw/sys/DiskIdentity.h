#pragma once
// What identifies a disk here: its block device and what sysfs tells of it.
#include <QString>

#include <cstdint>

namespace fw {

struct DiskIdentity {
    bool valid = false;     // sysfs knows a block device of that name
    QString name;           // "sdb"
    QString devicePath;     // "/dev/sdb"
    QString sysfsPath;      // "<sysfs>/block/sdb", its links resolved
    bool removable = false; // the "removable" flag
    bool usb = false;       // attached through USB
    QString vendor;         // SCSI vendor identification, blanks trimmed
    QString product;        // SCSI product identification, blanks trimmed
    std::uint64_t sizeBytes = 0;
};

// The identity of block device `name` ("sdb" or "/dev/sdb") under the sysfs
// tree at `sysfsRoot` (a parameter so that tests can give a tree of their
// own). A name with any "/" beyond the "/dev/" prefix is refused.
DiskIdentity DiskIdentityOf(const QString& name, const QString& sysfsRoot = QStringLiteral("/sys"));

} // namespace fw

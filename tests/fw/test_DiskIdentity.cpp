/*
 * Checks what is read about a disk from sysfs and which names are refused. Each test builds its
 * own tree in a temporary folder with addDisk and passes that root to DiskIdentityOf, so the
 * results do not depend on the machine's disks.
 */
#include "fw/sys/DiskIdentity.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace disk_identity_test {

using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// A sysfs tree as the kernel lays it out: /sys/block/<name> links into the
// device tree, whose path runs through the USB port for a USB disk.
void addDisk(const QString& root, const QString& name, const QString& devicePath, const char* removable,
             const char* vendor, const char* model, const char* sectors)
{
    const QString dir = root + devicePath + '/' + name;
    QDir().mkpath(dir + "/device");
    writeFile(dir + "/removable", removable);
    writeFile(dir + "/size", sectors);
    writeFile(dir + "/device/vendor", vendor);
    writeFile(dir + "/device/model", model);
    QDir().mkpath(root + "/block");
    // Only the link's target tells the bus: block/sdb itself says nothing of usb1, so the link has
    // to be resolved.
    QFile::link(dir, root + "/block/" + name);
}

} // namespace

TEST(DiskIdentity, ReadsTheBlockDeviceAndItsSysfsEntry)
{
    TempFolder sys;
    const QString root = sys.path() + "sys";
    addDisk(root, "sdb", "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host6/target6:0:0/6:0:0:0/block", "1\n",
            "QUOREL  \n", "Lumio LCD       \n", "512000\n");
    addDisk(root, "sda", "/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block", "0\n", "ATA     \n",
            "Samsung SSD\n", "1000215216\n");

    const fw::DiskIdentity usb = fw::DiskIdentityOf("/dev/sdb", root);
    EXPECT_TRUE(usb.valid);
    EXPECT_EQ(usb.name, "sdb");
    EXPECT_EQ(usb.devicePath, "/dev/sdb");
    EXPECT_TRUE(usb.removable);
    EXPECT_TRUE(usb.usb);
    // The file holds padding and a newline after the name; both are cut, while the space inside
    // "Lumio LCD" stays.
    EXPECT_EQ(usb.vendor, "QUOREL");
    EXPECT_EQ(usb.product, "Lumio LCD");
    // sysfs counts in units of 512 bytes, so 512000 gives 262144000 bytes. The ull matters for the
    // larger disk below, whose size does not fit 32 bits.
    EXPECT_EQ(usb.sizeBytes, 512000ull * 512);

    const fw::DiskIdentity ata = fw::DiskIdentityOf("sda", root);
    EXPECT_TRUE(ata.valid);
    EXPECT_FALSE(ata.removable);
    EXPECT_FALSE(ata.usb);
    EXPECT_EQ(ata.sizeBytes, 1000215216ull * 512);
}

TEST(DiskIdentity, RefusesUnknownAndPathLikeNames)
{
    TempFolder sys;
    const QString root = sys.path() + "sys";
    addDisk(root, "sdc", "/devices/usb2/2-1/block", "1", "V", "P", "8");
    // Some of these would exist if simply appended to the block folder: an empty name gives that
    // folder, ".." its parent, "sdc/device" a folder of the disk. Existence alone is therefore not
    // enough.
    for (const char* name : {"", "sdz", "../sdc", "/dev/../sdc", "..", "sdc/device"})
        EXPECT_FALSE(fw::DiskIdentityOf(QString::fromLatin1(name), root).valid) << name;
    EXPECT_TRUE(fw::DiskIdentityOf("sdc", root).valid);
}

} // namespace disk_identity_test

#include "fw/sys/DiskSearch.h"

#include "FakeSysfs.h"
#include "TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace disk_search_test {

using testsupport::FakeDisk;
using testsupport::FakeSysfs;
using testsupport::TempFolder;

TEST(DiskSearch, ListsOnlyRemovableUsbDisksByName)
{
    TempFolder folder;
    FakeSysfs sys(folder);
    ASSERT_TRUE(sys.plug({.name = "sdc", .model = "Lumio KXM TFT   "}));
    ASSERT_TRUE(sys.plug({.name = "sda", .usb = false, .removable = false, .vendor = "ATA     ", .model = "SSD"}));
    ASSERT_TRUE(sys.plug({.name = "sdb"}));
    ASSERT_TRUE(sys.plug({.name = "sdd", .removable = false}));               // a USB hard disk
    ASSERT_TRUE(sys.plug({.name = "sde", .usb = false, .removable = true})); // a card reader on the board

    const auto disks = fw::RemovableUsbDisks(sys.root());
    ASSERT_EQ(disks.size(), 2u);
    EXPECT_EQ(disks[0].devicePath, "/dev/sdb");
    EXPECT_EQ(disks[0].vendor, "QUOREL");
    EXPECT_EQ(disks[0].product, "Lumio_LCD");
    EXPECT_EQ(disks[1].devicePath, "/dev/sdc");
    EXPECT_EQ(disks[1].product, "Lumio KXM TFT");

    sys.unplug("sdb");
    const auto after = fw::RemovableUsbDisks(sys.root());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].name, "sdc");
}

TEST(DiskSearch, NoTreeOrEmptyTreeFindsNothing)
{
    TempFolder folder;
    EXPECT_TRUE(fw::RemovableUsbDisks(folder.path() + "missing").empty());
    FakeSysfs sys(folder);
    EXPECT_TRUE(fw::RemovableUsbDisks(sys.root()).empty());
}

// A disk whose strings are missing reads "(NULL)", as a storage descriptor
// without them does.
TEST(DiskSearch, MissingIdentificationReadsNull)
{
    TempFolder folder;
    FakeSysfs sys(folder);
    ASSERT_TRUE(sys.plug({.name = "sdf", .vendor = "-", .model = "-"}));
    const auto disks = fw::RemovableUsbDisks(sys.root());
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_EQ(fw::DescriptorVendor(disks[0]), "(NULL)");
    EXPECT_EQ(fw::DescriptorProduct(disks[0]), "(NULL)");
    EXPECT_EQ(fw::DescriptorVendor(disks[0]).left(6), "(NULL)");
}

// Only the device tree below the sysfs root tells the bus: a root that lies
// in a folder named like a USB bus does not make an ATA disk a USB one.
TEST(DiskSearch, BusIsReadBelowTheRootOnly)
{
    TempFolder folder;
    FakeSysfs sys(folder, "usb1/sys");
    ASSERT_TRUE(sys.plug({.name = "sda", .usb = false}));
    const fw::DiskIdentity ata = fw::DiskIdentityOf("sda", sys.root());
    ASSERT_TRUE(ata.valid);
    EXPECT_FALSE(ata.usb);
    EXPECT_TRUE(fw::RemovableUsbDisks(sys.root()).empty());
}

// The mount points of the disk and its partitions, and of nothing else;
// mountinfo's octal escapes undone.
TEST(DiskSearch, MountPointsOfTheDiskAndItsPartitions)
{
    TempFolder folder;
    FakeSysfs sys(folder);
    ASSERT_TRUE(sys.plug({.name = "sdb", .dev = "8:16", .partitions = 2}));
    ASSERT_TRUE(sys.plug({.name = "sdc", .dev = "8:32", .partitions = 1}));
    const QString info = folder.file("mountinfo");
    ASSERT_TRUE(testsupport::writeFile(info, "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                                             "40 22 8:17 / /media/u/LUMIO\\040LCD rw - vfat /dev/sdb1 rw\n"
                                             "41 22 8:33 / /media/u/OTHER rw - vfat /dev/sdc1 rw\n"
                                             "42 22 8:18 / /mnt/b2 rw - vfat /dev/sdb2 rw\n"
                                             "43 22 8:16 / /mnt/whole rw - vfat /dev/sdb rw\n"
                                             "garbage\n"));
    const auto disks = fw::RemovableUsbDisks(sys.root());
    ASSERT_EQ(disks.size(), 2u);
    EXPECT_EQ(fw::MountPointsOf(disks[0], info), QStringList({"/media/u/LUMIO LCD", "/mnt/b2", "/mnt/whole"}));
    EXPECT_EQ(fw::MountPointsOf(disks[1], info), QStringList({"/media/u/OTHER"}));
    EXPECT_TRUE(fw::MountPointsOf(disks[0], folder.file("none")).isEmpty());
    EXPECT_TRUE(fw::MountPointsOf(fw::DiskIdentity{}, info).isEmpty());
}

} // namespace disk_search_test

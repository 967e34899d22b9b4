// Raw disk access on disks of the test's own: a fake sysfs tree describes
// them, files (or, as root, a loop device) hold their sectors, and an
// emulated SCSI target, written from the command tables, answers INQUIRY,
// READ CAPACITY(10) and READ(10) on the open descriptor. Everything else is
// the code that runs against a real USB disk.
#include "FakeMachine.h"
#include "FatReader.h"
#include "TestSupport.h"
#include "TreeSupport.h"
#include "sectorpress/ImageBuilder.h"
#include "sectorpress/RawDiskApi.h"
#include "sectorpress/sectorpress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace raw_disk_test {

using namespace testsupport;
using namespace sectorpress;
using namespace disksupport;

namespace {

TEST(RawDisk, SearchFindsOnlyTheModulesRemovableUsbDisks)
{
    FakeMachine m;
    m.addDisk("sda", 0, true, true, lumio);                                            // the system's disk
    m.addDisk("sdb", 16, true, true, standardInquiry(0x80, "quorel  ", "Lumio_LCD       ")); // other case
    m.addDisk("sdc", 32, true, true, standardInquiry(0x00, "QUOREL  ", "Lumio_LCD       ")); // no removable bit
    m.addDisk("sdd", 48, false, true, lumio);                                          // not on USB
    m.addDisk("sde", 64, true, false, lumio);                                          // not removable
    m.addDisk("sdf", 80, true, true, lumio, 0);                                        // no device file
    m.addDisk("sdg", 96, true, true, standardInquiry(0x80, "QUOREL  ", "ZR0800          "), 2 * MiB);
    m.addDisk("sdh", 112, true, true, lumio, 8 * MiB);
    m.addDisk("sdi", 128, true, true, standardInquiry(0x80, "QUOREL  ", "ZS0480          "));
    CRawDiskApi api(m.environment());

    EXPECT_EQ(api.SearchQuorelDisk(), 'g');
    // Each candidate that opened was measured, so the geometry is the found
    // disk's; the one without a device file could not be opened.
    EXPECT_EQ(m.takeOut(), "sectors=8192 bytesPreSector=512\n"
                           "sectors=8192 bytesPreSector=512\n"
                           "打开设备错误\n"
                           "sectors=4096 bytesPreSector=512\n");
    EXPECT_EQ(api.SectorCount(), 4096);
    EXPECT_EQ(api.BytesPerSector(), 512);
    EXPECT_EQ(m.disks["sdg"].commands.back().left(1), QByteArray("\x12"));

    // The next search starts at the disk found last.
    EXPECT_EQ(api.SearchNextQuorelDisk(), 'g');
    m.removeDisk("sdg");
    EXPECT_EQ(api.SearchNextQuorelDisk(), 'h');
    m.removeDisk("sdh");
    EXPECT_EQ(api.SearchNextQuorelDisk(), 'i');
    m.removeDisk("sdi");
    EXPECT_EQ(api.SearchNextQuorelDisk(), 0);
    m.takeOut();
    // Past the last letter the next search ends at once.
    EXPECT_EQ(api.SearchNextQuorelDisk(), 0);
    EXPECT_EQ(m.takeOut(), "");
    EXPECT_EQ(api.SearchQuorelDisk(), 0);
}

TEST(RawDisk, OpeningByLetterAndNumber)
{
    FakeMachine m;
    m.addDisk("sde", 64, true, true, lumio);
    CRawDiskApi api(m.environment());

    // Below 'A' there is no drive, and nothing is said.
    EXPECT_EQ(api.OpenUdisk('@'), nullptr);
    EXPECT_EQ(api.OpenUdisk('\0'), nullptr);
    EXPECT_EQ(m.takeOut(), "");
    // A drive letter names its drive in either case; characters past the
    // letters name none.
    void* upper = api.OpenUdisk('E');
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(api.GetPhysicalDriveFromPartitionHandle(upper), 4);
    EXPECT_EQ(api.CloseUdisk(upper), 1);
    EXPECT_EQ(api.GetPhysicalDriveFromPartitionLetter('E'), 4);
    EXPECT_EQ(api.OpenUdisk('['), nullptr);
    EXPECT_EQ(m.takeOut(), "打开设备错误\n");
    void* volume = api.OpenUdisk('e');
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(api.GetPhysicalDriveFromPartitionHandle(volume), 4);
    EXPECT_EQ(api.GetPhysicalDriveFromPartitionLetter('e'), 4);
    void* physical = api.OpenUdiskphy(4);
    ASSERT_NE(physical, nullptr);
    EXPECT_NE(physical, volume);
    EXPECT_EQ(m.takeOut(), "");

    EXPECT_EQ(api.OpenUdiskphy(3), nullptr);
    EXPECT_EQ(api.OpenUdiskphy(26), nullptr);
    EXPECT_EQ(api.OpenUdiskphy(-1), nullptr);
    EXPECT_EQ(m.takeOut(), "打开设备错误\n打开设备错误\n打开设备错误\n");
    EXPECT_EQ(api.GetPhysicalDriveFromPartitionLetter('z'), -1);
    EXPECT_EQ(m.takeErr(), "CreateFile() Error: 2\n");

    EXPECT_EQ(api.GetPhysicalDriveFromPartitionHandle(SECTORPRESS_INVALID_HANDLE), -1);
    EXPECT_EQ(m.takeErr(), "invalid Handle \n");
    EXPECT_EQ(api.CloseUdisk(physical), 1);
    // A closed handle is refused, whatever it is used for.
    EXPECT_EQ(api.GetPhysicalDriveFromPartitionHandle(physical), -1);
    EXPECT_EQ(m.takeErr(), "IOCTL_STORAGE_GET_DEVICE_NUMBER Error: 9\n");
    EXPECT_EQ(api.CloseUdisk(physical), 0);
    uint8_t buffer[512];
    int size = 0;
    for (void* bad : {physical, static_cast<void*>(nullptr), SECTORPRESS_INVALID_HANDLE}) {
        EXPECT_EQ(api.GetUDiskInfo(bad, &size), 0);
        EXPECT_EQ(api.GetUDiskInquiryInfo(bad, buffer), 0);
        EXPECT_EQ(api.ReadSector(bad, buffer, 0, 1), 0);
        EXPECT_EQ(api.WriteSector(bad, buffer, 0, 1), 0);
        EXPECT_EQ(api.LockVolume(bad), 0);
        EXPECT_EQ(api.DismountVolume(bad), 0);
        EXPECT_EQ(api.UnlockVolume(bad), 0);
        EXPECT_EQ(api.FlushUdisk(bad), 0);
    }
    EXPECT_EQ(api.CloseUdisk(volume), 1);
}

TEST(RawDisk, InquiryAndCapacity)
{
    FakeMachine m;
    EmulatedDisk& disk = m.addDisk("sdb", 16, true, true, lumio, 6 * MiB);
    CRawDiskApi api(m.environment());
    void* h = api.OpenUdisk('b');
    ASSERT_NE(h, nullptr);

    uint8_t inquiry[36] = {};
    EXPECT_EQ(api.GetUDiskInquiryInfo(h, inquiry), 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(inquiry), 36), lumio);
    EXPECT_EQ(disk.commands.back(), hex("12 00 00 00 32 00"));

    // Until the capacity is known nothing is read.
    uint8_t sector[512];
    EXPECT_EQ(api.ReadSector(h, sector, 0, 1), 0);
    EXPECT_EQ(m.takeOut(), "读取U盘数据失败\r\n");

    int sizeMiB = -1;
    EXPECT_EQ(api.GetUDiskInfo(h, &sizeMiB), 1);
    EXPECT_EQ(disk.commands.back(), hex("25 00 00000000 00 00 00 00"));
    EXPECT_EQ(sizeMiB, 6);
    EXPECT_EQ(m.takeOut(), "sectors=12288 bytesPreSector=512\n");
    EXPECT_EQ(api.ReadSector(h, sector, 12287, 1), 1);
    EXPECT_EQ(disk.commands.back(), hex("28 00 00002FFF 00 0001 00"));
    EXPECT_EQ(api.ReadSector(h, sector, 12288, 1), 0); // past the end
    EXPECT_EQ(api.ReadSector(h, sector, 0, 0x10000), 0); // more than READ(10) can count

    // A failed READ CAPACITY leaves no sizes behind.
    disk.failCommands = true;
    m.takeOut();
    EXPECT_EQ(api.GetUDiskInfo(h, &sizeMiB), 0);
    EXPECT_EQ(sizeMiB, 0);
    EXPECT_EQ(api.BytesPerSector(), 0);
    EXPECT_EQ(api.GetUDiskInquiryInfo(h, inquiry), 0);
    EXPECT_EQ(m.takeOut(), "发送命令失败发送命令失败");
    disk.failCommands = false;
    EXPECT_EQ(api.ReadSector(h, sector, 0, 1), 0);
    api.CloseUdisk(h);
}

// A disk that takes no SCSI commands (a loop device, some USB bridges):
// the sizes come from the block layer, the sectors are read through it,
// and the identity is the one the kernel keeps in sysfs.
TEST(RawDisk, ADiskThatTakesNoScsiCommands)
{
    FakeMachine m;
    EmulatedDisk& disk = m.addDisk("sdb", 16, true, true, lumio, 6 * MiB);
    disk.takesNoScsi = true;
    CRawDiskApi api(m.environment());
    void* h = api.OpenUdisk('b');
    ASSERT_NE(h, nullptr);

    int sizeMiB = -1;
    EXPECT_EQ(api.GetUDiskInfo(h, &sizeMiB), SECTORPRESS_INFO_BLOCK_LAYER);
    EXPECT_EQ(sizeMiB, 6);
    EXPECT_EQ(api.BytesPerSector(), 512);
    EXPECT_EQ(api.SectorCount(), 12288);
    EXPECT_EQ(m.takeOut(), "the disk takes no SCSI commands: its size and sector size come from the block layer\n"
                           "sectors=12288 bytesPreSector=512\n");

    // Written and read back through the block layer.
    std::vector<uint8_t> data(4 * 512);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + 3);
    EXPECT_EQ(api.WriteSector(h, data.data(), 12284, 4), 1) << m.takeErr();
    EXPECT_EQ(api.FlushUdisk(h), 1);
    std::vector<uint8_t> back(4 * 512);
    EXPECT_EQ(api.ReadSector(h, back.data(), 12284, 4), 1);
    EXPECT_EQ(back, data);
    EXPECT_EQ(readFile(m.dev + "sdb").right(4 * 512), QByteArray(reinterpret_cast<const char*>(data.data()), 4 * 512));
    EXPECT_EQ(api.ReadSector(h, back.data(), 12286, 4), 0); // past the end
    EXPECT_EQ(api.WriteSector(h, data.data(), 12286, 4), 0);
    api.CloseUdisk(h);

    // Another vendor in sysfs is not the module.
    writeFile(m.sys + "/block/sdb/device/vendor", "QUORUM  \n");
    h = api.OpenUdisk('b');
    EXPECT_EQ(api.WriteSector(h, data.data(), 0, 1), 0);
    EXPECT_NE(m.takeErr().find("not that of the display module"), std::string::npos);
    api.CloseUdisk(h);

    // A disk that takes SCSI commands but fails READ CAPACITY has no size:
    // the block layer is not asked in its place.
    disk.takesNoScsi = false;
    disk.failCommands = true;
    h = api.OpenUdisk('b');
    m.takeOut();
    EXPECT_EQ(api.GetUDiskInfo(h, &sizeMiB), 0);
    EXPECT_EQ(sizeMiB, 0);
    EXPECT_EQ(m.takeOut(), "发送命令失败");
    api.CloseUdisk(h);
}

// The library's image of a small project output.
std::vector<uint8_t> projectImage(const QString& folder, uint64_t bytes, uint32_t& used)
{
    treesupport::makeFile(folder, "KDRV/PAGES.BIN", 70000);
    treesupport::makeFile(folder, "Font/f0001.bin", 300000);
    treesupport::makeFile(folder, "Config.KXM", 999);
    std::vector<uint8_t> image(bytes);
    const uint32_t size = uint32_t(bytes);
    used = CImageBuilder(image.data(), bytes, nullptr).Build(&size, 1, folder.toStdString(), false);
    return image;
}

// The download as the editor's worker does it: lock the volume, open the
// physical disk behind it, learn its sector size, write the used part of
// the image in chunks of 128 sectors, read it back, release the disk.
void download(CRawDiskApi& api, char letter, const std::vector<uint8_t>& image, uint32_t used)
{
    void* volume = api.OpenUdisk(letter);
    ASSERT_NE(volume, nullptr);
    ASSERT_EQ(api.LockVolume(volume), 1);
    void* target = api.OpenUdiskphy(api.GetPhysicalDriveFromPartitionHandle(volume));
    ASSERT_NE(target, nullptr);
    int sizeMiB = 0;
    ASSERT_EQ(api.GetUDiskInfo(target, &sizeMiB), 1);
    ASSERT_EQ(api.FlushUdisk(target), 1);
    const uint32_t sectors = (used + 511) / 512;
    for (uint32_t lba = 0; lba < sectors; lba += 128) {
        const uint32_t n = std::min(128u, sectors - lba);
        ASSERT_EQ(api.WriteSector(target, image.data() + uint64_t(lba) * 512, lba, n), 1) << lba;
    }
    ASSERT_EQ(api.FlushUdisk(target), 1);
    std::vector<uint8_t> back(128 * 512);
    for (uint32_t lba = 0; lba < sectors; lba += 128) {
        const uint32_t n = std::min(128u, sectors - lba);
        ASSERT_EQ(api.ReadSector(target, back.data(), lba, n), 1) << lba;
        ASSERT_EQ(std::memcmp(back.data(), image.data() + uint64_t(lba) * 512, n * 512), 0) << lba;
    }
    EXPECT_EQ(api.CloseUdisk(target), 1);
    EXPECT_EQ(api.DismountVolume(volume), 1);
    EXPECT_EQ(api.UnlockVolume(volume), 1);
    EXPECT_EQ(api.CloseUdisk(volume), 1);
}

TEST(RawDisk, DownloadToAFileBackedDisk)
{
    FakeMachine m;
    EmulatedDisk& disk = m.addDisk("sdb", 16, true, true, lumio, 64 * MiB);
    // The module's volume is mounted, as a desktop mounts it.
    writeFile(m.mountInfo, "22 1 0:21 / / rw - overlay overlay rw\n"
                           "40 22 8:17 / /media/user/LUMIO\\040LCD rw - vfat /dev/sdb1 rw\n"
                           "41 22 8:33 / /media/other rw - vfat /dev/sdc1 rw\n");
    uint32_t used = 0;
    const std::vector<uint8_t> image = projectImage(m.tmp.file("Output/"), 64 * MiB, used);
    ASSERT_GT(used, 400000u);
    CRawDiskApi api(m.environment());

    download(api, 'b', image, used);
    EXPECT_EQ(m.unmounted, std::vector<std::string>({"/media/user/LUMIO LCD", "/media/user/LUMIO LCD"}));
    // The second chunk was read back from sector 128, 128 sectors.
    bool sawSecondChunk = false;
    for (const QByteArray& c : disk.commands)
        sawSecondChunk |= c == hex("28 00 00000080 00 0080 00");
    EXPECT_TRUE(sawSecondChunk);

    // The disk holds the image up to the used size, and outside tools read
    // the volume on it.
    const QByteArray written = readFile(m.dev + "sdb");
    ASSERT_EQ(uint64_t(written.size()), 64 * MiB);
    EXPECT_EQ(std::memcmp(written.constData(), image.data(), used), 0);
    EXPECT_TRUE(std::all_of(written.begin() + used, written.end(), [](char c) { return c == 0; }));
    if (haveProgram("fsck.fat")) {
        // The volume alone, from sector 63, for fsck.fat.
        const QString volume = m.tmp.file("volume.img");
        ASSERT_TRUE(treesupport::writeDisk(volume, reinterpret_cast<const uint8_t*>(written.constData()) + 63 * 512,
                                           used - 63 * 512, 64 * MiB - 63 * 512));
        const ProcessResult r = run("fsck.fat", {"-n", volume});
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    }
    if (haveProgram("mcopy")) {
        qputenv("MTOOLS_SKIP_CHECK", "1");
        const QString out = m.tmp.file("pages.bin");
        const ProcessResult r = run("mcopy", {"-n", "-i", m.dev + "sdb@@32256", "::/KDRV/PAGES.BIN", out});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(readFile(out), readFile(m.tmp.file("Output/KDRV/PAGES.BIN")));
    }
}

TEST(RawDisk, WritesGoOnlyToTheModulesDisk)
{
    struct Case {
        const char* what;
        bool usb;
        bool removable;
        QByteArray inquiry;
        uint32_t blockLength;
        unsigned minor;
        const char* reason;
    };
    const Case cases[] = {
        {"not on USB", false, true, lumio, 512, 16, "not a removable USB disk"},
        {"not removable", true, false, lumio, 512, 16, "not a removable USB disk"},
        {"another vendor", true, true, standardInquiry(0x80, "QUORUM  ", "Lumio_LCD       "), 512, 16,
         "not that of the display module"},
        {"no INQUIRY", true, true, QByteArray(), 512, 16, "does not answer the SCSI INQUIRY"},
        {"4096-byte sectors", true, true, lumio, 4096, 16, "4096 bytes, not 512"},
        {"the system disk", true, true, lumio, 512, 0, "root file system"},
    };
    for (const Case& c : cases) {
        FakeMachine m;
        EmulatedDisk& disk = m.addDisk(c.minor == 0 ? "sda" : "sdb", c.minor, c.usb, c.removable, c.inquiry, 2 * MiB);
        disk.blockLength = c.blockLength;
        CRawDiskApi api(m.environment());
        void* h = api.OpenUdisk(c.minor == 0 ? 'a' : 'b');
        ASSERT_NE(h, nullptr) << c.what;
        const std::vector<uint8_t> data(8 * 512, 0x5A);
        EXPECT_EQ(api.WriteSector(h, data.data(), 0, 8), 0) << c.what;
        EXPECT_NE(m.takeErr().find(c.reason), std::string::npos) << c.what;
        EXPECT_EQ(readFile(m.dev + (c.minor == 0 ? "sda" : "sdb")), QByteArray(int(2 * MiB), '\0')) << c.what;
        api.CloseUdisk(h);
    }
}

TEST(RawDisk, TheIdentityIsCheckedOnTheOpenDiskBeforeTheFirstWrite)
{
    FakeMachine m;
    EmulatedDisk& disk = m.addDisk("sdb", 16, true, true, lumio, 2 * MiB);
    CRawDiskApi api(m.environment());
    ASSERT_EQ(api.SearchQuorelDisk(), 'b');
    // Another disk takes the module's place after the search.
    disk.inquiry = standardInquiry(0x80, "OTHER   ", "Stick           ");
    void* h = api.OpenUdisk('b');
    const std::vector<uint8_t> data(512, 0x5A);
    EXPECT_EQ(api.WriteSector(h, data.data(), 0, 1), 0);
    EXPECT_NE(m.takeErr().find("not that of the display module"), std::string::npos);
    // The module again: the check is made again, and writes go through, up
    // to the disk's last sector and no further.
    disk.inquiry = lumio;
    EXPECT_EQ(api.WriteSector(h, data.data(), 4095, 1), 1);
    EXPECT_EQ(api.WriteSector(h, data.data(), 4096, 1), 0);
    EXPECT_NE(m.takeErr().find("beyond the end of the disk (4096 sectors)"), std::string::npos);
    std::vector<uint8_t> two(1024, 0x11);
    EXPECT_EQ(api.WriteSector(h, two.data(), 4095, 2), 0);
    api.CloseUdisk(h);
    const QByteArray written = readFile(m.dev + "sdb");
    EXPECT_EQ(written.right(512), QByteArray(512, 0x5A));
    EXPECT_EQ(written.left(int(2 * MiB - 512)), QByteArray(int(2 * MiB - 512), '\0'));
}

// A disk that the system's disk service opened for the user arrives as a
// descriptor; the same checks run on it before the first write.
TEST(RawDisk, ADiskHandedOverAsADescriptor)
{
    FakeMachine m;
    EmulatedDisk& disk = m.addDisk("sdb", 16, true, true, lumio, 2 * MiB);
    m.addDisk("sdc", 32, false, false, lumio, 2 * MiB); // a fixed disk
    CRawDiskApi api(m.environment());
    auto descriptor = [&](const char* name) { return open((m.dev + name).toUtf8().constData(), O_RDWR | O_CLOEXEC); };
    const std::vector<uint8_t> data(512, 0x5A);

    // A letter that names no disk: refused, and the descriptor is closed.
    const int stray = descriptor("sdb");
    ASSERT_GE(stray, 0);
    EXPECT_EQ(api.OpenUdiskDescriptor(stray, '1'), nullptr);
    EXPECT_EQ(fcntl(stray, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(api.OpenUdiskDescriptor(-1, 'b'), nullptr);
    m.takeOut();

    // Not the module's kind of disk: no write.
    void* fixed = api.OpenUdiskDescriptor(descriptor("sdc"), 'c');
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(api.WriteSector(fixed, data.data(), 0, 1), 0);
    EXPECT_NE(m.takeErr().find("not a removable USB disk"), std::string::npos);
    api.CloseUdisk(fixed);

    // The module, with its letter in either case: locked without opening
    // the device node again, its physical drive a second handle of the same
    // descriptor, the identity asked on it before the first write.
    void* volume = api.OpenUdiskDescriptor(descriptor("sdb"), 'B');
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(api.LockVolume(volume), 1);
    // The node goes out of reach (the emulated disk answers under the new
    // name of its file).
    QFile::rename(m.dev + "sdb", m.dev + "sdb.moved");
    EmulatedDisk& moved = m.disks["sdb.moved"] = disk;
    void* target = api.OpenUdiskphy(api.GetPhysicalDriveFromPartitionHandle(volume));
    ASSERT_NE(target, nullptr);
    EXPECT_NE(target, volume);
    moved.commands.clear();
    EXPECT_EQ(api.WriteSector(target, data.data(), 7, 1), 1);
    ASSERT_GE(moved.commands.size(), 2u);
    EXPECT_EQ(moved.commands[0].left(1), QByteArray("\x12"));
    EXPECT_EQ(moved.commands[1].left(1), QByteArray("\x25"));
    EXPECT_EQ(api.WriteSector(target, data.data(), 4096, 1), 0);
    EXPECT_EQ(api.CloseUdisk(target), 1);
    EXPECT_EQ(api.DismountVolume(volume), 1);
    EXPECT_EQ(api.UnlockVolume(volume), 1);
    EXPECT_EQ(api.CloseUdisk(volume), 1);
    const QByteArray written = readFile(m.dev + "sdb.moved");
    EXPECT_EQ(written.mid(7 * 512, 512), QByteArray(512, 0x5A));
}

TEST(RawDisk, LockingFailsWhileAPartitionStaysMounted)
{
    FakeMachine m;
    m.addDisk("sdb", 16, true, true, lumio, 2 * MiB, 2);
    writeFile(m.mountInfo, "40 22 8:18 / /media/user/SECOND rw - vfat /dev/sdb2 rw\n");
    m.unmountError = EBUSY;
    CRawDiskApi api(m.environment());
    void* h = api.OpenUdisk('b');
    EXPECT_EQ(api.LockVolume(h), 0);
    EXPECT_EQ(m.unmounted, std::vector<std::string>({"/media/user/SECOND"}));
    EXPECT_NE(m.takeErr().find("cannot unmount /media/user/SECOND"), std::string::npos);
    // Not locked: nothing to unlock.
    EXPECT_EQ(api.UnlockVolume(h), 0);
    m.unmountError = 0;
    EXPECT_EQ(api.LockVolume(h), 1);
    EXPECT_EQ(api.UnlockVolume(h), 1);
    api.CloseUdisk(h);
}

TEST(RawDisk, DownloadToALoopDevice)
{
    FakeMachine m;
    const QString backing = m.tmp.file("backing.img");
    {
        QFile f(backing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(qint64(64 * MiB));
    }
    LoopDevice loop(backing);
    if (loop.path.isEmpty())
        GTEST_SKIP() << loop.why;
    struct stat st {};
    ASSERT_EQ(stat(loop.path.toUtf8().constData(), &st), 0);
    ASSERT_TRUE(S_ISBLK(st.st_mode));

    EmulatedDisk& disk = m.addDisk("sdb", 16, true, true, lumio, 0);
    writeFile(m.sys + "/block/sdb/dev", QString("%1:%2\n").arg(major(st.st_rdev)).arg(minor(st.st_rdev)).toUtf8());
    ASSERT_TRUE(QFile::link(loop.path, m.dev + "sdb"));
    m.disks[QFileInfo(loop.path).fileName().toStdString()] = disk;
    uint32_t used = 0;
    const std::vector<uint8_t> image = projectImage(m.tmp.file("Output/"), 64 * MiB, used);
    ASSERT_GT(used, 0u);
    CRawDiskApi api(m.environment());

    // While locked, the disk is claimed: another exclusive open fails.
    void* volume = api.OpenUdisk('b');
    ASSERT_NE(volume, nullptr);
    ASSERT_EQ(api.LockVolume(volume), 1);
    const int other = open(loop.path.toUtf8().constData(), O_RDWR | O_EXCL);
    EXPECT_LT(other, 0);
    EXPECT_EQ(errno, EBUSY);
    if (other >= 0)
        close(other);
    EXPECT_EQ(api.UnlockVolume(volume), 1);
    api.CloseUdisk(volume);

    download(api, 'b', image, used);
    // A device number that is not the disk's is refused.
    writeFile(m.sys + "/block/sdb/dev", "8:16\n");
    void* h = api.OpenUdisk('b');
    EXPECT_EQ(api.WriteSector(h, image.data(), 0, 1), 0);
    EXPECT_NE(m.takeErr().find("the open device is not the disk sdb"), std::string::npos);
    api.CloseUdisk(h);

    const QByteArray written = readFile(backing);
    ASSERT_EQ(uint64_t(written.size()), 64 * MiB);
    EXPECT_EQ(std::memcmp(written.constData(), image.data(), used), 0);
}

TEST(RawDisk, AReadBackOfALoopDeviceReadsTheDiskAndLeavesNothingInTheCache)
{
    FakeMachine m;
    const QString backing = m.tmp.file("backing.img");
    {
        QFile f(backing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(qint64(16 * MiB));
    }
    LoopDevice loop(backing);
    if (loop.path.isEmpty())
        GTEST_SKIP() << loop.why;
    struct stat st {};
    ASSERT_EQ(stat(loop.path.toUtf8().constData(), &st), 0);
    // A loop device takes no SCSI commands: its sectors go through the
    // block layer.
    EmulatedDisk& disk = m.addDisk("sdb", 16, true, true, lumio, 0);
    disk.takesNoScsi = true;
    writeFile(m.sys + "/block/sdb/size", QByteArray::number(16 * MiB / 512) + "\n");
    writeFile(m.sys + "/block/sdb/dev", QString("%1:%2\n").arg(major(st.st_rdev)).arg(minor(st.st_rdev)).toUtf8());
    ASSERT_TRUE(QFile::link(loop.path, m.dev + "sdb"));
    m.disks[QFileInfo(loop.path).fileName().toStdString()] = disk;
    CRawDiskApi api(m.environment());
    void* h = api.OpenUdisk('b');
    ASSERT_NE(h, nullptr);
    int sizeMiB = 0;
    ASSERT_EQ(api.GetUDiskInfo(h, &sizeMiB), SECTORPRESS_INFO_BLOCK_LAYER);
    ASSERT_EQ(sizeMiB, 16);

    // The system's cache of sector 10 holds what the disk held before the
    // disk changed behind it.
    const int cached = open(loop.path.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(cached, 0);
    char stale[512];
    ASSERT_EQ(pread(cached, stale, 512, 10 * 512), 512);
    const QByteArray now(512, 'n');
    {
        const int b = open(backing.toUtf8().constData(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(b, 0);
        ASSERT_EQ(pwrite(b, now.constData(), 512, 10 * 512), 512);
        ASSERT_EQ(fsync(b), 0);
        close(b);
    }
    // The read-back gives what the disk holds: in a buffer of the caller's
    // on any alignment.
    std::vector<uint8_t> back(128 * 512 + 1);
    for (uint8_t* into : {back.data(), back.data() + 1}) {
        ASSERT_EQ(api.ReadSector(h, into, 10, 1), 1);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(into), 512), now);
    }

    // Sectors read back are not kept in the system's cache: it is passed by.
    ASSERT_EQ(api.ReadSector(h, back.data(), 2048, 128), 1);
    ASSERT_EQ(api.ReadSector(h, back.data() + 1, 2048 + 128, 128), 1);
    void* map = mmap(nullptr, 16 * MiB, PROT_READ, MAP_SHARED, cached, 0);
    ASSERT_NE(map, MAP_FAILED);
    const long page = sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> resident(size_t(16 * MiB / uint64_t(page)));
    ASSERT_EQ(mincore(map, 16 * MiB, resident.data()), 0);
    const size_t first = size_t(2048 * 512 / page), last = size_t((2048 + 256) * 512 / page);
    EXPECT_EQ(std::count_if(resident.begin() + std::ptrdiff_t(first), resident.begin() + std::ptrdiff_t(last),
                            [](unsigned char r) { return r & 1; }),
              0);
    munmap(map, 16 * MiB);
    close(cached);
    api.CloseUdisk(h);
}

} // namespace

} // namespace raw_disk_test

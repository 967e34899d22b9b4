// The whole download and verify onto a real block device: a loop device
// over a file, as root (skipped, saying why, otherwise). The fake sysfs
// presents it as the module's USB disk "sdb"; the library reaches it as it
// reaches a real one, through SG_IO, which a loop device refuses, so its
// sizes come from the block layer. The written disk is then checked by
// fsck.fat and read back with mtools.
#include "DownloadRig.h"
#include "ScratchMounts.h"

#include "fw/sys/DiskSearch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace download_loop_device_test {

using namespace downloadsupport;

namespace {

// The volume of a 64 MiB image starts at sector 63.
constexpr qint64 volumeOffset = 63 * 512;

TEST(DownloadLoopDevice, DownloadsAndVerifiesOntoALoopDevice)
{
    DownloadRig rig(64 * MiB, 64, Scsi::SgIo);
    const QString backing = NewDiskFile(rig.m.tmp.file("backing.img"), qint64(64 * MiB));
    ASSERT_FALSE(backing.isEmpty());
    LoopDevice loop(backing); // detached when the test ends, however it ends
    if (loop.path.isEmpty())
        GTEST_SKIP() << loop.why;
    if (!haveProgram("fsck.fat") || !haveProgram("mcopy") || !haveProgram("mdir"))
        GTEST_SKIP() << "fsck.fat and mtools are needed";
    PresentAsTheModulesDisk(rig, loop);

    // The editor's search finds it as a module disk.
    const std::vector<fw::DiskIdentity> disks = fw::RemovableUsbDisks(rig.m.sys);
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_EQ(disks[0].name, "sdb");
    EXPECT_EQ(fw::DescriptorVendor(disks[0]), "QUOREL");
    EXPECT_EQ(fw::DescriptorProduct(disks[0]), "Lumio_LCD");

    rig.job.verify = true;
    rig.Run();
    ASSERT_EQ(rig.state.m_nStatus, 100) << rig.m.takeErr();
    EXPECT_EQ(rig.state.m_bVerifyOk, 1);
    EXPECT_EQ(rig.state.m_bBlockLayerGeometry, 1);
    EXPECT_EQ(rig.LastStatus(), 100);
    EXPECT_NE(rig.m.takeOut().find("the disk takes no SCSI commands"), std::string::npos);

    // The volume starts at sector 63 of the written disk.
    const QByteArray disk = readFile(backing);
    ASSERT_EQ(disk.size(), qsizetype(64 * MiB));
    EXPECT_EQ(std::memcmp(disk.constData(), rig.in.image.data(), 512), 0);
    const QString volume = rig.m.tmp.file("volume.img");
    {
        QFile v(volume);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        ASSERT_EQ(v.write(disk.mid(volumeOffset)), disk.size() - volumeOffset);
    }
    const ProcessResult fsck = run("fsck.fat", {"-n", volume});
    EXPECT_EQ(fsck.exitCode, 0) << fsck.out.toStdString() << fsck.err.toStdString();

    // The output folder as mtools lists it, and each file read back.
    qputenv("MTOOLS_SKIP_CHECK", "1");
    const QString image = backing + "@@" + QString::number(volumeOffset);
    const ProcessResult listing = run("mdir", {"-b", "-i", image, "::/"});
    ASSERT_EQ(listing.exitCode, 0) << listing.err.toStdString();
    // Names of eight and three characters, kept as short names: mtools
    // shows them in capitals.
    QStringList names = QString::fromUtf8(listing.out).toUpper().split('\n', Qt::SkipEmptyParts);
    names.sort();
    EXPECT_EQ(names, QStringList({"::/CONFIG.KXM", "::/FONT/", "::/KDRV/"})) << listing.out.toStdString();
    for (const char* file : {"KDRV/PAGES.BIN", "Font/f0001.bin", "Config.KXM"}) {
        const QString copied = rig.m.tmp.file("copied.bin");
        QFile::remove(copied);
        const ProcessResult copy = run("mcopy", {"-n", "-i", image, "::/" + QString::fromLatin1(file), copied});
        ASSERT_EQ(copy.exitCode, 0) << file << copy.err.toStdString();
        EXPECT_EQ(readFile(copied), readFile(rig.output + file)) << file;
    }
}

// The loop device's backing file lies on a tmpfs too small for the image:
// the writes land in the system's cache, and only the flush finds that
// they cannot reach the disk. The download must say so.
TEST(DownloadLoopDevice, AFlushThatFailsIsAFailedDownload)
{
    for (const bool verify : {false, true}) {
        SCOPED_TRACE(verify ? "with verify" : "without verify");
        DownloadRig rig(64 * MiB, 64, Scsi::SgIo);
        testsupport::ScratchTmpfs small(rig.m.tmp.file("small"), "128k");
        if (geteuid() != 0)
            GTEST_SKIP() << "loop devices need root";
        if (!small.mounted())
            GTEST_SKIP() << small.why;
        const QString backing = NewDiskFile(rig.m.tmp.file("small/backing.img"), qint64(64 * MiB));
        ASSERT_FALSE(backing.isEmpty());
        LoopDevice loop(backing);
        if (loop.path.isEmpty())
            GTEST_SKIP() << loop.why;
        PresentAsTheModulesDisk(rig, loop);
        rig.job.verify = verify;
        rig.Run();
        EXPECT_EQ(rig.state.m_nStatus, kDownloadFlushFailed);
        EXPECT_EQ(rig.LastStatus(), kDownloadFlushFailed);
        EXPECT_EQ(std::count(rig.statuses.begin(), rig.statuses.end(), 100), 0);
    }
}

// The same download with a flush that the library reports as failed.
TEST(DownloadLoopDevice, AnInjectedFlushFailureIsAFailedDownload)
{
    DownloadRig rig(64 * MiB, 64, Scsi::SgIo);
    const QString backing = NewDiskFile(rig.m.tmp.file("backing.img"), qint64(64 * MiB));
    ASSERT_FALSE(backing.isEmpty());
    LoopDevice loop(backing);
    if (loop.path.isEmpty())
        GTEST_SKIP() << loop.why;
    PresentAsTheModulesDisk(rig, loop);
    rig.in.flushFailsFrom = 1; // the pre-write flush goes through, the last one fails
    rig.Run();
    EXPECT_EQ(rig.state.m_nStatus, kDownloadFlushFailed);
    EXPECT_EQ(rig.LastStatus(), kDownloadFlushFailed);
    // The disk was released all the same.
    const std::vector<std::string> tail = rig.LastLog(5);
    EXPECT_EQ(tail, std::vector<std::string>({"close target", "dismount", "unlock", "close volume",
                                              "status " + std::to_string(kDownloadFlushFailed)}));
}

} // namespace

} // namespace download_loop_device_test

// The whole download and verify onto a real block device: a loop device
// over a file, as root (skipped otherwise). The written disk is then checked
// by fsck.fat and read back with mtools.
#include "DownloadRig.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace downloadsupport;

namespace {

TEST(DownloadLoopDevice, DownloadsAndVerifiesOntoALoopDevice)
{
    // The rig's own sdb is replaced by the loop device below.
    DownloadRig rig(64 * MiB, 64);
    const QString backing = rig.m.tmp.file("backing.img");
    {
        QFile f(backing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(qint64(64 * MiB));
    }
    LoopDevice loop(backing); // detached when the test ends, however it ends
    if (loop.path.isEmpty())
        GTEST_SKIP() << loop.why;
    if (!haveProgram("fsck.fat") || !haveProgram("mcopy"))
        GTEST_SKIP() << "fsck.fat and mtools are needed";
    struct stat st {};
    ASSERT_EQ(stat(loop.path.toUtf8().constData(), &st), 0);
    ASSERT_TRUE(S_ISBLK(st.st_mode));
    writeFile(rig.m.sys + "/block/sdb/dev", QString("%1:%2\n").arg(major(st.st_rdev)).arg(minor(st.st_rdev)).toUtf8());
    ASSERT_TRUE(QFile::remove(rig.m.dev + "sdb"));
    ASSERT_TRUE(QFile::link(loop.path, rig.m.dev + "sdb"));
    rig.m.disks[QFileInfo(loop.path).fileName().toStdString()] = rig.disk;
    rig.job.verify = true;
    rig.Run();

    ASSERT_EQ(rig.state.m_nStatus, 100);
    EXPECT_EQ(rig.state.m_bVerifyOk, 1);
    EXPECT_EQ(rig.statuses.back(), 100);

    // The volume starts at sector 63 of the written disk.
    const QByteArray disk = readFile(backing);
    ASSERT_EQ(disk.size(), qsizetype(64 * MiB));
    const QString volume = rig.m.tmp.file("volume.img");
    {
        QFile v(volume);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        ASSERT_EQ(v.write(disk.mid(63 * 512)), disk.size() - 63 * 512);
    }
    const ProcessResult fsck = run("fsck.fat", {"-n", volume});
    EXPECT_EQ(fsck.exitCode, 0) << fsck.out.toStdString() << fsck.err.toStdString();
    // Each file, read back by mtools (names are found in any case).
    const QString image = backing + "@@" + QString::number(63 * 512);
    for (const char* file : {"KDRV/PAGES.BIN", "Font/f0001.bin", "Config.KXM"}) {
        const QString copied = rig.m.tmp.file("copied.bin");
        QFile::remove(copied);
        const ProcessResult copy = run("mcopy", {"-n", "-i", image, "::/" + QString::fromLatin1(file), copied});
        ASSERT_EQ(copy.exitCode, 0) << file << copy.err.toStdString();
        EXPECT_EQ(readFile(copied), readFile(rig.output + file)) << file;
    }
}

} // namespace

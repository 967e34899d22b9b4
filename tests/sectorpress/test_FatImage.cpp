// Images of the sizes the module disks come in, built by the loaded library
// from a folder tree with files of many sizes and long names, and read back
// by tools that no one here wrote: fsck.fat checks the volume, mtools lists
// it and copies every file out again.
#include "FatReader.h"
#include "SectorpressLibrary.h"
#include "TestSupport.h"
#include "TreeSupport.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <set>
#include <unistd.h>
#include <vector>

namespace fat_image_test {

using namespace testsupport;
using namespace treesupport;

namespace {

using BuildFn = int (*)(unsigned char*, uint64_t, const char*, unsigned char);

// One row drives one run. Only bytes goes to the library and bigFile only shapes the source tree;
// the other values are what the finished image must show, so a changed layout rule in the library
// means changing the rows too.
struct SizeCase {
    const char* name;
    uint64_t bytes;
    bool partitioned;       // master boot record, volume from sector 63
    uint32_t clusterBytes;
    int fatBits;
    uint64_t bigFile;       // one larger file, where the volume has room
};

// The third and fourth rows sit on either side of the step to a partitioned disk: one byte below
// 64 MiB is still a bare volume. The odd bytes added to the big files leave their last cluster
// nearly empty: 3 MiB + 1 takes 769 clusters of 4096 bytes, not 768.
const SizeCase sizeCases[] = {
    {"OneMiB", 1ull << 20, false, 4096, 12, 0},
    {"ThirtyTwoMiB", 32ull << 20, false, 4096, 16, (3ull << 20) + 1},
    {"SixtyFourMiBLessOneByte", (64ull << 20) - 1, false, 4096, 16, (3ull << 20) + 1},
    {"SixtyFourMiB", 64ull << 20, true, 2048, 16, (5ull << 20) + 3},
    {"TwoHundredFiftyMiB", 250ull << 20, true, 2048, 32, (12ull << 20) + 7},
};

// A project output folder with the edge cases of naming and nesting.
Expected makeTree(const QString& root, uint64_t bigFile)
{
    Expected e;
    // Writes the host file and records it under its path on the volume. The key begins with "/" as
    // in mdir's output, and the value is the host path the copy is compared with later.
    const auto file = [&](const QString& relative, uint64_t size) {
        makeFile(root, relative, size);
        e.files["/" + volumeForm(relative)] = root + relative;
    };
    // Creates the file but records nothing, so the test fails if it turns up in the listing.
    const auto skipped = [&](const QString& relative, uint64_t size) { makeFile(root, relative, size); };

    file("pages.bin", 6 * 1024 + 3);
    file("Config.KXM", 1234);
    file("a long file name with spaces.txt", 513);
    file("multi.part.name.tar.gz", 2049);
    file("name_that_is_long_enough_to_need_several_long_name_entries_0123456789.dat", 4097);
    file(QString::fromUtf8("Ünïcödé名前.bin"), 777);
    file("empty.bin", 0);
    // These characters are allowed in a long name but not in a short one, so the entry needs a
    // generated short name.
    file("x+y=z;[1].bin", 100);
    file(".hidden", 10);
    // Sizes on both sides of a sector (512) and of the two cluster sizes in the table (2048 and
    // 4096), where rounding to whole clusters goes wrong first.
    const uint64_t sizes[] = {1, 511, 512, 513, 2047, 2048, 2049, 4095, 4096, 4097, 65536, 100001};
    for (uint64_t s : sizes)
        file(QString("KDRV/DI%1.bin").arg(s, 6, 10, QLatin1Char('0')), s);
    if (bigFile)
        file("KDRV/BIG.BIN", bigFile);
    file("Font/f0001.bin", 12345);
    file("Font/16_ASCII_Arial (8x16).bin", 3000);
    file("Long Folder Name/level one.txt", 700);
    file("Long Folder Name/Sub Folder/level two file.txt", 800);
    file("Long Folder Name/Sub Folder/b.txt", 5);
    // The image's own folder and folders below the second level stay out.
    skipped("img/Project_Image.img", 4096);
    // KDRV itself is still expected, since other files lie in it; only the nested image folder
    // must go.
    skipped("KDRV/IMG/inner.bin", 10);
    skipped("Long Folder Name/Sub Folder/Deeper/lost.txt", 10);
    // Only the keys count. They carry no trailing slash; the test adds it to match the way mdir
    // marks folders.
    for (const char* folder : {"/KDRV", "/FONT", "/LONG FOLDER NAME", "/LONG FOLDER NAME/SUB FOLDER"})
        e.folders[folder] = true;
    return e;
}

class FatImageSizes : public ::testing::TestWithParam<SizeCase> {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running. mdir and mlabel belong to mtools
        // as mcopy does, so they aren't looked for separately.
        if (!haveProgram("fsck.fat") || !haveProgram("mcopy"))
            GTEST_SKIP() << "fsck.fat and mtools are needed";
        qputenv("MTOOLS_SKIP_CHECK", "1");
        // The listing is decoded as UTF-8 below, so mtools has to write names outside ASCII in
        // that encoding.
        qputenv("LC_ALL", "C.UTF-8");
    }
};

TEST_P(FatImageSizes, OutsideToolsReadEveryFileBack)
{
    const SizeCase& c = GetParam();
    TempFolder tmp;
    const QString src = tmp.file("Output/");
    const Expected expected = makeTree(src, c.bigFile);

    SectorpressLibrary lib;
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const auto build = lib.function<BuildFn>("Start_Creating_ImageEx");
    ASSERT_NE(build, nullptr);
    // The array is not zeroed, so nothing below may count on bytes the library did not write.
    std::unique_ptr<uint8_t[]> image(new uint8_t[c.bytes]);
    const int used = build(image.get(), c.bytes, src.toUtf8().constData(), 0);

    // Used size: whole 4096-byte blocks within the image.
    ASSERT_GT(used, 0);
    EXPECT_EQ(used % 4096, 0);
    EXPECT_LE(uint64_t(used), c.bytes);

    // Layout: where the volume starts and what it is.
    const uint32_t diskSectors = uint32_t(c.bytes / 512);
    uint32_t volumeStart = 0;
    if (c.partitioned) {
        const fatreader::Mbr mbr = fatreader::readMbr(image.get());
        ASSERT_FALSE(fatreader::isBootSector(image.get()));
        ASSERT_TRUE(mbr.signature);
        EXPECT_NE(mbr.type[0], 0);
        EXPECT_EQ(mbr.first[0], 63u);
        EXPECT_EQ(mbr.count[0], diskSectors - 63);
        // The OR is zero only if all three remaining partition slots are empty.
        EXPECT_EQ(mbr.count[1] | mbr.count[2] | mbr.count[3], 0u);
        EXPECT_EQ(mbr.type[0], c.fatBits == 32 ? 0x0C : 0x06);
        volumeStart = 63;
    }
    const uint8_t* boot = image.get() + uint64_t(volumeStart) * 512;
    ASSERT_TRUE(fatreader::isBootSector(boot));
    const fatreader::Bpb bpb = fatreader::readBpb(boot);
    EXPECT_EQ(bpb.bytesPerSector, 512u);
    EXPECT_EQ(bpb.sectorsPerCluster * 512, c.clusterBytes);
    EXPECT_EQ(bpb.hidden, volumeStart);
    EXPECT_EQ(bpb.totalSectors, diskSectors - volumeStart);
    EXPECT_EQ(bpb.fatBits, c.fatBits);
    EXPECT_EQ(bpb.label, "QUOREL     ");

    // The disk as the module gets it: only the used part written.
    const QString disk = tmp.file("disk.img");
    ASSERT_TRUE(writeDisk(disk, image.get(), uint64_t(used), c.bytes));
    QString volume = disk;
    QString mtoolsImage = disk;
    if (c.partitioned) {
        volume = tmp.file("volume.img");
        // fsck.fat is given the volume as a file of its own, so the data, the used size and the
        // total size all move by the same 63 * 512 = 32256 bytes. mtools reads the whole disk
        // instead and gets that offset after "@@".
        ASSERT_TRUE(writeDisk(volume, image.get() + 63 * 512, uint64_t(used) - 63 * 512, c.bytes - 63 * 512));
        mtoolsImage = disk + "@@" + QString::number(63 * 512);
    }

    // With -n it only reports and repairs nothing, so exit code 0 means it found no errors.
    const ProcessResult fsck = run("fsck.fat", {"-n", volume});
    EXPECT_EQ(fsck.exitCode, 0) << fsck.out.toStdString() << fsck.err.toStdString();
    // The total in the summary is fsck.fat's own cluster count, which must match the one worked
    // out from the boot sector.
    const QRegularExpression summary(QString("\\d+ files, \\d+/%1 clusters").arg(bpb.clusters));
    EXPECT_TRUE(summary.match(QString::fromUtf8(fsck.out)).hasMatch()) << fsck.out.toStdString();

    const ProcessResult label = run("mlabel", {"-s", "-i", mtoolsImage, "::"});
    EXPECT_TRUE(label.out.contains("Volume label is QUOREL")) << label.out.toStdString();

    // The same tree, in upper case.
    const ProcessResult listing = run("mdir", {"-/", "-b", "-a", "-i", mtoolsImage, "::"});
    ASSERT_EQ(listing.exitCode, 0) << listing.err.toStdString();
    std::set<QString> listed;
    for (const QString& line : QString::fromUtf8(listing.out).split('\n', Qt::SkipEmptyParts))
        listed.insert(line.mid(2)); // without "::"
    // Comparing whole sets ignores mdir's order and catches both missing and unexpected entries.
    std::set<QString> wanted;
    for (const auto& [path, host] : expected.files)
        wanted.insert(path);
    for (const auto& [path, yes] : expected.folders)
        wanted.insert(path + "/");
    EXPECT_EQ(listed, wanted);

    // Every file byte for byte.
    const QString out = tmp.file("copied/");
    QDir().mkpath(out);
    const ProcessResult copy = run("mcopy", {"-s", "-n", "-i", mtoolsImage, "::*", out});
    ASSERT_EQ(copy.exitCode, 0) << copy.err.toStdString();
    for (const auto& [path, host] : expected.files) {
        const QByteArray original = readFile(host);
        // The path loses its leading "/" because out already ends in one. The copies carry the
        // volume's upper-case names, while the originals are read under their host names.
        const QByteArray back = readFile(out + path.mid(1));
        EXPECT_EQ(back.size(), original.size()) << path.toStdString();
        // A plain true/false check keeps a mismatch from printing megabytes of file content.
        EXPECT_TRUE(back == original) << path.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FatImageSizes, ::testing::ValuesIn(sizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace fat_image_test

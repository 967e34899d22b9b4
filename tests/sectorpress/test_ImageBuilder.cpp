// The image builder's rules: which entries reach the volume and under what
// names, the used size, failures, the image file and partition tables.
#include "FatReader.h"
#include "TestSupport.h"
#include "TreeSupport.h"
#include "sectorpress/ImageBuilder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace image_builder_test {

using namespace testsupport;
using namespace treesupport;

namespace {

constexpr uint64_t MiB = 1ull << 20;

struct Built {
    std::unique_ptr<uint8_t[]> image;
    uint64_t bytes = 0;
    uint32_t used = 0;
    std::string diagnostics;
};

Built build(const QString& folder, uint64_t bytes, bool writeImageFile = false)
{
    Built b;
    b.bytes = bytes;
    b.image.reset(new uint8_t[bytes]);
    FILE* diag = tmpfile();
    sectorpress::CImageBuilder builder(b.image.get(), bytes, diag);
    const uint32_t size = uint32_t(bytes);
    b.used = builder.Build(&size, 1, folder.toStdString(), writeImageFile);
    std::rewind(diag);
    char line[512];
    while (std::fgets(line, sizeof line, diag))
        b.diagnostics += line;
    std::fclose(diag);
    return b;
}

class ImageBuilder : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("MTOOLS_SKIP_CHECK", "1");
        qputenv("LC_ALL", "C.UTF-8");
        src = tmp.file("Output/");
        QDir().mkpath(src);
    }

    // Volume paths that mdir lists for an unpartitioned image.
    QStringList listing(const Built& b)
    {
        const QString disk = tmp.file("list.img");
        writeDisk(disk, b.image.get(), b.used, b.bytes);
        const ProcessResult r = run("mdir", {"-/", "-b", "-a", "-i", disk, "::"});
        QStringList paths;
        for (const QString& line : QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts))
            paths << line.mid(2);
        paths.sort();
        return paths;
    }

    QByteArray copyOut(const Built& b, const QString& volumePath)
    {
        const QString disk = tmp.file("copy.img");
        const QString out = tmp.file("copied.bin");
        QFile::remove(out);
        writeDisk(disk, b.image.get(), b.used, b.bytes);
        run("mcopy", {"-n", "-i", disk, "::" + volumePath, out});
        return readFile(out);
    }

    int fsck(const Built& b, uint64_t offset = 0, uint64_t size = 0)
    {
        const QString disk = tmp.file("fsck.img");
        writeDisk(disk, b.image.get() + offset, b.used - offset, (size ? size : b.bytes) - offset);
        const ProcessResult r = run("fsck.fat", {"-n", disk});
        if (r.exitCode != 0)
            ADD_FAILURE() << r.out.toStdString();
        return r.exitCode;
    }

    TempFolder tmp;
    QString src;
};

TEST_F(ImageBuilder, FoldersBelowTheSecondLevelAreLeftOutButTheFilesAfterThemStay)
{
    makeFile(src, "A/B/B1.txt", 10);
    makeFile(src, "A/B/C/lost.txt", 10);
    makeFile(src, "A/B/D1.txt", 20);
    makeFile(src, "A/top.txt", 30);
    const Built b = build(src, MiB);
    ASSERT_GT(b.used, 0u);
    EXPECT_EQ(listing(b), QStringList({"/A/", "/A/B/", "/A/B/B1.TXT", "/A/B/D1.TXT", "/A/TOP.TXT"}));
    EXPECT_EQ(copyOut(b, "/A/B/D1.TXT"), readFile(src + "A/B/D1.txt"));
}

TEST_F(ImageBuilder, ImageFoldersAreLeftOutInAnyCaseAtAnyLevel)
{
    makeFile(src, "img/a.bin", 10);
    makeFile(src, "KDRV/IMG/b.bin", 10);
    makeFile(src, "KDRV/Img", 10); // a file of that name too
    makeFile(src, "KDRV/imgs.bin", 10);
    const Built b = build(src, MiB);
    ASSERT_GT(b.used, 0u);
    EXPECT_EQ(listing(b), QStringList({"/KDRV/", "/KDRV/IMGS.BIN"}));
}

// The editor's temporary files and its list of a whole output are never
// the module's; a name that merely holds the word is.
TEST_F(ImageBuilder, TheEditorsOwnFilesAreLeftOut)
{
    makeFile(src, ".velquin-whole", 40);
    makeFile(src, "KDRV/.velquin-tmp-abc-1", 10);
    makeFile(src, ".velquin-staged-x/a.bin", 10);
    makeFile(src, "KDRV/a.velquin-tmp", 10);
    const Built b = build(src, MiB);
    ASSERT_GT(b.used, 0u);
    EXPECT_EQ(listing(b), QStringList({"/KDRV/", "/KDRV/A.VELQUIN-TMP"}));
}

TEST_F(ImageBuilder, NamesAreUpperCasedOnTheVolumeAndShortNamesNeedNoLongName)
{
    makeFile(src, "pages.bin", 100);
    makeFile(src, "Mixed Case Long Name.Bin", 100);
    const Built b = build(src, MiB);
    ASSERT_GT(b.used, 0u);
    const fatreader::Bpb bpb = fatreader::readBpb(b.image.get());
    const uint8_t* root = b.image.get() + uint64_t(bpb.reserved + bpb.fats * bpb.fatSectors) * 512;
    // Entry 0 is the label, then the entries in sorted host order: the long
    // name (two long name entries and its short entry), then PAGES.BIN as a
    // short entry alone.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(root), 11), QByteArray("QUOREL     "));
    EXPECT_EQ(root[11], 0x08);
    EXPECT_EQ(root[32 + 0], 0x42); // last long name entry, part 2
    EXPECT_EQ(root[32 + 11], 0x0F);
    EXPECT_EQ(root[64 + 0], 0x01);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(root + 96), 11), QByteArray("MIXEDC~1BIN"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(root + 128), 11), QByteArray("PAGES   BIN"));
    EXPECT_EQ(root[128 + 11], 0x20);
    EXPECT_EQ(root[160], 0x00); // end of the folder
    EXPECT_EQ(listing(b), QStringList({"/MIXED CASE LONG NAME.BIN", "/PAGES.BIN"}));
    // The host file is read under its own, lower-case name.
    EXPECT_EQ(copyOut(b, "/PAGES.BIN"), readFile(src + "pages.bin"));
}

TEST_F(ImageBuilder, NamesThatDifferOnlyInCaseBecomeOneEntryOfTheLaterFile)
{
    makeFile(src, "A.BIN", 100);
    makeFile(src, "a.bin", 200); // sorts after "A.BIN"
    makeFile(src, "Dir/x.txt", 1);
    makeFile(src, "DIR/y.txt", 2);
    const Built b = build(src, MiB);
    ASSERT_GT(b.used, 0u);
    EXPECT_EQ(listing(b), QStringList({"/A.BIN", "/DIR/", "/DIR/X.TXT", "/DIR/Y.TXT"}));
    EXPECT_EQ(copyOut(b, "/A.BIN"), readFile(src + "a.bin"));
    EXPECT_EQ(fsck(b), 0);
}

TEST_F(ImageBuilder, TheSameFolderGivesTheSameImage)
{
    makeFile(src, "KDRV/one.bin", 5000);
    makeFile(src, "a long name.txt", 3);
    const Built first = build(src, 64 * MiB);
    const Built second = build(src, 64 * MiB);
    ASSERT_GT(first.used, 0u);
    EXPECT_EQ(first.used, second.used);
    EXPECT_EQ(std::memcmp(first.image.get(), second.image.get(), first.bytes), 0);
}

TEST_F(ImageBuilder, UsedSizeCoversTheLastClusterItsBlockAndOneBlockMore)
{
    makeFile(src, "a.bin", 9000);
    makeFile(src, "KDRV/b.bin", 1);
    const Built b = build(src, 32 * MiB);
    ASSERT_GT(b.used, 0u);
    // The highest cluster in use, from the FAT16 entries.
    const fatreader::Bpb bpb = fatreader::readBpb(b.image.get());
    ASSERT_EQ(bpb.fatBits, 16);
    const uint8_t* fat = b.image.get() + uint64_t(bpb.reserved) * 512;
    uint32_t highest = 0;
    for (uint32_t n = 2; n < bpb.clusters + 2; ++n) {
        if (fatreader::le16(fat + 2 * n) != 0)
            highest = n;
    }
    ASSERT_EQ(highest, 2u + 3 + 1 + 1 - 1); // a.bin 3 clusters, KDRV 1, b.bin 1
    const uint64_t end = (uint64_t(bpb.dataStart) + uint64_t(highest - 1) * bpb.sectorsPerCluster) * 512;
    ASSERT_NE(end % 4096, 0u); // the data ends inside a block
    EXPECT_EQ(b.used, (end + 4095) / 4096 * 4096 + 4096);
    // Past the used size the image keeps its fill.
    EXPECT_EQ(b.image[b.used], 0xFF);
    EXPECT_EQ(b.image[b.bytes - 1], 0xFF);
}

TEST_F(ImageBuilder, UsedSizeOfAnEmptyFolderCoversTheWholeSystemArea)
{
    // Boot sectors, FATs and the root folder (on FAT32 a cluster) hold the
    // empty volume; a disk written up to the used size has all of it.
    for (const uint64_t bytes : {1 * MiB, 32 * MiB, 250 * MiB}) {
        const Built b = build(src, bytes);
        ASSERT_GT(b.used, 4096u) << bytes;
        EXPECT_EQ(b.used % 4096, 0u);
        const uint64_t offset = bytes >= 64 * MiB ? 63 * 512 : 0;
        EXPECT_EQ(fsck(b, offset), 0) << bytes;
    }
}

TEST_F(ImageBuilder, AFullVolumeIsUsedToItsEndAndOneByteMoreFails)
{
    // 1 MiB: FAT12 with 251 clusters of 4096 bytes.
    const QString full = tmp.file("full/");
    makeFile(full, "all.bin", 251 * 4096);
    const Built b = build(full, MiB);
    ASSERT_EQ(fatreader::readBpb(b.image.get()).clusters, 251u);
    EXPECT_EQ(b.used, MiB);
    EXPECT_EQ(fsck(b), 0);

    const QString over = tmp.file("over/");
    makeFile(over, "all.bin", 251 * 4096 + 1);
    const Built o = build(over, MiB);
    EXPECT_EQ(o.used, 0u);
    EXPECT_NE(o.diagnostics.find("do not fit"), std::string::npos) << o.diagnostics;
}

TEST_F(ImageBuilder, ARootFolderWithMoreEntriesThanTheFixedRootHoldsFails)
{
    // A FAT12/16 root holds 512 entries, one of them the label.
    for (int i = 0; i < 511; ++i)
        makeFile(src, QString("F%1.BIN").arg(i), 0);
    EXPECT_GT(build(src, MiB).used, 0u);
    makeFile(src, "F511.BIN", 0);
    const Built b = build(src, MiB);
    EXPECT_EQ(b.used, 0u);
    EXPECT_NE(b.diagnostics.find("root"), std::string::npos);
}

TEST_F(ImageBuilder, EntriesTheVolumeCannotNameFailTheBuild)
{
    const char* names[] = {"a:b.bin", "what?.txt", "back\\slash", "\xff\xfe.bin", "...", "tab\there"};
    for (const char* name : names) {
        TempFolder t;
        // Made through the raw name bytes, which need not be UTF-8.
        const std::string path = t.path().toStdString() + name;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0) << name;
        close(fd);
        const Built b = build(t.path(), MiB);
        EXPECT_EQ(b.used, 0u) << name;
        EXPECT_NE(b.diagnostics.find("cannot be stored"), std::string::npos) << name;
        unlink(path.c_str()); // Qt cannot remove a name that is not UTF-8
    }
}

TEST_F(ImageBuilder, ImagesTooSmallForAVolumeFail)
{
    makeFile(src, "a.bin", 10);
    for (const uint64_t bytes : {0ull, 511ull, 4096ull, 16384ull})
        EXPECT_EQ(build(src, bytes).used, 0u) << bytes;
    EXPECT_GT(build(src, 64 * 1024).used, 0u);
}

TEST_F(ImageBuilder, TheImageFileHoldsTheUsedPartAndIsReplacedByTheNextBuild)
{
    makeFile(src, "KDRV/a.bin", 50000);
    const Built first = build(src, 32 * MiB, true);
    ASSERT_GT(first.used, 0u);
    const QString file = src + "IMG/Project_Image.img";
    const QByteArray stored = readFile(file);
    ASSERT_EQ(uint64_t(stored.size()), first.used);
    EXPECT_EQ(std::memcmp(stored.constData(), first.image.get(), first.used), 0);

    // The next build replaces it, and its own folder is not in the image.
    makeFile(src, "KDRV/b.bin", 200000);
    const Built second = build(src, 32 * MiB, true);
    ASSERT_GT(second.used, first.used);
    const QByteArray again = readFile(file);
    ASSERT_EQ(uint64_t(again.size()), second.used);
    EXPECT_EQ(std::memcmp(again.constData(), second.image.get(), second.used), 0);
    EXPECT_FALSE(listing(second).contains("/IMG/"));
    EXPECT_EQ(QDir(src + "IMG").entryList(QDir::Files), QStringList({"Project_Image.img"}));
}

TEST_F(ImageBuilder, AnExistingImageFolderIsUsedInAnyCase)
{
    makeFile(src, "a.bin", 10);
    QDir().mkpath(src + "img");
    const Built b = build(src, MiB, true);
    ASSERT_GT(b.used, 0u);
    EXPECT_EQ(QFileInfo(src + "img/Project_Image.img").size(), qint64(b.used));
    EXPECT_FALSE(QFileInfo::exists(src + "IMG"));
}

TEST_F(ImageBuilder, AnImageFileThatCannotBeWrittenFailsTheBuild)
{
    makeFile(src, "a.bin", 10);
    // A file where the image folder should be.
    const QByteArray blocker = makeFile(src, "IMG", 7);
    const Built b = build(src, MiB, true);
    EXPECT_EQ(b.used, 0u);
    EXPECT_EQ(readFile(src + "IMG"), blocker);
    EXPECT_EQ(QDir(src).entryList(QDir::Files).size(), 2);
}

TEST_F(ImageBuilder, PartitionsLieOnCylindersAndTheVolumeFillsTheFirst)
{
    if (!haveProgram("fsck.fat"))
        GTEST_SKIP() << "fsck.fat is needed";
    makeFile(src, "KDRV/a.bin", 70000);
    const uint32_t sizes[] = {uint32_t(40 * MiB), uint32_t(30 * MiB)};
    const uint64_t total = 70 * MiB;
    Built b;
    b.bytes = total;
    b.image.reset(new uint8_t[total]);
    sectorpress::CImageBuilder builder(b.image.get(), total, nullptr);
    b.used = builder.Build(sizes, 2, src.toStdString(), false);
    ASSERT_GT(b.used, 0u);

    const fatreader::Mbr mbr = fatreader::readMbr(b.image.get());
    ASSERT_TRUE(mbr.signature);
    // 70 MiB = 143360 sectors fit in 1024 cylinders of 16 heads of 63
    // sectors (1008 sectors): 142 cylinders. 40 MiB = 81920 sectors end on
    // the nearest boundary, cylinder 81; the second partition takes the
    // rest up to the last whole cylinder.
    EXPECT_EQ(mbr.first[0], 63u);
    EXPECT_EQ(mbr.count[0], 81u * 1008 - 63);
    EXPECT_EQ(mbr.first[1], 81u * 1008);
    EXPECT_EQ(mbr.count[1], (142u - 81) * 1008);
    EXPECT_EQ(mbr.type[1], 0x06);
    EXPECT_EQ(mbr.count[2] | mbr.count[3], 0u);

    const uint8_t* boot = b.image.get() + 63 * 512;
    ASSERT_TRUE(fatreader::isBootSector(boot));
    const fatreader::Bpb bpb = fatreader::readBpb(boot);
    EXPECT_EQ(bpb.totalSectors, mbr.count[0]);
    EXPECT_EQ(bpb.hidden, 63u);
    EXPECT_EQ(bpb.sectorsPerCluster, 4u); // 70 MiB in all: 2048-byte clusters
    EXPECT_EQ(mbr.type[0], bpb.fatBits == 16 ? 0x06 : 0x0C);
    EXPECT_EQ(fsck(b, 63 * 512, uint64_t(63 + mbr.count[0]) * 512), 0);
}

} // namespace

} // namespace image_builder_test

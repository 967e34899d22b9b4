// The download worker against file-backed disks: its status sequence, its
// retries and failure codes, the write through the volume from the first
// partition's sector, the read-back and the release before the final
// status.
#include "DownloadRig.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <future>
#include <numeric>

namespace download_worker_test {

using namespace downloadsupport;

namespace {

// 1,003,520 bytes are 1960 sectors: 15 chunks of 128 and one of 40.
const std::vector<int> writeSteps = {6, 13, 19, 26, 32, 39, 45, 52, 58, 65, 71, 78, 84, 91, 97, 100};
const std::vector<int> writeStepsBeforeVerify = {6, 13, 19, 26, 32, 39, 45, 52, 58, 65, 71, 78, 84, 90, 96, 99};

template <typename T> std::vector<T> Concat(std::vector<T> a, const std::vector<T>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DownloadWorker, StatusSequenceOf1960Sectors)
{
    for (const bool verify : {false, true}) {
        SCOPED_TRACE(verify ? "with verify" : "without verify");
        DownloadRig rig;
        rig.in.builtSize = 1003520;
        rig.job.verify = verify;
        bool verifyLabel = false;
        rig.job.verifyStarted = [&] { verifyLabel = true; };
        rig.Run();

        // 0 once the library is loaded, then the write, then (with verify)
        // 0 and the read-back.
        const std::vector<int> expected =
            verify ? Concat(Concat({0}, writeStepsBeforeVerify), Concat({0}, writeSteps)) : Concat({0}, writeSteps);
        EXPECT_EQ(rig.statuses, expected);
        EXPECT_EQ(rig.state.m_nStatus, 100);
        EXPECT_EQ(rig.state.m_bFinished, 1);
        EXPECT_EQ(rig.state.m_nDownloadState, 3);
        EXPECT_EQ(rig.state.m_bRunning, 1);
        EXPECT_EQ(verifyLabel, verify);
        EXPECT_EQ(rig.state.m_bVerifyOk, verify ? 1 : 0);
        std::vector<uint32_t> chunks;
        for (uint32_t lba = 0; lba < 1960; lba += 128)
            chunks.push_back(lba);
        EXPECT_EQ(rig.in.writeAddresses, chunks);
        EXPECT_EQ(rig.in.readAddresses, verify ? chunks : std::vector<uint32_t>{});

        // The disk holds the 1960 sectors of the image, nothing beyond.
        const QByteArray disk = rig.Disk();
        ASSERT_EQ(disk.size(), qsizetype(4 * MiB));
        EXPECT_EQ(std::memcmp(disk.constData(), rig.in.image.data(), 1960 * 512), 0);
        EXPECT_TRUE(std::all_of(disk.begin() + 1960 * 512, disk.end(), [](char c) { return c == 0; }));
    }
}

TEST(DownloadWorker, TheFinalStatusComesAfterTheDiskIsReleased)
{
    DownloadRig rig;
    rig.job.verify = true;
    rig.Run();
    ASSERT_GE(rig.log.size(), 5u);
    const std::vector<std::string> tail = rig.LastLog(5);
    EXPECT_EQ(tail, std::vector<std::string>({"close target", "dismount", "unlock", "close volume", "status 100"}));
    // 100 shows once, as the end.
    EXPECT_EQ(std::count(rig.statuses.begin(), rig.statuses.end(), 100), 1);
}

TEST(DownloadWorker, AStartForgetsTheLastDownloadsEnd)
{
    DownloadRig rig;
    rig.state.m_nStatus = kDownloadWriteFailed;
    rig.state.m_bFinished = 1;
    rig.state.m_diskAccessError = int(DiskAccessError::Refused);
    std::promise<void> go;
    std::shared_future<void> gate = go.get_future().share();
    std::promise<void> asked;
    rig.job.selectedEntry = [&] {
        asked.set_value();
        gate.wait();
        return QStringLiteral("QUOREL Lumio_LCD [ /dev/sdb ]");
    };
    CDownloadWorker worker(rig.job, rig.state);
    worker.Start();
    asked.get_future().wait();
    // While the worker runs, the dialog sees no end.
    EXPECT_EQ(rig.state.m_nStatus, 0);
    EXPECT_EQ(rig.state.m_bFinished, 0);
    EXPECT_EQ(rig.state.m_diskAccessError, 0);
    EXPECT_EQ(rig.state.m_bRunning, 1);
    go.set_value();
    worker.Wait();
    EXPECT_EQ(rig.state.m_nStatus, 100);
    EXPECT_EQ(rig.state.m_bFinished, 1);
}

struct FailureCase {
    const char* name;
    std::function<void(DownloadRig&)> inject;
    int status;
    std::vector<std::string> releaseLog; // what the log shows after the last write or read
};

TEST(DownloadWorker, InjectedFailuresGiveTheirCodes)
{
    const std::vector<std::string> released = {"close target", "dismount", "unlock", "close volume"};
    const FailureCase cases[] = {
        {"a chunk that is never written", [](DownloadRig& r) { r.in.writeFailsAt = 256; }, kDownloadWriteFailed,
         released},
        {"a chunk that is not read back", [](DownloadRig& r) { r.job.verify = true; r.in.readFailsAt = 128; },
         kDownloadReadBackFailed, released},
        {"a disk that stays locked", [](DownloadRig& r) { r.in.locksFail = true; }, kDownloadLockFailed,
         {"open volume", "close volume"}},
        {"a disk that does not open", [](DownloadRig& r) { r.in.openFails = true; }, kDownloadOpenFailed,
         {"open volume failed"}},
        {"no physical drive, Cancel", [](DownloadRig& r) { r.in.physicalFails = true; }, kDownloadNoPhysicalDrive,
         {"open volume", "open physical failed", "close volume"}},
        {"no physical drive, no one to ask",
         [](DownloadRig& r) {
             r.in.physicalFails = true;
             r.job.askWriteThroughVolume = nullptr;
         },
         kDownloadNoPhysicalDrive, {"open volume", "open physical failed", "close volume"}},
        {"a library that does not load",
         [](DownloadRig& r) {
             r.job.loadLibrary = nullptr; // the real loader, on a file that is no library
         },
         kDownloadLibraryLoadFailed, {}},
        {"no library file", [](DownloadRig& r) { r.job.libraryPath += ".gone"; }, kDownloadNoLibraryFile, {}},
        {"an image that is not built", [](DownloadRig& r) { r.in.builtSize = 0; }, kDownloadNoImage, {}},
        {"no disk size", [](DownloadRig& r) { r.job.diskSizeMB = 0; }, kDownloadNoImage, {}},
        {"no capacity", [](DownloadRig& r) { r.in.diskInfoFails = true; }, kDownloadNoCapacity,
         {"open volume", "open physical", "close target", "dismount", "unlock", "close volume"}},
        // The writes went to the system's cache: a flush or a release that
        // fails leaves the image off the disk, or the disk not given back.
        {"the last flush fails", [](DownloadRig& r) { r.in.flushFailsFrom = 1; }, kDownloadFlushFailed,
         Concat({"flush"}, released)},
        {"the flush before the read-back fails",
         [](DownloadRig& r) {
             r.job.verify = true;
             r.in.flushFailsFrom = 1;
         },
         kDownloadFlushFailed, Concat({"flush", "flush"}, released)},
        {"the dismount fails", [](DownloadRig& r) { r.in.dismountFails = true; }, kDownloadFlushFailed,
         Concat({"flush"}, released)},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadRig rig;
        rig.job.askWriteThroughVolume = [] { return false; };
        c.inject(rig);
        rig.Run();
        EXPECT_EQ(rig.state.m_nStatus, c.status);
        EXPECT_EQ(rig.LastStatus(), c.status);
        EXPECT_EQ(rig.state.m_bFinished, 1);
        std::vector<std::string> log;
        for (const std::string& l : rig.log) {
            if (l.rfind("status", 0) != 0)
                log.push_back(l);
        }
        if (c.releaseLog.size() <= log.size())
            log.erase(log.begin(), log.end() - qsizetype(c.releaseLog.size()));
        EXPECT_EQ(log, c.releaseLog);
        // The final status is the last thing that happens.
        EXPECT_EQ(rig.LastLog(1), std::vector<std::string>{"status " + std::to_string(c.status)});
    }
}

TEST(DownloadWorker, RetriesThreeWritesAndSixLocks)
{
    {
        DownloadRig rig;
        rig.in.writeFailsAt = 256;
        rig.Run();
        EXPECT_EQ(rig.in.writeAddresses, std::vector<uint32_t>({0, 128, 256, 256, 256}));
        EXPECT_TRUE(rig.slept.empty()); // back to back
        EXPECT_EQ(rig.state.m_nStatus, kDownloadWriteFailed);
    }
    {
        DownloadRig rig;
        rig.in.locksFail = true;
        rig.Run();
        EXPECT_EQ(rig.in.lockCalls, 6);
        EXPECT_EQ(rig.slept, std::vector<int>(6, 500));
        EXPECT_EQ(std::accumulate(rig.slept.begin(), rig.slept.end(), 0), 3000);
        EXPECT_TRUE(rig.in.writeAddresses.empty());
        EXPECT_EQ(rig.state.m_nStatus, kDownloadLockFailed);
    }
    {
        // A lock that holds at the third try.
        DownloadRig rig;
        int tries = 0;
        rig.job.loadLibrary = [&](const QString&) -> std::unique_ptr<IDownloadLibrary> {
            struct Late : FakeLibrary {
                using FakeLibrary::FakeLibrary;
                int* tries = nullptr;
                int LockVolume(void* v) override { return ++*tries < 3 ? 0 : FakeLibrary::LockVolume(v); }
            };
            auto l = std::make_unique<Late>(rig.api, rig.in);
            l->tries = &tries;
            return l;
        };
        rig.Run();
        EXPECT_EQ(tries, 3);
        EXPECT_EQ(rig.slept, std::vector<int>(2, 500));
        EXPECT_EQ(rig.state.m_nStatus, 100);
    }
}

TEST(DownloadWorker, ChecksBeforeTheLibrary)
{
    struct Case {
        const char* name;
        std::function<void(DownloadRig&)> change;
        int status;
    };
    const Case cases[] = {
        {"no output folder", [](DownloadRig& r) { QDir(r.output).removeRecursively(); }, kDownloadNoOutputFolder},
        {"no font folder", [](DownloadRig& r) { QDir(r.output + "Font").removeRecursively(); }, kDownloadNoFontFolder},
        // Outputs no compile finished: made by hand, or torn by a kill.
        {"an output without the list of a whole one", [](DownloadRig& r) { QFile::remove(r.output + ".velquin-whole"); },
         kDownloadNoOutputFolder},
        {"a file cut short", [](DownloadRig& r) { writeFile(r.output + "Config.KXM", "<cut"); }, kDownloadNoOutputFolder},
        {"a file of the list missing", [](DownloadRig& r) { QFile::remove(r.output + "KDRV/PAGES.BIN"); },
         kDownloadNoOutputFolder},
        {"a temporary file left", [](DownloadRig& r) { writeFile(r.output + "KDRV/.velquin-tmp-x1-3", "half"); },
         kDownloadNoOutputFolder},
        {"nothing selected", [](DownloadRig& r) { r.job.selectedEntry = [] { return QString(); }; },
         kDownloadNoDriveLetter},
        {"no one to ask", [](DownloadRig& r) { r.job.selectedEntry = nullptr; }, kDownloadNoDriveLetter},
        {"an entry without a disk", [](DownloadRig& r) { r.job.selectedEntry = [] { return QString("QUOREL [ ? ]"); }; },
         kDownloadNoDriveLetter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadRig rig;
        c.change(rig);
        CDownloadWorker worker(rig.job, rig.state);
        EXPECT_EQ(worker.DownloadThreadProc(), -1);
        EXPECT_EQ(rig.state.m_nStatus, c.status);
        EXPECT_EQ(rig.state.m_bRunning, 1);
        EXPECT_EQ(rig.state.m_nDownloadState, 0); // the library was never loaded
        EXPECT_EQ(rig.Disk(), QByteArray(qsizetype(4 * MiB), '\0'));
    }
}

// The output of a project from a system whose names ignore case, as its
// compile leaves it there ("OUTPUT/FONT"): downloaded as one under the
// names the project gives it.
TEST(DownloadWorker, AnOutputInAnotherCaseIsDownloaded)
{
    DownloadRig rig;
    ASSERT_TRUE(QDir(rig.output).removeRecursively());
    const QString output = rig.project + "OUTPUT/";
    treesupport::makeFile(output, "KDRV/PAGES.BIN", 70000);
    treesupport::makeFile(output, "FONT/f0001.bin", 300000);
    treesupport::makeFile(output, "CONFIG.KXM", 999);
    fw::WriteWholeFolderManifest(output, {"IMG"});
    rig.job.outputDir = output;
    rig.in.builtSize = 1003520;
    rig.Run();
    EXPECT_EQ(rig.state.m_nStatus, 100);
    EXPECT_EQ(rig.statuses, Concat({0}, writeSteps));
}

TEST(DownloadWorker, DriveLetterOfEntry)
{
    const std::pair<const char*, char> cases[] = {
        {"QUOREL Lumio_LCD [ /dev/sdb ]", 'b'},
        {"QUOREL ZR0800 [ /dev/sdZ ]", 'z'},
        {"Lumio_LCD [ E:\\ ]", 'e'},
        {"Lumio_LCD [ f:\\ ]", 'f'},
        {"Lumio_LCD [ 1:\\ ]", 0},
        {"Lumio_LCD [ /dev/sr0 ]", 0},
        {"Lumio_LCD", 0},
        {"Lumio_LCD [", 0},
        {"", 0},
    };
    for (const auto& [text, letter] : cases)
        EXPECT_EQ(DriveLetterOfEntry(QString::fromUtf8(text)), letter) << text;
}

TEST(DownloadWorker, FindFirstPartitionSector)
{
    auto sector = [](std::initializer_list<std::pair<int, QByteArray>> fields) {
        std::vector<uint8_t> s(512, 0);
        for (const auto& [offset, bytes] : fields)
            std::memcpy(s.data() + offset, bytes.constData(), size_t(bytes.size()));
        return s;
    };
    const QByteArray signature("\x55\xAA", 2);
    struct Case {
        const char* name;
        std::vector<uint8_t> sector;
        int result;
        uint32_t sectors;
    };
    const Case cases[] = {
        {"FAT16 volume boot sector", sector({{54, "FAT16   "}, {510, signature}}), 0, 0},
        {"FAT32 volume boot sector", sector({{82, "FAT32   "}, {510, signature}}), 0, 0},
        {"MBR, first entry at 63", sector({{450, hex("0C")}, {454, hex("3F000000")}, {510, signature}}), 0, 63},
        {"MBR, first entry at 0x01020304", sector({{450, hex("06")}, {454, hex("04030201")}, {510, signature}}), 0,
         0x01020304},
        {"MBR, only the second entry used", sector({{466, hex("0C")}, {470, hex("3F000000")}, {510, signature}}), 1,
         0},
        {"no signature", sector({{54, "FAT16   "}, {450, hex("0C")}, {454, hex("3F000000")}}), 2, 0},
        {"half a signature", sector({{510, hex("55 00")}}), 2, 0},
    };
    for (const Case& c : cases) {
        uint32_t sectors = 12345;
        EXPECT_EQ(FindFirstPartitionSector(c.sector.data(), sectors), c.result) << c.name;
        EXPECT_EQ(sectors, c.sectors) << c.name;
    }
}

// A master boot record whose first entry (type 0x0C) starts at `start` and
// holds `sectors`, written from the partition-table layout: entry 1 at
// byte 446, its type at +4, start at +8 and size at +12, little-endian.
QByteArray MasterBootRecord(uint32_t start, uint32_t sectors)
{
    QByteArray mbr(512, '\0');
    mbr[446 + 4] = char(0x0C);
    for (int i = 0; i < 4; ++i) {
        mbr[446 + 8 + i] = char(start >> (8 * i));
        mbr[446 + 12 + i] = char(sectors >> (8 * i));
    }
    mbr[510] = char(0x55);
    mbr[511] = char(0xAA);
    return mbr;
}

void WriteDiskSector0(DownloadRig& rig, const QByteArray& sector)
{
    QFile disk(rig.m.dev + "sdb");
    ASSERT_TRUE(disk.open(QIODevice::ReadWrite));
    ASSERT_EQ(disk.write(sector), sector.size());
}

TEST(DownloadWorker, WritesThroughTheVolumeIntoTheDisksFirstPartition)
{
    // From 64 MiB the library's image holds a partition table; the module's
    // disk holds one too, its partition starting at 63 like the image's.
    DownloadRig rig(64 * MiB, 64);
    const QByteArray mbr = MasterBootRecord(63, 131072 - 63);
    WriteDiskSector0(rig, mbr);
    rig.in.physicalFails = true;
    bool asked = false;
    rig.job.askWriteThroughVolume = [&] { return asked = true; };
    rig.job.verify = true;
    rig.Run();
    EXPECT_TRUE(asked);
    ASSERT_EQ(rig.state.m_nStatus, 100) << rig.m.takeErr();
    EXPECT_EQ(rig.state.m_bVerifyOk, 1);

    // The library's image holds an MBR whose first entry starts at 63.
    uint32_t offset = 0;
    ASSERT_EQ(FindFirstPartitionSector(rig.in.image.data(), offset), 0);
    ASSERT_EQ(offset, 63u);
    const QByteArray disk = rig.Disk();
    // The disk's partition table stays; the partition's sector 0 (the
    // disk's sector 63) holds the image's sector 63, and so on.
    EXPECT_EQ(disk.left(512), mbr);
    const uint8_t* volume = rig.in.image.data() + 63 * 512;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(volume) + 54, 3), "FAT");
    ASSERT_FALSE(rig.in.writeAddresses.empty());
    EXPECT_EQ(rig.in.writeAddresses.front(), 63u);
    const uint32_t end = rig.in.writeAddresses.back() + 1;
    ASSERT_GE(end, 63u);
    ASSERT_GE(disk.size(), qsizetype(end) * 512);
    EXPECT_EQ(std::memcmp(disk.constData() + 63 * 512, volume, size_t(end - 63) * 512), 0);
    ASSERT_GE(rig.in.readAddresses.size(), 2u);
    EXPECT_EQ(rig.in.readAddresses[0], 0u); // the disk's own partition table, then the read-back
    EXPECT_EQ(rig.in.readAddresses[1], 63u);
    // Writing through the volume releases it once, with no second handle.
    const std::vector<std::string> tail = rig.LastLog(4);
    EXPECT_EQ(tail, std::vector<std::string>({"dismount", "unlock", "close volume", "status 100"}));
}

// A FAT16 volume boot sector, from the boot-sector table: "FAT16" at byte
// 54, the 32-bit sector count at 32 (the 16-bit one at 19 is 0), the
// signature 0x55 0xAA at 510.
QByteArray VolumeBootSector(uint32_t sectors)
{
    QByteArray boot(512, '\0');
    boot.replace(54, 5, "FAT16");
    for (int i = 0; i < 4; ++i)
        boot[32 + i] = char(sectors >> (8 * i));
    boot[510] = char(0x55);
    boot[511] = char(0xAA);
    return boot;
}

// Where writing through the volume puts the image's volume: into the
// disk's first partition, or at sector 0 of a disk that is one volume, and
// only where the partition holds the whole volume the image's boot sector
// gives.
TEST(DownloadWorker, PlaceImageVolume)
{
    // An image of 64 MiB with its partition table: its volume from 63 on.
    QByteArray partitioned = MasterBootRecord(63, 131072 - 63);
    partitioned += QByteArray(62 * 512, '\0') + VolumeBootSector(131072 - 63);
    const QByteArray superfloppy = VolumeBootSector(131072);
    QByteArray secondEntryOnly = MasterBootRecord(63, 131072 - 63);
    secondEntryOnly.replace(446, 16, QByteArray(16, '\0'));
    secondEntryOnly.replace(462, 16, MasterBootRecord(63, 131072 - 63).mid(446, 16));
    QByteArray atZero = MasterBootRecord(0, 131072);
    struct Case {
        const char* name;
        QByteArray image;
        QByteArray disk;
        uint64_t diskSectors;
        bool placed;
        uint32_t imageSector, diskSector;
    };
    const Case cases[] = {
        {"the same layout", partitioned, MasterBootRecord(63, 131072 - 63), 131072, true, 63, 63},
        {"a partition at 2048 of a larger disk", partitioned, MasterBootRecord(2048, 131072), 163840, true, 63, 2048},
        {"a blank disk", partitioned, QByteArray(512, '\0'), 131072, false, 0, 0},
        {"only the second entry used", partitioned, secondEntryOnly, 131072, false, 0, 0},
        {"a partition one sector short", partitioned, MasterBootRecord(63, 131072 - 64), 131072, false, 0, 0},
        {"a partition past the disk's end", partitioned, MasterBootRecord(2048, 131072 - 63), 131072, false, 0, 0},
        {"a partition said to start at 0", partitioned, atZero, 131072, false, 0, 0},
        {"a volume on the whole disk", partitioned, VolumeBootSector(131072), 131072, true, 63, 0},
        {"a volume on the whole disk, too small", partitioned, VolumeBootSector(131072), 131008, false, 0, 0},
        {"an image without partitions", superfloppy, MasterBootRecord(63, 131072), 131135, true, 0, 63},
        {"an image without a volume", QByteArray(512, '\0'), MasterBootRecord(63, 131072), 131135, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VolumePlacement placement;
        placement.imageSector = placement.diskSector = 12345;
        EXPECT_EQ(PlaceImageVolume(reinterpret_cast<const uint8_t*>(c.image.constData()), uint64_t(c.image.size()),
                                   reinterpret_cast<const uint8_t*>(c.disk.constData()), c.diskSectors, placement),
                  c.placed);
        EXPECT_EQ(placement.imageSector, c.imageSector);
        EXPECT_EQ(placement.diskSector, c.diskSector);
    }
}

TEST(DownloadWorker, WritingThroughTheVolumeOfABlankDiskIsRefused)
{
    DownloadRig rig(64 * MiB, 64);
    rig.in.physicalFails = true;
    rig.job.askWriteThroughVolume = [] { return true; };
    rig.Run();
    EXPECT_EQ(rig.state.m_nStatus, kDownloadNoVolume);
    EXPECT_TRUE(rig.in.writeAddresses.empty());
    EXPECT_EQ(rig.Disk(), QByteArray(qsizetype(64 * MiB), '\0'));
    // The disk is released as after any failure once it was locked.
    const std::vector<std::string> tail = rig.LastLog(4);
    EXPECT_EQ(tail, std::vector<std::string>({"dismount", "unlock", "close volume",
                                              "status " + std::to_string(kDownloadNoVolume)}));
}

TEST(DownloadWorker, TheSizesOfADiskThatTakesNoScsiCommandsComeFromTheBlockLayer)
{
    DownloadRig rig;
    rig.disk.takesNoScsi = true;
    rig.job.verify = true;
    rig.Run();
    EXPECT_EQ(rig.state.m_nStatus, 100);
    EXPECT_EQ(rig.state.m_bVerifyOk, 1);
    EXPECT_EQ(rig.state.m_bBlockLayerGeometry, 1);
    // A disk that answers them gives its sizes itself.
    DownloadRig scsi;
    scsi.Run();
    EXPECT_EQ(scsi.state.m_nStatus, 100);
    EXPECT_EQ(scsi.state.m_bBlockLayerGeometry, 0);
}

TEST(DownloadWorker, AReadBackThatDiffersGoesOnToTheEnd)
{
    DownloadRig rig;
    rig.in.builtSize = 1003520;
    rig.job.verify = true;
    rig.in.readDiffersAt = 384;
    rig.Run();
    EXPECT_EQ(rig.state.m_bVerifyOk, 0);
    EXPECT_EQ(rig.state.m_nStatus, 100);
    EXPECT_EQ(rig.in.readAddresses.size(), 16u);
    EXPECT_EQ(rig.LastStatus(), 100);
}

TEST(DownloadWorker, AnImageLargerThanTheDiskIsNotWritten)
{
    // A 1 MiB disk and a 2 MiB image whose used part is larger.
    DownloadRig rig(1 * MiB, 2);
    rig.in.builtSize = 1536 * 1024;
    rig.Run();
    EXPECT_EQ(rig.state.m_nStatus, kDownloadDiskTooSmall);
    EXPECT_TRUE(rig.in.writeAddresses.empty());
    EXPECT_EQ(rig.Disk(), QByteArray(qsizetype(1 * MiB), '\0'));
}

TEST(DownloadWorker, BuffersStartOnPageBoundaries)
{
    // Chunks of 128 sectors are 64 KiB, so every chunk of the whole disk's
    // write and read-back starts on a page when the buffers do.
    DownloadRig rig;
    rig.in.builtSize = 1003520;
    rig.job.verify = true;
    rig.Run();
    ASSERT_EQ(rig.state.m_nStatus, 100);
    ASSERT_EQ(rig.in.pageOffsets.size(), 32u);
    EXPECT_TRUE(std::all_of(rig.in.pageOffsets.begin(), rig.in.pageOffsets.end(), [](uintptr_t o) { return o == 0; }));
}

TEST(DownloadWorker, BindsTheBuiltLibrary)
{
    const QString built = QString::fromUtf8(VELQUIN_BIN_DIR) + "/libsectorpress.so";
    if (!QFileInfo::exists(built))
        GTEST_SKIP() << "no built library at " << built.toStdString();
    EXPECT_NE(LoadDownloadLibrary(built), nullptr);
    TempFolder tmp;
    writeFile(tmp.file("libsectorpress.so"), "not a library");
    EXPECT_EQ(LoadDownloadLibrary(tmp.file("libsectorpress.so")), nullptr);
    EXPECT_EQ(LoadDownloadLibrary(tmp.file("missing.so")), nullptr);
}

} // namespace

} // namespace download_worker_test

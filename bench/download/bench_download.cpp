// The download of a project output (300 files, 100 MiB, in KDRV and Font)
// onto the module's 256 MiB disk, each figure beside a reference timed in
// the same iterations of the same run:
//  - BM_DownloadAgainstTools: what the user waits for, the whole worker
//    (the FAT image of the output built in memory at the module's 250 MiB,
//    written and flushed), against mkfs.fat and mcopy making the image of
//    the same folder as a file and dd writing as many bytes of it to the
//    disk (conv=fsync);
//  - BM_WriteAgainstDd: the write phase alone (first write to the end of
//    the flush after it) against dd writing the same bytes in the same
//    64 KiB blocks (conv=fsync);
//  - BM_VerifyReadAgainstPlainRead: the read-back (reads and comparisons)
//    against dd reading the same bytes, beside an in-process read loop and
//    a read-and-compare loop (the floor), both reading as dd does.
// The disk is a loop device over a file where the benchmark runs as root
// (the library reaches it through SG_IO, which a loop device refuses, so
// its size comes from the block layer), otherwise the file itself with
// SCSI answers emulated from it; the counter "loop_device" says which. A
// fake sysfs entry of a removable USB disk "sdb" names it either way.
#include "bench/BenchReport.h"

#include "build/CDownloadWorker.h"
#include "fw/files/WholeFolder.h"
#include "sectorpress/ImageBuilder.h"
#include "sectorpress/RawDiskApi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace sectorpress;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint64_t MiB = 1ull << 20;
constexpr uint64_t imageBytes = 250 * MiB;
constexpr uint64_t diskBytes = 256 * MiB;
constexpr uint64_t folderBytes = 100 * MiB;
constexpr int fileCount = 300;
constexpr uint32_t blockBytes = 65536; // the worker's chunk of 128 sectors

double secondsOf(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// INQUIRY, READ CAPACITY(10) and READ(10) answered from the disk file.
class FileTarget : public CScsiTransport {
public:
    explicit FileTarget(int fd) : m_fd(fd) {}
    int64_t DataIn(const CCdb& cdb, uint8_t* data, uint32_t length) override
    {
        switch (cdb.bytes[0]) {
        case 0x12: {
            uint8_t inquiry[36] = {0, 0x80, 2, 2, 31};
            std::memcpy(inquiry + 8, "QUOREL  Lumio_LCD       1.00", 28);
            const uint32_t n = std::min<uint32_t>(length, sizeof inquiry);
            std::memcpy(data, inquiry, n);
            return n;
        }
        case 0x25: {
            const uint32_t last = uint32_t(diskBytes / 512 - 1);
            const uint8_t answer[8] = {uint8_t(last >> 24), uint8_t(last >> 16), uint8_t(last >> 8), uint8_t(last),
                                       0, 0, 2, 0};
            std::memcpy(data, answer, 8);
            return 8;
        }
        case 0x28: {
            const uint64_t offset = uint64_t(be32(cdb.bytes + 2)) * 512;
            return pread(m_fd, data, length, off_t(offset)) == ssize_t(length) ? int64_t(length) : -1;
        }
        default:
            return -1;
        }
    }

private:
    int m_fd;
};

// When each phase of one download began and ended.
struct Times {
    Clock::time_point buildStart, buildEnd, writeStart, writeEnd, readStart, readEnd;
    uint64_t used = 0; // the bytes of the image the builder filled
};

// The worker's library: sectorpress's image builder and disk code, timed:
// the build, the write phase (first write to the end of the flush after it)
// and the read-back (from there to the flush after it).
class TimedLibrary : public IDownloadLibrary {
public:
    TimedLibrary(CRawDiskApi& api, Times& times, FILE* diagnostics) : m_api(api), m_times(times), m_diagnostics(diagnostics) {}

    void* OpenUdisk(char letter) override { return m_api.OpenUdisk(letter); }
    void* OpenUdiskDescriptor(int fd, char letter) override { return m_api.OpenUdiskDescriptor(fd, letter); }
    int LockVolume(void* v) override { return m_api.LockVolume(v); }
    int DismountVolume(void* v) override { return m_api.DismountVolume(v); }
    int UnlockVolume(void* v) override { return m_api.UnlockVolume(v); }
    int GetPhysicalDriveFromPartitionHandle(void* v) override { return m_api.GetPhysicalDriveFromPartitionHandle(v); }
    void* OpenUdiskphy(int n) override { return m_api.OpenUdiskphy(n); }
    int GetUDiskInfo(void* h, int* size) override { return m_api.GetUDiskInfo(h, size); }
    int WriteSector(void* h, const void* b, uint32_t lba, uint32_t n) override
    {
        if (!m_writing) {
            m_writing = true;
            m_times.writeStart = Clock::now();
        }
        return m_api.WriteSector(h, b, lba, n);
    }
    int ReadSector(void* h, void* b, uint32_t lba, uint32_t n) override { return m_api.ReadSector(h, b, lba, n); }
    int Start_Creating_ImageEx(unsigned char* image, uint64_t bytes, const char* folder, unsigned char) override
    {
        m_times.buildStart = Clock::now();
        const uint32_t size = uint32_t(bytes);
        const uint32_t used = CImageBuilder(image, bytes, m_diagnostics).Build(&size, 1, folder, false);
        m_times.buildEnd = Clock::now();
        m_times.used = used;
        return int(used);
    }
    int FlushUdisk(void* h) override
    {
        // The flush before the writes is the worker's own; the first one
        // after them ends the write phase (and starts the read-back), the
        // next one ends the read-back.
        if (m_written && !m_verified)
            m_times.readEnd = Clock::now();
        const int ok = m_api.FlushUdisk(h);
        if (m_writing && !m_written) {
            m_written = true;
            m_times.writeEnd = m_times.readStart = Clock::now();
        } else if (m_written) {
            m_verified = true;
        }
        return ok;
    }
    int CloseUdisk(void* h) override { return m_api.CloseUdisk(h); }

private:
    CRawDiskApi& m_api;
    Times& m_times;
    FILE* m_diagnostics;
    bool m_writing = false, m_written = false, m_verified = false;
};

// A loop device over a file, detached again when the object goes; empty
// where the benchmark is not root or losetup is missing.
class LoopDevice {
public:
    explicit LoopDevice(const QString& backing)
    {
        if (geteuid() != 0 || QStandardPaths::findExecutable("losetup").isEmpty())
            return;
        QProcess p;
        p.start("losetup", {"--find", "--show", backing});
        if (p.waitForFinished(30000) && p.exitCode() == 0)
            path = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        if (!path.startsWith("/dev/loop"))
            path.clear();
    }
    ~LoopDevice()
    {
        if (!path.isEmpty())
            QProcess::execute("losetup", {"--detach", path});
    }
    QString path;
};

struct Machine {
    QTemporaryDir tmp{QDir::tempPath() + "/velquin-bench-XXXXXX"};
    QString root = tmp.path() + "/";
    QString scsiDevice = root + "sys/devices/pci0000:00/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0";
    QString sysDisk = scsiDevice + "/block/sdb";
    QString disk = root + "dev/sdb"; // the disk as the library and the references open it
    QString backing = root + "disk.bin";
    QString output = root + "project/Output/";
    QString referenceImage = root + "reference.img";
    std::unique_ptr<LoopDevice> loop;
    FILE* devNull = std::fopen("/dev/null", "w");

    Machine()
    {
        QDir().mkpath(sysDisk);
        QDir().mkpath(root + "sys/block");
        QDir().mkpath(root + "dev");
        write(sysDisk + "/removable", "1\n");
        write(sysDisk + "/size", QByteArray::number(diskBytes / 512) + "\n");
        // The SCSI device the disk hangs from, with the identity its INQUIRY
        // gives (what the library checks where the disk takes no SCSI
        // commands).
        QFile::link(scsiDevice, sysDisk + "/device");
        write(scsiDevice + "/vendor", "QUOREL  \n");
        write(scsiDevice + "/model", "Lumio_LCD       \n");
        QFile::link(sysDisk, root + "sys/block/sdb");
        write(root + "mountinfo", "22 1 0:21 / / rw - overlay overlay rw\n");
        write(root + "libsectorpress.so", "stands for the library");
        {
            QFile d(backing);
            d.open(QIODevice::WriteOnly);
            d.resize(qint64(diskBytes));
        }
        loop = std::make_unique<LoopDevice>(backing);
        struct stat st {};
        if (!loop->path.isEmpty() && stat(loop->path.toUtf8().constData(), &st) == 0 && S_ISBLK(st.st_mode)) {
            write(sysDisk + "/dev", QString("%1:%2\n").arg(major(st.st_rdev)).arg(minor(st.st_rdev)).toUtf8());
            QFile::link(loop->path, disk);
        } else {
            loop.reset();
            write(sysDisk + "/dev", "8:16\n");
            QFile::link(backing, disk);
        }
        makeOutput();
        setenv("MTOOLS_SKIP_CHECK", "1", 1);
    }
    ~Machine() { std::fclose(devNull); }
    bool onLoopDevice() const { return loop != nullptr; }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // Files of many sizes (weights 1 to 23 spread the 100 MiB), the page
    // pictures in KDRV, the fonts in Font.
    void makeOutput()
    {
        QDir().mkpath(output + "KDRV");
        QDir().mkpath(output + "Font");
        std::vector<uint64_t> weights;
        uint64_t sum = 0;
        for (int i = 0; i < fileCount; ++i) {
            weights.push_back(1 + uint64_t(i) * 37 % 23);
            sum += weights.back();
        }
        uint64_t left = folderBytes;
        uint32_t x = 2463534242u;
        QByteArray data;
        for (int i = 0; i < fileCount; ++i) {
            const uint64_t size = i + 1 == fileCount ? left : folderBytes * weights[size_t(i)] / sum;
            left -= size;
            data.resize(qsizetype(size));
            for (char& c : data) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                c = char(x);
            }
            write(output + (i < 200 ? QString::asprintf("KDRV/DP%04d.bin", i)
                                    : QString::asprintf("Font/%d_ASCII_Arial (8x16).bin", i)),
                  data);
        }
        // As a compile leaves it: its files listed as one whole output.
        fw::WriteWholeFolderManifest(output, {"IMG"});
    }
    CDiskEnvironment environment()
    {
        CDiskEnvironment env;
        env.sysfsRoot = (root + "sys").toStdString();
        env.devRoot = (root + "dev").toStdString();
        env.mountInfoPath = (root + "mountinfo").toStdString();
        if (!onLoopDevice())
            env.transports = [](int fd) { return std::make_unique<FileTarget>(fd); };
        env.unmount = [](const std::string&) { return 0; };
        env.out = devNull;
        env.err = devNull;
        return env;
    }
    // The status of the last download.
    int status = 0;
    // Runs the worker once; its times, the whole run's in `total` (0 when
    // it failed, `status` then saying why).
    Times download(bool verify, double* total)
    {
        CRawDiskApi api(environment());
        Times times;
        CDownloadJob job;
        job.projectDir = root + "project/";
        job.outputDir = output;
        job.libraryPath = root + "libsectorpress.so";
        job.diskSizeMB = int(imageBytes / MiB);
        job.verify = verify;
        job.selectedEntry = [] { return QStringLiteral("QUOREL Lumio_LCD [ /dev/sdb ]"); };
        job.loadLibrary = [&](const QString&) -> std::unique_ptr<IDownloadLibrary> {
            return std::make_unique<TimedLibrary>(api, times, devNull);
        };
        job.openDisk = [](IDownloadLibrary& library, char letter, DiskAccessError& error) {
            void* v = library.OpenUdisk(letter);
            error = v ? DiskAccessError::None : DiskAccessError::Failed;
            return v;
        };
        CDownloadState state;
        const auto start = Clock::now();
        {
            CDownloadWorker worker(job, state);
            worker.DownloadThreadProc();
        }
        status = state.m_nStatus;
        *total = status == 100 && (!verify || state.m_bVerifyOk) ? secondsOf(Clock::now() - start) : 0;
        return times;
    }
    // The read-back reads a block device from the disk, not from the
    // system's cache of it: on a loop device the in-process loops read past
    // the cache (O_DIRECT), as the library and dd iflag=direct do.
    int openForReading() const
    {
        return open(disk.toUtf8().constData(), O_RDONLY | O_CLOEXEC | (onLoopDevice() ? O_DIRECT : 0));
    }
    // Seconds of a plain pread loop over the disk's first `bytes` in the
    // same blocks, in this process.
    double preadLoop(uint64_t bytes)
    {
        const int fd = openForReading();
        void* raw = std::aligned_alloc(4096, blockBytes);
        const auto start = Clock::now();
        for (uint64_t at = 0; at + blockBytes <= bytes; at += blockBytes)
            if (pread(fd, raw, blockBytes, off_t(at)) != ssize_t(blockBytes))
                break;
        const double s = secondsOf(Clock::now() - start);
        std::free(raw);
        close(fd);
        return s;
    }
    // Seconds of the least the read-back must do: the same loop into a
    // page-aligned buffer, each block compared with the image in memory.
    double readCompareLoop(const std::vector<uint8_t>& image, uint64_t bytes)
    {
        const int fd = openForReading();
        void* raw = std::aligned_alloc(4096, blockBytes);
        auto* buffer = static_cast<uint8_t*>(raw);
        bool same = true;
        const auto start = Clock::now();
        for (uint64_t at = 0; at + blockBytes <= bytes; at += blockBytes) {
            if (pread(fd, buffer, blockBytes, off_t(at)) != ssize_t(blockBytes))
                break;
            same = std::memcmp(buffer, image.data() + at, blockBytes) == 0 && same;
        }
        const double s = secondsOf(Clock::now() - start);
        std::free(raw);
        close(fd);
        return same ? s : -1;
    }
    // The seconds of a program run, -1 when it failed.
    static double run(const QString& program, const QStringList& arguments)
    {
        QProcess p;
        const auto start = Clock::now();
        p.start(program, arguments);
        p.waitForFinished(-1);
        const double s = secondsOf(Clock::now() - start);
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? s : -1;
    }
    static QStringList blocksOf(uint64_t bytes)
    {
        return {"bs=" + QString::number(blockBytes), "count=" + QString::number((bytes + blockBytes - 1) / blockBytes)};
    }
    // The reference image: a FAT32 file system of the same size and cluster
    // size made by mkfs.fat, the folder copied into it by mcopy. Seconds,
    // -1 on failure.
    double referenceImageBuild()
    {
        QFile::remove(referenceImage);
        const double mkfs = run("mkfs.fat", {"-C", "-F", "32", "-S", "512", "-s", "4", "-n", "QUOREL", referenceImage,
                                             QString::number(imageBytes / 1024)});
        const double mcopy = run("mcopy", {"-s", "-i", referenceImage, output + "KDRV", output + "Font", "::"});
        return mkfs < 0 || mcopy < 0 ? -1 : mkfs + mcopy;
    }
    double ddWrite(const QString& from, uint64_t bytes)
    {
        return run("dd", QStringList{"if=" + from, "of=" + disk} + blocksOf(bytes) +
                             QStringList{"conv=notrunc,fsync", "status=none"});
    }
};

void BM_DownloadAgainstTools(benchmark::State& state)
{
    Machine m;
    double warm = 0;
    m.download(false, &warm); // the disk's blocks are allocated before the measured runs
    benchreport::Pair times;
    double build = 0, write = 0, mkfsMcopy = 0, dd = 0;
    for (auto _ : state) {
        double total = 0;
        const Times t = m.download(false, &total);
        const double image = m.referenceImageBuild();
        const double copy = image > 0 ? m.ddWrite(m.referenceImage, t.used) : -1;
        if (total <= 0 || image <= 0 || copy <= 0) {
            state.SkipWithError(("download status " + std::to_string(m.status) + ", mkfs.fat + mcopy " +
                                 std::to_string(image) + ", dd " + std::to_string(copy)).c_str());
            return;
        }
        times.Add(total, image + copy);
        build += secondsOf(t.buildEnd - t.buildStart);
        write += secondsOf(t.writeEnd - t.writeStart);
        mkfsMcopy += image;
        dd += copy;
    }
    const double n = double(state.iterations());
    benchreport::Report(state, times, "mkfs.fat + mcopy of the folder, dd conv=fsync of as many bytes",
                        "the reference");
    state.counters["of_which_build_ms"] = build / n * 1e3;
    state.counters["of_which_write_ms"] = write / n * 1e3;
    state.counters["ref_mkfs_mcopy_ms"] = mkfsMcopy / n * 1e3;
    state.counters["ref_dd_ms"] = dd / n * 1e3;
    state.counters["loop_device"] = m.onLoopDevice();
}

// The image the worker wrote, as a file for dd, and its filled bytes.
uint64_t writtenImage(Machine& m, std::vector<uint8_t>& image, const QString& file)
{
    image.assign(imageBytes, 0);
    const uint32_t size = uint32_t(imageBytes);
    const uint64_t used = CImageBuilder(image.data(), imageBytes, m.devNull).Build(&size, 1, m.output.toStdString(), false);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char*>(image.data()), qint64(used)) != qint64(used))
        return 0;
    return used;
}

void BM_WriteAgainstDd(benchmark::State& state)
{
    Machine m;
    std::vector<uint8_t> image;
    const QString file = m.root + "image.bin";
    const uint64_t used = writtenImage(m, image, file);
    double warm = 0;
    m.download(false, &warm);
    benchreport::Pair times;
    for (auto _ : state) {
        double total = 0;
        const Times t = m.download(false, &total);
        const double d = m.ddWrite(file, t.used);
        if (total <= 0 || d <= 0 || t.used != used) {
            state.SkipWithError(("download status " + std::to_string(m.status) + ", dd " + std::to_string(d)).c_str());
            return;
        }
        times.Add(secondsOf(t.writeEnd - t.writeStart), d);
    }
    benchreport::Report(state, times, "dd bs=64K conv=fsync of the same bytes", "the reference");
    state.counters["MiB"] = double(used) / MiB;
    state.counters["loop_device"] = m.onLoopDevice();
}

void BM_VerifyReadAgainstPlainRead(benchmark::State& state)
{
    Machine m;
    std::vector<uint8_t> image;
    const uint64_t used = writtenImage(m, image, m.root + "image.bin");
    benchreport::Pair times;
    double loop = 0, floor = 0;
    for (auto _ : state) {
        double total = 0;
        const Times t = m.download(true, &total);
        loop += m.preadLoop(t.used);
        const double f = m.readCompareLoop(image, t.used);
        floor += f;
        const double d = m.run("dd", QStringList{"if=" + m.disk, "of=/dev/null"} + Machine::blocksOf(t.used) +
                                         QStringList{m.onLoopDevice() ? "iflag=direct" : "iflag=fullblock",
                                                     "status=none"});
        if (total <= 0 || d <= 0 || f <= 0 || t.used != used) {
            state.SkipWithError(("download status " + std::to_string(m.status) + ", dd " + std::to_string(d) +
                                 ", read-and-compare " + std::to_string(f))
                                    .c_str());
            return;
        }
        times.Add(secondsOf(t.readEnd - t.readStart), d);
    }
    const double n = double(state.iterations());
    benchreport::Report(state, times, "dd bs=64K of the same bytes to /dev/null (O_DIRECT on a block device)",
                        "read_compare_floor_ms (the same reads, each block compared)", 1.1);
    state.counters["pread_loop_ms"] = loop / n * 1e3;
    state.counters["read_compare_floor_ms"] = floor / n * 1e3;
    state.counters["ratio_to_floor"] = times.ours / floor;
    state.counters["loop_device"] = m.onLoopDevice();
}

BENCHMARK(BM_DownloadAgainstTools)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAgainstDd)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyReadAgainstPlainRead)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The download worker's write and read-back of a 250 MiB image to a
// file-backed disk, against dd with the same 64 KiB blocks on the same file
// in the same run: dd writing the same image file (conv=fsync, as the
// worker flushes), and dd reading the written disk; beside the read-back also
// an in-process read loop and a read-and-compare loop (the floor). The disk is sectorpress's
// own code over a fake sysfs entry of a removable USB disk whose SCSI
// answers come from the file.
#include "build/CDownloadWorker.h"
#include "sectorpress/RawDiskApi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace sectorpress;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint64_t MiB = 1ull << 20;
constexpr uint64_t imageBytes = 250 * MiB;
constexpr uint64_t diskBytes = 256 * MiB;
constexpr uint32_t blockBytes = 65536; // the worker's chunk of 128 sectors

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// INQUIRY, READ CAPACITY(10) and READ(10) answered from the file.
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

// The worker's library: sectorpress's disk code, an image that is already
// built (a pattern), and the times of the write phase (first write to the
// end of the flush after it) and of the read-back (from there to the
// flush after it: reads and comparisons).
struct Times {
    Clock::time_point writeStart, writeEnd, readStart, readEnd;
};

class TimedLibrary : public IDownloadLibrary {
public:
    TimedLibrary(CRawDiskApi& api, const std::vector<uint8_t>& image, Times& times)
        : m_api(api), m_image(image), m_times(times)
    {
    }

    void* OpenUdisk(char letter) override { return m_volume = m_api.OpenUdisk(letter); }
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
    int ReadSector(void* h, void* b, uint32_t lba, uint32_t n) override
    {
        return m_api.ReadSector(h, b, lba, n);
    }
    int Start_Creating_ImageEx(unsigned char* image, uint64_t bytes, const char*, unsigned char) override
    {
        std::memcpy(image, m_image.data(), std::min<uint64_t>(bytes, m_image.size()));
        return int(imageBytes);
    }
    int FlushUdisk(void* h) override
    {
        // The first flush after the writes ends the write phase (and starts
        // the read-back); the next one ends the read-back.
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
    const std::vector<uint8_t>& m_image;
    Times& m_times;
    void* m_volume = nullptr;
    bool m_writing = false, m_written = false, m_verified = false;
};

struct Machine {
    QTemporaryDir tmp{QDir::tempPath() + "/velquin-bench-XXXXXX"};
    QString root = tmp.path() + "/";
    QString disk = root + "dev/sdb";
    QString imageFile = root + "image.bin";
    std::vector<uint8_t> image = std::vector<uint8_t>(imageBytes);

    Machine()
    {
        const QString dir = root + "sys/devices/pci0000:00/usb2/2-1/2-1:1.0/host6/block/sdb";
        QDir().mkpath(dir);
        QDir().mkpath(root + "sys/block");
        QDir().mkpath(root + "dev");
        QDir().mkpath(root + "project/Output/Font");
        write(dir + "/removable", "1\n");
        write(dir + "/dev", "8:16\n");
        write(dir + "/size", QByteArray::number(diskBytes / 512) + "\n");
        QFile::link(dir, root + "sys/block/sdb");
        write(root + "mountinfo", "22 1 0:21 / / rw - overlay overlay rw\n");
        write(root + "libsectorpress.so", "stands for the library");
        uint32_t x = 2463534242u;
        for (uint8_t& b : image) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = uint8_t(x);
        }
        QFile f(imageFile);
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char*>(image.data()), qint64(image.size()));
        QFile d(disk);
        d.open(QIODevice::WriteOnly);
        d.resize(qint64(diskBytes));
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    CDiskEnvironment environment()
    {
        CDiskEnvironment env;
        env.sysfsRoot = (root + "sys").toStdString();
        env.devRoot = (root + "dev").toStdString();
        env.mountInfoPath = (root + "mountinfo").toStdString();
        env.transports = [](int fd) { return std::make_unique<FileTarget>(fd); };
        env.unmount = [](const std::string&) { return 0; };
        env.out = devNull;
        env.err = devNull;
        return env;
    }
    // Runs the worker once; the seconds of its write and read-back phases.
    std::pair<double, double> download(bool verify)
    {
        CRawDiskApi api(environment());
        Times times;
        CDownloadJob job;
        job.projectDir = root + "project/";
        job.outputDir = root + "project/Output/";
        job.libraryPath = root + "libsectorpress.so";
        job.diskSizeMB = int(imageBytes / MiB);
        job.verify = verify;
        job.selectedEntry = [] { return QStringLiteral("QUOREL Lumio_LCD [ /dev/sdb ]"); };
        job.loadLibrary = [&](const QString&) -> std::unique_ptr<IDownloadLibrary> {
            return std::make_unique<TimedLibrary>(api, image, times);
        };
        job.openDisk = [](IDownloadLibrary& library, char letter, DiskAccessError& error) {
            void* v = library.OpenUdisk(letter);
            error = v ? DiskAccessError::None : DiskAccessError::Failed;
            return v;
        };
        CDownloadState state;
        std::pair<double, double> seconds{0, 0};
        {
            CDownloadWorker worker(job, state);
            worker.DownloadThreadProc();
            if (state.m_nStatus != 100 || (verify && !state.m_bVerifyOk))
                return {-1, -1};
            seconds.first = std::chrono::duration<double>(times.writeEnd - times.writeStart).count();
            seconds.second = std::chrono::duration<double>(times.readEnd - times.readStart).count();
        }
        return seconds;
    }
    // Seconds of a plain pread loop over the disk in the same blocks, in
    // this process (a second reference, without dd's process start).
    double preadLoop()
    {
        const int fd = open(disk.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
        std::vector<uint8_t> buffer(blockBytes);
        const auto start = Clock::now();
        for (uint64_t at = 0; at < imageBytes; at += blockBytes)
            if (pread(fd, buffer.data(), blockBytes, off_t(at)) != ssize_t(blockBytes))
                break;
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        close(fd);
        return s;
    }
    // Seconds of the least the read-back must do: the same pread loop into a
    // page-aligned buffer, each block compared with the image in memory.
    double readCompareLoop()
    {
        const int fd = open(disk.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
        void* raw = std::aligned_alloc(4096, blockBytes);
        auto* buffer = static_cast<uint8_t*>(raw);
        bool same = true;
        const auto start = Clock::now();
        for (uint64_t at = 0; at < imageBytes; at += blockBytes) {
            if (pread(fd, buffer, blockBytes, off_t(at)) != ssize_t(blockBytes))
                break;
            same = std::memcmp(buffer, image.data() + at, blockBytes) == 0 && same;
        }
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        std::free(raw);
        close(fd);
        return same ? s : -1;
    }
    // dd's seconds for the same bytes in the same blocks.
    double dd(const QStringList& arguments)
    {
        QProcess p;
        const auto start = Clock::now();
        p.start("dd", arguments);
        p.waitForFinished(-1);
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        return p.exitCode() == 0 ? s : -1;
    }
    FILE* devNull = std::fopen("/dev/null", "w");
    ~Machine() { std::fclose(devNull); }
};

const QString blocks = QString::number(blockBytes);
const QString count = QString::number(imageBytes / blockBytes);

void BM_WriteAgainstDd(benchmark::State& state)
{
    Machine m;
    // The first write to the disk file allocates its blocks; neither side
    // pays for that in the measured runs.
    m.download(false);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const double w = m.download(false).first;
        const double d = m.dd({"if=" + m.imageFile, "of=" + m.disk, "bs=" + blocks, "count=" + count,
                               "conv=notrunc,fsync", "status=none"});
        if (w <= 0 || d <= 0) {
            state.SkipWithError("the download or dd failed");
            return;
        }
        ours += w;
        reference += d;
        state.SetIterationTime(w);
    }
    const double mib = double(imageBytes) / MiB * double(state.iterations());
    state.counters["worker_MiB_per_s"] = mib / ours;
    state.counters["dd_MiB_per_s"] = mib / reference;
    state.counters["throughput_ratio"] = reference / ours; // worker / dd throughput
    state.counters["goal_at_least"] = 0.9;
}

void BM_VerifyReadAgainstPlainRead(benchmark::State& state)
{
    Machine m;
    double ours = 0, reference = 0, loop = 0, floor = 0;
    for (auto _ : state) {
        const double r = m.download(true).second;
        loop += m.preadLoop();
        const double f = m.readCompareLoop();
        floor += f;
        const double d = m.dd({"if=" + m.disk, "of=/dev/null", "bs=" + blocks, "count=" + count, "status=none"});
        if (r <= 0 || d <= 0 || f <= 0) {
            state.SkipWithError("the download or dd failed");
            return;
        }
        ours += r;
        reference += d;
        state.SetIterationTime(r);
    }
    state.counters["verify_s"] = ours / double(state.iterations());
    state.counters["plain_read_s"] = reference / double(state.iterations());
    state.counters["pread_loop_s"] = loop / double(state.iterations());
    state.counters["read_compare_floor_s"] = floor / double(state.iterations());
    state.counters["time_ratio"] = ours / reference;        // verify read / plain read
    state.counters["ratio_to_pread_loop"] = ours / loop;    // verify read / in-process plain read
    state.counters["ratio_to_floor"] = ours / floor;        // verify read / read and compare
    state.counters["goal_at_most"] = 1.1;
}

BENCHMARK(BM_WriteAgainstDd)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyReadAgainstPlainRead)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

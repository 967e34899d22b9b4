#pragma once
// The download worker on a machine of the test's own: the library it binds
// is sectorpress's own code over a fake sysfs tree and file-backed disks
// (CRawDiskApi of FakeMachine.h), with failures a test injects and a log of
// the calls that open and release the disk.
#include "fw/files/WholeFolder.h"
#include "FakeMachine.h"
#include "ScratchMounts.h"
#include "TreeSupport.h"
#include "build/CDownloadWorker.h"
#include "sectorpress/ImageBuilder.h"

#include <QDir>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace downloadsupport {

using namespace disksupport;

// What the test makes the library do, and what it saw.
struct Injection {
    bool openFails = false;
    bool locksFail = false;
    bool physicalFails = false;
    std::optional<uint32_t> writeFailsAt; // every write of the chunk at this block address fails
    std::optional<uint32_t> readFailsAt;
    std::optional<uint32_t> readDiffersAt; // a read-back of this chunk comes back with one byte changed
    std::optional<int> builtSize;          // the builder fills the image with a pattern and says this size
    bool diskInfoFails = false;
    int flushFailsFrom = -1;   // FlushUdisk fails from its call of this number on (0 the first)
    bool dismountFails = false;

    int flushCalls = 0;

    int lockCalls = 0;
    std::vector<uint32_t> writeAddresses; // every WriteSector's block address, retries included
    std::vector<uint32_t> readAddresses;
    std::vector<uintptr_t> pageOffsets;   // each write and read buffer's offset within its page
    std::vector<uint8_t> image;           // the image as the builder made it
    std::vector<std::string>* log = nullptr;
    void Log(const std::string& what)
    {
        if (log)
            log->push_back(what);
    }
};

class FakeLibrary : public IDownloadLibrary {
public:
    FakeLibrary(CRawDiskApi& api, Injection& injection) : m_api(api), m_in(injection) {}

    void* OpenUdisk(char letter) override
    {
        m_volume = m_in.openFails ? nullptr : m_api.OpenUdisk(letter);
        m_in.Log(m_volume ? "open volume" : "open volume failed");
        return m_volume;
    }
    void* OpenUdiskDescriptor(int fd, char letter) override
    {
        m_volume = m_api.OpenUdiskDescriptor(fd, letter);
        m_in.Log(m_volume ? "open descriptor" : "open descriptor failed");
        return m_volume;
    }
    int LockVolume(void* volume) override
    {
        ++m_in.lockCalls;
        return m_in.locksFail ? 0 : m_api.LockVolume(volume);
    }
    int DismountVolume(void* volume) override
    {
        m_in.Log("dismount");
        const int result = m_api.DismountVolume(volume);
        return m_in.dismountFails ? 0 : result;
    }
    int UnlockVolume(void* volume) override
    {
        m_in.Log("unlock");
        return m_api.UnlockVolume(volume);
    }
    int GetPhysicalDriveFromPartitionHandle(void* volume) override
    {
        return m_api.GetPhysicalDriveFromPartitionHandle(volume);
    }
    void* OpenUdiskphy(int driveNumber) override
    {
        void* h = m_in.physicalFails ? nullptr : m_api.OpenUdiskphy(driveNumber);
        m_in.Log(h ? "open physical" : "open physical failed");
        return h;
    }
    int GetUDiskInfo(void* handle, int* sizeMiB) override
    {
        return m_in.diskInfoFails ? 0 : m_api.GetUDiskInfo(handle, sizeMiB);
    }
    int WriteSector(void* handle, const void* buffer, uint32_t lba, uint32_t count) override
    {
        m_in.writeAddresses.push_back(lba);
        m_in.pageOffsets.push_back(reinterpret_cast<uintptr_t>(buffer) % 4096);
        if (m_in.writeFailsAt == lba)
            return 0;
        return m_api.WriteSector(handle, buffer, lba, count);
    }
    int ReadSector(void* handle, void* buffer, uint32_t lba, uint32_t count) override
    {
        m_in.readAddresses.push_back(lba);
        m_in.pageOffsets.push_back(reinterpret_cast<uintptr_t>(buffer) % 4096);
        if (m_in.readFailsAt == lba)
            return 0;
        const int ok = m_api.ReadSector(handle, buffer, lba, count);
        if (ok && m_in.readDiffersAt == lba)
            static_cast<uint8_t*>(buffer)[100] ^= 0x5A;
        return ok;
    }
    int Start_Creating_ImageEx(unsigned char* image, uint64_t imageBytes, const char* folder,
                               unsigned char writeImageFile) override
    {
        int used = 0;
        if (m_in.builtSize) {
            const QByteArray pattern = treesupport::content(imageBytes, 7);
            std::memcpy(image, pattern.constData(), imageBytes);
            used = *m_in.builtSize;
        } else {
            const uint32_t size = uint32_t(imageBytes);
            used = int(CImageBuilder(image, imageBytes, nullptr).Build(&size, 1, folder, writeImageFile != 0));
        }
        m_in.image.assign(image, image + imageBytes);
        return used;
    }
    int FlushUdisk(void* handle) override
    {
        m_in.Log("flush");
        const int call = m_in.flushCalls++;
        if (m_in.flushFailsFrom >= 0 && call >= m_in.flushFailsFrom)
            return 0;
        return m_api.FlushUdisk(handle);
    }
    int CloseUdisk(void* handle) override
    {
        m_in.Log(handle == m_volume ? "close volume" : "close target");
        return m_api.CloseUdisk(handle);
    }

private:
    CRawDiskApi& m_api;
    Injection& m_in;
    void* m_volume = nullptr;
};

// How the library reaches the disks' SCSI targets: the emulated targets of
// the fake machine, or SG_IO itself (for a real block device).
enum class Scsi { Emulated, SgIo };

inline CDiskEnvironment WithScsi(CDiskEnvironment env, Scsi scsi)
{
    if (scsi == Scsi::SgIo)
        env.transports = nullptr;
    return env;
}

// A project with its output folder, the module's disk "sdb" of `diskBytes`
// on the fake machine, and a job that downloads the one to the other.
struct DownloadRig {
    explicit DownloadRig(uint64_t diskBytes = 4 * MiB, int diskSizeMB = 2, Scsi scsi = Scsi::Emulated)
        : disk(m.addDisk("sdb", 16, true, true, lumio, diskBytes)), api(WithScsi(m.environment(), scsi))
    {
        project = m.tmp.file("project/");
        output = project + "Output/";
        treesupport::makeFile(output, "KDRV/PAGES.BIN", 70000);
        treesupport::makeFile(output, "Font/f0001.bin", 300000);
        treesupport::makeFile(output, "Config.KXM", 999);
        // As a compile leaves it: its files listed as one whole output.
        fw::WriteWholeFolderManifest(output, {"IMG"});
        library = m.tmp.file("libsectorpress.so");
        writeFile(library, "stands for the library");
        in.log = &log;

        job.projectDir = project;
        job.outputDir = output;
        job.libraryPath = library;
        job.diskSizeMB = diskSizeMB;
        job.selectedEntry = [] { return QStringLiteral("QUOREL Lumio_LCD [ /dev/sdb ]"); };
        job.statusPublished = [this](int status) {
            statuses.push_back(status);
            log.push_back("status " + std::to_string(status));
        };
        job.sleep = [this](int ms) { slept.push_back(ms); };
        job.loadLibrary = [this](const QString&) -> std::unique_ptr<IDownloadLibrary> {
            return std::make_unique<FakeLibrary>(api, in);
        };
        // The fake machine's disks are files of whoever runs the test: the
        // worker opens them itself, as root opens a disk, whatever right to
        // the system's disks the user has (as an ordinary user it would
        // otherwise ask the system's disk service for a disk it does not
        // know).
        job.openDisk = [](IDownloadLibrary& library, char letter, DiskAccessError& error) {
            return OpenDiskDirectly(library, letter, error, nullptr);
        };
    }

    // Runs the worker to its end on its own thread.
    void Run()
    {
        CDownloadWorker worker(job, state);
        worker.Start();
        worker.Wait();
    }

    QByteArray Disk() { return readFile(m.dev + "sdb"); }

    // The last status published, -1 when there was none.
    int LastStatus() const { return statuses.empty() ? -1 : statuses.back(); }

    // The last `n` lines of the log, fewer when it holds fewer.
    std::vector<std::string> LastLog(size_t n) const
    {
        return {log.end() - qsizetype(std::min(n, log.size())), log.end()};
    }

    FakeMachine m;
    EmulatedDisk& disk;
    CRawDiskApi api;
    QString project;
    QString output;
    QString library;
    Injection in;
    CDownloadJob job;
    CDownloadState state;
    std::vector<int> statuses;
    std::vector<int> slept;
    std::vector<std::string> log;
};

// A file of `bytes` at `path` to back a loop device; empty when it cannot
// be made.
inline QString NewDiskFile(const QString& path, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(bytes))
        return QString();
    return path;
}

// Makes the rig's disk "sdb" the loop device: sysfs gives its device
// number, the fake /dev links to it, and the library's SCSI requests go to
// it through SG_IO.
inline void PresentAsTheModulesDisk(DownloadRig& rig, const LoopDevice& loop)
{
    struct stat st {};
    ASSERT_EQ(stat(loop.path.toUtf8().constData(), &st), 0);
    ASSERT_TRUE(S_ISBLK(st.st_mode));
    writeFile(rig.m.sys + "/block/sdb/dev", QString("%1:%2\n").arg(major(st.st_rdev)).arg(minor(st.st_rdev)).toUtf8());
    ASSERT_TRUE(QFile::remove(rig.m.dev + "sdb"));
    ASSERT_TRUE(QFile::link(loop.path, rig.m.dev + "sdb"));
}

} // namespace downloadsupport

#include "build/CDownloadWorker.h"

#include "fw/files/FolderListing.h"
#include "fw/files/WholeFolder.h"
#include "fw/sys/DiskAccess.h"
#include "fw/sys/SharedLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Sectors of the image and of the module's disk.
constexpr uint32_t sectorBytes = 512;
// Chunks of at most 128 sectors bound each call; the read-back buffer holds
// twice the largest chunk.
constexpr uint32_t chunkSectors = 128;
constexpr size_t readBackBytes = 2 * chunkSectors * sectorBytes;
constexpr int writeTries = 3;
constexpr int lockTries = 6;
constexpr int lockPauseMs = 500;
// The library takes the folder in a 512-byte buffer.
constexpr int folderBufferBytes = 512;
// The library builds images whose size is a 32-bit byte count.
constexpr int maxDiskSizeMB = 4095;
// The kernel copies to and from the image and read-back buffers; starting
// them on a page boundary keeps those copies at full speed. A buffer of
// many megabytes is laid on huge pages where the system allows it: the
// kernel's first pass over hundreds of megabytes in small pages costs as
// much again as the copy itself.
constexpr size_t pageBytes = 4096;
constexpr size_t hugePageBytes = 2 * 1024 * 1024;

struct FreeBuffer {
    void operator()(uint8_t* p) const { std::free(p); }
};
using AlignedBuffer = std::unique_ptr<uint8_t[], FreeBuffer>;

// A page-aligned buffer of at least `bytes`, or null when memory is short.
AlignedBuffer AllocateAligned(uint64_t bytes)
{
    const size_t alignment = bytes >= hugePageBytes ? hugePageBytes : pageBytes;
    const uint64_t rounded = (bytes + alignment - 1) / alignment * alignment;
    if (rounded == 0 || rounded > SIZE_MAX)
        return AlignedBuffer();
    AlignedBuffer buffer(static_cast<uint8_t*>(std::aligned_alloc(alignment, size_t(rounded))));
    if (buffer && alignment == hugePageBytes)
        madvise(buffer.get(), size_t(rounded), MADV_HUGEPAGE); // advice only: small pages work too
    return buffer;
}

// The functions of libsectorpress.so, bound by name.
class CBoundLibrary : public IDownloadLibrary {
public:
    bool Load(const QString& path) { return m_module.Load(path) && Bind(); }

    bool Bind()
    {
        return BindOne(m_openUdisk, "OpenUdisk") && BindOne(m_lockVolume, "LockVolume") &&
               BindOne(m_dismountVolume, "DismountVolume") && BindOne(m_unlockVolume, "UnlockVolume") &&
               BindOne(m_physicalDrive, "GetPhysicalDriveFromPartitionHandle") &&
               BindOne(m_openUdiskphy, "OpenUdiskphy") && BindOne(m_diskInfo, "GetUDiskInfo") &&
               BindOne(m_writeSector, "WriteSector") && BindOne(m_readSector, "ReadSector") &&
               BindOne(m_createImage, "Start_Creating_ImageUsedEx") && BindOne(m_flush, "FlushUdisk") &&
               BindOne(m_close, "CloseUdisk") && BindOne(m_openDescriptor, "OpenUdiskDescriptor");
    }

    void* OpenUdisk(char letter) override { return m_openUdisk(letter); }
    void* OpenUdiskDescriptor(int fd, char letter) override { return m_openDescriptor(fd, letter); }
    int LockVolume(void* volume) override { return m_lockVolume(volume); }
    int DismountVolume(void* volume) override { return m_dismountVolume(volume); }
    int UnlockVolume(void* volume) override { return m_unlockVolume(volume); }
    int GetPhysicalDriveFromPartitionHandle(void* volume) override { return m_physicalDrive(volume); }
    void* OpenUdiskphy(int driveNumber) override { return m_openUdiskphy(driveNumber); }
    int GetUDiskInfo(void* handle, int* sizeMiB) override { return m_diskInfo(handle, sizeMiB); }
    int WriteSector(void* handle, const void* buffer, uint32_t lba, uint32_t count) override
    {
        return m_writeSector(handle, buffer, lba, count);
    }
    int ReadSector(void* handle, void* buffer, uint32_t lba, uint32_t count) override
    {
        return m_readSector(handle, buffer, lba, count);
    }
    int Start_Creating_ImageEx(unsigned char* image, uint64_t imageBytes, const char* folder,
                               unsigned char writeImageFile) override
    {
        return m_createImage(image, imageBytes, folder, writeImageFile);
    }
    int FlushUdisk(void* handle) override { return m_flush(handle); }
    int CloseUdisk(void* handle) override { return m_close(handle); }

private:
    template <typename F> bool BindOne(F*& function, const char* name) { return m_module.Bind(function, name); }

    fw::CSharedLibrary m_module;
    void* (*m_openUdisk)(char) = nullptr;
    void* (*m_openDescriptor)(int, char) = nullptr;
    int (*m_lockVolume)(void*) = nullptr;
    int (*m_dismountVolume)(void*) = nullptr;
    int (*m_unlockVolume)(void*) = nullptr;
    int (*m_physicalDrive)(void*) = nullptr;
    void* (*m_openUdiskphy)(int) = nullptr;
    int (*m_diskInfo)(void*, int*) = nullptr;
    int (*m_writeSector)(void*, const void*, uint32_t, uint32_t) = nullptr;
    int (*m_readSector)(void*, void*, uint32_t, uint32_t) = nullptr;
    int (*m_createImage)(unsigned char*, uint64_t, const char*, unsigned char) = nullptr;
    int (*m_flush)(void*) = nullptr;
    int (*m_close)(void*) = nullptr;
};

uint32_t ReadLe32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

} // namespace

std::unique_ptr<IDownloadLibrary> LoadDownloadLibrary(const QString& path)
{
    auto library = std::make_unique<CBoundLibrary>();
    if (!library->Load(path))
        return nullptr;
    return library;
}

void* OpenDiskForDownload(IDownloadLibrary& library, char letter, DiskAccessError& error)
{
    if (fw::DiskAccessOfUser() == fw::DiskAccessWay::Direct) {
        if (geteuid() == 0)
            return OpenDiskDirectly(library, letter, error, nullptr);
        fw::CUdisksClient client;
        return OpenDiskDirectly(library, letter, error, &client);
    }
    // Without the right to the device node, the system's disk service
    // unmounts the disk's file systems and opens it, asking the user.
    fw::CUdisksClient client;
    return OpenDiskThroughUdisks(library, letter, error, client);
}

void* OpenDiskDirectly(IDownloadLibrary& library, char letter, DiskAccessError& error, fw::CUdisksClient* client)
{
    error = DiskAccessError::None;
    if (client) {
        // A refusal is the user's answer; any other failure leaves the
        // unmount to the lock, which reports what stays mounted.
        const DiskAccessError unmounted = client->UnmountFileSystems(fw::DiskNameOfLetter(letter));
        if (unmounted == DiskAccessError::Refused) {
            error = unmounted;
            return nullptr;
        }
    }
    void* volume = library.OpenUdisk(letter);
    if (!volume)
        error = DiskAccessError::Failed;
    return volume;
}

void* OpenDiskThroughUdisks(IDownloadLibrary& library, char letter, DiskAccessError& error,
                            fw::CUdisksClient& client)
{
    error = DiskAccessError::None;
    const fw::CUdisksOpenResult opened = client.OpenForWriting(fw::DiskNameOfLetter(letter));
    if (opened.fd < 0) {
        error = opened.error == DiskAccessError::None ? DiskAccessError::Failed : opened.error;
        return nullptr;
    }
    void* volume = library.OpenUdiskDescriptor(opened.fd, letter);
    if (!volume)
        error = DiskAccessError::Failed;
    return volume;
}

char DriveLetterOfEntry(const QString& entryText)
{
    const qsizetype bracket = entryText.indexOf('[');
    if (bracket < 0)
        return 0;
    QString rest = entryText.mid(bracket + 2);
    const QString devicePrefix = QStringLiteral("/dev/sd");
    if (entryText.mid(bracket + 1, 1) == QLatin1String(" ") && rest.startsWith(devicePrefix))
        rest = rest.mid(devicePrefix.size());
    if (rest.isEmpty())
        return 0;
    const QChar c = rest.at(0).toLower();
    return c >= 'a' && c <= 'z' ? char(c.unicode()) : 0;
}

int FindFirstPartitionSector(const uint8_t* image512, uint32_t& sectors)
{
    sectors = 0;
    if (image512[510] != 0x55 || image512[511] != 0xAA)
        return 2;
    if (std::memcmp(image512 + 54, "FAT", 3) == 0 || std::memcmp(image512 + 82, "FAT", 3) == 0)
        return 0;
    // A master boot record: only its first entry counts.
    if (image512[450] == 0)
        return 1;
    sectors = ReadLe32(image512 + 454);
    return 0;
}

namespace {

// The sector count a FAT volume boot sector gives its volume: the 16-bit
// total at bytes 19-20, or the 32-bit one at 32-35 when that is 0.
uint32_t VolumeSectors(const uint8_t* boot512)
{
    const uint32_t small = uint32_t(boot512[19]) | uint32_t(boot512[20]) << 8;
    return small != 0 ? small : ReadLe32(boot512 + 32);
}

} // namespace

bool PlaceImageVolume(const uint8_t* image, uint64_t imageBytes, const uint8_t* disk512, uint64_t diskSectors,
                      VolumePlacement& placement)
{
    placement = VolumePlacement();
    uint32_t imageSector = 0;
    if (imageBytes < sectorBytes || FindFirstPartitionSector(image, imageSector) != 0 ||
        (uint64_t(imageSector) + 1) * sectorBytes > imageBytes)
        return false;
    const uint8_t* boot = image + uint64_t(imageSector) * sectorBytes;
    if (std::memcmp(boot + 54, "FAT", 3) != 0 && std::memcmp(boot + 82, "FAT", 3) != 0)
        return false;
    const uint64_t volumeSectors = VolumeSectors(boot);

    // The disk's volume: its first partition, or the whole disk when it
    // holds a volume without a partition table.
    uint32_t diskSector = 0;
    if (FindFirstPartitionSector(disk512, diskSector) != 0)
        return false;
    uint64_t partitionSectors = diskSectors;
    if (diskSector != 0)
        partitionSectors = ReadLe32(disk512 + 458);
    else if (std::memcmp(disk512 + 54, "FAT", 3) != 0 && std::memcmp(disk512 + 82, "FAT", 3) != 0)
        return false; // a partition said to start on the partition table itself
    if (volumeSectors == 0 || volumeSectors > partitionSectors ||
        uint64_t(diskSector) + volumeSectors > diskSectors)
        return false;
    placement.imageSector = imageSector;
    placement.diskSector = diskSector;
    return true;
}

CDownloadWorker::CDownloadWorker(CDownloadJob job, CDownloadState& state) : m_job(std::move(job)), m_state(state) {}

CDownloadWorker::~CDownloadWorker() { Wait(); }

void CDownloadWorker::Start()
{
    if (m_thread.joinable())
        return;
    // A status left by an earlier download must not read as this one's end.
    m_state.m_nStatus = 0;
    m_state.m_bVerifyOk = 0;
    m_state.m_diskAccessError = 0;
    m_state.m_bFinished = 0;
    m_state.m_bBlockLayerGeometry = 0;
    m_thread = std::thread([this] { DownloadThreadProc(); });
}

void CDownloadWorker::Wait()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void CDownloadWorker::Publish(int status)
{
    m_state.m_nStatus = status;
    if (m_job.statusPublished)
        m_job.statusPublished(status);
}

void CDownloadWorker::Finish(int status)
{
    Publish(status);
    m_state.m_bFinished = 1;
}

void CDownloadWorker::Sleep(int milliseconds)
{
    if (m_job.sleep)
        m_job.sleep(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int CDownloadWorker::DownloadThreadProc()
{
    m_state.m_bRunning = 1;
    // The folders under the names they have, in whatever case: a project
    // from a system whose names ignore case may hold "OUTPUT/FONT".
    const QString output = fw::ResolvePath(m_job.projectDir, QStringLiteral("Output"));
    if (!QFileInfo(output).isDir()) {
        Finish(kDownloadNoOutputFolder);
        return -1;
    }
    if (!QFileInfo(fw::ResolvePath(output, QStringLiteral("Font"))).isDir()) {
        Finish(kDownloadNoFontFolder);
        return -1;
    }
    // Only an output a compile finished is written to the module: one torn
    // by a kill, or changed since, asks for a compile again. "IMG" is the
    // disk-image step's, which the image leaves out.
    if (!fw::IsWholeFolder(output, {QStringLiteral("IMG")})) {
        Finish(kDownloadNoOutputFolder);
        return -1;
    }
    const char letter = DriveLetterOfEntry(m_job.selectedEntry ? m_job.selectedEntry() : QString());
    if (!letter) {
        Finish(kDownloadNoDriveLetter);
        return -1;
    }
    WriteImageToDisk(letter);
    return 0;
}

void CDownloadWorker::WriteImageToDisk(char letter)
{
    // Published once the disk is released and the buffers and the library
    // are freed.
    Finish(WriteImage(letter));
}

int CDownloadWorker::WriteImage(char letter)
{
    if (!QFileInfo(m_job.libraryPath).isFile()) {
        return kDownloadNoLibraryFile;
    }
    std::unique_ptr<IDownloadLibrary> library =
        m_job.loadLibrary ? m_job.loadLibrary(m_job.libraryPath) : LoadDownloadLibrary(m_job.libraryPath);
    if (!library) {
        return kDownloadLibraryLoadFailed;
    }
    m_state.m_bRunning = 1;
    m_state.m_nDownloadState = 3;
    Publish(0);

    // The image at the size of the module's disk.
    if (m_job.diskSizeMB <= 0 || m_job.diskSizeMB > maxDiskSizeMB) {
        return kDownloadNoImage;
    }
    const uint64_t imageBytes = uint64_t(m_job.diskSizeMB) * 1024 * 1024;
    AlignedBuffer image = AllocateAligned(imageBytes);
    AlignedBuffer readBack = AllocateAligned(readBackBytes);
    const QByteArray folderName = QFile::encodeName(m_job.outputDir);
    if (!image || !readBack || folderName.size() >= folderBufferBytes) {
        return kDownloadNoImage;
    }
    char folder[folderBufferBytes] = {};
    std::memcpy(folder, folderName.constData(), size_t(folderName.size()));
    int64_t used = library->Start_Creating_ImageEx(image.get(), imageBytes, folder, 0);
    if (used <= 0) {
        return kDownloadNoImage;
    }
    if (uint64_t(used) > imageBytes)
        used = int64_t(imageBytes);

    DiskAccessError accessError = DiskAccessError::None;
    void* volume = m_job.openDisk ? m_job.openDisk(*library, letter, accessError)
                                  : OpenDiskForDownload(*library, letter, accessError);
    if (!volume) {
        m_state.m_diskAccessError = int(accessError == DiskAccessError::None ? DiskAccessError::Failed : accessError);
        return kDownloadOpenFailed;
    }

    // Other programs get up to three seconds to let go of the disk.
    bool locked = false;
    for (int attempt = 0; attempt < lockTries && !locked; ++attempt) {
        locked = library->LockVolume(volume) != 0;
        if (!locked)
            Sleep(lockPauseMs);
    }
    if (!locked) {
        library->CloseUdisk(volume);
        return kDownloadLockFailed;
    }

    void* target = library->OpenUdiskphy(library->GetPhysicalDriveFromPartitionHandle(volume));
    const bool targetIsPhysical = target != nullptr;
    if (!target) {
        if (!m_job.askWriteThroughVolume || !m_job.askWriteThroughVolume()) {
            // The claim ends with the handle, without a dismount.
            library->CloseUdisk(volume);
            return kDownloadNoPhysicalDrive;
        }
        target = volume;
    }

    // Releases the disk in the order the module's disk needs; true when
    // every step went through. The final status is published after it.
    auto release = [&] {
        bool released = true;
        if (targetIsPhysical)
            released = library->CloseUdisk(target) != 0;
        released = library->DismountVolume(volume) != 0 && released;
        released = library->UnlockVolume(volume) != 0 && released;
        released = library->CloseUdisk(volume) != 0 && released;
        return released;
    };
    auto fail = [&](int status) {
        release();
        return status;
    };

    // The capacity, and with it the sector size the library reads with.
    int sizeMiB = 0;
    const int info = library->GetUDiskInfo(target, &sizeMiB);
    if (!info)
        return fail(kDownloadNoCapacity);
    if (info == diskInfoFromBlockLayer)
        m_state.m_bBlockLayerGeometry = 1;
    const uint64_t diskBytes = uint64_t(sizeMiB) * 1024 * 1024;

    // The whole disk receives the image from its sector 0; the volume, the
    // image's first volume at the partition's place on the disk.
    VolumePlacement placement;
    if (!targetIsPhysical) {
        if (!library->ReadSector(target, readBack.get(), 0, 1) ||
            !PlaceImageVolume(image.get(), imageBytes, readBack.get(), diskBytes / sectorBytes, placement))
            return fail(kDownloadNoVolume);
    }
    const uint64_t offsetBytes = uint64_t(placement.imageSector) * sectorBytes;
    if (offsetBytes >= uint64_t(used)) {
        // The first volume starts beyond what the builder filled.
        return fail(kDownloadNoImage);
    }
    const uint8_t* first = image.get() + offsetBytes;
    used -= int64_t(offsetBytes);
    if (uint64_t(placement.diskSector) * sectorBytes + uint64_t(used) > diskBytes)
        return fail(kDownloadDiskTooSmall);
    // What the disk buffered before is not this download's: a failure here
    // leaves the write and the flushes after it to tell.
    library->FlushUdisk(target);

    const uint32_t sectors = uint32_t((uint64_t(used) + sectorBytes - 1) / sectorBytes);
    const uint32_t firstLba = placement.diskSector;
    uint32_t remaining = sectors;
    uint32_t lba = firstLba;
    const uint8_t* cursor = first;
    int percent = 0;
    while (remaining > 0) {
        const uint32_t n = std::min(chunkSectors, remaining);
        bool written = false;
        for (int attempt = 0; attempt < writeTries && !written; ++attempt)
            written = library->WriteSector(target, cursor, lba, n) != 0;
        if (!written) {
            return fail(kDownloadWriteFailed);
        }
        cursor += size_t(n) * sectorBytes;
        lba += n;
        remaining -= n;
        percent = int(uint64_t(sectors - remaining) * 100 / sectors);
        // With a read-back to come, the write never shows 100.
        if (m_job.verify && percent >= 90)
            --percent;
        if (percent < kDownloadDone)
            Publish(percent);
    }

    if (m_job.verify) {
        if (m_job.verifyStarted)
            m_job.verifyStarted();
        Publish(0);
        // The written sectors may still sit in the system's cache; what is
        // read back must come from the disk.
        if (!library->FlushUdisk(target))
            return fail(kDownloadFlushFailed);
        remaining = sectors;
        lba = firstLba;
        cursor = first;
        m_state.m_bVerifyOk = 1;
        while (remaining > 0) {
            const uint32_t n = std::min(chunkSectors, remaining);
            if (!library->ReadSector(target, readBack.get(), lba, n)) {
                return fail(kDownloadReadBackFailed);
            }
            // The last sector's tail beyond the used size was written from
            // the image buffer too, so whole sectors compare.
            if (std::memcmp(readBack.get(), cursor, size_t(n) * sectorBytes) != 0)
                m_state.m_bVerifyOk = 0;
            cursor += size_t(n) * sectorBytes;
            lba += n;
            remaining -= n;
            percent = int(uint64_t(sectors - remaining) * 100 / sectors);
            if (percent < kDownloadDone)
                Publish(percent);
        }
    }
    // The writes went through the system's cache: only a flush that went
    // through, and a release that did, put the image on the module's disk.
    const bool flushed = library->FlushUdisk(target) != 0;
    const bool released = release();
    return flushed && released ? kDownloadDone : kDownloadFlushFailed;
}

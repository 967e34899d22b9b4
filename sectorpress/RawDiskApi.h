#pragma once
// The raw disk access behind the library's exports: opening the module's
// USB disk by its letter (/dev/sd<letter>), SCSI identification and
// capacity, sector reads and writes, unmounting, the exclusive claim and
// its release, and the search for the module among the removable USB
// disks.
//
// Like the exports, one object serves the whole process: it keeps the
// geometry that GetUDiskInfo found (which ReadSector uses), the answer of
// the last command, the search position and the open handles. Handles are
// numbers that the object hands out and looks up, so a closed or made-up
// handle is refused instead of touching freed memory.
#include "DiskDevice.h"
#include "ScsiTransport.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>

namespace sectorpress {

// Where the object finds disks, and how it reaches them. Tests point the
// roots at folders of their own and put emulated disks behind the
// transport; nothing then reaches a real disk.
struct CDiskEnvironment {
    std::string sysfsRoot = "/sys";
    std::string devRoot = "/dev";
    std::string mountInfoPath = "/proc/self/mountinfo";
    // The device of the root file system; its disk is never the module.
    std::optional<dev_t> systemDevice;
    // SCSI transport of an open disk; empty: SG_IO.
    CTransportFactory transports;
    // Unmounts a mount point; returns 0 or an errno value. Empty: umount2.
    std::function<int(const std::string&)> unmount;
    FILE* out = stdout; // the library's report lines
    FILE* err = stderr; // its error lines

    // The running system's roots, root device and tools.
    static CDiskEnvironment System();
};

class CRawDiskApi {
public:
    explicit CRawDiskApi(CDiskEnvironment environment);
    ~CRawDiskApi();

    void* OpenUdisk(char letter);
    void* OpenUdiskphy(int driveNumber);
    void* OpenUdiskDescriptor(int fd, char letter);
    int GetPhysicalDriveFromPartitionLetter(char letter);
    int GetPhysicalDriveFromPartitionHandle(void* volume);
    int GetUDiskInquiryInfo(void* handle, uint8_t* inquiry36);
    int GetUDiskInfo(void* handle, int* sizeMiB);
    char SearchQuorelDisk();
    char SearchNextQuorelDisk();
    int ReadSector(void* handle, void* buffer, uint32_t lba, uint32_t count);
    int WriteSector(void* handle, const void* buffer, uint32_t lba, uint32_t count);
    int LockVolume(void* handle);
    int DismountVolume(void* handle);
    int UnlockVolume(void* handle);
    int FlushUdisk(void* handle);
    int CloseUdisk(void* handle);

    // The geometry kept from the last GetUDiskInfo.
    int32_t SectorCount() const { return m_sectorCount; }
    int32_t BytesPerSector() const { return m_bytesPerSector; }

private:
    std::shared_ptr<CDiskDevice> Find(void* handle);
    std::shared_ptr<CDiskDevice> FindHandedOver(const std::string& name);
    void* Keep(std::unique_ptr<CDiskDevice> device);
    std::unique_ptr<CDiskDevice> OpenDisk(const std::string& name);
    char Scan();
    bool IsSystemDisk(const struct CSysfsDisk& disk) const;
    bool UnmountPartitions(CDiskDevice& device);
    bool CheckWriteTarget(CDiskDevice& device);
    bool Refuse(const CDiskDevice& device, const std::string& reason);
    // The disk's sector count and sector length: READ CAPACITY(10) (its
    // answer in `answer8`), or the block layer for a disk that takes no
    // SCSI commands.
    bool Capacity(CDiskDevice& device, uint8_t* answer8, uint64_t& sectors, uint32_t& blockLength);
    int Unmount(const std::string& mountPoint);

    CDiskEnvironment m_env;
    std::mutex m_handlesLock;
    std::map<uintptr_t, std::shared_ptr<CDiskDevice>> m_handles;
    uintptr_t m_nextHandle = 1;

    int32_t m_sectorCount = 0;
    int32_t m_bytesPerSector = 0;
    uint8_t m_commandData[64] = {};
    char m_searchLetter = 0;
};

// The disk name of a drive letter ('a' to 'z', and 'A' to 'Z' alike, give
// "sda" to "sdz"); empty for any other character.
std::string DiskNameOfLetter(char letter);

} // namespace sectorpress

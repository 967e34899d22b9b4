#pragma once
// An open disk: the descriptor that sectors are written through, the SCSI
// transport its commands go through, and its exclusive claim. The same code
// serves a block device and, in tests, a disk image file.
#include "ScsiTransport.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/types.h>

namespace sectorpress {

class CDiskDevice {
public:
    // Opens `path` for reading and writing; nullptr (errno set) on failure.
    // `name` is the disk's kernel name ("sdb").
    static std::unique_ptr<CDiskDevice> Open(const std::string& path, const std::string& name,
                                             const CTransportFactory& transports);
    // Takes `fd`, a descriptor of the disk that the system's disk service
    // opened read-write and exclusively for this user (who may not open
    // the device node itself); `path` names it in messages.
    static std::unique_ptr<CDiskDevice> Adopt(int fd, const std::string& path, const std::string& name,
                                              const CTransportFactory& transports);
    // A second handle of the same open disk (for a disk handed over as a
    // descriptor, whose node cannot be opened again); nullptr on failure.
    std::unique_ptr<CDiskDevice> Duplicate() const;
    bool IsHandedOver() const { return m_handedOver; }
    ~CDiskDevice();
    CDiskDevice(const CDiskDevice&) = delete;
    CDiskDevice& operator=(const CDiskDevice&) = delete;

    const std::string& Name() const { return m_name; }
    const std::string& Path() const { return m_path; }
    CScsiTransport& Scsi() { return *m_transport; }
    bool IsBlockDevice() const { return m_blockDevice; }
    dev_t DeviceNumber() const { return m_device; }

    // Exclusive: no one else can mount the disk or claim it while this
    // descriptor is open. Reopens the disk; false (errno kept in `error`)
    // when that fails, the old descriptor then still being open. A disk
    // handed over as a descriptor was opened exclusively already and keeps
    // that claim until it is closed.
    bool IsExclusive() const { return m_exclusive; }
    bool SetExclusive(bool exclusive, int& error);

    // Writes `bytes` at byte `offset`; false with the count written so far
    // and the error when not all of it could be written.
    bool WriteAt(uint64_t offset, const uint8_t* data, uint64_t bytes, uint64_t& written, int& error);
    // Reads `bytes` at byte `offset` from the device itself, past the
    // system's cache (a direct read; where the descriptor takes none, the
    // cached pages of the range are dropped first), so that a read-back
    // tells what the disk holds.
    bool ReadAt(uint64_t offset, uint8_t* data, uint64_t bytes, int& error);
    // The size and logical sector size the block layer gives the disk
    // (BLKGETSIZE64, BLKSSZGET); a disk image file has its file size and
    // 512-byte sectors. False with the errno value in `error`.
    bool BlockGeometry(uint64_t& bytes, uint32_t& sectorBytes, int& error) const;
    // Writes what is buffered for the disk through to the device.
    bool Flush(int& error);
    // Block devices: drops the kernel's cached blocks of the disk (where
    // this user lacks the right to, the cached pages of this descriptor's
    // file), and has the kernel read its partition table again.
    bool DropCache(int& error);
    bool RereadPartitions(int& error);

    // Set once the disk was found to take no SCSI commands: its geometry
    // and its sectors then come through the block layer.
    bool m_takesNoScsi = false;
    // Set once the disk passed the checks before its first write.
    bool m_writeAllowed = false;
    uint32_t m_writableSectors = 0;

private:
    CDiskDevice(int fd, std::string path, std::string name, const CTransportFactory& transports);
    // The direct read; false with `tried` clear when the descriptor, the
    // range or the device's alignment rules out one.
    bool ReadDirect(uint64_t offset, uint8_t* data, uint64_t bytes, int& error, bool& tried);
    bool ReadUncached(uint64_t offset, uint8_t* data, uint64_t bytes, int& error);

    struct FreeBuffer {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    // The aligned buffer a direct read into a caller's unaligned one goes
    // through.
    std::unique_ptr<uint8_t[], FreeBuffer> m_bounce;
    uint64_t m_bounceBytes = 0;

    int m_fd;
    std::string m_path;
    std::string m_name;
    CTransportFactory m_transports;
    std::unique_ptr<CScsiTransport> m_transport;
    bool m_blockDevice = false;
    dev_t m_device = 0;
    bool m_exclusive = false;
    bool m_handedOver = false;
};

} // namespace sectorpress

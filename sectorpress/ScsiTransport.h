#pragma once
// How SCSI commands reach a disk. On Linux a block device of a USB disk
// takes them through the SG_IO request; tests put an emulated disk behind
// the same interface.
#include "ScsiCommand.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace sectorpress {

class CScsiTransport {
public:
    virtual ~CScsiTransport() = default;
    // Sends a command that reads up to `length` bytes from the device into
    // `data`. Returns the number of bytes the device sent, -1 when the
    // command failed (ended with a status other than GOOD, or the device did
    // not answer), or scsiNotTaken when the device takes no SCSI commands
    // at all (a loop device, a USB bridge whose driver passes none).
    virtual int64_t DataIn(const CCdb& cdb, uint8_t* data, uint32_t length) = 0;
};

constexpr int64_t scsiNotTaken = -2;

// SG_IO on an open block device.
class CSgIoTransport : public CScsiTransport {
public:
    explicit CSgIoTransport(int fd) : m_fd(fd) {}
    int64_t DataIn(const CCdb& cdb, uint8_t* data, uint32_t length) override;

private:
    int m_fd;
};

// Makes the transport for an open disk descriptor.
using CTransportFactory = std::function<std::unique_ptr<CScsiTransport>(int fd)>;

} // namespace sectorpress

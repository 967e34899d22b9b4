#include "ScsiTransport.h"

#include <cerrno>
#include <scsi/sg.h>
#include <sys/ioctl.h>

namespace sectorpress {

int64_t CSgIoTransport::DataIn(const CCdb& cdb, uint8_t* data, uint32_t length)
{
    uint8_t sense[senseBytes] = {};
    uint8_t command[16];
    for (int i = 0; i < 16; ++i)
        command[i] = cdb.bytes[i];
    sg_io_hdr_t io{};
    io.interface_id = 'S';
    io.dxfer_direction = length > 0 ? SG_DXFER_FROM_DEV : SG_DXFER_NONE;
    io.cmd_len = cdb.length;
    io.cmdp = command;
    io.mx_sb_len = sizeof sense;
    io.sbp = sense;
    io.dxfer_len = length;
    io.dxferp = data;
    io.timeout = commandTimeoutMs;
    if (ioctl(m_fd, SG_IO, &io) != 0) {
        // A device whose driver knows no SG_IO refuses the request itself;
        // a SCSI disk that fails a command reports it in the header instead.
        if (errno == ENOTTY || errno == EINVAL || errno == EOPNOTSUPP)
            return scsiNotTaken;
        return -1;
    }
    // SG_INFO_OK: SCSI status GOOD, and neither the host adapter nor the
    // driver reported a problem.
    if ((io.info & SG_INFO_OK_MASK) != SG_INFO_OK)
        return -1;
    const int64_t resid = io.resid > 0 ? io.resid : 0;
    return resid > int64_t(length) ? 0 : int64_t(length) - resid;
}

} // namespace sectorpress

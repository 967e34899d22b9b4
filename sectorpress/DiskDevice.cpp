#include "DiskDevice.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sectorpress {

std::unique_ptr<CDiskDevice> CDiskDevice::Open(const std::string& path, const std::string& name,
                                               const CTransportFactory& transports)
{
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<CDiskDevice>(new CDiskDevice(fd, path, name, transports));
}

std::unique_ptr<CDiskDevice> CDiskDevice::Adopt(int fd, const std::string& path, const std::string& name,
                                                const CTransportFactory& transports)
{
    if (fd < 0)
        return nullptr;
    std::unique_ptr<CDiskDevice> device(new CDiskDevice(fd, path, name, transports));
    device->m_handedOver = true;
    device->m_exclusive = true;
    return device;
}

std::unique_ptr<CDiskDevice> CDiskDevice::Duplicate() const
{
    const int fd = fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<CDiskDevice> device(new CDiskDevice(fd, m_path, m_name, m_transports));
    device->m_handedOver = m_handedOver;
    return device;
}

CDiskDevice::CDiskDevice(int fd, std::string path, std::string name, const CTransportFactory& transports)
    : m_fd(fd), m_path(std::move(path)), m_name(std::move(name)), m_transports(transports)
{
    struct stat st {};
    if (fstat(m_fd, &st) == 0 && S_ISBLK(st.st_mode)) {
        m_blockDevice = true;
        m_device = st.st_rdev;
    }
    m_transport = m_transports ? m_transports(m_fd) : std::make_unique<CSgIoTransport>(m_fd);
}

CDiskDevice::~CDiskDevice()
{
    m_transport.reset();
    close(m_fd);
}

bool CDiskDevice::SetExclusive(bool exclusive, int& error)
{
    if (m_handedOver) {
        // The node cannot be opened again; the service's exclusive open
        // holds until the descriptor closes.
        m_exclusive = exclusive;
        return true;
    }
    // O_EXCL on a block device claims it: the open fails while the disk or
    // one of its partitions is mounted or claimed, and mounting fails while
    // the claim holds. (On a plain file it has no effect.)
    const int fd = open(m_path.c_str(), O_RDWR | O_CLOEXEC | (exclusive ? O_EXCL : 0));
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st {};
    if (m_blockDevice && (fstat(fd, &st) != 0 || st.st_rdev != m_device)) {
        close(fd);
        error = ENODEV;
        return false;
    }
    m_transport.reset();
    close(m_fd);
    m_fd = fd;
    m_transport = m_transports ? m_transports(m_fd) : std::make_unique<CSgIoTransport>(m_fd);
    m_exclusive = exclusive;
    return true;
}

bool CDiskDevice::WriteAt(uint64_t offset, const uint8_t* data, uint64_t bytes, uint64_t& written, int& error)
{
    written = 0;
    while (written < bytes) {
        const ssize_t n = pwrite(m_fd, data + written, bytes - written, off_t(offset + written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        written += uint64_t(n);
    }
    return true;
}

namespace {

// Direct reads move whole logical sectors between the device and memory
// aligned to a page, the strictest alignment a block device asks.
constexpr uintptr_t directAlignment = 4096;

bool IsAligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % directAlignment == 0; }

} // namespace

bool CDiskDevice::ReadAt(uint64_t offset, uint8_t* data, uint64_t bytes, int& error)
{
    // A read-back must tell what the disk holds, not what the system's cache
    // of it does: the read goes past the cache (O_DIRECT, as dd iflag=direct
    // reads). Where the descriptor takes no direct reads (a file system
    // without them, an offset or length not on a sector), the cached pages
    // of the range are dropped and it is read through the cache.
    bool direct = false;
    if (ReadDirect(offset, data, bytes, error, direct))
        return true;
    if (direct)
        return false;
    return ReadUncached(offset, data, bytes, error);
}

bool CDiskDevice::ReadDirect(uint64_t offset, uint8_t* data, uint64_t bytes, int& error, bool& tried)
{
    tried = false;
    if (bytes == 0 || offset % 512 != 0 || bytes % 512 != 0)
        return false;
    const int flags = fcntl(m_fd, F_GETFL);
    if (flags < 0 || fcntl(m_fd, F_SETFL, flags | O_DIRECT) != 0)
        return false;
    // A buffer off the alignment is read through one of the library's own.
    uint8_t* target = data;
    if (!IsAligned(data)) {
        if (m_bounceBytes < bytes) {
            m_bounce.reset(static_cast<uint8_t*>(std::aligned_alloc(directAlignment, (bytes + directAlignment - 1) /
                                                                                      directAlignment * directAlignment)));
            m_bounceBytes = m_bounce ? bytes : 0;
        }
        target = m_bounce.get();
    }
    bool read = target != nullptr;
    uint64_t done = 0;
    while (read && done < bytes) {
        const ssize_t n = pread(m_fd, target + done, bytes - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EINVAL && done == 0) {
            // The device wants another alignment: read through the cache.
            read = false;
            break;
        }
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            tried = true;
            read = false;
            break;
        }
        done += uint64_t(n);
    }
    fcntl(m_fd, F_SETFL, flags);
    if (read && target != data)
        std::memcpy(data, target, bytes);
    return read;
}

bool CDiskDevice::ReadUncached(uint64_t offset, uint8_t* data, uint64_t bytes, int& error)
{
    // Clean pages only: what is still dirty stays, and is what a flush
    // would write.
    posix_fadvise(m_fd, off_t(offset), off_t(bytes), POSIX_FADV_DONTNEED);
    uint64_t done = 0;
    while (done < bytes) {
        const ssize_t n = pread(m_fd, data + done, bytes - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        done += uint64_t(n);
    }
    return true;
}

bool CDiskDevice::BlockGeometry(uint64_t& bytes, uint32_t& sectorBytes, int& error) const
{
    if (!m_blockDevice) {
        struct stat st {};
        if (fstat(m_fd, &st) != 0) {
            error = errno;
            return false;
        }
        bytes = uint64_t(st.st_size);
        sectorBytes = 512;
        return true;
    }
    uint64_t size = 0;
    int logical = 0;
    if (ioctl(m_fd, BLKGETSIZE64, &size) != 0 || ioctl(m_fd, BLKSSZGET, &logical) != 0) {
        error = errno;
        return false;
    }
    if (logical <= 0) {
        error = EINVAL;
        return false;
    }
    bytes = size;
    sectorBytes = uint32_t(logical);
    return true;
}

bool CDiskDevice::Flush(int& error)
{
    if (fsync(m_fd) != 0) {
        error = errno;
        return false;
    }
    return true;
}

bool CDiskDevice::DropCache(int& error)
{
    // Dropping a block device's whole cache (BLKFLSBUF) needs a right that
    // an ordinary user lacks, even one of the group that owns the device
    // node, and a user who got the descriptor from the system's disk
    // service: for them the pages of this descriptor's file are dropped
    // instead, which is all a later read of the disk needs. Only the lack
    // of the right takes that way; any other error is the flush's.
    const auto dropPages = [this, &error] {
        const int result = posix_fadvise(m_fd, 0, 0, POSIX_FADV_DONTNEED);
        error = result;
        return result == 0;
    };
    if (m_handedOver)
        return dropPages();
    if (m_blockDevice && ioctl(m_fd, BLKFLSBUF, 0) != 0) {
        if (errno == EACCES || errno == EPERM)
            return dropPages();
        error = errno;
        return false;
    }
    return true;
}

bool CDiskDevice::RereadPartitions(int& error)
{
    // Without the right, the system's device manager reads the table again
    // when the written disk is closed.
    if (m_handedOver)
        return true;
    if (m_blockDevice && ioctl(m_fd, BLKRRPART, 0) != 0) {
        error = errno;
        return false;
    }
    return true;
}

} // namespace sectorpress

#pragma once
// Whether a mount came or went (as other tests running at the same time
// mount their scratch disks), as the kernel marks it on an open mount
// table. What a file system does with case is asked again after such a
// change, so a test that counts those questions counts them only over a
// stretch in which the table stayed the same.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace testsupport {

class MountTableWatch {
public:
    MountTableWatch() : m_fd(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) { Changed(); }
    ~MountTableWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MountTableWatch(const MountTableWatch&) = delete;
    MountTableWatch& operator=(const MountTableWatch&) = delete;

    // Whether the table changed since the last call (or since it was made);
    // true where it cannot be watched.
    bool Changed()
    {
        if (m_fd < 0)
            return true;
        pollfd p{m_fd, POLLPRI, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLPRI));
    }

private:
    int m_fd;
};

} // namespace testsupport

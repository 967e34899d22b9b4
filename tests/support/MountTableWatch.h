#pragma once
// Whether a mount came or went (as other tests running at the same time
// mount their scratch disks), as the kernel marks it on an open mount
// table. What a file system does with case is asked again after such a
// change, so a test that counts those questions counts them only over a
// stretch in which the table stayed the same.
#include <optional>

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

// The questions `count` asked (it returns how many) over a run in which
// the mount table stayed the same: run again until one such, at most 20
// times; none where the table changed during every run.
template <typename Count>
std::optional<long long> CountWhileMountsStay(Count count)
{
    MountTableWatch mounts;
    for (int attempt = 0; attempt < 20; ++attempt) {
        mounts.Changed();
        const long long asked = count();
        if (!mounts.Changed())
            return asked;
    }
    return std::nullopt;
}

} // namespace testsupport

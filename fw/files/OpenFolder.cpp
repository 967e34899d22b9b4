#include "fw/files/OpenFolder.h"

#include <fcntl.h>
#include <unistd.h>

namespace fw {

LastOpenFolder::~LastOpenFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int LastOpenFolder::Open(const QByteArray& path)
{
    if (m_fd >= 0 && m_path == path)
        return m_fd;
    if (m_fd >= 0)
        ::close(m_fd);
    m_path = path;
    m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return m_fd;
}

} // namespace fw

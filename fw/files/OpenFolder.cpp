/*
 * Keeps one folder descriptor open between calls; the same path reuses it, while another path
 * closes it first.
 */
#include "fw/files/OpenFolder.h"

#include <cerrno>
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
    // After a failed open m_fd is -1, so the same path is tried again.
    if (m_fd >= 0 && m_path == path)
        return m_fd;
    if (m_fd >= 0)
        ::close(m_fd);
    m_path = path;
    m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_error = m_fd < 0 ? errno : 0;
    return m_fd;
}

} // namespace fw

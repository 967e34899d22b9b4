#pragma once
// The last folder a run of file operations went through, kept open so that
// the next file in the same folder is reached by its name alone.
#include <QByteArray>

namespace fw {

class LastOpenFolder {
public:
    LastOpenFolder() = default;
    ~LastOpenFolder();
    LastOpenFolder(const LastOpenFolder&) = delete;
    LastOpenFolder& operator=(const LastOpenFolder&) = delete;
    // The open folder `path` (the one kept when it is the same, else that
    // one closed and `path` opened); -1 when it cannot be opened.
    int Open(const QByteArray& path);
    // Why the last Open failed (an errno value), taken as the open returned.
    int Error() const { return m_error; }

private:
    QByteArray m_path;
    int m_fd = -1;
    int m_error = 0;
};

} // namespace fw

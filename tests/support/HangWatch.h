#pragma once
// Watches work that may wait for ever on a FIFO for a writer: after a
// while it opens the FIFO for writing, which lets such a reader go on, and
// tells that the work hung. A test then fails instead of hanging.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

class HangWatch {
public:
    explicit HangWatch(const QString& fifo, std::chrono::seconds patience = std::chrono::seconds(10))
        : m_path(QFile::encodeName(fifo)), m_patience(patience), m_thread([this] { watch(); })
    {
    }
    ~HangWatch()
    {
        if (m_thread.joinable())
            Finish();
    }
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;

    // Ends the watch once the work has returned; whether it hung.
    bool Finish()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
        return m_hung;
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_wake.wait_for(lock, m_patience, [this] { return m_done; }))
            return;
        m_hung = true;
        // Fails at once when no reader has the FIFO open.
        const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }

    QByteArray m_path;
    std::chrono::seconds m_patience;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_hung = false;
    std::thread m_thread;
};

} // namespace testsupport

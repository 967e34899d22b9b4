#include "fw/base/WorkPoint.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace fw {

namespace {

thread_local WorkPointServer t_server = nullptr;

constexpr auto kServeEvery = std::chrono::milliseconds(10);

// One call handed to the blocking calls' thread, and its end.
struct Job {
    const std::function<void()>* call = nullptr;
    bool done = false;
};

// The thread that makes the blocking calls of served work, one after
// another, for the life of the process: a save makes many flushes, and a
// thread started for each cost more than most of them take on a fast disk.
class BlockingCalls {
public:
    // The calls' thread of this process; a child made by fork() has none
    // of its parent's threads and starts its own.
    static BlockingCalls& Get()
    {
        static std::mutex made;
        static BlockingCalls* calls = nullptr;
        std::lock_guard<std::mutex> guard(made);
        if (!calls || calls->m_process != ::getpid()) {
            // The one of a parent is left as it is: its thread is not here.
            calls = new BlockingCalls;
        }
        return *calls;
    }

    // Runs `call` on the thread; `wait` is called each time the call has
    // taken kServeEvery more, until it has ended.
    void Run(const std::function<void()>& call, const std::function<void()>& wait)
    {
        Job job;
        job.call = &call;
        std::unique_lock<std::mutex> guard(m_lock);
        m_jobs.push_back(&job);
        // Told with the lock let go: the thread does not wake to wait for it.
        guard.unlock();
        m_wake.notify_one();
        guard.lock();
        while (!m_ended.wait_for(guard, kServeEvery, [&] { return job.done; })) {
            guard.unlock();
            wait();
            guard.lock();
        }
    }

private:
    BlockingCalls() : m_process(::getpid())
    {
        // Never joined: the thread sleeps between calls until the process
        // ends, and a call in the system at exit is not waited for.
        std::thread([this] { serve(); }).detach();
    }

    void serve()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;) {
            m_wake.wait(guard, [&] { return !m_jobs.empty(); });
            Job* job = m_jobs.front();
            m_jobs.pop_front();
            guard.unlock();
            (*job->call)();
            guard.lock();
            job->done = true;
            // Every waiter looks again (several threads may be waiting),
            // with the lock let go.
            guard.unlock();
            m_ended.notify_all();
            guard.lock();
        }
    }

    const pid_t m_process;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_ended;
    std::deque<Job*> m_jobs;
};

} // namespace

void SetWorkPointServer(WorkPointServer server) { t_server = server; }

void WorkPoint()
{
    if (t_server)
        t_server();
}

void RunServed(const std::function<void()>& call)
{
    if (!t_server) {
        call();
        return;
    }
    const WorkPointServer server = t_server;
    BlockingCalls::Get().Run(call, [server] { server(); });
}

} // namespace fw

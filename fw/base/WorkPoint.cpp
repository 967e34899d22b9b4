#include "fw/base/WorkPoint.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace fw {

namespace {

thread_local WorkPointServer t_server = nullptr;

constexpr auto kServeEvery = std::chrono::milliseconds(10);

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
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::thread helper([&] {
        call();
        std::lock_guard<std::mutex> guard(lock);
        done = true;
        ended.notify_one();
    });
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(lock);
            if (ended.wait_for(guard, kServeEvery, [&] { return done; }))
                break;
        }
        t_server();
    }
    helper.join();
}

} // namespace fw

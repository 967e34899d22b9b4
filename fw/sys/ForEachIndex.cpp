/*
 * Spreads independent items over threads: the helpers and the calling thread each take the next
 * index from one shared counter until none is left or the stop function says so, and the helpers
 * are joined before returning.
 */
#include "fw/sys/ForEachIndex.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace fw {

void ForEachIndex(int count, int threads, const std::function<void(int)>& work, const std::function<bool()>& stop,
                  const std::function<void(int finished)>& onCallingThread)
{
    // Eight threads for 3 items become 3; a count of 0 leaves just the calling thread.
    threads = std::clamp(threads, 1, std::max(count, 1));
    std::atomic<int> next{0};
    std::atomic<int> finished{0};
    // One item; false when none is left or the work is to stop.
    auto one = [&] {
        if (stop && stop())
            return false;
        const int i = next++;
        if (i >= count)
            return false;
        work(i);
        ++finished;
        return true;
    };
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(threads - 1));
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back([&] {
            while (one()) {
            }
        });
    while (one())
        if (onCallingThread)
            onCallingThread(finished.load());
    for (std::thread& helper : helpers)
        helper.join();
    // After the joins this total is final, and it is reported even when no item ran.
    if (onCallingThread)
        onCallingThread(finished.load());
}

int ProcessorCount() { return std::max(1, int(std::thread::hardware_concurrency())); }

} // namespace fw

#pragma once
// How a benchmark reports a figure: ours and its reference, timed one after
// the other in every iteration of the same run, their ratio, the goal where
// there is one, the floor named in the label, and the machine's load while
// it ran. On a busy machine the wall-clock figures wait for the processor;
// where both sides run in this process their processor time (of all its
// threads) is given beside them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace benchreport {

// The load average of the last minute, -1 when it cannot be read.
inline double LoadAverage()
{
    double load = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    return load;
}

inline double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Seconds of wall clock and of this process's processor time.
struct Lap {
    double wall = 0;
    double cpu = 0;
};

// Laps from the last one (or the start).
class Stopwatch {
public:
    Stopwatch() { Restart(); }
    void Restart()
    {
        m_wall = std::chrono::steady_clock::now();
        m_cpu = ProcessCpuSeconds();
    }
    Lap Next()
    {
        const auto wall = std::chrono::steady_clock::now();
        const double cpu = ProcessCpuSeconds();
        const Lap lap{std::chrono::duration<double>(wall - m_wall).count(), cpu - m_cpu};
        m_wall = wall;
        m_cpu = cpu;
        return lap;
    }

private:
    std::chrono::steady_clock::time_point m_wall;
    double m_cpu = 0;
};

// Ours and the reference, summed over the iterations.
struct Pair {
    double ours = 0, reference = 0;
    double oursCpu = 0, referenceCpu = 0;
    // Wall-clock seconds only (a reference that runs another program).
    void Add(double oursSeconds, double referenceSeconds)
    {
        ours += oursSeconds;
        reference += referenceSeconds;
    }
    void Add(const Lap& o, const Lap& r)
    {
        Add(o.wall, r.wall);
        oursCpu += o.cpu;
        referenceCpu += r.cpu;
    }
};

// Counters ours_ms and ref_ms (per iteration, or per one of the
// `unitsPerIteration` units an iteration holds, such as mouse moves), ratio
// (ours over the reference), with processor times cpu_ours_ms, cpu_ref_ms
// and cpu_ratio where they were taken, goal (the ratio to stay within, when
// given) and load; the label names the reference and the floor.
inline void Report(benchmark::State& state, const Pair& p, const std::string& reference, const std::string& floor,
                   double goal = 0, double unitsPerIteration = 1)
{
    const double n = double(state.iterations()) * unitsPerIteration;
    if (n <= 0 || p.reference <= 0)
        return;
    state.counters["ours_ms"] = p.ours / n * 1e3;
    state.counters["ref_ms"] = p.reference / n * 1e3;
    state.counters["ratio"] = p.ours / p.reference;
    if (p.referenceCpu > 0) {
        state.counters["cpu_ours_ms"] = p.oursCpu / n * 1e3;
        state.counters["cpu_ref_ms"] = p.referenceCpu / n * 1e3;
        state.counters["cpu_ratio"] = p.oursCpu / p.referenceCpu;
    }
    if (goal > 0)
        state.counters["goal"] = goal;
    state.counters["load"] = LoadAverage();
    state.SetLabel("ref: " + reference + " | floor: " + floor);
}

} // namespace benchreport

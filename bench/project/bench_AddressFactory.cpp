// Allocating and freeing every 16-bit VP address, against a plain
// std::vector push and pop of the same count measured in the same run.
#include "project/CAddressFactory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

constexpr int kAddresses = 32768; // the whole 16-bit area

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The reference: push and pop of the same count on a vector that keeps its
// capacity, as a free list in a plain array would at its best.
double vectorPushPop(std::vector<int>& v)
{
    const auto start = Clock::now();
    for (int i = 0; i < kAddresses; ++i)
        v.push_back(0x80000 + 2 * i);
    for (int i = 0; i < kAddresses; ++i) {
        benchmark::DoNotOptimize(v.back());
        v.pop_back();
    }
    benchmark::ClobberMemory();
    return seconds(start, Clock::now());
}

void report(benchmark::State& state, double factory, double reference)
{
    const double ops = 2.0 * kAddresses * static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(ops));
    state.counters["ns_per_op"] = factory / ops * 1e9;
    state.counters["vector_ns_per_op"] = reference / ops * 1e9;
    state.counters["ratio"] = factory / reference;
}

// Every address allocated, then every address freed, in the order given.
void allocAndFreeAll(benchmark::State& state, bool shuffled)
{
    CAddressFactory f;
    std::vector<int> order(kAddresses);
    std::vector<int> reference;
    reference.reserve(kAddresses);
    std::mt19937 random(1);
    double factoryTime = 0;
    double referenceTime = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kAddresses; ++i)
            order[i] = f.AllocN16();
        const auto allocated = Clock::now();
        if (shuffled)
            std::shuffle(order.begin(), order.end(), random);
        const auto freeing = Clock::now();
        for (int a : order)
            f.ReleaseN16(a);
        const auto end = Clock::now();
        const double t = seconds(start, allocated) + seconds(freeing, end);
        state.SetIterationTime(t);
        factoryTime += t;
        referenceTime += vectorPushPop(reference);
        if (f.AllocN16() != 0x80000)
            state.SkipWithError("the area did not come back whole");
        f.ReleaseN16(0x80000);
    }
    report(state, factoryTime, referenceTime);
}

void BM_AllocFreeEvery16BitAddress(benchmark::State& state) { allocAndFreeAll(state, false); }
void BM_AllocFreeEvery16BitAddressShuffled(benchmark::State& state) { allocAndFreeAll(state, true); }

// The worst place for a search from the bottom: only the top address is
// free, allocated and freed again and again.
void BM_AllocFreeTopAddressOfAFullArea(benchmark::State& state)
{
    CAddressFactory f;
    for (int i = 0; i < kAddresses; ++i)
        f.AllocN16();
    f.ReleaseN16(0x8FFFE);
    std::vector<int> reference;
    reference.reserve(kAddresses);
    double factoryTime = 0;
    double referenceTime = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kAddresses; ++i) {
            const int a = f.AllocN16();
            benchmark::DoNotOptimize(a);
            f.ReleaseN16(a);
        }
        const double t = seconds(start, Clock::now());
        state.SetIterationTime(t);
        factoryTime += t;
        referenceTime += vectorPushPop(reference);
    }
    report(state, factoryTime, referenceTime);
}

} // namespace

BENCHMARK(BM_AllocFreeEvery16BitAddress)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllocFreeEvery16BitAddressShuffled)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllocFreeTopAddressOfAFullArea)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

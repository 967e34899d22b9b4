#pragma once
// Work on many independent items spread over threads.
#include <functional>

namespace fw {

// Runs work(i) for i from 0 to count - 1 on up to `threads` threads, the
// calling one among them; which thread takes which i is open. `stop`, when
// given, is asked before each i: once it says true no further i starts.
// `onCallingThread`, when given, is told on the calling thread, after each
// i that thread ran, how many have finished on all threads so far.
void ForEachIndex(int count, int threads, const std::function<void(int)>& work,
                  const std::function<bool()>& stop = {}, const std::function<void(int finished)>& onCallingThread = {});

// One thread per processor, at least one.
int ProcessorCount();

} // namespace fw

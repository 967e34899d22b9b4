#pragma once
// A point of long work at which the thread may serve its window's events
// (timers, repaints, layout) before it goes on: the work calls WorkPoint()
// between its files, where nothing of it is half done. It does nothing
// unless the thread runs such work behind a progress box (fw::LongWork of
// fw/ui, which installs the server), and serves events only when a while
// has passed since it last did.
#include <functional>

namespace fw {

using WorkPointServer = void (*)();

// The server of this thread's points; nullptr: none.
void SetWorkPointServer(WorkPointServer server);

void WorkPoint();

// Runs `call`, which may block in the system for long (a flush of a whole
// disk under load takes seconds), on the process's one thread for such
// calls while this thread serves its points, where it has a server; else
// runs it here. The calls of all threads run there one after another.
// `call` touches nothing that belongs to this thread (errno is the helper's
// own: the caller carries it back).
void RunServed(const std::function<void()>& call);

} // namespace fw

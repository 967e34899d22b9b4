#pragma once
// A disk on which each call takes its time, as a slow stick or share's
// does: for the object's life every call of the C library that reaches a
// file or folder below `folder` (by path, or through what was opened there)
// waits `micros` first, on any thread. A failing disk (FailingDiskCall)
// has the calls of one name there fail with one errno. Only a test program
// linked with the library velquin_slow_disk has them.
#include <QFile>
#include <QString>

extern "C" {
void testsupport_SetSlowDisk(const char* folder, int micros);
long testsupport_SlowDiskCalls();
long testsupport_SlowDiskCallsOfThisThread();
void testsupport_SetDiskCallWatcher(void (*watcher)(const char* path));
void testsupport_SetFailingDisk(const char* call, const char* folder, int error, int times);
long testsupport_FailedDiskCalls();
}

namespace testsupport {

class SlowDiskCalls {
public:
    SlowDiskCalls(const QString& folder, int micros)
    {
        testsupport_SetSlowDisk(QFile::encodeName(folder).constData(), micros);
    }
    ~SlowDiskCalls() { testsupport_SetSlowDisk(nullptr, 0); }
    SlowDiskCalls(const SlowDiskCalls&) = delete;
    SlowDiskCalls& operator=(const SlowDiskCalls&) = delete;

    // The calls slowed since it was switched on.
    static long Calls() { return testsupport_SlowDiskCalls(); }
    // The calls slowed on the calling thread, ever.
    static long CallsOfThisThread() { return testsupport_SlowDiskCallsOfThisThread(); }
    // Each call by name below the folder is told to `watcher` (any thread)
    // before it runs; nullptr: none.
    static void Watch(void (*watcher)(const char* path)) { testsupport_SetDiskCallWatcher(watcher); }
};

// For the object's life the C library's call `call` ("syncfs", "fsync",
// "renameat", "fchmod", "openat" ...) fails, returning -1 with errno set
// to `error`, each time it reaches a file or folder below `folder` (by
// path, or through a descriptor opened there while it lives), on any
// thread: `times` times, -1 for every time. An `error` of 0 fails the call
// without setting errno, as a few file systems' calls do. Every other call
// that reaches there and succeeds leaves errno set (to EAGAIN), as the C
// library may after any call that succeeds: errno tells why a call failed
// only right after it.
class FailingDiskCall {
public:
    FailingDiskCall(const char* call, const QString& folder, int error, int times = -1)
    {
        testsupport_SetFailingDisk(call, QFile::encodeName(folder).constData(), error, times);
    }
    ~FailingDiskCall() { testsupport_SetFailingDisk(nullptr, nullptr, 0, 0); }
    FailingDiskCall(const FailingDiskCall&) = delete;
    FailingDiskCall& operator=(const FailingDiskCall&) = delete;

    // How many calls it has failed.
    static long Failed() { return testsupport_FailedDiskCalls(); }
};

} // namespace testsupport

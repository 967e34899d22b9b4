#pragma once
// A disk on which each call takes its time, as a slow stick or share's
// does: for the object's life every call of the C library that reaches a
// file or folder below `folder` (by path, or through what was opened there)
// waits `micros` first, on any thread. Only a test program linked with
// the library velquin_slow_disk has it.
#include <QFile>
#include <QString>

extern "C" {
void testsupport_SetSlowDisk(const char* folder, int micros);
long testsupport_SlowDiskCalls();
long testsupport_SlowDiskCallsOfThisThread();
void testsupport_SetDiskCallWatcher(void (*watcher)(const char* path));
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

} // namespace testsupport

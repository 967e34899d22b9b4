// A slow disk for the test program that links this library: while it is
// switched on, every call of the C library that reaches a file or folder
// below one folder (by path, or through a descriptor or folder stream
// opened there) waits a given time before it runs, as each call does on a
// slow stick or share. A failing disk too: while one is set, the calls of
// one name that reach a file or folder below its folder fail with one
// errno, as they do on a disk with a read error, one pulled, or a share
// that refuses them. The library stands between the program (and Qt, and
// the sanitizers' interceptors, which call on through the next definition)
// and the C library, whose functions it finds with dlsym(RTLD_NEXT).
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdbool.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Wrappers defined under the names of C library functions decide, from a path or a descriptor,
// whether a call reaches the slow folder or the failing one; they sleep, fail or call on
// accordingly. Opening calls record both answers by descriptor number in g_tracked and
// g_failTracked, which calls on descriptors and relative paths look up later, and close clears.
// Two atomics publish the settings: g_delayMicros, where 0 also means switched off, and g_failOn.
// The setters clear their atomic first, write the plain fields, and store it again last; wrappers
// load it before they read those fields.
static atomic_int g_delayMicros;
static char g_folder[4096];
// Plain memory, ordered by g_delayMicros: it is rewritten while that is 0 and read after a load
// that found it above 0.
static size_t g_folderLength;
// Waits of all threads since the slow disk was last switched on; switching it off keeps the count,
// so a test can read it afterwards.
static atomic_long g_calls;
// Nothing sets this back, not even a new slow disk, so a caller that wants the calls of one
// stretch of code takes the difference of two readings.
static _Thread_local long t_calls;
// Runs on the calling thread, inside the intercepted call and before its wait.
static void (*_Atomic g_watcher)(const char* path);
// Descriptors 0 to 65535 can be marked; a higher number counts as opened elsewhere, so calls
// through it neither wait nor fail.
enum { kMaxTrackedFd = 1 << 16 };
// Indexed by descriptor number and all false at the start. A descriptor opened while the slow disk
// was off has no mark, so calls through it do not wait after it is switched on.
static atomic_bool g_tracked[kMaxTrackedFd];

// The failing disk: calls named g_failCall below g_failFolder fail with
// g_failError (0: they fail and leave errno as it was), g_failLeft more
// times (-1: every time); descriptors opened there are marked in
// g_failTracked.
static atomic_bool g_failOn;
// Compared whole with the wrapper's own name: "open" does not match a call of open64, nor
// "renameat" one of renameat2.
static char g_failCall[64];
static char g_failFolder[4096];
static size_t g_failFolderLength;
static atomic_int g_failError;
static atomic_int g_failLeft;
static atomic_long g_failed;
static atomic_bool g_failTracked[kMaxTrackedFd];

// Must stand first in a wrapper, which then calls on through `real`; calling the function by its
// name would enter the wrapper again. The pointer is static in each wrapper, so the lookup is done
// once and kept, and __typeof__ gives it the exact signature.
#define REAL(name) static __typeof__(&name) real; if (!real) real = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

// The acquire pairs with the release in testsupport_SetSlowDisk: whoever sees a delay above 0 also
// sees the folder and length stored before it.
static int delayMicros(void) { return atomic_load_explicit(&g_delayMicros, memory_order_acquire); }

// Callers have already found that the call reaches the slow folder; this counts it and waits.
static void slowDown(void)
{
    // Read once, so that the test and the wait use the same value even if the disk is switched off
    // in between.
    const int micros = delayMicros();
    if (micros <= 0)
        return;
    atomic_fetch_add_explicit(&g_calls, 1, memory_order_relaxed);
    ++t_calls;
    // Split because tv_nsec must stay below one thousand million: 1500000 micros become 1 second
    // and 500000000 nanoseconds.
    struct timespec t = {micros / 1000000, (long)(micros % 1000000) * 1000};
    // A signal ends nanosleep early with the remaining time written to t, so the loop sleeps just
    // the rest and the wait keeps its full length.
    while (nanosleep(&t, &t) != 0) {
    }
}

// Compares text and resolves nothing: a relative path is never below (slowAt judges those by their
// directory), and links or ".." are not followed. It also tells the watcher, so it is more than a
// plain test.
static bool below(const char* path)
{
    // The switch is tested first, since the folder may be read only after a delay above 0 was
    // seen; that also guarantees a length of at least 1 for the index g_folderLength - 1.
    if (delayMicros() <= 0 || !path || path[0] != '/')
        return false;
    // A common beginning is not enough, the name must end there too: with "/tmp/a" (length 6),
    // "/tmp/a" and "/tmp/a/x" match, while "/tmp/ab" has 'b' at index 6 and does not. A folder
    // given with a slash at its end has that boundary inside the prefix already.
    if (strncmp(path, g_folder, g_folderLength) != 0 ||
        !(path[g_folderLength] == '\0' || path[g_folderLength] == '/' || g_folder[g_folderLength - 1] == '/'))
        return false;
    // Loaded into a local so that the pointer tested is the pointer called, even if another thread
    // removes the watcher meanwhile.
    void (*watcher)(const char*) = atomic_load(&g_watcher);
    if (watcher)
        watcher(path);
    // Each positive answer has been reported, so a wrapper that asks twice about one path, as
    // rename does for `from`, reports it twice.
    return true;
}

// The range test comes before the index, so -1 and AT_FDCWD, which are negative, are simply not
// tracked.
static bool trackedFd(int fd)
{
    return fd >= 0 && fd < kMaxTrackedFd && atomic_load_explicit(&g_tracked[fd], memory_order_relaxed);
}

// Follows the rule of the *at calls: an absolute path ignores dirFd and is judged by its text, a
// relative one belongs to the directory it starts from. With AT_FDCWD a relative path is therefore
// not slow.
static bool slowAt(int dirFd, const char* path)
{
    return below(path) || (path && path[0] != '/' && delayMicros() > 0 && trackedFd(dirFd));
}

// Stores false as well as true, because descriptor numbers are reused and an old mark must not
// pass to the next file.
static void track(int fd, bool on)
{
    if (fd >= 0 && fd < kMaxTrackedFd)
        atomic_store_explicit(&g_tracked[fd], on, memory_order_relaxed);
}

static void slowPath(const char* path)
{
    if (below(path))
        slowDown();
}

// Marks outlive the switching off of the slow disk, so the delay is tested as well.
static void slowFd(int fd)
{
    if (delayMicros() > 0 && trackedFd(fd))
        slowDown();
}

// The same boundary rule as in below, but for a given folder and without telling the watcher; the
// length test keeps folder[length - 1] inside the string.
static bool inFolder(const char* path, const char* folder, size_t length)
{
    return path && path[0] == '/' && length > 0 && strncmp(path, folder, length) == 0 &&
           (path[length] == '\0' || path[length] == '/' || folder[length - 1] == '/');
}

// Below the failing disk's folder; a folder given as "<path>*" stands for
// every entry whose path begins so, and what lies below them.
static bool failBelow(const char* path)
{
    // The acquire makes the call name and folder stored by testsupport_SetFailingDisk visible
    // before they are read.
    if (!atomic_load_explicit(&g_failOn, memory_order_acquire) || !path || path[0] != '/')
        return false;
    // For "/data/part*" (length 11) the first 10 characters are compared, so "/data/part1" and
    // "/data/part-2/x" both match. No boundary is asked for here, unlike in inFolder.
    if (g_failFolderLength > 1 && g_failFolder[g_failFolderLength - 1] == '*')
        return strncmp(path, g_failFolder, g_failFolderLength - 1) == 0;
    return inFolder(path, g_failFolder, g_failFolderLength);
}

// Tells only where the descriptor was opened; whether the failing disk is on at this moment is
// left to failNow and succeeded.
static bool failTrackedFd(int fd)
{
    return fd >= 0 && fd < kMaxTrackedFd && atomic_load_explicit(&g_failTracked[fd], memory_order_relaxed);
}

// The counterpart of slowAt: absolute paths by their text, relative ones by the mark of dirFd.
static bool failBelowAt(int dirFd, const char* path)
{
    return failBelow(path) || (path && path[0] != '/' && failTrackedFd(dirFd));
}

// Whether the call `name`, which reaches below the failing disk's folder
// (`reaches`), fails now; then errno is set.
static bool failNow(const char* name, bool reaches)
{
    // Tested before the counter is touched, so calls of another name or in another folder use up
    // none of the failures.
    if (!reaches || !atomic_load_explicit(&g_failOn, memory_order_acquire) || strcmp(name, g_failCall) != 0)
        return false;
    // With 2 left, two calls take it to 1 and then 0, and the third goes through. With -1 the loop
    // ends without a store, so it never runs out. When another thread changes the counter first,
    // the exchange reloads `left` and the test for 0 is made again, so two threads cannot both
    // take the last failure.
    int left = atomic_load(&g_failLeft);
    do {
        if (left == 0)
            return false;
    } while (left > 0 && !atomic_compare_exchange_weak(&g_failLeft, &left, left - 1));
    atomic_fetch_add(&g_failed, 1);
    // For 0 errno is left alone, which lets a test see what its code makes of a failure that gives
    // no reason.
    const int error = atomic_load(&g_failError);
    if (error != 0)
        errno = error;
    return true;
}

// A call below the failing disk's folder that did not fail leaves errno
// as the C library may after any call that succeeds (errno tells nothing
// then): set, here to EAGAIN, as a wait of the C library's own leaves it.
static void succeeded(bool reaches)
{
    // To be called only after a success: after a real failure it would overwrite the reason the
    // caller is about to read.
    if (reaches && atomic_load_explicit(&g_failOn, memory_order_acquire))
        errno = EAGAIN;
}

// Hands fd back unchanged, so that a wrapper can mark and return in one step; for a failed open
// (-1) nothing is marked.
static int opened(int fd, bool slow)
{
    track(fd, slow && fd >= 0);
    return fd;
}

// Sets both marks of a new descriptor, or clears both when called with false, false as close and
// closedir do. Both are overwritten whatever they were, since the number may have belonged to
// another file.
static int openedFailing(int fd, bool slow, bool failing)
{
    if (fd >= 0 && fd < kMaxTrackedFd)
        atomic_store_explicit(&g_failTracked[fd], failing, memory_order_relaxed);
    return opened(fd, slow);
}


// A null folder or a delay of 0 or less switches the slow disk off. The folder should be absolute,
// as it is compared with absolute paths only; an empty one leaves the disk off.
void testsupport_SetSlowDisk(const char* folder, int micros)
{
    // Off before the folder is rewritten, so that calls starting meanwhile pass straight through
    // instead of comparing with a half-written name.
    atomic_store_explicit(&g_delayMicros, 0, memory_order_release);
    if (!folder || micros <= 0)
        return;
    // Copied, so the caller's string need not outlive this call; the length is taken from the
    // copy, which may have been cut to 4095 characters.
    snprintf(g_folder, sizeof g_folder, "%s", folder);
    g_folderLength = strlen(g_folder);
    atomic_store(&g_calls, 0);
    // Last, with release: from here on wrappers may read the folder and its length.
    if (g_folderLength > 0)
        atomic_store_explicit(&g_delayMicros, micros, memory_order_release);
}

// Null removes the watcher. It is independent of the slow disk's settings, but is called only
// while a delay is set.
void testsupport_SetDiskCallWatcher(void (*watcher)(const char* path)) { atomic_store(&g_watcher, watcher); }

long testsupport_SlowDiskCalls(void) { return atomic_load(&g_calls); }

long testsupport_SlowDiskCallsOfThisThread(void) { return t_calls; }

// A null call, or a null or empty folder, switches failures off and keeps the count of the last
// run. Descriptors are marked when opened while this is on, so for calls such as write or fsync it
// must be set before the file is opened.
void testsupport_SetFailingDisk(const char* call, const char* folder, int error, int times)
{
    // Off while the plain buffers are rewritten, for the same reason as in
    // testsupport_SetSlowDisk.
    atomic_store_explicit(&g_failOn, false, memory_order_release);
    if (!call || !folder || !folder[0])
        return;
    snprintf(g_failCall, sizeof g_failCall, "%s", call);
    snprintf(g_failFolder, sizeof g_failFolder, "%s", folder);
    g_failFolderLength = strlen(g_failFolder);
    atomic_store(&g_failError, error);
    // With 0 no call fails, yet the disk counts as on, so successful calls below it still go
    // through succeeded and leave errno set.
    atomic_store(&g_failLeft, times);
    atomic_store(&g_failed, 0);
    atomic_store_explicit(&g_failOn, true, memory_order_release);
}

long testsupport_FailedDiskCalls(void) { return atomic_load(&g_failed); }

// Wrappers of one shape: the call waits when its path (or descriptor) is
// below the slow disk's folder, then runs; a call that returns -1 on a
// failure fails first where the failing disk says so.
#define BY_PATH(ret, name, params, path, args)                                                                         \
    ret name params                                                                                                     \
    {                                                                                                                   \
        REAL(name);                                                                                                     \
        slowPath(path);                                                                                                 \
        return real args;                                                                                               \
    }
// `fd` may be an expression, such as dirfd(dir) for the folder streams. These wrappers wait but
// never make a call fail.
#define BY_FD(ret, name, params, fd, args)                                                                             \
    ret name params                                                                                                     \
    {                                                                                                                   \
        REAL(name);                                                                                                     \
        slowFd(fd);                                                                                                     \
        return real args;                                                                                               \
    }
// The wait comes before the failure, so a call on a disk both slow and failing costs its delay
// too. The `path` argument is evaluated twice, once for each disk. A result of 0 or more is a
// success, which also covers the byte counts of readlink.
#define FAILING_BY_PATH(ret, name, params, path, args)                                                                 \
    ret name params                                                                                                     \
    {                                                                                                                   \
        REAL(name);                                                                                                     \
        slowPath(path);                                                                                                 \
        const bool reaches = failBelow(path);                                                                           \
        if (failNow(#name, reaches))                                                                                    \
            return -1;                                                                                                  \
        const ret result = real args;                                                                                   \
        if (result >= 0)                                                                                                \
            succeeded(reaches);                                                                                         \
        return result;                                                                                                  \
    }
// `fd` is evaluated more than once; copy_file_range passes an expression that picks the end opened
// on the failing disk. An injected failure returns before the real call, so no byte is read or
// written and no state of the file changes.
#define FAILING_BY_FD(ret, name, params, fd, args)                                                                     \
    ret name params                                                                                                     \
    {                                                                                                                   \
        REAL(name);                                                                                                     \
        slowFd(fd);                                                                                                     \
        const bool reaches = failTrackedFd(fd);                                                                         \
        if (failNow(#name, reaches))                                                                                    \
            return -1;                                                                                                  \
        const ret result = real args;                                                                                   \
        if (result >= 0)                                                                                                \
            succeeded(reaches);                                                                                         \
        return result;                                                                                                  \
    }
// With AT_EMPTY_PATH the call may mean dirFd itself and come with a null path, for which slowAt
// and failBelowAt answer false, so the mark of dirFd is asked directly. Calls where this flag is
// not considered pass 0 as `flags`; the real call still gets its own flags through `args`.
#define FAILING_BY_DIR_AND_PATH(ret, name, params, dirFd, path, flags, args)                                           \
    ret name params                                                                                                     \
    {                                                                                                                   \
        REAL(name);                                                                                                     \
        if (slowAt(dirFd, path) || (((flags) & AT_EMPTY_PATH) && trackedFd(dirFd)))                                     \
            slowDown();                                                                                                 \
        const bool reaches = failBelowAt(dirFd, path) || (((flags) & AT_EMPTY_PATH) && failTrackedFd(dirFd));          \
        if (failNow(#name, reaches))                                                                                    \
            return -1;                                                                                                  \
        const ret result = real args;                                                                                   \
        if (result >= 0)                                                                                                \
            succeeded(reaches);                                                                                         \
        return result;                                                                                                  \
    }
// The mode is fetched only for flags that may create a file, as callers otherwise pass no third
// argument. `slow` and `failing` are worked out once, before the call, and the same answers then
// mark the descriptor, so later calls through it behave as the open did.
#define OPEN(name)                                                                                                      \
    int name(const char* path, int flags, ...)                                                                          \
    {                                                                                                                   \
        REAL(name);                                                                                                     \
        va_list args;                                                                                                   \
        va_start(args, flags);                                                                                          \
        const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;                            \
        va_end(args);                                                                                                   \
        const bool slow = below(path);                                                                                  \
        if (slow)                                                                                                       \
            slowDown();                                                                                                 \
        const bool failing = failBelow(path);                                                                           \
        if (failNow(#name, failing))                                                                                    \
            return -1;                                                                                                  \
        const int fd = real(path, flags, mode);                                                                         \
        if (fd >= 0)                                                                                                    \
            succeeded(failing);                                                                                         \
        return openedFailing(fd, slow, failing);                                                                        \
    }
// A relative path takes over the marks of dirFd, so a walk that opens folder after folder with
// openat stays on the slow or failing disk all the way down.
#define OPEN_AT(name)                                                                                                   \
    int name(int dirFd, const char* path, int flags, ...)                                                               \
    {                                                                                                                   \
        REAL(name);                                                                                                     \
        va_list args;                                                                                                   \
        va_start(args, flags);                                                                                          \
        const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;                            \
        va_end(args);                                                                                                   \
        const bool slow = slowAt(dirFd, path);                                                                          \
        if (slow)                                                                                                       \
            slowDown();                                                                                                 \
        const bool failing = failBelowAt(dirFd, path);                                                                  \
        if (failNow(#name, failing))                                                                                    \
            return -1;                                                                                                  \
        const int fd = real(dirFd, path, flags, mode);                                                                  \
        if (fd >= 0)                                                                                                    \
            succeeded(failing);                                                                                         \
        return openedFailing(fd, slow, failing);                                                                        \
    }

// Opening.
OPEN(open)
OPEN(open64)
OPEN_AT(openat)
OPEN_AT(openat64)
FILE* fopen(const char* path, const char* mode)
{
    // Waits and marks, but does not ask failNow: naming "fopen" as the failing call has no effect.
    REAL(fopen);
    const bool slow = below(path);
    if (slow)
        slowDown();
    FILE* file = real(path, mode);
    // The marks go on the stream's descriptor, so wrapped calls made through fileno, such as
    // fsync, behave as on a file opened with open.
    if (file)
        openedFailing(fileno(file), slow, failBelow(path));
    return file;
}
// A descriptor duplicated reaches the failing disk where its original
// does (the slow disk slows only the calls through what was opened there,
// as it always has).
static int duplicated(int from, int fd)
{
    // Copies the mark even when it is false: dup2 may land on a number that was marked for the
    // file it held before. A failed call gives -1 and marks nothing.
    if (fd >= 0 && fd < kMaxTrackedFd)
        atomic_store_explicit(&g_failTracked[fd], failTrackedFd(from), memory_order_relaxed);
    return fd;
}
int dup(int fd)
{
    REAL(dup);
    return duplicated(fd, real(fd));
}
int dup2(int fd, int to)
{
    // `to` is marked through the result, which equals it on success; on failure its old mark
    // stays, as the descriptor still names its old file.
    REAL(dup2);
    return duplicated(fd, real(fd, to));
}
int dup3(int fd, int to, int flags)
{
    REAL(dup3);
    return duplicated(fd, real(fd, to, flags));
}
// Only the two duplicating commands return a new descriptor. Other results are flags or states and
// must not be taken for one: F_GETFL on a file opened with O_RDWR can return 2, and marking that
// would change descriptor 2.
#define FCNTL(name)                                                                                                     \
    int name(int fd, int command, ...)                                                                                  \
    {                                                                                                                   \
        REAL(name);                                                                                                     \
        va_list args;                                                                                                   \
        va_start(args, command);                                                                                        \
        void* arg = va_arg(args, void*);                                                                                \
        va_end(args);                                                                                                   \
        const int result = real(fd, command, arg);                                                                      \
        return command == F_DUPFD || command == F_DUPFD_CLOEXEC ? duplicated(fd, result) : result;                      \
    }
FCNTL(fcntl)
FCNTL(fcntl64)
int close(int fd)
{
    REAL(close);
    // Read before the next line clears it, as succeeded needs the answer after the close.
    const bool reaches = failTrackedFd(fd);
    // Cleared before the real close: once that returns, another thread's open may get the same
    // number, and clearing later would wipe its new marks.
    openedFailing(fd, false, false);
    const int result = real(fd);
    if (result == 0)
        succeeded(reaches);
    return result;
}
DIR* opendir(const char* path)
{
    REAL(opendir);
    const bool slow = below(path);
    if (slow)
        slowDown();
    DIR* dir = real(path);
    // Marked through the stream's descriptor, which readdir looks up for its waits and which may
    // serve as dirFd for relative paths.
    if (dir)
        openedFailing(dirfd(dir), slow, failBelow(path));
    return dir;
}
int closedir(DIR* dir)
{
    REAL(closedir);
    // Must come before the real closedir, after which the stream can no longer be asked for its
    // descriptor.
    openedFailing(dirfd(dir), false, false);
    return real(dir);
}
// One wait for each entry asked for. A null result means the end as well as an error, so the
// wrappers that fail with -1 do not fit here.
BY_FD(struct dirent*, readdir, (DIR * dir), dirfd(dir), (dir))
BY_FD(struct dirent64*, readdir64, (DIR * dir), dirfd(dir), (dir))

// Looking at names.
FAILING_BY_PATH(int, stat, (const char* path, struct stat* st), path, (path, st))
FAILING_BY_PATH(int, stat64, (const char* path, struct stat64* st), path, (path, st))
FAILING_BY_PATH(int, lstat, (const char* path, struct stat* st), path, (path, st))
FAILING_BY_PATH(int, lstat64, (const char* path, struct stat64* st), path, (path, st))
FAILING_BY_DIR_AND_PATH(int, fstatat, (int dirFd, const char* path, struct stat* st, int flags), dirFd, path, flags,
                (dirFd, path, st, flags))
FAILING_BY_DIR_AND_PATH(int, fstatat64, (int dirFd, const char* path, struct stat64* st, int flags), dirFd, path, flags,
                (dirFd, path, st, flags))
FAILING_BY_DIR_AND_PATH(int, statx, (int dirFd, const char* path, int flags, unsigned int mask, struct statx* st), dirFd,
                path, flags, (dirFd, path, flags, mask, st))
FAILING_BY_DIR_AND_PATH(int, faccessat, (int dirFd, const char* path, int mode, int flags), dirFd, path, 0,
                (dirFd, path, mode, flags))
FAILING_BY_FD(int, fstat, (int fd, struct stat* st), fd, (fd, st))
FAILING_BY_FD(int, fstat64, (int fd, struct stat64* st), fd, (fd, st))
FAILING_BY_PATH(int, statfs, (const char* path, struct statfs* st), path, (path, st))
FAILING_BY_PATH(int, statfs64, (const char* path, struct statfs64* st), path, (path, st))
FAILING_BY_FD(int, fstatfs, (int fd, struct statfs* st), fd, (fd, st))
FAILING_BY_PATH(int, statvfs, (const char* path, struct statvfs* st), path, (path, st))
FAILING_BY_PATH(int, statvfs64, (const char* path, struct statvfs64* st), path, (path, st))
FAILING_BY_PATH(int, access, (const char* path, int mode), path, (path, mode))
FAILING_BY_PATH(ssize_t, readlink, (const char* path, char* buffer, size_t size), path, (path, buffer, size))
BY_PATH(char*, realpath, (const char* path, char* resolved), path, (path, resolved))

// Reading and writing.
FAILING_BY_FD(ssize_t, read, (int fd, void* buffer, size_t size), fd, (fd, buffer, size))
FAILING_BY_FD(ssize_t, pread64, (int fd, void* buffer, size_t size, off64_t offset), fd, (fd, buffer, size, offset))
FAILING_BY_FD(ssize_t, write, (int fd, const void* buffer, size_t size), fd, (fd, buffer, size))
FAILING_BY_FD(ssize_t, pwrite64, (int fd, const void* buffer, size_t size, off64_t offset), fd, (fd, buffer, size, offset))
BY_FD(ssize_t, sendfile, (int out, int in, off_t* offset, size_t count), trackedFd(out) ? out : in,
      (out, in, offset, count))
FAILING_BY_FD(int, fsync, (int fd), fd, (fd))
FAILING_BY_FD(int, fdatasync, (int fd), fd, (fd))
FAILING_BY_FD(int, ftruncate, (int fd, off_t length), fd, (fd, length))
FAILING_BY_FD(int, ftruncate64, (int fd, off64_t length), fd, (fd, length))
FAILING_BY_FD(int, fchmod, (int fd, mode_t mode), fd, (fd, mode))
FAILING_BY_FD(int, futimens, (int fd, const struct timespec times[2]), fd, (fd, times))
FAILING_BY_FD(int, flock, (int fd, int operation), fd, (fd, operation))

// Changing names.
FAILING_BY_PATH(int, mkdir, (const char* path, mode_t mode), path, (path, mode))
FAILING_BY_PATH(int, rmdir, (const char* path), path, (path))
FAILING_BY_PATH(int, unlink, (const char* path), path, (path))
FAILING_BY_DIR_AND_PATH(int, unlinkat, (int dirFd, const char* path, int flags), dirFd, path, 0, (dirFd, path, flags))
int rename(const char* from, const char* to)
{
    REAL(rename);
    // One wait even when both names are below the slow folder: `from` is used if it is below,
    // otherwise `to` is tested.
    slowPath(below(from) ? from : to);
    // Either end is enough, so a move into the failing folder can fail just as one out of it.
    const bool reaches = failBelow(from) || failBelow(to);
    // Before the real call, so that after an injected failure both names are as they were.
    if (failNow("rename", reaches))
        return -1;
    const int result = real(from, to);
    if (result == 0)
        succeeded(reaches);
    return result;
}
int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    REAL(renameat);
    // The `||` stops at the first match, and a move within the slow folder waits once.
    if (slowAt(fromDir, from) || slowAt(toDir, to))
        slowDown();
    const bool reaches = failBelowAt(fromDir, from) || failBelowAt(toDir, to);
    if (failNow("renameat", reaches))
        return -1;
    const int result = real(fromDir, from, toDir, to);
    if (result == 0)
        succeeded(reaches);
    return result;
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    // Takes the steps of renameat but fails under its own name, so a test must name the call its
    // program really makes.
    REAL(renameat2);
    if (slowAt(fromDir, from) || slowAt(toDir, to))
        slowDown();
    const bool reaches = failBelowAt(fromDir, from) || failBelowAt(toDir, to);
    if (failNow("renameat2", reaches))
        return -1;
    const int result = real(fromDir, from, toDir, to, flags);
    if (result == 0)
        succeeded(reaches);
    return result;
}
// The chosen name serves both disks: it is `to` unless `from` lies below the slow folder, so with
// the slow disk off the failing disk is judged by `to`.
FAILING_BY_PATH(int, link, (const char* from, const char* to), below(from) ? from : to, (from, to))
FAILING_BY_PATH(int, symlink, (const char* target, const char* path), path, (target, path))
FAILING_BY_PATH(int, chmod, (const char* path, mode_t mode), path, (path, mode))
FAILING_BY_PATH(int, truncate64, (const char* path, off64_t length), path, (path, length))
FAILING_BY_DIR_AND_PATH(int, mkdirat, (int dirFd, const char* path, mode_t mode), dirFd, path, 0, (dirFd, path, mode))
FAILING_BY_DIR_AND_PATH(int, fchmodat, (int dirFd, const char* path, mode_t mode, int flags), dirFd, path, 0,
                        (dirFd, path, mode, flags))
FAILING_BY_DIR_AND_PATH(int, utimensat, (int dirFd, const char* path, const struct timespec times[2], int flags),
                        dirFd, path, 0, (dirFd, path, times, flags))
FAILING_BY_DIR_AND_PATH(int, fchownat, (int dirFd, const char* path, uid_t owner, gid_t group, int flags), dirFd,
                        path, flags, (dirFd, path, owner, group, flags))
FAILING_BY_PATH(int, chown, (const char* path, uid_t owner, gid_t group), path, (path, owner, group))
FAILING_BY_PATH(int, lchown, (const char* path, uid_t owner, gid_t group), path, (path, owner, group))
FAILING_BY_FD(int, fchown, (int fd, uid_t owner, gid_t group), fd, (fd, owner, group))

// Flushing a whole file system, and copying in the kernel.
FAILING_BY_FD(int, syncfs, (int fd), fd, (fd))
FAILING_BY_FD(ssize_t, copy_file_range, (int in, off64_t* inOffset, int out, off64_t* outOffset, size_t count, unsigned int flags),
              failTrackedFd(out) ? out : in, (in, inOffset, out, outOffset, count, flags))

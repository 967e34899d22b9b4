// A slow disk for the test program that links this library: while it is
// switched on, every call of the C library that reaches a file or folder
// below one folder (by path, or through a descriptor or folder stream
// opened there) waits a given time before it runs, as each call does on a
// slow stick or share. The library stands between the program (and Qt,
// and the sanitizers' interceptors, which call on through the next
// definition) and the C library, whose functions it finds with
// dlsym(RTLD_NEXT).
#define _GNU_SOURCE
#include <dirent.h>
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

static atomic_int g_delayMicros;
static char g_folder[4096];
static size_t g_folderLength;
static atomic_long g_calls;
static _Thread_local long t_calls;
static void (*_Atomic g_watcher)(const char* path);
enum { kMaxTrackedFd = 1 << 16 };
static atomic_bool g_tracked[kMaxTrackedFd];

#define REAL(name) static __typeof__(&name) real; if (!real) real = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

static int delayMicros(void) { return atomic_load_explicit(&g_delayMicros, memory_order_acquire); }

static void slowDown(void)
{
    const int micros = delayMicros();
    if (micros <= 0)
        return;
    atomic_fetch_add_explicit(&g_calls, 1, memory_order_relaxed);
    ++t_calls;
    struct timespec t = {micros / 1000000, (long)(micros % 1000000) * 1000};
    while (nanosleep(&t, &t) != 0) {
    }
}

static bool below(const char* path)
{
    if (delayMicros() <= 0 || !path || path[0] != '/')
        return false;
    if (strncmp(path, g_folder, g_folderLength) != 0 ||
        !(path[g_folderLength] == '\0' || path[g_folderLength] == '/' || g_folder[g_folderLength - 1] == '/'))
        return false;
    void (*watcher)(const char*) = atomic_load(&g_watcher);
    if (watcher)
        watcher(path);
    return true;
}

static bool trackedFd(int fd)
{
    return fd >= 0 && fd < kMaxTrackedFd && atomic_load_explicit(&g_tracked[fd], memory_order_relaxed);
}

static bool slowAt(int dirFd, const char* path)
{
    return below(path) || (path && path[0] != '/' && delayMicros() > 0 && trackedFd(dirFd));
}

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

static void slowFd(int fd)
{
    if (delayMicros() > 0 && trackedFd(fd))
        slowDown();
}

static int opened(int fd, bool slow)
{
    track(fd, slow && fd >= 0);
    return fd;
}


void testsupport_SetSlowDisk(const char* folder, int micros)
{
    atomic_store_explicit(&g_delayMicros, 0, memory_order_release);
    if (!folder || micros <= 0)
        return;
    snprintf(g_folder, sizeof g_folder, "%s", folder);
    g_folderLength = strlen(g_folder);
    atomic_store(&g_calls, 0);
    if (g_folderLength > 0)
        atomic_store_explicit(&g_delayMicros, micros, memory_order_release);
}

void testsupport_SetDiskCallWatcher(void (*watcher)(const char* path)) { atomic_store(&g_watcher, watcher); }

long testsupport_SlowDiskCalls(void) { return atomic_load(&g_calls); }

long testsupport_SlowDiskCallsOfThisThread(void) { return t_calls; }

// Wrappers of one shape: the call waits when its path (or descriptor) is
// below the folder, then runs.
#define BY_PATH(ret, name, params, path, args)                                                                         \
    ret name params                                                                                                     \
    {                                                                                                                   \
        REAL(name);                                                                                                     \
        slowPath(path);                                                                                                 \
        return real args;                                                                                               \
    }
#define BY_FD(ret, name, params, fd, args)                                                                             \
    ret name params                                                                                                     \
    {                                                                                                                   \
        REAL(name);                                                                                                     \
        slowFd(fd);                                                                                                     \
        return real args;                                                                                               \
    }
#define BY_DIR_AND_PATH(ret, name, params, dirFd, path, flags, args)                                                   \
    ret name params                                                                                                     \
    {                                                                                                                   \
        REAL(name);                                                                                                     \
        if (slowAt(dirFd, path) || (((flags) & AT_EMPTY_PATH) && trackedFd(dirFd)))                                     \
            slowDown();                                                                                                 \
        return real args;                                                                                               \
    }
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
        return opened(real(path, flags, mode), slow);                                                                   \
    }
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
        return opened(real(dirFd, path, flags, mode), slow);                                                            \
    }

// Opening.
OPEN(open)
OPEN(open64)
OPEN_AT(openat)
OPEN_AT(openat64)
FILE* fopen(const char* path, const char* mode)
{
    REAL(fopen);
    const bool slow = below(path);
    if (slow)
        slowDown();
    FILE* file = real(path, mode);
    if (file)
        track(fileno(file), slow);
    return file;
}
int close(int fd)
{
    REAL(close);
    track(fd, false);
    return real(fd);
}
DIR* opendir(const char* path)
{
    REAL(opendir);
    const bool slow = below(path);
    if (slow)
        slowDown();
    DIR* dir = real(path);
    if (dir)
        track(dirfd(dir), slow);
    return dir;
}
int closedir(DIR* dir)
{
    REAL(closedir);
    track(dirfd(dir), false);
    return real(dir);
}
BY_FD(struct dirent*, readdir, (DIR * dir), dirfd(dir), (dir))
BY_FD(struct dirent64*, readdir64, (DIR * dir), dirfd(dir), (dir))

// Looking at names.
BY_PATH(int, stat, (const char* path, struct stat* st), path, (path, st))
BY_PATH(int, stat64, (const char* path, struct stat64* st), path, (path, st))
BY_PATH(int, lstat, (const char* path, struct stat* st), path, (path, st))
BY_PATH(int, lstat64, (const char* path, struct stat64* st), path, (path, st))
BY_DIR_AND_PATH(int, fstatat, (int dirFd, const char* path, struct stat* st, int flags), dirFd, path, flags,
                (dirFd, path, st, flags))
BY_DIR_AND_PATH(int, fstatat64, (int dirFd, const char* path, struct stat64* st, int flags), dirFd, path, flags,
                (dirFd, path, st, flags))
BY_DIR_AND_PATH(int, statx, (int dirFd, const char* path, int flags, unsigned int mask, struct statx* st), dirFd,
                path, flags, (dirFd, path, flags, mask, st))
BY_DIR_AND_PATH(int, faccessat, (int dirFd, const char* path, int mode, int flags), dirFd, path, 0,
                (dirFd, path, mode, flags))
BY_FD(int, fstat, (int fd, struct stat* st), fd, (fd, st))
BY_FD(int, fstat64, (int fd, struct stat64* st), fd, (fd, st))
BY_PATH(int, statfs, (const char* path, struct statfs* st), path, (path, st))
BY_PATH(int, statfs64, (const char* path, struct statfs64* st), path, (path, st))
BY_FD(int, fstatfs, (int fd, struct statfs* st), fd, (fd, st))
BY_PATH(int, statvfs, (const char* path, struct statvfs* st), path, (path, st))
BY_PATH(int, statvfs64, (const char* path, struct statvfs64* st), path, (path, st))
BY_PATH(int, access, (const char* path, int mode), path, (path, mode))
BY_PATH(ssize_t, readlink, (const char* path, char* buffer, size_t size), path, (path, buffer, size))
BY_PATH(char*, realpath, (const char* path, char* resolved), path, (path, resolved))

// Reading and writing.
BY_FD(ssize_t, read, (int fd, void* buffer, size_t size), fd, (fd, buffer, size))
BY_FD(ssize_t, pread64, (int fd, void* buffer, size_t size, off64_t offset), fd, (fd, buffer, size, offset))
BY_FD(ssize_t, write, (int fd, const void* buffer, size_t size), fd, (fd, buffer, size))
BY_FD(ssize_t, pwrite64, (int fd, const void* buffer, size_t size, off64_t offset), fd, (fd, buffer, size, offset))
BY_FD(ssize_t, sendfile, (int out, int in, off_t* offset, size_t count), trackedFd(out) ? out : in,
      (out, in, offset, count))
BY_FD(int, fsync, (int fd), fd, (fd))
BY_FD(int, fdatasync, (int fd), fd, (fd))
BY_FD(int, ftruncate, (int fd, off_t length), fd, (fd, length))
BY_FD(int, ftruncate64, (int fd, off64_t length), fd, (fd, length))
BY_FD(int, fchmod, (int fd, mode_t mode), fd, (fd, mode))
BY_FD(int, futimens, (int fd, const struct timespec times[2]), fd, (fd, times))
BY_FD(int, flock, (int fd, int operation), fd, (fd, operation))

// Changing names.
BY_PATH(int, mkdir, (const char* path, mode_t mode), path, (path, mode))
BY_PATH(int, rmdir, (const char* path), path, (path))
BY_PATH(int, unlink, (const char* path), path, (path))
BY_DIR_AND_PATH(int, unlinkat, (int dirFd, const char* path, int flags), dirFd, path, 0, (dirFd, path, flags))
BY_PATH(int, rename, (const char* from, const char* to), below(from) ? from : to, (from, to))
BY_DIR_AND_PATH(int, renameat2, (int fromDir, const char* from, int toDir, const char* to, unsigned int flags),
                slowAt(fromDir, from) ? fromDir : toDir, slowAt(fromDir, from) ? from : to, 0,
                (fromDir, from, toDir, to, flags))
BY_PATH(int, link, (const char* from, const char* to), below(from) ? from : to, (from, to))
BY_PATH(int, symlink, (const char* target, const char* path), path, (target, path))
BY_PATH(int, chmod, (const char* path, mode_t mode), path, (path, mode))
BY_PATH(int, truncate64, (const char* path, off64_t length), path, (path, length))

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

// Opening.
int open(const char* path, int flags, ...)
{
    REAL(open);
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
    va_end(args);
    const bool slow = below(path);
    if (slow)
        slowDown();
    return opened(real(path, flags, mode), slow);
}
int open64(const char* path, int flags, ...)
{
    REAL(open64);
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
    va_end(args);
    const bool slow = below(path);
    if (slow)
        slowDown();
    return opened(real(path, flags, mode), slow);
}
int openat(int dirFd, const char* path, int flags, ...)
{
    REAL(openat);
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
    va_end(args);
    const bool slow = slowAt(dirFd, path);
    if (slow)
        slowDown();
    return opened(real(dirFd, path, flags, mode), slow);
}
int openat64(int dirFd, const char* path, int flags, ...)
{
    REAL(openat64);
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
    va_end(args);
    const bool slow = slowAt(dirFd, path);
    if (slow)
        slowDown();
    return opened(real(dirFd, path, flags, mode), slow);
}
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
    if (dir)
        track(dirfd(dir), false);
    return real(dir);
}
struct dirent* readdir(DIR* dir)
{
    REAL(readdir);
    if (dir)
        slowFd(dirfd(dir));
    return real(dir);
}
struct dirent64* readdir64(DIR* dir)
{
    REAL(readdir64);
    if (dir)
        slowFd(dirfd(dir));
    return real(dir);
}

// Looking at names.
int stat(const char* path, struct stat* st)
{
    REAL(stat);
    slowPath(path);
    return real(path, st);
}
int stat64(const char* path, struct stat64* st)
{
    REAL(stat64);
    slowPath(path);
    return real(path, st);
}
int lstat(const char* path, struct stat* st)
{
    REAL(lstat);
    slowPath(path);
    return real(path, st);
}
int lstat64(const char* path, struct stat64* st)
{
    REAL(lstat64);
    slowPath(path);
    return real(path, st);
}
int fstatat(int dirFd, const char* path, struct stat* st, int flags)
{
    REAL(fstatat);
    if (slowAt(dirFd, path) || ((flags & AT_EMPTY_PATH) && trackedFd(dirFd)))
        slowDown();
    return real(dirFd, path, st, flags);
}
int fstatat64(int dirFd, const char* path, struct stat64* st, int flags)
{
    REAL(fstatat64);
    if (slowAt(dirFd, path) || ((flags & AT_EMPTY_PATH) && trackedFd(dirFd)))
        slowDown();
    return real(dirFd, path, st, flags);
}
int statx(int dirFd, const char* path, int flags, unsigned int mask, struct statx* st)
{
    REAL(statx);
    if (slowAt(dirFd, path) || ((flags & AT_EMPTY_PATH) && trackedFd(dirFd)))
        slowDown();
    return real(dirFd, path, flags, mask, st);
}
int fstat(int fd, struct stat* st)
{
    REAL(fstat);
    slowFd(fd);
    return real(fd, st);
}
int fstat64(int fd, struct stat64* st)
{
    REAL(fstat64);
    slowFd(fd);
    return real(fd, st);
}
int statfs(const char* path, struct statfs* st)
{
    REAL(statfs);
    slowPath(path);
    return real(path, st);
}
int statfs64(const char* path, struct statfs64* st)
{
    REAL(statfs64);
    slowPath(path);
    return real(path, st);
}
int fstatfs(int fd, struct statfs* st)
{
    REAL(fstatfs);
    slowFd(fd);
    return real(fd, st);
}
int statvfs(const char* path, struct statvfs* st)
{
    REAL(statvfs);
    slowPath(path);
    return real(path, st);
}
int statvfs64(const char* path, struct statvfs64* st)
{
    REAL(statvfs64);
    slowPath(path);
    return real(path, st);
}
int access(const char* path, int mode)
{
    REAL(access);
    slowPath(path);
    return real(path, mode);
}
int faccessat(int dirFd, const char* path, int mode, int flags)
{
    REAL(faccessat);
    if (slowAt(dirFd, path))
        slowDown();
    return real(dirFd, path, mode, flags);
}
ssize_t readlink(const char* path, char* buffer, size_t size)
{
    REAL(readlink);
    slowPath(path);
    return real(path, buffer, size);
}
char* realpath(const char* path, char* resolved)
{
    REAL(realpath);
    slowPath(path);
    return real(path, resolved);
}

// Reading and writing.
ssize_t read(int fd, void* buffer, size_t size)
{
    REAL(read);
    slowFd(fd);
    return real(fd, buffer, size);
}
ssize_t pread64(int fd, void* buffer, size_t size, off64_t offset)
{
    REAL(pread64);
    slowFd(fd);
    return real(fd, buffer, size, offset);
}
ssize_t write(int fd, const void* buffer, size_t size)
{
    REAL(write);
    slowFd(fd);
    return real(fd, buffer, size);
}
ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset)
{
    REAL(pwrite64);
    slowFd(fd);
    return real(fd, buffer, size, offset);
}
ssize_t sendfile(int out, int in, off_t* offset, size_t count)
{
    REAL(sendfile);
    if (trackedFd(out) || trackedFd(in))
        slowFd(trackedFd(out) ? out : in);
    return real(out, in, offset, count);
}
int fsync(int fd)
{
    REAL(fsync);
    slowFd(fd);
    return real(fd);
}
int fdatasync(int fd)
{
    REAL(fdatasync);
    slowFd(fd);
    return real(fd);
}
int ftruncate(int fd, off_t length)
{
    REAL(ftruncate);
    slowFd(fd);
    return real(fd, length);
}
int ftruncate64(int fd, off64_t length)
{
    REAL(ftruncate64);
    slowFd(fd);
    return real(fd, length);
}
int fchmod(int fd, mode_t mode)
{
    REAL(fchmod);
    slowFd(fd);
    return real(fd, mode);
}
int futimens(int fd, const struct timespec times[2])
{
    REAL(futimens);
    slowFd(fd);
    return real(fd, times);
}
int flock(int fd, int operation)
{
    REAL(flock);
    slowFd(fd);
    return real(fd, operation);
}

// Changing names.
int mkdir(const char* path, mode_t mode)
{
    REAL(mkdir);
    slowPath(path);
    return real(path, mode);
}
int rmdir(const char* path)
{
    REAL(rmdir);
    slowPath(path);
    return real(path);
}
int unlink(const char* path)
{
    REAL(unlink);
    slowPath(path);
    return real(path);
}
int unlinkat(int dirFd, const char* path, int flags)
{
    REAL(unlinkat);
    if (slowAt(dirFd, path))
        slowDown();
    return real(dirFd, path, flags);
}
int rename(const char* from, const char* to)
{
    REAL(rename);
    if (below(from) || below(to))
        slowDown();
    return real(from, to);
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    REAL(renameat2);
    if (slowAt(fromDir, from) || slowAt(toDir, to))
        slowDown();
    return real(fromDir, from, toDir, to, flags);
}
int link(const char* from, const char* to)
{
    REAL(link);
    if (below(from) || below(to))
        slowDown();
    return real(from, to);
}
int symlink(const char* target, const char* path)
{
    REAL(symlink);
    slowPath(path);
    return real(target, path);
}
int chmod(const char* path, mode_t mode)
{
    REAL(chmod);
    slowPath(path);
    return real(path, mode);
}
int truncate64(const char* path, off64_t length)
{
    REAL(truncate64);
    slowPath(path);
    return real(path, length);
}


#include "fw/files/FileTimeGrain.h"

#include "fw/files/AtomicFile.h"
#include "fw/files/FileSystemKind.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

namespace fw {

namespace {

// FAT's two seconds, and one more for a clock that lags the one read here.
constexpr qint64 kCoarseWindowNs = 3'000'000'000;
// Never less than this on a fine-grained disk, whatever the tick.
constexpr qint64 kLeastFineWindowNs = 20'000'000;

std::atomic<qint64> g_clockShiftNs{0};

// The tick of the clock the kernel stamps files from.
qint64 kernelTickNs()
{
    struct timespec res {};
    if (::clock_getres(CLOCK_REALTIME_COARSE, &res) != 0)
        return kCoarseWindowNs;
    return qint64(res.tv_sec) * 1'000'000'000 + res.tv_nsec;
}

} // namespace

qint64 FileTimeWindowNs(const QString& path)
{
    struct statfs fs {};
    if (path.isEmpty() || ::statfs(QFile::encodeName(path).constData(), &fs) != 0 || !fskind::KeepsNanoseconds(long(fs.f_type)))
        return kCoarseWindowNs;
    // A write is stamped with the tick it falls in, which may lag the
    // clock read here by a tick: three ticks leave one to spare.
    static const qint64 tick = kernelTickNs();
    return std::min(kCoarseWindowNs, std::max(kLeastFineWindowNs, 3 * tick));
}

qint64 FileTimeMarginNs(const QString& path) { return std::min<qint64>(FileTimeWindowNs(path), 1'000'000'000); }

qint64 ClockNowNs()
{
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec + g_clockShiftNs.load(std::memory_order_relaxed);
}

qint64 DiskNowNs(const QString& folder)
{
    static std::atomic<unsigned> counter{0};
    const QByteArray probe = QFile::encodeName(folder) + '/' + kTransientPrefix + "clock-" +
                             QByteArray::number(qint64(::getpid())) + '-' + QByteArray::number(counter++);
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    struct stat st {};
    const bool read = ::fstat(fd, &st) == 0;
    ::close(fd);
    ::unlink(probe.constData());
    if (!read)
        return 0;
    return qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

void SetClockShiftForTesting(qint64 ns) { g_clockShiftNs.store(ns, std::memory_order_relaxed); }

} // namespace fw

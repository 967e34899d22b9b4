#include "fw/files/FileTimeGrain.h"

#include "fw/files/FileSystemKind.h"

#include <QFile>

#include <algorithm>

#include <sys/vfs.h>
#include <time.h>

namespace fw {

namespace {

// FAT's two seconds, and one more for a clock that lags the one read here.
constexpr qint64 kCoarseWindowNs = 3'000'000'000;
// Never less than this on a fine-grained disk, whatever the tick.
constexpr qint64 kLeastFineWindowNs = 20'000'000;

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

} // namespace fw

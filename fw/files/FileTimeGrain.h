#pragma once
// How long after a write a file's modification time can still be given to
// another write: within that window a rewrite of the same size may leave
// the file's size and time as they were.
#include <QString>

namespace fw {

// For the file system that holds `path`, in nanoseconds, counted back from
// the moment the file's status was read: on a local file system that keeps
// times to the nanosecond (ext2/3/4, XFS, Btrfs, tmpfs, F2FS) the kernel
// stamps files from its clock tick, so a few ticks; on any other (FAT's
// two seconds, exFAT, FUSE, network shares, whose times may come from
// another machine's clock) three seconds. A path that cannot be asked
// about gets the three seconds.
qint64 FileTimeWindowNs(const QString& path);

// How much earlier than the time its disk gives a file written now
// (DiskNowNs) another write may still be stamped, in nanoseconds: on a disk
// that keeps nanoseconds FileTimeWindowNs, on any other a second, for a
// writer whose clock lags the disk's (another machine on a share). The
// disk's own grain is in its time already.
qint64 FileTimeMarginNs(const QString& path);

// The time (nanoseconds since the epoch) the disk of `folder` gives a file
// made there now, on the disk's own clock, whatever this machine's says: a
// share or a stick written by another machine may lag or lead ours by any
// amount. Read from a file made there and removed at once; every write
// there from then on gets this time or a later one. 0 where no file can
// be made there (a folder the editor cannot write is never saved into).
qint64 DiskNowNs(const QString& folder);

// This machine's clock (CLOCK_REALTIME), in nanoseconds since the epoch.
qint64 ClockNowNs();
// For tests: ClockNowNs runs `ns` ahead of the system's clock, as on a
// machine whose clock leads the disks it writes to.
void SetClockShiftForTesting(qint64 ns);

} // namespace fw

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

} // namespace fw

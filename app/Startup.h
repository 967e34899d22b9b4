#pragma once
// The start-up decisions of the application object that tests drive: the
// way to the module's disk and the command-line file.
#include "fw/sys/DiskAccess.h"

#include <QString>
#include <QStringList>

#include <functional>

// Which way this user reaches the module's disk; tests replace it.
struct CDiskAccessHooks {
    std::function<fw::DiskAccessWay()> accessWay;
};
// The hooks in force (the system's own until a test sets others).
CDiskAccessHooks& DiskAccessHooks();
void ResetDiskAccessHooks();

// True when the user may write the module's disk directly: effective user
// 0 or a member of the group "disk". Any other user writes it through the
// system's disk service; the editor never runs as root and never restarts
// itself to get the right.
bool IsUserAdministrator();
// Linux always counts as a system where writing the disk needs the right.
bool NeedsElevationForOs();
// Nothing to enable here: whether block devices can be opened for writing.
bool EnableManageVolumePrivilege();
// Start-up notes which way applies (NotedDiskAccess gives it afterwards).
fw::DiskAccessWay NoteDiskAccess();
fw::DiskAccessWay NotedDiskAccess();

// The file named on the command line (the first argument that is no
// option), made absolute against the working folder; empty when none.
QString CommandLineFileName(const QStringList& arguments);

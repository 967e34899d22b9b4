#pragma once
// The start-up decisions of the application object that tests drive: the
// administrator test, the elevated restart and the command-line file.
#include "fw/sys/Elevation.h"

#include <QString>
#include <QStringList>

#include <functional>

// What the elevated restart asks of the system; tests replace them.
struct CElevationHooks {
    std::function<bool()> isAdministrator;
    std::function<bool()> needsElevationForOs;
    std::function<fw::LaunchResult(const QString& program, const QStringList& arguments)> launch;
};
// The hooks in force (the system's own until a test sets others).
CElevationHooks& ElevationHooks();
void ResetElevationHooks();

// True when the user may write the module's disk: effective user 0 or a
// member of the group "disk".
bool IsUserAdministrator();
// Linux always counts as a system where writing the disk needs the right.
bool NeedsElevationForOs();
// Nothing to enable here: whether block devices can be opened for writing.
bool EnableManageVolumePrivilege();
// Starts the program again with the right, `fileName` as its one argument
// (none when empty); true when that instance was started, so this one ends.
bool RelaunchAsAdministrator(const QString& fileName);

// The file named on the command line (the first argument that is no
// option), made absolute against the working folder; empty when none.
QString CommandLineFileName(const QStringList& arguments);

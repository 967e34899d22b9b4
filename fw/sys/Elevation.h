#pragma once
// The right to write the module's block device, and a restart of the
// program with it.
#include <QString>
#include <QStringList>

namespace fw {

// True when this process may open block devices for writing: effective
// user id 0, or a member of the group "disk".
bool IsBlockDeviceWriter();

enum class LaunchResult {
    Started, // the elevated program runs
    Refused, // the user declined, or was not allowed
    Failed,  // it could not be started at all
};

// Starts `program` with `arguments` (each one argument, never split) as the
// administrator through pkexec, keeping the display environment. Returns
// once the program runs or the attempt has ended; the program is not waited
// for after it started.
LaunchResult LaunchElevated(const QString& program, const QStringList& arguments);

// The "NAME=value" settings of the display environment that an elevated
// program needs to open its windows on the user's display.
QStringList DisplayEnvironment();

} // namespace fw

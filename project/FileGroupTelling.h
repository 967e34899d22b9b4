#pragma once
// The user's side of the recovery of changes of several files at once
// (fw::FileGroup): what it did, told in output lines, and the folders a
// group found in a working copy may touch.
#include "fw/files/FileGroup.h"

#include <QString>

// One output line for what a recovery did with a group; the application
// object installs it as the recoveries' teller.
void TellFileGroupOutcome(const fw::FileGroupOutcome& outcome);

// The working copy `copy` and every folder below it, and the per-user font
// folder (a module font slot's two copies are one group).
fw::FileGroupScope WorkingCopyGroupScope(const QString& copy);

// The project's font folder and the per-user one: the folders a font run
// or a module font slot's two copies touch.
fw::FileGroupScope FontFolderGroupScope(const QString& projectFontFolder, const QString& userFontFolder);

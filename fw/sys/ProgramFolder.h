#pragma once
// Where the program's own files and the user's files are.
//
// The program ships files it only reads (keyboard pictures, the default
// "config.ini", ...) in its data folder and loads libsectorpress.so from
// its library folder. Both are found relative to the program file: in an
// installed tree "<prefix>/bin/velquin" they are "<prefix>/share/velquin/"
// and "<prefix>/lib/velquin/"; in a build tree they are the program's own
// folder. What the program writes for the user lives in the per-user
// configuration folder, never beside the program.
#include <QString>

namespace fw {

// The folder of the running program file, absolute, ending in "/".
QString ProgramFolder();

// Points ProgramFolder() at another folder (tests); an empty path restores
// the program's own folder.
void SetProgramFolder(const QString& folder);

// True when the program runs from an installed tree: its folder is a "bin"
// folder with the installed data folder beside it.
bool IsInstalledProgram();

// The program's data folder and library folder, ending in "/".
QString ProgramDataFolder();
QString ProgramLibraryFolder();

// "$XDG_CONFIG_HOME/Quorel/Quorel Velquin/" (QStandardPaths'
// AppConfigLocation of the program's organization and name), ending in
// "/"; made when it is missing.
QString UserConfigFolder();

} // namespace fw

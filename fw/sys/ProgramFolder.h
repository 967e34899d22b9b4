#pragma once
#include <QString>

namespace fw {

// The folder of the running program file, absolute, ending in "/": where
// the editor keeps "config.ini", "data.bin", "History.log" and its data.
QString ProgramFolder();

// Points ProgramFolder() at another folder (tests); an empty path restores
// the program's own folder.
void SetProgramFolder(const QString& folder);

} // namespace fw

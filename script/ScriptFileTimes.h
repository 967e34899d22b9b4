#pragma once
// "Modbus.xml" is what the module runs, "Script.xml" what the editor last
// saved; the compile says so when the script was saved after the export it
// copies, by the two files' modification times. This keeps their order
// whatever step the file system's clock takes: after an export (or a change
// written into both) the script is not the newer, after a save alone it is.
#include <QString>

// Sets the time of `modbus` where the order is not yet as asked; nothing
// when either file is missing.
void KeepScriptFileTimes(const QString& script, const QString& modbus, bool scriptNewer);

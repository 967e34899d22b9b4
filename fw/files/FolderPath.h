#pragma once
// Making a folder path level by level.
#include <QString>

namespace fw {

// Creates every missing folder of the "/"-separated path, level by level;
// false for a path without "/" or when a level cannot be made.
bool CreateFolderPath(const QString& path);

} // namespace fw

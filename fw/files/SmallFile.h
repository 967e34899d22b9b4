#pragma once
// Reading a small file that comes from a folder the program does not
// control (a project folder): never through a symbolic link, never waiting
// on a FIFO or a device, never more than the caller can use.
#include <QByteArray>
#include <QString>

namespace fw {

// Reads the file `path` whole when it is a regular file of at most
// `largest` bytes; false (and `bytes` empty) for anything else: missing,
// a link, a folder, a FIFO, a device, longer, or unreadable.
bool ReadSmallRegularFile(const QString& path, qint64 largest, QByteArray* bytes);

} // namespace fw

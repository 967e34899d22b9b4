#pragma once
// Replacing a file without ever leaving a half-written one in its place: the
// new bytes go to a temporary file in the same folder, which is then renamed
// over the old file, so a reader sees either the old or the new content.
#include <QByteArray>
#include <QString>

namespace fw {

// Writes `bytes` as the file `path`, replacing an existing file. Fails (and
// leaves an existing file untouched) when the folder is missing or not
// writable, when an existing file is read-only, or when a write fails.
bool WriteFileAtomic(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Copies the file `source` to `destination` the same way; the copy keeps the
// source's permission bits and modification time. An existing destination
// that is a symbolic link is replaced by the file, never written through.
bool CopyFileAtomic(const QString& source, const QString& destination, QString* error = nullptr);

} // namespace fw

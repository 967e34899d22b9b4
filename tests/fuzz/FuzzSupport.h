#pragma once
// What every fuzz target shares: a headless application in a private home
// folder (no input can reach the user's settings or files), and a scratch
// folder emptied for each input, where the targets lay out the files their
// readers open.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Sets up the home folder, the application and a dialog hook that answers
// every message box with OK, once per process; every target calls it first.
void Setup();

// The process's scratch folder, emptied and made again: an absolute path
// ending in "/".
QString FreshFolder();

// The input as bytes.
inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Writes a whole file (its folders made); aborts when it cannot, as the
// target then tests nothing.
void WriteFile(const QString& path, const QByteArray& bytes);
// A whole file; empty when it cannot be read.
QByteArray ReadFile(const QString& path);

// Splits an input into parts at each occurrence of the separator (the
// first part comes before it); at most `parts` parts, the last one taking
// the rest.
QList<QByteArray> Split(const QByteArray& input, const QByteArray& separator, int parts);

} // namespace fuzz

#pragma once
// Comparing two files byte for byte.
#include <QByteArray>
#include <QString>

#include "fw/files/OpenFolder.h"

namespace fw {

// True when both are regular files with the same bytes. Reads both through
// one buffer that the calling thread keeps for its next comparisons, and
// stops at the first difference.
bool SameFileContents(const QString& a, const QString& b);

// SameFileContents for many pairs that go folder after folder: the folders
// of the last pair stay open for the next. One object per thread.
class FileComparer {
public:
    FileComparer() = default;
    FileComparer(const FileComparer&) = delete;
    FileComparer& operator=(const FileComparer&) = delete;
    bool Same(const QString& a, const QString& b);

private:
    LastOpenFolder m_a, m_b;
};

} // namespace fw

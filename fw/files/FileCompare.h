#pragma once
// Comparing two files byte for byte.
#include <QString>

namespace fw {

// True when both are regular files with the same bytes. Reads both through
// one buffer that the calling thread keeps for its next comparisons, and
// stops at the first difference.
bool SameFileContents(const QString& a, const QString& b);

} // namespace fw

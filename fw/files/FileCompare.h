#pragma once
// Comparing two files byte for byte.
#include <QByteArray>
#include <QString>

#include "fw/files/OpenFolder.h"

#include <sys/stat.h>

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
    // With `hashing`, where the two hold the same bytes and the time of
    // either is hashing->fromNs or later (nanoseconds since the epoch),
    // hashing->sha1 gets the SHA-1 of those bytes and statusA and statusB
    // the statuses of the two, where each showed the same kind, size, time
    // and inode after it was read as before; else sha1 stays empty.
    struct Hashing {
        qint64 fromNs = 0;
        QByteArray sha1;
        struct stat statusA {}, statusB {};
    };
    bool Same(const QString& a, const QString& b, Hashing* hashing = nullptr);

private:
    LastOpenFolder m_a, m_b;
};

} // namespace fw

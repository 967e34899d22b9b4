#pragma once
// Which folder a path names: its device and inode and its real path (every
// symbolic link on the way resolved). A folder moved, renamed, deleted,
// replaced by another or by a link, or gone with its disk, no longer has
// the identity it had under that path.
#include <QString>

namespace fw {

struct FolderIdentity {
    qulonglong device = 0;
    qulonglong inode = 0;
    QString realPath;

    bool IsValid() const { return !realPath.isEmpty(); }
    // The identity of the folder `folder` names; invalid when it names no
    // folder, or a symbolic link.
    static FolderIdentity Of(const QString& folder);
};

// kNoReason (0) when `folder` still names the folder `identity` was taken
// of; else why not: ENOENT (nothing there), kReasonSymbolicLink (a link
// stands there, or the path now leads through one elsewhere),
// kReasonNotAFolder, kReasonNotTheSameFolder (another folder stands there),
// or the errno of a look that failed.
int WhyNotTheSameFolder(const QString& folder, const FolderIdentity& identity);

} // namespace fw

#pragma once
// Why a file operation failed, as a number that travels with the failure up
// to the line a caller makes of it: an errno value, or one of the reasons
// below that the system has no number for. The line's maker looks the
// number up; the layer itself makes no text of it.
//
// The operations of this layer tell the captures that live on their thread
// (FileFailureCapture) of each failure they report, so that a caller far
// above (a save that went through a tree writer, a page writer, a font
// writer) learns the reason of the first one without every layer between
// carrying it.
#include <QByteArray>
#include <QString>

#include <vector>

namespace fw {

enum FileFailureReason : int {
    kNoReason = 0,
    // Errno values are positive; these are not.
    kReasonSymbolicLink = -1,    // a symbolic link stands where a file or folder belongs
    kReasonNotAFolder = -2,      // something other than a folder stands where a folder belongs
    kReasonReadOnlyFile = -3,    // the file has no write bit
    kReasonNotAPlainFile = -4,   // a device, pipe or socket stands where a file belongs
    kReasonNotTheSameFolder = -5, // another folder stands where the one in use was
    kReasonNotFlushed = -6,       // a flush to the disk failed, and the system told no reason
    kReasonUntold = -7            // a call failed, and the system told no reason
};

// The reason of a call that just failed, from the errno it left (read at
// once, before any other call): `untold` where it left none, so that a
// failure never goes on without a reason.
inline int ReasonOfFailure(int error, int untold = kReasonUntold) { return error > 0 ? error : untold; }
// The reason a line of a failure gives: `reason`, or kReasonUntold where
// nothing told one.
inline int ToldReason(int reason) { return reason == kNoReason ? kReasonUntold : reason; }

// The text of an errno value in the user's language, through the writer
// the program installs; without one the system's own text. Empty for
// kNoReason and for the reasons above but the two the system told nothing
// of (kReasonNotFlushed, kReasonUntold), which have texts of their own.
QString SystemReasonText(int error);
// The system's own text of an errno value, whatever writer is installed.
QString SystemsOwnReasonText(int error);
// The writer the program installs; nullptr goes back to the system's texts.
using SystemReasonWriter = QString (*)(int error);
void SetSystemReasonWriter(SystemReasonWriter writer);

// Why a file that could not be opened or read whole for reading cannot be
// (an errno value): the file is opened once more to learn it; EIO where it
// opens as a plain file now, EISDIR for a folder.
int ReadFailureReason(const QString& path);

// Reads the file `path` whole into `bytes`: kNoReason, or the errno of the
// failure (ReadFailureReason where the read fails after the open). The
// bytes are left empty on a failure.
int ReadWholeFile(const QString& path, QByteArray* bytes);

// For tests: from now on each read of ReadWholeFile, each LookUpFailure,
// each copy by CopyFileAtomic or a NewFileCopier, each comparison of file
// contents and each listing by a CopyFolder into a folder that exists, of
// a path that ends in `suffix`, fails with `error` (a comparison finds the
// files unequal),
// as a read and a look-up on a disk taken away do (the copy of a project
// into a new working copy reads on); an error of 0 ends it.
void FailReadsForTests(const QString& suffix, int error);
// The error FailReadsForTests set for `path`; 0 for any other path. The
// readers above ask it before they read.
int ReadFailureSetForTests(const QString& path);

// The errno of a look-up of `path` (through links) that failed for another
// reason than nothing being there: a read error of the disk (EIO), no right
// to look (EACCES), a loop of links (ELOOP). 0 where the look-up succeeds or
// finds nothing there (ENOENT, ENOTDIR): a file that cannot be looked at is
// not a missing file.
int LookUpFailure(const QString& path);
// The same from the one look, and in *isFile whether it found a plain file
// there (through links); false where it failed or found nothing.
int LookUpFailure(const QString& path, bool* isFile);

// Whether an entry that could not be deleted (`reason` the errno of the
// attempt) is held by a program: busy (a mount point, a program's text), or
// locked by another process.
bool IsHeldByAProgram(const QString& path, int reason);

// The first failure told on this thread while the object lives; captures
// nest, and each keeps the first one told after it was made.
class FileFailureCapture {
public:
    FileFailureCapture();
    ~FileFailureCapture();
    FileFailureCapture(const FileFailureCapture&) = delete;
    FileFailureCapture& operator=(const FileFailureCapture&) = delete;

    bool Failed() const { return m_reason != kNoReason; }
    // The path the failure was about, as the operation named it.
    const QString& Path() const { return m_path; }
    int Reason() const { return m_reason; }
    // Forgets what was told, to capture the next failure.
    void Clear();

private:
    friend void NoteFileFailure(const QString& path, int reason);
    QString m_path;
    int m_reason = kNoReason;
};

// Tells the captures of this thread of a failure; kNoReason tells nothing.
// The operations of this layer do it; a caller that finds a failure of its
// own (a folder that is no longer the one it made) may too.
void NoteFileFailure(const QString& path, int reason);

} // namespace fw

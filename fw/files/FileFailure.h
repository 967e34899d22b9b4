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
    kReasonNotTheSameFolder = -5 // another folder stands where the one in use was
};

// The system's own text of an errno value; empty for kNoReason and for the
// reasons above.
QString SystemReasonText(int error);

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

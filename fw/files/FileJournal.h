#pragma once
// What every journal of this program has in common: the line that names
// its writer (machine and user), the form its names take in a line, and the
// careful read of a journal file. A journal is carried out only by the user
// on the machine that wrote it, and only while no one else can have changed
// it: a plain file of this user, with one name, that no other user may
// write. Journals are written so (WriteJournalFile).
#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/stat.h>

namespace fw {

// The writer of a journal written now: "writer <machine> <user>".
QByteArray JournalWriterLine();
// Whether `line` is the writer line this program writes now.
bool IsOwnJournalWriterLine(const QByteArray& line);

// A name or path as one word of a journal line, and back.
QByteArray JournalWord(const QString& text);
QString FromJournalWord(const QByteArray& word);

// Why a file that a journal is, or that a journal puts in place, may not be
// trusted.
enum class OwnFileProblem {
    None,
    Missing,        // nothing of that name
    Link,           // a symbolic link
    NoPlainFile,    // a folder, a FIFO, a device
    OtherUser,      // another user's
    OtherNames,     // it has other names (hard links)
    OthersCanWrite, // writable by others: for a journal by its group or by all, for another file by all
    TooLarge,       // larger than any journal
    Unreadable,
};
// The problem of the file whose status (never through a link) is `st`;
// `groupMayWrite`: its group may write it (a file the user's umask lets the
// group write, such as a replaced file that was so).
// On a file system whose owner and modes are fixed by its mount (FAT,
// exFAT, NTFS, a FUSE block device: every file shows the mount's owner and
// modes, 0777 under "umask=000"), they tell nothing of who wrote a file:
// there the mount's owner counts as this user and no mode as writable by
// others, and a journal is judged by what such a file system can hold.
OwnFileProblem OwnFileProblemOf(const struct stat& st, bool groupMayWrite);

// Whether the owner and modes of the files of the file system `device`
// (a st_dev) are fixed by its mount, as its type in the mount table tells.
bool OwnerAndModesFixedByMount(dev_t device);
// Whether `st` counts as this user's: its owner is this user, or the file
// system fixes every owner (OwnerAndModesFixedByMount).
bool IsThisUsersEntry(const struct stat& st);
// The number of the user who owns the entry `path` (never through a
// link) when it does not count as this user's (IsThisUsersEntry); -1 when
// it does, or when it cannot be looked at.
qint64 OtherOwnerOf(const QString& path);
// The login name of the user `uid`; empty when the system knows none.
QString UserName(qint64 uid);
// Whether the folder lies on a file system whose owner and modes are
// fixed by its mount (a stick): there anyone may have written what it holds.
bool FolderKeepsNoPermissions(const QString& folder);
// Whether others may write the entry of `st` by `bits` (S_IWOTH, S_IWGRP):
// never on a file system that fixes every mode.
bool OthersMayWrite(const struct stat& st, mode_t bits);

// Writes `bytes` as the journal `path` as WriteFileAtomic would, readable
// and writable by this user alone, whatever the umask.
bool WriteJournalFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Reads the journal `path` when it is a plain file of this user (never
// through a link), with one name only, that no other user may write, and of
// a size a journal can have; false otherwise.
bool ReadOwnJournal(const QString& path, QByteArray* bytes);

// Reads a journal one line at a time, so that a file that only looks like
// one costs no more than its first line: it is opened as ReadOwnJournal
// opens it (no larger than `largest`), and its first line must be one of
// `heads` before anything further is read.
class JournalLineReader {
public:
    enum class Open {
        OwnOnly,      // only a journal ReadOwnJournal would read
        AnyPlainFile, // also one of another user, with other names or that others can write, so
                      // that what it says can be told (never to carry it out)
    };
    JournalLineReader(const QString& path, const QList<QByteArray>& heads, qint64 largest,
                      Open open = Open::OwnOnly);
    ~JournalLineReader();
    JournalLineReader(const JournalLineReader&) = delete;
    JournalLineReader& operator=(const JournalLineReader&) = delete;

    // A plain file of this user, of a size a journal can have, whose first
    // line is the head.
    bool IsJournal() const { return m_fd >= 0; }
    // Why the file is not a journal ReadOwnJournal would read (None when
    // it is one); with Open::AnyPlainFile it may be read all the same.
    OwnFileProblem Problem() const { return m_problem; }
    // The head its first line is.
    const QByteArray& Head() const { return m_head; }
    // The file system the file lies on (its st_dev); 0 when it was not
    // opened.
    dev_t Device() const { return m_device; }
    // The next line, without its line end; false at the end of the file,
    // and when what is left is no line (longer than any line of a journal,
    // or without its line end).
    bool Next(QByteArray* line);
    // Whether the file ended right after a line end.
    bool AtWholeEnd() const { return m_whole; }

private:
    bool fill();

    int m_fd = -1;
    dev_t m_device = 0;
    OwnFileProblem m_problem = OwnFileProblem::None;
    QByteArray m_head;
    QByteArray m_buffer;
    qsizetype m_start = 0;
    bool m_eof = false;
    bool m_failed = false;
    bool m_whole = false;
};

} // namespace fw

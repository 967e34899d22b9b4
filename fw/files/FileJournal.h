#pragma once
// What every journal of this program has in common: the line that names
// its writer (machine and user), the form its names take in a line, and the
// careful read of a journal file. A journal is carried out only by the user
// on the machine that wrote it; one found anywhere else (a folder copied or
// unpacked from an archive) is refused.
#include <QByteArray>
#include <QString>

namespace fw {

// The writer of a journal written now: "writer <machine> <user>".
QByteArray JournalWriterLine();
// Whether `line` is the writer line this program writes now.
bool IsOwnJournalWriterLine(const QByteArray& line);

// A name or path as one word of a journal line, and back.
QByteArray JournalWord(const QString& text);
QString FromJournalWord(const QByteArray& word);

// Reads the journal `path` when it is a plain file of this user (never
// through a link), with one name only and of a size a journal can have;
// false otherwise.
bool ReadOwnJournal(const QString& path, QByteArray* bytes);

// Reads a journal one line at a time, so that a file that only looks like
// one costs no more than its first line: it is opened as ReadOwnJournal
// opens it (no larger than `largest`), and its first line must be `head`
// before anything further is read.
class JournalLineReader {
public:
    JournalLineReader(const QString& path, const QByteArray& head, qint64 largest);
    ~JournalLineReader();
    JournalLineReader(const JournalLineReader&) = delete;
    JournalLineReader& operator=(const JournalLineReader&) = delete;

    // A plain file of this user, of a size a journal can have, whose first
    // line is the head.
    bool IsJournal() const { return m_fd >= 0; }
    // The next line, without its line end; false at the end of the file,
    // and when what is left is no line (longer than any line of a journal,
    // or without its line end).
    bool Next(QByteArray* line);
    // Whether the file ended right after a line end.
    bool AtWholeEnd() const { return m_whole; }

private:
    bool fill();

    int m_fd = -1;
    QByteArray m_buffer;
    qsizetype m_start = 0;
    bool m_eof = false;
    bool m_failed = false;
    bool m_whole = false;
};

} // namespace fw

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

} // namespace fw

#pragma once
// The VP export's file: a table of texts as comma-separated values in
// UTF-16LE with a byte-order mark. Cells holding a comma or a double quote
// are enclosed in double quotes, with each double quote inside doubled; no
// other character (line breaks included) causes quoting. Every row ends
// with CR LF; rows need not have the same number of cells.
#include <QList>
#include <QString>
#include <QStringList>

// True when the path is longer than 3 characters and ends exactly with
// ".csv" (an upper-case ending does not count).
bool IsCsvPath(const QString& path);

// The file's bytes for the rows.
QByteArray CsvFileBytes(const QList<QStringList>& rows);

// Writes the rows to the path, replacing an existing file atomically: 0 when
// written; -1 when the path is no CSV path or the file cannot be written, in
// which case no file is touched (and, for a file that cannot be written,
// *error says why).
int WriteCsvFile(const QString& path, const QList<QStringList>& rows, QString* error = nullptr);

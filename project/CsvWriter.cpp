/*
 * Turns rows of text into one block of bytes and writes it in a single replacement. WriteCsvFile
 * tests the path before anything is built, CsvFileBytes joins cells and rows, and appendCell
 * decides the quoting cell by cell.
 */
#include "project/CsvWriter.h"

#include "fw/files/AtomicFile.h"
#include "fw/text/CodePage.h"

namespace {

void appendCell(QString& out, const QString& cell)
{
    const bool hasQuote = cell.contains(u'"');
    if (!hasQuote && !cell.contains(u',')) {
        out += cell;
        return;
    }
    out += u'"';
    if (hasQuote) {
        QString doubled = cell;
        // Doubling comes before the enclosing quotes are added, so a"b becomes "a""b".
        doubled.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        out += doubled;
    } else {
        out += cell;
    }
    out += u'"';
}

} // namespace

bool IsCsvPath(const QString& path) { return path.size() > 3 && path.endsWith(QStringLiteral(".csv")); }

QByteArray CsvFileBytes(const QList<QStringList>& rows)
{
    QString text;
    // Added as a character, the mark is encoded with the text and becomes the bytes FF FE.
    text += QChar(0xFEFF);
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += u',';
            appendCell(text, row.at(i));
        }
        text += QStringLiteral("\r\n");
    }
    return fw::ToUtf16Le(text);
}

int WriteCsvFile(const QString& path, const QList<QStringList>& rows, QString* error)
{
    if (!IsCsvPath(path))
        return -1;
    return fw::WriteFileAtomic(path, CsvFileBytes(rows), error) ? 0 : -1;
}

#pragma once
// INI files with the semantics of the Windows profile functions, which the
// original program used for its settings files.
//
// Reading:
//  - A line whose first non-blank character is "[" starts a section; its
//    name runs to the first "]" (to the end of the line when there is none).
//    A line whose first non-blank character is ";" is a comment. Any other
//    line holding "=" is an entry: the key is the text before the first
//    "=", the value the text after it. Other lines are kept but mean nothing.
//  - Blanks (spaces and tabs) around section names, keys and values are
//    ignored; a value enclosed in a matching pair of double or single
//    quotes loses the quotes.
//  - Section names and keys compare case-insensitively. The first section of
//    a name is the one that counts, and in it the first entry of a key.
//    Entries before the first section belong to no section.
//
// Writing changes as little as possible and keeps every other line byte for
// byte (comments, blank and unknown lines, line ends, a byte-order mark):
//  - an existing entry keeps its line up to the blanks after "="; only the
//    value is replaced;
//  - a missing key is added after the last entry of its section (right after
//    the section line when it has none);
//  - a missing section is added at the end of the file, with the key.
//  New lines use the file's own line end (CR LF for a new file).
//
// Encoding: files are 8-bit text. A line that is valid UTF-8 is read as
// UTF-8; any other line is read in the code page of the original's files
// (kAnsiCodePage), so legacy files keep their characters. Text written is
// UTF-8. A file that starts with the UTF-16LE byte-order mark is read and
// written as UTF-16LE, as the Windows functions did. A UTF-8 byte-order mark
// is skipped on reading and kept.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace fw {

class IniFile {
public:
    IniFile() = default;
    // Parses the bytes of a file.
    explicit IniFile(const QByteArray& bytes);

    // Reads the file anew. A missing file gives an empty one and true; a file
    // that exists but cannot be read gives false (and an empty one).
    bool Load(const QString& path, QString* error = nullptr);
    // Writes the file through an atomic replacement.
    bool Save(const QString& path, QString* error = nullptr) const;
    // The file's bytes.
    QByteArray ToBytes() const;

    // The value of the key in the first section of that name.
    std::optional<QString> Value(const QString& section, const QString& key) const;

    // Sets the key's value. False, and nothing changed, when the names are
    // empty, when a name or the value holds a line break, when the key holds
    // "=" or starts with "[" or ";", or when the section name holds "]":
    // such texts would not read back as written, or would change other keys.
    bool SetValue(const QString& section, const QString& key, const QString& value);

private:
    enum class Kind { Other, Section, Entry };
    struct Line {
        QByteArray content; // encoded, without the line end
        QByteArray end;     // encoded line end, empty on a last line without one
        Kind kind = Kind::Other;
        QString name;  // section name or key, trimmed
        QString value; // entry value, trimmed and unquoted
    };

    void parseBytes(const QByteArray& bytes);
    void classify(Line& line, bool first) const;
    QString decode(const QByteArray& content) const;
    QByteArray encode(const QString& text) const;
    int unitSize() const { return m_utf16 ? 2 : 1; }
    // The last line of a UTF-16 file cut inside its last unit.
    bool isCut(const Line& line) const { return m_utf16 && line.end.isEmpty() && line.content.size() % 2 != 0; }
    int findSection(const QString& name) const;
    void ensureLineEnd(int index);
    void insertLine(int index, const QString& text);

    bool m_utf16 = false;
    QByteArray m_newLineEnd; // line end for new lines, encoded
    QList<Line> m_lines;
};

// The profile functions on a file path; each call reads the file anew.

// The value of the key, or `defaultValue` with its trailing blanks removed
// when the key (or the file) is missing.
QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& defaultValue);

// The value of the key as a number (ProfileIntFromText), or the default when
// the key is missing or its value is empty.
unsigned ReadProfileInt(const QString& path, const QString& section, const QString& key, int defaultValue);

// Writes the value (see IniFile::SetValue), creating the file when missing;
// the folder must exist. False when the file cannot be read or written.
bool WriteProfileString(const QString& path, const QString& section, const QString& key, const QString& value);

// A profile value as a number, as the Windows profile reader converts it:
// an optional sign, then decimal digits up to the first other character,
// taken modulo 2^32 (so "-1" gives 0xFFFFFFFF). No digits give 0; there is
// no hexadecimal form ("0x10" gives 0).
unsigned ProfileIntFromText(const QString& text);

} // namespace fw

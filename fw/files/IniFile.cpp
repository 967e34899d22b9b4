/*
 * Splits a settings file into raw lines, reads a section header or an entry out of them, answers
 * lookups from the names read and edits the raw bytes, so that untouched lines go back as they
 * came. The encoding is settled before the split, because splitting, decoding and encoding depend
 * on it. New and changed lines are classified at once, which lets a lookup follow an edit on the
 * same object. The path-based functions at the end load a fresh object per call, and the writing
 * one replaces the file when its bytes would differ.
 */
#include "fw/files/IniFile.h"

#include "fw/base/LayerText.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/text/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace fw {

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

// A line feed is missing here because lines are split at it. A carriage return can still be left
// in a line that has no line feed after it, and is trimmed as a blank.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\v' || u == '\f';
}

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString trimTrailingBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && isBlank(text.at(end - 1)))
        --end;
    return text.left(end);
}

QString unquote(const QString& value)
{
    // The size test keeps a lone quote character from counting as both ends of a pair. One pair is
    // removed, so ""a"" becomes "a" with its inner quotes left.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool hasLineBreak(const QString& text) { return text.contains(u'\n') || text.contains(u'\r'); }

bool isAscii(const QByteArray& bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The i-th code unit of 8-bit (unit 1) or UTF-16LE (unit 2) bytes.
char16_t codeUnit(const QByteArray& bytes, qsizetype i, int unit)
{
    if (unit == 1)
        return static_cast<unsigned char>(bytes[i]);
    // The low byte comes first: 0x0D 0x00 gives a carriage return. The casts to unsigned char keep
    // bytes from 0x80 up from being sign-extended into the other half.
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
}

} // namespace

IniFile::IniFile(const QByteArray& bytes) { parseBytes(bytes); }

bool IniFile::Load(const QString& path, QString* error)
{
    m_lines.clear();
    m_utf16 = false;
    // parseBytes takes over a line end only while this is empty, so without the reset a second
    // Load would go on using the line end of the file before.
    m_newLineEnd.clear();
    QFile file(path);
    if (!file.exists()) {
        // Parsing no bytes still sets the default line end, so SetValue can build a new file from
        // here.
        parseBytes({});
        return true;
    }
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = TextOf(LayerText::CannotRead, {path, SystemReasonText(ReadFailureReason(path))});
        parseBytes({});
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = TextOf(LayerText::CannotRead, {path, SystemReasonText(ReadFailureReason(path))});
        parseBytes({});
        return false;
    }
    parseBytes(bytes);
    return true;
}

bool IniFile::Save(const QString& path, QString* error) const { return WriteFileAtomic(path, ToBytes(), error); }

QByteArray IniFile::ToBytes() const
{
    QByteArray out;
    for (const Line& line : m_lines) {
        out += line.content;
        out += line.end;
    }
    return out;
}

void IniFile::parseBytes(const QByteArray& bytes)
{
    m_lines.clear();
    // The mark is part of the first line's content and so returns to the file through ToBytes.
    // Fewer than two bytes count as 8-bit text.
    m_utf16 = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
              static_cast<unsigned char>(bytes[1]) == 0xFE;
    const int unit = unitSize();
    const qsizetype units = bytes.size() / unit;
    auto unitAt = [&](qsizetype i) { return codeUnit(bytes, i, unit); };

    qsizetype start = 0;
    for (qsizetype i = 0; i < units; ++i) {
        if (unitAt(i) != u'\n')
            continue;
        // Positions count units and are turned into bytes by the factor unit. For "a\r\n" the line
        // feed is at i = 2, so endStart is 1, the content "a", the end "\r\n" and the next start
        // 3. The test i > start keeps the look back inside the current line.
        const qsizetype endStart = (i > start && unitAt(i - 1) == u'\r') ? i - 1 : i;
        Line line;
        line.content = bytes.mid(start * unit, (endStart - start) * unit);
        line.end = bytes.mid(endStart * unit, (i + 1 - endStart) * unit);
        // The first line end found becomes the one for added lines; in a file with mixed ends the
        // existing lines keep their own.
        if (m_newLineEnd.isEmpty())
            m_newLineEnd = line.end;
        m_lines.append(line);
        start = i + 1;
    }
    // The rest, with an odd trailing byte of a UTF-16 file kept as it is.
    if (start * unit < bytes.size()) {
        Line line;
        line.content = bytes.mid(start * unit);
        m_lines.append(line);
    }
    if (m_newLineEnd.isEmpty())
        m_newLineEnd = encode(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        classify(m_lines[i], i == 0);
}

QString IniFile::decode(const QByteArray& content) const
{
    if (m_utf16)
        return FromUtf16Le(content);
    // The choice is made line by line, so one file can mix UTF-8 and code page lines. The
    // stateless decoder reports a sequence cut off at the end of the line as an error, which sends
    // that line to the code page too.
    if (isAscii(content))
        return QString::fromLatin1(content);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(content);
    if (!utf8.hasError())
        return text;
    return DecodeCodePage(content, kAnsiCodePage);
}

QByteArray IniFile::encode(const QString& text) const
{
    return m_utf16 ? ToUtf16Le(text) : text.toUtf8();
}

void IniFile::classify(Line& line, bool first) const
{
    QString text = decode(line.content);
    // The mark is dropped from the decoded text alone. Left there, it would be the first character
    // and hide a "[" or ";" behind it.
    if (first && text.startsWith(QChar(kByteOrderMark)))
        text.remove(0, 1);
    const QString t = trimBlanks(text);
    line.kind = Kind::Other;
    line.name.clear();
    line.value.clear();
    if (t.isEmpty() || t.front() == u';')
        return;
    if (t.front() == u'[') {
        // A line cut inside its last unit is no header: made whole, it
        // would name a section the file never had.
        if (isCut(line))
            return;
        const qsizetype close = t.indexOf(u']');
        line.kind = Kind::Section;
        // For "[ Main ] x" the name is "Main", and what follows the bracket is ignored. The count
        // close - 1 leaves out both brackets.
        line.name = trimBlanks(close < 0 ? t.mid(1) : t.mid(1, close - 1));
        return;
    }
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return;
    line.kind = Kind::Entry;
    line.name = trimBlanks(t.left(eq));
    // Blanks go before the quotes, so blanks inside quotes survive: from key = " a " the value is
    // a with a blank on both sides.
    line.value = unquote(trimBlanks(t.mid(eq + 1)));
}

int IniFile::findSection(const QString& name) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, name))
            return static_cast<int>(i);
    return -1;
}

std::optional<QString> IniFile::Value(const QString& section, const QString& key) const
{
    const QString sectionName = trimBlanks(section);
    const QString keyName = trimBlanks(key);
    const int header = findSection(sectionName);
    if (header < 0)
        return std::nullopt;
    // The search ends at the next header, so a second section of the same name is not consulted
    // even when the first lacks the key.
    for (qsizetype i = header + 1; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Kind::Section)
            break;
        if (line.kind == Kind::Entry && sameName(line.name, keyName))
            return line.value;
    }
    return std::nullopt;
}

void IniFile::ensureLineEnd(int index)
{
    // SetValue passes -1 when the file has no lines; there is nothing to end then.
    if (index < 0 || index >= m_lines.size() || !m_lines[index].end.isEmpty())
        return;
    // An odd trailing byte of a damaged UTF-16 file goes, so that the line
    // end and every line added after it stay aligned: half a unit holds no
    // character, the line was read without it, and a value is written back
    // as it was read.
    if (m_utf16 && m_lines[index].content.size() % 2 != 0)
        m_lines[index].content.chop(1);
    m_lines[index].end = m_newLineEnd;
}

void IniFile::insertLine(int index, const QString& text)
{
    Line line;
    line.content = encode(text);
    line.end = m_newLineEnd;
    classify(line, false);
    m_lines.insert(index, line);
}

bool IniFile::SetValue(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = trimBlanks(section);
    const QString keyName = trimBlanks(key);
    // The tests for empty names come first because front() needs a character to look at.
    if (sectionName.isEmpty() || keyName.isEmpty() || hasLineBreak(sectionName) || hasLineBreak(keyName) ||
        hasLineBreak(value) || sectionName.contains(u']') || keyName.contains(u'=') || keyName.front() == u'[' ||
        keyName.front() == u';')
        return false;

    const QString entryText = keyName + u'=' + value;
    const int header = findSection(sectionName);
    if (header < 0) {
        int at = static_cast<int>(m_lines.size());
        // A cut last line other than an entry stays last and cut, after the
        // new section: made whole, it could become a header that shadows it.
        if (at > 0 && isCut(m_lines[at - 1]) && m_lines[at - 1].kind != Kind::Entry) {
            --at;
            insertLine(at, u'[' + sectionName + u']');
            insertLine(at + 1, entryText);
            // The byte order mark stays at the start of the file.
            if (at == 0 && m_lines[2].content.startsWith("\xFF\xFE")) {
                // The two insertions moved the former first line to index 2. Its name and kind
                // were read without the mark, as were those of the new first line, so moving the
                // two bytes needs no new classification.
                m_lines[2].content.remove(0, 2);
                m_lines[0].content.prepend("\xFF\xFE");
            }
            return true;
        }
        ensureLineEnd(at - 1);
        insertLine(at, u'[' + sectionName + u']');
        insertLine(at + 1, entryText);
        return true;
    }

    // Starting at the header puts the key right below it in a section without entries. Otherwise
    // comments and blank lines that follow the last entry stay below the new one.
    int lastEntry = header;
    for (qsizetype i = header + 1; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        if (line.kind == Kind::Section)
            break;
        if (line.kind != Kind::Entry)
            continue;
        lastEntry = static_cast<int>(i);
        if (!sameName(line.name, keyName))
            continue;
        // Keep the line up to the blanks after the first "=". The raw units
        // are searched: "=", space and tab are never part of a UTF-8
        // sequence nor the trail byte of a legacy double-byte character.
        const int unit = unitSize();
        const qsizetype units = line.content.size() / unit;
        auto unitAt = [&](qsizetype k) { return codeUnit(line.content, k, unit); };
        qsizetype k = 0;
        while (k < units && unitAt(k) != u'=')
            ++k;
        // Steps over the "=", which an entry is known to hold. For "Key = old" k goes from 4 to 5
        // and past the blank to 6, so "Key = " is kept and the new value follows. Old quotes and
        // trailing blanks go with the old value.
        ++k;
        while (k < units && (unitAt(k) == u' ' || unitAt(k) == u'\t'))
            ++k;
        line.content = line.content.left(k * unit) + encode(value);
        classify(line, i == 0);
        return true;
    }
    // If the last entry ends the file without a line end, the new entry would run on in the same
    // line, as in "x=1y=2".
    ensureLineEnd(lastEntry);
    insertLine(lastEntry + 1, entryText);
    return true;
}

QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& defaultValue)
{
    IniFile file;
    // The result of Load is not needed: a file that cannot be read is empty afterwards, and the
    // lookup then leads to the default.
    file.Load(path);
    if (const auto value = file.Value(section, key))
        return *value;
    return trimTrailingBlanks(defaultValue);
}

unsigned ReadProfileInt(const QString& path, const QString& section, const QString& key, int defaultValue)
{
    IniFile file;
    file.Load(path);
    const auto value = file.Value(section, key);
    if (!value || value->isEmpty())
        return static_cast<unsigned>(defaultValue);
    return ProfileIntFromText(*value);
}

bool WriteProfileString(const QString& path, const QString& section, const QString& key, const QString& value)
{
    IniFile file;
    // Going on after a failed read would replace the existing file with one that holds just this
    // key.
    if (!file.Load(path))
        return false;
    const QByteArray before = file.ToBytes();
    if (!file.SetValue(section, key, value))
        return false;
    const QByteArray after = file.ToBytes();
    if (after == before && QFileInfo::exists(path))
        return true;
    return WriteFileAtomic(path, after);
}

unsigned ProfileIntFromText(const QString& text)
{
    const QString t = trimBlanks(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    unsigned result = 0;
    // Unsigned arithmetic wraps, which gives the modulo: "4294967297" ends as 1. For "-12ab" the
    // loop stops at "a" with 12, and the negation gives 4294967284.
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i)
        result = result * 10u + static_cast<unsigned>(t[i].unicode() - u'0');
    return negative ? 0u - result : result;
}

} // namespace fw

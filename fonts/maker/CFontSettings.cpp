/*
 * Turns font settings into "KEY=value" text and back, and moves that text to and from disk. Two
 * tables pair each key with a member pointer, and both the builder and the parser walk them, so
 * one table row covers an integer setting in both directions. The check flags and the face names
 * have their own code on each side, which must be kept in step. Parsing writes over the struct it
 * is given, so the caller's values stand wherever the text has no key.
 */
#include "fonts/maker/CFontSettings.h"

#include "app/core/OutputSink.h"
#include "app/core/TextTable.h"
#include "fw/files/AtomicFile.h"
#include "fw/text/CodePage.h"
#include "fw/text/StrToL.h"
#include "project/ProjectTexts.h"

#include <QFile>
#include <QList>

namespace {

constexpr int kSettingsCodePage = 936;

struct FaceKey {
    const char* suffix;
    int CFontFaceSettings::*field;
};
const FaceKey kFaceKeys[] = {
    {"SIZE", &CFontFaceSettings::size},         {"SCALEX", &CFontFaceSettings::scaleX},
    {"SCALEY", &CFontFaceSettings::scaleY},     {"SHIFTX", &CFontFaceSettings::shiftX},
    {"SHIFTY", &CFontFaceSettings::shiftY},     {"ITALIC", &CFontFaceSettings::italic},
    {"BOLD", &CFontFaceSettings::bold},         {"CENTERED", &CFontFaceSettings::centered},
    {"REVERSE", &CFontFaceSettings::reverse},   {"BOTTOMED", &CFontFaceSettings::bottomed},
};

struct NumberKey {
    const char* key;
    int CFontSettings::*field;
};
// The row order is the order of the lines in the file; parsing does not depend on it.
const NumberKey kNumberKeys[] = {
    {"WIDTH", &CFontSettings::width},
    {"HEIGHT", &CFontSettings::height},
    {"DW_DBCS_WIDTH", &CFontSettings::dbcsWidth},
    {"B_DBCS_WIDTH", &CFontSettings::dbcsWidthOn},
    {"B_AUTOSPAREINFO", &CFontSettings::autoSpareInfo},
    {"DW_BASELINE", &CFontSettings::baseline},
    {"B_BASELINE", &CFontSettings::baselineOn},
    {"B_ASCII", &CFontSettings::countryOn},
    {"DW_ASCII", &CFontSettings::countryRow},
    {"B_EXT", &CFontSettings::codePageOn},
    {"DW_EXT", &CFontSettings::codePageRow},
    {"B_DBCS", &CFontSettings::dbcsOn},
    {"DW_DBCS", &CFontSettings::dbcsRow},
};

// Both loops over these treat "1" as font1 and anything else as font3, so a further number would
// also need its own case there.
const char* kFaceNumbers[] = {"1", "3"};

QByteArray line(const QByteArray& key, const QByteArray& value) { return key + '=' + value + "\r\n"; }

} // namespace

QByteArray BuildFontSettings(const CFontSettings& s)
{
    QByteArray out = "[FONTEXT PROPERTY]\r\n";
    for (const NumberKey& k : kNumberKeys) {
        out += line(k.key, QByteArray::number(s.*(k.field)));
        // The flags have no table row, so their line is hung on the DW_DBCS row and vanishes if
        // that row does. Flags on, off, on, off, off give "10100".
        if (qstrcmp(k.key, "DW_DBCS") == 0) {
            QByteArray checks;
            for (bool c : s.dbcsChecks)
                checks += c ? '1' : '0';
            out += line("DW_DBCSCHK", checks);
        }
    }
    for (const char* n : kFaceNumbers) {
        const CFontFaceSettings& f = qstrcmp(n, "1") == 0 ? s.font1 : s.font3;
        const QByteArray prefix = QByteArray("FONT") + n + ' ';
        out += line(prefix + "NAME", fw::EncodeCodePage(f.name, kSettingsCodePage));
        for (const FaceKey& k : kFaceKeys)
            out += line(prefix + k.suffix, QByteArray::number(f.*(k.field)));
    }
    return out;
}

void ParseFontSettings(const QByteArray& bytes, CFontSettings* s)
{
    // The section heading needs no case of its own: it holds no '=' and is skipped like any such
    // line.
    for (QByteArray text : bytes.split('\n')) {
        while (text.endsWith('\r'))
            text.chop(1);
        // The first '=' splits the line, so a face name may contain another. In code page 936
        // second bytes start at 0x40, so neither '=' nor a line feed can be half of a character.
        const qsizetype eq = text.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = text.left(eq);
        const QByteArray value = text.mid(eq + 1);
        const int number = StrToL(value, 10);
        bool known = false;
        for (const NumberKey& k : kNumberKeys) {
            if (key == k.key) {
                // When a key occurs twice, the later line wins.
                s->*(k.field) = number;
                known = true;
            }
        }
        if (known)
            continue;
        if (key == "DW_DBCSCHK") {
            // A short value is filled with zeros on the left: "101" becomes "00101" and sets the
            // third and fifth flags. Characters after the fifth are ignored, and an empty value
            // clears all five.
            const QByteArray padded = value.rightJustified(5, '0');
            for (int i = 0; i < 5; ++i)
                s->dbcsChecks[static_cast<size_t>(i)] = padded.at(i) == '1';
            continue;
        }
        for (const char* n : kFaceNumbers) {
            CFontFaceSettings& f = qstrcmp(n, "1") == 0 ? s->font1 : s->font3;
            // The trailing space belongs to the prefix: "FONT1 SIZE" leaves "SIZE", while a key
            // starting with "FONT10" does not match.
            const QByteArray prefix = QByteArray("FONT") + n + ' ';
            if (!key.startsWith(prefix))
                continue;
            const QByteArray suffix = key.mid(prefix.size());
            if (suffix == "NAME")
                f.name = fw::DecodeCodePage(value, kSettingsCodePage);
            for (const FaceKey& k : kFaceKeys)
                if (suffix == k.suffix)
                    f.*(k.field) = number;
        }
    }
}

bool WriteFontSettingsFile(const QString& path, const CFontSettings& settings)
{
    return !path.isEmpty() && fw::WriteFileAtomic(path, BuildFontSettings(settings));
}

bool ReadFontSettingsFile(const QString& path, CFontSettings* settings)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > kMaxFontSettingsBytes) {
        PrintOutput(FillTextMarkers(UiTexts().Output(OutputText::FontSettingsTooLarge), {path}));
        return false;
    }
    // The read is capped as well, so a file that grew after the size check still cannot exceed the
    // limit.
    ParseFontSettings(file.read(kMaxFontSettingsBytes), settings);
    return true;
}

#pragma once
// The settings file of a user font, "%d.ini" in the project font folder:
// the options of the extended font builder, written as "[FONTEXT PROPERTY]"
// and "KEY=value" lines ending in CR LF, face names in code page 936.
#include <QString>

#include <array>

struct CFontFaceSettings {
    QString name = QStringLiteral("宋体");
    int size = 32;
    int scaleX = 0;
    int scaleY = 0;
    int shiftX = 0;
    int shiftY = 0;
    int italic = 0;
    int bold = 0;
    int centered = 0;
    int reverse = 0;
    int bottomed = 0;
    bool operator==(const CFontFaceSettings&) const = default;
};

// The defaults are those of a builder without a settings file.
struct CFontSettings {
    int width = 16;           // WIDTH
    int height = 32;          // HEIGHT
    int dbcsWidth = 32;       // DW_DBCS_WIDTH
    int dbcsWidthOn = 0;      // B_DBCS_WIDTH
    int autoSpareInfo = 0;    // B_AUTOSPAREINFO (the EXT file)
    int baseline = 28;        // DW_BASELINE
    int baselineOn = 1;       // B_BASELINE
    int countryOn = 1;        // B_ASCII
    int countryRow = 0;       // DW_ASCII
    int codePageOn = 0;       // B_EXT
    int codePageRow = 0;      // DW_EXT
    int dbcsOn = 0;           // B_DBCS
    int dbcsRow = 0;          // DW_DBCS
    std::array<bool, 5> dbcsChecks{}; // DW_DBCSCHK: GB2312, GBK, Big5, EUC-KR, Shift-JIS
    CFontFaceSettings font1;  // FONT1 ...
    CFontFaceSettings font3;  // FONT3 ...
    bool operator==(const CFontSettings&) const = default;
};

// Larger settings files are refused.
constexpr qint64 kMaxFontSettingsBytes = 64 * 1024;

// The file's bytes.
QByteArray BuildFontSettings(const CFontSettings& settings);
// Reads the bytes over the values: unknown keys are ignored, a missing key
// keeps its value, malformed numbers read 0.
void ParseFontSettings(const QByteArray& bytes, CFontSettings* settings);

// Writes the file whole (an existing good file is replaced only by a
// complete one); false when it cannot be written.
bool WriteFontSettingsFile(const QString& path, const CFontSettings& settings);
// False (values untouched) when the file is missing or cannot be read, and,
// with a message naming it, when it is larger than kMaxFontSettingsBytes.
bool ReadFontSettingsFile(const QString& path, CFontSettings* settings);

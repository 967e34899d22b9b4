#pragma once
// One-bit glyph bitmaps and metrics of a TrueType face, in the shape the
// Windows glyph-outline query delivers them (GetGlyphOutlineW with
// GGO_BITMAP and a transformation matrix), rendered by FreeType from a face
// that fontconfig finds by its Windows name.
//
// How the Windows metrics map to FreeType's (the one place that decides it;
// every pixel of a generated font follows from this table):
//
//   Windows                          here
//   lfHeight > 0 (cell height)       em size = lfHeight x unitsPerEm / (usWinAscent + usWinDescent)
//   lfHeight < 0 (character height)  em size = -lfHeight
//   lfHeight = 0                     em size = 12 pixels (the default height)
//   point size p (CreatePointFont)   lfHeight = -(p x 96 / 72), rounded half away (screen: 96 dpi)
//   tmAscent                         usWinAscent x scale, rounded to nearest
//   tmDescent                        usWinDescent x scale, rounded to nearest
//   tmHeight                         tmAscent + tmDescent
//     (no OS/2 table: hhea ascender and -descender stand in for usWinAscent, usWinDescent)
//   gmBlackBoxX, gmBlackBoxY         bitmap width and rows of the monochrome rendering (1 x 1 without ink)
//   gmptGlyphOrigin.x, .y            bitmap_left, bitmap_top (black box's top-left from the pen on the baseline, y up)
//   gmCellIncX, gmCellIncY           advance rounded to whole pixels (the transformed advance)
//   MAT2 eM11 eM12 eM21 eM22         FT_Matrix xx xy yx yy: both 16.16 fixed point, y up
//   lfWeight >= 600 without a bold style   FreeType's synthetic emboldening
//   lfItalic without an italic style       a shear of 0.2 (FreeType's oblique) before the matrix
//   GGO_BITMAP                       FT_LOAD_TARGET_MONO with hinting, FT_RENDER_MODE_MONO, outlines only
//   bitmap rows                      top row first, leftmost pixel in bit 7, each row padded to 32 bits
//   a character the face lacks       its glyph 0 (.notdef), as Windows draws the default glyph
//
// A GlyphFace is used by one thread at a time; faces on different threads
// are independent (each has its own FreeType library).
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace fw::gfx {

// The face asked for: the fields of a Windows LOGFONTW that matter here.
struct LogicalFont {
    QString face;
    int height = 0;   // lfHeight: > 0 cell height, < 0 character height, in pixels
    int weight = 400; // lfWeight
    bool italic = false;
};

// The Windows point-size font's lfHeight for p points on the screen.
int PointSizeToHeight(int points);

// GLYPHMETRICS.
struct GlyphMetrics {
    int blackBoxX = 0;
    int blackBoxY = 0;
    int originX = 0;
    int originY = 0;
    int cellIncX = 0;
    int cellIncY = 0;
};

// The part of TEXTMETRICW the font maker reads.
struct TextMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
};

// MAT2 in 16.16 fixed point.
struct FixedMatrix {
    int32_t m11 = 0x10000;
    int32_t m12 = 0;
    int32_t m21 = 0;
    int32_t m22 = 0x10000;
    bool operator==(const FixedMatrix&) const = default;
};

// The font file (and face index inside a collection) that fontconfig gives
// for a Windows face name: the name itself when installed, else the names
// that stand in for it on this system ("宋体" Noto Serif CJK SC, "微软雅黑"
// Noto Sans CJK SC, "Times New Roman" Liberation Serif, ...), else whatever
// fontconfig substitutes. Empty when fontconfig knows no font at all.
QString FindFontFile(const QString& face, int weight, bool italic, int* index);

// The scalable font families fontconfig knows, by the first name of each,
// sorted, without duplicates: what a face list offers.
QStringList InstalledFamilies();

// The family a face name is drawn with (the font FindFontFile gives): the
// name itself when an installed family carries it (any of its names, in
// any letter case), else the family of the stand-in; empty when fontconfig
// knows no font at all.
QString DrawnFamily(const QString& face);

// The family name of the first face of a font file; false (and `family`
// untouched) when the file is missing or no font.
bool ReadFontFamilyName(const QString& path, QString* family);

class GlyphFace {
public:
    static constexpr long kGdiError = -1;

    GlyphFace();
    ~GlyphFace();
    GlyphFace(const GlyphFace&) = delete;
    GlyphFace& operator=(const GlyphFace&) = delete;

    // Opens the face for the font; false (and no face) when no font file
    // can be found or opened.
    bool Create(const LogicalFont& font);
    // Opens a given font file; for tests and for the font files of a project.
    bool CreateFromFile(const QString& path, int index, const LogicalFont& font);
    bool IsValid() const;
    // Whether the face maps the character to a glyph of its own (not its
    // glyph 0).
    bool HasCharacter(uint32_t ch) const;
    // Drops the face.
    void Clear();
    const LogicalFont& Font() const { return m_font; }
    const QString& FilePath() const { return m_path; }
    int FaceIndex() const { return m_index; }
    const TextMetrics& Metrics() const { return m_metrics; }

    // The black box and origin the bitmap of GetGlyphBitmap would have,
    // without drawing it where the face allows (FreeType sizes the bitmap
    // as it loads the outline; a synthetic bold is drawn). A glyph whose
    // drawing holds no set pixel may count as one with ink here. False for
    // a character that cannot be loaded or has no outline (a space).
    bool GetGlyphBox(uint32_t ch, const FixedMatrix& matrix, GlyphMetrics* metrics);
    // The query of GetGlyphOutlineW(GGO_BITMAP): fills *metrics and returns
    // the bitmap's byte count ((blackBoxX + 31) / 32 x 4 x blackBoxY, 0 for a
    // character without ink); with a buffer of at least that size the bitmap
    // is written into it, with a smaller buffer kGdiError is returned.
    // kGdiError when there is no face or the glyph cannot be rendered.
    long GetGlyphBitmap(uint32_t ch, const FixedMatrix& matrix, GlyphMetrics* metrics, uint8_t* buffer,
                        size_t bufferSize);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    LogicalFont m_font;
    QString m_path;
    int m_index = 0;
    TextMetrics m_metrics;
};

} // namespace fw::gfx

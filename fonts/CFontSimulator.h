#pragma once
// Draws an element's text the way the module shows it: pixel by pixel from
// the module's bitmap fonts (module, system, number and user fonts), or,
// for the project's TrueType extension fonts, from the TrueType file
// rendered one bit per pixel.
//
// The glyph data are the font library's; the simulator holds shared
// references to them, so a font reloaded in the library while an element
// still has the old one selected leaves the old glyphs valid until the
// element selects its font again.
//
// Used on the user-interface thread only.
#include "fw/base/Geometry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class CFontLibrary;
namespace fw::gfx {
class CDC;
class GlyphFace;
} // namespace fw::gfx

class CFontSimulator {
public:
    using COLORREF = uint32_t;

    // One glyph as the drawing reads it; `bits` null: no bitmap.
    struct Glyph {
        uint16_t code = 0;
        bool space = false; // a space is never trimmed
        uint16_t bytesPerRow = 0;
        uint16_t rows = 0;
        uint16_t width = 0;
        const uint8_t* bits = nullptr;
    };
    // How the bytes of a text are read as characters.
    enum class Rule { SingleByte, Gb2312, Gbk, ShiftJis, Big5 };

    CFontSimulator();
    virtual ~CFontSimulator();
    CFontSimulator(const CFontSimulator&) = delete;
    CFontSimulator& operator=(const CFontSimulator&) = delete;

    // The library fonts are looked up in; null (the default) is the
    // application's.
    void SetFontLibrary(CFontLibrary* library) { m_pLibrary = library; }

    void SetColors(COLORREF text, COLORREF background, int backgroundMode);
    // 1 selected, 0 not. An unknown name keeps the previous font; a library
    // font without glyph data selects no font (texts then draw nothing).
    int SelectFont(const QString& name, uint16_t size);
    // Measures and draws the text. The box is the text's rectangle in the
    // context's pixels: the text starts at its top-left corner and is cut at
    // its width and height. Alignment codes: 1 and 4 centre, 2 and 5 right,
    // any other left. `trimmed` 1 lays glyphs out by their ink.
    void DrawString(const char* text, int length, const CRect& box, int alignment, fw::gfx::CDC* dc, int trimmed);

    // Added to the pixels of untrimmed single-size drawing.
    void SetDrawingOrigin(int x, int y)
    {
        m_originX = x;
        m_originY = y;
    }
    CPoint GetDrawingOrigin() const { return CPoint(m_originX, m_originY); }

    // ---- State, for the element drawing and for tests ----
    uint16_t GetFontId() const { return m_fontId; }
    int GetKind() const { return m_kind; }
    int GetPenX() const { return m_penX; }
    bool IsDoubleSize() const { return m_doubleSize != 0; }
    uint16_t GetHalfWidth() const { return m_halfWidth; }
    uint16_t GetHalfHeight() const { return m_halfHeight; }
    uint16_t GetFullWidth() const { return m_fullWidth; }
    uint16_t GetFullHeight() const { return m_fullHeight; }
    // The ink columns of the last scanned glyph.
    uint16_t GetInkLeft() const { return m_inkLeft; }
    uint16_t GetInkRight() const { return m_inkRight; }
    uint16_t GetInkWidth() const { return m_inkWidth; }

    // Width of the text in trimmed layout: the ink widths of the glyphs
    // found plus one pixel between glyphs.
    uint16_t MeasureTrimmed(const char* text, int length, Rule rule, bool doubled);
    // False for a glyph without bitmap. A space counts as fully inked; so
    // does a glyph without any ink.
    bool ScanInkExtent(const Glyph& glyph);

    Glyph GetHalfWidthGlyph(uint8_t byte) const;
    Glyph GetFullWidthGlyph(uint32_t index) const;
    Glyph GetUserHalfGlyph(uint8_t byte) const;

    // The full-width index of a two-byte character under a rule; -1 when
    // the pair is no two-byte character of it (the lead then stands alone).
    static int FullWidthIndex(Rule rule, uint8_t lead, uint8_t trail);
    // True for a byte that starts a two-byte character under the rule.
    static bool IsLeadByte(Rule rule, uint8_t byte);

private:
    struct Canvas;
    CFontLibrary& library() const;
    void clearFont();
    Rule userRule() const;
    bool hasHalfData() const { return !m_halfData.isEmpty(); }
    bool hasFullData() const { return !m_fullData.isEmpty(); }
    // A half-width glyph of the loaded font over the given cell.
    Glyph halfGlyph(uint8_t byte, const uint8_t* bits) const;

    // Aligners: set the pen for the text.
    void alignCellLibrary(const char* text, int length);
    void alignTrimmedLibrary(const char* text, int length);
    void alignCellUser(const char* text, int length);
    void alignTrimmedUser(const char* text, int length);
    void placePen(int width);

    // Glyph drawers.
    void drawGlyph(Canvas& c, const Glyph& g);
    void drawGlyph2x(Canvas& c, const Glyph& g);
    void drawGlyphCell(Canvas& c, const Glyph& g);
    void drawGlyphCell2x(Canvas& c, const Glyph& g);

    // Text drawers.
    void drawDecodedText(Canvas& c, const char* text, int length, Rule rule, bool userHalf, bool doubled);
    void drawNumberText(Canvas& c, const char* text, int length);
    void drawSystemText(Canvas& c, const char* text, int length);
    void drawTrueTypeText(Canvas& c, const char* text, int length);

    CFontLibrary* m_pLibrary = nullptr;

    uint16_t m_inkLeft = 0;
    uint16_t m_inkRight = 0; // one past the last ink column
    uint16_t m_inkWidth = 0;
    int m_trimmed = 0;
    QByteArray m_halfData;
    QByteArray m_upperData;
    QByteArray m_fullData;
    QByteArray m_numberData;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = 1;
    uint16_t m_alignment = 1; // 1 left, 2 right, 3 centre
    int m_penX = 0;
    uint16_t m_boxWidth = 0;
    uint16_t m_boxHeight = 0;
    uint16_t m_fontId = 0;
    uint16_t m_halfWidth = 0;
    uint16_t m_halfHeight = 0;
    uint16_t m_fullWidth = 0;
    uint16_t m_fullHeight = 0; // also the TrueType size in pixels
    uint16_t m_halfBytesPerRow = 0;
    uint16_t m_fullBytesPerRow = 0;
    int m_doubleSize = 0;
    int m_kind = 256;
    uint16_t m_numberFontId = 0;
    uint16_t m_systemFontType = 0;
    int m_originX = 0;
    int m_originY = 0;

    // The TrueType face last drawn with, kept for the next text.
    std::unique_ptr<fw::gfx::GlyphFace> m_ttf;
    QString m_ttfPath;
    int m_ttfSize = 0;
};

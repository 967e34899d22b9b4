#pragma once
// Turns characters of a TrueType face into the module's 1-bit glyph cells:
// one character is rendered (RenderGlyph), copied into a line box of the
// font's line height (BuildLineBox) and placed into a cell of W x H pixels
// with optional centring, bottoming, baseline and shift (PlaceInCell). The
// cell is H rows of (W + 7) / 8 bytes, leftmost pixel in bit 7.
//
// Also maps the codes of the module's encodings to Unicode, and writes the
// glyph files of a generated font. Glyph files are rendered on all cores;
// the bytes are those of a one-thread run.
//
// A maker is used by one thread at a time; the progress counter may be read
// from any thread.
#include "fonts/maker/FontCodeTables.h"
#include "fw/gfx/GlyphFace.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// Encoding ids: how character codes are read.
enum FontEncoding : int {
    kEncodingGb2312 = 256,
    kEncodingGbk = 257,
    kEncodingOneByte = 258,
    kEncodingGb2312Traditional = 259,
    kEncodingBig5 = 260,
    kEncodingShiftJis = 261,
    kEncodingKorean = 262,
};

// The codes of a multi-byte glyph file of an encoding, in file order (first
// byte outer, second byte inner); empty for the one-byte encoding.
std::vector<uint16_t> MultiByteCodes(int encoding);

// A glyph slot as a binary PBM picture ("P4": rows padded to whole bytes,
// most significant bit first, 1 black), for a look at a generated font.
QByteArray SlotToPbm(const uint8_t* slot, int width, int height);

class CFontMaker {
public:
    // The glyph held after RenderGlyph.
    struct GlyphRecord {
        int nBytes = 0;
        uint16_t pitch = 0; // ((BBX + 31) >> 5) x 4
        uint16_t bby = 0;
        uint16_t bbx = 0;
        uint16_t unicode = 0;
        const uint8_t* data = nullptr;
    };
    // The line box and the cell.
    struct BitmapRecord {
        int totalBytes = 0;
        uint16_t pitch = 0;
        uint16_t rows = 0;
        uint16_t width = 0;
        const uint8_t* data = nullptr;
    };

    static constexpr int kBufferSize = 0x40000;

    CFontMaker();
    ~CFontMaker();
    CFontMaker(const CFontMaker&) = delete;
    CFontMaker& operator=(const CFontMaker&) = delete;

    // The cell is the size of the preview rectangle.
    void SetCellRect(const QRect& rect);
    const QRect& CellRect() const { return m_rect; }
    int CellWidth() const { return m_nCellWidth; }
    int CellHeight() const { return m_nCellHeight; }
    // Bytes of one stored cell: H x ((W + 7) >> 3).
    int SlotBytes() const { return m_nCellHeight * ((m_nCellWidth + 7) >> 3); }

    // A point-size font of lf->height points; the stored height stays that
    // number, so a later SetStyle or SetFace takes it as pixels.
    bool SetLogFont(const fw::gfx::LogicalFont* lf);
    // SetLogFont with the face of a font file (face `index` of a
    // collection) instead of the one fontconfig finds for lf->face.
    bool SetLogFontFromFile(const QString& path, int index, const fw::gfx::LogicalFont* lf);
    // False, and no font, for an empty face.
    bool SetFace(const QString& face, uint16_t height, uint8_t underline, uint8_t italic, bool bold);
    bool SetStyle(uint8_t italic, bool bold);
    QString GetFaceName() const { return m_strFaceName; }
    const fw::gfx::LogicalFont& LogFont() const { return m_logFont; }
    bool HasFont() const { return m_face.IsValid(); }

    // 256-262; any other id sets 258.
    void SetEncoding(int encoding);
    int GetEncoding() const { return m_nEncoding; }
    // Factor 1 + step x 0.08 into eM11 / eM22.
    void SetXScale(int step);
    void SetYScale(int step);
    static int32_t ScaleToFixed(double factor) { return static_cast<int32_t>(factor * 65536); }
    const fw::gfx::FixedMatrix& Matrix() const { return m_matrix; }
    void SetXShift(int x) { m_nXOffset = x; }
    void SetYShift(int y) { m_nYOffset = y; }
    void SetReverse(bool reverse) { m_bReverse = reverse ? 1 : 0; }
    void ResetCounter() { m_nProgress.store(0, std::memory_order_relaxed); }
    int GetProgress() const { return m_nProgress.load(std::memory_order_relaxed); }
    // Threads the glyph files are rendered on; 0 for one per core.
    void SetWorkerThreads(int threads) { m_nWorkerThreads = threads; }
    // A flag another thread may set to stop the glyph file being rendered:
    // the writers then write nothing and return false. None: no stop.
    void SetStopFlag(const std::atomic<bool>* stop) { m_pStop = stop; }
    bool StopRequested() const { return m_pStop && m_pStop->load(std::memory_order_relaxed); }

    bool RenderGlyph(uint16_t unicode);
    // Holds a glyph as the rasteriser delivers it (rows padded to 32 bits,
    // most significant bit first) with its metrics and the font's; what
    // RenderGlyph does after its query. False for a bitmap too large.
    bool SetGlyph(uint16_t unicode, const uint8_t* bitmap, int bytes, const fw::gfx::GlyphMetrics& glyph,
                  const fw::gfx::TextMetrics& text);
    bool BuildLineBox();
    bool PlaceInCell();
    const GlyphRecord& Glyph() const { return m_glyph; }
    const BitmapRecord& LineBox() const { return m_lineBox; }
    const BitmapRecord& Cell() const { return m_cell; }
    const fw::gfx::GlyphMetrics& GetGlyphMetrics() const { return m_glyphMetrics; }
    const fw::gfx::TextMetrics& GetTextMetrics() const { return m_textMetrics; }

    // Paints the cell 1:1 into the image (made W x H when it is smaller):
    // the mark row in red, set bits white, clear bits black.
    void DrawCell(const BitmapRecord& cell, QImage* image, int markRow) const;
    // Renders the code and paints it, or the background when it cannot be
    // rendered. Returns 1.
    int PreviewChar(unsigned code, int markRow, QImage* image);
    // tmAscent of the font, measured on "x"; -1 when it cannot be rendered.
    int GetAscent();

    void LoadCodePageTables(int country, int codePage);
    uint16_t MapToUnicode(uint16_t code) const;
    static bool IsDrawableCode(uint16_t unicode) { return unicode > 32 && unicode != 0xFFFF; }
    uint16_t FirstCode() const { return m_wFirstCode; }
    uint16_t LastCode() const { return m_wLastCode; }
    const std::array<uint16_t, 256>& OneByteTable() const { return m_oneByteTable; }

    // The glyph files (layouts with the font job).
    bool WriteMultiByteFile(const QString& path);
    // The multi-byte file's bytes; empty when stopped.
    QByteArray BuildMultiByteFile();
    bool RenderCountryBlock(uint8_t* dst, int country, int slotBytes);
    bool RenderCodePageBlock(uint8_t* dst, int codePage, int slotBytes);
    bool WriteCountryFile(const QString& path);
    bool WriteCodePageFile(const QString& path);
    bool WriteExtMetricsFile(const QString& path, bool withCodePages);
    // The EXT file's bytes; empty when the font cannot be had.
    QByteArray BuildExtMetrics(bool withCodePages);

    // Where the face's placement (the glyph's black box at the face's
    // ascent line) would let the ink of a glyph leave the bottom of the
    // cell, the glyph is moved up so that it fits, never above the cell's
    // top: every glyph of the font by the rows the tallest of a set of
    // reference characters needs (so that they keep one baseline), and a
    // glyph that still would leave the cell by what it needs itself. Only
    // the face's own placement is so corrected: bottoming, and a Y shift
    // the user set (or the extended builder's common baseline), place the
    // glyphs as they say and move none. A face whose ink fits the cell is
    // placed as it always was.
    // The rows every glyph was moved up by, set for the font by the glyph
    // files and the preview; 0 when the font fits.
    int FitRaise() const { return m_nFitRaise; }
    // Glyphs moved up on their own since the last glyph file began.
    int GlyphsMovedToFit() const { return m_nMovedToFit.load(std::memory_order_relaxed); }
    // Whether the last glyph file moved any glyph to fit the cell.
    bool PlacedToFit() const { return m_nFitRaise > 0 || GlyphsMovedToFit() > 0; }
    // Sets FitRaise for the current face, cell and options (the reference
    // characters are rendered; the glyph held is dropped) and starts the
    // count of glyphs moved on their own.
    void PrepareFit();

    // Plain members the dialogs read and write.
    int m_bCentre = 0;
    int m_bBottom = 0;
    int m_nBaselineAdjust = 0;
    int m_nBottomOffset = 0;
    int m_nXOffset = 0;
    int m_nYOffset = 0;

private:
    bool createFont(int height);
    // Whether glyphs sit where the face puts them (no bottoming, no Y
    // shift): only then are they moved to fit the cell.
    bool placesByFace() const { return !m_bBottom && m_nYOffset == 0; }
    // A maker with the same font and options, for a worker thread.
    std::unique_ptr<CFontMaker> cloneForWorker() const;
    // Renders one character into the stored slot form (zeros when it
    // cannot be drawn); counts one slot.
    void renderSlot(uint16_t unicode, bool testDrawable, uint8_t* slot);
    // Renders the characters into consecutive slots, on the worker threads
    // when there are enough of them.
    void renderSlots(const std::vector<uint16_t>& unicodes, bool testDrawable, uint8_t* dst, int slotBytes);
    std::vector<uint16_t> blockUnicodes(int first, int count) const;

    std::atomic<int> m_nProgress{0};
    QString m_strFaceName;
    GlyphRecord m_glyph;
    BitmapRecord m_lineBox;
    BitmapRecord m_cell;
    uint16_t m_wFirstCode = 0;
    uint16_t m_wLastCode = 255;
    std::array<uint16_t, 256> m_oneByteTable{};
    std::unique_ptr<uint8_t[]> m_lineBoxBuffer;
    std::unique_ptr<uint8_t[]> m_cellBuffer;
    std::unique_ptr<uint8_t[]> m_glyphBuffer;
    int m_nEncoding = kEncodingOneByte;
    int m_bReverse = 0;
    fw::gfx::LogicalFont m_logFont;
    int m_nCreatedHeight = 0; // the height the face was made with
    fw::gfx::GlyphMetrics m_glyphMetrics;
    fw::gfx::FixedMatrix m_matrix;
    fw::gfx::TextMetrics m_textMetrics;
    fw::gfx::GlyphFace m_face;
    QRect m_rect;
    double m_dStretchStep = 0.08;
    double m_dHFactor = 1.0;
    double m_dVFactor = 1.0;
    int m_nCellWidth = 16;
    int m_nCellHeight = 32;
    int m_nWorkerThreads = 0;
    const std::atomic<bool>* m_pStop = nullptr;
    int m_nFitRaise = 0;
    std::atomic<int> m_nMovedToFit{0};
};

// The auxiliary font of the EXT metrics file.
class CGlyphOutlineFont {
public:
    CGlyphOutlineFont(const QString& face, int height, int weight, bool italic);
    bool IsValid() const { return m_font.IsValid(); }
    // The glyph query with the identity matrix; with cb 0 and no buffer only
    // the metrics. GlyphFace::kGdiError on failure.
    long GetGlyphBitmap(unsigned ch, fw::gfx::GlyphMetrics* gm, fw::gfx::TextMetrics* tm, size_t cb, void* buf);

private:
    int m_nHeight;
    int m_nEscapement = 0;
    int m_nWeight;
    bool m_bItalic;
    QString m_strFace;
    fw::gfx::GlyphFace m_font;
};

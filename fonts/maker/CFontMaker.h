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

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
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

    // Fitting the font to its cell. The glyphs sit where the face puts
    // them (the black box at the face's ascent line). Where that would let
    // the ink of the font's characters leave the bottom of the cell, every
    // glyph of the font is moved up by one number of rows, measured over
    // every character the font holds: the move that keeps the most of them
    // whole (no row above the cell's top or below its bottom), the fewest
    // rows lost among those, the smallest among those. A glyph is never
    // moved on its own: where no move keeps every top and every descender,
    // the glyphs keep their one baseline and the rows a character then
    // loses are named (CellFit::cut). Only the face's own placement is so
    // moved: bottoming, and a Y shift the user set (or the extended
    // builder's common baseline), place the glyphs as they say.
    // A glyph wider than the cell is drawn again narrowed to the cell's
    // width (x scale only, so its rows stay the face's): placed by the
    // face or centred, it loses no column. A face whose ink fits the cell
    // is drawn as it always was, to the byte.
    struct CellFit {
        int raise = 0;                   // rows every glyph is moved up by
        int characters = 0;              // characters measured that have a glyph
        std::vector<uint16_t> cut;       // characters that still lose ink rows at the top or bottom
        std::vector<uint16_t> narrowed;  // characters drawn narrowed to the cell's width
        // The characters of the font the face does not hold (each drawn as
        // the face's mark of a missing character), out of `total`, the
        // characters measured, of the encoding's character set.
        std::vector<uint16_t> missing;
        int total = 0;
        int encoding = kEncodingOneByte;
        // Whether glyphs are moved or narrowed, or lose rows.
        bool Fits() const { return raise == 0 && cut.empty() && narrowed.empty(); }
    };
    // The fit of the current face, size, style, scale, cell, placement and
    // characters. Each character's glyph box is measured (loaded, not
    // drawn, on the worker threads) once for a face, size, style and
    // scale, and the move chosen by the boxes; the glyphs whose box the
    // move leaves partly outside the cell are drawn, and only those whose
    // ink it cuts are named. A measure that a stop request ends gives an
    // empty fit.
    CellFit Fit();
    // The characters the font holds where they are more than those of the
    // glyph file being written (the country and code-page files of one
    // user font are one font): the fit is measured over them. Empty: the
    // characters of the multi-byte file of the current encoding and
    // tables.
    void SetFontCharacters(std::vector<uint16_t> unicodes);
    // The characters a multi-byte file of the current encoding and tables
    // holds, each once, in code order of their first slot.
    std::vector<uint16_t> FileCharacters() const;
    // The characters of a user font's single-byte part: the country file's
    // eleven national sets, and the code-page file's upper halves with
    // them; each once.
    static std::vector<uint16_t> SingleByteFontCharacters(bool withCodePages);
    // The fit the last glyph file or preview was drawn with.
    const CellFit& LastFit() const { return m_lastFit; }
    // The rows every glyph is moved up by, set for the font by the glyph
    // files and the preview; 0 when the font fits.
    int FitRaise() const { return m_nFitRaise; }
    // Whether the last glyph file or preview moved or narrowed glyphs, or
    // could not keep every one whole.
    bool PlacedToFit() const { return !m_lastFit.Fits(); }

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
    // Where a glyph's rows lie in the line box at the face's placement
    // (before any move), and the width the face draws it with (before it
    // is narrowed); top -1: no glyph, -2: not measured.
    struct GlyphExtent {
        int16_t top = -2;
        int16_t bottom = 0; // one past the last row
        int16_t width = 0;
        // The rows that hold ink, from the drawn glyph: the box may hold
        // rows without a set pixel (its bounds are those of the outline's
        // points, rounded out). inkTop -1: not drawn yet; an empty range
        // for a glyph without ink.
        int16_t inkTop = -1;
        int16_t inkBottom = 0;
    };
    // The extent of the character's glyph, from its box (not drawn).
    GlyphExtent measureGlyph(uint16_t unicode);
    // The rows of the line box that the character's drawn glyph sets:
    // first and one past the last.
    std::pair<int16_t, int16_t> inkRows(uint16_t unicode);
    // Draws the glyphs among `unicodes` whose ink rows are not known yet
    // (on the worker threads).
    void measureInk(const std::vector<uint16_t>& unicodes);
    // What the extents depend on: the face, its size and style, the scale.
    struct FaceKey {
        QString path;
        int index = 0;
        int createdHeight = 0;
        int weight = 0;
        bool italic = false;
        fw::gfx::FixedMatrix matrix;
        bool operator==(const FaceKey&) const = default;
    };
    FaceKey faceKey() const;
    // The extents of the current face, emptied when it changed.
    std::vector<GlyphExtent>& extents();
    // Measures the characters whose extents are not known yet (on the
    // worker threads); false when a stop request ended it.
    bool measure(const std::vector<uint16_t>& unicodes);
    // The fit over the characters (each once), from their extents.
    CellFit fitOf(const std::vector<uint16_t>& unicodes);
    // The fit over the characters, measured where needed; an empty fit
    // when stopped.
    CellFit fitOver(const std::vector<uint16_t>& unicodes);
    // The characters the fit is measured over: those given, else the
    // file's (kept while the encoding and tables stay).
    const std::vector<uint16_t>& fontCharacters();
    // What the file's characters depend on.
    struct CharactersKey {
        int encoding = 0;
        uint16_t firstCode = 0;
        uint16_t lastCode = 0;
        std::array<uint16_t, 256> table{};
        bool operator==(const CharactersKey&) const = default;
    };
    // Sets the fit to draw the glyph files and the preview with.
    void useFit(const CellFit& fit);
    // Draws the glyph held again narrowed to the cell's width when it is
    // wider.
    void narrowToCell(uint16_t unicode);
    // Renders one character into the stored slot form (zeros when it
    // cannot be drawn).
    void renderSlot(uint16_t unicode, bool testDrawable, uint8_t* slot);
    // Runs work(maker, i) for every i below count: on this maker alone for
    // few items, else on worker makers too, a chunk at a time; ends at the
    // next chunk once a stop is requested. True when workers took part.
    bool forEachOnWorkers(size_t count, const std::function<void(CFontMaker&, size_t)>& work);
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
    std::vector<uint8_t> m_wideGlyph; // the face's glyph while it is narrowed
    std::vector<uint16_t> m_fontCharacters;
    FaceKey m_extentFace;
    std::vector<GlyphExtent> m_extents; // by character
    CharactersKey m_charactersKey;
    std::vector<uint16_t> m_fileCharacters;
    bool m_bFileCharactersKnown = false;
    CellFit m_lastFit;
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

/*
 * Turns one character of a font face into a one-bit picture of a fixed cell. A code passes through
 * MapToUnicode to a Unicode value, RenderGlyph fetches its bitmap into m_glyph, BuildLineBox sets
 * that bitmap at its height within the text line, and PlaceInCell copies the line into the cell
 * with offsets, centring and reversal. The stages share member records whose data pointers lead
 * into three buffers owned by the object, so they must run in that order and each new glyph
 * overwrites the last. PreviewChar runs the whole chain and paints the cell into a QImage.
 * CGlyphOutlineFont is a separate, thinner way to query glyph bitmaps with a font of its own.
 */
#include "fonts/maker/CFontMaker.h"

#include "fw/text/ChineseConversion.h"
#include "fw/text/CodePage.h"

#include <QByteArray>

#include <cmath>
#include <cstring>

namespace {

// Pixels are 0xAARRGGBB as in QImage::Format_RGB32: white ink on black, with the marked row in
// red.
constexpr uint32_t kInk = 0xFFFFFFFF;
constexpr uint32_t kBackground = 0xFF000000;
constexpr uint32_t kMarkRow = 0xFFFF0000;

// The simplified and traditional GB2312 encodings share code page 936 with GBK, as the traditional
// form is reached by converting characters, not by other bytes. 0 means that the encoding has no
// two-byte code page.
int codePageOfEncoding(int encoding)
{
    switch (encoding) {
    case kEncodingGb2312:
    case kEncodingGbk:
    case kEncodingGb2312Traditional: return 936;
    case kEncodingBig5: return 950;
    case kEncodingShiftJis: return 932;
    case kEncodingKorean: return 949;
    default: return 0;
    }
}

// The first character of a two-byte code of the code page; 0 when the
// bytes are no character of it (the conversion gives nothing usable).
uint16_t decodeTwoBytes(uint16_t code, int codePage)
{
    // The lead byte goes first whatever the machine's byte order: 0xB0A1 becomes the bytes B0 A1.
    const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    bool ok = false;
    const QString s = fw::DecodeCodePage(QByteArray(bytes, 2), codePage, &ok);
    return ok && !s.isEmpty() ? s.at(0).unicode() : 0;
}

} // namespace

// Lists the codes in rising order, lead byte first, from the ranges alone: codes that stand for no
// character are included and decode to 0 later. GB2312 gives 87 lead bytes times 94 second bytes,
// 8178 codes. A one-byte or unknown encoding gives an empty list.
std::vector<uint16_t> MultiByteCodes(int encoding)
{
    std::vector<uint16_t> codes;
    // Both ends of each range belong to it. Where the second bytes come in two ranges, the gap
    // keeps out values such as 0x7F.
    const auto add = [&codes](int firstLo, int firstHi, std::initializer_list<std::pair<int, int>> seconds) {
        for (int a = firstLo; a <= firstHi; ++a)
            for (const auto& [lo, hi] : seconds)
                for (int b = lo; b <= hi; ++b)
                    codes.push_back(static_cast<uint16_t>(a << 8 | b));
    };
    switch (encoding) {
    case kEncodingGb2312:
    case kEncodingGb2312Traditional: add(0xA1, 0xF7, {{0xA1, 0xFE}}); break;
    case kEncodingGbk: add(0x81, 0xFE, {{0x40, 0x7E}, {0x80, 0xFE}}); break;
    case kEncodingBig5: add(0xA1, 0xF9, {{0x40, 0x7E}, {0xA1, 0xFE}}); break;
    case kEncodingKorean: add(0xA1, 0xFE, {{0xA1, 0xFE}}); break;
    case kEncodingShiftJis:
        add(0x81, 0x9F, {{0x40, 0x7E}, {0x80, 0xFC}});
        add(0xE0, 0xFC, {{0x40, 0x7E}, {0x80, 0xFC}});
        break;
    default: break;
    }
    return codes;
}

// A binary PBM holds its rows padded to whole bytes with the leftmost pixel in the top bit, so the
// slot's bytes are appended unchanged. The slot must hold ((width + 7) >> 3) * height bytes: a
// 12x24 glyph has 2 bytes a row, 48 in all.
QByteArray SlotToPbm(const uint8_t* slot, int width, int height)
{
    QByteArray pbm = QByteArray("P4\n") + QByteArray::number(width) + ' ' + QByteArray::number(height) + '\n';
    pbm.append(reinterpret_cast<const char*>(slot), static_cast<qsizetype>(((width + 7) >> 3) * height));
    return pbm;
}

CFontMaker::CFontMaker()
    : m_lineBoxBuffer(new uint8_t[kBufferSize]()),
      m_cellBuffer(new uint8_t[kBufferSize]()),
      m_glyphBuffer(new uint8_t[kBufferSize]())
{
    m_logFont.face = QStringLiteral("微软雅黑");
    m_logFont.height = 70;
}

CFontMaker::~CFontMaker() = default;

void CFontMaker::SetCellRect(const QRect& rect)
{
    m_rect = rect;
    m_nCellWidth = rect.width();
    m_nCellHeight = rect.height();
}

bool CFontMaker::createFont(int height)
{
    // The height is set in a copy, so m_logFont keeps the size it was given and a converted height
    // is never converted a second time.
    fw::gfx::LogicalFont font = m_logFont;
    font.height = height;
    m_nCreatedHeight = height;
    return m_face.Create(font);
}

bool CFontMaker::SetLogFont(const fw::gfx::LogicalFont* lf)
{
    if (lf)
        m_logFont = *lf;
    // The stored height counts as a point size here and is converted for the face; SetFace hands
    // its height on as it is.
    return createFont(fw::gfx::PointSizeToHeight(m_logFont.height));
}

bool CFontMaker::SetLogFontFromFile(const QString& path, int index, const fw::gfx::LogicalFont* lf)
{
    if (lf)
        m_logFont = *lf;
    fw::gfx::LogicalFont font = m_logFont;
    font.height = fw::gfx::PointSizeToHeight(m_logFont.height);
    m_nCreatedHeight = font.height;
    return m_face.CreateFromFile(path, index, font);
}

bool CFontMaker::SetFace(const QString& face, uint16_t height, uint8_t underline, uint8_t italic, bool bold)
{
    (void)underline; // an underline is no part of a glyph bitmap
    // An empty face name drops the current face but leaves m_logFont and m_strFaceName as they
    // were.
    if (face.isEmpty()) {
        m_face.Clear();
        return false;
    }
    m_logFont.face = face;
    m_logFont.height = height;
    m_logFont.italic = italic != 0;
    m_logFont.weight = bold ? 700 : 400;
    m_strFaceName = face;
    return createFont(m_logFont.height);
}

bool CFontMaker::SetStyle(uint8_t italic, bool bold)
{
    m_logFont.italic = italic != 0;
    m_logFont.weight = bold ? 700 : 400;
    return createFont(m_logFont.height);
}

void CFontMaker::SetEncoding(int encoding)
{
    // The range test relies on the two-byte encodings being numbered without a gap from
    // kEncodingGb2312 to kEncodingKorean. A value outside it falls back to the one-byte table.
    m_nEncoding = encoding >= kEncodingGb2312 && encoding <= kEncodingKorean ? encoding : kEncodingOneByte;
}

void CFontMaker::SetXScale(int step)
{
    // Step 0 is the natural width. The matrix is passed with each glyph request, so a new step
    // shows at the next RenderGlyph and the font need not be created again.
    m_dHFactor = 1.0 + step * m_dStretchStep;
    m_matrix.m11 = ScaleToFixed(m_dHFactor);
}

void CFontMaker::SetYScale(int step)
{
    m_dVFactor = 1.0 + step * m_dStretchStep;
    m_matrix.m22 = ScaleToFixed(m_dVFactor);
}

// Asks for the glyph twice, first for its size and then for its bits. A glyph without ink, such as
// a space, has size 0 and also returns false, so false does not mean that the face failed.
bool CFontMaker::RenderGlyph(uint16_t unicode)
{
    m_glyph = {};
    // U+0000 is no character: fonts map it to an empty glyph.
    if (!m_face.IsValid() || unicode == 0)
        return false;
    const long n = m_face.GetGlyphBitmap(unicode, m_matrix, &m_glyphMetrics, nullptr, 0);
    // The size must pass this test before the buffer is cleared or filled, as the buffer has just
    // kBufferSize bytes.
    if (n == fw::gfx::GlyphFace::kGdiError || n > kBufferSize)
        return false;
    std::memset(m_glyphBuffer.get(), 0, static_cast<size_t>(n));
    const long written = n == 0 ? 0
                                : m_face.GetGlyphBitmap(unicode, m_matrix, &m_glyphMetrics, m_glyphBuffer.get(),
                                                        static_cast<size_t>(n));
    if (written <= 0)
        return false;
    if (!SetGlyph(unicode, m_glyphBuffer.get(), static_cast<int>(written), m_glyphMetrics, m_face.Metrics()))
        return false;
    narrowToCell(unicode);
    return true;
}

// Works on the glyph RenderGlyph has just stored and replaces it with a narrower drawing when its
// black box is wider than the cell. The early returns before any drawing leave the face's glyph in
// place.
void CFontMaker::narrowToCell(uint16_t unicode)
{
    const int width = m_nCellWidth;
    if (width < 2 || m_glyph.bbx <= width)
        return;
    // The face's glyph, for the strokes the narrowed drawing may drop.
    const GlyphRecord wide = m_glyph;
    const int wideOriginY = m_glyphMetrics.originY;
    // The record's data pointer leads into m_glyphBuffer, which the narrower drawing overwrites,
    // so the pixels need a copy of their own.
    m_wideGlyph.assign(wide.data, wide.data + wide.nBytes);
    // The x scale shrinks the outline after the face's hinting, so the
    // rows of the glyph are those of the face; each try aims at the width
    // the last one missed by. A glyph no try narrows enough stays as the
    // face draws it.
    fw::gfx::FixedMatrix narrow = m_matrix;
    int drawn = m_glyph.bbx;
    bool narrowed = false;
    for (int attempt = 0; attempt < 8 && drawn > width; ++attempt) {
        // Multiplies by the wanted width over the drawn one: at 30 columns for a cell of 24, 65536
        // becomes 52428. The product is formed in 64 bits because it can exceed 32.
        const auto scale = [&](int32_t v) {
            const long long scaled = static_cast<long long>(v) * width / drawn;
            return static_cast<int32_t>(scaled == v ? v - (v > 0 ? 1024 : -1024) : scaled);
        };
        narrow.m11 = scale(narrow.m11);
        // The scale function would turn 0 into 1024, so a zero term goes round it and stays zero.
        narrow.m12 = narrow.m12 == 0 ? 0 : scale(narrow.m12);
        fw::gfx::GlyphMetrics gm;
        const long n = m_face.GetGlyphBitmap(unicode, narrow, &gm, nullptr, 0);
        if (n <= 0 || n > kBufferSize)
            return;
        // The measured width ends the loop once it fits, and otherwise is the divisor for the next
        // try.
        drawn = gm.blackBoxX;
        if (drawn > width)
            continue;
        std::memset(m_glyphBuffer.get(), 0, static_cast<size_t>(n));
        const long written = m_face.GetGlyphBitmap(unicode, narrow, &gm, m_glyphBuffer.get(), static_cast<size_t>(n));
        if (written <= 0 || !SetGlyph(unicode, m_glyphBuffer.get(), static_cast<int>(written), gm, m_face.Metrics()))
            return;
        narrowed = true;
    }
    // The repair below compares the two drawings row by row, which holds only while both have the
    // same number of rows and the same origin.
    if (!narrowed || m_glyph.bby != wide.bby || m_glyphMetrics.originY != wideOriginY)
        return;
    // A thin stroke the narrower drawing lost keeps a pixel where its ink
    // lands, so that every ink pixel of the face has one within a column.
    uint8_t* bits = m_glyphBuffer.get();
    // Columns outside the glyph count as empty, so the neighbours of an edge column can be asked
    // for. The row is not tested: the equal heights checked above keep it in range.
    const auto ink = [&](int x, int y) {
        return x >= 0 && x < m_glyph.bbx && (bits[y * m_glyph.pitch + (x >> 3)] & (0x80 >> (x & 7)));
    };
    for (int y = 0; y < wide.bby; ++y) {
        const uint8_t* row = m_wideGlyph.data() + static_cast<ptrdiff_t>(y) * wide.pitch;
        for (int x = 0; x < wide.bbx; ++x) {
            if (!(row[x >> 3] & (0x80 >> (x & 7))))
                continue;
            // Maps column 0 to 0 and the last column to the last, rounding to the nearest between
            // them. From 30 columns to 24, x = 10 gives (460 + 29) / 58 = 8 and x = 29 gives 23.
            // The divisor is not zero, since the wide glyph has more than two columns.
            const int at = static_cast<int>((2LL * x * (m_glyph.bbx - 1) + (wide.bbx - 1)) / (2LL * (wide.bbx - 1)));
            // Pixels added here count as ink for the columns that follow, so a lost stroke several
            // columns wide is not filled solid.
            if (!ink(at - 1, y) && !ink(at, y) && !ink(at + 1, y))
                bits[y * m_glyph.pitch + (at >> 3)] |= static_cast<uint8_t>(0x80 >> (at & 7));
        }
    }
}

// Takes a bitmap from RenderGlyph or from a caller and makes it the current glyph. The bits are
// kept in m_glyphBuffer, so a caller's bitmap need not outlive the call. A refused size leaves
// m_glyph empty, and BuildLineBox then returns false.
bool CFontMaker::SetGlyph(uint16_t unicode, const uint8_t* bitmap, int bytes, const fw::gfx::GlyphMetrics& glyph,
                          const fw::gfx::TextMetrics& text)
{
    m_glyph = {};
    if (bytes <= 0 || bytes > kBufferSize)
        return false;
    if (bitmap != m_glyphBuffer.get())
        std::memcpy(m_glyphBuffer.get(), bitmap, static_cast<size_t>(bytes));
    m_glyphMetrics = glyph;
    m_textMetrics = text;
    m_glyph.nBytes = bytes;
    m_glyph.data = m_glyphBuffer.get();
    m_glyph.unicode = unicode;
    m_glyph.bby = static_cast<uint16_t>(glyph.blackBoxY);
    m_glyph.bbx = static_cast<uint16_t>(glyph.blackBoxX);
    // Glyph rows are padded to 4 bytes: 24 columns take 4 bytes, 33 take 8.
    m_glyph.pitch = static_cast<uint16_t>(((m_glyph.bbx + 31) >> 5) * 4);
    // Rows the bitmap does not hold are not read.
    if (m_glyph.pitch * m_glyph.bby > bytes)
        m_glyph.bby = static_cast<uint16_t>(bytes / std::max<int>(1, m_glyph.pitch));
    return true;
}

// Sets the current glyph at its height in a box as tall as the text line, so that glyphs of one
// face share a baseline. The columns are not shifted here; PlaceInCell does that.
bool CFontMaker::BuildLineBox()
{
    if (!m_glyph.data)
        return false;
    // The vertical factor is rounded up to a whole number before it multiplies: a text height of
    // 40 gives 40 rows at 1.0 and 80 at 1.1.
    const int rows = m_textMetrics.height * static_cast<int>(m_dVFactor + 0.9999);
    // Rows here are padded to 2 bytes, not 4. This pitch is never larger than the glyph's own, so
    // copying one pitch of bytes stays within a source row.
    const int pitch = ((m_glyph.bbx + 15) >> 4) * 2;
    if (rows < 0 || static_cast<long long>(pitch) * rows > kBufferSize)
        return false;
    // Only rows 0 to R - 1 are ever read, so only they need clearing.
    std::memset(m_lineBoxBuffer.get(), 0, static_cast<size_t>(pitch) * static_cast<size_t>(rows));
    // The blank rows above the glyph: an ascent of 30 with an origin at 22 gives 8. A glyph that
    // rises above the ascent starts at row 0.
    const int top = std::clamp(m_textMetrics.ascent - m_glyphMetrics.originY, 0, rows);
    // The font's move to fit the cell, the same for every glyph: rows it
    // puts above the line box's top are cut.
    const int raise = placesByFace() ? m_nFitRaise : 0;
    for (int i = 0; i < m_glyph.bby && top + i - raise < rows; ++i) {
        if (top + i - raise < 0)
            continue;
        std::memcpy(m_lineBoxBuffer.get() + static_cast<ptrdiff_t>(top + i - raise) * pitch,
                    m_glyph.data + static_cast<ptrdiff_t>(i) * m_glyph.pitch, static_cast<size_t>(pitch));
    }
    m_lineBox.pitch = static_cast<uint16_t>(pitch);
    m_lineBox.width = static_cast<uint16_t>(pitch * 8);
    m_lineBox.rows = static_cast<uint16_t>(rows);
    m_lineBox.totalBytes = pitch * rows;
    m_lineBox.data = m_lineBoxBuffer.get();
    return true;
}

// Needs the line box of the same glyph, and uses the glyph's size and metrics again for the
// offsets. Ink that falls outside the cell is cut, not refused; false means that the cell is empty
// or too large for the buffer.
bool CFontMaker::PlaceInCell()
{
    const int width = m_nCellWidth;
    const int height = m_nCellHeight;
    const int pitch = (width + 7) >> 3;
    if (width <= 0 || height <= 0 || static_cast<long long>(pitch) * height > kBufferSize)
        return false;
    m_cell.pitch = static_cast<uint16_t>(pitch);
    m_cell.rows = static_cast<uint16_t>(height);
    m_cell.width = static_cast<uint16_t>(width);
    m_cell.totalBytes = pitch * height;
    m_cell.data = m_cellBuffer.get();

    // A glyph wider than the cell gets a negative offset and is cut on both sides: 30 columns in
    // 24 give -3. The result replaces the stored m_nXOffset.
    if (m_bCentre)
        m_nXOffset = (width - m_glyph.bbx) / 2;
    if (m_bBottom) {
        const int d = m_textMetrics.ascent - m_glyphMetrics.originY;
        // The line box already has d blank rows above the glyph, so they are taken off. In a cell
        // of 24 rows, a glyph of 16 with d = 5 gets offset 3: its first row lands on 8 and its
        // last on 23, before the baseline adjustment. A negative d was clamped to 0 in the line
        // box, so nothing is taken off for it.
        m_nBottomOffset = d >= 0 ? height - m_glyph.bby - d : height - m_glyph.bby;
        m_nYOffset = m_nBottomOffset + m_nBaselineAdjust;
    }
    uint8_t* cell = m_cellBuffer.get();
    // A reversed cell starts full and the ink clears bits, so the padding bits past the cell's
    // width stay set too.
    std::memset(cell, m_bReverse ? 0xFF : 0x00, static_cast<size_t>(m_cell.totalBytes));
    if (m_nYOffset >= height)
        return true;

    const int rows = m_lineBox.rows;
    const int srcPitch = m_lineBox.pitch;
    const uint8_t* lineBox = m_lineBox.data;
    for (int i = 0; i < rows; ++i) {
        int source = i;
        int target = i + m_nYOffset;
        // A negative offset skips rows of the line box: at -3, its row 3 goes to cell row 0.
        if (m_nYOffset < 0) {
            source = i - m_nYOffset;
            target = i;
            if (source >= rows)
                break;
        }
        if (target >= height)
            break;
        const uint8_t* src = lineBox + static_cast<ptrdiff_t>(source) * srcPitch;
        uint8_t* dst = cell + static_cast<ptrdiff_t>(target) * pitch;
        for (int byte = 0; byte < srcPitch; ++byte) {
            if (m_nXOffset >= 0 && m_nXOffset + 8 * byte >= 8 * pitch)
                break;
            const uint8_t bits = src[byte];
            if (!bits)
                continue;
            for (int bit = 0; bit < 8; ++bit) {
                if (!(bits & (0x80 >> bit)))
                    continue;
                const int c = 8 * byte + bit + m_nXOffset;
                // Clips to the exact width, where the test on whole bytes above is coarser: in a
                // cell 12 wide, the padding bits 12 to 15 are never drawn.
                if (c < 0 || c >= width)
                    continue;
                const auto mask = static_cast<uint8_t>(0x80 >> (c & 7));
                if (m_bReverse)
                    dst[c >> 3] &= static_cast<uint8_t>(~mask);
                else
                    dst[c >> 3] |= mask;
            }
        }
    }
    return true;
}

// A missing or too small image is handled here, but an image that is large enough keeps its
// format, and its rows are written as 32-bit pixels: the caller must pass a 32-bit one. A markRow
// outside the cell draws no mark.
void CFontMaker::DrawCell(const BitmapRecord& cell, QImage* image, int markRow) const
{
    if (!image)
        return;
    const int width = m_nCellWidth;
    const int height = m_nCellHeight;
    if (image->width() < width || image->height() < height)
        *image = QImage(std::max(width, image->width()), std::max(height, image->height()), QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
        auto* line = reinterpret_cast<uint32_t*>(image->scanLine(row));
        for (int x = 0; x < width; ++x) {
            if (row == markRow) {
                line[x] = kMarkRow;
                continue;
            }
            const bool set = cell.data && row < cell.rows && (x >> 3) < cell.pitch &&
                             (cell.data[row * cell.pitch + (x >> 3)] & (0x80 >> (x & 7)));
            line[x] = set ? kInk : kBackground;
        }
    }
}

// Returns 1 whether or not a glyph was drawn. Without one the cell is painted as plain background
// and the marked row is left out.
int CFontMaker::PreviewChar(unsigned code, int markRow, QImage* image)
{
    // The preview places the glyph as the glyph files do.
    useFit(Fit());
    const uint16_t u = MapToUnicode(static_cast<uint16_t>(code));
    if (!RenderGlyph(u)) {
        if (image) {
            if (image->width() < m_nCellWidth || image->height() < m_nCellHeight)
                *image = QImage(m_nCellWidth, m_nCellHeight, QImage::Format_RGB32);
            for (int row = 0; row < m_nCellHeight; ++row)
                for (int x = 0; x < m_nCellWidth; ++x)
                    image->setPixel(x, row, kBackground);
        }
        return 1;
    }
    BuildLineBox();
    PlaceInCell();
    DrawCell(m_cell, image, markRow);
    return 1;
}

// Asks for the letter x merely to learn whether the face can deliver a glyph; the value returned
// is the face's ascent. The drawing goes into m_glyphBuffer, so a glyph rendered before this call
// must be rendered again before BuildLineBox.
int CFontMaker::GetAscent()
{
    fw::gfx::GlyphMetrics gm;
    const long n = m_face.GetGlyphBitmap(u'x', m_matrix, &gm, nullptr, 0);
    if (n == fw::gfx::GlyphFace::kGdiError || n > kBufferSize)
        return -1;
    if (n > 0 && m_face.GetGlyphBitmap(u'x', m_matrix, &gm, m_glyphBuffer.get(), static_cast<size_t>(n)) ==
                     fw::gfx::GlyphFace::kGdiError)
        return -1;
    return m_face.Metrics().ascent;
}

void CFontMaker::LoadCodePageTables(int country, int codePage)
{
    // Entries of a half whose table is not found stay 0, which RenderGlyph refuses as no
    // character.
    m_oneByteTable.fill(0);
    m_wFirstCode = 0;
    m_wLastCode = 255;
    if (const CodeTable128* national = NationalSetTable(country))
        std::copy(national->begin(), national->end(), m_oneByteTable.begin());
    else
        m_wLastCode = 0;
    if (const CodeTable128* upper = CodePageTable(codePage))
        std::copy(upper->begin(), upper->end(), m_oneByteTable.begin() + 128);
    else
        m_wLastCode = 127;
}

// The one-byte case reads the table filled by LoadCodePageTables, so that must run first. Two-byte
// codes need no table and give 0 when they do not decode.
uint16_t CFontMaker::MapToUnicode(uint16_t code) const
{
    switch (m_nEncoding) {
    case kEncodingOneByte: return code <= 255 ? m_oneByteTable[code] : kNoCharacter;
    case kEncodingGb2312:
    case kEncodingGbk:
    case kEncodingBig5:
    case kEncodingShiftJis:
    case kEncodingKorean: return decodeTwoBytes(code, codePageOfEncoding(m_nEncoding));
    case kEncodingGb2312Traditional: {
        // The Chinese characters of GB2312 begin at 0xB0A1; the symbols and letters below it have
        // no traditional form to look for.
        if (code < 0xB0A1)
            return decodeTwoBytes(code, 936);
        // The traditional form's own code-page-936 code where it has one,
        // else the character as it is.
        const uint16_t simplified = decodeTwoBytes(code, 936);
        if (!simplified)
            return 0;
        const QString traditional(QChar(fw::ToTraditionalChinese(simplified)));
        bool lossless = false;
        const QByteArray mapped = fw::EncodeCodePage(traditional, 936, &lossless);
        const uint16_t c = lossless && mapped.size() == 2
                               ? decodeTwoBytes(static_cast<uint16_t>(static_cast<uint8_t>(mapped[0]) << 8 |
                                                                      static_cast<uint8_t>(mapped[1])),
                                                936)
                               : simplified;
        const QByteArray big5 = fw::EncodeCodePage(QString(QChar(c)), 950, &lossless);
        if (!lossless)
            return c; // Big5 has no such character: the substitute "?" is below 0xFF
        const QString back = fw::DecodeCodePage(big5, 950);
        const uint16_t v = back.isEmpty() ? 0 : back.at(0).unicode();
        // The trip through Big5 counts only if it ends in a character from 0xFF up. An empty
        // result was made 0 and so also falls back to c.
        return v < 0xFF ? c : v;
    }
    default: return kNoCharacter;
    }
}

CGlyphOutlineFont::CGlyphOutlineFont(const QString& face, int height, int weight, bool italic)
    : m_nHeight(height), m_nWeight(weight), m_bItalic(italic), m_strFace(face)
{
    (void)m_nEscapement; // glyphs are queried upright
    fw::gfx::LogicalFont font;
    font.face = face;
    font.height = height;
    // The font gets 400 for a weight of 0, while m_nWeight keeps the 0 that was passed.
    font.weight = weight == 0 ? 400 : weight; // 0: the face's own weight
    font.italic = italic;
    m_font.Create(font);
}

// Uses a default matrix, so the scales set in CFontMaker play no part. The result is handed back
// unchanged, errors included, and the text metrics are filled in whatever it is.
long CGlyphOutlineFont::GetGlyphBitmap(unsigned ch, fw::gfx::GlyphMetrics* gm, fw::gfx::TextMetrics* tm, size_t cb,
                                       void* buf)
{
    const long r = m_font.GetGlyphBitmap(ch, fw::gfx::FixedMatrix{}, gm, static_cast<uint8_t*>(buf), cb);
    if (tm)
        *tm = m_font.Metrics();
    return r;
}

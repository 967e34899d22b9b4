// Fitting a font to its cell: the extents of the font's glyphs, measured
// over every character it holds, and the one move they all take.
#include "fonts/maker/CFontMaker.h"

#include <QChar>

#include <algorithm>

// Collects the Unicode values the font file stands for in code order, each at its first
// appearance. Two codes that map to the same character therefore give one entry, and the bit table
// has a slot for each 16-bit value.
std::vector<uint16_t> CFontMaker::FileCharacters() const
{
    std::vector<uint16_t> unicodes;
    std::vector<bool> seen(0x10000, false);
    const auto add = [&](uint16_t u) {
        if (!seen[u]) {
            seen[u] = true;
            unicodes.push_back(u);
        }
    };
    if (m_nEncoding == kEncodingOneByte) {
        // The counter is an int so that it can step past 0xFFFF; a 16-bit one would wrap to 0 and
        // never end a range whose last code is 0xFFFF.
        for (int code = m_wFirstCode; code <= m_wLastCode; ++code) {
            const uint16_t u = MapToUnicode(static_cast<uint16_t>(code));
            if (IsDrawableCode(u))
                add(u);
        }
    } else {
        // The multi-byte files render every code without the drawable test.
        for (const uint16_t code : MultiByteCodes(m_nEncoding))
            if (const uint16_t u = MapToUnicode(code))
                add(u);
    }
    return unicodes;
}

// Joins the national sets, then on request the code pages in block order, keeping each character
// where it first appears. U+00C4, for instance, enters with set 19 and is skipped when set 23
// holds it again.
std::vector<uint16_t> CFontMaker::SingleByteFontCharacters(bool withCodePages)
{
    std::vector<uint16_t> unicodes;
    std::vector<bool> seen(0x10000, false);
    const auto addTable = [&](const CodeTable128* table) {
        if (!table)
            return;
        for (const uint16_t u : *table) {
            if (IsDrawableCode(u) && !seen[u]) {
                seen[u] = true;
                unicodes.push_back(u);
            }
        }
    };
    for (int country = kFirstCountry; country < kFirstCountry + kCountryCount; ++country)
        addTable(NationalSetTable(country));
    if (withCodePages)
        for (const int codePage : kCodePageBlockOrder)
            addTable(CodePageTable(codePage));
    return unicodes;
}

// A list set here takes precedence in fontCharacters(); setting an empty one returns to the
// characters derived from the encoding.
void CFontMaker::SetFontCharacters(std::vector<uint16_t> unicodes) { m_fontCharacters = std::move(unicodes); }

// Gathers the values the stored extents belong to. When one of them changes, the key no longer
// compares equal and extents() starts an empty table.
CFontMaker::FaceKey CFontMaker::faceKey() const
{
    FaceKey key;
    key.path = m_face.FilePath();
    key.index = m_face.FaceIndex();
    key.createdHeight = m_nCreatedHeight;
    key.weight = m_logFont.weight;
    key.italic = m_logFont.italic;
    key.matrix = m_matrix;
    return key;
}

// Returns the table of extents, indexed by Unicode value, after resetting it if the face has
// changed. Callers hold a reference to the member itself, so what measure and measureInk store is
// visible through references taken earlier. A top of -2 and an inkTop of -1 mark what is still to
// be measured.
std::vector<CFontMaker::GlyphExtent>& CFontMaker::extents()
{
    FaceKey key = faceKey();
    if (m_extents.empty() || !(key == m_extentFace)) {
        m_extentFace = std::move(key);
        m_extents.assign(0x10000, GlyphExtent{});
    }
    return m_extents;
}

// Converts the glyph's box to rows of the line box, with bottom exclusive. A top of -1 records
// that there is no box: it differs from the -2 of an unmeasured entry, so measure does not ask
// again, and fitOf leaves the glyph out.
CFontMaker::GlyphExtent CFontMaker::measureGlyph(uint16_t unicode)
{
    GlyphExtent e;
    e.top = -1;
    fw::gfx::GlyphMetrics gm;
    if (unicode == 0 || !m_face.GetGlyphBox(unicode, m_matrix, &gm))
        return e;
    // Where BuildLineBox puts the glyph's first row.
    const int rows = m_face.Metrics().height * static_cast<int>(m_dVFactor + 0.9999);
    // With ascent 28 and originY 24 the glyph starts at row 4, and a box of 20 rows ends at 24. An
    // originY of 30 would give -2 and is held at 0. The factor in rows is rounded up, so 1.25
    // counts as 2.
    e.top = static_cast<int16_t>(std::clamp(m_face.Metrics().ascent - gm.originY, 0, std::max(rows, 0)));
    e.bottom = static_cast<int16_t>(e.top + gm.blackBoxY);
    e.width = static_cast<int16_t>(gm.blackBoxX);
    return e;
}

// Draws the glyph and finds its first and last rows with a set bit, since a box may include blank
// rows. The result uses the same line box rows as measureGlyph, end exclusive; {0, 0} means no ink
// and still counts as measured.
std::pair<int16_t, int16_t> CFontMaker::inkRows(uint16_t unicode)
{
    fw::gfx::GlyphMetrics gm;
    // The call without a buffer only yields the size to allocate; the second call draws.
    const long bytes = m_face.GetGlyphBitmap(unicode, m_matrix, &gm, nullptr, 0);
    if (bytes <= 0)
        return {0, 0};
    std::vector<uint8_t> bits(static_cast<size_t>(bytes));
    if (m_face.GetGlyphBitmap(unicode, m_matrix, &gm, bits.data(), bits.size()) <= 0)
        return {0, 0};
    // Bitmap rows are padded to whole 32-bit words: a width of 33 takes 2 words, so 8 bytes.
    const size_t pitch = static_cast<size_t>(((gm.blackBoxX + 31) >> 5) * 4);
    int first = -1, last = -1;
    for (int row = 0; row < gm.blackBoxY && pitch > 0; ++row) {
        const uint8_t* line = bits.data() + static_cast<size_t>(row) * pitch;
        if (std::any_of(line, line + pitch, [](uint8_t b) { return b != 0; })) {
            if (first < 0)
                first = row;
            last = row;
        }
    }
    if (first < 0)
        return {0, 0};
    // The glyph's first row as measureGlyph places it.
    const int rows = m_face.Metrics().height * static_cast<int>(m_dVFactor + 0.9999);
    const int top = std::clamp(m_face.Metrics().ascent - gm.originY, 0, std::max(rows, 0));
    // With top 4 and ink in bitmap rows 2 to 9, this returns {6, 14}.
    return {static_cast<int16_t>(top + first), static_cast<int16_t>(top + last + 1)};
}

// Adds the ink rows to entries that lack them and leaves the box values alone.
void CFontMaker::measureInk(const std::vector<uint16_t>& unicodes)
{
    std::vector<GlyphExtent>& known = extents();
    std::vector<uint16_t> missing;
    for (const uint16_t u : unicodes)
        if (known[u].inkTop == -1)
            missing.push_back(u);
    std::vector<std::pair<int16_t, int16_t>> measured(missing.size());
    // Each call writes only its own slot of measured; the shared table is filled afterwards,
    // outside the workers.
    forEachOnWorkers(missing.size(), [&](CFontMaker& maker, size_t i) { measured[i] = maker.inkRows(missing[i]); });
    // After a stop some slots may never have been filled, so nothing is stored and the entries
    // stay marked as unmeasured.
    if (StopRequested())
        return;
    for (size_t i = 0; i < missing.size(); ++i) {
        known[missing[i]].inkTop = measured[i].first;
        known[missing[i]].inkBottom = measured[i].second;
    }
}

// Makes sure each listed character has its box in the table, measuring only those not yet known.
// False means a stop request came, and then no new result is stored.
bool CFontMaker::measure(const std::vector<uint16_t>& unicodes)
{
    std::vector<GlyphExtent>& known = extents();
    std::vector<uint16_t> missing;
    for (const uint16_t u : unicodes)
        if (known[u].top == -2)
            missing.push_back(u);
    if (missing.empty())
        return true;
    std::vector<GlyphExtent> measured(missing.size());
    forEachOnWorkers(missing.size(), [&](CFontMaker& maker, size_t i) { measured[i] = maker.measureGlyph(missing[i]); });
    if (StopRequested())
        return false;
    for (size_t i = 0; i < missing.size(); ++i)
        known[missing[i]] = measured[i];
    return true;
}

// Works out the fit from boxes already in the table, so measure must have succeeded for the same
// characters first. It lists what is missing, too wide or cut, and picks the one raise shared by
// all glyphs.
CFontMaker::CellFit CFontMaker::fitOf(const std::vector<uint16_t>& unicodes)
{
    const std::vector<GlyphExtent>& known = extents();
    // Each character once.
    std::vector<uint16_t> glyphs;
    glyphs.reserve(unicodes.size());
    std::vector<bool> seen(0x10000, false);
    CellFit fit;
    fit.encoding = m_nEncoding;
    for (const uint16_t u : unicodes) {
        if (seen[u] || u == 0)
            continue;
        seen[u] = true;
        if (known[u].top >= 0)
            glyphs.push_back(u);
        // In the font's order, as its file holds them; no face draws a
        // control character (U+007F), so none is missing.
        ++fit.total;
        if (!m_face.HasCharacter(u) && QChar(u).category() != QChar::Other_Control)
            fit.missing.push_back(u);
    }
    // Sorting puts narrowed and cut in code order, while missing, filled above, keeps the font's
    // order.
    std::sort(glyphs.begin(), glyphs.end());
    fit.characters = static_cast<int>(glyphs.size());
    int lowest = 0;
    for (const uint16_t u : glyphs) {
        if (m_nCellWidth >= 2 && known[u].width > m_nCellWidth)
            fit.narrowed.push_back(u);
        lowest = std::max<int>(lowest, known[u].bottom);
    }
    // The rows a glyph may fill: those of the cell that the line box holds.
    const int lineRows = m_face.Metrics().height * static_cast<int>(m_dVFactor + 0.9999);
    const int limit = std::min(m_nCellHeight, lineRows);
    // No raise is needed when the lowest glyph already ends within the limit; narrowed and missing
    // are still reported.
    if (!placesByFace() || glyphs.empty() || lowest <= limit)
        return fit;
    // With limit 16, a glyph over rows 3 to 18 (end exclusive) is whole at raise 2, as 18 - 2 =
    // 16, but at raise 4 it loses its top row.
    const auto whole = [&](uint16_t u, int raise) {
        return known[u].top >= raise && known[u].bottom - raise <= limit;
    };
    // Starting at -1 lets raise 0 be accepted even when it keeps no glyph whole.
    int bestWhole = -1;
    long long bestLost = 0;
    // At the last raise tried the lowest glyph just fits; going further could only cut more from
    // the tops. With lowest 20 and limit 16, raises 0 to 4 are tried.
    for (int raise = 0; raise <= lowest - limit; ++raise) {
        int kept = 0;
        long long lost = 0;
        for (const uint16_t u : glyphs) {
            if (whole(u, raise))
                ++kept;
            else
                lost += std::max(0, raise - known[u].top) + std::max(0, known[u].bottom - raise - limit);
        }
        // Most whole glyphs wins, then fewest lost rows; on a full tie the smaller raise stays. A
        // glyph over rows 2 to 20 at raise 3 and limit 16 loses one row at each end, so it adds 2.
        if (kept > bestWhole || (kept == bestWhole && lost < bestLost)) {
            bestWhole = kept;
            bestLost = lost;
            fit.raise = raise;
        }
    }
    // The move is chosen by the boxes; a glyph is named only where the move
    // costs it ink.
    std::vector<uint16_t> boxCut;
    for (const uint16_t u : glyphs)
        if (!whole(u, fit.raise))
            boxCut.push_back(u);
    // Only glyphs whose box is cut are drawn, which spares the rest the cost. The results arrive
    // in the table that known refers to.
    measureInk(boxCut);
    for (const uint16_t u : boxCut) {
        const GlyphExtent& e = known[u];
        // Not drawn (a stop request ended the drawing): named by its box.
        const bool drawn = e.inkTop >= 0;
        const int top = drawn ? e.inkTop : e.top, bottom = drawn ? e.inkBottom : e.bottom;
        // A blank glyph has equal top and bottom and is never named as cut.
        if (bottom > top && (top < fit.raise || bottom - fit.raise > limit))
            fit.cut.push_back(u);
    }
    return fit;
}

// An invalid face or a stopped measurement gives a default CellFit, so a half-measured font is
// never judged.
CFontMaker::CellFit CFontMaker::fitOver(const std::vector<uint16_t>& unicodes)
{
    if (!m_face.IsValid() || !measure(unicodes))
        return {};
    return fitOf(unicodes);
}

const std::vector<uint16_t>& CFontMaker::fontCharacters()
{
    if (!m_fontCharacters.empty())
        return m_fontCharacters;
    CharactersKey key{m_nEncoding, m_wFirstCode, m_wLastCode, m_oneByteTable};
    // The flag tells a list not yet built from one that was built and came out empty, which would
    // otherwise be rebuilt on each call.
    if (!m_bFileCharactersKnown || !(key == m_charactersKey)) {
        m_fileCharacters = FileCharacters();
        m_charactersKey = key;
        m_bFileCharactersKnown = true;
    }
    return m_fileCharacters;
}

CFontMaker::CellFit CFontMaker::Fit() { return fitOver(fontCharacters()); }

void CFontMaker::useFit(const CellFit& fit)
{
    m_lastFit = fit;
    // The placement is checked again because the fit passed in may have been made under other
    // settings.
    m_nFitRaise = placesByFace() ? fit.raise : 0;
}

/*
 * Turns a requested face name, size, weight and slant into one-bit glyph bitmaps and metrics.
 * Fontconfig resolves the name to a font file and a face index, FreeType opens that file and
 * scales it, and each character query then loads an outline through the caller's matrix. The
 * fontconfig functions share one process-wide lock, while each open face owns its FreeType library
 * and takes no lock. A face has to be created before it is queried, and the size and bitmap
 * queries share FreeType's single glyph slot, so a small cache records what that slot currently
 * holds.
 */
#include "fw/gfx/GlyphFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <QByteArray>
#include <QList>

#include <cmath>
#include <cstring>
#include <mutex>

namespace fw::gfx {

namespace {

// The Windows face names the editor asks for, and the installed families
// that stand in for them, best first.
struct FaceAlias {
    // Compared with the requested face as a whole and case-sensitively, so "arial" takes no entry
    // from this table and relies on fontconfig alone.
    const char16_t* windowsName;
    // Tried in order; unused places are nullptr, which the lookup skips.
    const char* families[3];
};
constexpr FaceAlias kFaceAliases[] = {
    {u"宋体", {"SimSun", "Noto Serif CJK SC", "WenQuanYi Zen Hei"}},
    {u"新宋体", {"NSimSun", "Noto Serif CJK SC", "WenQuanYi Zen Hei"}},
    {u"微软雅黑", {"Microsoft YaHei", "Noto Sans CJK SC", "WenQuanYi Micro Hei"}},
    {u"黑体", {"SimHei", "Noto Sans CJK SC", "WenQuanYi Zen Hei"}},
    {u"Times New Roman", {"Times New Roman", "Liberation Serif", nullptr}},
    {u"Arial", {"Arial", "Liberation Sans", nullptr}},
    {u"Courier New", {"Courier New", "Liberation Mono", nullptr}},
    {u"MS Shell Dlg", {"Liberation Sans", nullptr, nullptr}},
};

// Held around the fontconfig work of the public functions. It is not recursive, so the helpers
// matchFamily and familyNames expect the caller to hold it already, and a function holding it must
// not call FindFontFile.
std::mutex g_fontconfigLock;

// The file fontconfig matches for a family, and whether the match carries
// that family name (rather than a substitute).
QString matchFamily(const QByteArray& family, int weight, bool italic, int* index, bool* exact)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Configuration rules first, then defaults for whatever is still unset: FcFontMatch expects a
    // pattern that has been through both.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    QString path;
    *exact = false;
    if (match) {
        FcChar8* file = nullptr;
        // The string belongs to the match pattern, so it is copied into a QString before that
        // pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            path = QString::fromUtf8(reinterpret_cast<const char*>(file));
            int i = 0;
            *index = FcPatternGetInteger(match, FC_INDEX, 0, &i) == FcResultMatch ? i : 0;
            FcChar8* name = nullptr;
            // A font may list several family names, for instance in different languages, so each
            // is compared; a hit on a later one still counts as exact.
            for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
                if (QString::fromUtf8(reinterpret_cast<const char*>(name))
                        .compare(QString::fromUtf8(family), Qt::CaseInsensitive) == 0)
                    *exact = true;
            }
        }
        FcPatternDestroy(match);
    }
    return path;
}

// Rounds 26.6 fixed point to whole pixels, halves going up: 96 (1.5) gives 2, and -96 (-1.5) gives
// -1.
long fixedRound(FT_Pos v26_6) { return static_cast<long>((v26_6 + 32) >> 6); }

} // namespace

int PointSizeToHeight(int points)
{
    // MulDiv(points, 96, 72) rounds half away from zero; the height is negative
    // (a character height), as CreatePointFont makes it.
    const long long n = static_cast<long long>(points) * 96;
    // Adding half the divisor to the absolute value rounds to nearest, and the sign is put back
    // afterwards: 10 points give 960, (960 + 36) / 72 = 13, so the height is -13. The 64-bit
    // product cannot overflow for any int.
    const long long q = (std::llabs(n) + 36) / 72;
    return static_cast<int>(n < 0 ? q : -q);
}

QString FindFontFile(const QString& face, int weight, bool italic, int* index)
{
    // Covers the whole search, since each candidate goes through fontconfig.
    std::lock_guard<std::mutex> lock(g_fontconfigLock);
    int dummy = 0;
    if (!index)
        index = &dummy;
    QList<QByteArray> candidates{face.toUtf8()};
    for (const FaceAlias& alias : kFaceAliases) {
        if (face == QString::fromUtf16(alias.windowsName)) {
            for (const char* family : alias.families)
                if (family)
                    candidates << QByteArray(family);
        }
    }
    // Fontconfig answers nearly any name with some font, so an inexact match must not end the
    // search. With "黑体" and SimHei absent but Noto Sans CJK SC installed, the first two candidates
    // yield only substitutes and the third is returned as exact.
    QString substitute;
    int substituteIndex = 0;
    for (const QByteArray& family : candidates) {
        bool exact = false;
        int i = 0;
        const QString path = matchFamily(family, weight, italic, &i, &exact);
        if (path.isEmpty())
            continue;
        if (exact) {
            *index = i;
            return path;
        }
        // Only the first substitute is kept: it answers the name actually asked for, rather than
        // one of the aliases.
        if (substitute.isEmpty()) {
            substitute = path;
            substituteIndex = i;
        }
    }
    *index = substituteIndex;
    return substitute;
}

namespace {

// Every name of every scalable family, each family's names in fontconfig's order.
QList<QStringList> familyNames()
{
    QList<QStringList> families;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Asking for the family property alone makes fontconfig merge fonts that agree in it, so the
    // styles of one family do not each produce an entry.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set)
        return families;
    for (int f = 0; f < set->nfont; ++f) {
        QStringList names;
        FcChar8* name = nullptr;
        for (int n = 0; FcPatternGetString(set->fonts[f], FC_FAMILY, n, &name) == FcResultMatch; ++n)
            names << QString::fromUtf8(reinterpret_cast<const char*>(name));
        // Families without a name are left out, which is what lets InstalledFamilies call first()
        // on each list.
        if (!names.isEmpty())
            families << names;
    }
    FcFontSetDestroy(set);
    return families;
}

} // namespace

QStringList InstalledFamilies()
{
    std::lock_guard<std::mutex> lock(g_fontconfigLock);
    QStringList list;
    for (const QStringList& names : familyNames())
        list << names.first();
    // The sort ignores case but the removal of duplicates does not, so names differing only in
    // letter case both stay.
    list.sort(Qt::CaseInsensitive);
    list.removeDuplicates();
    return list;
}

QString DrawnFamily(const QString& face)
{
    {
        // The inner scope releases the lock before FindFontFile takes it again; holding it across
        // that call would deadlock.
        std::lock_guard<std::mutex> lock(g_fontconfigLock);
        for (const QStringList& names : familyNames())
            for (const QString& name : names)
                if (name.compare(face, Qt::CaseInsensitive) == 0)
                    return face;
    }
    int index = 0;
    // Looked up at regular weight and upright, so the answer is for the plain style.
    const QString file = FindFontFile(face, 400, false, &index);
    if (file.isEmpty())
        return {};
    std::lock_guard<std::mutex> lock(g_fontconfigLock);
    QString family;
    // Reads the family from the file itself, using the index FindFontFile returned, so the right
    // member of a font collection is named.
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.toUtf8().constData()), index, nullptr,
                                         nullptr);
    if (pattern) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(pattern, FC_FAMILY, 0, &name) == FcResultMatch)
            family = QString::fromUtf8(reinterpret_cast<const char*>(name));
        FcPatternDestroy(pattern);
    }
    return family;
}

// Owns the FreeType objects of one open face together with the record of the last rendered glyph.
struct GlyphFace::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool emboldened = false;
    bool oblique = false;
    // The glyph the slot holds, so that the size query and the bitmap query
    // of one character render it once.
    bool held = false;
    uint32_t heldChar = 0;
    FixedMatrix heldMatrix;
    bool heldOk = false;

    ~Impl()
    {
        // The face goes before its library, because FT_Done_FreeType also destroys the faces still
        // open in it and a later FT_Done_Face would touch freed memory.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    bool render(uint32_t ch, const FixedMatrix& m)
    {
        // A failure is remembered as well as a success, so repeating a query for a glyph that
        // cannot be rendered does not load it again.
        if (held && heldChar == ch && heldMatrix == m)
            return heldOk;
        held = true;
        heldChar = ch;
        heldMatrix = m;
        // Stays false through the early returns below and turns true only once the bitmap is in
        // the slot.
        heldOk = false;
        if (!load(ch, m))
            return false;
        // Thickens the outline after the matrix has been applied and before rasterising; once
        // rendered, the slot no longer holds an outline.
        if (emboldened && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_GlyphSlot_Embolden(face->glyph);
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
            return false;
        heldOk = true;
        return true;
    }

    // Loads the outline through the matrix into the slot, undrawn.
    bool load(uint32_t ch, const FixedMatrix& m)
    {
        FT_Matrix matrix{m.m11, m.m12, m.m21, m.m22};
        if (oblique) {
            // The shear acts on the glyph before the caller's matrix.
            FT_Matrix sheared{0x10000, 0x0366A, 0, 0x10000};
            // FT_Matrix_Multiply stores the product in its second argument, so `sheared` becomes
            // matrix x shear, which shears first. 0x366A / 0x10000 is about 0.21: a point 100
            // units above the baseline moves about 21 to the right.
            FT_Matrix_Multiply(&matrix, &sheared);
            matrix = sheared;
        }
        // The transform stays set on the face until replaced, so it is set for each load, even for
        // the identity.
        FT_Set_Transform(face, &matrix, nullptr);
        const FT_UInt index = FT_Get_Char_Index(face, ch);
        return FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) == 0;
    }
};

// Defined here, like the destructor, because unique_ptr needs the complete Impl to delete it.
GlyphFace::GlyphFace() = default;
GlyphFace::~GlyphFace() = default;

bool GlyphFace::Create(const LogicalFont& font)
{
    int index = 0;
    const QString path = FindFontFile(font.face, font.weight, font.italic, &index);
    if (path.isEmpty()) {
        m_impl.reset();
        return false;
    }
    return CreateFromFile(path, index, font);
}

bool GlyphFace::CreateFromFile(const QString& path, int index, const LogicalFont& font)
{
    // Dropped before anything can fail, so each early return below leaves the object without a
    // face. The new Impl is kept local until the end, and its destructor frees whatever had been
    // opened.
    m_impl.reset();
    m_font = font;
    m_path = path;
    m_index = index;
    m_metrics = {};
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0)
        return false;
    if (FT_New_Face(impl->library, path.toUtf8().constData(), index, &impl->face) != 0 || !FT_IS_SCALABLE(impl->face))
        return false;
    FT_Face face = impl->face;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    // The descender is negative below the baseline, while the Windows descent is a positive
    // distance, hence the sign change.
    double winAscent = face->ascender;
    double winDescent = -face->descender;
    // FreeType marks a missing OS/2 table with version 0xFFFF. The test of the sum keeps a table
    // of zeros from replacing the fallback values.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    const double upem = face->units_per_EM;
    double em = 12.0;
    // A cell height spans ascent plus descent, so the em is smaller whenever these exceed the em
    // square: height 20 with 1000 units per em, ascent 900 and descent 300 gives 20 x 1000 / 1200
    // = 16.67 pixels. Height 0, or a positive height without usable extents, keeps the default 12.
    if (font.height > 0 && winAscent + winDescent > 0)
        em = font.height * upem / (winAscent + winDescent);
    else if (font.height < 0)
        em = -static_cast<double>(font.height);
    // FreeType takes 1/64 units, and at 72 dpi a point is a pixel, so the em is passed in pixels:
    // 16.67 becomes 1067. A value that rounds to 0 is refused.
    const auto em26_6 = static_cast<FT_F26Dot6>(std::lround(em * 64.0));
    if (em26_6 <= 0 || FT_Set_Char_Size(face, 0, em26_6, 72, 72) != 0)
        return false;
    const double scale = em / upem;
    m_metrics.ascent = static_cast<int>(std::lround(winAscent * scale));
    m_metrics.descent = static_cast<int>(std::lround(winDescent * scale));
    // The sum of two rounded parts can differ from the cell height asked for: height 21 split
    // evenly is 10.5 and 10.5, which round to 11 each and make 22.
    m_metrics.height = m_metrics.ascent + m_metrics.descent;
    // Synthetic styles are added only where the opened face lacks the real one, so a true bold or
    // italic file is not altered twice.
    impl->emboldened = font.weight >= 600 && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    impl->oblique = font.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    m_impl = std::move(impl);
    return true;
}

bool ReadFontFamilyName(const QString& path, QString* family)
{
    FT_Library library = nullptr;
    // Uses a short-lived library of its own, so no open GlyphFace is affected.
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool ok = false;
    if (FT_New_Face(library, path.toUtf8().constData(), 0, &face) == 0) {
        // A font without a family name counts as a failure. `family` may be null when only the
        // check is wanted.
        if (face->family_name && *face->family_name) {
            if (family)
                *family = QString::fromUtf8(face->family_name);
            ok = true;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ok;
}

bool GlyphFace::IsValid() const { return m_impl != nullptr; }

// Only looks up the character map, so the glyph held in the slot stays valid.
bool GlyphFace::HasCharacter(uint32_t ch) const { return m_impl && FT_Get_Char_Index(m_impl->face, ch) != 0; }

void GlyphFace::Clear()
{
    // The requested font and the face index keep their last values; only the face, path and
    // metrics are reset.
    m_impl.reset();
    m_path.clear();
    m_metrics = {};
}

bool GlyphFace::GetGlyphBox(uint32_t ch, const FixedMatrix& matrix, GlyphMetrics* metrics)
{
    if (!m_impl)
        return false;
    // Emboldening changes the outline after loading, so the box is known only from the rendered
    // glyph. A result of 0 (no ink) or kGdiError both become false.
    if (m_impl->emboldened)
        return GetGlyphBitmap(ch, matrix, metrics, nullptr, 0) > 0;
    // The slot no longer holds a drawn glyph.
    m_impl->held = false;
    // Loading overwrites the slot, so the held mark has to be cleared first; otherwise a later
    // render of the remembered character would return this undrawn outline as its bitmap.
    if (!m_impl->load(ch, matrix))
        return false;
    const FT_GlyphSlot slot = m_impl->face->glyph;
    // These bitmap sizes were set by the load, before any pixel exists. On this return `metrics`
    // is left untouched.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0 || slot->bitmap.width == 0 ||
        slot->bitmap.rows == 0)
        return false;
    if (metrics) {
        metrics->blackBoxX = static_cast<int>(slot->bitmap.width);
        metrics->blackBoxY = static_cast<int>(slot->bitmap.rows);
        metrics->originX = slot->bitmap_left;
        metrics->originY = slot->bitmap_top;
        metrics->cellIncX = static_cast<int>(fixedRound(slot->advance.x));
        metrics->cellIncY = static_cast<int>(fixedRound(slot->advance.y));
    }
    return true;
}

long GlyphFace::GetGlyphBitmap(uint32_t ch, const FixedMatrix& matrix, GlyphMetrics* metrics, uint8_t* buffer,
                               size_t bufferSize)
{
    if (!m_impl || !m_impl->render(ch, matrix))
        return kGdiError;
    const FT_GlyphSlot slot = m_impl->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Windows reports a glyph without a set pixel as one without ink.
    bool ink = false;
    for (unsigned row = 0; row < bitmap.rows && !ink; ++row) {
        // The pitch is signed in FreeType, so the row offset is computed as a signed value.
        const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned b = 0; b < (bitmap.width + 7) >> 3 && !ink; ++b)
            ink = line[b] != 0;
    }
    GlyphMetrics gm;
    // Without ink the box is reported as 1 x 1, yet the advance below is still the real one, so a
    // space keeps its width.
    gm.blackBoxX = ink ? static_cast<int>(bitmap.width) : 1;
    gm.blackBoxY = ink ? static_cast<int>(bitmap.rows) : 1;
    gm.originX = ink ? slot->bitmap_left : static_cast<int>(fixedRound(slot->metrics.horiBearingX));
    gm.originY = ink ? slot->bitmap_top : 0;
    gm.cellIncX = static_cast<int>(fixedRound(slot->advance.x));
    gm.cellIncY = static_cast<int>(fixedRound(slot->advance.y));
    // Filled before the buffer is looked at, so a size query, a blank glyph and a buffer that is
    // too small all still deliver the metrics.
    if (metrics)
        *metrics = gm;
    if (!ink)
        return 0;
    // Rows are padded to 32 bits: a width of 10 gives 4 bytes a row, a width of 33 gives 8.
    const size_t pitch = ((bitmap.width + 31) >> 5) * 4;
    const size_t size = pitch * bitmap.rows;
    // No buffer means the caller asks for the size. A second call with the same character and
    // matrix then reuses the rendered slot.
    if (!buffer || bufferSize == 0)
        return static_cast<long>(size);
    if (bufferSize < size)
        return kGdiError;
    // The bytes that carry pixels, copied row by row because FreeType's pitch may differ from the
    // padded one. For width 10 that is 2 bytes: the last is masked with 0xC0 to keep its 2 pixels,
    // and the other 2 bytes of the row are zeroed.
    const size_t rowBytes = (bitmap.width + 7) >> 3;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        uint8_t* dst = buffer + row * pitch;
        std::memcpy(dst, bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, rowBytes);
        std::memset(dst + rowBytes, 0, pitch - rowBytes);
        // Bits beyond the black box in the last byte are not ink.
        if (bitmap.width & 7)
            dst[rowBytes - 1] &= static_cast<uint8_t>(0xFF << (8 - (bitmap.width & 7)));
    }
    return static_cast<long>(size);
}

} // namespace fw::gfx

#include "fw/gfx/TrueTypeFile.h"

#include "fw/base/LayerText.h"
#include "fw/files/FileFailure.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QByteArray>
#include <QFile>

namespace fw::gfx {

namespace {

// No font comes near this; a larger file is not read into memory.
constexpr qint64 kMaxFontBytes = 256LL * 1024 * 1024;

// The sfnt layout (big-endian): a 12-byte header (version, table count,
// three search fields), then one 16-byte record per table (tag, checksum,
// offset, length). A collection starts "ttcf", a version, the face count
// and the offsets of the faces' headers.
constexpr int kHeaderBytes = 12;
constexpr int kTableRecordBytes = 16;
constexpr int kCollectionHeaderBytes = 16; // up to the first face's offset

uint32_t be32(const QByteArray& b, qint64 at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint16_t be16(const QByteArray& b, qint64 at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return uint16_t(p[0] << 8 | p[1]);
}

QString tagText(uint32_t tag)
{
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((tag >> shift) & 0xFF);
        text += c >= 0x20 && c < 0x7F ? QChar(c) : QChar(u'?');
    }
    return text;
}

bool fail(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return false;
}

// The table directory of the face whose header starts at `at`.
bool checkDirectory(const QByteArray& bytes, qint64 at, QString* why)
{
    const qint64 size = bytes.size();
    if (at + kHeaderBytes > size)
        return fail(why, TextOf(LayerText::FontEndsInHeader));
    const uint32_t version = be32(bytes, at);
    if (version != 0x00010000u && version != 0x74727565u /* true */ && version != 0x4F54544Fu /* OTTO */)
        return fail(why, TextOf(LayerText::FontNotTrueType));
    const int tables = be16(bytes, at + 4);
    if (tables == 0)
        return fail(why, TextOf(LayerText::FontNoTables));
    const qint64 records = at + kHeaderBytes;
    if (records + qint64(tables) * kTableRecordBytes > size)
        return fail(why, TextOf(LayerText::FontEndsInDirectory));
    for (int i = 0; i < tables; ++i) {
        const qint64 record = records + qint64(i) * kTableRecordBytes;
        const uint32_t tag = be32(bytes, record);
        const qint64 offset = be32(bytes, record + 8);
        const qint64 length = be32(bytes, record + 12);
        if (offset + length > size)
            return fail(why, TextOf(LayerText::FontTablePastEnd, {tagText(tag)}));
    }
    return true;
}

bool checkSfnt(const QByteArray& bytes, QString* why)
{
    if (bytes.size() >= 4 && be32(bytes, 0) == 0x74746366u /* ttcf */) {
        if (bytes.size() < kCollectionHeaderBytes || be32(bytes, 8) == 0)
            return fail(why, TextOf(LayerText::FontEndsInCollection));
        return checkDirectory(bytes, be32(bytes, 12), why);
    }
    return checkDirectory(bytes, 0, why);
}

// What FreeType makes of the first face: an outline font with glyphs, a
// family name (the editor finds the face by it) and a character map, every
// glyph of which loads.
bool checkFace(const QByteArray& bytes, QString* why)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return fail(why, TextOf(LayerText::FreeTypeNotStarted));
    FT_Face face = nullptr;
    bool ok = false;
    const FT_Error opened = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.constData()),
                                               FT_Long(bytes.size()), 0, &face);
    if (opened != 0) {
        fail(why, TextOf(LayerText::FreeTypeCannotRead, {QString::number(opened)}));
    } else if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face)) {
        fail(why, TextOf(LayerText::FontNoOutlines));
    } else if (face->num_glyphs <= 0) {
        fail(why, TextOf(LayerText::FontNoGlyphs));
    } else if (!face->family_name || !*face->family_name) {
        fail(why, TextOf(LayerText::FontNoFamily));
    } else if (face->num_charmaps <= 0) {
        fail(why, TextOf(LayerText::FontNoCharacterMap));
    } else if (FT_Set_Pixel_Sizes(face, 0, 16) != 0) {
        fail(why, TextOf(LayerText::FontCannotScale));
    } else {
        ok = true;
        // In font units, without hinting: the outlines as stored.
        for (FT_Long glyph = 0; glyph < face->num_glyphs && ok; ++glyph) {
            if (const FT_Error error = FT_Load_Glyph(face, FT_UInt(glyph), FT_LOAD_NO_SCALE); error != 0)
                ok = fail(why, TextOf(LayerText::FontGlyphUnreadable, {QString::number(glyph), QString::number(error)}));
        }
    }
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

} // namespace

bool CheckTrueTypeFile(const QString& path, QString* why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(why, SystemReasonText(ReadFailureReason(path)));
    if (file.size() == 0)
        return fail(why, TextOf(LayerText::FileEmpty));
    if (file.size() > kMaxFontBytes)
        return fail(why, TextOf(LayerText::FileLargerThanMegabytes, {QString::number(kMaxFontBytes >> 20)}));
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size())
        return fail(why, SystemReasonText(ReadFailureReason(path)));
    return checkSfnt(bytes, why) && checkFace(bytes, why);
}

} // namespace fw::gfx

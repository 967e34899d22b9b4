// Makes the font files the editor ships in its data folder: the glyph
// files of the module's built-in system fonts, the five default fonts a new
// project gets, and the code-page table "cp2uni.bin" that TrueType models
// take into their output.
//
//   velquin_make_fonts <data folder>
//
// Glyphs are rendered one bit per pixel from the TrueType faces that stand
// in for the module's own on this system (fontconfig finds them by name).
#include "fonts/GlyphTables.h"
#include "fonts/maker/CFontMaker.h"
#include "fonts/maker/FontCodeTables.h"
#include "fw/gfx/GlyphFace.h"
#include "fw/text/CodePage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>
#include <vector>

namespace {

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "velquin_make_fonts: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// ---- System fonts ----

struct SystemFace {
    int type;
    const char* file;
    const char* face;
    int weight;
};

// The faces that stand in for the module's system fonts.
const SystemFace kSystemFaces[] = {
    {3, "8_ASCII_Sys.bin", "DejaVu Sans Mono", 400},
    {4, "8_ASCII_SysBold.bin", "DejaVu Sans Mono", 700},
    {5, "16_ASCII_Sys.bin", "DejaVu Sans Mono", 400},
    {6, "16_ASCII_Sys_ISO.bin", "Liberation Sans", 400},
    {7, "16_ASCII_SysBold.bin", "Liberation Sans", 700},
    {8, "24_ASCII_Sys.bin", "Liberation Sans", 400},
    {9, "24_ASCII_SysBold.bin", "Liberation Sans", 700},
    {10, "24_ASCII_SysComicBold.bin", "DejaVu Sans", 700},
    {11, "32_ASCII_Sys.bin", "Liberation Sans", 400},
    {12, "32_ASCII_SysBold.bin", "Liberation Sans", 700},
    {13, "48_NUM_Sys.bin", "Liberation Sans", 400},
    {14, "64_NUM_Sys.bin", "Liberation Sans", 400},
    {15, "80_NUM_Sys.bin", "Liberation Sans", 400},
};

// One glyph into its cell: the black box on the baseline of the face,
// moved right by its bearing but kept inside the glyph's advance width,
// cut at the glyph's rows and bytes per row.
void renderInto(fw::gfx::GlyphFace& face, const GlyphEntry& e, uint8_t* cell)
{
    if (e.bytesPerRow == 0 || e.width == 0 || e.code <= 0x20)
        return;
    fw::gfx::GlyphMetrics gm;
    const long size = face.GetGlyphBitmap(e.code, {}, &gm, nullptr, 0);
    if (size <= 0)
        return;
    std::vector<uint8_t> bits(static_cast<size_t>(size));
    if (face.GetGlyphBitmap(e.code, {}, &gm, bits.data(), bits.size()) <= 0)
        return;
    const int pitch = ((gm.blackBoxX + 31) >> 5) * 4;
    const int room = std::max(0, static_cast<int>(e.width) - gm.blackBoxX);
    const int left = std::clamp(gm.originX, 0, room);
    int top = face.Metrics().ascent - gm.originY;
    // A glyph that reaches below the cell moves up as far as it can.
    if (top + gm.blackBoxY > e.height)
        top = std::max(0, static_cast<int>(e.height) - gm.blackBoxY);
    top = std::max(0, top);
    const int columns = std::min<int>(e.width, static_cast<int>(e.bytesPerRow) * 8);
    for (int row = 0; row < gm.blackBoxY && top + row < e.height; ++row) {
        const uint8_t* src = bits.data() + static_cast<size_t>(row) * pitch;
        uint8_t* dst = cell + static_cast<size_t>(top + row) * e.bytesPerRow;
        for (int col = 0; col < gm.blackBoxX; ++col) {
            const int x = left + col;
            if (x >= columns)
                break;
            if (src[col >> 3] & (0x80 >> (col & 7)))
                dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    }
}

bool makeSystemFont(const SystemFace& s, const QString& folder)
{
    const int height = SystemFontHeight(s.type);
    const int cell = SystemFontCellBytes(s.type);
    const int cells = s.type >= 13 ? 59 : 128;
    QByteArray bytes(cells * cell, '\0');
    fw::gfx::GlyphFace face;
    fw::gfx::LogicalFont font;
    font.face = QString::fromLatin1(s.face);
    font.height = height;
    font.weight = s.weight;
    if (!face.Create(font)) {
        std::fprintf(stderr, "velquin_make_fonts: no face for %s\n", s.file);
        return false;
    }
    for (int c = 0; c < 128; ++c)
        if (const GlyphEntry* e = FindSystemGlyph(s.type, static_cast<unsigned>(c)))
            if (e->offset + e->bytesPerRow * e->height <= static_cast<uint32_t>(bytes.size()))
                renderInto(face, *e, reinterpret_cast<uint8_t*>(bytes.data()) + e->offset);
    return writeWhole(folder + QString::fromLatin1(s.file), bytes);
}

// ---- Default fonts of a new project ----

struct DefaultFont {
    const char* name;
    int encoding;
    int width;
    int height;
};

const DefaultFont kDefaultFonts[] = {
    {"24_GB2312_SONG (24x24)", 256, 24, 24},
    {"16_ASCII_NewSong (8x16)", 258, 8, 16},
    {"48_ASCII_SONG (24x48)", 258, 24, 48},
    {"24_ASCII_SimSun-ExtB (12x24)", 258, 12, 24},
    {"32_ASCII_NewSong (16x32)", 258, 16, 32},
};

bool makeDefaultFont(const DefaultFont& d, const QString& folder)
{
    CFontMaker maker;
    maker.SetCellRect(QRect(0, 0, d.width, d.height));
    if (!maker.SetFace(QString::fromUtf8("宋体"), static_cast<uint16_t>(d.height), 0, 0, false)) {
        std::fprintf(stderr, "velquin_make_fonts: no face for %s\n", d.name);
        return false;
    }
    maker.m_bCentre = 1;
    maker.SetEncoding(d.encoding);
    // The one-byte fonts hold ASCII and the Western upper half.
    if (d.encoding == 258)
        maker.LoadCodePageTables(17, 1252);
    const QString path = folder + QString::fromLatin1(d.name) + QStringLiteral(".bin");
    if (!maker.WriteMultiByteFile(path)) {
        std::fprintf(stderr, "velquin_make_fonts: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// ---- cp2uni.bin ----
//
// The module's TrueType rendering turns the project's text bytes into
// Unicode with these tables. Little-endian, in this order:
//
//   offset  size    content
//   0       8       "CP2UNI01"
//   8       2       number of tables N
//   10      2       0
//   12      N x 12  directory: code-page table index (uint16, the index of
//                   the project encoding: 1-18 the one-byte code pages,
//                   19 GB2312, 20 GBK, 21 Korean, 22 BIG5), code page
//                   (uint16: 437 ... 1258, 936, 936, 949, 950), offset of
//                   the table (uint32), number of entries (uint32)
//   ...             the tables, uint16 Unicode values, 0xFFFF for a code
//                   without character:
//                   one-byte pages: 128 entries for the bytes 0x80-0xFF;
//                   GB2312 and Korean: lead 0xA1-0xFE by trail 0xA1-0xFE;
//                   GBK: lead 0x81-0xFE by trail 0x40-0xFE without 0x7F;
//                   BIG5: lead 0xA1-0xF9 by trail 0x40-0x7E and 0xA1-0xFE.

struct TableSpec {
    uint16_t index;
    uint16_t codePage;
    int firstLead, lastLead;
    std::vector<int> trails;
};

std::vector<int> trailRange(std::initializer_list<std::pair<int, int>> ranges, int skip = -1)
{
    std::vector<int> v;
    for (auto [a, b] : ranges)
        for (int t = a; t <= b; ++t)
            if (t != skip)
                v.push_back(t);
    return v;
}

uint16_t decodePair(int codePage, int lead, int trail)
{
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    bool ok = false;
    const QString s = fw::DecodeCodePage(QByteArray(bytes, 2), codePage, &ok);
    if (!ok || s.size() != 1 || s.at(0) == QChar(0xFFFD))
        return kNoCharacter;
    return s.at(0).unicode();
}

QByteArray buildCodePageTables()
{
    std::vector<std::pair<uint16_t, uint16_t>> singles;
    for (size_t i = 0; i < kCodePageBlockOrder.size(); ++i)
        singles.emplace_back(static_cast<uint16_t>(i + 1), static_cast<uint16_t>(kCodePageBlockOrder[i]));
    const std::vector<TableSpec> doubles = {
        {19, 936, 0xA1, 0xFE, trailRange({{0xA1, 0xFE}})},
        {20, 936, 0x81, 0xFE, trailRange({{0x40, 0xFE}}, 0x7F)},
        {21, 949, 0xA1, 0xFE, trailRange({{0xA1, 0xFE}})},
        {22, 950, 0xA1, 0xF9, trailRange({{0x40, 0x7E}, {0xA1, 0xFE}})},
    };
    const uint16_t count = static_cast<uint16_t>(singles.size() + doubles.size());
    QByteArray head("CP2UNI01");
    QByteArray directory;
    QByteArray tables;
    const auto le16 = [](QByteArray& b, uint32_t v) {
        b.append(static_cast<char>(v & 0xFF));
        b.append(static_cast<char>((v >> 8) & 0xFF));
    };
    const auto le32 = [&](QByteArray& b, uint32_t v) {
        le16(b, v & 0xFFFF);
        le16(b, v >> 16);
    };
    le16(head, count);
    le16(head, 0);
    const uint32_t base = 12 + 12u * count;
    const auto entry = [&](uint16_t index, uint16_t codePage, const std::vector<uint16_t>& values) {
        le16(directory, index);
        le16(directory, codePage);
        le32(directory, base + static_cast<uint32_t>(tables.size()));
        le32(directory, static_cast<uint32_t>(values.size()));
        for (uint16_t v : values)
            le16(tables, v);
    };
    for (auto [index, codePage] : singles) {
        const CodeTable128* t = CodePageTable(codePage);
        std::vector<uint16_t> values(128, kNoCharacter);
        if (t)
            values.assign(t->begin(), t->end());
        entry(index, codePage, values);
    }
    for (const TableSpec& d : doubles) {
        std::vector<uint16_t> values;
        for (int lead = d.firstLead; lead <= d.lastLead; ++lead)
            for (int trail : d.trails)
                values.push_back(decodePair(d.codePage, lead, trail));
        entry(d.index, d.codePage, values);
    }
    return head + directory + tables;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velquin_make_fonts <data folder>\n");
        return 2;
    }
    const QString data = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
    const QString fonts = data + QStringLiteral("Font/");
    if (!QDir().mkpath(fonts)) {
        std::fprintf(stderr, "velquin_make_fonts: cannot make %s\n", qPrintable(fonts));
        return 1;
    }
    bool ok = true;
    for (const SystemFace& s : kSystemFaces)
        ok = makeSystemFont(s, fonts) && ok;
    for (const DefaultFont& d : kDefaultFonts)
        ok = makeDefaultFont(d, fonts) && ok;
    ok = writeWhole(data + QStringLiteral("cp2uni.bin"), buildCodePageTables()) && ok;
    return ok ? 0 : 1;
}

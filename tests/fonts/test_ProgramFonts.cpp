// The font files and the code-page table the program ships in its data
// folder, as the build made them.
#include "FontTestSupport.h"

#include "fonts/GlyphTables.h"
#include "fw/sys/ProgramFolder.h"

#include <QFile>

#include <map>

#include <gtest/gtest.h>

namespace program_fonts_test {

namespace {

// The build must define VELQUIN_BIN_DIR as a string literal, since it is joined to the slash at
// compile time.
QString dataFile(const QString& name) { return QStringLiteral(VELQUIN_BIN_DIR "/") + name; }

// Reads a little-endian value; at + 1 must lie within the data. Each byte goes through uint8_t
// because a plain char may be signed, and 0xAC would then turn negative and spoil the upper bits.
int u16(const QByteArray& b, qsizetype at)
{
    return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8);
}
// The high half is widened to unsigned before the shift, so a set top bit can't overflow an int.
uint32_t u32(const QByteArray& b, qsizetype at)
{
    return static_cast<uint32_t>(u16(b, at)) | (static_cast<uint32_t>(u16(b, at + 2)) << 16);
}

// The column must stay below bytesPerRow * 8, or the byte read belongs to the next row.
bool bit(const QByteArray& f, const GlyphEntry& e, int row, int col)
{
    return (static_cast<uint8_t>(f[e.offset + row * e.bytesPerRow + col / 8]) & (0x80 >> (col % 8))) != 0;
}

} // namespace

TEST(ProgramFonts, SystemFontFilesFitTheirMetrics)
{
    // Ordered by font type, starting at 3, so type 3 takes the first name and type 15 the last.
    const char* const files[] = {"8_ASCII_Sys",  "8_ASCII_SysBold",  "16_ASCII_Sys",          "16_ASCII_Sys_ISO",
                                 "16_ASCII_SysBold", "24_ASCII_Sys", "24_ASCII_SysBold", "24_ASCII_SysComicBold",
                                 "32_ASCII_Sys", "32_ASCII_SysBold", "48_NUM_Sys",       "64_NUM_Sys",
                                 "80_NUM_Sys"};
    for (int type = 3; type <= 15; ++type) {
        const QByteArray f = testsupport::readFile(dataFile(QStringLiteral("Font/%1.bin").arg(files[type - 3])));
        // Number font files stop after the colon, character 58, which makes 59 cells; the others
        // hold all 128 characters.
        const int cells = type >= 13 ? 59 : 128;
        ASSERT_EQ(f.size(), cells * SystemFontCellBytes(type)) << type;
        for (int c = 0; c < 128; ++c) {
            const GlyphEntry* e = FindSystemGlyph(type, static_cast<unsigned>(c));
            if (!e || e->bytesPerRow == 0)
                continue;
            bool ink = false;
            // Scans whole bytes, including the spare bits past the width. An 'A' of type 6 is 9
            // wide in 2 bytes, so columns 9 to 15 must be empty.
            for (int row = 0; row < e->height; ++row)
                for (int col = 0; col < static_cast<int>(e->bytesPerRow) * 8; ++col) {
                    if (!bit(f, *e, row, col))
                        continue;
                    ink = true;
                    // Nothing beyond the glyph's advance.
                    EXPECT_LT(col, e->width) << type << " " << c;
                }
            // A character of zero width has nothing to show, so it is not required to have ink.
            const bool visible = c > 0x20 && c < 0x7F && e->width > 0;
            if (visible) {
                EXPECT_TRUE(ink) << "type " << type << " character " << c;
            }
            if (c == 0x20) {
                EXPECT_FALSE(ink) << type;
            }
        }
    }
}

TEST(ProgramFonts, DefaultFontFiles)
{
    struct Case {
        const char* name;
        qint64 size;
    };
    // Sizes are glyphs times bytes per row times rows, with no header. A glyph 12 wide still needs
    // 2 bytes per row, so the 12x24 font has 256 * 2 * 24 = 12288 bytes.
    const Case cases[] = {
        {"24_GB2312_SONG (24x24)", 8178 * 3 * 24},
        {"16_ASCII_NewSong (8x16)", 256 * 16},
        {"48_ASCII_SONG (24x48)", 256 * 3 * 48},
        {"24_ASCII_SimSun-ExtB (12x24)", 256 * 2 * 24},
        {"32_ASCII_NewSong (16x32)", 256 * 2 * 32},
    };
    for (const Case& c : cases) {
        const QByteArray f = testsupport::readFile(dataFile(QStringLiteral("Font/%1.bin").arg(QLatin1String(c.name))));
        EXPECT_EQ(f.size(), c.size) << c.name;
        EXPECT_GT(f.count('\0'), 0) << c.name;
        EXPECT_LT(f.count('\0'), f.size()) << c.name; // some ink
    }
    // The GB2312 font's glyph of 啊 (0xB0 0xA1, index 1410) has ink; the
    // ASCII fonts' space does not.
    const QByteArray gb = testsupport::readFile(dataFile(QStringLiteral("Font/24_GB2312_SONG (24x24).bin")));
    // GB2312 has 94 characters to a row and both bytes start at 0xA1, so the index is (0xB0 -
    // 0xA1) * 94 + 0 = 1410. At 72 bytes a glyph it starts at byte 101520.
    EXPECT_GT(gb.mid(1410 * 72, 72).count('\0'), 0);
    EXPECT_LT(gb.mid(1410 * 72, 72).count('\0'), 72);
    const QByteArray ascii = testsupport::readFile(dataFile(QStringLiteral("Font/16_ASCII_NewSong (8x16).bin")));
    EXPECT_EQ(ascii.mid(0x20 * 16, 16), QByteArray(16, '\0'));
    EXPECT_NE(ascii.mid('A' * 16, 16), QByteArray(16, '\0'));
}

TEST(ProgramFonts, NewProjectLoadsTheShippedFonts)
{
    FontProject p;
    // Must come before LoadProjectFonts, which is to find the files in this folder.
    fw::SetProgramFolder(QStringLiteral(VELQUIN_BIN_DIR "/"));
    p.fonts.LoadProjectFonts();
    for (uint16_t id : {0, 1, 31, 35, 37, 51, 3, 6, 13}) {
        const _FONT_File_Data* e = p.fonts.FindProjectFontById(id);
        ASSERT_NE(e, nullptr) << id;
        EXPECT_FALSE(e->data.isEmpty()) << id;
        // The size is kept apart from the data, so the two have to agree.
        EXPECT_EQ(e->size, static_cast<uint32_t>(e->data.size())) << id;
    }
    fw::SetProgramFolder(QString());
}

TEST(ProgramFonts, CodePageTable)
{
    const QByteArray t = testsupport::readFile(dataFile(QStringLiteral("cp2uni.bin")));
    ASSERT_GE(t.size(), 12);
    EXPECT_EQ(t.left(8), QByteArray("CP2UNI01"));
    const int count = u16(t, 8);
    ASSERT_EQ(count, 22);
    struct Table {
        int codePage;
        uint32_t offset;
        uint32_t entries;
    };
    std::map<int, Table> tables;
    // A 12-byte header and 22 records of 12 bytes come first, so the first table starts at byte
    // 276.
    uint32_t expectedOffset = 12 + 12 * 22;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 12 + 12 * i;
        Table table{u16(t, at + 2), u32(t, at + 4), u32(t, at + 8)};
        // Tables follow one another without gaps, two bytes an entry: one of 128 entries at 276
        // puts the next at 532. The file must also end where the last table does.
        EXPECT_EQ(table.offset, expectedOffset) << i;
        expectedOffset += 2 * table.entries;
        tables[u16(t, at)] = table;
    }
    EXPECT_EQ(static_cast<uint32_t>(t.size()), expectedOffset);
    const int indexes[] = {437, 737, 852, 860, 863, 865, 866, 874, 932, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
    // The records number the tables from 1. A number missing from the file gives a zeroed Table
    // here, which then fails the comparison.
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(tables[i + 1].codePage, indexes[i]);
        EXPECT_EQ(tables[i + 1].entries, 128u);
    }
    // Double-byte tables hold lead bytes times trail bytes. BIG5 has 89 leads, and trails 0x40 to
    // 0x7E and 0xA1 to 0xFE, 63 + 94 = 157.
    EXPECT_EQ(tables[19].entries, 94u * 94u);
    EXPECT_EQ(tables[20].entries, 126u * 190u);
    EXPECT_EQ(tables[21].entries, 94u * 94u);
    EXPECT_EQ(tables[22].entries, 89u * 157u);
    // The position counts entries, not bytes. Single-byte tables begin at 0x80, so 0xB1 is entry
    // 49; for BIG5 A440 the lead is 3 past 0xA1, which gives 3 * 157 = 471.
    auto value = [&](int index, int position) { return u16(t, tables[index].offset + 2 * position); };
    EXPECT_EQ(value(12, 0), 0x20AC);             // 1252: 0x80 the euro sign
    EXPECT_EQ(value(1, 0), 0x00C7);              // 437: 0x80 Ç
    EXPECT_EQ(value(9, 0xB1 - 0x80), 0xFF71);    // 932: half-width katakana
    EXPECT_EQ(value(19, 1410), 0x554A);          // GB2312 B0A1 啊
    EXPECT_EQ(value(19, 0), 0x3000);             // A1A1 ideographic space
    EXPECT_EQ(value(20, 0), 0x4E02);             // GBK 8140 丂
    EXPECT_EQ(value(21, (0xB0 - 0xA1) * 94), 0xAC00); // EUC-KR B0A1 가
    EXPECT_EQ(value(22, 3 * 157), 0x4E00);       // BIG5 A440 一
}

// Every table against Python's codecs of the same Windows code pages.
TEST(ProgramFonts, CodePageTableAgainstPythonCodecs)
{
    if (!testsupport::haveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 is not installed";
    const auto r = testsupport::run(QStringLiteral("python3"),
                                    {testsupport::sourcePath(QStringLiteral("tests/fonts/check_cp2uni.py")),
                                     dataFile(QStringLiteral("cp2uni.bin"))});
    EXPECT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
    // The text must appear as many times as there are tables, so a run that skips some fails even
    // with exit code 0.
    EXPECT_EQ(r.out.count("0 differ"), 22) << r.out.constData();
}

} // namespace program_fonts_test

/*
 * Pins down the font catalogue of CFontLibrary: the rows a new library starts with, look-ups by
 * name and id, the fixed kind and size tables, country and code page indexes, and the parsing and
 * listing of font file names. Tests that need state create their own library and change its slots
 * through the pointers that the Find methods return, while the table and file name tests call
 * static methods. Expected numbers are written out, so a change to a table has to be matched here.
 */
#include "fonts/maker/CFontLibrary.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace c_font_library_test {

namespace {

TEST(FontLibrary, FreshCatalogueRows)
{
    CFontLibrary lib;
    EXPECT_EQ(lib.GetSystemFontList().size(), 11);
    EXPECT_EQ(lib.GetModuleFontList().size(), 58);
    EXPECT_EQ(lib.GetUserFontList().size(), 64);
    EXPECT_EQ(lib.GetExtFontList().size(), 8);
    const auto& m = lib.GetModuleFontList();
    // Pairs in table order: the 24x24 GB2312 pair is the 14th.
    EXPECT_EQ(m[26].id, 0);
    // Two rows can share a size and character set and still have different ids and base ids;
    // position in the table does not follow the id.
    EXPECT_EQ(m[27].id, 19);
    EXPECT_EQ(m[26].baseId, 51);
    EXPECT_EQ(m[27].baseId, 52);
    EXPECT_EQ(m[26].typeText, QStringLiteral("24x24 GB2312 (FW)"));
    EXPECT_EQ(m[0].baseId, kNoFontId);
    EXPECT_EQ(m.last().id, 50);
    EXPECT_EQ(m.last().width, 120);
    // With consecutive ids, 64 user rows from 160 end at 223, and 8 ext rows ending at 231 start
    // at 224, so the two ranges meet without overlapping.
    EXPECT_EQ(lib.GetUserFontList().first().id, 160);
    EXPECT_EQ(lib.GetUserFontList().first().type, kFontKindFree);
    EXPECT_EQ(lib.GetExtFontList().last().id, 231);
    EXPECT_EQ(lib.GetCountry(), 17);
    EXPECT_EQ(lib.GetCodePage(), 256);
}

TEST(FontLibrary, LookupsByNameAndId)
{
    CFontLibrary lib;
    EXPECT_EQ(lib.GetFontIdByName(QString()), 31); // the first row without a name
    EXPECT_EQ(lib.GetFontIdByName(QStringLiteral("8_ASCII_Sys")), 3);
    EXPECT_EQ(lib.GetFontNameById(3), QStringLiteral("8_ASCII_Sys"));
    EXPECT_EQ(lib.GetFontNameById(31), QString());
    EXPECT_EQ(lib.GetFontIdByName(QStringLiteral("nothing")), kNoFontId);
    // An unknown name gets three different answers: a usable 8x16 from GetFontSize, 0x0 from
    // GetFontGlyphSize and -1 from the height look-up. Callers can't test for failure in one way.
    EXPECT_EQ(lib.GetFontSize(QStringLiteral("nothing")), (CFontSize{8, 16}));
    EXPECT_EQ(lib.GetFontGlyphSize(QStringLiteral("nothing")), (CFontSize{0, 0}));
    EXPECT_EQ(lib.GetFontHeightByName(QStringLiteral("nothing")), -1);
    EXPECT_EQ(lib.FindModuleFontById(kNoFontId), nullptr);
    EXPECT_EQ(lib.FindModuleFontByName(QString()), nullptr);
    EXPECT_FALSE(lib.IsModuleFontName(QString()));

    // The slots are changed in place through the returned pointer, so the look-ups below see the
    // names at once.
    lib.FindModuleFontById(0)->name = QStringLiteral("cjk");
    lib.FindModuleFontById(51)->name = QStringLiteral("half");
    // The glyph size is that of a half-width character: the 24x24 row reports 12x24, the same as
    // its base row 51, while GetFontSize gives the full 24x24 cell.
    EXPECT_EQ(lib.GetFontGlyphSize(QStringLiteral("cjk")), (CFontSize{12, 24}));
    EXPECT_EQ(lib.GetFontGlyphSize(QStringLiteral("half")), (CFontSize{12, 24}));
    EXPECT_EQ(lib.GetFontSize(QStringLiteral("cjk")), (CFontSize{24, 24}));
    // The preview name comes from the base row: id 0 has base id 51, which was named "half" above.
    EXPECT_EQ(lib.GetPreviewFontName(0), QStringLiteral("half"));
    EXPECT_EQ(lib.GetPreviewFontName(25), QStringLiteral("half"));
    EXPECT_EQ(lib.GetPreviewFontName(31), QString());
    EXPECT_TRUE(lib.IsModuleFontName(QStringLiteral("cjk")));
    // A module name shadowing a system font: name look-ups take the system
    // font first, the size look-ups the module slot.
    lib.FindModuleFontById(37)->name = QStringLiteral("8_ASCII_Sys");
    EXPECT_EQ(lib.GetFontIdByName(QStringLiteral("8_ASCII_Sys")), 3);
    EXPECT_EQ(lib.GetFontSize(QStringLiteral("8_ASCII_Sys")), (CFontSize{24, 48}));
    // The height look-up sides with the name look-ups: 8 from the system font, not the 48 of
    // module slot 37.
    EXPECT_EQ(lib.GetFontHeightByName(QStringLiteral("8_ASCII_Sys")), 8);
}

TEST(FontLibrary, KindAndSizeTables)
{
    // Kinds match the tags in the file name test: 256 ASCII, 512 GB2312, 768 GBK and 1024 NUM. Ids
    // 2, 16 and 39 have a kind but no standard size, and the unknown ids 75 and 200 give zero for
    // both.
    const struct {
        uint16_t id;
        uint16_t moduleKind;
        CFontSize size;
    } cases[] = {
        {0, 512, {24, 24}},  {1, 512, {48, 48}},  {2, 1024, {0, 0}},   {3, 256, {6, 8}},    {13, 1024, {36, 48}},
        {15, 1024, {60, 80}}, {16, 1024, {0, 0}}, {22, 512, {48, 48}}, {23, 768, {16, 16}}, {31, 256, {8, 16}},
        {39, 1024, {0, 0}},  {54, 768, {28, 28}}, {67, 768, {18, 18}}, {69, 512, {18, 18}}, {71, 256, {7, 14}},
        {74, 256, {26, 52}}, {75, 0, {0, 0}},     {200, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CFontLibrary::GetModuleFontKind(c.id), c.moduleKind) << c.id;
        EXPECT_EQ(CFontLibrary::GetStandardFontSize(c.id), c.size) << c.id;
    }
    // The same id differs by table: 3 is 257 as a system font but 256 as a module font. Id 16 is
    // outside the system range and gives 0.
    EXPECT_EQ(CFontLibrary::GetSystemFontKind(3), 257);
    EXPECT_EQ(CFontLibrary::GetSystemFontKind(15), 257);
    EXPECT_EQ(CFontLibrary::GetSystemFontKind(16), 0);
}

TEST(FontLibrary, IndexMaps)
{
    CFontLibrary lib;
    // The index is the id minus 16, so 17 gives 1 and 27 gives 11. Ids outside that range, here 28
    // and 0, fall back to 1.
    const std::pair<int, int> countries[] = {{17, 1}, {18, 2}, {27, 11}, {28, 1}, {0, 1}};
    for (auto [id, index] : countries) {
        lib.SetCountry(id);
        EXPECT_EQ(lib.GetCountryTableIndex(), index) << id;
    }
    // Indexes don't follow numeric order throughout: 262 comes before 260. Pages without an entry,
    // such as 858, 261 and 0, fall back to 19, the index of the default page 256.
    const std::pair<int, int> pages[] = {{437, 1}, {932, 9},   {1250, 10}, {1258, 18}, {256, 19}, {257, 20},
                                         {262, 21}, {260, 22}, {858, 19},  {261, 19},  {258, 19}, {0, 19}};
    for (auto [id, index] : pages) {
        lib.SetCodePage(id);
        EXPECT_EQ(lib.GetCodePageTableIndex(), index) << id;
    }
}

TEST(FontLibrary, FileNameParser)
{
    // A width and height of 0 accept any size; otherwise the size in brackets must match. The
    // character set tag is case-sensitive, the extension is not: "gb2312" fails, while ".BIN"
    // passes with "ASCII".
    const struct {
        const char* name;
        int width, height;
        bool ok;
        uint16_t kind;
    } cases[] = {
        {"24_GB2312_SONG (24x24).bin", 0, 0, true, 512},
        {"24_GB2312_SONG (24x24).bin", 24, 24, true, 512},
        {"24_GB2312_SONG (24x24).bin", 16, 16, false, 0},
        {"24_gb2312_SONG (24x24).BIN", 0, 0, false, 0},
        {"16_ASCII_NewSong (8x16).BIN", 8, 16, true, 256},
        {"48_NUM_Big (32x48).bin", 0, 0, true, 1024},
        {"24_GBK_Hei (24x24).bin", 0, 0, true, 768},
        {"0_GBK_Hei (24x24).bin", 0, 0, false, 0},
        {"_GBK_Hei (24x24).bin", 0, 0, false, 0},
        {"24_GBK_Hei 24x24).bin", 0, 0, false, 0},
        {"24_GBK_Hei )24x24(.bin", 0, 0, false, 0},
        {"24_GBK_Hei (24-24).bin", 0, 0, false, 0},
        {"24_GBK_Hei (0x24).bin", 0, 0, false, 0},
        {"24_GBK_Hei (24x24).txt", 0, 0, false, 0},
        {"24_Other_Hei (24x24).bin", 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, which proves that a failed parse writes 0 instead of
        // leaving the variable alone.
        uint16_t kind = 99;
        EXPECT_EQ(CFontLibrary::ParseFontFileName(QString::fromUtf8(c.name), &kind, c.width, c.height), c.ok)
            << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
    }
}

TEST(FontLibrary, ListFontFilesAndSubText)
{
    testsupport::TempFolder dir;
    for (const char* name : {"24_GB2312_A (24x24).bin", "24_GB2312_B (24x24).bin", "16_GB2312_C (16x16).bin",
                             "24_GBK_D (24x24).bin", "notes.txt"})
        ASSERT_TRUE(testsupport::writeFile(dir.file(QString::fromUtf8(name)), "x"));
    // A folder with a perfectly valid font file name, which must not be listed.
    QDir().mkpath(dir.file(QStringLiteral("24_GB2312_E (24x24).bin")));
    // The old entry shows that the list is replaced, not appended to.
    QStringList list{QStringLiteral("old")};
    // Only A and B pass: C has another size, D another character set, and notes.txt is no font
    // file. The names come back without their extension.
    EXPECT_EQ(CFontLibrary::ListFontFiles(dir.path(), &list, 512, 24, 24), 2);
    EXPECT_EQ(list, (QStringList{QStringLiteral("24_GB2312_A (24x24)"), QStringLiteral("24_GB2312_B (24x24)")}));
    // A missing folder still clears the list, so results of an earlier call can't linger.
    EXPECT_EQ(CFontLibrary::ListFontFiles(dir.file(QStringLiteral("missing")), &list, 512, 0, 0), 0);
    EXPECT_TRUE(list.isEmpty());

    // Both positions are inclusive indexes, so 1 to 3 gives three characters. An end before the
    // start, or one past the last index (6 in a text of six), gives an empty text instead of a
    // shortened one.
    EXPECT_EQ(CFontLibrary::SubText(QStringLiteral("abcdef"), 1, 3), QStringLiteral("bcd"));
    EXPECT_EQ(CFontLibrary::SubText(QStringLiteral("abcdef"), 3, 2), QString());
    EXPECT_EQ(CFontLibrary::SubText(QStringLiteral("abcdef"), 2, 6), QString());
}

TEST(FontLibrary, ResetEmptiesModuleSlotsAndKeepsSystemFonts)
{
    CFontLibrary lib;
    lib.SetCountry(20);
    lib.SetCodePage(1252);
    lib.FindUserFontSlotById(160)->name = QStringLiteral("mine");
    lib.Reset();
    // Reset does not restore the fresh state: a new library has 58 module rows, a reset one has
    // none until they are filled again.
    EXPECT_TRUE(lib.GetModuleFontList().isEmpty());
    EXPECT_EQ(lib.GetSystemFontList().size(), 11);
    // The user slot itself survives and only loses its name, so looking it up by id still works.
    EXPECT_TRUE(lib.FindUserFontSlotById(160)->name.isEmpty());
    // Country and code page return to the values a new library starts with.
    EXPECT_EQ(lib.GetCountry(), 17);
    EXPECT_EQ(lib.GetCodePage(), 256);
}

} // namespace

} // namespace c_font_library_test

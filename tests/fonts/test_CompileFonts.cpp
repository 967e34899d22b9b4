/*
 * Runs CompileFonts on small projects built on disk and checks what it leaves in their
 * Output/Font/ folder. The source font files hold short tags instead of glyphs, so a tag read back
 * under a slot's number shows which source was taken. The order is the same throughout:
 * LoadProjectFonts fills the slots, the test then edits them if it needs to, and CompileFonts
 * comes last, because a load after an edit would read the slots anew.
 */
#include "FontTestSupport.h"

#include "fonts/maker/CFontSettings.h"
#include "fw/sys/ProgramFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace compile_fonts_test {

using testsupport::readFile;
using testsupport::writeFile;

namespace {

class CompileFonts : public ::testing::Test {
protected:
    // The program folder is set for the whole process, so TearDown has to clear it or the path
    // would carry over into other tests. The member fp is already built when this runs, and its
    // path must end in a slash because "bin/" is appended directly.
    void SetUp() override { fw::SetProgramFolder(fp.dir.path() + QStringLiteral("bin/")); }
    void TearDown() override { fw::SetProgramFolder(QString()); }
    QString output() const { return fp.projectFolder() + QStringLiteral("Output/Font/"); }
    bool has(const char* name) const { return QFileInfo::exists(output() + QLatin1String(name)); }
    FontProject fp;
};

TEST_F(CompileFonts, ModuleAndUserFontsUnderTheirIds)
{
    ASSERT_TRUE(writeFile(fp.fontFolder() + QStringLiteral("24_GB2312_SONG (24x24).bin"), "cjk"));
    ASSERT_TRUE(writeFile(fp.programFolder() + QStringLiteral("16_ASCII_NewSong (8x16).bin"), "ascii"));
    for (const char* name : {"160A_8x16.bin", "160B_8x16.bin", "160EXT.bin", "160C_16x16.bin", "160D_16x16.bin",
                             "160E_16x16.bin", "160F_16x16.bin", "160G_16x16.bin", "161A_0x16.bin"})
        ASSERT_TRUE(writeFile(fp.fontFolder() + QLatin1String(name), name));
    fp.fonts.LoadProjectFonts();
    // The numbers are the width 8, the double-byte width switched on and set to 16, the height 16
    // and the kind 1538. Width and height appear in the source name, as in "160A_8x16.bin".
    fp.fonts.UpdateUserFontSlot(160, QStringLiteral("u160"), 8, 1, 16, 16, 1538, QStringLiteral("A"), QString());
    // With a width of 0 the slot still has its file compiled, from "161A_0x16.bin", but it gets no
    // entry in the font table checked below.
    fp.fonts.UpdateUserFontSlot(161, QStringLiteral("u161"), 0, 0, 0, 16, 1536, QStringLiteral("A"), QString());
    // A stale file of an earlier compilation goes.
    QDir().mkpath(output());
    ASSERT_TRUE(writeFile(output() + QStringLiteral("f0999.bin"), "old"));

    fp.fonts.CompileFonts();
    // Output names pad the slot number to four digits: slot 0 gives "f0000.bin" and slot 31
    // "f0031.bin". A project without a configuration file has the two fonts written above as the
    // defaults of these slots.
    EXPECT_EQ(readFile(output() + QStringLiteral("f0000.bin")), QByteArray("cjk"));
    EXPECT_EQ(readFile(output() + QStringLiteral("f0031.bin")), QByteArray("ascii"));
    EXPECT_FALSE(has("f0001.bin")); // the partner's file is "NULL"
    EXPECT_FALSE(has("f0999.bin"));
    for (const char* name : {"f0160A.bin", "f0160B.bin", "f0160EXT.bin", "f0160C.bin", "f0160D.bin", "f0160E.bin",
                             "f0160F.bin", "f0160G.bin", "f0161A.bin"})
        EXPECT_TRUE(has(name)) << name;
    EXPECT_EQ(readFile(output() + QStringLiteral("f0160G.bin")), QByteArray("160G_16x16.bin"));
    EXPECT_FALSE(has("cp2uni.bin"));

    // The font table: only slots with a size, "Dwidth" between width and
    // height when the slot has a double-byte width; checked by xmllint.
    const QByteArray xml = readFile(output() + QStringLiteral("fntcfg.kxm"));
    // The whole file is compared byte for byte, so attribute order and the closing CR LF count as
    // well. The type written is 0 although the slot was given the kind 1538.
    EXPECT_EQ(xml, QByteArray("<fontconfig><font id=\"160\" type=\"0\" width=\"8\" Dwidth=\"16\" height=\"16\"/>"
                              "</fontconfig>\r\n"));
    if (testsupport::haveProgram(QStringLiteral("xmllint"))) {
        const auto r = testsupport::run(QStringLiteral("xmllint"),
                                        {QStringLiteral("--noout"), output() + QStringLiteral("fntcfg.kxm")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // XPath counts from 1: after id, type and width, the fourth attribute has to be Dwidth.
        const auto attrs = testsupport::run(
            QStringLiteral("xmllint"),
            {QStringLiteral("--xpath"), QStringLiteral("name(/fontconfig/font/@*[4])"), output() + QStringLiteral("fntcfg.kxm")});
        EXPECT_EQ(attrs.out.trimmed(), QByteArray("Dwidth"));
    } else {
        // The skip returns from the test, so it stands last: the checks that need no xmllint have
        // run by then.
        GTEST_SKIP() << "xmllint is not installed";
    }
}

// A module slot's file is looked for in the program font folder, then in
// the per-user font folder (where the font builder writes), then in the
// project font folder; it is loaded and compiled from the first that has it.
TEST_F(CompileFonts, ModuleFontFilesComeFromTheProgramTheUserOrTheProjectFolder)
{
    testsupport::ConfigHome home;
    const QString user = home.userFolder() + QStringLiteral("Font/");
    // Makes sure the library looks in the folder this test fills; otherwise the "user" rows would
    // check nothing.
    ASSERT_EQ(CFontLibrary::GetUserFontFolder(), user);
    QDir().mkpath(user);
    // One file name, the folders that get a copy of it, and the copy that must win. Each copy
    // holds the name of its folder, so its content can be compared with `from` directly.
    struct Row {
        const char* file;
        bool program, inUser, project;
        const char* from; // "program", "user", "project" or "" (none)
    };
    const Row rows[] = {
        {"16_ASCII_A (8x16).bin", true, true, true, "program"},
        {"16_ASCII_B (8x16).bin", false, true, true, "user"},
        {"16_ASCII_C (8x16).bin", false, false, true, "project"},
        {"16_ASCII_D (8x16).bin", false, true, false, "user"},
        {"16_ASCII_E (8x16).bin", false, false, false, ""},
    };
    for (const Row& r : rows) {
        const QString name = QLatin1String(r.file);
        if (r.program) {
            ASSERT_TRUE(writeFile(fp.programFolder() + name, "program"));
        }
        if (r.inUser) {
            ASSERT_TRUE(writeFile(user + name, "user"));
        }
        if (r.project) {
            ASSERT_TRUE(writeFile(fp.fontFolder() + name, "project"));
        }
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        const QString found = fp.fonts.FindFontFile(QLatin1String(r.file));
        EXPECT_EQ(found.isEmpty() ? QByteArray() : readFile(found), QByteArray(r.from));
    }
    // The name leads back into the user's Font folder, where this file does exist. An empty result
    // therefore means that the name was refused, not that the file is absent.
    EXPECT_TRUE(fp.fonts.FindFontFile(QStringLiteral("../Font/16_ASCII_B (8x16).bin")).isEmpty());

    fp.fonts.LoadProjectFonts();
    // Takes the font's name without ".bin" and returns 1 when the slot took it. The glyphs are
    // there right after the call, with no second LoadProjectFonts.
    ASSERT_EQ(fp.fonts.AssignModuleFont(31, QStringLiteral("16_ASCII_D (8x16)")), 1);
    ASSERT_NE(fp.fonts.FindProjectFontById(31), nullptr);
    EXPECT_EQ(fp.fonts.FindProjectFontById(31)->data, QByteArray("user"));
    fp.fonts.CompileFonts();
    EXPECT_EQ(readFile(output() + QStringLiteral("f0031.bin")), QByteArray("user"));
}

TEST_F(CompileFonts, EmptyTableAndTrueTypeFiles)
{
    fp.fonts.LoadProjectFonts();
    // All sizes are 0, so no slot qualifies for the table and it shrinks to an empty root element.
    fp.fonts.UpdateExtFontSlot(224, QStringLiteral("face.ttf"), 0, 0, 0, 0, 0, QString(), QString());
    ASSERT_TRUE(writeFile(fp.fontFolder() + QStringLiteral("face.ttf"), "ttf"));
    fp.fonts.CompileFonts();
    EXPECT_EQ(readFile(output() + QStringLiteral("fntcfg.kxm")), QByteArray("<fontconfig/>\r\n"));
    // A model without "TTF": neither the TrueType file nor the code-page table.
    EXPECT_FALSE(has("f0224.ttf"));
    EXPECT_FALSE(has("cp2uni.bin"));
}

TEST_F(CompileFonts, MissingProgramFontFolderLeavesTheOutputEmpty)
{
    fp.fonts.LoadProjectFonts();
    ASSERT_TRUE(writeFile(fp.fontFolder() + QStringLiteral("24_GB2312_SONG (24x24).bin"), "cjk"));
    // Slot 0's source still lies in the project's font folder, so the empty output shows that a
    // missing program font folder stops the whole compilation, the font table included.
    QDir(fp.programFolder()).removeRecursively();
    fp.fonts.CompileFonts();
    EXPECT_TRUE(QDir(output()).isEmpty());
}

TEST_F(CompileFonts, SlotFileLeadingOutOfTheFolderIsNotCopied)
{
    ASSERT_TRUE(writeFile(fp.dir.path() + QStringLiteral("secret.bin"), "secret"));
    fp.fonts.LoadProjectFonts();
    // Written straight into the slot, past AssignModuleFont, so that CompileFonts itself meets a
    // file name with a path in it.
    fp.fonts.FindModuleFontById(33)->file = QStringLiteral("../../secret.bin");
    fp.fonts.CompileFonts();
    EXPECT_FALSE(has("f0033.bin"));
}

// A project from a system whose names ignore case holds its user font's
// files in upper case ("160A_8X16.BIN", "160.INI"): they are read for the
// slot, compiled under its number and removed with the slot, and nothing
// is written beside them.
TEST_F(CompileFonts, UserFontFilesInAnotherCaseAreReadCompiledAndRemovedWithTheirSlot)
{
    const QStringList files{"160A_8X16.BIN", "160B_8X16.BIN", "160EXT.BIN", "160C_16X16.BIN"};
    // Each file holds its own upper-case name, which later shows that exactly this file was read.
    for (const QString& name : files)
        ASSERT_TRUE(writeFile(fp.fontFolder() + name, name.toLatin1()));
    CFontSettings settings;
    settings.dbcsWidthOn = 1;
    settings.dbcsWidth = 20;
    ASSERT_TRUE(WriteFontSettingsFile(fp.fontFolder() + QStringLiteral("160.INI"), settings));
    fp.fonts.LoadProjectFonts();
    // The double-byte width of 20 does not enter the file names: the C file of this 16-high slot
    // is still "160C_16X16.BIN".
    ASSERT_TRUE(fp.fonts.UpdateUserFontSlot(160, QStringLiteral("u160"), 8, 1, 20, 16, kFontKindUserBoth,
                                            QStringLiteral("A"), QString()));
    ASSERT_TRUE(fp.fonts.SaveFontConfig());

    // Read again: the slot's width from its settings file, its glyphs from
    // its files.
    CFontLibrary again;
    // A second library shares only the project with the first, so what it knows about slot 160
    // comes from disk.
    again.SetProject(&fp.project);
    again.LoadProjectFonts();
    const __Font_Library_Info* slot = again.FindUserFontSlotById(160);
    ASSERT_TRUE(slot);
    // Without a settings file a slot of height 16 gets 32, so 20 shows that "160.INI" was found.
    EXPECT_EQ(slot->dbcsWidth, 20) << "the settings file read";
    const _FONT_Ext_File_Data* data = nullptr;
    for (const _FONT_Ext_File_Data& entry : again.GetExtFontDataList())
        if (entry.id == 160)
            data = &entry;
    ASSERT_TRUE(data);
    EXPECT_EQ(data->dataA, QByteArray("160A_8X16.BIN"));
    EXPECT_EQ(data->dataB, QByteArray("160B_8X16.BIN"));

    again.CompileFonts();
    for (const char* name : {"f0160A.bin", "f0160B.bin", "f0160EXT.bin", "f0160C.bin"})
        EXPECT_TRUE(has(name)) << name;
    EXPECT_EQ(readFile(output() + QStringLiteral("f0160C.bin")), QByteArray("160C_16X16.BIN"));

    again.DeleteUserFont(160);
    // The list skips files[2], "160EXT.BIN", because DeleteUserFont leaves that file and the
    // settings file in place.
    for (const QString& name : {files[0], files[1], files[3]})
        EXPECT_FALSE(QFileInfo::exists(fp.fontFolder() + name)) << name.toStdString();
    QStringList left = QDir(fp.fontFolder()).entryList(QDir::Files);
    left.sort();
    // The full listing also catches a lower-case "160.ini" written beside the upper-case one by
    // the save.
    EXPECT_EQ(left, (QStringList{"160.INI", "160EXT.BIN", "fconfg.qxf"}));
}

} // namespace

} // namespace compile_fonts_test

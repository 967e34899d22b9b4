// Where the font library finds a font file (the shipped folder, then the
// user's, then the project's), and a TrueType file taken into the project
// for an extension slot and removed with it.
#include "app/core/CCorvaneApp.h"
#include "fonts/maker/CFontLibrary.h"
#include "fw/sys/ProgramFolder.h"

#include "FontTestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace font_folders_test {

using testsupport::readFile;
using testsupport::writeFile;

namespace {

class FontFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        fw::SetProgramFolder(fp.dir.path() + QStringLiteral("bin/"));
        QDir().mkpath(userFolder());
    }
    void TearDown() override { fw::SetProgramFolder(QString()); }
    QString userFolder() const { return config.userFolder() + QStringLiteral("Font/"); }
    QString source(const QString& name, const QByteArray& bytes)
    {
        const QString path = fp.dir.file(name);
        return writeFile(path, bytes) ? path : QString();
    }
    testsupport::ConfigHome config;
    FontProject fp;
};

// A real TrueType face.
QByteArray trueType() { return readFile(testsupport::sourcePath(QStringLiteral("tests/fonts/data/DejaVuSansMono.ttf"))); }

} // namespace

TEST_F(FontFolders, AFontFileIsFoundInTheShippedThenTheUsersThenTheProjectsFolder)
{
    const QString name = QStringLiteral("24_GB2312_SONG (24x24).bin");
    EXPECT_TRUE(fp.fonts.FindFontFile(name).isEmpty());
    ASSERT_TRUE(writeFile(fp.fontFolder() + name, "project"));
    EXPECT_EQ(fp.fonts.FindFontFile(name), fp.fontFolder() + name);
    ASSERT_TRUE(writeFile(userFolder() + name, "user"));
    EXPECT_EQ(fp.fonts.FindFontFile(name), userFolder() + name);
    ASSERT_TRUE(writeFile(fp.programFolder() + name, "shipped"));
    EXPECT_EQ(fp.fonts.FindFontFile(name), fp.programFolder() + name);
    for (const char* outside : {"", "../bin/Font/24_GB2312_SONG (24x24).bin", ".", ".."})
        EXPECT_TRUE(fp.fonts.FindFontFile(QLatin1String(outside)).isEmpty()) << outside;
}

TEST_F(FontFolders, AnImportedFontIsLoadedAndCompiledForItsSlot)
{
    // Only the user's folder holds the file.
    const QString name = QStringLiteral("16_ASCII_Mine (8x16)");
    ASSERT_TRUE(writeFile(userFolder() + name + QStringLiteral(".bin"), "mine-glyphs"));
    fp.fonts.FillModuleFonts();
    fp.fonts.FillSystemFonts();
    fp.fonts.LoadFontData();
    ASSERT_EQ(fp.fonts.AssignModuleFont(31, name), 1);
    const _FONT_File_Data* entry = fp.fonts.FindProjectFontById(31);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->data, QByteArray("mine-glyphs"));
    EXPECT_EQ(entry->size, 11u);
    fp.fonts.CompileFonts();
    EXPECT_EQ(readFile(fp.projectFolder() + QStringLiteral("Output/Font/f0031.bin")), QByteArray("mine-glyphs"));
}

TEST_F(FontFolders, ATrueTypeFileIsTakenOnceAndRemovedWithItsSlot)
{
    fp.fonts.FillExtFontSlots();
    const QByteArray face = trueType();
    const QString ttf = source(QStringLiteral("Face.ttf"), face);
    const struct {
        const char* what;
        uint16_t id;
        QString path;
        QString taken;
    } cases[] = {
        {"a file for slot 224", 224, ttf, QStringLiteral("Face.ttf")},
        {"the same file for slot 225: already in the folder", 225, ttf, QString()},
        {"a file that does not exist", 226, fp.dir.file(QStringLiteral("missing.ttf")), QString()},
        {"an id without a slot", 160, source(QStringLiteral("Other.ttf"), face), QString()},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(fp.fonts.ImportTrueTypeFont(c.id, c.path, &error), c.taken) << c.what;
        EXPECT_TRUE(error.isEmpty()) << c.what;
    }
    EXPECT_EQ(readFile(fp.fontFolder() + QStringLiteral("Face.ttf")), face);
    EXPECT_EQ(fp.fonts.FindExtFontSlotById(224)->name, QStringLiteral("Face.ttf"));
    for (uint16_t id : {225, 226})
        EXPECT_TRUE(fp.fonts.FindExtFontSlotById(id)->name.isEmpty()) << id;
    EXPECT_FALSE(QFileInfo::exists(fp.fontFolder() + QStringLiteral("Other.ttf")));
    EXPECT_EQ(fp.fonts.GetFontIdByName(QStringLiteral("Face.ttf")), 224);

    // A file of that name already there is not overwritten.
    QDir().mkpath(fp.dir.file(QStringLiteral("sub")));
    ASSERT_TRUE(writeFile(fp.dir.file(QStringLiteral("sub/Face.ttf")), "other-bytes"));
    EXPECT_TRUE(fp.fonts.ImportTrueTypeFont(227, fp.dir.file(QStringLiteral("sub/Face.ttf"))).isEmpty());
    EXPECT_EQ(readFile(fp.fontFolder() + QStringLiteral("Face.ttf")), face);

    fp.fonts.DeleteExtFont(224);
    EXPECT_FALSE(QFileInfo::exists(fp.fontFolder() + QStringLiteral("Face.ttf")));
    EXPECT_TRUE(fp.fonts.FindExtFontSlotById(224)->name.isEmpty());

    // The file of a slot in another case, as a project from a system whose
    // names ignore case holds it, goes with its slot too.
    ASSERT_TRUE(writeFile(fp.fontFolder() + QStringLiteral("FACE.TTF"), face));
    ASSERT_TRUE(fp.fonts.UpdateExtFontSlot(224, QStringLiteral("Face.ttf"), 0, 0, 0, 0, 0, QString(), QString()));
    fp.fonts.DeleteExtFont(224);
    EXPECT_EQ(QDir(fp.fontFolder()).entryList(QDir::Files), QStringList());
}

// A TrueType file is read before it is taken: every one of 27 damaged
// files (empty, cut at 26 places from inside the header to inside the last
// table) is refused with a line saying why, and nothing is copied or
// assigned; the whole file is taken.
TEST_F(FontFolders, ADamagedTrueTypeFileIsRefusedWithALine)
{
    fp.fonts.FillExtFontSlots();
    const QByteArray face = trueType();
    ASSERT_EQ(face.size(), 343140);
    QList<qsizetype> cuts = {0, 1, 11, 12 + 16 * 18 - 1};
    for (int k = 1; k <= 23; ++k)
        cuts << face.size() * k / 24;
    ASSERT_EQ(cuts.size(), 27);
    QStringList lines;
    theApp.m_editorState.m_nLanguage = 0;
    theApp.SetOutputSink([&](const QString& line) { lines << line; });
    for (qsizetype cut : cuts) {
        SCOPED_TRACE(cut);
        const QString path = source(QStringLiteral("Cut.ttf"), face.left(cut));
        lines.clear();
        QString error;
        EXPECT_TRUE(fp.fonts.ImportTrueTypeFont(224, path, &error).isEmpty());
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ERROR:The TrueType file ") + path + QStringLiteral(" was not "
                                                                                                       "taken: ")))
            << lines[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(fp.fontFolder() + QStringLiteral("Cut.ttf")));
        EXPECT_TRUE(fp.fonts.FindExtFontSlotById(224)->name.isEmpty());
    }
    lines.clear();
    EXPECT_EQ(fp.fonts.ImportTrueTypeFont(224, source(QStringLiteral("Cut.ttf"), face)), QStringLiteral("Cut.ttf"));
    theApp.SetOutputSink({});
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(readFile(fp.fontFolder() + QStringLiteral("Cut.ttf")), face);
}

} // namespace font_folders_test

// The project's build steps: pages and global pages compiled from their
// files (with their output lines and the missing-page rule), the page
// pictures no page used deleted, "PAGES.BIN" written whole, "Modbus.xml"
// copied, and the pressed looks cut out of the compiled page pictures.
#include "app/core/CCorvaneApp.h"
#include "canvas/PageFile.h"
#include "page/CPageElement.h"

#include "../project/ProjectFolderSupport.h"
#include "PagesBinDecoder.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <climits>

namespace build_steps_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Screen size of the test project. A compiled page picture holds two bytes per pixel, so a full
// one here is 800 * 480 * 2 = 768000 bytes.
constexpr int kW = 800;
constexpr int kH = 480;

// Runs each build step on the application's one project object, which outlives the test. Whatever
// a step leaves in it (records, pressed looks, picture references, language) therefore has to be
// put back in TearDown, or the next test starts with it. Tests store page files, run the compile
// steps and then read the result back through pagesBin().
class BuildStepsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The lines in English.
        language = theApp.m_editorState.m_nLanguage;
        // Set in the editor state and in the string table alike, because the tests compare whole
        // output lines. The earlier value was saved first, so TearDown can restore it even when an
        // assertion below ends SetUp.
        theApp.m_editorState.m_nLanguage = 0;
        theApp.m_Multilingual.SetLanguage(0);
        ASSERT_TRUE(MakeNewProject(p, tmp.path(), "Demo", kW, kH));
        // Records gather in the project until PAGES.BIN is written; leftovers would show up as
        // extra pages in this test's file.
        p.m_compiledPage.Reset();
    }
    void TearDown() override
    {
        theApp.m_editorState.m_nLanguage = language;
        theApp.m_Multilingual.SetLanguage(language);
        p.m_compiledPage.Reset();
        // An entry left here would answer the next test with an icon number whose file went with
        // this test's folder.
        p.m_iconPressList.clear();
        p.m_bkgImageRefList.clear();
        p.DeleteWorkingCopy();
        p.Reset();
    }
    // A page (or global page) file holding the elements, with its
    // background picture.
    void storePage(const QString& folder, const QString& key, const QString& background = QString(),
                   const std::vector<CPageElement*>& elements = {})
    {
        // The folder must end in a separator, since the key is simply appended to it; the key
        // serves as both file name and page name. A failed store ends only this helper: the
        // failure is recorded and the calling test goes on.
        CWorkArea area;
        area.ResetPage();
        area.m_strPageName = key;
        if (!background.isEmpty())
            area.m_strBkgImage = background;
        for (CPageElement* e : elements)
            area.m_elementTable.GetElementList().append(e);
        ASSERT_TRUE(StorePageFile(folder + key, p.m_config.m_nProjectVersion, area));
    }
    // A background picture of the table with its compiled file; its name.
    QString picture(int fill)
    {
        // The fill value colours the picture and also goes into the source file's name, so
        // pictures made with different fills never overwrite each other's source.
        QImage image(kW, kH, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(QRgb(fill)));
        const QString source = tmp.path() + QStringLiteral("src%1.bmp").arg(fill);
        EXPECT_TRUE(image.save(source));
        const int id = p.AddBkgImage(source);
        EXPECT_GE(id, 0);
        const QString name = p.GetBkgImageList().back()->GetName();
        // Stands in for the picture compiler's output. The first six characters of the table name
        // give the file name, and the content is only filler, as the tests using it check just
        // whether the file exists.
        EXPECT_TRUE(writeFile(p.GetModuleOutputDir() + name.left(6) + ".bin", QByteArray(kW * kH * 2, 'p')));
        return name;
    }
    // Writes PAGES.BIN and decodes it again. A successful write empties the project's record list,
    // so a second call without a new compile would not return the same pages. The checks are
    // EXPECTs because a function returning a value cannot use ASSERT.
    pagesbin::File pagesBin()
    {
        EXPECT_TRUE(p.WritePagesBin());
        pagesbin::File f = pagesbin::decode(readFile(p.GetModuleOutputDir() + "PAGES.BIN"));
        EXPECT_TRUE(f.ok) << f.error.toStdString();
        return f;
    }
    // Page numbers of the page records in file order, duplicates kept, so a page compiled twice is
    // noticed.
    static std::vector<uint16_t> pageRecordNumbers(const pagesbin::File& f)
    {
        std::vector<uint16_t> numbers;
        for (const pagesbin::Record& r : f.records)
            if (r.type() == PRT_PAGE)
                numbers.push_back(r.page());
        return numbers;
    }
    // A key that compiles to a touch record with its pressed look in it. The rectangle's right and
    // bottom edges are exclusive: {10, 20, 14, 23} is 4 wide and 3 high.
    static CPageElement* touchKey(int id, CRect rect, const QString& pressed)
    {
        auto* e = new CPageElement;
        e->m_elementType = 100;
        e->m_elementID = id;
        e->m_rect = rect;
        e->m_uPressType = 3;
        e->m_strIcon = pressed;
        return e;
    }

    // The language found on entry, restored by TearDown.
    int language = 0;
    TempFolder tmp;
    OutputRecorder output;
    DialogRecorder dialogs;
    CProjectManager& p = theApp.m_projectManager;
};

} // namespace

// NewPage only enters a page in the table; its file comes from storePage. Page 1 gets none, so the
// step returns false and drops its entry, while page 0 still yields its record.
TEST_F(BuildStepsTest, AMissingPageFileIsReportedAndLeavesTheTable)
{
    ASSERT_EQ(p.NewPage(), 0);
    ASSERT_EQ(p.NewPage(), 1);
    storePage(p.GetPagesDir(), "PG0000");
    EXPECT_FALSE(p.CompilePages());
    EXPECT_EQ(output.all(), (QStringList{"PG0000   OK", "ERROR:Can not findPG0001"}));
    ASSERT_EQ(p.GetPageList().size(), 1);
    EXPECT_EQ(p.GetPageList().front()->GetName(), "PG0000");
    EXPECT_EQ(pageRecordNumbers(pagesBin()), std::vector<uint16_t>{0});
}

// Unlike a missing file, an unreadable one keeps its table entry. The failure on page 0 does not
// stop the loop: page 1 is compiled, yet the step as a whole returns false.
TEST_F(BuildStepsTest, AnUnreadablePageFileFailsTheStepAndTheOthersStillCompile)
{
    ASSERT_EQ(p.NewPage(), 0);
    ASSERT_EQ(p.NewPage(), 1);
    ASSERT_TRUE(writeFile(p.GetPagesDir() + "PG0000", "not a page"));
    storePage(p.GetPagesDir(), "PG0001");
    EXPECT_FALSE(p.CompilePages());
    const QStringList lines = output.all();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("ERROR:")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("PG0000")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "PG0001   OK");
    EXPECT_EQ(p.GetPageList().size(), 2) << "a page that exists stays in the table";
    EXPECT_EQ(pageRecordNumbers(pagesBin()), std::vector<uint16_t>{1});
}

TEST_F(BuildStepsTest, AGlobalPageIsCompiledForEveryExistingPageOfItsRange)
{
    // Both ends of a range are included, and numbers without a page are skipped: 3..5 gives pages
    // 3 and 5, not 4. A reversed range such as 5..3 gives none and is still a success.
    struct Case {
        int first, last;
        std::vector<uint16_t> pages;
    };
    // Pages 3 and 5 only.
    ASSERT_EQ(p.m_pageTable.AddPageWithId(3, "three"), 3);
    ASSERT_EQ(p.m_pageTable.AddPageWithId(5, "five"), 5);
    // A range is taken as stored: one from below 0 starts at page 0, one
    // that ends at -1 (or far beyond the last page) is walked only over
    // the numbers pages can have, at once.
    for (const Case& c : {Case{3, 5, {3, 5}}, Case{5, 3, {}}, Case{0, 2, {}}, Case{-1, 0, {}}, Case{-5, 5, {3, 5}},
                          Case{0, -1, {}}, Case{4, INT_MIN, {}}, Case{INT_MIN, INT_MAX, {3, 5}}}) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        // Leaves this case's global page as the only one, so front() below is the one just added.
        // AddGlobalPage fills text with the name that the output line prints.
        p.m_globalPageTable.Reset();
        QString text;
        const int id = p.m_globalPageTable.AddGlobalPage(text, c.first, c.last);
        ASSERT_GE(id, 0);
        storePage(p.GetGlobalPagesDir(), p.GetGlobalPageList().front()->GetFileName());
        output.lines.clear();
        // Processor time, so a loaded machine does not fail the limit. INT_MIN..INT_MAX spans
        // 4294967296 numbers; a loop over all of them would go far past two seconds.
        testsupport::ThreadCpuTimer clock;
        EXPECT_TRUE(p.CompileGlobalPages());
        EXPECT_LT(clock.elapsedMs(), 2000);
        EXPECT_EQ(output.all(), QStringList{text + "   OK"}) << "printed once";
        // Writing the file here also empties the records, so the next case starts with none.
        EXPECT_EQ(pageRecordNumbers(pagesBin()), c.pages);
    }
}

// The missing file is reported and the entry dropped even though no page of the range 0..3 exists.
TEST_F(BuildStepsTest, AMissingGlobalPageFileIsReported)
{
    QString text;
    ASSERT_GE(p.m_globalPageTable.AddGlobalPage(text, 0, 3), 0);
    EXPECT_FALSE(p.CompileGlobalPages());
    EXPECT_EQ(output.all(), QStringList{"ERROR:Can not find" + text});
    EXPECT_TRUE(p.GetGlobalPageList().isEmpty());
}

// The compile steps note each picture they use, and the deletion goes by those notes. It must
// therefore run after both pages and global pages, or pictures used only by global pages would be
// lost. A global page over 7..9 compiles for no page, so its picture counts as unused.
TEST_F(BuildStepsTest, PagePicturesNoCompiledPageUsedAreDeleted)
{
    const QString used = picture(0x112233);
    const QString unused = picture(0x445566);
    const QString global = picture(0x778899);
    const QString orphanGlobal = picture(0xAABBCC);
    ASSERT_EQ(p.m_pageTable.AddPageWithId(1, "one"), 1);
    storePage(p.GetPagesDir(), "PG0001", used);
    QString text;
    // One global page over page 1, one over pages that do not exist.
    ASSERT_GE(p.m_globalPageTable.AddGlobalPage(text, 0, 1), 0);
    ASSERT_GE(p.m_globalPageTable.AddGlobalPage(text, 7, 9), 0);
    storePage(p.GetGlobalPagesDir(), p.GetGlobalPageList()[0]->GetFileName(), global);
    storePage(p.GetGlobalPagesDir(), p.GetGlobalPageList()[1]->GetFileName(), orphanGlobal);
    EXPECT_TRUE(p.CompilePages());
    EXPECT_TRUE(p.CompileGlobalPages());
    EXPECT_TRUE(p.DeleteUnreferencedBkgBins());
    const QString out = p.GetModuleOutputDir();
    EXPECT_TRUE(QFileInfo::exists(out + used.left(6) + ".bin"));
    EXPECT_TRUE(QFileInfo::exists(out + global.left(6) + ".bin"));
    EXPECT_FALSE(QFileInfo::exists(out + unused.left(6) + ".bin"));
    EXPECT_FALSE(QFileInfo::exists(out + orphanGlobal.left(6) + ".bin"));
    // The notes are used up by the deletion, so they cannot keep a picture alive in a later build.
    EXPECT_TRUE(p.m_bkgImageRefList.empty());
}

TEST_F(BuildStepsTest, PagesBinIsWrittenWholeOrNotAtAll)
{
    ASSERT_EQ(p.NewPage(), 0);
    storePage(p.GetPagesDir(), "PG0000");
    ASSERT_TRUE(p.CompilePages());
    const QString file = p.GetModuleOutputDir() + "PAGES.BIN";
    // Something that cannot be replaced stands where the file goes.
    ASSERT_TRUE(QDir().mkpath(file));
    // Drops the line CompilePages printed for the page, leaving only what the failed write
    // reports.
    output.lines.clear();
    EXPECT_FALSE(p.WritePagesBin());
    ASSERT_EQ(output.all().size(), 1);
    EXPECT_TRUE(output.all()[0].startsWith("ERROR:"));
    EXPECT_TRUE(output.all()[0].contains("PAGES.BIN"));
    EXPECT_TRUE(QFileInfo(file).isDir());
    EXPECT_EQ(p.m_compiledPage.GetRecords().size(), 1u) << "the records are kept for another try";
    // With the folder out of the way the same records are written without another compile, and
    // only that success clears them.
    ASSERT_TRUE(QDir(file).removeRecursively());
    const pagesbin::File f = pagesBin();
    EXPECT_EQ(pageRecordNumbers(f), std::vector<uint16_t>{0});
    EXPECT_TRUE(p.m_compiledPage.GetRecords().empty());
}

// The step returns true whether it copies, finds no script or finds a target already in place;
// only the output line tells a copy from the other two.
TEST_F(BuildStepsTest, ModbusXmlIsCopiedWithItsLine)
{
    const QString target = p.GetModuleOutputDir() + "Modbus.xml";
    EXPECT_TRUE(p.CopyModbusXml()) << "no script is no failure";
    EXPECT_TRUE(output.all().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));

    const QByteArray script = "\xFF\xFE<\0M\0/\0>\0";
    ASSERT_TRUE(writeFile(p.GetResourceDir() + "Modbus.xml", script));
    EXPECT_TRUE(p.CopyModbusXml());
    EXPECT_EQ(output.all(), QStringList{p.GetModuleOutputDir() + "Modbus.xml   OK"});
    EXPECT_EQ(readFile(target), script);

    // A target already there is kept.
    ASSERT_TRUE(writeFile(target, "exported"));
    // Cleared so that an empty output proves the second call printed nothing.
    output.lines.clear();
    EXPECT_TRUE(p.CopyModbusXml());
    EXPECT_EQ(readFile(target), "exported");
    EXPECT_TRUE(output.all().isEmpty());
}

// ---- pressed looks ---------------------------------------------------------

namespace {

// A compiled page picture whose pixel (x, y) holds x + 1000 * (y % 60).
QByteArray numberedPicture()
{
    QByteArray bytes(kW * kH * 2, '\0');
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The largest value is 799 + 1000 * 59 = 59799, which fits 16 bits. As x stays below
            // 1000, no two pixels within 60 rows are equal, so a cut shifted by a pixel or a row
            // is caught. The low byte is stored first.
            const uint16_t v = uint16_t(x + 1000 * (y % 60));
            bytes[(y * kW + x) * 2] = char(v);
            bytes[(y * kW + x) * 2 + 1] = char(v >> 8);
        }
    return bytes;
}

// Icon files mix byte orders: width and height have the high byte first, the pixels after the
// 6-byte head the low byte first. Hence two readers.
uint16_t be16(const QByteArray& b, int at) { return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1])); }
uint16_t le16(const QByteArray& b, int at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

} // namespace

// The cut is kept by picture and rectangle. Only the first six characters of the name count, so
// "DP0004-room" and "DP0004" share one entry.
TEST_F(BuildStepsTest, APressedLookIsCutOutOfThePagePictureOncePerRectangle)
{
    const QString out = p.GetModuleOutputDir();
    ASSERT_TRUE(writeFile(out + "DP0004.bin", numberedPicture()));
    CPageElement key;
    key.m_rect = {10, 20, 14, 23};
    const int id = key.GetPressIconId("DP0004-room");
    ASSERT_GE(id, 0);
    // The icon number is padded to four digits in the file name: 7 would be DI0007.bin.
    const QByteArray icon = readFile(out + QStringLiteral("DI%1.bin").arg(id, 4, 10, QLatin1Char('0')));
    ASSERT_EQ(icon.size(), 6 + 4 * 3 * 2);
    EXPECT_EQ(be16(icon, 0), 4);
    EXPECT_EQ(be16(icon, 2), 3);
    EXPECT_EQ(uint8_t(icon[4]), 0);
    EXPECT_EQ(uint8_t(icon[5]), 1);
    // The first pixel must be 10 + 1000 * 20 = 20010 and the last 13 + 1000 * 22 = 22013.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(le16(icon, 6 + (y * 4 + x) * 2), uint16_t(10 + x + 1000 * (20 + y))) << x << "," << y;

    // The same picture and rectangle: the same icon, no new file.
    const int files = int(QDir(out).entryList({"DI*.bin"}).size());
    // A separate element, so the reuse has to come from the project's list and not from anything
    // the first key remembers.
    CPageElement twin;
    twin.m_rect = key.m_rect;
    EXPECT_EQ(twin.GetPressIconId("DP0004"), id);
    EXPECT_EQ(int(QDir(out).entryList({"DI*.bin"}).size()), files);
    // One edge further: a cut of its own.
    twin.m_rect.right = 15;
    const int other = twin.GetPressIconId("DP0004");
    EXPECT_GE(other, 0);
    EXPECT_NE(other, id);
    EXPECT_EQ(p.FindIconPressInfo("DP0004", key.m_rect), id);
    EXPECT_EQ(p.FindIconPressInfo("DP0004", twin.m_rect), other);
}

// The rectangle is {798, 479, 801, 481}, 3 by 2 pixels, of which only the first two pixels of the
// first row lie on the screen: 59798 and 59799. Offset 10 is x = 800 and offsets 12 to 16 are row
// 480. Without clipping, x = 800 in row 479 would be pixel 384000, one past the picture's last.
TEST_F(BuildStepsTest, APressedLookReachingOffTheScreenIsBlackThere)
{
    const QString out = p.GetModuleOutputDir();
    ASSERT_TRUE(writeFile(out + "DP0002.bin", numberedPicture()));
    CPageElement key;
    key.m_rect = {kW - 2, kH - 1, kW + 1, kH + 1};
    const int id = key.GetPressIconId("DP0002");
    ASSERT_GE(id, 0);
    const QByteArray icon = readFile(out + QStringLiteral("DI%1.bin").arg(id, 4, 10, QLatin1Char('0')));
    ASSERT_EQ(icon.size(), 6 + 3 * 2 * 2);
    EXPECT_EQ(le16(icon, 6), uint16_t(kW - 2 + 1000 * ((kH - 1) % 60)));
    EXPECT_EQ(le16(icon, 8), uint16_t(kW - 1 + 1000 * ((kH - 1) % 60)));
    for (const int at : {10, 12, 14, 16})
        EXPECT_EQ(le16(icon, at), 0) << at;
}

// The picture has to be found before an icon number is taken; otherwise each failed look would
// leave a compiled entry with no file behind it.
TEST_F(BuildStepsTest, APressedLookWithoutItsPictureReservesNothing)
{
    CPageElement key;
    key.m_rect = {10, 20, 14, 23};
    EXPECT_EQ(key.GetPressIconId("DP0009"), -1);
    EXPECT_EQ(key.GetPressIconId("None"), -1);
    EXPECT_EQ(p.m_iconTable.GetCompiledEntries().GetCount(), 0);
    EXPECT_TRUE(p.m_iconPressList.empty());
}

// When the name belongs to an icon with a compiled file, that icon's own number is returned and
// the key's rectangle plays no part. Nothing is cut, so the list of cuts stays empty.
TEST_F(BuildStepsTest, APressedLookOfAnIconIsThatIcon)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(tmp.path() + "icon.bmp"));
    ASSERT_GE(p.AddIcon(tmp.path() + "icon.bmp"), 0);
    const QString name = p.GetIconList().front()->GetName();
    const int iconId = p.GetIconList().front()->m_nId;
    ASSERT_TRUE(writeFile(p.GetModuleOutputDir() + name.left(6) + ".bin", "icon"));
    CPageElement key;
    key.m_rect = {10, 20, 14, 23};
    EXPECT_EQ(key.GetPressIconId(name), iconId);
    EXPECT_TRUE(p.m_iconPressList.empty());
}

// Keys 1 and 2 share a rectangle and key 3 has another, so three records need just two cuts.
TEST_F(BuildStepsTest, CompiledKeysCarryTheirCutOutPressedLooks)
{
    ASSERT_TRUE(writeFile(p.GetModuleOutputDir() + "DP0004.bin", numberedPicture()));
    ASSERT_EQ(p.NewPage(), 0);
    storePage(p.GetPagesDir(), "PG0000", QString(),
              {touchKey(1, {10, 20, 14, 23}, "DP0004"), touchKey(2, {10, 20, 14, 23}, "DP0004"),
               touchKey(3, {30, 20, 34, 23}, "DP0004")});
    ASSERT_TRUE(p.CompilePages());
    std::vector<uint16_t> icons;
    // The loop keeps the whole decoded file alive, because records is a direct member of the
    // temporary it is taken from. The pressed look's icon number is at offset 50 of a touch
    // record.
    for (const pagesbin::Record& r : pagesBin().records)
        if (r.type() == PRT_TOUCH_KEY)
            icons.push_back(r.u16(50));
    // Touch records come in the reverse order of their making.
    ASSERT_EQ(icons.size(), 3u);
    // In reverse order icons[0] is key 3, icons[1] key 2 and icons[2] key 1.
    EXPECT_EQ(icons[1], icons[2]) << "one cut for one rectangle";
    EXPECT_NE(icons[0], icons[1]);
    for (const uint16_t icon : icons) {
        // 0xFFFF is what a failed look's -1 becomes in the 16-bit field.
        EXPECT_NE(icon, 0xFFFF);
        EXPECT_TRUE(QFileInfo::exists(p.GetModuleOutputDir() + QStringLiteral("DI%1.bin").arg(icon, 4, 10, QLatin1Char('0'))));
    }
    EXPECT_EQ(p.m_iconPressList.size(), 2u);
}

// The first compile leaves its records and its list of cuts behind because no PAGES.BIN is
// written. The second has to drop both: old records would double the file's content, and an old
// cut would name an icon file that the emptied folder no longer holds.
TEST_F(BuildStepsTest, ACompileCarriesNothingOverFromOneThatStoppedEarly)
{
    const QString out = p.GetModuleOutputDir();
    ASSERT_TRUE(writeFile(out + "DP0004.bin", numberedPicture()));
    ASSERT_EQ(p.NewPage(), 0);
    storePage(p.GetPagesDir(), "PG0000", QString(), {touchKey(1, {10, 20, 14, 23}, "DP0004")});
    // A compile that stops before PAGES.BIN, and whose output is emptied
    // by the next one.
    ASSERT_TRUE(p.CompilePages());
    p.EmptyFolder(out);
    // The emptied folder lost the page picture too, and the second compile needs it for its cut.
    ASSERT_TRUE(writeFile(out + "DP0004.bin", numberedPicture()));
    p.m_iconTable.GetCompiledEntries().RemoveAll();
    ASSERT_TRUE(p.CompilePages());
    const pagesbin::File f = pagesBin();
    ASSERT_EQ(f.records.size(), 2u) << "one page record and one key, not two of each";
    // The key's record comes before the page's record, so the icon number is read from the first
    // one.
    const uint16_t icon = f.records[0].u16(50);
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("DI%1.bin").arg(icon, 4, 10, QLatin1Char('0'))))
        << "the pressed look is cut again, not taken from the stopped compile";
}

} // namespace build_steps_test

// The conversion of older projects' pages and address tables, and the
// rewriting of references when an icon, a page picture or a page gets
// another number.
#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "page/ElementType.h"
#include "project/CProjectManager.h"
#include "project/FileGroupTelling.h"
#include "project/ProjectTexts.h"

#include "ProjectFolderSupport.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"
#include "../support/ForkKill.h"
#include "ScratchMounts.h"

#include <QDir>
#include <QImage>

#include <memory>

#include <gtest/gtest.h>

namespace project_upgrade_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {


// Makes an element with its type set and the other members as constructed. It has no owner until
// the caller puts it into a page's element list.
CPageElement* element(int kind)
{
    auto* e = new CPageElement;
    e->m_elementType = kind;
    return e;
}

class UpgradeTest : public testing::Test {
protected:
    void SetUp() override
    {
        theApp.m_editorState.m_nLanguage = 0;
        ASSERT_TRUE(MakeNewProject(p, tmp.path(), "Demo"));
        // Cleared so that a stamp found here later was recorded by the upgrade under test and not
        // left by an earlier one.
        theApp.m_nOriginalProjectVersion = 0;
    }
    void TearDown() override
    {
        p.DeleteWorkingCopy();
        p.Reset();
    }
    // A page of the project, its file written in the format of `version`.
    void writePage(const QString& folder, const QString& name, uint32_t version,
                   const std::vector<CPageElement*>& elements)
    {
        // The elements go into the list in the order given, so a test finds them again by the same
        // index. The format version is separate from the project's stamp, and a test of an older
        // project has to set both alike.
        CWorkArea area;
        area.ResetPage();
        area.m_strPageName = name;
        for (CPageElement* e : elements)
            area.m_elementTable.GetElementList().append(e);
        ASSERT_TRUE(StorePageFile(folder + name.left(6), version, area));
    }
    std::unique_ptr<CWorkArea> readPage(const QString& path)
    {
        auto area = std::make_unique<CWorkArea>();
        QString error;
        // The file is read in the format of the project's present stamp, so a page read after an
        // upgrade must have been rewritten in the new form.
        EXPECT_TRUE(LoadPageFile(path, p.m_config.m_nProjectVersion, *area, &error)) << error.toStdString();
        return area;
    }
    CPageElement* first(const std::unique_ptr<CWorkArea>& area, int i = 0)
    {
        // An index past the last element gives null instead of failing, which lets a test check
        // for a missing element.
        return area->m_elementTable.GetElementList().value(i);
    }

    TempFolder tmp;
    OutputRecorder output;
    CProjectManager& p = theApp.m_projectManager;
};

} // namespace

TEST_F(UpgradeTest, ACurrentProjectOnlyRecordsItsStamp)
{
    p.NewPage();
    // The slider is of a kind that is converted in older projects, so unchanged bytes show that
    // the current stamp keeps the page from being touched.
    writePage(p.GetPagesDir(), "PG0000", 2018941, {element(kTypeTpkSlider2)});
    const QByteArray before = readFile(p.GetPagesDir() + "PG0000");
    const int vps = p.GetVpN32List().size();
    p.UpgradeProject();
    EXPECT_EQ(theApp.m_nOriginalProjectVersion, 2018941);
    EXPECT_EQ(readFile(p.GetPagesDir() + "PG0000"), before);
    EXPECT_EQ(p.GetVpN32List().size(), vps);
}

TEST_F(UpgradeTest, TouchControlsOfOlderPagesAreConverted)
{
    // The stamp is older than 2018941 and equals the version the page file is written in, so the
    // conversion can read the file.
    p.m_config.m_nProjectVersion = 2018900;
    p.NewPage();
    CPageElement* slider = element(kTypeTpkSlider2);
    // The first parameter is rescaled to thousandths of the third: 5000 * 1000 / 2000 = 2500. The
    // third stays as it is.
    slider->m_i64Param1 = 5000;
    slider->m_i64Param3 = 2000;
    CPageElement* ring = element(kTypeTpkRing2);
    ring->m_i64Param1 = 77;
    // With a third parameter of 0 there is nothing to divide by, so the value 77 must come through
    // unchanged.
    ring->m_i64Param3 = 0;
    CPageElement* keepsPress = element(kTypeTpkToggle);
    // Press type 3 is kept, while the 7 of the next toggle becomes 2. The -1 set here in
    // m_bUnfixedChar is expected in m_DotHeight afterwards.
    keepsPress->m_uPressType = 3;
    keepsPress->m_bUnfixedChar = -1;
    CPageElement* otherPress = element(kTypeTpkToggle);
    otherPress->m_uPressType = 7;
    CPageElement* clockwise = element(kTypeTachometer);
    // In mode 4 the maximum turns from an end position into a distance from the minimum. With the
    // flag set it is 60 - 300 + 360 = 120, and without it, as in the next element, 300 - 60 = 240.
    clockwise->m_wVPMode = 4;
    clockwise->m_iMinValue = 300;
    clockwise->m_iMaxValue = 60;
    clockwise->m_bUnfixedChar = 1;
    CPageElement* anticlockwise = element(kTypeTachometer);
    anticlockwise->m_wVPMode = 4;
    anticlockwise->m_iMinValue = 300;
    anticlockwise->m_iMaxValue = 60;
    // Without mode 4 the maximum plays no part: parameter 4 is cleared from 5 to 0 and parameter 5
    // keeps its 1.
    CPageElement* plain = element(kTypeTachometer);
    plain->m_nParam[4] = 5;
    plain->m_nParam[5] = 1;
    writePage(p.GetPagesDir(), "PG0000", 2018900,
              {slider, ring, keepsPress, otherPress, clockwise, anticlockwise, plain});

    p.UpgradeProject();
    // The project takes the new stamp while the application keeps the one it was opened with, so
    // the earlier version can still be told afterwards.
    EXPECT_EQ(p.m_config.m_nProjectVersion, 2018941u);
    EXPECT_EQ(theApp.m_nOriginalProjectVersion, 2018900);
    auto page = readPage(p.GetPagesDir() + "PG0000");
    // Fatal on purpose, because the checks below use the elements by index and a missing one would
    // be a null pointer.
    ASSERT_EQ(page->m_elementTable.GetElementList().size(), 7);
    EXPECT_EQ(first(page, 0)->m_i64Param1, 2500);
    EXPECT_EQ(first(page, 0)->m_i64Param3, 2000);
    EXPECT_EQ(first(page, 1)->m_i64Param1, 77) << "no divisor";
    EXPECT_EQ(first(page, 2)->m_uPressType, 3);
    EXPECT_EQ(first(page, 2)->m_DotHeight, -1);
    EXPECT_EQ(first(page, 3)->m_uPressType, 2);
    EXPECT_EQ(first(page, 4)->m_iMaxValue, 120);
    EXPECT_EQ(first(page, 5)->m_iMaxValue, 240);
    EXPECT_EQ(first(page, 6)->m_nParam[4], 0);
    EXPECT_EQ(first(page, 6)->m_nParam[5], 1);
}

TEST_F(UpgradeTest, GlobalPagesAreConvertedToo)
{
    p.m_config.m_nProjectVersion = 2018910;
    p.NewPage();
    // Needs the page made before it, since a global page without pages is refused. The expected
    // 750 is 3 * 1000 / 4, the same rule as for ordinary pages.
    p.NewGlobalPage();
    CPageElement* slider = element(kTypeTpkSlider2);
    slider->m_i64Param1 = 3;
    slider->m_i64Param3 = 4;
    writePage(p.GetGlobalPagesDir(), "GPG000", 2018910, {slider});
    p.UpgradeProject();
    auto page = readPage(p.GetGlobalPagesDir() + "GPG000");
    ASSERT_NE(first(page), nullptr);
    EXPECT_EQ(first(page)->m_i64Param1, 750);
}

// All or nothing: a page that cannot be converted stops the upgrade with a
// message naming its saved file; no page file changes and the project keeps
// its stamp, so it never carries the new stamp over pages in the old form.
TEST_F(UpgradeTest, APageThatCannotBeConvertedStopsTheUpgrade)
{
    DialogRecorder dialogs;
    p.m_config.m_nProjectVersion = 2018910;
    // The page that cannot be read stands between two that can, so the failure comes after one
    // page has already been handled and with another still to go.
    for (int i = 0; i < 3; ++i)
        p.NewPage();
    CPageElement* slider = element(kTypeTpkSlider2);
    slider->m_i64Param1 = 3;
    slider->m_i64Param3 = 4;
    writePage(p.GetPagesDir(), "PG0000", 2018910, {slider});
    ASSERT_TRUE(writeFile(p.GetPagesDir() + "PG0001", "not a page"));
    writePage(p.GetPagesDir(), "PG0002", 2018910, {element(kTypeTpkToggle)});
    p.GetGlobalPagesDir(); // made by the visit of the pages
    const QStringList before = ChecksumListing(p.GetProjectDir());

    EXPECT_FALSE(p.UpgradeProject());
    EXPECT_EQ(p.m_config.m_nProjectVersion, 2018910u);
    // PG0000 could be converted and comes before the broken page, yet its file must be the same as
    // before.
    EXPECT_EQ(ChecksumListing(p.GetProjectDir()), before);
    ASSERT_EQ(dialogs.texts.size(), 1);
    // The message gives the path in the saved folder "Demo", which the user knows, although the
    // file was read from the working copy "Demo_0.tmp".
    const QString saved = tmp.path() + "Demo/Resource/Pages/PG0001";
    EXPECT_TRUE(dialogs.texts[0].startsWith("The project cannot be opened: its page file " + saved))
        << dialogs.texts[0].toStdString();
    EXPECT_FALSE(dialogs.texts[0].contains("Demo_0.tmp")) << "the saved file, not the working copy";

    // A missing page file is no failure.
    ASSERT_TRUE(QFile::remove(p.GetPagesDir() + "PG0001"));
    // The failed attempt kept the old stamp, so this second call still has the conversion to do.
    EXPECT_TRUE(p.UpgradeProject());
    EXPECT_EQ(p.m_config.m_nProjectVersion, 2018941u);
    // The value also shows that the conversion ran once: a second pass would make 750 * 1000 / 4 =
    // 187500.
    EXPECT_EQ(first(readPage(p.GetPagesDir() + "PG0000"))->m_i64Param1, 750);
}

TEST_F(UpgradeTest, AnOlderProjectFileNameTakesTheCurrentExtension)
{
    p.m_config.m_nProjectVersion = 2018800;
    p.NewPage();
    writePage(p.GetPagesDir(), "PG0000", 2018800, {});
    // The file is renamed within the working copy: the old name has to be gone and its content
    // stand unchanged under the new one.
    ASSERT_TRUE(writeFile(p.GetProjectDir() + "Demo.vzk", "old project file"));
    p.UpgradeProject();
    EXPECT_FALSE(QFileInfo::exists(p.GetProjectDir() + "Demo.vzk"));
    EXPECT_EQ(readFile(p.GetProjectDir() + "Demo.vz9"), "old project file");
}

TEST_F(UpgradeTest, IndexFilesOf2017AreConverted)
{
    // The older layout: count, 6 bytes, total, 4 bytes, records of 264.
    QByteArray old = QByteArray::fromHex("0000 000000000000 05000000 00000000");
    // Both stamps are older than the current one, but only the 2017 project has index files in the
    // old layout. Converting those of 2018500 as well would misread a file that already has the
    // current layout.
    for (uint32_t v : {2017050u, 2018500u}) {
        ASSERT_TRUE(writeFile(p.GetUserBinDir() + "Usrbin.qxb", old));
        p.m_config.m_nProjectVersion = v;
        // Set anew in each round, as the upgrade before has moved the stamp on.
        p.UpgradeProject();
        // The 16 bytes shrink to 8: the count grows from two bytes to four, the total of 5 is kept
        // and the filler bytes go.
        const QByteArray now = readFile(p.GetUserBinDir() + "Usrbin.qxb");
        if (v == 2017050)
            EXPECT_EQ(now.toHex(), QByteArray("0000000005000000")) << "rewritten in the current layout";
        else
            EXPECT_EQ(now, old) << v;
    }
}

TEST_F(UpgradeTest, TheEarliestProjectsGetTheirAddressesRebuilt)
{
    // A stamp this low brings in the rebuilding of the address tables, which the tests with stamps
    // from 2018 do not look at.
    p.m_config.m_nProjectVersion = 300;
    // A string VP whose address the stored free lists still offer.
    p.m_addressTable.AddVpRecord(1, 0x80);
    // Counted beforehand because the timers are added to whatever 32-bit addresses the new project
    // already has. The eight are numbered from 0, so the last is Timer7.
    const int timers = p.GetVpN32List().size();
    p.UpgradeProject();
    EXPECT_EQ(p.GetVpN32List().size(), timers + 8);
    EXPECT_EQ(p.GetVpN32List().last()->GetName(), QStringLiteral("0x02FFFC_Timer7"));
    // Address 0x80 has a record, so handing it out again would give two strings the same place.
    EXPECT_NE(p.NewVpString(), 0x80) << "the free lists were rebuilt from the records";
}

TEST_F(UpgradeTest, IconNumberChangeInOpenAndStoredPages)
{
    for (int i = 0; i < 5; ++i)
        p.NewPage();
    // While this document exists, PG0003 counts as open, so the change must reach its elements in
    // memory and leave its file alone.
    FakeDocument open("PG0003");
    CPageElement* icon = element(kTypeStaticIcon);
    icon->m_strIcon = "DI0005-arrow";
    open.m_area.m_elementTable.GetElementList().append(icon);
    CPageElement* stored = element(kTypeStaticIcon);
    stored->m_strIcon = "DI0005-arrow";
    // Contains the old number but does not begin with it. A plain search and replace would wrongly
    // turn it into "XDI0012-arrow".
    CPageElement* lookalike = element(kTypeStaticIcon);
    lookalike->m_strIcon = "XDI0005";
    writePage(p.GetPagesDir(), "PG0004", p.m_config.m_nProjectVersion, {stored, lookalike});
    // The open page needs a file as well, or the check that the file is not rewritten would have
    // nothing to compare.
    writePage(p.GetPagesDir(), "PG0003", p.m_config.m_nProjectVersion, {});
    const QByteArray openFile = readFile(p.GetPagesDir() + "PG0003");

    // The old icon is given by its key and the new one by its full name, which replaces the whole
    // reference and not just the number in it.
    p.ChangeIconIdInPages("DI0005", "DI0012-arrow");
    EXPECT_EQ(icon->m_strIcon, QStringLiteral("DI0012-arrow"));
    EXPECT_EQ(readFile(p.GetPagesDir() + "PG0003"), openFile) << "an open page is saved with the page";
    auto page = readPage(p.GetPagesDir() + "PG0004");
    EXPECT_EQ(first(page, 0)->m_strIcon, QStringLiteral("DI0012-arrow"));
    EXPECT_EQ(first(page, 1)->m_strIcon, QStringLiteral("XDI0005"));
}

TEST_F(UpgradeTest, AnOpenGlobalPageDoesNotHidePageZero)
{
    p.NewPage();
    // Page 0 and global page 0 share a number but not a prefix. If the open global page were taken
    // for PG0000, the file of PG0000 would be skipped as open and keep DI0005.
    FakeDocument global("GPG000(0,0)");
    CPageElement* stored = element(kTypeStaticIcon);
    stored->m_strIcon = "DI0005";
    writePage(p.GetPagesDir(), "PG0000", p.m_config.m_nProjectVersion, {stored});
    p.ChangeIconIdInPages("DI0005", "DI0006");
    auto page = readPage(p.GetPagesDir() + "PG0000");
    EXPECT_EQ(first(page)->m_strIcon, QStringLiteral("DI0006"));
}

TEST_F(UpgradeTest, PagePictureNumberChange)
{
    p.NewPage();
    p.NewPage();
    QImage sky(800, 480, QImage::Format_RGB32);
    sky.fill(Qt::cyan);
    sky.save(tmp.path() + "sky.bmp");
    // The picture is in the table as number 0 while the page still names number 2, which is the
    // state between renumbering the picture and updating the pages.
    ASSERT_GE(p.AddBkgImage(tmp.path() + "sky.bmp"), 0); // DP0000-sky
    CWorkArea withPicture;
    withPicture.ResetPage();
    withPicture.m_strPageName = "PG0000";
    withPicture.m_strBkgImage = "DP0002-sky";
    ASSERT_TRUE(StorePageFile(p.GetPagesDir() + "PG0000", p.m_config.m_nProjectVersion, withPicture));
    // A page without a picture must keep "None" when another page's picture is renumbered.
    writePage(p.GetPagesDir(), "PG0001", p.m_config.m_nProjectVersion, {});

    // The resource tree gave the picture number 0 before it asks the pages.
    p.ChangeBkgImageIdInPages("DP0002", "DP0000-sky");
    auto page = readPage(p.GetPagesDir() + "PG0000");
    EXPECT_EQ(page->m_strBkgImage, QStringLiteral("DP0000-sky"));
    // Finding the picture under its new name also switches its display on, although the test never
    // set this member.
    EXPECT_EQ(page->m_bShowImage, 1);
    EXPECT_EQ(readPage(p.GetPagesDir() + "PG0001")->m_strBkgImage, QStringLiteral("None"));

    // A picture whose file is missing gives "None".
    withPicture.m_strBkgImage = "DP0007-lost";
    ASSERT_TRUE(StorePageFile(p.GetPagesDir() + "PG0000", p.m_config.m_nProjectVersion, withPicture));
    // Neither number 7 nor number 8 was ever added, so the new name leads to no file and the
    // reference is given up instead of being renamed.
    p.ChangeBkgImageIdInPages("DP0007", "DP0008-lost");
    EXPECT_EQ(readPage(p.GetPagesDir() + "PG0000")->m_strBkgImage, QStringLiteral("None"));
}

TEST_F(UpgradeTest, PageNumberChangeWithTheStartPage)
{
    for (int i = 0; i < 3; ++i)
        p.NewPage();
    // The start page is stored with an extension, which has to survive: the key in front is
    // matched and replaced by the new full name, giving "PG0007-Main.KXM".
    p.m_config.m_strStartPage = "PG0001.KXM";
    // The renumbered page is itself open, so both the title of its document and the page name in
    // its work area have to change.
    FakeDocument open("PG0001-Main");
    CPageElement* key = element(kTypeTouchKey);
    key->m_strTarget = "PG0001-Main";
    writePage(p.GetPagesDir(), "PG0002", p.m_config.m_nProjectVersion, {key});
    // This page neither is the renumbered one nor refers to it, so its own name must stay.
    writePage(p.GetPagesDir(), "PG0000", p.m_config.m_nProjectVersion, {});

    p.ChangePageIdInPages("PG0001", "PG0007-Main");
    EXPECT_EQ(p.m_config.m_strStartPage, QStringLiteral("PG0007-Main.KXM"));
    EXPECT_EQ(open.m_title, QStringLiteral("PG0007-Main"));
    EXPECT_EQ(open.m_area.m_strPageName, QStringLiteral("PG0007-Main"));
    auto page = readPage(p.GetPagesDir() + "PG0002");
    EXPECT_EQ(first(page)->m_strTarget, QStringLiteral("PG0007-Main"));
    EXPECT_EQ(readPage(p.GetPagesDir() + "PG0000")->m_strPageName, QStringLiteral("PG0000"));
}

// A global page that is not open names the renumbered icon, page picture
// and page from its file, as the pages do; an open one changes in memory
// and is saved with the page.
TEST_F(UpgradeTest, ClosedGlobalPagesTakeTheNewNames)
{
    p.NewPage();
    p.NewPage();
    QString text;
    // The range is given directly here, so both global pages cover pages 0 and 1 and differ by
    // number alone.
    ASSERT_EQ(p.m_globalPageTable.AddGlobalPage(text, 0, 1), 0);
    ASSERT_EQ(p.m_globalPageTable.AddGlobalPage(text, 0, 1), 1);
    // Each file holds three references in two elements: an icon, a page picture in the icon member
    // of the key, and a target page. Each of the three changes below has one of them to find.
    const auto globalPage = [&](const QString& name) {
        CPageElement* icon = element(kTypeStaticIcon);
        icon->m_strIcon = "DI0005-arrow";
        CPageElement* key = element(kTypeTouchKey);
        key->m_strIcon = "DP0002-sky";
        key->m_strTarget = "PG0001";
        writePage(p.GetGlobalPagesDir(), name, p.m_config.m_nProjectVersion, {icon, key});
    };
    globalPage("GPG000(0,1)");
    globalPage("GPG001(0,1)");
    // GPG001 is open: its file keeps the old names until it is saved.
    FakeDocument open("GPG001(0,1)");
    open.m_area.m_elementTable.GetElementList().append(element(kTypeStaticIcon));
    open.m_area.m_elementTable.GetElementList().front()->m_strIcon = "DI0005-arrow";
    const QByteArray openFile = readFile(p.GetGlobalPagesDir() + "GPG001");

    p.ChangeIconIdInPages("DI0005", "DI0012-arrow");
    p.ChangeBkgImageIdInPages("DP0002", "DP0009-sky");
    // The page table is renumbered first, since the ranges are judged by the page numbers as they
    // are after the move. ChangePageIdInPages then updates the names that refer to the page.
    ASSERT_TRUE(p.m_pageTable.ChangePageId(1, 7));
    p.ChangePageIdInPages("PG0001", "PG0007");
    auto closed = readPage(p.GetGlobalPagesDir() + "GPG000");
    EXPECT_EQ(first(closed, 0)->m_strIcon, QStringLiteral("DI0012-arrow"));
    EXPECT_EQ(first(closed, 1)->m_strIcon, QStringLiteral("DP0009-sky"));
    EXPECT_EQ(first(closed, 1)->m_strTarget, QStringLiteral("PG0007"));
    // The name inside the closed file is not rewritten. That is so even though pages 0 and 1 with
    // a range of (0,1) are the first case of the next test, in which the table entry becomes
    // (0,7).
    EXPECT_EQ(closed->m_strPageName, QStringLiteral("GPG000(0,1)")) << "a global page keeps its own name";
    EXPECT_EQ(open.m_area.m_elementTable.GetElementList().front()->m_strIcon, QStringLiteral("DI0012-arrow"));
    EXPECT_EQ(readFile(p.GetGlobalPagesDir() + "GPG001"), openFile);
    // The search is for errors alone, because a line saying that a range has followed its page is
    // expected here.
    EXPECT_TRUE(output.all().filter("ERROR:").isEmpty()) << output.all().join('\n').toStdString();
}

// A page renumbered out of a global page's range takes the range with it
// where the range covers the same other pages after; otherwise, and for a
// page renumbered into a range, a line names the global page.
TEST_F(UpgradeTest, GlobalPageRangesFollowARenumberedPage)
{
    // Names the line expected in the output for a case; Nothing stands for complete silence.
    enum Said { Nothing, Follows, NoLongerCovers, NowCovers };
    // The range follows if, stretched to the new number, it still covers the same other pages.
    // With pages 0 and 1, moving 1 to 7 turns (0,1) into (0,7). With pages 2 and 3 present too,
    // (0,7) would take them in, so the range stays and a line reports the loss.
    const struct Case {
        const char* what;
        std::vector<int> pages;
        int first, last;
        int from, to;
        const char* range; // afterwards
        Said said;
    } cases[] = {
        {"the range's last page moves past the others", {0, 1}, 0, 1, 1, 7, "(0,7)", Follows},
        {"growing would cover other pages", {0, 1, 2, 3}, 0, 1, 1, 7, "(0,1)", NoLongerCovers},
        {"a page inside the range moves past the others", {0, 1, 2}, 0, 2, 1, 7, "(0,7)", Follows},
        {"a page inside the range, another page on the way", {0, 1, 2, 5}, 0, 2, 1, 7, "(0,2)", NoLongerCovers},
        {"a page moves below the range", {0, 3, 4, 5}, 3, 5, 4, 1, "(1,5)", Follows},
        {"a range of the page alone moves with it", {0, 1, 2}, 1, 1, 1, 7, "(7,7)", Follows},
        {"a range that starts below 0 keeps its start", {0, 1}, -1, 1, 1, 4, "(-1,4)", Follows},
        {"a page moves into a range", {0, 1, 5}, 0, 3, 5, 2, "(0,3)", NowCovers},
        {"a page moves within the range", {0, 1, 2}, 0, 5, 1, 4, "(0,5)", Nothing},
        {"a page moves outside the range", {0, 1, 2, 8}, 0, 2, 8, 9, "(0,2)", Nothing},
        {"an empty range stays empty", {0, 1, 2}, 2, 1, 1, 7, "(2,1)", Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one project, so both tables are emptied first. The global page then gets
        // number 0 each time, which the expected "GPG000" relies on.
        p.m_pageTable.Reset();
        p.m_globalPageTable.Reset();
        for (int n : c.pages) {
            // Pages are entered by number, reserved first, because the cases need gaps that
            // NewPage with its lowest free number would fill.
            p.m_pageTable.ReservePageId(n);
            p.m_pageTable.AddPageWithId(n, "P");
        }
        QString text;
        ASSERT_EQ(p.m_globalPageTable.AddGlobalPage(text, c.first, c.last), 0);
        CUnit* entry = p.m_globalPageTable.GetPages().GetList().front();
        // What follows the range in the name stays.
        entry->SetName(text + "-Bar");
        // The title has to equal the full table name, suffix included, so that the document is
        // recognised as this global page and renamed with it.
        FakeDocument open(text + "-Bar");
        output.lines.clear();
        ASSERT_TRUE(p.m_pageTable.ChangePageId(c.from, c.to));
        const QString from = CPagesTable::PageKey(c.from);
        const QString to = CPagesTable::PageKey(c.to);
        // The pairs returned tell the caller which global pages were renamed, old name first. They
        // are filled only where the range follows.
        const auto renamed = p.ChangePageIdInPages(from, to + "-P");

        const QString after = "GPG000" + QString::fromLatin1(c.range) + "-Bar";
        EXPECT_EQ(entry->GetName(), after);
        EXPECT_EQ(open.m_title, after);
        EXPECT_EQ(renamed.size(), c.said == Follows ? 1 : 0);
        // The size check above does not stop the test, so an empty result is ruled out before its
        // first pair is read.
        if (c.said == Follows && !renamed.isEmpty()) {
            EXPECT_EQ(renamed.front(), std::make_pair(text + "-Bar", after));
        }
        QStringList lines;
        if (c.said == Follows)
            lines << GetProjectText(ProjectText::GlobalPageRangeFollows, {text + "-Bar", after, from, to});
        else if (c.said == NoLongerCovers)
            lines << GetProjectText(ProjectText::GlobalPageNoLongerCovers, {text + "-Bar", to, from});
        else if (c.said == NowCovers)
            lines << GetProjectText(ProjectText::GlobalPageNowCovers, {text + "-Bar", to, from});
        // The whole output is compared, so an extra line fails a case as much as a missing one.
        EXPECT_EQ(output.all(), lines);
    }
}

// A renumbering killed at any point leaves the pages and the global pages
// all named the old way or all the new way, once the working copy's
// changes cut short are finished or undone.
TEST_F(UpgradeTest, ARenumberKilledPartWayLeavesEveryPageOldOrNew)
{
    p.NewPage();
    QString text;
    ASSERT_EQ(p.m_globalPageTable.AddGlobalPage(text, 0, 0), 0);
    // A page without elements gives an empty name, which fails the checks below instead of reading
    // through a null pointer.
    const auto iconOf = [&](const QString& path) {
        auto page = readPage(path);
        return page->m_elementTable.GetElementList().isEmpty() ? QString() : first(page)->m_strIcon;
    };
    const QString copy = p.GetProjectDir().chopped(1);
    const QStringList files{p.GetPagesDir() + "PG0000", p.GetGlobalPagesDir() + "GPG000"};
    // Puts both files back to the old icon name, so that each round begins from the same state
    // whatever the killed one before it left.
    const auto reset = [&] {
        for (const QString& file : files) {
            CPageElement* icon = element(kTypeStaticIcon);
            icon->m_strIcon = "DI0005-arrow";
            writePage(QFileInfo(file).path() + "/", QFileInfo(file).fileName(), p.m_config.m_nProjectVersion, {icon});
        }
    };
    const auto renumber = [&] { p.ChangeIconIdInPages("DI0005", "DI0012-arrow"); };
    reset();
    // A first run to the end counts the points at which the work can be cut short. It happens in a
    // forked process, so the project in this one is unchanged, but the files on disk are not and
    // must be reset.
    const testsupport::ForkRun whole = testsupport::RunForked(renumber);
    ASSERT_FALSE(whole.killed || whole.broken);
    ASSERT_GT(whole.events, 2);
    // Each round repeats the same work and kills it one point later, so the cut falls once at each
    // of the counted points.
    for (int k = 1; k <= whole.events; ++k) {
        SCOPED_TRACE(k);
        reset();
        ASSERT_TRUE(testsupport::RunForked(renumber, k).killed);
        // The scope ties the leftovers in the three folders to one group of changes. Each folder
        // is swept with it, since the pages and the global pages lie in different ones and have to
        // be settled the same way.
        const fw::FileGroupScope scope = WorkingCopyGroupScope(copy);
        for (const QString& folder : {copy, p.GetPagesDir().chopped(1), p.GetGlobalPagesDir().chopped(1)})
            fw::SweepAbandonedEntries(folder, scope);
        const QString page = iconOf(files[0]);
        EXPECT_TRUE(page == "DI0005-arrow" || page == "DI0012-arrow") << page.toStdString();
        // Either name is right for the page, but the global page must agree with it: one old and
        // one new would be a change done by half.
        EXPECT_EQ(iconOf(files[1]), page) << "the global page as the page";
    }
    reset();
    // A last run in this process, after all the cuts and sweeps, shows that nothing left behind
    // keeps a normal renumbering from working.
    renumber();
    EXPECT_EQ(iconOf(files[0]), "DI0012-arrow");
    EXPECT_EQ(iconOf(files[1]), "DI0012-arrow");
}

// A global page file that cannot take the new names (its folder takes no
// file for this user) is left as it is, and a line names it, the old name
// and why; the pages that can are renamed.
TEST(RenumberInPages, AGlobalPageThatCannotBeRewrittenIsSaidSo)
{
    theApp.m_editorState.m_nLanguage = 0;
    theApp.m_Multilingual.SetLanguage(0);
    TempFolder tmp;
    // Set up before the project is made, so that the project's files are created by the user whose
    // rights are tested. The fixture makes its project in SetUp, which would be too early, so this
    // test does its own setting up and clearing.
    testsupport::Unprivileged user(tmp.path());
    // The superuser may write into a folder whatever its permission bits say, so the failure this
    // test needs would not happen.
    if (!testsupport::Unprivileged::BitsBind())
        GTEST_SKIP() << "permission bits do not bind for this user";
    OutputRecorder output;
    CProjectManager& p = theApp.m_projectManager;
    ASSERT_TRUE(MakeNewProject(p, tmp.path(), "Demo"));
    p.NewPage();
    QString text;
    ASSERT_EQ(p.m_globalPageTable.AddGlobalPage(text, 0, 0), 0);
    for (const QString& path : {p.GetPagesDir() + "PG0000", p.GetGlobalPagesDir() + "GPG000"}) {
        CWorkArea area;
        area.ResetPage();
        area.m_strPageName = QFileInfo(path).fileName();
        area.m_elementTable.GetElementList().append(element(kTypeStaticIcon));
        area.m_elementTable.GetElementList().front()->m_strIcon = "DI0005-arrow";
        ASSERT_TRUE(StorePageFile(path, p.m_config.m_nProjectVersion, area));
    }
    const QString global = p.GetGlobalPagesDir().chopped(1);
    const QByteArray before = readFile(global + "/GPG000");
    // Reading and entering the folder stay allowed but creating files in it does not. The page can
    // therefore be loaded and found to name the icon, and fails only when it is to be written.
    ASSERT_TRUE(QFile::setPermissions(global, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    p.ChangeIconIdInPages("DI0005", "DI0012-arrow");
    // The rights are given back before the first assertion that could leave the test, so the
    // folder can be cleared away even if a check fails.
    QFile::setPermissions(global, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QStringList lines = output.all();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    // SavedPath turns the path in the working copy into that of the saved project, so the line
    // names the file the user knows.
    EXPECT_TRUE(lines[0].startsWith("ERROR:The page file " + p.SavedPath(global + "/GPG000") +
                                    " was left as it is and still names DI0005: "))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("Permission denied")) << lines[0].toStdString();
    EXPECT_EQ(readFile(global + "/GPG000"), before);
    CWorkArea page;
    // The ordinary page has taken the new name although the global page could not: one file that
    // cannot be written does not hold back the others.
    ASSERT_TRUE(LoadPageFile(p.GetPagesDir() + "PG0000", p.m_config.m_nProjectVersion, page));
    EXPECT_EQ(page.m_elementTable.GetElementList().front()->m_strIcon, QStringLiteral("DI0012-arrow"));
    p.DeleteWorkingCopy();
    p.Reset();
}

} // namespace project_upgrade_test

/*
 * Tests the table of a project's pages together with the page files on disk: adding, deleting,
 * renumbering, copying and storing pages, both plain (PG) and global (GPG). A page is found by the
 * first six characters of its name, which are also its file name; a title or a page range may
 * follow them. The tests check that the entry, the number and the file change together, and that a
 * refused operation leaves them as they were. The fake page services supply the folders and the
 * names that exist in the project.
 */
#include "canvas/CPagesTable.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/PageFile.h"

#include "../page/FakePageServices.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace c_pages_table_test {

using testsupport::TempFolder;

namespace {

class PagesTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reasons in English, as the tests compare them.
        theApp.m_Multilingual.SetLanguage(0);
        // The folders must exist before a test writes page files into them.
        QDir().mkpath(folder.file("Pages"));
        QDir().mkpath(folder.file("Global Pages"));
        // The trailing slash matters, because the tests append file names directly to these paths.
        project.pagesDir = folder.file("Pages/");
        project.globalPagesDir = folder.file("Global Pages/");
    }

    // Writes a page file with one Touch Key that links to `target`.
    void writePage(const QString& path, const QString& name, const QString& target)
    {
        CWorkArea area;
        area.m_strPageName = name;
        area.m_strBkgImage = "DP0007";
        area.m_dwTime = 3;
        // The same target goes into the page and into its key, so a copy can be checked for both
        // places.
        area.m_strTarget = target;
        auto* key = new CPageElement;
        key->m_elementType = 100;
        key->m_strTarget = target;
        area.m_elementTable.GetElementList().append(key);
        ASSERT_TRUE(StorePageFile(path, project.version, area));
    }

    // The names in the order of the list, for comparison in one step.
    QStringList names() const
    {
        QStringList out;
        for (const CUnit* u : table.GetPages().GetList())
            out << u->GetName();
        return out;
    }

    // Declared first and so destroyed last: the folder is still there while the project and the
    // table are torn down.
    TempFolder folder;
    FakePageServices project;
    CPagesTable table;
};

} // namespace

TEST_F(PagesTable, AddDeleteAndReuse)
{
    EXPECT_EQ(table.AddPage(), 0);
    EXPECT_EQ(table.AddPage(), 1);
    EXPECT_EQ(table.AddPage(), 2);
    EXPECT_EQ(names(), (QStringList{"PG0000", "PG0001", "PG0002"}));
    EXPECT_EQ(table.GetPages().FindById(1)->GetFileName(), "PG0001");

    ASSERT_TRUE(testsupport::writeFile(project.pagesDir + "PG0001", "x"));
    // Whatever follows the first six characters plays no part in the search, and the page's file
    // goes with the entry.
    EXPECT_EQ(table.DeletePage("PG0001-anything"), 1);
    EXPECT_FALSE(QFileInfo::exists(project.pagesDir + "PG0001"));
    EXPECT_EQ(table.DeletePage("PG0001"), 0);
    EXPECT_EQ(table.DeletePage(""), 0);
    // The freed number 1 comes before the next unused one, 3.
    EXPECT_EQ(table.AddPage(), 1);

    // A page whose file is gone still goes.
    EXPECT_EQ(table.DeletePageById(2), 1);
    EXPECT_EQ(table.GetPageId("PG0002"), -1);
    // Pages 0 and 1 remain, 1 having been added anew.
    EXPECT_EQ(table.GetLastPageId(), 1);
}

TEST_F(PagesTable, LastPageId)
{
    EXPECT_EQ(table.GetLastPageId(), -1);
    table.AddPage();
    table.AddPage();
    table.AddPage();
    table.DeletePage("PG0002");
    // The last number is taken from the pages that exist, so it falls from 2 to 1 when page 2
    // goes.
    EXPECT_EQ(table.GetLastPageId(), 1);
}

TEST_F(PagesTable, PeekSkipsTheKeyboardPages)
{
    for (int i = 0; i < 3; ++i)
        table.AddPage();
    project.keyboard0 = 3;
    // Pages 0 to 2 exist and 3 is the keyboard's, so the preview gives 4.
    EXPECT_EQ(table.PeekNextPageId(), 4);
    // AddPage() itself does not skip the keyboard page and takes 3.
    EXPECT_EQ(table.AddPage(), 3);
    project.keyboard1 = 4;
    // Number 3 is now in use and 4 is the second keyboard page, which leaves 5.
    EXPECT_EQ(table.PeekNextPageId(), 5);
    EXPECT_EQ(table.PeekNextPageId(), 5); // nothing stays taken
}

TEST_F(PagesTable, PageNumbersStopAt999)
{
    table.ReservePageId(999);
    // After 999 the next number would be 1000, which no longer fits the limit; no entry is left
    // behind.
    EXPECT_EQ(table.AddPage(), -1);
    EXPECT_TRUE(table.GetPages().GetList().isEmpty());
}

TEST_F(PagesTable, GlobalPagesAndTitles)
{
    QString text;
    EXPECT_EQ(table.AddGlobalPage(text, 0, 5), 0);
    // The call writes the new name into `text`: the number in three digits, then the range of
    // pages in brackets.
    EXPECT_EQ(text, "GPG000(0,5)");
    const CUnit* u = table.GetPages().FindById(0);
    EXPECT_EQ(u->GetFileName(), "GPG000");
    EXPECT_EQ(u->m_nValue1, 0);
    EXPECT_EQ(u->m_nValue2, 5);
    EXPECT_EQ(table.GetPageTitle("GPG000"), "GPG000(0,5)");
    EXPECT_EQ(table.GetPageTitle(""), "");
    EXPECT_EQ(table.SetPageTitle("GPG000", "GPG000(0,5)-Overlay"), 1);
    // The old name still finds the page after the change of title, since the first six characters
    // are the same.
    EXPECT_EQ(table.GetPageTitle("GPG000(0,5)"), "GPG000(0,5)-Overlay");
    EXPECT_EQ(table.SetPageTitle("GPG009", "x"), 0);
}

TEST_F(PagesTable, AddWithGivenNumbers)
{
    // The number is reserved before the page is added with it, as AddPageWithId() is given a
    // number and does not draw one.
    table.ReservePageId(7);
    EXPECT_EQ(table.AddPageWithId(7, "Main"), 7);
    EXPECT_EQ(table.GetPageTitle("PG0007"), "PG0007-Main");
    EXPECT_EQ(table.AddPageWithId(-1, "x"), -1);
    EXPECT_EQ(table.AddPage(), 8); // numbers below 7 are not freed by the reservation
}

TEST_F(PagesTable, ChangePageId)
{
    table.ReservePageId(3);
    table.AddPageWithId(3, "Main");
    ASSERT_TRUE(testsupport::writeFile(project.pagesDir + "PG0003", "page"));
    // The same number again is no change and reports 0.
    EXPECT_EQ(table.ChangePageId(3, 3), 0);
    EXPECT_EQ(table.ChangePageId(3, 7), 1);
    const CUnit* u = table.GetPages().FindById(7);
    ASSERT_TRUE(u);
    // Only the number part of the name changes; the title "Main" stays.
    EXPECT_EQ(u->GetName(), "PG0007-Main");
    EXPECT_EQ(u->GetFileName(), "PG0007");
    EXPECT_FALSE(QFileInfo::exists(project.pagesDir + "PG0003"));
    EXPECT_EQ(testsupport::readFile(project.pagesDir + "PG0007"), "page");
    // The old number returns to the free ones, which lets page 7 move back to 3 further down.
    EXPECT_TRUE(table.GetPageIds().IsReleased(3));

    // Out of the numbers' range: refused at once.
    EXPECT_EQ(table.ChangePageId(7, -1), 0);
    EXPECT_EQ(table.ChangePageId(7, 20000), 0);
    // No page of the old number: refused, and the new number stays free.
    EXPECT_EQ(table.ChangePageId(5, 9), 0);
    EXPECT_EQ(table.ChangePageId(7, 3), 1);
    EXPECT_EQ(table.GetPageTitle("PG0003"), "PG0003-Main");
}

// The new name taken by a directory, or by a file of that name in another
// case (as a project from a system whose names ignore case may hold it):
// the rename fails and the page keeps its number and its file.
TEST_F(PagesTable, ChangePageIdKeepsEntryAndFileTogether)
{
    for (const bool file : {false, true}) {
        SCOPED_TRACE(file ? "a file pg0004" : "a directory PG0004");
        TempFolder pages;
        // Each pass has its own folder and table, so the obstacle of the first cannot affect the
        // second.
        project.pagesDir = pages.path();
        CPagesTable fresh;
        fresh.AddPage();
        ASSERT_TRUE(testsupport::writeFile(project.pagesDir + "PG0000", "page"));
        if (file)
            ASSERT_TRUE(testsupport::writeFile(project.pagesDir + "pg0004", "stale"));
        else
            QDir().mkpath(project.pagesDir + "PG0004");
        EXPECT_EQ(fresh.ChangePageId(0, 4), 0);
        EXPECT_EQ(fresh.GetPageTitle("PG0000"), "PG0000");
        EXPECT_EQ(testsupport::readFile(project.pagesDir + "PG0000"), "page");
        // Just the page and the obstacle are left: the failed rename has neither removed nor added
        // an entry.
        EXPECT_EQ(QDir(project.pagesDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
    }
}

TEST_F(PagesTable, CopyPage)
{
    for (int i = 0; i < 5; ++i)
        table.AddPage();
    // The project knows page 1 and image DP0007 only, so the image reference survives a copy while
    // the link to PG0009 becomes "None".
    project.pages = {{"PG0001", 1}};
    project.images = {{"DP0007", "DP0007-sky"}};
    TempFolder clip;
    writePage(clip.file("PG0002"), "PG0002-Other", "PG0009");

    // The table holds pages 0 to 4, so the copy becomes 5.
    EXPECT_EQ(table.CopyPage(clip.file("PG0002")), 5);
    // The title names the source by its first six characters; its own title "-Other" is dropped.
    EXPECT_EQ(table.GetPageTitle("PG0005"), "PG0005-@PG0002");
    CWorkArea copy;
    ASSERT_TRUE(LoadPageFile(project.pagesDir + "PG0005", project.version, copy));
    EXPECT_EQ(copy.m_strPageName, "PG0005-@PG0002");
    EXPECT_EQ(copy.m_strBkgImage, "DP0007");
    EXPECT_EQ(copy.m_strTarget, "None"); // page 9 is not in this project
    EXPECT_EQ(copy.m_elementTable.GetElementList()[0]->m_strTarget, "None");

    EXPECT_EQ(table.CopyPage(clip.file("PG0099")), -1);

    // A stale file of the new page's name in another case is written over,
    // never doubled.
    ASSERT_TRUE(testsupport::writeFile(project.pagesDir + "pg0006", "stale"));
    // Number 6 directly follows 5: the copy of the missing file has used up no number.
    EXPECT_EQ(table.CopyPage(clip.file("PG0002")), 6);
    // The existing spelling of the file name is kept, and just one file carries the number.
    EXPECT_EQ(QDir(project.pagesDir).entryList(QDir::Files).filter("0006", Qt::CaseInsensitive), QStringList{"pg0006"});
    ASSERT_TRUE(LoadPageFile(project.pagesDir + "pg0006", project.version, copy));
    EXPECT_EQ(copy.m_strPageName, "PG0006-@PG0002");
}

TEST_F(PagesTable, CopyOfADamagedPageLeavesNoTrace)
{
    TempFolder clip;
    // Read as a stored string, these bytes announce 0x40 = 64 characters, and none follow. The
    // explicit length keeps the array at four bytes.
    ASSERT_TRUE(testsupport::writeFile(clip.file("PG0002"), QByteArray("\xff\xfe\xff\x40", 4)));
    QString error;
    EXPECT_EQ(table.CopyPage(clip.file("PG0002"), &error), -1);
    EXPECT_TRUE(error.contains("damaged")) << error.toStdString();
    EXPECT_TRUE(table.GetPages().GetList().isEmpty());
    EXPECT_TRUE(QDir(project.pagesDir).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(table.AddPage(), 0); // the number was given back
}

TEST_F(PagesTable, CopyGlobalPage)
{
    QString text;
    table.AddGlobalPage(text, 0, 0);
    // Page 1 gets a range of its own, so a copy that took the range from another page would show.
    table.AddGlobalPage(text, 2, 9);
    table.AddGlobalPage(text, 0, 0);
    table.AddGlobalPage(text, 0, 0);
    writePage(project.globalPagesDir + "GPG001", "GPG001(2,9)", "None");

    QString path = project.globalPagesDir + "GPG001";
    // The path is input and output: it names the source file and then receives the name of the new
    // page. Four pages exist, so the copy is number 4.
    EXPECT_EQ(table.CopyGlobalPage(path), 4);
    EXPECT_EQ(path, "GPG004(2,9)-@GPG001");
    const CUnit* u = table.GetPages().FindById(4);
    EXPECT_EQ(u->GetFileName(), "GPG004");
    // The copy takes over the source's range, in its entry as well as in its name.
    EXPECT_EQ(u->m_nValue1, 2);
    EXPECT_EQ(u->m_nValue2, 9);
    CWorkArea copy;
    ASSERT_TRUE(LoadPageFile(project.globalPagesDir + "GPG004", project.version, copy));
    EXPECT_EQ(copy.m_strPageName, "GPG004(2,9)-@GPG001");
    EXPECT_EQ(table.DeleteGlobalPage("GPG004"), 1);
    EXPECT_FALSE(QFileInfo::exists(project.globalPagesDir + "GPG004"));

    // A plain page pasted as a global page covers the pages up to the last.
    project.lastPageId = 6;
    TempFolder clip;
    writePage(clip.file("PG0003"), "PG0003", "None");
    QString pagePath = clip.file("PG0003");
    // Deleting the copy above freed number 4, so it is given out again here.
    EXPECT_EQ(table.CopyGlobalPage(pagePath), 4);
    EXPECT_EQ(pagePath, "GPG004(0,6)-@PG0003");
    // Without pages the range is page 0 alone, not one that ends at -1.
    project.lastPageId = -1;
    // A new string is needed, since the call before replaced the path with a page name.
    QString again = clip.file("PG0003");
    EXPECT_EQ(table.CopyGlobalPage(again), 5);
    EXPECT_EQ(again, "GPG005(0,0)-@PG0003");
    EXPECT_EQ(table.GetPages().FindById(5)->m_nValue2, 0);
}

// Number 1000 would be written as GPG1000, whose first six characters name
// the file of global page 100.
TEST_F(PagesTable, CopiesStopAtTheLastPageNumber)
{
    QString text;
    EXPECT_EQ(table.AddGlobalPage(text, 0, 0), 0);
    writePage(project.globalPagesDir + "GPG000", "GPG000(0,0)", "None");
    // Fills the numbers up to 999, so that the copy below has none left.
    for (int i = 1; i <= 999; ++i) {
        QString t;
        ASSERT_EQ(table.AddGlobalPage(t, 0, 0), i);
    }
    // The content serves as a marker: it would be lost if a copy were written under the shortened
    // name GPG100.
    ASSERT_TRUE(testsupport::writeFile(project.globalPagesDir + "GPG100", "global page 100"));
    QString path = project.globalPagesDir + "GPG000";
    EXPECT_EQ(table.CopyGlobalPage(path), -1);
    EXPECT_EQ(testsupport::readFile(project.globalPagesDir + "GPG100"), "global page 100");
    // Pages 0 to 999 make 1000 entries, and the refused copy has added none.
    EXPECT_EQ(table.GetPages().GetCount(), 1000);
}

TEST_F(PagesTable, StoredWithTheProject)
{
    table.AddPage();
    QString text;
    CPagesTable globals;
    globals.AddGlobalPage(text, 1, 4);
    CArchive out(2018941);
    globals.Serialize(out);
    CArchive in(out.Data(), 2018941);
    CPagesTable back;
    back.Serialize(in);
    ASSERT_TRUE(in.IsOk() && in.AtEnd()) << in.ErrorString().toStdString();
    EXPECT_EQ(back.GetPageTitle("GPG000"), "GPG000(1,4)");
    EXPECT_EQ(back.GetPages().FindById(0)->m_nValue2, 4);
    // The number counter is stored along with the pages; a fresh one would give 0 and collide with
    // page 0.
    EXPECT_EQ(back.AddPage(), 1);

    // The empty record of older project files loads.
    CArchive t(2018941);
    CPageTemplate tpl;
    t.WriteObject(&tpl);
    CArchive tin(t.Data(), 2018941);
    // ReadObject() creates the object from its stored class, and the pointer takes ownership of
    // it.
    std::unique_ptr<CObject> obj(tin.ReadObject());
    EXPECT_TRUE(obj && obj->IsKindOf(VQ_RUNTIME_CLASS(CPageTemplate)));
}

} // namespace c_pages_table_test

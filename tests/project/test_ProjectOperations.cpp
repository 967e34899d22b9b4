// The project's operations on its tables and open pages, the icon queries,
// page paste and the folder copy and count.
#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "project/CProjectManager.h"

#include "../canvas/CanvasTesting.h"
#include "ProjectFolderSupport.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace project_operations_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// The application's own project (the page tables reach their folders
// through it), set up as a new project in a test folder.
class ProjectOperationsTest : public testing::Test {
protected:
    // A failed assertion here skips the test body, while TearDown still runs.
    void SetUp() override { ASSERT_TRUE(MakeNewProject(p, tmp.path(), "Demo")); }
    void TearDown() override
    {
        // The project object belongs to the application and outlives the fixture, so its working
        // copy and its contents have to go before the next test uses the same object.
        p.DeleteWorkingCopy();
        p.Reset();
    }
    // Writes a blue picture into the test folder and returns its path. The file format follows the
    // extension in the name, as save() is given no other. A failed save marks the test as failed
    // but still returns the path.
    QString picture(const QString& name, int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = tmp.path() + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Writes a page file without touching the page table, so a test that needs a table entry calls
    // NewPage itself. The file is called by the first six characters of the name, "PG0003-x"
    // giving "PG0003", while the page inside keeps the full name.
    void storePage(const QString& folder, const QString& name)
    {
        CWorkArea area;
        area.ResetPage();
        area.m_strPageName = name;
        ASSERT_TRUE(StorePageFile(folder + name.left(6), p.m_config.m_nProjectVersion, area));
    }

    TempFolder tmp;
    DialogRecorder dialogs;
    CProjectManager& p = theApp.m_projectManager;
};

} // namespace

TEST_F(ProjectOperationsTest, GlobalPagesCoverEveryPage)
{
    // Without pages there is no range to cover. This case has its own result, -2, apart from the
    // -1 that NewPage gives when the numbers have run out.
    EXPECT_EQ(p.NewGlobalPage(), -2) << "no page yet";
    EXPECT_TRUE(p.GetGlobalPageList().isEmpty());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p.NewPage(), i);
    EXPECT_EQ(p.m_strLastNewPage, QStringLiteral("PG0004"));
    EXPECT_EQ(p.NewGlobalPage(), 0);
    // The brackets hold the first and last page covered: the five pages 0 to 4 give "(0,4)". The
    // name goes into the same member that NewPage fills.
    EXPECT_EQ(p.m_strLastNewPage, QStringLiteral("GPG000(0,4)"));
    ASSERT_EQ(p.GetGlobalPageList().size(), 1);
    EXPECT_EQ(p.GetGlobalPageName("GPG000"), QStringLiteral("GPG000(0,4)"));
}

TEST_F(ProjectOperationsTest, PageNumbersEndAt999)
{
    // Numbers 0 to 999 make 1000 pages. The next call gets -1 and leaves the last new name at
    // PG0999.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(p.NewPage(), i);
    EXPECT_EQ(p.NewPage(), -1);
    EXPECT_EQ(p.m_strLastNewPage, QStringLiteral("PG0999")) << "nothing kept";
}

TEST_F(ProjectOperationsTest, EmptyNamesTouchNothing)
{
    p.NewPage();
    // A real file is stored so that a deletion by an empty name would have something to hit: the
    // folder with an empty name added is the pages folder itself.
    storePage(p.GetPagesDir(), "PG0000");
    EXPECT_EQ(p.DeletePage(""), 0);
    EXPECT_TRUE(QFileInfo::exists(p.GetPagesDir() + "PG0000"));
    EXPECT_EQ(p.GetPageId(""), -1);
    // The number is read from the front of the name, so a suffix the table does not hold yet makes
    // no difference.
    EXPECT_EQ(p.GetPageId("PG0000-start"), 0);
    EXPECT_EQ(p.RenamePage("PG0000", "PG0000-start"), 1);
    EXPECT_EQ(p.GetPageName("PG0000"), QStringLiteral("PG0000-start"));
    // The full name with its suffix still leads to the file, which carries the six-character key
    // alone.
    EXPECT_EQ(p.DeletePage("PG0000-start"), 1);
    EXPECT_FALSE(QFileInfo::exists(p.GetPagesDir() + "PG0000"));
    EXPECT_EQ(p.DeleteAnimation(""), 0);
    EXPECT_EQ(p.DeleteIconLibrary(""), 0);
    EXPECT_EQ(p.DeleteIcon(""), 0);
    EXPECT_EQ(p.ReleaseVpN16(""), 0);
}

TEST_F(ProjectOperationsTest, TablesThroughTheProject)
{
    // Animations are numbered from 0 but icon libraries from 1, because a reference to ICO000
    // counts as no library.
    EXPECT_EQ(p.NewAnimation(), 0);
    EXPECT_EQ(p.RenameAnimation("ANI000", "ANI000-sun"), 1);
    EXPECT_EQ(p.FindAnimation("ANI000")->GetName(), QStringLiteral("ANI000-sun"));
    // Renaming a number that is not in the table changes nothing and gives 0.
    EXPECT_EQ(p.RenameAnimation("ANI005", "x"), 0);
    EXPECT_EQ(p.NewIconLibrary(), 1);
    EXPECT_EQ(p.RenameIconLibrary("ICO001", "ICO001-arrows"), 1);
    EXPECT_EQ(p.GetIconLibraryList()[0]->GetName(), QStringLiteral("ICO001-arrows"));
    const int vp = p.NewVpN16();
    // An address is looked up by its text of six upper-case hex digits: 128 becomes "0x000080".
    const QString text = QString::asprintf("0x%06X", vp);
    EXPECT_EQ(p.RenameVpN16(text, text + "-speed"), 1);
    EXPECT_EQ(p.GetVpName(text), text + "-speed");
    EXPECT_EQ(p.ReleaseVpN16(text), 1);
    // A released address has no name any more, so the lookup gives back the text it was asked for,
    // without "-speed".
    EXPECT_EQ(p.GetVpName(text), text);
    p.m_config.m_strDeviceModel = QStringLiteral("LM800x480-12");
    EXPECT_EQ(p.ModelSupports("TTF"), 1);
    EXPECT_EQ(p.ModelHasTtf(), 1);
    EXPECT_EQ(p.ModelSupports("Nothing"), 0);
}

TEST_F(ProjectOperationsTest, IconQueries)
{
    // Icons are numbered in the order they are added, so "arrow", the fourth, becomes DI0003.
    for (const char* name : {"a", "b", "c", "arrow"})
        ASSERT_GE(p.AddIcon(picture(QStringLiteral("%1.bmp").arg(name), 16, 12)), 0);
    EXPECT_EQ(p.GetIconCount(), 4);
    EXPECT_EQ(p.GetIconBmpFileName("DI0003"), QStringLiteral("DI0003-arrow.bmp"));
    // The number alone decides: an outdated name behind it is ignored and the current one is
    // returned.
    EXPECT_EQ(p.GetIconBmpFileName("DI0003-old name"), QStringLiteral("DI0003-arrow.bmp"));
    EXPECT_EQ(p.GetIconFullName("DI0003"), QStringLiteral("DI0003-arrow"));
    EXPECT_EQ(p.GetIconBmpFileName("None"), QString());
    EXPECT_EQ(p.GetIconBmpFileName("DI0009"), QString());
    EXPECT_EQ(p.GetIconSize("DI0003", "None"), CSize(16, 12));
    // DI0009 has no file name, so a path built from it would end at the icons folder, which
    // exists. The size must still come out empty.
    EXPECT_EQ(p.GetIconSize("DI0009", "None"), CSize()) << "the icons folder exists";

    ASSERT_EQ(p.NewIconLibrary(), 1);
    // A library icon needs both its file in the library's folder and its entry in the package.
    // Number 2 in the entry belongs to LDI0002 in the file name.
    const QString icon = p.GetIconLibraryDir() + "ICO001/LDI0002.png";
    QImage(8, 4, QImage::Format_ARGB32).save(icon);
    p.FindIconLibrary("ICO001")->AddIcon(2, 8, 4, icon);
    EXPECT_EQ(p.GetIconSize("LDI0002", "ICO001"), CSize(8, 4));
    EXPECT_EQ(p.GetIconSize("LDI0007", "ICO001"), CSize());
    EXPECT_EQ(p.GetIconIdByName("ICO001", "LDI0002"), 2);
    EXPECT_EQ(p.GetIconIdByName("ICO002", "LDI0002"), -1) << "only in the library named";
    // A DI name is one of the project's own icons and gives its number 3 whatever library is
    // passed, whereas an LDI name is searched for in the given library.
    EXPECT_EQ(p.GetIconIdByName("ICO001", "DI0003"), 3) << "the library name is not looked at";
}

TEST(ProjectQueries, NoneReferences)
{
    // Besides "None" and the empty text, an ICO reference whose digits give zero or no number at
    // all counts as none. Library numbers start at 1, so ICO001 is a real reference.
    const struct {
        const char* text;
        int none;
    } cases[] = {{"None", 1}, {"ICO000", 1}, {"ICOabc", 1}, {"", 1}, {"ICO00", 1}, {"ICO001", 0}, {"DI0003-x", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CProjectManager::IsNoneResourceRef(c.text), c.none) << c.text;
}

TEST(ProjectQueries, FolderCopyAndCount)
{
    TempFolder tmp;
    // "Output" and "output" are two folders here, which takes a file system that tells upper from
    // lower case.
    for (const char* f : {"S/a", "S/b", "S/sub/c", "S/sub/d", "S/sub/e", "S/Output/x", "S/sub/Output/y",
                          "S/output/z"}) {
        QDir().mkpath(QFileInfo(tmp.file(f)).absolutePath());
        ASSERT_TRUE(writeFile(tmp.file(f), f));
    }
    // Counting goes into every subfolder and does not skip "Output": c, d, e and Output/y make 4.
    // A path that is a file, as in the next check, counts 0.
    EXPECT_EQ(CProjectManager::CountFilesInTree(tmp.file("S/sub")), 4);
    EXPECT_EQ(CProjectManager::CountFilesInTree(tmp.file("S/a")), 0);
    // The copy leaves out folders called exactly "Output" at either depth. Of the 8 files,
    // Output/x and sub/Output/y drop out, which leaves the 6 counted in the copy below.
    EXPECT_EQ(CProjectManager::CopyFolderTree(tmp.file("S"), tmp.file("D")), 1);
    EXPECT_TRUE(QFileInfo::exists(tmp.file("D/sub/e")));
    EXPECT_TRUE(QFileInfo::exists(tmp.file("D/output/z")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("D/Output")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("D/sub/Output")));
    EXPECT_EQ(CProjectManager::CountFilesInTree(tmp.file("D")), 6);
    EXPECT_EQ(CProjectManager::CopyFolderTree(QString(), tmp.file("E")), 0);

    // A file deep down that cannot be copied fails the whole copy.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tmp.file("S/sub/pipe")).constData(), 0600), 0);
    // The pipe lies one folder down, so the failure has to be passed up from the subfolder to the
    // result of the outer call. F is a fresh target, with nothing in it from the earlier copy.
    EXPECT_EQ(CProjectManager::CopyFolderTree(tmp.file("S"), tmp.file("F")), 0);
}

TEST_F(ProjectOperationsTest, PastedPagesTakeTheLowestFreeNumber)
{
    // Pages 0 to 11 are taken, so the lowest free number is 12. The source is the one page that
    // needs a file.
    for (int i = 0; i < 12; ++i)
        p.NewPage();
    storePage(p.GetPagesDir(), "PG0003");
    // The pasted page is named by its new number, then "-@" and the key of its source. The same
    // name must stand in the table and inside the new file, as the checks below show.
    EXPECT_EQ(p.PastePage(p.GetPagesDir() + "PG0003"), QStringLiteral("PG0012-@PG0003"));
    EXPECT_EQ(p.GetPageName("PG0012"), QStringLiteral("PG0012-@PG0003"));
    CWorkArea copy;
    ASSERT_TRUE(LoadPageFile(p.GetPagesDir() + "PG0012", p.m_config.m_nProjectVersion, copy));
    EXPECT_EQ(copy.m_strPageName, QStringLiteral("PG0012-@PG0003"));
    EXPECT_EQ(p.PastePage(p.GetPagesDir() + "PG0099"), QString()) << "no such file";
}

TEST_F(ProjectOperationsTest, PastedGlobalPagesWhileNumbersLast)
{
    p.NewPage();
    storePage(p.GetGlobalPagesDir(), "GPG000");
    ASSERT_EQ(p.NewGlobalPage(), 0);
    // The copy takes over the range (0,0) of its source and carries the source's key after it.
    EXPECT_EQ(p.PasteGlobalPage(p.GetGlobalPagesDir() + "GPG000"), QStringLiteral("GPG001(0,0)-@GPG000"));
    QString text;
    // Uses up the remaining numbers directly in the table, without page files, until it refuses
    // with a negative result. The paste that follows then finds its source file but no number.
    while (p.m_globalPageTable.AddGlobalPage(text, 0, 0) >= 0) {
    }
    EXPECT_EQ(p.PasteGlobalPage(p.GetGlobalPagesDir() + "GPG000"), QString());
}

TEST_F(ProjectOperationsTest, OpenPagesAreSavedAndClosed)
{
    // The order of these documents matters: they are walked in this order, and a later check
    // relies on PG0003 coming after the global page. The hidden one has no view and is neither
    // saved nor closed.
    FakeDocument first("PG0001-main"), global("GPG000(0,3)"), hidden("PG0002", false), last("PG0003");
    // A title that matches no page still saves the pages walked past, but closes none. The prefix
    // of each title decides between the pages folder and the global pages folder.
    p.ClosePageDocuments("PG0009");
    EXPECT_TRUE(QFileInfo::exists(p.GetPagesDir() + "PG0001"));
    EXPECT_TRUE(QFileInfo::exists(p.GetGlobalPagesDir() + "GPG000"));
    EXPECT_TRUE(QFileInfo::exists(p.GetPagesDir() + "PG0003"));
    EXPECT_FALSE(QFileInfo::exists(p.GetPagesDir() + "PG0002")) << "a document without a view";
    EXPECT_FALSE(first.m_bClosed || global.m_bClosed || last.m_bClosed) << "no page of that title";

    // The file is removed so that a second save of PG0003 would show.
    QFile::remove(p.GetPagesDir() + "PG0003");
    p.ClosePageDocuments("GPG000(0,3)");
    EXPECT_TRUE(global.m_bClosed);
    EXPECT_FALSE(first.m_bClosed);
    EXPECT_FALSE(QFileInfo::exists(p.GetPagesDir() + "PG0003")) << "the walk ends at the named page";

    // Without a title each page with a view is closed and leaves the application's list, so the
    // hidden document is the one that remains.
    p.ClosePageDocuments();
    EXPECT_TRUE(first.m_bClosed && last.m_bClosed);
    EXPECT_FALSE(hidden.m_bClosed);
    EXPECT_EQ(theApp.GetPageDocuments().size(), 1u);
}

TEST_F(ProjectOperationsTest, SavePageDocuments)
{
    FakeDocument first("PG0001"), second("PG0002");
    // Given a title, the save is limited to that page; without one, as further down, it takes them
    // all.
    EXPECT_TRUE(p.SavePageDocuments("PG0002"));
    EXPECT_FALSE(QFileInfo::exists(p.GetPagesDir() + "PG0001"));
    EXPECT_TRUE(QFileInfo::exists(p.GetPagesDir() + "PG0002"));
    EXPECT_TRUE(p.SavePageDocuments());
    EXPECT_TRUE(QFileInfo::exists(p.GetPagesDir() + "PG0001"));
    // A page file that cannot be written fails the save.
    QFile::remove(p.GetPagesDir() + "PG0001");
    // A folder in the place of the page file makes writing the file impossible.
    QDir().mkpath(p.GetPagesDir() + "PG0001");
    OutputRecorder output;
    EXPECT_FALSE(p.SavePageDocuments());
}

// Without an absolute location the project has no folder to write a page
// into: the save fails and says so, and nothing is written anywhere.
TEST_F(ProjectOperationsTest, APageOfAProjectWithoutAFolderIsNotSaved)
{
    theApp.m_editorState.m_nLanguage = 0;
    FakeDocument page("PG0001");
    // Kept to be put back before TearDown, which deletes the working copy through the project.
    const QString location = p.m_strLocation;
    const QStringList before = ChecksumListing(tmp.path());
    for (const QString& relative : {QString(), QStringLiteral("relative/place/")}) {
        SCOPED_TRACE(relative.toStdString());
        OutputRecorder output;
        p.m_strLocation = relative;
        EXPECT_FALSE(p.SavePageDocument(page));
        EXPECT_FALSE(p.SavePageDocuments());
        const QStringList lines = output.all();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines[0], "ERROR:The page PG0001 was not saved: the project has no folder to save it in (its "
                            "location \"" + relative + "\" is no absolute folder)");
        // A relative path is resolved against the current folder of the process, which the listing
        // of the test folder would not cover, so it is looked at separately.
        EXPECT_FALSE(QFileInfo::exists(relative + "Demo_0.tmp"));
    }
    p.m_strLocation = location;
    EXPECT_EQ(ChecksumListing(tmp.path()), before);
}

TEST_F(ProjectOperationsTest, ClearActiveSelection)
{
    // The elements are deselected as the page window does it, which needs
    // the main window.
    canvastesting::MainWindow main;
    FakeDocument page("PG0000");
    for (int i = 0; i < 2; ++i) {
        auto* e = new CPageElement;
        e->m_bSelected = 1;
        page.m_area.m_elementTable.GetElementList().append(e);
    }
    p.ClearActiveSelection();
    EXPECT_EQ(page.m_area.m_elementTable.GetSelectedCount(), 2) << "no page is active";
    // Deselection works on the work area this pointer names. An open document alone is not enough,
    // as the first call showed.
    p.g_CurrentWorkArea = &page.m_area;
    p.ClearActiveSelection();
    EXPECT_EQ(page.m_area.m_elementTable.GetSelectedCount(), 0);
}

} // namespace project_operations_test

// The fonts the project's pages name: a font is in use when an element of
// an open page, of a closed page file or of a global page names it (a
// pop-up child's title too); a font that gets another name is renamed in
// the open pages and in the page files, each file written whole or left as
// it was.
#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "page/ElementType.h"
#include "project/CProjectManager.h"
#include "project/FileGroupTelling.h"

#include "ForkKill.h"
#include "ProjectFolderSupport.h"
#include "fw/files/FileGroup.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <memory>

#include <gtest/gtest.h>

namespace fonts_in_pages_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

using FontUse = CProjectManager::FontUse;

CPageElement* text(const QString& font)
{
    auto* e = new CPageElement;
    e->m_elementType = kTypeStaticString;
    e->m_strFont = font;
    return e;
}

// A touch key whose pop-up title names the font.
CPageElement* keyWithTitle(const QString& font)
{
    auto* key = new CPageElement;
    key->m_elementType = kTypeTouchKey;
    key->m_strFont = "24_ASCII_Key (12x24)";
    key->CreatePipWindows(0, 1);
    if (key->PipTitle())
        key->PipTitle()->m_strFont = font;
    return key;
}

class FontsInPages : public testing::Test {
protected:
    void SetUp() override
    {
        theApp.m_editorState.m_nLanguage = 0;
        theApp.m_Multilingual.SetLanguage(0);
        ASSERT_TRUE(MakeNewProject(p, tmp.path(), "Demo"));
        for (int i = 0; i < 4; ++i)
            p.NewPage();
        ASSERT_GE(p.NewGlobalPage(), 0);
        clearPages();
    }
    // Every page has its file, none names a font.
    void clearPages()
    {
        QFile::remove(p.GetPagesDir() + "pg0002");
        for (const char* name : {"PG0000", "PG0001", "PG0002", "PG0003"})
            writePage(p.GetPagesDir(), name, {});
        writePage(p.GetGlobalPagesDir(), "GPG000", {});
    }
    void TearDown() override
    {
        for (const char* name : {"PG0000", "PG0001", "PG0002", "PG0003"})
            QFile(p.GetPagesDir() + name).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        p.DeleteWorkingCopy();
        p.Reset();
    }
    void writePage(const QString& folder, const QString& name, const std::vector<CPageElement*>& elements)
    {
        CWorkArea area;
        area.ResetPage();
        area.m_strPageName = name;
        for (CPageElement* e : elements)
            area.m_elementTable.GetElementList().append(e);
        ASSERT_TRUE(StorePageFile(folder + name, p.m_config.m_nProjectVersion, area));
    }
    // The fonts of a page file's elements and pop-up titles, read back with
    // the page reader.
    QStringList fontsOf(const QString& path)
    {
        CWorkArea area;
        QString error;
        EXPECT_TRUE(LoadPageFile(path, p.m_config.m_nProjectVersion, area, &error)) << error.toStdString();
        QStringList out;
        for (const CPageElement* e : area.m_elementTable.GetElementList()) {
            out << e->m_strFont;
            if (e->HasPipChildren() && e->PipTitle())
                out << "title:" + e->PipTitle()->m_strFont;
        }
        return out;
    }

    TempFolder tmp;
    OutputRecorder output;
    CProjectManager& p = theApp.m_projectManager;
};

} // namespace

TEST_F(FontsInPages, AWorkAreaKnowsItsFonts)
{
    CWorkArea area;
    area.m_elementTable.GetElementList().append(text("16_ASCII_A (8x16)"));
    area.m_elementTable.GetElementList().append(keyWithTitle("24_GB2312_T (24x24)"));
    ASSERT_TRUE(area.m_elementTable.GetElementList().at(1)->HasPipChildren());
    const struct {
        QString name;
        bool used;
    } cases[] = {
        {"16_ASCII_A (8x16)", true},  {"24_GB2312_T (24x24)", true}, {"24_ASCII_Key (12x24)", true},
        {"16_ASCII_a (8x16)", false}, {"16_ASCII_A", false},          {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(area.IsFontUsed(c.name), c.used) << c.name.toStdString();

    EXPECT_EQ(area.ReplaceFontName("24_GB2312_T (24x24)", "24_GB2312_U (24x24)"), 1);
    EXPECT_EQ(area.m_elementTable.GetElementList().at(1)->PipTitle()->m_strFont, "24_GB2312_U (24x24)");
    EXPECT_EQ(area.ReplaceFontName("missing", "x"), 0);
    EXPECT_FALSE(area.IsFontUsed("24_GB2312_T (24x24)"));
}

TEST_F(FontsInPages, InUseOnAnOpenAClosedOrAGlobalPage)
{
    const QString font = "24_GB2312_SONG (24x24)";
    const struct {
        const char* where;
        std::function<void()> place;
        FontUse expected;
    } cases[] = {
        {"nowhere", [] {}, FontUse::Unused},
        {"a closed page", [&] { writePage(p.GetPagesDir(), "PG0002", {text(font)}); }, FontUse::Used},
        {"a closed page whose file name differs in case",
         [&] {
             QFile::remove(p.GetPagesDir() + "PG0002");
             writePage(p.GetPagesDir(), "pg0002", {text(font)});
         },
         FontUse::Used},
        {"a closed global page", [&] { writePage(p.GetGlobalPagesDir(), "GPG000", {text(font)}); }, FontUse::Used},
        {"a pop-up title on a closed page", [&] { writePage(p.GetPagesDir(), "PG0003", {keyWithTitle(font)}); },
         FontUse::Used},
        {"only a longer name and another case",
         [&] { writePage(p.GetPagesDir(), "PG0001", {text(font + "x"), text("24_gb2312_SONG (24x24)")}); },
         FontUse::Unused},
    };
    for (const auto& c : cases) {
        clearPages();
        c.place();
        EXPECT_EQ(p.FontUsedInPages(font), c.expected) << c.where;
        EXPECT_EQ(p.FontUsedInPages(QString()), FontUse::Unused) << c.where;
    }
}

TEST_F(FontsInPages, AnOpenPageAnswersForItsFile)
{
    const QString font = "24_GB2312_SONG (24x24)";
    // The file still names the font, the open page no longer does.
    writePage(p.GetPagesDir(), "PG0001", {text(font)});
    {
        FakeDocument open("PG0001");
        EXPECT_EQ(p.FontUsedInPages(font), FontUse::Unused);
        open.m_area.m_elementTable.GetElementList().append(text("16_ASCII_Other (8x16)"));
        EXPECT_EQ(p.FontUsedInPages("16_ASCII_Other (8x16)"), FontUse::Used);
    }
    EXPECT_EQ(p.FontUsedInPages(font), FontUse::Used);
    // An open global page.
    FakeDocument global("GPG000(0,3)");
    global.m_area.m_elementTable.GetElementList().append(keyWithTitle("32_NUM_Digits (24x32)"));
    EXPECT_EQ(p.FontUsedInPages("32_NUM_Digits (24x32)"), FontUse::Used);
}

TEST_F(FontsInPages, AnUnreadablePageMayUseTheFont)
{
    const QString font = "24_GB2312_SONG (24x24)";
    // A damaged page file that holds the name's bytes.
    QByteArray damaged = QByteArray::fromHex("ffffff") + QByteArray(reinterpret_cast<const char*>(font.utf16()),
                                                                     font.size() * 2);
    ASSERT_TRUE(writeFile(p.GetPagesDir() + "PG0002", damaged));
    QString page, error;
    EXPECT_EQ(p.FontUsedInPages(font, &page, &error), FontUse::Unreadable);
    EXPECT_TRUE(page.endsWith("PG0002")) << page.toStdString();
    EXPECT_FALSE(error.isEmpty());
    // One that cannot hold the name is no use of it.
    EXPECT_EQ(p.FontUsedInPages("16_ASCII_Other (8x16)"), FontUse::Unused);
}

TEST_F(FontsInPages, ARenameRewritesTheClosedPageFiles)
{
    const QString oldName = "24_GB2312_SONG (24x24)";
    const QString newName = "24_GB2312_KAI (24x24)";
    writePage(p.GetPagesDir(), "PG0001", {text(oldName), text(oldName + "x"), keyWithTitle(oldName)});
    writePage(p.GetGlobalPagesDir(), "GPG000", {text(oldName)});
    writePage(p.GetPagesDir(), "PG0002", {text("16_ASCII_Other (8x16)")});
    const QByteArray untouched = readFile(p.GetPagesDir() + "PG0002");
    // A day old, so that a write of it, however soon, shows in its time.
    const QDateTime untouchedTime = QDateTime::currentDateTime().addDays(-1);
    {
        QFile page(p.GetPagesDir() + "PG0002");
        ASSERT_TRUE(page.open(QIODevice::ReadWrite));
        ASSERT_TRUE(page.setFileTime(untouchedTime, QFileDevice::FileModificationTime));
    }
    writePage(p.GetPagesDir(), "PG0003", {text(oldName)});
    const QByteArray openFile = readFile(p.GetPagesDir() + "PG0003");
    FakeDocument open("PG0003");
    CPageElement* openText = text(oldName);
    open.m_area.m_elementTable.GetElementList().append(openText);

    QStringList failed;
    EXPECT_TRUE(p.RenameFontInPages(oldName, newName, &failed));
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(fontsOf(p.GetPagesDir() + "PG0001"),
              QStringList({newName, oldName + "x", "24_ASCII_Key (12x24)", "title:" + newName}));
    EXPECT_EQ(fontsOf(p.GetGlobalPagesDir() + "GPG000"), QStringList{newName});
    EXPECT_EQ(readFile(p.GetPagesDir() + "PG0002"), untouched) << "a page without the font is not written";
    EXPECT_EQ(QFileInfo(p.GetPagesDir() + "PG0002").lastModified(), untouchedTime);
    EXPECT_EQ(openText->m_strFont, newName);
    EXPECT_EQ(readFile(p.GetPagesDir() + "PG0003"), openFile) << "an open page is written when it closes";
    EXPECT_EQ(p.FontUsedInPages(oldName), FontUse::Unused);
    EXPECT_EQ(p.FontUsedInPages(newName), FontUse::Used);
    EXPECT_TRUE(output.all().isEmpty());
}

TEST_F(FontsInPages, APageThatCannotBeWrittenIsReportedAndLeftWhole)
{
    const QString oldName = "24_GB2312_SONG (24x24)";
    const QString newName = "24_GB2312_KAI (24x24)";
    writePage(p.GetPagesDir(), "PG0001", {text(oldName)});
    writePage(p.GetPagesDir(), "PG0002", {text(oldName)});
    const QString locked = p.GetPagesDir() + "PG0001";
    const QByteArray before = readFile(locked);
    ASSERT_TRUE(QFile(locked).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    QStringList failed;
    EXPECT_FALSE(p.RenameFontInPages(oldName, newName, &failed));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].endsWith("PG0001")) << failed[0].toStdString();
    EXPECT_EQ(readFile(locked), before);
    EXPECT_EQ(fontsOf(locked), QStringList{oldName});
    // The walk went on with the other pages.
    EXPECT_EQ(fontsOf(p.GetPagesDir() + "PG0002"), QStringList{newName});
    const QStringList lines = output.all();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("ERROR:The page file ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("PG0001")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(oldName)) << lines[0].toStdString();
    // No file of the attempt is left beside the page.
    QStringList files = QDir(p.GetPagesDir()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files, QStringList({"PG0000", "PG0001", "PG0002", "PG0003"}));
}

// A rename carried into many pages is one group: killed at any instant
// (every sync and rename, 40 random instants inside), the pages are all
// renamed or none once the working copy's folders have been recovered (as
// taking the copy back does); nothing staged is left.
TEST_F(FontsInPages, AKilledRenameLeavesAllPagesRenamedOrNone)
{
    const QString oldName = "24_GB2312_SONG (24x24)";
    const QString newName = "24_GB2312_KAI (24x24)";
    // In memory: the runs are many.
    testsupport::KillFolder shm;
    // The project in it is closed before the folder goes, so that nothing
    // of the fixture's end makes its folders there again.
    const auto closeFirst = qScopeGuard([&] {
        p.DeleteWorkingCopy();
        p.Reset();
    });
    ASSERT_TRUE(MakeNewProject(p, shm.path(), "Demo"));
    for (int i = 0; i < 6; ++i)
        p.NewPage();
    ASSERT_GE(p.NewGlobalPage(), 0);
    QStringList pages;
    for (const CUnit* entry : p.m_pageTable.GetPages().GetList())
        pages << p.GetPagesDir() + entry->GetFileName();
    pages << p.GetGlobalPagesDir() + "GPG000";
    // Each page's bytes before the rename and after a whole one: a kill
    // must leave every page with the first, or every page with the second.
    QList<QByteArray> before, after;
    for (const QString& page : pages) {
        writePage(QFileInfo(page).absolutePath() + "/", QFileInfo(page).fileName(), {text(oldName)});
        before << readFile(page);
    }
    const auto prepare = [&] {
        for (qsizetype i = 0; i < pages.size(); ++i)
            writeFile(pages[i], before[i]);
    };
    const auto rename = [&] { p.RenameFontInPages(oldName, newName); };
    prepare();
    ASSERT_FALSE(testsupport::RunForked(rename).killed);
    for (const QString& page : pages) {
        ASSERT_EQ(fontsOf(page), QStringList{newName}) << page.toStdString();
        after << readFile(page);
    }
    const QStringList folders{p.GetProjectDir(), p.GetPagesDir(), p.GetGlobalPagesDir()};
    const auto verify = [&](bool* staging) {
        // As taking the working copy back sweeps them.
        for (const QString& folder : folders)
            EXPECT_TRUE(fw::SweepAbandonedEntries(folder, WorkingCopyGroupScope(p.GetProjectDir())));
        *staging = false;
        for (const QString& folder : folders)
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                *staging = *staging || fw::IsTransientFileName(name);
        int old = 0, renamed = 0;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const QByteArray bytes = readFile(pages[i]);
            old += bytes == before[i];
            renamed += bytes == after[i];
        }
        return old == pages.size() || renamed == pages.size();
    };
    const testsupport::KillTally t = testsupport::KillEverywhere(prepare, rename, verify, 40, 61);
    testsupport::ExpectEveryKillWhole(t, int(pages.size()), "font rename kills");
}

} // namespace fonts_in_pages_test

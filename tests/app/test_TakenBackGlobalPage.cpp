// A left-over working copy taken back that lacks a global page file no
// other folder holds, met through the main window: the page is kept and
// saved without its elements, the compile passes it and later opens find
// it.
#include "MainWindowTesting.h"
#include "ScriptedUser.h"

#include "canvas/PageFile.h"
#include "tree/CFileView.h"

#include "../tree/OlderTreeFile.h"

#include <QFileInfo>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace taken_back_global_page_test {

namespace {

using treetest::childTexts;

// The page file holds a page of that name without elements.
void expectEmptyPage(const QString& path, const QString& name)
{
    CWorkArea area;
    QString error;
    ASSERT_TRUE(LoadPageFile(path, openProject().m_config.m_nProjectVersion, area, &error)) << error.toStdString();
    EXPECT_EQ(area.m_strPageName, name);
    EXPECT_TRUE(area.m_elementTable.GetElementList().isEmpty());
}

// A main window, and the left-over copy of a project "Demo" that a program
// killed with the project open leaves: no program holds it, its project
// and tree files name a global page GPG000 made since the last save, and
// it lacks that page's file, as the saved folder and its mirror do.
struct TakenBackGlobalPage : testing::Test {
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    ProjectCloser closer{*frame};
    const QString saved = f.work + "Demo";
    const QString copy = f.work + "Demo_0.tmp";
    const QString page = "/Resource/Global Pages/GPG000";

    void SetUp() override
    {
        user.newProjectLocation = f.work;
        frame->Router().Route(32791);
        ASSERT_TRUE(openProject().m_bLoaded);
        frame->Router().Route(32945);
        frame->Router().Route(33191);
        ASSERT_FALSE(openProject().m_bLoaded);
        {
            CProjectManager killed;
            ASSERT_EQ(killed.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
            ASSERT_EQ(killed.GetProjectDir(), copy + "/");
            ASSERT_EQ(killed.NewGlobalPage(), 0);
            ASSERT_TRUE(killed.SaveProjectFile());
            killed.Reset();
        }
        QByteArray treeFile = testsupport::readFile(copy + "/Demo.xml");
        ASSERT_TRUE(treetest::putIntoEmptyNode(treeFile, "Global Pages", NODE_GLOBAL_PAGES_ROOT,
                                               "<TNode name=\"GPG000(0,0)\" type=\"274\"/>"))
            << treeFile.constData();
        ASSERT_TRUE(testsupport::writeFile(copy + "/Demo.xml", treeFile));
        for (const QString& folder : {saved, saved + ".bak", copy})
            ASSERT_FALSE(QFileInfo::exists(folder + page));
    }

    // Opens the project, taking the left-over copy back.
    void takeBack()
    {
        user.onBox = [](const fw::DialogRequest& r) { return (r.type & 0xF) == MB_YESNO ? IDYES : 0; };
        user.openPaths = {saved + "/Demo.vz9"};
        frame->Router().Route(32792);
        ASSERT_TRUE(openProject().m_bLoaded);
        ASSERT_EQ(openProject().m_strWorkFolderName, "Demo_0.tmp") << "the left-over copy was taken back";
    }
};

} // namespace

// The page is written anew without its elements, as the line says; F7
// compiles it, the save brings it into the saved folder, and the next open
// finds it.
TEST_F(TakenBackGlobalPage, IsWrittenWithoutItsElementsCompiledAndSaved)
{
    QuietCompile quiet;

    takeBack();
    EXPECT_EQ(CommandsFixture::outputLines(*frame).filter("GPG000"),
              QStringList{"> WARNING:The page file GPG000 is missing from the working copy taken back, and neither "
                          "the saved folder nor its .bak holds it: the next save saves the page without its elements"});
    expectEmptyPage(copy + page, "GPG000(0,0)");
    CFileView& tree = *frame->m_wndFileView;
    EXPECT_EQ(childTexts(tree.Root(NODE_GLOBAL_PAGES_ROOT)), QStringList{"GPG000(0,0)"});

    // F7 passes the global page.
    const qsizetype before = CommandsFixture::outputLines(*frame).size();
    frame->Router().Route(33058);
    const QStringList compiled = CommandsFixture::outputLines(*frame).mid(before);
    EXPECT_TRUE(compiled.contains("> GPG000(0,0)   OK")) << compiled.join('\n').toStdString();
    EXPECT_EQ(compiled.filter("Can not find"), QStringList{}) << compiled.join('\n').toStdString();
    ASSERT_EQ(openProject().GetGlobalPageList().size(), 1);

    // The save keeps the promise; a later open finds the page.
    frame->Router().Route(32945);
    EXPECT_FALSE(openProject().m_bModified) << CommandsFixture::outputLines(*frame).join('\n').toStdString();
    expectEmptyPage(saved + page, "GPG000(0,0)");
    frame->Router().Route(33191);
    ASSERT_FALSE(openProject().m_bLoaded);
    user.openPaths = {saved + "/Demo.vz9"};
    frame->Router().Route(32792);
    ASSERT_TRUE(openProject().m_bLoaded);
    EXPECT_EQ(CommandsFixture::outputLines(*frame).filter("GPG000"), QStringList{});
    EXPECT_EQ(childTexts(tree.Root(NODE_GLOBAL_PAGES_ROOT)), QStringList{"GPG000(0,0)"});
    ASSERT_EQ(openProject().GetGlobalPageList().size(), 1);
}

// A folder stands where the page file goes: nothing can be written there,
// and the line says so in place of the promise.
TEST_F(TakenBackGlobalPage, APageThatCannotBeWrittenIsSaidSo)
{
    ASSERT_TRUE(QDir().mkpath(copy + page));
    takeBack();
    const QStringList lines = CommandsFixture::outputLines(*frame).filter("GPG000");
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("> ERROR:The page file GPG000 is missing from the working copy taken back, and "
                                    "neither the saved folder nor its .bak holds it; it could not be written anew "
                                    "without its elements ("))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("): the page has no file, and a compile leaves it out of the project"))
        << lines[0].toStdString();
    EXPECT_TRUE(QFileInfo(copy + page).isDir()) << "the folder is left as it was";
}

} // namespace taken_back_global_page_test

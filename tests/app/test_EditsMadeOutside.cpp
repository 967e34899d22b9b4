// Files of an open project changed by other programs, in the real main
// window: the Lua script edited in the program "Open Lua" starts, and
// pictures and page files of the saved folder touched up in a paint program
// or a text editor. Nothing the user made is lost, and every question says
// what happened.
#include "SavedProjectTesting.h"

#include "project/CProjectFileSync.h"
#include "project/ProjectTexts.h"

#include <gtest/gtest.h>

namespace edits_made_outside_test {

using namespace savedproject;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// A model whose projects hold a Lua script.
constexpr const char* kLuaModel = "LM800x480-12";

const QByteArray kScript = "print('as added')\n";
const QByteArray kEdited = "print('as edited in the other program')\n";

// The project's Lua script "main.lua", added from the tree's Lua branch and
// saved; the project is left open and unchanged.
void addSavedScript(CMainFrame& frame, ScriptedUser& user, const QString& source)
{
    CProjectManager& p = openProject();
    p.m_config.m_strDeviceModel = kLuaModel;
    frame.ApplyModelChange(kLuaModel);
    QTreeWidgetItem* lua = frame.m_wndFileView->Root(NODE_LUA_ROOT);
    ASSERT_TRUE(lua);
    ASSERT_TRUE(writeFile(source, kScript));
    frame.m_wndFileView->Tree()->setCurrentItem(lua);
    user.openFileLists = {{source}};
    ASSERT_TRUE(frame.m_wndFileView->OnCommand(33196));
    ASSERT_EQ(lua->childCount(), 1);
    frame.Router().Route(32945);
    ASSERT_FALSE(p.m_bModified);
    ASSERT_EQ(readFile(p.GetOriginalProjectDir() + "/Resource/USRBIN/main.lua"), kScript);
}

// "Open Lua" on the script's node, the user's editor writing `bytes` into
// the file it is given and saving it.
void editInOpenLua(CMainFrame& frame, const QByteArray& bytes)
{
    QTreeWidgetItem* script = frame.m_wndFileView->Root(NODE_LUA_ROOT)->child(0);
    QStringList opened;
    CFileView::SetShellOpen([&](const QString& path) {
        opened << path;
        return writeFile(path, bytes) ? 42 : 2;
    });
    frame.m_wndFileView->Tree()->setCurrentItem(script);
    frame.m_wndFileView->OnCommand(33194);
    CFileView::SetShellOpen({});
    ASSERT_EQ(opened, QStringList{openProject().GetUserBinDir() + "main.lua"});
}

} // namespace

// The script edited in the program "Open Lua" starts, then Close, New,
// Open or Exit, answered Yes, No and Cancel: each asks as for any change;
// Yes saves the script (the project opened again has it), No leaves the
// saved script as it was, as the user chose, and Cancel keeps the project
// open with the edit. Save As, which the same change counts for, keeps it
// in the new project.
TEST(EditsMadeOutside, AScriptEditedInOpenLuaIsAskedAboutWhereverTheProjectEnds)
{
    enum Command { Close, New, Open, Exit };
    const struct {
        const char* what;
        Command command;
        UINT id;
    } commands[] = {{"Close", Close, 33191}, {"New", New, 32791}, {"Open", Open, 32792}, {"Exit", Exit, 32959}};
    CommandsFixture f;
    int run = 0;
    for (const auto& c : commands) {
        for (const int answer : {IDYES, IDNO, IDCANCEL}) {
            SCOPED_TRACE(std::string(c.what) + ", answered " +
                         (answer == IDYES ? "Yes" : answer == IDNO ? "No" : "Cancel"));
            ScriptedUser user;
            auto frame = f.openFrame();
            frame->show();
            const QString location = f.work + QString::number(run++) + '/';
            const QString saved = location + "Demo";
            ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, location, "Demo"));
            ASSERT_NO_FATAL_FAILURE(addSavedScript(*frame, user, f.dir.path() + "main.lua"));
            const QString copy = openProject().GetProjectDir();
            ASSERT_NO_FATAL_FAILURE(editInOpenLua(*frame, kEdited));

            user.log.clear();
            user.saveAnswer = answer;
            user.acceptNewProject = false;
            user.openPaths.clear();
            frame->Router().Route(c.id);
            QCoreApplication::processEvents();
            EXPECT_EQ(user.log.empty() ? QString() : user.log.front(), "prompt") << "asked as for any change";
            EXPECT_EQ(readFile(saved + "/Resource/USRBIN/main.lua"), answer == IDYES ? kEdited : kScript);
            if (answer == IDCANCEL) {
                EXPECT_TRUE(openProject().m_bLoaded);
                EXPECT_TRUE(openProject().m_bModified) << "still to be saved";
                EXPECT_EQ(readFile(copy + "Resource/USRBIN/main.lua"), kEdited);
                EXPECT_TRUE(frame->isVisible());
                if (openProject().m_bLoaded)
                    frame->CloseProjectNoSave();
                continue;
            }
            EXPECT_FALSE(openProject().m_bLoaded);
            EXPECT_EQ(frame->isVisible(), c.command != Exit);
            if (answer == IDYES && c.command == Close) {
                ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, saved));
                EXPECT_EQ(readFile(openProject().GetUserBinDir() + "main.lua"), kEdited) << "opened again";
                EXPECT_FALSE(openProject().m_bModified);
                frame->CloseProjectNoSave();
            }
        }
    }

    // Save As: the new project has the script as edited, the old one keeps
    // its own.
    ScriptedUser user;
    auto frame = f.openFrame();
    frame->show();
    const QString location = f.work + "saveas/";
    ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, location, "Demo"));
    ASSERT_NO_FATAL_FAILURE(addSavedScript(*frame, user, f.dir.path() + "main.lua"));
    ASSERT_NO_FATAL_FAILURE(editInOpenLua(*frame, kEdited));
    user.savePaths = {location + "Other.vz9"};
    frame->Router().Route(32793);
    ASSERT_TRUE(openProject().m_bLoaded);
    EXPECT_EQ(openProject().m_strProjectName, "Other");
    EXPECT_EQ(readFile(location + "Other/Resource/USRBIN/main.lua"), kEdited);
    EXPECT_EQ(readFile(location + "Demo/Resource/USRBIN/main.lua"), kScript);
    frame->CloseProjectNoSave();
}

} // namespace edits_made_outside_test

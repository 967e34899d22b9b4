// Sounds imported and removed in a project whose tree holds a sound branch
// (as projects of the Windows program may, below a root the tree file's
// reader keeps), met through the main window:
// the change is a change of the project, Ctrl+S saves it and Close asks,
// and the project opened again holds exactly the sounds kept, each
// compiled by F7.
#include "MainWindowTesting.h"
#include "SavedProjectTesting.h"
#include "ScriptedUser.h"
#include "WaveFile.h"

#include "tree/CFileView.h"

#include "../tree/OlderTreeFile.h"

#include <QKeyEvent>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace sounds_saved_test {

namespace {

using namespace savedproject;

// The sound branch below `item`, or null.
QTreeWidgetItem* soundRootBelow(QTreeWidgetItem* item)
{
    for (int i = 0; item && i < item->childCount(); ++i) {
        if (CFileView::KindOf(item->child(i)) == NODE_WAVES_ROOT)
            return item->child(i);
        if (QTreeWidgetItem* found = soundRootBelow(item->child(i)))
            return found;
    }
    return nullptr;
}

QTreeWidgetItem* soundRoot(CFileView& tree) { return soundRootBelow(tree.Tree()->topLevelItem(0)); }

QStringList soundNodes(CFileView& tree)
{
    QStringList texts;
    QTreeWidgetItem* root = soundRoot(tree);
    for (int i = 0; root && i < root->childCount(); ++i)
        texts << root->child(i)->text(0);
    return texts;
}

QStringList soundList()
{
    QStringList names;
    for (const CUnit* sound : openProject().m_waveInfo.GetList())
        names << sound->GetName();
    return names;
}

void press(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(target, &down);
}

// A project "Demo" saved with a sound branch in its tree file, open.
struct SoundProject {
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    ProjectCloser closer{*frame};
    CFileView& tree = *frame->m_wndFileView;
    const QString saved = f.work + "Demo";
    QuietCompile quiet;


    void make()
    {
        ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, f.work));
        QByteArray treeFile = testsupport::readFile(saved + "/Demo.xml");
        // The reader drops or refuses a root of a name it does not know:
        // the branch goes below the user files' root.
        ASSERT_TRUE(treetest::putIntoEmptyNode(treeFile, "USR.BIN", NODE_USRBIN_ROOT,
                                               "<TNode name=\"Wave\" type=\"1392\"/>"))
            << treeFile.constData();
        ASSERT_TRUE(testsupport::writeFile(saved + "/Demo.xml", treeFile));
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_TRUE(soundRoot(tree)) << lines().join(QChar(10)).toStdString();
    }
    void open()
    {
        frame->ClearOutput();
        ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, saved));
    }
    void import(const QString& name)
    {
        const QString file = f.dir.path() + name + ".wav";
        ASSERT_TRUE(testsupport::writeFile(file, testsupport::wavFile(1, 640)));
        tree.Tree()->setCurrentItem(soundRoot(tree));
        user.openFileLists = {{file}};
        tree.OnCommand(33088);
    }
    void remove(const QString& node)
    {
        QTreeWidgetItem* root = soundRoot(tree);
        for (int i = 0; root && i < root->childCount(); ++i)
            if (root->child(i)->text(0) == node)
                tree.Tree()->setCurrentItem(root->child(i));
        ASSERT_EQ(tree.Tree()->currentItem()->text(0), node);
        tree.OnCommand(33087);
    }
    QStringList lines() { return CommandsFixture::outputLines(*frame); }
};

} // namespace

TEST(SoundsSaved, AnImportOrARemovalIsSavedAndFoundAgain)
{
    enum Change { Import, Remove };
    enum Keep { CtrlS, Close };
    const struct Case {
        const char* what;
        Change change;
        Keep keep;
    } cases[] = {
        {"a sound imported, Ctrl+S", Import, CtrlS},
        {"a sound imported, Close", Import, Close},
        {"a sound removed, Ctrl+S", Remove, CtrlS},
        {"a sound removed, Close", Remove, Close},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundProject t;
        ASSERT_NO_FATAL_FAILURE(t.make());
        QStringList kept{"WAV000-beep"};
        if (c.change == Remove) {
            // A sound saved with a page, the project then reopened.
            ASSERT_NO_FATAL_FAILURE(t.import("beep"));
            ASSERT_NO_FATAL_FAILURE(AddPage(*t.frame));
            t.frame->Router().Route(32945);
            t.frame->Router().Route(33191);
            ASSERT_NO_FATAL_FAILURE(t.open());
            ASSERT_EQ(soundList(), QStringList{"WAV000-beep"});
            ASSERT_FALSE(openProject().m_bModified);
            ASSERT_NO_FATAL_FAILURE(t.remove("WAV000-beep"));
            kept.clear();
        } else {
            ASSERT_FALSE(openProject().m_bModified);
            ASSERT_NO_FATAL_FAILURE(t.import("beep"));
        }
        EXPECT_EQ(soundNodes(t.tree), kept);
        EXPECT_TRUE(openProject().m_bModified) << "a change of the project";

        t.user.log.clear();
        t.user.saveAnswer = IDYES;
        if (c.keep == CtrlS) {
            press(t.tree.Tree(), Qt::Key_S, Qt::ControlModifier);
            EXPECT_FALSE(t.lines().contains("> The project has been saved!")) << t.lines().join('\n').toStdString();
            EXPECT_TRUE(SaidSaveSucceeded(t.lines())) << t.lines().join('\n').toStdString();
            t.frame->Router().Route(33191);
            EXPECT_EQ(t.user.count("prompt"), 0) << "nothing left to ask about";
        } else {
            t.frame->Router().Route(33191);
            EXPECT_EQ(t.user.count("prompt"), 1) << "Close asks";
        }
        ASSERT_FALSE(openProject().m_bLoaded);

        ASSERT_NO_FATAL_FAILURE(t.open());
        EXPECT_EQ(soundList(), kept);
        EXPECT_EQ(soundNodes(t.tree), kept);
        const qsizetype before = t.lines().size();
        press(t.tree.Tree(), Qt::Key_F7);
        EXPECT_TRUE(t.lines().mid(before).contains("> SUCCESS:Compile Done")) << t.lines().join('\n').toStdString();
        const QString compiled = openProject().GetModuleOutputDir() + "W000.bin";
        EXPECT_EQ(QFileInfo(compiled).isFile(), c.change == Import);
        if (c.change == Import) {
            EXPECT_EQ(testsupport::readFile(compiled), QByteArray(16, '\0') + testsupport::wavFile(1, 640).mid(44))
                << "the module's sound: a 16-byte head, then the samples";
        }
    }
}

} // namespace sounds_saved_test

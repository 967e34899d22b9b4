// The resource and VP commands of the tree in the main window, chosen from
// the nodes' context menus: the new project's VPs (in the form its model
// shows them in), New VP(Auto) in both display forms, and the VP export,
// which saves the open pages first.
#include "MainWindowTesting.h"
#include "ScratchMounts.h"

#include "canvas/CWorkArea.h"
#include "page/CPageElement.h"
#include "project/VpAddressForms.h"
#include "tree/CFileView.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace resource_tree_commands_test {

namespace {

// Chooses the entry of the node's context menu that runs the command.
bool choose(CFileView& view, QTreeWidgetItem* node, UINT command)
{
    view.Tree()->setCurrentItem(node);
    const CFileView::NodeMenu m = view.ContextMenuFor(node);
    std::unique_ptr<QMenu> menu(view.CreateContextMenu(node));
    if (!menu)
        return false;
    QList<QAction*> actions;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            actions << a;
    for (size_t i = 0; i < m.entries.size() && i < size_t(actions.size()); ++i) {
        if (m.entries[i].command == command && actions[int(i)]->isEnabled()) {
            actions[int(i)]->trigger();
            return true;
        }
    }
    return false;
}

QStringList childTexts(QTreeWidgetItem* parent, int kind)
{
    QStringList out;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (CFileView::KindOf(parent->child(i)) == kind)
            out << parent->child(i)->text(0);
    return out;
}

// The main window with a project made through New Project in the
// fixture's work folder.
std::unique_ptr<CMainFrame> frameWithANewProject(CommandsFixture& f, ScriptedUser& user)
{
    user.newProjectLocation = f.work;
    auto frame = f.openFrame();
    frame->Router().Route(32791);
    return frame;
}

} // namespace

TEST(ResourceTreeCommands, VpCommandsFromTheMenusOfANewProject)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = frameWithANewProject(f, user);
    ProjectCloser closer{*frame};
    ASSERT_TRUE(openProject().m_bLoaded);
    CFileView& view = *frame->m_wndFileView;

    // A new project starts with two VPs of each plain kind but 64-bit.
    EXPECT_EQ(childTexts(view.Root(NODE_VP32_ROOT), NODE_VP32), (QStringList{"0x020000", "0x020004"}));
    EXPECT_EQ(childTexts(view.Root(NODE_VP16_ROOT), NODE_VP16), (QStringList{"0x080000", "0x080002"}));
    EXPECT_EQ(childTexts(view.Root(NODE_VPSTR_ROOT), NODE_VPSTR), (QStringList{"0x000080", "0x000100"}));

    ASSERT_TRUE(choose(view, view.Root(NODE_VP32_ROOT), 32873));
    EXPECT_EQ(childTexts(view.Root(NODE_VP32_ROOT), NODE_VP32).last(), "0x020008");
    view.ShowVpAddressesInAreaForm();
    EXPECT_EQ(childTexts(view.Root(NODE_VP32_ROOT), NODE_VP32),
              (QStringList{"1:0x0000", "1:0x0002", "1:0x0004"}));
    ASSERT_TRUE(choose(view, view.Root(NODE_VP32_ROOT), 32873));
    EXPECT_EQ(childTexts(view.Root(NODE_VP32_ROOT), NODE_VP32).last(), "1:0x0006");
    view.ShowVpAddressesInHexForm();
    EXPECT_EQ(childTexts(view.Root(NODE_VP32_ROOT), NODE_VP32).last(), "0x02000C");

    // An element of the open page, not saved yet, is in the export: the
    // export saves first.
    CWorkArea* page = theApp.FindPageWorkArea("PG0000");
    ASSERT_TRUE(page);
    auto* number = new CPageElement;
    number->m_elementType = 103;
    number->m_elementID = 1;
    number->m_strAddress = "0x020004";
    number->m_rect = CRect(0, 0, 40, 20);
    page->m_elementTable.GetElementList().append(number);
    const QString csv = f.dir.path() + "vp.csv";
    user.savePaths.push_back(csv);
    ASSERT_TRUE(choose(view, view.Root(NODE_VP_ROOT), 33107));
    const testsupport::ProcessResult r = testsupport::run(
        "python3", {"-c",
                    "import csv, json, sys\n"
                    "text = open(sys.argv[1], encoding='utf-16').read()\n"
                    "print(json.dumps(list(csv.reader(text.splitlines(True)))))\n",
                    csv});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toArray().first().toString(), "VP Address");
    EXPECT_EQ(rows[1].toArray().at(0).toString(), "0x020004");
    EXPECT_EQ(rows[1].toArray().at(2).toString(), "PG0000");
    EXPECT_EQ(rows[1].toArray().at(5).toString(), "VP");
}

// The VP export into a folder that cannot take the file: a read-only file
// system, a full disk. One line says why; a file already there stays whole.
TEST(ResourceTreeCommands, AVpExportThatCannotBeWrittenSaysWhyAndKeepsTheFileThere)
{
    const struct {
        const char* what;
        bool full;
        const char* reason;
    } rows[] = {
        {"a read-only file system", false, "Read-only file system"},
        {"a full disk", true, "No space left on device"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CommandsFixture f;
        ScriptedUser user;
        auto frame = frameWithANewProject(f, user);
        ProjectCloser closer{*frame};
        ASSERT_TRUE(openProject().m_bLoaded);
        testsupport::ScratchTmpfs disk(f.dir.path() + "lists", "64k");
        if (!disk.mounted())
            GTEST_SKIP() << disk.why;
        const QString csv = f.dir.path() + "lists/vp.csv";
        const QByteArray earlier("an earlier export");
        ASSERT_TRUE(testsupport::writeFile(csv, earlier));
        ASSERT_TRUE(row.full ? disk.leaveFree(0) : disk.setReadOnly(true));
        frame->ClearOutput();
        user.savePaths.push_back(csv);
        CFileView& view = *frame->m_wndFileView;
        ASSERT_TRUE(choose(view, view.Root(NODE_VP_ROOT), 33107));
        const QStringList lines = CommandsFixture::outputLines(*frame).filter(csv);
        ASSERT_EQ(lines.size(), 1) << CommandsFixture::outputLines(*frame).join('\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith("> ERROR:")) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(row.reason)) << lines[0].toStdString();
        EXPECT_EQ(testsupport::readFile(csv), earlier);
        disk.unfill();
        disk.setReadOnly(false);
    }
}

// A new project shows its VPs in the form its model asks for from the
// start, as the project does when it is opened again: the area form on the
// models that are Modbus slaves, the hex form on the others.
TEST(ResourceTreeCommands, ANewProjectShowsItsVpsInTheFormOfItsModel)
{
    const struct {
        int screen;
        const char* model;
        int mode;
        QStringList vp16;
        QStringList vp32;
    } cases[] = {
        {18, "LM1024x600-04", kVpDisplayArea, {"4:0x0000", "4:0x0001"}, {"1:0x0000", "1:0x0002"}},
        {18, "LM1024x600-02", kVpDisplayHex, {"0x080000", "0x080002"}, {"0x020000", "0x020004"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        CommandsFixture f;
        ScriptedUser user;
        user.newProjectLocation = f.work;
        user.chooseNewProjectModel = [&c](CDlgCreateProject& dialog) {
            dialog.ScreenSizeList()->setCurrentIndex(c.screen);
            dialog.OnCbnSelendokScreenSize(c.screen);
            const int model = dialog.DeviceModelList()->findText(QString::fromLatin1(c.model));
            ASSERT_GE(model, 0);
            dialog.DeviceModelList()->setCurrentIndex(model);
        };
        auto frame = f.openFrame();
        ProjectCloser closer{*frame};
        // The other form than the model's, left by an earlier project.
        frame->m_wndFileView->ShowVpAddressesInHexForm();
        if (c.mode == kVpDisplayHex)
            frame->m_wndFileView->ShowVpAddressesInAreaForm();
        frame->Router().Route(32791);
        ASSERT_TRUE(openProject().m_bLoaded);
        EXPECT_EQ(openProject().m_config.m_strDeviceModel, c.model);
        EXPECT_EQ(openProject().g_VpDisplayMode, c.mode);
        CFileView& view = *frame->m_wndFileView;
        EXPECT_EQ(childTexts(view.Root(NODE_VP16_ROOT), NODE_VP16), c.vp16);
        EXPECT_EQ(childTexts(view.Root(NODE_VP32_ROOT), NODE_VP32), c.vp32);
    }
}

} // namespace resource_tree_commands_test

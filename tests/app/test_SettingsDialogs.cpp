// The settings commands of the main window: Project Setting from the Tools
// menu, the standard toolbar and the resource tree's Project Properties,
// Option for the editor settings; a model change that the tree, the
// properties pane and the font lists follow; and both dialogs on a real X
// server in both languages.
#include "MainWindowTesting.h"

#include "dialogs/CDlgLanSetting.h"
#include "dialogs/CDlgProjectConfig.h"
#include "dialogs/CDlgProjectSetting.h"
#include "dialogs/CEditorSetting.h"
#include "properties/CPropertiesWnd.h"
#include "tree/CFileView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace settings_dialogs_test {

using testsupport::haveProgram;
using testsupport::haveXServer;
using testsupport::readFile;

namespace {

// A main window with a new project (its model "LM800x480-02": no Lua, no
// icon libraries); the modal dialogs shown are logged by kind.
struct SettingsFrame {
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    ProjectCloser closer{*frame};
    QStringList shown;
    // What the test does with a settings dialog; the default closes it.
    std::function<int(CDlgProjectSetting&)> onProjectSetting;
    std::function<int(CEditorSetting&)> onEditorSetting;

    SettingsFrame()
    {
        user.onOtherModal = [this](QDialog& d) {
            if (auto* s = dynamic_cast<CDlgProjectSetting*>(&d)) {
                shown << "project setting";
                return onProjectSetting ? onProjectSetting(*s) : IDCANCEL;
            }
            if (auto* e = dynamic_cast<CEditorSetting*>(&d)) {
                shown << "editor setting";
                return onEditorSetting ? onEditorSetting(*e) : IDCANCEL;
            }
            shown << "other";
            return IDCANCEL;
        };
    }
    bool newProject() { return newProjectWithoutOpenPages(*frame, user, f.work); }
    CFileView& tree() { return *frame->m_wndFileView; }
    bool enabled(UINT id) { return frame->Router().Query(id).m_bEnabled; }
    // Project Setting with the model chosen and OK.
    void chooseModel(const QString& model)
    {
        onProjectSetting = [model](CDlgProjectSetting& d) {
            QComboBox* models = d.ConfigPage().DeviceModelList();
            models->setCurrentIndex(models->findText(model));
            d.ConfigPage().OnCbnSelchangeDeviceModel();
            d.OnBnClickedOk();
            return d.result();
        };
        frame->Router().Route(33064);
        onProjectSetting = {};
    }
};

} // namespace

TEST(SettingsCommands, ProjectSettingFromTheMenuTheToolbarAndTheTree)
{
    SettingsFrame t;
    EXPECT_FALSE(t.enabled(33064)) << "no project";
    EXPECT_FALSE(t.enabled(33050));
    t.frame->Router().Route(33064);
    EXPECT_TRUE(t.shown.isEmpty());

    ASSERT_TRUE(t.newProject());
    EXPECT_TRUE(t.enabled(33064));
    EXPECT_TRUE(t.enabled(33050));
    t.frame->Router().Route(33064);
    t.frame->Router().Route(33050);
    QTreeWidgetItem* root = t.tree().Root(NODE_PROJECT);
    ASSERT_NE(root, nullptr);
    t.tree().Tree()->setCurrentItem(root);
    const CFileView::NodeMenu menu = t.tree().ContextMenuFor(root);
    ASSERT_EQ(menu.entries.size(), 2u);
    EXPECT_EQ(menu.entries[1].command, 32795u);
    EXPECT_TRUE(menu.entries[1].enabled);
    EXPECT_TRUE(t.tree().OnCommand(32795));
    EXPECT_EQ(t.shown, (QStringList{"project setting", "project setting", "project setting"}));
}

TEST(SettingsCommands, OptionRunsTheEditorSettingWithOrWithoutAProject)
{
    SettingsFrame t;
    EXPECT_TRUE(t.enabled(32985));
    t.frame->Router().Route(32985);
    EXPECT_EQ(t.shown, QStringList{"editor setting"});
    ASSERT_TRUE(t.newProject());
    t.frame->Router().Route(32985);
    EXPECT_EQ(t.shown.size(), 2);
}

// The model chosen in Project Setting: the tree gains or loses the Lua
// and Icon Pack branches, the properties pane rebuilds its option lists
// for the model, and "Config.ini" names it.
TEST(SettingsCommands, AModelChangeRebuildsWhatDependsOnTheModel)
{
    SettingsFrame t;
    ASSERT_TRUE(t.newProject());
    CProjectManager& p = openProject();
    EXPECT_EQ(p.m_config.m_strDeviceModel, "LM800x480-02");
    EXPECT_EQ(t.tree().Root(NODE_LUA_ROOT), nullptr);
    EXPECT_EQ(t.tree().Root(NODE_ICONLIB_ROOT), nullptr);
    settle();
    EXPECT_EQ(t.frame->m_wndProperties->GetOptionListsKeyboard(), 1);
    p.m_bModified = 0;

    t.chooseModel("LM800x480-12");
    EXPECT_EQ(p.m_config.m_strDeviceModel, "LM800x480-12");
    EXPECT_NE(t.tree().Root(NODE_LUA_ROOT), nullptr);
    EXPECT_NE(t.tree().Root(NODE_ICONLIB_ROOT), nullptr);
    EXPECT_TRUE(p.m_bModified);
    settle();
    EXPECT_EQ(t.frame->m_wndProperties->GetOptionListsKeyboard(), 0) << "the new model has no GUI keyboards";
    EXPECT_TRUE(t.frame->m_wndProperties->ArePropertyGridsBuilt());
    EXPECT_TRUE(readFile(p.GetResourceDir() + "Config.ini").contains("PROJECT_DeviceModel=LM800x480-12"));

    t.chooseModel("LM800x480-01");
    EXPECT_EQ(t.tree().Root(NODE_LUA_ROOT), nullptr);
    EXPECT_EQ(t.tree().Root(NODE_ICONLIB_ROOT), nullptr);
    EXPECT_EQ(t.user.count("box:"), 0);
    settle();
    EXPECT_EQ(t.frame->m_wndProperties->GetOptionListsKeyboard(), 1);
}

// Option, Close, and the program's end: "data.bin" in the user's folder
// carries what the dialog stored.
TEST(SettingsCommands, EditorSettingReachesDataBinAtTheEnd)
{
    SettingsFrame t;
    theApp.m_editorState.SetDefaults();
    theApp.m_editorState.m_nLanguage = 0;
    t.onEditorSetting = [](CEditorSetting& d) {
        d.GammaSlider(0)->setValue(7);
        d.OutputImageBox()->setChecked(true);
        d.OnBnClickedClose();
        return d.result();
    };
    t.frame->Router().Route(32985);
    ASSERT_EQ(t.shown, QStringList{"editor setting"});
    EXPECT_FALSE(QFileInfo::exists(t.f.user + "data.bin"));
    theApp.m_bEditorStateLoaded = true;
    theApp.ExitInstance();
    theApp.m_bEditorStateLoaded = false;
    const QByteArray bytes = readFile(t.f.user + "data.bin");
    ASSERT_EQ(bytes.size(), 312);
    EXPECT_EQ(bytes.mid(16, 4), QByteArray("\x01\x00\x00\x00", 4)) << "image file";
    EXPECT_EQ(bytes.mid(28, 4), QByteArray("\x9A\x99\x99\x3F", 4)) << "red gamma 1.2";
    EXPECT_EQ(bytes.mid(32, 4), QByteArray("\x00\x00\x80\x3F", 4)) << "green gamma 1.0";
    theApp.m_editorState.SetDefaults();
}

// On a real X server, in English and in Chinese: Project Setting from the
// menu (both tabs) and from the tree's Project Properties, Editor Setting
// from Option, and the tree after a model change; the pictures are kept in
// the build folder's "screenshots".
TEST(SettingsCommands, OnARealXServer)
{
    const QString folder = testsupport::picturesFolder();
    const QStringList pictures = {"project_setting_basic", "project_setting_lan", "project_properties",
                                  "editor_setting", "tree_after_model_change"};
    if (qgetenv("VELQUIN_ON_XVFB").isEmpty()) {
        if (!haveXServer())
            GTEST_SKIP() << "Xvfb is not installed";
        rerunWithPictures("SettingsCommands.OnARealXServer", [&] {
            QStringList names;
            for (const char* language : {"en", "zh"})
                for (const QString& name : pictures)
                    names << name + "_" + language + ".png";
            return names;
        }());
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    SettingsFrame t;
    t.frame->resize(1200, 860);
    t.frame->show();
    settle(300);
    ASSERT_TRUE(t.newProject());

    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        const QString suffix = language == 0 ? "_en.png" : "_zh.png";
        t.frame->ApplyLanguage(language);
        settle(100);
        const auto shoot = [&](QWidget& w, const QString& name) {
            w.show();
            w.raise();
            settle(300);
            EXPECT_TRUE(w.isVisible());
            EXPECT_TRUE(w.grab().save(folder + name + suffix)) << name.toStdString();
        };
        t.onProjectSetting = [&](CDlgProjectSetting& d) {
            EXPECT_EQ(d.windowTitle(), language == 0 ? QString("Project Setting") : QString::fromUtf8("工程设置"));
            shoot(d, "project_setting_basic");
            d.Tabs()->setCurrentIndex(1);
            shoot(d, "project_setting_lan");
            d.reject();
            return IDCANCEL;
        };
        t.frame->Router().Route(33064);
        t.onProjectSetting = [&](CDlgProjectSetting& d) {
            shoot(d, "project_properties");
            d.reject();
            return IDCANCEL;
        };
        t.tree().Tree()->setCurrentItem(t.tree().Root(NODE_PROJECT));
        t.tree().OnCommand(32795);
        t.onEditorSetting = [&](CEditorSetting& d) {
            EXPECT_EQ(d.windowTitle(), language == 0 ? QString("Editor Setting") : QString::fromUtf8("编辑器设置"));
            shoot(d, "editor_setting");
            d.reject();
            return IDCANCEL;
        };
        t.frame->Router().Route(32985);

        // A model with the Lua and Icon Pack branches, and back.
        t.chooseModel(language == 0 ? "LM800x480-12" : "LM800x480-09");
        ASSERT_NE(t.tree().Root(NODE_LUA_ROOT), nullptr);
        EXPECT_EQ(t.tree().Root(NODE_ICONLIB_ROOT) != nullptr, true);
        // The project's roots, the new branches among them, in view.
        t.tree().Tree()->collapseAll();
        t.tree().Root(NODE_PROJECT)->setExpanded(true);
        t.tree().Tree()->scrollToItem(t.tree().Root(NODE_LUA_ROOT));
        settle(300);
        EXPECT_TRUE(t.frame->grab().save(folder + "tree_after_model_change" + suffix));
        t.chooseModel("LM800x480-02");
        EXPECT_EQ(t.tree().Root(NODE_LUA_ROOT), nullptr);
    }
    EXPECT_EQ(t.shown.size(), 10);
    t.frame->ApplyLanguage(0);
}

} // namespace settings_dialogs_test

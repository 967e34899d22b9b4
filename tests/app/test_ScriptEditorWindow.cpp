// The script editor window with the main window: the Script Editor command
// makes one editor on the open project's "Script.xml", Enter neither
// accepts nor hides it, Escape hides it as it is, a close asks to save and
// the next show reads the file afresh, minimizing the main window hides
// it. On a real X server (Xvfb), in English and in Chinese, a user opens
// it from the menu, adds a map object, labels it in the grid's own editor
// and saves; the project is saved, closed and opened again, and the object
// is there. A picture of each language is kept beside the tests.
#include "MainWindowTesting.h"

#include "fw/ui/CommandRouting.h"
#include "fw/ui/PropertyGridView.h"
#include "script/editor/CDlgScriptEditor.h"

#include <QAction>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QTreeView>

#include <gtest/gtest.h>

namespace script_editor_window_test {

using testsupport::haveProgram;
using testsupport::haveXServer;

namespace {

constexpr UINT kScriptEditorCommand = 33248;
constexpr UINT kSaveProjectCommand = 32945;

void pressKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

QAction* menuAction(CMainFrame& frame, UINT id)
{
    for (QAction* a : frame.menuBar()->findChildren<QAction*>())
        if (fw::CCommandRouter::CommandOf(a) == id)
            return a;
    return nullptr;
}

// A new project with a few number VPs, saved once.
bool projectWithVps(CMainFrame& frame, ScriptedUser& user, const QString& location)
{
    if (!newProjectWithoutOpenPages(frame, user, location))
        return false;
    for (int i = 0; i < 4; ++i)
        openProject().NewVpN16();
    openProject().NewVpN32();
    return true;
}

struct EditorCloser {
    ~EditorCloser()
    {
        delete g_pScriptEditor;
        g_pScriptEditor = nullptr;
    }
};

} // namespace

TEST(ScriptEditorWindow, TheCommandShowsOneEditorThatClosesHidesAndReloads)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    EditorCloser editorCloser;
    ASSERT_TRUE(projectWithVps(*frame, user, f.work));
    EXPECT_TRUE(frame->Router().Query(kScriptEditorCommand).m_bEnabled);

    frame->Router().Route(kScriptEditorCommand);
    ASSERT_NE(g_pScriptEditor, nullptr);
    CDlgScriptEditor* editor = g_pScriptEditor;
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->m_bOpen, 1);
    EXPECT_EQ(editor->windowTitle(), "Modbus Product Script Editor");
    EXPECT_EQ(editor->m_doc.m_strScriptPath, openProject().GetResourceDir() + "Script.xml");
    const ScriptProjectData vps = ScriptProjectDataOf(openProject());
    EXPECT_EQ(editor->m_doc.m_allVps.size(), vps.n16.size() + vps.n32.size() + vps.n64.size() + vps.arrays.size());
    EXPECT_GE(vps.n16.size(), 4);

    // An object added and saved.
    CScriptDocument& doc = editor->m_doc;
    doc.OnTreeSelChanged(doc.MapBranch());
    editor->RunCommand(CDlgScriptEditor::kCmdAdd);
    ASSERT_EQ(doc.m_mapObjects.size(), 1);
    openProject().m_bModified = 0;
    editor->RunCommand(CDlgScriptEditor::kCmdSave);
    EXPECT_TRUE(QFile::exists(doc.m_strScriptPath));
    EXPECT_EQ(openProject().m_bModified, 1) << "so that the project keeps the script";

    // Enter goes nowhere; Escape hides the window as it is.
    editor->RunCommand(CDlgScriptEditor::kCmdAdd);
    pressKey(editor->m_tree, Qt::Key_Return);
    pressKey(editor->m_grid, Qt::Key_Enter);
    EXPECT_TRUE(editor->isVisible());
    pressKey(editor->m_tree, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->m_bOpen, 1);
    frame->Router().Route(kScriptEditorCommand);
    EXPECT_EQ(g_pScriptEditor, editor) << "one editor";
    EXPECT_EQ(doc.m_mapObjects.size(), 2) << "shown again without reading the file";

    // Minimizing the main window hides the open editor; restoring shows it.
    frame->setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(editor->isVisible());
    frame->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(editor->isVisible());

    // A close asks; Cancel keeps it open, No drops the changes.
    user.saveAnswer = IDCANCEL;
    editor->close();
    EXPECT_TRUE(editor->isVisible());
    user.saveAnswer = IDNO;
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->m_bOpen, 0);
    frame->setWindowState(Qt::WindowMinimized);
    frame->setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(editor->isVisible()) << "a closed editor stays closed";
    frame->Router().Route(kScriptEditorCommand);
    EXPECT_EQ(doc.m_mapObjects.size(), 1) << "Script.xml as last saved";
    EXPECT_FALSE(doc.m_bModified);
    EXPECT_EQ(doc.SelectedKind(), SNK_SETTINGS) << "the root is selected";
    EXPECT_EQ(user.count("prompt"), 2);
}

TEST(ScriptEditorWindow, OnARealXServer)
{
    const QString folder = testsupport::picturesFolder();
    if (qgetenv("VELQUIN_ON_XVFB").isEmpty()) {
        if (!haveXServer())
            GTEST_SKIP() << "Xvfb is not installed";
        rerunWithPictures("ScriptEditorWindow.OnARealXServer", {"script_editor_en.png", "script_editor_zh.png"});
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        CommandsFixture f;
        theApp.m_editorState.m_nLanguage = language;
        theApp.m_Multilingual.SetLanguage(language);
        ScriptedUser user;
        auto frame = f.openFrame();
        ProjectCloser closer{*frame};
        EditorCloser editorCloser;
        frame->resize(1200, 820);
        frame->show();
        settle(300);
        ASSERT_TRUE(projectWithVps(*frame, user, f.work));

        // From the menu.
        QAction* item = menuAction(*frame, kScriptEditorCommand);
        ASSERT_NE(item, nullptr);
        // The menu's state follows the open project.
        ASSERT_TRUE(settleUntil([&] { return item->isEnabled(); }));
        item->trigger();
        ASSERT_TRUE(settleUntil([&] { return g_pScriptEditor && g_pScriptEditor->isVisible(); }));
        CDlgScriptEditor& editor = *g_pScriptEditor;
        CScriptDocument& doc = editor.m_doc;

        // "Address Mapping" clicked in the tree, then Add on the toolbar.
        QTreeView* tree = editor.m_tree;
        const QModelIndex branch = doc.MapBranch()->index();
        const QRect at = tree->visualRect(branch);
        sendMouse(tree->viewport(), QEvent::MouseButtonPress, at.center(), Qt::LeftButton, Qt::LeftButton);
        sendMouse(tree->viewport(), QEvent::MouseButtonRelease, at.center(), Qt::LeftButton, Qt::NoButton);
        settle(100);
        ASSERT_EQ(CScriptDocument::KindOf(doc.CurrentItem()), CScriptDocument::kItemMapBranch);
        editor.ActionOf(CDlgScriptEditor::kCmdAdd)->trigger();
        settle(100);
        ASSERT_EQ(doc.m_mapObjects.size(), 1);
        const uint32_t id = doc.m_mapObjects[0].id;

        // The new object selected in the tree and labelled in the grid's
        // own editor.
        tree->expandAll();
        settle(50);
        const QRect objectAt = tree->visualRect(doc.FindItem(CScriptDocument::kItemMap, int(id))->index());
        sendMouse(tree->viewport(), QEvent::MouseButtonPress, objectAt.center(), Qt::LeftButton, Qt::LeftButton);
        sendMouse(tree->viewport(), QEvent::MouseButtonRelease, objectAt.center(), Qt::LeftButton, Qt::NoButton);
        settle(100);
        ASSERT_EQ(doc.SelectedKind(), SNK_MAP_OBJECT);
        fw::CMFCPropertyGridProperty* label = doc.FindGridProperty(CScriptDocument::kRowLabel);
        ASSERT_NE(label, nullptr);
        QWidget* edit = editor.m_grid->BeginEdit(label);
        auto* line = qobject_cast<QLineEdit*>(edit);
        ASSERT_NE(line, nullptr);
        line->setFocus();
        for (QChar c : QStringLiteral("pump")) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(line, &press);
        }
        pressKey(line, Qt::Key_Return);
        settle(100);
        EXPECT_EQ(doc.m_mapObjects[0].label, "pump");
        EXPECT_TRUE(editor.isVisible()) << "Enter in the grid does not close the window";
        EXPECT_TRUE(doc.FindItem(CScriptDocument::kItemMap, int(id))->text().startsWith("[pump]Relative["));
        EXPECT_TRUE(doc.RootItem()->text().contains("*"));

        // Saved; a picture of the window.
        editor.ActionOf(CDlgScriptEditor::kCmdSave)->trigger();
        settle(200);
        EXPECT_FALSE(doc.m_bModified);
        const QString picture = folder + (language ? "script_editor_zh.png" : "script_editor_en.png");
        EXPECT_TRUE(editor.grab().save(picture));

        // The editor closed, the project saved, closed and opened again.
        editor.close();
        EXPECT_FALSE(editor.isVisible());
        frame->Router().Route(kSaveProjectCommand);
        settle(200);
        const QString projectFile = theApp.m_strProjectPath;
        frame->CloseProjectNoSave();
        settle(100);
        frame->OpenProjectFile(projectFile);
        settle(200);
        ASSERT_TRUE(openProject().m_bLoaded);
        ASSERT_TRUE(settleUntil([&] { return item->isEnabled(); }));
        item->trigger();
        ASSERT_TRUE(settleUntil([&] { return editor.isVisible(); }));
        ASSERT_EQ(doc.m_mapObjects.size(), 1) << "the object is there";
        EXPECT_EQ(doc.m_mapObjects[0].label, "pump");
        EXPECT_EQ(doc.m_strScriptPath, openProject().GetResourceDir() + "Script.xml");
        editor.hide();
    }
}

// The editor belongs to the project it was opened on: closing the project
// asks about the editor's changes and closes the editor, which then shows
// the next project's script and writes into that project only. Yes saves
// the script into the project before the project's own question.
TEST(ScriptEditorWindow, AProjectCloseClosesTheEditorAndTheNextProjectGetsItsOwnScript)
{
    constexpr UINT kCloseProjectCommand = 33047;
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    EditorCloser editorCloser;
    ASSERT_TRUE(projectWithVps(*frame, user, f.work));
    const QString firstResources = openProject().GetResourceDir();
    frame->Router().Route(kScriptEditorCommand);
    ASSERT_NE(g_pScriptEditor, nullptr);
    CDlgScriptEditor* editor = g_pScriptEditor;
    CScriptDocument& doc = editor->m_doc;
    doc.OnTreeSelChanged(doc.MapBranch());
    editor->RunCommand(CDlgScriptEditor::kCmdAdd);
    ASSERT_EQ(doc.m_mapObjects.size(), 1);
    ASSERT_TRUE(doc.m_bModified);

    // Cancel at the editor's question keeps the project and the changes.
    user.log.clear();
    user.saveAnswer = IDCANCEL;
    frame->Router().Route(kCloseProjectCommand);
    EXPECT_EQ(user.count("prompt"), 1);
    EXPECT_TRUE(openProject().m_bLoaded);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(doc.m_mapObjects.size(), 1);

    // No to both: the project closes, and the editor with it.
    user.log.clear();
    user.saveAnswer = IDNO;
    frame->Router().Route(kCloseProjectCommand);
    EXPECT_EQ(user.count("prompt"), 2) << "the editor's question and the project's";
    ASSERT_FALSE(openProject().m_bLoaded);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->m_bOpen, 0);
    EXPECT_TRUE(doc.m_mapObjects.isEmpty());
    EXPECT_TRUE(doc.m_allVps.isEmpty());
    EXPECT_FALSE(doc.m_bModified);
    EXPECT_TRUE(doc.m_strScriptPath.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(firstResources)) << "the closed project's working copy is gone";

    // The next project: the editor reads its script and saves into it.
    user.newProjectName = "Second";
    ASSERT_TRUE(projectWithVps(*frame, user, f.work));
    const QString secondResources = openProject().GetResourceDir();
    ASSERT_NE(secondResources, firstResources);
    openProject().m_bModified = 0;
    frame->Router().Route(kScriptEditorCommand);
    EXPECT_EQ(g_pScriptEditor, editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(doc.m_strScriptPath, secondResources + "Script.xml");
    EXPECT_TRUE(doc.m_mapObjects.isEmpty());
    const ScriptProjectData vps = ScriptProjectDataOf(openProject());
    EXPECT_EQ(doc.m_allVps.size(), vps.n16.size() + vps.n32.size() + vps.n64.size() + vps.arrays.size());
    EXPECT_EQ(openProject().m_bModified, 0) << "showing the editor changes nothing";
    doc.OnTreeSelChanged(doc.MapBranch());
    editor->RunCommand(CDlgScriptEditor::kCmdAdd);
    editor->RunCommand(CDlgScriptEditor::kCmdSave);
    EXPECT_TRUE(QFileInfo::exists(secondResources + "Script.xml"));
    EXPECT_FALSE(QFileInfo::exists(firstResources));

    // Yes: the script is saved into the project, which is then saved with
    // it before it closes.
    editor->RunCommand(CDlgScriptEditor::kCmdAdd);
    ASSERT_EQ(doc.m_mapObjects.size(), 2);
    const QString savedScript = openProject().GetOriginalProjectDir() + "/Resource/Script.xml";
    user.log.clear();
    user.saveAnswer = IDYES;
    frame->Router().Route(kCloseProjectCommand);
    EXPECT_EQ(user.count("prompt"), 2);
    ASSERT_FALSE(openProject().m_bLoaded);
    QFile file(savedScript);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << savedScript.toStdString();
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_EQ(text.count("<relative "), 2) << "the saved project holds both objects";
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(doc.m_mapObjects.isEmpty());
}

} // namespace script_editor_window_test

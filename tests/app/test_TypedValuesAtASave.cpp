// A value typed into the main window and not yet ended with Enter (a text
// cell and a number cell of the properties pane, a page's rename in the
// tree), then Ctrl+S, Close or F7 while a window takes the focus in the
// middle of the work: the save's own question about a file another program
// changed, or the long work's "Save Project" box on a slow disk. The value
// is in the files the save wrote, or the project stays modified and Close
// asks; never does the save say it succeeded with the value in no file,
// and a compile reads the project as the user left it, from its first step
// to its last. On a real X server, the keys clicked as a user types them.
// Besides: a value its cell or node refuses stops the save with its line;
// a save during which the project changed leaves it modified; a script
// editor cell not ended is asked about and saved at Close.
#include "MainWindowTesting.h"
#include "SavedProjectTesting.h"
#include "SlowDiskCalls.h"

#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "fw/ui/LongWork.h"
#include "fw/ui/PropertyGridView.h"
#include "script/editor/CDlgScriptEditor.h"
#include "tree/CViewTree.h"

#include <QAbstractSpinBox>
#include <QDialog>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace typed_values_at_a_save_test {

using namespace savedproject;
using testsupport::readFile;

namespace {

constexpr int kDiskCallMicros = 2000;
const QString kText = QStringLiteral("typed");
constexpr int kNumber = 37;
const QString kRenamed = QStringLiteral("renamed");

enum class Window { Question, Box };
enum class Edit { Text, Number, Rename };
enum class Command { Save, Close, Compile };

struct Row {
    const char* what;
    Window window;
    Edit edit;
    Command command;
};

const Row kRows[] = {
    {"the question, a text cell, Ctrl+S", Window::Question, Edit::Text, Command::Save},
    {"the question, a number cell, Ctrl+S", Window::Question, Edit::Number, Command::Save},
    {"the question, a rename, Ctrl+S", Window::Question, Edit::Rename, Command::Save},
    {"the question, a text cell, Close", Window::Question, Edit::Text, Command::Close},
    {"the question, a number cell, Close", Window::Question, Edit::Number, Command::Close},
    {"the question, a rename, Close", Window::Question, Edit::Rename, Command::Close},
    {"the box, a text cell, Ctrl+S", Window::Box, Edit::Text, Command::Save},
    {"the box, a number cell, Ctrl+S", Window::Box, Edit::Number, Command::Save},
    {"the box, a rename, Ctrl+S", Window::Box, Edit::Rename, Command::Save},
    {"the box, a text cell, Close", Window::Box, Edit::Text, Command::Close},
    {"the box, a number cell, Close", Window::Box, Edit::Number, Command::Close},
    {"the box, a rename, Close", Window::Box, Edit::Rename, Command::Close},
    {"the box, a text cell, F7", Window::Box, Edit::Text, Command::Compile},
    {"the box, a number cell, F7", Window::Box, Edit::Number, Command::Compile},
    {"the box, a rename, F7", Window::Box, Edit::Rename, Command::Compile},
};

// A key pressed and released on the widget, as the window system sends it.
void clickKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// The text clicked key by key, beginning in `first` (given the focus), each
// key to the widget that has the focus when it comes.
void clickKeys(QWidget* first, const QString& text)
{
    first->setFocus();
    for (const QChar c : text) {
        int key = Qt::Key_unknown;
        if (c >= u'a' && c <= u'z')
            key = Qt::Key_A + (c.unicode() - u'a');
        else if (c >= u'0' && c <= u'9')
            key = Qt::Key_0 + (c.unicode() - u'0');
        else if (c == u'/')
            key = Qt::Key_Slash;
        QWidget* focus = first->window()->focusWidget();
        clickKey(focus ? focus : first, key, Qt::NoModifier, QString(c));
    }
}

// Set once a disk call has reached the last file a save writes into the
// working copy: the save goes on with the saved folder then.
std::atomic<bool> g_copyWritten{false};
void watchCall(const char* path)
{
    const size_t n = std::strlen(path);
    const char* const last = "luaScript.qxb";
    if (n >= std::strlen(last) && std::strcmp(path + n - std::strlen(last), last) == 0)
        g_copyWritten = true;
}

// The test's hooks go when the row ends, however it ends.
struct HooksBack {
    CMainFrame& frame;
    ~HooksBack()
    {
        fw::LongWork::SetBoxDueForTesting({});
        testsupport::SlowDiskCalls::Watch(nullptr);
        frame.m_compileFaultHook = {};
    }
};

// The page PG0000 with one Static String, as the project holds it.
CWorkArea* storedPage(CWorkArea& stored)
{
    stored.ResetPage();
    stored.m_strPageName = "PG0000";
    auto* text = new CPageElement;
    text->m_elementType = kTypeStaticString;
    text->m_rect = CRect(20, 20, 220, 44);
    text->m_strTitle = "Hello";
    text->m_elementName = "Hello";
    text->m_FontColor = 0x000000;
    text->m_BkgColor = 0xFFFFFF;
    text->m_strAlign = "Left";
    stored.m_elementTable.GetElementList().append(text);
    return &stored;
}

// The Static String of a page, or null.
CPageElement* staticString(CWorkArea& area)
{
    for (CPageElement* e : area.m_elementTable.GetElementList())
        if (e->m_elementType == kTypeStaticString)
            return e;
    return nullptr;
}

// Whether the element holds the value typed into its cell.
bool holdsValue(const CPageElement* e, Edit edit)
{
    return e && (edit == Edit::Text ? e->m_strTitle == kText : e->m_rect.left == kNumber);
}

// The page's node in the resource tree.
QTreeWidgetItem* pageNode(CMainFrame& frame) { return frame.m_wndFileView->Root(NODE_PAGES_ROOT)->child(0); }

// Whether the project in memory holds the value typed.
bool modelHolds(CMainFrame& frame, CWorkArea* area, Edit edit)
{
    if (edit == Edit::Rename)
        return pageNode(frame) && pageNode(frame)->text(0) == "PG0000-" + kRenamed;
    return area && holdsValue(staticString(*area), edit);
}

// Whether the saved folder's files hold the value typed.
bool savedHolds(const QString& saved, uint32_t version, Edit edit)
{
    if (edit == Edit::Rename)
        return readFile(saved + "/Demo.xml").contains(("PG0000-" + kRenamed).toUtf8());
    CWorkArea area;
    QString why;
    if (!LoadPageBytes(readFile(saved + "/Resource/Pages/PG0000"), version, area, &why))
        return false;
    return holdsValue(staticString(area), edit);
}

// Writes the saved folder's page PG0001 over itself with other bytes, as
// a text editor saves, its time set ahead of the save's.
bool changeInPlace(const QString& path)
{
    CWorkArea other;
    other.ResetPage();
    other.m_strPageName = "PG0001";
    other.m_bShowImage = 0;
    other.m_bkgColor = 0x00FF00;
    const QByteArray bytes = StorePageBytes(other, openProject().m_config.m_nProjectVersion);
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    const timespec times[2] = {{st.st_mtim.tv_sec + 10, 0}, {st.st_mtim.tv_sec + 10, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Opens the in-place editor of a cell with a click in its value column.
QWidget* editCell(fw::CPropertyGridView* grid, CMFCPropertyGridProperty* cell)
{
    QTreeWidgetItem* item = grid->ItemOf(cell);
    if (!item)
        return nullptr;
    grid->scrollToItem(item);
    click(grid->viewport(), grid->visualItemRect(item).center() + QPoint(grid->columnWidth(0) / 2, 0));
    settleUntil([grid] { return grid->GetInPlaceEditor() != nullptr; }, 5000);
    return grid->GetInPlaceEditor();
}

// The value typed key by key, not ended with Enter; the widget that has the
// focus then.
QWidget* typeValue(CMainFrame& frame, CorvaneView& view, Edit edit, const QString& typed = QString())
{
    if (edit == Edit::Rename) {
        CViewTree* tree = frame.m_wndFileView->Tree();
        tree->setCurrentItem(pageNode(frame));
        tree->setFocus();
        clickKey(tree, Qt::Key_F2);
        if (!tree->IsRenaming())
            return nullptr;
        clickKeys(tree->RenameEdit(), typed.isEmpty() ? kRenamed : typed);
        return tree->RenameEdit();
    }
    CPropertiesWnd* pane = frame.m_wndProperties;
    CPageElement* shown = staticString(view.GetDocument()->m_area);
    if (!shown)
        return nullptr;
    // The page's window in front, as the user clicks into it.
    for (QMdiSubWindow* sub : frame.m_wndMdiArea->subWindowList())
        if (sub->widget() == &view || sub->isAncestorOf(&view))
            frame.m_wndMdiArea->setActiveSubWindow(sub);
    settleUntil([&] { return activeView(frame) == &view; }, 5000);
    click(view.Canvas(), QPoint(shown->m_viewRect.left + 10, shown->m_viewRect.top + 5));
    if (!settleUntil([pane] { return pane->GetCurrentKind() == kTypeStaticString; }, 5000))
        return nullptr;
    CMFCPropertyGridCtrl& grid = pane->m_wndPropListStaticString;
    // "Static Text" of Content; "x" of General.
    CMFCPropertyGridProperty* cell =
        edit == Edit::Text ? grid.GetProperty(3)->GetSubItem(0) : grid.GetProperty(0)->GetSubItem(2);
    QWidget* editor = editCell(pane->GetGridView(), cell);
    if (!editor)
        return nullptr;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
        spin->selectAll();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    else
        return nullptr;
    clickKeys(editor, !typed.isEmpty()      ? typed
                                   : edit == Edit::Text ? kText
                                                        : QString::number(kNumber));
    return frame.focusWidget() ? frame.focusWidget() : editor;
}

// Whether Close asks to save the open project; it is left open.
bool closeAsks(CMainFrame& frame, ScriptedUser& user)
{
    user.log.clear();
    user.saveAnswer = IDCANCEL;
    frame.Router().Route(33191);
    return user.count("prompt") == 1 && openProject().m_bLoaded;
}

void runRow(const Row& row)
{
    CommandsFixture f;
    ScriptedUser user;
    QuietCompile quiet;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    HooksBack back{*frame};
    ASSERT_TRUE(showWithNewProject(*frame, user, f.work));
    CProjectManager& p = openProject();
    CWorkArea stored;
    CorvaneView* view = openStoredPage(*frame, *storedPage(stored));
    ASSERT_NE(view, nullptr);
    CWorkArea* area = &view->GetDocument()->m_area;
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    frame->Router().Route(32945);
    ASSERT_FALSE(p.m_bModified);
    const QString saved = p.GetOriginalProjectDir();
    const uint32_t version = p.m_config.m_nProjectVersion;
    ASSERT_TRUE(QFileInfo::exists(saved + "/Resource/Pages/PG0001"));
    ASSERT_FALSE(savedHolds(saved, version, row.edit));
    settle(100);
    frame->ClearOutput();
    // The user's other work since, which the save is to write too.
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));

    int questions = 0;
    bool questionActive = false;
    if (row.window == Window::Question) {
        ASSERT_TRUE(changeInPlace(saved + "/Resource/Pages/PG0001"));
        // The question shows as a window of its own, which takes the focus
        // before it is answered No.
        user.onBox = [&](const fw::DialogRequest& d) {
            if ((d.type & 0xF) != MB_YESNOCANCEL || !d.text.contains("changed by another program"))
                return 0;
            ++questions;
            QMessageBox box(frame.get());
            box.setText(d.text);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.show();
            box.activateWindow();
            questionActive = settleUntil([&box] { return box.isActiveWindow(); }, 10000);
            box.hide();
            return IDNO;
        };
    }
    std::unique_ptr<testsupport::SlowDiskCalls> slow;
    bool boxShown = false;
    // The box, once shown, takes the focus, as a window manager gives it
    // to a new modal window.
    bool boxActive = false;
    QTimer activation;
    activation.setInterval(0);
    QObject::connect(&activation, &QTimer::timeout, [&] {
        QDialog* box = fw::LongWork::Box();
        if (!box)
            return;
        if (!box->isActiveWindow())
            box->activateWindow();
        boxActive = boxActive || box->isActiveWindow();
    });
    // What the compile's steps found in the project, step by step.
    QStringList stepsWithout;
    int steps = 0;
    bool picturesDone = false;
    if (row.window == Window::Box) {
        // The box shows at the first point served once the save has
        // written the working copy, or once the compile has made the page
        // pictures: in the middle of the work, whatever the machine's speed.
        g_copyWritten = false;
        testsupport::SlowDiskCalls::Watch(&watchCall);
        fw::LongWork::SetBoxDueForTesting([&] {
            const bool due = row.command == Command::Compile ? picturesDone : g_copyWritten.load();
            boxShown = boxShown || due;
            return due;
        });
    }
    if (row.command == Command::Compile)
        frame->m_compileFaultHook = [&](CMainFrame::CompileStep step) {
            ++steps;
            if (!modelHolds(*frame, area, row.edit))
                stepsWithout << QString::number(static_cast<int>(step));
            if (step == CMainFrame::CompileStep::PagePictures)
                picturesDone = true;
            return false;
        };

    QWidget* focus = typeValue(*frame, *view, row.edit);
    ASSERT_NE(focus, nullptr);
    ASSERT_FALSE(modelHolds(*frame, area, row.edit)) << "the value is not ended yet";
    user.log.clear();
    user.saveAnswer = IDYES;
    if (row.window == Window::Box) {
        slow = std::make_unique<testsupport::SlowDiskCalls>(f.work, kDiskCallMicros);
        activation.start();
    }
    switch (row.command) {
    case Command::Save: clickKey(focus, Qt::Key_S, Qt::ControlModifier); break;
    case Command::Close: frame->Router().Route(33191); break;
    case Command::Compile: clickKey(focus, Qt::Key_F7); break;
    }
    slow.reset();
    activation.stop();
    EXPECT_FALSE(fw::LongWork::UnderWay());
    settle(100);
    const QStringList lines = CommandsFixture::outputLines(*frame);
    const std::string said = lines.join('\n').toStdString();
    if (row.window == Window::Question) {
        EXPECT_EQ(questions, 1) << said;
        EXPECT_TRUE(questionActive) << "the question did not take the focus";
    } else {
        EXPECT_TRUE(boxShown) << "the box did not show";
        EXPECT_TRUE(boxActive) << "the box did not take the focus";
    }

    if (row.command == Command::Compile) {
        EXPECT_GT(steps, 3) << said;
        EXPECT_TRUE(stepsWithout.isEmpty())
            << "the compile's steps " << stepsWithout.join(", ").toStdString() << " read the project without the value";
        EXPECT_TRUE(modelHolds(*frame, area, row.edit));
        EXPECT_TRUE(closeAsks(*frame, user)) << "the value is to be saved";
        return;
    }
    if (row.command == Command::Close) {
        EXPECT_EQ(user.count("prompt"), 1) << "Close asks to save the value";
        EXPECT_FALSE(p.m_bLoaded) << said;
    }
    const bool inFile = savedHolds(saved, version, row.edit);
    EXPECT_FALSE(SaidSaveSucceeded(lines) && !inFile) << "the save said it succeeded with the value in no file\n"
                                                     << said;
    EXPECT_TRUE(inFile) << said;
    if (!inFile && p.m_bLoaded) {
        EXPECT_TRUE(p.m_bModified);
        EXPECT_TRUE(closeAsks(*frame, user));
    }
}

} // namespace

TEST(TypedValuesAtASave, AValueNotEndedWithEnterIsSavedWhateverWindowShowsDuringTheWork)
{
    RUN_ON_REAL_X_SERVER("TypedValuesAtASave.AValueNotEndedWithEnterIsSavedWhateverWindowShowsDuringTheWork", {});
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        runRow(row);
    }
}


// A change that reaches the project while a save runs (here, at the point
// where the save's box shows, once the working copy is written) may be in
// no file the save wrote: the save leaves the project modified and says
// so, rather than that it succeeded, and Close asks; the next save writes
// it.
TEST(TypedValuesAtASave, ASaveDuringWhichTheProjectChangedLeavesItModified)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    HooksBack back{*frame};
    ASSERT_TRUE(showWithNewProject(*frame, user, f.work));
    CProjectManager& p = openProject();
    CWorkArea stored;
    CorvaneView* view = openStoredPage(*frame, *storedPage(stored));
    ASSERT_NE(view, nullptr);
    CPageElement* element = staticString(view->GetDocument()->m_area);
    ASSERT_NE(element, nullptr);
    frame->Router().Route(32945);
    ASSERT_FALSE(p.m_bModified);
    const QString saved = p.GetOriginalProjectDir();
    const uint32_t version = p.m_config.m_nProjectVersion;
    settle(100);
    frame->ClearOutput();

    // A change to save, and one made in the middle of the save.
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    g_copyWritten = false;
    testsupport::SlowDiskCalls::Watch(&watchCall);
    bool changed = false;
    fw::LongWork::SetBoxDueForTesting([&] {
        if (!g_copyWritten || changed)
            return false;
        changed = true;
        element->m_strTitle = kText;
        p.SetModified();
        return true;
    });
    {
        // Calls are told to the watcher on a disk that is slowed, here by
        // next to nothing.
        const testsupport::SlowDiskCalls watched(f.work, 1);
        frame->Router().Route(32945);
    }
    fw::LongWork::SetBoxDueForTesting({});
    settle(100);
    const QStringList lines = CommandsFixture::outputLines(*frame);
    const std::string said = lines.join('\n').toStdString();
    ASSERT_TRUE(changed) << "no point served once the working copy was written";
    EXPECT_TRUE(QFileInfo::exists(saved + "/Resource/Pages/PG0001")) << "the save ran: " << said;
    EXPECT_TRUE(p.m_bModified) << "the change is still to save";
    EXPECT_FALSE(SaidSaveSucceeded(lines)) << said;
    EXPECT_TRUE(hasLineStartingWith(lines, "> WARNING:The project changed while it was being saved")) << said;
    EXPECT_TRUE(closeAsks(*frame, user));
    // The next save writes it.
    frame->Router().Route(32945);
    settle(100);
    EXPECT_FALSE(p.m_bModified);
    EXPECT_TRUE(savedHolds(saved, version, Edit::Text));
    EXPECT_TRUE(SaidSaveSucceeded(CommandsFixture::outputLines(*frame)));
}

// A value typed that its cell or its node cannot take, then Ctrl+S: the
// value is refused with its line, and the save does not run (the project
// keeps its other change to save).
TEST(TypedValuesAtASave, AValueRefusedAtTheCommandStopsIt)
{
    const struct {
        const char* what;
        Edit edit;
        QString typed;
        QString said; // in the refusal's line
    } rows[] = {
        {"no number in a number cell", Edit::Number, "abc", "abc"},
        {"a page name with a slash", Edit::Rename, "a/b", "a/b"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CommandsFixture f;
        ScriptedUser user;
        auto frame = f.openFrame();
        ProjectCloser closer{*frame};
        ASSERT_TRUE(showWithNewProject(*frame, user, f.work));
        CProjectManager& p = openProject();
        CWorkArea stored;
        CorvaneView* view = openStoredPage(*frame, *storedPage(stored));
        ASSERT_NE(view, nullptr);
        frame->Router().Route(32945);
        ASSERT_FALSE(p.m_bModified);
        const QString saved = p.GetOriginalProjectDir();
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        settle(100);
        frame->ClearOutput();
        QWidget* focus = typeValue(*frame, *view, row.edit, row.typed);
        ASSERT_NE(focus, nullptr);
        clickKey(focus, Qt::Key_S, Qt::ControlModifier);
        settle(100);
        const QStringList lines = CommandsFixture::outputLines(*frame);
        const std::string said = lines.join('\n').toStdString();
        ASSERT_EQ(lines.size(), 1) << said;
        EXPECT_TRUE(lines.front().contains(row.said)) << said;
        EXPECT_TRUE(p.m_bModified);
        EXPECT_FALSE(QFileInfo::exists(saved + "/Resource/Pages/PG0001")) << "the save ran";
        EXPECT_FALSE(frame->m_wndFileView->Tree()->IsRenaming());
        EXPECT_EQ(frame->m_wndProperties->GetGridView()->GetInPlaceEditor(), nullptr);
    }
}

// A label typed into a cell of the script editor and not ended, then
// Close of the project answered Yes: the script editor's own question
// comes, and the saved project's script holds the label.
TEST(TypedValuesAtASave, AScriptEditorCellNotEndedIsSavedAtClose)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    struct EditorCloser {
        ~EditorCloser()
        {
            delete g_pScriptEditor;
            g_pScriptEditor = nullptr;
        }
    } editorCloser;
    ASSERT_TRUE(showWithNewProject(*frame, user, f.work));
    CProjectManager& p = openProject();
    p.NewVpN16();
    frame->Router().Route(32945);
    ASSERT_FALSE(p.m_bModified);
    const QString saved = p.GetOriginalProjectDir();
    frame->Router().Route(33248); // Script Editor
    ASSERT_NE(g_pScriptEditor, nullptr);
    CDlgScriptEditor* editor = g_pScriptEditor;
    CScriptDocument& doc = editor->m_doc;
    doc.OnTreeSelChanged(doc.MapBranch());
    editor->RunCommand(CDlgScriptEditor::kCmdAdd);
    ASSERT_EQ(doc.m_mapObjects.size(), 1);
    editor->RunCommand(CDlgScriptEditor::kCmdSave);
    ASSERT_FALSE(doc.m_bModified);
    doc.OnTreeSelChanged(doc.FindItem(CScriptDocument::kItemMap, int(doc.m_mapObjects[0].id)));
    fw::CMFCPropertyGridProperty* label = doc.FindGridProperty(CScriptDocument::kRowLabel);
    ASSERT_NE(label, nullptr);
    auto* line = qobject_cast<QLineEdit*>(editor->m_grid->BeginEdit(label));
    ASSERT_NE(line, nullptr);
    line->selectAll();
    clickKeys(line, "pump");
    ASSERT_NE(doc.m_mapObjects[0].label, "pump") << "not ended yet";

    user.log.clear();
    user.saveAnswer = IDYES;
    frame->Router().Route(33191);
    EXPECT_FALSE(p.m_bLoaded);
    EXPECT_GE(user.count("prompt"), 1) << "asked to save the script";
    // The script file is UTF-16.
    const QByteArray script = readFile(saved + "/Resource/Script.xml");
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(script.constData()), script.size() / 2);
    EXPECT_TRUE(text.contains("label=\"pump\"")) << text.left(400).toStdString();
}

} // namespace typed_values_at_a_save_test

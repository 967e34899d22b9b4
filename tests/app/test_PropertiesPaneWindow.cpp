// The properties pane in the main window on a real X server (Xvfb), in
// English and in Chinese: a click on the page's empty canvas shows the page
// grid, an edit typed into the grid's own editor reaches the page once,
// and an element edit through the grid records one undo step before the
// element changes, which restores it. A picture of each language is kept
// beside the tests.
#include "MainWindowTesting.h"

#include "KeyboardSupport.h"
#include "../build/PagesBinDecoder.h"

#include "build/CPageRecordBuilder.h"
#include "canvas/PageFile.h"
#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "fw/ui/PropertyGridView.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PropertySets.h"
#include "tree/CFileView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace properties_pane_window_test {

using testsupport::haveProgram;
using testsupport::haveXServer;

namespace {

void type(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
}

// A stand-in set for the Number Variable kind, whose own set comes later:
// an "X" row that moves the element.
void registerStandInNumberVariableSet()
{
    CPropertySet set;
    set.build = [](CPropertiesWnd& pane) {
        CMFCPropertyGridCtrl& grid = pane.m_wndPropListNumberVariable;
        grid.RemoveAll();
        auto* general = new CMFCPropertyGridProperty(QStringLiteral("General"));
        auto* x = new CMFCPropertyGridProperty(QStringLiteral("X"), QVariant(0), QStringLiteral("x Position"));
        x->EnableSpinControl(true, 0, 1366);
        general->AddSubItem(x);
        grid.AddProperty(general);
    };
    set.load = [](CPropertiesWnd& pane, CPageElement* e) {
        if (e)
            pane.m_wndPropListNumberVariable.GetProperty(0)->GetSubItem(0)->SetValue(e->m_rect.left);
    };
    set.apply = [](CPropertiesWnd& pane, WPARAM, LPARAM p) {
        auto* prop = reinterpret_cast<CMFCPropertyGridProperty*>(p);
        pane.ApplyElementGeometry(pane.GetCurrentElement(), 1, prop->GetValue().toLongLong());
    };
    CPropertySetTable::Instance().Register(103, std::move(set));
}

} // namespace

TEST(PropertiesPaneWindow, OnARealXServer)
{
    const QString folder = testsupport::picturesFolder();
    if (qgetenv("VELQUIN_ON_XVFB").isEmpty()) {
        if (!haveXServer())
            GTEST_SKIP() << "Xvfb is not installed";
        rerunWithPictures("PropertiesPaneWindow.OnARealXServer", {"properties_pane_en.png", "properties_pane_zh.png"});
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    registerStandInNumberVariableSet();
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        CommandsFixture f;
        theApp.m_editorState.m_nLanguage = language;
        theApp.m_Multilingual.SetLanguage(language);
        ScriptedUser user;
        auto frame = f.openFrame();
        ProjectCloser closer{*frame};
        frame->resize(1200, 820);
        frame->show();
        settle(300);
        // The new project's first page opened empty; the page written below
        // replaces it.
        ASSERT_TRUE(newProjectWithoutOpenPages(*frame, user, f.work, 100));
        CWorkArea stored;
        stored.m_strPageName = "PG0000";
        stored.m_dwTime = 5;
        auto* number = new CPageElement;
        number->m_elementType = kTypeNumberVariable;
        number->m_rect = CRect(20, 110, 160, 150);
        stored.m_elementTable.GetElementList().append(number);
        CProjectManager& p = openProject();
        ASSERT_TRUE(StorePageFile(p.GetPagesDir() + "PG0000", p.m_config.m_nProjectVersion, stored));
        QTreeWidgetItem* node = frame->m_wndFileView->Root(NODE_PAGES_ROOT)->child(0);
        ASSERT_NE(node, nullptr);
        frame->m_wndFileView->OnDoubleClick(node);
        settle(300);
        QMdiSubWindow* sub = frame->m_wndMdiArea->activeSubWindow();
        auto* view = sub ? dynamic_cast<CorvaneView*>(sub->widget()) : nullptr;
        ASSERT_NE(view, nullptr);
        CWorkArea& area = view->GetDocument()->m_area;
        CWorkAreaWnd* canvas = view->Canvas();
        CPropertiesWnd* pane = frame->m_wndProperties;
        fw::CPropertyGridView* grid = pane->GetGridView();

        // A click on the empty page shows the page's set.
        click(canvas, QPoint(400, 240));
        settle(100);
        EXPECT_EQ(pane->GetCurrentKind(), 108);
        ASSERT_EQ(grid->GetGrid(), &pane->m_wndPropListPage);
        CMFCPropertyGridProperty* delay = pane->m_wndPropListPage.GetProperty(2)->GetSubItem(1);
        EXPECT_EQ(delay->GetName(), language ? QString::fromUtf8("延时(秒)") : QStringLiteral("Delay(sec)"));
        EXPECT_EQ(delay->GetValue(), QVariant(5));

        // An edit typed into the grid's spin box reaches the page once.
        int changes = 0;
        const auto handler = [&](CMFCPropertyGridCtrl* g, CMFCPropertyGridProperty* prop) {
            ++changes;
            pane->OnPropertyChanged(static_cast<WPARAM>(g->GetDlgCtrlID()), reinterpret_cast<LPARAM>(prop));
        };
        pane->m_wndPropListPage.SetChangeHandler(handler);
        grid->scrollToItem(grid->ItemOf(delay));
        click(grid->viewport(), grid->visualItemRect(grid->ItemOf(delay)).center() + QPoint(grid->columnWidth(0) / 2, 0));
        settle(50);
        auto* spin = qobject_cast<QAbstractSpinBox*>(grid->GetInPlaceEditor());
        ASSERT_NE(spin, nullptr);
        spin->selectAll();
        type(spin, QStringLiteral("25"));
        settle(100);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(area.m_dwTime, 25u);
        settle(200);
        ASSERT_TRUE(frame->grab().save(folder + (language ? "properties_pane_zh.png" : "properties_pane_en.png")));

        // An element edit: one undo step, recorded before the change.
        pane->BuildAllPropertyGrids(); // the stand-in set's grid
        CPageElement* element = area.m_elementTable.GetElementList().front();
        std::vector<std::unique_ptr<CPageElement>> undo;
        pane->m_recordUndo = [&](CPageElement* e) { undo.push_back(e->Clone()); };
        click(canvas, QPoint(element->m_viewRect.left + 10, element->m_viewRect.top + 10));
        settle(100);
        ASSERT_EQ(pane->GetCurrentElement(), element);
        ASSERT_EQ(grid->GetGrid(), &pane->m_wndPropListNumberVariable);
        CMFCPropertyGridProperty* x = pane->m_wndPropListNumberVariable.GetProperty(0)->GetSubItem(0);
        click(grid->viewport(), grid->visualItemRect(grid->ItemOf(x)).center() + QPoint(grid->columnWidth(0) / 2, 0));
        settle(50);
        spin = qobject_cast<QAbstractSpinBox*>(grid->GetInPlaceEditor());
        ASSERT_NE(spin, nullptr);
        spin->selectAll();
        type(spin, QStringLiteral("200"));
        settle(100);
        EXPECT_EQ(element->m_rect.left, 200);
        ASSERT_EQ(undo.size(), 1u);
        EXPECT_EQ(undo[0]->m_rect.left, 20);
        element->CopyFrom(undo[0].get()); // the undo
        EXPECT_EQ(element->m_rect.left, 20);
        pane->m_recordUndo = nullptr;
        frame->CloseProjectNoSave();
    }
}

namespace {

// The page PG0000 written with the elements and opened in the shown main
// window, made the active window so that the grid's editors get the
// keyboard focus as in a window the user works in; its page view.
CorvaneView* openActivePage(CMainFrame& frame, const QList<CPageElement*>& elements)
{
    CWorkArea stored;
    stored.m_strPageName = "PG0000";
    stored.m_elementTable.GetElementList() << elements;
    CorvaneView* view = openStoredPage(frame, stored);
    frame.activateWindow();
    QApplication::setActiveWindow(&frame);
    settle(100);
    return view;
}

// The in-place editor of a cell of the element's grid, opened as a user
// opens it: a click on the element, then one on the cell's value; null
// when the grid does not show the element or the cell.
QWidget* openCellEditor(CMainFrame& frame, CorvaneView* view, CPageElement* element, std::initializer_list<int> path,
                        CMFCPropertyGridProperty** cell)
{
    click(view->Canvas(), QPoint(element->m_viewRect.left + 5, element->m_viewRect.top + 5));
    settle(100);
    fw::CPropertyGridView* grid = frame.m_wndProperties->GetGridView();
    *cell = frame.m_wndProperties->GetCurrentElement() == element ? cellAt(grid->GetGrid(), path) : nullptr;
    if (!*cell)
        return nullptr;
    grid->scrollToItem(grid->ItemOf(*cell));
    click(grid->viewport(), grid->visualItemRect(grid->ItemOf(*cell)).center() + QPoint(grid->columnWidth(0) / 2, 0));
    settle(50);
    return grid->GetInPlaceEditor();
}

} // namespace

// A value typed into the real grid and ended with Enter is one edit: a
// refused X or Y, or an icon number beyond the icon names, prints its line
// once and records one undo step (the element keeps what it had), an
// accepted X moves the element once; the editor's closing after the Enter
// commits nothing more.
TEST(PropertiesPaneWindow, AValueTypedAndEndedWithEnterIsOneEdit)
{
    RUN_ON_REAL_X_SERVER("PropertiesPaneWindow.AValueTypedAndEndedWithEnterIsOneEdit", {});
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    ASSERT_TRUE(showWithNewProject(*frame, user, f.work));
    openProject().m_config.m_strDeviceModel = QStringLiteral("LM800x480-12"); // with icon libraries
    auto* text = new CPageElement;
    text->m_elementType = kTypeStaticString;
    text->m_rect = CRect(20, 110, 160, 150);
    auto* icon = new CPageElement;
    icon->m_elementType = kTypeStaticIcon;
    icon->m_rect = CRect(300, 110, 340, 150);
    icon->m_strIcon = QStringLiteral("None");
    icon->m_strIconLibrary = QStringLiteral("ICO000");
    CorvaneView* view = openActivePage(*frame, {text, icon});
    ASSERT_NE(view, nullptr);
    CWorkArea& area = view->GetDocument()->m_area;
    fw::CPropertyGridView* grid = frame->m_wndProperties->GetGridView();

    struct Case {
        const char* what;
        int element;
        std::initializer_list<int> cell;
        const char* typed;
        const char* line; // printed once, or nullptr for none
        CRect after;
    } cases[] = {
        {"X beyond the screen", 0, {0, 2}, "700", "> WARNING:Value is too large", CRect(20, 110, 160, 150)},
        {"Y beyond the screen", 0, {0, 3}, "450", "> WARNING:Value is too large", CRect(20, 110, 160, 150)},
        {"X on the screen", 0, {0, 2}, "200", nullptr, CRect(200, 110, 340, 150)},
        {"an icon number beyond the names", 1, {2, 1}, "99999", "> WARNING:Icon number range ( 0 - 9999 )",
         CRect(300, 110, 340, 150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPageElement* element = area.m_elementTable.GetElementList().at(c.element);
        const int undoBefore = area.m_repeal.CountRecords();
        const int linesBefore = int(CommandsFixture::outputLines(*frame).size());
        CMFCPropertyGridProperty* cell = nullptr;
        QWidget* editor = openCellEditor(*frame, view, element, c.cell, &cell);
        ASSERT_NE(editor, nullptr);
        QWidget* typing = editor->focusProxy() ? editor->focusProxy() : editor;
        if (auto* lineEdit = editor->findChild<QLineEdit*>(); lineEdit && !qobject_cast<QAbstractSpinBox*>(editor))
            typing = lineEdit;
        ASSERT_TRUE(typing->hasFocus());
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(typing))
            spin->selectAll();
        else if (auto* lineEdit = qobject_cast<QLineEdit*>(typing))
            lineEdit->selectAll();
        type(typing, QString::fromLatin1(c.typed));
        settle(200);
        // The editor is gone: its closing took the focus from it.
        EXPECT_EQ(grid->GetInPlaceEditor(), nullptr);
        const QStringList lines = CommandsFixture::outputLines(*frame).mid(linesBefore);
        EXPECT_EQ(lines.count(QString::fromLatin1(c.line ? c.line : "")), c.line ? 1 : 0)
            << lines.join('\n').toStdString();
        EXPECT_EQ(area.m_repeal.CountRecords(), undoBefore + 1) << "one edit, one undo step";
        EXPECT_EQ(element->m_rect, c.after);
    }
    frame->CloseProjectNoSave();
}

// Texts typed and pasted into the real grid as people type and paste them,
// each ended with Enter in a window that has the keyboard focus: a refused
// one (a VP text that names no VP, a VP one past the end of its area, a
// negative ring side) says so in one line, not one for the Enter and one
// more for the editor's closing; a Chinese input method's full-width forms
// are the VP and the number they show; a text pasted with its line end is
// the text the page shows, without it.
TEST(PropertiesPaneWindow, ATextTypedOrPastedIntoTheGridIsOneEditWithOneLine)
{
    RUN_ON_REAL_X_SERVER("PropertiesPaneWindow.ATextTypedOrPastedIntoTheGridIsOneEditWithOneLine", {});
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    ASSERT_TRUE(showWithNewProject(*frame, user, f.work));
    auto* text = new CPageElement;
    text->m_elementType = kTypeStaticString;
    text->m_rect = CRect(20, 110, 160, 150);
    text->m_strTitle = text->m_elementName = QStringLiteral("Start");
    text->m_strAddressEnableVP = QStringLiteral("0x080020");
    auto* ring = new CPageElement;
    ring->m_elementType = 129;
    ring->m_rect = CRect(300, 110, 400, 210);
    ring->m_strAddress = QStringLiteral("0x080020");
    CorvaneView* view = openActivePage(*frame, {text, ring});
    ASSERT_NE(view, nullptr);
    CWorkArea& area = view->GetDocument()->m_area;
    fw::CPropertyGridView* grid = frame->m_wndProperties->GetGridView();

    const QString noVp = QStringLiteral(
        "> WARNING:The text \"%1\" names no VP and is not taken: a VP is written as 0x and six hexadecimal digits "
        "(0x080010) or in its area form (4:0x0008); the element keeps its VP");
    const QString tooLarge = QStringLiteral("> WARNING:Value is too large");
    const auto enableVp = [](const CPageElement& e) { return e.m_strAddressEnableVP; };
    const auto title = [](const CPageElement& e) { return e.m_strTitle; };
    const auto side = [](const CPageElement& e) { return QString::number(e.m_rect.Width()); };
    const QByteArray longText = "Pump-5 " + QByteArray(130, 'x');
    const QByteArray cutText = longText.left(127);
    struct Case {
        int element;
        std::initializer_list<int> cell;
        const char* entered;
        bool paste;
        QString line; // printed once; empty: no line at all
        std::function<QString(const CPageElement&)> held;
        const char* holds;
        int boxes = 0; // the boxes of a text the element corrects
    } cases[] = {
        {0, {4, 0}, "abc", false, noVp.arg("abc"), enableVp, "0x080020"},
        {0, {4, 0}, "12", true, noVp.arg("12"), enableVp, "0x080020"},
        {0, {4, 0}, "1:0x8000", false, noVp.arg("1:0x8000"), enableVp, "0x080020"},
        {0, {4, 0}, "6:0x8000", true, noVp.arg("6:0x8000"), enableVp, "0x080020"},
        {0, {4, 0}, "０ｘ０８００１０", false, {}, enableVp, "0x080010"},
        {0, {4, 0}, "４：０ｘ０００４", true, {}, enableVp, "0x080008"},
        {0, {4, 0}, " 0x080030\n", true, {}, enableVp, "0x080030"},
        {0, {3, 0}, "Pump-1\n", true, {}, title, "Pump-1"},
        {0, {3, 0}, "Pump-2\r\n", true, {}, title, "Pump-2"},
        {0, {3, 0}, "Pump-3", false, {}, title, "Pump-3"},
        // Longer than the record keeps: cut, with one box that says so.
        {0, {3, 0}, longText.constData(), false, {}, title, cutText.constData(), 1},
        {1, {0, 4}, "-5", false, tooLarge, side, "100"},
        {1, {0, 4}, "５０", false, {}, side, "50"},
        {1, {0, 4}, " 60\n", true, {}, side, "60"},
    };
    for (const Case& c : cases) {
        const QString entered = QString::fromUtf8(c.entered);
        SCOPED_TRACE(testing::Message() << (c.paste ? "pasted " : "typed ") << entered.toStdString());
        CPageElement* element = area.m_elementTable.GetElementList().at(c.element);
        const int linesBefore = int(CommandsFixture::outputLines(*frame).size());
        const size_t logBefore = user.log.size();
        CMFCPropertyGridProperty* cell = nullptr;
        QWidget* editor = openCellEditor(*frame, view, element, c.cell, &cell);
        ASSERT_NE(editor, nullptr);
        QLineEdit* typing = qobject_cast<QLineEdit*>(editor);
        if (!typing)
            typing = editor->findChild<QLineEdit*>();
        ASSERT_NE(typing, nullptr);
        QWidget* keys = qobject_cast<QAbstractSpinBox*>(editor) ? editor : static_cast<QWidget*>(typing);
        ASSERT_TRUE(keys->hasFocus());
        testsupport::enterText(typing, entered, c.paste, keys);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(keys, &enter);
        settle(200);
        EXPECT_EQ(grid->GetInPlaceEditor(), nullptr);
        const QStringList lines = CommandsFixture::outputLines(*frame).mid(linesBefore);
        EXPECT_EQ(lines, c.line.isEmpty() ? QStringList{} : QStringList{c.line});
        EXPECT_EQ(std::count_if(user.log.begin() + long(logBefore), user.log.end(),
                                [](const QString& shown) { return shown.startsWith("box:"); }),
                  c.boxes);
        EXPECT_EQ(c.held(*element), QString::fromUtf8(c.holds));
        EXPECT_EQ(cell->FormatProperty().left(8), QString::fromUtf8(c.holds).left(8)) << "the row shows what is held";
        if (c.element != 0)
            continue;
        // The module gets what the page shows.
        CPageRecordBuilder builder;
        builder.BuildPage(&area, 0);
        ASSERT_EQ(builder.WritePagesBin(f.dir.path()), 1);
        const pagesbin::File bin = pagesbin::decode(testsupport::readFile(f.dir.path() + "PAGES.BIN"));
        ASSERT_TRUE(bin.ok) << bin.error.toStdString();
        const auto record = std::find_if(bin.records.begin(), bin.records.end(),
                                         [](const pagesbin::Record& r) { return r.type() == 0xE007; });
        ASSERT_NE(record, bin.records.end());
        EXPECT_EQ(record->text(28, 127), element->m_strTitle.toLatin1());
        EXPECT_EQ(record->u32(164), element->m_strAddressEnableVP.mid(2, 6).toUInt(nullptr, 16));
    }

    frame->CloseProjectNoSave();
}

} // namespace properties_pane_window_test

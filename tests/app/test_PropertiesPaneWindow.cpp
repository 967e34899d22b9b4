// The properties pane in the main window on a real X server (Xvfb), in
// English and in Chinese: a click on the page's empty canvas shows the page
// grid, an edit typed into the grid's own editor reaches the page once,
// and an element edit through the grid records one undo step before the
// element changes, which restores it. A picture of each language is kept
// beside the tests.
#include "MainWindowTesting.h"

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
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace properties_pane_window_test {

using testsupport::haveProgram;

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
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots/";
    if (qgetenv("VELQUIN_ON_XVFB").isEmpty()) {
        if (!haveProgram("xvfb-run"))
            GTEST_SKIP() << "xvfb-run is not installed";
        QDir().mkpath(folder);
        for (const char* name : {"properties_pane_en.png", "properties_pane_zh.png"})
            QFile::remove(folder + name);
        const auto r = rerunOnXvfb("PropertiesPaneWindow.OnARealXServer");
        ASSERT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
        EXPECT_GT(QFileInfo(folder + "properties_pane_en.png").size(), 0);
        EXPECT_GT(QFileInfo(folder + "properties_pane_zh.png").size(), 0);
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
        auto* spin = qobject_cast<QSpinBox*>(grid->GetInPlaceEditor());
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
        spin = qobject_cast<QSpinBox*>(grid->GetInPlaceEditor());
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

} // namespace properties_pane_window_test

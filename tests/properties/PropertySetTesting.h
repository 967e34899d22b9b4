#pragma once
// What the tests of the element kinds' property sets share: a pane with
// its grids built and labelled, as a project's creation leaves it, on an
// 800 x 480 screen; the output lines printed and the undo steps recorded
// while a test runs; cells found by their position in the grid (the
// positions the sets promise) or by name; texts given in both languages;
// a cell's editor opened, typed into and its edit ended as a user does.
#include "TestSupport.h"
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "page/ElementType.h"
#include "project/VpAddressForms.h"
#include "fw/ui/PropertyGridView.h"
#include "properties/CPropertiesWnd.h"

#include "GridLayout.h"
#include "KeyboardSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>


namespace settest {

// A text in English and in Chinese.
struct Texts {
    const char* en = nullptr;
    const char* zh = nullptr;
    QString In(int language) const { return QString::fromUtf8(language ? (zh ? zh : en) : en); }
    bool IsSet() const { return en != nullptr; }
};

// How a user ends an edit.
enum class Ending { Enter, Tab, FocusTaken };

using testsupport::typeKeys;

// The edit in `box` ended as the user ends it: Enter, or what the box gets
// as Tab moves the focus on or a click elsewhere takes it.
inline void EndEdit(QWidget* box, Ending ending)
{
    if (ending == Ending::Enter) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        return;
    }
    QFocusEvent out(QEvent::FocusOut, ending == Ending::Tab ? Qt::TabFocusReason : Qt::MouseFocusReason);
    QApplication::sendEvent(box, &out);
}

// The view's editor closed, as after the edit's end has run its course.
inline void CloseEditor(fw::CPropertyGridView& view)
{
    QApplication::processEvents();
    if (view.GetInPlaceEditor())
        view.EndEdit();
    QApplication::processEvents();
}

class SetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theApp.SetOutputSink([this](const QString& line) { lines << line; });
        theApp.m_projectManager.m_nScreenWidth = 800;
        theApp.m_projectManager.m_nScreenHeight = 480;
        theApp.m_projectManager.g_VpDisplayMode = kVpDisplayHex;
        theApp.m_projectManager.m_addressTable.RemoveAll();
        theApp.m_elementLimits = CCorvaneApp::DefaultElementLimits();
        setLanguage(0);
    }
    void TearDown() override
    {
        pane.reset();
        theApp.SetOutputSink({});
        theApp.m_Multilingual.SetLanguage(0);
        theApp.m_editorState.m_nLanguage = 0;
        theApp.m_projectManager.m_pageTable.Reset();
        theApp.m_projectManager.m_addressTable.RemoveAll();
        theApp.m_projectManager.g_VpDisplayMode = kVpDisplayHex;
    }
    // The UI language; the pane's grids are relabelled as a switch does.
    void setLanguage(int language)
    {
        theApp.m_editorState.m_nLanguage = language;
        theApp.m_Multilingual.SetLanguage(language);
        if (pane)
            pane->RelabelAllPropertyGrids();
    }
    // The pane as a new project leaves it: grids built, then labelled.
    CPropertiesWnd& thePane()
    {
        if (!pane) {
            pane = std::make_unique<CPropertiesWnd>(QStringLiteral("Properties"));
            pane->m_recordUndo = [this](CPageElement* e) { undo.push_back(e->Clone()); };
            pane->BuildAllPropertyGrids();
            pane->RelabelAllPropertyGrids();
        }
        return *pane;
    }
    // The cell at a position of the kind's grid: group, then the index
    // within each sub-group.
    CMFCPropertyGridProperty* at(int kind, std::initializer_list<int> path)
    {
        CMFCPropertyGridCtrl* grid = thePane().GridOfKind(kind);
        CMFCPropertyGridProperty* p = nullptr;
        for (int i : path) {
            p = p ? p->GetSubItem(i) : grid->GetProperty(i);
            if (!p)
                return nullptr;
        }
        return p;
    }
    // A user's choice in the cell: one change notification.
    void commit(int kind, std::initializer_list<int> path, const QVariant& value)
    {
        CMFCPropertyGridProperty* p = at(kind, path);
        ASSERT_NE(p, nullptr);
        thePane().GridOfKind(kind)->CommitValue(p, value);
    }
    QString shown(int kind, std::initializer_list<int> path)
    {
        CMFCPropertyGridProperty* p = at(kind, path);
        return p ? p->FormatProperty() : QStringLiteral("<no cell>");
    }
    bool visible(int kind, std::initializer_list<int> path)
    {
        CMFCPropertyGridProperty* p = at(kind, path);
        return p && p->IsVisible();
    }
    bool enabled(int kind, std::initializer_list<int> path)
    {
        CMFCPropertyGridProperty* p = at(kind, path);
        return p && p->IsEnabled();
    }
    // The first cell of the name (or the description) in the kind's grid,
    // at any depth.
    CMFCPropertyGridProperty* named(int kind, const char* name)
    {
        CMFCPropertyGridCtrl* grid = thePane().GridOfKind(kind);
        std::vector<CMFCPropertyGridProperty*> open;
        for (int i = grid->GetPropertyCount() - 1; i >= 0; --i)
            open.push_back(grid->GetProperty(i));
        while (!open.empty()) {
            CMFCPropertyGridProperty* p = open.back();
            open.pop_back();
            if (!p->IsGroup() && (p->GetName() == QLatin1String(name) || p->GetDescription() == QLatin1String(name)))
                return p;
            for (int i = p->GetSubItemsCount() - 1; i >= 0; --i)
                open.push_back(p->GetSubItem(i));
        }
        return nullptr;
    }
    // The cell's editor, opened in a view of the kind's grid as a click on
    // the row opens it.
    QWidget* openEditor(fw::CPropertyGridView& view, int kind, CMFCPropertyGridProperty* cell)
    {
        view.SetGrid(thePane().GridOfKind(kind));
        view.show();
        return view.BeginEdit(cell);
    }
    QStringList layout(int kind, bool states = true) { return testsupport::GridLayout(*thePane().GridOfKind(kind), states); }

    QStringList lines;
    std::unique_ptr<CPropertiesWnd> pane;
    std::vector<std::unique_ptr<CPageElement>> undo;
};

} // namespace settest

// The editable report list: which cells a double-click edits, and how an
// edit ends (Enter, focus loss, a vertical scroll, Escape) and reaches the
// owner's callback and the cell.
#include "ListTesting.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace c_ex_list_ctrl_test {

namespace {

// A shown window with a two-column list of `rows` rows ("a0"/"b0" ...) and
// a line edit that can take the focus.
struct Window {
    // The other two widgets take &top as their parent in the initializer list, so this member has
    // to stand before them; as children they are also deleted with it, which is why they are plain
    // pointers.
    QWidget top;
    CExListCtrl* list;
    QLineEdit* other;
    struct Change {
        int row, column;
        // cellBefore holds what the cell showed while the callback ran, so a test can tell whether
        // the owner was told before or after the cell changed.
        QString text, cellBefore;
    };
    std::vector<Change> changes;

    explicit Window(int rows = 3, bool editLabels = false)
        : list(new CExListCtrl(&top, editLabels)), other(new QLineEdit(&top))
    {
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(list);
        layout->addWidget(other);
        list->InsertColumn(0, "A", 80);
        list->InsertColumn(1, "B", 80);
        // Row r carries the number 100 + r, so a row's number can't be mistaken for its index: row
        // 1 is 101.
        for (int r = 0; r < rows; ++r)
            list->AppendRow({QString("a%1").arg(r), QString("b%1").arg(r)}, 100 + r);
        // The lambda keeps a pointer to this Window, so the object must stay where it was built
        // while the list can still report.
        list->m_pfnChanged = [this](int row, int column, const QString& text) {
            changes.push_back({row, column, text, list->GetItemText(row, column)});
        };
        // The small height lets 40 rows overflow the list, and the window has to be shown and
        // active before the editor's hasFocus() can be true.
        top.resize(240, 200);
        top.show();
        top.activateWindow();
        QApplication::processEvents();
    }
};

} // namespace

TEST(ExListCtrl, OnlyTheAllowedCellsOpenTheEditor)
{
    struct Case {
        const char* name;
        bool on;
        // A -1 in either place leaves that side open: (-1, 1) allows column 1 whatever the row,
        // (1, -1) allows the whole of row 1.
        int row, column;  // EnableEditing
        int clickRow, clickColumn;
        bool opens;
    } cases[] = {
        {"column 1 of any row: column 0 refused", true, -1, 1, 1, 0, false},
        {"column 1 of any row: column 1", true, -1, 1, 2, 1, true},
        {"row 1 only: row 0 refused", true, 1, -1, 0, 1, false},
        {"row 1 only: any column of it", true, 1, -1, 1, 0, true},
        {"editing off", false, -1, -1, 1, 1, false},
        {"off the rows", true, -1, -1, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        w.list->EnableEditing(c.on, c.row, c.column);
        doubleClickCell(*w.list, c.clickRow, c.clickColumn);
        EXPECT_EQ(w.list->IsEditing(), c.opens);
        if (!c.opens)
            continue;
        EXPECT_EQ(w.list->m_nCurRow, c.clickRow);
        EXPECT_EQ(w.list->m_nCurColumn, c.clickColumn);
        CListEdit* edit = w.list->Editor();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), w.list->GetItemText(c.clickRow, c.clickColumn));
        EXPECT_EQ(edit->selectedText(), edit->text()) << "the whole text is selected";
        EXPECT_TRUE(edit->hasFocus());
        // Laid over the cell, 2 pixels higher at the top and the bottom.
        const QRect cell = w.list->visualItemRect(w.list->item(c.clickRow, c.clickColumn));
        EXPECT_EQ(edit->geometry(), cell.adjusted(0, -2, 0, 2));
    }
}

TEST(ExListCtrl, EnterAndFocusLossEndTheEditWithTheTypedText)
{
    for (const bool byEnter : {true, false}) {
        SCOPED_TRACE(byEnter ? "Enter" : "focus loss");
        Window w;
        w.list->EnableEditing(true, -1, 1);
        doubleClickCell(*w.list, 1, 1);
        ASSERT_TRUE(w.list->IsEditing());
        typeIntoEditor(*w.list, "typed");
        if (byEnter)
            pressKey(w.list->Editor(), Qt::Key_Return);
        else
            w.other->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        EXPECT_FALSE(w.list->IsEditing());
        // Exactly one report is wanted. An editor closed by Enter can lose the focus as it goes,
        // and that second event must not report the edit again.
        ASSERT_EQ(w.changes.size(), 1u);
        EXPECT_EQ(w.changes[0].row, 1);
        EXPECT_EQ(w.changes[0].column, 1);
        EXPECT_EQ(w.changes[0].text, "typed");
        EXPECT_EQ(w.changes[0].cellBefore, "b1") << "the callback runs before the cell shows the text";
        EXPECT_EQ(w.list->GetItemText(1, 1), "typed");
        EXPECT_EQ(w.list->GetItemData(1), 101) << "the row keeps its number";
    }
}

TEST(ExListCtrl, AVerticalScrollEndsTheEditFirst)
{
    Window w(40);
    w.list->EnableEditing(true, -1, 1);
    doubleClickCell(*w.list, 0, 1);
    ASSERT_TRUE(w.list->IsEditing());
    typeIntoEditor(*w.list, "kept");
    QScrollBar* bar = w.list->verticalScrollBar();
    // setValue() clamps to the bar's range and signals only a change, so a shorter range would
    // make the scroll below prove less or nothing.
    ASSERT_GT(bar->maximum(), 5);
    bar->setValue(5);
    QApplication::processEvents();
    EXPECT_FALSE(w.list->IsEditing());
    ASSERT_EQ(w.changes.size(), 1u);
    EXPECT_EQ(w.changes[0].text, "kept");
    // The text goes to row 0, where the edit began, although the rows have moved under the
    // editor's place since.
    EXPECT_EQ(w.list->GetItemText(0, 1), "kept");
}

TEST(ExListCtrl, AnUnchangedTextOrEscapeChangesNothing)
{
    Window w;
    w.list->EnableEditing(true, -1, 1);
    doubleClickCell(*w.list, 0, 1);
    pressKey(w.list->Editor(), Qt::Key_Return);
    EXPECT_FALSE(w.list->IsEditing());
    doubleClickCell(*w.list, 2, 1);
    typeIntoEditor(*w.list, "dropped");
    pressKey(w.list->Editor(), Qt::Key_Escape);
    EXPECT_FALSE(w.list->IsEditing());
    EXPECT_TRUE(w.changes.empty());
    EXPECT_EQ(w.list->GetItemText(0, 1), "b0");
    EXPECT_EQ(w.list->GetItemText(2, 1), "b2");
    // The cells stay closed to the list's own editing.
    EXPECT_FALSE(w.list->item(2, 1)->flags() & Qt::ItemIsEditable);
}

TEST(ExListCtrl, AListMadeForLabelEditingEditsColumnZeroThroughItsOwnEditor)
{
    Window w(3, true);
    EXPECT_EQ(w.list->editTriggers(), QAbstractItemView::NoEditTriggers) << "never the view's own editor";
    // These values come from the constructor flag alone, as EnableEditing() isn't called here: any
    // row, column 0.
    EXPECT_EQ(w.list->m_bEditable, 1);
    EXPECT_EQ(w.list->m_nEditRow, -1);
    EXPECT_EQ(w.list->m_nEditColumn, 0);
    doubleClickCell(*w.list, 1, 1);
    EXPECT_FALSE(w.list->IsEditing());
    doubleClickCell(*w.list, 1, 0);
    ASSERT_TRUE(w.list->IsEditing());
    EXPECT_EQ(w.list->Editor()->objectName(), "ListEdit");
    typeIntoEditor(*w.list, "label");
    w.list->EndEdit();
    EXPECT_EQ(w.list->GetItemText(1, 0), "label");
    ASSERT_EQ(w.changes.size(), 1u);
    EXPECT_EQ(w.changes[0].column, 0);
}

TEST(ExListCtrl, RowsKeepTheirNumbersAndTheSelection)
{
    Window w(4);
    EXPECT_EQ(w.list->GetFirstSelectedRow(), -1);
    w.list->selectRow(2);
    EXPECT_EQ(w.list->GetFirstSelectedRow(), 2);
    w.list->DeleteItem(1);
    EXPECT_EQ(w.list->rowCount(), 3);
    // Rows 0 to 3 carry 100 to 103; with row 1 gone, "a2" and its number 102 move up together to
    // index 1.
    EXPECT_EQ(w.list->GetItemData(1), 102);
    EXPECT_EQ(w.list->GetItemText(1, 0), "a2");
    // A press on no row clears the selection.
    QWidget* vp = w.list->viewport();
    // Three rows must leave room under them for this point, and the check on indexAt() stops the
    // test if a row reaches down to it.
    const QPoint below(5, vp->height() - 3);
    ASSERT_FALSE(w.list->indexAt(below).isValid());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(below), QPointF(vp->mapToGlobal(below)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers the press before it returns, so the selection can be read at once; the
    // viewport gets it because an item view takes its mouse events there.
    QApplication::sendEvent(vp, &press);
    EXPECT_EQ(w.list->GetFirstSelectedRow(), -1);
    w.list->DeleteAllItems();
    EXPECT_EQ(w.list->rowCount(), 0);
}

} // namespace c_ex_list_ctrl_test

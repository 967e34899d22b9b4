// The view of a property grid: a row for each visible property, nested as
// the grid nests them and expanded as they are; a row redrawn takes its
// property's state again (disabled, bold, tooltip); the divider between
// the columns is dragged with the mouse, and the width stays.
#include "fw/ui/PropertyGridView.h"

#include "MouseSupport.h"

#include "fw/ui/LongWork.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace property_grid_view_test {

namespace {

using fw::CMFCPropertyGridCtrl;
using fw::CMFCPropertyGridProperty;
using fw::CPropertyGridView;

QStringList texts(const QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0) + "=" + item->child(i)->text(1);
    return out;
}

struct Grid {
    CMFCPropertyGridCtrl grid;
    CMFCPropertyGridProperty* general = new CMFCPropertyGridProperty(QStringLiteral("General"));
    CMFCPropertyGridProperty* name =
        new CMFCPropertyGridProperty(QStringLiteral("Name"), QVariant(QStringLiteral("Key")), "its name");
    CMFCPropertyGridProperty* secret = new CMFCPropertyGridProperty(QStringLiteral("Secret"), QVariant(1));
    CMFCPropertyGridProperty* inner = new CMFCPropertyGridProperty(QStringLiteral("Inner"));
    CMFCPropertyGridProperty* deep = new CMFCPropertyGridProperty(QStringLiteral("Deep"), QVariant(2));
    CMFCPropertyGridProperty* off = new CMFCPropertyGridProperty(QStringLiteral("Off"));
    CMFCPropertyGridProperty* child = new CMFCPropertyGridProperty(QStringLiteral("Child"), QVariant(3));
    CMFCPropertyGridProperty* hidden = new CMFCPropertyGridProperty(QStringLiteral("Hidden"));

    Grid()
    {
        general->AddSubItem(name);
        general->AddSubItem(secret);
        general->AddSubItem(inner);
        inner->AddSubItem(deep);
        off->AddSubItem(child);
        grid.AddProperty(general);
        grid.AddProperty(hidden);
        grid.AddProperty(off);
        secret->Show(false);
        hidden->Show(false);
        inner->Expand(false);
        off->Enable(false);
    }
};

// A drag on the view's rows, at viewport x positions, on the height of the
// first group's first row.
void drag(CPropertyGridView& view, std::initializer_list<int> xs)
{
    const int y = view.visualItemRect(view.topLevelItem(0)->child(0)).center().y();
    QList<QPoint> points;
    for (int x : xs)
        points << QPoint(x, y);
    testsupport::dragWithLeftButton(view.viewport(), points);
}

} // namespace

TEST(PropertyGridView, TheDividerIsDraggedAndTheNameColumnKeepsItsWidth)
{
    Grid g;
    CPropertyGridView view;
    view.resize(400, 300);
    view.show();
    view.SetGrid(&g.grid);
    QApplication::processEvents();
    const int start = view.columnWidth(0);
    ASSERT_EQ(view.columnViewportPosition(1), start);

    // Over the divider the pointer shows that it can be dragged.
    testsupport::hover(view.viewport(), QPoint(start + 1, 5));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::SplitHCursor);

    drag(view, {start + 2, start + 40, start + 82});
    EXPECT_EQ(view.columnWidth(0), start + 80) << "widened by the drag";
    EXPECT_EQ(view.GetInPlaceEditor(), nullptr) << "a press on the divider edits no row";
    drag(view, {start + 79, start + 30});
    EXPECT_EQ(view.columnWidth(0), start + 31);
    // Neither column is dragged away.
    drag(view, {start + 31, 2000});
    EXPECT_GE(view.viewport()->width() - view.columnWidth(0), 20);
    EXPECT_LT(view.columnWidth(0), view.viewport()->width());
    const int widest = view.columnWidth(0);
    drag(view, {widest, -500});
    EXPECT_GE(view.columnWidth(0), 20);
    EXPECT_LT(view.columnWidth(0), 40);

    // A press away from the divider moves nothing.
    drag(view, {150, 250});
    const int set = view.columnWidth(0);
    drag(view, {set + 60, set + 120});
    EXPECT_EQ(view.columnWidth(0), set);

    // Another grid shown, and the first again: the width stays.
    drag(view, {set, 170});
    ASSERT_EQ(view.columnWidth(0), 170);
    CMFCPropertyGridCtrl other;
    other.AddProperty(new CMFCPropertyGridProperty(QStringLiteral("Other"), QVariant(1)));
    view.SetGrid(&other);
    EXPECT_EQ(view.columnWidth(0), 170);
    view.SetGrid(&g.grid);
    EXPECT_EQ(view.columnWidth(0), 170);
    view.SetGrid(nullptr);
}

TEST(PropertyGridView, TheRowsAreTheVisiblePropertiesAsTheGridHasThem)
{
    Grid g;
    CPropertyGridView view;
    view.SetGrid(&g.grid);
    ASSERT_EQ(view.topLevelItemCount(), 2);
    QTreeWidgetItem* general = view.topLevelItem(0);
    QTreeWidgetItem* off = view.topLevelItem(1);
    EXPECT_EQ(general->text(0), "General");
    EXPECT_EQ(off->text(0), "Off");
    EXPECT_EQ(texts(general), (QStringList{"Name=Key", "Inner="}));
    EXPECT_EQ(texts(view.ItemOf(g.inner)), QStringList{"Deep=2"});
    EXPECT_EQ(view.ItemOf(g.secret), nullptr);
    EXPECT_EQ(view.PropertyOf(general->child(0)), g.name);
    EXPECT_TRUE(general->isExpanded());
    EXPECT_FALSE(view.ItemOf(g.inner)->isExpanded());
    EXPECT_TRUE(off->isExpanded());
    // A disabled group's rows are disabled with it.
    EXPECT_TRUE(off->isDisabled());
    EXPECT_TRUE(view.ItemOf(g.child)->isDisabled());
    EXPECT_FALSE(general->isDisabled());
    // Top-level groups are bold; the description is the name's tooltip.
    EXPECT_TRUE(general->font(0).bold());
    EXPECT_TRUE(general->font(1).bold());
    EXPECT_FALSE(view.ItemOf(g.name)->font(0).bold());
    EXPECT_FALSE(view.ItemOf(g.inner)->font(0).bold());
    EXPECT_EQ(view.ItemOf(g.name)->toolTip(0), "its name");
    EXPECT_EQ(view.ItemOf(g.deep)->toolTip(0), "");
    // Shown again: the same rows.
    g.secret->Show(true, false);
    view.SetGrid(&g.grid);
    EXPECT_EQ(texts(view.topLevelItem(0)), (QStringList{"Name=Key", "Secret=1", "Inner="}));
    EXPECT_FALSE(view.ItemOf(g.inner)->isExpanded());
}

TEST(PropertyGridView, ARedrawnRowTakesItsPropertysStateAgain)
{
    Grid g;
    g.grid.MarkModifiedProperties(true);
    CPropertyGridView view;
    view.SetGrid(&g.grid);
    QTreeWidgetItem* name = view.ItemOf(g.name);
    ASSERT_NE(name, nullptr);
    g.name->SetOriginalValue(QStringLiteral("Key"));
    g.name->SetValue(QStringLiteral("Door"));
    EXPECT_EQ(name->text(1), "Door");
    EXPECT_TRUE(name->font(0).bold()) << "modified";
    g.name->SetValue(QStringLiteral("Key"));
    EXPECT_FALSE(name->font(0).bold());
    EXPECT_FALSE(name->font(1).bold());
    g.name->Enable(false);
    EXPECT_TRUE(name->isDisabled());
    g.name->SetDescription(QString());
    g.name->Enable(true);
    EXPECT_FALSE(name->isDisabled());
    EXPECT_EQ(name->toolTip(0), "");
    g.off->Enable(true);
    EXPECT_FALSE(view.ItemOf(g.off)->isDisabled());
    EXPECT_FALSE(view.ItemOf(g.child)->isDisabled());
}

} // namespace property_grid_view_test

namespace property_grid_view_test {

namespace {

// A cell typed into, its edit not ended with Enter.
struct TypedCell {
    CMFCPropertyGridCtrl grid;
    CMFCPropertyGridProperty* cell;
    QWidget window;
    CPropertyGridView* view = new CPropertyGridView(&window);
    QLineEdit* other = new QLineEdit(&window);
    QStringList changes;
    QStringList refusals;

    explicit TypedCell(const QVariant& value) : cell(new CMFCPropertyGridProperty(QStringLiteral("Cell"), value))
    {
        grid.AddProperty(cell);
        grid.SetChangeHandler([this](CMFCPropertyGridCtrl*, CMFCPropertyGridProperty* p) {
            changes << p->GetValue().toString();
        });
        grid.SetRefusalHandler([this](CMFCPropertyGridCtrl*, CMFCPropertyGridProperty*, const QString& typed) {
            refusals << typed;
        });
        view->SetGrid(&grid);
        window.resize(300, 200);
        other->move(0, 180);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    QLineEdit* type(const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(view->BeginEdit(cell));
        if (!edit)
            return nullptr;
        edit->selectAll();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
        return edit;
    }
};

} // namespace

// The focus that long work's box or question takes from a cell typed into
// ends no edit while the work runs: nothing reaches the grid, and the
// editor keeps what was typed. Ending it (as a command does before it
// reads the project) commits the text, or refuses one the cell cannot take
// with its line and says so.
TEST(PropertyGridView, AnEditTheFocusLeavesDuringLongWorkEndsOnlyWhenEnded)
{
    const struct {
        const char* what;
        QVariant value;
        QString typed;
        bool taken;
    } rows[] = {
        {"a text", QVariant(QStringLiteral("old")), QStringLiteral("typed"), true},
        {"a whole number", QVariant(5), QStringLiteral("12"), true},
        {"no number in a number cell", QVariant(5), QStringLiteral("abc"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TypedCell t(row.value);
        QLineEdit* edit = t.type(row.typed);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), edit);
        {
            const fw::LongWork work(nullptr);
            t.other->setFocus();
            QApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), t.other) << "the focus left the editor";
            EXPECT_TRUE(t.changes.isEmpty()) << "committed while the work ran";
            EXPECT_TRUE(t.refusals.isEmpty()) << "refused while the work ran";
        }
        EXPECT_EQ(t.view->GetInPlaceEditor(), edit);
        EXPECT_EQ(edit->text(), row.typed);
        EXPECT_EQ(t.cell->GetValue(), row.value);

        EXPECT_EQ(t.view->FinishEdit(), row.taken);
        EXPECT_EQ(t.view->GetInPlaceEditor(), nullptr);
        if (row.taken) {
            EXPECT_EQ(t.changes, QStringList{row.typed});
            EXPECT_EQ(t.cell->GetValue().toString(), row.typed);
            EXPECT_TRUE(t.refusals.isEmpty());
        } else {
            EXPECT_TRUE(t.changes.isEmpty());
            EXPECT_EQ(t.refusals, QStringList{row.typed}) << "refused once, with its line";
            EXPECT_EQ(t.cell->GetValue(), row.value);
        }
        // Ended once: the focus that leaves it afterwards ends nothing more.
        t.other->setFocus();
        QApplication::processEvents();
        EXPECT_LE(t.changes.size() + t.refusals.size(), 1);
        EXPECT_TRUE(t.view->FinishEdit()) << "nothing left to end";
    }
}

} // namespace property_grid_view_test

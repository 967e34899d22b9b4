// The property grid model without any window: typed values, options,
// the commit-only change notification, rebuilds from the handler, hidden
// rows and the type-ahead of editable lists.
#include "fw/ui/PropertyGrid.h"
#include "properties/CMyComboGridProperty.h"

#include <gtest/gtest.h>

namespace property_grid_model_test {

using fw::CMFCPropertyGridCtrl;
using fw::CMFCPropertyGridProperty;

// SetValue is the program's way to write a value and stays silent; CommitValue is the path of a
// user's edit and calls the change handler. Traced here: 10 to 20 by SetValue gives no call, 20 to
// 30 by CommitValue one, 30 to 30 none.
TEST(PropertyGridModel, ChangeNotificationFiresOnlyOnAUsersCommit)
{
    CMFCPropertyGridCtrl grid(7);
    auto* group = new CMFCPropertyGridProperty(QStringLiteral("General"));
    auto* x = new CMFCPropertyGridProperty(QStringLiteral("X"), QVariant(10), QStringLiteral("x"));
    group->AddSubItem(x);
    grid.AddProperty(group);
    std::vector<std::pair<int, CMFCPropertyGridProperty*>> seen;
    grid.SetChangeHandler([&](CMFCPropertyGridCtrl* g, CMFCPropertyGridProperty* p) { seen.emplace_back(g->GetDlgCtrlID(), p); });

    x->SetValue(20); // code
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(grid.CommitValue(x, 30)); // user
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 7);
    EXPECT_EQ(seen[0].second, x);
    // The same value again is no change.
    grid.CommitValue(x, 30);
    EXPECT_EQ(seen.size(), 1u);
}

// The first value fixes the type. The property starts as the int 0, so the text "42" is converted
// and stored as an int, while "forty" is refused with false and leaves 42 in place.
TEST(PropertyGridModel, ValuesKeepTheirTypeAndModifiedLook)
{
    CMFCPropertyGridProperty p(QStringLiteral("Delay"), QVariant(0));
    EXPECT_TRUE(p.SetValue(QStringLiteral("42")));
    EXPECT_EQ(p.GetValue().metaType().id(), QMetaType::Int);
    EXPECT_EQ(p.GetValue().toInt(), 42);
    EXPECT_FALSE(p.SetValue(QStringLiteral("forty")));
    EXPECT_EQ(p.GetValue().toInt(), 42);
    EXPECT_TRUE(p.IsModified());
    // Modified means different from the original value. Moving the original to 42, the value now
    // held, clears the mark without touching the value.
    p.SetOriginalValue(42);
    EXPECT_FALSE(p.IsModified());
    QVariant v;
    // The whole text must be a number: a letter after the digits fails, a space before them is
    // skipped.
    EXPECT_FALSE(p.ParseValue(QStringLiteral("12a"), &v));
    EXPECT_TRUE(p.ParseValue(QStringLiteral(" 12"), &v));
    EXPECT_EQ(v.toInt(), 12);
}

// Covers a handler that empties the grid it is called from. The edited property is still in use at
// that moment, so its deletion has to wait; an immediate one would leave "changed" dangling.
TEST(PropertyGridModel, HandlerMayRebuildTheGridWhileNotified)
{
    CMFCPropertyGridCtrl grid(3);
    auto* p = new CMFCPropertyGridProperty(QStringLiteral("Name"), QStringLiteral("a"));
    grid.AddProperty(p);
    QString nameSeenAfterRebuild;
    grid.SetChangeHandler([&](CMFCPropertyGridCtrl* g, CMFCPropertyGridProperty* changed) {
        g->RemoveAll();
        g->AddProperty(new CMFCPropertyGridProperty(QStringLiteral("Other"), QStringLiteral("b")));
        // The changed property stays usable until the handler returns.
        nameSeenAfterRebuild = changed->GetName();
        EXPECT_FALSE(g->Contains(changed));
    });
    EXPECT_TRUE(grid.CommitValue(p, QStringLiteral("z")));
    EXPECT_EQ(nameSeenAfterRebuild, "Name");
    ASSERT_EQ(grid.GetPropertyCount(), 1);
    EXPECT_EQ(grid.GetProperty(0)->GetName(), "Other");
    // A property that left the grid takes no commits.
    auto* orphan = new CMFCPropertyGridProperty(QStringLiteral("Loose"), QStringLiteral("c"));
    EXPECT_FALSE(grid.CommitValue(orphan, QStringLiteral("d")));
    // No grid or group ever owned this one, so the test has to delete it.
    delete orphan;
}

TEST(PropertyGridModel, OptionsAreAddedOnceListOnlyAgainstFreeText)
{
    CMyComboGridProperty combo(QStringLiteral("Target"), QStringLiteral("None"), QString(), 5);
    EXPECT_FALSE(combo.IsAllowEdit()); // a pure list until a builder allows typing
    EXPECT_TRUE(combo.AddOption(QStringLiteral("None")));
    EXPECT_FALSE(combo.AddOption(QStringLiteral("None")));
    EXPECT_TRUE(combo.AddOption(QStringLiteral("PG0001")));
    EXPECT_EQ(combo.GetOptionCount(), 2);
    EXPECT_EQ(combo.GetData(), 5u);
    combo.AllowEdit(true);
    EXPECT_TRUE(combo.IsAllowEdit());
    combo.RemoveAllOptions();
    EXPECT_EQ(combo.GetOptionCount(), 0);
    // Clearing must also forget which texts were taken, or "None" would be refused here as a
    // duplicate.
    EXPECT_TRUE(combo.AddOption(QStringLiteral("None")));
}

// Indices count hidden rows too. With rows 2 and 3 hidden, index 4 is still "row4" and the count
// stays 9, so fixed cell paths survive hiding.
TEST(PropertyGridModel, HidingAndShowingRowsKeepsSubItemIndices)
{
    CMFCPropertyGridProperty group(QStringLiteral("Attributes"));
    for (int i = 0; i < 9; ++i)
        group.AddSubItem(new CMFCPropertyGridProperty(QStringLiteral("row%1").arg(i), QVariant(i)));
    group.GetSubItem(2)->Show(false);
    group.GetSubItem(3)->Show(false);
    EXPECT_EQ(group.GetSubItemsCount(), 9);
    EXPECT_EQ(group.GetSubItem(4)->GetName(), "row4");
    EXPECT_FALSE(group.GetSubItem(2)->IsVisible());
    group.GetSubItem(2)->Show(true);
    EXPECT_EQ(group.GetSubItem(2)->GetName(), "row2");
    EXPECT_TRUE(group.GetSubItem(2)->IsVisible());
    EXPECT_EQ(group.GetSubItem(8)->GetParent(), &group);
    EXPECT_EQ(group.GetSubItem(9), nullptr);
    EXPECT_EQ(group.GetSubItem(-1), nullptr);
}

// The filter matches the typed text anywhere in an item and ignores case: "one" finds "None", "ke"
// finds both keyboards. A text without a match shows the whole list with no selection (-1); an
// empty text shows it with the first item selected.
TEST(PropertyGridModel, TypeAheadFiltersEditableLists)
{
    const QStringList items = {QStringLiteral("Keyboard Number"), QStringLiteral("PIP Keyboard"), QStringLiteral("None")};
    struct Case {
        const char* typed;
        QStringList shown;
        int selected;
    } cases[] = {
        {"ke", {QStringLiteral("Keyboard Number"), QStringLiteral("PIP Keyboard")}, 0},
        {"KE", {QStringLiteral("Keyboard Number"), QStringLiteral("PIP Keyboard")}, 0},
        {"zz", items, -1},
        {"", items, 0},
        {"one", {QStringLiteral("None")}, 0},
    };
    for (const Case& c : cases) {
        // 99 is neither an index of the list nor -1, so a filter that leaves the output unwritten
        // fails the test.
        int selected = 99;
        EXPECT_EQ(fw::FilterTypeAhead(items, QString::fromLatin1(c.typed), &selected), c.shown) << c.typed;
        EXPECT_EQ(selected, c.selected) << c.typed;
    }
}

// Colours are held with red in the lowest byte, so 0x0000FF is pure red. 0x336699 splits into red
// 0x99 = 153, green 0x66 = 102 and blue 0x33 = 51.
TEST(PropertyGridModel, ColourCellShowsRedGreenBlue)
{
    CMyPropertyGridColorProperty colour(QStringLiteral("Color"), 0x0000FF, nullptr, QStringLiteral("d"));
    EXPECT_EQ(colour.FormatProperty(), "255, 0, 0");
    colour.SetColor(0x336699);
    EXPECT_EQ(colour.FormatProperty(), "153, 102, 51");
    colour.EnableAutomaticButton(QStringLiteral("Default"), 0x00F0F0F0);
    // The automatic colour is a marker; the cell shows the colour given to the automatic button,
    // three times 0xF0 = 240.
    colour.SetColor(fw::CMFCPropertyGridColorProperty::kAutomatic);
    EXPECT_EQ(colour.FormatProperty(), "240, 240, 240");
    QVariant v;
    EXPECT_TRUE(colour.ParseValue(QStringLiteral("1, 2, 3"), &v));
    EXPECT_EQ(v.toUInt(), 0x030201u);
    EXPECT_FALSE(colour.ParseValue(QStringLiteral("1, 2, 300"), &v));
}

// The search goes into sub-items unless its second argument is false; then 42, which only the
// sub-item carries, is not found.
TEST(PropertyGridModel, FindItemByDataSearchesSubItems)
{
    CMFCPropertyGridCtrl grid;
    auto* g = new CMFCPropertyGridProperty(QStringLiteral("G"), 1);
    auto* s = new CMFCPropertyGridProperty(QStringLiteral("S"), QVariant(0), QString(), 42);
    g->AddSubItem(s);
    grid.AddProperty(g);
    EXPECT_EQ(grid.FindItemByData(42), s);
    EXPECT_EQ(grid.FindItemByData(42, false), nullptr);
    EXPECT_EQ(grid.FindItemByData(1), g);
    // s joined g before g had a grid, so the owner has to reach sub-items that are already
    // attached.
    EXPECT_EQ(s->GetOwner(), &grid);
}

TEST(PropertyGridModel, OneSubItemRemovedWhileNotifiedStaysUsableUntilTheHandlerReturns)
{
    CMFCPropertyGridCtrl grid(3);
    auto* group = new CMFCPropertyGridProperty(QStringLiteral("Attributes"));
    auto* keep = new CMFCPropertyGridProperty(QStringLiteral("Min Value"), QStringLiteral("0"));
    auto* gone = new CMFCPropertyGridProperty(QStringLiteral("Bit Position"), QVariant(3));
    group->AddSubItem(keep);
    group->AddSubItem(gone);
    grid.AddProperty(group);
    gone->SetKey(41);
    EXPECT_EQ(grid.FindItemByKey(41), gone);
    EXPECT_EQ(grid.FindItemByKey(40), nullptr);
    std::vector<QString> order;
    grid.SetChangeHandler([&](CMFCPropertyGridCtrl* g, CMFCPropertyGridProperty* changed) {
        // Queued before the handler does its work, yet run after it: the order recorded is
        // "handler", then "after".
        g->RunAfterNotification([&] { order.push_back(QStringLiteral("after")); });
        EXPECT_TRUE(group->RemoveSubItem(changed));
        // Out of the grid, but not yet deleted.
        EXPECT_FALSE(g->Contains(changed));
        EXPECT_EQ(changed->GetName(), "Bit Position");
        // The new value is stored before the handler is called, so 5 is seen here and no longer 3.
        EXPECT_EQ(changed->GetValue(), QVariant(5));
        order.push_back(QStringLiteral("handler"));
    });
    EXPECT_TRUE(grid.CommitValue(gone, 5));
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("handler"), QStringLiteral("after")}));
    ASSERT_EQ(group->GetSubItemsCount(), 1);
    EXPECT_EQ(group->GetSubItem(0), keep);
    EXPECT_EQ(grid.FindItemByKey(41), nullptr);
    // Outside a notification the task runs at once and a removal deletes.
    bool ran = false;
    grid.RunAfterNotification([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(group->RemoveSubItem(keep));
    // keep is gone by now, so the group may only compare the address and must not read through it.
    EXPECT_FALSE(group->RemoveSubItem(keep));
    EXPECT_EQ(group->GetSubItemsCount(), 0);
}

} // namespace property_grid_model_test

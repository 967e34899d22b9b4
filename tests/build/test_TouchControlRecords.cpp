// The touch controls edited through their property sets, as a user edits
// them in the properties pane, and then compiled: each record holds what
// the edits stored, at the offsets of the record tables.
#include "RecordFixture.h"

#include "fw/ui/PropertyGrid.h"
#include "properties/CPropertiesWnd.h"

#include <initializer_list>

namespace touch_control_records_test {

using namespace pagesbin_test;

namespace {

// The pane with its grids as a new project leaves them.
struct Pane {
    // Declared ahead of the constructor's work: the grids are built and labelled inside this
    // window, and they stay with it for the life of the Pane.
    CPropertiesWnd wnd{QStringLiteral("Properties")};
    // Language 0 is set before the labels are made, because the tests commit choices by their
    // English text, such as "Relative" or "Up Action". The undo hook becomes a function that does
    // nothing, so edits run without an undo history.
    Pane()
    {
        theApp.m_Multilingual.SetLanguage(0);
        wnd.m_recordUndo = [](CPageElement*) {};
        wnd.BuildAllPropertyGrids();
        wnd.RelabelAllPropertyGrids();
    }
    // The element shown and one cell of its grid changed to `value`.
    void edit(CPageElement& e, std::initializer_list<int> path, const QVariant& value)
    {
        // The element has to be shown first, so that the grid of its kind stands for this element
        // when the cell is committed.
        wnd.ShowElementProperties(e.m_elementType, &e);
        CMFCPropertyGridCtrl* grid = wnd.GridOfKind(e.m_elementType);
        CMFCPropertyGridProperty* p = nullptr;
        // The first index picks a top-level property of the grid and the later ones go down
        // through sub-items: {3, 0, 1} is property 3, its sub-item 0, then that one's sub-item 1.
        for (int i : path)
            p = p ? p->GetSubItem(i) : grid->GetProperty(i);
        // A fatal assertion in a helper ends only the helper; the calling test goes on with its
        // next edit.
        ASSERT_NE(p, nullptr);
        // A placeholder goes in first, "-" for a text cell and -99 for others. None of the edits
        // below uses these values, so a commit is a change even where the wanted value equals the
        // cell's default.
        p->SetValue(p->GetValue().metaType().id() == QMetaType::QString ? QVariant(QStringLiteral("-"))
                                                                        : QVariant(-99));
        grid->CommitValue(p, value);
    }
};

// Gives the first record of the type, or null if there is none, so it suits pages with one element
// of a kind. The pointer leads into `f`, which must outlive it.
const pagesbin::Record* recordOf(const pagesbin::File& f, uint16_t type)
{
    for (const pagesbin::Record& r : f.records)
        if (r.type() == type)
            return &r;
    return nullptr;
}

} // namespace

// All seven elements are edited first and compiled in one go, then their records are checked in
// the order of creation. The numbers 1 to 7 given to add() return as the last argument of
// expectHead(), which ties a record to its element.
TEST_F(PageRecordBuilderTest, TouchControlsEditedThroughTheirSetsCompileToTheirRecords)
{
    Pane pane;
    p.NewVpN16();
    p.NewVpN16();
    const QString vp = p.GetVpN16List()[0]->GetName();
    const QString enable = p.GetVpN16List()[1]->GetName();
    // Only the first eight characters are the address; a name may carry more text after them. Base
    // 16 accepts the 0x prefix, so "0x020000" would give 131072.
    const uint32_t vpNumber = vp.left(8).toUInt(nullptr, 16);
    const uint32_t enableNumber = enable.left(8).toUInt(nullptr, 16);
    // Entries 1 and 2 are read next, so fewer than three pages must end the test here.
    ASSERT_GE(p.GetPageList().size(), 3);
    const QString left = p.GetPageList()[1]->GetName();
    const QString right = p.GetPageList()[2]->GetName();
    const QString T = QStringLiteral("True");

    CWorkArea& area = page();
    CPageElement& slider = add(area, 128, 1);
    pane.edit(slider, {1, 0}, QStringLiteral("Relative"));
    pane.edit(slider, {1, 1}, QStringLiteral("Vertical"));
    pane.edit(slider, {2, 1}, vp);
    pane.edit(slider, {2, 2}, -5);
    pane.edit(slider, {2, 3}, 500);
    pane.edit(slider, {3, 0, 1}, T);
    pane.edit(slider, {3, 1, 2}, T);
    pane.edit(slider, {4, 0}, enable);

    CPageElement& ring = add(area, 129, 2);
    // Makes the ring's square 40 wide, which sets the centre and the largest radius expected
    // below.
    pane.edit(ring, {0, 4}, 40);
    pane.edit(ring, {1, 1}, QStringLiteral("Clockwise"));
    pane.edit(ring, {1, 2}, 30);
    pane.edit(ring, {1, 3}, 10);
    pane.edit(ring, {1, 4}, 90);
    pane.edit(ring, {1, 5}, 180);

    CPageElement& repeat = add(area, 130, 3);
    pane.edit(repeat, {1, 0}, QStringLiteral("Inverse Color"));
    pane.edit(repeat, {2, 0}, QStringLiteral("Up Action"));
    pane.edit(repeat, {2, 1}, 800);
    pane.edit(repeat, {2, 2, 0}, 250);
    pane.edit(repeat, {2, 2, 1}, 30);
    pane.edit(repeat, {2, 3, 0}, 7);
    pane.edit(repeat, {4, 0}, T);
    pane.edit(repeat, {4, 6}, T);

    CPageElement& toggle = add(area, 131, 4);
    pane.edit(toggle, {1, 0}, QStringLiteral("Up Action"));
    pane.edit(toggle, {2, 1}, vp);
    pane.edit(toggle, {2, 2}, 40);
    pane.edit(toggle, {2, 3}, QStringLiteral("Show Cropped BgImg"));
    pane.edit(toggle, {3, 1, 0}, T);

    CPageElement& drag = add(area, 132, 5, {0, 0, 800, 480});
    // Deliberately above 32767, the largest value the record is expected to hold.
    pane.edit(drag, {1, 0}, 40000);
    pane.edit(drag, {2, 0}, left);
    pane.edit(drag, {2, 1}, right);
    pane.edit(drag, {3, 0}, QStringLiteral("Target Page ID"));

    CPageElement& slider2 = add(area, 133, 6);
    pane.edit(slider2, {1, 0}, QStringLiteral("Vertical"));
    pane.edit(slider2, {1, 1}, -250);

    CPageElement& ring2 = add(area, 134, 7);
    pane.edit(ring2, {1, 0}, 1500);
    pane.edit(ring2, {3, 0, 0}, T);
    pane.edit(ring2, {4, 0}, enable);
    // Takes the last element off the pane before the page is built.
    pane.wnd.ShowElementProperties(0, nullptr);

    builder.BuildPage(&area, 1);
    const pagesbin::File f = write();

    const pagesbin::Record* s = recordOf(f, PRT_TPK_SLIDER);
    ASSERT_NE(s, nullptr);
    expectHead(*s, PRT_TPK_SLIDER, 64, 1, 1);
    expectGeometry(*s);
    EXPECT_EQ(s->u32(28), enableNumber);
    EXPECT_EQ(s->u32(32), 0xFFFFFFFFu) << "no status VP";
    EXPECT_EQ(s->u32(36), vpNumber);
    // The lower limit is negative, so the 64-bit field has to keep its sign.
    EXPECT_EQ(s->i64(40), -5);
    EXPECT_EQ(s->i64(48), 500);
    // Two byte-sized settings compared as one 16-bit value: both must be 1.
    EXPECT_EQ(s->u16(56), 0x0101);
    // The ticked sub-item's index gives the bit: sub-item 1 of {3, 0} is 1 << 1 = 2, and sub-item
    // 2 of {3, 1} is 1 << 2 = 4.
    EXPECT_EQ(s->u8(58), 2);
    EXPECT_EQ(s->u8(59), 4);

    const pagesbin::Record* r = recordOf(f, PRT_TPK_RING);
    ASSERT_NE(r, nullptr);
    expectHead(*r, PRT_TPK_RING, 72, 1, 2);
    EXPECT_EQ(r->i16(16), 30) << "centre of the 40 x 40 square at (10, 20)";
    EXPECT_EQ(r->i16(18), 40);
    EXPECT_EQ(r->u16(20), 40);
    EXPECT_EQ(r->u16(22), 40);
    EXPECT_EQ(r->u16(56), 1);
    EXPECT_EQ(r->u16(60), 10) << "internal radius";
    // Half of the 40 wide square is 20, and the radius stops one short of it at 19, although 30
    // was entered.
    EXPECT_EQ(r->u16(62), 19) << "external radius within the square";
    EXPECT_EQ(r->i16(64), 900);
    // The entered 90 and 180 come out as 900 and 2700. That fits tenths of a degree with the
    // second angle counted on from the first: (90 + 180) * 10.
    EXPECT_EQ(r->i16(66), 2700);

    const pagesbin::Record* rp = recordOf(f, PRT_TPK_REPEAT);
    ASSERT_NE(rp, nullptr);
    expectHead(*rp, PRT_TPK_REPEAT, 88, 1, 3);
    EXPECT_EQ(rp->u16(56), 0) << "up action";
    EXPECT_EQ(rp->u16(58), 1) << "inverse colour";
    EXPECT_EQ(rp->u8(60), 1);
    EXPECT_EQ(rp->u8(61), 0x20);
    EXPECT_EQ(rp->u16(62), 0) << "no pressed icon";
    EXPECT_EQ(rp->u16(66), 800);
    EXPECT_EQ(rp->u16(68), 250);
    // The short press value came from {2, 3, 0} and the long press value from {2, 2, 1}, the
    // reverse of their order in the record. The distinct numbers 7 and 30 would show a swap.
    EXPECT_EQ(rp->i64(72), 7) << "short press";
    EXPECT_EQ(rp->i64(80), 30) << "long press";

    const pagesbin::Record* t = recordOf(f, PRT_TPK_TOGGLE);
    ASSERT_NE(t, nullptr);
    expectHead(*t, PRT_TPK_TOGGLE, 52, 1, 4);
    EXPECT_EQ(t->u32(36), vpNumber);
    EXPECT_EQ(t->u16(40), 0) << "up action";
    // The picture effect goes into the Bit Icon record before it; the
    // toggle's own record carries none.
    EXPECT_EQ(toggle.m_uPressType, 3);
    EXPECT_NE(recordOf(f, PRT_BIT_ICON), nullptr);
    EXPECT_EQ(t->u16(42), 0);
    EXPECT_EQ(t->u8(45), 1);
    // Bit 40 was entered, but a 16-bit VP ends at bit 15, so the record holds 15.
    EXPECT_EQ(t->u16(48), 15) << "the bit within the 16-bit VP";

    const pagesbin::Record* d = recordOf(f, PRT_TPK_DRAG);
    ASSERT_NE(d, nullptr);
    expectHead(*d, PRT_TPK_DRAG, 36, 1, 5);
    EXPECT_EQ(d->u16(16), 1);
    // The pages were chosen by name from entries 1 and 2 of the page list; the record stores them
    // as numbers.
    EXPECT_EQ(d->u16(28), 1) << "left page";
    EXPECT_EQ(d->u16(30), 2) << "right page";
    EXPECT_EQ(d->u16(32), 32767) << "the threshold within its range";
    EXPECT_EQ(d->u8(34), 1);

    const pagesbin::Record* s2 = recordOf(f, PRT_TPK_SLIDER2);
    ASSERT_NE(s2, nullptr);
    expectHead(*s2, PRT_TPK_SLIDER2, 88, 1, 6);
    EXPECT_EQ(s2->i32(48), 1) << "vertical";
    EXPECT_EQ(s2->i64(64), -250) << "gain";

    const pagesbin::Record* r2 = recordOf(f, PRT_TPK_RING2);
    ASSERT_NE(r2, nullptr);
    expectHead(*r2, PRT_TPK_RING2, 80, 1, 7);
    EXPECT_EQ(r2->u32(20), enableNumber);
    EXPECT_EQ(r2->i64(56), 1500);
    EXPECT_EQ(r2->u8(72), 1);
}

} // namespace touch_control_records_test

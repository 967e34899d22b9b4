/*
 * Exercises the element table of a page: how many elements of a kind it admits, which numbers it
 * hands out, and how it stores its counters, orders its elements and switches their visibility.
 * Most tests put elements in through the fixture's add(), which asks for a number first and
 * appends the element only if it got one. The limits live in the global application object, so the
 * fixture restores the defaults around each test. Changes of order are observed through the
 * modification count of the fake page services.
 */
#include "canvas/CElementTable.h"

#include "../page/FakePageServices.h"
#include "app/core/CCorvaneApp.h"

#include <gtest/gtest.h>

namespace c_element_table_test {

namespace {

class ElementTable : public ::testing::Test {
protected:
    // The limits are shared by the whole process, so a test must not depend on what ran before it.
    void SetUp() override { theApp.m_elementLimits = CCorvaneApp::DefaultElementLimits(); }
    // Drops a limit that a test has raised, such as the 300 below, before other tests of the
    // program see it.
    void TearDown() override { theApp.m_elementLimits = CCorvaneApp::DefaultElementLimits(); }

    // Creates an element the way the canvas does: limit test and number
    // first, then the element joins the table.
    CPageElement* add(int kind)
    {
        // A negative number means refusal, at a full limit or for a kind without numbers. The null
        // returned then is what EXPECT_FALSE(add(...)) looks for.
        const int id = table.AllocateElementId(kind);
        if (id < 0)
            return nullptr;
        auto* e = new CPageElement;
        e->m_elementType = kind;
        e->m_elementID = id;
        table.GetElementList().append(e);
        return e;
    }

    // Declared before the table, so it is constructed first and destroyed last.
    FakePageServices project;
    CElementTable table;
};

} // namespace

TEST_F(ElementTable, TouchKeyFamilySharesOneLimit)
{
    const int family[] = {100, 128, 129, 130, 131, 136};
    // The six kinds take turns until 256 elements exist, so no single kind reaches 256 by itself;
    // only a common count can fill the limit.
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(add(family[i % 6])) << i;
    // Kinds 132, 133 and 134 are refused too, although none of them is on the page: the common
    // limit binds them besides their own small ones.
    for (int kind : {100, 128, 129, 130, 131, 132, 133, 134, 136})
        EXPECT_FALSE(table.CanAddElement(kind)) << kind;
    // Other kinds have limits of their own.
    EXPECT_TRUE(table.CanAddElement(123));
    EXPECT_TRUE(table.CanAddElement(101));

    // A raised limit from config.ini applies at once.
    theApp.m_elementLimits[kLimitTouchKey] = 300;
    EXPECT_TRUE(table.CanAddElement(100));
}

TEST_F(ElementTable, FewOfTheTwoFingerAndDragKinds)
{
    // One element of 132, two of 133 and one of 134 fit, far below the limit of 256 they share
    // with the touch keys.
    ASSERT_TRUE(add(132));
    EXPECT_FALSE(add(132));
    ASSERT_TRUE(add(133));
    ASSERT_TRUE(add(133));
    EXPECT_FALSE(add(133));
    ASSERT_TRUE(add(134));
    EXPECT_FALSE(add(134));
}

TEST_F(ElementTable, PerKindLimits)
{
    struct Case {
        int kind;
        int limit;
    };
    for (const Case& c : {Case{123, 64}, Case{101, 128}, Case{103, 120}, Case{102, 128}, Case{109, 8},
                          Case{107, 32}, Case{106, 128}, Case{105, 8}, Case{104, 8}, Case{120, 32}, Case{121, 64},
                          Case{122, 32}, Case{124, 8}, Case{125, 64}, Case{118, 8}, Case{126, 8}, Case{127, 8},
                          Case{135, 8}}) {
        // A fresh table for each case keeps the counts of the kinds apart.
        CElementTable t;
        for (int i = 0; i < c.limit; ++i) {
            ASSERT_TRUE(t.CanAddElement(c.kind)) << c.kind << " " << i;
            // The elements are appended without asking for a number. The limit therefore has to
            // come from counting the list, and the allocation below fails although no number was
            // ever taken.
            auto* e = new CPageElement;
            e->m_elementType = c.kind;
            t.GetElementList().append(e);
        }
        EXPECT_FALSE(t.CanAddElement(c.kind)) << c.kind;
        EXPECT_EQ(t.AllocateElementId(c.kind), -1) << c.kind;
    }
    // An RTC Tachometer counts against its own limit, not the clocks'.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(add(104));
    // The eight elements of kind 104 have filled that kind's limit of 8, yet one of 135 still
    // fits.
    EXPECT_TRUE(add(135));
}

TEST_F(ElementTable, NumbersWithinKindGroups)
{
    EXPECT_EQ(add(100)->m_elementID, 0);
    CPageElement* ring = add(129);
    EXPECT_EQ(ring->m_elementID, 1);
    EXPECT_EQ(add(101)->m_elementID, 0); // another group starts at 0
    // The number of a deleted element is handed out first.
    table.ReleaseElementId(100, 0);
    // Number 0 was released under kind 100 and goes to kind 136, as both draw on one group. The
    // first key is still in the list with that number: releasing does not look at the elements.
    EXPECT_EQ(add(136)->m_elementID, 0);
    // With the free list empty again, the counter goes on after 0 and 1.
    EXPECT_EQ(add(100)->m_elementID, 2);
    // Kinds without numbers.
    for (int kind : {0, 108, 113, 114, 220, 119, 999}) {
        EXPECT_EQ(table.AllocateElementId(kind), -1) << kind;
        // A release for such a kind still reports 1, with nothing to give back.
        EXPECT_EQ(table.ReleaseElementId(kind, 3), 1);
    }
    // A reserved number leaves the free list; the counter stays.
    table.ReleaseElementId(101, 0);
    // The number comes first here and the kind second, the reverse of ReleaseElementId().
    table.ReserveElementId(0, 101);
    // Had 0 stayed on the free list, it would be handed out again here.
    EXPECT_EQ(table.AllocateElementId(101), 1);
}

TEST_F(ElementTable, FactoriesOfOlderVersionsAreNotRead)
{
    CElementTable source;
    // Gives each slot a different counter, so that a shifted or skipped slot would show after
    // loading.
    for (int slot = 0; slot < CElementTable::kFactoryCount; ++slot)
        source.Factory(slot).RaiseNext(slot + 2);
    CArchive out(300);
    source.Serialize(out);
    // Version 300 stores and reads the slots 0 to 13 only.
    EXPECT_EQ(out.Data().size(), 2 * 4 + 14 * 6);

    CArchive in(out.Data(), 300);
    CElementTable loaded;
    loaded.Serialize(in);
    // Reaching the exact end shows that the reader takes as many slots as the writer stored.
    ASSERT_TRUE(in.IsOk() && in.AtEnd()) << in.ErrorString().toStdString();
    // Slot 13 was raised with 15, and the next number is one above that. Slot 14 was not stored
    // and keeps the 0 of a new table.
    EXPECT_EQ(loaded.Factory(13).GetNext(), 16);
    EXPECT_EQ(loaded.Factory(14).GetNext(), 0);
    EXPECT_EQ(loaded.AllocateElementId(124), 0); // the next Timer gets 0
}

TEST_F(ElementTable, PageFunctions)
{
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(table.AddPageFunction(), i);
    EXPECT_EQ(table.AddPageFunction(), -1);
    EXPECT_EQ(table.GetPageFunctions().size(), 64);
    EXPECT_EQ(table.FindPageFunction(7)->m_strName, "Function7");
    EXPECT_EQ(table.RemovePageFunction(5), 1);
    EXPECT_EQ(table.RemovePageFunction(5), 0);
    EXPECT_EQ(table.FindPageFunction(5), nullptr);
    // The freed number 5 is used again, although the 64 functions had run up to 63.
    EXPECT_EQ(table.AddPageFunction(), 5);
    EXPECT_EQ(table.CountElements(0), 0); // page functions are no elements
}

TEST_F(ElementTable, CountsOrderAndVisibility)
{
    CPageElement* key = add(100);
    CPageElement* slider = add(128);
    CPageElement* text = add(101);
    CPageElement* toggle = add(136);
    // Kind 0 counts all elements; a real kind counts just itself, so the slider is not among the
    // 100s despite the shared limit.
    EXPECT_EQ(table.CountElements(0), 4);
    EXPECT_EQ(table.CountElements(100), 1);

    table.MoveToTop(text);
    EXPECT_EQ(table.GetElementList().last(), text);
    table.MoveToBottom(toggle);
    EXPECT_EQ(table.GetElementList().first(), toggle);
    project.modifiedMarks = 0;
    table.MoveToTop(text); // already on top: still marks the project
    EXPECT_EQ(project.modifiedMarks, 1);
    CPageElement stranger;
    // An element outside the list is ignored, and the project is not marked.
    table.MoveToTop(&stranger);
    EXPECT_EQ(project.modifiedMarks, 1);

    // Kind 100 stands for its whole family here: the slider and the toggle stay visible with the
    // key.
    table.ShowOnlyKind(100);
    EXPECT_EQ(key->m_bVisible, 1);
    EXPECT_EQ(slider->m_bVisible, 1);
    EXPECT_EQ(toggle->m_bVisible, 1);
    EXPECT_EQ(text->m_bVisible, 0);
    // The three touch controls are what this hides; the text was hidden already.
    table.HideKind(2);
    for (CPageElement* e : table.GetElementList())
        EXPECT_EQ(e->m_bVisible, 0);
    table.ShowOnlyKind(101);
    EXPECT_EQ(text->m_bVisible, 1);
    EXPECT_EQ(key->m_bVisible, 0);

    key->m_bSelected = 1;
    slider->m_bSelected = 1;
    // The key is hidden at this point and still counts as selected.
    EXPECT_EQ(table.GetSelectedCount(), 2);
    EXPECT_EQ(table.GetFirstSelected(), key); // order: toggle, key, slider, text
}

TEST_F(ElementTable, PopUpChildrenFollowTheirSelectedOwner)
{
    CPageElement* key = add(100);
    key->m_bPIPAlive = 1;
    key->m_bSelected = 1;
    // Title, window and tip start with different m_uValue settings, because that value decides
    // whether a child follows its owner. The key takes ownership of the children.
    for (auto [type, value] : {std::pair{113, 2}, std::pair{114, 0}, std::pair{220, 1}}) {
        auto child = std::make_unique<CPageElement>();
        child->m_elementType = type;
        child->m_uValue = value;
        if (type == 113)
            key->SetPipTitle(std::move(child));
        else if (type == 114)
            key->SetPipWindow(std::move(child));
        else
            key->SetPipTip(std::move(child));
    }
    table.ShowElementVisible(key, true);
    EXPECT_EQ(key->PipWindow()->m_bVisible, 1);
    EXPECT_EQ(key->PipTitle()->m_bVisible, 0); // a menu's title stays hidden
    EXPECT_EQ(key->PipTip()->m_bVisible, 0);
    // With 5 in place of 2 and 1, the title and the tip now appear with their owner, as the window
    // did from the start.
    key->PipTitle()->m_uValue = 5;
    key->PipTip()->m_uValue = 5;
    table.ShowElementVisible(key, true);
    EXPECT_EQ(key->PipTitle()->m_bVisible, 1);
    EXPECT_EQ(key->PipTip()->m_bVisible, 1);
    table.ShowElementVisible(key, false);
    EXPECT_EQ(key->PipWindow()->m_bVisible, 0);
    EXPECT_EQ(key->PipTip()->m_bVisible, 0);
}

} // namespace c_element_table_test

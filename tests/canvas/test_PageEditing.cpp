// Editing a page without any window: creation with the tools and their
// defaults, deletion and paste, undo and redo with their groups and the
// record cap, the private clipboard blocks, selection walks, group drags,
// alignment and the reference picker.
#include "CanvasTesting.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CClipboardTransfer.h"
#include "canvas/CWorkArea.h"
#include "page/CPageServices.h"
#include "project/CProjectConfig.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace page_editing_test {

namespace {

using canvastesting::Screen;

// The zoom is fixed at 1, so page and view coordinates are the same numbers throughout these
// tests.
struct MainWindow : canvastesting::MainWindow {
    std::vector<QString> messages;
    void ShowMessage(const QString& text) override { messages.push_back(text); }
    float GetZoom() const override { return 1.0f; }
};

struct Canvas : canvastesting::Canvas {
    // Stands for the user's choice: it sees the offered rectangles, may fill in the picked one,
    // and returns -1 for Escape.
    std::function<int(const std::vector<CRect>&, CRect&)> picker;
    int PickReferenceRectangle(const std::vector<CRect>& candidates, CRect& picked) override
    {
        return picker ? picker(candidates, picked) : -1;
    }
};

// A page of the screen's size on a recording canvas, current page of the
// program.
struct Page {
    Screen screen;
    MainWindow main;
    Canvas canvas;
    CWorkArea area;
    explicit Page(int w = 480, int h = 272) : screen(w, h)
    {
        CProjectManager& p = theApp.m_projectManager;
        // Tool, filter and current work area are globals that a former test may have changed, so
        // each page starts by setting them.
        p.g_CurrentTool = 0;
        p.g_ElementFilterKind = 2;
        p.g_bElementFilterShow = 1;
        area.AttachToView(&canvas);
        p.g_CurrentWorkArea = &area;
    }
    ~Page()
    {
        // Cleared before the area is destroyed, or the program would keep a pointer to a page that
        // is gone.
        theApp.m_projectManager.g_CurrentWorkArea = nullptr;
        theApp.m_projectManager.g_CurrentTool = 0;
        area.DetachView();
    }
    CPageElement* create(int tool, CRect view)
    {
        // Goes straight to the table without a band drawn by mouse, but with the tool's defaults,
        // the selection and the undo record of a real creation. The elements that add() makes
        // leave no record.
        return area.m_elementTable.CreateElement(tool, view.left, view.top, view.right, view.bottom, &area);
    }
    // A plain element of the kind with its page number, unselected.
    CPageElement* add(int kind, CRect rect) { return canvastesting::addNumberedElement(area, kind, rect); }
    // The selected flags and the multi tracker are two separate notes of the selection and must
    // agree; both are emptied first, so what an earlier step selected does not join in.
    void select(std::initializer_list<CPageElement*> elements)
    {
        area.DeselectAllExcept(nullptr);
        area.m_multiTracker.RemoveAll();
        for (CPageElement* e : elements) {
            e->SetSelected(1);
            area.m_multiTracker.Add(e);
        }
    }
    QList<CPageElement*>& list() { return area.m_elementTable.GetElementList(); }
    CPageRepeal& history() { return area.m_repeal; }
};

// The clipboard is shared by the whole process, so what one test copied would otherwise reach the
// next.
void clearClipboard() { QGuiApplication::clipboard()->clear(); }

} // namespace

TEST(PageEditing, CreationDefaultsFollowTheTool)
{
    Page page;
    // The QR symbol is 45 modules at scale 4 with a module of quiet zone
    // round it, whatever was dragged.
    CPageElement* qr = page.create(kTypeQrCode, CRect(300, 200, 330, 230));
    ASSERT_NE(qr, nullptr);
    // 45 modules and one of quiet zone on each side are 47, times 4 is 188. From (300, 200) that
    // would end at (488, 388), so the symbol is shifted back to end at (480, 272).
    EXPECT_EQ(qr->m_rect.Width(), 188);
    EXPECT_EQ(qr->m_rect.Height(), 188);
    EXPECT_EQ(qr->m_rect.right, 480); // kept on the screen
    EXPECT_EQ(qr->m_rect.bottom, 272);
    EXPECT_EQ(qr->m_elementName, QStringLiteral("QR Code %1").arg(qr->m_elementID));
    EXPECT_EQ(qr->m_DotWidth, 45);
    EXPECT_EQ(qr->m_uValue, 4);

    CPageElement* ring = page.create(kTypeTpkRing, CRect(10, 10, 111, 111));
    ASSERT_NE(ring, nullptr);
    // Both follow from the 101 pixels of the drawn ring by integer division: 101 / 4 = 25 and 101
    // / 2 = 50.
    EXPECT_EQ(ring->m_DotWidth, 25);
    EXPECT_EQ(ring->m_DotHeight, 50);
    CPageElement* drag = page.create(kTypeTpkDrag, CRect(10, 150, 60, 190));
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->m_DotWidth, 240);

    // A tool number need not be an element kind: 139 makes a touch key already set to Esc, and 146
    // below makes a string variable.
    CPageElement* esc = page.create(139, CRect(200, 10, 260, 40));
    ASSERT_NE(esc, nullptr);
    EXPECT_EQ(esc->m_elementType, kTypeTouchKey);
    EXPECT_EQ(esc->m_elementName, "Touch Key");
    EXPECT_EQ(esc->m_strCallKey, "Esc");
    EXPECT_EQ(esc->m_uValue, 127);

    CPageElement* scroll = page.create(146, CRect(200, 50, 260, 80));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->m_elementType, kTypeStringVariable);
    EXPECT_EQ(scroll->m_uValue, 10);
    EXPECT_EQ(scroll->m_bTransBkg, -1);

    // Without "NewControl" every gauge tool gives the picture style 4.
    for (int tool : {137, 138, 147}) {
        // The drawn 81 by 61 is odd both ways, so the integer halves matter: for a width of 81 the
        // pivot ratio is 40 / 80 = 0.5, exactly the middle because the divisor is the width less
        // one.
        CPageElement* t = page.create(tool, CRect(100, 100, 181, 161));
        ASSERT_NE(t, nullptr) << tool;
        EXPECT_EQ(t->m_elementType, kTypeTachometer);
        EXPECT_EQ(t->m_wVPMode, 4) << tool;
        EXPECT_EQ(t->m_nReturnFlag, 1);
        EXPECT_EQ(t->m_strDateFormat, "Normal");
        // The hand and ring bar are squared for their centred pivot
        // before the defaults halve the size.
        EXPECT_EQ(t->m_DotWidth, t->m_rect.Width() / 2);
        EXPECT_EQ(t->m_DotHeight, t->m_rect.Height() / 2);
        EXPECT_FLOAT_EQ(t->m_fPivotXRatio,
                        static_cast<float>(t->m_rect.Width() / 2) / static_cast<float>(t->m_rect.Width() - 1));
        if (tool == 147) {
            EXPECT_EQ(t->m_DotHeight, 30);
        }
    }
    // Each creation is selected alone and is one undo step.
    EXPECT_EQ(page.area.m_elementTable.GetSelectedCount(), 1);
    EXPECT_EQ(page.history().CountRecords(), static_cast<int>(page.list().size()));
    // Tools that make no element, and the arrow.
    EXPECT_EQ(page.create(0, CRect(0, 0, 50, 50)), nullptr);
    EXPECT_EQ(page.create(kTypePipTitle, CRect(0, 0, 50, 50)), nullptr);
    EXPECT_EQ(page.create(kTypePage, CRect(0, 0, 50, 50)), nullptr);
}

TEST(PageEditing, TouchControlsAndKeysStartWithTheirDefaults)
{
    Page page;
    struct Case {
        int tool;
        int64_t param1, param3;
    };
    // -1 stands for a parameter that is not checked for that tool.
    const Case controls[] = {{kTypeTpkSlider, -1, -1},     {kTypeTpkRing, -1, -1},      {kTypeTpkRepeat, 10, -1},
                             {kTypeTpkSlider2, 2000, 1000}, {kTypeTpkRing2, 2000, 1000}};
    // Walks down the page in steps of 40: the five controls take 0 to 160 and the two keys 200 and
    // 240, so the last one ends at 270 on a page 272 high.
    int top = 0;
    for (const Case& c : controls) {
        CPageElement* e = page.create(c.tool, CRect(10, top, 60, top + 30));
        top += 40;
        ASSERT_NE(e, nullptr) << c.tool;
        EXPECT_EQ(e->m_i64MinValue, 1) << c.tool;
        EXPECT_EQ(e->m_i64MaxValue, 100) << c.tool;
        if (c.param1 >= 0) {
            EXPECT_EQ(e->m_i64Param1, c.param1) << c.tool;
        }
        if (c.param3 >= 0) {
            EXPECT_EQ(e->m_i64Param3, c.param3) << c.tool;
        }
        if (c.tool == kTypeTpkSlider2) {
            EXPECT_EQ(e->m_bUnfixedChar, 0);
        }
    }
    for (const int tool : {kTypeTouchKey, kTypeVirtualKey}) {
        CPageElement* key = page.create(tool, CRect(200, top, 260, top + 30));
        top += 40;
        ASSERT_NE(key, nullptr) << tool;
        EXPECT_EQ(key->m_uValue, 127) << tool;
        EXPECT_EQ(key->m_strDateFormat, "Signed") << tool;
        EXPECT_EQ(key->m_DotWidth, 0) << tool;
        EXPECT_EQ(key->m_DotHeight, 0) << tool;
        if (tool == kTypeVirtualKey) {
            EXPECT_EQ(key->m_uPressType, 1);
        }
    }
}

TEST(PageEditing, TemplatePagesLockNewElementsAndTheFilterHidesThem)
{
    Page page;
    page.area.m_bIsTemplate = 1;
    // The filter shows one other kind, so the touch key is created, locked and put on the page,
    // but invisible; the number variable matches the filter and is shown.
    theApp.m_projectManager.g_ElementFilterKind = kTypeNumberVariable;
    CPageElement* key = page.create(kTypeTouchKey, CRect(10, 10, 60, 40));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->m_bLocked, 1);
    EXPECT_EQ(key->m_bVisible, 0);
    CPageElement* number = page.create(kTypeNumberVariable, CRect(10, 50, 60, 80));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->m_bVisible, 1);
}

TEST(PageEditing, UndoAndRedoOfCreationAndDeletion)
{
    Page page;
    CPageElement* a = page.create(kTypeTouchKey, CRect(10, 10, 60, 40));
    ASSERT_NE(a, nullptr);
    const int id = a->m_elementID;
    page.area.Undo();
    EXPECT_TRUE(page.list().isEmpty());
    EXPECT_EQ(page.history().CountRecords(), 0);
    EXPECT_EQ(page.history().CountRedoRecords(), 1);
    EXPECT_EQ(page.area.ElementWindowAt(CPoint(20, 20)), nullptr);
    page.area.Redo();
    ASSERT_EQ(page.list().size(), 1);
    // Redo brings back the same object with its id, not a copy, so the history has to keep an
    // undone element alive and must not delete it on Undo.
    EXPECT_EQ(page.list().front(), a);
    EXPECT_EQ(a->m_elementID, id);
    EXPECT_EQ(page.area.ElementWindowAt(CPoint(20, 20)), a);

    // Five selected, deleted as one step and brought back by one Undo at
    // the top of the z-order; the pane then shows no element.
    std::vector<CPageElement*> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(page.add(kTypeNumberVariable, CRect(10 + 60 * i, 100, 60 + 60 * i, 130)));
    page.select({five[0], five[1], five[2], five[3], five[4]});
    page.area.DeleteSelection();
    EXPECT_EQ(page.list().size(), 1);
    page.area.Undo();
    ASSERT_EQ(page.list().size(), 6);
    EXPECT_EQ(page.list().front(), a);
    EXPECT_EQ(page.area.m_elementTable.GetSelectedCount(), 5);
    EXPECT_EQ(page.main.shown.back(), std::make_pair(0, static_cast<void*>(nullptr)));
    // One deleted and undone: the pane shows it.
    page.area.DeselectAllExcept(nullptr);
    EXPECT_EQ(page.area.DeleteElement(five[2]), 1);
    page.area.Undo();
    EXPECT_EQ(page.list().back(), five[2]);
    EXPECT_EQ(page.main.shown.back(), std::make_pair(static_cast<int>(kTypeNumberVariable), static_cast<void*>(five[2])));
    // A new record after an Undo empties the redo list.
    page.area.Undo();
    // The Undo just done took back the creation of a, the last record left. The redo list now
    // holds that creation and the deletion of five[2]; the five-element deletion dropped out when
    // five[2] was deleted.
    EXPECT_EQ(page.history().CountRedoRecords(), 2);
    page.create(kTypeTouchKey, CRect(300, 10, 350, 40));
    EXPECT_EQ(page.history().CountRedoRecords(), 0);
    page.area.Redo();
    EXPECT_EQ(page.list().size(), 6);
    // Undo and Redo on empty lists change nothing, not even the flags.
    CPageRepeal empty;
    empty.m_bRecordNextChange = 0;
    empty.Undo();
    empty.Redo();
    EXPECT_EQ(empty.m_bRecordNextChange, 0);
}

TEST(PageEditing, NudgesMovesAndResizesGroupAsTheHistorySays)
{
    Page page;
    CPageElement* a = page.add(kTypeTouchKey, CRect(100, 100, 150, 130));
    CPageElement* b = page.add(kTypeTouchKey, CRect(200, 100, 250, 130));
    page.select({a, b});
    // Three nudges after a recorded action are undone in one step.
    for (int i = 0; i < 3; ++i)
        page.area.NudgeSelection(2);
    // Direction 2 moves right by one pixel a call. The first nudge leaves one record for each of
    // the two elements and the next two add none, hence 2 records for 3 nudges.
    EXPECT_EQ(a->m_rect.left, 103);
    EXPECT_EQ(page.history().CountRecords(), 2);
    page.area.Undo();
    EXPECT_EQ(a->m_rect.left, 100);
    EXPECT_EQ(b->m_rect.left, 200);
    // A nudge after that Undo is recorded again.
    page.area.NudgeSelection(4);
    EXPECT_EQ(page.history().CountRecords(), 2);

    // A group drag is one step, each element stopping at the edge by
    // itself; Escape leaves everything and records nothing.
    page.select({a, b});
    const int before = page.history().CountRecords();
    page.area.OnLButtonDown(MK_LBUTTON, CPoint(120, 110));
    page.area.OnMouseMove(MK_LBUTTON, CPoint(60, 110));
    page.area.OnMouseMove(MK_LBUTTON, CPoint(10, 110)); // a would leave the page
    page.area.OnLButtonUp(0, CPoint(10, 110));
    // The first move takes a from 100 to 40 and b to 140. The next asks for 50 more: a would land
    // at -10 and stays at 40, while b goes on to 90, so the distance between the two changes.
    EXPECT_EQ(a->m_rect.left, 40);
    EXPECT_EQ(b->m_rect.left, 90);
    // One step for the user but one record for each element, so a single Undo has to take back
    // both.
    EXPECT_EQ(page.history().CountRecords(), before + 2);
    page.area.Undo();
    EXPECT_EQ(a->m_rect.left, 100);
    EXPECT_EQ(b->m_rect.left, 200);
    page.select({a, b});
    const int kept = page.history().CountRecords();
    page.area.OnLButtonDown(MK_LBUTTON, CPoint(120, 110));
    page.area.OnMouseMove(MK_LBUTTON, CPoint(150, 130));
    EXPECT_TRUE(page.area.CancelDrag());
    // Back to where the drag began, so the move to (150, 130) is reverted without the history.
    EXPECT_EQ(a->m_rect, CRect(100, 101, 150, 131));
    EXPECT_EQ(page.history().CountRecords(), kept);

    // One element dragged alone records its own move.
    page.area.DeselectAllExcept(nullptr);
    const int alone = page.history().CountRecords();
    page.area.OnLButtonDown(MK_LBUTTON, CPoint(220, 110));
    page.area.OnMouseMove(MK_LBUTTON, CPoint(230, 120));
    page.area.OnLButtonUp(0, CPoint(230, 120));
    EXPECT_EQ(b->m_rect, CRect(210, 111, 260, 141));
    ASSERT_EQ(page.history().CountRecords(), alone + 1);
    EXPECT_EQ(page.history().UndoList().back()->m_nKind, OPERATION_MOVE);
    page.area.Undo();
    EXPECT_EQ(b->m_rect, CRect(200, 101, 250, 131));

    // Three resizes of one element are one step; another element's in
    // between splits them.
    CPageRepeal& h = page.history();
    const int start = h.CountRecords();
    for (int w : {60, 70, 80}) {
        // Each round records before it resizes. The first record holds the width of 50 and the
        // later ones merge into it, so one undo is enough for all three.
        a->m_rectBeforeEdit = a->m_rect;
        h.RecordMergedChange(a);
        a->SetPageRect(CRect(100, 101, 100 + w, 131));
    }
    EXPECT_EQ(h.CountRecords(), start + 1);
    h.RecordMergedChange(b);
    h.RecordMergedChange(a);
    // The record of b breaks the run, so the next one of a starts a new step: one merged, one of
    // b, one of a.
    EXPECT_EQ(h.CountRecords(), start + 3);
    h.Undo();
    h.Undo();
    h.Undo();
    EXPECT_EQ(a->m_rect, CRect(100, 101, 150, 131));
}

TEST(PageEditing, PropertyChangesAreUndoneWithTheirFields)
{
    Page page;
    CPageElement* a = page.add(kTypeStaticString, CRect(10, 10, 110, 40));
    a->m_elementName = "before";
    a->m_rectBeforeEdit = a->m_rect;
    // The step has to be recorded before the first field changes, since it is the source of the
    // old values.
    page.history().RecordPropertyChange(a);
    a->m_elementName = "after";
    a->SetPageRect(CRect(10, 10, 200, 60));
    page.area.Undo();
    EXPECT_EQ(a->m_elementName, "before");
    EXPECT_EQ(a->m_rect, CRect(10, 10, 110, 40));
    // The view rectangle has to come back with the page one, since hit tests work in view pixels.
    EXPECT_EQ(a->m_viewRect, CRect(10, 10, 110, 40));
    page.area.Redo();
    // The new values did not exist yet when the step was recorded, so Undo has to save the
    // element's state before it overwrites it.
    EXPECT_EQ(a->m_elementName, "after");
    EXPECT_EQ(a->m_rect, CRect(10, 10, 200, 60));
}

TEST(PageEditing, TheRecordCapDropsTheOldestGroupWhole)
{
    Page page;
    CPageElement* a = page.add(kTypeTouchKey, CRect(10, 10, 60, 40));
    CPageElement* b = page.add(kTypeTouchKey, CRect(100, 10, 160, 40));
    CPageRepeal& h = page.history();
    const int first = h.NewGroup();
    h.RecordChange(first, a);
    h.RecordChange(first, b);
    while (h.CountRecords() < CPageRepeal::kMaxRecords)
        h.RecordMove(a);
    EXPECT_EQ(h.UndoList().front()->m_nGroup, first);
    h.RecordMove(b);
    // The group holds two records and both go for the one that comes in: kMaxRecords - 2 + 1.
    // Dropping only the oldest record would leave a group that Undo could restore by half.
    EXPECT_EQ(h.CountRecords(), CPageRepeal::kMaxRecords - 1);
    EXPECT_NE(h.UndoList().front()->m_nGroup, first);
    // Redo group numbers stop at 10001.
    CPageRepeal r;
    for (int i = 0; i < 10001; ++i)
        r.NextRedoGroup();
    // At the limit the next call answers -1 and leaves the counter alone, so it can be repeated
    // without the number growing.
    EXPECT_EQ(r.m_nLastRedoGroup, 10001);
    EXPECT_EQ(r.NextRedoGroup(), -1);
    EXPECT_EQ(r.m_nLastRedoGroup, 10001);
}

TEST(PageEditing, PasteIsOneStepAndRedoneElementsComeBackOneByOne)
{
    Page page;
    clearClipboard();
    CPageElement* a = page.add(kTypeTouchKey, CRect(10, 10, 60, 40));
    CPageElement* b = page.add(kTypeNumberVariable, CRect(70, 10, 120, 40));
    CPageElement* c = page.add(kTypeStaticString, CRect(130, 10, 180, 40));
    page.select({a, b, c});
    page.area.CopySelection();
    ASSERT_TRUE(CClipboardTransfer::HasElements());
    page.area.Paste();
    ASSERT_EQ(page.list().size(), 6);
    // Pasted elements are appended in the order of the originals, so the one at i belongs to i -
    // 3: same rectangle, new id, not selected.
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(page.list()[i]->m_bSelected, 0);
        EXPECT_EQ(page.list()[i]->m_rect, page.list()[i - 3]->m_rect);
        EXPECT_NE(page.list()[i]->m_elementID, page.list()[i - 3]->m_elementID);
    }
    page.area.Undo();
    EXPECT_EQ(page.list().size(), 3);
    // One Redo brings back all three, but each then has its own step, so the two undos that follow
    // take away one element each.
    page.area.Redo();
    EXPECT_EQ(page.list().size(), 6);
    page.area.Undo();
    EXPECT_EQ(page.list().size(), 5);
    page.area.Undo();
    EXPECT_EQ(page.list().size(), 4);
    clearClipboard();
}

TEST(PageEditing, ClipboardRecordsFollowTheTable)
{
    Page page;
    clearClipboard();
    CPageElement* key = page.add(kTypeTouchKey, CRect(10, 20, 60, 45));
    key->m_bPIPAlive = 1;
    // Longer than the name field of 128 UTF-16 units, which shows the cut at 127 plus the
    // terminator.
    key->m_elementName = QString(200, QChar(u'n'));
    key->m_nFontSize = 32;
    key->m_wVPMode = 7;
    key->m_i64Param2 = -5;
    key->m_nParam[25] = 99;
    key->SetPipTitle(key->MakeDefaultChild(kTypePipTitle));
    key->SetPipWindow(key->MakeDefaultChild(kTypePipWindow));
    key->SetPipTip(key->MakeDefaultChild(kTypePipChineseTip));
    // Nothing selected: no block, the clipboard as it was.
    QGuiApplication::clipboard()->setText("kept");
    EXPECT_EQ(CClipboardTransfer::CopyElements(page.list()), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");

    page.select({key});
    // 1 reports that a block was made, not the number of elements; the virtual key test copies
    // three and also gets 1.
    ASSERT_EQ(CClipboardTransfer::CopyElements(page.list()), 1);
    const QByteArray block = CClipboardTransfer::GetBlock();
    ASSERT_EQ(block.size(), 1052 + 4 * 10496);
    const auto u32 = [&](qsizetype at) {
        uint32_t v;
        std::memcpy(&v, block.constData() + at, 4);
        return v;
    };
    EXPECT_EQ(u32(0), 1u);             // kind
    EXPECT_EQ(u32(4), 4u * 10496);     // payload
    EXPECT_EQ(u32(8), 1052u);          // header size
    EXPECT_EQ(u32(12), 4u);            // count: the owner and its three children
    EXPECT_EQ(u32(16), 10496u);        // record size
    EXPECT_EQ(u32(20) | u32(24), 0u);  // no screen size
    const qsizetype r0 = 1052;
    // The kind sits at 260, followed by the rectangle: left at 264 and bottom at 276. The three
    // child records carry their own kinds at the same offset, in the order title, window, tip.
    EXPECT_EQ(u32(r0 + 260), 100u);
    EXPECT_EQ(u32(r0 + 264), 10u);
    EXPECT_EQ(u32(r0 + 276), 45u);
    EXPECT_EQ(u32(r0 + 10492), 32u);
    EXPECT_EQ(u32(r0 + 4460) & 0xFFFF, 7u);
    // Entry 25 of an array of 4-byte values lies 100 bytes after its start at 4496.
    EXPECT_EQ(u32(r0 + 4496 + 25 * 4), 99u);
    // m_i64Param2 is -5, whose upper 32 bits are all ones; the low half lies just before, at 4480.
    EXPECT_EQ(u32(r0 + 4484), 0xFFFFFFFFu); // high half of m_i64Param2
    EXPECT_EQ(block[r0 + 254], '\0'); // the name ends inside its field
    EXPECT_EQ(block[r0 + 255], '\0');
    // Offset 252 is the 127th character, the last one kept, and 254 and 255 are its terminator:
    // 128 units of 2 bytes fill the 256 bytes of the field.
    EXPECT_EQ(block[r0 + 252], 'n');
    EXPECT_EQ(u32(r0 + 10496 + 260), 113u);
    EXPECT_EQ(u32(r0 + 2 * 10496 + 260), 114u);
    EXPECT_EQ(u32(r0 + 3 * 10496 + 260), 220u);
    EXPECT_TRUE(CClipboardTransfer::FitsScreen());

    std::vector<std::unique_ptr<CPageElement>> pasted;
    ASSERT_EQ(CClipboardTransfer::PasteElements(pasted), 1);
    ASSERT_EQ(pasted.size(), 1u);
    CPageElement& p = *pasted.front();
    EXPECT_EQ(p.m_elementName, QString(127, QChar(u'n')));
    EXPECT_EQ(p.m_rect, CRect(10, 20, 60, 45));
    EXPECT_EQ(p.m_i64Param2, -5);
    EXPECT_EQ(p.m_bSelected, 0);
    ASSERT_NE(p.PipTitle(), nullptr);
    ASSERT_NE(p.PipWindow(), nullptr);
    ASSERT_NE(p.PipTip(), nullptr);
    // The pasted children must point to the pasted owner and not to the one that was copied.
    EXPECT_EQ(p.PipTip()->m_pipParent, &p);
    // The block stays: it pastes again.
    EXPECT_TRUE(CClipboardTransfer::HasElements());
    clearClipboard();
}

// A text field of a record from elsewhere that holds no terminating zero
// is read as the writer would have written it: at most the field's length
// less one, for every text of an element record, of a file record and of
// the header's name.
TEST(PageEditing, AClipboardTextWithoutItsTerminatorIsReadAsAtMostTheFieldLessOne)
{
    // Writes UTF-16 units low byte first and adds no terminator, so a full field of 128 runs
    // straight into what follows it.
    const auto fill = [](QByteArray& block, qsizetype at, int chars, char16_t c) {
        for (int i = 0; i < chars; ++i) {
            block[at + 2 * i] = char(c & 0xFF);
            block[at + 2 * i + 1] = char(c >> 8);
        }
    };
    CPageElement source;
    source.m_elementType = kTypeStaticString;
    source.m_bSelected = 1;
    QByteArray block = CClipboardTransfer::MakeElementBlock({&source});
    ASSERT_EQ(block.size(), 1052 + 10496);
    const qsizetype record = 1052;
    fill(block, record + 0, 128, u'n');      // the element's name
    fill(block, record + 1844, 128, u't');   // its target
    fill(block, record + 4204, 128, u'\u4E2D'); // its VP key value
    std::vector<std::unique_ptr<CPageElement>> out;
    ASSERT_TRUE(CClipboardTransfer::UnpackElementBlock(block, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->m_elementName, QString(127, u'n'));
    EXPECT_EQ(out[0]->m_strTarget, QString(127, u't'));
    EXPECT_EQ(out[0]->m_strVPKValue, QString(127, QChar(u'\u4E2D')));

    // The header's name, 512 characters.
    fill(block, 28, 512, u'h');
    ClipboardBlockHeader read;
    ASSERT_TRUE(CClipboardTransfer::ParseBlock(block, &read));
    // The name starts at 28 and its 512 units take 1024 bytes, up to 1052, the very end of the
    // header.
    EXPECT_EQ(read.name, QString(511, u'h'));

    // An animation's frame record: its head's size, its file name (128
    // characters at 4), the file's size at 260 and where the file starts at
    // 264, then the file.
    ClipboardBlockHeader a;
    a.kind = CLIP_ANIMATION;
    a.payloadLength = 276 + 4;
    a.count = 1;
    a.recordSize = 276;
    a.name = "ANI001";
    QByteArray head(276, '\0');
    // 276 is 0x114, stored low byte first as 0x14 and 0x01. It is the size of the head and, at
    // 264, also where the file begins, since the file follows the head directly.
    head[0] = char(276 & 0xFF);
    head[1] = char(276 >> 8);
    head[260] = 4;
    head[264] = char(276 & 0xFF);
    head[265] = char(276 >> 8);
    fill(head, 4, 128, u'f');
    std::vector<ClipboardFile> files;
    ASSERT_TRUE(CClipboardTransfer::UnpackAnimationBlock(CClipboardTransfer::MakeHeader(a) + head + "abcd", files));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, QString(127, u'f'));
    EXPECT_EQ(files[0].bytes, "abcd");
}

TEST(PageEditing, BlocksFromElsewhereAreCheckedBeforeUse)
{
    // Builds a header from claims that need not match the bytes behind it, which is how the cases
    // below disagree with their payload.
    const auto header = [](uint32_t kind, uint32_t payload, uint32_t count, uint32_t record, const QString& name) {
        ClipboardBlockHeader h;
        h.kind = kind;
        h.payloadLength = payload;
        h.count = count;
        h.recordSize = record;
        h.name = name;
        return CClipboardTransfer::MakeHeader(h);
    };
    const QByteArray record(10496, '\0');
    struct Case {
        const char* what;
        QByteArray block;
        bool ok;
    };
    // Sizes have to be compared without 32-bit wrap: 0x40000000 * 10496 is 0 in 32 bits and would
    // seem to fit. Names have to be plain file names, so the rows with a slash or a backslash in
    // them are refused.
    const Case cases[] = {
        {"one element", header(1, 10496, 1, 10496, {}) + record, true},
        {"shorter than the header", header(1, 10496, 1, 10496, {}).left(1000), false},
        {"payload beyond the end", header(1, 2 * 10496, 1, 10496, {}) + record, false},
        {"huge count", header(1, 10496, 0x40000000, 10496, {}) + record, false},
        {"records too small", header(1, 10496, 10, 100, {}) + record, false},
        {"unknown kind", header(9, 0, 0, 0, {}), false},
        {"icon", header(3, 4, 1, 4, "DI0001.bmp") + "abcd", true},
        {"icon named up", header(3, 4, 1, 4, "../DI0001.bmp") + "abcd", false},
        {"icon with a path", header(3, 4, 1, 4, "/etc/passwd") + "abcd", false},
        {"page with a backslash", header(4, 4, 1, 4, "..\\PG0001") + "abcd", false},
        {"icon bigger than the payload", header(3, 4, 1, 8, "DI0001.bmp") + "abcd", false},
        {"empty animation", header(5, 0, 0, 0, "ANI001"), true},
        {"animation past its end", header(5, 276, 1, 276, "ANI001") + QByteArray(276, '\0'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CClipboardTransfer::ParseBlock(c.block, nullptr), c.ok) << c.what;

    // A bad block on the clipboard counts as none.
    auto* data = new QMimeData;
    data->setData(CClipboardTransfer::kMimeType, header(1, 2 * 10496, 1, 10496, {}) + record);
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_FALSE(CClipboardTransfer::HasElements());
    std::vector<std::unique_ptr<CPageElement>> out;
    EXPECT_EQ(CClipboardTransfer::PasteElements(out), 0);
    clearClipboard();
}

TEST(PageEditing, PastedVirtualKeysStopAtTheLimitAndTheirChildrenNumberOn)
{
    Page page;
    clearClipboard();
    CPageElement source;
    source.m_elementType = kTypeVirtualKey;
    source.m_rect = CRect(10, 10, 50, 40);
    source.m_bSelected = 1;
    source.m_bPIPAlive = 1;
    source.SetPipWindow(source.MakeDefaultChild(kTypePipWindow));
    source.PipWindow()->m_rect = CRect(100, 100, 200, 150);
    // The same object stands for three selected elements; each entry gives records of its own, so
    // three keys are pasted.
    const QList<CPageElement*> three = {&source, &source, &source};
    ASSERT_EQ(CClipboardTransfer::CopyElements(three), 1);

    page.area.Paste();
    ASSERT_EQ(page.list().size(), 3);
    CPageElement* key = page.list().front();
    ASSERT_NE(key->PipWindow(), nullptr);
    // A child's number follows from the new owner's, 128 above it, and not from the copied child.
    EXPECT_EQ(key->PipWindow()->m_elementID, key->m_elementID + 128);
    EXPECT_EQ(key->PipWindow()->m_viewRect, CRect(100, 100, 200, 150));

    // A page one short of the limit takes one of three.
    const int limit = CElementTable::LimitOfKind(kTypeVirtualKey);
    while (page.area.m_elementTable.CountElements(kTypeVirtualKey) < limit - 1)
        page.add(kTypeVirtualKey, CRect(0, 0, 10, 10));
    const auto before = page.list().size();
    page.area.Paste();
    // Of the three copied keys one fits under the limit and the other two are left out, without
    // the whole paste being refused.
    EXPECT_EQ(page.list().size(), before + 1);
    clearClipboard();
}

TEST(PageEditing, RubberBandOfTwentyFiveSelectsNothingAndHiddenElementsStayOut)
{
    Page page;
    CPageElement* small = page.add(kTypeTouchKey, CRect(12, 12, 20, 20));
    CPageElement* hidden = page.add(kTypeNumberVariable, CRect(40, 12, 50, 20));
    page.area.m_elementTable.HideKind(kTypeNumberVariable);
    // The band covers the small element completely, so only its size of 25 by 25 keeps it from
    // selecting.
    EXPECT_EQ(page.area.m_elementTable.SelectInRect(CRect(10, 10, 35, 35), &page.area), nullptr);
    EXPECT_EQ(small->m_bSelected, 0);
    // 26 wide and 1 high is a band: it is tried (and holds nothing).
    EXPECT_EQ(page.area.m_elementTable.SelectInRect(CRect(10, 10, 36, 11), &page.area), nullptr);
    EXPECT_EQ(page.area.m_elementTable.SelectInRect(CRect(0, 0, 100, 100), &page.area), small);
    EXPECT_EQ(hidden->m_bSelected, 0);
}

TEST(PageEditing, TabWalksTheStackAndSelectNextWalksDownAPoint)
{
    Page page;
    CPageElement* bottom = page.add(kTypeTouchKey, CRect(10, 10, 100, 100));
    CPageElement* middle = page.add(kTypeTouchKey, CRect(20, 20, 110, 110));
    CPageElement* top = page.add(kTypeTouchKey, CRect(30, 30, 120, 120));
    // With nothing selected the walk starts at the bottom of the stack; past the top it goes to
    // the page itself, with no element selected and kTypePage in the pane.
    page.area.SelectNext();
    EXPECT_EQ(bottom->m_bSelected, 1);
    page.area.SelectNext();
    EXPECT_EQ(middle->m_bSelected, 1);
    EXPECT_EQ(bottom->m_bSelected, 0);
    page.area.SelectNext();
    EXPECT_EQ(top->m_bSelected, 1);
    page.area.SelectNext();
    EXPECT_EQ(page.area.m_elementTable.GetSelectedCount(), 0);
    EXPECT_EQ(page.main.shown.back().first, kTypePage);
    page.area.SelectPrevious();
    EXPECT_EQ(top->m_bSelected, 1);
    page.area.SelectPrevious();
    EXPECT_EQ(middle->m_bSelected, 1);

    // Over three stacked elements: middle selected → bottom; bottom → top.
    EXPECT_EQ(page.area.m_elementTable.SelectNextAtPoint(50, 50), bottom);
    EXPECT_EQ(middle->m_bSelected, 0);
    EXPECT_EQ(page.area.m_elementTable.SelectNextAtPoint(50, 50), top);
    EXPECT_EQ(bottom->m_bSelected, 0);
    EXPECT_EQ(page.area.m_elementTable.SelectNextAtPoint(15, 15), nullptr); // one hit only

    // Hidden elements are passed over.
    page.area.DeselectAllExcept(nullptr);
    page.area.m_elementTable.ShowElementVisible(bottom, false);
    page.area.SelectNext();
    EXPECT_EQ(middle->m_bSelected, 1);
    // The bottom-most shown element selected: Shift+Tab goes to the page.
    page.area.SelectPrevious();
    EXPECT_EQ(page.area.m_elementTable.GetSelectedCount(), 0);
    page.area.SelectPrevious();
    EXPECT_EQ(top->m_bSelected, 1);
    EXPECT_EQ(bottom->m_bSelected, 0);
}

TEST(PageEditing, AlignmentDistributionAndSizesFromTheReference)
{
    Page page;
    CPageElement* a = page.add(kTypeTouchKey, CRect(40, 10, 60, 30));
    CPageElement* b = page.add(kTypeTouchKey, CRect(12, 50, 42, 70));
    CPageElement* c = page.add(kTypeTouchKey, CRect(25, 90, 45, 100));
    page.select({a, b, c});
    // No picker is installed yet, so this command does not ask for a reference: it takes the
    // smallest left of the selection, 12.
    page.area.AlignLeft();
    EXPECT_EQ(a->m_rect.left, 12);
    EXPECT_EQ(b->m_rect, CRect(12, 50, 42, 70));
    EXPECT_EQ(c->m_rect.left, 12);
    page.area.Undo();
    EXPECT_EQ(a->m_rect.left, 40);
    EXPECT_EQ(c->m_rect.left, 25);

    // Centres 10, 20, 50 and 70 (widths 10): the inner two go to 30 and 50.
    std::vector<CPageElement*> row;
    // The elements are added out of order, so the command has to sort them by place. The outer
    // centres are 60 apart, in three steps of 20, which gives left edges of 5, 25, 45 and 65.
    for (int centre : {20, 10, 70, 50})
        row.push_back(page.add(kTypeNumberVariable, CRect(centre - 5, 200, centre + 5, 210)));
    page.select({row[0], row[1], row[2], row[3]});
    page.area.DistributeHorizontally();
    EXPECT_EQ(row[1]->m_rect.left, 5);
    EXPECT_EQ(row[0]->m_rect.left, 25);
    EXPECT_EQ(row[3]->m_rect.left, 45);
    EXPECT_EQ(row[2]->m_rect.left, 65);

    // Same Size from a 120 x 40 reference: the press decides.
    CPageElement* ref = page.add(kTypeTouchKey, CRect(200, 20, 320, 60));
    page.select({a, ref});
    std::vector<CRect> offered;
    page.canvas.picker = [&](const std::vector<CRect>& candidates, CRect& picked) {
        offered = candidates;
        // Answers with the reference's rectangle, by which the command knows the element; the 1
        // returned means a press was made.
        picked = ref->m_viewRect;
        return 1;
    };
    page.area.MakeSameSize();
    EXPECT_EQ(offered.size(), 2u);
    EXPECT_EQ(a->m_rect, CRect(40, 10, 160, 50));
    // Escape in the picker changes nothing and records nothing.
    const int records = page.history().CountRecords();
    page.canvas.picker = [](const std::vector<CRect>&, CRect&) { return -1; };
    page.area.MakeSameWidth();
    page.area.CenterHorizontally();
    EXPECT_EQ(page.history().CountRecords(), records);
    EXPECT_EQ(a->m_rect, CRect(40, 10, 160, 50));
    // Without a press on a candidate the first selected element is the
    // reference.
    page.canvas.picker = [](const std::vector<CRect>&, CRect&) { return 1; };
    page.area.CenterHorizontally();
    // The reference is a, whose vertical middle is 30, so the 40 high element goes to 10 to 50;
    // its left and right stay.
    EXPECT_EQ(ref->m_rect, CRect(200, 10, 320, 50));
}

} // namespace page_editing_test

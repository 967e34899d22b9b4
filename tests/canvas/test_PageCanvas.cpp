// The page canvas without any window: a work area attached to a canvas that
// only records what it is asked, a main window that records what it is
// sent, and the mouse as points in canvas pixels.
#include "CanvasTesting.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "page/CPageServices.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace page_canvas_test {

namespace {

using canvastesting::Screen;

// Records what it is sent, and gives the zoom.
struct MainWindow : canvastesting::MainWindow {
    // Answers GetZoom and nothing else; a test that changes it after attaching also passes the new
    // zoom to the area with SetZoom, so the two agree.
    float zoom = 1.0f;
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> posted;
    int geometry = 0;
    bool PostMessage(UINT m, WPARAM w, LPARAM l) override
    {
        posted.emplace_back(m, w, l);
        return true;
    }
    void ElementGeometrySet(CPageElement*, int) override { ++geometry; }
    float GetZoom() const override { return zoom; }
    int count(UINT message) const
    {
        int n = 0;
        for (const auto& p : posted)
            n += std::get<0>(p) == message ? 1 : 0;
        return n;
    }
};

// Plays the window's side of a work area. It keeps the last placement and timer state and counts
// the rest, but paints nothing in answer to an invalidation, so a test that looks at pixels has to
// call PaintPage itself.
struct Canvas : CCanvasWindow {
    CRect placed;
    int invalidations = 0;
    int zoomChanges = 0;
    bool clock = false;
    void InvalidateView(const CRect&) override { ++invalidations; }
    void PlaceCanvas(const CRect& r) override { placed = r; }
    void ShowCanvas(bool) override {}
    void SetClockTimer(bool on) override { clock = on; }
    void PostZoomChanged() override { ++zoomChanges; }
};

// A page of the screen's size at a zoom, shown on a recording canvas.
struct Page {
    // The area is declared last, so it is destroyed first, while the canvas, main window and
    // screen it works with still exist.
    Screen screen;
    MainWindow main;
    Canvas canvas;
    CWorkArea area;
    explicit Page(float zoom = 1.0f, int w = 480, int h = 272) : screen(w, h)
    {
        main.zoom = zoom;
        // The tool lives in the global theApp and outlasts a page, so it is reset here and again
        // in the destructor; a test picks its tool after building the page.
        theApp.m_projectManager.g_CurrentTool = 0;
    }
    ~Page()
    {
        area.DetachView();
        theApp.m_projectManager.g_CurrentTool = 0;
    }
    // Puts the element straight into the list without CreateElement, so kind and rectangle are the
    // only fields set here and the current tool plays no part.
    CPageElement* add(int kind, CRect rect)
    {
        auto* e = new CPageElement;
        e->m_elementType = kind;
        e->m_rect = rect;
        area.m_elementTable.GetElementList().append(e);
        // An element added before attach() gets no window here; the clock test adds its element
        // that way.
        if (area.GetCanvasWindow())
            e->CreateElementWindow(&area);
        return e;
    }
    void attach() { area.AttachToView(&canvas); }
    // Press, one move at the halfway point, one move at the end and a release, so a handler sees a
    // step in between: from (70, 50) to (90, 70) it passes (80, 60). The midpoint is an integer
    // division.
    void drag(CPoint from, CPoint to, UINT flags = MK_LBUTTON)
    {
        area.OnLButtonDown(flags, from);
        area.OnMouseMove(flags, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        area.OnMouseMove(flags, to);
        // In Windows mouse messages the flags of a button release no longer hold that button,
        // while Ctrl or Shift stay set.
        area.OnLButtonUp(flags & ~MK_LBUTTON, to);
    }
    void click(CPoint at, UINT flags = MK_LBUTTON)
    {
        area.OnLButtonDown(flags, at);
        area.OnLButtonUp(flags & ~MK_LBUTTON, at);
    }
};

} // namespace

// The clock timer runs from the moment the page window attaches, so that
// clocks tick before anything is pressed; a press on the canvas stops and
// starts it again, and the detach stops it.
TEST(PageCanvas, TheClockTimerRunsOnceThePageIsAttached)
{
    Page page;
    page.add(kTypeRealTimeClock, CRect(10, 10, 110, 40));
    EXPECT_FALSE(page.canvas.clock);
    page.attach();
    EXPECT_TRUE(page.canvas.clock);
    page.click(CPoint(300, 200));
    EXPECT_TRUE(page.canvas.clock);
    page.area.DetachView();
    EXPECT_FALSE(page.canvas.clock);
}

TEST(PageCanvas, PageAndViewRectanglesRoundHalvesAwayFromZero)
{
    struct Case {
        float zoom;
        int in;
        int toView;
        int toPage;
    };
    // 3 * 1.5 = 4.5 becomes 5 and 7 / 2 = 3.5 becomes 4. The negative row tells this rounding from
    // floor(x + 0.5): -4.5 has to become -5, where that formula gives -4.
    const Case cases[] = {
        {1.0f, 3, 3, 3}, {1.5f, 3, 5, 2}, {1.5f, 5, 8, 3}, {0.5f, 3, 2, 6}, {2.0f, 7, 14, 4}, {1.5f, -3, -5, -2},
    };
    for (const Case& c : cases) {
        const CRect r(c.in, c.in, c.in, c.in);
        EXPECT_EQ(CPageElement::PageToViewRect(r, c.zoom).left, c.toView) << c.zoom << " " << c.in;
        EXPECT_EQ(CPageElement::ViewToPageRect(r, c.zoom).left, c.toPage) << c.zoom << " " << c.in;
    }
    // Without a main window the zoom counts as 1.
    CPageElement e;
    EXPECT_EQ(e.PageToViewRect(CRect(3, 3, 9, 9)), CRect(3, 3, 9, 9));
}

TEST(PageCanvas, NudgesScaleBelowFullSizeAndStopAtThePageEdge)
{
    struct Case {
        float zoom;
        int code;
        int value;
        CRect start;
        CRect expected;
    };
    // A step is divided by a zoom below 1, so 1 becomes 1 / 0.5 = 2 page pixels, but at zoom 2 it
    // stays 1. In the refused rows the element is not moved up to the edge: 3 - 5 is below 0, 478
    // + 5 passes 480 and 271 + 2 passes 272, so the whole step is dropped.
    const Case cases[] = {
        {0.5f, kCmdMoveLeft, 1, CRect(10, 10, 20, 20), CRect(8, 10, 18, 20)},
        {2.0f, kCmdMoveLeft, 1, CRect(10, 10, 20, 20), CRect(9, 10, 19, 20)},
        {1.0f, kCmdMoveDown, 3, CRect(10, 10, 20, 20), CRect(10, 13, 20, 23)},
        // Refused as a whole at the edges.
        {1.0f, kCmdMoveLeft, 5, CRect(3, 10, 13, 20), CRect(3, 10, 13, 20)},
        {1.0f, kCmdMoveRight, 5, CRect(460, 10, 478, 20), CRect(460, 10, 478, 20)},
        {1.0f, kCmdMoveUp, 1, CRect(5, 0, 10, 20), CRect(5, 0, 10, 20)},
        {1.0f, kCmdMoveDown, 2, CRect(5, 250, 10, 271), CRect(5, 250, 10, 271)},
    };
    for (const Case& c : cases) {
        Page page(c.zoom);
        page.attach();
        CPageElement* e = page.add(kTypeTouchKey, c.start);
        // The element was not selected, yet it moves: the move codes do not need a selection,
        // unlike the layout codes in the next test.
        e->OnElementCommand(static_cast<WPARAM>(c.code), c.value);
        EXPECT_EQ(e->m_rect, c.expected) << c.zoom << " code " << c.code;
        // The view rectangle is derived from the page rectangle, so a move has to refresh both or
        // the two would disagree.
        EXPECT_EQ(e->m_viewRect, CPageElement::PageToViewRect(e->m_rect, c.zoom));
    }
}

TEST(PageCanvas, LayoutCodesActOnlyOnSelectedElements)
{
    Page page;
    page.attach();
    CPageElement* e = page.add(kTypeTouchKey, CRect(10, 10, 30, 20));
    e->OnElementCommand(kCmdSetLeft, 50);
    EXPECT_EQ(e->m_rect, CRect(10, 10, 30, 20));
    e->OnElementCommand(kCmdSelect, 0);
    ASSERT_EQ(e->m_bSelected, 1);
    e->OnElementCommand(kCmdSetLeft, 50);
    EXPECT_EQ(e->m_rect, CRect(50, 10, 70, 20));
    // The size is packed with the width in the high 16 bits and the height in the low ones: 40 by
    // 20 from the corner (50, 10) ends at (90, 30).
    e->OnElementCommand(kCmdSetSize, 40 * 65536 + 20);
    EXPECT_EQ(e->m_rect, CRect(50, 10, 90, 30));
    e->OnElementCommand(kCmdSetCenterX, 100);
    EXPECT_EQ(e->m_rect, CRect(80, 10, 120, 30));
    e->OnElementCommand(kCmdDeselect, 0);
    EXPECT_EQ(e->m_bSelected, 0);
}

TEST(PageCanvas, ZoomSizesTheCanvasAndReportsQuarterSteps)
{
    struct Case {
        float zoom;
        int w, h;
        CRect canvas;
    };
    for (const Case& c : {Case{1.5f, 480, 272, CRect(0, 0, 720, 408)}, Case{0.75f, 800, 480, CRect(0, 0, 600, 360)}}) {
        Page page(c.zoom, c.w, c.h);
        page.attach();
        EXPECT_EQ(page.area.m_rectCanvas, c.canvas);
        EXPECT_EQ(page.canvas.placed, c.canvas);
        EXPECT_GE(page.canvas.zoomChanges, 1);
    }
    struct Ratio {
        int canvasWidth;
        float expected;
    };
    Page page(1.0f, 320, 240);
    // The factor is worked out from canvas width over screen width. 333 / 320 = 1.04 comes back as
    // 1.0, while 352 / 320 = 1.1 is returned as 1.1 and not pulled to 1.0. The page is not
    // attached, so the rectangle set by hand stays.
    for (const Ratio& r : {Ratio{400, 1.25f}, Ratio{333, 1.0f}, Ratio{352, 1.1f}, Ratio{80, 0.25f}}) {
        page.area.m_rectCanvas = CRect(0, 0, r.canvasWidth, 240);
        EXPECT_FLOAT_EQ(page.area.GetZoomFactor(), r.expected) << r.canvasWidth;
    }
}

TEST(PageCanvas, ElementWindowsFollowTheZoom)
{
    Page page(1.0f);
    page.attach();
    CPageElement* e = page.add(kTypeTouchKey, CRect(3, 3, 13, 13));
    // The main window's zoom and the area's are two values and both are changed. The corner 3 *
    // 1.5 = 4.5 rounds to 5 and 13 * 1.5 = 19.5 to 20, so x = 21 misses the element.
    page.main.zoom = 1.5f;
    page.area.SetZoom(1.5f);
    EXPECT_EQ(e->m_viewRect, CRect(5, 5, 20, 20));
    EXPECT_EQ(page.area.ElementWindowAt(CPoint(6, 6)), e);
    EXPECT_EQ(page.area.ElementWindowAt(CPoint(21, 6)), nullptr);
}

TEST(PageCanvas, HandleResizeIsClampedToTheCanvasAndPictureSizesStay)
{
    Page page(1.0f, 100, 80);
    page.attach();
    CPageElement* e = page.add(kTypeTouchKey, CRect(10, 10, 40, 30));
    // The tracker after a drag, in element client coordinates (its start
    // is the client rectangle shrunk by one).
    struct Case {
        int hit;
        CRect tracked;
        CRect expected;
    };
    // The element is 30 by 20, so an untouched tracker is (1, 1, 29, 19). Only the dragged sides
    // may change: for the right handle 10 + 39 = 49, for the bottom one 10 + (29 - 1) = 38. Left
    // at 10 - 20 is held at 0, and 200 stops at the page's 100 by 80.
    const Case cases[] = {
        {0, CRect(-50, -50, 29, 19), CRect(0, 0, 40, 30)},
        {2, CRect(1, 1, 200, 200), CRect(10, 10, 100, 80)},
        {5, CRect(1, 1, 39, 19), CRect(10, 10, 49, 30)},
        {6, CRect(1, 1, 29, 29), CRect(10, 10, 40, 38)}, // the bottom follows the height
        {7, CRect(-20, 1, 29, 19), CRect(0, 10, 40, 30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(e->GetTrackedRect(c.hit, c.tracked), c.expected) << "hit " << c.hit;

    CPageElement* qr = page.add(kTypeQrCode, CRect(50, 10, 80, 40));
    EXPECT_EQ(qr->FitToImage(CRect(50, 10, 95, 70)), CRect(50, 10, 80, 40));
    CPageElement* ring = page.add(kTypeTpkRing, CRect(10, 40, 30, 60));
    // The ring comes back square although 50 by 10 was asked for; its side is 40 because the page
    // ends at 80 and the ring starts at 40.
    EXPECT_EQ(ring->FitToImage(CRect(10, 40, 60, 50)), CRect(10, 40, 50, 80));
}

TEST(PageCanvas, ClickSelectsDragMovesHandleResizes)
{
    Page page(2.0f);
    page.attach();
    CPageElement* key = page.add(kTypeTouchKey, CRect(10, 10, 60, 40));
    CPageElement* text = page.add(kTypeStaticString, CRect(100, 100, 150, 130));
    ASSERT_EQ(key->m_viewRect, CRect(20, 20, 120, 80));

    page.click(CPoint(70, 50));
    EXPECT_EQ(key->m_bSelected, 1);
    EXPECT_EQ(text->m_bSelected, 0);
    EXPECT_EQ(page.main.shown.back(), std::make_pair(int(kTypeTouchKey), static_cast<void*>(key)));
    EXPECT_EQ(theApp.m_bSingleSelection, 1);

    // A drag of the inside moves it, in view pixels.
    page.drag(CPoint(70, 50), CPoint(90, 70));
    EXPECT_EQ(key->m_viewRect, CRect(40, 40, 140, 100));
    EXPECT_EQ(key->m_rect, CRect(20, 20, 70, 50));
    EXPECT_GE(page.main.geometry, 1);

    // The bottom-right handle (14 view pixels at this zoom) widens it.
    page.area.PaintPage(page.area.m_rectCanvas);
    const CPoint corner(key->m_viewRect.right - 3, key->m_viewRect.bottom - 3);
    page.drag(corner, CPoint(corner.x + 20, corner.y + 10));
    EXPECT_EQ(key->m_viewRect.left, 40);
    // The tracker starts from the rectangle shrunk by one, so the dragged edges count from 139 and
    // 99 and end at 159 and 109, while the left edge keeps its 40.
    EXPECT_EQ(key->m_viewRect.right, 140 - 1 + 20);
    EXPECT_EQ(key->m_viewRect.bottom, 100 - 1 + 10);
    // The page rectangle follows from the view one, with rounding: 159 / 2 = 79.5 becomes 80.
    // Going back from the page would give 160, so the direction matters.
    EXPECT_EQ(key->m_rect, CPageElement::ViewToPageRect(key->m_viewRect, 2.0f));

    // A click on the other element moves the selection there.
    page.click(CPoint(250, 250));
    EXPECT_EQ(key->m_bSelected, 0);
    EXPECT_EQ(text->m_bSelected, 1);

    // The pointer goes to the status bar in canvas pixels.
    page.area.OnMouseMove(0, CPoint(300, 200));
    const auto& last = page.main.posted.back();
    EXPECT_EQ(std::get<0>(last), WM_CANVAS_POINTER_INFO);
    // x travels in the high 16 bits and y in the low ones.
    EXPECT_EQ(std::get<1>(last), WPARAM(300) << 16 | 200);
}

TEST(PageCanvas, CtrlClickTogglesAndLockedElementsIgnoreTheMouse)
{
    Page page;
    page.attach();
    CPageElement* a = page.add(kTypeTouchKey, CRect(10, 10, 40, 40));
    CPageElement* b = page.add(kTypeTouchKey, CRect(100, 10, 140, 40));
    CPageElement* locked = page.add(kTypeTouchKey, CRect(200, 10, 240, 40));
    locked->m_bLocked = 1;

    page.click(CPoint(20, 20), MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(a->m_bSelected, 1);
    page.click(CPoint(120, 20), MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(b->m_bSelected, 1);
    EXPECT_EQ(theApp.m_bMultiSelection, 1);
    EXPECT_EQ(page.main.shown.back().first, 0);
    // The second Ctrl click on a takes it out, which leaves b alone, and the pane goes back to
    // showing that one.
    page.click(CPoint(20, 20), MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(a->m_bSelected, 0);
    EXPECT_EQ(page.main.shown.back(), std::make_pair(int(kTypeTouchKey), static_cast<void*>(b)));

    // The press on the locked element does not count as a press on the empty canvas either: b
    // keeps its selection.
    page.drag(CPoint(220, 20), CPoint(260, 60));
    EXPECT_EQ(locked->m_bSelected, 0);
    EXPECT_EQ(locked->m_rect, CRect(200, 10, 240, 40));
    EXPECT_EQ(b->m_bSelected, 1);
}

TEST(PageCanvas, RubberBandWithAToolCreatesFromTenPixels)
{
    struct Case {
        CPoint to;
        int created;
    };
    // Both sides have to reach 10 pixels. The first band is 9 by 40 and makes nothing, the second
    // is exactly 10 by 10.
    for (const Case& c : {Case{CPoint(59, 90), 0}, Case{CPoint(60, 60), 1}, Case{CPoint(150, 120), 1}}) {
        Page page;
        page.attach();
        theApp.m_projectManager.g_CurrentTool = kTypeTouchKey;
        page.drag(CPoint(50, 50), c.to);
        EXPECT_EQ(page.area.m_elementTable.CountElements(0), c.created) << c.to.x << "," << c.to.y;
        // A band that is too small still uses the tool up; the click without movement further down
        // keeps it.
        EXPECT_EQ(theApp.m_projectManager.g_CurrentTool, 0);
        if (c.created) {
            CPageElement* e = page.area.m_elementTable.GetElementList().front();
            EXPECT_EQ(e->m_rect, CRect(50, 50, c.to.x, c.to.y));
            EXPECT_EQ(e->m_bSelected, 1);
            EXPECT_EQ(page.main.count(WM_RESET_TOOL), 1);
        }
    }
    // A click without a band keeps the tool.
    Page page;
    page.attach();
    theApp.m_projectManager.g_CurrentTool = kTypeTouchKey;
    page.click(CPoint(50, 50));
    EXPECT_EQ(theApp.m_projectManager.g_CurrentTool, kTypeTouchKey);
    EXPECT_EQ(page.area.m_elementTable.CountElements(0), 0);
}

TEST(PageCanvas, RubberBandSelectsWhatLiesInside)
{
    Page page;
    page.attach();
    CPageElement* inside = page.add(kTypeTouchKey, CRect(20, 20, 60, 50));
    CPageElement* across = page.add(kTypeTouchKey, CRect(90, 20, 160, 50));
    CPageElement* hidden = page.add(kTypeTouchKey, CRect(30, 60, 50, 80));
    hidden->m_bVisible = 0;
    // The band's edges lie exactly on the element's.
    page.drag(CPoint(20, 20), CPoint(100, 90));
    EXPECT_EQ(inside->m_bSelected, 1);
    EXPECT_EQ(across->m_bSelected, 0);
    EXPECT_EQ(hidden->m_bSelected, 0);
    EXPECT_EQ(page.main.shown.back(), std::make_pair(int(kTypeTouchKey), static_cast<void*>(inside)));

    // Press on the empty canvas deselects; a band of 25 x 25 (grown to
    // 28 x 28 less the growth) selects nothing.
    CPageElement* small = page.add(kTypeTouchKey, CRect(300, 100, 305, 105));
    // The band encloses the small element completely, so its size is the reason for selecting
    // nothing.
    page.drag(CPoint(290, 90), CPoint(312, 112));
    EXPECT_EQ(inside->m_bSelected, 0);
    EXPECT_EQ(small->m_bSelected, 0);
}

TEST(PageCanvas, RightClickDeselectsFirstAndMenusFollowTheKind)
{
    Page page;
    page.attach();
    CPageElement* icon = page.add(kTypeStaticIcon, CRect(10, 10, 50, 50));
    CPageElement* key = page.add(kTypeTouchKey, CRect(100, 10, 150, 50));
    CPageElement* slider = page.add(kTypeTpkSlider, CRect(200, 10, 250, 50));

    page.click(CPoint(20, 20));
    ASSERT_EQ(icon->m_bSelected, 1);
    CanvasMenu menu = page.area.OnRButtonDown(MK_RBUTTON, CPoint(20, 20), CPoint(500, 500));
    EXPECT_EQ(menu.submenu, 4);
    EXPECT_EQ(menu.owner, icon);
    EXPECT_EQ(page.area.m_ptMenu, CPoint(500, 500));

    page.click(CPoint(120, 20));
    EXPECT_EQ(page.area.OnRButtonDown(MK_RBUTTON, CPoint(120, 20), CPoint()).submenu, 1);
    page.click(CPoint(220, 20));
    EXPECT_EQ(page.area.OnRButtonDown(MK_RBUTTON, CPoint(220, 20), CPoint()).submenu, 1);
    // An unselected element with nothing selected under the point: the page's.
    page.area.DeselectAllExcept(nullptr);
    EXPECT_EQ(page.area.OnRButtonDown(MK_RBUTTON, CPoint(20, 20), CPoint()).submenu, 0);

    // On the empty canvas the first right click only deselects.
    page.click(CPoint(120, 20));
    ASSERT_EQ(key->m_bSelected, 1);
    // -1 means that no menu opens. This right click is used up by the deselection, so the second
    // one at the same point gets the page's menu 0.
    EXPECT_EQ(page.area.OnRButtonDown(MK_RBUTTON, CPoint(400, 200), CPoint()).submenu, -1);
    EXPECT_EQ(key->m_bSelected, 0);
    EXPECT_EQ(page.area.OnRButtonDown(MK_RBUTTON, CPoint(400, 200), CPoint()).submenu, 0);

    // Two selected: no menu at all.
    page.click(CPoint(120, 20), MK_LBUTTON | MK_CONTROL);
    page.click(CPoint(220, 20), MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(page.area.OnRButtonDown(MK_RBUTTON, CPoint(120, 20), CPoint()).submenu, -1);
    EXPECT_EQ(slider->m_bSelected, 1);

    // The texts follow a global language setting, so it is set before the first comparison and put
    // back to 0 at the end.
    theApp.m_Multilingual.SetLanguage(0);
    // Splits a submenu's entries into its command ids and its joined texts, both in menu order, so
    // a moved entry fails as much as a missing one.
    const auto texts = [](int submenu) {
        std::vector<UINT> ids;
        QStringList names;
        for (const auto& [id, text] : CanvasMenuEntries(submenu)) {
            ids.push_back(id);
            names << text;
        }
        return std::make_pair(ids, names.join('|'));
    };
    EXPECT_EQ(texts(4).first, (std::vector<UINT>{32994, 33090, 33091, 32940, 32885, 32887}));
    EXPECT_EQ(texts(4).second, "Select Next|Move To Top|Move To Bottom|Add Touch Key|Delete|Properties");
    EXPECT_EQ(texts(1).second, "Select Next|Move To Top|Move To Bottom|Delete|Properties");
    EXPECT_EQ(texts(0).first, (std::vector<UINT>{32895, 33105, 32929, 32896}));
    EXPECT_EQ(texts(0).second, "Properties|Paste|Page Function|Set VP Value");
    theApp.m_Multilingual.SetLanguage(1);
    EXPECT_EQ(texts(4).second, QString::fromUtf8("选择下一个|置顶|置底|添加触摸键|删除|属性"));
    EXPECT_EQ(texts(0).second, QString::fromUtf8("属性|粘贴|页面功能|设置VP值"));
    theApp.m_Multilingual.SetLanguage(0);
}

TEST(PageCanvas, AddTouchKeyPutsAKeyOnTheIcon)
{
    Page page;
    page.attach();
    CPageElement* icon = page.add(kTypeStaticIcon, CRect(10, 10, 50, 50));
    page.click(CPoint(20, 20));
    icon->OnCommand(32940);
    ASSERT_EQ(page.area.m_elementTable.CountElements(kTypeTouchKey), 1);
    CPageElement* key = page.area.m_elementTable.GetElementList().back();
    EXPECT_EQ(key->m_rect, icon->m_rect);
    EXPECT_EQ(key->m_bSelected, 1);
    EXPECT_EQ(icon->m_bSelected, 0);
    // Move To Bottom puts it under the icon for the mouse too.
    key->OnCommand(33091);
    EXPECT_EQ(page.area.m_elementTable.GetElementList().front(), key);
    // The two overlap completely, so the hit goes to whichever is later in the list.
    EXPECT_EQ(page.area.ElementWindowAt(CPoint(20, 20)), icon);
}

TEST(PageCanvas, PaintingDrawsBackgroundBoxesAndHandles)
{
    Page page(1.0f, 120, 80);
    page.area.m_bkgColor = 0x00FF00; // green
    page.attach();
    CPageElement* e = page.add(kTypeTouchKey, CRect(20, 20, 60, 50));
    // A COLORREF holds red in its low byte, so this is pure red and not blue.
    e->m_elementColor = 0x0000FF; // red box
    e->m_strCaption = QString();
    ASSERT_TRUE(page.area.PaintPage(page.area.m_rectCanvas));
    const QImage& img = page.area.PageImage();
    ASSERT_EQ(img.size(), QSize(120, 80));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(0, 255, 0));
    // The faint box: 48 of 255 of the red over the green.
    const QColor box = img.pixelColor(55, 45);
    // The blend gives red 48 and green 255 - 48 = 207; the tolerance of 2 leaves room for
    // rounding.
    EXPECT_NEAR(box.red(), 48, 2);
    EXPECT_NEAR(box.green(), 255 - 48, 2);
    EXPECT_EQ(page.area.ColourAt(CPoint(5, 5)), 0x00FF00u);

    // The flag is set directly, without going through a click, so the page has to be painted again
    // before the handles show.
    e->m_bSelected = 1;
    page.area.PaintPage(page.area.m_rectCanvas);
    // The top-left handle: a white square with a black outline inside the
    // rectangle shrunk by one.
    EXPECT_EQ(page.area.PageImage().pixelColor(21, 21), QColor(0, 0, 0));
    EXPECT_EQ(page.area.PageImage().pixelColor(23, 23), QColor(255, 255, 255));

    // A bulk change holds painting back.
    g_bCanvasPaintEnabled = 0;
    EXPECT_FALSE(page.area.PaintPage(page.area.m_rectCanvas));
    // The flag is a global that other tests paint under, so it must be set back to 1; EXPECT does
    // not leave the test, which lets this line run after a failure as well.
    g_bCanvasPaintEnabled = 1;
}

} // namespace page_canvas_test

// The pop-up windows of keys on a page canvas without a window: their
// layout, how they follow the key's selection, the press, resize and pan of
// a child, the picture of the page a PIP Window shows, undo, and the
// painting of the pop-up children and of the built-in keyboard previews.
#include "CanvasTesting.h"

#include "TestSupport.h"

#include "app/core/OutputSink.h"
#include "canvas/PageFile.h"
#include "page/CPageServices.h"
#include "project/KeyboardBitmaps.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace pip_windows_test {

namespace {

using testsupport::TempFolder;

// A screen with a project folder: pages and background pictures, the
// picture of a background name being "<name>.bmp".
struct Project : canvastesting::Screen {
    QString pages, pictures;
    std::vector<QString> lines;
    Project(int w, int h, const QString& folder = QString())
        : Screen(w, h), pages(folder.isEmpty() ? QString() : folder + "Pages/"),
          pictures(folder.isEmpty() ? QString() : folder + "Pictures/")
    {
        if (!folder.isEmpty()) {
            QDir().mkpath(pages);
            QDir().mkpath(pictures);
        }
    }
    QString GetPagesDir() const override { return pages; }
    QString GetBkgImagesDir() const override { return pictures; }
    QString GetBkgImageFileName(const QString& name) const override
    {
        return name == QLatin1String("None") ? QString() : name.left(6);
    }
    uint32_t ProjectVersion() const override { return 2018941; }
    void PrintOutput(const QString& line) const override { const_cast<Project*>(this)->lines.push_back(line); }
};

struct MainWindow : canvastesting::MainWindow {
    float zoom = 1.0f;
    std::vector<QString> messages;
    std::vector<std::pair<CPageElement*, int>> geometry;
    float GetZoom() const override { return zoom; }
    void ShowMessage(const QString& text) override { messages.push_back(text); }
    void ElementGeometrySet(CPageElement* e, int kind) override { geometry.emplace_back(e, kind); }
};

// Keeps the project's keyboard records and the current tool as they were.
struct KeyboardsKept {
    std::array<BuiltInKeyboard, kKeyboardCount> saved = theApp.m_projectManager.m_keyboards;
    ~KeyboardsKept()
    {
        theApp.m_projectManager.m_keyboards = saved;
        theApp.m_projectManager.g_CurrentTool = 0;
    }
};

// A page of the screen at a zoom, on a canvas that counts its repaints.
struct Page {
    KeyboardsKept kept;
    Project project;
    MainWindow main;
    canvastesting::Canvas canvas;
    CWorkArea area;
    explicit Page(float zoom = 1.0f, int w = 480, int h = 272, const QString& folder = QString())
        : project(w, h, folder)
    {
        main.zoom = zoom;
        theApp.m_projectManager.g_CurrentTool = 0;
        area.AttachToView(&canvas);
    }
    ~Page() { area.DetachView(); }
    CPageElement* add(int kind, CRect rect, const QString& action = QStringLiteral("None"))
    {
        CPageElement* e = canvastesting::addNumberedElement(area, kind, rect);
        e->m_strCallKey = action;
        return e;
    }
    // A key whose touch action opens a pop-up of the type.
    CPageElement* key(int type, CRect rect = CRect(20, 20, 100, 60))
    {
        CPageElement* e = add(kTypeTouchKey, rect);
        e->CreatePipWindows(1, type);
        return e;
    }
    void click(CPoint at, UINT flags = MK_LBUTTON)
    {
        area.OnLButtonDown(flags, at);
        area.OnLButtonUp(flags & ~MK_LBUTTON, at);
    }
    void drag(CPoint from, CPoint to, UINT flags = MK_LBUTTON)
    {
        area.OnLButtonDown(flags, from);
        area.OnMouseMove(flags, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        area.OnMouseMove(flags, to);
        area.OnLButtonUp(flags & ~MK_LBUTTON, to);
    }
    // A point inside the child's handle (0-7) or its middle (8), in canvas
    // pixels.
    static CPoint at(CPageElement* child, int hit)
    {
        child->ResetTrackerRect();
        const CRect& v = child->m_viewRect;
        if (hit == 8)
            return CPoint(v.left + v.Width() / 2, v.top + v.Height() / 2);
        const CRect h = child->m_tracker.GetHandleRect(hit);
        return CPoint(v.left + (h.left + h.right) / 2, v.top + (h.top + h.bottom) / 2);
    }
};

bool shown(const CPageElement* child) { return child && child->m_bVisible == 1; }

CPoint operator+(CPoint a, CPoint b) { return CPoint(a.x + b.x, a.y + b.y); }

} // namespace

TEST(PipWindows, LayoutOfEveryPopupTypeOnA480x272Screen)
{
    struct Case {
        int type;
        CRect title, window, tip;
        bool titleShown, tipShown, titleLocked;
    };
    const CRect title(160, 90, 320, 122);
    const Case cases[] = {
        {1, title, CRect(160, 127, 320, 217), title, true, false, false},
        {2, title, CRect(160, 127, 320, 217), title, false, false, true},
        {3, title, CRect(160, 127, 320, 217), title, true, false, false},
        {4, title, CRect(160, 127, 320, 217), title, true, false, false},
        {5, title, CRect(160, 159, 320, 249), CRect(160, 122, 320, 154), true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CPageElement::PipLayoutRect(kTypePipTitle, c.type, 480, 272), c.title) << c.type;
        EXPECT_EQ(CPageElement::PipLayoutRect(kTypePipWindow, c.type, 480, 272), c.window) << c.type;
        EXPECT_EQ(CPageElement::PipLayoutRect(kTypePipChineseTip, c.type, 480, 272), c.tip) << c.type;

        Page page(2.0f);
        CPageElement* key = page.key(c.type);
        ASSERT_EQ(key->m_bPIPAlive, 1);
        CPageElement* t = key->PipTitle();
        CPageElement* w = key->PipWindow();
        CPageElement* tip = key->PipTip();
        ASSERT_TRUE(t && w && tip);
        EXPECT_EQ(t->m_rect, c.title) << c.type;
        EXPECT_EQ(w->m_rect, c.window) << c.type;
        EXPECT_EQ(tip->m_rect, c.tip) << c.type;
        EXPECT_EQ(w->m_viewRect, CPageElement::PageToViewRect(c.window, 2.0f));
        EXPECT_EQ(t->m_elementType, kTypePipTitle);
        EXPECT_EQ(w->m_elementType, kTypePipWindow);
        EXPECT_EQ(tip->m_elementType, kTypePipChineseTip);
        for (CPageElement* child : {t, w, tip}) {
            EXPECT_EQ(child->m_elementID, key->m_elementID);
            EXPECT_EQ(child->m_pipParent, key);
            EXPECT_EQ(child->GetParentArea(), &page.area);
        }
        EXPECT_EQ(t->m_uValue, c.type);
        EXPECT_EQ(tip->m_uValue, c.type);
        EXPECT_EQ(tip->m_DotWidth, 4);
        EXPECT_EQ(t->m_bLocked, c.titleLocked ? 1 : 0) << c.type;
        EXPECT_EQ(shown(t), c.titleShown) << c.type;
        EXPECT_EQ(shown(tip), c.tipShown) << c.type;
        EXPECT_TRUE(shown(w));
        // A window that shows no page starts at its own place.
        EXPECT_EQ(w->m_iMaxValue, c.window.left);
        EXPECT_EQ(w->m_iMinValue, c.window.top);
    }
    // Thirds in unsigned division on a screen not divisible by 3.
    EXPECT_EQ(CPageElement::PipLayoutRect(kTypePipWindow, 1, 800, 481), CRect(266, 197, 532, 357));
    for (const char* action : {"PIP Keyboard", "PIP Menu", "PIP Number Keyboard", "PIP RTC", "PIP Chinese Keyboard"})
        EXPECT_GT(CPageElement::PipTypeOfAction(QString::fromLatin1(action)), 0) << action;
    EXPECT_EQ(CPageElement::PipTypeOfAction("PIP Chinese Keyboard"), 5);
    EXPECT_EQ(CPageElement::PipTypeOfAction("Keyboard Number(PIP)"), 0);
}

TEST(PipWindows, ClosingKeepsTheChildrenAndARebuildReusesTitleAndWindow)
{
    Page page;
    CPageElement* key = page.key(1);
    CPageElement* title = key->PipTitle();
    CPageElement* window = key->PipWindow();
    window->m_strTarget = "PG0001";
    window->m_iMaxValue = 33;
    for (CPageElement* child : {title, window, key->PipTip()})
        child->m_bSelected = 1;
    key->CloseChildren();
    EXPECT_EQ(key->m_bPIPAlive, 0);
    ASSERT_EQ(key->PipTitle(), title);
    for (CPageElement* child : {key->PipTitle(), key->PipWindow(), key->PipTip()}) {
        EXPECT_EQ(child->m_bSelected, 0);
        EXPECT_EQ(child->GetParentArea(), nullptr);
    }
    EXPECT_EQ(page.area.ElementWindows().size(), 1u);

    // Moved children go back to the layout; a window that shows a page
    // keeps its offsets.
    title->m_rect = CRect(0, 0, 10, 10);
    key->CreatePipWindows(1, 5);
    EXPECT_EQ(key->PipTitle(), title);
    EXPECT_EQ(key->PipWindow(), window);
    EXPECT_EQ(title->m_rect, CRect(160, 90, 320, 122));
    EXPECT_EQ(window->m_iMaxValue, 33);
    EXPECT_EQ(page.area.ElementWindows().size(), 4u);
    // Without the flag no window is made.
    CPageElement* other = page.add(kTypeVirtualKey, CRect(300, 20, 360, 60));
    other->CreatePipWindows(0, 1);
    EXPECT_EQ(other->PipWindow()->GetParentArea(), nullptr);
    EXPECT_EQ(page.area.ElementWindows().size(), 5u);
}

// Choosing an element tool deselects the active page's elements as a
// press on the canvas does: a selected key's pop-up goes with it.
TEST(PipWindows, ChoosingAToolHidesTheSelectedKeysPopUp)
{
    Page page;
    CPageElement* key = page.key(5);
    page.click(CPoint(30, 30));
    ASSERT_EQ(key->m_bSelected, 1);
    ASSERT_TRUE(shown(key->PipWindow()) && shown(key->PipTitle()) && shown(key->PipTip()));
    CProjectManager& p = theApp.m_projectManager;
    p.g_CurrentWorkArea = &page.area;
    p.ClearActiveSelection();
    p.g_CurrentWorkArea = nullptr;
    EXPECT_EQ(key->m_bSelected, 0);
    EXPECT_FALSE(shown(key->PipWindow()) || shown(key->PipTitle()) || shown(key->PipTip()));
}

TEST(PipWindows, ThePreviewFollowsTheKeysSelectionAndStaysUpWhileAChildIsPressed)
{
    Page page;
    CPageElement* key = page.key(5);
    CPageElement* icon = page.add(kTypeStaticIcon, CRect(400, 200, 450, 250));
    CPageElement* window = key->PipWindow();
    CPageElement* title = key->PipTitle();
    CPageElement* tip = key->PipTip();

    // A press on the key selects it and shows its pop-up.
    page.click(CPoint(30, 30));
    EXPECT_EQ(key->m_bSelected, 1);
    EXPECT_TRUE(shown(window) && shown(title) && shown(tip));
    // The children lie above every element.
    EXPECT_EQ(page.area.ElementWindowAt(Page::at(window, 8)), window);

    // A press on the window selects it and keeps the key selected.
    page.click(Page::at(window, 8));
    EXPECT_EQ(window->m_bSelected, 1);
    EXPECT_EQ(key->m_bSelected, 1);
    EXPECT_EQ(key->m_nActivePipChild, 2);
    EXPECT_TRUE(shown(window) && shown(title) && shown(tip));
    ASSERT_FALSE(page.main.shown.empty());
    EXPECT_EQ(page.main.shown.back(), std::make_pair(114, static_cast<void*>(window)));
    // The title of a number keyboard shows as 115, of a clock as 117, else 116.
    page.click(Page::at(title, 8));
    EXPECT_EQ(page.main.shown.back().first, 116);
    EXPECT_EQ(key->m_nActivePipChild, 1);
    EXPECT_EQ(window->m_bSelected, 0) << "one child selected at a time";
    page.click(Page::at(tip, 8));
    EXPECT_EQ(page.main.shown.back().first, 220);
    EXPECT_EQ(key->m_nActivePipChild, 3);

    // Selecting another element hides the pop-up.
    page.click(CPoint(420, 220));
    EXPECT_EQ(icon->m_bSelected, 1);
    EXPECT_EQ(key->m_bSelected, 0);
    EXPECT_FALSE(shown(window) || shown(title) || shown(tip));
    EXPECT_EQ(page.area.ElementWindowAt(Page::at(window, 8)), nullptr);

    // So does a click on the empty canvas, after the key was selected again.
    page.click(CPoint(30, 30));
    EXPECT_TRUE(shown(window));
    page.click(CPoint(5, 260));
    EXPECT_EQ(key->m_bSelected, 0);
    EXPECT_FALSE(shown(window));

    // A menu's title stays hidden.
    CPageElement* menu = page.key(2, CRect(20, 200, 100, 240));
    page.click(CPoint(30, 210));
    EXPECT_TRUE(shown(menu->PipWindow()));
    EXPECT_FALSE(shown(menu->PipTitle()));
    EXPECT_FALSE(shown(menu->PipTip()));
}

TEST(PipWindows, TitleKindsOfTheNumberKeyboardAndTheClock)
{
    for (const auto& [type, kind] : {std::pair{3, 115}, std::pair{4, 117}, std::pair{1, 116}}) {
        Page page;
        CPageElement* key = page.key(type);
        page.click(CPoint(30, 30));
        page.click(Page::at(key->PipTitle(), 8));
        ASSERT_FALSE(page.main.shown.empty());
        EXPECT_EQ(page.main.shown.back().first, kind) << type;
    }
}

TEST(PipWindows, AChildWithoutOwnerSaysSoAndIsStillSelected)
{
    Page page;
    CPageElement* key = page.key(1);
    CPageElement* window = key->PipWindow();
    page.click(CPoint(30, 30));
    window->m_pipParent = nullptr;
    page.click(Page::at(window, 8));
    ASSERT_EQ(page.main.messages.size(), 1u);
    EXPECT_EQ(page.main.messages[0], "m_pipParent==NULL");
    EXPECT_EQ(page.main.shown.back().first, 114);
}

TEST(PipWindows, MovingAChildIsOneUndoStep)
{
    Page page;
    CPageElement* key = page.key(1);
    CPageElement* window = key->PipWindow();
    page.click(CPoint(30, 30));
    page.click(Page::at(window, 8));
    const CRect before = window->m_rect;
    const CPoint from = Page::at(window, 8);
    page.drag(from, from + CPoint(-30, 10));
    EXPECT_EQ(window->m_rect, CRect(before.left - 30, before.top + 10, before.right - 30, before.bottom + 10));
    EXPECT_TRUE(page.area.m_multiTracker.IsEmpty());
    EXPECT_EQ(key->m_rect, CRect(20, 20, 100, 60)) << "the key stays";
    page.area.Undo();
    EXPECT_EQ(window->m_rect, before);
}

TEST(PipWindows, EdgeDragsKeepTheShownPartOfThePageInPlace)
{
    // A 160 x 90 window at (160, 127) whose offsets start at (160, 127).
    struct Case {
        int hit;
        CRect to;
        int x, y;
    };
    const Case cases[] = {
        {7, CRect(170, 127, 320, 217), 170, 127}, // the left edge 10 to the right
        {7, CRect(0, 127, 320, 217), 0, 127},     // further left than the offset: 0
        {4, CRect(160, 147, 320, 217), 160, 147}, // the top edge down
        {0, CRect(155, 120, 320, 217), 155, 120}, // the top-left corner
        {3, CRect(150, 127, 320, 230), 150, 127}, // bottom-left: the height still fits
        {5, CRect(160, 127, 480, 217), 160, 127}, // the right edge: 320 + 160 fits 480
        {1, CRect(160, 100, 481, 217), 159, 100}, // one beyond: pulled back
        {2, CRect(160, 127, 400, 272), 160, 127},
        {6, CRect(160, 127, 320, 272), 160, 127},
        {8, CRect(0, 0, 10, 10), 160, 127},       // the middle moves no edge
    };
    for (const Case& c : cases) {
        Page page;
        CPageElement* window = page.key(1)->PipWindow();
        window->AdjustPipOffsets(c.hit, c.to);
        EXPECT_EQ(window->m_iMaxValue, c.x) << "hit " << c.hit;
        EXPECT_EQ(window->m_iMinValue, c.y) << "hit " << c.hit;
    }
    // Far into the page, the right and bottom edges pull the offsets back.
    Page page;
    CPageElement* window = page.key(1)->PipWindow();
    window->m_iMaxValue = 400;
    window->m_iMinValue = 250;
    window->AdjustPipOffsets(2, CRect(160, 127, 330, 227));
    EXPECT_EQ(window->m_iMaxValue, 480 - 170);
    EXPECT_EQ(window->m_iMinValue, 272 - 100);

    // With the mouse: the offset moves as far as the left edge did, and
    // the resize is one undo step.
    page.click(CPoint(30, 30));
    page.click(Page::at(window, 8));
    window->m_iMaxValue = 160;
    const CRect before = window->m_rect;
    const CPoint from = Page::at(window, 7);
    page.drag(from, from + CPoint(10, 0));
    EXPECT_GT(window->m_rect.left, before.left);
    EXPECT_EQ(window->m_rect.right, before.right);
    EXPECT_EQ(window->m_iMaxValue, 160 + window->m_rect.left - before.left);
    EXPECT_EQ(window->m_iMinValue, 172);
    page.area.Undo();
    EXPECT_EQ(window->m_rect, before);
}

TEST(PipWindows, CtrlDragPansThePageShownAtTheZoom)
{
    Page page(2.0f);
    CPageElement* key = page.key(1);
    CPageElement* window = key->PipWindow();
    window->m_strTarget = "PG0001";
    window->m_iMaxValue = 50;
    window->m_iMinValue = 30;
    page.click(CPoint(50, 50));
    ASSERT_TRUE(shown(window));
    const CPoint from = Page::at(window, 8);
    const UINT ctrl = MK_LBUTTON | MK_CONTROL;
    page.area.OnLButtonDown(ctrl, from);
    EXPECT_EQ(window->m_bPanning, 1);
    EXPECT_EQ(g_panOrigin, CPoint(50, 30));
    // 20 view pixels to the right at 200 % are 10 page pixels.
    page.area.OnMouseMove(ctrl, from + CPoint(20, 0));
    EXPECT_EQ(window->m_iMaxValue, 40);
    EXPECT_EQ(window->m_iMinValue, 30);
    ASSERT_FALSE(page.main.geometry.empty());
    EXPECT_EQ(page.main.geometry.back(), std::make_pair(window, 114));
    // Truncated toward zero: 21 view pixels are 10, 7 down are 3.
    page.area.OnMouseMove(ctrl, from + CPoint(21, 7));
    EXPECT_EQ(window->m_iMaxValue, 40);
    EXPECT_EQ(window->m_iMinValue, 27);
    // A step past the page's left edge is left out for that axis only.
    page.area.OnMouseMove(ctrl, from + CPoint(120, -4));
    EXPECT_EQ(window->m_iMaxValue, 40);
    EXPECT_EQ(window->m_iMinValue, 32);
    // Without Ctrl the move pans nothing; the release ends the pan.
    page.area.OnMouseMove(MK_LBUTTON, from + CPoint(40, 0));
    EXPECT_EQ(window->m_iMaxValue, 40);
    page.area.OnLButtonUp(0, from);
    EXPECT_EQ(window->m_bPanning, 0);
    page.area.OnMouseMove(ctrl, from + CPoint(40, 0));
    EXPECT_EQ(window->m_iMaxValue, 40);

    // Near the right and bottom edges: a step that would show beyond them
    // is left out (480 - 1 - (160 + x) must stay above 0).
    window->m_iMaxValue = 300;
    window->m_iMinValue = 170;
    page.area.OnLButtonDown(ctrl, from);
    page.area.OnMouseMove(ctrl, from + CPoint(-36, -20));
    EXPECT_EQ(window->m_iMaxValue, 318);
    EXPECT_EQ(window->m_iMinValue, 180);
    page.area.OnMouseMove(ctrl, from + CPoint(-38, -22));
    EXPECT_EQ(window->m_iMaxValue, 318);
    EXPECT_EQ(window->m_iMinValue, 180);
    page.area.OnLButtonUp(0, from);
    EXPECT_EQ(window->m_rect, CRect(160, 127, 320, 217)) << "a pan does not move the window";
}

TEST(PipWindows, TheWindowTakesThePictureOfAnOpenPageOrOfThePageFile)
{
    TempFolder folder;
    Page page(1.0f, 480, 272, folder.path());
    QImage picture(480, 272, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    ASSERT_TRUE(picture.save(page.project.pictures + "DP0007.bmp"));

    CPageElement* key = page.key(1);
    CPageElement* window = key->PipWindow();

    // An open page of that title.
    struct Document : CPageDocumentLink {
        QString title;
        CWorkArea area;
        QString GetTitle() const override { return title; }
        CWorkArea* GetWorkArea() override { return &area; }
        void ApplyElementDefaults() override {}
    } open;
    open.title = "PG0003 Menu";
    open.area.m_bkgColor = 0x123456;
    open.area.m_strBkgImage = "DP0007-green";
    theApp.AddPageDocument(&open);
    window->LoadPipPage("PG0003 Menu");
    EXPECT_EQ(window->m_BkgColor, 0x123456u);
    EXPECT_EQ(window->m_strImage, page.project.pictures + "DP0007.bmp");
    // The title must match as a whole.
    window->m_BkgColor = 0;
    window->LoadPipPage("PG0003");
    EXPECT_EQ(window->m_BkgColor, 0u);
    EXPECT_TRUE(window->m_strImage.isEmpty()) << "neither open nor on disk";
    // A missing picture still gives the colour.
    open.area.m_strBkgImage = "DP0009";
    window->LoadPipPage("PG0003 Menu");
    EXPECT_EQ(window->m_BkgColor, 0x123456u);
    EXPECT_TRUE(window->m_strImage.isEmpty());
    theApp.RemovePageDocument(&open);

    // The page file when the page is not open.
    CWorkArea stored;
    stored.m_strPageName = "PG0003";
    stored.m_bkgColor = 0x654321;
    stored.m_strBkgImage = "DP0007-green";
    stored.m_bShowImage = 1;
    ASSERT_TRUE(StorePageFile(page.project.pages + "PG0003", 2018941, stored));
    window->LoadPipPage("PG0003 Menu");
    EXPECT_EQ(window->m_BkgColor, 0x654321u);
    EXPECT_EQ(window->m_strImage, page.project.pictures + "DP0007.bmp");
    // Nothing for none.
    window->LoadPipPage("None");
    window->LoadPipPage("");
    EXPECT_EQ(window->m_BkgColor, 0x654321u);
    // A target that is not a page name makes no path: the page file beside
    // the pages folder is not read.
    stored.m_bkgColor = 0x00ABCD;
    ASSERT_TRUE(StorePageFile(page.project.pages + "../abc", 2018941, stored));
    window->LoadPipPage("../abc");
    EXPECT_EQ(window->m_BkgColor, 0x654321u);
    EXPECT_TRUE(window->m_strImage.isEmpty());
    stored.m_bkgColor = 0x654321;
    // A broken page file: no picture and a line that says why.
    ASSERT_TRUE(testsupport::writeFile(page.project.pages + "PG0004", "broken"));
    window->LoadPipPage("PG0004");
    EXPECT_TRUE(window->m_strImage.isEmpty());
    ASSERT_EQ(page.project.lines.size(), 1u);
    EXPECT_TRUE(IsErrorLine(page.project.lines[0])) << qPrintable(page.project.lines[0]);

    // Showing the pop-up loads the page it shows and paints its part.
    window->m_strTarget = "PG0003";
    window->m_iMaxValue = 0;
    window->m_iMinValue = 0;
    page.click(CPoint(30, 30));
    EXPECT_EQ(window->m_strImage, page.project.pictures + "DP0007.bmp");
    const QImage& painted = canvastesting::paintPage(page.area);
    EXPECT_EQ(painted.pixelColor(240, 170), QColor(10, 200, 30));
    // A page with a colour and no picture shows its colour.
    stored.m_bShowImage = 0;
    stored.m_strBkgImage = "None";
    stored.m_bkgColor = 0x0000FF;
    ASSERT_TRUE(StorePageFile(page.project.pages + "PG0003", 2018941, stored));
    page.click(CPoint(5, 260));
    page.click(CPoint(30, 30));
    EXPECT_TRUE(window->m_strImage.isEmpty());
    EXPECT_EQ(canvastesting::paintPage(page.area).pixelColor(240, 170), QColor(255, 0, 0));
    // Deselected, the pop-up is gone from the page.
    page.click(CPoint(5, 260));
    EXPECT_EQ(canvastesting::paintPage(page.area).pixelColor(240, 170), QColor(255, 255, 255));
}

TEST(PipWindows, DeleteAndUndoBringTheKeyBackWithItsPopup)
{
    Page page;
    CPageElement* key = page.key(5);
    page.click(CPoint(30, 30));
    ASSERT_EQ(page.area.m_elementTable.DeleteElement(key, 1), 1);
    EXPECT_EQ(page.area.ElementWindows().size(), 0u);
    page.area.Undo();
    ASSERT_TRUE(page.area.m_elementTable.GetElementList().contains(key));
    EXPECT_EQ(key->m_bPIPAlive, 1) << "the pop-up survives delete and undo";
    EXPECT_EQ(page.area.ElementWindows().size(), 4u);
    EXPECT_EQ(key->m_bSelected, 1);
    EXPECT_TRUE(shown(key->PipWindow()) && shown(key->PipTip()));
    // The page file keeps the children.
    CWorkArea copy;
    ASSERT_TRUE(LoadPageBytes(StorePageBytes(page.area, 2018941), 2018941, copy));
    ASSERT_EQ(copy.m_elementTable.GetElementList().size(), 1);
    EXPECT_NE(copy.m_elementTable.GetElementList().front()->PipWindow(), nullptr);
}

TEST(PipWindows, UndoOfAnotherTouchActionMakesTheChildrensWindowsAgain)
{
    Page page;
    CPageElement* key = page.key(5);
    page.click(CPoint(30, 30));
    // The properties pane's edit: a record of the state before, then the
    // new action without a pop-up.
    page.area.m_repeal.RecordPropertyChange(key);
    key->m_strCallKey = "Keyboard Number(PIP)";
    key->CloseChildren();
    EXPECT_EQ(page.area.ElementWindows().size(), 1u);
    key->m_strCallKey = "PIP Chinese Keyboard";
    key->m_bPIPAlive = 1;
    page.area.m_repeal.m_bRecordNextChange = 1;
    page.area.Undo();
    EXPECT_EQ(key->m_bPIPAlive, 1);
    EXPECT_EQ(page.area.ElementWindows().size(), 4u) << "title, window and tip have windows";
    // The pop-up follows the key's selection again, tip included.
    page.click(CPoint(5, 260));
    EXPECT_FALSE(shown(key->PipWindow()));
    page.click(CPoint(30, 30));
    EXPECT_TRUE(shown(key->PipWindow()) && shown(key->PipTitle()) && shown(key->PipTip()));
}

TEST(PipWindows, ZoomPlacesTheChildrenAndGivesAKeyWithoutTipOne)
{
    Page page;
    CPageElement* key = page.key(1);
    key->SetPipTip(nullptr);
    page.main.zoom = 1.5f;
    page.area.SetZoom(1.5f);
    EXPECT_EQ(key->PipWindow()->m_viewRect, CPageElement::PageToViewRect(CRect(160, 127, 320, 217), 1.5f));
    EXPECT_EQ(key->PipTitle()->m_viewRect, CRect(240, 135, 480, 183));
    ASSERT_NE(key->PipTip(), nullptr);
    EXPECT_EQ(key->PipTip()->m_elementType, kTypePipChineseTip);
}

namespace {

// Keyboard records 0 (number) and 1 (English) at their places, with
// pictures of one colour in the folder; records 2 and 3 present.
void setKeyboards(const QString& folder)
{
    auto& k = theApp.m_projectManager.m_keyboards;
    const QColor colours[2] = {QColor(200, 0, 0), QColor(0, 0, 200)};
    const CRect places[2] = {CRect(10, 10, 110, 90), CRect(200, 100, 400, 250)};
    for (int i = 0; i < kKeyboardCount; ++i) {
        k[i] = BuiltInKeyboard();
        k[i].bValid = 1;
        k[i].rcKeyboard = places[i < 2 ? i : 0];
    }
    for (int i = 0; i < 2; ++i) {
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter(&picture).fillRect(5, 6, 300, 200, colours[i]);
        const QString path = folder + QString("kb%1.bmp").arg(i);
        ASSERT_TRUE(picture.save(path));
        k[i].szBitmapPath = path;
        k[i].nSrcX = 5;
        k[i].nSrcY = 6;
    }
}

} // namespace

TEST(KeyboardPreviews, APressShowsTheKeysKeyboardAndHidesTheOthers)
{
    TempFolder folder;
    Page page;
    setKeyboards(folder.path());
    auto& k = theApp.m_projectManager.m_keyboards;
    CPageElement* english = page.add(kTypeTouchKey, CRect(300, 20, 360, 60), "Keyboard English(PIP)");
    CPageElement* number = page.add(kTypeVirtualKey, CRect(20, 200, 80, 250), "Keyboard Number(PIP)");
    page.click(CPoint(30, 210));
    EXPECT_EQ(k[kKeyboardNumber].bPreview, 1);
    EXPECT_EQ(number->m_bSelected, 1);

    const int before = page.canvas.invalidations;
    page.click(CPoint(310, 30));
    EXPECT_EQ(k[kKeyboardEnglish].bPreview, 1);
    EXPECT_EQ(k[kKeyboardNumber].bPreview, 0);
    EXPECT_GT(page.canvas.invalidations, before);
    // Ctrl+press on it hides it (and toggles its selection).
    page.click(CPoint(310, 30), MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(k[kKeyboardEnglish].bPreview, 0);
    EXPECT_EQ(english->m_bSelected, 0);

    // With two elements selected the key's own preview stays as it was;
    // the others are cleared.
    page.click(CPoint(310, 30));
    page.click(CPoint(30, 210), MK_LBUTTON | MK_CONTROL);
    ASSERT_EQ(page.area.m_elementTable.GetSelectedCount(), 2);
    k[kKeyboardPassword].bPreview = 1;
    page.drag(CPoint(35, 215), CPoint(36, 215));
    EXPECT_EQ(k[kKeyboardNumber].bPreview, 0);
    EXPECT_EQ(k[kKeyboardPassword].bPreview, 0);

    // A keyboard the project does not have is left alone.
    k[kKeyboardEnglish].bValid = 0;
    k[kKeyboardNumber].bPreview = 1;
    page.click(CPoint(5, 260));
    page.click(CPoint(310, 30));
    EXPECT_EQ(k[kKeyboardEnglish].bPreview, 0);
    // A click on the empty canvas clears every preview.
    k[kKeyboardNumber].bPreview = 1;
    page.click(CPoint(5, 260));
    for (const BuiltInKeyboard& record : k)
        EXPECT_EQ(record.bPreview, 0);
}

TEST(KeyboardPreviews, TheCanvasPaintsThePreviewOfASelectedKey)
{
    TempFolder folder;
    Page page;
    setKeyboards(folder.path());
    auto& k = theApp.m_projectManager.m_keyboards;
    page.add(kTypeTouchKey, CRect(420, 20, 470, 60), "Keyboard English(PIP)");
    page.add(kTypeTouchKey, CRect(420, 200, 470, 250), "Keyboard RTC(PIP)");
    const QColor white(255, 255, 255), blue(0, 0, 200), red(200, 0, 0);
    EXPECT_EQ(canvastesting::paintPage(page.area).pixelColor(210, 110), white);

    // The English picture from its offset at the English place.
    page.click(CPoint(430, 30));
    const QImage& a = canvastesting::paintPage(page.area);
    EXPECT_EQ(a.pixelColor(200, 100), blue);
    EXPECT_EQ(a.pixelColor(399, 249), blue);
    EXPECT_EQ(a.pixelColor(400, 120), white) << "only the keyboard's rectangle";
    EXPECT_EQ(a.pixelColor(20, 20), white) << "no number keyboard";
    // Enable byte cleared: no preview.
    k[kKeyboardEnglish].bValid = 0;
    page.area.InvalidateAll();
    EXPECT_EQ(canvastesting::paintPage(page.area).pixelColor(210, 110), white);
    k[kKeyboardEnglish].bValid = 1;

    // The clock keyboard shows the number pad's picture at its place.
    page.click(CPoint(430, 210));
    const QImage& b = canvastesting::paintPage(page.area);
    EXPECT_EQ(b.pixelColor(20, 20), red);
    EXPECT_EQ(b.pixelColor(210, 110), white) << "the English preview went with the press";

    // A style without a picture gives a black area.
    k[kKeyboardNumber].nSizeClass = 2;
    page.area.InvalidateAll();
    EXPECT_EQ(canvastesting::paintPage(page.area).pixelColor(20, 20), QColor(0, 0, 0));

    // Without a picture file of its own, the built-in picture of its style.
    for (int style : {0, 1}) {
        k[kKeyboardNumber].nSizeClass = static_cast<uint8_t>(style);
        k[kKeyboardNumber].szBitmapPath.clear();
        k[kKeyboardNumber].nSrcX = 3;
        k[kKeyboardNumber].nSrcY = 4;
        page.area.InvalidateAll();
        const QImage builtIn = BuiltInKeyboardBitmap(style == 0 ? 514 : 513);
        ASSERT_FALSE(builtIn.isNull());
        const QImage& c = canvastesting::paintPage(page.area);
        for (const CPoint& at : {CPoint(10, 10), CPoint(40, 50), CPoint(109, 89)})
            EXPECT_EQ(c.pixelColor(at.x, at.y), builtIn.pixelColor(at.x - 10 + 3, at.y - 10 + 4)) << style;
    }

    // A click on the empty canvas hides it.
    page.click(CPoint(300, 260));
    EXPECT_EQ(canvastesting::paintPage(page.area).pixelColor(20, 20), white);
}

} // namespace pip_windows_test

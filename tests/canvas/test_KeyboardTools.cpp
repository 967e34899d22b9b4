// The keyboard tools 148 to 150 on a page of a project: the keys they make
// and where, their fields, the size threshold, the page's key limit, undo
// one key at a time, and the background picture painted on Yes.
#include "CanvasTesting.h"

#include "../project/ProjectFolderSupport.h"
#include "TestSupport.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "fw/gfx/ImageIO.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace keyboard_tools_test {

namespace {

using testsupport::TempFolder;

// Runs the three keyboard generators and reads back the keys, their fields, the messages posted to
// the main window and the picture files. ToolPage sets up a fresh project in a temporary folder; a
// test then calls generate() for the bare layout, or drag() to go through the mouse handlers and
// the scripted background prompt. Every ToolPage works on the one project manager in theApp, so
// only one may live at a time, and its destructor must empty the manager for the next.
struct MainWindow : canvastesting::MainWindow {
    float zoom = 1.0f;
    float GetZoom() const override { return zoom; }
};

// A canvas whose keyboard prompt gives the scripted answer.
struct Canvas : canvastesting::Canvas {
    int answer = IDCANCEL;
    int reserveEdge = 0;
    int asked = 0;
    int offered = -1; // the box's value the prompt started with
    int AskKeyboardBackground(int& reserve) override
    {
        // The count and the offered value are recorded before the reserve is overwritten, since
        // the argument carries the box's state both in and out. An answer other than IDOK gives 0
        // back, whatever reserveEdge says.
        ++asked;
        offered = reserve;
        reserve = answer == IDOK ? reserveEdge : 0;
        return answer;
    }
};

// Page PG0000 of a new 480 x 272 project, shown on a canvas at zoom 1.
struct ToolPage {
    // The folder is the first member and so the last destroyed: the destructor's body can still
    // delete the working copy inside it.
    TempFolder tmp;
    CProjectManager& p = theApp.m_projectManager;
    MainWindow main;
    Canvas canvas;
    CWorkArea area;
    explicit ToolPage(float zoom = 1.0f)
    {
        // The zoom is set before the area is attached and any key is laid out, so that nothing is
        // worked out at the default of 1.
        main.zoom = zoom;
        EXPECT_TRUE(MakeNewProject(p, tmp.path(), "Keys", 480, 272));
        EXPECT_EQ(p.NewPage(), 0);
        area.ResetPage();
        area.m_strPageName = QStringLiteral("PG0000");
        area.AttachToView(&canvas);
        p.g_CurrentWorkArea = &area;
    }
    ~ToolPage()
    {
        // The project manager outlives this page and holds only a plain pointer to the area, so
        // the pointer is cleared before the area is destroyed.
        p.g_CurrentWorkArea = nullptr;
        area.DetachView();
        p.DeleteWorkingCopy();
        p.Reset();
    }
    QList<CPageElement*>& list() { return area.m_elementTable.GetElementList(); }
    // Calls the generator directly, without prompt or mouse, so the band arrives exactly as given.
    // Any tool number other than 148 and 149 ends up at the calculator keypad.
    int generate(int tool, CRect band, fw::gfx::CDC* dc = nullptr, int reserve = 0)
    {
        CElementTable& t = area.m_elementTable;
        switch (tool) {
        case 148: return t.GenerateAlphaKeyboard(dc, band, &area, reserve);
        case 149: return t.GeneratePhoneKeypad(dc, band, &area, reserve);
        default: return t.GenerateCalcKeypad(dc, band, &area, reserve);
        }
    }
    // The tool used by the mouse: a band dragged from one corner to the other.
    void drag(int tool, CRect band)
    {
        // The tool has to be chosen before the button goes down, as the mouse handlers take no
        // tool of their own. The release passes 0 because the button is no longer held.
        p.g_CurrentTool = tool;
        area.OnLButtonDown(MK_LBUTTON, CPoint(band.left, band.top));
        area.OnMouseMove(MK_LBUTTON, CPoint(band.right, band.bottom));
        area.OnLButtonUp(0, CPoint(band.right, band.bottom));
    }
    CPageElement* keyTitled(const QString& title)
    {
        // Returns the first match in list order, or null. The Value key is passed over because it
        // has no title of its own and is recognised by its action instead.
        for (CPageElement* e : list())
            if (e->m_strTitle == title && e->m_strCallKey != QLatin1String("VP := Value"))
                return e;
        return nullptr;
    }
};

// A missing key becomes a rectangle that no layout yields, so the comparison fails with a message
// instead of following a null pointer.
CRect rectOf(const CPageElement* e) { return e ? e->m_rect : CRect(-1, -1, -1, -1); }

} // namespace

TEST(KeyboardTools, KeyCountsAndTheWideAndTallKeys)
{
    // A cell is the band less its gaps, divided by the number of cells and rounded down: (300 - 9)
    // / 10 = 29 across and (180 - 5) / 6 = 29 down for tool 148, (200 - 3) / 4 = 49 for the
    // others. A wide key also covers the gaps inside it: space starts at 3 x 30 = 90 and ends at
    // 90 + 4 x 30 - 1 = 209.
    struct Case {
        int tool;
        CRect band;
        int keys;
        std::map<QString, CRect> rects; // by title
    };
    // Tool 148 over 300 x 180: gap 1, cells 29 x 29 on a 30-pixel pitch.
    // Tools 149 and 150 over 200 x 200: cells 49 x 49 on a 50-pixel pitch.
    const Case cases[] = {
        {148,
         {0, 0, 300, 180},
         54,
         {{"0x0006", {240, 0, 299, 29}},    // Esc: the last two cells of row 1
          {"0x0001", {270, 90, 299, 149}},  // DEL: the last cell of rows 4 and 5
          {"0x2020", {90, 150, 209, 179}},  // space: cells 4 to 7 of row 6
          {"0x0003", {240, 150, 299, 179}}, // Enter: cells 9 and 10 of row 6
          {"0x7E60", {0, 0, 29, 29}},
          {"0x3A3B", {210, 150, 239, 179}}}},
        {149, {0, 0, 200, 200}, 16, {{"0x3131", {0, 0, 49, 49}}, {"0x3232", {50, 0, 99, 49}}, {"0x0003", {150, 150, 199, 199}}}},
        {150, {0, 0, 200, 200}, 15, {{"0x3737", {0, 0, 49, 49}}, {"0x3030", {0, 150, 99, 199}}, {"0x2E2E", {100, 150, 149, 199}}}},
    };
    for (const Case& c : cases) {
        ToolPage page;
        EXPECT_EQ(page.generate(c.tool, c.band), 1);
        EXPECT_EQ(page.list().size(), c.keys) << c.tool;
        for (const auto& [title, rect] : c.rects)
            EXPECT_EQ(rectOf(page.keyTitled(title)), rect) << c.tool << " " << title.toStdString();
        EXPECT_EQ(page.area.m_elementTable.GetSelectedCount(), c.keys) << "all selected";
        EXPECT_EQ(theApp.m_bMultiSelection, 1);
        EXPECT_EQ(page.main.posted.back(), UINT(WM_RESET_TOOL));
        ASSERT_FALSE(page.main.shown.empty());
        EXPECT_EQ(page.main.shown.back().first, 0) << "the pane shows no element";
    }
}

TEST(KeyboardTools, EachKeyHasTheFieldsOfItsCode)
{
    ToolPage page;
    page.generate(148, {0, 0, 300, 180});
    // The number pad goes beside the first keyboard on the same page, so the checks on shared
    // fields and on unique numbers run over both sets, 54 + 16 = 70 keys.
    page.generate(149, {300, 0, 480, 180});
    struct Row {
        const char* title;
        const char* action;
        const char* address;
    };
    const Row rows[] = {
        {"0x0001", "VP := DelLastChar(VP)", "0x000000-BUFF"},
        {"0x0002", "CapLock", ""},
        {"0x0003", "Enter", ""},
        {"0x0004", "Move Cursor Left", ""},
        {"0x0005", "Move Cursor Right", ""},
        {"0x0006", "Esc", ""},
        {"0x4161", "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))", ""},
        {"0x2020", "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))", ""},
    };
    for (const Row& r : rows) {
        const CPageElement* e = page.keyTitled(QString::fromLatin1(r.title));
        ASSERT_NE(e, nullptr) << r.title;
        EXPECT_EQ(e->m_strCallKey, QString::fromLatin1(r.action)) << r.title;
        EXPECT_EQ(e->m_strAddress, QString::fromLatin1(r.address)) << r.title;
    }
    int values = 0;
    for (const CPageElement* e : page.list()) {
        EXPECT_EQ(e->m_elementType, kTypeTouchKey);
        EXPECT_EQ(e->m_uPressType, 1);
        EXPECT_EQ(e->m_uValue, 127);
        EXPECT_EQ(e->m_strDateFormat, "Signed");
        if (e->m_strCallKey == QLatin1String("VP := Value")) {
            ++values;
            EXPECT_TRUE(e->m_strTitle.isEmpty());
            EXPECT_EQ(e->m_strAddress, "0x000000-BUFF");
        }
    }
    EXPECT_EQ(values, 1) << "the number pad's Value key";
    // Every key has its own number.
    std::vector<int> ids;
    for (const CPageElement* e : page.list())
        ids.push_back(e->m_elementID);
    // Sorting brings equal numbers next to each other, which is the only place adjacent_find looks
    // for them.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST(KeyboardTools, CellsUnderTenPixelsMakeNoKey)
{
    // At zoom 1 tool 148 needs 109 x 65 (ten cells of 10 and nine gaps).
    const std::pair<CRect, int> cases[] = {
        {{0, 0, 108, 65}, 0}, {{0, 0, 109, 64}, 0}, {{0, 0, 109, 65}, 54}};
    for (const auto& [band, keys] : cases) {
        ToolPage page;
        EXPECT_EQ(page.generate(148, band), 1);
        EXPECT_EQ(page.list().size(), keys) << band.Width() << "x" << band.Height();
        EXPECT_EQ(page.main.posted.back(), UINT(WM_RESET_TOOL)) << "the arrow tool in every case";
    }
    ToolPage page;
    // The band is large enough for keys, so the 0 comes from the null work area. A band that is
    // too small still returns 1, as the cases above show.
    EXPECT_EQ(page.area.m_elementTable.GenerateAlphaKeyboard(nullptr, {0, 0, 300, 200}, nullptr, 0), 0);
}

TEST(KeyboardTools, TheSharedKeyLimitLeavesOutTheRest)
{
    ToolPage page;
    // These 250 touch keys count towards the limit of 256, which leaves room for 6 of the 54 keys.
    for (int i = 0; i < 250; ++i)
        canvastesting::addNumberedElement(page.area, kTypeTouchKey, CRect(0, 0, 5, 5));
    page.generate(148, {0, 0, 300, 180});
    // Stops the test on a wrong size, because the loop below indexes the list up to 255.
    ASSERT_EQ(page.list().size(), 256);
    // The first six keys of the first row.
    const char* first[] = {"0x7E60", "0x5F2D", "0x2B3D", "0x2227", "0x7B5B", "0x7D5D"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(page.list()[250 + i]->m_strTitle, QString::fromLatin1(first[i]));
}

TEST(KeyboardTools, NoPlacesTheKeysAndUndoTakesOneKey)
{
    ToolPage page;
    page.canvas.answer = IDCANCEL;
    page.drag(149, {10, 10, 210, 210});
    EXPECT_EQ(page.canvas.asked, 1);
    EXPECT_EQ(page.canvas.offered, 1) << "the box starts checked";
    EXPECT_EQ(page.p.g_CurrentTool, 0);
    ASSERT_EQ(page.list().size(), 16);
    EXPECT_TRUE(page.p.GetBkgImageList().isEmpty()) << "no picture on No";
    EXPECT_EQ(page.area.m_bShowImage, 0);
    EXPECT_TRUE(QDir(page.p.GetBkgImagesDir()).entryList(QDir::Files).isEmpty());
    // The sixteen keys came from one drag, yet each Undo takes back a single key, starting with
    // the newest.
    page.area.Undo();
    ASSERT_EQ(page.list().size(), 15);
    EXPECT_EQ(page.keyTitled("0x0003"), nullptr) << "the last key made (Enter) went";
    EXPECT_NE(page.keyTitled("0x2E2E"), nullptr);
    page.area.Undo();
    EXPECT_EQ(page.list().size(), 14);
}

TEST(KeyboardTools, YesImportsTheKeyboardPicture)
{
    // Runs the same drag with the edge box cleared and then ticked; only the pixels just outside
    // the band may differ.
    for (const int reserve : {0, 1}) {
        ToolPage page;
        page.area.SetBackgroundColor(0x00FF00); // green
        page.canvas.answer = IDOK;
        page.canvas.reserveEdge = reserve;
        page.drag(149, {100, 50, 300, 250});
        ASSERT_EQ(page.list().size(), 16);
        ASSERT_EQ(page.p.GetBkgImageList().size(), 1);
        const QString name = page.p.GetBkgImageList().front()->GetName();
        EXPECT_TRUE(name.startsWith("DP") && name.endsWith("-keyboard")) << name.toStdString();
        EXPECT_EQ(page.area.m_strBkgImage, name);
        EXPECT_EQ(page.area.m_bShowImage, 1);
        EXPECT_EQ(page.area.m_strBkgImagePath, page.p.GetBkgImagesDir() + name + ".bmp");
        ASSERT_EQ(page.main.nodes.size(), 1u);
        EXPECT_EQ(page.main.nodes[0], std::make_pair(7, name));
        const QImage picture = fw::gfx::LoadImageFrame(page.area.m_strBkgImagePath);
        // The picture has the size of the page, not of the 200 x 200 band, so page coordinates can
        // be used as pixel positions below.
        ASSERT_EQ(picture.size(), QSize(480, 272));
        // The gap between the first two keys is the grey panel; the page's
        // colour lies around it, and the edge pixels are panel with the box.
        EXPECT_EQ(picture.pixel(149, 60) & 0xFFFFFF, 0x808080u);
        EXPECT_EQ(picture.pixel(400, 200) & 0xFFFFFF, 0x00FF00u);
        // This pixel lies 3 outside the band's corner and turns grey only with the box ticked. The
        // one at (94, 44), 6 outside, keeps the page's colour either way, so the edge is at least
        // 3 and less than 6 pixels wide here.
        EXPECT_EQ(picture.pixel(97, 47) & 0xFFFFFF, reserve ? 0x808080u : 0x00FF00u);
        EXPECT_EQ(picture.pixel(302, 252) & 0xFFFFFF, reserve ? 0x808080u : 0x00FF00u);
        EXPECT_EQ(picture.pixel(94, 44) & 0xFFFFFF, 0x00FF00u);
    }
}

TEST(KeyboardTools, YesPaintsOverThePagePictureThroughANewFile)
{
    ToolPage page;
    QImage red(480, 272, QImage::Format_RGB888);
    red.fill(QColor(255, 0, 0));
    const QString source = page.tmp.file("red.bmp");
    ASSERT_TRUE(fw::gfx::SaveImage(red, source, fw::gfx::SaveFormat::Bmp));
    const int id = page.p.AddBkgImage(source);
    ASSERT_GE(id, 0);
    const QString name = page.p.GetBkgImageList().front()->GetName();
    page.area.SetBackgroundImage(name, false);
    ASSERT_EQ(page.area.m_bShowImage, 1);
    // Listed after the import, so the page's own picture is included. Hidden entries count too, so
    // a temporary file left by the repainting would show up as a difference.
    const QStringList before = QDir(page.p.GetBkgImagesDir()).entryList(QDir::AllEntries | QDir::Hidden);
    page.canvas.answer = IDOK;
    page.drag(150, {0, 0, 200, 200});
    EXPECT_EQ(page.list().size(), 15);
    EXPECT_EQ(page.p.GetBkgImageList().size(), 1) << "nothing imported";
    EXPECT_EQ(page.area.m_strBkgImage, name);
    EXPECT_EQ(QDir(page.p.GetBkgImagesDir()).entryList(QDir::AllEntries | QDir::Hidden), before)
        << "no file left beside the picture";
    const QImage picture = fw::gfx::LoadImageFrame(page.area.m_strBkgImagePath);
    ASSERT_EQ(picture.size(), QSize(480, 272));
    EXPECT_EQ(picture.pixel(49, 10) & 0xFFFFFF, 0x808080u);
    // Pixel (300, 100) is outside the 200 x 200 band, so it must still be the red of the imported
    // picture.
    EXPECT_EQ(picture.pixel(300, 100) & 0xFFFFFF, 0xFF0000u) << "the rest of the picture kept";
}

TEST(KeyboardTools, AnUnreadablePagePictureIsLeftAsItIs)
{
    ToolPage page;
    page.area.m_bShowImage = 1;
    // The path is set by hand and nothing is imported, so the project's picture list starts empty
    // and must stay so.
    page.area.m_strBkgImagePath = page.p.GetBkgImagesDir() + "DP0000-broken.bmp";
    // The text starts with the two letters of a bitmap's signature but has no valid header after
    // them, so loading has to fail on the content and not on a missing file.
    const QByteArray broken("BM not a bitmap");
    ASSERT_TRUE(testsupport::writeFile(page.area.m_strBkgImagePath, broken));
    page.canvas.answer = IDOK;
    page.drag(149, {0, 0, 200, 200});
    EXPECT_EQ(page.list().size(), 16) << "the keys are made all the same";
    EXPECT_EQ(testsupport::readFile(page.area.m_strBkgImagePath), broken);
    EXPECT_TRUE(page.p.GetBkgImageList().isEmpty());
}

TEST(KeyboardTools, ATooSmallBandStillPaintsThePanelOnYes)
{
    ToolPage page;
    page.canvas.answer = IDOK;
    // The band is 80 x 40, below the 109 x 65 that tool 148 needs. The panel doesn't depend on the
    // keys: (30, 30) inside the band is grey, (200, 200) outside stays white.
    page.drag(148, {20, 20, 100, 60});
    EXPECT_TRUE(page.list().isEmpty());
    ASSERT_EQ(page.p.GetBkgImageList().size(), 1);
    const QImage picture = fw::gfx::LoadImageFrame(page.area.m_strBkgImagePath);
    EXPECT_EQ(picture.pixel(30, 30) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(picture.pixel(200, 200) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(KeyboardTools, AtZoomTwoTheLayoutIsInViewPixels)
{
    {
        ToolPage page(2.0f);
        ASSERT_FLOAT_EQ(page.area.GetZoomFactor(), 2.0f);
        // Gap 2 view pixels; cells (400 - 6) / 4 = 98 view pixels, 49 page pixels.
        page.generate(149, {0, 0, 400, 400});
        ASSERT_EQ(page.list().size(), 16);
        EXPECT_EQ(rectOf(page.keyTitled("0x3131")), CRect(0, 0, 49, 49));
        EXPECT_EQ(rectOf(page.keyTitled("0x3232")), CRect(50, 0, 99, 49));
        // The view rectangle is the page rectangle times the zoom: 50 x 2 = 100 and 99 x 2 = 198
        // across, 49 x 2 = 98 down.
        EXPECT_EQ(page.keyTitled("0x3232")->m_viewRect, CRect(100, 0, 198, 98));
    }
    // Every cell at least 10 x 10 page pixels: (4 x 10 + 3 x 2) x 2 = 92.
    for (const auto& [width, keys] : {std::pair{91, 0}, std::pair{92, 16}}) {
        ToolPage page(2.0f);
        // The height of 200 is well above the limit of 92, so the width alone decides whether keys
        // are made.
        page.generate(149, {0, 0, width, 200});
        EXPECT_EQ(page.list().size(), keys) << width;
    }
}

} // namespace keyboard_tools_test

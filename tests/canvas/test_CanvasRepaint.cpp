// The page picture is composed again only where something changed: a
// repaint with nothing changed keeps it, an invalidation, a changed field,
// another background or a picture changed on disk draws that part again.
#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "fw/gfx/PictureCache.h"
#include "page/CPageServices.h"

#include "../resources/BitmapFixtures.h"
#include "CanvasTesting.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <functional>
#include <memory>
#include <vector>

namespace canvas_repaint_test {

namespace {

constexpr QRgb kGreen = 0xFF00FF00u;
constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kBlue = 0xFF0000FFu;
constexpr QRgb kScribble = 0xFFFF00FFu;

// Icons "DI%04d" in a temporary folder.
struct Project : CPageServices {
    testsupport::TempFolder dir;
    CPageServices* previous = nullptr;
    Project()
    {
        QDir(dir.path()).mkpath(QStringLiteral("Icons"));
        fw::gfx::ClearPictureCache();
        previous = SetPageServices(this);
    }
    ~Project() override
    {
        SetPageServices(previous);
        fw::gfx::ClearPictureCache();
    }
    int ScreenWidth() const override { return 120; }
    int ScreenHeight() const override { return 80; }
    QString GetIconsDir() const override { return dir.path() + QStringLiteral("Icons/"); }
    QString GetIconFileName(const QString& name) const override
    {
        return name.startsWith(QLatin1String("DI")) ? name.left(6) : QString();
    }
    int GetIconIdByName(const QString&, const QString& icon) const override
    {
        return icon.startsWith(QLatin1String("DI")) ? icon.mid(2, 4).toInt() : -1;
    }
    QString GetIconFileNameById(int id) const override { return QString::asprintf("DI%04d", id); }
    // A solid 10 x 10 icon picture in 0x00RRGGBB `colour`.
    void icon(int id, uint32_t colour)
    {
        ASSERT_TRUE(testsupport::writeFile(GetIconsDir() + QString::asprintf("DI%04d.bmp", id),
                                           fixtures::bmpFile(10, 10, 24, std::vector<uint32_t>(100, colour))));
    }
};

using canvastesting::Canvas;

struct Page {
    Project project;
    Canvas canvas;
    CWorkArea area;
    Page()
    {
        project.icon(1, 0xFF0000);
        project.icon(2, 0x0000FF);
        area.m_bkgColor = 0x00FF00;
        area.AttachToView(&canvas);
    }
    ~Page() { area.DetachView(); }
    // A static icon showing DI0001 (red) at (20, 20), opaque.
    CPageElement* addIcon(CRect rect = CRect(20, 20, 30, 30), const QString& icon = QStringLiteral("DI0001"))
    {
        auto* e = new CPageElement;
        e->m_elementType = kTypeStaticIcon;
        e->InitDefaultNames();
        e->m_rect = rect;
        e->m_strIcon = icon;
        e->m_bShowImage = 1;
        area.m_elementTable.GetElementList().append(e);
        e->CreateElementWindow(&area);
        return e;
    }
    const QImage& paint(const CRect& clip)
    {
        EXPECT_TRUE(area.PaintPage(clip));
        return area.PageImage();
    }
    const QImage& paint() { return paint(area.m_rectCanvas); }
    // A pixel that only a composition of its part of the page takes away.
    void scribble(int x, int y) { const_cast<QImage&>(area.PageImage()).setPixel(x, y, kScribble); }
};

} // namespace

TEST(CanvasRepaint, NothingChangedKeepsThePagePictureAndARedrawComposesOnlyItsElement)
{
    Page page;
    page.addIcon();
    CPageElement* other = page.addIcon(CRect(60, 40, 70, 50));
    ASSERT_EQ(page.paint().pixel(25, 25), kRed);
    page.paint();
    page.scribble(5, 5);
    page.scribble(25, 25);
    page.scribble(65, 45);
    page.paint();
    page.paint(CRect(0, 0, 60, 40)); // an expose of the window
    EXPECT_EQ(page.area.PageImage().pixel(5, 5), kScribble);
    EXPECT_EQ(page.area.PageImage().pixel(25, 25), kScribble);

    other->Redraw();
    page.paint();
    EXPECT_EQ(page.area.PageImage().pixel(65, 45), kRed);
    EXPECT_EQ(page.area.PageImage().pixel(25, 25), kScribble);
    EXPECT_EQ(page.area.PageImage().pixel(5, 5), kScribble);

    page.area.InvalidateAll();
    page.paint();
    EXPECT_EQ(page.area.PageImage().pixel(25, 25), kRed);
    EXPECT_EQ(page.area.PageImage().pixel(5, 5), kGreen);
}

TEST(CanvasRepaint, AChangedFieldShowsAtTheNextPaintWithoutAnInvalidation)
{
    struct Case {
        const char* name;
        std::function<void(Page&, CPageElement*&)> change;
        std::vector<std::pair<QPoint, QRgb>> expected;
    };
    const Case cases[] = {
        {"moved", [](Page&, CPageElement*& e) { e->m_rect = CRect(60, 20, 70, 30); },
         {{QPoint(25, 25), kGreen}, {QPoint(65, 25), kRed}}},
        {"hidden", [](Page&, CPageElement*& e) { e->m_bVisible = 0; }, {{QPoint(25, 25), kGreen}}},
        {"another icon", [](Page&, CPageElement*& e) { e->m_strIcon = QStringLiteral("DI0002"); },
         {{QPoint(25, 25), kBlue}}},
        {"its name edited in place", [](Page&, CPageElement*& e) { e->m_strIcon[5] = QLatin1Char('2'); },
         {{QPoint(25, 25), kBlue}}},
        {"selected", [](Page&, CPageElement*& e) { e->m_bSelected = 1; }, {{QPoint(21, 21), 0xFF000000u}}},
        {"removed",
         [](Page& page, CPageElement*& e) {
             page.area.m_elementTable.GetElementList().removeAll(e);
             delete e;
             e = nullptr;
         },
         {{QPoint(25, 25), kGreen}}},
        {"another page colour", [](Page& page, CPageElement*&) { page.area.m_bkgColor = 0xFF0000; },
         {{QPoint(5, 5), kBlue}, {QPoint(25, 25), kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        CPageElement* e = page.addIcon();
        ASSERT_EQ(page.paint().pixel(25, 25), kRed);
        page.paint();
        c.change(page, e);
        const QImage& img = page.paint();
        for (const auto& [at, colour] : c.expected)
            EXPECT_EQ(img.pixel(at), colour) << at.x() << "," << at.y();
    }
}

TEST(CanvasRepaint, APictureReplacedOnDiskShowsAtTheNextPaint)
{
    Page page;
    page.addIcon();
    ASSERT_EQ(page.paint().pixel(25, 25), kRed);
    page.paint();
    page.project.icon(1, 0x0000FF);
    EXPECT_EQ(page.paint().pixel(25, 25), kBlue);
    // And a picture that was missing shows once it is there.
    page.addIcon(CRect(60, 40, 70, 50), QStringLiteral("DI0003"));
    page.paint();
    page.project.icon(3, 0xFF0000);
    page.area.m_elementTable.GetElementList().back()->m_strIcon = QStringLiteral("DI0003");
    page.area.m_elementTable.GetElementList().back()->m_bShowImage = 1;
    EXPECT_EQ(page.paint().pixel(65, 45), kRed);
}

TEST(CanvasRepaint, WhatLiesOutsideThePaintedClipStaysForTheNextPaint)
{
    Page page;
    page.addIcon();
    page.paint();
    page.scribble(5, 5);
    page.scribble(100, 70);
    page.area.InvalidateAll();
    page.paint(CRect(0, 0, 40, 40));
    EXPECT_EQ(page.area.PageImage().pixel(5, 5), kGreen);
    EXPECT_EQ(page.area.PageImage().pixel(100, 70), kScribble);
    page.paint();
    EXPECT_EQ(page.area.PageImage().pixel(100, 70), kGreen);
}

TEST(CanvasRepaint, AnElementItsDrawingResizesIsDrawnAgainWhereItGrew)
{
    Page page;
    page.paint();
    page.scribble(28, 28);
    // Smaller than its 10 x 10 picture: its drawing takes the picture's
    // size, clipped to the old one, and invalidates the new one.
    CPageElement* e = page.addIcon();
    e->m_rect = CRect(20, 20, 25, 25);
    e->m_viewRect = e->PageToViewRect(e->m_rect);
    const int before = page.canvas.invalidations;
    page.paint();
    EXPECT_EQ(e->m_rect, CRect(20, 20, 30, 30));
    EXPECT_GT(page.canvas.invalidations, before);
    EXPECT_EQ(page.paint().pixel(28, 28), kRed);
}

TEST(CanvasRepaint, APaintReadsEachPictureStatusOnceAndDecodesNothingAgain)
{
    Page page;
    for (int i = 0; i < 30; ++i)
        page.addIcon(CRect(i * 3, i * 2, i * 3 + 10, i * 2 + 10), i % 3 ? QStringLiteral("DI0001") : QStringLiteral("DI0002"));
    page.paint();
    page.paint();
    const long long decodes = fw::gfx::PictureCacheDecodes();
    for (int frame = 0; frame < 3; ++frame) {
        page.area.InvalidateAll();
        const long long reads = fw::gfx::PictureCacheStatusReads();
        page.paint();
        EXPECT_EQ(fw::gfx::PictureCacheStatusReads() - reads, 2);
    }
    EXPECT_EQ(fw::gfx::PictureCacheDecodes(), decodes);
}

TEST(CanvasRepaint, AChangeFoundOutsideThePaintedClipAsksForItsOwnPaint)
{
    Page page;
    CPageElement* e = page.addIcon();
    page.paint();
    page.paint();
    e->m_rect = CRect(60, 40, 70, 50);
    const int before = page.canvas.invalidations;
    page.paint(CRect(0, 0, 10, 10));
    EXPECT_GT(page.canvas.invalidations, before);
    EXPECT_EQ(page.area.PageImage().pixel(65, 45), kGreen);
    // A paint of the whole canvas with nothing found asks for none.
    const int after = page.canvas.invalidations;
    EXPECT_EQ(page.paint().pixel(65, 45), kRed);
    EXPECT_EQ(page.canvas.invalidations, after);
}

TEST(CanvasRepaint, ADragOfASelectionAsksOneCanvasRepaintPerMoveAndComposesOnlyAtTheRelease)
{
    canvastesting::MainWindow main;
    Page page;
    CPageElement* a = page.addIcon(CRect(20, 20, 30, 30));
    CPageElement* b = page.addIcon(CRect(60, 40, 70, 50));
    page.area.SelectAll();
    ASSERT_EQ(page.area.m_elementTable.GetSelectedCount(), 2);
    page.paint();
    page.scribble(5, 5);
    page.scribble(22, 22);
    page.area.OnLButtonDown(MK_LBUTTON, CPoint(25, 25));
    ASSERT_TRUE(page.area.IsDragging());
    for (int x : {27, 29, 31}) {
        const int before = page.canvas.invalidations;
        page.area.OnMouseMove(MK_LBUTTON, CPoint(x, 25));
        // One repaint that holds where both rectangles were and are now.
        ASSERT_EQ(page.canvas.invalidations, before + 1) << x;
        const QRect asked = page.canvas.lastInvalidated.ToQRect();
        for (const CRect& now : page.area.DragFeedback()) {
            EXPECT_TRUE(asked.contains(now.ToQRect())) << x;
            EXPECT_TRUE(asked.contains(now.ToQRect().translated(-2, 0))) << x;
        }
        // The page picture is not composed again: no page pixel changed.
        page.paint(page.canvas.lastInvalidated);
        EXPECT_EQ(page.area.PageImage().pixel(5, 5), kScribble) << x;
        EXPECT_EQ(page.area.PageImage().pixel(22, 22), kScribble) << x;
    }
    page.area.OnLButtonUp(0, CPoint(31, 25));
    EXPECT_EQ(a->m_rect, CRect(26, 20, 36, 30));
    EXPECT_EQ(b->m_rect, CRect(66, 40, 76, 50));
    // The release draws the moved elements where they were and are now
    // (without their selection handles, which cover such small ones).
    page.area.DeselectAllExcept(nullptr);
    page.paint();
    EXPECT_EQ(page.area.PageImage().pixel(22, 22), kGreen);
    EXPECT_EQ(page.area.PageImage().pixel(31, 25), kRed);
    EXPECT_EQ(page.area.PageImage().pixel(5, 5), kScribble);
}

TEST(CanvasRepaint, OnlyThePagesPaintedLastKeepTheirPictures)
{
    Project project;
    constexpr int kPages = CWorkArea::kPagePicturesKept + 2;
    Canvas canvases[kPages];
    std::vector<std::unique_ptr<CWorkArea>> areas;
    for (int i = 0; i < kPages; ++i) {
        areas.push_back(std::make_unique<CWorkArea>());
        areas[i]->m_bkgColor = 0x00FF00;
        areas[i]->AttachToView(&canvases[i]);
        ASSERT_TRUE(areas[i]->PaintPage(areas[i]->m_rectCanvas));
        ASSERT_FALSE(areas[i]->PageImage().isNull());
    }
    const auto kept = [&] {
        std::vector<int> pages;
        for (int i = 0; i < kPages; ++i)
            if (!areas[i]->PageImage().isNull())
                pages.push_back(i);
        return pages;
    };
    EXPECT_EQ(kept(), (std::vector<int>{2, 3, 4, 5}));

    // A page that gave its picture up composes the whole page again at its
    // next paint, and the oldest kept one gives its picture up.
    areas[0]->PaintPage(areas[0]->m_rectCanvas);
    EXPECT_EQ(areas[0]->PageImage().pixel(5, 5), kGreen);
    EXPECT_EQ(kept(), (std::vector<int>{0, 3, 4, 5}));
    // So does one asked for the colour under the pointer.
    EXPECT_EQ(areas[1]->ColourAt(CPoint(5, 5)), 0x00FF00u);
    EXPECT_EQ(kept(), (std::vector<int>{0, 1, 4, 5}));
    // Painting a page that keeps its picture changes nothing of that.
    areas[4]->PaintPage(areas[4]->m_rectCanvas);
    EXPECT_EQ(kept(), (std::vector<int>{0, 1, 4, 5}));

    // A page that drops its picture or loses its canvas holds no place.
    areas[4]->DropPageImage();
    areas[5]->DetachView();
    EXPECT_EQ(kept(), (std::vector<int>{0, 1}));
    areas[2]->PaintPage(areas[2]->m_rectCanvas);
    areas[3]->PaintPage(areas[3]->m_rectCanvas);
    EXPECT_EQ(kept(), (std::vector<int>{0, 1, 2, 3}));
    // A page destroyed leaves the others theirs.
    areas[0].reset();
    areas[4]->PaintPage(areas[4]->m_rectCanvas);
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(areas[i]->PageImage().isNull()) << i;
}

} // namespace canvas_repaint_test

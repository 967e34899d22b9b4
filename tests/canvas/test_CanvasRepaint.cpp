// The page picture is composed again only where something changed: a
// repaint with nothing changed keeps it, an invalidation, a changed field,
// another background or a picture changed on disk draws that part again.
#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "fw/files/FileChangeWatch.h"
#include "fw/files/FolderListing.h"
#include "fw/gfx/CDC.h"
#include "fw/gfx/PictureCache.h"
#include "page/CPageServices.h"

#include "../resources/BitmapFixtures.h"
#include "CanvasTesting.h"
#include "MountTableWatch.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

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
    QString iconsFolder = QStringLiteral("Icons/");
    QString GetIconsDir() const override { return dir.path() + iconsFolder; }
    QString GetIconFileName(const QString& name) const override
    {
        return name.startsWith(QLatin1String("DI")) ? fileOf(name.left(6)) : QString();
    }
    int GetIconIdByName(const QString&, const QString& icon) const override
    {
        return icon.startsWith(QLatin1String("DI")) ? icon.mid(2, 4).toInt() : -1;
    }
    QString GetIconFileNameById(int id) const override { return fileOf(QString::asprintf("DI%04d", id)); }
    // The file the icon table names for an icon: its own key unless set
    // here.
    std::map<QString, QString> files;
    QString fileOf(const QString& key) const
    {
        const auto it = files.find(key);
        return it == files.end() ? key : it->second;
    }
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
    // The icon of addIcon, painted and painted again with nothing changed.
    CPageElement* addPaintedIcon()
    {
        CPageElement* e = addIcon();
        EXPECT_EQ(paint().pixel(25, 25), kRed);
        paint();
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
        CPageElement* e = page.addPaintedIcon();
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

// A repaint draws an icon from what it found before only while that is
// what it would find again: the picture on disk, the file the icon table
// names and the icons folder.
TEST(CanvasRepaint, AnIconShowsThePictureItsTableAndFolderNameNowAtEachPaint)
{
    struct Case {
        const char* name;
        std::function<void(Page&)> change;
        QRgb shown;
    };
    const Case cases[] = {
        {"its picture replaced on disk", [](Page& page) { page.project.icon(1, 0x0000FF); }, kBlue},
        {"another file named for it",
         [](Page& page) {
             page.project.files[QStringLiteral("DI0001")] = QStringLiteral("DI0002");
             page.area.InvalidateAll();
         },
         kBlue},
        {"its file gone",
         [](Page& page) {
             ASSERT_TRUE(QFile::remove(page.project.GetIconsDir() + QStringLiteral("DI0001.bmp")));
         },
         kGreen},
        {"nothing", [](Page& page) { page.area.InvalidateAll(); }, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        // Two showing one picture: the first to draw finds the change for
        // both.
        page.addIcon();
        page.addIcon(CRect(60, 40, 70, 50));
        ASSERT_EQ(page.paint().pixel(25, 25), kRed);
        ASSERT_EQ(page.paint().pixel(65, 45), kRed);
        page.area.InvalidateAll();
        page.paint();
        c.change(page);
        const QImage& img = page.paint();
        EXPECT_EQ(img.pixel(25, 25), c.shown);
        EXPECT_EQ(img.pixel(65, 45), c.shown);
    }
    // Another icons folder.
    Page page;
    page.addIcon();
    page.paint();
    page.paint();
    QDir(page.project.dir.path()).mkpath(QStringLiteral("Other"));
    page.project.iconsFolder = QStringLiteral("Other/");
    page.project.icon(1, 0x0000FF);
    page.area.InvalidateAll();
    EXPECT_EQ(page.paint().pixel(25, 25), kBlue);
}

// A paint of the whole page compares an element it draws after its
// drawing only; what it does not draw is still found changed later, and
// what a drawing changes is drawn again.
TEST(CanvasRepaint, APaintOfTheWholePageLeavesNoChangeUnfound)
{
    struct Case {
        const char* name;
        std::function<void(CPageElement*)> away, back;
        QRgb whileAway;
    };
    const Case cases[] = {
        {"hidden and shown again", [](CPageElement* e) { e->m_bVisible = 0; },
         [](CPageElement* e) { e->m_bVisible = 1; }, kGreen},
        {"moved off the page and back",
         [](CPageElement* e) {
             e->m_rect = CRect(200, 200, 210, 210);
             e->m_viewRect = e->PageToViewRect(e->m_rect);
         },
         [](CPageElement* e) {
             e->m_rect = CRect(20, 20, 30, 30);
             e->m_viewRect = e->PageToViewRect(e->m_rect);
         },
         kGreen},
        {"another icon and its own again", [](CPageElement* e) { e->m_strIcon = QStringLiteral("DI0002"); },
         [](CPageElement* e) { e->m_strIcon = QStringLiteral("DI0001"); }, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        CPageElement* e = page.addPaintedIcon();
        c.away(e);
        page.area.InvalidateAll();
        ASSERT_EQ(page.paint().pixel(25, 25), c.whileAway);
        c.back(e);
        EXPECT_EQ(page.paint().pixel(25, 25), kRed);
        page.scribble(5, 5);
        page.paint();
        EXPECT_EQ(page.area.PageImage().pixel(5, 5), kScribble) << "nothing else drawn again";
    }
    // Drawn first in a paint of the whole page, an icon smaller than its
    // picture takes the picture's size and is drawn again where it grew.
    Page page;
    CPageElement* e = page.addIcon(CRect(20, 20, 25, 25));
    page.area.InvalidateAll();
    page.paint();
    EXPECT_EQ(e->m_rect, CRect(20, 20, 30, 30));
    EXPECT_EQ(page.paint().pixel(28, 28), kRed);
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

TEST(CanvasRepaint, APaintReadsEachPictureStatusAtMostOnceAndDecodesNothingAgain)
{
    Page page;
    for (int i = 0; i < 30; ++i)
        page.addIcon(CRect(i * 3, i * 2, i * 3 + 10, i * 2 + 10), i % 3 ? QStringLiteral("DI0001") : QStringLiteral("DI0002"));
    page.paint();
    page.paint();
    // On a disk whose changes the kernel tells, an unchanged picture's
    // status is not read at all.
    const bool told = fw::FileChangeWatch().Watch(page.project.GetIconsDir() + QStringLiteral("DI0001.bmp"));
    const long long decodes = fw::gfx::PictureCacheDecodes();
    for (int frame = 0; frame < 3; ++frame) {
        page.area.InvalidateAll();
        const long long reads = fw::gfx::PictureCacheStatusReads();
        page.paint();
        EXPECT_EQ(fw::gfx::PictureCacheStatusReads() - reads, told ? 0 : 2);
    }
    EXPECT_EQ(fw::gfx::PictureCacheDecodes(), decodes);
}

// A paint looks at the files of the elements it draws only, each picture
// once at most, and asks the icons folder's file system what it does with
// case at most once; a repaint finds again what the paint before found.
TEST(CanvasRepaint, APaintLooksUpOnlyThePicturesOfWhatItDrawsAndOnlyOnce)
{
    Page page;
    std::vector<CPageElement*> icons;
    for (int i = 0; i < 50; ++i)
        icons.push_back(page.addIcon(CRect(i % 10 * 12, i / 10 * 12, i % 10 * 12 + 10, i / 10 * 12 + 10),
                                     i % 2 ? QStringLiteral("DI0001") : QStringLiteral("DI0002")));
    struct Case {
        const char* what;
        std::function<void()> change;
        CRect painted;
        long long mostLookups;
    };
    const CRect whole = page.area.m_rectCanvas;
    const Case cases[] = {
        {"the whole page, first", [] {}, whole, 150},
        {"the whole page again", [&] { page.area.InvalidateAll(); }, whole, 150},
        {"one element's rectangle", [&] { icons[23]->Redraw(); }, whole, 3},
        {"a part where no element lies", [&] { page.area.InvalidateView(CRect(0, 70, 120, 80)); }, whole, 0},
        {"an element outside the clip", [&] { icons[23]->Redraw(); }, CRect(0, 70, 120, 80), 0},
    };
    testsupport::MountTableWatch mounts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const long long lookups = fw::PathLookups();
        const long long queries = fw::FileSystemQueries();
        mounts.Changed();
        page.paint(c.painted);
        EXPECT_LE(fw::PathLookups() - lookups, c.mostLookups);
        // A paint is not made twice; where another test's mount made the
        // rules be asked anew during it, its questions are not counted.
        if (!mounts.Changed())
            EXPECT_LE(fw::FileSystemQueries() - queries, 1) << "one folder of icons";
    }
    EXPECT_EQ(page.paint().pixel(25, 25), kBlue);
    EXPECT_EQ(page.paint().pixel(13, 1), kRed);

    // Drawn on a canvas clipped where the element does not lie, an element
    // looks at no file.
    QImage target(120, 80, QImage::Format_RGB32);
    fw::gfx::CDC dc(target);
    ASSERT_TRUE(dc.IntersectClipRect(CRect(0, 70, 120, 80)));
    const long long lookups = fw::PathLookups();
    EXPECT_EQ(icons[23]->Draw(&dc), 0);
    EXPECT_EQ(fw::PathLookups() - lookups, 0);
}

// What a repaint finds again without a lookup follows the files on disk: a
// picture in another case shows, and the one under the very name once it
// is made beside it; renamed in another case, the picture still shows.
TEST(CanvasRepaint, APictureFoundInAnotherCaseGivesWayToOneMadeUnderItsNameAtTheNextRepaint)
{
    Page page;
    const QString icons = page.project.GetIconsDir();
    ASSERT_TRUE(testsupport::writeFile(icons + "di0005.bmp",
                                       fixtures::bmpFile(10, 10, 24, std::vector<uint32_t>(100, 0xFF0000))));
    page.addIcon(CRect(20, 20, 30, 30), QStringLiteral("DI0005"));
    ASSERT_EQ(page.paint().pixel(25, 25), kRed);
    page.paint();
    ASSERT_TRUE(testsupport::writeFile(icons + "DI0005.bmp",
                                       fixtures::bmpFile(10, 10, 24, std::vector<uint32_t>(100, 0x0000FF))));
    page.area.InvalidateAll();
    EXPECT_EQ(page.paint().pixel(25, 25), kBlue);
    page.paint();
    ASSERT_TRUE(QFile::remove(icons + "DI0005.bmp"));
    ASSERT_TRUE(QFile::rename(icons + "di0005.bmp", icons + "Di0005.bmp"));
    page.area.InvalidateAll();
    EXPECT_EQ(page.paint().pixel(25, 25), kRed);
    EXPECT_EQ(page.area.m_elementTable.GetElementList().back()->m_strIcon, "DI0005");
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

namespace {

// A module screen of 1024 x 600, whose page pictures and backgrounds take
// 2.4 MB each.
struct LargeScreen : Project {
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 600; }
    // A background picture file of that size in one colour.
    QString background(const QString& name, uint32_t colour)
    {
        const QString path = dir.file(name + QStringLiteral(".bmp"));
        EXPECT_TRUE(testsupport::writeFile(path, fixtures::bmpFile(1024, 600, 24,
                                                                   std::vector<uint32_t>(1024 * 600, colour))));
        return path;
    }
};

// A canvas that others may cover wholly.
struct CoverableCanvas : Canvas {
    bool shows = true;
    bool CanvasShows() const override { return shows; }
};

// Whether any of the memory of that picture's pixels is still mapped.
bool mapped(const uchar* pixels, qsizetype bytes)
{
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = uintptr_t(pixels) & ~(page - 1);
    const size_t length = uintptr_t(pixels) + size_t(bytes) - start;
    std::vector<unsigned char> resident((length + page - 1) / page);
    return mincore(reinterpret_cast<void*>(start), length, resident.data()) == 0 || errno != ENOMEM;
}

} // namespace

// A page that gives its picture up gives its memory back to the system,
// and lets its decoded background go unless a page that keeps its picture
// shows the same; a page whose canvas others cover wholly gives its
// picture up when another page paints.
TEST(CanvasRepaint, APageThatGivesItsPictureUpGivesItsMemoryAndItsBackgroundBack)
{
    LargeScreen project;
    const QString sea = project.background(QStringLiteral("sea"), 0x0000FF);
    const QString sand = project.background(QStringLiteral("sand"), 0xFFFF00);
    constexpr int kPages = 3;
    CoverableCanvas canvases[kPages];
    std::vector<std::unique_ptr<CWorkArea>> areas;
    const QString backgrounds[kPages] = {sea, sea, sand};
    for (int i = 0; i < kPages; ++i) {
        areas.push_back(std::make_unique<CWorkArea>());
        areas[i]->AttachToView(&canvases[i]);
        areas[i]->m_bShowImage = 1;
        areas[i]->m_strBkgImagePath = backgrounds[i];
        ASSERT_TRUE(areas[i]->PaintPage(areas[i]->m_rectCanvas));
        ASSERT_EQ(areas[i]->PageImage().size(), QSize(1024, 600));
    }
    EXPECT_EQ(areas[0]->PageImage().pixel(5, 5), kBlue);
    EXPECT_EQ(areas[2]->PageImage().pixel(5, 5), 0xFFFFFF00u);
    const auto decodesOf = [](const QString& path) {
        const long long before = fw::gfx::PictureCacheDecodes();
        EXPECT_FALSE(fw::gfx::CachedPicture(path).isNull());
        return fw::gfx::PictureCacheDecodes() - before;
    };
    const auto givesMemoryBack = [&](CWorkArea& area) {
        const uchar* pixels = area.PageImage().constBits();
        const qsizetype bytes = area.PageImage().sizeInBytes();
        area.DropPageImage();
        return !mapped(pixels, bytes);
    };

    // Page 1 still shows the sea: it stays decoded.
    EXPECT_TRUE(givesMemoryBack(*areas[0]));
    EXPECT_EQ(decodesOf(sea), 0);
    // No kept page shows the sand: it goes, and with it its memory.
    const uchar* sandPixels = fw::gfx::CachedPicture(sand).constBits();
    EXPECT_TRUE(givesMemoryBack(*areas[2]));
    EXPECT_FALSE(mapped(sandPixels, 1024 * 600 * 4));
    EXPECT_EQ(decodesOf(sand), 1);

    // Page 1 covered wholly: the next page to paint takes its picture.
    ASSERT_TRUE(areas[2]->PaintPage(areas[2]->m_rectCanvas));
    canvases[1].shows = false;
    const uchar* covered = areas[1]->PageImage().constBits();
    ASSERT_TRUE(areas[0]->PaintPage(areas[0]->m_rectCanvas));
    EXPECT_TRUE(areas[1]->PageImage().isNull());
    EXPECT_FALSE(mapped(covered, 1024 * 600 * 4));
    EXPECT_FALSE(areas[2]->PageImage().isNull());
    // Shown again, it composes its page anew.
    canvases[1].shows = true;
    ASSERT_TRUE(areas[1]->PaintPage(areas[1]->m_rectCanvas));
    EXPECT_EQ(areas[1]->PageImage().pixel(1000, 590), kBlue);
    EXPECT_FALSE(areas[0]->PageImage().isNull());
}

TEST(CanvasRepaint, UndoAndRedoComposeOnlyWhatTheirStepChanged)
{
    // Each step: the change it records and makes, where the icon shows red
    // before the step (and after its undo), where it shows red after the
    // step (and its redo), and where the page shows green when the icon is
    // gone.
    struct Case {
        const char* name;
        std::function<void(Page&, CPageElement*)> step;
        QPoint before, after;
    };
    const Case cases[] = {
        {"moved",
         [](Page& page, CPageElement* e) {
             e->m_rectBeforeEdit = e->m_rect;
             e->SetPageRect(CRect(60, 20, 70, 30));
             page.area.m_repeal.RecordMove(e);
         },
         QPoint(25, 25), QPoint(65, 25)},
        {"another icon",
         [](Page& page, CPageElement* e) {
             page.area.m_repeal.RecordPropertyChange(e);
             e->m_strIcon = QStringLiteral("DI0002");
             e->Redraw();
         },
         QPoint(25, 25), QPoint(-1, -1)},
        {"deleted", [](Page& page, CPageElement* e) { page.area.DeleteElement(e); }, QPoint(25, 25),
         QPoint(-1, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvastesting::MainWindow main;
        Page page;
        CPageElement* e = page.addIcon();
        page.addIcon(CRect(90, 60, 100, 70));
        page.paint();
        c.step(page, e);
        page.paint();
        ASSERT_NE(page.area.PageImage().pixel(25, 25), kRed);
        // Far from the step: a pixel that only a composition there would
        // take away, and one on the other icon.
        const auto untouched = [&](const char* when) {
            EXPECT_EQ(page.area.PageImage().pixel(5, 5), kScribble) << when;
            EXPECT_EQ(page.area.PageImage().pixel(95, 65), kScribble) << when;
        };
        page.scribble(5, 5);
        page.scribble(95, 65);
        // The step undone or redone may select its element; its handles
        // would cover so small an icon.
        page.area.Undo();
        page.area.DeselectAllExcept(nullptr);
        page.paint();
        EXPECT_EQ(page.area.PageImage().pixel(c.before), kRed);
        untouched("undo");
        page.area.Redo();
        page.area.DeselectAllExcept(nullptr);
        page.paint();
        EXPECT_NE(page.area.PageImage().pixel(c.before), kRed);
        if (c.after.x() >= 0) {
            EXPECT_EQ(page.area.PageImage().pixel(c.after), kRed);
        }
        untouched("redo");
    }
}

TEST(CanvasRepaint, ElementsAddedOrRemovedAreComposedWhereTheyAreOrWereAndRestackedOnesEverywhere)
{
    Page page;
    CPageElement* a = page.addIcon();
    page.addIcon(CRect(60, 40, 70, 50));
    page.paint();
    page.scribble(5, 5);
    // Removed: what lay under it shows again.
    page.area.m_elementTable.GetElementList().removeAll(a);
    page.paint();
    EXPECT_EQ(page.area.PageImage().pixel(25, 25), kGreen);
    EXPECT_EQ(page.area.PageImage().pixel(5, 5), kScribble);
    // Added on top: drawn where it is.
    page.area.m_elementTable.GetElementList().append(a);
    page.paint();
    EXPECT_EQ(page.area.PageImage().pixel(25, 25), kRed);
    EXPECT_EQ(page.area.PageImage().pixel(5, 5), kScribble);
    // Restacked (a back below b): the whole page is composed again.
    page.area.m_elementTable.GetElementList().removeAll(a);
    page.area.m_elementTable.GetElementList().prepend(a);
    page.paint();
    EXPECT_EQ(page.area.PageImage().pixel(25, 25), kRed);
    EXPECT_EQ(page.area.PageImage().pixel(65, 45), kRed);
    EXPECT_EQ(page.area.PageImage().pixel(5, 5), kGreen);
}

} // namespace canvas_repaint_test

namespace canvas_repaint_test {

namespace {

// A 12 x 8 icon picture of its own pattern, 0x00RRGGBB pixels from the top.
std::vector<uint32_t> iconPattern(int id)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            pixels.push_back(uint32_t((x * 20 + id * 40) & 0xFF) << 16 | uint32_t((y * 30) & 0xFF) << 8 |
                             uint32_t((x * y * 7 + id) & 0xFF));
    return pixels;
}

QImage iconImage(int id)
{
    const std::vector<uint32_t> pixels = iconPattern(id);
    QImage image(12, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            image.setPixel(x, y, 0xFF000000u | pixels[size_t(y * 12 + x)]);
    return image;
}

} // namespace

// A page of overlapping icons, opaque and keyed, shows what a bare painter
// shows that paints the same pictures at the same places over the
// background, whether the page is painted whole or a part at a time.
TEST(CanvasRepaint, APageOfIconsShowsThePicturesAtTheirPlacesAsABarePainterDoes)
{
    Page page;
    for (int id = 3; id <= 5; ++id)
        ASSERT_TRUE(testsupport::writeFile(page.project.GetIconsDir() + QString::asprintf("DI%04d.bmp", id),
                                           fixtures::bmpFile(12, 8, 24, iconPattern(id))));
    struct Placed {
        int x, y, id;
        bool keyed;
    };
    const Placed placed[] = {{2, 3, 3, false},  {8, 6, 4, false},  {14, 9, 5, true}, {50, 30, 3, true},
                             {55, 33, 4, false}, {100, 70, 5, false}, {0, 0, 4, false}, {60, 34, 5, false}};
    // The keyed icons leave the page where they show their first pixel's colour.
    const QRgb key = iconImage(3).pixel(0, 0);
    std::vector<CPageElement*> elements;
    for (const Placed& p : placed) {
        CPageElement* e = page.addIcon(CRect(p.x, p.y, p.x + 12, p.y + 8), QString::asprintf("DI%04d", p.id));
        e->m_bTransBkg = p.keyed ? -1 : 0;
        e->m_BkgColor = fw::gfx::FromQColor(QColor(key));
        elements.push_back(e);
    }
    QImage expected(120, 80, QImage::Format_RGB32);
    {
        QPainter painter(&expected);
        painter.fillRect(expected.rect(), QColor(0, 255, 0));
        for (const Placed& p : placed) {
            QImage icon = iconImage(p.id);
            if (p.keyed) {
                QImage mask = icon.convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < mask.height(); ++y)
                    for (int x = 0; x < mask.width(); ++x)
                        if (mask.pixel(x, y) == key)
                            mask.setPixel(x, y, 0);
                icon = mask;
            }
            painter.drawImage(p.x, p.y, icon);
        }
    }
    ASSERT_EQ(page.paint(), expected);

    // Drawn again a part at a time over a scribbled page.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            page.scribble(x, y);
    page.area.InvalidateAll();
    for (const CRect part : {CRect(57, 0, 120, 80), CRect(0, 0, 9, 80), CRect(9, 0, 57, 35), CRect(9, 35, 57, 80)})
        page.paint(part);
    EXPECT_EQ(page.area.PageImage(), expected);

    // Selected, overlapping ones show their handles over every icon.
    for (size_t i : {size_t(0), size_t(1), size_t(4)})
        elements[i]->m_bSelected = 1;
    {
        fw::gfx::CDC dc(expected);
        for (size_t i : {size_t(0), size_t(1), size_t(4)}) {
            fw::gfx::CMyRectTracker tracker = elements[i]->m_tracker;
            tracker.m_nHandleSize = 7;
            tracker.m_rect = elements[i]->m_rect;
            tracker.m_rect.DeflateRect(1, 1);
            tracker.DrawHandles(&dc);
        }
    }
    EXPECT_EQ(page.paint(), expected);
}

} // namespace canvas_repaint_test

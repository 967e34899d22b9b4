// The page canvas in the main window: the zoom slider and steps, a page
// opened from the resource tree, saved when its window closes and when the
// project is saved, and the whole of it on a real X server (Xvfb) with a
// picture kept beside the tests.
#include "MainWindowTesting.h"

#include "app/CMyRibbonStatusBar.h"
#include "canvas/PageFile.h"
#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "tree/CFileView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace page_canvas_window_test {

using testsupport::haveProgram;
using testsupport::haveXServer;

namespace {

// A new project "Demo" with its first page PG0000 holding elements of
// several kinds, stored as the page file; the page's tree node.
QTreeWidgetItem* makeProjectWithPage(CMainFrame& frame, ScriptedUser& user, const QString& work)
{
    // The new project's first page opened empty; the fixture's page file
    // replaces it.
    if (!newProjectWithoutOpenPages(frame, user, work))
        return nullptr;
    CWorkArea page;
    page.m_strPageName = "PG0000";
    page.m_bkgColor = 0xF0E0D0;
    const struct {
        int kind;
        CRect rect;
    } elements[] = {
        {kTypeTouchKey, CRect(20, 20, 140, 70)},      {kTypeStaticString, CRect(180, 20, 330, 60)},
        {kTypeNumberVariable, CRect(20, 110, 160, 150)}, {kTypeProgressBar, CRect(200, 110, 440, 140)},
        {kTypeStaticIcon, CRect(300, 180, 360, 240)}, {kTypeQrCode, CRect(40, 180, 100, 240)},
    };
    int id = 0;
    for (const auto& d : elements) {
        auto* e = new CPageElement;
        e->m_elementType = d.kind;
        e->m_elementID = id++;
        e->m_rect = d.rect;
        page.m_elementTable.GetElementList().append(e);
    }
    CProjectManager& p = openProject();
    if (!StorePageFile(p.GetPagesDir() + "PG0000", p.m_config.m_nProjectVersion, page))
        return nullptr;
    QTreeWidgetItem* root = frame.m_wndFileView->Root(NODE_PAGES_ROOT);
    return root && root->childCount() > 0 ? root->child(0) : nullptr;
}

void dragOn(QWidget* w, QPoint from, QPoint to)
{
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

int elementCountInFile(const QString& path)
{
    CWorkArea area;
    if (!LoadPageFile(path, openProject().m_config.m_nProjectVersion, area))
        return -1;
    return area.m_elementTable.CountElements(0);
}

} // namespace

TEST(PageCanvasWindow, SliderSnapsToTheZoomStops)
{
    struct Snap {
        int pos, up, down, nearest;
    };
    const Snap cases[] = {{0, 0, 0, 0},     {1, 16, 0, 0},    {8, 16, 0, 16},    {51, 56, 50, 50},
                          {53, 56, 50, 56}, {82, 86, 80, 80}, {83, 86, 80, 86},  {99, 100, 92, 100},
                          {100, 100, 100, 100}, {49, 50, 32, 50}, {40, 50, 32, 50}, {39, 50, 32, 32}};
    for (const Snap& c : cases) {
        EXPECT_EQ(CMyRibbonSlider::SnapUp(c.pos), c.up) << c.pos;
        EXPECT_EQ(CMyRibbonSlider::SnapDown(c.pos), c.down) << c.pos;
        EXPECT_EQ(CMyRibbonSlider::SnapNearest(c.pos), c.nearest) << c.pos;
    }
    const std::pair<float, int> stops[] = {{0.25f, 0},  {0.5f, 16},  {0.75f, 32}, {1.0f, 50},
                                           {1.25f, 56}, {1.5f, 62},  {1.75f, 68}, {2.0f, 74},
                                           {2.25f, 80}, {2.5f, 86},  {2.75f, 92}, {3.0f, 100}};
    for (const auto& [factor, pos] : stops) {
        EXPECT_EQ(CMyRibbonStatusBar::ZoomToSliderPos(factor), pos) << factor;
        EXPECT_FLOAT_EQ(CMyRibbonStatusBar::SliderPosToZoom(pos), factor) << pos;
    }
    EXPECT_EQ(CMyRibbonStatusBar::ZoomToSliderPos(1.1f), 50);
    EXPECT_EQ(CMyRibbonStatusBar::ZoomToSliderPos(1.04f), 50);
    EXPECT_FLOAT_EQ(CMyRibbonStatusBar::SliderPosToZoom(51), 1.0f);
}

TEST(PageCanvasWindow, ZoomAnchorKeepsThePointerPoint)
{
    // 175 % to 200 %, pointer at page (100, 50), view scrolled (40, 0).
    EXPECT_EQ(CMainFrame::ZoomAnchorScroll(2.0f, 1.75f, 100, 50, 40, 0, 0, 0), CPoint(65, 12));
    EXPECT_EQ(CMainFrame::ZoomAnchorScroll(2.0f, 1.75f, 100, 50, 40, 0, 5, 2), CPoint(60, 10));
}

TEST(PageCanvasWindow, ZoomStepsButtonsAndLimits)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    CMyRibbonSlider* slider = frame->m_wndStatusBar->Slider(kStatusZoomSlider);
    ASSERT_NE(slider, nullptr);
    // Without a document a step changes the factor and the pane only.
    frame->ZoomIn();
    EXPECT_FLOAT_EQ(frame->m_fZoom, 1.25f);
    EXPECT_EQ(slider->GetPos(), 56);
    EXPECT_EQ(frame->m_wndStatusBar->GetPaneText(kStatusZoom), "125%");
    frame->m_fZoom = 3.0f;
    slider->SetPos(100);
    frame->ZoomIn();
    EXPECT_FLOAT_EQ(frame->m_fZoom, 3.0f);
    frame->m_fZoom = 0.25f;
    slider->SetPos(77); // untouched at the limit
    frame->ZoomOut();
    EXPECT_FLOAT_EQ(frame->m_fZoom, 0.25f);
    EXPECT_EQ(slider->GetPos(), 77);

    // The slider's buttons move one stop, with a project open.
    ASSERT_NE(makeProjectWithPage(*frame, user, f.work), nullptr);
    frame->m_fZoom = 1.0f;
    slider->SetPos(50);
    slider->ZoomInButton()->click();
    EXPECT_EQ(slider->GetPos(), 56);
    EXPECT_FLOAT_EQ(frame->m_fZoom, 1.25f);
    slider->SetPos(50);
    frame->m_fZoom = 1.0f;
    slider->ZoomOutButton()->click();
    EXPECT_EQ(slider->GetPos(), 32);
    EXPECT_FLOAT_EQ(frame->m_fZoom, 0.75f);
    EXPECT_EQ(frame->m_bZoomBySlider, 1);
}

TEST(PageCanvasWindow, APageOpensFromTheTreeAndIsSavedWhenItCloses)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    frame->show();
    QTreeWidgetItem* node = makeProjectWithPage(*frame, user, f.work);
    ASSERT_NE(node, nullptr);
    const QString pageFile = openProject().GetPagesDir() + "PG0000";

    frame->m_wndFileView->OnDoubleClick(node);
    settle();
    ASSERT_EQ(theApp.GetPageDocuments().size(), 1u);
    CorvaneView* view = activeView(*frame);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument()->GetTitle(), "PG0000");
    CWorkArea& area = view->GetDocument()->m_area;
    EXPECT_EQ(area.m_elementTable.CountElements(0), 6);
    EXPECT_EQ(area.ElementWindows().size(), 6u);
    // A second double-click activates the open page.
    frame->m_wndFileView->OnDoubleClick(node);
    EXPECT_EQ(theApp.GetPageDocuments().size(), 1u);

    // An element more, saved by the project's Save.
    area.m_elementTable.CreateElement(kTypeTouchKey, 300, 20, 360, 60, &area);
    openProject().m_bModified = 1;
    frame->Router().Route(32945);
    EXPECT_EQ(elementCountInFile(pageFile), 7);

    // One more, saved when the page window closes.
    area.m_elementTable.CreateElement(kTypeTouchKey, 300, 80, 360, 100, &area);
    view->CloseFrame();
    settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(theApp.GetPageDocuments().empty());
    EXPECT_EQ(openProject().g_CurrentWorkArea, nullptr);
    EXPECT_EQ(elementCountInFile(pageFile), 8);

    // A page whose file is unreadable loses its node.
    testsupport::writeFile(pageFile, "broken");
    frame->m_wndFileView->OnDoubleClick(node);
    EXPECT_TRUE(theApp.GetPageDocuments().empty());
    EXPECT_EQ(frame->m_wndFileView->Root(NODE_PAGES_ROOT)->childCount(), 0);
}

TEST(PageCanvasWindow, AMinimisedPageWindowGivesItsPagePictureUpAndComposesItWhenShownAgain)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    frame->show();
    QTreeWidgetItem* node = makeProjectWithPage(*frame, user, f.work);
    ASSERT_NE(node, nullptr);
    frame->m_wndFileView->OnDoubleClick(node);
    settle(50);
    CorvaneView* view = activeView(*frame);
    ASSERT_NE(view, nullptr);
    CWorkArea& area = view->GetDocument()->m_area;
    ASSERT_FALSE(area.PageImage().isNull());
    QMdiSubWindow* window = frame->m_wndMdiArea->activeSubWindow();
    window->showMinimized();
    settle(50);
    EXPECT_TRUE(area.PageImage().isNull());
    window->showNormal();
    settle(50);
    ASSERT_FALSE(area.PageImage().isNull());
    EXPECT_EQ(area.ColourAt(CPoint(2, 2)), 0xF0E0D0u);
    // The zoom shows the canvas anew without dropping the picture: a pixel
    // that only a composition would take away stays.
    const_cast<QImage&>(area.PageImage()).setPixel(1, 1, 0xFFFF00FFu);
    frame->ZoomIn();
    settle(50);
    ASSERT_FALSE(area.PageImage().isNull());
    EXPECT_EQ(area.PageImage().pixel(1, 1), 0xFFFF00FFu);
}

// On the X server: the page opened with a double-click in the tree, a click
// selects, a drag moves, a handle resizes, Ctrl+wheel zooms and the status
// bar follows the pointer; the picture is kept in the build folder.
TEST(PageCanvasWindow, OnARealXServer)
{
    const QString picture = testsupport::picturesFolder() + "page_canvas.png";
    if (qgetenv("VELQUIN_ON_XVFB").isEmpty()) {
        if (!haveXServer())
            GTEST_SKIP() << "Xvfb is not installed";
        rerunWithPictures("PageCanvasWindow.OnARealXServer", {"page_canvas.png"});
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    frame->resize(1200, 820);
    frame->show();
    settle(300);
    QTreeWidgetItem* node = makeProjectWithPage(*frame, user, f.work);
    ASSERT_NE(node, nullptr);
    // The user's double-click on the page node.
    QTreeWidget* tree = frame->m_wndFileView->Tree();
    tree->scrollToItem(node);
    settle(100);
    const QPoint onNode = tree->visualItemRect(node).center();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(onNode), QPointF(tree->viewport()->mapToGlobal(onNode)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    sendMouse(tree->viewport(), QEvent::MouseButtonPress, onNode, Qt::LeftButton, Qt::LeftButton);
    sendMouse(tree->viewport(), QEvent::MouseButtonRelease, onNode, Qt::LeftButton, Qt::NoButton);
    QApplication::sendEvent(tree->viewport(), &dbl);
    sendMouse(tree->viewport(), QEvent::MouseButtonRelease, onNode, Qt::LeftButton, Qt::NoButton);
    settle(300);
    CorvaneView* view = activeView(*frame);
    ASSERT_NE(view, nullptr);
    CWorkAreaWnd* canvas = view->Canvas();
    CWorkArea& area = view->GetDocument()->m_area;
    CPageElement* key = area.m_elementTable.GetElementList().front();

    // A click selects.
    const QPoint onKey(key->m_viewRect.left + 30, key->m_viewRect.top + 20);
    sendMouse(canvas, QEvent::MouseButtonPress, onKey, Qt::LeftButton, Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseButtonRelease, onKey, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(key->m_bSelected, 1);
    // A drag moves.
    dragOn(canvas, onKey, onKey + QPoint(30, 15));
    EXPECT_EQ(key->m_rect, CRect(50, 35, 170, 85));
    // The bottom-right handle resizes.
    settle(100);
    const QPoint corner(key->m_viewRect.right - 3, key->m_viewRect.bottom - 3);
    dragOn(canvas, corner, corner + QPoint(40, 20));
    EXPECT_EQ(key->m_rect.Width(), 120 - 1 + 40);
    EXPECT_EQ(key->m_rect.Height(), 50 - 1 + 20);
    // The status bar follows the pointer.
    const int w = openProject().m_nScreenWidth, h = openProject().m_nScreenHeight;
    ASSERT_GE(w, 400);
    ASSERT_GE(h, 260);
    const QPoint free(w - 60, h - 40);
    sendMouse(canvas, QEvent::MouseMove, free, Qt::NoButton, Qt::NoButton);
    settle(50);
    EXPECT_EQ(frame->m_wndStatusBar->GetPaneText(kStatusPosition), QString::asprintf(" ( %d, %d )", w - 60, h - 40));
    EXPECT_EQ(frame->m_wndStatusBar->GetPaneText(kStatusColor), " #D0E0F0");
    settle(300);
    QDir().mkpath(QFileInfo(picture).path());
    ASSERT_TRUE(frame->grab().save(picture));

    // Ctrl+wheel zooms in one step.
    QWheelEvent wheel(QPointF(200, 100), QPointF(canvas->mapToGlobal(QPoint(200, 100))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    settle(400);
    EXPECT_FLOAT_EQ(frame->m_fZoom, 1.25f);
    const CRect zoomed(0, 0, static_cast<int>(w * 1.25f), static_cast<int>(h * 1.25f));
    EXPECT_EQ(area.m_rectCanvas, zoomed);
    EXPECT_EQ(canvas->size(), QSize(zoomed.Width(), zoomed.Height()));
    EXPECT_EQ(frame->m_wndStatusBar->GetPaneText(kStatusZoom), "125%");
    sendMouse(canvas, QEvent::MouseMove, QPoint(500, 300), Qt::NoButton, Qt::NoButton);
    settle(50);
    EXPECT_EQ(frame->m_wndStatusBar->GetPaneText(kStatusPosition), " ( 400, 240 )");
    settle(200);
    frame->grab().save(QFileInfo(picture).path() + "/page_canvas_125.png");
}

// A page window wider than the room between the panes starts at the left
// of the page area, so the page's left edge shows; the page stays centred
// in its view with the view's margin on either side.
TEST(PageCanvasWindow, APageWiderThanItsAreaShowsItsLeftEdge)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    frame->resize(1000, 700);
    frame->show();
    settle(100);
    QTreeWidgetItem* node = makeProjectWithPage(*frame, user, f.work);
    ASSERT_NE(node, nullptr);
    frame->m_wndFileView->OnDoubleClick(node);
    settle(200);
    CorvaneView* view = activeView(*frame);
    ASSERT_NE(view, nullptr);
    QWidget* area = frame->m_wndMdiArea->viewport();
    ASSERT_LT(area->width(), view->parentWidget()->width()) << "the page window must not fit for this test";
    const QPoint canvasInArea = view->Canvas()->mapTo(area, QPoint(0, 0));
    EXPECT_GE(canvasInArea.x(), 0);
    EXPECT_GE(canvasInArea.y(), 0);
    EXPECT_GE(view->parentWidget()->geometry().left(), 0);
    EXPECT_GE(view->parentWidget()->geometry().top(), 0);
}

} // namespace page_canvas_window_test

// The zoom of the page canvas: the wheel steps, the status bar's slider,
// handing the zoom to the active page with the point under the pointer
// kept in place, and what page activation takes over.
#include "app/CMainFrame.h"

#include "app/CChildFrame.h"
#include "app/CImageViewDockable.h"
#include "app/CMyRibbonStatusBar.h"
#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "properties/CPropertiesWnd.h"
#include "tree/CFileView.h"

#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

namespace {

CProjectManager& project() { return theApp.m_projectManager; }

// The cast cuts off decimals, which does no harm to the quarter steps: they are exact in a float,
// so 1.75 gives "175%".
QString zoomText(float zoom) { return QString::asprintf("%d%%", static_cast<int>(zoom * 100.0f)); }

// Finds the page view whose canvas has this window handle. Documents of another type or without a
// view are passed over, and null means no open page owns the canvas.
CorvaneView* viewOfCanvas(fw::WindowHandle canvas)
{
    for (CPageDocumentLink* d : theApp.GetPageDocuments())
        if (auto* doc = dynamic_cast<CorvaneDoc*>(d); doc && doc->View() && doc->View()->Canvas()->GetSafeHwnd() == canvas)
            return doc->View();
    return nullptr;
}

} // namespace

// The window is sized from the project's screen. The zoom display is refreshed last, after the
// view has been added and given the focus.
void CMainFrame::OpenPageWindow(CPageDocumentLink* document)
{
    auto* doc = dynamic_cast<CorvaneDoc*>(document);
    if (!doc || !doc->View())
        return;
    AddPageWindow(doc->View(), QSize(project().m_nScreenWidth, project().m_nScreenHeight));
    doc->View()->setFocus();
    RefreshZoomDisplay();
}

// Kind 0 means there is nothing to pass on to the property grid.
void CMainFrame::ElementGeometrySet(CPageElement* element, int kind)
{
    if (element && kind != 0)
        m_wndProperties->SyncElementGeometry(element, kind);
}

void CMainFrame::RunCommand(UINT id) { m_router.Route(id); }

void CMainFrame::ShowImage(const QString& path, bool activate)
{
    m_wndImagePreview->ShowImage(path);
    if (activate)
        m_wndImagePreview->ShowPane(true, true);
}

void CMainFrame::AddResourceNode(int kind, const QString& text) { m_wndFileView->AddImportedNode(kind, text); }

// One step is 0.25, up to 3.0. The old zoom is kept first because ZoomAnchorScroll() needs the
// ratio of the two. At 3.0 the sum 3.25 is cut back and the canvas is not touched.
void CMainFrame::ZoomIn()
{
    m_fPrevZoom = m_fZoom;
    m_fZoom += 0.25f;
    if (m_fZoom > 3.0f) {
        m_fZoom = 3.0f;
        return;
    }
    showZoomStep();
}

void CMainFrame::ZoomOut()
{
    m_fPrevZoom = m_fZoom;
    m_fZoom -= 0.25f;
    // At 0.25 the step would give 0, a zoom that ZoomAnchorScroll() could not divide by.
    if (m_fZoom < 0.25f) {
        m_fZoom = 0.25f;
        return;
    }
    showZoomStep();
}

// Moves the slider and then applies the zoom; without a slider neither happens. Setting the
// position from code does not count as a user change in CMyRibbonSlider.
void CMainFrame::showZoomStep()
{
    CMyRibbonSlider* slider = m_wndStatusBar ? m_wndStatusBar->Slider(kStatusZoomSlider) : nullptr;
    if (!slider)
        return;
    slider->SetPos(CMyRibbonStatusBar::ZoomToSliderPos(m_fZoom));
    ApplyZoom();
}

void CMainFrame::ApplyZoom()
{
    if (!theApp.GetPageDocuments().empty()) {
        // The offset is measured before the page gets its new zoom, while the canvas still lies
        // where the pointer sees it.
        RecordCanvasOffset();
        if (CWorkArea* area = project().g_CurrentWorkArea)
            area->SetZoom(m_fZoom);
    }
    if (m_wndStatusBar)
        m_wndStatusBar->SetPaneText(kStatusZoom, zoomText(m_fZoom));
}

// Measures where the canvas starts inside the scrolled content. The same pointer position is
// mapped into both viewport and canvas, so the pointer cancels out: 300 in the view, scrolled by
// 120, and 400 in the canvas give 300 + 120 - 400 = 20. Without an active page view the last
// offsets stay.
void CMainFrame::RecordCanvasOffset()
{
    QMdiSubWindow* sub = m_wndMdiArea ? m_wndMdiArea->activeSubWindow() : nullptr;
    auto* view = sub ? dynamic_cast<CorvaneView*>(sub->widget()) : nullptr;
    if (!view)
        return;
    const QPoint cursor = QCursor::pos();
    const QPoint inView = view->viewport()->mapFromGlobal(cursor);
    const QPoint inCanvas = view->Canvas()->mapFromGlobal(cursor);
    m_nCanvasOffsetX = inView.x() + view->horizontalScrollBar()->value() - inCanvas.x();
    m_nCanvasOffsetY = inView.y() + view->verticalScrollBar()->value() - inCanvas.y();
}

// Works out the scroll position that keeps the pointer's point in place. The formula reduces to px
// * (zoom - prevZoom) + sx - offsetX: from zoom 1 to 2 with px 100, sx 30 and offset 20, x0 is 50
// - 15 = 35 and the result is (100 - 35) * 2 - 20 = 110. Neither zoom may be 0.
CPoint CMainFrame::ZoomAnchorScroll(float zoom, float prevZoom, float px, float py, int sx, int sy, int offsetX,
                                    int offsetY)
{
    const float x0 = px / (zoom / prevZoom) - static_cast<float>(sx) / zoom;
    const float y0 = py / (zoom / prevZoom) - static_cast<float>(sy) / zoom;
    return CPoint(static_cast<int>((px - x0) * zoom) - offsetX, static_cast<int>((py - y0) * zoom) - offsetY);
}

void CMainFrame::OnZoomChanged(WPARAM canvas)
{
    CorvaneView* view = viewOfCanvas(static_cast<fw::WindowHandle>(canvas));
    if (!view)
        return;
    QScrollBar* h = view->horizontalScrollBar();
    QScrollBar* v = view->verticalScrollBar();
    // Both positions must be read before the bars are reset, as the anchor is computed from them.
    const int sx = h->value(), sy = v->value();
    h->setValue(0);
    v->setValue(0);
    // The slider has no point on the canvas to hold, so its zoom leaves the page at the origin.
    // The flag serves one change and is cleared here.
    if (m_bZoomBySlider) {
        m_bZoomBySlider = 0;
        return;
    }
    // At 1.0 and below the page also stays at the origin. QScrollBar limits the values set here to
    // its range.
    if (m_fZoom > 1.0f) {
        const CPoint d = ZoomAnchorScroll(m_fZoom, m_fPrevZoom, m_fPointerX, m_fPointerY, sx, sy, m_nCanvasOffsetX,
                                          m_nCanvasOffsetY);
        h->setValue(d.x);
        v->setValue(d.y);
    }
}

void CMainFrame::OnZoomSlider()
{
    CMyRibbonSlider* slider = m_wndStatusBar ? m_wndStatusBar->Slider(kStatusZoomSlider) : nullptr;
    if (!slider || !project().m_bLoaded)
        return;
    const float factor = CMyRibbonStatusBar::SliderPosToZoom(slider->GetSnappedPos());
    // An exact comparison works because the slider's factors are quarter steps, which a float
    // holds exactly.
    if (factor == m_fZoom)
        return;
    m_fZoom = factor;
    ApplyZoom();
    m_bZoomBySlider = 1;
}

// Takes the zoom over from the active page, then brings the property window and the selection
// flags in line with its selected elements.
void CMainFrame::RefreshZoomDisplay()
{
    CWorkArea* area = project().g_CurrentWorkArea;
    if (!area)
        return;
    m_fZoom = area->GetZoomFactor();
    if (CMyRibbonSlider* slider = m_wndStatusBar ? m_wndStatusBar->Slider(kStatusZoomSlider) : nullptr) {
        slider->SetPos(CMyRibbonStatusBar::ZoomToSliderPos(m_fZoom));
        if (m_wndStatusBar->HasPane(kStatusZoom))
            m_wndStatusBar->SetPaneText(kStatusZoom, zoomText(m_fZoom));
    }
    // Cleared first and set again only in the last branch, so the z-order commands are enabled for
    // exactly one element.
    theApp.m_bSingleSelection = 0;
    const int n = area->m_elementTable.GetSelectedCount();
    if (n >= 2) {
        theApp.m_bMultiSelection = 1;
        theApp.ShowElementProperties(0, nullptr);
    } else if (n == 0) {
        theApp.ShowPageProperties(area);
    } else {
        // A count of one is what allows the element to be used without a null check.
        CPageElement* e = area->m_elementTable.GetFirstSelected();
        theApp.ShowElementProperties(e->m_elementType, e);
        theApp.m_bSingleSelection = 1;
    }
}

void CMainFrame::OnRefreshAllPages()
{
    for (CPageDocumentLink* d : theApp.GetPageDocuments())
        if (CWorkArea* area = d->GetWorkArea())
            area->RefreshAllElements();
}

// Any other status leaves the text in the pane unchanged.
void CMainFrame::OnBuildStatus(WPARAM status)
{
    if (!m_wndStatusBar)
        return;
    if (status == 10)
        m_wndStatusBar->SetPaneText(kStatusInfo, theApp.m_Multilingual.Output(42));
    else if (status == 20)
        m_wndStatusBar->SetPaneText(kStatusInfo, theApp.m_Multilingual.Output(46));
    else if (status == 30)
        m_wndStatusBar->SetPaneText(kStatusInfo, theApp.m_Multilingual.Output(OutputText::CompileFailedStatus));
}

#include "canvas/view/CWorkAreaWnd.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

namespace {

constexpr UINT kClockTimer = 0;

CWorkAreaWnd::MenuHook& menuHook()
{
    static CWorkAreaWnd::MenuHook hook;
    return hook;
}

UINT runMenu(const std::vector<std::pair<UINT, QString>>& entries, const QPoint& screen, QWidget* parent)
{
    if (menuHook())
        return menuHook()(entries, screen);
    QMenu menu(parent);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            menu.addSeparator();
        menu.addAction(entries[i].second)->setData(entries[i].first);
    }
    QAction* chosen = menu.exec(screen);
    return chosen ? chosen->data().toUInt() : 0;
}

UINT mouseFlags(const QMouseEvent* e)
{
    UINT flags = 0;
    if (e->buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

CPoint pointOf(const QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    return CPoint(p.x(), p.y());
}

Qt::CursorShape cursorOfHit(int hit)
{
    switch (hit) {
    case 0:
    case 2: return Qt::SizeFDiagCursor;
    case 1:
    case 3: return Qt::SizeBDiagCursor;
    case 4:
    case 6: return Qt::SizeVerCursor;
    case 5:
    case 7: return Qt::SizeHorCursor;
    case 8: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

CWorkAreaWnd::CWorkAreaWnd(CorvaneView* view, QWidget* parent)
    : QWidget(parent), CMessageTarget(this), m_pView(view)
{
    setObjectName(QStringLiteral("WorkArea"));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CWorkArea* CWorkAreaWnd::Area() const
{
    return m_pView && m_pView->GetDocument() ? &m_pView->GetDocument()->m_area : nullptr;
}

void CWorkAreaWnd::SetMenuHook(MenuHook hook) { menuHook() = std::move(hook); }

void CWorkAreaWnd::InvalidateView(const CRect& rect) { update(rect.ToQRect()); }

void CWorkAreaWnd::PlaceCanvas(const CRect& canvas)
{
    if (m_pView)
        m_pView->PlaceCanvas(QSize(canvas.Width(), canvas.Height()));
}

void CWorkAreaWnd::ShowCanvas(bool show) { setVisible(show); }

void CWorkAreaWnd::SetClockTimer(bool on)
{
    if (on)
        SetTimer(kClockTimer, 100);
    else
        KillTimer(kClockTimer);
}

void CWorkAreaWnd::PostZoomChanged()
{
    theApp.PostMainWindowMessage(WM_ZOOM_CHANGED, static_cast<WPARAM>(GetSafeHwnd()), 0);
}

LRESULT CWorkAreaWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kClockTimer) {
        if (CWorkArea* area = Area())
            area->OnTimer();
        return 0;
    }
    return CMessageTarget::WindowProc(message, wParam, lParam);
}

void CWorkAreaWnd::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    CWorkArea* area = Area();
    if (!area || !area->PaintPage(CRect::FromQRect(event->rect()))) {
        painter.fillRect(event->rect(), QColor(155, 155, 155));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(0, 0, area->m_rectCanvas.Width(), area->m_rectCanvas.Height()), area->PageImage());
    // The drag's feedback: dotted rectangles that the next paint takes away.
    QPen pen(Qt::black, 1, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const CRect& r : area->DragFeedback())
        painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void CWorkAreaWnd::mousePressEvent(QMouseEvent* event)
{
    CWorkArea* area = Area();
    if (!area)
        return;
    const CPoint p = pointOf(event);
    if (event->button() == Qt::LeftButton) {
        area->OnLButtonDown(mouseFlags(event), p);
        return;
    }
    if (event->button() != Qt::RightButton)
        return;
    const QPoint screen = event->globalPosition().toPoint();
    const CanvasMenu menu = area->OnRButtonDown(mouseFlags(event), p, CPoint(screen.x(), screen.y()));
    if (menu.submenu < 0)
        return;
    const UINT command = runMenu(CanvasMenuEntries(menu.submenu), screen, this);
    // The page may have changed while the menu was open.
    if (command == 0 || Area() != area)
        return;
    if (menu.owner && menu.owner->GetParentArea() == area)
        menu.owner->OnCommand(command);
    else if (!menu.owner)
        area->OnCommand(command);
}

void CWorkAreaWnd::mouseMoveEvent(QMouseEvent* event)
{
    CWorkArea* area = Area();
    if (!area)
        return;
    const CPoint p = pointOf(event);
    area->OnMouseMove(mouseFlags(event), p);
    if (!area->IsDragging())
        updateCursor(p);
}

void CWorkAreaWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (CWorkArea* area = Area(); area && event->button() == Qt::LeftButton)
        area->OnLButtonUp(mouseFlags(event), pointOf(event));
}

void CWorkAreaWnd::keyPressEvent(QKeyEvent* event)
{
    if (!m_pView || !m_pView->PreTranslateKey(event))
        QWidget::keyPressEvent(event);
}

void CWorkAreaWnd::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (m_pView)
        m_pView->OnSetFocus();
}

void CWorkAreaWnd::updateCursor(CPoint point)
{
    CWorkArea* area = Area();
    // A creation tool shows a cross; the arrow shows what a selected
    // element's tracker would do under the pointer.
    if (theApp.m_projectManager.g_CurrentTool != 0) {
        setCursor(Qt::CrossCursor);
        return;
    }
    CPageElement* e = area->ElementWindowAt(point);
    if (!e || !e->m_bSelected) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    e->ResetTrackerRect();
    setCursor(cursorOfHit(e->m_tracker.HitTest(CPoint(point.x - e->m_viewRect.left, point.y - e->m_viewRect.top))));
}

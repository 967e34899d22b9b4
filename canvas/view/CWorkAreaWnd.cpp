/*
 * Connects the Qt widget of a page canvas with the work area behind it. Qt events become canvas
 * points, button flags and calls on the CWorkArea; the area's own requests for repainting, size,
 * timer, picker and dialogs come back through the CCanvasWindow overrides. Handlers that need the
 * area look it up through the view and its document, and get null once Forget has run. The context
 * menu, the rectangle picker and the dialogs block their caller until the user has answered,
 * unless a hook answers in their place.
 */
#include "canvas/view/CWorkAreaWnd.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "canvas/view/ToolCursor.h"
#include "dialogs/CDlgCreateKeyboardTips.h"
#include "dialogs/CVirtualListCtrlDlg.h"
#include "fw/ui/DialogHook.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

namespace {

constexpr UINT kClockTimer = 0;

// One hook serves all canvases; while it is empty the real menu runs.
CWorkAreaWnd::MenuHook& menuHook()
{
    static CWorkAreaWnd::MenuHook hook;
    return hook;
}

CWorkAreaWnd::PickHook& pickHook()
{
    static CWorkAreaWnd::PickHook hook;
    return hook;
}

// The overlay of the reference picker: the canvas darkened except for the
// candidates, the one under the pointer framed in red, the prompt at the
// top left. It holds the mouse and keyboard until it has an answer.
class ReferencePicker : public QWidget {
public:
    // The canvas is grabbed while the picker is still hidden, so the snapshot does not contain the
    // overlay. `picked` is kept as a reference and must outlive the picker.
    ReferencePicker(QWidget* canvas, const std::vector<CRect>& candidates, CRect& picked)
        : QWidget(canvas), m_candidates(candidates), m_picked(picked), m_snapshot(canvas->grab().toImage())
    {
        setObjectName(QStringLiteral("clipwnd"));
        setGeometry(canvas->rect());
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

    int Run()
    {
        show();
        raise();
        setFocus();
        grabMouse();
        grabKeyboard();
        // Starts the pointer in the middle of the first candidate, so that the user begins on a
        // valid choice.
        if (!m_candidates.empty())
            QCursor::setPos(mapToGlobal(m_candidates.front().ToQRect().center()));
        QPointer<ReferencePicker> self(this);
        QEventLoop loop;
        m_loop = &loop;
        // An answer may already have come during the set-up above, for instance through a hide.
        // finish had no loop to quit then, and exec would wait for an answer that is no longer
        // accepted.
        if (m_result == 0)
            loop.exec();
        if (!self)
            return -1;
        m_loop = nullptr;
        releaseKeyboard();
        releaseMouse();
        return m_result == 1 ? 1 : -1;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_snapshot);
        // A black layer at 155 of 255 leaves the copy at 100 of 255.
        p.fillRect(rect(), QColor(0, 0, 0, 155));
        // The candidates are copied back undimmed from the snapshot. One rectangle serves as
        // source and target because the picker lies over the canvas at the same origin.
        for (const CRect& c : m_candidates)
            p.drawImage(c.ToQRect().topLeft(), m_snapshot, c.ToQRect());
        if (m_framed >= 0) {
            const QRect f = m_candidates[static_cast<size_t>(m_framed)].ToQRect();
            p.setPen(QPen(Qt::red, 1));
            p.setBrush(Qt::NoBrush);
            // drawRect with a 1 pixel pen covers one pixel more than the rectangle each way.
            // Shrunk by 1, the frame of a candidate 40 pixels wide runs from its column 0 to its
            // column 39 and stays inside it.
            p.drawRect(f.adjusted(0, 0, -1, -1));
        }
        p.setPen(Qt::white);
        p.drawText(QPoint(2, p.fontMetrics().ascent() + 2),
                   theApp.m_Multilingual.Output(OutputText::SelectRectangle));
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // The pointer stays over the canvas.
        const QPoint at = e->position().toPoint();
        // On a canvas 800 pixels wide, x = 805 becomes 799 and x = -3 becomes 0.
        const QPoint kept(std::clamp(at.x(), 0, width() - 1), std::clamp(at.y(), 0, height() - 1));
        if (kept != at)
            QCursor::setPos(mapToGlobal(kept));
        const int under = candidateAt(kept);
        // Repaints only when another candidate comes under the pointer, not on every move.
        if (under != m_framed) {
            m_framed = under;
            update();
        }
    }
    // The press stores the choice and the release ends the wait. A press outside the candidates
    // leaves the caller's rectangle as it was, and the release still answers 1, so the caller's
    // starting value matters.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        const int under = candidateAt(e->position().toPoint());
        if (under >= 0)
            m_picked = m_candidates[static_cast<size_t>(under)];
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            finish(1);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape)
            finish(-1);
    }
    // An overlay hidden from outside counts as cancelled; otherwise Run would go on waiting behind
    // a picker nobody can see.
    void hideEvent(QHideEvent*) override { finish(-1); }

private:
    // The first answer stays: a hide that follows a release cannot turn a pick into a cancel.
    void finish(int result)
    {
        if (m_result != 0)
            return;
        m_result = result;
        if (m_loop)
            m_loop->quit();
    }
    // Where candidates overlap, the earlier one in the list wins; -1 means none.
    int candidateAt(QPoint p) const
    {
        for (size_t i = 0; i < m_candidates.size(); ++i)
            if (m_candidates[i].ToQRect().contains(p))
                return static_cast<int>(i);
        return -1;
    }

    std::vector<CRect> m_candidates;
    CRect& m_picked;
    QImage m_snapshot;
    int m_framed = -1;
    // 0 while there is no answer, then 1 for a pick or -1 for a cancel.
    int m_result = 0;
    QEventLoop* m_loop = nullptr;
};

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
    // A dismissed menu gives a null action and so 0, which means that 0 cannot serve as a command
    // of an entry.
    return chosen ? chosen->data().toUInt() : 0;
}

// buttons() holds the state after the event: a left press carries MK_LBUTTON, its release does
// not.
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

// Opposite corners (0 and 2, 1 and 3) and opposite edges (4 and 6, 5 and 7) share a cursor, since
// they resize along the same line; 8 moves the element.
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
    // Without tracking, Qt reports moves only while a button is down, and updateCursor would not
    // run for a hovering pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Qt no longer clears the background, so paintEvent has to cover the whole exposed rectangle;
    // its grey fill does so when the area paints nothing.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CWorkArea* CWorkAreaWnd::Area() const
{
    return m_pView && m_pView->GetDocument() ? &m_pView->GetDocument()->m_area : nullptr;
}

void CWorkAreaWnd::SetMenuHook(MenuHook hook) { menuHook() = std::move(hook); }

void CWorkAreaWnd::SetPickHook(PickHook hook) { pickHook() = std::move(hook); }

CPoint CWorkAreaWnd::ScreenToCanvas(CPoint screen)
{
    const QPoint p = mapFromGlobal(QPoint(screen.x, screen.y));
    return CPoint(p.x(), p.y());
}

int CWorkAreaWnd::PickReferenceRectangle(const std::vector<CRect>& candidates, CRect& picked)
{
    if (pickHook())
        return pickHook()(candidates, picked);
    auto* picker = new ReferencePicker(this, candidates, picked);
    const int result = picker->Run();
    delete picker;
    update();
    return result;
}

void CWorkAreaWnd::InvalidateView(const CRect& rect) { update(rect.ToQRect()); }

void CWorkAreaWnd::PlaceCanvas(const CRect& canvas)
{
    if (m_pView)
        m_pView->PlaceCanvas(QSize(canvas.Width(), canvas.Height()));
}

void CWorkAreaWnd::ShowCanvas(bool show) { setVisible(show); }

// A canvas scrolled or clipped out of sight still counts as visible for Qt, so the region that can
// be painted is tested too.
bool CWorkAreaWnd::CanvasShows() const { return isVisible() && !visibleRegion().isEmpty(); }

void CWorkAreaWnd::SetClockTimer(bool on)
{
    // One tick each 100 ms, ten a second; WindowProc recognises them by the timer id.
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
    // Clock ticks end here even when there is no page; other timers and messages go on to the base
    // class.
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
    if (!area || !area->PaintCanvas(painter, CRect::FromQRect(event->rect())))
        painter.fillRect(event->rect(), QColor(155, 155, 155));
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
    // A command from an element's menu goes to that element alone. If it belongs to another area
    // by now, the command is dropped and not handed to the page.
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
    // While dragging, the cursor keeps its shape even when the pointer passes over other elements.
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
    // The view's shortcuts come first; Qt gets what they do not take.
    if (!m_pView || !m_pView->PreTranslateKey(event))
        QWidget::keyPressEvent(event);
}

void CWorkAreaWnd::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (m_pView)
        m_pView->OnSetFocus();
}

void CWorkAreaWnd::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A page window minimised or closed keeps no page picture; the zoom
    // hides the canvas only while it places it anew (painting held back).
    if (CWorkArea* area = Area(); area && g_bCanvasPaintEnabled)
        area->DropPageImage();
}

void CWorkAreaWnd::updateCursor(CPoint point)
{
    CWorkArea* area = Area();
    // A creation tool shows its own cursor; the arrow shows what a
    // selected element's tracker would do under the pointer.
    if (const int tool = theApp.m_projectManager.g_CurrentTool; tool != 0) {
        setCursor(ToolCursor(tool));
        return;
    }
    CPageElement* e = area->ElementWindowAt(point);
    if (!e || !e->m_bSelected) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    // The tracker is brought up to date before the test, and the point is made relative to the
    // element: with its left edge at 100, canvas x 130 is tested as 30.
    e->ResetTrackerRect();
    setCursor(cursorOfHit(e->m_tracker.HitTest(CPoint(point.x - e->m_viewRect.left, point.y - e->m_viewRect.top))));
}

// `reserveEdge` goes in as the dialog's first state and comes back as the user's choice; any end
// other than OK sets it to 0 and returns IDCANCEL.
int CWorkAreaWnd::AskKeyboardBackground(int& reserveEdge)
{
    CDlgCreateKeyboardTips dialog(this);
    dialog.m_bReserveEdge = reserveEdge;
    const int result = fw::DoModal(dialog);
    reserveEdge = result == IDOK ? dialog.m_bReserveEdge : 0;
    return result == IDOK ? IDOK : IDCANCEL;
}

// `settings` is written on OK only, so a cancel leaves the caller's values alone. They are not
// passed to the dialog, which starts from its own.
int CWorkAreaWnd::RunListDialog(ListGridSettings& settings)
{
    CVirtualListCtrlDlg dialog(this);
    if (fw::DoModal(dialog) != IDOK)
        return IDCANCEL;
    settings = dialog.m_settings;
    return IDOK;
}

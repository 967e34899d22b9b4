#pragma once
// The page canvas widget: shows the page that its work area paints at
// module resolution, stretched to the zoom, and hands the work area its
// mouse, keys and clock timer. The element windows are no widgets of their
// own: the work area hit-tests them in their stacking order.
#include "canvas/CWorkArea.h"
#include "fw/ui/WindowMessage.h"

#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class CorvaneView;

class CWorkAreaWnd : public QWidget, public CCanvasWindow, public fw::CMessageTarget {
public:
    CWorkAreaWnd(CorvaneView* view, QWidget* parent);

    // The view goes: no more calls into the work area.
    void Forget() { m_pView = nullptr; }
    CWorkArea* Area() const;

    // Shows a context menu of (command, text) entries at a screen point and
    // returns the chosen command, 0 for none. Tests replace it.
    using MenuHook = std::function<UINT(const std::vector<std::pair<UINT, QString>>&, const QPoint&)>;
    static void SetMenuHook(MenuHook hook);

    // CCanvasWindow
    void InvalidateView(const CRect& rect) override;
    void PlaceCanvas(const CRect& canvas) override;
    void ShowCanvas(bool show) override;
    bool CanvasShows() const override;
    void SetClockTimer(bool on) override;
    void PostZoomChanged() override;
    CPoint ScreenToCanvas(CPoint screen) override;
    // Darkens the canvas but for the candidates, frames the one under the
    // pointer in red and waits for a left press and release (1) or Escape
    // (-1). Tests may replace it.
    int PickReferenceRectangle(const std::vector<CRect>& candidates, CRect& picked) override;
    using PickHook = std::function<int(const std::vector<CRect>&, CRect&)>;
    static void SetPickHook(PickHook hook);

    // The keyboard background prompt and the "Create Table" dialog, run
    // modally over the canvas (through the dialog hook).
    int AskKeyboardBackground(int& reserveEdge) override;
    int RunListDialog(ListGridSettings& settings) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateCursor(CPoint point);
    CorvaneView* m_pView;
};

// Editing a selection of 500 (and 1000) elements on a 1024 x 600 page:
//  - BM_SelectionDrag: a drag of 30 mouse moves, each followed by the paint
//    it asks of a real canvas widget (the page stretched, the dotted
//    feedback rectangles over it), against a widget that stretches the same
//    page and draws the same number of dotted rectangles on every move, in
//    the same run. Goal: at most 2 times, and at most 2 ms per move at 500.
//  - BM_SelectionUndoRedo: select all, one undo and one redo of that drag,
//    each with its paint, against composing the whole page again.
//
//   bench_canvas --benchmark_filter=Selection [benchmark flags]
#include "bench/BenchPage.h"
#include "bench/BenchReport.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "page/CPageServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 600;
constexpr int kMoves = 30;

CRect elementRect(int i)
{
    const int x = 40 + (i * 37) % (kWidth - 180);
    const int y = 10 + (i * 53) % (kHeight - 70);
    return CRect(x, y, x + 40 + i % 50, y + 20 + i % 30);
}

double secondsOf(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// Lets the widget paint what was asked of it.
void paintNow() { QCoreApplication::processEvents(); }

// The canvas widget as the page window has it: it shows what its work area
// paints and counts its paints.
class CanvasWidget : public QWidget, public CCanvasWindow {
public:
    CWorkArea* area = nullptr;
    int paints = 0;
    CanvasWidget() { setAttribute(Qt::WA_OpaquePaintEvent); }
    void InvalidateView(const CRect& rect) override { update(rect.ToQRect()); }
    void PlaceCanvas(const CRect& canvas) override { resize(canvas.Width(), canvas.Height()); }
    void ShowCanvas(bool) override {}
    void SetClockTimer(bool) override {}
    void PostZoomChanged() override {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        QPainter painter(this);
        if (!area || !area->PaintCanvas(painter, CRect::FromQRect(event->rect())))
            painter.fillRect(event->rect(), Qt::gray);
    }
};

// The reference: on every move the same page stretched onto a widget of the
// same size and the same rectangles drawn dotted, shifted by the move.
class ReferenceWidget : public QWidget {
public:
    QImage page;
    std::vector<QRect> rects;
    int shift = 0;
    int paints = 0;
    ReferenceWidget() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(rect(), page);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        for (const QRect& r : rects)
            painter.drawRect(r.translated(shift, 0).adjusted(0, 0, -1, -1));
    }
};

struct Page {
    benchpage::Screen screen{kWidth, kHeight};
    benchpage::MainWindow main;
    CanvasWidget canvas;
    CWorkArea area;
    explicit Page(int elements)
    {
        SetPageServices(&screen);
        theApp.SetMainWindowLink(&main);
        for (int i = 0; i < elements; ++i) {
            auto* e = new CPageElement;
            e->m_elementType = i % 2 ? kTypeTouchKey : kTypeStaticString;
            e->m_elementID = i;
            e->m_rect = elementRect(i);
            area.m_elementTable.GetElementList().append(e);
        }
        canvas.area = &area;
        area.AttachToView(&canvas);
        theApp.m_projectManager.g_CurrentWorkArea = &area;
        canvas.show();
        paintNow();
    }
    ~Page()
    {
        theApp.m_projectManager.g_CurrentWorkArea = nullptr;
        area.DetachView();
        canvas.area = nullptr;
        theApp.SetMainWindowLink(nullptr);
        SetPageServices(nullptr);
    }
    CPoint grip() const
    {
        const CPageElement* first = area.m_elementTable.GetElementList().front();
        return CPoint(first->m_viewRect.left + 5, first->m_viewRect.top + 5);
    }
};

void BM_SelectionDrag(benchmark::State& state)
{
    const int elements = int(state.range(0));
    Page page(elements);
    page.area.SelectAll();
    paintNow();
    ReferenceWidget reference;
    reference.page = page.area.PageImage();
    for (const CPageElement* e : page.area.m_elementTable.GetElementList())
        reference.rects.push_back(e->m_viewRect.ToQRect());
    reference.resize(page.canvas.size());
    reference.show();
    paintNow();

    benchreport::Pair times;
    int direction = 1;
    for (auto _ : state) {
        const CPoint at = page.grip();
        page.area.OnLButtonDown(MK_LBUTTON, at);
        if (!page.area.IsDragging()) {
            state.SkipWithError("the selection did not start a drag");
            return;
        }
        const int paintsBefore = page.canvas.paints;
        benchreport::Stopwatch t;
        for (int m = 1; m <= kMoves; ++m) {
            page.area.OnMouseMove(MK_LBUTTON, CPoint(at.x + direction * m, at.y));
            paintNow();
        }
        const benchreport::Lap ours = t.Next();
        if (page.canvas.paints - paintsBefore != kMoves) {
            state.SkipWithError("not one paint per move");
            return;
        }
        page.area.OnLButtonUp(0, CPoint(at.x + direction * kMoves, at.y));
        paintNow();

        t.Restart();
        for (int m = 1; m <= kMoves; ++m) {
            reference.shift = direction * m;
            reference.update();
            paintNow();
        }
        times.Add(ours, t.Next());
        direction = -direction;
    }
    benchreport::Report(state, times, "stretch of the page and the dotted rectangles, every move",
                        "the same stretch and rectangles", 2.0, kMoves);
    state.counters["elements"] = elements;
}
BENCHMARK(BM_SelectionDrag)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SelectionUndoRedo(benchmark::State& state)
{
    Page page(500);
    double select = 0, drag = 0, undo = 0, redo = 0;
    benchreport::Pair times;
    int step = 3;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        page.area.SelectAll();
        paintNow();
        select += secondsOf(t);
        const CPoint at = page.grip();
        t.restart();
        page.area.OnLButtonDown(MK_LBUTTON, at);
        page.area.OnMouseMove(MK_LBUTTON, CPoint(at.x + step, at.y));
        page.area.OnLButtonUp(0, CPoint(at.x + step, at.y));
        paintNow();
        drag += secondsOf(t);
        t.restart();
        benchreport::Stopwatch w;
        page.area.Undo();
        paintNow();
        const benchreport::Lap u = w.Next();
        page.area.Redo();
        paintNow();
        const benchreport::Lap r = w.Next();
        undo += u.wall;
        redo += r.wall;
        step = -step;
        page.area.DeselectAllExcept(nullptr);
        paintNow();
        // The reference: the whole page composed and shown again.
        w.Restart();
        page.area.InvalidateAll();
        paintNow();
        times.Add({(u.wall + r.wall) / 2, (u.cpu + r.cpu) / 2}, w.Next());
    }
    const auto n = double(state.iterations());
    benchreport::Report(state, times, "the whole page composed and shown", "one whole composition per step");
    state.counters["select_ms"] = select / n * 1e3;
    state.counters["drag_ms"] = drag / n * 1e3;
    state.counters["undo_ms"] = undo / n * 1e3;
    state.counters["redo_ms"] = redo / n * 1e3;
}
BENCHMARK(BM_SelectionUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

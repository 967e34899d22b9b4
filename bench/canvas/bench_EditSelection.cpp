// Editing 500 elements at once: select all, drag the selection, one undo
// and one redo of that drag, each step timed in milliseconds, beside a
// plain move of the same 500 rectangles in the same run (the reference).
// The goal is every step within one frame (16 ms).
//
//   bench_canvas --benchmark_filter=Selection [benchmark flags]
#include "bench/BenchPage.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "page/CPageServices.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 600;
constexpr int kElements = 500;

using benchpage::Canvas;

CRect elementRect(int i)
{
    const int x = 10 + (i * 37) % (kWidth - 110);
    const int y = 10 + (i * 53) % (kHeight - 70);
    return CRect(x, y, x + 40 + i % 50, y + 20 + i % 30);
}

double msSince(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

void BM_SelectionDragUndoRedo(benchmark::State& state)
{
    static benchpage::Screen screen(kWidth, kHeight);
    SetPageServices(&screen);
    benchpage::MainWindow main;
    theApp.SetMainWindowLink(&main);
    Canvas canvas;
    CWorkArea area;
    for (int i = 0; i < kElements; ++i) {
        auto* e = new CPageElement;
        e->m_elementType = i % 2 ? kTypeTouchKey : kTypeStaticString;
        e->m_elementID = i;
        e->m_rect = elementRect(i);
        area.m_elementTable.GetElementList().append(e);
    }
    area.AttachToView(&canvas);
    theApp.m_projectManager.g_CurrentWorkArea = &area;
    CPageElement* first = area.m_elementTable.GetElementList().front();
    double select = 0, drag = 0, undo = 0, redo = 0;
    int step = 3;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        area.SelectAll();
        select += msSince(t);
        const CPoint at(first->m_viewRect.left + 5, first->m_viewRect.top + 5);
        t.restart();
        area.OnLButtonDown(MK_LBUTTON, at);
        area.OnMouseMove(MK_LBUTTON, CPoint(at.x + step, at.y));
        area.OnLButtonUp(0, CPoint(at.x + step, at.y));
        drag += msSince(t);
        t.restart();
        area.Undo();
        undo += msSince(t);
        t.restart();
        area.Redo();
        redo += msSince(t);
        step = -step;
        area.DeselectAllExcept(nullptr);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["select_ms"] = select / n;
    state.counters["drag_ms"] = drag / n;
    state.counters["undo_ms"] = undo / n;
    state.counters["redo_ms"] = redo / n;
    theApp.m_projectManager.g_CurrentWorkArea = nullptr;
    area.DetachView();
    theApp.SetMainWindowLink(nullptr);
    SetPageServices(nullptr);
}

// The reference: the same 500 rectangles moved by the same step.
void BM_SelectionPlainMove(benchmark::State& state)
{
    std::vector<CRect> rects;
    for (int i = 0; i < kElements; ++i)
        rects.push_back(elementRect(i));
    int step = 3;
    double move = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (CRect& r : rects)
            r.OffsetRect(step, 0);
        benchmark::DoNotOptimize(rects.data());
        move += msSince(t);
        step = -step;
    }
    state.counters["move_ms"] = move / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_SelectionDragUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SelectionPlainMove)->Unit(benchmark::kMillisecond);

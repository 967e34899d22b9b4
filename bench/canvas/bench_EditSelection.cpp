// Editing the elements of a 1024 x 600 page (500 and 1000 elements, half of
// them static icons that show a picture of their own, half touch keys) in
// the page window as the editor shows it (the page view and its canvas
// widget), every figure beside a reference that does the same work on the
// same page in the same run:
//  - BM_SelectionDrag: a drag of the whole selection, 30 mouse moves, each
//    followed by the paint it asks of the page window, against a widget of
//    the same size that stretches the same page picture and draws the same
//    dotted rectangles, shifted by the move, on every move. Goal: at most 2
//    times, and at most 2 ms per move at 500.
//  - BM_SelectionUndoRedo: one undo and one redo of a drag of the whole
//    selection, each with its paint, against setting the same rectangles of
//    the same elements directly, each time with its paint; the floor (the
//    whole page composed and shown again) beside it. Goal: at most 2 times.
//  - BM_UndoEachEdit: every element moved once, one edit each; then the
//    edits undone one by one and redone one by one, each step with its
//    paint, against setting the same rectangles directly one by one, each
//    with its paint. Goal: at most 2 times per step.
//
//   bench_canvas --benchmark_filter='Selection|Undo' [benchmark flags]
#include "bench/BenchPage.h"
#include "bench/BenchReport.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "page/CPageServices.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 600;
constexpr int kMoves = 30;
constexpr int kIcons = 16;

CRect elementRect(int i)
{
    const int x = 40 + (i * 37) % (kWidth - 180);
    const int y = 10 + (i * 53) % (kHeight - 70);
    return CRect(x, y, x + 40 + i % 50, y + 20 + i % 30);
}

// Lets the widgets paint what was asked of them.
void paintNow() { QCoreApplication::processEvents(); }

// The screen and its icons, the page services while it lives.
struct Pictures : benchpage::IconScreen {
    Pictures() : IconScreen(kWidth, kHeight, kIcons) { SetPageServices(this); }
    ~Pictures() override { SetPageServices(nullptr); }
};

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The reference of a drag: on every move the same page stretched onto a
// widget of the same size and the same rectangles drawn dotted, shifted by
// the move.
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

// A main window that does nothing, installed while it lives.
struct MainWindow : benchpage::MainWindow {
    MainWindow() { theApp.SetMainWindowLink(this); }
    ~MainWindow() override { theApp.SetMainWindowLink(nullptr); }
};

// A page of `elements` elements in its page window, shown.
struct Page {
    Pictures pictures;
    MainWindow main;
    CorvaneView view{std::make_unique<CorvaneDoc>()};
    CWorkArea& area = view.GetDocument()->m_area;
    PaintCounter counter;
    explicit Page(int elements)
    {
        for (int i = 0; i < elements; ++i) {
            auto* e = new CPageElement;
            e->m_elementType = i % 2 ? kTypeTouchKey : kTypeStaticIcon;
            e->InitDefaultNames();
            e->m_elementID = i;
            e->m_rect = elementRect(i);
            if (e->m_elementType == kTypeStaticIcon) {
                e->m_strIcon = QString::asprintf("DI%04d", i % kIcons);
                e->m_bShowImage = 1;
            }
            area.m_elementTable.GetElementList().append(e);
        }
        area.AttachToView(view.Canvas());
        view.m_bInitialized = 1;
        view.Canvas()->installEventFilter(&counter);
        view.resize(kWidth + 40, kHeight + 40);
        view.show();
        theApp.m_projectManager.g_CurrentWorkArea = &area;
        paintNow();
    }
    ~Page()
    {
        theApp.m_projectManager.g_CurrentWorkArea = nullptr;
        view.Canvas()->removeEventFilter(&counter);
    }
    CPoint grip() const
    {
        const CPageElement* first = area.m_elementTable.GetElementList().front();
        return CPoint(first->m_viewRect.left + 5, first->m_viewRect.top + 5);
    }
    std::vector<CRect> rects() const
    {
        std::vector<CRect> r;
        for (const CPageElement* e : area.m_elementTable.GetElementList())
            r.push_back(e->m_rect);
        return r;
    }
    // Sets the rectangles directly, as an element's own move does, and
    // paints once.
    void setRects(const std::vector<CRect>& r)
    {
        const QList<CPageElement*>& list = area.m_elementTable.GetElementList();
        for (qsizetype i = 0; i < list.size(); ++i)
            list[i]->SetPageRect(r[size_t(i)]);
        paintNow();
    }
    // The whole page composed and shown again.
    void composeAll()
    {
        area.InvalidateAll();
        paintNow();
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
    reference.resize(page.view.Canvas()->size());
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
        const int paintsBefore = page.counter.paints;
        benchreport::Stopwatch t;
        for (int m = 1; m <= kMoves; ++m) {
            page.area.OnMouseMove(MK_LBUTTON, CPoint(at.x + direction * m, at.y));
            paintNow();
        }
        const benchreport::Lap ours = t.Next();
        if (page.counter.paints - paintsBefore != kMoves) {
            state.SkipWithError("not one paint of the page window per move");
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
    benchreport::Report(state, times, "stretch of the same page and the same dotted rectangles, every move",
                        "the reference", 2.0, kMoves);
    state.counters["elements"] = elements;
}
BENCHMARK(BM_SelectionDrag)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SelectionUndoRedo(benchmark::State& state)
{
    const int elements = int(state.range(0));
    Page page(elements);
    benchreport::Pair times;
    double floor = 0;
    int step = 3;
    for (auto _ : state) {
        page.area.SelectAll();
        paintNow();
        const std::vector<CRect> before = page.rects();
        const CPoint at = page.grip();
        page.area.OnLButtonDown(MK_LBUTTON, at);
        page.area.OnMouseMove(MK_LBUTTON, CPoint(at.x + step, at.y));
        page.area.OnLButtonUp(0, CPoint(at.x + step, at.y));
        paintNow();
        const std::vector<CRect> after = page.rects();
        if (after == before) {
            state.SkipWithError("the drag moved nothing");
            return;
        }

        benchreport::Stopwatch w;
        page.area.Undo();
        paintNow();
        page.area.Redo();
        paintNow();
        const benchreport::Lap ours = w.Next();
        if (page.rects() != after) {
            state.SkipWithError("undo and redo did not end where the drag did");
            return;
        }
        // The same rectangles set directly, back and forth.
        w.Restart();
        page.setRects(before);
        page.setRects(after);
        const benchreport::Lap reference = w.Next();
        times.Add(ours, reference);

        w.Restart();
        page.composeAll();
        page.composeAll();
        floor += w.Next().wall;
        page.area.DeselectAllExcept(nullptr);
        paintNow();
        step = -step;
    }
    const auto steps = double(state.iterations()) * 2;
    benchreport::Report(state, times, "the same rectangles set directly, with the same paint",
                        "floor_ms: the whole page composed and shown", 2.0, 2);
    state.counters["floor_ms"] = floor / steps * 1e3;
    state.counters["elements"] = elements;
}
BENCHMARK(BM_SelectionUndoRedo)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_UndoEachEdit(benchmark::State& state)
{
    const int elements = int(state.range(0));
    Page page(elements);
    const std::vector<CRect> before = page.rects();
    std::vector<CRect> after = before;
    for (CRect& r : after)
        r.OffsetRect(3, 2);
    // One edit per element: its move, as the element's tracker makes it.
    const QList<CPageElement*> list = page.area.m_elementTable.GetElementList();
    for (qsizetype i = 0; i < list.size(); ++i) {
        CPageElement* e = list[i];
        e->m_rectBeforeEdit = e->m_rect;
        e->SetPageRect(after[size_t(i)]);
        page.area.m_repeal.RecordMove(e);
        paintNow();
    }
    benchreport::Pair undo, redo;
    for (auto _ : state) {
        // The reference first, from where the edits left the page: the same
        // rectangles set one by one, back and forth, each with its paint.
        benchreport::Stopwatch w;
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            list[i]->SetPageRect(before[size_t(i)]);
            paintNow();
        }
        const benchreport::Lap setBack = w.Next();
        for (qsizetype i = 0; i < list.size(); ++i) {
            list[i]->SetPageRect(after[size_t(i)]);
            paintNow();
        }
        const benchreport::Lap setAgain = w.Next();
        for (qsizetype i = 0; i < list.size(); ++i) {
            page.area.Undo();
            paintNow();
        }
        const benchreport::Lap undone = w.Next();
        if (page.rects() != before) {
            state.SkipWithError("the undos did not bring every element back");
            return;
        }
        for (qsizetype i = 0; i < list.size(); ++i) {
            page.area.Redo();
            paintNow();
        }
        const benchreport::Lap redone = w.Next();
        if (page.rects() != after) {
            state.SkipWithError("the redos did not move every element again");
            return;
        }
        undo.Add(undone, setBack);
        redo.Add(redone, setAgain);
    }
    benchreport::Report(state, undo, "the same rectangles set directly one by one, each with its paint",
                        "the reference", 2.0, double(elements));
    const double steps = double(state.iterations()) * double(elements);
    state.counters["redo_ms"] = redo.ours / steps * 1e3;
    state.counters["redo_ref_ms"] = redo.reference / steps * 1e3;
    state.counters["redo_ratio"] = redo.ours / redo.reference;
    state.counters["elements"] = elements;
}
BENCHMARK(BM_UndoEachEdit)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

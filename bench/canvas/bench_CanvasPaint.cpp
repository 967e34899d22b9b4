// A repaint of a 1024 x 600 page of 500 elements, invalidated whole, as the
// page canvas does it (the page at module resolution: background, each element's faint box
// with its caption, the selection handles, then one stretch onto the
// canvas), against a reference that composes the same boxes with a bare
// painter loop, one after the other in every iteration of the same run.
//
// BM_IconPageRepaint: the same repaint of a page of 500 static icons,
// against a bare painter loop that paints the same decoded icons at the
// same places. Goal: at most 1.25 times.
//
//   bench_canvas [benchmark flags]
#include "bench/BenchPage.h"
#include "bench/BenchReport.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "page/CPageServices.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 600;
constexpr int kElements = 500;

using benchpage::Canvas;

CRect elementRect(int i)
{
    const int x = (i * 37) % (kWidth - 90);
    const int y = (i * 53) % (kHeight - 50);
    return CRect(x, y, x + 40 + i % 50, y + 20 + i % 30);
}

// The view the page is stretched onto, at 100 %.
QImage& viewImage()
{
    static QImage view(kWidth, kHeight, QImage::Format_RGB32);
    return view;
}

// The whole page composed again and shown on the view, as the canvas
// shows it (a paint with nothing changed would compose nothing).
void repaintWhole(CWorkArea& area)
{
    area.InvalidateAll();
    {
        QPainter view(&viewImage());
        area.PaintCanvas(view, area.m_rectCanvas);
    }
    benchmark::DoNotOptimize(viewImage().constBits());
}

// A reference's one stretch of its page onto the view.
void stretchOntoView(const QImage& page)
{
    QPainter view(&viewImage());
    view.setRenderHint(QPainter::SmoothPixmapTransform, true);
    view.drawImage(QRect(0, 0, kWidth, kHeight), page);
    benchmark::DoNotOptimize(viewImage().constBits());
}

// The reference's boxes: a box of the element's colour with its caption,
// blended at 48 / 255 as the page blends an element's faint box.
std::vector<QImage> referenceBoxes()
{
    std::vector<QImage> boxes;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(24);
    for (int i = 0; i < kElements; ++i) {
        const CRect r = elementRect(i);
        QImage box(r.Width(), r.Height(), QImage::Format_RGB32);
        box.fill(QColor(255, 50, 50));
        QPainter p(&box);
        p.setFont(font);
        p.drawText(box.rect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Touch Key %1").arg(i));
        boxes.push_back(box);
    }
    return boxes;
}

// The same compositing with nothing of the canvas around it: a background
// fill, each element's box blended, the handles of every tenth, one
// stretch.
void referenceFrame(QImage& page, const std::vector<QImage>& boxes)
{
    {
        QPainter p(&page);
        p.fillRect(page.rect(), Qt::white);
        p.setOpacity(48.0 / 255.0);
        for (int i = 0; i < kElements; ++i) {
            const CRect r = elementRect(i);
            p.drawImage(r.left, r.top, boxes[static_cast<size_t>(i)]);
        }
        p.setOpacity(1.0);
        for (int i = 0; i < kElements; i += 10) {
            const CRect r = elementRect(i);
            for (const QPoint c : {QPoint(r.left + 1, r.top + 1), QPoint(r.right - 8, r.bottom - 8)}) {
                p.fillRect(QRect(c, QSize(7, 7)), Qt::white);
                p.setPen(Qt::black);
                p.drawRect(QRect(c, QSize(6, 6)));
            }
        }
    }
    stretchOntoView(page);
}

// Each iteration: the page invalidated whole and shown as the canvas
// shows it, then the reference's frame.
void BM_CanvasRepaint(benchmark::State& state)
{
    static benchpage::Screen screen(kWidth, kHeight);
    SetPageServices(&screen);
    static Canvas canvas;
    CWorkArea area;
    for (int i = 0; i < kElements; ++i) {
        auto* e = new CPageElement;
        e->m_elementType = i % 2 ? kTypeTouchKey : kTypeStaticString;
        e->m_elementID = i;
        e->m_rect = elementRect(i);
        e->m_bSelected = i % 10 == 0;
        area.m_elementTable.GetElementList().append(e);
    }
    area.AttachToView(&canvas);
    QImage page(kWidth, kHeight, QImage::Format_RGB32);
    const std::vector<QImage> boxes = referenceBoxes();
    benchreport::Pair times;
    for (auto _ : state) {
        benchreport::Stopwatch t;
        repaintWhole(area);
        const benchreport::Lap ours = t.Next();
        referenceFrame(page, boxes);
        times.Add(ours, t.Next());
    }
    benchreport::Report(state, times, "bare painter compositing of the same boxes", "the reference", 0);
    area.DetachView();
    SetPageServices(nullptr);
}

BENCHMARK(BM_CanvasRepaint)->Unit(benchmark::kMillisecond);

constexpr int kIcons = 16;
constexpr int kIconWidth = 48;
constexpr int kIconHeight = 32;

CRect iconRect(int i)
{
    const int x = (i * 37) % (kWidth - kIconWidth);
    const int y = (i * 53) % (kHeight - kIconHeight);
    return CRect(x, y, x + kIconWidth, y + kIconHeight);
}

// Each iteration: a page of 500 static icons invalidated whole and shown
// as the canvas shows it, then the reference: the same decoded icons
// painted at the same places by a bare painter loop over the background
// colour, and the same one stretch onto the view.
void BM_IconPageRepaint(benchmark::State& state)
{
    static benchpage::IconScreen screen(kWidth, kHeight, kIcons, QSize(kIconWidth, kIconHeight));
    SetPageServices(&screen);
    static Canvas canvas;
    CWorkArea area;
    area.m_bkgColor = 0xFFFFFF;
    std::vector<QImage> icons;
    for (int id = 0; id < kIcons; ++id)
        icons.push_back(QImage(screen.IconFile(id)).convertToFormat(QImage::Format_RGB32));
    for (int i = 0; i < kElements; ++i) {
        auto* e = new CPageElement;
        e->m_elementType = kTypeStaticIcon;
        e->InitDefaultNames();
        e->m_elementID = i;
        e->m_rect = iconRect(i);
        e->m_strIcon = QString::asprintf("DI%04d", i % kIcons);
        e->m_bShowImage = 1;
        e->m_bTransBkg = 0;
        area.m_elementTable.GetElementList().append(e);
    }
    area.AttachToView(&canvas);
    {
        // The first paint decodes the icons, as the page's first showing does.
        QPainter view(&viewImage());
        area.PaintCanvas(view, area.m_rectCanvas);
    }
    QImage page(kWidth, kHeight, QImage::Format_RGB32);
    benchreport::Pair times;
    for (auto _ : state) {
        benchreport::Stopwatch t;
        repaintWhole(area);
        const benchreport::Lap ours = t.Next();
        {
            QPainter p(&page);
            p.fillRect(page.rect(), Qt::white);
            for (int i = 0; i < kElements; ++i) {
                const CRect r = iconRect(i);
                p.drawImage(r.left, r.top, icons[size_t(i % kIcons)]);
            }
        }
        stretchOntoView(page);
        times.Add(ours, t.Next());
    }
    benchreport::Report(state, times, "the same decoded icons painted at the same places by a bare painter loop",
                        "the reference", 1.25);
    area.DetachView();
    SetPageServices(nullptr);
}

BENCHMARK(BM_IconPageRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchpage::RunOffscreen<QApplication>(argc, argv); }

// A repaint of a 1024 x 600 page of 500 elements of mixed kinds (icon
// pictures, indexed icons, texts, QR symbols, progress bars), composed at
// module resolution and stretched onto the view at zoom 1 and 2, against
// the floor measured in the same run: the pictures of the elements that
// the frame had to draw again, each drawn once, and the same stretch.
//
// After the first frame no picture file is decoded again; the counter
// "decodes" reports the decodes per frame after the first (0 expected),
// "stats" the file status reads per frame (one per picture file the page
// uses at most).
//
// With nothing changed between frames the page picture is not composed
// again, so a frame is the check of what changed plus the stretch; its
// floor is the stretch alone.
//
//   bench_page [benchmark flags]
#include "bench/BenchPage.h"
#include "bench/BenchReport.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "fw/gfx/PictureCache.h"
#include "page/CPageServices.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 600;
constexpr int kElements = 500;

struct Project : CPageServices {
    QTemporaryDir dir;
    Project()
    {
        QDir(dir.path()).mkpath(QStringLiteral("Icons"));
        for (int id = 1; id <= 8; ++id) {
            QImage icon(40, 30, QImage::Format_RGB32);
            icon.fill(QColor::fromHsv(id * 40, 200, 220));
            icon.save(GetIconsDir() + QString::asprintf("DI%04d.bmp", id));
        }
    }
    int ScreenWidth() const override { return kWidth; }
    int ScreenHeight() const override { return kHeight; }
    QString GetIconsDir() const override { return dir.path() + QStringLiteral("/Icons/"); }
    QString GetIconFileName(const QString& name) const override
    {
        const int id = name.mid(2, 4).toInt();
        return name.startsWith(QLatin1String("DI")) && id >= 1 && id <= 8 ? name.left(6) : QString();
    }
    int GetIconIdByName(const QString&, const QString& icon) const override
    {
        return GetIconFileName(icon).isEmpty() ? -1 : icon.mid(2, 4).toInt();
    }
    QString GetIconFileNameById(int id) const override { return GetIconFileName(QString::asprintf("DI%04d", id)); }
};

using benchpage::Canvas;

CRect elementRect(int i)
{
    const int x = (i * 37) % (kWidth - 100);
    const int y = (i * 53) % (kHeight - 60);
    return CRect(x, y, x + 60 + i % 40, y + 40 + i % 20);
}

void addElements(CWorkArea& area)
{
    for (int i = 0; i < kElements; ++i) {
        auto* e = new CPageElement;
        e->m_elementID = i;
        e->m_rect = elementRect(i);
        switch (i % 5) {
        case 0:
            e->m_elementType = kTypeStaticIcon;
            e->m_strIcon = QString::asprintf("DI%04d", 1 + i % 8);
            e->m_bShowImage = 1;
            e->m_bTransBkg = i % 2 ? -1 : 0;
            break;
        case 1:
            e->m_elementType = kTypeIndexedIcon;
            e->m_strIcon = QStringLiteral("DI0001");
            e->m_iMinValue = 0;
            e->m_iMaxValue = 7;
            e->m_elementName = QString::number(i % 8);
            break;
        case 2:
            e->m_elementType = kTypeStaticString;
            e->m_elementName = QStringLiteral("Text %1").arg(i);
            e->m_strTitle = QStringLiteral("x");
            e->m_nFontSize = 16;
            break;
        case 3:
            e->m_elementType = kTypeQrCode;
            e->m_elementName = QStringLiteral("item %1").arg(i);
            e->m_DotWidth = 29;
            e->m_uValue = 1;
            break;
        default:
            e->m_elementType = kTypeProgressBar;
            e->m_elementName = QString::number(i % 100);
            e->m_iMaxValue = 100;
            e->m_uValue = (i / 5) % 12;
            e->m_DotWidth = 6;
            e->m_DotHeight = 2;
            e->m_strIcon = QStringLiteral("DI0002");
            break;
        }
        area.m_elementTable.GetElementList().append(e);
    }
}

QImage& viewImage(int zoom)
{
    static QImage views[3];
    QImage& v = views[zoom];
    if (v.isNull())
        v = QImage(kWidth * zoom, kHeight * zoom, QImage::Format_RGB32);
    return v;
}

void stretch(const QImage& page, int zoom)
{
    QImage& view = viewImage(zoom);
    QPainter p(&view);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRect(0, 0, view.width(), view.height()), page);
    benchmark::DoNotOptimize(view.constBits());
}

// Second argument, what changes between frames: 0 nothing, 1 one progress
// bar's value (redrawn as a property change does), 2 the whole page
// invalidated (every element drawn again). Each frame is followed by its
// floor in the same iteration: the same stretch, after drawing once the
// pictures of the elements the frame had to draw again (none; the bar; a
// fill and all 500), each a ready picture of its element as the page shows
// it.
void BM_ElementRepaint(benchmark::State& state)
{
    const int zoom = int(state.range(0));
    const int change = int(state.range(1));
    static Project project;
    SetPageServices(&project);
    static Canvas canvas;
    CWorkArea area;
    area.m_bkgColor = 0xE0E0E0;
    addElements(area);
    area.AttachToView(&canvas);
    area.PaintPage(area.m_rectCanvas); // the first frame decodes the pictures
    area.PaintPage(area.m_rectCanvas); // and what the first drawing sized
    const long long before = fw::gfx::PictureCacheDecodes();
    const long long statusBefore = fw::gfx::PictureCacheStatusReads();
    const QList<CPageElement*>& elements = area.m_elementTable.GetElementList();
    CPageElement* bar = elements.at(4);
    // The floor's pictures: each element as the composed page shows it.
    struct Picture {
        QPoint at;
        QImage image;
    };
    std::vector<Picture> pictures;
    const QRect pageRect(0, 0, kWidth, kHeight);
    for (const CPageElement* e : elements) {
        const QRect r = e->m_rect.ToQRect() & pageRect;
        pictures.push_back({r.topLeft(), area.PageImage().copy(r)});
    }
    QImage floorPage = area.PageImage().copy();
    benchreport::Pair times;
    int value = 0;
    for (auto _ : state) {
        benchreport::Stopwatch t;
        if (change == 1) {
            value = (value + 7) % 100;
            bar->m_elementName = QString::number(value);
            bar->Redraw();
        } else if (change == 2) {
            area.InvalidateAll();
        }
        area.PaintPage(area.m_rectCanvas);
        stretch(area.PageImage(), zoom);
        const benchreport::Lap ours = t.Next();
        {
            QPainter p(&floorPage);
            if (change == 1) {
                p.drawImage(pictures[4].at, pictures[4].image);
            } else if (change == 2) {
                p.fillRect(floorPage.rect(), QColor(224, 224, 224));
                for (const Picture& picture : pictures)
                    p.drawImage(picture.at, picture.image);
            }
        }
        stretch(floorPage, zoom);
        times.Add(ours, t.Next());
    }
    const double frames = double(state.iterations());
    benchreport::Report(state, times, "the changed elements' ready pictures drawn once, the same stretch",
                        "the reference");
    state.counters["decodes"] = double(fw::gfx::PictureCacheDecodes() - before) / frames;
    state.counters["stats"] = double(fw::gfx::PictureCacheStatusReads() - statusBefore) / frames;
    area.DetachView();
    SetPageServices(nullptr);
}

BENCHMARK(BM_ElementRepaint)->ArgsProduct({{1, 2}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchpage::RunOffscreen(argc, argv); }

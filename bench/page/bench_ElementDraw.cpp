// A repaint of a 1024 x 600 page of 500 elements of mixed kinds (icon
// pictures, indexed icons, texts, QR symbols, progress bars), composed at
// module resolution and stretched onto the view at zoom 1 and 2, against
// the floor measured in the same run: a plain painter fill and one
// drawImage of the page picture at the same zoom.
//
// After the first frame no picture file is decoded again; the counter
// "decodes" reports the decodes per frame after the first (0 expected),
// "stats" the file status reads per frame (one per picture file the page
// uses at most).
//
// With nothing changed between frames the page picture is not composed
// again, so a frame is the check of what changed plus the stretch; the
// floor does the same stretch.
//
//   bench_page [benchmark flags]
#include "bench/BenchPage.h"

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
// invalidated (every element drawn again).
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
    CPageElement* bar = area.m_elementTable.GetElementList().at(4);
    int value = 0;
    for (auto _ : state) {
        if (change == 1) {
            value = (value + 7) % 100;
            bar->m_elementName = QString::number(value);
            bar->Redraw();
        } else if (change == 2) {
            area.InvalidateAll();
        }
        area.PaintPage(area.m_rectCanvas);
        stretch(area.PageImage(), zoom);
    }
    const double frames = double(state.iterations());
    state.counters["decodes"] = double(fw::gfx::PictureCacheDecodes() - before) / frames;
    state.counters["stats"] = double(fw::gfx::PictureCacheStatusReads() - statusBefore) / frames;
    area.DetachView();
    SetPageServices(nullptr);
}

// The floor: a fill of the page and one drawImage of a page picture,
// stretched onto the view at the same zoom.
void BM_FloorFillAndDrawImage(benchmark::State& state)
{
    const int zoom = int(state.range(0));
    QImage page(kWidth, kHeight, QImage::Format_RGB32);
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 160));
    for (auto _ : state) {
        {
            QPainter p(&page);
            p.fillRect(page.rect(), QColor(224, 224, 224));
            p.drawImage(0, 0, picture);
        }
        stretch(page, zoom);
    }
}

BENCHMARK(BM_ElementRepaint)->ArgsProduct({{1, 2}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorFillAndDrawImage)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchpage::RunOffscreen(argc, argv); }

// A repaint pass of a page of 800 pictures, each in a folder of its own (a
// page of icons from many icon libraries), through the pages' picture
// cache, which holds fewer: every picture is taken again at every pass.
// Against a reference that does what taking a picture needs without the
// cache's watch of changes: each file's status read and the file decoded,
// one after the other in every iteration of the same run.
//
//   bench_page --benchmark_filter=BM_PictureCachePass
#include "bench/BenchReport.h"

#include "fw/gfx/ImageIO.h"
#include "fw/gfx/PictureCache.h"

#include <QDir>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPictures = 800;

void BM_PictureCachePass(benchmark::State& state)
{
    QTemporaryDir dir;
    QStringList paths;
    QImage icon(48, 32, QImage::Format_RGB32);
    for (int i = 0; i < kPictures; ++i) {
        const QString folder = dir.filePath(QStringLiteral("library%1").arg(i));
        QDir().mkpath(folder);
        icon.fill(QColor::fromHsv(i % 360, 200, 200));
        const QString path = folder + QStringLiteral("/icon.bmp");
        fw::gfx::SaveImage(icon, path, fw::gfx::SaveFormat::Bmp);
        paths << path;
    }
    fw::gfx::ClearPictureCache();
    {
        // The first showing of the page.
        const fw::gfx::PictureCachePass pass;
        for (const QString& path : paths)
            benchmark::DoNotOptimize(fw::gfx::CachedPicture(path).constBits());
    }
    benchreport::Pair times;
    for (auto _ : state) {
        benchreport::Stopwatch t;
        {
            const fw::gfx::PictureCachePass pass;
            for (const QString& path : paths)
                benchmark::DoNotOptimize(fw::gfx::CachedPicture(path).constBits());
        }
        const benchreport::Lap ours = t.Next();
        for (const QString& path : paths) {
            benchmark::DoNotOptimize(fw::gfx::ReadFileStamp(path).size);
            benchmark::DoNotOptimize(fw::gfx::LoadImageFrame(path).constBits());
        }
        times.Add(ours, t.Next());
    }
    benchreport::Report(state, times, "each picture's status read and the picture decoded, without a watch",
                        "the reference");
    fw::gfx::ClearPictureCache();
}

} // namespace

BENCHMARK(BM_PictureCachePass)->Unit(benchmark::kMillisecond)->Iterations(30);

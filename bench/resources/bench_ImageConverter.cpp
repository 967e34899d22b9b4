// Page-picture conversion with the background optimisation (gamma tables
// and Floyd–Steinberg dithering to 5-6-5) of a 1024 × 600 bitmap, each
// figure beside a reference timed in the same iterations of the same run:
//  - BM_ConvertAgainstCopy: the whole conversion (read, convert, durable
//    write) against a copy of the same file made as durable;
//  - BM_DitheredAgainstPlain: the conversion alone, in memory, with the
//    optimisation against the plain one (no gamma, no dithering: the
//    floor); the durable write of the result is timed apart;
//  - BM_AgainstImageMagick: one conversion as a whole process of this
//    program against ImageMagick's convert making the same 5-6-5 levels
//    (32 of red and blue, 64 of green) with the same gamma and
//    Floyd–Steinberg dithering (a remap onto the 65536 colours of 5-6-5),
//    its file then made as durable as ours.
//
//   bench_resources [benchmark flags]
//   bench_resources --convert-once SRC DST
//                                         one conversion as a whole process,
//                                         for timing from outside
#include "bench/BenchBitmap.h"
#include "bench/BenchReport.h"
#include "fw/files/AtomicFile.h"
#include "resources/AcceptedBitmap.h"
#include "resources/CImageConverter.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 600;

// A 24-bit bitmap with gradients and a little noise, so that the dithering
// has errors to spread everywhere.
QByteArray makeBitmap()
{
    const int rowBytes = benchbitmap::RowBytes(kWidth);
    QByteArray b = benchbitmap::Blank24BitBmp(kWidth, kHeight);
    auto* p = reinterpret_cast<uchar*>(b.data());
    quint32 noise = 12345;
    for (int r = 0; r < kHeight; ++r) {
        uchar* row = p + 54 + rowBytes * r;
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = int(noise >> 16 & 15) - 8;
            row[x * 3 + 0] = uchar((x * 255 / (kWidth - 1) + n) & 255);
            row[x * 3 + 1] = uchar(r * 255 / (kHeight - 1));
            row[x * 3 + 2] = uchar(((x + r) * 97 / 8) & 255);
        }
    }
    return b;
}

struct Fixture {
    QTemporaryDir dir;
    QString source;
    Fixture()
    {
        source = dir.path() + "/picture.bmp";
        QFile f(source);
        if (f.open(QIODevice::WriteOnly))
            f.write(makeBitmap());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

constexpr float kGainRed = 0.9f;
constexpr float kGainGreen = 1.0f;
constexpr float kGainBlue = 1.1f;

void optimise(CImageConverter& converter)
{
    converter.m_bBackOptimization = true;
    converter.m_fGainRed = kGainRed;
    converter.m_fGainGreen = kGainGreen;
    converter.m_fGainBlue = kGainBlue;
}

int convertOnce(const QString& source, const QString& destination)
{
    CImageConverter converter;
    optimise(converter);
    return converter.ConvertPicture(source, destination);
}

// A bitmap of every 5-6-5 colour (256 × 256), the palette ImageMagick
// dithers onto.
QByteArray rgb565Palette()
{
    const int rowBytes = benchbitmap::RowBytes(256);
    QByteArray b = benchbitmap::Blank24BitBmp(256, 256);
    auto* p = reinterpret_cast<uchar*>(b.data());
    for (int v = 0; v < 65536; ++v) {
        const int r = v >> 11 & 31, g = v >> 5 & 63, bl = v & 31;
        uchar* px = p + 54 + rowBytes * (v / 256) + (v % 256) * 3;
        px[0] = uchar(bl << 3 | bl >> 2);
        px[1] = uchar(g << 2 | g >> 4);
        px[2] = uchar(r << 3 | r >> 2);
    }
    return b;
}

bool runMagick(const QString& source, const QString& palette, const QString& destination)
{
    QProcess p;
    p.start("convert", {source, "-gamma", QStringLiteral("%1,%2,%3").arg(kGainRed).arg(kGainGreen).arg(kGainBlue),
                        "-dither", "FloydSteinberg", "-remap", palette, "-define", "bmp:subtype=RGB565",
                        destination});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    // Made as durable as our conversion makes its file.
    QFile f(destination);
    return f.open(QIODevice::ReadOnly) && ::fsync(f.handle()) == 0;
}

bool runOurs(const QString& source, const QString& destination)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {"--convert-once", source, destination});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void BM_ConvertAgainstCopy(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString out = f.dir.path() + "/DP0000.bin";
    const QString copy = f.dir.path() + "/copy.bin";
    CImageConverter copier;
    benchreport::Pair times;
    for (auto _ : state) {
        benchreport::Stopwatch t;
        const int converted = convertOnce(f.source, out);
        const benchreport::Lap ours = t.Next();
        const int copied = copier.CopyFileRaw(f.source, copy);
        times.Add(ours, t.Next());
        if (!converted || !copied) {
            state.SkipWithError("conversion or copy failed");
            return;
        }
    }
    benchreport::Report(state, times, "a durable copy of the same file", "the reference");
}
BENCHMARK(BM_ConvertAgainstCopy)->Unit(benchmark::kMillisecond);

// Goal: at most 3 times the floor.
void BM_DitheredAgainstPlain(benchmark::State& state)
{
    Fixture& f = fixture();
    CImageConverter dithering;
    optimise(dithering);
    const QString out = f.dir.path() + "/DP0001.bin";
    benchreport::Pair times;
    double write = 0;
    for (auto _ : state) {
        benchreport::Stopwatch t;
        AcceptedBitmap a, b;
        const bool readA = ReadAcceptedBitmap(f.source, a, nullptr) == BitmapStatus::Ok;
        const QByteArray dithered = dithering.DitheredPixels(a);
        const benchreport::Lap ours = t.Next();
        const bool readB = ReadAcceptedBitmap(f.source, b, nullptr) == BitmapStatus::Ok;
        const QByteArray plain = CImageConverter::PlainPixels(b);
        times.Add(ours, t.Next());
        const bool written = fw::WriteFileAtomic(out, dithered);
        write += t.Next().wall;
        if (!readA || !readB || dithered.size() != plain.size() || !written) {
            state.SkipWithError("conversion failed");
            return;
        }
    }
    benchreport::Report(state, times, "the plain conversion (no gamma, no dithering)", "the reference", 3.0);
    state.counters["durable_write_ms"] = write / double(state.iterations()) * 1e3;
}
BENCHMARK(BM_DitheredAgainstPlain)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_AgainstImageMagick(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString palette = f.dir.path() + "/rgb565.bmp";
    {
        QFile p(palette);
        if (!p.open(QIODevice::WriteOnly) || p.write(rgb565Palette()) <= 0) {
            state.SkipWithError("the palette could not be written");
            return;
        }
    }
    const QString ours = f.dir.path() + "/DP0000.bin";
    const QString theirs = f.dir.path() + "/magick.bmp";
    benchreport::Pair times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!runOurs(f.source, ours)) {
            state.SkipWithError("our conversion failed");
            return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        if (!runMagick(f.source, palette, theirs)) {
            state.SkipWithError("ImageMagick's convert did not run");
            return;
        }
        const auto t2 = std::chrono::steady_clock::now();
        times.Add(std::chrono::duration<double>(t1 - t0).count(), std::chrono::duration<double>(t2 - t1).count());
    }
    benchreport::Report(state, times, "ImageMagick convert -gamma -dither FloydSteinberg -remap <5-6-5 colours>",
                        "the reference");
}
BENCHMARK(BM_AgainstImageMagick)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--convert-once") == 0)
        return convertOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--write-fixture") == 0) {
        QFile f(QString::fromLocal8Bit(argv[2]));
        return f.open(QIODevice::WriteOnly) && f.write(makeBitmap()) > 0 ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

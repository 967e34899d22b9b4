// Page-picture conversion with the background optimisation (gamma tables
// and Floyd–Steinberg dithering to 5-6-5) of a 1024 × 600 bitmap, against
// ImageMagick converting the same file to a 5-6-5 bitmap with
// Floyd–Steinberg dithering, measured in the same run.
//
//   bench_resources [benchmark flags]     both, with the ratio as a counter
//   bench_resources --convert-once SRC DST
//                                         one conversion as a whole process,
//                                         for timing from outside
#include "bench/BenchBitmap.h"
#include "resources/CImageConverter.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>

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

int convertOnce(const QString& source, const QString& destination)
{
    CImageConverter converter;
    converter.m_bBackOptimization = true;
    converter.m_fGainRed = 0.9f;
    converter.m_fGainGreen = 1.0f;
    converter.m_fGainBlue = 1.1f;
    return converter.ConvertPicture(source, destination);
}

// ImageMagick's nearest to the module's format: 32 levels of red and blue,
// 64 of green, Floyd–Steinberg, written as a 5-6-5 bitmap.
QStringList magickArguments(const QString& source, const QString& destination)
{
    return {source,   "-dither", "FloydSteinberg", "-channel", "RB", "-posterize",   "32",
            "-channel", "G",     "-posterize",     "64",       "+channel", "-define", "bmp:subtype=RGB565",
            destination};
}

bool runMagick(const QString& source, const QString& destination)
{
    QProcess p;
    p.start("convert", magickArguments(source, destination));
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_ConvertPictureDithered(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString out = f.dir.path() + "/DP0000.bin";
    for (auto _ : state) {
        if (!convertOnce(f.source, out)) {
            state.SkipWithError("conversion failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ConvertPictureDithered)->Unit(benchmark::kMillisecond);

// The reference of the same run: the same bytes copied as they are.
void BM_CopySamePixels(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString out = f.dir.path() + "/copy.bin";
    CImageConverter converter;
    for (auto _ : state)
        if (!converter.CopyFileRaw(f.source, out)) {
            state.SkipWithError("copy failed");
            return;
        }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_CopySamePixels)->Unit(benchmark::kMillisecond);

// The dithered conversion beside the same conversion without the
// background optimisation (no gamma, no dithering: the floor), in the same
// run. Goal: at most 3 times the floor.
void BM_DitheredAgainstPlain(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString dithered = f.dir.path() + "/DP0001.bin";
    const QString plain = f.dir.path() + "/DP0002.bin";
    CImageConverter plainConverter;
    plainConverter.m_bBackOptimization = false;
    double withDithering = 0;
    double floor = 0;
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        const int ok1 = convertOnce(f.source, dithered);
        const auto b = std::chrono::steady_clock::now();
        const int ok2 = plainConverter.ConvertPicture(f.source, plain);
        const auto c = std::chrono::steady_clock::now();
        if (!ok1 || !ok2) {
            state.SkipWithError("conversion failed");
            return;
        }
        withDithering += seconds(a, b);
        floor += seconds(b, c);
        state.SetIterationTime(seconds(a, b));
    }
    const double n = double(state.iterations());
    state.counters["dithered_ms"] = withDithering / n * 1e3;
    state.counters["plain_ms"] = floor / n * 1e3;
    state.counters["ratio"] = withDithering / floor;
}
BENCHMARK(BM_DitheredAgainstPlain)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Each iteration times ImageMagick once and ours once on the same file; the
// counters give both and their ratio.
void BM_AgainstImageMagick(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString ours = f.dir.path() + "/DP0000.bin";
    const QString theirs = f.dir.path() + "/magick.bmp";
    double oursTotal = 0;
    double theirsTotal = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!runMagick(f.source, theirs)) {
            state.SkipWithError("ImageMagick's convert did not run");
            return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        if (!convertOnce(f.source, ours)) {
            state.SkipWithError("conversion failed");
            return;
        }
        const auto t2 = std::chrono::steady_clock::now();
        theirsTotal += seconds(t0, t1);
        oursTotal += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t2));
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = oursTotal / n * 1000;
    state.counters["imagemagick_ms"] = theirsTotal / n * 1000;
    state.counters["times_faster"] = theirsTotal / oursTotal;
}
BENCHMARK(BM_AgainstImageMagick)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--convert-once") == 0)
        return convertOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--write-fixture") == 0) {
        QFile f(QString::fromLocal8Bit(argv[2]));
        return f.open(QIODevice::WriteOnly) && f.write(makeBitmap()) > 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

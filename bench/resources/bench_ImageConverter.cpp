// Page-picture conversion of a 1024 × 600 bitmap, each figure beside a
// reference timed in the same iterations of the same run:
//  - BM_ConvertAgainstCopy: the whole conversion with the background
//    optimisation (read, gamma tables, Floyd–Steinberg dithering to 5-6-5,
//    durable write) against the same work done by a plain loop written
//    here (the file read whole, a gamma table per channel, integer error
//    diffusion to the same levels, the same durable write); a durable copy
//    of the same file, the floor, is timed beside it;
//  - BM_DitheredAgainstPlain: the conversion alone, in memory, with the
//    optimisation against the plain one (no gamma, no dithering: the
//    floor); the durable write of the result is timed apart;
//  - BM_AgainstImageMagick: the plain conversion (5-6-5 by truncation, as
//    a compile makes page pictures by default) as a whole process of this
//    program against ImageMagick's convert doing the same (the bitmap read,
//    written as 5-6-5), its file then made as durable as ours. ImageMagick
//    dithers to 5-6-5 levels only through a search of a palette of their
//    65536 colours (-remap), more work than the dithering: that figure is
//    given beside, against our dithered conversion.
//
//   bench_resources [benchmark flags]
//   bench_resources --convert-once SRC DST
//                                         one dithered conversion as a whole
//                                         process, for timing from outside
//   bench_resources --convert-plain-once SRC DST
//                                         the same, plain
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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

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

int convertOnce(const QString& source, const QString& destination, bool optimised = true)
{
    CImageConverter converter;
    if (optimised)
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

// With a palette: the gamma, then Floyd–Steinberg dithering onto it;
// without: the bitmap written as 5-6-5 as it is.
bool runMagick(const QString& source, const QString& palette, const QString& destination)
{
    QProcess p;
    if (palette.isEmpty())
        p.start("convert", {source, "-define", "bmp:subtype=RGB565", destination});
    else
        p.start("convert", {source, "-gamma", QStringLiteral("%1,%2,%3").arg(kGainRed).arg(kGainGreen).arg(kGainBlue),
                            "-dither", "FloydSteinberg", "-remap", palette, "-define", "bmp:subtype=RGB565",
                            destination});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    // Made as durable as our conversion makes its file.
    QFile f(destination);
    return f.open(QIODevice::ReadOnly) && ::fsync(f.handle()) == 0;
}

bool runOurs(const QString& source, const QString& destination, bool optimised)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {optimised ? "--convert-once" : "--convert-plain-once", source, destination});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The same conversion as a plain loop: the 24-bit bitmap read whole, a
// gamma table per channel, Floyd–Steinberg error diffusion (7, 3, 5, 1
// sixteenths) to 32, 64 and 32 levels, the 5-6-5 words written durably.
bool plainDitheredConversion(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bmp = in.readAll();
    if (bmp.size() < 54)
        return false;
    const auto* b = reinterpret_cast<const uchar*>(bmp.constData());
    const int offset = int(qFromLittleEndian<quint32>(b + 10));
    const int w = int(qFromLittleEndian<qint32>(b + 18));
    const int h = int(qFromLittleEndian<qint32>(b + 22));
    const int rowBytes = benchbitmap::RowBytes(w);
    if (w <= 0 || h <= 0 || qint64(offset) + qint64(rowBytes) * h > bmp.size())
        return false;
    const float gains[3] = {kGainBlue, kGainGreen, kGainRed};
    uint8_t table[3][256];
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            table[c][v] = uint8_t(std::min(255.0f, std::pow(float(v) / 255.0f, 1.0f / gains[c]) * 255.0f + 0.5f));
    const int tops[3] = {31, 63, 31};
    std::vector<int> errors[2] = {std::vector<int>(size_t(w + 2) * 3, 0), std::vector<int>(size_t(w + 2) * 3, 0)};
    QByteArray out(qsizetype(w) * h * 2, '\0');
    auto* o = reinterpret_cast<uint16_t*>(out.data());
    for (int y = 0; y < h; ++y) {
        const uchar* row = b + offset + qint64(rowBytes) * (h - 1 - y);
        std::vector<int>& cur = errors[y & 1];
        std::vector<int>& next = errors[(y + 1) & 1];
        std::fill(next.begin(), next.end(), 0);
        int right[3] = {0, 0, 0};
        for (int x = 0; x < w; ++x) {
            int q[3];
            for (int c = 0; c < 3; ++c) {
                const int v = (16 * table[c][row[3 * x + c]] + right[c] + cur[size_t(x + 1) * 3 + size_t(c)]) / 16;
                q[c] = std::clamp(v * tops[c] / 255, 0, tops[c]);
                const int e = v - q[c] * 255 / tops[c];
                right[c] = 7 * e;
                next[size_t(x) * 3 + size_t(c)] += 3 * e;
                next[size_t(x + 1) * 3 + size_t(c)] += 5 * e;
                next[size_t(x + 2) * 3 + size_t(c)] += e;
            }
            o[qsizetype(y) * w + x] = uint16_t(q[0] << 11 | q[1] << 5 | q[2]);
        }
    }
    return fw::WriteFileAtomic(destination, out);
}

void BM_ConvertAgainstCopy(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString out = f.dir.path() + "/DP0000.bin";
    const QString plain = f.dir.path() + "/plain.bin";
    const QString copy = f.dir.path() + "/copy.bin";
    CImageConverter copier;
    benchreport::Pair times;
    double floor = 0;
    for (auto _ : state) {
        benchreport::Stopwatch t;
        const int converted = convertOnce(f.source, out);
        const benchreport::Lap ours = t.Next();
        const bool reference = plainDitheredConversion(f.source, plain);
        times.Add(ours, t.Next());
        const int copied = copier.CopyFileRaw(f.source, copy);
        floor += t.Next().wall;
        if (!converted || !reference || !copied) {
            state.SkipWithError("conversion or copy failed");
            return;
        }
    }
    benchreport::Report(state, times, "the same conversion as a plain loop, written as durably",
                        "floor_copy_ms: a durable copy of the same file");
    state.counters["floor_copy_ms"] = floor / double(state.iterations()) * 1e3;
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
    benchreport::Pair times, dithered;
    const auto seconds = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool plainOurs = runOurs(f.source, ours, false);
        const auto t1 = std::chrono::steady_clock::now();
        const bool plainTheirs = runMagick(f.source, QString(), theirs);
        const auto t2 = std::chrono::steady_clock::now();
        const bool ditheredOurs = runOurs(f.source, ours, true);
        const auto t3 = std::chrono::steady_clock::now();
        const bool ditheredTheirs = runMagick(f.source, palette, theirs);
        const auto t4 = std::chrono::steady_clock::now();
        if (!plainOurs || !ditheredOurs) {
            state.SkipWithError("our conversion failed");
            return;
        }
        if (!plainTheirs || !ditheredTheirs) {
            state.SkipWithError("ImageMagick's convert did not run");
            return;
        }
        times.Add(seconds(t0, t1), seconds(t1, t2));
        dithered.Add(seconds(t2, t3), seconds(t3, t4));
    }
    benchreport::Report(state, times, "ImageMagick convert <bitmap> -define bmp:subtype=RGB565, the same plain conversion",
                        "the reference");
    const double n = double(state.iterations());
    state.counters["dithered_ms"] = dithered.ours / n * 1e3;
    state.counters["remap_ms"] = dithered.reference / n * 1e3;
    state.counters["dithered_ratio_to_remap"] = dithered.ours / dithered.reference;
}
BENCHMARK(BM_AgainstImageMagick)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--convert-once") == 0)
        return convertOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    if (argc == 4 && std::strcmp(argv[1], "--convert-plain-once") == 0)
        return convertOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), false) ? 0 : 1;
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

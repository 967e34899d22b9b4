// The frames of a 360-step needle of 200 × 200 pixels (rotate mode, copy
// blend, pivot at the centre: 361 frame files), against two references in
// the same run: the same number of plain CImageRotator rotations of the
// same needle, and those rotations each written to a file of the frame
// file's size in the same folder. The counters "ratio" (frames over plain
// rotations) and "ratio_written" (frames over written rotations) compare
// them; the goal is at most 1.5. The files go to a temporary folder under
// TMPDIR (run with TMPDIR=/tmp and TMPDIR=/dev/shm to compare a disk-backed
// and a memory file system).
#include "bench/BenchBitmap.h"
#include "page/CNeedleFrameGenerator.h"
#include "page/CPageServices.h"
#include "resources/CImageRotator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

namespace {

constexpr int kSide = 200;
constexpr int kSteps = 360;

// Icon numbers from 0 up, as in a project without icons.
class BenchServices : public CPageServices {
public:
    int ReserveIconIdRange(int n) override
    {
        const int first = m_next;
        m_next += n;
        return first;
    }
    void Reset() { m_next = 0; }

private:
    int m_next = 0;
};

QByteArray bitmap(bool needle)
{
    const int rowBytes = benchbitmap::RowBytes(kSide);
    QByteArray b = benchbitmap::Blank24BitBmp(kSide, kSide);
    auto* p = reinterpret_cast<uchar*>(b.data());
    for (int r = 0; r < kSide; ++r)
        for (int x = 0; x < kSide; ++x) {
            uchar* px = p + 54 + r * rowBytes + x * 3;
            const int y = kSide - 1 - r;
            if (needle) {
                // A bar from the centre upwards on the black key.
                const bool bar = std::abs(x - kSide / 2) <= 3 && y <= kSide / 2 && y > 10;
                px[2] = bar ? 255 : 0;
            } else {
                px[0] = uchar(x);
                px[1] = uchar(y);
                px[2] = uchar(x + y);
            }
        }
    return b;
}

struct Fixture {
    QTemporaryDir dir;
    QString dial;
    QString needle;
    QString out;
    Fixture()
    {
        dial = dir.path() + "/dial.bmp";
        needle = dir.path() + "/needle.bmp";
        out = dir.path() + "/out/";
        QDir().mkpath(out);
        QFile d(dial);
        if (d.open(QIODevice::WriteOnly))
            d.write(bitmap(false));
        QFile n(needle);
        if (n.open(QIODevice::WriteOnly))
            n.write(bitmap(true));
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

BenchServices& services()
{
    static BenchServices s;
    SetPageServices(&s);
    return s;
}

int generate()
{
    Fixture& f = fixture();
    services().Reset();
    CNeedleFrameGenerator gen;
    NeedleFrameParams& p = gen.m_params;
    p.wMode = NeedleFrameParams::kModeRotate;
    p.wDirection = NeedleFrameParams::kClockwise;
    p.wStartAngle = 0;
    p.wEndAngle = 360;
    p.wSteps = kSteps;
    p.wBlend = NeedleFrameParams::kBlendCopy;
    p.nPivotX = kSide / 2;
    p.nPivotY = kSide / 2;
    p.crNeedleKey = 0;
    p.strOutputDir = f.out;
    return gen.GenerateFrames(p, f.dial, f.needle);
}

// The reference: the needle loaded once, then turned 361 times.
void rotateOnly()
{
    Fixture& f = fixture();
    Image32Buffer needle;
    LoadBitmap32(f.needle, needle);
    Image32Buffer target;
    target.Allocate(kSide, kSide);
    CImageRotator rotator;
    for (int i = 0; i <= kSteps; ++i)
        rotator.RotateScale(target, needle, double(i), 1, 1, 0, 0);
    benchmark::DoNotOptimize(target.pixels.data());
}

// The second reference: each rotation written as it is made, a 6-byte
// header and the first 2 × 200 × 200 bytes of the rotated pixels, to a file
// of the frame files' name and size in the output folder.
void rotateAndWrite()
{
    Fixture& f = fixture();
    Image32Buffer needle;
    LoadBitmap32(f.needle, needle);
    Image32Buffer target;
    target.Allocate(kSide, kSide);
    CImageRotator rotator;
    const qsizetype pixelBytes = qsizetype(kSide) * kSide * 2;
    QByteArray bytes(6 + pixelBytes, '\0');
    for (int i = 0; i <= kSteps; ++i) {
        rotator.RotateScale(target, needle, double(i), 1, 1, 0, 0);
        std::memcpy(bytes.data() + 6, target.pixels.data(), size_t(pixelBytes));
        QFile file(f.out + QString::asprintf("DI%04d.bin", i));
        if (file.open(QIODevice::ReadWrite | QIODevice::Truncate))
            file.write(bytes);
    }
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_NeedleFrames(benchmark::State& state)
{
    for (auto _ : state)
        if (generate() != 0) {
            state.SkipWithError("no frames");
            return;
        }
    state.SetItemsProcessed(state.iterations() * (kSteps + 1));
}
BENCHMARK(BM_NeedleFrames)->Unit(benchmark::kMillisecond);

void BM_PlainRotations(benchmark::State& state)
{
    for (auto _ : state)
        rotateOnly();
    state.SetItemsProcessed(state.iterations() * (kSteps + 1));
}
BENCHMARK(BM_PlainRotations)->Unit(benchmark::kMillisecond);

void BM_WrittenRotations(benchmark::State& state)
{
    for (auto _ : state)
        rotateAndWrite();
    state.SetItemsProcessed(state.iterations() * (kSteps + 1));
}
BENCHMARK(BM_WrittenRotations)->Unit(benchmark::kMillisecond);

// All three in each iteration, with the ratios.
void BM_FramesAgainstRotations(benchmark::State& state)
{
    double frames = 0;
    double rotations = 0;
    double written = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        rotateOnly();
        const auto t1 = std::chrono::steady_clock::now();
        rotateAndWrite();
        const auto t2 = std::chrono::steady_clock::now();
        if (generate() != 0) {
            state.SkipWithError("no frames");
            return;
        }
        const auto t3 = std::chrono::steady_clock::now();
        rotations += seconds(t0, t1);
        written += seconds(t1, t2);
        frames += seconds(t2, t3);
        state.SetIterationTime(seconds(t0, t3));
    }
    const double n = double(state.iterations());
    state.counters["frames_ms"] = frames / n * 1000;
    state.counters["rotations_ms"] = rotations / n * 1000;
    state.counters["written_ms"] = written / n * 1000;
    state.counters["ratio"] = frames / rotations;
    state.counters["ratio_written"] = frames / written;
}
BENCHMARK(BM_FramesAgainstRotations)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

// The program's main() is bench_ElementDraw.cpp's (it also starts the
// offscreen GUI application those benchmarks need).

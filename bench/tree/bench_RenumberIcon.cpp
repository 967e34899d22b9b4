// Set ID of an icon referenced on every page of a project of 1000 pages:
// the icon's entry and file take the new number and every page file is
// rewritten, against reading and writing each page file once in the same
// run.
#include "bench/BenchEmptyProject.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "fw/files/AtomicFile.h"
#include "page/ElementType.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Pages are named PG0000 to PG0999. The check after the renumber loop names PG0999 outright, so
// another count here needs another name there.
constexpr int kPages = 1000;
constexpr int kKeysPerPage = 10;

using Clock = std::chrono::steady_clock;
// The steady clock never runs backwards, so a span is never negative and readWriteEveryPage can
// use -1 for failure.
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A project of 1000 pages whose touch keys show icon DI0000; false when it
// cannot be made.
bool makeProject(CProjectManager& p, const QString& location)
{
    if (!benchproject::CreateEmptyProject(p, location))
        return false;
    QImage icon(32, 32, QImage::Format_RGB32);
    icon.fill(Qt::red);
    // The name is joined straight onto `location`, so callers must pass a folder that ends in a
    // slash; QTemporaryDir::path() has none, hence the one they append.
    const QString png = location + QStringLiteral("arrow.png");
    // The icon must get number 0, because the keys below name DI0000 and the renumber loop starts
    // from 0.
    if (!icon.save(png) || p.AddIcon(png) != 0)
        return false;
    for (int i = 0; i < kPages; ++i) {
        p.NewPage();
        CWorkArea area;
        area.m_strPageName = QStringLiteral("PG%1").arg(i, 4, 10, QLatin1Char('0'));
        for (int e = 0; e < kKeysPerPage; ++e) {
            auto* key = new CPageElement;
            key->m_elementType = kTypeTouchKey;
            key->m_strIcon = QStringLiteral("DI0000-arrow");
            // Keys are 30 wide and start 10 apart: key 0 spans x 10 * 0 = 0 to 30, key 9 spans 90
            // to 120, so neighbours overlap.
            key->m_rect = CRect(10 * e, 10, 10 * e + 30, 40);
            area.m_elementTable.GetElementList().append(key);
        }
        if (!StorePageFile(p.GetPagesDir() + area.m_strPageName, p.m_config.m_nProjectVersion, area))
            return false;
    }
    return true;
}

// The reference: every page file read and written once, as the renumber
// must at least do.
double readWriteEveryPage(CProjectManager& p)
{
    const QString folder = p.GetPagesDir();
    const auto start = Clock::now();
    for (int i = 0; i < kPages; ++i) {
        const QString path = folder + QStringLiteral("PG%1").arg(i, 4, 10, QLatin1Char('0'));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray bytes = f.readAll();
        f.close();
        // The same bytes go back, so the reference leaves the pages as the renumber made them for
        // the next iteration.
        if (!fw::WriteFileAtomic(path, bytes))
            return -1;
    }
    return seconds(start, Clock::now());
}

void BM_RenumberIconOnEveryPageAgainstReadWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    CProjectManager& p = theApp.m_projectManager;
    if (!makeProject(p, dir.path() + QLatin1Char('/'))) {
        state.SkipWithError("the project could not be made");
        return;
    }
    double renumberTime = 0, referenceTime = 0;
    int from = 0;
    for (auto _ : state) {
        // The number swaps between 0 and 1, so the target is the one the icon left in the round
        // before, and every round has real references to rewrite.
        const int to = from == 0 ? 1 : 0;
        const QString oldKey = QStringLiteral("DI%1").arg(from, 4, 10, QLatin1Char('0'));
        // The old key is the bare six characters, such as DI0000, while the new value is the whole
        // name, such as DI0001-arrow.
        const QString newName = QStringLiteral("DI%1-arrow").arg(to, 4, 10, QLatin1Char('0'));
        const auto start = Clock::now();
        // The table entry changes first, then the pages; both fall inside the measured span, as
        // does the check that the number is free.
        if (p.m_iconTable.IsIdInUse(to) || !p.m_iconTable.SetImageId(from, to)) {
            state.SkipWithError("the icon did not take its new number");
            return;
        }
        p.ChangeIconIdInPages(oldKey, newName);
        const auto end = Clock::now();
        // With manual time only this span counts for the benchmark, so the reference pass that
        // follows in the same iteration stays out of it.
        state.SetIterationTime(seconds(start, end));
        renumberTime += seconds(start, end);
        const double reference = readWriteEveryPage(p);
        if (reference < 0) {
            state.SkipWithError("a page file could not be read or written");
            return;
        }
        referenceTime += reference;
        // After the loop this holds the number the icon has now, which the check below compares
        // with.
        from = to;
    }
    // Every page took the last number.
    CWorkArea last;
    // One key stands for all: the first on the last page. Only its first six characters are
    // compared, leaving out "-arrow".
    if (!LoadPageFile(p.GetPagesDir() + QStringLiteral("PG0999"), p.m_config.m_nProjectVersion, last) ||
        last.m_elementTable.GetElementList().front()->m_strIcon.left(6) !=
            QStringLiteral("DI%1").arg(from, 4, 10, QLatin1Char('0')))
        state.SkipWithError("a page kept the old number");
    // Totals are in seconds, so 0.6 s over 6 iterations gives 100 ms. The ratio needs no such
    // division, as both totals cover the same iterations.
    state.counters["renumber_ms"] = renumberTime / static_cast<double>(state.iterations()) * 1e3;
    state.counters["read_write_ms"] = referenceTime / static_cast<double>(state.iterations()) * 1e3;
    state.counters["ratio"] = renumberTime / referenceTime;
    // The project is reset while its folder still exists; `dir` removes it when the function
    // returns.
    p.Reset();
}

// An icon no page refers to: the pages are read, none is written.
void BM_RenumberUnusedIconAgainstReadWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    CProjectManager& p = theApp.m_projectManager;
    if (!makeProject(p, dir.path() + QLatin1Char('/'))) {
        state.SkipWithError("the project could not be made");
        return;
    }
    double renumberTime = 0, referenceTime = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // makeProject gives the keys DI0000 only, so DI0077 matches nothing. The icon table is
        // left alone here, and each iteration repeats the same search.
        p.ChangeIconIdInPages(QStringLiteral("DI0077"), QStringLiteral("DI0078-unused"));
        const auto end = Clock::now();
        state.SetIterationTime(seconds(start, end));
        renumberTime += seconds(start, end);
        const double reference = readWriteEveryPage(p);
        if (reference < 0) {
            state.SkipWithError("a page file could not be read or written");
            return;
        }
        referenceTime += reference;
    }
    state.counters["renumber_ms"] = renumberTime / static_cast<double>(state.iterations()) * 1e3;
    state.counters["read_write_ms"] = referenceTime / static_cast<double>(state.iterations()) * 1e3;
    state.counters["ratio"] = renumberTime / referenceTime;
    p.Reset();
}

// The iteration count is fixed, so the library does not run the function again with growing
// counts, which would build the 1000 pages anew each time.
BENCHMARK(BM_RenumberIconOnEveryPageAgainstReadWrite)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenumberUnusedIconAgainstReadWrite)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Initialize takes the benchmark flags it knows out of argv, so it has to come before the run
    // they control.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

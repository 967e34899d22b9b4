// Compiling pages of 100 mixed elements into PAGES.BIN for projects of 10,
// 100 and 1000 pages, measured in the same run: the cost per element at
// 1000 pages against the cost at 10 pages (goal: within 1.2x).
#include "bench/BenchEmptyProject.h"
#include "bench/BenchPage.h"

#include "app/core/CCorvaneApp.h"
#include "build/CPageRecordBuilder.h"
#include "canvas/CWorkArea.h"
#include "page/CPageElement.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kElementsPerPage = 100;
// 27 kinds dealt round to 100 elements: the first 19 come up four times on a page, the other eight
// three times.
const int kKinds[] = {100, 101, 102, 103, 104, 105, 106, 107, 109, 118, 120, 121, 122, 123,
                      124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136};

std::unique_ptr<CWorkArea> mixedPage()
{
    auto area = std::make_unique<CWorkArea>();
    area->ResetPage();
    for (int i = 0; i < kElementsPerPage; ++i) {
        auto* e = new CPageElement;
        e->m_elementType = kKinds[i % std::size(kKinds)];
        e->m_elementID = i;
        // A grid of 20 columns with 40-pixel cells and a 2-pixel gap, so no boxes overlap: element
        // 47 falls in column 7, row 2, at {280, 80, 318, 118}.
        e->m_rect = {i % 20 * 40, i / 20 * 40, i % 20 * 40 + 38, i / 20 * 40 + 38};
        // Addresses go up by 2 and are padded to six hex digits: element 47 gets 0x08005e.
        e->m_strAddress = QStringLiteral("0x%1").arg(0x80000 + 2 * i, 6, 16, QLatin1Char('0'));
        e->m_strTitle = QStringLiteral("text %1").arg(i);
        area->m_elementTable.GetElementList().append(e);
    }
    return area;
}

// Seconds to compile `pages` copies of the page and write the file.
double compile(const CWorkArea& page, int pages, const QString& folder)
{
    // A new builder for each call, so no run carries pages over from the one before; its
    // construction and destruction fall outside the measured time.
    CPageRecordBuilder builder;
    const auto start = Clock::now();
    for (int i = 0; i < pages; ++i)
        builder.BuildPage(&page, uint16_t(i));
    builder.WritePagesBin(folder);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_PagesBinCostPerElement(benchmark::State& state)
{
    QTemporaryDir dir;
    CProjectManager& p = theApp.m_projectManager;
    if (!benchproject::CreateEmptyProject(p, dir.path() + QLatin1Char('/'))) {
        state.SkipWithError("the project could not be made");
        return;
    }
    theApp.SetOutputSink([](const QString&) {});
    const auto page = mixedPage();
    const QString folder = p.GetModuleOutputDir();
    double t10 = 0, t100 = 0, t1000 = 0;
    for (auto _ : state) {
        // Emptied once per iteration, so each starts from the same list; the three compiles below
        // share it.
        p.m_bkgImageRefList.clear();
        t10 += compile(*page, 10, folder);
        t100 += compile(*page, 100, folder);
        t1000 += compile(*page, 1000, folder);
    }
    const double n = double(state.iterations());
    // The sum over the iterations becomes nanoseconds per element: 0.3 s over 3 iterations of 1000
    // pages is 0.1 s for 100,000 elements, or 1000 ns.
    const auto perElement = [n](double t, int pages) { return t / n / (pages * kElementsPerPage) * 1e9; };
    state.counters["ns_per_element_10"] = perElement(t10, 10);
    state.counters["ns_per_element_100"] = perElement(t100, 100);
    state.counters["ns_per_element_1000"] = perElement(t1000, 1000);
    // Near 1 when the cost grows linearly with the pages. Fixed costs such as opening the file
    // weigh more on the 10-page figure.
    state.counters["ratio_1000_to_10"] = perElement(t1000, 1000) / perElement(t10, 10);
    theApp.SetOutputSink({});
    p.DeleteWorkingCopy();
    p.Reset();
}
// The time reported per iteration covers all three sizes, 1110 pages together; the counters tell
// them apart.
BENCHMARK(BM_PagesBinCostPerElement)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The compile benchmark makes a main window: a QApplication.
int main(int argc, char** argv) { return benchpage::RunOffscreen<QApplication>(argc, argv); }

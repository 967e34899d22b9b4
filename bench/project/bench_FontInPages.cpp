// Remove of a font on a project of 1000 closed pages: the walk over every
// page file that asks whether an element names the font, beside reading
// the same page files once in the same run; and a rename that rewrites
// every page, beside reading and writing each page file once.
#include "bench/BenchEmptyProject.h"
#include "bench/BenchReport.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "fw/files/AtomicFile.h"
#include "page/ElementType.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPages = 1000;
constexpr int kTextsPerPage = 12;
const QString kPageFont = QStringLiteral("16_ASCII_NewSong (8x16)");
const QString kUnused = QStringLiteral("24_GB2312_SONG (24x24)");

QString pageName(int i) { return QStringLiteral("PG%1").arg(i, 4, 10, QLatin1Char('0')); }

// 1000 pages of texts in one font; with `nameInText`, each page also shows
// the unused font's name as a text, so that every page must be read as a
// page to tell.
bool makeProject(CProjectManager& p, const QString& location, const QString& font, bool nameInText)
{
    if (!benchproject::CreateEmptyProject(p, location))
        return false;
    for (int i = 0; i < kPages; ++i) {
        p.NewPage();
        CWorkArea area;
        area.m_strPageName = pageName(i);
        for (int e = 0; e < kTextsPerPage; ++e) {
            auto* text = new CPageElement;
            text->m_elementType = kTypeStaticString;
            text->m_strFont = font;
            text->m_strCaption = nameInText && e == 0 ? kUnused : QStringLiteral("Label %1").arg(e);
            text->m_rect = CRect(10, 30 * e, 200, 30 * e + 24);
            area.m_elementTable.GetElementList().append(text);
        }
        if (!StorePageFile(p.GetPagesDir() + area.m_strPageName, p.m_config.m_nProjectVersion, area))
            return false;
    }
    return true;
}

// The floor of the walk: every page file read once.
bool readEveryPage(CProjectManager& p, qint64* bytes)
{
    const QString folder = p.GetPagesDir();
    for (int i = 0; i < kPages; ++i) {
        QFile f(folder + pageName(i));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        *bytes += f.readAll().size();
    }
    return true;
}

bool readWriteEveryPage(CProjectManager& p)
{
    const QString folder = p.GetPagesDir();
    for (int i = 0; i < kPages; ++i) {
        QFile f(folder + pageName(i));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = f.readAll();
        f.close();
        if (!fw::WriteFileAtomic(folder + pageName(i), bytes))
            return false;
    }
    return true;
}

// Remove: the walk finds no use, then the slot lets the font go.
void removeUnused(benchmark::State& state, bool nameInText)
{
    QTemporaryDir dir;
    CProjectManager& p = theApp.m_projectManager;
    if (!makeProject(p, dir.path() + QLatin1Char('/'), kPageFont, nameInText)) {
        state.SkipWithError("the project could not be made");
        return;
    }
    // The font library looks for the program's font folder.
    static int argc = 1;
    static char name[] = "bench_project";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    CFontLibrary& fonts = theApp.m_fontLibrary;
    fonts.FillModuleFonts();
    benchreport::Pair pair;
    qint64 bytes = 0;
    for (auto _ : state) {
        fonts.AssignModuleFont(0, kUnused);
        benchreport::Stopwatch watch;
        if (p.FontUsedInPages(kUnused) != CProjectManager::FontUse::Unused) {
            state.SkipWithError("the unused font was found in use");
            return;
        }
        fonts.ClearModuleFont(0);
        const benchreport::Lap ours = watch.Next();
        if (!readEveryPage(p, &bytes)) {
            state.SkipWithError("a page file could not be read");
            return;
        }
        const benchreport::Lap reference = watch.Next();
        state.SetIterationTime(ours.wall);
        pair.Add(ours, reference);
    }
    benchreport::Report(state, pair, "reading the 1000 page files once",
                        nameInText ? "every page read as a page (the name is in each file)"
                                   : "reading the page files",
                        1.5);
    state.counters["page_bytes"] = double(bytes) / double(state.iterations()) / kPages;
    p.Reset();
}

void BM_RemoveUnusedFontOn1000ClosedPages(benchmark::State& state) { removeUnused(state, false); }

void BM_RemoveUnusedFontWhoseNameEveryPageShows(benchmark::State& state) { removeUnused(state, true); }

// A rename that every page takes, back and forth.
void BM_RenameFontOn1000ClosedPages(benchmark::State& state)
{
    QTemporaryDir dir;
    CProjectManager& p = theApp.m_projectManager;
    if (!makeProject(p, dir.path() + QLatin1Char('/'), kUnused, false)) {
        state.SkipWithError("the project could not be made");
        return;
    }
    benchreport::Pair pair;
    QString from = kUnused, to = QStringLiteral("24_GB2312_KAI (24x24)");
    for (auto _ : state) {
        benchreport::Stopwatch watch;
        if (!p.RenameFontInPages(from, to)) {
            state.SkipWithError("a page was not renamed");
            return;
        }
        const benchreport::Lap ours = watch.Next();
        if (!readWriteEveryPage(p)) {
            state.SkipWithError("a page file could not be read or written");
            return;
        }
        const benchreport::Lap reference = watch.Next();
        state.SetIterationTime(ours.wall);
        pair.Add(ours, reference);
        std::swap(from, to);
    }
    CWorkArea last;
    if (!LoadPageFile(p.GetPagesDir() + pageName(kPages - 1), p.m_config.m_nProjectVersion, last) ||
        last.m_elementTable.GetElementList().front()->m_strFont != from)
        state.SkipWithError("a page kept the old name");
    benchreport::Report(state, pair, "reading and writing the 1000 page files once",
                        "reading and writing each page file whole");
    p.Reset();
}

BENCHMARK(BM_RemoveUnusedFontOn1000ClosedPages)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveUnusedFontWhoseNameEveryPageShows)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenameFontOn1000ClosedPages)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace

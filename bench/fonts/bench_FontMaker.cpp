// A full GBK font of 24 x 24 cells (23,940 glyphs) as the font maker writes
// it, and as the user-font builder dialog's Generate writes it through its
// job (with the country file the dialog always makes), each against a bare
// FreeType loop that loads and renders the same glyphs of the same face at
// the same size on as many threads, and keeps nothing, one after the other
// in every iteration of the same run.
#include "bench/BenchPage.h"
#include "bench/BenchReport.h"
#include "dialogs/CDlgFontMake2.h"
#include "fonts/maker/CFontMaker.h"
#include "fonts/maker/FontCodeTables.h"
#include "fw/ui/DialogHook.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

const QString kFace = QStringLiteral("宋体");
constexpr int kCell = 24;

std::vector<uint16_t> gbkCharacters()
{
    CFontMaker maker;
    maker.SetEncoding(kEncodingGbk);
    std::vector<uint16_t> unicodes;
    for (uint16_t code : MultiByteCodes(kEncodingGbk))
        unicodes.push_back(maker.MapToUnicode(code));
    return unicodes;
}

// The em size of a 24-pixel cell height, as the maker sets it.
void setCellSize(FT_Face face)
{
    double ascent = face->ascender, descent = -face->descender;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    FT_Set_Char_Size(face, 0, std::lround(kCell * face->units_per_EM / (ascent + descent) * 64.0), 72, 72);
}

// The reference: `threads` threads, each opening the face itself (as each
// of the maker's workers does), loading and rendering its share of the
// glyphs in chunks taken in turn, keeping nothing. False when the face
// cannot be opened.
bool bareFreeTypeLoop(const std::string& file, int index, const std::vector<uint16_t>& unicodes, int threads)
{
    constexpr size_t kChunk = 256;
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    const auto work = [&] {
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        if (FT_Init_FreeType(&library) || FT_New_Face(library, file.c_str(), index, &face)) {
            ok = false;
            if (library)
                FT_Done_FreeType(library);
            return;
        }
        setCellSize(face);
        for (size_t from = next.fetch_add(kChunk); from < unicodes.size(); from = next.fetch_add(kChunk)) {
            const size_t to = std::min(unicodes.size(), from + kChunk);
            for (size_t i = from; i < to; ++i) {
                if (FT_Load_Char(face, unicodes[i], FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) == 0)
                    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
                benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
            }
        }
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers)
        t.join();
    return ok;
}

// Argument: the threads of both sides (the maker's workers and the bare
// loop's).
void BM_GbkFont24(benchmark::State& state)
{
    const int threads = int(state.range(0));
    QTemporaryDir dir;
    CFontMaker maker;
    maker.SetCellRect(QRect(0, 0, kCell, kCell));
    int index = 0;
    const QString file = fw::gfx::FindFontFile(kFace, 400, false, &index);
    if (file.isEmpty() || !maker.SetFace(kFace, kCell, 0, 0, false)) {
        state.SkipWithError("no font");
        return;
    }
    maker.SetEncoding(kEncodingGbk);
    maker.SetWorkerThreads(threads);
    const std::vector<uint16_t> unicodes = gbkCharacters();
    const QString path = dir.filePath(QStringLiteral("D.bin"));
    benchreport::Pair times;
    for (auto _ : state) {
        benchreport::Stopwatch t;
        maker.ResetCounter();
        const bool written = maker.WriteMultiByteFile(path);
        const benchreport::Lap ours = t.Next();
        const bool rendered = bareFreeTypeLoop(file.toStdString(), index, unicodes, threads);
        times.Add(ours, t.Next());
        if (!written || !rendered) {
            state.SkipWithError("the font or the loop failed");
            return;
        }
    }
    benchreport::Report(state, times, "bare FreeType load and render of the same glyphs, same threads",
                        "the reference");
    state.counters["threads"] = threads;
}
BENCHMARK(BM_GbkFont24)
    ->Arg(1)
    ->Arg(int(std::max(1u, std::thread::hardware_concurrency())))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The builder dialog for user font 160 with 12 x 24 cells: the country file
// A (1,408 slots, always made) and the GBK file D (23,940 slots of 24 x 24),
// both fonts "宋体" of cell height 24. Timed from Generate until the job's
// worker has ended (its files in place and its settings file written); the
// dialog's 100 ms progress poll after that is not counted. The reference
// renders the same 25,348 characters (those of the country file the writer
// draws, and the GBK ones) at the same size on as many threads.
void BM_GbkFont24ThroughTheBuilderDialog(benchmark::State& state)
{
    const int threads = int(state.range(0));
    QTemporaryDir dir;
    int index = 0;
    const QString file = fw::gfx::FindFontFile(kFace, 400, false, &index);
    if (file.isEmpty()) {
        state.SkipWithError("no font");
        return;
    }
    std::vector<uint16_t> unicodes;
    for (int b = 0; b < kCountryCount; ++b)
        for (uint16_t u : *NationalSetTable(kFirstCountry + b))
            if (CFontMaker::IsDrawableCode(u))
                unicodes.push_back(u);
    const std::vector<uint16_t> gbk = gbkCharacters();
    unicodes.insert(unicodes.end(), gbk.begin(), gbk.end());

    // The "Build font succeed!" box is answered at once.
    fw::SetDialogHook([](const fw::DialogRequest&) {
        fw::DialogAnswer a;
        a.result = IDOK;
        return a;
    });
    CDlgFontMake2 dialog;
    dialog.m_strFolder = dir.path();
    dialog.m_bModelAutoWidth = 1;
    dialog.m_bModelDbcsWidth = 1;
    dialog.SetFontId(160);
    dialog.InitDialog();
    dialog.WidthSpin()->setValue(kCell / 2);
    dialog.HeightSpin()->setValue(kCell);
    dialog.DbcsBox()->click();
    dialog.DbcsList()->item(1)->setCheckState(Qt::Checked);
    for (int f : {0, 1}) {
        QComboBox* faces = dialog.Font(f).face;
        faces->setCurrentIndex(faces->findText(kFace) >= 0 ? faces->findText(kFace) : faces->currentIndex());
        emit faces->activated(faces->currentIndex());
        dialog.Font(f).size->setValue(kCell);
    }
    dialog.Job().m_singleByteMaker.SetWorkerThreads(threads);
    dialog.Job().m_dbcsMaker.SetWorkerThreads(threads);
    benchreport::Pair times;
    for (auto _ : state) {
        benchreport::Stopwatch t;
        dialog.OnGenerate();
        dialog.Job().Wait();
        const benchreport::Lap ours = t.Next();
        const bool rendered = bareFreeTypeLoop(file.toStdString(), index, unicodes, threads);
        times.Add(ours, t.Next());
        dialog.WaitForResult();
        if (dialog.result() != QDialog::Accepted || dialog.GetFontKind() != 1538 || !rendered) {
            fw::SetDialogHook({});
            state.SkipWithError("the builder or the loop failed");
            return;
        }
        dialog.setResult(0);
    }
    fw::SetDialogHook({});
    benchreport::Report(state, times,
                        "bare FreeType load and render of the same 25,348 glyphs (country file and GBK), same threads",
                        "the reference", 1.2);
    state.counters["threads"] = threads;
}
BENCHMARK(BM_GbkFont24ThroughTheBuilderDialog)
    ->Arg(1)
    ->Arg(int(std::max(1u, std::thread::hardware_concurrency())))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) { return benchpage::RunOffscreen<QApplication>(argc, argv); }

// A full GBK font of 24 x 24 cells (23,940 glyphs) as the font job writes
// it, against a bare FreeType loop that loads and renders the same glyphs
// of the same face at the same size, one after another, and keeps nothing.
#include "fonts/maker/CFontMaker.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <QTemporaryDir>

#include <cmath>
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

void BM_GbkFont24(benchmark::State& state)
{
    QTemporaryDir dir;
    CFontMaker maker;
    maker.SetCellRect(QRect(0, 0, kCell, kCell));
    if (!maker.SetFace(kFace, kCell, 0, 0, false)) {
        state.SkipWithError("no font");
        return;
    }
    maker.SetEncoding(kEncodingGbk);
    maker.SetWorkerThreads(static_cast<int>(state.range(0)));
    const QString path = dir.filePath(QStringLiteral("D.bin"));
    for (auto _ : state) {
        maker.ResetCounter();
        if (!maker.WriteMultiByteFile(path))
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * 23940);
}
// 0: one thread per core; 1: one thread.
BENCHMARK(BM_GbkFont24)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareFreeTypeLoop(benchmark::State& state)
{
    int index = 0;
    const QString file = fw::gfx::FindFontFile(kFace, 400, false, &index);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (file.isEmpty() || FT_Init_FreeType(&library) || FT_New_Face(library, file.toUtf8().constData(), index, &face)) {
        state.SkipWithError("no font");
        return;
    }
    // The em size of a 24-pixel cell height, as the maker sets it.
    double ascent = face->ascender, descent = -face->descender;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    FT_Set_Char_Size(face, 0, std::lround(kCell * face->units_per_EM / (ascent + descent) * 64.0), 72, 72);
    const std::vector<uint16_t> unicodes = gbkCharacters();
    for (auto _ : state) {
        for (uint16_t u : unicodes) {
            if (FT_Load_Char(face, u, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) == 0)
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(unicodes.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_BareFreeTypeLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

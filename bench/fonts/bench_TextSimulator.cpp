// 10,000 characters of mixed GBK text (two Chinese characters to one
// ASCII character) drawn by the font simulator from a 24 x 24 GBK module
// font and its 12 x 24 ASCII companion, against the same glyphs blitted
// with QPainter from a ready cache of glyph pictures, into the same page
// canvas, in the same run.
#include "fonts/CFontSimulator.h"
#include "fonts/maker/CFontLibrary.h"
#include "fw/gfx/CDC.h"
#include "fw/sys/ProgramFolder.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <random>
#include <vector>

namespace {

// Generates two random module fonts and a text from fixed seeds, then times two ways of drawing
// that text. One Setup, built on the first call of setup() and outside the timed loops, holds the
// fonts, the simulator and the text for both benchmarks, so they draw identical input. The first
// passes each line's raw bytes to the simulator. The second decodes the same bytes and font bits
// itself beforehand and times only the blits, so its cell sizes and index arithmetic have to agree
// with the font data written by Setup.
constexpr int kGbkCells = 126 * 190;
constexpr int kCharacters = 10000;
constexpr int kLineBytes = 60; // 40 characters a line

QByteArray randomGlyphs(int cells, int bytes, uint32_t seed)
{
    std::mt19937 random(seed);
    QByteArray data(cells * bytes, '\0');
    // ANDing two draws leaves a bit set with probability 1/2 x 1/2. The fixed seed gives the same
    // glyphs on every run.
    for (char& c : data)
        c = static_cast<char>(random() & random() & 0xFF); // about a quarter of the pixels inked
    return data;
}

// Lines of text: each 40 characters, a GBK pair, a GBK pair, an ASCII byte.
std::vector<QByteArray> mixedText()
{
    std::mt19937 random(7);
    std::vector<QByteArray> lines;
    int characters = 0;
    while (characters < kCharacters) {
        QByteArray line;
        // A full line has 27 GBK pairs and 13 ASCII bytes, so 67 bytes and 27 x 24 + 13 x 12 = 804
        // pixels, which fits the 1024-pixel page. The 10,000 characters make 250 lines.
        for (int k = 0; k < 40 && characters < kCharacters; ++k, ++characters) {
            if (k % 3 == 2) {
                line.append(static_cast<char>(0x21 + random() % 94));
            } else {
                // Lead bytes run from 0xB0 to 0xEF and trail bytes from 0xA1 to 0xFE, while ASCII
                // stays within 0x21 to 0x7E, so the lead byte alone tells a pair from a single
                // byte.
                line.append(static_cast<char>(0xB0 + random() % 0x40));
                line.append(static_cast<char>(0xA1 + random() % 0x5E));
            }
        }
        lines.push_back(line);
    }
    return lines;
}

struct Setup {
    Setup()
    {
        fw::SetProgramFolder(dir.path() + QStringLiteral("/"));
        QDir().mkpath(dir.path() + QStringLiteral("/Font"));
        // A cell takes whole bytes per row: 24 x 24 is 3 x 24 = 72 bytes, 12 x 24 is 2 x 24 = 48.
        // BM_GlyphCacheBlit steps through the data by the same sizes.
        write(QStringLiteral("24_GBK_Bench (24x24)"), randomGlyphs(kGbkCells, 72, 1));
        write(QStringLiteral("24_ASCII_Bench (12x24)"), randomGlyphs(256, 48, 2));
        fonts.FillModuleFonts();
        // BM_GlyphCacheBlit looks the fonts up by these ids, 51 for the ASCII font and 25 for the
        // GBK one.
        fonts.AssignModuleFont(51, QStringLiteral("24_ASCII_Bench (12x24)"));
        fonts.AssignModuleFont(25, QStringLiteral("24_GBK_Bench (24x24)"));
        fonts.LoadFontData();
        simulator.SetFontLibrary(&fonts);
        simulator.SelectFont(QStringLiteral("24_GBK_Bench (24x24)"), 0);
        simulator.SetColors(0, 0xFFFFFF, 1);
        text = mixedText();
    }
    ~Setup() { fw::SetProgramFolder(QString()); }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.path() + QStringLiteral("/Font/") + name + QStringLiteral(".bin"));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    // Members are destroyed in reverse order, so the simulator goes before the library it was
    // given a pointer to, and the folder goes last.
    QTemporaryDir dir;
    CFontLibrary fonts;
    CFontSimulator simulator;
    std::vector<QByteArray> text;
};

Setup& setup()
{
    static Setup s;
    return s;
}

void BM_SimulatorGbkText(benchmark::State& state)
{
    Setup& s = setup();
    QImage page(1024, 600, QImage::Format_RGB32);
    const int trimmed = static_cast<int>(state.range(0));
    for (auto _ : state) {
        page.fill(Qt::white);
        fw::gfx::CDC dc(page);
        int row = 0;
        for (const QByteArray& line : s.text) {
            // 24 rows at a 25-pixel pitch fill the page, the last from 575 to 599. Later lines
            // wrap round and draw over earlier ones, as they do in BM_GlyphCacheBlit.
            const int top = (row++ % 24) * 25;
            s.simulator.DrawString(line.constData(), static_cast<int>(line.size()), CRect(0, top, 1024, top + 24), 0, &dc,
                                   trimmed);
        }
        benchmark::DoNotOptimize(page.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_SimulatorGbkText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same glyphs as ready pictures (ink opaque, the rest transparent),
// drawn with QPainter at the pen positions of the untrimmed layout.
void BM_GlyphCacheBlit(benchmark::State& state)
{
    Setup& s = setup();
    const _FONT_File_Data* full = s.fonts.FindProjectFontById(25);
    const _FONT_File_Data* half = s.fonts.FindProjectFontById(51);
    auto picture = [](const char* bits, int w, int h) {
        QImage g(w, h, QImage::Format_ARGB32_Premultiplied);
        g.fill(Qt::transparent);
        const int bpr = (w + 7) / 8;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (bits[y * bpr + x / 8] & (0x80 >> (x % 8)))
                    g.setPixel(x, y, qRgb(0, 0, 0));
        return g;
    };
    // Sized once and never grown, because the placed glyphs keep pointers to the elements. A null
    // image marks a glyph not yet built.
    std::vector<QImage> fullCache(kGbkCells);
    std::vector<QImage> halfCache(256);
    struct Placed {
        const QImage* glyph;
        int x;
    };
    std::vector<std::vector<Placed>> lines;
    for (const QByteArray& line : s.text) {
        std::vector<Placed> placed;
        int x = 0;
        for (int i = 0; i < line.size();) {
            const auto b = static_cast<uint8_t>(line[i]);
            if (b >= 0x81) {
                const auto t = static_cast<uint8_t>(line[i + 1]);
                // Each lead byte has 190 cells, for trails 0x40 to 0xFE without 0x7F, hence the
                // extra 1 taken off above it. For 0xB0 0xA1 that is 47 x 190 + 97 - 1 = 9026.
                const int index = (b - 0x81) * 190 + (t - 0x40) - (t >= 0x7F ? 1 : 0);
                if (fullCache[index].isNull())
                    fullCache[index] = picture(full->data.constData() + index * 72, 24, 24);
                placed.push_back({&fullCache[index], x});
                x += 24;
                i += 2;
            } else {
                if (halfCache[b].isNull())
                    halfCache[b] = picture(half->data.constData() + b * 48, 12, 24);
                placed.push_back({&halfCache[b], x});
                x += 12;
                ++i;
            }
        }
        lines.push_back(std::move(placed));
    }
    QImage page(1024, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        page.fill(Qt::white);
        QPainter p(&page);
        int row = 0;
        for (const auto& line : lines) {
            const int top = (row++ % 24) * 25;
            for (const Placed& g : line)
                p.drawImage(g.x, top, *g.glyph);
        }
        p.end();
        benchmark::DoNotOptimize(page.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_GlyphCacheBlit)->Unit(benchmark::kMillisecond);

} // namespace


// Fonts built from the faces the setup installs, as the module-slot
// builder builds them (its default point size for the slot height, or the
// slot height typed into its size box, a height in pixels): in the
// compiled file, read by the file layout (one slot of H rows of (W + 7) / 8
// bytes per code; GB2312 row by row from A1A1), the characters of one font
// keep their rows relative to each other as the face gives them, and lose
// no ink at any edge: a glyph whose rows leave the cell at the face's
// placement is moved up with all the others, one wider than the cell is
// narrowed to it. A font that fits keeps the bytes it had before glyphs
// were moved or narrowed.
#include "SimulatorFixture.h"

#include "fonts/maker/CFontBuildJob.h"
#include "fonts/maker/CFontMaker.h"
#include "app/core/CCorvaneApp.h"
#include "fw/gfx/GlyphFace.h"
#include "fw/text/CodePage.h"

#include "TestSupport.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace font_fit_test {

namespace {

enum class Slot { Ascii, Gb2312 };

// The module-slot builder's first size for a slot height.
int defaultPoints(int height)
{
    switch (height) {
    case 16: return 10;
    case 24: return 18;
    case 32: return 20;
    default: return 8;
    }
}

struct Probe {
    uint16_t code;
    char16_t unicode;
    const char* name;
};
const Probe kLatinProbes[] = {{'a', u'a', "a"}, {'g', u'g', "g"}, {'M', u'M', "M"}};
const Probe kCjkProbes[] = {{0xD6D0, 0x4E2D, "中"}, {0xD2BB, 0x4E00, "一"}, {0xBFDA, 0x53E3, "口"}};

struct Build {
    const char* face;
    Slot slot;
    int height;
    int points; // 0: the slot height in pixels
    // SHA-1 of the file the builder wrote before glyphs were moved or
    // narrowed to fit the cell, for a face that fits; null for one that
    // does not. Taken with both switched off (every glyph at the face's
    // ascent line, cut at the cell's edges), with the faces of Debian 12
    // and its FreeType 2.12; DejaVu Sans Mono 8 x 16 is also the hash the
    // maker's own placement test took before any glyph was moved.
    const char* sha1;
};

int cellWidth(const Build& b) { return b.slot == Slot::Ascii ? b.height / 2 : b.height; }

// Whether the face file is the one the goldens were taken with (Debian
// 12's, by its size): another version draws other bytes.
bool goldenFace(const char* face)
{
    const struct {
        const char* face;
        qint64 bytes;
    } files[] = {{"宋体", 26297400}, {"WenQuanYi Zen Hei", 16791251}, {"DejaVu Sans Mono", 343140}};
    const qint64 size = QFileInfo(fw::gfx::FindFontFile(QString::fromUtf8(face), 400, false, nullptr)).size();
    for (const auto& f : files)
        if (qstrcmp(f.face, face) == 0)
            return f.bytes == size;
    return false;
}

// Whether fontconfig draws `face` with a face of that family (the setup
// installs it); "宋体" is drawn by a stand-in face that has 中.
bool installed(const char* face)
{
    const QString name = QString::fromUtf8(face);
    if (name == QStringLiteral("宋体")) {
        int index = 0;
        fw::gfx::GlyphFace probe;
        const QString path = fw::gfx::FindFontFile(name, 400, false, &index);
        return !path.isEmpty() && probe.CreateFromFile(path, index, {}) && probe.HasCharacter(0x4E2D);
    }
    return fw::gfx::DrawnFamily(name).compare(name, Qt::CaseInsensitive) == 0;
}

// The maker set as the builder sets it for the build.
void setUp(CFontMaker& maker, const Build& b)
{
    maker.SetCellRect(QRect(0, 0, cellWidth(b), b.height));
    fw::gfx::LogicalFont lf;
    lf.face = QString::fromUtf8(b.face);
    lf.height = b.points ? b.points : defaultPoints(b.height);
    ASSERT_TRUE(maker.SetLogFont(&lf));
    if (!b.points)
        ASSERT_TRUE(maker.SetFace(lf.face, static_cast<uint16_t>(b.height), 0, 0, false));
    maker.SetEncoding(b.slot == Slot::Ascii ? kEncodingOneByte : kEncodingGb2312);
    maker.LoadCodePageTables(17, 0);
    maker.SetWorkerThreads(2);
}

// A 1-bit picture: rows of `pitch` bytes, the leftmost pixel in bit 7.
struct Bits {
    const uint8_t* data = nullptr;
    int width = 0, rows = 0, pitch = 0;
    bool at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < rows && (data[y * pitch + (x >> 3)] & (0x80 >> (x & 7)));
    }
    // The ink's box; empty for none.
    QRect ink() const
    {
        QRect box;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

// The character as the face draws it, with where its rows lie at the
// face's placement.
struct FaceGlyph {
    std::vector<uint8_t> bytes;
    Bits bits;
    int top = 0; // ascent - origin y: the row the black box starts on
};

FaceGlyph faceGlyph(fw::gfx::GlyphFace& face, char16_t unicode)
{
    FaceGlyph g;
    fw::gfx::GlyphMetrics gm;
    g.bytes.resize(CFontMaker::kBufferSize);
    const long n = face.GetGlyphBitmap(unicode, fw::gfx::FixedMatrix{}, &gm, g.bytes.data(), g.bytes.size());
    if (n <= 0)
        return g;
    g.bits = {g.bytes.data(), gm.blackBoxX, gm.blackBoxY, ((gm.blackBoxX + 31) >> 5) * 4};
    g.top = face.Metrics().ascent - gm.originY;
    return g;
}

// The slot of a code in the compiled file.
Bits slotOf(const QByteArray& file, Slot slot, uint16_t code, int width, int height)
{
    const int pitch = (width + 7) / 8;
    const int index = slot == Slot::Ascii ? code : ((code >> 8) - 0xA1) * 94 + ((code & 0xFF) - 0xA1);
    const qsizetype at = qsizetype(index) * pitch * height;
    if (at + pitch * height > file.size())
        return {};
    return {reinterpret_cast<const uint8_t*>(file.constData()) + at, width, height, pitch};
}

// How the slot holds the face's glyph: the rows it was moved by, and the
// ink it lost at an edge: rows above or below the cell, columns past its
// sides. A glyph wider than the cell keeps its columns when every ink
// pixel of the face has ink within a column of where it lands scaled to
// the slot's ink width.
struct Placed {
    int shift = 0;
    std::string rows;    // empty: none lost
    std::string columns; // empty: none lost
};

Placed placed(const FaceGlyph& face, const Bits& cell)
{
    Placed p;
    const QRect f = face.bits.ink();
    const QRect c = cell.ink();
    if (f.isEmpty() || c.isEmpty()) {
        p.rows = p.columns = "no ink";
        return p;
    }
    // Measured at the edge the cell did not cut.
    p.shift = c.top() > 0 || c.bottom() == cell.rows - 1 ? c.top() - (face.top + f.top())
                                                          : c.bottom() - (face.top + f.bottom());
    if (c.height() != f.height())
        p.rows = std::to_string(f.height()) + " rows in the face, " + std::to_string(c.height()) + " in the cell";
    const auto rowInCell = [&](int y) { return y + face.top + p.shift; };
    for (int y = f.top(); y <= f.bottom() && p.columns.empty(); ++y) {
        const int row = rowInCell(y);
        if (row < 0 || row >= cell.rows)
            continue;
        for (int x = 0; x < std::max(face.bits.width, cell.width) && p.columns.empty(); ++x) {
            if (face.bits.width <= cell.width) {
                // Fits the width: the face's pixels, moved by the rows.
                if (cell.at(x, row) != face.bits.at(x, y))
                    p.columns = "pixel " + std::to_string(x) + "," + std::to_string(row) + " differs";
                continue;
            }
            if (!face.bits.at(x, y))
                continue;
            const int at = c.left() + int(std::lround(double(x - f.left()) * (c.width() - 1) / std::max(1, f.width() - 1)));
            if (!cell.at(at - 1, row) && !cell.at(at, row) && !cell.at(at + 1, row))
                p.columns = "face pixel " + std::to_string(x) + "," + std::to_string(y) + " has no ink near " +
                            std::to_string(at) + "," + std::to_string(row);
        }
    }
    return p;
}

std::string caseName(const Build& b)
{
    return std::string(b.face) + " " + std::to_string(cellWidth(b)) + "x" + std::to_string(b.height) + " " +
           (b.points ? std::to_string(b.points) + " points" : std::string("pixels"));
}

// Builds each font, checks its probe characters and, for a face that
// fits, its bytes.
void checkBuilds(std::initializer_list<Build> builds)
{
    for (const Build& b : builds) {
        SCOPED_TRACE(caseName(b));
        if (!installed(b.face))
            GTEST_SKIP() << b.face << " is not installed (scripts/setup-deps.sh installs it)";
        CFontMaker maker;
        setUp(maker, b);
        const QByteArray file = maker.BuildMultiByteFile();
        ASSERT_EQ(file.size(), qsizetype(b.slot == Slot::Ascii ? 128 : 8178) * maker.SlotBytes());

        fw::gfx::GlyphFace face;
        fw::gfx::LogicalFont lf;
        lf.face = QString::fromUtf8(b.face);
        lf.height = b.points ? fw::gfx::PointSizeToHeight(b.points) : b.height;
        ASSERT_TRUE(face.Create(lf));
        int shift = INT_MIN;
        for (const Probe& probe : b.slot == Slot::Ascii ? std::vector<Probe>(std::begin(kLatinProbes), std::end(kLatinProbes))
                                                        : std::vector<Probe>(std::begin(kCjkProbes), std::end(kCjkProbes))) {
            SCOPED_TRACE(probe.name);
            const FaceGlyph g = faceGlyph(face, probe.unicode);
            if (g.bits.width == 0)
                continue; // the face draws no ink for it at this size (一 of WenQuanYi at 13 pixels)
            const Placed p = placed(g, slotOf(file, b.slot, probe.code, cellWidth(b), b.height));
            EXPECT_EQ(p.rows, "") << "rows lost";
            EXPECT_EQ(p.columns, "") << "columns lost";
            EXPECT_LE(p.shift, 0) << "moved down";
            if (shift == INT_MIN)
                shift = p.shift;
            EXPECT_EQ(p.shift, shift) << "moved unlike the font's other characters";
        }
        if (b.sha1 && goldenFace(b.face))
            EXPECT_EQ(QCryptographicHash::hash(file, QCryptographicHash::Sha1).toHex().toStdString(), b.sha1)
                << "a face that fits keeps its bytes";
    }
}

} // namespace

// Latin faces whose descenders pass the cell at the builder's default
// size for a 24-high slot: 'a', 'g' and 'M' keep the rows the face gives
// them to each other, and lose no row and no column ('M' of a proportional
// face is wider than half the em and is narrowed to the cell). DejaVu Sans
// Mono fits four of its slots, which keep their bytes.
TEST(FontFit, LatinFacesKeepTheirRowsAndTheirInk)
{
    checkBuilds({{"DejaVu Sans", Slot::Ascii, 12, 8, nullptr},
                 {"DejaVu Sans", Slot::Ascii, 16, 10, nullptr},
                 {"DejaVu Sans", Slot::Ascii, 24, 18, nullptr},
                 {"DejaVu Sans", Slot::Ascii, 32, 20, nullptr},
                 {"DejaVu Sans", Slot::Ascii, 12, 0, nullptr},
                 {"DejaVu Sans", Slot::Ascii, 16, 0, nullptr},
                 {"DejaVu Sans", Slot::Ascii, 24, 0, nullptr},
                 {"DejaVu Sans", Slot::Ascii, 32, 0, nullptr},
                 {"Liberation Sans", Slot::Ascii, 12, 8, nullptr},
                 {"Liberation Sans", Slot::Ascii, 16, 10, nullptr},
                 {"Liberation Sans", Slot::Ascii, 24, 18, nullptr},
                 {"Liberation Sans", Slot::Ascii, 32, 20, nullptr},
                 {"Liberation Sans", Slot::Ascii, 12, 0, nullptr},
                 {"Liberation Sans", Slot::Ascii, 16, 0, nullptr},
                 {"Liberation Sans", Slot::Ascii, 24, 0, nullptr},
                 {"Liberation Sans", Slot::Ascii, 32, 0, nullptr},
                 {"DejaVu Sans Mono", Slot::Ascii, 12, 8, nullptr},
                 {"DejaVu Sans Mono", Slot::Ascii, 16, 10, "c4b19206027e2c8d70acef389f739d99752ece82"},
                 {"DejaVu Sans Mono", Slot::Ascii, 24, 18, nullptr},
                 {"DejaVu Sans Mono", Slot::Ascii, 32, 20, "498015bb5c4f24a930aa24c1566adb735ec6dcc5"},
                 {"DejaVu Sans Mono", Slot::Ascii, 12, 0, "7233614a174b65098d9a517e401834549bcacd44"},
                 {"DejaVu Sans Mono", Slot::Ascii, 16, 0, nullptr},
                 {"DejaVu Sans Mono", Slot::Ascii, 24, 0, nullptr},
                 {"DejaVu Sans Mono", Slot::Ascii, 32, 0, "4c18f108b93ac87a9d3dc7c67899d1b77361e368"}});
}

// The desktop's stand-in for "宋体" (Noto Serif CJK SC), whose ascent puts
// the ideographs below a cell of their em at the default sizes: 中, 一 and 口
// move up alike and keep every row. At the slot height in pixels it fits,
// and keeps its bytes.
TEST(FontFit, TheStandInForSongtiKeepsItsRowsAndItsInk)
{
    checkBuilds({{"宋体", Slot::Gb2312, 12, 8, nullptr},
                 {"宋体", Slot::Gb2312, 16, 10, nullptr},
                 {"宋体", Slot::Gb2312, 24, 18, nullptr},
                 {"宋体", Slot::Gb2312, 32, 20, nullptr},
                 {"宋体", Slot::Gb2312, 12, 0, nullptr},
                 {"宋体", Slot::Gb2312, 16, 0, nullptr},
                 {"宋体", Slot::Gb2312, 24, 0, "eeb7f0b29bd1896768020344ea53577b358be637"},
                 {"宋体", Slot::Gb2312, 32, 0, "cee1cce07823349837c3ec22dbf9b43a172bf5fb"}});
}

// WenQuanYi Zen Hei: 16 x 16 at the default size and every slot height in
// pixels fit, and keep their bytes.
TEST(FontFit, WenQuanYiKeepsItsRowsAndItsInk)
{
    checkBuilds({{"WenQuanYi Zen Hei", Slot::Gb2312, 12, 8, nullptr},
                 {"WenQuanYi Zen Hei", Slot::Gb2312, 16, 10, "455c099d889c81d17faea0f4d41d9daa5f93a5f3"},
                 {"WenQuanYi Zen Hei", Slot::Gb2312, 24, 18, nullptr},
                 {"WenQuanYi Zen Hei", Slot::Gb2312, 32, 20, nullptr},
                 {"WenQuanYi Zen Hei", Slot::Gb2312, 12, 0, "b2705774803cf789e62fcc7ae78b24480faf327a"},
                 {"WenQuanYi Zen Hei", Slot::Gb2312, 16, 0, "92182880406cbfc2aee84eef31cb5bcf322906e5"},
                 {"WenQuanYi Zen Hei", Slot::Gb2312, 24, 0, "fb2b6c7e1e3e8ae65e5ae9c753a6f46007bee390"},
                 {"WenQuanYi Zen Hei", Slot::Gb2312, 32, 0, "cdaa2ce711c8e449f5aac7338f385e476144a1cb"}});
}

// The builder's defaults for a 12 x 24 ASCII slot, and for a 24 x 24
// GB2312 slot, with the desktop's stand-in for "宋体": every character of
// the text keeps its columns ('M', 'W', 'O', 'Q', 'm', 'w' are wider than
// the cell and are narrowed to it, not cut to their left part), the
// characters move alike, and the builder's preview of each and the page
// (a text drawn with the compiled font as a module font) show the pixels
// of its slot. (The face at 18 points is taller than 24 rows: 'Q', 'g'
// and 'y' lose rows of their descenders, as the build says.)
TEST(FontFit, ThePreviewAndThePageShowTheGlyphsTheFileHolds)
{
    if (!installed("宋体"))
        GTEST_SKIP() << "no installed face draws Chinese for 宋体";
    const struct {
        Build build;
        uint16_t fontId;
        const char* fontName;
        QByteArray text;
        const char* whole; // the characters that keep every row
    } cases[] = {
        {{"宋体", Slot::Ascii, 24, 18, nullptr}, 51, "24_ASCII_USA_CP437 (12x24)", "QMWgy mow", "MWmow"},
        {{"宋体", Slot::Gb2312, 24, 18, nullptr}, 0, "24_GB2312_SONG (24x24)",
         QByteArray("\xD6\xD0\xD2\xBB\xBF\xDA"), "\xD6\xD0\xD2\xBB\xBF\xDA"},
    };
    for (const auto& c : cases) {
        const Build& b = c.build;
        SCOPED_TRACE(caseName(b));
        CFontMaker maker;
        setUp(maker, b);
        const QByteArray file = maker.BuildMultiByteFile();
        ASSERT_FALSE(file.isEmpty());
        fw::gfx::GlyphFace face;
        fw::gfx::LogicalFont lf;
        lf.face = QString::fromUtf8(b.face);
        lf.height = fw::gfx::PointSizeToHeight(b.points);
        ASSERT_TRUE(face.Create(lf));

        // The page: the text drawn with the file as the slot's module font.
        SimulatorFonts fonts;
        fonts.module(c.fontId, QString::fromUtf8(c.fontName), file);
        fonts.load();
        CFontSimulator sim;
        sim.SetFontLibrary(&fonts.fonts);
        ASSERT_EQ(sim.SelectFont(QString::fromUtf8(c.fontName), 0), 1);
        fonts.draw(sim, c.text, 0, 0, CRect(0, 0, 240, b.height));

        const int w = cellWidth(b);
        const QString text = b.slot == Slot::Ascii ? QString::fromLatin1(c.text) : fw::DecodeCodePage(c.text, 936);
        const QString whole = b.slot == Slot::Ascii ? QString::fromLatin1(c.whole)
                                                    : fw::DecodeCodePage(QByteArray(c.whole), 936);
        int shift = INT_MIN;
        for (qsizetype i = 0, at = 0; i < text.size(); ++i) {
            const char16_t u = text.at(i).unicode();
            const uint16_t code = b.slot == Slot::Ascii ? uint16_t(u)
                                                        : uint16_t(uint8_t(c.text[at]) << 8 | uint8_t(c.text[at + 1]));
            at += b.slot == Slot::Ascii ? 1 : 2;
            SCOPED_TRACE(QString(QChar(u)).toStdString());
            const Bits slot = slotOf(file, b.slot, code, w, b.height);
            QImage preview;
            ASSERT_EQ(maker.PreviewChar(code, -1, &preview), 1);
            for (int y = 0; y < b.height; ++y)
                for (int x = 0; x < w; ++x) {
                    ASSERT_EQ(preview.pixel(x, y) == qRgb(255, 255, 255), slot.at(x, y))
                        << "the preview at " << x << "," << y;
                    ASSERT_EQ(fonts.canvas.inked(int(i) * w + x, y), slot.at(x, y)) << "the page at " << x << "," << y;
                }
            if (u == u' ')
                continue;
            const Placed p = placed(faceGlyph(face, u), slot);
            EXPECT_EQ(p.columns, "") << "columns lost";
            if (whole.contains(QChar(u)))
                EXPECT_EQ(p.rows, "") << "rows lost";
            if (shift == INT_MIN)
                shift = p.shift;
            EXPECT_EQ(p.shift, shift) << "moved unlike the font's other characters";
        }
    }
}

// The country and code-page files of one user font are one font: built at
// the face's placement (no common baseline), the accented capitals of the
// code pages and the letters of the national sets move alike, by one
// move measured over both files, and the run says how it fitted them once.
TEST(FontFit, TheCountryAndCodePageFilesOfOneFontMoveAlike)
{
    if (!installed("DejaVu Sans"))
        GTEST_SKIP() << "DejaVu Sans is not installed (scripts/setup-deps.sh installs it)";
    const auto english = qScopeGuard([] { theApp.m_Multilingual.SetLanguage(0); });
    theApp.m_Multilingual.SetLanguage(0);
    testsupport::TempFolder dir;
    CFontBuildJob job;
    job.m_strFolder = dir.path();
    job.m_nFontId = 160;
    job.m_nWidth = 12;
    job.m_nHeight = 24;
    job.m_bCountry = 1;
    job.m_bCodePage = 1;
    CFontMaker& maker = job.m_singleByteMaker;
    maker.SetCellRect(QRect(0, 0, 12, 24));
    ASSERT_TRUE(maker.SetFace(QStringLiteral("DejaVu Sans"), 26, 0, 0, false));
    maker.SetWorkerThreads(2);
    CapturedLines output;
    QStringList& lines = output.lines;
    ASSERT_TRUE(job.Run());
    ASSERT_TRUE(job.Succeeded());
    const QByteArray country = testsupport::readFile(dir.path() + CFontLibrary::UserFontFileName('A', 160, 12, 24));
    const QByteArray codePages = testsupport::readFile(dir.path() + CFontLibrary::UserFontFileName('B', 160, 12, 24));
    ASSERT_EQ(country.size(), 11 * 128 * 48);
    ASSERT_EQ(codePages.size(), 18 * 128 * 48);

    fw::gfx::GlyphFace face;
    fw::gfx::LogicalFont lf;
    lf.face = QStringLiteral("DejaVu Sans");
    lf.height = 26;
    ASSERT_TRUE(face.Create(lf));
    // The USA block of the country file, and the 1252 block of the
    // code-page file (the block order is 437, 737, 852, 860, 863, 865,
    // 866, 874, 932, 1250, 1251, 1252, ...).
    const struct {
        const QByteArray* file;
        int block;
        uint8_t code;
        char16_t unicode;
    } probes[] = {{&country, 0, 'a', u'a'}, {&country, 0, 'g', u'g'}, {&country, 0, 'M', u'M'},
                  {&codePages, 11, 0xC5 - 0x80, u'Å'}, {&codePages, 11, 0xC7 - 0x80, u'Ç'}, {&codePages, 11, 0xE7 - 0x80, u'ç'}};
    int shift = INT_MIN;
    for (const auto& probe : probes) {
        SCOPED_TRACE(QString(QChar(probe.unicode)).toStdString());
        const Bits slot = slotOf(*probe.file, Slot::Ascii, uint16_t(probe.block * 128 + probe.code), 12, 24);
        const Placed p = placed(faceGlyph(face, probe.unicode), slot);
        EXPECT_EQ(p.columns, "") << "columns lost";
        if (shift == INT_MIN)
            shift = p.shift;
        EXPECT_EQ(p.shift, shift) << "moved unlike the font's other characters";
    }
    // Said once for the font, not once for each file.
    EXPECT_EQ(lines.filter(QStringLiteral("DejaVu Sans")).size(), lines.size());
    EXPECT_EQ(lines.filter(QStringLiteral("narrowed")).size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.size(), QSet<QString>(lines.begin(), lines.end()).size()) << lines.join(u'\n').toStdString();

    // The same lines in Chinese, with the mark of a warning.
    const qsizetype inEnglish = lines.size();
    lines.clear();
    theApp.m_Multilingual.SetLanguage(1);
    ASSERT_TRUE(job.Run());
    EXPECT_EQ(lines.size(), inEnglish);
    EXPECT_EQ(lines.filter(QStringLiteral("警告:")).size(), inEnglish) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("收窄")).size(), 1) << lines.join(u'\n').toStdString();
}

} // namespace font_fit_test

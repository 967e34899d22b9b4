// The texts of the text kinds: which text, cap, alignment and layout each
// kind hands to its font simulator; clock and timer texts; the cell size
// and text rectangle of a text element; and a page of every text kind.
#include "FakePageServices.h"

#include "app/core/CCorvaneApp.h"
#include "fonts/maker/CFontLibrary.h"
#include "fw/gfx/CDC.h"
#include "fw/sys/ProgramFolder.h"
#include "page/CPageElement.h"
#include "page/TextElementDraw.h"

#include "TestSupport.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace text_element_draw_test {

namespace {

// The same string names the .bin file, the font put in slot 31 and the font of each test element;
// the three have to agree for the glyphs to be found.
const QString kFont = QStringLiteral("16_ASCII_Test (8x16)");

// The application's font library with one 8 x 16 module font (slot 31)
// whose glyph b inks column 1 of rows 2 to 13; the font's cell is 8 wide,
// so an untrimmed text of n bytes moves the pen 8 n.
struct TextFonts {
    // The program folder is set and the font file written before the library is filled and loaded,
    // so that the load finds the font on disk.
    TextFonts()
    {
        fw::SetProgramFolder(dir.path());
        QDir().mkpath(dir.path() + QStringLiteral("Font"));
        // An 8-pixel row takes one byte, so a glyph is 16 bytes and starts at its code times 16.
        // For "A" (0x41) that is byte 1040, with ink in bytes 1042 to 1053.
        QByteArray file(256 * 16, '\0');
        // Starting at 0x21 leaves the space and the control codes blank.
        for (int b = 0x21; b < 256; ++b)
            for (int row = 2; row <= 13; ++row)
                file[b * 16 + row] = 0x40;
        testsupport::writeFile(dir.path() + QStringLiteral("Font/") + kFont + QStringLiteral(".bin"), file);
        CFontLibrary& fonts = theApp.m_fontLibrary;
        fonts.FillModuleFonts();
        fonts.AssignModuleFont(31, kFont);
        fonts.ClearFontData();
        fonts.LoadFontData();
    }
    // The library, the program folder and the preview time are global and outlive the test, so
    // they are put back here. The body runs before the members are destroyed, so the program
    // folder is cleared while the temporary folder still exists.
    ~TextFonts()
    {
        theApp.m_fontLibrary.Reset();
        fw::SetProgramFolder(QString());
        CPageElement::SetPreviewNow(QDateTime());
    }
    testsupport::TempFolder dir;
    FakePageServices services;
};

// For a left-aligned text in a box at x 0, pen is the width of the whole text: "abc" gives pen 24
// and left 1.
struct Drawn {
    int pen;
    int left; // first inked column, -1 when nothing was drawn
};

// Draws the element on a fresh white picture and looks for ink column by column from the left.
// Only pure black counts as ink, so the element needs text colour 0 and a background that is not
// black. ApplyFont comes first because the drawing uses the font it sets in the element's
// simulator.
Drawn drawText(CPageElement& e)
{
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    fw::gfx::CDC dc(image);
    e.ApplyFont();
    DrawTextElement(e, &dc);
    int left = -1;
    for (int x = 0; x < image.width() && left < 0; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == qRgb(0, 0, 0)) {
                // The break leaves only the inner loop; the outer one stops on its own condition
                // once left is no longer -1.
                left = x;
                break;
            }
    return {e.m_fontSimulator.GetPenX(), left};
}

// Makes an element one 16-pixel line high at the origin, black on white as drawText needs. The
// name doubles as the text for the variable kinds, while static strings take theirs from
// m_strTitle. Mask and trimming keep the element's defaults until a test sets them.
std::unique_ptr<CPageElement> textElement(int type, const QString& name)
{
    auto e = std::make_unique<CPageElement>();
    e->m_elementType = type;
    e->m_elementName = name;
    e->m_strFont = kFont;
    e->m_rect = CRect(0, 0, 400, 16);
    e->m_strAlign = QStringLiteral("Left");
    e->m_FontColor = 0;
    e->m_BkgColor = 0xFFFFFF;
    return e;
}

} // namespace

TEST(TextElementDraw, TextAndCapByKind)
{
    TextFonts fonts;
    struct Case {
        int type;
        const char* name;
        const char* mask;
        // The expected pen is the number of characters drawn times 8. A mask puts four of its
        // characters in place of the text whatever its length, so "anything" and "99" both give
        // 32. Without a mask a number stops at 20 characters, so 25 digits give 160, while a
        // string of 25 keeps them all and gives 200.
        int pen;
    };
    const Case cases[] = {
        {kTypeStringVariable, "anything", "*", 4 * 8},
        {kTypeStringVariable, "abc", "", 3 * 8},
        // The four mask characters are converted like any text: "####"
        // holds two escaped "#".
        {kTypePipTitle, "x", "#", 2 * 8},
        {kTypeNumberVariable, "1234567890123456789012345", "", 20 * 8},
        {kTypeNumberVariable, "99", "*", 4 * 8},
        {kTypeStringVariable, "1234567890123456789012345", "", 25 * 8},
        {kTypeTachometer, "120", "", 3 * 8},
    };
    for (const Case& c : cases) {
        auto e = textElement(c.type, QString::fromLatin1(c.name));
        e->m_strMask = QString::fromLatin1(c.mask);
        EXPECT_EQ(drawText(*e).pen, c.pen) << c.type << " " << c.name;
    }
    // Kinds without text draw nothing.
    auto icon = textElement(kTypeStaticIcon, QStringLiteral("abc"));
    EXPECT_EQ(drawText(*icon).left, -1);
}

TEST(TextElementDraw, StaticStringEscapes)
{
    TextFonts fonts;
    auto e = textElement(kTypeStaticString, QStringLiteral("name"));
    e->m_strTitle = QStringLiteral("##");
    // The pair is one escaped "#", one cell wide. The element's name would have given 32, so this
    // also shows that the title is what is drawn.
    EXPECT_EQ(drawText(*e).pen, 8);
    e->m_strTitle = QStringLiteral("A#41B");
    // "#41" is one character given by its hex code, so the text is "AAB", 24 wide; unconverted it
    // would be five characters and 40.
    EXPECT_EQ(drawText(*e).pen, 3 * 8);
    e->m_strTitle.clear();
    // An empty title draws nothing; the name does not stand in for it.
    EXPECT_EQ(drawText(*e).left, -1);
}

TEST(TextElementDraw, AlignmentsAndTrimming)
{
    TextFonts fonts;
    struct Case {
        const char* align;
        // The free space is 400 - 32 = 368, all of it to the left of a right-aligned text and half
        // of it, 184, to the left of a centred one.
        int left;
    };
    // "abcd" is 32 wide in a 400 box; the glyph's ink is its column 1.
    const Case cases[] = {
        {"Left", 1}, {"Center", 184 + 1}, {"Right", 368 + 1}, {"Multi-Line Left", 1},
        {"Multi-Line Center", 184 + 1}, {"Multi-Line Right", 368 + 1},
    };
    for (const Case& c : cases) {
        auto e = textElement(kTypeStringVariable, QStringLiteral("abcd"));
        e->m_strAlign = QString::fromLatin1(c.align);
        EXPECT_EQ(drawText(*e).left, c.left) << c.align;
    }
    // Trimmed only when the flag holds -1: each glyph then advances by its
    // one ink column plus one.
    auto e = textElement(kTypeStringVariable, QStringLiteral("abcd"));
    // A value of 1 does not count as set, so the text keeps its full 8-pixel cells.
    e->m_bUnfixedChar = 1;
    EXPECT_EQ(drawText(*e).pen, 32);
    e->m_bUnfixedChar = -1;
    // Four glyphs advance by 2 each, so the pen ends at 8 instead of 32.
    EXPECT_EQ(drawText(*e).pen, 8);
    // Tachometer labels are always left and untrimmed.
    auto t = textElement(kTypeTachometer, QStringLiteral("abcd"));
    t->m_strAlign = QStringLiteral("Right");
    t->m_bUnfixedChar = -1;
    // Right alignment would have put the first ink at 369, and trimming would have brought the pen
    // below to 8.
    EXPECT_EQ(drawText(*t).left, 1);
    EXPECT_EQ(drawText(*t).pen, 32);
}

TEST(TextElementDraw, ClockIsCentredAndShowsTheDate)
{
    TextFonts fonts;
    // A Monday.
    CPageElement::SetPreviewNow(QDateTime(QDate(2024, 1, 1), QTime(14, 5, 9)));
    auto e = textElement(kTypeRealTimeClock, QString());
    e->m_strDateFormat = QStringLiteral("W YYYY-MM-dd");
    // Left is set so that the centred result below can only come from the kind, not from the
    // alignment.
    e->m_strAlign = QStringLiteral("Left");
    const Drawn d = drawText(*e);
    // Drawing stores the formatted text in the element's own name, replacing what was there.
    EXPECT_EQ(e->m_elementName, QStringLiteral("MON 2024-01-01"));
    // 14 characters are 112 wide, which leaves 144 on each side, so the first ink is at 145.
    EXPECT_EQ(d.left, (400 - 14 * 8) / 2 + 1);

    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {0, "14:05:09"}, {1, "2024-01-01"}, {2, "2024-01-01 14:05:09"}, {3, "MON 2024-01-01"},
        {4, "MON 2024-01-01 14:05:09"}, {5, "2024"}, {6, "01"}, {7, "01"}, {8, "14"}, {9, "05"}, {10, "09"},
        {11, "14:05:09"},
    };
    for (const Case& c : cases) {
        // Without a date argument the preview time set above is used. Codes 0 and 11 give the same
        // text.
        e->FormatClockText(c.code);
        EXPECT_EQ(e->m_elementName, QString::fromLatin1(c.text)) << c.code;
    }
    // A date passed in takes the place of the preview time. Qt numbers Monday 1 and Sunday 7, so
    // the two dates check both ends of the weekday names.
    e->FormatClockText(3, QDateTime(QDate(2024, 1, 7), QTime(0, 0)));
    EXPECT_EQ(e->m_elementName, QStringLiteral("SUN 2024-01-07"));
}

TEST(TextElementDraw, TimerText)
{
    TextFonts fonts;
    CPageElement::SetPreviewNow(QDateTime(QDate(2024, 1, 1), QTime(14, 5, 9)));
    struct Case {
        const char* format;
        const char* text;
    };
    // A format that is not recognised falls back to the seconds alone, as "other" shows.
    const Case cases[] = {{"HH:mm:ss", "14:05:09"}, {"mm:ss", "05:09"}, {"ss", "09"}, {"other", "09"}};
    for (const Case& c : cases) {
        auto e = textElement(kTypeTimer, QString());
        e->m_strDateFormat = QString::fromLatin1(c.format);
        const Drawn d = drawText(*e);
        EXPECT_EQ(e->m_elementName, QString::fromLatin1(c.text)) << c.format;
        // The pen confirms that the stored text is also the one drawn: "05:09" ends at 40.
        EXPECT_EQ(d.pen, 8 * static_cast<int>(std::strlen(c.text)));
    }
}

TEST(TextElementDraw, OpaqueAndTransparentBackground)
{
    TextFonts fonts;
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    auto e = textElement(kTypeStringVariable, QStringLiteral("a"));
    // The glyph's ink starts one column and two rows into the box, at x 11 and y 4, and runs down
    // to y 15. The points checked below follow from this rectangle.
    e->m_rect = CRect(10, 2, 30, 18);
    e->m_BkgColor = 0x00FF00;
    e->m_bTransBkg = 0;
    {
        fw::gfx::CDC dc(image);
        e->ApplyFont();
        DrawTextElement(*e, &dc);
    }
    EXPECT_EQ(image.pixel(11, 10), qRgb(0, 0, 0));      // the ink: column 1 of the box
    EXPECT_EQ(image.pixel(20, 10), qRgb(0, 255, 0));    // background colour
    EXPECT_EQ(image.pixel(5, 10), qRgb(1, 2, 3));       // outside the element
    // Without a new fill the green of the first drawing would still be at (20, 10) and hide
    // whether the second one painted a background.
    image.fill(qRgb(1, 2, 3));
    e->m_bTransBkg = -1;
    {
        fw::gfx::CDC dc(image);
        // The font applied for the first drawing is still in the element; only the background flag
        // has changed.
        DrawTextElement(*e, &dc);
    }
    EXPECT_EQ(image.pixel(11, 4), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(20, 10), qRgb(1, 2, 3));
}

TEST(TextElementDraw, FontCellSize)
{
    TextFonts fonts;
    auto e = textElement(kTypeStringVariable, QString());
    e->m_strFont = QStringLiteral("16_ASCII_Sys");
    EXPECT_EQ(e->GetFontCellSize(), CSize(8, 16));
    e->m_strFont = kFont;
    EXPECT_EQ(e->GetFontCellSize(), CSize(8, 16));
    e->m_strFont = QStringLiteral("no such font");
    e->m_nFontSize = 30;
    // A name the library does not know takes its cell from m_nFontSize: that height, and half of
    // it as width.
    EXPECT_EQ(e->GetFontCellSize(), CSize(15, 30));
    e->m_nFontSize = 0;
    EXPECT_EQ(e->GetFontCellSize(), CSize(16, 32));
    // The call changes the element: a size of 0 is replaced by 32 and stays so afterwards.
    EXPECT_EQ(e->m_nFontSize, 32);
    theApp.m_fontLibrary.UpdateExtFontSlot(224, QStringLiteral("face.ttf"), 0, 0, 0, 0, 0, {}, {});
    e->m_strFont = QStringLiteral("face.ttf");
    e->m_nFontSize = 41;
    // Half of an odd height is rounded down, 41 to 20.
    EXPECT_EQ(e->GetFontCellSize(), CSize(20, 41));
}

TEST(TextElementDraw, TextRect)
{
    TextFonts fonts;
    struct Case {
        int type;
        int viewTop;
        // The text is 16 x 2 = 32 high. From 520 it would end at 552, past the limit of 544, so it
        // moves up to 512; from 500 it ends at 532 and stays. An icon is neither moved nor cut to
        // the font's height.
        CRect expected;
    };
    // A 16-pixel font at zoom 2 on a 272-pixel screen (limit 544).
    const Case cases[] = {
        {kTypeStringVariable, 520, CRect(10, 512, 110, 544)},
        {kTypeStringVariable, 500, CRect(10, 500, 110, 532)},
        {kTypeTimer, 0, CRect(10, 0, 110, 32)},
        {kTypePipWindow, 520, CRect(10, 512, 110, 544)},
        {kTypeStaticIcon, 520, CRect(10, 520, 110, 600)}, // other kinds: the view rectangle
    };
    for (const Case& c : cases) {
        auto e = textElement(c.type, QString());
        e->m_strFont = QStringLiteral("16_ASCII_Sys");
        // The view is 80 high, more than the 32 of the text, so a result that took its height from
        // the view would show.
        e->m_viewRect = CRect(10, c.viewTop, 110, c.viewTop + 80);
        EXPECT_EQ(e->GetTextRect(2.0f, 272), c.expected) << c.type << " " << c.viewTop;
    }
}

// Every text kind in English and Chinese in the fonts the program ships,
// kept as "text-kinds.png" in the build's tests folder for a look.
TEST(TextElementDraw, PageOfEveryTextKind)
{
    // TextFonts is not used here because the shipped fonts are loaded instead of the test font, so
    // this test has to put the global state back itself at its end.
    FakePageServices services;
    fw::SetProgramFolder(QStringLiteral(VELQUIN_BIN_DIR "/"));
    CFontLibrary& fonts = theApp.m_fontLibrary;
    fonts.FillModuleFonts();
    fonts.AssignModuleFont(0, QStringLiteral("24_GB2312_SONG (24x24)"));
    fonts.AssignModuleFont(31, QStringLiteral("16_ASCII_NewSong (8x16)"));
    fonts.AssignModuleFont(37, QStringLiteral("48_ASCII_SONG (24x48)"));
    fonts.AssignModuleFont(51, QStringLiteral("24_ASCII_SimSun-ExtB (12x24)"));
    fonts.AssignModuleFont(35, QStringLiteral("32_ASCII_NewSong (16x32)"));
    fonts.ClearFontData();
    fonts.LoadFontData();
    CPageElement::SetPreviewNow(QDateTime(QDate(2024, 1, 1), QTime(14, 5, 9)));

    QImage page(480, 420, QImage::Format_RGB32);
    page.fill(qRgb(240, 240, 240));
    fw::gfx::CDC dc(page);
    struct Row {
        int type;
        const char* font;
        const char* text;
        const char* align;
        int16_t unfixed;
    };
    const Row rows[] = {
        {kTypeStaticString, "24_GB2312_SONG (24x24)", "Static String", "Left", 0},
        {kTypeStaticString, "24_GB2312_SONG (24x24)", "静态文本显示", "Center", -1},
        {kTypeStringVariable, "24_GB2312_SONG (24x24)", "String 文本变量", "Right", 0},
        {kTypeNumberVariable, "32_ASCII_NewSong (16x32)", "-12345.67", "Center", -1},
        {kTypeRealTimeClock, "24_ASCII_SimSun-ExtB (12x24)", "", "Left", 0},
        {kTypeTimer, "16_ASCII_NewSong (8x16)", "", "Left", 0},
        {kTypePipTitle, "16_ASCII_Sys", "Pop-up title", "Left", 0},
        {kTypeStaticString, "24_ASCII_Sys", "Proportional 24 (VW)", "Left", 0},
        {kTypeStaticString, "32_ASCII_SysBold", "Bold 32 (VW)", "Left", 0},
        {kTypeNumberVariable, "48_NUM_Sys", "-3.14", "Left", 0},
        {kTypeStaticString, "48_GB2312_SONG (48x48)", "双倍 Big", "Left", 0},
    };
    int top = 4;
    for (const Row& r : rows) {
        CPageElement e;
        e.m_elementType = r.type;
        e.m_strFont = QString::fromUtf8(r.font);
        e.m_elementName = QString::fromUtf8(r.text);
        // Static strings draw the title and the other kinds draw the name, so both get the text
        // and one loop serves every row.
        e.m_strTitle = QString::fromUtf8(r.text);
        e.m_strAlign = QString::fromLatin1(r.align);
        e.m_strDateFormat = QStringLiteral("W YYYY-MM-dd HH:mm:ss");
        e.m_bUnfixedChar = r.unfixed;
        e.m_FontColor = 0x000000;
        e.m_BkgColor = 0xFFFFFF;
        // Each row is as high as its font, but at least 16, so that a smaller reported height
        // still leaves a box to draw in.
        const int height = std::max<int>(16, fonts.GetFontSize(e.m_strFont).height);
        e.m_rect = CRect(4, top, 476, top + height);
        e.ApplyFont();
        DrawTextElement(e, &dc);
        // Counts black pixels in this row's box only. The gap of 4 between boxes keeps the rows
        // apart, and more than 20 pixels shows that text was drawn, not that it looks right; the
        // saved picture is for that.
        int ink = 0;
        for (int y = e.m_rect.top; y < e.m_rect.bottom; ++y)
            for (int x = e.m_rect.left; x < e.m_rect.right; ++x)
                ink += page.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
        EXPECT_GT(ink, 20) << r.font << " " << r.text;
        top += height + 4;
    }
    EXPECT_TRUE(page.save(QStringLiteral(VELQUIN_BIN_DIR "/../tests/text-kinds.png")));
    // The checks above use EXPECT, which carries on after a failure, so these lines are still
    // reached. An ASSERT would return early and leave the fonts, folder and preview time to later
    // tests.
    fonts.Reset();
    fw::SetProgramFolder(QString());
    CPageElement::SetPreviewNow(QDateTime());
}

} // namespace text_element_draw_test

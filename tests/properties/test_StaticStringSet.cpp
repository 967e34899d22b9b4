// The Static String's property set on the model, with no widget: the grid
// as built and labelled in both languages; one table of edits run in
// English and in Chinese (font and size with the element following its
// font, colours, spacing, the "#" escape check and the record's length,
// the VP rows); "AUTO" by model and font.
#include "TextSetTesting.h"

#include "page/HashEscapes.h"
#include "project/CAddressFactory.h"

namespace static_string_set_test {

using settest::Texts;
using namespace settest;

namespace {

// The element's m_elementType and the kind passed to the pane's helpers below are this one number,
// so the two must stay equal.
constexpr int kStaticString = 102;

// Positions in the grid.
#define X_ROW {0, 2}
// A position is a group index and then a cell index, both from 0 in the order of the expected
// layout: General holds Name, ID, X, Y, so Y is {0, 3}. As macros, the bare braces can stand as an
// argument and as a table member. A cell put in ahead of one of these in its group shifts its
// number.
#define Y_ROW {0, 3}
#define HEIGHT_ROW {0, 5}
#define FONT_ROW {1, 0}
#define SIZE_ROW {1, 1}
#define BACK_ROW {1, 3}
#define TRANSPARENT_ROW {1, 4}
#define ALIGN_ROW {2, 0}
#define SPACING_ROW {2, 1}
#define TEXT_ROW {3, 0}
#define ENABLE_VP_ROW {4, 0}
#define FONT_VP_ROW {4, 1}

// One element, text, is loaded into the pane and edited through its grid; the tests then read the
// element, the cells, the undo records and the message boxes. GoogleTest makes a fresh fixture for
// each test, but a loop inside a test shares the element and must call resetText() where it needs
// a clean start.
class StaticStringSet : public TextSetTest {
protected:
    void SetUp() override
    {
        TextSetTest::SetUp();
        resetText();
    }
    // It assigns just these fields, so an edit case that changes another one hands that change on
    // to the cases after it.
    void resetText()
    {
        text.m_elementType = kStaticString;
        text.m_rect = CRect(100, 100, 300, 116);
        text.m_strFont = kFont16;
        text.m_nFontSize = 16;
        text.m_strTitle = QStringLiteral("Hello");
        text.m_strAlign = QStringLiteral("Left");
        // Code "0" and the flag m_bUnfixedChar 0 both stand for Default; Shrink is code "1" with
        // the flag -1. Set the two together to describe a consistent element.
        text.m_strCharSpacing = QStringLiteral("0");
        text.m_bUnfixedChar = 0;
        text.m_bTransBkg = 0;
        text.m_strAddressEnableVP = text.m_strAddressFontVP = QStringLiteral("None");
    }
    // The pane gets the address of text, so commits write into it. The load fills the cells: after
    // a field is set by hand, show() has to run before the cells are read.
    void show() { thePane().ShowElementProperties(kStaticString, &text); }
    CPageElement text;
};

// A cell shown: its text in both languages and, when given, whether it is
// enabled.
struct Shown {
    std::initializer_list<int> cell;
    Texts text;
    // -1 leaves the state unchecked; 0 expects a disabled cell and 1 an enabled one.
    int enabled = -1;
};

} // namespace

// No element is loaded here, so the values are those the grid is built with: X reads 0 although
// the fixture's element lies at 100.
TEST_F(StaticStringSet, TheGridHasItsGroupsRowsAndOptionsInBothLanguages)
{
    const QStringList english = {
        "General",
        "  Name = Static String (off)",
        "  ID = 0",
        "  X = 0",
        "  Y = 0",
        "  Width = 0",
        "  Height = 0",
        "Style",
        "  Font = 24 ASCII/GB2312 (FW*)",
        "  Font Size = 0",
        "  Font Color = 0, 0, 0",
        "  Background Color = 255, 255, 255",
        "  Transparent = False [True|False]",
        "Format",
        "  Align = Left [Left|Right|Center]",
        "  Char Spacing = Default [Default|Shrink]",
        "Content",
        "  Static Text = Static Text",
        "Properties Control",
        "  Enable VP = None [None]",
        "  Font VP = None [None]",
        "  Foreground Color VP = None [None]",
        "  Background Color VP = None [None]",
        "  Transparent VP = None [None]",
    };
    EXPECT_EQ(layout(kStaticString), english);
    EXPECT_EQ(at(kStaticString, {0, 1})->GetSpinMax(), 127);
    EXPECT_TRUE(at(kStaticString, SIZE_ROW)->IsAllowEdit());
    EXPECT_FALSE(at(kStaticString, FONT_ROW)->IsAllowEdit());
    EXPECT_TRUE(at(kStaticString, ENABLE_VP_ROW)->IsAllowEdit());
    EXPECT_EQ(at(kStaticString, {4, 2})->GetDescription(), "ForegroundColor Address");

    setLanguage(1);
    // With the pane dropped, the Chinese grid is built from nothing rather than being the English
    // one relabelled.
    pane.reset();
    // Names and options change language, while the built-in values False, Left and Default stay in
    // English.
    const QStringList chinese = {
        "一般",
        "  名称 = 静态字符串 (off)",
        "  ID = 0",
        "  X = 0",
        "  Y = 0",
        "  宽度 = 0",
        "  高度 = 0",
        "风格",
        "  字体 = 24 ASCII/GB2312 (FW*)",
        "  字体大小 = 0",
        "  字体颜色 = 0, 0, 0",
        "  背景颜色 = 255, 255, 255",
        "  透明 = False [是|否]",
        "格式",
        "  对齐方式 = Left [左对齐|右对齐|居中对齐]",
        "  字符间距 = Default [默认|收缩]",
        "内容",
        "  静态文本 = Static Text",
        "属性控制",
        "  使能VP = None [None]",
        "  字体VP = None [None]",
        "  前景色VP = None [None]",
        "  背景色VP = None [None]",
        "  透明VP = None [None]",
    };
    EXPECT_EQ(layout(kStaticString), chinese);

    // A model with automatic width offers "AUTO" from the relabel on.
    setModel(kAutoWidthModel);
    EXPECT_EQ(at(kStaticString, SPACING_ROW)->GetOptions(), QStringList({"默认", "收缩", "自动"}));
}

// Every case takes the same path: reset, prepare, load, one edit, then checks of the element, the
// undo count, the boxes and the cells. The element is checked against one set of values in both
// languages, so what is stored must not depend on the language shown.
TEST_F(StaticStringSet, EditsInBothLanguages)
{
    theApp.m_projectManager.m_addressTable.AddVpRecord(CAddressFactory::kNumber16, 0x080010);
    struct Case {
        const char* what;
        void (*prepare)(CPageElement&);
        std::initializer_list<int> cell;
        // A case gives a text or a number. Where it gives a text, number stays an invalid
        // QVariant, so {""} is an edit to an empty text.
        Texts text;
        QVariant number;
        void (*check)(const CPageElement&);
        std::initializer_list<Shown> shown;
    } cases[] = {
        {"a font sizes the element to its cell and the rows follow", nullptr, FONT_ROW, {"Wide32"}, {},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_strFont, "Wide32");
             EXPECT_EQ(e.m_nFontSize, 32);
             // The top stays and the height becomes the font's 32: 100 + 32 = 132. In the next
             // case 460 + 32 = 492 would pass the lower edge at 480, so the top moves up to 480 -
             // 32 = 448.
             EXPECT_EQ(e.m_rect, CRect(100, 100, 300, 132));
         },
         {{SIZE_ROW, {"32"}}, {HEIGHT_ROW, {"32"}}, {X_ROW, {"100"}}, {SPACING_ROW, {"Default", "默认"}, 1}}},
        {"a font that would reach below the screen moves the element up",
         [](CPageElement& e) { e.m_rect = CRect(100, 460, 300, 476); }, FONT_ROW, {"Wide32"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_rect, CRect(100, 448, 300, 480)); }, {{Y_ROW, {"448"}}}},
        {"a system font fixes the spacing at Default and keeps the code",
         [](CPageElement& e) {
             // Starts from Shrink, code and flag, so the check can tell that a system font clears
             // the flag but leaves the code "1" in the element.
             e.m_strCharSpacing = QStringLiteral("1");
             e.m_bUnfixedChar = -1;
         },
         FONT_ROW, {"Sys12"}, {},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_bUnfixedChar, 0);
             EXPECT_EQ(e.m_strCharSpacing, "1");
             EXPECT_EQ(e.m_rect.Height(), 12);
         },
         {{SPACING_ROW, {"Default", "默认"}, 0}, {SIZE_ROW, {"12"}}}},
        {"a font the library does not hold counts as a system font", nullptr, FONT_ROW,
         {"a font the library does not hold"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_nFontSize, 16); }, {{SPACING_ROW, {"Default", "默认"}, 0}}},
        {"a scalable font keeps the element's size",
         [](CPageElement& e) { e.m_nFontSize = 40; }, FONT_ROW, {"Face TTF"}, {},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_nFontSize, 40);
             EXPECT_EQ(e.m_rect.Height(), 40);
         },
         {{SIZE_ROW, {"40"}, 1}}},
        {"a size typed for a fixed-cell font gives way to the cell", nullptr, SIZE_ROW, {}, 40,
         [](const CPageElement& e) {
             // The typed 40 falls back to the 16 of kFont16, in the element and in the cell, yet
             // still counts as one undo step.
             EXPECT_EQ(e.m_nFontSize, 16);
             EXPECT_EQ(e.m_rect.Height(), 16);
         },
         {{SIZE_ROW, {"16"}}}},
        {"a scalable size is taken and sizes the element",
         [](CPageElement& e) { e.m_strFont = QStringLiteral("Face TTF"); }, SIZE_ROW, {}, 48,
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_nFontSize, 48);
             // 100 + 48 = 148. The two cases after it show the limits of a scalable size: 100000
             // is stored as 256 and -5 as 8.
             EXPECT_EQ(e.m_rect, CRect(100, 100, 300, 148));
         },
         {{HEIGHT_ROW, {"48"}}}},
        {"a scalable size above 256 is 256", [](CPageElement& e) { e.m_strFont = QStringLiteral("Face TTF"); },
         SIZE_ROW, {}, 100000, [](const CPageElement& e) { EXPECT_EQ(e.m_nFontSize, 256); }, {{SIZE_ROW, {"256"}}}},
        {"a scalable size below 8 is 8", [](CPageElement& e) { e.m_strFont = QStringLiteral("Face TTF"); }, SIZE_ROW,
         {}, -5, [](const CPageElement& e) { EXPECT_EQ(e.m_nFontSize, 8); }, {{SIZE_ROW, {"8"}}}},
        {"transparent disables the background colour", nullptr, TRANSPARENT_ROW, {"True", "是"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_bTransBkg, -1); }, {{BACK_ROW, {"255, 255, 255"}, 0}}},
        {"opaque enables it again", [](CPageElement& e) { e.m_bTransBkg = -1; }, TRANSPARENT_ROW, {"False", "否"},
         {}, [](const CPageElement& e) { EXPECT_EQ(e.m_bTransBkg, 0); }, {{BACK_ROW, {"255, 255, 255"}, 1}}},
        {"align is stored in English", nullptr, ALIGN_ROW, {"Right", "右对齐"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strAlign, "Right"); }, {{ALIGN_ROW, {"Right", "右对齐"}}}},
        {"shrink", nullptr, SPACING_ROW, {"Shrink", "收缩"}, {},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_strCharSpacing, "1");
             EXPECT_EQ(e.m_bUnfixedChar, -1);
         },
         {}},
        {"a text is stored and names the element", nullptr, TEXT_ROW, {"Start ##1 #41"}, {},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_strTitle, "Start ##1 #41");
             EXPECT_EQ(e.m_elementName, "Start ##1 #41");
             EXPECT_EQ(e.m_bShowImage, 1);
         },
         {}},
        {"an empty text names the element Static Text", nullptr, TEXT_ROW, {""}, {},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_strTitle, "");
             EXPECT_EQ(e.m_elementName, "Static Text");
         },
         {}},
        {"choosing None stores None", [](CPageElement& e) { e.m_strAddressEnableVP = QStringLiteral("0x080010"); },
         ENABLE_VP_ROW, {"None", "无"}, {}, [](const CPageElement& e) { EXPECT_EQ(e.m_strAddressEnableVP, "None"); },
         {{ENABLE_VP_ROW, {"None", "无"}}}},
        {"a VP is stored as its address", nullptr, FONT_VP_ROW, {"0x080010"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strAddressFontVP, "0x080010"); }, {{FONT_VP_ROW, {"0x080010"}}}},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (language ? " (zh)" : " (en)"));
            // The edit before this one wrote into text, so each case starts again from the
            // fixture's values, and prepare makes its changes before the load reads them.
            resetText();
            if (c.prepare)
                c.prepare(text);
            show();
            // A load can record a change of its own, as a scalable size of 0 does in the last
            // test. Clearing after show() makes the count of 1 below the edit's alone.
            undo.clear();
            boxes.clear();
            choose(kStaticString, c.cell, c.text, c.number, language);
            c.check(text);
            EXPECT_EQ(undo.size(), 1u);
            EXPECT_TRUE(boxes.isEmpty());
            for (const Shown& s : c.shown) {
                EXPECT_EQ(shown(kStaticString, s.cell), s.text.In(language)) << *s.cell.begin();
                if (s.enabled >= 0) {
                    EXPECT_EQ(enabled(kStaticString, s.cell), s.enabled != 0) << *s.cell.begin();
                }
            }
        }
    }
}

TEST_F(StaticStringSet, MalformedEscapesAreCorrectedAndLongTextsCutWithAWarning)
{
    struct Case {
        const char* what;
        QString typed;
        QString stored;
        // True exactly where stored differs from typed. At most 127 bytes are kept: 63 Chinese
        // characters take 126 and a 64th would need 128, while "#41" and "##" count as one byte
        // each, so 127 of them fit. A leading "#00" goes before the cut, which leaves 130 y's to
        // be cut to 127.
        bool warned;
    } cases[] = {
        {"an escape of the byte 0 goes", "a#00b", "ab", true},
        {"a text ending in a hash and one zero", "x#0", "x", true},
        {"a doubled hash and a byte escape stay", "a##b#41", "a##b#41", false},
        {"127 bytes fit", QString(127, 'x'), QString(127, 'x'), false},
        {"a longer text is cut to 127 bytes", QString(200, 'x'), QString(127, 'x'), true},
        {"Chinese characters take two bytes each", QString(100, QChar(0x4E2D)), QString(63, QChar(0x4E2D)), true},
        {"an escape is one byte and never cut in half", QStringLiteral("#41").repeated(150),
         QStringLiteral("#41").repeated(127), true},
        {"a doubled hash is one byte too", QStringLiteral("##").repeated(128), QStringLiteral("##").repeated(127),
         true},
        {"corrected, then cut", QStringLiteral("#00") + QString(130, 'y'), QString(127, 'y'), true},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (language ? " (zh)" : " (en)"));
            show();
            boxes.clear();
            // Two neighbouring cases store the same 127 x's, so the cell is first set to "-"; the
            // text read from it later can then come from this commit alone.
            at(kStaticString, TEXT_ROW)->SetValue(QStringLiteral("-"));
            thePane().GridOfKind(kStaticString)->CommitValue(at(kStaticString, TEXT_ROW), c.typed);
            EXPECT_EQ(text.m_strTitle, c.stored);
            EXPECT_EQ(shown(kStaticString, TEXT_ROW), c.stored);
            if (c.warned) {
                // ASSERT stops the test before boxes[0] is read from an empty list. One box covers
                // an input that is both corrected and cut.
                ASSERT_EQ(boxes.size(), 1);
                const QString expected = language ? QString::fromUtf8("警告！输入数据无效\r\n原数据:") + c.typed +
                                                        QString::fromUtf8("\r\n更正:") + c.stored + "\r\n"
                                                  : "Warning! Input data invalid.\r\nOriginal:" + c.typed +
                                                        "\r\nCorrected:" + c.stored + "\r\n";
                EXPECT_EQ(boxes[0], expected);
            } else {
                EXPECT_TRUE(boxes.isEmpty());
            }
        }
    }
}

TEST_F(StaticStringSet, AutoIsOfferedOnAnAutoWidthModelForWideFontsAndAStoredAutoAlwaysShows)
{
    // The AUTO option depends on the model and the font, the value on the stored code: with "2" a
    // plain model lists two options and still shows AUTO. A system font shows Default, disabled,
    // even for code "2".
    struct Case {
        const QString& model;
        const QString& font;
        const char* code;
        QStringList options;
        const char* value;
        bool enabled;
    } cases[] = {
        {kAutoWidthModel, kFont32, "2", {"Default", "Shrink", "AUTO"}, "AUTO", true},
        {kAutoWidthModel, kFont16, "0", {"Default", "Shrink"}, "Default", true},
        {kPlainModel, kFont32, "1", {"Default", "Shrink"}, "Shrink", true},
        {kPlainModel, kFont32, "2", {"Default", "Shrink"}, "AUTO", true},
        {kPlainModel, kFont32, "", {"Default", "Shrink"}, "Default", true},
        {kAutoWidthModel, kSystemFont, "2", {"Default", "Shrink", "AUTO"}, "Default", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font.toStdString() + " " + c.code);
        setModel(c.model);
        text.m_strFont = c.font;
        text.m_strCharSpacing = QString::fromLatin1(c.code);
        // With the flag at 0 throughout, code "1" still shows Shrink: a code that is present
        // outranks the flag.
        text.m_bUnfixedChar = 0;
        show();
        EXPECT_EQ(at(kStaticString, SPACING_ROW)->GetOptions(), c.options);
        EXPECT_EQ(shown(kStaticString, SPACING_ROW), c.value);
        EXPECT_EQ(enabled(kStaticString, SPACING_ROW), c.enabled);
    }
    // An older element without a code: its flag tells Shrink.
    text.m_strFont = kFont32;
    // The model is still kAutoWidthModel from the last case; with no code, the flag -1 decides.
    text.m_strCharSpacing.clear();
    text.m_bUnfixedChar = -1;
    show();
    EXPECT_EQ(shown(kStaticString, SPACING_ROW), "Shrink");
}

TEST_F(StaticStringSet, ALoadShowsTheElementAndAScalableSizeOf0As32)
{
    text.m_strFont = kScalableFont;
    // For a scalable font the load replaces a size of 0 with 32 and writes that into the element
    // as well as the cell.
    text.m_nFontSize = 0;
    text.m_bTransBkg = -1;
    text.m_strAlign = QStringLiteral("Sideways");
    show();
    EXPECT_EQ(shown(kStaticString, SIZE_ROW), "32");
    EXPECT_EQ(text.m_nFontSize, 32);
    EXPECT_EQ(undo.size(), 1u); // the loader's change, recorded
    EXPECT_EQ(shown(kStaticString, TRANSPARENT_ROW), "True");
    EXPECT_FALSE(enabled(kStaticString, BACK_ROW));
    EXPECT_EQ(shown(kStaticString, ALIGN_ROW), "Left"); // an unknown alignment leaves the cell
    EXPECT_EQ(shown(kStaticString, TEXT_ROW), "Hello");
    // The load corrects the size but not the rectangle: the height stays 16 beside a size of 32,
    // unlike a size commit, which resizes the element.
    EXPECT_EQ(shown(kStaticString, HEIGHT_ROW), "16");
}

} // namespace static_string_set_test

// These names are this file's own: the files compiled with it define theirs.
#undef X_ROW
#undef Y_ROW
#undef HEIGHT_ROW
#undef FONT_ROW
#undef SIZE_ROW
#undef BACK_ROW
#undef TRANSPARENT_ROW
#undef ALIGN_ROW
#undef SPACING_ROW
#undef TEXT_ROW
#undef ENABLE_VP_ROW
#undef FONT_VP_ROW

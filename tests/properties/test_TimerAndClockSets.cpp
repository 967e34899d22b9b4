// The Timer's and the Real Time Clock's property sets on the model, with
// no widget: their grids as built and labelled in both languages; a table
// of edits of each run in English and in Chinese; the three time forms
// previewed from the time of day; the eleven clock formats between their
// texts and their stored literals.
#include "TextSetTesting.h"

#include "project/CAddressFactory.h"

namespace timer_and_clock_sets_test {

using settest::Texts;
using namespace settest;

namespace {

// The same number goes into m_elementType and into the helpers as the key of the property set, so
// an element has to be shown and edited under the kind it was reset to.
constexpr int kClock = 104;
constexpr int kTimer = 124;

// Fixture with one Timer and one clock, both put back to known values before each test. Most tests
// take the same path: set fields on the element, load them into the grid with
// ShowElementProperties, edit a cell with choose(), then read the result from the element and from
// the grid through shown() and enabled().
class TimerAndClockSets : public TextSetTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the elements are filled.
        TextSetTest::SetUp();
        reset(timer, kTimer);
        reset(clock, kClock);
        // A fixed time makes the previews repeatable. Its one-digit hour, minute and second show
        // the zero padding, and month 12 against minute 05 tells "MM" from "mm".
        CPageElement::SetPreviewNow(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7)));
    }
    // Gives an element its starting state between cases. The rectangle is 56 - 40 = 16 high, in
    // step with font size 16, so a change of font shows in the height. Only the fields listed here
    // are restored: m_elementName, for one, keeps its last text, and a case that edits some other
    // field needs a line here or its value carries over to the next case.
    static void reset(CPageElement& e, int kind)
    {
        e.m_elementType = kind;
        e.m_rect = CRect(40, 40, 200, 56);
        e.m_strFont = kFont16;
        e.m_nFontSize = 16;
        e.m_strDateFormat = QStringLiteral("HH:mm:ss");
        e.m_strAlign = QStringLiteral("Left");
        e.m_strCharSpacing = QStringLiteral("0");
        e.m_bUnfixedChar = 0;
        e.m_bTransBkg = 0;
        e.m_strAddress = e.m_strAddressEnableVP = e.m_strAddressTspVP = QStringLiteral("None");
    }
    CPageElement timer;
    CPageElement clock;
};

// What another cell must show after an edit. The cell is a zero-based path of group and row, so
// {0, 5} is Height under General. With enabled at -1 only the text is checked; 0 demands a locked
// cell and 1 an open one.
struct Shown {
    std::initializer_list<int> cell;
    Texts text;
    int enabled = -1;
};

} // namespace

TEST_F(TimerAndClockSets, TheGridsHaveTheirRowsInBothLanguages)
{
    // In the expected layout a group stands flush left and its rows are indented, each as name,
    // value and, in brackets, the choices on offer. No element has been loaded, so values such as
    // False and Left read the same in Chinese while names and choices are translated.
    struct Case {
        int kind;
        int language;
        QStringList layout;
    } cases[] = {
        {kTimer, 0,
         {"General", "  Name = Timer (off)", "  ID = 0", "  X = 0", "  Y = 0", "  Width = 0", "  Height = 0", "Style",
          "  Font = 24 ASCII/GB2312 (FW*)", "  Font Color = 0, 0, 0", "  Background Color = 255, 255, 255",
          "  Transparent = False [True|False]", "Format", "  Align = Left [Left|Right|Center]",
          "  Char Spacing = Default [Default|Shrink]", "  Time Format = HH:mm:ss [HH:mm:ss|mm:ss|ss]", "Content",
          "  Timer = None [None]", "Properties Control", "  Enable VP = None [None]", "  Font VP = None [None]",
          "  Foreground Color VP = None [None]", "  Background Color VP = None [None]",
          "  Transparent VP = None [None]"}},
        {kTimer, 1,
         {"一般", "  名称 = 计时器 (off)", "  ID = 0", "  X = 0", "  Y = 0", "  宽度 = 0", "  高度 = 0", "风格",
          "  字体 = 24 ASCII/GB2312 (FW*)", "  字体颜色 = 0, 0, 0", "  背景颜色 = 255, 255, 255",
          "  透明 = False [是|否]", "格式", "  对齐方式 = Left [左对齐|右对齐|居中对齐]",
          "  字符间距 = Default [默认|收缩]", "  时间格式 = HH:mm:ss [时:分:秒|分:秒|秒]", "内容", "  计时器 = None [None]",
          "属性控制", "  使能VP = None [None]", "  字体VP = None [None]", "  前景色VP = None [None]",
          "  背景色VP = None [None]", "  透明VP = None [None]"}},
        {kClock, 0,
         {"General", "  Name = Real Time Clock (off)", "  ID = 0", "  X = 0", "  Y = 0", "  Width = 0", "  Height = 0",
          "Style", "  Font = 24 ASCII/GB2312 (FW*)", "  Font Size = 0", "  Font Color = 0, 0, 0",
          "  Background Color = 255, 255, 255", "  Transparent = False [True|False]", "Format",
          "  Char Spacing = Default [Default|Shrink]",
          "  Date/Time Format = HH:mm:ss [HH:mm:ss|YYYY-MM-dd|YYYY-MM-dd HH:mm:ss|W YYYY-MM-dd|W YYYY-MM-dd "
          "HH:mm:ss|YYYY|MM|DD|HH|mm|ss]",
          "Properties Control", "  Enable VP = None [None]", "  Font VP = None [None]",
          "  Foreground Color VP = None [None]", "  Background Color VP = None [None]",
          "  Transparent VP = None [None]"}},
        {kClock, 1,
         {"一般", "  名称 = 日期时钟 (off)", "  ID = 0", "  X = 0", "  Y = 0", "  宽度 = 0", "  高度 = 0", "风格",
          "  字体 = 24 ASCII/GB2312 (FW*)", "  字体大小 = 0", "  字体颜色 = 0, 0, 0", "  背景颜色 = 255, 255, 255",
          "  透明 = False [是|否]", "格式", "  字符间距 = Default [默认|收缩]",
          "  日期/时间格式 = HH:mm:ss [时:分:秒|年-月-日|年-月-日 时:分:秒|星期 年-月-日|星期 年-月-日 时:分:秒|年|月|日|时|分|秒]",
          "属性控制", "  使能VP = None [None]", "  字体VP = None [None]", "  前景色VP = None [None]",
          "  背景色VP = None [None]", "  透明VP = None [None]"}},
    };
    for (const Case& c : cases) {
        setLanguage(c.language);
        // Dropped after the language is set, so that layout() does not read a grid left from the
        // previous case.
        pane.reset();
        EXPECT_EQ(layout(c.kind), c.layout) << c.kind << " " << c.language;
    }
    // The ID row has the same upper limit, 7, in both sets.
    EXPECT_EQ(at(kTimer, {0, 1})->GetSpinMax(), 7);
    EXPECT_EQ(at(kClock, {0, 1})->GetSpinMax(), 7);
    // The timer register may be typed as well as picked; the clock format below can only be picked
    // from its list.
    EXPECT_TRUE(at(kTimer, {3, 0})->IsAllowEdit());
    EXPECT_FALSE(at(kClock, {2, 1})->IsAllowEdit());
}

TEST_F(TimerAndClockSets, TimerEditsInBothLanguages)
{
    CAddressTable& vps = theApp.m_projectManager.m_addressTable;
    // The VPs go into the table before a grid is shown, because the cases below pick their
    // addresses from it.
    vps.AddTimerVps();
    vps.AddVpRecord(CAddressFactory::kNumber16, 0x080020);
    // One edit: prepare adjusts the freshly reset element, cell and text say what is chosen, check
    // looks at the element and shown at other cells. The starting value must differ from the
    // chosen one, as exactly one undo step is expected; that is why the "HH:mm:ss" case first sets
    // "ss". The lambdas are held as plain function pointers, so they cannot capture and must work
    // on the element passed in.
    struct Case {
        const char* what;
        void (*prepare)(CPageElement&);
        std::initializer_list<int> cell;
        Texts text;
        void (*check)(const CPageElement&);
        std::initializer_list<Shown> shown;
    } cases[] = {
        {"minutes and seconds", nullptr, {2, 2}, {"mm:ss", "分:秒"},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_strDateFormat, "mm:ss");
             // The edit also renews the preview text: 09:05:07 without its hours is 05:07.
             EXPECT_EQ(e.m_elementName, "05:07");
         },
         {}},
        {"seconds", nullptr, {2, 2}, {"ss", "秒"},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_strDateFormat, "ss");
             EXPECT_EQ(e.m_elementName, "07");
         },
         {}},
        {"hours, minutes and seconds", [](CPageElement& e) { e.m_strDateFormat = QStringLiteral("ss"); }, {2, 2},
         {"HH:mm:ss", "时:分:秒"},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_strDateFormat, "HH:mm:ss");
             EXPECT_EQ(e.m_elementName, "09:05:07");
         },
         {}},
        {"a timer register", nullptr, {3, 0}, {"0x02FFE4_Timer1"},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strAddress, "0x02FFE4_Timer1"); }, {}},
        {"no timer", [](CPageElement& e) { e.m_strAddress = QStringLiteral("0x02FFE0_Timer0"); }, {3, 0},
         {"None", "无"}, [](const CPageElement& e) { EXPECT_EQ(e.m_strAddress, "None"); }, {}},
        {"a font sizes the timer to its cell", nullptr, {1, 0}, {"Wide32"},
         [](const CPageElement& e) {
             // The top left corner and the width stay, and the bottom moves to 40 + 32 = 72.
             EXPECT_EQ(e.m_rect, CRect(40, 40, 200, 72));
             EXPECT_EQ(e.m_nFontSize, 16); // the Timer has no size of its own
         },
         {{{0, 5}, {"32"}}, {{2, 1}, {"Default", "默认"}, 1}}},
        {"a system font fixes the spacing", [](CPageElement& e) { e.m_bUnfixedChar = -1; }, {1, 0}, {"Sys12"},
         [](const CPageElement& e) { EXPECT_EQ(e.m_bUnfixedChar, 0); }, {{{2, 1}, {"Default", "默认"}, 0}}},
        {"transparent", nullptr, {1, 3}, {"True", "是"}, [](const CPageElement& e) { EXPECT_EQ(e.m_bTransBkg, -1); },
         {{{1, 2}, {"255, 255, 255"}, 0}}},
        {"centred", nullptr, {2, 0}, {"Center", "居中对齐"},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strAlign, "Center"); }, {}},
        {"a transparency VP", nullptr, {4, 4}, {"0x080020"},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strAddressTspVP, "0x080020"); }, {}},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (language ? " (zh)" : " (en)"));
            // The order matters: reset clears the previous case, prepare sets the start, and only
            // then is the element loaded into the grid. The undo list is emptied last, so that it
            // counts nothing but the edit.
            reset(timer, kTimer);
            if (c.prepare)
                c.prepare(timer);
            thePane().ShowElementProperties(kTimer, &timer);
            undo.clear();
            choose(kTimer, c.cell, c.text, {}, language);
            c.check(timer);
            // One edit is one undo step, even when it changes several fields, as a font does with
            // the rectangle.
            EXPECT_EQ(undo.size(), 1u);
            for (const Shown& s : c.shown) {
                EXPECT_EQ(shown(kTimer, s.cell), s.text.In(language));
                if (s.enabled >= 0) {
                    EXPECT_EQ(enabled(kTimer, s.cell), s.enabled != 0);
                }
            }
        }
    }
    // The list offers the eight timer registers beside the other 32-bit VPs.
    thePane().ShowElementProperties(kTimer, &timer);
    const QStringList options = at(kTimer, {3, 0})->GetOptions();
    // "None" and the eight timers make nine; the 16-bit VP added above is not offered. The timers
    // lie four bytes apart, from 0x02FFE0 to 0x02FFE0 + 7 * 4 = 0x02FFFC.
    EXPECT_EQ(options.size(), 9);
    EXPECT_TRUE(options.contains("0x02FFE0_Timer0"));
    EXPECT_TRUE(options.contains("0x02FFFC_Timer7"));
}

TEST_F(TimerAndClockSets, TheElevenClockFormatsMapBetweenTheirTextsAndTheStoredLiterals)
{
    // The row order is part of the test, since a row's position is the code expected from
    // RtcFormatCode: "HH:mm:ss" is 0, "W YYYY-MM-dd" is 3 and "ss" is 10. A new format has to go
    // in at the place of its code.
    struct Format {
        const char* stored;
        const char* chinese;
        const char* preview;
    } formats[] = {
        {"HH:mm:ss", "时:分:秒", "09:05:07"},
        {"YYYY-MM-dd", "年-月-日", "2026-12-17"},
        {"YYYY-MM-dd HH:mm:ss", "年-月-日 时:分:秒", "2026-12-17 09:05:07"},
        {"W YYYY-MM-dd", "星期 年-月-日", "THU 2026-12-17"},
        {"W YYYY-MM-dd HH:mm:ss", "星期 年-月-日 时:分:秒", "THU 2026-12-17 09:05:07"},
        {"YYYY", "年", "2026"},
        {"MM", "月", "12"},
        {"DD", "日", "17"},
        {"HH", "时", "09"},
        {"mm", "分", "05"},
        {"ss", "秒", "07"},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        // Starts again for each language, so both runs expect codes 0 to 10.
        int code = 0;
        for (const Format& f : formats) {
            SCOPED_TRACE(std::string(f.stored) + (language ? " (zh)" : " (en)"));
            const Texts text{f.stored, f.chinese};
            // Stored to shown.
            clock.m_strDateFormat = QString::fromLatin1(f.stored);
            thePane().ShowElementProperties(kClock, &clock);
            EXPECT_EQ(shown(kClock, {2, 1}), text.In(language));
            // Shown to stored, from another format.
            clock.m_strDateFormat = QStringLiteral("MM");
            thePane().ShowElementProperties(kClock, &clock);
            choose(kClock, {2, 1}, text, {}, language);
            // The stored literal is the same whichever language the text was chosen in.
            EXPECT_EQ(clock.m_strDateFormat, f.stored);
            EXPECT_EQ(CPageElement::RtcFormatCode(clock.m_strDateFormat), code++);
            // The preview is made here by a direct call with the code, and its result is read from
            // m_elementName.
            clock.FormatClockText(CPageElement::RtcFormatCode(clock.m_strDateFormat));
            EXPECT_EQ(clock.m_elementName, f.preview);
        }
    }
    // Another literal leaves the cell as it was.
    clock.m_strDateFormat = QStringLiteral("YYYY");
    thePane().ShowElementProperties(kClock, &clock);
    // "hh" differs from the stored "HH" only in case and is not among the eleven, so the cell
    // keeps the text of "YYYY". That text is expected in Chinese because the loop above ended with
    // language 1.
    clock.m_strDateFormat = QStringLiteral("hh");
    thePane().ShowElementProperties(kClock, &clock);
    EXPECT_EQ(shown(kClock, {2, 1}), QString::fromUtf8("年"));
}

TEST_F(TimerAndClockSets, ClockFontAndSizeInBothLanguages)
{
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        // The steps below build on one another, so each language has to start from the same
        // 16-high clock.
        reset(clock, kClock);
        thePane().ShowElementProperties(kClock, &clock);
        // A fixed-cell font: its height, the size row locked.
        choose(kClock, {1, 0}, {"Wide32"}, {}, language);
        // Unlike the Timer, whose size stays at 16, the clock stores the font's height as its own
        // size.
        EXPECT_EQ(clock.m_nFontSize, 32);
        EXPECT_EQ(clock.m_rect.Height(), 32);
        EXPECT_EQ(shown(kClock, {1, 1}), "32");
        EXPECT_FALSE(enabled(kClock, {1, 1}));
        EXPECT_EQ(shown(kClock, {0, 5}), "32");
        // A scalable font: the size row opens, a typed size is taken.
        choose(kClock, {1, 0}, {"Face TTF"}, {}, language);
        EXPECT_TRUE(enabled(kClock, {1, 1}));
        // A typed number goes in the fourth argument, with the text left empty.
        choose(kClock, {1, 1}, {}, 20, language);
        EXPECT_EQ(clock.m_nFontSize, 20);
        EXPECT_EQ(clock.m_rect.Height(), 20);
        // Back on a fixed-cell font a typed size gives way.
        choose(kClock, {1, 0}, {"Mod16"}, {}, language);
        // The 40 is replaced by the font's own 16, both in the element and in the cell.
        choose(kClock, {1, 1}, {}, 40, language);
        EXPECT_EQ(clock.m_nFontSize, 16);
        EXPECT_EQ(shown(kClock, {1, 1}), "16");
        // Spacing by its texts.
        choose(kClock, {2, 0}, {"Shrink", "收缩"}, {}, language);
        // Choosing "Shrink" sets two fields together: the spacing text becomes "1" and the flag
        // -1, which stands for true.
        EXPECT_EQ(clock.m_strCharSpacing, "1");
        EXPECT_EQ(clock.m_bUnfixedChar, -1);
    }
}

} // namespace timer_and_clock_sets_test

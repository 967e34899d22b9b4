// The RTC Tachometer's property set on the model, with no widget: the
// grids of both modes in both languages from one table, the mode switch
// that re-initialises the dial, the square size, the hand pictures and
// their pivots, and negative numbers taken as 0.
#include "GaugeTesting.h"

namespace rtc_tachometer_set_test {

using settest::Texts;

namespace {

constexpr int kClock = kTypeRtcTachometer;

class RtcTachometerSet : public settest::GaugeTest {
protected:
    void SetUp() override
    {
        settest::GaugeTest::SetUp();
        theApp.m_projectManager.m_nScreenWidth = 800;
        theApp.m_projectManager.m_nScreenHeight = 480;
        clock.m_elementType = kClock;
        clock.m_rect = CRect(100, 100, 200, 200);
        clock.InitRtcTachometer();
    }
    void show() { thePane().ShowElementProperties(kClock, &clock); }
    QStringList names()
    {
        QStringList out;
        // Only the part before " = " is kept, and a line without it is kept whole. The two leading
        // spaces of a row inside a group stay, so the list shows the nesting too.
        for (const QString& line : layout(kClock, false))
            out << line.section(QStringLiteral(" = "), 0, 0);
        return out;
    }
    CPageElement clock;
};

} // namespace

// One table drives both languages: the general rows come first in either mode, then the rows of
// the mode. Mode 0 draws the hands and mode 1 turns pictures, so each has its own Style, Hands and
// VP rows.
TEST_F(RtcTachometerSet, BothModesHaveTheirRowsInBothLanguages)
{
    // An entry with a single text reads the same in both languages.
    const std::vector<Texts> general = {{"General", "一般"}, {"  Name", "  名称"}, {"  ID"}, {"  X"}, {"  Y"},
                                        {"  Width", "  宽度"}, {"  Height", "  高度"}};
    struct Case {
        int mode;
        std::vector<Texts> names;
    } cases[] = {
        {0,
         {{"Style", "风格"}, {"  Mode", "  模式"}, {"  Transparent", "  透明"}, {"  Background Color", "  背景颜色"},
          {"  Face", "  盘面"}, {"Face", "盘面"}, {"  Line Color", "  主线颜色"}, {"  Line Width", "  主线宽度"},
          {"  Major Marking Color", "  主刻度颜色"}, {"  Major Marking Width", "  主刻度宽度"},
          {"  Minor Marking Color", "  子刻度颜色"}, {"  Minor Marking Width", "  子刻度宽度"}, {"  Font", "  字体"},
          {"  Font Color", "  字体颜色"}, {"Hands", "指针"}, {"  Hands Type", "  指针类型"},
          {"  Hour Hand Color", "  时针颜色"}, {"  Minute Hand Color", "  分针颜色"},
          {"  Second Hand Color", "  秒针颜色"}, {"  Center Mark Color", "  中心点颜色"},
          {"Properties Control", "属性控制"}, {"  Enable VP", "  使能VP"}, {"  Transparent VP", "  透明VP"},
          {"  Background Color VP", "  背景色VP"}, {"  Hands Type VP", "  指针类型VP"},
          {"  Hour Hand Color VP", "  时针颜色VP"}, {"  Minute Hand Color VP", "  分针颜色VP"},
          {"  Second Hand Color VP", "  秒针颜色VP"}, {"  Center Mark Color VP", "  中心点颜色VP"},
          {"  Line Color VP", "  主线颜色VP"}, {"  Major Marking Color VP", "  主刻度颜色VP"},
          {"  Minor Marking Color VP", "  子刻度颜色VP"}, {"  Font Color VP", "  字体颜色VP"}}},
        {1,
         {{"Style", "风格"}, {"  Mode", "  模式"}, {"  Transparent", "  透明"}, {"  Transparent Color", "  透明色"},
          {"Hands", "指针"}, {"  Hour Hand Icon", "  时针图标"}, {"  Hour Hand Center X", "  时针图标中心点X"},
          {"  Hour Hand Center Y", "  时针图标中心点Y"}, {"  Minute Hand Icon", "  分针图标"},
          {"  Minute Hand Center X", "  分针图标中心点X"}, {"  Minute Hand Center Y", "  分针图标中心点Y"},
          {"  Second Hand Icon", "  秒针图标"}, {"  Second Hand Center X", "  秒针图标中心点X"},
          {"  Second Hand Center Y", "  秒针图标中心点Y"}, {"Properties Control", "属性控制"},
          {"  Enable VP", "  使能VP"}, {"  Transparent VP", "  透明VP"}, {"  Transparent Color VP", "  透明色VP"},
          {"  Hour Hand Icon VP", "  时针图标VP"}, {"  Minute Hand Icon VP", "  分针图标VP"},
          {"  Second Hand Icon VP", "  秒针图标VP"}}},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            clock.m_uPressType = c.mode;
            // Hands type 2 is the triangle read back from cell {3, 0} below.
            clock.m_nReturnFlag = 2;
            show();
            QStringList expected;
            for (const Texts& n : general)
                expected << n.In(language);
            for (const Texts& n : c.names)
                expected << n.In(language);
            EXPECT_EQ(names(), expected) << c.mode << " " << language;
            EXPECT_EQ(shown(kClock, {0, 0}), language ? QString::fromUtf8("模拟时钟") : QStringLiteral("Round_Clock"));
            EXPECT_EQ(shown(kClock, {1, 0}), language ? QString::fromUtf8(c.mode ? "图标旋转" : "指针表盘")
                                                      : QString::fromUtf8(c.mode ? "Icon Rotation" : "Hand"));
        }
        // The inner loop ends in mode 1, where group 3 holds the VPs; the hands type exists in
        // mode 0 only, so that grid is shown again.
        clock.m_uPressType = 0;
        show();
        EXPECT_EQ(shown(kClock, {3, 0}), language ? QString::fromUtf8("三角形") : QStringLiteral("Trangle"));
    }
    // Mode 0 is still shown: {0, 2} is X and {2, 1} the line width.
    EXPECT_EQ(at(kClock, {0, 2})->GetSpinMax(), 1365);
    EXPECT_EQ(at(kClock, {2, 1})->GetSpinMax(), 10);
    // A mode the clock does not know shows an empty grid; no element, none.
    clock.m_uPressType = 2;
    show();
    EXPECT_EQ(thePane().GridOfKind(kClock)->GetPropertyCount(), 0);
    thePane().ShowElementProperties(kClock, nullptr);
    EXPECT_EQ(thePane().GetVisibleGrid(), nullptr);
}

// Switching to pictures and back returns the drawn dial to its defaults, such as background, line
// width and hands type, while the picture name and the VP survive. The pivots are worked out anew
// from the pictures.
TEST_F(RtcTachometerSet, SwitchingTheModeReinitialisesTheDialAndKeepsPicturesAndVps)
{
    const QString hour = icon(20, 60);
    for (int language : {0, 1}) {
        setLanguage(language);
        clock.m_uPressType = 0;
        // The four values from here on differ from the defaults expected after the switch back, so
        // a field that is not reset shows up.
        clock.m_BkgColor = 0x123456;
        clock.m_nReturnFlag = 0;
        clock.m_i64Param1 = 9;
        clock.m_nParam[2] = 0x777777;
        clock.m_strIcon = hour;
        // A stale pivot: the switch has to replace it with half the picture's width, 20 / 2 = 10.
        clock.m_DotWidth = 3;
        clock.m_strAddressEnableVP = QStringLiteral("0x080010");
        show();
        commit(kClock, {1, 0}, language ? QString::fromUtf8("图标旋转") : QStringLiteral("Icon Rotation"));
        EXPECT_EQ(clock.m_uPressType, 1);
        // The pivots at the pictures' centres; no picture gives 0, 0.
        EXPECT_EQ(clock.m_DotWidth, 10);
        EXPECT_EQ(clock.m_DotHeight, 30);
        EXPECT_EQ(clock.m_iMinValue, 0);
        EXPECT_EQ(at(kClock, {2, 0})->GetName(), language ? QString::fromUtf8("时针图标") : QStringLiteral("Hour Hand Icon"));
        EXPECT_EQ(shown(kClock, {2, 1}), "10");
        commit(kClock, {1, 0}, language ? QString::fromUtf8("指针表盘") : QStringLiteral("Hand"));
        EXPECT_EQ(clock.m_uPressType, 0);
        EXPECT_EQ(clock.m_BkgColor, 0xC0C0C0u);
        EXPECT_EQ(clock.m_nReturnFlag, 1);
        EXPECT_EQ(clock.m_i64Param1, 4);
        EXPECT_EQ(clock.m_i64Param2, 3);
        EXPECT_EQ(clock.m_nParam[2], 0xFF);
        EXPECT_EQ(clock.m_strIcon, hour);
        EXPECT_EQ(clock.m_DotWidth, 10);
        EXPECT_EQ(clock.m_strAddressEnableVP, "0x080010");
        EXPECT_EQ(shown(kClock, {3, 0}), language ? QString::fromUtf8("四边形") : QStringLiteral("Quadrangle"));
    }
}

// The width leads: it is taken for both sides if the square still ends on the 800 x 480 screen,
// else the old rectangle returns. From (100, 100) a width of 200 ends at 300, while 400 ends at
// 500, which fits across but not down.
TEST_F(RtcTachometerSet, TheDialStaysSquareOnTheScreenAndNegativeNumbersAreZero)
{
    struct Case {
        std::initializer_list<int> cell;
        int value;
        CRect after;
        const char* widthShown;
        const char* heightShown;
    } cases[] = {
        {{0, 4}, 200, {100, 100, 300, 300}, "200", "200"},
        {{0, 4}, 400, {100, 100, 200, 200}, "100", "100"}, // 100 + 400 > 480: undone
        {{0, 5}, 150, {100, 100, 200, 200}, "100", "100"}, // the height follows the width only
        {{0, 4}, -5, {100, 100, 200, 200}, "100", "100"},  // 0, below the smallest size
    };
    for (const Case& c : cases) {
        // Each case starts from the same 100 x 100 square; the grid is shown after the reset,
        // since its cells are loaded from the element.
        clock.m_rect = CRect(100, 100, 200, 200);
        show();
        commit(kClock, c.cell, c.value);
        EXPECT_EQ(clock.m_rect, c.after) << c.value;
        EXPECT_EQ(shown(kClock, {0, 4}), c.widthShown) << c.value;
        EXPECT_EQ(shown(kClock, {0, 5}), c.heightShown) << c.value;
    }
    // Widths and pivots: −5 is shown and stored as 0.
    show();
    // {2, 1} is the line width. A negative number is not undone like a bad size but taken as 0, in
    // the cell and in the element.
    commit(kClock, {2, 1}, -5);
    EXPECT_EQ(shown(kClock, {2, 1}), "0");
    EXPECT_EQ(clock.m_i64Param1, 0);
    // Written straight into the element, so the grid must be shown again before the paths of the
    // picture mode are valid: {2, 4} is then the minute hand's centre X.
    clock.m_uPressType = 1;
    clock.m_iMinValue = 7;
    show();
    commit(kClock, {2, 4}, -5);
    EXPECT_EQ(shown(kClock, {2, 4}), "0");
    EXPECT_EQ(clock.m_iMinValue, 0);
    // A large pivot is not cut to the screen or to 32767; 40000 is stored as typed.
    commit(kClock, {2, 8}, 40000);
    EXPECT_EQ(clock.m_i64MaxValue, 40000);
}

// Choosing a picture sets its pivot to the picture's centre: 30 x 50 gives 15, 25 and 10 x 70
// gives 5, 35. The hour picture also passes its transparent mark and colour to the clock.
TEST_F(RtcTachometerSet, TheHourPictureMayBeMarkedTransparentAndNoneClearsAPivot)
{
    const QString hour = icon(30, 50);
    const QString minute = icon(10, 70);
    markTransparent(hour, 0x40, 0x50, 0x60);
    markTransparent(minute, 0x01, 0x02, 0x03);
    for (int language : {0, 1}) {
        setLanguage(language);
        clock.m_uPressType = 1;
        clock.m_bTransBkg = 0;
        clock.m_BkgColor = 0;
        clock.m_strIcon = clock.m_strImage = QStringLiteral("None");
        show();
        // The minute picture goes first: after the hour picture the flag would be 1 already and
        // could not show that this mark is ignored.
        commit(kClock, {2, 3}, minute);
        EXPECT_EQ(clock.m_bTransBkg, 0); // only the hour picture's mark counts
        EXPECT_EQ(clock.m_iMinValue, 5);
        EXPECT_EQ(clock.m_iMaxValue, 35);
        commit(kClock, {2, 0}, hour);
        EXPECT_EQ(clock.m_strIcon, hour);
        // The clock's "True" is 1.
        EXPECT_EQ(clock.m_bTransBkg, 1);
        // The mark 0x40, 0x50, 0x60 is red, green, blue, stored with red in the lowest byte.
        EXPECT_EQ(clock.m_BkgColor, 0x605040u);
        EXPECT_EQ(shown(kClock, {1, 1}), language ? QString::fromUtf8("是") : QStringLiteral("True"));
        EXPECT_EQ(clock.m_DotWidth, 15);
        EXPECT_EQ(clock.m_DotHeight, 25);
        // Both pivot fields go back from 5 and 35 to 0 with the picture, and the cell follows.
        commit(kClock, {2, 3}, language ? QString::fromUtf8("无") : QStringLiteral("None"));
        EXPECT_EQ(clock.m_strImage, "None");
        EXPECT_EQ(clock.m_iMinValue, 0);
        EXPECT_EQ(clock.m_iMaxValue, 0);
        EXPECT_EQ(shown(kClock, {2, 5}), "0");
    }
    // A flag of −1 loads as the built "True".
    clock.m_bTransBkg = -1;
    show();
    // The loop ended in Chinese, hence the one text compared.
    EXPECT_EQ(shown(kClock, {1, 1}), QString::fromUtf8("是"));
}

} // namespace rtc_tachometer_set_test

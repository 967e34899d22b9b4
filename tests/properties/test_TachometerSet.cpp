// The Tachometer's property set on the model, with no widget: the grid of
// each style as built for the element, in both languages from one table;
// the style switches; the donut's levels and gradient; the square size
// rule; the needle and composed-frame pictures; the geometry sync of the
// pane; and the faults of damaged elements (level counts, zero divisors).
#include "GaugeTesting.h"

#include <cmath>

namespace tachometer_set_test {

using settest::Texts;

namespace {

constexpr int kTacho = kTypeTachometer;

// The gauge is changed in two ways: by writing its fields and calling show(), which loads it, and
// by a commit in a cell, which runs the edit rules. m_wVPMode picks the style and with it the
// groups, so a cell position has to be read together with the style: {3, 2} is the number of
// levels in style 1 and the foreground's transparent colour in style 4.
class TachometerSet : public settest::GaugeTest {
protected:
    void SetUp() override
    {
        settest::GaugeTest::SetUp();
        gauge.m_elementType = kTacho;
        gauge.m_rect = CRect(100, 100, 300, 300);
        // The dial's defaults are filled in after the type and the rectangle, and the mask is set
        // last, so its value stands whatever the defaults put there. With "Icon Center" the gauge
        // is kept square as it is resized; "Manual" leaves width and height free of each other.
        gauge.InitTachometerStyle0();
        gauge.m_strMask = QStringLiteral("Icon Center");
    }
    // Has to run again after a field is set by hand: the load chooses the style's grid and fills
    // its cells.
    void show() { thePane().ShowElementProperties(kTacho, &gauge); }
    // The names of the groups and of the cells in the grid, in order.
    QStringList names()
    {
        QStringList out;
        // section() with 0, 0 keeps what stands before the first " = ", or the whole line where
        // there is none, so group titles pass unchanged. The leading spaces stay and show the
        // depth: two for a cell, four for a colour under Levels.
        for (const QString& line : layout(kTacho, false))
            out << line.section(QStringLiteral(" = "), 0, 0);
        return out;
    }
    CPageElement gauge;
};

QString t(const char* s) { return QString::fromUtf8(s); }

} // namespace

TEST_F(TachometerSet, EachStyleHasItsGroupsAndCellsInBothLanguages)
{
    struct Case {
        int style;
        // The number of colour rows expected under Levels, and 0 for the styles that have none.
        int levels;
        std::vector<Texts> names;
    } cases[] = {
        {0, 0,
         {{"General", "一般"}, {"  Name", "  名称"}, {"  ID"}, {"  X"}, {"  Y"}, {"  Width", "  宽度"},
          {"  Height", "  高度"}, {"Style", "风格"}, {"  Mode", "  模式"}, {"  Direction", "  方向"},
          {"  Start Angle", "  起始角度"}, {"  Sweep Angle", "  扫描角度"}, {"Background", "背景"},
          {"  Marking&Label", "  刻度&标注"}, {"  Show Base Color", "  底色显示"}, {"  Base Color", "  底色"},
          {"  Marking Radius", "  刻度半径"}, {"  No.Of Major Marking", "  主刻度数量"},
          {"  Major Marking Width", "  主刻度宽度"}, {"  Major Marking Color", "  主刻度颜色"},
          {"  Show Label", "  标注显示"}, {"  Label Font", "  标注字体"}, {"  Label Color", "  标注颜色"},
          {"  Label Min Value", "  标注最小值"}, {"  Label Max Value", "  标注最大值"},
          {"  Show Minor Marking", "  子刻度显示"}, {"  No.Of Minor Marking", "  子刻度数量"},
          {"  Minor Marking Width", "  子刻度宽度"}, {"  Minor Marking Color", "  子刻度颜色"},
          {"Foreground", "前景"}, {"  Hands Type", "  指针类型"}, {"  Hands Color", "  指针颜色"},
          {"  Center Mark Color", "  中心点颜色"}, {"Rotation Center Point", "旋转中心点"},
          {"  Rotation Center", "  旋转中心"}, {"  Rotation Center X", "  旋转中心点X"},
          {"  Rotation Center Y", "  旋转中心点Y"}, {"Content", "内容"}, {"  VP Resource", "  VP类型"},
          {"  VP Address", "  VP地址"}, {"  Min Value", "  最小值"}, {"  Max Value", "  最大值"},
          {"Properties Control", "属性控制"}, {"  Enable VP", "  使能VP"}, {"  Base Color VP", "  底色VP"},
          {"  Hands Type VP", "  指针类型VP"}, {"  Hands Color VP", "  指针颜色VP"},
          {"  Center Mark Color VP", "  中心点颜色VP"}, {"  Major Marking Color VP", "  主刻度颜色VP"},
          {"  Minor Marking Color VP", "  子刻度颜色VP"}, {"  Label Color VP", "  标注颜色VP"},
          {"Preview", "预览"}, {"  Preview Value", "  预览值"}}},
        {1, 4,
         {{"General", "一般"}, {"  Name", "  名称"}, {"  ID"}, {"  X"}, {"  Y"}, {"  Width", "  宽度"},
          {"  Height", "  高度"}, {"Style", "风格"}, {"  Mode", "  模式"}, {"  Direction", "  方向"},
          {"  Start Angle", "  起始角度"}, {"  Sweep Angle", "  扫描角度"}, {"Background", "背景"},
          {"  Show Base Color", "  底色显示"}, {"  Base Color", "  底色"}, {"  Internal Radius", "  内环半径"},
          {"  Edge Width", "  边线宽度"}, {"Foreground", "前景"}, {"  Step Width", "  步进宽度"},
          {"  Gap Width", "  间隔宽度"}, {"  No.Of Levels", "  色阶数量"}, {"  Levels", "  色阶"},
          {"    Color 0", "    颜色 0"}, {"    Color 1", "    颜色 1"}, {"    Color 2", "    颜色 2"},
          {"    Color 3", "    颜色 3"}, {"Rotation Center Point", "旋转中心点"},
          {"  Rotation Center", "  旋转中心"}, {"  Rotation Center X", "  旋转中心点X"},
          {"  Rotation Center Y", "  旋转中心点Y"}, {"Content", "内容"}, {"  VP Resource", "  VP类型"},
          {"  VP Address", "  VP地址"}, {"  Min Value", "  最小值"}, {"  Max Value", "  最大值"},
          {"Properties Control", "属性控制"}, {"  Enable VP", "  使能VP"}, {"  Color Array VP", "  颜色组VP"},
          {"Preview", "预览"}, {"  Preview Value", "  预览值"}}},
        {2, 0,
         {{"General", "一般"}, {"  Name", "  名称"}, {"  ID"}, {"  X"}, {"  Y"}, {"  Width", "  宽度"},
          {"  Height", "  高度"}, {"Style", "风格"}, {"  Mode", "  模式"}, {"  Direction", "  方向"},
          {"  Start Angle", "  起始角度"}, {"  Sweep Angle", "  扫描角度"}, {"Foreground", "前景"},
          {"  Icon", "  图标"}, {"  Transparent", "  透明"}, {"  Transparent Color", "  透明色"},
          {"  Icon Center", "  图标中心"}, {"  Icon Center X", "  图标中心点X"}, {"  Icon Center Y", "  图标中心点Y"},
          {"Rotation Center Point", "旋转中心点"}, {"  Rotation Center", "  旋转中心"},
          {"  Rotation Center X", "  旋转中心点X"}, {"  Rotation Center Y", "  旋转中心点Y"}, {"Content", "内容"},
          {"  VP Resource", "  VP类型"}, {"  VP Address", "  VP地址"}, {"  Min Value", "  最小值"},
          {"  Max Value", "  最大值"}, {"Properties Control", "属性控制"}, {"  Enable VP", "  使能VP"},
          {"  Transparent VP", "  透明VP"}, {"  Transparent Color VP", "  透明色VP"}, {"  ICON VP", "  图标VP"},
          {"Preview", "预览"}, {"  Preview Value", "  预览值"}}},
        {4, 0,
         {{"General", "一般"}, {"  Name", "  名称"}, {"  ID"}, {"  X"}, {"  Y"}, {"  Width", "  宽度"},
          {"  Height", "  高度"}, {"Style", "风格"}, {"  Mode", "  模式"}, {"  Direction", "  方向"},
          {"  Start Angle", "  起始角度"}, {"  Sweep Angle", "  扫描角度"}, {"Background", "背景"},
          {"  Icon", "  图标"}, {"  Transparent", "  透明"}, {"  Transparent Color", "  透明色"},
          {"Foreground", "前景"}, {"  Icon", "  图标"}, {"  Transparent Mode", "  透明模式"},
          {"  Transparent Color", "  透明色"}, {"Rotation Center Point", "旋转中心点"},
          {"  Rotation Center", "  旋转中心"}, {"  Rotation Center X", "  旋转中心点X"},
          {"  Rotation Center Y", "  旋转中心点Y"}, {"Content", "内容"}, {"  VP Resource", "  VP类型"},
          {"  VP Address", "  VP地址"}, {"  Min Value", "  最小值"}, {"  Max Value", "  最大值"},
          {"Properties Control", "属性控制"}, {"  Enable VP", "  使能VP"}, {"Preview", "预览"},
          {"  Preview Value", "  预览值"}}},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            // The number in a failure is the style and then the language: 41 is style 4 in
            // Chinese.
            SCOPED_TRACE(c.style * 10 + language);
            // Writing the style straight into the field loads it without the reinitialising that a
            // choice in the Mode cell brings.
            gauge.m_wVPMode = uint16_t(c.style);
            // Styles without levels get a count of 5, which must not add rows to their grids.
            gauge.m_uValue = c.levels ? c.levels : 5;
            show();
            QStringList expected;
            for (const Texts& n : c.names)
                expected << n.In(language);
            EXPECT_EQ(names(), expected);
            EXPECT_EQ(shown(kTacho, {0, 0}), language ? t("表盘") : QStringLiteral("Tachometer"));
        }
    }
    // Style 0's spins and the dial's defaults as loaded.
    setLanguage(0);
    gauge.m_wVPMode = 0;
    show();
    EXPECT_EQ(at(kTacho, {2, 4})->GetSpinMin(), 2);
    EXPECT_EQ(at(kTacho, {2, 4})->GetSpinMax(), 200);
    EXPECT_EQ(at(kTacho, {0, 2})->GetSpinMax(), 1365);
    EXPECT_EQ(shown(kTacho, {1, 0}), "Hand");
    // Seven modes share fewer style numbers: both donuts are style 1, told apart by m_bLoop, and
    // Pseudo Icon Open is style 4 with m_nReturnFlag 2.
    EXPECT_EQ(at(kTacho, {1, 0})->GetOptions().size(), 7);
    // Style 4 shows its size only and spins its values to 32767.
    gauge.m_wVPMode = 4;
    show();
    // The width is disabled and the height has no spin, because composed frames take their size
    // from the background picture.
    EXPECT_FALSE(enabled(kTacho, {0, 4}));
    EXPECT_FALSE(at(kTacho, {0, 5})->HasSpin());
    EXPECT_EQ(at(kTacho, {5, 2})->GetSpinMax(), 32767);
    EXPECT_EQ(at(kTacho, {5, 2})->GetDescription(), "min");
}

TEST_F(TachometerSet, AnUnknownStyleShowsAnEmptyGridAndAnOldModelOffersOnlyTheFrames)
{
    // The styles end at 4. With 5 the tachometer's grid has no properties but is still the visible
    // one, so no other element's cells are shown.
    gauge.m_wVPMode = 5;
    show();
    EXPECT_EQ(thePane().GridOfKind(kTacho)->GetPropertyCount(), 0);
    EXPECT_EQ(thePane().GetVisibleGrid(), thePane().GridOfKind(kTacho));
    theApp.m_projectManager.m_config.m_strDeviceModel = QStringLiteral("LM800x480-01");
    gauge.m_wVPMode = 0;
    show();
    // The options go by the device model and not by the element: the gauge is style 0 here, yet
    // Hand is not on offer.
    EXPECT_EQ(at(kTacho, {1, 0})->GetOptions(), QStringList({"Pseudo Icon Rotation", "Pseudo Icon Open"}));
}

TEST_F(TachometerSet, MarkingAndLabelEnablesTheBackgroundRowsByTheirSwitches)
{
    // Rows of the Background group: 1 Show Base Color ... 15 Minor Marking Color.
    struct Case {
        Texts marking;
        int16_t transparent;
        // These switches are stored inverted: 1 hides. label 1 turns rows 8 to 11 off, minor 1
        // rows 13 to 15, and transparent 1 row 2, the base colour. With the marking disabled, just
        // rows 0 and 3 stay on: its own switch and the marking radius.
        int label, minor;
        std::vector<int> off;
    } cases[] = {
        {{"disable", "无效"}, 0, 0, 0, {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {{"enable", "使能"}, 0, 0, 0, {}},
        {{"enable", "使能"}, 1, 1, 0, {2, 8, 9, 10, 11}},
        {{"enable", "使能"}, 0, 0, 1, {13, 14, 15}},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            // Starts from the opposite state so that the commit is a real change; in this style
            // m_bLoop is 1 while marking is enabled. The std::string makes the comparison one of
            // characters and not of pointers.
            gauge.m_bLoop = c.marking.en == std::string("enable") ? 0 : 1;
            gauge.m_bTransBkg = c.transparent;
            gauge.m_nParam[5] = c.label;
            gauge.m_nParam[4] = c.minor;
            show();
            commit(kTacho, {2, 0}, c.marking.In(language));
            EXPECT_EQ(gauge.m_bLoop, c.marking.en == std::string("enable") ? 1 : 0);
            for (int row = 0; row < 16; ++row) {
                const bool off = std::find(c.off.begin(), c.off.end(), row) != c.off.end();
                EXPECT_EQ(enabled(kTacho, {2, row}), !off) << c.marking.en << " row " << row << " " << language;
            }
        }
    }
}

TEST_F(TachometerSet, TheDonutBuildsOneColourPerLevelAndKeepsTheCountInRange)
{
    struct Case {
        // Goes into m_bLoop: 1 is the mixed donut, which needs two colours, so unreadable text
        // falls to 2 there and to 1 for the other kind.
        int16_t mixed;
        int stored;
        const char* typed; // nullptr: the count as shown
        // Typed text is read by its leading digits and kept between the lowest count and 26: "7
        // levels" gives 7, "40" gives 26, and so does a number too large for an int. A stored -3
        // also ends at 26, while a stored 0 becomes 1.
        int levels;
    } cases[] = {
        {0, 1, nullptr, 1},  {0, 13, nullptr, 13}, {0, 26, nullptr, 26},
        // A damaged count builds 26 rows and keeps 26.
        {0, 200, nullptr, 26}, {0, -3, nullptr, 26}, {0, 0, nullptr, 1},
        {0, 4, "abc", 1},    {1, 4, "abc", 2},     {0, 4, "40", 26},
        {0, 4, "7 levels", 7}, {0, 4, "99999999999", 26},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.stored) + (c.typed ? c.typed : ""));
            gauge.m_wVPMode = 1;
            gauge.m_bLoop = c.mixed;
            gauge.m_uValue = c.stored;
            // Gives each parameter a colour of its own, so a row shows which one it reads: the
            // last of 26 rows must show 0x190000. All are filled, since a raised count uncovers
            // parameters beyond the old one.
            for (int i = 0; i < CPageElement::kParamCount; ++i)
                gauge.m_nParam[size_t(i)] = 0x10000 * i;
            show();
            if (c.typed)
                commit(kTacho, {3, 2}, QString::fromUtf8(c.typed));
            EXPECT_EQ(gauge.m_uValue, c.levels);
            CMFCPropertyGridProperty* levels = at(kTacho, {3, 3});
            ASSERT_NE(levels, nullptr);
            ASSERT_EQ(levels->GetSubItemsCount(), c.levels);
            EXPECT_EQ(shown(kTacho, {3, 2}), QString::number(c.levels));
            const QString last = (language ? t("颜色 ") : QStringLiteral("Color ")) + QString::number(c.levels - 1);
            EXPECT_EQ(levels->GetSubItem(c.levels - 1)->GetName(), last);
            EXPECT_EQ(dynamic_cast<fw::CMFCPropertyGridColorProperty*>(levels->GetSubItem(c.levels - 1))->GetColor(),
                      uint32_t(0x10000 * (c.levels - 1)));
        }
    }
    // A level's colour edited in its cell.
    gauge.m_bLoop = 0;
    gauge.m_uValue = 4;
    show();
    // The third number goes into the sub-items: group 3, cell 3, colour 2, which is stored in
    // m_nParam[2].
    commit(kTacho, {3, 3, 2}, QVariant::fromValue<uint>(0x123456));
    EXPECT_EQ(gauge.m_nParam[2], 0x123456);
}

TEST_F(TachometerSet, SwitchingStylesReinitialisesTheGaugeAndBuildsTheNewGrid)
{
    // A colour holds red in the lowest byte, so 0x0000FF splits into {255, 0, 0}.
    auto rgb = [](int32_t c) { return std::array<int, 3>{c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}; };
    for (int language : {0, 1}) {
        setLanguage(language);
        gauge.m_wVPMode = 0;
        // 200 wide but 160 high: the switch to a donut squares the gauge to the shorter side, so
        // both far edges become 100 + 160 = 260.
        gauge.m_rect = CRect(100, 100, 300, 260);
        show();
        // Hand -> Donut Discolor: square, four levels red to green.
        commit(kTacho, {1, 0}, language ? t("环形条变色") : QStringLiteral("Donut Discolor"));
        EXPECT_EQ(gauge.m_wVPMode, 1);
        EXPECT_EQ(gauge.m_rect, CRect(100, 100, 260, 260));
        ASSERT_EQ(gauge.m_uValue, 4);
        EXPECT_EQ(rgb(gauge.m_nParam[0]), (std::array<int, 3>{255, 0, 0}));
        // Four levels leave three steps of 255 / 3 = 85: red falls 255, 170, 85, 0 while green
        // rises by the same amounts.
        EXPECT_EQ(rgb(gauge.m_nParam[1]), (std::array<int, 3>{170, 85, 0}));
        EXPECT_EQ(rgb(gauge.m_nParam[2]), (std::array<int, 3>{85, 170, 0}));
        EXPECT_EQ(rgb(gauge.m_nParam[3]), (std::array<int, 3>{0, 255, 0}));
        ASSERT_EQ(at(kTacho, {3, 3})->GetSubItemsCount(), 4);
        EXPECT_EQ(shown(kTacho, {1, 0}), language ? t("环形条变色") : QStringLiteral("Donut Discolor"));
        // Discolor -> Mix: the first colour and the last level's.
        commit(kTacho, {1, 0}, language ? t("环形条混色") : QStringLiteral("Donut Mix Color"));
        EXPECT_EQ(gauge.m_uValue, 2);
        EXPECT_EQ(gauge.m_bLoop, 1);
        // The second colour comes from the fourth level, full green, and not from the {170, 85, 0}
        // that stood at index 1.
        EXPECT_EQ(rgb(gauge.m_nParam[1]), (std::array<int, 3>{0, 255, 0}));
        EXPECT_EQ(at(kTacho, {3, 3})->GetSubItemsCount(), 2);
        // -> Pseudo Icon Open, and from there back to Hand.
        commit(kTacho, {1, 0}, language ? t("预合图标开口") : QStringLiteral("Pseudo Icon Open"));
        EXPECT_EQ(gauge.m_wVPMode, 4);
        EXPECT_EQ(gauge.m_nReturnFlag, 2);
        // In style 4 this field holds the foreground's transparent mode, as the Lighten and Normal
        // commits further down show.
        EXPECT_EQ(gauge.m_strDateFormat, "Normal");
        EXPECT_EQ(shown(kTacho, {1, 0}), language ? t("预合图标开口") : QStringLiteral("Pseudo Icon Open"));
        commit(kTacho, {1, 0}, language ? t("指针表盘") : QStringLiteral("Hand"));
        EXPECT_EQ(gauge.m_wVPMode, 0);
        EXPECT_EQ(at(kTacho, {2, 0})->GetName(), language ? t("刻度&标注") : QStringLiteral("Marking&Label"));
        // The switch is one undo step.
        undo.clear();
        commit(kTacho, {1, 0}, language ? t("图标开口") : QStringLiteral("Icon Open"));
        EXPECT_EQ(gauge.m_wVPMode, 3);
        EXPECT_EQ(undo.size(), 1u);
    }
}

TEST_F(TachometerSet, ADrawnGaugeStaysSquareAndOnTheScreen)
{
    struct Case {
        const char* mask;
        CRect start;
        std::initializer_list<int> cell;
        int value;
        // The screen is 1024 by 600. From left 900 a width of 500 is cut to 124, and the tied
        // height gives 100 + 124 = 224. From top 500 just 100 is left below, so the square shrinks
        // to 100 both ways. "Manual" cuts the edited side alone: 124 wide, still 50 high.
        CRect after;
    } cases[] = {
        {"Icon Center", {900, 100, 950, 150}, {0, 4}, 500, {900, 100, 1024, 224}},
        {"Icon Center", {900, 500, 950, 550}, {0, 4}, 500, {900, 500, 1000, 600}},
        {"Manual", {900, 100, 950, 150}, {0, 4}, 500, {900, 100, 1024, 150}},
        {"Icon Center", {100, 400, 150, 450}, {0, 5}, 500, {100, 400, 300, 600}},
        {"Manual", {100, 400, 150, 450}, {0, 5}, 500, {100, 400, 150, 600}},
    };
    for (const Case& c : cases) {
        gauge.m_wVPMode = 0;
        gauge.m_strMask = QString::fromUtf8(c.mask);
        gauge.m_rect = c.start;
        // The marking radius as a share of the dial radius, which is half the width: a width of
        // 124 gives 62 and then 31.
        gauge.m_fRadiusRatio = 0.5f;
        show();
        commit(kTacho, c.cell, c.value);
        EXPECT_EQ(gauge.m_rect, c.after) << c.mask;
        EXPECT_EQ(shown(kTacho, {0, 4}), QString::number(c.after.Width()));
        EXPECT_EQ(shown(kTacho, {0, 5}), QString::number(c.after.Height()));
        // The radii follow the new width.
        EXPECT_EQ(gauge.m_i64Param1, c.after.Width() / 2);
        EXPECT_EQ(shown(kTacho, {2, 3}), QString::number(gauge.m_i64Param2));
    }
}

TEST_F(TachometerSet, TheNeedlePictureSetsBothCentresAndTheSizeOnTheScreen)
{
    const QString needle = icon(64, 200);
    gauge.m_wVPMode = 2;
    // So near the lower right corner that a 64 by 200 picture does not fit: 1000 + 64 passes 1024,
    // so left becomes 960, and 500 + 200 passes 600, so top becomes 400.
    gauge.m_rect = CRect(1000, 500, 1010, 510);
    show();
    commit(kTacho, {2, 0}, needle);
    EXPECT_EQ(gauge.m_strIcon, needle);
    // Half of 64 and half of 200, written as both the icon's centre and the rotation centre.
    EXPECT_EQ(gauge.m_i64Param1, 32);
    EXPECT_EQ(gauge.m_i64Param2, 100);
    EXPECT_EQ(gauge.m_DotWidth, 32);
    EXPECT_EQ(gauge.m_DotHeight, 100);
    EXPECT_EQ(gauge.m_rect, CRect(960, 400, 1024, 600));
    EXPECT_EQ(shown(kTacho, {2, 4}), "32");
    EXPECT_EQ(shown(kTacho, {3, 2}), "100");
    // "None" leaves the centres and the size.
    commit(kTacho, {2, 0}, QStringLiteral("None"));
    EXPECT_EQ(gauge.m_strIcon, "None");
    EXPECT_EQ(gauge.m_rect, CRect(960, 400, 1024, 600));
    // Style 3: the icon centre follows the rotation centre and is not edited.
    gauge.m_wVPMode = 3;
    gauge.m_strMask = QStringLiteral("Manual");
    show();
    // The cells are disabled even with "Manual", since in this style the icon centre copies the
    // rotation centre: 40 entered in {3, 1} appears in {2, 4}.
    EXPECT_FALSE(enabled(kTacho, {2, 3}));
    EXPECT_FALSE(enabled(kTacho, {2, 4}));
    commit(kTacho, {3, 1}, 40);
    EXPECT_EQ(gauge.m_i64Param1, 40);
    EXPECT_EQ(shown(kTacho, {2, 4}), "40");
}

TEST_F(TachometerSet, AMarkedNeedleIsTransparentWithTheStylesOwnTrue)
{
    const QString needle = icon(20, 40);
    markTransparent(needle, 0x11, 0x22, 0x33);
    for (int language : {0, 1}) {
        setLanguage(language);
        gauge.m_wVPMode = 2;
        // The first pass leaves the needle and the flag set, so both are cleared to make the
        // second language prove the same change.
        gauge.m_bTransBkg = 0;
        gauge.m_strIcon = QStringLiteral("None");
        show();
        commit(kTacho, {2, 0}, needle);
        // Styles 2 and 3 keep "True" as 1; the check alone would write −1.
        EXPECT_EQ(gauge.m_bTransBkg, 1);
        // Red 0x11 is the lowest byte and blue 0x33 the highest, hence 0x332211.
        EXPECT_EQ(gauge.m_BkgColor, 0x332211u);
        show();
        EXPECT_EQ(shown(kTacho, {2, 1}), language ? t("是") : QStringLiteral("True"));
    }
}

TEST_F(TachometerSet, TheFramesNeedPicturesOfOneSizeAndASpanOfAtMost180)
{
    const QString big = icon(100, 100);
    const QString small = icon(80, 80);
    // A second picture with the size of small, so that the match is one of sizes and not of names.
    const QString same = icon(80, 80);
    for (int language : {0, 1}) {
        setLanguage(language);
        gauge.m_wVPMode = 4;
        gauge.m_strIcon = QStringLiteral("None");
        gauge.m_strTitle = QStringLiteral("None");
        gauge.m_rect = CRect(10, 10, 50, 50);
        show();
        // The foreground goes into m_strTitle and the background into m_strIcon. With small chosen
        // first, the 100 by 100 background has something to clash with: it is refused, the field
        // and the cell return to None, one warning line is written and the rectangle is left
        // alone.
        commit(kTacho, {3, 0}, small);
        EXPECT_EQ(gauge.m_strTitle, small);
        EXPECT_EQ(gauge.m_rect, CRect(10, 10, 50, 50)); // the foreground never sizes
        lines.clear();
        commit(kTacho, {2, 0}, big);
        EXPECT_EQ(gauge.m_strIcon, "None");
        EXPECT_EQ(shown(kTacho, {2, 0}), language ? t("无") : QStringLiteral("None"));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0], language ? t("警告:前景和背景图标的大小必须相同!")
                                     : QStringLiteral("WARNING:Foreground and background icons must be the same size!"));
        EXPECT_EQ(gauge.m_rect, CRect(10, 10, 50, 50));
        commit(kTacho, {2, 0}, same);
        EXPECT_EQ(gauge.m_strIcon, same);
        EXPECT_EQ(gauge.m_rect, CRect(10, 10, 90, 90));
        EXPECT_EQ(gauge.m_DotWidth, 40);
        commit(kTacho, {3, 0}, language ? t("无") : QStringLiteral("None"));
        EXPECT_EQ(gauge.m_strTitle, "None");
    }
    struct Range {
        std::initializer_list<int> cell;
        int min, max, value;
        // The edited value wins and the other gives way: a minimum of 50 pulls the maximum to 50 +
        // 180 = 230, and a maximum of 10 pushes the minimum to 9. At the ends of 0 to 9999 room is
        // kept for the other value: 20000 gives 9998 and 9999, -7 gives 0 and 1.
        int minAfter, maxAfter;
    } ranges[] = {
        {{5, 2}, 0, 400, 50, 50, 230},
        {{5, 3}, 50, 100, 10, 9, 10},
        {{5, 2}, 0, 100, 20000, 9998, 9999},
        {{5, 3}, 0, 100, -7, 0, 1},
    };
    for (const Range& r : ranges) {
        gauge.m_i64MinValue = r.min;
        gauge.m_i64MaxValue = r.max;
        show();
        commit(kTacho, r.cell, r.value);
        EXPECT_EQ(gauge.m_i64MinValue, r.minAfter) << r.value;
        EXPECT_EQ(gauge.m_i64MaxValue, r.maxAfter) << r.value;
        EXPECT_EQ(shown(kTacho, {5, 2}), QString::number(r.minAfter));
        EXPECT_EQ(shown(kTacho, {5, 3}), QString::number(r.maxAfter));
    }
    // Blend: only "Normal" uses the foreground key colour.
    show();
    commit(kTacho, {3, 1}, QStringLiteral("Lighten"));
    EXPECT_EQ(gauge.m_strDateFormat, "Lighten");
    EXPECT_FALSE(enabled(kTacho, {3, 2}));
    commit(kTacho, {3, 1}, QStringLiteral("Normal"));
    EXPECT_TRUE(enabled(kTacho, {3, 2}));
}

// The "Enable VP" of every style takes a typed hex-form VP as it stands
// and warns of one outside the VP areas.
TEST_F(TachometerSet, EveryStylesEnableVpWarnsOfAVpOutsideTheAreas)
{
    const QString noArea = QStringLiteral("WARNING:The VP 0x999998 lies in no VP area");
    const QString offStep = QStringLiteral("WARNING:The VP 0x080003 is off the step of its area");
    struct Case {
        int style;
        // Style 2 has no Background group, so its Properties Control is group 5 where the other
        // styles here have 6; the name check below guards these indices.
        std::initializer_list<int> cell;
        const char* typed;
        // Points at the expected start of the warning; nullptr expects that no line is written, as
        // for 0x080010 and for None.
        const QString* line;
    } cases[] = {
        {0, {6, 0}, "0x999998", &noArea}, {1, {6, 0}, "0x999998", &noArea}, {2, {5, 0}, "0x999998", &noArea},
        {4, {6, 0}, "0x999998", &noArea}, {4, {6, 0}, "0x080003", &offStep}, {4, {6, 0}, "0x080010", nullptr},
        {4, {6, 0}, "None", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " " + c.typed);
        gauge.m_wVPMode = uint16_t(c.style);
        gauge.m_uValue = 2;
        // Without this, the VP typed in the case before would still be loaded and the check for
        // None would fail.
        gauge.m_strAddressEnableVP = QStringLiteral("None");
        show();
        ASSERT_NE(at(kTacho, c.cell), nullptr);
        ASSERT_EQ(at(kTacho, c.cell)->GetName(), "Enable VP");
        ASSERT_EQ(shown(kTacho, c.cell), "None");
        lines.clear();
        commit(kTacho, c.cell, QString::fromLatin1(c.typed));
        // The warning does not hold the edit back: even 0x999998 is stored as typed.
        EXPECT_EQ(gauge.m_strAddressEnableVP, c.typed);
        ASSERT_EQ(lines.size(), c.line ? 1 : 0) << lines.join('\n').toStdString();
        if (c.line) {
            EXPECT_TRUE(lines[0].startsWith(*c.line)) << lines[0].toStdString();
        }
        show();
        EXPECT_EQ(shown(kTacho, c.cell), c.typed) << "shown again as the element holds it";
    }
}

TEST_F(TachometerSet, NegativeNumbersAndOtherCorrections)
{
    struct Case {
        int style;
        std::initializer_list<int> cell;
        QVariant value;
        const char* shownAfter;
        // The field names are close but apart: m_iMinValue and m_iMaxValue hold the start and
        // sweep angles, m_i64MinValue and m_i64MaxValue the value range. Angles are corrected, -5
        // to 0 and a sweep of 0 to 1, whereas style 0 takes -5 as the minimum and -9 as the
        // maximum unchanged. The preview is held to the maximum and stored in m_elementName.
        std::function<bool(const CPageElement&)> stored;
    } cases[] = {
        {0, {1, 2}, -5, "0", [](const CPageElement& e) { return e.m_iMinValue == 0; }},
        {0, {5, 2}, -5, "-5", [](const CPageElement& e) { return e.m_i64MinValue == -5; }},
        {0, {1, 3}, 0, "1", [](const CPageElement& e) { return e.m_iMaxValue == 1; }},
        {1, {3, 0}, 500, "360", [](const CPageElement& e) { return e.m_ColorGap == 360; }},
        {1, {2, 2}, 0, "1", [](const CPageElement& e) { return e.m_i64Param1 == 1; }},
        {1, {2, 2}, 9999, "100", [](const CPageElement& e) { return e.m_i64Param1 == 100; }},
        {0, {7, 0}, 500, "100", [](const CPageElement& e) { return e.m_elementName == "100"; }},
        {0, {5, 3}, -9, "-9", [](const CPageElement& e) { return e.m_i64MaxValue == -9; }},
    };
    for (const Case& c : cases) {
        gauge.m_wVPMode = uint16_t(c.style);
        // The fields the cases lean on are set again before each load, since an edit leaves its
        // value behind: the preview's 500 becomes 100 because the maximum is 100.
        gauge.m_uValue = 2;
        gauge.m_bLoop = 1;
        gauge.m_i64MinValue = 0;
        gauge.m_i64MaxValue = 100;
        gauge.m_i64Param1 = 50;
        gauge.m_i64Param2 = 100;
        show();
        commit(kTacho, c.cell, c.value);
        EXPECT_EQ(shown(kTacho, c.cell), c.shownAfter) << c.value.toInt();
        EXPECT_TRUE(c.stored(gauge)) << c.value.toInt();
    }
    // A stored sweep of 0 is shown and kept as 1, as the show's change.
    gauge.m_wVPMode = 0;
    gauge.m_iMaxValue = 0;
    // The list is emptied before the load and not after it, because here the load's own change is
    // what is counted.
    undo.clear();
    show();
    EXPECT_EQ(gauge.m_iMaxValue, 1);
    EXPECT_EQ(undo.size(), 1u);
}

TEST_F(TachometerSet, ZeroDivisorsFromADamagedGaugeLeaveTheRatios)
{
    gauge.m_wVPMode = 0;
    gauge.m_rect = CRect(10, 10, 11, 11); // width and height 1
    gauge.m_i64Param1 = 0;                // dial radius 0
    gauge.m_fRadiusRatio = 0.75f;
    gauge.m_fPivotXRatio = 0.5f;
    gauge.m_fPivotYRatio = 0.25f;
    show();
    // Editing the start angle also recalculates the ratios from the sizes. With a width and height
    // of 1 and a dial radius of 0 the divisors are 0, so each ratio keeps its value.
    commit(kTacho, {1, 2}, 30);
    EXPECT_EQ(gauge.m_fRadiusRatio, 0.75f);
    EXPECT_EQ(gauge.m_fPivotXRatio, 0.5f);
    EXPECT_EQ(gauge.m_fPivotYRatio, 0.25f);
    // A sound gauge takes its ratios from its sizes.
    gauge.m_rect = CRect(0, 0, 101, 101);
    gauge.m_i64Param1 = 50;
    gauge.m_i64Param2 = 25;
    gauge.m_DotWidth = 50;
    gauge.m_DotHeight = 25;
    show();
    commit(kTacho, {1, 2}, 31);
    // 25 / 50 for the radii. The centre is divided by the width or height less one, 50 / 100 and
    // 25 / 100, which is why the rectangle is 101 on a side.
    EXPECT_FLOAT_EQ(gauge.m_fRadiusRatio, 0.5f);
    EXPECT_FLOAT_EQ(gauge.m_fPivotXRatio, 0.5f);
    EXPECT_FLOAT_EQ(gauge.m_fPivotYRatio, 0.25f);
}

TEST_F(TachometerSet, AResizeOnTheCanvasScalesTheRadiiAndCentreInTheGrid)
{
    gauge.m_wVPMode = 0;
    gauge.m_rect = CRect(0, 0, 200, 200);
    gauge.m_fRadiusRatio = 0.5f;
    gauge.m_fPivotXRatio = 0.5f;
    gauge.m_fPivotYRatio = 0.5f;
    show();
    // Set without telling the pane, as a resize on the canvas would be; the sync then has to bring
    // the cells up to date without a new show().
    gauge.m_rect = CRect(0, 0, 100, 100);
    thePane().SyncElementGeometry(&gauge, kTacho);
    EXPECT_EQ(shown(kTacho, {0, 4}), "100");
    EXPECT_EQ(gauge.m_i64Param1, 50);
    // Half of 100 gives the dial radius 50, and the ratio 0.5 of that gives the marking radius 25.
    EXPECT_EQ(shown(kTacho, {2, 3}), "25");
    EXPECT_EQ(shown(kTacho, {4, 1}), "50");
    EXPECT_EQ(shown(kTacho, {4, 2}), "50");
    // With a given centre nothing but the geometry follows.
    gauge.m_strMask = QStringLiteral("Manual");
    gauge.m_rect = CRect(0, 0, 300, 300);
    thePane().SyncElementGeometry(&gauge, kTacho);
    EXPECT_EQ(shown(kTacho, {0, 4}), "300");
    // Stays at 50 and does not become half of 300: with a given centre the dial radius is kept
    // too.
    EXPECT_EQ(gauge.m_i64Param1, 50);
}

TEST_F(TachometerSet, SpinsAndOptionsAsTheStylesTableThem)
{
    struct Spin {
        int style;
        std::initializer_list<int> cell;
        // The limits belong to the spin buttons; what a commit accepts can be narrower. Step Width
        // in style 1 spins to 32767, but a typed 500 was stored as 360 in the corrections above.
        int min, max;
    } spins[] = {
        {0, {0, 1}, 0, 7},           {0, {1, 2}, 0, 360},          {0, {1, 3}, 0, 360},
        {0, {2, 3}, 1, 32767},       {0, {2, 4}, 2, 200},          {0, {2, 5}, 1, 10},
        {0, {2, 10}, 0, 65535},      {0, {2, 11}, 0, 65535},       {0, {2, 13}, 2, 50},
        {0, {2, 14}, 1, 10},         {0, {4, 1}, 0, 32767},        {0, {5, 2}, -2147483647, 2147483647},
        {0, {7, 0}, -2147483647, 2147483647},
        {1, {2, 2}, 1, 32767},       {1, {2, 3}, 0, 32767},        {1, {3, 0}, 1, 32767},
        {1, {3, 1}, 0, 32767},       {2, {2, 4}, 0, 32767},        {2, {2, 5}, 0, 32767},
        {4, {0, 2}, 0, 1366},        {4, {7, 0}, 0, 32767},
    };
    for (const Spin& s : spins) {
        gauge.m_wVPMode = uint16_t(s.style);
        show();
        // The pointer is fetched after each load, since the load of another style builds other
        // cells.
        CMFCPropertyGridProperty* p = at(kTacho, s.cell);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->HasSpin()) << p->GetName().toStdString();
        EXPECT_EQ(p->GetSpinMin(), s.min) << p->GetName().toStdString();
        EXPECT_EQ(p->GetSpinMax(), s.max) << p->GetName().toStdString();
    }
    gauge.m_wVPMode = 1;
    show();
    EXPECT_FALSE(at(kTacho, {3, 2})->HasSpin()) << "No.Of Levels is typed";

    struct Options {
        int style;
        std::initializer_list<int> cell;
        // The options in grid order, joined with "|"; one text alone stands for both languages, as
        // with the VP types.
        Texts options;
    } lists[] = {
        {0, {1, 1}, {"Clockwise|Counterclockwise", "顺时针|逆时针"}},
        {0, {2, 0}, {"enable|disable", "使能|无效"}},
        {0, {2, 1}, {"True|False", "是|否"}},
        {0, {3, 0}, {"Line|Quadrangle|Trangle", "直线|四边形|三角形"}},
        {0, {4, 0}, {"Auto|Advance", "自动|高级"}},
        {0, {5, 0}, {"VP_N16|VP_N32|VP_REG"}},
        {2, {2, 3}, {"Auto|Advance", "自动|高级"}},
        {4, {2, 1}, {"True|False|True(Auto)", "是|否|自动"}},
        {4, {3, 1}, {"Normal|Lighten|Darken", "正常|变亮|变暗"}},
        {0, {1, 0},
         {"Hand|Donut Mix Color|Donut Discolor|Icon Rotation|Icon Open|Pseudo Icon Rotation|Pseudo Icon Open",
          "指针表盘|环形条混色|环形条变色|图标旋转|图标开口|预合图标旋转|预合图标开口"}},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Options& o : lists) {
            gauge.m_wVPMode = uint16_t(o.style);
            show();
            CMFCPropertyGridProperty* p = at(kTacho, o.cell);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->GetOptions().join(QLatin1Char('|')), o.options.In(language)) << p->GetName().toStdString();
            EXPECT_FALSE(p->IsAllowEdit()) << p->GetName().toStdString();
        }
    }
    // VP cells and pictures may be typed.
    gauge.m_wVPMode = 2;
    show();
    EXPECT_TRUE(at(kTacho, {2, 0})->IsAllowEdit());
    EXPECT_TRUE(at(kTacho, {4, 1})->IsAllowEdit());
    EXPECT_TRUE(at(kTacho, {5, 3})->IsAllowEdit());
}

} // namespace tachometer_set_test

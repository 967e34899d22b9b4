// The property sets of the display kinds Animation (105), Progress Bar
// (120), Bitmap (107), Draw Pad (118) and Graph (109) on the model, with no
// widget: each grid as built and labelled, then one table of edits per
// kind run in English and in Chinese.
#include "PropertySetTesting.h"

#include "canvas/CWorkArea.h"
#include "project/CDeviceModelTable.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace display_element_sets_test {

using settest::Texts;

namespace {

// Checks the property grids of five display kinds by loading an element into the pane, committing
// one cell at a time and comparing the element, the cells, the output lines and the undo list with
// a table. The first test compares freshly built grids as text; the later ones go through show()
// and commit(). Cells are addressed by group and item index, so the layouts of the first test are
// also the key to the paths used below. Project tables, model and screen size are global in theApp
// and decide many results, so a test sets them before it loads an element.
constexpr int kAnimation = 105;
constexpr int kBitmap = 107;
constexpr int kGraph = 109;
constexpr int kDrawPad = 118;
constexpr int kProgressBar = 120;

// These are compared as whole lines, prefix included, so a reworded message of the program has to
// be changed here in the same language.
const Texts kFailed{"ERROR:Failed!", "错误:失败!"};
const Texts kTooLarge{"WARNING:Value is too large", "警告:值太大"};
const Texts kIdRange{"WARNING:ID range( 0 - 7 )", "错误:ID范围(0-7)"};

class DisplaySets : public settest::SetTest {
protected:
    // The model is set because the Graph's cells depend on it: the G16INTER models get a Spacing
    // cell and this one does not.
    void SetUp() override
    {
        settest::SetTest::SetUp();
        theApp.m_projectManager.m_config.m_strDeviceModel = QStringLiteral("LM480x272-01");
    }
    // theApp outlives the fixture, so animations, icons or a model left here would be seen by the
    // next test. They are cleared before the base takes down its own part.
    void TearDown() override
    {
        CProjectManager& project = theApp.m_projectManager;
        project.m_animationTable.RemoveAll();
        project.m_iconTable.RemoveAll();
        project.m_config.m_strDeviceModel.clear();
        settest::SetTest::TearDown();
    }
    // The kind is written into the element as well as given to the pane. The pane then edits `e`
    // itself, so `e` has to live until the last commit made on it.
    void show(int kind, CPageElement& e)
    {
        e.m_elementType = kind;
        thePane().ShowElementProperties(kind, &e);
    }
    // A project folder for pictures and animations, gone with the test.
    void useProjectFolder()
    {
        // The location and the folder name are set before the two directories are asked for, so
        // that these are made for this project. A failed ASSERT leaves only this helper, not the
        // test that called it.
        CProjectManager& project = theApp.m_projectManager;
        project.m_strLocation = folder.path();
        project.m_strWorkFolderName = QStringLiteral("Demo_1.tmp");
        ASSERT_TRUE(QDir().mkpath(project.GetIconsDir()));
        ASSERT_TRUE(QDir().mkpath(project.GetAnimationsDir()));
    }
    // An icon of the project's icon table of the size; its entry name.
    QString addIcon(QSize size)
    {
        CProjectManager& project = theApp.m_projectManager;
        // The counter gives each source picture its own file name, so a second icon does not
        // overwrite the first one's file.
        const QString source = folder.file(QStringLiteral("icon%1.png").arg(++icons));
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        // EXPECT and not ASSERT: ASSERT returns without a value and so cannot be used in a
        // function that has a result.
        EXPECT_TRUE(picture.save(source));
        const int id = project.m_iconTable.AddImage(source);
        EXPECT_GE(id, 0);
        lastIcon = id;
        return project.m_iconTable.GetEntryNameById(id);
    }
    // An animation of the size; its name.
    QString addAnimation(int width, int height)
    {
        CProjectManager& project = theApp.m_projectManager;
        const int id = project.m_animationTable.CreateAnimation();
        EXPECT_GE(id, 0);
        // The new animation is taken from the end of the list and given its size directly, with no
        // frame loaded; the size is what the tests need, since choosing an animation resizes the
        // element to it.
        CAniPackage* a = project.m_animationTable.GetList().last();
        a->m_nWidth = width;
        a->m_nHeight = height;
        return a->GetName();
    }
    testsupport::TempFolder folder;
    int icons = 0;
    // The id of the latest icon, -1 before the first. addIcon() returns only the entry name, while
    // the icon's file name is looked up by id.
    int lastIcon = -1;
};

QString zh(const char* text) { return QString::fromUtf8(text); }
// The text of the language.
QString both(const char* en, const char* zh, int language) { return Texts{en, zh}.In(language); }

} // namespace

// ---- The grids as built and labelled ----

TEST_F(DisplaySets, TheGridsHaveTheirGroupsCellsAndOptionsInBothLanguages)
{
    // In a layout a group stands at the margin and its cells are indented, as name = value, with
    // "(off)" for a disabled cell and the options in brackets. No element is loaded yet, so these
    // are the builder's own values: one may be missing from its options, as VP_STR beside
    // [VP_N16], and a value such as False stays English in the Chinese grid.
    struct Case {
        int kind;
        int language;
        QStringList layout;
    } cases[] = {
        {kAnimation, 0,
         {"General", "  Name = Animation (off)", "  ID = 0", "  X = 0", "  Y = 0", "  Width = 0 (off)",
          "  Height = 0 (off)", "Style", "  Transparent = False [True|False]", "  Transparent Color = 255, 255, 255",
          "Format", "  Loop-Play = False [True|False]", "  Play Speed = 100", "Content", "  Animation = None [None]",
          "Properties Control", "  Enable VP = None [None]", "  Animation VP = None [None]",
          "  Transparent Color VP = None [None]", "  Transparent VP = None [None]"}},
        {kAnimation, 1,
         {"一般", "  名称 = 动画 (off)", "  ID = 0", "  X = 0", "  Y = 0", "  宽度 = 0 (off)", "  高度 = 0 (off)", "风格",
          "  透明 = False [是|否]", "  透明色 = 255, 255, 255", "格式", "  循环播放 = False [是|否]",
          "  播放速度 = 100", "内容", "  动画 = None [None]", "属性控制", "  使能VP = None [None]",
          "  动画VP = None [None]", "  透明色VP = None [None]", "  透明VP = None [None]"}},
        {kProgressBar, 0,
         {"General", "  Name = Progress Bar (off)", "  ID = 0", "  X = 0", "  Y = 0", "  Width = 0", "  Height = 0",
          "Style", "  Mode = Horizontal:Left to Right [Color Mode|Icon Mode|Fill Icon Mode]",
          "  Direction = Horizontal:Left to Right [L->R|R->L|Up->Dn|Dn->Up]", "  Forecolor1 = 255, 255, 255",
          "  Forecolor2 = 255, 255, 255", "  Transparent = False [True|False]",
          "  Gap/Transparent Color = 255, 255, 255", "  Gap Width = 0", "  Step Width = 1", "Content",
          "  VP Resource = VP_STR [VP_N16|VP_N32|VP_REG]", "  VP Address = None [None]", "  Icon = None [None]",
          "  Min Value = 0", "  Max Value = 0", "Properties Control", "  Enable VP = None [None]",
          "  Forecolor1 VP = None [None]", "  Forecolor2 VP = None [None]", "  ICON VP = None [None]",
          "  Transparent Color VP = None [None]", "  Transparent VP = None [None]", "Preview", "  Preview Value = 0"}},
        {kProgressBar, 1,
         {"一般", "  名称 = 进度条 (off)", "  ID = 0", "  X = 0", "  Y = 0", "  宽度 = 0", "  高度 = 0", "风格",
          "  模式 = Horizontal:Left to Right [颜色模式|图标模式|图标填充模式]",
          "  方向 = Horizontal:Left to Right [从左到右|从右到左|从上到下|从下到上]", "  前景色1 = 255, 255, 255",
          "  前景色2 = 255, 255, 255", "  透明 = False [是|否]", "  间隔/透明色 = 255, 255, 255", "  间隔宽度 = 0",
          "  步进宽度 = 1", "内容", "  VP类型 = VP_STR [VP_N16|VP_N32|VP_REG]", "  VP地址 = None [None]",
          "  图标 = None [None]", "  最小值 = 0", "  最大值 = 0", "属性控制", "  使能VP = None [None]",
          "  前景色1 VP = None [None]", "  前景色2 VP = None [None]", "  图标VP = None [None]",
          "  透明色VP = None [None]", "  透明VP = None [None]", "预览", "  预览值 = 0"}},
        {kBitmap, 0,
         {"General", "  Name = Bitmap (off)", "  ID = 0", "  X = 0", "  Y = 0", "  Width = 0 (off)",
          "  Height = 0 (off)", "Style", "  Foreground Color(1) = 0, 0, 0", "  Background Color(0) = 255, 255, 255",
          "  Show Type = Show All [Show All|Foreground Color(1)|Background Color(0)]", "Content",
          "  VP Bitmap = None [None]", "Properties Control", "  Enable VP = None [None]",
          "  Foreground Color VP = None [None]", "  Background Color VP = None [None]",
          "  Show Type VP = None [None]"}},
        {kBitmap, 1,
         {"一般", "  名称 = 位图 (off)", "  ID = 0", "  X = 0", "  Y = 0", "  宽度 = 0 (off)", "  高度 = 0 (off)", "风格",
          "  前景色(1) = 0, 0, 0", "  背景色(0) = 255, 255, 255",
          "  显示方式 = Show All [全部显示|前景色(1)|背景色(0)]", "内容", "  位图VP = None [None]", "属性控制",
          "  使能VP = None [None]", "  前景色VP = None [None]", "  背景色VP = None [None]",
          "  显示方式VP = None [None]"}},
        {kDrawPad, 0,
         {"General", "  Name = Draw Pad (off)", "  ID = 0", "  X = 0", "  Y = 0", "  Width = 0", "  Height = 0",
          "Content", "  VP Resource = VP_STR [VP_N16]", "  VP Address = None [None]", "Properties Control",
          "  Enable VP = None [None]"}},
        {kDrawPad, 1,
         {"一般", "  名称 = 绘图板 (off)", "  ID = 0", "  X = 0", "  Y = 0", "  宽度 = 0", "  高度 = 0", "内容",
          "  VP类型 = VP_STR [VP_N16]", "  VP地址 = None [None]", "属性控制", "  使能VP = None [None]"}},
        {kGraph, 0,
         {"General", "  Name = Graph (off)", "  ID = 0", "  X = 0", "  Y = 0", "  Width = 0 (off)", "  Height = 0",
          "Style", "  Foreground Color = 0, 0, 0", "Format",
          "  Plot Type = 1 pixel [Dot|Line|Area|Top Fill|Bottom Fill]",
          "  Dot Width = 1 pixel [1 pixel|2 pixel|3 pixel|4 pixel]",
          "  Dot Height = 1 pixel [1 pixel|2 pixel|3 pixel|4 pixel]", "Content", "  VP Graph = None [None]",
          "  Min Value = 0", "  Max Value = 0", "Properties Control", "  Enable VP = None [None]",
          "  Foreground Color VP = None [None]", "  Ymin VP = None [None]", "  Ymax VP = None [None]",
          "  Ruler1 VP = None [None]", "  Ruler2 VP = None [None]"}},
        {kGraph, 1,
         {"一般", "  名称 = 曲线 (off)", "  ID = 0", "  X = 0", "  Y = 0", "  宽度 = 0 (off)", "  高度 = 0", "风格",
          "  前景色 = 0, 0, 0", "格式", "  绘图类型 = 1 pixel [点|折线|区域|顶部填充|底部填充]",
          "  点宽 = 1 pixel [1 pixel|2 pixel|3 pixel|4 pixel]", "  点高 = 1 pixel [1 pixel|2 pixel|3 pixel|4 pixel]",
          "内容", "  曲线VP = None [None]", "  最小值 = 0", "  最大值 = 0", "属性控制", "  使能VP = None [None]",
          "  前景色VP = None [None]", "  Y最小值VP = None [None]", "  Y最大值VP = None [None]",
          "  标尺1 VP = None [None]", "  标尺2 VP = None [None]"}},
    };
    for (const Case& c : cases) {
        setLanguage(c.language);
        // Drops the pane after the language is set, so the next grid is built anew with labels in
        // that language. The range checks after the loop read the pane of the last turn.
        pane.reset();
        EXPECT_EQ(layout(c.kind), c.layout) << c.kind << " " << c.language;
    }
    // The ranges the builders give.
    EXPECT_EQ(at(kAnimation, {0, 1})->GetSpinMax(), 7);
    // The same bounds hold for a committed value: the animation edits below expect 50 to become
    // 100 and 5000 to become 2000.
    EXPECT_EQ(at(kAnimation, {2, 1})->GetSpinMin(), 100);
    EXPECT_EQ(at(kAnimation, {2, 1})->GetSpinMax(), 2000);
    // The width of an animation comes from the chosen animation, so its cell is disabled and has
    // no spin.
    EXPECT_FALSE(at(kAnimation, {0, 4})->HasSpin());
    EXPECT_EQ(at(kProgressBar, {0, 1})->GetSpinMax(), 31);
    EXPECT_EQ(at(kProgressBar, {0, 4})->GetSpinMin(), 1);
    // The spin allows the largest 32-bit value whatever the VP. The lower cap of a 16-bit VP,
    // 65535, is applied when a value is committed.
    EXPECT_EQ(at(kProgressBar, {2, 4})->GetSpinMax(), 2147483647);
    // The Draw Pad table below relies on this minimum: a width of 9 leaves the rectangle as it
    // was.
    EXPECT_EQ(at(kDrawPad, {0, 4})->GetSpinMin(), 10);
    // The type can only be chosen from the list, while the address beside it may also be typed.
    EXPECT_FALSE(at(kDrawPad, {1, 0})->IsAllowEdit());
    EXPECT_TRUE(at(kDrawPad, {1, 1})->IsAllowEdit());
    EXPECT_EQ(at(kGraph, {3, 1})->GetSpinMin(), -32768);
    EXPECT_FALSE(at(kGraph, {2, 1})->IsAllowEdit());
}

// ---- Animation ----

TEST_F(DisplaySets, AnimationEditsInBothLanguages)
{
    useProjectFolder();
    const QString wide = addAnimation(200, 100);
    const QString huge = addAnimation(900, 50);
    // The element starts at 700 to 750 on a screen 800 wide. An animation of 200 would end at 900,
    // so it is moved left to 600 to 800. One of 900 fits nowhere and starts at 0, ending at 900. X
    // = 760 would put the right edge at 810, so it is refused and the cell goes back to 700.
    struct Case {
        const char* what;
        std::initializer_list<int> cell;
        QVariant input; // a text input is given in `text`
        Texts text;
        CRect rectAfter;
        int speedAfter;
        QString iconAfter;
        QString cellAfter; // what the changed cell shows then
        Texts out;
    } cases[] = {
        {"a speed too fast", {2, 1}, 50, {}, {700, 300, 750, 330}, 100, "None", "100", {}},
        {"a speed too slow", {2, 1}, 5000, {}, {700, 300, 750, 330}, 2000, "None", "2000", {}},
        {"a speed in range", {2, 1}, 750, {}, {700, 300, 750, 330}, 750, "None", "750", {}},
        {"an animation at the screen edge", {3, 0}, {}, {nullptr}, {600, 300, 800, 400}, 400, wide, wide, {}},
        {"an animation wider than the screen", {3, 0}, {}, {nullptr}, {0, 300, 900, 350}, 400, huge, huge, {}},
        {"a name of no animation keeps the size", {3, 0}, {}, {"ANI077-gone"}, {700, 300, 750, 330}, 400,
         "ANI077-gone", "ANI077-gone", {}},
        {"X past the screen", {0, 2}, 760, {}, {700, 300, 750, 330}, 400, "None", "700", kTooLarge},
        {"ID at the limit", {0, 1}, 8, {}, {700, 300, 750, 330}, 400, "None", "0", kIdRange},
        {"a negative ID", {0, 1}, -1, {}, {700, 300, 750, 330}, 400, "None", "0", kIdRange},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (language ? " (zh)" : " (en)"));
            // A new element for each case and language, so no result depends on the case before
            // it.
            CPageElement e;
            e.m_rect = CRect(700, 300, 750, 330);
            e.m_uValue = 400;
            e.m_strIcon = QStringLiteral("None");
            show(kAnimation, e);
            // Cleared after show(), so that only what the commit itself adds is counted.
            undo.clear();
            lines.clear();
            // An animation case names its animation by the expected icon.
            const bool text = !c.input.isValid();
            // A case with neither an input nor a text commits the name it expects in m_strIcon,
            // which keeps the generated animation names in one column.
            const QString input = c.text.IsSet() ? c.text.In(language) : c.iconAfter;
            commit(kAnimation, c.cell, text ? QVariant(input) : c.input);
            EXPECT_EQ(e.m_rect, c.rectAfter);
            EXPECT_EQ(e.m_uValue, c.speedAfter);
            EXPECT_EQ(e.m_strIcon, c.iconAfter);
            EXPECT_EQ(shown(kAnimation, c.cell), c.cellAfter);
            EXPECT_EQ(lines, c.out.IsSet() ? QStringList{c.out.In(language)} : QStringList{});
            // One step is expected in the refused cases too: ID 8 leaves the ID at 0 and still
            // adds a step.
            EXPECT_EQ(undo.size(), 1u);
            // Read for each case, because choosing an animation can move the element: after the
            // move to 600 the X cell has to say 600, not 700.
            EXPECT_EQ(shown(kAnimation, {0, 2}), QString::number(e.m_rect.left));
        }
    }
}

// With no animation the two cells fall back to False and 100 and are disabled, while the element
// keeps -1 and 600. Cell and field differ on purpose here, so neither may be written from the
// other just because the cell was reset.
TEST_F(DisplaySets, AnAnimationOfNoneDisablesLoopAndSpeedAndKeepsTheirValues)
{
    useProjectFolder();
    const QString name = addAnimation(40, 30);
    for (int language : {0, 1}) {
        setLanguage(language);
        CPageElement e;
        e.m_rect = CRect(10, 10, 50, 40);
        e.m_strIcon = name;
        e.m_bLoop = -1;
        e.m_uValue = 600;
        show(kAnimation, e);
        EXPECT_EQ(shown(kAnimation, {3, 0}), name);
        EXPECT_TRUE(enabled(kAnimation, {2, 0}));
        EXPECT_EQ(shown(kAnimation, {2, 1}), "600");
        commit(kAnimation, {3, 0}, both("None", "无", language));
        EXPECT_EQ(e.m_strIcon, "None");
        EXPECT_EQ(shown(kAnimation, {2, 0}), language ? zh("否") : QStringLiteral("False"));
        EXPECT_EQ(shown(kAnimation, {2, 1}), "100");
        EXPECT_FALSE(enabled(kAnimation, {2, 0}));
        EXPECT_FALSE(enabled(kAnimation, {2, 1}));
        EXPECT_EQ(e.m_bLoop, -1);
        EXPECT_EQ(e.m_uValue, 600);
        // Another element with an animation has them back at its show.
        CPageElement other;
        // A second element with its own speed, 300, shows that the cells are enabled and filled
        // again from the element and do not keep the 100 of the reset.
        other.m_strIcon = name;
        other.m_uValue = 300;
        show(kAnimation, other);
        EXPECT_TRUE(enabled(kAnimation, {2, 0}));
        EXPECT_TRUE(enabled(kAnimation, {2, 1}));
        EXPECT_EQ(shown(kAnimation, {2, 1}), "300");
        // The key colour only for a transparent animation.
        EXPECT_FALSE(enabled(kAnimation, {1, 1}));
        commit(kAnimation, {1, 0}, both("True", "是", language));
        EXPECT_EQ(other.m_bTransBkg, -1);
        EXPECT_TRUE(enabled(kAnimation, {1, 1}));
        // A VP of "None" in either language is stored as "None".
        other.m_strAddressAniVP = QStringLiteral("0x000010");
        // SetValue changes only the cell, so the field is set beside it. Both then hold an
        // address, and committing "None" is a real change on both sides.
        at(kAnimation, {4, 1})->SetValue(QStringLiteral("0x000010"));
        commit(kAnimation, {4, 1}, both("None", "无", language));
        EXPECT_EQ(other.m_strAddressAniVP, "None");
    }
}

// Show itself changes this element, so what is counted is the work of the load: one undo step
// holding the old name and a project marked as modified.
TEST_F(DisplaySets, AnAnimationTheProjectNoLongerHasIsDroppedAsTheElementsChange)
{
    CPageElement e;
    e.m_strIcon = QStringLiteral("ANI004-gone");
    // Cleared first, so that a non-zero value afterwards can only come from the load.
    theApp.m_projectManager.m_bModified = 0;
    show(kAnimation, e);
    EXPECT_EQ(e.m_strIcon, "None");
    EXPECT_EQ(shown(kAnimation, {3, 0}), "None");
    // An ASSERT, since undo[0] is read next.
    ASSERT_EQ(undo.size(), 1u);
    EXPECT_EQ(undo[0]->m_strIcon, "ANI004-gone");
    EXPECT_NE(theApp.m_projectManager.m_bModified, 0);
    // A second show has nothing to change.
    undo.clear();
    // By now the icon is "None", so a second load finds nothing to drop and must not add an empty
    // undo step.
    show(kAnimation, e);
    EXPECT_TRUE(undo.empty());
}

// ---- Progress Bar ----

namespace {
// The enabled states of Width, Height, Forecolor1, Forecolor2, Gap Width,
// Step Width and Icon, as a text.
QString matrix(CPropertiesWnd& pane, int kind)
{
    QString out;
    const CMFCPropertyGridCtrl& g = *pane.GridOfKind(kind);
    const auto on = [&](int group, int item) {
        const CMFCPropertyGridProperty* p = g.GetProperty(group)->GetSubItem(item);
        return p->IsEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    };
    // The order of these pairs is the order of the digits in the result, so the rows compared with
    // it have to change together with this list. "1000001" means that only Width, the first pair,
    // and Icon, the last, are enabled.
    for (auto [group, item] : {std::pair{0, 4}, {0, 5}, {1, 2}, {1, 3}, {1, 6}, {1, 7}, {2, 2}})
        out += on(group, item);
    return out;
}
} // namespace

// The state of the cells may depend only on the style, not on the way to it. So each of the twelve
// styles is loaded once and then reached by edits from other styles, against the same expected
// row.
TEST_F(DisplaySets, TheProgressBarsEnableMatrixAfterALoadEqualsTheOneAfterTheSameEdits)
{
    // Width, Height, Forecolor1, Forecolor2, Gap Width, Step Width, Icon.
    const char* const rows[12] = {"1111110", "1111110", "1111110", "1111110", "1000001", "1000001",
                                  "0100001", "0100001", "1000101", "1000101", "0100101", "0100101"};
    // A style is 4 x mode + direction. Style 6 is 4 x 1 + 2, Icon Mode from Up to Dn, with the row
    // "0100001": Height and Icon are enabled, and Width is not because the icon gives it. Fill
    // Icon Mode adds the Gap Width, so style 8 has "1000101".
    const Texts modes[3] = {{"Color Mode", "颜色模式"}, {"Icon Mode", "图标模式"}, {"Fill Icon Mode", "图标填充模式"}};
    const Texts directions[4] = {{"L->R", "从左到右"}, {"R->L", "从右到左"}, {"Up->Dn", "从上到下"}, {"Dn->Up", "从下到上"}};
    for (int language : {0, 1}) {
        setLanguage(language);
        for (int style = 0; style < 12; ++style) {
            SCOPED_TRACE(style);
            CPageElement loaded;
            loaded.m_uValue = style;
            show(kProgressBar, loaded);
            EXPECT_EQ(matrix(thePane(), kProgressBar), rows[style]);
            EXPECT_EQ(shown(kProgressBar, {1, 0}), modes[style / 4].In(language));
            EXPECT_EQ(shown(kProgressBar, {1, 1}), directions[style % 4].In(language));
            // The same style reached by edits, from each other style.
            for (int from : {0, 5, 11}) {
                // The starting styles 0, 5 and 11 take one from each mode, with differing
                // directions.
                CPageElement edited;
                edited.m_uValue = from;
                show(kProgressBar, edited);
                // Direction first and then mode, so a style in between is passed through: from 5
                // to 8 the direction gives 4 and then the mode gives 8. Each edit has to keep the
                // other half of the style.
                commit(kProgressBar, {1, 1}, directions[style % 4].In(language));
                commit(kProgressBar, {1, 0}, modes[style / 4].In(language));
                EXPECT_EQ(edited.m_uValue, style) << from;
                EXPECT_EQ(matrix(thePane(), kProgressBar), rows[style]) << from;
            }
        }
        // A style outside the table loads without touching the cells.
        CPageElement odd;
        // Style 4 is loaded first to bring the cells into a known state. 12 is one past the last
        // style, so the cells must still show row 4 and not the row of style 11.
        odd.m_uValue = 4;
        show(kProgressBar, odd);
        odd.m_uValue = 12;
        show(kProgressBar, odd);
        EXPECT_EQ(matrix(thePane(), kProgressBar), rows[4]);
        EXPECT_EQ(shown(kProgressBar, {1, 0}), modes[1].In(language));
    }
}

// A committed limit or preview is corrected and not refused, and the cell then shows the corrected
// number. The order of the two limits holds after an edit of either.
TEST_F(DisplaySets, ProgressBarEditsInBothLanguages)
{
    // The element starts with limits 10 and 100 and a preview of 50. No VP type is set, so the
    // address decides the cap: 70000 becomes 65535 at 0x000010 and stays 70000 at 0x020000. A
    // maximum of -5 also becomes 65535, and one of 5 is raised to the minimum, 10. The preview is
    // corrected only by its own edit: a maximum lowered to 10 leaves it at 50.
    struct Case {
        const char* what;
        QString address;
        std::initializer_list<int> cell;
        int input;
        int minAfter;
        int maxAfter;
        int previewAfter;
        QString cellAfter;
    } cases[] = {
        {"a 16-bit VP caps the maximum", "0x000010", {2, 4}, 70000, 10, 65535, 50, "65535"},
        {"a 32-bit VP caps it higher", "0x020000", {2, 4}, 70000, 10, 70000, 50, "70000"},
        {"the cap of a 32-bit VP", "0x020004", {2, 4}, 2147483647, 10, 2147483647, 50, "2147483647"},
        {"a negative maximum is capped as a large one", "0x000010", {2, 4}, -5, 10, 65535, 50, "65535"},
        {"a maximum below the minimum", "0x000010", {2, 4}, 5, 10, 10, 50, "10"},
        {"a minimum above the maximum", "0x000010", {2, 3}, 500, 100, 100, 50, "100"},
        {"a minimum in range", "0x000010", {2, 3}, 20, 20, 100, 50, "20"},
        {"a preview above the range", "0x000010", {4, 0}, 500, 10, 100, 100, "100"},
        {"a preview below the range", "0x000010", {4, 0}, 3, 10, 100, 10, "10"},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (language ? " (zh)" : " (en)"));
            CPageElement e;
            e.m_strAddress = c.address;
            e.m_iMinValue = 10;
            e.m_iMaxValue = 100;
            e.m_elementName = QStringLiteral("50");
            show(kProgressBar, e);
            // The text in m_elementName is the source and m_nPreviewValue is filled from it during
            // the load. After an edit both have to carry the same number.
            EXPECT_EQ(e.m_nPreviewValue, 50);
            undo.clear();
            commit(kProgressBar, c.cell, c.input);
            EXPECT_EQ(e.m_iMinValue, c.minAfter);
            EXPECT_EQ(e.m_iMaxValue, c.maxAfter);
            EXPECT_EQ(e.m_nPreviewValue, c.previewAfter);
            EXPECT_EQ(e.m_elementName, QString::number(c.previewAfter));
            EXPECT_EQ(shown(kProgressBar, c.cell), c.cellAfter);
            EXPECT_EQ(undo.size(), 1u);
        }
        // A name that is no number previews 0.
        CPageElement named;
        named.m_elementName = QStringLiteral("bar");
        // 7 is there so that the 0 below can only come from reading the name again.
        named.m_nPreviewValue = 7;
        show(kProgressBar, named);
        EXPECT_EQ(named.m_nPreviewValue, 0);
        EXPECT_EQ(shown(kProgressBar, {4, 0}), "0");
        // The system registers for "VP_REG"; the address stays.
        named.m_strAddressType = QStringLiteral("VP_N16");
        named.m_strAddress = QStringLiteral("0x000010");
        // Loaded as VP_N16 first, so that VP_REG is a change of type. The options of the address
        // cell then become the registers, while the stored address is left for the user to change.
        show(kProgressBar, named);
        commit(kProgressBar, {2, 0}, QStringLiteral("VP_REG"));
        EXPECT_EQ(named.m_strAddressType, "VP_REG");
        EXPECT_EQ(named.m_strAddress, "0x000010");
        EXPECT_TRUE(at(kProgressBar, {2, 1})->HasOption(QStringLiteral("0xFFFF21-Backlight")));
        // The colour mode has no icon.
        named.m_uValue = 4;
        // An icon name is enough here; no such picture has to exist, because leaving Icon Mode
        // drops the name without using the picture.
        named.m_strIcon = QStringLiteral("DI0001");
        show(kProgressBar, named);
        commit(kProgressBar, {1, 0}, both("Color Mode", "颜色模式", language));
        EXPECT_EQ(named.m_uValue, 0);
        EXPECT_EQ(named.m_strIcon, "None");
        EXPECT_FALSE(enabled(kProgressBar, {2, 2}));
        EXPECT_EQ(shown(kProgressBar, {2, 2}), both("None", "无", language));
        // Going back to Icon Mode enables the cell again but does not bring the old icon back, as
        // the name was cleared in the element and not only hidden.
        commit(kProgressBar, {1, 0}, both("Icon Mode", "图标模式", language));
        EXPECT_EQ(named.m_strIcon, "None");
        EXPECT_TRUE(enabled(kProgressBar, {2, 2}));
    }
}

// An icon fixes only the side across the bar: the height for a horizontal style, the width for a
// vertical one. The other side stays as the user set it.
TEST_F(DisplaySets, AProgressBarIconFitsAtTheScreenEdgeAndAnUnknownOneKeepsTheSize)
{
    useProjectFolder();
    const QString icon = addIcon(QSize(32, 20));
    // Taken while the screen was higher.
    const QString tall = addIcon(QSize(40, 300));
    // The screen is made smaller after both icons were added, and before any element is loaded.
    theApp.m_projectManager.m_nScreenWidth = 480;
    theApp.m_projectManager.m_nScreenHeight = 272;
    // Style 4 is horizontal: the icon's height of 20 from 260 would end at 280, so the top moves
    // up to 252. Style 6 is vertical: a width of 32 from 460 would end at 492, so the left edge
    // moves to 448. Style 9 is Fill Icon Mode, R->L: 300 does not fit into 272, so the top is 0
    // and the bottom stays past the screen at 300.
    struct Case {
        const char* what;
        int style;
        CRect start;
        QString icon;
        CRect after;
    } cases[] = {
        {"across: the height, moved up to the edge", 4, {100, 260, 300, 270}, icon, {100, 252, 300, 272}},
        {"up or down: the width, moved left to the edge", 6, {460, 10, 470, 200}, icon, {448, 10, 480, 200}},
        {"an icon taller than the screen stays at the top", 9, {10, 100, 110, 120}, tall, {10, 0, 110, 300}},
        {"an icon of no picture keeps the size", 4, {100, 100, 200, 150}, QStringLiteral("DI0999"),
         {100, 100, 200, 150}},
        {"the colour mode takes no icon size", 0, {100, 100, 200, 150}, icon, {100, 100, 200, 150}},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (language ? " (zh)" : " (en)"));
            CPageElement e;
            e.m_uValue = c.style;
            e.m_rect = c.start;
            show(kProgressBar, e);
            commit(kProgressBar, {2, 2}, c.icon);
            EXPECT_EQ(e.m_strIcon, c.icon);
            EXPECT_EQ(e.m_rect, c.after);
            // The cells for Y and Width are read as well, because the icon changes the rectangle
            // without an edit of these cells.
            EXPECT_EQ(shown(kProgressBar, {0, 3}), QString::number(c.after.top));
            EXPECT_EQ(shown(kProgressBar, {0, 4}), QString::number(c.after.Width()));
        }
    }
}

// The icon cell can also be given a path. A file in the project's icon folder is turned into its
// entry name, so the element never stores a path; another path leaves the icon in place.
TEST_F(DisplaySets, AProgressBarIconGivenAsAFilePathIsTheProjectsEntryOrRefused)
{
    useProjectFolder();
    const QString icon = addIcon(QSize(32, 20));
    CProjectManager& project = theApp.m_projectManager;
    // The project keeps the icon under its own file name as .bmp, although the source was a .png,
    // so the path is put together from the id and not from the source.
    const QString file = project.GetIconsDir() + project.m_iconTable.GetEntryFileNameById(lastIcon) + QStringLiteral(".bmp");
    ASSERT_TRUE(QFileInfo::exists(file));
    CPageElement e;
    e.m_uValue = 4;
    e.m_rect = CRect(10, 10, 110, 40);
    show(kProgressBar, e);
    lines.clear();
    commit(kProgressBar, {2, 2}, file);
    EXPECT_EQ(e.m_strIcon, icon);
    EXPECT_EQ(shown(kProgressBar, {2, 2}), icon);
    // The icon's height of 20 is taken as if it had been chosen by name: the bottom goes from 40
    // to 30 and the width stays 100.
    EXPECT_EQ(e.m_rect, CRect(10, 10, 110, 30));
    EXPECT_TRUE(lines.isEmpty());
    // A picture outside the project names no icon: refused with a line.
    commit(kProgressBar, {2, 2}, folder.file(QStringLiteral("elsewhere.bmp")));
    EXPECT_EQ(e.m_strIcon, icon);
    EXPECT_EQ(shown(kProgressBar, {2, 2}), icon);
    ASSERT_EQ(lines.size(), 1);
    // Only the start and the file name are compared. In(0) fits because this test does not switch
    // the language.
    EXPECT_TRUE(lines[0].startsWith(kFailed.In(0)));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("elsewhere.bmp")));
}

// ---- Bitmap ----

TEST_F(DisplaySets, BitmapEditsInBothLanguages)
{
    theApp.m_projectManager.m_nScreenWidth = 480;
    theApp.m_projectManager.m_nScreenHeight = 272;
    CAddressTable& vps = theApp.m_projectManager.m_addressTable;
    const int small = vps.NewBitmap(128, 64);
    const int wide = vps.NewBitmap(600, 8);
    // A negative address means that no bitmap VP was made; the list is read by index just below,
    // so the test stops here in that case.
    ASSERT_GE(small, 0);
    ASSERT_GE(wide, 0);
    const QString smallName = vps.GetBitmapList()[0]->GetName();
    const QString wideName = vps.GetBitmapList()[1]->GetName();
    // At X = 400 a bitmap of 128 by 64 would end at 528 on a screen of 480, so it is moved to 352
    // to 480 and its bottom becomes 164. One 600 wide starts at 0 and ends past the screen. "None"
    // and an address of no bitmap give no size, so 50 by 20 stays.
    struct Case {
        const char* what;
        int mode;
        QString input; // empty: "None" of the language
        QString stored;
        CRect after;
    } cases[] = {
        {"a bitmap VP at the screen edge", kVpDisplayHex, smallName, smallName, {352, 100, 480, 164}},
        {"a bitmap VP wider than the screen", kVpDisplayHex, wideName, wideName, {0, 100, 600, 108}},
        {"in area form stored as its address", kVpDisplayArea, VpAddressToDisplay(smallName),
         QString::asprintf("0x%06X", small), {352, 100, 480, 164}},
        {"none", kVpDisplayHex, QString(), QStringLiteral("None"), {400, 100, 450, 120}},
        {"a VP of no bitmap keeps the size", kVpDisplayHex, QStringLiteral("0x012345"), QStringLiteral("0x012345"),
         {400, 100, 450, 120}},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (language ? " (zh)" : " (en)"));
            // The display mode is global and decides how the cell writes a VP, so it is set before
            // the element is loaded and put back to the hexadecimal form after the cases.
            theApp.m_projectManager.g_VpDisplayMode = c.mode;
            CPageElement e;
            e.m_rect = CRect(400, 100, 450, 120);
            // An address that no case commits, so that each input is a change.
            e.m_strAddress = QStringLiteral("0x000100");
            show(kBitmap, e);
            commit(kBitmap, {2, 0}, c.input.isEmpty() ? both("None", "无", language) : c.input);
            // Only the first eight characters are compared, "0x" and six digits, so text after the
            // address in a name does not matter. "None" is shorter and is compared whole.
            EXPECT_EQ(e.m_strAddress.left(8), c.stored.left(8));
            EXPECT_EQ(e.m_rect, c.after);
            show(kBitmap, e);
            EXPECT_EQ(shown(kBitmap, {0, 4}), QString::number(c.after.Width()));
        }
        theApp.m_projectManager.g_VpDisplayMode = kVpDisplayHex;
    }
}

// One element runs through the cases in turn, and the last case depends on the one before it: type
// 7 is not in the list, so the cell keeps "Show All" from the case with type 0.
TEST_F(DisplaySets, ABitmapShowsItsVpAndShowType)
{
    CPageElement e;
    struct Case {
        QString address;
        int showType;
        QString vpShown;
        QString typeShown;
    } cases[] = {
        {QStringLiteral("None"), 1, QStringLiteral("None"), QStringLiteral("Foreground Color(1)")},
        {QString(), 2, QStringLiteral("None"), QStringLiteral("Background Color(0)")},
        {QStringLiteral("0x044440"), 0, QStringLiteral("0x044440"), QStringLiteral("Show All")},
        // A stored type outside the options leaves the cell as it was.
        {QStringLiteral("None"), 7, QStringLiteral("None"), QStringLiteral("Show All")},
    };
    for (const Case& c : cases) {
        e.m_strAddress = c.address;
        e.m_uPressType = c.showType;
        show(kBitmap, e);
        EXPECT_EQ(shown(kBitmap, {2, 0}), c.vpShown);
        EXPECT_EQ(shown(kBitmap, {1, 2}), c.typeShown);
    }
    commit(kBitmap, {1, 2}, QStringLiteral("Background Color(0)"));
    // The number in brackets belongs to the label and is not the stored value: Background Color(0)
    // is stored as 2, Foreground Color(1) as 1 and Show All as 0.
    EXPECT_EQ(e.m_uPressType, 2);
    commit(kBitmap, {1, 0}, QVariant::fromValue<uint>(0x0000FF));
    EXPECT_EQ(e.m_FontColor, 0x0000FFu);
}

// ---- Draw Pad ----

TEST_F(DisplaySets, TheDrawPadStaysOnASixteenBitVp)
{
    for (int language : {0, 1}) {
        setLanguage(language);
        CPageElement e;
        e.m_rect = CRect(10, 10, 110, 110);
        e.m_strAddressType = QStringLiteral("VP_STR");
        e.m_strAddress = QStringLiteral("0x000020");
        // Cleared before show() and not after it, because here the load itself makes the undo
        // step.
        undo.clear();
        show(kDrawPad, e);
        EXPECT_EQ(e.m_strAddressType, "VP_N16");
        EXPECT_EQ(shown(kDrawPad, {1, 0}), "VP_N16");
        // The change is the element's, one undo step holding the old type.
        ASSERT_EQ(undo.size(), 1u);
        EXPECT_EQ(undo[0]->m_strAddressType, "VP_STR");
        undo.clear();
        show(kDrawPad, e);
        EXPECT_TRUE(undo.empty());
        // Address, enable VP and rectangle are what the element holds after the edit, so a case
        // also shows that the fields it did not touch stay. An empty text is stored as "None". A
        // width of 9 is under the minimum of 10 and changes nothing; 300 moves the right edge from
        // 110 to 310.
        struct Case {
            std::initializer_list<int> cell;
            QVariant input;
            QString address;
            QString enable;
            CRect rect;
            Texts out;
        } cases[] = {
            {{1, 1}, both("None", "无", language), "None", "0x000030", {10, 10, 110, 110}, {}},
            {{1, 1}, QString(), "None", "0x000030", {10, 10, 110, 110}, {}},
            // Kept as typed, with the warning that it lies in no VP area.
            {{1, 1}, QStringLiteral("0x000040"), "0x000040", "0x000030", {10, 10, 110, 110},
             {"WARNING:The VP 0x000040 lies in no VP area; it is kept as typed. The areas: strings 0x000080 to "
              "0x01FF80 every 128, 32-bit numbers 0x020000 to 0x02FFBC every 4, 64-bit numbers 0x030000 to "
              "0x03FFF8 every 8, bitmaps 0x040000 to 0x05DFFD, graphs 0x060000 to 0x06EFFE, 16-bit numbers "
              "0x080000 to 0x08FFFE every 2",
              "警告:VP 0x000040不在任何VP区内,已按输入保存。各区:字符串0x000080至0x01FF80,间隔128;32位数字"
              "0x020000至0x02FFBC,间隔4;64位数字0x030000至0x03FFF8,间隔8;位图0x040000至0x05DFFD;曲线0x060000至"
              "0x06EFFE;16位数字0x080000至0x08FFFE,间隔2"}},
            {{2, 0}, both("None", "无", language), "0x000020", "None", {10, 10, 110, 110}, {}},
            {{0, 4}, 9, "0x000020", "0x000030", {10, 10, 110, 110}, {}},
            {{0, 4}, 300, "0x000020", "0x000030", {10, 10, 310, 110}, {}},
            {{0, 1}, 8, "0x000020", "0x000030", {10, 10, 110, 110}, kIdRange},
        };
        // The type is not reset here, unlike the other fields: it has to be VP_N16 still after
        // each edit.
        for (const auto& c : cases) {
            e.m_strAddress = QStringLiteral("0x000020");
            e.m_strAddressEnableVP = QStringLiteral("0x000030");
            e.m_rect = CRect(10, 10, 110, 110);
            show(kDrawPad, e);
            lines.clear();
            // A value that no case commits, "-" or -77 by the type of the input, so the commit is
            // a change even for a cell that already shows the input.
            at(kDrawPad, c.cell)->SetValue(c.input.typeId() == QMetaType::QString ? QVariant(QStringLiteral("-"))
                                                                                   : QVariant(-77));
            commit(kDrawPad, c.cell, c.input);
            EXPECT_EQ(e.m_strAddress, c.address) << c.input.toString().toStdString();
            EXPECT_EQ(e.m_strAddressEnableVP, c.enable);
            EXPECT_EQ(e.m_rect, c.rect);
            EXPECT_EQ(lines, c.out.IsSet() ? QStringList{c.out.In(language)} : QStringList{});
            EXPECT_EQ(e.m_strAddressType, "VP_N16");
        }
    }
}

// ---- Graph ----

TEST_F(DisplaySets, GraphDotWidthsFitThePointsOnTheScreen)
{
    theApp.m_projectManager.m_nScreenWidth = 480;
    theApp.m_projectManager.m_nScreenHeight = 272;
    CAddressTable& vps = theApp.m_projectManager.m_addressTable;
    // The 200 is the number of points; a graph's width on the screen is that number times the dot
    // width.
    ASSERT_GE(vps.NewArray(200), 0);
    const QString array = vps.GetArrayList()[0]->GetName();
    // 200 points at 3 pixels need 600 on a screen of 480: the edit is refused, the dot width stays
    // 1 and a line says so. At 2 pixels they need 400: from X = 10 that ends at 410, and from 300
    // it would end at 700, so the graph moves to 80. Without a graph VP there is no number of
    // points, so even 4 is taken and the size stays.
    struct Case {
        const char* what;
        QString address;
        int left;
        Texts width;
        int dotAfter;
        CRect rectAfter;
        Texts out;
    } cases[] = {
        {"3 pixels are wider than the screen", array, 10, {"3 Pixel", "3 像素"}, 1, {10, 50, 210, 150}, kFailed},
        {"2 pixels", array, 10, {"2 Pixel", "2 像素"}, 2, {10, 50, 410, 150}, {}},
        {"2 pixels at X = 300 are moved to 80", array, 300, {"2 Pixel", "2 像素"}, 2, {80, 50, 480, 150}, {}},
        {"no graph VP: the width is taken, the size kept", "None", 10, {"4 Pixel", "4 像素"}, 4,
         {10, 50, 210, 150}, {}},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (language ? " (zh)" : " (en)"));
            CPageElement e;
            e.m_strAddress = c.address;
            e.m_DotWidth = 1;
            // 200 wide, which is 200 points at the starting dot width of 1.
            e.m_rect = CRect(c.left, 50, c.left + 200, 150);
            show(kGraph, e);
            lines.clear();
            commit(kGraph, {2, 1}, c.width.In(language));
            EXPECT_EQ(e.m_DotWidth, c.dotAfter);
            EXPECT_EQ(e.m_rect, c.rectAfter);
            EXPECT_EQ(lines, c.out.IsSet() ? QStringList{c.out.In(language)} : QStringList{});
            // The cell has to show the dot width now in force, so after a refusal it goes back to
            // 1.
            EXPECT_EQ(shown(kGraph, {2, 1}), both("%d Pixel", "%d 像素", language).replace(
                                                 QStringLiteral("%d"), QString::number(c.dotAfter)));
            EXPECT_EQ(shown(kGraph, {0, 2}), QString::number(c.rectAfter.left));
            EXPECT_EQ(shown(kGraph, {0, 4}), QString::number(c.rectAfter.Width()));
        }
    }
    // A graph VP wider than the screen is cut to it.
    CPageElement e;
    // Here the dot width of 3 is already in the element when the VP is chosen. The 600 pixels are
    // cut to 0 to 480 and the VP is kept, while the same 3 typed as a new dot width is refused
    // above.
    e.m_DotWidth = 3;
    e.m_rect = CRect(100, 50, 150, 150);
    show(kGraph, e);
    commit(kGraph, {3, 0}, array);
    EXPECT_EQ(e.m_strAddress, array);
    EXPECT_EQ(e.m_rect, CRect(0, 50, 480, 150));
}

// Equal limits are allowed, but a limit that crosses the other is put one step beside it and not
// on it, unlike the Progress Bar's limits, which become equal.
TEST_F(DisplaySets, GraphRangesAreCorrected)
{
    // A maximum of 99 under a minimum of 100 becomes 101, and a minimum of 500 over a maximum of
    // 100 becomes 99. Values past the 16-bit range are held at its ends: 40000 at 32767 and -40000
    // at -32768.
    struct Case {
        std::initializer_list<int> cell;
        int min, max, input, minAfter, maxAfter;
    } cases[] = {
        {{3, 2}, 100, 200, 100, 100, 100}, {{3, 2}, 100, 200, 99, 100, 101},   {{3, 2}, 0, 10, 40000, 0, 32767},
        {{3, 1}, 0, 100, 500, 99, 100},    {{3, 1}, 0, 100, -40000, -32768, 100}, {{3, 1}, 0, 100, 100, 100, 100},
    };
    for (const Case& c : cases) {
        CPageElement e;
        e.m_iMinValue = c.min;
        e.m_iMaxValue = c.max;
        show(kGraph, e);
        commit(kGraph, c.cell, c.input);
        EXPECT_EQ(e.m_iMinValue, c.minAfter) << c.input;
        EXPECT_EQ(e.m_iMaxValue, c.maxAfter) << c.input;
        // An initializer_list has no index operator, hence begin()[1]: the second number of the
        // path, 1 for the minimum and 2 for the maximum.
        EXPECT_EQ(shown(kGraph, c.cell), QString::number(c.cell.begin()[1] == 1 ? c.minAfter : c.maxAfter));
    }
}

// Spacing and Dot Width are two forms of one cell at {2, 1}, both kept in m_DotWidth: a plain
// number for a Line on a G16INTER model, otherwise a choice in pixels.
TEST_F(DisplaySets, TheGraphsSpacingCellIsOnlyOnG16InterModelsAndThePlotTypeRemakesTheCells)
{
    const QString g16 = CDeviceModelTable::G16InterModels().front();
    for (int language : {0, 1}) {
        setLanguage(language);
        const QString spacing = both("Spacing", "间距", language);
        const QString dotWidth = both("Dot Width", "点宽", language);
        const QString dotHeight = both("Dot Height", "点高", language);
        const QString line = both("Line", "折线", language);
        const QString dot = both("Dot", "点", language);
        // `second` is the name expected for the cell at {2, 1}. Only the first load has both the
        // G16INTER model and plot type 1, Line; each of the others lacks one of them and gets Dot
        // Width.
        struct Case {
            QString model;
            int plot;
            QString second;
        } loads[] = {
            {g16, 1, spacing}, {g16, 0, dotWidth}, {QStringLiteral("LM480x272-01"), 1, dotWidth},
            {g16, 7, dotWidth}, // a stored type outside the list loads as "Dot"
        };
        for (const Case& c : loads) {
            // The model is set before show(), since the cells are chosen for it while the element
            // is loaded.
            theApp.m_projectManager.m_config.m_strDeviceModel = c.model;
            CPageElement e;
            e.m_uPressType = c.plot;
            e.m_DotWidth = 3;
            e.m_DotHeight = 2;
            show(kGraph, e);
            EXPECT_EQ(at(kGraph, {2, 1})->GetName(), c.second) << c.plot;
            EXPECT_EQ(shown(kGraph, {2, 1}), c.second == spacing ? QStringLiteral("3")
                                                                  : both("3 Pixel", "3 像素", language));
            EXPECT_EQ(at(kGraph, {2, 2})->GetName(), dotHeight);
            EXPECT_EQ(shown(kGraph, {2, 2}), both("2 Pixel", "2 像素", language));
            // Still three cells: a remade cell takes the place of the old one and is not added
            // behind it.
            EXPECT_EQ(at(kGraph, {2})->GetSubItemsCount(), 3);
            if (c.plot == 7) {
                EXPECT_EQ(shown(kGraph, {2, 0}), dot);
            }
        }

        // A plot-type change on a G16INTER model remakes the cells, once the
        // notification has returned; elsewhere only the type changes.
        theApp.m_projectManager.m_config.m_strDeviceModel = g16;
        CPageElement e;
        e.m_uPressType = 0;
        e.m_DotWidth = 2;
        show(kGraph, e);
        // Kept only to ask the grid whether it still contains this cell. After the change of plot
        // type the cell is gone, so the pointer may be compared but not followed.
        CMFCPropertyGridProperty* before = at(kGraph, {2, 1});
        commit(kGraph, {2, 0}, line);
        EXPECT_EQ(e.m_uPressType, 1);
        EXPECT_FALSE(thePane().GridOfKind(kGraph)->Contains(before));
        EXPECT_EQ(at(kGraph, {2, 1})->GetName(), spacing);
        EXPECT_EQ(shown(kGraph, {2, 1}), "2");
        // Spacing takes a number and Dot Width takes one of its texts, so the input changes its
        // type together with the cell.
        commit(kGraph, {2, 1}, 3);
        EXPECT_EQ(e.m_DotWidth, 3);
        commit(kGraph, {2, 1}, 0); // outside 1 to 255: refused
        EXPECT_EQ(e.m_DotWidth, 3);
        EXPECT_EQ(shown(kGraph, {2, 1}), "3");
        // The second load shows that 3 is what the element stores and not only what the cell kept
        // after the refusal.
        show(kGraph, e);
        EXPECT_EQ(shown(kGraph, {2, 1}), "3");
        commit(kGraph, {2, 0}, dot);
        EXPECT_EQ(at(kGraph, {2, 1})->GetName(), dotWidth);
        // The dot height of the remade cell is the element's.
        commit(kGraph, {2, 2}, both("4 Pixel", "4 像素", language));
        EXPECT_EQ(e.m_DotHeight, 4);

        // The same edit on the other model is the counterpart: the same cell object must still be
        // in place, which is why its name may be read through the old pointer.
        theApp.m_projectManager.m_config.m_strDeviceModel = QStringLiteral("LM480x272-01");
        show(kGraph, e);
        CMFCPropertyGridProperty* kept = at(kGraph, {2, 1});
        commit(kGraph, {2, 0}, line);
        EXPECT_EQ(e.m_uPressType, 1);
        EXPECT_EQ(at(kGraph, {2, 1}), kept);
        EXPECT_EQ(kept->GetName(), dotWidth);
    }
}

} // namespace display_element_sets_test

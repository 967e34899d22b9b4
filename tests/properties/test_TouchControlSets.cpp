// The property sets of the touch controls (TPK Slider, Slider(2), Ring,
// Ring(2), Repeat, Toggle, Drag) on the model, with no widget: each grid as
// built, in English and in Chinese; a table of edits per kind run in both
// languages: (cell, input) -> (element fields, cell shown, output line, one
// undo step); what a show reads and resets; the family's identifier pool.
#include "PropertySetTesting.h"

#include "canvas/CWorkArea.h"

#include <QDir>
#include <QImage>

#include "TestSupport.h"

namespace touch_control_sets_test {

using settest::Texts;

namespace {

// These numbers serve two purposes: they pick a grid in the pane, and they are written to the
// element's m_elementType. A test must use the same kind for both, as the show, the commit and the
// reading of a cell are each addressed by kind.
constexpr int kSlider = 128, kRing = 129, kRepeat = 130, kToggle = 131, kDrag = 132, kSlider2 = 133, kRing2 = 134;

// Adds to the common fixture the one step these tests share, the show of an element by kind.
// Reading cells, committing values and catching the output lines and undo steps all work on the
// pane behind it.
class TouchControlSets : public settest::SetTest {
protected:
    // The pane gets the address of the caller's element, so later commits write straight into e.
    // The element must therefore stay alive until the last commit of the test, and the tests can
    // read the result from its fields.
    void show(int kind, CPageElement& e) { thePane().ShowElementProperties(kind, &e); }
};

// The layout lines of a grid in both languages.
QStringList linesIn(std::initializer_list<Texts> lines, int language)
{
    // Keeps the order of the table, since the caller compares whole lists and a row in the wrong
    // place must fail. A Texts with a single string, such as "  ID = 0", stands for both
    // languages.
    QStringList out;
    for (const Texts& t : lines)
        out << t.In(language);
    return out;
}

// One edit: the element set up, the cell and its input (a text of the
// language, else a number), then what the element holds, what a cell
// shows and the output line.
struct Edit {
    // Ends up in the failure trace beside the kind and the language, so it should tell the cases
    // of one table apart.
    const char* what;
    // May be null when the base element of the test loop will do. Being a plain function pointer,
    // it takes lambdas without captures only, which is why the VP names live in globals and not in
    // the test's locals.
    void (*setup)(CPageElement&);
    // Path of indexes from the top of the grid, counted from 0. For the Slider {3, 1, 2} is the
    // fourth group (Return), its second sub-group (Return VP) and the third row there (Cycling).
    // The list doesn't own its numbers: the tables are brace-initialised in place, which keeps
    // them alive as long as the table.
    std::initializer_list<int> cell;
    // Wins over the number when set. It is the text as the user of that language would pick it, so
    // the same case also tests the way back from a translated option to the stored value.
    Texts input;
    // Used when no text is set. If it is invalid as well, as with QVariant(), the loop commits the
    // name of the first 16-bit VP, which is not known when the tables are written.
    QVariant number;
    // Called without a null test in the edits loop, so every edit has to supply one.
    void (*check)(const CPageElement&);
    // An empty path skips the look at the grid. The cell may differ from the edited one: setting a
    // ring's width checks its height cell.
    std::initializer_list<int> shownCell;
    Texts shownText;
    // Left unset it is a claim too: the edit must then print nothing at all.
    Texts line;
};

} // namespace

TEST_F(TouchControlSets, EachGridAsBuiltInBothLanguages)
{
    // One expected grid: the kind and its rows from top to bottom, with both languages side by
    // side so that a row can't be added for one of them alone.
    struct Grid {
        int kind;
        std::initializer_list<Texts> lines;
    };
    // Two leading spaces stand for one level of depth, the brackets hold the options of a
    // drop-down, and "(off)" marks a disabled row. The cell paths used below follow from this
    // table. Slider(2) and Ring(2) have no "Return Value" sub-group, so Cycling is {3, 0, 2} there
    // but {3, 1, 2} in the Slider. Repeat has "Visual Effect" as its second group, which moves the
    // later groups down by one, and its Return rows lie flat.
    const Grid grids[] = {
        {kSlider,
         {{"General", "一般"},
          {"  Name = Slider (off)", "  名称 = 滑动调节 (off)"},
          {"  ID = 0"},
          {"  X = 0"},
          {"  Y = 0"},
          {"  Width = 0", "  宽度 = 0"},
          {"  Height = 0", "  高度 = 0"},
          {"Style", "风格"},
          {"  Mode = Absolute [Absolute|Relative]", "  模式 = 绝对 [绝对|相对]"},
          {"  Direction = Horizontal [Horizontal|Vertical]", "  方向 = 水平 [水平|垂直]"},
          {"Content", "内容"},
          {"  VP Resource = VP_N16 [VP_N16|VP_N32|VP_REG]", "  VP类型 = VP_N16 [VP_N16|VP_N32|VP_REG]"},
          {"  VP Address = None [None]", "  VP地址 = 无 [无]"},
          {"  Min Value = 0", "  最小值 = 0"},
          {"  Max Value = 0", "  最大值 = 0"},
          {"Return", "返回"},
          {"  Return Value", "  返回值"},
          {"    Up,PGID+TPKID = False [True|False]", "    释放的页面ID和触摸键ID = 否 [是|否]"},
          {"    Down,PGID+TPKID = False [True|False]", "    按下的页面ID和触摸键ID = 否 [是|否]"},
          {"  Return VP", "  返回VP"},
          {"    Up,VP Address+Value = False [True|False]", "    释放的VP地址和值 = 否 [是|否]"},
          {"    Down,VP Address+Value = False [True|False]", "    按下的VP地址和值 = 否 [是|否]"},
          {"    Cycling,VP Address+Value = False [True|False]", "    循环返回VP地址和值 = 否 [是|否]"},
          {"  Return \"Status VP\"", "  返回\"状态VP\""},
          {"    Up,VP Address+Status Value = False [True|False]", "    释放的VP地址和状态值 = 否 [是|否]"},
          {"    Down,VP Address+Status Value = False [True|False]", "    按下的VP地址和状态值 = 否 [是|否]"},
          {"Properties Control", "属性控制"},
          {"  Enable VP = None [None]", "  使能VP = 无 [无]"},
          {"  Status VP = None [None]", "  状态VP = 无 [无]"}}},
        {kSlider2,
         {{"General", "一般"},
          {"  Name = Slider_2 (off)", "  名称 = 双指滑动 (off)"},
          {"  ID = 0"},
          {"  X = 0"},
          {"  Y = 0"},
          {"  Width = 0", "  宽度 = 0"},
          {"  Height = 0", "  高度 = 0"},
          {"Style", "风格"},
          {"  Direction = Horizontal [Horizontal|Vertical]", "  方向 = 水平 [水平|垂直]"},
          {"  Gain(1/1000) = 0", "  动作增益(1/1000) = 0"},
          {"Content", "内容"},
          {"  VP Resource = VP_N16 [VP_N16|VP_N32|VP_REG]", "  VP类型 = VP_N16 [VP_N16|VP_N32|VP_REG]"},
          {"  VP Address = None [None]", "  VP地址 = 无 [无]"},
          {"  Min Value = 0", "  最小值 = 0"},
          {"  Max Value = 0", "  最大值 = 0"},
          {"Return", "返回"},
          {"  Return VP", "  返回VP"},
          {"    Up,VP Address+Value = False [True|False]", "    释放的VP地址和值 = 否 [是|否]"},
          {"    Down,VP Address+Value = False [True|False]", "    按下的VP地址和值 = 否 [是|否]"},
          {"    Cycling,VP Address+Value = False [True|False]", "    循环返回VP地址和值 = 否 [是|否]"},
          {"  Return \"Status VP\"", "  返回\"状态VP\""},
          {"    Up,VP Address+Status Value = False [True|False]", "    释放的VP地址和状态值 = 否 [是|否]"},
          {"    Down,VP Address+Status Value = False [True|False]", "    按下的VP地址和状态值 = 否 [是|否]"},
          {"Properties Control", "属性控制"},
          {"  Enable VP = None [None]", "  使能VP = 无 [无]"},
          {"  Status VP = None [None]", "  状态VP = 无 [无]"}}},
        {kRing,
         {{"General", "一般"},
          {"  Name = Ring (off)", "  名称 = 环形调节 (off)"},
          {"  ID = 0"},
          {"  X = 0"},
          {"  Y = 0"},
          {"  Width = 0", "  宽度 = 0"},
          {"  Height = 0", "  高度 = 0"},
          {"Style", "风格"},
          {"  Mode = Absolute [Absolute]", "  模式 = 绝对 [绝对]"},
          {"  Direction = Clockwise [Clockwise|Counterclockwise]", "  方向 = 顺时针 [顺时针|逆时针]"},
          {"  External Radius = 0", "  外环半径 = 0"},
          {"  Internal Radius = 0", "  内环半径 = 0"},
          {"  Start Angle = 0", "  起始角度 = 0"},
          {"  Sweep Angle = 0", "  扫描角度 = 0"},
          {"Content", "内容"},
          {"  VP Resource = VP_N16 [VP_N16|VP_N32|VP_REG]", "  VP类型 = VP_N16 [VP_N16|VP_N32|VP_REG]"},
          {"  VP Address = None [None]", "  VP地址 = 无 [无]"},
          {"  Min Value = 0", "  最小值 = 0"},
          {"  Max Value = 0", "  最大值 = 0"},
          {"Return", "返回"},
          {"  Return Value", "  返回值"},
          {"    Up,PGID+TPKID = False [True|False]", "    释放的页面ID和触摸键ID = 否 [是|否]"},
          {"    Down,PGID+TPKID = False [True|False]", "    按下的页面ID和触摸键ID = 否 [是|否]"},
          {"  Return VP", "  返回VP"},
          {"    Up,VP Address+Value = False [True|False]", "    释放的VP地址和值 = 否 [是|否]"},
          {"    Down,VP Address+Value = False [True|False]", "    按下的VP地址和值 = 否 [是|否]"},
          {"    Cycling,VP Address+Value = False [True|False]", "    循环返回VP地址和值 = 否 [是|否]"},
          {"  Return \"Status VP\"", "  返回\"状态VP\""},
          {"    Up,VP Address+Status Value = False [True|False]", "    释放的VP地址和状态值 = 否 [是|否]"},
          {"    Down,VP Address+Status Value = False [True|False]", "    按下的VP地址和状态值 = 否 [是|否]"},
          {"Properties Control", "属性控制"},
          {"  Enable VP = None [None]", "  使能VP = 无 [无]"},
          {"  Status VP = None [None]", "  状态VP = 无 [无]"}}},
        {kRing2,
         {{"General", "一般"},
          {"  Name = Ring_2 (off)", "  名称 = 双指旋转 (off)"},
          {"  ID = 0"},
          {"  X = 0"},
          {"  Y = 0"},
          {"  Width = 0", "  宽度 = 0"},
          {"  Height = 0", "  高度 = 0"},
          {"Style", "风格"},
          {"  Gain(1/1000) = 0", "  动作增益(1/1000) = 0"},
          {"Content", "内容"},
          {"  VP Resource = VP_N16 [VP_N16|VP_N32|VP_REG]", "  VP类型 = VP_N16 [VP_N16|VP_N32|VP_REG]"},
          {"  VP Address = None [None]", "  VP地址 = 无 [无]"},
          {"  Min Value = 0", "  最小值 = 0"},
          {"  Max Value = 0", "  最大值 = 0"},
          {"Return", "返回"},
          {"  Return VP", "  返回VP"},
          {"    Up,VP Address+Value = False [True|False]", "    释放的VP地址和值 = 否 [是|否]"},
          {"    Down,VP Address+Value = False [True|False]", "    按下的VP地址和值 = 否 [是|否]"},
          {"    Cycling,VP Address+Value = False [True|False]", "    循环返回VP地址和值 = 否 [是|否]"},
          {"  Return \"Status VP\"", "  返回\"状态VP\""},
          {"    Up,VP Address+Status Value = False [True|False]", "    释放的VP地址和状态值 = 否 [是|否]"},
          {"    Down,VP Address+Status Value = False [True|False]", "    按下的VP地址和状态值 = 否 [是|否]"},
          {"Properties Control", "属性控制"},
          {"  Enable VP = None [None]", "  使能VP = 无 [无]"},
          {"  Status VP = None [None]", "  状态VP = 无 [无]"}}},
        {kRepeat,
         {{"General", "一般"},
          {"  Name = TPK_Repeat (off)", "  名称 = 长按触摸键 (off)"},
          {"  ID = 0"},
          {"  X = 0"},
          {"  Y = 0"},
          {"  Width = 0", "  宽度 = 0"},
          {"  Height = 0", "  高度 = 0"},
          {"Visual Effect", "视觉效果"},
          {"  On Press Down = None [None|Inverse Color|Show Icon|Show Cropped BgImg]",
           "  按下效果 = 无 [无|反色|显示图标|显示背景图剪切区域]"},
          {"  Icon/BgImg = None [None] (off)", "  图标/背景图 = 无 [无] (off)"},
          {"Style", "风格"},
          {"  Mode = Down Action [Down Action|Up Action]", "  模式 = 按下触发 [按下触发|释放触发]"},
          {"  Long Press Time(ms) = 0", "  长按时间(ms) = 0"},
          {"  Long Press ", "  长按"},
          {"    Cycle(ms) = 0", "    周期(ms) = 0"},
          {"    Value = 0", "    值 = 0"},
          {"  Short Press", "  短按"},
          {"    Value = 0", "    值 = 0"},
          {"Content", "内容"},
          {"  VP Resource = VP_N16 [VP_N16|VP_N32|VP_REG]", "  VP类型 = VP_N16 [VP_N16|VP_N32|VP_REG]"},
          {"  VP Address = None [None]", "  VP地址 = 无 [无]"},
          {"  Min Value = 0", "  最小值 = 0"},
          {"  Max Value = 0", "  最大值 = 0"},
          {"Return", "返回"},
          {"  Up,PGID+TPKID = False [True|False]", "  释放的页面ID和触摸键ID = 否 [是|否]"},
          {"  Down,PGID+TPKID = False [True|False]", "  按下的页面ID和触摸键ID = 否 [是|否]"},
          {"  Up,VP Address+Value = False [True|False]", "  释放的VP地址和值 = 否 [是|否]"},
          {"  Down,VP Address+Value = False [True|False]", "  按下的VP地址和值 = 否 [是|否]"},
          {"  Cycling,VP Address+Value = False [True|False]", "  循环返回VP地址和值 = 否 [是|否]"},
          {"  Up,VP Address+Status Value = False [True|False]", "  释放的VP地址和状态值 = 否 [是|否]"},
          {"  Down,VP Address+Status Value = False [True|False]", "  按下的VP地址和状态值 = 否 [是|否]"},
          {"Properties Control", "属性控制"},
          {"  Enable VP = None [None]", "  使能VP = 无 [无]"},
          {"  Status VP = None [None]", "  状态VP = 无 [无]"}}},
        {kToggle,
         {{"General", "一般"},
          {"  Name = TPK_Switch (off)", "  名称 = 开关触摸键 (off)"},
          {"  ID = 0"},
          {"  X = 0"},
          {"  Y = 0"},
          {"  Width = 0", "  宽度 = 0"},
          {"  Height = 0", "  高度 = 0"},
          {"Style", "风格"},
          {"  Mode = Down Action [Down Action|Up Action]", "  模式 = 按下触发 [按下触发|释放触发]"},
          {"Content", "内容"},
          {"  VP Resource = VP_N16 [VP_N16|VP_N32|VP_REG]", "  VP类型 = VP_N16 [VP_N16|VP_N32|VP_REG]"},
          {"  VP Address = None [None]", "  VP地址 = 无 [无]"},
          {"  Bit Position = 0", "  Bit控制位 = 0"},
          {"  Display = Show Icon [Show Icon|Show Cropped BgImg]", "  显示 = 显示图标 [显示图标|显示背景图剪切区域]"},
          {"  Icon/BgImg = None [None]", "  图标/背景图 = 无 [无]"},
          {"Return", "返回"},
          {"  Return Value", "  返回值"},
          {"    Up,PGID+TPKID = False [True|False]", "    释放的页面ID和触摸键ID = 否 [是|否]"},
          {"    Down,PGID+TPKID = False [True|False]", "    按下的页面ID和触摸键ID = 否 [是|否]"},
          {"  Return VP", "  返回VP"},
          {"    Up,VP Address+Value = False [True|False]", "    释放的VP地址和值 = 否 [是|否]"},
          {"    Down,VP Address+Value = False [True|False]", "    按下的VP地址和值 = 否 [是|否]"},
          {"    Cycling,VP Address+Value = False [True|False]", "    循环返回VP地址和值 = 否 [是|否]"},
          {"  Return \"Status VP\"", "  返回\"状态VP\""},
          {"    Up,VP Address+Status Value = False [True|False]", "    释放的VP地址和状态值 = 否 [是|否]"},
          {"    Down,VP Address+Status Value = False [True|False]", "    按下的VP地址和状态值 = 否 [是|否]"},
          {"Properties Control", "属性控制"},
          {"  Enable VP = None [None]", "  使能VP = 无 [无]"},
          {"  Status VP = None [None]", "  状态VP = 无 [无]"}}},
        {kDrag,
         {{"General", "一般"},
          {"  Name = Swap_Page (off)", "  名称 = 滑动翻页 (off)"},
          {"  ID = 0"},
          {"  X = 0"},
          {"  Y = 0"},
          {"  Width = 0", "  宽度 = 0"},
          {"  Height = 0", "  高度 = 0"},
          {"Style", "风格"},
          {"  Sweep Threshold = 0", "  扫描阈值 = 0"},
          {"Target", "目标"},
          {"  Left Side Page = None [None]", "  左侧页面 = 无 [无]"},
          {"  Right Side Page = None [None]", "  右侧页面 = 无 [无]"},
          {"Return", "返回"},
          {"  Return Value = None [None|Target Page ID]", "  返回值 = 无 [无|目标页面ID]"},
          {"Properties Control", "属性控制"},
          {"  Enable VP = None [None]", "  使能VP = 无 [无]"}}},
    };
    // 0 is English and 1 is Chinese, here and in the loops of the other tests.
    for (int language : {0, 1}) {
        // Has to come before the pane is reset, because the grids built afterwards take their
        // texts from the language in force at that moment.
        setLanguage(language);
        // The grids of a new project in the language in force.
        pane.reset();
        for (const Grid& g : grids) {
            SCOPED_TRACE(testing::Message() << g.kind << (language ? " (zh)" : " (en)"));
            // Compares the complete list, so a missing, extra, moved or renamed row fails, as does
            // a changed default, option or disabled state.
            EXPECT_EQ(layout(g.kind), linesIn(g.lines, language));
        }
    }
    // The tags of the rows, by which the grids find them.
    struct Tag {
        // A row is addressed by its path and compared by its number, so the check doesn't depend
        // on the language the loop above left behind.
        int kind;
        std::initializer_list<int> cell;
        unsigned tag;
    };
    // The same row can carry another tag in another kind: Cycling is 1059 in the Slider but 1073
    // in Slider(2) and Ring. Conversely 1073 and 1075 belong to Slider(2) rows while the Slider's
    // second status row is 1074. Tags also don't follow the row order, as the ring's external
    // radius (36) stands above the internal one (35), and 0 occurs as a tag, so it can't be read
    // as "no such row".
    const Tag tags[] = {
        {kSlider, {0}, 16},          {kSlider, {0, 5}, 22},       {kSlider, {1, 1}, 34},
        {kSlider, {3, 0}, 1040},     {kSlider, {3, 1, 2}, 1059},  {kSlider, {3, 2, 1}, 1074},
        {kSlider2, {3, 0, 2}, 1073}, {kSlider2, {3, 1, 1}, 1075}, {kRing, {1, 2}, 36},
        {kRing, {1, 3}, 35},         {kRing, {3, 1, 2}, 1073},    {kRing, {4, 1}, 82},
        {kRepeat, {2, 2}, 0},        {kRepeat, {3, 1}, 66},       {kRepeat, {4, 6}, 1331},
        {kRepeat, {5}, 96},          {kToggle, {2, 2}, 67},       {kToggle, {2, 3}, 0},
        {kToggle, {3, 2}, 1328},     {kDrag, {2, 1}, 50},         {kDrag, {3, 0}, 65},
    };
    for (const Tag& t : tags)
        EXPECT_EQ(at(t.kind, t.cell)->GetData(), t.tag) << t.kind;
    // The upper end agrees with the ID range of 0 to 255 that the edits test sees enforced on
    // commit.
    EXPECT_EQ(at(kSlider, {0, 1})->GetSpinMax(), 255);
    // The spin limit is not the limit of what is accepted: an X of 1366 can be reached here, yet
    // the edits test has it refused for a rectangle 10 wide. The ring's limit is one less.
    EXPECT_EQ(at(kSlider, {0, 2})->GetSpinMax(), 1366);
    EXPECT_EQ(at(kRing, {0, 2})->GetSpinMax(), 1365);
    // Fixed at the highest bit of a 32-bit VP. The narrower limit of a 16-bit VP comes into play
    // on commit, where 40 becomes 15.
    EXPECT_EQ(at(kToggle, {2, 2})->GetSpinMax(), 31);
    EXPECT_EQ(at(kDrag, {1, 0})->GetSpinMax(), 32767);
    // One above the smallest 32-bit integer, so the range is symmetric about zero.
    EXPECT_EQ(at(kSlider, {2, 2})->GetSpinMin(), -2147483647);
    // Mode is a closed choice, while the VP address and the side page of a Drag also take typed
    // text. That is why the edits test can store a page name that is in no list.
    EXPECT_FALSE(at(kSlider, {1, 0})->IsAllowEdit());
    EXPECT_TRUE(at(kSlider, {2, 1})->IsAllowEdit());
    EXPECT_TRUE(at(kDrag, {2, 0})->IsAllowEdit());
}

namespace {
// The project's first 16-bit and 32-bit VPs (set by the edits test).
QString g_vp16, g_vp32;
} // namespace

TEST_F(TouchControlSets, EditsOfEachKindInBothLanguages)
{
    // This setup has to precede the table loop: the cases name the page "PG0007-Settings" and the
    // two VPs, and the grid must be able to find them.
    CProjectManager& project = theApp.m_projectManager;
    project.m_pageTable.AddPageWithId(7, QStringLiteral("Settings"));
    project.NewVpN16();
    project.NewVpN32();
    // The name is read from the project instead of being written out, since the project decides it
    // when the VP is created. Both globals must be filled before any setup or check lambda runs.
    g_vp16 = project.GetVpN16List()[0]->GetName();
    g_vp32 = project.GetVpN32List()[0]->GetName();
    const Texts none{"None", "无"}, yes{"True", "是"}, no{"False", "否"};
    // m_uPressType packs two choices: the low byte holds the direction (1 is Vertical) and the
    // next byte the mode (1 is Relative). From 0x10101, choosing Absolute clears the mode byte and
    // gives 0x001, while choosing Vertical gives 0x101; bits 16-31 are lost in both. The Return
    // Value rows are bits 0 and 1 of m_nReturnFlag. The VP rows sit in m_uValue, with Cycling at
    // bit 2 and the status reports at bits 4 and 5, so clearing Cycling turns 0xFF into 0xFB.
    const Edit slider[] = {
        {"mode absolute keeps the direction and drops bits 16-31",
         [](CPageElement& e) { e.m_uPressType = 0x10101; },
         {1, 0},
         {"Absolute", "绝对"},
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_uPressType, 0x001); },
         {1, 0},
         {"Absolute", "绝对"},
         {}},
        {"direction vertical keeps the mode and drops bits 16-31",
         [](CPageElement& e) { e.m_uPressType = 0x10101; },
         {1, 1},
         {"Vertical", "垂直"},
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_uPressType, 0x101); },
         {1, 1},
         {"Vertical", "垂直"},
         {}},
        {"mode relative",
         nullptr,
         {1, 0},
         {"Relative", "相对"},
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_uPressType, 0x100); },
         {},
         {},
         {}},
        {"an ID at the family limit is refused",
         [](CPageElement& e) { e.m_elementID = 3; },
         {0, 1},
         {},
         256,
         [](const CPageElement& e) { EXPECT_EQ(e.m_elementID, 3); },
         {0, 1},
         {"3"},
         {"WARNING:ID range( 0 - 255 )", "错误:ID范围(0-255)"}},
        {"an X past the screen is refused",
         [](CPageElement& e) { e.m_rect = CRect(100, 100, 110, 150); },
         {0, 2},
         {},
         1366,
         [](const CPageElement& e) { EXPECT_EQ(e.m_rect, CRect(100, 100, 110, 150)); },
         {0, 2},
         {"100"},
         {"WARNING:Value is too large", "警告:值太大"}},
        {"a width below 10 is ignored",
         nullptr,
         {0, 4},
         {},
         9,
         [](const CPageElement& e) { EXPECT_EQ(e.m_rect.Width(), 100); },
         {0, 4},
         {"100"},
         {}},
        {"a return flag sets its bit alone",
         [](CPageElement& e) { e.m_nReturnFlag = 0x100; },
         {3, 0, 0},
         yes,
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_nReturnFlag, 0x101); },
         {3, 0, 0},
         yes,
         {}},
        {"and clears it alone",
         [](CPageElement& e) { e.m_uValue = 0xFF; },
         {3, 1, 2},
         no,
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_uValue, 0xFB); },
         {3, 1, 2},
         no,
         {}},
        {"status flag",
         nullptr,
         {3, 2, 1},
         yes,
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_uValue, 0x20); },
         {},
         {},
         {}},
        {"a 16-bit VP",
         nullptr,
         {2, 1},
         {},
         QVariant(),
         [](const CPageElement& e) { EXPECT_EQ(e.m_strAddress, g_vp16); },
         {},
         {},
         {}},
        {"VP none",
         [](CPageElement& e) { e.m_strAddress = g_vp16; },
         {2, 1},
         none,
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strAddress, "None"); },
         {2, 1},
         none,
         {}},
        {"a type the address is no VP of resets it",
         [](CPageElement& e) { e.m_strAddress = g_vp16; },
         {2, 0},
         {"VP_REG"},
         {},
         [](const CPageElement& e) {
             // The type is taken first and the address then judged against it: the name of a
             // 16-bit VP is no VP_REG, so it falls back to "None".
             EXPECT_EQ(e.m_strAddressType, "VP_REG");
             // The field holds the English word in either language; only the cell is translated.
             // Code that compares the field with "None" relies on this.
             EXPECT_EQ(e.m_strAddress, "None");
         },
         {2, 1},
         none,
         {}},
        {"a system register stays a system register",
         [](CPageElement& e) {
             // Starts from a type other than the one committed, so that the edit is a real change
             // of type.
             e.m_strAddressType = QStringLiteral("VP_N32");
             // Unlike the 16-bit VP in the case before, this address survives the change to
             // VP_REG, and the cell goes on showing it in full.
             e.m_strAddress = QStringLiteral("0xFFFF21-Backlight");
         },
         {2, 0},
         {"VP_REG"},
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strAddress, "0xFFFF21-Backlight"); },
         {2, 1},
         {"0xFFFF21-Backlight"},
         {}},
        {"a 32-bit VP stays with its type",
         [](CPageElement& e) { e.m_strAddress = g_vp32; },
         {2, 0},
         {"VP_N32"},
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strAddress, g_vp32); },
         {},
         {},
         {}},
        {"min above max is taken",
         [](CPageElement& e) { e.m_i64MaxValue = 10; },
         {2, 2},
         {},
         -20,
         [](const CPageElement& e) { EXPECT_EQ(e.m_i64MinValue, -20); },
         {2, 2},
         {"-20"},
         {}},
        {"enable VP",
         nullptr,
         {4, 0},
         {},
         QVariant(),
         [](const CPageElement& e) { EXPECT_EQ(e.m_strAddressEnableVP, g_vp16); },
         {},
         {},
         {}},
    };
    // Slider(2) keeps its direction in m_bUnfixedChar, not in m_uPressType, with Vertical as 1;
    // the old value 2 is replaced, not combined. The gain goes to the 64-bit m_i64Param1, where -5
    // must arrive as -5 and not as a large positive number.
    const Edit slider2[] = {
        {"direction vertical",
         [](CPageElement& e) { e.m_bUnfixedChar = 2; },
         {1, 0},
         {"Vertical", "垂直"},
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_bUnfixedChar, 1); },
         {},
         {},
         {}},
        {"gain sign-extended",
         nullptr,
         {1, 1},
         {},
         -5,
         [](const CPageElement& e) { EXPECT_EQ(e.m_i64Param1, -5); },
         {},
         {},
         {}},
        {"return flags in two sub-groups",
         [](CPageElement& e) { e.m_nReturnFlag = 3; },
         {3, 1, 0},
         yes,
         {},
         [](const CPageElement& e) {
             // The first row of the status sub-group is bit 4, the same bit as in the Slider,
             // although the sub-group is the second here and the third there.
             EXPECT_EQ(e.m_uValue, 0x10);
             // This grid has no Return Value rows, so flags already in the element must come
             // through an edit untouched.
             EXPECT_EQ(e.m_nReturnFlag, 3);
         },
         {},
         {},
         {}},
    };
    // For a ring m_DotHeight is the external radius and m_DotWidth the internal one, while the
    // start and sweep angles are m_iMinValue and m_iMaxValue. The radii are clamped silently and
    // the new value is shown. The sides are tied together: 120 for the width gives 120 by 120, and
    // a side of 500 is refused with a warning, leaving both sides as they were.
    const Edit ring[] = {
        {"external radius within the ring",
         [](CPageElement& e) {
             // The internal radius is the lower bound of the external one. At 20 it stays clear of
             // the upper bound, so only the latter acts on the 80.
             e.m_DotWidth = 20;
             // Replaces the base rectangle of 100 by 50 with a square. A side of 100 allows a
             // radius of 49, so the 80 is cut to 49.
             e.m_rect = CRect(0, 0, 100, 100);
         },
         {1, 2},
         {},
         80,
         [](const CPageElement& e) { EXPECT_EQ(e.m_DotHeight, 49); },
         {1, 2},
         {"49"},
         {}},
        {"external radius at least the internal one",
         [](CPageElement& e) {
             // Now the lower bound is the one that acts: 10 is less than 20, so the external
             // radius is raised to 20.
             e.m_DotWidth = 20;
             e.m_rect = CRect(0, 0, 100, 100);
         },
         {1, 2},
         {},
         10,
         [](const CPageElement& e) { EXPECT_EQ(e.m_DotHeight, 20); },
         {1, 2},
         {"20"},
         {}},
        {"the smaller side bounds it",
         [](CPageElement& e) {
             // The sides are 99 and 120. The limit comes from the 99 and is again 49, the same as
             // for a side of 100, which fits (side - 1) / 2 in whole numbers: 98 / 2 and 99 / 2
             // both give 49. Half the side less one would give 48 here.
             e.m_rect = CRect(100, 100, 199, 220);
             e.m_DotWidth = 20;
         },
         {1, 2},
         {},
         80,
         [](const CPageElement& e) { EXPECT_EQ(e.m_DotHeight, 49); },
         {},
         {},
         {}},
        {"a negative radius is the largest",
         [](CPageElement& e) { e.m_rect = CRect(0, 0, 100, 100); },
         {1, 2},
         {},
         -1,
         [](const CPageElement& e) { EXPECT_EQ(e.m_DotHeight, 49); },
         {},
         {},
         {}},
        {"internal radius within the external one",
         [](CPageElement& e) { e.m_DotHeight = 49; },
         {1, 3},
         {},
         60,
         [](const CPageElement& e) { EXPECT_EQ(e.m_DotWidth, 49); },
         {1, 3},
         {"49"},
         {}},
        {"width drives the height",
         [](CPageElement& e) { e.m_rect = CRect(0, 0, 100, 100); },
         {0, 4},
         {},
         120,
         [](const CPageElement& e) { EXPECT_EQ(e.m_rect, CRect(0, 0, 120, 120)); },
         {0, 5},
         {"120"},
         {}},
        {"height drives the width",
         [](CPageElement& e) { e.m_rect = CRect(0, 0, 100, 100); },
         {0, 5},
         {},
         150,
         [](const CPageElement& e) { EXPECT_EQ(e.m_rect, CRect(0, 0, 150, 150)); },
         {0, 4},
         {"150"},
         {}},
        {"a side that does not fit both ways changes neither",
         [](CPageElement& e) { e.m_rect = CRect(0, 0, 100, 100); },
         {0, 4},
         {},
         500,
         [](const CPageElement& e) { EXPECT_EQ(e.m_rect, CRect(0, 0, 100, 100)); },
         {0, 4},
         {"100"},
         {"WARNING:Value is too large", "警告:值太大"}},
        {"clockwise keeps the mode",
         [](CPageElement& e) { e.m_uPressType = 0x100; },
         {1, 1},
         {"Clockwise", "顺时针"},
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_uPressType, 0x101); },
         {},
         {},
         {}},
        {"absolute keeps the direction",
         [](CPageElement& e) { e.m_uPressType = 0x10101; },
         {1, 0},
         {"Absolute", "绝对"},
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_uPressType, 0x001); },
         {},
         {},
         {}},
        {"angles are not normalised",
         nullptr,
         {1, 5},
         {},
         360,
         [](const CPageElement& e) { EXPECT_EQ(e.m_iMaxValue, 360); },
         {},
         {},
         {}},
        {"start angle",
         nullptr,
         {1, 4},
         {},
         45,
         [](const CPageElement& e) { EXPECT_EQ(e.m_iMinValue, 45); },
         {},
         {},
         {}},
        {"press report",
         nullptr,
         {3, 0, 1},
         yes,
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_nReturnFlag, 2); },
         {},
         {},
         {}},
    };
    // Ring(2) doesn't tie its sides. The base element is already 50 high, so the first case shows
    // that the width stays 100 instead of following the height, and that the commit still counts
    // as an edit. The gain is in m_i64Param1, as for Slider(2).
    const Edit ring2[] = {
        {"height alone",
         nullptr,
         {0, 5},
         {},
         50,
         [](const CPageElement& e) { EXPECT_EQ(e.m_rect, CRect(100, 100, 200, 150)); },
         {},
         {},
         {}},
        {"gain", nullptr, {1, 0}, {}, 1500, [](const CPageElement& e) { EXPECT_EQ(e.m_i64Param1, 1500); }, {}, {}, {}},
        {"cycling flag",
         nullptr,
         {3, 0, 2},
         yes,
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_uValue, 4); },
         {},
         {},
         {}},
    };
    // Repeat reuses general fields: m_DotWidth is the long-press time, m_DotHeight the cycle, and
    // m_bUnfixedChar the mode, with Up Action as 0. The pressed effect is in m_uPressType, 1 for
    // Inverse Color and 2 for Show Icon. The status report adds its bit to what is there: 8
    // becomes 0x28.
    const Edit repeat[] = {
        {"long-press value",
         [](CPageElement& e) { e.m_i64Param1 = 10; },
         {2, 2, 1},
         {},
         7,
         [](const CPageElement& e) {
             // The long-press value goes to the second parameter although its row stands above the
             // short-press one. Swapping them would exchange the two values in every saved
             // element.
             EXPECT_EQ(e.m_i64Param2, 7);
             // The other parameter was preset to 10, so a write to the wrong field, or to both,
             // shows up.
             EXPECT_EQ(e.m_i64Param1, 10);
         },
         {},
         {},
         {}},
        {"short-press value",
         [](CPageElement& e) { e.m_i64Param2 = 20; },
         {2, 3, 0},
         {},
         9,
         [](const CPageElement& e) {
             // The counterpart of the long-press case: the short-press value is the first
             // parameter, and the preset 20 in the second has to stay.
             EXPECT_EQ(e.m_i64Param1, 9);
             EXPECT_EQ(e.m_i64Param2, 20);
         },
         {},
         {},
         {}},
        {"cycle",
         nullptr,
         {2, 2, 0},
         {},
         300,
         [](const CPageElement& e) { EXPECT_EQ(e.m_DotHeight, 300); },
         {},
         {},
         {}},
        {"long-press time",
         nullptr,
         {2, 1},
         {},
         1000,
         [](const CPageElement& e) { EXPECT_EQ(e.m_DotWidth, 1000); },
         {},
         {},
         {}},
        {"up action",
         [](CPageElement& e) { e.m_bUnfixedChar = 1; },
         {2, 0},
         {"Up Action", "释放触发"},
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_bUnfixedChar, 0); },
         {},
         {},
         {}},
        {"status report",
         [](CPageElement& e) { e.m_uValue = 8; },
         {4, 6},
         yes,
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_uValue, 0x28); },
         {},
         {},
         {}},
        {"show icon offers the icons",
         nullptr,
         {1, 0},
         {"Show Icon", "显示图标"},
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_uPressType, 2); },
         {1, 1},
         none,
         {}},
        {"inverse keeps the picture until the next show",
         [](CPageElement& e) {
             // A value other than that of Inverse Color, so that the check sees the edit write the
             // 1.
             e.m_uPressType = 7;
             // A picture is present when the effect that needs none is chosen.
             e.m_strIcon = QStringLiteral("DI0009");
         },
         {1, 0},
         {"Inverse Color", "反色"},
         {},
         [](const CPageElement& e) {
             // The edit writes the effect alone. The cell at once shows "None", while the field
             // keeps its picture.
             EXPECT_EQ(e.m_uPressType, 1);
             // The field is put to "None" by the next show, which records that as an undo step of
             // its own; the case "repeat inverse drops its picture" further down covers it.
             EXPECT_EQ(e.m_strIcon, "DI0009");
         },
         {1, 1},
         none,
         {}},
        {"picture none",
         [](CPageElement& e) { e.m_uPressType = 2; },
         {1, 1},
         none,
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strIcon, "None"); },
         {},
         {},
         {}},
    };
    // The toggle keeps its mode in m_DotHeight, where Down Action is 2 and Up Action 0, unlike the
    // Repeat. m_DotWidth is the bit position, clamped to the width of the VP: 40 gives 15 on a
    // 16-bit VP and 31 on a 32-bit one, and -3 gives 0. In m_uPressType 2 shows an icon and 3 a
    // cut-out of a page picture.
    const Edit toggle[] = {
        {"up action",
         [](CPageElement& e) { e.m_DotHeight = 2; },
         {1, 0},
         {"Up Action", "释放触发"},
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_DotHeight, 0); },
         {},
         {},
         {}},
        {"down action",
         [](CPageElement& e) { e.m_DotHeight = 1; },
         {1, 0},
         {"Down Action", "按下触发"},
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_DotHeight, 2); },
         {},
         {},
         {}},
        {"a bit within a 16-bit VP",
         [](CPageElement& e) { e.m_strAddress = g_vp16; },
         {2, 2},
         {},
         40,
         [](const CPageElement& e) { EXPECT_EQ(e.m_DotWidth, 15); },
         {2, 2},
         {"15"},
         {}},
        {"a bit within a 32-bit VP",
         [](CPageElement& e) {
             // Type and address are set together, so the element is consistent before the show and
             // the bit limit is the 31 of a 32-bit VP.
             e.m_strAddressType = QStringLiteral("VP_N32");
             e.m_strAddress = g_vp32;
         },
         {2, 2},
         {},
         40,
         [](const CPageElement& e) { EXPECT_EQ(e.m_DotWidth, 31); },
         {2, 2},
         {"31"},
         {}},
        {"a negative bit",
         nullptr,
         {2, 2},
         {},
         -3,
         [](const CPageElement& e) { EXPECT_EQ(e.m_DotWidth, 0); },
         {},
         {},
         {}},
        {"cut-out display",
         [](CPageElement& e) { e.m_uPressType = 2; },
         {2, 3},
         {"Show Cropped BgImg", "显示背景图剪切区域"},
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_uPressType, 3); },
         {2, 4},
         none,
         {}},
        {"a page picture does not size the toggle",
         [](CPageElement& e) { e.m_uPressType = 3; },
         {2, 4},
         {"DP0001-back"},
         {},
         [](const CPageElement& e) {
             // The name is stored as given, though this test adds no picture to the project.
             EXPECT_EQ(e.m_strIcon, "DP0001-back");
             // Still the base rectangle, 100 by 50. The case runs with m_uPressType 3, in which a
             // picture does not set the size.
             EXPECT_EQ(e.m_rect, CRect(100, 100, 200, 150));
         },
         {},
         {},
         {}},
        {"picture none",
         [](CPageElement& e) { e.m_uPressType = 2; },
         {2, 4},
         none,
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strIcon, "None"); },
         {},
         {},
         {}},
        {"press report",
         nullptr,
         {3, 0, 0},
         yes,
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_nReturnFlag, 1); },
         {},
         {},
         {}},
    };
    // For a Drag m_DotWidth is the threshold, clamped to 0 to 32767 without an output line, and
    // m_uValue is the report, 0 or 1. The left page is in m_strTarget and the right one in
    // m_strTitle. A typed page is not checked against the project on commit; the check comes with
    // the next show, which resets a page it can't find.
    const Edit drag[] = {
        {"a threshold above the range",
         nullptr,
         {1, 0},
         {},
         40000,
         [](const CPageElement& e) { EXPECT_EQ(e.m_DotWidth, 32767); },
         {1, 0},
         {"32767"},
         {}},
        {"a negative threshold",
         nullptr,
         {1, 0},
         {},
         -5,
         [](const CPageElement& e) { EXPECT_EQ(e.m_DotWidth, 0); },
         {1, 0},
         {"0"},
         {}},
        {"target page ID",
         nullptr,
         {3, 0},
         {"Target Page ID", "目标页面ID"},
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_uValue, 1); },
         {},
         {},
         {}},
        {"no report",
         [](CPageElement& e) { e.m_uValue = 1; },
         {3, 0},
         none,
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_uValue, 0); },
         {},
         {},
         {}},
        {"left page",
         nullptr,
         {2, 0},
         {"PG0007-Settings"},
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strTarget, "PG0007-Settings"); },
         {},
         {},
         {}},
        {"right page none",
         [](CPageElement& e) { e.m_strTitle = QStringLiteral("PG0007"); },
         {2, 1},
         none,
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strTitle, "None"); },
         {},
         {},
         {}},
        {"a typed page is stored as typed",
         nullptr,
         {2, 1},
         {"PG0099-Nowhere"},
         {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strTitle, "PG0099-Nowhere"); },
         {},
         {},
         {}},
    };
    // The tables differ in length, hence in type, so the loop gets them as a pair of pointers.
    // They point into the arrays above and are valid within this test only.
    struct Kind {
        int kind;
        const Edit* begin;
        const Edit* end;
    };
    const Kind kinds[] = {
        {kSlider, std::begin(slider), std::end(slider)}, {kSlider2, std::begin(slider2), std::end(slider2)},
        {kRing, std::begin(ring), std::end(ring)},       {kRing2, std::begin(ring2), std::end(ring2)},
        {kRepeat, std::begin(repeat), std::end(repeat)}, {kToggle, std::begin(toggle), std::end(toggle)},
        {kDrag, std::begin(drag), std::end(drag)},
    };
    // The same tables run twice, so an edit must leave identical fields in both languages; only
    // the inputs and the shown texts differ.
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Kind& k : kinds) {
            for (const Edit* c = k.begin; c != k.end; ++c) {
                SCOPED_TRACE(testing::Message() << k.kind << ": " << c->what << (language ? " (zh)" : " (en)"));
                // A fresh element for each case keeps one edit from feeding the next. The pane, by
                // contrast, is carried from case to case, so a cell left over from the last
                // element would be noticed.
                CPageElement e;
                e.m_elementType = k.kind;
                // 100 wide and 50 high; the expected rectangles and the "100" in several cases
                // come from here.
                e.m_rect = CRect(100, 100, 200, 150);
                e.m_strAddressType = QStringLiteral("VP_N16");
                e.m_strAddress = QStringLiteral("None");
                // The fields that expected values are built on are zeroed, so a check can compare
                // the whole value and not just a bit. This comes before the setup, which may
                // override it.
                e.m_DotWidth = 0;
                e.m_DotHeight = 0;
                e.m_uValue = 0;
                if (c->setup)
                    c->setup(e);
                // The grid has to be filled from the element before the edit, and the show may
                // itself print or record something. The counters are therefore cleared after it,
                // so that what they hold belongs to the commit alone.
                show(k.kind, e);
                lines.clear();
                undo.clear();
                theApp.m_projectManager.m_bModified = 0;
                // A text is chosen by language, while a number is the same in both. An invalid
                // result is the mark for the VP cases handled next.
                QVariant input = c->input.IsSet() ? QVariant(c->input.In(language)) : c->number;
                if (!input.isValid())
                    input = g_vp16; // the VP cases
                CMFCPropertyGridProperty* cell = at(k.kind, c->cell);
                // Stops the whole test and not just this case, because the lines below use the
                // pointer.
                ASSERT_NE(cell, nullptr);
                // The commit is a change whatever the cell showed.
                cell->SetValue(cell->GetValue().metaType().id() == QMetaType::QString ? QVariant(QStringLiteral("-"))
                                                                                      : QVariant(-99));
                // Goes through the grid of the kind, the entry point for an edit, and not through
                // the cell's own SetValue, which above merely changes the old value.
                thePane().GridOfKind(k.kind)->CommitValue(cell, input);
                c->check(e);
                // Checked for refused and ignored inputs as well: an ID of 256 or a width of 9
                // leaves the element alone, yet still counts as one undo step and marks the
                // project as modified.
                EXPECT_EQ(undo.size(), 1u);
                EXPECT_EQ(theApp.m_projectManager.m_bModified, 1);
                // Shows that a clamped or refused value is corrected in the grid too, as when an
                // ID of 256 turns back into 3.
                if (c->shownCell.size() > 0) {
                    EXPECT_EQ(shown(k.kind, c->shownCell), c->shownText.In(language));
                }
                // Compares the full output, so a second line or an unexpected one fails, not just
                // a wrong text.
                EXPECT_EQ(lines, c->line.IsSet() ? QStringList{c->line.In(language)} : QStringList());
            }
        }
    }
}

// What a show reads from the element, and what it resets.
TEST_F(TouchControlSets, AShowReadsEachKindsFields)
{
    // One cell as it must look after the show.
    struct Shown {
        std::initializer_list<int> cell;
        Texts text;
        // Most cells are enabled, so a case states this only for a disabled one, such as the name
        // row.
        bool enabled = true;
    };
    // One element to be shown, the cells it must produce and what the show may do to it.
    struct Case {
        const char* what;
        int kind;
        // Null leaves the base element as it is.
        void (*setup)(CPageElement&);
        std::initializer_list<Shown> shown;
        // Null when the show has nothing to change. Otherwise it looks at the fields that were
        // reset or had to be left alone.
        void (*check)(const CPageElement&);
        // A plain show counts 0. It is 1 where the show itself alters the element, so that the
        // user can take the reset back.
        size_t undoSteps;
    };
    // Values outside the options are not handled alike. A Slider(2) direction of 2 shows
    // Horizontal, a Repeat mode of 2 leaves the text the grid was built with, and a Toggle mode of
    // 5 shows an empty cell. A ring with mode 1 shows "Relative" although its list offers only
    // "Absolute". None of these writes to the element.
    const Case cases[] = {
        {"slider bytes",
         kSlider,
         [](CPageElement& e) { e.m_uPressType = 0x101; },
         {{{1, 0}, {"Relative", "相对"}}, {{1, 1}, {"Vertical", "垂直"}}, {{0, 0}, {"Slider", "滑动调节"}, false}},
         nullptr,
         0},
        {"slider flags and range",
         kSlider,
         [](CPageElement& e) {
             // Bit 1 alone, so the Up row must read False and the Down row True.
             e.m_nReturnFlag = 2;
             // 0x24 is bits 2 and 5: Cycling in the VP sub-group and Down in the status one. The
             // rows beside them are checked to be False where a shifted bit would show.
             e.m_uValue = 0x24;
             // Wider than 32 bits on purpose: the cell shows the low 32 bits, which are 5.
             e.m_i64MinValue = 0x100000005LL;
         },
         {{{3, 0, 0}, {"False", "否"}},
          {{3, 0, 1}, {"True", "是"}},
          {{3, 1, 2}, {"True", "是"}},
          {{3, 2, 0}, {"False", "否"}},
          {{3, 2, 1}, {"True", "是"}},
          {{2, 2}, {"5"}}},
         nullptr,
         0},
        {"slider(2) direction out of range",
         kSlider2,
         [](CPageElement& e) { e.m_bUnfixedChar = 2; },
         {{{1, 0}, {"Horizontal", "水平"}}, {{0, 0}, {"Slider_2", "双指滑动"}, false}},
         nullptr,
         0},
        {"ring mode and direction",
         kRing,
         [](CPageElement& e) { e.m_uPressType = 0x100; },
         {{{1, 0}, {"Relative", "相对"}}, {{1, 1}, {"Counterclockwise", "逆时针"}}},
         nullptr,
         0},
        {"ring(2) name", kRing2, nullptr, {{{0, 0}, {"Ring_2", "双指旋转"}, false}}, nullptr, 0},
        {"repeat inverse drops its picture",
         kRepeat,
         [](CPageElement& e) {
             // Inverse Color needs no picture, so the show disables the picture cell and puts the
             // field to "None". That changes the element, hence the one undo step.
             e.m_uPressType = 1;
             e.m_strIcon = QStringLiteral("DI0003");
         },
         {{{1, 0}, {"Inverse Color", "反色"}}, {{1, 1}, {"None", "无"}, false}},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strIcon, "None"); },
         1},
        {"repeat mode out of range keeps the built text",
         kRepeat,
         [](CPageElement& e) { e.m_bUnfixedChar = 2; },
         {{{2, 0}, {"Down Action", "按下触发"}}},
         [](const CPageElement& e) { EXPECT_EQ(e.m_bUnfixedChar, 2); },
         0},
        {"toggle display and mode",
         kToggle,
         [](CPageElement& e) {
             // 2 is Show Icon, which leaves the picture cell enabled even while no picture is
             // chosen. With 0 the cell is disabled, as the case "toggle with no effect" has it.
             e.m_uPressType = 2;
             e.m_DotHeight = 0;
         },
         {{{2, 3}, {"Show Icon", "显示图标"}}, {{1, 0}, {"Up Action", "释放触发"}}, {{2, 4}, {"None", "无"}}},
         nullptr,
         0},
        {"toggle mode of another value",
         kToggle,
         [](CPageElement& e) { e.m_DotHeight = 5; },
         {{{1, 0}, {""}}},
         nullptr,
         0},
        {"toggle with no effect",
         kToggle,
         [](CPageElement& e) { e.m_uPressType = 0; },
         {{{2, 3}, {"None", "无"}}, {{2, 4}, {"None", "无"}, false}},
         nullptr,
         0},
        {"drag report of another value",
         kDrag,
         [](CPageElement& e) {
             // Neither 0 nor 1, and shown as "None" without being corrected.
             e.m_uValue = 2;
             // Both pages are set to "None", so the show has no missing page to report or reset
             // and the undo count stays 0.
             e.m_strTarget = e.m_strTitle = QStringLiteral("None");
         },
         {{{3, 0}, {"None", "无"}}, {{0, 0}, {"Swap_Page", "滑动翻页"}, false}},
         nullptr,
         0},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (language ? " (zh)" : " (en)"));
            CPageElement e;
            e.m_elementType = c.kind;
            e.m_rect = CRect(100, 100, 200, 150);
            // Set before the setup, so a case that wants a picture can put its own in.
            e.m_strIcon = QStringLiteral("None");
            if (c.setup)
                c.setup(e);
            // Cleared before the show and not after it as in the edits test, because here the
            // steps recorded by the show are what is counted.
            undo.clear();
            show(c.kind, e);
            for (const Shown& s : c.shown) {
                EXPECT_EQ(shown(c.kind, s.cell), s.text.In(language));
                EXPECT_EQ(enabled(c.kind, s.cell), s.enabled);
            }
            if (c.check)
                c.check(e);
            EXPECT_EQ(undo.size(), c.undoSteps);
        }
    }
}

// The Touch Key and the touch controls draw their identifiers from one
// pool of the page: an identifier any of them holds is refused to another.
TEST_F(TouchControlSets, TheFamilySharesOneIdentifierPoolPerPage)
{
    // Stands in for an open page; its element table hands out the identifiers and holds the list
    // of elements.
    CWorkArea page;
    page.m_strPageName = QStringLiteral("PG0000");
    // The test creates the elements with new and deletes them itself at the end; this list
    // remembers them for that.
    std::vector<CPageElement*> made;
    // Puts an element on the page: takes an identifier for the kind, creates the element's window
    // within the page and enters it in the page's list.
    const auto place = [&](int kind) {
        const int id = page.m_elementTable.AllocateElementId(kind);
        // A negative number means that no identifier was available.
        EXPECT_GE(id, 0) << kind;
        auto* e = new CPageElement;
        e->m_elementType = kind;
        e->m_elementID = id;
        e->m_rect = CRect(10, 10, 60, 60);
        e->CreateElementWindow(&page);
        page.m_elementTable.GetElementList().append(e);
        made.push_back(e);
        return e;
    };
    CPageElement* key = place(kTypeTouchKey);
    CPageElement* repeat = place(kRepeat);
    CPageElement* slider = place(kSlider);
    // The two are of different kinds, so equal numbers would mean that each kind counts for
    // itself.
    EXPECT_NE(key->m_elementID, slider->m_elementID);
    for (int language : {0, 1}) {
        setLanguage(language);
        // Tries the number of a Touch Key and that of another touch control, since both must block
        // the slider.
        for (CPageElement* other : {key, repeat}) {
            // Shown anew on each round, so the grid holds the slider's values; the output is
            // cleared afterwards to leave the refusal as its only line.
            show(kSlider, *slider);
            lines.clear();
            const int before = slider->m_elementID;
            commit(kSlider, {0, 1}, other->m_elementID);
            // A refused number changes neither the element nor, in the end, the cell, which goes
            // back to the old value.
            EXPECT_EQ(slider->m_elementID, before);
            EXPECT_EQ(shown(kSlider, {0, 1}), QString::number(before));
            EXPECT_EQ(lines,
                      QStringList{language ? QStringLiteral("错误:设置失败!ID %1 已经存在。").arg(other->m_elementID)
                                           : QStringLiteral("ERROR:Setting failed! ID %1 has been existed.")
                                                 .arg(other->m_elementID)});
        }
    }
    // A free number is taken, and the old one goes back to the pool.
    const int old = slider->m_elementID;
    show(kSlider, *slider);
    // 40 is well beyond the few numbers handed out above, so it is free.
    commit(kSlider, {0, 1}, 40);
    EXPECT_EQ(slider->m_elementID, 40);
    show(kRepeat, *repeat);
    lines.clear();
    // The Repeat takes the number the slider has just given up. The empty output proves that it
    // was released, as a number still held would bring the "has been existed" error.
    commit(kRepeat, {0, 1}, old);
    EXPECT_EQ(repeat->m_elementID, old);
    EXPECT_TRUE(lines.isEmpty());
    // The pane was last given one of these elements, so it goes before they are deleted.
    pane.reset();
    for (CPageElement* e : made) {
        // The window goes first, then the entry in the page's list, then the object, so that the
        // list is never left with a pointer to a deleted element.
        e->DestroyView();
        page.m_elementTable.GetElementList().removeAll(e);
        delete e;
    }
}

namespace {
// A project folder with one icon of the given size; its name.
struct IconProject {
    // Deletes the files with the fixture. As a member it outlives the body of the destructor, so
    // the icon table is emptied while the folder still exists.
    testsupport::TempFolder folder;
    QString name;
    QString file;
    // Prepares the global project, so one such object at a time is meant to be alive. Location and
    // work folder name are set before the icons folder is asked for.
    IconProject()
    {
        CProjectManager& project = theApp.m_projectManager;
        project.m_strLocation = folder.path();
        project.m_strWorkFolderName = QStringLiteral("Demo_1.tmp");
        EXPECT_TRUE(QDir().mkpath(project.GetIconsDir()));
        const QString source = folder.path() + QStringLiteral("/pic.png");
        // The source picture is 40 by 30; the tests then set the size they need through size().
        QImage small(40, 30, QImage::Format_RGB32);
        small.fill(Qt::red);
        EXPECT_TRUE(small.save(source));
        const int id = project.m_iconTable.AddImage(source);
        EXPECT_GE(id, 0);
        name = project.m_iconTable.GetEntryNameById(id);
        // The project's own bitmap of the icon, not the source file. Rewriting it gives the icon
        // another size while its name and its table entry stay the same.
        file = project.GetIconsDir() + project.m_iconTable.GetEntryFileNameById(id) + QStringLiteral(".bmp");
    }
    // The icon table belongs to the global project and would otherwise carry the icon into the
    // next test.
    ~IconProject() { theApp.m_projectManager.m_iconTable.RemoveAll(); }
    // Overwrites the project's bitmap, as if the user had replaced the picture outside the pane.
    void size(QSize s) const
    {
        QImage picture(s, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        EXPECT_TRUE(picture.save(file, "BMP"));
    }
};
} // namespace

// A TPK Repeat is sized to its icon, kept on the screen; a show refits it
// only when the icon's size is not the element's, as one undo step.
TEST_F(TouchControlSets, ARepeatIsSizedToItsIconAndAShowRefitsOnlyAChangedOne)
{
    // Must come before the show, which fills the options of the picture cell from the project's
    // icons.
    IconProject icons;
    ASSERT_FALSE(icons.name.isEmpty());
    ASSERT_TRUE(icons.name.startsWith("DI"));
    icons.size({100, 40});
    CPageElement e;
    e.m_elementType = kRepeat;
    // 40 by 20 and close to the right edge, so that an icon 100 wide can't simply grow to the
    // right.
    e.m_rect = CRect(750, 100, 790, 120);
    e.m_uPressType = 2;
    e.m_strIcon = QStringLiteral("None");
    show(kRepeat, e);
    // Enabled because m_uPressType is 2, Show Icon; the option list then holds the project's
    // icons.
    EXPECT_TRUE(enabled(kRepeat, {1, 1}));
    EXPECT_TRUE(at(kRepeat, {1, 1})->HasOption(icons.name));
    undo.clear();
    commit(kRepeat, {1, 1}, icons.name);
    EXPECT_EQ(e.m_strIcon, icons.name);
    // Keeping the left edge at 750 would put the right one at 850, past the screen's 800. The
    // element is moved left to 700 instead of being cut, and 100 + 40 gives the bottom.
    EXPECT_EQ(e.m_rect, CRect(700, 100, 800, 140));
    EXPECT_EQ(undo.size(), 1u);
    // Shown again: nothing to refit, nothing recorded.
    undo.clear();
    show(kRepeat, e);
    // The size already equals that of the icon. Were a step recorded here, merely selecting the
    // element would fill the undo list.
    EXPECT_EQ(undo.size(), 0u);
    EXPECT_EQ(shown(kRepeat, {1, 1}), icons.name);
    // The picture has changed: the show refits, as one undo step.
    icons.size({60, 50});
    show(kRepeat, e);
    // The refit keeps the left and top edges, so the element stays at 700 and does not return to
    // 750, though 60 would nearly fit there: 700 + 60 and 100 + 50.
    EXPECT_EQ(e.m_rect, CRect(700, 100, 760, 150));
    ASSERT_EQ(undo.size(), 1u);
    // The undo step holds the element as it was before the refit, so undoing brings back 100 by
    // 40.
    EXPECT_EQ(undo[0]->m_rect, CRect(700, 100, 800, 140));
    // The refit happens early enough for the size rows to show the new numbers in the same show.
    EXPECT_EQ(shown(kRepeat, {0, 4}), "60");
    // A page picture never sizes it.
    e.m_uPressType = 3;
    // Starts again from no picture, so the commit that follows is a change.
    e.m_strIcon = QStringLiteral("None");
    show(kRepeat, e);
    commit(kRepeat, {1, 1}, QStringLiteral("DP0001-back"));
    EXPECT_EQ(e.m_rect, CRect(700, 100, 760, 150));
}

// A TPK Toggle is sized to its picture when it shows an icon, never at a
// show, and never for a cut-out of a page picture.
TEST_F(TouchControlSets, AToggleIsSizedToItsIconOnlyWhenItShowsIcons)
{
    IconProject icons;
    icons.size({100, 40});
    // 2 shows an icon and 3 a cut-out of a page picture. The same icon name is committed for both,
    // so the type alone makes the difference.
    for (int type : {2, 3}) {
        SCOPED_TRACE(type);
        CPageElement e;
        e.m_elementType = kToggle;
        e.m_rect = CRect(10, 10, 30, 30);
        e.m_uPressType = type;
        e.m_strIcon = QStringLiteral("None");
        show(kToggle, e);
        commit(kToggle, {2, 4}, icons.name);
        EXPECT_EQ(e.m_strIcon, icons.name);
        // For type 2 the size becomes that of the icon: 10 + 100 and 10 + 40. For type 3 the name
        // is stored but the 20 by 20 rectangle stays.
        EXPECT_EQ(e.m_rect, type == 2 ? CRect(10, 10, 110, 50) : CRect(10, 10, 30, 30));
        // Makes the size differ from the icon's again, which for a Repeat would start a refit at
        // the next show.
        e.m_rect = CRect(10, 10, 30, 30);
        undo.clear();
        show(kToggle, e);
        EXPECT_EQ(e.m_rect, CRect(10, 10, 30, 30));
    }
}

// A side page the project no longer holds is reported once, and the field
// is reset as one undo step; an empty or "None" field says nothing.
TEST_F(TouchControlSets, AMissingSidePageOfADragWarnsOnceAndIsReset)
{
    // Only page 7 exists, so PG0042 is missing while PG0007 is found.
    theApp.m_projectManager.m_pageTable.AddPageWithId(7, QStringLiteral("Settings"));
    for (int language : {0, 1}) {
        setLanguage(language);
        CPageElement e;
        e.m_elementType = kDrag;
        e.m_rect = CRect(0, 0, 800, 480);
        // The left page is missing and the right one present, which shows that each field is
        // judged for itself.
        e.m_strTarget = QStringLiteral("PG0042-Gone");
        e.m_strTitle = QStringLiteral("PG0007-Settings");
        lines.clear();
        undo.clear();
        theApp.m_projectManager.m_bModified = 0;
        show(kDrag, e);
        // Must hold before the line is read, so the test stops here if the show printed nothing.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0], language ? QString::fromUtf8("警告:目标页（PG0042-Gone）不存在！")
                                     : QStringLiteral("WARNING:Target page(PG0042-Gone)does not exist!"));
        // The field gets the English "None" in both languages, while the cell shows the translated
        // word.
        EXPECT_EQ(e.m_strTarget, "None");
        EXPECT_EQ(e.m_strTitle, "PG0007-Settings");
        EXPECT_EQ(shown(kDrag, {2, 0}), language ? QString::fromUtf8("无") : QStringLiteral("None"));
        EXPECT_EQ(shown(kDrag, {2, 1}), "PG0007-Settings");
        ASSERT_EQ(undo.size(), 1u);
        // The step keeps the missing name, so an undo restores what the user had.
        EXPECT_EQ(undo[0]->m_strTarget, "PG0042-Gone");
        EXPECT_EQ(theApp.m_projectManager.m_bModified, 1);
        // The reset has removed the cause, so the counts of the first show stand: no second line
        // and no second step.
        show(kDrag, e);
        EXPECT_EQ(lines.size(), 1);
        EXPECT_EQ(undo.size(), 1u);
        // Both missing: two lines, one undo step.
        e.m_strTarget = QStringLiteral("PG0040");
        // No dash and name this time; a bare page number is looked up as well.
        e.m_strTitle = QStringLiteral("PG0041");
        lines.clear();
        undo.clear();
        show(kDrag, e);
        EXPECT_EQ(lines.size(), 2);
        // Both resets go into one step, so a single undo restores both pages.
        EXPECT_EQ(undo.size(), 1u);
        EXPECT_EQ(e.m_strTitle, "None");
        // Empty says nothing, and is taken as "None".
        e.m_strTitle.clear();
        lines.clear();
        // The left page is "None" by now and the right one empty, so neither kind of "no page" may
        // print a warning.
        show(kDrag, e);
        EXPECT_TRUE(lines.isEmpty());
    }
}

// A language switch while a touch control is shown shows its whole grid in
// the new language, and an edit in it is understood at once.
TEST_F(TouchControlSets, ALanguageSwitchWhileShownRelabelsAndEditsAreUnderstood)
{
    for (int kind : {kSlider, kRing, kRepeat, kToggle, kDrag}) {
        SCOPED_TRACE(kind);
        setLanguage(0);
        CPageElement e;
        e.m_elementType = kind;
        e.m_rect = CRect(0, 0, 100, 100);
        show(kind, e);
        EXPECT_EQ(at(kind, {0})->GetName(), "General");
        // No show follows on purpose: the switch itself has to relabel the grid that is open.
        setLanguage(1);
        EXPECT_EQ(at(kind, {0})->GetName(), QString::fromUtf8("一般"));
        EXPECT_EQ(at(kind, {0, 1})->GetName(), "ID");
        EXPECT_EQ(at(kind, {0, 4})->GetName(), QString::fromUtf8("宽度"));
        // Looks for leftovers over the whole grid. The words searched for all have a translation;
        // terms such as "VP" stay Latin in the Chinese grid and can't be part of the list.
        const QStringList all = layout(kind, false);
        for (const QString& line : all)
            for (const char* english : {"True", "False", "General", "Return", "Style", "None"})
                EXPECT_FALSE(line.contains(QLatin1String(english))) << line.toStdString();
        // X is moved to 30 through the relabelled grid, which must still hold the same element and
        // find the row without a new show.
        commit(kind, {0, 2}, 30);
        EXPECT_EQ(e.m_rect.left, 30);
    }
}

} // namespace touch_control_sets_test

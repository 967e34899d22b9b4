// The Touch Key's property set and the key-call groups on the model, with
// no widget: the grid as built and labelled, and a table of edits run in
// English and in Chinese: (cell, input) -> (element fields, cells shown
// and enabled, output line, undo steps).
#include "PropertySetTesting.h"

#include "canvas/CWorkArea.h"
#include "fw/ui/DialogHook.h"
#include "project/CDeviceModelTable.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>

#include "KeyboardSupport.h"
#include "TestSupport.h"

namespace touch_key_set_test {

using settest::Texts;

namespace {

// The element type of a Touch Key. It also names the pane's grid for that type, so the same number
// goes into m_elementType, ShowElementProperties and the helpers that find cells.
constexpr int kTouchKey = 100;

// Positions in the Touch Key's grid.
#define CALL_KEYBOARD {3, 0}
// Each position is a path of zero-based child indexes counted down from the top groups, hidden
// rows included. {3, 1, 0} is group 3 (Call), its child 1 (Setting), then child 0 (Integer
// Digits). A row added or moved in the grid shifts the paths after it, so these lists and the bare
// paths in the tests must move with it.
#define INTEGER_DIGITS {3, 1, 0}
#define CALL_OPERATION {3, 3}
#define CALL_KEY {3, 4}
#define VP_ADDRESS {4, 0}
#define ATTRIBUTES {4, 3}
// Attributes holds two Min/Max pairs under the same labels. Rows 0 and 1 are the wide pair used
// here; rows 2 and 3 are the pair built with 0 and 32768.
#define MIN_VALUE {4, 3, 0}
#define MAX_VALUE {4, 3, 1}
#define INPUT_LENGTH {4, 3, 4}
#define BIT_POSITION {4, 3, 9}
#define BIT_VALUE {4, 3, 10}
#define RETURN_VALUE {5, 0}

// Holds one key for the tests that show the same element again and again; the table tests make
// their own element for each case.
class TouchKeySet : public settest::SetTest {
protected:
    void SetUp() override
    {
        settest::SetTest::SetUp();
        key.m_elementType = kTouchKey;
        // A width of 100 and a height of 50, with the left edge at 100.
        key.m_rect = CRect(100, 100, 200, 150);
        key.m_strDateFormat = QStringLiteral("Signed");
    }
    // Hands the pane the address of key, so edits and resets made by the pane land in key itself.
    // After changing a field by hand a test calls this again to bring the grid up to date.
    void show() { thePane().ShowElementProperties(kTouchKey, &key); }
    CPageElement key;
};

} // namespace

// No element is shown here, so the values are those the grid is built with: X is 0 although the
// fixture's key starts at 100.
TEST_F(TouchKeySet, TheGridHasThePartsGroupsRowsAndOptionsInBothLanguages)
{
    // One string per row, two spaces of indent per level, then the value and the options in
    // brackets. The hidden mark is each row's own: Input VP Return carries none although its
    // parent Attributes is hidden.
    const QStringList english = {
        "General",
        "  Name = Touch Key (off)",
        "  ID = 0",
        "  X = 0",
        "  Y = 0",
        "  Width = 0",
        "  Height = 0",
        "Visual Effect",
        "  On Press Down = None [None|Inverse Color|Show Icon|Show Cropped BgImg]",
        "  Icon/BgImg = None [None] (off)",
        "Target",
        "  Target Page = None [None]",
        "Call",
        "  Call Keyboard = None [None|PIP Menu|PIP Keyboard|PIP Number Keyboard|PIP RTC]",
        "  Setting",
        "    Integer Digits = Auto [Auto|1|2|3|4|5|6|7|8|9]",
        "    Decimal Digits = 0 [0|1|2|3|4|5|6|7|8|9]",
        "  Style",
        "    Font = 24 ASCII/GB2312 (FW*)",
        "    Font Color = 0, 0, 0",
        "    Mask = ",
        "  Call Operation = None [None|VP := Value|VP := VP + Value|VP := VP - Value|VP := VP * Value|"
        "VP := VP / Value|*VP := *VP XOR Value|VP := VP + Value, Loop|VP := VP - Value, Loop|"
        "Byte0(VP) := Byte0(Value)|Byte1(VP) := Byte0(Value)|Byte2(VP) := Byte0(Value)|Byte3(VP) := Byte0(Value)|"
        "bit0(VP) := LSB(Value)|bit1(VP) := LSB(Value)|bit2(VP) := LSB(Value)|bit3(VP) := LSB(Value)|"
        "bit4(VP) := LSB(Value)|bit5(VP) := LSB(Value)|bit6(VP) := LSB(Value)|bit7(VP) := LSB(Value)|"
        "BUFF := VP|VP := BUFF]",
        "  Call Key = None [None|Buf := Con(Buff,Cap/Nom(Byte0/Byte1))|VP := Concatenate(VP,Value)|"
        "VP := DelLastChar(VP)|*VP := Value,Enter|CapLock|Move Cursor Left|Move Cursor Right|Esc|Enter]",
        "Content",
        "  VP Address = None [None]",
        "  Compile As = Auto [Auto|N16|N32|STR]",
        "  Data Type = Signed [Signed|Unsigned|Float]",
        "  Attributes (hidden)",
        "    Min Value = -9223372036854775807 (hidden)",
        "    Max Value = 9223372036854775806 (hidden)",
        "    Min Value = 0 (hidden)",
        "    Max Value = 32768 (hidden)",
        "    Input Length = 0 (hidden)",
        "    Cursor Color = 0, 0, 0 (hidden)",
        "    Title Value =  (hidden)",
        "    Input VP Return = True [True|False]",
        "    KB  Mode = Default [Re-input|Modify/Edit]",
        "    Bit Position = 0 (hidden)",
        "    Value = 0 (hidden)",
        "Return",
        "  Return Value = None [None|Up,PGID+TPKID|Down,PGID+TPKID|Down-Up,PGID+TPKID]",
        "Properties Control",
        "  Enable VP = None [None]",
    };
    // The whole list is compared, so a row that is added, lost, renamed or moved fails the test,
    // as does a changed option.
    EXPECT_EQ(layout(kTouchKey), english);

    // The labels are set when the grid is built, so the pane is dropped after the switch and the
    // next layout call reads a grid made in Chinese.
    setLanguage(1);
    pane.reset();
    // Labels and option lists are translated, but several starting values stay in English, such as
    // None, Auto and Signed. Input VP Return and KB Mode do start with Chinese values.
    const QStringList chinese = {
        "一般",
        "  名称 = Touch Key (off)",
        "  ID = 0",
        "  X = 0",
        "  Y = 0",
        "  宽度 = 0",
        "  高度 = 0",
        "视觉效果",
        "  按下效果 = None [无|反色|显示图标|显示背景图剪切区域]",
        "  图标/背景图 = None [None] (off)",
        "目标",
        "  目标页面 = None [None]",
        "呼叫",
        "  键盘(菜单) = None [无|PIP菜单|PIP键盘|PIP数字键盘|PIP时钟设定]",
        "  设置",
        "    整数位数 = Auto [自动|1|2|3|4|5|6|7|8|9]",
        "    小数位数 = 0 [0|1|2|3|4|5|6|7|8|9]",
        "  风格",
        "    字体 = 24 ASCII/GB2312 (FW*)",
        "    字体颜色 = 0, 0, 0",
        "    掩码 = ",
        "  运算操作 = None [无|VP := Value|VP := VP + Value|VP := VP - Value|VP := VP * Value|"
        "VP := VP / Value|*VP := *VP XOR Value|VP := VP + Value, Loop|VP := VP - Value, Loop|"
        "Byte0(VP) := Byte0(Value)|Byte1(VP) := Byte0(Value)|Byte2(VP) := Byte0(Value)|Byte3(VP) := Byte0(Value)|"
        "bit0(VP) := LSB(Value)|bit1(VP) := LSB(Value)|bit2(VP) := LSB(Value)|bit3(VP) := LSB(Value)|"
        "bit4(VP) := LSB(Value)|bit5(VP) := LSB(Value)|bit6(VP) := LSB(Value)|bit7(VP) := LSB(Value)|"
        "BUFF := VP|VP := BUFF]",
        "  按键 = None [无|Buf := Con(Buff,Cap/Nom(Byte0/Byte1))|VP := 连接(VP,Value)|VP := 删除尾字符(VP)|"
        "*VP := Value,Enter|CapLock|光标左移|光标右移|Esc|Enter]",
        "内容",
        "  VP地址 = None [None]",
        "  编译为 = Auto [自动|N16|N32|STR]",
        "  数据类型 = Signed [Signed|Unsigned|Float]",
        "  特性 (hidden)",
        "    最小值 = -9223372036854775807 (hidden)",
        "    最大值 = 9223372036854775806 (hidden)",
        "    最小值 = 0 (hidden)",
        "    最大值 = 32768 (hidden)",
        "    输入长度 = 0 (hidden)",
        "    光标颜色 = 0, 0, 0 (hidden)",
        "    标题/值 =  (hidden)",
        "    输入返回 = 是 [是|否]",
        "    键盘模式 = 默认 [重新输入|修改/编辑]",
        "    Bit控制位 = 0 (hidden)",
        "    值 = 0 (hidden)",
        "返回",
        "  返回值 = None [None|Up,PGID+TPKID|Down,PGID+TPKID|Down-Up,PGID+TPKID]",
        "属性控制",
        "  使能VP = None [None]",
    };
    EXPECT_EQ(layout(kTouchKey), chinese);
    // The spin ranges and the row tags of the Part.
    EXPECT_EQ(at(kTouchKey, {0, 1})->GetSpinMax(), 255);
    // The Width cell, which goes no lower than 10.
    EXPECT_EQ(at(kTouchKey, {0, 4})->GetSpinMin(), 10);
    EXPECT_EQ(at(kTouchKey, INPUT_LENGTH)->GetSpinMax(), 127);
    // The tags tell apart rows with equal labels: 1072 is the first Min Value, and 1075 below is
    // the second Max Value.
    EXPECT_EQ(at(kTouchKey, MIN_VALUE)->GetData(), 1072u);
    EXPECT_EQ(at(kTouchKey, {4, 3, 3})->GetData(), 1075u);
    // The keyboard call can only be picked from its list, while a VP address may also be typed.
    EXPECT_FALSE(at(kTouchKey, CALL_KEYBOARD)->IsAllowEdit());
    EXPECT_TRUE(at(kTouchKey, VP_ADDRESS)->IsAllowEdit());
}

// Runs each edit on a new element in both languages. A case prepares the element, the grid shows
// it, one value is committed to one cell, and then the element, a cell, the undo list and the
// output are compared.
TEST_F(TouchKeySet, EditsInBothLanguages)
{
    CProjectManager& project = theApp.m_projectManager;
    // Id 7 with this name gives the list entry "PG0007-Settings" that the target page case picks.
    project.m_pageTable.AddPageWithId(7, QStringLiteral("Settings"));
    project.NewVpN16();
    project.NewVpN32();
    const QString vp16 = project.GetVpN16List()[0]->GetName();
    const QString vp32 = project.GetVpN32List()[0]->GetName();
    // The cases hold plain function pointers, so their lambdas cannot capture locals; they can use
    // statics. The names are assigned in separate statements because a static's initializer runs
    // only once, and a repeated run may make new names.
    static QString s16, s32;
    s16 = vp16;
    s32 = vp32;
    // The initializer_list members point to arrays that live as long as the braced cases array
    // below. Copied into a vector or returned from a function, they would be left pointing at dead
    // arrays.
    struct Case {
        const char* what;
        // May be null when the plain element will do.
        void (*setup)(CPageElement&);
        std::initializer_list<int> cell;
        Texts input;      // a text of the language, or
        QVariant number;  // a number when there is no text
        void (*check)(const CPageElement&);
        // When this list is empty no cell is read back, as in the title case.
        std::initializer_list<int> shownCell; // and what it shows afterwards
        Texts shownText;
        Texts line; // the output line printed, if any
    };
    const Case cases[] = {
        {"press effect: icon", [](CPageElement& e) { e.m_strIcon = QStringLiteral("DP0001"); }, {1, 0},
         {"Show Icon", "显示图标"}, {},
         [](const CPageElement& e) {
             // The number is the option's place in the list: Show Icon is third, so 2. The icon
             // chosen before the change is dropped, and its cell goes back to None.
             EXPECT_EQ(e.m_uPressType, 2);
             EXPECT_EQ(e.m_strIcon, "None");
         },
         {1, 1}, {"None", "无"}, {}},
        {"press effect: inverse", [](CPageElement& e) { e.m_uPressType = 2; }, {1, 0}, {"Inverse Color", "反色"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_uPressType, 1); }, {1, 0}, {"Inverse Color", "反色"}, {}},
        {"target page", nullptr, {2, 0}, {"PG0007-Settings", "PG0007-Settings"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strTarget, "PG0007-Settings"); }, {2, 0},
         {"PG0007-Settings"}, {}},
        {"target none", [](CPageElement& e) { e.m_strTarget = QStringLiteral("PG0007"); }, {2, 0}, {"None", "无"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strTarget, "None"); }, {2, 0}, {"None", "无"}, {}},
        {"call operation", nullptr, CALL_OPERATION, {"VP := VP + Value"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strCallKey, "VP := VP + Value"); }, CALL_KEYBOARD, {"None", "无"},
         {}},
        {"call key in Chinese wording", nullptr, CALL_KEY, {"VP := Concatenate(VP,Value)", "VP := 连接(VP,Value)"}, {},
         [](const CPageElement& e) {
             // The element keeps the English wording whichever language the text was picked in, so
             // stored projects do not depend on the UI language. This call also brings its own
             // address with it.
             EXPECT_EQ(e.m_strCallKey, "VP := Concatenate(VP,Value)");
             EXPECT_EQ(e.m_strAddress, "0x000000-BUFF");
         },
         VP_ADDRESS, {"0x000000-BUFF"}, {}},
        {"password keyboard sets the mask", nullptr, CALL_KEYBOARD, {"Keyboard Password(PIP)", "密码键盘(PIP)"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strMask, "*"); }, {3, 2, 2}, {"*"}, {}},
        {"English keyboard clears it",
         [](CPageElement& e) {
             // Starts from the password keyboard with its mask, so that the change to another
             // keyboard has something to clear.
             e.m_strCallKey = QStringLiteral("Keyboard Password(PIP)");
             e.m_strMask = QStringLiteral("*");
         },
         CALL_KEYBOARD, {"Keyboard English(PIP)", "英文键盘(PIP)"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strMask, ""); }, {3, 2, 2}, {""}, {}},
        {"mask keeps its first character", nullptr, {3, 2, 2}, {"ab"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strMask, "a"); }, {3, 2, 2}, {"a"}, {}},
        {"mask beyond 255 is cleared", nullptr, {3, 2, 2}, {"中"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strMask, ""); }, {3, 2, 2}, {""}, {}},
        {"integer digits: Auto in the language",
         [](CPageElement& e) {
             // A number keyboard with five digits, set back to Auto. The field must hold the
             // English word even when the cell shows the Chinese one.
             e.m_strCallKey = QStringLiteral("Keyboard Number(PIP)");
             e.m_strNumberInteger = QStringLiteral("5");
         },
         INTEGER_DIGITS, {"Auto", "自动"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strNumberInteger, "Auto"); }, INTEGER_DIGITS, {"Auto", "自动"}, {}},
        {"input length is kept within 1 to 127",
         [](CPageElement& e) { e.m_strCallKey = QStringLiteral("Keyboard English"); }, INPUT_LENGTH, {}, 500,
         [](const CPageElement& e) { EXPECT_EQ(e.m_uValue, 127); }, INPUT_LENGTH, {"127"}, {}},
        {"return report", [](CPageElement& e) { e.m_strCallKey = QStringLiteral("VP := Value"); }, RETURN_VALUE,
         {"Down,VP Address+Value", "按下的VP地址和值"}, {}, [](const CPageElement& e) { EXPECT_EQ(e.m_nReturnFlag, 5); },
         RETURN_VALUE, {"Down,VP Address+Value", "按下的VP地址和值"}, {}},
        {"a VP report ends with its call",
         [](CPageElement& e) {
             // Flag 6 belongs to the reports offered for "VP := Value". The new call offers only
             // flags 0 to 3, so committing it must bring the flag back to 0 as part of the same
             // step.
             e.m_strCallKey = QStringLiteral("VP := Value");
             e.m_nReturnFlag = 6;
         },
         CALL_OPERATION, {"VP := VP + Value"}, {}, [](const CPageElement& e) { EXPECT_EQ(e.m_nReturnFlag, 0); },
         RETURN_VALUE, {"None", "无"}, {}},
        {"enable VP", nullptr, {6, 0}, {"None", "无"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strAddressEnableVP, "None"); }, {6, 0}, {"None", "无"}, {}},
        {"a refused X is put back", nullptr, {0, 2}, {}, 750,
         [](const CPageElement& e) { EXPECT_EQ(e.m_rect.left, 100); }, {0, 2}, {"100"},
         {"WARNING:Value is too large", "警告:值太大"}},
        {"title value is cut to 127 characters",
         [](CPageElement& e) { e.m_strCallKey = QStringLiteral("Keyboard English"); }, {4, 3, 6},
         {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
          "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
         {}, [](const CPageElement& e) { EXPECT_EQ(e.m_strTitle.size(), 127); }, {}, {}, {}},
        {"bit position within a 16-bit VP",
         [](CPageElement& e) {
             // The highest bit of a 16-bit VP is 15, so an input of 63 ends as 15. The position is
             // kept in m_uValue, the same field that holds the input length for a keyboard call.
             e.m_strCallKey = QStringLiteral("bitn(VP) := LSB(Value)");
             e.m_strAddress = s16;
         },
         BIT_POSITION, {}, 63, [](const CPageElement& e) { EXPECT_EQ(e.m_uValue, 15); }, BIT_POSITION, {"15"}, {}},
        {"bit value other than 0 and 1",
         [](CPageElement& e) {
             // The bit value is kept as text in m_strTitle. An input of 7 is refused, not clamped,
             // so the "1" set here stays.
             e.m_strCallKey = QStringLiteral("bitn(VP) := LSB(Value)");
             e.m_strTitle = QStringLiteral("1");
         },
         BIT_VALUE, {}, 7, [](const CPageElement& e) { EXPECT_EQ(e.m_strTitle, "1"); }, BIT_VALUE, {"1"}, {}},
        {"a 16 to 32-bit VP clamps the range",
         [](CPageElement& e) {
             // Both limits lie outside 32 bits: -3000000000 becomes -2147483647 and 5000000000
             // becomes 2147483647. The lower limit is one above the smallest 32-bit number, which
             // keeps the range symmetric.
             e.m_strCallKey = QStringLiteral("VP := VP + Value");
             e.m_strAddress = s16;
             e.m_i64MinValue = -3000000000LL;
             e.m_i64MaxValue = 5000000000LL;
         },
         VP_ADDRESS, {}, QVariant(),
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_strAddress, s32);
             EXPECT_EQ(e.m_i64MinValue, -2147483647LL);
             EXPECT_EQ(e.m_i64MaxValue, 2147483647LL);
         },
         MIN_VALUE, {"-2147483647"}, {}},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (language ? " (zh)" : " (en)"));
            CPageElement e;
            e.m_elementType = kTouchKey;
            // With this width of 100, the X of 750 in the refused case would put the right edge at
            // 850, beyond the 800 that the icon test's first case is fitted to.
            e.m_rect = CRect(100, 100, 200, 150);
            e.m_strDateFormat = QStringLiteral("Signed");
            // The setup comes before the element is shown, because the grid takes its values, and
            // the rows it shows, from the element at that moment.
            if (c.setup)
                c.setup(e);
            thePane().ShowElementProperties(kTouchKey, &e);
            // Showing an element can itself print a line, add an undo step and mark the project
            // modified, as a missing target page does. Clearing after the show leaves only what
            // the commit causes.
            lines.clear();
            undo.clear();
            theApp.m_projectManager.m_bModified = 0;
            // The language's text comes first, then the number. The VP case has neither, since its
            // input is a name made at run time; its QVariant() is invalid and is replaced by s32
            // below.
            QVariant input = c.input.IsSet() ? QVariant(c.input.In(language)) : c.number;
            if (!input.isValid())
                input = s32; // the VP case
            CMFCPropertyGridProperty* cell = at(kTouchKey, c.cell);
            ASSERT_NE(cell, nullptr);
            // The commit is a change whatever the cell showed.
            cell->SetValue(cell->GetValue().metaType().id() == QMetaType::QString ? QVariant(QStringLiteral("-"))
                                                                                   : QVariant(-99));
            thePane().GridOfKind(kTouchKey)->CommitValue(cell, input);
            c.check(e);
            // Each commit makes exactly one undo step, even when the value is refused and the
            // element ends as it began, as with the X of 750.
            EXPECT_EQ(undo.size(), 1u);
            EXPECT_EQ(theApp.m_projectManager.m_bModified, 1);
            if (c.shownCell.size() > 0) {
                EXPECT_EQ(shown(kTouchKey, c.shownCell), c.shownText.In(language));
            }
            // A case without a line expects no output at all, so a stray warning fails it.
            EXPECT_EQ(lines, c.line.IsSet() ? QStringList{c.line.In(language)} : QStringList());
        }
    }
}

// Picks each pop-up and then None. The pop-up's three parts must appear and go together with the
// call, in one undo step each way.
TEST_F(TouchKeySet, APipKeyboardMakesThePopUpPartsAndNoneRemovesThemEachOneStep)
{
    struct Case {
        Texts call;
        int type;
        // The title is 32 high, and the window, 160 high, starts 5 below it: 192 + 5 = 197. The
        // Chinese keyboard puts a tip of 32 in between, from 192 to 224, so its window starts at
        // 229. A tip that is not shown has the title's rectangle.
        CRect title, window, tip;
        bool titleShown, tipShown;
    } cases[] = {
        {{"PIP Keyboard", "PIP键盘"}, 1, {266, 160, 532, 192}, {266, 197, 532, 357}, {266, 160, 532, 192}, true, false},
        {{"PIP Menu", "PIP菜单"}, 2, {266, 160, 532, 192}, {266, 197, 532, 357}, {266, 160, 532, 192}, false, false},
        {{"PIP Chinese Keyboard", "PIP中文键盘"}, 5, {266, 160, 532, 192}, {266, 229, 532, 389},
         {266, 192, 532, 224}, true, true},
        {{"PIP RTC", "PIP时钟设定"}, 4, {266, 160, 532, 192}, {266, 197, 532, 357}, {266, 160, 532, 192}, true, false},
    };
    // The Chinese keyboard is offered on the models with the new controls.
    theApp.m_projectManager.m_config.m_strDeviceModel = QString();
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.call.en);
            CPageElement e;
            e.m_elementType = kTouchKey;
            // An id other than the default, so that the check on the title's id below proves it
            // was copied from the key.
            e.m_elementID = 9;
            e.m_rect = CRect(10, 10, 60, 40);
            thePane().ShowElementProperties(kTouchKey, &e);
            undo.clear();
            // The call row is a list of the language's texts; the Chinese
            // keyboard's text is matched even when the model does not offer it.
            commit(kTouchKey, CALL_KEYBOARD, c.call.In(language));
            // As with the other calls, the English text is stored for either language.
            EXPECT_EQ(e.m_strCallKey, c.call.en);
            ASSERT_EQ(undo.size(), 1u);
            // An undo step holds the element as it was before the edit: no parts in the step,
            // while the element already has them.
            EXPECT_EQ(undo[0]->m_bPIPAlive, 0);
            // These two stop the test on failure, because the lines below reach through the part
            // pointers.
            ASSERT_EQ(e.m_bPIPAlive, 1);
            ASSERT_NE(e.PipTitle(), nullptr);
            EXPECT_EQ(e.PipTitle()->m_rect, c.title);
            EXPECT_EQ(e.PipWindow()->m_rect, c.window);
            EXPECT_EQ(e.PipTip()->m_rect, c.tip);
            // Title and tip both carry the pop-up's type number, including when the tip is not
            // visible.
            EXPECT_EQ(e.PipTitle()->m_uValue, c.type);
            EXPECT_EQ(e.PipTip()->m_uValue, c.type);
            EXPECT_EQ(e.PipTitle()->m_elementID, 9);
            EXPECT_EQ(e.PipTitle()->m_bVisible != 0, c.titleShown);
            EXPECT_EQ(e.PipTip()->m_bVisible != 0, c.tipShown);
            EXPECT_EQ(e.PipTip()->m_DotWidth, 4);
            // Choosing None removes the parts. The second undo step still has them alive, so
            // undoing can bring the pop-up back.
            commit(kTouchKey, CALL_KEYBOARD, language ? QString::fromUtf8("无") : QStringLiteral("None"));
            EXPECT_EQ(e.m_strCallKey, "None");
            EXPECT_EQ(e.m_bPIPAlive, 0);
            EXPECT_EQ(undo.size(), 2u);
            EXPECT_EQ(undo[1]->m_bPIPAlive, 1);
        }
    }
}

TEST_F(TouchKeySet, ReturnOffersItsSevenOptionsOnlyForVpAssignment)
{
    for (int language : {0, 1}) {
        setLanguage(language);
        key.m_strCallKey = QStringLiteral("VP := Value");
        // The flag is the index of the option: 4 is "Up,VP Address+Value", 5 is the Down report
        // used in the table above, and 6 is the last entry, Up-Down.
        key.m_nReturnFlag = 4;
        show();
        const QStringList seven = at(kTouchKey, RETURN_VALUE)->GetOptions();
        ASSERT_EQ(seven.size(), 7);
        EXPECT_EQ(seven[0], language ? QString::fromUtf8("无") : QStringLiteral("None"));
        EXPECT_EQ(seven[6], language ? QString::fromUtf8("释放和按下的VP地址和值") : "Up-Down,VP Address+Value");
        EXPECT_EQ(shown(kTouchKey, RETURN_VALUE), language ? QString::fromUtf8("释放的VP地址和值") : "Up,VP Address+Value");
        // Only the call is changed here, by hand, so the commit that would reset the flag does not
        // run and the grid meets a flag of 4 with a list of four options, 0 to 3.
        key.m_strCallKey = QStringLiteral("VP := VP + Value");
        show();
        EXPECT_EQ(at(kTouchKey, RETURN_VALUE)->GetOptionCount(), 4);
        // A stored flag the call does not offer shows as none.
        EXPECT_EQ(shown(kTouchKey, RETURN_VALUE), language ? QString::fromUtf8("无") : QStringLiteral("None"));
    }
}

TEST_F(TouchKeySet, AMissingTargetPageWarnsOnceAndIsResetAsOneUndoStep)
{
    for (int language : {0, 1}) {
        setLanguage(language);
        // No page with this id is added here. The name is set again for each language, because the
        // show below replaces it.
        key.m_strTarget = QStringLiteral("PG0042-Gone");
        lines.clear();
        undo.clear();
        theApp.m_projectManager.m_bModified = 0;
        // Only showing the element is needed; no cell is edited. The pane finds the page missing,
        // prints the warning and resets the target.
        show();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0], language ? QString::fromUtf8("警告:目标页（PG0042-Gone）不存在！")
                                     : QStringLiteral("WARNING:Target page(PG0042-Gone)does not exist!"));
        EXPECT_EQ(key.m_strTarget, "None");
        ASSERT_EQ(undo.size(), 1u);
        // The step keeps the missing name, so the reset can be undone.
        EXPECT_EQ(undo[0]->m_strTarget, "PG0042-Gone");
        EXPECT_EQ(theApp.m_projectManager.m_bModified, 1);
        // The target is None by now, so a second show finds nothing to report and must add neither
        // a line nor a step.
        show();
        EXPECT_EQ(lines.size(), 1);
        EXPECT_EQ(undo.size(), 1u);
    }
}

// On the models that know it, a new project's relabel of the key grids
// offers "bitn(VP) := LSB(Value)" after the eight bit calls, in the UI
// language; other models do not offer it.
TEST_F(TouchKeySet, TheBitNCallIsOfferedOnTheModelsThatKnowIt)
{
    CProjectManager& project = theApp.m_projectManager;
    for (int language : {0, 1}) {
        for (const char* model : {"LM800x480-12", "LM480x272-01"}) {
            SCOPED_TRACE(std::string(model) + (language ? " (zh)" : " (en)"));
            // The model and the language are both set before the pane is dropped and the grids are
            // relabelled, since the options depend on both.
            project.m_config.m_strDeviceModel = QString::fromLatin1(model);
            setLanguage(language);
            pane.reset();
            thePane().RelabelTouchKeyProperties();
            thePane().RelabelVirtualKeyProperties();
            // The expected answer comes from the model table, so the test checks that the lists
            // agree with the table and does not fix which model has the call.
            const bool bitN = CDeviceModelTable::IsBitNModel(project.m_config.m_strDeviceModel);
            const QString text = CPropertiesWnd::GetCallTextFromKey(QStringLiteral("bitn(VP) := LSB(Value)"));
            // CALL_OPERATION is used for both kinds, so the second grid must have its call list at
            // {3, 3} too.
            for (int kind : {kTouchKey, 123}) {
                const QStringList options = at(kind, CALL_OPERATION)->GetOptions();
                const int bit7 = options.indexOf(CPropertiesWnd::GetCallTextFromKey(QStringLiteral("bit7(VP) := LSB(Value)")));
                // indexOf gives -1 for a missing entry, and bit7 + 1 would then point at the first
                // option, so the test stops here.
                ASSERT_GE(bit7, 0) << kind;
                EXPECT_EQ(options.contains(text), bitN) << kind;
                if (bitN) {
                    // value() gives an empty string past the end, so a list that stops at bit7
                    // fails the comparison without an invalid access.
                    EXPECT_EQ(options.value(bit7 + 1), text) << kind;
                }
            }
        }
    }
    // The project belongs to theApp, which outlives this test, so the model name is taken out
    // again.
    project.m_config.m_strDeviceModel.clear();
}

TEST_F(TouchKeySet, TheBitRowsAreMadeOnceAndShownOnlyForTheirCall)
{
    key.m_strCallKey = QStringLiteral("bitn(VP) := LSB(Value)");
    key.m_strAddress = QStringLiteral("0x030010");
    // For the bit call m_uValue is the position and m_strTitle the value; the two rows below must
    // show 40 and 1.
    key.m_uValue = 40;
    key.m_strTitle = QStringLiteral("1");
    // Shown three times on purpose: rows added on each show would push the count past 11.
    for (int i = 0; i < 3; ++i)
        show();
    // This pointer is used again after another show, so showing an element must refill the rows
    // and not rebuild them.
    CMFCPropertyGridProperty* attributes = at(kTouchKey, ATTRIBUTES);
    EXPECT_EQ(attributes->GetSubItemsCount(), 11);
    EXPECT_TRUE(visible(kTouchKey, BIT_POSITION));
    // This address allows positions up to 63, unlike the 16-bit VP in the edit table, which stops
    // at 15.
    EXPECT_EQ(at(kTouchKey, BIT_POSITION)->GetSpinMax(), 63);
    EXPECT_EQ(shown(kTouchKey, BIT_POSITION), "40");
    EXPECT_EQ(shown(kTouchKey, BIT_VALUE), "1");
    key.m_strCallKey = QStringLiteral("VP := VP + Value");
    show();
    // With another call the two bit rows are hidden, not removed, so the count and the positions
    // of the other rows stay the same.
    EXPECT_EQ(attributes->GetSubItemsCount(), 11);
    EXPECT_FALSE(visible(kTouchKey, BIT_POSITION));
    EXPECT_FALSE(visible(kTouchKey, BIT_VALUE));
}

TEST_F(TouchKeySet, AnIconSizesTheKeyAndAPictureWiderThanTheScreenStaysAtTheLeftEdge)
{
    testsupport::TempFolder folder;
    CProjectManager& project = theApp.m_projectManager;
    // The icons folder is worked out from these two settings, so they must be set before it is
    // created and before an image is added.
    project.m_strLocation = folder.path();
    project.m_strWorkFolderName = QStringLiteral("Demo_1.tmp");
    ASSERT_TRUE(QDir().mkpath(project.GetIconsDir()));
    const QString source = folder.path() + QStringLiteral("/pic.png");
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(source));
    const int id = project.m_iconTable.AddImage(source);
    ASSERT_GE(id, 0);
    const QString name = project.m_iconTable.GetEntryNameById(id);
    // The table's own BMP of the added picture. Each case below overwrites it to give the same
    // entry another size, without adding a new icon.
    const QString file = project.GetIconsDir() + project.m_iconTable.GetEntryFileNameById(id) + QStringLiteral(".bmp");
    // The key takes the icon's size and is moved back inside 800 by 480. From 700, 400 an icon of
    // 200 by 100 would end at 900, 500, so it moves to 600, 380. An icon 900 wide would need a
    // left edge of -100, which is held at 0. The last case fits and keeps its corner.
    struct Case {
        CRect start;
        QSize icon;
        CRect fitted;
    } cases[] = {
        {{700, 400, 750, 430}, {200, 100}, {600, 380, 800, 480}},
        // A picture that has become wider than the screen (the project's
        // screen was made smaller): at the left edge, never beyond it.
        {{30, 20, 80, 60}, {900, 50}, {0, 20, 900, 70}},
        {{100, 100, 150, 150}, {40, 30}, {100, 100, 140, 130}},
    };
    for (const Case& c : cases) {
        QImage picture(c.icon, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(file, "BMP"));
        key.m_rect = c.start;
        // Press type 2 is Show Icon, the effect under which the icon sets the size. The icon goes
        // back to None so that each case picks it anew.
        key.m_uPressType = 2;
        key.m_strIcon = QStringLiteral("None");
        show();
        commit(kTouchKey, {1, 1}, name);
        EXPECT_EQ(key.m_strIcon, name);
        EXPECT_EQ(key.m_rect, c.fitted) << c.icon.width();
        // The X and Width cells must follow the new rectangle too, although the edit was made in
        // the icon cell.
        EXPECT_EQ(shown(kTouchKey, {0, 2}), QString::number(c.fitted.left));
        EXPECT_EQ(shown(kTouchKey, {0, 4}), QString::number(c.fitted.Width()));
    }
    // A page picture never sizes the key.
    key.m_uPressType = 3;
    key.m_rect = CRect(10, 10, 20, 20);
    show();
    commit(kTouchKey, {1, 1}, QStringLiteral("DP0001-back"));
    EXPECT_EQ(key.m_rect, CRect(10, 10, 20, 20));
    project.m_iconTable.RemoveAll();
}

// A title longer than the key keeps, pasted or typed into the grid's cell,
// is cut to the key's 127 characters, and the warning shows the text taken
// and the text kept, as it shows a corrected escape; a title that fits
// passes without a word. Touch Key and Virtual Key alike.
TEST_F(TouchKeySet, ATitleLongerThanTheKeyKeepsIsCutWithAWarning)
{
    QStringList boxes;
    // Answers each message box with OK and keeps its text, so no real dialog waits for a user.
    fw::SetDialogHook([&boxes](const fw::DialogRequest& r) {
        boxes << r.text;
        fw::DialogAnswer a;
        a.result = IDOK;
        return a;
    });
    // The lengths sit around the limit: 127 passes unchanged and 128 loses one character.
    const struct {
        int kind;
        bool paste;
        QString taken, kept;
    } cases[] = {
        {kTouchKey, true, QString(200, 'x'), QString(127, 'x')},
        {kTouchKey, false, QString(130, 'y'), QString(127, 'y')},
        {kTouchKey, true, QString(127, 'x'), QString(127, 'x')},
        {kTypeVirtualKey, true, QString(128, 'z'), QString(127, 'z')},
        {kTypeVirtualKey, false, QStringLiteral("short"), QStringLiteral("short")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1, %2 %3 characters")
                         .arg(c.kind)
                         .arg(c.paste ? "pasted" : "typed")
                         .arg(c.taken.size())
                         .toStdString());
        CPageElement e;
        e.m_elementType = c.kind;
        e.m_rect = CRect(100, 100, 200, 150);
        // Title Value is hidden in the grid as built, so the element is given a keyboard call to
        // bring the row into use.
        e.m_strCallKey = QStringLiteral("Keyboard English");
        thePane().ShowElementProperties(c.kind, &e);
        // Found by its label, since the row is wanted in two different grids and a fixed path
        // would tie the test to one of them.
        CMFCPropertyGridProperty* cell = named(c.kind, "Title Value");
        ASSERT_NE(cell, nullptr);
        fw::CPropertyGridView view;
        QWidget* editor = openEditor(view, c.kind, cell);
        ASSERT_NE(editor, nullptr);
        auto* edit = qobject_cast<QLineEdit*>(editor);
        ASSERT_NE(edit, nullptr);
        testsupport::enterText(edit, c.taken, c.paste);
        // The editor must not shorten the text itself: the cut belongs to the commit, and the
        // warning needs the full text for its Original line.
        ASSERT_EQ(edit->text(), c.taken) << "the cell takes the text whole";
        // Emptied just before the edit ends, so that only boxes raised by the commit are counted.
        boxes.clear();
        settest::EndEdit(edit, settest::Ending::Enter);
        settest::CloseEditor(view);
        // The element and the cell must agree on the shortened text.
        EXPECT_EQ(e.m_strTitle, c.kept);
        EXPECT_EQ(cell->FormatProperty(), c.kept);
        // The full list is compared: no box for a title that fits, exactly one for a title that
        // was cut.
        if (c.taken == c.kept)
            EXPECT_EQ(boxes, QStringList{});
        else
            EXPECT_EQ(boxes, QStringList{"Warning! Input data invalid.\r\nOriginal:" + c.taken + "\r\nCorrected:" + c.kept +
                                         "\r\n"});
        // The view is local to this pass while the grid stays with the pane, so the two are parted
        // before the view goes.
        view.SetGrid(nullptr);
    }
    // The hook refers to the local boxes, so it must not stay installed after this function.
    fw::SetDialogHook({});
}

} // namespace touch_key_set_test

// These names are this file's own: the files compiled with it define theirs.
#undef CALL_KEYBOARD
#undef INTEGER_DIGITS
#undef CALL_OPERATION
#undef CALL_KEY
#undef VP_ADDRESS
#undef ATTRIBUTES
#undef MIN_VALUE
#undef MAX_VALUE
#undef INPUT_LENGTH
#undef BIT_POSITION
#undef BIT_VALUE
#undef RETURN_VALUE

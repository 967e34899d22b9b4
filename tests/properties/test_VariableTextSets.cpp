// The String Variable's and the Number Variable's property sets on the
// model, with no widget: the grids (the String Variable's in both of its
// variants) in both languages; a table of edits of each run in English and
// in Chinese; the scroll switch building the other variant after its own
// notification; the Number Variable's data type following its VP.
#include "TextSetTesting.h"

#include "project/CAddressFactory.h"

namespace variable_text_sets_test {

using settest::Texts;
using namespace settest;

namespace {

// Both numbers serve twice: as the m_elementType of the element and as the key that picks which
// grid at(), shown(), layout() and choose() work on. An element shown under one kind must be read
// back under the same one.
constexpr int kString = 101;
constexpr int kNumber = 103;
// A model with "NewControl".
const QString kNewControlModel = QStringLiteral("LM800x480-11");

// Keeps one element of each kind as a member, because ShowElementProperties gets its address and
// later edits write through to it. The tests therefore change these two elements in place and call
// reset() where they need a known start.
class VariableTextSets : public TextSetTest {
protected:
    void SetUp() override
    {
        TextSetTest::SetUp();
        CAddressTable& vps = theApp.m_projectManager.m_addressTable;
        // One VP of each of three types, with distinct addresses, so a list shows by its contents
        // which type filled it: 0x080030 appears in the lists of the control VPs and under VP_N16,
        // 0x000100 under VP_STR.
        vps.AddVpRecord(CAddressFactory::kNumber16, 0x080030);
        vps.AddVpRecord(CAddressFactory::kNumber32, 0x020010);
        vps.AddVpRecord(CAddressFactory::kString, 0x000100);
        reset(string, kString);
        reset(number, kNumber);
    }
    // Puts back the fields that the edit tables change, so the cases of a loop can share one
    // element without seeing each other's results. m_nReturnFlag and m_DotWidth are not touched
    // here; a test that needs them sets them after the reset.
    static void reset(CPageElement& e, int kind)
    {
        e.m_elementType = kind;
        // 200 wide and 16 high, the height matching the 16 of the font. A change to Wide32 is then
        // visible as a bottom edge moving from 76 to 92.
        e.m_rect = CRect(60, 60, 260, 76);
        e.m_strFont = kFont16;
        e.m_nFontSize = 16;
        e.m_strAlign = QStringLiteral("Left");
        e.m_strCharSpacing = QStringLiteral("0");
        // Spacing "0" with this flag at 0 is what the grid shows as Default.
        e.m_bUnfixedChar = 0;
        e.m_bTransBkg = 0;
        e.m_strMask.clear();
        // The two kinds read this field differently. For the String Variable 0 is no scrolling and
        // 10 is scrolling; for the Number Variable 0 is Signed, 1 Unsigned and 2 Float.
        e.m_uValue = 0;
        // Also read by kind: 16 means the VP_N16 resource for a String Variable, but Compile As
        // N16 for a Number Variable, where 0 is Auto and 32 is N32.
        e.m_wVPMode = 0;
        // The Length row of the String Variable, despite the field's name; the grid shows it as
        // 20.
        e.m_uPressType = 20;
        e.m_strAddress = e.m_strAddressEnableVP = e.m_strAddressAniVP = QStringLiteral("None");
        e.m_strAddressType = QStringLiteral("VP_N32");
        // Holds the Display Format of the Number Variable, Decimal or Hexadecimal, stored in
        // English whatever the language of the grid.
        e.m_strDateFormat = QStringLiteral("Decimal");
        e.m_strNumberInteger = QStringLiteral("Auto");
        e.m_strNumberDecimal = QStringLiteral("0");
        // The text of the Preview Value row, not of the Name row.
        e.m_elementName = QStringLiteral("123");
    }
    CPageElement string;
    CPageElement number;
};

// A cell expected after an edit. The path counts from 0, group first and then row: {1, 6} is the
// seventh row of Style, Scroll in the String Variable's grid. The enabled field is 0 for locked
// and 1 for open; -1 leaves the state unchecked.
struct Shown {
    std::initializer_list<int> cell;
    Texts text;
    int enabled = -1;
};

// One row of an edit table: prepare the element, show it, make one edit, then check the element
// and the cells listed. The check is called without a test for null, so a case must have one;
// prepare may be null and the shown list empty.
struct Edit {
    const char* what;
    void (*prepare)(CPageElement&);
    // An initializer_list does not own its numbers. Written in braces inside a case table they
    // live as long as the table, but an Edit built in a helper and returned would point to an
    // array that is gone.
    std::initializer_list<int> cell;
    Texts text;
    // A case fills either this or the text; both are handed to choose(), the unused one empty.
    QVariant number;
    void (*check)(const CPageElement&);
    std::initializer_list<Shown> shown;
};

} // namespace

// Compares the whole grid as text, so a row added, moved or renamed, or a changed option list,
// fails here. The other tests address rows by index and depend on this same order.
TEST_F(VariableTextSets, TheStringGridInItsTwoVariantsAndBothLanguages)
{
    setModel(kNewControlModel);
    // A group stands flush left and its rows are indented by two spaces; a row with a list carries
    // its options in brackets after the value.
    const QStringList plain = {
        "General", "  Name = String Variable (off)", "  ID = 0", "  X = 60", "  Y = 60", "  Width = 200",
        "  Height = 16", "Style", "  Font = Mod16 [Mod16|Wide32]", "  Font Size = 16", "  Font Color = 0, 0, 0",
        "  Background Color = 255, 255, 255", "  Transparent = False [True|False]", "  Mask = ",
        "  Scroll = False [True|False]", "Format",
        "  Align = Left [Left|Right|Center|Multi-Line Left|Multi-Line Right|Multi-Line Center]",
        "  Char Spacing = Default [Default|Shrink]", "Content", "  VP Resource = VP_STR [VP_STR|VP_N16]",
        "  VP Address = None [None|0x000100]", "  Length = 20", "Properties Control",
        "  Enable VP = None [None|0x080030]", "  Font VP = None [None|0x080030]",
        "  Foreground Color VP = None [None|0x080030]", "  Background Color VP = None [None|0x080030]",
        "  Transparent VP = None [None|0x080030]", "Preview", "  Preview Value = 123"};
    thePane().ShowElementProperties(kString, &string);
    EXPECT_EQ(layout(kString), plain);

    setLanguage(1);
    // 10 turns scrolling on; the next two fields are the direction, 1 for vertical, and the pixels
    // per scroll. They supply the 垂直 and the 3 expected below.
    string.m_uValue = 10;
    string.m_nReturnFlag = 1;
    string.m_DotWidth = 3;
    thePane().ShowElementProperties(kString, &string);
    // The scrolling variant appends its rows: direction and pixels at the end of Style, the scroll
    // period VP at the end of the control group. The indexes of the rows before them stay the same
    // in both variants.
    const QStringList scrolling = {
        "一般", "  名称 = 字符串 (off)", "  ID = 0", "  X = 60", "  Y = 60", "  宽度 = 200", "  高度 = 16", "风格",
        "  字体 = Mod16 [Mod16|Wide32]", "  字体大小 = 16", "  字体颜色 = 0, 0, 0", "  背景颜色 = 255, 255, 255",
        "  透明 = 否 [是|否]", "  掩码 = ", "  滚动 = 是 [是|否]", "  滚动方向 = 垂直 [水平|垂直]", "  滚动像素 = 3",
        "格式", "  对齐方式 = 左对齐 [左对齐|右对齐|居中对齐|多行左对齐|多行右对齐|多行居中对齐]",
        "  字符间距 = 默认 [默认|收缩]", "内容", "  VP类型 = VP_STR [VP_STR|VP_N16]",
        "  VP地址 = 无 [无|0x000100]", "  长度 = 20", "属性控制", "  使能VP = 无 [无|0x080030]",
        "  字体VP = 无 [无|0x080030]", "  前景色VP = 无 [无|0x080030]", "  背景色VP = 无 [无|0x080030]",
        "  透明VP = 无 [无|0x080030]", "  滚动周期VP = 无 [无|0x080030]", "预览", "  预览值 = 123"};
    EXPECT_EQ(layout(kString), scrolling);

    // Without "NewControl" the Scroll row is hidden; a scrolling text still
    // shows its rows.
    setModel(kPlainModel);
    thePane().ShowElementProperties(kString, &string);
    // A hidden row still counts in the path, which is why the direction remains at {1, 7} with
    // Scroll itself out of sight at {1, 6}.
    EXPECT_FALSE(visible(kString, {1, 6}));
    EXPECT_TRUE(visible(kString, {1, 7}));
    EXPECT_EQ(at(kString, {4, 5})->GetName(), QString::fromUtf8("滚动周期VP"));
}

// The number of Style rows tells which variant is in place: 7 without scrolling, 9 with it. Each
// pass switches on, edits the new rows, then switches off, in both languages.
TEST_F(VariableTextSets, TheScrollSwitchBuildsTheOtherVariantOnceItsNotificationHasReturned)
{
    setModel(kNewControlModel);
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        reset(string, kString);
        // These three fields are set while scrolling is off, so the values read later from the new
        // rows must come from the element and not from defaults of the rows.
        string.m_nReturnFlag = 1;
        string.m_DotWidth = 7;
        string.m_strAddressAniVP = QStringLiteral("0x080030");
        thePane().ShowElementProperties(kString, &string);
        ASSERT_EQ(at(kString, {1})->GetSubItemsCount(), 7);
        undo.clear();
        choose(kString, {1, 6}, {"True", "是"}, {}, language);
        EXPECT_EQ(string.m_uValue, 10);
        // Replacing the rows must add no undo entry beyond the one for the switch itself.
        EXPECT_EQ(undo.size(), 1u);
        ASSERT_EQ(at(kString, {1})->GetSubItemsCount(), 9);
        EXPECT_EQ(shown(kString, {1, 7}), Texts({"Vertical", "垂直"}).In(language));
        EXPECT_EQ(shown(kString, {1, 8}), "7");
        EXPECT_EQ(shown(kString, {4, 5}), "0x080030");
        // The new rows take edits.
        choose(kString, {1, 7}, {"Horizontal", "水平"}, {}, language);
        EXPECT_EQ(string.m_nReturnFlag, 0);
        choose(kString, {1, 8}, {}, 12, language);
        EXPECT_EQ(string.m_DotWidth, 12);
        // Off again: the rows go, the fields stay.
        choose(kString, {1, 6}, {"False", "否"}, {}, language);
        EXPECT_EQ(string.m_uValue, 0);
        EXPECT_EQ(at(kString, {1})->GetSubItemsCount(), 7);
        EXPECT_EQ(at(kString, {4})->GetSubItemsCount(), 5);
        // 12 is the value edited through the new row, not the 7 from the start, so the edit has
        // outlived the row that made it.
        EXPECT_EQ(string.m_DotWidth, 12);
        EXPECT_EQ(string.m_strAddressAniVP, "0x080030");
    }
}

// Each case runs in English and in Chinese. Where a stored value has a word of its own, the
// element is expected to hold the English or coded form in both, as with "None" behind a cell
// showing 无.
TEST_F(VariableTextSets, StringEditsInBothLanguages)
{
    // A length outside 0 to 127 becomes 127 at either end, so -1 gives 127 and not 0. The bounds
    // themselves, 0 and 127, are stored unchanged.
    const Edit cases[] = {
        {"a length of 500 is 127", nullptr, {3, 2}, {}, 500,
         [](const CPageElement& e) { EXPECT_EQ(e.m_uPressType, 127); }, {{{3, 2}, {"127"}}}},
        {"a negative length is 127", nullptr, {3, 2}, {}, -1,
         [](const CPageElement& e) { EXPECT_EQ(e.m_uPressType, 127); }, {{{3, 2}, {"127"}}}},
        {"a length of 127 stays", nullptr, {3, 2}, {}, 127,
         [](const CPageElement& e) { EXPECT_EQ(e.m_uPressType, 127); }, {}},
        {"a length of 0 stays", nullptr, {3, 2}, {}, 0, [](const CPageElement& e) { EXPECT_EQ(e.m_uPressType, 0); },
         {}},
        {"a mask keeps its first character", nullptr, {1, 5}, {"ab"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strMask, "a"); }, {{{1, 5}, {"a"}}}},
        {"a Chinese mask is no mask", nullptr, {1, 5}, {"中"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strMask, ""); }, {{{1, 5}, {""}}}},
        {"a resource switch drops the address and offers the other VPs",
         [](CPageElement& e) { e.m_strAddress = QStringLiteral("0x000100"); }, {3, 0}, {"VP_N16"}, {},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_wVPMode, 16);
             // 0x000100 is a string VP and does not belong to the 16-bit resource just chosen, so
             // the address must not survive the switch.
             EXPECT_EQ(e.m_strAddress, "None");
         },
         {{{3, 1}, {"None", "无"}}}},
        {"an address", nullptr, {3, 1}, {"0x000100"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strAddress, "0x000100"); }, {}},
        {"no address", [](CPageElement& e) { e.m_strAddress = QStringLiteral("0x000100"); }, {3, 1}, {"None", "无"},
         {}, [](const CPageElement& e) { EXPECT_EQ(e.m_strAddress, "None"); }, {}},
        {"a system font: Default, locked; the code stays",
         [](CPageElement& e) {
             // Both values differ from Default beforehand. The font must clear the flag from -1 to
             // 0, while the "2" stays in the element behind a locked cell that reads Default.
             e.m_strCharSpacing = QStringLiteral("2");
             e.m_bUnfixedChar = -1;
         },
         {1, 0}, {"Sys12"}, {},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_bUnfixedChar, 0);
             EXPECT_EQ(e.m_strCharSpacing, "2");
         },
         {{{2, 1}, {"Default", "默认"}, 0}, {{1, 1}, {"12"}, 0}}},
        {"a fixed-cell font: its height, the size locked", nullptr, {1, 0}, {"Wide32"}, {},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_nFontSize, 32);
             // The height of the element follows the font, from 16 to 32, and the Height row has
             // to show it too.
             EXPECT_EQ(e.m_rect.Height(), 32);
         },
         {{{1, 1}, {"32"}, 0}, {{0, 5}, {"32"}}}},
        {"a scalable font: the size open and kept", [](CPageElement& e) { e.m_nFontSize = 30; }, {1, 0},
         {"Face TTF"}, {}, [](const CPageElement& e) { EXPECT_EQ(e.m_nFontSize, 30); }, {{{1, 1}, {"30"}, 1}}},
        {"a size typed for a fixed-cell font gives way", nullptr, {1, 1}, {}, 44,
         [](const CPageElement& e) { EXPECT_EQ(e.m_nFontSize, 16); }, {{{1, 1}, {"16"}}}},
        {"a scalable size is taken", [](CPageElement& e) { e.m_strFont = QStringLiteral("Face TTF"); }, {1, 1}, {},
         44, [](const CPageElement& e) { EXPECT_EQ(e.m_nFontSize, 44); }, {{{0, 5}, {"44"}}}},
        {"a multi-line alignment", nullptr, {2, 0}, {"Multi-Line Center", "多行居中对齐"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strAlign, "Multi-Line Center"); }, {}},
        {"AUTO", nullptr, {2, 1}, {"AUTO", "自动"}, {},
         [](const CPageElement& e) {
             // AUTO has no field of its own: it is spacing "2" with the flag at 0, whereas Default
             // is "0" with the same flag.
             EXPECT_EQ(e.m_strCharSpacing, "2");
             EXPECT_EQ(e.m_bUnfixedChar, 0);
         },
         {}},
        {"the preview text", nullptr, {5, 0}, {"Hi there"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_elementName, "Hi there"); }, {}},
    };
    // This model is needed for the AUTO case; under the model with "NewControl" the spacing list
    // holds just Default and Shrink.
    setModel(kAutoWidthModel);
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Edit& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (language ? " (zh)" : " (en)"));
            // The order matters: reset, prepare, show, then clear the undo list. Preparing after
            // the show would leave the grid with the old values, and clearing earlier could count
            // entries made by the load.
            reset(string, kString);
            if (c.prepare)
                c.prepare(string);
            thePane().ShowElementProperties(kString, &string);
            undo.clear();
            choose(kString, c.cell, c.text, c.number, language);
            c.check(string);
            // One entry is expected even if the edit leaves the value as it was, as when 44 typed
            // for a fixed-cell font falls back to 16.
            EXPECT_EQ(undo.size(), 1u);
            for (const Shown& s : c.shown) {
                EXPECT_EQ(shown(kString, s.cell), s.text.In(language));
                if (s.enabled >= 0) {
                    EXPECT_EQ(enabled(kString, s.cell), s.enabled != 0);
                }
            }
        }
    }
    // The resource's own VPs: the string VPs, then the 16-bit ones.
    reset(string, kString);
    // The loop above ended with Chinese, so the grid is still in that language; hence 无 in the
    // lists and the 1 passed to choose().
    thePane().ShowElementProperties(kString, &string);
    EXPECT_EQ(at(kString, {3, 1})->GetOptions(), QStringList({QString::fromUtf8("无"), "0x000100"}));
    choose(kString, {3, 0}, {"VP_N16"}, {}, 1);
    EXPECT_EQ(at(kString, {3, 1})->GetOptions(), QStringList({QString::fromUtf8("无"), "0x080030"}));
}

// The first two comparisons are made before this test shows an element, so they see the grid's own
// starting values, such as X = 0 rather than the 60 of the fixture, and VP lists holding nothing
// but None.
TEST_F(VariableTextSets, TheNumberGridInBothLanguages)
{
    setModel(kNewControlModel);
    const QStringList english = {
        "General", "  Name = Number Variable (off)", "  ID = 0", "  X = 0", "  Y = 0", "  Width = 0", "  Height = 0",
        "Style", "  Font = 24 ASCII/GB2312 (FW*)", "  Font Size = 0", "  Font Color = 0, 0, 0",
        "  Background Color = 255, 255, 255", "  Transparent = False [True|False]", "  Mask = 0", "Format",
        "  Align = Left [Left|Right|Center]", "  Char Spacing = Default [Default|Shrink]",
        "  Integer Digits = Auto [Auto|1|2|3|4|5|6|7|8|9]", "  Decimal Digits = 0 [0|1|2|3|4|5|6|7|8|9]",
        "  Display Format = Decimal [Decimal|Hexadecimal]", "Content",
        "  VP Resource = VP_N32 [VP_N16|VP_N32|VP_N64|VP_REG]", "  VP Address = None [None]", "Advance",
        "  Compile As = Auto [Auto|N16|N32]", "  Data Type = Signed [Signed|Unsigned|Float]", "Properties Control",
        "  Enable VP = None [None]", "  Font VP = None [None]", "  Foreground Color VP = None [None]",
        "  Background Color VP = None [None]", "  Transparent VP = None [None]", "  Decimal Digits VP = None [None]",
        "Preview", "  Preview Value = 123"};
    EXPECT_EQ(layout(kNumber), english);
    // No element is loaded after the switch, so names and options turn Chinese while the values
    // keep their English text: 透明 still reads False beside the options 是 and 否.
    setLanguage(1);
    const QStringList chinese = {
        "一般", "  名称 = 数字 (off)", "  ID = 0", "  X = 0", "  Y = 0", "  宽度 = 0", "  高度 = 0", "风格",
        "  字体 = 24 ASCII/GB2312 (FW*)", "  字体大小 = 0", "  字体颜色 = 0, 0, 0", "  背景颜色 = 255, 255, 255",
        "  透明 = False [是|否]", "  掩码 = 0", "格式", "  对齐方式 = Left [左对齐|右对齐|居中对齐]",
        "  字符间距 = Default [默认|收缩]", "  整数位数 = Auto [自动|1|2|3|4|5|6|7|8|9]",
        "  小数位数 = 0 [0|1|2|3|4|5|6|7|8|9]", "  显示格式 = Decimal [十进制|十六进制]", "内容",
        "  VP类型 = VP_N32 [VP_N16|VP_N32|VP_N64|VP_REG]", "  VP地址 = None [None]", "高级",
        "  编译为 = Auto [自动|N16|N32]", "  数据类型 = Signed [有符号整型|无符号整型|浮点型]", "属性控制",
        "  使能VP = None [None]", "  字体VP = None [None]", "  前景色VP = None [None]", "  背景色VP = None [None]",
        "  透明VP = None [None]", "  小数位数VP = None [None]", "预览", "  预览值 = 123"};
    EXPECT_EQ(layout(kNumber), chinese);
    // Without "NewControl" only decimal is offered; a stored hexadecimal
    // still shows.
    setModel(kPlainModel);
    // Stored directly, since this model's list would not offer it.
    number.m_strDateFormat = QStringLiteral("Hexadecimal");
    thePane().ShowElementProperties(kNumber, &number);
    EXPECT_EQ(at(kNumber, {2, 4})->GetOptions(), QStringList({QString::fromUtf8("十进制")}));
    EXPECT_EQ(shown(kNumber, {2, 4}), QString::fromUtf8("十六进制"));
    // {5, 5} is the Decimal Digits VP, a row that this model hides as well.
    EXPECT_FALSE(visible(kNumber, {5, 5}));
}

TEST_F(VariableTextSets, NumberEditsInBothLanguages)
{
    // This grid has an Advance group at {4, ...}, so Preview is at {6, 0} and not at {5, 0} as for
    // the String Variable. In the preview case "0x1F+2.5z" loses its x and z on the way to the
    // element, giving "01F+2.5", while the cell keeps what was typed.
    const Edit cases[] = {
        {"a system font locks the spacing at Default", [](CPageElement& e) { e.m_bUnfixedChar = -1; }, {1, 0},
         {"Sys12"}, {},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_bUnfixedChar, 0);
             EXPECT_EQ(e.m_strCharSpacing, "0");
         },
         {{{2, 1}, {"Default", "默认"}, 0}}},
        {"a size typed for a fixed-cell font gives way", nullptr, {1, 1}, {}, 40,
         [](const CPageElement& e) { EXPECT_EQ(e.m_nFontSize, 16); }, {{{1, 1}, {"16"}}}},
        {"a scalable size is taken", [](CPageElement& e) { e.m_strFont = QStringLiteral("Face TTF"); }, {1, 1}, {},
         40, [](const CPageElement& e) { EXPECT_EQ(e.m_nFontSize, 40); }, {{{1, 1}, {"40"}}}},
        {"a mask keeps its first character", nullptr, {1, 5}, {"*#"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strMask, "*"); }, {{{1, 5}, {"*"}}}},
        {"the preview keeps the number's characters", nullptr, {6, 0}, {"0x1F+2.5z"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_elementName, "01F+2.5"); }, {{{6, 0}, {"0x1F+2.5z"}}}},
        {"a 16-bit VP allows no float", [](CPageElement& e) { e.m_uValue = 2; }, {3, 1}, {"0x080030"}, {},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_strAddress, "0x080030");
             // Float (2) falls back to Signed (0) because the VP chosen has 16 bits and Compile As
             // is still Auto.
             EXPECT_EQ(e.m_uValue, 0);
         },
         {{{4, 1}, {"Signed", "有符号整型"}}}},
        {"no VP keeps the float", [](CPageElement& e) { e.m_uValue = 2; }, {3, 1}, {"None", "无"}, {},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_strAddress, "None");
             // With no address there is no width to rule out a float, so the 2 stays.
             EXPECT_EQ(e.m_uValue, 2);
         },
         {}},
        {"compiled as N16 no float",
         [](CPageElement& e) {
             e.m_uValue = 2;
             e.m_strAddress = QStringLiteral("0x080030");
         },
         {4, 0}, {"N16"}, {},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_wVPMode, 16);
             // Compile As is enough to drop the float: the address was already 16 bits wide before
             // this edit.
             EXPECT_EQ(e.m_uValue, 0);
         },
         {}},
        {"compiled as N32 the float stays",
         [](CPageElement& e) {
             e.m_uValue = 2;
             e.m_strAddress = QStringLiteral("0x080030");
         },
         {4, 0}, {"N32"}, {},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_wVPMode, 32);
             // The explicit 32 outweighs the 16-bit address 0x080030, so a float remains allowed.
             EXPECT_EQ(e.m_uValue, 2);
         },
         {}},
        {"unsigned", nullptr, {4, 1}, {"Unsigned", "无符号整型"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_uValue, 1); }, {}},
        {"a VP type switch drops the address",
         [](CPageElement& e) { e.m_strAddress = QStringLiteral("0x020010"); }, {3, 0}, {"VP_N16"}, {},
         [](const CPageElement& e) {
             // The Number Variable keeps its VP type as text in this field; the String Variable
             // expresses its resource through m_wVPMode.
             EXPECT_EQ(e.m_strAddressType, "VP_N16");
             EXPECT_EQ(e.m_strAddress, "None");
         },
         {{{3, 1}, {"None", "无"}}}},
        {"hexadecimal", nullptr, {2, 4}, {"Hexadecimal", "十六进制"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strDateFormat, "Hexadecimal"); }, {}},
        {"integer digits Auto", [](CPageElement& e) { e.m_strNumberInteger = QStringLiteral("3"); }, {2, 2},
         {"Auto", "自动"}, {}, [](const CPageElement& e) { EXPECT_EQ(e.m_strNumberInteger, "Auto"); }, {}},
        {"a font sizes the element", nullptr, {1, 0}, {"Wide32"}, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_rect, CRect(60, 60, 260, 92)); }, {{{0, 5}, {"32"}}, {{1, 1}, {"32"}, 0}}},
    };
    // The hexadecimal case needs this model, as the plain one offers decimal alone.
    setModel(kNewControlModel);
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Edit& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (language ? " (zh)" : " (en)"));
            reset(number, kNumber);
            if (c.prepare)
                c.prepare(number);
            thePane().ShowElementProperties(kNumber, &number);
            undo.clear();
            choose(kNumber, c.cell, c.text, c.number, language);
            c.check(number);
            // This holds for choosing None where the address already was None, too: an edit that
            // changes nothing still leaves one entry.
            EXPECT_EQ(undo.size(), 1u);
            for (const Shown& s : c.shown) {
                EXPECT_EQ(shown(kNumber, s.cell), s.text.In(language));
                if (s.enabled >= 0) {
                    EXPECT_EQ(enabled(kNumber, s.cell), s.enabled != 0);
                }
            }
        }
    }
}

// Loading alone is tested here, with no edit. Float is missing from the list just for a 16-bit VP
// under Auto; the same VP with mode 32 has it, and so does mode 16 without an address.
TEST_F(VariableTextSets, ANumberLoadRewritesAnOlderVpTypeAndShowsTheDataTypesItsVpAllows)
{
    struct Case {
        const char* type;
        const char* address;
        int vpMode;
        const char* shownType;
        QStringList dataTypes;
    } cases[] = {
        {"32 bit number", "0x020010", 0, "VP_N32", {"Signed", "Unsigned", "Float"}},
        {"16 bit number", "0x080030", 0, "VP_N16", {"Signed", "Unsigned"}},
        {"VP_N16", "0x080030", 32, "VP_N16", {"Signed", "Unsigned", "Float"}},
        {"VP_N16", "None", 16, "VP_N16", {"Signed", "Unsigned", "Float"}},
        {"VP_REG", "0xFFFF21-Backlight", 0, "VP_REG", {"Signed", "Unsigned", "Float"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        reset(number, kNumber);
        number.m_strAddressType = QString::fromLatin1(c.type);
        number.m_strAddress = QString::fromLatin1(c.address);
        number.m_wVPMode = static_cast<uint16_t>(c.vpMode);
        // Float is stored in every case, including the one whose list does not offer it.
        number.m_uValue = 2;
        undo.clear();
        thePane().ShowElementProperties(kNumber, &number);
        EXPECT_EQ(number.m_strAddressType, c.shownType);
        EXPECT_EQ(shown(kNumber, {3, 0}), c.shownType);
        EXPECT_EQ(at(kNumber, {4, 1})->GetOptions(), c.dataTypes);
        // A float shows as such, offered or not.
        EXPECT_EQ(shown(kNumber, {4, 1}), "Float");
        // The older type names are recognised here by their blank: "32 bit number" is rewritten on
        // load and gives one undo entry, while "VP_N16" needs no rewriting and gives none.
        EXPECT_EQ(undo.size(), QString::fromLatin1(c.type).contains(' ') ? 1u : 0u);
    }
    // Reads the grid as the last case left it, so the VP_REG case has to stay at the end of the
    // table.
    EXPECT_EQ(shown(kNumber, {3, 1}), "0xFFFF21-Backlight");
}

// A VP typed into the grid is stored as typed; one that lies in no VP area
// or off the step of its area prints a warning naming the areas at once.
TEST_F(VariableTextSets, AVpTypedOutsideTheAreasIsKeptWithAWarning)
{
    // The %s is filled by QString::replace, not by a printf call. The text must match the printed
    // line exactly, area bounds included.
    const char* const noArea =
        "WARNING:The VP %s lies in no VP area; it is kept as typed. The areas: strings 0x000080 to 0x01FF80 "
        "every 128, 32-bit numbers 0x020000 to 0x02FFBC every 4, 64-bit numbers 0x030000 to 0x03FFF8 every 8, "
        "bitmaps 0x040000 to 0x05DFFD, graphs 0x060000 to 0x06EFFE, 16-bit numbers 0x080000 to 0x08FFFE every 2";
    // An empty line means that nothing may be printed. 0x070000 falls in the gap between the
    // graphs and the 16-bit numbers; 0x080003 is in an area but 3 is no multiple of its step 2,
    // and 0x020002 misses the step 4. 0x080032 was not added to the address table and still brings
    // no warning.
    struct Case {
        const char* type;
        int mode;
        const char* typed;
        const char* stored;
        QString line;
    } cases[] = {
        {"VP_N16", kVpDisplayHex, "0x999999", "0x999999", QString::fromLatin1(noArea).replace("%s", "0x999999")},
        {"VP_N16", kVpDisplayHex, "0x070000", "0x070000", QString::fromLatin1(noArea).replace("%s", "0x070000")},
        {"VP_N16", kVpDisplayHex, "0x080003", "0x080003",
         "WARNING:The VP 0x080003 is off the step of its area; it is kept as typed. The area of 16 Bit Number "
         "Variables: 0x080000 to 0x08FFFE, every 2"},
        {"VP_N32", kVpDisplayHex, "0x020002", "0x020002",
         "WARNING:The VP 0x020002 is off the step of its area; it is kept as typed. The area of 32 Bit Number "
         "Variables: 0x020000 to 0x02FFBC, every 4"},
        // In the area form the stored hex form is checked.
        {"VP_N16", kVpDisplayArea, "4:0x0008", "0x080010", {}},
        {"VP_N16", kVpDisplayHex, "0x080030", "0x080030", {}},
        {"VP_N16", kVpDisplayHex, "0x080032", "0x080032", {}},
        {"VP_N32", kVpDisplayHex, "0x020010", "0x020010", {}},
        {"VP_N16", kVpDisplayHex, "None", "None", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Set before the element is shown and the text committed, because it decides how the text
        // is read: in the area form "4:0x0008" is stored as 0x080010, which is 0x080000 plus 8
        // steps of 2.
        theApp.m_projectManager.g_VpDisplayMode = c.mode;
        reset(number, kNumber);
        number.m_strAddressType = QString::fromLatin1(c.type);
        thePane().ShowElementProperties(kNumber, &number);
        // Cleared after the load, so the comparison covers just the lines printed by the commit.
        lines.clear();
        commit(kNumber, {3, 1}, QString::fromLatin1(c.typed));
        EXPECT_EQ(number.m_strAddress, c.stored);
        EXPECT_EQ(lines, c.line.isEmpty() ? QStringList() : QStringList{c.line});
    }
    // The warning in Chinese names the area in Chinese.
    theApp.m_projectManager.g_VpDisplayMode = kVpDisplayHex;
    setLanguage(1);
    // The reset also returns the type to VP_N32, the type under which 0x020002 was refused a clean
    // step in the table above; 2 is no multiple of 4.
    reset(number, kNumber);
    thePane().ShowElementProperties(kNumber, &number);
    lines.clear();
    commit(kNumber, {3, 1}, QStringLiteral("0x020002"));
    EXPECT_EQ(number.m_strAddress, "0x020002");
    EXPECT_EQ(lines, QStringList{QString::fromUtf8(
                         "警告:VP 0x020002未落在其所在区的间隔上,已按输入保存。32位数字变量区:0x020000至0x02FFBC,间隔4")});
}

} // namespace variable_text_sets_test

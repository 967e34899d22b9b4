// The property sets of a key's pop-up parts on the model, with no widget:
// the window (114), the titles (115, and 116/117 on one grid) and the
// Chinese tip (220); their grids as built and labelled, and tables of
// edits run in English and in Chinese.
#include "PropertySetTesting.h"

#include "canvas/CWorkArea.h"

#include "TestSupport.h"

#include <QDir>

namespace pop_up_part_sets_test {

using settest::Texts;

namespace {

// These are the kinds that pick a grid. For the window and the tip the kind is the part's own
// element type; the titles share one element type and are told apart by m_uValue.
constexpr int kWindow = 114;
constexpr int kNumberTitle = 115;
constexpr int kTitle = 116;
constexpr int kTip = 220;

class PopUpPartSets : public settest::SetTest {
protected:
    // A key with its three parts, on an 800 x 480 screen.
    void SetUp() override
    {
        // The base set-up comes first, then the key and its parts are made.
        settest::SetTest::SetUp();
        key.m_elementType = kTypeTouchKey;
        // The parts have no number of their own to show: their ID row gives the key's, so the 3
        // set here is what APressOnAPartShowsItsGrid looks for.
        key.m_elementID = 3;
        // The second argument is the keyboard type, which decides the title's kind: 3 gives 115, 4
        // gives 117, and 1 or 5 gives 116. Tests that need another title or the tip call this
        // again and then ask the key for the part anew, rather than keep a pointer from before the
        // call.
        key.CreatePipWindows(1, 1);
    }
    CPageElement key;
};

} // namespace

TEST_F(PopUpPartSets, TheGridsHaveThePartsRowsInBothLanguages)
{
    struct Case {
        int kind;
        int language;
        // One string for each line of the grid: a group stands bare, a row is indented and
        // followed by its value, and its choices come in brackets. No element is shown here, so
        // the values are those the grid is built with. That is why a Chinese grid still has "Left"
        // or "Auto" as the value beside translated choices.
        QStringList layout;
    } cases[] = {
        {kWindow, 0,
         {"General", "  Name = PIP Window (off)", "  ID = 0 (off)", "  X = 0", "  Y = 0", "  Width = 0", "  Height = 0",
          "Setting", "  X Pop Position = 0", "  Y Pop Position = 0", "  Pop Area Of Page = None [None]"}},
        {kWindow, 1,
         {"一般", "  名称 = 自定义窗口 (off)", "  ID = 0 (off)", "  X = 0", "  Y = 0", "  宽度 = 0", "  高度 = 0", "设置",
          "  页面X坐标 = 0", "  页面Y坐标 = 0", "  目标页面 = None [None]"}},
        {kTitle, 0,
         {"General", "  Name = PIP Title (off)", "  ID = 0 (off)", "  X = 0", "  Y = 0", "  Width = 0", "  Height = 0",
          "Style", "  Font = 24 ASCII/GB2312 (FW*)", "  Font Color = 0, 0, 0", "  Background Color = 0, 0, 0",
          "  Transparent = False [True|False]", "  Mask = 0", "Format", "  Align = Left [Left|Right|Center]",
          "  Char Spacing = Default [Default|Shrink]", "Preview", "  Preview Value = 123456"}},
        {kTitle, 1,
         {"一般", "  名称 = 自定义标题 (off)", "  ID = 0 (off)", "  X = 0", "  Y = 0", "  宽度 = 0", "  高度 = 0", "风格",
          "  字体 = 24 ASCII/GB2312 (FW*)", "  字体颜色 = 0, 0, 0", "  背景颜色 = 0, 0, 0", "  透明 = False [是|否]",
          "  掩码 = 0", "格式", "  对齐方式 = Left [左对齐|右对齐|居中对齐]", "  字符间距 = Default [默认|收缩]", "预览",
          "  预览值 = 123456"}},
        {kNumberTitle, 0,
         {"General", "  Name = PIP Number Title (off)", "  ID = 0 (off)", "  X = 0", "  Y = 0", "  Width = 0",
          "  Height = 0", "Style", "  Font = 24 ASCII/GB2312 (FW*)", "  Font Color = 0, 0, 0",
          "  Background Color = 0, 0, 0", "  Transparent = False [True|False]", "Format",
          "  Align = Left [Left|Right|Center]", "  Char Spacing = Default [Default|Shrink]",
          "  Integer Digits = Auto [Auto|1|2|3|4|5|6|7|8|9]", "  Decimal Digits = 0 [0|1|2|3|4|5|6|7|8|9]"}},
        {kNumberTitle, 1,
         {"一般", "  名称 = 自定义数字标题 (off)", "  ID = 0 (off)", "  X = 0", "  Y = 0", "  宽度 = 0", "  高度 = 0",
          "风格", "  字体 = 24 ASCII/GB2312 (FW*)", "  字体颜色 = 0, 0, 0", "  背景颜色 = 0, 0, 0",
          "  透明 = False [是|否]", "格式", "  对齐方式 = Left [左对齐|右对齐|居中对齐]",
          "  字符间距 = Default [默认|收缩]", "  整数位数 = Auto [自动|1|2|3|4|5|6|7|8|9]",
          "  小数位数 = 0 [0|1|2|3|4|5|6|7|8|9]"}},
        // The tip's grid is built again at each show, in the language then.
        {kTip, 0,
         {"General", "  Name = PIP Chinese Tip (off)", "  ID = 0 (off)", "  X = 0", "  Y = 0", "  Width = 0", "  Height = 0",
          "Setting", "  Number Of Candidate Words = 4"}},
        {kTip, 1,
         {"一般", "  名称 = 自定义中文提示 (off)", "  ID = 0 (off)", "  X = 0", "  Y = 0", "  宽度 = 0", "  高度 = 0", "设置",
          "  候选词数 = 4"}},
    };
    for (const Case& c : cases) {
        setLanguage(c.language);
        // The pane is dropped once the language is set, so that the grid is built anew with that
        // language's labels and not kept from the case before.
        pane.reset();
        EXPECT_EQ(layout(c.kind), c.layout) << c.kind << " " << c.language;
    }
    // Rows are counted from 0 within their group, so {0, 4} is Width, after Name, ID, X and Y. The
    // 20 limits the spin buttons and not the element: the tip test below stores a width of 15.
    EXPECT_EQ(at(kTip, {0, 4})->GetSpinMin(), 20);
    EXPECT_EQ(at(kTip, {1, 0})->GetSpinMax(), 10);
    // The page row takes typed text as well as a pick from its list.
    EXPECT_EQ(at(kWindow, {1, 2})->IsAllowEdit(), true);
}

TEST_F(PopUpPartSets, APressOnAPartShowsItsGrid)
{
    struct Case {
        int type;
        // A plain function pointer is enough, as the lambdas capture nothing. The part is fetched
        // through it after CreatePipWindows has run for the case.
        CPageElement* (*part)(CPageElement&);
        int kind;
    } cases[] = {
        {3, [](CPageElement& k) { return k.PipTitle(); }, kNumberTitle},
        {4, [](CPageElement& k) { return k.PipTitle(); }, 117},
        {1, [](CPageElement& k) { return k.PipTitle(); }, kTitle},
        {5, [](CPageElement& k) { return k.PipTitle(); }, kTitle},
        {5, [](CPageElement& k) { return k.PipTip(); }, kTip},
        {1, [](CPageElement& k) { return k.PipWindow(); }, kWindow},
    };
    for (const Case& c : cases) {
        key.CreatePipWindows(1, c.type);
        CPageElement* part = c.part(key);
        // Works out the kind from the part alone, as a press has to. A title made for type 5 has
        // neither 3 nor 4 in m_uValue and so falls to 116, while the tip and the window give their
        // element type directly.
        const int kind = part->m_elementType == kTypePipTitle ? (part->m_uValue == 3 ? 115 : part->m_uValue == 4 ? 117 : 116)
                                                               : part->m_elementType;
        EXPECT_EQ(kind, c.kind);
        thePane().ShowElementProperties(kind, part);
        // The grids are compared by address, so a second grid with the same rows would not pass.
        EXPECT_EQ(thePane().GetVisibleGrid(), thePane().GridOfKind(c.kind));
        EXPECT_EQ(shown(kind, {0, 1}), "3");
    }
}

TEST_F(PopUpPartSets, WindowEditsInBothLanguages)
{
    // The page has to exist before a window names it; a target the page table does not hold is
    // reported and set back to "None" when the window is shown.
    theApp.m_projectManager.m_pageTable.AddPageWithId(2, QStringLiteral("Keypad"));
    // The numbers come from the 800 wide screen. With pop X at 300 there is room for 500, so a
    // width of 600 becomes 500 and the right edge 600. A window 200 wide can start at 600 at most,
    // so a pop X of 700 becomes 600.
    struct Case {
        const char* what;
        CRect rect;
        int popX;
        std::initializer_list<int> cell;
        // Used when the case has no text; the two page cases leave it empty and commit their text
        // instead.
        QVariant input;
        Texts text;
        CRect rectAfter;
        int popXAfter;
        // -1 means the case does not look at pop Y.
        int popYAfter;
        // Left empty where the target is not looked at. One literal serves both languages, because
        // the element stores "None" even when the Chinese word was picked.
        Texts target;
    } cases[] = {
        {"width cut to what the pop position leaves", {100, 100, 200, 200}, 300, {0, 4}, 600, {},
         {100, 100, 600, 200}, 300, -1, {}},
        {"pop X cut to the screen", {100, 100, 300, 200}, 0, {1, 0}, 700, {}, {100, 100, 300, 200}, 600, -1, {}},
        {"a negative pop X is 0", {100, 100, 300, 200}, 50, {1, 0}, -20, {}, {100, 100, 300, 200}, 0, -1, {}},
        {"a page", {100, 100, 300, 200}, 50, {1, 2}, {}, {"PG0002-Keypad"}, {100, 100, 300, 200}, 50, -1,
         {"PG0002-Keypad"}},
        {"no page: the window's own corner", {120, 130, 300, 200}, 50, {1, 2}, {}, {"None", "无"},
         {120, 130, 300, 200}, 120, 130, {"None"}},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (language ? " (zh)" : " (en)"));
            CPageElement* w = key.PipWindow();
            w->m_rect = c.rect;
            // Every case starts with a page as target. With "None" the show itself would move the
            // pop position to the window's corner, and the start value of pop X would be lost
            // before the edit.
            w->m_strTarget = QStringLiteral("PG0002-Keypad");
            // The pop position is kept in the range fields: m_iMaxValue is pop X and m_iMinValue
            // is pop Y.
            w->m_iMaxValue = c.popX;
            w->m_iMinValue = 10;
            thePane().ShowElementProperties(kWindow, w);
            undo.clear();
            CMFCPropertyGridProperty* cell = at(kWindow, c.cell);
            const bool text = c.text.IsSet();
            // The row first gets a value no case commits, of the same type as the one to come, so
            // that the commit is a real change and the row checks below cannot pass on what the
            // show left there.
            cell->SetValue(text ? QVariant(QStringLiteral("-")) : QVariant(-99));
            thePane().GridOfKind(kWindow)->CommitValue(cell, text ? QVariant(c.text.In(language)) : c.input);
            EXPECT_EQ(w->m_rect, c.rectAfter);
            EXPECT_EQ(w->m_iMaxValue, c.popXAfter);
            // Picking no page is the case that sets this: pop X and pop Y turn from 50 and 10 into
            // the window's corner, 120 and 130, in the element and in the rows.
            if (c.popYAfter >= 0) {
                EXPECT_EQ(w->m_iMinValue, c.popYAfter);
                EXPECT_EQ(shown(kWindow, {1, 1}), QString::number(c.popYAfter));
            }
            if (c.target.IsSet())
                EXPECT_EQ(w->m_strTarget, c.target.en);
            EXPECT_EQ(shown(kWindow, {1, 0}), QString::number(c.popXAfter));
            EXPECT_EQ(shown(kWindow, {0, 4}), QString::number(c.rectAfter.Width()));
            // The edit and the correction that follows it are undone together, as one step.
            EXPECT_EQ(undo.size(), 1u);
        }
    }
}

TEST_F(PopUpPartSets, AWindowWithoutAPageKeepsItsPictureAndAMissingPageIsReportedOnce)
{
    // The same window serves both rounds, so its target, picture and rectangle are set again at
    // the start of each.
    for (int language : {0, 1}) {
        setLanguage(language);
        CPageElement* w = key.PipWindow();
        // The page is named by its stored literal: "None" names none in
        // either language and the picture stays.
        w->m_strTarget = QStringLiteral("None");
        w->m_strImage = QStringLiteral("/kept.bmp");
        w->m_rect = CRect(50, 60, 150, 160);
        undo.clear();
        thePane().ShowElementProperties(kWindow, w);
        EXPECT_EQ(w->m_strImage, "/kept.bmp");
        EXPECT_EQ(shown(kWindow, {1, 2}), language ? QString::fromUtf8("无") : QStringLiteral("None"));
        // The pop position follows the window's corner, as its change.
        EXPECT_EQ(w->m_iMaxValue, 50);
        // Nothing was typed: showing a window without a page is enough to move its pop position to
        // 50, 60, the corner of its rectangle.
        EXPECT_EQ(w->m_iMinValue, 60);
        lines.clear();
        w->m_strTarget = QStringLiteral("PG0031-Gone");
        // The first show reports the missing page and sets the target to "None". The second then
        // finds no page named and stays silent, which is what keeps the report to a single line.
        thePane().ShowElementProperties(kWindow, w);
        thePane().ShowElementProperties(kWindow, w);
        // Fatal, because the next check reads the first line and there would be none to read if
        // nothing was reported.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].contains(QStringLiteral("PG0031-Gone")));
        EXPECT_EQ(w->m_strTarget, "None");
    }
}

TEST_F(PopUpPartSets, TitleEditsInBothLanguages)
{
    struct Case {
        const char* what;
        int kind;
        std::initializer_list<int> cell;
        Texts text;
        // A flag that is set is stored as -1, so the checks on m_bTransBkg and m_bUnfixedChar ask
        // for that number and not for 1.
        void (*check)(const CPageElement&);
        // An empty path means that the row is not compared. The mask cases use it, as there the
        // row must show the cut text and not the typed one: "ab" becomes "a" and the Chinese
        // character becomes nothing.
        std::initializer_list<int> shownCell;
        Texts shownText;
    } cases[] = {
        {"mask keeps its first character", kTitle, {1, 4}, {"ab"}, [](const CPageElement& e) { EXPECT_EQ(e.m_strMask, "a"); },
         {1, 4}, {"a"}},
        {"a Chinese mask is dropped", kTitle, {1, 4}, {"中"}, [](const CPageElement& e) { EXPECT_EQ(e.m_strMask, ""); },
         {1, 4}, {""}},
        {"transparent", kTitle, {1, 3}, {"True", "是"}, [](const CPageElement& e) { EXPECT_EQ(e.m_bTransBkg, -1); },
         {}, {}},
        {"align", kTitle, {2, 0}, {"Center", "居中对齐"},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strAlign, "Center"); }, {}, {}},
        {"shrink", kNumberTitle, {2, 1}, {"Shrink", "收缩"},
         [](const CPageElement& e) { EXPECT_EQ(e.m_bUnfixedChar, -1); }, {}, {}},
        {"integer digits: Auto", kNumberTitle, {2, 2}, {"Auto", "自动"},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strNumberInteger, "Auto"); }, {}, {}},
        {"preview", kTitle, {3, 0}, {"42"}, [](const CPageElement& e) { EXPECT_EQ(e.m_elementName, "42"); }, {}, {}},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (language ? " (zh)" : " (en)"));
            // The title is made to match the grid under test: type 3 gives the number title, type
            // 1 the plain one with the mask and preview rows.
            key.CreatePipWindows(1, c.kind == kNumberTitle ? 3 : 1);
            CPageElement* title = key.PipTitle();
            // These start values differ from what the cases pick, so "Auto" and a transparent
            // background can only be there because the edit stored them.
            title->m_strNumberInteger = QStringLiteral("3");
            title->m_bTransBkg = 0;
            title->m_strFont = QStringLiteral("a font the library does not hold");
            thePane().ShowElementProperties(c.kind, title);
            undo.clear();
            CMFCPropertyGridProperty* cell = at(c.kind, c.cell);
            ASSERT_NE(cell, nullptr);
            // No case commits "-", so each commit changes the row's text.
            cell->SetValue(QStringLiteral("-"));
            // The text is committed in the language of the grid, while the check looks for the
            // stored literal: both "居中对齐" and "Center" must end as "Center".
            thePane().GridOfKind(c.kind)->CommitValue(cell, c.text.In(language));
            c.check(*title);
            EXPECT_EQ(undo.size(), 1u);
            if (c.shownCell.size() > 0)
                EXPECT_EQ(shown(c.kind, c.shownCell), c.shownText.In(language));
        }
    }
    // Transparent disables the background colour; a font the library does
    // not hold fixes the spacing.
    setLanguage(0);
    key.CreatePipWindows(1, 1);
    key.PipTitle()->m_bTransBkg = 0;
    key.PipTitle()->m_strFont = QStringLiteral("a font the library does not hold");
    thePane().ShowElementProperties(kTitle, key.PipTitle());
    // The background row is checked as enabled first; otherwise the check after the commit could
    // pass on a row that had been disabled from the start.
    EXPECT_TRUE(enabled(kTitle, {1, 2}));
    EXPECT_FALSE(enabled(kTitle, {2, 1}));
    commit(kTitle, {1, 3}, QStringLiteral("True"));
    EXPECT_FALSE(enabled(kTitle, {1, 2}));
    // On the title of the Chinese keyboard there is no mask.
    key.CreatePipWindows(1, 5);
    // A mask is stored on purpose: the row must come out empty and disabled although the element
    // has one, and although this same grid just showed a title whose mask row was in use.
    key.PipTitle()->m_strMask = QStringLiteral("*");
    thePane().ShowElementProperties(kTitle, key.PipTitle());
    EXPECT_FALSE(enabled(kTitle, {1, 4}));
    EXPECT_EQ(shown(kTitle, {1, 4}), "");
}

TEST_F(PopUpPartSets, TipShowsItsNameInTheLanguageAndTakesItsWords)
{
    for (int language : {0, 1}) {
        setLanguage(language);
        // The tip is taken from a key made for the Chinese keyboard, type 5, as in the press test
        // above.
        key.CreatePipWindows(1, 5);
        CPageElement* tip = key.PipTip();
        thePane().ShowElementProperties(kTip, tip);
        EXPECT_EQ(shown(kTip, {0, 0}), language ? QString::fromUtf8("自定义中文提示") : QStringLiteral("PIP Chinese Tip"));
        // The row's own label is checked besides its value, since this grid must change its
        // wording with the language while the pane is kept.
        EXPECT_EQ(at(kTip, {1, 0})->GetName(), language ? QString::fromUtf8("候选词数") : "Number Of Candidate Words");
        // Row 2 is X, the place the tip was given when the key made its parts; the width is row 4.
        EXPECT_EQ(shown(kTip, {0, 2}), "266");
        undo.clear();
        commit(kTip, {1, 0}, 7);
        // The number of candidate words is kept in m_DotWidth, a field named for something else.
        EXPECT_EQ(tip->m_DotWidth, 7);
        EXPECT_EQ(undo.size(), 1u);
        // A width of 15 is below the spin's 20 but taken by the geometry check.
        commit(kTip, {0, 4}, 15);
        EXPECT_EQ(tip->m_rect.Width(), 15);
    }
}

} // namespace pop_up_part_sets_test

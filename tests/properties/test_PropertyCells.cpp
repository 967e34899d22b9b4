// The property-set layer on a small table of its own: what the one builder,
// relabeler, loader and plain applier make of a table, in both languages;
// the undo and modified rules of edits and of loaders that change the
// element; a rebuild asked for inside the change notification; the
// reference to the shown element once the element is gone.
#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "page/CPageElement.h"
#include "page/ElementType.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/PropertyCells.h"

#include "GridLayout.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace property_cells_test {

namespace {

// Drives the property pane with a fourteen-row table and reads the outcome from the grid's layout,
// the element's fields, the cloned undo steps and the output lines. A test either hands the table
// straight to the build, relabel and load functions, or registers it for the kind so that the pane
// builds from it, shows an element and takes committed values. The order build, relabel, show
// matters: building gives the literals, relabeling the language's texts, and showing the element's
// values. The registered set, the language and the output sink live in shared application state,
// so the fixture saves or resets them around each test.
constexpr int kKind = kTypeNumberVariable; // a grid lent to the tests' sets; its own set is put back

// The ids follow the order of the rows in makeSet, so an id is also its row's index there: kAlign
// is 6 and kCount is 12, which is what the tests that write cells[6] and cells[12] rely on. A row
// added in the middle must be added at the same place here.
enum : int { kGeneral, kName, kId, kX, kWidth, kStyle, kAlign, kPress, kTransparent, kSub, kTarget, kLength, kCount, kMode };

// Gives a new set on each call, so a test can replace hooks or rows without touching another
// test's table. The rows cover the kinds of mapping between them: option texts, option codes, the
// "None" text, a clamped number, a refused number, a hidden row and a repeated name.
std::shared_ptr<CCellSet> makeSet()
{
    auto set = std::make_shared<CCellSet>();
    set->kind = kKind;
    set->cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(panetext::General)),
        NameCell(kName, kGeneral, "name", "Number", ToolbarSlot(11), ValueTextAt::Relabel),
        IdCell(kId, kGeneral, "ID Sequence", kTypeNumberVariable),
        GeometryCell(kX, kGeneral, 1, "X"),
        GeometryCell(kWidth, kGeneral, 3, "W"),
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(panetext::Style)),
        {.id = kAlign,
         .parent = kStyle,
         .type = CellType::List,
         .literal = "Align",
         .name = GridSlot(72),
         .description = "Align",
         .value = QStringLiteral("Left"),
         .tag = 33,
         .options = {{"Left", GridSlot(73)}, {"Right", GridSlot(74)}, {"Center", GridSlot(75)}},
         .optionsAtRelabel = OptionsAtRelabel::Texts,
         .bind = Field<&CPageElement::m_strAlign>(),
         .map = ValueMap::OptionText},
        {.id = kPress,
         .parent = kStyle,
         .type = CellType::List,
         .literal = "On Press Down",
         .name = GridSlot(4),
         .value = QStringLiteral("None"),
         .options = {{"None", GridSlot(5), 0}, {"Inverse Color", GridSlot(6), 1}},
         .bind = Field<&CPageElement::m_uPressType>(),
         .map = ValueMap::OptionCode},
        {.id = kTransparent,
         .parent = kStyle,
         .type = CellType::List,
         .literal = "Transparent",
         .name = GridSlot(panetext::Transparent),
         .value = QStringLiteral("False"),
         .options = TrueFalseOptions(-1),
         .optionsAtRelabel = OptionsAtRelabel::Texts,
         .bind = Field<&CPageElement::m_bTransBkg>(),
         .map = ValueMap::OptionCode},
        GroupCell(kSub, kStyle, "Setting", GridSlot(panetext::Setting)),
        {.id = kTarget,
         .parent = kSub,
         .type = CellType::EditList,
         .literal = "Target Page",
         .name = GridSlot(11),
         .value = QStringLiteral("None"),
         .options = {{"None"}},
         .bind = Field<&CPageElement::m_strTarget>(),
         .map = ValueMap::NoneText},
        {.id = kLength,
         .parent = kSub,
         .literal = "Input Length",
         .name = GridSlot(panetext::InputLength),
         .value = QVariant(0),
         .spin = {true, 1, 127},
         .textsAtBuild = true,
         .bind = Field<&CPageElement::m_uValue>(),
         .limit = {CellLimit::Kind::Clamp, 1, 127}},
        {.id = kCount,
         .parent = kSub,
         .literal = "Monitor-Value",
         .name = GridSlot(198),
         .value = QVariant(1),
         .shown = false,
         .bind = Field<&CPageElement::m_DotWidth>(),
         .limit = {CellLimit::Kind::Refuse, 1, 2147483647}},
        // A second cell of the same name: the first in table order wins.
        {.id = kMode,
         .parent = kSub,
         .literal = "Input Length",
         .name = GridSlot(panetext::InputLength),
         .value = QVariant(0),
         .bind = Field<&CPageElement::m_DotHeight>()},
    };
    return set;
}

// Holds one pane and one element for each test and passes tables to the pane. Tests that call
// BuildCells themselves leave the registered set alone; the others go through registerAndBuild and
// then show an element before they commit.
class CellsTest : public ::testing::Test {
protected:
    // Puts the shared application state into known values before the pane is made. The 800 by 480
    // screen and the rectangle, 100 wide and 40 high, are the numbers the geometry checks count
    // with. The kind's registered set is copied by value, because Find gives a pointer into a
    // table whose entry the tests are about to replace.
    void SetUp() override
    {
        theApp.SetOutputSink([this](const QString& line) { lines << line; });
        setLanguage(0);
        theApp.m_projectManager.m_nScreenWidth = 800;
        theApp.m_projectManager.m_nScreenHeight = 480;
        theApp.m_elementLimits = CCorvaneApp::DefaultElementLimits();
        pane = std::make_unique<CPropertiesWnd>(QStringLiteral("Properties"));
        pane->m_recordUndo = [this](CPageElement* e) { undo.push_back(e->Clone()); };
        element.m_elementType = kKind;
        element.m_rect = CRect(10, 20, 110, 60);
        if (const CPropertySet* own = CPropertySetTable::Instance().Find(kKind))
            ownSet = *own;
    }
    // Undoes what reaches beyond the fixture. The sink lambda holds this, so it has to be replaced
    // before the fixture is destroyed, and the kind gets back the set saved in SetUp so that later
    // tests do not find a test table there.
    void TearDown() override
    {
        CPropertySetTable::Instance().Register(kKind, ownSet);
        theApp.SetOutputSink({});
        setLanguage(0);
    }
    // Sets the language in both places that hold it, the editor state and the text table, so that
    // the two agree. Cells that are already built keep their old texts until they are relabeled.
    static void setLanguage(int language)
    {
        theApp.m_editorState.m_nLanguage = language;
        theApp.m_Multilingual.SetLanguage(language);
    }
    // Dereferences the result unchecked, so the pane must have a grid for the kind.
    CMFCPropertyGridCtrl& grid() { return *pane->GridOfKind(kKind); }
    // Looks the cell up anew on every call and gives null when the grid has no such cell. Tests
    // use the null to show that a cell is absent, and call this again after a rebuild instead of
    // keeping a pointer.
    CMFCPropertyGridProperty* cell(int id) { return grid().FindItemByKey(id); }
    // The set registered as the kind's, built and relabelled as the pane does.
    void registerAndBuild(const std::shared_ptr<CCellSet>& set)
    {
        // Registration comes first, since the pane builds from the set the table holds at that
        // moment.
        CPropertySetTable::Instance().Register(kKind, MakePropertySet(set));
        pane->BuildAllPropertyGrids();
        pane->RelabelAllPropertyGrids();
    }
    // Goes through the grid's commit, so the pane is notified and the edit is applied. SetValue on
    // a cell only changes what it shows, which is why tests use that to prepare a cell and this to
    // edit it.
    void commit(int id, const QVariant& value) { grid().CommitValue(cell(id), value); }

    QStringList lines;
    CPropertySet ownSet;
    std::unique_ptr<CPropertiesWnd> pane;
    // Clones taken when the pane asks for an undo record. The count tells how many steps were
    // made, and the content shows the element as it was at that moment.
    std::vector<std::unique_ptr<CPageElement>> undo;
    // Declared after the pane and therefore destroyed before it, so the pane is still alive when
    // the element it may be showing goes away.
    CPageElement element;
};

QStringList layout(const CMFCPropertyGridCtrl& grid) { return testsupport::GridLayout(grid); }

} // namespace

TEST_F(CellsTest, BuildMakesTheTableInOrderWithLiteralNames)
{
    // The set is a temporary that ends with this statement, so all the checks below read the grid
    // alone.
    BuildCells(*pane, *makeSet());
    const QStringList expected = {
        "General",
        "  Name = Number",
        "  ID = 0",
        "  X = 0",
        "  Width = 0",
        "Style",
        "  Align = Left [Left|Right|Center]",
        "  On Press Down = None [None|Inverse Color]",
        "  Transparent = False [True|False]",
        "  Setting",
        "    Target Page = None [None]",
        // Built with the text of the language in force.
        "    Input Length = 0",
        "    Monitor-Value = 1",
        "    Input Length = 0",
    };
    // The layout lists hidden rows too: "Monitor-Value" appears in it although its cell is not
    // visible.
    EXPECT_EQ(layout(grid()), expected);
    EXPECT_FALSE(grid().IsHeaderCtrlEnabled());
    EXPECT_TRUE(grid().IsVSDotNetLook());
    EXPECT_TRUE(grid().IsMarkModifiedProperties());
    EXPECT_FALSE(cell(kName)->IsEnabled());
    EXPECT_FALSE(cell(kCount)->IsVisible());
    EXPECT_EQ(cell(kAlign)->GetData(), 33u);
    EXPECT_EQ(cell(kAlign)->GetDescription(), "Align");
    EXPECT_FALSE(cell(kAlign)->IsAllowEdit());
    EXPECT_TRUE(cell(kTarget)->IsAllowEdit());
    EXPECT_NE(dynamic_cast<CMyComboGridProperty*>(cell(kTarget)), nullptr);
    // Ids count from 0, so the largest one is the kind's element limit less one.
    EXPECT_EQ(cell(kId)->GetSpinMax(), CProjectConfig::GetElementLimit(kKind) - 1);
    // The spin minimum of 10 goes with the geometry rule that ignores a width below 10.
    EXPECT_EQ(cell(kWidth)->GetSpinMin(), 10);
    EXPECT_EQ(cell(kLength)->GetValue().metaType().id(), QMetaType::Int);
    // Positions are the table's: the sub-group is the style group's fourth.
    EXPECT_EQ(grid().GetProperty(1)->GetSubItem(3), cell(kSub));
    EXPECT_EQ(cell(kSub)->GetSubItem(1), cell(kLength));
}

// Only rows with OptionsAtRelabel::Texts get their option lists translated. In the second case
// "Align" and "Transparent" show Chinese options, while "On Press Down" keeps its English ones
// until an element is loaded.
TEST_F(CellsTest, RelabelSetsTheTextsOfEitherLanguage)
{
    const auto set = makeSet();
    struct Case {
        int language;
        QStringList layout;
    } cases[] = {
        {0,
         {"General", "  Name = Number Variable", "  ID = 0", "  X = 0", "  Width = 0", "Style",
          "  Align = Left [Left|Right|Center]", "  On Press Down = None [None|Inverse Color]",
          "  Transparent = False [True|False]", "  Setting", "    Target Page = None [None]", "    Input Length = 0",
          "    Monitor-Value = 1", "    Input Length = 0"}},
        {1,
         {"一般", "  名称 = 数字", "  ID = 0", "  X = 0", "  宽度 = 0", "风格",
          // The literal stays the value until a load shows the element.
          "  对齐方式 = Left [左对齐|右对齐|居中对齐]", "  按下效果 = None [None|Inverse Color]",
          "  透明 = False [是|否]", "  设置", "    目标页面 = None [None]", "    输入长度 = 0", "    监视值 = 1",
          "    输入长度 = 0"}},
    };
    for (const Case& c : cases) {
        setLanguage(c.language);
        // Building again brings the literals back, so no text of the previous case is left for the
        // relabeling to hide behind.
        BuildCells(*pane, *set);
        RelabelCells(*pane, *set);
        EXPECT_EQ(layout(grid()), c.layout) << c.language;
    }
}

// Follows stored values to shown texts. The code -1 shows as true and 0 as false, and both "None"
// and an empty target show the language's word for none, while another target such as "PG0001" is
// shown as it is.
TEST_F(CellsTest, LoadShowsStoredValuesInTheLanguageAndLeavesUnknownOnes)
{
    const auto set = makeSet();
    struct Case {
        int language;
        const char* align;
        int press;
        int16_t transparent;
        const char* target;
        const char* alignShown;
        const char* pressShown;
        const char* transparentShown;
        const char* targetShown;
    } cases[] = {
        {0, "Right", 1, -1, "PG0001", "Right", "Inverse Color", "True", "PG0001"},
        {1, "Right", 1, -1, "None", "右对齐", "反色", "是", "无"},
        {1, "Center", 0, 0, "", "居中对齐", "无", "否", "无"},
        // Values outside the options leave what the cell showed.
        {0, "Diagonal", 7, 3, "None", "Left", "None", "False", "None"},
    };
    for (const Case& c : cases) {
        setLanguage(c.language);
        // The rebuild returns the cells to their default values. This is what the last case
        // depends on: "Diagonal", 7 and 3 match no option, so "Left", "None" and "False" are the
        // values from the build.
        BuildCells(*pane, *set);
        RelabelCells(*pane, *set);
        element.m_strAlign = QString::fromLatin1(c.align);
        element.m_uPressType = c.press;
        element.m_bTransBkg = c.transparent;
        element.m_strTarget = QString::fromLatin1(c.target);
        LoadCells(*pane, *set, &element);
        EXPECT_EQ(cell(kAlign)->GetValue().toString(), QString::fromUtf8(c.alignShown)) << c.align;
        EXPECT_EQ(cell(kPress)->GetValue().toString(), QString::fromUtf8(c.pressShown)) << c.press;
        EXPECT_EQ(cell(kTransparent)->GetValue().toString(), QString::fromUtf8(c.transparentShown));
        EXPECT_EQ(cell(kTarget)->GetValue().toString(), QString::fromUtf8(c.targetShown));
        EXPECT_EQ(cell(kX)->GetValue(), QVariant(10));
        // The width is derived from the rectangle: 110 - 10 = 100.
        EXPECT_EQ(cell(kWidth)->GetValue(), QVariant(100));
    }
    // A null element loads nothing.
    LoadCells(*pane, *set, static_cast<CPageElement*>(nullptr));
}

// Shows that the language affects only the texts on screen: the Chinese word for centered is
// stored as "Center", and its word for none as "None".
TEST_F(CellsTest, EditsStoreLanguageFreeValuesAsOneUndoStepEach)
{
    const auto set = makeSet();
    // Counts its runs in a field of the element, since the lambda captures nothing. The count
    // carries on from case to case, so each case compares with the value read before its commit.
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ++ctx.model->m_nParam[0]; };
    registerAndBuild(set);
    struct Case {
        int language;
        int cell;
        QVariant input;
        QString align;
        int press;
        int16_t transparent;
        QString target;
    } cases[] = {
        {0, kAlign, QStringLiteral("Right"), "Right", 0, 0, "None"},
        {1, kAlign, QString::fromUtf8("居中对齐"), "Center", 0, 0, "None"},
        // The literal is understood in either language.
        {1, kAlign, QStringLiteral("Left"), "Left", 0, 0, "None"},
        // A text that is no option stores nothing.
        {1, kAlign, QStringLiteral("Diagonal"), "Right", 0, 0, "None"},
        {1, kPress, QString::fromUtf8("反色"), "Right", 1, 0, "None"},
        {0, kTransparent, QStringLiteral("True"), "Right", 0, -1, "None"},
        {1, kTransparent, QString::fromUtf8("否"), "Right", 0, 0, "None"},
        {1, kTarget, QString::fromUtf8("无"), "Right", 0, 0, "None"},
        {0, kTarget, QStringLiteral("PG0003-Menu"), "Right", 0, 0, "PG0003-Menu"},
        {0, kTarget, QString(), "Right", 0, 0, "None"},
    };
    for (const Case& c : cases) {
        setLanguage(c.language);
        // Relabeling has to follow the language switch, because an edited row is found by its name
        // in the current language.
        pane->RelabelAllPropertyGrids();
        element.m_strAlign = QStringLiteral("Right");
        element.m_uPressType = 0;
        element.m_bTransBkg = 0;
        element.m_strTarget = QStringLiteral("None");
        // The element is shown after its fields are reset, so the cells start from this case's
        // values and not from the last edit.
        pane->ShowElementProperties(kKind, &element);
        theApp.m_projectManager.m_bModified = 0;
        undo.clear();
        const int before = element.m_nParam[0];
        // From the cell's other state, so that the commit is a change.
        cell(c.cell)->SetValue(QStringLiteral("-"));
        commit(c.cell, c.input);
        EXPECT_EQ(element.m_strAlign, c.align) << c.language << " " << qPrintable(c.input.toString());
        EXPECT_EQ(element.m_uPressType, c.press) << qPrintable(c.input.toString());
        EXPECT_EQ(element.m_bTransBkg, c.transparent) << qPrintable(c.input.toString());
        EXPECT_EQ(element.m_strTarget, c.target) << qPrintable(c.input.toString());
        // One step is expected even where nothing ends up different. "Diagonal" leaves the
        // alignment at "Right", yet the edit is still recorded, marks the project and runs
        // afterApply.
        ASSERT_EQ(undo.size(), 1u);
        EXPECT_EQ(undo[0]->m_strAlign, "Right"); // the step holds the element as it was
        EXPECT_EQ(theApp.m_projectManager.m_bModified, 1);
        EXPECT_EQ(element.m_nParam[0], before + 1);
    }
}

TEST_F(CellsTest, AppliedNamesFollowTheLanguageAndTheFirstMatchWins)
{
    const auto set = makeSet();
    registerAndBuild(set);
    pane->ShowElementProperties(kKind, &element);
    setLanguage(1);
    pane->RelabelAllPropertyGrids();
    // The second "Input Length" row is matched as the first one.
    element.m_uValue = 5;
    element.m_DotHeight = 9;
    // The commit is made on the last row, whose own field is m_DotHeight. Its name also belongs to
    // the kLength row, which stands earlier in the table, so 12 goes to m_uValue, within its
    // limits of 1 to 127, and m_DotHeight stays 9.
    commit(kMode, 12);
    EXPECT_EQ(element.m_uValue, 12);
    EXPECT_EQ(element.m_DotHeight, 9);
    // A row whose name is no cell's changes nothing but still runs afterApply.
    int ran = 0;
    // A lambda without captures cannot use the local count directly, so it reaches it through this
    // static pointer, which is set again on every run.
    static int* counter = nullptr;
    counter = &ran;
    auto second = makeSet();
    second->afterApply = [](CCellContext&, CMFCPropertyGridProperty*, int id) {
        if (id == kNoCell)
            ++*counter;
    };
    registerAndBuild(second);
    pane->ShowElementProperties(kKind, &element);
    cell(kAlign)->SetName(QStringLiteral("Renamed"));
    element.m_strAlign = QStringLiteral("Left");
    // The text is a valid option in the current language, so the changed row name is the only
    // reason why the alignment stays "Left".
    commit(kAlign, QString::fromUtf8("右对齐"));
    EXPECT_EQ(element.m_strAlign, "Left");
    EXPECT_EQ(ran, 1);
}

// The two kinds of limit treat a value out of range differently. Clamp stores the nearest bound,
// so 200 becomes 127 and -5 becomes 1; Refuse keeps the old value, so 0 and -1 leave 7. Both
// bounds are allowed values themselves: 2147483647 is stored as entered.
TEST_F(CellsTest, LimitsClampOrRefuseAndTheCellShowsWhatIsStored)
{
    registerAndBuild(makeSet());
    pane->ShowElementProperties(kKind, &element);
    struct Case {
        int cell;
        int input;
        int stored;
    } cases[] = {
        {kLength, 200, 127}, {kLength, 0, 1}, {kLength, -5, 1}, {kLength, 64, 64},
        {kCount, 0, 7},      {kCount, -1, 7}, {kCount, 2147483647, 2147483647},
    };
    for (const Case& c : cases) {
        element.m_uValue = 7;
        element.m_DotWidth = 7;
        // Sets the cell to the same 7 as the two fields, so the previous case's result is gone and
        // each input is a change.
        cell(c.cell)->SetValue(7);
        commit(c.cell, c.input);
        const int stored = c.cell == kLength ? element.m_uValue : element.m_DotWidth;
        EXPECT_EQ(stored, c.stored) << c.input;
        EXPECT_EQ(cell(c.cell)->GetValue(), QVariant(c.stored)) << c.input;
    }
}

TEST_F(CellsTest, RefusedGeometryIsPutBackInItsCell)
{
    registerAndBuild(makeSet());
    pane->ShowElementProperties(kKind, &element);
    commit(kX, 750); // 750 + 100 > 800
    EXPECT_EQ(element.m_rect.left, 10);
    EXPECT_EQ(cell(kX)->GetValue(), QVariant(10));
    // The whole list is compared, so the refused move must give exactly one line and nothing
    // before it may have written any.
    EXPECT_EQ(lines, QStringList{QStringLiteral("WARNING:Value is too large")});
    commit(kWidth, 5); // below 10: ignored
    EXPECT_EQ(cell(kWidth)->GetValue(), QVariant(100));
    // The largest position that fits: 700 + 100 = 800 equals the screen width and is accepted.
    // Moving the left edge takes the right edge along and keeps the width at 100.
    commit(kX, 700);
    EXPECT_EQ(element.m_rect, CRect(700, 20, 800, 60));
    EXPECT_EQ(cell(kX)->GetValue(), QVariant(700));
}

TEST_F(CellsTest, ALoaderThatChangesTheElementRecordsOneUndoStepAndMarksTheProject)
{
    auto set = makeSet();
    set->afterLoad = [](CCellContext& ctx) {
        // Change compares before it writes. The first real difference causes the undo record, the
        // second joins the same step, and equal values cause none, which is why showing the
        // element again below adds nothing.
        ctx.Change(ctx.model->m_strTarget, QStringLiteral("None"));
        ctx.Change(ctx.model->m_uValue, 1);
    };
    registerAndBuild(set);
    element.m_strTarget = QStringLiteral("PG0009");
    element.m_uValue = 0;
    theApp.m_projectManager.m_bModified = 0;
    pane->ShowElementProperties(kKind, &element);
    EXPECT_EQ(element.m_strTarget, "None");
    EXPECT_EQ(element.m_uValue, 1);
    ASSERT_EQ(undo.size(), 1u); // both changes in one step, taken before them
    EXPECT_EQ(undo[0]->m_strTarget, "PG0009");
    EXPECT_EQ(undo[0]->m_uValue, 0);
    EXPECT_EQ(theApp.m_projectManager.m_bModified, 1);
    // Shown again with nothing to change: no step.
    theApp.m_projectManager.m_bModified = 0;
    pane->ShowElementProperties(kKind, &element);
    EXPECT_EQ(undo.size(), 1u);
    EXPECT_EQ(theApp.m_projectManager.m_bModified, 0);
    // Inside an edit the loader's change belongs to the edit's step.
    element.m_strTarget = QStringLiteral("PG0002");
    undo.clear();
    commit(kAlign, QStringLiteral("Center"));
    EXPECT_EQ(undo.size(), 1u);
    element.m_strTarget = QStringLiteral("PG0002");
    // The hook is put on the set that is already registered, without registering or building
    // again. Its change must not add a step of its own, so the count goes from 1 to 2 for the edit
    // alone.
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) {
        ctx.Change(ctx.model->m_strTarget, QStringLiteral("None"));
    };
    commit(kAlign, QStringLiteral("Left"));
    EXPECT_EQ(undo.size(), 2u);
    EXPECT_EQ(element.m_strTarget, "None");
}

TEST_F(CellsTest, ARebuildAskedForInsideTheNotificationRunsAfterIt)
{
    auto set = makeSet();
    static std::vector<QString>* seen = nullptr;
    std::vector<QString> log;
    seen = &log;
    // Row 6 is kAlign. Its own apply function takes the place of the bound field, so it has to
    // store the text itself before it asks for the rebuild; otherwise the reload would show the
    // old alignment.
    set->cells[6].apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
        ctx.model->m_strAlign = p->GetValue().toString();
        ctx.ShowAgainLater();
        // The grid is still the one of the notification.
        seen->push_back(ctx.grid.Contains(p) ? QStringLiteral("still") : QStringLiteral("gone"));
    };
    // Registered by hand because registerAndBuild does not pass a rebuild mode.
    CPropertySetTable::Instance().Register(kKind, MakePropertySet(set, CPropertySet::Rebuild::Always));
    pane->BuildAllPropertyGrids();
    pane->RelabelAllPropertyGrids();
    pane->ShowElementProperties(kKind, &element);
    CMFCPropertyGridProperty* before = cell(kAlign);
    // A mark only the old cell carries: a rebuilt cell may be made where the
    // old one was, so its address tells nothing.
    const QString description = before->GetDescription();
    before->SetDescription(QStringLiteral("the cell before the rebuild"));
    // The pointer taken before the commit must not be used after it, since the rebuild replaces
    // the cell. The checks below look the cell up again.
    grid().CommitValue(before, QStringLiteral("Center"));
    // A single entry also shows that loading the rebuilt cells does not apply the value a second
    // time.
    EXPECT_EQ(log, std::vector<QString>{QStringLiteral("still")});
    // Rebuilt and loaded after the notification returned.
    EXPECT_EQ(cell(kAlign)->GetDescription(), description);
    EXPECT_EQ(cell(kAlign)->GetValue().toString(), "Center");
    EXPECT_EQ(undo.size(), 1u);
}

TEST_F(CellsTest, TheShownElementIsForgottenWhenItGoes)
{
    registerAndBuild(makeSet());
    auto gone = std::make_unique<CPageElement>();
    gone->m_elementType = kKind;
    gone->m_rect = CRect(0, 0, 50, 50);
    pane->ShowElementProperties(kKind, gone.get());
    EXPECT_EQ(pane->GetCurrentElement(), gone.get());
    // The cell belongs to the grid and not to the element, so it still exists after the element is
    // destroyed and can take a commit that has no target.
    CMFCPropertyGridProperty* x = cell(kX);
    gone.reset();
    EXPECT_EQ(pane->GetCurrentElement(), nullptr);
    EXPECT_EQ(pane->GetCurrentKind(), 0);
    theApp.m_projectManager.m_bModified = 0;
    grid().CommitValue(x, 30); // reaches nothing
    EXPECT_TRUE(undo.empty());
    EXPECT_EQ(theApp.m_projectManager.m_bModified, 0);
    // The empty list becomes the visible grid with this refresh; the checks before it cover only
    // the pane's reference to the element.
    pane->RefreshProperties();
    EXPECT_EQ(pane->GetVisibleGrid(), &pane->m_wndPropListEmpty);
    // The page of kind 108 likewise.
    auto page = std::make_unique<CWorkArea>();
    // The page is passed through the element parameter, and the kind 108 is what marks the pointer
    // as a page.
    pane->ShowElementProperties(108, reinterpret_cast<CPageElement*>(page.get()));
    EXPECT_EQ(pane->GetCurrentKind(), 108);
    page.reset();
    EXPECT_EQ(pane->GetCurrentKind(), 0);
    EXPECT_EQ(pane->GetCurrentElement(), nullptr);
}

TEST_F(CellsTest, AGridInVariantsBuildsTheCellsOfTheShownElementsVariant)
{
    // The row is inserted at index 5, behind the four cells of "General", so every later row moves
    // up by one and ids no longer match indexes in this test.
    auto set = makeSet();
    // A cell of variant 1 only, the sixth of "General", named like a cell
    // further down that every variant has.
    set->cells.insert(set->cells.begin() + 5, CCellSpec{.id = 99,
                                                        .parent = kGeneral,
                                                        .literal = "Input Length",
                                                        .name = GridSlot(panetext::InputLength),
                                                        .value = QVariant(0),
                                                        .variant = 1,
                                                        .bind = Field<&CPageElement::m_DotWidth>()});
    // Chooses the variant from the element: a nonzero m_bLoop gives 1, otherwise 0. Rows that name
    // no variant are built for both.
    set->variantOf = [](const CPageElement& e) { return e.m_bLoop != 0 ? 1 : 0; };
    CPropertySetTable::Instance().Register(kKind, MakePropertySet(set, CPropertySet::Rebuild::WithElement));
    pane->BuildAllPropertyGrids();
    pane->RelabelAllPropertyGrids();
    // No element has been shown yet, and the row of variant 1 is left out.
    EXPECT_EQ(cell(99), nullptr);

    element.m_bLoop = 1;
    element.m_DotWidth = 7;
    pane->ShowElementProperties(kKind, &element);
    ASSERT_NE(cell(99), nullptr);
    // Index 4 is the fifth place in the group, after name, id, X and width.
    EXPECT_EQ(grid().GetProperty(0)->GetSubItem(4), cell(99));
    EXPECT_EQ(cell(99)->GetValue().toInt(), 7);
    // Both this row and kLength are called "Input Length" now. This one comes first in the table,
    // so 12 goes to m_DotWidth.
    commit(99, 12);
    EXPECT_EQ(element.m_DotWidth, 12);

    // Variant 0 again: the cell is gone, and its name is the other cell's.
    element.m_bLoop = 0;
    pane->ShowElementProperties(kKind, &element);
    EXPECT_EQ(cell(99), nullptr);
    EXPECT_EQ(grid().GetProperty(0)->GetSubItemsCount(), 4);
    // The set still holds row 99 ahead of kLength, so the name search has to pass over rows of
    // another variant. If it did not, 40 would land in m_DotWidth, which must stay 12.
    commit(kLength, 40);
    EXPECT_EQ(element.m_uValue, 40);
    EXPECT_EQ(element.m_DotWidth, 12);
}

TEST_F(CellsTest, ARuleRemovesASingleCellAndMakesOneThatIsNotBuilt)
{
    auto set = makeSet();
    // "Monitor-Value" is not built: a rule makes it in the place of
    // "Input Length" when the alignment is "Right".
    set->cells[12].built = false;
    // The table has this row hidden, and the cell made later should be visible.
    set->cells[12].shown = true;
    set->cells[6].apply = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
        QVariant stored;
        // Turns the shown text of either language into the stored one, so the comparison with
        // "Right" below works in both. A text that is no option ends the rule before anything is
        // stored or removed.
        if (!CCellContext::ToStored(c, p->GetValue(), &stored))
            return;
        ctx.model->m_strAlign = stored.toString();
        const bool right = ctx.model->m_strAlign == QLatin1String("Right");
        // The two cells take turns: "Right" removes the length and makes the count, and any other
        // alignment does the opposite.
        ctx.Remove(right ? kLength : kCount);
        if (CMFCPropertyGridProperty* made = ctx.Make(right ? kCount : kLength))
            ctx.Reload(made);
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        // Building anew in each round starts from the same state: the length is in the grid and
        // the count is not.
        registerAndBuild(set);
        EXPECT_EQ(cell(kCount), nullptr);
        pane->ShowElementProperties(kKind, &element);
        // Used only for the check that the cell exists. The commit below deletes it, so the
        // pointer must not be followed afterwards.
        CMFCPropertyGridProperty* length = cell(kLength);
        CMFCPropertyGridProperty* sub = cell(kSub);
        ASSERT_NE(length, nullptr);
        element.m_DotWidth = 5;
        commit(kAlign, panetext::Grid(74)); // "Right"
        // Inside the notification the cell left the grid; it was deleted
        // after it, and the cell made in its place is in the language.
        EXPECT_EQ(cell(kLength), nullptr);
        ASSERT_NE(cell(kCount), nullptr);
        EXPECT_EQ(cell(kCount)->GetName(), panetext::Grid(198));
        EXPECT_EQ(cell(kCount)->GetValue().toInt(), 5);
        // The made cell is added at the end of its group, behind the second "Input Length",
        // although its row stands before that one in the table.
        EXPECT_EQ(sub->GetSubItem(sub->GetSubItemsCount() - 1), cell(kCount));
        // Making a cell the grid holds gives that cell; a cell of no group
        // in the grid, or of no table row, is not made.
        CCellContext ctx(*pane, grid(), *set, &element);
        EXPECT_EQ(ctx.Make(kCount), cell(kCount));
        EXPECT_EQ(ctx.Make(4242), nullptr);
        ctx.Remove(kGeneral); // a top-level cell stays
        EXPECT_NE(cell(kGeneral), nullptr);
        // The way back: the count is removed and the length is made again, with its name in the
        // language of this round.
        commit(kAlign, panetext::Grid(73)); // "Left"
        EXPECT_EQ(cell(kCount), nullptr);
        ASSERT_NE(cell(kLength), nullptr);
        EXPECT_EQ(cell(kLength)->GetName(), panetext::Grid(panetext::InputLength));
        element.m_strAlign = QStringLiteral("Left");
    }
}

} // namespace property_cells_test

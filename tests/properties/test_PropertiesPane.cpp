// The properties pane on its models: the dispatch by kind, the change and
// undo sequence, the page property set, the shared checks and option
// fillers and the key-call translation and clamps. The pane widget exists
// (offscreen) but no test clicks it; the grids are driven as a user's
// commits would drive them.
#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "fw/ui/PropertyGridView.h"
#include "page/CPageElement.h"
#include "page/ElementType.h"
#include "project/VpAddressForms.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PropertySets.h"

#include "GridLayout.h"
#include "MouseSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <cstdint>
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace properties_pane_test {

namespace {

// The output lines printed while the object lives, and the language and
// project values a test sets, put back at its end.
class PaneTest : public ::testing::Test {
protected:
    // Runs before each test and gives it the same start: language 0, a 480 by 272 screen and the
    // default element limits. The expected numbers in the tests, such as 380 as the largest X for
    // a width of 100, rest on these values.
    void SetUp() override
    {
        // The sink holds the fixture's own pointer, so it must not outlive the test. TearDown
        // replaces it with an empty one before the fixture and its line list are destroyed.
        theApp.SetOutputSink([this](const QString& line) { lines << line; });
        setLanguage(0);
        theApp.m_projectManager.m_nScreenWidth = 480;
        theApp.m_projectManager.m_nScreenHeight = 272;
        theApp.m_elementLimits = CCorvaneApp::DefaultElementLimits();
    }
    // The screen size is not put back here, since SetUp writes it again before the next test of
    // this fixture. The VP display mode is the reverse case: SetUp does not touch it, so a test
    // that changes it relies on this reset.
    void TearDown() override
    {
        theApp.SetOutputSink({});
        setLanguage(0);
        theApp.m_projectManager.g_VpDisplayMode = kVpDisplayHex;
    }
    // The language is held in two places, the editor state and the text table. Both are set
    // together so that code reading either one sees the same language.
    static void setLanguage(int language)
    {
        theApp.m_editorState.m_nLanguage = language;
        theApp.m_Multilingual.SetLanguage(language);
    }
    // The pane with its grids built and labelled.
    CPropertiesWnd& pane()
    {
        // Built on first use and not in SetUp, so a test can choose the language first. A test
        // that needs the grids built anew in another language resets m_pane and calls this again.
        if (!m_pane) {
            m_pane = std::make_unique<CPropertiesWnd>(QStringLiteral("Properties"));
            // The rows have to exist before they can be named, so building comes before
            // relabelling.
            m_pane->BuildAllPropertyGrids();
            m_pane->RelabelAllPropertyGrids();
        }
        return *m_pane;
    }
    QStringList lines;
    std::unique_ptr<CPropertiesWnd> m_pane;
};

// The pane takes an element pointer whatever the kind, so a page has to travel under that type
// too. The kind 108 passed along with it is what tells the pane that the pointer is a page.
CPageElement* pageAsElement(CWorkArea& page) { return reinterpret_cast<CPageElement*>(&page); }

// Group and item are zero-based positions. Group 0 holds Name, ID, Width and Height, group 1 Color
// and Background Image, group 2 Target and Delay. A change of the row order in the page grid must
// be followed in the callers.
CMFCPropertyGridProperty* pageRow(CPropertiesWnd& pane, int group, int item)
{
    return pane.m_wndPropListPage.GetProperty(group)->GetSubItem(item);
}

} // namespace

// One pane takes the cases in turn, so a kind without a grid also has to hide the one before it:
// 110 comes straight after the page and must leave no grid visible, neither in the pane nor in its
// view.
TEST_F(PaneTest, DispatchByKindShowsTheRightGrid)
{
    CPropertiesWnd& p = pane();
    CWorkArea page;
    page.m_strPageName = QStringLiteral("PG0003-Main");
    struct Case {
        int kind;
        CPageElement* element;
        CMFCPropertyGridCtrl* visible;
    } cases[] = {
        {0, nullptr, &p.m_wndPropListEmpty},
        {108, pageAsElement(page), &p.m_wndPropListPage},
        {110, nullptr, nullptr},
        {137, nullptr, nullptr},
        {135, nullptr, nullptr},
        {1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        p.ShowElementProperties(c.kind, c.element);
        EXPECT_EQ(p.GetVisibleGrid(), c.visible) << c.kind;
        EXPECT_EQ(p.GetGridView()->GetGrid(), c.visible) << c.kind;
        // The remembered pair is set also for kinds that show nothing.
        EXPECT_EQ(p.GetCurrentKind(), c.kind);
        EXPECT_EQ(p.GetCurrentElement(), c.element);
    }
    // Control identifiers: 11 unused, 34 twice.
    EXPECT_EQ(p.m_wndPropListPage.GetDlgCtrlID(), 3);
    EXPECT_EQ(p.m_wndPropListBitmap.GetDlgCtrlID(), 12);
    EXPECT_EQ(p.m_wndPropListChineseEnglishSwitch.GetDlgCtrlID(), 34);
    EXPECT_EQ(p.m_wndPropListPipChineseTip.GetDlgCtrlID(), 34);
    EXPECT_EQ(p.m_wndPropListRtcTachometer.GetDlgCtrlID(), 33);
    // Two kinds may share one grid, so a grid alone does not tell which kind is shown.
    EXPECT_EQ(p.GridOfKind(117), p.GridOfKind(116));
    EXPECT_EQ(p.GridOfKind(110), nullptr);
}

TEST_F(PaneTest, PageSetLoadsTheGrid)
{
    CPropertiesWnd& p = pane();
    // The target is stored below as the bare "PG0007". With page 7 in the table the pane can
    // complete it to "PG0007-Settings", both in the cell and in the list of options.
    theApp.m_projectManager.m_pageTable.AddPageWithId(7, QStringLiteral("Settings"));
    CWorkArea page;
    page.m_strPageName = QStringLiteral("PG0003-Main");
    // The lowest byte is red: 0x11 is 17, 0x22 is 34 and 0x33 is 51, which the colour cell shows
    // as "17, 34, 51".
    page.m_bkgColor = 0x00332211;
    page.m_strBkgImage = QStringLiteral("DP0099");
    page.m_strTarget = QStringLiteral("PG0007");
    page.m_dwTime = 12;
    p.ShowElementProperties(108, pageAsElement(page));
    EXPECT_EQ(pageRow(p, 0, 0)->GetValue().toString(), "PG0003-Main");
    // The ID cell is derived from the page name, the part before the dash: "PG0003-Main" gives
    // "PG0003".
    EXPECT_EQ(pageRow(p, 0, 1)->GetValue().toString(), "PG0003");
    // The page itself is given no size here. Width and height come from the project's screen as
    // SetUp left it.
    EXPECT_EQ(pageRow(p, 0, 2)->GetValue().toString(), "480");
    EXPECT_EQ(pageRow(p, 0, 3)->GetValue().toString(), "272");
    EXPECT_EQ(pageRow(p, 1, 0)->FormatProperty(), "17, 34, 51");
    // A picture the project does not hold becomes "None" silently.
    EXPECT_EQ(page.m_strBkgImage, "None");
    EXPECT_EQ(pageRow(p, 1, 1)->GetValue().toString(), "None");
    EXPECT_TRUE(pageRow(p, 1, 0)->IsEnabled());
    EXPECT_EQ(pageRow(p, 2, 0)->GetValue().toString(), "PG0007-Settings");
    EXPECT_TRUE(pageRow(p, 2, 0)->HasOption(QStringLiteral("PG0007-Settings")));
    EXPECT_EQ(pageRow(p, 2, 1)->GetValue(), QVariant(12));
    EXPECT_EQ(pageRow(p, 2, 1)->GetSpinMax(), 3600);
    // Neither the completed target nor the dropped picture may print a line. A missing target page
    // does, as the next test shows.
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(static_cast<CMyComboGridProperty*>(pageRow(p, 1, 1))->IsBrowseMode());
    // The page table belongs to the global application, so page 7 would otherwise still be there
    // for the tests that follow.
    theApp.m_projectManager.m_pageTable.Reset();
}

// Showing a page may write to it: a target that names no page in the project is replaced by "None"
// and reported once. The stored word stays English, while the cell shows the word of the current
// language.
TEST_F(PaneTest, PageWithAMissingTargetWarnsAndShowsNone)
{
    for (int language : {0, 1}) {
        setLanguage(language);
        lines.clear();
        // Dropping the pane makes the next call of pane() build it in the language just set, so
        // the second round does not work on grids built in the first.
        m_pane.reset();
        CPropertiesWnd& p = pane();
        CWorkArea page;
        page.m_strPageName = QStringLiteral("PG0001");
        page.m_strTarget = QStringLiteral("PG0042-Gone");
        p.ShowElementProperties(108, pageAsElement(page));
        ASSERT_EQ(lines.size(), 1) << language;
        EXPECT_TRUE(lines[0].contains(QStringLiteral("PG0042-Gone"))) << qPrintable(lines[0]);
        EXPECT_EQ(page.m_strTarget, "None");
        EXPECT_EQ(pageRow(p, 2, 0)->GetValue().toString(), language ? QString::fromUtf8("无") : QStringLiteral("None"));
        // "ID" keeps its name in both languages; the others follow the language.
        EXPECT_EQ(pageRow(p, 0, 1)->GetName(), "ID");
        EXPECT_EQ(pageRow(p, 0, 1)->GetValue().toString(), "PG0001");
        EXPECT_EQ(pageRow(p, 2, 1)->GetName(), language ? QString::fromUtf8("延时(秒)") : QStringLiteral("Delay(sec)"));
        // Choosing the Chinese or English "None" as a user stores the fixed text.
        page.m_strTarget = QStringLiteral("PG0001");
        // The commits go through the grid as a user's choice would, so they test the way from the
        // cell text back to the page. First a name is stored as it is, then the translated word is
        // turned into the fixed one.
        auto& grid = p.m_wndPropListPage;
        grid.CommitValue(pageRow(p, 2, 0), QStringLiteral("PG0005"));
        EXPECT_EQ(page.m_strTarget, "PG0005");
        // Text 5 of the grid table is the word for "None" in the current language, so in the
        // second round a Chinese word is committed and the English one must be stored.
        grid.CommitValue(pageRow(p, 2, 0), theApp.m_Multilingual.Grid(5));
        EXPECT_EQ(page.m_strTarget, "None");
    }
}

TEST_F(PaneTest, PageEditsRecordNoUndoAndSetModified)
{
    CPropertiesWnd& p = pane();
    int undoSteps = 0;
    // Takes the place of the pane's undo recorder with a counter. It has to stay at 0 through the
    // four commits below.
    p.m_recordUndo = [&](CPageElement*) { ++undoSteps; };
    CWorkArea page;
    page.m_strPageName = QStringLiteral("PG0001");
    page.m_bkgColor = 0x123456;
    p.ShowElementProperties(108, pageAsElement(page));
    // Cleared after the page is shown, so the 1 expected at the end can come from the commits
    // alone and not from loading the grid.
    theApp.m_projectManager.m_bModified = 0;
    auto& grid = p.m_wndPropListPage;
    // 3600 is the largest delay the row's spin control allows, and it must be stored unchanged.
    grid.CommitValue(pageRow(p, 2, 1), 3600);
    EXPECT_EQ(page.m_dwTime, 3600u);
    // The colour is committed as an unsigned value with red in the low byte, so 0x0000FF is pure
    // red.
    grid.CommitValue(pageRow(p, 1, 0), QVariant::fromValue<uint>(0x0000FF));
    EXPECT_EQ(page.m_bkgColor, 0x0000FFu);
    EXPECT_EQ(page.m_strBkgImage, "None");
    // A picture name that names no picture file falls back to none; the
    // colour row is disabled while a picture is chosen and enabled again
    // with "None", keeping the colour.
    grid.CommitValue(pageRow(p, 1, 1), QStringLiteral("DP0001"));
    EXPECT_FALSE(pageRow(p, 1, 0)->IsEnabled());
    grid.CommitValue(pageRow(p, 1, 1), QStringLiteral("None"));
    EXPECT_TRUE(pageRow(p, 1, 0)->IsEnabled());
    // The colour was set before the picture was chosen. It must come through the disabling and
    // enabling of its row untouched.
    EXPECT_EQ(page.m_bkgColor, 0x0000FFu);
    EXPECT_EQ(undoSteps, 0);
    EXPECT_EQ(theApp.m_projectManager.m_bModified, 1);
}

// The order is what matters here: the recorder has to run while the element still holds its old
// value, or undoing would bring back the new one.
TEST_F(PaneTest, ElementEditRecordsOneUndoStepBeforeTheChange)
{
    CPropertiesWnd& p = pane();
    // A stand-in set for a kind whose set comes later: the pane's dispatch
    // is the same for every kind.
    CMFCPropertyGridCtrl& grid = p.m_wndPropListNumberVariable;
    // The grid's own rows are replaced by a single known one. The new rows are handed to their
    // group and the group to the grid, so the test does not delete them.
    grid.RemoveAll();
    auto* general = new CMFCPropertyGridProperty(QStringLiteral("General"));
    auto* x = new CMFCPropertyGridProperty(QStringLiteral("X"), QVariant(0));
    general->AddSubItem(x);
    grid.AddProperty(general);
    CPageElement element;
    element.m_elementType = kTypeNumberVariable;
    element.m_rect = CRect(10, 10, 110, 40);
    // Keeps the left edge as it is at the moment of each undo call. A plain counter would not tell
    // whether the call came before or after the change.
    std::vector<int> leftAtUndo;
    p.m_recordUndo = [&](CPageElement* e) { leftAtUndo.push_back(e->m_rect.left); };
    p.ShowElementProperties(0, nullptr);
    // No element remembered: no undo, no applier.
    grid.CommitValue(x, 5);
    EXPECT_TRUE(leftAtUndo.empty());
    // With the element, the undo step holds the value from before.
    p.ShowElementProperties(kTypeNumberVariable, &element);
    // The changed row travels as a pointer in the message parameter. This call is where the undo
    // step is taken, and the geometry is applied by hand afterwards.
    p.OnPropertyChanged(6, reinterpret_cast<LPARAM>(x));
    p.ApplyElementGeometry(&element, 1, 200);
    // One entry after both calls means that the change itself adds no second step. The entry is
    // 10, the left edge from before, while the element now stands at 200.
    ASSERT_EQ(leftAtUndo.size(), 1u);
    EXPECT_EQ(leftAtUndo[0], 10);
    EXPECT_EQ(element.m_rect.left, 200);
}

// The limits follow from the screen and the element's other measures. With a width of 100 the
// largest X is 480 - 100 = 380, and with a height of 30 the largest Y is 272 - 30 = 242. One more
// is refused with a warning, and the rectangle keeps its old place instead of being cut to the
// limit.
TEST_F(PaneTest, GeometryChecksOnA480By272Screen)
{
    CPropertiesWnd& p = pane();
    CPageElement e;
    e.m_elementType = kTypeNumberVariable;
    struct Case {
        // Selects the measure: 1 is X, 2 is Y, 3 the width and 4 the height. With 5 nothing
        // changes and nothing is printed.
        int which;
        // Wider than the rectangle's own numbers so that the check happens before any narrowing.
        // 0xFFFFFFF0 cut to 32 bits is -16, and with a width of 100 that would give a right edge
        // of 84, which looks as if it fitted.
        int64_t value;
        CRect expected;
        bool warned;
    } cases[] = {
        {1, 380, CRect(380, 0, 480, 30), false},
        {1, 381, CRect(0, 0, 100, 30), true},
        {1, -1, CRect(0, 0, 100, 30), true},
        {2, 242, CRect(0, 242, 100, 272), false},
        {2, 243, CRect(0, 0, 100, 30), true},
        {3, 9, CRect(0, 0, 100, 30), false},   // below 10: ignored silently
        {3, 0, CRect(0, 0, 100, 30), false},
        {3, 480, CRect(0, 0, 480, 30), false},
        {3, 481, CRect(0, 0, 100, 30), true},
        {4, 273, CRect(0, 0, 100, 30), true},
        {4, 50, CRect(0, 0, 100, 50), false},
        {5, 50, CRect(0, 0, 100, 30), false},
        {3, -1, CRect(0, 0, 100, 30), true},
        {4, -5, CRect(0, 0, 100, 30), true},
        // Values whose 32-bit sum with the left edge or size would wrap.
        {1, 0xFFFFFFF0LL, CRect(0, 0, 100, 30), true},
        {3, 0xFFFFFFFFLL, CRect(0, 0, 100, 30), true},
        {2, INT64_MAX, CRect(0, 0, 100, 30), true},
        {4, INT64_MIN, CRect(0, 0, 100, 30), true},
    };
    for (const Case& c : cases) {
        // Each case starts from the same rectangle with no lines printed, so the cases do not
        // depend on their order.
        e.m_rect = CRect(0, 0, 100, 30);
        lines.clear();
        p.ApplyElementGeometry(&e, c.which, c.value);
        EXPECT_EQ(e.m_rect, c.expected) << c.which << " " << c.value;
        // The whole list is compared, so a refused value must print this one warning and nothing
        // besides.
        EXPECT_EQ(lines == QStringList{QStringLiteral("WARNING:Value is too large")}, c.warned) << c.which << " " << c.value;
    }
    // An element wider (higher) than the screen has no room to move: every
    // X (Y) is refused instead of taken through an underflowed room.
    for (const int which : {1, 2}) {
        // The room left is 480 - 500 = -20 across and 272 - 300 = -28 down, so even the small
        // value 10 has to be refused. Taken as an unsigned number, a negative room would let
        // nearly any value through.
        e.m_rect = CRect(0, 0, 500, 300);
        lines.clear();
        p.ApplyElementGeometry(&e, which, 10);
        EXPECT_EQ(e.m_rect, CRect(0, 0, 500, 300)) << which;
        EXPECT_EQ(lines, QStringList{QStringLiteral("WARNING:Value is too large")}) << which;
    }
    // An element stored right of the screen cannot grow.
    e.m_rect = CRect(500, 0, 600, 30);
    // The room from the left edge to the screen's right side is 480 - 500 = -20. A width of 20 is
    // therefore refused although it is smaller than the present 100.
    p.ApplyElementGeometry(&e, 3, 20);
    EXPECT_EQ(e.m_rect, CRect(500, 0, 600, 30));
    // A Progress Bar takes a width of 9.
    e.m_elementType = kTypeProgressBar;
    e.m_rect = CRect(0, 0, 100, 30);
    // The same width of 9 was silently ignored for the number variable in the cases above. The
    // lower bound of 10 thus depends on the element's type, which must be set before the call.
    p.ApplyElementGeometry(&e, 3, 9);
    EXPECT_EQ(e.m_rect.Width(), 9);
    p.ApplyElementGeometry(nullptr, 1, 1); // nothing
}

// A refused ID must leave the element as it was and put the old number back in the cell. A free
// one within the range is taken without a line.
TEST_F(PaneTest, IdentifierChecks)
{
    CPropertiesWnd& p = pane();
    CWorkArea page;
    page.m_strPageName = QStringLiteral("PG0000");
    // Both IDs are taken from the page's table: a goes to the element below, while b has no
    // element and serves as an ID already in use.
    const int a = page.m_elementTable.AllocateElementId(kTypeNumberVariable);
    const int b = page.m_elementTable.AllocateElementId(kTypeNumberVariable);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    auto* e = new CPageElement;
    e->m_elementType = kTypeNumberVariable;
    e->m_elementID = a;
    // ApplyElementId is given no page, so the element gets its window on the page and its place in
    // the page's list before the checks run.
    e->CreateElementWindow(&page);
    page.m_elementTable.GetElementList().append(e);
    CMFCPropertyGridProperty id(QStringLiteral("ID"), QVariant(0));
    const int limit = CProjectConfig::GetElementLimit(kTypeNumberVariable);
    // The cell already holds the new number when the check runs, as it would after a user's edit.
    // That makes the return to a below a real change.
    id.SetValue(limit);
    // The limit is a count, so the IDs run from 0 to limit - 1 and the limit itself is the first
    // number out of range.
    p.ApplyElementId(&id, e, static_cast<uint32_t>(limit));
    EXPECT_EQ(id.GetValue(), QVariant(a));
    EXPECT_EQ(lines.value(0), QStringLiteral("WARNING:ID range( 0 - %1 )").arg(limit - 1));
    lines.clear();
    // As an unsigned number -1 is 4294967295, so the test against the upper limit refuses it as
    // well.
    p.ApplyElementId(&id, e, static_cast<uint32_t>(-1));
    EXPECT_EQ(lines.size(), 1);
    lines.clear();
    // This ID is within the range but taken, which gives an error with its own text instead of the
    // range warning.
    p.ApplyElementId(&id, e, static_cast<uint32_t>(b));
    EXPECT_EQ(lines.value(0), QStringLiteral("ERROR:Setting failed! ID %1 has been existed.").arg(b));
    EXPECT_EQ(e->m_elementID, a);
    lines.clear();
    p.ApplyElementId(&id, e, 40);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(e->m_elementID, 40);
    // The page lives on the stack and is destroyed after this. The element leaves its view and the
    // page's list before it is deleted, so the list holds no pointer to freed memory.
    e->DestroyView();
    page.m_elementTable.GetElementList().removeAll(e);
    delete e;
}

TEST_F(PaneTest, VpTextsAndWidths)
{
    EXPECT_EQ(CPropertiesWnd::NormalizeVpAddressText(QString()), "None");
    EXPECT_EQ(CPropertiesWnd::NormalizeVpAddressText(QStringLiteral("None")), "None");
    // Either display form names its VP in either mode: kept as typed in
    // the hex mode, the area form would reach the module as 0x000004.
    EXPECT_EQ(CPropertiesWnd::NormalizeVpAddressText(QStringLiteral("4:0x0010")), "0x080020");
    // Blanks around the address are dropped, so a typed space does not become part of the stored
    // text.
    EXPECT_EQ(CPropertiesWnd::NormalizeVpAddressText(QStringLiteral(" 0x080010 ")), "0x080010");
    // The same two addresses are tried again in the other display mode and must give the same
    // result, since the mode concerns the display and not what is stored. TearDown sets the mode
    // back.
    theApp.m_projectManager.g_VpDisplayMode = kVpDisplayArea;
    EXPECT_EQ(CPropertiesWnd::NormalizeVpAddressText(QStringLiteral("0x080010")), "0x080010");
    EXPECT_EQ(CPropertiesWnd::NormalizeVpAddressText(QStringLiteral("4:0x0010")), "0x080020");
    setLanguage(1);
    // The translated word is accepted on input, but the fixed English one is returned for storing.
    EXPECT_EQ(CPropertiesWnd::NormalizeVpAddressText(QString::fromUtf8("无")), "None");
    // The width in bits hangs on the area, the first byte of the address. An area not known to the
    // function, no area and an empty text give 0, so a caller must be ready for a width of 0.
    const std::pair<const char*, int> widths[] = {{"None", 0}, {"0x00", 128}, {"0x01", 128}, {"0x08", 16},
                                                  {"0x02", 32}, {"0x03", 64}, {"0x04", 0}, {"", 0}};
    for (const auto& [area, width] : widths)
        EXPECT_EQ(CPropertiesWnd::GetVpWidthOfArea(QString::fromLatin1(area)), width) << area;
}

TEST_F(PaneTest, VpFillersAddEachOptionOnce)
{
    CPropertiesWnd& p = pane();
    CProjectManager& project = theApp.m_projectManager;
    // The project is shared by the tests of the program. The option counts below hold only if no
    // 16-bit VP was made before.
    ASSERT_TRUE(project.GetVpN16List().isEmpty());
    project.NewVpN16();
    project.NewVpN16();
    ASSERT_EQ(project.GetVpN16List().size(), 2);
    const QString first = project.GetVpN16List()[0]->GetName();
    CMyComboGridProperty vp(QStringLiteral("VP"), QStringLiteral("None"));
    // This option counts too: "None" and the two new VPs make the 3 expected after the filler has
    // run.
    vp.AddOption(QStringLiteral("None"));
    p.FillN16VpOptions(&vp, first);
    EXPECT_EQ(vp.GetOptionCount(), 3);
    EXPECT_EQ(vp.GetValue().toString(), first);
    const QString second = project.GetVpN16List()[1]->GetName();
    // The VP is removed from the project between two fills of the same row, so the second fill
    // meets an option that has no record any more.
    project.ReleaseVpN16(second);
    p.FillN16VpOptions(&vp, second);
    // No duplicates; a VP deleted in between stays in the list, and the
    // cell shows it, as the element still holds it.
    EXPECT_EQ(vp.GetOptionCount(), 3);
    EXPECT_TRUE(vp.HasOption(second));
    EXPECT_EQ(vp.GetValue().toString(), second);
    // A VP outside the VP areas has no record, and the cell shows it.
    p.FillN16VpOptions(&vp, QStringLiteral("0x0FFFFF"));
    EXPECT_EQ(vp.GetOptionCount(), 3);
    EXPECT_EQ(vp.GetValue().toString(), "0x0FFFFF");
    // The twelve system registers, each once.
    p.FillSystemVpOptions(&vp, QStringLiteral("0xFFFF21-Backlight"));
    // The second fill adds no option, so the count is 3 + 12 = 15. Given "None" it also leaves the
    // cell alone, which still shows the register chosen by the call before.
    p.FillSystemVpOptions(&vp, QStringLiteral("None"));
    EXPECT_EQ(vp.GetOptionCount(), 15);
    EXPECT_EQ(vp.GetValue().toString(), "0xFFFF21-Backlight");
}

// A picture file can carry a mark and a key colour in its header. The check copies them to the
// element and to the rows of the grid, and it returns 1 once the picture could be read, whether or
// not it is marked.
TEST_F(PaneTest, ImageMarkGivesTheKeyColour)
{
    CPropertiesWnd& p = pane();
    testsupport::TempFolder folder;
    // The picture folder is derived from these two project values, so they must point into the
    // temporary folder before the first path is asked for.
    theApp.m_projectManager.m_strLocation = folder.path();
    theApp.m_projectManager.m_strWorkFolderName = QStringLiteral("Demo_1.tmp");
    CMFCPropertyGridCtrl grid;
    auto* g = new CMFCPropertyGridProperty(QStringLiteral("Style"));
    // The check gets the element and the grid but not the rows, so it has to find the two
    // transparency rows in the grid by itself.
    auto* t = new CMFCPropertyGridProperty(QStringLiteral("Transparent"), QStringLiteral("False"));
    auto* c = new CMyPropertyGridColorProperty(QStringLiteral("Transparent Color"), 0);
    g->AddSubItem(t);
    g->AddSubItem(c);
    grid.AddProperty(g);
    CPageElement e;
    e.m_elementType = kTypeStaticIcon;
    e.m_strIcon = QStringLiteral("DI0001");
    EXPECT_EQ(p.CheckElementImageMark(&e, &grid), 0); // no such icon
    // An icon of the table; the header of its file as the table names it.
    CProjectManager& project = theApp.m_projectManager;
    ASSERT_TRUE(QDir().mkpath(project.GetIconsDir()));
    const QString source = folder.file(QStringLiteral("source.png"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(source));
    const int id = project.m_iconTable.AddImage(source);
    ASSERT_GE(id, 0);
    e.m_strIcon = project.m_iconTable.GetEntryNameById(id);
    const QString path = project.GetIconsDir() + project.GetIconBmpFileName(e.m_strIcon);
    // Makes sure that the entry is in the table while its file is absent, whatever AddImage wrote.
    // The result is 0, the same as for an unknown icon.
    QFile::remove(path);
    EXPECT_EQ(p.CheckElementImageMark(&e, &grid), 0); // no picture
    // A file header of 14 bytes. Byte 8 is the mark, and the colour is spread around it: red 0x10
    // in byte 9, green 0x20 in byte 6 and blue 0x30 in byte 7. The 40 zero bytes added when it is
    // written bring the file to 54 bytes.
    const QByteArray marked = testsupport::hex("42 4D 00 00 00 00 20 30 01 10 36 00 00 00");
    ASSERT_TRUE(testsupport::writeFile(path, marked + QByteArray(40, '\0')));
    EXPECT_EQ(p.CheckElementImageMark(&e, &grid), 1);
    // True is stored as -1 here and not as 1, so code that reads this field should compare it with
    // 0.
    EXPECT_EQ(e.m_bTransBkg, -1);
    EXPECT_EQ(t->GetValue().toString(), "True");
    EXPECT_EQ(e.m_BkgColor, 0x302010u); // red 0x10, green 0x20, blue 0x30
    EXPECT_EQ(c->GetColor(), 0x302010u);
    // Byte 8 zero: no mark, nothing changes.
    CPageElement plain;
    plain.m_elementType = kTypeStaticIcon;
    plain.m_strIcon = e.m_strIcon;
    QByteArray unmarked = marked;
    unmarked[8] = 0;
    // This file is just the 14 bytes of the header, and the check still returns 1. It does not
    // need the rest of the picture.
    ASSERT_TRUE(testsupport::writeFile(path, unmarked));
    EXPECT_EQ(p.CheckElementImageMark(&plain, &grid), 1);
    EXPECT_EQ(plain.m_bTransBkg, 0);
    EXPECT_EQ(plain.m_BkgColor, 0xFFFFFFu);
    QFile::remove(path);
    project.m_iconTable.RemoveAll();
}

// Elements store the English key, while the cell shows the text of the current language. Both
// directions must fit together, or a value would change simply by being shown and committed again.
TEST_F(PaneTest, KeyCallTableBothWaysInBothLanguages)
{
    static const char* const keys[] = {
        "None", "PIP Menu", "PIP Keyboard", "PIP Number Keyboard", "PIP RTC", "PIP Chinese Keyboard",
        "Keyboard Number", "Keyboard Number(PIP)", "Keyboard Password(PIP)", "Keyboard RTC(PIP)",
        "Keyboard Password", "Keyboard English", "Keyboard Chinese", "Keyboard English(PIP)", "Adjust Backlight",
        "Adjust RTC", "Slider Single", "Slider Dual", "Listing", "Listing with slider button", "VP := Value",
        "VP := VP + Value", "VP := VP - Value", "VP := VP * Value", "VP := VP / Value", "*VP := *VP XOR Value",
        "VP := VP + Value, Loop", "VP := VP - Value, Loop", "Byte0(VP) := Byte0(Value)", "Byte1(VP) := Byte0(Value)",
        "Byte2(VP) := Byte0(Value)", "Byte3(VP) := Byte0(Value)", "bit0(VP) := LSB(Value)", "bit1(VP) := LSB(Value)",
        "bit2(VP) := LSB(Value)", "bit3(VP) := LSB(Value)", "bit4(VP) := LSB(Value)", "bit5(VP) := LSB(Value)",
        "bit6(VP) := LSB(Value)", "bit7(VP) := LSB(Value)", "bitn(VP) := LSB(Value)", "BUFF := VP", "VP := BUFF",
        "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))", "VP := Concatenate(VP,Value)", "VP := DelLastChar(VP)",
        "*VP := Value,Enter", "CapLock", "Move Cursor Left", "Move Cursor Right", "Esc", "Enter"};
    ASSERT_EQ(std::size(keys), 52u);
    for (int language : {0, 1}) {
        setLanguage(language);
        // Collects the shown texts. If two keys had the same translation the set would hold fewer
        // than 52, and the way back from the text could not tell them apart.
        QSet<QString> shown;
        for (const char* k : keys) {
            const QString key = QString::fromLatin1(k);
            const QString text = CPropertiesWnd::GetCallTextFromKey(key);
            EXPECT_FALSE(text.isEmpty()) << k;
            if (language == 0) {
                EXPECT_EQ(text, key);
            }
            EXPECT_EQ(CPropertiesWnd::GetCallKeyFromText(text), key) << k << " " << language;
            shown.insert(text);
        }
        EXPECT_EQ(shown.size(), 52) << language;
        // A text outside the table falls back to the key "None" instead of being stored as it was
        // typed.
        EXPECT_EQ(CPropertiesWnd::GetCallKeyFromText(QStringLiteral("no such call")), "None");
        // Stored but never translated.
        EXPECT_EQ(CPropertiesWnd::GetCallTextFromKey(QStringLiteral("Project Selector")),
                  theApp.m_Multilingual.Grid(5));
    }
    setLanguage(1);
    // The loop above would also pass if two translations were swapped, since the way there and
    // back would still agree. These fixed pairs tie a key to its actual text.
    EXPECT_EQ(CPropertiesWnd::GetCallKeyFromText(QString::fromUtf8("PIP数字键盘")), "PIP Number Keyboard");
    EXPECT_EQ(CPropertiesWnd::GetCallTextFromKey(QStringLiteral("VP := Concatenate(VP,Value)")),
              QString::fromUtf8("VP := 连接(VP,Value)"));
}

TEST_F(PaneTest, CallGroupsOfActionCodes)
{
    // The range starts below 0 and ends above 255, so codes outside one byte are covered too. From
    // 128 to 159 each code belongs either to the VP or to the key group, with no gap between them.
    // The codes outside 1 to 13 and 128 to 159 give none.
    for (int code = -1; code <= 260; ++code) {
        int expected = KEY_CALL_NONE;
        if (code >= 1 && code <= 13)
            expected = KEY_CALL_KEYBOARD;
        else if ((code >= 128 && code <= 132) || code == 135 || code == 136 || (code >= 141 && code <= 153) ||
                 (code >= 157 && code <= 159))
            expected = KEY_CALL_VP;
        else if (code == 133 || code == 134 || (code >= 137 && code <= 140) || (code >= 154 && code <= 156))
            expected = KEY_CALL_KEY;
        EXPECT_EQ(CPropertiesWnd::GetCallGroup(code), expected) << code;
    }
    // Ties the numbers to the stored texts: the code looked up for a VP calculation must land in
    // the VP group.
    EXPECT_EQ(CPropertiesWnd::GetCallGroup(TouchActionCode(QStringLiteral("VP := VP + Value"))), KEY_CALL_VP);
}

namespace {
// The Attributes rows of a key grid, by position.
CMFCPropertyGridProperty* makeAttributes()
{
    // The tests reach these rows by index, so the order is part of the contract: 0 is the minimum,
    // 1 the maximum, 4 the input length, 5 the cursor colour and 6 the title. The caller owns the
    // returned group until it adds it to another one.
    auto* a = new CMFCPropertyGridProperty(QStringLiteral("Attributes"));
    const char* rows[] = {"Min Value", "Max Value", "r2", "r3", "Input Length", "Cursor Color", "Title Value",
                          "Input VP Return", "KB  Mode"};
    // The row types matter as well as their places: row 5 is a colour row, row 4 holds an integer
    // and the others hold text.
    for (int i = 0; i < 9; ++i)
        a->AddSubItem(i == 5 ? static_cast<CMFCPropertyGridProperty*>(
                                   new CMyPropertyGridColorProperty(QString::fromLatin1(rows[i]), 0))
                             : new CMFCPropertyGridProperty(QString::fromLatin1(rows[i]),
                                                            i == 4 ? QVariant(0) : QVariant(QString())));
    return a;
}
} // namespace

// The range comes from the width, the sign and the VP mode. In the fourth case the address is 16
// bits wide but mode 32 gives the 32-bit range, so -3000000000 is raised to -2147483647. That is
// one above the lowest 32-bit number, while the 16-bit range does start at -32768.
TEST_F(PaneTest, ClampOfMinAndMax)
{
    CPropertiesWnd& p = pane();
    std::unique_ptr<CMFCPropertyGridProperty> attributes(makeAttributes());
    CPageElement e;
    e.m_strCallKey = QStringLiteral("VP := VP + Value");
    const int code = TouchActionCode(e.m_strCallKey);
    struct Case {
        int width, mode, isSigned;
        // A minimum above the maximum is not swapped. In the second case 5 and 3 both give way to
        // the full unsigned 16-bit range, 0 to 65535.
        int64_t min, max, wantMin, wantMax;
        // Empty where the minimum was already in range: the clamp writes the cell only when it
        // changes the value, as the third and the last case show.
        const char* minText;
    } cases[] = {
        {16, 0, 1, -40000, 70000, -32768, 32767, "-32768"},
        {16, 0, 0, 5, 3, 0, 65535, "0"},
        {16, 16, 0, 10, 20, 10, 20, ""},
        {16, 32, 1, -3000000000LL, 5, -2147483647LL, 5, "-2147483647"},
        {32, 0, 0, -1, 5000000000LL, 0, 4294967295LL, "0"},
        {64, 0, 1, -1LL << 40, 1LL << 40, -1LL << 40, 1LL << 40, ""},
    };
    for (const Case& c : cases) {
        e.m_wVPMode = static_cast<uint16_t>(c.mode);
        e.m_i64MinValue = c.min;
        e.m_i64MaxValue = c.max;
        // The cell is blanked before each call, so any text found afterwards was written by the
        // clamp itself.
        attributes->GetSubItem(0)->SetValue(QString());
        p.ClampKeyValueRange(attributes.get(), &e, code, c.width, c.isSigned);
        EXPECT_EQ(e.m_i64MinValue, c.wantMin) << c.width << " " << c.min;
        EXPECT_EQ(e.m_i64MaxValue, c.wantMax) << c.width << " " << c.max;
        EXPECT_EQ(attributes->GetSubItem(0)->GetValue().toString(), QString::fromLatin1(c.minText));
    }
}

// The loader does more than fill rows. It shows and hides them by the call, and it corrects stored
// values of the element that do not suit the call.
TEST_F(PaneTest, KeyAttributesForBufferAndBitCalls)
{
    CPropertiesWnd& p = pane();
    // LoadKeyAttributes is handed just the Attributes group, yet it also changes the address and
    // data type rows. They therefore have to sit beside that group under one parent, as they are
    // built here.
    CMFCPropertyGridProperty content(QStringLiteral("Content"));
    content.AddSubItem(new CMyComboGridProperty(QStringLiteral("VP Address"), QStringLiteral("None")));
    content.AddSubItem(new CMyComboGridProperty(QStringLiteral("Compile As"), QStringLiteral("Auto")));
    content.AddSubItem(new CMyComboGridProperty(QStringLiteral("Data type"), QStringLiteral("Signed")));
    content.AddSubItem(makeAttributes());
    CMFCPropertyGridProperty* attributes = content.GetSubItem(3);
    CPageElement e;
    e.m_strCallKey = QStringLiteral("VP := Concatenate(VP,Value)");
    e.m_strAddress = QStringLiteral("0x000010");
    e.m_strTitle = QStringLiteral("abc");
    // This call works on the buffer, so the address 0x000010 set above is overwritten in the
    // element as well as in the cell, and the cell is locked. The title row takes the place of the
    // minimum.
    p.LoadKeyAttributes(attributes, TouchActionCode(e.m_strCallKey), &e, 1, 128);
    EXPECT_EQ(e.m_strAddress, "0x000000-BUFF");
    EXPECT_EQ(content.GetSubItem(0)->GetValue().toString(), "0x000000-BUFF");
    EXPECT_FALSE(content.GetSubItem(0)->IsEnabled());
    EXPECT_TRUE(attributes->GetSubItem(6)->IsVisible());
    EXPECT_EQ(attributes->GetSubItem(6)->GetValue().toString(), "abc");
    EXPECT_FALSE(attributes->GetSubItem(0)->IsVisible());
    EXPECT_FALSE(content.GetSubItem(2)->IsEnabled());

    // bitn on a 32-bit address: a stored position of 40 becomes 0; on a
    // 64-bit address it stays. The bit rows are added once and then reused.
    e.m_strCallKey = QStringLiteral("bitn(VP) := LSB(Value)");
    // The added bit rows start at this index. The count must be before + 2 in both rounds, which
    // shows that the second one reuses the rows of the first.
    const int before = attributes->GetSubItemsCount();
    // The width passed below is 32 in both rounds, so the difference comes from the address. Area
    // 0x02 has 32 bits, positions 0 to 31, and 40 is outside; area 0x03 has 64 bits, and 40 is
    // kept.
    for (const auto& [address, kept] : {std::pair{"0x020000", 0}, std::pair{"0x030000", 40}}) {
        e.m_strAddress = QString::fromLatin1(address);
        e.m_uValue = 40;
        // Set anew in each round, since the load replaces the stored "7" by "0" for this call.
        e.m_strTitle = QStringLiteral("7");
        p.LoadKeyAttributes(attributes, 159, &e, 1, 32);
        ASSERT_EQ(attributes->GetSubItemsCount(), before + 2);
        CMFCPropertyGridProperty* bit = attributes->GetSubItem(before);
        EXPECT_EQ(e.m_uValue, kept) << address;
        EXPECT_EQ(bit->GetValue(), QVariant(kept));
        EXPECT_EQ(e.m_strTitle, "0");
        EXPECT_TRUE(bit->IsVisible());
        EXPECT_FALSE(attributes->GetSubItem(6)->IsVisible());
    }
}

TEST_F(PaneTest, FontListWarnings)
{
    CPropertiesWnd& p = pane();
    CFontLibrary& fonts = theApp.m_fontLibrary;
    // Copies of the four font lists, not references. The library belongs to the application, and
    // the lists are put back from here at the end of the test.
    const auto saved = std::make_tuple(fonts.GetSystemFontList(), fonts.GetModuleFontList(), fonts.GetUserFontList(),
                                       fonts.GetExtFontList());
    fonts.GetSystemFontList().clear();
    fonts.GetModuleFontList().clear();
    fonts.GetExtFontList().clear();
    fonts.GetUserFontList().clear();
    // The one font on offer is 32 high, so no font of height 24 can be found on any screen. The
    // smaller screen prints a second line, and the one about 24 comes last on both.
    __Font_Library_Info big;
    big.name = QStringLiteral("Big32");
    big.height = 32;
    fonts.GetModuleFontList().append(big);
    fonts.GetModuleFontList().append(big); // the same name once only
    struct Case {
        int w, h, lines;
    } cases[] = {{320, 240, 2}, {800, 480, 1}};
    for (const Case& c : cases) {
        theApp.m_projectManager.m_nScreenWidth = c.w;
        theApp.m_projectManager.m_nScreenHeight = c.h;
        lines.clear();
        p.RefreshAllFontOptions();
        EXPECT_EQ(lines.size(), c.lines) << c.w;
        EXPECT_TRUE(lines.last().contains(QStringLiteral("24 height")));
    }
    // FillFontOptions refills the last "Font" row of a grid as a list.
    CMFCPropertyGridCtrl grid;
    auto* g = new CMFCPropertyGridProperty(QStringLiteral("Style"));
    auto* f1 = new CMyComboGridProperty(QStringLiteral("Font"), QString());
    auto* f2 = new CMyComboGridProperty(QStringLiteral("Label Font"), QString());
    // Switched on beforehand, so that the check below shows the filler turning it off. A font can
    // then be picked from the list but not typed in.
    f2->AllowEdit(true);
    g->AddSubItem(f1);
    g->AddSubItem(f2);
    grid.AddProperty(g);
    // The first row stays without options. The second gets "Big32" a single time although the
    // library lists it twice.
    p.FillFontOptions(&grid, 0);
    EXPECT_EQ(f1->GetOptionCount(), 0);
    EXPECT_EQ(f2->GetOptions(), QStringList{QStringLiteral("Big32")});
    EXPECT_FALSE(f2->IsAllowEdit());
    std::tie(fonts.GetSystemFontList(), fonts.GetModuleFontList(), fonts.GetUserFontList(), fonts.GetExtFontList()) =
        saved;
}

// The keyboard font of both key kinds offers the system and module fonts
// of 24 and, on the four small screens, of 16 as well; the user's fonts of
// 16 on the small screens and of 24 on the others.
TEST_F(PaneTest, KeyboardFontsFollowTheScreenAndTheFontsList)
{
    // Each expected list leaves out something that is in the library. On 480 by 272 the user's
    // font of 24 is missing, on 800 by 480 both fonts of 16 are, and Mod32 is never offered for a
    // keyboard.
    CPropertiesWnd& p = pane();
    CFontLibrary& fonts = theApp.m_fontLibrary;
    const auto saved = std::make_tuple(fonts.GetSystemFontList(), fonts.GetModuleFontList(), fonts.GetUserFontList(),
                                       fonts.GetExtFontList());
    for (CFontLibrary::FontList* list : {&fonts.GetSystemFontList(), &fonts.GetModuleFontList(),
                                         &fonts.GetUserFontList(), &fonts.GetExtFontList()})
        list->clear();
    const auto add = [](CFontLibrary::FontList& list, const char* name, int height) {
        __Font_Library_Info f;
        f.name = QString::fromLatin1(name);
        f.height = static_cast<uint16_t>(height);
        list.append(f);
    };
    add(fonts.GetModuleFontList(), "Mod16", 16);
    add(fonts.GetModuleFontList(), "Mod24", 24);
    add(fonts.GetModuleFontList(), "Mod32", 32);
    add(fonts.GetUserFontList(), "User16", 16);
    add(fonts.GetUserFontList(), "User24", 24);
    // The small screens appear in both orientations, so the rule must also accept width and height
    // exchanged.
    struct Case {
        int w, h;
        QStringList offered;
    } cases[] = {
        {480, 272, {"Mod16", "Mod24", "User16"}}, {272, 480, {"Mod16", "Mod24", "User16"}},
        {320, 240, {"Mod16", "Mod24", "User16"}}, {240, 320, {"Mod16", "Mod24", "User16"}},
        {800, 480, {"Mod24", "User24"}},          {1024, 600, {"Mod24", "User24"}},
    };
    for (const Case& c : cases) {
        theApp.m_projectManager.m_nScreenWidth = c.w;
        theApp.m_projectManager.m_nScreenHeight = c.h;
        // The lists are worked out during this call, so the new screen size has to be in the
        // project before it.
        p.RefreshAllFontOptions();
        for (CMFCPropertyGridCtrl* grid : {&p.m_wndPropListTouchKey, &p.m_wndPropListVirtualKey}) {
            // The keyboard font row is reached by position and must stand at the same place in the
            // touch key and the virtual key grid: group 3, third row, first row below it.
            CMFCPropertyGridProperty* font = grid->GetProperty(3)->GetSubItem(2)->GetSubItem(0);
            EXPECT_EQ(font->GetOptions(), c.offered) << c.w << "x" << c.h;
            EXPECT_FALSE(font->IsAllowEdit());
        }
        // The text fonts take every font.
        EXPECT_EQ(p.m_wndPropListStaticString.GetProperty(1)->GetSubItem(0)->GetOptionCount(), 5);
    }
    std::tie(fonts.GetSystemFontList(), fonts.GetModuleFontList(), fonts.GetUserFontList(), fonts.GetExtFontList()) =
        saved;
}

TEST_F(PaneTest, RegisteredSetsFollowTheBuildOrder)
{
    const CPropertySetTable& table = CPropertySetTable::Instance();
    ASSERT_NE(table.Find(108), nullptr);
    // The page grid is built once and not rebuilt when a page is shown, so pointers to its rows
    // stay usable from one page to the next.
    EXPECT_EQ(table.Find(108)->rebuild, CPropertySet::Rebuild::Never);
    // Kind 110 has no set in the table, which agrees with the dispatch test, where it shows no
    // grid.
    EXPECT_EQ(table.Find(110), nullptr);
    // Every kind of the build order has a grid.
    for (int kind : CPropertySetTable::kBuildOrder)
        EXPECT_GE(CPropertiesWnd::GridIndexOfKind(kind), 0) << kind;
    CPropertiesWnd& p = pane();
    EXPECT_TRUE(p.ArePropertyGridsBuilt());
    ASSERT_EQ(p.m_wndPropListPage.GetPropertyCount(), 3);
    EXPECT_EQ(p.m_wndPropListPage.GetProperty(1)->GetSubItem(1)->GetName(), "Background Image");
}

TEST_F(PaneTest, LanguageSwitchRelabelsAndShowsTheCurrentPageAgain)
{
    CPropertiesWnd& p = pane();
    CWorkArea page;
    page.m_strPageName = QStringLiteral("PG0002");
    p.ShowElementProperties(108, pageAsElement(page));
    EXPECT_EQ(p.m_wndPropListPage.GetProperty(2)->GetName(), "Auto Jump");
    setLanguage(1);
    // Written to the page directly, past the grid. The row can show 9 later only if the
    // relabelling also loads the page again.
    page.m_dwTime = 9;
    // Renames the rows that are already there instead of building new ones. It needs the
    // remembered kind and element to fill the values again, so the page must still exist at this
    // point.
    p.RelabelAllPropertyGrids();
    EXPECT_EQ(p.m_wndPropListPage.GetProperty(2)->GetName(), QString::fromUtf8("自动跳转"));
    EXPECT_EQ(pageRow(p, 1, 1)->GetName(), QString::fromUtf8("背景图"));
    EXPECT_EQ(pageRow(p, 0, 1)->GetName(), "ID");
    // Descriptions are not relabelled.
    EXPECT_EQ(pageRow(p, 1, 0)->GetDescription(), "Page Background Color");
    // The page was shown again: its values and the Chinese "None".
    EXPECT_EQ(pageRow(p, 2, 1)->GetValue(), QVariant(9));
    EXPECT_EQ(pageRow(p, 2, 0)->GetValue().toString(), QString::fromUtf8("无"));
}

// The name column of the pane is as wide as the user drags its divider,
// so a long Chinese name can be read whole, and stays so for every grid
// the pane shows and across a language switch.
TEST_F(PaneTest, TheNameColumnIsWidenedByItsDividerAndKeepsItsWidth)
{
    // Chosen before the pane is built and shown, because the test is about a long Chinese name
    // that the first column width cuts off.
    setLanguage(1);
    CPropertiesWnd& p = pane();
    p.resize(360, 500);
    p.show();
    CWorkArea page;
    page.m_strPageName = QStringLiteral("PG0002");
    p.ShowElementProperties(108, pageAsElement(page));
    // Lets the view finish its layout. The column and row positions read below would otherwise not
    // yet fit the window's size.
    QApplication::processEvents();
    fw::CPropertyGridView* view = p.GetGridView();
    const QString longName = QString::fromUtf8("释放的页面ID和触摸键ID");
    // The width of the text, two steps of indentation for a row inside a group, and 8 pixels to
    // spare.
    const int needed = view->fontMetrics().horizontalAdvance(longName) + 2 * view->indentation() + 8;
    // If the column were wide enough from the start, the drag would prove nothing. The next check
    // leaves more than 40 pixels to the value column, so the end of the drag lies well inside the
    // view.
    ASSERT_GT(needed, view->columnWidth(0)) << "the first width cuts the name";
    ASSERT_LT(needed, view->viewport()->width() - 40);

    // The divider is the left edge of the second column. The first column starts at 0, so letting
    // go at x = needed gives exactly that width.
    const int divider = view->columnViewportPosition(1);
    // The height of an ordinary row, so the divider is gripped between the cells of the grid.
    const int y = view->visualItemRect(view->ItemOf(pageRow(p, 0, 0))).center().y();
    testsupport::dragWithLeftButton(view->viewport(), {QPoint(divider, y), QPoint(needed, y)});
    EXPECT_EQ(view->columnWidth(0), needed);

    // The width must belong to the view and not to a grid. It is checked on the empty grid, and
    // once more after going back to the page and switching the language.
    p.ShowElementProperties(0, nullptr);
    EXPECT_EQ(view->GetGrid(), &p.m_wndPropListEmpty);
    EXPECT_EQ(view->columnWidth(0), needed);
    p.ShowElementProperties(108, pageAsElement(page));
    setLanguage(0);
    p.RelabelAllPropertyGrids();
    EXPECT_EQ(view->columnWidth(0), needed);
}

// Compares the whole grid at once, so a row that is added, lost or moved shows up here. No page is
// shown before, so the values are those the rows are built with, for example a width of 0 and not
// 480.
TEST_F(PaneTest, PageGridHasThePartsCellsInBothLanguages)
{
    struct Case {
        int language;
        QStringList layout;
    } cases[] = {
        {0,
         {"General", "  Name = Page (off)", "  ID =    (off)", "  Width = 0 (off)", "  Height = 0 (off)", "Style",
          "  Color = 210, 192, 254", "  Background Image = None [None]", "Auto Jump", "  Target = None [None]",
          "  Delay(sec) = 0"}},
        {1,
         {"一般", "  名称 = Page (off)", "  ID =    (off)", "  宽度 = 0 (off)", "  高度 = 0 (off)", "风格",
          "  颜色 = 210, 192, 254", "  背景图 = None [None]", "自动跳转", "  目标 = None [None]", "  延时(秒) = 0"}},
    };
    for (const Case& c : cases) {
        setLanguage(c.language);
        // A new pane is needed for each language, because relabelling an existing one would leave
        // its descriptions in the language it was built in.
        m_pane.reset();
        EXPECT_EQ(testsupport::GridLayout(pane().m_wndPropListPage, true), c.layout) << c.language;
    }
    // After the loop the pane is the one built in Chinese. Its delay row has a Chinese
    // description, while the one of the background picture is English in both languages.
    const CMFCPropertyGridProperty* delay = pageRow(pane(), 2, 1);
    // In the layout above, the number 0 and the text "0" would look alike, so the type of the
    // value is checked separately.
    EXPECT_EQ(delay->GetValue().metaType().id(), QMetaType::Int);
    EXPECT_EQ(delay->GetDescription(), QString::fromUtf8("页面跳转延时"));
    EXPECT_EQ(pageRow(pane(), 1, 1)->GetDescription(), "Page Background Picture");
}

} // namespace properties_pane_test

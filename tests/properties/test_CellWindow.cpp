// The property-set layer in a window of its own (not the properties pane):
// the window holds the grid and is the model of its rules; a table is
// built in the language in force, loaded, edited by the name of either
// language, clamped by its limit, and a loader's change and a later
// refresh reach the window.
#include "app/core/CCorvaneApp.h"
#include "properties/PropertyCells.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace cell_window_test {

namespace {

// A small property grid is built from one table of cells inside a test window, and each step
// between the table, the grid and the record is checked. Building makes the rows, relabelling
// names them in the current language, loading fills them from the record, and applying writes an
// edited row back. The window is both the holder of the grid and the model the cells read and
// write, and it counts the notices it receives. An edit needs the rows built and a change handler
// set before the value is committed.
enum : int { kGroup = 1, kCount, kMode, kNote };
// The table and the window must agree on this number, since GridOfKind gives no grid for another
// kind.
constexpr int kKind = 7;

struct Record {
    int count = 0;
    // Holds the code of the chosen option, 0 for Bit and 1 for Word, not its text.
    uint8_t mode = 0;
    QString note;
};

class TestWindow : public CCellWindow {
public:
    CMFCPropertyGridCtrl grid;
    Record record;
    int loaderChanges = 0;
    int refreshes = 0;

    CMFCPropertyGridCtrl* GridOfKind(int kind) override { return kind == kKind ? &grid : nullptr; }
    void NoteLoaderChange(CCellWindow* model) override
    {
        // LoadCells is given the window as its model, so the same object must come back here.
        EXPECT_EQ(model, this);
        ++loaderChanges;
    }
    // Only counts and reloads nothing, so a test can tell exactly when the refresh arrives.
    void RefreshAfterEdit() override { ++refreshes; }
};

// One helper serves the reading and the writing bindings. The casts hold only because every window
// passed in is a TestWindow that was not itself declared const.
Record& recordOf(const CCellWindow& w) { return const_cast<TestWindow&>(static_cast<const TestWindow&>(w)).record; }

const TCellSet<CCellWindow>& cells()
{
    // Built at the first call and then shared by all the tests, so a test that needs a variant has
    // to copy it.
    static const TCellSet<CCellWindow> set = [] {
        TCellSet<CCellWindow> s;
        s.kind = kKind;
        // Each row takes a different way: the count is clamped by its limit and corrected by its
        // loader, the mode is translated between option text and code, and the note has an applier
        // of its own.
        s.cells = {
            {.id = kGroup, .type = CellType::Group, .literal = "Address Mapping", .name = DialogSlot(226)},
            {.id = kCount,
             .parent = kGroup,
             .literal = "Slave ID",
             .name = DialogSlot(231),
             .value = 1,
             .spin = {true, 1, 247},
             .bind = {[](const CCellWindow& w) { return QVariant(recordOf(w).count); },
                      [](CCellWindow& w, const QVariant& v) { recordOf(w).count = v.toInt(); }},
             .limit = {CellLimit::Kind::Clamp, 1, 247},
             // A count below one is corrected when it is shown.
             .load =
                 [](TCellContext<CCellWindow>& ctx, const TCellSpec<CCellWindow>&, CMFCPropertyGridProperty* p) {
                     // Change tells the window only when the value differs: a count of 0 becomes 1
                     // and is reported, while 5 stays 5 without a notice.
                     ctx.Change(recordOf(*ctx.model).count, std::max(1, recordOf(*ctx.model).count));
                     // Read from the record again, so the row shows the corrected count and not
                     // the one it was loaded with.
                     p->SetValue(recordOf(*ctx.model).count);
                 }},
            {.id = kMode,
             .parent = kGroup,
             .type = CellType::List,
             .literal = "Read Mode(Input_1x)",
             .name = DialogSlot(247),
             .value = QStringLiteral("Bit"),
             .options = {{"Bit", DialogSlot(251), 0}, {"Word", DialogSlot(252), 1}},
             .optionsAtRelabel = OptionsAtRelabel::Texts,
             .bind = {[](const CCellWindow& w) { return QVariant(int(recordOf(w).mode)); },
                      [](CCellWindow& w, const QVariant& v) { recordOf(w).mode = static_cast<uint8_t>(v.toInt()); }},
             .map = ValueMap::OptionCode},
            {.id = kNote,
             .parent = kGroup,
             .literal = "Label",
             .name = DialogSlot(234),
             .value = QString(),
             .bind = {[](const CCellWindow& w) { return QVariant(recordOf(w).note); },
                      [](CCellWindow& w, const QVariant& v) { recordOf(w).note = v.toString(); }},
             .apply =
                 [](TCellContext<CCellWindow>& ctx, const TCellSpec<CCellWindow>&, CMFCPropertyGridProperty* p) {
                     // The stored note is in capitals while the row still holds the text as typed,
                     // which is why a later refresh is asked for.
                     recordOf(*ctx.model).note = p->GetValue().toString().toUpper();
                     ctx.ShowAgainLater();
                 }},
        };
        return s;
    }();
    return set;
}

class CellWindowTest : public ::testing::Test {
protected:
    void SetUp() override { setLanguage(0); }
    // The language belongs to the global application object, so it is put back for whatever test
    // runs next.
    void TearDown() override { setLanguage(0); }
    static void setLanguage(int language)
    {
        // The language is kept in two places; setting just one would leave the editor state and
        // the text tables in disagreement.
        theApp.m_editorState.m_nLanguage = language;
        theApp.m_Multilingual.SetLanguage(language);
    }
    void buildAndLoad()
    {
        // The order matters: rows must exist before they can be named or filled.
        BuildCells<CCellWindow>(window, cells());
        RelabelCells<CCellWindow>(window, cells());
        LoadCells<CCellWindow>(window, cells(), &window);
    }
    // An edit as the grid's editor makes it: the value committed, the
    // change handed to the applier.
    void edit(int id, const QVariant& value)
    {
        // The handler has to be in place before the commit, because it is what carries the value
        // from the row to the record.
        window.grid.SetChangeHandler([this](CMFCPropertyGridCtrl*, CMFCPropertyGridProperty* p) {
            ApplyCell<CCellWindow>(window, cells(), &window, p);
        });
        // Rows are found by cell id, so the lookup works in either language.
        window.grid.CommitValue(window.grid.FindItemByKey(id), value);
    }
    TestWindow window;
};

TEST_F(CellWindowTest, BuiltInTheLanguageInForceAndLoadedFromTheWindow)
{
    setLanguage(1);
    window.record = {5, 1, QStringLiteral("pump")};
    buildAndLoad();
    // Only the group stands at the top level; the three cells are its children and are not
    // counted.
    ASSERT_EQ(window.grid.GetPropertyCount(), 1);
    EXPECT_EQ(window.grid.GetProperty(0)->GetName(), QStringLiteral("地址映射"));
    EXPECT_EQ(window.grid.FindItemByKey(kCount)->GetName(), QStringLiteral("从机ID"));
    EXPECT_EQ(window.grid.FindItemByKey(kCount)->GetValue().toInt(), 5);
    EXPECT_EQ(window.grid.FindItemByKey(kMode)->GetValue().toString(), QStringLiteral("字"));
    EXPECT_EQ(window.grid.FindItemByKey(kNote)->GetValue().toString(), QStringLiteral("pump"));
    EXPECT_EQ(window.loaderChanges, 0);
    EXPECT_TRUE(window.grid.IsMarkModifiedProperties());
}

TEST_F(CellWindowTest, ASetCanLeaveChangedValuesPlain)
{
    // A copy, so the shared table keeps its setting for the other tests.
    TCellSet<CCellWindow> plain = cells();
    plain.marksModified = false;
    BuildCells<CCellWindow>(window, plain);
    EXPECT_FALSE(window.grid.IsMarkModifiedProperties());
    EXPECT_NE(window.grid.FindItemByKey(kNote), nullptr);
}

TEST_F(CellWindowTest, ALoaderCorrectionIsToldToTheWindowBeforeItIsMade)
{
    window.record.count = 0;
    buildAndLoad();
    // One correction gives one notice, although the loader also sets the row.
    EXPECT_EQ(window.loaderChanges, 1);
    EXPECT_EQ(window.record.count, 1);
    EXPECT_EQ(window.grid.FindItemByKey(kCount)->GetValue().toInt(), 1);
}

TEST_F(CellWindowTest, EditsAreMatchedInEitherLanguageAndClampedByTheirLimit)
{
    window.record = {3, 0, QString()};
    buildAndLoad();
    // 300 lies above the limit of 247, and both the record and the row must end at 247.
    edit(kCount, 300);
    EXPECT_EQ(window.record.count, 247);
    EXPECT_EQ(window.grid.FindItemByKey(kCount)->GetValue().toInt(), 247);

    setLanguage(1);
    // The existing rows are renamed without building or loading them again, and the option must
    // then be recognised by its Chinese text, giving code 1.
    RelabelCells<CCellWindow>(window, cells());
    edit(kMode, QStringLiteral("字"));
    EXPECT_EQ(window.record.mode, 1);
    // A text that is no option leaves the field.
    edit(kMode, QStringLiteral("Byte"));
    EXPECT_EQ(window.record.mode, 1);
}

TEST_F(CellWindowTest, AShowAgainAskedDuringAnEditRunsAfterTheNotification)
{
    buildAndLoad();
    // -1 tells a handler that never ran from one that ran and saw no refresh.
    int refreshesDuringTheEdit = -1;
    // edit() is not used here because the count must be read after the applier has finished but
    // while the notification is still running.
    window.grid.SetChangeHandler([&](CMFCPropertyGridCtrl*, CMFCPropertyGridProperty* p) {
        ApplyCell<CCellWindow>(window, cells(), &window, p);
        refreshesDuringTheEdit = window.refreshes;
    });
    window.grid.CommitValue(window.grid.FindItemByKey(kNote), QStringLiteral("valve"));
    EXPECT_EQ(window.record.note, QStringLiteral("VALVE"));
    EXPECT_EQ(refreshesDuringTheEdit, 0);
    // The refresh has run by the time CommitValue returns, and just once.
    EXPECT_EQ(window.refreshes, 1);
}

} // namespace

} // namespace cell_window_test

// The page's two dialogs from its menu: each runs on the page, and what it
// changed of the page's functions and VP values is one undo step.
#include "CanvasTesting.h"

#include "canvas/PageDataState.h"

namespace page_dialogs_test {

using namespace canvastesting;

namespace {

// Installs the two dialogs while it lives; each runs the given edit.
struct Dialogs {
    // Looked up at each run, not copied at installation, so a test may set or replace them after
    // building Dialogs; an empty one only leaves its name in ran.
    std::function<void(CWorkArea&)> functions, values;
    std::vector<QString> ran;
    Dialogs()
    {
        // The installed functions capture this, so they may only stay installed while the object
        // exists; the destructor replaces both with empty ones, which also leaves the next test
        // without dialogs.
        CWorkArea::SetPageDialogs(
            [this](CWorkArea& a) {
                ran.push_back("functions");
                if (functions)
                    functions(a);
            },
            [this](CWorkArea& a) {
                ran.push_back("values");
                if (values)
                    values(a);
            });
    }
    ~Dialogs() { CWorkArea::SetPageDialogs({}, {}); }
};

QStringList functionNames(const CWorkArea& area)
{
    QStringList names;
    for (const CPageEvent* f : area.m_elementTable.GetPageFunctions())
        names << QString::number(f->m_nEventId) + ":" + f->m_strName + ":" + f->m_strValue;
    return names;
}

QStringList valueTexts(const CWorkArea& area)
{
    QStringList texts;
    for (const CVPElement* v : area.m_vpManager.GetValues())
        texts << v->m_strVP + "=" + v->m_strValue;
    return texts;
}

CVPElement* vpValue(const QString& vp, const QString& value)
{
    auto* v = new CVPElement;
    v->m_nKind = CVPElement::kNumber32;
    v->m_strVP = vp;
    v->m_strValue = value;
    return v;
}

} // namespace

TEST(PageDialogs, TheMenuCommandsRunTheirDialogsOnThePage)
{
    Screen screen(800, 480);
    CWorkArea area;
    Dialogs dialogs;
    CWorkArea* seen = nullptr;
    dialogs.functions = [&](CWorkArea& a) { seen = &a; };
    area.OnCommand(32929);
    EXPECT_EQ(seen, &area);
    area.OnCommand(32896);
    EXPECT_EQ(dialogs.ran, (std::vector<QString>{"functions", "values"}));
    // Nothing changed: no step, no modification.
    EXPECT_EQ(area.m_repeal.CountRecords(), 0);
    EXPECT_EQ(screen.modified, 0);
}

TEST(PageDialogs, WithoutDialogsTheCommandsDoNothing)
{
    Screen screen(800, 480);
    CWorkArea area;
    // No Dialogs object exists here, so both commands find no dialog installed.
    area.OnCommand(32929);
    area.OnCommand(32896);
    EXPECT_EQ(area.m_repeal.CountRecords(), 0);
    EXPECT_EQ(screen.modified, 0);
}

TEST(PageDialogs, AllEditsOfOneDialogAreOneUndoStep)
{
    Screen screen(800, 480);
    MainWindow window;
    CWorkArea area;
    CElementTable& table = area.m_elementTable;
    // Function 0 exists before the dialog runs and belongs to no step, so Undo has to stop with it
    // in place.
    table.AddPageFunction();
    Dialogs dialogs;
    // Ids 1 and 2 are taken, 0 and 2 are edited and 1 is removed again, five edits in one run that
    // leave 0 and 2.
    dialogs.functions = [](CWorkArea& a) {
        a.m_elementTable.AddPageFunction();
        a.m_elementTable.AddPageFunction();
        a.m_elementTable.FindPageFunction(0)->m_strName = "Start";
        a.m_elementTable.FindPageFunction(2)->m_strValue = "7";
        a.m_elementTable.RemovePageFunction(1);
    };
    area.OnPageFunctions();
    const QStringList edited = {"0:Start:", "2:Function2:7"};
    ASSERT_EQ(functionNames(area), edited);
    EXPECT_EQ(area.m_repeal.CountRecords(), 1);
    EXPECT_GE(screen.modified, 1);

    area.Undo();
    EXPECT_EQ(functionNames(area), QStringList{"0:Function0:"});
    // The numbering came back too: the next function is 1 again.
    EXPECT_EQ(table.AddPageFunction(), 1);
    // Takes the probe back out, so that Redo starts from the state Undo left.
    table.RemovePageFunction(1);

    area.Redo();
    EXPECT_EQ(functionNames(area), edited);
    // Ids 0 and 2 are in use after the redo, and a new function takes the lowest free id, which is
    // 1.
    EXPECT_EQ(table.AddPageFunction(), 1) << "id 1 was given back in the redone step";
}

TEST(PageDialogs, VpValuesUndoInTheirOrder)
{
    Screen screen(800, 480);
    MainWindow window;
    CWorkArea area;
    area.m_vpManager.AddValue(vpValue("0x020000", "1"));
    area.m_vpManager.AddValue(vpValue("0x020004", "2"));
    const QStringList before = valueTexts(area);
    Dialogs dialogs;
    dialogs.values = [](CWorkArea& a) {
        a.m_vpManager.AddValue(vpValue("0x020008", ""));
        a.m_vpManager.SetValue("0x020000", "10");
        a.m_vpManager.RemoveValue("0x020004");
    };
    area.OnSetVpValue();
    // A new value goes to the front of the list and a changed one keeps its place: before is
    // 0x020004, 0x020000, and after the edit 0x020008 leads.
    const QStringList after = {"0x020008=", "0x020000=10"};
    ASSERT_EQ(valueTexts(area), after);
    area.Undo();
    EXPECT_EQ(valueTexts(area), before);
    area.Redo();
    EXPECT_EQ(valueTexts(area), after);
    // A new step after an undo drops the redo.
    area.Undo();
    // Starts from the undone state, so 0x020004 exists again and can be changed.
    dialogs.values = [](CWorkArea& a) { a.m_vpManager.SetValue("0x020004", "5"); };
    area.OnSetVpValue();
    EXPECT_EQ(area.m_repeal.CountRedoRecords(), 0);
    EXPECT_EQ(valueTexts(area), (QStringList{"0x020004=5", "0x020000=1"}));
}

TEST(PageDialogs, ElementStepsAndPageDataStepsInterleave)
{
    Screen screen(800, 480);
    MainWindow window;
    Canvas canvas;
    CWorkArea area;
    area.AttachToView(&canvas);
    CPageElement* e = addNumberedElement(area, kTypeTouchKey, CRect(10, 10, 60, 40));
    // The step is recorded before the element moves, with its old rectangle in m_rectBeforeEdit;
    // the later Undo brings back (10, 10, 60, 40).
    e->m_rectBeforeEdit = e->m_rect;
    area.m_repeal.RecordMove(e);
    e->SetPageRect(CRect(20, 20, 70, 50));
    Dialogs dialogs;
    dialogs.functions = [](CWorkArea& a) { a.m_elementTable.AddPageFunction(); };
    area.OnPageFunctions();
    ASSERT_EQ(area.m_elementTable.GetPageFunctions().size(), 1);
    area.Undo();
    EXPECT_TRUE(area.m_elementTable.GetPageFunctions().isEmpty());
    EXPECT_EQ(e->m_rect, CRect(20, 20, 70, 50)) << "the move is the step before";
    area.Undo();
    EXPECT_EQ(e->m_rect, CRect(10, 10, 60, 40));
    // The two redos run in the order of the edits, the move first and then the added function.
    area.Redo();
    area.Redo();
    EXPECT_EQ(area.m_elementTable.GetPageFunctions().size(), 1);
    EXPECT_EQ(e->m_rect, CRect(20, 20, 70, 50));
}

TEST(PageDialogs, StatesCompareByContent)
{
    CWorkArea area;
    // A snapshot by value: later edits of the area must not show in it, or the comparisons below
    // would hold the area against itself.
    const PageDataState empty = PageDataState::Of(area);
    area.m_elementTable.AddPageFunction();
    area.m_elementTable.RemovePageFunction(0);
    EXPECT_TRUE(PageDataState::Of(area) == empty) << "an id taken and given back changes nothing";
    // A value with an empty text still counts as content.
    area.m_vpManager.AddValue(vpValue("0x020000", ""));
    EXPECT_FALSE(PageDataState::Of(area) == empty);
    area.m_vpManager.SetValue("0x020000", "x");
    const PageDataState set = PageDataState::Of(area);
    area.m_vpManager.SetValue("0x020000", "y");
    EXPECT_FALSE(PageDataState::Of(area) == set);
}

} // namespace page_dialogs_test

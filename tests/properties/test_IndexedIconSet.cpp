// The Indexed Icon's property set on the model: the minimum and maximum
// within 0 to 32767 moving each other, the preview kept within them (a
// crossed pair too), the run of icons from the project or a library and its
// size, and the project's icons a fixed list after a load.
#include "IconSetTesting.h"

#include "fw/ui/DialogHook.h"

namespace indexed_icon_set_test {

using settest::Texts;

namespace {

// The number does two jobs: it is the element's type, and it is the kind that picks the pane's
// grid in show, change and the row checks.
constexpr int kIndexedIcon = 121;

// Each path is a group index and then a row index inside that group, so {2, 5} is the sixth row of
// the third group. They are macros because a braced list can stand directly as an initializer_list
// argument or table entry. In a test macro they must stay inside the parentheses of a call such as
// shown(...), since braces do not protect their comma.
#define VP_TYPE_ROW {2, 0}
#define VP_ROW {2, 1}
#define LIBRARY_ROW {2, 2}
#define LIST_ROW {2, 3}
#define CHOOSER_ROW {2, 4}
#define MIN_ROW {2, 5}
#define MAX_ROW {2, 6}
#define PREVIEW_ROW {4, 0}

class IndexedIconSet : public settest::IconSetTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the dialog hook is placed on top of it. Every box is
        // answered with OK and its text is kept in boxes, so a test can tell a refused edit from a
        // corrected one without waiting for a user.
        settest::IconSetTest::SetUp();
        fw::SetDialogHook([this](const fw::DialogRequest& r) {
            boxes << r.text;
            fw::DialogAnswer a;
            a.result = IDOK;
            return a;
        });
        indexed.m_elementType = kIndexedIcon;
        indexed.m_rect = CRect(20, 20, 30, 30);
        indexed.m_strIcon = QStringLiteral("None");
        indexed.m_strIconLibrary = QStringLiteral("None");
        indexed.m_strAddressType = QStringLiteral("VP_N16");
    }
    void TearDown() override
    {
        // The hook holds this fixture's pointer, so it has to go before the fixture does; a dialog
        // opened later would otherwise write into a destroyed boxes list.
        fw::SetDialogHook({});
        settest::IconSetTest::TearDown();
    }
    void show() { thePane().ShowElementProperties(kIndexedIcon, &indexed); }
    // Types a value into a row as a user would. It needs the grid that show() has filled, because
    // the pane must know the element the commit is meant for.
    void change(std::initializer_list<int> path, const QVariant& value)
    {
        CMFCPropertyGridProperty* p = at(kIndexedIcon, path);
        // A fatal assertion in a helper ends the helper and not the test, so after a wrong path
        // the caller goes on and its own checks fail as well.
        ASSERT_NE(p, nullptr);
        // No case types -99, so the committed value differs from the one in the row. It also wipes
        // what show() wrote: when a minimum of 40000 is refused, the 2 seen afterwards must have
        // been written back from the element.
        p->SetValue(QVariant(-99));
        thePane().GridOfKind(kIndexedIcon)->CommitValue(p, value);
    }
    CPageElement indexed;
    QStringList boxes;
};

} // namespace

TEST_F(IndexedIconSet, MinimumAndMaximumStayWithinTheRangeAndMoveEachOther)
{
    // Traced through: with 10, 20 and preview 15, a maximum of 5 drags the minimum down to 5 and
    // then the preview to 5. A maximum of 40000 is cut to 32767 without a word, while a minimum of
    // 40000 is refused, leaves all three numbers alone and shows the box.
    struct Case {
        const char* what;
        int min, max, preview;
        // The list's numbers live as long as the cases array that holds it, so the loops take each
        // case by reference; a copy that outlived the array would point at nothing.
        std::initializer_list<int> cell;
        int typed;
        int storedMin, storedMax, storedPreview;
        bool box;
    } cases[] = {
        {"max above the range", 0, 10, 5, MAX_ROW, 40000, 0, 32767, 5, false},
        {"max below the min takes it along", 10, 20, 15, MAX_ROW, 5, 5, 5, 5, false},
        {"max below the preview pulls it", 0, 100, 50, MAX_ROW, 9, 0, 9, 9, false},
        {"min below 0", 3, 10, 5, MIN_ROW, -1, 0, 10, 5, false},
        {"min above the max takes it along", 0, 10, 5, MIN_ROW, 20, 20, 20, 20, false},
        {"min above the max and the range is refused", 2, 10, 5, MIN_ROW, 40000, 2, 10, 5, true},
        {"preview above the max", 0, 10, 0, PREVIEW_ROW, 70, 0, 10, 10, false},
        {"preview below the min", 4, 10, 5, PREVIEW_ROW, 1, 4, 10, 4, false},
        // A page file may hold a minimum above its maximum: the maximum is
        // tested first.
        {"preview between a crossed range", 10, 5, 5, PREVIEW_ROW, 7, 10, 5, 5, false},
        {"preview below a crossed range", 10, 5, 5, PREVIEW_ROW, 3, 10, 5, 10, false},
        {"preview above a crossed range", 10, 5, 5, PREVIEW_ROW, 12, 10, 5, 5, false},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            indexed.m_iMinValue = c.min;
            indexed.m_iMaxValue = c.max;
            // The preview has no number field of its own: it is kept as text in m_elementName,
            // which is why it is compared as a string below.
            indexed.m_elementName = QString::number(c.preview);
            show();
            // Cleared after the show, so that the counts below cover the edit alone.
            boxes.clear();
            undo.clear();
            change(c.cell, c.typed);
            EXPECT_EQ(indexed.m_iMinValue, c.storedMin);
            EXPECT_EQ(indexed.m_iMaxValue, c.storedMax);
            EXPECT_EQ(indexed.m_elementName, QString::number(c.storedPreview));
            EXPECT_EQ(shown(kIndexedIcon, MIN_ROW), QString::number(c.storedMin));
            EXPECT_EQ(shown(kIndexedIcon, MAX_ROW), QString::number(c.storedMax));
            EXPECT_EQ(shown(kIndexedIcon, PREVIEW_ROW), QString::number(c.storedPreview));
            const QString range = Texts{"Range : 0 - 32767", "范围 : 0 - 32767"}.In(language);
            EXPECT_EQ(boxes, c.box ? QStringList{range} : QStringList());
            // One edit is one undo step, even when it moves the minimum, maximum and preview
            // together, and the refused edit leaves one step too.
            EXPECT_EQ(undo.size(), 1u);
        }
    }
}

TEST_F(IndexedIconSet, TheRunOfIconsSizesTheElement)
{
    CImagesTable& table = theApp.m_projectManager.m_iconTable;
    // Icons 3, 4 and 5 of growing sizes.
    QString first;
    // The sizes are 30 x 15, 40 x 20 and 50 x 25. All differ, so the element's rectangle tells how
    // far along the run the pane has looked.
    for (int n : {3, 4, 5}) {
        const QString name = addIcon(QSize(10 * n, 5 * n), qRgb(n, n, n), "run");
        // The entry is moved to a known id, because the run is counted by ids. The first name is
        // then asked of the table by id, as the one addIcon returned was made before the move.
        ASSERT_GE(table.SetImageId(table.GetEntryId(name), n), 0);
        if (n == 3)
            first = table.GetEntryNameById(3);
    }
    // The values 0 and 1 need two icons, so a run starting at icon 3 ends at icon 4 and the
    // element takes 40 x 20 with its corner left at 20, 20.
    indexed.m_iMinValue = 0;
    indexed.m_iMaxValue = 1;
    show();
    commit(kIndexedIcon, LIST_ROW, first);
    EXPECT_EQ(indexed.m_strIcon, first);
    EXPECT_EQ(indexed.m_strFirstIcon, first);
    EXPECT_EQ(indexed.m_rect, CRect(20, 20, 60, 40)) << "icons 3 and 4";
    // A third value brings in icon 5. Changing the range alone must size the element again,
    // although the icon itself was not picked anew.
    change(MAX_ROW, 2);
    EXPECT_EQ(indexed.m_rect, CRect(20, 20, 70, 45)) << "icons 3 to 5";
    // The width row of the first group must follow the new rectangle: 70 - 20 = 50.
    EXPECT_EQ(shown(kIndexedIcon, {0, 4}), "50");
    // A library: its chooser, typed numbers named after its icons.
    const QString library = addLibrary({7, 8}, QSize(9, 9));
    commit(kIndexedIcon, LIBRARY_ROW, library);
    EXPECT_TRUE(visible(kIndexedIcon, CHOOSER_ROW));
    EXPECT_FALSE(visible(kIndexedIcon, LIST_ROW));
    // A bare number is enough in the chooser row: 7 is padded to four digits and given the library
    // prefix, and both icon fields take the resulting name.
    commit(kIndexedIcon, CHOOSER_ROW, QStringLiteral("7"));
    EXPECT_EQ(indexed.m_strIcon, "LDI0007");
    EXPECT_EQ(indexed.m_strFirstIcon, "LDI0007");
    // "Icons" stores the literal "None".
    setLanguage(1);
    show();
    commit(kIndexedIcon, LIBRARY_ROW, QStringLiteral("Icons"));
    EXPECT_EQ(indexed.m_strIconLibrary, "None");
    EXPECT_TRUE(visible(kIndexedIcon, LIST_ROW));
}

TEST_F(IndexedIconSet, AfterALoadTheProjectsIconsAreAFixedList)
{
    const QString icon = addIcon(QSize(8, 8), qRgb(9, 9, 9), "one");
    struct Case {
        const char* model;
        bool typing; // after the load
    } cases[] = {
        {settest::kLibraryModel, false},
        // Without libraries the load leaves the list as the build made it.
        {settest::kNoLibraryModel, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        setModel(c.model);
        // The list row is shown for the project's own icons, not for a library's, so the library
        // is set to "None" before each show.
        indexed.m_strIconLibrary = QStringLiteral("None");
        indexed.m_strIcon = icon;
        show();
        // Without this the next check could pass on a hidden row that nobody can type into.
        ASSERT_TRUE(visible(kIndexedIcon, LIST_ROW));
        EXPECT_EQ(at(kIndexedIcon, LIST_ROW)->IsAllowEdit(), c.typing);
        EXPECT_EQ(shown(kIndexedIcon, LIST_ROW), icon);
    }
}

} // namespace indexed_icon_set_test

// These names are this file's own: the files compiled with it define theirs.
#undef VP_TYPE_ROW
#undef VP_ROW
#undef LIBRARY_ROW
#undef LIST_ROW
#undef CHOOSER_ROW
#undef MIN_ROW
#undef MAX_ROW
#undef PREVIEW_ROW

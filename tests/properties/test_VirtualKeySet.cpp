// The Virtual Key's property set on the model, with no widget: its grid as
// built and labelled, and a table of edits run in English and in Chinese.
#include "PropertySetTesting.h"

namespace virtual_key_set_test {

using settest::Texts;

namespace {

// This number goes into m_elementType and also picks the grid in every call on the pane, so the
// element edited and the grid read stay of one kind.
constexpr int kVirtualKey = 123;

// Gives each test a project with one 16-bit and one 32-bit VP made through NewVpN16 and NewVpN32,
// and keeps their names for use as stored addresses and expected options.
class VirtualKeySet : public settest::SetTest {
protected:
    void SetUp() override
    {
        settest::SetTest::SetUp();
        CProjectManager& project = theApp.m_projectManager;
        project.NewVpN16();
        project.NewVpN32();
        // Entry 0 is sure to be the VP just made only when the list was empty before.
        vp16 = project.GetVpN16List()[0]->GetName();
        vp32 = project.GetVpN32List()[0]->GetName();
    }
    QString vp16, vp32;
};

} // namespace

TEST_F(VirtualKeySet, TheGridHasThePartsGroupsInBothLanguages)
{
    // `head` is compared with the first lines of the layout only, `groups` with the full list of
    // headings in order.
    struct Case {
        int language;
        QStringList head;
        QStringList groups;
    } cases[] = {
        {0,
         {"General", "  Name = Virtual Key (off)", "  ID = 0", "  X = 0", "  Y = 0", "  Width = 0", "  Height = 0",
          "Condition", "  Monitor-VP = None [None]", "  Monitor-Value = 1", "Target", "  Target Page = None [None]"},
         {"General", "Condition", "Target", "Call", "Content", "Properties Control"}},
        {1,
         {"一般", "  名称 = 虚拟键 (off)", "  ID = 0", "  X = 0", "  Y = 0", "  宽度 = 0", "  高度 = 0", "条件",
          "  监视器VP = None [None]", "  监视值 = 1", "目标", "  目标页面 = None [None]"},
         {"一般", "条件", "目标", "呼叫", "内容", "属性控制"}},
    };
    for (const Case& c : cases) {
        setLanguage(c.language);
        // Dropped after the language is set, so that the lines read below do not come from a grid
        // labelled in the previous language.
        pane.reset();
        EXPECT_EQ(layout(kVirtualKey).mid(0, c.head.size()), c.head);
        QStringList groups;
        // Rows are indented and headings are not, so a leading space tells them apart. A heading
        // is cut at its first " (", and one without it stays whole.
        for (const QString& line : layout(kVirtualKey))
            if (!line.startsWith(QLatin1Char(' ')))
                groups << line.section(QStringLiteral(" ("), 0, 0);
        EXPECT_EQ(groups, c.groups);
        // The Virtual Key's own forms of the call rows.
        EXPECT_TRUE(at(kVirtualKey, {3, 1, 0})->IsAllowEdit());
        // A path counts from zero at each level: {4, 3, 2} is the fifth group, Content, its fourth
        // row, and that row's third child.
        EXPECT_EQ(shown(kVirtualKey, {4, 3, 2}), "");
        EXPECT_EQ(shown(kVirtualKey, {4, 3, 4}), "127");
        EXPECT_EQ(at(kVirtualKey, {0, 1})->GetSpinMax(), 63);
        EXPECT_EQ(at(kVirtualKey, {1, 1})->GetSpinMax(), 2147483647);
    }
}

TEST_F(VirtualKeySet, EditsInBothLanguages)
{
    // The setups are plain function pointers, so their lambdas cannot capture the fixture's
    // members; statics can be read without a capture. They are filled again on each run because
    // the fixture makes its VPs anew.
    static QString s16, s32;
    s16 = vp16;
    s32 = vp32;
    struct Case {
        const char* what;
        void (*setup)(CPageElement&);
        // An initializer_list does not own its elements. They live as long as the `cases` array
        // below, so a Case copied out of it must not outlive that array.
        std::initializer_list<int> cell;
        QVariant input; // a text of the case's language is put in by `text`
        Texts text;
        void (*check)(const CPageElement&);
        std::initializer_list<int> shownCell;
        Texts shownText;
    };
    const Case cases[] = {
        {"monitor value 0 is refused", nullptr, {1, 1}, 0, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_uPressType, 8); }, {1, 1}, {"8"}},
        {"a negative one too", nullptr, {1, 1}, -5, {}, [](const CPageElement& e) { EXPECT_EQ(e.m_uPressType, 8); },
         {1, 1}, {"8"}},
        {"the largest is taken", nullptr, {1, 1}, 2147483647, {},
         [](const CPageElement& e) { EXPECT_EQ(e.m_uPressType, 2147483647); }, {1, 1}, {"2147483647"}},
        {"monitor VP stored as chosen", nullptr, {1, 0}, {}, {"0x020000"},
         [](const CPageElement& e) { EXPECT_EQ(e.m_strVPKAddress, "0x020000"); }, {}, {}},
        {"monitor VP none", [](CPageElement& e) { e.m_strVPKAddress = QStringLiteral("0x020000"); }, {1, 0}, {},
         {"None", "无"}, [](const CPageElement& e) { EXPECT_EQ(e.m_strVPKAddress, "None"); }, {}, {}},
        {"integer digits are typed", [](CPageElement& e) { e.m_strCallKey = QStringLiteral("Keyboard Number(PIP)"); },
         {3, 1, 0}, {}, {"12"}, [](const CPageElement& e) { EXPECT_EQ(e.m_strNumberInteger, "12"); }, {}, {}},
        {"data type clamps the range",
         [](CPageElement& e) {
             // On a 16-bit VP, Unsigned spans 0 to 65535: the minimum rises from -5 to 0 and the
             // maximum drops from 70000 to 65535, in the element and in the maximum's row.
             e.m_strCallKey = QStringLiteral("VP := VP + Value");
             e.m_strAddress = s16;
             e.m_strDateFormat = QStringLiteral("Signed");
             e.m_i64MinValue = -5;
             e.m_i64MaxValue = 70000;
         },
         {4, 2}, {}, {"Unsigned", "无符号整型"},
         [](const CPageElement& e) {
             EXPECT_EQ(e.m_strDateFormat, "Unsigned");
             EXPECT_EQ(e.m_i64MinValue, 0);
             EXPECT_EQ(e.m_i64MaxValue, 65535);
         },
         {4, 3, 1}, {"65535"}},
        {"a VP change does not clamp",
         [](CPageElement& e) {
             e.m_strCallKey = QStringLiteral("VP := VP + Value");
             e.m_strAddress = s32;
             // Below even the signed 32-bit minimum of -2147483648, so any clamping to the VP's
             // range would change it.
             e.m_i64MinValue = -3000000000LL;
         },
         {4, 0}, {}, {"0x080000"}, [](const CPageElement& e) { EXPECT_EQ(e.m_i64MinValue, -3000000000LL); }, {}, {}},
        {"min value read as text", [](CPageElement& e) { e.m_strCallKey = QStringLiteral("VP := VP + Value"); },
         {4, 3, 0}, {}, {"-12"}, [](const CPageElement& e) { EXPECT_EQ(e.m_i64MinValue, -12); }, {}, {}},
        {"min value that is no number", [](CPageElement& e) { e.m_i64MinValue = 3; }, {4, 3, 0}, {}, {"abc"},
         [](const CPageElement& e) { EXPECT_EQ(e.m_i64MinValue, 3); }, {4, 3, 0}, {"3"}},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (language ? " (zh)" : " (en)"));
            // A new element for each case, so no edit carries over; the 8 set below is the value
            // that the refused monitor values must leave in place.
            CPageElement e;
            e.m_elementType = kVirtualKey;
            e.m_rect = CRect(10, 10, 60, 40);
            e.m_uPressType = 8;
            e.m_strDateFormat = QStringLiteral("Signed");
            if (c.setup)
                c.setup(e);
            thePane().ShowElementProperties(kVirtualKey, &e);
            // Cleared after the element is shown, so that only the edit below is counted.
            undo.clear();
            CMFCPropertyGridProperty* cell = at(kVirtualKey, c.cell);
            ASSERT_NE(cell, nullptr);
            const bool text = c.text.IsSet();
            // Neither placeholder equals an input of the table, so the commit always brings a
            // different value. A refused 0 must therefore also turn the cell's -99 back into 8.
            cell->SetValue(text ? QVariant(QStringLiteral("-")) : QVariant(-99));
            thePane().GridOfKind(kVirtualKey)->CommitValue(cell, text ? QVariant(c.text.In(language)) : c.input);
            c.check(e);
            // Holds for refused input too: 0, -5 and "abc" leave one undo entry each.
            EXPECT_EQ(undo.size(), 1u);
            if (c.shownCell.size() > 0) {
                EXPECT_EQ(shown(kVirtualKey, c.shownCell), c.shownText.In(language));
            }
        }
    }
}

TEST_F(VirtualKeySet, MonitorVpOffers32BitVpsFirstAndShowsTheAreaForm)
{
    CPageElement e;
    e.m_elementType = kVirtualKey;
    e.m_strVPKAddress = vp16;
    thePane().ShowElementProperties(kVirtualKey, &e);
    EXPECT_EQ(at(kVirtualKey, {1, 0})->GetOptions(), (QStringList{"None", vp32, vp16}));
    EXPECT_EQ(shown(kVirtualKey, {1, 0}), vp16);
    // In the area form: shown so, and a chosen area text stored as an address.
    theApp.m_projectManager.g_VpDisplayMode = kVpDisplayArea;
    // Shown again after the mode changes, so that the cell's text is made in the new form.
    thePane().ShowElementProperties(kVirtualKey, &e);
    EXPECT_EQ(shown(kVirtualKey, {1, 0}), VpAddressToDisplay(vp16));
    commit(kVirtualKey, {1, 0}, VpAddressToDisplay(vp32));
    // Eight characters are "0x" and six hex digits; anything after them in the VP's name is not
    // stored.
    EXPECT_EQ(e.m_strVPKAddress, vp32.left(8));
    // A VP the project no longer has shows its stored text.
    theApp.m_projectManager.g_VpDisplayMode = kVpDisplayHex;
    e.m_strVPKAddress = QStringLiteral("0x020444");
    thePane().ShowElementProperties(kVirtualKey, &e);
    EXPECT_EQ(shown(kVirtualKey, {1, 0}), "0x020444");
}

} // namespace virtual_key_set_test

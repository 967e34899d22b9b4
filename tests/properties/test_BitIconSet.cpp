// The Bit Icon's property set on the model: the bit's place kept within
// its VP, the two pictures as icons of the project or a library or as
// page-picture cut-outs, automatic transparency and the preview bit.
#include "IconSetTesting.h"

#include "properties/CMyComboGridProperty.h"

namespace bit_icon_set_test {

using settest::Texts;

namespace {

// These tests edit one in-memory page element through the properties pane and compare the
// element's fields with what the grid shows. The fixture fills the element, show() loads it into
// the grid, and an edit made at a row path ends up in the element, the message lines and the undo
// list. Where an edit changes which rows apply, the tests call show() again before they look at
// the rows. Most checks run once per language on the same element, so each pass first puts back
// the fields the previous one changed.
constexpr int kBitIcon = 125;

// Each path is the group's index, then the row's index within the group, both from zero. A hidden
// row keeps its index: a list and its chooser have separate paths although only one of them is
// visible at a time.
#define TRANSPARENT_ROW {1, 0}
#define LIBRARY_ROW {2, 0}
#define DISPLAY1_ROW {2, 1}
#define LIST1_ROW {2, 2}
#define CHOOSER1_ROW {2, 3}
#define DISPLAY0_ROW {2, 4}
#define LIST0_ROW {2, 5}
#define CHOOSER0_ROW {2, 6}
#define VP_ROW {3, 1}
#define BIT_ROW {3, 2}
#define PREVIEW_ROW {5, 0}

class BitIconSet : public settest::IconSetTest {
protected:
    void SetUp() override
    {
        settest::IconSetTest::SetUp();
        bit.m_elementType = kBitIcon;
        // At 10 by 10 the element is smaller than either project picture used below, so a resize
        // by a picture shows in the rectangle.
        bit.m_rect = CRect(50, 50, 60, 60);
        // Both fields name pictures: m_strIcon is set through LIST1_ROW and m_strTitle through
        // LIST0_ROW, so the title is no caption here.
        bit.m_strIcon = bit.m_strTitle = QStringLiteral("None");
        bit.m_strIconLibrary = QStringLiteral("None");
        bit.m_strAddressType = QStringLiteral("VP_N16");
    }
    void show() { thePane().ShowElementProperties(kBitIcon, &bit); }
    void change(std::initializer_list<int> path, const QVariant& value)
    {
        CMFCPropertyGridProperty* p = at(kBitIcon, path);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_NE(p, nullptr);
        // The row first gets a value that no case types, so the commit is a change even where the
        // row already holds the wanted value, as when 1 is typed after 7 was kept as 1.
        p->SetValue(value.metaType().id() == QMetaType::QString ? QVariant(QStringLiteral("-")) : QVariant(-99));
        thePane().GridOfKind(kBitIcon)->CommitValue(p, value);
    }
    CPageElement bit;
};

} // namespace

TEST_F(BitIconSet, TheBitIsKeptWithinItsVp)
{
    // The expected position is the typed one read unsigned and cut to the last bit of the VP: 40
    // becomes 15 at 0x080010 and 31 at 0x020010. Without an address there is no cut, but the field
    // keeps 16 bits, so -1 reads back as 0xFFFF. An empty line means that no warning may appear.
    struct Case {
        const char* address;
        int typed;
        int stored;
        Texts line;
    } cases[] = {
        {"0x080010", 40, 15, {"WARNING:Bit position range ( 0 - 15 )", "警告:Bit的位置范围为(0-15)"}},
        {"0x080010", 20, 15, {"WARNING:Bit position range ( 0 - 15 )", "警告:Bit的位置范围为(0-15)"}},
        {"0x020010", 40, 31, {"WARNING:Bit position range ( 0 - 31 )", "警告:Bit的位置范围为(0-31)"}},
        {"0x020010", 20, 20, {}},
        {"None", 40, 40, {}},
        // Read unsigned, a negative position lies beyond every VP.
        {"0x080010", -1, 15, {"WARNING:Bit position range ( 0 - 15 )", "警告:Bit的位置范围为(0-15)"}},
        {"0x020010", -1, 31, {"WARNING:Bit position range ( 0 - 31 )", "警告:Bit的位置范围为(0-31)"}},
        {"0x020010", -20, 31, {"WARNING:Bit position range ( 0 - 31 )", "警告:Bit的位置范围为(0-31)"}},
        {"None", -1, 0xFFFF, {}},
    };
    for (int language : {0, 1}) {
        setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.address) + " " + std::to_string(c.typed));
            bit.m_strAddress = QString::fromLatin1(c.address);
            // The bit starts from 0 in each case, so a result left by the case before cannot pass
            // for this one.
            bit.m_wVPMode = 0;
            show();
            // Cleared after show(), so that only what the edit itself reports and records is
            // counted.
            lines.clear();
            undo.clear();
            change(BIT_ROW, c.typed);
            EXPECT_EQ(bit.m_wVPMode, c.stored);
            EXPECT_EQ(shown(kBitIcon, BIT_ROW), QString::number(c.stored));
            EXPECT_EQ(lines, c.line.IsSet() ? QStringList{c.line.In(language)} : QStringList());
            // A corrected value is still one undo step, not one for the typing and another for the
            // correction.
            EXPECT_EQ(undo.size(), 1u);
        }
    }
    // A 16-bit VP chosen after the bit brings the bit within it.
    theApp.m_projectManager.NewVpN16();
    const QString n16 = theApp.m_projectManager.GetVpN16List()[0]->GetName();
    bit.m_strAddress = QStringLiteral("None");
    // 20 is accepted while no VP is set, so only the choice of the 16-bit VP can put it out of
    // range and bring it to 15.
    bit.m_wVPMode = 20;
    setLanguage(0);
    show();
    lines.clear();
    commit(kBitIcon, VP_ROW, n16);
    EXPECT_EQ(bit.m_strAddress, n16);
    EXPECT_EQ(bit.m_wVPMode, 15);
    EXPECT_EQ(shown(kBitIcon, BIT_ROW), "15");
    EXPECT_EQ(lines, QStringList{"WARNING:Bit position range ( 0 - 15 )"});
}

TEST_F(BitIconSet, PicturesOfTheProjectOfALibraryOrCutFromThePage)
{
    // One picture is wider and the other taller, so neither size alone gives the expected
    // rectangle: the width is max(20, 12) = 20 and the height max(10, 16) = 16, which puts the
    // right edge at 70 and the bottom at 66.
    const QString on = addIcon(QSize(20, 10), qRgb(0, 255, 0), "on");
    const QString off = addIcon(QSize(12, 16), qRgb(255, 0, 0), "off");
    const QString library = addLibrary({5}, QSize(14, 14));
    show();
    EXPECT_TRUE(visible(kBitIcon, LIST1_ROW));
    EXPECT_FALSE(visible(kBitIcon, CHOOSER1_ROW));
    commit(kBitIcon, LIST1_ROW, on);
    commit(kBitIcon, LIST0_ROW, off);
    EXPECT_EQ(bit.m_strIcon, on);
    EXPECT_EQ(bit.m_strTitle, off);
    EXPECT_EQ(bit.m_rect, CRect(50, 50, 70, 66)) << "the larger of both sizes";

    // A library: both pictures from its chooser.
    commit(kBitIcon, LIBRARY_ROW, library);
    EXPECT_EQ(bit.m_strIconLibrary, library);
    show();
    EXPECT_TRUE(visible(kBitIcon, CHOOSER1_ROW));
    EXPECT_TRUE(visible(kBitIcon, CHOOSER0_ROW));
    EXPECT_FALSE(visible(kBitIcon, LIST1_ROW));
    // The project icon chosen before does not belong to the library, so its name is dropped rather
    // than kept beside a library it is not in.
    EXPECT_EQ(bit.m_strIcon, "None") << "no icon of the library";
    commit(kBitIcon, CHOOSER1_ROW, QStringLiteral("LDI0005"));
    EXPECT_EQ(bit.m_strIcon, "LDI0005");
    // The chooser of the other picture has the same library, though only the first picture was
    // chosen from it.
    EXPECT_EQ(dynamic_cast<CDlgPropertyGrid*>(at(kBitIcon, CHOOSER0_ROW))->GetLibraryName(), library);

    // A cut-out of the page: no library, the page pictures offered.
    for (int language : {0, 1}) {
        setLanguage(language);
        // Set on the element directly, because the cut-out chosen in the first pass clears the
        // library and the second pass needs it again.
        bit.m_strIconLibrary = library;
        bit.m_nReturnFlag = 0;
        show();
        commit(kBitIcon, DISPLAY1_ROW, Texts{"Show Cropped BgImg", "显示背景图剪切区域"}.In(language));
        EXPECT_EQ(bit.m_nReturnFlag, 1);
        show();
        EXPECT_EQ(bit.m_strIconLibrary, "None");
        EXPECT_EQ(shown(kBitIcon, LIBRARY_ROW), "Icons");
        EXPECT_TRUE(visible(kBitIcon, LIST1_ROW));
        EXPECT_FALSE(visible(kBitIcon, CHOOSER1_ROW));
        auto* list = dynamic_cast<CMyComboGridProperty*>(at(kBitIcon, LIST1_ROW));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetResourceFolder(), CProjectManager::GetBkgImagesRelDir());
        // This tells most in the first pass, where the field held LDI0005; in the second it is
        // "None" already.
        EXPECT_EQ(bit.m_strIcon, "None") << "an icon is no page picture";
        // Only the picture switched to a cut-out takes the page pictures; the other list still
        // offers the project's icons.
        EXPECT_EQ(dynamic_cast<CMyComboGridProperty*>(at(kBitIcon, LIST0_ROW))->GetResourceFolder(),
                  CProjectManager::GetIconsRelDir());
    }
}

TEST_F(BitIconSet, AutomaticTransparencyAndThePreviewBit)
{
    // The fill and the corners differ in colour, so the test can tell which of them the automatic
    // choice takes.
    const QString cornered = addIcon(QSize(6, 6), qRgb(9, 9, 9), "c", qRgb(0, 0, 255));
    bit.m_strIcon = cornered;
    bit.m_rect = CRect(50, 50, 56, 56); // the picture's size, as choosing it leaves it
    for (int language : {0, 1}) {
        setLanguage(language);
        // Both fields go back to 0 so that the second language has to set them again.
        bit.m_uPressType = 0;
        bit.m_bTransBkg = 0;
        show();
        commit(kBitIcon, TRANSPARENT_ROW, Texts{"True(Auto)", "自动"}.In(language));
        EXPECT_EQ(bit.m_uPressType, 1);
        EXPECT_EQ(bit.m_bTransBkg, -1);
        // The stored colour has blue in its high byte, so qRgb(0, 0, 255) is expected as 0xFF0000.
        EXPECT_EQ(bit.m_BkgColor, 0xFF0000u) << "the corners' blue";
        show();
        // The extra parentheses are needed: the preprocessor would take the comma inside the
        // braces as the start of another macro argument.
        EXPECT_EQ(shown(kBitIcon, TRANSPARENT_ROW), (Texts{"True(Auto)", "自动"}.In(language)));
        // Typed values are held to 0 or 1: -3 gives 0 and 7 gives 1.
        for (auto [typed, kept] : {std::pair{-3, 0}, {7, 1}, {1, 1}, {0, 0}}) {
            change(PREVIEW_ROW, typed);
            EXPECT_EQ(bit.m_nPreviewValue, kept);
            // The preview bit is also written to the element's name as text, so both must change
            // together.
            EXPECT_EQ(bit.m_elementName, QString::number(kept));
        }
    }
    // A model without libraries: no library row, no choosers.
    setModel(settest::kNoLibraryModel);
    show();
    EXPECT_FALSE(visible(kBitIcon, LIBRARY_ROW));
    EXPECT_FALSE(visible(kBitIcon, CHOOSER1_ROW));
    EXPECT_FALSE(visible(kBitIcon, CHOOSER0_ROW));
    EXPECT_FALSE(visible(kBitIcon, {4, 1}));
    // The project's icon list does not depend on libraries and stays.
    EXPECT_TRUE(visible(kBitIcon, LIST0_ROW));
}

} // namespace bit_icon_set_test

// These names are this file's own: the files compiled with it define theirs.
#undef TRANSPARENT_ROW
#undef LIBRARY_ROW
#undef DISPLAY1_ROW
#undef LIST1_ROW
#undef CHOOSER1_ROW
#undef DISPLAY0_ROW
#undef LIST0_ROW
#undef CHOOSER0_ROW
#undef VP_ROW
#undef BIT_ROW
#undef PREVIEW_ROW

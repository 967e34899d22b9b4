/*
 * Checks how a page element behaves as a model object: its defaults, the captions and colours it
 * takes per type, copying with its pop-up children, and the text, rectangles, colours and picture
 * paths it derives. Most tests build an element, set its public fields, call one method and
 * compare the fields afterwards. The elements are given no project object, yet language, fonts and
 * picture folders come from the fixture's fake, so a test must set the fake before the call that
 * reads it. Where one test covers several inputs, a table or list of cases drives a single loop.
 */
#include "page/CPageElement.h"

#include "FakePageServices.h"
#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace c_page_element_test {

namespace {

// GoogleTest builds a new fixture for each test, so a cleared font list or a switched language is
// not carried over through this member.
class PageElement : public ::testing::Test {
protected:
    FakePageServices project;
};

// Sets only the type and ID; everything else keeps its constructor default. The caller owns the
// result and can hand it on as a child.
std::unique_ptr<CPageElement> element(int type, int id)
{
    auto e = std::make_unique<CPageElement>();
    e->m_elementType = type;
    e->m_elementID = id;
    return e;
}

} // namespace

TEST_F(PageElement, NewElementHasTheDefaults)
{
    CPageElement e;
    EXPECT_EQ(CPageElement::GetTypeName(e.m_elementType), "");
    EXPECT_EQ(e.m_strCaption, "");
    EXPECT_EQ(e.m_elementColor, 0x3232FFu);
    EXPECT_EQ(e.m_strCallKey, "None");
    EXPECT_EQ(e.m_strFont, "Font 51");
    EXPECT_EQ(e.m_iMaxValue, 0x7FFF);
    EXPECT_EQ(e.m_i64MaxValue, 0x7FFF);
    EXPECT_EQ(e.m_nFontSize, 24);
    EXPECT_EQ(e.m_bVisible, 1);
    for (int p : e.m_nParam)
        EXPECT_EQ(p, 0);
    // With the type still at its default there is no colour to assign, so the call must leave the
    // constructor's colour alone.
    e.InitDefaultNames();
    EXPECT_EQ(e.m_elementColor, 0x3232FFu);

    // Without font 51 in the library the font name is empty.
    project.fonts.clear();
    // A fresh element is needed because the font name is looked up during construction.
    EXPECT_EQ(CPageElement().m_strFont, "");
}

TEST_F(PageElement, DefaultNamesAndColoursPerKind)
{
    struct Case {
        int type;
        int language;
        const char* caption;
        uint32_t color;
        const char* typeName;
    };
    // A caption is the type's name in the current language, a space and the ID, so type 100 with
    // ID 3 gives "Touch Key 3". The type name stays English in both languages. Types 104 and 124
    // get a colour but an empty caption, and the unknown types 0 and 999 get neither.
    const Case cases[] = {
        {100, 0, "Touch Key 3", 0x00FFFF, "Touch Key"},
        {100, 1, "触摸键 3", 0x00FFFF, "Touch Key"},
        {118, 0, "Draw Pad 3", 0xC8640A, "DrawPad"},
        {128, 0, "Slider 3", 0x00FFFF, "TPK Slider"},
        {132, 1, "滑动翻页 3", 0x00FFFF, "TPK Drag"},
        {136, 0, "TPK_CHEN 3", 0x00FFFF, "Chinese-english Switch"},
        {135, 1, "模拟时钟 3", 0x00FFFF, "RTC Tachometer"},
        {104, 0, "", 0x0000F0, "Real Time Clock"},
        {124, 1, "", 0x640096, "Timer"},
        {120, 0, "Progress Bar 3", 0x123456, "Progress Bar"}, // keeps its colour
        {0, 0, "", 0x123456, ""},
        {999, 0, "", 0x123456, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        project.language = c.language;
        auto e = element(c.type, 3);
        // These three values are markers: an unchanged colour shows that the type has none of its
        // own, "old" must be replaced or cleared, and "kept" must survive.
        e->m_elementColor = 0x123456;
        e->m_elementName = "kept";
        e->m_strCaption = "old";
        e->InitDefaultNames();
        EXPECT_EQ(e->m_strCaption, QString::fromUtf8(c.caption));
        EXPECT_EQ(e->m_elementColor, c.color);
        EXPECT_EQ(e->m_elementName, "kept");
        EXPECT_EQ(CPageElement::GetTypeName(c.type), c.typeName);
    }
}

TEST_F(PageElement, PopUpChildrenGetFixedNames)
{
    auto title = element(113, 2);
    // Values other than the defaults, to show that the call overwrites them for a pop-up title.
    title->m_uPressType = 5;
    title->m_strAddress = "0x080000";
    title->InitDefaultNames();
    EXPECT_EQ(title->m_elementName, "PIP Title 2");
    EXPECT_EQ(title->m_uPressType, 127);
    EXPECT_EQ(title->m_strAddress, "0x000000-BUFF");
    EXPECT_EQ(title->m_elementColor, 0xEBEDC5u);
    EXPECT_EQ(title->m_strCaption, "");

    project.language = 1; // the names stay English
    auto window = element(114, 4);
    window->InitDefaultNames();
    EXPECT_EQ(window->m_elementName, "PIP Window 4");
    auto tip = element(220, 9);
    tip->InitDefaultNames();
    EXPECT_EQ(tip->m_elementName, "PIP Chinese Tip 9");
    EXPECT_EQ(CPageElement::GetTypeName(220), "");
}

TEST_F(PageElement, CloneCopiesTheModelAndTheChildren)
{
    auto key = element(100, 8);
    key->m_bPIPAlive = 1;
    key->m_rect = CRect(1, 2, 3, 4);
    key->m_nParam[25] = 77;
    key->m_i64Param1 = -5;
    // Needs more than 32 bits, so a copy that passed through an int would lose it.
    key->m_i64Param3 = 1LL << 40;
    key->m_nFontSize = 33;
    key->m_strReserved6 = "r6";
    key->m_dwZOrder = 12;
    key->m_strCaption = "Touch Key 8";
    key->m_bSelected = 1;
    key->SetPipTitle(element(113, 8));
    key->SetPipWindow(element(114, 8));
    key->SetPipTip(element(220, 8));
    key->PipWindow()->m_strTarget = "PG0003";
    key->PipTip()->m_uValue = 5;

    auto copy = key->Clone();
    EXPECT_EQ(copy->m_rect, CRect(1, 2, 3, 4));
    EXPECT_EQ(copy->m_nParam[25], 77);
    EXPECT_EQ(copy->m_i64Param1, -5);
    EXPECT_EQ(copy->m_i64Param3, 1LL << 40);
    EXPECT_EQ(copy->m_nFontSize, 33);
    EXPECT_EQ(copy->m_strReserved6, "r6");
    // Z-order, caption and selection start afresh in the clone, although the source has all three
    // set.
    EXPECT_EQ(copy->m_dwZOrder, 0);
    EXPECT_EQ(copy->m_strCaption, "");
    EXPECT_EQ(copy->m_bSelected, 0);
    // Stops the test here if a child is absent, since the lines below dereference them.
    ASSERT_TRUE(copy->PipTitle() && copy->PipWindow() && copy->PipTip());
    // The clone must own separate children; sharing them would let an edit to one element change
    // the other.
    EXPECT_NE(copy->PipWindow(), key->PipWindow());
    EXPECT_EQ(copy->PipTitle()->m_elementType, 113);
    EXPECT_EQ(copy->PipWindow()->m_strTarget, "PG0003");
    EXPECT_EQ(copy->PipTip()->m_uValue, 5);

    // The clone stores as the original does.
    CArchive b(2018941);
    copy->Serialize(b);
    // Only the z-order is not copied.
    key->m_dwZOrder = 0;
    // Both archives get the same number, so only the elements can make the bytes differ. They
    // match although caption and selection still differ, so neither of those is part of the stored
    // data.
    CArchive c(2018941);
    key->Serialize(c);
    EXPECT_EQ(b.Data(), c.Data());

    auto plain = element(100, 1);
    // Without m_bPIPAlive set, no default children are made for the clone.
    EXPECT_EQ(plain->Clone()->PipTitle(), nullptr);
}

TEST_F(PageElement, CopyFromKeepsChildrenTheSourceLacks)
{
    auto source = element(123, 1);
    // With this flag set, the copy ends up with all three children: the title from the source, the
    // window the target already had, and a new tip.
    source->m_bPIPAlive = 1;
    source->SetPipTitle(element(113, 1));
    source->PipTitle()->m_uValue = 3;

    auto target = element(123, 2);
    target->SetPipWindow(element(114, 2));
    target->PipWindow()->m_strTarget = "PG0009";
    target->CopyFrom(source.get());
    ASSERT_TRUE(target->PipTitle() && target->PipWindow() && target->PipTip());
    EXPECT_EQ(target->PipTitle()->m_uValue, 3);
    EXPECT_EQ(target->PipWindow()->m_strTarget, "PG0009");
    // A child neither has is made as the default child of its role, so the
    // copy stores a page that reads back.
    EXPECT_EQ(target->PipTip()->m_elementType, 220);
    // The new tip is numbered with the ID copied from the source, 1, not the target's earlier 2.
    EXPECT_EQ(target->PipTip()->m_elementName, "PIP Chinese Tip 1");

    // A null source changes nothing, so the ID is still the 1 from the copy above.
    target->CopyFrom(nullptr);
    EXPECT_EQ(target->m_elementID, 1);
}

TEST_F(PageElement, TimerText)
{
    CPageElement e;
    const QTime t(10, 7, 5);
    // The format is matched by case: "HH:mm:ss" gives the full time, while "hh:mm:ss" ends with
    // the seconds alone.
    for (const auto& [format, text] : {std::pair{"HH:mm:ss", "10:07:05"}, std::pair{"mm:ss", "07:05"},
                                       std::pair{"ss", "05"}, std::pair{"hh:mm:ss", "05"}}) {
        e.m_strDateFormat = format;
        e.UpdateTimerText(t);
        EXPECT_EQ(e.m_elementName, text) << format;
    }
}

TEST_F(PageElement, FitIconCenterSquare)
{
    struct Case {
        CRect in;
        const char* mask;
        CRect out;
    };
    // The shorter side sets the square and the top left corner stays put: 40 by 30 becomes an
    // offset of 29, while 31 by 50 keeps 31. A square passing 480 on the right or 272 at the
    // bottom is moved back whole, so left 470 becomes 480 - 29 = 451. Masks other than "Icon
    // Center", here "Free", leave the rectangle alone.
    const Case cases[] = {
        {CRect(0, 0, 40, 30), "Icon Center", CRect(0, 0, 29, 29)},
        {CRect(5, 6, 36, 56), "Icon Center", CRect(5, 6, 36, 37)},
        {CRect(470, 0, 510, 30), "Icon Center", CRect(451, 0, 480, 29)},
        {CRect(0, 260, 30, 300), "Icon Center", CRect(0, 243, 29, 272)},
        {CRect(0, 0, 40, 30), "Free", CRect(0, 0, 40, 30)},
    };
    for (const Case& c : cases) {
        CPageElement e;
        e.m_rect = c.in;
        e.m_strMask = c.mask;
        e.FitIconCenterSquare();
        EXPECT_EQ(e.m_rect, c.out) << c.in.left << "," << c.in.top;
    }
}

TEST(PageElementColor, ContrastColor)
{
    struct Case {
        COLORREF in;
        COLORREF out;
    };
    // The result is normally the inverse, as 0x616161 gives 0x9E9E9E. Near mid grey the inverse
    // would hardly differ (0x6E6E6E would give 0x919191), so white is used instead. The top byte
    // is dropped, so 0xAA000000 counts as black.
    for (const Case& c : {Case{0x808080, 0xFFFFFF}, Case{0x000000, 0xFFFFFF}, Case{0x00FF00, 0xFF00FF},
                          Case{0x6E6E6E, 0xFFFFFF}, Case{0x616161, 0x9E9E9E}, Case{0xAA000000u, 0xFFFFFF}}) {
        // The colour is changed in place, so the call needs a copy of the constant case.
        COLORREF color = c.in;
        EXPECT_EQ(CPageElement::ContrastColor(color), 1);
        EXPECT_EQ(color, c.out) << std::hex << c.in;
    }
}

// The pictures of a gauge and of an icon-library icon, whose files a project
// from a system whose names ignore case holds in another case: the paths
// name the files as they are.
TEST_F(PageElement, PicturePathsNameTheFilesInTheCaseTheyHave)
{
    testsupport::TempFolder dir;
    // The trailing slash matters, because file names are appended directly to the folder.
    project.iconsDir = dir.file("Resource/Icons/");
    project.iconLibraryDir = dir.file("Resource/IconLibrary/");
    ASSERT_TRUE(QDir().mkpath(project.iconsDir));
    ASSERT_TRUE(QDir().mkpath(project.iconLibraryDir + "ico001"));
    ASSERT_TRUE(testsupport::writeFile(project.iconsDir + "di0003-dial.BMP", "dial"));
    ASSERT_TRUE(testsupport::writeFile(project.iconLibraryDir + "ico001/LDI0005.BMP", "icon"));
    // The entries differ in case from the files just written, in the name here and in the
    // extension below, so joining folder and entry would not give the expected path.
    project.icons.insert("DI0003", "DI0003-dial");
    project.libraryIcons.insert("ICO0015", "LDI0005.bmp");
    EXPECT_EQ(CPageElement::GaugePicturePath("DI0003-dial"), project.iconsDir + "di0003-dial.BMP");
    CPageElement e;
    // The folder is matched without regard to case too: "ICO001" must come back as "ico001".
    EXPECT_EQ(e.IconPicturePath("LDI0005", "ICO001"), project.iconLibraryDir + "ico001/LDI0005.BMP");
}

} // namespace c_page_element_test

/*
 * Checks how CElementTable keeps the names that page elements hold in step with the project:
 * renaming them, resetting those the project lacks, and converting elements of older projects. A
 * test fills the fake project's lists, puts elements of chosen types into the table, makes one
 * table call and reads the same elements back, since the calls change them in place. The lists
 * have to be set before the validating call, which judges names against them. GoogleTest builds a
 * new fixture for each test, so no elements or project entries carry over. One test calls
 * CWorkArea directly instead of the table.
 */
#include "canvas/CElementTable.h"
#include "canvas/CWorkArea.h"

#include "../page/FakePageServices.h"

#include <gtest/gtest.h>

namespace references_test {

namespace {

class References : public ::testing::Test {
protected:
    // The list stores the raw pointer that is returned, so a test can go on setting fields after
    // the append. A test that takes an element out of the list deletes it itself.
    CPageElement* add(int type)
    {
        auto* e = new CPageElement;
        e->m_elementType = type;
        table.GetElementList().append(e);
        return e;
    }

    // Declared ahead of the table, so it is constructed first and destroyed last.
    FakePageServices project;
    CElementTable table;
};

} // namespace

TEST_F(References, RenameIcons)
{
    CPageElement* icon = add(106);
    // The match is on the name before the dash, and the whole string is replaced: "DI0003-arrow"
    // becomes "DI0007", without the suffix.
    icon->m_strIcon = "DI0003-arrow";
    CPageElement* bit = add(125);
    bit->m_strIcon = "DI0003";
    bit->m_strTitle = "DI0003";
    // Type 101 holds the same string but is not a kind whose icon is renamed, so it has to stay as
    // it is.
    CPageElement* text = add(101);
    text->m_strIcon = "DI0003";
    CPageElement* other = add(106);
    other->m_strIcon = "DI0004";
    table.RenameIconReferences("DI0003", "DI0007");
    EXPECT_EQ(icon->m_strIcon, "DI0007");
    EXPECT_EQ(bit->m_strIcon, "DI0007");
    EXPECT_EQ(bit->m_strTitle, "DI0007");
    EXPECT_EQ(text->m_strIcon, "DI0003");
    EXPECT_EQ(other->m_strIcon, "DI0004");

    // An empty old name names nothing.
    CPageElement* blank = add(125);
    blank->m_strTitle = "";
    table.RenameIconReferences("", "DI0008");
    EXPECT_EQ(blank->m_strTitle, "");
}

TEST_F(References, RenameImagesAndPages)
{
    CPageElement* key = add(100);
    key->m_strIcon = "DP0002";
    key->m_strTarget = "PG0003-Main";
    // The rename also has to reach the pop-up window the key owns. The unique_ptr is moved into
    // the key, so the window is read back through PipWindow().
    key->m_bPIPAlive = 1;
    auto window = std::make_unique<CPageElement>();
    window->m_strTarget = "PG0003";
    key->SetPipWindow(std::move(window));
    CPageElement* vkey = add(123);
    vkey->m_strTarget = "PG0003";
    // An image rename passes over type 106 even when its icon field holds the image's name.
    CPageElement* icon = add(106);
    icon->m_strIcon = "DP0002";

    table.RenameImageReferences("DP0002", "DP0005");
    EXPECT_EQ(key->m_strIcon, "DP0005");
    EXPECT_EQ(icon->m_strIcon, "DP0002");
    table.RenamePageReferences("PG0003", "PG0008");
    EXPECT_EQ(key->m_strTarget, "PG0008");
    EXPECT_EQ(key->PipWindow()->m_strTarget, "PG0008");
    EXPECT_EQ(vkey->m_strTarget, "PG0008");
}

TEST_F(References, ScreenFit)
{
    struct Case {
        CRect in;
        CRect out;
    };
    // The screen is 480 x 272 here. An axis that runs past the edge moves to 0 and keeps its
    // length, cut to the screen: 600..900 becomes 0..300, 600..1200 becomes 0..480, and 250..300
    // down becomes 0..50. The other axis is untouched, and a rectangle ending exactly at 480, 272
    // fits.
    for (const Case& c : {Case{CRect(600, 10, 900, 40), CRect(0, 10, 300, 40)},
                          Case{CRect(600, 10, 1200, 40), CRect(0, 10, 480, 40)},
                          Case{CRect(10, 250, 50, 300), CRect(10, 0, 50, 50)},
                          Case{CRect(10, 10, 480, 272), CRect(10, 10, 480, 272)}}) {
        CPageElement* e = add(107);
        e->m_rect = c.in;
        table.ValidateReferences(e);
        EXPECT_EQ(e->m_rect, c.out) << c.in.left << "," << c.in.top;
    }
    // A null element must be accepted without a crash.
    table.ValidateReferences(nullptr);
}

TEST_F(References, PastedKeyKeepsWhatTheProjectHas)
{
    project.icons = {{"DI0001", "DI0001"}};
    project.images = {{"DP0002", "DP0002"}};
    project.pages = {{"PG0001", 1}};
    project.addresses = {"0x080010"};
    struct Case {
        const char* icon;
        const char* target;
        const char* iconAfter;
        const char* targetAfter;
    };
    // A key's picture may be an icon or an image. "DP0002-sky" is found by the part before the
    // dash and keeps its suffix, while PG0004 and DI0009 are not in the project and become "None".
    for (const Case& c : {Case{"DI0001", "PG0001", "DI0001", "PG0001"}, Case{"DP0002-sky", "PG0004", "DP0002-sky", "None"},
                          Case{"DI0009", "None", "None", "None"}}) {
        CPageElement* key = add(100);
        key->m_strIcon = c.icon;
        key->m_strTarget = c.target;
        key->m_strAddress = "0x080010";
        key->m_strAddressEnableVP = "0x080020";
        table.ValidateReferences(key);
        EXPECT_EQ(key->m_strIcon, c.iconAfter);
        EXPECT_EQ(key->m_strTarget, c.targetAfter);
        EXPECT_EQ(key->m_strAddress, "0x080010");
        EXPECT_EQ(key->m_strAddressEnableVP, "None");
    }

    // Validation goes down into the pop-up children: an unknown title font falls back to "Font
    // 51", not to "None", and an unknown window target is cleared.
    CPageElement* owner = add(123);
    owner->m_bPIPAlive = 1;
    auto title = std::make_unique<CPageElement>();
    title->m_strFont = "Gone";
    owner->SetPipTitle(std::move(title));
    auto window = std::make_unique<CPageElement>();
    window->m_strTarget = "PG0007";
    owner->SetPipWindow(std::move(window));
    table.ValidateReferences(owner);
    EXPECT_EQ(owner->PipTitle()->m_strFont, "Font 51");
    EXPECT_EQ(owner->PipWindow()->m_strTarget, "None");
}

TEST_F(References, FontsAndAddressesOfTextKinds)
{
    project.fonts = {{51, "Font 51"}, {3, "6x8 ASCII (FW)"}};
    project.addresses = {"0x000010"};
    CPageElement* number = add(103);
    number->m_strFont = "Unknown";
    number->m_strAddress = "0x000010";
    // Each address field is judged by itself, so clearing this one leaves the listed m_strAddress
    // alone.
    number->m_strAddressFontVP = "0x020000";
    CPageElement* clock = add(104);
    clock->m_strFont = "6x8 ASCII (FW)";
    table.ValidateAllReferences();
    EXPECT_EQ(number->m_strFont, "Font 51");
    EXPECT_EQ(number->m_strAddress, "0x000010");
    EXPECT_EQ(number->m_strAddressFontVP, "None");
    EXPECT_EQ(clock->m_strFont, "6x8 ASCII (FW)");
}

TEST_F(References, PicturesOfIconKinds)
{
    project.icons = {{"DI0001", "DI0001"}};
    project.images = {{"DP0003", "DP0003"}};
    project.animations = {"ANI001"};
    CPageElement* stat = add(106);
    // An LDI name is kept in the icon field of type 106 although the project's icons do not list
    // it; the same name in the title field is cleared.
    stat->m_strIcon = "LDI0042";
    stat->m_strTitle = "LDI0042";
    CPageElement* tacho = add(127);
    tacho->m_strIcon = "DI0001";
    tacho->m_strTitle = "DI0002";
    CPageElement* bitIcons = add(125);
    // The two pictures of type 125 are judged separately, m_strIcon along with m_nReturnFlag and
    // m_strTitle along with m_uValue. That is why DI0001, which the project has, is still cleared
    // from both fields of bitImages below.
    bitIcons->m_nReturnFlag = 0;
    bitIcons->m_strIcon = "LDI0001";
    bitIcons->m_uValue = 1;
    bitIcons->m_strTitle = "DP0003";
    CPageElement* bitImages = add(125);
    bitImages->m_nReturnFlag = 1;
    bitImages->m_strIcon = "DI0001";
    bitImages->m_uValue = 2;
    bitImages->m_strTitle = "DI0001";
    // The allowance for LDI names does not extend to type 120.
    CPageElement* bar = add(120);
    bar->m_strIcon = "LDI0001";
    CPageElement* ani = add(105);
    ani->m_strIcon = "ANI002";
    CPageElement* ani1 = add(105);
    ani1->m_strIcon = "ANI001-walk";
    table.ValidateAllReferences();
    EXPECT_EQ(stat->m_strIcon, "LDI0042");
    EXPECT_EQ(stat->m_strTitle, "None");
    EXPECT_EQ(tacho->m_strIcon, "DI0001");
    EXPECT_EQ(tacho->m_strTitle, "None");
    EXPECT_EQ(bitIcons->m_strIcon, "LDI0001");
    EXPECT_EQ(bitIcons->m_strTitle, "DP0003");
    EXPECT_EQ(bitImages->m_strIcon, "None");
    EXPECT_EQ(bitImages->m_strTitle, "None");
    EXPECT_EQ(bar->m_strIcon, "None");
    EXPECT_EQ(ani->m_strIcon, "None");
    EXPECT_EQ(ani1->m_strIcon, "ANI001-walk");
}

TEST_F(References, PageFunctionAddresses)
{
    project.addresses = {"0x080000"};
    table.AddPageFunction();
    table.AddPageFunction();
    // The third entry is given no address and must read "None" after validation.
    table.AddPageFunction();
    table.GetPageFunctions()[0]->m_strVpAddress = "0x080000";
    table.GetPageFunctions()[1]->m_strVpAddress = "0x080002";
    table.ValidatePageFunctions();
    EXPECT_EQ(table.GetPageFunctions()[0]->m_strVpAddress, "0x080000");
    EXPECT_EQ(table.GetPageFunctions()[1]->m_strVpAddress, "None");
    EXPECT_EQ(table.GetPageFunctions()[2]->m_strVpAddress, "None");
}

TEST_F(References, DropMissingReferencesOfACopiedPage)
{
    project.pages = {{"PG0001", 1}};
    struct Case {
        uint32_t delay;
        const char* target;
        const char* after;
    };
    // The target is checked only when the delay is not zero: PG0009 is missing in the first two
    // cases, yet with delay 0 it stays.
    for (const Case& c : {Case{5, "PG0009", "None"}, Case{0, "PG0009", "PG0009"}, Case{5, "PG0001", "PG0001"}}) {
        CWorkArea area;
        area.m_strBkgImage = "DP0004";
        area.m_dwTime = c.delay;
        area.m_strTarget = c.target;
        area.DropMissingReferences();
        EXPECT_EQ(area.m_strBkgImage, "None");
        EXPECT_EQ(area.m_strTarget, c.after);
    }
}

TEST_F(References, LegacyConversions)
{
    CPageElement* text = add(101);
    CPageElement* number = add(103);
    CPageElement* clock = add(104);
    table.RefreshTextElements();
    EXPECT_EQ(text->m_strFont, "--x24 ASCII (VW)");
    EXPECT_EQ(number->m_strFont, "--x24 ASCII (VW)");
    EXPECT_EQ(clock->m_strFont, "Font 51");

    project.iconSizes = {{"DI0001", CSize(40, 20)}};
    struct Case {
        int style;
        CRect in;
        CRect out;
    };
    // The bar grows at both ends by half the 40 x 20 icon. Style 5 takes 20 off the left and adds
    // 20 to the right, 100..300 to 80..320; style 4 would give -10..490 and is cut to 0..480;
    // style 6 grows by 10 up and down; style 3 stays as it is.
    for (const Case& c : {Case{5, CRect(100, 10, 300, 30), CRect(80, 10, 320, 30)},
                          Case{4, CRect(10, 10, 470, 30), CRect(0, 10, 480, 30)},
                          Case{6, CRect(10, 100, 30, 200), CRect(10, 90, 30, 210)},
                          Case{3, CRect(10, 100, 30, 200), CRect(10, 100, 30, 200)}}) {
        CPageElement* bar = add(120);
        bar->m_uValue = c.style;
        bar->m_strIcon = "DI0001";
        bar->m_rect = c.in;
        table.FitProgressBarsToIcon();
        EXPECT_EQ(bar->m_rect, c.out) << c.style;
        // The fit runs over the whole table, so each bar is taken out before the next case.
        // Removing it before the delete keeps a dangling pointer out of the list.
        table.GetElementList().removeOne(bar);
        delete bar;
    }

    struct Tag {
        int kind;
        const char* address;
        const char* before;
        const char* after;
    };
    // The tag follows the address: VP_STR at 0x000200, VP_N16 at 0x080010, VP_N32 at 0x020000. A
    // VP_N64 at 0x020000 is kept, and type 103 is left alone even where its tag differs.
    for (const Tag& t : {Tag{118, "0x000200", "VP_N16", "VP_STR"}, Tag{118, "0x080010", "VP_STR", "VP_N16"},
                         Tag{118, "0x020000", "VP_N64", "VP_N64"}, Tag{120, "0x020000", "VP_N16", "VP_N32"},
                         Tag{125, "0x080000", "VP_N32", "VP_N16"}, Tag{121, "0x000000", "VP_N32", "VP_N32"},
                         Tag{103, "0x020000", "VP_N16", "VP_N16"}}) {
        CPageElement* e = add(t.kind);
        e->m_strAddress = t.address;
        e->m_strAddressType = t.before;
        table.NormalizeVpTypeTags();
        EXPECT_EQ(e->m_strAddressType, t.after) << t.kind << " " << t.address;
    }
}

// Keys with pop-up children of older projects get a Chinese tip; the
// conversion never swaps a child the key has for an empty element.
TEST_F(References, LegacyElementsGetAProperTip)
{
    CPageElement* tacho = add(127);
    CPageElement* fresh = add(100);
    // The new tip takes over this ID and carries it in its name, "PIP Chinese Tip 4".
    fresh->m_elementID = 4;
    fresh->m_bPIPAlive = 1;
    CPageElement* kept = add(123);
    kept->m_bPIPAlive = 1;
    auto tip = std::make_unique<CPageElement>();
    tip->m_elementType = 220;
    tip->m_uValue = 5;
    // Taken before the move, which leaves the object at the same address, so the later comparison
    // shows that the very same tip is still there.
    CPageElement* tipBefore = tip.get();
    kept->SetPipTip(std::move(tip));
    // Without m_bPIPAlive set, a key gets no tip.
    CPageElement* plain = add(100);

    table.ConvertLegacyElements();
    EXPECT_EQ(tacho->m_wVPMode, 4);
    ASSERT_TRUE(fresh->PipTip());
    EXPECT_EQ(fresh->PipTip()->m_elementType, 220);
    EXPECT_EQ(fresh->PipTip()->m_elementID, 4);
    EXPECT_EQ(fresh->PipTip()->m_elementName, "PIP Chinese Tip 4");
    EXPECT_EQ(kept->PipTip(), tipBefore);
    EXPECT_EQ(kept->PipTip()->m_uValue, 5);
    EXPECT_EQ(plain->PipTip(), nullptr);
}

// A project without a font library answers no font: it cannot judge a
// font name, so a pasted page keeps its fonts (a blank name is no font).
TEST_F(References, FontsTheProjectCannotJudgeAreKept)
{
    // The fake project starts with fonts of its own, so the list has to be emptied to reach this
    // case.
    project.fonts.clear();
    CPageElement* text = add(102);
    text->m_strFont = "24x24 GB2312 (VW)";
    CPageElement* key = add(100);
    key->m_bPIPAlive = 1;
    auto title = std::make_unique<CPageElement>();
    title->m_strFont = "Own Font";
    key->SetPipTitle(std::move(title));
    table.ValidateAllReferences();
    EXPECT_EQ(text->m_strFont, "24x24 GB2312 (VW)");
    EXPECT_EQ(key->PipTitle()->m_strFont, "Own Font");
}

} // namespace references_test

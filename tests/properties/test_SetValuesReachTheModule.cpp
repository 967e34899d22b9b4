// What a user sets in the properties pane reaches the module as set: the
// element is edited through its grid on a page of a new project, the page
// is compiled, and the record in "PAGES.BIN" is read back by the
// independent decoder.
#include "PropertySetTesting.h"

#include "build/CPageRecordBuilder.h"
#include "canvas/CWorkArea.h"
#include "fonts/maker/CFontLibrary.h"

#include "../build/PagesBinDecoder.h"
#include "../project/ProjectFolderSupport.h"
#include "TestSupport.h"

#include <memory>
#include <tuple>

namespace set_values_reach_the_module_test {

namespace {

constexpr int kTouchKey = 100;
constexpr int kDecimalIcon = 122;

class SetValuesReachTheModule : public settest::SetTest {
protected:
    void SetUp() override
    {
        settest::SetTest::SetUp();
        CFontLibrary& fonts = theApp.m_fontLibrary;
        saved = std::make_tuple(fonts.GetSystemFontList(), fonts.GetModuleFontList(), fonts.GetUserFontList(),
                                fonts.GetExtFontList());
        keyboards = p.m_keyboards;
    }
    void TearDown() override
    {
        CFontLibrary& fonts = theApp.m_fontLibrary;
        std::tie(fonts.GetSystemFontList(), fonts.GetModuleFontList(), fonts.GetUserFontList(),
                 fonts.GetExtFontList()) = saved;
        pane.reset();
        area.reset();
        p.DeleteWorkingCopy();
        p.Reset();
        p.m_keyboards = keyboards;
        settest::SetTest::TearDown();
    }
    // A new project of the screen, its pane built as New leaves it.
    void newProject(int width, int height, const char* model)
    {
        ASSERT_TRUE(MakeNewProject(p, tmp.path(), "Demo", width, height));
        p.m_config.m_strDeviceModel = QString::fromLatin1(model);
        thePane();
    }
    // An element on a page of its own (which owns it).
    CPageElement& add(int kind, CRect rect)
    {
        area = std::make_unique<CWorkArea>();
        area->ResetPage();
        auto* e = new CPageElement;
        e->m_elementType = kind;
        e->m_rect = rect;
        area->m_elementTable.GetElementList().append(e);
        return *e;
    }
    // A choice among the cell's options (it must offer it).
    void choose(int kind, std::initializer_list<int> path, const QString& option)
    {
        CMFCPropertyGridProperty* cell = at(kind, path);
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(cell->HasOption(option)) << option.toStdString();
        commit(kind, path, option);
    }
    // The page compiled as page 2, its records read back.
    pagesbin::File compile()
    {
        CPageRecordBuilder builder;
        builder.BuildPage(area.get(), 2);
        EXPECT_EQ(builder.WritePagesBin(p.GetModuleOutputDir()), 1);
        const pagesbin::File f = pagesbin::decode(testsupport::readFile(p.GetModuleOutputDir() + "PAGES.BIN"));
        EXPECT_TRUE(f.ok) << f.error.toStdString();
        return f;
    }
    static const pagesbin::Record* recordOf(const pagesbin::File& f, uint16_t type)
    {
        for (const pagesbin::Record& r : f.records)
            if (r.type() == type)
                return &r;
        return nullptr;
    }
    static void addFont(CFontLibrary::FontList& list, int id, const char* name, int height)
    {
        __Font_Library_Info f;
        f.id = static_cast<uint16_t>(id);
        f.name = QString::fromLatin1(name);
        f.width = static_cast<uint16_t>(height / 2);
        f.height = static_cast<uint16_t>(height);
        list.append(f);
    }

    testsupport::TempFolder tmp;
    CProjectManager& p = theApp.m_projectManager;
    std::unique_ptr<CWorkArea> area;
    std::tuple<CFontLibrary::FontList, CFontLibrary::FontList, CFontLibrary::FontList, CFontLibrary::FontList> saved;
    std::array<BuiltInKeyboard, kKeyboardCount> keyboards;
};

} // namespace

// A Decimal Icon on a 32-bit VP compiled as 16 bits and made transparent
// (by the "Transparent" row or by its key colour): the record carries the
// width set, the key colour and the transparency.
TEST_F(SetValuesReachTheModule, ADecimalIconCompiledAsI16AndTransparent)
{
    newProject(800, 480, "LM800x480-01");
    p.NewVpN32();
    const QString vp = p.GetVpN32List().last()->GetName();
    struct Case {
        const char* what;
        std::initializer_list<int> cell;
        QVariant value;
        uint colour; // the key colour before
    } cases[] = {
        {"the Transparent row", {1, 0}, QStringLiteral("True"), 0x0000FF},
        {"a key colour", {1, 1}, QVariant::fromValue<uint>(0x0000FF), 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPageElement& decimal = add(kDecimalIcon, CRect(20, 30, 80, 50));
        decimal.m_strAddressType = QStringLiteral("VP_N32");
        decimal.m_strIcon = decimal.m_strIconLibrary = QStringLiteral("None");
        decimal.m_BkgColor = c.colour;
        decimal.m_bTransBkg = 0;
        thePane().ShowElementProperties(kDecimalIcon, &decimal);
        choose(kDecimalIcon, {3, 1}, vp);
        choose(kDecimalIcon, {4, 0}, QStringLiteral("I16"));
        commit(kDecimalIcon, c.cell, c.value);
        const pagesbin::File f = compile();
        const pagesbin::Record* r = recordOf(f, PRT_DECIMAL_ICON);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->u32(28), 0x020000u) << "the VP";
        EXPECT_EQ(r->u16(32), 0x001F) << "red as BGR565";
        EXPECT_EQ(r->u16(34), 1) << "transparent";
        EXPECT_EQ(r->u8(48), 16) << "compiled as 16 bits, not by the VP's area";
        EXPECT_EQ(decimal.m_wVPMode, 16);
    }
}

// A VP typed into the grid outside the VP areas (in none, or off its
// area's step): the record carries it as typed, and the grid shown again
// shows it, in the area form only where that form names the same VP.
TEST_F(SetValuesReachTheModule, ATypedVpOutsideTheAreasReachesTheModuleAndIsShownAgain)
{
    newProject(800, 480, "LM800x480-01");
    p.NewVpN16();
    struct Case {
        int mode;
        const char* typed;
        uint32_t vp;
        const char* shownAgain;
    } cases[] = {
        {kVpDisplayHex, "0x999998", 0x999998, "0x999998"},  {kVpDisplayArea, "0x999998", 0x999998, "0x999998"},
        {kVpDisplayHex, "0x08FFFF", 0x08FFFF, "0x08FFFF"},  {kVpDisplayArea, "0x08FFFF", 0x08FFFF, "0x08FFFF"},
        {kVpDisplayHex, "0x05E000", 0x05E000, "0x05E000"},  {kVpDisplayArea, "0x05E000", 0x05E000, "2:0xF000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.typed);
        p.g_VpDisplayMode = c.mode;
        CPageElement& decimal = add(kDecimalIcon, CRect(20, 30, 80, 50));
        decimal.m_strAddressType = QStringLiteral("VP_N16");
        decimal.m_strIcon = decimal.m_strIconLibrary = QStringLiteral("None");
        thePane().ShowElementProperties(kDecimalIcon, &decimal);
        commit(kDecimalIcon, {3, 1}, QString::fromLatin1(c.typed));

        const pagesbin::File f = compile();
        const pagesbin::Record* r = recordOf(f, PRT_DECIMAL_ICON);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->u32(28), c.vp) << "the VP as typed";

        CPageElement other;
        other.m_elementType = kDecimalIcon;
        other.m_strAddressType = QStringLiteral("VP_N16");
        thePane().ShowElementProperties(kDecimalIcon, &other);
        EXPECT_EQ(shown(kDecimalIcon, {3, 1}), "None");
        thePane().ShowElementProperties(kDecimalIcon, &decimal);
        EXPECT_EQ(shown(kDecimalIcon, {3, 1}), c.shownAgain) << "the VP the element holds";
        EXPECT_EQ(decimal.m_strAddress, VpHexText(c.vp)) << "the show changes nothing";
    }
}

// A key calling the number keyboard on a 480 x 272 screen, given one of
// the keyboard fonts the grid offers there (a user font of 16): the
// keyboard's title record carries that font and the colour, the key's
// record the VP.
TEST_F(SetValuesReachTheModule, AKeyboardFontOfASmallScreen)
{
    newProject(480, 272, "LM480x272-01");
    p.RebuildKeyboards();
    CFontLibrary& fonts = theApp.m_fontLibrary;
    for (CFontLibrary::FontList* list : {&fonts.GetSystemFontList(), &fonts.GetModuleFontList(),
                                         &fonts.GetUserFontList(), &fonts.GetExtFontList()})
        list->clear();
    addFont(fonts.GetModuleFontList(), 40, "Mod24", 24);
    addFont(fonts.GetUserFontList(), 41, "User16", 16);
    addFont(fonts.GetUserFontList(), 42, "User24", 24);
    thePane().RefreshAllFontOptions();
    thePane().OnRebuildOptionLists(0, 0);
    p.NewVpN16();
    const QString vp = p.GetVpN16List().last()->GetName();

    CPageElement& key = add(kTouchKey, CRect(10, 10, 110, 60));
    key.m_strDateFormat = QStringLiteral("Signed");
    thePane().ShowElementProperties(kTouchKey, &key);
    choose(kTouchKey, {3, 0}, QStringLiteral("Keyboard Number(PIP)"));
    EXPECT_FALSE(at(kTouchKey, {3, 2, 0})->HasOption(QStringLiteral("User24"))) << "a user font of 24";
    choose(kTouchKey, {3, 2, 0}, QStringLiteral("User16"));
    commit(kTouchKey, {3, 2, 1}, QVariant::fromValue<uint>(0x0000FF));
    choose(kTouchKey, {3, 1, 0}, QStringLiteral("3"));
    choose(kTouchKey, {3, 1, 1}, QStringLiteral("1"));
    choose(kTouchKey, {4, 0}, vp);
    EXPECT_EQ(key.m_strFont, "User16");

    const pagesbin::File f = compile();
    const pagesbin::Record* title = recordOf(f, PRT_PIP_NUMBER_TITLE);
    const pagesbin::Record* touch = recordOf(f, PRT_TOUCH_KEY);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(touch, nullptr);
    EXPECT_EQ(title->u8(33), 41) << "the font set";
    EXPECT_EQ(title->u16(46), 0xF800) << "red as RGB565";
    EXPECT_EQ(touch->u32(28), uint32_t(p.GetVpN16List().last()->GetAddress()));
    EXPECT_EQ(key.m_strNumberInteger, "3");
    EXPECT_EQ(key.m_strNumberDecimal, "1");
}

} // namespace set_values_reach_the_module_test

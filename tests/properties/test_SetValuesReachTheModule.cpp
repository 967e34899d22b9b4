// What a user sets in the properties pane reaches the module as set: the
// element is edited through its grid on a page of a new project, the page
// is compiled, and the record in "PAGES.BIN" is read back by the
// independent decoder.
#include "PropertySetTesting.h"

#include "build/CPageRecordBuilder.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "fonts/maker/CFontLibrary.h"
#include "project/CDeviceModelTable.h"
#include "properties/IconCells.h"

#include "../build/PagesBinDecoder.h"
#include "../project/ProjectFolderSupport.h"
#include "TestSupport.h"

#include <QLineEdit>

#include <memory>
#include <tuple>

namespace set_values_reach_the_module_test {

namespace {

constexpr int kTouchKey = 100;

struct VpRow;
// A VP text and the VP it names; 0: it names none.
struct TypedVp {
    const char* typed;
    uint32_t vp;
};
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
    QStringList typeIntoVpRows(const std::vector<const VpRow*>& rows, const std::vector<TypedVp>& texts, int* edits);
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

namespace {

// The VP rows of every kind's grid: where the row is, the element field it
// sets, and the record type and offset that carry that field in
// "PAGES.BIN". `area` is the kind of VP the row names.
struct VpRow {
    const char* what;
    int kind;
    std::initializer_list<int> cell;
    QString CPageElement::*field;
    uint16_t record;
    int at;
    VpKind area = VpKind::Number16;
    // The element as it is before the edit: its style field, its mode
    // field, its value field and its VP type.
    struct Before {
        uint16_t style = 0;
        int pressType = 0;
        int value = 0;
        const char* type = "VP_N16";
    } before = {};
};
constexpr VpKind N16 = VpKind::Number16;

using E = CPageElement;

const VpRow kVpRows[] = {
    {"Touch Key address", 100, {4, 0}, &E::m_strAddress, 0xE002, 28},
    {"Touch Key enable", 100, {6, 0}, &E::m_strAddressEnableVP, 0xE002, 128},
    {"String Variable address", 101, {3, 1}, &E::m_strAddress, 0xE003, 28, VpKind::String, {0, 0, 0, "VP_STR"}},
    {"String Variable enable", 101, {4, 0}, &E::m_strAddressEnableVP, 0xE003, 48},
    {"String Variable font", 101, {4, 1}, &E::m_strAddressFontVP, 0xE003, 52},
    {"String Variable colour", 101, {4, 2}, &E::m_strAddressFg1VP, 0xE003, 56},
    {"String Variable background", 101, {4, 3}, &E::m_strAddressBgVP, 0xE003, 60},
    {"String Variable transparency", 101, {4, 4}, &E::m_strAddressTspVP, 0xE003, 64},
    {"String Variable scroll cycle", 101, {4, 5}, &E::m_strAddressAniVP, 0xE003, 80, N16, {0, 0, 1}},
    {"Static String enable", 102, {4, 0}, &E::m_strAddressEnableVP, 0xE007, 164},
    {"Static String font", 102, {4, 1}, &E::m_strAddressFontVP, 0xE007, 168},
    {"Static String colour", 102, {4, 2}, &E::m_strAddressFg1VP, 0xE007, 172},
    {"Static String background", 102, {4, 3}, &E::m_strAddressBgVP, 0xE007, 176},
    {"Static String transparency", 102, {4, 4}, &E::m_strAddressTspVP, 0xE007, 180},
    {"Number Variable address", 103, {3, 1}, &E::m_strAddress, 0xE004, 28},
    {"Number Variable enable", 103, {5, 0}, &E::m_strAddressEnableVP, 0xE004, 64},
    {"Number Variable font", 103, {5, 1}, &E::m_strAddressFontVP, 0xE004, 68},
    {"Number Variable colour", 103, {5, 2}, &E::m_strAddressFg1VP, 0xE004, 72},
    {"Number Variable background", 103, {5, 3}, &E::m_strAddressBgVP, 0xE004, 76},
    {"Number Variable transparency", 103, {5, 4}, &E::m_strAddressTspVP, 0xE004, 80},
    {"Number Variable decimal digits", 103, {5, 5}, &E::m_strAddressAniVP, 0xE004, 92},
    {"Real Time Clock enable", 104, {3, 0}, &E::m_strAddressEnableVP, 0xE005, 36},
    {"Real Time Clock font", 104, {3, 1}, &E::m_strAddressFontVP, 0xE005, 40},
    {"Real Time Clock colour", 104, {3, 2}, &E::m_strAddressFg1VP, 0xE005, 44},
    {"Real Time Clock background", 104, {3, 3}, &E::m_strAddressBgVP, 0xE005, 48},
    {"Real Time Clock transparency", 104, {3, 4}, &E::m_strAddressTspVP, 0xE005, 52},
    {"Animation enable", 105, {4, 0}, &E::m_strAddressEnableVP, 0xE006, 40},
    {"Animation frame", 105, {4, 1}, &E::m_strAddressAniVP, 0xE006, 52},
    {"Animation key colour", 105, {4, 2}, &E::m_strAddressBgVP, 0xE006, 44},
    {"Animation transparency", 105, {4, 3}, &E::m_strAddressTspVP, 0xE006, 48},
    {"Static Icon enable", 106, {3, 0}, &E::m_strAddressEnableVP, 0xE008, 36},
    {"Static Icon icon pack", 106, {3, 1}, &E::m_strIconPackVP, 0xE008, 56},
    {"Static Icon icon", 106, {3, 2}, &E::m_strAddressICON0VP, 0xE008, 48},
    {"Static Icon key colour", 106, {3, 3}, &E::m_strAddressBgVP, 0xE008, 40},
    {"Static Icon transparency", 106, {3, 4}, &E::m_strAddressTspVP, 0xE008, 44},
    {"Bitmap area", 107, {2, 0}, &E::m_strAddress, 0xE009, 28, VpKind::Bitmap},
    {"Bitmap enable", 107, {3, 0}, &E::m_strAddressEnableVP, 0xE009, 40},
    {"Bitmap colour", 107, {3, 1}, &E::m_strAddressFg1VP, 0xE009, 44},
    {"Bitmap background", 107, {3, 2}, &E::m_strAddressBgVP, 0xE009, 48},
    {"Bitmap show type", 107, {3, 3}, &E::m_strAddressTspVP, 0xE009, 52},
    {"Graph array", 109, {3, 0}, &E::m_strAddress, 0xE00A, 28, VpKind::Graph},
    {"Graph enable", 109, {4, 0}, &E::m_strAddressEnableVP, 0xE00A, 48},
    {"Graph colour", 109, {4, 1}, &E::m_strAddressFg1VP, 0xE00A, 52},
    {"Graph Y min", 109, {4, 2}, &E::m_strAddressYminVP, 0xE00A, 60},
    {"Graph Y max", 109, {4, 3}, &E::m_strAddressYmaxVP, 0xE00A, 56},
    {"Graph ruler 1", 109, {4, 4}, &E::m_strAddressRule1VP, 0xE00A, 64},
    {"Graph ruler 2", 109, {4, 5}, &E::m_strAddressRule2VP, 0xE00A, 68},
    {"Draw Pad address", 118, {1, 1}, &E::m_strAddress, 0xE015, 28},
    {"Draw Pad enable", 118, {2, 0}, &E::m_strAddressEnableVP, 0xE015, 52},
    {"Progress Bar address", 120, {2, 1}, &E::m_strAddress, 0xE00B, 28},
    {"Progress Bar enable", 120, {3, 0}, &E::m_strAddressEnableVP, 0xE00B, 68},
    {"Progress Bar colour 1", 120, {3, 1}, &E::m_strAddressFg1VP, 0xE00B, 72},
    {"Progress Bar colour 2", 120, {3, 2}, &E::m_strAddressFg2VP, 0xE00B, 76},
    {"Progress Bar icon", 120, {3, 3}, &E::m_strAddressICON0VP, 0xE00B, 88},
    {"Progress Bar key colour", 120, {3, 4}, &E::m_strAddressBgVP, 0xE00B, 80},
    {"Progress Bar transparency", 120, {3, 5}, &E::m_strAddressTspVP, 0xE00B, 84},
    {"Indexed Icon address", 121, {2, 1}, &E::m_strAddress, 0xE00C, 28},
    {"Indexed Icon enable", 121, {3, 0}, &E::m_strAddressEnableVP, 0xE00C, 52},
    {"Indexed Icon icon pack", 121, {3, 1}, &E::m_strIconPackVP, 0xE00C, 72},
    {"Indexed Icon icon", 121, {3, 2}, &E::m_strAddressICON0VP, 0xE00C, 64},
    {"Indexed Icon key colour", 121, {3, 3}, &E::m_strAddressBgVP, 0xE00C, 56},
    {"Indexed Icon transparency", 121, {3, 4}, &E::m_strAddressTspVP, 0xE00C, 60},
    {"Decimal Icon address", 122, {3, 1}, &E::m_strAddress, 0xE00D, 28},
    {"Decimal Icon location pointer", 122, {4, 1}, &E::m_strMask, 0xE00D, 52},
    {"Decimal Icon enable", 122, {5, 0}, &E::m_strAddressEnableVP, 0xE00D, 64},
    {"Decimal Icon icon pack", 122, {5, 1}, &E::m_strIconPackVP, 0xE00D, 88},
    {"Decimal Icon icon", 122, {5, 2}, &E::m_strAddressICON0VP, 0xE00D, 76},
    {"Decimal Icon key colour", 122, {5, 3}, &E::m_strAddressBgVP, 0xE00D, 68},
    {"Decimal Icon transparency", 122, {5, 4}, &E::m_strAddressTspVP, 0xE00D, 72},
    {"Decimal Icon decimal digits", 122, {5, 5}, &E::m_strAddressAniVP, 0xE00D, 80},
    {"Virtual Key monitored VP", 123, {1, 0}, &E::m_strVPKAddress, 0xE00F, 108},
    {"Virtual Key address", 123, {4, 0}, &E::m_strAddress, 0xE00F, 112},
    {"Virtual Key enable", 123, {5, 0}, &E::m_strAddressEnableVP, 0xE00F, 136},
    {"Timer address", 124, {3, 0}, &E::m_strAddress, 0xE004, 28, VpKind::Number32},
    {"Timer enable", 124, {4, 0}, &E::m_strAddressEnableVP, 0xE004, 64},
    {"Timer font", 124, {4, 1}, &E::m_strAddressFontVP, 0xE004, 68},
    {"Timer colour", 124, {4, 2}, &E::m_strAddressFg1VP, 0xE004, 72},
    {"Timer background", 124, {4, 3}, &E::m_strAddressBgVP, 0xE004, 76},
    {"Timer transparency", 124, {4, 4}, &E::m_strAddressTspVP, 0xE004, 80},
    {"Bit Icon address", 125, {3, 1}, &E::m_strAddress, 0xE010, 28},
    {"Bit Icon enable", 125, {4, 0}, &E::m_strAddressEnableVP, 0xE010, 48},
    {"Bit Icon icon pack", 125, {4, 1}, &E::m_strIconPackVP, 0xE010, 72},
    {"Bit Icon icon 1", 125, {4, 2}, &E::m_strAddressICON1VP, 0xE010, 64},
    {"Bit Icon icon 0", 125, {4, 3}, &E::m_strAddressICON0VP, 0xE010, 60},
    {"Bit Icon key colour", 125, {4, 4}, &E::m_strAddressBgVP, 0xE010, 52},
    {"Bit Icon transparency", 125, {4, 5}, &E::m_strAddressTspVP, 0xE010, 56},
    {"QR Code address", 126, {3, 1}, &E::m_strAddress, 0xE011, 28},
    {"QR Code enable", 126, {4, 0}, &E::m_strAddressEnableVP, 0xE011, 40},
    {"Tachometer hand address", 127, {5, 1}, &E::m_strAddress, 0xE020, 32},
    {"Tachometer hand enable", 127, {6, 0}, &E::m_strAddressEnableVP, 0xE020, 40},
    {"Tachometer hand base colour", 127, {6, 1}, &E::m_strAddressBgVP, 0xE020, 140},
    {"Tachometer hand type", 127, {6, 2}, &E::m_strAddressFg1VP, 0xE020, 112},
    {"Tachometer hand colour", 127, {6, 3}, &E::m_strAddressICON0VP, 0xE020, 120},
    {"Tachometer hand centre colour", 127, {6, 4}, &E::m_strAddressFg2VP, 0xE020, 116},
    {"Tachometer hand major marks", 127, {6, 5}, &E::m_strAddressICON1VP, 0xE020, 124},
    {"Tachometer hand minor marks", 127, {6, 6}, &E::m_strAddressAniVP, 0xE020, 128},
    {"Tachometer hand labels", 127, {6, 7}, &E::m_strAddressFontVP, 0xE020, 132},
    {"Tachometer donut address", 127, {5, 1}, &E::m_strAddress, 0xE020, 32, N16, {1}},
    {"Tachometer donut enable", 127, {6, 0}, &E::m_strAddressEnableVP, 0xE020, 40, N16, {1}},
    {"Tachometer donut colours", 127, {6, 1}, &E::m_strAddressFg1VP, 0xE020, 144, N16, {1}},
    {"Tachometer icon address", 127, {4, 1}, &E::m_strAddress, 0xE020, 32, N16, {2}},
    {"Tachometer icon enable", 127, {5, 0}, &E::m_strAddressEnableVP, 0xE020, 40, N16, {2}},
    {"Tachometer icon transparency", 127, {5, 1}, &E::m_strAddressTspVP, 0xE020, 84, N16, {2}},
    {"Tachometer icon key colour", 127, {5, 2}, &E::m_strAddressBgVP, 0xE020, 88, N16, {2}},
    {"Tachometer icon icon", 127, {5, 3}, &E::m_strAddressICON0VP, 0xE020, 92, N16, {2}},
    {"Tachometer icon (3) address", 127, {4, 1}, &E::m_strAddress, 0xE020, 32, N16, {3}},
    {"Tachometer frames address", 127, {5, 1}, &E::m_strAddress, 0xE00C, 28, N16, {4}},
    {"Tachometer frames enable", 127, {6, 0}, &E::m_strAddressEnableVP, 0xE00C, 52, N16, {4}},
    {"TPK Slider address", 128, {2, 1}, &E::m_strAddress, 0xE018, 36},
    {"TPK Slider enable", 128, {4, 0}, &E::m_strAddressEnableVP, 0xE018, 28},
    {"TPK Slider status", 128, {4, 1}, &E::m_strAddressTspVP, 0xE018, 32},
    {"TPK Ring address", 129, {2, 1}, &E::m_strAddress, 0xE019, 36},
    {"TPK Ring enable", 129, {4, 0}, &E::m_strAddressEnableVP, 0xE019, 28},
    {"TPK Ring status", 129, {4, 1}, &E::m_strAddressTspVP, 0xE019, 32},
    {"TPK Repeat address", 130, {3, 1}, &E::m_strAddress, 0xE01A, 36},
    {"TPK Repeat enable", 130, {5, 0}, &E::m_strAddressEnableVP, 0xE01A, 28},
    {"TPK Repeat status", 130, {5, 1}, &E::m_strAddressTspVP, 0xE01A, 32},
    {"TPK Toggle address", 131, {2, 1}, &E::m_strAddress, 0xE01B, 36},
    {"TPK Toggle enable", 131, {4, 0}, &E::m_strAddressEnableVP, 0xE01B, 28},
    {"TPK Toggle status", 131, {4, 1}, &E::m_strAddressTspVP, 0xE01B, 32},
    {"TPK Drag enable", 132, {4, 0}, &E::m_strAddressEnableVP, 0xE01C, 20},
    {"TPK Slider(2) address", 133, {2, 1}, &E::m_strAddress, 0xE01E, 28},
    {"TPK Slider(2) enable", 133, {4, 0}, &E::m_strAddressEnableVP, 0xE01E, 20},
    {"TPK Slider(2) status", 133, {4, 1}, &E::m_strAddressTspVP, 0xE01E, 24},
    {"TPK Ring(2) address", 134, {2, 1}, &E::m_strAddress, 0xE01D, 28},
    {"TPK Ring(2) enable", 134, {4, 0}, &E::m_strAddressEnableVP, 0xE01D, 20},
    {"TPK Ring(2) status", 134, {4, 1}, &E::m_strAddressTspVP, 0xE01D, 24},
    {"RTC Tachometer enable", 135, {4, 0}, &E::m_strAddressEnableVP, 0xE01F, 24},
    {"RTC Tachometer transparency", 135, {4, 1}, &E::m_strAddressTspVP, 0xE01F, 32},
    {"RTC Tachometer background", 135, {4, 2}, &E::m_strAddressBgVP, 0xE01F, 36},
    {"RTC Tachometer hands type", 135, {4, 3}, &E::m_strAddressICON0VP, 0xE01F, 68},
    {"RTC Tachometer hour hand", 135, {4, 4}, &E::m_strAddressICON1VP, 0xE01F, 72},
    {"RTC Tachometer minute hand", 135, {4, 5}, &E::m_strAddressFg1VP, 0xE01F, 76},
    {"RTC Tachometer second hand", 135, {4, 6}, &E::m_strAddressFg2VP, 0xE01F, 80},
    {"RTC Tachometer centre mark", 135, {4, 7}, &E::m_strAddressAniVP, 0xE01F, 84},
    {"RTC Tachometer lines", 135, {4, 8}, &E::m_strAddressYminVP, 0xE01F, 88},
    {"RTC Tachometer major marks", 135, {4, 9}, &E::m_strAddressYmaxVP, 0xE01F, 92},
    {"RTC Tachometer minor marks", 135, {4, 10}, &E::m_strAddressRule1VP, 0xE01F, 96},
    {"RTC Tachometer font colour", 135, {4, 11}, &E::m_strAddressRule2VP, 0xE01F, 100},
    {"RTC Tachometer picture enable", 135, {3, 0}, &E::m_strAddressEnableVP, 0xE01F, 24, N16, {0, 1}},
    {"RTC Tachometer picture transparency", 135, {3, 1}, &E::m_strAddressTspVP, 0xE01F, 32, N16, {0, 1}},
    {"RTC Tachometer picture key colour", 135, {3, 2}, &E::m_strAddressBgVP, 0xE01F, 36, N16, {0, 1}},
    {"RTC Tachometer hour icon", 135, {3, 3}, &E::m_strAddressICON0VP, 0xE01F, 60, N16, {0, 1}},
    {"RTC Tachometer minute icon", 135, {3, 4}, &E::m_strAddressICON1VP, 0xE01F, 64, N16, {0, 1}},
    {"RTC Tachometer second icon", 135, {3, 5}, &E::m_strAddressAniVP, 0xE01F, 68, N16, {0, 1}},
};

// The VPs of a kind's area typed in a test: one on the step of the area,
// one off it (in the bitmap area, whose step is 1, one its area form
// cannot name: the form counts two addresses).
uint32_t onStep(VpKind area)
{
    switch (area) {
    case VpKind::String: return 0x000100;
    case VpKind::Number32: return 0x020010;
    case VpKind::Number64: return 0x030010;
    case VpKind::Bitmap: return 0x040010;
    case VpKind::Graph: return 0x060010;
    case VpKind::Number16: break;
    }
    return 0x080010;
}

} // namespace

// A VP typed into any VP row of any kind that the VP table has no record
// of: in no area, inside an area, off its area's step; in both address
// display modes and both languages. The element keeps it, the record
// carries it, and the grid shown again shows that VP: typed again as shown,
// it names the same VP.
TEST_F(SetValuesReachTheModule, EveryVpRowShowsTheVpItHoldsAgain)
{
    // The one model that has the rows of icon packs and of decimal digits.
    newProject(480, 272, "LM480x272-12");
    ASSERT_TRUE(ModelHasIconLibraries());
    ASSERT_TRUE(CDeviceModelTable::IsSingleListedModel(p.m_config.m_strDeviceModel));
    int edits = 0;
    QStringList wrong;
    for (const VpRow& row : kVpRows) {
        const uint32_t first = onStep(row.area);
        for (int language : {0, 1})
            for (int mode : {kVpDisplayHex, kVpDisplayArea})
                for (uint32_t vp : {0x9A0010u, first, first + 1}) {
                    const QString where = QString::asprintf("%s, language %d, mode %d, VP 0x%06X: ", row.what,
                                                            language, mode, vp);
                    setLanguage(language);
                    p.g_VpDisplayMode = mode;
                    const QString held = VpHexText(vp);
                    const QString areaForm = VpAddressToDisplay(held);
                    // What the user types and sees again: the area form
                    // where it names the VP.
                    const QString typed = mode == kVpDisplayArea && VpDisplayToAddress(areaForm) == held ? areaForm : held;
                    const auto holds = [&held](const QString& text) { return text.left(8).toUpper() == held.toUpper(); };

                    const auto prepare = [&row](CPageElement& e) {
                        e.m_wVPMode = row.before.style;
                        e.m_uPressType = row.before.pressType;
                        e.m_uValue = row.before.value;
                        e.m_strAddressType = QString::fromLatin1(row.before.type);
                        e.m_strIcon = e.m_strTitle = e.m_strIconLibrary = QStringLiteral("None");
                    };
                    CPageElement& e = add(row.kind, CRect(20, 30, 120, 130));
                    prepare(e);
                    thePane().ShowElementProperties(row.kind, &e);
                    commit(row.kind, row.cell, typed);
                    ++edits;
                    if (!holds(e.*row.field))
                        wrong << where + "typed " + typed + ", the element holds " + e.*row.field;

                    const pagesbin::File f = compile();
                    const pagesbin::Record* r = recordOf(f, row.record);
                    if (!r || r->u32(row.at) != vp)
                        wrong << where + QString::asprintf("the record carries 0x%06X", r ? r->u32(row.at) : 0u);

                    CPageElement other;
                    other.m_elementType = row.kind;
                    prepare(other);
                    thePane().ShowElementProperties(row.kind, &other);
                    thePane().ShowElementProperties(row.kind, &e);
                    const QString shownAgain = shown(row.kind, row.cell);
                    if (shownAgain != typed)
                        wrong << where + "shown again as " + shownAgain;
                    // Typed again as shown, it is the same VP.
                    commit(row.kind, row.cell, QString::fromUtf8(language ? "无" : "None"));
                    commit(row.kind, row.cell, shownAgain);
                    if (!holds(e.*row.field))
                        wrong << where + "typed again as shown, the element holds " + e.*row.field;
                }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << edits << " edits:\n"
                                 << wrong.join('\n').toStdString();
    EXPECT_EQ(edits, int(std::size(kVpRows)) * 12);
}

// Each text typed and pasted into each row, in both address display modes,
// the edit ended with Enter; what went wrong, and the count of edits. The
// element held 0x080020 before each edit; a refused text must leave it so
// with one line, and the record in "PAGES.BIN" carries the VP the row shows.
QStringList SetValuesReachTheModule::typeIntoVpRows(const std::vector<const VpRow*>& rows,
                                                    const std::vector<TypedVp>& texts, int* edits)
{
    const QString refusal = QStringLiteral(
        "WARNING:The text \"%1\" names no VP and is not taken: a VP is written as 0x and six hexadecimal digits "
        "(0x080010) or in its area form (4:0x0008); the element keeps its VP");
    const uint32_t held = 0x080020;
    QStringList wrong;
    for (const VpRow* row : rows) {
        for (int mode : {kVpDisplayHex, kVpDisplayArea})
            for (const TypedVp& t : texts)
                for (bool paste : {false, true}) {
                    const QString typed = QString::fromUtf8(t.typed);
                    // A line end comes with a paste only.
                    if (!paste && typed.endsWith(u'\n'))
                        continue;
                    const QString where = QString::asprintf("%s, mode %d, %s \"%s\": ", row->what, mode,
                                                            paste ? "pasted" : "typed", t.typed);
                    p.g_VpDisplayMode = mode;
                    CPageElement& e = add(row->kind, CRect(20, 30, 120, 130));
                    e.m_wVPMode = row->before.style;
                    e.m_uPressType = row->before.pressType;
                    e.m_uValue = row->before.value;
                    e.m_strAddressType = QString::fromLatin1(row->before.type);
                    e.m_strIcon = e.m_strTitle = e.m_strIconLibrary = QStringLiteral("None");
                    e.*row->field = VpHexText(held);
                    thePane().ShowElementProperties(row->kind, &e);
                    CMFCPropertyGridProperty* cell = at(row->kind, row->cell);
                    if (!cell) {
                        wrong << where + "no cell";
                        continue;
                    }
                    // A row that offers only its list (the decimal digits
                    // of a Number Variable) takes no typed text.
                    if (!cell->IsAllowEdit())
                        continue;
                    fw::CPropertyGridView view;
                    QWidget* editor = openEditor(view, row->kind, cell);
                    QWidget* box = editor;
                    while (box && box->focusProxy())
                        box = box->focusProxy();
                    auto* edit = qobject_cast<QLineEdit*>(box);
                    if (!edit) {
                        wrong << where + "no line to type into";
                        view.SetGrid(nullptr);
                        continue;
                    }
                    lines.clear();
                    testsupport::enterText(edit, typed, paste);
                    settest::EndEdit(edit, settest::Ending::Enter);
                    settest::CloseEditor(view);
                    ++*edits;
                    const uint32_t vp = t.vp ? t.vp : held;
                    const QString hex = VpHexText(vp);
                    if ((e.*row->field).left(8).compare(hex, Qt::CaseInsensitive) != 0)
                        wrong << where + "the element holds " + e.*row->field;
                    const QString shownNow = cell->FormatProperty();
                    if (shownNow != CPropertiesWnd::ShownVpText(hex))
                        wrong << where + "the row shows " + shownNow;
                    if (lines.count(refusal.arg(typed.trimmed())) != (t.vp == 0 ? 1 : 0))
                        wrong << where + "lines: " + lines.join(" | ");
                    view.SetGrid(nullptr);
                    // The module gets the VP the row shows.
                    const QString named = shownNow.startsWith(QLatin1String("0x")) ? shownNow
                                                                                  : VpDisplayToAddress(shownNow);
                    const pagesbin::File f = compile();
                    const pagesbin::Record* r = recordOf(f, row->record);
                    if (!r || r->u32(row->at) != uint32_t(named.left(8).mid(2).toUInt(nullptr, 16)))
                        wrong << where + QString::asprintf("the record carries 0x%06X", r ? r->u32(row->at) : 0u);
                }
    }
    return wrong;
}

// A VP typed or pasted into every VP row as people type it, in both
// address display modes: spaces around it are trimmed, either display form
// names its VP in either mode, and a text that names no VP is refused with
// one line while the row shows the VP the element holds. The record in
// "PAGES.BIN" carries the VP the row shows.
TEST_F(SetValuesReachTheModule, AVpTypedAsPeopleTypeItIsTheVpItNamesOrRefused)
{
    newProject(480, 272, "LM480x272-12");
    const std::vector<TypedVp> texts = {
        {"12", 0},           {"080010", 0},     {" 0x080010 ", 0x080010}, {"4:0x0008", 0x080010},
        {"0x080010", 0x080010}, {"abc", 0},     {"0x80010", 0},           {"  4:0x0008", 0x080010},
        {"0X080010", 0x080010}, {"4:0x0008x", 0},
    };
    std::vector<const VpRow*> rows;
    for (const VpRow& row : kVpRows)
        rows.push_back(&row);
    int edits = 0;
    const QStringList wrong = typeIntoVpRows(rows, texts, &edits);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << edits << " edits:\n"
                                 << wrong.join('\n').toStdString();
    EXPECT_GE(edits, (int(std::size(kVpRows)) - 1) * 2 * int(texts.size()) * 2);
}

// A VP in a Chinese input method's full-width forms, or pasted with its
// line end, is the VP it shows, in the first VP row of every element kind;
// an area number past the end of its area ("1:0x8000") names no VP and is
// refused with the one line, never taken as the first VP of the next area.
TEST_F(SetValuesReachTheModule, AVpInFullWidthFormsOrPastItsAreaIsTheVpItShowsOrRefused)
{
    newProject(480, 272, "LM480x272-12");
    const std::vector<TypedVp> texts = {
        {"０ｘ０８００１０", 0x080010}, {"０Ｘ０８００１Ａ", 0x08001A}, {"４：０ｘ０００８", 0x080010},
        {"４:0x０００８", 0x080010},    {"\u3000０ｘ０８００１０", 0x080010}, {"0x080010\n", 0x080010},
        {" 4:0x0008\r\n", 0x080010},   {"０ｘ０８００１Ｇ", 0},  {"1:0x8000", 0},
        {"6:0x8000", 0},              {"4:0x8000", 0},        {"4:0xFFFF", 0},
        {"1:0x0001", 0x020002},       {"4:0x7FFF", 0x08FFFE},
    };
    std::vector<const VpRow*> rows;
    for (const VpRow& row : kVpRows)
        if (rows.empty() || rows.back()->kind != row.kind)
            rows.push_back(&row);
    int edits = 0;
    const QStringList wrong = typeIntoVpRows(rows, texts, &edits);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << edits << " edits:\n"
                                 << wrong.join('\n').toStdString();
    EXPECT_GE(edits, int(rows.size() - 1) * 2 * (int(texts.size()) * 2 - 2));
}

// A Tachometer in its picture style saved in the area display mode by the
// programs before holds its Enable VP in the area form: the page's load
// reads it as the VP it names and says so once; the row shows that VP and
// the record carries it. A page saved again says nothing more.
TEST_F(SetValuesReachTheModule, ATachometerEnableVpHeldInTheAreaFormIsReadAsTheVpItNames)
{
    newProject(480, 272, "LM480x272-12");
    const uint32_t version = p.m_config.m_nProjectVersion;
    const QString file = tmp.path() + QStringLiteral("/held.bin");
    const struct {
        const char* held;
        const char* reads; // nullptr: kept as it is, no line
    } cases[] = {
        {"4:0x0008", "0x080010"},
        {"4:0x0008-Speed", "0x080010-Speed"},
        {"0:0x0040", "0x000080"},
        {"0x080010", nullptr},
        {"None", nullptr},
    };
    for (int mode : {kVpDisplayArea, kVpDisplayHex})
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("mode %1, held %2").arg(mode).arg(QLatin1String(c.held)).toStdString());
            p.g_VpDisplayMode = mode;
            {
                CWorkArea saved;
                saved.ResetPage();
                auto* t = new CPageElement;
                t->m_elementType = kTypeTachometer;
                t->m_elementID = 3;
                t->m_wVPMode = 4;
                t->m_rect = CRect(20, 30, 120, 130);
                t->m_strIcon = t->m_strTitle = QStringLiteral("None");
                t->m_strAddressEnableVP = QString::fromLatin1(c.held);
                saved.m_elementTable.GetElementList().append(t);
                QString error;
                ASSERT_TRUE(StorePageFile(file, version, saved, &error)) << error.toStdString();
            }
            area = std::make_unique<CWorkArea>();
            lines.clear();
            QString error;
            ASSERT_TRUE(LoadPageFile(file, version, *area, &error)) << error.toStdString();
            ASSERT_EQ(area->m_elementTable.GetElementList().size(), 1);
            CPageElement& e = *area->m_elementTable.GetElementList().front();
            const QString reads = QString::fromLatin1(c.reads ? c.reads : c.held);
            EXPECT_EQ(e.m_strAddressEnableVP, reads);
            if (c.reads) {
                ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
                EXPECT_TRUE(lines.front().endsWith(
                    QStringLiteral("Tachometer 3 holds its Enable VP in the area form \"%1\"; it is read as %2, "
                                   "the VP that form names")
                        .arg(QLatin1String(c.held), reads)))
                    << lines.front().toStdString();
            } else {
                EXPECT_EQ(lines, QStringList{});
            }
            thePane().ShowElementProperties(kTypeTachometer, &e);
            EXPECT_EQ(shown(kTypeTachometer, {6, 0}), CPropertiesWnd::ShownVpText(reads));
            const pagesbin::File f = compile();
            const pagesbin::Record* r = recordOf(f, 0xE00C);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->u32(52), c.reads || PlaceOfVp(reads) != VpPlace::NoVp
                                      ? uint32_t(reads.mid(2, 6).toUInt(nullptr, 16))
                                      : 0xFFFFFFFFu);
            // Said once: the page saved again reads without a line.
            ASSERT_TRUE(StorePageFile(file, version, *area, &error)) << error.toStdString();
            CWorkArea again;
            lines.clear();
            ASSERT_TRUE(LoadPageFile(file, version, again, &error));
            EXPECT_EQ(lines, QStringList{});
            EXPECT_EQ(again.m_elementTable.GetElementList().front()->m_strAddressEnableVP, reads);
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

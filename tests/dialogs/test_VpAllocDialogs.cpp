// The VP allocation dialogs: the address checks of both forms, the
// reservation in the project's allocator, the array dialog's suggestion
// and clamps, and the password dialog.
#include "dialogs/CDlgManualAllocVP.h"
#include "dialogs/CDlgNewVpArray.h"
#include "dialogs/CDlgSetPwd.h"
#include "dialogs/VpAreaRules.h"

#include "DialogTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace vp_alloc_dialogs_test {

namespace {

// Puts the one global project into a known state for a test and clears it afterwards. The
// ScriptedDialogs base supplies the boxes list that the tests compare message texts with. The
// dialogs work on the same global table and display mode, so a fixture has to exist before the
// dialog under test is built.
struct VpProject : ScriptedDialogs {
    CProjectManager& p = theApp.m_projectManager;
    explicit VpProject(int mode)
    {
        // The order matters: the table is emptied, the buffer entry goes in, and only then are the
        // free lists rebuilt, so that they reflect that content. The STR case at address 0 relies
        // on this starting state finding the address already taken.
        p.m_addressTable.RemoveAll();
        p.m_addressTable.AddBufferVp();
        p.m_addressTable.RebuildFreeLists();
        p.g_VpDisplayMode = mode;
    }
    ~VpProject()
    {
        // Empties the table so that no reservation reaches the next test. The mode is set to hex
        // outright; whatever it was before the fixture is not remembered.
        p.m_addressTable.RemoveAll();
        p.g_VpDisplayMode = kVpDisplayHex;
    }
};

} // namespace

TEST(ManualAllocVp, TypedValuesAreCheckedThenReserved)
{
    // The kinds are 1 for STR, 2 for N32, 3 for N64 and 5 for N16. In VP form the typed hex digits
    // are an offset into the kind's area: 10 for N32 is 0x020010. In area form they count two-byte
    // units: 7 for N16 is 0x080000 + 7 * 2 = 0x08000E, and 7000 for N64 is 0x030000 + 0xE000 =
    // 0x03E000. The two forms have limits of their own, as E000 is refused for N64 in VP form.
    struct Case {
        const char* name;
        int mode, kind;
        const char* typed;
        int address;     // reserved, -1 for none
        QString box;
        bool pasted = false; // pasted with Ctrl+V rather than set
    } cases[] = {
        {"N16, empty edit is 0", kVpDisplayHex, 5, "", 0x080000, ""},
        {"STR, 0 is not in the free list", kVpDisplayHex, 1, "0", -1,
         "The VP :0x000000 already exists. Please re-input !"},
        {"N32, 0x12 misaligned", kVpDisplayHex, 2, "12", -1, "The VP must be divisible by 4!"},
        {"N32, beyond the area", kVpDisplayHex, 2, "FFC0", -1, "WARNING:N32 Address range(0x020000-0x02FFBC)"},
        {"N64, VP form beyond 0xDFF8", kVpDisplayHex, 3, "E000", -1, "WARNING:N64 Address range(0x030000-0x03DFF8)"},
        {"N32, area form 0x7FE0", kVpDisplayArea, 2, "7FE0", -1, "WARNING:N32 Address range(0x0000-0x7FDE)"},
        {"N64, area form 0x7000", kVpDisplayArea, 3, "7000", 0x03E000, ""},
        {"STR, area form misaligned", kVpDisplayArea, 1, "20", -1, "The Address must be divisible by 64!"},
        {"N16, area form odd is fine", kVpDisplayArea, 5, "7", 0x08000E, ""},
        // A pasted text is taken whole: one longer than the range is
        // refused, never cut to the digits that fit and reserved.
        {"N16, five digits pasted", kVpDisplayHex, 5, "12345", -1, "WARNING:N16 Address range(0x080000-0x08FFFE)",
         true},
        {"N16, area form, five digits pasted", kVpDisplayArea, 5, "10000", -1,
         "WARNING:N16 Address range(0x0000-0x7FFF)", true},
        {"STR, six digits pasted", kVpDisplayHex, 1, "1FF800", -1, "WARNING:STR Address range(0x000000-0x01FF80)",
         true},
        {"N32, leading zeros pasted name the same VP", kVpDisplayHex, 2, "000010", 0x020010, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh project for each case, or an address reserved by one case would be taken in the
        // next. It is declared before the dialog and so outlives it.
        VpProject project(c.mode);
        CDlgManualAllocVP dialog(c.kind);
        if (c.pasted)
            pasteInto(dialog.AddressEdit(), c.typed);
        else
            dialog.AddressEdit()->setText(c.typed);
        // Checked before Ok, to show that the edit itself neither cuts nor rewrites the text; a
        // refusal then comes from OnOk seeing all of it.
        EXPECT_EQ(dialog.AddressEdit()->text(), c.typed);
        dialog.OnOk();
        EXPECT_EQ(dialog.result() == IDOK, c.address >= 0);
        EXPECT_EQ(dialog.m_bAllocated, c.address >= 0 ? 1 : 0);
        if (c.address >= 0) {
            EXPECT_EQ(dialog.m_nAddress, c.address);
            // Reserved: the allocator gives it no second time.
            EXPECT_FALSE(project.p.m_addressTable.ReserveAddress(c.kind, c.address));
        }
        // The whole list is compared, so a refusal must show exactly one box and an accepted
        // address none.
        EXPECT_EQ(project.boxes, c.box.isEmpty() ? QStringList{} : QStringList{c.box});
    }
}

TEST(ManualAllocVp, ATakenAddressIsNamedInTheFormTyped)
{
    VpProject project(kVpDisplayArea);
    // 0x080010 is the VP of area address 8, since 8 * 2 = 0x10. The dialog must convert the typed
    // 8 before it can find the clash.
    ASSERT_TRUE(project.p.m_addressTable.ReserveAddress(5, 0x080010));
    CDlgManualAllocVP dialog(5);
    dialog.AddressEdit()->setText("8");
    dialog.OnOk();
    EXPECT_NE(dialog.result(), IDOK);
    // The typed number is kept here even though Ok was refused. The message repeats it in area
    // form, and shows 4 rather than the kind 5 the dialog was made with.
    EXPECT_EQ(dialog.m_nRegister, 8);
    EXPECT_EQ(project.boxes, QStringList{"Address 4:0x0008 already exists. Please re-input !"});
}

TEST(ManualAllocVp, PrefixHintAndPreview)
{
    {
        // The inner block ends this project before the next one sets the area mode on the same
        // global manager.
        VpProject project(kVpDisplayHex);
        CDlgManualAllocVP dialog(5);
        EXPECT_EQ(dialog.PrefixLabel()->text(), "0x08");
        EXPECT_EQ(dialog.HintLabel()->text(), "(Input Range: 0x00000-0xFFFE)");
        EXPECT_EQ(dialog.PreviewLabel()->text(), "VP: ");
        dialog.AddressEdit()->setText("1a");
        dialog.UpdatePreview();
        // The preview joins the prefix 0x08 with the typed digits, padded to four and in upper
        // case: 1a becomes 001A.
        EXPECT_EQ(dialog.PreviewLabel()->text(), "VP: 0x08001A");
    }
    VpProject project(kVpDisplayArea);
    CDlgManualAllocVP dialog(1);
    EXPECT_EQ(dialog.PrefixLabel()->text(), "0x");
    dialog.AddressEdit()->setText("40");
    dialog.UpdatePreview();
    // In area form the preview shows the typed number itself, padded to four digits and not
    // doubled into a VP.
    EXPECT_EQ(dialog.PreviewLabel()->text(), "Address: 0x0040");
}

TEST(NewVpArrayDialog, SuggestsTheFirstFreeRun)
{
    // The suggestion is the lowest start from which the whole run is free. With 080000, 080004 and
    // 080010 used, 080002 has room for one 16-bit value; three values need 080006, 080008 and
    // 08000A. For strings with 0 and 0x80 used, the first free VP is 0x100, shown in area form as
    // 0080.
    struct Case {
        const char* name;
        int mode, display;
        QList<int> used;
        int size;
        const char* text;
    } cases[] = {
        {"32-bit, only the timers", CDlgNewVpArray::kModeNumber32, kVpDisplayHex,
         {0x2FFE0, 0x2FFE4, 0x2FFE8, 0x2FFEC, 0x2FFF0, 0x2FFF4, 0x2FFF8, 0x2FFFC}, 10, "020000"},
        {"32-bit, only the timers, area form", CDlgNewVpArray::kModeNumber32, kVpDisplayArea,
         {0x2FFE0, 0x2FFE4, 0x2FFE8, 0x2FFEC, 0x2FFF0, 0x2FFF4, 0x2FFF8, 0x2FFFC}, 10, "0000"},
        {"16-bit, a gap too small", CDlgNewVpArray::kModeNumber16, kVpDisplayHex,
         {0x080000, 0x080004, 0x080010}, 3, "080006"},
        {"16-bit, a gap that fits", CDlgNewVpArray::kModeNumber16, kVpDisplayHex,
         {0x080000, 0x080004, 0x080010}, 1, "080002"},
        {"strings after the buffer", CDlgNewVpArray::kModeString, kVpDisplayArea, {0, 0x80}, 2, "0080"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VpProject project(c.display);
        CDlgNewVpArray dialog(c.mode, c.used);
        // Set before show(), because the suggestion read right after it must already be for this
        // size.
        dialog.m_nSize = c.size;
        dialog.show();
        EXPECT_EQ(dialog.FirstAddressEdit()->text(), c.text);
        dialog.hide();
    }
}

TEST(NewVpArrayDialog, FirstNumberAndSizeKeepTheirSumAtMost100)
{
    VpProject project(kVpDisplayHex);
    CDlgNewVpArray dialog(CDlgNewVpArray::kModeNumber16, QList<int>{});
    dialog.show();
    EXPECT_EQ(dialog.NameEdit()->text(), "ARRAY");
    EXPECT_EQ(dialog.SizeSpin()->value(), 10);
    // The control changed last keeps its value and the other gives way: 95 leaves 5 for the size,
    // and a size of 30 then pulls the first number down to 70.
    dialog.FirstNumberSpin()->setValue(95);
    EXPECT_EQ(dialog.SizeSpin()->value(), 5);
    dialog.SizeSpin()->setValue(30);
    EXPECT_EQ(dialog.FirstNumberSpin()->value(), 70);
    // Every size change suggests again, replacing a typed address.
    dialog.FirstAddressEdit()->setText("080100");
    // The value has to differ from the current 30, as a spin box reports no change when it is set
    // to the value it already has.
    dialog.SizeSpin()->setValue(31);
    EXPECT_EQ(dialog.FirstAddressEdit()->text(), "080000");
    // A size typed beyond 100 keeps its digits while typed and ends as 100,
    // never as the digits a spin would let through (150 as 15).
    dialog.SizeSpin()->findChild<QLineEdit*>()->selectAll();
    testsupport::typeKeys(dialog.SizeSpin(), QStringLiteral("150"));
    EXPECT_EQ(dialog.SizeSpin()->text(), "150");
    // Return makes the spin box commit its text, and only then is 150 brought down to 100.
    // sendEvent delivers at once and takes no ownership, so the event can live on the stack.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog.SizeSpin(), &enter);
    EXPECT_EQ(dialog.SizeSpin()->value(), 100);
    // The limit on the sum holds for the corrected size too: 100 - 100 leaves 0.
    EXPECT_EQ(dialog.FirstNumberSpin()->value(), 0);
}

TEST(NewVpArrayDialog, OkRefusesRunsThatAreNotFree)
{
    // The range and alignment messages concern the first address, the continuity message the run
    // after it. Ten 16-bit values from 08FFF0 would end at 08FFF0 + 9 * 2 = 090002, past 08FFFE.
    // In area form 0003 is 080006, so a run of two meets the used 080008.
    struct Case {
        const char* name;
        int mode, display;
        const char* first;
        int size;
        QString box; // empty: accepted
        int address;
        bool pasted = false; // pasted with Ctrl+V rather than set
    } cases[] = {
        {"runs past the 16-bit area", CDlgNewVpArray::kModeNumber16, kVpDisplayHex, "08FFF0", 10,
         "Please allocate at other address for continuity!", 0},
        {"below the 16-bit area", CDlgNewVpArray::kModeNumber16, kVpDisplayHex, "07FFFE", 1,
         "WARNING:N16 Address range(0x080000-0x08FFFE)", 0},
        {"meets a used address", CDlgNewVpArray::kModeNumber16, kVpDisplayHex, "080006", 2,
         "Please allocate at other address for continuity!", 0},
        {"too short", CDlgNewVpArray::kModeNumber32, kVpDisplayHex, "0200", 1, "Please enter a correct first address!", 0},
        {"32-bit misaligned", CDlgNewVpArray::kModeNumber32, kVpDisplayHex, "020002", 1,
         "The VP must be divisible by 4!", 0},
        {"area form", CDlgNewVpArray::kModeNumber16, kVpDisplayArea, "0010", 2, "", 0x080020},
        {"area form, a used address", CDlgNewVpArray::kModeNumber16, kVpDisplayArea, "0003", 2,
         "Please allocate at other address for continuity!", 0},
        // A pasted text is taken whole: one beyond the range is refused,
        // never cut to the digits that fit.
        {"seven digits pasted", CDlgNewVpArray::kModeNumber16, kVpDisplayHex, "0800100", 1,
         "WARNING:N16 Address range(0x080000-0x08FFFE)", 0, true},
        {"area form, five digits pasted", CDlgNewVpArray::kModeNumber16, kVpDisplayArea, "10000", 1,
         "WARNING:N16 Address range(0x0000-0x7FFF)", 0, true},
        {"six digits pasted", CDlgNewVpArray::kModeNumber16, kVpDisplayHex, "080100", 1, "", 0x080100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VpProject project(c.display);
        CDlgNewVpArray dialog(c.mode, QList<int>{0x080008});
        dialog.show();
        // The size goes in before the address, since each size change writes a new suggestion over
        // the address edit.
        dialog.SizeSpin()->setValue(c.size);
        if (c.pasted)
            pasteInto(dialog.FirstAddressEdit(), c.first);
        else
            dialog.FirstAddressEdit()->setText(c.first);
        EXPECT_EQ(dialog.FirstAddressEdit()->text(), c.first);
        dialog.OnOk();
        EXPECT_EQ(dialog.result() == IDOK, c.box.isEmpty());
        EXPECT_EQ(project.boxes, c.box.isEmpty() ? QStringList{} : QStringList{c.box});
        if (c.box.isEmpty()) {
            EXPECT_EQ(dialog.m_nFirstAddress, c.address);
        }
        dialog.hide();
    }
}

TEST(NewVpArrayDialog, APageRunMustBeFreeAndEndByPage999)
{
    // Pages are decimal numbers. The taken ones are 0 to 6 and 11, so the gap 7 to 10 holds four
    // pages and a run of five is suggested at 12. Ten pages from 990 end at 999 and pass; ten from
    // 995 would end at 1004.
    struct Case {
        const char* name;
        const char* first; // empty: the suggestion
        int size;
        QString box; // empty: accepted
        int firstPage;
        bool pasted = false; // pasted with Ctrl+V rather than set
    } cases[] = {
        {"the suggestion: the first gap that holds the run", "", 5, "", 12},
        {"a run meeting a taken page", "0010", 3, "Please allocate at other page for continuity!", 0},
        {"a taken first page", "0011", 1, "Please allocate at other page for continuity!", 0},
        {"a free run between taken pages", "0007", 3, "", 7},
        {"a run passing page 999", "0995", 10, "Please allocate at other page for continuity!", 0},
        {"a run ending at page 999", "0990", 10, "", 990},
        {"beyond page 999", "1000", 1, "WARNING:Page ID ( 0 - 999 )", 0},
        {"no first page", "-", 1, "Please enter a correct first page!", 0},
        {"five digits pasted", "01000", 1, "WARNING:Page ID ( 0 - 999 )", 0, true},
        {"more digits than an int holds pasted", "99999999999", 1, "WARNING:Page ID ( 0 - 999 )", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VpProject project(kVpDisplayHex);
        // Page 11 stands before 5 and 6 on purpose of the check: the result must not depend on the
        // list being sorted.
        CDlgNewVpArray dialog(CDlgNewVpArray::kModePages, QList<int>{0, 1, 2, 3, 4, 11, 5, 6});
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "New Page Array");
        dialog.SizeSpin()->setValue(c.size);
        // A lone "-" in the table means an emptied edit, while an empty string leaves the
        // suggestion in place. The QByteArray makes this a comparison of text; two plain char
        // pointers would be compared by address.
        if (QByteArray(c.first) == "-")
            dialog.FirstAddressEdit()->clear();
        else if (c.pasted)
            pasteInto(dialog.FirstAddressEdit(), c.first);
        else if (*c.first)
            dialog.FirstAddressEdit()->setText(c.first);
        dialog.OnOk();
        EXPECT_EQ(dialog.result() == IDOK, c.box.isEmpty());
        EXPECT_EQ(project.boxes, c.box.isEmpty() ? QStringList{} : QStringList{c.box});
        if (c.box.isEmpty()) {
            EXPECT_EQ(dialog.m_nFirstAddress, c.firstPage);
        }
        dialog.hide();
    }
}

// The array name is 32 characters at most. A longer one, typed or pasted,
// stays whole in its edit and is refused by Ok with a line; it is never cut
// to 32 characters and taken.
TEST(NewVpArrayDialog, ANameLongerThan32CharactersIsRefusedByOk)
{
    const QString longest(32, QLatin1Char('n'));
    // Both sides of the limit are tried: 32 characters are taken, 33 and 34 refused, in number and
    // page mode alike.
    const struct {
        int mode;
        QString name;
        bool paste;
        bool taken;
    } cases[] = {
        {CDlgNewVpArray::kModeNumber16, longest + "x", true, false},
        {CDlgNewVpArray::kModeNumber16, longest + "xy", false, false},
        {CDlgNewVpArray::kModeNumber16, longest, true, true},
        {CDlgNewVpArray::kModePages, longest + "x", true, false},
        {CDlgNewVpArray::kModePages, longest, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.name.size() << " characters"
                                        << (c.paste ? " pasted" : ""));
        VpProject project(kVpDisplayHex);
        CDlgNewVpArray dialog(c.mode, QList<int>{});
        dialog.show();
        testsupport::enterText(dialog.NameEdit(), c.name, c.paste);
        EXPECT_EQ(dialog.NameEdit()->text(), c.name) << "nothing typed or pasted is dropped";
        dialog.OnOk();
        EXPECT_EQ(dialog.result() == IDOK, c.taken);
        // A taken name must arrive unchanged and without a box; a refused one is quoted in full in
        // the message.
        if (c.taken) {
            EXPECT_EQ(dialog.m_strName, c.name);
            EXPECT_TRUE(project.boxes.isEmpty());
        } else {
            EXPECT_EQ(project.boxes, QStringList{"ERROR:The name \"" + c.name + "\" was not taken: it has more "
                                                 "than the 32 characters a name may have"});
        }
        dialog.hide();
    }
}

TEST(NewVpArrayDialog, PageRunsSuggestTheirFirstPageAsFourDigits)
{
    VpProject project(kVpDisplayArea);
    // The project is in area mode, yet pages keep their own four-digit form. Page 3 is free but
    // stands alone, so a run of ten starts at 5 and a run of one at 3.
    CDlgNewVpArray dialog(CDlgNewVpArray::kModePages, QList<int>{0, 1, 2, 4});
    dialog.show();
    EXPECT_EQ(dialog.SizeSpin()->value(), 10);
    EXPECT_EQ(dialog.FirstAddressEdit()->text(), "0005");
    dialog.SizeSpin()->setValue(1);
    EXPECT_EQ(dialog.FirstAddressEdit()->text(), "0003");
    dialog.FirstNumberSpin()->setValue(95);
    // 95 + 1 stays within 100, so the size is left alone; the next step, 95 + 30, goes over and
    // lowers the first number to 70.
    EXPECT_EQ(dialog.SizeSpin()->value(), 1);
    dialog.SizeSpin()->setValue(30);
    EXPECT_EQ(dialog.FirstNumberSpin()->value(), 70);
}

TEST(SetPasswordDialog, ConfirmationRules)
{
    ScriptedDialogs user;
    {
        // Without a password the confirmation waits for one.
        CDlgSetPwd dialog;
        dialog.show();
        EXPECT_FALSE(dialog.ConfirmEdit()->isEnabled());
        dialog.OnOk();
        EXPECT_NE(dialog.result(), IDOK);
        dialog.PasswordEdit()->setText("abc");
        EXPECT_TRUE(dialog.ConfirmEdit()->isEnabled());
        // A differing confirmation is emptied once it is as long.
        dialog.ConfirmEdit()->setText("ab");
        // Two characters against three is still unfinished typing, so nothing is reported. The
        // empty list also shows that the earlier Ok without a password was refused silently.
        EXPECT_TRUE(user.boxes.isEmpty());
        // The third character makes the lengths equal, which triggers the comparison: one box
        // appears and the confirmation is emptied, while the password stays for another try.
        dialog.ConfirmEdit()->setText("abd");
        EXPECT_EQ(user.boxes, QStringList{"Error: Please input again"});
        EXPECT_TRUE(dialog.ConfirmEdit()->text().isEmpty());
        dialog.ConfirmEdit()->setText("abc");
        dialog.OnOk();
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(dialog.m_strResult, "abc");
        dialog.hide();
    }
    // The current password fills both edits, masked.
    CDlgSetPwd dialog;
    // m_strResult carries the password both ways: set before show() it fills the edits, and after
    // an accepted Ok it holds the new one.
    dialog.m_strResult = "1234";
    dialog.show();
    EXPECT_EQ(dialog.PasswordEdit()->text(), "1234");
    EXPECT_EQ(dialog.ConfirmEdit()->text(), "1234");
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    dialog.ShowPasswordBox()->setChecked(true);
    EXPECT_EQ(dialog.ConfirmEdit()->echoMode(), QLineEdit::Normal);
    dialog.hide();
}

// Reading stops at the first character that is no hex digit, so 1aZ9 gives 0x1A and the 9 is
// ignored. No digits give 0, and ten F digits, more than 32 bits hold, give the largest 32-bit
// value.
TEST(VpAreaRules, LeadingHexDigitsCount)
{
    EXPECT_EQ(LeadingHexValue(u""), 0u);
    EXPECT_EQ(LeadingHexValue(u"1aZ9"), 0x1Au);
    EXPECT_EQ(LeadingHexValue(u"FFFFFFFFFF"), 0xFFFFFFFFu);
}

} // namespace vp_alloc_dialogs_test

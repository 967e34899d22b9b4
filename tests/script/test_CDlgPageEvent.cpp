// The page functions dialog: ids and names, the grid of a function with the
// VP list that its operation offers, the value range a VP sets, the value's
// escape warning, and renaming in the list.
#include "ListTesting.h"

#include "app/core/AppState.h"
#include "build/CPageRecordBuilder.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "fw/ui/PropertyGridView.h"
#include "project/VpAddressForms.h"
#include "script/PageFunctionRules.h"
#include "script/dialogs/CDlgPageEvent.h"

#include "../build/PagesBinDecoder.h"
#include "../support/KeyboardSupport.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <gtest/gtest.h>

namespace c_dlg_page_event_test {

using Row = CDlgPageEvent::Row;

namespace {

QStringList rows(const CExListCtrl& list)
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out << list.GetItemText(r, 0) + "|" + list.GetItemText(r, 1);
    return out;
}

QStringList storedNames(const CWorkArea& area)
{
    QStringList out;
    for (const CPageEvent* f : area.m_elementTable.GetPageFunctions())
        out << QString::number(f->m_nEventId) + "|" + f->m_strName;
    return out;
}

QString value(CDlgPageEvent& d, Row row)
{
    fw::CMFCPropertyGridProperty* p = d.GridRow(row);
    return p ? p->GetValue().toString() : QStringLiteral("<no row>");
}

bool commit(CDlgPageEvent& d, Row row, const QVariant& v)
{
    fw::CMFCPropertyGridProperty* p = d.GridRow(row);
    return p && d.Grid().CommitValue(p, v);
}

// The VP names of the areas, each sorted by address, after "None": strings,
// 32-bit, 64-bit, then 16-bit numbers.
QStringList vpOptions(bool strings, bool numbers)
{
    const CProjectManager& p = theApp.m_projectManager;
    QStringList out{"None"};
    auto add = [&](const QList<CAddress*>& list) {
        std::vector<const CAddress*> sorted(list.begin(), list.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const CAddress* a, const CAddress* b) { return a->GetAddress() < b->GetAddress(); });
        for (const CAddress* a : sorted)
            out << a->GetName();
    };
    if (strings)
        add(p.GetVpStringList());
    if (numbers) {
        add(p.GetVpN32List());
        add(p.GetVpN64List());
        add(p.GetVpN16List());
    }
    return out;
}

// A page with function 0, and the dialog on it showing that function.
struct FunctionPage : ListProject {
    CWorkArea area;
    CPageEvent* f;
    std::unique_ptr<CDlgPageEvent> dialog;
    explicit FunctionPage(const QString& model = QStringLiteral("LM480x272-01")) : ListProject(model)
    {
        area.m_elementTable.AddPageFunction();
        f = area.m_elementTable.FindPageFunction(0);
    }
    // The dialog opened, function 0 chosen and, when given, its operation.
    CDlgPageEvent& open(const char* call = nullptr)
    {
        dialog = std::make_unique<CDlgPageEvent>(&area);
        dialog->List()->selectRow(0);
        if (call) {
            EXPECT_TRUE(commit(*dialog, CDlgPageEvent::kRowCall, QString(call)));
        }
        return *dialog;
    }
};

} // namespace

TEST(PageEventDialog, FunctionIdsAndNames)
{
    ListProject project;
    CWorkArea area;
    CDlgPageEvent dialog(&area);
    EXPECT_EQ(dialog.windowTitle(), "Page Function");
    EXPECT_EQ(dialog.List()->rowCount(), 0);
    for (int i = 0; i < 3; ++i)
        dialog.AddButton()->click();
    EXPECT_EQ(rows(*dialog.List()), (QStringList{"0|Function 0", "1|Function 1", "2|Function 2"}));
    EXPECT_EQ(storedNames(area), (QStringList{"0|Function0", "1|Function1", "2|Function2"}));
    EXPECT_EQ(project.p.m_bModified, 1);
    // Deleting id 1 frees it for the next function.
    dialog.List()->selectRow(1);
    dialog.DeleteButton()->click();
    EXPECT_EQ(rows(*dialog.List()), (QStringList{"0|Function 0", "2|Function 2"}));
    dialog.AddButton()->click();
    EXPECT_EQ(rows(*dialog.List()).last(), "1|Function 1");
    // Opened again, the list shows the stored names.
    CDlgPageEvent again(&area);
    EXPECT_EQ(rows(*again.List()), (QStringList{"0|Function0", "2|Function2", "1|Function1"}));
}

TEST(PageEventDialog, SixtyFourAtMostAndNothingWithoutASelectionOrPage)
{
    ListProject project;
    CWorkArea area;
    CDlgPageEvent dialog(&area);
    for (int i = 0; i < 65; ++i)
        dialog.OnAdd();
    EXPECT_EQ(dialog.List()->rowCount(), 64);
    EXPECT_EQ(area.m_elementTable.GetPageFunctions().size(), 64);
    dialog.OnDelete(); // no row selected
    EXPECT_EQ(area.m_elementTable.GetPageFunctions().size(), 64);
    // The Delete key in the list deletes the selected one.
    dialog.List()->selectRow(63);
    pressKey(dialog.List(), Qt::Key_Delete);
    EXPECT_EQ(area.m_elementTable.GetPageFunctions().size(), 63);
    EXPECT_EQ(area.m_elementTable.FindPageFunction(63), nullptr);

    CDlgPageEvent none(nullptr);
    none.OnAdd();
    none.OnDelete();
    EXPECT_EQ(none.List()->rowCount(), 0);
}

TEST(PageEventDialog, TheVpListAndTheValueFollowTheOperation)
{
    FunctionPage project;
    CWorkArea& area = project.area;
    CDlgPageEvent dialog(&area);
    // The operations offered, the bit-n one only for bit-N models.
    dialog.List()->selectRow(0);
    QStringList keys = {"None", "VP := Value", "VP := VP + Value", "VP := VP - Value", "VP := VP * Value",
                        "VP := VP / Value", "*VP := *VP XOR Value", "Byte0(VP) := Byte0(Value)",
                        "Byte1(VP) := Byte0(Value)", "Byte2(VP) := Byte0(Value)", "Byte3(VP) := Byte0(Value)"};
    for (int b = 0; b < 8; ++b)
        keys << QString("bit%1(VP) := LSB(Value)").arg(b);
    keys << "VP := BUFF" << "BUFF := VP" << "VP := DelLastChar(VP)" << "VP := Concatenate(VP,Value)";
    EXPECT_EQ(dialog.GridRow(CDlgPageEvent::kRowCall)->GetOptions(), keys);
    EXPECT_FALSE(dialog.GridRow(CDlgPageEvent::kRowCall)->IsAllowEdit());

    struct Case {
        const char* call;
        bool strings, numbers; // offered; neither: "None" only, disabled
        bool valueEditable;
    } cases[] = {
        {"VP := Value", true, true, true},
        {"VP := VP + Value", false, true, true},
        {"VP := VP / Value", false, true, true},
        {"Byte3(VP) := Byte0(Value)", false, true, true},
        {"bit6(VP) := LSB(Value)", false, true, true},
        {"*VP := *VP XOR Value", false, true, true},
        {"VP := Concatenate(VP,Value)", true, false, true},
        {"VP := DelLastChar(VP)", true, false, false},
        {"BUFF := VP", true, true, false},
        {"VP := BUFF", true, true, false},
        {"None", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_TRUE(commit(dialog, CDlgPageEvent::kRowCall, QString(c.call)));
        EXPECT_EQ(area.m_elementTable.FindPageFunction(0)->m_strCall, c.call);
        fw::CMFCPropertyGridProperty* vp = dialog.GridRow(CDlgPageEvent::kRowVpAddress);
        EXPECT_EQ(vp->GetOptions(), vpOptions(c.strings, c.numbers));
        EXPECT_EQ(vp->IsEnabled(), c.strings || c.numbers);
        EXPECT_EQ(dialog.GridRow(CDlgPageEvent::kRowValue)->IsEnabled(), c.valueEditable);
        EXPECT_EQ(dialog.GridRow(CDlgPageEvent::kRowBitPosition), nullptr);
        EXPECT_EQ(value(dialog, CDlgPageEvent::kRowCompileAs), "Auto");
        EXPECT_FALSE(dialog.GridRow(CDlgPageEvent::kRowCompileAs)->IsEnabled());
        EXPECT_FALSE(dialog.GridRow(CDlgPageEvent::kRowId)->IsEnabled());
    }
}

TEST(PageEventDialog, TheBitNOperationOnABitNModelHasABitPosition)
{
    FunctionPage project("LM800x480-12");
    CWorkArea& area = project.area;
    area.m_elementTable.FindPageFunction(0)->m_nBitPosition = 70;
    CDlgPageEvent& dialog = project.open();
    const QStringList options = dialog.GridRow(CDlgPageEvent::kRowCall)->GetOptions();
    ASSERT_TRUE(options.contains("bitn(VP) := LSB(Value)"));
    EXPECT_EQ(options.indexOf("bitn(VP) := LSB(Value)"), options.indexOf("bit7(VP) := LSB(Value)") + 1);
    ASSERT_TRUE(commit(dialog, CDlgPageEvent::kRowCall, QString("bitn(VP) := LSB(Value)")));
    fw::CMFCPropertyGridProperty* bit = dialog.GridRow(CDlgPageEvent::kRowBitPosition);
    ASSERT_NE(bit, nullptr);
    EXPECT_EQ(bit->GetValue().toInt(), 0) << "a stored position above 63 shows 0";
    EXPECT_EQ(bit->GetSpinMin(), 0);
    EXPECT_EQ(bit->GetSpinMax(), 63);
    EXPECT_EQ(dialog.GridRow(CDlgPageEvent::kRowVpAddress)->GetOptions(), vpOptions(false, true));
    ASSERT_TRUE(commit(dialog, CDlgPageEvent::kRowBitPosition, 12));
    EXPECT_EQ(area.m_elementTable.FindPageFunction(0)->m_nBitPosition, 12);
    ASSERT_TRUE(commit(dialog, CDlgPageEvent::kRowCall, QString("bit1(VP) := LSB(Value)")));
    EXPECT_EQ(dialog.GridRow(CDlgPageEvent::kRowBitPosition), nullptr);
}

TEST(PageEventDialog, AVpSetsTheValueRangeOfItsArea)
{
    FunctionPage project;
    CDlgPageEvent& dialog = project.open("VP := Value");
    CPageEvent* f = project.f;
    const CProjectManager& p = project.p;
    struct Case {
        QString vp;
        const char *max, *min;
    } cases[] = {
        {p.GetVpN16List().front()->GetName(), "32767", "-32768"},
        {p.GetVpN32List().front()->GetName(), "2147483647", "-2147483648"},
        {p.GetVpN64List().front()->GetName(), "9223372036854775806", "-9223372036854775807"},
        // A string VP and "None" keep the range of the VP before.
        {p.GetVpStringList().back()->GetName(), "9223372036854775806", "-9223372036854775807"},
        {"None", "9223372036854775806", "-9223372036854775807"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vp.toStdString());
        ASSERT_TRUE(commit(dialog, CDlgPageEvent::kRowVpAddress, c.vp));
        EXPECT_EQ(f->m_strVpAddress, c.vp);
        EXPECT_EQ(f->m_strMaxValue, c.max);
        EXPECT_EQ(f->m_strMinValue, c.min);
        EXPECT_EQ(value(dialog, CDlgPageEvent::kRowVpAddress), c.vp) << "shown again";
    }
}

TEST(PageEventDialog, TheAreaFormIsShownAndTheHexFormStored)
{
    FunctionPage project;
    project.p.g_VpDisplayMode = kVpDisplayArea;
    CWorkArea& area = project.area;
    CPageEvent* f = area.m_elementTable.FindPageFunction(0);
    f->m_strCall = "VP := VP + Value";
    const CAddress* n16 = project.p.GetVpN16List().back();
    f->m_strVpAddress = n16->GetName();
    CDlgPageEvent& dialog = project.open();
    EXPECT_EQ(value(dialog, CDlgPageEvent::kRowVpAddress), n16->GetDisplayName());
    EXPECT_TRUE(dialog.GridRow(CDlgPageEvent::kRowVpAddress)->HasOption(n16->GetDisplayName()));
    const CAddress* n32 = project.p.GetVpN32List().back();
    ASSERT_TRUE(commit(dialog, CDlgPageEvent::kRowVpAddress, n32->GetDisplayName()));
    EXPECT_EQ(f->m_strVpAddress, n32->GetName());
    EXPECT_EQ(f->m_strMaxValue, "2147483647");
    // A VP the project does not hold shows "None".
    f->m_strVpAddress = "0x08FF00";
    dialog.ShowRow(0);
    EXPECT_EQ(value(dialog, CDlgPageEvent::kRowVpAddress), "None");
}

// The function's VP as the page file and PAGES.BIN hold it: the VP text
// the page reads back, and the VP of its page function record (+84).
struct StoredVp {
    QString text;
    uint32_t record;
};
StoredVp storedVp(CWorkArea& area)
{
    CWorkArea read;
    QString error;
    if (!LoadPageBytes(StorePageBytes(area, kFileVersionStamp), kFileVersionStamp, read, &error))
        return {QStringLiteral("<unread: %1>").arg(error), 0};
    const CPageEvent* f = read.m_elementTable.FindPageFunction(0);
    if (!f)
        return {QStringLiteral("<no function>"), 0};
    const QByteArray r = CPageRecordBuilder().BuildPageFunctionRecord(*f);
    if (r.size() < 88)
        return {f->m_strVpAddress, 0};
    uint32_t vp = 0;
    for (int i = 3; i >= 0; --i)
        vp = vp << 8 | uint8_t(r[84 + i]);
    return {f->m_strVpAddress, vp};
}

// The VP row offers "None" and the project's VPs, and takes no other text:
// a key typed on it chooses the first listed VP that begins with it. A
// text it is given is read as a VP typed into a VP row of the properties
// grid: either display form in either mode, full-width forms as ASCII,
// spaces and a line end around it dropped. A text that names no VP, an
// area number past the end of its area among them (1:0x8000 would be the
// first 64-bit VP), is refused with one line: the function, the page file
// and its record in PAGES.BIN keep the VP, the row shows it again, and the
// project is not marked modified.
TEST(PageEventDialog, AVpTextIsTheVpItNamesOrRefusedWithOneLine)
{
    const QString refusal = QStringLiteral(
        "WARNING:The text \"%1\" names no VP and is not taken: a VP is written as 0x and six hexadecimal digits "
        "(0x080010) or in its area form (4:0x0008); the element keeps its VP");
    const char* const held = "0x020004";
    const struct {
        const char* text;
        const char* stored; // nullptr: refused, the function keeps its VP
        uint32_t record;
    } cases[] = {
        {"４：０ｘ０００１", "0x080002", 0x080002},
        {"０ｘ０３００００", "0x030000", 0x030000},
        {"\u3000１：０ｘ００００", "0x020000", 0x020000},
        {" 0x080000\r\n", "0x080000", 0x080000},
        {"6:0x0004\n", "0x030008", 0x030008},
        {"1:0x8000", nullptr, 0},
        {"6:0x8000", nullptr, 0},
        {"4:0x8000", nullptr, 0},
        {"１：０ｘ８０００", nullptr, 0},
        {"abc", nullptr, 0},
        {"080000", nullptr, 0},
        {"0x80000", nullptr, 0},
        {"4:0x0000x", nullptr, 0},
        // What the list offers.
        {"None", "None", 0xFFFFFFFF},
        {"无", "None", 0xFFFFFFFF},
        {"0:0x0000-BUFF", "0x000000-BUFF", 0x000000},
        {"0x02FFE0_Timer0", "0x02FFE0_Timer0", 0x02FFE0},
    };
    QStringList lines;
    theApp.SetOutputSink([&lines](const QString& line) { lines << line; });
    for (int mode : {kVpDisplayHex, kVpDisplayArea})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", \"" << c.text << "\"");
            FunctionPage project;
            project.p.g_VpDisplayMode = mode;
            project.f->m_strCall = "VP := Value";
            SetPageFunctionVp(*project.f, held);
            CDlgPageEvent& dialog = project.open();
            const QString shownBefore = value(dialog, CDlgPageEvent::kRowVpAddress);
            ASSERT_EQ(shownBefore, mode == kVpDisplayArea ? "1:0x0002" : held);
            project.p.m_bModified = 0;
            lines.clear();
            const QString text = QString::fromUtf8(c.text);
            ASSERT_TRUE(commit(dialog, CDlgPageEvent::kRowVpAddress, text));
            const QString stored = c.stored ? QString::fromUtf8(c.stored) : QString::fromLatin1(held);
            EXPECT_EQ(project.f->m_strVpAddress, stored);
            const StoredVp file = storedVp(project.area);
            EXPECT_EQ(file.text, stored) << "the page file";
            EXPECT_EQ(file.record, c.stored ? c.record : 0x020004u) << "PAGES.BIN";
            if (c.stored) {
                const QString named = stored == "None" || mode == kVpDisplayHex ? stored : VpAddressToDisplay(stored);
                EXPECT_EQ(value(dialog, CDlgPageEvent::kRowVpAddress), named);
                EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
                EXPECT_EQ(project.p.m_bModified, 1);
            } else {
                EXPECT_EQ(value(dialog, CDlgPageEvent::kRowVpAddress), shownBefore) << "the row shows the VP again";
                EXPECT_EQ(lines, QStringList{refusal.arg(text.trimmed())});
                EXPECT_EQ(project.f->m_strMaxValue, "2147483647");
                EXPECT_EQ(project.p.m_bModified, 0);
            }
        }
    theApp.SetOutputSink({});

    // On the dialog as the user has it: the row's list takes a VP typed as
    // the VP rows of the properties grid do, key by key or committed by an
    // input method, and Enter chooses it; a key alone completes to the
    // first VP listed that begins with it. Before, the list took no text:
    // a VP typed in full-width forms, even one it lists (4:0x0000), chose
    // nothing and said nothing.
    const struct {
        const char* typed;
        bool committed; // by an input method at once
        const char* stored; // nullptr: refused with the line, the VP kept
    } typedCases[] = {
        {"４：０ｘ００００", false, "0x080000"}, {"４：０ｘ０００１", true, "0x080002"},
        {"０ｘ０３００００", false, "0x030000"}, {"6", false, "0x030000"},
        {"4:0x0002", false, "0x080004"},       {"１：０ｘ８０００", false, nullptr},
        {"abc", true, nullptr},
    };
    for (const auto& c : typedCases) {
        SCOPED_TRACE(c.typed);
        FunctionPage project;
        project.p.g_VpDisplayMode = kVpDisplayArea;
        project.f->m_strCall = "VP := Value";
        SetPageFunctionVp(*project.f, held);
        CDlgPageEvent& dialog = project.open();
        dialog.resize(760, 480);
        dialog.show();
        QApplication::processEvents();
        auto* list = qobject_cast<QComboBox*>(dialog.GridView()->BeginEdit(dialog.GridRow(CDlgPageEvent::kRowVpAddress)));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isEditable()) << "the row takes a typed VP";
        ASSERT_TRUE(list->findText(VpAddressToDisplay("0x080000")) >= 0) << "the list offers 4:0x0000";
        QLineEdit* edit = list->lineEdit();
        edit->selectAll();
        lines.clear();
        theApp.SetOutputSink([&lines](const QString& line) { lines << line; });
        const QString text = QString::fromUtf8(c.typed);
        if (c.committed)
            testsupport::commitText(edit, text);
        else
            testsupport::typeKeys(edit, text);
        pressKey(edit, Qt::Key_Return);
        QApplication::processEvents();
        theApp.SetOutputSink({});
        const QString stored = QString::fromLatin1(c.stored ? c.stored : held);
        EXPECT_EQ(project.f->m_strVpAddress, stored);
        EXPECT_EQ(storedVp(project.area).text, stored) << "the page file";
        EXPECT_EQ(lines, c.stored ? QStringList{} : QStringList{refusal.arg(text)});
    }
}

// The value bytes (+18) of function 0's record in the PAGES.BIN that the
// page compiles to, the page read back from its file first.
QByteArray compiledValue(CWorkArea& area)
{
    CWorkArea read;
    QString error;
    if (!LoadPageBytes(StorePageBytes(area, kFileVersionStamp), kFileVersionStamp, read, &error))
        return "<unread page: " + error.toUtf8() + ">";
    testsupport::TempFolder out;
    CPageRecordBuilder builder;
    builder.BuildPage(&read, 1);
    if (builder.WritePagesBin(out.path()) != 1)
        return "<PAGES.BIN not written>";
    QFile file(out.file("PAGES.BIN"));
    if (!file.open(QIODevice::ReadOnly))
        return "<PAGES.BIN unread>";
    const pagesbin::File bin = pagesbin::decode(file.readAll());
    for (const pagesbin::Record& r : bin.records)
        if (r.type() == PRT_PAGE_FUNCTION && r.id() == 0)
            return r.text(18, 59);
    return "<no page function record: " + bin.error.toUtf8() + ">";
}

// A value typed as an input method types numbers, key by key or committed
// at once (full-width digits and signs, its full stops, another script's
// digits): where the operation's value is a number, the row shows it and
// PAGES.BIN holds it in ASCII, as the number fields read it, and no box
// says the input was invalid. A text value (Concatenate, "VP := Value" on
// a string VP) stays as typed, in the code page's bytes. A value typed
// before a number VP or operation was chosen is read when it is. Before,
// "１２３" reached PAGES.BIN as a3 b1 a3 b2 a3 b3.
TEST(PageEventDialog, ANumberValueTypedInFullWidthFormsIsCompiledInAscii)
{
    enum Vp { None, N16, N32, N64, Str };
    const struct {
        const char* call;
        Vp vp;
        const char* typed;
        bool committed;   // by an input method at once, else key by key
        const char* shown;
        QByteArray compiled;
        Vp laterVp = None; // a VP chosen after the value was typed
        const char* laterCall = nullptr;
    } cases[] = {
        {"VP := Value", N16, "123", false, "123", "123"},
        {"VP := Value", N16, "１２３", false, "123", "123"},
        {"VP := Value", N32, "１２３", true, "123", "123"},
        {"VP := Value", N64, "－４５", false, "-45", "-45"},
        {"VP := Value", N32, "＋７", true, "+7", "+7"},
        {"VP := Value", N32, "\u22127", false, "-7", "-7"},
        {"VP := Value", N32, "１２．５", false, "12.5", "12.5"},
        {"VP := Value", N32, "１２。５", true, "12.5", "12.5"},
        {"VP := Value", N16, "１２｡５", false, "12.5", "12.5"},
        {"VP := VP + Value", N16, "١٢", false, "12", "12"},
        {"VP := VP - Value", N32, "－１", true, "-1", "-1"},
        {"VP := VP * Value", N64, "１０", false, "10", "10"},
        {"VP := VP / Value", N16, "２", false, "2", "2"},
        {"*VP := *VP XOR Value", N32, "２５５", true, "255", "255"},
        {"Byte0(VP) := Byte0(Value)", N16, "６５", false, "65", "65"},
        {"bit3(VP) := LSB(Value)", N16, "１", false, "1", "1"},
        {"VP := Concatenate(VP,Value)", Str, "１２３", true, "１２３", "\xa3\xb1\xa3\xb2\xa3\xb3"},
        {"VP := Concatenate(VP,Value)", Str, "ＯＫ。", false, "ＯＫ。", "\xa3\xcf\xa3\xcb\xa1\xa3"},
        {"VP := Value", Str, "１２３", true, "１２３", "\xa3\xb1\xa3\xb2\xa3\xb3"},
        {"VP := Value", None, "１２３", false, "123", "123", N16},
        {"VP := Concatenate(VP,Value)", Str, "１２３", false, "123", "123", N32, "VP := VP + Value"},
    };
    auto vpOf = [](const CProjectManager& p, Vp vp) -> const CAddress* {
        switch (vp) {
        case N16: return p.GetVpN16List().front();
        case N32: return p.GetVpN32List().front();
        case N64: return p.GetVpN64List().front();
        case Str: return p.GetVpStringList().front();
        case None: break;
        }
        return nullptr;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.call << " " << int(c.vp) << " \"" << c.typed << "\""
                                        << (c.committed ? " committed" : " typed"));
        FunctionPage project;
        CDlgPageEvent& dialog = project.open(c.call);
        if (const CAddress* vp = vpOf(project.p, c.vp)) {
            ASSERT_TRUE(commit(dialog, CDlgPageEvent::kRowVpAddress, vp->GetName()));
        }
        dialog.resize(760, 480);
        dialog.show();
        QApplication::processEvents();
        auto* edit = qobject_cast<QLineEdit*>(dialog.GridView()->BeginEdit(dialog.GridRow(CDlgPageEvent::kRowValue)));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        const QString typed = QString::fromUtf8(c.typed);
        if (c.committed)
            testsupport::commitText(edit, typed);
        else
            testsupport::typeKeys(edit, typed);
        pressKey(edit, Qt::Key_Return);
        QApplication::processEvents();
        if (c.laterCall) {
            ASSERT_TRUE(commit(dialog, CDlgPageEvent::kRowCall, QString(c.laterCall)));
        }
        if (const CAddress* vp = vpOf(project.p, c.laterVp)) {
            ASSERT_TRUE(commit(dialog, CDlgPageEvent::kRowVpAddress, vp->GetName()));
        }
        EXPECT_EQ(project.f->m_strValue, QString::fromUtf8(c.shown));
        EXPECT_EQ(value(dialog, CDlgPageEvent::kRowValue), QString::fromUtf8(c.shown)) << "the row";
        EXPECT_EQ(compiledValue(project.area), c.compiled) << "PAGES.BIN";
        EXPECT_TRUE(project.boxes.isEmpty()) << project.boxes.join('\n').toStdString();
    }
}

TEST(PageEventDialog, AValueTheEscapeRulesChangeIsWarnedAboutAndKeptCorrected)
{
    FunctionPage project;
    CDlgPageEvent& dialog = project.open("VP := Value");
    CPageEvent* f = project.f;
    ASSERT_TRUE(commit(dialog, CDlgPageEvent::kRowValue, QString("12#41")));
    EXPECT_EQ(f->m_strValue, "12#41");
    EXPECT_TRUE(project.boxes.isEmpty());
    ASSERT_TRUE(commit(dialog, CDlgPageEvent::kRowValue, QString("AB#00C")));
    EXPECT_EQ(project.boxes,
              QStringList{"Warning! Input data invalid.\r\nOriginal:AB#00C\r\nCorrected:ABC\r\n"});
    EXPECT_EQ(f->m_strValue, "ABC");
    EXPECT_EQ(value(dialog, CDlgPageEvent::kRowValue), "ABC");
}

TEST(PageEventDialog, NoRowResetsTheGrid)
{
    FunctionPage project;
    CWorkArea& area = project.area;
    CPageEvent* f = area.m_elementTable.FindPageFunction(0);
    f->m_strCall = "VP := Value";
    f->m_strValue = "5";
    f->m_strVpAddress = project.p.GetVpN32List().front()->GetName();
    CDlgPageEvent& dialog = project.open();
    EXPECT_EQ(value(dialog, CDlgPageEvent::kRowId), "0");
    EXPECT_EQ(value(dialog, CDlgPageEvent::kRowValue), "5");
    EXPECT_TRUE(dialog.GridRow(CDlgPageEvent::kRowCall)->IsEnabled());
    dialog.List()->clearSelection();
    EXPECT_EQ(dialog.m_pCurrent, nullptr);
    EXPECT_EQ(value(dialog, CDlgPageEvent::kRowId), "");
    EXPECT_EQ(value(dialog, CDlgPageEvent::kRowValue), "");
    EXPECT_EQ(value(dialog, CDlgPageEvent::kRowCall), "None");
    EXPECT_EQ(value(dialog, CDlgPageEvent::kRowVpAddress), "None");
    for (int r = CDlgPageEvent::kRowId; r <= CDlgPageEvent::kRowCompileAs; ++r)
        EXPECT_FALSE(dialog.GridRow(static_cast<Row>(r))->IsEnabled()) << r;
    // A commit without a function changes nothing.
    commit(dialog, CDlgPageEvent::kRowValue, QString("9"));
    EXPECT_EQ(f->m_strValue, "5");
}

TEST(PageEventDialog, ChineseOptionsStoreTheEnglishKeys)
{
    FunctionPage project;
    theApp.m_Multilingual.SetLanguage(1);
    CWorkArea& area = project.area;
    CDlgPageEvent dialog(&area);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("页面功能"));
    dialog.List()->selectRow(0);
    const QString shown = theApp.m_Multilingual.Keyboard(45); // VP := DelLastChar(VP)
    ASSERT_NE(shown, "VP := DelLastChar(VP)");
    ASSERT_TRUE(dialog.GridRow(CDlgPageEvent::kRowCall)->HasOption(shown));
    ASSERT_TRUE(commit(dialog, CDlgPageEvent::kRowCall, shown));
    EXPECT_EQ(area.m_elementTable.FindPageFunction(0)->m_strCall, "VP := DelLastChar(VP)");
    EXPECT_EQ(value(dialog, CDlgPageEvent::kRowCall), shown);
    EXPECT_EQ(dialog.GridRow(CDlgPageEvent::kRowVpAddress)->GetOption(0), QString::fromUtf8("无"));
}

TEST(PageEventDialog, ANameIsEditedInTheList)
{
    FunctionPage project;
    CWorkArea& area = project.area;
    area.m_elementTable.AddPageFunction();
    CDlgPageEvent dialog(&area);
    dialog.resize(760, 480);
    dialog.show();
    QApplication::processEvents();
    CExListCtrl& list = *dialog.List();
    // The id column is not edited.
    doubleClickCell(list, 1, 0);
    EXPECT_FALSE(list.IsEditing());
    doubleClickCell(list, 1, 1);
    ASSERT_TRUE(list.IsEditing());
    typeIntoEditor(list, "Reset counters");
    pressKey(list.Editor(), Qt::Key_Return);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_TRUE(dialog.isVisible()) << "Enter ends the edit, not the dialog";
    EXPECT_EQ(area.m_elementTable.FindPageFunction(1)->m_strName, "Reset counters");
    EXPECT_EQ(area.m_elementTable.FindPageFunction(0)->m_strName, "Function0");
    EXPECT_EQ(list.GetItemText(1, 1), "Reset counters");
    EXPECT_EQ(project.p.m_bModified, 1);
}

} // namespace c_dlg_page_event_test

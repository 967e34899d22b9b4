// The Decimal Icon's property set on the model: the preview wrapped as a
// 16-bit VP holds it, the format rows stored language-free, the
// older type names rewritten, the rows shown by the model, the project's
// icons a fixed list after a load, the compile width left alone by the
// transparency, and a typed VP outside the VP areas warned of.
#include "IconSetTesting.h"

#include "fw/ui/PropertyGridView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>

namespace decimal_icon_set_test {

using settest::Texts;

namespace {

// Drives the Decimal Icon's property grid and checks both sides of each edit, the stored field and
// the shown cell. A test sets fields on the fixture's one CPageElement, loads it with show(),
// writes a cell through change(), commit() or a real editor, then reads the element and the cell
// back. The pane works on that same element, so nothing is copied back by hand. Cases of a table
// share the element, so a case has to set again whatever an earlier one may have changed.
constexpr int kDecimalIcon = 122;

// A path is the index of the group and then of the cell within it, both from 0. A group or cell
// added in front of one of these moves the numbers behind it, and a stale path then reads a
// neighbouring cell.
#define TRANSPARENT_ROW {1, 0}
#define ALIGN_ROW {2, 0}
#define INTEGER_ROW {2, 1}
#define VP_TYPE_ROW {3, 0}
#define LIBRARY_ROW {3, 2}
#define LIST_ROW {3, 3}
#define CHOOSER_ROW {3, 4}
#define COMPILE_ROW {4, 0}
#define ICON_PACK_VP_ROW {5, 1}
#define PREVIEW_ROW {6, 0}

class DecimalIconSet : public settest::IconSetTest {
protected:
    // gtest builds a new fixture for each test, so these values hold at the start of a test but
    // not at the start of each table case. The base is set up first.
    void SetUp() override
    {
        settest::IconSetTest::SetUp();
        decimal.m_elementType = kDecimalIcon;
        decimal.m_rect = CRect(20, 20, 80, 40);
        decimal.m_strIcon = QStringLiteral("None");
        decimal.m_strIconLibrary = QStringLiteral("None");
        decimal.m_strAddressType = QStringLiteral("VP_N16");
        decimal.m_strAlign = QStringLiteral("Left");
        decimal.m_strNumberInteger = QStringLiteral("3");
        decimal.m_strNumberDecimal = QStringLiteral("0");
    }
    // Hands the pane the address of `decimal`, so later commits land in the fixture's element. A
    // field changed directly afterwards reaches the cells only with another show().
    void show() { thePane().ShowElementProperties(kDecimalIcon, &decimal); }
    // Puts a placeholder in the cell first, "-" for a text and -99 for other types, so the commit
    // is a change even where the cell already shows the value. With no cell at the path the ASSERT
    // leaves only this helper; the calling test goes on.
    void change(std::initializer_list<int> path, const QVariant& value)
    {
        CMFCPropertyGridProperty* p = at(kDecimalIcon, path);
        ASSERT_NE(p, nullptr);
        p->SetValue(value.metaType().id() == QMetaType::QString ? QVariant(QStringLiteral("-")) : QVariant(-99));
        thePane().GridOfKind(kDecimalIcon)->CommitValue(p, value);
    }
    CPageElement decimal;
};

} // namespace

// A 16-bit VP holds a value beyond it by its low 16 bits, as the module
// keeps it; only past 65536 either way is the preview held at an end.
TEST_F(DecimalIconSet, APreviewBeyondA16BitVpWrapsAsTheVpHoldsIt)
{
    // Between -65536 and 65536 a 16-bit VP drops multiples of 65536: 40000 - 65536 = -25536 and
    // -40000 + 65536 = 25536. One step further the value is held instead: 65537 gives 32767 and
    // -65537 gives -32768. The VP_N32 rows show that the rule belongs to the type.
    struct Case {
        const char* type;
        int typed;
        int stored;
    } cases[] = {
        {"VP_N16", 32768, -32768},  {"VP_N16", 65535, -1},     {"VP_N16", 65536, 0},
        {"VP_N16", 40000, -25536},  {"VP_N16", -32769, 32767}, {"VP_N16", -40000, 25536},
        {"VP_N16", -65536, 0},      {"VP_N16", 65537, 32767},  {"VP_N16", -65537, -32768},
        {"VP_N16", 100000, 32767},  {"VP_N16", -1, -1},        {"VP_N16", 1234, 1234},
        {"VP_N32", 65535, 65535},   {"VP_N32", -70000, -70000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.typed));
        decimal.m_strAddressType = QString::fromLatin1(c.type);
        show();
        change(PREVIEW_ROW, c.typed);
        // The preview is stored as text in m_elementName. Both it and the cell have to carry the
        // corrected number, so a typed 32768 may not stay visible beside a stored -32768.
        EXPECT_EQ(decimal.m_elementName, QString::number(c.stored));
        EXPECT_EQ(shown(kDecimalIcon, PREVIEW_ROW), QString::number(c.stored));
    }
}

// A preview typed into the cell's editor and ended with Enter is taken
// whole: a 16-bit VP's rule applies to it (32768 shows -32768), a 32-bit VP
// keeps it; what the cell cannot take (no whole number, or one that 32 bits
// do not hold) is refused with a line, and the element keeps its preview.
TEST_F(DecimalIconSet, APreviewTypedIntoTheCellIsTakenWholeOrRefusedWithALine)
{
    const char* const refused = "WARNING:The preview value %1 is refused: it must be a whole number from "
                                "-2147483648 to 2147483647";
    // The 32-bit check comes before the 16-bit rule: 100000 is held at 32767 on VP_N16, but
    // 99999999999999999999 is refused there and not held. Both ends of the 32-bit range are
    // accepted and one step beyond each is refused; "+12" is stored without its sign.
    struct Case {
        const char* type;
        const char* typed;
        const char* stored; // nullptr: refused
    } cases[] = {
        {"VP_N16", "32768", "-32768"},          {"VP_N16", "65536", "0"},
        {"VP_N16", "100000", "32767"},          {"VP_N16", "-100000", "-32768"},
        {"VP_N32", "100000", "100000"},         {"VP_N32", "2147483647", "2147483647"},
        {"VP_N32", "-2147483648", "-2147483648"}, {"VP_N32", "+12", "12"},
        {"VP_N32", "2147483648", nullptr},      {"VP_N32", "-2147483649", nullptr},
        {"VP_N16", "99999999999999999999", nullptr}, {"VP_N16", "12a", nullptr},
        {"VP_N16", "1.5", nullptr},             {"VP_N16", "-", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.typed);
        decimal.m_strAddressType = QString::fromLatin1(c.type);
        // 7 is the result of no case, so finding it afterwards proves that a refused entry left
        // the preview alone.
        decimal.m_elementName = QStringLiteral("7");
        show();
        fw::CPropertyGridView view;
        view.SetGrid(thePane().GridOfKind(kDecimalIcon));
        view.show();
        QWidget* editor = view.BeginEdit(at(kDecimalIcon, PREVIEW_ROW));
        ASSERT_NE(editor, nullptr);
        auto* spin = qobject_cast<QAbstractSpinBox*>(editor);
        ASSERT_NE(spin, nullptr) << "a spin box";
        // With everything selected the first key replaces the old 7 instead of being added to it.
        spin->selectAll();
        lines.clear();
        for (QChar ch : QString::fromLatin1(c.typed)) {
            // The key code is 0 and the character travels in the event's text, which is what the
            // editor inserts.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(spin, &press);
        }
        // Read before Enter: the editor must hold even "12a" or 2147483648 as typed, because the
        // refusal line quotes the typed text.
        EXPECT_EQ(spin->text(), c.typed) << "nothing typed is dropped";
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(spin, &enter);
        QApplication::processEvents();
        const QString stored = QString::fromLatin1(c.stored ? c.stored : "7");
        EXPECT_EQ(decimal.m_elementName, stored);
        EXPECT_EQ(shown(kDecimalIcon, PREVIEW_ROW), stored);
        EXPECT_EQ(lines, c.stored ? QStringList{} : QStringList{QString::fromLatin1(refused).arg(c.typed)});
        // The view ends with this turn of the loop while the grid stays with the pane, so the view
        // lets go of it first.
        view.SetGrid(nullptr);
    }
}

// Cells show the words of the language in force while the element keeps one English word or a
// number, so a project reads the same in either language.
TEST_F(DecimalIconSet, FormatRowsAreStoredLanguageFree)
{
    for (int language : {0, 1}) {
        setLanguage(language);
        // The turn before left "Right" here, which would fail the check of the loaded text.
        decimal.m_strAlign = QStringLiteral("Left");
        show();
        EXPECT_EQ(shown(kDecimalIcon, ALIGN_ROW), (Texts{"Left", "左对齐"}.In(language)));
        change(ALIGN_ROW, Texts{"Right", "右对齐"}.In(language));
        EXPECT_EQ(decimal.m_strAlign, "Right");
        change(INTEGER_ROW, Texts{"Auto", "自动"}.In(language));
        EXPECT_EQ(decimal.m_strNumberInteger, "Auto");
        change(INTEGER_ROW, QStringLiteral("7"));
        EXPECT_EQ(decimal.m_strNumberInteger, "7");
        // The compile row is stored as a number: I32 as 32 and the automatic choice as 0. A stored
        // 8 is shown as the language's "None".
        change(COMPILE_ROW, QStringLiteral("I32"));
        EXPECT_EQ(decimal.m_wVPMode, 32);
        change(COMPILE_ROW, Texts{"Auto", "自动"}.In(language));
        EXPECT_EQ(decimal.m_wVPMode, 0);
        decimal.m_wVPMode = 8;
        show();
        EXPECT_EQ(shown(kDecimalIcon, COMPILE_ROW), (Texts{"None", "无"}.In(language)));
        change(TRANSPARENT_ROW, Texts{"True", "是"}.In(language));
        // True is stored as -1, not 1, so a comparison with 1 would miss it.
        EXPECT_EQ(decimal.m_bTransBkg, -1);
        EXPECT_EQ(at(kDecimalIcon, TRANSPARENT_ROW)->GetOptionCount(), 2) << "no automatic key colour";
    }
}

// Loading an element may change it: an older type name is replaced during show(), and that counts
// as one undoable step, as the undo list cleared just before shows.
TEST_F(DecimalIconSet, OlderTypeNamesAreRewrittenAndTheRowsFollowTheModel)
{
    decimal.m_strAddressType = QStringLiteral("16 bit number");
    undo.clear();
    show();
    EXPECT_EQ(decimal.m_strAddressType, "VP_N16");
    EXPECT_EQ(shown(kDecimalIcon, VP_TYPE_ROW), "VP_N16");
    EXPECT_EQ(undo.size(), 1u);
    decimal.m_strAddressType = QStringLiteral("32 bit number");
    show();
    EXPECT_EQ(decimal.m_strAddressType, "VP_N32");

    const QString own = addIcon(QSize(8, 12), qRgb(1, 2, 3), "digit");
    show();
    EXPECT_TRUE(visible(kDecimalIcon, LIBRARY_ROW));
    EXPECT_TRUE(visible(kDecimalIcon, ICON_PACK_VP_ROW));
    commit(kDecimalIcon, LIST_ROW, own);
    EXPECT_EQ(decimal.m_strIcon, own);
    EXPECT_EQ(decimal.m_strFirstIcon, own);
    // The icon is 8 by 12 while the element stays 60 by 40 - 20 = 20.
    EXPECT_EQ(decimal.m_rect, CRect(20, 20, 80, 40)) << "the digits do not size the element";
    setModel(settest::kNoLibraryModel);
    decimal.m_strIconLibrary = QStringLiteral("ICO000");
    show();
    // Rows are hidden and not removed, so the paths of the rows behind them still hold: LIST_ROW
    // is committed below while LIBRARY_ROW before it is hidden.
    EXPECT_FALSE(visible(kDecimalIcon, LIBRARY_ROW));
    EXPECT_FALSE(visible(kDecimalIcon, CHOOSER_ROW));
    EXPECT_FALSE(visible(kDecimalIcon, ICON_PACK_VP_ROW));
    // Choosing "None" clears the library as well as the icon, although the library's own row is
    // hidden on this model.
    commit(kDecimalIcon, LIST_ROW, QString::fromUtf8("None"));
    EXPECT_EQ(decimal.m_strIconLibrary, "None");
    EXPECT_EQ(decimal.m_strIcon, "None");
}

// `typing` is whether the list cell accepts text beside its options: not on a model with
// libraries, but on one without them.
TEST_F(DecimalIconSet, AfterALoadTheProjectsIconsAreAFixedListOnModelsWithLibraries)
{
    const QString icon = addIcon(QSize(8, 12), qRgb(1, 2, 3), "digit");
    struct Case {
        const char* model;
        bool typing;
    } cases[] = {{settest::kLibraryModel, false}, {settest::kNoLibraryModel, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        setModel(c.model);
        decimal.m_strIconLibrary = QStringLiteral("None");
        decimal.m_strIcon = icon;
        show();
        ASSERT_TRUE(visible(kDecimalIcon, LIST_ROW));
        EXPECT_EQ(at(kDecimalIcon, LIST_ROW)->IsAllowEdit(), c.typing);
    }
}

// The Decimal Icon keeps no automatic key colour: making it transparent or
// opaque, or picking its key colour, leaves the compile width as set.
TEST_F(DecimalIconSet, TransparencyLeavesTheCompileWidthAsSet)
{
    // The last case writes the key colour cell {1, 1} of an opaque element, which also turns it
    // transparent: m_bTransBkg goes from 0 to -1.
    struct Case {
        const char* what;
        int16_t transparentBefore;
        std::initializer_list<int> cell;
        QVariant value;
        int16_t transparentAfter;
    } cases[] = {
        {"made transparent", 0, TRANSPARENT_ROW, QStringLiteral("True"), -1},
        {"made opaque", -1, TRANSPARENT_ROW, QStringLiteral("False"), 0},
        {"a key colour while opaque", 0, {1, 1}, QVariant::fromValue<uint>(0x00FF00), -1},
    };
    for (const char* width : {"I16", "I32"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(width) + ": " + c.what);
            decimal.m_bTransBkg = c.transparentBefore;
            show();
            change(COMPILE_ROW, QString::fromLatin1(width));
            // The width is recorded after its own commit and checked to be 16 or 32, so the later
            // comparison cannot pass on a width that was never set.
            const int set = decimal.m_wVPMode;
            ASSERT_EQ(set, width == std::string("I16") ? 16 : 32);
            change(c.cell, c.value);
            EXPECT_EQ(decimal.m_bTransBkg, c.transparentAfter);
            EXPECT_EQ(decimal.m_wVPMode, set);
            show();
            EXPECT_EQ(shown(kDecimalIcon, COMPILE_ROW), QString::fromLatin1(width));
        }
    }
}

TEST_F(DecimalIconSet, AVpTypedOutsideTheAreasIsKeptWithAWarning)
{
    // `line` is the start of the expected warning, nullptr for none. The step of the 16-bit area
    // is 2, so the odd 0x08FFFF is off it and 0x080010 is on it; 0x040001 is odd too but lies
    // among the bitmaps, where no step applies.
    const struct {
        const char* typed;
        const char* line;
    } cases[] = {
        {"0x999999", "WARNING:The VP 0x999999 lies in no VP area"},
        {"0x08FFFF", "WARNING:The VP 0x08FFFF is off the step of its area"},
        {"0x040001", nullptr},
        {"0x080010", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        decimal.m_strAddress = QStringLiteral("None");
        show();
        lines.clear();
        commit(kDecimalIcon, {3, 1}, QString::fromLatin1(c.typed));
        EXPECT_EQ(decimal.m_strAddress, c.typed);
        // An ASSERT, because lines[0] below would read past an empty list if the warning did not
        // come.
        ASSERT_EQ(lines.size(), c.line ? 1 : 0);
        if (c.line) {
            EXPECT_TRUE(lines[0].startsWith(QString::fromLatin1(c.line))) << lines[0].toStdString();
        }
    }
}

} // namespace decimal_icon_set_test

// These names are this file's own: the files compiled with it define theirs.
#undef TRANSPARENT_ROW
#undef ALIGN_ROW
#undef INTEGER_ROW
#undef VP_TYPE_ROW
#undef LIBRARY_ROW
#undef LIST_ROW
#undef CHOOSER_ROW
#undef COMPILE_ROW
#undef ICON_PACK_VP_ROW
#undef PREVIEW_ROW

// A number typed into a spin cell of the grid reaches the element whole or
// is refused with one line: nothing typed is dropped as it is typed, a
// value beyond the spin never ends up stored as the digits the spin let
// through, and however the edit ends (Enter, Tab, the focus taken away)
// the line is printed once. Escape ends an edit of any cell and stores
// nothing.
#include "PropertySetTesting.h"

#include "fw/ui/PropertyGridView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace typed_number_cells_test {

namespace {

class TypedNumberCells : public settest::SetTest {
protected:
    // `e` made an element of `kind` with a face of size 40, and shown.
    void showWithFont(CPageElement& e, int kind)
    {
        e.m_elementType = kind;
        e.m_rect = CRect(20, 20, 120, 60);
        e.m_strFont = QStringLiteral("Face TTF");
        e.m_nFontSize = 40;
        thePane().ShowElementProperties(kind, &e);
    }
};

using settest::Ending;

const char* const kRefused = "WARNING:The value %1 is refused: it must be a whole number from %2 to %3";

struct Case {
    int kind;
    const char* cell;
    const char* typed;
    const char* shown; // the cell afterwards
    QString line;      // printed once; empty: none
};

QString refused(const char* typed, int min, int max)
{
    return QString::fromLatin1(kRefused).arg(QLatin1String(typed)).arg(min).arg(max);
}

} // namespace

TEST_F(TypedNumberCells, ANumberTypedIsTakenWholeOrRefusedWithOneLine)
{
    const QString tooLarge = QStringLiteral("WARNING:Value is too large");
    const Case cases[] = {
        // The place, the size and the ID: their own rules refuse with their lines.
        {kTypeStaticString, "X", "1367", "20", tooLarge},
        {kTypeStaticString, "X", "2000", "20", tooLarge},
        {kTypeStaticString, "X", "-5", "20", tooLarge},
        {kTypeStaticString, "Y", "99999999999", "20", tooLarge},
        {kTypeStaticString, "Width", "1500", "100", tooLarge},
        {kTypeStaticString, "X", "300", "300", {}},
        {kTypeAnimation, "ID", "12", "0", QStringLiteral("WARNING:ID range( 0 - 7 )")},
        {kTypeStaticIcon, "ID", "128", "0", QStringLiteral("WARNING:ID range( 0 - 127 )")},
        {kTypeTachometer, "X", "1366", "20", tooLarge},
        // Other cells keep to their range and refuse what lies beyond it.
        {kTypeProgressBar, "Gap Width", "51", "1", refused("51", 0, 50)},
        {kTypeProgressBar, "Gap Width", "50", "50", {}},
        {kTypeProgressBar, "Min Value", "-1", "0", refused("-1", 0, 2147483647)},
        {kTypeProgressBar, "Gap Width", "5x", "1", refused("5x", 0, 50)},
        {kTypeStringVariable, "Length", "128", "0", refused("128", 0, 127)},
        {kTypeGraph, "Max Value", "40000", "32767", refused("40000", -32768, 32767)},
        {kTypeGraph, "Min Value", "-32768", "-32768", {}},
        {kTypeIndexedIcon, "Preview Value", "32768", "0", refused("32768", 0, 32767)},
        {kTypeBitIcon, "Bit Position", "32", "0", refused("32", 0, 31)},
        {kTypeBitIcon, "Preview Value", "2", "0", refused("2", 0, 1)},
        {kTypeQrCode, "Scale", "9", "0", refused("9", 1, 8)},
        {kTypeTachometer, "Start Angle", "361", "0", refused("361", 0, 360)},
        {kTypePipWindow, "Width", "1367", "100", refused("1367", 10, 1366)},
    };
    for (Ending ending : {Ending::Enter, Ending::Tab, Ending::FocusTaken}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("kind %1, %2, typed %3, ending %4")
                             .arg(c.kind)
                             .arg(QLatin1String(c.cell), QLatin1String(c.typed))
                             .arg(int(ending))
                             .toStdString());
            CPageElement e;
            e.m_elementType = c.kind;
            e.m_rect = CRect(20, 20, 120, 60);
            thePane().ShowElementProperties(c.kind, &e);
            CMFCPropertyGridProperty* cell = named(c.kind, c.cell);
            ASSERT_NE(cell, nullptr);
            ASSERT_TRUE(cell->HasSpin());
            const CRect rect = e.m_rect;
            const int id = e.m_elementID;
            fw::CPropertyGridView view;
            QWidget* editor = openEditor(view, c.kind, cell);
            ASSERT_NE(editor, nullptr);
            auto* spin = qobject_cast<QAbstractSpinBox*>(editor);
            ASSERT_NE(spin, nullptr);
            spin->selectAll();
            lines.clear();
            settest::typeKeys(spin, QLatin1String(c.typed));
            EXPECT_EQ(spin->text(), QLatin1String(c.typed)) << "nothing typed is dropped";
            settest::EndEdit(spin, ending);
            // The editor is gone; its closing ends no second edit.
            settest::CloseEditor(view);
            EXPECT_EQ(cell->FormatProperty(), QLatin1String(c.shown));
            EXPECT_EQ(lines, c.line.isEmpty() ? QStringList{} : QStringList{c.line});
            if (!c.line.isEmpty()) {
                EXPECT_EQ(e.m_rect, rect) << "a refused value changes nothing";
                EXPECT_EQ(e.m_elementID, id);
            }
            view.SetGrid(nullptr);
        }
    }
}

// Numbers as people type them into a spin cell, typed key by key and
// pasted at once: decimal digits of any script (a Chinese input method's
// full-width digits and minus, Arabic-Indic digits) are the digits they
// are; any other text is refused whole with one line that names the range,
// never taken as the digits left when its other keys are dropped.
TEST_F(TypedNumberCells, DigitsOfAnyScriptAreTakenAndAnyOtherTextIsRefusedWhole)
{
    const QString tenThousandDigits = QString(10000, QLatin1Char('9'));
    const struct {
        QString typed;
        int held; // the Min Value afterwards (it was 7)
        bool refused;
    } cases[] = {
        {QString::fromUtf8("１２３"), 123, false},
        {QString::fromUtf8("－５"), -5, false},
        {QString::fromUtf8("١٢٣"), 123, false},
        {QString::fromUtf8("1２3"), 123, false},
        {QString::fromUtf8("−12"), -12, false},
        {QString::fromUtf8("  ４２ "), 42, false},
        {QStringLiteral("1e3"), 7, true},
        {QStringLiteral("0x10"), 7, true},
        {QStringLiteral("4 2"), 7, true},
        {QString::fromUtf8("１２a"), 7, true},
        {tenThousandDigits, 7, true},
    };
    for (bool paste : {false, true})
        for (Ending ending : {Ending::Enter, Ending::FocusTaken})
            for (const auto& c : cases) {
                SCOPED_TRACE(QStringLiteral("%1 %2, ending %3")
                                 .arg(paste ? QStringLiteral("pasted") : QStringLiteral("typed"), c.typed.left(12))
                                 .arg(int(ending))
                                 .toStdString());
                CPageElement e;
                e.m_elementType = kTypeGraph;
                e.m_rect = CRect(20, 20, 120, 60);
                e.m_iMinValue = 7;
                e.m_iMaxValue = 1000;
                thePane().ShowElementProperties(kTypeGraph, &e);
                CMFCPropertyGridProperty* cell = named(kTypeGraph, "Min Value");
                ASSERT_NE(cell, nullptr);
                fw::CPropertyGridView view;
                auto* spin = qobject_cast<QAbstractSpinBox*>(openEditor(view, kTypeGraph, cell));
                ASSERT_NE(spin, nullptr);
                auto* edit = spin->findChild<QLineEdit*>();
                ASSERT_NE(edit, nullptr);
                lines.clear();
                testsupport::enterText(edit, c.typed, paste, spin);
                EXPECT_EQ(spin->text(), c.typed) << "no key is dropped";
                settest::EndEdit(spin, ending);
                settest::CloseEditor(view);
                EXPECT_EQ(e.m_iMinValue, c.held);
                EXPECT_EQ(cell->FormatProperty(), QString::number(c.held));
                EXPECT_EQ(lines, c.refused ? QStringList{QString::fromLatin1(kRefused)
                                                             .arg(c.typed.trimmed())
                                                             .arg(-32768)
                                                             .arg(32767)}
                                           : QStringList{});
                view.SetGrid(nullptr);
            }
}

// The line of a text refused in a place or a size names what the element
// can take where it stands on its screen (a 1024 x 600 module), not the
// spin's 0 to 1366; digits of any script are taken there too.
TEST_F(TypedNumberCells, ThePlaceOrSizeRefusedNamesTheRangeTheElementCanTake)
{
    theApp.m_projectManager.m_nScreenWidth = 1024;
    theApp.m_projectManager.m_nScreenHeight = 600;
    const struct {
        int kind;
        const char* cell;
        const char* typed;
        const char* shown;
        QString line;
    } cases[] = {
        {kTypeStaticString, "X", "abc", "20", refused("abc", 0, 924)},
        {kTypeStaticString, "Y", "4 2", "20", refused("4 2", 0, 560)},
        {kTypeStaticString, "Width", "1e3", "100", refused("1e3", 10, 1004)},
        {kTypeStaticString, "Height", "0x10", "40", refused("0x10", 10, 580)},
        {kTypeStaticString, "X", "９００", "900", {}},
        {kTypeTachometer, "X", "abc", "20", refused("abc", 0, 924)},
        {kTypeProgressBar, "Height", "abc", "40", refused("abc", 1, 580)},
        {kTypeStaticIcon, "ID", "abc", "0", refused("abc", 0, 127)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1, %2, %3")
                         .arg(c.kind)
                         .arg(QLatin1String(c.cell), QString::fromUtf8(c.typed))
                         .toStdString());
        CPageElement e;
        e.m_elementType = c.kind;
        e.m_rect = CRect(20, 20, 120, 60);
        thePane().ShowElementProperties(c.kind, &e);
        CMFCPropertyGridProperty* cell = named(c.kind, c.cell);
        ASSERT_NE(cell, nullptr);
        fw::CPropertyGridView view;
        auto* spin = qobject_cast<QAbstractSpinBox*>(openEditor(view, c.kind, cell));
        ASSERT_NE(spin, nullptr);
        spin->selectAll();
        lines.clear();
        settest::typeKeys(spin, QString::fromUtf8(c.typed));
        settest::EndEdit(spin, Ending::Enter);
        settest::CloseEditor(view);
        EXPECT_EQ(cell->FormatProperty(), QLatin1String(c.shown));
        EXPECT_EQ(lines, c.line.isEmpty() ? QStringList{} : QStringList{c.line});
        view.SetGrid(nullptr);
    }
}

// What the kinds' own rules do without a line (the README says so): a
// width or height below the smallest of its kind is left as it was, and a
// Tachometer's negative ID, X or Y is taken as 0 and shown.
TEST_F(TypedNumberCells, TheRulesThatTakeOrLeaveANumberWithoutALine)
{
    const struct {
        int kind;
        const char* cell;
        const char* typed;
        const char* shown;
        CRect rect; // the element afterwards
    } cases[] = {
        {kTypeStaticString, "Width", "5", "100", CRect(20, 20, 120, 60)},
        {kTypeStaticString, "Height", "9", "40", CRect(20, 20, 120, 60)},
        {kTypeTachometer, "X", "-1", "0", CRect(0, 20, 100, 60)},
        {kTypeTachometer, "Y", "-1", "0", CRect(20, 0, 120, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1, %2, %3")
                         .arg(c.kind)
                         .arg(QLatin1String(c.cell), QLatin1String(c.typed))
                         .toStdString());
        CPageElement e;
        e.m_elementType = c.kind;
        e.m_rect = CRect(20, 20, 120, 60);
        thePane().ShowElementProperties(c.kind, &e);
        CMFCPropertyGridProperty* cell = named(c.kind, c.cell);
        ASSERT_NE(cell, nullptr);
        fw::CPropertyGridView view;
        auto* spin = qobject_cast<QAbstractSpinBox*>(openEditor(view, c.kind, cell));
        ASSERT_NE(spin, nullptr);
        spin->selectAll();
        lines.clear();
        settest::typeKeys(spin, QLatin1String(c.typed));
        settest::EndEdit(spin, Ending::Enter);
        settest::CloseEditor(view);
        EXPECT_EQ(cell->FormatProperty(), QLatin1String(c.shown));
        EXPECT_EQ(e.m_rect, c.rect);
        EXPECT_EQ(lines, QStringList{});
        view.SetGrid(nullptr);
    }
}

// A whole-number cell without a spin (Font Size) refuses letters typed into
// it with one line, however the edit ends; the element keeps its size.
TEST_F(TypedNumberCells, TextThatIsNoWholeNumberIsRefusedWithOneLineInACellWithoutASpin)
{
    const struct {
        int kind;
        const char* typed;
    } cases[] = {{kTypeStaticString, "abc"}, {kTypeStaticString, "12px"}, {kTypeStaticString, "4.5"}};
    for (Ending ending : {Ending::Enter, Ending::FocusTaken}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("kind %1, typed %2, ending %3")
                             .arg(c.kind)
                             .arg(QLatin1String(c.typed))
                             .arg(int(ending))
                             .toStdString());
            CPageElement e;
            showWithFont(e, c.kind);
            CMFCPropertyGridProperty* cell = named(c.kind, "FontSize");
            if (!cell)
                cell = named(c.kind, "Font Size");
            ASSERT_NE(cell, nullptr);
            ASSERT_FALSE(cell->HasSpin());
            const QString before = cell->FormatProperty();
            fw::CPropertyGridView view;
            QWidget* editor = openEditor(view, c.kind, cell);
            ASSERT_NE(editor, nullptr);
            auto* edit = qobject_cast<QLineEdit*>(editor);
            if (!edit)
                edit = editor->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            lines.clear();
            settest::typeKeys(edit, QLatin1String(c.typed));
            settest::EndEdit(edit, ending);
            settest::CloseEditor(view);
            EXPECT_EQ(lines, QStringList{QStringLiteral("WARNING:The value %1 is refused: it must be a whole number")
                                             .arg(QLatin1String(c.typed))});
            EXPECT_EQ(e.m_nFontSize, 40);
            EXPECT_EQ(cell->FormatProperty(), before);
            view.SetGrid(nullptr);
        }
    }
}

// Digits of any script typed into the whole-number cell without a spin
// are the digits they are.
TEST_F(TypedNumberCells, DigitsOfAnyScriptAreTakenInACellWithoutASpin)
{
    for (const char* typed : {"３２", "٣٢", "3２"}) {
        SCOPED_TRACE(typed);
        CPageElement e;
        showWithFont(e, kTypeStaticString);
        CMFCPropertyGridProperty* cell = named(kTypeStaticString, "FontSize");
        if (!cell)
            cell = named(kTypeStaticString, "Font Size");
        ASSERT_NE(cell, nullptr);
        fw::CPropertyGridView view;
        QWidget* editor = openEditor(view, kTypeStaticString, cell);
        ASSERT_NE(editor, nullptr);
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit)
            edit = editor->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        lines.clear();
        settest::typeKeys(edit, QString::fromUtf8(typed));
        settest::EndEdit(edit, Ending::Enter);
        settest::CloseEditor(view);
        EXPECT_EQ(e.m_nFontSize, 32);
        EXPECT_EQ(lines, QStringList{});
        view.SetGrid(nullptr);
    }
}

// Escape ends the edit of a cell, whatever its editor (a spin, a line, a
// line with a list, a line with a browse button), and stores nothing: the
// element keeps its value, no line is printed, and the focus leaving the
// closed editor commits nothing afterwards.
TEST_F(TypedNumberCells, EscapeEndsAnEditAndStoresNothing)
{
    const struct {
        int kind;
        const char* cell;
        const char* typed;
    } cases[] = {
        {kTypeStaticString, "X", "300"},
        {kTypeStaticString, "FontSize", "12"},
        {kTypeStaticString, "String content", "Changed"},
        {kTypeStaticString, "Enable Address", "0x001234"},
        {kTypeProgressBar, "Gap Width", "7"},
        {kTypeStaticIcon, "ID", "5"},
        {kTypeStaticString, "FONT", "Other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1, %2").arg(c.kind).arg(QLatin1String(c.cell)).toStdString());
        CPageElement e;
        showWithFont(e, c.kind);
        CMFCPropertyGridProperty* cell = named(c.kind, c.cell);
        ASSERT_NE(cell, nullptr);
        const QString before = cell->FormatProperty();
        const CRect rect = e.m_rect;
        const int id = e.m_elementID;
        const auto held = [](const CPageElement& el) {
            return QStringList{QString::number(el.m_nFontSize), el.m_strTitle, el.m_strAddressEnableVP,
                               QString::number(el.m_DotHeight), el.m_strFont};
        };
        const QStringList kept = held(e);
        fw::CPropertyGridView view;
        QWidget* editor = openEditor(view, c.kind, cell);
        ASSERT_NE(editor, nullptr);
        // The keys go where the editor's focus goes.
        QWidget* box = editor;
        while (box->focusProxy())
            box = box->focusProxy();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
            spin->selectAll();
        else if (auto* edit = qobject_cast<QLineEdit*>(box))
            edit->selectAll();
        else
            FAIL() << "no line to type into";
        lines.clear();
        settest::typeKeys(box, QLatin1String(c.typed));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
        EXPECT_EQ(view.GetInPlaceEditor(), nullptr) << "Escape ends the edit";
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(box, &out);
        QApplication::processEvents();
        EXPECT_EQ(cell->FormatProperty(), before);
        EXPECT_EQ(view.ItemOf(cell)->text(1), before) << "the row shows the value held";
        EXPECT_EQ(lines, QStringList{});
        EXPECT_EQ(e.m_rect, rect);
        EXPECT_EQ(e.m_elementID, id);
        EXPECT_EQ(held(e), kept);
        view.SetGrid(nullptr);
    }
}

} // namespace typed_number_cells_test

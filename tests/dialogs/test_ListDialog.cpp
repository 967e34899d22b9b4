// The List tool's "Create Table" dialog: the first-address proposals, the
// row and column edits' fall-back with the range's line, the refusals of 0, the result record;
// and the keyboard background prompt.
#include "DialogTestSupport.h"

#include "dialogs/CDlgCreateKeyboardTips.h"
#include "dialogs/CVirtualListCtrlDlg.h"
#include "fw/ui/CmyColorButton.h"
#include "project/CAddress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace list_dialog_test {

namespace {

// The project's string VPs, at the given addresses only.
struct StringVps {
    // Resets first because theApp is shared by the tests, so records left by an earlier one would
    // shift the proposals. Each address is both reserved and given a VP record.
    explicit StringVps(std::initializer_list<int> addresses)
    {
        theApp.m_projectManager.Reset();
        for (const int a : addresses) {
            theApp.m_projectManager.m_addressTable.ReserveAddress(1, a);
            theApp.m_projectManager.m_addressTable.AddVpRecord(1, a);
        }
    }
    // Leaves the shared project manager empty for the next case. The tests declare this object
    // before the dialog, so the dialog is destroyed first and never outlives the records.
    ~StringVps() { theApp.m_projectManager.Reset(); }
};

// QLineEdit::setText emits textChanged but not textEdited, which Qt keeps for edits by the user,
// so the signal is sent by hand to reach the dialog's handling of typed counts.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    emit edit->textEdited(text);
}

} // namespace

TEST(ListDialog, FirstAddressProposals)
{
    struct Case {
        // The list owns no elements. Its backing array lives as long as the cases array
        // initialised in place below, so a Case copied out of this test would be left dangling.
        std::initializer_list<int> vps;
        uint32_t cells;
        uint32_t proposed;
    };
    // One cell takes a block of 0x80 addresses, and the lowest gap with enough blocks wins.
    // Between 0x000 and 0x280 the free range is 0x080 to 0x27F, which is 0x200 or 4 blocks. A
    // fifth cell no longer fits, so the proposal moves behind the last VP: 0x280 + 0x80 = 0x300.
    const Case cases[] = {
        {{}, 4, 0x000000},
        {{0x80, 0x100}, 4, 0x000180},  // the gap before 0x80 holds no 4 blocks
        {{0x000, 0x280}, 4, 0x000080}, // exactly 4 free blocks
        {{0x000, 0x280}, 5, 0x000300},
        {{0x200}, 4, 0x000000},
        {{0x100, 0x80}, 1, 0x000000}, // sorted first
    };
    for (const Case& c : cases) {
        StringVps vps(c.vps);
        EXPECT_EQ(CVirtualListCtrlDlg::FindFirstFreeStringAddress(c.cells), c.proposed) << c.cells;
    }
}

TEST(ListDialog, StartValuesAndEdits)
{
    ScriptedDialogs dialogs;
    // Only one block is free below 0x80, so the 3 x 3 cells of the start values have to go behind
    // the last VP, at 0x100 + 0x80 = 0x180.
    StringVps vps({0x80, 0x100});
    // The font checks below (entry 5, "24_ASCII_Sys") count on the library holding the system
    // fonts by the time the dialog is built.
    theApp.m_fontLibrary.FillSystemFonts();
    CVirtualListCtrlDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Create Table");
    EXPECT_EQ(dlg.m_wndRows->text(), "3");
    EXPECT_EQ(dlg.m_wndColumns->text(), "3");
    EXPECT_EQ(dlg.m_wndFirstAddress->text(), "0x000180") << "room for 9 cells";
    EXPECT_TRUE(dlg.m_wndOrderZ->isChecked());
    EXPECT_EQ(dlg.m_wndOrderZ->toolTip(), "Top To Bottom Left To Right");
    EXPECT_EQ(dlg.m_wndAlign->currentText(), "Align Left") << "the first of the sorted list";
    EXPECT_TRUE(dlg.m_wndAutoHeight->isChecked());
    EXPECT_EQ(dlg.m_wndFont->currentIndex(), 5);
    EXPECT_EQ(dlg.m_wndFont->currentText(), "24_ASCII_Sys");
    EXPECT_EQ(dlg.m_wndFontColor->GetColor(), QColor(255, 0, 0));
    EXPECT_FALSE(dlg.m_wndBorder->isChecked());
    // With the border box off, everything that depends on it starts disabled. The list names
    // QWidget* because the controls are of different classes.
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.m_wndBorderWidth, dlg.m_wndBorderColor, dlg.m_wndSpacing,
                                                      dlg.m_wndFill, dlg.m_wndFillColor})
        EXPECT_FALSE(w->isEnabled());
    dlg.m_wndBorder->setChecked(true);
    EXPECT_TRUE(dlg.m_wndSpacing->isEnabled());
    EXPECT_FALSE(dlg.m_wndFillColor->isEnabled()) << "only with both boxes";
    dlg.m_wndFill->setChecked(true);
    EXPECT_TRUE(dlg.m_wndFillColor->isEnabled());

    // 0 and 171 turn back into the last accepted count.
    typeInto(dlg.m_wndRows, "5");
    EXPECT_EQ(dlg.m_wndRows->text(), "5");
    typeInto(dlg.m_wndRows, "0");
    EXPECT_EQ(dlg.m_wndRows->text(), "5");
    typeInto(dlg.m_wndRows, "171");
    EXPECT_EQ(dlg.m_wndRows->text(), "5");
    typeInto(dlg.m_wndColumns, "171");
    EXPECT_EQ(dlg.m_wndColumns->text(), "3");
    EXPECT_EQ(dlg.m_wndFirstAddress->text(), "0x000180") << "15 cells after the last VP";
    // Shrinking to 1 x 1 leaves one cell, which fits the single block from 0x000 to 0x07F. The
    // proposal therefore has to be worked out again on edits, not just when the dialog opens.
    typeInto(dlg.m_wndColumns, "1");
    typeInto(dlg.m_wndRows, "1");
    EXPECT_EQ(dlg.m_wndFirstAddress->text(), "0x000000");

    // The pictures choose the order too.
    dlg.m_wndPictureN->click();
    EXPECT_TRUE(dlg.m_wndOrderN->isChecked());
    EXPECT_FALSE(dlg.m_wndOrderZ->isChecked());
    // The dialog's own member changes with the click, before OK fills the settings record.
    EXPECT_EQ(dlg.m_chAddressOrder, 'N');
}

// A count typed or pasted beyond 1 to 170 falls back to the last count
// taken, and a box says the range: never a count kept in silence in place
// of the one typed (200 typed leaving 20), nor a tenth digit dropped.
TEST(ListDialog, ACountBeyondTheRangeFallsBackWithTheRangesLine)
{
    const QString line = "Please enter an integer between 1 and 170.";
    const struct {
        bool rows;
        const char* typed;
        bool paste;
        // Typed digits arrive one by one, so 200 passes through 2 and 20 and falls back to 20, and
        // 171 falls back to 17. Pasted text arrives as a whole, so the starting count of 3 stands.
        const char* shown;
        bool box;
    } cases[] = {
        {true, "200", false, "20", true},     {false, "171", false, "17", true},
        {true, "200", true, "3", true},       {true, "1234567890", true, "3", true},
        {false, "1234567890", true, "3", true}, {true, "0", true, "3", true},
        {true, "170", false, "170", false},   {false, "42", true, "42", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.rows ? "rows " : "columns ") << c.typed << (c.paste ? " pasted" : ""));
        ScriptedDialogs dialogs;
        StringVps vps({});
        CVirtualListCtrlDlg dlg;
        QLineEdit* edit = c.rows ? dlg.m_wndRows : dlg.m_wndColumns;
        testsupport::enterText(edit, QLatin1String(c.typed), c.paste);
        EXPECT_EQ(edit->text(), QLatin1String(c.shown));
        // contains() compares whole entries, so the box must hold exactly this line. The size
        // check below rules out further boxes.
        EXPECT_EQ(dialogs.boxes.contains(line), c.box);
        EXPECT_EQ(dialogs.boxes.size(), c.box ? 1 : 0) << "one box for one refused count";
    }
}

// A count as people enter it: a Chinese input method's full-width digits,
// typed or committed, Arabic-Indic digits, a number pasted with spaces and
// its line end: the record holds the count typed. A text that is no number
// is refused whole with one line, the count kept.
TEST(ListDialog, ACountAsPeopleEnterItIsTheCountTyped)
{
    using testsupport::Entry;
    const struct {
        const char* text;
        Entry how;
        int count; // 0: refused, the 3 it had kept
        const char* line;
    } cases[] = {
        {"１２", Entry::Typed, 12, nullptr},   {"٤", Entry::Typed, 4, nullptr}, {"７", Entry::Committed, 7, nullptr},
        {" 9 \n", Entry::Pasted, 9, nullptr}, {"rows", Entry::Pasted, 0, "rows"},
    };
    for (bool rows : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (rows ? "rows " : "columns ") << c.text << " as " << int(c.how));
            ScriptedDialogs dialogs;
            StringVps vps({});
            CVirtualListCtrlDlg dlg;
            QLineEdit* edit = rows ? dlg.m_wndRows : dlg.m_wndColumns;
            testsupport::enterAs(edit, QString::fromUtf8(c.text), c.how);
            // Text that is no number is answered by a line in the output and no box, unlike a
            // number out of range, which brings up a box.
            EXPECT_EQ(dialogs.lines, c.line ? QStringList{QStringLiteral("WARNING:The value %1 is refused: it must be "
                                                                          "a whole number from 1 to 170")
                                                              .arg(QString::fromUtf8(c.line))}
                                            : QStringList{});
            EXPECT_TRUE(dialogs.boxes.isEmpty()) << dialogs.boxes.join('\n').toStdString();
            // The count is read from the record after OK, since what matters is the number stored
            // and not the digits shown: full-width "１２" must arrive as 12.
            dlg.OnOK();
            EXPECT_EQ(rows ? dlg.m_settings.m_nRows : dlg.m_settings.m_nCols, c.count ? c.count : 3);
        }
}

TEST(ListDialog, OkRefusesZeroAndFillsTheRecord)
{
    ScriptedDialogs dialogs;
    StringVps vps({});
    CVirtualListCtrlDlg dlg;
    // Plain setText without textEdited leaves the 0 standing, where typeInto would bring back the
    // last count. This is how a zero gets as far as the check in OnOK.
    dlg.m_wndColumns->setText("0");
    dlg.OnOK();
    EXPECT_EQ(dialogs.boxes, QStringList{"Column Cannot be 0"});
    EXPECT_EQ(dlg.result(), 0) << "still open";
    dlg.m_wndColumns->setText("4");
    dlg.m_wndRows->setText("0");
    dlg.OnOK();
    // The boxes add up over the test, so the column's refusal is still first in the list and the
    // row's is the latest.
    EXPECT_EQ(dialogs.boxes.back(), "Row Cannot be 0");

    dlg.m_wndRows->setText("2");
    // Set after the counts, because edits of the counts can renew the proposed address. The record
    // must hold this one as given.
    dlg.m_wndFirstAddress->setText("0x000400");
    dlg.m_wndAlign->setCurrentText("Centered");
    dlg.m_wndAutoHeight->setChecked(false);
    dlg.m_wndFont->setEditText("16_ASCII_Sys");
    dlg.m_wndBorder->setChecked(true);
    dlg.m_wndBorderWidth->setCurrentText("3");
    dlg.m_wndSpacing->setCurrentText("2");
    dlg.m_wndFill->setChecked(true);
    dlg.m_wndPictureN->click();
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), IDOK);
    const ListGridSettings& s = dlg.m_settings;
    EXPECT_EQ(s.m_nRows, 2);
    EXPECT_EQ(s.m_nCols, 4);
    EXPECT_EQ(s.m_chAddressOrder, 'N');
    EXPECT_EQ(s.m_strFirstAddress, "0x000400");
    // The record holds its own word for the alignment, not the entry "Centered" that the list
    // shows.
    EXPECT_EQ(s.m_strAlignment, "Center");
    EXPECT_EQ(s.m_bAutoHeight, 0);
    EXPECT_EQ(s.m_strFontName, "16_ASCII_Sys");
    // Colours are stored with red in the lowest byte, so the untouched start colour QColor(255, 0,
    // 0) becomes 0x0000FF. The fill colour below reads the same in either byte order and could not
    // show a swap.
    EXPECT_EQ(s.m_fontColor, 0x0000FFu);
    EXPECT_EQ(s.m_bBorder, 1);
    EXPECT_EQ(s.m_nBorderWidth, 3);
    EXPECT_EQ(s.m_borderColor, 0u);
    EXPECT_EQ(s.m_nCellSpacing, 2);
    EXPECT_EQ(s.m_bFillBackground, 1);
    EXPECT_EQ(s.m_fillColor, 0xC0DCC0u) << "RGB(192, 220, 192)";
}

TEST(ListDialog, KeyboardBackgroundPrompt)
{
    ScriptedDialogs dialogs;
    CDlgCreateKeyboardTips yes;
    EXPECT_TRUE(yes.m_wndReserveEdge->isChecked());
    EXPECT_EQ(yes.m_wndReserveEdge->text(), "Reserved edge pixels");
    yes.OnYes();
    EXPECT_EQ(yes.result(), IDOK);
    EXPECT_EQ(yes.m_bReserveEdge, 1);
    CDlgCreateKeyboardTips unchecked;
    unchecked.m_wndReserveEdge->setChecked(false);
    unchecked.OnYes();
    EXPECT_EQ(unchecked.m_bReserveEdge, 0);
    // The box stays ticked here, so the 0 expected below cannot simply be the box's state.
    CDlgCreateKeyboardTips no;
    no.OnNo();
    EXPECT_EQ(no.result(), IDCANCEL);
    EXPECT_EQ(no.m_bReserveEdge, 0) << "No clears the box's value";
}

} // namespace list_dialog_test

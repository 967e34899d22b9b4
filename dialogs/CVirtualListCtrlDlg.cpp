/*
 * Builds the table dialog, keeps its counts and first address in step, and turns the widgets into
 * list settings on OK. An edit of a count runs one chain: read the three edits, bring the count
 * back into range, propose a free address for the new number of cells, write the edits back.
 * Counts, address and cell order are mirrored in members, while alignment, font, colours, border
 * and fill stay in their widgets until OnOK copies them. The enabled state of the border and fill
 * fields follows two check boxes. Until the last check in OnOK passes, m_settings stays as it was.
 */
#include "dialogs/CVirtualListCtrlDlg.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "dialogs/VpAreaRules.h"
#include "fw/text/TypedText.h"
#include "fw/ui/CmyColorButton.h"
#include "project/CAddress.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/WholeNumberField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Indexes into the Grid text table, which text() reads; the bad-address message below is an index
// into the Dialog table instead, so the two kinds of number must not be mixed.
enum : int {
    kTextCaption = 296,
    kTextRow = 297,
    kTextColumn = 298,
    kTextOrder = 299,
    kTextFirstAddress = 300,
    kTextRowZero = 301,
    kTextColumnZero = 302,
    kTextAlign = 303,
    kTextCentered = 304,
    kTextAlignLeft = 305,
    kTextAlignRight = 306,
    kTextAutoHeight = 307,
    kTextFont = 308,
    kTextFontColor = 309,
    kTextBorderAndBackground = 310,
    kTextBorder = 311,
    kTextBorderColor = 312,
    kTextSpacing = 313,
    kTextBackground = 314,
    kTextFillColor = 315,
    kTextOk = 316,
    kTextCancel = 317,
    kTextTipZ = 320,
    kTextTipN = 321,
};
// "Please enter a correct first address!", of the dialog texts.
constexpr int kTextBadFirstAddress = 214;

const QString& text(int n) { return theApp.m_Multilingual.Grid(n); }

// Packs red into the lowest byte and blue into the third, the reverse of QRgb; alpha is dropped.
// The fill default (192, 220, 192) becomes 0xC0DCC0, and pure red becomes 0x0000FF.
uint32_t colorRef(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

// The pictures of the two orders (bitmaps 547 and 548): three rows (or
// columns) of cells, each joined to the next by a diagonal.
QIcon orderPicture(bool rows)
{
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::blue, 2));
    for (int i = 0; i < 3; ++i) {
        // The lines lie at 8, 20 and 32 in the 40-pixel square; a diagonal leads from the end of
        // one to the start of the next, so the third has none.
        const int a = 8 + 12 * i;
        if (rows) {
            p.drawLine(6, a, 34, a);
            if (i < 2)
                p.drawLine(34, a, 6, a + 12);
        } else {
            p.drawLine(a, 6, a, 34);
            if (i < 2)
                p.drawLine(a, 34, a + 12, 6);
        }
    }
    return QIcon(pixmap);
}

// A drop-down list whose items are kept sorted, as a sorted list box is.
void fillSorted(QComboBox* box, QStringList items)
{
    // The order is that of the strings, so for translated texts the index of an item depends on
    // the language. Numbers sort correctly only because they all have one digit here.
    std::sort(items.begin(), items.end());
    box->addItems(items);
}

// The count a row or column edit holds; 0 when it is empty, and beyond
// what an int holds as far beyond the range.
int readCount(const QLineEdit* edit)
{
    qlonglong n = 0;
    // The clamp comes before the cast, so 3000000000 becomes INT_MAX and still fails the range
    // test instead of wrapping to some other count.
    return fw::ReadWholeNumber(edit, &n) ? static_cast<int>(std::clamp<qlonglong>(n, 0, INT_MAX)) : 0;
}

// The address the first-address edit holds: hexadecimal digits, after
// "0x" or not, of an address of 24 bits; false for none (nothing, or
// more than 24 bits: never cut to its last six digits).
bool firstAddressOf(const QString& text, uint32_t* address)
{
    // Empty digits must be refused here, since LeadingHexValue would turn them into 0, which is a
    // valid address.
    QString digits;
    if (!fw::HexDigitsOf(text, true, &digits) || digits.isEmpty())
        return false;
    *address = LeadingHexValue(digits);
    // LeadingHexValue saturates at 0xFFFFFFFF, so a text of any length stays above the limit;
    // 1234567 is refused, not read as 234567. The output is written even when the result is false.
    return *address <= 0xFFFFFFu;
}

} // namespace

// Walks the sorted string addresses with c as the lowest candidate and returns c as soon as n
// slots of 128 fit before the next string.
uint32_t CVirtualListCtrlDlg::FindFirstFreeStringAddress(uint32_t n)
{
    std::vector<uint32_t> addresses;
    for (const CAddress* a : theApp.m_projectManager.GetVpStringList())
        addresses.push_back(static_cast<uint32_t>(a->GetAddress()));
    // The walk measures each gap from the string before it, so it needs ascending addresses.
    std::sort(addresses.begin(), addresses.end());
    uint32_t c = 0;
    for (const uint32_t a : addresses) {
        // Whole free slots between c and a. With strings at 0 and 0x500 and n = 9, the first gives
        // 0 slots and moves c to 0x80; the second gives (0x500 >> 7) - 1 = 9, so 0x80 is returned.
        // With n = 10 the walk goes on and ends at 0x580.
        if (((a + 128u - c) >> 7) - 1u >= n)
            return c;
        c = a + 128u;
    }
    return c;
}

// Creates the fields, then sets the starting state, and connects the signals last, so that no
// handler runs on a half-built dialog.
CVirtualListCtrlDlg::CVirtualListCtrlDlg(QWidget* parent)
    : QDialog(parent), m_wndRows(new QLineEdit(this)), m_wndColumns(new QLineEdit(this)),
      m_wndOrderZ(new QRadioButton(this)), m_wndPictureZ(new QToolButton(this)), m_wndOrderN(new QRadioButton(this)),
      m_wndPictureN(new QToolButton(this)), m_wndFirstAddress(new QLineEdit(this)), m_wndAlign(new QComboBox(this)),
      m_wndAutoHeight(new QCheckBox(this)), m_wndFont(new QComboBox(this)), m_wndFontColor(new CmyColorButton(this)),
      m_wndBorder(new QCheckBox(this)), m_wndBorderWidth(new QComboBox(this)),
      m_wndBorderColor(new CmyColorButton(this)), m_wndSpacing(new QComboBox(this)), m_wndFill(new QCheckBox(this)),
      m_wndFillColor(new CmyColorButton(this))
{
    setObjectName(QStringLiteral("VirtualListCtrl539"));
    setWindowTitle(text(kTextCaption));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    // Every field takes the next grid row through the shared counter; the group box and the check
    // boxes advance it themselves and span both columns.
    auto addRow = [&](int label, QWidget* field) {
        grid->addWidget(new QLabel(text(label), this), row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    // Digits of any number: a count beyond the range, pasted or typed, is
    // refused with the range's line, never cut to its first digits.
    fw::TakeWholeNumbers(m_wndRows, 1, kMaxCount);
    fw::TakeWholeNumbers(m_wndColumns, 1, kMaxCount);
    addRow(kTextRow, m_wndRows);
    addRow(kTextColumn, m_wndColumns);

    auto* order = new QGroupBox(text(kTextOrder), this);
    auto* orderLayout = new QHBoxLayout(order);
    m_wndPictureZ->setIcon(orderPicture(true));
    m_wndPictureN->setIcon(orderPicture(false));
    for (QWidget* w : {static_cast<QWidget*>(m_wndOrderZ), static_cast<QWidget*>(m_wndPictureZ)})
        w->setToolTip(text(kTextTipZ));
    for (QWidget* w : {static_cast<QWidget*>(m_wndOrderN), static_cast<QWidget*>(m_wndPictureN)})
        w->setToolTip(text(kTextTipN));
    // The layout belongs to the group box, so adding the radio buttons makes them its children;
    // having one parent is what makes them exclude each other.
    orderLayout->addWidget(m_wndOrderZ);
    orderLayout->addWidget(m_wndPictureZ);
    orderLayout->addWidget(m_wndOrderN);
    orderLayout->addWidget(m_wndPictureN);
    grid->addWidget(order, row++, 0, 1, 2);

    // Hexadecimal digits after "0x", full-width ones and a pasted line end
    // taken too; any other text is refused whole with a line.
    fw::TakeHexDigits(m_wndFirstAddress, true);
    addRow(kTextFirstAddress, m_wndFirstAddress);
    fillSorted(m_wndAlign, {text(kTextCentered), text(kTextAlignLeft), text(kTextAlignRight)});
    // The first item in sorted order, so which alignment is preselected depends on the language.
    m_wndAlign->setCurrentIndex(0);
    addRow(kTextAlign, m_wndAlign);
    m_wndAutoHeight->setText(text(kTextAutoHeight));
    m_wndAutoHeight->setChecked(true);
    grid->addWidget(m_wndAutoHeight, row++, 0, 1, 2);

    // Editable, so a name that is in none of the three font lists can be typed as well.
    m_wndFont->setEditable(true);
    CFontLibrary& fonts = theApp.m_fontLibrary;
    for (const CFontLibrary::FontList* list : {&fonts.GetSystemFontList(), &fonts.GetModuleFontList(),
                                               &fonts.GetUserFontList()})
        for (const __Font_Library_Info& font : *list)
            if (!font.name.isEmpty())
                m_wndFont->addItem(font.name);
    // Preselects the sixth font, or the last one when there are fewer; with no fonts the index is
    // -1, which selects nothing.
    m_wndFont->setCurrentIndex(m_wndFont->count() > 5 ? 5 : m_wndFont->count() - 1);
    addRow(kTextFont, m_wndFont);
    m_wndFontColor->SetColor(QColor(255, 0, 0));
    addRow(kTextFontColor, m_wndFontColor);

    m_wndBorder->setText(text(kTextBorderAndBackground));
    grid->addWidget(m_wndBorder, row++, 0, 1, 2);
    QStringList widths, spacings;
    for (int i = 0; i <= 9; ++i) {
        // A border is at least 1 wide, while the spacing may be 0.
        if (i > 0)
            widths << QString::number(i);
        spacings << QString::number(i);
    }
    fillSorted(m_wndBorderWidth, widths);
    fillSorted(m_wndSpacing, spacings);
    addRow(kTextBorder, m_wndBorderWidth);
    m_wndBorderColor->SetColor(Qt::black);
    addRow(kTextBorderColor, m_wndBorderColor);
    addRow(kTextSpacing, m_wndSpacing);
    m_wndFill->setText(text(kTextBackground));
    grid->addWidget(m_wndFill, row++, 0, 1, 2);
    m_wndFillColor->SetColor(QColor(192, 220, 192));
    addRow(kTextFillColor, m_wndFillColor);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(text(kTextOk), this);
    auto* cancel = new QPushButton(text(kTextCancel), this);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    m_wndOrderZ->setChecked(true);
    // 9 is the 3 x 3 cells of the default counts. If the project holds nine strings from 0 to
    // 0x400 without a gap, the edit starts with 0x000480.
    m_strFirstAddress = QString::asprintf("0x%06X", FindFirstFreeStringAddress(9));
    writeEdits();
    // The border box starts unchecked and its signal is not connected yet, so the dependent fields
    // are disabled by this direct call.
    OnBorderToggled();

    // textEdited reports only the user's edits, not setText, so the writeEdits at the end of the
    // handler does not start it again.
    connect(m_wndRows, &QLineEdit::textEdited, this, [this]() { OnRowsChanged(); });
    connect(m_wndColumns, &QLineEdit::textEdited, this, [this]() { OnColumnsChanged(); });
    connect(m_wndOrderZ, &QRadioButton::clicked, this, [this]() { OnOrder('Z'); });
    connect(m_wndPictureZ, &QToolButton::clicked, this, [this]() { OnOrder('Z'); });
    connect(m_wndOrderN, &QRadioButton::clicked, this, [this]() { OnOrder('N'); });
    connect(m_wndPictureN, &QToolButton::clicked, this, [this]() { OnOrder('N'); });
    connect(m_wndBorder, &QCheckBox::toggled, this, [this]() { OnBorderToggled(); });
    connect(m_wndFill, &QCheckBox::toggled, this, [this]() { OnFillToggled(); });
    connect(ok, &QPushButton::clicked, this, [this]() { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this]() { done(IDCANCEL); });
}

// Takes the counts without a range test; a handler must pass its count through takeCount before
// using it.
void CVirtualListCtrlDlg::readEdits()
{
    m_nRows = readCount(m_wndRows);
    m_nCols = readCount(m_wndColumns);
    m_strFirstAddress = m_wndFirstAddress->text();
}

void CVirtualListCtrlDlg::writeEdits()
{
    m_wndRows->setText(QString::number(m_nRows));
    m_wndColumns->setText(QString::number(m_nCols));
    m_wndFirstAddress->setText(m_strFirstAddress);
}

// Replaces the address member, including one typed by hand, whenever a count is edited; the edit
// shows it only after writeEdits. The product is at most 170 * 170 = 28900.
void CVirtualListCtrlDlg::proposeAddress()
{
    m_strFirstAddress =
        QString::asprintf("0x%06X", FindFirstFreeStringAddress(uint32_t(m_nCols) * uint32_t(m_nRows)));
}

// A count typed beyond 1 to 170 falls back to the last one taken; a box
// says the range, unless the edit was only emptied.
void CVirtualListCtrlDlg::takeCount(const QLineEdit* edit, int* count, int last)
{
    if (*count >= 1 && *count <= kMaxCount)
        return;
    // An emptied edit reads as 0 and falls back silently, while a typed 0 or 171 brings up the box
    // first.
    if (!edit->text().isEmpty())
        fw::MessageBox(this, OutputTextOf(OutputText::EnterAnIntegerBetween,
                                          {QStringLiteral("1"), QString::number(kMaxCount)}));
    *count = last;
}

void CVirtualListCtrlDlg::OnRowsChanged()
{
    // Also picks up the other count, which the proposed address needs. The last good count may be
    // updated only after takeCount, which falls back to it: with 17 last taken, an edit reading
    // 171 returns to 17.
    readEdits();
    takeCount(m_wndRows, &m_nRows, m_nLastRows);
    m_nLastRows = m_nRows;
    proposeAddress();
    writeEdits();
}

void CVirtualListCtrlDlg::OnColumnsChanged()
{
    readEdits();
    takeCount(m_wndColumns, &m_nCols, m_nLastCols);
    m_nLastCols = m_nCols;
    proposeAddress();
    writeEdits();
}

// Serves the radio buttons and the pictures alike; a click on a picture checks no radio button by
// itself, so both are set here. setChecked emits no clicked signal, so this does not call itself.
void CVirtualListCtrlDlg::OnOrder(char order)
{
    m_chAddressOrder = order;
    m_wndOrderZ->setChecked(order == 'Z');
    m_wndOrderN->setChecked(order == 'N');
}

void CVirtualListCtrlDlg::OnBorderToggled()
{
    const bool on = m_wndBorder->isChecked();
    m_wndBorderWidth->setEnabled(on);
    m_wndBorderColor->setEnabled(on);
    m_wndSpacing->setEnabled(on);
    m_wndFill->setEnabled(on);
    // The fill colour depends on both boxes, so it is worked out again whenever the border
    // changes.
    OnFillToggled();
}

void CVirtualListCtrlDlg::OnFillToggled()
{
    m_wndFillColor->setEnabled(m_wndBorder->isChecked() && m_wndFill->isChecked());
}

void CVirtualListCtrlDlg::OnOK()
{
    // The address edit has no handler in this class, so a typed address reaches the member only
    // through this read. Each refusal below returns with the dialog still open.
    readEdits();
    if (m_nCols == 0) {
        fw::MessageBox(this, text(kTextColumnZero));
        return;
    }
    if (m_nRows == 0) {
        fw::MessageBox(this, text(kTextRowZero));
        return;
    }
    // The cells read the last six digits of the address: it goes on in the
    // "0x%06X" form, so that they get the address the edit shows.
    uint32_t first = 0;
    if (!firstAddressOf(m_strFirstAddress, &first)) {
        fw::MessageBox(this, theApp.m_Multilingual.Dialog(kTextBadFirstAddress));
        return;
    }
    ListGridSettings& s = m_settings;
    s.m_nRows = m_nRows;
    s.m_nCols = m_nCols;
    s.m_chAddressOrder = m_chAddressOrder;
    // An edit that reads 80 is stored as 0x000080.
    s.m_strFirstAddress = QString::asprintf("0x%06X", first);
    const QString align = m_wndAlign->currentText();
    // Matched by text, not index, because the box is sorted by its translated texts; the stored
    // words are the same in every language.
    s.m_strAlignment = align == text(kTextCentered)     ? QStringLiteral("Center")
                       : align == text(kTextAlignLeft)  ? QStringLiteral("Left")
                       : align == text(kTextAlignRight) ? QStringLiteral("Right")
                                                        : QString();
    s.m_bAutoHeight = m_wndAutoHeight->isChecked() ? 1 : 0;
    s.m_strFontName = m_wndFont->currentText();
    s.m_fontColor = colorRef(m_wndFontColor->GetColor());
    // Values of disabled fields are stored too: with the border off, width, colours, spacing and
    // the fill flag still carry what the widgets hold.
    s.m_bBorder = m_wndBorder->isChecked() ? 1 : 0;
    s.m_nBorderWidth = m_wndBorderWidth->currentText().toInt();
    s.m_borderColor = colorRef(m_wndBorderColor->GetColor());
    s.m_nCellSpacing = m_wndSpacing->currentText().toInt();
    s.m_bFillBackground = m_wndFill->isChecked() ? 1 : 0;
    s.m_fillColor = colorRef(m_wndFillColor->GetColor());
    done(IDOK);
}

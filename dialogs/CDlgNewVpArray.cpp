/*
 * Places a run of consecutive pages or VPs and closes with IDOK once that run is free and inside
 * its area. The used values are kept in one sorted list, which both the suggestion (FindFreeRun)
 * and the final test (IsRunFree) read with the area's base, step and last value. The two spin
 * boxes correct each other so that number plus size stays within 100. Ok copies the controls into
 * the public fields before it checks the address, so after a refusal they hold the refused input:
 * read them as a result only after IDOK.
 */
#include "dialogs/CDlgNewVpArray.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/DialogButtons.h"
#include "dialogs/VpAreaRules.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/WholeNumberField.h"
#include "fw/ui/WholeSpinBox.h"
#include "project/ProjectTexts.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
enum : int {
    kTextOk = 7, kTextCancel = 8, kTextNewVpArray = 92, kTextNewPageArray = 93, kTextArrayName = 94,
    kTextFirstNo = 95, kTextSize = 96, kTextFirstAddr = 97, kTextFirstPage = 98, kTextNote = 99,
    kTextArrayMax = 100, kTextNotContinuous = 212, kTextPageNotContinuous = 213, kTextBadFirstAddress = 214,
    kTextBadFirstPage = 215,
};
// "WARNING:Page ID ( 0 - 999 )", of the output texts.
constexpr int kTextPageIdRange = 11;
// Compared with QString::size, so it counts UTF-16 units.
constexpr int kMaxNameLength = 32;
constexpr int kLastPage = 999;

// The number of eight built-in timer records at the top of the 32-bit list:
// with only those, no user variable is allocated.
constexpr int kTimerRecords = 8;
} // namespace

CDlgNewVpArray::CDlgNewVpArray(int mode, QList<int> used, QWidget* parent)
    : QDialog(parent), m_nMode(mode), m_strName(QStringLiteral("ARRAY")), m_nSize(10),
      m_usedAddresses(std::move(used)), m_wndName(new QLineEdit(this)), m_wndFirstNumber(new fw::CWholeSpinBox(this)),
      m_wndSize(new fw::CWholeSpinBox(this)), m_wndFirstAddress(new QLineEdit(this))
{
    // FindFreeRun walks this list upwards and IsRunFree uses a binary search on it; both need
    // ascending order.
    std::sort(m_usedAddresses.begin(), m_usedAddresses.end());
    build();
}

void CDlgNewVpArray::build()
{
    setObjectName(QStringLiteral("NewVpArray474"));
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Dialog(isVpMode() ? kTextNewVpArray : kTextNewPageArray));
    // The name's length is not limited in the edit: a longer name, pasted
    // or typed, is refused by Ok with a line, never cut to its first
    // characters.
    m_wndFirstNumber->setRange(0, kMaxSize - 1);
    m_wndSize->setRange(1, kMaxSize);
    // Hexadecimal digits, full-width ones and a pasted line end taken too.
    // The length is not limited: a longer text, pasted or typed, is refused
    // by the range check at Ok, never cut to the digits that fit.
    fw::TakeHexDigits(m_wndFirstAddress);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(t.Dialog(kTextArrayName), m_wndName);
    form->addRow(t.Dialog(kTextFirstNo), m_wndFirstNumber);
    form->addRow(t.Dialog(kTextSize), m_wndSize);
    form->addRow(t.Dialog(isVpMode() ? kTextFirstAddr : kTextFirstPage), m_wndFirstAddress);
    form->addRow(t.Dialog(kTextNote), new QLabel(t.Dialog(kTextArrayMax), this));
    // Connected after the ranges are set: setRange(1, 100) moves the size box from 0 to 1 and
    // signals it, and onSizeChanged would then replace the initial size of 10 with 1.
    connect(m_wndFirstNumber, &QSpinBox::valueChanged, this, &CDlgNewVpArray::onFirstNumberChanged);
    connect(m_wndSize, &QSpinBox::valueChanged, this, &CDlgNewVpArray::onSizeChanged);
    connect(m_wndFirstAddress, &QLineEdit::textEdited, this, &CDlgNewVpArray::onFirstAddressEdited);
    layout->addLayout(form);
    const auto [ok, cancel] = AddButtonRow(this, layout, t.Dialog(kTextOk), t.Dialog(kTextCancel));
    connect(ok, &QPushButton::clicked, this, &CDlgNewVpArray::OnOk);
    connect(cancel, &QPushButton::clicked, this, [this]() { done(IDCANCEL); });
}

bool CDlgNewVpArray::areaForm() const { return theApp.m_projectManager.g_VpDisplayMode == kVpDisplayArea; }

bool CDlgNewVpArray::areaOf(Area* area) const
{
    if (!isVpMode()) {
        *area = {0, 1, kLastPage};
        return true;
    }
    // A mode without a rule has no area: FindFreeRun then answers 0 and IsRunFree answers false.
    const VpAreaRule* rule = VpAreaRuleOf(m_nMode);
    if (!rule)
        return false;
    *area = {static_cast<int>(rule->base), static_cast<int>(rule->step), static_cast<int>(rule->last)};
    return true;
}

void CDlgNewVpArray::showEvent(QShowEvent* event)
{
    {
        // The fields are the source here. Unblocked, setting the number could shorten m_nSize
        // before it is shown, and setting the size would already ask for a suggestion.
        const QSignalBlocker a(m_wndFirstNumber), b(m_wndSize);
        m_wndName->setText(m_strName);
        m_wndFirstNumber->setValue(m_nFirstNumber);
        m_wndSize->setValue(m_nSize);
    }
    // Suggested on the first show only, so an address typed before the dialog was hidden survives
    // a second show.
    if (!m_bShown)
        SuggestFirstAddress();
    m_bShown = true;
    QDialog::showEvent(event);
}

int CDlgNewVpArray::FindFreeRun() const
{
    Area area;
    if (!areaOf(&area))
        return 0;
    int start = area.base;
    if (m_nMode == kModeNumber32 && m_usedAddresses.size() == kTimerRecords)
        return start;
    // Tries the gap before each used value and moves the start behind that value when the gap is
    // too small. Pages 0, 1 and 5 used, size 3: the start goes 0, 1, 2, and at 5 the gap (5 - 2) /
    // 1 = 3 is enough, so 2 is returned.
    for (int used : m_usedAddresses) {
        if (used < start)
            continue;
        if ((used - start) / area.step >= m_nSize)
            return start;
        start = used + area.step;
    }
    // Nothing used lies at or after this start. Whether the run still ends inside the area is not
    // tested here; IsRunFree does that at Ok.
    return start;
}

void CDlgNewVpArray::SuggestFirstAddress()
{
    m_nFirstAddress = FindFreeRun();
    if (!isVpMode()) {
        m_strFirstAddress = QString::asprintf("%04d", m_nFirstAddress);
    } else {
        const VpAreaRule* rule = VpAreaRuleOf(m_nMode);
        // The area form shows a word offset, half the byte distance from the base. With a base of
        // 0x20000, address 0x20010 shows as 0008. Strings count from 0.
        const uint32_t base = rule && m_nMode != kModeString ? rule->base : 0;
        const auto address = static_cast<uint32_t>(m_nFirstAddress);
        m_strFirstAddress = areaForm() ? QString::asprintf("%04x", (address - base) >> 1)
                                       : QString::asprintf("%06x", address);
    }
    m_wndFirstAddress->setText(m_strFirstAddress);
}

bool CDlgNewVpArray::IsRunFree(int first, int size) const
{
    Area area;
    if (!areaOf(&area) || size < 1 || first < 0)
        return false;
    // 64-bit arithmetic keeps the end test below from overflowing for a first value near the top
    // of int.
    const qint64 step = area.step;
    for (int i = 0; i < size; ++i)
        if (std::binary_search(m_usedAddresses.cbegin(), m_usedAddresses.cend(), static_cast<int>(first + i * step)))
            return false;
    // The last entry itself may be the area's last value: five pages from 995 end at 999 and pass,
    // five from 996 end at 1000 and fail.
    return first + (size - 1) * step <= static_cast<qint64>(area.last);
}

void CDlgNewVpArray::onFirstNumberChanged(int value)
{
    m_nFirstNumber = value;
    // The number wins and the size gives way: size 10 with number 95 becomes 5. The number is at
    // most 99, so at least 1 is left. With the signal blocked the address stays, as a shorter run
    // from the same start needs no new one.
    if (m_nFirstNumber + m_nSize > kMaxSize) {
        m_nSize = kMaxSize - m_nFirstNumber;
        const QSignalBlocker block(m_wndSize);
        m_wndSize->setValue(m_nSize);
    }
}

void CDlgNewVpArray::onSizeChanged(int value)
{
    m_nSize = std::clamp(value, 1, kMaxSize);
    // Here the size wins: number 80 with size 30 becomes 70. A new suggestion follows and replaces
    // any typed address, since the old start may not have room for the new size.
    if (m_nFirstNumber + m_nSize > kMaxSize) {
        m_nFirstNumber = kMaxSize - m_nSize;
        const QSignalBlocker block(m_wndFirstNumber);
        m_wndFirstNumber->setValue(m_nFirstNumber);
    }
    SuggestFirstAddress();
}

void CDlgNewVpArray::onFirstAddressEdited(const QString& edited)
{
    QString text = edited;
    // In the VP form the area's prefix stays in front.
    if (isVpMode() && !areaForm() && text.size() < 2) {
        if (m_nMode == kModeNumber32)
            text = QStringLiteral("02");
        else if (m_nMode == kModeNumber16)
            text = QStringLiteral("08");
        else if (text.isEmpty())
            text = QStringLiteral("0");
    }
    // textEdited reports user edits only, so this setText does not call the handler again.
    if (text != edited) {
        m_wndFirstAddress->setText(text);
        m_wndFirstAddress->setCursorPosition(text.size());
    }
    m_strFirstAddress = text;
}

void CDlgNewVpArray::OnOk()
{
    // Checked before either branch copies anything, so a refused name leaves the fields as they
    // were.
    if (const QString name = m_wndName->text(); name.size() > kMaxNameLength) {
        fw::MessageBox(this, NameTooLongLine(name, kMaxNameLength));
        return;
    }
    if (isVpMode())
        onOkVp();
    else
        onOkPages();
}

void CDlgNewVpArray::onOkVp()
{
    const VpAreaRule* rule = VpAreaRuleOf(m_nMode);
    if (!rule)
        return;
    const CMultilingual& t = theApp.m_Multilingual;
    m_strName = m_wndName->text();
    m_nFirstNumber = m_wndFirstNumber->value();
    m_nSize = m_wndSize->value();
    m_strFirstAddress = m_wndFirstAddress->text();
    const bool area = areaForm();
    // A shorter text is refused outright, not padded with zeros: "200" is not taken as 000200.
    if (m_strFirstAddress.size() < (area ? 4 : 6)) {
        fw::MessageBox(this, t.Dialog(kTextBadFirstAddress));
        return;
    }
    const uint32_t value = LeadingHexValue(m_strFirstAddress);
    uint32_t address = 0;
    QString refusal;
    if (area) {
        refusal = VpAddressRefusal(*rule, true, value);
        // Inverse of the suggestion: word 0008 gives base + 0x10. The result is used only when the
        // refusal text is empty.
        address = rule->base + 2 * value;
    } else {
        // Numbers are checked on the offset from their area's base, strings
        // on the address itself (their area begins at 0).
        refusal = VpAddressRefusal(*rule, false, value - rule->base);
        address = value;
    }
    if (!refusal.isEmpty()) {
        fw::MessageBox(this, refusal);
        return;
    }
    m_nFirstAddress = static_cast<int>(address);
    if (!IsRunFree(m_nFirstAddress, m_nSize)) {
        fw::MessageBox(this, t.Dialog(kTextNotContinuous));
        return;
    }
    done(IDOK);
}

void CDlgNewVpArray::onOkPages()
{
    const CMultilingual& t = theApp.m_Multilingual;
    m_strName = m_wndName->text();
    m_nFirstNumber = m_wndFirstNumber->value();
    m_nSize = m_wndSize->value();
    m_strFirstAddress = m_wndFirstAddress->text();
    if (m_strFirstAddress.isEmpty()) {
        fw::MessageBox(this, t.Dialog(kTextBadFirstPage));
        return;
    }
    // The decimal digits at the start of the text; a number beyond the
    // last page stays just beyond it, however many digits follow.
    int page = 0;
    for (const QChar c : m_strFirstAddress) {
        if (!c.isDigit())
            break;
        // Capping at 1000 prevents overflow: "99999" gives 9, 99, 999, then 1000 and 1000 again.
        // "0012" gives 12.
        page = std::min(page * 10 + c.digitValue(), kLastPage + 1);
    }
    if (page > kLastPage) {
        fw::MessageBox(this, t.Output(kTextPageIdRange));
        return;
    }
    m_nFirstAddress = page;
    if (!IsRunFree(page, m_nSize)) {
        fw::MessageBox(this, t.Dialog(kTextPageNotContinuous));
        return;
    }
    done(IDOK);
}

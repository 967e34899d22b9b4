#include "dialogs/CDlgNewVpArray.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/DialogButtons.h"
#include "dialogs/VpAreaRules.h"
#include "fw/ui/DialogHook.h"
#include "project/ProjectTexts.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
enum : int {
    kTextOk = 7, kTextCancel = 8, kTextNewVpArray = 92, kTextNewPageArray = 93, kTextArrayName = 94,
    kTextFirstNo = 95, kTextSize = 96, kTextFirstAddr = 97, kTextFirstPage = 98, kTextNote = 99,
    kTextArrayMax = 100, kTextNotContinuous = 212, kTextBadFirstAddress = 214, kTextNameEmpty = 259,
    kTextPageIdTaken = 260,
};

// The number of eight built-in timer records at the top of the 32-bit list:
// with only those, no user variable is allocated.
constexpr int kTimerRecords = 8;
} // namespace

CDlgNewVpArray::CDlgNewVpArray(int mode, std::function<bool(int)> isPageIdFree, QWidget* parent)
    : QDialog(parent), m_nMode(mode), m_isPageIdFree(std::move(isPageIdFree)), m_wndName(new QLineEdit(this)),
      m_wndFirstNumber(new QSpinBox(this)), m_wndSize(new QSpinBox(this)), m_wndFirstId(new QSpinBox(this)),
      m_wndFirstAddress(new QLineEdit(this))
{
    build();
}

CDlgNewVpArray::CDlgNewVpArray(int mode, QList<int> usedAddresses, QWidget* parent)
    : QDialog(parent), m_nMode(mode), m_strName(QStringLiteral("ARRAY")), m_nSize(10),
      m_usedAddresses(std::move(usedAddresses)), m_wndName(new QLineEdit(this)),
      m_wndFirstNumber(new QSpinBox(this)), m_wndSize(new QSpinBox(this)), m_wndFirstId(new QSpinBox(this)),
      m_wndFirstAddress(new QLineEdit(this))
{
    std::sort(m_usedAddresses.begin(), m_usedAddresses.end());
    build();
}

void CDlgNewVpArray::build()
{
    setObjectName(QStringLiteral("NewVpArray474"));
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Dialog(isVpMode() ? kTextNewVpArray : kTextNewPageArray));
    m_wndName->setMaxLength(32);
    m_wndFirstNumber->setRange(0, isVpMode() ? 99 : 9999);
    m_wndSize->setRange(1, kMaxSize);
    m_wndFirstId->setRange(0, 999);
    m_wndFirstAddress->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), m_wndFirstAddress));
    m_wndFirstAddress->setMaxLength(areaForm() ? 4 : 6);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(t.Dialog(kTextArrayName), m_wndName);
    form->addRow(t.Dialog(kTextFirstNo), m_wndFirstNumber);
    form->addRow(t.Dialog(kTextSize), m_wndSize);
    if (isVpMode()) {
        m_wndFirstId->hide();
        form->addRow(t.Dialog(kTextFirstAddr), m_wndFirstAddress);
        form->addRow(t.Dialog(kTextNote), new QLabel(t.Dialog(kTextArrayMax), this));
        connect(m_wndFirstNumber, &QSpinBox::valueChanged, this, &CDlgNewVpArray::onFirstNumberChanged);
        connect(m_wndSize, &QSpinBox::valueChanged, this, &CDlgNewVpArray::onSizeChanged);
        connect(m_wndFirstAddress, &QLineEdit::textEdited, this, &CDlgNewVpArray::onFirstAddressEdited);
    } else {
        m_wndFirstAddress->hide();
        form->addRow(t.Dialog(kTextFirstPage), m_wndFirstId);
    }
    layout->addLayout(form);
    const auto [ok, cancel] = AddButtonRow(this, layout, t.Dialog(kTextOk), t.Dialog(kTextCancel));
    connect(ok, &QPushButton::clicked, this, &CDlgNewVpArray::OnOk);
    connect(cancel, &QPushButton::clicked, this, [this]() { done(IDCANCEL); });
}

bool CDlgNewVpArray::areaForm() const { return theApp.m_projectManager.g_VpDisplayMode == kVpDisplayArea; }

void CDlgNewVpArray::showEvent(QShowEvent* event)
{
    {
        const QSignalBlocker a(m_wndFirstNumber), b(m_wndSize);
        m_wndName->setText(m_strName);
        m_wndFirstNumber->setValue(m_nFirstNumber);
        m_wndSize->setValue(m_nSize);
        m_wndFirstId->setValue(m_nFirstId);
    }
    if (isVpMode() && !m_bShown)
        SuggestFirstAddress();
    m_bShown = true;
    QDialog::showEvent(event);
}

int CDlgNewVpArray::FindFreeRun() const
{
    const VpAreaRule* rule = VpAreaRuleOf(m_nMode);
    if (!rule)
        return 0;
    int start = static_cast<int>(rule->base);
    if (m_nMode == kModeNumber32 && m_usedAddresses.size() == kTimerRecords)
        return start;
    const int step = static_cast<int>(rule->step);
    for (int used : m_usedAddresses) {
        if (used < start)
            continue;
        if ((used - start) / step >= m_nSize)
            return start;
        start = used + step;
    }
    return start;
}

void CDlgNewVpArray::SuggestFirstAddress()
{
    m_nFirstAddress = FindFreeRun();
    const VpAreaRule* rule = VpAreaRuleOf(m_nMode);
    const uint32_t base = rule && m_nMode != kModeString ? rule->base : 0;
    const auto address = static_cast<uint32_t>(m_nFirstAddress);
    m_strFirstAddress = areaForm() ? QString::asprintf("%04x", (address - base) >> 1)
                                   : QString::asprintf("%06x", address);
    m_wndFirstAddress->setText(m_strFirstAddress);
}

bool CDlgNewVpArray::IsRunFree(int first, int size) const
{
    const VpAreaRule* rule = VpAreaRuleOf(m_nMode);
    if (!rule || size < 1)
        return false;
    const qint64 step = rule->step;
    for (int i = 0; i < size; ++i)
        if (m_usedAddresses.contains(static_cast<int>(first + i * step)))
            return false;
    return first + (size - 1) * step <= static_cast<qint64>(rule->last);
}

void CDlgNewVpArray::onFirstNumberChanged(int value)
{
    m_nFirstNumber = value;
    if (m_nFirstNumber + m_nSize > kMaxSize) {
        m_nSize = kMaxSize - m_nFirstNumber;
        const QSignalBlocker block(m_wndSize);
        m_wndSize->setValue(m_nSize);
    }
}

void CDlgNewVpArray::onSizeChanged(int value)
{
    m_nSize = std::clamp(value, 1, kMaxSize);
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
    if (!areaForm() && text.size() < 2) {
        if (m_nMode == kModeNumber32)
            text = QStringLiteral("02");
        else if (m_nMode == kModeNumber16)
            text = QStringLiteral("08");
        else if (text.isEmpty())
            text = QStringLiteral("0");
    }
    if (text != edited) {
        m_wndFirstAddress->setText(text);
        m_wndFirstAddress->setCursorPosition(text.size());
    }
    m_strFirstAddress = text;
}

void CDlgNewVpArray::OnOk()
{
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
    if (m_strFirstAddress.size() < (area ? 4 : 6)) {
        fw::MessageBox(this, t.Dialog(kTextBadFirstAddress));
        return;
    }
    const uint32_t value = LeadingHexValue(m_strFirstAddress);
    uint32_t address = 0;
    QString refusal;
    if (area) {
        refusal = VpAddressRefusal(*rule, true, value);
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
    const QString name = m_wndName->text().trimmed();
    if (name.isEmpty()) {
        fw::MessageBox(this, t.Dialog(kTextNameEmpty));
        return;
    }
    const int firstId = m_wndFirstId->value();
    if (m_isPageIdFree && !m_isPageIdFree(firstId)) {
        fw::MessageBox(this, FillTextMarkers(t.Dialog(kTextPageIdTaken), {QString::number(firstId)}));
        return;
    }
    m_strName = name;
    m_nFirstNumber = m_wndFirstNumber->value();
    m_nSize = m_wndSize->value();
    m_nFirstId = firstId;
    done(IDOK);
}

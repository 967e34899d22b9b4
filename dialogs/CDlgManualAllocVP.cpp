/*
 * Lets the user type a hexadecimal address for one kind of VP and reserves it in the project's
 * address table. The kind selects a rule whose base is added to the typed value. The project's
 * display mode decides whether that value is an offset from the base or a register counted in
 * steps of two. Each edit refreshes the preview, and Ok checks the range, reserves the address and
 * leaves the result in the members.
 */
#include "dialogs/CDlgManualAllocVP.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/DialogButtons.h"
#include "dialogs/VpAreaRules.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/WholeNumberField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
enum : int { kTextOk = 7, kTextCancel = 8, kTextAllocVp = 86, kTextVpTaken = 199 };
}

CDlgManualAllocVP::CDlgManualAllocVP(int vpKind, QWidget* parent)
    : QDialog(parent), m_nVpKind(vpKind), m_wndAddress(new QLineEdit(this)), m_wndPrefix(new QLabel(this)),
      m_wndHint(new QLabel(this)), m_wndPreview(new QLabel(QStringLiteral("VP: "), this))
{
    setObjectName(QStringLiteral("AllocVp370"));
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Dialog(kTextAllocVp));
    const VpAreaRule* rule = VpAreaRuleOf(vpKind);
    m_wndPrefix->setText(areaForm() ? QStringLiteral("0x") : QString::fromLatin1(rule ? rule->prefix : "0x"));
    // Hexadecimal digits only, full-width ones and a pasted line end taken
    // too; letters show in upper case. The length is not limited: a longer
    // text, pasted or typed, is refused by the range check at Ok, never cut
    // to the digits that fit.
    fw::TakeHexDigits(m_wndAddress);
    // textEdited fires for the user's edits only, so the setText below does not call this handler
    // again. setText moves the cursor to the end, hence the saved position.
    connect(m_wndAddress, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != text.toUpper()) {
            const int at = m_wndAddress->cursorPosition();
            m_wndAddress->setText(text.toUpper());
            m_wndAddress->setCursorPosition(at);
        }
        UpdatePreview();
    });
    if (rule)
        m_wndHint->setText(t.Dialog(rule->hintText));

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(m_wndPrefix);
    row->addWidget(m_wndAddress, 1);
    layout->addLayout(row);
    layout->addWidget(m_wndHint);
    layout->addWidget(m_wndPreview);
    const auto [ok, cancel] = AddButtonRow(this, layout, t.Dialog(kTextOk), t.Dialog(kTextCancel));
    connect(ok, &QPushButton::clicked, this, &CDlgManualAllocVP::OnOk);
    connect(cancel, &QPushButton::clicked, this, [this]() { done(IDCANCEL); });
}

// Read anew at each call, while the prefix label is set once in the constructor: the mode must not
// change while the box is open.
bool CDlgManualAllocVP::areaForm() const { return theApp.m_projectManager.g_VpDisplayMode == kVpDisplayArea; }

void CDlgManualAllocVP::UpdatePreview()
{
    const VpAreaRule* rule = VpAreaRuleOf(m_nVpKind);
    if (!rule)
        return;
    const uint32_t value = LeadingHexValue(m_wndAddress->text());
    // The area form previews the typed value itself, the other form the full address with the base
    // added.
    m_wndPreview->setText(areaForm() ? QString::asprintf("Address: 0x%04X", value)
                                     : QString::asprintf("VP: 0x%06X", rule->base + value));
}

void CDlgManualAllocVP::OnOk()
{
    const VpAreaRule* rule = VpAreaRuleOf(m_nVpKind);
    if (!rule)
        return;
    const bool area = areaForm();
    const uint32_t value = LeadingHexValue(m_wndAddress->text());
    const QString refusal = VpAddressRefusal(*rule, area, value);
    if (!refusal.isEmpty()) {
        fw::MessageBox(this, refusal);
        return;
    }
    // With 10 typed (hexadecimal), the address is base + 0x10, or base + 0x20 in the area form,
    // where m_nRegister keeps 0x10.
    uint32_t address = rule->base + value;
    if (area) {
        m_nRegister = static_cast<int>(value);
        address = rule->base + 2 * value;
    }
    const CMultilingual& t = theApp.m_Multilingual;
    // Comes after the range check, so a refused value never reaches the table. On failure the box
    // stays open for another entry.
    if (!theApp.m_projectManager.m_addressTable.ReserveAddress(m_nVpKind, static_cast<int>(address))) {
        QString text = area ? t.Dialog(rule->areaTakenText) : t.Dialog(kTextVpTaken);
        if (area)
            text.replace(QLatin1String("%04X"), QString::asprintf("%04X", value));
        else
            text.replace(QLatin1String("%06X"), QString::asprintf("%06X", address));
        fw::MessageBox(this, text);
        return;
    }
    // Set only once the reservation has succeeded; m_nRegister may already hold a value from a
    // failed attempt.
    m_bAllocated = 1;
    m_nAddress = static_cast<int>(address);
    done(IDOK);
}

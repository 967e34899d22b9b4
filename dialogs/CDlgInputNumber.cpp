/*
 * Asks for a new whole number in one edit and hands it back through m_nNumber, which also carries
 * the preset in. The constructor builds the controls, showEvent loads the limit and the preset
 * into the edit, and OnOk tests the entry. Both m_nNumber and m_nMax therefore have to be set
 * before the box is shown.
 */
#include "dialogs/CDlgInputNumber.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/DialogButtons.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/WholeNumberField.h"
#include "project/ProjectTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {
enum : int { kTextOk = 7, kTextCancel = 8, kTextNewId = 20, kTextIdExists = 177, kTextIdTooLarge = 178 };
}

CDlgInputNumber::CDlgInputNumber(QWidget* parent) : QDialog(parent), m_wndNumber(new QLineEdit(this))
{
    setObjectName(QStringLiteral("InputNumber373"));
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Dialog(kTextNewId));
    fw::TakeWholeNumbers(m_wndNumber, 0, static_cast<int>(m_nMax));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(t.Dialog(kTextNewId), this));
    row->addWidget(m_wndNumber);
    layout->addLayout(row);
    const auto [ok, cancel] = AddButtonRow(this, layout, t.Dialog(kTextOk), t.Dialog(kTextCancel));
    connect(ok, &QPushButton::clicked, this, &CDlgInputNumber::OnOk);
    connect(cancel, &QPushButton::clicked, this, [this]() { done(IDCANCEL); });
}

void CDlgInputNumber::showEvent(QShowEvent* event)
{
    // The caller may have set another largest number.
    fw::TakeWholeNumbers(m_wndNumber, 0, static_cast<int>(std::min(m_nMax, unsigned(INT_MAX))));
    m_wndNumber->setText(QString::number(m_nNumber));
    m_wndNumber->setFocus();
    QDialog::showEvent(event);
}

// Overwrites m_nNumber only after both tests pass, so a refused or cancelled entry leaves the
// preset intact.
void CDlgInputNumber::OnOk()
{
    const CMultilingual& t = theApp.m_Multilingual;
    qlonglong value = 0;
    const bool ok = fw::ReadWholeNumber(m_wndNumber, &value);
    const unsigned number = static_cast<unsigned>(ok ? value : -1);
    // Tested before the range, so an unchanged preset gets this message even when it lies above
    // m_nMax.
    if (ok && number == m_nNumber) {
        fw::MessageBox(this, FillTextMarkers(t.Dialog(kTextIdExists), {QString::number(number)}));
        return;
    }
    // An entry that does not read as a number is refused here too. The message receives m_nMax +
    // 1, which is 2000 for the default of 1999.
    if (!ok || value < 0 || value > qlonglong(m_nMax)) {
        fw::MessageBox(this, FillTextMarkers(t.Dialog(kTextIdTooLarge), {QString::number(m_nMax + 1)}));
        return;
    }
    m_nNumber = number;
    done(IDOK);
}

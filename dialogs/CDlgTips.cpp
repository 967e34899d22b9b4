/*
 * Asks whether an ID change should go ahead and lets the user switch off further warnings. The
 * answer is the dialog's result, while the box writes to a static flag shared by all instances,
 * apart from that result.
 */
#include "dialogs/CDlgTips.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/DialogButtons.h"
#include "fw/ui/DialogHook.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
enum : int { kTextChangeId = 101, kTextOnIdChange = 102, kTextContinue = 103, kTextShowNextTime = 104, kTextCancel = 8 };
}

int CDlgTips::s_bShowChangeIdWarning = 1;

CDlgTips::CDlgTips(QWidget* parent) : QDialog(parent), m_wndShowNextTime(new QCheckBox(this))
{
    setObjectName(QStringLiteral("Tips377"));
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Dialog(kTextChangeId));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(t.Dialog(kTextOnIdChange), this));
    layout->addWidget(new QLabel(t.Dialog(kTextContinue) + QLatin1Char('?'), this));
    m_wndShowNextTime->setText(t.Dialog(kTextShowNextTime));
    // Set before the toggled signal is connected, so building the dialog does not write the
    // program-wide flag. A new dialog starts ticked, as its own member starts at 1 whatever the
    // static flag holds.
    m_wndShowNextTime->setChecked(m_bShowNextTime != 0);
    layout->addWidget(m_wndShowNextTime);
    const auto [ok, cancel] = AddButtonRow(this, layout, t.Dialog(kTextContinue), t.Dialog(kTextCancel));
    connect(ok, &QPushButton::clicked, this, [this]() { done(IDOK); });
    connect(cancel, &QPushButton::clicked, this, [this]() { done(IDCANCEL); });
    connect(m_wndShowNextTime, &QCheckBox::toggled, this, [this](bool on) { OnShowNextTime(on); });
}

void CDlgTips::OnShowNextTime(bool on)
{
    // Unticking sets both the dialog's member and the shared flag to 0, and ticking again sets
    // both back to 1.
    m_bShowNextTime = on ? 1 : 0;
    s_bShowChangeIdWarning = m_bShowNextTime;
}

/*
 * Asks whether to generate a keyboard background and keeps the tick box's state in m_bReserveEdge
 * as 0 or 1. The result code carries the answer, and the field is meaningful together with it.
 */
#include "dialogs/CDlgCreateKeyboardTips.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/DialogButtons.h"
#include "fw/ui/DialogHook.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The first three numbers index the Output texts, the last two the Dialog texts.
enum : int { kTextQuestion = 79, kTextCaption = 80, kTextReserveEdge = 81, kTextYes = 17, kTextNo = 18 };
}

CDlgCreateKeyboardTips::CDlgCreateKeyboardTips(QWidget* parent)
    : QDialog(parent), m_wndReserveEdge(new QCheckBox(this))
{
    setObjectName(QStringLiteral("CreateKeyboardTips520"));
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Output(kTextCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(t.Output(kTextQuestion), this));
    m_wndReserveEdge->setText(t.Output(kTextReserveEdge));
    m_wndReserveEdge->setChecked(m_bReserveEdge != 0);
    layout->addWidget(m_wndReserveEdge);
    const auto [yes, no] = AddButtonRow(this, layout, t.Dialog(kTextYes), t.Dialog(kTextNo));
    connect(yes, &QPushButton::clicked, this, [this]() { OnYes(); });
    connect(no, &QPushButton::clicked, this, [this]() { OnNo(); });
    // Each click on the box updates the field at once, so it matches the box even before a button
    // is pressed.
    connect(m_wndReserveEdge, &QCheckBox::toggled, this, [this](bool on) { m_bReserveEdge = on ? 1 : 0; });
}

void CDlgCreateKeyboardTips::OnYes()
{
    m_bReserveEdge = m_wndReserveEdge->isChecked() ? 1 : 0;
    done(IDOK);
}

void CDlgCreateKeyboardTips::OnNo()
{
    // Clearing the field before done means a caller that reads it after No finds 0, even if the
    // box is still ticked.
    m_bReserveEdge = 0;
    done(IDCANCEL);
}

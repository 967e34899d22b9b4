#include "dialogs/CDlgInputNumber.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/DialogButtons.h"
#include "fw/ui/DialogHook.h"
#include "project/ProjectTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
enum : int { kTextOk = 7, kTextCancel = 8, kTextNewId = 20, kTextIdExists = 177, kTextIdTooLarge = 178 };
}

CDlgInputNumber::CDlgInputNumber(QWidget* parent) : QDialog(parent), m_wndNumber(new QLineEdit(this))
{
    setObjectName(QStringLiteral("InputNumber373"));
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Dialog(kTextNewId));
    m_wndNumber->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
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
    m_wndNumber->setText(QString::number(m_nNumber));
    m_wndNumber->setFocus();
    QDialog::showEvent(event);
}

void CDlgInputNumber::OnOk()
{
    const CMultilingual& t = theApp.m_Multilingual;
    bool ok = false;
    const qlonglong value = m_wndNumber->text().toLongLong(&ok);
    const unsigned number = static_cast<unsigned>(ok ? value : -1);
    if (ok && number == m_nNumber) {
        fw::MessageBox(this, FillTextMarkers(t.Dialog(kTextIdExists), {QString::number(number)}));
        return;
    }
    if (!ok || value < 0 || value > qlonglong(m_nMax)) {
        fw::MessageBox(this, FillTextMarkers(t.Dialog(kTextIdTooLarge), {QString::number(m_nMax + 1)}));
        return;
    }
    m_nNumber = number;
    done(IDOK);
}

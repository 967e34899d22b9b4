#include "dialogs/CDlgNewVpArray.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/DialogButtons.h"
#include "fw/ui/DialogHook.h"
#include "project/ProjectTexts.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
enum : int {
    kTextOk = 7, kTextCancel = 8, kTextNewPageArray = 93, kTextArrayName = 94, kTextFirstNo = 95, kTextSize = 96,
    kTextFirstPage = 98, kTextNameEmpty = 259, kTextPageIdTaken = 260,
};
}

CDlgNewVpArray::CDlgNewVpArray(int mode, std::function<bool(int)> isPageIdFree, QWidget* parent)
    : QDialog(parent), m_nMode(mode), m_isPageIdFree(std::move(isPageIdFree)), m_wndName(new QLineEdit(this)),
      m_wndFirstNumber(new QSpinBox(this)), m_wndSize(new QSpinBox(this)), m_wndFirstId(new QSpinBox(this))
{
    setObjectName(QStringLiteral("NewVpArray474"));
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Dialog(kTextNewPageArray));
    m_wndName->setMaxLength(32);
    m_wndFirstNumber->setRange(0, 9999);
    m_wndSize->setRange(1, kMaxSize);
    m_wndFirstId->setRange(0, 999);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(t.Dialog(kTextArrayName), m_wndName);
    form->addRow(t.Dialog(kTextFirstNo), m_wndFirstNumber);
    form->addRow(t.Dialog(kTextSize), m_wndSize);
    form->addRow(t.Dialog(kTextFirstPage), m_wndFirstId);
    layout->addLayout(form);
    const auto [ok, cancel] = AddButtonRow(this, layout, t.Dialog(kTextOk), t.Dialog(kTextCancel));
    connect(ok, &QPushButton::clicked, this, &CDlgNewVpArray::OnOk);
    connect(cancel, &QPushButton::clicked, this, [this]() { done(IDCANCEL); });
}

void CDlgNewVpArray::showEvent(QShowEvent* event)
{
    m_wndName->setText(m_strName);
    m_wndFirstNumber->setValue(m_nFirstNumber);
    m_wndSize->setValue(m_nSize);
    m_wndFirstId->setValue(m_nFirstId);
    QDialog::showEvent(event);
}

void CDlgNewVpArray::OnOk()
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

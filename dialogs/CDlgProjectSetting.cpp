#include "dialogs/CDlgProjectSetting.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/CDlgLanSetting.h"
#include "dialogs/CDlgProjectConfig.h"
#include "dialogs/CSetting.h"
#include "fw/ui/DialogHook.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
enum : int { kTextCaption = 134, kTextBasic, kTextLan, kTextOk };
} // namespace

CDlgProjectSetting::CDlgProjectSetting(QWidget* parent)
    : QDialog(parent), m_wndTab(new QTabWidget(this)), m_wndOk(new QPushButton(this))
{
    setObjectName(QStringLiteral("ProjectSetting522"));
    const CMultilingual& t = theApp.m_Multilingual;
    // Both pages exist before either is initialised: the configuration
    // page names the model the network page's state follows.
    m_pLanPage = new CDlgLanSetting(m_wndTab);
    m_pConfigPage = new CDlgProjectConfig(m_pLanPage, m_wndTab);
    m_wndTab->addTab(m_pConfigPage, t.Dialog(kTextBasic));
    m_wndTab->addTab(m_pLanPage, t.Dialog(kTextLan));
    m_pConfigPage->OnInitDialog();
    m_pLanPage->OnInitDialog();
    m_wndTab->setCurrentIndex(0);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_wndOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_wndTab);
    layout->addLayout(buttons);
    setWindowTitle(t.Dialog(kTextCaption));
    m_wndOk->setText(t.Dialog(kTextOk));

    connect(m_wndTab, &QTabWidget::currentChanged, this, [this](int index) { OnTcnSelchangeTab(index); });
    connect(m_wndOk, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
    // Every key-down of the pages passes here first.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void CDlgProjectSetting::OnTcnSelchangeTab(int index)
{
    if (index == 1)
        m_pLanPage->UpdateEnableState();
}

void CDlgProjectSetting::OnBnClickedOk()
{
    if (!m_pConfigPage->Apply([this](QList<CIniConfigFile::Entry>& entries) { m_pLanPage->SaveSettings(&entries); }))
        return;
    done(IDOK);
}

bool CDlgProjectSetting::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        OnBnClickedOk();
        return true;
    case Qt::Key_Escape:
        done(IDCANCEL);
        return true;
    default:
        return false;
    }
}

bool CDlgProjectSetting::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void CDlgProjectSetting::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event->key()))
        QDialog::keyPressEvent(event);
}

void CProjectConfig::RunSettingDialog() { CSetting().ShowProjectSetting(); }

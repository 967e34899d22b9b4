#include "dialogs/CDlgProjectSetting.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/CDlgLanSetting.h"
#include "dialogs/CDlgProjectConfig.h"
#include "dialogs/CSetting.h"
#include "fw/ui/DialogHook.h"

#include <QAbstractSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
enum : int { kTextCaption = 134, kTextBasic, kTextLan, kTextOk };

// Whether the widget, or the spin box or editable list it is part of, is a
// field that text is typed into.
bool takesText(const QWidget* w)
{
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            return !edit->isReadOnly();
        if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
            return !spin->isReadOnly();
        if (const auto* text = qobject_cast<const QTextEdit*>(w))
            return !text->isReadOnly();
        if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
            return !plain->isReadOnly();
    }
    return false;
}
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

bool CDlgProjectSetting::handleKey(const QObject* target, QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        // A space typed in an address, number or text field is the field's
        // (the address fields move on at it); on a button or a box it is OK.
        if (takesText(qobject_cast<const QWidget*>(target)) || takesText(focusWidget())) {
            // Gone past the field unused: nothing else takes it.
            if (target == this)
                event->accept();
            return target == this;
        }
        OnBnClickedOk();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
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
    if (event->type() == QEvent::KeyPress && handleKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void CDlgProjectSetting::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(this, event))
        QDialog::keyPressEvent(event);
}

void CProjectConfig::RunSettingDialog() { CSetting().ShowProjectSetting(); }

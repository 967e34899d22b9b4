/*
 * Takes a new password typed into two edits and accepts it only when both agree. The text handlers
 * mirror the edits into members, and OnOk compares those members, not the widgets. Code that
 * changes an edit with its signals blocked therefore has to set the matching member too. The
 * caller fills m_strResult before the first showing, which is when it is copied into the edits.
 */
#include "dialogs/CDlgSetPwd.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/DialogButtons.h"
#include "fw/ui/DialogHook.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
enum : int {
    kTextOk = 7, kTextCancel = 8, kTextPassword = 9, kTextConfirm = 10, kTextShowPassword = 11,
    kTextInputAgain = 179,
};
}

CDlgSetPwd::CDlgSetPwd(QWidget* parent)
    : QDialog(parent), m_wndPassword(new QLineEdit(this)), m_wndConfirm(new QLineEdit(this)),
      m_wndShow(new QCheckBox(this))
{
    setObjectName(QStringLiteral("SetPwd331"));
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(QStringLiteral("USB Access Lock"));
    m_wndShow->setText(t.Dialog(kTextShowPassword));
    for (QLineEdit* edit : {m_wndPassword, m_wndConfirm})
        edit->setEchoMode(QLineEdit::Password);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(t.Dialog(kTextPassword), m_wndPassword);
    form->addRow(t.Dialog(kTextConfirm), m_wndConfirm);
    layout->addLayout(form);
    layout->addWidget(m_wndShow);
    const auto [ok, cancel] = AddButtonRow(this, layout, t.Dialog(kTextOk), t.Dialog(kTextCancel));
    connect(ok, &QPushButton::clicked, this, &CDlgSetPwd::OnOk);
    connect(cancel, &QPushButton::clicked, this, [this]() { done(IDCANCEL); });
    connect(m_wndPassword, &QLineEdit::textChanged, this, &CDlgSetPwd::onPasswordChanged);
    connect(m_wndConfirm, &QLineEdit::textChanged, this, &CDlgSetPwd::onConfirmChanged);
    connect(m_wndShow, &QCheckBox::toggled, this, [this](bool shown) {
        for (QLineEdit* edit : {m_wndPassword, m_wndConfirm})
            edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
}

void CDlgSetPwd::showEvent(QShowEvent* event)
{
    // Done on the first showing only, because the caller sets m_strResult after construction; a
    // later showing keeps what the edits hold. The handlers are blocked, so the members are set
    // directly and the confirmation's enabled state is worked out here.
    if (m_bInitialising) {
        m_strPassword = m_strConfirm = m_strResult;
        const QSignalBlocker a(m_wndPassword), b(m_wndConfirm);
        m_wndPassword->setText(m_strResult);
        m_wndConfirm->setText(m_strResult);
        m_wndConfirm->setEnabled(!m_strResult.isEmpty());
        m_bInitialising = false;
    }
    QDialog::showEvent(event);
}

void CDlgSetPwd::onPasswordChanged(const QString& text)
{
    m_strPassword = text;
    // An empty password leaves nothing to confirm, so the confirmation is emptied and locked. Its
    // signal is blocked, which is why m_strConfirm is cleared by hand.
    if (text.isEmpty()) {
        m_strConfirm.clear();
        const QSignalBlocker block(m_wndConfirm);
        m_wndConfirm->clear();
        m_wndConfirm->setEnabled(false);
    } else {
        m_wndConfirm->setEnabled(true);
    }
}

void CDlgSetPwd::onConfirmChanged(const QString& text)
{
    if (m_bInitialising)
        return;
    m_strConfirm = text;
    // Compared only once the confirmation is as long as the password, so typing is not interrupted
    // halfway. For "abcd", the text "abx" passes quietly and "abxd" brings the message. An edit of
    // the password itself does not start this test; OnOk catches a difference left that way.
    if (!text.isEmpty() && text.size() >= m_strPassword.size() && text != m_strPassword) {
        fw::MessageBox(this, theApp.m_Multilingual.Dialog(kTextInputAgain));
        m_strConfirm.clear();
        const QSignalBlocker block(m_wndConfirm);
        m_wndConfirm->clear();
        m_wndConfirm->setFocus();
    }
}

void CDlgSetPwd::OnOk()
{
    m_strResult = m_strPassword;
    // An empty password or a differing confirmation leaves the dialog open, without a message.
    if (!m_strPassword.isEmpty() && m_strPassword == m_strConfirm)
        done(IDOK);
}

void CDlgSetPwd::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Enter takes the same path as the Ok button, so it cannot close the dialog past the
    // comparison.
    case Qt::Key_Return: case Qt::Key_Enter: OnOk(); return;
    case Qt::Key_Escape: done(IDCANCEL); return;
    default: QDialog::keyPressEvent(event);
    }
}

#pragma once
// "USB Access Lock": the module's access password, typed twice. The caller
// sets m_strResult to the current password; Ok takes the typed password
// into it and closes only when both edits hold the same non-empty text. A
// confirmation that differs once it is as long as the password is emptied
// with "Error: Please input again".
#include <QDialog>

class QCheckBox;
class QLineEdit;

class CDlgSetPwd : public QDialog {
public:
    explicit CDlgSetPwd(QWidget* parent = nullptr);

    void showEvent(QShowEvent* event) override;
    void OnOk();

    QLineEdit* PasswordEdit() const { return m_wndPassword; }
    QLineEdit* ConfirmEdit() const { return m_wndConfirm; }
    QCheckBox* ShowPasswordBox() const { return m_wndShow; }

    QString m_strResult;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onPasswordChanged(const QString& text);
    void onConfirmChanged(const QString& text);

    QString m_strPassword;
    QString m_strConfirm;
    bool m_bInitialising = true;
    QLineEdit* m_wndPassword;
    QLineEdit* m_wndConfirm;
    QCheckBox* m_wndShow;
};

#pragma once
// The "Project Setting" dialog: the module configuration page ("Basic
// Settings") and the network page ("Lan Settings") on two tabs. OK applies
// the configuration page, then stores the network page, and closes; Escape
// and the close box leave the project as it was, but for what the
// configuration page's immediate controls did. Enter on any control is
// OK, and so is Space on a button or a box; a space typed in an address,
// number or text field is that field's.
#include <QDialog>

class CDlgLanSetting;
class CDlgProjectConfig;
class QKeyEvent;
class QPushButton;
class QTabWidget;

class CDlgProjectSetting : public QDialog {
public:
    explicit CDlgProjectSetting(QWidget* parent = nullptr);

    void OnBnClickedOk();
    // Tab 1 has the network page recompute its enabled state, so that a
    // model chosen on the first tab takes effect.
    void OnTcnSelchangeTab(int index);

    CDlgProjectConfig& ConfigPage() const { return *m_pConfigPage; }
    CDlgLanSetting& LanPage() const { return *m_pLanPage; }
    QTabWidget* Tabs() const { return m_wndTab; }
    QPushButton* OkButton() const { return m_wndOk; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A key-down on its way to `target` (the dialog: past every control):
    // true when the dialog took it.
    bool handleKey(const QObject* target, QKeyEvent* event);

    QTabWidget* m_wndTab;
    CDlgLanSetting* m_pLanPage;
    CDlgProjectConfig* m_pConfigPage;
    QPushButton* m_wndOk;
};

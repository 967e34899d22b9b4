#pragma once
// The "Project Setting" dialog: the module configuration page ("Basic
// Settings") and the network page ("Lan Settings") on two tabs. OK applies
// the configuration page, then stores the network page, and closes; Escape
// and the close box leave the project as it was, but for what the
// configuration page's immediate controls did. Enter and Space on any
// control are OK.
#include <QDialog>

class CDlgLanSetting;
class CDlgProjectConfig;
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
    bool handleKey(int key);

    QTabWidget* m_wndTab;
    CDlgLanSetting* m_pLanPage;
    CDlgProjectConfig* m_pConfigPage;
    QPushButton* m_wndOk;
};

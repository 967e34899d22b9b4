#pragma once
// The "Lan Settings" page of the project setting dialog: the module's IP
// address, subnet mask, gateway, TCP and TFTP ports, and the WriteFlash
// value that has no control. They live as six texts in the project
// configuration and in section "projectLanSetCfg" of the project's
// "Config.ini". The page is enabled only for a model with a network
// interface; OK stores it either way.
#include "project/CIniConfigFile.h"

#include <QString>
#include <QWidget>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
namespace fw {
class CIPAddressCtrl;
}

class CDlgLanSetting : public QWidget {
public:
    explicit CDlgLanSetting(QWidget* parent = nullptr);

    // Reads the section into the configuration (the defaults without the
    // file; this happens whatever closes the dialog later), shows it and
    // sets the enabled state.
    void OnInitDialog();
    // Enables the page's controls when the model has a network interface.
    void UpdateEnableState();
    // The page into the configuration's six texts and into the section of
    // "Config.ini", whether or not the page is enabled; with `entries`
    // given, the section's entries are appended there for the caller's one
    // write of the file instead.
    void SaveSettings(QList<CIniConfigFile::Entry>* entries = nullptr);
    void OnBnClickedDefault();
    // A port edit changed: cut to 5 characters; a value above 65535 is
    // refused with a message and replaced by the port's default.
    void OnEnChangeTcpPort();
    void OnEnChangeTftpPort();

    // The address of a dotted text; 255.255.255.255 for a text that does
    // not convert.
    static uint32_t AddressFromText(const QString& text);

    fw::CIPAddressCtrl* IpAddressCtrl() const { return m_wndIp; }
    fw::CIPAddressCtrl* MaskCtrl() const { return m_wndMask; }
    fw::CIPAddressCtrl* GatewayCtrl() const { return m_wndGateway; }
    QLineEdit* TcpPortEdit() const { return m_wndTcpPort; }
    QLineEdit* TftpPortEdit() const { return m_wndTftpPort; }
    QPushButton* DefaultButton() const { return m_wndDefault; }

    uint32_t m_dwIpAddress = 0;
    uint32_t m_dwSubnetMask = 0;
    uint32_t m_dwGateway = 0;
    int m_nTcpPort = 0;
    int m_nTftpPort = 0;
    int m_nWriteFlash = 0;
    QString m_strModelName; // decides the enabled state; set by the configuration page

private:
    void relabelControls();
    void exchangeToControls();
    // False (and a message) when a port edit is empty: that port keeps its
    // value and the edits after it are not read.
    bool exchangeFromControls();
    void onPortChanged(QLineEdit* edit, int& port, int defaultPort, int selected);
    // An input method's event on a port edit: what it still composes is no
    // value, and a composition that leaves no number gives the edit back
    // the port it showed.
    bool portInputMethod(QLineEdit* edit, QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:

    fw::CIPAddressCtrl* m_wndIp;
    fw::CIPAddressCtrl* m_wndMask;
    fw::CIPAddressCtrl* m_wndGateway;
    QLineEdit* m_wndTcpPort;
    QLineEdit* m_wndTftpPort;
    QPushButton* m_wndDefault;
    QList<QLabel*> m_labels;
    // The port edit an input method is composing in (none: null), and the
    // text it showed before.
    QLineEdit* m_pComposing = nullptr;
    QString m_strBeforeComposing;
};

#pragma once
// The "Basic Settings" page of the project setting dialog: start page,
// screen saver, backlight, buzzer, clock, serial line (baud rate, command
// format and time-out, acknowledge, Modbus slave address), module model,
// the fonts' country and code page, touch lock, upside-down screen and the
// background-picture optimisation.
//
// Most settings reach the project only through Apply (the dialog's OK).
// Four controls act at once and stay in effect whatever closes the dialog:
// the touch-lock and upside-down boxes (the project configuration) and the
// country and code-page lists (the font library, every open page redrawn).
#include "project/CIniConfigFile.h"

#include <QString>

#include <functional>
#include <QWidget>

class CDlgLanSetting;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

class CDlgProjectConfig : public QWidget {
public:
    // `network` is the dialog's network page, whose model name this page
    // keeps up to date.
    explicit CDlgProjectConfig(CDlgLanSetting* network, QWidget* parent = nullptr);

    // The page's initialisation: the lists filled, the project's settings
    // shown.
    void OnInitDialog();
    // The page into the project: false (nothing applied) when a delay is
    // refused or the user declines a model change that drops the project's
    // Lua scripts. "Config.ini" is written once, with the entries `more`
    // adds (the network page's) after the project section's.
    bool Apply(const std::function<void(QList<CIniConfigFile::Entry>&)>& more = {});

    void OnCbnSelchangeDeviceModel();
    void OnCbnSelchangeRtcMode();
    void OnCbnSelchangeSaverMode();
    void OnCbnSelchangeCountry();
    void OnCbnSelchangeCodePage();
    void OnBnClickedTouchLock();
    void OnBnClickedUpsideDown();
    void OnBnClickedDefault();
    // A slider moved to `position`: the backlight refuses positions below 7
    // and never stays below the saver brightness, which drags it up.
    void OnHScroll(QSlider* slider, int position);

    // The enabled states of the saver controls for a mode; a mode outside
    // 0 to 4 leaves them as they are.
    void EnableSaverControls(int mode);

    QComboBox* StartPageList() const { return m_cbStartPage; }
    QComboBox* SaverModeList() const { return m_cbSaverMode; }
    QSpinBox* Delay1Edit() const { return m_wndDelay1; }
    QSpinBox* Delay2Edit() const { return m_wndDelay2; }
    QComboBox* SaverPageList() const { return m_cbSaverPage; }
    QSlider* SaverBacklightSlider() const { return m_sliderSaverBacklight; }
    QComboBox* RtcModeList() const { return m_cbRtcMode; }
    QSlider* BuzzerSlider() const { return m_sliderBuzzer; }
    QComboBox* BaudRateList() const { return m_cbBaudRate; }
    QComboBox* CommandFormatList() const { return m_cbCmdFormat; }
    QComboBox* SlaveAddressList() const { return m_cbSlaveAddress; }
    QComboBox* CommandTimeoutList() const { return m_cbCmdTimeout; }
    QComboBox* DeviceModelList() const { return m_cbDeviceModel; }
    QSlider* BacklightSlider() const { return m_sliderBacklight; }
    QComboBox* CountryList() const { return m_cbCountry; }
    QComboBox* CodePageList() const { return m_cbCodePage; }
    QCheckBox* AckBox() const { return m_chkAck; }
    QCheckBox* TouchLockBox() const { return m_chkTouchLock; }
    QCheckBox* UpsideDownBox() const { return m_chkUpsideDown; }
    QCheckBox* BackOptimizationBox() const { return m_chkBackOptimization; }
    QLabel* BacklightText() const { return m_wndBacklightValue; }
    QLabel* BuzzerText() const { return m_wndBuzzerValue; }
    QLabel* SaverBacklightText() const { return m_wndSaverBacklightValue; }
    // The three saver groups, for their enabled states.
    QLabel* Delay2Label() const { return m_wndDelay2Label; }
    QLabel* SaverPageLabel() const { return m_wndSaverPageLabel; }
    QGroupBox* SaverLightGroup() const { return m_wndSaverLightGroup; }
    QLabel* CommandFormatLabel() const { return m_wndCmdFormatLabel; }
    QLabel* SlaveAddressLabel() const { return m_wndSlaveAddressLabel; }

    QString m_strStartPage;
    int m_nBacklight = 0;
    int m_nSaverBacklight = 0;
    int m_nBuzzer = 0;
    unsigned m_nDelay1 = 0;
    unsigned m_nDelay2 = 0;
    unsigned m_nBaud = 0;
    int m_nRtcMode = 1;
    int m_bAck = 0;
    int m_bTouchLock = 0;
    int m_bUpsideDown = 0;
    int m_bBackOptimization = 1;
    int m_nSaverMode = 0;
    QString m_strSaverPage;
    int m_nCmdFormat = 0;
    int m_nCmdTimeout = 0;
    int m_nSlaveAddress = 1;

private:
    void buildControls();
    void LoadFromConfig();
    void FillControls();
    void FillPageLists();
    void RelabelControls();
    // The members into the controls; without `delays` the delay edits keep
    // what they show.
    void exchangeToControls(bool delays = true);
    // The delays and check boxes into the members; with `check`, a delay
    // that is no number of 0 to 3600 is refused with a message (false),
    // without it such a delay keeps its member.
    bool exchangeFromControls(bool check);
    // The touch-lock bits and the upside-down byte of the packed word, each
    // to exactly 0 or 1.
    void setPackedFlags(bool touchLock, bool upsideDown);
    // The model Apply makes the project's: the selected one, else the
    // project's own.
    QString chosenModel() const;
    // True when the model may become the project's: it keeps the Lua
    // scripts, or the user agrees to lose them.
    bool confirmModelChange(const QString& model);

    CDlgLanSetting* m_pNetwork;
    bool m_bExchanging = false; // the page itself moves the sliders

    QComboBox* m_cbStartPage;
    QComboBox* m_cbSaverMode;
    QSpinBox* m_wndDelay1;
    QSpinBox* m_wndDelay2;
    QComboBox* m_cbSaverPage;
    QSlider* m_sliderSaverBacklight;
    QComboBox* m_cbRtcMode;
    QSlider* m_sliderBuzzer;
    QComboBox* m_cbBaudRate;
    QComboBox* m_cbCmdFormat;
    QComboBox* m_cbSlaveAddress;
    QComboBox* m_cbCmdTimeout;
    QComboBox* m_cbDeviceModel;
    QSlider* m_sliderBacklight;
    QComboBox* m_cbCountry;
    QComboBox* m_cbCodePage;
    QCheckBox* m_chkAck;
    QCheckBox* m_chkTouchLock;
    QCheckBox* m_chkUpsideDown;
    QCheckBox* m_chkBackOptimization;
    QLabel* m_wndBacklightValue;
    QLabel* m_wndBuzzerValue;
    QLabel* m_wndSaverBacklightValue;
    QLabel* m_wndDelay2Label;
    QLabel* m_wndDelay2Unit;
    QLabel* m_wndSaverPageLabel;
    QGroupBox* m_wndSaverLightGroup;
    QLabel* m_wndCmdFormatLabel;
    QLabel* m_wndSlaveAddressLabel;
    QList<QLabel*> m_labels;      // the labels the text table names, in RelabelControls' order
    QList<QGroupBox*> m_groups;   // "Screen Saver", "Character Encoding"
    QPushButton* m_wndDefault;
};

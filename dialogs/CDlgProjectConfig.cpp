/*
 * Edits the project's configuration through member copies of its values. OnInitDialog loads the
 * copies, fills the lists and shows them; the handlers change the copies, and Apply validates,
 * writes the configuration and then Config.ini. Some controls do not wait for Apply: the country
 * and code page go straight to the font library, and clicks on the touch lock and upside-down
 * boxes go straight to the configuration. exchangeToControls and exchangeFromControls move values
 * between members and widgets, with m_bExchanging keeping slider updates made by the code from
 * being handled as the user's.
 */
#include "dialogs/CDlgProjectConfig.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "dialogs/CDlgLanSetting.h"
#include "fonts/maker/FontCodeTables.h"
#include "fw/text/CodePage.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/PropertyGridView.h"
#include "fw/ui/WholeSpinBox.h"
#include "project/CIniConfigFile.h"
#include "project/ConfigIniEntries.h"
#include "project/ProjectTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Texts of the dialogs area of the UI text table.
enum : int {
    // Ids continue by one from 125 and again from 138, so a new name in the middle shifts those
    // after it onto other texts.
    kTextDelay1 = 125, kTextDelay2, kTextSeconds, kTextPageJump, kTextDisable, kTextEnable, kTextEngineering,
    kTextHwJumpers, kTextSetBacklight, kTextPage = 138, kTextScreenSaver, kTextMode, kTextDelay1Label, kTextRtcMode,
    kTextBuzzer, kTextBaudRate, kTextCmdFormat, kTextCmdTimeout, kTextDeviceModel, kTextSlaveAddress,
    kTextDelay2Label, kTextBacklight, kTextPageJumpLabel, kTextEncoding, kTextCountry, kTextCodePage, kTextAck,
    kTextTouchLock, kTextUpsideDown, kTextDefault, kTextBackOptimization,
};
constexpr int kTextNone = 5; // property-grid area

constexpr int kMaxLevel = 63;
// The lowest level the backlight slider accepts; the saver's backlight may go lower, down to 0.
constexpr int kMinBacklight = 7;
constexpr unsigned kMaxDelay = 3600;
constexpr int kSlaveAddresses = 247;
// Stored when no page is to be shown. It lies outside the 0 to 9999 that LoadFromConfig turns into
// a page name, so it loads as "None" again.
constexpr int kNoSaverPage = 0xFFFF;
// A position in the code page list, not a code page number. OnBnClickedDefault leaves the code
// page alone when the list has no such position.
constexpr int kDefaultCodePageEntry = 19;

// 0 stands for the rate set by hardware jumpers and is shown as that text. The rate is kept as
// item data, so the order here is only the order of the list.
constexpr unsigned kBaudRates[] = {0, 4800, 9600, 19200, 38400, 57600, 115200};
// Seconds, also kept as item data: the entry at index 4 stores 5, not 4.
constexpr int kTimeouts[] = {0, 1, 2, 3, 5, 10, 20};
const char* const kCommandFormats[] = {"AA CMD -- CC 33 C3 3C", "AA LEN CMD -- CC 33 C3 3C", "AA LEN CMD -- CC 33 CRC"};

// The steps of each screen-saver mode, as texts of the text table.
const std::vector<int> kSaverModes[] = {
    {kTextDelay1, kTextSetBacklight},
    {kTextDelay1, kTextSetBacklight, kTextPageJump},
    {kTextDelay1, kTextSetBacklight, kTextDelay2, kTextPageJump},
    {kTextDelay1, kTextPageJump},
    {kTextDelay1, kTextPageJump, kTextDelay2, kTextSetBacklight},
};
// Must equal the number of rows above. A mode is its row's index, and EnableSaverControls names
// modes by number, so a changed row needs a change there too.
constexpr int kSaverModeCount = 5;

// The code pages offered after the Windows ones: the font library's ids of
// the double-byte encodings.
const struct {
    // The text is only shown; the id is what SetCodePage receives. The two "936" entries differ by
    // their ids, 256 and 257.
    const char* text;
    int id;
} kDoubleByteEncodings[] = {
    {"936 GB2312 (Simplified Chinese)", 256},
    {"936 GBK (Simplified Chinese)", 257},
    {"950 Big5 ( Traditional Chinese)", 260},
    {"949 EUC-KR ( Korea )", 262},
};

CProjectManager& project() { return theApp.m_projectManager; }
CProjectConfig& config() { return theApp.m_projectManager.m_config; }
const CMultilingual& texts() { return theApp.m_Multilingual; }

// A combo box as the project's option fillers see it.
class ComboTarget : public COptionComboTarget {
public:
    // Borrows the combo box, so it must not outlive it. Its calls do not emit activated, so
    // filling a list does not run the selection handlers.
    explicit ComboTarget(QComboBox* combo) : m_combo(combo) {}
    void AddString(const QString& text) override { m_combo->addItem(text); }
    void SetCurSel(int index) override { m_combo->setCurrentIndex(index); }

private:
    QComboBox* m_combo;
};

// The entry whose item data is the value; -1 when none is.
int entryOfData(const QComboBox* combo, int value)
{
    // The first match wins. Callers choose what -1 means: the baud rate and timeout lists turn it
    // into entry 0, the country and code page lists show no selection.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toInt() == value)
            return i;
    return -1;
}

// Delay spin boxes: a typed or pasted number is taken whole (one of more
// than nine digits ends as 999999999 when the edit ends), the arrows stay
// within the delay range, so that a typed value beyond it is refused by OK
// rather than cut to the digits that fit.
class CDelaySpin : public fw::CWholeSpinBox {
public:
    explicit CDelaySpin(QWidget* parent) : fw::CWholeSpinBox(parent) { setRange(0, 999999999); }
    // The arrows bring a value beyond the range back into it: from 5000 one step down gives 3600,
    // not 4999.
    void stepBy(int steps) override { setValue(std::clamp(value() + steps, 0, static_cast<int>(kMaxDelay))); }

protected:
    StepEnabled stepEnabled() const override
    {
        // Follows the delay limit, not the wider range of the box: at 3600 or above only the down
        // arrow works.
        StepEnabled on = StepNone;
        if (value() > 0)
            on |= StepDownEnabled;
        if (value() < static_cast<int>(kMaxDelay))
            on |= StepUpEnabled;
        return on;
    }
};

QSlider* levelSlider(QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, kMaxLevel);
    slider->setMinimumWidth(140);
    return slider;
}

// A slider with its value text and "/ 63" on one row.
QHBoxLayout* sliderRow(QSlider* slider, QLabel* value, QWidget* parent)
{
    // The value label gets the width of three digits and right alignment, so the slider does not
    // change its length as the number changes.
    auto* row = new QHBoxLayout;
    row->addWidget(slider, 1);
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("000")));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value);
    row->addWidget(new QLabel(QStringLiteral("/ 63"), parent));
    return row;
}

} // namespace

// The network page is borrowed. FillControls and OnCbnSelchangeDeviceModel write the model name
// into it without a null check, so it must be valid whenever they run.
CDlgProjectConfig::CDlgProjectConfig(CDlgLanSetting* network, QWidget* parent) : QWidget(parent), m_pNetwork(network)
{
    setObjectName(QStringLiteral("ProjectConfig323"));
    buildControls();
}

void CDlgProjectConfig::buildControls()
{
    // Creation order is part of the contract: RelabelControls pairs each label with a text by
    // position. A label added or moved here needs the same change in its table.
    auto label = [this] {
        auto* l = new QLabel(this);
        m_labels << l;
        return l;
    };
    auto combo = [this] {
        auto* c = new QComboBox(this);
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return c;
    };
    m_cbStartPage = combo();
    m_cbSaverMode = combo();
    m_wndDelay1 = new CDelaySpin(this);
    m_wndDelay2 = new CDelaySpin(this);
    m_cbSaverPage = combo();
    m_sliderSaverBacklight = levelSlider(this);
    m_cbRtcMode = combo();
    m_sliderBuzzer = levelSlider(this);
    m_cbBaudRate = combo();
    m_cbCmdFormat = combo();
    m_cbSlaveAddress = combo();
    m_cbCmdTimeout = combo();
    m_cbDeviceModel = combo();
    m_sliderBacklight = levelSlider(this);
    m_cbCountry = combo();
    m_cbCodePage = combo();
    m_chkAck = new QCheckBox(this);
    m_chkTouchLock = new QCheckBox(this);
    m_chkUpsideDown = new QCheckBox(this);
    m_chkBackOptimization = new QCheckBox(this);
    m_wndBacklightValue = new QLabel(this);
    m_wndBuzzerValue = new QLabel(this);
    m_wndSaverBacklightValue = new QLabel(this);
    m_wndDefault = new QPushButton(this);

    // The labels, in the order RelabelControls gives them their texts.
    QLabel* pageLabel = label();
    QLabel* modeLabel = label();
    QLabel* delay1Label = label();
    QLabel* delay1Unit = label();
    m_wndDelay2Label = label();
    m_wndDelay2Unit = label();
    m_wndSaverPageLabel = label();
    QLabel* saverLightLabel = label();
    QLabel* rtcLabel = label();
    QLabel* buzzerLabel = label();
    QLabel* baudLabel = label();
    m_wndCmdFormatLabel = label();
    m_wndSlaveAddressLabel = label();
    QLabel* timeoutLabel = label();
    QLabel* modelLabel = label();
    QLabel* backlightLabel = label();
    QLabel* countryLabel = label();
    QLabel* codePageLabel = label();

    auto* top = new QGridLayout;
    top->addWidget(pageLabel, 0, 0);
    top->addWidget(m_cbStartPage, 0, 1);
    top->setColumnStretch(2, 1);

    auto* saver = new QGroupBox(this);
    auto* saverGrid = new QGridLayout(saver);
    saverGrid->addWidget(modeLabel, 0, 0);
    saverGrid->addWidget(m_cbSaverMode, 0, 1, 1, 2);
    saverGrid->addWidget(delay1Label, 1, 0);
    saverGrid->addWidget(m_wndDelay1, 1, 1);
    saverGrid->addWidget(delay1Unit, 1, 2);
    saverGrid->addWidget(m_wndDelay2Label, 2, 0);
    saverGrid->addWidget(m_wndDelay2, 2, 1);
    saverGrid->addWidget(m_wndDelay2Unit, 2, 2);
    saverGrid->addWidget(m_wndSaverPageLabel, 3, 0);
    saverGrid->addWidget(m_cbSaverPage, 3, 1, 1, 2);
    m_wndSaverLightGroup = new QGroupBox(saver);
    auto* lightRow = new QHBoxLayout(m_wndSaverLightGroup);
    lightRow->addWidget(saverLightLabel);
    lightRow->addLayout(sliderRow(m_sliderSaverBacklight, m_wndSaverBacklightValue, m_wndSaverLightGroup), 1);
    saverGrid->addWidget(m_wndSaverLightGroup, 4, 0, 1, 3);

    auto* serial = new QGridLayout;
    int row = 0;
    serial->addWidget(rtcLabel, row, 0);
    serial->addWidget(m_cbRtcMode, row++, 1);
    serial->addWidget(buzzerLabel, row, 0);
    serial->addLayout(sliderRow(m_sliderBuzzer, m_wndBuzzerValue, this), row++, 1);
    serial->addWidget(baudLabel, row, 0);
    serial->addWidget(m_cbBaudRate, row++, 1);
    // The command format and the slave address share their place: a
    // Modbus-slave model shows the one, any other model the other.
    serial->addWidget(m_wndCmdFormatLabel, row, 0);
    serial->addWidget(m_wndSlaveAddressLabel, row, 0);
    serial->addWidget(m_cbCmdFormat, row, 1);
    serial->addWidget(m_cbSlaveAddress, row++, 1);
    serial->addWidget(timeoutLabel, row, 0);
    serial->addWidget(m_cbCmdTimeout, row++, 1);
    serial->addWidget(modelLabel, row, 0);
    serial->addWidget(m_cbDeviceModel, row++, 1);
    serial->addWidget(backlightLabel, row, 0);
    serial->addLayout(sliderRow(m_sliderBacklight, m_wndBacklightValue, this), row++, 1);

    auto* encoding = new QGroupBox(this);
    auto* encodingGrid = new QGridLayout(encoding);
    encodingGrid->addWidget(countryLabel, 0, 0);
    encodingGrid->addWidget(m_cbCountry, 0, 1);
    encodingGrid->addWidget(codePageLabel, 1, 0);
    encodingGrid->addWidget(m_cbCodePage, 1, 1);
    encodingGrid->setColumnStretch(2, 1);

    auto* checks = new QGridLayout;
    checks->addWidget(m_chkAck, 0, 0);
    checks->addWidget(m_chkTouchLock, 0, 1);
    checks->addWidget(m_chkUpsideDown, 1, 0);
    checks->addWidget(m_chkBackOptimization, 1, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(saver);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addLayout(serial);
    right->addWidget(encoding);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(checks, 1);
    bottom->addWidget(m_wndDefault, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(bottom);
    // RelabelControls takes the saver box as entry 0 and the encoding box as entry 1.
    m_groups = {saver, encoding};

    // valueChanged also fires for setValue, unlike the signals connected below. Without the flag,
    // exchangeToControls would run OnHScroll while only some of the sliders had their new values.
    for (QSlider* slider : {m_sliderBacklight, m_sliderBuzzer, m_sliderSaverBacklight})
        connect(slider, &QSlider::valueChanged, this, [this, slider](int position) {
            if (!m_bExchanging)
                OnHScroll(slider, position);
        });
    // activated and clicked report user actions only. Code that changes these controls must call
    // the handler or set the member itself, as OnBnClickedDefault does.
    connect(m_cbDeviceModel, &QComboBox::activated, this, [this] { OnCbnSelchangeDeviceModel(); });
    connect(m_cbRtcMode, &QComboBox::activated, this, [this] { OnCbnSelchangeRtcMode(); });
    connect(m_cbSaverMode, &QComboBox::activated, this, [this] { OnCbnSelchangeSaverMode(); });
    connect(m_cbCountry, &QComboBox::activated, this, [this] { OnCbnSelchangeCountry(); });
    connect(m_cbCodePage, &QComboBox::activated, this, [this] { OnCbnSelchangeCodePage(); });
    connect(m_chkTouchLock, &QCheckBox::clicked, this, [this] { OnBnClickedTouchLock(); });
    connect(m_chkUpsideDown, &QCheckBox::clicked, this, [this] { OnBnClickedUpsideDown(); });
    connect(m_wndDefault, &QPushButton::clicked, this, [this] { OnBnClickedDefault(); });
}

void CDlgProjectConfig::OnInitDialog()
{
    // The Windows code pages come first, with their number as item data; FillControls appends the
    // double-byte encodings.
    for (const fw::InstalledCodePage& page : fw::InstalledCodePages())
        if (IsSupportedCodePage(page.number) && page.number != 858)
            m_cbCodePage->addItem(page.name, page.number);
    // Sorted before those are appended, so that they stay at the end in the order of their table.
    m_cbCodePage->model()->sort(0);
    // The members must be loaded first, as the fill methods choose their selections from them.
    LoadFromConfig();
    FillControls();
    FillPageLists();
    EnableSaverControls(m_nSaverMode);
    exchangeToControls();
    RelabelControls();
    // Comes last because it needs the filled lists: it may reset the command format and timeout to
    // entry 0, disable them and swap the format for the slave address.
    OnCbnSelchangeDeviceModel();
}

void CDlgProjectConfig::LoadFromConfig()
{
    CProjectConfig& c = config();
    // Limits the configuration itself, not just the copies: a stored level of 80 becomes 63 in the
    // project's data as soon as the page loads.
    for (unsigned* level : {&c.m_nBuzzerLevel, &c.m_nBacklightLevel, &c.m_nDimLevel})
        *level = std::min<unsigned>(*level, kMaxLevel);
    m_strStartPage = c.m_strStartPage;
    m_nBaud = c.m_nBaudRate;
    m_nBuzzer = static_cast<int>(c.m_nBuzzerLevel);
    m_nBacklight = static_cast<int>(c.m_nBacklightLevel);
    m_nRtcMode = c.m_nRtcMode;
    m_nDelay1 = c.m_nDimTime;
    m_nSaverBacklight = static_cast<int>(c.m_nDimLevel);
    m_bTouchLock = c.GetPackedFlag();
    m_bUpsideDown = c.IsTopByteSet();
    // The stored value may be 0, 1 or 2, but the box knows only on and off. Apply chooses between
    // 1 and 2 again from the device model.
    m_bAck = c.m_nCmdPrompt != 0 ? 1 : 0;
    m_nSaverMode = c.m_nSaverMode;
    m_nDelay2 = static_cast<unsigned>(c.m_nSaverTime1);
    m_nCmdFormat = c.m_nCmdFormat;
    m_nCmdTimeout = c.m_nCmdTimeout;
    m_bBackOptimization = c.m_nBackOptimization;
    // The page number becomes a name of four digits: 12 gives "PG0012". Any number outside 0 to
    // 9999, such as kNoSaverPage, gives "None".
    m_strSaverPage = c.m_nSaverPage >= 0 && c.m_nSaverPage <= 9999
                         ? QStringLiteral("PG%1").arg(c.m_nSaverPage, 4, 10, QLatin1Char('0'))
                         : QStringLiteral("None");
    exchangeToControls();
}

void CDlgProjectConfig::FillControls()
{
    const CMultilingual& t = texts();
    CProjectManager& p = project();
    {
        // These setValue calls run outside exchangeToControls, so m_bExchanging does not protect
        // them. Unblocked, they would enter OnHScroll, which adjusts one level to the other.
        const QSignalBlocker blockBacklight(m_sliderBacklight), blockBuzzer(m_sliderBuzzer),
            blockSaver(m_sliderSaverBacklight);
        m_sliderBacklight->setValue(m_nBacklight);
        m_sliderBuzzer->setValue(m_nBuzzer);
        m_sliderSaverBacklight->setValue(m_nSaverBacklight);
    }

    m_cbRtcMode->clear();
    for (int text : {kTextDisable, kTextEnable, kTextEngineering})
        m_cbRtcMode->addItem(t.Dialog(text));
    // An unknown mode shows no selection. OnCbnSelchangeRtcMode then leaves m_nRtcMode alone, so
    // Apply keeps the stored value unless the user picks one.
    m_cbRtcMode->setCurrentIndex(m_nRtcMode >= 0 && m_nRtcMode <= 2 ? m_nRtcMode : -1);

    m_cbBaudRate->clear();
    for (unsigned baud : kBaudRates)
        m_cbBaudRate->addItem(baud == 0 ? t.Dialog(kTextHwJumpers) : QString::number(baud), baud);
    // A rate that is not in the list falls back to entry 0, the jumpers, and Apply then stores 0.
    m_cbBaudRate->setCurrentIndex(std::max(0, entryOfData(m_cbBaudRate, static_cast<int>(m_nBaud))));

    m_cbCmdFormat->clear();
    for (const char* format : kCommandFormats)
        m_cbCmdFormat->addItem(QString::fromLatin1(format));
    // Index and stored value are the same here. An unknown format shows no selection and Apply
    // stores it as 0.
    m_cbCmdFormat->setCurrentIndex(m_nCmdFormat >= 0 && m_nCmdFormat <= 2 ? m_nCmdFormat : -1);

    m_cbCmdTimeout->clear();
    for (int timeout : kTimeouts)
        m_cbCmdTimeout->addItem(QStringLiteral("%1 s").arg(timeout), timeout);
    m_cbCmdTimeout->setCurrentIndex(std::max(0, entryOfData(m_cbCmdTimeout, m_nCmdTimeout)));

    m_cbDeviceModel->clear();
    // The choice depends on the project's screen size and rotation, so a model for another screen
    // is not offered.
    m_cbDeviceModel->addItems(
        theApp.m_devModels.ModelNamesForScreen(p.m_nScreenWidth, p.m_nScreenHeight, p.m_nRotation));

    // The model and slave address as "Config.ini" holds them.
    QString model;
    int slaveAddress = 1;
    const QString ini = config().ConfigIniPath();
    // Without the file the model stays empty and the slave address stays 1.
    if (QFileInfo(ini).isFile()) {
        const CIniConfigFile file(ini);
        model = file.GetString(QStringLiteral("PROJECT SETTING"), QStringLiteral("PROJECT_DeviceModel"), QString());
        slaveAddress = static_cast<int>(file.GetInt(QStringLiteral("PROJECT SETTING"), QStringLiteral("SLAVE_ADR"), 1));
    }
    // The whole name must match, including its case.
    const int modelEntry = m_cbDeviceModel->findText(model, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (modelEntry >= 0) {
        m_cbDeviceModel->setCurrentIndex(modelEntry);
        m_pNetwork->m_strModelName = model;
    }

    m_cbSlaveAddress->clear();
    for (int a = 1; a <= kSlaveAddresses; ++a)
        m_cbSlaveAddress->addItem(QString::number(a));
    // Address 1 is entry 0. An address above 247 falls back to entry 0, while 0 gives index -1, no
    // selection, which Apply turns into 0 again.
    m_cbSlaveAddress->setCurrentIndex(slaveAddress <= kSlaveAddresses ? slaveAddress - 1 : 0);

    m_cbCountry->clear();
    for (int id = kFirstCountry; id < kFirstCountry + kCountryCount; ++id)
        m_cbCountry->addItem(QString::fromUtf16(CountryName(id)), id);
    m_cbCountry->setCurrentIndex(entryOfData(m_cbCountry, theApp.m_fontLibrary.GetCountry()));

    // This list is not cleared first: it already holds the Windows code pages from OnInitDialog.
    for (const auto& e : kDoubleByteEncodings)
        m_cbCodePage->addItem(QString::fromLatin1(e.text), e.id);
    m_cbCodePage->setCurrentIndex(entryOfData(m_cbCodePage, theApp.m_fontLibrary.GetCodePage()));

    m_cbSaverMode->clear();
    for (const std::vector<int>& steps : kSaverModes) {
        QStringList parts;
        for (int text : steps)
            parts << t.Dialog(text);
        // Shows the steps in sequence, joined by a right arrow (U+2192). The position in the list
        // is the mode number.
        m_cbSaverMode->addItem(parts.join(QChar(0x2192)));
    }
    m_cbSaverMode->setCurrentIndex(m_nSaverMode >= 0 && m_nSaverMode < kSaverModeCount ? m_nSaverMode : -1);

    // Decided by the model read from Config.ini; OnCbnSelchangeDeviceModel decides again from the
    // list's current entry when OnInitDialog ends.
    const bool slave = CDeviceModelTable::IsModbusSlaveModel(model);
    m_cbCmdFormat->setVisible(!slave);
    m_wndCmdFormatLabel->setVisible(!slave);
    m_cbSlaveAddress->setVisible(slave);
    m_wndSlaveAddressLabel->setVisible(slave);
}

void CDlgProjectConfig::FillPageLists()
{
    m_cbStartPage->clear();
    m_cbSaverPage->clear();
    const QList<CUnit*>& pages = project().GetPageList();
    // Without pages both lists get a single "none" entry. Its text is not a page name, so Apply
    // stores PG0000.KXM as start page and no saver page.
    if (pages.isEmpty()) {
        for (QComboBox* list : {m_cbStartPage, m_cbSaverPage}) {
            list->addItem(theApp.m_Multilingual.Grid(kTextNone));
            list->setCurrentIndex(0);
        }
        m_strStartPage.clear();
        m_strSaverPage.clear();
        return;
    }
    ComboTarget start(m_cbStartPage), saver(m_cbSaverPage);
    project().FillUnitNameOptions(pages, start, m_strStartPage);
    project().FillUnitNameOptions(pages, saver, m_strSaverPage);
}

void CDlgProjectConfig::RelabelControls()
{
    const CMultilingual& t = texts();
    const int labelTexts[] = {
        kTextPage,      kTextMode,      kTextDelay1Label,   kTextSeconds,     kTextDelay2Label,  kTextSeconds,
        kTextPageJumpLabel, kTextBacklight, kTextRtcMode,   kTextBuzzer,      kTextBaudRate,     kTextCmdFormat,
        kTextSlaveAddress, kTextCmdTimeout, kTextDeviceModel, kTextBacklight, kTextCountry,      kTextCodePage,
    };
    // The loop runs over the labels, so the table must have at least as many texts; both have 18
    // now.
    for (int i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setText(t.Dialog(labelTexts[i]));
    m_groups[0]->setTitle(t.Dialog(kTextScreenSaver));
    m_groups[1]->setTitle(t.Dialog(kTextEncoding));
    m_chkAck->setText(t.Dialog(kTextAck));
    m_chkTouchLock->setText(t.Dialog(kTextTouchLock));
    m_chkUpsideDown->setText(t.Dialog(kTextUpsideDown));
    m_chkBackOptimization->setText(t.Dialog(kTextBackOptimization));
    m_wndDefault->setText(t.Dialog(kTextDefault));
}

// Shows the members in the controls. With `delays` false the two delay boxes are left untouched,
// so that moving a slider does not overwrite a delay the user has typed but not yet corrected.
void CDlgProjectConfig::exchangeToControls(bool delays)
{
    m_bExchanging = true;
    if (delays) {
        // Limits the unsigned value before it becomes an int. A stored delay of 5000 still shows
        // as 5000, and Apply then asks for one within 3600.
        m_wndDelay1->setValue(static_cast<int>(std::min(m_nDelay1, 9999u)));
        m_wndDelay2->setValue(static_cast<int>(std::min(m_nDelay2, 9999u)));
    }
    m_sliderBacklight->setValue(m_nBacklight);
    m_sliderBuzzer->setValue(m_nBuzzer);
    m_sliderSaverBacklight->setValue(m_nSaverBacklight);
    m_wndBacklightValue->setText(QString::number(m_nBacklight));
    m_wndBuzzerValue->setText(QString::number(m_nBuzzer));
    m_wndSaverBacklightValue->setText(QString::number(m_nSaverBacklight));
    m_chkAck->setChecked(m_bAck != 0);
    m_chkTouchLock->setChecked(m_bTouchLock != 0);
    m_chkUpsideDown->setChecked(m_bUpsideDown != 0);
    m_chkBackOptimization->setChecked(m_bBackOptimization != 0);
    m_bExchanging = false;
}

// Reads the delays and check boxes into the members. With `check` false a bad delay is passed over
// in silence and its member keeps the last good value; with `check` true the first bad one gets a
// message and the focus, and the result is false.
bool CDlgProjectConfig::exchangeFromControls(bool check)
{
    for (auto [edit, delay] : {std::pair{m_wndDelay1, &m_nDelay1}, std::pair{m_wndDelay2, &m_nDelay2}}) {
        qlonglong value = 0;
        // The text is parsed rather than value(), so that input that is not a whole number can be
        // told apart from one out of range; the message below depends on it.
        const bool ok = fw::WholeNumber(edit->cleanText().trimmed(), &value);
        if (ok && value >= 0 && value <= kMaxDelay) {
            *delay = static_cast<unsigned>(value);
            continue;
        }
        if (!check)
            continue;
        fw::MessageBox(this, ok ? OutputTextOf(OutputText::EnterAnIntegerBetween, {QStringLiteral("0"), QString::number(kMaxDelay)})
                                : OutputTextOf(OutputText::EnterAnInteger));
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    m_bAck = m_chkAck->isChecked() ? 1 : 0;
    m_bTouchLock = m_chkTouchLock->isChecked() ? 1 : 0;
    m_bUpsideDown = m_chkUpsideDown->isChecked() ? 1 : 0;
    m_bBackOptimization = m_chkBackOptimization->isChecked() ? 1 : 0;
    return true;
}

void CDlgProjectConfig::EnableSaverControls(int mode)
{
    if (mode < 0 || mode >= kSaverModeCount)
        return;
    // Follows the rows of kSaverModes: only modes 2 and 4 have a second delay, mode 0 has no page
    // jump and mode 3 has no backlight step.
    const bool delay2 = mode == 2 || mode == 4;
    const bool jump = mode != 0;
    const bool light = mode != 3;
    for (QWidget* w : std::initializer_list<QWidget*>{m_wndDelay2Label, m_wndDelay2, m_wndDelay2Unit})
        w->setEnabled(delay2);
    m_wndSaverPageLabel->setEnabled(jump);
    m_cbSaverPage->setEnabled(jump);
    m_wndSaverLightGroup->setEnabled(light);
}

void CDlgProjectConfig::OnCbnSelchangeDeviceModel()
{
    if (m_cbDeviceModel->currentIndex() < 0)
        return;
    const QString name = m_cbDeviceModel->currentText();
    // There is no break, so if several rows carry the same name, the last one decides.
    for (const my_DevModel& row : theApp.m_devModels.Rows()) {
        if (row.m_strModelName != name)
            continue;
        m_pNetwork->m_strModelName = name;
        const bool commands = row.m_bCmdFormat != 0;
        // A model without command formats goes back to entry 0 in both lists, so Apply stores
        // format 0 and a timeout of 0 s rather than a choice made for another model.
        if (!commands) {
            m_cbCmdFormat->setCurrentIndex(0);
            m_cbCmdTimeout->setCurrentIndex(0);
        }
        m_cbCmdFormat->setEnabled(commands);
        m_cbCmdTimeout->setEnabled(commands);
    }
    const bool slave = CDeviceModelTable::IsModbusSlaveModel(name);
    // Must follow the loop, which may just have enabled the timeout; a Modbus slave has it fixed
    // at 0 s whatever its row says.
    if (slave) {
        m_cbCmdTimeout->setCurrentIndex(0);
        m_cbCmdTimeout->setEnabled(false);
    }
    m_cbCmdFormat->setVisible(!slave);
    m_wndCmdFormatLabel->setVisible(!slave);
    m_cbSlaveAddress->setVisible(slave);
    m_wndSlaveAddressLabel->setVisible(slave);
}

void CDlgProjectConfig::OnCbnSelchangeRtcMode()
{
    if (m_cbRtcMode->currentIndex() >= 0)
        m_nRtcMode = m_cbRtcMode->currentIndex();
}

void CDlgProjectConfig::OnCbnSelchangeSaverMode()
{
    if (m_cbSaverMode->currentIndex() < 0)
        return;
    // Only the mode changes. Values in controls that become disabled are kept, so going back to
    // the former mode finds them again.
    m_nSaverMode = m_cbSaverMode->currentIndex();
    EnableSaverControls(m_nSaverMode);
}

void CDlgProjectConfig::OnCbnSelchangeCountry()
{
    if (m_cbCountry->currentIndex() < 0)
        return;
    // Takes effect at once, without Apply: the font library changes, the project counts as
    // modified and the pages are asked to refresh.
    theApp.m_fontLibrary.SetCountry(m_cbCountry->currentData().toInt());
    project().m_bModified = 1;
    theApp.PostMainWindowMessage(WM_REFRESH_ALL_PAGES);
}

void CDlgProjectConfig::OnCbnSelchangeCodePage()
{
    if (m_cbCodePage->currentIndex() < 0)
        return;
    CFontLibrary& fonts = theApp.m_fontLibrary;
    // The new code page is set first, so the extension font data is cleared and its files are
    // checked with that page already in force. Like the country, this does not wait for Apply.
    fonts.SetCodePage(m_cbCodePage->currentData().toInt());
    fonts.ClearExtFontData();
    fonts.CheckExtFontFiles();
    project().m_bModified = 1;
    theApp.PostMainWindowMessage(WM_REFRESH_ALL_PAGES);
}

void CDlgProjectConfig::setPackedFlags(bool touchLock, bool upsideDown)
{
    // Setting the touch lock clears the upside-down byte, and setting that
    // byte adds to it (so that it would wrap to "off" one day): each flag
    // is set from clear, the upside-down one after the touch lock.
    CProjectConfig& c = config();
    c.SetPackedFlag(touchLock);
    c.SetTopByte(false);
    if (upsideDown)
        c.SetTopByte(true);
}

void CDlgProjectConfig::OnBnClickedTouchLock()
{
    exchangeFromControls(false);
    // The upside-down state is read while the arguments are evaluated, before setPackedFlags sets
    // the touch lock and so clears that byte. Reading it inside, after that step, would lose it.
    setPackedFlags(m_bTouchLock != 0, config().IsTopByteSet() != 0);
    project().m_bModified = 1;
}

void CDlgProjectConfig::OnBnClickedUpsideDown()
{
    exchangeFromControls(false);
    // The mirror case: the touch lock comes from the configuration, and only the clicked flag
    // comes from its box.
    setPackedFlags(config().GetPackedFlag() != 0, m_bUpsideDown != 0);
    project().m_bModified = 1;
}

void CDlgProjectConfig::OnHScroll(QSlider* slider, int position)
{
    // Saves valid delays and the check boxes first, as exchangeToControls below sets the boxes
    // from the members.
    exchangeFromControls(false);
    if (slider == m_sliderBacklight) {
        // Lowering the backlight takes the saver level down with it: with 40 and 25, a move to 20
        // makes both 20.
        if (position >= kMinBacklight)
            m_nBacklight = position;
        if (position < m_nSaverBacklight)
            m_nSaverBacklight = m_nBacklight;
    } else if (slider == m_sliderSaverBacklight) {
        // Raising the saver level above the backlight lifts the backlight too: with 40 and 25, a
        // move to 50 makes both 50.
        if (position > m_nBacklight)
            m_nBacklight = position;
        m_nSaverBacklight = position;
    } else if (slider == m_sliderBuzzer) {
        m_nBuzzer = position;
    }
    // The sliders and value texts follow; a backlight below 7 goes back.
    exchangeToControls(false);
}

void CDlgProjectConfig::OnBnClickedDefault()
{
    // setCurrentIndex does not emit activated, so the saver mode and its controls are set by hand
    // below. Device model and slave address are not reset.
    for (QComboBox* list : {m_cbStartPage, m_cbSaverMode, m_cbSaverPage})
        list->setCurrentIndex(0);
    m_nSaverMode = 0;
    EnableSaverControls(0);
    m_nBacklight = 40;
    m_nBuzzer = 30;
    m_nSaverBacklight = 25;
    m_nDelay1 = 10;
    m_nDelay2 = 0;
    m_nRtcMode = 1;
    m_cbRtcMode->setCurrentIndex(1);
    for (QComboBox* list : {m_cbBaudRate, m_cbCmdFormat, m_cbCmdTimeout})
        list->setCurrentIndex(0);
    m_nBaud = 0;
    // The character encoding lists act at once, also here: what they show
    // is what the fonts use.
    m_cbCountry->setCurrentIndex(0);
    OnCbnSelchangeCountry();
    if (m_cbCodePage->count() > kDefaultCodePageEntry) {
        m_cbCodePage->setCurrentIndex(kDefaultCodePageEntry);
        OnCbnSelchangeCodePage();
    }
    // Like the levels and delays above, these flags change only the members and controls; they
    // reach the configuration with Apply.
    m_bBackOptimization = 1;
    m_bAck = 0;
    m_bTouchLock = 0;
    m_bUpsideDown = 0;
    exchangeToControls();
}

QString CDlgProjectConfig::chosenModel() const
{
    // Without a selection the configured model stays, so Apply does not blank it.
    return m_cbDeviceModel->currentIndex() >= 0 ? m_cbDeviceModel->currentText() : config().m_strDeviceModel;
}

bool CDlgProjectConfig::confirmModelChange(const QString& model)
{
    const CProjectManager& p = project();
    const CDeviceModelTable& models = theApp.m_devModels;
    // A question is needed only when something would be lost: the project has Lua scripts, the
    // configured model has a user bin for this rotation and the new one has none. Otherwise the
    // change is accepted without asking.
    const qsizetype scripts = p.m_luaScriptTable.GetList().size();
    if (scripts == 0 || models.GetModelUserBin(model, p.m_nRotation) ||
        !models.GetModelUserBin(config().m_strDeviceModel, p.m_nRotation))
        return true;
    const QString question =
        FillTextMarkers(texts().Dialog(DialogText::ModelDropsLuaScripts), {model, QString::number(scripts)});
    // Any answer but Yes makes Apply return false before it has changed the configuration.
    return fw::MessageBox(this, question, texts().Dialog(134), MB_YESNO | MB_ICONWARNING) == IDYES;
}

bool CDlgProjectConfig::Apply(const std::function<void(QList<CIniConfigFile::Entry>&)>& more)
{
    // The three checks that can stop Apply all come before the first write to the configuration,
    // so a refusal leaves it as it was. New checks belong up here too.
    if (!exchangeFromControls(true))
        return false;
    // Config.ini is written into the working copy: while that is moved
    // away or gone nothing is set, and the dialog stays open with what the
    // user chose.
    if (!project().WorkingCopyAtHand())
        return false;
    const QString model = chosenModel();
    if (!confirmModelChange(model))
        return false;
    CProjectConfig& c = config();
    CProjectManager& p = project();

    if (m_cbStartPage->currentIndex() >= 0) {
        const QString text = m_cbStartPage->currentText();
        // Only a text that begins with "PG" is a page; the "none" entry leaves the name empty.
        m_strStartPage = text.startsWith(QLatin1String("PG")) ? text : QString();
    }
    // The first six characters are the page's file name without its ending, so "PG0012" with or
    // without further text gives "PG0012.KXM". An empty name becomes page 0.
    c.m_strStartPage = m_strStartPage.isEmpty() ? QStringLiteral("PG0000.KXM") : m_strStartPage.left(6) + ".KXM";
    // Starts from "None" each time, so a page chosen earlier does not remain when the list no
    // longer shows one.
    m_strSaverPage = QStringLiteral("None");
    if (m_cbSaverPage->currentIndex() >= 0 && m_cbSaverPage->currentText().startsWith(QLatin1String("PG")))
        m_strSaverPage = m_cbSaverPage->currentText().left(6);

    OnCbnSelchangeRtcMode();
    // The stored rate is the item data, not the index; no selection stores 0, the jumpers.
    m_nBaud = m_cbBaudRate->currentIndex() >= 0 ? m_cbBaudRate->currentData().toUInt() : 0;
    c.m_nBaudRate = m_nBaud;
    c.m_nBuzzerLevel = static_cast<unsigned>(m_nBuzzer);
    c.m_nBacklightLevel = static_cast<unsigned>(m_nBacklight);
    c.m_nDimTime = m_nDelay1;
    c.m_nRtcMode = m_nRtcMode;
    c.m_nDimLevel = static_cast<unsigned>(m_nSaverBacklight);

    // Bytes 1 and 2 are zeroed on each Apply, before the two flags are set. Flags changed by the
    // Default button reach the configuration in the call after this.
    c.SetPackedByte(1, 0);
    c.SetPackedByte(2, 0);
    setPackedFlags(m_bTouchLock != 0, m_bUpsideDown != 0);

    c.m_nCmdPrompt = m_bAck;
    c.m_nBackOptimization = m_bBackOptimization;
    c.m_nSaverMode = m_nSaverMode;
    c.m_nSaverTime1 = static_cast<int>(m_nDelay2);
    // Takes the four digits after "PG": "PG0012" gives 12. LoadFromConfig does the reverse.
    c.m_nSaverPage = m_strSaverPage == QLatin1String("None") ? kNoSaverPage : m_strSaverPage.mid(2, 4).toInt();
    c.m_nCmdFormat = std::max(0, m_cbCmdFormat->currentIndex());
    c.m_nCmdTimeout = m_cbCmdTimeout->currentIndex() >= 0 ? m_cbCmdTimeout->currentData().toInt() : 0;
    c.m_strDeviceModel = model;
    // Needs the new model, so it must follow the assignment above. It replaces the plain 1 with 2
    // for models with the extended acknowledge; when the box is off the value stays 0.
    if (m_bAck && CDeviceModelTable::IsExtendedAckModel(c.m_strDeviceModel))
        c.m_nCmdPrompt = 2;
    // Entry 0 is address 1. Stored for every model, also when the list is hidden.
    c.m_nSlaveAddress = m_cbSlaveAddress->currentIndex() + 1;

    // Both sections in one replacement of the file: a kill leaves the old
    // file or the new one, never one section changed.
    QList<CIniConfigFile::Entry> entries = ConfigIniEntries(c, p);
    // Lets the caller add entries of its own to the same write; an empty function is allowed.
    if (more)
        more(entries);
    // A failed write is reported in the output but does not stop Apply: the configuration keeps
    // the new values, the model change goes on and the result is still true.
    if (!CIniConfigFile(c.ConfigIniPath()).WriteStrings(entries))
        theApp.PrintOutput(GetProjectText(ProjectText::ConfigIniNotWritten,
                                          theApp.m_projectManager.SavedPath(c.ConfigIniPath())));
    // The tree's branches, the property grids and their option lists follow
    // the model.
    theApp.ApplyModelChange(c.m_strDeviceModel);
    p.m_bModified = 1;
    return true;
}

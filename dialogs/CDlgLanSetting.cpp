#include "dialogs/CDlgLanSetting.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "fw/sys/Ipv4Address.h"
#include "fw/ui/CIPAddressCtrl.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/WholeNumberField.h"
#include "project/CIniConfigFile.h"
#include "fw/text/StrToL.h"
#include "project/ProjectTexts.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

const QString kSection = QStringLiteral("projectLanSetCfg");

// Keys of the section in the order they are written, with their defaults.
struct LanKey {
    const char* key;
    const char* fallback;
    QString CProjectConfig::*text;
};
const LanKey kKeys[] = {
    {"IPADDR", "10.1.1.10", &CProjectConfig::m_strIpAddr},
    {"GWADDR", "10.1.1.1", &CProjectConfig::m_strGateway},
    {"Mask", "255.255.255.0", &CProjectConfig::m_strMask},
    {"TCPPort", "1234", &CProjectConfig::m_strTcpPort},
    {"TFTPPort", "69", &CProjectConfig::m_strTftpPort},
    {"WriteFlash", "1", &CProjectConfig::m_strWriteFlash},
};

constexpr int kDefaultTcpPort = 1234;
constexpr int kDefaultTftpPort = 69;

enum : int { kTextIp = 68, kTextGateway, kTextMask, kTextTcpPort, kTextTftpPort, kTextPortRange, kTextDefault = 48 };

CProjectConfig& config() { return theApp.m_projectManager.m_config; }

// The leading decimal digits of a text as the C library reads them; 0 when
// there are none.
int leadingInt(const QString& text) { return StrToL(text, 10); }

} // namespace

CDlgLanSetting::CDlgLanSetting(QWidget* parent)
    : QWidget(parent),
      m_wndIp(new fw::CIPAddressCtrl(this)),
      m_wndMask(new fw::CIPAddressCtrl(this)),
      m_wndGateway(new fw::CIPAddressCtrl(this)),
      m_wndTcpPort(new QLineEdit(this)),
      m_wndTftpPort(new QLineEdit(this)),
      m_wndDefault(new QPushButton(this))
{
    setObjectName(QStringLiteral("LanSetting524"));
    // Digits of any script; a number of any length is checked by the
    // change handler.
    for (QLineEdit* edit : {m_wndTcpPort, m_wndTftpPort}) {
        fw::TakeWholeNumbers(edit, 0, 65535);
        edit->installEventFilter(this);
    }
    for (int i = 0; i < 5; ++i)
        m_labels << new QLabel(this);

    auto* frame = new QGroupBox(this);
    auto* grid = new QGridLayout(frame);
    QWidget* fields[] = {m_wndIp, m_wndMask, m_wndGateway, m_wndTcpPort, m_wndTftpPort};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(m_labels[i], i, 0);
        grid->addWidget(fields[i], i, 1);
    }
    grid->addWidget(m_wndDefault, 5, 1, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addStretch(1);

    connect(m_wndDefault, &QPushButton::clicked, this, [this] { OnBnClickedDefault(); });
    connect(m_wndTcpPort, &QLineEdit::textChanged, this, [this] { OnEnChangeTcpPort(); });
    connect(m_wndTftpPort, &QLineEdit::textChanged, this, [this] { OnEnChangeTftpPort(); });
}

uint32_t CDlgLanSetting::AddressFromText(const QString& text)
{
    uint32_t address = 0xFFFFFFFF;
    fw::ParseIpv4Address(text, &address);
    return address;
}

void CDlgLanSetting::OnInitDialog()
{
    CProjectConfig& c = config();
    const QString path = c.ConfigIniPath();
    const bool exists = QFileInfo(path).isFile();
    const CIniConfigFile ini(path);
    for (const LanKey& k : kKeys) {
        const QString fallback = QString::fromLatin1(k.fallback);
        c.*k.text = exists ? ini.GetString(kSection, QString::fromLatin1(k.key), fallback) : fallback;
    }
    m_dwIpAddress = AddressFromText(c.m_strIpAddr);
    m_dwGateway = AddressFromText(c.m_strGateway);
    m_dwSubnetMask = AddressFromText(c.m_strMask);
    m_nTcpPort = leadingInt(c.m_strTcpPort);
    m_nTftpPort = leadingInt(c.m_strTftpPort);
    m_nWriteFlash = leadingInt(c.m_strWriteFlash);
    exchangeToControls();
    relabelControls();
    UpdateEnableState();
}

void CDlgLanSetting::relabelControls()
{
    const CMultilingual& t = theApp.m_Multilingual;
    const int texts[] = {kTextIp, kTextMask, kTextGateway, kTextTcpPort, kTextTftpPort};
    for (int i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setText(t.Dialog(texts[i]));
    m_wndDefault->setText(t.Dialog(kTextDefault));
}

void CDlgLanSetting::UpdateEnableState()
{
    const bool on =
        theApp.m_devModels.GetModelNetwork(m_strModelName, theApp.m_projectManager.m_nRotation) != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{m_wndIp, m_wndMask, m_wndGateway, m_wndTcpPort, m_wndTftpPort,
                                                      m_wndDefault})
        w->setEnabled(on);
}

void CDlgLanSetting::exchangeToControls()
{
    m_wndIp->SetAddress(m_dwIpAddress);
    m_wndMask->SetAddress(m_dwSubnetMask);
    m_wndGateway->SetAddress(m_dwGateway);
    // The members are valid: the change handlers have nothing to check.
    const QSignalBlocker tcp(m_wndTcpPort), tftp(m_wndTftpPort);
    m_wndTcpPort->setText(QString::number(m_nTcpPort));
    m_wndTftpPort->setText(QString::number(m_nTftpPort));
}

bool CDlgLanSetting::exchangeFromControls()
{
    m_dwIpAddress = m_wndIp->GetAddress();
    m_dwSubnetMask = m_wndMask->GetAddress();
    m_dwGateway = m_wndGateway->GetAddress();
    for (auto [edit, port] : {std::pair{m_wndTcpPort, &m_nTcpPort}, std::pair{m_wndTftpPort, &m_nTftpPort}}) {
        // More digits than 64 bits hold are as far beyond the range.
        qlonglong value = 0;
        if (!fw::ReadWholeNumber(edit, &value)) {
            // An empty edit is no number: the port keeps its value.
            fw::MessageBox(this, OutputTextOf(OutputText::EnterAnInteger));
            return false;
        }
        *port = static_cast<int>(std::min<qlonglong>(value, std::numeric_limits<int>::max()));
    }
    return true;
}

void CDlgLanSetting::OnEnChangeTcpPort() { onPortChanged(m_wndTcpPort, m_nTcpPort, kDefaultTcpPort, 4); }

void CDlgLanSetting::OnEnChangeTftpPort() { onPortChanged(m_wndTftpPort, m_nTftpPort, kDefaultTftpPort, 2); }

bool CDlgLanSetting::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::InputMethod && (watched == m_wndTcpPort || watched == m_wndTftpPort))
        return portInputMethod(static_cast<QLineEdit*>(watched), event);
    return QWidget::eventFilter(watched, event);
}

bool CDlgLanSetting::portInputMethod(QLineEdit* edit, QEvent* event)
{
    const auto* input = static_cast<QInputMethodEvent*>(event);
    if (m_pComposing != edit)
        m_strBeforeComposing = edit->text();
    // The edit drops its selection as the composition begins: while the
    // edit handles the event, the change handler sees no value.
    m_pComposing = edit;
    static_cast<QObject*>(edit)->event(event);
    if (!input->preeditString().isEmpty())
        return true;
    m_pComposing = nullptr;
    // The commit was taken (and read by the change handler as it came),
    // or refused whole and said so by the edit's line: then the edit shows
    // the port it showed, as for a refused key.
    if (edit->text().isEmpty() && !m_strBeforeComposing.isEmpty())
        edit->setText(m_strBeforeComposing);
    else if (!input->commitString().isEmpty())
        edit == m_wndTcpPort ? OnEnChangeTcpPort() : OnEnChangeTftpPort();
    return true;
}

void CDlgLanSetting::onPortChanged(QLineEdit* edit, int& port, int defaultPort, int selected)
{
    if (m_pComposing == edit)
        return;
    exchangeFromControls();
    // A text longer than a port, typed or pasted, is read whole: it is
    // refused below with the range's message, never cut to the digits that
    // fit and kept.
    if (port < 0 || port > 65535) {
        fw::MessageBox(this, theApp.m_Multilingual.Dialog(kTextPortRange));
        port = defaultPort;
        exchangeToControls();
        edit->setSelection(0, selected);
    }
}

void CDlgLanSetting::OnBnClickedDefault()
{
    m_dwIpAddress = AddressFromText(QStringLiteral("10.1.1.10"));
    m_dwGateway = AddressFromText(QStringLiteral("10.1.1.1"));
    m_dwSubnetMask = AddressFromText(QStringLiteral("255.255.255.0"));
    m_nWriteFlash = 1;
    m_nTcpPort = kDefaultTcpPort;
    m_nTftpPort = kDefaultTftpPort;
    exchangeToControls();
}

void CDlgLanSetting::SaveSettings(QList<CIniConfigFile::Entry>* into)
{
    exchangeFromControls();
    CProjectConfig& c = config();
    c.m_strIpAddr = fw::FormatIpv4Address(m_dwIpAddress);
    c.m_strGateway = fw::FormatIpv4Address(m_dwGateway);
    c.m_strMask = fw::FormatIpv4Address(m_dwSubnetMask);
    c.m_strTcpPort = QString::number(m_nTcpPort);
    c.m_strTftpPort = QString::number(m_nTftpPort);
    c.m_strWriteFlash = QString::number(m_nWriteFlash);
    QList<CIniConfigFile::Entry> entries;
    for (const LanKey& k : kKeys)
        entries.append({kSection, QString::fromLatin1(k.key), c.*k.text});
    if (into) {
        into->append(entries);
        return;
    }
    if (!CIniConfigFile(c.ConfigIniPath()).WriteStrings(entries))
        theApp.PrintOutput(GetProjectText(ProjectText::ConfigIniNotWritten,
                                         theApp.m_projectManager.SavedPath(c.ConfigIniPath())));
}

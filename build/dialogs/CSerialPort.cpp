/*
 * Lists the connected module disks and opens the folder where the selected one is mounted. The
 * first show runs OnInitDialog, which fills the list and starts a timer; each tick reaches
 * RefreshList through WindowProc. The list is rebuilt every time, so the selection is carried over
 * in m_nSel and m_strSelText, which OnSelChange sets when the user picks a row. The clear and copy
 * buttons change only the dialog's own fields and labels and write to no disk.
 */
#include "build/dialogs/CSerialPort.h"

#include "fw/sys/DiskSearch.h"
#include "fw/ui/DialogHook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr UINT kRefreshTimer = 1;
constexpr int kRefreshMs = 2000;

// Auto-default is turned off because a QDialog otherwise lets Enter, typed in the send field for
// instance, press one of its buttons. The parent owns the button.
QPushButton* addButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// One flag for all instances of the dialog; starting at 1, it makes the first click on the copy
// button show the label and the bar.
int CSerialPort::s_bCopyFlag = 1;

CSerialPort::CSerialPort(QWidget* parent)
    : QDialog(parent), CMessageTarget(this), m_wndList(new QListWidget(this)), m_wndProgress(new QProgressBar(this)),
      m_wndPort(new QComboBox(this)), m_wndBaud(new QComboBox(this)), m_wndDataBits(new QComboBox(this)),
      m_wndStopBits(new QComboBox(this)), m_wndParity(new QComboBox(this)),
      m_wndPortState(new QLabel(QStringLiteral("未打开"), this)), m_wndStatus(new QLabel(this)),
      m_wndClearFirst(new QCheckBox(QStringLiteral("是否先清空USB"), this)),
      m_wndOpenDisk(addButton(this, "OpenDisk1086", QStringLiteral("打开U盘"))),
      m_wndClearDisk(addButton(this, "ClearDisk1085", QStringLiteral("清空U盘"))),
      m_wndCopyToDisk(addButton(this, "CopyToDisk1088", QStringLiteral("复制到U盘"))),
      m_wndDecryptDisk(addButton(this, "DecryptDisk1087", QStringLiteral("解密U盘")))
{
    setObjectName(QStringLiteral("SerialPort347"));
    // The dialog's own texts: its caption and Close button in English, the
    // rest in Chinese, as the program has always shown them.
    setWindowTitle(QStringLiteral("USB Device"));
    m_wndList->setObjectName(QStringLiteral("List1035"));
    m_wndProgress->setObjectName(QStringLiteral("Progress1078"));
    m_wndStatus->setObjectName(QStringLiteral("Status1091"));
    m_wndStatus->setText(QStringLiteral("正在清除文件..."));
    m_wndPort->setObjectName(QStringLiteral("Port1080"));
    m_wndBaud->setObjectName(QStringLiteral("Baud1081"));
    m_wndDataBits->setObjectName(QStringLiteral("DataBits1082"));
    m_wndStopBits->setObjectName(QStringLiteral("StopBits1083"));
    m_wndParity->setObjectName(QStringLiteral("Parity1084"));
    m_wndClearFirst->setObjectName(QStringLiteral("ClearFirst1097"));

    QPushButton* refresh = addButton(this, "Refresh1093", QStringLiteral("更新USB列表"));
    QPushButton* openPort = addButton(this, "OpenPort1074", QStringLiteral("打开串口"));
    QPushButton* send = addButton(this, "Send1096", QStringLiteral("发送"));
    QPushButton* close = addButton(this, "Close1063", QStringLiteral("Close"));
    // Widgets hidden explicitly stay hidden when the dialog is shown, and the layout reserves no
    // room for them.
    m_wndDecryptDisk->hide();
    refresh->hide();

    auto* layout = new QHBoxLayout(this);
    auto* disks = new QVBoxLayout;
    disks->addWidget(m_wndList, 1);
    auto* diskButtons = new QHBoxLayout;
    for (QPushButton* b : {m_wndOpenDisk, m_wndClearDisk, m_wndCopyToDisk, m_wndDecryptDisk, refresh})
        diskButtons->addWidget(b);
    disks->addLayout(diskButtons);
    disks->addWidget(m_wndClearFirst);
    disks->addWidget(m_wndStatus);
    disks->addWidget(m_wndProgress);
    layout->addLayout(disks, 1);

    // The serial-port panel: shown, never used.
    auto* serial = new QGroupBox(this);
    auto* grid = new QGridLayout(serial);
    int row = 0;
    // The five boxes take rows 0 to 4 across both columns. Below, the row counter moves on only
    // with the last widget of a row: port button and state share row 5, the received text fills 6,
    // the send field and its button share 7, and Close is in 8.
    for (QComboBox* c : {m_wndPort, m_wndBaud, m_wndDataBits, m_wndStopBits, m_wndParity})
        grid->addWidget(c, row++, 0, 1, 2);
    grid->addWidget(openPort, row, 0);
    grid->addWidget(m_wndPortState, row++, 1);
    auto* receive = new QPlainTextEdit(serial);
    receive->setObjectName(QStringLiteral("Receive1094"));
    receive->setReadOnly(true);
    grid->addWidget(receive, row++, 0, 1, 2);
    auto* sendText = new QLineEdit(serial);
    sendText->setObjectName(QStringLiteral("Send1095"));
    grid->addWidget(sendText, row, 0);
    grid->addWidget(send, row++, 1);
    grid->addWidget(close, row++, 1);
    layout->addWidget(serial);

    connect(m_wndList, &QListWidget::currentRowChanged, this, [this] { OnSelChange(); });
    connect(m_wndOpenDisk, &QPushButton::clicked, this, [this] { OnOpenDisk(); });
    connect(m_wndClearDisk, &QPushButton::clicked, this, [this] { OnClearDisk(); });
    connect(m_wndCopyToDisk, &QPushButton::clicked, this, [this] { OnCopyToDisk(); });
    connect(refresh, &QPushButton::clicked, this, [this] { RefreshList(); });
    connect(close, &QPushButton::clicked, this, [this] { OnCloseButton(); });
}

void CSerialPort::showEvent(QShowEvent* event)
{
    // Show events can come more than once, so the flag limits the setup to the first. It runs
    // before the base class handles the event, so the bar and the label are already hidden when
    // the dialog appears.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CSerialPort::OnInitDialog()
{
    // With no entry picked yet, row 0 makes the RefreshList call below select the first module, if
    // there is one, and enable the disk buttons.
    m_nSel = 0;
    m_strSelText.clear();
    enableDiskButtons(false);
    m_wndProgress->hide();
    m_wndStatus->hide();
    RefreshList();
    SetTimer(kRefreshTimer, kRefreshMs);
    m_wndBaud->clear();
    m_wndBaud->addItems({"2400", "4800", "9600", "14400", "19200", "28800", "38400"});
    // setCurrentText selects an existing item in a box that is not editable, so the default has to
    // be one of the items added above.
    m_wndBaud->setCurrentText(QStringLiteral("19200"));
    m_wndDataBits->clear();
    m_wndDataBits->addItems({"5", "6", "7", "8"});
    m_wndDataBits->setCurrentText(QStringLiteral("8"));
    m_wndStopBits->clear();
    m_wndStopBits->addItem(QStringLiteral("1"));
    m_wndStopBits->setCurrentIndex(0);
    m_wndParity->clear();
    m_wndParity->addItem(QStringLiteral("No"));
    m_wndParity->setCurrentIndex(0);
}

LRESULT CSerialPort::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only this dialog's own timer is handled here; other timers and messages go on to the base
    // class.
    if (message == WM_TIMER && wParam == kRefreshTimer) {
        RefreshList();
        return 0;
    }
    return CMessageTarget::WindowProc(message, wParam, lParam);
}

void CSerialPort::enableDiskButtons(bool enable)
{
    for (QPushButton* b : {m_wndDecryptDisk, m_wndClearDisk, m_wndCopyToDisk, m_wndOpenDisk})
        b->setEnabled(enable);
}

void CSerialPort::RefreshList()
{
    // Refilling moves the selection; the entry picked last is what counts.
    const QSignalBlocker quiet(m_wndList);
    m_wndList->clear();
    for (const fw::DiskIdentity& disk : fw::RemovableUsbDisks()) {
        const QString vendor = fw::DescriptorVendor(disk);
        const QString product = fw::DescriptorProduct(disk);
        // Both comparisons look at the beginning only, so a product with more text after its 13
        // characters is listed too, and the entry shows it in full.
        if (vendor.left(6) == QLatin1String("QUOREL") && product.left(13) == QLatin1String("Lumio KXM TFT"))
            m_wndList->addItem(product + QStringLiteral("( ") + disk.devicePath + QStringLiteral(" )"));
    }
    // If the picked entry is gone, m_nSel keeps its old row. With sdb and sdc listed and sdc
    // picked in row 1, unplugging sdb finds sdc again in row 0; unplugging sdc leaves row 1
    // outside a list of one, so nothing is selected and the buttons go off.
    for (int i = 0; i < m_wndList->count(); ++i) {
        if (m_wndList->item(i)->text() == m_strSelText)
            m_nSel = i;
    }
    // The disk buttons act on a selected entry only.
    const bool selected = m_nSel >= 0 && m_nSel < m_wndList->count();
    if (selected)
        m_wndList->setCurrentRow(m_nSel);
    enableDiskButtons(selected);
}

QString CSerialPort::DevicePathOfEntry(const QString& text)
{
    // The last marks are used because the product text before them may contain brackets of its
    // own. In "Lumio KXM TFT( /dev/sdb )" they are at 13 and 23, which gives 8 characters from 15.
    const qsizetype open = text.lastIndexOf(QLatin1String("( "));
    const qsizetype close = text.lastIndexOf(QLatin1String(" )"));
    // Also rejects marks that overlap, as in "( )" with positions 0 and 1, where the length would
    // be negative.
    if (open < 0 || close < open + 2)
        return QString();
    return text.mid(open + 2, close - open - 2);
}

void CSerialPort::OnOpenDisk()
{
    QListWidgetItem* item = m_wndList->currentItem();
    if (!item)
        return;
    const QString device = DevicePathOfEntry(item->text());
    // The entry holds only text, so the disk's identity is looked up again from its device path.
    const fw::DiskIdentity disk = fw::DiskIdentityOf(device, fw::SysfsRoot());
    // The disk's root is where its file system is mounted; a disk that is
    // not mounted has none to open.
    const QStringList mounts = fw::MountPointsOf(disk);
    // A disk can have several mount points; the first of the list is opened.
    if (!mounts.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(mounts.first()));
}

void CSerialPort::OnClearDisk() { m_nSel = m_wndList->currentRow(); }

void CSerialPort::OnCopyToDisk()
{
    // The text and the visibility must both be taken from the flag before it is toggled at the
    // end. With 1 the label and the bar appear; the next click finds 0, sets the other text and
    // hides both.
    m_strStatus = s_bCopyFlag ? QStringLiteral("正在清除文件...") : QStringLiteral("清除成功...");
    m_wndStatus->setText(m_strStatus);
    m_wndProgress->setVisible(s_bCopyFlag != 0);
    m_wndStatus->setVisible(s_bCopyFlag != 0);
    s_bCopyFlag = !s_bCopyFlag;
}

void CSerialPort::OnCloseButton()
{
    // reject() leads here too, so Escape and the Close button end the same way. done() does not
    // call reject(), so there is no recursion. Stopping the timer ends the refreshing of a list
    // that is no longer shown.
    done(IDCANCEL);
    KillTimer(kRefreshTimer);
}

void CSerialPort::OnSelChange()
{
    m_nSel = m_wndList->currentRow();
    // RefreshList blocks the list's signals, so this text changes only with a pick and not with a
    // refill. Without a current row the last pick is kept.
    if (m_nSel >= 0)
        m_strSelText = m_wndList->item(m_nSel)->text();
}

/*
 * Lists the connected modules, starts a download to the selected one on a worker thread and
 * reports how it ended. SearchAndShow fills the list and shows the dialog; OnStartDownload then
 * goes through EnterBusy to startWorker, which hands the worker a job and the shared m_state. The
 * worker is never listened to directly for its result: OnTimer polls m_state, moves the bar and,
 * on a final code, resets the controls and shows the result box. What the worker asks of the
 * dialog travels as window messages that WindowProc answers, so widgets are touched there and not
 * in the worker's calls.
 */
#include "build/dialogs/CDlgUsb.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "build/dialogs/CDlgDownloadStatusBox.h"
#include "fw/files/FolderListing.h"
#include "fw/sys/DiskSearch.h"
#include "fw/sys/ProgramFolder.h"
#include "fw/ui/DialogHook.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Texts of the dialogs area.
enum : int {
    // Only the first name of this run has a number and the others count up from it, so kTextVerify
    // is 110 and kTextDownloading 114. A name inserted in the middle would shift every later text.
    kTextDownload = 105, kTextConnectedDevices, kTextComCommands, kTextRestartDevice, kTextSyncClock, kTextVerify,
    kTextVerifyProgress, kTextStartDownload, kTextDownloadProgress, kTextDownloading,
    kTextLibraryMissing = 180, kTextDontClose = 181,
};
// Texts of the output area.
enum : int {
    // kTextCode1001 and kTextCode1011 are the first texts of two runs that GetStatusText indexes
    // by status code. The first run has to end before 60 and the second before 122, where other
    // texts begin.
    kTextDisconnected = 21, kTextConnected = 22, kTextDownloadFailed = 23, kTextNotFound = 24,
    kTextDownloadDone = 48, kTextCode1001 = 50, kTextUnknownError = 60, kTextCode1011 = 117,
    kTextBlockLayerGeometry = 122,
};

// Messages of the dialog's own, sent by the worker thread.
constexpr UINT kSelectedEntryMessage = WM_USER + 0x7E00; // lParam: QString* to fill
constexpr UINT kVerifyLabelMessage = WM_USER + 0x7E01;
constexpr UINT kAskUserMessage = WM_USER + 0x7E02;       // wParam: type, lParam: const QString*

const QString kLibraryFile = QStringLiteral("libsectorpress.so");

// Returns a reference to one function-local static, so SetDownloadJobHook can assign through it
// and startWorker reads the same object. An unset hook is an empty std::function, which tests
// false.
CDlgUsb::JobHook& jobHook()
{
    static CDlgUsb::JobHook hook;
    return hook;
}

const CMultilingual& texts() { return theApp.m_Multilingual; }

// The disks the letter-named exports of the library can reach: "sd" and
// one letter. A disk named otherwise ("sdaa") would be taken for another
// one by its letter, so it is not offered.
bool isLetterDisk(const QString& name)
{
    // The size test comes first and keeps at(2) in range. "sdb" passes; "sdaa" fails on its length
    // and "sd1" on its last character.
    return name.size() == 3 && name.startsWith(QLatin1String("sd")) && name.at(2) >= QLatin1Char('a') &&
           name.at(2) <= QLatin1Char('z');
}

} // namespace

// Every control is created as a child of the dialog, so Qt deletes them with it; the layouts later
// move some into the group boxes. The texts come last, from ApplyLanguage, which needs all the
// controls to exist.
CDlgUsb::CDlgUsb(QWidget* parent)
    : QDialog(parent), CMessageTarget(this), m_wndDevices(new QGroupBox(this)), m_wndList(new QListWidget(this)),
      m_wndDownload(new QGroupBox(this)), m_wndCom(new QGroupBox(this)), m_wndRestart(new QCheckBox(this)),
      m_wndSyncClock(new QCheckBox(this)), m_wndVerify(new QCheckBox(this)), m_wndStart(new QPushButton(this)),
      m_wndProgressLabel(new QLabel(this)), m_wndProgress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("DlgUsb350"));
    m_state.m_nDownloadState = 2;
    m_wndDevices->setObjectName(QStringLiteral("Devices1110"));
    m_wndList->setObjectName(QStringLiteral("List1035"));
    m_wndDownload->setObjectName(QStringLiteral("Download1296"));
    m_wndCom->setObjectName(QStringLiteral("Com1297"));
    m_wndRestart->setObjectName(QStringLiteral("Restart1117"));
    m_wndSyncClock->setObjectName(QStringLiteral("SyncClock1118"));
    m_wndVerify->setObjectName(QStringLiteral("Verify1135"));
    m_wndStart->setObjectName(QStringLiteral("Start1113"));
    m_wndProgressLabel->setObjectName(QStringLiteral("ProgressLabel1238"));
    m_wndProgress->setObjectName(QStringLiteral("Progress1078"));
    // With sorting on, an item's row follows its text and not the order of insertion. That is why
    // SearchDevices finds the picked entry again by text.
    m_wndList->setSortingEnabled(true);
    m_wndProgress->setRange(0, 100);
    m_wndProgress->setValue(0);
    m_wndStart->setAutoDefault(false);

    auto* devices = new QVBoxLayout(m_wndDevices);
    devices->addWidget(m_wndList);
    auto* com = new QVBoxLayout(m_wndCom);
    com->addWidget(m_wndRestart);
    com->addWidget(m_wndSyncClock);
    auto* download = new QVBoxLayout(m_wndDownload);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(m_wndVerify);
    startRow->addStretch(1);
    startRow->addWidget(m_wndStart);
    download->addLayout(startRow);
    download->addWidget(m_wndProgressLabel);
    download->addWidget(m_wndProgress);
    download->addWidget(m_wndCom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_wndDevices, 1);
    layout->addWidget(m_wndDownload);
    resize(420, 360);

    // The restart and clock boxes are shown and do nothing.
    m_wndRestart->setChecked(true);
    m_wndRestart->setEnabled(false);
    m_wndSyncClock->setEnabled(false);

    connect(m_wndStart, &QPushButton::clicked, this, [this] { OnStartDownload(); });
    connect(m_wndList, &QListWidget::currentRowChanged, this, [this] { OnSelChange(); });
    connect(m_wndSyncClock, &QCheckBox::toggled, this, [this](bool on) { m_bSyncClock = on; });
    // The search is recursive, so Escape and Enter are caught whichever of these controls has the
    // focus. A widget added after this loop needs its own installEventFilter call.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    ApplyLanguage();
}

CDlgUsb::~CDlgUsb()
{
    KillTimer(kSearchTimer);
    // A worker that still runs holds the dialog's state: wait for it.
    m_worker.reset();
}

// Qt::Dialog keeps this a window of its own although it gets a parent. For the centring, a main
// window at (100, 100) of 1000 x 800 has its centre at (599, 499); a dialog of 420 x 360 has its
// own at (209, 179), so it moves to (390, 320). Without a main window the position is left as it
// is.
bool CDlgUsb::CreateHidden(QWidget* mainWindow)
{
    setParent(mainWindow, windowFlags() | Qt::Dialog);
    setModal(false);
    if (mainWindow)
        move(mainWindow->geometry().center() - rect().center());
    hide();
    raise();
    return true;
}

void CDlgUsb::ApplyLanguage()
{
    const CMultilingual& t = texts();
    setWindowTitle(t.Dialog(kTextDownload));
    m_wndDevices->setTitle(t.Dialog(kTextConnectedDevices));
    m_wndDownload->setTitle(t.Dialog(kTextDownload));
    m_wndCom->setTitle(t.Dialog(kTextComCommands));
    m_wndRestart->setText(t.Dialog(kTextRestartDevice));
    m_wndSyncClock->setText(t.Dialog(kTextSyncClock));
    m_wndVerify->setText(t.Dialog(kTextVerify));
    // A relabel during a download keeps what the controls say of it.
    const bool busy = IsBusy();
    m_wndStart->setText(t.Dialog(busy ? kTextDownloading : kTextStartDownload));
    m_wndProgressLabel->setText(t.Dialog(busy && m_bVerifyLabel ? kTextVerifyProgress : kTextDownloadProgress));
}

void CDlgUsb::FocusStartButton() { m_wndStart->setFocus(); }

QString CDlgUsb::EntryText(const QString& product, const QString& devicePath)
{
    // DevicePathOfEntry looks for these same brackets with their spaces, so the two methods must
    // change together. "Lumio KXM TFT" on /dev/sdb gives "QUOREL Lumio KXM [ /dev/sdb ]".
    return QStringLiteral("QUOREL ") + product.left(9) + QStringLiteral(" [ ") + devicePath + QStringLiteral(" ]");
}

QString CDlgUsb::DevicePathOfEntry(const QString& text)
{
    // In "QUOREL Lumio KXM [ /dev/sdb ]" the opening mark is at 17 and the closing one at 27, so 8
    // characters are taken from 19. If either mark is missing the result is empty.
    const qsizetype open = text.indexOf(QLatin1String("[ "));
    const qsizetype close = text.indexOf(QLatin1String(" ]"), open + 2);
    if (open < 0 || close < 0)
        return QString();
    return text.mid(open + 2, close - open - 2);
}

int CDlgUsb::ModelDiskSizeMB()
{
    const CProjectManager& p = theApp.m_projectManager;
    return theApp.m_devModels.GetModelDiskSizeMB(p.m_config.m_strDeviceModel, p.m_nRotation);
}

// The two parts are joined without a separator, so the folder has to end with its slash.
QString CDlgUsb::LibraryPath() { return fw::ProgramLibraryFolder() + kLibraryFile; }

int CDlgUsb::SearchDevices(bool countOnly)
{
    // Refilling moves the list's selection; the entry the user picked is
    // what the selection follows.
    const QSignalBlocker quiet(m_wndList);
    if (!countOnly)
        m_wndList->clear();
    int count = 0;
    const int diskSizeMB = countOnly ? 0 : ModelDiskSizeMB();
    for (const fw::DiskIdentity& disk : fw::RemovableUsbDisks()) {
        // Just the first six characters of the vendor are compared, so anything that follows them
        // does not matter.
        if (!isLetterDisk(disk.name) || fw::DescriptorVendor(disk).left(6) != QLatin1String("QUOREL"))
            continue;
        ++count;
        if (countOnly)
            continue;
        auto* item = new QListWidgetItem(EntryText(fw::DescriptorProduct(disk), disk.devicePath));
        // The size is looked up once per refill and travels with the entry; OnStartDownload reads
        // it from there.
        item->setData(Qt::UserRole, diskSizeMB);
        m_wndList->addItem(item);
        // Row 0 is the fallback when the picked entry is gone. With entries for sdb and sdc and
        // sdc picked, the loop below moves the selection on to row 1; if sdc was unplugged it
        // stays on sdb.
        m_nSel = 0;
        m_wndList->setCurrentRow(0);
    }
    if (countOnly)
        return count;
    for (int i = 0; i < m_wndList->count(); ++i) {
        if (m_wndList->item(i)->text() == m_strSelText)
            m_nSel = i;
    }
    // When no disk was added, m_nSel still holds -1 or a row of the earlier list, so it is checked
    // against the new count.
    if (m_nSel >= 0 && m_nSel < m_wndList->count())
        m_wndList->setCurrentRow(m_nSel);
    return 0;
}

int CDlgUsb::SearchAndShow()
{
    m_state.m_nDownloadState = 2;
    // m_bFound has to be set before ShowIfConnected, which shows the dialog only when it is.
    // OnClose clears it again.
    if (SearchDevices(true) > 0)
        m_bFound = 1;
    if (SearchDevices(true) > 0)
        ShowIfConnected();
    else
        printOutput(texts().Output(kTextNotFound));
    return 0;
}

void CDlgUsb::ShowIfConnected()
{
    SearchDevices(false);
    if (!m_bFound)
        return;
    printOutput(texts().Output(kTextConnected));
    show();
    raise();
    activateWindow();
    setProgress(0);
}

void CDlgUsb::OnStartDownload()
{
    // Taken over once at the start: the worker's job gets this value, and OnTimer uses it at the
    // end to choose between one and two result rows.
    m_bVerify = m_wndVerify->isChecked() ? 1 : 0;
    QListWidgetItem* item = m_wndList->currentItem();
    if (!item)
        return;
    m_nDiskSizeMB = item->data(Qt::UserRole).toInt();
    // Checked before the busy state is entered, so a missing library leaves the dialog ready for
    // another try.
    if (!QFileInfo(LibraryPath()).isFile()) {
        fw::MessageBox(this, texts().Dialog(kTextLibraryMissing), theApp.m_strProductName, MB_OK);
        return;
    }
    // Enter reaches this method through the event filter even while the button is disabled, so a
    // download in progress (state 3) must be turned away here.
    const int state = m_state.m_nDownloadState;
    if (state == 1 || state == 2) {
        // EnterBusy must come before the worker starts, because it sets the status to 0. Done
        // afterwards, it could wipe out a final code already published, and the timer would go on
        // waiting for one.
        EnterBusy();
        startWorker();
    }
}

void CDlgUsb::startWorker()
{
    // The last worker published its result as its last act: its thread
    // has ended or is about to.
    m_worker.reset();
    CProjectManager& p = theApp.m_projectManager;
    CDownloadJob job;
    job.projectDir = p.GetProjectDir();
    job.outputDir = fw::ResolvePath(job.projectDir, QStringLiteral("Output/"));
    job.libraryPath = LibraryPath();
    job.diskSizeMB = m_nDiskSizeMB;
    job.verify = m_bVerify != 0;
    // These calls are made from the worker's thread and capture the dialog, which therefore has to
    // outlive the worker. The destructor sees to that by resetting m_worker while the dialog's
    // members still exist.
    job.selectedEntry = [this] { return SelectedEntryText(); };
    job.askWriteThroughVolume = [this] {
        return AskUser(OutputTextOf(OutputText::DownloadTryVolume), MB_OKCANCEL | MB_ICONWARNING) == IDOK;
    };
    job.verifyStarted = [this] { ShowVerifyLabel(); };
    // Runs after all the fields are filled and before the job is moved into the worker, so the
    // hook can replace any of them.
    if (jobHook())
        jobHook()(job);
    m_state.m_bVerifyOk = 0;
    m_state.m_diskAccessError = 0;
    // Running from here on, so that the timer waits for the worker's
    // result even before its thread has begun.
    m_state.m_bRunning = 1;
    m_worker = std::make_unique<CDownloadWorker>(std::move(job), m_state);
    m_worker->Start();
}

void CDlgUsb::SetDownloadJobHook(JobHook hook) { jobHook() = std::move(hook); }

void CDlgUsb::EnterBusy()
{
    // State 3 is what IsBusy tests: from here on OnClose refuses to hide the dialog and the timer
    // stops looking for an unplugged module.
    m_state.m_nDownloadState = 3;
    setProgress(0);
    m_wndStart->setEnabled(false);
    m_wndVerify->setEnabled(false);
    m_bVerifyLabel = false;
    m_wndProgressLabel->setText(texts().Dialog(kTextDownloadProgress));
    m_wndStart->setText(texts().Dialog(kTextDownloading));
    m_state.m_nStatus = 0;
}

void CDlgUsb::ResetUi(bool failed)
{
    if (failed) {
        // With the minimum at 1, a progress of 0 lies below the range, so setProgress resets the
        // bar instead of showing 0. The range is not set back, so later downloads also begin with
        // an empty bar.
        m_wndProgress->setRange(1, 100);
        setProgress(0);
    }
    m_wndVerify->setEnabled(true);
    m_wndStart->setText(texts().Dialog(kTextStartDownload));
    // Enabled before it gets the focus, since a disabled widget cannot take it.
    m_wndStart->setEnabled(true);
    m_wndStart->setFocus();
}

void CDlgUsb::setProgress(int value)
{
    // A position below the range shows an empty bar.
    if (value < m_wndProgress->minimum())
        m_wndProgress->reset();
    else
        m_wndProgress->setValue(value);
}

void CDlgUsb::OnSelChange()
{
    m_nSel = m_wndList->currentRow();
    // Without a current row the text is kept, so that SearchDevices can select the same entry when
    // its disk comes back.
    if (m_nSel >= 0)
        m_strSelText = m_wndList->item(m_nSel)->text();
}

void CDlgUsb::OnClose()
{
    if (IsBusy()) {
        fw::MessageBox(this, texts().Dialog(kTextDontClose), theApp.m_strProductName, MB_OK);
        return;
    }
    // The dialog is hidden and not destroyed, so the timer has to be stopped here. Clearing
    // m_bFound makes OnTimer ignore any tick that still arrives.
    KillTimer(kSearchTimer);
    m_bFound = 0;
    hide();
    setResult(Rejected);
}

void CDlgUsb::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps Qt from closing the window by itself; OnClose alone decides whether
    // it hides.
    event->ignore();
    OnClose();
}

void CDlgUsb::OnTimer(UINT timerId)
{
    if (timerId != kSearchTimer)
        return;
    // Three ticks of 500 ms make one search every 1.5 seconds.
    if (++m_nTick >= 3) {
        // An idle dialog notices an unplugged module; during a download
        // the worker's own codes report it.
        if (m_bFound && !m_state.m_bRunning && m_state.m_nDownloadState != 3 && SearchDevices(true) == 0) {
            // State 3 has just been ruled out, so OnClose cannot refuse. It clears m_bFound, which
            // ends this tick at the check further down.
            OnClose();
            printOutput(texts().Output(kTextDisconnected));
            ResetUi(true);
        }
        m_nTick = 0;
    }
    if (!m_bFound || m_state.m_bRunning != 1)
        return;
    // Read once, because the worker may write a new value at any moment and the whole tick must
    // decide on the same one.
    const int status = m_state.m_nStatus;
    if (status < kDownloadDone) {
        setProgress(status);
        return;
    }
    m_state.m_nDownloadState = 1;
    const QString text = GetStatusText(status);
    // Cleared before any result box opens: a modal box can let further ticks in, and they would
    // report the same result again if this were still 1.
    m_state.m_bRunning = 0;
    if (m_state.m_bBlockLayerGeometry)
        printOutput(texts().Output(kTextBlockLayerGeometry));
    if (status == kDownloadDone) {
        setProgress(100);
        ResetUi(false);
        printOutput(text);
        m_wndVerify->setEnabled(true);
        if (m_bVerify)
            showResultBox(2, true, m_state.m_bVerifyOk != 0);
        else
            showResultBox(1, true, false);
        return;
    }
    ResetUi(true);
    QString line = texts().Output(kTextDownloadFailed) + text;
    if (status == kDownloadOpenFailed) {
        // Why the disk could not be opened, such as a refused authorization.
        const auto error = static_cast<fw::DiskAccessError>(m_state.m_diskAccessError.load());
        const QString reason = fw::DiskAccessErrorText(error, theApp.m_editorState.m_nLanguage == 1);
        if (!reason.isEmpty())
            line += QLatin1Char(' ') + reason;
    }
    printOutput(line);
    // A failed read-back means that the writing itself succeeded, so the first row shows success
    // and the second failure. Every other failure code gets the single failure row.
    if (m_bVerify && status == kDownloadReadBackFailed)
        showResultBox(2, true, false);
    else
        showResultBox(1, false, false);
}

void CDlgUsb::showResultBox(int rows, bool downloadOk, bool verifyOk)
{
    CDlgDownloadStatusBox box(this);
    // The fields must be set before DoModal, as the box paints its rows from them.
    box.m_nRows = rows;
    box.m_bDownloadOk = downloadOk ? 1 : 0;
    box.m_bVerifyRowOk = verifyOk ? 1 : 0;
    fw::DoModal(box);
}

QString CDlgUsb::GetStatusText(int status)
{
    const CMultilingual& t = texts();
    if (status == kDownloadDone)
        return t.Output(kTextDownloadDone);
    // The codes and their texts run in the same order, so the distance from the first code picks
    // the text: the fourth code of this range gives 50 + 3 = 53. The next range works the same way
    // from 117.
    if (status >= kDownloadNoLibraryFile && status <= kDownloadLibraryLoadFailed)
        return t.Output(kTextCode1001 + status - kDownloadNoLibraryFile);
    if (status >= kDownloadDiskTooSmall && status <= kDownloadNoVolume)
        return t.Output(kTextCode1011 + status - kDownloadDiskTooSmall);
    return t.Output(kTextUnknownError);
}

void CDlgUsb::printOutput(const QString& text) { theApp.PrintOutput(text); }

bool CDlgUsb::PreTranslateMessage(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    // Returning true consumes the key, so the focused control does not act on it as well.
    case Qt::Key_Escape: OnClose(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: OnStartDownload(); return true;
    default: return false;
    }
}

bool CDlgUsb::eventFilter(QObject* watched, QEvent* event)
{
    // The widget test makes the cast valid. isAncestorOf stops at window borders, so keys typed in
    // a message box owned by the dialog are left to that box.
    if (watched == this || (watched->isWidgetType() && isAncestorOf(static_cast<QWidget*>(watched)))) {
        if (PreTranslateMessage(event))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString CDlgUsb::SelectedEntryText()
{
    QString text;
    // The address of a local string is sent, which works only because SendMessage returns after
    // the dialog has filled it. A post in its place would leave a dangling pointer.
    fw::SendMessage(GetSafeHwnd(), kSelectedEntryMessage, 0, reinterpret_cast<LPARAM>(&text));
    return text;
}

// Posted and not sent, since no answer is needed and the worker need not wait for the label.
void CDlgUsb::ShowVerifyLabel() { fw::PostMessage(GetSafeHwnd(), kVerifyLabelMessage); }

int CDlgUsb::AskUser(const QString& text, UINT type)
{
    const LRESULT answer = fw::SendMessage(GetSafeHwnd(), kAskUserMessage, type, reinterpret_cast<LPARAM>(&text));
    // No button has the value 0, so 0 means that no box was answered; it counts as Cancel, and the
    // worker does not take it for consent.
    return answer == 0 ? IDCANCEL : int(answer);
}

LRESULT CDlgUsb::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER: OnTimer(UINT(wParam)); return 0;
    case kSelectedEntryMessage: {
        // The caller waits for the answer: the string outlives the call.
        QListWidgetItem* item = m_wndList->currentItem();
        *reinterpret_cast<QString*>(lParam) = item ? item->text() : QString();
        return 1;
    }
    case kVerifyLabelMessage:
        // Remembered so that ApplyLanguage can restore the right label if the language changes
        // during the read-back.
        m_bVerifyLabel = true;
        m_wndProgressLabel->setText(texts().Dialog(kTextVerifyProgress));
        return 0;
    case kAskUserMessage:
        // wParam carries the buttons and icon of the box, and the chosen button goes back to
        // AskUser as the message's result.
        return fw::MessageBox(this, *reinterpret_cast<const QString*>(lParam), theApp.m_strProductName, UINT(wParam));
    default: return CMessageTarget::WindowProc(message, wParam, lParam);
    }
}

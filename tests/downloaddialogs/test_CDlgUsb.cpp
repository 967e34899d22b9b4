/*
 * Drives the download dialog against a fake sysfs tree, an in-memory library double and hooked
 * message boxes. A search fills the list, a start hands the picked entry to a worker, and
 * `DownloadWorld::finish` processes events until the final status is out, waits for the worker and
 * fires the timer tick that delivers the result. The download state goes from 2 before a start to
 * 3 while busy and 1 after the result. Hooks and language are global, so a DownloadWorld is built
 * before the dialog, and tests that switch the language set it back themselves.
 */
#include "DownloadTestSupport.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace c_dlg_usb_test {

using downloadtest::DownloadWorld;

namespace {

QStringList entries(CDlgUsb& dlg)
{
    QStringList texts;
    auto* list = dlg.findChild<QListWidget*>("List1035");
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QListWidget* list(CDlgUsb& dlg) { return dlg.findChild<QListWidget*>("List1035"); }

// Picks an entry as the user does.
void pick(CDlgUsb& dlg, int row) { list(dlg)->setCurrentRow(row); }

} // namespace

// Module disks are removable USB disks whose vendor begins with "QUOREL";
// each is listed as "QUOREL " + 9 characters of its product + its device,
// sorted, carrying the project's disk-image size.
TEST(DlgUsb, SearchListsTheModuleDisksSorted)
{
    DownloadWorld w;
    // The longer product name is cut to its first 9 characters, "Lumio_LCD", so this disk and sdb
    // differ only by their device in the list.
    ASSERT_TRUE(w.plugModule("sdc", "Lumio_LCD_V2    "));
    ASSERT_TRUE(w.plugModule("sdb"));
    // The next four disks must stay out: another vendor, a fixed disk that is not on USB, a vendor
    // one letter short, and one in lower case, as the comparison minds case.
    ASSERT_TRUE(w.sys.plug({.name = "sdd", .vendor = "SanDisk ", .model = "Cruzer"}));
    ASSERT_TRUE(w.sys.plug({.name = "sda", .usb = false, .removable = false, .vendor = "QUOREL"}));
    ASSERT_TRUE(w.sys.plug({.name = "sde", .vendor = "QUORE", .model = "Lumio_LCD"}));
    ASSERT_TRUE(w.sys.plug({.name = "sdf", .vendor = "quorel", .model = "Lumio_LCD"}));
    // The library's exports name a disk by one letter: "sdaa" would be
    // taken for "sda".
    ASSERT_TRUE(w.plugModule("sdaa"));

    CDlgUsb dlg;
    // With true the search returns the number of disks listed. With false it returns 0 although it
    // fills the list just the same, so a caller can't read that 0 as "nothing found".
    EXPECT_EQ(dlg.SearchDevices(true), 2);
    EXPECT_EQ(dlg.SearchDevices(false), 0);
    EXPECT_EQ(entries(dlg), QStringList({"QUOREL Lumio_LCD [ /dev/sdb ]", "QUOREL Lumio_LCD [ /dev/sdc ]"}));
    // The size travels with the entry as its user data: 14 for the model DownloadWorld sets. A
    // model that is not known gives 250 instead, as the end of this test shows.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(list(dlg)->item(i)->data(Qt::UserRole).toInt(), 14);
    EXPECT_EQ(dlg.m_nSel, 0);
    EXPECT_EQ(list(dlg)->currentRow(), 0);

    w.p.m_config.m_strDeviceModel = "no such model";
    dlg.SearchDevices(false);
    EXPECT_EQ(list(dlg)->item(0)->data(Qt::UserRole).toInt(), 250);
}

TEST(DlgUsb, SearchAndShowShowsTheDialogOnlyWithAModule)
{
    DownloadWorld w;
    CDlgUsb dlg;
    dlg.CreateHidden(nullptr);
    EXPECT_EQ(dlg.SearchAndShow(), 0);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.m_bFound, 0);
    EXPECT_EQ(w.lines, QStringList({"ERROR:QUOREL Lumio LCD device not found!"}));

    // The recorded lines pile up over the whole test; clearing them here lets the later comparison
    // see only what the second search prints.
    w.lines.clear();
    ASSERT_TRUE(w.plugModule("sdb"));
    dlg.SearchAndShow();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.m_bFound, 1);
    EXPECT_EQ(dlg.m_state.m_nDownloadState.load(), 2);
    EXPECT_EQ(dlg.findChild<QProgressBar*>("Progress1078")->value(), 0);
    EXPECT_EQ(w.lines, QStringList({"QUOREL Lumio LCD device is connected"}));
    EXPECT_EQ(entries(dlg), QStringList({"QUOREL Lumio_LCD [ /dev/sdb ]"}));
}

// After a refill the entry the user picked is selected again while it is
// there; otherwise the first one.
TEST(DlgUsb, RefillKeepsTheEntryPickedLast)
{
    DownloadWorld w;
    ASSERT_TRUE(w.plugModule("sdb"));
    ASSERT_TRUE(w.plugModule("sdc"));
    CDlgUsb dlg;
    dlg.SearchDevices(false);
    pick(dlg, 1);
    EXPECT_EQ(dlg.m_strSelText, "QUOREL Lumio_LCD [ /dev/sdc ]");
    // sda sorts to the front and moves the picked sdc from row 1 to row 2. The selection must
    // follow the entry's text; keeping the row number would silently choose sdb as the disk to
    // write.
    ASSERT_TRUE(w.plugModule("sda"));
    dlg.SearchDevices(false);
    EXPECT_EQ(list(dlg)->currentItem()->text(), "QUOREL Lumio_LCD [ /dev/sdc ]");
    EXPECT_EQ(dlg.m_nSel, 2);
    w.sys.unplug("sdc");
    dlg.SearchDevices(false);
    EXPECT_EQ(list(dlg)->currentRow(), 0);
    // Falling back to the first row leaves the remembered text alone: m_strSelText is still the
    // user's own pick and need not match the selected row.
    EXPECT_EQ(dlg.m_strSelText, "QUOREL Lumio_LCD [ /dev/sdc ]");
}

TEST(DlgUsb, StatusTexts)
{
    DownloadWorld w;
    // A status without a text of its own prints the fixed code 10001, not its own number. 1000,
    // 1016 and 101 are the direct neighbours of the known values, so they catch a range that is
    // one too wide.
    const std::pair<int, const char*> cases[] = {
        {100, "Download Successfully!"},
        {1001, "(Code 1001)DLL File does not exist"},
        {1002, "(Code 1002)Output error,Please recompile and try again"},
        {1003, "(Code 1003)Output error,Please recompile and try again"},
        {1004, "(Code 1004)Disk error"},
        {1005, "(Code 1005)Write disk error"},
        {1006, "(Code 1006)Read disk error"},
        {1007, "(Code 1007)Disk occupied"},
        {1008, "(Code 1008)Open Disk Failed"},
        {1009, "(Code 1009)Physical Disk Error"},
        {1010, "(Code 1010)DLL Load Error"},
        {1011, "(Code 1011)The image does not fit on the disk"},
        {1012, "(Code 1012)The disk image could not be built"},
        {1000, "(Code 10001)Unknown Error"},
        {1013, "(Code 1013)The disk's capacity could not be read"},
        {1014, "(Code 1014)The written data could not be flushed to the disk, or the disk was not released"},
        {1015, "(Code 1015)The disk has no partition that can hold the image's volume"},
        {1016, "(Code 10001)Unknown Error"},
        {101, "(Code 10001)Unknown Error"},
        {-1, "(Code 10001)Unknown Error"},
    };
    for (const auto& [status, text] : cases)
        EXPECT_EQ(CDlgUsb::GetStatusText(status), QString::fromUtf8(text)) << status;
    // The Chinese texts carry the same codes.
    theApp.m_Multilingual.SetLanguage(1);
    // Only the known codes are walked here, with both ends of the range included.
    for (int status = 1001; status <= 1015; ++status)
        EXPECT_TRUE(CDlgUsb::GetStatusText(status).startsWith(QStringLiteral("(代码%1)").arg(status))) << status;
    EXPECT_EQ(CDlgUsb::GetStatusText(100), QStringLiteral("下载成功!"));
    theApp.m_Multilingual.SetLanguage(0);
}

TEST(DlgUsb, ControlsTakeTheirTextsInEachLanguage)
{
    DownloadWorld w;
    CDlgUsb dlg;
    EXPECT_EQ(dlg.windowTitle(), "Download ");
    EXPECT_EQ(dlg.findChild<QPushButton*>("Start1113")->text(), "Start Download");
    EXPECT_EQ(dlg.findChild<QCheckBox*>("Verify1135")->text(), "Verify ");
    EXPECT_EQ(dlg.findChild<QLabel*>("ProgressLabel1238")->text(), "Download Progress");
    auto* restart = dlg.findChild<QCheckBox*>("Restart1117");
    EXPECT_TRUE(restart->isChecked());
    EXPECT_FALSE(restart->isEnabled());
    EXPECT_FALSE(dlg.findChild<QCheckBox*>("SyncClock1118")->isEnabled());

    theApp.m_Multilingual.SetLanguage(1);
    dlg.ApplyLanguage();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("下载 "));
    EXPECT_EQ(dlg.findChild<QPushButton*>("Start1113")->text(), QStringLiteral("开始下载"));
    EXPECT_EQ(dlg.findChild<QCheckBox*>("Restart1117")->text(), QStringLiteral("重启设备"));
    // While busy, a relabel keeps saying so.
    dlg.EnterBusy();
    dlg.ApplyLanguage();
    EXPECT_EQ(dlg.findChild<QPushButton*>("Start1113")->text(), QStringLiteral("下载中..."));
    theApp.m_Multilingual.SetLanguage(0);
    // No worker runs in this test to end the busy state that EnterBusy set, so it is ended by hand
    // before the dialog goes.
    dlg.m_state.m_nDownloadState = 2;
}

// Start with each outcome: the line printed, the rows of the result box,
// and the dialog ready for another start.
TEST(DlgUsb, DownloadOutcomesGiveTheirLineAndResultBox)
{
    struct Case {
        const char* name;
        bool verify, failWrites, failReads, corruptRead, failFlush;
        const char* line;
        int rows, downloadOk, verifyOk;
    };
    // Two rows need verify to be on and the writing to have gone through; a write or flush error
    // gives a single failed row either way. A differing read-back still prints the success line,
    // and only the second row tells of it. A read error prints an error line but keeps the
    // download row good.
    const Case cases[] = {
        {"done", false, false, false, false, false, "Download Successfully!", 1, 1, 0},
        {"done and verified", true, false, false, false, false, "Download Successfully!", 2, 1, 1},
        {"read-back differs", true, false, false, true, false, "Download Successfully!", 2, 1, 0},
        {"read error", true, false, true, false, false, "ERROR:Download failed.(Code 1006)Read disk error", 2, 1, 0},
        {"write error", false, true, false, false, false, "ERROR:Download failed.(Code 1005)Write disk error", 1, 0,
         0},
        {"write error, verify on", true, true, false, false, false,
         "ERROR:Download failed.(Code 1005)Write disk error", 1, 0, 0},
        {"flush error", false, false, false, false, true,
         "ERROR:Download failed.(Code 1014)The written data could not be flushed to the disk, or the disk was not "
         "released",
         1, 0, 0},
        {"flush error, verify on", true, false, false, false, true,
         "ERROR:Download failed.(Code 1014)The written data could not be flushed to the disk, or the disk was not "
         "released",
         1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadWorld w;
        ASSERT_TRUE(w.plugModule("sdb"));
        // The faults are plain fields that the worker reads, so they are set before the start and
        // left alone during the download.
        w.disk->failWrites = c.failWrites;
        w.disk->failReads = c.failReads;
        // The double flips a byte only in a read that starts exactly at sector 256. The case
        // "read-back differs" therefore depends on the verify pass issuing a read that begins
        // there; other read sizes could pass over it unnoticed.
        w.disk->corruptRead = c.corruptRead;
        w.disk->failFlush = c.failFlush;
        CDlgUsb dlg;
        dlg.SearchAndShow();
        w.lines.clear();
        dlg.findChild<QCheckBox*>("Verify1135")->setChecked(c.verify);
        dlg.OnStartDownload();
        EXPECT_EQ(dlg.m_state.m_nDownloadState.load(), 3);
        EXPECT_FALSE(dlg.findChild<QPushButton*>("Start1113")->isEnabled());
        EXPECT_EQ(dlg.findChild<QPushButton*>("Start1113")->text(), "Downloading...");
        // False means there was no worker or its final status did not come within 20 seconds; the
        // checks below would then look at a dialog that is still busy.
        ASSERT_TRUE(DownloadWorld::finish(dlg));

        EXPECT_EQ(w.lines, QStringList({c.line}));
        ASSERT_EQ(w.resultBoxes.size(), 1u);
        EXPECT_EQ(w.resultBoxes[0].rows, c.rows);
        EXPECT_EQ(w.resultBoxes[0].downloadOk, c.downloadOk);
        EXPECT_EQ(w.resultBoxes[0].verifyOk, c.verifyOk);
        EXPECT_EQ(dlg.m_state.m_nDownloadState.load(), 1);
        EXPECT_EQ(dlg.m_state.m_bRunning.load(), 0);
        auto* start = dlg.findChild<QPushButton*>("Start1113");
        EXPECT_TRUE(start->isEnabled());
        EXPECT_EQ(start->text(), "Start Download");
        EXPECT_TRUE(dlg.findChild<QCheckBox*>("Verify1135")->isEnabled());
        auto* bar = dlg.findChild<QProgressBar*>("Progress1078");
        // A failure leaves the bar empty.
        if (c.line[0] == 'E') {
            EXPECT_LT(bar->value(), bar->minimum());
        } else {
            EXPECT_EQ(bar->value(), 100);
        }
        // This takes in the flush error with verify on: the label has already changed to the
        // verify pass, although the result box then shows just one failed row.
        if (c.verify && !c.failWrites) {
            EXPECT_EQ(dlg.findChild<QLabel*>("ProgressLabel1238")->text(), "Verify progress");
        }
        // The image reached the disk as built, 1960 sectors of it.
        if (!c.failWrites) {
            // Index 1003519 is the last byte of the image, 1960 * 512 = 1003520 bytes long. Its
            // pattern value is 7024636 modulo 256 = 252, while the disk starts out as zeros, so a
            // last sector that was not written can't pass.
            EXPECT_EQ(w.disk->sectors[1003519], uint8_t(1003519 * 7 + 3));
        }
    }
}

// A disk that takes no SCSI commands: the output says where its sizes came
// from, before the result.
TEST(DlgUsb, TheOutputSaysWhenTheSizesCameFromTheBlockLayer)
{
    DownloadWorld w;
    ASSERT_TRUE(w.plugModule("sdb"));
    // The double now answers the size query with diskInfoFromBlockLayer instead of 1; the size it
    // gives is the same, so the download itself goes through as usual.
    w.disk->takesNoScsi = true;
    CDlgUsb dlg;
    dlg.SearchAndShow();
    w.lines.clear();
    dlg.OnStartDownload();
    ASSERT_TRUE(DownloadWorld::finish(dlg));
    EXPECT_EQ(w.lines, QStringList({"The disk takes no SCSI commands: its capacity and sector size were read from "
                                    "the system's block layer",
                                    "Download Successfully!"}));
    // The next download, on a disk that takes them, says nothing of it.
    w.disk->takesNoScsi = false;
    // The same dialog is used again on purpose: a note kept from the first download would show up
    // in this second list of lines.
    w.lines.clear();
    dlg.OnStartDownload();
    ASSERT_TRUE(DownloadWorld::finish(dlg));
    EXPECT_EQ(w.lines, QStringList({"Download Successfully!"}));
}

// The worker is told the selected entry; the disk it writes is the one the
// entry names, and the size is the project's.
TEST(DlgUsb, TheWorkerGetsTheChosenDiskAndTheProjectsSize)
{
    DownloadWorld w;
    ASSERT_TRUE(w.plugModule("sdb"));
    ASSERT_TRUE(w.plugModule("sdc"));
    char letter = 0;
    int sizeMB = 0;
    // This replaces the hook DownloadWorld installed, so it has to supply the library double and
    // the disk opening again. The dialog has already filled in diskSizeMB when the hook is called,
    // which is why it can be read here.
    CDlgUsb::SetDownloadJobHook([&](CDownloadJob& job) {
        sizeMB = job.diskSizeMB;
        std::shared_ptr<downloadtest::FakeDisk> d = w.disk;
        job.loadLibrary = [d](const QString&) { return std::make_unique<downloadtest::FakeLibrary>(d); };
        job.openDisk = [&letter](IDownloadLibrary& library, char l, fw::DiskAccessError&) {
            letter = l;
            return library.OpenUdisk(l);
        };
    });
    CDlgUsb dlg;
    dlg.SearchAndShow();
    pick(dlg, 1);
    dlg.OnStartDownload();
    ASSERT_TRUE(DownloadWorld::finish(dlg));
    // Row 1 is sdc, hence 'c'. The letter is noted while the worker opens the disk, so it is
    // looked at only after finish has waited for the worker.
    EXPECT_EQ(letter, 'c');
    EXPECT_EQ(sizeMB, 14);
    EXPECT_EQ(w.lines.last(), "Download Successfully!");
}

// A disk that cannot be opened says why: a refused authorization, an
// absent disk service.
TEST(DlgUsb, OpenFailureLineSaysWhy)
{
    for (auto error : {fw::DiskAccessError::Refused, fw::DiskAccessError::NoService}) {
        for (int language : {0, 1}) {
            DownloadWorld w;
            ASSERT_TRUE(w.plugModule("sdb"));
            w.openError = error;
            // DownloadWorld's constructor sets both language fields to 0, so they are changed
            // after it and before the dialog takes its texts.
            theApp.m_Multilingual.SetLanguage(language);
            theApp.m_editorState.m_nLanguage = language;
            CDlgUsb dlg;
            dlg.SearchAndShow();
            w.lines.clear();
            dlg.OnStartDownload();
            ASSERT_TRUE(DownloadWorld::finish(dlg));
            ASSERT_EQ(w.lines.size(), 1);
            // The expected line is put together from the prefix, the text of 1008, a space and the
            // reason, so the status stays the same and only the last part tells a refusal from an
            // absent service.
            EXPECT_EQ(w.lines[0], theApp.m_Multilingual.Output(23) + CDlgUsb::GetStatusText(1008) + ' ' +
                                      fw::DiskAccessErrorText(error, language == 1));
            EXPECT_TRUE(w.lines[0].contains(language ? QStringLiteral("代码1008") : QStringLiteral("Code 1008")));
            ASSERT_EQ(w.resultBoxes.size(), 1u);
            EXPECT_EQ(w.resultBoxes[0].rows, 1);
            EXPECT_EQ(w.resultBoxes[0].downloadOk, 0);
            EXPECT_EQ(w.disk->writes, 0);
        }
    }
    // DownloadWorld's destructor does not touch the language, so without this the tests that
    // follow would run in Chinese.
    theApp.m_Multilingual.SetLanguage(0);
    theApp.m_editorState.m_nLanguage = 0;
}

// The worker's question when the whole disk does not open goes to the user
// through the dialog, which the worker waits for: OK writes through the
// volume (here refused: the library double's image holds no volume), Cancel
// ends with 1009.
TEST(DlgUsb, TheWorkersQuestionReachesTheUser)
{
    for (int answer : {IDOK, IDCANCEL}) {
        DownloadWorld w;
        ASSERT_TRUE(w.plugModule("sdb"));
        w.disk->noPhysicalDrive = true;
        QString caption;
        // The answer is given while finish processes events. The worker is waiting for it at that
        // time, so a test that merely blocked on the worker would never get past the question.
        w.answer = [&](const fw::DialogRequest& r) {
            caption = r.caption;
            return answer;
        };
        CDlgUsb dlg;
        dlg.SearchAndShow();
        w.lines.clear();
        dlg.OnStartDownload();
        ASSERT_TRUE(DownloadWorld::finish(dlg));
        const QString question = "Open physical disk Error! Not privilege mode.\nDo you want to try the logic disk.";
        EXPECT_EQ(w.boxes, QStringList({question}));
        EXPECT_EQ(caption, theApp.m_strProductName);
        // The two answers end in different codes: OK goes on to the volume and stops at 1015
        // because no partition is found, Cancel stops at once with 1009.
        const QString line =
            answer == IDOK ? QString("ERROR:Download failed.(Code 1015)The disk has no partition that can hold the "
                                     "image's volume")
                           : QString("ERROR:Download failed.(Code 1009)Physical Disk Error");
        EXPECT_EQ(w.lines, QStringList({line}));
    }
}

// In the Chinese interface the worker's question is Chinese.
TEST(DlgUsb, TheWorkersQuestionIsInTheLanguageInForce)
{
    DownloadWorld w;
    ASSERT_TRUE(w.plugModule("sdb"));
    w.disk->noPhysicalDrive = true;
    w.answer = [](const fw::DialogRequest&) { return IDCANCEL; };
    theApp.m_Multilingual.SetLanguage(1);
    theApp.m_editorState.m_nLanguage = 1;
    // A guard is used because a failed ASSERT_TRUE returns from the test early, and the language
    // must be set back on that path as well.
    const auto english = qScopeGuard([] {
        theApp.m_Multilingual.SetLanguage(0);
        theApp.m_editorState.m_nLanguage = 0;
    });
    CDlgUsb dlg;
    dlg.SearchAndShow();
    dlg.OnStartDownload();
    ASSERT_TRUE(DownloadWorld::finish(dlg));
    EXPECT_EQ(w.boxes, QStringList({QString::fromUtf8("打开物理磁盘出错!没有特权模式。\n是否尝试逻辑磁盘?")}));
}

TEST(DlgUsb, MissingLibraryStartsNothing)
{
    DownloadWorld w;
    ASSERT_TRUE(w.plugModule("sdb"));
    // The dialog checks for the file before it makes a worker, so removing it is enough, even
    // though the hook would have supplied a double. The state stays at 2 and the button stays
    // enabled, ready for another try.
    QFile::remove(CDlgUsb::LibraryPath());
    CDlgUsb dlg;
    dlg.SearchAndShow();
    dlg.OnStartDownload();
    EXPECT_EQ(w.boxes, QStringList({"Error: sectorpress.dll is missing!"}));
    EXPECT_EQ(dlg.Worker(), nullptr);
    EXPECT_EQ(dlg.m_state.m_nDownloadState.load(), 2);
    EXPECT_TRUE(dlg.findChild<QPushButton*>("Start1113")->isEnabled());
}

TEST(DlgUsb, StartWithoutASelectionDoesNothing)
{
    DownloadWorld w;
    CDlgUsb dlg;
    // No search has run, so the list is empty and nothing is selected; the start then returns
    // without even a message box.
    dlg.OnStartDownload();
    EXPECT_TRUE(w.boxes.isEmpty());
    EXPECT_EQ(dlg.Worker(), nullptr);
    EXPECT_EQ(dlg.m_state.m_nDownloadState.load(), 2);
}

// While busy, Escape and the close button show the warning and the dialog
// stays; Enter starts nothing more. Idle, Escape hides it.
TEST(DlgUsb, RefusesToCloseWhileBusy)
{
    DownloadWorld w;
    ASSERT_TRUE(w.plugModule("sdb"));
    CDlgUsb dlg;
    dlg.SearchAndShow();
    // Started by hand so that HasTimer can tell a refused close from a real one: hiding the dialog
    // stops this timer.
    dlg.SetTimer(CDlgUsb::kSearchTimer, CDlgUsb::kSearchTimerMs);
    dlg.EnterBusy();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes to the list and not to the dialog, because that is where the focus may be; the
    // dialog has to catch it from its children too. This gives the first warning and close() the
    // second.
    QCoreApplication::sendEvent(dlg.findChild<QListWidget*>("List1035"), &escape);
    dlg.close();
    EXPECT_EQ(w.boxes, QStringList({"Downloading... Please don't close the window",
                                    "Downloading... Please don't close the window"}));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.HasTimer(CDlgUsb::kSearchTimer));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg.findChild<QPushButton*>("Start1113"), &enter);
    EXPECT_EQ(dlg.Worker(), nullptr);

    // Both steps are needed to leave the busy state without a worker: ResetUi for the controls,
    // and the state field that a finished download would have set to 1.
    dlg.ResetUi(false);
    dlg.m_state.m_nDownloadState = 1;
    QCoreApplication::sendEvent(dlg.findChild<QListWidget*>("List1035"), &escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.HasTimer(CDlgUsb::kSearchTimer));
    EXPECT_EQ(dlg.m_bFound, 0);
}

// An idle, shown dialog searches on every third tick and hides when the
// module is gone; during a download it does not search.
TEST(DlgUsb, HidesOnTheThirdTickAfterAnUnplug)
{
    DownloadWorld w;
    ASSERT_TRUE(w.plugModule("sdb"));
    CDlgUsb dlg;
    dlg.SetTimer(CDlgUsb::kSearchTimer, CDlgUsb::kSearchTimerMs);
    dlg.SearchAndShow();
    w.lines.clear();
    w.sys.unplug("sdb");
    // The ticks are fired directly instead of waiting for the real timer, so their number is
    // exact: two leave the dialog shown and the third one searches.
    dlg.OnTimer(CDlgUsb::kSearchTimer);
    dlg.OnTimer(CDlgUsb::kSearchTimer);
    EXPECT_TRUE(dlg.isVisible());
    dlg.OnTimer(CDlgUsb::kSearchTimer);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(w.lines, QStringList({"QUOREL Lumio LCD device is disconnected"}));
    EXPECT_FALSE(dlg.HasTimer(CDlgUsb::kSearchTimer));

    // Busy: three ticks without the module leave it shown.
    ASSERT_TRUE(w.plugModule("sdb"));
    dlg.SearchAndShow();
    dlg.EnterBusy();
    w.sys.unplug("sdb");
    // Six ticks cover two full rounds of three, so a search would have come up wherever the tick
    // count stood before.
    for (int i = 0; i < 6; ++i)
        dlg.OnTimer(CDlgUsb::kSearchTimer);
    EXPECT_TRUE(dlg.isVisible());
    dlg.m_state.m_nDownloadState = 2;
}

TEST(DlgUsb, DevicePathOfEntry)
{
    EXPECT_EQ(CDlgUsb::DevicePathOfEntry("QUOREL Lumio_LCD [ /dev/sdb ]"), "/dev/sdb");
    EXPECT_EQ(CDlgUsb::DevicePathOfEntry("QUOREL Lumio_LCD"), "");
    // The product is cut to 9 characters here as well. An entry's text is also how the device gets
    // from the list to the worker, so EntryText, DevicePathOfEntry and DriveLetterOfEntry must
    // agree on the bracketed form; without brackets the path is empty.
    EXPECT_EQ(CDlgUsb::EntryText("Lumio_LCD_LONGER", "/dev/sdz"), "QUOREL Lumio_LCD [ /dev/sdz ]");
    // The worker takes the disk's letter from the same entry.
    EXPECT_EQ(DriveLetterOfEntry(CDlgUsb::EntryText("Lumio_LCD", "/dev/sdq")), 'q');
}

} // namespace c_dlg_usb_test

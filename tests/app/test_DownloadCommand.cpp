// The download command (F9) on the main window: the dialog it shows, the
// compile it runs first when the settings say so, and the window that stays
// while a download runs; once more on a real X server.
#include "fw/files/WholeFolder.h"
#include "MainWindowTesting.h"

#include "../downloaddialogs/FakeDownloadLibrary.h"
#include "build/dialogs/CDlgDownloadStatusBox.h"
#include "build/dialogs/CDlgUsb.h"
#include "build/dialogs/CSerialPort.h"
#include "fw/sys/DiskSearch.h"
#include "fw/sys/ProgramFolder.h"
#include "tree/CFileView.h"
#include "FakeSysfs.h"

#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace download_command_test {

using testsupport::haveProgram;
using testsupport::haveXServer;

namespace {

// A main window with a new project, a fake sysfs tree and the module's
// library file beside the program.
struct DownloadFrame {
    CommandsFixture f;
    ScriptedUser user;
    testsupport::FakeSysfs sys{f.dir};
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    ProjectCloser closer{*frame};
    std::vector<int> resultRows; // rows of each result box shown

    DownloadFrame()
    {
        fw::SetSysfsRoot(sys.root());
        user.newProjectLocation = f.work;
        frame->Router().Route(32791);
        theApp.m_editorState.m_bCompileBeforeDownload = 0;
        // The output of an earlier compile.
        QDir().mkpath(openProject().GetProjectDir() + "Output/Font");
        fw::WriteWholeFolderManifest(openProject().GetProjectDir() + "Output", {"IMG"});
        fw::SetProgramFolder(f.dir.path());
        testsupport::writeFile(CDlgUsb::LibraryPath(), "a stand-in: the worker is handed a library double");
    }
    ~DownloadFrame()
    {
        CDlgUsb::SetDownloadJobHook({});
        fw::SetSysfsRoot(QString());
        fw::SetProgramFolder(QString());
    }
    CDlgUsb& dialog() { return *frame->m_pDlgUsb; }
    QStringList lines() { return CommandsFixture::outputLines(*frame); }
    // Downloads write to `disk` through the library double.
    void useDisk(std::shared_ptr<downloadtest::FakeDisk> disk)
    {
        CDlgUsb::SetDownloadJobHook([disk](CDownloadJob& job) {
            job.loadLibrary = [disk](const QString&) { return std::make_unique<downloadtest::FakeLibrary>(disk); };
            job.openDisk = [](IDownloadLibrary& library, char letter, fw::DiskAccessError&) {
                return library.OpenUdisk(letter);
            };
            job.sleep = [](int) {};
        });
    }
    void pressF9()
    {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
        QCoreApplication::sendEvent(frame->m_wndFileView->Tree(), &down);
    }
};

QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDir dir(folder);
    for (const QFileInfo& i : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        files << i.fileName() + (i.isDir() ? "/" + filesUnder(i.filePath()).join(',') : QString());
    return files;
}

} // namespace

TEST(DownloadCommand, WithoutCompileShowsTheDialogWhenTheModuleIsThere)
{
    DownloadFrame d;
    ASSERT_TRUE(openProject().m_bLoaded);
    const QString output = openProject().GetProjectDir() + "Output";
    const QStringList before = filesUnder(output);

    d.pressF9();
    EXPECT_FALSE(d.dialog().isVisible());
    EXPECT_EQ(d.frame->m_nBuildMode, 34);
    EXPECT_EQ(d.lines().last(), "> ERROR:QUOREL Lumio LCD device not found!");

    ASSERT_TRUE(d.sys.plug({.name = "sdb"}));
    d.frame->Router().Route(32982);
    EXPECT_TRUE(d.dialog().isVisible());
    EXPECT_TRUE(d.dialog().HasTimer(CDlgUsb::kSearchTimer));
    EXPECT_EQ(d.lines().last(), "> QUOREL Lumio LCD device is connected");
    auto* list = d.dialog().findChild<QListWidget*>("List1035");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "QUOREL Lumio_LCD [ /dev/sdb ]");
    // Nothing was compiled: the output folder is as it was.
    EXPECT_EQ(filesUnder(output), before);

    // Pressed again while the dialog is shown: only the focus moves.
    const int count = d.lines().size();
    d.frame->Router().Route(33062);
    EXPECT_EQ(d.lines().size(), count);
    d.dialog().OnClose();
}

// With "Compile Project before download" on, the compile runs first and
// its end starts the module search.
TEST(DownloadCommand, CompilesFirstThenSearches)
{
    DownloadFrame d;
    // The compile copies the program's fonts.
    ASSERT_TRUE(QFile::link(QString(VELQUIN_BIN_DIR) + "/Font", fw::ProgramFolder() + "Font"));
    ASSERT_TRUE(d.sys.plug({.name = "sdb"}));
    theApp.m_editorState.m_bCompileBeforeDownload = 1;
    d.frame->Router().Route(33062);
    EXPECT_EQ(d.frame->m_nBuildMode, 51);
    EXPECT_EQ(d.frame->m_bCompiling, 0);
    const QStringList lines = d.lines();
    const qsizetype done = lines.indexOf("> SUCCESS:Compile Done");
    ASSERT_GE(done, 0) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.last(), "> QUOREL Lumio LCD device is connected");
    EXPECT_TRUE(d.dialog().isVisible());
    EXPECT_TRUE(QFileInfo::exists(openProject().GetProjectDir() + "Output/KDRV/PAGES.BIN"));
    d.dialog().OnClose();
}

// The whole road from the command: the disk written, the result line and
// the box; the main window does not close while the download runs.
TEST(DownloadCommand, DownloadRunsAndTheWindowWaitsForIt)
{
    DownloadFrame d;
    ASSERT_TRUE(d.sys.plug({.name = "sdb"}));
    auto disk = std::make_shared<downloadtest::FakeDisk>();
    disk->holdWrites = true;
    d.useDisk(disk);
    d.frame->Router().Route(33062);
    ASSERT_TRUE(d.dialog().isVisible());
    d.dialog().findChild<QPushButton*>("Start1113")->click();
    EXPECT_TRUE(d.dialog().IsBusy());

    EXPECT_FALSE(d.frame->OnClose());
    EXPECT_EQ(d.user.log.back(), "box:Downloading... Please don't close the window");

    disk->holdWrites = false;
    QElapsedTimer t;
    t.start();
    while (!d.dialog().m_state.m_bFinished && t.elapsed() < 120000)
        settle(10);
    ASSERT_TRUE(d.dialog().m_state.m_bFinished);
    // The 500 ms timer takes the result.
    EXPECT_TRUE(settleUntil([&] { return !d.lines().isEmpty() && d.lines().last() == "> Download Successfully!"; }, 60000));
    EXPECT_EQ(d.lines().last(), "> Download Successfully!");
    EXPECT_FALSE(d.dialog().IsBusy());
    EXPECT_EQ(disk->sectors[1003519], uint8_t(1003519 * 7 + 3));
    d.dialog().OnClose();
}

TEST(DownloadCommand, UsbDeviceCommandOpensItsDialog)
{
    DownloadFrame d;
    bool shown = false;
    fw::SetDialogHook([&](const fw::DialogRequest& r) {
        fw::DialogAnswer a;
        if (r.kind == fw::DialogKind::Modal && dynamic_cast<CSerialPort*>(r.dialog))
            shown = true;
        return a;
    });
    d.frame->Router().Route(32977);
    EXPECT_TRUE(shown);
}

// On a real X server: F9 shows the dialog with the module of a fake sysfs
// tree, Escape during the download leaves it shown, and once the download
// is over an unplug hides it within three ticks of its 500 ms timer.
TEST(DownloadCommand, OnARealXServer)
{
    if (qgetenv("VELQUIN_ON_XVFB").isEmpty()) {
        if (!haveXServer())
            GTEST_SKIP() << "Xvfb is not installed";
        const auto r = rerunOnXvfb("DownloadCommand.OnARealXServer");
        ASSERT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
        EXPECT_TRUE(r.out.contains("[  PASSED  ] 1 test")) << r.out.constData();
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    DownloadFrame d;
    d.frame->show();
    settle(300);
    ASSERT_TRUE(d.sys.plug({.name = "sdc", .model = "Lumio_LCD       "}));
    auto disk = std::make_shared<downloadtest::FakeDisk>();
    disk->holdWrites = true;
    d.useDisk(disk);

    d.frame->activateWindow();
    d.pressF9();
    settle(300);
    CDlgUsb& dlg = d.dialog();
    ASSERT_TRUE(dlg.isVisible());
    ASSERT_NE(dlg.windowHandle(), nullptr);
    EXPECT_TRUE(dlg.windowHandle()->isExposed());
    auto* list = dlg.findChild<QListWidget*>("List1035");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "QUOREL Lumio_LCD [ /dev/sdc ]");

    dlg.findChild<QPushButton*>("Start1113")->click();
    ASSERT_TRUE(dlg.IsBusy());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &escape);
    dlg.close();
    const int busyFrom = dlg.TimerTicks(CDlgUsb::kSearchTimer);
    EXPECT_TRUE(settleUntil([&] { return dlg.TimerTicks(CDlgUsb::kSearchTimer) >= busyFrom + 3; }, 60000))
        << "three ticks while busy";
    EXPECT_EQ(d.user.count("box:Downloading... Please don't close the window"), 2);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.windowHandle()->isExposed());

    disk->holdWrites = false;
    QElapsedTimer t;
    t.start();
    while (dlg.IsBusy() && t.elapsed() < 120000)
        settle(20);
    ASSERT_FALSE(dlg.IsBusy());
    EXPECT_EQ(d.lines().last(), "> Download Successfully!");
    EXPECT_TRUE(dlg.isVisible());

    // The dialog's timer ticks are counted, not the time they take on a
    // busy machine.
    const int unpluggedAt = dlg.TimerTicks(CDlgUsb::kSearchTimer);
    d.sys.unplug("sdc");
    EXPECT_TRUE(settleUntil([&] { return !dlg.isVisible(); }, 60000));
    EXPECT_LE(dlg.TimerTicks(CDlgUsb::kSearchTimer) - unpluggedAt, 3) << "three ticks of its timer at most";
    EXPECT_EQ(d.lines().last(), "> QUOREL Lumio LCD device is disconnected");
}

} // namespace download_command_test

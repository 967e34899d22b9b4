#pragma once
// What the download dialog tests share: a project with its output folders,
// a fake sysfs tree of module disks, the library file the dialog looks for,
// the library double, and a dialog hook that records message boxes, output
// lines and the rows of the result box.
#include "fw/files/WholeFolder.h"
#include "app/core/CCorvaneApp.h"
#include "build/CDownloadWorker.h"
#include "build/dialogs/CDlgDownloadStatusBox.h"
#include "build/dialogs/CDlgUsb.h"
#include "fw/sys/DiskSearch.h"
#include "fw/sys/ProgramFolder.h"
#include "fw/ui/DialogHook.h"

#include "FakeDownloadLibrary.h"
#include "FakeSysfs.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <memory>

namespace downloadtest {

// One download dialog test's world. Module disks are plugged into the fake
// sysfs tree; downloads write to `disk`.
struct DownloadWorld {
    testsupport::TempFolder dir;
    testsupport::FakeSysfs sys{dir};
    CProjectManager& p = theApp.m_projectManager;
    std::shared_ptr<FakeDisk> disk = std::make_shared<FakeDisk>();
    fw::DiskAccessError openError = fw::DiskAccessError::None; // set: opening the disk fails so
    QStringList lines, boxes;
    struct Box {
        int rows, downloadOk, verifyOk;
    };
    std::vector<Box> resultBoxes;
    std::function<int(const fw::DialogRequest&)> answer; // message box answers; none: IDOK

    DownloadWorld()
    {
        theApp.m_Multilingual.SetLanguage(0);
        theApp.m_editorState.m_nLanguage = 0;
        p.m_strLocation = dir.path();
        p.m_strWorkFolderName = "Demo_0.tmp";
        p.m_strProjectName = "Demo";
        p.m_config.m_strDeviceModel = "LM320x240-02"; // a 14 MiB disk
        p.m_nRotation = 0;
        QDir().mkpath(p.GetProjectDir() + "Output/Font");
        QDir().mkpath(p.GetProjectDir() + "Output/KDRV");
        fw::WriteWholeFolderManifest(p.GetProjectDir() + "Output", {"IMG"});
        QDir().mkpath(dir.path() + "bin");
        fw::SetProgramFolder(dir.path() + "bin/");
        testsupport::writeFile(CDlgUsb::LibraryPath(), "not loaded: the tests hand the worker a double");
        fw::SetSysfsRoot(sys.root());
        theApp.SetOutputSink([this](const QString& line) { lines << line; });
        fw::SetDialogHook([this](const fw::DialogRequest& r) {
            fw::DialogAnswer a;
            if (r.kind == fw::DialogKind::MessageBox) {
                boxes << r.text;
                a.result = answer ? answer(r) : IDOK;
            } else if (r.kind == fw::DialogKind::Modal) {
                if (auto* box = dynamic_cast<CDlgDownloadStatusBox*>(r.dialog))
                    resultBoxes.push_back({box->m_nRows, box->m_bDownloadOk, box->m_bVerifyRowOk});
                a.result = IDOK;
            }
            return a;
        });
        CDlgUsb::SetDownloadJobHook([this](CDownloadJob& job) {
            std::shared_ptr<FakeDisk> d = disk;
            job.loadLibrary = [d](const QString&) { return std::make_unique<FakeLibrary>(d); };
            const fw::DiskAccessError error = openError;
            job.openDisk = [error](IDownloadLibrary& library, char letter, fw::DiskAccessError& e) -> void* {
                e = error;
                return error == fw::DiskAccessError::None ? library.OpenUdisk(letter) : nullptr;
            };
            job.sleep = [](int) {};
        });
    }
    ~DownloadWorld()
    {
        CDlgUsb::SetDownloadJobHook({});
        fw::SetDialogHook({});
        theApp.SetOutputSink({});
        fw::SetSysfsRoot(QString());
        fw::SetProgramFolder(QString());
        p.Reset();
    }

    bool plugModule(const QString& name, const QString& model = "Lumio_LCD       ")
    {
        return sys.plug({.name = name, .model = model});
    }

    // Lets the user-interface thread serve the worker until its final
    // status is out, then has the dialog's timer take it.
    static bool finish(CDlgUsb& dlg, int timeoutMs = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!(dlg.Worker() && dlg.m_state.m_bFinished) && clock.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!dlg.Worker() || !dlg.m_state.m_bFinished)
            return false;
        dlg.Worker()->Wait();
        QCoreApplication::processEvents();
        dlg.OnTimer(CDlgUsb::kSearchTimer);
        return true;
    }
};

} // namespace downloadtest

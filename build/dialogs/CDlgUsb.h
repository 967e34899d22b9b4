#pragma once
// The download dialog: the connected modules (removable USB disks whose
// vendor is "QUOREL"), the Start button with the Verify box, the progress of
// the download worker and its result. The main window creates it hidden,
// starts its 500 ms timer and asks it to search; while shown and idle it
// searches again every third tick and hides when the module is gone.
//
// The worker (CDownloadWorker) runs on its own thread and shares the status
// fields of m_state with the dialog: it writes them, the dialog's timer
// reads them. Whatever else the worker needs of the dialog (the selected
// entry, the label, a question to the user) goes through the calls marked
// "any thread".
#include "build/CDownloadWorker.h"
#include "fw/ui/WindowMessage.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

class CDlgUsb : public QDialog, public fw::CMessageTarget {
public:
    explicit CDlgUsb(QWidget* parent = nullptr);
    ~CDlgUsb() override;

    // The dialog's window as a hidden, modeless child of `mainWindow`,
    // centred over it.
    bool CreateHidden(QWidget* mainWindow);
    // Sets the caption and the control texts from the UI text table in the
    // language in force.
    void ApplyLanguage();

    // Gives the input focus to the Start Download button.
    void FocusStartButton();
    // A download is running: the dialog cannot be closed.
    bool IsBusy() const { return m_state.m_nDownloadState == 3; }

    // Enters the ready state and searches for the module; shows the dialog
    // with the list of modules when there is one, otherwise prints "ERROR:
    // QUOREL Lumio LCD device not found!" and stays hidden. The main window
    // starts timer 1 (kSearchTimer, 500 ms) before it calls this. 0.
    int SearchAndShow();
    // The module disks: their number (`countOnly`), or with `countOnly`
    // false the list refilled and 0.
    int SearchDevices(bool countOnly);
    // With a module found: the list refilled, the connected line printed,
    // the dialog shown with its bar at 0. Otherwise only the list refilled.
    void ShowIfConnected();
    // Start Download (and Enter): starts the worker for the selected module.
    void OnStartDownload();
    // Timer 1: the re-search on every third tick, the progress and, once
    // the status is final, the result line and box.
    void OnTimer(UINT timerId);
    // The busy state: inputs disabled, "Downloading...", progress and status 0.
    void EnterBusy();
    // Inputs enabled again; after a failure the bar is emptied.
    void ResetUi(bool failed);
    void OnSelChange();
    // Closing (button, Escape, or the timer when the module is gone): refused
    // with a message box while busy; otherwise timer 1 stops and the dialog
    // hides.
    void OnClose();

    // The text of a download status: 100 succeeded, 1001 to 1010 failures,
    // any other value "(Code 10001)Unknown Error".
    static QString GetStatusText(int status);
    // The entry of a module disk: "QUOREL " + the first 9 characters of the
    // product + " [ /dev/sdX ]".
    static QString EntryText(const QString& product, const QString& devicePath);
    // The device path of an entry ("/dev/sdb"), empty when it has none.
    static QString DevicePathOfEntry(const QString& text);
    // The disk-image size in MiB of the open project's model; 250 for a
    // model the table does not know.
    static int ModelDiskSizeMB();
    // The library the download loads, in the program's library folder.
    static QString LibraryPath();

    // ---- For the worker: any thread ----
    // The text of the entry selected at this moment, empty when none is.
    QString SelectedEntryText();
    // Label 1238 reads "Verify progress".
    void ShowVerifyLabel();
    // A message box owned by the dialog, with the product name as caption;
    // the button chosen (IDOK, IDCANCEL, ...), IDCANCEL when the dialog is
    // gone. The worker waits for the answer.
    int AskUser(const QString& text, UINT type);

    // Tests adjust the job of a download (its library, disk and clock)
    // before its worker starts; the program sets none.
    using JobHook = std::function<void(CDownloadJob& job)>;
    static void SetDownloadJobHook(JobHook hook);
    // The worker of the last download, null before the first (tests wait
    // for it).
    CDownloadWorker* Worker() const { return m_worker.get(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static constexpr UINT kSearchTimer = 1;
    static constexpr int kSearchTimerMs = 500;

    // ---- Shared with the worker ----
    // m_nDownloadState: 1 idle after a result, 2 ready, 3 busy; m_nStatus:
    // 0-100 progress or a final code; m_bRunning: a worker runs or its
    // result is not yet shown; m_bVerifyOk: the read-back matched.
    CDownloadState m_state;
    int m_nDiskSizeMB = 250; // image size for the next download
    int m_bVerify = 0;       // the Verify box

    // ---- The dialog's own ----
    int m_bFound = 0;  // the last search found a module
    int m_nTick = 0;   // ticks since the last re-search
    int m_nSel = -1;   // the selected entry
    QString m_strSelText; // the entry the user picked last
    int m_bSyncClock = 0; // the Sync Clock box; nothing reads it

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override { OnClose(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Escape and Enter on a key-down, consumed; other events pass.
    bool PreTranslateMessage(QEvent* event);
    void setProgress(int value);
    void showResultBox(int rows, bool downloadOk, bool verifyOk);
    void startWorker();
    void printOutput(const QString& text);

    QGroupBox* m_wndDevices;
    QListWidget* m_wndList;
    QGroupBox* m_wndDownload;
    QGroupBox* m_wndCom;
    QCheckBox* m_wndRestart;
    QCheckBox* m_wndSyncClock;
    QCheckBox* m_wndVerify;
    QPushButton* m_wndStart;
    QLabel* m_wndProgressLabel;
    QProgressBar* m_wndProgress;
    bool m_bVerifyLabel = false; // label 1238 shows the read-back
    std::unique_ptr<CDownloadWorker> m_worker;
};

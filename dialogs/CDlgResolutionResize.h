#pragma once
// "Project Resolution Resize": a copy of the open project for another of
// the module's 24 screen sizes, written by a worker into a new folder while
// the dialog shows its progress; the open project stays as it is.
#include "dialogs/CResolutionConverter.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class CDlgResolutionResize : public QDialog {
public:
    struct ScreenSize {
        const char* text;
        int width, height, rotation;
    };
    static constexpr int kScreenSizeCount = 24;
    static const ScreenSize kScreenSizes[kScreenSizeCount];

    // Entry 2 (320 x 240) selected, the name "<project>@320x240", the output
    // path the folder that holds the project's working folder.
    explicit CDlgResolutionResize(QWidget* parent = nullptr);
    ~CDlgResolutionResize() override;

    void OnSelChangeSize(int index);
    void OnBrowse();
    // Resize, or Cancel while converting.
    void OnResize();
    void EnableInputs(bool enable);
    bool IsConverting() const { return m_bConverting.load(); }
    // Waits, handling events, until a running conversion has shown its result.
    void WaitForResult();

    QComboBox* SizeList() const { return m_cbSize; }
    QLineEdit* NameEdit() const { return m_wndName; }
    QLineEdit* OutputEdit() const { return m_wndOutput; }
    QPushButton* ResizeButton() const { return m_wndResize; }
    QProgressBar* Progress() const { return m_wndProgress; }
    QLabel* ResultLabel() const { return m_wndResult; }
    // The last conversion's failure reason; empty after a success or a cancel.
    const QString& LastError() const { return m_strError; }

    QString m_strNewName;
    QString m_strOutputPath;
    QString m_strTargetDir;
    int m_nNewWidth = 320, m_nNewHeight = 240, m_nNewRotation = 0;
    int m_nOldWidth = 0, m_nOldHeight = 0;
    float m_fScaleX = 1.0f, m_fScaleY = 1.0f;
    // Pictures resampled at once by the worker; 0 for one per core.
    int m_nThreads = 0;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showResult(bool success, const QString& error);
    void exchangeFromControls();
    void exchangeToControls();
    bool refuseWhileConverting();

    QComboBox* m_cbSize;
    QLineEdit* m_wndName;
    QLineEdit* m_wndOutput;
    QPushButton* m_wndBrowse;
    QPushButton* m_wndResize;
    QProgressBar* m_wndProgress;
    QLabel* m_wndMark;
    QLabel* m_wndResult;
    std::atomic<bool> m_bConverting{false};
    std::atomic<bool> m_bWorkerRunning{false};
    std::thread m_worker;
    QString m_strError;
    // What the running conversion leaves out, said once it is done.
    QStringList m_notCarried;
};

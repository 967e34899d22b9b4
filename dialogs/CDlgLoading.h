#pragma once
// The folder-copy progress box: a modal box without caption or buttons
// reading "Loading...", whose bar counts the files that have arrived in the
// destination against those of the source, and which closes itself once all
// are there. The copy itself runs elsewhere.
#include <QDialog>
#include <QString>

class QProgressBar;

class CDlgLoading : public QDialog {
public:
    explicit CDlgLoading(QWidget* parent = nullptr);

    // 1 when both are folders and the source holds more than ten files
    // (then the box is worth running), else 0.
    int InitCopyProgress(const QString& source, const QString& destination);
    // The files below the folder, at any depth, without those of subfolders
    // named "Output".
    static int CountFiles(const QString& folder);

    // Sets the bar's range and starts polling the destination.
    void OnInitDialog();
    // One poll: the bar shows the files found; all there closes with OK.
    void OnTimer();

    int GetTotal() const { return m_nTotal; }
    int GetCopied() const { return m_nCopied; }
    QProgressBar* ProgressBar() const { return m_wndProgress; }

    // The box cannot be cancelled from the keyboard.
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_nTotal = 0;
    int m_nCopied = 0;
    int m_nTimer = 0;
    QString m_strDestination;
    QProgressBar* m_wndProgress;
};

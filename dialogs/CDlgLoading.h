#pragma once
// The folder-copy progress box: a modal box without caption or buttons
// reading "Loading..." (in the user's language), whose bar counts the files that have arrived in the
// destination against those of the source, and which closes itself once all
// are there. The copy itself runs elsewhere.
#include <QDialog>
#include <QString>

#include <functional>

class QProgressBar;

class CDlgLoading : public QDialog {
public:
    explicit CDlgLoading(QWidget* parent = nullptr);

    // The box of long work on the window's thread (fw::LongWork), reading
    // `title`; its bar is busy unless the work counts.
    static CDlgLoading* ForWork(QWidget* parent, const QString& title);

    // 1 when both are folders and the source holds more than ten files
    // (then the box is worth running), else 0.
    int InitCopyProgress(const QString& source, const QString& destination);
    // The files below the folder, at any depth, without those of subfolders
    // named "Output".
    static int CountFiles(const QString& folder);

    // Sets the bar's range and starts polling the destination.
    void OnInitDialog();
    // One poll: the bar shows the files found; all there, or the copy over
    // (EndWhen), closes with OK.
    void OnTimer();
    // The box also ends at a poll that finds `copyOver` true: the copy has
    // ended, however it ended, and no more files will come.
    void EndWhen(std::function<bool()> copyOver) { m_copyOver = std::move(copyOver); }
    // The files arrived are those `copied` says (the copy counts them as
    // it goes) rather than those a walk of the destination finds; the box
    // then ends only when the copy is over (EndWhen).
    void CountWith(std::function<int()> copied) { m_copied = std::move(copied); }

    // Whether the box has been on the screen: false where it was answered
    // without showing (no screen, or a hook's answer).
    bool WasShown() const { return m_bShown; }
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
    bool m_bShown = false;
    QString m_strDestination;
    QProgressBar* m_wndProgress;
    std::function<bool()> m_copyOver;
    std::function<int()> m_copied;
};

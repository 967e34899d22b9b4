#include "dialogs/CDlgLoading.h"

#include "app/core/TextTable.h"
#include "fw/base/WorkPoint.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPollMs = 50;

} // namespace

CDlgLoading::CDlgLoading(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_wndProgress(new QProgressBar(this))
{
    setModal(true);
    const QString title = UiTexts().Output(OutputText::CopyProgressTitle);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("LoadingTitle"));
    layout->addWidget(label);
    layout->addWidget(m_wndProgress);
}

CDlgLoading* CDlgLoading::ForWork(QWidget* parent, const QString& title)
{
    auto* box = new CDlgLoading(parent);
    box->setWindowTitle(title);
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("LoadingTitle")))
        label->setText(title);
    box->m_wndProgress->setRange(0, 0);
    return box;
}

int CDlgLoading::CountFiles(const QString& folder)
{
    int count = 0;
    // One entry at a time, so that long work serves its window between two.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        fw::WorkPoint();
        const QFileInfo entry = it.nextFileInfo();
        if (entry.isDir() && !entry.isSymLink()) {
            if (entry.fileName() != QLatin1String("Output"))
                count += CountFiles(entry.filePath());
        } else {
            ++count;
        }
    }
    return count;
}

int CDlgLoading::InitCopyProgress(const QString& source, const QString& destination)
{
    if (!QFileInfo(source).isDir() || !QFileInfo(destination).isDir())
        return 0;
    m_nTotal = CountFiles(source);
    if (m_nTotal <= 10)
        return 0;
    m_strDestination = destination;
    return 1;
}

void CDlgLoading::OnInitDialog()
{
    // Polled even where the destination is gone (an open that failed): the
    // box then ends once the copy is over.
    if (m_strDestination.isEmpty() || m_nTimer != 0)
        return;
    // The original set the range through a 16-bit message.
    m_wndProgress->setRange(0, m_nTotal & 0xFFFF);
    m_nTimer = startTimer(kPollMs);
}

void CDlgLoading::OnTimer()
{
    m_nCopied = m_copied ? m_copied() : CountFiles(m_strDestination);
    m_wndProgress->setValue(std::min(m_nCopied, m_wndProgress->maximum()));
    // A copy that counts for itself has begun its last file when the count
    // is full, and ends when it says so.
    const bool allThere = m_nCopied >= m_nTotal && !m_copied;
    if (!allThere && !(m_copyOver && m_copyOver()))
        return;
    if (m_nTimer != 0) {
        killTimer(m_nTimer);
        m_nTimer = 0;
    }
    done(QDialog::Accepted);
}

void CDlgLoading::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_bShown = true;
    OnInitDialog();
}

void CDlgLoading::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nTimer)
        OnTimer();
    else
        QDialog::timerEvent(event);
}

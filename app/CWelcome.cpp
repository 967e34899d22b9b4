/*
 * Runs the welcome page and keeps the recent projects in a fixed table of records, m_history,
 * which LoadHistory and SaveHistory exchange with the file. The page does not open projects
 * itself: it closes and posts a message to the main window. OnInitDialog has to run before the
 * page is shown, as the constructor leaves list and texts empty. AddToHistory works without it,
 * since it loads the table on its own.
 */
#include "app/CWelcome.h"

#include "app/core/CCorvaneApp.h"
#include "fw/ui/DialogHook.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtEndian>

namespace {

// Placeholder row for an empty history; OnOpen recognises it by this text.
const QString kNoEntry = QStringLiteral("None");

} // namespace

CWelcome::CWelcome(QWidget* parent)
    : QDialog(parent),
      m_wndHistory(new QListWidget(this)),
      m_wndNewProject(new QPushButton(this)),
      m_wndOpenProject(new QPushButton(this)),
      m_wndOpen(new QPushButton(this)),
      m_wndCancel(new QPushButton(this)),
      m_wndHistoryGroup(new QGroupBox(this))
{
    setObjectName(QStringLiteral("Welcome437"));
    m_wndHistory->setObjectName(QStringLiteral("History1035"));
    m_wndHistory->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_wndHistory->installEventFilter(this);
    for (QPushButton* big : {m_wndNewProject, m_wndOpenProject})
        big->setMinimumSize(166, 60);

    auto* top = new QHBoxLayout;
    top->addWidget(m_wndNewProject);
    top->addStretch(1);
    top->addWidget(m_wndOpenProject);
    auto* group = new QVBoxLayout(m_wndHistoryGroup);
    group->addWidget(m_wndHistory);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_wndOpen);
    bottom->addWidget(m_wndCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_wndHistoryGroup, 1);
    layout->addLayout(bottom);
    resize(420, 320);

    connect(m_wndOpen, &QPushButton::clicked, this, [this] { OnOpen(); });
    connect(m_wndHistory, &QListWidget::itemDoubleClicked, this, [this] { OnOpen(); });
    connect(m_wndCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_wndNewProject, &QPushButton::clicked, this, [this] { OnNewProject(); });
    connect(m_wndOpenProject, &QPushButton::clicked, this, [this] { OnOpenProject(); });
}

QString CWelcome::HistoryFilePath() { return CCorvaneApp::GetUserFolder() + QStringLiteral("History.log"); }

QString CWelcome::RecordText(int index) const
{
    if (index < 0 || index >= kRecordCount)
        return {};
    // Records lie one after another without gaps: record 2 starts at unit 2 * 536 = 1072.
    const char16_t* record = m_history.data() + index * kRecordUnits;
    // A record is written with its terminating zero: one without it is read
    // as the writer writes it, at most kRecordUnits - 1 units.
    int length = 0;
    while (length < kRecordUnits - 1 && record[length] != 0)
        ++length;
    return QString(reinterpret_cast<const QChar*>(record), length);
}

// Clears the whole record first, so that nothing of a longer old path remains behind a shorter new
// one. At most 535 units are copied, which leaves the closing zero in place.
void CWelcome::setRecord(std::array<char16_t, kRecordCount * kRecordUnits>& table, int index, const QString& text)
{
    char16_t* record = table.data() + index * kRecordUnits;
    std::fill(record, record + kRecordUnits, char16_t(0));
    const qsizetype n = std::min<qsizetype>(text.size(), kRecordUnits - 1);
    for (qsizetype i = 0; i < n; ++i)
        record[i] = text[i].unicode();
}

void CWelcome::LoadHistory()
{
    QFile file(HistoryFilePath());
    if (!file.exists() || !file.open(QIODevice::ReadWrite) || file.size() < kFileSize)
        return;
    const QByteArray bytes = file.read(kFileSize);
    // The size was checked before, but the read can still deliver less; the table is changed only
    // once all the bytes are there.
    if (bytes.size() < kFileSize)
        return;
    // Each unit takes two bytes, low byte first, whatever the byte order of the machine;
    // SaveHistory writes them the same way.
    for (int i = 0; i < kRecordCount * kRecordUnits; ++i)
        m_history[static_cast<size_t>(i)] = qFromLittleEndian<char16_t>(bytes.constData() + 2 * i);
}

void CWelcome::SaveHistory()
{
    QByteArray bytes(kFileSize, '\0');
    for (int i = 0; i < kRecordCount * kRecordUnits; ++i)
        qToLittleEndian<char16_t>(m_history[static_cast<size_t>(i)], bytes.data() + 2 * i);
    // One that cannot be written is said, and the history there kept whole.
    theApp.WriteUserFile(HistoryFilePath(), bytes);
}

void CWelcome::AddToHistory(const QString& path)
{
    // A path of 535 units still fits with its closing zero; one of 536 is refused.
    if (!QFileInfo::exists(path) || path.size() >= kRecordUnits)
        return;
    // Reads the file again, so that entries written by another object of this class since are not
    // overwritten with an older table.
    LoadHistory();
    // A second table is needed because RecordText still reads the old records from m_history while
    // the new order is built.
    std::array<char16_t, kRecordCount * kRecordUnits> table{};
    setRecord(table, 0, path);
    int next = 1;
    // With A, B, C stored, adding C gives C, A, B: the old copy is skipped and what stood before
    // it moves down by one. When the path is new, records 0 to 18 move to 1 to 19 and the old
    // record 19 drops out.
    for (int i = 0; i < kRecordCount && next < kRecordCount; ++i) {
        const QString text = RecordText(i);
        if (text != path)
            setRecord(table, next++, text);
    }
    m_history = table;
    SaveHistory();
}

void CWelcome::RemoveFromHistory(const QString& path)
{
    for (int i = 0; i < kRecordCount; ++i) {
        if (RecordText(i) == path) {
            // The record is emptied and the later ones do not move up; OnInitDialog skips the gap
            // when it fills the list.
            setRecord(m_history, i, QString());
            break;
        }
    }
    SaveHistory();
}

void CWelcome::OnInitDialog()
{
    LoadHistory();
    m_wndHistory->clear();
    for (int i = 0; i < kRecordCount; ++i) {
        const QString text = RecordText(i);
        if (!text.isEmpty())
            m_wndHistory->addItem(text);
    }
    if (m_wndHistory->count() == 0)
        m_wndHistory->addItem(kNoEntry);
    m_wndHistory->setCurrentRow(0);

    const CMultilingual& texts = theApp.m_Multilingual;
    setWindowTitle(texts.Dialog(160));
    m_wndHistoryGroup->setTitle(texts.Dialog(162));
    m_wndOpen->setText(texts.Dialog(163));
    m_wndCancel->setText(texts.Dialog(8));
    // The two big buttons carry pictures in the original; here they carry
    // the toolbar's names of the two commands.
    m_wndNewProject->setText(texts.Toolbar(ToolbarText::NewProject));
    m_wndOpenProject->setText(texts.Toolbar(ToolbarText::OpenProject));
}

void CWelcome::OnOpen()
{
    QListWidgetItem* item = m_wndHistory->currentItem();
    if (!item)
        return;
    const QString text = item->text();
    if (QFileInfo::exists(text)) {
        // The message carries no path, so it is stored in theApp before the message is posted.
        theApp.m_strProjectPath = text;
        reject();
        theApp.PostMainWindowMessage(WM_OPEN_PROJECT_PATH);
        return;
    }
    if (text == kNoEntry)
        return;
    fw::MessageBox(this, theApp.m_Multilingual.Dialog(205));
    RemoveFromHistory(text);
    // Deleting a QListWidgetItem also takes its row out of the list. Once the last row is gone
    // there is no current item, and OnOpen returns at its first test.
    delete item;
}

void CWelcome::OnNewProject()
{
    reject();
    theApp.PostMainWindowMessage(WM_WELCOME_COMMAND, kNewProjectCommand, 0);
}

void CWelcome::OnOpenProject()
{
    reject();
    theApp.PostMainWindowMessage(WM_WELCOME_COMMAND, kOpenProjectCommand, 0);
}

bool CWelcome::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_wndHistory && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnOpen();
            // The key is consumed, as it could otherwise reach the dialog, where Enter clicks a
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The buttons close the page with reject, so the result does not tell which was pressed; the
// choice travels in the posted message.
int RunWelcomePage(QWidget* parent)
{
    CWelcome welcome(parent);
    welcome.OnInitDialog();
    return fw::DoModal(welcome);
}

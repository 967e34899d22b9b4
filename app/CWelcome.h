#pragma once
// The welcome page (new project, open project, or one of the last 20
// projects) and the owner of the recent-project history "History.log"
// in the user's folder. The project commands make objects of this class that
// are never shown, only to add a project to the history.
//
// "History.log" is exactly 20 records of 536 UTF-16 code units (21440
// bytes, no header): a project file path, zero-ended and zero-padded,
// record 0 the most recent. A record whose first unit is zero is empty;
// empty records keep their places.
#include "fw/ui/Messages.h"

#include <QDialog>
#include <QString>

#include <array>

class QGroupBox;
class QListWidget;
class QPushButton;

class CWelcome : public QDialog {
public:
    static constexpr int kRecordCount = 20;
    static constexpr int kRecordUnits = 536;
    static constexpr int kFileSize = kRecordCount * kRecordUnits * 2;
    // The requests its two big buttons send the main window
    // (WM_WELCOME_COMMAND).
    static constexpr UINT kOpenProjectCommand = 1226;
    static constexpr UINT kNewProjectCommand = 1290;

    explicit CWelcome(QWidget* parent = nullptr);

    // Puts the path first in the history file, dropping any other copy of
    // it; nothing when no file exists at the path, or when the path does not
    // fit a record (a shortened path would name another file).
    void AddToHistory(const QString& path);
    // Empties the first record holding the path (as the table stands, not
    // read again) and writes the file.
    void RemoveFromHistory(const QString& path);
    // Reads the file when it is at least 21440 bytes; else the table stays.
    void LoadHistory();
    // Writes the table; a file that cannot be written is left silently.
    void SaveHistory();
    // The text of one record (empty for an empty one), at most 535 units.
    QString RecordText(int index) const;
    static QString HistoryFilePath();

    // Fills the list from the history ("None" when it is empty), selects
    // the first entry and sets the texts of the language in force.
    void OnInitDialog();
    // Opens the selected entry: an existing file is handed to the main
    // window (WM_OPEN_PROJECT_PATH) and the page closes; a gone one is
    // reported and removed from the list and the file.
    void OnOpen();
    // Close the page and ask the main window for New Project or Open
    // Project.
    void OnNewProject();
    void OnOpenProject();

    QListWidget* HistoryList() const { return m_wndHistory; }
    QPushButton* NewProjectButton() const { return m_wndNewProject; }
    QPushButton* OpenProjectButton() const { return m_wndOpenProject; }
    QPushButton* OpenButton() const { return m_wndOpen; }

protected:
    // Enter while the list has the focus opens the selected entry.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setRecord(std::array<char16_t, kRecordCount * kRecordUnits>& table, int index, const QString& text);

    QListWidget* m_wndHistory;
    QPushButton* m_wndNewProject;
    QPushButton* m_wndOpenProject;
    QPushButton* m_wndOpen;
    QPushButton* m_wndCancel;
    QGroupBox* m_wndHistoryGroup;
    std::array<char16_t, kRecordCount * kRecordUnits> m_history{};
};

// Runs the welcome page modally (through the dialog hook); its buttons post
// their requests to the main window.
int RunWelcomePage(QWidget* parent);

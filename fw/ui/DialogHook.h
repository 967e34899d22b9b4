#pragma once
// Message boxes, file and folder dialogs and modal dialogs all go through
// one hook. Tests install a hook that answers them, so no test ever waits
// for a user; without a hook the real dialogs are shown.
#include "fw/ui/Messages.h"

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

// Buttons and icons of a message box, and its answers (the framework's
// numbers, which callers compare against).
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

namespace fw {

enum class DialogKind { MessageBox, OpenFile, OpenFiles, SaveFile, Folder, Modal, ShellOpen };

struct DialogRequest {
    DialogKind kind = DialogKind::MessageBox;
    QString caption;
    QString text;        // message box text
    UINT type = MB_OK;   // message box buttons and icon
    QString filter;      // file dialogs: "Text (*.txt)|*.txt||"
    QString defaultExt;  // file dialogs: ".csv"
    QString initialPath; // file and folder dialogs; the path ShellOpen opens
    QDialog* dialog = nullptr; // modal dialogs
};

struct DialogAnswer {
    int result = IDCANCEL; // message box button, or a modal dialog's result
    QString path;          // file and folder dialogs: empty when cancelled
    QStringList paths;     // the multiple-selection open dialog, in order
};

using DialogHook = std::function<DialogAnswer(const DialogRequest&)>;

// Installs the hook; an empty one restores the real dialogs.
void SetDialogHook(DialogHook hook);

// The button chosen (IDOK, IDCANCEL, IDYES, IDNO).
int MessageBox(QWidget* parent, const QString& text, const QString& caption = QString(), UINT type = MB_OK);
// The chosen path, empty when cancelled. `filter` is in the
// "description|pattern|...||" form.
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& initialPath = QString());
// The chosen paths of a multiple-selection open dialog, in the order
// chosen; empty when cancelled.
QStringList GetOpenFileNames(QWidget* parent, const QString& caption, const QString& filter,
                             const QString& initialPath = QString());
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& defaultExt, const QString& initialPath = QString());
QString BrowseForFolder(QWidget* parent, const QString& caption, const QString& initialPath = QString());
// Runs the dialog modally and returns its result.
int DoModal(QDialog& dialog);
// Opens a file or folder with the program the desktop associates with it;
// true when that program was started (with a hook: when it answers IDOK).
bool ShellOpen(const QString& path);

// "Text (*.txt)|*.txt;*.log|All|*.*||" as a Qt name filter list
// ("Text (*.txt) (*.txt *.log);;All (*.*)").
QString QtFilterFromPairs(const QString& filter);

} // namespace fw

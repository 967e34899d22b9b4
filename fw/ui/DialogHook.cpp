/*
 * Sends each question to the user down one of two paths. The public functions describe the
 * question in a DialogRequest; with a hook installed, or on the offscreen platform, ask gives the
 * answer, and otherwise the real Qt dialog runs. The hook is one shared object for the whole
 * program, looked up anew on each call, so a change takes effect from the next dialog on.
 */
#include "fw/ui/DialogHook.h"

#include "fw/ui/LongWork.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

namespace fw {

namespace {

// Built on first use, so a hook can be installed even during static initialisation.
DialogHook& hook()
{
    static DialogHook h;
    return h;
}

// Without a hook and without a screen nobody can answer: the dialog is
// cancelled instead of waiting for ever.
bool headless() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

// Reached without a hook only when headless. The default answer then stands for a cancel:
// IDCANCEL, an empty path and no paths.
DialogAnswer ask(const DialogRequest& request)
{
    if (hook())
        return hook()(request);
    qWarning("dialog \"%s\" cancelled: no one can answer it", qUtf8Printable(request.caption + request.text));
    return DialogAnswer{};
}

DialogRequest requestOf(DialogKind kind, const QString& caption, const QString& initialPath = QString())
{
    DialogRequest request;
    request.kind = kind;
    request.caption = caption;
    request.initialPath = initialPath;
    return request;
}

} // namespace

void SetDialogHook(DialogHook h) { hook() = std::move(h); }

int MessageBox(QWidget* parent, const QString& text, const QString& caption, UINT type)
{
    // Lives until the function returns, so it spans the hook's answer as well as the real box.
    const LongWork::Aside asking;
    DialogRequest request = requestOf(DialogKind::MessageBox, caption);
    request.text = text;
    request.type = type;
    if (hook() || headless())
        return ask(request).result;

    QMessageBox box(parent);
    box.setWindowTitle(caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption);
    box.setText(text);
    // The type packs two choices: the high four bits of the low byte pick the icon, the low four
    // the buttons. 0x34 gives 0x30, a warning icon, and 0x4, Yes and No.
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (type & 0xF) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    // Cancel lands here, and so does a box closed without a button. A box with only OK has no
    // other answer to give, so it reports IDOK.
    default: return (type & 0xF) == MB_OK ? IDOK : IDCANCEL;
    }
}

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& initialPath)
{
    const LongWork::Aside asking;
    DialogRequest request = requestOf(DialogKind::OpenFile, caption, initialPath);
    request.filter = filter;
    if (hook() || headless())
        return ask(request).path;
    return QFileDialog::getOpenFileName(parent, caption, initialPath, QtFilterFromPairs(filter));
}

QStringList GetOpenFileNames(QWidget* parent, const QString& caption, const QString& filter,
                             const QString& initialPath)
{
    const LongWork::Aside asking;
    DialogRequest request = requestOf(DialogKind::OpenFiles, caption, initialPath);
    request.filter = filter;
    if (hook() || headless())
        return ask(request).paths;
    return QFileDialog::getOpenFileNames(parent, caption, initialPath, QtFilterFromPairs(filter));
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& defaultExt,
                        const QString& initialPath)
{
    const LongWork::Aside asking;
    DialogRequest request = requestOf(DialogKind::SaveFile, caption, initialPath);
    request.filter = filter;
    request.defaultExt = defaultExt;
    if (hook() || headless())
        return ask(request).path;
    QFileDialog dialog(parent, caption, initialPath, QtFilterFromPairs(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is handed over without its dot: ".csv" becomes "csv". Qt adds it to a file name
    // entered without one.
    QString ext = defaultExt;
    if (ext.startsWith('.'))
        ext.remove(0, 1);
    dialog.setDefaultSuffix(ext);
    // The empty check guards first(), which must not be called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

bool ShellOpen(const QString& path)
{
    // The path travels in initialPath, and only IDOK from the hook counts as opened.
    if (hook() || headless())
        return ask(requestOf(DialogKind::ShellOpen, QString(), path)).result == IDOK;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString BrowseForFolder(QWidget* parent, const QString& caption, const QString& initialPath)
{
    const LongWork::Aside asking;
    if (hook() || headless())
        return ask(requestOf(DialogKind::Folder, caption, initialPath)).path;
    return QFileDialog::getExistingDirectory(parent, caption, initialPath);
}

// Compare the result with IDOK, which equals QDialog::Accepted. A rejected real dialog gives 0,
// while a request no one answers gives IDCANCEL, which is 2.
int DoModal(QDialog& dialog)
{
    const LongWork::Aside asking;
    DialogRequest request = requestOf(DialogKind::Modal, dialog.windowTitle());
    // The hook gets the live dialog, so it can set its controls before answering, and the caller
    // reads them afterwards as if a user had.
    request.dialog = &dialog;
    if (hook() || headless())
        return ask(request).result;
    return dialog.exec();
}

QString QtFilterFromPairs(const QString& filter)
{
    const QStringList parts = filter.split('|');
    QStringList out;
    // Takes description and pattern in pairs. "Text|*.txt;*.log||" splits into "Text",
    // "*.txt;*.log" and two empty parts; the empty pair ends the list, giving "Text (*.txt
    // *.log)". A last part without a partner is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            break;
        QString patterns = parts[i + 1];
        // Qt separates the patterns of one filter with spaces.
        patterns.replace(';', ' ');
        out << parts[i] + QStringLiteral(" (") + patterns + ')';
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace fw

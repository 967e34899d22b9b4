#pragma once
// The download dialog, created hidden by the main window. So far it is an
// empty window with its caption; its device list, progress and the
// download itself come with the download to the module.
#include <QDialog>

class CDlgUsb : public QDialog {
public:
    explicit CDlgUsb(QWidget* parent = nullptr);

    // Creates the dialog's window as a hidden child of `mainWindow`.
    bool CreateHidden(QWidget* mainWindow);
    // Sets the caption (and, once the dialog has them, its controls' texts)
    // from the UI text table in the language in force.
    void ApplyLanguage();
};

#pragma once
// The download dialog, created hidden by the main window. So far it is an
// empty window; its device list, progress and the download itself come
// with the download to the module.
#include <QDialog>

class CDlgUsb : public QDialog {
public:
    explicit CDlgUsb(QWidget* parent = nullptr);

    // Creates the dialog's window as a hidden child of `mainWindow`.
    bool CreateHidden(QWidget* mainWindow);
    // Relabels the dialog's controls from the UI text table.
    void ApplyLanguage();
};

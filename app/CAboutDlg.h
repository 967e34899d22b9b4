#pragma once
// Help > About: the program's name, version and where it comes from.
#include <QDialog>

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

#pragma once
// The "New Project" dialog: the project name, the folder the project folder
// is made in, the screen size with its orientation and the module model.
// OK leaves the name (1 to 64 characters), the location (without a trailing
// "/"), width, height and rotation in the members and has stored the model
// in the project configuration; the dialog makes no file of the project.
//
// "editor.ini" in the user's folder holds the folder last used: its whole
// content is one folder path (UTF-8) followed by one zero byte.
#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgCreateProject : public QDialog {
public:
    // Fills the lists, selects entry 14 (800 x 480) and takes the location
    // from "editor.ini" (or the documents folder).
    explicit CDlgCreateProject(QWidget* parent = nullptr);

    // The 24 screen-size entries.
    static constexpr int kScreenSizeCount = 24;

    // Applies the screen-size entry: size, rotation and the models offered.
    void OnCbnSelendokScreenSize(int index);
    void FillDeviceModelList(int width, int height, int rotation);
    void OnBnClickedBrowse();
    // The checks of Ok; closes with OK when they pass.
    void OnBnClickedOk();

    // The folder "editor.ini" names when it is an existing folder, else an
    // empty text.
    static QString ReadLastLocation();
    // Writes "editor.ini"; a file that cannot be written is left silently.
    static void WriteLastLocation(const QString& folder);

    QLineEdit* NameEdit() const { return m_wndName; }
    QComboBox* ScreenSizeList() const { return m_cbScreenSize; }
    QComboBox* DeviceModelList() const { return m_cbDeviceModel; }

    QString m_strProjectName;
    QString m_strLocation;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nRotation = 0;

private:
    void relabelControls();
    void exchangeFromControls();
    void exchangeToControls();

    QLineEdit* m_wndName;
    QLineEdit* m_wndLocation;
    QPushButton* m_wndBrowse;
    QComboBox* m_cbScreenSize;
    QComboBox* m_cbDeviceModel;
    QLabel* m_wndWidth;
    QLabel* m_wndHeight;
    QPushButton* m_wndOk;
    QPushButton* m_wndCancel;
    QList<QLabel*> m_labels;
    QList<QGroupBox*> m_groups;
};

#pragma once
// The "USB Device" dialog: the connected modules that show themselves as
// USB disks, refreshed every 2 seconds, and the chosen module's disk opened
// in the file manager. Its serial-port panel is shown and does nothing.
#include "fw/ui/WindowMessage.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

class CSerialPort : public QDialog, public fw::CMessageTarget {
public:
    explicit CSerialPort(QWidget* parent = nullptr);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Disables the disk buttons, hides the bar and the status label,
    // refreshes the list, starts the 2000 ms timer and fills the combo
    // boxes. Runs when the dialog is first shown.
    void OnInitDialog();
    // Lists every removable USB disk whose vendor starts with "QUOREL" and
    // product with "Lumio KXM TFT" as product + "( /dev/sdX )", and selects
    // the entry picked last when it is still there.
    void RefreshList();
    // Opens the selected module's mounted disk in the file manager.
    void OnOpenDisk();
    // Only reads the selection.
    void OnClearDisk();
    // Shows and hides the status label and the bar in turn; copies nothing.
    void OnCopyToDisk();
    void OnCloseButton();
    void OnSelChange();

    // The device path of a list entry's text ("/dev/sdb" of
    // "Lumio KXM TFT( /dev/sdb )"), empty when it has none.
    static QString DevicePathOfEntry(const QString& text);

    int m_nSel = -1;
    QString m_strSelText;
    QString m_strStatus; // the text of label 1091

    // The copy button's flag: set when the program starts, kept across
    // openings of the dialog.
    static int s_bCopyFlag;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override { OnCloseButton(); }

private:
    void enableDiskButtons(bool enable);

    QListWidget* m_wndList;
    QProgressBar* m_wndProgress;
    QComboBox* m_wndPort;
    QComboBox* m_wndBaud;
    QComboBox* m_wndDataBits;
    QComboBox* m_wndStopBits;
    QComboBox* m_wndParity;
    QLabel* m_wndPortState;
    QLabel* m_wndStatus;
    QCheckBox* m_wndClearFirst;
    QPushButton* m_wndOpenDisk;
    QPushButton* m_wndClearDisk;
    QPushButton* m_wndCopyToDisk;
    QPushButton* m_wndDecryptDisk;
    bool m_bInitDone = false;
};

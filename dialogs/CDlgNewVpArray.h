#pragma once
// The new-array dialog: a run of up to 100 consecutive pages or VPs, each
// named after the array name and a two-digit number.
//  - Page mode (6): the array name, the number of the first element, the
//    size and the first page identifier. Ok refuses an empty name and a
//    first page identifier that is taken or beyond 999 with a message and
//    stays open.
//  - VP modes (1 strings, 2 32-bit, 5 16-bit numbers): the name ("ARRAY"),
//    the first number (0 to 99), the size (1 to 100, 10 at first; number +
//    size never above 100) and the first address, in the VP form (six hex
//    digits) or, in display mode 1, the area form (four hex digits of the
//    word offset). The dialog suggests the first free run of the size and
//    suggests again on every size change; Ok checks the address against the
//    area's rules and refuses a run that meets a used address or leaves the
//    area.
#include <QDialog>
#include <QList>

#include <functional>

class QLineEdit;
class QSpinBox;

class CDlgNewVpArray : public QDialog {
public:
    static constexpr int kModeString = 1;
    static constexpr int kModeNumber32 = 2;
    static constexpr int kModeNumber16 = 5;
    static constexpr int kModePages = 6;
    static constexpr int kMaxSize = 100;

    // Page mode; `isPageIdFree` answers whether a page identifier is free.
    CDlgNewVpArray(int mode, std::function<bool(int)> isPageIdFree, QWidget* parent = nullptr);
    // A VP mode; `usedAddresses` are the addresses of the kind in use.
    CDlgNewVpArray(int mode, QList<int> usedAddresses, QWidget* parent = nullptr);

    void showEvent(QShowEvent* event) override;
    void OnOk();

    // VP modes: the first address of the first free run of the size.
    int FindFreeRun() const;
    // Sets m_nFirstAddress to FindFreeRun and shows it.
    void SuggestFirstAddress();
    // True when no entry of the run is used and its last lies in the area.
    bool IsRunFree(int first, int size) const;

    QLineEdit* NameEdit() const { return m_wndName; }
    QSpinBox* FirstNumberSpin() const { return m_wndFirstNumber; }
    QSpinBox* SizeSpin() const { return m_wndSize; }
    QSpinBox* FirstIdSpin() const { return m_wndFirstId; }
    QLineEdit* FirstAddressEdit() const { return m_wndFirstAddress; }

    int m_nMode;
    QString m_strName;
    int m_nFirstNumber = 0;
    int m_nSize = 1;
    int m_nFirstId = 0;        // page mode
    int m_nFirstAddress = 0;   // VP modes: the first byte address
    QString m_strFirstAddress; // VP modes: its text in the edit

private:
    bool isVpMode() const { return m_nMode != kModePages; }
    bool areaForm() const;
    void build();
    void onOkPages();
    void onOkVp();
    void onFirstNumberChanged(int value);
    void onSizeChanged(int value);
    void onFirstAddressEdited(const QString& text);

    std::function<bool(int)> m_isPageIdFree;
    QList<int> m_usedAddresses; // sorted ascending
    QLineEdit* m_wndName;
    QSpinBox* m_wndFirstNumber;
    QSpinBox* m_wndSize;
    QSpinBox* m_wndFirstId;
    QLineEdit* m_wndFirstAddress;
    bool m_bShown = false;
};

#pragma once
// The new-array dialog: a run of up to 100 consecutive pages or VPs, each
// named after the array name and a two-digit number: the name ("ARRAY"),
// the first number (0 to 99), the size (1 to 100, 10 at first; number +
// size never above 100) and the first page (four decimal digits) or first
// address, in the VP form (six hex digits) or, in display mode 1, the area
// form (four hex digits of the word offset). The dialog suggests the first
// free run of the size and suggests again on every size change; Ok checks
// the address against the area's rules, and refuses a run that meets a
// used page or address or leaves the area (page 999 the last), so that the
// run is made without gaps.
//  - Page mode (6): the used page numbers.
//  - VP modes (1 strings, 2 32-bit, 5 16-bit numbers): the used addresses.
#include <QDialog>
#include <QList>

class QLineEdit;
class QSpinBox;

class CDlgNewVpArray : public QDialog {
public:
    static constexpr int kModeString = 1;
    static constexpr int kModeNumber32 = 2;
    static constexpr int kModeNumber16 = 5;
    static constexpr int kModePages = 6;
    static constexpr int kMaxSize = 100;

    // `used`: the page numbers (page mode) or the addresses of the kind
    // (VP modes) in use.
    CDlgNewVpArray(int mode, QList<int> used, QWidget* parent = nullptr);

    void showEvent(QShowEvent* event) override;
    void OnOk();

    // The first page or address of the first free run of the size.
    int FindFreeRun() const;
    // Sets m_nFirstAddress to FindFreeRun and shows it.
    void SuggestFirstAddress();
    // True when no entry of the run is used and its last lies in the area.
    bool IsRunFree(int first, int size) const;

    QLineEdit* NameEdit() const { return m_wndName; }
    QSpinBox* FirstNumberSpin() const { return m_wndFirstNumber; }
    QSpinBox* SizeSpin() const { return m_wndSize; }
    QLineEdit* FirstAddressEdit() const { return m_wndFirstAddress; }

    int m_nMode;
    QString m_strName;
    int m_nFirstNumber = 0;
    int m_nSize = 1;
    int m_nFirstAddress = 0;   // the first page, or the first byte address
    QString m_strFirstAddress; // its text in the edit

private:
    // The run's area: its first value, its step and its last value.
    struct Area {
        int base, step, last;
    };
    bool isVpMode() const { return m_nMode != kModePages; }
    bool areaForm() const;
    bool areaOf(Area* area) const;
    void build();
    void onOkPages();
    void onOkVp();
    void onFirstNumberChanged(int value);
    void onSizeChanged(int value);
    void onFirstAddressEdited(const QString& text);

    QList<int> m_usedAddresses; // sorted ascending
    QLineEdit* m_wndName;
    QSpinBox* m_wndFirstNumber;
    QSpinBox* m_wndSize;
    QLineEdit* m_wndFirstAddress;
    bool m_bShown = false;
};

#pragma once
// The new-array dialog in its page mode (mode 6): the array name, the
// number of the first element, the size (1 to 100) and the first page
// identifier. Ok refuses an empty name and a first page identifier that is
// taken or beyond 999 with a message and stays open. The VP modes come
// with the VP commands.
#include <QDialog>

#include <functional>

class QLineEdit;
class QSpinBox;

class CDlgNewVpArray : public QDialog {
public:
    static constexpr int kModePages = 6;
    static constexpr int kMaxSize = 100;

    // `isPageIdFree` answers whether a page identifier is free.
    CDlgNewVpArray(int mode, std::function<bool(int)> isPageIdFree, QWidget* parent = nullptr);

    void showEvent(QShowEvent* event) override;
    void OnOk();

    QLineEdit* NameEdit() const { return m_wndName; }
    QSpinBox* FirstNumberSpin() const { return m_wndFirstNumber; }
    QSpinBox* SizeSpin() const { return m_wndSize; }
    QSpinBox* FirstIdSpin() const { return m_wndFirstId; }

    int m_nMode;
    QString m_strName;
    int m_nFirstNumber = 0;
    int m_nSize = 1;
    int m_nFirstId = 0;

private:
    std::function<bool(int)> m_isPageIdFree;
    QLineEdit* m_wndName;
    QSpinBox* m_wndFirstNumber;
    QSpinBox* m_wndSize;
    QSpinBox* m_wndFirstId;
};

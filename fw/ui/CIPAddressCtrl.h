#pragma once
// An IPv4 address control: four fields of 0 to 255 between dots. A field
// takes digits only; a value above 255, of any length, becomes 255 with a
// box that says so; a third digit moves on to the next field, and so does
// a dot typed in a field that holds a number (not one only shown selected
// on entering it). A blank field counts as 0.
#include <QWidget>

#include <array>
#include <cstdint>

class QLineEdit;

namespace fw {

class CIPAddressCtrl : public QWidget {
public:
    explicit CIPAddressCtrl(QWidget* parent = nullptr);

    // The address in host order, the first field its top byte.
    void SetAddress(uint32_t address);
    uint32_t GetAddress() const;

    QLineEdit* Field(int index) const { return m_fields[static_cast<size_t>(index)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEdited(int index);

    std::array<QLineEdit*, 4> m_fields{};
};

} // namespace fw

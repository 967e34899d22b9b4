#pragma once
// A spin box into which a whole number of any length may be typed or
// pasted. A plain spin box drops the key that takes its text past the range
// and keeps the digits before it (150 typed into 1 to 100 leaves 15); this
// one keeps every digit while the edit goes on and brings a number beyond
// the range to the nearer end when the edit ends, so that the box shows
// the value it then holds.
#include <QSpinBox>

namespace fw {

class CWholeSpinBox : public QSpinBox {
public:
    explicit CWholeSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

private:
    // The text less the prefix and the suffix, trimmed.
    QString bareText(const QString& text) const;
};

} // namespace fw

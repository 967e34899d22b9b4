#pragma once
// A spin box into which a whole number of any length may be typed or
// pasted. A plain spin box drops the key that takes its text past the range
// and keeps the digits before it (150 typed into 1 to 100 leaves 15); this
// one keeps every key while the edit goes on and, when the edit ends, brings
// a number beyond the range to the nearer end, so that the box shows the
// value it then holds. Decimal digits of any script (full-width "１２３",
// Arabic-Indic "١٢٣") are the digits they are; a text that is no whole
// number ("1e3", "0x10", "4 2") is refused whole when the edit ends: the box
// keeps and shows its value, and the number refusal teller says so with the
// range.
#include "fw/text/TypedText.h"

#include <QSpinBox>

namespace fw {

class CWholeSpinBox : public QSpinBox {
public:
    explicit CWholeSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

protected:
    int valueFromText(const QString& text) const override;

private:
    // The text less the prefix and the suffix, trimmed.
    QString bareText(const QString& text) const;

    // The value before the edit began: a refused text goes back to it, not
    // to the value the digits typed before its other keys gave.
    int m_nBeforeEdit = 0;
};

} // namespace fw

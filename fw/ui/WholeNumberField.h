#pragma once
// The line edits of the dialogs that take a whole number (a port, an
// identifier, an interval, a count). A field takes decimal digits of any
// script as they are typed, pasted or committed by an input method, and
// shows them as ASCII digits ("５６７８" is 5678); spaces and a line end
// around a pasted number are dropped. Any other text, typed or pasted, is
// refused whole: the field keeps what it held, and the number refusal
// teller says so with the range the field takes, once for a run of refused
// keys. What the number may be within that range is the dialog's own rule.
#include <QValidator>

class QLineEdit;

namespace fw {

class CWholeNumberValidator : public QValidator {
public:
    // The range is the one the refusal names.
    CWholeNumberValidator(int min, int max, QObject* parent);

    void SetRange(int min, int max);
    State validate(QString& text, int& pos) const override;

protected:
    // The text as the field shows it: AsciiDigits.
    virtual QString Plain(const QString& text) const;
    // Whether the field takes the plain text: digits only, or none.
    virtual bool Takes(const QString& plain) const;
    // Tells of a text refused whole: the number refusal teller, with the
    // range.
    virtual void TellRefused(const QString& typed) const;

private:
    int m_min;
    int m_max;
    // A refusal has been said and no edit was taken since.
    mutable bool m_bTold = false;
};

// Makes `edit` a field of whole numbers from `min` to `max` (again: a
// field that is one already takes the new range).
void TakeWholeNumbers(QLineEdit* edit, int min, int max);

// The number the field holds; false when it holds none (it is empty).
bool ReadWholeNumber(const QLineEdit* edit, qlonglong* value);

// Makes `edit` a field of a VP address in hexadecimal digits ("0010",
// "080010"; with `prefix`, after "0x" or "0X" too: "0x000400"). It takes
// hexadecimal digits as they are typed, pasted or committed by an input
// method, and shows them in ASCII ("０８００１Ａ" is 08001A); spaces and a
// line end around a pasted address are dropped. Any other text is refused
// whole: the field keeps what it held, and the hex refusal teller says so,
// once for a run of refused keys.
void TakeHexDigits(QLineEdit* edit, bool prefix = false);

} // namespace fw

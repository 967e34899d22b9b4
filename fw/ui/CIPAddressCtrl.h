#pragma once
// An IPv4 address control: four fields of 0 to 255 between dots. A field
// takes decimal digits of any script ("１９２", "١٩٢"), shown as ASCII
// digits; a value above 255, of any length, becomes 255 with a box that
// says so; a third digit of a number from 100 moves on to the next field,
// and so does a dot or a space typed in a field that holds a number (not
// one only shown selected on entering it). A key that would make a fourth
// digit ("0192", or "1000" after "100" moved on) or a fifth number (a dot
// after the last one, and its digits) is refused, the fields unchanged, and
// the number refusal teller says so once for a run of such keys, naming
// the number the key would have made. The full stops of input methods
// ("。", "．", "｡") and the comma of a keypad that types one for its
// decimal key are dots. An address pasted or committed whole by an input
// method ("192.168.0.7", spaces and a line end around it aside) fills the
// four fields; any other text that is no number is refused whole, the
// fields unchanged, and the number refusal teller says so once. A blank
// field counts as 0.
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

    // The text with the input methods' digits as ASCII digits and every
    // dot of theirs as ".", trimmed.
    static QString PlainAddressText(const QString& text);
    // Whether the text (PlainAddressText) is four numbers of 0 to 255
    // between dots; the address they give.
    static bool WholeAddress(const QString& text, uint32_t* address);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEdited(int index);
    // A key's text (or one character an input method commits) in field
    // `index`: true when the control took it (a dot or a space, which end
    // the field's number, or a key refused whole) and the field must not.
    bool onKeyText(int index, const QString& text);
    // A dot typed in field `index`.
    void onDot(int index);
    // Tells of a refused key, once for a run of them.
    void refuseKey(const QString& shown);
    // A text entered at once (a paste, an input method's commit): true when
    // it was a whole address and filled the fields.
    bool enterAddress(const QString& text);

    std::array<QLineEdit*, 4> m_fields{};
    // A key was refused and no other was taken since.
    bool m_bRefusing = false;
    // A dot or space ended the last field's number: its digits would make
    // a fifth number and are refused until another key or a click.
    bool m_bPastLast = false;
    // The field whose third digit moved the caret on to the next, while
    // nothing else was typed there: a digit typed next would be its fourth.
    // -1: none.
    int m_nMovedOnFrom = -1;
};

} // namespace fw

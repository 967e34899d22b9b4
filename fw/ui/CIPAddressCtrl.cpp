#include "fw/ui/CIPAddressCtrl.h"

#include "fw/base/LayerText.h"
#include "fw/text/TypedText.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/WholeNumberField.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace fw {

namespace {

// The characters that end a field's number as the dot does.
bool isDot(QChar c) { return c == u'.' || c == u',' || c == u'\u3002' || c == u'\uFF61'; }

bool allDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// What a field may hold while it is edited: digits of any number (a longer
// value, pasted or typed, is read whole and becomes 255 with a box, never
// cut to its first three digits), or a whole address, which the control
// spreads over its fields at once. Any other text is refused whole.
class FieldValidator : public CWholeNumberValidator {
public:
    explicit FieldValidator(QObject* parent) : CWholeNumberValidator(0, 255, parent) {}

protected:
    QString Plain(const QString& text) const override { return CIPAddressCtrl::PlainAddressText(text); }
    bool Takes(const QString& plain) const override
    {
        return allDigits(plain) || CIPAddressCtrl::WholeAddress(plain, nullptr);
    }
};

} // namespace

QString CIPAddressCtrl::PlainAddressText(const QString& text)
{
    QString plain = AsciiForms(text);
    for (QChar& c : plain)
        if (isDot(c))
            c = u'.';
    return plain.trimmed();
}

bool CIPAddressCtrl::WholeAddress(const QString& text, uint32_t* address)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    uint32_t value = 0;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3 || !allDigits(part) || part.toInt() > 255)
            return false;
        value = (value << 8) | static_cast<uint32_t>(part.toInt());
    }
    if (address)
        *address = value;
    return true;
}

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        auto* field = new QLineEdit(this);
        field->setValidator(new FieldValidator(field));
        field->setAlignment(Qt::AlignCenter);
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this, [this, i] { onEdited(i); });
        m_fields[static_cast<size_t>(i)] = field;
        layout->addWidget(field);
    }
    layout->addStretch(1);
    setFocusProxy(m_fields[0]);
}

void CIPAddressCtrl::SetAddress(uint32_t address)
{
    for (int i = 0; i < 4; ++i)
        m_fields[static_cast<size_t>(i)]->setText(QString::number((address >> (24 - 8 * i)) & 0xFF));
}

uint32_t CIPAddressCtrl::GetAddress() const
{
    uint32_t address = 0;
    for (const QLineEdit* field : m_fields)
        address = (address << 8) | static_cast<uint32_t>(std::min(field->text().toInt(), 255));
    return address;
}

bool CIPAddressCtrl::enterAddress(const QString& text)
{
    uint32_t address = 0;
    if (!WholeAddress(PlainAddressText(text), &address))
        return false;
    SetAddress(address);
    // The caret goes where typing the address would have left it.
    QLineEdit* last = m_fields[3];
    if (hasFocus() || std::any_of(m_fields.begin(), m_fields.end(), [](QLineEdit* f) { return f->hasFocus(); }))
        last->setFocus();
    last->deselect();
    last->setCursorPosition(static_cast<int>(last->text().size()));
    return true;
}

void CIPAddressCtrl::onEdited(int index)
{
    m_nMovedOnFrom = -1;
    QLineEdit* field = m_fields[static_cast<size_t>(index)];
    const QString typed = field->text();
    // A whole address the field let in (pasted from its menu or dropped).
    if (typed.contains(u'.')) {
        enterAddress(typed);
        return;
    }
    // Beyond what an int holds is above 255 too.
    bool number = false;
    const int value = typed.toInt(&number);
    if (!typed.isEmpty() && (!number || value > 255)) {
        // The field shows what it holds at once; the box says why.
        field->setText(QStringLiteral("255"));
        MessageBox(this, TextOf(LayerText::IpFieldOutOfRange, {typed}));
    }
    // Three digits of a number from 100 move on; "019" waits for the dot.
    // A digit typed next is a fourth one of this number, refused in the
    // next field (onKeyText), never the start of that field's number.
    const QString held = field->text();
    if (held.size() == 3 && held[0] != u'0' && field->cursorPosition() == 3 && index < 3) {
        QLineEdit* next = m_fields[static_cast<size_t>(index + 1)];
        next->setFocus();
        next->selectAll();
        m_nMovedOnFrom = index;
    }
}

void CIPAddressCtrl::refuseKey(const QString& shown)
{
    if (!m_bRefusing)
        TellNumberRefused(shown, 0, 255);
    m_bRefusing = true;
}

bool CIPAddressCtrl::onKeyText(int index, const QString& text)
{
    QLineEdit* field = m_fields[static_cast<size_t>(index)];
    const QString forms = AsciiForms(text);
    // A space between the numbers ends one as the dot does.
    if (forms == QLatin1String(" ") || PlainAddressText(forms) == QLatin1String(".")) {
        const qsizetype kept = field->text().size() - field->selectedText().size();
        if (index == 3 && kept > 0) {
            // A fifth number: refused, and so are its digits.
            QStringList numbers;
            for (const QLineEdit* f : m_fields)
                numbers << f->text();
            refuseKey(numbers.join(u'.') + u'.');
            m_bPastLast = true;
            return true;
        }
        m_bRefusing = false;
        m_nMovedOnFrom = -1;
        onDot(index);
        return true;
    }
    const QString digits = PlainAddressText(forms);
    if (digits.isEmpty() || !allDigits(digits))
        return false;
    if (m_bPastLast && index == 3) {
        refuseKey(QString());
        return true;
    }
    if (m_nMovedOnFrom >= 0 && m_nMovedOnFrom == index - 1) {
        // The field before moved on at its third digit: this is its fourth.
        refuseKey(m_fields[static_cast<size_t>(m_nMovedOnFrom)]->text() + digits);
        return true;
    }
    QString after = field->text();
    if (field->hasSelectedText()) {
        const int start = field->selectionStart();
        after.replace(start, field->selectedText().size(), digits);
    } else {
        after.insert(field->cursorPosition(), digits);
    }
    if (after.size() > 3) {
        refuseKey(after);
        return true;
    }
    m_bRefusing = false;
    m_nMovedOnFrom = -1;
    return false;
}

void CIPAddressCtrl::onDot(int index)
{
    // A dot ends the field's number: it moves on only from a field that
    // holds one. A field just entered by a full one before it shows its
    // old number selected, which the next key replaces: that counts as
    // empty, so "192.168.0.7" typed in one go gives itself, never a
    // skipped field. The dot is never typed in.
    QLineEdit* field = m_fields[static_cast<size_t>(index)];
    const qsizetype kept = field->text().size() - field->selectedText().size();
    if (kept > 0 && index < 3) {
        QLineEdit* next = m_fields[static_cast<size_t>(index + 1)];
        next->setFocus();
        next->selectAll();
    }
}

bool CIPAddressCtrl::eventFilter(QObject* watched, QEvent* event)
{
    const auto at = std::find(m_fields.begin(), m_fields.end(), watched);
    if (at == m_fields.end())
        return QWidget::eventFilter(watched, event);
    const int index = static_cast<int>(at - m_fields.begin());
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // An address pasted whole fills the fields, whatever the field
        // held; any other paste goes into the field.
        if (key->matches(QKeySequence::Paste)) {
            m_nMovedOnFrom = -1;
            return enterAddress(QGuiApplication::clipboard()->text());
        }
        if (key->text().size() == 1 && onKeyText(index, key->text()))
            return true;
        // Any other key (a caret move, a deletion) ends a run of refusals.
        if (key->text().size() != 1 || !key->text()[0].isPrint()) {
            m_bRefusing = m_bPastLast = false;
            m_nMovedOnFrom = -1;
        }
        break;
    }
    case QEvent::InputMethod: {
        auto* input = static_cast<QInputMethodEvent*>(event);
        const QString commit = input->commitString();
        if (commit.isEmpty())
            return false;
        // One character committed is a key of the input method's own (its
        // full-width digits and full stops); more are taken as a paste.
        const bool taken = commit.size() == 1 ? onKeyText(index, commit) : enterAddress(commit);
        if (!taken)
            return false;
        // What the input method still composes stays with the field.
        if (input->preeditString().isEmpty())
            return true;
        input->setCommitString(QString());
        return false;
    }
    case QEvent::FocusIn:
        // Entered otherwise than by moving on from the field before.
        if (index != m_nMovedOnFrom + 1)
            m_nMovedOnFrom = -1;
        m_bRefusing = m_bPastLast = false;
        break;
    case QEvent::FocusOut:
        if (index == m_nMovedOnFrom + 1)
            m_nMovedOnFrom = -1;
        break;
    case QEvent::MouseButtonPress:
        m_bRefusing = m_bPastLast = false;
        m_nMovedOnFrom = -1;
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace fw

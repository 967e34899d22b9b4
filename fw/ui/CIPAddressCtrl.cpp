#include "fw/ui/CIPAddressCtrl.h"

#include "fw/base/LayerText.h"
#include "fw/ui/DialogHook.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace fw {

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Digits of any number: a longer value, pasted or typed, is read whole
    // and becomes 255 with a box, never cut to its first three digits.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        auto* field = new QLineEdit(this);
        field->setValidator(digits);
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

void CIPAddressCtrl::onEdited(int index)
{
    QLineEdit* field = m_fields[static_cast<size_t>(index)];
    const QString typed = field->text();
    // Beyond what an int holds is above 255 too.
    bool number = false;
    const int value = typed.toInt(&number);
    if (!typed.isEmpty() && (!number || value > 255)) {
        // The field shows what it holds at once; the box says why.
        field->setText(QStringLiteral("255"));
        MessageBox(this, TextOf(LayerText::IpFieldOutOfRange, {typed}));
    }
    if (field->text().size() == 3 && field->cursorPosition() == 3 && index < 3) {
        QLineEdit* next = m_fields[static_cast<size_t>(index + 1)];
        next->setFocus();
        next->selectAll();
    }
}

bool CIPAddressCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        for (int i = 0; i < 4; ++i) {
            QLineEdit* field = m_fields[static_cast<size_t>(i)];
            if (watched != field || key->text() != QLatin1String("."))
                continue;
            // A dot ends the field's number: it moves on only from a field
            // that holds one. A field just entered by a full one before it
            // shows its old number selected, which the next key replaces:
            // that counts as empty, so "192.168.0.7" typed in one go gives
            // itself, never a skipped field. The dot is never typed in.
            const qsizetype kept = field->text().size() - field->selectedText().size();
            if (kept > 0 && i < 3) {
                QLineEdit* next = m_fields[static_cast<size_t>(i + 1)];
                next->setFocus();
                next->selectAll();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace fw

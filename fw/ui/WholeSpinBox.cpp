#include "fw/ui/WholeSpinBox.h"

#include <QLineEdit>

#include <algorithm>

namespace fw {

CWholeSpinBox::CWholeSpinBox(QWidget* parent) : QSpinBox(parent)
{
    m_nBeforeEdit = value();
    // A value set by code, or the one an ended edit left, is where the next
    // edit begins; one that typing gives while the edit goes on is not.
    connect(this, &QSpinBox::valueChanged, this, [this](int v) {
        if (!lineEdit()->isModified())
            m_nBeforeEdit = v;
    });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { m_nBeforeEdit = value(); });
}

QString CWholeSpinBox::bareText(const QString& text) const
{
    QStringView bare(text);
    if (!prefix().isEmpty() && bare.startsWith(prefix()))
        bare = bare.mid(prefix().size());
    if (!suffix().isEmpty() && bare.endsWith(suffix()))
        bare.chop(suffix().size());
    return bare.trimmed().toString();
}

QValidator::State CWholeSpinBox::validate(QString& text, int& pos) const
{
    if (displayIntegerBase() != 10)
        return QSpinBox::validate(text, pos);
    const QString bare = bareText(text);
    qlonglong n = 0;
    if (WholeNumber(bare, &n))
        return n >= minimum() && n <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    // Beyond the range, or no number yet: the edit may not have ended, and
    // no key is dropped (what is no number when it ends is refused whole).
    return QValidator::Intermediate;
}

int CWholeSpinBox::valueFromText(const QString& text) const
{
    qlonglong n = 0;
    if (displayIntegerBase() == 10 && WholeNumber(bareText(text), &n))
        return static_cast<int>(std::clamp<qlonglong>(n, minimum(), maximum()));
    return QSpinBox::valueFromText(text);
}

void CWholeSpinBox::fixup(QString& text) const
{
    if (displayIntegerBase() != 10) {
        QSpinBox::fixup(text);
        return;
    }
    const QString bare = bareText(text);
    qlonglong n = 0;
    if (!WholeNumber(bare, &n)) {
        // Refused whole: the box shows the value it keeps.
        if (!bare.isEmpty())
            TellNumberRefused(bare, minimum(), maximum());
        n = m_nBeforeEdit;
    }
    text = prefix() + QString::number(std::clamp<qlonglong>(n, minimum(), maximum())) + suffix();
}

} // namespace fw

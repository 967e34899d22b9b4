#include "fw/ui/WholeSpinBox.h"

#include "fw/ui/PropertyGridView.h"

#include <algorithm>

namespace fw {

CWholeSpinBox::CWholeSpinBox(QWidget* parent) : QSpinBox(parent) {}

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
    const QValidator::State state = QSpinBox::validate(text, pos);
    qlonglong n = 0;
    // Beyond the range is not yet wrong: the edit may not have ended.
    if (state == QValidator::Invalid && displayIntegerBase() == 10 && WholeNumber(bareText(text), &n))
        return QValidator::Intermediate;
    return state;
}

void CWholeSpinBox::fixup(QString& text) const
{
    qlonglong n = 0;
    if (displayIntegerBase() == 10 && WholeNumber(bareText(text), &n)) {
        text = prefix() + QString::number(std::clamp<qlonglong>(n, minimum(), maximum())) + suffix();
        return;
    }
    QSpinBox::fixup(text);
}

} // namespace fw

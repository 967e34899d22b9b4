/*
 * Filters what a line edit takes, so that it holds only digits in their ASCII form. The base
 * validate() does the work for decimal and hexadecimal fields alike: it normalises the text with
 * Plain, asks Takes, and on a refusal calls TellRefused once per run. The range serves the refusal
 * message and is not checked here.
 */
#include "fw/ui/WholeNumberField.h"

#include "fw/text/TypedText.h"

#include <QLineEdit>

#include <algorithm>

namespace fw {

namespace {

// Changes only the three hooks; the caret handling and the once-only refusal stay in the base. The
// range is 0 to 0 because the hexadecimal refusal names none.
class HexDigitsValidator : public CWholeNumberValidator {
public:
    HexDigitsValidator(bool prefix, QObject* parent) : CWholeNumberValidator(0, 0, parent), m_bPrefix(prefix) {}

protected:
    QString Plain(const QString& text) const override { return AsciiForms(text).trimmed(); }
    bool Takes(const QString& plain) const override { return HexDigitsOf(plain, m_bPrefix); }
    void TellRefused(const QString& typed) const override { TellHexRefused(typed); }

private:
    bool m_bPrefix;
};

} // namespace

CWholeNumberValidator::CWholeNumberValidator(int min, int max, QObject* parent)
    : QValidator(parent), m_min(min), m_max(max)
{
}

void CWholeNumberValidator::SetRange(int min, int max)
{
    m_min = min;
    m_max = max;
}

QString CWholeNumberValidator::Plain(const QString& text) const { return AsciiDigits(text); }

bool CWholeNumberValidator::Takes(const QString& plain) const
{
    // True for an empty text as well, so the field can be cleared.
    return std::all_of(plain.begin(), plain.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void CWholeNumberValidator::TellRefused(const QString& typed) const { TellNumberRefused(typed, m_min, m_max); }

QValidator::State CWholeNumberValidator::validate(QString& text, int& pos) const
{
    const QString plain = Plain(text);
    if (!Takes(plain)) {
        // The edit is undone: the field keeps its number. Keys refused one
        // after the other ("abc" typed) are said once.
        if (!m_bTold)
            TellRefused(text.trimmed());
        m_bTold = true;
        return Invalid;
    }
    m_bTold = false;
    if (plain != text) {
        // The digits keep their places; blanks before the caret go.
        qsizetype blanks = 0;
        while (blanks < text.size() && blanks < pos && text[blanks].isSpace())
            ++blanks;
        // Counted on the old text, before it is replaced: "  5678" with the caret at 6 becomes
        // "5678" with the caret at 4.
        pos = static_cast<int>(std::clamp<qsizetype>(pos - blanks, 0, plain.size()));
        text = plain;
    }
    return Acceptable;
}

void TakeWholeNumbers(QLineEdit* edit, int min, int max)
{
    if (auto* own = dynamic_cast<CWholeNumberValidator*>(const_cast<QValidator*>(edit->validator())))
        own->SetRange(min, max);
    else
        edit->setValidator(new CWholeNumberValidator(min, max, edit));
}

bool ReadWholeNumber(const QLineEdit* edit, qlonglong* value) { return WholeNumber(edit->text(), value); }

void TakeHexDigits(QLineEdit* edit, bool prefix) { edit->setValidator(new HexDigitsValidator(prefix, edit)); }

} // namespace fw

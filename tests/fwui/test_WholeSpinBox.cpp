// A number typed or pasted into a dialog's spin box keeps every digit while
// the edit goes on; when the edit ends (Enter, or the focus leaving) a
// number beyond the range is brought to the nearer end and the box shows
// the value it holds. A plain spin box dropped the key that took the text
// past the range: 150 typed into 1 to 100 was kept as 15.
#include "fw/ui/WholeSpinBox.h"

#include "KeyboardSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace whole_spin_box_test {

TEST(WholeSpinBox, ATypedNumberKeepsEveryDigitAndEndsInsideTheRange)
{
    const struct {
        int min, max;
        const char* typed;
        bool paste;
        int held;
    } cases[] = {
        {1, 100, "150", false, 100},
        {1, 100, "150", true, 100},
        {1, 100, "99999999999999999999", true, 100},
        {1, 100, "0", false, 1},
        {-50, 50, "-70", false, -50},
        {0, 7, "12", false, 7},
        {0, 99999, "123456", false, 99999},
        {1, 100, "42", false, 42},
    };
    for (bool enter : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 to %2, %3%4, %5")
                             .arg(c.min)
                             .arg(c.max)
                             .arg(QLatin1String(c.typed), c.paste ? QStringLiteral(" pasted") : QString(),
                                  enter ? QStringLiteral("Enter") : QStringLiteral("focus out"))
                             .toStdString());
            fw::CWholeSpinBox spin;
            spin.setRange(c.min, c.max);
            spin.setValue(c.min);
            spin.show();
            QLineEdit* line = spin.findChild<QLineEdit*>();
            ASSERT_NE(line, nullptr);
            testsupport::enterText(line, QLatin1String(c.typed), c.paste, &spin);
            EXPECT_EQ(spin.text(), QLatin1String(c.typed)) << "nothing typed is dropped";
            if (enter) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(&spin, &key);
            } else {
                QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
                QApplication::sendEvent(&spin, &out);
            }
            EXPECT_EQ(spin.value(), c.held);
            EXPECT_EQ(spin.text(), QString::number(c.held)) << "the box shows the value it holds";
        }
    }
}

// Text that is no number is kept out as before; the arrows keep to the
// range.
TEST(WholeSpinBox, LettersAreRefusedAndTheArrowsKeepToTheRange)
{
    fw::CWholeSpinBox spin;
    spin.setRange(1, 100);
    spin.setValue(5);
    spin.show();
    spin.findChild<QLineEdit*>()->selectAll();
    testsupport::typeKeys(&spin, QStringLiteral("ab"));
    EXPECT_EQ(spin.text(), QStringLiteral("5")) << "no letter is taken";
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(&spin, &out);
    EXPECT_EQ(spin.value(), 5);
    spin.setValue(100);
    spin.stepUp();
    EXPECT_EQ(spin.value(), 100);
}

} // namespace whole_spin_box_test

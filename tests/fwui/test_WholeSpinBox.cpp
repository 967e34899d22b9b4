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

namespace {

// The lines the refusal teller was given while a test runs.
QStringList g_told;
void tell(const QString& typed, int min, int max)
{
    g_told << QStringLiteral("%1 refused: %2 to %3").arg(typed).arg(min).arg(max);
}

struct TellerInstalled {
    TellerInstalled()
    {
        g_told.clear();
        fw::SetNumberRefusalTeller(&tell);
    }
    ~TellerInstalled()
    {
        fw::SetNumberRefusalTeller(nullptr);
        g_told.clear();
    }
};

} // namespace

// Numbers as people type them, key by key and pasted at once, however the
// edit ends: decimal digits of any script (full-width, Arabic-Indic) are
// the digits they are; any other text keeps every key while the edit goes
// on and is refused whole when it ends, told once with the box's range,
// the box keeping and showing its value.
TEST(WholeSpinBox, DigitsOfAnyScriptAreTakenAndAnyOtherTextIsRefusedWhole)
{
    TellerInstalled teller;
    const struct {
        QString typed;
        int held; // the value afterwards (it was 7)
        bool refused;
    } cases[] = {
        {QString::fromUtf8("１２３"), 123, false},
        {QString::fromUtf8("－５"), -5, false},
        {QString::fromUtf8("١٢٣"), 123, false},
        {QString::fromUtf8("1２3"), 123, false},
        {QString::fromUtf8("９９９９"), 200, false},
        {QString(10000, QLatin1Char('9')), 200, false},
        {QStringLiteral("1e3"), 7, true},
        {QStringLiteral("0x10"), 7, true},
        {QStringLiteral("4 2"), 7, true},
        {QStringLiteral("ab"), 7, true},
        {QString::fromUtf8("１２a"), 7, true},
    };
    for (bool paste : {false, true})
        for (bool enter : {true, false})
            for (const auto& c : cases) {
                SCOPED_TRACE(QStringLiteral("%1%2, %3")
                                 .arg(c.typed.left(12), paste ? QStringLiteral(" pasted") : QString(),
                                      enter ? QStringLiteral("Enter") : QStringLiteral("focus out"))
                                 .toStdString());
                fw::CWholeSpinBox spin;
                spin.setRange(-50, 200);
                spin.setValue(7);
                spin.show();
                QLineEdit* line = spin.findChild<QLineEdit*>();
                ASSERT_NE(line, nullptr);
                g_told.clear();
                testsupport::enterText(line, c.typed, paste, &spin);
                EXPECT_EQ(spin.text(), c.typed) << "no key is dropped";
                if (enter) {
                    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QApplication::sendEvent(&spin, &key);
                } else {
                    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
                    QApplication::sendEvent(&spin, &out);
                }
                EXPECT_EQ(spin.value(), c.held);
                EXPECT_EQ(spin.text(), QString::number(c.held)) << "the box shows the value it holds";
                EXPECT_EQ(g_told, c.refused ? QStringList{QStringLiteral("%1 refused: -50 to 200").arg(c.typed)}
                                            : QStringList{});
                // The edit ended: ending it again tells nothing more.
                QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
                QApplication::sendEvent(&spin, &out);
                EXPECT_EQ(g_told.size(), c.refused ? 1 : 0);
            }
}

// The arrows keep to the range.
TEST(WholeSpinBox, TheArrowsKeepToTheRange)
{
    fw::CWholeSpinBox spin;
    spin.setRange(1, 100);
    spin.setValue(100);
    spin.stepUp();
    EXPECT_EQ(spin.value(), 100);
    spin.setValue(1);
    spin.stepDown();
    EXPECT_EQ(spin.value(), 1);
}

} // namespace whole_spin_box_test

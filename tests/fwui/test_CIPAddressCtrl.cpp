// The IPv4 address control: the address in and out of its four fields,
// typing in a field, and the dot that moves on.
#include "fw/ui/CIPAddressCtrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace cip_address_ctrl_test {

namespace {

// Types the characters into the widget as key presses.
void type(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c == u'.' ? Qt::Key_Period : Qt::Key_A;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

} // namespace

TEST(CIPAddressCtrl, AddressGoesIntoTheFieldsAndBack)
{
    fw::CIPAddressCtrl ip;
    ip.SetAddress(0xC0A80007);
    EXPECT_EQ(ip.Field(0)->text(), "192");
    EXPECT_EQ(ip.Field(1)->text(), "168");
    EXPECT_EQ(ip.Field(2)->text(), "0");
    EXPECT_EQ(ip.Field(3)->text(), "7");
    EXPECT_EQ(ip.GetAddress(), 0xC0A80007u);
    ip.Field(1)->clear();
    EXPECT_EQ(ip.GetAddress(), 0xC0000007u) << "a blank field counts as 0";
}

TEST(CIPAddressCtrl, TypingTakesDigitsOnlyAndCapsAt255)
{
    fw::CIPAddressCtrl ip;
    ip.SetAddress(0);
    ip.Field(0)->clear();
    type(ip.Field(0), "3a9");
    EXPECT_EQ(ip.Field(0)->text(), "39");
    type(ip.Field(0), "7");
    EXPECT_EQ(ip.Field(0)->text(), "255");
    ip.Field(2)->clear();
    type(ip.Field(2), "12");
    type(ip.Field(2), ".");
    EXPECT_EQ(ip.Field(2)->text(), "12") << "the dot is no part of a field";
    EXPECT_EQ(ip.GetAddress(), 0xFF000C00u);
}

} // namespace cip_address_ctrl_test

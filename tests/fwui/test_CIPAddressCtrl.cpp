// The IPv4 address control: the address in and out of its four fields,
// typing in a field, a value above 255 that becomes 255 with a box, and
// the dot that moves on.
#include "fw/ui/CIPAddressCtrl.h"
#include "fw/ui/DialogHook.h"

#include "KeyboardSupport.h"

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

// Message boxes, by text, while it lives.
struct Boxes {
    QStringList texts;
    Boxes()
    {
        fw::SetDialogHook([this](const fw::DialogRequest& r) {
            if (r.kind == fw::DialogKind::MessageBox)
                texts << r.text;
            fw::DialogAnswer a;
            a.result = IDOK;
            return a;
        });
    }
    ~Boxes() { fw::SetDialogHook({}); }
};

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
    Boxes boxes;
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

// A value above 255, typed or pasted, of any length, shows 255 at once and
// a box says the value and the range: never the first three digits of a
// longer paste ("1234" as 123), never 255 in silence.
TEST(CIPAddressCtrl, AValueAbove255Becomes255WithABox)
{
    const struct {
        const char* entry;
        bool paste;
        const char* shown;
    } cases[] = {
        {"300", false, "255"}, {"1234", true, "255"}, {"99999999999", true, "255"},
        {"300", true, "255"},  {"255", true, "255"},  {"42", false, "42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entry << (c.paste ? " pasted" : ""));
        Boxes boxes;
        fw::CIPAddressCtrl ip;
        ip.SetAddress(0x01020304);
        QLineEdit* field = ip.Field(1);
        if (c.paste) {
            testsupport::pasteInto(field, QLatin1String(c.entry));
        } else {
            field->selectAll();
            type(field, QLatin1String(c.entry));
        }
        EXPECT_EQ(field->text(), QLatin1String(c.shown));
        EXPECT_EQ(ip.GetAddress(), 0x01000304u | (QByteArray(c.shown).toUInt() << 16));
        const bool refused = QByteArray(c.entry).size() > 3 || QByteArray(c.entry).toInt() > 255;
        EXPECT_EQ(boxes.texts, refused ? QStringList{QLatin1String(c.entry) + " is not a valid entry. Please specify "
                                                     "a value between 0 and 255 for this field."}
                                       : QStringList{});
        EXPECT_EQ(ip.Field(0)->text(), "1") << "the other fields keep their values";
        EXPECT_EQ(ip.Field(2)->text(), "3");
    }
}

} // namespace cip_address_ctrl_test

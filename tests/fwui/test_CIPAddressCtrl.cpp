// The IPv4 address control: the address in and out of its four fields,
// typing in a field, a value above 255 that becomes 255 with a box, and
// the dot that moves on.
#include "fw/ui/CIPAddressCtrl.h"
#include "fw/text/TypedText.h"
#include "fw/ui/DialogHook.h"

#include "KeyClicks.h"
#include "KeyboardSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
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

namespace {

// The refusals the number teller was given while it lives.
struct Told {
    static QStringList& lines()
    {
        static QStringList told;
        return told;
    }
    Told()
    {
        lines().clear();
        fw::SetNumberRefusalTeller([](const QString& typed, int min, int max) {
            lines() << QStringLiteral("%1 refused: %2 to %3").arg(typed).arg(min).arg(max);
        });
    }
    ~Told()
    {
        fw::SetNumberRefusalTeller(nullptr);
        lines().clear();
    }
};

using testsupport::Entry;

// The text entered into the control, beginning in its first field as Tab
// leaves it (its number selected); typed keys are clicked.
void enter(fw::CIPAddressCtrl& ip, const QString& text, Entry how)
{
    if (how != Entry::Typed)
        return testsupport::enterAs(ip.Field(0), text, how);
    ip.Field(0)->setFocus();
    ip.Field(0)->selectAll();
    testsupport::clickKeys(ip.Field(0), text);
}

} // namespace

// Addresses as people type and paste them: a Chinese input method's
// full-width digits and full stops, Arabic-Indic digits, the comma of a
// German keypad's decimal key, an address copied with spaces and its line
// end, an input method's commit of the whole address. Each gives the four
// numbers typed, in every field, without a line. Before, each was dropped
// or stored as another address (192.168.7.10, 172.162.255.1, 192.168.7.4).
// A text that is no address and no number, pasted, committed or typed, is
// refused whole: the four fields keep the address, and one line says so
// (one for a run of keys refused one after the other). Typed, a space
// between the numbers moves on as the dot does, and a key that would make
// a fifth number or a fourth digit is refused with one line, the fields
// unchanged by it (before, "192 168 0 7" gave 192.168.7.7, "1.2.3.4.5"
// 1.2.3.45 and "0192.168.0.7" 19.2.168.7, each without a word). A fourth
// digit typed after three that moved on is refused where it is typed, with
// a line naming the four digits, and never starts the next number (before,
// "1000.1.1.1" gave 100.0.1.1 with a line of a fifth number, "100.0.1.1.").
TEST(CIPAddressCtrl, AnAddressAsPeopleEnterItIsTheAddressTypedOrRefusedWithOneLine)
{
    const uint32_t before = 0x0A01010A;
    const struct {
        const char* text;
        Entry how;
        uint32_t address;
        const char* refused = nullptr; // the text the line names
    } cases[] = {
        {"192.168.0.7", Entry::Typed, 0xC0A80007},
        {"１９２．１６８．０．７", Entry::Typed, 0xC0A80007},
        {"١٩٢.١٦٨.٠.٧", Entry::Typed, 0xC0A80007},
        {"192。168。0。7", Entry::Typed, 0xC0A80007},
        {"172．16．254．1", Entry::Typed, 0xAC10FE01},
        {"192,168,0,7", Entry::Typed, 0xC0A80007},
        {"10｡1｡2｡30", Entry::Typed, 0x0A01021E},
        {"１９２。１６８。０。７", Entry::CommittedKeyByKey, 0xC0A80007},
        {"192.168.0.7", Entry::Pasted, 0xC0A80007},
        {" 192.168.0.7\n", Entry::Pasted, 0xC0A80007},
        {"\t172.16.254.1 \r\n", Entry::Pasted, 0xAC10FE01},
        {"１７２．１６．２５４．１", Entry::Pasted, 0xAC10FE01},
        {"192.168.0.7", Entry::Committed, 0xC0A80007},
        {"１９２。１６８。０。７", Entry::Committed, 0xC0A80007},
        {"255,255,255,0", Entry::Committed, 0xFFFFFF00},
        {"abc", Entry::Pasted, before, "abc"},
        {"abc", Entry::Committed, before, "abc"},
        {"abc", Entry::Typed, before, "a"},
        {"192.168.0", Entry::Pasted, before, "192.168.0"},
        {"192.168.0.7.1", Entry::Pasted, before, "192.168.0.7.1"},
        {"300.1.1.1", Entry::Pasted, before, "300.1.1.1"},
        {"192.168.0.x", Entry::Committed, before, "192.168.0.x"},
        {"192 168 0 7", Entry::Pasted, before, "192 168 0 7"},
        {"-1", Entry::Pasted, before, "-1"},
        {"192 168 0 7", Entry::Typed, 0xC0A80007},
        {"10 1 2 30", Entry::Typed, 0x0A01021E},
        {"１９２　１６８　０　７", Entry::CommittedKeyByKey, 0xC0A80007},
        {"1.2.3.4.5", Entry::Typed, 0x01020304, "1.2.3.4."},
        {"1 2 3 4 5", Entry::Typed, 0x01020304, "1.2.3.4."},
        {"1.2.3.4.56", Entry::Typed, 0x01020304, "1.2.3.4."},
        {"１．２．３．４．５", Entry::CommittedKeyByKey, 0x01020304, "1.2.3.4."},
        {"0192.168.0.7", Entry::Typed, 0x13A80007, "0192"},
        {"19.168.0.0077", Entry::Typed, 0x13A80007, "0077"},
        {"０１９２．１６８．０．７", Entry::CommittedKeyByKey, 0x13A80007, "0192"},
        {"1000.1.1.1", Entry::Typed, 0x64010101, "1000"},
        {"1000 1 1 1", Entry::Typed, 0x64010101, "1000"},
        {"10000.1.1.1", Entry::Typed, 0x64010101, "1000"},
        {"2550.1.2.3", Entry::Typed, 0xFF010203, "2550"},
        {"10.2000.3.4", Entry::Typed, 0x0AC80304, "2000"},
        {"192.168.1000.7", Entry::Typed, 0xC0A86407, "1000"},
        {"1.1.1.1000", Entry::Typed, 0x01010164, "1000"},
        {"１０００．１．１．１", Entry::CommittedKeyByKey, 0x64010101, "1000"},
        {"１０００。１。１。１", Entry::CommittedKeyByKey, 0x64010101, "1000"},
        {"100.200.30.4", Entry::Typed, 0x64C81E04},
        {"255 255 255 0", Entry::Typed, 0xFFFFFF00},
        {"1.2.3.4.5", Entry::Pasted, before, "1.2.3.4.5"},
        {"0192.168.0.7", Entry::Pasted, before, "0192.168.0.7"},
        {"192 168 0 7", Entry::Committed, before, "192 168 0 7"},
        {"1.2.3.4.5", Entry::Committed, before, "1.2.3.4.5"},
        {"0192.168.0.7", Entry::Committed, before, "0192.168.0.7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " entered as " << int(c.how));
        Boxes boxes;
        Told told;
        fw::CIPAddressCtrl ip;
        ip.SetAddress(before);
        enter(ip, QString::fromUtf8(c.text), c.how);
        EXPECT_EQ(ip.GetAddress(), c.address);
        for (int i = 0; i < 4; ++i) {
            // A leading zero typed stays as typed ("019").
            const QString shown = ip.Field(i)->text();
            EXPECT_EQ(shown.toInt(), (c.address >> (24 - 8 * i)) & 0xFF) << "field " << i;
            EXPECT_TRUE(QRegularExpression("^[0-9]{1,3}$").match(shown).hasMatch()) << "ASCII digits shown";
        }
        EXPECT_EQ(Told::lines(),
                  c.refused ? QStringList{QString::fromUtf8(c.refused) + " refused: 0 to 255"} : QStringList{});
        EXPECT_EQ(boxes.texts, QStringList{});
    }
}

// The Paste of a field's own menu (its paste slot, as the menu runs it)
// gives the same: a whole address fills the four fields, any other text is
// refused whole with one line.
TEST(CIPAddressCtrl, AnAddressPastedFromAFieldsMenuFillsTheFields)
{
    const struct {
        const char* clip;
        uint32_t address;
        QStringList lines;
    } cases[] = {
        {"１９２。１６８。０。７\n", 0xC0A80007, {}},
        {"42", 0x2A01010A, {}},
        {"gateway", 0x0A01010A, {"gateway refused: 0 to 255"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        Boxes boxes;
        Told told;
        fw::CIPAddressCtrl ip;
        ip.SetAddress(0x0A01010A);
        ip.Field(0)->selectAll();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clip));
        ip.Field(0)->paste();
        QGuiApplication::clipboard()->clear();
        EXPECT_EQ(ip.GetAddress(), c.address);
        EXPECT_EQ(Told::lines(), c.lines);
        EXPECT_EQ(boxes.texts, QStringList{});
    }
}

} // namespace cip_address_ctrl_test

// Dotted IPv4 texts to addresses and back.
#include "fw/sys/Ipv4Address.h"

#include <gtest/gtest.h>

namespace ipv4_address_test {

TEST(Ipv4Address, DottedDecimalConvertsAndFormatsBack)
{
    const struct {
        const char* text;
        uint32_t address;
    } cases[] = {
        {"10.1.1.10", 0x0A01010A},      {"192.168.0.7", 0xC0A80007}, {"255.255.255.0", 0xFFFFFF00},
        {"0.0.0.0", 0},                 {"255.255.255.255", 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t address = 1;
        ASSERT_TRUE(fw::ParseIpv4Address(QString::fromLatin1(c.text), &address));
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(fw::FormatIpv4Address(address), QString::fromLatin1(c.text));
    }
}

TEST(Ipv4Address, OtherTextsAreRefusedAndLeaveTheAddress)
{
    // The last text begins with a full-width digit one, which QChar::isDigit accepts; only ASCII
    // digits may pass.
    for (const QString& text : {QString(), QStringLiteral("abc"), QStringLiteral("1.2.3"), QStringLiteral("1.2.3.4.5"),
                                QStringLiteral("256.1.1.1"), QStringLiteral("1.2.3.-4"), QStringLiteral(" 1.2.3.4"),
                                QStringLiteral("1.2.3.4x"), QStringLiteral("0x1.2.3.4"), QStringLiteral("１.2.3.4")}) {
        SCOPED_TRACE(text.toStdString());
        // A recognisable start value reveals parts stored before the error was found.
        uint32_t address = 0x12345678;
        EXPECT_FALSE(fw::ParseIpv4Address(text, &address));
        EXPECT_EQ(address, 0x12345678u);
    }
}

} // namespace ipv4_address_test

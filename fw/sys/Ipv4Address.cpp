/*
 * Turns dotted IPv4 text into a host-order number and back.
 */
#include "fw/sys/Ipv4Address.h"

#include <arpa/inet.h>

namespace fw {

bool ParseIpv4Address(const QString& text, uint32_t* address)
{
    in_addr parsed{};
    if (inet_pton(AF_INET, text.toLatin1().constData(), &parsed) != 1)
        return false;
    *address = ntohl(parsed.s_addr);
    return true;
}

QString FormatIpv4Address(uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

} // namespace fw

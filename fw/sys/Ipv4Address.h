#pragma once
// Dotted IPv4 texts and 32-bit addresses, as the network settings keep
// them: the number in host order, its top byte the first part of the text.
#include <QString>

#include <cstdint>

namespace fw {

// The system's conversion of a dotted-decimal text ("192.168.0.7") to the
// address; false (and *address untouched) for any other text.
bool ParseIpv4Address(const QString& text, uint32_t* address);

// "%u.%u.%u.%u", the most significant byte first.
QString FormatIpv4Address(uint32_t address);

} // namespace fw

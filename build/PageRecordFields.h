#pragma once
// Field encodings and field groups the element records of the page builder
// share. Only the builder's own sources include this.
#include "build/CPageRecordBuilder.h"
#include "build/CompiledVpCheck.h"

#include "page/CPageElement.h"
#include "page/Color565.h"
#include "page/ResourceNames.h"

#include <cstdint>

namespace record {

// A VP field; the check of the element being built sees it.
inline uint32_t vp(const QString& address)
{
    CompiledVpCheck::Note(address);
    return uint32_t(HexIdFromName(address));
}
inline uint16_t rgb(uint32_t colour) { return ColorToRgb565(colour); }
inline uint16_t bgr(uint32_t colour) { return ColorToBgr565(colour); }
inline uint16_t flagOf(int16_t field) { return field == -1 ? 1 : 0; }
inline uint8_t lowByte(int64_t v) { return uint8_t(v & 0xFF); }
inline uint8_t fontOf(const CPageElement& e) { return uint8_t(CPageElement::FontIndexOf(e.m_strFont)); }
inline uint16_t pageRef(const QString& name) { return uint16_t(CPageElement::PageNumberOf(name)); }

// The first character of the mask, 0 for none.
inline uint8_t maskCharacter(const CPageElement& e)
{
    return e.m_strMask.isEmpty() ? 0 : uint8_t(e.m_strMask.front().unicode());
}

// The first eight characters of the number pattern, one byte each.
inline void putNumberPattern(QByteArray& r, int at, const CPageElement& e)
{
    const QString pattern = e.FormatNumberPattern();
    for (int i = 0; i < 8 && i < pattern.size(); ++i)
        Put8(r, at + i, uint8_t(pattern.at(i).unicode()));
}

// Text colour, background colour and the transparent-background flag, two
// bytes each.
inline void putTextColours(QByteArray& r, int at, const CPageElement& e)
{
    Put16(r, at, rgb(e.m_FontColor));
    Put16(r, at + 2, rgb(e.m_BkgColor));
    Put16(r, at + 4, flagOf(e.m_bTransBkg));
}

// The variable addresses of a text: enable, font, text colour, background
// and transparency, four bytes each.
inline void putTextAddresses(QByteArray& r, int at, const CPageElement& e)
{
    Put32(r, at, vp(e.m_strAddressEnableVP));
    Put32(r, at + 4, vp(e.m_strAddressFontVP));
    Put32(r, at + 8, vp(e.m_strAddressFg1VP));
    Put32(r, at + 12, vp(e.m_strAddressBgVP));
    Put32(r, at + 16, vp(e.m_strAddressTspVP));
}

// The variable addresses of an icon: enable, background, transparency and
// icon, four bytes each.
inline void putIconAddresses(QByteArray& r, int at, const CPageElement& e)
{
    Put32(r, at, vp(e.m_strAddressEnableVP));
    Put32(r, at + 4, vp(e.m_strAddressBgVP));
    Put32(r, at + 8, vp(e.m_strAddressTspVP));
    Put32(r, at + 12, vp(e.m_strAddressICON0VP));
}

// The enable, transparency and value addresses of a touch control, four
// bytes each.
inline void putControlAddresses(QByteArray& r, int at, const CPageElement& e)
{
    Put32(r, at, vp(e.m_strAddressEnableVP));
    Put32(r, at + 4, vp(e.m_strAddressTspVP));
    Put32(r, at + 8, vp(e.m_strAddress));
}

// The value range of a touch control: minimum, then maximum, eight bytes
// each.
inline void putControlRange(QByteArray& r, int at, const CPageElement& e)
{
    Put64(r, at, uint64_t(e.m_i64MinValue));
    Put64(r, at + 8, uint64_t(e.m_i64MaxValue));
}

} // namespace record

#pragma once
// The per-kind element limits: the application object's, which it raises
// from "config.ini" at start-up and installs; without it, the built-in ones.
#include <array>
#include <cstdint>

// Indices into the limits, in the order of "config.ini".
enum ElementLimitIndex : int {
    kLimitTouchKey = 0,  // MAX_TPK
    kLimitVirtualKey,    // MAX_VPK
    kLimitStringVar,     // MAX_STR
    kLimitNumberVar,     // MAX_NUM
    kLimitGraph,         // MAX_Gra
    kLimitBitmap,        // MAX_Bit
    kLimitStaticString,  // MAX_SST
    kLimitStaticIcon,    // MAX_ICO
    kLimitAnimation,     // MAX_ANI
    kLimitRtc,           // MAX_RTC
    kLimitProgressBar,   // MAX_Pro
    kLimitIndexedIcon,   // MAX_IDX
    kLimitDecimalIcon,   // MAX_I32
    kLimitTimer,         // MAX_TIM
    kLimitDrawPad,       // MAX_PAN
    kLimitBitIcon,       // MAX_BIT
    kLimitQrCode,        // MAX_QRC
    kLimitTachometer,    // MAX_TCH
    kLimitRtcTachometer, // no key: fixed
    kLimitResourceIcons, // MAX_RES_ICON: icons of one icon table
    kElementLimitCount
};

using ElementLimitTable = std::array<uint16_t, kElementLimitCount>;

// The built-in limits, before "config.ini" is read.
const ElementLimitTable& DefaultElementLimits();
// The limit in force of one index.
uint16_t ElementLimit(ElementLimitIndex index);
// Installs limits that outlive their use; nullptr goes back to the
// built-in ones.
void SetElementLimits(const ElementLimitTable* limits);

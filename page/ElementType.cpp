/*
 * Answers what a numeric kind code means, from one constant table and two range tests. The table
 * serves the 27 kinds IsPageElementKind accepts and the three pop-up children 113, 114 and 220, so
 * having an entry does not mean that a kind may stand in a page's table. Nothing here changes at
 * run time.
 */
#include "page/ElementType.h"

namespace {

// Kinds 104 and 124 have no caption, kind 120 keeps its colour.
constexpr ElementKindInfo kKinds[] = {
    {kTypeTouchKey, "Touch Key", "Touch Key", "触摸键", true, 0x00FFFF, nullptr},
    {kTypeStringVariable, "String Variable", "String Variable", "字符串", true, 0x008400, nullptr},
    {kTypeStaticString, "Static String", "Static String", "静态字符串", true, 0xFEE6B6, nullptr},
    {kTypeNumberVariable, "Number Variable", "Number Variable", "数字", true, 0x3232B4, nullptr},
    {kTypeRealTimeClock, "Real Time Clock", nullptr, nullptr, true, 0x0000F0, nullptr},
    {kTypeAnimation, "Animation", "Animation", "动画", true, 0x795000, nullptr},
    {kTypeStaticIcon, "Static Icon", "Static Icon", "静态图标", true, 0x646464, nullptr},
    {kTypeBitmap, "Bitmap", "Bitmap", "位图", true, 0xFF3214, nullptr},
    {kTypeGraph, "Graph", "Graph", "曲线", true, 0xC8C8C8, nullptr},
    {kTypePipTitle, "", nullptr, nullptr, true, 0xEBEDC5, "PIP Title %1"},
    {kTypePipWindow, "", nullptr, nullptr, true, 0xEBEDC5, "PIP Window %1"},
    {kTypeDrawPad, "DrawPad", "Draw Pad", "绘图板", true, 0xC8640A, nullptr},
    {kTypeProgressBar, "Progress Bar", "Progress Bar", "进度条", false, 0, nullptr},
    {kTypeIndexedIcon, "Indexed Icon", "Indexed Icon", "变量图标", true, 0x0A0A96, nullptr},
    {kTypeDecimalIcon, "Decimal Icon", "Decimal Icon", "十进位图标", true, 0x1E1EB4, nullptr},
    {kTypeVirtualKey, "Virtual Key", "Virtual Key", "虚拟键", true, 0x00C8C8, nullptr},
    {kTypeTimer, "Timer", nullptr, nullptr, true, 0x640096, nullptr},
    {kTypeBitIcon, "Bit Icon", "Bit Icon", "位变量图标", true, 0x3232A0, nullptr},
    {kTypeQrCode, "QR Code", "QR Code", "二维码", true, 0x008400, nullptr},
    {kTypeTachometer, "Tachometer", "Tachometer", "表盘", true, 0x797900, nullptr},
    {kTypeTpkSlider, "TPK Slider", "Slider", "滑动调节", true, 0x00FFFF, nullptr},
    {kTypeTpkRing, "TPK Ring", "Ring", "环形调节", true, 0x00FFFF, nullptr},
    {kTypeTpkRepeat, "TPK Repeat", "TPK_Repeat", "长按触摸键", true, 0x00FFFF, nullptr},
    {kTypeTpkToggle, "TPK Toggle", "TPK_Switch", "开关触摸键", true, 0x00FFFF, nullptr},
    {kTypeTpkDrag, "TPK Drag", "Swap_Page", "滑动翻页", true, 0x00FFFF, nullptr},
    {kTypeTpkSlider2, "TPK Slider(2)", "Slider_2", "双指滑动", true, 0x00FFFF, nullptr},
    {kTypeTpkRing2, "TPK Ring(2)", "Ring_2", "双指旋转", true, 0x00FFFF, nullptr},
    {kTypeRtcTachometer, "RTC Tachometer", "Round_Clock", "模拟时钟", true, 0x00FFFF, nullptr},
    {kTypeChineseEnglishSwitch, "Chinese-english Switch", "TPK_CHEN", "中英切换", true, 0x00FFFF, nullptr},
    {kTypePipChineseTip, "", nullptr, nullptr, true, 0xEBEDC5, "PIP Chinese Tip %1"},
};

} // namespace

// The pointer leads into the constant table: it stays valid for the whole run and is not to be
// freed. Codes such as 108 (the page) or 119 (the old pop-up tip) have no entry, so the result
// needs a null test, and so does captionEn, which is null for kinds 104 and 124 and the pop-up
// children. Colours have red in the low byte: 0x3232B4 is red 180, green 50, blue 50.
const ElementKindInfo* FindElementKind(int code)
{
    for (const auto& k : kKinds)
        if (k.code == code)
            return &k;
    return nullptr;
}

bool IsPageElementKind(int code)
{
    // Code 220 is turned away here already, as it lies above 136.
    if (code < kTypeTouchKey || code > kTypeChineseEnglishSwitch)
        return false;
    // The range holds 37 codes and ten are taken out. A new code inside the range counts as a page
    // element unless it is added to this list.
    switch (code) {
    case kTypePage:
    case kTypeVp32:
    case kTypeVp64:
    case kTypeVpString:
    case kTypePipTitle:
    case kTypePipWindow:
    case kTypePipTitleNumber:
    case kTypePipTitleMenu:
    case kTypePipTitleRtc:
    case kTypeOldPipChineseTip:
        return false;
    default:
        return true;
    }
}

bool IsTouchKeyFamily(int code)
{
    // The range depends on the enum values 128 to 134 being without gaps; 135, the RTC Tachometer,
    // falls between it and 136 and is left out.
    return code == kTypeTouchKey || (code >= kTypeTpkSlider && code <= kTypeTpkRing2) ||
           code == kTypeChineseEnglishSwitch;
}

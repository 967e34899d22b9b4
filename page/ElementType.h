#pragma once
// The kind codes of page elements, and the codes beside them that name
// things which are no element kinds.
#include <QString>

#include <cstdint>

enum ElementType : int {
    kTypeNone = 0,
    kTypeTouchKey = 100,
    kTypeStringVariable = 101,
    kTypeStaticString = 102,
    kTypeNumberVariable = 103,
    kTypeRealTimeClock = 104,
    kTypeAnimation = 105,
    kTypeStaticIcon = 106,
    kTypeBitmap = 107,
    kTypePage = 108, // the page itself in the properties pane
    kTypeGraph = 109,
    kTypeVp32 = 110,     // initial VP value of a 32-bit number
    kTypeVp64 = 111,     // of a 64-bit number
    kTypeVpString = 112, // of a string
    kTypePipTitle = 113,
    kTypePipWindow = 114,
    kTypePipTitleNumber = 115, // property grids of a PIP Title
    kTypePipTitleMenu = 116,
    kTypePipTitleRtc = 117,
    kTypeDrawPad = 118,
    kTypeOldPipChineseTip = 119, // read as kTypePipChineseTip
    kTypeProgressBar = 120,
    kTypeIndexedIcon = 121,
    kTypeDecimalIcon = 122,
    kTypeVirtualKey = 123,
    kTypeTimer = 124,
    kTypeBitIcon = 125,
    kTypeQrCode = 126,
    kTypeTachometer = 127,
    kTypeTpkSlider = 128,
    kTypeTpkRing = 129,
    kTypeTpkRepeat = 130,
    kTypeTpkToggle = 131,
    kTypeTpkDrag = 132,
    kTypeTpkSlider2 = 133,
    kTypeTpkRing2 = 134,
    kTypeRtcTachometer = 135,
    kTypeChineseEnglishSwitch = 136,
    kTypePipChineseTip = 220,
};

// What one code means to the element model: type name, caption texts of
// the canvas, default colour, and the fixed name of a pop-up child.
struct ElementKindInfo {
    int code;
    const char* typeName;  // empty for the pop-up children
    const char* captionEn; // nullptr: no caption
    const char* captionZh; // UTF-8
    bool setsColor;        // false: the colour stays as it is
    uint32_t color;        // 0x00BBGGRR
    const char* pipName;   // "PIP Title %d" and the like, else nullptr
};

// The entry of a code, or nullptr for codes the model gives nothing.
const ElementKindInfo* FindElementKind(int code);

// True for the kinds that may stand in a page's element table (100 to 136
// without the codes of the page, the VP values, the pop-up children and the
// property grids).
bool IsPageElementKind(int code);

// True for the kinds that share the Touch Key's number space and limit:
// 100, 128 to 134 and 136.
bool IsTouchKeyFamily(int code);

// Touch Key and Virtual Key: the kinds that may own pop-up children.
inline bool IsKeyKind(int code) { return code == kTypeTouchKey || code == kTypeVirtualKey; }

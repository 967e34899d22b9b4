#pragma once
// The module's four built-in pop-up keyboards (number, English, password,
// clock), laid out for the project's screen: where each stands, its keys
// and key codes, and the picture that shows it.
#include "fw/base/Geometry.h"

#include <QString>

#include <array>
#include <cstdint>

struct BuiltInKeyboard {
    static constexpr int kMaxKeys = 64;
    static constexpr uint16_t kNoId = 0xFFFF;
    // The longest picture path the record keeps.
    static constexpr int kMaxPathLength = 259;

    uint8_t bValid = 0;      // 1 once built
    uint8_t bUsed = 0;       // a compiled page calls this keyboard
    uint8_t bPreview = 0;    // its preview is shown on the canvas
    uint8_t nSizeClass = 0;  // 0 small layout, 1 large layout
    uint16_t nKeyCount = 0;  // 16, or 54 for the English keyboard
    CRect rcText;            // input line, screen pixels
    CRect rcKeyboard;        // whole keyboard, screen pixels
    std::array<CRect, kMaxKeys> rcKeys{};         // relative to the keyboard
    std::array<uint16_t, kMaxKeys> wKeyCodes{};   // in key order
    uint16_t wPageId = kNoId;    // page of the compiled keyboard
    uint16_t wPictureId = kNoId; // its picture
    int32_t nSrcX = 0;
    int32_t nSrcY = 0;
    QString szBitmapPath;    // full path of its picture; empty when none
};

// Key codes below 8 are keys of their own; a character key holds the
// shifted character in its high byte and the plain one in its low byte.
enum KeyboardKeyCode : uint16_t {
    kKeyDelete = 1,
    kKeyCapsLock = 2,
    kKeyEnter = 3,
    kKeyCursorLeft = 4,
    kKeyCursorRight = 5,
    kKeyEscape = 6,
    kKeyClear = 7,
};

enum BuiltInKeyboardIndex : int {
    kKeyboardNumber = 0,
    kKeyboardEnglish,
    kKeyboardPassword,
    kKeyboardRtc,
    kKeyboardCount
};

// The record of one keyboard for a screen of width x height pixels, its
// picture looked for in `programFolder` (ending in "/").
BuiltInKeyboard BuildKeyboard(int index, int width, int height, const QString& programFolder);

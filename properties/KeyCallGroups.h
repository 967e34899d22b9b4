#pragma once
// The two groups that carry a key's call in the Touch Key and Virtual Key
// grids: "Call" (the grid's fourth group: the keyboard, operation and key
// rows with the "Setting" and "Style" sub-groups) and "Content" (the fifth:
// the call's VP, "Compile As", "Data type" and the "Attributes" sub-group).
// Both kinds append these cells to their tables; the rows' loading is the
// pane's key-call load (CPropertiesWnd::LoadKeyCallProperties).
#include "properties/PropertyCells.h"

// Cell ids, unique beside the kinds' own (which stay below 1000).
enum KeyCallCell : int {
    kCallGroup = 1000,
    kCallKeyboard,
    kCallSetting,
    kCallIntegerDigits,
    kCallDecimalDigits,
    kCallStyle,
    kCallFont,
    kCallFontColour,
    kCallMask,
    kCallOperation,
    kCallKey,
    kContentGroup,
    kContentVp,
    kContentCompileAs,
    kContentDataType,
    kAttributes,
    kAttrMin64,
    kAttrMax64,
    kAttrMin,
    kAttrMax,
    kAttrInputLength,
    kAttrCursorColour,
    kAttrTitle,
    kAttrInputReturn,
    kAttrKbMode,
    kAttrBitPosition,
    kAttrBitValue,
};

// Positions of the bit-n rows in "Attributes", made once with the grid.
constexpr int kBitPositionRow = 9;
constexpr int kBitValueRow = 10;

enum class KeyVariant { TouchKey, VirtualKey };

// The cells of both groups, in build order, appended to a kind's table.
void AppendKeyCallCells(std::vector<CCellSpec>& cells, KeyVariant variant);
// The build-time option lists that follow the project's model (a kind's
// afterBuild runs it).
void KeyCallAfterBuild(CCellContext& ctx);
// The key-call load: "Setting" and "Style" shown for the calls that use
// them, then the pane's load of the call rows, the VP and the attributes.
void LoadKeyCall(CCellContext& ctx);

// The options of "Call Keyboard": "None", the project's built-in (PIP)
// keyboards, the pop-up calls, "PIP Chinese Keyboard" where the model has
// the new controls and the GUI keyboards where it has them; texts of the
// language in force.
void FillCallKeyboardOptions(CMFCPropertyGridProperty* property);

#pragma once
// Cells the touch controls share (TPK Slider, Ring, Repeat, Toggle, Drag
// and their two-finger kinds): the "General" group, the VP content rows
// with the system registers, the press value range, the return flags and
// the press effect with its picture. All of them carry the numeric tags of
// their rows in the data word.
//
// The touch controls are one family with the Touch Key: one per-page
// limit (the "ID" spin and its check) and one pool of identifiers per
// page, so an identifier any key of the family holds is refused.
//
// Their grids are built again at every show, so every cell takes the
// texts of the language in force when it is built (TouchControlTexts).
#include "page/CPageElement.h"
#include "properties/PropertyCells.h"

#include <array>
#include <vector>

// The ids of the "General" group's cells; a kind's own cells start at
// kTouchFirstOwnCell.
enum TouchGeneralCell : int {
    kTouchGeneral = 0,
    kTouchName,
    kTouchId,
    kTouchX,
    kTouchY,
    kTouchWidth,
    kTouchHeight,
    kTouchFirstOwnCell,
};

// "General" (tag 16): "Name" showing the kind's display text, "ID", "X",
// "Y" (spin 0 to positionMax), "Width", "Height" (tags 17 to 22).
void AppendTouchGeneralCells(std::vector<CCellSpec>& cells, int kind, UiText displayText, int positionMax);

// Every cell of the set built in the language in force.
void TouchControlTexts(CCellSet& set);

// A 32-bit integer cell of a 64-bit field: shown by its low 32 bits,
// stored sign-extended.
template <auto Member>
TBinding<CPageElement> Low32Of()
{
    return {[](const CPageElement& e) { return QVariant(static_cast<int>(static_cast<int32_t>(e.*Member))); },
            [](CPageElement& e, const QVariant& v) { e.*Member = static_cast<int64_t>(v.toInt()); }};
}
// One bit of an integer field, as 1 or 0; storing sets or clears that bit
// alone.
template <auto Member, int Bit>
TBinding<CPageElement> BitOf()
{
    return {[](const CPageElement& e) { return QVariant((e.*Member >> Bit) & 1); },
            [](CPageElement& e, const QVariant& v) {
                if (v.toInt())
                    e.*Member |= 1 << Bit;
                else
                    e.*Member &= ~(1 << Bit);
            }};
}

// A signed 32-bit integer cell, spin -2147483647 to 2147483647.
CCellSpec WideIntegerCell(int id, int parent, const char* literal, UiText name, fw::DWORD_PTR tag,
                          TBinding<CPageElement> bind);

// "VP Resource": "VP_N16", "VP_N32", "VP_REG" into m_strAddressType. A
// change refills the address cell `addressCell` with the VPs of the new
// type; an address that is no VP of the new type is reset to "None", so
// the record never names a VP of another type than the one it declares.
CCellSpec VpResourceCell(int id, int parent, fw::DWORD_PTR tag, int addressCell);
// "VP Address": "None" and the VPs of the element's VP type (the system
// registers for "VP_REG"), into m_strAddress.
CCellSpec VpAddressCell(int id, int parent, fw::DWORD_PTR tag);
// The fills of the address cell by VP type, shared with the resource cell.
void FillVpAddressCell(CCellContext& ctx, CMFCPropertyGridProperty* address);

// "Enable VP" or "Status VP": a VP of the 16-bit list (N16VpCell).
CCellSpec TouchVpCell(int id, int parent, const char* literal, int textSlot, fw::DWORD_PTR tag,
                      TBinding<CPageElement> bind);

// A return flag: "True" / "False" for one bit.
CCellSpec ReturnFlagCell(int id, int parent, int textSlot, fw::DWORD_PTR tag, TBinding<CPageElement> bind);

// The return flags of a touch control, their text slots and bits: the
// press reports in m_nReturnFlag and the VP reports in m_uValue.
enum TouchReturnFlag : int {
    kReturnUpPage,     // "Up,PGID+TPKID", bit 0 of m_nReturnFlag
    kReturnDownPage,   // "Down,PGID+TPKID", bit 1
    kReturnUpVp,       // "Up,VP Address+Value", bit 0 of m_uValue
    kReturnDownVp,     // "Down,VP Address+Value", bit 1
    kReturnCyclingVp,  // "Cycling,VP Address+Value", bit 2
    kReturnUpStatus,   // "Up,VP Address+Status Value", bit 4
    kReturnDownStatus, // "Down,VP Address+Status Value", bit 5
};
CCellSpec TouchReturnCell(int id, int parent, TouchReturnFlag flag, fw::DWORD_PTR tag);
// The seven return cells of the keys (TPK Repeat, TPK Toggle) in
// TouchReturnFlag order, ids as given, data words 1297, 1298, 1313, 1314,
// 1329, 1330 and 1331: the pages' under `pages`, the VPs' under `vps`, the
// status VPs' under `statuses`.
void AppendKeyReturnCells(std::vector<CCellSpec>& cells, const std::array<int, 7>& ids, int pages, int vps,
                          int statuses);

// The press effects, by m_uPressType.
enum TouchPressType : int { kPressNone = 0, kPressInverse = 1, kPressIcon = 2, kPressBgCutout = 3 };
// The text of a press effect in the language in force.
QString PressEffectText(int type);
// The picture cell's options for an effect: "None" and the project's icons
// (effect 2) or page pictures (effect 3), with the browse button into
// their folder.
void FillPressPictures(CMFCPropertyGridProperty* picture, int pressType);
// The picture cell for an effect (the element's, or one just chosen): for 0 and 1 "None" and off
// (the element's picture reset to "None" when `resetIcon`); for 2 and 3
// the pictures offered, the element's shown (a picture the project no
// longer holds is reset to "None") and on. False for any other effect:
// the cell is left as it is.
bool LoadPressPicture(CCellContext& ctx, CMFCPropertyGridProperty* picture, int pressType, bool resetIcon);
// A press-effect list offering `options` (codes of TouchPressType), shown
// from m_uPressType; a choice stores its code. The picture cell
// `pictureCell` follows the effect as LoadPressPicture says.
CCellSpec PressEffectCell(int id, int parent, const char* literal, UiText name, std::vector<CellOption> options,
                          fw::DWORD_PTR tag, int pictureCell);
// The "Icon/BgImg" picture cell of a press effect; the kind gives its load
// and apply rules.
CCellSpec PressPictureCell(int id, int parent, fw::DWORD_PTR tag);
// The "Properties Control" group (data word `tag`) with "Enable VP" and
// "Status VP" (the data words after it), each the project's VPs.
void AppendTouchControlCells(std::vector<CCellSpec>& cells, int group, int enable, int status, fw::DWORD_PTR tag);
// "Mode", the trigger edge of a key (data word 49): "Down Action" stored
// in the bound field as `downCode`, "Up Action" as 0.
CCellSpec KeyModeCell(int id, int parent, int downCode, TBinding<CPageElement> bind);
// A group whose data word is `tag`.
CCellSpec TaggedGroupCell(int id, int parent, const char* literal, UiText name, fw::DWORD_PTR tag);

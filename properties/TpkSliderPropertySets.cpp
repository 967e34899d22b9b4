// The property sets of the two slider touch controls: TPK Slider (kind
// 128), whose mode and direction are the two bytes of m_uPressType, and
// TPK Slider(2) (kind 133), the two-finger slider with a direction and a
// gain. Both grids are built again at every show.
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/TouchControlCells.h"

using namespace panetext;

namespace {

// Describes the grids of kinds 128 and 133 through one function, sliderTable, whose flag selects
// the style rows, the page flags and some tags. List rows come from listCell and store the code of
// the chosen option through a binding. For the one-finger kind pressByte makes two such bindings
// over m_uPressType, one for each byte, so that editing the mode leaves the direction as it was
// and the reverse. The twin keeps its direction in a field of its own and adds a gain.
enum SliderCell : int {
    kStyle = kTouchFirstOwnCell,
    kMode,
    kDirection,
    kGain,
    kContent,
    kVpResource,
    kVpAddress,
    kMinValue,
    kMaxValue,
    kReturn,
    kReturnValue,
    kUpPage,
    kDownPage,
    kReturnVp,
    kUpVp,
    kDownVp,
    kCyclingVp,
    kReturnStatus,
    kUpStatus,
    kDownStatus,
    kControl,
    kEnableVp,
    kStatusVp,
};

// Grid texts.
enum : int { Absolute = 199, Relative = 200, Horizontal = 215, Vertical = 216, Direction = 136, Gain = 241 };
// Dialog text.
enum : int { DlgMode = 124 };

// A byte of m_uPressType as 1 or 0; storing it keeps the other byte and
// drops bits 16 to 31.
template <int Shift>
TBinding<CPageElement> pressByte()
{
    // Shift is 8 for the mode and 0 for the direction. A byte that holds anything but 1 reads as
    // 0, the code of the first option in both lists.
    return {[](const CPageElement& e) { return QVariant(((e.m_uPressType >> Shift) & 0xFF) == 1 ? 1 : 0); },
            [](CPageElement& e, const QVariant& v) {
                // 8 - Shift picks the opposite byte, which works for the shifts 0 and 8 alone.
                const int other = (e.m_uPressType >> (8 - Shift)) & 0xFF;
                const int mine = v.toInt() ? 1 : 0;
                // Starting from 1, Absolute and Vertical, choosing Relative gives other = 1 and
                // mine = 1, so 257 is stored. Choosing Horizontal next gives other = 1 and mine =
                // 0, so 256.
                e.m_uPressType = Shift ? mine * 256 + other : other * 256 + mine;
            }};
}

// Both kinds use this list. Its codes must stay 0 and 1, because pressByte can't store any other
// number.
std::vector<CellOption> directionOptions()
{
    return {{"Horizontal", GridSlot(Horizontal), 0}, {"Vertical", GridSlot(Vertical), 1}};
}

// Makes a list row whose starting value and text are those of the first option. The options must
// not be empty, since front() is called on them, and their order decides the default.
CCellSpec listCell(int id, int parent, const char* literal, UiText name, fw::DWORD_PTR tag,
                   std::vector<CellOption> options, TBinding<CPageElement> bind)
{
    return {.id = id,
            .parent = parent,
            .type = CellType::List,
            .literal = literal,
            .name = name,
            .value = QString::fromUtf8(options.front().literal),
            .tag = tag,
            .options = options,
            .optionsAtRelabel = OptionsAtRelabel::Texts,
            .valueText = options.front().text,
            .bind = bind,
            .map = ValueMap::OptionCode};
}

// The table of the one-finger kind and of its two-finger twin.
std::shared_ptr<const CCellSet> sliderTable(bool twoFinger)
{
    auto set = std::make_shared<CCellSet>();
    set->kind = twoFinger ? 133 : 128;
    std::vector<CCellSpec>& cells = set->cells;
    // The last argument differs between the twins, 1366 for one finger and 1365 for two, so it
    // can't be folded into one constant.
    AppendTouchGeneralCells(cells, set->kind, ToolbarSlot(twoFinger ? 32 : 27), twoFinger ? 1365 : 1366);
    CCellSpec style = GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style));
    style.tag = 32;
    cells.push_back(style);
    if (twoFinger) {
        // Here the direction is in m_bUnfixedChar, while the one-finger kind has it in the low
        // byte of m_uPressType. The row id is the same in both, but the tag is 33 here and 34
        // there.
        cells.push_back(listCell(kDirection, kStyle, "Direction", GridSlot(Direction), 33, directionOptions(),
                                 Field<&CPageElement::m_bUnfixedChar>()));
        cells.push_back(
            WideIntegerCell(kGain, kStyle, "Gain(1/1000)", GridSlot(Gain), 34, Low32Of<&CPageElement::m_i64Param1>()));
    } else {
        // Mode is the high byte of m_uPressType. Unlike the ring's list, this one offers Relative,
        // so a plain binding is enough.
        cells.push_back(listCell(kMode, kStyle, "Mode", DialogSlot(DlgMode), 33,
                                 {{"Absolute", GridSlot(Absolute), 0}, {"Relative", GridSlot(Relative), 1}},
                                 pressByte<8>()));
        cells.push_back(
            listCell(kDirection, kStyle, "Direction", GridSlot(Direction), 34, directionOptions(), pressByte<0>()));
    }
    CCellSpec content = GroupCell(kContent, kTopLevel, "Content", GridSlot(Content));
    content.tag = 48;
    CCellSpec returns = GroupCell(kReturn, kTopLevel, "Return", GridSlot(39));
    returns.tag = 64;
    CCellSpec control = GroupCell(kControl, kTopLevel, "Properties Control", GridSlot(52));
    control.tag = 80;
    // VpResourceCell is also given the id of the address row, which ties the two VP rows together.
    cells.insert(cells.end(), {content, VpResourceCell(kVpResource, kContent, 49, kVpAddress),
                               VpAddressCell(kVpAddress, kContent, 50),
                               WideIntegerCell(kMinValue, kContent, "Min Value", GridSlot(MinValue), 51,
                                               Low32Of<&CPageElement::m_i64MinValue>()),
                               WideIntegerCell(kMaxValue, kContent, "Max Value", GridSlot(MaxValue), 52,
                                               Low32Of<&CPageElement::m_i64MaxValue>()),
                               returns});
    // The page flags belong to the one-finger kind alone; the VP and status flags below go into
    // both tables.
    if (!twoFinger) {
        CCellSpec value = GroupCell(kReturnValue, kReturn, "Return Value", GridSlot(ReturnValue));
        value.tag = 1040;
        cells.insert(cells.end(), {value, TouchReturnCell(kUpPage, kReturnValue, kReturnUpPage, 1041),
                                   TouchReturnCell(kDownPage, kReturnValue, kReturnDownPage, 1042)});
    }
    CCellSpec vp = GroupCell(kReturnVp, kReturn, "Return VP", GridSlot(41));
    vp.tag = 1056;
    CCellSpec status = GroupCell(kReturnStatus, kReturn, "Return \"Status VP\"", GridSlot(42));
    status.tag = 1072;
    // The two-finger slider's last three flags have tags of their own.
    const fw::DWORD_PTR cyclingTag = twoFinger ? 1073 : 1059, statusTag = twoFinger ? 1074 : 1073;
    // With one finger the cycling flag has tag 1059, following 1057 and 1058, and the status flags
    // have 1073 and 1074. With two fingers they are 1073, 1074 and 1075, so tag 1073 means a
    // different flag in each kind.
    cells.insert(cells.end(),
                 {vp, TouchReturnCell(kUpVp, kReturnVp, kReturnUpVp, 1057),
                  TouchReturnCell(kDownVp, kReturnVp, kReturnDownVp, 1058),
                  TouchReturnCell(kCyclingVp, kReturnVp, kReturnCyclingVp, cyclingTag), status,
                  TouchReturnCell(kUpStatus, kReturnStatus, kReturnUpStatus, statusTag),
                  TouchReturnCell(kDownStatus, kReturnStatus, kReturnDownStatus, statusTag + 1), control,
                  TouchVpCell(kEnableVp, kControl, "Enable VP", 53, 81, Field<&CPageElement::m_strAddressEnableVP>()),
                  TouchVpCell(kStatusVp, kControl, "Status VP", 56, 82, Field<&CPageElement::m_strAddressTspVP>())});
    // Called when the last cell is in, because it is handed the whole set; a cell added below this
    // line would not be seen by it.
    TouchControlTexts(*set);
    return set;
}

std::shared_ptr<const CCellSet> BuildTpkSliderProperties() { return sliderTable(false); }
std::shared_ptr<const CCellSet> BuildTpkSlider2Properties() { return sliderTable(true); }

} // namespace

void RegisterTpkSliderPropertySets(CPropertySetTable& table)
{
    // The kind given here has to match the one sliderTable puts in the set: 128 for false and 133
    // for true.
    table.Register(128, MakePropertySet(BuildTpkSliderProperties(), CPropertySet::Rebuild::Always));
    table.Register(133, MakePropertySet(BuildTpkSlider2Properties(), CPropertySet::Rebuild::Always));
}

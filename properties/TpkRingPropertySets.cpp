// The property sets of the two ring touch controls: TPK Ring (kind 129),
// a square ring between an internal and an external radius over an arc,
// and TPK Ring(2) (kind 134), the two-finger rotation with a gain. Both
// grids are built again at every show.
#include "app/core/CCorvaneApp.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/TouchControlCells.h"

#include <algorithm>

using namespace panetext;

namespace {

// Describes the grids of kinds 129 and 134 from a single table function, ringTable, whose flag
// decides which rows go in. Mode and direction share m_uPressType, so their handlers read both
// bytes and write back the pair. The radius handlers keep the internal radius within the external
// one, and applySide keeps width and height equal; they reload their rows so that the grid shows
// what was really stored. These handlers belong to the one-finger kind, while its twin has a gain
// instead.
enum RingCell : int {
    kStyle = kTouchFirstOwnCell,
    kMode,
    kDirection,
    kExternal,
    kInternal,
    kStartAngle,
    kSweepAngle,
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
enum : int {
    Absolute = 199,
    Relative = 200,
    Direction = 136,
    Clockwise = 137,
    Counterclockwise = 138,
    StartAngle = 139,
    SweepAngle = 201,
    InternalRadius = 202,
    ExternalRadius = 203,
    Gain = 241,
};
// Dialog text.
enum : int { DlgMode = 124 };

// Bits 8 to 15 hold the mode and bits 0 to 7 the direction: 257 is mode 1 with direction 1, and
// 256 is mode 1 with direction 0.
int modeByte(const CPageElement& e) { return (e.m_uPressType >> 8) & 0xFF; }
int directionByte(const CPageElement& e) { return e.m_uPressType & 0xFF; }

// The ring's mode: the list offers "Absolute" alone, but a stored
// relative mode is shown as it is.
void loadMode(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    // A mode byte other than 1 is shown as Absolute.
    p->SetValue(modeByte(*ctx.model) == 1 ? Grid(Relative) : Grid(Absolute));
}

void applyMode(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // The mode is recognised by its displayed text, so any text but the one for Relative stores 0.
    const int mode = p->GetValue().toString() == Grid(Relative) ? 1 : 0;
    // Builds the value anew from both bytes: with direction 1, choosing Absolute turns 257 into 1.
    // Bits above 15 are not carried over.
    e->m_uPressType = mode * 256 + directionByte(*e);
}

// Reads and writes the direction byte as the codes of the Direction list, 1 for clockwise and 0
// for the rest. Writing keeps the mode byte: 256 becomes 257 when Clockwise is chosen.
TBinding<CPageElement> clockwise()
{
    return {[](const CPageElement& e) { return QVariant(directionByte(e) == 1 ? 1 : 0); },
            [](CPageElement& e, const QVariant& v) { e.m_uPressType = modeByte(e) * 256 + (v.toInt() ? 1 : 0); }};
}

// Radii compare unsigned: a negative value is larger than any bound.
void applyInternal(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const uint32_t value = p->GetValue().toUInt();
    // m_DotWidth is the internal radius and m_DotHeight the external one. With an external radius
    // of 50, an entry of 80 is stored as 50.
    e->m_DotWidth = static_cast<int>(std::min(value, static_cast<uint32_t>(e->m_DotHeight)));
    // The stored radius may differ from the typed one, so the row is read back from the model.
    ctx.Reload(p);
}

void applyExternal(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // The largest r with 2r + 1 within the smaller side.
    const int side = std::min(e->m_rect.Width(), e->m_rect.Height());
    // A side of 101 gives 50, since 2 * 50 + 1 = 101, and a side of 100 gives 49. The max keeps an
    // empty rectangle at 0 rather than a negative number that would turn huge when made unsigned.
    const uint32_t bound = static_cast<uint32_t>(std::max(side - 1, 0) / 2);
    uint32_t value = std::min(p->GetValue().toUInt(), bound);
    // Applied after the cap, so the internal radius has the last word. With a bound of 50 and an
    // internal radius of 30, an entry of 80 is stored as 50 and an entry of 10 as 30.
    value = std::max(value, static_cast<uint32_t>(e->m_DotWidth));
    e->m_DotHeight = static_cast<int>(value);
    ctx.Reload(p);
}

// A ring stays square: a width or a height is the side of both. Both fit
// on the screen or neither is taken (one message).
void applySide(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // Signed 64-bit: a negative side is refused here, once, rather than
    // wrapping to a sum that fits and being refused by each side's rule.
    const qlonglong side = p->GetValue().toLongLong();
    const CProjectManager& project = theApp.m_projectManager;
    const qlonglong screenW = project.GetScreenWidth();
    const qlonglong screenH = project.GetScreenHeight();
    // Both far edges are tested before anything is changed. On a screen of 800 by 480 with the
    // element at left 100 and top 300, a side of 180 just fits, while 181 is refused for the
    // height and leaves the width alone too.
    if (side < 0 || e->m_rect.left + side > screenW || e->m_rect.top + side > screenH) {
        theApp.PrintOutput(Output(OutValueTooLarge));
    } else {
        ctx.pane.ApplyElementGeometry(e, 3, side);
        ctx.pane.ApplyElementGeometry(e, 4, side);
    }
    // Runs after a refusal as well, putting the stored sizes back in place of the typed one. Both
    // rows are needed because an edit of one side changes the other.
    ctx.Reload(kTouchWidth);
    ctx.Reload(kTouchHeight);
}

// Makes a number row whose spin range runs from 0 to max: 32767 for the radii and 360 for the
// angles.
CCellSpec integerCell(int id, int parent, const char* literal, UiText name, fw::DWORD_PTR tag, int max,
                      TBinding<CPageElement> bind)
{
    return {.id = id,
            .parent = parent,
            .literal = literal,
            .name = name,
            .value = QVariant(0),
            .tag = tag,
            .spin = {true, 0, max},
            .bind = bind};
}

// The table of the one-finger kind and of its two-finger twin.
std::shared_ptr<const CCellSet> ringTable(bool twoFinger)
{
    auto set = std::make_shared<CCellSet>();
    // Has to be set before the shared cells are added, as that call takes the kind from the set.
    set->kind = twoFinger ? 134 : 129;
    std::vector<CCellSpec>& cells = set->cells;
    AppendTouchGeneralCells(cells, set->kind, ToolbarSlot(twoFinger ? 33 : 28), 1365);
    CCellSpec style = GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style));
    style.tag = 32;
    cells.push_back(style);
    if (twoFinger) {
        // The gain lives in m_i64Param1. It can reuse tag 33, which is Mode's in the other branch,
        // because a set never holds both rows.
        cells.push_back(
            WideIntegerCell(kGain, kStyle, "Gain(1/1000)", GridSlot(Gain), 33, Low32Of<&CPageElement::m_i64Param1>()));
    } else {
        // The width and height rows came with the shared cells, so they are found by id and given
        // the square rule afterwards. The two-finger kind keeps the handling it got from
        // AppendTouchGeneralCells.
        for (int side : {kTouchWidth, kTouchHeight})
            for (CCellSpec& c : cells)
                if (c.id == side)
                    c.apply = applySide;
        // The external radius is listed first although its tag, 36, is the higher one: row order
        // follows the table and not the tags.
        CCellSpec external = integerCell(kExternal, kStyle, "External Radius", GridSlot(ExternalRadius), 36, 32767,
                                         Field<&CPageElement::m_DotHeight>());
        external.apply = applyExternal;
        CCellSpec internal = integerCell(kInternal, kStyle, "Internal Radius", GridSlot(InternalRadius), 35, 32767,
                                         Field<&CPageElement::m_DotWidth>());
        internal.apply = applyInternal;
        // Mode has its own load and apply because a stored Relative must be shown though it is not
        // among the options. The angles are kept in m_iMinValue and m_iMaxValue; these are not the
        // m_i64MinValue and m_i64MaxValue of the Content group.
        cells.insert(cells.end(), {{.id = kMode,
                                    .parent = kStyle,
                                    .type = CellType::List,
                                    .literal = "Mode",
                                    .name = DialogSlot(DlgMode),
                                    .value = QStringLiteral("Absolute"),
                                    .tag = 33,
                                    .options = {{"Absolute", GridSlot(Absolute), 0}},
                                    .valueText = GridSlot(Absolute),
                                    .load = loadMode,
                                    .apply = applyMode},
                                   {.id = kDirection,
                                    .parent = kStyle,
                                    .type = CellType::List,
                                    .literal = "Direction",
                                    .name = GridSlot(Direction),
                                    .value = QStringLiteral("Clockwise"),
                                    .tag = 34,
                                    .options = {{"Clockwise", GridSlot(Clockwise), 1},
                                                {"Counterclockwise", GridSlot(Counterclockwise), 0}},
                                    .valueText = GridSlot(Clockwise),
                                    .bind = clockwise(),
                                    .map = ValueMap::OptionCode},
                                   external,
                                   internal,
                                   integerCell(kStartAngle, kStyle, "Start Angle", GridSlot(StartAngle), 37, 360,
                                               Field<&CPageElement::m_iMinValue>()),
                                   integerCell(kSweepAngle, kStyle, "Sweep Angle", GridSlot(SweepAngle), 38, 360,
                                               Field<&CPageElement::m_iMaxValue>())});
    }
    CCellSpec content = GroupCell(kContent, kTopLevel, "Content", GridSlot(Content));
    content.tag = 48;
    CCellSpec returns = GroupCell(kReturn, kTopLevel, "Return", GridSlot(39));
    returns.tag = 64;
    cells.insert(cells.end(), {content, VpResourceCell(kVpResource, kContent, 49, kVpAddress),
                               VpAddressCell(kVpAddress, kContent, 50),
                               WideIntegerCell(kMinValue, kContent, "Min Value", GridSlot(MinValue), 51,
                                               Low32Of<&CPageElement::m_i64MinValue>()),
                               WideIntegerCell(kMaxValue, kContent, "Max Value", GridSlot(MaxValue), 52,
                                               Low32Of<&CPageElement::m_i64MaxValue>()),
                               returns});
    // The two-finger kind has no page flags, so kReturnValue, kUpPage and kDownPage stay without a
    // row there.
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
    CCellSpec control = GroupCell(kControl, kTopLevel, "Properties Control", GridSlot(52));
    control.tag = 80;
    const CCellSpec enable =
        TouchVpCell(kEnableVp, kControl, "Enable VP", 53, 81, Field<&CPageElement::m_strAddressEnableVP>());
    const CCellSpec statusVp =
        TouchVpCell(kStatusVp, kControl, "Status VP", 56, 82, Field<&CPageElement::m_strAddressTspVP>());
    // The cycling flag is a child of "Return VP" but has tag 1073, next to the status group's
    // 1072, so the status flags go on with 1074 and 1075. A tag therefore does not tell which
    // group a row is in.
    cells.insert(cells.end(),
                 {vp, TouchReturnCell(kUpVp, kReturnVp, kReturnUpVp, 1057),
                  TouchReturnCell(kDownVp, kReturnVp, kReturnDownVp, 1058),
                  TouchReturnCell(kCyclingVp, kReturnVp, kReturnCyclingVp, 1073), status,
                  TouchReturnCell(kUpStatus, kReturnStatus, kReturnUpStatus, 1074),
                  TouchReturnCell(kDownStatus, kReturnStatus, kReturnDownStatus, 1075), control, enable, statusVp});
    // Any applied edit of the one-finger ring redraws the element, whichever row it came from.
    if (!twoFinger)
        set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    TouchControlTexts(*set);
    return set;
}

std::shared_ptr<const CCellSet> BuildTpkRingProperties() { return ringTable(false); }
std::shared_ptr<const CCellSet> BuildTpkRing2Properties() { return ringTable(true); }

} // namespace

void RegisterTpkRingPropertySets(CPropertySetTable& table)
{
    // Two separate sets are registered, so a change to ringTable outside its twoFinger branches
    // reaches both kinds.
    table.Register(129, MakePropertySet(BuildTpkRingProperties(), CPropertySet::Rebuild::Always));
    table.Register(134, MakePropertySet(BuildTpkRing2Properties(), CPropertySet::Rebuild::Always));
}

// The property set of the TPK Drag touch control (kind 132): a page swipe
// with its threshold, the pages on its left and right sides, the report
// of the target page and an enable VP. Built again at every show.
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/TouchControlCells.h"

using namespace panetext;

namespace {

// Describes the property grid of kind 132 as a table of cells and registers it. The ids number on
// from kTouchFirstOwnCell, behind the shared touch cells, and double as links: a row names its
// group's id as its parent. BuildTpkDragProperties takes the shared cells first, adds its own
// groups and rows, and hands the filled set to TouchControlTexts. Bindings tie the rows to
// CPageElement fields, so no load or apply function is written here.
enum DragCell : int {
    kStyle = kTouchFirstOwnCell,
    kThreshold,
    kTarget,
    kLeftPage,
    kRightPage,
    kReturn,
    kReturnValue,
    kControl,
    kEnableVp,
};

// Grid texts.
enum : int { SweepThreshold = 210, LeftPage = 211, RightPage = 212, TargetPageId = 213 };

std::shared_ptr<const CCellSet> BuildTpkDragProperties()
{
    auto set = std::make_shared<CCellSet>();
    set->kind = 132;
    std::vector<CCellSpec>& cells = set->cells;
    AppendTouchGeneralCells(cells, 132, ToolbarSlot(31), 1365);
    // The left page is kept in m_strTarget and the right page in m_strTitle, so for this kind the
    // title field holds a page.
    CCellSpec left =
        PageNameCell(kLeftPage, kTarget, "Left Side Page", GridSlot(LeftPage), "", Field<&CPageElement::m_strTarget>());
    left.tag = 49;
    // Replaces the options PageNameCell may have set: the table itself lists None alone.
    left.options = {{"None", GridSlot(None)}};
    left.valueText = GridSlot(None);
    CCellSpec right = PageNameCell(kRightPage, kTarget, "Right Side Page", GridSlot(RightPage), "",
                                   Field<&CPageElement::m_strTitle>());
    right.tag = 50;
    right.options = {{"None", GridSlot(None)}};
    right.valueText = GridSlot(None);
    const CCellSpec enable =
        TouchVpCell(kEnableVp, kControl, "Enable VP", 53, 81, Field<&CPageElement::m_strAddressEnableVP>());
    // Groups stand ahead of their rows. The threshold is stored in m_DotWidth, and its Clamp limit
    // turns an entry of 40000 into 32767. Return Value stores the code of the chosen option in
    // m_uValue: 0 for None, 1 for Target Page ID.
    cells.insert(cells.end(), {TaggedGroupCell(kStyle, kTopLevel, "Style", GridSlot(Style), 32),
                               // The threshold is kept within what the grid offers.
                               {.id = kThreshold,
                                .parent = kStyle,
                                .literal = "Sweep Threshold",
                                .name = GridSlot(SweepThreshold),
                                .value = QVariant(0),
                                .tag = 33,
                                .spin = {true, 0, 32767},
                                .bind = Field<&CPageElement::m_DotWidth>(),
                                .limit = {CellLimit::Kind::Clamp, 0, 32767}},
                               TaggedGroupCell(kTarget, kTopLevel, "Target", GridSlot(Target), 48),
                               left,
                               right,
                               TaggedGroupCell(kReturn, kTopLevel, "Return", GridSlot(39), 64),
                               {.id = kReturnValue,
                                .parent = kReturn,
                                .type = CellType::List,
                                .literal = "Return Value",
                                .name = GridSlot(ReturnValue),
                                .value = QStringLiteral("None"),
                                .tag = 65,
                                .options = {{"None", GridSlot(None), 0}, {"Target Page ID", GridSlot(TargetPageId), 1}},
                                .optionsAtRelabel = OptionsAtRelabel::Texts,
                                .valueText = GridSlot(None),
                                .bind = Field<&CPageElement::m_uValue>(),
                                .map = ValueMap::OptionCode},
                               TaggedGroupCell(kControl, kTopLevel, "Properties Control", GridSlot(52), 80),
                               enable});
    TouchControlTexts(*set);
    return set;
}

} // namespace

void RegisterTpkDragPropertySet(CPropertySetTable& table)
{
    // The table is built once, at registration; Rebuild::Always concerns the grid made from it.
    table.Register(132, MakePropertySet(BuildTpkDragProperties(), CPropertySet::Rebuild::Always));
}

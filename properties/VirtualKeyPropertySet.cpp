// The Virtual Key's property set (kind 123): position and size, the VP it
// watches and the value that triggers it, the target page, the key call
// (KeyCallGroups) and the enable VP.
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "properties/CPropertiesWnd.h"
#include "properties/KeyCallGroups.h"
#include "properties/PaneTexts.h"

using namespace panetext;

namespace {

// Ids that tie the cells together: each group's id is the parent of the cells under it. The key
// call's cells have no id here, as AppendKeyCallCells is passed none.
enum VirtualKeyCell : int {
    kGeneral,
    kName,
    kId,
    kX,
    kY,
    kWidth,
    kHeight,
    kCondition,
    kMonitorVp,
    kMonitorValue,
    kTarget,
    kTargetPage,
    kControl,
    kEnableVp,
};

// The trigger value is kept in m_uPressType, which here is a plain number rather than a choice of
// picture as for the toggle. Spin range and limit both run from 1 to 2147483647, so an entry of 0
// lies outside and is refused.
std::shared_ptr<const CCellSet> BuildVirtualKeyProperties()
{
    auto set = std::make_shared<CCellSet>();
    set->kind = 123;
    std::vector<CCellSpec>& cells = set->cells;
    // Assigning replaces whatever the vector holds, so the calls that append cells must come after
    // it.
    cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "name", "Virtual Key", ToolbarSlot(25), ValueTextAt::Relabel),
        IdCell(kId, kGeneral, "Element ID", 123),
        GeometryCell(kX, kGeneral, 1, "x Position"),
        GeometryCell(kY, kGeneral, 2, "y Position"),
        GeometryCell(kWidth, kGeneral, 3, "Element width"),
        GeometryCell(kHeight, kGeneral, 4, "Element height"),
        GroupCell(kCondition, kTopLevel, "Condition", GridSlot(196)),
        {.id = kMonitorVp,
         .parent = kCondition,
         .type = CellType::EditList,
         .literal = "Monitor-VP",
         .name = GridSlot(197),
         .description = "VP",
         .value = QStringLiteral("None"),
         .options = {{"None"}},
         .bind = Field<&CPageElement::m_strVPKAddress>(),
         .map = ValueMap::VpAddress,
         // The 32-bit VPs first, then the 16-bit ones.
         .fill =
             [](CCellContext&, const CCellSpec&, CMFCPropertyGridProperty* p) {
                 // The options are built from nothing at each fill, so a second fill doesn't list
                 // the VPs twice.
                 p->RemoveAllOptions();
                 p->AddOption(NoneText());
                 AddVpOptions(p, theApp.m_projectManager.GetVpN32List());
                 AddVpOptions(p, theApp.m_projectManager.GetVpN16List());
             }},
        {.id = kMonitorValue,
         .parent = kCondition,
         .literal = "Monitor-Value",
         .name = GridSlot(198),
         .description = "Value",
         .value = QVariant(1),
         .spin = {true, 1, 2147483647},
         .bind = Field<&CPageElement::m_uPressType>(),
         .limit = {CellLimit::Kind::Refuse, 1, 2147483647}},
        GroupCell(kTarget, kTopLevel, "Target", GridSlot(Target)),
        TargetPageCell(kTargetPage, kTarget, "target page"),
    };
    AppendKeyCallCells(cells, KeyVariant::VirtualKey);
    cells.push_back(GroupCell(kControl, kTopLevel, "Parameter modification", GridSlot(52)));
    cells.push_back(N16VpCell(kEnableVp, kControl, "Enable VP", GridSlot(53), "Enable Address",
                              Field<&CPageElement::m_strAddressEnableVP>()));
    set->afterBuild = KeyCallAfterBuild;
    // Runs the same whichever cell was applied: the property and the id are ignored and the
    // element is redrawn.
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

void RegisterVirtualKeyPropertySet(CPropertySetTable& table)
{
    // The kind 123 also stands in set->kind and in the ID cell, so the three must agree. No
    // rebuild mode is given, unlike the toggle's Rebuild::Always.
    table.Register(123, MakePropertySet(BuildVirtualKeyProperties()));
}

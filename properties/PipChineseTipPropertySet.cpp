// The property set of the candidate-word tip of a key's pop-up Chinese
// keyboard (kind 220): its place and the number of candidate words. The
// grid has no relabeler: it is built again, in the language in force,
// whenever a tip is shown.
#include "page/CPageElement.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/PropertyCells.h"

using namespace panetext;

namespace {

enum TipCell : int { kGeneral, kName, kId, kX, kY, kWidth, kHeight, kSetting, kWords };

std::shared_ptr<const CCellSet> BuildPipChineseTipProperties()
{
    auto set = std::make_shared<CCellSet>();
    set->kind = 220;
    set->relabels = false;
    CCellSpec name = NameCell(kName, kGeneral, "name", "", GridSlot(19), ValueTextAt::Load);
    name.value = QString();
    CCellSpec width = GeometryCell(kWidth, kGeneral, 3, "Element width");
    width.spin.min = 20;
    set->cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        name,
        PartIdCell(kId, kGeneral, "ID"),
        GeometryCell(kX, kGeneral, 1, "x Position"),
        GeometryCell(kY, kGeneral, 2, "y Position"),
        width,
        GeometryCell(kHeight, kGeneral, 4, "Element height"),
        GroupCell(kSetting, kTopLevel, "Setting", GridSlot(Setting)),
        {.id = kWords,
         .parent = kSetting,
         .literal = "Number Of Candidate Words",
         .name = GridSlot(290),
         .value = QVariant(4),
         .spin = {true, 4, 10},
         .bind = Field<&CPageElement::m_DotWidth>()},
    };
    return set;
}

} // namespace

void RegisterPipChineseTipPropertySet(CPropertySetTable& table)
{
    table.Register(220, MakePropertySet(BuildPipChineseTipProperties(), CPropertySet::Rebuild::Always));
}

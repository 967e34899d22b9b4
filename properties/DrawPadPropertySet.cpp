// The Draw Pad's property set (kind 118): a drawing area of the page bound
// to one 16-bit VP, with an enable VP. The pad's VP is always a 16-bit one.
#include "page/CPageElement.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/PropertyCells.h"

using namespace panetext;

namespace {

enum DrawPadCell : int {
    kGeneral,
    kName,
    kId,
    kX,
    kY,
    kWidth,
    kHeight,
    kContent,
    kVpType,
    kVpAddress,
    kControl,
    kEnableVp,
};

std::shared_ptr<const CCellSet> BuildDrawPadProperties()
{
    auto set = std::make_shared<CCellSet>();
    set->kind = 118;
    // The VP address cell lists the 16-bit VPs only while the type says so.
    CCellSpec address = N16VpCell(kVpAddress, kContent, "VP Address", GridSlot(VpAddress), "vp Address",
                                  Field<&CPageElement::m_strAddress>());
    address.load = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
        p->RemoveAllOptions();
        p->AddOption(NoneText());
        if (ctx.model->m_strAddressType == QLatin1String("VP_N16"))
            ctx.pane.FillN16VpOptions(p, c.bind.get(*ctx.model).toString().left(8));
    };
    set->cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "Element name~~", "Draw Pad", ToolbarSlot(26), ValueTextAt::Relabel),
        IdCell(kId, kGeneral, "ID~~", 118),
        GeometryCell(kX, kGeneral, 1, "X"),
        GeometryCell(kY, kGeneral, 2, "Y"),
        GeometryCell(kWidth, kGeneral, 3, "W"),
        GeometryCell(kHeight, kGeneral, 4, "H"),
        GroupCell(kContent, kTopLevel, "Content", GridSlot(Content)),
        {.id = kVpType,
         .parent = kContent,
         .type = CellType::List,
         .literal = "VP Resource",
         .name = GridSlot(83),
         .description = "VP Resource",
         .value = QStringLiteral("VP_STR"),
         .options = {{"VP_N16"}},
         .bind = Field<&CPageElement::m_strAddressType>(),
         // A pad's VP is a 16-bit one whatever the element was stored
         // with; showing it makes it so, as a change of the element.
         .load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             ctx.Change(ctx.model->m_strAddressType, QStringLiteral("VP_N16"));
             p->SetValue(ctx.model->m_strAddressType);
         },
         .apply = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
             c.bind.set(*ctx.model, p->GetValue());
             ctx.Reload(kVpAddress);
         }},
        address,
        GroupCell(kControl, kTopLevel, "Parameter modification", GridSlot(52)),
        N16VpCell(kEnableVp, kControl, "Enable VP", GridSlot(53), "Enable Address",
                  Field<&CPageElement::m_strAddressEnableVP>()),
    };
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

void RegisterDrawPadPropertySet(CPropertySetTable& table) { table.Register(118, MakePropertySet(BuildDrawPadProperties())); }

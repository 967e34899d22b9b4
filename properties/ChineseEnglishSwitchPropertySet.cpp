// The Chinese-English Switch's property set (kind 136): a touch control of
// the touch-key family with its identifier, its place and size, and the
// icon it shows in English mode, to whose picture it is sized. The grid
// has no relabeler: it is built again, in the language in force, whenever
// a switch is shown.
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "properties/IconCells.h"
#include "properties/PaneTexts.h"

using namespace panetext;

namespace {

constexpr int kSwitch = 136;

enum SwitchCell : int { kGeneral, kName, kId, kX, kY, kWidth, kHeight, kContent, kEnglishIcon };

CCellSpec placeCell(int id, int which, const char* description)
{
    CCellSpec c = GeometryCell(id, kGeneral, which, description);
    // The place ends one before the size.
    c.spin.max = which <= 2 ? 1365 : 1366;
    return c;
}

std::shared_ptr<const CCellSet> BuildChineseEnglishSwitchProperties()
{
    auto set = std::make_shared<CCellSet>();
    set->kind = kSwitch;
    set->relabels = false;
    CCellSpec name = NameCell(kName, kGeneral, "", "", ToolbarSlot(34), ValueTextAt::Load);
    name.value = QString();
    set->cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        name,
        IdCell(kId, kGeneral, "ID Sequence", kSwitch),
        placeCell(kX, 1, "X"),
        placeCell(kY, 2, "Y"),
        placeCell(kWidth, 3, "W"),
        placeCell(kHeight, 4, "H"),
        GroupCell(kContent, kTopLevel, "Content", GridSlot(Content)),
        {.id = kEnglishIcon,
         .parent = kContent,
         .type = CellType::EditList,
         .literal = "English Mode Icon",
         .name = GridSlot(291),
         .value = QStringLiteral("None"),
         .options = {{"None", GridSlot(None)}},
         .valueText = GridSlot(None),
         .load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             const QString icon = ctx.model->m_strIcon;
             p->RemoveAllOptions();
             p->AddOption(NoneText());
             ctx.pane.FillIconOptions(p, icon.left(6));
             // A name the project does not hold is shown as it is stored.
             p->SetValue(ShownIconName(icon));
         },
         .apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             CPageElement* e = ctx.model;
             e->m_strIcon = StoredIconName(p->GetValue().toString());
             e->FitToPicture();
             for (int id : {kX, kY, kWidth, kHeight})
                 ctx.Reload(id);
         }},
    };
    set->afterBuild = [](CCellContext& ctx) {
        if (auto* icon = dynamic_cast<CMyComboGridProperty*>(ctx.Cell(kEnglishIcon)))
            icon->SetPropertyResourceFolder(CProjectManager::GetIconsRelDir());
    };
    return set;
}

} // namespace

void RegisterChineseEnglishSwitchPropertySet(CPropertySetTable& table)
{
    table.Register(kSwitch, MakePropertySet(BuildChineseEnglishSwitchProperties(), CPropertySet::Rebuild::Always));
}

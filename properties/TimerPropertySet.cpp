// The Timer's property set (kind 124): a time held in a 32-bit VP (among
// them the module's eight timer registers), shown as "HH:mm:ss", "mm:ss"
// or "ss" in one of the project's fonts. The canvas previews the form with
// the time of day.
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/TextStyleCells.h"

using namespace panetext;

namespace {

// The ids count up from 0 and so stay below 2000, where the shared text cells begin. A group's id
// is also the parent given to the rows under it, so moving a row to another group means changing
// its parent, not its id.
enum TimerCell : int {
    kGeneral,
    kName,
    kId,
    kX,
    kY,
    kWidth,
    kHeight,
    kStyle,
    kFormat,
    kTimeFormat,
    kContent,
    kTimer,
    kControl,
};

// The shared font, colour and spacing cells come with their own ids and find each other by them.
// No Font Size row is added here, so the font's rules have no size cell to update. The set is
// filled through a mutable pointer and returned as a pointer to const, so the table's holders
// cannot change it through that pointer.
std::shared_ptr<const CCellSet> BuildTimerProperties()
{
    auto set = std::make_shared<CCellSet>();
    // The same 124 is passed to IdCell and to the registration below; the three have to be changed
    // together.
    set->kind = 124;
    std::vector<CCellSpec>& cells = set->cells;
    cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "这里是元素的名称~~", "Timer", ToolbarSlot(ToolbarText::Timer), ValueTextAt::Relabel),
        IdCell(kId, kGeneral, "元素的ID", 124),
        GeometryCell(kX, kGeneral, 1, "元素的x坐标"),
        GeometryCell(kY, kGeneral, 2, "元素的y坐标"),
        GeometryCell(kWidth, kGeneral, 3, "元素宽度"),
        GeometryCell(kHeight, kGeneral, 4, "元素高度"),
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        TextFontCell(kStyle, "选择字体类型", DialogSlot(DlgFont)),
        TextFontColourCell(kStyle, "字体前景色"),
        TextBackColourCell(kStyle, "字体背景色"),
        TextTransparentCell(kStyle, "指定字体是否透明"),
        GroupCell(kFormat, kTopLevel, "Format", GridSlot(71)),
        TextAlignCell(kFormat, "文本串对齐格式"),
        TextSpacingCell(kFormat, "Unfixed char"),
        {.id = kTimeFormat,
         .parent = kFormat,
         .type = CellType::List,
         .literal = "Date/Time Format",
         .name = GridSlot(193),
         .description = "日期格式",
         .value = QStringLiteral("HH:mm:ss"),
         .options = {{"HH:mm:ss", GridSlot(182)}, {"mm:ss", GridSlot(195)}, {"ss", GridSlot(192)}},
         .optionsAtRelabel = OptionsAtRelabel::Texts,
         .bind = Field<&CPageElement::m_strDateFormat>(),
         .map = ValueMap::OptionText,
         .apply = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
             // The chosen text is translated back to the stored form, so picking the second option
             // stores "mm:ss" whatever the language shows. A text that cannot be translated leaves
             // the old form in place. The form is stored before the preview is rebuilt, because
             // UpdateTimerText is given only the time and no form.
             QVariant stored;
             if (CCellContext::ToStored(c, p->GetValue(), &stored))
                 ctx.model->m_strDateFormat = stored.toString();
             // The preview shows the time of day in the form.
             ctx.model->UpdateTimerText(CPageElement::PreviewNow().time());
         }},
        GroupCell(kContent, kTopLevel, "Content", GridSlot(Content)),
        {.id = kTimer,
         .parent = kContent,
         .type = CellType::EditList,
         .literal = "Select Timer",
         .name = GridSlot(194),
         .description = "时钟源",
         .value = QStringLiteral("None"),
         .options = {{"None"}},
         .bind = Field<&CPageElement::m_strAddress>(),
         .map = ValueMap::VpAddress,
         .load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             // The old options are removed first, or a second load would add the list again below
             // the first. Only the first eight characters of the address are passed on; left(8)
             // returns a shorter text such as "None" whole.
             p->RemoveAllOptions();
             p->AddOption(NoneText());
             ctx.pane.FillN32VpOptions(p, ctx.model->m_strAddress.left(8));
         }},
        GroupCell(kControl, kTopLevel, "Parameter modification", GridSlot(52)),
    };
    // cells is a reference into the set, so these rows land behind the group that is their parent.
    AppendTextVpCells(cells, kControl);
    // Whatever was changed, the element's area is painted again.
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

void RegisterTimerPropertySet(CPropertySetTable& table) { table.Register(124, MakePropertySet(BuildTimerProperties())); }

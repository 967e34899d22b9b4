/*
 * Makes the grid rows and the registration that gauge kinds have in common. A kind starts with an
 * empty table from NewGaugeSet, fills it with rows from the cell makers, and hands it to
 * MakeGaugePropertySet, which picks the rows to build by variant and filters typed numbers before
 * they are matched to a cell. Rows with a binding move their value through it, while rows such as
 * the hands type carry load and apply rules that work on the element directly. The rules keep no
 * state of their own: what they read and write is in the element, the grid cell and the shared
 * table.
 */
#include "properties/GaugeCells.h"

#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"

using namespace panetext;

// The "None" option is only a start: the load rule fills the list for the element shown. There is
// no apply rule, so a choice goes to the element through `bind` and the VP address map.
CCellSpec GaugeVpCell(int id, int parent, int slot, const char* description, TBinding<CPageElement> bind,
                      int variant)
{
    return {.id = id,
            .parent = parent,
            .type = CellType::EditList,
            .name = GridSlot(slot),
            .description = description,
            .value = QStringLiteral("None"),
            .variant = variant,
            .options = {{"None"}},
            .bind = bind,
            .map = ValueMap::VpAddress,
            .load = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
                // One call does both jobs: it fills the options and returns the text for the bound
                // address. Dropping the SetValue would leave the cell on its old text under a
                // fresh list.
                p->SetValue(ctx.pane.FillVpOptionsAndGetText(p, c.bind.get(*ctx.model).toString()));
            }};
}

// The start colour is wrapped as an unsigned number, the same variant type that the ParamColour
// binding returns, so the cell holds one type before and after a load.
CCellSpec GaugeColourCell(int id, int parent, int slot, const char* description, COLORREF value,
                          TBinding<CPageElement> bind, int variant)
{
    return {.id = id,
            .parent = parent,
            .type = CellType::Colour,
            .name = GridSlot(slot),
            .description = description,
            .value = QVariant::fromValue<uint>(value),
            .variant = variant,
            .bind = bind};
}

// Turns the text for "None" in the language in force into the fixed word "None", so the stored
// form does not change with the language. An empty text counts as none; any other name is returned
// unchanged.
QString StoredPictureName(const QString& shown)
{
    return shown.isEmpty() || shown == NoneText() ? QStringLiteral("None") : shown;
}

// The work is split between two rules: the fill rule sets the "None" option and the browse folder,
// which do not depend on the element, and the load rule adds the icons and needs the element's
// field.
CCellSpec GaugePictureCell(int id, int parent, int slot, const char* description, TBinding<CPageElement> bind,
                           int variant)
{
    return {.id = id,
            .parent = parent,
            .type = CellType::EditList,
            .name = GridSlot(slot),
            .description = description,
            .value = QStringLiteral("None"),
            .variant = variant,
            .options = {{"None", GridSlot(None)}},
            .valueText = GridSlot(None),
            .valueTextAt = ValueTextAt::Never,
            .bind = bind,
            .fill = [](CCellContext&, const CCellSpec&, CMFCPropertyGridProperty* p) {
                // Clears the option that came with the table, so that "None" stands in the list
                // once, in the language in force.
                p->RemoveAllOptions();
                p->AddOption(NoneText());
                if (auto* combo = dynamic_cast<CMyComboGridProperty*>(p))
                    combo->SetPropertyResourceFolder(CProjectManager::GetIconsRelDir());
            },
            .load = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
                ctx.pane.FillIconOptions(p, c.bind.get(*ctx.model).toString().left(6));
            }};
}

// The correction must follow the check, because it replaces the -1 the check may have left. With a
// trueValue of 1, -1 becomes 1 and 0 stays 0; a kind whose true value is -1 needs no correction. A
// -1 that was in the field before the call is replaced too.
void CheckGaugeImageMark(CCellContext& ctx, int16_t trueValue)
{
    CPageElement* e = ctx.model;
    ctx.pane.CheckElementImageMark(e, &ctx.grid);
    if (e->m_bTransBkg == -1 && trueValue != -1)
        e->m_bTransBkg = trueValue;
}

CPropertySet MakeGaugePropertySet(std::shared_ptr<const CCellSet> set, CPropertySet::Rebuild rebuild,
                                  int buildAllVariant,
                                  bool (*keepsNegative)(const CPageElement&, const QString& name))
{
    // Starts from the usual property set and replaces just the two build rules and the apply rule.
    // The lambdas hold the shared pointer by value, so the table lives as long as the rules that
    // use it.
    CPropertySet s = MakePropertySet(set, rebuild);
    s.build = [set, buildAllVariant](CPropertiesWnd& pane) { BuildCells(pane, *set, buildAllVariant); };
    s.buildForElement = [set](CPropertiesWnd& pane, CPageElement* e) {
        // A style or mode the kind does not know shows an empty grid.
        const int variant = e && set->variantOf ? set->variantOf(*e) : 0;
        if (variant != 0)
            BuildCells(pane, *set, variant);
    };
    s.apply = [set, keepsNegative](CPropertiesWnd& pane, WPARAM, LPARAM l) {
        // The changed property arrives as a pointer in the second message parameter. Without it,
        // or without a current element, the change is dropped.
        auto* p = reinterpret_cast<CMFCPropertyGridProperty*>(l);
        CPageElement* e = pane.GetCurrentElement();
        if (!p || !e)
            return;
        // A negative number is taken as 0 and shown so, before the change
        // is matched (texts are never negative).
        const QVariant v = p->GetValue();
        // Only signed integers are looked at. Colours are unsigned and texts are strings, so
        // neither can be turned into 0 here.
        const bool integer = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong;
        if (integer && v.toLongLong() < 0 && !(keepsNegative && keepsNegative(*e, p->GetName()))) {
            // The 0 is converted to the variant type of the typed value, so a 64-bit cell given -5
            // goes on holding a 64-bit value. It is set before ApplyCell, which is handed the
            // property and not the number.
            QVariant zero(0);
            zero.convert(v.metaType());
            p->SetValue(zero);
        }
        ApplyCell(pane, *set, e, p);
    };
    return s;
}

// Picks an option by its position, so `c` needs at least three. Flags 0 and 2 take the first and
// third, any other takes the second: a flag of 7 shows the second option, and loading leaves the 7
// in the element.
void LoadHandsType(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    const int flag = ctx.model->m_nReturnFlag;
    p->SetValue(c.options[flag == 0 ? 0 : flag == 2 ? 2 : 1].Shown());
}

// Compares with the shown texts, so it follows the language in force. A text that is neither the
// first nor the third option stores 1; an element with flag 7 therefore gets 1 once its second
// option is applied.
void ApplyHandsType(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    const QString text = p->GetValue().toString();
    ctx.model->m_nReturnFlag = text == c.options[0].Shown() ? 0 : text == c.options[2].Shown() ? 2 : 1;
}

// Returned non-const so that the kind can add its cells and rules; MakeGaugePropertySet then takes
// the table as const.
std::shared_ptr<CCellSet> NewGaugeSet(int kind)
{
    auto set = std::make_shared<CCellSet>();
    set->kind = kind;
    set->relabels = false;
    set->clearsAtBuild = false;
    return set;
}

// The caller must keep seven ids in a row for this group: with `first` 10 the group is 10, X is 13
// and the height 16. An id put in between would give a row another row's id.
std::vector<CCellSpec> GaugeGeneralCells(int first, int kind, const char* name, int nameSlot,
                                         CCellSpec::Rule widthApply, CCellSpec::Rule heightApply)
{
    const int general = first;
    CCellSpec x = GeometryCell(first + 3, general, 1, "X");
    CCellSpec y = GeometryCell(first + 4, general, 2, "Y");
    x.spin.max = y.spin.max = 1365;
    CCellSpec width = GeometryCell(first + 5, general, 3, "W");
    CCellSpec height = GeometryCell(first + 6, general, 4, "H");
    width.apply = widthApply;
    height.apply = heightApply;
    // Their own rules keep to the screen without a line: a size beyond the
    // spin is refused by the grid.
    width.spin.beyondToRule = height.spin.beyondToRule = false;
    return {GroupCell(general, kTopLevel, "General", GridSlot(panetext::General)),
            NameCell(first + 1, general, "name", name, ToolbarSlot(nameSlot), ValueTextAt::Load),
            IdCell(first + 2, general, "ID Sequence", kind),
            x,
            y,
            width,
            height};
}

// There is no binding, so `load` and `apply` must carry the mode between cell and element in full.
// "Hand" is just the start value and stays if `load` sets nothing.
CCellSpec GaugeModeCell(int id, int parent, std::vector<CellOption> options, CCellSpec::Rule load,
                        CCellSpec::Rule apply)
{
    return {.id = id,
            .parent = parent,
            .type = CellType::List,
            .name = DialogSlot(124),
            .description = "mode",
            .value = QStringLiteral("Hand"),
            .options = std::move(options),
            .load = load,
            .apply = apply};
}

// A range that goes below 0 is not enough to accept negative numbers: the apply rule of
// MakeGaugePropertySet turns them into 0 unless the kind's keepsNegative answers true for that
// row.
CCellSpec GaugeIntCell(int id, int parent, int slot, const char* description, int min, int max, int value,
                       TBinding<CPageElement> bind, int variant)
{
    return {.id = id,
            .parent = parent,
            .name = GridSlot(slot),
            .description = description,
            .value = QVariant(value),
            .spin = {true, min, max},
            .variant = variant,
            .bind = bind};
}

CCellSpec GaugeFontCell(int id, int parent, UiText name, int variant)
{
    return {.id = id,
            .parent = parent,
            .type = CellType::List,
            .name = name,
            .description = "font",
            .value = QStringLiteral("24 ASCII/GB2312 (FW*)"),
            .variant = variant,
            .bind = Field<&CPageElement::m_strFont>(),
            .apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
                // The font name goes in first, because ApplyFont takes no argument and has to work
                // from the element.
                ctx.model->m_strFont = p->GetValue().toString();
                ctx.model->ApplyFont();
            }};
}

// The order of the options is part of the rules: the load and apply rules use positions 0, 1 and
// 2, so sorting or inserting here would change which flag each text means.
CCellSpec GaugeHandsTypeCell(int id, int parent, int variant)
{
    return {.id = id,
            .parent = parent,
            .type = CellType::List,
            .name = GridSlot(222),
            .description = "Pointer Type",
            .value = QStringLiteral("Quadrangle"),
            .variant = variant,
            .options = {{"Line", GridSlot(287)}, {"Quadrangle", GridSlot(288)}, {"Trangle", GridSlot(289)}},
            .valueText = GridSlot(288),
            .load = LoadHandsType,
            .apply = ApplyHandsType};
}

// The String Variable's property set (kind 101): a text the module reads
// from a string VP or a 16-bit VP, in a font with its colours, mask,
// alignment and spacing, in two variants: plain, and scrolling with a
// direction, a step and a cycle VP. The variant follows the element's
// scroll flag; the grid is built again at every show, so its names and
// options are those of the language in force.
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/TextStyleCells.h"

using namespace panetext;

namespace {

// Builds the grid for a text read from a VP, as one table whose scroll rows are tagged with a
// variant. m_uValue decides the variant: zero leaves those rows out, anything else brings them in.
// Changing the scroll flag asks for the grid to be shown again, while changing the VP resource
// clears the address and refills its option list in place. The length is limited before it is
// stored, and the element is redrawn by the closing hook.
enum StringVariableCell : int {
    kGeneral,
    kName,
    kId,
    kX,
    kY,
    kWidth,
    kHeight,
    kStyle,
    kScroll,
    kScrollDirection,
    kScrollPixels,
    kFormat,
    kContent,
    kVpResource,
    kVpAddress,
    kLength,
    kControl,
    kScrollCycleVp,
    kPreview,
    kPreviewValue,
};

constexpr int kScrolling = 1; // the variant
constexpr int kScrollOn = 10; // m_uValue of a scrolling text
// Values of m_wVPMode, used both as the option codes of the "VP Resource" row and to choose the
// address list in fillAddress.
constexpr int kResourceString = 0;
constexpr int kResourceN16 = 16;
// Must agree with the "Length" row, whose default and upper spin limit are also 127.
constexpr uint32_t kMaxLength = 127;

// The VPs of the element's resource as options, the address shown.
void fillAddress(CCellContext& ctx, CMFCPropertyGridProperty* p)
{
    // Runs when the address cell is loaded and again when the resource changes, so the old options
    // are removed first; otherwise the two resources' VPs would pile up in one list. A mode that
    // is neither 0 nor 16 leaves only the "none" entry.
    CPageElement* e = ctx.model;
    p->RemoveAllOptions();
    p->AddOption(NoneText());
    if (e->m_wVPMode == kResourceString)
        ctx.pane.FillStringVpOptions(p, e->m_strAddress.left(8));
    else if (e->m_wVPMode == kResourceN16)
        ctx.pane.FillN16VpOptions(p, e->m_strAddress.left(8));
}

void loadScroll(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    // The row is hidden when the project's model does not support "NewControl", but its value is
    // still set below.
    p->Show(theApp.m_projectManager.ModelSupports(QStringLiteral("NewControl")) != 0, false);
    // Any value other than zero counts as scrolling, not just kScrollOn, which is the same test
    // variantOf makes.
    ctx.ShowValue(p, c.options[ctx.model->m_uValue != 0 ? 0 : 1].Shown());
}

void applyScroll(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    // Compared with the option's shown text, not its English literal, so the test holds in a
    // translated grid too.
    ctx.model->m_uValue = p->GetValue().toString() == c.options[0].Shown() ? kScrollOn : 0;
    // The other variant is built once this notification has returned: the
    // changed cell is part of the grid until then.
    ctx.ShowAgainLater();
}

void applyResource(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    // A new resource makes the old address meaningless, so mode, address and option list change
    // together.
    CPageElement* e = ctx.model;
    // The conversion comes before any change: if the shown text has no stored value, the element
    // keeps its old resource and address.
    QVariant stored;
    if (!CCellContext::ToStored(c, p->GetValue(), &stored))
        return;
    // The address belongs to the other resource's VPs.
    e->m_strAddress = QStringLiteral("None");
    // Must be set before fillAddress runs, because that function reads m_wVPMode to choose between
    // string VPs and 16-bit VPs.
    e->m_wVPMode = static_cast<uint16_t>(stored.toInt());
    if (CMFCPropertyGridProperty* address = ctx.Cell(kVpAddress))
        fillAddress(ctx, address);
}

void applyLength(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    // Compared unsigned: a negative length is too long as well.
    const uint32_t length = p->GetValue().toUInt();
    // In this element m_uPressType holds the text length. An entry of 200 is stored as 127, and so
    // is -1, which becomes 4294967295 when read as unsigned.
    ctx.model->m_uPressType = static_cast<int>(length > kMaxLength ? kMaxLength : length);
    // Shows the stored length, so a limited entry does not stay in the cell as typed.
    ctx.ShowValue(p, ctx.model->m_uPressType);
}

std::shared_ptr<const CCellSet> BuildStringVariableProperties()
{
    auto set = std::make_shared<CCellSet>();
    set->kind = 101;
    std::vector<CCellSpec>& cells = set->cells;
    // The order of this list puts each group header before its rows. The scroll direction and step
    // are the only rows here with a variant; the rest belong to both grids.
    cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "", "String Variable", ToolbarSlot(ToolbarText::StringVariable),
                 ValueTextAt::Relabel),
        IdCell(kId, kGeneral, "element ID", 101),
        GeometryCell(kX, kGeneral, 1, "x"),
        GeometryCell(kY, kGeneral, 2, "y"),
        GeometryCell(kWidth, kGeneral, 3, "w"),
        GeometryCell(kHeight, kGeneral, 4, "h"),
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        TextFontCell(kStyle, "font", DialogSlot(DlgFont)),
        TextFontSizeCell(kStyle, "FontSize", kSizeLockedByFont | kSizeShowsStored, true),
        TextFontColourCell(kStyle, "foreground color"),
        TextBackColourCell(kStyle, "background"),
        TextTransparentCell(kStyle, "transparent"),
        TextMaskCell(kStyle, "Mask"),
        {.id = kScroll,
         .parent = kStyle,
         .type = CellType::List,
         .literal = "Scroll",
         .name = GridSlot(68),
         .value = QStringLiteral("False"),
         .options = TrueFalseOptions(kScrollOn),
         .load = loadScroll,
         .apply = applyScroll},
        {.id = kScrollDirection,
         .parent = kStyle,
         .type = CellType::List,
         .literal = "Scroll Direction",
         .name = GridSlot(69),
         .value = QStringLiteral("Horizontal"),
         .variant = kScrolling,
         .options = {{"Horizontal", GridSlot(215), 0}, {"Vertical", GridSlot(216), 1}},
         .bind = Field<&CPageElement::m_nReturnFlag>(),
         .map = ValueMap::OptionCode},
        {.id = kScrollPixels,
         .parent = kStyle,
         .literal = "Scroll Pixels",
         .name = GridSlot(70),
         .value = QVariant(10),
         .spin = {true, 0, 32767},
         .variant = kScrolling,
         .bind = Field<&CPageElement::m_DotWidth>()},
        GroupCell(kFormat, kTopLevel, "Format", GridSlot(71)),
        TextAlignCell(kFormat, "Align", true),
        TextSpacingCell(kFormat, "Unfixed char"),
        GroupCell(kContent, kTopLevel, "Content", GridSlot(Content)),
        {.id = kVpResource,
         .parent = kContent,
         .type = CellType::List,
         .literal = "VP Resource",
         .name = GridSlot(83),
         .description = "VP Resource",
         .value = QStringLiteral("VP_STR"),
         .options = {{"VP_STR", {}, kResourceString}, {"VP_N16", {}, kResourceN16}},
         .bind = Field<&CPageElement::m_wVPMode>(),
         .map = ValueMap::OptionCode,
         .apply = applyResource},
        {.id = kVpAddress,
         .parent = kContent,
         .type = CellType::EditList,
         .literal = "VP Address",
         .name = GridSlot(VpAddress),
         .description = "vp Address",
         .value = QStringLiteral("None"),
         .options = {{"None"}},
         .bind = Field<&CPageElement::m_strAddress>(),
         .map = ValueMap::VpAddress,
         .load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) { fillAddress(ctx, p); }},
        {.id = kLength,
         .parent = kContent,
         .literal = "Length",
         .name = GridSlot(84),
         .description = "string lenght",
         .value = QVariant(127),
         .spin = {true, 0, 127},
         .bind = Field<&CPageElement::m_uPressType>(),
         .apply = applyLength},
        GroupCell(kControl, kTopLevel, "Properties Control", GridSlot(52)),
    };
    // The assignment above replaced the vector, so the control rows are added afterwards, while
    // the "Properties Control" group is still the last one.
    AppendTextVpCells(cells, kControl);
    // The VP helper takes no variant, so the row is built first, tagged as a scrolling row and
    // then added.
    CCellSpec cycle = N16VpCell(kScrollCycleVp, kControl, "Scroll Cycle VP", GridSlot(89), "Scroll Cycle Address",
                                Field<&CPageElement::m_strAddressAniVP>());
    cycle.variant = kScrolling;
    cells.push_back(cycle);
    cells.push_back(GroupCell(kPreview, kTopLevel, "Preview", GridSlot(90)));
    // The preview text is kept in m_elementName, so editing it changes that member of the element.
    cells.push_back({.id = kPreviewValue,
                     .parent = kPreview,
                     .literal = "Preview Value",
                     .name = GridSlot(91),
                     .description = "preview",
                     .value = QStringLiteral("Abc"),
                     .bind = Field<&CPageElement::m_elementName>()});
    // Built at every show, in the language of that show.
    for (CCellSpec& c : cells)
        c.textsAtBuild = true;
    // Returns 1 for any non-zero m_uValue and 0 otherwise; with 0 the direction, step and cycle VP
    // rows are left out.
    set->variantOf = [](const CPageElement& e) { return e.m_uValue != 0 ? kScrolling : 0; };
    // A rebuilt grid has new cells, so the font list is filled after each build.
    set->afterBuild = [](CCellContext& ctx) { ctx.pane.FillFontOptions(&ctx.grid, 1); };
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

void RegisterStringVariablePropertySet(CPropertySetTable& table)
{
    // WithElement goes with variantOf above, which needs an element to tell the two grids apart.
    table.Register(101, MakePropertySet(BuildStringVariableProperties(), CPropertySet::Rebuild::WithElement));
}

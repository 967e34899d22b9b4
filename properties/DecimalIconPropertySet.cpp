// The Decimal Icon's property set (kind 122): a VP's value drawn as a
// number of digit icons of the project or of a library, with its
// alignment, integer and decimal digits, transparency, compile width and
// the VPs that change it at run time.
#include "app/core/CCorvaneApp.h"
#include "fw/ui/PropertyGridView.h"
#include "page/CPageElement.h"
#include "project/CDeviceModelTable.h"
#include "project/ProjectTexts.h"
#include "properties/CPropertiesWnd.h"
#include "properties/IconCells.h"
#include "properties/PaneTexts.h"

#include <algorithm>

using namespace panetext;

namespace {

constexpr int kDecimalIcon = 122;

// Ids of the grid's rows, groups included; a row names its group through these ids.
// kIconLibraryVp, which showByModel also switches, is not one of them.
enum DecimalIconCell : int {
    kGeneral,
    kName,
    kId,
    kX,
    kY,
    kWidth,
    kHeight,
    kStyle,
    kTransparent,
    kColour,
    kFormat,
    kAlign,
    kIntegerDigits,
    kDecimalDigits,
    kContent,
    kVpType,
    kVpAddress,
    kLibrary,
    kList,
    kChooser,
    kAdvance,
    kCompileAs,
    kLocation,
    kControl,
    kIconVp,
    kDigitsVp,
    kPreview,
    kPreviewValue,
};

// Builds the choices from `from` up to 9, with "Auto" in front when asked for. digitOptions(1,
// true) gives Auto and 1 to 9, digitOptions(0, false) gives 0 to 9. `from` indexes the digit array
// directly, so it must not be negative; above 9 it adds no digit.
std::vector<CellOption> digitOptions(int from, bool withAuto)
{
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    std::vector<CellOption> options;
    if (withAuto)
        options.push_back({"Auto", GridSlot(Auto)});
    for (int d = from; d <= 9; ++d)
        options.push_back({digits[d]});
    return options;
}

// Shared apply rule of the icon list and the icon chooser, so both routes to a picture end alike.
// If TakeChosenIcon reports false, the cell's text and the image mark are left alone. Otherwise
// the text is set from the element's stored icon, not from what was typed or picked.
void applyFirstIcon(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    if (!TakeChosenIcon(ctx, p))
        return;
    CPageElement* e = ctx.model;
    p->SetValue(ShownIconName(e->m_strIcon));
    ctx.pane.CheckElementImageMark(e, &ctx.grid);
}

// "Icon Pack VP" on the models with icon libraries, "Decimal Digits VP"
// on the one model of a one-entry model list.
void showByModel(CCellContext& ctx)
{
    ctx.Show(kIconLibraryVp, ModelHasIconLibraries());
    ctx.Show(kDigitsVp, CDeviceModelTable::IsSingleListedModel(theApp.m_projectManager.m_config.m_strDeviceModel));
}

// Takes the current name and the older wording alike. The older one is replaced only when the VP
// type cell is loaded, so a test for "VP_N16" alone would depend on that load having run.
bool is16Bit(const QString& type) { return type == QLatin1String("VP_N16") || type == QLatin1String("16 bit number"); }

// The preview as a 16-bit VP holds it: within one turn either way of the
// VP's range by its low 16 bits (32768 is -32768), past that at the nearer
// end.
int64_t fittedTo16Bits(int64_t v)
{
    // Examples: 40000 is within one turn and becomes -25536, 65535 becomes -1, and both 65536 and
    // -65536 become 0. 65537 is past the turn and gives 32767, -65537 gives -32768.
    if (v < -65536)
        return -32768;
    if (v > 65536)
        return 32767;
    // Going through unsigned types keeps the low 16 bits of a negative number well defined: -40000
    // leaves 25536.
    return int16_t(uint16_t(uint64_t(v) & 0xFFFF));
}

// The value of a text of an optional sign and decimal digits that 32 bits
// hold.
bool wholeNumber(const QString& text, int64_t* value)
{
    // The number is read into 64 bits and only then held against the 32-bit limits, so 2147483648
    // is refused instead of wrapping. On failure `*value` is not written.
    qlonglong v = 0;
    if (!fw::WholeNumber(text, &v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    *value = v;
    return true;
}

// Besides returning the cell table this registers the kind's icon rows, so calling it has an
// effect outside its result. Cells that differ from their shared makers are prepared first as
// copies with the type or a rule replaced, then placed in the table.
std::shared_ptr<const CCellSet> BuildDecimalIconProperties()
{
    RegisterIconRows({.kind = kDecimalIcon,
                      .library = kLibrary,
                      .pictures = {{kList, kChooser, &CPageElement::m_strIcon}},
                      .transparent = kTransparent,
                      .colour = kColour,
                      // m_wVPMode is the compile width.
                      .autoKey = AutoKeyField::None,
                      .fixedListAtLoad = true});
    auto set = std::make_shared<CCellSet>();
    set->kind = kDecimalIcon;
    CCellSpec library = IconLibraryCell(kLibrary, kContent, "Icon", "ICON lib");
    library.type = CellType::EditList;
    CCellSpec list = IconListCell(kList, kContent, "Icon", GridSlot(129), "ICON file");
    // The list and the chooser both write m_strIcon, as the registration above says, so they need
    // the same rule; changing only one of them would make the two rows behave differently.
    list.apply = applyFirstIcon;
    CCellSpec chooser = IconChooserCell(kChooser, kContent, GridSlot(129));
    chooser.apply = applyFirstIcon;
    CCellSpec vpType = IconVpTypeCell(kVpType, kContent, "VP_N16", "数据位", kVpAddress);
    vpType.load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
        // Older elements name the widths in words.
        QString& type = ctx.model->m_strAddressType;
        if (type == QLatin1String("16 bit number"))
            ctx.Change(type, QStringLiteral("VP_N16"));
        else if (type == QLatin1String("32 bit number"))
            ctx.Change(type, QStringLiteral("VP_N32"));
        // `type` is a reference to the element's own field, so after a change above the cell shows
        // the new name, not the older wording. A text that matches neither older name is shown as
        // stored.
        p->SetValue(type);
    };
    // A reference into the set: the assignment below replaces whatever the table holds, so the
    // rows that are appended must come after it.
    std::vector<CCellSpec>& cells = set->cells;
    cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "name", "Decimal Icon", ToolbarSlot(16), ValueTextAt::Relabel),
        IdCell(kId, kGeneral, "ID", kDecimalIcon),
        GeometryCell(kX, kGeneral, 1, "X"),
        GeometryCell(kY, kGeneral, 2, "Y"),
        GeometryCell(kWidth, kGeneral, 3, "W"),
        GeometryCell(kHeight, kGeneral, 4, "H"),
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        TransparentCell(kTransparent, kStyle, "Font Alpha", false),
        TransparentColourCell(kColour, kStyle, "transparent color"),
        GroupCell(kFormat, kTopLevel, "Format", GridSlot(71)),
        {.id = kAlign,
         .parent = kFormat,
         .type = CellType::List,
         .literal = "Align",
         .name = GridSlot(72),
         .description = "Align Type",
         .value = QStringLiteral("Left"),
         .options = {{"Left", GridSlot(73)}, {"Right", GridSlot(74)}, {"Center", GridSlot(75)}},
         .optionsAtRelabel = OptionsAtRelabel::Texts,
         .bind = Field<&CPageElement::m_strAlign>(),
         .map = ValueMap::OptionText},
        {.id = kIntegerDigits,
         .parent = kFormat,
         .type = CellType::List,
         .literal = "Integer Digits",
         .name = GridSlot(92),
         .description = "0",
         .value = QStringLiteral("Auto"),
         .options = digitOptions(1, true),
         .optionsAtRelabel = OptionsAtRelabel::Texts,
         .bind = Field<&CPageElement::m_strNumberInteger>(),
         .map = ValueMap::OptionTextOrSame},
        {.id = kDecimalDigits,
         .parent = kFormat,
         .type = CellType::List,
         .literal = "Decimal Digits",
         .name = GridSlot(93),
         .description = "(0-表示无小数，1-输出1位小数)",
         .value = QStringLiteral("0"),
         .options = digitOptions(0, false),
         .bind = Field<&CPageElement::m_strNumberDecimal>(),
         .map = ValueMap::OptionTextOrSame},
        GroupCell(kContent, kTopLevel, "Content", GridSlot(Content)),
        vpType,
        IconVpAddressCell(kVpAddress, kContent, "键盘返回值保存地址"),
        library,
        list,
        chooser,
        GroupCell(kAdvance, kTopLevel, "Advance", GridSlot(94)),
        {.id = kCompileAs,
         .parent = kAdvance,
         .type = CellType::List,
         .literal = "Compile As",
         .name = GridSlot(CompileAs),
         .description = "Auto_vp_mode",
         .value = QStringLiteral("I16"),
         .options = {{"Auto", GridSlot(Auto), 0}, {"I16", {}, 16}, {"I32", {}, 32}},
         .optionsAtRelabel = OptionsAtRelabel::Texts,
         .bind = Field<&CPageElement::m_wVPMode>(),
         .map = ValueMap::OptionCode,
         .load = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
             // A stored width without an option is shown as the "None" text, and the element keeps
             // its number. 16 shows I16 and 0 shows Auto, while 8 has no option and shows "None".
             QVariant shown;
             p->SetValue(CCellContext::ToShown(c, c.bind.get(*ctx.model), &shown) ? shown.toString() : NoneText());
         }},
        N16VpCell(kLocation, kAdvance, "Location pointer", GridSlot(144), "Location pointer",
                  Field<&CPageElement::m_strMask>()),
        GroupCell(kControl, kTopLevel, "Parameter modification", GridSlot(52)),
    };
    // The icon VP rows are appended here so that they follow the "Parameter modification" group
    // and stand before the decimal digits VP in the table.
    AppendIconVpCells(cells, kControl, {IconVpCell(kIconVp, kControl)});
    cells.push_back(N16VpCell(kDigitsVp, kControl, "DecimalDigits VP", GridSlot(98), "DecimalDigits Address",
                              Field<&CPageElement::m_strAddressAniVP>()));
    cells.insert(cells.end(), {
        GroupCell(kPreview, kTopLevel, "Character Preview", GridSlot(90)),
        {.id = kPreviewValue,
         .parent = kPreview,
         .literal = "Character",
         .name = GridSlot(91),
         .description = "Preview",
         .value = QStringLiteral("0"),
         .spin = {true, -32768, 32767, true},
         .load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             // The preview number is kept as text in m_elementName. An empty text, or one that is
             // no number, reads as 0, and loading does not write that 0 back.
             ctx.ShowValue(p, QString::number(ctx.model->m_elementName.toInt()));
         },
         .apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             CPageElement* e = ctx.model;
             const QString typed = p->GetValue().toString().trimmed();
             int64_t v = 0;
             // Parsing comes before anything is stored, so a text such as "12a" or a number beyond
             // 32 bits reaches neither the 16-bit fitting nor the element.
             if (!wholeNumber(typed, &v)) {
                 // Refused whole, never cut: the element keeps its value.
                 theApp.PrintOutput(FillTextMarkers(Output(OutputText::PreviewValueRefused), {typed}));
                 ctx.ShowValue(p, QString::number(e->m_elementName.toInt()));
                 return;
             }
             // Only a 16-bit VP type folds the number. With VP_N16 a typed 32768 is stored as
             // "-32768"; with VP_N32 it stays "32768", although it lies beyond the spin's upper
             // end.
             if (is16Bit(e->m_strAddressType))
                 v = fittedTo16Bits(v);
             e->m_elementName = QString::number(v);
             // Shows the stored text again, because fitting or trimming may have made it differ
             // from what was typed.
             ctx.ShowValue(p, e->m_elementName);
         }},
    });
    // The model-dependent rows are switched here and again after each load. They follow the
    // project's device model, not the element, so a grid that is loaded without being built again
    // still gets the right rows.
    set->afterBuild = [](CCellContext& ctx) {
        IconRowsAfterBuild(ctx);
        showByModel(ctx);
    };
    set->afterLoad = [](CCellContext& ctx) {
        LoadIconRows(ctx);
        showByModel(ctx);
    };
    // The redraw sits here for the whole kind. The appliers written above do not redraw by
    // themselves, and a new one need not either.
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

void RegisterDecimalIconPropertySet(CPropertySetTable& table)
{
    // The table is built at registration, not at each show, so nothing in it may depend on an
    // element or on the device model of the moment; such choices belong in the load and
    // after-build rules.
    table.Register(kDecimalIcon, MakePropertySet(BuildDecimalIconProperties()));
}

// The Number Variable's property set (kind 103): the value of a 16-, 32-
// or 64-bit VP or of a system register, shown decimal or hexadecimal with
// counts of integer and decimal digits, a sign interpretation and a
// compile width, in a font with its colours, mask, alignment and spacing.
// The data type offers "Float" only where the VP can hold one; a stored
// "Float" the VP no longer allows falls back to "Signed".
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "project/CDeviceModelTable.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/TextStyleCells.h"

using namespace panetext;

namespace {

// These ids serve as the parent links in the table and as the keys for ctx.Cell(). The font,
// colour, alignment and spacing cells come from shared builders and have no entry here.
enum NumberVariableCell : int {
    kGeneral,
    kName,
    kId,
    kX,
    kY,
    kWidth,
    kHeight,
    kStyle,
    kFormat,
    kIntegerDigits,
    kDecimalDigits,
    kDisplayFormat,
    kContent,
    kVpResource,
    kVpAddress,
    kAdvance,
    kCompileAs,
    kDataType,
    kControl,
    kDecimalDigitsVp,
    kPreview,
    kPreviewValue,
};

// The numbers are what the element stores in m_uValue, so they must keep their values.
enum NumberType : int { kSigned = 0, kUnsigned = 1, kFloat = 2 };

// Decides whether "Hexadecimal" is offered as a display format.
bool newControlModel() { return theApp.m_projectManager.ModelSupports(QStringLiteral("NewControl")) != 0; }

// The VP width of a stored VP type, older spellings included; 0 for a
// system register or an unknown type.
int widthOfType(const QString& type)
{
    if (type == QLatin1String("VP_N16") || type == QLatin1String("16 bit number"))
        return 16;
    if (type == QLatin1String("VP_N32") || type == QLatin1String("32 bit number"))
        return 32;
    if (type == QLatin1String("VP_N64") || type == QLatin1String("64 bit number"))
        return 64;
    // Callers rely on the 0: loadResource leaves such a type as it is, and fillAddress goes to its
    // default branch, where "VP_REG" is handled.
    return 0;
}

// Whether the data type may be "Float": a 16-bit VP holds none. `byArea`
// judges the VP by its address (an edit), else by the stored type (a load).
bool floatAllowed(const CPageElement& e, bool byArea)
{
    // With no VP chosen there is nothing to restrict yet, so "Float" stays available until an
    // address is set.
    if (e.m_strAddress == QLatin1String("None"))
        return true;
    // A compile width of 0 means "Auto", so the VP's own width decides. By address, the 16-bit VPs
    // are those that start with "0x08".
    if (e.m_wVPMode == 0)
        return byArea ? !e.m_strAddress.startsWith(QLatin1String("0x08")) : widthOfType(e.m_strAddressType) != 16;
    // A set compile width outranks the VP: 16 rules out "Float" even on a 32-bit VP, and 32 allows
    // it even on a 16-bit one.
    return e.m_wVPMode != 16;
}

void fillDataTypes(CMFCPropertyGridProperty* p, bool withFloat)
{
    p->RemoveAllOptions();
    p->AddOption(Grid(Signed));
    p->AddOption(Grid(Unsigned));
    if (withFloat)
        p->AddOption(Grid(Float));
}

// A number other than 1 or 2 is shown as "Signed", so an unexpected stored value still gives a
// valid text.
const QString& dataTypeText(int type)
{
    return Grid(type == kUnsigned ? Unsigned : type == kFloat ? Float : Signed);
}

// After the VP or its compile width changed: the data types it allows, a
// "Float" it no longer allows becoming "Signed".
void followDataType(CCellContext& ctx)
{
    // The caller must store its change first, as the decision is made from the element. With
    // "Auto" and "Float" stored, taking an address that starts with "0x08" shortens the list to
    // two types and sets m_uValue from 2 to 0.
    CPageElement* e = ctx.model;
    const bool withFloat = floatAllowed(*e, true);
    CMFCPropertyGridProperty* p = ctx.Cell(kDataType);
    if (p)
        fillDataTypes(p, withFloat);
    if (e->m_uValue == kFloat && !withFloat) {
        e->m_uValue = kSigned;
        ctx.ShowValue(p, dataTypeText(kSigned));
    }
}

void fillAddress(CCellContext& ctx, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    p->RemoveAllOptions();
    p->AddOption(NoneText());
    // Eight characters cover "0x" and six digits, so anything that follows them in the stored
    // address is not passed on. The system registers below get the whole address instead.
    const QString head = e->m_strAddress.left(8);
    switch (widthOfType(e->m_strAddressType)) {
    case 16: ctx.pane.FillN16VpOptions(p, head); break;
    case 32: ctx.pane.FillN32VpOptions(p, head); break;
    case 64: ctx.pane.FillN64VpOptions(p, head); break;
    default:
        // "VP_REG" has no width and therefore arrives here. For any other type without a width the
        // list holds just "None".
        if (e->m_strAddressType == QLatin1String("VP_REG"))
            ctx.pane.FillSystemVpOptions(p, e->m_strAddress);
        break;
    }
}

void loadResource(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // Older elements name their type in words.
    static const char* const kTypes[] = {"VP_N16", "VP_N32", "VP_N64"};
    // An element that stores "32 bit number" has width 32 and is rewritten to "VP_N32", so the
    // text matches an option of the cell. "VP_REG" and "None" have width 0 and are not touched.
    if (const int width = widthOfType(e->m_strAddressType))
        ctx.Change(e->m_strAddressType, QString::fromLatin1(kTypes[width == 16 ? 0 : width == 32 ? 1 : 2]));
    ctx.ShowValue(p, e->m_strAddressType);
}

void applyResource(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString text = p->GetValue().toString();
    // "None" is stored in English whatever language the grid shows, because the code compares the
    // stored text with the English word.
    e->m_strAddressType = text == NoneText() ? QStringLiteral("None") : text;
    // The address belongs to the other type's VPs: the cell shows "None"
    // and so does the element.
    e->m_strAddress = QStringLiteral("None");
    // Type and address must both be set by now, since fillAddress reads the two of them. Doing
    // this earlier would list the VPs of the old type.
    if (CMFCPropertyGridProperty* address = ctx.Cell(kVpAddress))
        fillAddress(ctx, address);
    // The address is "None" at this point, so "Float" is still allowed even right after choosing
    // "VP_N16". The real check follows when an address is taken.
    followDataType(ctx);
}

void applyAddress(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    const bool taken = CPropertiesWnd::TakeVpOfGrid(p->GetValue().toString(), &ctx.model->m_strAddress);
    // The cell is rewritten from the element whether or not the text was accepted, so it ends up
    // showing the stored address in the display form.
    ctx.ShowValue(p, CPropertiesWnd::ShownVpText(ctx.model->m_strAddress));
    if (taken)
        followDataType(ctx);
}

void loadCompileAs(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    // A stored width other than these four, such as 128 for a string, is shown as "None" and is
    // not changed by the load.
    switch (ctx.model->m_wVPMode) {
    case 0: ctx.ShowValue(p, Grid(Auto)); break;
    case 16: ctx.ShowValue(p, QStringLiteral("N16")); break;
    case 32: ctx.ShowValue(p, QStringLiteral("N32")); break;
    case 64: ctx.ShowValue(p, QStringLiteral("N64")); break;
    default: ctx.ShowValue(p, NoneText()); break;
    }
}

void applyCompileAs(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString text = p->GetValue().toString();
    // Both the translated text and the English word count as "Auto". A text that fits none of the
    // cases keeps the stored width.
    if (text == Grid(Auto) || text == QLatin1String("Auto"))
        e->m_wVPMode = 0;
    else if (text == QLatin1String("N16"))
        e->m_wVPMode = 16;
    else if (text == QLatin1String("N32"))
        e->m_wVPMode = 32;
    else if (text == QLatin1String("N64"))
        e->m_wVPMode = 64;
    // The compile width takes part in the "Float" decision: a change from "N32" to "N16" turns a
    // stored "Float" into "Signed".
    followDataType(ctx);
}

void loadDataType(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    // A load judges by the stored VP type, whereas the edits above judge by the address.
    fillDataTypes(p, floatAllowed(*ctx.model, false));
    ctx.ShowValue(p, dataTypeText(ctx.model->m_uValue));
}

void applyDataType(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    // Compared with the texts of the language in force, the same ones fillDataTypes puts in the
    // list.
    const QString text = p->GetValue().toString();
    if (text == Grid(Unsigned))
        ctx.model->m_uValue = kUnsigned;
    else if (text == Grid(Signed))
        ctx.model->m_uValue = kSigned;
    else if (text == Grid(Float))
        ctx.model->m_uValue = kFloat;
}

// Runs at load and again at a change of language, so the texts and the model's choice of formats
// stay current together.
void displayFormats(CMFCPropertyGridProperty* p)
{
    p->RemoveAllOptions();
    p->AddOption(Grid(97));
    if (newControlModel())
        p->AddOption(Grid(99));
}

// The preview keeps only what a number shows: digits, hexadecimal
// letters, signs and the point.
QString previewNumber(const QString& typed)
{
    // The filter looks at single characters, not at the form of a number. "Temp 25 C" becomes
    // "e25C", since "e" and "C" are hexadecimal letters, and "1.2.3" passes unchanged.
    QString out;
    for (const QChar c : typed) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f') || u == '+' || u == '-' ||
            u == '.')
            out += c;
    }
    return out;
}

// Describes the rows as a table in which a group comes before the cells that name it as parent;
// new cells should keep to that order.
std::shared_ptr<const CCellSet> BuildNumberVariableProperties()
{
    auto set = std::make_shared<CCellSet>();
    set->kind = 103;
    std::vector<CCellSpec>& cells = set->cells;
    cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "name", "Number Variable", ToolbarSlot(ToolbarText::NumberVariable),
                 ValueTextAt::Relabel),
        IdCell(kId, kGeneral, "Element ID", 103),
        GeometryCell(kX, kGeneral, 1, "X"),
        GeometryCell(kY, kGeneral, 2, "Y"),
        GeometryCell(kWidth, kGeneral, 3, "W"),
        GeometryCell(kHeight, kGeneral, 4, "H"),
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        TextFontCell(kStyle, "Font Size", DialogSlot(DlgFont)),
        TextFontSizeCell(kStyle, "FontSize", kSizeLockedByFont | kSizeLockedAtLoad, true),
        TextFontColourCell(kStyle, "Font Color"),
        TextBackColourCell(kStyle, "Background color"),
        TextTransparentCell(kStyle, "Font Transparent"),
        TextMaskCell(kStyle, "Mask"),
        GroupCell(kFormat, kTopLevel, "Format", GridSlot(71)),
        TextAlignCell(kFormat, "Align"),
        TextSpacingCell(kFormat, "Unfixed char"),
        {.id = kIntegerDigits,
         .parent = kFormat,
         .type = CellType::List,
         .literal = "Integer Digits",
         .name = GridSlot(92),
         .description = "0",
         .value = QStringLiteral("Auto"),
         .options = DigitOptions(1, true),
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
         .options = DigitOptions(0, false),
         .bind = Field<&CPageElement::m_strNumberDecimal>()},
        {.id = kDisplayFormat,
         .parent = kFormat,
         .type = CellType::List,
         .literal = "Display Format",
         .name = GridSlot(96),
         .value = QStringLiteral("Decimal"),
         .options = {{"Decimal", GridSlot(97)}, {"Hexadecimal", GridSlot(99)}},
         .optionsAtRelabel = OptionsAtRelabel::Filler,
         .relabelOptions = [](CCellContext&, const CCellSpec&, CMFCPropertyGridProperty* p) { displayFormats(p); },
         .load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             // The list is rebuilt before the value is shown, so it already matches the current
             // model. Any stored format except "Hexadecimal" is shown as decimal.
             displayFormats(p);
             ctx.ShowValue(p, Grid(ctx.model->m_strDateFormat == QLatin1String("Hexadecimal") ? 99 : 97));
         },
         .apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             // The element keeps the English word, so the stored format does not depend on the
             // language in which it was picked.
             ctx.model->m_strDateFormat = p->GetValue().toString() == Grid(99) ? QStringLiteral("Hexadecimal")
                                                                               : QStringLiteral("Decimal");
         }},
        GroupCell(kContent, kTopLevel, "Content", GridSlot(Content)),
        {.id = kVpResource,
         .parent = kContent,
         .type = CellType::List,
         .literal = "VP Resource",
         .name = GridSlot(83),
         .description = "VP Resource",
         .value = QStringLiteral("VP_N32"),
         .options = {{"VP_N16"}, {"VP_N32"}, {"VP_N64"}, {"VP_REG"}},
         .load = loadResource,
         .apply = applyResource},
        {.id = kVpAddress,
         .parent = kContent,
         .type = CellType::EditList,
         .literal = "VP Address",
         .name = GridSlot(VpAddress),
         .description = "键盘返回值保存地址",
         .value = QStringLiteral("None"),
         .options = {{"None"}},
         .load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) { fillAddress(ctx, p); },
         .apply = applyAddress},
        GroupCell(kAdvance, kTopLevel, "Advance", GridSlot(94)),
        {.id = kCompileAs,
         .parent = kAdvance,
         .type = CellType::List,
         .literal = "Compile As",
         .name = GridSlot(CompileAs),
         .description = "Auto_vp_mode",
         .value = QStringLiteral("Auto"),
         .options = {{"Auto", GridSlot(Auto)}, {"N16"}, {"N32"}},
         .optionsAtRelabel = OptionsAtRelabel::Texts,
         .load = loadCompileAs,
         .apply = applyCompileAs},
        {.id = kDataType,
         .parent = kAdvance,
         .type = CellType::List,
         .literal = "Data type",
         .name = GridSlot(DataType),
         .description = "signed",
         .value = QStringLiteral("Signed"),
         .options = {{"Signed", GridSlot(Signed)}, {"Unsigned", GridSlot(Unsigned)}, {"Float", GridSlot(Float)}},
         .optionsAtRelabel = OptionsAtRelabel::Texts,
         .load = loadDataType,
         .apply = applyDataType},
        GroupCell(kControl, kTopLevel, "Parameter modification", GridSlot(52)),
    };
    // Appended here so that the shared VP cells stand before the decimal digits VP within the same
    // group.
    AppendTextVpCells(cells, kControl);
    // Starts from the shared 16-bit VP cell and changes its type and its load. Both changes must
    // come before the push_back below, which stores a copy.
    CCellSpec digitsVp = N16VpCell(kDecimalDigitsVp, kControl, "DecimalDigits VP", GridSlot(98),
                                   "DecimalDigits Address", Field<&CPageElement::m_strAddressAniVP>());
    digitsVp.type = CellType::List;
    // Only the one model of a one-entry model list has it.
    digitsVp.load = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
        // Asked again on each load, so the row appears or disappears with the project's model. For
        // the other models the list is not filled.
        const bool shown =
            CDeviceModelTable::IsSingleListedModel(theApp.m_projectManager.m_config.m_strDeviceModel);
        p->Show(shown, false);
        if (shown) {
            p->RemoveAllOptions();
            p->AddOption(NoneText());
            // Reads the address through the cell's own binding, so this load follows the field
            // given to N16VpCell above.
            ctx.pane.FillN16VpOptions(p, c.bind.get(*ctx.model).toString().left(8));
        }
    };
    cells.push_back(digitsVp);
    cells.push_back(GroupCell(kPreview, kTopLevel, "Character Preview", GridSlot(90)));
    cells.push_back({.id = kPreviewValue,
                     .parent = kPreview,
                     .literal = "Character",
                     .name = GridSlot(91),
                     .description = "preview",
                     .value = QStringLiteral("123"),
                     .bind = Field<&CPageElement::m_elementName>(),
                     .apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
                         // The filtered text is what gets stored, so characters that no number can
                         // show do not reach the element.
                         ctx.model->m_elementName = previewNumber(p->GetValue().toString());
                     }});
    // One redraw for the whole set; the apply functions above only change the element and its
    // cells and leave the drawing to this step.
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

void RegisterNumberVariablePropertySet(CPropertySetTable& table)
{
    // The number must equal the set's kind and the one given to its id cell, both 103.
    table.Register(103, MakePropertySet(BuildNumberVariableProperties()));
}

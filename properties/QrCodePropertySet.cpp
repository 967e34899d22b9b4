// The QR Code's property set (kind 126): the module size (scale) and the
// symbol size (version), the VP whose content the module encodes, the
// enable VP and the text the editor draws the symbol from. The element is
// the square of (modules + 2) x scale pixels, kept on the screen: a scale
// or size that would leave it is refused with a warning.
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/PropertyCells.h"

using namespace panetext;

namespace {

constexpr int kQrCode = 126;
// The symbol size shown for a module count that matches no option; sizeOption looks it up in the
// option list.
constexpr int kDefaultModules = 45;

// These numbers link the cells: each cell names its parent by one, and Reload finds a cell by one.
// A group's number must therefore stay in step with the cells below it.
enum QrCodeCell : int {
    kGeneral,
    kName,
    kId,
    kX,
    kY,
    kWidth,
    kHeight,
    kStyle,
    kScale,
    kFormat,
    kSize,
    kContent,
    kVpResource,
    kVpAddress,
    kControl,
    kEnableVp,
    kPreview,
    kPreviewValue,
};

// Width and height follow from scale and symbol size, so they are shown without a spin button and
// cannot be edited.
CCellSpec sizeCell(int id, int which, const char* description)
{
    CCellSpec c = GeometryCell(id, kGeneral, which, description);
    c.spin.on = false;
    c.enabled = false;
    return c;
}

// The "Size" option of a module count (45 for any count that is none).
const CellOption& sizeOption(const CCellSpec& c, int modules)
{
    // The result refers into c.options, so the cell must outlive it, and the list must not be
    // empty because its first entry is the last resort. A stored count of 50 is shown as the 45
    // option; the element itself is not changed.
    for (const CellOption& o : c.options)
        if (o.code == modules)
            return o;
    for (const CellOption& o : c.options)
        if (o.code == kDefaultModules)
            return o;
    return c.options.front();
}

// "VP Address" offers the VPs of the content type: strings or 16-bit
// numbers; any other type offers "None" alone.
void fillContentVps(CCellContext& ctx, CMFCPropertyGridProperty* p)
{
    // The list is emptied here because the Fill functions append. They also set the value, whereas
    // with another content type the value stays as it was.
    const CPageElement* e = ctx.model;
    p->RemoveAllOptions();
    p->AddOption(NoneText());
    const QString address = e->m_strAddress.left(8);
    if (e->m_strAddressType == QLatin1String("VP_N16"))
        ctx.pane.FillN16VpOptions(p, address);
    else if (e->m_strAddressType == QLatin1String("VP_STR"))
        ctx.pane.FillStringVpOptions(p, address);
}

// Position and size are read back from the element after a change of scale or symbol size, also
// after a refused one, where they show the unchanged square.
void showSquare(CCellContext& ctx)
{
    for (int id : {kX, kY, kWidth, kHeight})
        ctx.Reload(id);
}

// Describes the grid as data: a group precedes its cells, and the lambdas cover what a plain field
// binding cannot do, such as checks and cells that depend on each other.
std::shared_ptr<const CCellSet> BuildQrCodeProperties()
{
    auto set = std::make_shared<CCellSet>();
    set->kind = kQrCode;
    set->cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "Element Name", "QR Code", ToolbarSlot(19), ValueTextAt::Relabel),
        IdCell(kId, kGeneral, "ID", kQrCode),
        GeometryCell(kX, kGeneral, 1, "X"),
        GeometryCell(kY, kGeneral, 2, "Y"),
        sizeCell(kWidth, 3, "W"),
        sizeCell(kHeight, 4, "H"),
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        {.id = kScale,
         .parent = kStyle,
         .literal = "Scale",
         .name = GridSlot(171),
         .description = "Scale ",
         .value = QVariant(4),
         .spin = {true, 1, 8},
         .bind = Field<&CPageElement::m_uValue>(),
         .apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             CPageElement* e = ctx.model;
             bool ok = false;
             // The text must be a number, lie in range and fit the screen, tested in that order.
             // With the default 45 modules, scale 4 makes a square of 47 x 4 = 188 pixels, while
             // scale 8 makes 376, too high for a screen of 272. Reloading the cell afterwards puts
             // back the held scale if the new one was refused.
             const int scale = p->GetValue().toInt(&ok);
             // A scale outside 1 to 8 would give no square or one the
             // module does not draw.
             if (ok && scale >= 1 && scale <= 8 && e->CheckQrCodeFits(e->m_DotWidth, scale) == 1)
                 e->m_uValue = scale;
             ctx.Reload(p);
             showSquare(ctx);
         }},
        GroupCell(kFormat, kTopLevel, "Format", GridSlot(71)),
        {.id = kSize,
         .parent = kFormat,
         .type = CellType::List,
         .literal = "Size",
         .name = DialogSlot(37),
         .description = "Version Size",
         .value = QStringLiteral("45x45 (154 Byte)"),
         .options = {{"29x29 (53 Byte)", GridSlot(172), 29},
                     {"37x37 (106 Byte)", GridSlot(173), 37},
                     {"45x45 (154 Byte)", GridSlot(174), 45},
                     {"73x73 (458 Byte)", GridSlot(175), 73},
                     {"109x109 (1091 Byte)", GridSlot(176), 109}},
         .optionsAtRelabel = OptionsAtRelabel::Texts,
         .load = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
             p->SetValue(sizeOption(c, ctx.model->m_DotWidth).Shown());
         },
         .apply = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
             CPageElement* e = ctx.model;
             const QString text = p->GetValue().toString();
             for (const CellOption& o : c.options) {
                 // Both the text of the current language and the English literal are accepted. A
                 // text that matches no option leaves the loop without any change.
                 if (text != o.Shown() && text != QLatin1String(o.literal))
                     continue;
                 if (e->CheckQrCodeFits(o.code, e->m_uValue) == 1)
                     e->m_DotWidth = o.code;
                 // Shows the element's count and not the chosen one, so a size that does not fit
                 // falls back to the former option.
                 p->SetValue(sizeOption(c, e->m_DotWidth).Shown());
                 showSquare(ctx);
                 return;
             }
         }},
        GroupCell(kContent, kTopLevel, "Content", GridSlot(Content)),
        {.id = kVpResource,
         .parent = kContent,
         .type = CellType::List,
         .literal = "VP Resource",
         .name = GridSlot(83),
         .description = "VP Resource",
         .value = QStringLiteral("VP_STR"),
         .options = {{"VP_STR"}, {"VP_N16"}},
         .bind = Field<&CPageElement::m_strAddressType>(),
         .apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             // The type must be stored before the reload, because fillContentVps reads it from the
             // element to choose the list. The held address is not cleared; if the new list lacks
             // it, it is still shown as held.
             ctx.model->m_strAddressType = p->GetValue().toString();
             ctx.Reload(kVpAddress);
         }},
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
         .load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) { fillContentVps(ctx, p); }},
        GroupCell(kControl, kTopLevel, "Parameter modification", GridSlot(52)),
        N16VpCell(kEnableVp, kControl, "Enable VP", GridSlot(53), "Enable Address",
                  Field<&CPageElement::m_strAddressEnableVP>()),
        GroupCell(kPreview, kTopLevel, "Character Preview", GridSlot(90)),
        {.id = kPreviewValue,
         .parent = kPreview,
         .literal = "Character",
         .name = GridSlot(91),
         .description = "preview",
         .value = QStringLiteral("QRCode"),
         .bind = Field<&CPageElement::m_elementName>()},
    };
    // Runs after a cell has been applied, so the lambdas above need not redraw the element
    // themselves.
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

void RegisterQrCodePropertySet(CPropertySetTable& table) { table.Register(kQrCode, MakePropertySet(BuildQrCodeProperties())); }

// The Static String's property set (kind 102): a fixed text in one of the
// project's fonts, with its colours, transparency, alignment and
// character spacing, and five VPs that change it at run time. A typed
// text has its malformed "#" escapes corrected and is cut to what the page
// record holds, with a warning box showing the text stored.
#include "app/core/CCorvaneApp.h"
#include "fw/ui/DialogHook.h"
#include "page/CPageElement.h"
#include "page/HashEscapes.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/TextStyleCells.h"

using namespace panetext;

namespace {

enum StaticStringCell : int {
    kGeneral,
    kName,
    kId,
    kX,
    kY,
    kWidth,
    kHeight,
    kStyle,
    kFormat,
    kContent,
    kText,
    kControl,
};

// The bytes of the text that a page record keeps.
constexpr int kRecordTextBytes = 127;

void applyText(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString typed = p->GetValue().toString();
    // Escapes corrected, then cut to what the record keeps; either is a
    // correction the warning shows.
    const QString text = CompiledTextHead(DecodeHashEscapesW(typed), kRecordTextBytes);
    if (text != typed)
        fw::MessageBox(&ctx.pane, Dialog(206) + Dialog(207) + typed + QStringLiteral("\r\n") + Dialog(208) + text +
                                      QStringLiteral("\r\n"));
    e->m_strTitle = text;
    e->m_elementName = text.isEmpty() ? QStringLiteral("Static Text") : text;
    e->m_bShowImage = 1;
}

std::shared_ptr<const CCellSet> BuildStaticStringProperties()
{
    auto set = std::make_shared<CCellSet>();
    set->kind = 102;
    std::vector<CCellSpec>& cells = set->cells;
    cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "Elment name~~", "Static String", ToolbarSlot(ToolbarText::StaticString),
                 ValueTextAt::Relabel),
        IdCell(kId, kGeneral, "ID~~", 102),
        GeometryCell(kX, kGeneral, 1, "x"),
        GeometryCell(kY, kGeneral, 2, "y"),
        GeometryCell(kWidth, kGeneral, 3, "w"),
        GeometryCell(kHeight, kGeneral, 4, "h"),
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        TextFontCell(kStyle, "FONT", DialogSlot(DlgFont)),
        TextFontSizeCell(kStyle, "FontSize", kSizeAlwaysEnabled, true),
        TextFontColourCell(kStyle, "Foreground color"),
        TextBackColourCell(kStyle, "background color"),
        TextTransparentCell(kStyle, "Transparent"),
        GroupCell(kFormat, kTopLevel, "Format", GridSlot(71)),
        TextAlignCell(kFormat, "Align"),
        TextSpacingCell(kFormat, "Unfixed char", kAutoNeedsFont160),
        GroupCell(kContent, kTopLevel, "Content", GridSlot(Content)),
        {.id = kText,
         .parent = kContent,
         .literal = "Static Text",
         .name = GridSlot(177),
         .description = "String content",
         .value = QStringLiteral("Static Text"),
         .bind = Field<&CPageElement::m_strTitle>(),
         .apply = applyText},
        GroupCell(kControl, kTopLevel, "Parameter modification", GridSlot(52)),
    };
    AppendTextVpCells(cells, kControl);
    // The grid ends showing what the element stores: a refused value, a
    // corrected text, a font's height and spacing state.
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) {
        ctx.model->Redraw();
        LoadCells(ctx.pane, ctx.set, ctx.model);
    };
    return set;
}

} // namespace

void RegisterStaticStringPropertySet(CPropertySetTable& table)
{
    table.Register(102, MakePropertySet(BuildStaticStringProperties()));
}

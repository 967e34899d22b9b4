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

// The compiled length of a text in bytes, escapes decoded, uncut.
int compiledLength(const QString& text)
{
    const QByteArray bytes = ToProjectCodePage(NormalizeHashEscapes(text));
    int n = 0;
    for (qsizetype i = 0; i < bytes.size(); ++n)
        i += bytes[i] != '#' ? 1 : bytes.size() > i + 1 && bytes[i + 1] == '#' ? 2 : 3;
    return n;
}

// The places where the text may be cut: never inside an escape or a
// surrogate pair.
QList<qsizetype> cutPoints(const QString& text)
{
    QList<qsizetype> points;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype step = 1;
        if (text[i] == '#' && i + 1 < n) {
            if (text[i + 1] == '#')
                step = 2;
            else if (IsHexDigit(text[i + 1]))
                step = i + 2 < n && IsHexDigit(text[i + 2]) ? 3 : 2;
        } else if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            step = 2;
        }
        i += step;
        points << i;
    }
    return points;
}

// The longest head of the text that fits into the record.
QString recordHead(const QString& text)
{
    if (compiledLength(text) <= kRecordTextBytes)
        return text;
    const QList<qsizetype> points = cutPoints(text);
    qsizetype lo = 0, hi = points.size(); // points[lo - 1] fits (0: none), points[hi - 1] does not
    while (hi - lo > 1) {
        const qsizetype mid = (lo + hi) / 2;
        if (compiledLength(text.left(points[mid - 1])) <= kRecordTextBytes)
            lo = mid;
        else
            hi = mid;
    }
    return lo == 0 ? QString() : text.left(points[lo - 1]);
}

void applyText(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString typed = p->GetValue().toString();
    // Escapes corrected, then cut to what the record keeps; either is a
    // correction the warning shows.
    const QString text = recordHead(DecodeHashEscapesW(typed));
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

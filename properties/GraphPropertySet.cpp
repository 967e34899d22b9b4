// The Graph's property set (kind 109): the curve of a VP array, one point
// per array element side by side, so the element is as wide as the points
// times the dot width. On the G16INTER models a line plot has a point
// spacing in the dot width's place: the format's cells after the plot type
// are made again for the element shown and for each change of the type.
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "project/CDeviceModelTable.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/PropertyCells.h"

#include <algorithm>

using namespace panetext;

namespace {

// kDotWidth and kSpacing are two forms of one row: both edit m_DotWidth, and rebuildFormatCells
// makes one or the other.
enum GraphCell : int {
    kGeneral,
    kName,
    kId,
    kX,
    kY,
    kWidth,
    kHeight,
    kStyle,
    kColour,
    kFormat,
    kPlotType,
    kDotWidth,
    kSpacing,
    kDotHeight,
    kContent,
    kVpGraph,
    kMin,
    kMax,
    kControl,
    kEnableVp,
    kColourVp,
    kYminVp,
    kYmaxVp,
    kRuler1Vp,
    kRuler2Vp,
};

// Must stay equal to the code of the "Line" option in the plot type row, since hasSpacing compares
// the stored type with it.
constexpr int kPlotLine = 1;
constexpr int kPixelsText = 153; // "%d Pixel"
constexpr int kOutFailed = 66;   // "ERROR:Failed!"

// Asks for the project's device model at each call, so a changed model counts the next time the
// cells are loaded or applied.
bool onG16InterModel() { return CDeviceModelTable::IsG16InterModel(theApp.m_projectManager.m_config.m_strDeviceModel); }

// The plot type has a point spacing in place of a dot width.
bool hasSpacing(int plotType) { return plotType == kPlotLine && onG16InterModel(); }

// For rules that move or resize the element from a format or content row: the geometry rows are
// not the ones edited, so they would go on showing the old rectangle.
void reloadGeometry(CCellContext& ctx)
{
    for (int id : {kX, kY, kWidth, kHeight})
        ctx.Reload(id);
}

// The format's cells after "Plot Type", made again for the plot type; they
// show what the element holds.
void rebuildFormatCells(CCellContext& ctx, int plotType)
{
    CMFCPropertyGridProperty* format = ctx.Cell(kFormat);
    if (!format)
        return;
    // All three are taken out because either form of the width row may be in the grid. The height
    // goes too, so that it can be made again after the width and keep its place below it.
    for (int id : {kDotWidth, kSpacing, kDotHeight})
        ctx.Remove(id);
    // With "Line" (1) on a G16INTER model this makes the spacing row; for any other type or model
    // it makes the dot width row.
    ctx.Make(hasSpacing(plotType) ? kSpacing : kDotWidth);
    ctx.Make(kDotHeight);
    // New cells start with the table's value, such as "1 pixel", and need a load to show what the
    // element holds.
    for (int id : {kDotWidth, kSpacing, kDotHeight})
        ctx.Reload(id);
    // Laid out again.
    format->Expand(false);
    format->Expand(true);
}

// Loading this row also decides which width row the format group has. A type without an option,
// such as 9, is shown as the first one, "Dot", but stays in the element; it gets the dot width
// row.
void loadPlotType(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    const int type = ctx.model->m_uPressType;
    QVariant shown;
    if (!CCellContext::ToShown(c, type, &shown))
        shown = c.options.front().Shown();
    p->SetValue(shown);
    rebuildFormatCells(ctx, type);
}

void applyPlotType(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    QVariant stored;
    // A text that matches no option leaves the stored type alone.
    if (CCellContext::ToStored(c, p->GetValue(), &stored))
        ctx.model->m_uPressType = stored.toInt();
    // On other models hasSpacing is false for every type, so the rows would come out the same and
    // need no rebuilding.
    if (!onG16InterModel())
        return;
    // The cells are made again once the notification has returned, so that
    // nothing the grid still holds of this edit is gone under it.
    CPropertiesWnd* pane = &ctx.pane;
    // Plain pointers are copied for the delayed call, and a new context is made from them there,
    // so the lambda does not refer to the `ctx` of this call.
    CMFCPropertyGridCtrl* grid = &ctx.grid;
    const CCellSet* set = &ctx.set;
    CPageElement* element = ctx.model;
    grid->RunAfterNotification([pane, grid, set, element] {
        // Another element may have been selected by the time this runs; its grid must not get rows
        // made for this one.
        if (pane->GetCurrentElement() != element)
            return;
        CCellContext later(*pane, *grid, *set, element);
        // Reads the type at the time of the rebuild, so a change made in between is taken into
        // account.
        rebuildFormatCells(later, element->m_uPressType);
    });
}

// "n Pixel" of a dot size.
void loadPixels(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    // The text is made from the number instead of being looked up in the options, so a size above
    // 4 can be shown. A spacing of 120 set for a line plot reads as "120 Pixel" once the type is
    // changed to "Dot".
    ctx.ShowValue(p, Format(Grid(kPixelsText), c.bind.get(*ctx.model).toInt()));
}

// Accepts the text in the language in force or the table's English one, so "2 pixel" gives 2 in
// either. Only the option sizes 1 to 4 are found; otherwise it returns false and leaves `*pixels`
// as it was.
bool pixelsOf(const CCellSpec& c, const QString& text, int* pixels)
{
    for (const CellOption& o : c.options)
        if (text == o.Shown() || text == QString::fromUtf8(o.literal)) {
            *pixels = o.code;
            return true;
        }
    return false;
}

// A new width per point: the graph must stay within the screen's width.
// Without a graph VP the element keeps its size.
void takeDotWidth(CCellContext& ctx, CMFCPropertyGridProperty* p, int width)
{
    // Dot width and spacing both end here. Too wide a graph is refused and the old width restored;
    // one that fits but sticks out is moved left. On an 800-pixel screen, 300 points at width 3
    // need 900 and are refused, while width 2 needs 600 and is accepted.
    CPageElement* e = ctx.model;
    const int old = e->m_DotWidth;
    e->m_DotWidth = width;
    const int points = e->GetArrayWidth();
    const int64_t screen = theApp.m_projectManager.GetScreenWidth();
    // A negative count stands for no array. The new width is still kept then, but the rectangle
    // stays.
    if (points >= 0) {
        // Multiplied in 64 bits, so a large array cannot overflow before it is compared with the
        // screen.
        const int64_t span = static_cast<int64_t>(points) * width;
        if (span > screen) {
            e->m_DotWidth = old;
            ctx.Reload(p);
            theApp.PrintOutput(Output(kOutFailed));
            return;
        }
        CRect r = e->m_rect;
        r.right = static_cast<int>(r.left + span);
        // With left at 300 and a span of 600, right is 900 on an 800-pixel screen; the shift of
        // 100 gives 200 to 800. As the span is no wider than the screen here, the left edge does
        // not go below 0.
        if (r.right >= screen) {
            const int shift = static_cast<int>(r.right - screen);
            r.left -= shift;
            r.right -= shift;
        }
        // An element inside a parent area is set through SetViewRect with the rectangle converted
        // from page to view; without a parent the page rectangle is stored directly. applyVpGraph
        // makes the same distinction.
        if (e->GetParentArea())
            e->SetViewRect(e->PageToViewRect(r));
        else
            e->m_rect = r;
    }
    reloadGeometry(ctx);
}

void applyDotWidth(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    int pixels = 0;
    // A text that names no listed size changes nothing: the row is loaded again and shows the
    // element's width.
    if (pixelsOf(c, p->GetValue().toString(), &pixels))
        takeDotWidth(ctx, p, pixels);
    else
        ctx.Reload(p);
}

void applySpacing(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    const int spacing = p->GetValue().toInt();
    // The limits come from the row's own spin, 1 to 255. A text that is no number reads as 0 and
    // is refused as well, with the old spacing shown again.
    if (spacing < c.spin.min || spacing > c.spin.max) {
        ctx.Reload(p);
        return;
    }
    takeDotWidth(ctx, p, spacing);
}

// A chosen graph VP sizes the element to its points, cut to the screen.
void applyVpGraph(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    // A VP that is not taken ends the rule before the geometry is touched. Unlike a new dot width,
    // a VP with too many points is not refused: the rectangle is cut.
    if (!TakeElementVp(ctx, c, p))
        return;
    CPageElement* e = ctx.model;
    const int points = e->GetArrayWidth();
    if (points < 0)
        return;
    const int64_t screen = theApp.m_projectManager.GetScreenWidth();
    int64_t left = e->m_rect.left;
    int64_t right = left + static_cast<int64_t>(points) * e->m_DotWidth;
    if (right > screen) {
        // Moves left first and cuts only what still sticks out. On an 800-pixel screen, left 100
        // with 1000 points at width 1 ends at 1100; left becomes 0, right becomes 1000 after the
        // same move of 100, and is then cut to 800.
        left = std::max<int64_t>(0, left - (right - screen));
        right = std::min(right - (e->m_rect.left - left), screen);
    }
    const CRect r(static_cast<int>(left), e->m_rect.top, static_cast<int>(right), e->m_rect.bottom);
    if (e->GetParentArea())
        e->SetViewRect(e->PageToViewRect(r));
    else
        e->m_rect = r;
    reloadGeometry(ctx);
}

// A maximum below the minimum is replaced by the minimum plus one: with a minimum of 10, a typed 5
// becomes 11. Equal values are accepted. The result is shown as well as stored, since it may
// differ from the typed one.
void applyMax(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    int v = std::min(p->GetValue().toInt(), 32767);
    if (v < e->m_iMinValue)
        v = e->m_iMinValue + 1;
    ctx.ShowValue(p, v);
    e->m_iMaxValue = v;
}

// The mirror of applyMax: with a maximum of 20, a typed 50 becomes 19. Each of the two rules
// adjusts only its own value, so the other row needs no reload.
void applyMin(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    int v = std::max(p->GetValue().toInt(), -32768);
    if (v > e->m_iMaxValue)
        v = e->m_iMaxValue - 1;
    ctx.ShowValue(p, v);
    e->m_iMinValue = v;
}

// The third member is the size in pixels that pixelsOf returns, so it must agree with the number
// in the text.
std::vector<CellOption> pixelOptions()
{
    return {{"1 pixel", GridSlot(149), 1},
            {"2 pixel", GridSlot(150), 2},
            {"3 pixel", GridSlot(151), 3},
            {"4 pixel", GridSlot(152), 4}};
}

// Common shape of the dot width and dot height rows. The binding serves loadPixels for showing the
// size, while the caller's apply rule does the storing, because a width also resizes the element.
CCellSpec pixelCell(int id, const char* literal, UiText name, TBinding<CPageElement> bind, CCellSpec::Rule apply)
{
    return {.id = id,
            .parent = kFormat,
            .type = CellType::List,
            .literal = literal,
            .name = name,
            .description = "曲线点宽",
            .value = QStringLiteral("1 pixel"),
            .options = pixelOptions(),
            .valueText = GridSlot(149),
            .bind = bind,
            .load = loadPixels,
            .apply = apply};
}

std::shared_ptr<const CCellSet> BuildGraphProperties()
{
    auto set = std::make_shared<CCellSet>();
    set->kind = 109;
    // The width follows the points: shown, never typed.
    CCellSpec width = GeometryCell(kWidth, kGeneral, 3, "W");
    // The shared geometry row is turned into a display: disabled, and with its spin range cleared.
    width.literal = "Area Width";
    width.enabled = false;
    width.spin = {};
    CCellSpec height = GeometryCell(kHeight, kGeneral, 4, "H");
    set->cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "name", "Graph", ToolbarSlot(17), ValueTextAt::Relabel),
        IdCell(kId, kGeneral, "ID", 109),
        GeometryCell(kX, kGeneral, 1, "X"),
        GeometryCell(kY, kGeneral, 2, "Y"),
        width,
        height,
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        {.id = kColour,
         .parent = kStyle,
         .type = CellType::Colour,
         .literal = "Foreground Color",
         .name = GridSlot(145),
         .description = "pixel bit = 1",
         .value = QVariant::fromValue<uint>(0),
         .bind = Field<&CPageElement::m_FontColor>()},
        GroupCell(kFormat, kTopLevel, "Format", GridSlot(71)),
        {.id = kPlotType,
         .parent = kFormat,
         .type = CellType::List,
         .literal = "Plot Type",
         .name = GridSlot(154),
         .description = "Continuous",
         .value = QStringLiteral("1 pixel"),
         .options = {{"Dot", GridSlot(155), 0},
                     {"Line", GridSlot(156), 1},
                     {"Area", GridSlot(157), 2},
                     {"Top Fill", GridSlot(158), 3},
                     {"Bottom Fill", GridSlot(159), 4}},
         .optionsAtRelabel = OptionsAtRelabel::Texts,
         .map = ValueMap::OptionCode,
         .load = loadPlotType,
         .apply = applyPlotType},
        pixelCell(kDotWidth, "Dot Width", GridSlot(146), Field<&CPageElement::m_DotWidth>(), applyDotWidth),
        {.id = kSpacing,
         .parent = kFormat,
         .literal = "Spacing",
         .name = GridSlot(147),
         .description = "间距",
         .value = QVariant(1),
         .spin = {true, 1, 255},
         .built = false,
         .bind = Field<&CPageElement::m_DotWidth>(),
         .apply = applySpacing},
        pixelCell(kDotHeight, "Dot Height", GridSlot(148), Field<&CPageElement::m_DotHeight>(),
                  [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
                      int pixels = 0;
                      // The height changes only the stored dot size, not the element's rectangle,
                      // so the geometry rows need no reload.
                      if (pixelsOf(c, p->GetValue().toString(), &pixels))
                          ctx.model->m_DotHeight = pixels;
                      else
                          ctx.Reload(p);
                  }),
        GroupCell(kContent, kTopLevel, "Content", GridSlot(Content)),
        {.id = kVpGraph,
         .parent = kContent,
         .type = CellType::EditList,
         .literal = "VP Graph",
         .name = GridSlot(160),
         .description = "曲线图像地址",
         .value = QStringLiteral("None"),
         .options = {{"None"}},
         .bind = Field<&CPageElement::m_strAddress>(),
         .map = ValueMap::VpAddress,
         .fill = [](CCellContext&, const CCellSpec&, CMFCPropertyGridProperty* p) {
             // Replaces the table's own "None" with the one of the language in force, then offers
             // the project's VP arrays, since the curve is drawn from an array.
             p->RemoveAllOptions();
             p->AddOption(NoneText());
             AddVpOptions(p, theApp.m_projectManager.GetVpArrayList());
         },
         .apply = applyVpGraph},
        {.id = kMin,
         .parent = kContent,
         .literal = "Min Value",
         .name = GridSlot(MinValue),
         .description = "min",
         .value = QVariant(0),
         .spin = {true, -32768, 32767},
         .bind = Field<&CPageElement::m_iMinValue>(),
         .apply = applyMin},
        {.id = kMax,
         .parent = kContent,
         .literal = "Max Value",
         .name = GridSlot(MaxValue),
         .description = "max",
         .value = QVariant(0),
         .spin = {true, -32768, 32767},
         .bind = Field<&CPageElement::m_iMaxValue>(),
         .apply = applyMax},
        GroupCell(kControl, kTopLevel, "Parameter modification", GridSlot(52)),
        N16VpCell(kEnableVp, kControl, "Enable VP", GridSlot(53), "Enable Address",
                  Field<&CPageElement::m_strAddressEnableVP>()),
        N16VpCell(kColourVp, kControl, "Foreground color VP", GridSlot(86), "ForegroundColor Address",
                  Field<&CPageElement::m_strAddressFg1VP>()),
        N16VpCell(kYminVp, kControl, "Ymin VP", GridSlot(161), "Ymin Address",
                  Field<&CPageElement::m_strAddressYminVP>()),
        N16VpCell(kYmaxVp, kControl, "Ymax VP", GridSlot(162), "Ymax Address",
                  Field<&CPageElement::m_strAddressYmaxVP>()),
        N16VpCell(kRuler1Vp, kControl, "Rule1 VP", GridSlot(163), "Rule1 Address",
                  Field<&CPageElement::m_strAddressRule1VP>()),
        N16VpCell(kRuler2Vp, kControl, "Rule2 VP", GridSlot(164), "Rule2 Address",
                  Field<&CPageElement::m_strAddressRule2VP>()),
    };
    // One redraw for the whole kind: the appliers above only change the element and the cells.
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

void RegisterGraphPropertySet(CPropertySetTable& table) { table.Register(109, MakePropertySet(BuildGraphProperties())); }

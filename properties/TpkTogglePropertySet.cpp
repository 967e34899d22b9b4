// The property set of the TPK Toggle touch control (kind 131): a switch
// key on one bit of a VP, with a trigger edge, the picture it shows (an
// icon or a cut-out of a page picture), return flags, an enable VP and a
// status VP. Built again at every show.
#include "app/core/CCorvaneApp.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/TouchControlCells.h"

#include <algorithm>

using namespace panetext;

namespace {

enum ToggleCell : int {
    kStyle = kTouchFirstOwnCell,
    kMode,
    kContent,
    kVpResource,
    kVpAddress,
    kBitPosition,
    kDisplay,
    kPicture,
    kReturn,
    kReturnValue,
    kUpPage,
    kDownPage,
    kReturnVp,
    kUpVp,
    kDownVp,
    kCyclingVp,
    kReturnStatus,
    kUpStatus,
    kDownStatus,
    kControl,
    kEnableVp,
    kStatusVp,
};

// Grid texts.
enum : int { DownAction = 204, UpAction = 205, Display = 123 };

// The trigger edge in m_DotHeight: 2 down, 0 up, any other shown empty.
void loadMode(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    const int edge = ctx.model->m_DotHeight;
    p->SetValue(edge == 2 ? Grid(DownAction) : edge == 0 ? Grid(UpAction) : QString());
}

// The highest bit of the element's VP: by its address's area, else by its
// VP type.
int highestBit(const CPageElement& e)
{
    int width = CPropertiesWnd::GetVpWidthOfArea(e.m_strAddress.left(4));
    if (width != 16 && width != 32 && width != 64)
        width = e.m_strAddressType == QLatin1String("VP_N32") ? 32 : 16;
    return width - 1;
}

void fillBitPosition(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    p->EnableSpinControl(true, 0, highestBit(*ctx.model));
}

// A bit within the VP's width.
void applyBitPosition(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    e->m_DotWidth = std::clamp(p->GetValue().toInt(), 0, highestBit(*e));
    ctx.Reload(p);
}

void loadPicture(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    const QString& icon = ctx.model->m_strIcon;
    p->SetValue(icon == QLatin1String("None") ? NoneText() : icon);
}

// An icon sizes the toggle to the larger of its two state pictures; a
// cut-out of a page picture leaves it as it is.
void applyPicture(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString text = p->GetValue().toString();
    e->m_strIcon = text.isEmpty() || text == NoneText() ? QStringLiteral("None") : text;
    if (e->m_uPressType != kPressIcon)
        return;
    CProjectManager& project = theApp.m_projectManager;
    const auto sizeOf = [&project, e](const QString& name) {
        return name.isEmpty() || name == QLatin1String("None") ? CSize(0, 0)
                                                               : project.GetIconSize(name, e->m_strIconLibrary);
    };
    const CSize a = sizeOf(e->m_strIcon), b = sizeOf(e->m_strTitle);
    if (!FitElementToPicture(e, CSize(std::max(a.cx, b.cx), std::max(a.cy, b.cy))))
        return;
    e->Redraw();
    for (int id : {kTouchX, kTouchY, kTouchWidth, kTouchHeight})
        ctx.Reload(id);
}

std::shared_ptr<const CCellSet> BuildTpkToggleProperties()
{
    auto set = std::make_shared<CCellSet>();
    set->kind = 131;
    std::vector<CCellSpec>& cells = set->cells;
    AppendTouchGeneralCells(cells, 131, ToolbarSlot(30), 1365);
    CCellSpec mode = KeyModeCell(kMode, kStyle, 2, Field<&CPageElement::m_DotHeight>());
    mode.load = loadMode;
    CCellSpec picture = PressPictureCell(kPicture, kContent, 0);
    picture.load = loadPicture;
    picture.apply = applyPicture;
    cells.insert(
        cells.end(),
        {TaggedGroupCell(kStyle, kTopLevel, "Style", GridSlot(Style), 48),
         mode,
         TaggedGroupCell(kContent, kTopLevel, "Content", GridSlot(Content), 64),
         VpResourceCell(kVpResource, kContent, 65, kVpAddress),
         VpAddressCell(kVpAddress, kContent, 66),
         {.id = kBitPosition,
          .parent = kContent,
          .literal = "Bit Position",
          .name = GridSlot(BitPosition),
          .value = QVariant(0),
          .tag = 67,
          .spin = {true, 0, 31},
          .bind = Field<&CPageElement::m_DotWidth>(),
          .fill = fillBitPosition,
          .apply = applyBitPosition},
         PressEffectCell(kDisplay, kContent, "Display", GridSlot(Display),
                         {{"Show Icon", GridSlot(7), kPressIcon}, {"Show Cropped BgImg", GridSlot(8), kPressBgCutout}},
                         0, kPicture),
         picture,
         TaggedGroupCell(kReturn, kTopLevel, "Return", GridSlot(39), 80),
         TaggedGroupCell(kReturnValue, kReturn, "Return Value", GridSlot(ReturnValue), 1296),
         TaggedGroupCell(kReturnVp, kReturn, "Return VP", GridSlot(41), 1312),
         TaggedGroupCell(kReturnStatus, kReturn, "Return \"Status VP\"", GridSlot(42), 1328)});
    AppendKeyReturnCells(cells, {kUpPage, kDownPage, kUpVp, kDownVp, kCyclingVp, kUpStatus, kDownStatus},
                         kReturnValue, kReturnVp, kReturnStatus);
    AppendTouchControlCells(cells, kControl, kEnableVp, kStatusVp, 96);
    TouchControlTexts(*set);
    return set;
}

} // namespace

void RegisterTpkTogglePropertySet(CPropertySetTable& table)
{
    table.Register(131, MakePropertySet(BuildTpkToggleProperties(), CPropertySet::Rebuild::Always));
}

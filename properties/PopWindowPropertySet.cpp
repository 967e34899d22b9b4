// The property set of a key's pop-up window (kind 114): where it lies on
// the screen, and the part of another page it shows (the pop position in
// that page and the page).
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/PropertyCells.h"

#include <algorithm>

using namespace panetext;

namespace {

enum PopWindowCell : int {
    kGeneral,
    kName,
    kId,
    kX,
    kY,
    kWidth,
    kHeight,
    kSetting,
    kPopX,
    kPopY,
    kPage,
};

// The part shown starts at the window's own corner while no page is chosen.
void resetPopPosition(CCellContext& ctx, bool loading)
{
    CPageElement* e = ctx.model;
    if (loading) {
        ctx.Change(e->m_iMaxValue, e->m_rect.left);
        ctx.Change(e->m_iMinValue, e->m_rect.top);
    } else {
        e->m_iMaxValue = e->m_rect.left;
        e->m_iMinValue = e->m_rect.top;
    }
    ctx.Reload(kPopX);
    ctx.Reload(kPopY);
}

// The picture and key colour of the page the window shows. They are the
// page's, not the user's: taken as a change of the element only when they
// differ from what it holds.
void takePagePicture(CCellContext& ctx, const QString& page)
{
    CPageElement* e = ctx.model;
    if (page.isEmpty() || page == QLatin1String("None"))
        return;
    CPageElement probe;
    probe.m_strImage = e->m_strImage;
    probe.m_BkgColor = e->m_BkgColor;
    probe.LoadPipPage(page);
    ctx.Change(e->m_strImage, probe.m_strImage);
    ctx.Change(e->m_BkgColor, probe.m_BkgColor);
    e->Redraw();
}

void loadPage(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const CProjectManager& project = theApp.m_projectManager;
    p->RemoveAllOptions();
    p->AddOption(NoneText());
    AddUnitOptions(p, project.GetPageList());
    QString name = project.GetPageName(e->m_strTarget.left(6));
    if (name.isEmpty()) {
        if (!e->m_strTarget.isEmpty() && e->m_strTarget != QLatin1String("None"))
            theApp.PrintOutput(Format(Output(OutTargetMissing), e->m_strTarget));
        ctx.Change(e->m_strTarget, QStringLiteral("None"));
        name = NoneText();
    }
    p->SetValue(name);
    // The page is named by the stored literal: "None" names none in every
    // language.
    takePagePicture(ctx, e->m_strTarget);
}

void applyPage(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString text = p->GetValue().toString();
    e->m_strTarget = text.isEmpty() || text == NoneText() ? QStringLiteral("None") : text;
    if (e->m_strTarget == QLatin1String("None")) {
        e->m_strImage.clear();
        e->m_strIcon = QStringLiteral("None");
        resetPopPosition(ctx, false);
    } else {
        e->LoadPipPage(e->m_strTarget);
    }
    e->Redraw();
}

// "Width" and "Height": the window is no wider (higher) than the page
// leaves beside the pop position.
void applySize(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const CProjectManager& project = theApp.m_projectManager;
    const bool width = c.param == 3;
    const int screen = width ? project.GetScreenWidth() : project.GetScreenHeight();
    const int offset = width ? e->m_iMaxValue : e->m_iMinValue;
    int value = p->GetValue().toInt();
    if (static_cast<uint32_t>(offset) + static_cast<uint32_t>(value) > static_cast<uint32_t>(screen))
        value = std::max(0, screen - std::max(offset, 0));
    ctx.pane.ApplyElementGeometry(e, c.param, value);
    ctx.Reload(p);
}

// The pop position stays within the page: from 0 to the screen size less
// the window's size.
void applyPopPosition(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const CProjectManager& project = theApp.m_projectManager;
    const bool x = c.id == kPopX;
    const int room = x ? project.GetScreenWidth() - e->m_rect.Width() : project.GetScreenHeight() - e->m_rect.Height();
    const int value = std::clamp(p->GetValue().toInt(), 0, std::max(room, 0));
    (x ? e->m_iMaxValue : e->m_iMinValue) = value;
    ctx.ShowValue(p, value);
    e->Redraw();
}

CCellSpec popPosition(int id, const char* literal, int slot, const char* description,
                      QVariant (*get)(const CPageElement&))
{
    return {.id = id,
            .parent = kSetting,
            .literal = literal,
            .name = GridSlot(slot),
            .description = description,
            .value = QVariant(0),
            .spin = {true, 0, 1366},
            .bind = {get, nullptr},
            .apply = applyPopPosition};
}

std::shared_ptr<const CCellSet> BuildPopWindowProperties()
{
    auto set = std::make_shared<CCellSet>();
    set->kind = 114;
    CCellSpec width = GeometryCell(kWidth, kGeneral, 3, "Element width");
    width.apply = applySize;
    CCellSpec height = GeometryCell(kHeight, kGeneral, 4, "Element height");
    height.apply = applySize;
    // The size is kept to the screen without a line: one beyond the spin
    // is refused by the grid.
    width.spin.beyondToRule = height.spin.beyondToRule = false;
    // Every size within the spin is taken (kept to the screen): the line
    // of one beyond it names the spin's range.
    width.made = height.made = nullptr;
    // Without a page the part shown starts at the window's own corner.
    CCellSpec setting = GroupCell(kSetting, kTopLevel, "Setting", GridSlot(Setting));
    setting.load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty*) {
        if (ctx.model->m_strTarget == QLatin1String("None"))
            resetPopPosition(ctx, true);
    };
    set->cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "name", "Pop Window", GridSlot(18), ValueTextAt::Relabel),
        PartIdCell(kId, kGeneral, "ID"),
        GeometryCell(kX, kGeneral, 1, "x Position"),
        GeometryCell(kY, kGeneral, 2, "y Position"),
        width,
        height,
        setting,
        popPosition(kPopX, "X Pop Position", 21, "x pop",
                    [](const CPageElement& e) { return QVariant(e.m_iMaxValue); }),
        popPosition(kPopY, "Y Pop Position", 22, "Pop Y",
                    [](const CPageElement& e) { return QVariant(e.m_iMinValue); }),
        {.id = kPage,
         .parent = kSetting,
         .type = CellType::EditList,
         .literal = "Pop Area of Page",
         .name = GridSlot(23),
         .description = "PAGE",
         .value = QStringLiteral("None"),
         .options = {{"None"}},
         .load = loadPage,
         .apply = applyPage},
    };
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

void RegisterPopWindowPropertySet(CPropertySetTable& table) { table.Register(114, MakePropertySet(BuildPopWindowProperties())); }

// The Static Icon's property set (kind 106): one icon of the project or of
// an icon library, the element always of its picture's size, drawn with a
// key colour picked or found in the picture's corners, and the VPs that
// change it at run time.
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "properties/CPropertiesWnd.h"
#include "properties/IconCells.h"
#include "properties/PaneTexts.h"

using namespace panetext;

namespace {

constexpr int kStaticIcon = 106;

enum StaticIconCell : int {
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
    kContent,
    kLibrary,
    kChooser,
    kList,
    kControl,
    kIconVp,
};

// The icon chosen in either icon cell: named, checked for its mark, the
// element sized to it and its key colour found again.
void applyIcon(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    if (!TakeChosenIcon(ctx, p))
        return;
    CPageElement* e = ctx.model;
    ctx.pane.CheckElementImageMark(e, &ctx.grid);
    e->FitToIcon(e->m_strIcon, e->m_strIconLibrary);
    e->m_strFirstIcon = e->m_strIcon;
    p->SetValue(ShownIconName(e->m_strIcon));
    for (int id : {kX, kY, kWidth, kHeight})
        ctx.Reload(id);
    DetectAutoKeyColour(ctx);
}

std::shared_ptr<const CCellSet> BuildStaticIconProperties()
{
    RegisterIconRows({.kind = kStaticIcon,
                      .library = kLibrary,
                      .pictures = {{kList, kChooser, &CPageElement::m_strIcon}},
                      .transparent = kTransparent,
                      .colour = kColour});
    auto set = std::make_shared<CCellSet>();
    set->kind = kStaticIcon;
    CCellSpec chooser = IconChooserCell(kChooser, kContent, GridSlot(108));
    chooser.apply = applyIcon;
    CCellSpec list = IconListCell(kList, kContent, "Icon", GridSlot(108), "ICON file");
    list.apply = applyIcon;
    std::vector<CCellSpec>& cells = set->cells;
    cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "name", "Static Icon", ToolbarSlot(21), ValueTextAt::Relabel),
        IdCell(kId, kGeneral, "Element id~~", kStaticIcon),
        GeometryCell(kX, kGeneral, 1, "x"),
        GeometryCell(kY, kGeneral, 2, "y"),
        IconSizeCell(kWidth, kGeneral, 3, "w"),
        IconSizeCell(kHeight, kGeneral, 4, "h"),
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        TransparentCell(kTransparent, kStyle, "Transparent", true),
        TransparentColourCell(kColour, kStyle, "字体背景色"),
        GroupCell(kContent, kTopLevel, "Content", GridSlot(Content)),
        IconLibraryCell(kLibrary, kContent, "Icon Library", "ICON LIBRARY"),
        chooser,
        list,
        GroupCell(kControl, kTopLevel, "Parameter modification", GridSlot(52)),
    };
    AppendIconVpCells(cells, kControl, {IconVpCell(kIconVp, kControl)});
    set->afterBuild = IconSetAfterBuild;
    set->afterLoad = IconSetAfterLoad;
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

void RegisterStaticIconPropertySet(CPropertySetTable& table)
{
    table.Register(kStaticIcon, MakePropertySet(BuildStaticIconProperties()));
}

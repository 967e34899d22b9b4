// The Indexed Icon's property set (kind 121): one of a run of consecutively
// numbered icons chosen by a VP's value, the run starting at the first icon
// with one icon for each value from the minimum to the maximum; the icons
// of the project or of a library, transparency, and the VPs that change the
// element at run time.
#include "app/core/CCorvaneApp.h"
#include "fw/ui/DialogHook.h"
#include "page/CPageElement.h"
#include "properties/CPropertiesWnd.h"
#include "properties/IconCells.h"
#include "properties/PaneTexts.h"

#include <algorithm>

using namespace panetext;

namespace {

constexpr int kIndexedIcon = 121;
// Upper end of the spin on Min Value, Max Value and the preview, and the ceiling to which an edit
// of Max Value is clamped.
constexpr int kRangeTop = 32767;
// "Range : 0 - 32767".
constexpr int kDlgRange = 209;

// These ids link a cell to its parent group and let one cell's edit reload or show another, so no
// two cells of the set may share one.
enum IndexedIconCell : int {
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
    kVpType,
    kVpAddress,
    kLibrary,
    kList,
    kChooser,
    kMin,
    kMax,
    kControl,
    kIconVp,
    kPreview,
    kPreviewValue,
};

// Shows position and size again from the element. It belongs after FitToIconRange, which may have
// changed the size behind the four cells.
void showGeometry(CCellContext& ctx)
{
    for (int id : {kX, kY, kWidth, kHeight})
        ctx.Reload(id);
}

// A value above the maximum becomes the maximum, else one below the
// minimum the minimum: a page file may hold a minimum above the maximum.
int64_t keptInRange(int64_t value, int minimum, int maximum)
{
    // The order decides the result when the bounds are crossed: with minimum 10 and maximum 5, a
    // value of 7 gives 5 and a value of 3 gives 10. std::clamp can't do this, since it requires a
    // low bound that is not above the high one.
    if (value > maximum)
        return maximum;
    if (value < minimum)
        return minimum;
    return value;
}

// The preview value kept within the range, and the element sized to the
// largest icon of its run.
void afterRange(CCellContext& ctx)
{
    CPageElement* e = ctx.model;
    bool ok = false;
    // The preview lives as text in m_elementName, and a text that is no number counts as 0 before
    // it is clamped. With a range of 5 to 9, "12" becomes 9 and "abc" becomes 5. Such a text is
    // rewritten even when the result is 0, so afterwards the field, the text and the cell agree.
    const int preview = e->m_elementName.toInt(&ok);
    const int kept = int(keptInRange(ok ? preview : 0, e->m_iMinValue, e->m_iMaxValue));
    if (!ok || kept != preview) {
        e->m_nPreviewValue = kept;
        e->m_elementName = QString::number(kept);
        ctx.ShowValue(kPreviewValue, kept);
    }
    e->FitToIconRange();
    showGeometry(ctx);
}

void applyFirstIcon(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    // The list and the chooser share this edit. When no icon is taken, the function ends before
    // the cell, the size or the key colour is touched.
    if (!TakeChosenIcon(ctx, p))
        return;
    CPageElement* e = ctx.model;
    p->SetValue(ShownIconName(e->m_strIcon));
    ctx.pane.CheckElementImageMark(e, &ctx.grid);
    // The run starts at the new first icon, so the element is fitted again before its geometry is
    // shown.
    e->FitToIconRange();
    showGeometry(ctx);
    DetectAutoKeyColour(ctx);
}

CCellSpec rangeCell(int id, const char* literal, int name, const char* description)
{
    // Holds what the two bounds have in common. The caller adds the field binding and the edit,
    // because each bound pushes the other in its own direction.
    return {.id = id,
            .parent = kContent,
            .literal = literal,
            .name = GridSlot(name),
            .description = description,
            .value = QVariant(0),
            .spin = {true, 0, kRangeTop}};
}

std::shared_ptr<const CCellSet> BuildIndexedIconProperties()
{
    // The list and the chooser are registered as one picture row over m_strIcon. A change of these
    // ids in the enum reaches the shared icon code through this record.
    RegisterIconRows({.kind = kIndexedIcon,
                      .library = kLibrary,
                      .pictures = {{kList, kChooser, &CPageElement::m_strIcon}},
                      .transparent = kTransparent,
                      .colour = kColour,
                      .fixedListAtLoad = true});
    auto set = std::make_shared<CCellSet>();
    set->kind = kIndexedIcon;
    CCellSpec library = IconLibraryCell(kLibrary, kContent, "Icon", "ICON lib");
    library.type = CellType::EditList;
    CCellSpec list = IconListCell(kList, kContent, "Icon", GridSlot(129), "ICON ");
    list.apply = applyFirstIcon;
    CCellSpec chooser = IconChooserCell(kChooser, kContent, GridSlot(129));
    chooser.apply = applyFirstIcon;
    CCellSpec min = rangeCell(kMin, "Min Value", MinValue, "Max");
    min.bind = Field<&CPageElement::m_iMinValue>();
    min.apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
        CPageElement* e = ctx.model;
        const int64_t v = p->GetValue().toLongLong();
        // A minimum is refused only when it is above both the maximum and 32767. With a maximum of
        // 100, an entry of 33000 puts the stored minimum back and shows the message, while 200 is
        // accepted and lifts the maximum to 200.
        if (v > e->m_iMaxValue && v > kRangeTop) {
            ctx.Reload(p);
            fw::MessageBox(nullptr, Dialog(kDlgRange), QString(), MB_OK);
            return;
        }
        // A negative entry is not refused but stored as 0.
        e->m_iMinValue = int(std::max<int64_t>(v, 0));
        if (e->m_iMinValue > e->m_iMaxValue) {
            e->m_iMaxValue = e->m_iMinValue;
            ctx.Reload(kMax);
        }
        ctx.Reload(p);
        // Both bounds must be settled before this call, since it clamps the preview and sizes the
        // element from them.
        afterRange(ctx);
    };
    CCellSpec max = rangeCell(kMax, "Max Value", MaxValue, "Min ");
    max.bind = Field<&CPageElement::m_iMaxValue>();
    max.apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
        CPageElement* e = ctx.model;
        // Within 0 to 32767; a maximum below the minimum takes it along.
        e->m_iMaxValue = int(std::clamp<int64_t>(p->GetValue().toLongLong(), 0, kRangeTop));
        // With a range of 10 to 20, a maximum of 5 makes both bounds 5, which leaves a run of one
        // icon.
        if (e->m_iMaxValue < e->m_iMinValue) {
            e->m_iMinValue = e->m_iMaxValue;
            ctx.Reload(kMin);
        }
        ctx.Reload(p);
        afterRange(ctx);
    };
    std::vector<CCellSpec>& cells = set->cells;
    cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "name", "Indexed Icon", ToolbarSlot(14), ValueTextAt::Relabel),
        IdCell(kId, kGeneral, "ID", kIndexedIcon),
        GeometryCell(kX, kGeneral, 1, "X"),
        GeometryCell(kY, kGeneral, 2, "Y"),
        IconSizeCell(kWidth, kGeneral, 3, "W"),
        IconSizeCell(kHeight, kGeneral, 4, "H"),
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        TransparentCell(kTransparent, kStyle, "Font Alpha", true),
        TransparentColourCell(kColour, kStyle, "font bkg color"),
        GroupCell(kContent, kTopLevel, "Content", GridSlot(Content)),
        IconVpTypeCell(kVpType, kContent, "VP_STR", "VP Resource", kVpAddress),
        IconVpAddressCell(kVpAddress, kContent, "VP Address"),
        library,
        list,
        chooser,
        min,
        max,
        GroupCell(kControl, kTopLevel, "Parameter modification", GridSlot(52)),
    };
    // Appended before the preview group so that the run-time VP cells directly follow the group
    // that is their parent.
    AppendIconVpCells(cells, kControl, {IconVpCell(kIconVp, kControl)});
    cells.insert(cells.end(), {
        GroupCell(kPreview, kTopLevel, "Character Preview", GridSlot(90)),
        {.id = kPreviewValue,
         .parent = kPreview,
         .literal = "Character",
         .name = GridSlot(91),
         .description = "Preview",
         .value = QVariant(0),
         .spin = {true, 0, kRangeTop},
         .load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             // Loading parses the text without clamping it or writing it back. A text that is no
             // number shows as 0 and stays in the element until an edit replaces it.
             CPageElement* e = ctx.model;
             e->m_nPreviewValue = e->m_elementName.toInt();
             ctx.ShowValue(p, e->m_nPreviewValue);
         },
         .apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             CPageElement* e = ctx.model;
             // In a range of 0 to 9, an entry of 50 is stored as 9, both as number and as text,
             // and the cell is corrected to match.
             const int64_t v = keptInRange(p->GetValue().toLongLong(), e->m_iMinValue, e->m_iMaxValue);
             e->m_nPreviewValue = int(v);
             e->m_elementName = QString::number(v);
             ctx.ShowValue(p, int(v));
         }},
    });
    set->afterBuild = IconSetAfterBuild;
    set->afterLoad = IconSetAfterLoad;
    // Redraws after an edit of the set, which is why the edits above don't call Redraw themselves.
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

void RegisterIndexedIconPropertySet(CPropertySetTable& table)
{
    // The set is built once and keeps no element. Its callbacks reach the current one through
    // ctx.model, so they must not store state between calls.
    table.Register(kIndexedIcon, MakePropertySet(BuildIndexedIconProperties()));
}

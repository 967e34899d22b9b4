// The Bitmap's property set (kind 107): an element that shows a bitmap VP,
// set pixels in the foreground colour and clear ones in the background
// colour. The element takes the size of its bitmap VP.
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/PropertyCells.h"

using namespace panetext;

namespace {

// Each value is a cell's own id, and the group values also serve as the parent of the cells listed
// under them. applyVpBitmap reloads cells by these ids too, so a new cell needs its own value here
// as well as an entry in the set.
enum BitmapCell : int {
    kGeneral,
    kName,
    kId,
    kX,
    kY,
    kWidth,
    kHeight,
    kStyle,
    kForeground,
    kBackground,
    kShowType,
    kContent,
    kVpBitmap,
    kControl,
    kEnableVp,
    kForegroundVp,
    kBackgroundVp,
    kShowTypeVp,
};

// A chosen bitmap VP sizes the element to it, kept on the screen; a VP of
// no known size leaves the element as it is.
void applyVpBitmap(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    // When the VP is not taken, the element's place and size stay untouched.
    if (!TakeElementVp(ctx, c, p))
        return;
    CPageElement* e = ctx.model;
    // The size is looked up by the element's own address, not by the text in the grid, so the VP
    // has to be taken into the element first. When nothing was fitted there is nothing to reload.
    if (!FitElementToPicture(e, CPageElement::GetBitmapAreaSize(e->m_strAddress)))
        return;
    // X and Y are reloaded along with the size, because keeping the resized element on the screen
    // can move it.
    for (int id : {kX, kY, kWidth, kHeight})
        ctx.Reload(id);
}

// Starts from the ordinary geometry cell and takes away what allows editing. The numbers passed as
// which go on from the X and Y cells: 1 is X, 2 is Y, 3 is the width and 4 the height.
CCellSpec sizeCell(int id, int which, const char* description)
{
    // The size is the bitmap VP's: shown, never typed.
    CCellSpec c = GeometryCell(id, kGeneral, which, description);
    c.enabled = false;
    c.spin = {};
    return c;
}

std::shared_ptr<const CCellSet> BuildBitmapProperties()
{
    auto set = std::make_shared<CCellSet>();
    // The same number stands in the ID cell and in the registration below; the three have to
    // agree.
    set->kind = 107;
    // Groups come before the cells that name them as parent. Show Type is stored in m_uPressType
    // as the option's code, the last item of each option: 0 shows all, 1 the foreground only, 2
    // the background only.
    set->cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "Name", "Bitmap", ToolbarSlot(18), ValueTextAt::Relabel),
        IdCell(kId, kGeneral, "ID", 107),
        GeometryCell(kX, kGeneral, 1, "X"),
        GeometryCell(kY, kGeneral, 2, "Y"),
        sizeCell(kWidth, 3, "W"),
        sizeCell(kHeight, 4, "H"),
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        {.id = kForeground,
         .parent = kStyle,
         .type = CellType::Colour,
         .literal = "Foreground Color",
         .name = GridSlot(169),
         .description = "pixel bit = 1",
         .value = QVariant::fromValue<uint>(0x000000),
         .bind = Field<&CPageElement::m_FontColor>()},
        {.id = kBackground,
         .parent = kStyle,
         .type = CellType::Colour,
         .literal = "Background Color",
         .name = GridSlot(170),
         .description = "pixel bit = 0",
         .value = QVariant::fromValue<uint>(0xFFFFFF),
         .bind = Field<&CPageElement::m_BkgColor>()},
        {.id = kShowType,
         .parent = kStyle,
         .type = CellType::List,
         .literal = "Show Type",
         .name = GridSlot(165),
         .description = "图像显示方式：只显示前景色、只显示背景色、全部显示",
         .value = QStringLiteral("Show All"),
         .options = {{"Show All", GridSlot(166), 0},
                     {"Foreground Color", GridSlot(169), 1},
                     {"Background Color", GridSlot(170), 2}},
         .optionsAtRelabel = OptionsAtRelabel::Texts,
         .bind = Field<&CPageElement::m_uPressType>(),
         .map = ValueMap::OptionCode},
        GroupCell(kContent, kTopLevel, "Content", GridSlot(Content)),
        {.id = kVpBitmap,
         .parent = kContent,
         .type = CellType::EditList,
         .literal = "VP Bitmap",
         .name = GridSlot(167),
         .description = "图像地址",
         .value = QStringLiteral("None"),
         .options = {{"None"}},
         .bind = Field<&CPageElement::m_strAddress>(),
         .map = ValueMap::VpAddress,
         .fill = [](CCellContext&, const CCellSpec&, CMFCPropertyGridProperty* p) {
             // Emptied first, so that filling the list again does not double its entries. The
             // bitmap VPs are asked of the project at each fill, hence the list follows the
             // project and is not fixed when the set is built.
             p->RemoveAllOptions();
             p->AddOption(NoneText());
             AddVpOptions(p, theApp.m_projectManager.GetVpBitmapList());
         },
         .apply = applyVpBitmap},
        GroupCell(kControl, kTopLevel, "Parameter modification", GridSlot(52)),
        N16VpCell(kEnableVp, kControl, "Enable VP", GridSlot(53), "Enable Address",
                  Field<&CPageElement::m_strAddressEnableVP>()),
        N16VpCell(kForegroundVp, kControl, "Foreground color VP", GridSlot(86), "ForegroundColor Address",
                  Field<&CPageElement::m_strAddressFg1VP>()),
        N16VpCell(kBackgroundVp, kControl, "Background color VP", GridSlot(87), "BackgroundColor Address",
                  Field<&CPageElement::m_strAddressBgVP>()),
        N16VpCell(kShowTypeVp, kControl, "Transparent VP", GridSlot(168), "Transparent Address",
                  Field<&CPageElement::m_strAddressTspVP>()),
    };
    // Redraws the element whichever cell was applied, which is why applyVpBitmap does not redraw
    // by itself.
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

void RegisterBitmapPropertySet(CPropertySetTable& table) { table.Register(107, MakePropertySet(BuildBitmapProperties())); }

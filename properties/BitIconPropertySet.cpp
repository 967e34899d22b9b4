// The Bit Icon's property set (kind 125): two pictures, one for each value
// of a VP's bit, each an icon (of the project or of a library) or the part
// of a page picture under the element; transparency, the bit's VP and
// position, and the VPs that change the element at run time.
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "properties/IconCells.h"
#include "properties/PaneTexts.h"

#include <algorithm>

using namespace panetext;

namespace {

// One constant for the set, its id cell, its icon rows and its registration, so that loadPictures
// finds the rows registered under the same kind.
constexpr int kBitIcon = 125;
// "WARNING:Bit position range ( 0 - 15 )" and "( 0 - 31 )".
constexpr int kOutBitRange15 = 68;
constexpr int kOutBitRange31 = 69;

// Names ending in 1 or 0 belong to the picture shown for that value of the bit. Each picture has a
// display cell, a list and a chooser.
enum BitIconCell : int {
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
    kEffect,
    kLibrary,
    kDisplay1,
    kList1,
    kChooser1,
    kDisplay0,
    kList0,
    kChooser0,
    kContent,
    kVpType,
    kVpAddress,
    kBitPosition,
    kControl,
    kIcon1Vp,
    kIcon0Vp,
    kPreview,
    kPreviewValue,
};

// The display of a picture: an icon, or the page picture cut under the
// element.
enum Display : int { kShowIcon = 0, kShowCutout = 1 };

// The two display codes lie in general fields of the element: bit 1 in m_nReturnFlag, bit 0 in
// m_uValue, which the Animation's set uses for its play speed. A reference is returned so that the
// display cell's apply can assign through it.
int& displayOf(CPageElement& e, bool bit1) { return bit1 ? e.m_nReturnFlag : e.m_uValue; }
// Must name the same fields as the icon rows registered in BuildBitIconProperties: bit 1 in
// m_strIcon, bit 0 in m_strTitle.
QString& pictureOf(CPageElement& e, bool bit1) { return bit1 ? e.m_strIcon : e.m_strTitle; }

// A picture's list in cut-out mode: the project's page pictures.
void loadCutoutList(CCellContext& ctx, int listId, QString& picture)
{
    CMFCPropertyGridProperty* list = ctx.Cell(listId);
    if (!list)
        return;
    CProjectManager& project = theApp.m_projectManager;
    ctx.Show(listId, true);
    list->RemoveAllOptions();
    list->AddOption(NoneText());
    AddUnitOptions(list, project.GetBkgImageList());
    // The same list cell serves icons and page pictures, so its folder has to change with the
    // mode; loadPictures sets the icon folder again for a picture shown as an icon.
    if (auto* combo = dynamic_cast<CMyComboGridProperty*>(list))
        combo->SetPropertyResourceFolder(CProjectManager::GetBkgImagesRelDir());
    // The picture is looked up by the first six characters of its name, and the element then takes
    // the full name the project gives. When the project has none for them, the element's picture
    // becomes "None".
    const QString name = project.GetBkgImageName(picture.left(6));
    ctx.Change(picture, name.isEmpty() ? QStringLiteral("None") : name);
    list->SetValue(ShownIconName(picture));
}

// Settles the library first, then fills each picture's cells by its display. It relies on the icon
// rows registered while the set was built and does nothing without them. It can also change the
// element, dropping a library or a page picture that no longer applies.
void loadPictures(CCellContext& ctx)
{
    CPageElement* e = ctx.model;
    const IconRows* rows = IconRowsOf(kBitIcon);
    if (!rows)
        return;
    const bool libraries = ModelHasIconLibraries();
    CMFCPropertyGridProperty* library = ctx.Cell(kLibrary);
    if (library) {
        library->Show(libraries, false);
        library->RemoveAllOptions();
        // This entry stands for the project's own icons. The library cell's apply compares with
        // the same text and stores "None" for it.
        library->AddOption(theApp.m_Multilingual.Text(TextArea::ResourceTree, 7));
        AddIconLibraryOptions(library);
    }
    // A cut-out picture is of the page, never of a library.
    const bool cutout = e->m_uValue == kShowCutout || e->m_nReturnFlag == kShowCutout;
    // A library is stored as six characters, so a shorter text names none and falls back to the
    // project's icons.
    const bool libraryMode = libraries && !cutout && e->m_strIconLibrary.size() >= 6 && !IsNoIconName(e->m_strIconLibrary);
    // For a module without icon libraries the element's library is left as it is, though it is not
    // used.
    if (!libraryMode && libraries)
        ctx.Change(e->m_strIconLibrary, QStringLiteral("None"));
    if (library)
        library->SetValue(libraryMode ? e->m_strIconLibrary : theApp.m_Multilingual.Text(TextArea::ResourceTree, 7));
    for (bool bit1 : {true, false}) {
        // The rows hold bit 1's picture at index 0 and bit 0's at index 1, in the order of the
        // registration.
        const IconPicture& picture = rows->pictures[bit1 ? 0 : 1];
        if (!libraryMode && displayOf(*e, bit1) == kShowCutout) {
            // A page picture is picked from the list alone, so the chooser goes away in this mode.
            ctx.Show(picture.chooser, false);
            loadCutoutList(ctx, picture.list, pictureOf(*e, bit1));
            continue;
        }
        LoadIconPicture(ctx, picture, libraryMode);
        if (auto* combo = dynamic_cast<CMyComboGridProperty*>(ctx.Cell(picture.list)))
            combo->SetPropertyResourceFolder(CProjectManager::GetIconsRelDir());
    }
}

// Serves both lists and both choosers; the cell's param tells which picture is meant, 1 for bit 1
// and 0 for bit 0.
void applyPicture(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const bool bit1 = c.param == 1;
    QString picture;
    if (!ChosenIconName(e->m_strIconLibrary, p->GetValue().toString(), &picture)) {
        // A refused choice changes nothing in the element; the cell goes back to the picture the
        // element still has.
        p->SetValue(ShownIconName(pictureOf(*e, bit1)));
        return;
    }
    pictureOf(*e, bit1) = picture;
    // Sized to the icons while the bit-1 picture is an icon.
    if (e->m_nReturnFlag == kShowIcon)
        e->FitToPicture();
    // This call and the next are given the element or its context, not the new name, so they must
    // come after the picture is stored.
    DetectAutoKeyColour(ctx);
    ctx.pane.CheckElementImageMark(e, &ctx.grid);
    // Showing the set again runs loadPictures, which settles the library and refills the picture
    // cells.
    ctx.ShowAgainLater();
}

// The apply function captures nothing, so the bit reaches it through param, while the binding is
// fixed here from the same flag. Both must lead to the field displayOf names for that bit.
CCellSpec displayCell(int id, const char* literal, int name, bool bit1)
{
    return {.id = id,
            .parent = kEffect,
            .type = CellType::List,
            .literal = literal,
            .name = GridSlot(name),
            .value = QStringLiteral("Show Icon"),
            .param = bit1 ? 1 : 0,
            .options = {{"Show Icon", GridSlot(7), kShowIcon}, {"Show Cropped BgImg", GridSlot(8), kShowCutout}},
            .optionsAtRelabel = OptionsAtRelabel::Texts,
            .bind = bit1 ? Field<&CPageElement::m_nReturnFlag>() : Field<&CPageElement::m_uValue>(),
            .map = ValueMap::OptionCode,
            .apply = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
                QVariant stored;
                // A text that matches neither option leaves the display as it was.
                if (!CCellContext::ToStored(c, p->GetValue(), &stored))
                    return;
                displayOf(*ctx.model, c.param == 1) = stored.toInt();
                // The pictures and the library follow at the show again.
                ctx.ShowAgainLater();
            }};
}

// The shared icon list cell with its apply replaced, so that a choice goes to the picture param
// names.
CCellSpec pictureList(int id, int name, bool bit1)
{
    CCellSpec c = IconListCell(id, kEffect, "Icon/BgImage", GridSlot(name), "");
    c.param = bit1 ? 1 : 0;
    c.apply = applyPicture;
    return c;
}

// The chooser stores through the same function as the list, so both ways of choosing follow the
// same rules.
CCellSpec pictureChooser(int id, int name, bool bit1)
{
    CCellSpec c = IconChooserCell(id, kEffect, GridSlot(name));
    c.param = bit1 ? 1 : 0;
    c.apply = applyPicture;
    return c;
}

// The bit's place kept within the VP: 15 at most in the 16-bit area, 31
// in the 32-bit one, with the warning; another VP keeps what was typed (as
// far as the field holds it).
int keepBitInVp(const QString& address, uint32_t bit)
{
    // The first four characters of the hex form tell the area: "0x080010" gives "0x08". A bit of
    // 20 becomes 15 there but stays 20 at "0x020010", where 40 would become 31.
    const QString area = address.left(4);
    if (area == QLatin1String("0x08") && bit >= 16) {
        theApp.PrintOutput(Output(kOutBitRange15));
        return 15;
    }
    if (area == QLatin1String("0x02") && bit >= 32) {
        theApp.PrintOutput(Output(kOutBitRange31));
        return 31;
    }
    // Callers store the result in 16 bits; without the cap 65536 would wrap round to 0. An address
    // of "None" ends up here too.
    return int(std::min<uint32_t>(bit, 0xFFFF));
}

// Registers the icon rows, then builds the cells in three steps: the main table, the VP cells
// appended to its last group, and the preview group after them.
std::shared_ptr<const CCellSet> BuildBitIconProperties()
{
    // The order of the pictures matters: loadPictures takes the first for bit 1 and the second for
    // bit 0.
    RegisterIconRows({.kind = kBitIcon,
                      .library = kLibrary,
                      .pictures = {{kList1, kChooser1, &CPageElement::m_strIcon},
                                   {kList0, kChooser0, &CPageElement::m_strTitle}},
                      .transparent = kTransparent,
                      .colour = kColour,
                      .autoKey = AutoKeyField::PressType});
    auto set = std::make_shared<CCellSet>();
    set->kind = kBitIcon;
    CCellSpec library = IconLibraryCell(kLibrary, kEffect, "Icon Library", "ICON LIBRARY");
    library.apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
        CPageElement* e = ctx.model;
        const QString value = p->GetValue().toString().trimmed();
        const bool icons = value == theApp.m_Multilingual.Text(TextArea::ResourceTree, 7) || IsNoIconName(value);
        // Only the first six characters are kept. A shorter text such as "ab12" is stored whole,
        // and loadPictures then resets it to "None" at the next show.
        e->m_strIconLibrary = icons ? QStringLiteral("None") : value.left(6);
        ctx.ShowAgainLater();
    };
    CCellSpec vpAddress = IconVpAddressCell(kVpAddress, kContent, "VP Address");
    vpAddress.apply = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
        // When the VP is not taken, the bit position must stay as it is, since it still belongs to
        // the old address.
        if (!TakeElementVp(ctx, c, p))
            return;
        CPageElement* e = ctx.model;
        // A bit beyond the new VP's width is brought within it.
        const int kept = keepBitInVp(e->m_strAddress, e->m_wVPMode);
        // With bit 20 in a 32-bit VP, a move to "0x080010" stores 15 and reloads the cell. Moving
        // back does not bring 20 back.
        if (kept != e->m_wVPMode) {
            e->m_wVPMode = uint16_t(kept);
            ctx.Reload(kBitPosition);
        }
    };
    std::vector<CCellSpec>& cells = set->cells;
    // The parameter group comes last because the VP cells appended below belong to it. The bit
    // position's spin range goes to 31, the widest case; its apply holds it to the actual VP.
    cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "name", "Bit Icon", ToolbarSlot(13), ValueTextAt::Relabel),
        IdCell(kId, kGeneral, "ID", kBitIcon),
        GeometryCell(kX, kGeneral, 1, "X"),
        GeometryCell(kY, kGeneral, 2, "Y"),
        IconSizeCell(kWidth, kGeneral, 3, "W"),
        IconSizeCell(kHeight, kGeneral, 4, "H"),
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        TransparentCell(kTransparent, kStyle, "Transparent", true),
        TransparentColourCell(kColour, kStyle, "font bkg color"),
        GroupCell(kEffect, kTopLevel, "Visual Effect", GridSlot(128)),
        library,
        displayCell(kDisplay1, "bit1display", 124, true),
        pictureList(kList1, 126, true),
        pictureChooser(kChooser1, 126, true),
        displayCell(kDisplay0, "bit0display", 125, false),
        pictureList(kList0, 127, false),
        pictureChooser(kChooser0, 127, false),
        GroupCell(kContent, kTopLevel, "Content", GridSlot(Content)),
        IconVpTypeCell(kVpType, kContent, "VP_STR", "VP Resource", kVpAddress),
        vpAddress,
        {.id = kBitPosition,
         .parent = kContent,
         .literal = "Bit Position",
         .name = GridSlot(BitPosition),
         .description = "a vaild bit position",
         .value = QVariant(0),
         .spin = {true, 0, 31},
         .bind = Field<&CPageElement::m_wVPMode>(),
         .apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             // A typed -1 becomes 4294967295 and so ends as 15 in the 16-bit area, 31 in the
             // 32-bit one and 65535 with another address.
             CPageElement* e = ctx.model;
             // Read unsigned: a negative position is one beyond every VP.
             e->m_wVPMode = uint16_t(keepBitInVp(e->m_strAddress, uint32_t(p->GetValue().toLongLong())));
             // The cell still holds what was typed, which may differ from the position kept.
             ctx.Reload(p);
         }},
        GroupCell(kControl, kTopLevel, "Parameter modification", GridSlot(52)),
    };
    AppendIconVpCells(cells, kControl,
                      {N16VpCell(kIcon1Vp, kControl, "ICON1 VP", GridSlot(121), "ICON1 Address",
                                 Field<&CPageElement::m_strAddressICON1VP>()),
                       N16VpCell(kIcon0Vp, kControl, "ICON0 VP", GridSlot(120), "ICON0 Address",
                                 Field<&CPageElement::m_strAddressICON0VP>())},
                      "Transparent color Address");
    // Appended after the VP cells so that they stay directly behind their own group.
    cells.insert(cells.end(), {
        GroupCell(kPreview, kTopLevel, "Character Preview", GridSlot(90)),
        {.id = kPreviewValue,
         .parent = kPreview,
         .literal = "Character",
         .name = GridSlot(91),
         .description = "Preview",
         .value = QVariant(0),
         .spin = {true, 0, 1},
         .load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             CPageElement* e = ctx.model;
             // The preview value is kept as text in m_elementName, and the number is derived from
             // it at each load. Text that is no number gives 0.
             e->m_nPreviewValue = e->m_elementName.toInt();
             ctx.ShowValue(p, e->m_nPreviewValue);
         },
         .apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             CPageElement* e = ctx.model;
             // Typed values are forced to one of the bit's two states: 7 becomes 1 and -3 becomes
             // 0.
             const int v = p->GetValue().toLongLong() >= 1 ? 1 : 0;
             e->m_nPreviewValue = v;
             // Written together with the number, since the next load takes the value from this
             // text and would otherwise undo the change.
             e->m_elementName = QString::number(v);
             ctx.ShowValue(p, v);
         }},
    });
    set->afterBuild = IconSetAfterBuild;
    // The picture cells depend on several fields at once, the library and both displays, so they
    // are filled together here and not by loads of their own.
    set->afterLoad = [](CCellContext& ctx) {
        loadPictures(ctx);
        ctx.Show(kIconLibraryVp, ModelHasIconLibraries());
    };
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

// Building the set also registers the icon rows, so this call has to come before any Bit Icon is
// shown.
void RegisterBitIconPropertySet(CPropertySetTable& table) { table.Register(kBitIcon, MakePropertySet(BuildBitIconProperties())); }

// The Touch Key's property set (kind 100): position and size, the press
// effect with its picture, the target page, the key call (KeyCallGroups),
// the report of a press to the host and the enable VP.
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "properties/KeyCallGroups.h"
#include "properties/PaneTexts.h"

#include <algorithm>

using namespace panetext;

namespace {

// Ids of the key's own rows, where a group's id is also the parent of its rows. The key call rows
// have no entry here; AppendKeyCallCells brings them. The rules below look up the picture and
// geometry rows by these ids.
enum TouchKeyCell : int {
    kGeneral,
    kName,
    kId,
    kX,
    kY,
    kWidth,
    kHeight,
    kEffect,
    kPress,
    kPicture,
    kTarget,
    kTargetPage,
    kReturn,
    kReturnValue,
    kControl,
    kEnableVp,
};

// The press effects, by m_uPressType.
enum PressType : int { kPressNone = 0, kPressInverse = 1, kPressIcon = 2, kPressBgCutout = 3 };

// "Icon/BgImg" offers the project's icons (effect 2) or its page pictures
// (effect 3), with a browse button into their folder.
void fillPictures(CMFCPropertyGridProperty* p, int pressType)
{
    // The list is emptied first, so that a change between effects 2 and 3 does not leave icons
    // among the page pictures.
    CProjectManager& project = theApp.m_projectManager;
    p->RemoveAllOptions();
    p->AddOption(NoneText());
    AddUnitOptions(p, pressType == kPressIcon ? project.GetIconList() : project.GetBkgImageList());
    // Only a CMyComboGridProperty can take a browse folder; another row class just gets the
    // options.
    if (auto* combo = dynamic_cast<CMyComboGridProperty*>(p))
        combo->SetPropertyResourceFolder(pressType == kPressIcon ? CProjectManager::GetIconsRelDir()
                                                                 : CProjectManager::GetBkgImagesRelDir());
}

// The press effect and its picture as the element has them.
void loadPress(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* press)
{
    CPageElement* e = ctx.model;
    // Without a picture row the load ends here, and the effect row is not set either.
    CMFCPropertyGridProperty* picture = ctx.Cell(kPicture);
    if (!picture)
        return;
    CProjectManager& project = theApp.m_projectManager;
    switch (e->m_uPressType) {
    case kPressNone:
    case kPressInverse:
        // Only the row is set to "None" here; the load does not touch the element's m_strIcon.
        picture->SetValue(NoneText());
        picture->Enable(false);
        break;
    case kPressIcon:
    case kPressBgCutout: {
        fillPictures(picture, e->m_uPressType);
        // The effect decides whether the stored name is looked up among the icons or the page
        // pictures; an empty result means the name is not held there.
        const QString name = e->m_uPressType == kPressIcon ? project.GetIconFullName(e->m_strIcon)
                                                           : project.GetBkgImageName(e->m_strIcon);
        if (name.isEmpty()) {
            // A picture the project no longer holds.
            ctx.Change(e->m_strIcon, QStringLiteral("None"));
            picture->SetValue(NoneText());
        } else {
            picture->SetValue(name);
        }
        picture->Enable(true);
        break;
    }
    default: return; // both cells stay as they are
    }
    // The effect code is used directly as an index, so the options in BuildTouchKeyProperties have
    // to stay in the order of codes 0 to 3. Other codes have already left through the default case
    // and cannot index past the list.
    press->SetValue(c.options[static_cast<size_t>(e->m_uPressType)].Shown());
}

void applyPress(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    CMFCPropertyGridProperty* picture = ctx.Cell(kPicture);
    // A new effect starts without a picture, since an icon's name means nothing among the page
    // pictures and the other way round. The shared touch controls differ: their effect cell keeps
    // the name until the next load.
    e->m_strIcon = QStringLiteral("None");
    const QString text = p->GetValue().toString();
    // Starts at −1 because 0 is a real code, kPressNone. The loop compares texts in the grid's
    // language, so picking the "Show Icon" entry gives 2.
    int type = -1;
    for (const CellOption& o : c.options)
        if (text == o.Shown())
            type = o.code;
    if (type < 0 || !picture)
        return;
    e->m_uPressType = type;
    if (type == kPressIcon || type == kPressBgCutout)
        fillPictures(picture, type);
    // Set after the refill, to match the m_strIcon that was reset above.
    picture->SetValue(NoneText());
    picture->Enable(type == kPressIcon || type == kPressBgCutout);
}

// A picture of the icon table sizes the key to it, kept on the screen.
void applyPicture(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString text = p->GetValue().toString();
    // An empty text and the translated "None" are both stored as the English "None", so the stored
    // value does not depend on the language.
    e->m_strIcon = text.isEmpty() || text == NoneText() ? QStringLiteral("None") : text;
    // Other names, "None" among them, are stored but leave the key's size alone.
    if (!e->m_strIcon.startsWith(QLatin1String("DI")))
        return;
    // When the fit reports false, the geometry rows are not reloaded.
    if (!FitElementToPicture(e, theApp.m_projectManager.GetIconSize(e->m_strIcon, QString())))
        return;
    // Keeping the key on the screen can move it as well as resize it, so the position rows are
    // read again along with the size.
    for (int id : {kX, kY, kWidth, kHeight})
        ctx.Reload(id);
}

void applyReturn(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    const QString text = p->GetValue().toString();
    // Stays 0 for "None" and for any text that is not found.
    int flag = 0;
    // Relies on the six return texts having consecutive grid slots from UpPgTpk on: the text at
    // UpPgTpk + 2 gives 3. The number is a code from 1 to 6, whereas the shared touch controls
    // keep separate bits in this same field, where 3 would mean that bits 0 and 1 are both set.
    for (int n = 1; n <= 6; ++n)
        if (text == Grid(UpPgTpk + n - 1))
            flag = n;
    ctx.model->m_nReturnFlag = flag;
}

std::shared_ptr<const CCellSet> BuildTouchKeyProperties()
{
    auto set = std::make_shared<CCellSet>();
    // The same 100 is given to IdCell and to the registration at the end; keep the three equal.
    set->kind = 100;
    std::vector<CCellSpec>& cells = set->cells;
    cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "name", "Touch Key", ToolbarSlot(8), ValueTextAt::Load),
        IdCell(kId, kGeneral, "ID Sequence", 100),
        GeometryCell(kX, kGeneral, 1, "X"),
        GeometryCell(kY, kGeneral, 2, "Y"),
        GeometryCell(kWidth, kGeneral, 3, "W"),
        GeometryCell(kHeight, kGeneral, 4, "H"),
        GroupCell(kEffect, kTopLevel, "Visual Effect", GridSlot(3)),
        {.id = kPress,
         .parent = kEffect,
         .type = CellType::List,
         .literal = "On Press Down",
         .name = GridSlot(4),
         .value = QStringLiteral("None"),
         .options = {{"None", GridSlot(None), kPressNone},
                     {"Inverse Color", GridSlot(6), kPressInverse},
                     {"Show Icon", GridSlot(7), kPressIcon},
                     {"Show Cropped BgImg", GridSlot(8), kPressBgCutout}},
         .optionsAtRelabel = OptionsAtRelabel::Texts,
         .load = loadPress,
         .apply = applyPress},
        {.id = kPicture,
         .parent = kEffect,
         .type = CellType::EditList,
         .literal = "Icon/BgImage",
         .name = GridSlot(9),
         .description = "select icon",
         .value = QStringLiteral("None"),
         .enabled = false,
         .options = {{"None"}},
         .apply = applyPicture}, // loaded with the press effect
        GroupCell(kTarget, kTopLevel, "Target", GridSlot(Target)),
        TargetPageCell(kTargetPage, kTarget, "target page"),
    };
    // Appended at this point so that the key call rows stand between "Target" and "Return".
    AppendKeyCallCells(cells, KeyVariant::TouchKey);
    cells.push_back(GroupCell(kReturn, kTopLevel, "Return", GridSlot(39)));
    cells.push_back({.id = kReturnValue,
                     .parent = kReturn,
                     .type = CellType::List,
                     .literal = "Return Value",
                     .name = GridSlot(ReturnValue),
                     .description = "Return",
                     .value = QStringLiteral("None"),
                     // Replaced at every load by the call's own list.
                     .options = {{"None"}, {"Up,PGID+TPKID"}, {"Down,PGID+TPKID"}, {"Down-Up,PGID+TPKID"}},
                     .apply = applyReturn});
    cells.push_back(GroupCell(kControl, kTopLevel, "Parameter modification", GridSlot(52)));
    cells.push_back(N16VpCell(kEnableVp, kControl, "Enable VP", GridSlot(53), "Enable Address",
                              Field<&CPageElement::m_strAddressEnableVP>()));
    set->afterBuild = KeyCallAfterBuild;
    // The apply rules above only write to the element and its rows; the repaint comes from this
    // hook.
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

void RegisterTouchKeyPropertySet(CPropertySetTable& table) { table.Register(100, MakePropertySet(BuildTouchKeyProperties())); }

/*
 * Builds the descriptions of property grid rows as plain data with small rules attached, either
 * returned one at a time or appended to the caller's list. The rules run later, when a grid is
 * filled, loaded or changed, and then read the element from the context and the pictures and VPs
 * from the project manager. Two rows steer another one: the VP type steers the address, and the
 * press effect steers the picture. The steering row keeps the other's id in its param and looks it
 * up at run time, so a grid without that row is tolerated. In both pairs the options are refilled
 * before the value is set.
 */
#include "properties/TouchControlCells.h"

#include "app/core/CCorvaneApp.h"
#include "project/VpAddressForms.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"

using namespace panetext;

namespace {

// Grid texts of the touch controls.
enum : int { VpResource = 83, ReturnVp = 41, ReturnStatusVp = 42 };

QString vpTypeOf(const CPageElement& e) { return e.m_strAddressType; }

} // namespace

// The rows start from the general factories and are then adjusted: they get consecutive tags, and
// the two positions get the caller's upper limit, while width and height keep the limits
// GeometryCell gives them. The ids used are 0 to 6, which is why a kind's own cells begin at 7.
void AppendTouchGeneralCells(std::vector<CCellSpec>& cells, int kind, UiText displayText, int positionMax)
{
    CCellSpec general = GroupCell(kTouchGeneral, kTopLevel, "General", GridSlot(General));
    general.tag = 16;
    CCellSpec name = NameCell(kTouchName, kTouchGeneral, "", "", displayText, ValueTextAt::Load);
    // The default name is emptied because the display text is set at load.
    name.value = QString();
    name.tag = 17;
    CCellSpec id = IdCell(kTouchId, kTouchGeneral, "ID Sequence", kind);
    id.tag = 18;
    CCellSpec x = GeometryCell(kTouchX, kTouchGeneral, 1, "X");
    x.tag = 19;
    x.spin.max = positionMax;
    CCellSpec y = GeometryCell(kTouchY, kTouchGeneral, 2, "Y");
    y.tag = 20;
    y.spin.max = positionMax;
    CCellSpec width = GeometryCell(kTouchWidth, kTouchGeneral, 3, "W");
    width.tag = 21;
    CCellSpec height = GeometryCell(kTouchHeight, kTouchGeneral, 4, "H");
    height.tag = 22;
    cells.insert(cells.end(), {general, name, id, x, y, width, height});
}

// Only cells already in the set are marked. A cell appended after this call keeps its own setting,
// so call it once the list is complete.
void TouchControlTexts(CCellSet& set)
{
    for (CCellSpec& c : set.cells)
        c.textsAtBuild = true;
}

CCellSpec WideIntegerCell(int id, int parent, const char* literal, UiText name, fw::DWORD_PTR tag,
                          TBinding<CPageElement> bind)
{
    // The spin's lower end is one above the smallest 32-bit integer, so both ends have the same
    // distance from 0. How the number is stored is up to the binding: with Low32Of, −5 goes into
    // the 64-bit field as −5 and not as 4294967291.
    return {.id = id,
            .parent = parent,
            .literal = literal,
            .name = name,
            .value = QVariant(0),
            .tag = tag,
            .spin = {true, -2147483647, 2147483647},
            .bind = bind};
}

void FillVpAddressCell(CCellContext& ctx, CMFCPropertyGridProperty* address)
{
    // Callers may pass the result of a cell lookup directly, as a null row is ignored.
    if (!address)
        return;
    CProjectManager& project = theApp.m_projectManager;
    address->RemoveAllOptions();
    address->AddOption(NoneText());
    // The type is read from the element and not from the grid, so a caller that changes the type
    // has to store it first. A type other than the three below leaves "None" as the only option.
    // Only the options are changed here; the shown value is the caller's to set.
    const QString type = vpTypeOf(*ctx.model);
    if (type == QLatin1String("VP_N16"))
        AddVpOptions(address, project.GetVpN16List());
    else if (type == QLatin1String("VP_N32"))
        AddVpOptions(address, project.GetVpN32List());
    else if (type == QLatin1String("VP_REG"))
        ctx.pane.FillSystemVpOptions(address, QStringLiteral("None"));
}

CCellSpec VpResourceCell(int id, int parent, fw::DWORD_PTR tag, int addressCell)
{
    // The three options have no translated text, so the text in the row is the text that is stored
    // and no mapping is needed.
    return {.id = id,
            .parent = parent,
            .type = CellType::List,
            .literal = "VP Resource",
            .name = GridSlot(VpResource),
            .value = QStringLiteral("VP_N16"),
            .tag = tag,
            .param = addressCell,
            .options = {{"VP_N16"}, {"VP_N32"}, {"VP_REG"}},
            .bind = Field<&CPageElement::m_strAddressType>(),
            .apply = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
                CPageElement* e = ctx.model;
                // Stored before the refill, because FillVpAddressCell picks its list by the
                // element's type.
                e->m_strAddressType = p->GetValue().toString();
                CMFCPropertyGridProperty* address = ctx.Cell(c.param);
                // Without an address row the new type is stored and the address stays as it was.
                if (!address)
                    return;
                FillVpAddressCell(ctx, address);
                // The address stays only when it is a VP of the new type.
                const QString key = e->m_strAddress.left(8);
                const CAddressTable& table = theApp.m_projectManager.m_addressTable;
                bool kept = false;
                // The two VP lists are checked in the address table, while a system register is
                // looked for among the options just filled in, so the refill has to come first.
                // The key must have its full eight characters there: an empty address would
                // otherwise count as found, since every text starts with an empty one.
                if (e->m_strAddressType == QLatin1String("VP_N16"))
                    kept = table.FindN16(key) != nullptr;
                else if (e->m_strAddressType == QLatin1String("VP_N32"))
                    kept = table.FindN32(key) != nullptr;
                else if (e->m_strAddressType == QLatin1String("VP_REG"))
                    for (const QString& o : address->GetOptions())
                        kept = kept || (key.size() == 8 && o.startsWith(key));
                if (!kept)
                    e->m_strAddress = QStringLiteral("None");
                // Set last, after the refill and a possible reset, so the row shows the address
                // the element now holds. For example, a 16-bit VP that is missing from the 32-bit
                // list shows as "None" after a change to "VP_N32".
                address->SetValue(CPropertiesWnd::ShownVpText(e->m_strAddress));
            }};
}

CCellSpec VpAddressCell(int id, int parent, fw::DWORD_PTR tag)
{
    // The work is split in two: fill rebuilds the options for the element's VP type, and load only
    // sets the shown text from the stored address. There is no apply rule; storing a choice is
    // left to the binding and its VpAddress map.
    return {.id = id,
            .parent = parent,
            .type = CellType::EditList,
            .literal = "VP Address",
            .name = GridSlot(VpAddress),
            .value = QStringLiteral("None"),
            .tag = tag,
            .options = {{"None", GridSlot(None)}},
            .valueText = GridSlot(None),
            .bind = Field<&CPageElement::m_strAddress>(),
            .map = ValueMap::VpAddress,
            .fill = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) { FillVpAddressCell(ctx, p); },
            .load = [](CCellContext& ctx, const CCellSpec&,
                       CMFCPropertyGridProperty* p) { p->SetValue(CPropertiesWnd::ShownVpText(ctx.model->m_strAddress)); }};
}

CCellSpec TouchVpCell(int id, int parent, const char* literal, int textSlot, fw::DWORD_PTR tag,
                      TBinding<CPageElement> bind)
{
    // The 16-bit VP cell keeps its own rules; only the tag and the "None" entry are replaced, so
    // that "None" is shown in the grid's language while its literal stays English.
    CCellSpec c = N16VpCell(id, parent, literal, GridSlot(textSlot), "", bind);
    c.tag = tag;
    c.options = {{"None", GridSlot(None)}};
    c.valueText = GridSlot(None);
    return c;
}

CCellSpec ReturnFlagCell(int id, int parent, int textSlot, fw::DWORD_PTR tag, TBinding<CPageElement> bind)
{
    // This list and textSlots below are read by the same index, so an entry has to be added to or
    // moved in both. Slot 49, for example, is at index 4 and gives "Cycling,VP Address+Value". A
    // slot that is not listed gets an empty literal but still takes its name from the grid texts.
    static const char* const literals[] = {"Up,PGID+TPKID",
                                           "Down,PGID+TPKID",
                                           "Up,VP Address+Value",
                                           "Down,VP Address+Value",
                                           "Cycling,VP Address+Value",
                                           "Up,VP Address+Status Value",
                                           "Down,VP Address+Status Value"};
    static const int textSlots[] = {UpPgTpk, DownPgTpk, UpVpValue, DownVpValue, 49, 50, 51};
    const char* literal = "";
    for (size_t i = 0; i < std::size(textSlots); ++i)
        if (textSlots[i] == textSlot)
            literal = literals[i];
    return {.id = id,
            .parent = parent,
            .type = CellType::List,
            .literal = literal,
            .name = GridSlot(textSlot),
            .value = QStringLiteral("False"),
            .tag = tag,
            .options = TrueFalseOptions(1),
            .optionsAtRelabel = OptionsAtRelabel::Texts,
            .valueText = GridSlot(False),
            .bind = bind,
            .map = ValueMap::OptionCode};
}

CCellSpec TouchReturnCell(int id, int parent, TouchReturnFlag flag, fw::DWORD_PTR tag)
{
    // The flags are independent bits, so several can be on at once: "Up,VP Address+Value" (bit 0)
    // with "Down,VP Address+Status Value" (bit 5) makes m_uValue 1 + 32 = 33. Bit 3 is not used by
    // these cells, and BitOf leaves it untouched when it stores another one.
    switch (flag) {
    case kReturnUpPage: return ReturnFlagCell(id, parent, UpPgTpk, tag, BitOf<&CPageElement::m_nReturnFlag, 0>());
    case kReturnDownPage: return ReturnFlagCell(id, parent, DownPgTpk, tag, BitOf<&CPageElement::m_nReturnFlag, 1>());
    case kReturnUpVp: return ReturnFlagCell(id, parent, UpVpValue, tag, BitOf<&CPageElement::m_uValue, 0>());
    case kReturnDownVp: return ReturnFlagCell(id, parent, DownVpValue, tag, BitOf<&CPageElement::m_uValue, 1>());
    case kReturnCyclingVp: return ReturnFlagCell(id, parent, 49, tag, BitOf<&CPageElement::m_uValue, 2>());
    case kReturnUpStatus: return ReturnFlagCell(id, parent, 50, tag, BitOf<&CPageElement::m_uValue, 4>());
    // Leaves the switch for the return below it, so the function ends in a return on every path.
    case kReturnDownStatus: break;
    }
    return ReturnFlagCell(id, parent, 51, tag, BitOf<&CPageElement::m_uValue, 5>());
}

QString PressEffectText(int type)
{
    // Indexed by the effect code, so the order has to follow TouchPressType. A code outside 0 to 3
    // gives an empty text.
    static const int textSlots[] = {None, 6, 7, 8};
    return type >= 0 && type < 4 ? Grid(textSlots[type]) : QString();
}

void FillPressPictures(CMFCPropertyGridProperty* p, int pressType)
{
    // Any effect other than kPressIcon gets the page pictures, so call this only for the two
    // effects that show a picture. A row that is not a CMyComboGridProperty gets the options but
    // no browse folder.
    CProjectManager& project = theApp.m_projectManager;
    p->RemoveAllOptions();
    p->AddOption(NoneText());
    AddUnitOptions(p, pressType == kPressIcon ? project.GetIconList() : project.GetBkgImageList());
    if (auto* combo = dynamic_cast<CMyComboGridProperty*>(p))
        combo->SetPropertyResourceFolder(pressType == kPressIcon ? CProjectManager::GetIconsRelDir()
                                                                 : CProjectManager::GetBkgImagesRelDir());
}

bool LoadPressPicture(CCellContext& ctx, CMFCPropertyGridProperty* picture, int pressType, bool resetIcon)
{
    CPageElement* e = ctx.model;
    switch (pressType) {
    case kPressNone:
    case kPressInverse:
        // The reset comes before the test for the picture row, so the element is updated even in a
        // grid that has none.
        if (resetIcon)
            ctx.Change(e->m_strIcon, QStringLiteral("None"));
        if (picture) {
            picture->SetValue(NoneText());
            picture->Enable(false);
        }
        return true;
    case kPressIcon:
    case kPressBgCutout: {
        if (!picture)
            return true;
        // The options of the previous effect are replaced before the picture is looked up and
        // shown.
        FillPressPictures(picture, pressType);
        const CProjectManager& project = theApp.m_projectManager;
        // The same field holds an icon's name or a page picture's name, and the effect decides
        // where it is looked up. After a change from effect 2 to 3, an icon name that is no page
        // picture comes back empty and is reset to "None".
        const QString name =
            pressType == kPressIcon ? project.GetIconFullName(e->m_strIcon) : project.GetBkgImageName(e->m_strIcon);
        if (name.isEmpty()) {
            // A picture the project no longer holds.
            ctx.Change(e->m_strIcon, QStringLiteral("None"));
            picture->SetValue(NoneText());
        } else {
            picture->SetValue(name);
        }
        // Undoes the disabling done for effects 0 and 1.
        picture->Enable(true);
        return true;
    }
    default: return false;
    }
}

CCellSpec PressEffectCell(int id, int parent, const char* literal, UiText name, std::vector<CellOption> options,
                          fw::DWORD_PTR tag, int pictureCell)
{
    // Copied before the options are moved into the cell, because its text is needed again after
    // the move. The list must not be empty, since its first option supplies the default.
    const CellOption first = options.front();
    return {.id = id,
            .parent = parent,
            .type = CellType::List,
            .literal = literal,
            .name = name,
            .value = QString::fromUtf8(first.literal),
            .tag = tag,
            .param = pictureCell,
            .options = std::move(options),
            .optionsAtRelabel = OptionsAtRelabel::Texts,
            .valueText = first.text,
            .load = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
                const int type = ctx.model->m_uPressType;
                // An effect code that LoadPressPicture does not know leaves both rows as they are.
                if (LoadPressPicture(ctx, ctx.Cell(c.param), type, true))
                    p->SetValue(PressEffectText(type));
            },
            .apply = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
                // The row holds the text in the grid's language, so the code is found by comparing
                // shown texts. A text that matches no option changes nothing.
                const QString text = p->GetValue().toString();
                for (const CellOption& o : c.options)
                    if (text == o.Shown()) {
                        // Because the picture is not reset here, choosing effect 2, then 1, then 2
                        // again with no load in between brings the same icon back.
                        ctx.model->m_uPressType = o.code;
                        // The picture is kept until the next show for the
                        // effects without one.
                        LoadPressPicture(ctx, ctx.Cell(c.param), o.code, false);
                        return;
                    }
            }};
}

CCellSpec PressPictureCell(int id, int parent, fw::DWORD_PTR tag)
{
    // The row has no binding and no rules of its own. PressEffectCell fills and enables it, but a
    // picture the user picks reaches m_strIcon only through the apply rule the kind adds.
    return {.id = id,
            .parent = parent,
            .type = CellType::EditList,
            .literal = "Icon/BgImg",
            .name = GridSlot(9),
            .value = QStringLiteral("None"),
            .tag = tag,
            .options = {{"None", GridSlot(panetext::None)}},
            .valueText = GridSlot(panetext::None)};
}

CCellSpec TaggedGroupCell(int id, int parent, const char* literal, UiText name, fw::DWORD_PTR tag)
{
    CCellSpec g = GroupCell(id, parent, literal, name);
    g.tag = tag;
    return g;
}

void AppendTouchControlCells(std::vector<CCellSpec>& cells, int group, int enable, int status, fw::DWORD_PTR tag)
{
    // The three rows take consecutive tags from the one given, so the caller has to keep tag + 1
    // and tag + 2 free. "Status VP" is stored in m_strAddressTspVP.
    cells.push_back(TaggedGroupCell(group, kTopLevel, "Properties Control", GridSlot(52), tag));
    cells.push_back(
        TouchVpCell(enable, group, "Enable VP", 53, tag + 1, Field<&CPageElement::m_strAddressEnableVP>()));
    cells.push_back(TouchVpCell(status, group, "Status VP", 56, tag + 2, Field<&CPageElement::m_strAddressTspVP>()));
}

void AppendKeyReturnCells(std::vector<CCellSpec>& cells, const std::array<int, 7>& ids, int pages, int vps,
                          int statuses)
{
    struct Row {
        TouchReturnFlag flag;
        int parent;
        fw::DWORD_PTR tag;
    };
    const Row rows[] = {{kReturnUpPage, pages, 1297},  {kReturnDownPage, pages, 1298},
                        {kReturnUpVp, vps, 1313},      {kReturnDownVp, vps, 1314},
                        {kReturnCyclingVp, vps, 1329}, {kReturnUpStatus, statuses, 1330},
                        {kReturnDownStatus, statuses, 1331}};
    // The ids are taken by flag and not by position in the table, so kReturnCyclingVp always gets
    // ids[4]. Reordering the table moves the rows in the grid but keeps their ids.
    for (const Row& r : rows)
        cells.push_back(TouchReturnCell(ids[size_t(r.flag)], r.parent, r.flag, r.tag));
}

CCellSpec KeyModeCell(int id, int parent, int downCode, TBinding<CPageElement> bind)
{
    constexpr int kDownAction = 204, kUpAction = 205, kDlgMode = 124;
    // "Up Action" has code 0, so downCode must not be 0, or the stored value could not tell the
    // two apart.
    return {.id = id,
            .parent = parent,
            .type = CellType::List,
            .literal = "Mode",
            .name = DialogSlot(kDlgMode),
            .value = QStringLiteral("Down Action"),
            .tag = 49,
            .options = {{"Down Action", GridSlot(kDownAction), downCode}, {"Up Action", GridSlot(kUpAction), 0}},
            .optionsAtRelabel = OptionsAtRelabel::Texts,
            .valueText = GridSlot(kDownAction),
            .bind = bind,
            .map = ValueMap::OptionCode};
}

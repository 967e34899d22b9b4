// The RTC Tachometer's property set (kind 135): an analogue clock, either a
// drawn dial ("Hand": rim, marks, hour numbers, three hands, each colour
// switchable by a VP) or three hand pictures turned about their pivots
// ("Icon Rotation"). The grid is built again at every show for the mode;
// a change of mode re-initialises the element and builds the other grid.
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "properties/CPropertiesWnd.h"
#include "properties/GaugeCells.h"
#include "properties/PaneTexts.h"

using namespace panetext;

namespace {

// Builds one table holding the rows of both clock modes, each mode's own rows tagged with a grid
// variant. When a grid is shown, variantOf turns the element's mode into that variant, which
// decides the rows that appear next to the untagged, shared ones. Edits go through each row's
// binding or through the apply functions here, which keep the dial square, switch the mode and
// centre a hand's pivot on its picture. The order of the ids matters, because the pivot rows are
// found by counting on from their picture row.
enum RtcCell : int {
    kGeneral, kName, kId, kX, kY, kWidth, kHeight,
    kStyle, kMode, kTransparent, kBackColour, kTransparentColour, kFaceShown,
    kFace, kLineColour, kLineWidth, kMajorColour, kMajorWidth, kMinorColour, kMinorWidth, kFont, kFontColour,
    kHands, kHandsType, kHourColour, kMinuteColour, kSecondColour, kCentreColour,
    kHourIcon, kHourX, kHourY, kMinuteIcon, kMinuteX, kMinuteY, kSecondIcon, kSecondX, kSecondY,
    kControl, kEnableVp, kTransparentVp, kBackColourVp, kTransparentColourVp, kHandsTypeVp, kHourColourVp,
    kMinuteColourVp, kSecondColourVp, kCentreColourVp, kLineColourVp, kMajorColourVp, kMinorColourVp,
    kFontColourVp, kHourIconVp, kMinuteIconVp, kSecondIconVp,
};

// The grid's variants, by the element's mode (m_uPressType).
enum RtcVariant : int { kNoGrid = 0, kHandGrid = 1, kIconGrid = 2 };

// COLORREF keeps red in its lowest byte, so 0x0000FF is full red and not blue.
constexpr COLORREF kRed = 0x0000FF;

std::vector<CellOption> trueFalse() { return TrueFalseOptions(1); }

// The 1 or 0 passed after max lies inside the range of the rows concerned: the dial's line widths
// run from 1 to 10, the pivots from 0 to 32767.
CCellSpec integerCell(int id, int parent, int slot, const char* description, int min, int max,
                      TBinding<CPageElement> bind, int variant)
{
    return GaugeIntCell(id, parent, slot, description, min, max, variant == kHandGrid ? 1 : 0, bind, variant);
}

// "Width": the dial stays square and on the screen.
void applyWidth(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    // A new width is accepted only if a square of that side, placed at the element's left and top,
    // stays on the screen. On a screen of 800 x 480 with the top at 200, a width of 280 ends
    // exactly at 480 and is taken; 281 is refused even where there is room to the right.
    CPageElement* e = ctx.model;
    const uint32_t v = p->GetValue().toUInt();
    const CProjectManager& project = theApp.m_projectManager;
    // Added in 64 bits so that a huge value cannot wrap round. With left at 100 and 4294967295
    // entered, a 32-bit sum would be 99 and pass the test; here it is 4294967395 and is refused. A
    // negative left also becomes a huge number and refuses the width.
    const uint64_t right = uint64_t(uint32_t(e->m_rect.left)) + v;
    const uint64_t bottom = uint64_t(uint32_t(e->m_rect.top)) + v;
    if (right > uint64_t(uint32_t(project.GetScreenWidth())) || bottom > uint64_t(uint32_t(project.GetScreenHeight()))) {
        // Refused: the cell goes back to the width the element still has, and nothing is stored.
        ctx.ShowValue(p, e->m_rect.Width());
    } else {
        // Numbers 3 and 4 are width and height. Both get the same value, which is what keeps the
        // dial square.
        ctx.pane.ApplyElementGeometry(e, 3, v);
        ctx.pane.ApplyElementGeometry(e, 4, v);
        ctx.ShowValue(p, e->m_rect.Width());
    }
    // Done for an accepted and a refused width alike, so the two cells end up showing the same
    // number.
    ctx.ShowValue(kHeight, e->m_rect.Width());
}

void applyMode(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    // The choice is recognised by its shown text. Slot 248 is also the slot of the "Icon Rotation"
    // option in the mode row, so the two must be changed together; any other text is taken as
    // "Hand".
    CPageElement* e = ctx.model;
    if (p->GetValue().toString() == Grid(248))
        e->CenterClockHandPivots();
    else
        e->InitRtcTachometer();
    // The other mode's grid, once this change has returned.
    ctx.ShowAgainLater();
}

// A hand's picture: its pivot goes to the picture's centre (0, 0 for none
// or a picture the project does not know). The hour hand's picture may
// carry the transparency mark.
void applyHandPicture(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    // One function serves all three hands: the row's own binding says which member takes the
    // picture name, and the row's id leads to its two pivot rows.
    CPageElement* e = ctx.model;
    c.bind.set(*e, StoredPictureName(p->GetValue().toString()));
    // The check is given the context but no picture name, so it runs after the name has been
    // stored in the element.
    if (c.id == kHourIcon)
        CheckGaugeImageMark(ctx, 1);
    // The name is read back through the binding, so the size belongs to the picture as stored and
    // not to the text as typed.
    const CSize size = theApp.m_projectManager.GetIconSize(c.bind.get(*e).toString(), QString());
    // The pivot cells follow the picture cell; their bindings store.
    for (int i = 1; i <= 2; ++i) {
        // Depends on the enum order: kHourIcon + 1 is kHourX and kHourIcon + 2 is kHourY, and
        // likewise for the minute and second hands. An id inserted between them would send the
        // pivot to the wrong row.
        const CCellSpec* pivot = ctx.set.Find(c.id + i);
        if (!pivot || !ctx.Cell(pivot->id))
            continue;
        // Integer division rounds down: a picture of 41 x 200 gets its pivot at 20, 100. A pivot
        // set by hand earlier is overwritten whenever the picture cell is applied.
        pivot->bind.set(*e, i == 1 ? size.cx / 2 : size.cy / 2);
        // The pivot was written straight to the element, so its cell has to be loaded again to
        // show it.
        ctx.Reload(pivot->id);
    }
}

// Takes the common picture row for the icon grid and replaces its apply step, so that choosing a
// picture also moves the pivot.
CCellSpec handPicture(int id, int slot, TBinding<CPageElement> bind)
{
    CCellSpec c = GaugePictureCell(id, kHands, slot, "", bind, kIconGrid);
    c.apply = applyHandPicture;
    return c;
}

// A mode's rows: those in the groups every mode has ("Style", "Hands",
// "Properties Control") and the groups of the mode alone.
struct ModeRows {
    // Rows placed under the shared "Style" group, after the mode and transparency rows.
    std::vector<CCellSpec> style;
    // Complete groups, header included. Only the drawn dial has one, "Face"; the icon mode leaves
    // this empty, and appending it adds nothing.
    std::vector<CCellSpec> own;
    std::vector<CCellSpec> hands;
    std::vector<CCellSpec> controls;
};

// "Hand", the drawn dial: rim, marks and hour numbers in colours of their
// own, three hands and a centre, each colour switchable by a VP.
ModeRows BuildRtcTachometerHandProperties()
{
    ModeRows rows;
    rows.style = {
        GaugeColourCell(kBackColour, kStyle, 63, "Background Color", kRed, Field<&CPageElement::m_BkgColor>(),
                        kHandGrid),
        {.id = kFaceShown,
         .parent = kStyle,
         .type = CellType::List,
         .name = GridSlot(219),
         .value = QStringLiteral("True"),
         .variant = kHandGrid,
         .options = trueFalse(),
         .valueText = GridSlot(True),
         .bind = Field<&CPageElement::m_bLoop>(),
         .map = ValueMap::OptionCode},
    };
    // The group header comes first, followed by the rows that name kFace as their parent.
    rows.own = {
        [] {
            // GroupCell takes no variant, so it is set on the result. Untagged, the "Face" header
            // would count as a shared row and would turn up in the icon grid with nothing under
            // it.
            CCellSpec g = GroupCell(kFace, kTopLevel, "Face", GridSlot(219));
            g.variant = kHandGrid;
            return g;
        }(),
        GaugeColourCell(kLineColour, kFace, 265, "", kRed, Field<&CPageElement::m_ColorA>(), kHandGrid),
        integerCell(kLineWidth, kFace, 240, "", 1, 10, LowHalf<&CPageElement::m_i64Param1>(), kHandGrid),
        GaugeColourCell(kMajorColour, kFace, 225, "", kRed, Field<&CPageElement::m_ColorB>(), kHandGrid),
        integerCell(kMajorWidth, kFace, 226, "", 1, 10, LowHalf<&CPageElement::m_i64Param2>(), kHandGrid),
        GaugeColourCell(kMinorColour, kFace, 228, "SubMark Color", kRed, Field<&CPageElement::m_ColorGap>(),
                        kHandGrid),
        integerCell(kMinorWidth, kFace, 229, "SubMark Width", 1, 10, LowHalf<&CPageElement::m_i64Param3>(),
                    kHandGrid),
        GaugeFontCell(kFont, kFace, DialogSlot(DlgFont), kHandGrid),
        GaugeColourCell(kFontColour, kFace, 62, "Font Color", kRed, Field<&CPageElement::m_FontColor>(), kHandGrid),
    };
    // The four colours sit in numbered parameter slots: 0 hour, 1 minute, 2 second, 3 centre.
    rows.hands = {
        GaugeHandsTypeCell(kHandsType, kHands, kHandGrid),
        GaugeColourCell(kHourColour, kHands, 266, "Hour Color", kRed, ParamColour<0>(), kHandGrid),
        GaugeColourCell(kMinuteColour, kHands, 267, "Minute Color", kRed, ParamColour<1>(), kHandGrid),
        GaugeColourCell(kSecondColour, kHands, 268, "Second Color", kRed, ParamColour<2>(), kHandGrid),
        GaugeColourCell(kCentreColour, kHands, 224, "Center Color", kRed, ParamColour<3>(), kHandGrid),
    };
    // The address members are reused, so their names do not tell their use. m_strAddressICON0VP
    // holds the hands type VP here but the hour picture's VP in the icon grid, and
    // m_strAddressAniVP serves the centre colour here but the second hand's picture there.
    rows.controls = {
        GaugeVpCell(kBackColourVp, kControl, 87, "", Field<&CPageElement::m_strAddressBgVP>(), kHandGrid),
        GaugeVpCell(kHandsTypeVp, kControl, 234, "", Field<&CPageElement::m_strAddressICON0VP>(), kHandGrid),
        GaugeVpCell(kHourColourVp, kControl, 278, "", Field<&CPageElement::m_strAddressICON1VP>(), kHandGrid),
        GaugeVpCell(kMinuteColourVp, kControl, 279, "", Field<&CPageElement::m_strAddressFg1VP>(), kHandGrid),
        GaugeVpCell(kSecondColourVp, kControl, 280, "", Field<&CPageElement::m_strAddressFg2VP>(), kHandGrid),
        GaugeVpCell(kCentreColourVp, kControl, 236, "", Field<&CPageElement::m_strAddressAniVP>(), kHandGrid),
        GaugeVpCell(kLineColourVp, kControl, 281, "", Field<&CPageElement::m_strAddressYminVP>(), kHandGrid),
        GaugeVpCell(kMajorColourVp, kControl, 237, "", Field<&CPageElement::m_strAddressYmaxVP>(), kHandGrid),
        GaugeVpCell(kMinorColourVp, kControl, 238, "", Field<&CPageElement::m_strAddressRule1VP>(), kHandGrid),
        GaugeVpCell(kFontColourVp, kControl, 239, "", Field<&CPageElement::m_strAddressRule2VP>(), kHandGrid),
    };
    return rows;
}

// "Icon Rotation": three hand pictures turned about their pivots.
ModeRows BuildRtcTachometerIconProperties()
{
    ModeRows rows;
    // The same member as the dial's background colour: m_BkgColor is the transparent colour in
    // this mode.
    rows.style = {
        GaugeColourCell(kTransparentColour, kStyle, TransparentColor, "Transparent Color", kRed,
                        Field<&CPageElement::m_BkgColor>(), kIconGrid),
    };
    // Each picture row is followed by its X and Y pivot rows. The pivots live in general members,
    // such as m_DotWidth and m_DotHeight for the hour hand, and applyHandPicture writes them
    // through these bindings.
    rows.hands = {
        handPicture(kHourIcon, 269, Field<&CPageElement::m_strIcon>()),
        integerCell(kHourX, kHands, 272, "", 0, 32767, Field<&CPageElement::m_DotWidth>(), kIconGrid),
        integerCell(kHourY, kHands, 275, "", 0, 32767, Field<&CPageElement::m_DotHeight>(), kIconGrid),
        handPicture(kMinuteIcon, 270, Field<&CPageElement::m_strImage>()),
        integerCell(kMinuteX, kHands, 273, "", 0, 32767, Field<&CPageElement::m_iMinValue>(), kIconGrid),
        integerCell(kMinuteY, kHands, 276, "", 0, 32767, Field<&CPageElement::m_iMaxValue>(), kIconGrid),
        handPicture(kSecondIcon, 271, Field<&CPageElement::m_strTitle>()),
        integerCell(kSecondX, kHands, 274, "", 0, 32767, SignedLowHalf<&CPageElement::m_i64MinValue>(), kIconGrid),
        integerCell(kSecondY, kHands, 277, "", 0, 32767, SignedLowHalf<&CPageElement::m_i64MaxValue>(), kIconGrid),
    };
    rows.controls = {
        GaugeVpCell(kTransparentColourVp, kControl, 122, "", Field<&CPageElement::m_strAddressBgVP>(), kIconGrid),
        GaugeVpCell(kHourIconVp, kControl, 282, "", Field<&CPageElement::m_strAddressICON0VP>(), kIconGrid),
        GaugeVpCell(kMinuteIconVp, kControl, 283, "", Field<&CPageElement::m_strAddressICON1VP>(), kIconGrid),
        GaugeVpCell(kSecondIconVp, kControl, 284, "", Field<&CPageElement::m_strAddressAniVP>(), kIconGrid),
    };
    return rows;
}

std::shared_ptr<const CCellSet> rtcTachometerTable()
{
    std::shared_ptr<CCellSet> set = NewGaugeSet(kTypeRtcTachometer);
    set->variantOf = [](const CPageElement& e) {
        // Mode 0 gives the drawn dial and mode 1 the pictures; any other value gives kNoGrid,
        // which matches neither mode's rows.
        return e.m_uPressType == 0 ? int(kHandGrid) : e.m_uPressType == 1 ? int(kIconGrid) : int(kNoGrid);
    };
    // GaugeGeneralCells is given only the first id, so the seven general rows must have
    // consecutive ids from kGeneral to kHeight. applyWidth also relies on kHeight being the height
    // row.
    static_assert(kHeight == kGeneral + 6);
    // The dial is square: the height always shows the width.
    set->cells = GaugeGeneralCells(kGeneral, kTypeRtcTachometer, "RTC Tachometer", 35, applyWidth,
                                   [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
                                       // A typed height is not stored: the cell is simply set back
                                       // to the width.
                                       ctx.ShowValue(p, ctx.model->m_rect.Width());
                                   });
    set->cells.insert(set->cells.end(), {
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        GaugeModeCell(kMode, kStyle, {{"Hand", GridSlot(247), 0}, {"Icon Rotation", GridSlot(248), 1}},
                      [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
                          // Any mode other than 1 is shown as the first option, "Hand".
                          p->SetValue(c.options[ctx.model->m_uPressType == 1 ? 1 : 0].Shown());
                      },
                      applyMode),
        // A flag of −1 (from the image-mark check) leaves the built "True".
        {.id = kTransparent,
         .parent = kStyle,
         .type = CellType::List,
         .name = GridSlot(Transparent),
         .description = "transparent",
         .value = QStringLiteral("True"),
         .options = trueFalse(),
         .valueText = GridSlot(True),
         .bind = Field<&CPageElement::m_bTransBkg>(),
         .map = ValueMap::OptionCode},
    });
    // Both modes' rows are built whatever the element's mode, since the table is made before any
    // element is known.
    const ModeRows modes[] = {BuildRtcTachometerHandProperties(), BuildRtcTachometerIconProperties()};
    // Each mode's rows after the shared ones of their group; a grid holds
    // one mode's.
    const auto append = [&set, &modes](std::vector<CCellSpec> ModeRows::*part) {
        // The member pointer picks one part of ModeRows, and the loop adds that part from both
        // modes, the dial's rows first.
        for (const ModeRows& mode : modes)
            set->cells.insert(set->cells.end(), (mode.*part).begin(), (mode.*part).end());
    };
    append(&ModeRows::style);
    append(&ModeRows::own);
    // The "Hands" header goes in only now, after the "Face" group, so that the groups follow each
    // other as Style, Face, Hands, Properties Control.
    set->cells.push_back(GroupCell(kHands, kTopLevel, "Hands", GridSlot(221)));
    append(&ModeRows::hands);
    // These two VP rows have no variant and so belong to both grids; the modes' own VP rows follow
    // them.
    set->cells.insert(set->cells.end(), {
        GroupCell(kControl, kTopLevel, "Properties Control", GridSlot(52)),
        GaugeVpCell(kEnableVp, kControl, 53, "Enable Address", Field<&CPageElement::m_strAddressEnableVP>()),
        GaugeVpCell(kTransparentVp, kControl, 88, "", Field<&CPageElement::m_strAddressTspVP>()),
    });
    append(&ModeRows::controls);
    set->afterBuild = [](CCellContext& ctx) {
        // The font row exists only in the drawn dial's grid, so the icon grid has no font list to
        // fill.
        if (ctx.Cell(kFont))
            ctx.pane.FillFontOptions(&ctx.grid, 0);
    };
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

void RegisterRtcTachometerPropertySet(CPropertySetTable& table)
{
    // The table is made once, at registration; what changes from one show to the next is the
    // variant taken from it.
    table.Register(kTypeRtcTachometer,
                   MakeGaugePropertySet(rtcTachometerTable(), CPropertySet::Rebuild::NeedElement, kHandGrid));
}

// The Tachometer's style 0, a drawn dial: background rows (markings,
// labels, minor markings, base colour), the hand's rows and their VPs.
#include "properties/PaneTexts.h"
#include "properties/TachometerCells.h"

using namespace panetext;

namespace tachometer {

// Style 0's background rows follow "Marking&Label" and their show switches.
void enableDialRows(CCellContext& ctx)
{
    // Works from the element alone, so a handler must store its change before calling this. Row
    // states come from three switches: m_bLoop for the markings, m_nParam[5] for the labels and
    // m_nParam[4] for the minor markings, where 0 in the last two means shown.
    const CPageElement* e = ctx.model;
    const bool on = e->m_bLoop != 0;
    // These follow the markings switch alone. The two show switches stay open while their own rows
    // are closed, or a hidden label could not be turned on again.
    for (int id : {kShowBase0, kMajorCount, kMajorWidth, kMajorColour, kShowLabel, kShowMinor})
        ctx.Enable(id, on);
    // Needs both the markings and a shown base; m_bTransBkg is 0 when the base is shown.
    ctx.Enable(kBaseColour0, on && e->m_bTransBkg == 0);
    // With markings on and m_nParam[5] at 1, these four are closed while "Show Label" stays open.
    for (int id : {kLabelFont, kLabelColour, kLabelMin, kLabelMax})
        ctx.Enable(id, on && e->m_nParam[5] == 0);
    for (int id : {kMinorCount, kMinorWidth, kMinorColour})
        ctx.Enable(id, on && e->m_nParam[4] == 0);
}

namespace {

void applyMarking(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    // Text that matches neither option leaves m_bLoop as it was; the rows are still brought in
    // line with it.
    CPageElement* e = ctx.model;
    const QString text = p->GetValue().toString();
    if (text == c.options[0].Shown())
        e->m_bLoop = 1;
    else if (text == c.options[1].Shown())
        e->m_bLoop = 0;
    // The marking radius stays editable while the markings are off.
    ctx.Enable(kMarkingRadius, true);
    enableDialRows(ctx);
}

// "Show Label" and "Show Minor Marking": 0 shows, 1 hides.
template <int Param>
void applyShowSwitch(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    // Param is the index in m_nParam: 5 for the labels, 4 for the minor markings. The first option
    // is "True", so showing is stored as 0. The value is stored before the dependent rows are
    // refreshed, since they read it back.
    const QString text = p->GetValue().toString();
    if (text == c.options[0].Shown())
        ctx.model->m_nParam[Param] = 0;
    else if (text == c.options[1].Shown())
        ctx.model->m_nParam[Param] = 1;
    enableDialRows(ctx);
}

} // namespace

void applyShowBase(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString text = p->GetValue().toString();
    // Unknown text changes neither the element nor the colour row.
    if (text != c.options[0].Shown() && text != c.options[1].Shown())
        return;
    e->m_bTransBkg = text == c.options[0].Shown() ? 0 : 1;
    // Both drawn styles keep this switch in m_bTransBkg but have their own colour row, so the id
    // of the changed row picks which one to open or close.
    ctx.Enable(c.id == kShowBase0 ? kBaseColour0 : kBaseColour1, e->m_bTransBkg == 0);
}

// A radius cut to the radius it lies within (`capped`: only with the
// centre in the middle), never 0.
void applyRadius(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    uint32_t r = p->GetValue().toUInt();
    const bool marking = c.id == kMarkingRadius;
    // The two fields swap roles between the styles. In style 0 m_i64Param2 is the marking radius
    // and m_i64Param1 its limit; in style 1 m_i64Param1 is the internal radius and m_i64Param2 its
    // limit. Only the low 32 bits count as the radius, as in the rows' LowHalf bindings.
    const uint32_t outer = uint32_t(uint64_t(marking ? e->m_i64Param1 : e->m_i64Param2));
    // An internal radius of 150 inside a limit of 120 becomes 120. A marking radius is cut in the
    // same way only while autoCentre holds; with a centre set by hand it may pass the limit.
    if (r > outer && (!marking || autoCentre(*e)))
        r = outer;
    // Must follow the cut, because a limit of 0 would bring the radius to 0 again. Text that is
    // not a number also reads as 0 and ends as 1.
    if (r == 0)
        r = 1;
    (marking ? e->m_i64Param2 : e->m_i64Param1) = int64_t(r);
    // Shows the radius as stored, which may differ from what was typed.
    ctx.ShowValue(p, int(r));
}

StyleRows BuildTachometerHandProperties()
{
    StyleRows s;
    // Several fields bound here mean something else in the donut: m_uValue is the major count here
    // and the level count there, m_ColorGap a marking colour here and the step width there,
    // m_bLoop the markings switch here and the mixed ring there. A change to one of these bindings
    // has to be checked against the mode switch too.
    s.rows = {
        VariantGroup(kBack0, "Background", GridSlot(130), kHandGrid),
        {.id = kMarking,
         .parent = kBack0,
         .type = CellType::List,
         .name = GridSlot(252),
         .description = "Transparent",
         .value = QStringLiteral("enable"),
         .variant = kHandGrid,
         .options = {{"enable", GridSlot(253), 1}, {"disable", GridSlot(254), 0}},
         .valueText = GridSlot(253),
         .bind = Field<&CPageElement::m_bLoop>(),
         .map = ValueMap::OptionCode,
         .apply = applyMarking},
        listCell(kShowBase0, kBack0, GridSlot(255), "Transparent", trueFalse(0, 1), Field<&CPageElement::m_bTransBkg>(),
                 kHandGrid),
        GaugeColourCell(kBaseColour0, kBack0, 256, "", kRed, Field<&CPageElement::m_BkgColor>(), kHandGrid),
        GaugeIntCell(kMarkingRadius, kBack0, 220, "", 1, 32767, 1, LowHalf<&CPageElement::m_i64Param2>(), kHandGrid),
        GaugeIntCell(kMajorCount, kBack0, 227, "", 2, 200, 2, Field<&CPageElement::m_uValue>(), kHandGrid),
        GaugeIntCell(kMajorWidth, kBack0, 226, "", 1, 10, 1, Field<&CPageElement::m_uPressType>(), kHandGrid),
        GaugeColourCell(kMajorColour, kBack0, 225, "", kRed, Field<&CPageElement::m_ColorGap>(), kHandGrid),
        listCell(kShowLabel, kBack0, GridSlot(257), "", trueFalse(0, 1), {}, kHandGrid),
        GaugeFontCell(kLabelFont, kBack0, GridSlot(LabelFont), kHandGrid),
        GaugeColourCell(kLabelColour, kBack0, 259, "", kRed, Field<&CPageElement::m_FontColor>(), kHandGrid),
        GaugeIntCell(kLabelMin, kBack0, 232, "", 0, 65535, 0, {}, kHandGrid),
        GaugeIntCell(kLabelMax, kBack0, 233, "", 0, 65535, 0, {}, kHandGrid),
        listCell(kShowMinor, kBack0, GridSlot(260), "", trueFalse(0, 1), {}, kHandGrid),
        GaugeIntCell(kMinorCount, kBack0, 230, "", 2, 50, 1, {}, kHandGrid),
        GaugeIntCell(kMinorWidth, kBack0, 229, "", 1, 10, 1, LowHalf<&CPageElement::m_i64Param3>(), kHandGrid),
        GaugeColourCell(kMinorColour, kBack0, 228, "", kRed, ParamColour<0>(), kHandGrid),
        VariantGroup(kFore0, "Foreground", GridSlot(131), kHandGrid),
        GaugeHandsTypeCell(kHandsType, kFore0, kHandGrid),
        GaugeColourCell(kHandsColour, kFore0, 223, "", kRed, Field<&CPageElement::m_ColorB>(), kHandGrid),
        GaugeColourCell(kCentreColour, kFore0, 224, "", kRed, Field<&CPageElement::m_ColorA>(), kHandGrid),
    };
    // The dial's label and minor-marking switches and counts.
    for (CCellSpec& c : s.rows) {
        // Completes rows that were declared above with an empty binding or without their handler.
        // In this style m_nParam holds the minor colour at 0, the minor count at 1, the label
        // range at 2 and 3, and the two hide switches at 4 and 5. The donut uses the same array
        // for its level colours.
        switch (c.id) {
        // The binding has a getter only; applyShowSwitch does the writing, so that the dependent
        // rows are refreshed with it.
        case kShowLabel: c.bind = {[](const CPageElement& e) { return QVariant(e.m_nParam[5]); }, nullptr};
            c.apply = applyShowSwitch<5>; break;
        case kShowMinor: c.bind = {[](const CPageElement& e) { return QVariant(e.m_nParam[4]); }, nullptr};
            c.apply = applyShowSwitch<4>; break;
        case kShowBase0: c.apply = applyShowBase; break;
        case kMarkingRadius: c.apply = applyRadius; break;
        case kLabelMin: c.bind = {[](const CPageElement& e) { return QVariant(e.m_nParam[2]); },
                                  [](CPageElement& e, const QVariant& v) { e.m_nParam[2] = v.toInt(); }}; break;
        case kLabelMax: c.bind = {[](const CPageElement& e) { return QVariant(e.m_nParam[3]); },
                                  [](CPageElement& e, const QVariant& v) { e.m_nParam[3] = v.toInt(); }}; break;
        case kMinorCount: c.bind = {[](const CPageElement& e) { return QVariant(e.m_nParam[1]); },
                                    [](CPageElement& e, const QVariant& v) { e.m_nParam[1] = v.toInt(); }}; break;
        default: break;
        }
    }
    // The address fields are shared between styles as well: m_strAddressFg1VP is the hand type
    // here but the colour array in the donut, and m_strAddressICON0VP is the hand colour here but
    // the icon in styles 2 and 3.
    s.controls = {
        vp(kBaseColourVp, 262, Field<&CPageElement::m_strAddressBgVP>(), kHandGrid),
        vp(kHandsTypeVp, 234, Field<&CPageElement::m_strAddressFg1VP>(), kHandGrid),
        vp(kHandsColourVp, 235, Field<&CPageElement::m_strAddressICON0VP>(), kHandGrid),
        vp(kCentreColourVp, 236, Field<&CPageElement::m_strAddressFg2VP>(), kHandGrid),
        vp(kMajorColourVp, 237, Field<&CPageElement::m_strAddressICON1VP>(), kHandGrid),
        vp(kMinorColourVp, 238, Field<&CPageElement::m_strAddressAniVP>(), kHandGrid),
        vp(kLabelColourVp, 263, Field<&CPageElement::m_strAddressFontVP>(), kHandGrid),
    };
    return s;
}

} // namespace tachometer

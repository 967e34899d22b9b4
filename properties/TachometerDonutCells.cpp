// The Tachometer's style 1, the donut: a ring of coloured levels (mixed
// from two colours or one colour a level) over a base colour, with the
// ring's step and gap widths and its colour-array VP.
#include "fw/text/StrToL.h"
#include "properties/PaneTexts.h"
#include "properties/TachometerCells.h"

#include <algorithm>

using namespace panetext;

namespace tachometer {

namespace {

// Step and gap widths are at most 360 degrees.
template <auto Member>
CCellSpec degreeCell(int id, int slot)
{
    // The row's own range runs up to 32767, so the limit of 360 is kept by the two handlers below,
    // at load and at change.
    CCellSpec c = GaugeIntCell(id, kFore1, slot, "", id == kStepWidth ? 1 : 0, 32767, 5, Field<Member>(), kDonutGrid);
    c.load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
        CPageElement* e = ctx.model;
        // Loading can change the element. Style 0 keeps colours in these same fields (major
        // marking and hand), so a value may be far above 360: 0x00FF00 is 65280 and would be cut
        // to 360. The unsigned compare catches values with the top bit set as well.
        if (uint32_t(e->*Member) > 360)
            ctx.Change(e->*Member, COLORREF(360));
        p->SetValue(int(e->*Member));
        // Open while m_bLoop is set, which is the mixed ring; with one colour a level the width is
        // shown but cannot be edited.
        p->Enable(e->m_bLoop != 0);
    };
    c.apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
        uint32_t v = p->GetValue().toUInt();
        if (v > 360) {
            v = 360;
            ctx.ShowValue(p, 360);
        }
        ctx.model->*Member = v;
    };
    return c;
}

void loadLevelCount(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // Style 0 keeps its major marking count, up to 200, in this same field. The bounded count is
    // written back before it is shown, so the row, the grid and the element agree.
    ctx.Change(e->m_uValue, levelCount(*e));
    p->SetValue(QString::number(e->m_uValue));
}

void applyLevelCount(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString text = p->GetValue().toString().trimmed();
    int digits = 0;
    // isDigit also accepts digits of other scripts, hence the test for ASCII.
    while (digits < text.size() && text[digits].isDigit() && text[digits].unicode() < 128)
        ++digits;
    // At most four digits are converted, so a long number cannot overflow. "12abc" gives 12, "99"
    // gives 26, and text without a leading digit gives 0, which the next steps raise.
    int n = digits ? std::min(StrToL(QStringView(text).left(std::min(digits, 4)), 10), kMaxLevels) : 0;
    if (digits > 4)
        n = kMaxLevels;
    // A mixed ring is defined by its two end colours, so its count is 2 whatever was typed;
    // otherwise 0 becomes 1.
    n = e->m_bLoop == 1 ? 2 : std::clamp(n, 1, kMaxLevels);
    e->m_uValue = n;
    ctx.ShowValue(p, QString::number(n));
    // The grid with n level colours, once this change has returned.
    ctx.ShowAgainLater();
}

void loadLevels(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* levels)
{
    // The level rows have no binding of their own, so their group fills them here. Sub-item i
    // shows m_nParam[i], which relies on the rows being declared in level order.
    for (int i = 0; i < levels->GetSubItemsCount() && i < kMaxLevels; ++i)
        if (auto* colour = dynamic_cast<fw::CMFCPropertyGridColorProperty*>(levels->GetSubItem(i)))
            colour->SetColor(uint32_t(ctx.model->m_nParam[size_t(i)]));
}

} // namespace

QString levelName(int i) { return Grid(Color) + QStringLiteral(" %1").arg(i); }

StyleRows BuildTachometerDonutProperties()
{
    StyleRows s;
    s.rows = {
        VariantGroup(kBack1, "Background", GridSlot(130), kDonutGrid),
        [] {
            // The field stores transparency while the row asks about showing, so "True" is stored
            // as 0.
            CCellSpec c = listCell(kShowBase1, kBack1, GridSlot(255), "Transparent", trueFalse(0, 1),
                                   Field<&CPageElement::m_bTransBkg>(), kDonutGrid);
            c.apply = applyShowBase;
            return c;
        }(),
        GaugeColourCell(kBaseColour1, kBack1, 256, "", kRed, Field<&CPageElement::m_BkgColor>(), kDonutGrid),
        [] {
            CCellSpec c = GaugeIntCell(kInternalRadius, kBack1, 202, "", 1, 32767, 5,
                                       LowHalf<&CPageElement::m_i64Param1>(), kDonutGrid);
            c.apply = applyRadius;
            return c;
        }(),
        GaugeIntCell(kEdgeWidth, kBack1, 264, "", 0, 32767, 1, Field<&CPageElement::m_ColorA>(), kDonutGrid),
        VariantGroup(kFore1, "Foreground", GridSlot(131), kDonutGrid),
        degreeCell<&CPageElement::m_ColorGap>(kStepWidth, 113),
        degreeCell<&CPageElement::m_ColorB>(kGapWidth, 112),
        {.id = kLevelCount,
         .parent = kFore1,
         .name = GridSlot(242),
         .value = QStringLiteral("2"),
         .variant = kDonutGrid,
         .load = loadLevelCount,
         .apply = applyLevelCount},
        {.id = kLevels, .parent = kFore1, .type = CellType::Group, .name = GridSlot(243), .variant = kDonutGrid,
         .load = loadLevels},
    };
    // Rows are declared for the largest ring. Ids run on from kLevel0, so an id less kLevel0 is
    // the index of its colour in m_nParam.
    for (int i = 0; i < kMaxLevels; ++i)
        s.rows.push_back({.id = kLevel0 + i,
                         .parent = kLevels,
                         .type = CellType::Colour,
                         .literal = "Color",
                         .value = QVariant::fromValue<uint>(kRed),
                         .variant = kDonutGrid});
    s.controls = {
        vp(kColourArrayVp, 246, Field<&CPageElement::m_strAddressFg1VP>(), kDonutGrid),
    };
    return s;
}

} // namespace tachometer

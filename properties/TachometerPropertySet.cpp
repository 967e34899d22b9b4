// The Tachometer's property set (kind 127): a gauge bound to one VP whose
// value turns a hand (style 0, a drawn dial), a ring of coloured steps
// (style 1, the donut), a needle picture (styles 2 and 3) or a frame of a
// background and a foreground picture composed at compile time (style 4)
// through an arc. One table holds every style's cells as variants; the
// grid is built again for the element's style at every show, at a change
// of style and at a change of the donut's level count. Each style's rows
// are declared in a file of their own (Tachometer*Cells.cpp), the style
// switch in TachometerModeSwitch.cpp; this file holds the rows every
// style has and assembles the table.
#include "app/core/CCorvaneApp.h"
#include "fw/text/StrToL.h"
#include "page/CPageElement.h"
#include "project/VpAddressForms.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/TachometerCells.h"
#include "properties/VpOptionCache.h"

#include <algorithm>

using namespace panetext;

namespace tachometer {

// Styles 0 and 1 are the gauges the program draws itself; applySize keeps its own fitting to the
// screen for these and leaves the picture styles to the pane.
bool isDrawn(const CPageElement& e) { return e.m_wVPMode <= 1; }
bool autoCentre(const CPageElement& e) { return e.m_strMask == kIconCenter; }
// The conversion to unsigned comes before the clamp, so 0 reads as one level, while a negative
// count such as -1 turns into 4294967295 and reads as kMaxLevels. The result can therefore be used
// as a loop bound, as buildForElement does.
int levelCount(const CPageElement& e) { return int(std::clamp<uint32_t>(uint32_t(e.m_uValue), 1, kMaxLevels)); }

// An element inside a page area must go through SetPageRect; one without a parent area has only
// its m_rect to write.
void placeElement(CPageElement* e, const CRect& r)
{
    if (e->GetParentArea())
        e->SetPageRect(r);
    else
        e->m_rect = r;
}

// A top-level group shown only in the grid of one style, which is why the variant is set on top of
// what GroupCell gives.
CCellSpec VariantGroup(int id, const char* literal, UiText name, int variant)
{
    CCellSpec g = GroupCell(id, kTopLevel, literal, name);
    g.variant = variant;
    return g;
}

// Makes a list row whose options carry the codes stored in the bound field. The first option is
// the default, so the list must not be empty.
CCellSpec listCell(int id, int parent, UiText name, const char* description, std::vector<CellOption> options,
                   TBinding<CPageElement> bind, int variant)
{
    // Copied out first, because valueText is initialised after options has been moved from. The
    // value member comes before options in the initialiser and can still read the list itself.
    const UiText first = options.front().text;
    return {.id = id,
            .parent = parent,
            .type = CellType::List,
            .name = name,
            .description = description,
            .value = QString::fromUtf8(options.front().literal),
            .variant = variant,
            .options = std::move(options),
            .valueText = first,
            .bind = bind,
            .map = ValueMap::OptionCode};
}

// The codes are parameters because the fields behind such rows do not agree on what stands for
// true and false.
std::vector<CellOption> trueFalse(int trueCode, int falseCode)
{
    return {{"True", GridSlot(True), trueCode}, {"False", GridSlot(False), falseCode}};
}

// The order is fixed: the loader of kPivotMode picks entry 0 for an automatic centre and entry 1
// for any other.
std::vector<CellOption> autoAdvance() { return {{"Auto", GridSlot(Auto)}, {"Advance", GridSlot(94)}}; }

// A VP row of one style, placed under the kControl group. Such rows belong in StyleRows::controls,
// which tachometerTable appends after that group.
CCellSpec vp(int id, int slot, TBinding<CPageElement> bind, int variant)
{
    return GaugeVpCell(id, kControl, slot, "", bind, variant);
}

} // namespace tachometer

namespace {

using namespace tachometer;

// The centre can be typed only while it is not automatic. It reads m_strMask, so it has to run
// after the mask has been changed.
void enableCentreRows(CCellContext& ctx)
{
    const bool manual = !autoCentre(*ctx.model);
    ctx.Enable(kPivotX, manual);
    ctx.Enable(kPivotY, manual);
}

// Puts recalculated values back into the grid. m_i64Param1 and m_i64Param2 are radii only in the
// drawn styles, as style 3 keeps its icon centre there, so only the drawn branch of applySize
// calls this.
void showRadiiAndCentre(CCellContext& ctx)
{
    const CPageElement* e = ctx.model;
    ctx.ShowValue(kMarkingRadius, int(e->m_i64Param2));
    ctx.ShowValue(kInternalRadius, int(e->m_i64Param1));
    ctx.ShowValue(kPivotX, e->m_DotWidth);
    ctx.ShowValue(kPivotY, e->m_DotHeight);
}

// ---- General ----

// Width and height of a drawn gauge: kept on the screen and, with the
// centre in the middle, square; the radii and centre follow the size.
void applySize(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // The picture styles let the pane apply the number, with c.param telling it which side of the
    // geometry is meant; the reload then shows what the element holds afterwards.
    if (!isDrawn(*e)) {
        ctx.pane.ApplyElementGeometry(e, c.param, p->GetValue().toUInt());
        ctx.Reload(p);
        return;
    }
    const bool width = c.id == kWidth;
    const uint32_t value = p->GetValue().toUInt();
    const uint32_t sw = uint32_t(theApp.m_projectManager.GetScreenWidth());
    const uint32_t sh = uint32_t(theApp.m_projectManager.GetScreenHeight());
    const uint32_t left = uint32_t(e->m_rect.left), top = uint32_t(e->m_rect.top);
    uint32_t v = value;
    CRect r = e->m_rect;
    if (width) {
        // The sum is taken in 64 bits so that a huge entry cannot wrap past the test. Example with
        // a centred gauge on an 800 x 480 screen at left 700, top 450: a width of 200 is cut to
        // 100 by the right edge, then to 30 by the bottom edge, and the gauge becomes 30 x 30.
        if (uint64_t(left) + v > sw)
            v = sw - left;
        if (autoCentre(*e)) {
            if (uint64_t(top) + v > sh)
                v = sh - top;
            r.bottom = int(top + v);
        }
        // Set after the square case, since the height test may have cut v a second time and both
        // sides must use the final number.
        r.right = int(left + v);
    } else {
        // The same steps with the axes exchanged: the bottom edge limits the height first, then
        // the right edge limits the square.
        if (uint64_t(top) + v > sh)
            v = sh - top;
        if (autoCentre(*e)) {
            if (uint64_t(left) + v > sw)
                v = sw - left;
            r.right = int(left + v);
        }
        r.bottom = int(top + v);
    }
    // The rectangle has to be in place before the other side is read back and before
    // UpdateGaugeGeometry, which works from the new size.
    placeElement(e, r);
    if (v != value)
        ctx.ShowValue(p, int(v));
    // The side that was not edited is shown too, since a centred gauge has just changed it as
    // well.
    ctx.ShowValue(width ? kHeight : kWidth, width ? e->m_rect.Height() : e->m_rect.Width());
    e->UpdateGaugeGeometry();
    showRadiiAndCentre(ctx);
}

// The value range of style 4: minimum 0..9998, maximum 1..9999, the other
// bound moved to keep the span within 1..180.
void applyPseudoRange(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const bool minimum = c.id == kMin;
    // The other styles take the number as typed and leave the opposite bound alone.
    if (e->m_wVPMode != 4) {
        (minimum ? e->m_i64MinValue : e->m_i64MaxValue) = int64_t(p->GetValue().toInt());
        return;
    }
    const int v = std::clamp(p->GetValue().toInt(), minimum ? 0 : 1, minimum ? 9998 : 9999);
    ctx.ShowValue(p, v);
    (minimum ? e->m_i64MinValue : e->m_i64MaxValue) = v;
    // The bounds are held in 64 bits, but the span is measured on their low halves read as signed:
    // a stored 4294967295 counts as -1. The difference is taken in 64 bits so it cannot overflow.
    const int lo = int32_t(uint32_t(uint64_t(e->m_i64MinValue)));
    const int hi = int32_t(uint32_t(uint64_t(e->m_i64MaxValue)));
    const int64_t d = int64_t(hi) - lo;
    // The edited bound stands and the other gives way. A minimum of 200 against a maximum of 100
    // gives d = -100 and moves the maximum to 201; a minimum of 0 against a maximum of 500 moves
    // it to 180.
    if (minimum && (d < 1 || d > 180))
        e->m_i64MaxValue = int64_t(lo) + (d < 1 ? 1 : 180);
    // The mirror case: a maximum of 300 over a minimum of 0 has a span of 300, so the minimum
    // moves up to 120.
    if (!minimum && (d < 1 || d > 180))
        e->m_i64MinValue = int64_t(hi) - (d < 1 ? 1 : 180);
    ctx.Reload(minimum ? kMax : kMin);
}

// ---- Shared groups ----

void applyPivotMode(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    // applyCentreMode is handed the mask and the centre fields to work on; the centre rows are
    // switched only when it reports success.
    CPageElement* e = ctx.model;
    if (applyCentreMode(ctx, c, p, e->m_strMask, e->m_DotWidth, e->m_DotHeight, kPivotX, kPivotY))
        enableCentreRows(ctx);
}

// In style 3 the icon centre follows the rotation centre.
void applyPivot(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const int v = p->GetValue().toInt();
    const bool x = c.id == kPivotX;
    (x ? e->m_DotWidth : e->m_DotHeight) = v;
    // Outside style 3 the two parameters have other uses, in styles 0 and 1 the radii, so the
    // centre must not be copied into them.
    if (e->m_wVPMode != 3)
        return;
    (x ? e->m_i64Param1 : e->m_i64Param2) = int64_t(v);
    ctx.Reload(x ? kIconCentreX : kIconCentreY);
}

// A new type replaces the list of addresses on offer but leaves the stored address as it is. A
// type that is none of the three leaves only the "None" entry.
void applyVpType(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    e->m_strAddressType = p->GetValue().toString();
    CMFCPropertyGridProperty* address = ctx.Cell(kVpAddress);
    if (!address)
        return;
    address->RemoveAllOptions();
    address->AddOption(NoneText());
    if (e->m_strAddressType == QLatin1String("VP_N16"))
        ctx.pane.FillN16VpOptions(address, e->m_strAddress.left(8));
    else if (e->m_strAddressType == QLatin1String("VP_N32"))
        ctx.pane.FillN32VpOptions(address, e->m_strAddress.left(8));
    else if (e->m_strAddressType == QLatin1String("VP_REG"))
        ctx.pane.FillSystemVpOptions(address, e->m_strAddress);
}

// Rebuilds the list from the project at every load; clearing it first keeps repeated loads from
// piling up entries.
void loadVpAddress(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    const CPageElement* e = ctx.model;
    CProjectManager& project = theApp.m_projectManager;
    p->RemoveAllOptions();
    p->AddOption(NoneText());
    const bool reg = e->m_strAddressType == QLatin1String("VP_REG");
    if (e->m_strAddressType == QLatin1String("VP_N16"))
        AddVpOptions(p, project.GetVpN16List());
    else if (e->m_strAddressType == QLatin1String("VP_N32"))
        AddVpOptions(p, project.GetVpN32List());
    else if (reg)
        ctx.pane.FillSystemVpOptions(p, QStringLiteral("None"));
    // Set last, so that the cell ends up showing the element's own address whatever filling the
    // list did to it.
    p->SetValue(CPropertiesWnd::ShownVpText(e->m_strAddress));
}

// The cell is written back from the stored address, not from the typed text, so the user sees the
// form that was actually kept.
void applyVpAddress(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPropertiesWnd::TakeVpOfGrid(p->GetValue().toString(), &ctx.model->m_strAddress);
    ctx.ShowValue(p, CPropertiesWnd::ShownVpText(ctx.model->m_strAddress));
}

// Every style stores the "Enable VP" in the hex form, as the module reads
// it (style 4 too: its area form kept as typed would be compiled as
// another VP), and warns of a VP outside the VP areas.
void applyEnableVp(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPropertiesWnd::TakeVpOfGrid(p->GetValue().toString(), &ctx.model->m_strAddressEnableVP);
    ctx.ShowValue(p, CPropertiesWnd::ShownVpText(ctx.model->m_strAddressEnableVP));
}

// The preview number is kept as decimal text in m_elementName. Loading derives m_nPreviewValue
// from that text, so applyPreview has to write both.
void loadPreview(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    e->m_nPreviewValue = StrToL(QStringView(e->m_elementName), 10);
    p->SetValue(e->m_nPreviewValue);
}

void applyPreview(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    int v = p->GetValue().toInt();
    // Kept within the element's own range and shown again only if it was changed: with a range of
    // 0 to 100, 150 becomes 100 and -5 becomes 0. The comparison is done in 64 bits, as the bounds
    // are stored that way.
    if (int64_t(v) > e->m_i64MaxValue) {
        v = int32_t(uint32_t(uint64_t(e->m_i64MaxValue)));
        ctx.ShowValue(p, v);
    } else if (int64_t(v) < e->m_i64MinValue) {
        v = int32_t(uint32_t(uint64_t(e->m_i64MinValue)));
        ctx.ShowValue(p, v);
    }
    e->m_nPreviewValue = v;
    e->m_elementName = QString::number(v);
}

// ---- After every change ----

// The geometry ratios that a later resize scales the radii and the centre
// by; a divisor of 0 (a width or height of 1, a radius of 0 from a
// damaged file) leaves the ratio as it was.
void updateRatios(CPageElement* e)
{
    const auto ratio = [](double num, double den, float& out) {
        if (den != 0)
            out = float(num / den);
    };
    // The two drawn styles divide the opposite way round: radii of 100 in m_i64Param1 and 80 in
    // m_i64Param2 give 0.8 in style 0 and 1.25 in style 1. The other styles keep the radius ratio
    // they had.
    if (e->m_wVPMode == 0)
        ratio(double(e->m_i64Param2), double(e->m_i64Param1), e->m_fRadiusRatio);
    else if (e->m_wVPMode == 1)
        ratio(double(e->m_i64Param1), double(e->m_i64Param2), e->m_fRadiusRatio);
    // The divisor is the distance from the first pixel to the last, hence the minus one: a centre
    // at 100 in a width of 201 gives 100 / 200 = 0.5.
    ratio(double(e->m_DotWidth), double(e->m_rect.Width() - 1), e->m_fPivotXRatio);
    ratio(double(e->m_DotHeight), double(e->m_rect.Height() - 1), e->m_fPivotYRatio);
}

// Runs after a row's own apply function and finishes what the rows have in common: level colours,
// ratios and the redraw.
void afterApply(CCellContext& ctx, CMFCPropertyGridProperty* changed, int cell)
{
    CPageElement* e = ctx.model;
    // Reading the flag also clears it, so one refused picture skips the work below for this change
    // only and not for the next one.
    if (std::exchange(g_pictureRefused, false))
        return;
    // A level colour is recognised by its shown name, which afterBuild sets with the same
    // levelName. The test on the count keeps k below kMaxLevels, and a negative count fails it
    // too.
    const QString name = changed->GetName();
    // A level colour of the donut.
    if (uint32_t(e->m_uValue) <= kMaxLevels)
        for (int k = 0; k < e->m_uValue; ++k)
            if (name == levelName(k))
                if (const auto* colour = dynamic_cast<const fw::CMFCPropertyGridColorProperty*>(changed))
                    e->m_nParam[size_t(k)] = int32_t(colour->GetColor());
    // A resize has just scaled the radii and centre by these ratios. Taking them again from the
    // whole-number results would let them drift a little with each resize.
    if (cell != kWidth && cell != kHeight)
        updateRatios(e);
    e->Redraw();
}

// Sets which rows can be edited once the values are in. The grid may be that of any style, so each
// step first asks whether its row is there.
void afterLoad(CCellContext& ctx)
{
    const CPageElement* e = ctx.model;
    if (ctx.Cell(kMarking))
        enableDialRows(ctx);
    // The base colour can be chosen only while the background is not transparent.
    if (ctx.Cell(kBaseColour1))
        ctx.Enable(kBaseColour1, e->m_bTransBkg == 0);
    if (ctx.Cell(kIconCentre))
        enableIconCentreRows(ctx);
    if (ctx.Cell(kForeTransparentColour))
        ctx.Enable(kForeTransparentColour, e->m_strDateFormat == QLatin1String("Normal"));
    // In style 4 a mask that is neither the automatic one nor "Manual" leaves the centre rows as
    // they were; the loader of kPivotMode leaves its cell alone under the same condition.
    if (e->m_wVPMode != 4 || autoCentre(*e) || e->m_strMask == QLatin1String("Manual"))
        enableCentreRows(ctx);
}

// Finishes a new grid from the rows it holds, without reading ctx.model, so it does not depend on
// which element is shown next.
void afterBuild(CCellContext& ctx)
{
    if (CMFCPropertyGridProperty* mode = ctx.Cell(kMode)) {
        // Without the model's new controls only the picture frames are
        // offered.
        if (!theApp.m_projectManager.ModelSupports(QStringLiteral("NewControl"))) {
            mode->RemoveAllOptions();
            mode->AddOption(modeText(kModePseudoRotation));
            mode->AddOption(modeText(kModePseudoOpen));
        }
        // The style is inferred from a row that marks each grid. Styles 2 and 3 share a grid and
        // cannot be told apart here, so both start out as kModeIconRotation.
        const int own = ctx.Cell(kBackIcon)       ? kModePseudoRotation
                        : ctx.Cell(kIcon)         ? kModeIconRotation
                        : ctx.Cell(kLevelCount)   ? kModeMix
                                                  : kModeHand;
        mode->SetValue(modeText(own));
    }
    if (ctx.Cell(kLabelFont))
        ctx.pane.FillFontOptions(&ctx.grid, 0);
    // The level ids run on from kLevel0 without gaps. These names are also the key by which
    // afterApply finds a level, so the two must go on using the same function.
    for (int i = 0; i < kMaxLevels; ++i)
        if (CMFCPropertyGridProperty* level = ctx.Cell(kLevel0 + i))
            level->SetName(levelName(i));
    if (!ctx.Cell(kLevelCount) && !ctx.Cell(kMarking))
        if (CMFCPropertyGridProperty* address = ctx.Cell(kVpAddress))
            address->SetDescription(QStringLiteral("VP Address"));
    if (!ctx.Cell(kBackIcon))
        return;
    // The picture frames take their size from the background picture.
    const auto set = [&ctx](int id, const char* description, int spinMax) {
        CMFCPropertyGridProperty* p = ctx.Cell(id);
        if (!p)
            return;
        // A null description, like a spinMax of 0 below, means that this part of the row stays as
        // the table made it.
        if (description)
            p->SetDescription(QString::fromUtf8(description));
        if (spinMax > 0)
            p->EnableSpinControl(true, 0, spinMax);
    };
    set(kId, "ID", 0);
    set(kX, nullptr, 1366);
    set(kY, nullptr, 1366);
    set(kMin, "min", 32767);
    set(kMax, "max", 32767);
    set(kPreviewValue, nullptr, 32767);
    // Unlike the rows handled by set, these and the two VP rows below are used without a test, so
    // the grid of style 4 must contain them.
    for (int id : {kWidth, kHeight}) {
        ctx.Cell(id)->EnableSpinControl(false);
        ctx.Cell(id)->Enable(false);
    }
    ctx.Cell(kVpAddress)->SetValue(NoneText());
    ctx.Cell(kEnableVp)->SetValue(NoneText());
}

// Each shared group is added before the rows that name it as parent. The hooks at the end tie the
// rows together where one depends on another.
std::shared_ptr<const CCellSet> tachometerTable()
{
    std::shared_ptr<CCellSet> set = NewGaugeSet(kTypeTachometer);
    // Chooses the grid for an element. An unknown style gives kNoGrid, for which buildForElement
    // builds nothing.
    set->variantOf = [](const CPageElement& e) {
        switch (e.m_wVPMode) {
        case 0: return int(kHandGrid);
        case 1: return int(kDonutGrid);
        case 2:
        case 3: return int(kIconGrid);
        case 4: return int(kPseudoGrid);
        default: return int(kNoGrid);
        }
    };
    // GaugeGeneralCells is told only the first id, while applySize and afterApply compare against
    // kWidth and kHeight; the assertion catches a shift of the ids between the two.
    static_assert(kHeight == kGeneral + 6);
    std::vector<CCellSpec>& cells = set->cells;
    cells = GaugeGeneralCells(kGeneral, kTypeTachometer, "Tachometer", 15, applySize, applySize);
    cells.insert(cells.end(), {
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        GaugeModeCell(kMode, kStyle, modeOptions(), loadMode, applyMode),
        {.id = kDirection,
         .parent = kStyle,
         .type = CellType::List,
         .name = GridSlot(136),
         .value = QStringLiteral("Clockwise"),
         .options = {{"Clockwise", GridSlot(137)}, {"Counterclockwise", GridSlot(138)}},
         .valueText = GridSlot(137),
         .load = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
             // Any value other than 0 means clockwise, which is entry 0 of the options.
             p->SetValue(c.options[ctx.model->m_bUnfixedChar != 0 ? 0 : 1].Shown());
         },
         .apply = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
             ctx.model->m_bUnfixedChar = p->GetValue().toString() == c.options[1].Shown() ? 0 : 1;
         }},
        GaugeIntCell(kStartAngle, kStyle, 139, "", 0, 360, 0, Field<&CPageElement::m_iMinValue>()),
        {.id = kSweepAngle,
         .parent = kStyle,
         .name = GridSlot(201),
         .value = QVariant(0),
         .spin = {true, 0, 360},
         .load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             // A sweep of less than 1 is raised while loading, so merely showing such an element
             // alters it; the change goes through ctx.Change instead of a plain assignment.
             if (ctx.model->m_iMaxValue < 1)
                 ctx.Change(ctx.model->m_iMaxValue, 1);
             p->SetValue(ctx.model->m_iMaxValue);
         },
         .apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             int v = p->GetValue().toInt();
             // The spin control lets the user reach 0, so it is turned into 1 here and the cell
             // corrected to match.
             if (v == 0) {
                 v = 1;
                 ctx.ShowValue(p, 1);
             }
             ctx.model->m_iMaxValue = v;
         }},
    });
    // Held in an array because each style is read twice: its rows go in here, its controls only
    // after the kControl group exists.
    const StyleRows styles[] = {BuildTachometerHandProperties(), BuildTachometerDonutProperties(),
                                BuildTachometerIconProperties(), BuildTachometerPseudoIconProperties()};
    for (const StyleRows& style : styles)
        cells.insert(cells.end(), style.rows.begin(), style.rows.end());
    cells.insert(cells.end(), {
        GroupCell(kPivot, kTopLevel, "Rotation Center Point", GridSlot(142)),
        {.id = kPivotMode,
         .parent = kPivot,
         .type = CellType::List,
         .name = GridSlot(141),
         .value = QStringLiteral("Auto"),
         .options = autoAdvance(),
         .valueText = GridSlot(Auto),
         .load = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
             const CPageElement* e = ctx.model;
             if (autoCentre(*e) || e->m_wVPMode != 4 || e->m_strMask == QLatin1String("Manual"))
                 p->SetValue(c.options[autoCentre(*e) ? 0 : 1].Shown());
         },
         .apply = applyPivotMode},
        [] {
            // The usual integer row with its apply replaced: applyPivot stores the value itself
            // and, in style 3, copies it to the icon centre.
            CCellSpec c = GaugeIntCell(kPivotX, kPivot, RotationCenterX, "", 0, 32767, 0,
                                       Field<&CPageElement::m_DotWidth>());
            c.apply = applyPivot;
            return c;
        }(),
        [] {
            CCellSpec c = GaugeIntCell(kPivotY, kPivot, RotationCenterY, "", 0, 32767, 0,
                                       Field<&CPageElement::m_DotHeight>());
            c.apply = applyPivot;
            return c;
        }(),
        GroupCell(kContent, kTopLevel, "Content", GridSlot(Content)),
        {.id = kVpType,
         .parent = kContent,
         .type = CellType::List,
         .name = GridSlot(83),
         .description = "VP Resource",
         .value = QStringLiteral("VP_N16"),
         .options = {{"VP_N16"}, {"VP_N32"}, {"VP_REG"}},
         .bind = Field<&CPageElement::m_strAddressType>(),
         .apply = applyVpType},
        {.id = kVpAddress,
         .parent = kContent,
         .type = CellType::EditList,
         .name = GridSlot(VpAddress),
         .description = "vp Address",
         .value = QStringLiteral("None"),
         .options = {{"None"}},
         .load = loadVpAddress,
         .apply = applyVpAddress},
        [] {
            // The row accepts almost the whole signed range because most styles need it. The
            // narrower limits of style 4 are left to applyPseudoRange, which looks at the style
            // when the value is entered.
            CCellSpec c = GaugeIntCell(kMin, kContent, MinValue, "", -2147483647, 2147483647, 0,
                                  SignedLowHalf<&CPageElement::m_i64MinValue>());
            c.apply = applyPseudoRange;
            return c;
        }(),
        [] {
            CCellSpec c = GaugeIntCell(kMax, kContent, MaxValue, "", -2147483647, 2147483647, 0,
                                  SignedLowHalf<&CPageElement::m_i64MaxValue>());
            c.apply = applyPseudoRange;
            return c;
        }(),
        GroupCell(kControl, kTopLevel, "Properties Control", GridSlot(52)),
        [] {
            CCellSpec c = GaugeVpCell(kEnableVp, kControl, 53, "Enable Address",
                                      Field<&CPageElement::m_strAddressEnableVP>());
            c.apply = applyEnableVp;
            return c;
        }(),
    });
    // The second pass over the styles, now that the group their VP rows belong to is in the table.
    for (const StyleRows& style : styles)
        cells.insert(cells.end(), style.controls.begin(), style.controls.end());
    cells.insert(cells.end(), {
        GroupCell(kPreview, kTopLevel, "Preview", GridSlot(90)),
        {.id = kPreviewValue,
         .parent = kPreview,
         .name = GridSlot(91),
         .description = "Preview",
         .value = QVariant(0),
         .spin = {true, -2147483647, 2147483647},
         .load = loadPreview,
         .apply = applyPreview},
    });
    set->afterBuild = afterBuild;
    set->afterLoad = afterLoad;
    set->afterApply = afterApply;
    return set;
}

// Min Value, Max Value and Preview Value keep a negative number, and so
// does every number of style 4.
bool keepsNegative(const CPageElement& e, const QString& name)
{
    // Rows are matched by their shown name in the language in force. Slot 91 is the name the
    // preview row has in the table.
    return e.m_wVPMode == 4 || name == Grid(MinValue) || name == Grid(MaxValue) || name == Grid(91);
}

} // namespace

void RegisterTachometerPropertySet(CPropertySetTable& table)
{
    using namespace tachometer;
    // The table is shared: the property set and the lambda below hold the same object, which lives
    // as long as either of them.
    auto set = tachometerTable();
    CPropertySet s = MakeGaugePropertySet(set, CPropertySet::Rebuild::WithElement, kPseudoGrid, keepsNegative);
    // The donut's grid has as many level colours as the element has levels.
    s.buildForElement = [set](CPropertiesWnd& pane, CPageElement* e) {
        const int variant = e && set->variantOf ? set->variantOf(*e) : 0;
        if (variant == kNoGrid)
            return;
        BuildCells(pane, *set, variant);
        if (variant != kDonutGrid)
            return;
        CMFCPropertyGridCtrl* grid = pane.GridOfKind(kTypeTachometer);
        // All kMaxLevels rows are built first and the surplus taken out from the end: with three
        // levels, those from kMaxLevels - 1 down to 3 go and 0 to 2 stay. This is why a change of
        // the level count needs a new grid.
        for (int i = kMaxLevels - 1; i >= levelCount(*e); --i)
            if (CMFCPropertyGridProperty* level = grid->FindItemByKey(kLevel0 + i); level && level->GetParent())
                level->GetParent()->RemoveSubItem(level);
    };
    table.Register(kTypeTachometer, std::move(s));
}

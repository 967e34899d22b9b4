// The Tachometer's property set (kind 127): a gauge bound to one VP whose
// value turns a hand (style 0, a drawn dial), a ring of coloured steps
// (style 1, the donut), a needle picture (styles 2 and 3) or a frame of a
// background and a foreground picture composed at compile time (style 4)
// through an arc. One table holds every style's cells as variants; the
// grid is built again for the element's style at every show, at a change
// of style and at a change of the donut's level count.
#include "app/core/CCorvaneApp.h"
#include "fw/text/StrToL.h"
#include "page/CPageElement.h"
#include "project/VpAddressForms.h"
#include "properties/CPropertiesWnd.h"
#include "properties/GaugeCells.h"
#include "properties/PaneTexts.h"
#include "properties/VpOptionCache.h"

#include <algorithm>

using namespace panetext;

namespace {

enum TachometerCell : int {
    kGeneral, kName, kId, kX, kY, kWidth, kHeight,
    kStyle, kMode, kDirection, kStartAngle, kSweepAngle,
    // Style 0.
    kBack0, kMarking, kShowBase0, kBaseColour0, kMarkingRadius, kMajorCount, kMajorWidth, kMajorColour,
    kShowLabel, kLabelFont, kLabelColour, kLabelMin, kLabelMax, kShowMinor, kMinorCount, kMinorWidth,
    kMinorColour, kFore0, kHandsType, kHandsColour, kCentreColour,
    // Style 1.
    kBack1, kShowBase1, kBaseColour1, kInternalRadius, kEdgeWidth, kFore1, kStepWidth, kGapWidth, kLevelCount,
    kLevels, kLevel0, kLevelLast = kLevel0 + CPageElement::kParamCount - 1,
    // Styles 2 and 3.
    kFore2, kIcon, kTransparent, kTransparentColour, kIconCentre, kIconCentreX, kIconCentreY,
    // Style 4.
    kBack4, kBackIcon, kBackTransparent, kBackTransparentColour, kFore4, kForeIcon, kBlend, kForeTransparentColour,
    // Every style.
    kPivot, kPivotMode, kPivotX, kPivotY,
    kContent, kVpType, kVpAddress, kMin, kMax,
    kControl, kEnableVp, kBaseColourVp, kHandsTypeVp, kHandsColourVp, kCentreColourVp, kMajorColourVp,
    kMinorColourVp, kLabelColourVp, kColourArrayVp, kTransparentVp, kTransparentColourVp, kIconVp,
    kPreview, kPreviewValue,
};

// The grid's variants, by the element's style (m_wVPMode).
enum TachometerVariant : int { kNoGrid = 0, kHandGrid = 1, kDonutGrid = 2, kIconGrid = 3, kPseudoGrid = 4 };

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kMaxLevels = CPageElement::kParamCount;
const QLatin1String kIconCenter("Icon Center");

// The "Mode" texts in option order.
enum ModeOption : int { kModeHand, kModeMix, kModeDiscolor, kModeIconRotation, kModeIconOpen, kModePseudoRotation,
                        kModePseudoOpen };
const std::vector<CellOption>& modeOptions()
{
    static const std::vector<CellOption> options = {
        {"Hand", GridSlot(247)},           {"Donut Mix Color", GridSlot(285)},
        {"Donut Discolor", GridSlot(286)}, {"Icon Rotation", GridSlot(248)},
        {"Icon Open", GridSlot(249)},      {"Pseudo Icon Rotation", GridSlot(250)},
        {"Pseudo Icon Open", GridSlot(251)}};
    return options;
}
QString modeText(int option) { return modeOptions()[size_t(option)].Shown(); }

bool isDrawn(const CPageElement& e) { return e.m_wVPMode <= 1; }
bool autoCentre(const CPageElement& e) { return e.m_strMask == kIconCenter; }
// The level count a donut grid is built with and the element keeps: the
// stored count brought into 1..26 (a damaged count would read colours
// past the 26 fields).
int levelCount(const CPageElement& e) { return int(std::clamp<uint32_t>(uint32_t(e.m_uValue), 1, kMaxLevels)); }

void placeElement(CPageElement* e, const CRect& r)
{
    if (e->GetParentArea())
        e->SetPageRect(r);
    else
        e->m_rect = r;
}

// The element made square on the side of its smaller size.
void square(CPageElement* e)
{
    const int s = std::min(e->m_rect.Width(), e->m_rect.Height());
    placeElement(e, CRect(e->m_rect.left, e->m_rect.top, e->m_rect.left + s, e->m_rect.top + s));
}

CCellSpec VariantGroup(int id, const char* literal, UiText name, int variant)
{
    CCellSpec g = GroupCell(id, kTopLevel, literal, name);
    g.variant = variant;
    return g;
}

CCellSpec intCell(int id, int parent, int slot, const char* description, int min, int max, int value,
                  TBinding<CPageElement> bind, int variant = 0)
{
    return {.id = id,
            .parent = parent,
            .name = GridSlot(slot),
            .description = description,
            .value = QVariant(value),
            .spin = {true, min, max},
            .variant = variant,
            .bind = bind};
}

CCellSpec listCell(int id, int parent, UiText name, const char* description, std::vector<CellOption> options,
                   TBinding<CPageElement> bind, int variant = 0)
{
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

// "True" / "False" stored as the codes given.
std::vector<CellOption> trueFalse(int trueCode, int falseCode)
{
    return {{"True", GridSlot(True), trueCode}, {"False", GridSlot(False), falseCode}};
}

// ---- Enabled states ----

// Style 0's background rows follow "Marking&Label" and their show switches.
void enableDialRows(CCellContext& ctx)
{
    const CPageElement* e = ctx.model;
    const bool on = e->m_bLoop != 0;
    for (int id : {kShowBase0, kMajorCount, kMajorWidth, kMajorColour, kShowLabel, kShowMinor})
        ctx.Enable(id, on);
    ctx.Enable(kBaseColour0, on && e->m_bTransBkg == 0);
    for (int id : {kLabelFont, kLabelColour, kLabelMin, kLabelMax})
        ctx.Enable(id, on && e->m_nParam[5] == 0);
    for (int id : {kMinorCount, kMinorWidth, kMinorColour})
        ctx.Enable(id, on && e->m_nParam[4] == 0);
}

void enableCentreRows(CCellContext& ctx)
{
    const bool manual = !autoCentre(*ctx.model);
    ctx.Enable(kPivotX, manual);
    ctx.Enable(kPivotY, manual);
}

void enableIconCentreRows(CCellContext& ctx)
{
    const CPageElement* e = ctx.model;
    const bool open = e->m_wVPMode == 3;
    ctx.Enable(kIconCentre, !open);
    const bool manual = !open && e->m_strImageDataFormat != kIconCenter;
    ctx.Enable(kIconCentreX, manual);
    ctx.Enable(kIconCentreY, manual);
}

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
        if (uint64_t(left) + v > sw)
            v = sw - left;
        if (autoCentre(*e)) {
            if (uint64_t(top) + v > sh)
                v = sh - top;
            r.bottom = int(top + v);
        }
        r.right = int(left + v);
    } else {
        if (uint64_t(top) + v > sh)
            v = sh - top;
        if (autoCentre(*e)) {
            if (uint64_t(left) + v > sw)
                v = sw - left;
            r.right = int(left + v);
        }
        r.bottom = int(top + v);
    }
    placeElement(e, r);
    if (v != value)
        ctx.ShowValue(p, int(v));
    ctx.ShowValue(width ? kHeight : kWidth, width ? e->m_rect.Height() : e->m_rect.Width());
    e->UpdateGaugeGeometry();
    showRadiiAndCentre(ctx);
}

// ---- Style switches ----

// Level i of the ring from a to b in n steps, each byte apart.
void fillGradient(CPageElement* e)
{
    const int n = e->m_uValue;
    if (n < 1 || n > kMaxLevels || n == 1)
        return;
    const int32_t a = e->m_nParam[0], b = e->m_nParam[1];
    for (int i = 1; i < n; ++i) {
        int32_t colour = 0;
        for (int shift : {0, 8, 16}) {
            const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
            colour |= ((ca + (cb - ca) * i / (n - 1)) & 0xFF) << shift;
        }
        e->m_nParam[size_t(i)] = colour;
    }
}

void switchFromDrawn(CPageElement* e, int option)
{
    const bool wasDonut = e->m_wVPMode == 1;
    switch (option) {
    case kModeMix:
        if (e->m_uValue >= 1 && e->m_uValue <= kMaxLevels)
            e->m_nParam[1] = e->m_nParam[size_t(e->m_uValue - 1)];
        [[fallthrough]];
    case kModeDiscolor:
        if (!wasDonut) {
            e->m_nParam[0] = int32_t(kRed);
            e->m_nParam[1] = int32_t(kGreen);
        }
        e->m_uValue = option == kModeMix ? 2 : 4;
        e->m_bLoop = option == kModeMix ? 1 : 0;
        square(e);
        e->m_wVPMode = 1;
        e->UpdateGaugeGeometry();
        e->InitTachometerStyle1();
        if (option == kModeDiscolor)
            fillGradient(e);
        break;
    case kModeIconRotation:
    case kModeIconOpen:
        e->m_wVPMode = option == kModeIconRotation ? 2 : 3;
        e->CenterPivotOnIcon();
        break;
    case kModePseudoRotation:
    case kModePseudoOpen:
        e->m_nReturnFlag = option == kModePseudoRotation ? 1 : 2;
        e->InitTachometerStyle4();
        break;
    case kModeHand:
        square(e);
        e->m_wVPMode = 0;
        e->UpdateGaugeGeometry();
        e->InitTachometerStyle0();
        break;
    default: e->InitTachometerStyle0(); break;
    }
}

// From style 4 nothing is squared and the donut keeps its levels.
void switchFromPseudo(CPageElement* e, int option)
{
    switch (option) {
    case kModeMix:
    case kModeDiscolor:
        e->m_bLoop = option == kModeMix ? 1 : 0;
        e->InitTachometerStyle1();
        break;
    case kModeIconRotation:
    case kModeIconOpen:
        e->m_wVPMode = option == kModeIconRotation ? 2 : 3;
        e->CenterPivotOnIcon();
        break;
    case kModePseudoRotation:
    case kModePseudoOpen:
        e->m_nReturnFlag = option == kModePseudoRotation ? 1 : 2;
        e->InitTachometerStyle4();
        break;
    default: e->InitTachometerStyle0(); break;
    }
}

void applyMode(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    const QString text = p->GetValue().toString();
    int option = -1;
    for (int i = 0; i < int(modeOptions().size()); ++i)
        if (text == modeText(i))
            option = i;
    if (ctx.model->m_wVPMode == 4)
        switchFromPseudo(ctx.model, option);
    else
        switchFromDrawn(ctx.model, option);
    // The new style's grid, once this change has returned: the change's
    // property lives until then.
    ctx.ShowAgainLater();
}

void loadMode(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    const CPageElement* e = ctx.model;
    switch (e->m_wVPMode) {
    case 0: p->SetValue(modeText(kModeHand)); break;
    case 1: p->SetValue(modeText(e->m_bLoop == 1 ? kModeMix : kModeDiscolor)); break;
    case 2: p->SetValue(modeText(kModeIconRotation)); break;
    case 3: p->SetValue(modeText(kModeIconOpen)); break;
    case 4:
        if (e->m_nReturnFlag == 1 || e->m_nReturnFlag == 2)
            p->SetValue(modeText(e->m_nReturnFlag == 1 ? kModePseudoRotation : kModePseudoOpen));
        break;
    default: p->SetValue(modeText(kModeHand)); break;
    }
}

// ---- Style 0 ----

void applyMarking(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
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

void applyShowBase(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString text = p->GetValue().toString();
    if (text != c.options[0].Shown() && text != c.options[1].Shown())
        return;
    e->m_bTransBkg = text == c.options[0].Shown() ? 0 : 1;
    ctx.Enable(c.id == kShowBase0 ? kBaseColour0 : kBaseColour1, e->m_bTransBkg == 0);
}

// "Show Label" and "Show Minor Marking": 0 shows, 1 hides.
template <int Param>
void applyShowSwitch(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    const QString text = p->GetValue().toString();
    if (text == c.options[0].Shown())
        ctx.model->m_nParam[Param] = 0;
    else if (text == c.options[1].Shown())
        ctx.model->m_nParam[Param] = 1;
    enableDialRows(ctx);
}

// A radius cut to the radius it lies within (`capped`: only with the
// centre in the middle), never 0.
void applyRadius(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    uint32_t r = p->GetValue().toUInt();
    const bool marking = c.id == kMarkingRadius;
    const uint32_t outer = uint32_t(uint64_t(marking ? e->m_i64Param1 : e->m_i64Param2));
    if (r > outer && (!marking || autoCentre(*e)))
        r = outer;
    if (r == 0)
        r = 1;
    (marking ? e->m_i64Param2 : e->m_i64Param1) = int64_t(r);
    ctx.ShowValue(p, int(r));
}

void applyLabelFont(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    ctx.model->m_strFont = p->GetValue().toString();
    ctx.model->ApplyFont();
}

// ---- Style 1 ----

// Step and gap widths are at most 360 degrees.
template <auto Member>
CCellSpec degreeCell(int id, int slot)
{
    CCellSpec c = intCell(id, kFore1, slot, "", id == kStepWidth ? 1 : 0, 32767, 5, Field<Member>(), kDonutGrid);
    c.load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
        CPageElement* e = ctx.model;
        if (uint32_t(e->*Member) > 360)
            ctx.Change(e->*Member, COLORREF(360));
        p->SetValue(int(e->*Member));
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
    ctx.Change(e->m_uValue, levelCount(*e));
    p->SetValue(QString::number(e->m_uValue));
}

void applyLevelCount(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString text = p->GetValue().toString().trimmed();
    int digits = 0;
    while (digits < text.size() && text[digits].isDigit() && text[digits].unicode() < 128)
        ++digits;
    int n = digits ? std::min(StrToL(QStringView(text).left(std::min(digits, 4)), 10), kMaxLevels) : 0;
    if (digits > 4)
        n = kMaxLevels;
    n = e->m_bLoop == 1 ? 2 : std::clamp(n, 1, kMaxLevels);
    e->m_uValue = n;
    ctx.ShowValue(p, QString::number(n));
    // The grid with n level colours, once this change has returned.
    ctx.ShowAgainLater();
}

void loadLevels(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* levels)
{
    for (int i = 0; i < levels->GetSubItemsCount() && i < kMaxLevels; ++i)
        if (auto* colour = dynamic_cast<fw::CMFCPropertyGridColorProperty*>(levels->GetSubItem(i)))
            colour->SetColor(uint32_t(ctx.model->m_nParam[size_t(i)]));
}

QString levelName(int i) { return Grid(Color) + QStringLiteral(" %1").arg(i); }

// ---- Styles 2 and 3 ----

void applyNeedleIcon(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    e->m_strIcon = StoredPictureName(p->GetValue().toString());
    CheckGaugeImageMark(ctx, 1);
    const CSize size = theApp.m_projectManager.GetIconSize(e->m_strIcon, QString());
    if (size.cx == 0 || size.cy == 0)
        return;
    e->m_i64Param1 = size.cx / 2;
    e->m_i64Param2 = size.cy / 2;
    e->m_DotWidth = size.cx / 2;
    e->m_DotHeight = size.cy / 2;
    for (int id : {kIconCentreX, kIconCentreY, kPivotX, kPivotY})
        ctx.Reload(id);
    if (FitElementToPicture(e, size))
        for (int id : {kX, kY, kWidth, kHeight})
            ctx.Reload(id);
}

// A centre's mode row ("Center" or "Manual") stored in `mode`: the centre
// goes to the middle of the element, its X and Y rows shown again. False
// for a text that is neither.
template <typename Coordinate>
bool applyCentreMode(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p, QString& mode,
                     Coordinate& x, Coordinate& y, int xCell, int yCell)
{
    const CPageElement* e = ctx.model;
    const QString text = p->GetValue().toString();
    if (text == c.options[0].Shown()) {
        mode = kIconCenter;
        x = e->m_rect.Width() / 2;
        y = e->m_rect.Height() / 2;
        ctx.Reload(xCell);
        ctx.Reload(yCell);
        return true;
    }
    if (text == c.options[1].Shown()) {
        mode = QStringLiteral("Manual");
        return true;
    }
    return false;
}

void applyIconCentre(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    if (applyCentreMode(ctx, c, p, e->m_strImageDataFormat, e->m_i64Param1, e->m_i64Param2, kIconCentreX,
                        kIconCentreY))
        enableIconCentreRows(ctx);
}

// ---- Style 4 ----

bool g_pictureRefused = false; // the change being applied refused a picture

void applyPseudoPicture(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    CProjectManager& project = theApp.m_projectManager;
    const QString t = StoredPictureName(p->GetValue().toString());
    const bool background = p->GetKey() == kBackIcon;
    QString& field = background ? e->m_strIcon : e->m_strTitle;
    field = t;
    if (background)
        CheckGaugeImageMark(ctx, -1);
    const QString& other = background ? e->m_strTitle : e->m_strIcon;
    const CSize size = project.GetIconSize(field, QString());
    if (field != QLatin1String("None") && other != QLatin1String("None") &&
        project.GetIconSize(other, QString()) != size) {
        field = QStringLiteral("None");
        p->SetValue(NoneText());
        theApp.PrintOutput(Output(70));
        g_pictureRefused = true;
        return;
    }
    if (!background || field == QLatin1String("None"))
        return;
    // A picture whose size cannot be read leaves the element as it is.
    if (FitElementToPicture(e, size))
        for (int id : {kX, kY, kWidth, kHeight})
            ctx.Reload(id);
    if (e->m_bTransBkg == -1 && e->m_uPressType == 1) {
        e->DetectTransparentColor();
        ctx.Reload(kBackTransparentColour);
    }
    e->m_DotWidth = e->m_rect.Width() / 2;
    e->m_DotHeight = e->m_rect.Height() / 2;
    ctx.Reload(kPivotX);
    ctx.Reload(kPivotY);
}

void loadPseudoTransparent(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    const CPageElement* e = ctx.model;
    p->SetValue(c.options[e->m_bTransBkg != -1 ? 1 : e->m_uPressType == 1 ? 2 : 0].Shown());
}

void applyPseudoTransparent(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString text = p->GetValue().toString();
    if (text == c.options[0].Shown()) {
        e->m_bTransBkg = -1;
        e->m_uPressType = 0;
    } else if (text == c.options[2].Shown()) {
        e->m_bTransBkg = -1;
        e->m_uPressType = 1;
        e->DetectTransparentColor();
        ctx.Reload(kBackTransparentColour);
    } else {
        e->m_bTransBkg = 0;
        e->m_uPressType = 2;
    }
}

// Both "Transparent Color" cells of style 4 bear one name: the changed
// property tells them apart; a key colour picked by hand ends the
// automatic one.
void applyTransparentColour(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const auto* colour = dynamic_cast<const fw::CMFCPropertyGridColorProperty*>(p);
    if (!colour)
        return;
    switch (p->GetKey()) {
    case kForeTransparentColour: e->m_FontColor = colour->GetColor(); break;
    case kBackTransparentColour:
        e->m_BkgColor = colour->GetColor();
        if (e->m_uPressType != 0) {
            e->m_uPressType = 0;
            e->m_bTransBkg = -1;
            ctx.Reload(kBackTransparent);
        }
        break;
    default: e->m_BkgColor = colour->GetColor(); break;
    }
}

// The value range of style 4: minimum 0..9998, maximum 1..9999, the other
// bound moved to keep the span within 1..180.
void applyPseudoRange(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const bool minimum = c.id == kMin;
    if (e->m_wVPMode != 4) {
        (minimum ? e->m_i64MinValue : e->m_i64MaxValue) = int64_t(p->GetValue().toInt());
        return;
    }
    const int v = std::clamp(p->GetValue().toInt(), minimum ? 0 : 1, minimum ? 9998 : 9999);
    ctx.ShowValue(p, v);
    (minimum ? e->m_i64MinValue : e->m_i64MaxValue) = v;
    const int lo = int32_t(uint32_t(uint64_t(e->m_i64MinValue)));
    const int hi = int32_t(uint32_t(uint64_t(e->m_i64MaxValue)));
    const int64_t d = int64_t(hi) - lo;
    if (minimum && (d < 1 || d > 180))
        e->m_i64MaxValue = int64_t(lo) + (d < 1 ? 1 : 180);
    if (!minimum && (d < 1 || d > 180))
        e->m_i64MinValue = int64_t(hi) - (d < 1 ? 1 : 180);
    ctx.Reload(minimum ? kMax : kMin);
}

// ---- Shared groups ----

void applyPivotMode(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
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
    if (e->m_wVPMode != 3)
        return;
    (x ? e->m_i64Param1 : e->m_i64Param2) = int64_t(v);
    ctx.Reload(x ? kIconCentreX : kIconCentreY);
}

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
    const QString text = reg ? e->m_strAddress : vpoptions::VpName(e->m_strAddress);
    if (text.isEmpty() || text == QLatin1String("None"))
        p->SetValue(NoneText());
    else
        p->SetValue(project.g_VpDisplayMode == kVpDisplayArea ? VpAddressToDisplay(text) : text);
}

void applyVpAddress(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString text = p->GetValue().toString();
    const int mode = theApp.m_projectManager.g_VpDisplayMode;
    if (text == NoneText())
        e->m_strAddress = QStringLiteral("None");
    else if (mode == kVpDisplayHex)
        e->m_strAddress = text;
    else if (mode == kVpDisplayArea)
        e->m_strAddress = VpDisplayToAddress(text);
    CPropertiesWnd::WarnOfVpPlace(e->m_strAddress);
}

// Style 4 stores the "Enable VP" text as typed.
void applyEnableVp(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    const QString text = p->GetValue().toString();
    ctx.model->m_strAddressEnableVP = ctx.model->m_wVPMode == 4 ? StoredPictureName(text)
                                                                 : CPropertiesWnd::StoredVpOfGrid(text);
}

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
    if (e->m_wVPMode == 0)
        ratio(double(e->m_i64Param2), double(e->m_i64Param1), e->m_fRadiusRatio);
    else if (e->m_wVPMode == 1)
        ratio(double(e->m_i64Param1), double(e->m_i64Param2), e->m_fRadiusRatio);
    ratio(double(e->m_DotWidth), double(e->m_rect.Width() - 1), e->m_fPivotXRatio);
    ratio(double(e->m_DotHeight), double(e->m_rect.Height() - 1), e->m_fPivotYRatio);
}

void afterApply(CCellContext& ctx, CMFCPropertyGridProperty* changed, int cell)
{
    CPageElement* e = ctx.model;
    if (std::exchange(g_pictureRefused, false))
        return;
    const QString name = changed->GetName();
    // A level colour of the donut.
    if (uint32_t(e->m_uValue) <= kMaxLevels)
        for (int k = 0; k < e->m_uValue; ++k)
            if (name == levelName(k))
                if (const auto* colour = dynamic_cast<const fw::CMFCPropertyGridColorProperty*>(changed))
                    e->m_nParam[size_t(k)] = int32_t(colour->GetColor());
    if (cell != kWidth && cell != kHeight)
        updateRatios(e);
    e->Redraw();
}

void afterLoad(CCellContext& ctx)
{
    const CPageElement* e = ctx.model;
    if (ctx.Cell(kMarking))
        enableDialRows(ctx);
    if (ctx.Cell(kBaseColour1))
        ctx.Enable(kBaseColour1, e->m_bTransBkg == 0);
    if (ctx.Cell(kIconCentre))
        enableIconCentreRows(ctx);
    if (ctx.Cell(kForeTransparentColour))
        ctx.Enable(kForeTransparentColour, e->m_strDateFormat == QLatin1String("Normal"));
    if (e->m_wVPMode != 4 || autoCentre(*e) || e->m_strMask == QLatin1String("Manual"))
        enableCentreRows(ctx);
}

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
        const int own = ctx.Cell(kBackIcon)       ? kModePseudoRotation
                        : ctx.Cell(kIcon)         ? kModeIconRotation
                        : ctx.Cell(kLevelCount)   ? kModeMix
                                                  : kModeHand;
        mode->SetValue(modeText(own));
    }
    if (ctx.Cell(kLabelFont))
        ctx.pane.FillFontOptions(&ctx.grid, 0);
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
    for (int id : {kWidth, kHeight}) {
        ctx.Cell(id)->EnableSpinControl(false);
        ctx.Cell(id)->Enable(false);
    }
    ctx.Cell(kVpAddress)->SetValue(NoneText());
    ctx.Cell(kEnableVp)->SetValue(NoneText());
}

CCellSpec vp(int id, int slot, TBinding<CPageElement> bind, int variant)
{
    CCellSpec c = GaugeVpCell(id, kControl, slot, "", bind, variant);
    return c;
}

std::shared_ptr<const CCellSet> tachometerSet()
{
    auto set = std::make_shared<CCellSet>();
    set->kind = kTypeTachometer;
    set->relabels = false;
    set->clearsAtBuild = false;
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
    CCellSpec x = GeometryCell(kX, kGeneral, 1, "X");
    CCellSpec y = GeometryCell(kY, kGeneral, 2, "Y");
    x.spin.max = y.spin.max = 1365;
    CCellSpec width = GeometryCell(kWidth, kGeneral, 3, "W");
    CCellSpec height = GeometryCell(kHeight, kGeneral, 4, "H");
    width.apply = height.apply = applySize;
    const std::vector<CellOption> autoAdvance = {{"Auto", GridSlot(Auto)}, {"Advance", GridSlot(94)}};

    std::vector<CCellSpec>& cells = set->cells;
    cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "name", "Tachometer", ToolbarSlot(15), ValueTextAt::Load),
        IdCell(kId, kGeneral, "ID Sequence", kTypeTachometer),
        x, y, width, height,
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        {.id = kMode,
         .parent = kStyle,
         .type = CellType::List,
         .name = DialogSlot(124),
         .description = "mode",
         .value = QStringLiteral("Hand"),
         .options = modeOptions(),
         .load = loadMode,
         .apply = applyMode},
        {.id = kDirection,
         .parent = kStyle,
         .type = CellType::List,
         .name = GridSlot(136),
         .value = QStringLiteral("Clockwise"),
         .options = {{"Clockwise", GridSlot(137)}, {"Counterclockwise", GridSlot(138)}},
         .valueText = GridSlot(137),
         .load = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
             p->SetValue(c.options[ctx.model->m_bUnfixedChar != 0 ? 0 : 1].Shown());
         },
         .apply = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
             ctx.model->m_bUnfixedChar = p->GetValue().toString() == c.options[1].Shown() ? 0 : 1;
         }},
        intCell(kStartAngle, kStyle, 139, "", 0, 360, 0, Field<&CPageElement::m_iMinValue>()),
        {.id = kSweepAngle,
         .parent = kStyle,
         .name = GridSlot(201),
         .value = QVariant(0),
         .spin = {true, 0, 360},
         .load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             if (ctx.model->m_iMaxValue < 1)
                 ctx.Change(ctx.model->m_iMaxValue, 1);
             p->SetValue(ctx.model->m_iMaxValue);
         },
         .apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             int v = p->GetValue().toInt();
             if (v == 0) {
                 v = 1;
                 ctx.ShowValue(p, 1);
             }
             ctx.model->m_iMaxValue = v;
         }},

        // Style 0: the drawn dial.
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
        intCell(kMarkingRadius, kBack0, 220, "", 1, 32767, 1, LowHalf<&CPageElement::m_i64Param2>(), kHandGrid),
        intCell(kMajorCount, kBack0, 227, "", 2, 200, 2, Field<&CPageElement::m_uValue>(), kHandGrid),
        intCell(kMajorWidth, kBack0, 226, "", 1, 10, 1, Field<&CPageElement::m_uPressType>(), kHandGrid),
        GaugeColourCell(kMajorColour, kBack0, 225, "", kRed, Field<&CPageElement::m_ColorGap>(), kHandGrid),
        listCell(kShowLabel, kBack0, GridSlot(257), "", trueFalse(0, 1), {}, kHandGrid),
        {.id = kLabelFont,
         .parent = kBack0,
         .type = CellType::List,
         .name = GridSlot(LabelFont),
         .description = "font",
         .value = QStringLiteral("24 ASCII/GB2312 (FW*)"),
         .variant = kHandGrid,
         .bind = Field<&CPageElement::m_strFont>(),
         .apply = applyLabelFont},
        GaugeColourCell(kLabelColour, kBack0, 259, "", kRed, Field<&CPageElement::m_FontColor>(), kHandGrid),
        intCell(kLabelMin, kBack0, 232, "", 0, 65535, 0, {}, kHandGrid),
        intCell(kLabelMax, kBack0, 233, "", 0, 65535, 0, {}, kHandGrid),
        listCell(kShowMinor, kBack0, GridSlot(260), "", trueFalse(0, 1), {}, kHandGrid),
        intCell(kMinorCount, kBack0, 230, "", 2, 50, 1, {}, kHandGrid),
        intCell(kMinorWidth, kBack0, 229, "", 1, 10, 1, LowHalf<&CPageElement::m_i64Param3>(), kHandGrid),
        GaugeColourCell(kMinorColour, kBack0, 228, "", kRed, ParamColour<0>(), kHandGrid),
        VariantGroup(kFore0, "Foreground", GridSlot(131), kHandGrid),
        {.id = kHandsType,
         .parent = kFore0,
         .type = CellType::List,
         .name = GridSlot(222),
         .description = "Pointer Type",
         .value = QStringLiteral("Quadrangle"),
         .variant = kHandGrid,
         .options = {{"Line", GridSlot(287)}, {"Quadrangle", GridSlot(288)}, {"Trangle", GridSlot(289)}},
         .valueText = GridSlot(288),
         .load = LoadHandsType,
         .apply = ApplyHandsType},
        GaugeColourCell(kHandsColour, kFore0, 223, "", kRed, Field<&CPageElement::m_ColorB>(), kHandGrid),
        GaugeColourCell(kCentreColour, kFore0, 224, "", kRed, Field<&CPageElement::m_ColorA>(), kHandGrid),

        // Style 1: the donut.
        VariantGroup(kBack1, "Background", GridSlot(130), kDonutGrid),
        listCell(kShowBase1, kBack1, GridSlot(255), "Transparent", trueFalse(0, 1),
                 Field<&CPageElement::m_bTransBkg>(), kDonutGrid),
        GaugeColourCell(kBaseColour1, kBack1, 256, "", kRed, Field<&CPageElement::m_BkgColor>(), kDonutGrid),
        intCell(kInternalRadius, kBack1, 202, "", 1, 32767, 5, LowHalf<&CPageElement::m_i64Param1>(), kDonutGrid),
        intCell(kEdgeWidth, kBack1, 264, "", 0, 32767, 1, Field<&CPageElement::m_ColorA>(), kDonutGrid),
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
    for (int i = 0; i < kMaxLevels; ++i)
        cells.push_back({.id = kLevel0 + i,
                         .parent = kLevels,
                         .type = CellType::Colour,
                         .literal = "Color",
                         .value = QVariant::fromValue<uint>(kRed),
                         .variant = kDonutGrid});
    const std::vector<CCellSpec> rest = {
        // Styles 2 and 3: the needle picture.
        VariantGroup(kFore2, "Foreground", GridSlot(131), kIconGrid),
        [] {
            CCellSpec c = GaugePictureCell(kIcon, kFore2, 108, "", Field<&CPageElement::m_strIcon>(), kIconGrid);
            c.apply = applyNeedleIcon;
            return c;
        }(),
        listCell(kTransparent, kFore2, GridSlot(Transparent), "Transparent", trueFalse(1, 0),
                 Field<&CPageElement::m_bTransBkg>(), kIconGrid),
        [] {
            CCellSpec c = GaugeColourCell(kTransparentColour, kFore2, TransparentColor, "", kRed,
                                          Field<&CPageElement::m_BkgColor>(), kIconGrid);
            c.apply = applyTransparentColour;
            return c;
        }(),
        {.id = kIconCentre,
         .parent = kFore2,
         .type = CellType::List,
         .name = GridSlot(143),
         .value = QStringLiteral("Auto"),
         .variant = kIconGrid,
         .options = autoAdvance,
         .valueText = GridSlot(Auto),
         .load = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
             p->SetValue(c.options[ctx.model->m_strImageDataFormat == kIconCenter ? 0 : 1].Shown());
         },
         .apply = applyIconCentre},
        intCell(kIconCentreX, kFore2, 244, "", 0, 32767, 0, LowHalf<&CPageElement::m_i64Param1>(), kIconGrid),
        intCell(kIconCentreY, kFore2, 245, "", 0, 32767, 0, LowHalf<&CPageElement::m_i64Param2>(), kIconGrid),

        // Style 4: the composed frames.
        VariantGroup(kBack4, "Background", GridSlot(130), kPseudoGrid),
        [] {
            CCellSpec c = GaugePictureCell(kBackIcon, kBack4, 108, "Background Icon", Field<&CPageElement::m_strIcon>(),
                                           kPseudoGrid);
            c.apply = applyPseudoPicture;
            return c;
        }(),
        {.id = kBackTransparent,
         .parent = kBack4,
         .type = CellType::List,
         .name = GridSlot(Transparent),
         .description = "Transparent",
         .value = QStringLiteral("False"),
         .variant = kPseudoGrid,
         .options = {{"True", GridSlot(True)}, {"False", GridSlot(False)}, {"True(Auto)", GridSlot(117)}},
         .valueText = GridSlot(False),
         .load = loadPseudoTransparent,
         .apply = applyPseudoTransparent},
        [] {
            CCellSpec c = GaugeColourCell(kBackTransparentColour, kBack4, TransparentColor, "Tranparent color", kWhite,
                                          Field<&CPageElement::m_BkgColor>(), kPseudoGrid);
            c.apply = applyTransparentColour;
            return c;
        }(),
        VariantGroup(kFore4, "Foreground", GridSlot(131), kPseudoGrid),
        [] {
            CCellSpec c = GaugePictureCell(kForeIcon, kFore4, 108, "Foreground Icon", Field<&CPageElement::m_strTitle>(),
                                           kPseudoGrid);
            c.apply = applyPseudoPicture;
            return c;
        }(),
        {.id = kBlend,
         .parent = kFore4,
         .type = CellType::List,
         .name = GridSlot(132),
         .description = "transparent mode",
         .value = QStringLiteral("Normal"),
         .variant = kPseudoGrid,
         .options = {{"Normal", GridSlot(133)}, {"Lighten", GridSlot(134)}, {"Darken", GridSlot(135)}},
         .valueText = GridSlot(133),
         .bind = Field<&CPageElement::m_strDateFormat>(),
         .map = ValueMap::OptionText,
         .apply = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
             QVariant stored;
             if (CCellContext::ToStored(c, p->GetValue(), &stored))
                 ctx.model->m_strDateFormat = stored.toString();
             ctx.Enable(kForeTransparentColour, ctx.model->m_strDateFormat == QLatin1String("Normal"));
         }},
        [] {
            CCellSpec c = GaugeColourCell(kForeTransparentColour, kFore4, TransparentColor, "Tranparent color", kWhite,
                                          Field<&CPageElement::m_FontColor>(), kPseudoGrid);
            c.apply = applyTransparentColour;
            return c;
        }(),

        // Every style.
        GroupCell(kPivot, kTopLevel, "Rotation Center Point", GridSlot(142)),
        {.id = kPivotMode,
         .parent = kPivot,
         .type = CellType::List,
         .name = GridSlot(141),
         .value = QStringLiteral("Auto"),
         .options = autoAdvance,
         .valueText = GridSlot(Auto),
         .load = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
             const CPageElement* e = ctx.model;
             if (autoCentre(*e) || e->m_wVPMode != 4 || e->m_strMask == QLatin1String("Manual"))
                 p->SetValue(c.options[autoCentre(*e) ? 0 : 1].Shown());
         },
         .apply = applyPivotMode},
        [] {
            CCellSpec c = intCell(kPivotX, kPivot, RotationCenterX, "", 0, 32767, 0, Field<&CPageElement::m_DotWidth>());
            c.apply = applyPivot;
            return c;
        }(),
        [] {
            CCellSpec c = intCell(kPivotY, kPivot, RotationCenterY, "", 0, 32767, 0, Field<&CPageElement::m_DotHeight>());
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
            CCellSpec c = intCell(kMin, kContent, MinValue, "", -2147483647, 2147483647, 0,
                                  SignedLowHalf<&CPageElement::m_i64MinValue>());
            c.apply = applyPseudoRange;
            return c;
        }(),
        [] {
            CCellSpec c = intCell(kMax, kContent, MaxValue, "", -2147483647, 2147483647, 0,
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
        vp(kBaseColourVp, 262, Field<&CPageElement::m_strAddressBgVP>(), kHandGrid),
        vp(kHandsTypeVp, 234, Field<&CPageElement::m_strAddressFg1VP>(), kHandGrid),
        vp(kHandsColourVp, 235, Field<&CPageElement::m_strAddressICON0VP>(), kHandGrid),
        vp(kCentreColourVp, 236, Field<&CPageElement::m_strAddressFg2VP>(), kHandGrid),
        vp(kMajorColourVp, 237, Field<&CPageElement::m_strAddressICON1VP>(), kHandGrid),
        vp(kMinorColourVp, 238, Field<&CPageElement::m_strAddressAniVP>(), kHandGrid),
        vp(kLabelColourVp, 263, Field<&CPageElement::m_strAddressFontVP>(), kHandGrid),
        vp(kColourArrayVp, 246, Field<&CPageElement::m_strAddressFg1VP>(), kDonutGrid),
        vp(kTransparentVp, 88, Field<&CPageElement::m_strAddressTspVP>(), kIconGrid),
        vp(kTransparentColourVp, 122, Field<&CPageElement::m_strAddressBgVP>(), kIconGrid),
        vp(kIconVp, 116, Field<&CPageElement::m_strAddressICON0VP>(), kIconGrid),
        GroupCell(kPreview, kTopLevel, "Preview", GridSlot(90)),
        {.id = kPreviewValue,
         .parent = kPreview,
         .name = GridSlot(91),
         .description = "Preview",
         .value = QVariant(0),
         .spin = {true, -2147483647, 2147483647},
         .load = loadPreview,
         .apply = applyPreview},
    };
    cells.insert(cells.end(), rest.begin(), rest.end());
    // The dial's label and minor-marking switches and counts.
    for (CCellSpec& c : cells) {
        switch (c.id) {
        case kShowLabel: c.bind = {[](const CPageElement& e) { return QVariant(e.m_nParam[5]); }, nullptr};
            c.apply = applyShowSwitch<5>; break;
        case kShowMinor: c.bind = {[](const CPageElement& e) { return QVariant(e.m_nParam[4]); }, nullptr};
            c.apply = applyShowSwitch<4>; break;
        case kShowBase0:
        case kShowBase1: c.apply = applyShowBase; break;
        case kMarkingRadius:
        case kInternalRadius: c.apply = applyRadius; break;
        case kLabelMin: c.bind = {[](const CPageElement& e) { return QVariant(e.m_nParam[2]); },
                                  [](CPageElement& e, const QVariant& v) { e.m_nParam[2] = v.toInt(); }}; break;
        case kLabelMax: c.bind = {[](const CPageElement& e) { return QVariant(e.m_nParam[3]); },
                                  [](CPageElement& e, const QVariant& v) { e.m_nParam[3] = v.toInt(); }}; break;
        case kMinorCount: c.bind = {[](const CPageElement& e) { return QVariant(e.m_nParam[1]); },
                                    [](CPageElement& e, const QVariant& v) { e.m_nParam[1] = v.toInt(); }}; break;
        default: break;
        }
    }
    set->afterBuild = afterBuild;
    set->afterLoad = afterLoad;
    set->afterApply = afterApply;
    return set;
}

// Min Value, Max Value and Preview Value keep a negative number, and so
// does every number of style 4.
bool keepsNegative(const CPageElement& e, const QString& name)
{
    return e.m_wVPMode == 4 || name == Grid(MinValue) || name == Grid(MaxValue) || name == Grid(91);
}

} // namespace

void RegisterTachometerPropertySet(CPropertySetTable& table)
{
    auto set = tachometerSet();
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
        for (int i = kMaxLevels - 1; i >= levelCount(*e); --i)
            if (CMFCPropertyGridProperty* level = grid->FindItemByKey(kLevel0 + i); level && level->GetParent())
                level->GetParent()->RemoveSubItem(level);
    };
    table.Register(kTypeTachometer, std::move(s));
}

#pragma once
// What the files of the Tachometer's property set (kind 127) share: the
// ids of the one table's cells, its variants (one per style), the rows of
// each style as its builder declares them, and the rules that rows of
// several styles use. The table itself is assembled in
// TachometerPropertySet.cpp.
#include "page/CPageElement.h"
#include "properties/GaugeCells.h"

#include <vector>

namespace tachometer {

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
inline const QLatin1String kIconCenter("Icon Center");

// A style's rows: those of its own groups, and its rows of the shared
// "Properties Control" group.
struct StyleRows {
    std::vector<CCellSpec> rows;
    std::vector<CCellSpec> controls;
};
// Style 0, the drawn dial.
StyleRows BuildTachometerHandProperties();
// Style 1, the donut: a ring of coloured levels.
StyleRows BuildTachometerDonutProperties();
// Styles 2 and 3, the needle picture.
StyleRows BuildTachometerIconProperties();
// Style 4, the frames composed of a background and a foreground picture.
StyleRows BuildTachometerPseudoIconProperties();

// ---- The style switch (TachometerModeSwitch.cpp) ----
enum ModeOption : int { kModeHand, kModeMix, kModeDiscolor, kModeIconRotation, kModeIconOpen, kModePseudoRotation,
                        kModePseudoOpen };
// The "Mode" texts in option order.
const std::vector<CellOption>& modeOptions();
QString modeText(int option);
void loadMode(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p);
void applyMode(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p);

// ---- Shared by the styles (TachometerPropertySet.cpp) ----
bool isDrawn(const CPageElement& e);
bool autoCentre(const CPageElement& e);
// The level count a donut grid is built with and the element keeps: the
// stored count brought into 1..26 (a damaged count would read colours
// past the 26 fields).
int levelCount(const CPageElement& e);
void placeElement(CPageElement* e, const CRect& r);
CCellSpec VariantGroup(int id, const char* literal, UiText name, int variant);
CCellSpec listCell(int id, int parent, UiText name, const char* description, std::vector<CellOption> options,
                   TBinding<CPageElement> bind, int variant = 0);
// "True" / "False" stored as the codes given.
std::vector<CellOption> trueFalse(int trueCode, int falseCode);
// "Auto" / "Advance", the options of a centre's mode row.
std::vector<CellOption> autoAdvance();
// A VP row of the "Properties Control" group.
CCellSpec vp(int id, int slot, TBinding<CPageElement> bind, int variant);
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

// ---- Rows of styles 0 and 1 (TachometerHandCells.cpp) ----
// Style 0's background rows follow "Marking&Label" and their show switches.
void enableDialRows(CCellContext& ctx);
// "Show Base Color" of either drawn style.
void applyShowBase(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p);
// "Marking Radius" and "Internal Radius".
void applyRadius(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p);

// ---- The donut (TachometerDonutCells.cpp) ----
QString levelName(int i);

// ---- Rows of styles 2 to 4 (TachometerIconCells.cpp) ----
void enableIconCentreRows(CCellContext& ctx);
// The change being applied refused a picture; read once by the set's
// after-change rule.
extern bool g_pictureRefused;

} // namespace tachometer

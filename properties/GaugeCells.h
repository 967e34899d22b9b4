#pragma once
// What the property sets of the gauges (Tachometer, RTC Tachometer) share:
// their VP, colour and picture cells, the image-mark check with the kind's
// own "true", and their registration: grids built again at every show for
// the element's style or mode, an empty grid for a style they do not know,
// and a negative number typed into an integer cell taken as 0.
#include "page/CPageElement.h"
#include "properties/PropertyCells.h"

// A VP cell: the project's 16-bit VPs offered, the bound address shown
// (FillVpOptionsAndGetText) and a chosen text stored in the stored form.
CCellSpec GaugeVpCell(int id, int parent, int slot, const char* description, TBinding<CPageElement> bind,
                      int variant = 0);
// A colour cell with its "other..." and "Default" buttons.
CCellSpec GaugeColourCell(int id, int parent, int slot, const char* description, COLORREF value,
                          TBinding<CPageElement> bind, int variant = 0);
// A picture of the project's icons: "None" offered, typing allowed, a
// browse button into the icon folder. The loader lists the icons and
// shows the one the field's first six characters name.
CCellSpec GaugePictureCell(int id, int parent, int slot, const char* description, TBinding<CPageElement> bind,
                           int variant = 0);
// The stored form of a chosen picture: "None" for the "None" text or none.
QString StoredPictureName(const QString& shown);

// The low 32 bits of a 64-bit field as a signed number; stored with the
// high half 0 (the grids edit non-negative numbers there).
template <auto Member>
TBinding<CPageElement> LowHalf()
{
    return {[](const CPageElement& e) { return QVariant(int32_t(uint32_t(uint64_t(e.*Member)))); },
            [](CPageElement& e, const QVariant& v) { e.*Member = int64_t(uint32_t(v.toInt())); }};
}
// The same, sign-extended both ways (value ranges).
template <auto Member>
TBinding<CPageElement> SignedLowHalf()
{
    return {[](const CPageElement& e) { return QVariant(int32_t(uint32_t(uint64_t(e.*Member)))); },
            [](CPageElement& e, const QVariant& v) { e.*Member = int64_t(v.toInt()); }};
}

// Colour N (from 0) of the element's parameter array.
template <int N>
TBinding<CPageElement> ParamColour()
{
    return {[](const CPageElement& e) { return QVariant::fromValue<uint>(uint32_t(e.m_nParam[N])); },
            [](CPageElement& e, const QVariant& v) { e.m_nParam[N] = int32_t(v.toUInt()); }};
}

// The hands type of both gauges: its three options (the first for flag 0,
// the third for flag 2, the second for any other) and `m_nReturnFlag`.
void LoadHandsType(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p);
void ApplyHandsType(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p);

// The pane's image-mark check for a kind whose "True" is stored as
// `trueValue`: the check itself writes −1, which such a kind reads as
// neither "True" nor "False".
void CheckGaugeImageMark(CCellContext& ctx, int16_t trueValue);

// A gauge's registration. `variantOf` gives the variant a show builds, 0
// for an element with no grid (the grid stays empty); `buildAllVariant`
// is the one BuildAllPropertyGrids builds. `keepsNegative` names the
// changes whose negative number is stored as typed (null: none).
CPropertySet MakeGaugePropertySet(std::shared_ptr<const CCellSet> set, CPropertySet::Rebuild rebuild,
                                  int buildAllVariant,
                                  bool (*keepsNegative)(const CPageElement&, const QString& name) = nullptr);

// A gauge's table: no relabeler (the builder takes the texts of the
// language in force) and a grid that the pane empties before each build.
std::shared_ptr<CCellSet> NewGaugeSet(int kind);
// A gauge's "General" group. The ids `first` to `first + 6` are, in this
// order, the group, "Name" (`name`, shown in the toolbar's text
// `nameSlot`), "ID", X and Y (each up to 1365), width and height (with the
// appliers given).
std::vector<CCellSpec> GaugeGeneralCells(int first, int kind, const char* name, int nameSlot,
                                         CCellSpec::Rule widthApply, CCellSpec::Rule heightApply);
// The "Mode" row of a gauge's style group.
CCellSpec GaugeModeCell(int id, int parent, std::vector<CellOption> options, CCellSpec::Rule load,
                        CCellSpec::Rule apply);
// An integer row with a spin range.
CCellSpec GaugeIntCell(int id, int parent, int slot, const char* description, int min, int max, int value,
                       TBinding<CPageElement> bind, int variant = 0);
// A font of the project's, bound to m_strFont; a choice is applied to the
// element's text at once. The set's after-build rule fills the options.
CCellSpec GaugeFontCell(int id, int parent, UiText name, int variant);
// The hands type of both gauges ("Line", "Quadrangle", "Trangle"), with
// LoadHandsType and ApplyHandsType.
CCellSpec GaugeHandsTypeCell(int id, int parent, int variant);

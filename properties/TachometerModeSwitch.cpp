// The Tachometer's "Mode" row: the seven styles it offers, the style an
// element shows as, and the switch of an element from one style to
// another, which sets the new style's defaults; the grid of the new style
// is built once the change has returned.
#include "properties/PaneTexts.h"
#include "properties/TachometerCells.h"

#include <algorithm>

using namespace panetext;

namespace tachometer {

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

namespace {

// The element made square on the side of its smaller size.
void square(CPageElement* e)
{
    const int s = std::min(e->m_rect.Width(), e->m_rect.Height());
    placeElement(e, CRect(e->m_rect.left, e->m_rect.top, e->m_rect.left + s, e->m_rect.top + s));
}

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

// The switches to a picture style, made alike from every style: to a
// needle picture (2 or 3) with its pivot on the picture's centre, or to
// the composed frames (style 4, turned or opened). False for a switch to
// a drawn style.
bool switchToPicture(CPageElement* e, int option)
{
    switch (option) {
    case kModeIconRotation:
    case kModeIconOpen:
        e->m_wVPMode = option == kModeIconRotation ? 2 : 3;
        e->CenterPivotOnIcon();
        return true;
    case kModePseudoRotation:
    case kModePseudoOpen:
        e->m_nReturnFlag = option == kModePseudoRotation ? 1 : 2;
        e->InitTachometerStyle4();
        return true;
    default: return false;
    }
}

void switchFromDrawn(CPageElement* e, int option)
{
    if (switchToPicture(e, option))
        return;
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
    if (switchToPicture(e, option))
        return;
    if (option == kModeMix || option == kModeDiscolor) {
        e->m_bLoop = option == kModeMix ? 1 : 0;
        e->InitTachometerStyle1();
    } else {
        e->InitTachometerStyle0();
    }
}

} // namespace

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

} // namespace tachometer

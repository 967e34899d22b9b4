#include "page/ElementDrawState.h"

#include "page/CPageElement.h"

#include <cstring>

namespace {

using Texts = std::array<const QString*, ElementDrawState::kTextCount>;
using Numbers = std::array<int64_t, ElementDrawState::kNumberCount>;

// Every stored text field and the caption.
Texts textsOf(const CPageElement& e)
{
    return {&e.m_elementName,       &e.m_strCallKey,         &e.m_strFont,           &e.m_strAlign,
            &e.m_strImage,          &e.m_strIcon,            &e.m_strTitle,          &e.m_strTarget,
            &e.m_strAddress,        &e.m_strAddressType,     &e.m_strNumberInteger,  &e.m_strNumberDecimal,
            &e.m_strDateFormat,     &e.m_strImageDataFormat, &e.m_strMask,           &e.m_strVPKAddress,
            &e.m_strVPKValue,       &e.m_strAddressEnableVP, &e.m_strAddressFg1VP,   &e.m_strAddressFg2VP,
            &e.m_strAddressBgVP,    &e.m_strAddressTspVP,    &e.m_strAddressFontVP,  &e.m_strAddressICON0VP,
            &e.m_strAddressICON1VP, &e.m_strAddressAniVP,    &e.m_strAddressYmaxVP,  &e.m_strAddressYminVP,
            &e.m_strAddressRule1VP, &e.m_strAddressRule2VP,  &e.m_strCharSpacing,    &e.m_strReserved1,
            &e.m_strIconLibrary,    &e.m_strIconPackVP,      &e.m_strFirstIcon,      &e.m_strReserved2,
            &e.m_strReserved3,       &e.m_strReserved4,       &e.m_strReserved5,      &e.m_strReserved6,
            &e.m_strCaption};
}

int64_t floatBits(float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Every stored number and the memory fields the drawing reads.
Numbers numbersOf(const CPageElement& e)
{
    Numbers n{};
    size_t i = 0;
    auto put = [&](int64_t v) { n[i++] = v; };
    auto putRect = [&](const CRect& r) {
        put(r.left);
        put(r.top);
        put(r.right);
        put(r.bottom);
    };
    put(e.m_elementID);
    put(e.m_elementType);
    putRect(e.m_rect);
    put(e.m_elementColor);
    put(e.m_BkgColor);
    put(e.m_FontColor);
    put(e.m_bTransBkg);
    put(e.m_bLoop);
    put(e.m_bUnfixedChar);
    put(e.m_uValue);
    put(e.m_uPressType);
    put(e.m_bShowImage);
    put(e.m_DotWidth);
    put(e.m_DotHeight);
    put(e.m_iMinValue);
    put(e.m_iMaxValue);
    put(e.m_i64MaxValue);
    put(e.m_i64MinValue);
    put(e.m_ColorA);
    put(e.m_ColorB);
    put(e.m_ColorGap);
    put(e.m_bLocked);
    put(e.m_nReturnFlag);
    put(e.m_wVPMode);
    put(e.m_bPIPAlive);
    put(e.m_i64Param1);
    put(e.m_i64Param2);
    put(e.m_i64Param3);
    for (int32_t p : e.m_nParam)
        put(p);
    put(e.m_dwZOrder);
    put(e.m_nFontSize);
    put(e.m_bSelected);
    put(e.m_bVisible);
    put(e.m_nActivePipChild);
    putRect(e.m_viewRect);
    put(floatBits(e.m_fRadiusRatio));
    put(floatBits(e.m_fPivotXRatio));
    put(floatBits(e.m_fPivotYRatio));
    Q_ASSERT(i == n.size());
    return n;
}

bool sameText(const QString& kept, const QString& now)
{
    return kept.constData() == now.constData() && kept.size() == now.size();
}

} // namespace

bool ElementDrawState::Update(const CPageElement& e, CRect* previousRect)
{
    if (previousRect)
        *previousRect = m_rect;
    const Numbers numbers = numbersOf(e);
    const Texts texts = textsOf(e);
    bool changed = !m_set || numbers != m_numbers;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (sameText(m_texts[i], *texts[i]))
            continue;
        // Another copy of the same text (an assignment of an equal value)
        // is taken over without counting as a change.
        if (!changed && m_texts[i] != *texts[i])
            changed = true;
        m_texts[i] = *texts[i];
    }
    m_set = true;
    m_numbers = numbers;
    m_rect = e.m_rect;
    return changed;
}

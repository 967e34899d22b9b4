/*
 * Decides whether an element must be drawn again by comparing it with a copy kept from the last
 * Update. The quick path compares two raw byte ranges of the element. Only when a byte differs
 * does ElementDrawStateUpdate walk the fields one by one, correct the kept values and tell whether
 * a value really changed. The kept texts share their data with the element's texts, which is what
 * lets equal bytes stand for equal text. Prefetch touches the same memory ahead of time and
 * changes nothing.
 */
#include "page/ElementDrawState.h"

#include "page/CPageElement.h"

#include <cstring>
#include <type_traits>

namespace {

// The element's memory that holds the fields compared: its stored fields,
// and the memory fields the drawing reads with the caption.
struct Spans {
    // Both pointers lead into the element itself, so they hold only while it lives at the same
    // address.
    const std::byte* stored;
    size_t storedSize;
    const std::byte* memory;
    size_t memorySize;
};

// Each range runs from its first field to one past its last: m_elementName to m_nFontSize, and
// m_bSelected to m_strCaption. This relies on the declaration order in CPageElement; a compared
// field that is moved outside both ranges would change without the quick path noticing. Padding
// inside the ranges is compared as well, but a difference there only leads to the field walk,
// which then finds no change.
Spans spansOf(const CPageElement& e)
{
    const auto at = [](const auto* field) { return reinterpret_cast<const std::byte*>(field); };
    return {at(&e.m_elementName), size_t(at(&e.m_nFontSize + 1) - at(&e.m_elementName)), at(&e.m_bSelected),
            size_t(at(&e.m_strCaption + 1) - at(&e.m_bSelected))};
}

// Reads no characters. False means only that the data is not shared; the texts may still be equal.
bool sameText(const QString& kept, const QString& now)
{
    return kept.constData() == now.constData() && kept.size() == now.size();
}

} // namespace

// Each field compared where it is kept, in the element's own order, and
// written only when it differs: an unchanged element writes nothing.
struct ElementDrawStateUpdate {
    ElementDrawState& s;
    bool changed;
    // Next free slot in each of the state's three arrays. A field has no name there, only its
    // place in the call order, so fields() must visit the same fields in the same order every
    // time.
    size_t narrow = 0;
    size_t wide = 0;
    size_t text = 0;

    template <typename T>
    void number(T v)
    {
        static_assert(std::is_integral_v<T> || std::is_same_v<T, float>);
        if constexpr (std::is_same_v<T, float>) {
            // A float is compared by its bits: an unchanged NaN counts as equal, while 0.0 and
            // -0.0 count as different.
            uint32_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            number(bits);
        } else if constexpr (sizeof(T) <= sizeof(int32_t)) {
            // Unsigned values and flags share the signed slots. The cast keeps different values of
            // one type different, for example uint32_t 0xFFFFFFFF is kept as -1.
            const auto n = static_cast<int32_t>(v);
            int32_t& kept = s.m_narrow[narrow++];
            if (kept != n) {
                kept = n;
                changed = true;
            }
        } else {
            static_assert(sizeof(T) == sizeof(int64_t));
            const auto n = static_cast<int64_t>(v);
            int64_t& kept = s.m_wide[wide++];
            if (kept != n) {
                kept = n;
                changed = true;
            }
        }
    }
    void rect(const CRect& r)
    {
        number(r.left);
        number(r.top);
        number(r.right);
        number(r.bottom);
    }
    void operator()(const QString& now)
    {
        QString& kept = s.m_texts[text++];
        if (sameText(kept, now))
            return;
        // Another copy of the same text (an assignment of an equal value)
        // is taken over without counting as a change.
        if (!changed && kept != now)
            changed = true;
        // Needed for equal text too: Update stores the bytes of the element's present string, so
        // the kept copy must hold a reference to that same data. Otherwise the element could write
        // its text in place and the bytes would still match.
        kept = now;
    }

    // Every stored field, the memory fields the drawing reads and the
    // caption.
    void fields(const CPageElement& e)
    {
        auto& t = *this;
        t(e.m_elementName);
        number(e.m_elementID);
        number(e.m_elementType);
        rect(e.m_rect);
        number(e.m_elementColor);
        number(e.m_BkgColor);
        number(e.m_FontColor);
        number(e.m_bTransBkg);
        number(e.m_bLoop);
        number(e.m_bUnfixedChar);
        number(e.m_uValue);
        number(e.m_uPressType);
        for (const QString* f : {&e.m_strCallKey, &e.m_strFont, &e.m_strAlign, &e.m_strImage, &e.m_strIcon,
                                 &e.m_strTitle, &e.m_strTarget, &e.m_strAddress, &e.m_strAddressType,
                                 &e.m_strNumberInteger, &e.m_strNumberDecimal, &e.m_strDateFormat,
                                 &e.m_strImageDataFormat})
            t(*f);
        number(e.m_bShowImage);
        number(e.m_DotWidth);
        number(e.m_DotHeight);
        number(e.m_iMinValue);
        number(e.m_iMaxValue);
        number(e.m_i64MaxValue);
        number(e.m_i64MinValue);
        number(e.m_ColorA);
        number(e.m_ColorB);
        number(e.m_ColorGap);
        number(e.m_bLocked);
        number(e.m_nReturnFlag);
        t(e.m_strMask);
        t(e.m_strVPKAddress);
        t(e.m_strVPKValue);
        number(e.m_wVPMode);
        number(e.m_bPIPAlive);
        number(e.m_i64Param1);
        number(e.m_i64Param2);
        number(e.m_i64Param3);
        for (const int32_t p : e.m_nParam)
            number(p);
        number(e.m_dwZOrder);
        for (const QString* f :
             {&e.m_strAddressEnableVP, &e.m_strAddressFg1VP, &e.m_strAddressFg2VP, &e.m_strAddressBgVP,
              &e.m_strAddressTspVP, &e.m_strAddressFontVP, &e.m_strAddressICON0VP, &e.m_strAddressICON1VP,
              &e.m_strAddressAniVP, &e.m_strAddressYmaxVP, &e.m_strAddressYminVP, &e.m_strAddressRule1VP,
              &e.m_strAddressRule2VP, &e.m_strCharSpacing, &e.m_strReserved1, &e.m_strIconLibrary,
              &e.m_strIconPackVP, &e.m_strFirstIcon, &e.m_strReserved2, &e.m_strReserved3, &e.m_strReserved4,
              &e.m_strReserved5, &e.m_strReserved6})
            t(*f);
        number(e.m_nFontSize);
        number(e.m_bSelected);
        number(e.m_bVisible);
        number(e.m_nActivePipChild);
        rect(e.m_viewRect);
        number(e.m_fRadiusRatio);
        number(e.m_fPivotXRatio);
        number(e.m_fPivotYRatio);
        t(e.m_strCaption);
        // A new field needs its count in ElementDrawState raised (64 narrow, 5 wide, 41 texts).
        // The assertion is absent from release builds, and the array indexing is not checked
        // there.
        Q_ASSERT(narrow == s.m_narrow.size() && wide == s.m_wide.size() && text == s.m_texts.size());
    }
};

void ElementDrawState::Prefetch(const CPageElement& e) const
{
    constexpr size_t kLine = 64;
    const auto ahead = [](const void* from, const void* to) {
        for (auto* p = static_cast<const char*>(from); p < static_cast<const char*>(to); p += kLine)
            __builtin_prefetch(p);
    };
    const Spans spans = spansOf(e);
    __builtin_prefetch(this);
    // Before the first Update m_bytes is empty, so this loop has no step.
    ahead(m_bytes.data(), m_bytes.data() + m_bytes.size());
    ahead(spans.stored, spans.stored + spans.storedSize);
    ahead(spans.memory, spans.memory + spans.memorySize);
}

bool ElementDrawState::Update(const CPageElement& e, CRect* previousRect)
{
    // Handed out before the comparison, so the caller gets it whether or not the element changed.
    // For a fresh state it is the default rectangle.
    if (previousRect)
        *previousRect = m_rect;
    const Spans spans = spansOf(e);
    const size_t size = spans.storedSize + spans.memorySize;
    // m_bytes holds the stored range first and the memory range straight after it, the layout
    // written at the end of this method.
    if (m_set && m_bytes.size() == size && std::memcmp(m_bytes.data(), spans.stored, spans.storedSize) == 0 &&
        std::memcmp(m_bytes.data() + spans.storedSize, spans.memory, spans.memorySize) == 0)
        return false;
    // A fresh state starts as changed, so the first Update returns true even if every field equals
    // its zero default, and no text is compared by characters.
    ElementDrawStateUpdate update{*this, !m_set};
    update.fields(e);
    // The bytes are taken over even when no value changed, for example after a text moved to
    // another buffer, so that the next call can use the quick path again.
    m_bytes.resize(size);
    std::memcpy(m_bytes.data(), spans.stored, spans.storedSize);
    std::memcpy(m_bytes.data() + spans.storedSize, spans.memory, spans.memorySize);
    m_set = true;
    m_rect = e.m_rect;
    return update.changed;
}

#pragma once
// What an element's drawing on the page depends on among its own fields,
// kept from one paint to the next so that the canvas draws again only the
// elements that changed.
//
// The texts are kept as shared copies: while the copy holds a reference,
// any change of the element's text detaches it, so the same data pointer
// and length mean the same text and most comparisons read no character.
#include "fw/base/Geometry.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CPageElement;

class ElementDrawState {
public:
    static constexpr int kTextCount = 41;
    // Fields of at most 32 bits, and the 64-bit ones.
    static constexpr int kNarrowCount = 64;
    static constexpr int kWideCount = 5;

    // True when `e` differs from the state kept (always for a fresh state);
    // the state then becomes that of `e`. `previousRect` receives the page
    // rectangle kept before, for the caller to draw again what the element
    // covered.
    bool Update(const CPageElement& e, CRect* previousRect = nullptr);
    // Asks the processor for the state's memory and the element's fields
    // it compares, ahead of an Update.
    void Prefetch(const CPageElement& e) const;
    bool IsSet() const { return m_set; }
    const CRect& Rect() const { return m_rect; }

private:
    friend struct ElementDrawStateUpdate;
    bool m_set = false;
    CRect m_rect;
    // The bytes of the element's fields compared, as they were at the last
    // Update: while they are the same, so is every field (each text still
    // shares its data with the copy kept below, so it cannot have been
    // written in place), and nothing else is read.
    std::vector<std::byte> m_bytes;
    std::array<int32_t, kNarrowCount> m_narrow{};
    std::array<int64_t, kWideCount> m_wide{};
    std::array<QString, kTextCount> m_texts;
};

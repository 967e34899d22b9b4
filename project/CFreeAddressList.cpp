/*
 * Keeps the free addresses of one inclusive range and hands them out one at a time. Normally they
 * live in a two-level bitmap: a bit per address, and a summary bit per 64-bit word that has any
 * bit set, so empty stretches are skipped quickly. When Assign receives values that are not
 * strictly ascending, m_stored switches every operation to a plain list that preserves their
 * order, until Clear. setBit and clearBit keep both bitmap levels in step but leave m_count to
 * their callers.
 */
#include "project/CFreeAddressList.h"

#include <algorithm>
#include <bit>

CFreeAddressList::CFreeAddressList(uint32_t first, uint32_t last) : m_first(first), m_last(last)
{
    // Widened before adding, since a range over all 32-bit values has 2^32 addresses. A span of
    // 100 takes 2 words and 1 summary word.
    const uint64_t span = static_cast<uint64_t>(last) - first + 1;
    m_bits.assign((span + 63) / 64, 0);
    m_summary.assign((m_bits.size() + 63) / 64, 0);
}

void CFreeAddressList::Clear()
{
    std::fill(m_bits.begin(), m_bits.end(), 0);
    std::fill(m_summary.begin(), m_summary.end(), 0);
    m_lowestSummary = 0;
    m_count = 0;
    m_stored = false;
    m_storedList.clear();
}

void CFreeAddressList::FillEvery(uint32_t step)
{
    Clear();
    if (step == 0)
        return;
    const uint64_t span = static_cast<uint64_t>(m_last) - m_first + 1;
    // Steps 1, 2, 4, 8, 16 and 32 divide 64, so the pattern starts afresh at each word and whole
    // words can be written.
    if (step < 64 && 64 % step == 0) {
        // Every word holds the same bits, the last one cut at the span.
        uint64_t pattern = 0;
        for (uint32_t b = 0; b < 64; b += step)
            pattern |= uint64_t(1) << b;
        for (size_t w = 0; w < m_bits.size(); ++w) {
            // With a span of 100 the second word keeps 36 bits; the full word is handled apart
            // because shifting by 64 is undefined.
            const uint64_t bitsInWord = std::min<uint64_t>(64, span - uint64_t(w) * 64);
            m_bits[w] = bitsInWord == 64 ? pattern : pattern & ((uint64_t(1) << bitsInWord) - 1);
            if (m_bits[w])
                m_summary[w / 64] |= uint64_t(1) << (w % 64);
        }
        // Rounds up: span 100 and step 8 give offsets 0 to 96, which is 99 / 8 + 1 = 13.
        m_count = static_cast<qsizetype>((span - 1) / step + 1);
        return;
    }
    // A 64-bit counter, so stepping past an m_last near the 32-bit limit ends the loop instead of
    // wrapping.
    for (uint64_t a = m_first; a <= m_last; a += step)
        setBit(static_cast<uint32_t>(a));
    m_count = static_cast<qsizetype>((span - 1) / step + 1);
}

qsizetype CFreeAddressList::Count() const
{
    return m_stored ? static_cast<qsizetype>(m_storedList.size()) : m_count;
}

void CFreeAddressList::setBit(uint32_t a)
{
    const uint32_t i = a - m_first;
    m_bits[i / 64] |= uint64_t(1) << (i % 64);
    // Offset 5000 is bit 8 of word 78, and that word is bit 14 of summary word 1.
    m_summary[i / 4096] |= uint64_t(1) << ((i / 64) % 64);
    m_lowestSummary = std::min<size_t>(m_lowestSummary, i / 4096);
}

void CFreeAddressList::clearBit(uint32_t a)
{
    const uint32_t i = a - m_first;
    uint64_t& word = m_bits[i / 64];
    word &= ~(uint64_t(1) << (i % 64));
    // The summary bit may go only when the whole word is empty; otherwise TakeFirst would miss the
    // remaining addresses.
    if (word == 0)
        m_summary[i / 4096] &= ~(uint64_t(1) << ((i / 64) % 64));
}

bool CFreeAddressList::testBit(uint32_t a) const
{
    const uint32_t i = a - m_first;
    return (m_bits[i / 64] >> (i % 64)) & 1;
}

// The wider return type keeps -1 distinct from every address. In stored mode the head is taken,
// which need not be the lowest.
int64_t CFreeAddressList::TakeFirst()
{
    if (m_stored) {
        if (m_storedList.empty())
            return -1;
        const uint32_t a = m_storedList.front();
        m_storedList.erase(m_storedList.begin());
        return a;
    }
    if (m_count == 0)
        return -1;
    for (size_t s = m_lowestSummary; s < m_summary.size(); ++s) {
        if (!m_summary[s])
            continue;
        // All summary words before s were empty, so the next search can start here; setBit lowers
        // the mark again.
        m_lowestSummary = s;
        const size_t w = s * 64 + static_cast<size_t>(std::countr_zero(m_summary[s]));
        const uint32_t a = m_first + static_cast<uint32_t>(w * 64 + std::countr_zero(m_bits[w]));
        clearBit(a);
        --m_count;
        return a;
    }
    return -1;
}

void CFreeAddressList::Insert(uint32_t address)
{
    if (!inRange(address))
        return;
    if (m_stored) {
        // Before the first entry when smaller than it, after the last when
        // greater than it, else before the first greater entry.
        auto& l = m_storedList;
        if (l.empty() || address < l.front()) {
            l.insert(l.begin(), address);
        } else if (address > l.back()) {
            l.push_back(address);
        } else {
            const auto it = std::find_if(l.begin(), l.end(), [address](uint32_t v) { return v > address; });
            l.insert(it, address);
        }
        return;
    }
    // Keeps m_count equal to the number of set bits when an address is given back twice.
    if (testBit(address))
        return;
    setBit(address);
    ++m_count;
}

bool CFreeAddressList::Remove(uint32_t address)
{
    if (!inRange(address))
        return false;
    if (m_stored) {
        const auto it = std::find(m_storedList.begin(), m_storedList.end(), address);
        if (it == m_storedList.end())
            return false;
        m_storedList.erase(it);
        return true;
    }
    if (!testBit(address))
        return false;
    clearBit(address);
    --m_count;
    return true;
}

bool CFreeAddressList::Contains(uint32_t address) const
{
    if (!inRange(address))
        return false;
    if (m_stored)
        return std::find(m_storedList.begin(), m_storedList.end(), address) != m_storedList.end();
    return testBit(address);
}

QList<uint32_t> CFreeAddressList::ToList() const
{
    QList<uint32_t> out;
    if (m_stored) {
        out.reserve(static_cast<qsizetype>(m_storedList.size()));
        for (uint32_t v : m_storedList)
            out.append(v);
        return out;
    }
    out.reserve(m_count);
    for (size_t w = 0; w < m_bits.size(); ++w) {
        uint64_t word = m_bits[w];
        while (word) {
            const int b = std::countr_zero(word);
            out.append(m_first + static_cast<uint32_t>(w * 64 + b));
            // Clears the lowest set bit, so the addresses come out ascending.
            word &= word - 1;
        }
    }
    return out;
}

// An out-of-range value returns false and leaves the list empty, because bits are set only after
// all values are checked.
bool CFreeAddressList::Assign(const QList<uint32_t>& values)
{
    Clear();
    bool ascending = true;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (!inRange(values[i]))
            return false;
        // Equal neighbours count as not ascending, so duplicates are kept in the stored list.
        if (i > 0 && values[i] <= values[i - 1])
            ascending = false;
    }
    if (!ascending) {
        m_stored = true;
        m_storedList.assign(values.begin(), values.end());
        return true;
    }
    for (uint32_t v : values)
        setBit(v);
    m_count = values.size();
    return true;
}

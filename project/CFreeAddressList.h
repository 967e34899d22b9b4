#pragma once
// The free addresses of one fixed-step VP area, in the order the project
// file stores them: ascending, the smallest handed out first.
//
// Allocation, release and taking a given address run in constant time per
// call (a bit per address of the area with a summary bit per 64 of them),
// so filling or emptying an area never walks it address by address. A list
// read from a file that is not strictly ascending is kept exactly as stored
// and served in that order.
#include <QList>

#include <cstdint>
#include <vector>

class CFreeAddressList {
public:
    // A list that can hold the addresses first to last.
    CFreeAddressList(uint32_t first, uint32_t last);

    uint32_t First() const { return m_first; }
    uint32_t Last() const { return m_last; }

    void Clear();
    // Empties the list, then enters first, first + step, ... up to last; the
    // same as inserting each, but a word of 64 addresses at a time (a new
    // or reset project fills tens of thousands).
    void FillEvery(uint32_t step);

    bool IsEmpty() const { return Count() == 0; }
    qsizetype Count() const;

    // Removes and returns the first address; -1 when the list is empty.
    int64_t TakeFirst();
    // Enters an address at its ascending position. An address outside
    // first to last is ignored; one already present stays once.
    void Insert(uint32_t address);
    // Removes the first entry equal to the address; false when none is.
    bool Remove(uint32_t address);
    bool Contains(uint32_t address) const;

    // The addresses in list order.
    QList<uint32_t> ToList() const;
    // Replaces the list by stored values; false (and an empty list) when a
    // value lies outside first to last.
    bool Assign(const QList<uint32_t>& values);

private:
    bool inRange(uint32_t a) const { return a >= m_first && a <= m_last; }
    void setBit(uint32_t a);
    void clearBit(uint32_t a);
    bool testBit(uint32_t a) const;

    uint32_t m_first;
    uint32_t m_last;
    // Ascending mode: bit (a - first) set for a free address a; bit w of the
    // summary set while word w of the bits is not zero.
    std::vector<uint64_t> m_bits;
    std::vector<uint64_t> m_summary;
    // No summary word below this one has a bit set.
    size_t m_lowestSummary = 0;
    qsizetype m_count = 0;
    // Stored mode: a list read in another order, kept as it came.
    bool m_stored = false;
    std::vector<uint32_t> m_storedList;
};

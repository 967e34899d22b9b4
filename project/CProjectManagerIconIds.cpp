/*
 * Finds the lowest run of n consecutive icon numbers that neither the icon table nor an earlier
 * reservation holds, and records it so that later calls skip it.
 */
#include "project/CProjectManager.h"

#include <algorithm>

namespace {

// The highest icon number the module reads.
constexpr int kLastIconId = 10000;

} // namespace

int CProjectManager::ReserveIconIdRange(int n)
{
    if (n < 1 || n > kLastIconId + 1)
        return -1;
    std::vector<int> used = m_reservedIconIds;
    for (const CUnit* entry : m_iconTable.GetEntryList())
        if (entry)
            used.push_back(entry->m_nId);
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());

    int first = 0;
    for (int id : used) {
        if (id < first)
            continue;
        // With 0, 1 and 5 used, a request for 3 stops at 5 and returns 2.
        if (id - first >= n)
            break;
        first = id + 1;
    }
    if (qint64(first) + n - 1 > kLastIconId)
        return -1;
    for (int id = first; id < first + n; ++id)
        m_reservedIconIds.insert(std::upper_bound(m_reservedIconIds.begin(), m_reservedIconIds.end(), id), id);
    return first;
}

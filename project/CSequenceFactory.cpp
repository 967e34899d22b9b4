/*
 * Hands out integer identifiers, preferring released ones over new ones from the counter m_nNext.
 * Released identifiers stay in one ascending list without duplicates, which the binary searches
 * depend on, so every insertion has to keep that order.
 */
#include "project/CSequenceFactory.h"

#include <algorithm>

VQ_IMPLEMENT_SERIAL(CSequenceFactory, 0)

int CSequenceFactory::ProduceSequenceID()
{
    // The list is ascending, so the smallest free identifier goes first: with 2 and 5 released, 2
    // is returned.
    if (!m_released.isEmpty())
        return static_cast<int>(m_released.takeFirst());
    if (m_nNext > kHighestId)
        return -1;
    return m_nNext++;
}

qsizetype CSequenceFactory::findReleased(int id) const
{
    const auto it = std::lower_bound(m_released.cbegin(), m_released.cend(), static_cast<quint32>(id));
    if (it != m_released.cend() && *it == static_cast<quint32>(id))
        return it - m_released.cbegin();
    return -1;
}

void CSequenceFactory::ReleaseID(int id)
{
    const auto value = static_cast<quint32>(id);
    const auto it = std::lower_bound(m_released.begin(), m_released.end(), value);
    if (it != m_released.end() && *it == value)
        return;
    m_released.insert(it, value);
}

bool CSequenceFactory::IsReleased(int id) const { return findReleased(id) >= 0; }

// Returns 0 when the identifier is now taken for the caller and 1 when it is refused.
int CSequenceFactory::ReserveID(int id)
{
    // Identifiers beyond the factory's range come only from damaged files
    // or bad input; reserving one would release millions of identifiers.
    if (id > kHighestId)
        return 1;
    if (id > m_nNext) {
        // Skipped numbers stay available. With m_nNext at 3, reserving 6 releases 3, 4 and 5 and
        // moves the counter to 7.
        for (int skipped = m_nNext; skipped < id; ++skipped)
            ReleaseID(skipped);
        m_nNext = id + 1;
        return 0;
    }
    if (id == m_nNext) {
        ++m_nNext;
        return 0;
    }
    // Below the counter, an identifier can be reserved only if it was released; otherwise it
    // counts as in use.
    const qsizetype at = findReleased(id);
    if (at < 0)
        return 1;
    m_released.removeAt(at);
    return 0;
}

void CSequenceFactory::RaiseNext(int id)
{
    // Unlike ReserveID, this does not release the skipped numbers: raising from 3 with id 6 leaves
    // 3 to 5 unavailable.
    if (id >= m_nNext)
        m_nNext = id + 1;
}

void CSequenceFactory::RemoveReleased(int id) { TakeReleased(id); }

int CSequenceFactory::TakeReleased(int id)
{
    const qsizetype at = findReleased(id);
    if (at < 0)
        return 0;
    m_released.removeAt(at);
    return 1;
}

void CSequenceFactory::Reset()
{
    m_nNext = 0;
    m_released.clear();
}

void CSequenceFactory::Serialize(CArchive& ar)
{
    ar.Exchange(m_nNext);
    SerializeDWordArray(ar, m_released);
    if (ar.IsLoading() && ar.IsOk()) {
        // Lookups rely on the ascending order without duplicates; a file
        // that breaks it is put right rather than trusted.
        std::sort(m_released.begin(), m_released.end());
        m_released.erase(std::unique(m_released.begin(), m_released.end()), m_released.end());
    }
}

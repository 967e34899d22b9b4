#pragma once
// The identifier factory of a table: counts upwards from 0 to at most 10000
// and hands back released identifiers first, smallest first.
#include "fw/archive/CArchive.h"

class CSequenceFactory : public CObject {
    VQ_DECLARE_SERIAL(CSequenceFactory)
public:
    static constexpr int kHighestId = 10000;

    // The smallest released identifier, else the next one; -1 when none is
    // left.
    int ProduceSequenceID();
    // Enters id among the released ones (once, in ascending order).
    void ReleaseID(int id);
    bool IsReleased(int id) const;
    // Marks a given identifier as used; 1 when it was in use already or lies
    // beyond the highest identifier (and nothing changes), else 0.
    int ReserveID(int id);
    // Makes id the highest identifier handed out, without releasing the
    // ones skipped.
    void RaiseNext(int id);
    void RemoveReleased(int id);
    int TakeReleased(int id);
    void Reset();

    int GetNext() const { return m_nNext; }
    const QList<quint32>& GetReleased() const { return m_released; }

    void Serialize(CArchive& ar) override;

private:
    qsizetype findReleased(int id) const;

    int m_nNext = 0;
    QList<quint32> m_released; // ascending, no duplicates
};

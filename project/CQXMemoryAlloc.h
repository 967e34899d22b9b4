#pragma once
// One occupied block of the bitmap or graph VP area: start up to
// start + length - 1, in address units.
#include "fw/archive/CObject.h"

class CQXMemoryAlloc : public CObject {
    VQ_DECLARE_SERIAL(CQXMemoryAlloc)
public:
    CQXMemoryAlloc() = default;
    CQXMemoryAlloc(int start, int length) : m_nStart(start), m_nLength(length) {}

    // Three 32-bit values: start, reserved (0), length.
    void Serialize(CArchive& ar) override;

    int m_nStart = 0;
    int m_nReserved = 0;
    int m_nLength = 0;
};

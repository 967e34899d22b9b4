/*
 * Loads or saves one occupied block; the exchange order defines the stored layout.
 */
#include "project/CQXMemoryAlloc.h"

#include "fw/archive/CArchive.h"

VQ_IMPLEMENT_SERIAL(CQXMemoryAlloc, 0)

void CQXMemoryAlloc::Serialize(CArchive& ar)
{
    ar.Exchange(m_nStart);
    ar.Exchange(m_nReserved);
    ar.Exchange(m_nLength);
}

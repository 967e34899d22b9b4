/*
 * Stores one page function as a fixed sequence of fields, so the order of the exchanges is the
 * stored format.
 */
#include "canvas/CPageEvent.h"

VQ_IMPLEMENT_SERIAL(CPageEvent, 0)

void CPageEvent::Serialize(CArchive& ar)
{
    ar.Exchange(m_nEventId);
    ar.Exchange(m_strCall);
    ar.Exchange(m_strVpAddress);
    ar.Exchange(m_strValue);
    ar.Exchange(m_nInputLength);
    ar.Exchange(m_strName);
    ar.Exchange(m_nBitPosition);
    ar.Exchange(m_strCompileAs);
    // Older archives hold no range, so both limits keep the values the object already had.
    if (static_cast<uint32_t>(ar.GetVersion()) >= kRangeSinceVersion) {
        ar.Exchange(m_strMaxValue);
        ar.Exchange(m_strMinValue);
    }
}

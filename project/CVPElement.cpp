/*
 * Stores and loads through one exchange sequence, passing the integers through fixed-width locals.
 */
#include "project/CVPElement.h"

VQ_IMPLEMENT_SERIAL(CVPElement, 0)

void CVPElement::Serialize(CArchive& ar)
{
    int32_t tag = m_nTag, kind = m_nKind;
    ar.Exchange(tag);
    ar.Exchange(kind);
    ar.Exchange(m_strVP);
    ar.Exchange(m_strValue);
    m_nTag = tag;
    m_nKind = kind;
}

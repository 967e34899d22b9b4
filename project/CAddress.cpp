/*
 * Stores one address record in the project file and builds its display name by swapping the first
 * eight characters for the area form.
 */
#include "project/CAddress.h"

#include "fw/archive/CArchive.h"
#include "project/VpAddressForms.h"

VQ_IMPLEMENT_SERIAL(CAddress, 0)

QString CAddress::GetDisplayName() const
{
    const QString form = VpAreaForm(QStringView(m_strName).left(4), static_cast<uint32_t>(m_nAddress));
    return (form.isNull() ? QString() : form) + m_strName.mid(8);
}

void CAddress::Serialize(CArchive& ar)
{
    ar.Exchange(m_nAddress);
    ar.Exchange(m_nParam1);
    ar.Exchange(m_nParam2);
    ar.Exchange(m_strName);
}

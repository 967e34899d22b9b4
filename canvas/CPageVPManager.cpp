/*
 * Keeps a page's VP values in a list that owns its records and puts new ones at the head, so every
 * lookup by address finds the newest.
 */
#include "canvas/CPageVPManager.h"

#include "canvas/SpareObjectList.h"

VQ_IMPLEMENT_SERIAL(CPageVPManager, 0)

CPageVPManager::~CPageVPManager() { Reset(); }

void CPageVPManager::AddValue(CVPElement* record)
{
    if (record)
        m_values.prepend(record);
}

CVPElement* CPageVPManager::findByAddress(const QString& key) const
{
    // Only the stored text is cut to eight characters, so a key longer than that matches nothing.
    for (CVPElement* r : m_values)
        if (r->m_strVP.left(kAddressLength) == key)
            return r;
    return nullptr;
}

int CPageVPManager::SetValue(const QString& key, const QString& value)
{
    CVPElement* r = findByAddress(key);
    if (!r)
        return 0;
    r->m_strValue = value;
    return 1;
}

int CPageVPManager::RemoveValue(const QString& key)
{
    if (key.isEmpty())
        return 0;
    CVPElement* r = findByAddress(key);
    return r ? RemoveRecord(r) : 0;
}

int CPageVPManager::RemoveRecord(CVPElement* record)
{
    // The record is deleted only if it was in the list; a foreign pointer is left untouched.
    if (!record || !m_values.removeOne(record))
        return 0;
    delete record;
    return 1;
}

void CPageVPManager::Reset()
{
    qDeleteAll(m_values);
    m_values.clear();
}

void CPageVPManager::Serialize(CArchive& ar)
{
    // The spare list follows the values in the file, so this order must stay.
    SerializeObjectList(ar, m_values);
    SerializeSpareList(ar, OutputText::SpareListAfterVpValues);
}

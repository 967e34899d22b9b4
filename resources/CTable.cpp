#include "resources/CTable.h"

VQ_IMPLEMENT_SERIAL(CTable, 0)

CTable::~CTable() { RemoveAll(); }

void CTable::AddEntry(CUnit* entry)
{
    if (entry)
        m_list.append(entry);
}

CUnit* CTable::FindById(int id) const
{
    for (CUnit* u : m_list)
        if (u->m_nId == id)
            return u;
    return nullptr;
}

CUnit* CTable::FindByName(const QString& name) const
{
    for (CUnit* u : m_list)
        if (SameResourceKey(u->GetName(), name))
            return u;
    return nullptr;
}

CUnit* CTable::FindByFileName(const QString& name) const
{
    for (CUnit* u : m_list)
        if (SameResourceKey(u->GetFileName(), name))
            return u;
    return nullptr;
}

QString CTable::GetNameById(int id) const
{
    const CUnit* u = FindById(id);
    return u ? u->GetName() : QString();
}

int CTable::RemoveById(int id)
{
    for (qsizetype i = 0; i < m_list.size(); ++i) {
        if (m_list[i]->m_nId == id) {
            delete m_list.takeAt(i);
            return 1;
        }
    }
    return 0;
}

void CTable::RemoveAll()
{
    qDeleteAll(m_list);
    m_list.clear();
}

void CTable::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        RemoveAll();
    SerializeObjectList(ar, m_list);
}

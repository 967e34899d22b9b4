/*
 * Looks resource entries up by walking the list from the front, so the first match wins when
 * several share a key. Changing an identifier keeps the entry and its picture file on disk in
 * step: both move to the new key, or the entry is put back as it was. Loading replaces the whole
 * list, so pointers obtained from the lookups before it must not be used afterwards.
 */
#include "resources/CTable.h"

#include "fw/files/FolderListing.h"

#include "fw/files/PlainFileName.h"

#include <QFile>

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
    // Only the first entry with the identifier goes; returning at once also keeps the loop off the
    // shortened list.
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

int CTable::ChangeIconId(int oldId, int newId, const QString& folder)
{
    return changeId(oldId, newId, folder, "DI");
}

int CTable::ChangePictureId(int oldId, int newId, const QString& folder)
{
    return changeId(oldId, newId, folder, "DP");
}

int CTable::changeId(int oldId, int newId, const QString& folder, const char* prefix)
{
    CUnit* u = FindById(oldId);
    if (!u)
        return 0;
    const QString oldName = u->GetName();
    // mid(6) drops the two-letter prefix and four digits: changing 12 to 30 turns "DI0012-Pump"
    // into "DI0030-Pump".
    const QString newName = ResourceKey(prefix, newId) + oldName.mid(6);
    // The new name becomes a file name in the folder.
    if (!fw::IsPlainFileName(newName + QStringLiteral(".bmp")))
        return 0;
    const QString oldFile = fw::FileIn(folder, u->GetFileName() + QStringLiteral(".bmp"));
    const QString newFile = fw::FileIn(folder, newName + QStringLiteral(".bmp"));
    u->m_nId = newId;
    u->SetName(newName);
    // A picture that exists must really move; a stale file already under
    // the new name does not count as the moved one.
    const bool moved = QFile::exists(oldFile) ? QFile::rename(oldFile, newFile) : QFile::exists(newFile);
    // The stored file name has not been touched yet, so putting back the identifier and the name
    // restores the entry.
    if (!moved) {
        u->m_nId = oldId;
        u->SetName(oldName);
        return 0;
    }
    u->SetFileName(newName);
    // The companion is named by the key alone, without the free text, and whether it moves does
    // not affect the result.
    if (QLatin1String(prefix) == QLatin1String("DI")) {
        const QString oldCompanion = fw::FileIn(folder, ResourceKey("DI", oldId) + QStringLiteral(".jpg"));
        if (QFile::exists(oldCompanion))
            QFile::rename(oldCompanion, fw::FileIn(folder, ResourceKey("DI", newId) + QStringLiteral(".jpg")));
    }
    return 1;
}

void CTable::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        RemoveAll();
    SerializeObjectList(ar, m_list);
}

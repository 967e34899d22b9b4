#pragma once
// A plain table of resource entries: an owning list of CUnit in insertion
// order, with lookups by identifier, by key and by file name.
#include "project/CUnit.h"

class CTable : public CObject {
    VQ_DECLARE_SERIAL(CTable)
public:
    CTable() = default;
    ~CTable() override;
    CTable(const CTable&) = delete;
    CTable& operator=(const CTable&) = delete;

    const QList<CUnit*>& GetList() const { return m_list; }
    int GetCount() const { return static_cast<int>(m_list.size()); }

    // Appends and takes ownership; a null entry is ignored.
    void AddEntry(CUnit* entry);
    CUnit* FindById(int id) const;
    // The entry whose name (file name) has the key of `name`.
    CUnit* FindByName(const QString& name) const;
    CUnit* FindByFileName(const QString& name) const;
    QString GetNameById(int id) const;
    // Unlinks and deletes; 1 when an entry was removed, else 0.
    int RemoveById(int id);
    void RemoveAll();

    // Gives the entry of `oldId` the identifier `newId`: its name becomes
    // "DI%04d" (icons) or "DP%04d" (page pictures) of the new identifier
    // followed by the old name's free text, and its picture file in
    // `folder` (ending in "/") is renamed with it; an icon's ".jpg"
    // companion follows. 1 when done; 0 (nothing changed) when there is no
    // such entry or the picture file could not be renamed.
    int ChangeIconId(int oldId, int newId, const QString& folder);
    int ChangePictureId(int oldId, int newId, const QString& folder);

    void Serialize(CArchive& ar) override;

private:
    int changeId(int oldId, int newId, const QString& folder, const char* prefix);

    QList<CUnit*> m_list;
};

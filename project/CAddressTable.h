#pragma once
// The project's register of VP addresses: one list of records per VP kind,
// in creation order, and the allocator that keeps the free addresses.
//
// A VP is known to the rest of the program by its text, whose first 8
// characters are its address in hex form; every operation that takes a text
// looks only at those 8 characters.
#include "fw/archive/CObject.h"
#include "project/CAddress.h"
#include "project/CAddressFactory.h"
#include "project/VpAddressForms.h"

#include <QList>
#include <QString>

#include <cstdint>

class CProjectManager;

class CAddressTable : public CObject {
    VQ_DECLARE_SERIAL(CAddressTable)
public:
    // The string buffer's address and the eight timer registers'.
    static constexpr int kBufferAddress = 0x000000;
    static constexpr int kTimerBase = 0x2FFE0;
    static constexpr int kTimerCount = 8;

    CAddressTable();
    ~CAddressTable() override;
    CAddressTable(const CAddressTable&) = delete;
    CAddressTable& operator=(const CAddressTable&) = delete;

    // The project whose address display mode the renames read; none for a
    // table on its own, which then takes texts in hex form.
    void SetProject(const CProjectManager* project) { m_pProject = project; }

    // Creation: the new address, or -1 when the area has no room.
    int NewN16();
    int NewN32();
    int NewN64();
    int NewString();
    // A graph block of `length` address units.
    int NewArray(int length);
    // A bitmap block of ceil(width / 8) x height address units.
    int NewBitmap(unsigned width, int height);
    // The buffer record "0x000000-BUFF" and the eight timers; a new project.
    int AddBufferVp();
    // The timer records 0x02FFE0_Timer0 ... 0x02FFFC_Timer7.
    int AddTimerVps();
    // Takes a given address of type 1, 2, 3 or 5 out of the free list: 1
    // when it was free.
    int ReserveAddress(int type, int address);
    // Appends a record "0x%06X" to the list of type 1, 2, 3 or 5 without
    // touching the allocator; -1 or another type adds nothing. Always 1.
    int AddVpRecord(int type, int address);
    // The record of a VP allocated by hand at an address the caller has
    // reserved (New VP(Manual), VP arrays): AddVpRecord.
    int AllocManual(int type, int address) { return AddVpRecord(type, address); }

    // Lookup: the first record whose name's first 8 characters equal the
    // text's first 8 characters; nullptr when none or the text is empty.
    CAddress* FindN16(const QString& text) const;
    CAddress* FindN32(const QString& text) const;
    CAddress* FindN64(const QString& text) const;
    CAddress* FindString(const QString& text) const;
    CAddress* FindBitmap(const QString& text) const;
    // Compares the text's 8 characters in lowercase, as graph names are made.
    CAddress* FindArray(const QString& text) const;
    // The record of the list that the text's first 4 characters choose, the
    // system-register marker for a system register's name, or nullptr.
    const CAddress* FindAddress(const QString& text) const;
    // The value FindAddress gives for a system register: no record.
    static const CAddress* SystemRegisterMarker();
    // The name of the record FindAddress finds; else the text itself.
    QString GetVpName(const QString& text) const;

    const QList<CAddress*>& GetN16List() const { return m_n16List; }
    const QList<CAddress*>& GetN32List() const { return m_n32List; }
    const QList<CAddress*>& GetN64List() const { return m_n64List; }
    const QList<CAddress*>& GetStringList() const { return m_stringList; }
    const QList<CAddress*>& GetBitmapList() const { return m_bitmapList; }
    const QList<CAddress*>& GetArrayList() const { return m_graphList; }

    // Renames the record whose address the first text gives (in the form
    // the user sees): 1 when found, 0 when not.
    int RenameN16(const QString& address, const QString& newName);
    int RenameN32(const QString& address, const QString& newName);
    int RenameN64(const QString& address, const QString& newName);
    int RenameString(const QString& address, const QString& newName);
    int RenameBitmap(const QString& address, const QString& newName);
    int RenameArray(const QString& address, const QString& newName);
    // The same renames under the names the array commands use.
    int SetN16Name(const QString& address, const QString& name) { return RenameN16(address, name); }
    int SetN32Name(const QString& address, const QString& name) { return RenameN32(address, name); }
    int SetStringName(const QString& address, const QString& name) { return RenameString(address, name); }

    // Removes the record the text finds and gives its address back: 1 when
    // removed, 0 when the text is empty or nothing matches.
    int ReleaseN16(const QString& text);
    int ReleaseN32(const QString& text);
    int ReleaseN64(const QString& text);
    int ReleaseString(const QString& text);
    int ReleaseBitmap(const QString& text);
    int ReleaseArray(const QString& text);

    // Destroys every record and resets the allocator.
    void RemoveAll();
    // Resets the allocator and takes every record's address out of the free
    // lists again; the bitmap and graph blocks are rebuilt from the records.
    void RebuildFreeLists();

    // A number that changes with every change of the lists (a record made,
    // renamed or released, the lists emptied or read); never the same for
    // two states of any table of the run. What is built from the lists may
    // be kept while it stays.
    uint64_t Revision() const { return m_revision; }

    // The allocator, read by the tests and the upgrade of older projects.
    CAddressFactory& GetFactory() { return m_factory; }
    const CAddressFactory& GetFactory() const { return m_factory; }

    // The project-file record: the allocator, then the six lists. A record
    // outside its kind's addresses is an archive error; on any error the
    // table is left empty.
    void Serialize(CArchive& ar) override;

private:
    QList<CAddress*>* list(VpKind kind);
    CAddress* find(const QList<CAddress*>& list, const QString& text, bool lower = false) const;
    int newFixed(VpKind kind, int type);
    int rename(VpKind kind, const QString& address, const QString& newName);
    int release(VpKind kind, const QString& text);
    void rebuildBlocks();
    void checkRecords(CArchive& ar, VpKind kind);
    int displayMode() const;
    void changed();

    CAddressFactory m_factory;
    QList<CAddress*> m_n32List;
    QList<CAddress*> m_n64List;
    QList<CAddress*> m_stringList;
    QList<CAddress*> m_bitmapList;
    QList<CAddress*> m_graphList;
    QList<CAddress*> m_n16List;
    const CProjectManager* m_pProject = nullptr;
    uint64_t m_revision = 0;
};

#pragma once
// The allocator of a project's VP addresses.
//
// The four fixed-step areas (strings, 32-bit, 64-bit and 16-bit numbers)
// each have a counter and an ascending free list; the bitmap and graph
// areas have a list of occupied blocks searched first-fit. Everything is
// stored in the project file, so a reopened project goes on with the same
// free addresses. The address table is its only user.
#include "fw/archive/CObject.h"
#include "project/CFreeAddressList.h"
#include "project/CQXMemoryAlloc.h"

#include <QList>

class CAddressFactory : public CObject {
    VQ_DECLARE_SERIAL(CAddressFactory)
public:
    // Allocator type codes of the fixed-step areas.
    enum Type { kString = 1, kNumber32 = 2, kNumber64 = 3, kNumber16 = 5 };
    // Sum of the block lengths an area may hold.
    static constexpr int kBlockAreaUnits = 0x20000;

    CAddressFactory();
    ~CAddressFactory() override;
    CAddressFactory(const CAddressFactory&) = delete;
    CAddressFactory& operator=(const CAddressFactory&) = delete;

    // The state of a new project: full free lists, counters past their
    // areas, no blocks.
    void Reset();

    // The smallest free address of the type's area; -1 when the area is
    // full or the type is unknown.
    int AllocAddress(int type);
    int AllocString();
    int AllocN32();
    int AllocN64();
    int AllocN16();

    // Gives an address back; one outside the area's release range, or of
    // another type, is ignored.
    void ReleaseAddress(int type, int address);
    void ReleaseString(int address);
    void ReleaseN32(int address);
    void ReleaseN64(int address);
    void ReleaseN16(int address);

    // Takes a given address out of the free list: 1 when it was free, else 0.
    int TakeAddress(int type, int address);
    int TakeString(int address);
    int TakeN32(int address);
    int TakeN64(int address);
    int TakeN16(int address);

    // A block of `length` address units, first fit; -1 when none fits or
    // the length is not positive.
    int AllocBitmapBlock(int length);
    int AllocGraphBlock(int length);
    // Removes the block that begins at start, if any.
    void FreeBitmapBlock(int start);
    void FreeGraphBlock(int start);
    // kBlockAreaUnits minus the lengths of the area's blocks.
    int GetFreeBitmapBytes() const;
    int GetFreeGraphBytes() const;

    // Enters a block that a VP already occupies (rebuilding the block lists
    // from the VP records of a file that did not store them): placed at its
    // ascending position; false, and nothing entered, when it does not lie
    // in the area or overlaps a block.
    bool PlaceBitmapBlock(int start, int length);
    bool PlaceGraphBlock(int start, int length);

    // The project-file record; loading replaces the whole state, and a
    // record that the archive refuses leaves the state of a new project.
    void Serialize(CArchive& ar) override;

    // State, read by the address table and the tests.
    const CFreeAddressList& FreeList(int type) const;
    int GetCounter(int type) const;
    int GetBitmapBase() const { return m_nBitmapBase; }
    int GetGraphBase() const { return m_nGraphBase; }
    const QList<CQXMemoryAlloc*>& GetBitmapBlocks() const { return m_bitmapBlocks; }
    const QList<CQXMemoryAlloc*>& GetGraphBlocks() const { return m_graphBlocks; }

private:
    CFreeAddressList* freeList(int type);
    int* counter(int type);
    int allocFixed(int type);
    void releaseFixed(int type, int address);
    int takeFixed(int type, int address);
    void serializeFreeList(CArchive& ar, int type);

    int m_nStringCounter;
    int m_nN16Counter;
    int m_nN32Counter;
    int m_nN64Counter;
    int m_nBitmapBase;
    int m_nGraphBase;
    CFreeAddressList m_stringFree;
    CFreeAddressList m_n32Free;
    CFreeAddressList m_n64Free;
    CFreeAddressList m_n16Free;
    QList<CQXMemoryAlloc*> m_graphBlocks;
    QList<CQXMemoryAlloc*> m_bitmapBlocks;
    // Sums of the block lengths of each list.
    qint64 m_nGraphUsed = 0;
    qint64 m_nBitmapUsed = 0;
};

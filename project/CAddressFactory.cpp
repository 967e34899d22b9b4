/*
 * Hands out and takes back numeric addresses from two sorts of area, and stores the bookkeeping
 * with the project. Fixed-step requests go through the kFixedAreas row for their type: the free
 * list is used first, and the counter only when that list is empty. Bitmap and graph requests
 * search a list of occupied blocks kept in ascending order, with a running sum of the lengths
 * beside it. Loading begins with Reset, so whatever an older file lacks keeps its new-project
 * value.
 */
#include "project/CAddressFactory.h"

#include "app/core/TextTable.h"

#include "fw/archive/CArchive.h"

#include <algorithm>
#include <climits>

VQ_IMPLEMENT_SERIAL(CAddressFactory, 0)

namespace {

// A fixed-step area. The counter hands out addresses from counterLow to
// counterHigh once the free list is empty; a reset fills the free list
// from fillFirst to fillLast and leaves the counter past it.
struct FixedArea {
    int type;
    int name; // its name among the output messages
    uint32_t step;
    uint32_t counterStart;
    uint32_t counterLow;
    uint32_t counterHigh;
    uint32_t fillFirst;
    uint32_t fillLast;
    uint32_t releaseFirst;
    uint32_t releaseLast;
};

// A variable-size area: blocks from `first`, no block ending past `limit`.
struct BlockArea {
    int name; // its name among the output messages
    int first;
    int limit;
};

// The 64-bit area is filled up to 0x3FFF8 but its counter and its release
// stop at 0x3DFF8: the top addresses come out of the free list last, and
// one given back stays unavailable until the next reset. Files rely on it.
// The string counter has the same lower bound as the other counters, so a
// damaged file cannot make it hand out the buffer address or below.
const FixedArea kFixedAreas[] = {
    {CAddressFactory::kString, OutputText::VpKindString, 128, 0x80, 0x80, 0x1FF80, 0x80, 0x1FF80, 0x80, 0x1FF80},
    {CAddressFactory::kNumber32, OutputText::VpKind32Bit, 4, 0x20000, 0x20000, 0x2FFBC, 0x20000, 0x2FFBC, 0x20000, 0x2FFBC},
    {CAddressFactory::kNumber64, OutputText::VpKind64Bit, 8, 0x30000, 0x30000, 0x3DFF8, 0x30000, 0x3FFF8, 0x30000, 0x3DFF8},
    {CAddressFactory::kNumber16, OutputText::VpKind16Bit, 2, 0x80000, 0x80000, 0x8FFFE, 0x80000, 0x8FFFE, 0x80000, 0x8FFFE},
};

// The limit is the highest value start + length may reach, so the last usable unit lies one below
// it. In an empty graph area the longest block is 0x6EFFF - 0x60000 = 61439 units, well under
// kBlockAreaUnits; the unit budget and the position limit are separate tests.
const BlockArea kBitmapArea{OutputText::VpKindBitmap, 0x40000, 0x5DFFE};
const BlockArea kGraphArea{OutputText::VpKindGraph, 0x60000, 0x6EFFF};

constexpr int kBitmapBase = 0x40000;
constexpr int kGraphBase = 0x60000;

// The mask keeps the low 32 bits, so a negative start from a file prints as eight digits, for
// example -1 as 0xFFFFFFFF, and not as sixteen.
QString hex6(qint64 v) { return QString::asprintf("0x%06llX", static_cast<unsigned long long>(v) & 0xFFFFFFFFull); }

// Null for a type without a row, such as 4; callers test it before they touch a free list or
// counter.
const FixedArea* fixedArea(int type)
{
    for (const FixedArea& a : kFixedAreas)
        if (a.type == type)
            return &a;
    return nullptr;
}

// First fit over blocks in ascending order: the candidate moves to the end of each block that it
// would run into. With blocks of 0x10 units at 0x60000 and 0x60020, a request for 0x10 moves to
// 0x60010, ends exactly at 0x60020 and is entered between the two.
int allocBlock(QList<CQXMemoryAlloc*>& blocks, qint64& used, const BlockArea& area, int length)
{
    // A block of no units would share its start with the next block.
    if (length <= 0 || length > CAddressFactory::kBlockAreaUnits - used)
        return -1;
    // Held in 64 bits so that adding a large length cannot overflow before the comparison.
    qint64 candidate = area.first;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const CQXMemoryAlloc* b = blocks[i];
        if (candidate == b->m_nStart || candidate + length > b->m_nStart) {
            candidate = static_cast<qint64>(b->m_nStart) + b->m_nLength;
            continue;
        }
        // Inserting at i keeps the list ascending, which the search depends on. No limit test is
        // needed here, because the gap ends at or before the start of a block already inside the
        // area.
        blocks.insert(i, new CQXMemoryAlloc(static_cast<int>(candidate), length));
        used += length;
        return static_cast<int>(candidate);
    }
    if (candidate + length > area.limit)
        return -1;
    blocks.append(new CQXMemoryAlloc(static_cast<int>(candidate), length));
    used += length;
    return static_cast<int>(candidate);
}

// Matches only the exact start of a block; an address in the middle of one changes nothing.
void freeBlock(QList<CQXMemoryAlloc*>& blocks, qint64& used, int start)
{
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks[i]->m_nStart != start)
            continue;
        // The length must leave the sum before the block is deleted, since it is read from the
        // block.
        used -= blocks[i]->m_nLength;
        delete blocks.takeAt(i);
        return;
    }
}

// Unlike allocBlock, this never moves the request: it takes exactly start to start + length or
// fails without changing the list or the sum.
bool placeBlock(QList<CQXMemoryAlloc*>& blocks, qint64& used, const BlockArea& area, int start, int length)
{
    const qint64 end = static_cast<qint64>(start) + length;
    if (length <= 0 || start < area.first || end > area.limit || length > CAddressFactory::kBlockAreaUnits - used)
        return false;
    // The list size stands for "no later block found yet", so a block beyond the others is
    // appended.
    qsizetype at = blocks.size();
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const CQXMemoryAlloc* b = blocks[i];
        const qint64 bEnd = static_cast<qint64>(b->m_nStart) + b->m_nLength;
        // Ends are exclusive, so neighbours may touch: with a block of 0x100 units at 0x40000, a
        // start of 0x40100 is accepted and 0x400FF is refused.
        if (start < bEnd && b->m_nStart < end)
            return false;
        if (at == blocks.size() && b->m_nStart >= end)
            at = i;
    }
    blocks.insert(at, new CQXMemoryAlloc(start, length));
    used += length;
    return true;
}

// The list owns its blocks through plain pointers, so they are deleted before the list is emptied,
// and the sum goes back to zero with them.
void clearBlocks(QList<CQXMemoryAlloc*>& blocks, qint64& used)
{
    qDeleteAll(blocks);
    blocks.clear();
    used = 0;
}

// Only the blocks are stored; the sum of lengths is worked out again after loading, so it has to
// match the list just read.
void serializeBlocks(CArchive& ar, QList<CQXMemoryAlloc*>& blocks, qint64& used, const BlockArea& area)
{
    SerializeObjectList(ar, blocks);
    if (ar.IsStoring())
        return;
    used = 0;
    for (const CQXMemoryAlloc* b : blocks) {
        const qint64 end = static_cast<qint64>(b->m_nStart) + b->m_nLength;
        // The archive must still be ok for an error to be set, so a later bad block does not
        // replace the first message.
        if (ar.IsOk() && (b->m_nStart < area.first || b->m_nLength < 0 || end > area.limit)) {
            ar.SetError(OutputTextOf(OutputText::AddressBlockOutsideArea,
                                     {UiTexts().Output(area.name), hex6(b->m_nStart), QString::number(b->m_nLength),
                                      hex6(area.first), hex6(area.limit)}));
        }
        used += b->m_nLength;
    }
}

} // namespace

// The row numbers tie each free list to its place in kFixedAreas: string, 32-bit, 64-bit, 16-bit.
// Reordering the table without changing these would give the lists the wrong ranges. The counters
// have no initial values until Reset sets them.
CAddressFactory::CAddressFactory()
    : m_stringFree(kFixedAreas[0].fillFirst, kFixedAreas[0].fillLast),
      m_n32Free(kFixedAreas[1].fillFirst, kFixedAreas[1].fillLast),
      m_n64Free(kFixedAreas[2].fillFirst, kFixedAreas[2].fillLast),
      m_n16Free(kFixedAreas[3].fillFirst, kFixedAreas[3].fillLast)
{
    Reset();
}

CAddressFactory::~CAddressFactory()
{
    clearBlocks(m_graphBlocks, m_nGraphUsed);
    clearBlocks(m_bitmapBlocks, m_nBitmapUsed);
}


CFreeAddressList* CAddressFactory::freeList(int type)
{
    switch (type) {
    case kString: return &m_stringFree;
    case kNumber32: return &m_n32Free;
    case kNumber64: return &m_n64Free;
    case kNumber16: return &m_n16Free;
    default: return nullptr;
    }
}

// An unknown type gets the string list here because a reference cannot be null, while the private
// freeList answers null.
const CFreeAddressList& CAddressFactory::FreeList(int type) const
{
    switch (type) {
    case kNumber32: return m_n32Free;
    case kNumber64: return m_n64Free;
    case kNumber16: return m_n16Free;
    default: return m_stringFree;
    }
}

int* CAddressFactory::counter(int type)
{
    switch (type) {
    case kString: return &m_nStringCounter;
    case kNumber32: return &m_nN32Counter;
    case kNumber64: return &m_nN64Counter;
    case kNumber16: return &m_nN16Counter;
    default: return nullptr;
    }
}

int CAddressFactory::GetCounter(int type) const
{
    switch (type) {
    case kString: return m_nStringCounter;
    case kNumber32: return m_nN32Counter;
    case kNumber64: return m_nN64Counter;
    case kNumber16: return m_nN16Counter;
    default: return -1;
    }
}

// Leaves each counter beyond counterHigh, so a new project allocates from the free lists alone.
void CAddressFactory::Reset()
{
    for (const FixedArea& a : kFixedAreas) {
        // The counter walks through the area while the list is filled and
        // ends past it.
        CFreeAddressList* list = freeList(a.type);
        uint32_t c = a.counterStart;
        // When the list's range matches the area it is filled in one call, and the counter's end
        // value is computed instead of stepped. For strings, (0x1FF80 - 0x80) / 0x80 + 1 = 1023
        // steps, which takes the counter from 0x80 to 0x20000. The other branch reaches the same
        // value by inserting one address at a time.
        if (c == list->First() && a.fillLast == list->Last()) {
            list->FillEvery(a.step);
            c += ((a.fillLast - c) / a.step + 1) * a.step;
        } else {
            list->Clear();
            for (; c <= a.fillLast; c += a.step)
                list->Insert(c);
        }
        *counter(a.type) = static_cast<int>(c);
    }
    // The block functions search from the area constants, not from these two values, which are
    // kept for the file record and the getters.
    m_nBitmapBase = kBitmapBase;
    m_nGraphBase = kGraphBase;
    clearBlocks(m_graphBlocks, m_nGraphUsed);
    clearBlocks(m_bitmapBlocks, m_nBitmapUsed);
}

// The counter matters only after loading a file whose counter still lies inside the area. With an
// empty 32-bit free list and a counter of 0x20010, the calls return 0x20010, then 0x20014.
int CAddressFactory::allocFixed(int type)
{
    const FixedArea* area = fixedArea(type);
    if (!area)
        return -1;
    CFreeAddressList* list = freeList(type);
    // The result is 64 bits wide so that a negative value can mean an empty list without colliding
    // with an address.
    const int64_t first = list->TakeFirst();
    if (first >= 0)
        return static_cast<int>(first);
    int& c = *counter(type);
    // The lower bound matters too, because the counter may come straight from a file; neither case
    // moves the counter.
    if (c < static_cast<int>(area->counterLow) || c > static_cast<int>(area->counterHigh))
        return -1;
    const int address = c;
    c += static_cast<int>(area->step);
    return address;
}

// The release range can be narrower than the fill range: 0x3E000 can be allocated from the 64-bit
// list, but giving it back does nothing. For strings, address 0 lies below 0x80 and never enters
// the list.
void CAddressFactory::releaseFixed(int type, int address)
{
    const FixedArea* area = fixedArea(type);
    if (!area || address < static_cast<int>(area->releaseFirst) || address > static_cast<int>(area->releaseLast))
        return;
    freeList(type)->Insert(static_cast<uint32_t>(address));
}

int CAddressFactory::takeFixed(int type, int address)
{
    CFreeAddressList* list = freeList(type);
    // Negative addresses are stopped before the cast, which would turn -1 into 0xFFFFFFFF.
    if (!list || address < 0)
        return 0;
    return list->Remove(static_cast<uint32_t>(address)) ? 1 : 0;
}

int CAddressFactory::AllocAddress(int type) { return allocFixed(type); }
int CAddressFactory::AllocString() { return allocFixed(kString); }
int CAddressFactory::AllocN32() { return allocFixed(kNumber32); }
int CAddressFactory::AllocN64() { return allocFixed(kNumber64); }
int CAddressFactory::AllocN16() { return allocFixed(kNumber16); }

void CAddressFactory::ReleaseAddress(int type, int address) { releaseFixed(type, address); }
void CAddressFactory::ReleaseString(int address) { releaseFixed(kString, address); }
void CAddressFactory::ReleaseN32(int address) { releaseFixed(kNumber32, address); }
void CAddressFactory::ReleaseN64(int address) { releaseFixed(kNumber64, address); }
void CAddressFactory::ReleaseN16(int address) { releaseFixed(kNumber16, address); }

int CAddressFactory::TakeAddress(int type, int address) { return takeFixed(type, address); }
int CAddressFactory::TakeString(int address) { return takeFixed(kString, address); }
int CAddressFactory::TakeN32(int address) { return takeFixed(kNumber32, address); }
int CAddressFactory::TakeN64(int address) { return takeFixed(kNumber64, address); }
int CAddressFactory::TakeN16(int address) { return takeFixed(kNumber16, address); }





int CAddressFactory::AllocBitmapBlock(int length) { return allocBlock(m_bitmapBlocks, m_nBitmapUsed, kBitmapArea, length); }
int CAddressFactory::AllocGraphBlock(int length) { return allocBlock(m_graphBlocks, m_nGraphUsed, kGraphArea, length); }
void CAddressFactory::FreeBitmapBlock(int start) { freeBlock(m_bitmapBlocks, m_nBitmapUsed, start); }
void CAddressFactory::FreeGraphBlock(int start) { freeBlock(m_graphBlocks, m_nGraphUsed, start); }

bool CAddressFactory::PlaceBitmapBlock(int start, int length)
{
    return placeBlock(m_bitmapBlocks, m_nBitmapUsed, kBitmapArea, start, length);
}

bool CAddressFactory::PlaceGraphBlock(int start, int length)
{
    return placeBlock(m_graphBlocks, m_nGraphUsed, kGraphArea, start, length);
}

// The sum of the lengths can exceed the area only in a damaged file; the
// answer then stays a valid int and refuses every further block.
int CAddressFactory::GetFreeBitmapBytes() const
{
    return static_cast<int>(std::max<qint64>(kBlockAreaUnits - m_nBitmapUsed, INT_MIN));
}

int CAddressFactory::GetFreeGraphBytes() const
{
    return static_cast<int>(std::max<qint64>(kBlockAreaUnits - m_nGraphUsed, INT_MIN));
}

void CAddressFactory::serializeFreeList(CArchive& ar, int type)
{
    CFreeAddressList* list = freeList(type);
    QList<quint32> values;
    if (ar.IsStoring()) {
        values = list->ToList();
        SerializeDWordArray(ar, values);
        return;
    }
    SerializeDWordArray(ar, values);
    // After a failed read the values are not assigned; Serialize sees the same error and resets
    // the whole state.
    if (ar.HasError())
        return;
    if (!list->Assign(values)) {
        const FixedArea* area = fixedArea(type);
        // Looks for the first value outside the fill range, so that the message can name one
        // address and the bounds it broke.
        for (quint32 v : values) {
            if (v >= area->fillFirst && v <= area->fillLast)
                continue;
            ar.SetError(OutputTextOf(OutputText::FreeAddressOutsideArea, {UiTexts().Output(area->name), hex6(v),
                                                                           hex6(area->fillFirst), hex6(area->fillLast)}));
            break;
        }
    }
}


// The order of the exchanges is the file format, so a new field needs its own version gate and
// cannot simply be put between the others.
void CAddressFactory::Serialize(CArchive& ar)
{
    // Must come before the first read: a file below version 300 then keeps a full 16-bit list, and
    // one below 316 keeps empty block lists, which the address table fills from its records.
    if (ar.IsLoading())
        Reset();
    const int version = ar.GetVersion();
    // Files are always written whole; the gates hold for reading only.
    const bool all = ar.IsStoring();
    ar.Exchange(m_nStringCounter);
    ar.Exchange(m_nN32Counter);
    ar.Exchange(m_nN64Counter);
    ar.Exchange(m_nBitmapBase);
    ar.Exchange(m_nGraphBase);
    if (all || version >= 300) {
        ar.Exchange(m_nN16Counter);
        serializeFreeList(ar, kNumber16);
    }
    serializeFreeList(ar, kString);
    serializeFreeList(ar, kNumber32);
    serializeFreeList(ar, kNumber64);
    if (all || version >= 316) {
        serializeBlocks(ar, m_graphBlocks, m_nGraphUsed, kGraphArea);
        serializeBlocks(ar, m_bitmapBlocks, m_nBitmapUsed, kBitmapArea);
    }
    // Part of the state may have been replaced before the error, so the counters, free lists and
    // blocks go back together.
    if (ar.IsLoading() && ar.HasError())
        Reset();
}

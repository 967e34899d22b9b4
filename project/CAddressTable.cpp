/*
 * Keeps the project's address records in one list per kind and keeps those lists in step with the
 * allocator in m_factory. New addresses come from the factory and get a record whose name starts
 * with the address in hex; lookups, renames and releases compare just those first eight
 * characters. Changes to the records give the table a new revision number. Loading reads the
 * factory first and then the lists, checks the records against the address range of their kind,
 * and empties the table if the archive fails.
 */
#include "project/CAddressTable.h"

#include "app/core/TextTable.h"
#include "fw/archive/CArchive.h"
#include "fw/text/StrToL.h"
#include "project/CProjectManager.h"

#include <limits>

VQ_IMPLEMENT_SERIAL(CAddressTable, 0)

namespace {

constexpr int kBufferAddress = CAddressTable::kBufferAddress;
constexpr int kTimerBase = CAddressTable::kTimerBase;
constexpr int kTimerCount = CAddressTable::kTimerCount;

QString kindName(VpKind kind)
{
    switch (kind) {
    case VpKind::String: return UiTexts().Output(OutputText::VpKindString);
    case VpKind::Number32: return UiTexts().Output(OutputText::VpKind32Bit);
    case VpKind::Number64: return UiTexts().Output(OutputText::VpKind64Bit);
    case VpKind::Number16: return UiTexts().Output(OutputText::VpKind16Bit);
    case VpKind::Bitmap: return UiTexts().Output(OutputText::VpKindBitmap);
    case VpKind::Graph: return UiTexts().Output(OutputText::VpKindGraph);
    }
    return {};
}

// Address units of a bitmap: ceil(width / 8) rows of bytes, times height;
// -1 when that is no positive int.
qint64 bitmapUnits(qint64 width, qint64 height)
{
    // A started byte counts as a whole one: a bitmap 20 wide and 10 high takes (2 + 1) * 10 = 30
    // units. The 64-bit product cannot overflow for a 32-bit width and height, so the range test
    // below sees the true value.
    const qint64 units = (width / 8 + (width % 8 ? 1 : 0)) * height;
    return units > 0 && units <= std::numeric_limits<int>::max() ? units : -1;
}

} // namespace

// The lists are still empty here; the call is made for the factory reset and the first revision
// number.
CAddressTable::CAddressTable() { RemoveAll(); }

CAddressTable::~CAddressTable() { RemoveAll(); }

int CAddressTable::displayMode() const { return m_pProject ? m_pProject->g_VpDisplayMode : kVpDisplayHex; }

void CAddressTable::changed()
{
    // One counter for every table, so that two tables never share a number.
    static uint64_t revisions = 0;
    m_revision = ++revisions;
}

QList<CAddress*>* CAddressTable::list(VpKind kind)
{
    switch (kind) {
    case VpKind::String: return &m_stringList;
    case VpKind::Number32: return &m_n32List;
    case VpKind::Number64: return &m_n64List;
    case VpKind::Number16: return &m_n16List;
    case VpKind::Bitmap: return &m_bitmapList;
    case VpKind::Graph: return &m_graphList;
    }
    return &m_stringList;
}

// Only the first eight characters count, "0x" and six digits, so "0x020004_speed" finds a record
// named "0x020004". The comparison is case-sensitive, and `lower` changes the searched text only,
// never the record's name. The first match wins.
CAddress* CAddressTable::find(const QList<CAddress*>& records, const QString& text, bool lower) const
{
    // An empty key would otherwise match a record with an empty name.
    if (text.isEmpty())
        return nullptr;
    const QString key = lower ? text.left(8).toLower() : text.left(8);
    // GetName returns a temporary string, so the view of it must be used within the same
    // expression and not kept.
    for (CAddress* r : records)
        if (QStringView(r->GetName()).left(8) == key)
            return r;
    return nullptr;
}

// The address is taken before the record is made; when the area is full, the lists and the
// revision stay as they were.
int CAddressTable::newFixed(VpKind kind, int type)
{
    const int address = m_factory.AllocAddress(type);
    if (address < 0)
        return -1;
    list(kind)->append(new CAddress(address, VpHexText(static_cast<uint32_t>(address))));
    changed();
    return address;
}

int CAddressTable::NewN16() { return newFixed(VpKind::Number16, CAddressFactory::kNumber16); }
int CAddressTable::NewN32() { return newFixed(VpKind::Number32, CAddressFactory::kNumber32); }
int CAddressTable::NewN64() { return newFixed(VpKind::Number64, CAddressFactory::kNumber64); }
int CAddressTable::NewString() { return newFixed(VpKind::String, CAddressFactory::kString); }

int CAddressTable::NewArray(int length)
{
    const int start = m_factory.AllocGraphBlock(length);
    if (start < 0)
        return -1;
    // The lower-case %x is needed: graph lookups turn the searched text to lower case, so an
    // upper-case digit in the stored prefix would never match. Sixteen units at 0x60000 give
    // "0x060000_(array=16)".
    const QString name = QString::asprintf("0x%06x_(array=%d)", static_cast<unsigned>(start), length);
    // The length is kept as the first parameter, from which rebuildBlocks can enter the block
    // again.
    m_graphList.append(new CAddress(start, name, length, 0));
    changed();
    return start;
}

// The block is measured in units, but the record keeps width and height, from which rebuildBlocks
// computes the same size. A 20 x 10 bitmap at 0x40000 is named "0x040000_(20x10)" and occupies 30
// units.
int CAddressTable::NewBitmap(unsigned width, int height)
{
    const qint64 units = bitmapUnits(width, height);
    if (units < 0)
        return -1;
    const int start = m_factory.AllocBitmapBlock(static_cast<int>(units));
    if (start < 0)
        return -1;
    const QString name = QString::asprintf("0x%06X_(%ux%d)", static_cast<unsigned>(start), width, height);
    m_bitmapList.append(new CAddress(start, name, static_cast<int>(width), height));
    changed();
    return start;
}

// Adds the buffer record and then the timers, without asking the factory for their addresses.
// Nothing checks for records already there, so a second call would enter them twice; RemoveAll
// drops them, and they must then be added again.
int CAddressTable::AddBufferVp()
{
    m_stringList.append(new CAddress(kBufferAddress, QStringLiteral("0x000000-BUFF")));
    changed();
    return AddTimerVps();
}

int CAddressTable::AddTimerVps()
{
    for (int n = 0; n < kTimerCount; ++n) {
        // Timers are 32-bit values, so each stands four bytes after the one before.
        const int address = kTimerBase + 4 * n;
        m_n32List.append(new CAddress(address, QString::asprintf("0x%06X_Timer%d", address, n)));
    }
    changed();
    return 1;
}

// Touches the free list only. The matching record is entered separately with AddVpRecord, which in
// turn leaves the factory alone.
int CAddressTable::ReserveAddress(int type, int address) { return m_factory.TakeAddress(type, address); }

int CAddressTable::AddVpRecord(int type, int address)
{
    // An address of -1 means none was allocated; it counts as success, as does a type without a
    // list here, so the result does not tell whether a record was added.
    if (address == -1)
        return 1;
    QList<CAddress*>* target = nullptr;
    switch (type) {
    case CAddressFactory::kString: target = &m_stringList; break;
    case CAddressFactory::kNumber32: target = &m_n32List; break;
    case CAddressFactory::kNumber64: target = &m_n64List; break;
    case CAddressFactory::kNumber16: target = &m_n16List; break;
    default: return 1;
    }
    target->append(new CAddress(address, VpHexText(static_cast<uint32_t>(address))));
    changed();
    return 1;
}

CAddress* CAddressTable::FindN16(const QString& text) const { return find(m_n16List, text); }
CAddress* CAddressTable::FindN32(const QString& text) const { return find(m_n32List, text); }
CAddress* CAddressTable::FindN64(const QString& text) const { return find(m_n64List, text); }
CAddress* CAddressTable::FindString(const QString& text) const { return find(m_stringList, text); }
CAddress* CAddressTable::FindBitmap(const QString& text) const { return find(m_bitmapList, text); }
CAddress* CAddressTable::FindArray(const QString& text) const { return find(m_graphList, text, true); }

const CAddress* CAddressTable::SystemRegisterMarker()
{
    static const CAddress marker;
    return &marker;
}

// The hex form decides the kind first, so just one list is searched; a record stored in another
// kind's list would not be found.
const CAddress* CAddressTable::FindAddress(const QString& text) const
{
    VpKind kind;
    if (!VpKindOfHexForm(text, &kind))
        return IsSystemRegisterName(text) ? SystemRegisterMarker() : nullptr;
    switch (kind) {
    case VpKind::String: return FindString(text);
    case VpKind::Number32: return FindN32(text);
    case VpKind::Number64: return FindN64(text);
    case VpKind::Number16: return FindN16(text);
    case VpKind::Bitmap: return FindBitmap(text);
    case VpKind::Graph: return FindArray(text);
    }
    return nullptr;
}

QString CAddressTable::GetVpName(const QString& text) const
{
    const CAddress* r = FindAddress(text);
    // The marker has an empty name, so for a system register, as for an unknown address, the text
    // comes back as given.
    if (!r || r == SystemRegisterMarker())
        return text;
    return r->GetName();
}

// Outside area mode the new name is stored as it is, so it must begin with the record's hex
// address, in lower case for a graph; otherwise later lookups miss the record.
int CAddressTable::rename(VpKind kind, const QString& address, const QString& newName)
{
    QString addressText = address;
    QString name = newName;
    if (displayMode() == kVpDisplayArea) {
        // Both texts begin with the area form: the record keeps the hex form.
        const long long n = StrToL(QStringView(address).mid(2, 6), 16);
        // The six digits after "0x" are an area number and not an address. They are converted
        // first, and the new name's own eight-character prefix is replaced by the resulting hex
        // form, keeping only its suffix.
        addressText = VpHexText(VpAreaNumberToAddress(kind, n), kind == VpKind::Graph);
        name = addressText + newName.mid(8);
    }
    CAddress* r = find(*list(kind), addressText, kind == VpKind::Graph);
    if (!r)
        return 0;
    r->SetName(name);
    changed();
    return 1;
}

int CAddressTable::RenameN16(const QString& a, const QString& n) { return rename(VpKind::Number16, a, n); }
int CAddressTable::RenameN32(const QString& a, const QString& n) { return rename(VpKind::Number32, a, n); }
int CAddressTable::RenameN64(const QString& a, const QString& n) { return rename(VpKind::Number64, a, n); }
int CAddressTable::RenameString(const QString& a, const QString& n) { return rename(VpKind::String, a, n); }
int CAddressTable::RenameBitmap(const QString& a, const QString& n) { return rename(VpKind::Bitmap, a, n); }
int CAddressTable::RenameArray(const QString& a, const QString& n) { return rename(VpKind::Graph, a, n); }

// Drops the record and gives its room back to the factory. The record goes even when the factory
// ignores the address for lying outside its release range. Pointers to it from the Find methods
// are invalid afterwards.
int CAddressTable::release(VpKind kind, const QString& text)
{
    QList<CAddress*>* records = list(kind);
    CAddress* r = find(*records, text, kind == VpKind::Graph);
    if (!r)
        return 0;
    records->removeOne(r);
    // Read before the record is deleted below.
    const int address = r->GetAddress();
    switch (kind) {
    case VpKind::String: m_factory.ReleaseString(address); break;
    case VpKind::Number32: m_factory.ReleaseN32(address); break;
    case VpKind::Number64: m_factory.ReleaseN64(address); break;
    case VpKind::Number16: m_factory.ReleaseN16(address); break;
    case VpKind::Bitmap: m_factory.FreeBitmapBlock(address); break;
    case VpKind::Graph: m_factory.FreeGraphBlock(address); break;
    }
    delete r;
    changed();
    return 1;
}

int CAddressTable::ReleaseN16(const QString& text) { return release(VpKind::Number16, text); }
int CAddressTable::ReleaseN32(const QString& text) { return release(VpKind::Number32, text); }
int CAddressTable::ReleaseN64(const QString& text) { return release(VpKind::Number64, text); }
int CAddressTable::ReleaseString(const QString& text) { return release(VpKind::String, text); }
int CAddressTable::ReleaseBitmap(const QString& text) { return release(VpKind::Bitmap, text); }
int CAddressTable::ReleaseArray(const QString& text) { return release(VpKind::Graph, text); }

// Deletes the records and resets the allocator together; clearing only one would leave addresses
// taken without a record or records on free addresses.
void CAddressTable::RemoveAll()
{
    for (QList<CAddress*>* l : {&m_n32List, &m_n64List, &m_stringList, &m_bitmapList, &m_graphList, &m_n16List}) {
        qDeleteAll(*l);
        l->clear();
    }
    m_factory.Reset();
    changed();
}

// Blocks of VPs that a file holds without the allocator's block lists:
// entered again so that new bitmaps and graphs do not overlap them.
void CAddressTable::rebuildBlocks()
{
    // Expects empty block lists, since a block already entered would make its own record count as
    // an overlap. Sizes are computed as in NewBitmap, and a record without a valid size is passed
    // over.
    for (const CAddress* r : m_bitmapList) {
        const qint64 units = bitmapUnits(r->GetParam1(), r->GetParam2());
        if (units > 0)
            m_factory.PlaceBitmapBlock(r->GetAddress(), static_cast<int>(units));
    }
    for (const CAddress* r : m_graphList)
        m_factory.PlaceGraphBlock(r->GetAddress(), r->GetParam1());
}

// Starts with every address free and takes out those that the records hold. A record whose address
// is not in the free list, such as a duplicate, changes nothing.
void CAddressTable::RebuildFreeLists()
{
    m_factory.Reset();
    for (const CAddress* r : m_n16List)
        m_factory.TakeAddress(CAddressFactory::kNumber16, r->GetAddress());
    for (const CAddress* r : m_n32List)
        m_factory.TakeAddress(CAddressFactory::kNumber32, r->GetAddress());
    for (const CAddress* r : m_n64List)
        m_factory.TakeAddress(CAddressFactory::kNumber64, r->GetAddress());
    for (const CAddress* r : m_stringList)
        m_factory.TakeAddress(CAddressFactory::kString, r->GetAddress());
    rebuildBlocks();
}

// A stored record outside the addresses whose hex form chooses its kind's
// list in FindAddress could never be found again.
void CAddressTable::checkRecords(CArchive& ar, VpKind kind)
{
    if (ar.HasError())
        return;
    uint32_t first = 0, last = 0;
    VpKindAddresses(kind, &first, &last);
    for (const CAddress* r : *list(kind)) {
        // As an unsigned value a negative address becomes very large, for example -1 becomes
        // 0xFFFFFFFF.
        const auto address = static_cast<uint32_t>(r->GetAddress());
        if (address >= first && address <= last)
            continue;
        // The name comes from the file and may be of any length, so the message takes at most 64
        // characters. Checking stops at the first bad record.
        ar.SetError(OutputTextOf(OutputText::VpOutsideAddresses, {kindName(kind), r->GetName().left(64),
                                                                VpHexText(address), VpHexText(first), VpHexText(last)}));
        return;
    }
}

void CAddressTable::Serialize(CArchive& ar)
{
    // The old records must be deleted first, as the lists are about to be read anew.
    if (ar.IsLoading())
        RemoveAll();
    // Written whole; the gates hold for reading.
    const bool all = ar.IsStoring();
    const int version = ar.GetVersion();
    // The factory's record comes first in the file, and the lists follow in the order of the array
    // below; both orders are part of the format.
    m_factory.Serialize(ar);
    const struct {
        VpKind kind;
        bool present;
    } items[] = {
        {VpKind::Number32, true}, {VpKind::Number64, true}, {VpKind::String, true},
        {VpKind::Bitmap, true},   {VpKind::Graph, true},    {VpKind::Number16, all || version >= 300},
    };
    for (const auto& item : items) {
        if (!item.present)
            continue;
        SerializeObjectList(ar, *list(item.kind));
        if (ar.IsLoading())
            checkRecords(ar, item.kind);
    }
    if (ar.IsStoring())
        return;
    // A failed load leaves an empty table with a reset factory, not a mixture of lists read and
    // lists missing. RemoveAll also sets the new revision.
    if (ar.HasError()) {
        RemoveAll();
        return;
    }
    // This is the same version at which the factory begins to read its block lists. For newer
    // files the blocks are already there, so entering them again would be refused as overlaps.
    if (version < 316)
        rebuildBlocks();
    changed();
}

/*
 * Keeps the lists of a script: its map objects, its logic objects, and the project's VPs and
 * pages, each with a full list and a list of those still free. LoadScript empties everything,
 * fills the VP and page lists from the project and then reads the script. A VP belongs to a map
 * object by identifier: adding the object takes the free entry with its identifier, removing it
 * gives an entry with the same identifier back. Pages move between the free and the used list in
 * the same spirit.
 */
#include "script/CScriptModel.h"

#include "script/ScriptCodes.h"

#include <QSet>

#include <algorithm>

namespace {

_tScriptMapObj vpEntry(uint8_t type, uint32_t address)
{
    _tScriptMapObj e;
    e.type = type;
    e.vpaddr = address;
    e.vplen = 1;
    return e;
}

// Every mode other than kByVpAddress reads the Modbus address, so callers must reject unknown
// modes first.
uint32_t keyOf(const _tScriptMapObj& e, int mode) { return mode == CScriptModel::kByVpAddress ? e.vpaddr : e.mbaddr; }

// Where a record goes: at the end for -1, else right behind the record of
// that identifier; -1 when none has it.
template <class List>
qsizetype insertPosition(const List& list, int64_t afterId)
{
    // The parameter is 64 bits wide, so -1 cannot be mistaken for a 32-bit identifier.
    if (afterId == -1)
        return list.size();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id == afterId)
            return i + 1;
    return -1;
}

template <class List, class Less>
auto lowestOf(const List& list, Less less) -> std::optional<typename List::value_type>
{
    if (list.isEmpty())
        return std::nullopt;
    // The comparison is strict, so the first of several equal records wins.
    auto best = list.cbegin();
    for (auto it = list.cbegin() + 1; it != list.cend(); ++it)
        if (less(*it, *best))
            best = it;
    return *best;
}

} // namespace

// ---- Lifecycle ----

void CScriptModel::ResetScript()
{
    m_mapObjects.clear();
    m_freeVps.clear();
    m_allVps.clear();
    m_usedPages.clear();
    m_freePages.clear();
    m_allPages.clear();
    m_logicObjects.clear();
    // Numbering starts over, so an identifier kept from before a reset may later name a different
    // record.
    m_nextMapId = kScriptFirstId;
    m_nextLogicId = kScriptFirstId;
}

void CScriptModel::LoadProjectVps(const ScriptProjectData& project)
{
    // The position in this array becomes the entry's type, 0 for n16 up to 3 for arrays; a changed
    // order would change the types.
    const QList<uint32_t>* lists[] = {&project.n16, &project.n32, &project.n64, &project.arrays};
    for (uint8_t type = 0; type < 4; ++type)
        for (const uint32_t address : *lists[type]) {
            m_allVps.append(vpEntry(type, address));
            m_freeVps.append(vpEntry(type, address));
        }
    // Both lists were filled alike and are sorted stably by the same key, so numbering them
    // separately gives a VP the same identifier in each. With n16 holding 0x20 and 0x10 and n32
    // holding 0x10, the order is n16 0x10, n32 0x10, n16 0x20. The lists must be empty on entry,
    // as they are after ResetScript.
    const auto byAddress = [](const _tScriptMapObj& a, const _tScriptMapObj& b) { return a.vpaddr < b.vpaddr; };
    std::stable_sort(m_allVps.begin(), m_allVps.end(), byAddress);
    std::stable_sort(m_freeVps.begin(), m_freeVps.end(), byAddress);
    uint32_t id = kScriptFirstId;
    for (_tScriptMapObj& e : m_allVps)
        e.id = id++;
    id = kScriptFirstId;
    for (_tScriptMapObj& e : m_freeVps)
        e.id = id++;
    // The next number follows the last one given: after three VPs it is kScriptFirstId + 3.
    m_nextMapId = kScriptFirstId + static_cast<uint32_t>(m_allVps.size());
}

void CScriptModel::LoadProjectPages(const ScriptProjectData& project)
{
    for (const int page : project.pages) {
        _tScriptLgcObj entry;
        // Pages are held in 16 signed bits, so 40000 is stored as -25536. The page lookups compare
        // both sides as uint16_t, which makes the two equal again.
        entry.page = static_cast<int16_t>(page);
        m_allPages.append(entry);
        m_freePages.append(entry);
    }
}

bool CScriptModel::LoadScript(const QString& path, const ScriptProjectData& project, ScriptReadReport* report)
{
    m_bModified = 0;
    // The reset has to come first, because the two project loaders append to the lists. If reading
    // the script fails, the project's entries stay loaded.
    ResetScript();
    LoadProjectVps(project);
    LoadProjectPages(project);
    return ReadScriptXml(path, report);
}

// ---- List operations ----

bool CScriptModel::TakeEntryById(QList<_tScriptMapObj>& list, uint32_t id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id == id) {
            list.removeAt(i);
            return true;
        }
    return false;
}

bool CScriptModel::AddMapObject(int64_t afterId, const _tScriptMapObj& record)
{
    const qsizetype at = insertPosition(m_mapObjects, afterId);
    // The position is checked before the free entry is taken, so an unknown `afterId` leaves both
    // lists unchanged.
    if (at < 0 || !TakeEntryById(m_freeVps, record.id))
        return false;
    m_mapObjects.insert(at, record);
    return true;
}

qsizetype CScriptModel::AddMapObjects(const QList<_tScriptMapObj>& records)
{
    // Does the work of repeated AddMapObject calls at the end of the list, but looks identifiers
    // up in a set and filters the free list once instead of searching it for each record.
    QSet<uint32_t> free;
    free.reserve(m_freeVps.size());
    for (const _tScriptMapObj& e : m_freeVps)
        free.insert(e.id);
    QSet<uint32_t> taken;
    const qsizetype before = m_mapObjects.size();
    m_mapObjects.reserve(before + records.size());
    // Removing the identifier from the set as it is used refuses a repeat: records 5, 5 and 9,
    // with 5 and 9 free, add two objects and return 2. Refused records are skipped without
    // stopping the rest.
    for (const _tScriptMapObj& r : records)
        if (free.remove(r.id)) {
            taken.insert(r.id);
            m_mapObjects.append(r);
        }
    if (!taken.isEmpty())
        m_freeVps.removeIf([&taken](const _tScriptMapObj& e) { return taken.contains(e.id); });
    return m_mapObjects.size() - before;
}

bool CScriptModel::RemoveMapObject(uint32_t id)
{
    for (qsizetype i = 0; i < m_mapObjects.size(); ++i)
        if (m_mapObjects[i].id == id) {
            // Back to a fresh entry of its VP: a later map object made from
            // it starts from nothing of this one.
            const _tScriptMapObj o = m_mapObjects.takeAt(i);
            _tScriptMapObj entry = vpEntry(o.type, o.vpaddr);
            entry.id = o.id;
            // The identifier is kept so that AddMapObject can find the entry again. It goes to the
            // end, so the free list is no longer in address order after a removal.
            m_freeVps.append(entry);
            return true;
        }
    return false;
}

bool CScriptModel::AddLogicObject(int64_t afterId, _tScriptLgcObj& record)
{
    const qsizetype at = insertPosition(m_logicObjects, afterId);
    if (at < 0)
        return false;
    // The number is also written into the caller's record, which is how the caller learns it. A
    // refused position uses up no number.
    record.id = m_nextLogicId++;
    m_logicObjects.insert(at, record);
    return true;
}

bool CScriptModel::RemoveLogicObject(uint32_t id)
{
    for (qsizetype i = 0; i < m_logicObjects.size(); ++i)
        if (m_logicObjects[i].id == id) {
            m_logicObjects.removeAt(i);
            return true;
        }
    return false;
}

namespace {

// Moves the whole record, so its other fields survive the change of list. The target list is in
// order of moving, not of page number.
bool movePage(QList<_tScriptLgcObj>& from, QList<_tScriptLgcObj>& to, int page)
{
    for (qsizetype i = 0; i < from.size(); ++i)
        if (uint16_t(from[i].page) == uint16_t(page)) {
            to.append(from.takeAt(i));
            return true;
        }
    return false;
}

} // namespace

// False when the page is not in the free list, which includes a page already in use.
bool CScriptModel::UsePage(int page) { return movePage(m_freePages, m_usedPages, page); }

bool CScriptModel::ReleasePage(int page) { return movePage(m_usedPages, m_freePages, page); }

void CScriptModel::MapPagesIn(PageLists lists, const PageMap& map)
{
    for (QList<_tScriptLgcObj>* list : {&lists.allPages, &lists.usedPages, &lists.freePages, &lists.logicObjects}) {
        // Records without a new page are removed first, since the loop below dereferences the
        // map's answer unchecked. The map is asked twice for a surviving record and must answer
        // alike both times. The global section is left out of both steps.
        list->removeIf([&map](const _tScriptLgcObj& o) { return o.page != kScriptGlobalSection && !map(o.page); });
        for (_tScriptLgcObj& o : *list)
            if (o.page != kScriptGlobalSection)
                o.page = static_cast<int16_t>(*map(o.page));
    }
}

CScriptModel::PageMap CScriptModel::Renumbering(int from, int to)
{
    // The record that held `to` is dropped, so the renumbered page does not meet a second one of
    // that number: from 3 to 7, page 3 becomes 7, the old 7 goes and 5 stays. Testing `from` first
    // keeps the page when both are equal.
    return [from, to](int page) -> std::optional<int> {
        if (page == from)
            return to;
        if (page == to)
            return std::nullopt;
        return page;
    };
}

CScriptModel::PageMap CScriptModel::Dropping(const QList<int>& pages)
{
    // The list is captured by value, so the returned map can outlive the caller's list.
    return [pages](int page) -> std::optional<int> {
        if (pages.contains(page))
            return std::nullopt;
        return page;
    };
}

// Asks the full list, so the answer does not depend on whether the page is in use.
bool CScriptModel::PageExists(int page) const { return FindPageEntry(m_allPages, page) != nullptr; }

// The pointer leads into the list itself: adding or removing map objects can invalidate it, so
// look the object up again afterwards.
_tScriptMapObj* CScriptModel::FindMapObject(uint32_t id)
{
    for (_tScriptMapObj& o : m_mapObjects)
        if (o.id == id)
            return &o;
    return nullptr;
}

_tScriptLgcObj* CScriptModel::FindLogicObject(uint32_t id)
{
    for (_tScriptLgcObj& o : m_logicObjects)
        if (o.id == id)
            return &o;
    return nullptr;
}

const _tScriptMapObj* CScriptModel::FindMapObject(uint32_t id) const
{
    for (const _tScriptMapObj& o : m_mapObjects)
        if (o.id == id)
            return &o;
    return nullptr;
}

const _tScriptLgcObj* CScriptModel::FindLogicObject(uint32_t id) const
{
    for (const _tScriptLgcObj& o : m_logicObjects)
        if (o.id == id)
            return &o;
    return nullptr;
}

_tScriptLgcObj* CScriptModel::FindPageEntry(QList<_tScriptLgcObj>& list, int page)
{
    for (_tScriptLgcObj& e : list)
        if (uint16_t(e.page) == uint16_t(page))
            return &e;
    return nullptr;
}

const _tScriptLgcObj* CScriptModel::FindPageEntry(const QList<_tScriptLgcObj>& list, int page)
{
    for (const _tScriptLgcObj& e : list)
        if (uint16_t(e.page) == uint16_t(page))
            return &e;
    return nullptr;
}

std::optional<_tScriptLgcObj> CScriptModel::LowestPageEntry(const QList<_tScriptLgcObj>& list)
{
    // Compared unsigned, so a page stored as -25536 (40000) ranks after page 5.
    return lowestOf(list, [](const _tScriptLgcObj& a, const _tScriptLgcObj& b) {
        return uint16_t(a.page) < uint16_t(b.page);
    });
}

std::optional<_tScriptMapObj> CScriptModel::LowestVpEntry(const QList<_tScriptMapObj>& list)
{
    return lowestOf(list, [](const _tScriptMapObj& a, const _tScriptMapObj& b) { return a.vpaddr < b.vpaddr; });
}

// Without an entry of type kScriptN16 the last entry of the list is returned, whatever its type;
// only an empty list gives nothing. Callers that need that type must check it.
std::optional<_tScriptMapObj> CScriptModel::FirstN16Entry(const QList<_tScriptMapObj>& list)
{
    for (const _tScriptMapObj& e : list)
        if (e.type == kScriptN16)
            return e;
    if (list.isEmpty())
        return std::nullopt;
    return list.last();
}

std::optional<_tScriptMapObj> CScriptModel::LowestModbusEntry(const QList<_tScriptMapObj>& list)
{
    return lowestOf(list, [](const _tScriptMapObj& a, const _tScriptMapObj& b) { return a.mbaddr < b.mbaddr; });
}

// A Modbus match needs the slave as well, compared in 8 bits, while a VP match ignores `slaveId`.
// An unknown mode matches nothing and gives null.
_tScriptMapObj* CScriptModel::FindMapEntry(QStringView address, QList<_tScriptMapObj>& list, int mode, int slaveId)
{
    const uint32_t key = static_cast<uint32_t>(ScriptNumber(address));
    for (_tScriptMapObj& e : list) {
        if (mode == kByVpAddress && e.vpaddr == key)
            return &e;
        if (mode == kByModbusAddress && e.mbaddr == key && e.slaveID == uint8_t(slaveId))
            return &e;
    }
    return nullptr;
}

bool CScriptModel::HasMapEntry(QStringView address, const QList<_tScriptMapObj>& list, int mode)
{
    if (mode != kByVpAddress && mode != kByModbusAddress)
        return false;
    const uint32_t key = static_cast<uint32_t>(ScriptNumber(address));
    // The slave is not compared here, so this can be true for a Modbus address where FindMapEntry
    // finds nothing for a given slave.
    return std::any_of(list.cbegin(), list.cend(), [&](const _tScriptMapObj& e) { return keyOf(e, mode) == key; });
}

bool CScriptModel::ReplaceMapKey(uint32_t oldValue, QList<_tScriptMapObj>& list, int mode, uint32_t newValue)
{
    if (mode != kByVpAddress && mode != kByModbusAddress)
        return false;
    // Only the first record with the old value is changed, and the new value is not checked
    // against the other records.
    for (_tScriptMapObj& e : list)
        if (keyOf(e, mode) == oldValue) {
            (mode == kByVpAddress ? e.vpaddr : e.mbaddr) = newValue;
            return true;
        }
    return false;
}

bool CScriptModel::IsMappedModbusAddress(uint32_t address) const
{
    // The range excludes its end: start 100 with length 4 covers 100 to 103, and length 0 covers
    // nothing. The sum is made in 64 bits so that a range near the top of 32 bits does not wrap.
    // The slave plays no part.
    return std::any_of(m_mapObjects.cbegin(), m_mapObjects.cend(), [address](const _tScriptMapObj& m) {
        return address >= m.mbaddr && uint64_t(address) < uint64_t(m.mbaddr) + m.mblen;
    });
}

void CScriptModel::SortLogicObjectsByAddr(QList<_tScriptLgcObj>& list)
{
    // Stable, so logic objects with the same `addr` keep their order relative to each other.
    std::stable_sort(list.begin(), list.end(),
                     [](const _tScriptLgcObj& a, const _tScriptLgcObj& b) { return a.addr < b.addr; });
}

QList<int> CScriptModel::DefaultSectionOrder() const
{
    QList<int> pages;
    pages.reserve(m_usedPages.size());
    for (const _tScriptLgcObj& e : m_usedPages)
        pages.append(e.page);
    std::sort(pages.begin(), pages.end());
    // Added after the sorting, so the global section comes first whatever its number. The sorting
    // works on a copy and leaves m_usedPages as it is.
    pages.prepend(kScriptGlobalSection);
    return pages;
}

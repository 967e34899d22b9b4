/*
 * Copies a page's functions, VP values and id numbering out of a work area and puts them back
 * later. Of copies the objects and not the pointers to them, so the state outlives the page's own
 * objects. ApplyTo makes new objects from its copies and leaves the state unchanged, so one state
 * can be applied repeatedly.
 */
#include "canvas/PageDataState.h"

#include "canvas/CWorkArea.h"

#include <algorithm>
#include <tuple>

namespace {

// A tuple of references: records are compared without copying strings, and a field left out here
// goes unnoticed by operator==.
auto fieldsOf(const CPageEvent& f)
{
    return std::tie(f.m_nEventId, f.m_strCall, f.m_strVpAddress, f.m_strValue, f.m_nInputLength, f.m_strName,
                    f.m_nBitPosition, f.m_strCompileAs, f.m_strMaxValue, f.m_strMinValue);
}

auto fieldsOf(const CVPElement& v) { return std::tie(v.m_nTag, v.m_nKind, v.m_strVP, v.m_strValue); }

template <typename T> bool sameList(const std::vector<T>& a, const std::vector<T>& b)
{
    // With both end iterators given, lists of different length compare unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const T& x, const T& y) { return fieldsOf(x) == fieldsOf(y); });
}

} // namespace

PageDataState PageDataState::Of(const CWorkArea& area)
{
    PageDataState s;
    const CElementTable& table = area.m_elementTable;
    for (const CPageEvent* f : table.GetPageFunctions())
        s.m_functions.push_back(*f);
    s.m_functionIds = table.Factory(CElementTable::kPageFunctionSlot);
    for (const CVPElement* v : area.m_vpManager.GetValues())
        s.m_values.push_back(*v);
    s.m_int32Ids = area.m_int32VpIds;
    s.m_int64Ids = area.m_int64VpIds;
    s.m_stringIds = area.m_stringVpIds;
    return s;
}

void PageDataState::ApplyTo(CWorkArea& area) const
{
    CElementTable& table = area.m_elementTable;
    QList<CPageEvent*>& functions = table.GetPageFunctions();
    // The page's old events are deleted here, so no pointer to one may be used after this call.
    qDeleteAll(functions);
    functions.clear();
    for (const CPageEvent& f : m_functions)
        functions.append(new CPageEvent(f));
    table.Factory(CElementTable::kPageFunctionSlot) = m_functionIds;
    // The manager takes each record at its head: the oldest goes in first.
    area.m_vpManager.Reset();
    for (auto it = m_values.rbegin(); it != m_values.rend(); ++it)
        area.m_vpManager.AddValue(new CVPElement(*it));
    area.m_int32VpIds = m_int32Ids;
    area.m_int64VpIds = m_int64Ids;
    area.m_stringVpIds = m_stringIds;
}

bool PageDataState::operator==(const PageDataState& other) const
{
    return sameList(m_functions, other.m_functions) && sameList(m_values, other.m_values);
}

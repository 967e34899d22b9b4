/*
 * Takes a flat snapshot of the open project for the script: one helper reduces each VP list to its
 * addresses, and the pages are reduced to their numbers. Null entries are skipped, so a result can
 * be shorter than its source list and positions need not match.
 */
#include "script/ScriptProjectData.h"

#include "project/CAddress.h"
#include "project/CProjectManager.h"
#include "project/CUnit.h"

namespace {

QList<uint32_t> addressesOf(const QList<CAddress*>& list)
{
    QList<uint32_t> out;
    out.reserve(list.size());
    for (const CAddress* a : list)
        if (a)
            out.append(static_cast<uint32_t>(a->GetAddress()));
    return out;
}

} // namespace

ScriptProjectData ScriptProjectDataOf(const CProjectManager& project)
{
    ScriptProjectData data;
    data.n16 = addressesOf(project.GetVpN16List());
    data.n32 = addressesOf(project.GetVpN32List());
    data.n64 = addressesOf(project.GetVpN64List());
    data.arrays = addressesOf(project.GetVpArrayList());
    for (const CUnit* page : project.GetPageList())
        if (page)
            data.pages.append(page->m_nId);
    return data;
}

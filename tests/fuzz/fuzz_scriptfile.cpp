// Feeds arbitrary bytes to the reader of the Modbus script files, against a
// small project of number VPs, a VP array and pages. A script that was read
// keeps the model's invariants, writes both files, and what it writes reads
// back; from the second round on, reading and writing "Script.xml" change
// nothing. Any crash, overflow, leak or runaway recursion is a finding.
#include "FuzzSupport.h"
#include "script/CScriptModel.h"

#include <QSet>

#include <cstdlib>

namespace {

ScriptProjectData project()
{
    ScriptProjectData p;
    p.n16 = {0x080000, 0x080002, 0x080004, 0x08000A, 0x080010, 0x080020};
    p.n32 = {0x020000, 0x02FFE0};
    p.n64 = {0x030000};
    p.arrays = {0x060000};
    p.pages = {0, 1, 2, 3, 4, 5, 10};
    return p;
}

CScriptModel freshModel()
{
    CScriptModel m;
    m.ResetScript();
    m.LoadProjectVps(project());
    m.LoadProjectPages(project());
    return m;
}

void checkInvariants(const CScriptModel& m)
{
    if (m.m_mapObjects.size() + m.m_freeVps.size() != m.m_allVps.size())
        abort();
    QSet<uint32_t> ids;
    for (const _tScriptMapObj& o : m.m_mapObjects) {
        if (ids.contains(o.id))
            abort();
        ids.insert(o.id);
    }
    for (const _tScriptMapObj& o : m.m_freeVps)
        if (ids.contains(o.id))
            abort();
    if (m.m_usedPages.size() + m.m_freePages.size() != m.m_allPages.size())
        abort();
    for (const _tScriptLgcObj& o : m.m_logicObjects)
        if (o.page != kScriptGlobalSection && !CScriptModel::FindPageEntry(m.m_usedPages, o.page))
            abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Setup();
    CScriptModel m = freshModel();
    ScriptReadReport report;
    if (!m.ReadScriptBytes(fuzz::Bytes(data, size), &report)) {
        // Nothing read, nothing changed.
        if (!m.m_mapObjects.isEmpty() || !m.m_logicObjects.isEmpty() || !m.m_usedPages.isEmpty())
            abort();
        return 0;
    }
    checkInvariants(m);
    m.m_bMergeReads = 1;
    QStringList messages;
    const QByteArray exported = m.ModbusXmlBytes(&messages);
    CScriptModel fromExport = freshModel();
    if (!fromExport.ReadScriptBytes(exported, nullptr))
        abort();
    checkInvariants(fromExport);

    QByteArray previous = m.ScriptXmlBytes();
    for (int round = 0; round < 2; ++round) {
        CScriptModel back = freshModel();
        if (!back.ReadScriptBytes(previous, nullptr))
            abort();
        checkInvariants(back);
        const QByteArray bytes = back.ScriptXmlBytes();
        if (round == 1 && bytes != previous)
            abort();
        previous = bytes;
    }
    return 0;
}

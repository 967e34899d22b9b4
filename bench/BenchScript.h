#pragma once
// What the script benchmarks share: a Modbus script of 2 000 objects
// (1 000 map objects of two VPs each, 1 000 logic objects, half in the
// global section and half in 10 page sections) on the first VPs and pages
// of a project's data.
#include "script/CScriptModel.h"

namespace benchscript {

constexpr int kMapObjects = 1000;
constexpr int kLogicObjects = 1000;
constexpr int kPages = 10;

// Fills the model from the data (2 000 number VPs and 10 pages at least);
// false when the data has fewer.
inline bool FillScript(CScriptModel& m, const ScriptProjectData& data)
{
    m.LoadProjectVps(data);
    m.LoadProjectPages(data);
    if (m.m_allVps.size() < 2 * kMapObjects || m.m_allPages.size() < kPages)
        return false;
    const QList<_tScriptMapObj> vps = m.m_allVps;
    const QList<_tScriptLgcObj> pages = m.m_allPages;
    for (int i = 0; i < kMapObjects; ++i) {
        _tScriptMapObj o = vps[2 * i];
        o.vplen = 2;
        o.mbType = kModbusHoldingReg;
        o.mbaddr = 0x40000 + 2 * i;
        o.mblen = 2;
        o.slaveID = static_cast<uint8_t>(1 + i % 5);
        o.label = QStringLiteral("pump %1").arg(i);
        m.AddMapObject(-1, o);
    }
    for (int page = 0; page < kPages; ++page)
        m.UsePage(pages[page].page);
    for (int i = 0; i < kLogicObjects; ++i) {
        _tScriptLgcObj o;
        o.cmd = static_cast<uint8_t>(i % 4);
        o.condition = static_cast<uint8_t>(i % 7);
        o.vpaddr_condition = vps[i % 100].vpaddr;
        o.value_condition = i;
        o.slaveID = 1;
        o.addr = o.cmd == kScriptRead ? 0x40000 + i : vps[i % 100].vpaddr;
        o.mblen = 2;
        o.vplen = 1;
        o.value_type = static_cast<uint8_t>(i % 2);
        o.constValue = -i;
        o.vpaddr_val = vps[1].vpaddr;
        o.page = static_cast<int16_t>(i < kLogicObjects / 2 ? kScriptGlobalSection : pages[i % kPages].page);
        o.label = i % 3 ? QString() : QStringLiteral("step %1").arg(i);
        m.AddLogicObject(-1, o);
    }
    return true;
}

} // namespace benchscript

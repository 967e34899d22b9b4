#pragma once
// What the script benchmarks share: a Modbus script of map objects of two
// VPs each and logic objects, half in the global section and half in the
// page sections, on the first VPs and pages of a project's data; 2 000
// objects (1 000 map objects, 1 000 logic objects, 10 page sections) unless
// other sizes are asked for.
#include "script/CScriptModel.h"

namespace benchscript {

constexpr int kMapObjects = 1000;
constexpr int kLogicObjects = 1000;
constexpr int kPages = 10;

// The project data such a script needs: 2 VPs a map object, N16 first and
// then N32 beyond the 32 768 N16 VPs, and the pages.
inline ScriptProjectData ProjectFor(int mapObjects, int pages = kPages)
{
    ScriptProjectData p;
    for (int i = 0; i < 2 * mapObjects; ++i) {
        if (i < 0x8000)
            p.n16.append(0x080000 + 2 * i);
        else
            p.n32.append(0x020000 + 4 * (i - 0x8000));
    }
    for (int i = 0; i < pages; ++i)
        p.pages.append(i);
    return p;
}

// Fills the model from the data (twice as many VPs as map objects, and the
// pages at least); false when the data has fewer.
inline bool FillScript(CScriptModel& m, const ScriptProjectData& data, int mapObjects = kMapObjects,
                       int logicObjects = kLogicObjects, int pageCount = kPages)
{
    m.LoadProjectVps(data);
    m.LoadProjectPages(data);
    if (m.m_allVps.size() < 2 * mapObjects || m.m_allPages.size() < pageCount)
        return false;
    const QList<_tScriptMapObj> vps = m.m_allVps;
    const QList<_tScriptLgcObj> pages = m.m_allPages;
    QList<_tScriptMapObj> maps;
    maps.reserve(mapObjects);
    for (int i = 0; i < mapObjects; ++i) {
        _tScriptMapObj o = vps[2 * i];
        o.vplen = o.type == kScriptN16 ? 2 : 1;
        o.mbType = kModbusHoldingReg;
        o.mbaddr = 0x40000 + 2 * (i % 0x8000);
        o.mblen = 2;
        o.slaveID = static_cast<uint8_t>(1 + i % 5);
        o.label = QStringLiteral("pump %1").arg(i);
        maps.append(o);
    }
    if (m.AddMapObjects(maps) != mapObjects)
        return false;
    for (int page = 0; page < pageCount; ++page)
        m.UsePage(pages[page].page);
    for (int i = 0; i < logicObjects; ++i) {
        _tScriptLgcObj o;
        o.cmd = static_cast<uint8_t>(i % 4);
        o.condition = static_cast<uint8_t>(i % 7);
        o.vpaddr_condition = vps[i % 100].vpaddr;
        o.value_condition = i;
        o.slaveID = 1;
        o.addr = o.cmd == kScriptRead ? 0x40000 + i % 0x8000 : vps[i % 100].vpaddr;
        o.mblen = 2;
        o.vplen = 1;
        o.value_type = static_cast<uint8_t>(i % 2);
        o.constValue = -i;
        o.vpaddr_val = vps[1].vpaddr;
        o.page = static_cast<int16_t>(i < logicObjects / 2 ? kScriptGlobalSection : pages[i % pageCount].page);
        o.label = i % 3 ? QString() : QStringLiteral("step %1").arg(i);
        m.AddLogicObject(-1, o);
    }
    return true;
}

} // namespace benchscript

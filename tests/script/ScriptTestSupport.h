#pragma once
// What the script tests share: a small project (number VPs, VP arrays and
// pages), documents written as the file form says (UTF-16LE with a
// byte-order mark, converted here character by character), and records made
// field by field.
#include "TestSupport.h"
#include "script/CScriptModel.h"
#include "script/ScriptCodes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>


namespace scripttest {

// N16 0x080000 ... 0x080020, N32 0x020000 and the timer VP 0x02FFE0, N64
// 0x030000, one VP array at 0x060000, a string VP nowhere; pages 0 to 5.
inline ScriptProjectData SmallProject()
{
    ScriptProjectData p;
    p.n16 = {0x080020, 0x080000, 0x080002, 0x080004, 0x08000A, 0x080010};
    p.n32 = {0x02FFE0, 0x020000};
    p.n64 = {0x030000};
    p.arrays = {0x060000};
    p.pages = {0, 1, 2, 3, 4, 5};
    return p;
}

// A model holding the project's VPs and pages and nothing else.
inline CScriptModel EmptyScript(const ScriptProjectData& project = SmallProject())
{
    CScriptModel m;
    m.ResetScript();
    m.LoadProjectVps(project);
    m.LoadProjectPages(project);
    return m;
}

// The text as UTF-16LE bytes after the byte-order mark FF FE.
inline QByteArray Utf16Document(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}
inline QByteArray Utf16Document(const char* utf8) { return Utf16Document(QString::fromUtf8(utf8)); }

// A document's text, for messages when two documents differ.
inline QString TextOf(const QByteArray& utf16)
{
    if (!utf16.startsWith("\xFF\xFE"))
        return QString::fromUtf8(utf16);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData() + 2), (utf16.size() - 2) / 2);
}

inline _tScriptMapObj MapObject(const CScriptModel& m, uint32_t vpaddr, uint16_t vplen, uint32_t mbaddr,
                                uint16_t mblen, uint8_t slave = 1, const QString& label = {})
{
    _tScriptMapObj o;
    for (const _tScriptMapObj& e : m.m_allVps)
        if (e.vpaddr == vpaddr)
            o = e;
    o.vplen = vplen;
    o.mbaddr = mbaddr;
    o.mbType = static_cast<uint8_t>(ModbusAreaOf(mbaddr));
    o.mblen = mblen;
    o.slaveID = slave;
    o.label = label;
    return o;
}

inline _tScriptLgcObj Read(int page, uint32_t mbaddr, uint16_t mblen, uint8_t condition = kConditionAlways,
                           uint32_t conditionVp = 0x080000, int64_t conditionValue = 0, uint8_t slave = 1)
{
    _tScriptLgcObj o;
    o.cmd = kScriptRead;
    o.page = static_cast<int16_t>(page);
    o.addr = mbaddr;
    o.mblen = mblen;
    o.condition = condition;
    o.vpaddr_condition = conditionVp;
    o.value_condition = conditionValue;
    o.slaveID = slave;
    o.vplen = 1;
    return o;
}

inline _tScriptLgcObj Command(uint8_t cmd, int page, uint8_t valueType, int64_t constValue, uint32_t vpaddrVal,
                              uint32_t writeVp = 0)
{
    _tScriptLgcObj o;
    o.cmd = cmd;
    o.page = static_cast<int16_t>(page);
    o.value_type = valueType;
    o.constValue = constValue;
    o.vpaddr_val = vpaddrVal;
    o.addr = writeVp;
    o.vpaddr_condition = 0x080000;
    o.vplen = 1;
    return o;
}

} // namespace scripttest

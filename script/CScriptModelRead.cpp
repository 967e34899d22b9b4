// Reading a script file: the whole document is parsed before the model is
// touched, so a file that is not XML, not a script or beyond the reader's
// limits changes nothing. Each object is then checked against the project's
// VPs and pages and against the map objects read before it; what does not
// fit is left out with a report line.
#include "script/CScriptModel.h"

#include "app/core/TextTable.h"
#include "fw/files/FileFailure.h"
#include "fw/text/StrToL.h"
#include "fw/xml/XmlNodeTree.h"
#include "project/ProjectTexts.h"
#include "script/ModbusSpanIndex.h"
#include "script/ScriptCodes.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <optional>

using fw::XmlNode;

namespace {

// Far more than any module takes, few enough to stay small in memory.
constexpr fw::XmlReadLimits kReadLimits{/*maxDepth*/ 16, /*maxNodes*/ 250000};

bool isNamed(const XmlNode& node, QLatin1StringView name)
{
    return node.name.compare(name, Qt::CaseInsensitive) == 0;
}

// The value of the attribute (names compared in any case), or null. Files
// written by the editor spell the names exactly: those are found first.
const QString* attribute(const XmlNode& node, QLatin1StringView name)
{
    for (const auto& a : node.attributes)
        if (a.first == name)
            return &a.second;
    for (const auto& a : node.attributes)
        if (a.first.compare(name, Qt::CaseInsensitive) == 0)
            return &a.second;
    return nullptr;
}

// An attribute that is there and not empty.
const QString* given(const XmlNode& node, QLatin1StringView name)
{
    const QString* v = attribute(node, name);
    return v && !v->isEmpty() ? v : nullptr;
}

QString textOf(const QString* value) { return value ? *value : QString(); }

const XmlNode* firstChild(const XmlNode& node, QLatin1StringView name)
{
    for (const XmlNode& c : node.children)
        if (isNamed(c, name))
            return &c;
    return nullptr;
}

template <class Field>
void readSetting(const XmlNode& root, QLatin1StringView name, Field& field)
{
    if (const QString* v = given(root, name))
        field = static_cast<Field>(StrToL(*v, 10));
}

} // namespace

// Lookups that the checks make for every object, prepared once per read.
struct CScriptModel::ReadIndex {
    QHash<uint32_t, qsizetype> allVps; // address -> first entry of m_allVps
    QSet<uint32_t> mappedVps;          // VP addresses of the map objects
    QSet<uint32_t> freeIds;            // identifiers of m_freeVps
    std::optional<ModbusSpanIndex> spans; // made once the map objects are read

    // The entry of m_allVps at the address the text holds, or -1.
    qsizetype vpIndex(const QString& text) const
    {
        return allVps.value(static_cast<uint32_t>(ScriptNumber(text)), -1);
    }
    bool mapped(uint32_t address) const { return spans && spans->Contains(address); }
};

QString CScriptModel::FormatElementText(const XmlNode& element)
{
    QString text = QLatin1Char('<') + element.name + QLatin1Char(' ');
    for (const auto& a : element.attributes)
        text += a.first + QLatin1String("=\"") + a.second + QLatin1String("\" ");
    return text + QLatin1String("/>");
}

bool CScriptModel::ReadScriptXml(const QString& path, ScriptReadReport* report)
{
    ScriptReadReport ignored;
    ScriptReadReport& r = report ? *report : ignored;
    r = {};
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (info.isDir()) {
        r.error = UiTexts().Output(OutputText::ReasonItIsAFolder);
        return false;
    }
    if (info.size() > kMaxFileBytes) {
        r.error = OutputTextOf(OutputText::LargerThanMegabytes, {QString::number(kMaxFileBytes >> 20)});
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = FailureReasonText(fw::ReadFailureReason(path));
        return false;
    }
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        r.error = OutputTextOf(OutputText::LargerThanMegabytes, {QString::number(kMaxFileBytes >> 20)});
        return false;
    }
    return ReadScriptBytes(bytes, &r);
}

bool CScriptModel::ReadScriptBytes(const QByteArray& bytes, ScriptReadReport* report)
{
    ScriptReadReport ignored;
    ScriptReadReport& r = report ? *report : ignored;
    r = {};
    XmlNode root;
    QString error;
    if (!fw::ReadXmlTree(bytes, &root, &error, kReadLimits)) {
        r.error = error;
        return false;
    }
    if (!isNamed(root, QLatin1StringView("Modbus"))) {
        r.error = OutputTextOf(OutputText::RootNotModbus, {root.name});
        return false;
    }
    return readDocument(root, &r);
}

bool CScriptModel::IsModbusScriptFile(const QString& path, QString* error)
{
    CScriptModel probe;
    ScriptReadReport report;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        if (error)
            *error = UiTexts().Output(OutputText::NoSuchFile);
        return false;
    }
    // Only the document's form is asked for: an empty model refuses every
    // object quietly, which does not matter here.
    const bool ok = probe.ReadScriptXml(path, &report);
    if (error)
        *error = report.error;
    return ok;
}

bool CScriptModel::readDocument(const XmlNode& root, ScriptReadReport* report)
{
    readSetting(root, QLatin1StringView("interval"), m_config.interval);
    readSetting(root, QLatin1StringView("ReadInputMode"), m_config.ReadInputMode);
    readSetting(root, QLatin1StringView("SlaveID"), m_config.SlaveID);
    readSetting(root, QLatin1StringView("EnRTC"), m_config.EnRTC);
    readSetting(root, QLatin1StringView("cmdintime"), m_config.cmdintime);

    ReadIndex index;
    index.allVps.reserve(m_allVps.size());
    // Backwards, so that the first of equal addresses stays.
    for (qsizetype i = m_allVps.size() - 1; i >= 0; --i)
        index.allVps.insert(m_allVps[i].vpaddr, i);
    for (const _tScriptMapObj& m : m_mapObjects)
        index.mappedVps.insert(m.vpaddr);
    for (const _tScriptMapObj& e : m_freeVps)
        index.freeIds.insert(e.id);

    QString& lines = report->lines;
    bool ok = true;
    if (const XmlNode* config = firstChild(root, QLatin1StringView("config")))
        ok = ReadMapObjects(*config, lines, index) && ok;
    index.spans.emplace(m_mapObjects);
    ok = ReadLogicObjects(firstChild(root, QLatin1StringView("global")), lines, kScriptGlobalSection, index) && ok;
    for (const XmlNode& child : root.children) {
        if (!isNamed(child, QLatin1StringView("Page")))
            continue;
        uint16_t page = 0xFFFF;
        if (const QString* v = given(child, QLatin1StringView("PageNo")))
            page = static_cast<uint16_t>(ScriptNumber(*v));
        if (!PageExists(page)) {
            lines += QStringLiteral("Page[%1] not exist!\r\n").arg(page);
            ok = false;
            continue;
        }
        // A second element of a page that has its section already adds
        // nothing.
        if (UsePage(page))
            ok = ReadLogicObjects(&child, lines, page, index) && ok;
    }
    report->failed = !ok;
    return true;
}

bool CScriptModel::ReadMapObjects(const XmlNode& config, QString& report, ReadIndex& index)
{
    bool ok = true;
    QSet<uint32_t> taken;
    for (const XmlNode& element : config.children) {
        if (!isNamed(element, QLatin1StringView("relative")))
            continue;
        const QString vp = textOf(attribute(element, QLatin1StringView("vpaddr")));
        const qsizetype at = index.vpIndex(vp);
        if (at < 0 || index.mappedVps.contains(m_allVps[at].vpaddr) || !index.freeIds.contains(m_allVps[at].id)) {
            report += FormatElementText(element) + QLatin1String("ERROR:") + vp + QLatin1String("\r\n");
            ok = false;
            continue;
        }
        _tScriptMapObj object = m_allVps[at];
        object.vplen = static_cast<uint16_t>(ScriptNumber(textOf(attribute(element, QLatin1StringView("vplen")))));
        object.slaveID = static_cast<uint8_t>(ScriptNumber(textOf(attribute(element, QLatin1StringView("slaveID")))));
        const QString mb = textOf(attribute(element, QLatin1StringView("mbaddr")));
        const uint32_t mbaddr = static_cast<uint32_t>(ScriptNumber(mb));
        const int area = ModbusAreaOf(mbaddr);
        if (area < 0) {
            report += FormatElementText(element) + QLatin1String("ERROR:") + mb + QLatin1String("\r\n");
            ok = false;
            continue;
        }
        object.mbType = static_cast<uint8_t>(area);
        object.mbaddr = mbaddr;
        // The lengths are taken as they stand, as the grid made them: a span
        // its Modbus length cannot cover is the export's to report.
        object.mblen = static_cast<uint16_t>(ScriptNumber(textOf(attribute(element, QLatin1StringView("mblen")))));
        object.mblenMax = 0;
        object.label = ScriptLabel(textOf(attribute(element, QLatin1StringView("label"))));
        // The entry leaves the free VPs (all at once below: one pass for
        // any number of objects).
        m_mapObjects.append(object);
        index.mappedVps.insert(object.vpaddr);
        index.freeIds.remove(object.id);
        taken.insert(object.id);
    }
    if (!taken.isEmpty())
        m_freeVps.removeIf([&taken](const _tScriptMapObj& e) { return taken.contains(e.id); });
    return ok;
}

bool CScriptModel::ReadLogicObjects(const XmlNode* section, QString& report, int page, const ReadIndex& index)
{
    // A file without its global section (such as "<Modbus/>") is no whole
    // script: the report says so rather than failing without a word.
    if (!section) {
        if (page == kScriptGlobalSection)
            report += UiTexts().Output(OutputText::ScriptNoGlobalSection) + QLatin1String("\r\n");
        return false;
    }
    const QString prefix = page == kScriptGlobalSection ? QStringLiteral("Global:") : QStringLiteral("Page[%1]:").arg(page);
    bool ok = true;
    for (const XmlNode& element : section->children) {
        _tScriptLgcObj o;
        bool refused = false;
        const auto line = [&](const QString& value, const char* tail = "") {
            report += prefix + FormatElementText(element) + QLatin1String("ERROR:") + value + QLatin1String(tail) +
                      QLatin1String("\r\n");
            ok = false;
        };
        const auto vpOf = [&](const QString& text, uint32_t& field, const char* tail = "") {
            const qsizetype at = index.vpIndex(text);
            if (at < 0) {
                line(text, tail);
                refused = true;
            } else {
                field = m_allVps[at].vpaddr;
            }
        };

        const int cmd = ParseCommand(element.name);
        if (cmd < 0) {
            line(element.name.toLower());
            refused = true;
        } else {
            o.cmd = static_cast<uint8_t>(cmd);
        }
        if (const QString* v = given(element, QLatin1StringView("condition"))) {
            const int condition = ParseCondition(*v);
            if (condition < 0) {
                line(*v);
                refused = true;
            } else {
                o.condition = static_cast<uint8_t>(condition);
            }
        }
        if (const QString* v = given(element, QLatin1StringView("vpaddr_condition"))) {
            // An unconditional object compares nothing: it takes the
            // project's lowest VP whatever the file says.
            if (o.condition != kConditionAlways)
                vpOf(*v, o.vpaddr_condition);
            else if (!m_allVps.isEmpty())
                o.vpaddr_condition = m_allVps.first().vpaddr;
        }
        if (const QString* v = given(element, QLatin1StringView("value_condition")))
            o.value_condition = ScriptNumber64(*v);
        if (const QString* v = given(element, QLatin1StringView("slaveID")))
            o.slaveID = static_cast<uint8_t>(ScriptNumber(*v));
        if (const QString* v = given(element, QLatin1StringView("vplen")))
            o.vplen = static_cast<uint16_t>(ScriptNumber(*v));
        if (const QString* v = given(element, QLatin1StringView("mbaddr"))) {
            o.addr = static_cast<uint32_t>(ScriptNumber(*v));
            // Kept, but reported: the export leaves such a Read out.
            if (!index.mapped(o.addr))
                line(*v, " not exist!");
        }
        if (const QString* v = given(element, QLatin1StringView("vpaddr")))
            vpOf(*v, o.addr, " not exist!");
        if (const QString* v = given(element, QLatin1StringView("mblen")))
            o.mblen = static_cast<uint16_t>(ScriptNumber(*v));
        if (const QString* v = given(element, QLatin1StringView("value_type"))) {
            const QString type = v->toLower();
            if (type == QLatin1String("const")) {
                o.value_type = kValueConst;
            } else if (type == QLatin1String("variable")) {
                o.value_type = kValueVariable;
            } else {
                line(type);
                refused = true;
            }
        }
        if (const QString* v = given(element, QLatin1StringView("vpaddr_val"))) {
            if (o.value_type == kValueConst)
                o.constValue = ScriptNumber64(*v);
            else
                vpOf(*v, o.vpaddr_val);
        }
        if (!IsScriptSection(page)) {
            refused = true;
            ok = false;
        }
        o.page = static_cast<int16_t>(page);
        o.label = ScriptLabel(textOf(attribute(element, QLatin1StringView("label"))));
        if (refused) {
            ok = false;
            continue;
        }
        AddLogicObject(-1, o);
    }
    return ok;
}

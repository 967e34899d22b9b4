// Writing "Script.xml" (the editor's own file, with labels) and "Modbus.xml"
// (what the module runs: no labels, long map spans cut into pieces of 255
// VPs, Reads grouped by their condition, merged on request and cut into runs
// of 64). Both are UTF-16LE with a byte-order mark, one element a line,
// tab-indented, without a declaration, and each is written whole or not at
// all.
#include "script/CScriptModel.h"

#include "app/core/TextTable.h"
#include "fw/files/AtomicFile.h"
#include "fw/xml/XmlNodeTree.h"
#include "script/ModbusSpanIndex.h"
#include "script/ScriptCodes.h"

#include <QHash>

#include <algorithm>

using fw::XmlNode;

namespace {

constexpr int kMaxVpsPerSpan = 255; // VPs of one "relative" element of the export
constexpr int kMaxReadRun = 64;     // Modbus length of one exported Read

// Which of the two files an element goes to.
enum class Form { Script, Module };

QString decimal(int64_t v) { return QString::number(v); }

XmlNode rootElement(const _tScriptConfig& c)
{
    XmlNode root(QStringLiteral("Modbus"));
    root.AddAttribute(QStringLiteral("interval"), decimal(c.interval));
    root.AddAttribute(QStringLiteral("ReadInputMode"), decimal(c.ReadInputMode));
    root.AddAttribute(QStringLiteral("SlaveID"), decimal(c.SlaveID));
    root.AddAttribute(QStringLiteral("EnRTC"), decimal(c.EnRTC));
    root.AddAttribute(QStringLiteral("cmdintime"), decimal(c.cmdintime));
    return root;
}

void appendMapElement(XmlNode& config, const _tScriptMapObj& m, bool label)
{
    XmlNode& e = config.AddChild(QStringLiteral("relative"));
    e.attributes.reserve(6);
    e.AddAttribute(QStringLiteral("vpaddr"), VpAddressText(m.vpaddr));
    e.AddAttribute(QStringLiteral("vplen"), decimal(m.vplen));
    e.AddAttribute(QStringLiteral("slaveID"), decimal(m.slaveID));
    e.AddAttribute(QStringLiteral("mbaddr"), HexText(m.mbaddr, 5));
    e.AddAttribute(QStringLiteral("mblen"), decimal(m.mblen));
    if (label)
        e.AddAttribute(QStringLiteral("label"), m.label);
}

void appendLogicElement(XmlNode& section, const _tScriptLgcObj& o, Form form)
{
    const QString name = CommandText(o.cmd);
    if (name.isEmpty())
        return;
    XmlNode& e = section.AddChild(name);
    e.attributes.reserve(8);
    e.AddAttribute(QStringLiteral("condition"), ConditionText(o.condition));
    e.AddAttribute(QStringLiteral("vpaddr_condition"), VpAddressText(o.vpaddr_condition));
    e.AddAttribute(QStringLiteral("value_condition"), decimal(o.value_condition));
    const bool labels = form == Form::Script;
    if (o.cmd == kScriptRead) {
        e.AddAttribute(QStringLiteral("slaveID"), decimal(o.slaveID));
        if (form == Form::Script)
            e.AddAttribute(QStringLiteral("vplen"), decimal(o.vplen));
        e.AddAttribute(QStringLiteral("mbaddr"), HexText(o.addr, 5));
        e.AddAttribute(QStringLiteral("mblen"), decimal(o.mblen));
        if (labels)
            e.AddAttribute(QStringLiteral("label"), o.label);
        else
            e.AddAttribute(QStringLiteral("vplen"), decimal(o.vplen));
        return;
    }
    if (o.value_type == kValueConst || o.value_type == kValueVariable) {
        const bool variable = o.value_type == kValueVariable;
        e.AddAttribute(QStringLiteral("value_type"), variable ? QStringLiteral("variable") : QStringLiteral("const"));
        // BLCtrl has always written its operand VP in lower-case digits.
        e.AddAttribute(QStringLiteral("vpaddr_val"),
                       variable ? HexText(o.vpaddr_val, 6, o.cmd != kScriptBLCtrl) : decimal(o.constValue));
    }
    if (o.cmd == kScriptWrite)
        e.AddAttribute(QStringLiteral("vpaddr"), VpAddressText(o.addr));
    if (labels)
        e.AddAttribute(QStringLiteral("label"), o.label);
    e.AddAttribute(QStringLiteral("vplen"), decimal(o.vplen));
}

// The section elements of the root, found by page (-1 "global", else the
// "Page" whose "PageNo" is the page), added at the end of the root when
// missing. Held by index: adding children moves the root's elements.
class SectionElements {
public:
    explicit SectionElements(XmlNode& root) : m_root(root) {}

    XmlNode& Get(int page)
    {
        auto it = m_index.constFind(page);
        if (it != m_index.constEnd())
            return m_root.children[*it];
        XmlNode& e = m_root.AddChild(page == kScriptGlobalSection ? QStringLiteral("global") : QStringLiteral("Page"));
        if (page != kScriptGlobalSection)
            e.AddAttribute(QStringLiteral("PageNo"), decimal(page));
        m_index.insert(page, m_root.children.size() - 1);
        return m_root.children.last();
    }

private:
    XmlNode& m_root;
    QHash<int, qsizetype> m_index;
};

// The sections in the order asked for, else the default order; pages that
// cannot be sections are left out.
QList<int> sectionsOrDefault(const QList<int>& sections, const QList<int>& defaults)
{
    QList<int> out;
    for (const int page : sections.isEmpty() ? defaults : sections)
        if (IsScriptSection(page) && !out.contains(page))
            out.append(page);
    return out;
}

} // namespace

void CScriptModel::SaveMapObjects(XmlNode& config, bool labels) const
{
    config.children.reserve(m_mapObjects.size());
    for (const _tScriptMapObj& m : m_mapObjects)
        appendMapElement(config, m, labels);
}

bool CScriptModel::CutMapObject(const _tScriptMapObj& m, QList<_tScriptMapObj>* pieces)
{
    if (pieces)
        pieces->clear();
    if (m.vplen == 0)
        return true;
    const int area = ModbusAreaOf(m.mbaddr);
    if (area < 0)
        return false;
    // The object's Modbus span, cut where its area ends: no piece may
    // reach into the next area.
    const int64_t areaEnd = int64_t(ModbusAreaBase(area)) + 0x10000;
    const int64_t span = std::min<int64_t>(m.mblen, areaEnd - m.mbaddr);
    if (m.vplen <= kMaxVpsPerSpan) {
        // One element keeps the length it was given, up to its area's end.
        if (span <= 0)
            return false;
        if (pieces) {
            _tScriptMapObj piece = m;
            piece.mblen = static_cast<uint16_t>(span);
            pieces->append(piece);
        }
        return true;
    }
    // Pieces of 255 VPs in VP order, the remainder last; each takes the
    // next part of the span, as much as its own VPs fill, so that the
    // pieces lie one after the other inside the span.
    const uint32_t bytesPerVp = 2u * static_cast<uint32_t>(ScriptUnitsPerVp(m.type));
    int64_t used = 0;
    for (int done = 0; done < m.vplen; done += kMaxVpsPerSpan) {
        const int count = std::min<int>(kMaxVpsPerSpan, m.vplen - done);
        const int64_t length = std::min<int64_t>(ModbusLengthFor(m.type, area, count), span - used);
        if (length <= 0) {
            if (pieces)
                pieces->clear();
            return false;
        }
        if (pieces) {
            _tScriptMapObj piece = m;
            piece.vplen = static_cast<uint16_t>(count);
            piece.vpaddr = m.vpaddr + static_cast<uint32_t>(done) * bytesPerVp;
            piece.mbType = static_cast<uint8_t>(area);
            piece.mbaddr = m.mbaddr + static_cast<uint32_t>(used);
            piece.mblen = static_cast<uint16_t>(length);
            pieces->append(piece);
        }
        used += length;
    }
    return true;
}

QString CScriptModel::UncoveredMapText(const _tScriptMapObj& m)
{
    return OutputTextOf(OutputText::ScriptSpanNotCovered, {VpAddressText(m.vpaddr), ModbusAddressText(m.mbaddr),
                                                           QString::number(m.mblen), QString::number(m.vplen)});
}

QList<_tScriptMapObj> CScriptModel::ExportMapObjects(XmlNode& config, bool labels, QStringList* messages) const
{
    QList<_tScriptMapObj> exported;
    QList<_tScriptMapObj> pieces;
    for (const _tScriptMapObj& m : m_mapObjects) {
        if (m.vplen == 0)
            continue;
        // A span that leaves a piece without Modbus length is not the
        // module's to guess at: the object is left out, with a message.
        if (!CutMapObject(m, &pieces)) {
            if (messages)
                messages->append(UncoveredMapText(m));
            continue;
        }
        for (const _tScriptMapObj& piece : pieces)
            appendMapElement(config, piece, labels);
        exported.append(m);
    }
    return exported;
}

void CScriptModel::SaveLogicObjects(XmlNode& root, const QList<int>& sections) const
{
    SectionElements elements(root);
    for (const int page : sections)
        elements.Get(page);
    for (const _tScriptLgcObj& o : m_logicObjects) {
        if (!IsScriptSection(o.page))
            break;
        appendLogicElement(elements.Get(o.page), o, Form::Script);
    }
}

void CScriptModel::ClearExportedFlags()
{
    for (_tScriptLgcObj& o : m_logicObjects)
        o.exported = false;
}

bool CScriptModel::CheckReadGroup(QList<_tScriptLgcObj>& group, const ModbusSpanIndex& spans,
                                  QStringList* messages) const
{
    group.removeIf([&](const _tScriptLgcObj& r) {
        if (spans.Contains(r.addr))
            return false;
        if (messages) {
            const QString where = r.page == kScriptGlobalSection ? QStringLiteral("Global")
                                                                  : QStringLiteral("Page[%1]").arg(r.page);
            messages->append(where + QStringLiteral(":mbAddr[%1] not exist!").arg(ModbusAddressText(r.addr)));
        }
        return true;
    });
    return true;
}

void CScriptModel::MergeReadRuns(QList<_tScriptLgcObj> reads, QList<_tScriptLgcObj>& out)
{
    if (reads.size() <= 1) {
        out += reads;
        return;
    }
    // Only Reads of one slave and one area join: one Read asks one device
    // for one kind of data. Within a slave the address order decides.
    std::stable_sort(reads.begin(), reads.end(), [](const _tScriptLgcObj& a, const _tScriptLgcObj& b) {
        return a.slaveID != b.slaveID ? a.slaveID < b.slaveID : a.addr < b.addr;
    });
    _tScriptLgcObj run = reads.first();
    for (qsizetype i = 1; i < reads.size(); ++i) {
        const _tScriptLgcObj& r = reads[i];
        const uint64_t runEnd = uint64_t(run.addr) + run.mblen;
        const uint64_t end = uint64_t(r.addr) + r.mblen;
        const bool joins = r.slaveID == run.slaveID && ModbusAreaOf(r.addr) == ModbusAreaOf(run.addr) &&
                           r.addr <= runEnd && std::max(end, runEnd) - run.addr <= 0xFFFF;
        if (!joins) {
            out.append(run);
            run = r;
            continue;
        }
        if (end > runEnd)
            run.mblen = static_cast<uint16_t>(end - run.addr);
    }
    out.append(run);
}

void CScriptModel::MergeReadGroup(const QList<_tScriptLgcObj>& group, QList<_tScriptLgcObj>& out) const
{
    out.clear();
    const auto ofPage = [&group](int page) {
        QList<_tScriptLgcObj> reads;
        for (const _tScriptLgcObj& r : group)
            if (r.page == page)
                reads.append(r);
        return reads;
    };
    MergeReadRuns(ofPage(kScriptGlobalSection), out);
    for (const _tScriptLgcObj& entry : m_usedPages)
        MergeReadRuns(ofPage(entry.page), out);
}

void CScriptModel::ExportLogicObjects(XmlNode& root, const QList<int>& sections, const ModbusSpanIndex& spans,
                                      QStringList* messages)
{
    SectionElements elements(root);
    for (const int page : sections)
        elements.Get(page);
    ClearExportedFlags();
    // One Read in runs of at most 64, into its own section.
    const auto exportRead = [&elements](_tScriptLgcObj r) {
        if (!IsScriptSection(r.page))
            return false;
        XmlNode& section = elements.Get(r.page);
        const int runs = r.mblen / kMaxReadRun;
        const int rest = r.mblen % kMaxReadRun;
        for (int i = 0; i < runs; ++i) {
            _tScriptLgcObj piece = r;
            piece.mblen = kMaxReadRun;
            appendLogicElement(section, piece, Form::Module);
            r.addr += kMaxReadRun;
        }
        if (rest != 0) {
            r.mblen = static_cast<uint16_t>(rest);
            appendLogicElement(section, r, Form::Module);
        }
        return true;
    };
    for (qsizetype i = 0; i < m_logicObjects.size(); ++i) {
        _tScriptLgcObj& o = m_logicObjects[i];
        if (!IsScriptSection(o.page))
            break;
        XmlNode& section = elements.Get(o.page);
        if (o.cmd != kScriptRead) {
            appendLogicElement(section, o, Form::Module);
            continue;
        }
        if (o.exported)
            continue;
        // The Read group: o and the Reads after it, up to the first other
        // command or other condition, that compare what o compares (all of
        // them when o's condition is always); Reads comparing something
        // else are passed over.
        o.exported = true;
        QList<_tScriptLgcObj> group{o};
        for (qsizetype j = i + 1; j < m_logicObjects.size(); ++j) {
            _tScriptLgcObj& p = m_logicObjects[j];
            if (p.cmd != kScriptRead || p.condition != o.condition)
                break;
            if (p.exported)
                continue;
            if (o.condition == kConditionAlways ||
                (p.vpaddr_condition == o.vpaddr_condition && p.value_condition == o.value_condition)) {
                p.exported = true;
                group.append(p);
            }
        }
        CheckReadGroup(group, spans, messages);
        if (m_bMergeReads) {
            QList<_tScriptLgcObj> merged;
            MergeReadGroup(group, merged);
            group = merged;
        }
        for (const _tScriptLgcObj& r : group)
            exportRead(r);
    }
}

QByteArray CScriptModel::ScriptXmlBytes(const QList<int>& sections) const
{
    XmlNode root = rootElement(m_config);
    SaveMapObjects(root.AddChild(QStringLiteral("config")), true);
    SaveLogicObjects(root, sectionsOrDefault(sections, DefaultSectionOrder()));
    return fw::WriteXmlTreeUtf16(root, fw::XmlDeclaration::Omitted);
}

bool CScriptModel::SaveScriptXml(const QString& path, QString* error, const QList<int>& sections) const
{
    return fw::WriteFileAtomic(path, ScriptXmlBytes(sections), error);
}

QByteArray CScriptModel::ModbusXmlBytes(QStringList* messages, const QList<int>& sections)
{
    XmlNode root = rootElement(m_config);
    // Reads are checked against the map objects the module gets.
    const ModbusSpanIndex spans(ExportMapObjects(root.AddChild(QStringLiteral("config")), false, messages));
    ExportLogicObjects(root, sectionsOrDefault(sections, DefaultSectionOrder()), spans, messages);
    return fw::WriteXmlTreeUtf16(root, fw::XmlDeclaration::Omitted);
}

bool CScriptModel::ExportModbusXml(QStringList* messages, QString* error, const QList<int>& sections)
{
    if (m_strModbusPath.isEmpty()) {
        if (error)
            *error = UiTexts().Output(OutputText::NoProjectOpen);
        return false;
    }
    return fw::WriteFileAtomic(m_strModbusPath, ModbusXmlBytes(messages, sections), error);
}

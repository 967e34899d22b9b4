#pragma once
// The Modbus master script as the script editor holds it: the settings, the
// map objects, the logic objects of every section, and the project's VPs
// and pages split into those the script uses and those still free. It is
// read from "Script.xml" (checked against the project as it is read),
// written back to "Script.xml", and exported as "Modbus.xml", the form the
// module runs. No window is needed for any of it.
//
// Invariants: every map object carries the identifier of one entry of
// m_allVps that is absent from m_freeVps; m_usedPages and m_freePages hold
// each entry of m_allPages once between them; every logic object's page is
// -1 or the page of an entry of m_usedPages.
#include "script/ScriptProjectData.h"
#include "script/ScriptRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace fw {
struct XmlNode;
}
class ModbusSpanIndex;

// What a read of a script file found.
struct ScriptReadReport {
    // Why an existing file was not read at all (not XML, not a script, too
    // large); empty when it was read or does not exist.
    QString error;
    // The objects and pages refused, one line each ending in "\r\n", in
    // reading order.
    QString lines;
    // Some check failed: the lines are for the user.
    bool failed = false;
};

class CScriptModel {
public:
    // Lookups of FindMapEntry, HasMapEntry and ReplaceMapKey.
    enum MapKey : int { kByVpAddress = 0, kByModbusAddress = 1 };

    // Files larger than this are refused unread.
    static constexpr qint64 kMaxFileBytes = 32 << 20;

    CScriptModel() = default;

    // ---- Lifecycle ----
    // Empties the seven lists and restarts both identifier counters.
    void ResetScript();
    // The VP entries of the project's number VPs and VP arrays, sorted by
    // address and numbered from 10000, into m_allVps and m_freeVps.
    void LoadProjectVps(const ScriptProjectData& project);
    // One page entry per project page into m_allPages and m_freePages.
    void LoadProjectPages(const ScriptProjectData& project);
    // Clears m_bModified, resets the script, lists the project's VPs and
    // pages and reads the file (a missing one leaves the script empty). The
    // settings stay unless the file sets them. False when the file is
    // missing or could not be read.
    bool LoadScript(const QString& path, const ScriptProjectData& project, ScriptReadReport* report);

    // ---- List operations (none marks the script modified) ----
    // Appends (afterId -1) or inserts after the map object `afterId` a copy
    // of the record, taking its VP entry (the record's id) out of
    // m_freeVps; false, with nothing changed, when that entry is not free
    // or no map object has afterId.
    bool AddMapObject(int64_t afterId, const _tScriptMapObj& record);
    // Appends copies of the records in order, taking their VP entries out of
    // m_freeVps in one pass over it: the way to add many at once, since each
    // AddMapObject looks through the free list. A record whose entry is not
    // free, or was taken by a record before it, is left out. The number of
    // records added.
    qsizetype AddMapObjects(const QList<_tScriptMapObj>& records);
    // Gives the map object's VP back to the end of m_freeVps, as a fresh VP
    // entry.
    bool RemoveMapObject(uint32_t id);
    static bool TakeEntryById(QList<_tScriptMapObj>& list, uint32_t id);
    // Gives the record the next logic identifier and appends it (afterId
    // -1) or inserts it after the logic object `afterId`, whatever its
    // section; false, with nothing changed, when no object has afterId.
    bool AddLogicObject(int64_t afterId, _tScriptLgcObj& record);
    bool RemoveLogicObject(uint32_t id);
    // Moves the page's entry from the free pages to the end of the used
    // pages, or back.
    bool UsePage(int page);
    bool ReleasePage(int page);
    bool PageExists(int page) const;

    // ---- The project's pages changed ----
    // The page lists and the logic objects of a script (the model's own, or
    // those an undo step keeps).
    struct PageLists {
        QList<_tScriptLgcObj>& allPages;
        QList<_tScriptLgcObj>& usedPages;
        QList<_tScriptLgcObj>& freePages;
        QList<_tScriptLgcObj>& logicObjects;
    };
    // What becomes of a page number: another one, or none for a page that
    // is gone (its section's objects go with it).
    using PageMap = std::function<std::optional<int>(int page)>;
    static void MapPagesIn(PageLists lists, const PageMap& map);
    // The project's page `from` is now `to`; what page `to` had goes with
    // that page.
    static PageMap Renumbering(int from, int to);
    static PageMap Dropping(const QList<int>& pages);
    PageLists Pages() { return {m_allPages, m_usedPages, m_freePages, m_logicObjects}; }

    _tScriptMapObj* FindMapObject(uint32_t id);
    _tScriptLgcObj* FindLogicObject(uint32_t id);
    const _tScriptMapObj* FindMapObject(uint32_t id) const;
    const _tScriptLgcObj* FindLogicObject(uint32_t id) const;
    static _tScriptLgcObj* FindPageEntry(QList<_tScriptLgcObj>& list, int page);
    static const _tScriptLgcObj* FindPageEntry(const QList<_tScriptLgcObj>& list, int page);
    // The entry with the lowest page number (the first of equal ones).
    static std::optional<_tScriptLgcObj> LowestPageEntry(const QList<_tScriptLgcObj>& list);
    // Copies: the entry with the lowest VP address; the first N16 entry, else
    // the last entry; the entry with the lowest Modbus address. None for an
    // empty list.
    static std::optional<_tScriptMapObj> LowestVpEntry(const QList<_tScriptMapObj>& list);
    static std::optional<_tScriptMapObj> FirstN16Entry(const QList<_tScriptMapObj>& list);
    static std::optional<_tScriptMapObj> LowestModbusEntry(const QList<_tScriptMapObj>& list);
    // By VP address (the slave is not looked at), or by Modbus address and
    // slave. The address text is a number, decimal or "0x" hexadecimal.
    static _tScriptMapObj* FindMapEntry(QStringView address, QList<_tScriptMapObj>& list, int mode, int slaveId = 0);
    static bool HasMapEntry(QStringView address, const QList<_tScriptMapObj>& list, int mode);
    // In the first entry whose key equals oldValue, sets the key to newValue.
    static bool ReplaceMapKey(uint32_t oldValue, QList<_tScriptMapObj>& list, int mode, uint32_t newValue);
    // True when the Modbus address lies in the span of a map object (from
    // its mbaddr, mblen long; slaves not compared).
    bool IsMappedModbusAddress(uint32_t address) const;

    // Stable sorts by logic address, as unsigned numbers.
    static void SortLogicObjectsByAddr(QList<_tScriptLgcObj>& list);

    // ---- Files ----
    // Reads a script file into the model, which LoadScript has emptied:
    // settings, map objects, the global section and the page sections, each
    // checked against the project and refused with a report line when it
    // does not fit. Nothing is changed when the file cannot be read at all.
    // False when the file is missing or could not be read; true otherwise,
    // also when objects were refused.
    bool ReadScriptXml(const QString& path, ScriptReadReport* report);
    bool ReadScriptBytes(const QByteArray& bytes, ScriptReadReport* report);
    // The file exists, is XML and its root element is "Modbus".
    static bool IsModbusScriptFile(const QString& path, QString* error = nullptr);

    // "Script.xml": the sections in `sections` order (-1 the global one),
    // by default the global one and then the page sections by page number.
    QByteArray ScriptXmlBytes(const QList<int>& sections = {}) const;
    // Writes the file whole or not at all.
    bool SaveScriptXml(const QString& path, QString* error = nullptr, const QList<int>& sections = {}) const;
    // "Modbus.xml": map spans cut into pieces of 255 VPs (CutMapObject),
    // Reads grouped, merged when m_bMergeReads is on and cut into runs of
    // 64; a map object whose span cannot be cut, and a Read whose Modbus
    // address lies in no exported map object, are left out with a line in
    // `messages`. Marks the exported flags of the logic objects.
    QByteArray ModbusXmlBytes(QStringList* messages, const QList<int>& sections = {});
    // Writes m_strModbusPath whole or not at all.
    bool ExportModbusXml(QStringList* messages, QString* error = nullptr, const QList<int>& sections = {});

    // The "relative" elements of a map object in "Modbus.xml": pieces of at
    // most 255 VPs in VP order, each taking the next part of the object's
    // Modbus span (cut where its area ends), as much as its own VPs fill;
    // an object of up to 255 VPs is one piece with its whole span. False,
    // with no pieces, when the span leaves some piece without length (an
    // mblen of 0, or too short for the VPs before the last piece) or lies in
    // no area; true without pieces for an object of no VPs.
    static bool CutMapObject(const _tScriptMapObj& object, QList<_tScriptMapObj>* pieces);
    // The export's message for such an object.
    static QString UncoveredMapText(const _tScriptMapObj& object);

    // The sections in the default file order.
    QList<int> DefaultSectionOrder() const;
    // "<name a="v" b="w" />": an element as report lines show it.
    static QString FormatElementText(const fw::XmlNode& element);

    // ---- The model ----
    QList<_tScriptMapObj> m_mapObjects;
    QList<_tScriptMapObj> m_freeVps;  // VP entries no map object uses
    QList<_tScriptMapObj> m_allVps;   // every number VP and VP array, by address
    QList<_tScriptLgcObj> m_usedPages; // pages with a section, in the order added
    QList<_tScriptLgcObj> m_freePages;
    QList<_tScriptLgcObj> m_allPages;  // project order
    QList<_tScriptLgcObj> m_logicObjects;
    _tScriptConfig m_config;
    uint32_t m_nextMapId = kScriptFirstId;
    uint32_t m_nextLogicId = kScriptFirstId;
    int m_bModified = 0;
    int m_bMergeReads = 0;
    QString m_strScriptPath;
    QString m_strModbusPath;

private:
    struct ReadIndex;
    bool readDocument(const fw::XmlNode& root, ScriptReadReport* report);
    bool ReadMapObjects(const fw::XmlNode& config, QString& report, ReadIndex& index);
    bool ReadLogicObjects(const fw::XmlNode* section, QString& report, int page, const ReadIndex& index);

    void SaveMapObjects(fw::XmlNode& config, bool labels) const;
    // The map objects exported; those CutMapObject refuses get a message.
    QList<_tScriptMapObj> ExportMapObjects(fw::XmlNode& config, bool labels, QStringList* messages) const;
    void SaveLogicObjects(fw::XmlNode& root, const QList<int>& sections) const;
    void ExportLogicObjects(fw::XmlNode& root, const QList<int>& sections, const ModbusSpanIndex& spans,
                            QStringList* messages);
    bool CheckReadGroup(QList<_tScriptLgcObj>& group, const ModbusSpanIndex& spans, QStringList* messages) const;
    void MergeReadGroup(const QList<_tScriptLgcObj>& group, QList<_tScriptLgcObj>& out) const;
    static void MergeReadRuns(QList<_tScriptLgcObj> reads, QList<_tScriptLgcObj>& out);
    void ClearExportedFlags();
};

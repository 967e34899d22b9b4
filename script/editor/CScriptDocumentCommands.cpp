// The script editor's toolbar commands: the files (import, save, export),
// the structure (add, delete, move, sort, copy, paste, clear all) and the
// Read merge switch. Every command that changes the script is one undo step
// and marks the script modified; one that changes nothing leaves both alone.
#include "script/editor/CScriptDocument.h"

#include "script/editor/ScriptDocumentUndo.h"
#include "script/editor/ScriptEditorTexts.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "fw/files/FileGroup.h"
#include "fw/ui/DialogHook.h"
#include "script/ScriptCodes.h"
#include "script/ScriptFileTimes.h"

#include <QFileInfo>
#include <QSet>

void CScriptDocument::showMessage(const QString& message) const { fw::MessageBox(m_pDialogParent, message); }

// ---- Files ----

bool CScriptDocument::AskToSave()
{
    if (!m_bModified)
        return true;
    const int answer = fw::MessageBox(m_pDialogParent, text(kTextAskSave), QString(), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    return answer != IDYES || OnSave();
}

void CScriptDocument::OnImport()
{
    if (!AskToSave())
        return;
    const QString path = fw::GetOpenFileName(m_pDialogParent, QString(), QStringLiteral("(*.xml)|*.xml||"));
    if (path.isEmpty())
        return;
    QString why;
    if (!IsModbusScriptFile(path, &why)) {
        showMessage(GetScriptText(ScriptText::NotAScript, path, why));
        return;
    }
    // The imported file is read into the editor; saving still writes the
    // project's own "Script.xml".
    LoadScript(path);
}

namespace {

// The name the last copy of the unreadable file `script` is kept under:
// "Script.unreadable.xml", or the first of "Script.unreadable-2.xml",
// "-3" ... that nothing has taken, so that the copy of an earlier one stays.
// Empty when every name up to kMaxCopies is taken.
QString freeLastCopyName(const QFileInfo& script)
{
    constexpr int kMaxCopies = 1000;
    const QString stem = script.absolutePath() + u'/' + script.completeBaseName() + QStringLiteral(".unreadable");
    for (int n = 1; n <= kMaxCopies; ++n) {
        const QString name = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".xml");
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
    return {};
}

} // namespace

bool CScriptDocument::writeScriptFiles(const QByteArray* modbus, QString* error)
{
    if (m_strScriptPath.isEmpty()) {
        *error = UiTexts().Output(OutputText::NoProjectOpen);
        return false;
    }
    // An unreadable file stays as it was while the editor holds only the
    // empty script its failed read left: saving that would lose it.
    const bool madeHere = !m_undo.empty() || m_bModified || m_bScriptImported;
    if (m_bScriptFileUnreadable && !madeHere) {
        *error = GetScriptText(ScriptText::UnreadableKept, m_strScriptPath);
        return false;
    }
    const QFileInfo script(m_strScriptPath);
    // The files go in place together: the module never reads an export
    // that is older or newer than the script beside it.
    fw::SweepAbandonedEntries(script.absolutePath());
    fw::FileGroup group(script.absolutePath());
    QString lastCopy;
    // The file may have been written anew since it was found unreadable;
    // it is kept beside all the same, since this save replaces it, and the
    // line says which it was.
    bool readableNow = false;
    if (m_bScriptFileUnreadable && script.exists()) {
        readableNow = IsModbusScriptFile(m_strScriptPath);
        lastCopy = freeLastCopyName(script);
        if (lastCopy.isEmpty()) {
            *error = GetScriptText(ScriptText::NoNameForLastCopy, m_strScriptPath);
            return false;
        }
        if (!group.Copy(m_strScriptPath, lastCopy, error))
            return false;
    }
    if (!group.Write(m_strScriptPath, ScriptXmlBytes(TreeSectionOrder()), error) ||
        (modbus && !group.Write(m_strModbusPath, *modbus, error)) || !group.Commit(error))
        return false;
    KeepScriptFileTimes(m_strScriptPath, m_strModbusPath, modbus == nullptr);
    if (!lastCopy.isEmpty())
        theApp.PrintOutput(GetScriptText(readableNow ? ScriptText::WrittenAnewSetAside : ScriptText::UnreadableSetAside,
                                         m_strScriptPath, lastCopy));
    m_bScriptFileUnreadable = false;
    return true;
}

bool CScriptDocument::OnSave()
{
    // Nothing goes into a project folder that is no longer the editor's
    // own working copy; the line says so.
    if (!theApp.m_projectManager.WorkingCopyAtHand())
        return false;
    QString error;
    if (!writeScriptFiles(nullptr, &error)) {
        showMessage(GetScriptText(ScriptText::SaveFailed, m_strScriptPath, error));
        return false;
    }
    if (m_markProjectModified)
        m_markProjectModified();
    m_bModified = 0;
    m_nCleanIndex = static_cast<long long>(m_nUndoIndex);
    WriteRootText();
    return true;
}

void CScriptDocument::OnExport()
{
    int dummy = 0;
    int& busy = m_exportBusy ? m_exportBusy() : dummy;
    if (busy || !theApp.m_projectManager.WorkingCopyAtHand())
        return;
    busy = 1;
    // Save and export in one group: both files new, or both as they were.
    QStringList leftOut;
    QString error;
    const QByteArray modbus = ModbusXmlBytes(&leftOut, TreeSectionOrder());
    const bool written = writeScriptFiles(&modbus, &error);
    if (written) {
        if (m_markProjectModified)
            m_markProjectModified();
        m_bModified = 0;
        m_nCleanIndex = static_cast<long long>(m_nUndoIndex);
        WriteRootText();
    }
    busy = 0;
    // The Reads left out, in one box.
    if (!leftOut.isEmpty())
        showMessage(leftOut.join(u'\n'));
    if (written)
        showMessage(m_strModbusPath + QStringLiteral("    OK"));
    else
        showMessage(GetScriptText(ScriptText::ExportFailed, m_strModbusPath, error));
}

void CScriptDocument::OnToggleMergeReads() { m_bMergeReads = m_bMergeReads ? 0 : 1; }

// ---- Add ----

namespace {

// A new logic object as Add makes it: a Read without condition of slave 1
// and one VP, comparing and writing the project's lowest VP, reading the
// lowest Modbus address of the script.
_tScriptLgcObj newLogicObject(const CScriptModel& m, int page)
{
    _tScriptLgcObj o;
    o.cmd = kScriptRead;
    o.condition = kConditionAlways;
    o.value_type = kValueConst;
    o.slaveID = 1;
    o.vplen = 1;
    o.page = static_cast<int16_t>(page);
    if (const auto vp = CScriptModel::LowestVpEntry(m.m_allVps)) {
        o.vpaddr_condition = vp->vpaddr;
        o.vpaddr_val = vp->vpaddr;
        o.addr = vp->vpaddr;
    }
    if (const auto map = CScriptModel::LowestModbusEntry(m.m_mapObjects)) {
        o.addr = map->mbaddr;
        o.mblen = map->mblen;
    } else {
        // Without map objects there is nothing to read yet: the first
        // holding register, one long.
        o.addr = ModbusAddressFrom(0, kModbusHoldingReg);
        o.mblen = 1;
    }
    return o;
}

void setLengths(_tScriptMapObj& o)
{
    const int length = ModbusLengthFor(o);
    if (length >= 0) {
        o.mblen = static_cast<uint16_t>(length);
        o.mblenMax = static_cast<uint16_t>(length);
    }
}

} // namespace

void CScriptDocument::OnAddObject()
{
    QStandardItem* item = m_hCurrentItem;
    if (!item)
        return;
    EditScope edit(*this);
    QStandardItem* parent = item->parent();
    const int kind = KindOf(item);
    const int parentKind = KindOf(parent);
    if (kind == kItemMapBranch) {
        // At the end, on the lowest holding register no map object has.
        std::optional<_tScriptMapObj> entry = FirstN16Entry(m_freeVps);
        if (entry) {
            QSet<uint32_t> used;
            for (const _tScriptMapObj& m : m_mapObjects)
                used.insert(m.mbaddr);
            uint32_t n = 0;
            while (n < 0xFFFF && used.contains(0x40000 + n))
                ++n;
            entry->mbType = kModbusHoldingReg;
            entry->mbaddr = 0x40000 + n;
            entry->slaveID = 1;
            setLengths(*entry);
            if (AddMapObject(-1, *entry))
                InsertMapItem(item, item->rowCount() - 1, *entry, false);
        }
    } else if (kind == kItemMap) {
        // After the selected one: the free VP of the lowest address, on the
        // holding register of its place among the project's VPs.
        std::optional<_tScriptMapObj> entry = LowestVpEntry(m_freeVps);
        if (entry) {
            entry->mbType = kModbusHoldingReg;
            entry->mbaddr = 0x40000 + (entry->id - kScriptFirstId);
            entry->slaveID = 1;
            setLengths(*entry);
            if (AddMapObject(KeyOf(item), *entry))
                InsertMapItem(parent, item->row(), *entry, true);
        }
    } else if (kind == kItemLogicBranch) {
        if (const auto page = LowestPageEntry(m_freePages); page && UsePage(page->page))
            InsertSectionItem(page->page);
    } else if (kind == kItemGlobal || kind == kItemPage) {
        _tScriptLgcObj o = newLogicObject(*this, KeyOf(item));
        if (AddLogicObject(-1, o))
            InsertLogicItem(item, item->rowCount() - 1, o, false);
    } else if (kind == kItemLogic && (parentKind == kItemGlobal || parentKind == kItemPage)) {
        _tScriptLgcObj o = newLogicObject(*this, KeyOf(parent));
        if (AddLogicObject(KeyOf(item), o))
            InsertLogicItem(parent, item->row(), o, true);
    }
    WriteRootText();
}

// ---- Delete ----

void CScriptDocument::OnDelete()
{
    QStandardItem* item = m_hCurrentItem;
    if (!item)
        return;
    EditScope edit(*this);
    const int kind = KindOf(item);
    if (kind == kItemMap) {
        if (RemoveMapObject(static_cast<uint32_t>(KeyOf(item))))
            removeItem(item);
    } else if (kind == kItemLogic) {
        if (RemoveLogicObject(static_cast<uint32_t>(KeyOf(item))))
            removeItem(item);
    } else if (kind == kItemPage) {
        const int page = KeyOf(item);
        if (ReleasePage(page)) {
            m_logicObjects.removeIf([page](const _tScriptLgcObj& o) { return o.page == page; });
            removeItem(item);
        }
    }
    WriteRootText();
}

// ---- Move and sort ----

namespace {

template <class List>
void swapById(List& list, uint32_t a, uint32_t b)
{
    qsizetype i = -1, j = -1;
    for (qsizetype k = 0; k < list.size(); ++k) {
        if (list[k].id == a)
            i = k;
        else if (list[k].id == b)
            j = k;
    }
    if (i >= 0 && j >= 0)
        list.swapItemsAt(i, j);
}

} // namespace

void CScriptDocument::moveSelected(int delta)
{
    QStandardItem* item = m_hCurrentItem;
    QStandardItem* parent = item ? item->parent() : nullptr;
    if (!parent || (KindOf(item) != kItemMap && KindOf(item) != kItemLogic))
        return;
    const int neighbourRow = item->row() + delta;
    if (neighbourRow < 0 || neighbourRow >= parent->rowCount())
        return;
    EditScope edit(*this);
    QStandardItem* neighbour = parent->child(neighbourRow);
    const uint32_t a = static_cast<uint32_t>(KeyOf(item)), b = static_cast<uint32_t>(KeyOf(neighbour));
    // In the logic list the neighbour is the next object of the same
    // section, wherever it stands.
    if (KindOf(item) == kItemMap)
        swapById(m_mapObjects, a, b);
    else
        swapById(m_logicObjects, a, b);
    // The two items exchange the objects they show; the selection follows
    // the moved object.
    item->setData(static_cast<int>(b), kRoleKey);
    neighbour->setData(static_cast<int>(a), kRoleKey);
    select(neighbour);
    WriteRootText();
}

void CScriptDocument::OnMoveUp() { moveSelected(-1); }

void CScriptDocument::OnMoveDown() { moveSelected(+1); }

bool CScriptDocument::SortMapObjectsByVp(QList<_tScriptMapObj>& list, bool mark)
{
    // A bubble sort that swaps only a strictly smaller key forward, each pass
    // ending where the last one swapped: equal keys keep their order, and an
    // already sorted list is not touched.
    qsizetype end = list.size();
    bool swapped = false;
    while (end > 1) {
        qsizetype last = 0;
        for (qsizetype i = 1; i < end; ++i)
            if (list.at(i).vpaddr < list.at(i - 1).vpaddr) {
                list.swapItemsAt(i, i - 1);
                last = i;
                swapped = true;
            }
        end = last;
    }
    if (mark && swapped)
        m_bModified = 1;
    return true;
}

void CScriptDocument::OnSortMapObjects()
{
    EditScope edit(*this);
    const int selectedKind = KindOf(m_hCurrentItem);
    const int selectedKey = KeyOf(m_hCurrentItem);
    const int wasModified = m_bModified;
    m_bModified = 0;
    SortMapObjectsByVp(m_mapObjects, true);
    const bool changed = m_bModified != 0;
    m_bModified = wasModified || changed;
    if (!changed)
        return;
    QStandardItem* branch = MapBranch();
    for (int i = 0; branch && i < branch->rowCount() && i < m_mapObjects.size(); ++i)
        branch->child(i)->setData(static_cast<int>(m_mapObjects[i].id), kRoleKey);
    // The selection stays with the object it showed.
    if (selectedKind == kItemMap)
        select(FindItem(kItemMap, selectedKey));
    WriteRootText();
}

// ---- Copy and paste ----

void CScriptDocument::OnCopy()
{
    m_bClipValid = false;
    if (m_nSelKind == SNK_LOGIC_OBJECT) {
        m_nClipKind = SNK_LOGIC_OBJECT;
        m_nClip = KeyOf(m_hCurrentItem);
        m_bClipValid = true;
    } else if (m_nSelKind == SNK_SECTION) {
        m_nClipKind = SNK_SECTION;
        m_nClip = KeyOf(m_hCurrentItem);
        m_bClipValid = true;
    }
}

void CScriptDocument::OnPaste()
{
    QStandardItem* item = m_hCurrentItem;
    if (!m_bClipValid || !item)
        return;
    EditScope edit(*this);
    const bool onLogic = m_nSelKind == SNK_LOGIC_OBJECT;
    const bool onSection = m_nSelKind == SNK_SECTION;
    _tScriptLgcObj* selected = onLogic ? SelectedLogicObject() : nullptr;
    if (m_nClipKind == SNK_LOGIC_OBJECT) {
        // What was copied is read now; an object deleted since pastes
        // nothing.
        const _tScriptLgcObj* source = FindLogicObject(static_cast<uint32_t>(m_nClip));
        if (!source || (!selected && !onSection))
            return;
        _tScriptLgcObj copy = *source;
        if (selected) {
            copy.page = selected->page;
            if (AddLogicObject(selected->id, copy))
                InsertLogicItem(item->parent(), item->row(), copy, true);
        } else {
            copy.page = static_cast<int16_t>(KeyOf(item));
            if (AddLogicObject(-1, copy))
                InsertLogicItem(item, item->rowCount() - 1, copy, false);
        }
        WriteRootText();
        return;
    }
    // A section: copies of its objects, in list order.
    const int from = m_nClip;
    if (from != kScriptGlobalSection && !FindPageEntry(m_usedPages, from))
        return; // the section is gone
    QList<_tScriptLgcObj> sources;
    for (const _tScriptLgcObj& o : m_logicObjects)
        if (o.page == from)
            sources.append(o);
    QStandardItem* targetSection = nullptr;
    int page = 0;
    int64_t after = -1;
    int afterRow = -1;
    if (selected) {
        if (selected->page == from)
            return;
        page = selected->page;
        after = selected->id;
        targetSection = item->parent();
        afterRow = item->row();
    } else if (onSection) {
        page = KeyOf(item);
        if (page == from)
            return;
        targetSection = item;
        afterRow = item->rowCount() - 1;
    } else {
        const auto free = LowestPageEntry(m_freePages);
        if (!free || !UsePage(free->page))
            return;
        page = free->page;
        InsertSectionItem(page);
        targetSection = SectionItem(page);
        afterRow = targetSection ? targetSection->rowCount() - 1 : -1;
    }
    for (_tScriptLgcObj copy : sources) {
        copy.page = static_cast<int16_t>(page);
        if (!AddLogicObject(after, copy))
            break;
        after = copy.id;
        InsertLogicItem(targetSection, afterRow, copy, false);
        ++afterRow;
    }
    WriteRootText();
}

// ---- Clear all ----

void CScriptDocument::OnClearAll()
{
    if (fw::MessageBox(m_pDialogParent, text(kTextAskClear), QString(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    EditScope edit(*this);
    ResetScript();
    RebuildTree();
    BuildEmptyGrid();
    const ScriptProjectData project = m_projectData ? m_projectData() : ScriptProjectData{};
    LoadProjectVps(project);
    LoadProjectPages(project);
    m_bModified = 1;
    WriteRootText();
}

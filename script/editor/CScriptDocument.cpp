// The script document: loading, the tree of the script, the selection and
// the undo steps. The commands are in CScriptDocumentCommands.cpp, the
// grids in CScriptDocumentGrids.cpp.
#include "script/editor/CScriptDocument.h"

#include "script/editor/ScriptDocumentUndo.h"
#include "script/editor/ScriptEditorTexts.h"

#include "app/core/CCorvaneApp.h"
#include "fw/files/FolderListing.h"
#include "fw/ui/DialogHook.h"
#include "script/ScriptCodes.h"

#include <algorithm>

// The document reaches the open project through three callbacks, so its other code need not name
// the project manager. The explicit int& return type of the last one hands out the manager's own
// busy flag; without it the lambda would return a copy.
CScriptDocument::CScriptDocument() : m_grid(1368)
{
    m_projectData = [] { return ScriptProjectDataOf(theApp.m_projectManager); };
    m_markProjectModified = [] { theApp.m_projectManager.SetModified(); };
    m_exportBusy = []() -> int& { return theApp.m_projectManager.m_bModbusExportBusy; };
    m_grid.EnableHeaderCtrl(false);
    m_grid.SetVSDotNetLook(true);
    m_grid.MarkModifiedProperties(false);
    // The handler captures this, so the document must stay at one address for as long as the grid
    // can report a change.
    m_grid.SetChangeHandler([this](fw::CMFCPropertyGridCtrl*, fw::CMFCPropertyGridProperty* p) { OnPropertyChanged(p); });
}

CScriptDocument::~CScriptDocument() = default;

QString CScriptDocument::text(int dialogNumber) const { return theApp.m_Multilingual.Dialog(dialogNumber); }

// ---- Loading ----

void CScriptDocument::SetResourceFolder(const QString& folder)
{
    // Read and written under the names the folder has, in whatever case: a
    // project from a system whose names ignore case may hold "SCRIPT.XML".
    m_strScriptPath = fw::FileIn(folder, QStringLiteral("Script.xml"));
    // Both paths are set together here and cleared together in CloseScript. CommandsOfPage and
    // followPages take an empty script path to mean that there is no script to work on.
    m_strModbusPath = fw::FileIn(folder, QStringLiteral("Modbus.xml"));
}

// Besides the model's data, this drops what refers to the old script by pointer or key: the
// selected item, the last parent and the copied entry. The tree and the undo steps are left alone,
// so LoadScript and CloseScript go on to RebuildTree and resetUndo.
void CScriptDocument::ResetScript()
{
    CScriptModel::ResetScript();
    m_hCurrentItem = nullptr;
    m_nSelKind = SNK_NONE;
    m_lastParentKind = 0;
    m_lastParentKey = 0;
    m_bClipValid = false;
    m_nClipKind = SNK_NONE;
}

// Loads the project's VPs and pages first, then reads the script over them. The tree, the empty
// grid and the undo list are renewed even when the read fails, so that no item or step of the
// previous script stays behind; the result tells whether the read succeeded.
bool CScriptDocument::LoadScript(const QString& path)
{
    ScriptReadReport report;
    m_bModified = 0;
    ResetScript();
    const ScriptProjectData project = m_projectData ? m_projectData() : ScriptProjectData{};
    LoadProjectVps(project);
    LoadProjectPages(project);
    const bool read = ReadScriptXml(path, &report);
    // The unreadable flag follows the project's own file alone, so importing another file leaves
    // it as it was. A failed import does not count as imported either.
    if (path == m_strScriptPath) {
        m_bScriptFileUnreadable = !report.error.isEmpty();
        m_bScriptImported = false;
    } else if (read) {
        m_bScriptImported = true;
    }
    // A file that could not be read at all is reported with its path and error; otherwise the
    // collected lines are shown, and then just for a failed read.
    if (!report.error.isEmpty())
        showMessage(GetScriptText(ScriptText::FileUnreadable, path, report.error));
    else if (report.failed && !report.lines.isEmpty())
        showMessage(report.lines);
    RebuildTree();
    BuildEmptyGrid();
    // The loaded state becomes step 0 and also the clean state, so undoing back to it takes the
    // asterisk off the root again.
    resetUndo();
    return read;
}

// The rebuilt tree is not empty: it still has the root, the two branches and the Global section,
// which the item lookups count on.
void CScriptDocument::CloseScript()
{
    m_bModified = 0;
    ResetScript();
    m_strScriptPath.clear();
    m_strModbusPath.clear();
    RebuildTree();
    BuildEmptyGrid();
    resetUndo();
}

// ---- The tree ----

int CScriptDocument::KindOf(const QStandardItem* item) { return item ? item->data(kRoleKind).toInt() : 0; }

int CScriptDocument::KeyOf(const QStandardItem* item) { return item ? item->data(kRoleKey).toInt() : 0; }

namespace {

// A tree item that holds its kind and key and, for the root and the
// objects, works its text out from the script when a view asks for it: a
// tree of thousands of objects is built without formatting one text, and
// an item always shows its object as it is.
class ScriptTreeItem : public QStandardItem {
public:
    ScriptTreeItem(const CScriptDocument* doc, int kind, int key, const QString& fixedText)
        : m_doc(doc), m_kind(kind), m_key(key), m_text(fixedText)
    {
        setEditable(false);
    }

    // Texts of objects are looked up by id on every display request, so nothing has to be kept in
    // step with the object. An item whose object has gone from the lists shows an empty text until
    // the item is removed.
    QVariant data(int role) const override
    {
        if (role == CScriptDocument::kRoleKind)
            return m_kind;
        if (role == CScriptDocument::kRoleKey)
            return m_key;
        if (role != Qt::DisplayRole)
            return QStandardItem::data(role);
        switch (m_kind) {
        // For the root, m_text is just the leading word; the asterisk and the settings are read
        // from the document at this moment.
        case CScriptDocument::kItemRoot: return m_doc->FormatSettingsText(m_text);
        case CScriptDocument::kItemMap:
            if (const _tScriptMapObj* o = findMap())
                return CScriptDocument::MapItemText(*o);
            return QString();
        case CScriptDocument::kItemLogic:
            if (const _tScriptLgcObj* o = findLogic())
                return CScriptDocument::LogicItemText(*o);
            return QString();
        case CScriptDocument::kItemPage: return QStringLiteral("Page[%1]").arg(m_key);
        default: return m_text;
        }
    }

    // A text passed in is ignored and serves as a request to repaint, which is what the
    // setText(QString()) calls in this code rely on. The base class would store the text and stay
    // silent when the same one came again. A new key is announced because the text depends on it.
    void setData(const QVariant& value, int role) override
    {
        if (role == CScriptDocument::kRoleKey) {
            m_key = value.toInt();
            emitDataChanged();
        } else if (role == CScriptDocument::kRoleKind) {
            m_kind = value.toInt();
        } else if (role == Qt::DisplayRole || role == Qt::EditRole) {
            // The text follows the object; a view is told to ask again.
            emitDataChanged();
        } else {
            QStandardItem::setData(value, role);
        }
    }

private:
    // The key is held as an int, and the cast back restores the full id: 4294967295 is stored as
    // -1 and compares as 4294967295 again.
    const _tScriptMapObj* findMap() const
    {
        for (const _tScriptMapObj& o : m_doc->m_mapObjects)
            if (o.id == uint32_t(m_key))
                return &o;
        return nullptr;
    }
    const _tScriptLgcObj* findLogic() const
    {
        for (const _tScriptLgcObj& o : m_doc->m_logicObjects)
            if (o.id == uint32_t(m_key))
                return &o;
        return nullptr;
    }

    // Not owned. The items sit in the document's own tree and ask it for their texts, so none may
    // outlive it.
    const CScriptDocument* m_doc;
    int m_kind;
    int m_key;
    QString m_text; // a branch's or the global section's text; the root's word
};

} // namespace

// The caller owns the new item until it is put under a parent or into the tree.
QStandardItem* CScriptDocument::newItem(const QString& itemText, int kind, int key) const
{
    return new ScriptTreeItem(this, kind, key, itemText);
}

QStandardItem* CScriptDocument::RootItem() const { return m_tree.item(0); }

// The branches are found by position, so RebuildTree has to append the mapping branch first and
// the logic branch second. Both lookups give null while the tree has no root.
QStandardItem* CScriptDocument::MapBranch() const { return RootItem() ? RootItem()->child(0) : nullptr; }

QStandardItem* CScriptDocument::LogicBranch() const { return RootItem() ? RootItem()->child(1) : nullptr; }

QStandardItem* CScriptDocument::SectionItem(int page) const
{
    QStandardItem* branch = LogicBranch();
    if (!branch)
        return nullptr;
    for (int i = 0; i < branch->rowCount(); ++i)
        if (KeyOf(branch->child(i)) == page)
            return branch->child(i);
    return nullptr;
}

// Kind and key outlive a rebuild of the tree, while item pointers do not; restore and followPages
// use this to find the selection again. For the root, the branches and the Global section the key
// is ignored, as there is one of each.
QStandardItem* CScriptDocument::FindItem(int kind, int key) const
{
    QStandardItem* root = RootItem();
    if (!root)
        return nullptr;
    if (kind == kItemRoot)
        return root;
    if (kind == kItemMapBranch)
        return MapBranch();
    if (kind == kItemLogicBranch)
        return LogicBranch();
    if (kind == kItemGlobal || kind == kItemPage)
        return SectionItem(kind == kItemGlobal ? kScriptGlobalSection : key);
    if (kind == kItemMap) {
        QStandardItem* branch = MapBranch();
        for (int i = 0; branch && i < branch->rowCount(); ++i)
            if (KeyOf(branch->child(i)) == key)
                return branch->child(i);
        return nullptr;
    }
    if (kind == kItemLogic) {
        QStandardItem* branch = LogicBranch();
        // The key of a logic object is its id and says nothing of its page, so the sections are
        // searched in turn.
        for (int s = 0; branch && s < branch->rowCount(); ++s) {
            QStandardItem* section = branch->child(s);
            for (int i = 0; i < section->rowCount(); ++i)
                if (KeyOf(section->child(i)) == key)
                    return section->child(i);
        }
    }
    return nullptr;
}

QString CScriptDocument::FormatSettingsText() const { return FormatSettingsText(text(kTextScript)); }

// With the word "Script", a changed script and the settings 100, 1, 0 and 5 this gives
// "Script*(Interval=100,SlaveID=1,EnRTC=0,CmdInTime=5)".
QString CScriptDocument::FormatSettingsText(const QString& word) const
{
    return word + (m_bModified ? QStringLiteral("*") : QString()) +
           QStringLiteral("(Interval=%1,SlaveID=%2,EnRTC=%3,CmdInTime=%4)")
               .arg(m_config.interval)
               .arg(m_config.SlaveID)
               .arg(m_config.EnRTC)
               .arg(m_config.cmdintime);
}

// The label and the addresses are joined on with + and are not part of a string that arg() works
// on, so a label holding "%1" comes out as typed.
QString CScriptDocument::MapItemText(const _tScriptMapObj& o)
{
    QString t;
    if (!o.label.isEmpty())
        t += QLatin1Char('[') + o.label + QLatin1Char(']');
    t += QStringLiteral("Relative[") + VpAddressText(o.vpaddr) + QLatin1Char(',') + ModbusAddressText(o.mbaddr) +
         QLatin1Char(']');
    t += QStringLiteral(",vplen[%1],mblen[%2],slaveID[%3]").arg(o.vplen).arg(o.mblen).arg(o.slaveID);
    return t;
}

// The parts come in a fixed order: label, command, condition, what the command works on, length. A
// backlight-type kScriptBLCtrl command that always runs, with the constant 50 and vplen 1, ends in
// ",if(always),Const[50],vplen[1]".
QString CScriptDocument::LogicItemText(const _tScriptLgcObj& o)
{
    QString t;
    if (!o.label.isEmpty())
        t += QLatin1Char('[') + o.label + QLatin1Char(']');
    t += CommandText(o.cmd);
    if (o.condition == kConditionAlways)
        t += QStringLiteral(",if(always)");
    else
        t += QStringLiteral(",if(@") + VpAddressText(o.vpaddr_condition) + ConditionText(o.condition) +
             QString::number(o.value_condition) + QLatin1Char(')');
    // The separator is passed in and not written by the caller, so that a value type that is
    // neither constant nor variable leaves no stray comma.
    const auto operand = [&o](const char* before) {
        if (o.value_type == kValueConst)
            return QLatin1String(before) + QStringLiteral("Const[") + QString::number(o.constValue) + QLatin1Char(']');
        if (o.value_type == kValueVariable)
            return QLatin1String(before) + QStringLiteral("Variable[") + VpAddressText(o.vpaddr_val) + QLatin1Char(']');
        return QString();
    };
    switch (o.cmd) {
    case kScriptRead:
        t += QStringLiteral(",mbAddr[") + ModbusAddressText(o.addr) +
             QStringLiteral("],mblen[%1],slaveID[%2]").arg(o.mblen).arg(o.slaveID);
        break;
    case kScriptWrite: t += QStringLiteral(",vpAddr[") + VpAddressText(o.addr) + QStringLiteral("]=") + operand(""); break;
    case kScriptBLCtrl:
    case kScriptBeepCtrl: t += operand(","); break;
    default: break;
    }
    t += QStringLiteral(",vplen[%1]").arg(o.vplen);
    return t;
}

void CScriptDocument::WriteRootText()
{
    // The root works its text out; a view is told to show it again.
    if (QStandardItem* root = RootItem())
        root->setText(QString());
}

// The item goes below afterRow: -1 puts it first, and a row past the end is clamped, so afterRow 3
// in a parent of two rows appends it. With selectIt the object must already be in m_mapObjects,
// because OnTreeSelChanged turns away an item whose object it can't find.
void CScriptDocument::InsertMapItem(QStandardItem* parent, int afterRow, const _tScriptMapObj& o, bool selectIt)
{
    if (!parent)
        return;
    QStandardItem* item = newItem(QString(), kItemMap, static_cast<int>(o.id));
    parent->insertRow(std::clamp(afterRow + 1, 0, parent->rowCount()), item);
    if (selectIt)
        select(item);
}

// Works as InsertMapItem does, with the section item as parent; the object has to be in
// m_logicObjects before it is selected.
void CScriptDocument::InsertLogicItem(QStandardItem* parent, int afterRow, const _tScriptLgcObj& o, bool selectIt)
{
    if (!parent)
        return;
    QStandardItem* item = newItem(QString(), kItemLogic, static_cast<int>(o.id));
    parent->insertRow(std::clamp(afterRow + 1, 0, parent->rowCount()), item);
    if (selectIt)
        select(item);
}

// Returns the row after which the page belongs, keeping the sections in ascending order. With 3 in
// row 1 and 7 in row 2, page 5 gives 1 and is inserted at row 2. Both comparisons are strict, so a
// page that already has a section gives -1, as does an empty branch; 65535 stands as the upper
// bound behind the last row.
int CScriptDocument::sectionPosition(const QStandardItem* branch, int page)
{
    if (!branch || branch->rowCount() == 0)
        return -1;
    for (int i = 0; i < branch->rowCount(); ++i) {
        const int key = KeyOf(branch->child(i));
        const int next = i + 1 < branch->rowCount() ? KeyOf(branch->child(i + 1)) : 65535;
        if (key < page && page < next)
            return i;
    }
    return -1;
}

int CScriptDocument::FindSectionPosition(int page) const { return sectionPosition(LogicBranch(), page); }

// Does nothing for a page that is already shown, since no position is found for it.
void CScriptDocument::InsertSectionItem(int page)
{
    QStandardItem* branch = LogicBranch();
    const int at = FindSectionPosition(page);
    if (!branch || at < 0)
        return;
    branch->insertRow(at + 1, newItem(QString(), kItemPage, page));
}

// Deletes all items, so pointers to them are void afterwards and m_hCurrentItem is nulled first.
// The selection is not brought back here: a caller that wants to keep it must note kind and key
// beforehand and select again, as followPages does.
void CScriptDocument::RebuildTree()
{
    m_hCurrentItem = nullptr;
    m_tree.clear();
    // Built apart and then put into the model whole, so that a view is
    // told once.
    QStandardItem* root = newItem(text(kTextScript), kItemRoot, 0);
    QStandardItem* maps = newItem(text(kTextAddressMapping), kItemMapBranch, 0);
    QList<QStandardItem*> items;
    items.reserve(m_mapObjects.size());
    for (const _tScriptMapObj& o : m_mapObjects)
        items.append(newItem(QString(), kItemMap, static_cast<int>(o.id)));
    maps->appendRows(items);
    QStandardItem* logic = newItem(text(kTextLogicalProcessing), kItemLogicBranch, 0);
    // Global has to be in place before the pages: sectionPosition finds no place in an empty
    // branch, and Global is the lower bound for the first page. Used pages may come in any order,
    // so 7 and then 3 end up as Global, 3, 7, and a repeated page is skipped.
    logic->appendRow(newItem(QStringLiteral("Global"), kItemGlobal, kScriptGlobalSection));
    for (const _tScriptLgcObj& entry : m_usedPages)
        if (const int at = sectionPosition(logic, entry.page); at >= 0)
            logic->insertRow(at + 1, newItem(QString(), kItemPage, entry.page));
    // Items are grouped by page in one pass, which spares a search through the objects for each
    // section and keeps their list order within it.
    QHash<int, QList<QStandardItem*>> sectionItems;
    for (const _tScriptLgcObj& o : m_logicObjects)
        sectionItems[o.page].append(newItem(QString(), kItemLogic, static_cast<int>(o.id)));
    // take() removes the list it returns, so what is left in the hash afterwards are items without
    // a parent, which nobody else would delete.
    for (int i = 0; i < logic->rowCount(); ++i)
        logic->child(i)->appendRows(sectionItems.take(KeyOf(logic->child(i))));
    // Objects of a section without an item are not shown.
    for (const QList<QStandardItem*>& orphans : sectionItems)
        qDeleteAll(orphans);
    root->appendRow(maps);
    root->appendRow(logic);
    m_tree.appendRow(root);
    // Called once the tree is complete, so the receiver can already look up items in it.
    if (m_onRebuilt)
        m_onRebuilt();
}

// Snapshots store this order, which is how adding or removing an empty section is noticed as a
// change.
QList<int> CScriptDocument::TreeSectionOrder() const
{
    QList<int> pages;
    if (QStandardItem* branch = LogicBranch())
        for (int i = 0; i < branch->rowCount(); ++i)
            pages.append(KeyOf(branch->child(i)));
    return pages;
}

// Items work their texts out from their objects: a changed object only
// needs its item told to show it again.
void CScriptDocument::refreshObjectItems()
{
    // Two levels are enough: mapping objects and sections are children of the branches, and logic
    // objects are children of the sections. The root is refreshed separately by WriteRootText.
    for (QStandardItem* branch : {MapBranch(), LogicBranch()})
        for (int i = 0; branch && i < branch->rowCount(); ++i) {
            QStandardItem* child = branch->child(i);
            child->setText(QString());
            for (int k = 0; k < child->rowCount(); ++k)
                child->child(k)->setText(QString());
        }
}

void CScriptDocument::RefreshMapItemEverywhere(uint32_t id)
{
    if (QStandardItem* item = FindItem(kItemMap, static_cast<int>(id)))
        item->setText(QString());
}

void CScriptDocument::RefreshLogicItemEverywhere(uint32_t id)
{
    if (QStandardItem* item = FindItem(kItemLogic, static_cast<int>(id)))
        item->setText(QString());
}

// ---- Selection ----

void CScriptDocument::select(QStandardItem* item)
{
    // The document's selection and grid are set before the callback runs, so the callback finds
    // them up to date.
    OnTreeSelChanged(item);
    if (m_onSelect)
        m_onSelect(item);
}

// Removes the item alone; the object behind it is the caller's to remove. With rows A, B, C and
// the current one removed, B gives way to C, C to B, and a sole row to its parent. Removing an
// item that is not current leaves the selection as it is.
void CScriptDocument::removeItem(QStandardItem* item)
{
    if (!item)
        return;
    QStandardItem* parent = item->parent();
    const int row = item->row();
    // The selection moves on as a tree view moves it: to the next item,
    // else the one before, else the parent.
    const bool wasCurrent = m_hCurrentItem == item;
    // The neighbour is picked before removeRow, which deletes the item and shifts the rows.
    // m_hCurrentItem is cleared before that too, so it can't point to a deleted item in between.
    QStandardItem* next = nullptr;
    if (wasCurrent && parent)
        next = row + 1 < parent->rowCount() ? parent->child(row + 1) : row > 0 ? parent->child(row - 1) : parent;
    if (wasCurrent)
        m_hCurrentItem = nullptr;
    if (parent)
        parent->removeRow(row);
    else
        m_tree.removeRow(row);
    if (next)
        select(next);
}

// Looked up by id on each call and not kept as a pointer, since restore replaces the whole object
// lists. Null when the selection is of another kind or the object is gone.
_tScriptMapObj* CScriptDocument::SelectedMapObject()
{
    return m_nSelKind == SNK_MAP_OBJECT ? FindMapObject(static_cast<uint32_t>(KeyOf(m_hCurrentItem))) : nullptr;
}

_tScriptLgcObj* CScriptDocument::SelectedLogicObject()
{
    return m_nSelKind == SNK_LOGIC_OBJECT ? FindLogicObject(static_cast<uint32_t>(KeyOf(m_hCurrentItem))) : nullptr;
}

const _tScriptMapObj* CScriptDocument::SelectedMapObject() const
{
    return m_nSelKind == SNK_MAP_OBJECT ? FindMapObject(static_cast<uint32_t>(KeyOf(m_hCurrentItem))) : nullptr;
}

const _tScriptLgcObj* CScriptDocument::SelectedLogicObject() const
{
    return m_nSelKind == SNK_LOGIC_OBJECT ? FindLogicObject(static_cast<uint32_t>(KeyOf(m_hCurrentItem))) : nullptr;
}

// Brings the selection kind and the grid in line with the item. A null item is ignored, so the
// previous selection stays in force.
void CScriptDocument::OnTreeSelChanged(QStandardItem* item)
{
    if (!item)
        return;
    EditScope edit(*this); // a load may correct the object
    QStandardItem* parent = item->parent();
    if (!parent) {
        m_hCurrentItem = item;
        if (KindOf(item) == kItemRoot) {
            m_nSelKind = SNK_SETTINGS;
            buildGrid(kGridSettings);
            loadGrid();
            m_lastParentKind = 0;
            m_lastParentKey = 0;
        } else {
            m_nSelKind = SNK_NONE;
        }
        return;
    }
    // The parent is compared by kind and key: moving from an object of page 3 to one of page 7
    // keeps the kind but changes the key, so the grid is rebuilt. Between two objects of the same
    // section the grid is just loaded again.
    const bool parentChanged = KindOf(parent) != m_lastParentKind || KeyOf(parent) != m_lastParentKey;
    m_lastParentKind = KindOf(parent);
    m_lastParentKey = KeyOf(parent);
    const int kind = KindOf(item);
    // An object's grid is built anew when the selection moves to another
    // branch or section, and loaded for each object.
    if (kind == kItemMap || kind == kItemLogic) {
        const bool map = kind == kItemMap;
        const uint32_t id = static_cast<uint32_t>(KeyOf(item));
        // An item without an object leaves the current selection and its grid in place.
        if (map ? !FindMapObject(id) : !FindLogicObject(id))
            return;
        const GridKind grid = map ? kGridMap : kGridLogic;
        if (parentChanged || m_nGridKind != grid)
            buildGrid(grid);
        // Item and kind are set before loadGrid because SelectedMapObject and SelectedLogicObject
        // answer from these two fields.
        m_hCurrentItem = item;
        m_nSelKind = map ? SNK_MAP_OBJECT : SNK_LOGIC_OBJECT;
        loadGrid();
        return;
    }
    m_hCurrentItem = item;
    if (kind == kItemPage) {
        m_nSelKind = SNK_SECTION;
        buildGrid(kGridSection);
        loadGrid();
    } else if (kind == kItemGlobal) {
        // The Global section has no grid of its own but still counts as a selected section.
        BuildEmptyGrid();
        m_nSelKind = SNK_SECTION;
    } else {
        if (parentChanged)
            BuildEmptyGrid();
        m_nSelKind = SNK_NONE;
    }
}

// ---- Undo ----

namespace {

// Lists are implicitly shared, so two snapshots with nothing changed between them point to the
// same data and the first test settles it. Otherwise the objects are compared with mblenMax evened
// out on a copy: a difference in that field alone makes no undo step.
bool sameMaps(const QList<_tScriptMapObj>& a, const QList<_tScriptMapObj>& b)
{
    if (a.constData() == b.constData() && a.size() == b.size())
        return true;
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](_tScriptMapObj x, const _tScriptMapObj& y) {
        x.mblenMax = y.mblenMax;
        return x == y;
    });
}

// Works like sameMaps, here leaving the exported field out of the comparison.
bool sameLogic(const QList<_tScriptLgcObj>& a, const QList<_tScriptLgcObj>& b)
{
    if (a.constData() == b.constData() && a.size() == b.size())
        return true;
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](_tScriptLgcObj x, const _tScriptLgcObj& y) {
        x.exported = y.exported;
        return x == y;
    });
}

} // namespace

bool CScriptDocument::Snapshot::SameScript(const Snapshot& o) const
{
    // The selected kind and key are left out on purpose of the comparison, so merely moving the
    // selection makes no step. The cheap fields come first and spare the list comparisons when
    // they differ.
    return config == o.config && nextMapId == o.nextMapId && nextLogicId == o.nextLogicId && sections == o.sections &&
           sameMaps(mapObjects, o.mapObjects) && sameMaps(freeVps, o.freeVps) && sameMaps(allVps, o.allVps) &&
           sameLogic(usedPages, o.usedPages) && sameLogic(freePages, o.freePages) &&
           sameLogic(allPages, o.allPages) && sameLogic(logicObjects, o.logicObjects);
}

// Scopes may nest, and the one that finds the depth at 0 is the outermost and takes the snapshot.
// A command that opens a scope and then selects an item raises the depth to 1 and then to 2, and
// the whole becomes a single step.
CScriptDocument::EditScope::EditScope(CScriptDocument& doc) : m_doc(doc), m_bOutermost(doc.m_nEditDepth++ == 0)
{
    if (m_bOutermost && !doc.m_bRestoring)
        m_before = doc.snapshot();
}

CScriptDocument::EditScope::~EditScope()
{
    --m_doc.m_nEditDepth;
    // While restoring, no snapshot was taken at the start, so m_before is empty and comparing it
    // would report a change that nobody made.
    if (!m_bOutermost || m_doc.m_bRestoring)
        return;
    // A scope that ends with the script as it was leaves the undo list, the modified flag and the
    // redo steps untouched.
    if (m_before.SameScript(m_doc.snapshot()))
        return;
    m_doc.pushStep(std::move(m_before));
    m_doc.m_bModified = 1;
    m_doc.WriteRootText();
}

// Copying the lists is cheap, as they share their data until one side is changed. The selection is
// noted by kind and key because restore deletes the items.
CScriptDocument::Snapshot CScriptDocument::snapshot() const
{
    Snapshot s;
    s.mapObjects = m_mapObjects;
    s.freeVps = m_freeVps;
    s.allVps = m_allVps;
    s.usedPages = m_usedPages;
    s.freePages = m_freePages;
    s.allPages = m_allPages;
    s.logicObjects = m_logicObjects;
    s.config = m_config;
    s.nextMapId = m_nextMapId;
    s.nextLogicId = m_nextLogicId;
    s.sections = TreeSectionOrder();
    s.selectedKind = KindOf(m_hCurrentItem);
    s.selectedKey = KeyOf(m_hCurrentItem);
    return s;
}

// The snapshot passed in lies inside m_undo, so no step may be pushed while this runs;
// m_bRestoring sees to that for the edit scope that select opens.
void CScriptDocument::restore(const Snapshot& s)
{
    m_mapObjects = s.mapObjects;
    m_freeVps = s.freeVps;
    m_allVps = s.allVps;
    m_usedPages = s.usedPages;
    m_freePages = s.freePages;
    m_allPages = s.allPages;
    m_logicObjects = s.logicObjects;
    m_config = s.config;
    m_nextMapId = s.nextMapId;
    m_nextLogicId = s.nextLogicId;
    // The caller has already moved m_nUndoIndex. With a clean index of 2, undoing to 1 marks the
    // script changed and redoing to 2 clears the mark. The cast makes the comparison signed, so
    // that -1 matches no index.
    m_bModified = static_cast<long long>(m_nUndoIndex) != m_nCleanIndex;
    m_lastParentKind = 0;
    m_lastParentKey = 0;
    m_bRestoring = true;
    RebuildTree();
    WriteRootText();
    QStandardItem* item = FindItem(s.selectedKind, s.selectedKey);
    // The root takes over when nothing was selected at the time or the item can't be found.
    select(item ? item : RootItem());
    m_bRestoring = false;
}

void CScriptDocument::pushStep(Snapshot before)
{
    if (m_bRestoring)
        return;
    // A new edit drops the steps that could still be redone. With the index at 2 and the clean
    // index at 4, the clean state was among them, hence the -1 below.
    m_undo.resize(m_nUndoIndex);
    if (m_nCleanIndex > static_cast<long long>(m_nUndoIndex))
        m_nCleanIndex = -1; // the saved state can no longer be reached
    m_undo.push_back(Step{std::move(before), snapshot()});
    if (m_undo.size() > kMaxUndoSteps) {
        m_undo.erase(m_undo.begin());
        // Dropping the oldest step moves every index down by one: a clean index of 3 becomes 2,
        // while 0 becomes -1 because the state before the first step is lost.
        m_nCleanIndex = m_nCleanIndex > 0 ? m_nCleanIndex - 1 : -1;
    }
    m_nUndoIndex = m_undo.size();
}

// ---- The project's pages changed ----

int CScriptDocument::CommandsOfPage(int page) const
{
    if (m_strScriptPath.isEmpty())
        return -1;
    return int(std::count_if(m_logicObjects.begin(), m_logicObjects.end(),
                             [page](const _tScriptLgcObj& o) { return o.page == page; }));
}

// Carries a renumbering or deletion of pages into the script, the undo steps, the selection and
// the copied section. The steps are rewritten in place and no new one is added, so a later undo
// does not bring back a page number the project no longer has.
void CScriptDocument::followPages(const PageMap& map)
{
    if (m_strScriptPath.isEmpty())
        return;
    // The Global section is not a page and passes unchanged. With 3 renumbered to 5, Global, 2, 3
    // becomes Global, 2, 5; with 3 deleted it becomes Global, 2.
    const auto mapSections = [&map](QList<int>& sections) {
        QList<int> out;
        for (const int page : sections)
            if (page == kScriptGlobalSection)
                out.append(page);
            else if (const std::optional<int> now = map(page))
                out.append(*now);
        sections = out;
    };
    // Read before RebuildTree deletes the items. Only a page's key is a page number; for objects
    // it is an id, which the change does not affect.
    const int kind = KindOf(m_hCurrentItem);
    QList<int> selected{KeyOf(m_hCurrentItem)};
    if (kind == kItemPage)
        mapSections(selected);
    MapPagesIn(Pages(), map);
    // Both sides of each step are mapped, since Undo restores before and Redo restores after.
    for (Step& step : m_undo)
        for (Snapshot* s : {&step.before, &step.after}) {
            MapPagesIn({s->allPages, s->usedPages, s->freePages, s->logicObjects}, map);
            mapSections(s->sections);
        }
    // A section remembered by Copy follows, or is forgotten with its page.
    if (m_bClipValid && m_nClipKind == SNK_SECTION) {
        // The one-element list lets mapSections do the work here too: a deleted page leaves it
        // empty, which makes the copy invalid and its key 0.
        QList<int> clip{m_nClip};
        mapSections(clip);
        m_bClipValid = !clip.isEmpty();
        m_nClip = clip.value(0);
    }
    m_lastParentKind = 0;
    m_lastParentKey = 0;
    // Keeps the edit scope inside select from recording this as a step of the user's.
    m_bRestoring = true;
    RebuildTree();
    WriteRootText();
    QStandardItem* item = selected.isEmpty() ? nullptr : FindItem(kind, selected.first());
    select(item ? item : RootItem());
    m_bRestoring = false;
}

void CScriptDocument::PageRenumbered(int from, int to) { followPages(Renumbering(from, to)); }

void CScriptDocument::PagesDeleted(const QList<int>& pages) { followPages(Dropping(pages)); }

// Both indexes at 0 mean that the present state is the clean one, so this belongs after a load or
// a close and not in the middle of editing.
void CScriptDocument::resetUndo()
{
    m_undo.clear();
    m_nUndoIndex = 0;
    m_nCleanIndex = 0;
}

bool CScriptDocument::CanUndo() const { return m_nUndoIndex > 0; }

// m_nUndoIndex counts the steps in effect. With three steps and index 2, Undo restores the before
// side of m_undo[1], and Redo the after side of m_undo[2].
bool CScriptDocument::CanRedo() const { return m_nUndoIndex < m_undo.size(); }

void CScriptDocument::Undo()
{
    if (!CanUndo())
        return;
    // The index moves before restore is called, because restore derives the modified flag from it;
    // Redo keeps the same order.
    --m_nUndoIndex;
    restore(m_undo[m_nUndoIndex].before);
}

void CScriptDocument::Redo()
{
    if (!CanRedo())
        return;
    ++m_nUndoIndex;
    restore(m_undo[m_nUndoIndex - 1].after);
}

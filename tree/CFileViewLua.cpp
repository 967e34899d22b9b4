// The Lua and icon library branches of the resource tree: scripts added,
// made from the template, opened with their program and deleted; icon
// libraries created, edited, imported, exported and deleted; and both
// branches added or removed when the project's module model changes.
#include "tree/CFileView.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "dialogs/CLibIconSetDlg.h"
#include "fw/files/FolderListing.h"
#include "fw/sys/ProgramFolder.h"
#include "fw/ui/DialogHook.h"
#include "tree/CViewTree.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

// Keeps two branches of the resource tree in step with the project's Lua script table and its icon
// libraries. Commands start from the tree's current item, put a change to the project first and
// touch nodes only after it has answered; additions, imports and deletions that succeed set
// m_bModified. Node texts double as keys, so opening, exporting and deleting find their entry
// through the label. The two Rebuild methods take a model name and add or remove a whole branch
// according to what that model offers. Scripts are opened through a replaceable function shared by
// the whole process.
CProjectManager& project() { return theApp.m_projectManager; }
const QString& output(int n) { return theApp.m_Multilingual.Output(n); }

// Id 7 gives ICO007. Up to 999 the text is exactly six characters, which the lookups by left(6)
// rely on.
QString libraryText(int id) { return QStringLiteral("ICO%1").arg(id, 3, 10, QLatin1Char('0')); }

// The shell's answer in the form the Part's table knows: above 32 for a
// file that opened, 2 for a missing file, 31 for one without a program.
int desktopOpen(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return 2;
    // openUrl only says yes or no, so a refusal here is reported as 31 whatever its cause.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? 42 : 31;
}

// Hands out a reference to the single stored opener, so SetShellOpen can assign to it and
// OnOpenLua calls whichever is in force.
CFileView::ShellOpen& shellOpen()
{
    static CFileView::ShellOpen open = desktopOpen;
    return open;
}

// Searches direct children only and returns the first that matches by text or by kind. A null node
// yields nullptr, because the loop condition tests it before use.
QTreeWidgetItem* firstChildNamed(QTreeWidgetItem* node, const QString& text, int kind)
{
    for (int i = 0; node && i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        if (child->text(0) == text || CFileView::KindOf(child) == kind)
            return child;
    }
    return nullptr;
}

} // namespace

// An empty function puts desktopOpen back, so the stored opener is not left empty.
void CFileView::SetShellOpen(ShellOpen open) { shellOpen() = open ? std::move(open) : ShellOpen(desktopOpen); }

// desktopOpen yields only 2, 31 and 42; the other codes matter to an opener set through
// SetShellOpen. An empty result means there is nothing to show, and OnOpenLua then opens no box.
QString CFileView::ShellOpenErrorText(int value)
{
    switch (value) {
    case 0: return QStringLiteral("操作系统内存或资源不足");
    case 2: return QStringLiteral("指定的文件未找到");
    case 3: return QStringLiteral("找不到指定的路径");
    case 5: return QStringLiteral("操作系统拒绝访问指定的文件");
    case 8: return QStringLiteral("没有足够的内存来完成操作");
    case 11: return QStringLiteral(".exe文件无效");
    case 26: return QStringLiteral("发生共享违规");
    case 27: return QStringLiteral("文件名关联不完整或无效");
    case 28: return QStringLiteral("由于请求超时，无法完成DDE事务");
    case 29: return QStringLiteral("DDE事务失败");
    case 30: return QStringLiteral("由于正在处理其他DDE事务，因此无法完成DDE事务");
    case 31: return QStringLiteral("没有与给定文件扩展名关联的应用程序");
    case 32: return QStringLiteral("找不到指定的DLL");
    default: return QString();
    }
}

// The texts of the fixed roots are those of the language in force; the
// roots are also known by their kind.
QTreeWidgetItem* CFileView::FindLuaRoot(QTreeWidgetItem* node)
{
    return firstChildNamed(node, QStringLiteral("Lua"), NODE_LUA_ROOT);
}

QTreeWidgetItem* CFileView::FindIconLibraryRoot(QTreeWidgetItem* node)
{
    return firstChildNamed(node, QStringLiteral("Icon Pack"), NODE_ICONLIB_ROOT);
}

QTreeWidgetItem* CFileView::FindIconsRoot(QTreeWidgetItem* node)
{
    return firstChildNamed(node, QStringLiteral("Icons"), NODE_ICONS_ROOT);
}

// ---- Lua ----

void CFileView::OnAddLuaFile()
{
    // The parent is held for the whole run, because the loop below moves the current item to each
    // script it adds.
    QTreeWidgetItem* selected = m_tree->currentItem();
    if (!selected)
        return;
    CProjectManager& p = project();
    const QStringList files =
        fw::GetOpenFileNames(this, QString(), QStringLiteral("Lua file(*.lua)|*.lua||"), QStringLiteral("*.lua"));
    for (const QString& file : files) {
        const QString name = p.m_luaScriptTable.AddLuaScript(file);
        // An empty name means the table gave back no script; this file is passed over and the rest
        // are still tried.
        if (name.isEmpty())
            continue;
        QTreeWidgetItem* item = insertNode(selected, name, NODE_LUA_FILE, true);
        selected->setExpanded(true);
        m_tree->setCurrentItem(item);
        m_bHasLuaFile = true;
        p.m_bModified = 1;
    }
}

void CFileView::OnNewLuaFile()
{
    QTreeWidgetItem* selected = m_tree->currentItem();
    CProjectManager& p = project();
    // The check for an existing script is made on the table's list, not on m_bHasLuaFile, as the
    // menu entry itself stays enabled.
    if (!selected || !p.m_luaScriptTable.GetList().isEmpty())
        return;
    const QString name = p.m_luaScriptTable.AddLuaScript(fw::ProgramDataFolder() + QStringLiteral("luamain.lua"));
    if (name.isEmpty())
        return;
    QTreeWidgetItem* item = insertNode(selected, name, NODE_LUA_FILE, true);
    selected->setExpanded(true);
    // OnOpenLua works on the current item, so the new node has to be selected before that call.
    m_tree->setCurrentItem(item);
    OnOpenLua();
    m_bHasLuaFile = true;
    p.m_bModified = 1;
}

void CFileView::OnOpenLua()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    const QString name = item->text(0);
    // Only a plain name is joined to the folder, and the file opened is the
    // one of that name in whatever case it has: the editor it opens in
    // saves it there, not into a second file beside it.
    const int value = fw::IsPlainEntryName(name) ? shellOpen()(fw::FileIn(project().GetUserBinDir(), name)) : 2;
    // Only 33 and above counts as opened: 42 ends here, 31 brings up its text, and a code without
    // a text, such as 1, passes without a box.
    if (value <= 32) {
        const QString text = ShellOpenErrorText(value);
        if (!text.isEmpty())
            fw::MessageBox(this, text, QString(), MB_OK);
    }
}

void CFileView::OnDeleteLua()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    CProjectManager& p = project();
    const QString text = item->text(0);
    // Read before the item is deleted, since the remaining children of this parent need new labels
    // afterwards.
    QTreeWidgetItem* parent = item->parent();
    const bool removed = !text.isEmpty() && p.m_luaScriptTable.RemoveLuaScript(text);
    // The labels show nOffset, so the offsets must be worked out anew before RelabelScriptNodes
    // copies them.
    if (removed)
        p.m_luaScriptTable.RecalcOffsets();
    // The node goes even when the table removed nothing, but the project is then not marked as
    // modified.
    delete item;
    if (removed)
        RelabelScriptNodes(parent);
    m_bHasLuaFile = false;
    if (removed)
        p.m_bModified = 1;
}

// Works on the table only. The node, the labels and m_bModified are left to the caller, so
// RebuildLuaBranch can loop over the children while their count stays the same.
void CFileView::RemoveScriptOfNode(const QString& text)
{
    CProjectManager& p = project();
    if (!text.isEmpty() && p.m_luaScriptTable.RemoveLuaScript(text)) {
        p.m_luaScriptTable.RecalcOffsets();
        m_bHasLuaFile = false;
    }
}

// Rewrites the children's labels from the table's current offsets, matching by the name behind the
// prefix. A child whose name is not in the table keeps its text.
void CFileView::RelabelScriptNodes(QTreeWidgetItem* parent)
{
    if (!parent)
        return;
    const CUsrBinTable& scripts = project().m_luaScriptTable;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        // The prefix is nine characters long: 0x, six hex digits and an underscore. From
        // 0x0001A0_main.lua this leaves main.lua.
        const QString rest = child->text(0).mid(9);
        for (const __USR_BIN_INFO& entry : scripts.GetList()) {
            if (entry.strName == rest) {
                // Offset 416 first gives 0x0001a0_, then 0X0001A0_ in upper case, and the replace
                // brings back the small x. The name is appended after that and keeps its case.
                child->setText(0, QStringLiteral("0x%1_").arg(entry.nOffset, 6, 16, QLatin1Char('0')).toUpper()
                                          .replace(QLatin1String("0X"), QLatin1String("0x")) +
                                      entry.strName);
                break;
            }
        }
    }
}

// Brings the Lua branch in line with modelName at the project's present rotation. A second call
// for the same model changes nothing: an existing root is kept, and a missing one ends the removal
// early.
void CFileView::RebuildLuaBranch(const QString& modelName)
{
    CProjectManager& p = project();
    QTreeWidgetItem* root = Root(NODE_PROJECT);
    if (!root)
        return;
    if (theApp.m_devModels.GetModelUserBin(modelName, p.m_nRotation)) {
        if (!FindLuaRoot(root))
            addRoot(root, NODE_LUA_ROOT);
        return;
    }
    QTreeWidgetItem* lua = Root(NODE_LUA_ROOT);
    if (!lua)
        lua = FindLuaRoot(root);
    if (!lua)
        return;
    // Every script of the branch goes with it, not only the first.
    for (int i = 0; i < lua->childCount(); ++i)
        RemoveScriptOfNode(lua->child(i)->text(0));
    // Erased before the delete, so that m_roots is not left holding a freed node.
    m_roots.erase(NODE_LUA_ROOT);
    delete lua;
    m_bHasLuaFile = false;
}

// ---- Icon libraries ----

void CFileView::OnCreateIconLibrary()
{
    QTreeWidgetItem* selected = m_tree->currentItem();
    if (!selected)
        return;
    CProjectManager& p = project();
    const int id = p.NewIconLibrary();
    // Ids have to fit three digits: 1000 would read ICO1000, and left(6) would cut that to ICO100,
    // the key of library 100.
    if (id <= 0 || id > 999) {
        fw::MessageBox(this, theApp.m_Multilingual.Tree(15), QString(), MB_OK);
        return;
    }
    QTreeWidgetItem* item = insertNode(selected, libraryText(id), NODE_ICONLIB_ICON, true);
    selected->setExpanded(true);
    m_tree->setCurrentItem(item);
    theApp.RefreshProperties();
    p.m_bModified = 1;
}

void CFileView::OnEditIconLibrary()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    CProjectManager& p = project();
    if (ClibIconPackage* library = p.FindIconLibrary(item->text(0).left(6))) {
        CLibIconSetDlg editor(library, &p, this);
        fw::DoModal(editor);
        theApp.RefreshProperties();
    }
}

void CFileView::OnImportIconLibrary()
{
    QTreeWidgetItem* selected = m_tree->currentItem();
    if (!selected)
        return;
    const QString path = fw::GetOpenFileName(this, QString(), QStringLiteral("(*.Licon)|*.Licon||"));
    if (path.isEmpty())
        return;
    CProjectManager& p = project();
    // Taken before the import, so that on failure the libraries it added can be told from those
    // already there.
    const QList<ClibIconPackage*> before = p.GetIconLibraryList();
    const int id = p.m_iconLibraryTable.ImportLibrary(path);
    if (id == 0) {
        // The table keeps a library read in part; without a node it would
        // be compiled unseen, so it goes again.
        QStringList partial;
        for (const ClibIconPackage* library : p.GetIconLibraryList())
            if (library && !before.contains(library))
                partial << library->GetName();
        // Names are gathered first and deleted in a second loop, because deleting inside the first
        // would change the list being walked.
        for (const QString& name : partial)
            p.DeleteIconLibrary(name);
        theApp.PrintOutput(output(15));
        return;
    }
    QTreeWidgetItem* item = insertNode(selected, libraryText(id), NODE_ICONLIB_ICON, true);
    selected->setExpanded(true);
    m_tree->setCurrentItem(item);
    theApp.PrintOutput(output(13));
    p.m_bModified = 1;
}

void CFileView::OnExportIconLibrary()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    const QString text = item->text(0);
    const QString path = fw::GetSaveFileName(this, QString(), QStringLiteral("(*.Licon)|*.Licon|All Files(*.*)|*.*||"),
                                             QStringLiteral(".Licon"), text);
    if (path.isEmpty())
        return;
    // A package that cannot be written or an icon that cannot be read says
    // why; a file there stays as it was.
    QString why;
    if (project().m_iconLibraryTable.ExportLibrary(path, text, &why))
        theApp.PrintOutput(output(16));
    else
        theApp.PrintOutput(why.isEmpty() ? output(17) : OutputTextOf(OutputText::ExportFailedBecause, {why}));
}

void CFileView::OnDeleteIconLibrary()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    CProjectManager& p = project();
    const QString text = item->text(0);
    // The project decides first: if it does not delete the library, the node stays and nothing is
    // marked as modified.
    if (text.isEmpty() || !p.DeleteIconLibrary(text))
        return;
    delete item;
    theApp.RefreshProperties();
    p.m_bModified = 1;
}

// Shows or removes the branch for modelName. Returning to a model with icon libraries builds the
// nodes again from the project's list.
void CFileView::RebuildIconLibraryBranch(const QString& modelName)
{
    CProjectManager& p = project();
    QTreeWidgetItem* root = Root(NODE_PROJECT);
    if (!root)
        return;
    if (!theApp.m_devModels.GetModelLibIcon(modelName, p.m_nRotation)) {
        // The branch goes; the libraries stay in the project.
        QTreeWidgetItem* libraries = Root(NODE_ICONLIB_ROOT);
        if (!libraries)
            libraries = FindIconLibraryRoot(root);
        if (libraries) {
            m_roots.erase(NODE_ICONLIB_ROOT);
            delete libraries;
        }
        return;
    }
    // An existing branch is left alone; filling it again would give its libraries second nodes.
    if (FindIconLibraryRoot(root))
        return;
    QTreeWidgetItem* libraries = addRoot(root, NODE_ICONLIB_ROOT, FindIconsRoot(root));
    struct Record {
        int id;
        QString key, name;
    };
    std::vector<Record> records;
    for (const ClibIconPackage* library : p.GetIconLibraryList())
        if (library)
            records.push_back({library->GetId(), library->GetName().left(6), library->GetName().left(127)});
    // Nodes appear by rising id, so 3, 1, 2 is shown as 1, 2, 3; libraries with equal ids keep the
    // order of the list.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.id < b.id; });
    for (const Record& r : records)
        insertNode(libraries, r.name, NODE_ICONLIB_ICON, true);
}

// The resource tree pane's context menus, click hints, double-click
// actions, keys and command dispatch.
#include "tree/CFileView.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/CLibIconSetDlg.h"
#include "fw/files/FolderListing.h"
#include "fw/ui/DialogHook.h"
#include "tree/CViewTree.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QToolTip>

namespace {

// Turns right clicks, clicks, double clicks and keys on the resource tree into actions on the
// project. ContextMenuFor describes a node's menu as data, CreateContextMenu makes a Qt menu of
// it, and its entries, like the Delete, copy and paste keys, end in OnCommand, which picks the
// handler by id. Only the id is passed on, so the node concerned must already be the tree's
// current item. The input handlers do nothing until a project is loaded, and OnCommand runs
// nothing unless the working copy is at hand.
CProjectManager& project() { return theApp.m_projectManager; }

// Context and tree texts are numbered separately: slot 42 is kPaste here but kHintProject in
// treeText.
const QString& ctx(int n) { return theApp.m_Multilingual.Context(n); }
const QString& treeText(int n) { return theApp.m_Multilingual.Tree(n); }

// Context menu texts by slot.
enum : int {
    // These are slots of a text table, not command ids. kRename labels 33124, 32817 and others;
    // what an entry does is decided by the command beside it.
    kNewPage = 1, kNewPageArray = 2, kNewFolder = 3, kPastePage = 4, kDeleteFolder = 5, kRenameFolder = 6,
    kRename = 7, kDelete = 8, kSetId = 9, kPageFunction = 10, kSetPageRange = 11, kImportPage = 12,
    kExportPage = 13, kImportBackground = 14, kReplace = 15, kImportIcon = 16, kCreateAnimation = 17,
    kProperty = 18, kNewVpAuto = 24, kNewVpManual = 25, kNewVpArray = 26, kNewBitmapVp = 27, kNewGraphVp = 28,
    kExportVp = 29, kSelectFont = 30, kAddFile = 32, kProjectProperties = 37, kSetPassword = 38,
    kDeletePassword = 39, kCopy = 41, kPaste = 42, kPreview = 43,
};
// Resource tree texts by slot.
enum : int {
    kTreeCreateIconPack = 11, kTreeEdit = 12, kTreeDelete = 13, kTreeRename = 14, kTreeImportIconPack = 17,
    kTreeExportIconPack = 18, kHintProject = 42, kHintPage = 43, kHintBackground = 44, kHintIcon = 45,
    kHintAnimation = 46, kHintString = 47, kHintNumber = 48, kHintGraph = 49, kHintBitmap = 50, kTreeAddFile = 52,
    kTreeOpenFile = 53, kTreeDeleteFile = 54, kHintDuration = 55, kHintDurationSeconds = 56,
};

} // namespace

// Describes the menu without creating a widget. An entry holds its position, text and command id
// and, where given, whether it is enabled. For a null item or a kind without a case nothing is
// filled in, and CreateContextMenu reads a resource of 0 as no menu.
CFileView::NodeMenu CFileView::ContextMenuFor(QTreeWidgetItem* item) const
{
    NodeMenu m;
    if (!item)
        return m;
    // Greys out the Delete Folder entries, in step with deleteFolder, which refuses a folder that
    // still has children.
    const bool hasChildren = item->childCount() > 0;
    auto menu = [&](int resource, int popup, std::vector<MenuEntry> entries) {
        m.resource = resource;
        m.popup = popup;
        m.entries = std::move(entries);
    };
    switch (KindOf(item)) {
    case NODE_PROJECT:
        // A gap between positions asks for a separator: 0 and 2 put one between these two entries.
        menu(312, 0, {{0, ctx(kRename), 33124}, {2, ctx(kProjectProperties), 32795}});
        break;
    case NODE_PAGES_ROOT:
        menu(313, 0, {{0, ctx(kNewPage), 32800}, {2, ctx(kNewPageArray), 33123}, {4, ctx(kNewFolder), 32801},
                      {6, ctx(kPastePage), 32802}, {8, ctx(kImportPage), 33125}});
        break;
    case NODE_PAGE_FOLDER:
        // The root and its folders send the same ids, such as 32800, so the id does not tell where
        // it was chosen; the current item does.
        menu(313, 1, {{0, ctx(kNewPage), 32800}, {2, ctx(kNewPageArray), 33123}, {4, ctx(kNewFolder), 32801},
                      {6, ctx(kDeleteFolder), 32813, !hasChildren}, {8, ctx(kRenameFolder), 32814},
                      {10, ctx(kPastePage), 32802}, {12, ctx(kImportPage), 33125}});
        break;
    case NODE_PAGE:
        menu(313, 2, {{0, ctx(kRename), 32817}, {2, ctx(kCopy), 32818}, {4, ctx(kDelete), 32819},
                      {6, ctx(kSetId), 33043}, {8, ctx(kPageFunction), 33108}, {10, ctx(kExportPage), 33126}});
        break;
    case NODE_GLOBAL_PAGES_ROOT:
        menu(490, 0, {{0, ctx(kNewPage), 33148}, {2, ctx(kNewFolder), 33149}, {4, ctx(kPastePage), 33150}});
        break;
    case NODE_GLOBAL_PAGE_FOLDER:
        menu(490, 1, {{0, ctx(kNewPage), 33148}, {2, ctx(kNewFolder), 33149},
                      {4, ctx(kDeleteFolder), 33151, !hasChildren}, {6, ctx(kRenameFolder), 33152},
                      {8, ctx(kPastePage), 33150}});
        break;
    case NODE_GLOBAL_PAGE:
        menu(490, 2, {{0, ctx(kRename), 33153}, {2, ctx(kCopy), 33154}, {4, ctx(kDelete), 33155},
                      {6, ctx(kPageFunction), 33156}, {8, ctx(kSetPageRange), 33157}});
        break;
    case NODE_ICONS_ROOT:
        menu(315, 0, {{0, ctx(kImportIcon), 32830}, {2, ctx(kNewFolder), 32831}, {4, ctx(kPaste), 33098}});
        break;
    case NODE_ICON_FOLDER:
        menu(315, 1, {{0, ctx(kImportIcon), 32830}, {2, ctx(kRenameFolder), 32833}, {4, ctx(kNewFolder), 32831},
                      {6, ctx(kDeleteFolder), 32834, !hasChildren}, {8, ctx(kPaste), 33098}});
        break;
    case NODE_ICON:
        menu(315, 2, {{0, ctx(kPreview), 32838}, {2, ctx(kRename), 32840}, {4, ctx(kDelete), 32839},
                      {6, ctx(kReplace), 32911}, {8, ctx(kSetId), 33022}, {10, ctx(kCopy), 33101}});
        break;
    case NODE_BACKGROUNDS_ROOT:
        menu(316, 0, {{0, ctx(kImportBackground), 32842}, {2, ctx(kNewFolder), 32843}, {4, ctx(kPaste), 33095}});
        break;
    case NODE_BACKGROUND_FOLDER:
        menu(316, 1, {{0, ctx(kImportBackground), 32842}, {2, ctx(kNewFolder), 32843},
                      {4, ctx(kRenameFolder), 32848}, {6, ctx(kDeleteFolder), 32849, !hasChildren},
                      {8, ctx(kPaste), 33095}});
        break;
    case NODE_BACKGROUND:
        menu(316, 2, {{0, ctx(kPreview), 32853}, {2, ctx(kRename), 32854}, {4, ctx(kDelete), 32855},
                      {6, ctx(kReplace), 32910}, {8, ctx(kSetId), 33041}, {10, ctx(kCopy), 33097}});
        break;
    case NODE_ANIMATIONS_ROOT:
        menu(317, 0, {{0, ctx(kCreateAnimation), 32860}, {2, ctx(kPaste), 33104}});
        break;
    case NODE_ANIMATION:
        menu(317, 1, {{0, ctx(kProperty), 32861}, {2, ctx(kRename), 32862}, {4, ctx(kDelete), 32863},
                      {6, ctx(kCopy), 33103}});
        break;
    case NODE_VP_ROOT:
        menu(318, 8, {{0, ctx(kExportVp), 33107}});
        break;
    case NODE_VP32_ROOT: case NODE_VPSTR_ROOT: case NODE_VP16_ROOT: case NODE_VP64_ROOT: {
        // For the VP64 root, as for its folders below, the array entry is shown but greyed out;
        // the other three kinds have it enabled.
        const bool is64 = KindOf(item) == NODE_VP64_ROOT;
        menu(318, 0, {{0, ctx(kNewVpAuto), 32873}, {2, ctx(kNewVpManual), 33016},
                      {4, ctx(kNewVpArray), 33122, !is64}, {6, ctx(kNewFolder), 32874}});
        break;
    }
    case NODE_VP32_FOLDER: case NODE_VPSTR_FOLDER: case NODE_VP16_FOLDER: case NODE_VP64_FOLDER: {
        const bool is64 = KindOf(item) == NODE_VP64_FOLDER;
        menu(318, 1, {{0, ctx(kNewVpAuto), 32873}, {2, ctx(kNewVpManual), 33016},
                      {4, ctx(kNewVpArray), 33122, !is64}, {6, ctx(kNewFolder), 32874},
                      {8, ctx(kRenameFolder), 32875}, {10, ctx(kDeleteFolder), 32876, !hasChildren}});
        break;
    }
    case NODE_VP32: case NODE_VP64: case NODE_VPSTR: case NODE_VP16:
        menu(318, 2, {{0, ctx(kRename), 32877}, {2, ctx(kDelete), 32878}});
        break;
    case NODE_BITMAP_VP_ROOT:
        menu(318, 3, {{0, ctx(kNewBitmapVp), 32902}});
        break;
    case NODE_BITMAP_VP:
        menu(318, 4, {{0, ctx(kRename), 32904}, {2, ctx(kDelete), 32905}});
        break;
    case NODE_GRAPH_VP_ROOT:
        menu(318, 5, {{0, ctx(kNewGraphVp), 32921}});
        break;
    case NODE_GRAPH_VP:
        // Rename shares 32877 with the plain VP nodes, since the rename ids all lead to OnRename,
        // while deleting has an id of its own.
        menu(318, 6, {{0, ctx(kRename), 32877}, {2, ctx(kDelete), 32922}});
        break;
    case NODE_FONT:
        menu(318, 7, {{0, ctx(kSelectFont), 32980}});
        break;
    case NODE_USB_LOCK:
        // Exactly one of the two is offered: setting a password while it is empty, deleting it
        // once there is one.
        if (project().m_strSysPassword.isEmpty())
            menu(312, 1, {{0, ctx(kSetPassword), 32916}});
        else
            menu(312, 2, {{0, ctx(kDeletePassword), 32918}});
        break;
    case NODE_USRBIN_ROOT:
        menu(368, 0, {{0, ctx(kAddFile), 33003}});
        break;
    case NODE_USRBIN_FILE:
        menu(368, 1, {{0, ctx(kDelete), 33006}});
        break;
    // The root and its folders share one popup. Its text is a literal and so does not follow the
    // language in force.
    case NODE_WAVES_ROOT: case NODE_WAVE_FOLDER:
        menu(417, 0, {{0, QStringLiteral("Import Wave file"), 33088}});
        break;
    case NODE_WAVE:
        menu(417, 1, {{0, QStringLiteral("Remove"), 33087}});
        break;
    case NODE_LUA_ROOT: {
        // Adding needs a model with a user bin and no script noted in m_bHasLuaFile. New Lua File
        // is not tied to this flag, because OnNewLuaFile looks into the script table itself.
        const bool canAdd = project().GetModelUserBin() != 0 && !m_bHasLuaFile;
        // Positions 0 and 1 adjoin, so this menu gets no separator.
        menu(521, 0, {{0, treeText(kTreeAddFile), 33196, canAdd}, {1, QStringLiteral("New Lua File"), 33226}});
        break;
    }
    case NODE_LUA_FILE:
        menu(521, 1, {{0, treeText(kTreeOpenFile), 33194}, {1, treeText(kTreeDeleteFile), 33197}});
        break;
    case NODE_ICONLIB_ROOT:
        menu(555, 0, {{0, treeText(kTreeCreateIconPack), 33212}, {2, treeText(kTreeImportIconPack), 33213}});
        break;
    case NODE_ICONLIB_ICON:
        menu(555, 1, {{0, treeText(kTreeEdit), 33214}, {2, treeText(kTreeRename), 33209},
                      {4, treeText(kTreeDelete), 33210}, {6, treeText(kTreeExportIconPack), 33215}});
        break;
    default:
        break;
    }
    return m;
}

// Builds the menu from the data of ContextMenuFor. The pane is its Qt parent, yet the caller has
// to delete it, or a menu would stay behind after each right click until the pane goes. Returns
// nullptr when the node has no menu.
QMenu* CFileView::CreateContextMenu(QTreeWidgetItem* item)
{
    const NodeMenu m = ContextMenuFor(item);
    if (m.resource == 0)
        return nullptr;
    auto* menu = new QMenu(this);
    // Below zero means no entry has been added yet, so a separator cannot come first.
    int last = -1;
    for (const MenuEntry& e : m.entries) {
        // After position 0, an entry at 2 gets a separator because 2 > 1; one at 1 does not.
        if (last >= 0 && e.position > last + 1)
            menu->addSeparator();
        QAction* action = menu->addAction(e.text);
        action->setEnabled(e.enabled);
        // Copied by value for the lambda, because e refers to an entry of the local m, which is
        // gone when the action fires.
        const UINT id = e.command;
        connect(action, &QAction::triggered, this, [this, id]() { OnCommand(id); });
        last = e.position;
    }
    return menu;
}

// The point is in viewport coordinates, as itemAt expects; a right click on empty space finds no
// item and opens nothing.
void CFileView::OnContextMenu(const QPoint& viewportPoint)
{
    CProjectManager& p = project();
    if (!p.m_bLoaded)
        return;
    QTreeWidgetItem* item = m_tree->itemAt(viewportPoint);
    if (!item)
        return;
    // Must come before the menu runs: handlers such as OnOpenLua and newFolder find their node
    // through currentItem, not through the command.
    m_tree->setCurrentItem(item);
    m_tree->setFocus();
    if (KindOf(item) == NODE_ICONLIB_ROOT)
        ShowIconPackNote();
    QMenu* menu = CreateContextMenu(item);
    if (!menu)
        return;
    // exec returns once the menu has closed, and a chosen command runs inside it. That command may
    // delete the node, so item must not be used from here on.
    menu->exec(m_tree->viewport()->mapToGlobal(viewportPoint));
    delete menu;
}

void CFileView::ShowIconPackNote()
{
    // A line every time, a box once per opened project.
    CProjectManager& p = project();
    // The model only chooses the wording; the printed line and the box show the same text.
    const QString note = p.ModelSupports(QStringLiteral("NewControl"))
                             ? QStringLiteral("Icon Pack is for v6.25 above device")
                             : QStringLiteral("Icon Pack is for v5.25 above device");
    theApp.PrintOutput(note);
    // The flag is set before the box opens, so a call that arrives while the box is up only prints
    // the line.
    if (!p.m_bIconPackHintShown) {
        p.m_bIconPackHintShown = 1;
        fw::MessageBox(this, note, QString(), MB_OK);
    }
}

// Returns the text for a node and changes nothing; OnClick stores and shows it. An empty result
// means there is no hint.
QString CFileView::ClickHint(QTreeWidgetItem* item) const
{
    if (!item)
        return QString();
    switch (KindOf(item)) {
    // Only a project node at the top level has this hint; one with a parent gives an empty text.
    case NODE_PROJECT: return item->parent() ? QString() : treeText(kHintProject);
    case NODE_PAGES_ROOT: return treeText(kHintPage);
    case NODE_ICONS_ROOT: return treeText(kHintIcon);
    case NODE_BACKGROUNDS_ROOT: return treeText(kHintBackground);
    case NODE_ANIMATIONS_ROOT: return treeText(kHintAnimation);
    case NODE_VP32_ROOT: case NODE_VP64_ROOT: case NODE_VP16_ROOT: return treeText(kHintNumber);
    case NODE_VPSTR_ROOT: return treeText(kHintString);
    case NODE_BITMAP_VP_ROOT: return treeText(kHintBitmap);
    case NODE_GRAPH_VP_ROOT: return treeText(kHintGraph);
    case NODE_PAGE_TEMPLATE: return QStringLiteral("Right click for create page template");
    // The label is the key into the wave table, and the length found there goes through
    // DurationHint as milliseconds.
    case NODE_WAVE: return DurationHint(project().m_waveInfo.GetWaveDuration(item->text(0)));
    default: return QString();
    }
}

// Fills the length into one of two texts: below 1000 the one with a single number, otherwise the
// one with seconds and remaining milliseconds.
QString CFileView::DurationHint(int milliseconds)
{
    // With 850 the %d becomes 850. The text is copied first, because replace works in place and
    // treeText returns a reference to a const string.
    if (milliseconds < 1000)
        return QString(treeText(kHintDuration)).replace(QLatin1String("%d"), QString::number(milliseconds));
    // This text must hold %d twice, seconds first: each replacement uses up the first one left.
    // With 2350 they become 2 and 350.
    QString hint = treeText(kHintDurationSeconds);
    hint.replace(hint.indexOf(QLatin1String("%d")), 2, QString::number(milliseconds / 1000));
    hint.replace(hint.indexOf(QLatin1String("%d")), 2, QString::number(milliseconds % 1000));
    return hint;
}

// Makes the clicked node current and keeps its hint in m_strHint, which is filled even when no
// tooltip can be shown.
void CFileView::OnClick(QTreeWidgetItem* item)
{
    if (!project().m_bLoaded)
        return;
    // Cleared before the null test, so a click on empty space also drops the hint of the node
    // clicked before.
    m_strHint.clear();
    if (!item)
        return;
    m_tree->setCurrentItem(item);
    m_strHint = ClickHint(item);
    // The tooltip needs a visible tree to belong to; the stored hint does not.
    if (!m_strHint.isEmpty() && m_tree->isVisible())
        QToolTip::showText(QCursor::pos(), m_strHint, m_tree);
}

void CFileView::OnDoubleClick(QTreeWidgetItem* item)
{
    CProjectManager& p = project();
    if (!p.m_bLoaded || !item)
        return;
    const int kind = KindOf(item);
    // A page, the icon library's editor and the Lua script are read from
    // the working copy, and the editors write into it: none is opened from
    // a folder that is no longer the editor's own.
    if ((kind == NODE_PAGE || kind == NODE_GLOBAL_PAGE || kind == NODE_ICONLIB_ICON || kind == NODE_LUA_FILE) &&
        !p.WorkingCopyAtHand())
        return;
    switch (kind) {
    // PreviewSelectedImage, like OnOpenLua below, takes the tree's current item rather than the
    // one passed in, so both must be the same node.
    case NODE_ICON: case NODE_BACKGROUND:
        PreviewSelectedImage(true);
        break;
    case NODE_PAGE:
        OpenPageDocument(p.PageFile(item->text(0)), item->text(0), item);
        break;
    case NODE_GLOBAL_PAGE:
        OpenPageDocument(p.PageFile(item->text(0)), item->text(0), item);
        break;
    case NODE_ICONLIB_ICON:
        // The first six characters of the label, such as ICO012, are the library's key. Without a
        // match nothing opens.
        if (ClibIconPackage* library = p.FindIconLibrary(item->text(0).left(6))) {
            CLibIconSetDlg editor(library, &p, this);
            // The properties are refreshed only after OK, whereas OnEditIconLibrary refreshes them
            // however the dialog ends.
            if (fw::DoModal(editor) == IDOK)
                theApp.RefreshProperties();
        }
        break;
    case NODE_LUA_FILE:
        OnOpenLua();
        break;
    default:
        break;
    }
}

// Shows the image behind the current icon or background node in the main window. Commands 32838
// and 32853 both come here, since the node's kind tells which table and folder to use.
void CFileView::PreviewSelectedImage(bool activate)
{
    CProjectManager& p = project();
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!p.m_bLoaded || !item)
        return;
    // Both stay empty for other kinds of node and for a label its table does not know; the test on
    // file then ends the preview.
    QString folder, file;
    if (KindOf(item) == NODE_ICON) {
        file = p.m_iconTable.GetEntryFileName(item->text(0));
        folder = file.isEmpty() ? QString() : p.GetIconsDir();
    } else if (KindOf(item) == NODE_BACKGROUND) {
        file = p.m_bkgImageTable.GetEntryFileName(item->text(0));
        folder = file.isEmpty() ? QString() : p.GetBkgImagesDir();
    }
    if (file.isEmpty())
        return;
    // Without a main window link there is nowhere to show the image, and the request is dropped.
    // The table's file name gets .bmp added before it is joined to the folder.
    if (CMainWindowLink* link = theApp.GetMainWindowLink())
        link->ShowImage(fw::FileIn(folder, file + QStringLiteral(".bmp")), activate);
}

// The rename ids all end here. No node is passed on, so the tree itself has to know which one is
// meant.
void CFileView::OnRename() { m_tree->BeginRename(); }

// Returns true when the key has been used and must not reach the tree. F2 starts the rename
// itself; the other keys are turned into the ids the context menus use, so both ways share one
// handler.
bool CFileView::OnKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!project().m_bLoaded || !item)
        return false;
    const int kind = KindOf(item);
    if (key == Qt::Key_F2) {
        // Roots are absent, so F2 on them is passed on. So are icon libraries and Lua files,
        // although the library's menu does offer Rename.
        switch (kind) {
        case NODE_PAGE_FOLDER: case NODE_PAGE: case NODE_GLOBAL_PAGE_FOLDER: case NODE_GLOBAL_PAGE:
        case NODE_ICON_FOLDER: case NODE_ICON: case NODE_BACKGROUND_FOLDER: case NODE_BACKGROUND:
        case NODE_ANIMATION_FOLDER: case NODE_ANIMATION: case NODE_VP32_FOLDER: case NODE_VP32:
        case NODE_VP64_FOLDER: case NODE_VP64: case NODE_VPSTR_FOLDER: case NODE_VPSTR: case NODE_VP16_FOLDER:
        case NODE_VP16: case NODE_WAVE: case NODE_BITMAP_VP: case NODE_GRAPH_VP:
            m_tree->BeginRename();
            return true;
        default:
            return false;
        }
    }
    UINT command = 0;
    // While a label is being edited, Delete, Ctrl+C and Ctrl+V belong to the text field; command
    // then stays 0 and the key is passed on.
    if (key == Qt::Key_Delete && !m_tree->IsRenaming()) {
        switch (kind) {
        case NODE_PAGE: command = 32819; break;
        case NODE_GLOBAL_PAGE: command = 33155; break;
        case NODE_ICON: command = 32839; break;
        case NODE_BACKGROUND: command = 32855; break;
        case NODE_ANIMATION: command = 32863; break;
        // Of the folders, only the VP kinds react to Delete. Page, icon, background and animation
        // folders fall to the default and the key is passed on.
        case NODE_VP32_FOLDER: case NODE_VP64_FOLDER: case NODE_VPSTR_FOLDER: case NODE_VP16_FOLDER:
            command = 32876; break;
        case NODE_VP32: case NODE_VP64: case NODE_VPSTR: case NODE_VP16: command = 32878; break;
        case NODE_WAVE: command = 33087; break;
        case NODE_LUA_FILE: command = 33197; break;
        case NODE_BITMAP_VP: command = 32905; break;
        case NODE_USRBIN_FILE: command = 33006; break;
        case NODE_GRAPH_VP: command = 32922; break;
        default: break;
        }
    } else if (key == Qt::Key_C && (modifiers & Qt::ControlModifier) && !m_tree->IsRenaming()) {
        // Copy applies to single entries; on a root or folder no command is chosen.
        switch (kind) {
        case NODE_PAGE: command = 32818; break;
        case NODE_GLOBAL_PAGE: command = 33154; break;
        case NODE_ICON: command = 33101; break;
        case NODE_BACKGROUND: command = 33097; break;
        case NODE_ANIMATION: command = 33103; break;
        default: break;
        }
    } else if (key == Qt::Key_V && (modifiers & Qt::ControlModifier) && !m_tree->IsRenaming()) {
        // Paste is the counterpart: it applies to roots and folders, so Ctrl+V on a page or icon
        // itself does nothing here.
        switch (kind) {
        case NODE_PAGES_ROOT: case NODE_PAGE_FOLDER: command = 32802; break;
        case NODE_GLOBAL_PAGES_ROOT: case NODE_GLOBAL_PAGE_FOLDER: command = 33150; break;
        case NODE_ICONS_ROOT: case NODE_ICON_FOLDER: command = 33098; break;
        case NODE_BACKGROUNDS_ROOT: case NODE_BACKGROUND_FOLDER: command = 33095; break;
        case NODE_ANIMATIONS_ROOT: case NODE_ANIMATION_FOLDER: command = 33104; break;
        default: break;
        }
    }
    // No id is 0 in the tables above, so 0 safely stands for a key that means nothing on this
    // node.
    if (command == 0)
        return false;
    // The result of OnCommand is not looked at: once a command was found for the key, the key
    // counts as used.
    OnCommand(command);
    return true;
}

// Sees key presses before the tree does. True stops the event there; otherwise the base class
// decides, so the tree's own keys, such as the arrows, are left to it.
bool CFileView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (OnKeyDown(key->key(), key->modifiers()))
            return true;
    }
    return fw::CDockablePane::eventFilter(watched, event);
}

// The common end of menu entries and command keys. The result tells whether the id was dealt with,
// not whether anything changed: without the working copy it is true although nothing ran.
bool CFileView::OnCommand(UINT id)
{
    // The tree's commands read from and write into the working copy: none
    // runs while it is moved away, replaced or gone with its disk.
    if (!project().WorkingCopyAtHand())
        return true;
    // Asked before the switch, so an id it accepts does not reach the cases below.
    if (onTransferCommand(id))
        return true;
    switch (id) {
    // Page commands.
    case 32800: OnNewPage(); return true;
    case 33123: OnNewPageArray(); return true;
    case 32801: OnNewPageFolder(); return true;
    case 32818: OnCopyPage(); return true;
    case 32802: OnPastePage(); return true;
    case 32813: OnDeletePageFolder(); return true;
    case 32819: OnDeletePage(); return true;
    case 33108: OnPageFunction(); return true;
    // Global pages.
    case 33148: OnNewGlobalPage(); return true;
    case 33149: OnNewGlobalPageFolder(); return true;
    case 33150: OnPasteGlobalPage(); return true;
    case 33151: OnDeleteGlobalPageFolder(); return true;
    case 33154: OnCopyGlobalPage(); return true;
    case 33155: OnDeleteGlobalPage(); return true;
    case 33156: OnGlobalPageFunction(); return true;
    case 33157: OnSetPageRange(); return true;
    // Set ID.
    case 33022: OnSetIconId(); return true;
    case 33041: OnSetPictureId(); return true;
    case 33043: OnSetPageId(); return true;
    // Resource commands.
    case 33088: OnImportWave(); return true;
    case 33087: OnRemoveWave(); return true;
    case 32830: OnImportIcon(); return true;
    case 32831: OnNewIconFolder(); return true;
    case 32834: OnDeleteIconFolder(); return true;
    case 32839: OnDeleteIcon(); return true;
    case 32911: OnReplaceIcon(); return true;
    case 32842: OnImportBkgImage(); return true;
    case 32843: OnNewBkgFolder(); return true;
    case 32849: OnDeleteBkgFolder(); return true;
    case 32855: OnDeleteBkgImage(); return true;
    case 32910: OnReplaceBkgImage(); return true;
    case 32860: OnCreateAnimation(); return true;
    case 32861: OnAnimationProperty(); return true;
    case 32863: OnDeleteAnimation(); return true;
    case 32916: OnSetPassword(); return true;
    case 32918: OnDeletePassword(); return true;
    case 32980: OnSelectFont(); return true;
    case 33003: OnAddUserFile(); return true;
    case 33006: OnDeleteUserFile(); return true;
    // VP commands.
    case 32873: OnNewVpAuto(); return true;
    case 33016: OnNewVpManual(); return true;
    case 33122: OnNewVpArray(); return true;
    case 32874: OnNewVpFolder(); return true;
    case 32876: OnDeleteVpFolder(); return true;
    case 32878: OnDeleteVp(); return true;
    case 32902: OnNewBitmapVp(); return true;
    case 32905: OnDeleteBitmapVp(); return true;
    case 32921: OnNewGraphVp(); return true;
    case 32922: OnDeleteGraphVp(); return true;
    case 33107: OnExportVpCsv(); return true;
    // The project root.
    case 32795: CProjectConfig::RunSettingDialog(); return true;
    // View.
    case 32838: case 32853: PreviewSelectedImage(); return true;
    // Rename.
    case 32814: case 32817: case 32833: case 32840: case 32848: case 32854: case 32862: case 32875: case 32877:
    case 32904: case 33124: case 33152: case 33153: case 33209:
        // One handler serves these ids because a rename starts the same way for each kind of node.
        OnRename();
        return true;
    // An id that neither onTransferCommand nor a case above takes is reported as not handled.
    default:
        return false;
    }
}

// Adds a folder of the given kind below the current node. The kind is not compared with that node,
// so the caller must pass one that belongs there.
void CFileView::newFolder(int folderKind)
{
    QTreeWidgetItem* selected = m_tree->currentItem();
    if (!selected)
        return;
    // Each new folder starts with this same text, so two under one parent look alike until one is
    // renamed.
    insertNode(selected, QStringLiteral("Folder"), folderKind, true);
    selected->setExpanded(true);
    project().m_bModified = 1;
}

void CFileView::deleteFolder()
{
    QTreeWidgetItem* folder = m_tree->currentItem();
    if (CViewTree::RenamePrefixWidth(KindOf(folder)) >= 0 || !folder || !folder->parent())
        return;
    // The menus grey out Delete Folder for a filled folder, but OnKeyDown sends 32876 without
    // looking at the children, so the test is needed here too. The refusal is printed and the tree
    // stays as it was.
    if (folder->childCount() > 0) {
        theApp.PrintOutput(theApp.m_Multilingual.Output(2));
        return;
    }
    // Deleting a tree item also takes it out of its parent, so no separate removal is needed.
    delete folder;
    project().m_bModified = 1;
}

/*
 * Shows the script document m_doc in a modeless window of fixed size. Toolbar buttons pass their
 * ids to RunCommand, which calls the document, while the tree view and the property grid display
 * models that the document owns. The selection travels both ways, from the view through
 * currentChanged and from the document through m_onSelect, and m_bFollowing keeps one from setting
 * off the other. Closing the window marks the script for a reload, which the next show carries
 * out. Both closing the window and closing the project first ask the document about unsaved
 * changes.
 */
#include "script/editor/CDlgScriptEditor.h"

#include "script/editor/ScriptEditorTexts.h"

#include "app/core/CCorvaneApp.h"
#include "fw/ui/PropertyGridView.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QShortcut>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

CDlgScriptEditor* g_pScriptEditor = nullptr;

namespace {

// The window's size and its parts, from its dialog units (499 x 306; the
// tree at 5, 29, 280 x 272, the grid at 292, 29, 202 x 272) at the dialog
// font's 7 x 15 pixel base units.
constexpr int kWidth = 873;
// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height, rounded to whole pixels: 499 * 7 / 4 = 873.25 gives 873, and 306 * 15 / 8 = 573.75 gives
// 574.
constexpr int kHeight = 574;
// By the same rule the left edge is 5 * 7 / 4 = 8.75, so 9, and the top is 29 * 15 / 8 = 54.375,
// so 54.
constexpr int kTreeLeft = 9, kTop = 54, kTreeWidth = 490, kPartHeight = 510;
constexpr int kGridLeft = 511, kGridWidth = 354;

// CreateToolBar recognizes a separator by its id of 0, not by the empty icon name.
struct Button {
    UINT id;
    const char* icon; // empty: a separator
};
// Left to right; 33242, 33133 and 33251 are there but never shown.
constexpr Button kButtons[] = {
    {CDlgScriptEditor::kCmdImport, "script_import"},  {CDlgScriptEditor::kCmdSave, "script_save"},
    {CDlgScriptEditor::kCmdExport, "script_export"},  {0, ""},
    {CDlgScriptEditor::kCmdAdd, "script_add"},        {CDlgScriptEditor::kCmdDelete, "script_delete"},
    {CDlgScriptEditor::kCmdCopy, "script_copy"},      {CDlgScriptEditor::kCmdPaste, "script_paste"},
    {CDlgScriptEditor::kCmdClearAll, "script_clear"}, {0, ""},
    {CDlgScriptEditor::kCmdSort, "script_sort"},      {CDlgScriptEditor::kCmdMoveUp, "script_up"},
    {CDlgScriptEditor::kCmdMoveDown, "script_down"},  {0, ""},
    {CDlgScriptEditor::kCmdMergeReads, "script_merge_off"},
    {33242, "script_copy"},                           {33133, "script_add"},
    {33251, "script_merge_on"},
};

// The pictures, drawn once per run.
QIcon icon(const char* name)
{
    // Kept for the whole run, so switching the merge button between its two pictures does not
    // build the icons again.
    static QHash<QString, QIcon> icons;
    const QString key = QLatin1String(name);
    auto it = icons.constFind(key);
    if (it == icons.constEnd())
        it = icons.insert(key, QIcon(QStringLiteral(":/script/icons/%1.svg").arg(key)));
    return *it;
}

} // namespace

CDlgScriptEditor::CDlgScriptEditor(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);
    setModal(false);

    CreateToolBar();
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("ScriptTree"));
    m_tree->setGeometry(kTreeLeft, kTop, kTreeWidth, kPartHeight);
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setUniformRowHeights(true);
    m_tree->setModel(&m_doc.m_tree);
    m_grid = new fw::CPropertyGridView(this);
    m_grid->setObjectName(QStringLiteral("ScriptGrid"));
    m_grid->setGeometry(kGridLeft, kTop, kGridWidth, kPartHeight);
    m_grid->SetGrid(&m_doc.m_grid);

    // The callbacks are in place before the load at the end of the constructor, so the tree it
    // builds can already be expanded and its selection followed.
    m_doc.m_pDialogParent = this;
    m_doc.m_onSelect = [this](QStandardItem* item) { followSelection(item); };
    m_doc.m_onRebuilt = [this] { m_tree->expandAll(); };
    // The selection model comes with setModel, so this connection has to be made after it; another
    // setModel call would need a new connection.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!m_bFollowing)
                    m_doc.OnTreeSelChanged(m_doc.m_tree.itemFromIndex(current));
            });

    auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    connect(undo, &QShortcut::activated, this, [this] { m_doc.Undo(); });
    auto* redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), this);
    connect(redo, &QShortcut::activated, this, [this] { m_doc.Redo(); });

    // Comes after the tree, the grid and the callbacks are set up, because the load and the column
    // split use them.
    ReloadFromProject();
    // The project's Set ID and Delete of pages reach the script it holds.
    SetScriptSectionFollower(&m_doc);
}

CDlgScriptEditor::~CDlgScriptEditor()
{
    // Unregisters only itself: if another document has become the follower since, it stays
    // registered.
    if (ScriptSectionFollower() == &m_doc)
        SetScriptSectionFollower(nullptr);
    // The view lets go of the grid before the document's grid goes.
    if (m_grid)
        m_grid->SetGrid(nullptr);
}

void CDlgScriptEditor::CreateToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ScriptToolBar"));
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setGeometry(0, 0, kWidth, 48);
    for (const Button& b : kButtons) {
        if (b.id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* a = m_toolBar->addAction(icon(b.icon), QString());
        a->setData(b.id);
        m_actions.insert(b.id, a);
        // These actions stay in m_actions, so a lookup by id finds them, but they are not
        // connected to RunCommand.
        if (b.id == 33242 || b.id == 33133 || b.id == 33251) {
            a->setVisible(false);
            continue;
        }
        if (b.id == kCmdMergeReads)
            a->setCheckable(true);
        const UINT id = b.id;
        connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    }
}

// Returns false for an id that it does not handle and does nothing then; true says only that the
// command was run, not that it changed the script.
bool CDlgScriptEditor::RunCommand(UINT id)
{
    switch (id) {
    case kCmdImport: m_doc.OnImport(); break;
    case kCmdSave: m_doc.OnSave(); break;
    case kCmdExport: m_doc.OnExport(); break;
    case kCmdAdd: m_doc.OnAddObject(); break;
    case kCmdDelete: m_doc.OnDelete(); break;
    case kCmdCopy: m_doc.OnCopy(); break;
    case kCmdPaste: m_doc.OnPaste(); break;
    case kCmdClearAll:
        m_doc.OnClearAll();
        // Also replaces the rows of the grid by the empty set, so none of a cleared object stays
        // on show.
        SplitGridColumns();
        break;
    case kCmdSort: m_doc.OnSortMapObjects(); break;
    case kCmdMoveUp: m_doc.OnMoveUp(); break;
    case kCmdMoveDown: m_doc.OnMoveDown(); break;
    case kCmdMergeReads:
        m_doc.OnToggleMergeReads();
        // A click has already flipped the button's check mark by itself. The document's flag
        // decides, so the mark and the picture are set from it.
        updateMergeButton();
        break;
    default: return false;
    }
    return true;
}

void CDlgScriptEditor::updateMergeButton()
{
    if (QAction* a = ActionOf(kCmdMergeReads)) {
        a->setChecked(m_doc.m_bMergeReads != 0);
        a->setIcon(icon(m_doc.m_bMergeReads ? "script_merge_on" : "script_merge_off"));
    }
}

void CDlgScriptEditor::followSelection(QStandardItem* item)
{
    // setCurrentIndex emits currentChanged before it returns. Without this flag the document would
    // be told of a selection that it made itself.
    m_bFollowing = true;
    if (item)
        m_tree->setCurrentIndex(item->index());
    else
        m_tree->clearSelection();
    m_bFollowing = false;
}

void CDlgScriptEditor::ReloadFromProject()
{
    // The folder is set first, and LoadScript then takes the path that the document holds after
    // that call.
    m_doc.SetResourceFolder(theApp.m_projectManager.GetResourceDir());
    m_doc.LoadScript(m_doc.m_strScriptPath);
    SplitGridColumns();
    SetCaption();
}

bool CDlgScriptEditor::CanCloseProject() { return m_doc.AskToSave(); }

// Hides the window without a close event, so no question about saving is asked here;
// CanCloseProject is the place for it. The flag makes the next show load the script of the project
// open then.
void CDlgScriptEditor::OnProjectClosed()
{
    hide();
    m_bOpen = 0;
    m_bReloadOnShow = 1;
    m_doc.CloseScript();
    SplitGridColumns();
}

void CDlgScriptEditor::SetCaption() { setWindowTitle(theApp.m_Multilingual.Dialog(kTextEditorCaption)); }

void CDlgScriptEditor::SplitGridColumns()
{
    // Names and values get half the width each: 177 of the 354 pixels. The grid is left with its
    // empty rows, so a caller that wants an object shown has to select it afterwards.
    m_grid->setColumnWidth(0, m_grid->width() / 2);
    m_doc.BuildEmptyGrid();
}

void CDlgScriptEditor::closeEvent(QCloseEvent* event)
{
    // When the question is not settled the window stays open, and the flags below keep their
    // values.
    if (!m_doc.AskToSave()) {
        event->ignore();
        return;
    }
    m_bReloadOnShow = 1;
    m_bOpen = 0;
    QDialog::closeEvent(event);
}

void CDlgScriptEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event can also come without a close before it, for instance when a minimized window
    // is restored. The flag keeps such a show from reloading the script and losing unsaved
    // changes.
    if (!m_bReloadOnShow)
        return;
    // Changes not saved before the close are dropped; the script of the
    // project open now is read afresh.
    m_bReloadOnShow = 0;
    ReloadFromProject();
    if (QStandardItem* root = m_doc.RootItem()) {
        // The document is told directly, because followSelection moves the tree's selection with
        // the notification held back.
        m_doc.OnTreeSelChanged(root);
        followSelection(root);
    }
}

void CDlgScriptEditor::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The tree keeps its texts until the next load; the caption and
        // the grid follow at once.
        SetCaption();
        // Relabels the rows that exist, so the object on show stays; the view is then told to draw
        // them again.
        m_doc.RelabelGrid();
        m_doc.m_grid.NotifyStructureChanged();
    }
    QDialog::changeEvent(event);
}

void CDlgScriptEditor::keyPressEvent(QKeyEvent* event)
{
    // Enter never reaches the dialog's own handling, so it neither accepts
    // nor hides the window; Escape hides it as it is.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

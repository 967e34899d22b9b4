#pragma once
// The script editor window: the script as a tree on the left, the grid of
// the selected item on the right, the toolbar across the top. The window
// is modeless and made once; closing it asks to save a changed script and
// hides it, and the next show reads "Script.xml" afresh; Escape hides it
// as it is. Ctrl+Z and Ctrl+Y undo and redo the editor's own edits.
#include "fw/ui/Messages.h"
#include "script/editor/CScriptDocument.h"

#include <QDialog>
#include <QHash>

class QAction;
class QToolBar;
class QTreeView;

namespace fw {
class CPropertyGridView;
}

class CDlgScriptEditor : public QDialog {
public:
    // Toolbar commands.
    enum : UINT {
        kCmdImport = 33129,
        kCmdSave = 33131,
        kCmdExport = 33249,
        kCmdAdd = 33132,
        kCmdDelete = 33246,
        kCmdCopy = 33224,
        kCmdPaste = 33223,
        kCmdClearAll = 33247,
        kCmdSort = 33243,
        kCmdMoveUp = 33244,
        kCmdMoveDown = 33245,
        kCmdMergeReads = 33250,
    };

    // Reads the open project's "Script.xml" (hidden until shown).
    explicit CDlgScriptEditor(QWidget* parent = nullptr);
    ~CDlgScriptEditor() override;

    // Runs a toolbar command, as its button does; false for another id.
    bool RunCommand(UINT id);
    QAction* ActionOf(UINT id) const { return m_actions.value(id); }
    // The paths of the open project's script files, and its script read.
    void ReloadFromProject();
    void SetCaption();
    void SplitGridColumns();
    // The open project is about to close: asks whether to save a changed
    // script (Yes saves it into the project); false for Cancel, or when the
    // save failed, and then the project stays open.
    bool CanCloseProject();
    // The project has closed: the window is hidden and lets go of its
    // script and of the files it was read from; the next show reads the
    // script of the project open then.
    void OnProjectClosed();

    CScriptDocument m_doc;
    int m_bReloadOnShow = 0;
    // Set by the main window's command, cleared by a close: the main window
    // hides and shows the editor with itself only while it is set.
    int m_bOpen = 0;
    QToolBar* m_toolBar = nullptr;
    QTreeView* m_tree = nullptr;
    fw::CPropertyGridView* m_grid = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateToolBar();
    void updateMergeButton();
    void followSelection(QStandardItem* item);

    QHash<UINT, QAction*> m_actions;
    bool m_bFollowing = false;
};

// The one script editor of the program run; null until the main window's
// "Script Editor" command first runs, and again once the main window has
// deleted it.
extern CDlgScriptEditor* g_pScriptEditor;

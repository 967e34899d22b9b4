// The element tools of the toolbars, the element-kind filter, and the
// layout, edit and z-order commands that act on the active page.
#include "app/CMainFrame.h"

#include "canvas/CWorkArea.h"
#include "fw/ui/DialogHook.h"
#include "tree/CFileView.h"

#include <QComboBox>
#include <QDir>
#include <QUrl>

namespace {

// Looks the project manager up on each call, so the command lambdas below need not capture it.
CProjectManager& project() { return theApp.m_projectManager; }

// One tool: the command that picks it and the code the project keeps in g_CurrentTool. A row's
// index in the table below is also its slot in m_bToolChecked.
struct ToolCommand {
    UINT command;
    int code;
    bool newControl; // enabled only on models with "NewControl"
};

// Moving a row moves its check flag too, because toolSlot() returns the row index: code 107 sits
// in slot 8 and code 109 in slot 9. The table must not have more rows than kFilterModeFlag, or a
// tool's slot would fall on the flag that holds the filter mode. Codes must stay unique, since the
// search stops at the first match.
constexpr ToolCommand kToolCommands[] = {
    {32778, 0, false},   {32779, 100, false}, {32780, 101, false}, {32786, 102, false}, {32781, 103, false},
    {32782, 104, false}, {32783, 105, false}, {32784, 106, false}, {32785, 107, false}, {32925, 109, false},
    {33036, 118, false}, {33205, 119, false}, {32986, 120, false}, {32990, 121, false}, {32991, 122, false},
    {32992, 123, false}, {33020, 124, false}, {33044, 125, false}, {33046, 126, false}, {33135, 128, true},
    {33136, 129, true},  {33138, 130, true},  {33137, 131, true},  {33140, 132, true},  {33139, 133, true},
    {33141, 134, true},  {33142, 135, true},  {33163, 136, true},  {33161, 137, true},  {33162, 138, true},
    {33177, 139, false}, {33178, 140, false}, {33179, 141, false}, {33180, 142, false}, {33181, 143, false},
    {33182, 144, false}, {33188, 145, false}, {33189, 146, true},  {33094, 147, false}, {33185, 148, false},
    {33183, 149, false}, {33184, 150, false},
};

// The check-flag slot of a tool code, -1 for a code that is no tool.
int toolSlot(int code)
{
    for (size_t i = 0; i < std::size(kToolCommands); ++i)
        if (kToolCommands[i].code == code)
            return static_cast<int>(i);
    return -1;
}

// Indexed by the position in the filter combo box, so this order must match the order of its
// entries: position 0 gives kind 2, position 3 gives kind 103. Kinds 2 and 127 have no row in
// kToolCommands, so a filter kind is not always a tool code.
constexpr int kFilterKinds[] = {2, 100, 101, 103, 120, 125, 121, 122, 109, 107, 126, 102, 106, 105, 104, 124, 123, 118, 127, 135};

} // namespace

// Returns 0 for a code without a row, so callers must check for 0 before they use the result as a
// command id.
UINT CMainFrame::ToolCommandOf(int code)
{
    const int slot = toolSlot(code);
    return slot < 0 ? 0u : kToolCommands[static_cast<size_t>(slot)].command;
}

// Gives -1 for a position outside the list, which includes the -1 that QComboBox reports when no
// entry is current.
int CMainFrame::FilterKindOfPosition(int position)
{
    if (position < 0 || position >= static_cast<int>(std::size(kFilterKinds)))
        return -1;
    return kFilterKinds[static_cast<size_t>(position)];
}

// Makes one tool button look pressed and ends the multiple selection state. The active tool itself
// is g_CurrentTool, which callers set separately.
void CMainFrame::SelectTool(int code)
{
    theApp.m_bMultiSelection = 0;
    // The loop stops before kFilterModeFlag, so the show or hide mode of the element filter, kept
    // in the same array, survives a change of tool.
    for (int i = 0; i < kFilterModeFlag; ++i)
        m_bToolChecked[static_cast<size_t>(i)] = 0;
    // A code without a row leaves every tool unchecked.
    if (const int slot = toolSlot(code); slot >= 0)
        m_bToolChecked[static_cast<size_t>(slot)] = 1;
}

void CMainFrame::OnElementTool(int code)
{
    SelectTool(code);
    project().g_CurrentTool = code;
    // Code 0 keeps the selection on the page; picking any other tool drops it.
    if (code != 0)
        project().ClearActiveSelection();
}

// Copies the combo box's kind into the project. Without a combo box or a current entry the kind
// chosen before stays in force.
void CMainFrame::takeFilterKind()
{
    const int kind = m_wndElementFilter ? FilterKindOfPosition(m_wndElementFilter->currentIndex()) : -1;
    if (kind >= 0)
        project().g_ElementFilterKind = kind;
}

// Applies the chosen kind to the active page in the mode already set. The tool goes back to code 0
// first, and the kind is stored even when no page is active.
void CMainFrame::OnElementFilterChange()
{
    if (!project().m_bLoaded)
        return;
    SelectTool(0);
    project().g_CurrentTool = 0;
    takeFilterKind();
    if (CWorkArea* area = project().g_CurrentWorkArea) {
        if (m_bToolChecked[kFilterModeFlag])
            area->m_elementTable.ShowOnlyKind(project().g_ElementFilterKind);
        else
            area->m_elementTable.HideKind(project().g_ElementFilterKind);
        area->InvalidateAll();
    }
}

// Switches the filter between showing one kind alone and hiding that kind, then applies it to the
// active page.
void CMainFrame::onShowOrHideKind(bool show)
{
    if (!project().m_bLoaded)
        return;
    SelectTool(0);
    project().g_CurrentTool = 0;
    // The mode is kept twice: the check flag drives the two menu items and
    // OnElementFilterChange(), the project's copy goes with the project manager. Both must change
    // together.
    m_bToolChecked[kFilterModeFlag] = show ? 1 : 0;
    project().g_bElementFilterShow = show ? 1 : 0;
    takeFilterKind();
    if (CWorkArea* area = project().g_CurrentWorkArea) {
        if (show)
            area->m_elementTable.ShowOnlyKind(project().g_ElementFilterKind);
        else
            area->m_elementTable.HideKind(project().g_ElementFilterKind);
        area->InvalidateAll();
    }
}

// Has the side effects of a change in the combo box, so the active tool is reset to code 0 here as
// well.
void CMainFrame::ReapplyElementFilter() { OnElementFilterChange(); }

void CMainFrame::ShowMessage(const QString& text) { fw::MessageBox(this, text); }

void CMainFrame::mapToolCommands()
{
    for (const ToolCommand& t : kToolCommands) {
        const int code = t.code;
        MapCommand(t.command, [this, code] { OnElementTool(code); });
        const int slot = toolSlot(code);
        const bool newControl = t.newControl;
        // The check state is read at each update, so SelectTool() need not touch the buttons. The
        // model is asked for "NewControl" only when a page is active and the row requires it.
        MapUpdate(t.command, [this, slot, newControl](fw::CCmdUI& ui) {
            ui.SetCheck(m_bToolChecked[static_cast<size_t>(slot)]);
            const bool page = project().g_CurrentWorkArea != nullptr;
            ui.Enable(page && (!newControl || project().ModelSupports(QStringLiteral("NewControl")) != 0));
        });
    }

    MapCommand(kElementFilterCommand, [this] { OnElementFilterChange(); });
    MapCommand(33070, [this] { onShowOrHideKind(true); });
    MapCommand(33072, [this] { onShowOrHideKind(false); });
    // This item and 33072 act as a pair: with a project loaded exactly one of them is checked,
    // without one neither is.
    MapUpdate(33070, [this](fw::CCmdUI& ui) {
        ui.Enable(project().m_bLoaded && project().g_CurrentWorkArea);
        ui.SetCheck(project().m_bLoaded && m_bToolChecked[kFilterModeFlag] ? 1 : 0);
    });
    MapUpdate(33072, [this](fw::CCmdUI& ui) {
        ui.Enable(project().m_bLoaded && project().g_CurrentWorkArea);
        ui.SetCheck(project().m_bLoaded && !m_bToolChecked[kFilterModeFlag] ? 1 : 0);
    });

    // Layout: enabled while several elements are selected.
    const std::pair<UINT, void (CWorkArea::*)()> layout[] = {
        {32787, &CWorkArea::AlignLeft},          {32788, &CWorkArea::AlignRight},
        {32789, &CWorkArea::AlignTop},           {32790, &CWorkArea::AlignBottom},
        {33229, &CWorkArea::CenterHorizontally}, {33230, &CWorkArea::CenterVertically},
        {33120, &CWorkArea::DistributeHorizontally}, {33121, &CWorkArea::DistributeVertically},
        {33231, &CWorkArea::MakeSameHeight},     {33232, &CWorkArea::MakeSameWidth},
        {33234, &CWorkArea::MakeSameSize},
    };
    for (const auto& [id, operation] : layout) {
        // A structured binding cannot be captured by a lambda in C++17, hence the plain copy.
        auto op = operation;
        MapCommand(id, [op] {
            CWorkArea* area = project().g_CurrentWorkArea;
            if (!area)
                return;
            (area->*op)();
            // The layout operations return nothing, so the project is marked modified after each
            // run, whether or not an element moved.
            project().m_bModified = 1;
        });
        MapUpdate(id, [](fw::CCmdUI& ui) { ui.Enable(theApp.m_bMultiSelection != 0); });
    }

    // Edit: copy and paste need a page, undo and redo a project.
    const auto onPage = [](void (CWorkArea::*op)()) {
        // The returned handler holds the operation but looks up the page when it runs, so it
        // follows the active page.
        return [op] {
            CWorkArea* area = project().g_CurrentWorkArea;
            if (project().m_bLoaded && area)
                (area->*op)();
        };
    };
    MapCommand(33051, onPage(&CWorkArea::CopySelection));
    MapCommand(33052, onPage(&CWorkArea::Paste));
    MapCommand(33203, onPage(&CWorkArea::Undo));
    MapCommand(33204, onPage(&CWorkArea::Redo));
    for (UINT id : {33051u, 33052u, kElementFilterCommand})
        MapUpdate(id, [this, id](fw::CCmdUI& ui) {
            ui.Enable(project().g_CurrentWorkArea != nullptr);
            // The combo box is a widget of its own and takes over the state just given to its
            // command.
            if (id == kElementFilterCommand && m_wndElementFilter)
                m_wndElementFilter->setEnabled(ui.m_bEnabled);
        });
    // These stay enabled with a project but no page; the handler then does nothing.
    for (UINT id : {33203u, 33204u})
        MapUpdate(id, [](fw::CCmdUI& ui) { ui.Enable(project().m_bLoaded != 0); });

    // Z-order of the one selected element.
    MapCommand(33166, [] {
        // The order is changed in the page's element table and on the element itself, and the two
        // must agree. With nothing selected the command has no effect.
        if (CWorkArea* area = project().g_CurrentWorkArea)
            if (CPageElement* e = area->m_elementTable.GetFirstSelected()) {
                area->m_elementTable.MoveToTop(e);
                e->BringToTop();
                e->Redraw();
            }
    });
    MapCommand(33167, [] {
        if (CWorkArea* area = project().g_CurrentWorkArea)
            if (CPageElement* e = area->m_elementTable.GetFirstSelected()) {
                area->m_elementTable.MoveToBottom(e);
                e->SendToBottom();
                e->Redraw();
            }
    });
    for (UINT id : {33166u, 33167u})
        MapUpdate(id, [](fw::CCmdUI& ui) { ui.Enable(theApp.m_bSingleSelection != 0); });

    // View: the output folder and the tree's address form.
    MapCommand(33065, [] {
        if (project().m_bLoaded)
            fw::ShellOpen(QDir::cleanPath(project().OutputFolderPath())); // in the case the folder has
    });
    MapCommand(33082, [this] { OnToggleModbusAddresses(); });
    MapCommand(33248, [this] { OnScriptEditor(); });
    // In any other display mode the check mark is not set here at all.
    MapUpdate(33082, [](fw::CCmdUI& ui) {
        if (project().g_VpDisplayMode == kVpDisplayArea)
            ui.SetCheck(1);
        else if (project().g_VpDisplayMode == kVpDisplayHex)
            ui.SetCheck(0);
    });
    // Enabled while a project is loaded, once something handles them (the
    // dialogs behind some come with the setup and script editors).
    for (UINT id : {33050u, 33064u, 33059u, 33063u, 33065u, 33248u, 33165u})
        MapUpdate(id, [this, id](fw::CCmdUI& ui) {
            // Asks every target in the command chain, skipping null entries, so an item becomes
            // available as soon as some target maps its id.
            bool handled = false;
            for (fw::CCmdTarget* t : commandChain())
                handled = handled || (t && t->HasCommandHandler(id));
            ui.Enable(handled && project().m_bLoaded != 0);
        });
}

// Switches the tree to the other address form; a mode that is neither of the two leaves tree and
// properties as they are. The mode is not written here, and the properties are refreshed after the
// tree has switched.
void CMainFrame::OnToggleModbusAddresses()
{
    int& mode = project().g_VpDisplayMode;
    if (mode == kVpDisplayHex)
        m_wndFileView->ShowVpAddressesInAreaForm();
    else if (mode == kVpDisplayArea)
        m_wndFileView->ShowVpAddressesInHexForm();
    else
        return;
    theApp.RefreshProperties();
}

// The program's one message filter and the small handlers of the main
// window's messages.
#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/CMyRibbonStatusBar.h"
#include "properties/CPropertiesWnd.h"

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QKeyEvent>
#include <QWheelEvent>

namespace {

constexpr UINT kCompileCommand = 33058;
constexpr UINT kDownloadCommand = 33062;
constexpr UINT kArrowToolCommand = 32778;

CProjectManager& project() { return theApp.m_projectManager; }

bool isUserInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
        return true;
    default:
        return dynamic_cast<const QInputEvent*>(event) != nullptr;
    }
}

// The command a shortcut key stands for (the main window's accelerators),
// 0 for another key.
UINT shortcutCommand(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    switch (key.key()) {
    case Qt::Key_S: return ctrl ? (mods.testFlag(Qt::ShiftModifier) ? 32793u : 32945u) : 0u;
    case Qt::Key_Q: return ctrl ? 32959u : 0u;
    case Qt::Key_N: return ctrl ? 32791u : 0u;
    case Qt::Key_O: return ctrl ? 32792u : 0u;
    case Qt::Key_F7: return kCompileCommand;
    case Qt::Key_F9: return kDownloadCommand;
    default: return 0;
    }
}

// Runs the main frame's Save on the user-interface thread: no edit can
// reach the project while it saves, and m_bSaving keeps a second Ctrl+S
// (from a loop a message box of the save runs) from starting another.
void SaveProjectThreadProc(CMainFrame& frame)
{
    frame.m_bSaving = 1;
    frame.OnSaveProject();
    frame.m_bSaving = 0;
}

} // namespace

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    return PreTranslateMessage(watched, event) || QMainWindow::eventFilter(watched, event);
}

// A widget of this window, its panes and page windows (floating ones too),
// but not of a dialog it owns.
bool CMainFrame::isMainWindowWidget(QObject* target) const
{
    for (QObject* o = target; o; o = o->parent()) {
        if (o == this)
            return true;
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w->isWindow() && !qobject_cast<QDockWidget*>(w))
            return false;
    }
    return false;
}

bool CMainFrame::isInPageWindow(QObject* target) const
{
    for (QObject* o = target; o && o != this; o = o->parent())
        if (dynamic_cast<CChildFrame*>(o))
            return true;
    return false;
}

bool CMainFrame::PreTranslateMessage(QObject* target, QEvent* event)
{
    // A question a build step asks in a box of its own (a file it cannot
    // delete) must still be answered: only the main window's input waits.
    if (project().m_bCompileBusy && isUserInput(event) && isMainWindowWidget(target))
        return true;

    if (event->type() == QEvent::KeyPress && isMainWindowWidget(target)) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const UINT command = shortcutCommand(key);
        if (command == 0)
            return false;
        // In a page window the keys go through the command table, as its
        // frame's accelerators send them, subject to the commands' state.
        if (isInPageWindow(target)) {
            if (m_router.Query(command).m_bEnabled)
                m_router.Route(command);
            return true;
        }
        const bool loaded = project().m_bLoaded != 0;
        switch (command) {
        case 32793:
            if (loaded)
                SaveProjectAs();
            break;
        case 32945:
            if (loaded && !m_bSaving)
                SaveProjectThreadProc(*this);
            break;
        case 32959: OnExit(); break;
        case 32791: OnNewProject(); break;
        case 32792: OnOpenProject(); break;
        default:
            // F7 and F9 only with a project and no compile or image build.
            if (loaded && !m_bCompiling && !m_bMakingImage)
                m_router.Route(command);
            break;
        }
        return true;
    }

    if (event->type() == QEvent::Wheel) {
        const auto& wheel = static_cast<const QWheelEvent&>(*event);
        if (wheel.modifiers() == Qt::ControlModifier && wheel.buttons() == Qt::NoButton && m_nZoomRequest == 0)
            m_nZoomRequest = wheel.angleDelta().y() < 0 ? 1 : 2;
    }
    return false;
}

void CMainFrame::SelectToolByType(int type)
{
    if (const UINT command = ToolCommandOf(type); command != 0)
        m_router.Route(command);
}

void CMainFrame::OnUpdateCursorInfo(WPARAM wParam, LPARAM lParam)
{
    const auto hi = static_cast<unsigned>((wParam >> 16) & 0xFFFF);
    const auto lo = static_cast<unsigned>(wParam & 0xFFFF);
    m_fPointerX = static_cast<float>(static_cast<int>(static_cast<float>(hi) / m_fZoom));
    m_fPointerY = static_cast<float>(static_cast<int>(static_cast<float>(lo) / m_fZoom));
    const bool none = static_cast<LPARAM>(wParam) == -1;
    const auto colour = static_cast<uint32_t>(lParam);
    if (!m_wndStatusBar)
        return;
    if (m_wndStatusBar->HasPane(kStatusPosition))
        m_wndStatusBar->SetPaneText(kStatusPosition,
                                    none ? QString()
                                         : QString::asprintf(" ( %d, %d )", static_cast<int>(m_fPointerX),
                                                             static_cast<int>(m_fPointerY)));
    if (m_wndStatusBar->HasPane(kStatusColor))
        m_wndStatusBar->SetPaneText(kStatusColor, none ? QString()
                                                       : QString::asprintf(" #%02X%02X%02X", colour & 0xFF,
                                                                           (colour >> 8) & 0xFF,
                                                                           (colour >> 16) & 0xFF));
    m_wndStatusBar->update();
}

LRESULT CMainFrame::handleFrameMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled)
{
    *handled = true;
    switch (message) {
    case WM_TIMER:
        if (wParam == kZoomTimer && m_nZoomRequest != 0) {
            if (m_nZoomRequest == 1)
                ZoomOut();
            else
                ZoomIn();
            m_nZoomRequest = 0;
        }
        return 0;
    case WM_OPEN_PROJECT_PATH: OnOpenProjectPath(); return 0;
    case WM_SHOW_COPY_PROGRESS: OnCopyProjectFolder(); return 0;
    case WM_WELCOME_COMMAND: OnWelcomeCommand(wParam); return 0;
    case WM_RESOURCE_SYNC_DONE: OnProjectSaved(); return 0;
    case WM_ELEMENT_DRAGGED:
    case WM_ELEMENT_GEOMETRY_SET:
        // Posted, so the element may be gone when this arrives: what the
        // message carries is never used as an element; the pane reads the
        // geometry of the element it shows, if that is still there.
        m_wndProperties->SyncShownElementGeometry();
        return 0;
    case WM_FONT_LIST_CHANGED: m_wndProperties->RefreshAllFontOptions(); return 0;
    case WM_CANVAS_POINTER_INFO: OnUpdateCursorInfo(wParam, lParam); return 0;
    case WM_RESET_TOOL: m_router.Route(kArrowToolCommand); return 0;
    case WM_USER + 600: return 0;
    case WM_ZOOM_CHANGED: OnZoomChanged(wParam); return 0;
    case WM_REFRESH_ALL_PAGES: OnRefreshAllPages(); return 0;
    case WM_BUILD_STATUS: OnBuildStatus(wParam); return 0;
    default: *handled = false; return 0;
    }
}

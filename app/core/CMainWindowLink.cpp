#include "app/core/CMainWindowLink.h"

#include <mutex>

namespace {

std::mutex g_linkLock; // guards g_pLink
CMainWindowLink* g_pLink = nullptr;

CMainWindowLink* link()
{
    std::lock_guard<std::mutex> lock(g_linkLock);
    return g_pLink;
}

} // namespace

void InstallMainWindowLink(CMainWindowLink* link)
{
    std::lock_guard<std::mutex> lock(g_linkLock);
    g_pLink = link;
}

CMainWindowLink* MainWindowLink() { return link(); }

bool HasMainWindow() { return link() != nullptr; }

bool PostMainWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Held while posting, so that the main window cannot go in between.
    std::lock_guard<std::mutex> lock(g_linkLock);
    return g_pLink && g_pLink->PostMessage(message, wParam, lParam);
}

float MainWindowZoom()
{
    CMainWindowLink* l = link();
    return l ? l->GetZoom() : 1.0f;
}

LRESULT ShowElementProperties(int kind, CPageElement* element)
{
    CMainWindowLink* l = link();
    return l ? l->ShowElementProperties(kind, element) : 0;
}

void ShowElementGeometry(CPageElement* element, int kind)
{
    CMainWindowLink* l = link();
    if (l && element)
        l->ElementGeometrySet(element, kind);
}

LRESULT ShowPageProperties(CWorkArea* area)
{
    // The pane's message carries the object whatever its kind; the page
    // grid reads it back as the work area.
    return ShowElementProperties(108, reinterpret_cast<CPageElement*>(area));
}

bool ShowPropertiesPane()
{
    CMainWindowLink* l = link();
    return l && l->ShowPropertiesPane();
}

void ShowMainWindowMessage(const QString& text)
{
    if (CMainWindowLink* l = link())
        l->ShowMessage(text);
}

void ShowMainWindowCopyProgress()
{
    if (CMainWindowLink* l = link())
        l->ShowCopyProgress();
}

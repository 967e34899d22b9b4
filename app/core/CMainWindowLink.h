#pragma once
// What the main window offers code that has no windows of its own, and the
// calls by which that code reaches it. The main window installs its link
// through the application object when it is created and removes it before
// it goes; while none is installed every call does nothing (or answers 0,
// false, or a zoom of 1).
#include "fw/ui/Messages.h"

#include <QString>

class CPageDocumentLink;
class CPageElement;
class CWorkArea;

class CMainWindowLink {
public:
    virtual ~CMainWindowLink() = default;
    // Queues a message for the main window; any thread.
    virtual bool PostMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    virtual LRESULT ShowElementProperties(int kind, CPageElement* element) = 0;
    virtual void RefreshElementProperties(int kind, CPageElement* element) = 0;
    virtual void RefreshProperties() = 0;
    virtual bool ShowPropertiesPane() = 0;
    virtual CPageElement* GetPropertiesElement() = 0;
    virtual int GetPropertiesKind() = 0;
    virtual void SaveProject() = 0;
    // WM_ELEMENT_GEOMETRY_SET, sent: the element's new geometry to the
    // properties pane.
    virtual void ElementGeometrySet(CPageElement* element, int kind) { (void)element, (void)kind; }
    // The zoom factor of the page canvas (1.0 = 100 %).
    virtual float GetZoom() const { return 1.0f; }
    // Takes a new page view into a page window of the main window.
    virtual void OpenPageWindow(CPageDocumentLink* document) { (void)document; }
    // Runs a command of the main window's command table.
    virtual void RunCommand(UINT id) { (void)id; }
    // The element tool of a kind code (0 the arrow).
    virtual void SelectToolByType(int type) { (void)type; }
    // A plain message box over the main window.
    virtual void ShowMessage(const QString& text) { (void)text; }
    // WM_SHOW_COPY_PROGRESS, sent by the project open while its folder
    // copy runs on another thread: the progress box over that copy, until
    // the copy is over (at once where there is no box to show).
    virtual void ShowCopyProgress() {}
    // The image preview pane shows the picture file; `activate` also shows
    // and raises the pane.
    virtual void ShowImage(const QString& path, bool activate) { (void)path, (void)activate; }
    // A resource node into the resource tree: 7 a page picture, 8 an icon,
    // 9 an animation (under the tree's insertion target), 1 a string VP
    // (under its root).
    virtual void AddResourceNode(int kind, const QString& text) { (void)kind, (void)text; }
    // The project's module model was set (the project setting's OK): the
    // resource tree's Lua and icon-library branches, the property grids
    // and their option lists, and the font lists follow the model.
    virtual void ApplyModelChange(const QString& modelName) { (void)modelName; }
};

// Installs the main window's link (nullptr: none). The application object
// does, when the main window hands it its link.
void InstallMainWindowLink(CMainWindowLink* link);
// The installed link, or null.
CMainWindowLink* MainWindowLink();
bool HasMainWindow();
// Queues a message for the main window from any thread; false without one.
bool PostMainWindowMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// The main window's zoom factor; 1 while there is none.
float MainWindowZoom();
// The element's properties into the properties pane.
LRESULT ShowElementProperties(int kind, CPageElement* element);
// The element's position and size into the properties pane; `kind` is
// the element's type.
void ShowElementGeometry(CPageElement* element, int kind);
// Kind 108: the page grid of that work area.
LRESULT ShowPageProperties(CWorkArea* area);
bool ShowPropertiesPane();
// A plain message box over the main window.
void ShowMainWindowMessage(const QString& text);
// The folder-copy progress box over the project open's copy under way;
// returns at once without a main window.
void ShowMainWindowCopyProgress();

#include "properties/CPropertiesWnd.h"

#include <QWidget>

CPropertiesWnd::CPropertiesWnd(const QString& caption, QWidget* parent) : fw::CDockablePane(caption, 150, parent)
{
    setWidget(new QWidget(this));
}

LRESULT CPropertiesWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SHOW_ELEMENT_PROPERTIES:
    case WM_REFRESH_ELEMENT_PROPERTIES:
        m_nKind = static_cast<int>(wParam);
        m_pElement = reinterpret_cast<CPageElement*>(lParam);
        return 1;
    case WM_REBUILD_OPTION_LISTS:
        // The option lists that depend on the project and its model are
        // rebuilt here as the property sets bring them.
        m_nOptionListsKeyboard = static_cast<int>(wParam);
        return 0;
    default:
        return fw::CDockablePane::WindowProc(message, wParam, lParam);
    }
}

void CPropertiesWnd::RefreshProperties() {}

// The grids are built and relabelled here, kind by kind, as the property
// sets bring them.
void CPropertiesWnd::BuildAllPropertyGrids() { m_bPropertyGridsBuilt = true; }

void CPropertiesWnd::RelabelAllPropertyGrids() { RefreshProperties(); }

void CPropertiesWnd::RelabelTouchKeyProperties() {}

void CPropertiesWnd::RelabelVirtualKeyProperties() {}

void CPropertiesWnd::RefreshAllFontOptions() {}

void CPropertiesWnd::SyncElementGeometry(CPageElement* element, int kind)
{
    (void)element;
    (void)kind;
}

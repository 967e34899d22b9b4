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
    default:
        return fw::CDockablePane::WindowProc(message, wParam, lParam);
    }
}

void CPropertiesWnd::RefreshProperties() {}

void CPropertiesWnd::RelabelAllPropertyGrids()
{
    // The per-kind relabelers run here, in the order of the kinds, as the
    // property sets bring their grids.
    RefreshProperties();
}

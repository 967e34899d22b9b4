#pragma once
// The properties pane. So far it records which element kind and element it
// is asked to show and shows no grid; the property grids of the element
// kinds come with the property sets.
#include "fw/ui/CDockablePane.h"

class CPageElement;

class CPropertiesWnd : public fw::CDockablePane {
public:
    explicit CPropertiesWnd(const QString& caption, QWidget* parent = nullptr);

    // WM_SHOW_ELEMENT_PROPERTIES and WM_REFRESH_ELEMENT_PROPERTIES
    // (wParam kind, lParam element).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void RefreshProperties();
    CPageElement* GetCurrentElement() const { return m_pElement; }
    int GetCurrentKind() const { return m_nKind; }

private:
    int m_nKind = 0;
    CPageElement* m_pElement = nullptr;
};

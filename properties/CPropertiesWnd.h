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
    // Whether the grids of the element kinds have been built; they are
    // built the first time a project is created, opened or configured, and
    // stay built. No grid exists yet.
    bool ArePropertyGridsBuilt() const { return m_bPropertyGridsBuilt; }
    // Gives every built grid its names, descriptions and options again from
    // the UI text table, then shows the current element again.
    void RelabelAllPropertyGrids();
    CPageElement* GetCurrentElement() const { return m_pElement; }
    int GetCurrentKind() const { return m_nKind; }

private:
    int m_nKind = 0;
    CPageElement* m_pElement = nullptr;
    bool m_bPropertyGridsBuilt = false;
};

#pragma once
// The properties pane. So far it records which element kind and element it
// is asked to show and shows no grid; the property grids of the element
// kinds, their option lists and their relabelers come with the property
// sets, and the operations below that act on grids then act on them.
#include "fw/ui/CDockablePane.h"

class CPageElement;

class CPropertiesWnd : public fw::CDockablePane {
public:
    explicit CPropertiesWnd(const QString& caption, QWidget* parent = nullptr);

    // WM_SHOW_ELEMENT_PROPERTIES and WM_REFRESH_ELEMENT_PROPERTIES
    // (wParam kind, lParam element); WM_REBUILD_OPTION_LISTS (wParam the
    // model's GUI-keyboard capability).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void RefreshProperties();
    // Builds the grid of every element kind once and marks the grids built
    // (the mark stays for the rest of the run).
    void BuildAllPropertyGrids();
    // Whether the grids of the element kinds have been built; they are
    // built the first time a project is created, opened or configured, and
    // stay built.
    bool ArePropertyGridsBuilt() const { return m_bPropertyGridsBuilt; }
    // Gives every built grid its names, descriptions and options again from
    // the UI text table, then shows the current element again.
    void RelabelAllPropertyGrids();
    // The Touch Key and Virtual Key grids again (models of the BitN list).
    void RelabelTouchKeyProperties();
    void RelabelVirtualKeyProperties();
    // Refills the font choices of every grid after the font list changed.
    void RefreshAllFontOptions();
    // Writes a moved or resized element's geometry into its kind's grid;
    // nothing for a null element.
    void SyncElementGeometry(CPageElement* element, int kind);

    CPageElement* GetCurrentElement() const { return m_pElement; }
    int GetCurrentKind() const { return m_nKind; }
    // The GUI-keyboard capability the option lists were last rebuilt for,
    // -1 before the first rebuild.
    int GetOptionListsKeyboard() const { return m_nOptionListsKeyboard; }

private:
    int m_nKind = 0;
    CPageElement* m_pElement = nullptr;
    bool m_bPropertyGridsBuilt = false;
    int m_nOptionListsKeyboard = -1;
};

#pragma once
// The elements of one page in drawing order (head bottom-most, tail
// top-most), its page functions, and the identifier factories that number
// the elements within their kind groups. The table owns the elements and
// the page functions.
#include "canvas/CPageEvent.h"
#include "fw/archive/CArchive.h"
#include "page/CPageElement.h"
#include "project/CSequenceFactory.h"

#include <array>

class CWorkArea;

class CElementTable : public CObject {
    VQ_DECLARE_SERIAL(CElementTable)
public:
    static constexpr int kFactoryCount = 29;
    static constexpr int kPageFunctionSlot = 9;
    static constexpr int kMaxPageFunctions = 64;

    CElementTable();
    ~CElementTable() override;
    CElementTable(const CElementTable&) = delete;
    CElementTable& operator=(const CElementTable&) = delete;

    // Deletes every element and resets the identifier factories; the page
    // functions stay.
    void Clear();
    void Serialize(CArchive& ar) override;
    void Swap(CElementTable& other);

    // The identifier factory slot of a kind, -1 for kinds without one.
    static int SlotOfKind(int kind);
    // The per-page limit of a kind (the application's current limits),
    // -1 for kinds without one.
    static int LimitOfKind(int kind);

    bool CanAddElement(int kind) const;
    // The next number of the kind's group, or -1 (limit reached, kind
    // without numbers, or numbers used up).
    int AllocateElementId(int kind);
    int ReleaseElementId(int kind, int id);
    void ReserveElementId(int id, int kind);
    CSequenceFactory& Factory(int slot) { return m_idFactories[static_cast<size_t>(slot)]; }
    const CSequenceFactory& Factory(int slot) const { return m_idFactories[static_cast<size_t>(slot)]; }

    // Elements of a kind; kind 0 counts all.
    int CountElements(int kind) const;
    // The list itself, in drawing order. Appending hands the element over.
    QList<CPageElement*>& GetElementList() { return m_elements; }
    const QList<CPageElement*>& GetElementList() const { return m_elements; }
    int GetSelectedCount() const;
    CPageElement* GetFirstSelected() const;

    // Selection (the rectangles are in canvas pixels).
    // Selects every shown element wholly inside the band and returns the
    // last one; nothing for a band at most 25 pixels in both directions.
    CPageElement* SelectInRect(const CRect& band, CWorkArea* area);
    static bool IsElementInRect(const CPageElement* element, const CRect& rect);
    // Moves every selected element one view pixel in a direction (1 left,
    // 2 right, 3 up, 4 down).
    void NudgeSelected(int direction);
    // A window for every element, in drawing order.
    void CreateElementWindows(CWorkArea* area);
    // A new element of the tool's kind over the view rectangle, selected and
    // shown in the properties pane; null when the kind makes no element or
    // its page limit is reached. The tool's own defaults and the undo
    // record come with the element creation code.
    CPageElement* CreateElement(int tool, int left, int top, int right, int bottom, CWorkArea* area);

    // Page functions.
    int AddPageFunction();
    CPageEvent* FindPageFunction(int id) const;
    int RemovePageFunction(int id);
    QList<CPageEvent*>& GetPageFunctions() { return m_pageFunctions; }
    const QList<CPageEvent*>& GetPageFunctions() const { return m_pageFunctions; }

    // Z-order and visibility of the model; the element windows follow
    // them where they exist.
    void MoveToTop(CPageElement* element);
    void MoveToBottom(CPageElement* element);
    void ShowElementVisible(CPageElement* element, bool show);
    void ShowOnlyKind(int filterCode);
    void HideKind(int filterCode);

    // Reference upkeep.
    void RenameIconReferences(const QString& oldName, const QString& newName);
    void RenameImageReferences(const QString& oldName, const QString& newName);
    void RenamePageReferences(const QString& oldName, const QString& newName);
    void ValidateReferences(CPageElement* element);
    void ValidateAllReferences();
    void ValidatePageFunction(CPageEvent* function);
    void ValidatePageFunctions();
    // Conversions of pages of older projects.
    void RefreshTextElements();
    void FitProgressBarsToIcon();
    void NormalizeVpTypeTags();
    void ConvertLegacyElements();

    CWorkArea* m_pWorkArea = nullptr; // the owner, once its window is attached

private:
    // Refuses a loaded table that no version of the program writes.
    void checkLoaded(CArchive& ar) const;

    std::array<CSequenceFactory, kFactoryCount> m_idFactories;
    QList<CPageElement*> m_elements;
    QList<CPageEvent*> m_pageFunctions;
};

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
#include <vector>

class CWorkArea;
namespace fw::gfx {
class CDC;
}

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
    // Tab and Shift+Tab on the current page: the element after the last
    // selected one (before the first), from the top-most to the page.
    void SelectNext();
    void SelectPrevious();
    // "Select Next" at a page point: the next element down the stack.
    CPageElement* SelectNextAtPoint(int x, int y);

    // ---- Creation, deletion and paste ----
    // The element kind a tool creates (the preset tools 137 to 147 make
    // Tachometers, Touch Keys and String Variables).
    static int KindOfTool(int tool);
    // The defaults of the tool's kind, after construction and sizing.
    static void ApplyCreationDefaults(CPageElement& element, int tool);
    // A new element of the tool over the view rectangle, with the tool's
    // defaults and an undo step, selected and shown in the properties
    // pane; null when the tool makes no element or its page limit is
    // reached.
    CPageElement* CreateElement(int tool, int left, int top, int right, int bottom, CWorkArea* area);
    // Undo of a deletion and redo of a creation: the element comes back at
    // the top, selected; 1, or 0 for kind 0 or no work area.
    int RestoreElement(int kind, const CRect& recorded, CWorkArea* area, CPageElement* element, int showProperties);
    int InsertElement(int kind, const CRect& recorded, CWorkArea* area, CPageElement* element, int showProperties);
    // Unlinks the element and releases its number; with `record` the undo
    // history takes it over, without it the caller owns it. 0 when the
    // table does not hold it.
    int DeleteElement(CPageElement* element, int record);
    // Deletes the current page's selection as one undo step.
    void DeleteSelected();
    void CopySelected();
    // Pastes the clipboard's elements as one undo step; the number pasted.
    int PasteElements();

    // ---- Layout of the selection (one undo step each) ----
    void AlignLeft();
    void AlignRight();
    void AlignTop();
    void AlignBottom();
    void DistributeHorizontally();
    void DistributeVertically();
    // These ask the user for the reference element first.
    void CenterHorizontally();
    void CenterVertically();
    void MakeSameSize();
    void MakeSameWidth();
    void MakeSameHeight();
    void CollectSelectedViewRects(std::vector<CRect>& rects) const;
    void GetSelectedPageRect(CRect& rect) const;

    // ---- Keyboards and tables laid out in a dragged rectangle ----
    // The keys of a built-in keyboard page: one Touch Key per key of the
    // project's keyboard record (number, English, password, clock), at the
    // record's key rectangle, without a window, a selection or an undo
    // step; a key the kind's limit refuses is left out. 1.
    int BuildNumberKeyboardKeys();
    int BuildEnglishKeyboardKeys();
    int BuildPasswordKeyboardKeys();
    int BuildRtcKeyboardKeys();
    // The keyboard tools 148 (10 x 6 cells, 54 keys), 149 (4 x 4, 1 2 3 on
    // top) and 150 (4 x 4, 7 8 9 on top, 15 keys) over the band (view
    // pixels): every key its own undo step, all selected. With a device
    // context (page pixels) the grey panel, grown by 5 pixels with
    // `reserveEdge`, and the key faces are painted into it. A band with
    // cells under 10 x 10 page pixels makes no key. 0 without a work area,
    // else 1.
    int GenerateAlphaKeyboard(fw::gfx::CDC* dc, const CRect& band, CWorkArea* area, int reserveEdge);
    int GeneratePhoneKeypad(fw::gfx::CDC* dc, const CRect& band, CWorkArea* area, int reserveEdge);
    int GenerateCalcKeypad(fw::gfx::CDC* dc, const CRect& band, CWorkArea* area, int reserveEdge);
    // The List tool: a table of String Variables over the band (view
    // pixels) with the work area's list settings, each cell on its own
    // string VP (taken only for the cells made) and its own undo step; with
    // a device context and the border setting, the border, grid and fill
    // are drawn into it. 1 when the table was made; 0 (with an output line)
    // when the band is too small or the table would leave the screen, or
    // without a work area.
    int GenerateList(fw::gfx::CDC* dc, int left, int top, int right, int bottom, CWorkArea* area);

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
    int reinsert(int kind, CWorkArea* area, CPageElement* element, int showProperties, bool redo);
    // Posts the operation to every selected element in one undo group.
    void applyToSelected(int code, LPARAM value);
    // The reference of the size and middle commands, picked by the user;
    // false when cancelled.
    bool pickReference(CRect& page) const;
    void distribute(bool horizontal);
    // Refuses a loaded table that no version of the program writes.
    void checkLoaded(CArchive& ar) const;
    int buildKeyboardKeys(int keyboard);
    int generateKeyboard(int tool, fw::gfx::CDC* dc, const CRect& band, CWorkArea* area, int reserveEdge);

    std::array<CSequenceFactory, kFactoryCount> m_idFactories;
    QList<CPageElement*> m_elements;
    QList<CPageEvent*> m_pageFunctions;
};

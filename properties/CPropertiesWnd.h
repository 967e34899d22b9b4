#pragma once
// The properties pane: one property grid per element kind (33 grids, of
// which the pane shows at most one), the show sequence, the change and
// undo sequence, the geometry sync from the canvas, the option lists that
// follow the project's model, and the checks and option fillers that the
// property sets share. Each kind's property set (builder, loader, applier,
// relabeler) registers itself in the property-set table
// (properties/PropertySets.h); the pane only looks them up.
#include "fw/base/Lifetime.h"
#include "fw/ui/CDockablePane.h"
#include "fw/ui/PropertyGrid.h"

#include <array>
#include <cstdint>
#include <functional>

class CPageElement;
class CWorkArea;
class CMyComboGridProperty;
class CObject;
namespace fw {
class CPropertyGridView;
}

using fw::CMFCPropertyGridCtrl;
using fw::CMFCPropertyGridProperty;

// The class of a key action code.
enum KeyCallGroup : int { KEY_CALL_NONE = 0, KEY_CALL_KEYBOARD = 1, KEY_CALL_KEY = 16, KEY_CALL_VP = 256 };

class CPropertiesWnd : public fw::CDockablePane {
public:
    static constexpr int kGridCount = 33;

    explicit CPropertiesWnd(const QString& caption, QWidget* parent = nullptr);
    ~CPropertiesWnd() override;

    // WM_SHOW_ELEMENT_PROPERTIES and WM_REFRESH_ELEMENT_PROPERTIES
    // (wParam kind, lParam element); WM_REBUILD_OPTION_LISTS (wParam the
    // model's GUI-keyboard capability).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- The pane frame ----
    // Shows the grid of `kind` filled from `element` (for kind 108 the page
    // object, a CWorkArea); remembers both, also for kinds that show
    // nothing. The element is held without being owned: once it is
    // destroyed the pane holds none (kind 0).
    void ShowElementProperties(int kind, CPageElement* element);
    LRESULT OnShowElementMessage(WPARAM wParam, LPARAM lParam);
    void RefreshProperties();
    // RefreshProperties as the end of the edit being applied: what its
    // loader changes belongs to the edit's undo step.
    void RefreshAfterEdit();
    // Builds the grid of every registered kind in the fixed order and
    // marks the grids built (the mark stays for the rest of the run).
    void BuildAllPropertyGrids();
    bool ArePropertyGridsBuilt() const { return m_bPropertyGridsBuilt; }
    // Every relabeler in the fixed order, then the current element again.
    void RelabelAllPropertyGrids();
    void RelabelTouchKeyProperties();
    void RelabelVirtualKeyProperties();
    // A user's change: the project is modified; for an element one undo
    // step is recorded before the kind's applier writes the element.
    // Nothing happens once the shown element has been destroyed.
    LRESULT OnPropertyChanged(WPARAM gridId, LPARAM property);
    // A loader that must change what it shows tells the pane first: the
    // element's change is recorded as one undo step (once per show) and
    // the project is marked modified; the page's only marks the project.
    // Within an applier the change is part of the edit's own step.
    void NoteLoaderChange(CPageElement* element);
    void NoteLoaderChange(CWorkArea* page);
    // A field changed by a loader (or an applier): recorded as above when
    // the value differs.
    template <class T>
    void ChangeElementField(CPageElement* element, T& field, const T& value)
    {
        if (field == value)
            return;
        NoteLoaderChange(element);
        field = value;
    }
    void SyncElementGeometry(CPageElement* element, int kind);
    // The geometry of the element the pane shows, read again if it is
    // still there.
    void SyncShownElementGeometry();
    void SyncGeometryProperties(CPageElement* element, int kind);
    void SyncPopWindowPosition(CPageElement* element);
    CMFCPropertyGridProperty* GetFirstPropertyOfKind(int kind) const;
    LRESULT OnRebuildOptionLists(WPARAM wParam, LPARAM lParam);

    // The element shown (for kind 108 the page), null when none is or it
    // has been destroyed since; its kind, 0 in the latter case.
    CPageElement* GetCurrentElement() const;
    int GetCurrentKind() const;
    // The GUI-keyboard capability the option lists were last rebuilt for,
    // -1 before the first rebuild.
    int GetOptionListsKeyboard() const { return m_nOptionListsKeyboard; }

    // The grids: by grid index (0 to 32), by kind (null for a kind without
    // a grid), the one shown (null when none is).
    CMFCPropertyGridCtrl& GetGrid(int index) { return m_grids[static_cast<size_t>(index)]; }
    CMFCPropertyGridCtrl* GridOfKind(int kind);
    const CMFCPropertyGridCtrl* GridOfKind(int kind) const;
    CMFCPropertyGridCtrl* GetVisibleGrid();
    static int GridIndexOfKind(int kind);
    static int ControlIdOfGrid(int index);
    fw::CPropertyGridView* GetGridView() const { return m_pView; }

    // Records the undo step of an element change; by default the
    // element's page's undo list. Tests replace it.
    std::function<void(CPageElement*)> m_recordUndo;

    // ---- Shared checks and option lists ----
    static CMFCPropertyGridProperty* FindPropertyByName(const QString& name, const CMFCPropertyGridCtrl* grid);
    static CMFCPropertyGridProperty* FindSubItemByName(const QString& name, const CMFCPropertyGridProperty* property);
    // Moves (1 X, 2 Y) or sizes (3 width, 4 height) the element within the
    // screen; a negative value or one that leaves the screen is refused
    // with a warning, a size below the kind's smallest is ignored.
    void ApplyElementGeometry(CPageElement* element, int which, int64_t value);
    // The values ApplyElementGeometry takes for the element now (1 X, 2 Y,
    // 3 width, 4 height); false without an element or any such value.
    static bool ElementGeometryRange(const CPageElement* element, int which, qlonglong* min, qlonglong* max);
    void ApplyElementId(CMFCPropertyGridProperty* property, CPageElement* element, uint32_t newId);
    // A VP text typed, pasted or chosen in a grid, in its stored hex form:
    // spaces around it trimmed, the hex or the area form in either display
    // mode, in ASCII or full-width forms; "None" for none. A null text for
    // a text that names no VP, an area number past its area among them.
    static QString NormalizeVpAddressText(const QString& text);
    // A warning line when the address of a stored VP text lies in no VP
    // area or off its area's step; the text is kept as it is all the same.
    static void WarnOfVpPlace(const QString& stored);
    // A VP text a user typed, pasted or chose in a grid, in its stored form
    // (NormalizeVpAddressText), with the warning of WarnOfVpPlace. False,
    // with a line, for a text that names no VP: the element keeps its VP
    // and the cell is to show it again.
    static bool TakeVpOfGrid(const QString& shown, QString* stored);
    // The text a VP cell shows for the VP text an element holds, whether
    // or not the VP table has a record of it: the record's name, or the
    // text held, in the area form in address display mode 1 where that
    // form names the same VP again (NormalizeVpAddressText), else in the
    // hex form; the current language's "None" for no VP.
    static QString ShownVpText(const QString& held);
    static int GetVpWidthOfArea(const QString& area);
    QString FillVpOptionsAndGetText(CMFCPropertyGridProperty* property, const QString& address);
    void FillN16VpOptions(CMFCPropertyGridProperty* property, const QString& address);
    void FillN32VpOptions(CMFCPropertyGridProperty* property, const QString& address);
    void FillN64VpOptions(CMFCPropertyGridProperty* property, const QString& address);
    void FillStringVpOptions(CMFCPropertyGridProperty* property, const QString& address);
    void FillSystemVpOptions(CMFCPropertyGridProperty* property, const QString& text);
    void FillIconOptions(CMFCPropertyGridProperty* property, const QString& name);
    void FillFontOptions(CMFCPropertyGridCtrl* grid, int includeExtension);
    void RefreshAllFontOptions();
    int CheckElementImageMark(CPageElement* element, CMFCPropertyGridCtrl* grid);

    // ---- Key calls ----
    static QString GetCallKeyFromText(const QString& text);
    static QString GetCallTextFromKey(const QString& key);
    static int GetCallGroup(int code);
    void LoadKeyCallProperties(CMFCPropertyGridProperty* call, CMFCPropertyGridProperty* content,
                               CPageElement* element, int code, int group, int isSigned, int refill);
    void LoadKeyContentProperties(CMFCPropertyGridProperty* content, int kind, CPageElement* element, int code,
                                  int refill);
    void LoadKeyAttributes(CMFCPropertyGridProperty* attributes, int code, CPageElement* element, int isSigned,
                           int width);
    void ClampKeyValueRange(CMFCPropertyGridProperty* attributes, CPageElement* element, int code, int width,
                            int isSigned);

    // The grids by name, as the property sets address them.
    std::array<CMFCPropertyGridCtrl, kGridCount> m_grids;
    CMFCPropertyGridCtrl& m_wndPropListEmpty = m_grids[0];
    CMFCPropertyGridCtrl& m_wndPropListPage = m_grids[1];
    CMFCPropertyGridCtrl& m_wndPropListTouchKey = m_grids[2];
    CMFCPropertyGridCtrl& m_wndPropListStringVariable = m_grids[3];
    CMFCPropertyGridCtrl& m_wndPropListNumberVariable = m_grids[4];
    CMFCPropertyGridCtrl& m_wndPropListAnimation = m_grids[5];
    CMFCPropertyGridCtrl& m_wndPropListRealTimeClock = m_grids[6];
    CMFCPropertyGridCtrl& m_wndPropListStaticString = m_grids[7];
    CMFCPropertyGridCtrl& m_wndPropListStaticIcon = m_grids[8];
    CMFCPropertyGridCtrl& m_wndPropListBitmap = m_grids[9];
    CMFCPropertyGridCtrl& m_wndPropListGraph = m_grids[10];
    CMFCPropertyGridCtrl& m_wndPropListProgressBar = m_grids[11];
    CMFCPropertyGridCtrl& m_wndPropListPopWindow = m_grids[12];
    CMFCPropertyGridCtrl& m_wndPropListIndexedIcon = m_grids[13];
    CMFCPropertyGridCtrl& m_wndPropListDecimalIcon = m_grids[14];
    CMFCPropertyGridCtrl& m_wndPropListVirtualKey = m_grids[15];
    CMFCPropertyGridCtrl& m_wndPropListTimer = m_grids[16];
    CMFCPropertyGridCtrl& m_wndPropListPipNumberTitle = m_grids[17];
    CMFCPropertyGridCtrl& m_wndPropListPopTitle = m_grids[18];
    CMFCPropertyGridCtrl& m_wndPropListDrawPad = m_grids[19];
    CMFCPropertyGridCtrl& m_wndPropListBitIcon = m_grids[20];
    CMFCPropertyGridCtrl& m_wndPropListQrCode = m_grids[21];
    CMFCPropertyGridCtrl& m_wndPropListTachometer = m_grids[22];
    CMFCPropertyGridCtrl& m_wndPropListTpkSlider = m_grids[23];
    CMFCPropertyGridCtrl& m_wndPropListTpkRing = m_grids[24];
    CMFCPropertyGridCtrl& m_wndPropListTpkRepeat = m_grids[25];
    CMFCPropertyGridCtrl& m_wndPropListTpkToggle = m_grids[26];
    CMFCPropertyGridCtrl& m_wndPropListTpkDrag = m_grids[27];
    CMFCPropertyGridCtrl& m_wndPropListTpkSlider2 = m_grids[28];
    CMFCPropertyGridCtrl& m_wndPropListTpkRing2 = m_grids[29];
    CMFCPropertyGridCtrl& m_wndPropListChineseEnglishSwitch = m_grids[30];
    CMFCPropertyGridCtrl& m_wndPropListRtcTachometer = m_grids[31];
    CMFCPropertyGridCtrl& m_wndPropListPipChineseTip = m_grids[32];

    CMyComboGridProperty* m_pIconChooser = nullptr;

private:
    void showGrid(int index);
    void fillVpFamily(CMFCPropertyGridProperty* property, const QString& address, int family);

    bool currentGone() const;

    fw::CPropertyGridView* m_pView = nullptr;
    CPageElement* m_pCurrentElement = nullptr;
    fw::CLifetime::Watch m_currentWatch; // of the element (or page) shown, when there is one
    int m_nCurrentKind = 0;
    bool m_bApplying = false;            // an applier runs
    bool m_bLoaderChangeRecorded = false; // the show in progress recorded its undo step
    bool m_bPropertyGridsBuilt = false;
    int m_nOptionListsKeyboard = -1;
};

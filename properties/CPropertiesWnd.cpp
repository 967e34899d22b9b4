/*
 * Switches the properties pane between its grids, fills the chosen one from a page element and
 * writes the user's edits back. A show message hides the grids, picks one by the element's kind
 * and runs that kind's builder and loader from CPropertySetTable. An edit comes back through the
 * change handler set in the constructor, which records undo and then runs the applier of the kind
 * now shown. Both directions share the current element, its kind, a lifetime watch and the
 * m_bApplying flag, which keeps changes made during an edit from being recorded a second time.
 * Moves on the canvas update the rows without a rebuild.
 */
#include "properties/CPropertiesWnd.h"

#include "properties/KeyCallGroups.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "canvas/CWorkArea.h"
#include "fw/ui/PropertyGridView.h"
#include "page/CPageElement.h"
#include "properties/PaneTexts.h"
#include "properties/PropertySets.h"

namespace {
// Kinds to grid index; -1 for a kind without a grid.
int gridIndexOf(int kind)
{
    // Two kinds may share a grid: 116 and 117 both give 18. The results index m_grids and
    // kControlIds directly, so a new kind needs an index below kGridCount and an entry in both.
    switch (kind) {
    case 0: return 0;
    case 108: return 1;
    case 100: return 2;
    case 101: return 3;
    case 103: return 4;
    case 105: return 5;
    case 104: return 6;
    case 102: return 7;
    case 106: return 8;
    case 107: return 9;
    case 109: return 10;
    case 120: return 11;
    case 114: return 12;
    case 121: return 13;
    case 122: return 14;
    case 123: return 15;
    case 124: return 16;
    case 115: return 17;
    case 116:
    case 117: return 18;
    case 118: return 19;
    case 125: return 20;
    case 126: return 21;
    case 127: return 22;
    case 128: return 23;
    case 129: return 24;
    case 130: return 25;
    case 131: return 26;
    case 132: return 27;
    case 133: return 28;
    case 134: return 29;
    case 136: return 30;
    case 135: return 31;
    case 220: return 32;
    default: return -1;
    }
}

// Control identifiers by grid index: 11 is not used, 34 serves two grids.
constexpr int kControlIds[CPropertiesWnd::kGridCount] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13,
                                                         14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                                         25, 26, 27, 28, 29, 30, 31, 32, 34, 33, 34};
} // namespace

int CPropertiesWnd::GridIndexOfKind(int kind) { return gridIndexOf(kind); }

int CPropertiesWnd::ControlIdOfGrid(int index)
{
    // An index outside 0 to 32 gives 0, which is no grid's identifier. The way back is not unique:
    // 34 stands for index 30 (kind 136) and index 32 (kind 220).
    return index >= 0 && index < kGridCount ? kControlIds[index] : 0;
}

CPropertiesWnd::CPropertiesWnd(const QString& caption, QWidget* parent) : fw::CDockablePane(caption, 150, parent)
{
    for (int i = 0; i < kGridCount; ++i) {
        CMFCPropertyGridCtrl& g = m_grids[static_cast<size_t>(i)];
        g.SetDlgCtrlID(kControlIds[i]);
        // Grid 0, the empty one, starts as the visible grid, matching the initial kind of 0.
        g.ShowWindow(i == 0);
        g.SetChangeHandler([this](CMFCPropertyGridCtrl* grid, CMFCPropertyGridProperty* property) {
            // The property pointer travels as an LPARAM, so it has to stay valid until
            // OnPropertyChanged returns.
            OnPropertyChanged(static_cast<WPARAM>(grid->GetDlgCtrlID()), reinterpret_cast<LPARAM>(property));
        });
        g.SetRefusalHandler([](CMFCPropertyGridCtrl*, CMFCPropertyGridProperty* property, const QString& typed) {
            // A property without a spin has no range to report, so the line names just the typed
            // text.
            if (!property->HasSpin()) {
                theApp.PrintOutput(OutputTextOf(OutputText::TypedValueNotWhole, {typed}));
                return;
            }
            // The range the element can really take (a place or a size
            // on the screen), where the cell's rule narrows the spin's.
            qlonglong min = 0, max = 0;
            property->GetTakenRange(&min, &max);
            theApp.PrintOutput(OutputTextOf(OutputText::TypedValueRefused,
                                            {typed, QString::number(min), QString::number(max)}));
        });
    }
    // The empty grid: no header, the VS.NET look, modified values bold.
    m_wndPropListEmpty.EnableHeaderCtrl(false, QStringLiteral("Property"), QStringLiteral("Value"));
    m_wndPropListEmpty.SetVSDotNetLook();
    m_wndPropListEmpty.MarkModifiedProperties();
    m_pView = new fw::CPropertyGridView(this);
    m_pView->setObjectName(QStringLiteral("propertyGrid"));
    setWidget(m_pView);
    m_pView->SetGrid(&m_wndPropListEmpty);
    m_recordUndo = [](CPageElement* element) {
        // The record opens its own undo group.
        if (CWorkArea* area = element->GetParentArea())
            area->m_repeal.RecordPropertyChange(element);
    };
}

CPropertiesWnd::~CPropertiesWnd()
{
    // The grids are members and are destroyed before the base class deletes its child widgets, so
    // the view must let go of its grid first.
    m_pView->SetGrid(nullptr);
}

LRESULT CPropertiesWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A refresh takes the same path as a first show, so it also resets the once-per-show undo
    // flag.
    switch (message) {
    case WM_SHOW_ELEMENT_PROPERTIES:
    case WM_REFRESH_ELEMENT_PROPERTIES: return OnShowElementMessage(wParam, lParam);
    case WM_REBUILD_OPTION_LISTS: return OnRebuildOptionLists(wParam, lParam);
    default: return fw::CDockablePane::WindowProc(message, wParam, lParam);
    }
}

LRESULT CPropertiesWnd::OnShowElementMessage(WPARAM wParam, LPARAM lParam)
{
    ShowElementProperties(static_cast<int>(wParam), reinterpret_cast<CPageElement*>(lParam));
    return 0;
}

CMFCPropertyGridCtrl* CPropertiesWnd::GridOfKind(int kind)
{
    const int i = gridIndexOf(kind);
    return i < 0 ? nullptr : &m_grids[static_cast<size_t>(i)];
}

const CMFCPropertyGridCtrl* CPropertiesWnd::GridOfKind(int kind) const
{
    const int i = gridIndexOf(kind);
    return i < 0 ? nullptr : &m_grids[static_cast<size_t>(i)];
}

CMFCPropertyGridCtrl* CPropertiesWnd::GetVisibleGrid()
{
    for (auto& g : m_grids)
        if (g.IsWindowVisible())
            return &g;
    return nullptr;
}

void CPropertiesWnd::showGrid(int index)
{
    // Index -1 leaves the view without a grid. This method hides nothing, so the caller must have
    // hidden the other grids before.
    CMFCPropertyGridCtrl* grid = index >= 0 ? &m_grids[static_cast<size_t>(index)] : nullptr;
    if (grid)
        grid->ShowWindow(true);
    m_pView->SetGrid(grid);
}

bool CPropertiesWnd::currentGone() const
{
    // Without a watch nothing was being shown, which does not count as gone. The stored pointer
    // may dangle once the watch has expired, so read it through GetCurrentElement or after this
    // test.
    return m_currentWatch && !fw::CLifetime::IsAlive(m_currentWatch);
}

CPageElement* CPropertiesWnd::GetCurrentElement() const { return currentGone() ? nullptr : m_pCurrentElement; }

int CPropertiesWnd::GetCurrentKind() const { return currentGone() ? 0 : m_nCurrentKind; }

void CPropertiesWnd::NoteLoaderChange(CPageElement* element)
{
    // During an edit OnPropertyChanged has already marked the project and recorded the undo step,
    // so there is nothing left to note.
    if (!element || m_bApplying)
        return;
    // Marked before the once-per-show test: a loader that changes three fields marks the project
    // three times but records one undo step, taken before the first field is written.
    theApp.m_projectManager.SetModified();
    if (m_bLoaderChangeRecorded)
        return;
    m_bLoaderChangeRecorded = true;
    if (m_recordUndo)
        m_recordUndo(element);
}

void CPropertiesWnd::NoteLoaderChange(CWorkArea* page)
{
    if (page && !m_bApplying)
        theApp.m_projectManager.SetModified();
}

void CPropertiesWnd::ShowElementProperties(int kind, CPageElement* element)
{
    // Kind, element and watch are replaced together before any builder or loader runs, so code
    // called from here on that asks the pane for its current element gets the new one.
    m_pCurrentElement = element;
    m_nCurrentKind = kind;
    m_bLoaderChangeRecorded = false;
    // The page's pane receives the page object in the element's place.
    if (!element)
        m_currentWatch.reset();
    else if (kind == 108)
        m_currentWatch = reinterpret_cast<CWorkArea*>(element)->m_lifetime.GetWatch();
    else
        m_currentWatch = element->m_lifetime.GetWatch();
    // Hiding everything first is what keeps at most one grid visible, since showGrid only turns
    // one on.
    for (auto& g : m_grids)
        g.ShowWindow(false);
    if (kind == 0) {
        showGrid(0);
        return;
    }
    const CPropertySet* set = CPropertySetTable::Instance().Find(kind);
    const int index = gridIndexOf(kind);
    if (!set || index < 0) {
        showGrid(-1);
        return;
    }
    CMFCPropertyGridCtrl& grid = m_grids[static_cast<size_t>(index)];
    // The old rows are removed before building, or they would stay beside the new ones. A builder
    // that takes the element is preferred, and under Rebuild::Always it can be handed null.
    const auto rebuild = [&] {
        grid.RemoveAll();
        if (set->buildForElement)
            set->buildForElement(*this, element);
        else if (set->build)
            set->build(*this);
    };
    switch (set->rebuild) {
    // The rows made earlier, as by BuildAllPropertyGrids, are kept and just loaded. The loader
    // runs even when the element is null.
    case CPropertySet::Rebuild::Never:
        if (set->load)
            set->load(*this, element);
        break;
    case CPropertySet::Rebuild::WithElement:
        // Without an element the grid is still shown, with whatever rows and values it had.
        if (element) {
            rebuild();
            if (set->load)
                set->load(*this, element);
        }
        break;
    case CPropertySet::Rebuild::NeedElement:
        // Here a missing element leaves the view with no grid, unlike WithElement, and the old
        // rows stay in the hidden grid.
        if (!element) {
            showGrid(-1);
            return;
        }
        [[fallthrough]];
    case CPropertySet::Rebuild::Always:
        rebuild();
        if (set->load)
            set->load(*this, element);
        break;
    }
    showGrid(index);
}

void CPropertiesWnd::RefreshProperties() { ShowElementProperties(GetCurrentKind(), GetCurrentElement()); }

void CPropertiesWnd::RefreshAfterEdit()
{
    // The old value is put back instead of false, because this normally runs inside an applier
    // that still needs the flag set after the refresh.
    const bool was = m_bApplying;
    m_bApplying = true;
    RefreshProperties();
    m_bApplying = was;
}

void CPropertiesWnd::BuildAllPropertyGrids()
{
    m_bPropertyGridsBuilt = true;
    const CPropertySetTable& table = CPropertySetTable::Instance();
    // Kinds that have just a buildForElement are passed over, as there is no element yet; their
    // rows come from ShowElementProperties.
    for (int kind : CPropertySetTable::kBuildOrder)
        if (const CPropertySet* set = table.Find(kind); set && set->build)
            set->build(*this);
}

void CPropertiesWnd::RelabelAllPropertyGrids()
{
    const CPropertySetTable& table = CPropertySetTable::Instance();
    for (int kind : CPropertySetTable::kRelabelOrder)
        if (const CPropertySet* set = table.Find(kind); set && set->relabel)
            set->relabel(*this);
    // Loading the current element again lets its values follow the new labels.
    RefreshProperties();
}

void CPropertiesWnd::RelabelTouchKeyProperties()
{
    if (const CPropertySet* set = CPropertySetTable::Instance().Find(100); set && set->relabel)
        set->relabel(*this);
}

void CPropertiesWnd::RelabelVirtualKeyProperties()
{
    if (const CPropertySet* set = CPropertySetTable::Instance().Find(123); set && set->relabel)
        set->relabel(*this);
}

LRESULT CPropertiesWnd::OnPropertyChanged(WPARAM gridId, LPARAM property)
{
    // An element destroyed since it was shown takes no edit.
    if (currentGone())
        return 0;
    theApp.m_projectManager.SetModified();
    if (m_nCurrentKind != 108) {
        // For 108 the remembered object is the page; for every other kind
        // it must be an element.
        auto* object = reinterpret_cast<CObject*>(m_pCurrentElement);
        auto* element = object ? dynamic_cast<CPageElement*>(object) : nullptr;
        if (!element)
            return 0;
        // Recorded before the applier runs, so that the undo step holds the element as it was
        // before the edit.
        if (m_recordUndo)
            m_recordUndo(element);
    }
    // The applier is chosen by the kind shown and not by gridId, which cannot tell the two grids
    // numbered 34 apart.
    if (const CPropertySet* set = CPropertySetTable::Instance().Find(m_nCurrentKind); set && set->apply) {
        // Only the outermost call clears the flag. An edit raised while an applier runs must leave
        // it set for the rest of that applier.
        const bool outer = !m_bApplying;
        m_bApplying = true;
        set->apply(*this, gridId, property);
        if (outer)
            m_bApplying = false;
    }
    return 0;
}

void CPropertiesWnd::SyncElementGeometry(CPageElement* element, int kind)
{
    if (!element || kind == 0)
        return;
    // Kind 123 is left out here although GetFirstPropertyOfKind accepts it, so a canvas move does
    // not update its rows through this path.
    if ((kind >= 100 && kind <= 107) || kind == 109 || kind == 118 || (kind >= 120 && kind <= 122) ||
        (kind >= 124 && kind <= 127))
        SyncGeometryProperties(element, kind);
    else if (kind == 114)
        SyncPopWindowPosition(element);
}

void CPropertiesWnd::SyncShownElementGeometry()
{
    const int kind = GetCurrentKind();
    // For kind 108 the pointer really refers to a page, so it must not be read as an element.
    if (CPageElement* shown = GetCurrentElement(); shown && kind != 108)
        SyncElementGeometry(shown, kind);
}

namespace {
void replaceInteger(CMFCPropertyGridProperty* p, int value)
{
    if (!p)
        return;
    // The new number takes the type the cell already holds: a cell with a 64-bit value stays
    // 64-bit when the int 120 is written. An empty cell gets a plain int.
    QVariant v = p->GetValue();
    QVariant n(value);
    if (v.isValid())
        n.convert(v.metaType());
    p->SetValue(n);
}
} // namespace

void CPropertiesWnd::SyncGeometryProperties(CPageElement* element, int kind)
{
    if (!element || kind == 0)
        return;
    CMFCPropertyGridProperty* general = GetFirstPropertyOfKind(kind);
    if (!general)
        return;
    const CRect& r = element->m_rect;
    // The rows are found by position, so builders of these kinds must keep left, top, width and
    // height as sub-items 2 to 5 of the first property. A rectangle from 10 to 110 across shows 10
    // and a width of 100.
    replaceInteger(general->GetSubItem(2), r.left);
    replaceInteger(general->GetSubItem(3), r.top);
    replaceInteger(general->GetSubItem(4), r.Width());
    replaceInteger(general->GetSubItem(5), r.Height());
    // A drawn gauge (styles 0 and 1) with its centre kept in the middle
    // scales its radii and centre with its new size.
    if (kind != kTypeTachometer || element->m_wVPMode > 1 || element->m_strMask != QLatin1String("Icon Center"))
        return;
    // Must come before the table below, which copies the radii and centre out of the element.
    element->UpdateGaugeGeometry();
    const CMFCPropertyGridCtrl* grid = GridOfKind(kind);
    const std::pair<int, int> rows[] = {{panetext::MarkingRadius, int(element->m_i64Param2)},
                                        {panetext::InternalRadius, int(element->m_i64Param1)},
                                        {panetext::RotationCenterX, element->m_DotWidth},
                                        {panetext::RotationCenterY, element->m_DotHeight}};
    // These rows are looked up by their label, so the labels in the grid must match the current
    // texts. A row that is not found is skipped by replaceInteger.
    for (const auto& [slot, value] : rows)
        replaceInteger(FindPropertyByName(panetext::Grid(slot), grid), value);
    element->Redraw();
}

void CPropertiesWnd::SyncPopWindowPosition(CPageElement* element)
{
    if (!element || element->m_elementType != 114)
        return;
    CMFCPropertyGridProperty* setting = m_wndPropListPopWindow.GetProperty(1);
    if (!setting)
        return;
    // For this kind the two rows follow m_iMaxValue and then m_iMinValue, not m_rect.
    replaceInteger(setting->GetSubItem(0), element->m_iMaxValue);
    replaceInteger(setting->GetSubItem(1), element->m_iMinValue);
}

CMFCPropertyGridProperty* CPropertiesWnd::GetFirstPropertyOfKind(int kind) const
{
    // Other kinds give null even when they have a grid, which makes SyncGeometryProperties leave
    // them alone.
    if (!((kind >= 100 && kind <= 107) || kind == 109 || kind == 118 || (kind >= 120 && kind <= 127)))
        return nullptr;
    const CMFCPropertyGridCtrl* grid = GridOfKind(kind);
    return grid ? grid->GetProperty(0) : nullptr;
}

LRESULT CPropertiesWnd::OnRebuildOptionLists(WPARAM wParam, LPARAM)
{
    m_nOptionListsKeyboard = static_cast<int>(wParam);
    for (CMFCPropertyGridCtrl* grid : {&m_wndPropListTouchKey, &m_wndPropListVirtualKey}) {
        // The keyboard list is expected as the first sub-item of the fourth property in both
        // grids; a grid without it is passed over.
        CMFCPropertyGridProperty* call = grid->GetProperty(3);
        CMFCPropertyGridProperty* keyboard = call ? call->GetSubItem(0) : nullptr;
        if (!keyboard)
            continue;
        // Cleared before refilling so that the options of the previous model do not remain in the
        // list.
        keyboard->RemoveAllOptions();
        FillCallKeyboardOptions(keyboard);
        keyboard->AllowEdit(false);
    }
    return 1;
}

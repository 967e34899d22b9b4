// The element table's edits of the page: creation with a tool and the
// tool's defaults, re-insertion for undo and redo, deletion of one element
// or of the selection, copy to and paste from the private clipboard.
#include "canvas/CElementTable.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CClipboardTransfer.h"
#include "canvas/CWorkArea.h"
#include "page/CPageServices.h"

namespace {

CProjectManager& project() { return theApp.m_projectManager; }

// The Touch Key actions of the keyboard key tools 139 to 145.
QString keyToolAction(int tool)
{
    // The preset number selects only the action text; ApplyCreationDefaults tests the range 139 to
    // 145 before it calls this, so the empty string never reaches a key from there.
    switch (tool) {
    case 139: return QStringLiteral("Esc");
    case 140: return QStringLiteral("VP := DelLastChar(VP)");
    case 141: return QStringLiteral("Move Cursor Left");
    case 142: return QStringLiteral("Move Cursor Right");
    case 143: return QStringLiteral("Enter");
    case 144: return QStringLiteral("CapLock");
    case 145: return QStringLiteral("Buf := Con(Buff,Cap/Nom(Byte0/Byte1))");
    default: return {};
    }
}

// What a new Touch Key and a new Virtual Key start with: a signed value
// of 127 and no extended attributes.
void initKey(CPageElement& e)
{
    e.m_uValue = 127;
    e.m_strDateFormat = QStringLiteral("Signed");
    e.m_DotWidth = 0;
    e.m_DotHeight = 0;
}

// The value range a new touch control starts with.
void initTouchRange(CPageElement& e)
{
    e.m_i64MinValue = 1;
    e.m_i64MaxValue = 100;
}

// A QR symbol of n modules at scale s with a module of quiet zone on each
// side, kept on the screen.
void fitQrCode(CPageElement& e, int modules, int scale)
{
    // The two extra modules are the quiet zone, one on each side: 45 modules at scale 4 give (45 +
    // 2) * 4 = 188 pixels per side.
    const int d = (modules + 2) * scale;
    const int sw = PageServices().ScreenWidth(), sh = PageServices().ScreenHeight();
    // Only the dragged rectangle's top left corner counts; its size is replaced by the symbol's
    // square.
    CRect r(e.m_rect.left, e.m_rect.top, e.m_rect.left + d, e.m_rect.top + d);
    // Past the right edge the square slides back instead of shrinking: with a screen 480 wide and
    // a left edge at 400, the right edge of 588 becomes 480 and the left edge 292. The bottom edge
    // is handled in the same way.
    if (r.right > sw)
        r = CRect(sw - d, r.top, sw, r.bottom);
    if (r.bottom > sh)
        r = CRect(r.left, sh - d, r.right, sh);
    e.m_rect = r;
    e.m_viewRect = e.PageToViewRect(r);
}

// Fills in the values that all Tachometers share, then lets the tool and the project's model
// choose the style. The ratios at the end are computed from the fields as the style calls leave
// them, so those calls must stay ahead of them. Expects m_rect and m_wVPMode to be set already.
void initTachometer(CPageElement& e, int tool)
{
    const int w = e.m_rect.Width(), h = e.m_rect.Height();
    e.m_bUnfixedChar = 1;
    e.m_iMinValue = 0;
    e.m_iMaxValue = 360;
    e.m_i64MinValue = 0;
    e.m_i64MaxValue = 100;
    // The pivot starts in the middle of the element, in pixels from its top left corner.
    e.m_DotWidth = w / 2;
    e.m_DotHeight = h / 2;
    e.m_bTransBkg = 0;
    e.m_BkgColor = 0xC0C0C0;
    e.m_strAddressType = QStringLiteral("VP_N16");
    e.m_strIcon = QStringLiteral("None");
    e.m_strTitle = QStringLiteral("None");
    e.m_elementName = QStringLiteral("100");
    e.m_strMask = QStringLiteral("Icon Center");
    // Only a model with this feature tells the three preset tools apart; on other models they all
    // end up with the same style from the else branch.
    if (project().ModelSupports(QStringLiteral("NewControl"))) {
        if (tool == 137) {
            e.InitTachometerStyle0();
        } else if (tool == 138) {
            e.m_bLoop = 1;
            e.m_uValue = 2;
            e.m_nParam[0] = 0xFF;
            e.m_nParam[1] = 0xFF00;
            e.InitTachometerStyle1();
        } else if (tool == 147) {
            e.m_wVPMode = 2;
            e.CenterPivotOnIcon();
        }
        // The two modes use reciprocal quotients of the same two parameters, so swapping the
        // branches inverts the ratio. Mode 2 leaves the ratio as it is.
        if (e.m_wVPMode == 0)
            e.m_fRadiusRatio = static_cast<float>(e.m_i64Param2) / static_cast<float>(e.m_i64Param1);
        else if (e.m_wVPMode == 1)
            e.m_fRadiusRatio = static_cast<float>(e.m_i64Param1) / static_cast<float>(e.m_i64Param2);
    } else {
        e.m_nReturnFlag = 1;
        e.InitTachometerStyle4();
    }
    // Dividing by the size less one relates the pivot to the last pixel's offset: a width of 101
    // gives a pivot of 50 and a ratio of 50 / 100 = 0.5.
    e.m_fPivotXRatio = static_cast<float>(e.m_DotWidth) / static_cast<float>(w - 1);
    e.m_fPivotYRatio = static_cast<float>(e.m_DotHeight) / static_cast<float>(h - 1);
}

} // namespace

int CElementTable::KindOfTool(int tool)
{
    if (tool == 137 || tool == 138 || tool == 147)
        return kTypeTachometer;
    if (tool >= 139 && tool <= 145)
        return kTypeTouchKey;
    if (tool == 146)
        return kTypeStringVariable;
    // Apart from the presets a tool's number is also its element kind, so a new kind must not take
    // a number from 137 to 147.
    return tool;
}

// Chooses by the element's kind, not by the tool, so the presets get the defaults of their kind
// first and the tool then only refines them. CreateElement calls it once the kind, number and page
// rectangle are set, because some cases read them.
void CElementTable::ApplyCreationDefaults(CPageElement& e, int tool)
{
    const int w = e.m_rect.Width();
    switch (e.m_elementType) {
    case kTypeTouchKey:
        initKey(e);
        e.m_elementName = QStringLiteral("Touch Key");
        // The plain Touch Key tool is outside this range and leaves the key's action untouched.
        if (tool >= 139 && tool <= 145)
            e.m_strCallKey = keyToolAction(tool);
        break;
    case kTypeStringVariable:
        e.m_elementName = QStringLiteral("Abc");
        e.m_uPressType = 127;
        e.m_bTransBkg = -1;
        e.m_DotWidth = 10;
        // The preset starts with a value of 10, the ordinary String Variable with 0.
        if (tool == 146) {
            e.m_uValue = 10;
            e.m_nReturnFlag = 0;
        } else {
            e.m_uValue = 0;
        }
        break;
    case kTypeStaticString:
    case kTypeRealTimeClock:
    case kTypeTimer: e.m_bTransBkg = -1; break;
    case kTypeNumberVariable:
        e.m_elementName = QStringLiteral("123");
        e.m_bTransBkg = -1;
        break;
    case kTypeProgressBar:
        e.m_DotWidth = 10;
        e.m_DotHeight = 5;
        e.m_iMinValue = 1;
        e.m_iMaxValue = 100;
        e.m_elementName = QStringLiteral("100");
        break;
    case kTypeIndexedIcon:
        e.m_iMinValue = 0;
        e.m_iMaxValue = 0;
        e.m_elementName = QStringLiteral("0");
        break;
    case kTypeDecimalIcon: e.m_strMask = QStringLiteral("0xFFFF"); break;
    case kTypeVirtualKey:
        initKey(e);
        e.m_uPressType = 1;
        break;
    case kTypeBitIcon:
        e.m_strDateFormat = QStringLiteral("00000001");
        e.m_elementName = QStringLiteral("1");
        e.m_strTitle = QStringLiteral("None");
        e.m_strIcon = QStringLiteral("None");
        e.m_nReturnFlag = 0;
        e.m_uValue = 0;
        break;
    case kTypeQrCode:
        // The number becomes part of the name, so it has to be allocated before the defaults are
        // applied.
        e.m_elementName = QStringLiteral("QR Code %1").arg(e.m_elementID);
        e.m_uValue = 4;
        e.m_DotWidth = 45;
        // The 45 modules here must agree with m_DotWidth and the scale of 4 with m_uValue, or the
        // rectangle no longer fits the values stored for the symbol.
        fitQrCode(e, 45, 4);
        break;
    case kTypeTachometer: initTachometer(e, tool); break;
    case kTypeTpkSlider:
        e.m_uPressType = 0;
        initTouchRange(e);
        break;
    case kTypeTpkRing:
        e.m_iMinValue = 0;
        e.m_iMaxValue = 360;
        // Both values come from the width alone; the height plays no part. A ring 200 pixels wide
        // gets 50 and 100.
        e.m_DotWidth = w / 4;
        e.m_DotHeight = w / 2;
        initTouchRange(e);
        e.m_uPressType = 1;
        break;
    case kTypeTpkRepeat:
        e.m_bUnfixedChar = 1;
        initTouchRange(e);
        e.m_DotWidth = 1000;
        e.m_DotHeight = 300;
        e.m_i64Param2 = 20;
        e.m_i64Param1 = 10;
        break;
    case kTypeTpkToggle:
        e.m_DotHeight = 2;
        e.m_DotWidth = 0;
        e.m_uPressType = 2;
        break;
    case kTypeTpkDrag:
        e.m_DotWidth = PageServices().ScreenWidth() / 2;
        e.m_uValue = 0;
        break;
    case kTypeTpkSlider2:
        // Only this field sets the slider apart; it then shares the parameters and the value range
        // of the case below.
        e.m_bUnfixedChar = 0;
        [[fallthrough]];
    case kTypeTpkRing2:
        e.m_i64Param3 = 1000;
        e.m_i64Param1 = 2000;
        initTouchRange(e);
        break;
    case kTypeRtcTachometer: e.InitRtcTachometer(); break;
    default: break;
    }
}

CPageElement* CElementTable::CreateElement(int tool, int left, int top, int right, int bottom, CWorkArea* area)
{
    if (tool == 0 || !area)
        return nullptr;
    // The unique_ptr owns the element until it is appended to the list, so the return on a refused
    // number frees it.
    auto element = std::make_unique<CPageElement>();
    CPageElement* e = element.get();
    e->m_elementType = KindOfTool(tool);
    if (tool == 137 || tool == 138 || tool == 147) {
        // The mode must be in place before ApplyCreationDefaults, because initTachometer picks the
        // ratio formula by it.
        e->m_strMask = QStringLiteral("Icon Center");
        e->m_wVPMode = static_cast<uint16_t>(tool == 137 ? 0 : tool == 138 ? 1 : 2);
    }
    // A negative result covers a reached limit as well as a tool whose number is no numbered kind;
    // nothing has been changed on the page by then.
    const int id = AllocateElementId(e->m_elementType);
    if (id < 0)
        return nullptr;
    e->m_elementID = id;
    e->m_viewRect = CRect(left, top, right, bottom);
    // The drag arrives in view pixels while the defaults work in page pixels, so the page
    // rectangle is derived before they run.
    e->m_rect = e->ViewToPageRect(e->m_viewRect);
    e->CreateElementWindow(area);
    ApplyCreationDefaults(*e, tool);
    // The defaults may have replaced the page rectangle, as they do for a QR code, so the view
    // rectangle is derived from it once more.
    e->m_viewRect = e->PageToViewRect(e->m_rect);
    e->m_bLocked = area->m_bIsTemplate;
    m_elements.append(element.release());
    // Recorded only after numbering, sizing and defaults, when the element is complete and in the
    // list.
    area->m_repeal.RecordCreate(e);
    // The old selection is dropped before the new element is selected, which leaves exactly one
    // selected and makes the single selection flag right.
    area->DeselectAllExcept(nullptr);
    area->m_multiTracker.RemoveAll();
    e->SetSelected(1);
    theApp.m_bSingleSelection = 1;
    theApp.ShowElementProperties(e->m_elementType, e);
    e->Redraw();
    theApp.PostMainWindowMessage(WM_RESET_TOOL, 0, 0);
    NoteProjectModified();
    return e;
}

// The recorded rectangle is not used: the element returns with the rectangle it carries itself.
// InsertElement ignores it too.
int CElementTable::RestoreElement(int kind, const CRect&, CWorkArea* area, CPageElement* element, int showProperties)
{
    return reinsert(kind, area, element, showProperties, false);
}

int CElementTable::InsertElement(int kind, const CRect&, CWorkArea* area, CPageElement* element, int showProperties)
{
    return reinsert(kind, area, element, showProperties, true);
}

// Common path of undo and redo. The flag `redo` decides which side of the history receives the
// step, so that the opposite command can take the element out again.
int CElementTable::reinsert(int kind, CWorkArea* area, CPageElement* element, int showProperties, bool redo)
{
    if (kind == 0 || !area || !element)
        return 0;
    // A redone creation takes its lock from the work area as CreateElement does; an undone
    // deletion keeps the lock the element had.
    if (redo)
        element->m_bLocked = area->m_bIsTemplate;
    m_elements.append(element);
    if (redo)
        area->m_repeal.RecordCreate(element);
    else
        area->m_repeal.RecordCreateForRedo(element);
    // Deletion gave the number back to the factory. It must be reserved again, or the next new
    // element of the kind could receive the same one.
    ReserveElementId(element->m_elementID, kind);
    // An element that still has its parent area keeps its window; creating one is left to those
    // without.
    if (!element->GetParentArea())
        element->CreateElementWindow(area);
    element->SetSelected(1);
    element->Redraw();
    theApp.m_bSingleSelection = 1;
    if (showProperties)
        theApp.ShowElementProperties(element->m_elementType, element);
    else
        theApp.ShowElementProperties(0, nullptr);
    NoteProjectModified();
    return 1;
}

int CElementTable::DeleteElement(CPageElement* element, int record)
{
    if (!element || !m_elements.contains(element))
        return 0;
    if (record) {
        // The rectangle is saved before the history receives the element.
        element->m_rectBeforeEdit = element->m_rect;
        // An element without a window has no parent area; the table's own work area then supplies
        // the history.
        CWorkArea* area = element->GetParentArea() ? element->GetParentArea() : m_pWorkArea;
        if (area)
            area->m_repeal.RecordDelete(element);
    }
    m_elements.removeOne(element);
    ReleaseElementId(element->m_elementType, element->m_elementID);
    NoteProjectModified();
    return 1;
}

void CElementTable::DeleteSelected()
{
    CWorkArea* area = project().g_CurrentWorkArea;
    if (!area)
        return;
    // The work goes to the current page's table, which need not be the table this method was
    // called on.
    CElementTable& table = area->m_elementTable;
    const int group = area->m_repeal.NewGroup();
    g_bCanvasPaintEnabled = 0;
    // Iterates over a copy, because the loop removes elements from the list itself.
    const QList<CPageElement*> elements = table.m_elements;
    for (CPageElement* e : elements) {
        if (!e->m_bSelected)
            continue;
        table.ReleaseElementId(e->m_elementType, e->m_elementID);
        table.m_elements.removeOne(e);
        e->m_rectBeforeEdit = e->m_rect;
        // The shared group makes one undo bring back the whole selection.
        area->m_repeal.RecordDeleteInGroup(group, e);
    }
    // The tracker is emptied because the elements it may refer to have left the page and now
    // belong to the history.
    area->m_multiTracker.RemoveAll();
    g_bCanvasPaintEnabled = 1;
    area->InvalidateAll();
}

void CElementTable::CopySelected()
{
    if (CClipboardTransfer::CopyElements(m_elements) == 1)
        theApp.PrintOutput(theApp.m_Multilingual.Output(7));
}

int CElementTable::PasteElements()
{
    CWorkArea* current = project().g_CurrentWorkArea;
    if (!current || !m_pWorkArea || !CClipboardTransfer::HasElements())
        return 0;
    const int group = m_pWorkArea->m_repeal.NewGroup();
    std::vector<std::unique_ptr<CPageElement>> pasted;
    if (!CClipboardTransfer::PasteElements(pasted))
        return 0;
    g_bCanvasPaintEnabled = 0;
    int n = 0;
    // Appending in clipboard order keeps the pasted elements' stacking among themselves and puts
    // them above what is already on the page.
    for (auto& owned : pasted) {
        CPageElement* e = owned.get();
        const int id = AllocateElementId(e->m_elementType);
        if (id < 0)
            continue; // beyond the kind's limit: dropped with its children
        e->m_elementID = id;
        if (e->m_elementType == kTypeTouchKey || e->m_elementType == kTypeVirtualKey) {
            // The children follow the new number of their key: those of Touch Key 5 get 5, those
            // of Virtual Key 5 get 5 + 128 = 133.
            const int childId = e->m_elementType == kTypeVirtualKey ? id + 128 : id;
            for (CPageElement* child : {e->PipTitle(), e->PipWindow(), e->PipTip()}) {
                if (!child)
                    continue;
                child->m_elementID = childId;
                if (e->m_elementType == kTypeVirtualKey)
                    child->m_viewRect = e->PageToViewRect(child->m_rect);
            }
        }
        // The pasted element may name things this project lacks, so its references are checked
        // before its window is created.
        ValidateReferences(e);
        e->CreateElementWindow(current);
        m_elements.append(owned.release());
        e->Redraw();
        NoteProjectModified();
        // Elements skipped for lack of a number get no record, so the undo group and the returned
        // count cover the same elements.
        m_pWorkArea->m_repeal.RecordCreateInGroup(group, e);
        ++n;
    }
    g_bCanvasPaintEnabled = 1;
    current->InvalidateAll();
    return n;
}

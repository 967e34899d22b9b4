// The pop-up (PIP) windows of a Touch Key or Virtual Key: the title, the
// window that shows a part of another page and the Chinese candidate tip,
// their layout, their showing with the key's selection, the press on them
// (selection, move, resize, the Ctrl-drag that pans the shown page) and
// the picture of the page the window shows.
#include "page/CPageElement.h"

#include "fw/files/FolderListing.h"

#include "app/core/CMainWindowLink.h"
#include "app/core/CMultilingual.h"
#include "app/core/CPageDocumentLink.h"
#include "app/core/OutputSink.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "page/CPageServices.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

// The window's offsets as they stood at the Ctrl press, x from m_iMaxValue and y from m_iMinValue.
// onPipChildPress sets it and PanPipPage subtracts the drag from it. The program has one, so it
// serves a single pan at a time.
CPoint g_panOrigin;

namespace {

constexpr int kTitleHeight = 32;
constexpr int kGap = 5;

const QString kNone = QStringLiteral("None");

bool isKey(int kind) { return kind == kTypeTouchKey || kind == kTypeVirtualKey; }

} // namespace

// Gives the start rectangle of a child in page coordinates. On a screen of 800 x 480, w is 266 and
// h is 160, so the title gets (266, 160, 532, 192).
CRect CPageElement::PipLayoutRect(int kind, int type, int screenWidth, int screenHeight)
{
    // Thirds of the screen, in unsigned division as the module lays them out.
    const int w = static_cast<int>(static_cast<uint32_t>(screenWidth) / 3u);
    const int h = static_cast<int>(static_cast<uint32_t>(screenHeight) / 3u);
    const bool chinese = type == 5;
    switch (kind) {
    case kTypePipTitle: return CRect(w, h, 2 * w, h + kTitleHeight);
    case kTypePipChineseTip:
        return chinese ? CRect(w, h + kTitleHeight, 2 * w, h + 2 * kTitleHeight)
                       : CRect(w, h, 2 * w, h + kTitleHeight);
    case kTypePipWindow: {
        // The window starts below one or two rows and the gap: at 160 + 32 + 5 = 197 for type 1
        // and at 229 for type 5. A menu shows no title, yet its window leaves the row free all the
        // same.
        const int top = h + (chinese ? 2 * kTitleHeight : kTitleHeight) + kGap;
        return CRect(w, top, 2 * w, top + h);
    }
    default: return CRect();
    }
}

// The type is the place in the list plus one, so the order must stay: 2 is the menu and 5 the
// Chinese keyboard, and both are tested as bare numbers in this file. Any other text, the empty
// one included, gives 0.
int CPageElement::PipTypeOfAction(const QString& action)
{
    static const char* const kActions[] = {"PIP Keyboard", "PIP Menu", "PIP Number Keyboard", "PIP RTC",
                                           "PIP Chinese Keyboard"};
    for (int i = 0; i < 5; ++i)
        if (action == QLatin1String(kActions[i]))
            return i + 1;
    return 0;
}

// Puts a child on the key's page and links it to the key. The child comes out hidden, so the
// callers set m_bVisible afterwards. Without a child, or while the key is on no page, nothing
// happens.
void CPageElement::createChildWindow(CPageElement* child)
{
    if (!child || !m_pParent)
        return;
    // ShowPipWindows relies on this line, as it works out no view rectangle itself.
    child->m_viewRect = PageToViewRect(child->m_rect);
    child->InitDefaultNames();
    child->m_pParent = m_pParent;
    m_pParent->AddElementWindow(child);
    child->m_bVisible = 0;
    child->m_pipParent = this;
    child->BringToTop();
    if (child->m_elementType == kTypePipTitle && child->m_bLocked == 0)
        child->ApplyFont();
}

// Lays the children out afresh for the type, so a title or window that was moved or resized goes
// back to its start rectangle. With createWindows 0 they are laid out and flagged but not put on
// the page. The pop-up counts as alive either way.
int CPageElement::CreatePipWindows(int createWindows, int type)
{
    // Must come before the tip is replaced, so that the old tip's view is taken down while its
    // object still exists.
    CloseChildren();
    const CPageServices& services = PageServices();
    const int sw = services.ScreenWidth(), sh = services.ScreenHeight();
    const auto lay = [&](CPageElement& child, int kind) {
        child.m_elementID = m_elementID;
        child.m_elementType = kind;
        child.m_rect = PipLayoutRect(kind, type, sw, sh);
        child.m_viewRect = PageToViewRect(child.m_rect);
        child.m_pipParent = this;
    };

    // A new tip every time; the title and the window keep their objects.
    m_pPipTip = std::make_unique<CPageElement>();
    lay(*m_pPipTip, kTypePipChineseTip);
    m_pPipTip->m_uValue = type;
    m_pPipTip->m_DotWidth = 4;
    if (createWindows)
        createChildWindow(m_pPipTip.get());

    // CloseChildren does nothing when the pop-up is not marked alive, so the view of a kept object
    // is taken down here too.
    if (m_pPipTitle)
        m_pPipTitle->DestroyView();
    else
        m_pPipTitle = std::make_unique<CPageElement>();
    lay(*m_pPipTitle, kTypePipTitle);
    m_pPipTitle->m_uValue = type;
    if (createWindows)
        createChildWindow(m_pPipTitle.get());
    // createChildWindow above still saw the lock of the former type. A change from a menu to a
    // keyboard therefore needs its own ApplyFont here.
    if (type == 2) {
        m_pPipTitle->m_bLocked = 1;
    } else {
        m_pPipTitle->m_bLocked = 0;
        m_pPipTitle->ApplyFont();
    }

    if (m_pPipWindow)
        m_pPipWindow->DestroyView();
    else
        m_pPipWindow = std::make_unique<CPageElement>();
    lay(*m_pPipWindow, kTypePipWindow);
    // Without a chosen page the offsets are the window's own position, y in m_iMinValue and x in
    // m_iMaxValue: 197 and 266 in the example for type 1. A window with a page keeps its offsets.
    if (m_pPipWindow->m_strTarget == kNone) {
        m_pPipWindow->m_iMinValue = m_pPipWindow->m_rect.top;
        m_pPipWindow->m_iMaxValue = m_pPipWindow->m_rect.left;
    }
    if (createWindows)
        createChildWindow(m_pPipWindow.get());

    // A menu has no title; only the Chinese keyboard has a tip.
    m_pPipTitle->m_bVisible = type != 2 ? 1 : 0;
    m_pPipTip->m_bVisible = type == 5 ? 1 : 0;
    m_pPipWindow->m_bVisible = 1;
    // While this is 0, ShowPipChildren, CloseChildren and ResetChildTracker do nothing and
    // serializeChildren handles no records.
    m_bPIPAlive = 1;
    Redraw();
    return 1;
}

// Puts the existing children back on the page with the rectangles, type and target they have,
// where CreatePipWindows would start anew. A child that does not exist is not created.
int CPageElement::ShowPipWindows()
{
    if (m_pPipTitle) {
        CPageElement& title = *m_pPipTitle;
        title.DestroyView();
        createChildWindow(&title);
        // The lock matters beyond this call: ShowPipChildren passes over a locked title, so a
        // menu's title stays hidden.
        if (title.m_uValue == 2) {
            title.m_bVisible = 0;
            title.m_bLocked = 1;
        } else {
            title.ApplyFont();
            title.m_bLocked = 0;
            title.m_bVisible = 1;
        }
    }
    if (m_pPipWindow) {
        CPageElement& window = *m_pPipWindow;
        window.DestroyView();
        if (window.m_strTarget == kNone) {
            window.m_iMinValue = window.m_rect.top;
            window.m_iMaxValue = window.m_rect.left;
        }
        createChildWindow(&window);
        window.m_bVisible = 1;
    }
    // The tip's window went with the others when the undo closed them:
    // without it the children would never follow the key's selection again.
    if (m_pPipTip && !m_pPipTip->m_pParent) {
        createChildWindow(m_pPipTip.get());
        m_pPipTip->m_bVisible = m_pPipTip->m_uValue == 5 ? 1 : 0;
    }
    m_bPIPAlive = 1;
    Redraw();
    return 1;
}

// Takes the views down but keeps the objects, so that ShowPipWindows can bring them back. A second
// call finds the flag cleared and does nothing.
void CPageElement::CloseChildren()
{
    if (!m_bPIPAlive)
        return;
    for (CPageElement* child : {m_pPipTitle.get(), m_pPipWindow.get(), m_pPipTip.get()}) {
        if (!child)
            continue;
        child->DestroyView();
        child->m_bSelected = 0;
    }
    m_bPIPAlive = 0;
    m_bInPipClick = 0;
}

// Shows or hides the children together. If one of them is on no page, the call ends before
// anything is changed.
void CPageElement::ShowPipChildren(int show)
{
    if (!m_bPIPAlive)
        return;
    CPageElement* const children[] = {m_pPipWindow.get(), m_pPipTitle.get(), m_pPipTip.get()};
    for (CPageElement* child : children)
        if (child && !child->m_pParent)
            return;
    CPageElement* window = m_pPipWindow.get();
    CPageElement* title = m_pPipTitle && !m_pPipTitle->m_bLocked ? m_pPipTitle.get() : nullptr;
    CPageElement* tip = m_pPipTip.get();
    // The marks are cleared even if the press check below ends the call; onPipChildPress selects
    // its child again afterwards.
    for (CPageElement* child : {window, title, tip}) {
        if (!child)
            continue;
        child->Redraw();
        child->m_bSelected = 0;
    }
    // A press on a child deselects and reselects its key on the way: the
    // children stay as they are.
    for (CPageElement* child : children)
        if (child && child->m_bInPipClick)
            return;
    const auto setShown = [](CPageElement* child, bool shown) {
        child->m_bVisible = shown ? 1 : 0;
        if (shown)
            child->BringToTop();
        child->Redraw();
    };
    if (show) {
        if (window) {
            // The page is looked up again at each showing, so that changes made to it since the
            // last one are seen.
            if (window->m_strTarget != kNone)
                window->LoadPipPage(window->m_strTarget);
            setShown(window, true);
        }
        if (title)
            setShown(title, true);
        if (tip && tip->m_uValue == 5)
            setShown(tip, true);
    } else {
        for (CPageElement* child : {title, window, tip})
            if (child)
                setShown(child, false);
    }
}

// Takes over the background colour and picture of the named page. Open documents come before the
// file on disk, so their state in memory counts. If the page is not found the picture is cleared,
// while the colour stays as it was.
void CPageElement::LoadPipPage(const QString& name)
{
    if (name.isEmpty() || name == kNone)
        return;
    const CPageServices& services = PageServices();
    const auto takeFrom = [&](const CWorkArea& page) {
        m_BkgColor = page.m_bkgColor;
        const QString path = fw::FileIn(services.GetBkgImagesDir(),
                                        services.GetBkgImageFileName(page.m_strBkgImage) + QStringLiteral(".bmp"));
        // Without an existing picture file the path is emptied, so that the picture of a former
        // page does not stay.
        if (!services.GetBkgImagesDir().isEmpty() && QFileInfo(path).isFile())
            m_strImage = path;
        else
            m_strImage.clear();
    };
    const CRect client = m_viewRect;
    bool found = false;
    // The loop goes on after a match: of two open documents with the same title the later one
    // decides.
    for (CPageDocumentLink* document : OpenPageDocuments()) {
        if (!document || document->GetTitle() != name)
            continue;
        if (const CWorkArea* page = document->GetWorkArea()) {
            takeFrom(*page);
            found = true;
        }
    }
    if (found) {
        if (m_pParent)
            m_pParent->InvalidateView(client);
        return;
    }
    // Only the ordinary pages are looked for on disk, and only by a name of
    // their form: a target such as "../abc" never becomes a path.
    static const QRegularExpression pageName(QStringLiteral("^PG[0-9]{4}$"));
    const QString folder = services.GetPagesDir();
    // Only the first six characters name the file, while open documents are matched by the full
    // name.
    const QString stem = name.left(6);
    const QString file = fw::FileIn(folder, stem);
    if (!folder.isEmpty() && pageName.match(stem).hasMatch() && QFileInfo(file).isFile()) {
        CWorkArea page;
        QString error;
        if (LoadPageFile(file, services.ProjectVersion(), page, &error)) {
            takeFrom(page);
            if (m_pParent)
                m_pParent->InvalidateView(client);
            return;
        }
        // A page that cannot be read shows as a page that is not there.
        services.PrintOutput(IsErrorLine(error) ? error : PageOutputLine(OutputText::ErrorLine, {error}));
    }
    m_strImage.clear();
    Redraw();
}

// onPipChildPress sets the number: 1 title, 2 window, 3 tip. It can outlast the selection, so
// m_bSelected is tested as well.
void CPageElement::ResetChildTracker()
{
    if (!isKey(m_elementType) || !m_bPIPAlive)
        return;
    CPageElement* child = m_nActivePipChild == 1   ? m_pPipTitle.get()
                          : m_nActivePipChild == 2 ? m_pPipWindow.get()
                          : m_nActivePipChild == 3 ? m_pPipTip.get()
                                                   : nullptr;
    if (child && child->m_bSelected)
        child->ResetTrackerRect();
}

// Fits the offsets to a resize. The rectangle n is the new one and m_rect must still hold the old
// one. Hits 0 to 3 are the corners clockwise from the top left, 4 to 7 the sides clockwise from
// the top.
void CPageElement::AdjustPipOffsets(int hit, const CRect& n)
{
    const CPageServices& services = PageServices();
    const auto sw = static_cast<uint32_t>(services.ScreenWidth());
    const auto sh = static_cast<uint32_t>(services.ScreenHeight());
    int x = m_iMaxValue, y = m_iMinValue;
    const CRect old = m_rect;
    // The offset follows a moved left or top edge, so that the shown part keeps its place: an edge
    // going from 100 to 80 turns an x of 50 into 30.
    const auto left = [&] { x = std::max(0, x - (old.left - n.left)); };
    const auto top = [&] { y = std::max(0, y - (old.top - n.top)); };
    // The comparisons are unsigned; an offset never goes below 0.
    const auto right = [&] {
        // A right or bottom edge changes the offset only when the window would reach past the
        // page: with a screen width of 800, a width of 300 and x at 600, x becomes 500.
        if (static_cast<uint32_t>(n.Width() + x) > sw)
            x = std::max(0, static_cast<int>(sw) - n.Width());
    };
    const auto bottom = [&] {
        if (static_cast<uint32_t>(n.Height() + y) > sh)
            y = std::max(0, static_cast<int>(sh) - n.Height());
    };
    switch (hit) {
    case 0: left(); top(); break;
    case 1: right(); top(); break;
    case 2: right(); bottom(); break;
    case 3: left(); bottom(); break;
    case 4: top(); break;
    case 5: right(); break;
    case 6: bottom(); break;
    case 7: left(); break;
    default: return;
    }
    m_iMaxValue = x;
    m_iMinValue = y;
}

// Each step is counted from the press and not from the step before, so rounding does not add up.
// Dragging right lowers x: from an origin of 100, 40 view pixels at zoom 2 give 80.
void CPageElement::PanPipPage(CPoint point)
{
    const float zoom = HasMainWindow() ? MainWindowZoom() : 1.0f;
    const CPageServices& services = PageServices();
    const int sw = services.ScreenWidth(), sh = services.ScreenHeight();
    const auto dx = static_cast<int>(static_cast<float>(point.x - m_ptPanStart.x) / zoom);
    const auto dy = static_cast<int>(static_cast<float>(point.y - m_ptPanStart.y) / zoom);
    // A step that would show beyond the page's right or bottom edge is
    // left out for that direction.
    const int nx = g_panOrigin.x - dx;
    // The directions are tested apart, so the page can still slide along an edge. With a screen
    // width of 800 and a window width of 300, nx may go up to 498.
    if (nx >= 0 && sw - 1 - (m_rect.Width() + nx) > 0)
        m_iMaxValue = nx;
    const int ny = g_panOrigin.y - dy;
    if (ny >= 0 && sh - 1 - (m_rect.Height() + ny) > 0)
        m_iMinValue = ny;
    if (m_pParent)
        m_pParent->InvalidateView(m_viewRect);
    Redraw();
    // The offsets go to the properties pane at once: a queued message would
    // carry an element that may be gone when it is handled.
    ShowElementGeometry(this, m_elementType);
}

// Moves the selection from the key to the pressed child, then starts a pan, a move or a resize by
// where the press hit the tracker.
void CPageElement::onPipChildPress(UINT flags, CPoint point)
{
    // While this is set ShowPipChildren leaves the visibility alone. Otherwise deselecting the key
    // below could hide the child being pressed.
    m_bInPipClick = 1;
    CPageElement* owner = m_pipParent;
    if (!owner)
        ShowMainWindowMessage(QStringLiteral("m_pipParent==NULL"));
    if (!m_bSelected && owner) {
        // The key stays selected inside, so that its preview stays up.
        owner->SetSelected(0);
        owner->m_bSelected = 1;
        owner->m_nActivePipChild = m_elementType == kTypePipChineseTip ? 3 : m_elementType == kTypePipWindow ? 2 : 1;
        SetSelected(1);
    }
    m_bInPipClick = 0;

    // The callbacks below hold a copy, so they do not depend on this call still running. A title
    // shows properties by its type: 115 for the number keyboard (3), 117 for the RTC (4), 116 for
    // the rest.
    const auto finish = [this] {
        int kind = m_elementType;
        if (kind == kTypePipTitle)
            kind = m_uValue == 3 ? 115 : m_uValue == 4 ? 117 : 116;
        ShowElementProperties(kind, this);
        Redraw();
    };
    ResetTrackerRect();
    const int hit = m_tracker.HitTest(point);
    if (hit < 0 || !m_pParent) {
        finish();
        return;
    }
    CWorkArea* area = m_pParent;
    if ((flags & MK_CONTROL) && m_elementType == kTypePipWindow) {
        m_bPanning = 1;
        m_ptPanStart = point;
        g_panOrigin = CPoint(m_iMaxValue, m_iMinValue);
        finish();
        return;
    }
    m_rectBeforeEdit = m_rect;
    if (hit == fw::gfx::CRectTracker::hitMiddle) {
        area->m_multiTracker.RemoveAll();
        area->m_multiTracker.Add(this);
        // The page is tested again at the end of the drag, and a press that moved nothing records
        // no step.
        TrackSelection(flags, point, [this, finish] {
            if (m_pParent) {
                m_pParent->m_multiTracker.RemoveAll();
                if (m_rect.left != m_rectBeforeEdit.left || m_rect.top != m_rectBeforeEdit.top)
                    m_pParent->m_repeal.RecordMove(this);
            }
            finish();
        });
        return;
    }
    area->BeginElementResize(
        this, hit, point,
        [this, hit, finish](bool changed, CRect tracked) {
            if (changed && m_pParent) {
                const CRect r = FitToImage(GetTrackedRect(hit, tracked));
                if (r != m_viewRect) {
                    // Recorded while m_rect and m_viewRect still hold the state before the resize.
                    m_rectBeforeEdit = m_rect;
                    m_pParent->m_repeal.RecordMergedChange(this);
                }
                // Asked for before m_viewRect changes, so that the old place is repainted; finish
                // does the same for the new one.
                Redraw();
                m_viewRect = r;
                const CRect page = ViewToPageRect(r);
                AdjustPipOffsets(hit, page);
                m_rect = page;
                NoteProjectModified();
            }
            finish();
        },
        false);
}

// Letting go of Ctrl halts the page but leaves m_bPanning set, so pressing it again goes on from
// the same origin until the button is released.
void CPageElement::OnMouseMove(UINT flags, CPoint point)
{
    if (m_pipParent && m_elementType == kTypePipWindow && m_bPanning &&
        (flags & (MK_CONTROL | MK_LBUTTON)) == (MK_CONTROL | MK_LBUTTON))
        PanPipPage(point);
}

void CPageElement::OnLButtonUp(UINT, CPoint) { m_bPanning = 0; }

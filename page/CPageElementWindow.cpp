// The element's window on its page's canvas: the page and view rectangles
// and the zoom between them, redrawing, z-order, and the element command
// message through which the page moves, sizes and selects it.
#include "page/CPageElement.h"

#include "app/core/CMainWindowLink.h"
#include "canvas/CWorkArea.h"
#include "fw/base/RoundHalfAway.h"
#include "page/CPageServices.h"

namespace {

// Converts each edge by itself, so rectangles that share an edge still share it after zooming. The
// width follows from the rounded edges: 1 to 4 at zoom 1.5 becomes 2 to 6. Dividing needs a zoom
// other than zero.
CRect scaled(const CRect& r, float zoom, bool divide)
{
    if (static_cast<double>(zoom) == 1.0)
        return r;
    const auto conv = [&](int c) {
        return RoundHalfAway(divide ? static_cast<float>(c) / zoom : static_cast<float>(c) * zoom);
    };
    return CRect(conv(r.left), conv(r.top), conv(r.right), conv(r.bottom));
}

// Tells FitToImage which elements keep both width and height. Most cases depend on a picture being
// named, and the name "None" counts as no picture; a QR code keeps its size unconditionally.
bool keepsSize(const CPageElement& e)
{
    const auto set = [](const QString& name) { return !name.isEmpty() && name != QLatin1String("None"); };
    switch (e.m_elementType) {
    case kTypeTouchKey: return e.m_uPressType == 2 && set(e.m_strIcon);
    case kTypeAnimation:
    case kTypeStaticIcon:
    case kTypeIndexedIcon: return set(e.m_strIcon);
    case kTypeBitmap: return set(e.m_strAddress);
    case kTypeQrCode: return true;
    case kTypeTachometer: return e.m_wVPMode == 4 && set(e.m_strIcon);
    default: return false;
    }
}

} // namespace

CRect CPageElement::PageToViewRect(const CRect& rect, float zoom) { return scaled(rect, zoom, false); }

CRect CPageElement::ViewToPageRect(const CRect& rect, float zoom) { return scaled(rect, zoom, true); }

// Without a main window there is no zoom to apply, so page and view coordinates are the same.
CRect CPageElement::PageToViewRect(const CRect& rect) const
{
    return HasMainWindow() ? PageToViewRect(rect, MainWindowZoom()) : rect;
}

CRect CPageElement::ViewToPageRect(const CRect& rect) const
{
    return HasMainWindow() ? ViewToPageRect(rect, MainWindowZoom()) : rect;
}

// Attaches the element to the canvas, then fits its size, derives ratios and selects its font. The
// order matters: fitting may change m_rect, and both the ratios and the final view rectangle are
// computed from the fitted one. A null parent leaves the element untouched.
void CPageElement::CreateElementWindow(CWorkArea* parent)
{
    if (!parent)
        return;
    // A first view rectangle is in place before the canvas receives the element; it is computed
    // again after fitting.
    m_viewRect = PageToViewRect(m_rect);
    InitDefaultNames();
    m_pParent = parent;
    parent->AddElementWindow(this);
    // Icons take their picture's size.
    if (m_elementType == kTypeIndexedIcon)
        FitToIconRange();
    else if (m_elementType == kTypeBitIcon)
        FitToPicture();
    else
        FitToIcon(m_strIcon, m_strIconLibrary);
    if (m_elementType == kTypeAnimation && m_uValue == 0)
        m_uValue = 100;
    if (m_elementType == kTypeTpkRing || m_elementType == kTypeRtcTachometer ||
        (m_elementType == kTypeTachometer && m_wVPMode <= 1))
        FitIconCenterSquare();
    if (m_elementType == kTypeTachometer) {
        // The two modes store the parameters in opposite order, hence the inverted division: 100
        // and 50 in mode 0, or 50 and 100 in mode 1, both give 0.5.
        if (m_wVPMode == 0)
            m_fRadiusRatio = static_cast<float>(m_i64Param2) / static_cast<float>(m_i64Param1);
        else if (m_wVPMode == 1)
            m_fRadiusRatio = static_cast<float>(m_i64Param1) / static_cast<float>(m_i64Param2);
        // The pivot is kept as a fraction of the distance from first to last pixel, hence the
        // minus one: 50 in a width of 101 gives 0.5.
        m_fPivotXRatio = static_cast<float>(m_DotWidth) / static_cast<float>(m_rect.Width() - 1);
        m_fPivotYRatio = static_cast<float>(m_DotHeight) / static_cast<float>(m_rect.Height() - 1);
    }
    // Brings the view rectangle back in step with m_rect after the fitting above.
    m_viewRect = PageToViewRect(m_rect);
    // A key's pop-up children get their windows too, hidden until the key
    // is selected.
    if ((m_elementType == kTypeTouchKey || m_elementType == kTypeVirtualKey) && m_bPIPAlive)
        for (CPageElement* child : {m_pPipTitle.get(), m_pPipWindow.get(), m_pPipTip.get()})
            createChildWindow(child);
    switch (m_elementType) {
    case kTypeNumberVariable:
    case kTypeStringVariable:
    case kTypeRealTimeClock:
    case kTypeStaticString:
    case kTypeTimer:
    case kTypeRtcTachometer:
    case kTypeTachometer: ApplyFont(); break;
    default: break;
    }
    // The element-kind filter of the main window decides whether the
    // window shows.
    m_bVisible = parent->KindFilterShows(m_elementType) ? 1 : 0;
    BringToTop();
}

// Detaches the element from its canvas. The parent and the covered area are copied first because
// m_pParent is cleared midway, and the area is invalidated after removal so that the repaint no
// longer includes the element.
void CPageElement::DestroyView()
{
    invalidateOwnKeyboardArea();
    CWorkArea* parent = m_pParent;
    CRect area = m_viewRect;
    area.InflateRect(3, 3);
    if (parent)
        parent->RemoveElementWindow(this);
    m_pParent = nullptr;
    if (m_bPIPAlive)
        CloseChildren();
    if (parent)
        parent->InvalidateView(area);
    m_pipParent = nullptr;
}

// The view rectangle leads here and the page rectangle is rounded from it. The given view is kept
// as it is: at zoom 2 a left edge of 11 stores page 6, though converting 6 back would give 12.
void CPageElement::SetViewRect(const CRect& view)
{
    if (!m_pParent || view == m_viewRect)
        return;
    // Called before and after the change, so that both the old and the new area are repainted.
    Redraw();
    m_viewRect = view;
    m_rect = ViewToPageRect(view);
    Redraw();
}

// The counterpart of SetViewRect: the page rectangle leads and the view rectangle is derived from
// it.
void CPageElement::SetPageRect(const CRect& page)
{
    if (!m_pParent || page == m_rect)
        return;
    Redraw();
    m_rect = page;
    m_viewRect = PageToViewRect(page);
    Redraw();
}

void CPageElement::Redraw()
{
    if (!m_pParent)
        return;
    CRect r = m_rect;
    // The margin is added in page pixels before zooming, so it grows with the zoom: 5 becomes 10
    // view pixels at zoom 2.
    r.InflateRect(5, 5);
    m_pParent->InvalidateView(PageToViewRect(r));
    invalidateOwnKeyboardArea();
    if (m_pPipWindow)
        m_pPipWindow->Redraw();
    if (m_pPipTitle)
        m_pPipTitle->Redraw();
}

void CPageElement::SetSelected(int selected)
{
    m_bSelected = selected;
    ShowPipChildren(selected);
    Redraw();
}

// The tracker uses coordinates relative to the element's own top left corner, one pixel inside its
// edges: a 100 by 40 view gives 1,1 to 99,39.
void CPageElement::ResetTrackerRect()
{
    m_tracker.m_rect = CRect(1, 1, m_viewRect.Width() - 1, m_viewRect.Height() - 1);
}

// Turns the tracker's rectangle, relative to the element, into a proposed view rectangle on the
// canvas without changing the element. Hits 0 to 3 are the corners clockwise from top left, 4 to 7
// the top, right, bottom and left edges, and 8 moves the whole element.
CRect CPageElement::GetTrackedRect(int hit, const CRect& tracked) const
{
    CRect t = tracked;
    t.NormalizeRect();
    const CRect w = m_viewRect;
    const CRect canvas = m_pParent ? m_pParent->m_rectCanvas : CRect();
    const int cw = canvas.Width(), ch = canvas.Height();
    CRect r = w;
    // Edges stop at the canvas border: a view left of 10 with a tracked left of -15 gives 0, not
    // -5.
    const auto newLeft = [&] { r.left = std::max(0, w.left + t.left); };
    const auto newTop = [&] { r.top = std::max(0, w.top + t.top); };
    // Measured from the view's left edge, not its right, because the tracker's origin is the top
    // left corner.
    const auto newRight = [&] { r.right = std::min(cw, w.left + t.right); };
    const auto newBottom = [&] { r.bottom = std::min(ch, w.top + t.bottom); };
    switch (hit) {
    case 0: newLeft(); newTop(); break;
    case 1: newRight(); newTop(); break;
    case 2: newRight(); newBottom(); break;
    case 3: newLeft(); newBottom(); break;
    case 4: newTop(); break;
    case 5: newRight(); break;
    // The bottom edge follows the tracker's height, not its bottom.
    case 6: r.bottom = std::min(ch, w.top + t.Height()); break;
    case 7: newLeft(); break;
    case 8:
        // A move takes only the position from the tracker; the size comes from the view rectangle,
        // and no canvas limit is applied.
        r.left = w.left + t.left;
        r.top = w.top + t.top;
        r.right = r.left + w.Width();
        r.bottom = r.top + w.Height();
        break;
    default: break;
    }
    return r;
}

// Corrects the size of a proposed view rectangle for kinds tied to a picture or a square shape.
// Left and top stay as proposed; a locked dimension is taken from the current m_viewRect.
CRect CPageElement::FitToImage(const CRect& proposed) const
{
    CRect r = proposed;
    const auto set = [](const QString& name) { return !name.isEmpty() && name != QLatin1String("None"); };
    const auto keepWidth = [&] { r.right = r.left + m_viewRect.Width(); };
    const auto keepHeight = [&] { r.bottom = r.top + m_viewRect.Height(); };
    // The height follows the width until it meets the canvas bottom, then both shrink: top 50 and
    // width 100 with the canvas ending at 120 give a 70 by 70 square. It reads m_pParent, so
    // callers must test that first.
    const auto square = [&] {
        r.bottom = r.top + r.Width();
        const int canvasBottom = m_pParent->m_rectCanvas.bottom;
        if (r.bottom > canvasBottom) {
            r.bottom = canvasBottom;
            r.right = r.left + (r.bottom - r.top);
        }
    };
    if (keepsSize(*this)) {
        keepWidth();
        keepHeight();
        return r;
    }
    switch (m_elementType) {
    case kTypeGraph:
        if (set(m_strAddress))
            keepWidth();
        break;
    case kTypeProgressBar:
        if (set(m_strIcon)) {
            // m_uValue decides which dimension the picture locks: the height for 4, 5, 8 and 9,
            // the width for 6, 7, 10 and 11.
            if (m_uValue == 4 || m_uValue == 5 || m_uValue == 8 || m_uValue == 9)
                keepHeight();
            else if (m_uValue == 6 || m_uValue == 7 || m_uValue == 10 || m_uValue == 11)
                keepWidth();
        }
        break;
    case kTypeDecimalIcon:
        if (set(m_strIcon))
            keepHeight();
        break;
    case kTypeTachometer:
        if (m_wVPMode <= 1 && m_pParent && m_strMask == QLatin1String("Icon Center"))
            square();
        break;
    case kTypeTpkRing:
    case kTypeRtcTachometer:
        if (m_pParent)
            square();
        break;
    default: break;
    }
    return r;
}

void CPageElement::BringToTop()
{
    if (m_pParent)
        m_pParent->RaiseElementWindow(this, true);
}

void CPageElement::SendToBottom()
{
    if (m_pParent)
        m_pParent->RaiseElementWindow(this, false);
}

// Returns 0 when the element is on no canvas, since the numbers are handed out there.
int CPageElement::TakeNumber(int number)
{
    return m_pParent ? m_pParent->ReserveElementId(number, m_elementType) : 0;
}

void CPageElement::ReleaseNumber()
{
    if (m_pParent)
        m_pParent->m_elementTable.ReleaseElementId(m_elementType, m_elementID);
}

void CPageElement::ReserveNumber()
{
    if (m_pParent)
        m_pParent->m_elementTable.ReserveElementId(m_elementID, m_elementType);
}

void CPageElement::SetDefaultFont() { m_strFont = QStringLiteral("--x24 ASCII (VW)"); }

// The substitute font is tried only when selection fails and the name's id is 0xFFFF. If a font
// with another id fails to select, no substitute is tried.
void CPageElement::ApplyFont()
{
    const uint16_t size = static_cast<uint16_t>(m_nFontSize & 0xFFFF);
    // A name the font library does not know (the text fields' default
    // "--x24 ASCII (VW)" among them) compiles as the font FontIndexOf gives
    // it; the preview shows that font too, rather than nothing.
    if (!m_fontSimulator.SelectFont(m_strFont, size) && PageServices().GetFontIdByName(m_strFont) == 0xFFFF)
        m_fontSimulator.SelectFont(PageServices().GetFontNameById(FontIndexOf(m_strFont)), size);
    Redraw();
}

// Marks only the old area for repainting; the caller must redraw afterwards to cover the new one,
// as OnElementCommand does.
void CPageElement::moveRectTo(const CRect& page)
{
    Redraw();
    m_rect = page;
    m_viewRect = PageToViewRect(m_rect);
}

// Computes the new page rectangle in a copy and returns true only if it differs from m_rect. The
// nudges use distance, the other commands value.
bool CPageElement::applyCommand(int code, LPARAM value, uint32_t distance)
{
    const CPageServices& project = PageServices();
    const auto sw = static_cast<uint32_t>(project.ScreenWidth());
    const auto sh = static_cast<uint32_t>(project.ScreenHeight());
    const auto n = static_cast<int>(distance);
    const auto v = static_cast<int>(value);
    CRect r = m_rect;
    const int w = r.Width(), h = r.Height();
    // Comparisons of the nudges are unsigned, as the stored rectangles
    // were checked.
    switch (code) {
    case kCmdMoveLeft:
        // A nudge that does not fit is refused whole, not shortened: left 3 with distance 5 stays
        // at 3.
        if (static_cast<uint32_t>(r.left) < distance)
            return false;
        r.OffsetRect(-n, 0);
        break;
    case kCmdMoveRight:
        // On a screen 800 wide with distance 10, a right edge of 790 may still move and 791 may
        // not.
        if (static_cast<uint32_t>(r.right) > sw - distance)
            return false;
        r.OffsetRect(n, 0);
        break;
    case kCmdMoveUp:
        if (static_cast<uint32_t>(r.top) < distance)
            return false;
        r.OffsetRect(0, -n);
        break;
    case kCmdMoveDown:
        if (static_cast<uint32_t>(r.bottom) > sh - distance)
            return false;
        r.OffsetRect(0, n);
        break;
    case kCmdSetLeft: r.left = v; r.right = v + w; break;
    case kCmdSetTop: r.top = v; r.bottom = v + h; break;
    case kCmdSetRight: r.right = v; r.left = v - w; break;
    case kCmdSetBottom: r.bottom = v; r.top = v - h; break;
    case kCmdSetCenterX:
        if (v == r.left + w / 2)
            return false;
        // The half width is rounded away from zero: centre 100 with width 25 gives left 88. The
        // test above then finds 88 + 12 = 100, so repeating the command changes nothing.
        r.left = RoundHalfAway(static_cast<float>(v) - static_cast<float>(w) / 2.0f);
        r.right = r.left + w;
        break;
    case kCmdSetCenterY:
        if (v == r.top + h / 2)
            return false;
        r.top = RoundHalfAway(static_cast<float>(v) - static_cast<float>(h) / 2.0f);
        r.bottom = r.top + h;
        break;
    case kCmdMoveCenterYTo: r.OffsetRect(0, v - (r.top + r.bottom) / 2); break;
    case kCmdMoveCenterXTo: r.OffsetRect(v - (r.left + r.right) / 2, 0); break;
    case kCmdSetSize:
        // One value carries both sizes, width in the upper 16 bits and height in the lower:
        // 0x00640032 means 100 by 50.
        r.right = r.left + static_cast<int>((static_cast<uint32_t>(value) >> 16) & 0xFFFF);
        r.bottom = r.top + static_cast<int>(static_cast<uint32_t>(value) & 0xFFFF);
        break;
    case kCmdSetWidth: r.right = r.left + v; break;
    case kCmdSetHeight: r.bottom = r.top + v; break;
    default: return false;
    }
    if (r == m_rect)
        return false;
    moveRectTo(r);
    return true;
}

// Nudges act whether or not the element is selected, while the other geometry commands need
// m_bSelected. The result is 0 in every case, so it does not tell the sender whether anything
// moved.
LRESULT CPageElement::OnElementCommand(WPARAM wParam, LPARAM lParam)
{
    if (!HasMainWindow())
        return 0;
    const int code = static_cast<int>(wParam);
    // Nudges arrive in view pixels and are enlarged below 100 %: 1 at zoom 0.5 becomes 2. From 100
    // % upwards the number is used unchanged.
    uint32_t distance = static_cast<uint32_t>(lParam);
    const float zoom = MainWindowZoom();
    // Below 100 % one view pixel is more than one page pixel.
    if (zoom < 1.0f && code >= kCmdMoveLeft && code <= kCmdMoveDown)
        distance = static_cast<uint32_t>(static_cast<float>(distance) / zoom);
    switch (code) {
    case kCmdDeselect: SetSelected(0); break;
    case kCmdSelect: SetSelected(1); break;
    case kCmdResetTracker: ResetTrackerRect(); return 0;
    case kCmdMoveLeft:
    case kCmdMoveRight:
    case kCmdMoveUp:
    case kCmdMoveDown: applyCommand(code, lParam, distance); break;
    default:
        if (m_bSelected)
            applyCommand(code, lParam, distance);
        break;
    }
    Redraw();
    return 0;
}

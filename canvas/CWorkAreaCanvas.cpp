// The work area as the page canvas: its element windows, the painting of
// the page at module resolution, the zoom, the clock timer and the page's
// commands.
#include "canvas/CWorkArea.h"

#include "fw/files/FolderListing.h"

#include "app/core/CCorvaneApp.h"
#include "fw/gfx/CDC.h"
#include "fw/gfx/ImageIO.h"
#include "fw/gfx/PictureCache.h"
#include "page/CPageServices.h"
#include "project/KeyboardBitmaps.h"

#include <QFileInfo>
#include <QPainter>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

int g_bCanvasPaintEnabled = 1;
int g_nLastClockSecond = -1;

namespace {

// The pages that keep their page picture, the one painted last at the end.
struct KeptPictures {
    std::mutex lock;
    std::vector<CWorkArea*> pages;
};

KeptPictures& keptPictures()
{
    // Never destroyed: work areas may outlive the other statics.
    static KeptPictures* kept = new KeptPictures;
    return *kept;
}

void forgetKeptPicture(CWorkArea* page)
{
    KeptPictures& kept = keptPictures();
    std::lock_guard<std::mutex> hold(kept.lock);
    std::erase(kept.pages, page);
}

CProjectManager& project() { return theApp.m_projectManager; }

const QString kNone = QStringLiteral("None");

struct PageDialogs {
    CWorkArea::PageDialog pageFunctions;
    CWorkArea::PageDialog vpValues;
};

PageDialogs& pageDialogs()
{
    static PageDialogs dialogs;
    return dialogs;
}

} // namespace

std::vector<std::pair<UINT, QString>> CanvasMenuEntries(int submenu)
{
    const CMultilingual& t = theApp.m_Multilingual;
    const QString properties = t.Grid(1);
    switch (submenu) {
    case 0:
        return {{32895, properties},
                {33105, t.Toolbar(38)},
                {32929, t.Context(10)},
                {32896, t.Context(ContextText::SetVpValue)}};
    case 1:
        return {{32994, t.Context(33)}, {33090, t.Context(34)}, {33091, t.Context(35)}, {32885, t.Context(8)},
                {32887, properties}};
    case 4:
        return {{32994, t.Context(33)}, {33090, t.Context(34)}, {33091, t.Context(35)}, {32940, t.Context(36)},
                {32885, t.Context(8)},  {32887, properties}};
    default: return {};
    }
}

void CWorkArea::AttachToView(CCanvasWindow* window)
{
    const float zoom = theApp.GetZoom();
    const CPageServices& services = PageServices();
    m_rectPage = CRect(0, 0, services.ScreenWidth(), services.ScreenHeight());
    m_rectCanvas = CRect(0, 0, static_cast<int>(static_cast<float>(m_rectPage.right) * zoom),
                         static_cast<int>(static_cast<float>(m_rectPage.bottom) * zoom));
    m_pWnd = window;
    if (m_pWnd) {
        m_pWnd->PlaceCanvas(m_rectCanvas);
        m_pWnd->ShowCanvas(true);
    }
    if (m_bShowImage)
        SetBackgroundImage(m_strBkgImage, true);
    m_elementTable.CreateElementWindows(this);
    m_bandTracker.m_nHandleSize = 1;
    m_bandTracker.m_nStyle = fw::gfx::CRectTracker::dottedLine | fw::gfx::CRectTracker::hatchedBorder |
                             fw::gfx::CRectTracker::resizeInside;
    m_bandTracker.m_sizeMin = CSize(1, 1);
    m_multiTracker.m_pOwner = this;
    m_elementTable.m_pWorkArea = this;
    m_repeal.m_pWorkArea = this;
    SetZoom(zoom);
    // Clocks tick from the moment the page shows, not from the first press.
    StartClockTimer();
}

void CWorkArea::DetachView()
{
    StopClockTimer();
    m_multiTracker.RemoveAll();
    for (CPageElement* e : m_windows)
        e->DetachWindow();
    m_windows.clear();
    m_drag = DragState();
    m_pWnd = nullptr;
    m_toldCanvas = QRegion();
    DropPageImage();
}

void CWorkArea::DropPageImage()
{
    forgetKeptPicture(this);
    if (m_bShowImage && !m_pageImage.isNull()) {
        bool shared = false;
        {
            KeptPictures& kept = keptPictures();
            std::lock_guard<std::mutex> hold(kept.lock);
            for (const CWorkArea* page : kept.pages)
                shared = shared || (page->m_bShowImage && page->m_strBkgImagePath == m_strBkgImagePath);
        }
        if (!shared)
            fw::gfx::ForgetCachedPicture(m_strBkgImagePath);
    }
    m_pageImage = QImage();
    m_dirty = QRegion();
    m_painted = PaintedPage();
    for (CPageElement* e : m_elementTable.GetElementList())
        e->DropDrawingCaches();
}

void CWorkArea::keepPageImage()
{
    std::vector<CWorkArea*> dropped;
    {
        KeptPictures& kept = keptPictures();
        std::lock_guard<std::mutex> hold(kept.lock);
        if (!kept.pages.empty() && kept.pages.back() == this)
            return;
        std::erase(kept.pages, this);
        // A page that shows nothing now paints nothing until it shows
        // again, and then it may as well compose anew.
        std::erase_if(kept.pages, [&](CWorkArea* page) {
            const bool covered = page->m_pWnd && !page->m_pWnd->CanvasShows();
            if (covered)
                dropped.push_back(page);
            return covered;
        });
        kept.pages.push_back(this);
        if (kept.pages.size() > size_t(kPagePicturesKept)) {
            dropped.push_back(kept.pages.front());
            kept.pages.erase(kept.pages.begin());
        }
    }
    for (CWorkArea* page : dropped)
        page->DropPageImage();
}

namespace {

// Many small parts (a selection of many elements) become their bounding
// rectangle: a region stays cheap to grow and to intersect.
constexpr int kMaxRegionRects = 32;

bool regionHolds(const QRegion& region, const QRect& r)
{
    for (const QRect& part : region)
        if (part.contains(r))
            return true;
    return false;
}

// Adds `r` to `region`; false when the region held it already.
bool growRegion(QRegion& region, const QRect& r)
{
    if (r.isEmpty() || regionHolds(region, r))
        return false;
    region += r;
    if (region.rectCount() > kMaxRegionRects)
        region = region.boundingRect();
    return true;
}

} // namespace

void CWorkArea::InvalidateView(const CRect& rect)
{
    addDirty(pageRectOfView(rect).ToQRect());
    tellCanvas(rect.ToQRect());
}

void CWorkArea::tellCanvas(const QRect& view)
{
    // Each part is told once until the next paint: the widget would grow
    // its own region by every one of a thousand moved elements.
    if (!m_pWnd || !growRegion(m_toldCanvas, view))
        return;
    m_pWnd->InvalidateView(CRect::FromQRect(m_toldCanvas.rectCount() == 1 ? m_toldCanvas.boundingRect() : view));
}

void CWorkArea::addDirty(const QRect& page)
{
    growRegion(m_dirty, page & QRect(0, 0, m_rectPage.Width(), m_rectPage.Height()));
}

CRect CWorkArea::pageRectOfView(const CRect& view) const
{
    const int width = m_rectPage.Width();
    const float zoom = width > 0 ? static_cast<float>(m_rectCanvas.Width()) / static_cast<float>(width) : 1.0f;
    CRect r = CPageElement::ViewToPageRect(view, zoom > 0.0f ? zoom : 1.0f);
    r.InflateRect(2, 2);
    return r;
}

void CWorkArea::InvalidateAll() { InvalidateView(m_rectCanvas); }

void CWorkArea::AddElementWindow(CPageElement* element)
{
    if (std::find(m_windows.begin(), m_windows.end(), element) == m_windows.end())
        m_windows.push_back(element);
}

void CWorkArea::RemoveElementWindow(CPageElement* element)
{
    std::erase(m_windows, element);
    m_multiTracker.Remove(element);
    if (m_drag.element == element)
        m_drag = DragState();
}

void CWorkArea::RaiseElementWindow(CPageElement* element, bool toTop)
{
    std::erase(m_windows, element);
    if (toTop)
        m_windows.push_back(element);
    else
        m_windows.insert(m_windows.begin(), element);
}

CPageElement* CWorkArea::ElementWindowAt(CPoint point) const
{
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
        if ((*it)->m_bVisible && (*it)->m_viewRect.PtInRect(point))
            return *it;
    return nullptr;
}

bool CWorkArea::KindFilterShows(int kind)
{
    const int filter = project().g_ElementFilterKind;
    const bool matches = filter == 2 || (filter == kTypeTouchKey ? IsTouchKeyFamily(kind) : kind == filter);
    return project().g_bElementFilterShow ? matches : !matches;
}

void CWorkArea::SetBackgroundImage(const QString& name, bool redraw)
{
    m_strBkgImage = name;
    m_strBkgImagePath =
        fw::FileIn(project().GetBkgImagesDir(), project().GetBkgImageFileName(name) + QStringLiteral(".bmp"));
    if (QFileInfo(m_strBkgImagePath).isFile()) {
        m_bShowImage = 1;
    } else {
        m_bShowImage = 0;
        m_strBkgImage = kNone;
    }
    if (redraw)
        InvalidateAll();
}

void CWorkArea::SetBackgroundColor(uint32_t colour)
{
    m_bShowImage = 0;
    m_bkgColor = colour;
    InvalidateAll();
    m_strBkgImage = kNone;
}

void CWorkArea::DeselectAllExcept(CPageElement* keep)
{
    for (CPageElement* e : m_elementTable.GetElementList())
        if (e->m_bSelected && e != keep)
            e->OnElementCommand(kCmdDeselect, 0);
    m_repeal.m_bRecordNextChange = 1;
}

template <typename Elements>
void CWorkArea::updateSelection(const Elements& elements)
{
    for (CPageElement* e : elements) {
        if (e->m_bSelected)
            e->OnElementCommand(kCmdResetTracker, 0);
        if (e->m_bPIPAlive)
            e->ResetChildTracker();
    }
}

void CWorkArea::UpdateSelection() { updateSelection(m_elementTable.GetElementList()); }

void CWorkArea::SelectAll()
{
    // The band is the whole canvas: at a zoom above 1 the page's own
    // rectangle would leave out every element beyond its size.
    CRect all = m_rectCanvas;
    all.right += 1;
    all.bottom += 1;
    m_elementTable.SelectInRect(all, this);
    if (m_elementTable.GetSelectedCount() > 1)
        theApp.m_bMultiSelection = 1;
    UpdateSelection();
    theApp.ShowElementProperties(0, nullptr);
}

void CWorkArea::NudgeSelection(int direction)
{
    if (m_elementTable.GetSelectedCount() > 0)
        m_elementTable.NudgeSelected(direction);
}

void CWorkArea::DeleteSelection()
{
    m_elementTable.DeleteSelected();
    theApp.ShowPageProperties(this);
}

int CWorkArea::DeleteElement(CPageElement* element)
{
    return element ? m_elementTable.DeleteElement(element, 1) : 0;
}

void CWorkArea::CopySelection() { m_elementTable.CopySelected(); }

void CWorkArea::Paste()
{
    m_repeal.ClearRedo();
    m_elementTable.PasteElements();
}

void CWorkArea::Undo() { m_repeal.Undo(); }

void CWorkArea::Redo() { m_repeal.Redo(); }

void CWorkArea::SelectNext() { m_elementTable.SelectNext(); }

void CWorkArea::SelectPrevious() { m_elementTable.SelectPrevious(); }

CPageElement* CWorkArea::SelectNextAtMenuPoint()
{
    if (!theApp.HasMainWindow())
        return nullptr;
    if (m_pWnd)
        m_ptMenu = m_pWnd->ScreenToCanvas(m_ptMenu);
    const float zoom = theApp.GetZoom();
    return m_elementTable.SelectNextAtPoint(static_cast<int>(static_cast<float>(m_ptMenu.x) / zoom),
                                            static_cast<int>(static_cast<float>(m_ptMenu.y) / zoom));
}

void CWorkArea::AlignLeft() { m_elementTable.AlignLeft(); UpdateSelection(); }
void CWorkArea::AlignRight() { m_elementTable.AlignRight(); UpdateSelection(); }
void CWorkArea::AlignTop() { m_elementTable.AlignTop(); UpdateSelection(); }
void CWorkArea::AlignBottom() { m_elementTable.AlignBottom(); UpdateSelection(); }
void CWorkArea::DistributeHorizontally() { m_elementTable.DistributeHorizontally(); UpdateSelection(); }
void CWorkArea::DistributeVertically() { m_elementTable.DistributeVertically(); UpdateSelection(); }
void CWorkArea::CenterHorizontally() { m_elementTable.CenterHorizontally(); UpdateSelection(); }
void CWorkArea::CenterVertically() { m_elementTable.CenterVertically(); UpdateSelection(); }
void CWorkArea::MakeSameSize() { m_elementTable.MakeSameSize(); UpdateSelection(); }
void CWorkArea::MakeSameWidth() { m_elementTable.MakeSameWidth(); UpdateSelection(); }
void CWorkArea::MakeSameHeight() { m_elementTable.MakeSameHeight(); UpdateSelection(); }

int CWorkArea::ReserveElementId(int id, int kind)
{
    if (kind == kTypeDrawPad)
        return 0;
    const int slot = CElementTable::SlotOfKind(kind);
    if (slot < 0)
        return 0;
    if (m_elementTable.Factory(slot).ReserveID(id) == 0)
        return 0;
    m_elementTable.ReserveElementId(id, kind);
    return 1;
}

void CWorkArea::RefreshAllElements()
{
    for (CPageElement* e : m_elementTable.GetElementList())
        e->ApplyFont();
    InvalidateAll();
}

namespace {

// The element and its pop-up children, which carry fonts of their own
// (the title's text).
template <typename Visit>
void forElementAndChildren(CPageElement* e, Visit&& visit)
{
    visit(e);
    if (!e->HasPipChildren())
        return;
    for (CPageElement* child : {e->PipTitle(), e->PipWindow(), e->PipTip()})
        if (child)
            visit(child);
}

} // namespace

bool CWorkArea::IsFontUsed(const QString& name) const
{
    if (name.isEmpty())
        return false;
    bool used = false;
    for (CPageElement* e : m_elementTable.GetElementList()) {
        forElementAndChildren(e, [&](CPageElement* x) { used = used || x->m_strFont == name; });
        if (used)
            return true;
    }
    return false;
}

int CWorkArea::ReplaceFontName(const QString& oldName, const QString& newName)
{
    if (oldName == newName)
        return 0;
    int changed = 0;
    for (CPageElement* e : m_elementTable.GetElementList()) {
        bool mine = false;
        forElementAndChildren(e, [&](CPageElement* x) {
            if (x->m_strFont != oldName)
                return;
            x->m_strFont = newName;
            mine = true;
            ++changed;
        });
        if (mine && m_pWnd)
            theApp.ShowElementProperties(e->m_elementType, e);
    }
    if (changed && m_pWnd)
        RefreshAllElements();
    return changed;
}

void CWorkArea::ApplyElementDefaults()
{
    for (CPageElement* e : m_elementTable.GetElementList())
        e->InitDefaultNames();
    InvalidateAll();
}

bool CWorkArea::reconcileElements(QRect& found)
{
    const QList<CPageElement*>& elements = m_elementTable.GetElementList();
    PaintedPage& painted = m_painted;
    std::unordered_map<const CPageElement*, size_t> before;
    before.reserve(painted.elements.size());
    for (size_t i = 0; i < painted.elements.size(); ++i)
        before.emplace(painted.elements[i], i);
    std::vector<ElementDrawState> states(size_t(elements.size()));
    std::vector<bool> kept(painted.elements.size(), false);
    size_t last = 0;
    bool first = true;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const auto it = before.find(elements[i]);
        if (it == before.end())
            continue; // new: a fresh state, drawn where it is
        // The elements that stay must keep their order; restacked ones
        // change what covers what anywhere.
        if (!first && it->second <= last)
            return false;
        first = false;
        last = it->second;
        kept[it->second] = true;
        states[size_t(i)] = std::move(painted.states[it->second]);
    }
    const QRect page(0, 0, m_rectPage.Width(), m_rectPage.Height());
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] || !painted.states[i].IsSet())
            continue;
        // Gone: what lay under it is drawn again.
        CRect r = painted.states[i].Rect();
        r.InflateRect(2, 2);
        found |= r.ToQRect() & page;
    }
    painted.elements.assign(elements.begin(), elements.end());
    painted.states = std::move(states);
    return true;
}

void CWorkArea::collectChanges(const QRect& painting, bool whole)
{
    const QRect page(0, 0, m_rectPage.Width(), m_rectPage.Height());
    const QList<CPageElement*>& elements = m_elementTable.GetElementList();
    PaintedPage& painted = m_painted;
    // Another background, or elements restacked: the whole page is drawn
    // again. Elements only added or removed are drawn again where they are
    // or were.
    const bool background = painted.bkgColor != m_bkgColor || painted.showImage != m_bShowImage ||
                            painted.bkgImagePath != m_strBkgImagePath;
    const bool sameElements = size_t(elements.size()) == painted.elements.size() &&
                              std::equal(elements.begin(), elements.end(), painted.elements.begin());
    QRect found;
    const bool all = background || (!sameElements && !reconcileElements(found));
    if (all) {
        painted.bkgColor = m_bkgColor;
        painted.showImage = m_bShowImage;
        painted.bkgImagePath = m_strBkgImagePath;
        painted.elements.assign(elements.begin(), elements.end());
        painted.states.assign(painted.elements.size(), ElementDrawState());
        found = page;
    }
    // What would be found lies in the page, all of which is drawn.
    if (whole)
        return;
    for (size_t i = 0; i < painted.elements.size(); ++i) {
        CRect before;
        const bool known = painted.states[i].IsSet();
        if (painted.states[i].Update(*painted.elements[i], &before) && !all) {
            // Where it was and where it is now.
            CRect now = painted.elements[i]->m_rect;
            now.InflateRect(2, 2);
            found |= now.ToQRect() & page;
            if (known) {
                before.InflateRect(2, 2);
                found |= before.ToQRect() & page;
            }
        }
    }
    if (found.isEmpty())
        return;
    addDirty(found);
    // A change found outside the part being painted gets its own paint.
    if (m_pWnd && !painting.contains(found)) {
        const float zoom = static_cast<float>(m_rectCanvas.Width()) / static_cast<float>(std::max(1, page.width()));
        CRect view = CPageElement::PageToViewRect(CRect::FromQRect(found), zoom > 0.0f ? zoom : 1.0f);
        view.InflateRect(2, 2);
        m_pWnd->InvalidateView(view);
    }
}

bool CWorkArea::PaintPage(const CRect& clip)
{
    // The canvas paints what it was told before this paint.
    m_toldCanvas = QRegion();
    if (!g_bCanvasPaintEnabled)
        return false;
    m_bkgColor &= 0xFFFFFF;
    const QSize size(m_rectPage.Width(), m_rectPage.Height());
    if (size.isEmpty())
        return false;
    if (m_pageImage.size() != size) {
        // Its memory goes back to the system once the page gives it up.
        m_pageImage = fw::gfx::NewReleasableImage(size, QImage::Format_RGB32);
        m_pageImage.fill(Qt::black);
        m_dirty = QRect(QPoint(0, 0), size);
    }
    keepPageImage();
    // Each picture file's status is read once for the whole paint; a file
    // changed on disk may show anywhere, so the whole page is drawn again.
    const fw::gfx::PictureCachePass pictures;
    const CPageElement::IconsOfPaint icons;
    if (pictures.FilesChanged())
        m_dirty = QRect(QPoint(0, 0), size);
    // Only what changed of the page pixels under the clip is drawn.
    const QRect painting = pageRectOfView(clip).ToQRect();
    const QRect whole(QPoint(0, 0), size);
    const bool all = painting.contains(whole) && QRegion(whole).subtracted(m_dirty).isEmpty();
    collectChanges(painting, all);
    const QRect area = (m_dirty & painting).boundingRect();
    if (area.isEmpty()) {
        UpdateSelection();
        return true;
    }
    // Taken off before drawing: what the drawing itself invalidates stays
    // for the next paint.
    m_dirty -= area;
    const CRect pageArea = CRect::FromQRect(area);
    fw::gfx::CDC dc(m_pageImage);
    if (!dc.IntersectClipRect(pageArea))
        return true;
    if (m_bShowImage) {
        const QImage picture = fw::gfx::CachedPicture(m_strBkgImagePath);
        if (!picture.isNull())
            dc.BitBlt(0, 0, picture);
    } else {
        dc.FillSolidRect(m_rectPage, m_bkgColor);
    }
    // Taken on the way, for what is drawn over every element afterwards:
    // the drawn ones that are selected (their handles), the selected keys
    // with pop-up children, and whether a selected key may show a keyboard.
    std::vector<CPageElement*> selected;
    std::vector<CPageElement*> popUps;
    bool keys = false;
    // Those whose trackers follow the selection afterwards.
    std::vector<CPageElement*> trackers;
    const std::vector<CPageElement*>& elements = m_painted.elements;
    m_trackersDrawnAfter = true;
    for (size_t i = 0; i < elements.size(); ++i) {
        CPageElement* e = elements[i];
        ElementDrawState& state = m_painted.states[i];
        // The next element's state is asked for ahead of its comparison;
        // a Static Icon showing its picture is seldom compared (below).
        if (i + 1 < elements.size() &&
            !(elements[i + 1]->m_elementType == kTypeStaticIcon && elements[i + 1]->m_bShowImage != 0))
            m_painted.states[i + 1].Prefetch(*elements[i + 1]);
        const bool shows = e->m_bVisible == 1 && e->m_viewRect.Intersects(clip) && e->m_rect.Intersects(pageArea);
        // In a paint of the whole page no state was compared before: one
        // not drawn is taken now, for a later change to be found against
        // it, and a fresh one before its drawing, for what the drawing
        // changes to be found. One drawn again is compared after its
        // drawing only: a change of before this paint shows already, and
        // is drawn once more at the next.
        if (all && (!shows || !state.IsSet()))
            state.Update(*e);
        if (shows) {
            const quint64 unchanged = icons.DrawsThatChangedNothing();
            e->Draw(&dc);
            // A drawing may change its element (a size taken from its
            // picture, a value brought into range): that element is drawn
            // again at the next paint, where it was and where it is now.
            // One that drew a picture found earlier in the paint changed
            // nothing its drawing does not show, and is not compared again:
            // a field it set is found at the next paint (drawn once more at
            // most).
            CRect before;
            if (icons.DrawsThatChangedNothing() == unchanged && state.Update(*e, &before)) {
                before.InflateRect(2, 2);
                addDirty(before.ToQRect());
                e->Redraw();
            }
        }
        if (e->m_bSelected || e->m_bPIPAlive)
            trackers.push_back(e);
        if (!e->m_bSelected)
            continue;
        if (shows)
            selected.push_back(e);
        if (e->m_bPIPAlive)
            popUps.push_back(e);
        keys = keys || e->m_elementType == kTypeTouchKey || e->m_elementType == kTypeVirtualKey;
    }
    m_trackersDrawnAfter = false;
    for (CPageElement* e : selected)
        e->DrawTracker(&dc);
    // The pop-up children of the selected keys, above every element.
    const auto childShows = [&](const CPageElement* child) {
        return child && child->m_bVisible && child->m_viewRect.Intersects(clip) && child->m_rect.Intersects(pageArea);
    };
    for (CPageElement* e : popUps)
        for (CPageElement* child : {e->PipWindow(), e->PipTitle(), e->PipTip()})
            if (childShows(child))
                child->Draw(&dc);
    for (CPageElement* e : popUps)
        for (CPageElement* child : {e->PipWindow(), e->PipTitle()})
            if (childShows(child))
                child->DrawTracker(&dc);
    if (keys)
        paintKeyboardPreviews(dc, pageArea);
    // Painted element windows bring their trackers back to their client
    // rectangles.
    updateSelection(trackers);
    return true;
}

bool CWorkArea::PaintCanvas(QPainter& painter, const CRect& exposed)
{
    if (!PaintPage(exposed))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(0, 0, m_rectCanvas.Width(), m_rectCanvas.Height()), m_pageImage);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    for (const CRect& r : DragFeedback())
        painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    return true;
}

namespace {

// The built-in picture of a keyboard style: the number pad (514 small,
// 513 large) or the letter keyboard (516 small, 515 large), painted once.
QImage builtInKeyboardPicture(bool english, int style)
{
    static QImage pictures[2][2];
    QImage& picture = pictures[english ? 1 : 0][style ? 1 : 0];
    if (picture.isNull())
        picture = BuiltInKeyboardBitmap(english ? (style ? 515 : 516) : (style ? 513 : 514));
    return picture;
}

// The picture of keyboard record 0 (number) or 1 (English): its own file,
// or the built-in one of its style; none for another style.
QImage keyboardPicture(const BuiltInKeyboard& keyboard, bool english)
{
    if (keyboard.nSizeClass > 1)
        return {};
    if (!keyboard.szBitmapPath.isEmpty())
        return fw::gfx::CachedPicture(keyboard.szBitmapPath);
    return builtInKeyboardPicture(english, keyboard.nSizeClass);
}

} // namespace

void CWorkArea::paintKeyboardPreviews(fw::gfx::CDC& dc, const CRect& pageArea)
{
    const auto& keyboards = project().m_keyboards;
    // Which records a selected key shows: the number pad's picture serves
    // the password and clock keyboards too, at the number keyboard's place.
    bool show[2] = {false, false};
    for (const CPageElement* e : m_elementTable.GetElementList()) {
        if ((e->m_elementType != kTypeTouchKey && e->m_elementType != kTypeVirtualKey) || !e->m_bSelected)
            continue;
        const int index = CPageElement::KeyboardOfAction(e->m_strCallKey);
        if (index < 0)
            continue;
        const BuiltInKeyboard& gate = keyboards[static_cast<size_t>(index)];
        if (gate.bValid && gate.bPreview)
            show[index == kKeyboardEnglish ? 1 : 0] = true;
    }
    for (int i = 0; i < 2; ++i) {
        if (!show[i])
            continue;
        const BuiltInKeyboard& k = keyboards[static_cast<size_t>(i)];
        const CRect r = k.rcKeyboard;
        if (!r.Intersects(pageArea) || r.Width() <= 0 || r.Height() <= 0)
            continue;
        const QImage picture = keyboardPicture(k, i == 1);
        // Without a picture the area shows black, as a copy from an empty
        // picture does.
        QImage part(r.Width(), r.Height(), QImage::Format_RGB32);
        part.fill(Qt::black);
        if (!picture.isNull()) {
            QPainter p(&part);
            p.drawImage(QPoint(0, 0), picture, QRect(k.nSrcX, k.nSrcY, r.Width(), r.Height()));
        }
        dc.BitBlt(r.left, r.top, part);
    }
}

uint32_t CWorkArea::ColourAt(CPoint point)
{
    if (m_pageImage.isNull() && m_pWnd)
        PaintPage(m_rectCanvas);
    if (m_pageImage.isNull() || m_rectCanvas.Width() <= 0 || m_rectCanvas.Height() <= 0)
        return 0;
    const int x = static_cast<int>(static_cast<int64_t>(point.x) * m_pageImage.width() / m_rectCanvas.Width());
    const int y = static_cast<int>(static_cast<int64_t>(point.y) * m_pageImage.height() / m_rectCanvas.Height());
    if (x < 0 || y < 0 || x >= m_pageImage.width() || y >= m_pageImage.height())
        return 0;
    return fw::gfx::FromQColor(m_pageImage.pixelColor(x, y));
}

void CWorkArea::SetZoom(float zoom)
{
    g_bCanvasPaintEnabled = 0;
    if (m_pWnd)
        m_pWnd->ShowCanvas(false);
    m_rectCanvas = CRect(m_rectPage.left, m_rectPage.top, static_cast<int>(static_cast<float>(m_rectPage.right) * zoom),
                         static_cast<int>(static_cast<float>(m_rectPage.bottom) * zoom));
    if (m_pWnd)
        m_pWnd->PlaceCanvas(m_rectCanvas);
    PlaceElementWindows();
    g_bCanvasPaintEnabled = 1;
    if (m_pWnd) {
        m_pWnd->ShowCanvas(true);
        m_pWnd->InvalidateView(m_rectCanvas);
        m_pWnd->PostZoomChanged();
    }
}

float CWorkArea::GetZoomFactor() const
{
    const int screen = PageServices().ScreenWidth();
    if (screen <= 0)
        return 1.0f;
    const float ratio = static_cast<float>(m_rectCanvas.Width()) / static_cast<float>(screen);
    for (int step = 1; step <= 12; ++step) {
        const float q = 0.25f * static_cast<float>(step);
        if (ratio > q - 0.05f && ratio < q + 0.05f)
            return q;
    }
    return ratio;
}

void CWorkArea::PlaceElementWindows()
{
    const auto place = [](CPageElement* e) {
        e->m_viewRect = e->PageToViewRect(e->m_rect);
        e->Redraw();
    };
    for (CPageElement* e : m_elementTable.GetElementList()) {
        place(e);
        if ((e->m_elementType != kTypeTouchKey && e->m_elementType != kTypeVirtualKey) || !e->m_bPIPAlive)
            continue;
        if (CPageElement* title = e->PipTitle())
            place(title);
        if (CPageElement* window = e->PipWindow())
            place(window);
        // A key stored without its tip gets one (with no window yet).
        if (!e->PipTip()) {
            auto tip = std::make_unique<CPageElement>();
            tip->m_elementType = kTypePipChineseTip;
            e->SetPipTip(std::move(tip));
        }
        place(e->PipTip());
    }
}

void CWorkArea::StartClockTimer()
{
    if (m_pWnd)
        m_pWnd->SetClockTimer(true);
}

void CWorkArea::StopClockTimer()
{
    if (m_pWnd)
        m_pWnd->SetClockTimer(false);
}

void CWorkArea::OnTimer()
{
    const int second = QTime::currentTime().second();
    if (second == g_nLastClockSecond)
        return;
    g_nLastClockSecond = second;
    for (CPageElement* e : m_elementTable.GetElementList())
        if (e->m_elementType == kTypeRealTimeClock || e->m_elementType == kTypeRtcTachometer)
            e->Redraw();
}

void CWorkArea::OnCommand(UINT id)
{
    switch (id) {
    case 32895:
        theApp.ShowPropertiesPane();
        theApp.ShowPageProperties(this);
        break;
    case 33105: m_elementTable.PasteElements(); break;
    case 32929: OnPageFunctions(); break;
    case 32896: OnSetVpValue(); break;
    default: break;
    }
}

void CWorkArea::SetPageDialogs(PageDialog pageFunctions, PageDialog vpValues)
{
    pageDialogs() = {std::move(pageFunctions), std::move(vpValues)};
}

void CWorkArea::OnPageFunctions() { runPageDialog(pageDialogs().pageFunctions); }

void CWorkArea::OnSetVpValue() { runPageDialog(pageDialogs().vpValues); }

void CWorkArea::runPageDialog(const PageDialog& dialog)
{
    if (!dialog)
        return;
    const PageDataState before = PageDataState::Of(*this);
    dialog(*this);
    if (PageDataState::Of(*this) == before)
        return;
    // The step is this page's also while the page has no window.
    m_repeal.m_pWorkArea = this;
    m_repeal.RecordPageData(before);
    NoteProjectModified();
}

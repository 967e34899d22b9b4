#pragma once
// The page's own settings and contents, as its page file stores them: name,
// background, auto jump, template flag, the element table and the initial
// VP values; and, while the page is shown, the page canvas: the windows of
// its elements, the painting of the page, the mouse on the canvas and the
// zoom. The canvas widget (a CCanvasWindow) shows what this paints and
// hands it its mouse, keys and timer; everything here runs without one.
#include "canvas/CElementTable.h"
#include "canvas/ListGridSettings.h"
#include "canvas/CMultiRectTracker.h"
#include "canvas/CPageRepeal.h"
#include "canvas/CPageVPManager.h"
#include "fw/base/Lifetime.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/Messages.h"
#include "page/ElementDrawState.h"
#include "project/CSequenceFactory.h"

#include <QImage>
#include <QRegion>

#include <functional>
#include <vector>

class QPainter;

namespace fw::gfx {
class CDC;
}

// 0 while a bulk change of many elements holds the painting of every page
// back; 1 otherwise.
extern int g_bCanvasPaintEnabled;
// The second of the clock that a page's clock timer saw last (one for all
// pages).
extern int g_nLastClockSecond;

// Mouse flags of the canvas's handlers.
constexpr UINT MK_LBUTTON = 0x1;
constexpr UINT MK_RBUTTON = 0x2;
constexpr UINT MK_SHIFT = 0x4;
constexpr UINT MK_CONTROL = 0x8;

// What the canvas widget offers its work area. Rectangles are in work-area
// client (canvas) pixels.
class CCanvasWindow {
public:
    virtual ~CCanvasWindow() = default;
    virtual void InvalidateView(const CRect& rect) = 0;
    // Moves and sizes the canvas to the rectangle and centres it in the view.
    virtual void PlaceCanvas(const CRect& canvas) = 0;
    virtual void ShowCanvas(bool show) = 0;
    // Whether any of the canvas shows on the screen; false while other
    // windows cover all of it.
    virtual bool CanvasShows() const { return true; }
    // Timer 0 of the canvas, every 100 ms, while on.
    virtual void SetClockTimer(bool on) = 0;
    // Posts WM_ZOOM_CHANGED for this canvas to the main window.
    virtual void PostZoomChanged() = 0;
    // The modal picker of a reference rectangle among the candidates:
    // 1 when the user released the left button, `picked` then holding the
    // candidate of the last press on one (unchanged without one); -1 when
    // cancelled.
    // A screen point in canvas pixels.
    virtual CPoint ScreenToCanvas(CPoint screen) { return screen; }
    virtual int PickReferenceRectangle(const std::vector<CRect>& candidates, CRect& picked)
    {
        (void)candidates, (void)picked;
        return -1;
    }
    // The keyboard background prompt: "Do you want generate Keyboard
    // Background Image?" with its box "Reserved edge pixels" starting from
    // `reserveEdge`: IDOK for Yes, IDCANCEL for No (the box's value then
    // 0). Without a window: No.
    virtual int AskKeyboardBackground(int& reserveEdge)
    {
        reserveEdge = 0;
        return IDCANCEL;
    }
    // The "Create Table" dialog: IDOK with the settings filled, IDCANCEL.
    virtual int RunListDialog(ListGridSettings& settings)
    {
        (void)settings;
        return IDCANCEL;
    }
};

// A context menu the canvas is to show: a submenu of the canvas menu
// resource and the element whose commands it carries (null: the page's).
struct CanvasMenu {
    int submenu = -1; // -1 none, 0 the page, 1 a key's, 4 any other element's
    CPageElement* owner = nullptr;
};
// The commands of a submenu of the canvas menu, in order, with their texts
// in the language in force; separators are left out.
std::vector<std::pair<UINT, QString>> CanvasMenuEntries(int submenu);

class CWorkArea : public CObject {
    VQ_DECLARE_SERIAL(CWorkArea)
public:
    CWorkArea();
    ~CWorkArea() override;
    CWorkArea(const CWorkArea&) = delete;
    CWorkArea& operator=(const CWorkArea&) = delete;

    // The settings of a new page, no elements, no VP values.
    void ResetPage();
    // The page file fields, in file order.
    void Serialize(CArchive& ar) override;
    // Exchanges the stored contents with another work area.
    void Swap(CWorkArea& other);

    // The page's number from its name: PG0012 gives 12, a global page 0.
    int GetPageNumber() const;
    // Replaces the background picture, the auto-jump target and the
    // element and page-function references that the project does not hold
    // by "None"; used on a page file copied into the project.
    void DropMissingReferences();

    // ---- The page canvas ----
    // Attaches the canvas window: the page and canvas rectangles at the
    // main window's zoom, the background, a window for every element.
    void AttachToView(CCanvasWindow* window);
    // Takes every element window away; the elements stay.
    void DetachView();
    CCanvasWindow* GetCanvasWindow() const { return m_pWnd; }
    void InvalidateView(const CRect& rect);
    void InvalidateAll();

    // Element windows, bottom first (the canvas's stacking order).
    void AddElementWindow(CPageElement* element);
    void RemoveElementWindow(CPageElement* element);
    void RaiseElementWindow(CPageElement* element, bool toTop);
    const std::vector<CPageElement*>& ElementWindows() const { return m_windows; }
    // The top-most shown element window under the point, or null.
    CPageElement* ElementWindowAt(CPoint point) const;
    // Whether the main window's element-kind filter shows the kind.
    static bool KindFilterShows(int kind);

    void SetBackgroundImage(const QString& name, bool redraw);
    void SetBackgroundColor(uint32_t colour);
    void DeselectAllExcept(CPageElement* keep);
    void UpdateSelection();
    void SelectAll();
    void NudgeSelection(int direction);
    void DeleteSelection();
    int DeleteElement(CPageElement* element);
    void CopySelection();
    void Paste();
    void Undo();
    void Redo();
    void SelectNext();
    void SelectPrevious();
    CPageElement* SelectNextAtMenuPoint();
    int ReserveElementId(int id, int kind);
    // The layout commands of the main window on the selection.
    void AlignLeft();
    void AlignRight();
    void AlignTop();
    void AlignBottom();
    void DistributeHorizontally();
    void DistributeVertically();
    void CenterHorizontally();
    void CenterVertically();
    void MakeSameSize();
    void MakeSameWidth();
    void MakeSameHeight();
    void RefreshAllElements();
    // Whether an element of the page, or a pop-up child of one, names the
    // font (exact, case-sensitive); false for an empty name.
    bool IsFontUsed(const QString& name) const;
    // Gives every element (and pop-up child) that names the old font the
    // new one; with a window, each changed element is shown in the
    // properties pane and the page is drawn again. The number changed.
    int ReplaceFontName(const QString& oldName, const QString& newName);
    void ApplyElementDefaults();

    // Painting: the page at module resolution; of the part in `clip`
    // (canvas pixels) only what changed since the last paint is drawn
    // again: what was invalidated, the elements whose fields changed, the
    // whole page when its background or a picture file changed. The canvas
    // stretches the picture to its size. False (and nothing drawn) while
    // bulk changes hold painting back.
    bool PaintPage(const CRect& clip);
    // While the page paint draws its elements, whose handles it draws over
    // all of them afterwards.
    bool TrackersDrawnAfter() const { return m_trackersDrawnAfter; }
    const QImage& PageImage() const { return m_pageImage; }
    // Frees the page picture (2.4 MB at 1024 x 600), and the decoded
    // background with it unless a page that keeps its picture shows it
    // too; the next paint composes the whole page again. The canvas drops
    // it when it is hidden, and only the pages painted last keep theirs
    // (kPagePicturesKept), those whose canvas other windows cover wholly
    // not even then.
    void DropPageImage();
    static constexpr int kPagePicturesKept = 4;
    // What the canvas shows of the part `exposed` (canvas pixels): the page
    // (PaintPage) stretched to the canvas, and over it the drag's feedback,
    // dotted rectangles that the next paint takes away. False (and nothing
    // drawn) while bulk changes hold painting back.
    bool PaintCanvas(QPainter& painter, const CRect& exposed);
    // The colour the canvas shows at a canvas point (the page composed
    // first when its picture was dropped).
    uint32_t ColourAt(CPoint point);

    // Mouse and keys of the canvas, in canvas pixels.
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    // The menu to show for a right press (submenu -1: none).
    CanvasMenu OnRButtonDown(UINT flags, CPoint point, CPoint screenPoint);
    // Escape cancels a drag; true when one was running.
    bool CancelDrag();
    bool IsDragging() const { return m_drag.kind != DragKind::None; }
    // Where the dragged band or rectangles are now, in canvas pixels.
    std::vector<CRect> DragFeedback() const;
    // The rubber band from the point: on its release it selects the
    // elements in it, or creates one with the current tool.
    void TrackRubberBand(CPoint point);
    // A drag that the element started: resize of handle `hit` (the
    // tracker rectangle in element client coordinates), ending in `done`
    // with whether it changed and the tracker rectangle.
    void BeginElementResize(CPageElement* element, int hit, CPoint point,
                            std::function<void(bool, CRect)> done, bool allowInvert = true);
    // A drag of the multi-selection from the point; `done` with whether it
    // moved. False (and `done` not called) when nothing is dragged there.
    bool BeginSelectionMove(CPoint point, std::function<void(bool)> done);
    // The page menu's commands (Properties, Paste, Page Functions, Set VP
    // Value).
    void OnCommand(UINT id);
    // The page's two dialogs, modal on this page: its functions, and its
    // initial VP values. What a dialog changed is one undo step.
    void OnPageFunctions();
    void OnSetVpValue();
    // The dialogs live with the windows, which install them; without them
    // the two commands do nothing.
    using PageDialog = std::function<void(CWorkArea&)>;
    static void SetPageDialogs(PageDialog pageFunctions, PageDialog vpValues);
    // Timer 0: clock elements are redrawn once a second.
    void OnTimer();
    void StartClockTimer();
    void StopClockTimer();

    // The keyboard tools (148, 149, 150) after a rubber band: asks whether
    // to paint the keyboard into the page's background picture, lays out
    // the keys over the band and, on Yes, writes the picture: back over the
    // page's picture file (through a new file put in its place), or, for a
    // page without one, imported as a new page picture "DP%04d-keyboard"
    // that becomes the page's background.
    void PlaceKeyboard(int tool);
    // The List tool after a rubber band: the "Create Table" dialog, then
    // the table over the band; with "Border && Background" the picture is
    // written as for a keyboard, named "List".
    void PlaceList();
    void SetListSettings(const ListGridSettings& settings) { m_listSettings = settings; }
    const ListGridSettings& GetListSettings() const { return m_listSettings; }

    // Zoom: the canvas becomes the page times the zoom.
    void SetZoom(float zoom);
    // The canvas width over the screen width, snapped to a quarter step
    // within 0.05.
    float GetZoomFactor() const;
    void PlaceElementWindows();

    CRect m_rectPage;
    CRect m_rectCanvas;
    fw::gfx::CRectTracker m_bandTracker;
    CMultiRectTracker m_multiTracker;
    CPageRepeal m_repeal;
    CPoint m_ptMenu; // screen point of the last element menu

    // Numbers of the page's VP values, one factory per type; memory only.
    CSequenceFactory m_int32VpIds;
    CSequenceFactory m_int64VpIds;
    CSequenceFactory m_stringVpIds;
    CPageVPManager m_vpManager;
    int m_bShowImage = 0;
    QString m_strPageName; // first 6 characters "PG%04d" or "GPG%03d", then any text
    QString m_strBkgImagePath; // derived when the window is attached
    QString m_strBkgImage;
    uint32_t m_bkgColor = 0xFFFFFF;
    uint32_t m_dwTime = 0; // auto-jump delay in seconds
    QString m_strTarget;
    CElementTable m_elementTable;
    int m_bIsTemplate = 0;
    // Watched by those that hold the page without owning it (the
    // properties pane).
    fw::CLifetime m_lifetime;

private:
    enum class DragKind { None, Band, Selection, Resize };
    struct DragState {
        DragKind kind = DragKind::None;
        CPoint start;
        CPoint current;
        CPageElement* element = nullptr;
        int hit = -1;
        CRect startTracker;
        CRect tracker;
        std::function<void(bool)> moved;
        std::function<void(bool, CRect)> resized;
        bool allowInvert = true;
        bool restartClock = false; // a band of the empty canvas
    };
    void endBand(const CRect& band);
    // The canvas area the drag's feedback covers, with a margin of 2.
    QRect feedbackArea() const;
    // Has the canvas show the area again, the page picture left as it is.
    void invalidateFeedback(const QRect& area);
    // The picture a generator paints into: the page's picture file, or a
    // new screen-size picture of the background colour; null when the
    // page's picture file cannot be read.
    QImage generatorPicture(bool& fromFile) const;
    // Stores what a generator painted (see PlaceKeyboard).
    void storeGeneratorPicture(const QImage& picture, bool fromFile, const QString& title);
    void finishDrag(CPoint point, bool cancel);
    void runPageDialog(const PageDialog& dialog);

    // The page rectangle under a canvas rectangle, with a margin for the
    // rounding of the zoom.
    CRect pageRectOfView(const CRect& view) const;
    // Adds a page rectangle (clipped to the page) to m_dirty.
    void addDirty(const QRect& page);
    // Has the canvas paint a part of itself again, unless it was told of
    // that part since its last paint.
    void tellCanvas(const QRect& view);
    // Adds to m_dirty what changed since the last paint; what lies outside
    // `painting` (page pixels) is invalidated on the window too.
    // With `whole` (the paint draws all of the page), no element's state
    // is compared here: the paint takes each one's as it comes to it.
    void collectChanges(const QRect& painting, bool whole);
    // UpdateSelection for those of the elements that are selected or have
    // pop-up children.
    template <typename Elements>
    void updateSelection(const Elements& elements);
    // Takes the states of the elements the page picture shows over to the
    // element list as it is now, when elements were only added or removed:
    // `found` grows by where removed ones were. False when the elements
    // that stayed were restacked.
    bool reconcileElements(QRect& found);
    // The keyboard previews that a selected key shows, drawn over the page.
    void paintKeyboardPreviews(fw::gfx::CDC& dc, const CRect& pageArea);

    CCanvasWindow* m_pWnd = nullptr;
    std::vector<CPageElement*> m_windows;
    QImage m_pageImage;
    // What the page picture does not show yet, in page pixels.
    QRegion m_dirty;
    // What the canvas was asked to paint since its last paint, in canvas
    // pixels.
    QRegion m_toldCanvas;
    bool m_trackersDrawnAfter = false;
    // This page's picture is the one painted last: the oldest kept picture
    // beyond kPagePicturesKept is dropped, and those of pages covered
    // wholly.
    void keepPageImage();
    // The page and its elements as the page picture shows them.
    struct PaintedPage {
        uint32_t bkgColor = 0;
        int showImage = 0;
        QString bkgImagePath;
        std::vector<CPageElement*> elements;
        std::vector<ElementDrawState> states;
    } m_painted;
    DragState m_drag;
    ListGridSettings m_listSettings;
};

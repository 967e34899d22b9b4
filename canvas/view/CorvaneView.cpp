/*
 * Hosts the page canvas in a scroll area, owns the page's document, and turns keys into edits,
 * tool choices and main window commands. The order of calls is that of OpenPageDocumentFile: read
 * the document, build the view around it, then run OnInitialUpdate, which attaches the work area
 * to the canvas. Until that has run, MakeCurrentPage and OnSetFocus do nothing. Focus on the view
 * or its canvas makes the page current and sets the application's selection flags from it.
 */
#include "canvas/view/CorvaneView.h"

#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "page/CPageServices.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

CProjectManager& project() { return theApp.m_projectManager; }

// The margin around the canvas in the scrollable content.
constexpr int kCanvasMargin = 5;

// Without a main window link the request is dropped, as it is in runCommand.
void selectTool(int type)
{
    if (CMainWindowLink* link = theApp.GetMainWindowLink())
        link->SelectToolByType(type);
}

void runCommand(UINT id)
{
    if (CMainWindowLink* link = theApp.GetMainWindowLink())
        link->RunCommand(id);
}

} // namespace

CorvaneView::CorvaneView(std::unique_ptr<CorvaneDoc> document, QWidget* parent)
    : QScrollArea(parent), m_document(std::move(document)), m_container(new QWidget), m_canvas(nullptr)
{
    setObjectName(QStringLiteral("PageView"));
    setAlignment(Qt::AlignCenter);
    // The content keeps the size that PlaceCanvas gives it and does not stretch with the window.
    setWidgetResizable(false);
    setFocusPolicy(Qt::StrongFocus);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(155, 155, 155));
    viewport()->setPalette(grey);
    viewport()->setAutoFillBackground(true);
    m_container->setPalette(grey);
    m_container->setAutoFillBackground(true);
    m_canvas = new CWorkAreaWnd(this, m_container);
    setWidget(m_container);
    const CPageServices& services = PageServices();
    PlaceCanvas(QSize(services.ScreenWidth(), services.ScreenHeight()));
    if (m_document)
        m_document->SetView(this);
}

CorvaneView::~CorvaneView()
{
    // The area lets go of the canvas and the document of the view before the document is
    // destroyed. The canvas is a child widget that Qt deletes only after this body, so it has to
    // forget the view first and can no longer reach the document.
    if (m_document) {
        m_document->m_area.DetachView();
        m_document->SetView(nullptr);
    }
    m_canvas->Forget();
    m_document.reset();
}

void CorvaneView::OnInitialUpdate()
{
    if (!m_document)
        return;
    m_document->m_area.AttachToView(m_canvas);
    m_document->SavePage();
    m_bInitialized = 1;
}

void CorvaneView::PlaceCanvas(const QSize& canvas)
{
    // The margin counts on both sides: a canvas of 800 by 480 makes content of 810 by 490.
    m_container->resize(canvas + QSize(2 * kCanvasMargin, 2 * kCanvasMargin));
    m_canvas->setGeometry(kCanvasMargin, kCanvasMargin, canvas.width(), canvas.height());
}

void CorvaneView::UpdateFrameTitle()
{
    const QString title = m_document ? m_document->GetTitle() : QString();
    setWindowTitle(title);
    if (QWidget* frame = parentWidget())
        frame->setWindowTitle(title);
}

void CorvaneView::CloseFrame()
{
    // Inside an MDI window the frame itself is closed; closing only the view would leave the frame
    // standing.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

bool CorvaneView::MakeCurrentPage()
{
    if (!m_document || !m_bInitialized)
        return false;
    project().g_CurrentWorkArea = &m_document->m_area;
    return true;
}

fw::CCmdTarget* CorvaneView::GetDocumentTarget() { return m_document.get(); }

// False asks for the window to stay, because the page could not be written; a view without a
// document may always close.
bool CorvaneView::PreCloseFrame()
{
    return !m_document || m_document->PreCloseFrame();
}

void CorvaneView::OnSetFocus()
{
    if (!m_document || !m_bInitialized)
        return;
    CWorkArea* area = &m_document->m_area;
    const int kind = theApp.GetPropertiesKind();
    // The page's properties are shown when nothing is shown yet or when another page is.
    // Properties of an element stay, so focus alone does not take them away.
    if (!theApp.GetPropertiesElement() || kind == 0 ||
        (kind == kTypePage && reinterpret_cast<CWorkArea*>(theApp.GetPropertiesElement()) != area))
        theApp.ShowPageProperties(area);
    project().g_CurrentWorkArea = area;
    // The flags may still describe another page, so both are cleared and set anew: one selected
    // element sets the single flag, two or more the multiple flag, none neither.
    theApp.m_bMultiSelection = 0;
    theApp.m_bSingleSelection = 0;
    const int n = area->m_elementTable.GetSelectedCount();
    if (n > 1)
        theApp.m_bMultiSelection = 1;
    else if (n == 1)
        theApp.m_bSingleSelection = 1;
}

void CorvaneView::focusInEvent(QFocusEvent* event)
{
    QScrollArea::focusInEvent(event);
    OnSetFocus();
}

void CorvaneView::keyPressEvent(QKeyEvent* event)
{
    if (!PreTranslateKey(event))
        QScrollArea::keyPressEvent(event);
}

void CorvaneView::mousePressEvent(QMouseEvent* event)
{
    // A click beside the page canvas shows the page and deselects.
    if (m_document) {
        theApp.ShowPageProperties(&m_document->m_area);
        m_document->m_area.DeselectAllExcept(nullptr);
    }
    QScrollArea::mousePressEvent(event);
}

// True means the key is used up; on false the caller hands it to its Qt base class. Without a
// document all keys count as used up.
bool CorvaneView::PreTranslateKey(QKeyEvent* key)
{
    if (!m_document)
        return true;
    CWorkArea& area = m_document->m_area;
    const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
    const int k = key->key();
    bool taken = false;
    if (ctrl) {
        // With Ctrl a key counts as taken unless the default case says otherwise, so Ctrl+Shift+S
        // is swallowed without saving.
        taken = true;
        switch (k) {
        case Qt::Key_A: area.SelectAll(); break;
        case Qt::Key_B: selectTool(kTypeBitmap); break;
        case Qt::Key_C: area.CopySelection(); break;
        case Qt::Key_G: selectTool(kTypeGraph); break;
        case Qt::Key_I: selectTool(kTypeNumberVariable); break;
        case Qt::Key_K: selectTool(kTypeTouchKey); break;
        case Qt::Key_N: runCommand(32791); break;
        case Qt::Key_O: runCommand(32792); break;
        case Qt::Key_P: selectTool(kTypeProgressBar); break;
        case Qt::Key_R: selectTool(kTypeRealTimeClock); break;
        case Qt::Key_S:
            if (!shift)
                theApp.SaveProject();
            break;
        case Qt::Key_T: selectTool(kTypeStringVariable); break;
        case Qt::Key_V: area.Paste(); break;
        case Qt::Key_Y: area.Redo(); break;
        case Qt::Key_Z: area.Undo(); break;
        default: taken = false; break;
        }
        // Shift adds a second step and does not replace the first: Ctrl+Shift+T asks for
        // kTypeStringVariable and then kTypeStaticString, and Ctrl+Shift+A selects all elements
        // before it asks for the animation tool.
        if (shift) {
            // These follow the row above for the same letter.
            if (k == Qt::Key_T)
                selectTool(kTypeStaticString);
            else if (k == Qt::Key_I)
                selectTool(kTypeStaticIcon);
            else if (k == Qt::Key_A)
                selectTool(kTypeAnimation);
        }
        // Returns early so that Ctrl+Tab does not reach the Tab handling below, which would step
        // through the elements.
        if (k == Qt::Key_Tab || k == Qt::Key_Backtab)
            return false;
    } else {
        switch (k) {
        // NudgeSelection takes 1 for left, 2 for right, 3 for up and 4 for down. The modification
        // is noted first, whether or not anything is selected.
        case Qt::Key_Left: NoteProjectModified(); area.NudgeSelection(1); taken = true; break;
        case Qt::Key_Up: NoteProjectModified(); area.NudgeSelection(3); taken = true; break;
        case Qt::Key_Right: NoteProjectModified(); area.NudgeSelection(2); taken = true; break;
        case Qt::Key_Down: NoteProjectModified(); area.NudgeSelection(4); taken = true; break;
        case Qt::Key_Delete: NoteProjectModified(); area.DeleteSelection(); taken = true; break;
        default: break;
        }
    }
    // Outside the Ctrl branches, so that Escape also works while Ctrl is held; tool 0 means no
    // creation tool.
    if (k == Qt::Key_Escape) {
        area.CancelDrag();
        selectTool(0);
        taken = true;
    }
    // Qt can report Shift+Tab as Key_Backtab, so either form steps backwards.
    if ((k == Qt::Key_Tab || k == Qt::Key_Backtab) && project().g_CurrentWorkArea) {
        if (shift || k == Qt::Key_Backtab)
            area.SelectPrevious();
        else
            area.SelectNext();
        taken = true;
    }
    return taken;
}

// Returns null, with the reason in `error`, when the page cannot be read; the document is then
// freed here and no view is made.
CorvaneView* OpenPageDocumentFile(const QString& path, QString* error)
{
    auto document = std::make_unique<CorvaneDoc>();
    if (!document->OnOpenDocument(path, error))
        return nullptr;
    // Taken before the move, which leaves `document` empty; from then on the view owns the
    // document.
    CorvaneDoc* doc = document.get();
    auto* view = new CorvaneView(std::move(document));
    view->OnInitialUpdate();
    view->MakeCurrentPage();
    if (CMainWindowLink* link = theApp.GetMainWindowLink())
        link->OpenPageWindow(doc);
    view->UpdateFrameTitle();
    return view;
}

// Documents without a view are passed over, and among equal titles the first in the list is
// returned.
CorvaneView* FindPageView(const QString& title)
{
    for (CPageDocumentLink* d : theApp.GetPageDocuments())
        if (auto* doc = dynamic_cast<CorvaneDoc*>(d); doc && doc->View() && doc->GetTitle() == title)
            return doc->View();
    return nullptr;
}

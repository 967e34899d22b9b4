#include "app/CChildFrame.h"

#include "app/CMainFrame.h"
#include "app/core/CCorvaneApp.h"

#include <QCloseEvent>
#include <QPointer>

CChildFrame::CChildFrame(QWidget* view, QSize screenSize, CMainFrame* mainFrame) : m_pMainFrame(mainFrame)
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (view)
        setWidget(view);
    resize(FrameSizeFor(screenSize));
}

QSize CChildFrame::FrameSizeFor(QSize screenSize) { return screenSize + QSize(50, 60); }

void CChildFrame::OnChildActivate() { refreshMainFrame(); }

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // The properties pane shows nothing once the page has gone; the page
    // is written without a question, and a page that could not be written
    // keeps its window and its changes.
    theApp.ShowElementProperties(0, nullptr);
    if (auto* view = dynamic_cast<CPageViewLink*>(widget()); view && !view->PreCloseFrame()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

void CChildFrame::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    if (isMinimized())
        return;
    auto* view = dynamic_cast<CPageViewLink*>(widget());
    if (view && view->MakeCurrentPage())
        refreshMainFrame();
}

void CChildFrame::refreshMainFrame()
{
    if (!m_pMainFrame)
        return;
    m_pMainFrame->RefreshZoomDisplay();
    m_pMainFrame->ReapplyElementFilter();
}

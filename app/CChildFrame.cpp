#include "app/CChildFrame.h"

#include "app/CMainFrame.h"
#include "app/core/CCorvaneApp.h"

#include <QCloseEvent>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QStyle>

namespace {

// Every page window makes its own copies of the same few title-bar
// pictures (its menu's and its own), some 35 KB a window; with hundreds of
// pages open the windows share one set instead, made by the first.
template <class Make> QIcon sharedIcon(const QString& key, Make make)
{
    static QHash<QString, QIcon> shared;
    auto it = shared.find(key);
    if (it == shared.end())
        it = shared.insert(key, make());
    return *it;
}

void shareTitleBarIcons(QMdiSubWindow* frame)
{
    QStyle* style = frame->style();
    const QString prefix = style->name() + QLatin1Char('\n');
    // The title bar shows the window's icon, or this picture while it has
    // none of its own.
    frame->setWindowIcon(sharedIcon(
        prefix, [&] { return style->standardIcon(QStyle::SP_TitleBarMenuButton, nullptr, frame); }));
    if (QMenu* menu = frame->systemMenu())
        for (QAction* action : menu->actions())
            if (!action->icon().isNull())
                action->setIcon(sharedIcon(prefix + action->text(), [&] { return action->icon(); }));
}

} // namespace

CChildFrame::CChildFrame(QWidget* view, QSize screenSize, CMainFrame* mainFrame) : m_pMainFrame(mainFrame)
{
    setAttribute(Qt::WA_DeleteOnClose);
    shareTitleBarIcons(this);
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

/*
 * Ties a page's work area to its page file, its title and its window; a document is registered
 * with the application from construction until PreCloseFrame succeeds or it is destroyed.
 */
#include "canvas/view/CorvaneDoc.h"

#include "canvas/PageFile.h"
#include "canvas/view/CorvaneView.h"

#include <QDir>
#include <QMdiSubWindow>

namespace {

CProjectManager& project() { return theApp.m_projectManager; }

} // namespace

CorvaneDoc::CorvaneDoc() { theApp.AddPageDocument(this); }

CorvaneDoc::~CorvaneDoc() { theApp.RemovePageDocument(this); }

bool CorvaneDoc::OnOpenDocument(const QString& path, QString* error)
{
    if (!LoadPageFile(path, project().m_config.m_nProjectVersion, m_area, error))
        return false;
    SetTitle();
    return true;
}

void CorvaneDoc::SetTitle(const QString&)
{
    // Both name forms have six characters, such as PG0012 and GPG003, and the prefix decides which
    // table is asked.
    const QString key = m_area.m_strPageName.left(6);
    m_strTitle = key.startsWith(QLatin1String("GPG")) ? project().GetGlobalPageName(key) : project().GetPageName(key);
    if (m_pView)
        m_pView->UpdateFrameTitle();
}

bool CorvaneDoc::SavePage() { return CPageDocumentLink::SavePage(); }

void CorvaneDoc::CloseDocument()
{
    if (m_pView)
        m_pView->CloseFrame();
}

void CorvaneDoc::DiscardDocument()
{
    // PreCloseFrame reads this flag, so it is cleared before the close starts.
    m_bSaveOnClose = false;
    CloseDocument();
}

bool CorvaneDoc::PreCloseFrame()
{
    // A failed save returns before anything is changed, so the page stays registered and current.
    if (m_bSaveOnClose && !SavePage())
        return false;
    // The window goes later; the page is no open page from now on.
    theApp.RemovePageDocument(this);
    // Another page that is current stays so.
    if (project().g_CurrentWorkArea == &m_area)
        project().g_CurrentWorkArea = nullptr;
    theApp.m_bMultiSelection = 0;
    theApp.m_bSingleSelection = 0;
    return true;
}

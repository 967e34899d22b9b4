/*
 * Holds a page's stored state: sets it to the defaults of a new page, passes it through an
 * archive, exchanges it with another work area and replaces references the project cannot resolve.
 * Undo records point into the element table, so resetting, swapping and destroying a page empty
 * the history before the elements go or move.
 */
#include "canvas/CWorkArea.h"

#include "page/CPageServices.h"
#include "fw/text/StrToL.h"

VQ_IMPLEMENT_SERIAL(CWorkArea, 0)

CWorkArea::CWorkArea() { ResetPage(); }

// The element windows go before the elements, the history (whose records
// point at them) before the element table.
CWorkArea::~CWorkArea()
{
    // Also takes this page off the shared list of kept page pictures, which would otherwise hold a
    // dangling pointer.
    DetachView();
    // Members are destroyed in reverse order of declaration, so the element table would go before
    // the history without this call.
    m_repeal.Clear();
}

void CWorkArea::ResetPage()
{
    m_strPageName.clear();
    m_bShowImage = 0;
    m_bkgColor = 0xFFFFFF;
    m_strBkgImage = QStringLiteral("None");
    m_dwTime = 0;
    m_strTarget = QStringLiteral("None");
    // The history goes first: its records point at the elements.
    m_repeal.Clear();
    m_elementTable.Clear();
    m_vpManager.Reset();
    m_bIsTemplate = 0;
}

void CWorkArea::Serialize(CArchive& ar)
{
    // The order of these calls is the page file's layout. The picture's path is not stored;
    // SetBackgroundImage derives it from the name.
    ar.Exchange(m_strPageName);
    ar.Exchange(m_bShowImage);
    ar.Exchange(m_bkgColor);
    ar.Exchange(m_strBkgImage);
    ar.Exchange(m_dwTime);
    ar.Exchange(m_strTarget);
    ar.Exchange(m_bIsTemplate);
    m_elementTable.Serialize(ar);
    m_vpManager.Serialize(ar);
}

// The window, the canvas rectangles and the painted picture stay with their own work area.
void CWorkArea::Swap(CWorkArea& other)
{
    m_repeal.Clear();
    other.m_repeal.Clear();
    std::swap(m_int32VpIds, other.m_int32VpIds);
    std::swap(m_int64VpIds, other.m_int64VpIds);
    std::swap(m_stringVpIds, other.m_stringVpIds);
    m_vpManager.Swap(other.m_vpManager);
    std::swap(m_bShowImage, other.m_bShowImage);
    m_strPageName.swap(other.m_strPageName);
    m_strBkgImagePath.swap(other.m_strBkgImagePath);
    m_strBkgImage.swap(other.m_strBkgImage);
    std::swap(m_bkgColor, other.m_bkgColor);
    std::swap(m_dwTime, other.m_dwTime);
    m_strTarget.swap(other.m_strTarget);
    m_elementTable.Swap(other.m_elementTable);
    std::swap(m_bIsTemplate, other.m_bIsTemplate);
}

// "PG0012-Main" yields "0012", hence 12.
int CWorkArea::GetPageNumber() const
{
    // The last four of the first six characters; a global page's "G001"
    // reads as 0.
    return StrToL(QStringView(m_strPageName).mid(2, 4), 10);
}

void CWorkArea::DropMissingReferences()
{
    const CPageServices& project = PageServices();
    if (m_strBkgImage != QLatin1String("None") && project.GetBkgImageFileName(m_strBkgImage).isEmpty())
        m_strBkgImage = QStringLiteral("None");
    // With a delay of 0 a missing target keeps its name.
    if (m_dwTime != 0 && m_strTarget != QLatin1String("None") && project.GetPageId(m_strTarget) < 0)
        m_strTarget = QStringLiteral("None");
    m_elementTable.ValidateAllReferences();
    m_elementTable.ValidatePageFunctions();
}

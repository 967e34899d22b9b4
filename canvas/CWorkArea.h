#pragma once
// The page's own settings and contents, as its page file stores them: name,
// background, auto jump, template flag, the element table and the initial
// VP values. This is the model of the page canvas; the canvas window is
// made elsewhere and works on it.
#include "canvas/CElementTable.h"
#include "canvas/CPageVPManager.h"
#include "project/CSequenceFactory.h"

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
};

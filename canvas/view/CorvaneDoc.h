#pragma once
// One open page: the page document, which holds the page's work area, reads
// it from its page file and writes it back, also when its window closes.
#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "fw/ui/CommandRouting.h"

class CorvaneView;

class CorvaneDoc : public CPageDocumentLink, public fw::CCmdTarget {
public:
    CorvaneDoc();
    ~CorvaneDoc() override;
    CorvaneDoc(const CorvaneDoc&) = delete;
    CorvaneDoc& operator=(const CorvaneDoc&) = delete;

    // Reads the page file; false (with why in `error`) when it cannot.
    bool OnOpenDocument(const QString& path, QString* error = nullptr);
    // The title is the page's display text from its pages table, looked
    // up by the first six characters of the page name.
    void SetTitle(const QString& ignored = QString()) override;
    QString GetTitle() const override { return m_strTitle; }
    CWorkArea* GetWorkArea() override { return &m_area; }
    void ApplyElementDefaults() override { m_area.ApplyElementDefaults(); }
    bool HasView() const override { return m_pView != nullptr; }
    // Into the page file named by the title's first six characters, through
    // the project's page save (which makes a missing pages folder); false,
    // after a line naming the file and why, when it could not be written.
    bool SavePage() override;
    void CloseDocument() override;
    void DiscardDocument() override;
    // The window is closing: the page is written without a question, and
    // the current page and the selection flags are cleared. False, and
    // the window stays with the page's changes, when the page could not
    // be written.
    bool PreCloseFrame();

    CorvaneView* View() const { return m_pView; }
    void SetView(CorvaneView* view) { m_pView = view; }

    CWorkArea m_area;

private:
    QString m_strTitle;
    CorvaneView* m_pView = nullptr;
    bool m_bSaveOnClose = true;
};

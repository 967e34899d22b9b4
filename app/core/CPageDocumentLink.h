#pragma once
// A page document as the project's page look-up, its page saves and the
// language switch see it, and the list of the open ones. The application
// object owns the list (documents add themselves when they open and remove
// themselves when they close) and installs it; without it, no page is open.
#include <QString>

#include <vector>

class CWorkArea;

class CPageDocumentLink {
public:
    virtual ~CPageDocumentLink() = default;
    virtual QString GetTitle() const = 0;
    virtual CWorkArea* GetWorkArea() = 0;
    // The page's elements take their per-kind default texts again in the
    // language in force, and the page repaints.
    virtual void ApplyElementDefaults() = 0;
    virtual void SetTitle(const QString& title) { (void)title; }
    // A document without a view is passed over by the project's page saves.
    virtual bool HasView() const { return true; }
    // Stores the page into its page file: CProjectManager::SavePageDocument
    // of the program's project.
    virtual bool SavePage();
    // Destroys the document's window without asking the user.
    virtual void CloseDocument() {}
    // The same, and the page is not written on the way: its changes go
    // with it (a page being deleted, a project closed unsaved).
    virtual void DiscardDocument() { CloseDocument(); }
};

using PageDocumentList = std::vector<CPageDocumentLink*>;

// The open page documents, in the order they opened.
const PageDocumentList& OpenPageDocuments();
// Installs the list that outlives its use; nullptr: no page is open.
void SetOpenPageDocuments(const PageDocumentList* documents);
// The work area of the first open page whose title's first six characters
// equal the name's (case-sensitive), or null.
CWorkArea* FindPageWorkArea(const QString& pageName);
// The same look-up in `documents`.
CWorkArea* FindPageWorkArea(const PageDocumentList& documents, const QString& pageName);

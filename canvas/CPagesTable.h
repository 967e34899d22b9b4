#pragma once
// One of the project's two page tables (pages, global pages): the page
// numbers, one entry per page with its key ("PG%04d" or "GPG%03d", also the
// name of its page file) and its display text, and the page files that
// go with the entries. A global page keeps the range of pages it covers in
// its entry's two values.
#include "fw/archive/CArchive.h"
#include "project/CSequenceFactory.h"
#include "resources/CTable.h"

class CPagesTable : public CObject {
    VQ_DECLARE_SERIAL(CPagesTable)
public:
    // Numbers the tables hand out for pages.
    static constexpr int kHighestPageId = 999;
    // The key of page `id`, "PG%04d": the first six characters of its
    // name and the name of its page file.
    static QString PageKey(int id);
    // The key of global page `id`, "GPG%03d", and its display text for a
    // range, "GPG%03d(first,last)".
    static QString GlobalPageKey(int id);
    static QString GlobalPageText(int id, int first, int last);
    // Gives the global page `entry` the range first..last: its two values,
    // and the display text of the new range followed by what followed the
    // old range in the old text.
    static void SetGlobalPageRange(CUnit& entry, int first, int last);

    CPagesTable();
    ~CPagesTable() override;
    CPagesTable(const CPagesTable&) = delete;
    CPagesTable& operator=(const CPagesTable&) = delete;

    void Reset();
    // A new page "PG%04d"; its number, or -1.
    int AddPage();
    // A new global page "GPG%03d(first,last)"; its number, or -1.
    int AddGlobalPage(QString& displayText, int first, int last);
    // An entry for a number the caller has reserved: "PG%04d-<title>".
    int AddPageWithId(int id, const QString& title);
    void ReservePageId(int id);
    // The number the next page would get, taken by neither keyboard page.
    int PeekNextPageId();
    int GetLastPageId() const;
    int GetPageId(const QString& name) const;
    // The display text of the entry whose key agrees with `key`.
    QString GetPageTitle(const QString& key) const;
    int SetPageTitle(const QString& name, const QString& text);
    // Remove an entry and its page file; 1 done, 0 when there is no entry.
    int DeletePage(const QString& name);
    int DeleteGlobalPage(const QString& name);
    int DeletePageById(int id);
    // Removes the entry of a page whose file is gone and gives its number
    // back, touching no file; 1 done, 0 when there is no entry.
    int ForgetPage(const QString& name);
    // A new page (global page) from a copy of a page file; its number or
    // -1. CopyGlobalPage gives the new display text back through `path`.
    int CopyPage(const QString& path, QString* error = nullptr);
    int CopyGlobalPage(QString& path, QString* error = nullptr);
    // Gives a page another number; 1 done, 0 refused.
    int ChangePageId(int oldId, int newId);

    const CTable& GetPages() const { return m_pages; }
    CTable& GetPages() { return m_pages; }
    const CSequenceFactory& GetPageIds() const { return m_pageIds; }

    void Serialize(CArchive& ar) override;

private:
    int deleteEntry(CUnit* entry, const QString& folder);
    // The number of a page copied from `source` into `folder`, or -1.
    int takeCopyNumber(const QString& source, const QString& folder);
    // Reads a page file, renames it, drops what the project lacks and stores
    // it as `target`.
    bool copyPageFile(const QString& source, const QString& target, const QString& pageName, QString* error);

    CSequenceFactory m_pageIds;
    CTable m_pages;
    CSequenceFactory m_spareIds; // never used, kept for the project file
    CTable m_sparePages;         // never filled, kept for the project file
};

// An empty record that older project files may hold.
class CPageTemplate : public CObject {
    VQ_DECLARE_SERIAL(CPageTemplate)
};

/*
 * Publishes a list owned elsewhere through an atomic pointer and searches it by page name. Readers
 * without an installed list get a static empty one, so loops need no null test.
 */
#include "app/core/CPageDocumentLink.h"

#include <atomic>

namespace {

std::atomic<const PageDocumentList*> g_documents{nullptr};

} // namespace

const PageDocumentList& OpenPageDocuments()
{
    static const PageDocumentList none;
    const PageDocumentList* documents = g_documents.load();
    return documents ? *documents : none;
}

void SetOpenPageDocuments(const PageDocumentList* documents) { g_documents.store(documents); }

CWorkArea* FindPageWorkArea(const QString& pageName) { return FindPageWorkArea(OpenPageDocuments(), pageName); }

CWorkArea* FindPageWorkArea(const PageDocumentList& documents, const QString& pageName)
{
    // A shorter name is kept whole, so "ab" matches only the title "ab".
    const QString key = pageName.left(6);
    for (CPageDocumentLink* d : documents) {
        if (d->GetTitle().left(6) == key)
            return d->GetWorkArea();
    }
    return nullptr;
}

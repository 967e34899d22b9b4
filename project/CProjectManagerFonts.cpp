// The fonts the project's pages name: whether a font is in use, and the
// rewriting of its name when a font slot takes another font. Both walk the
// pages table and the global pages table; an open page is handled through
// its work area, a closed one through its page file.
#include "project/CProjectManager.h"

#include "app/core/CPageDocumentLink.h"
#include "app/core/OutputSink.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FileGroup.h"
#include "fw/files/FolderListing.h"
#include "fw/text/CodePage.h"
#include "project/ProjectTexts.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

// The forms a font name takes in a page file: every text is written as
// UTF-16LE, and an older page may hold single-byte texts. A page file that
// holds neither form names no font of that name, so it need not be read
// as a page.
struct NameForms {
    explicit NameForms(const QString& name)
        : utf16(fw::ToUtf16Le(name))
    {
        bool lossless = false;
        const QByteArray single = fw::EncodeCodePage(name, fw::kAnsiCodePage, &lossless);
        if (lossless)
            singleByte = single;
    }
    bool MayBeIn(const QByteArray& bytes) const
    {
        return bytes.contains(utf16) || (!singleByte.isEmpty() && bytes.contains(singleByte));
    }
    QByteArray utf16;
    QByteArray singleByte;
};

// The page file of an entry: its bytes, false when there is none. The
// name as the table holds it is tried first; a project from a file system
// that ignores case may hold it in another case.
bool readPageFile(const QString& folder, const QString& name, QString* path, QByteArray* bytes, QString* error)
{
    *path = folder + name;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString resolved = fw::ResolvePath(folder, name);
        if (!QFileInfo(resolved).isFile())
            return false;
        *path = resolved;
        file.setFileName(resolved);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = FailureReasonText(fw::ReadFailureReason(resolved));
            return true;
        }
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        *error = FailureReasonText(fw::ReadFailureReason(*path));
    return true;
}

// A closed page that may name a font of `forms`, read into `area`: Skip
// when there is no file or the file cannot hold the name, Loaded, or
// Unreadable (with the reason in `why`).
enum class ClosedPage { Skip, Loaded, Unreadable };
ClosedPage loadClosedPage(const QString& folder, const QString& name, const NameForms& forms, uint32_t version,
                          std::optional<CWorkArea>& area, QString* path, QString* why)
{
    QByteArray bytes;
    if (!readPageFile(folder, name, path, &bytes, why))
        return ClosedPage::Skip;
    if (why->isEmpty() && !forms.MayBeIn(bytes))
        return ClosedPage::Skip;
    area.emplace();
    if (why->isEmpty() && LoadPageBytes(bytes, version, *area, why))
        return ClosedPage::Loaded;
    return ClosedPage::Unreadable;
}

// Each entry of the pages table, then of the global pages table, with the
// folder of its table.
template <typename Visit>
void forEachPageFile(CProjectManager& p, Visit&& visit)
{
    const struct {
        const CPagesTable* table;
        QString folder;
    } tables[] = {{&p.m_pageTable, p.GetPagesDir()}, {&p.m_globalPageTable, p.GetGlobalPagesDir()}};
    for (const auto& t : tables)
        for (const CUnit* entry : t.table->GetPages().GetList())
            visit(*entry, t.folder);
}

} // namespace

CProjectManager::FontUse CProjectManager::FontUsedInPages(const QString& name, QString* page, QString* error)
{
    if (name.isEmpty())
        return FontUse::Unused;
    const NameForms forms(name);
    const uint32_t version = m_config.m_nProjectVersion;
    FontUse use = FontUse::Unused;
    forEachPageFile(*this, [&](const CUnit& entry, const QString& folder) {
        if (use != FontUse::Unused)
            return;
        if (CWorkArea* open = FindPageWorkArea(entry.GetFileName())) {
            if (open->IsFontUsed(name))
                use = FontUse::Used;
            return;
        }
        QString path, why;
        std::optional<CWorkArea> area;
        switch (loadClosedPage(folder, entry.GetFileName(), forms, version, area, &path, &why)) {
        case ClosedPage::Skip: return;
        case ClosedPage::Loaded:
            if (area->IsFontUsed(name))
                use = FontUse::Used;
            return;
        case ClosedPage::Unreadable: break;
        }
        // A page that cannot be read may use the font.
        use = FontUse::Unreadable;
        if (page)
            *page = SavedPath(path);
        if (error)
            *error = why;
    });
    return use;
}

bool CProjectManager::RenameFontInPages(const QString& oldName, const QString& newName, QStringList* failedPages)
{
    if (oldName.isEmpty() || oldName == newName)
        return true;
    const NameForms forms(oldName);
    const uint32_t version = m_config.m_nProjectVersion;
    bool ok = true;
    const auto failed = [&](const QString& path, const QString& why) {
        ok = false;
        const QString shown = SavedPath(path);
        if (failedPages)
            failedPages->append(shown);
        PrintOutput(GetProjectText(ProjectText::FontNotRenamedInPage, {shown, oldName, why}));
    };
    // Every closed page that changes is one file of a group, which takes
    // its place as a whole (a kill leaves all pages renamed or none, and
    // taking the working copy back finishes or undoes it); open pages
    // follow once it is in place.
    fw::FileGroup group(GetProjectDir());
    QList<CWorkArea*> openPages;
    forEachPageFile(*this, [&](const CUnit& entry, const QString& folder) {
        if (CWorkArea* open = FindPageWorkArea(entry.GetFileName())) {
            // The open page writes its file when it closes.
            openPages.append(open);
            return;
        }
        QString path, why;
        std::optional<CWorkArea> area;
        const ClosedPage read = loadClosedPage(folder, entry.GetFileName(), forms, version, area, &path, &why);
        if (read == ClosedPage::Skip)
            return;
        if (read == ClosedPage::Loaded) {
            if (area->ReplaceFontName(oldName, newName) == 0)
                return;
            if (group.Write(path, StorePageBytes(*area, version), &why))
                return;
        }
        failed(path, why);
    });
    const QStringList staged = group.Targets();
    QString why;
    if (!group.Commit(&why)) {
        for (const QString& path : staged)
            failed(path, why);
        return false;
    }
    for (CWorkArea* open : openPages)
        open->ReplaceFontName(oldName, newName);
    return ok;
}

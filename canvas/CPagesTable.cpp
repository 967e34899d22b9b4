/*
 * Keeps the list of a project's pages in step with their numbers and their files on disk. A number
 * is drawn from m_pageIds first, the file is written or renamed next, and the entry is added or
 * changed last, so a failure on the way only has to give the number back. Ordinary and global
 * pages share one number sequence but have different keys and folders. An entry's file name is the
 * bare key, while its name is the displayed text, which starts with that key.
 */
#include "canvas/CPagesTable.h"

#include "fw/files/FolderListing.h"

#include "canvas/PageFile.h"
#include "page/CPageServices.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

VQ_IMPLEMENT_SERIAL(CPagesTable, 0)
VQ_IMPLEMENT_SERIAL(CPageTemplate, 0)

namespace {

// Page keys are six characters for every number up to 9999.
constexpr int kHighestKeyedId = 9999;

// The file name part of a path, after its last "\" or "/".
QString fileNameOf(const QString& path)
{
    // Without a separator both searches give -1, so the whole text is returned.
    const qsizetype slash = std::max(path.lastIndexOf('\\'), path.lastIndexOf('/'));
    return path.mid(slash + 1);
}

CUnit* newEntry(int id, const QString& fileName, const QString& name, int first = 0, int last = 0)
{
    auto* u = new CUnit;
    u->m_nId = id;
    u->m_strFileName = fileName;
    u->m_strName = name;
    u->m_nValue1 = first;
    u->m_nValue2 = last;
    return u;
}

} // namespace

// Pads to four digits: 7 gives "PG0007". From 10000 on the key grows to seven characters, and code
// that cuts keys at six would break.
QString CPagesTable::PageKey(int id) { return QStringLiteral("PG%1").arg(id, 4, 10, QLatin1Char('0')); }

// Pads to three digits: 7 gives "GPG007", also six characters, but only up to 999.
QString CPagesTable::GlobalPageKey(int id) { return QStringLiteral("GPG%1").arg(id, 3, 10, QLatin1Char('0')); }

QString CPagesTable::GlobalPageText(int id, int first, int last)
{
    return GlobalPageKey(id) + QStringLiteral("(%1,%2)").arg(first).arg(last);
}

void CPagesTable::SetGlobalPageRange(CUnit& entry, int first, int last)
{
    // What follows the old "GPG%03d(first,last)" is kept; a text that no
    // longer carries that prefix keeps what follows its first ")".
    const QString old = entry.GetName();
    // Built from the old values, so it must come before they are overwritten below. With a range
    // of 0 to 20, "GPG005(0,12)-Menu" becomes "GPG005(0,20)-Menu".
    const QString oldPrefix = GlobalPageText(entry.m_nId, entry.m_nValue1, entry.m_nValue2);
    QString rest;
    if (old.startsWith(oldPrefix)) {
        rest = old.mid(oldPrefix.size());
    } else {
        static const QRegularExpression prefix(QStringLiteral("^GPG\\d{3}\\(-?\\d+,-?\\d+\\)"));
        const QRegularExpressionMatch m = prefix.match(old);
        // If no range can be recognized, only the six characters of the key are replaced and the
        // rest of the text is kept.
        rest = m.hasMatch() ? old.mid(m.capturedLength()) : old.mid(6);
    }
    entry.m_nValue1 = first;
    entry.m_nValue2 = last;
    entry.SetName(GlobalPageText(entry.m_nId, first, last) + rest);
}

CPagesTable::CPagesTable() { Reset(); }

CPagesTable::~CPagesTable() = default;

void CPagesTable::Reset()
{
    m_pageIds.Reset();
    m_spareIds.Reset();
    m_pages.RemoveAll();
    m_sparePages.RemoveAll();
}

int CPagesTable::AddPage()
{
    // A number above the highest stays taken, as it always did.
    const int id = m_pageIds.ProduceSequenceID();
    if (id < 0 || id > kHighestPageId)
        return -1;
    m_pages.AddEntry(newEntry(id, PageKey(id), PageKey(id)));
    return id;
}

// The display text is set only when a number was found; on -1 the caller's string is unchanged.
int CPagesTable::AddGlobalPage(QString& displayText, int first, int last)
{
    const int id = m_pageIds.ProduceSequenceID();
    if (id < 0 || id > kHighestPageId)
        return -1;
    displayText = GlobalPageText(id, first, last);
    m_pages.AddEntry(newEntry(id, GlobalPageKey(id), displayText, first, last));
    return id;
}

// Does not touch the number factory, so the number has to be reserved separately, as ReservePageId
// does. An id of -1 is passed through and adds nothing.
int CPagesTable::AddPageWithId(int id, const QString& title)
{
    if (id == -1)
        return -1;
    m_pages.AddEntry(newEntry(id, PageKey(id), PageKey(id) + '-' + title));
    return id;
}

// Changes only the numbering; no entry is added.
void CPagesTable::ReservePageId(int id)
{
    m_pageIds.ReleaseID(id);
    m_pageIds.RaiseNext(id);
    m_pageIds.TakeReleased(id);
}

// Finds the next number by really drawing it and then giving it back, so nothing stays taken.
int CPagesTable::PeekNextPageId()
{
    const int a = m_pageIds.ProduceSequenceID();
    if (a < 0)
        return -1;
    int result = a;
    if (a == PageServices().KeyboardPageNumber(0) || a == PageServices().KeyboardPageNumber(1)) {
        // Drawn while the first number is still held, so that a different one comes out. If the
        // first is 5 and belongs to a keyboard page, and the second is 6, the result is 6 and both
        // are released.
        const int b = m_pageIds.ProduceSequenceID();
        if (b >= 0) {
            result = b;
            m_pageIds.ReleaseID(b);
        }
    }
    m_pageIds.ReleaseID(a);
    return result;
}

int CPagesTable::GetLastPageId() const
{
    // Walks down from the highest number handed out and skips released ones: with 8 as the next
    // number and 7 and 6 released, the result is 5.
    for (int id = m_pageIds.GetNext() - 1; id >= 0; --id)
        if (!m_pageIds.IsReleased(id))
            return id;
    return -1;
}

int CPagesTable::GetPageId(const QString& name) const
{
    if (name.isEmpty())
        return -1;
    // Searches the displayed name, while GetPageTitle searches the file key; the two texts are not
    // interchangeable.
    const CUnit* u = m_pages.FindByName(name);
    return u ? u->m_nId : -1;
}

QString CPagesTable::GetPageTitle(const QString& key) const
{
    if (key.isEmpty())
        return {};
    const CUnit* u = m_pages.FindByFileName(key);
    return u ? u->GetName() : QString();
}

int CPagesTable::SetPageTitle(const QString& name, const QString& text)
{
    CUnit* u = name.isEmpty() ? nullptr : m_pages.FindByName(name);
    if (!u)
        return 0;
    u->SetName(text);
    return 1;
}

// Common end of all deletions: frees the number for reuse, removes the file if a folder is given,
// then removes the entry. Returns 0 for a null entry.
int CPagesTable::deleteEntry(CUnit* entry, const QString& folder)
{
    if (!entry)
        return 0;
    // Copied first, as the entry is removed by this number at the end.
    const int id = entry->m_nId;
    m_pageIds.ReleaseID(id);
    if (!folder.isEmpty() && !entry->GetFileName().isEmpty()) {
        const QString path = fw::FileIn(folder, entry->GetFileName());
        if (QFileInfo::exists(path))
            QFile::remove(path);
    }
    return m_pages.RemoveById(id);
}

int CPagesTable::DeletePage(const QString& name)
{
    return deleteEntry(name.isEmpty() ? nullptr : m_pages.FindByName(name), PageServices().GetPagesDir());
}

int CPagesTable::DeleteGlobalPage(const QString& name)
{
    return deleteEntry(name.isEmpty() ? nullptr : m_pages.FindByName(name), PageServices().GetGlobalPagesDir());
}

int CPagesTable::DeletePageById(int id) { return deleteEntry(m_pages.FindById(id), PageServices().GetPagesDir()); }

int CPagesTable::ForgetPage(const QString& name)
{
    // The empty folder makes deleteEntry leave the page file on disk.
    return deleteEntry(name.isEmpty() ? nullptr : m_pages.FindByName(name), QString());
}

// Loads and stores the page instead of copying the file, because the page's own name is stored
// with it and has to change, and references that no longer resolve are dropped.
bool CPagesTable::copyPageFile(const QString& source, const QString& target, const QString& pageName, QString* error)
{
    const uint32_t version = PageServices().ProjectVersion();
    CWorkArea page;
    if (!LoadPageFile(source, version, page, error))
        return false;
    page.m_strPageName = pageName;
    page.DropMissingReferences();
    return StorePageFile(target, version, page, error);
}

// On success the number stays taken, and the caller must release it if the copy fails. The source
// and folder are checked before a number is drawn, so those failures leave nothing to undo.
int CPagesTable::takeCopyNumber(const QString& source, const QString& folder)
{
    if (!QFileInfo::exists(source) || folder.isEmpty())
        return -1;
    const int id = m_pageIds.ProduceSequenceID();
    if (id < 0)
        return -1;
    // Beyond the page range a key is no longer the six characters that
    // name its file: "GPG1000" would overwrite the file of global page 100.
    // The paste refuses such numbers anyway.
    if (id > kHighestPageId) {
        m_pageIds.ReleaseID(id);
        return -1;
    }
    return id;
}

int CPagesTable::CopyPage(const QString& path, QString* error)
{
    const QString key = fileNameOf(path).left(6);
    const QString folder = PageServices().GetPagesDir();
    const int id = takeCopyNumber(path, folder);
    if (id < 0)
        return -1;
    const QString newKey = PageKey(id);
    // A copy of "PG0003" under number 12 is shown as "PG0012-@PG0003".
    const QString display = newKey + QStringLiteral("-@") + key;
    // Over a stale file of that name in another case, as over one of that
    // very name, never beside it.
    if (!copyPageFile(path, fw::FileIn(folder, newKey), display, error)) {
        m_pageIds.ReleaseID(id);
        return -1;
    }
    // Added only after the file was stored, so a failed copy leaves no entry without a file.
    m_pages.AddEntry(newEntry(id, newKey, display));
    return id;
}

// `path` is the source on entry and the name of the new entry on success; on failure it is
// unchanged. A copy of a global page takes over the range of its source, or 0 to 0 if that has no
// entry.
int CPagesTable::CopyGlobalPage(QString& path, QString* error)
{
    const QString key = fileNameOf(path).left(6);
    int first = 0;
    int last = 0;
    if (key.startsWith(QLatin1String("GPG"))) {
        if (const CUnit* source = m_pages.FindByFileName(key)) {
            first = source->m_nValue1;
            last = source->m_nValue2;
        }
    } else {
        // Up to the last page; without pages the range is page 0 alone,
        // never one that ends at -1.
        last = std::max(PageServices().GetLastPageId(), 0);
    }
    const QString folder = PageServices().GetGlobalPagesDir();
    const int id = takeCopyNumber(path, folder);
    if (id < 0)
        return -1;
    const QString display = GlobalPageText(id, first, last);
    // The display text begins with the key, so its first six characters name the file:
    // "GPG004(0,12)" gives "GPG004".
    const QString newKey = display.left(6);
    const QString name = display + QStringLiteral("-@") + key;
    if (!copyPageFile(path, fw::FileIn(folder, newKey), name, error)) {
        m_pageIds.ReleaseID(id);
        return -1;
    }
    m_pages.AddEntry(newEntry(id, newKey, name, first, last));
    path = name;
    return id;
}

// Reserves the new number first and releases the old one last, so every failure in between can
// return with the page as it was. Equal numbers also give 0, since the new number is then found in
// use by the page itself.
int CPagesTable::ChangePageId(int oldId, int newId)
{
    // Beyond the factory's range no number can be reserved.
    if (newId < 0 || newId > kHighestKeyedId)
        return 0;
    if (m_pageIds.ReserveID(newId) != 0) {
        if (m_pages.FindById(newId))
            return 0;
        // Taken by no page: free it and take it.
        m_pageIds.ReleaseID(newId);
        if (m_pageIds.ReserveID(newId) != 0)
            return 0;
    }
    CUnit* entry = m_pages.FindById(oldId);
    if (!entry) {
        m_pageIds.ReleaseID(newId);
        return 0;
    }
    const QString oldName = entry->GetName();
    const QString newKey = PageKey(newId);
    QString newName = newKey;
    // Only the key at the front changes: "PG0003-Menu" under number 12 becomes "PG0012-Menu".
    if (oldName.size() > 6)
        newName += oldName.mid(6);

    const QString folder = PageServices().GetPagesDir();
    if (!folder.isEmpty()) {
        const QString from = fw::FileIn(folder, PageKey(oldId));
        const QString to = fw::FileIn(folder, newName.left(6));
        // A page file that cannot get its new name keeps the old number, so
        // that the entry and its file stay together.
        if (QFileInfo::exists(from) && !QFile::rename(from, to)) {
            m_pageIds.ReleaseID(newId);
            return 0;
        }
    }
    // From here on nothing can fail, so the number, key and name change together.
    entry->m_nId = newId;
    entry->SetFileName(newKey);
    entry->SetName(newName);
    m_pageIds.ReleaseID(oldId);
    return 1;
}

void CPagesTable::Serialize(CArchive& ar)
{
    // The order is the stored format: numbers before pages, then the same pair for the spare
    // table.
    m_pageIds.Serialize(ar);
    m_pages.Serialize(ar);
    m_spareIds.Serialize(ar);
    m_sparePages.Serialize(ar);
}

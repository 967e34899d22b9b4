// The project's operations on its tables, the icon queries and the model
// queries.
#include "project/CProjectManager.h"

#include "canvas/CPagesTable.h"

#include "fw/files/FolderListing.h"
#include "fw/files/PlainFileName.h"
#include "fw/gfx/PictureCache.h"
#include "fw/text/StrToL.h"
#include "project/CDeviceModelTable.h"

// The result is the new page's number, or -1 when the table gives none; in that case
// m_strLastNewPage keeps its earlier value.
int CProjectManager::NewPage()
{
    const int id = m_pageTable.AddPage();
    if (id < 0)
        return -1;
    m_strLastNewPage = CPagesTable::PageKey(id);
    return id;
}

// Callers must tell two failures apart: -2 means the project has no pages a global page could
// cover, and -1 means the table took no new entry.
int CProjectManager::NewGlobalPage()
{
    if (m_pageTable.GetPages().GetCount() == 0)
        return -2;
    QString text;
    // The range passed runs from 0 to the page table's last id. The text goes in empty, and what
    // it holds after the call is remembered as the last new page.
    const int id = m_globalPageTable.AddGlobalPage(text, 0, m_pageTable.GetLastPageId());
    if (id < 0)
        return -1;
    m_strLastNewPage = text;
    return id;
}

// Copies a page within the table and returns the new key, "-@" and the source's bare file name, so
// "/a/b.KXM" gives the key followed by "-@b.KXM". An id outside 0 to kHighestPageId gives an empty
// string.
QString CProjectManager::PastePage(const QString& pageFile)
{
    const int id = m_pageTable.CopyPage(pageFile);
    if (id < 0 || id > CPagesTable::kHighestPageId)
        return {};
    // Either separator may come last, so the later one counts. With neither, both searches give -1
    // and mid(0) keeps the whole text.
    const qsizetype slash = std::max(pageFile.lastIndexOf(u'/'), pageFile.lastIndexOf(u'\\'));
    return CPagesTable::PageKey(id) + QStringLiteral("-@") + pageFile.mid(slash + 1);
}

QString CProjectManager::PasteGlobalPage(const QString& pageFile)
{
    // CopyGlobalPage works on this copy of the parameter, and what it leaves there is the result.
    QString text = pageFile;
    const int id = m_globalPageTable.CopyGlobalPage(text);
    if (id < 0 || id > CPagesTable::kHighestPageId)
        return {};
    return text;
}

int CProjectManager::RenameAnimation(const QString& name, const QString& newName)
{
    // The project file's reader refuses an animation whose name is no
    // plain file name.
    CAniPackage* package = m_animationTable.FindAnimation(name);
    if (!package || !fw::IsPlainFileName(newName))
        return 0;
    package->SetName(newName);
    return 1;
}

// Passes on what SetName returns, where RenameAnimation reports 1 after any SetName. An unknown
// library or a name that is no plain file name gives 0.
int CProjectManager::RenameIconLibrary(const QString& name, const QString& newName)
{
    ClibIconPackage* library = m_iconLibraryTable.FindLibrary(name);
    return library && fw::IsPlainFileName(newName) ? library->SetName(newName) : 0;
}

// The name comes back without a picture extension: takeBackground appends ".bmp" itself.
QString CProjectManager::GetBkgImageFileName(const QString& name) const
{
    return name.isEmpty() ? QString() : m_bkgImageTable.GetEntryFileName(name);
}

QString CProjectManager::GetBkgImageName(const QString& key) const
{
    return key.isEmpty() ? QString() : m_bkgImageTable.GetEntryName(key);
}

int CProjectManager::GetIconIdByName(const QString& libraryName, const QString& iconName) const
{
    // The prefix of the icon name alone picks the table, and the comparison is case-sensitive. For
    // any other icon libraryName is ignored.
    if (iconName.startsWith(QLatin1String("LDI")))
        return m_iconLibraryTable.GetIconId(libraryName, iconName);
    return m_iconTable.GetEntryId(iconName);
}

// An empty address gives 0 without reaching the address table; otherwise the table's own result is
// passed on. The renames below keep the same rule.
int CProjectManager::ReleaseVpN16(const QString& a) { return a.isEmpty() ? 0 : m_addressTable.ReleaseN16(a); }
int CProjectManager::ReleaseVpN32(const QString& a) { return a.isEmpty() ? 0 : m_addressTable.ReleaseN32(a); }
int CProjectManager::ReleaseVpN64(const QString& a) { return a.isEmpty() ? 0 : m_addressTable.ReleaseN64(a); }
int CProjectManager::ReleaseVpString(const QString& a) { return a.isEmpty() ? 0 : m_addressTable.ReleaseString(a); }
int CProjectManager::ReleaseVpArray(const QString& a) { return a.isEmpty() ? 0 : m_addressTable.ReleaseArray(a); }

int CProjectManager::RenameVpN16(const QString& a, const QString& name)
{
    return a.isEmpty() ? 0 : m_addressTable.RenameN16(a, name);
}
int CProjectManager::RenameVpN32(const QString& a, const QString& name)
{
    return a.isEmpty() ? 0 : m_addressTable.RenameN32(a, name);
}
int CProjectManager::RenameVpN64(const QString& a, const QString& name)
{
    return a.isEmpty() ? 0 : m_addressTable.RenameN64(a, name);
}
int CProjectManager::RenameVpString(const QString& a, const QString& name)
{
    return a.isEmpty() ? 0 : m_addressTable.RenameString(a, name);
}
int CProjectManager::RenameVpArray(const QString& a, const QString& name)
{
    return a.isEmpty() ? 0 : m_addressTable.RenameArray(a, name);
}
int CProjectManager::RenameVpBitmap(const QString& a, const QString& name)
{
    return a.isEmpty() ? 0 : m_addressTable.RenameBitmap(a, name);
}

// Decided by the model name alone, while the model queries below also depend on m_nRotation.
int CProjectManager::IsExtendedAttrModel() const
{
    return CDeviceModelTable::IsExtendedAttrModelName(m_config.m_strDeviceModel) ? 1 : 0;
}

int CProjectManager::ModelHasTtf() const
{
    return DeviceModels().GetModelTtf(m_config.m_strDeviceModel, m_nRotation);
}

int CProjectManager::GetModelPng() const
{
    return DeviceModels().GetModelPng(m_config.m_strDeviceModel, m_nRotation);
}

int CProjectManager::GetModelUserBin() const
{
    return DeviceModels().GetModelUserBin(m_config.m_strDeviceModel, m_nRotation);
}

int CProjectManager::ModelSupports(const QString& feature) const
{
    return DeviceModels().ModelSupports(m_config.m_strDeviceModel, m_nRotation, feature);
}

// Anything shorter than six characters counts as no reference, which covers both "" and "None".
// Otherwise characters 3 to 5 are read as a decimal number: "LDI000" gives 1, while "LDI012" reads
// 12 and gives 0.
int CProjectManager::IsNoneResourceRef(const QString& text)
{
    if (text.size() < 6)
        return 1;
    return StrToL(QStringView(text).mid(3, 3), 10) == 0 ? 1 : 0;
}

QString CProjectManager::GetIconBmpFileName(const QString& iconName) const
{
    if (iconName.isEmpty() || iconName == QLatin1String("None"))
        return {};
    // The first entry with the same resource key wins, so the texts need not be compared in full
    // here.
    for (const CUnit* icon : m_iconTable.GetEntryList())
        if (SameResourceKey(icon->GetName(), iconName))
            return icon->GetFileName() + QStringLiteral(".bmp");
    return {};
}

// Turns a reference that matches by key into the name the table holds now; "None", an empty name
// and an unknown icon give an empty string.
QString CProjectManager::GetIconFullName(const QString& iconName) const
{
    if (iconName.isEmpty() || iconName == QLatin1String("None"))
        return {};
    for (const CUnit* icon : m_iconTable.GetEntryList())
        if (SameResourceKey(icon->GetName(), iconName))
            return icon->GetName();
    return {};
}

CSize CProjectManager::GetIconSize(const QString& iconName, const QString& libraryName)
{
    QString path;
    // Without a real library reference the icon is one of the project's own, found through the
    // icon table.
    if (IsNoneResourceRef(libraryName)) {
        const QString file = GetIconBmpFileName(iconName);
        if (file.isEmpty())
            return {};
        path = fw::ResolvePath(GetIconsDir(), file);
    } else {
        // Seven characters are the file's stem, and the last four of them the icon number:
        // "LDI0012_x" becomes "LDI0012" and looks up icon 12.
        QString fileName = iconName.left(7);
        // A typed name never reaches outside the library's folder.
        if (fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
            fileName.startsWith(QLatin1Char('.')) || libraryName.contains(QLatin1Char('/')) ||
            libraryName.contains(QLatin1Char('\\')) || libraryName.startsWith(QLatin1Char('.')))
            return {};
        const ClibIconPackage* library = FindIconLibrary(libraryName);
        CIconLibraryPic* icon = nullptr;
        // The stem has no extension yet, so the last four characters of the found icon's path are
        // added, such as ".bmp". If the library or icon is not found, the path is built from the
        // bare stem.
        if (library && library->FindIcon(StrToL(QStringView(fileName).right(4), 10), &icon))
            fileName += icon->m_strPath.right(4);
        path = fw::ResolvePath(GetIconLibraryDir(), libraryName + QLatin1Char('/') + fileName);
    }
    // Read once per state of the file: the sets and the previews ask often.
    const QSize size = fw::gfx::CachedPictureSize(path);
    // A width or height of zero or less makes the QSize empty, and the caller then gets a default
    // CSize, as for an icon that was not found.
    return size.isEmpty() ? CSize() : CSize(size.width(), size.height());
}

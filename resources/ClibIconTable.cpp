#include "resources/ClibIconTable.h"

#include "fw/files/PlainFileName.h"
#include "project/CUnit.h"

VQ_IMPLEMENT_SERIAL(CIconLibraryPic, 0)
VQ_IMPLEMENT_SERIAL(CIDFactory, 0)
VQ_IMPLEMENT_SERIAL(ClibIconPackage, 0)
VQ_IMPLEMENT_SERIAL(ClibIconTable, 0)

namespace {

QString libraryKey(int id) { return ResourceKey("ICO", id); }

// "LDI%04d" and a four-character extension.
constexpr qsizetype kIconFileNameLength = 11;

} // namespace

void CIconLibraryPic::Serialize(CArchive& ar)
{
    int32_t id = m_nId, width = m_nWidth, height = m_nHeight, size = m_nSize, format = m_nFormat;
    ar.Exchange(m_strPath);
    ar.Exchange(id);
    ar.Exchange(width);
    ar.Exchange(height);
    ar.Exchange(size);
    if (ar.IsStoring() || ar.GetVersion() >= kFormatSinceVersion)
        ar.Exchange(format);
    m_nId = id;
    m_nWidth = width;
    m_nHeight = height;
    m_nSize = size;
    m_nFormat = format;
    // Only the path's file name is used, in the library's folder.
    const QString fileName = m_strPath.right(kIconFileNameLength);
    if (ar.IsLoading() && ar.IsOk() && !fileName.isEmpty() && !fw::IsPlainFileName(fileName))
        ar.SetError(fw::NotPlainFileNameMessage(QStringLiteral("The library icon %1").arg(id), fileName));
}

void CIDFactory::Insert(int id)
{
    qsizetype at = m_ids.size();
    while (at > 0 && m_ids[at - 1] >= id)
        --at;
    m_ids.insert(at, id);
}

void CIDFactory::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(0) << int32_t(m_ids.size());
        for (int id : m_ids)
            ar << int32_t(id);
        return;
    }
    m_ids.clear();
    ar.ReadInt32();
    const uint32_t count = ar.ReadInt32();
    if (ar.IsOk() && count > ar.BytesLeft() / 4) {
        ar.SetError(QStringLiteral("an icon library claims %1 icon numbers, more than the file holds").arg(count));
        return;
    }
    for (uint32_t i = 0; i < count && ar.IsOk(); ++i)
        m_ids.append(static_cast<int32_t>(ar.ReadInt32()));
    if (ar.HasError())
        m_ids.clear();
}

ClibIconPackage::~ClibIconPackage() { Reset(); }

void ClibIconPackage::Reset()
{
    qDeleteAll(m_icons);
    m_icons.clear();
    m_usedIds.Reset();
    m_nId = 0;
    m_strName.clear();
}

int ClibIconPackage::FindIcon(int id, CIconLibraryPic** icon) const
{
    for (CIconLibraryPic* p : m_icons) {
        if (p->m_nId != id)
            continue;
        if (icon)
            *icon = p;
        return 1;
    }
    return 0;
}

void ClibIconPackage::AddIcon(int id, int width, int height, const QString& path)
{
    if (path.isEmpty())
        return;
    auto* icon = new CIconLibraryPic;
    icon->m_strPath = path;
    icon->m_nId = id;
    icon->m_nWidth = width;
    icon->m_nHeight = height;
    icon->m_nSize = width * height * 2;
    qsizetype at = m_icons.size();
    while (at > 0 && static_cast<unsigned>(m_icons[at - 1]->m_nId) >= static_cast<unsigned>(id))
        --at;
    m_icons.insert(at, icon);
}

void ClibIconPackage::RelinkIconPaths()
{
    if (!m_pHost)
        return;
    const QString folder = m_pHost->GetIconLibraryDir() + m_strName.left(6) + QLatin1Char('/');
    for (CIconLibraryPic* p : m_icons)
        p->m_strPath = folder + p->m_strPath.right(kIconFileNameLength);
}

void ClibIconPackage::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        Reset();
    int32_t id = m_nId;
    ar.Exchange(id);
    m_nId = id;
    ar.Exchange(m_strName);
    // The name is the library's folder.
    if (ar.IsLoading() && ar.IsOk() && !m_strName.isEmpty() && !fw::IsPlainFileName(m_strName))
        ar.SetError(fw::NotPlainFileNameMessage(QStringLiteral("The icon library %1").arg(id), m_strName));
    SerializeObjectList(ar, m_icons);
    m_usedIds.Serialize(ar);
    if (ar.IsLoading() && ar.HasError()) {
        Reset();
        return;
    }
    RelinkIconPaths();
}

ClibIconTable::~ClibIconTable() { RemoveAll(); }

void ClibIconTable::SetHost(CResourceHost* host)
{
    m_pHost = host;
    for (ClibIconPackage* p : m_list)
        p->SetHost(host);
}

void ClibIconTable::RemoveAll()
{
    qDeleteAll(m_list);
    m_list.clear();
    m_idFactory.Reset();
}

int ClibIconTable::CreateLibrary()
{
    const int taken = m_idFactory.ProduceSequenceID();
    const int id = taken < 0 ? -1 : taken + 1;
    if (id < 0 || id > kHighestId || !m_pHost)
        return -1;
    auto* library = new ClibIconPackage;
    library->SetHost(m_pHost);
    library->SetId(id);
    library->SetName(libraryKey(id));
    if (!m_pHost->CreateFolderPath(m_pHost->GetIconLibraryDir() + library->GetName())) {
        delete library;
        return -1;
    }
    m_list.append(library);
    return id;
}

int ClibIconTable::DeleteLibrary(const QString& name)
{
    ClibIconPackage* library = FindLibrary(name);
    if (!library)
        return 0;
    m_idFactory.ReleaseID(library->GetId() - 1);
    if (m_pHost)
        m_pHost->DeleteFolderTree(m_pHost->GetIconLibraryDir() + libraryKey(library->GetId()));
    m_list.removeOne(library);
    delete library;
    return 1;
}

ClibIconPackage* ClibIconTable::FindLibrary(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (ClibIconPackage* p : m_list)
        if (SameResourceKey(p->GetName(), name))
            return p;
    return nullptr;
}

int ClibIconTable::GetIconId(const QString& libraryName, const QString& iconName) const
{
    if (iconName.isEmpty())
        return -1;
    const QString key = iconName.left(7);
    for (ClibIconPackage* library : m_list) {
        if (!SameResourceKey(library->GetName(), libraryName))
            continue;
        for (const CIconLibraryPic* icon : library->GetIcons())
            if (icon->m_strPath.right(kIconFileNameLength).left(7) == key)
                return icon->m_nId;
    }
    return -1;
}

void ClibIconTable::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        RemoveAll();
    SerializeObjectList(ar, m_list);
    m_idFactory.Serialize(ar);
    if (ar.IsStoring())
        return;
    if (ar.HasError()) {
        RemoveAll();
        return;
    }
    // A library read from the file is made without the project; it gets it
    // here and points its icons at this project's folder.
    for (ClibIconPackage* p : m_list) {
        p->SetHost(m_pHost);
        p->RelinkIconPaths();
    }
}

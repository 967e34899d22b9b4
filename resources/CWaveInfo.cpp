#include "resources/CWaveInfo.h"

#include "fw/files/AtomicFile.h"
#include "fw/files/FolderListing.h"

#include <QFile>
#include <QFileInfo>

VQ_IMPLEMENT_SERIAL(CWaveInfo, 0)

CWaveInfo::~CWaveInfo() { RemoveAll(); }

void CWaveInfo::RemoveAll()
{
    clearList();
    m_idFactory.Reset();
}

void CWaveInfo::clearList()
{
    qDeleteAll(m_list);
    m_list.clear();
}

int CWaveInfo::AddWave(const QString& title)
{
    // An identifier above the highest is not given back, as it never was.
    const int id = m_idFactory.ProduceSequenceID();
    if (id < 0 || id > kHighestId)
        return -1;
    auto* entry = new CUnit;
    entry->m_nId = id;
    entry->m_strName = ResourceKey("WAV", id) + QLatin1Char('-') + title;
    entry->m_strFileName = entry->m_strName;
    m_list.append(entry);
    return id;
}

CUnit* CWaveInfo::FindWave(const QString& name) const
{
    for (CUnit* u : m_list)
        if (SameResourceKey(u->m_strFileName, name))
            return u;
    return nullptr;
}

int CWaveInfo::RemoveWave(const QString& name)
{
    CUnit* entry = FindWave(name);
    if (!entry)
        return 0;
    m_idFactory.ReleaseID(entry->m_nId);
    m_list.removeOne(entry);
    delete entry;
    return 1;
}

void CWaveInfo::Serialize(CArchive& ar)
{
    int32_t version = m_nVersion;
    ar.Exchange(version);
    m_nVersion = version;
    m_idFactory.Serialize(ar);
    if (ar.IsLoading())
        clearList();
    SerializeObjectList(ar, m_list);
}

QString CWaveInfo::DataFile() const
{
    if (!m_pHost)
        return {};
    const QString folder = m_pHost->GetWaveDir();
    return folder.isEmpty() ? QString() : fw::ResolvePath(folder, QStringLiteral("waves.data"));
}

bool CWaveInfo::Load(int version, QString* error)
{
    const QString path = DataFile();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Read into a scratch library so that a damaged file leaves this one as
    // it was.
    CWaveInfo read;
    CArchive ar(file.readAll(), version);
    read.Serialize(ar);
    if (ar.HasError()) {
        if (error)
            *error = ar.ErrorString();
        return false;
    }
    clearList();
    m_nVersion = read.m_nVersion;
    m_idFactory = read.m_idFactory;
    m_list.swap(read.m_list);
    return true;
}

bool CWaveInfo::Save(QString* error)
{
    const QString path = DataFile();
    if (path.isEmpty())
        return true;
    CArchive ar;
    Serialize(ar);
    return fw::WriteFileAtomic(path, ar.Data(), error);
}

#include "project/CProjectFileSync.h"

#include "app/core/CCorvaneApp.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FolderListing.h"
#include "project/CProjectManager.h"
#include "project/ProjectTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <vector>

namespace {

// The folders the synchronisation enters, at any depth.
const QStringList& syncedFolderNames()
{
    static const QStringList names = {
        QStringLiteral("Resource"),     QStringLiteral("Pages"), QStringLiteral("Background Images"),
        QStringLiteral("Icons"),        QStringLiteral("Font"),  QStringLiteral("Animations"),
        QStringLiteral("USRBIN"),       QStringLiteral("Wave"),  QStringLiteral("Global Pages"),
        QStringLiteral("IconLibrary"),
    };
    return names;
}

// At depth 2 the animation and icon-library folders pass as well.
bool passesFilter(const QString& name, int depth)
{
    if (syncedFolderNames().contains(name))
        return true;
    return depth == 2 && (name.startsWith(QLatin1String("ANI")) || name.startsWith(QLatin1String("ICO")));
}

std::vector<__FileRecordInfo> listFiles(const QString& folder)
{
    std::vector<__FileRecordInfo> list;
    for (const QString& name : fw::ListFolder(folder, fw::ListFiles))
        list.push_back({name, 1});
    return list;
}

bool isReadableFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

} // namespace

int CProjectFileSync::FilesEqual(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!QFileInfo(a).isFile() || !QFileInfo(b).isFile())
        return 0;
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return 0;
    if (fa.size() != fb.size())
        return 0;
    constexpr qint64 kChunk = 1 << 20;
    while (!fa.atEnd()) {
        const QByteArray ca = fa.read(kChunk);
        const QByteArray cb = fb.read(kChunk);
        if (ca.isEmpty() || ca != cb)
            return 0;
    }
    return fb.atEnd() ? 1 : 0;
}

bool CProjectFileSync::SyncFolder(const QString& destination, const QString& source, int depth)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_failed.clear();
    return syncFolder(destination, source, depth);
}

bool CProjectFileSync::syncFolder(const QString& destination, const QString& source, int depth)
{
    QDir().mkpath(destination);
    QDir().mkpath(source);
    // A source that cannot be listed would look empty and have every file
    // of the destination deleted.
    if (!isReadableFolder(source) || !isReadableFolder(destination)) {
        m_failed.append(isReadableFolder(source) ? destination : source);
        return false;
    }
    bool ok = true;
    std::vector<__FileRecordInfo> destinationList = listFiles(destination);
    std::vector<__FileRecordInfo> sourceList = listFiles(source);

    QHash<QString, __FileRecordInfo*> byName;
    for (__FileRecordInfo& d : destinationList)
        byName.insert(d.strName, &d);
    for (__FileRecordInfo& s : sourceList) {
        __FileRecordInfo* d = byName.value(s.strName);
        if (!d || !d->bPending)
            continue;
        d->bPending = 0;
        if (FilesEqual(source + s.strName, destination + s.strName))
            s.bPending = 0;
    }
    for (const __FileRecordInfo& s : sourceList) {
        if (!s.bPending || !QFileInfo(source + s.strName).isFile())
            continue;
        if (!fw::CopyFileAtomic(source + s.strName, destination + s.strName)) {
            m_failed.append(destination + s.strName);
            ok = false;
        }
    }
    for (const __FileRecordInfo& d : destinationList) {
        if (!d.bPending)
            continue;
        QFile file(destination + d.strName);
        if (file.exists() && !file.remove()) {
            m_failed.append(destination + d.strName);
            ok = false;
        }
    }

    for (const QString& name : fw::ListFolder(source, fw::ListFolders)) {
        if (!passesFilter(name, depth))
            continue;
        if (!syncFolder(destination + name + QLatin1Char('/'), source + name + QLatin1Char('/'), depth + 1))
            ok = false;
    }
    return ok;
}

bool CProjectFileSync::SyncResourceTree(int notify)
{
    if (!m_pProject)
        return false;
    const QString saved = m_pProject->GetOriginalProjectDir();
    const QString working = m_pProject->GetProjectDir();
    const QString projectFile = working + m_pProject->m_strProjectName + QStringLiteral(".vz9");
    bool ok = false;
    if (saved.isEmpty() || !QFileInfo(projectFile).isFile() ||
        QDir::cleanPath(saved) == QDir::cleanPath(working)) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_failed = QStringList{saved.isEmpty() ? m_pProject->m_strLocation : saved};
    } else {
        ok = SyncFolder(saved + QLatin1Char('/'), working, 0);
    }
    if (!ok)
        theApp.PrintOutput(GetProjectText(ProjectText::SaveIncomplete, GetFailedPaths().value(0)));
    else if (notify)
        theApp.PostMainWindowMessage(WM_RESOURCE_SYNC_DONE);
    return ok;
}

bool CProjectFileSync::BackupSavedFolder()
{
    if (!m_pProject)
        return false;
    const QString saved = m_pProject->GetOriginalProjectDir();
    if (saved.isEmpty())
        return false;
    return SyncFolder(saved + QStringLiteral(".bak/"), saved + QLatin1Char('/'), 0);
}

int CProjectFileSync::LuaScriptChanged()
{
    if (!m_pProject || m_pProject->m_luaScriptTable.GetList().isEmpty())
        return 0;
    const QString name = m_pProject->m_luaScriptTable.GetList().first().strName;
    const QString saved = m_pProject->GetOriginalProjectDir() + QStringLiteral("/Resource/USRBIN/") + name;
    const QString working = m_pProject->GetProjectDir() + QStringLiteral("Resource/USRBIN/") + name;
    return FilesEqual(saved, working) ? 0 : 1;
}

QStringList CProjectFileSync::GetFailedPaths() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_failed;
}

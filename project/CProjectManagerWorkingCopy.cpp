// The working copy: opening a project copies its saved folder to
// "<name>_<n>.tmp" beside it and loads the project file from there; every
// later read and write of the open project goes to the copy. Backups of
// projects of another version go to the documents folder.
#include "project/CProjectManager.h"

#include "app/core/CCorvaneApp.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FolderListing.h"
#include "fw/files/FolderTree.h"
#include "fw/ui/DialogHook.h"
#include "fw/text/StrToL.h"
#include "project/ProjectStamp.h"
#include "project/ProjectTexts.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kTmpSuffix = QStringLiteral(".tmp");

QString workingCopyName(const QString& folderName, int n) { return folderName + QStringLiteral("_%1.tmp").arg(n); }

// For a name "<base>_<number>.<ext>": its base and its number text; false
// without an "_".
bool splitCopyName(const QString& name, QString* base, QString* number)
{
    const qsizetype underscore = name.lastIndexOf(u'_');
    if (underscore < 0)
        return false;
    const qsizetype dot = name.lastIndexOf(u'.');
    *base = name.left(underscore);
    *number = dot > underscore ? name.mid(underscore + 1, dot - underscore - 1) : name.mid(underscore + 1);
    return true;
}

QString parentOf(const QString& path) { return path.left(path.lastIndexOf(u'/')); }
QString nameOf(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

fw::CopyFolderOptions withoutOutput()
{
    fw::CopyFolderOptions options;
    options.skipFolderNames = {QStringLiteral("Output")};
    return options;
}

} // namespace

namespace {

// One more than the highest number of the working copies of `name` in
// `location`; 0 when there is none.
int nextCopyNumber(const QString& location, const QString& name)
{
    int highest = -1;
    for (const QString& entry : fw::ListFolder(location, fw::ListFolders)) {
        QString base, number;
        if (!entry.endsWith(kTmpSuffix) || !splitCopyName(entry, &base, &number) || base != name)
            continue;
        highest = std::max(highest, StrToL(QStringView(number), 10));
    }
    return highest + 1;
}

constexpr int kHighestWorkingCopy = 9;

} // namespace

int CProjectManager::NextWorkingCopyNumber(const QString& savedFolder)
{
    if (!QFileInfo::exists(savedFolder))
        return -1;
    return nextCopyNumber(parentOf(savedFolder), nameOf(savedFolder));
}

QString CProjectManager::ClaimWorkingCopy(const QString& location, const QString& name, QString* failedPath)
{
    const QString folder = location.endsWith(u'/') ? location.chopped(1) : location;
    for (int n = nextCopyNumber(folder, name); n <= kHighestWorkingCopy; ++n) {
        const QString candidate = workingCopyName(folder + u'/' + name, n);
        if (QDir().mkdir(candidate))
            return candidate;
        if (!QFileInfo::exists(candidate)) {
            if (failedPath)
                *failedPath = candidate;
            return {};
        }
    }
    return {};
}

int CProjectManager::HasOtherWorkingCopy() const
{
    QString name, own;
    if (!splitCopyName(m_strWorkFolderName, &name, &own))
        return 0;
    for (const QString& entry : fw::ListFolder(m_strLocation, fw::ListFolders)) {
        QString base, number;
        if (entry.endsWith(kTmpSuffix)) {
            if (splitCopyName(entry, &base, &number) && base == name && number != own)
                return 1;
        } else if (entry == name + QStringLiteral("_temp")) {
            return 1;
        }
    }
    return 0;
}

QString CProjectManager::GetOriginalProjectDir()
{
    const qsizetype underscore = m_strWorkFolderName.lastIndexOf(u'_');
    if (underscore <= 0 || !QDir::isAbsolutePath(m_strLocation))
        return {};
    const QString path = m_strLocation + m_strWorkFolderName.left(underscore);
    CreateFolderPath(path + QLatin1Char('/'));
    return QFileInfo(path).isDir() ? path : QString();
}

unsigned CProjectManager::ReadProjectFileVersion(const QString& projectFile)
{
    QFile file(projectFile);
    if (!QFileInfo(projectFile).isFile() || !file.open(QIODevice::ReadOnly))
        return 0;
    // The head of the file as the full read takes it, into a scratch
    // project, so the open project keeps what it holds.
    CArchive ar(file.readAll(), 0);
    QString text;
    int32_t size = 0;
    ar >> text >> size >> size >> text;
    CProjectConfig config;
    config.Serialize(ar);
    return ar.IsOk() ? config.m_nProjectVersion : 0;
}

int CProjectManager::OpenWorkingCopy(const QString& projectFile)
{
    const QFileInfo info(projectFile);
    if (!info.isFile())
        return 0;
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    const QString savedFolder = parentOf(path);
    const QString fileName = nameOf(path);

    const unsigned v = ReadProjectFileVersion(path);
    if (v != 0 && v != stamp::kCurrent) {
        m_bModified = 1;
        startBackup(savedFolder, v);
    }

    QString unmade;
    const QString workingCopy = ClaimWorkingCopy(parentOf(savedFolder), nameOf(savedFolder), &unmade);
    if (!unmade.isEmpty()) {
        fw::MessageBox(nullptr, GetProjectText(ProjectText::WorkingCopyIncomplete, unmade));
        return 0;
    }
    if (workingCopy.isEmpty()) {
        fw::MessageBox(nullptr, theApp.m_Multilingual.Dialog(DialogText::CloseOtherProjects));
        return 0;
    }

    m_strCopySource = savedFolder;
    m_strCopyTarget = workingCopy;
    theApp.PostMainWindowMessage(WM_SHOW_COPY_PROGRESS);
    const fw::FolderResult copied = fw::CopyFolder(savedFolder, workingCopy, withoutOutput());
    if (!copied.ok) {
        // Saving from an incomplete copy would delete the missing files
        // from the saved folder: the project is not opened at all.
        fw::DeleteFolder(workingCopy, parentOf(savedFolder));
        const QString what = copied.failedPaths.value(0, copied.refusal);
        fw::MessageBox(nullptr, GetProjectText(ProjectText::WorkingCopyIncomplete, what));
        return 0;
    }

    {
        std::lock_guard<std::mutex> lock(m_pathLock);
        m_strLocation = parentOf(savedFolder) + QLatin1Char('/');
        m_strWorkFolderName = nameOf(workingCopy);
    }
    m_strProjectName = m_strWorkFolderName.left(m_strWorkFolderName.lastIndexOf(u'_'));
    m_strOwnWorkingCopy = workingCopy;

    QFile file(workingCopy + QLatin1Char('/') + fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    else
        m_strLoadError = file.errorString();
    if (file.isOpen()) {
        CArchive ar(bytes, 0);
        Serialize(ar);
    } else {
        m_bFileAccepted = 0;
        m_bLoadRefused = false;
    }
    if (!m_bFileAccepted) {
        if (!m_bLoadRefused && m_strLoadErrorFile.isEmpty())
            fw::MessageBox(nullptr, GetProjectText(ProjectText::ProjectFileDamaged, path, m_strLoadError));
        else if (!m_bLoadRefused)
            fw::MessageBox(nullptr, GetProjectText(ProjectText::SoundListDamaged, SavedPath(m_strLoadErrorFile),
                                                   m_strLoadError));
        DeleteWorkingCopy();
        Reset();
        return 0;
    }
    m_bLoaded = 1;
    reportMissingPageFiles();
    return 1;
}

void CProjectManager::forEachPageEntry(const std::function<void(const CUnit&, const QString&)>& visit)
{
    const struct {
        const CPagesTable* table;
        QString folder;
    } tables[] = {{&m_pageTable, GetPagesDir()}, {&m_globalPageTable, GetGlobalPagesDir()}};
    for (const auto& t : tables)
        for (const CUnit* entry : t.table->GetPages().GetList())
            visit(*entry, fw::ResolvePath(t.folder, entry->GetFileName()));
}

void CProjectManager::reportMissingPageFiles()
{
    forEachPageEntry([](const CUnit& entry, const QString& file) {
        if (!QFileInfo(file).isFile())
            theApp.PrintOutput(GetProjectText(ProjectText::PageFileMissing, entry.GetFileName()));
    });
}

bool CProjectManager::SaveProjectFile(QString* error)
{
    CArchive ar;
    Serialize(ar);
    QString why;
    const bool written = fw::WriteFileAtomic(GetProjectDir() + m_strProjectName + QStringLiteral(".vz9"), ar.Data(), &why);
    if (error)
        *error = !written ? why : m_strStoreError;
    return written && m_bFileAccepted;
}

void CProjectManager::DeleteWorkingCopy()
{
    const QString path = m_strLocation + m_strWorkFolderName;
    if (m_strWorkFolderName.isEmpty() || m_strOwnWorkingCopy.isEmpty() ||
        QDir::cleanPath(path) != QDir::cleanPath(m_strOwnWorkingCopy))
        return;
    DeleteFolderTree(path);
    m_strOwnWorkingCopy.clear();
}

QString CProjectManager::FormatTimestamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

QString CProjectManager::BackupRootDir()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QString() : documents + QStringLiteral("/Quorel/");
}

int CProjectManager::BackupThreadProc(const QString& savedFolder, unsigned version)
{
    const QString root = BackupRootDir();
    if (root.isEmpty())
        return 0;
    QDir().mkpath(root);
    const QString name = nameOf(savedFolder);
    const QString tag = name + QStringLiteral("_Bak") + QString::number(version);
    if (CopyFolderTree(savedFolder, root + tag + QLatin1Char('(') + FormatTimestamp() + QLatin1Char(')')))
        theApp.PrintOutput(theApp.m_Multilingual.Output(OutputText::ProjectBackedUp) + tag);
    return 0;
}

void CProjectManager::startBackup(const QString& savedFolder, unsigned version)
{
    m_strBackupSource = savedFolder;
    std::lock_guard<std::mutex> lock(m_backupLock);
    m_backups.emplace_back([savedFolder, version] { BackupThreadProc(savedFolder, version); });
}

void CProjectManager::WaitForBackups()
{
    std::vector<std::thread> running;
    {
        std::lock_guard<std::mutex> lock(m_backupLock);
        running.swap(m_backups);
    }
    for (std::thread& t : running)
        t.join();
}

int CProjectManager::CopyFolderTree(const QString& source, const QString& destination)
{
    if (source.isEmpty() || destination.isEmpty())
        return 0;
    return fw::CopyFolder(source, destination, withoutOutput()).ok ? 1 : 0;
}

int CProjectManager::CountFilesInTree(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return 0;
    int count = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

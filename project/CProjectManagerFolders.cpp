// The project folder layout: the folder getters, the creation of a new
// project's tree and the guarded recursive deletions.
#include "project/CProjectManager.h"

#include "app/core/OutputSink.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FolderPath.h"
#include "fw/files/FolderListing.h"
#include "fw/files/FolderTree.h"
#include "fw/files/WholeFolder.h"
#include "project/ProjectStamp.h"
#include "project/ProjectTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kResource = QStringLiteral("Resource/");
const QString kPages = QStringLiteral("Resource/Pages/");
const QString kGlobalPages = QStringLiteral("Resource/Global Pages/");
const QString kIcons = QStringLiteral("Resource/Icons/");
const QString kBkgImages = QStringLiteral("Resource/Background Images/");
const QString kAnimations = QStringLiteral("Resource/Animations/");
const QString kAnimationTemp = QStringLiteral("Resource/Animation_temp/");
const QString kIconLibrary = QStringLiteral("Resource/IconLibrary/");
const QString kIconLibraryTemp = QStringLiteral("Resource/IconLibrary_temp/");
const QString kFont = QStringLiteral("Resource/Font/");
const QString kWave = QStringLiteral("Resource/Wave/");
const QString kUserBin = QStringLiteral("Resource/USRBIN/");
// outputFolder() cuts this text's length off its argument, so the output paths below must begin
// with it.
const QString kOutput = QStringLiteral("Output/");
const QString kModuleOutput = QStringLiteral("Output/KDRV/");
const QString kOutputFont = QStringLiteral("Output/Font/");
const QString kImg = QStringLiteral("IMG/");

bool isFolder(const QString& path) { return QFileInfo(path).isDir(); }

} // namespace

// The parts are joined as they are, so m_strLocation must already end in a slash: "/work/" and
// "Demo_7" give "/work/Demo_7/".
QString CProjectManager::projectFolder() const { return m_strLocation + m_strWorkFolderName + QLatin1Char('/'); }

// Turns a path inside the build folder into the matching path under Output. With the build folder
// at "/w/tmp/", "/w/tmp/KDRV/a.bin" becomes "Output/KDRV/a.bin" in the project folder; other paths
// come back unchanged.
QString CProjectManager::OutputPathShown(const QString& path) const
{
    QString build;
    {
        std::lock_guard<std::mutex> lock(m_pathLock);
        build = m_strOutputBuildFolder;
    }
    if (build.isEmpty() || !path.startsWith(build))
        return path;
    return OutputFolderPath() + path.mid(build.size());
}

// Maps a path in the working copy to the project folder it stands for, by dropping the last
// underscore and what follows it from the folder name: "My_Demo_12" becomes "My_Demo". A name
// without an underscore, or with its only one in front, leaves the path as it is.
QString CProjectManager::SavedPath(const QString& inPath) const
{
    const QString path = OutputPathShown(inPath);
    const qsizetype underscore = m_strWorkFolderName.lastIndexOf(u'_');
    const QString working = projectFolder();
    if (underscore <= 0 || !QDir::isAbsolutePath(m_strLocation) || !path.startsWith(working))
        return path;
    return m_strLocation + m_strWorkFolderName.left(underscore) + QLatin1Char('/') + path.mid(working.size());
}

QString CProjectManager::ProjectFileIn(const QString& folder, const QString& extension) const
{
    const QString in = folder.isEmpty() ? projectFolder() : folder;
    return fw::FileIn(in, m_strProjectName + extension);
}

// The prefix GPG picks the global pages folder, and only the first six characters make the file
// name: "GPG012 Menu" looks up "GPG012". As the folder getters are used, asking may also create
// the folder.
QString CProjectManager::PageFile(const QString& name)
{
    const QString folder = name.startsWith(QLatin1String("GPG")) ? GetGlobalPagesDir() : GetPagesDir();
    return fw::FileIn(folder, name.left(6));
}

QString CProjectManager::GetProjectDir()
{
    const QString path = projectFolder();
    keepPath(&m_strProjectDir, path);
    return path;
}

void CProjectManager::keepPath(QString* member, const QString& path)
{
    if (!member)
        return;
    std::lock_guard<std::mutex> lock(m_pathLock);
    *member = path;
}

// Decides whether a missing folder may be created. A relative location is turned down because it
// would resolve against the current folder.
bool CProjectManager::mayMakeFolders() const
{
    if (!QDir::isAbsolutePath(m_strLocation))
        return false;
    // A project set up by hand has no working copy of record: its folders
    // are made as they are asked for.
    if (!m_workingCopyIdentity.IsValid())
        return true;
    // With a recorded working copy, the project folder must still be there and be the same one.
    // Otherwise creating a subfolder would rebuild a vanished copy as an almost empty tree, or
    // write into a different folder of that name.
    return isFolder(projectFolder()) && WorkingCopyIsOwn();
}

// Returns 0 while the folder is the recorded one, else a reason code for FailureReasonText().
// Without a recorded identity there is nothing to compare, which also gives 0.
int CProjectManager::WhyWorkingCopyIsNotOwn() const
{
    if (!m_workingCopyIdentity.IsValid())
        return 0;
    return fw::WhyNotTheSameFolder(projectFolder(), m_workingCopyIdentity);
}

QString CProjectManager::WorkingCopyGoneLine(int reason, bool save) const
{
    const QString copy = QDir::cleanPath(projectFolder());
    QString line = GetProjectText(save ? ProjectText::WorkingCopyGone : ProjectText::WorkingCopyGoneNotDone,
                                  {copy, FailureReasonText(reason), copy.left(copy.lastIndexOf(u'/'))});
    if (const QString now = WorkingCopyNowAt(); !now.isEmpty())
        line += GetProjectText(ProjectText::WorkingCopyNowAt, now);
    return line;
}

// Looks for a working copy that was moved or renamed. It searches only when the copy is missing
// from its place while the lock is still held, and an empty result means there is nothing to
// report.
QString CProjectManager::WorkingCopyNowAt() const
{
    if (!m_workingCopyIdentity.IsValid() || !m_workingCopyLock.IsHeld() || !WhyWorkingCopyIsNotOwn())
        return {};
    // The folder itself, by device and inode, under whatever name.
    const auto isTheCopy = [this](const QString& path) {
        const fw::FolderIdentity id = fw::FolderIdentity::Of(path);
        return id.IsValid() && id.device == m_workingCopyIdentity.device && id.inode == m_workingCopyIdentity.inode;
    };
    const QString held = m_workingCopyLock.CurrentPath();
    if (!held.isEmpty() && isTheCopy(held))
        return QDir::cleanPath(held);
    // A share's client may still know it by its old name: it is looked for
    // beside its old place.
    const QString location = QDir::cleanPath(m_strLocation);
    for (const QString& entry : fw::ListFolder(location, fw::ListFolders))
        if (isTheCopy(location + u'/' + entry))
            return location + u'/' + entry;
    return {};
}

// Without a loaded project there is no copy to miss, so the answer is true. When the copy is gone
// the reason is printed here, so callers need not report it again.
bool CProjectManager::WorkingCopyAtHand()
{
    if (!m_bLoaded)
        return true;
    const int why = WhyWorkingCopyIsNotOwn();
    if (why)
        PrintOutput(WorkingCopyGoneLine(why, false));
    return why == 0;
}

// Runs write() with the project pointed at another folder, so that paths built from
// projectFolder() lead there, then puts the old place back whether or not the write succeeded. The
// folder must exist beforehand: without a valid identity write() is not called and the result is
// false.
bool CProjectManager::WriteInto(const QString& folder, const std::function<bool()>& write)
{
    const QString clean = QDir::cleanPath(folder);
    const QString location = m_strLocation;
    const QString workFolder = m_strWorkFolderName;
    const fw::FolderIdentity identity = m_workingCopyIdentity;
    {
        std::lock_guard<std::mutex> lock(m_pathLock);
        // After cleaning, "/work/Demo/" splits into "/work/" and "Demo", which keeps the slash
        // projectFolder() relies on.
        m_strLocation = clean.left(clean.lastIndexOf(u'/') + 1);
        m_strWorkFolderName = clean.mid(clean.lastIndexOf(u'/') + 1);
    }
    // The identity has to change with the place, or mayMakeFolders() would compare the new folder
    // with the old copy and refuse to create anything in it.
    m_workingCopyIdentity = fw::FolderIdentity::Of(clean);
    const bool ok = m_workingCopyIdentity.IsValid() && write();
    {
        std::lock_guard<std::mutex> lock(m_pathLock);
        m_strLocation = location;
        m_strWorkFolderName = workFolder;
    }
    m_workingCopyIdentity = identity;
    return ok;
}

// Each level is looked up under its exact name first, then in any case.
QString CProjectManager::folder(const QString& relative, QString* keep, bool* created)
{
    const QString path = fw::ResolvePath(projectFolder(), relative);
    // An existing folder is accepted as it is; permission to create is asked only for a missing
    // one. The path is kept and returned even when creation fails, so a caller that cares must
    // pass created.
    const bool made = isFolder(path) || (mayMakeFolders() && fw::CreateFolderPath(path));
    if (created)
        *created = made;
    keepPath(keep, path);
    return path;
}

// Unlike folder(), gives an empty string when the folder is missing and could not be made.
QString CProjectManager::folderOrEmpty(const QString& relative)
{
    bool made = false;
    const QString path = folder(relative, nullptr, &made);
    return made ? path : QString();
}

bool CProjectManager::makeFolder(const QString& relative)
{
    bool made = false;
    folder(relative, nullptr, &made);
    return made;
}

QString CProjectManager::GetResourceDir() { return folder(kResource); }
QString CProjectManager::GetPagesDir() { return folder(kPages, &m_strPagesDir); }
// Shares m_strPagesDir with GetPagesDir(), so the member holds whichever of the two was asked for
// last. The animation and icon library pairs below behave alike.
QString CProjectManager::GetGlobalPagesDir() { return folder(kGlobalPages, &m_strPagesDir); }
QString CProjectManager::GetIconsDir() { return folder(kIcons, &m_strIconsDir); }
QString CProjectManager::GetBkgImagesDir() { return folder(kBkgImages, &m_strBkgImagesDir); }
QString CProjectManager::GetAnimationsDir() { return folder(kAnimations, &m_strAnimationDir); }
QString CProjectManager::GetAnimationTempDir() { return folder(kAnimationTemp, &m_strAnimationDir); }
QString CProjectManager::GetIconLibraryDir() { return folder(kIconLibrary, &m_strIconLibraryDir); }
QString CProjectManager::GetIconLibraryTempDir() { return folder(kIconLibraryTemp, &m_strIconLibraryDir); }
QString CProjectManager::GetFontDir() { return folderOrEmpty(kFont); }
QString CProjectManager::GetWaveDir() { return folderOrEmpty(kWave); }
QString CProjectManager::GetUserBinDir() { return folderOrEmpty(kUserBin); }
QString CProjectManager::GetModuleOutputDir() { return outputFolder(kModuleOutput); }
QString CProjectManager::GetOutputFontDir() { return outputFolder(kOutputFont); }
QString CProjectManager::UpdateIconsDirMember() { return GetIconsDir(); }
QString CProjectManager::GetBkgImagesRelDir() { return kBkgImages; }
QString CProjectManager::GetIconsRelDir() { return kIcons; }

QString CProjectManager::outputFolder(const QString& relative)
{
    QString build;
    {
        std::lock_guard<std::mutex> lock(m_pathLock);
        build = m_strOutputBuildFolder;
    }
    if (build.isEmpty())
        return folder(relative);
    // While a build folder is set it takes the place of Output: "Output/KDRV/" with "/w/tmp/"
    // gives "/w/tmp/KDRV/".
    const QString path = build + relative.mid(kOutput.size());
    if (!isFolder(path) && mayMakeFolders())
        fw::CreateFolderPath(path);
    return path;
}

// An empty folder ends the redirection. Otherwise a closing slash is ensured, as outputFolder()
// appends names directly and OutputPathShown() must not match a sibling whose name only begins
// alike.
void CProjectManager::SetOutputBuildFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(m_pathLock);
    m_strOutputBuildFolder = folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

QString CProjectManager::OutputFolderPath() const { return fw::ResolvePath(projectFolder(), kOutput); }

// Recovers Output after an interrupted run, then judges the image folder inside it.
// OutputFolderPath() is used because GetOutputDir() would try to create missing folders.
void CProjectManager::RecoverOutput()
{
    if (!QDir::isAbsolutePath(m_strLocation) || m_strWorkFolderName.isEmpty())
        return;
    const QString output = OutputFolderPath();
    // "IMG" is filled by the disk-image step after the compile.
    fw::RecoverWholeFolder(output, {QStringLiteral("IMG")});
    // The image step writes the image, then its checksum list: a folder
    // without the list is one that step did not finish, and the image
    // writer's temporary files are what it left when it was killed.
    const QString images = fw::ResolvePath(output, kImg);
    if (!isFolder(images) || QFileInfo(images).isSymLink())
        return;
    if (!QFileInfo(images + QStringLiteral("project.chk")).isFile()) {
        DeleteFolderTree(images);
        return;
    }
    for (const QString& name : QDir(images).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (fw::IsTransientFileName(name) ||
            (name.startsWith(QLatin1String("Project_Image.img.")) && name.endsWith(QLatin1String(".tmp"))))
            QFile::remove(images + name);
    }
}

QString CProjectManager::GetOutputDir()
{
    QString path;
    {
        std::lock_guard<std::mutex> lock(m_pathLock);
        path = m_strOutputBuildFolder;
    }
    if (path.isEmpty())
        path = fw::ResolvePath(projectFolder(), kOutput);
    if (!isFolder(path))
        outputFolder(kModuleOutput);
    keepPath(&m_strOutputDir, path);
    return path;
}

QString CProjectManager::GetOutputImgDir()
{
    const QString path = fw::ResolvePath(GetOutputDir(), kImg);
    if (!isFolder(path) && mayMakeFolders())
        fw::CreateFolderPath(path);
    return path;
}

bool CProjectManager::ProjectDirExists() { return isFolder(GetProjectDir()); }

// GetPagesDir() tries to create a missing folder first, so false means that it could not be made.
bool CProjectManager::PagesDirExists() { return isFolder(GetPagesDir()); }

// A missing folder inside the working copy obeys mayMakeFolders(); other paths go straight to the
// file helper. The slash added to both sides keeps "/work/Demo2" from counting as inside
// "/work/Demo".
bool CProjectManager::CreateFolderPath(const QString& path)
{
    const QString inUse = QDir::cleanPath(projectFolder()) + u'/';
    if (QDir::isAbsolutePath(m_strLocation) && (QDir::cleanPath(path) + u'/').startsWith(inUse) && !isFolder(path) &&
        !mayMakeFolders())
        return false;
    return fw::CreateFolderPath(path);
}

// Does not ask mayMakeFolders(), which, once an identity is recorded, demands that the project
// folder already exists.
bool CProjectManager::CreateProjectDir()
{
    return QDir::isAbsolutePath(m_strLocation) && fw::CreateFolderPath(projectFolder());
}

bool CProjectManager::CreateOutputDirs() { return makeFolder(kOutput) && makeFolder(kModuleOutput); }
bool CProjectManager::CreateResourceDir() { return makeFolder(kResource); }
bool CProjectManager::CreatePagesDir() { return makeFolder(kPages); }
bool CProjectManager::CreateIconsDir() { return makeFolder(kIcons); }
bool CProjectManager::CreateBkgImagesDir() { return makeFolder(kBkgImages); }
bool CProjectManager::CreateAnimationDirs() { return makeFolder(kAnimations) && makeFolder(kAnimationTemp); }
bool CProjectManager::CreateIconLibraryDirs() { return makeFolder(kIconLibrary) && makeFolder(kIconLibraryTemp); }
bool CProjectManager::CreateFontDir() { return makeFolder(kFont); }
bool CProjectManager::CreateWaveDir() { return makeFolder(kWave); }

bool CProjectManager::CreateProjectFolders()
{
    // Only a folder made here becomes this instance's working copy, to be
    // deleted when the project closes.
    const bool existed = QFileInfo::exists(projectFolder());
    if (!CreateProjectDir() || !CreateOutputDirs() || !CreateResourceDir() || !CreatePagesDir() ||
        !CreateIconsDir() || !CreateBkgImagesDir() || !CreateAnimationDirs() || !CreateFontDir())
        return false;
    // Unlike the folders above, these two steps do not fail the new project when they fail.
    CreateIconLibraryDirs();
    CreateWaveDir();
    if (!existed) {
        m_strOwnWorkingCopy = m_strLocation + m_strWorkFolderName;
        // Taken only now, since the identity belongs to a folder that exists; from here on
        // mayMakeFolders() holds the project to it.
        m_workingCopyIdentity = fw::FolderIdentity::Of(m_strOwnWorkingCopy);
        m_bSavedFolderExpected = false;
    }
    m_config.m_nProjectVersion = stamp::kCurrent;
    m_bLoaded = 1;
    m_addressTable.AddBufferVp();
    return true;
}

static bool isDeletableIn(const QString& path, const QString& location)
{
    // A location at the root would let every folder of the system pass; a
    // relative one would depend on the current folder.
    if (!QDir::isAbsolutePath(location) || QDir::cleanPath(location) == QLatin1String("/") ||
        !QDir::isAbsolutePath(path))
        return false;
    return fw::FolderDeletionRefusal(path, location).isEmpty();
}

bool CProjectManager::IsDeletableFolder(const QString& path) const { return isDeletableIn(path, m_strLocation); }

void CProjectManager::DeleteFolderTree(const QString& path) { removeTree(path, false); }

void CProjectManager::EmptyFolder(const QString& path) { removeTree(path, true); }

// The whole deletion runs again after the user freed the first entry that
// could not be deleted; the entries after it were already tried.
void CProjectManager::removeTree(const QString& path, bool keepFolder) { removeTreeIn(path, m_strLocation, keepFolder); }

void CProjectManager::removeTreeIn(const QString& path, const QString& location, bool keepFolder)
{
    if (!isDeletableIn(path, location) || !QFileInfo(path).isDir())
        return;
    // Ends on success, on a refusal, when no failing entry is named, or when there is no prompt or
    // it returns false. Only a true answer from the prompt starts another round, so an entry that
    // stays busy is asked about again.
    for (;;) {
        const fw::FolderResult r = keepFolder ? fw::EmptyFolder(path, location) : fw::DeleteFolder(path, location);
        if (r.ok || !r.refusal.isEmpty() || r.failedPaths.isEmpty())
            return;
        if (!m_busyEntryPrompt || !m_busyEntryPrompt(r.failedPaths.first(), r.reason))
            return;
    }
}

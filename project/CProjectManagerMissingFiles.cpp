// The files the loaded project names that the folder in use lacks. A
// left-over copy taken back after a kill may lack a file its lists still
// name (the kill came between the deletion of the file and the next write
// of its list); the saved folder or its mirror may still hold it. What
// neither holds is named before the first save, which would otherwise
// delete it from the saved folder without a word.
#include "project/CProjectManager.h"

#include "app/core/OutputSink.h"
#include "app/core/TextTable.h"
#include "canvas/PageFile.h"
#include "fw/base/WorkPoint.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FolderListing.h"
#include "project/ProjectTexts.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace {

// Whether no entry on the way from `folder` down to `path` inside it is a
// symbolic link: a file reached through one lies outside the project.
bool reachedWithoutLinks(const QString& folder, const QString& path)
{
    for (QString at = path; at.size() > folder.size(); at = at.left(at.lastIndexOf(u'/')))
        if (QFileInfo(at).isSymLink())
            return false;
    return true;
}

// The file at `relative` in the saved folder, else in its mirror, when it
// is a plain file there; empty when neither holds one.
QString fileKeptBeside(const QString& savedFolder, const QString& relative)
{
    for (const QString& folder : {savedFolder, savedFolder + QStringLiteral(".bak")}) {
        bool found = false;
        const QString path = fw::ResolvePath(folder, relative, &found);
        if (found && QFileInfo(path).isFile() && reachedWithoutLinks(folder, path))
            return path;
    }
    return {};
}

// A file the project names, in the folder in use, and what uses it (asked
// only when the file is lost, as finding the pages that use a picture
// reads every page).
struct NamedFile {
    QString path;
    std::function<QString()> users;
};

// The pictures of the icons and background images.
void addPictures(CProjectManager& p, QList<NamedFile>* files)
{
    const struct {
        const QList<CUnit*>& entries;
        QString folder;
        bool icons;
    } pictures[] = {{p.GetIconList(), p.GetIconsDir(), true}, {p.GetBkgImageList(), p.GetBkgImagesDir(), false}};
    for (const auto& table : pictures) {
        for (const CUnit* entry : table.entries) {
            fw::WorkPoint();
            const QString name = entry->GetFileName();
            if (name.isEmpty())
                continue;
            const bool icons = table.icons;
            files->append({fw::ResolvePath(table.folder, name + QStringLiteral(".bmp")), [&p, name, icons] {
                               const QStringList users = p.PagesUsingPicture(name, icons);
                               return users.isEmpty() ? GetProjectText(ProjectText::NoElementUsesIt)
                                                      : users.join(QStringLiteral(", "));
                           }});
        }
    }
}

// The animation frames, the icon-library pictures, the sounds, the user
// files and the Lua scripts, each used by the resource that lists it.
void addOtherResources(CProjectManager& p, QList<NamedFile>* files)
{
    const QString animations = p.GetAnimationsDir();
    for (const CAniPackage* animation : p.GetAnimationList()) {
        const QString name = animation->GetName();
        for (const QString& frame : animation->m_frames) {
            fw::WorkPoint();
            if (!frame.isEmpty() && !name.isEmpty())
                files->append({fw::ResolvePath(animations, name.left(6) + u'/' + frame), [name] { return name; }});
        }
    }
    for (const ClibIconPackage* library : p.GetIconLibraryList()) {
        const QString name = library->GetName();
        for (const CIconLibraryPic* icon : library->GetIcons())
            if (!icon->m_strPath.isEmpty())
                files->append({icon->m_strPath, [name] { return name; }});
    }
    const QString sounds = p.GetWaveDir();
    for (const CUnit* sound : p.m_waveInfo.GetList()) {
        fw::WorkPoint();
        const QString name = sound->GetName();
        if (!sound->GetFileName().isEmpty())
            files->append({fw::ResolvePath(sounds, sound->GetFileName() + QStringLiteral(".WAV")),
                           [name] { return name; }});
    }
    // The indexes are read by the open that follows; their names here.
    const bool olderLayout = p.m_config.m_nProjectVersion / 1000 == 2017;
    const QString userFiles = p.GetUserBinDir();
    const struct {
        QStringList names;
        QString user;
    } indexes[] = {{p.m_usrBinTable.IndexedNames(CUsrBinTable::UserFileIndex, olderLayout), QStringLiteral("USR.BIN")},
                   {p.m_luaScriptTable.IndexedNames(CUsrBinTable::LuaScriptIndex, olderLayout),
                    UiTexts().Tree(TreeText::LuaRoot)}};
    for (const auto& index : indexes)
        for (const QString& name : index.names) {
            fw::WorkPoint();
            files->append({fw::ResolvePath(userFiles, name), [user = index.user] { return user; }});
        }
}

} // namespace

bool CProjectManager::bringBackMissingFile(const QString& file, const QString& takenBackFrom)
{
    const QString project = GetProjectDir();
    if (takenBackFrom.isEmpty() || !file.startsWith(project))
        return false;
    const QString relative = file.mid(project.size());
    const QString kept = fileKeptBeside(takenBackFrom, relative);
    if (kept.isEmpty())
        return false;
    const QString keptIn = kept.left(kept.size() - relative.size() - 1);
    // Its folder may have gone with it (an animation's, a library's).
    CreateFolderPath(file.left(file.lastIndexOf(u'/') + 1));
    QString why;
    if (!fw::CopyFileAtomic(kept, file, &why)) {
        PrintOutput(GetProjectText(ProjectText::ProjectPartNotBroughtBack, {relative, keptIn, why}));
        return true;
    }
    PrintOutput(GetProjectText(ProjectText::ProjectPartBroughtBack, relative, keptIn));
    return true;
}

void CProjectManager::reportMissingFiles(const QString& takenBackFrom)
{
    const fw::FolderLookupScope lookups;
    reportMissingPageFiles(takenBackFrom);
    const bool takenBack = !takenBackFrom.isEmpty();
    QList<NamedFile> files;
    addPictures(*this, &files);
    // An open checks the pictures only; a copy taken back, every kind.
    if (takenBack)
        addOtherResources(*this, &files);
    const QString project = GetProjectDir();
    for (const NamedFile& named : files) {
        fw::WorkPoint();
        const QString shown = named.path.startsWith(project) ? named.path.mid(project.size()) : named.path;
        // One that cannot be looked at is not missing, nor replaced.
        bool isFile = false;
        if (const int why = fw::LookUpFailure(named.path, &isFile)) {
            PrintOutput(GetProjectText(ProjectText::ProjectPartUnreadable, shown, FailureReasonText(why)));
            continue;
        }
        if (isFile || bringBackMissingFile(named.path, takenBackFrom))
            continue;
        PrintOutput(takenBack ? GetProjectText(ProjectText::ProjectPartLost, shown, named.users())
                              : GetProjectText(ProjectText::ProjectPartMissing, shown));
    }
    reportCaseTwins();
}

void CProjectManager::reportCaseTwins()
{
    // Every reader takes the name as the project records it, else the first
    // in another case: the others of each group are named once, at the open.
    const QString project = GetProjectDir();
    fw::WorkPoint();
    // The output is made anew by each compile.
    const QList<QStringList> twins = fw::FindCaseTwins(project, {QStringLiteral("Output")});
    fw::WorkPoint();
    for (const QStringList& group : twins) {
        if (group.first().contains(QLatin1String(fw::kTransientPrefix)))
            continue;
        QStringList quoted;
        for (const QString& name : group)
            quoted << u'"' + name + u'"';
        PrintOutput(OutputTextOf(OutputText::NamesDifferOnlyInCase, {quoted.join(QStringLiteral(", "))}));
    }
}

void CProjectManager::reportMissingPageFiles(const QString& takenBackFrom)
{
    // A page whose file is lost for good is left out of the project, as the
    // tree file's reader leaves it out; a global page stays, written anew
    // without its elements.
    const bool takenBack = !takenBackFrom.isEmpty();
    const QList<CUnit*>& pages = m_pageTable.GetPages().GetList();
    QStringList leftOut;
    forEachPageEntry([&](const CUnit& entry, const QString& file) {
        // One that cannot be looked at is not missing: never written anew
        // without its elements, nor left out.
        bool isFile = false;
        if (const int why = fw::LookUpFailure(file, &isFile)) {
            PrintOutput(GetProjectText(ProjectText::PageFileUnreadable, SavedPath(file), FailureReasonText(why)));
            return;
        }
        if (isFile || bringBackMissingFile(file, takenBackFrom))
            return;
        const bool page = std::find(pages.begin(), pages.end(), &entry) != pages.end();
        if (!takenBack) {
            PrintOutput(GetProjectText(ProjectText::PageFileMissing, entry.GetFileName()));
        } else if (!page) {
            // Written anew without its elements, so that the compile finds
            // it and the next save keeps it, as the line says.
            CreateFolderPath(file.left(file.lastIndexOf(u'/') + 1));
            QString why;
            if (StoreEmptyPageFile(file, m_config.m_nProjectVersion, entry.GetName(), &why))
                PrintOutput(GetProjectText(ProjectText::PageFileLost, entry.GetFileName()));
            else
                PrintOutput(GetProjectText(ProjectText::PageFileLostNotWritten, entry.GetFileName(), why));
        } else {
            PrintOutput(GetProjectText(ProjectText::PageLeftOutLost, entry.GetFileName(), entry.GetName()));
            leftOut << entry.GetName();
        }
    });
    for (const QString& name : leftOut)
        m_pageTable.ForgetPage(name);
}

QSet<QString> CProjectManager::NamedFiles()
{
    const fw::FolderLookupScope lookups;
    const QString project = GetProjectDir();
    QList<NamedFile> files;
    addPictures(*this, &files);
    addOtherResources(*this, &files);
    QSet<QString> named;
    for (const NamedFile& f : files)
        if (f.path.startsWith(project))
            named.insert(f.path.mid(project.size()));
    forEachPageEntry([&](const CUnit&, const QString& file) {
        fw::WorkPoint();
        if (file.startsWith(project))
            named.insert(file.mid(project.size()));
    });
    return named;
}

bool CProjectManager::IsProjectsOwnFile(const QString& relative, const QSet<QString>& named) const
{
    if (named.contains(relative))
        return true;
    if (!relative.contains(u'/')) {
        // The project file, the tree, the indexes and the settings.
        static const QStringList kOwnKinds = {QStringLiteral(".vz9"), QStringLiteral(".vzk"), QStringLiteral(".xml"),
                                              QStringLiteral(".qxb"), QStringLiteral(".qxf"), QStringLiteral(".ini")};
        return std::any_of(kOwnKinds.begin(), kOwnKinds.end(),
                           [&](const QString& kind) { return relative.endsWith(kind, Qt::CaseInsensitive); });
    }
    // The folders only the editor writes into.
    static const QStringList kOwnFolders = {QStringLiteral("Resource/Pages/"), QStringLiteral("Resource/Global Pages/"),
                                            QStringLiteral("Resource/Font/")};
    return std::any_of(kOwnFolders.begin(), kOwnFolders.end(),
                       [&](const QString& folder) { return relative.startsWith(folder, Qt::CaseInsensitive); });
}

QStringList CProjectManager::NamedFilesMissingFromWorkingCopy()
{
    // Only what a save would take away from the saved folder: a file the
    // project names that the working copy has lost while the saved folder
    // still holds it. A file missing from both since the open was named
    // then, and a save loses nothing of it.
    const QString project = GetProjectDir();
    const QString saved = GetOriginalProjectDir();
    QStringList missing;
    if (project.isEmpty() || saved.isEmpty())
        return missing;
    const fw::FolderLookupScope lookups;
    for (const QString& relative : NamedFiles()) {
        fw::WorkPoint();
        // In the copy as in the saved folder, in any case of its name. One
        // that cannot be looked at (a read error, no right to look) is not
        // missing: the save that reads it says why it cannot.
        const QString inCopy = fw::ResolvePath(project, relative);
        bool isFile = false;
        if (fw::LookUpFailure(inCopy, &isFile) || isFile)
            continue;
        bool found = false;
        const QString there = fw::ResolvePath(saved, relative, &found);
        if (found && QFileInfo(there).isFile() && reachedWithoutLinks(saved, there))
            missing << relative;
    }
    missing.sort();
    return missing;
}

QStringList CProjectManager::BringBackFromSavedFolder(const QStringList& missing)
{
    const QString project = GetProjectDir();
    const QString saved = GetOriginalProjectDir();
    QStringList lost;
    for (const QString& relative : missing) {
        const QString kept = fileKeptBeside(saved, relative);
        if (kept.isEmpty()) {
            lost << relative;
            continue;
        }
        // Into its folder under the name that folder has.
        const QString file = fw::FileIn(project, relative);
        CreateFolderPath(file.left(file.lastIndexOf(u'/') + 1));
        QString why;
        if (!fw::CopyFileAtomic(kept, file, &why)) {
            PrintOutput(GetProjectText(ProjectText::ProjectPartNotBroughtBackNow,
                                       {relative, kept.left(kept.size() - relative.size() - 1), why}));
            lost << relative;
            continue;
        }
        PrintOutput(GetProjectText(ProjectText::ProjectPartBroughtBackNow, relative,
                                   kept.left(kept.size() - relative.size() - 1)));
    }
    return lost;
}

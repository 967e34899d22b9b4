// The project file the user opened: the refusal of a path that names no
// file, the name the project takes of the file it was opened from, and the
// working copy held across the open that follows Save As, to take the
// project back from should that open fail.
#include "project/CProjectManager.h"

#include "app/core/OutputSink.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FolderIdentity.h"
#include "fw/files/FolderListing.h"
#include "fw/files/PlainFileName.h"
#include "project/ProjectTexts.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString parentOf(const QString& path) { return path.left(path.lastIndexOf(u'/')); }
QString nameOf(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// One name in another case or Unicode form (as an archive made on a Mac
// gives names: decomposed).
bool sameNameInAnyForm(const QString& a, const QString& b)
{
    return fw::SameFileName(a.normalized(QString::NormalizationForm_C), b.normalized(QString::NormalizationForm_C));
}

} // namespace

QString CProjectManager::ProjectFileNotThereText(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return GetProjectText(ProjectText::NotAProjectFile, path);
    if (const int why = fw::LookUpFailure(path))
        return GetProjectText(ProjectText::ProjectFileNotLookedAt, path, FailureReasonText(why));
    QString text = GetProjectText(ProjectText::ProjectFileNotFound, path);
    // The nearest folder on the way that is there may hold the file under a
    // name that is no UTF-8, which the path given can never name.
    QString folder = QDir::cleanPath(info.absoluteFilePath());
    do
        folder = parentOf(folder);
    while (!folder.isEmpty() && !QFileInfo(folder).isDir());
    const QStringList names = fw::NamesNotInUtf8(folder.isEmpty() ? QStringLiteral("/") : folder);
    if (!names.isEmpty())
        text += GetProjectText(ProjectText::NamesNotInUtf8, folder.isEmpty() ? QStringLiteral("/") : folder,
                               names.join(QStringLiteral(", ")));
    return text;
}

void CProjectManager::takeNameOfOpenedFile(const QString& loaded, const QString& savedFolder)
{
    const QString copy = parentOf(loaded);
    const QString fileName = nameOf(loaded);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString stem = fileName.left(dot);
    const QString recorded = m_strProjectName;
    // The recorded name leads to the file opened, in whatever case (".vzk"
    // of an older project too).
    if (dot <= 0 || nameOf(fw::FileIn(copy, recorded + fileName.mid(dot))) == fileName)
        return;
    m_strProjectName = stem;
    // The tree file of that name, where there is none: the tree the project
    // was saved with, copied under it. A tree found only in another case is
    // another project file's where that file stands beside it (a copy whose
    // name differs only in case).
    bool found = false;
    const QString tree = nameOf(fw::ResolvePath(copy, stem + QStringLiteral(".xml"), &found));
    const bool anothersTree = found && tree != stem + QStringLiteral(".xml") &&
                              QFileInfo(copy + u'/' + tree.chopped(4) + QStringLiteral(".vz9")).isFile();
    QString readFrom;
    if (!found || anothersTree) {
        bool recordedFound = false;
        const QString recordedTree = fw::ResolvePath(copy, recorded + QStringLiteral(".xml"), &recordedFound);
        if (recordedFound && fw::CopyFileAtomic(recordedTree, copy + u'/' + stem + QStringLiteral(".xml")))
            readFrom = savedFolder + u'/' + nameOf(recordedTree);
    }
    if (sameNameInAnyForm(recorded, stem))
        return;
    const QString folder = copy + u'/';
    QString line = GetProjectText(ProjectText::OpenedFileNameTaken,
                                  {savedFolder + u'/' + fileName, recorded, stem,
                                   savedFolder + u'/' + nameOf(ProjectFileIn(folder, QStringLiteral(".vz9"))),
                                   savedFolder + u'/' + nameOf(ProjectFileIn(folder, QStringLiteral(".xml")))});
    if (!readFrom.isEmpty())
        line += GetProjectText(ProjectText::TreeReadFrom, readFrom);
    PrintOutput(line);
}

CProjectManager::HeldWorkingCopy CProjectManager::HoldWorkingCopy()
{
    HeldWorkingCopy held;
    const QString path = m_strLocation + m_strWorkFolderName;
    if (m_strWorkFolderName.isEmpty() || m_strOwnWorkingCopy.isEmpty() ||
        QDir::cleanPath(path) != QDir::cleanPath(m_strOwnWorkingCopy) || !WorkingCopyIsOwn())
        return held;
    held.location = m_strLocation;
    held.workFolderName = m_strWorkFolderName;
    held.projectFile = ProjectFile(QStringLiteral(".vz9"));
    held.identity = m_workingCopyIdentity;
    held.lock = std::move(m_workingCopyLock);
    held.note = std::move(m_inUseNote);
    held.savedFolderExpected = m_bSavedFolderExpected;
    held.savedFolderStamps = m_savedFolderStamps;
    held.savedFolderStampUnknown = m_bSavedFolderStampUnknown;
    held.savedEntries = m_savedEntries;
    held.workingEntries = m_workingEntries;
    held.savedHashes = m_savedHashes;
    held.workingHashes = m_workingHashes;
    held.savedEntriesKnown = m_bSavedEntriesKnown;
    held.workingEntriesKnown = m_bWorkingEntriesKnown;
    held.othersFilesNamed = m_othersFilesNamed;
    // DeleteWorkingCopy leaves it from now on.
    m_strOwnWorkingCopy.clear();
    return held;
}

bool CProjectManager::TakeBackHeldCopy(HeldWorkingCopy& held)
{
    const QString path = held.location + held.workFolderName;
    if (!held.IsHeld() || fw::WhyNotTheSameFolder(path, held.identity))
        return false;
    Reset();
    held.note.reset();
    setWorkingCopy(QDir::cleanPath(held.location), path, std::move(held.lock));
    held.workFolderName.clear();
    if (!loadWorkingCopy(held.projectFile, held.projectFile, false))
        return false;
    m_bSavedFolderExpected = held.savedFolderExpected;
    m_savedFolderStamps = held.savedFolderStamps;
    m_bSavedFolderStampUnknown = held.savedFolderStampUnknown;
    // As they were recorded: what the copy holds now may have changed since.
    m_savedEntries = held.savedEntries;
    m_savedHashes = held.savedHashes;
    m_bSavedEntriesKnown = held.savedEntriesKnown;
    m_workingEntries = held.workingEntries;
    m_workingHashes = held.workingHashes;
    m_bWorkingEntriesKnown = held.workingEntriesKnown;
    m_othersFilesNamed = held.othersFilesNamed;
    m_bModified = 1;
    return true;
}

void CProjectManager::DeleteHeldCopy(HeldWorkingCopy& held)
{
    const QString path = held.location + held.workFolderName;
    if (held.note)
        held.note->Stop(true);
    held.note.reset();
    if (held.IsHeld() && !fw::WhyNotTheSameFolder(path, held.identity))
        retireWorkingCopy(path, held.workFolderName, held.location);
    held.workFolderName.clear();
    held.lock.Release();
}

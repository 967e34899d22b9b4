/*
 * Keeps earlier compile output by renaming whole folders, not by copying files. A successful Take
 * sets m_bTaken and is to be followed by either Restore or Discard, which clear it and do nothing
 * without it. putBack does the moving back for both Restore and Take.
 */
#include "app/COutputSnapshot.h"

#include "fw/files/AtomicFile.h"
#include "fw/files/FolderListing.h"
#include "project/CProjectManager.h"

#include <QDir>
#include <QFileInfo>

namespace {

const char* const kOutputFolders[] = {"KDRV", "Font", "IMG"};

// QFileInfo::exists follows links and is false for one whose target is gone; the second test still
// counts such a link as occupying the name.
bool exists(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// Moves a folder (no trailing "/") to a name that must be free.
bool moveFolder(const QString& from, const QString& to) { return fw::RenameNoReplace(from, to); }

QString withoutSlash(const QString& path) { return path.endsWith(u'/') ? path.chopped(1) : path; }

} // namespace

QString COutputSnapshot::KeepFolder() const
{
    return m_project.m_strLocation + m_project.m_strWorkFolderName + QStringLiteral("/.velquin-last-output/");
}

QString COutputSnapshot::outputFolder(const QString& name) const
{
    const QString project = m_project.m_strLocation + m_project.m_strWorkFolderName + QLatin1Char('/');
    return withoutSlash(fw::ResolvePath(project, QStringLiteral("Output/") + name));
}

QString COutputSnapshot::keptFolder(const QString& name) const { return KeepFolder() + name; }

bool COutputSnapshot::Take()
{
    if (!QDir::isAbsolutePath(m_project.m_strLocation) || m_project.m_strWorkFolderName.isEmpty())
        return false;
    // When the leftover cannot be put back, Take stops here and leaves it in the keeping folder.
    if (exists(KeepFolder()) && !putBack(nullptr))
        return false;
    if (!QDir().mkpath(KeepFolder()))
        return false;
    for (const char* name : kOutputFolders) {
        const QString current = outputFolder(QLatin1String(name));
        if (!exists(current))
            continue;
        if (!moveFolder(current, keptFolder(QLatin1String(name)))) {
            putBack(nullptr);
            return false;
        }
    }
    // Set last, so that a Take that failed leaves Restore and Discard without effect.
    m_bTaken = true;
    return true;
}

bool COutputSnapshot::Restore(QString* failedPath)
{
    if (!m_bTaken)
        return true;
    // Cleared whatever the outcome, so a second Restore returns true without touching anything;
    // what stayed behind is tried again by the next Take.
    m_bTaken = false;
    return putBack(failedPath);
}

bool COutputSnapshot::putBack(QString* failedPath)
{
    bool ok = true;
    for (const char* name : kOutputFolders) {
        const QString current = outputFolder(QLatin1String(name));
        const QString kept = keptFolder(QLatin1String(name));
        if (exists(current))
            m_project.DeleteFolderTree(current + QLatin1Char('/'));
        if (!exists(kept))
            continue;
        // The target is tested again because its deletion may have failed; its parent folder is
        // created first, since a rename needs one.
        if (exists(current) || !QDir().mkpath(QFileInfo(current).absolutePath()) || !moveFolder(kept, current)) {
            // Only the first failure is reported, while the loop still tries the remaining
            // folders.
            if (ok && failedPath)
                *failedPath = kept;
            ok = false;
        }
    }
    // After a failure the keeping folder must stay, as it holds the only copy of that output.
    if (ok)
        m_project.DeleteFolderTree(KeepFolder());
    return ok;
}

void COutputSnapshot::Discard()
{
    if (!m_bTaken)
        return;
    m_bTaken = false;
    if (exists(KeepFolder()))
        m_project.DeleteFolderTree(KeepFolder());
}

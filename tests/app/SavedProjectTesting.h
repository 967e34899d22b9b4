#pragma once
// What the tests of a project on disks that change under the main window
// share: a project made, saved and closed through the commands, opened
// again through File > Open, a page added from the tree, and the files a
// save carries, to tell a saved folder that holds exactly its working
// copy's project.
#include "MainWindowTesting.h"

#include "../project/ProjectFolderSupport.h"

#include "dialogs/CDlgProjectSetting.h"

#include "project/SavedFolderStamp.h"
#include "tree/CFileView.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTreeWidget>

#include <cstring>
#include <sys/stat.h>
#include <functional>

namespace savedproject {

// The files of the project folder and of the folders a save enters, each
// as its relative path and SHA-1, sorted: a saved folder and the working
// copy it was saved from give the same list.
inline QStringList SyncedFiles(const QString& folder)
{
    QStringList out;
    const std::function<void(const QString&, const QString&, int)> walk = [&](const QString& dir,
                                                                              const QString& relative, int depth) {
        const QFileInfoList entries =
            QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            if (entry.fileName().startsWith(QLatin1String(".velquin-")) || entry.isSymLink())
                continue;
            if (entry.isDir()) {
                if (PassesSyncFilter(entry.fileName(), depth))
                    walk(entry.absoluteFilePath(), relative + entry.fileName() + '/', depth + 1);
                continue;
            }
            QFile f(entry.absoluteFilePath());
            f.open(QIODevice::ReadOnly);
            out << relative + entry.fileName() + ' ' +
                       QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
        }
    };
    walk(folder, QString(), 0);
    out.sort();
    return out;
}

inline void SetMode(const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); }

// Every file and folder below `folder` (the folder itself last) to `file`
// and `dir` modes.
inline void SetTreeModes(const QString& folder, mode_t file, mode_t dir)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList folders;
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isDir())
            folders << it.filePath();
        else
            SetMode(it.filePath(), file);
    }
    folders << folder;
    for (const QString& f : folders)
        SetMode(f, dir);
}

// The system's text of an errno value, as the lines carry it.
inline QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

inline bool SaidSaveSucceeded(const QStringList& lines) { return lines.contains("> SUCCESS:Save succeed"); }

// A line of a failure that ends with the reason.
inline bool SaidWhy(const QStringList& lines, const QString& why)
{
    for (const QString& line : lines)
        if ((line.startsWith("> ERROR:") || line.startsWith("> WARNING:")) && line.contains(why))
            return true;
    return false;
}

// A new project `name` in `location` through New, saved once and left open.
inline void MakeProjectAndSave(CMainFrame& frame, ScriptedUser& user, const QString& location, const QString& name)
{
    user.newProjectLocation = location;
    user.newProjectName = name;
    frame.Router().Route(32791);
    ASSERT_TRUE(openProject().m_bLoaded);
    frame.Router().Route(32945);
    ASSERT_FALSE(openProject().m_bModified);
}

// Project Settings from the menu: `edit` done in its dialog, then OK.
inline void EditProjectSettings(CMainFrame& frame, ScriptedUser& user,
                                const std::function<void(CDlgProjectSetting&)>& edit)
{
    user.onOtherModal = [&edit](QDialog& d) {
        auto* settings = dynamic_cast<CDlgProjectSetting*>(&d);
        if (!settings)
            return IDCANCEL;
        edit(*settings);
        settings->OnBnClickedOk();
        return settings->result();
    };
    frame.Router().Route(33064);
    user.onOtherModal = {};
}

// The same, closed again.
inline void MakeSavedProject(CMainFrame& frame, ScriptedUser& user, const QString& location,
                             const QString& name = "Demo")
{
    ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(frame, user, location, name));
    ASSERT_TRUE(QFileInfo::exists(location + name + "/" + name + ".vz9"));
    // The save's notice is shown while the project is open.
    QCoreApplication::processEvents();
    frame.Router().Route(33191);
    ASSERT_FALSE(openProject().m_bLoaded);
}

// Opens the saved project `folder` through File > Open.
inline void OpenSavedProject(CMainFrame& frame, ScriptedUser& user, const QString& folder)
{
    user.openPaths = {folder + "/" + QFileInfo(folder).fileName() + ".vz9"};
    frame.Router().Route(32792);
    ASSERT_TRUE(openProject().m_bLoaded);
}

// A new page from the tree, written into the working copy at once; the
// project is modified.
inline void AddPage(CMainFrame& frame)
{
    frame.m_wndFileView->Tree()->setCurrentItem(frame.m_wndFileView->Root(NODE_PAGES_ROOT));
    frame.m_wndFileView->OnNewPage();
    ASSERT_TRUE(openProject().m_bModified);
}

// The texts of the message boxes the user was shown (logged "box:<text>").
inline QStringList BoxesOf(const ScriptedUser& user)
{
    QStringList boxes;
    for (const QString& entry : user.log)
        if (entry.startsWith("box:"))
            boxes << entry.mid(4);
    return boxes;
}

// Every entry below `folder`, hidden ones too, with its size: what a
// command made or removed there shows.
inline QStringList EntriesBelow(const QString& folder)
{
    QStringList entries;
    for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        entries << path.mid(folder.size()) + " " + QString::number(it.fileInfo().isDir() ? -1 : it.fileInfo().size());
    }
    entries.sort();
    return entries;
}

// The lines that say a file of the project is not there, that something
// was dropped or left out, or that the tree was made anew.
inline QStringList MissingLines(const QStringList& lines)
{
    QStringList found;
    for (const QString& line : lines)
        for (const char* word : {"missing", "dropped", "rebuilt", "left out", "Failed", "deleted", "not there"})
            if (line.contains(QLatin1String(word), Qt::CaseInsensitive)) {
                found << line;
                break;
            }
    return found;
}

// A test's name made of a table row's description.
template <typename Info>
std::string RowName(const Info& info)
{
    QString name = QString::fromLatin1(info.param.what);
    name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
    return name.toStdString();
}

// The page windows open now, by title.
inline QStringList OpenPages()
{
    QStringList titles;
    for (CPageDocumentLink* d : theApp.GetPageDocuments())
        titles << d->GetTitle();
    titles.sort();
    return titles;
}

} // namespace savedproject

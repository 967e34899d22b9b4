// Where an open project's folders stand: a project on read-only media, in
// a folder the user cannot write, on a full disk; its folder moved,
// renamed, deleted, linked or gone with its disk while it is open.
#include "app/core/CCorvaneApp.h"
#include "project/CProjectFileSync.h"
#include "project/CProjectManager.h"
#include "fw/files/FileFailure.h"
#include "project/ProjectTexts.h"
#include "project/WorkingCopyNote.h"

#include "ProjectFileFixture.h"
#include "ProjectFolderSupport.h"
#include "ProjectTestSupport.h"
#include "ScratchMounts.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace working_copy_places_test {

using testsupport::ScratchTmpfs;
using testsupport::TempFolder;
using testsupport::Unprivileged;
using testsupport::writeFile;

namespace {

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

void setMode(const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); }

bool writable(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IWUSR);
}

bool there(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

class WorkingCopyPlaces : public testing::Test {
protected:
    void SetUp() override
    {
        theApp.m_editorState.m_nLanguage = 0;
        theApp.m_Multilingual.SetLanguage(0);
    }

    // A saved project "<location>Demo": its project file, a page, a
    // global page and its settings.
    QString makeSaved(const QString& location)
    {
        const QString folder = location + "Demo";
        put(folder + "/Demo.vz9", fixture::ProjectFile(fixture::ProjectFileContent{}));
        put(folder + "/Demo.xml", "<Project/>");
        put(folder + "/Resource/Pages/PG0000", "page");
        put(folder + "/Resource/Global Pages/GPG000", "global page");
        put(folder + "/Resource/Config.ini", "[PROJECT SETTING]\r\n");
        return folder;
    }
    static void put(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(writeFile(path, bytes));
    }
    bool saveAll()
    {
        return p.SaveProjectFile() && sync.SaveToSavedFolder(0);
    }

    TempFolder tmp;
    DialogRecorder dialogs;
    OutputRecorder output;
    CProjectManager p;
    CProjectFileSync sync{&p};
};

} // namespace

// A project copied from read-only media keeps the modes it had there: its
// working copy is still the editor's own to write, and the open says once
// what of the saved folder a save cannot write.
TEST_F(WorkingCopyPlaces, ACopyOfReadOnlyMediaIsWritable)
{
    // Paths are relative to the location, which holds the saved folder
    // "Demo" and its mirror.
    const struct {
        const char* what;
        QStringList readOnlyFiles;
        QStringList readOnlyFolders;
        QString named;   // what the open names
        QString changed; // the file changed before the save
        bool savesInPlace;
    } cases[] = {
        {"files 0444 and folders 0555",
         {"Demo/Demo.vz9", "Demo/Demo.xml", "Demo/Resource/Pages/PG0000", "Demo/Resource/Global Pages/GPG000",
          "Demo/Resource/Config.ini"},
         {"Demo/Resource/Pages", "Demo/Resource/Global Pages", "Demo/Resource", "Demo"},
         "Demo",
         "Demo.xml",
         false},
        {"only the project file", {"Demo/Demo.vz9"}, {}, "Demo/Demo.vz9", "Demo.vz9", true},
        {"only the tree file", {"Demo/Demo.xml"}, {}, "Demo/Demo.xml", "Demo.xml", true},
        {"a page file", {"Demo/Resource/Pages/PG0000"}, {}, "Demo/Resource/Pages/PG0000", "Resource/Pages/PG0000", true},
        {"its mirror", {}, {"Demo.bak"}, "Demo.bak", "Demo.xml", false},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString location = tmp.path() + QString("row%1/").arg(row++);
        // The project is the user's, as one copied from the media is.
        Unprivileged user(tmp.path());
        if (!Unprivileged::BitsBind())
            GTEST_SKIP() << "the rights of root cannot be dropped here";
        const QString saved = makeSaved(location);
        QDir().mkpath(location + "Demo.bak");
        for (const QString& f : c.readOnlyFiles)
            setMode(location + f, 0444);
        for (const QString& d : c.readOnlyFolders)
            setMode(location + d, 0555);
        output.lines.clear();
        ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        const QString copy = p.GetProjectDir();
        for (const QString& f : c.readOnlyFiles)
            EXPECT_TRUE(writable(copy + f.mid(5))) << f.toStdString();
        EXPECT_TRUE(p.SaveProjectFile()) << "the working copy takes the save";
        const QStringList lines = output.all();
        const QString named = location + c.named;
        if (!c.readOnlyFolders.isEmpty())
            EXPECT_EQ(lines.count(GetProjectText(ProjectText::SavedFolderReadOnly, {saved, named, reason(EACCES)})), 1)
                << lines.join('\n').toStdString();
        else
            EXPECT_EQ(lines.count(GetProjectText(ProjectText::SavedFilesReadOnly, saved, named)), 1)
                << lines.join('\n').toStdString();

        // The save into the saved folder says why it cannot be made, or
        // replaces the read-only files with the working copy's.
        output.lines.clear();
        put(copy + c.changed, "changed");
        EXPECT_EQ(sync.SaveToSavedFolder(0), c.savesInPlace);
        if (c.savesInPlace) {
            EXPECT_TRUE(writable(saved + "/" + c.changed));
        } else {
            const QStringList failed = output.all();
            ASSERT_EQ(failed.size(), 1) << failed.join('\n').toStdString();
            EXPECT_TRUE(failed.first().startsWith("ERROR:Save failed!")) << failed.first().toStdString();
            EXPECT_TRUE(failed.first().contains(": " + reason(EACCES))) << failed.first().toStdString();
        }
        p.DeleteWorkingCopy();
        p.Reset();
        for (const QString& d : c.readOnlyFolders)
            setMode(location + d, 0755);
        EXPECT_FALSE(there(location + "Demo_0.tmp"));
    }
}

// What the open names of a saved folder a save cannot write: the first
// folder, else the first file, in the order of the folder's names (each
// folder before its files, its files before its subfolders); nothing of
// what a save leaves alone (a folder it does not synchronise, a link).
TEST_F(WorkingCopyPlaces, TheOpenNamesTheFirstPartASaveCannotWrite)
{
    const struct {
        const char* what;
        QStringList readOnlyFiles;   // 0444, relative to the location
        QStringList readOnlyFolders; // 0555
        QStringList othersFiles;     // 0644 and of another user
        QString named;               // the file or folder named, or none
        bool folder;
    } cases[] = {
        {"a folder's files before its subfolders'", {"Demo/Resource/Pages/PG0000", "Demo/Resource/Config.ini"}, {}, {},
         "Demo/Resource/Config.ini", false},
        {"the project's own files first", {"Demo/Resource/Config.ini", "Demo/Demo.xml"}, {}, {}, "Demo/Demo.xml", false},
        {"names in order", {"Demo/Resource/Pages/PG0000", "Demo/Resource/Global Pages/GPG000"}, {}, {},
         "Demo/Resource/Global Pages/GPG000", false},
        {"folders in order", {}, {"Demo/Resource/Pages", "Demo/Resource/Global Pages"}, {}, "Demo/Resource/Global Pages",
         true},
        {"a folder before any file", {"Demo/Demo.xml"}, {"Demo/Resource/Pages"}, {}, "Demo/Resource/Pages", true},
        {"an outer folder before an inner one", {}, {"Demo/Resource/Pages", "Demo/Resource"}, {}, "Demo/Resource", true},
        {"a file of another user", {}, {}, {"Demo/Resource/Pages/PG0000"}, "Demo/Resource/Pages/PG0000", false},
        {"a file in a folder no save takes", {"Demo/Notes/todo.txt"}, {"Demo/Notes"}, {}, "", false},
        {"a library icon", {"Demo/Resource/IconLibrary/ICO001/LDI0000.bmp"}, {}, {},
         "Demo/Resource/IconLibrary/ICO001/LDI0000.bmp", false},
        {"a folder inside a library", {"Demo/Resource/IconLibrary/ICO001/sub/x.bmp"}, {"Demo/Resource/IconLibrary/ICO001/sub"},
         {}, "", false},
        {"nothing", {}, {}, {}, "", false},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Another user's file needs root to make it.
        if (!c.othersFiles.isEmpty() && ::getuid() != 0)
            continue;
        const QString location = tmp.path() + QString("named%1/").arg(row++);
        Unprivileged user(tmp.path());
        if (!Unprivileged::BitsBind())
            GTEST_SKIP() << "the rights of root cannot be dropped here";
        const QString saved = makeSaved(location);
        put(saved + "/Notes/todo.txt", "notes");
        put(saved + "/Resource/IconLibrary/ICO001/LDI0000.bmp", "icon");
        put(saved + "/Resource/IconLibrary/ICO001/sub/x.bmp", "x");
        put(location + "elsewhere.txt", "outside");
        setMode(location + "elsewhere.txt", 0444);
        ASSERT_EQ(::symlink(QFile::encodeName(location + "elsewhere.txt").constData(),
                            QFile::encodeName(saved + "/Resource/Pages/link").constData()),
                  0);
        for (const QString& f : c.othersFiles) {
            user.regain();
            ASSERT_TRUE(QFile::remove(location + f));
            put(location + f, "of another user");
            setMode(location + f, 0644);
            user.drop();
        }
        for (const QString& f : c.readOnlyFiles)
            setMode(location + f, 0444);
        for (const QString& d : c.readOnlyFolders)
            setMode(location + d, 0555);
        output.lines.clear();
        dialogs.texts.clear();
        ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1) << dialogs.texts.join('\n').toStdString();
        const QStringList lines = output.all();
        const QStringList said = lines.filter("WARNING:The saved project " + saved + " ");
        if (c.named.isEmpty())
            EXPECT_EQ(said, QStringList()) << lines.join('\n').toStdString();
        else if (c.folder)
            EXPECT_EQ(said, QStringList{GetProjectText(ProjectText::SavedFolderReadOnly,
                                                       {saved, location + c.named, reason(EACCES)})})
                << lines.join('\n').toStdString();
        else
            EXPECT_EQ(said, QStringList{GetProjectText(ProjectText::SavedFilesReadOnly, saved, location + c.named)})
                << lines.join('\n').toStdString();
        p.DeleteWorkingCopy();
        p.Reset();
        for (const QString& d : c.readOnlyFolders)
            setMode(location + d, 0755);
        user.regain();
    }
}

// The open reads the saved folder's folders to finish a save cut short
// and for its copy, and for nothing else: what a save cannot write and the
// stamp of the state it copied are learnt by the copy as it goes. Each of
// its files but the project file (whose head is read first) is opened once,
// by the copy: the files were just written, so the hashes of their bytes
// are kept, and come from the copy's own reads.
TEST_F(WorkingCopyPlaces, TheOpenListsEachSavedFolderOnlyForARecoveryAndItsCopy)
{
    const QString saved = makeSaved(tmp.path());
    put(saved + "/Resource/IconLibrary/ICO001/LDI0000.bmp", "icon");
    put(saved + "/Resource/USRBIN/notes.bin", "user file");
    put(saved + "/Notes/todo.txt", "notes");
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    QHash<int, QString> folders;
    const QStringList names = {"", "/Resource", "/Resource/Pages", "/Resource/Global Pages", "/Resource/IconLibrary",
                               "/Resource/IconLibrary/ICO001", "/Resource/USRBIN", "/Notes"};
    for (const QString& name : names) {
        const int wd = ::inotify_add_watch(watcher, QFile::encodeName(saved + name).constData(), IN_OPEN);
        ASSERT_GE(wd, 0) << name.toStdString();
        folders.insert(wd, name);
    }
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    // Each folder's own openings (the events without a name), and those of
    // the files in them.
    QHash<QString, int> opened;
    QHash<QString, int> filesOpened;
    alignas(struct inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(watcher, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            if (event->len == 0 && (event->mask & IN_OPEN))
                ++opened[folders.value(event->wd)];
            else if ((event->mask & (IN_OPEN | IN_ISDIR)) == IN_OPEN)
                ++filesOpened[folders.value(event->wd) + '/' + QString::fromUtf8(event->name)];
            at += ssize_t(sizeof(struct inotify_event)) + event->len;
        }
    }
    ::close(watcher);
    for (const QString& name : names) {
        // The recovery of a save cut short and the copy; a folder no save
        // takes only for the copy.
        const int reads = name == "/Notes" ? 1 : 2;
        EXPECT_EQ(opened.value(name), reads) << "Demo" << name.toStdString();
    }
    QDirIterator files(saved, QDir::Files, QDirIterator::Subdirectories);
    int seen = 0;
    while (files.hasNext()) {
        const QString relative = files.next().mid(saved.size());
        if (relative != "/Demo.vz9") {
            EXPECT_EQ(filesOpened.value(relative), 1) << relative.toStdString();
            ++seen;
        }
    }
    EXPECT_GE(seen, 6);
    p.DeleteWorkingCopy();
    p.Reset();
}

// A save reads each folder of the saved project for the recovery of a save
// cut short, for its stamp (whose walk gives the entries the save keeps),
// for the mirror's plan and its own and for the comparisons of their files,
// and each folder of the working copy for its plan (which gives the copy's
// entries) and its comparisons: no walk of either again for what they
// hold, nor after the save. A save that changes a file adds only the
// staging, the commit and the stamp it will leave, told before the commit.
TEST_F(WorkingCopyPlaces, ASaveReadsEachFolderForItsPlanAndItsStampOnly)
{
    const QString saved = makeSaved(tmp.path());
    put(saved + "/Resource/USRBIN/notes.bin", "user file");
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    ASSERT_TRUE(saveAll());
    // The files that save replaced go on a thread of their own first.
    sync.WaitForReplacedFiles();
    const QString copy = QDir::cleanPath(p.GetProjectDir());
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    QHash<int, QString> folders;
    const QStringList names = {"", "/Resource", "/Resource/Pages", "/Resource/Global Pages", "/Resource/USRBIN"};
    for (const QString& root : {saved, copy})
        for (const QString& name : names) {
            // Its closes too, so that no two openings in a row are taken
            // for one.
            const int wd =
                ::inotify_add_watch(watcher, QFile::encodeName(root + name).constData(), IN_OPEN | IN_CLOSE_NOWRITE);
            ASSERT_GE(wd, 0) << (root + name).toStdString();
            folders.insert(wd, (root == saved ? "saved" : "copy") + name);
        }
    const auto openings = [&] {
        QHash<QString, int> opened;
        alignas(struct inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(watcher, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
                if (event->len == 0 && (event->mask & IN_OPEN))
                    ++opened[folders.value(event->wd)];
                at += ssize_t(sizeof(struct inotify_event)) + event->len;
            }
        return opened;
    };
    ASSERT_TRUE(sync.SaveToSavedFolder(0));
    const QHash<QString, int> unchanged = openings();
    put(copy + "/Resource/USRBIN/notes.bin", "user file, changed");
    ASSERT_TRUE(sync.SaveToSavedFolder(0));
    sync.WaitForReplacedFiles();
    const QHash<QString, int> changed = openings();
    ::close(watcher);
    // Per folder: nothing changed in the saved folder and the copy, then the
    // same with the user file changed.
    const struct {
        const char* folder;
        int saved, copy, savedChanged, copyChanged;
    } expected[] = {
        // The root: its lock, the save's note that it is under way there
        // and the flush of the copy's stamp file too, and after a change the
        // flush of the save's mark.
        {"", 7, 3, 12, 4},
        {"/Resource", 5, 1, 7, 1},
        {"/Resource/Pages", 6, 2, 7, 2},
        {"/Resource/Global Pages", 6, 2, 7, 2},
        // The folder of the changed file: its staging and commit too.
        {"/Resource/USRBIN", 5, 2, 11, 4},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.folder);
        EXPECT_EQ(unchanged.value(QString("saved") + e.folder), e.saved);
        EXPECT_EQ(unchanged.value(QString("copy") + e.folder), e.copy);
        EXPECT_EQ(changed.value(QString("saved") + e.folder), e.savedChanged);
        EXPECT_EQ(changed.value(QString("copy") + e.folder), e.copyChanged);
    }
    EXPECT_EQ(testsupport::readFile(saved + "/Resource/USRBIN/notes.bin"), "user file, changed");
    p.DeleteWorkingCopy();
    p.Reset();
}

// A project in a folder the user cannot write, or on a read-only file
// system, is refused with the reason and what the user can do; nothing is
// made. On a full disk the open says that.
TEST_F(WorkingCopyPlaces, AProjectWhoseCopyCannotBeMadeSaysWhy)
{
    // A folder the user cannot write.
    {
        const QString location = tmp.path() + "closed/";
        const QString saved = makeSaved(location);
        setMode(location, 0555);
        Unprivileged user(tmp.path());
        if (!Unprivileged::BitsBind())
            GTEST_SKIP() << "the rights of root cannot be dropped here";
        EXPECT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 0);
        EXPECT_EQ(dialogs.texts, QStringList{GetProjectText(ProjectText::WorkingCopyCannotBeMade,
                                                            {saved, location.chopped(1), reason(EACCES)})});
        EXPECT_EQ(NamesBelow(location).filter("Demo_"), QStringList());
        user.regain();
        setMode(location, 0755);
    }
    ScratchTmpfs disk(tmp.path() + "disk", "1m");
    if (!disk.mounted())
        GTEST_SKIP() << disk.why;
    const QString location = tmp.path() + "disk/";
    const QString saved = makeSaved(location);
    const QStringList before = NamesBelow(location);
    // A read-only file system.
    dialogs.texts.clear();
    ASSERT_TRUE(disk.setReadOnly(true));
    EXPECT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 0);
    EXPECT_EQ(dialogs.texts, QStringList{GetProjectText(ProjectText::WorkingCopyCannotBeMade,
                                                        {saved, location.chopped(1), reason(EROFS)})});
    ASSERT_TRUE(disk.setReadOnly(false));
    // A full disk: the copy is cut short, and the open says by what.
    dialogs.texts.clear();
    put(saved + "/Resource/Background Images/DP0000.bmp", QByteArray(64 * 1024, 'b'));
    const QStringList full = NamesBelow(location);
    ASSERT_TRUE(disk.leaveFree(16 * 1024));
    EXPECT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 0);
    ASSERT_EQ(dialogs.texts.size(), 1);
    EXPECT_TRUE(dialogs.texts.first().startsWith("The project cannot be opened: its working copy could not be made "
                                                 "complete (" + saved))
        << dialogs.texts.first().toStdString();
    EXPECT_TRUE(dialogs.texts.first().endsWith(": " + reason(ENOSPC) + ").")) << dialogs.texts.first().toStdString();
    disk.unfill();
    EXPECT_EQ(NamesBelow(location), full) << "nothing is left of the copy";
    EXPECT_EQ(before.size() + 2, full.size());
}

// A working copy moved away while the project is open (its location
// renamed, deleted, or gone with its disk) is never made again in part at
// its old place: the getters and writers make nothing there, and a save
// says what happened.
TEST_F(WorkingCopyPlaces, NothingIsMadeWhereAWorkingCopyWas)
{
    ScratchTmpfs disk(tmp.path() + "stick", "4m");
    const struct {
        const char* what;
        const char* location;
        std::function<bool(const QString& location)> move;
    } cases[] = {
        {"location renamed", "renamed/", [](const QString& l) { return QDir().rename(l, l.chopped(1) + "-moved"); }},
        {"location deleted", "deleted/", [](const QString& l) { return QDir(l).removeRecursively(); }},
        {"copy replaced by another folder", "replaced/",
         [](const QString& l) {
             return QDir().rename(l + "Demo_0.tmp", l + "Elsewhere") && QDir().mkdir(l + "Demo_0.tmp");
         }},
        {"disk taken away", "stick/", [&disk](const QString&) { return disk.takeAway(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (QByteArray(c.location) == "stick/" && !disk.mounted())
            GTEST_SKIP() << disk.why;
        const QString location = tmp.path() + c.location;
        const QString saved = makeSaved(location);
        ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        const QString copy = p.GetProjectDir();
        ASSERT_TRUE(c.move(location));
        const QStringList left = NamesBelow(location);
        output.lines.clear();

        EXPECT_NE(p.WhyWorkingCopyIsNotOwn(), 0);
        for (const QString& folder : {p.GetPagesDir(), p.GetGlobalPagesDir(), p.GetIconsDir(), p.GetAnimationsDir(),
                                      p.GetOutputDir(), p.GetOutputImgDir(), p.GetModuleOutputDir()})
            EXPECT_TRUE(folder.startsWith(copy)) << folder.toStdString();
        EXPECT_EQ(p.GetWaveDir(), QString());
        EXPECT_EQ(p.GetUserBinDir(), QString());
        EXPECT_FALSE(p.CreateFolderPath(p.GetAnimationsDir() + "ANI001/"));
        EXPECT_FALSE(p.PagesDirExists());
        EXPECT_EQ(p.GetOriginalProjectDir(), saved);
        p.m_bModified = 1;
        EXPECT_FALSE(p.SaveProjectFile());
        EXPECT_FALSE(sync.SaveToSavedFolder(0));
        EXPECT_EQ(NamesBelow(location), left) << "nothing made";
        const QStringList lines = output.all();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().startsWith("ERROR:Save failed! The project's working copy " + copy.chopped(1) +
                                            " is no longer where this editor made it ("))
            << lines.last().toStdString();
        // Closing leaves alone what stands at its place now; only the note
        // that it is in use goes from the copy, wherever it is.
        p.DeleteWorkingCopy();
        QStringList closed = left;
        closed.removeIf([](const QString& name) { return name.endsWith(u'/' + kWorkingCopyNoteName); });
        EXPECT_EQ(NamesBelow(location), closed);
        p.Reset();
    }
}

// The saved folder renamed, moved or deleted while the project is open: a
// save makes nothing in its place and tells its caller, who asks; made
// again when asked, it holds the whole project. One replaced by a link is
// never saved through.
TEST_F(WorkingCopyPlaces, ASavedFolderGoneIsMadeAgainOnlyWhenAsked)
{
    const QString location = tmp.path();
    const QString saved = makeSaved(location);
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    ASSERT_TRUE(saveAll());
    const QStringList savedBefore = ContentListing(saved);
    ASSERT_TRUE(QDir().rename(saved, location + "Renamed"));
    output.lines.clear();
    EXPECT_FALSE(saveAll());
    EXPECT_TRUE(sync.SavedFolderGone());
    EXPECT_FALSE(sync.SavedFolderChangedElsewhere()) << "no other editor";
    EXPECT_FALSE(there(saved));
    EXPECT_EQ(output.all(), QStringList()) << "the caller asks";
    sync.PrintNotReplaced();
    EXPECT_EQ(output.all(), QStringList{GetProjectText(ProjectText::SavedFolderGone, saved)});

    // Made again: the whole project, and the mirror keeps the last state.
    const QStringList mirrorBefore = ContentListing(saved + ".bak");
    EXPECT_TRUE(p.SaveProjectFile() && sync.SaveToSavedFolder(0, false, true));
    EXPECT_EQ(ContentListing(saved), savedBefore);
    EXPECT_EQ(ContentListing(saved + ".bak"), mirrorBefore);
    EXPECT_TRUE(saveAll()) << "no question about another editor after it";

    // A link in its place.
    ASSERT_TRUE(QDir().rename(saved, location + "Real"));
    ASSERT_TRUE(QFile::link(location + "Real", saved));
    output.lines.clear();
    EXPECT_FALSE(saveAll());
    EXPECT_FALSE(sync.SavedFolderGone());
    EXPECT_EQ(output.all(), QStringList{GetProjectText(ProjectText::SavedFolderIsLink, saved, location + "Real")});
}

// A project folder that is a symbolic link is worked on where it really
// is: its working copy and mirror lie beside the real folder, and it saves
// in place; the open says so once.
TEST_F(WorkingCopyPlaces, ALinkedProjectFolderSavesInPlace)
{
    const QString real = makeSaved(tmp.path() + "disk/");
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "desk"));
    const QString link = tmp.path() + "desk/Demo";
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_EQ(p.OpenWorkingCopy(link + "/Demo.vz9"), 1);
    EXPECT_EQ(p.m_strLocation, tmp.path() + "disk/");
    EXPECT_EQ(output.all().count(GetProjectText(ProjectText::ProjectFolderIsLink, link, real)), 1);
    EXPECT_TRUE(there(tmp.path() + "disk/Demo_0.tmp"));
    p.m_bModified = 1;
    put(p.GetPagesDir() + "PG0001", "new page");
    EXPECT_TRUE(saveAll());
    EXPECT_TRUE(there(real + "/Resource/Pages/PG0001"));
    EXPECT_TRUE(there(real + ".bak"));
    EXPECT_EQ(NamesBelow(tmp.path() + "desk/"), QStringList{"Demo"}) << "nothing beside the link";
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    // A link met inside the saved folder is never saved through, and the
    // line says why.
    ASSERT_TRUE(QDir().rename(real + "/Resource/Pages", tmp.path() + "pages"));
    ASSERT_TRUE(QFile::link(tmp.path() + "pages", real + "/Resource/Pages"));
    put(p.GetPagesDir() + "PG0002", "another page");
    output.lines.clear();
    // (The saved folder changed meanwhile: the user lets this save replace it.)
    EXPECT_FALSE(sync.SaveToSavedFolder(0, true));
    // (The mirror, which never carries a link either, says it left it out.)
    EXPECT_EQ(output.all().value(output.all().size() - 1),
              SaveFailedLine(real + "/Resource/Pages/", fw::kReasonSymbolicLink));
    EXPECT_TRUE(output.all().last().endsWith(": it is a symbolic link"));
    EXPECT_FALSE(there(tmp.path() + "pages/PG0002"));
}

// A save of many files, staged on several threads, into a saved folder on
// a full disk of its own says why it could not be made.
TEST_F(WorkingCopyPlaces, ASaveOfManyFilesIntoAFullDiskSaysWhy)
{
    const QString saved = makeSaved(tmp.path());
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    ASSERT_TRUE(QDir().rename(saved, saved + "-made"));
    ScratchTmpfs disk(saved, "256k");
    if (!disk.mounted())
        GTEST_SKIP() << disk.why;
    ASSERT_EQ(testsupport::run("cp", {"-a", saved + "-made/.", saved}).exitCode, 0);
    for (int i = 1; i <= 400; ++i)
        put(p.GetPagesDir() + QString("PG%1").arg(i, 4, 10, QChar('0')), QByteArray(2048, char('a' + i % 26)));
    output.lines.clear();
    EXPECT_FALSE(sync.SaveToSavedFolder(0, true));
    const QStringList lines = output.all();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith("ERROR:Save failed! " + saved + "/Resource/Pages/PG")) << lines.last().toStdString();
    EXPECT_TRUE(lines.last().endsWith(": " + reason(ENOSPC))) << lines.last().toStdString();
    EXPECT_FALSE(there(saved + "/Resource/Pages/PG0001")) << "a save is whole or not at all";
}

// An entry that cannot be deleted is offered with the reason it cannot be:
// held by a program (a folder another file system is mounted on), a
// read-only file system, a folder the user cannot write.
TEST_F(WorkingCopyPlaces, AnEntryThatCannotBeDeletedIsOfferedWithItsReason)
{
    p.m_strLocation = tmp.path();
    p.m_strWorkFolderName = "Demo_0.tmp";
    p.m_strProjectName = "Demo";
    const QString out = p.GetProjectDir() + "Output/";
    std::vector<std::pair<QString, int>> offered;
    p.m_busyEntryPrompt = [&offered](const QString& path, int why) {
        offered.emplace_back(path, why);
        return false;
    };
    // A file system mounted inside.
    {
        put(out + "IMG/image.bin", "x");
        ScratchTmpfs mounted(out + "IMG/inner", "64k");
        if (!mounted.mounted())
            GTEST_SKIP() << mounted.why;
        p.DeleteFolderTree(out + "IMG/");
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0], std::make_pair(out + "IMG/inner", int(EBUSY)));
    }
    // A read-only file system.
    offered.clear();
    ScratchTmpfs disk(out + "KDRV", "64k");
    put(out + "KDRV/PAGES.BIN", "x");
    ASSERT_TRUE(disk.setReadOnly(true));
    p.EmptyFolder(out + "KDRV/");
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], std::make_pair(out + "KDRV/PAGES.BIN", int(EROFS)));
    ASSERT_TRUE(disk.setReadOnly(false));
    // A folder the user cannot write.
    offered.clear();
    put(out + "Font/font.bin", "x");
    setMode(out + "Font", 0555);
    {
        Unprivileged user(QStringList{tmp.path(), p.GetProjectDir(), out});
        p.DeleteFolderTree(out + "Font/");
    }
    setMode(out + "Font", 0755);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], std::make_pair(out + "Font/font.bin", int(EACCES)));
}

} // namespace working_copy_places_test

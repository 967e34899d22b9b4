/*
 * Checks on real disk folders how a CProjectManager names, creates and deletes the folder tree of
 * a working copy. The manager's location and work folder name give the root of that tree, so both
 * have to be set before a getter can create anything. The getters return full paths and leave some
 * of them in members, while deletion takes full paths from the caller and judges them against the
 * location. Expected paths are put together by the tests themselves and compared with the disk
 * afterwards, including the cases where creation or deletion has to fail.
 */
#include "project/CProjectManager.h"

#include "ProjectTestSupport.h"
#include "ScratchMounts.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace project_folders_test {

using testsupport::TempFolder;
using testsupport::Unprivileged;
using testsupport::writeFile;

namespace {

// QFileInfo::exists follows links, so a link whose target is missing would count as absent. The
// second test makes such a link count, which the deletion checks need to notice one left behind.
bool exists(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }
bool isDir(const QString& path) { return QFileInfo(path).isDir(); }

// The ASSERT macro needs a function returning void, and it leaves only this helper: the calling
// test runs on after a failed write.
void makeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(writeFile(path, "x"));
}

// Meant for folders: with the execute bit kept, entries can still be looked up by path, but
// without the write bit none can be added or removed.
void readOnly(const QString& path) { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner); }
void writable(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The location has to end in a slash, since the parts are joined as they stand: "/t/" gives
// "/t/Demo_1.tmp/", while "/t" would give "/tDemo_1.tmp/".
struct Project {
    explicit Project(const QString& location)
    {
        p.m_strLocation = location;
        p.m_strWorkFolderName = QStringLiteral("Demo_1.tmp");
        p.m_strProjectName = QStringLiteral("Demo");
    }
    // Built without GetProjectDir, so that expected paths do not depend on the code under test.
    QString dir() const { return p.m_strLocation + QStringLiteral("Demo_1.tmp/"); }
    CProjectManager p;
};

} // namespace

TEST(ProjectFolders, GettersBuildAndCreateTheTree)
{
    TempFolder tmp;
    Project pr(tmp.path());
    CProjectManager& p = pr.p;
    EXPECT_EQ(p.GetProjectDir(), pr.dir());
    // Asking for the project folder's path alone creates nothing; these two checks must stay ahead
    // of the getters below, which do create it.
    EXPECT_FALSE(p.ProjectDirExists());
    EXPECT_FALSE(exists(pr.dir()));

    const struct {
        const char* name;
        QString (CProjectManager::*getter)();
        const char* relative;
    } getters[] = {
        {"resource", &CProjectManager::GetResourceDir, "Resource/"},
        {"pages", &CProjectManager::GetPagesDir, "Resource/Pages/"},
        {"global pages", &CProjectManager::GetGlobalPagesDir, "Resource/Global Pages/"},
        {"icons", &CProjectManager::GetIconsDir, "Resource/Icons/"},
        {"icons member", &CProjectManager::UpdateIconsDirMember, "Resource/Icons/"},
        {"backgrounds", &CProjectManager::GetBkgImagesDir, "Resource/Background Images/"},
        {"animations", &CProjectManager::GetAnimationsDir, "Resource/Animations/"},
        {"animation work", &CProjectManager::GetAnimationTempDir, "Resource/Animation_temp/"},
        {"icon libraries", &CProjectManager::GetIconLibraryDir, "Resource/IconLibrary/"},
        {"icon library work", &CProjectManager::GetIconLibraryTempDir, "Resource/IconLibrary_temp/"},
        {"fonts", &CProjectManager::GetFontDir, "Resource/Font/"},
        {"sounds", &CProjectManager::GetWaveDir, "Resource/Wave/"},
        {"user files", &CProjectManager::GetUserBinDir, "Resource/USRBIN/"},
        {"module output", &CProjectManager::GetModuleOutputDir, "Output/KDRV/"},
        {"output fonts", &CProjectManager::GetOutputFontDir, "Output/Font/"},
        {"output", &CProjectManager::GetOutputDir, "Output/"},
        {"image", &CProjectManager::GetOutputImgDir, "Output/IMG/"},
    };
    for (const auto& g : getters) {
        SCOPED_TRACE(g.name);
        // The parentheses around the member pointer are needed because a call binds tighter than
        // the .* operator.
        const QString path = (p.*g.getter)();
        EXPECT_EQ(path, pr.dir() + QString::fromLatin1(g.relative));
        EXPECT_TRUE(isDir(path));
    }
    EXPECT_TRUE(p.ProjectDirExists());
    EXPECT_EQ(CProjectManager::GetBkgImagesRelDir(), QStringLiteral("Resource/Background Images/"));
    EXPECT_EQ(CProjectManager::GetIconsRelDir(), QStringLiteral("Resource/Icons/"));
    // The kept results.
    EXPECT_EQ(p.m_strProjectDir, pr.dir());
    // The path expected here is that of the global pages row, which runs after the pages row; the
    // next line likewise expects the animation work folder, not the animations row before it.
    // Moving rows in the table can therefore change what these members hold.
    EXPECT_EQ(p.m_strPagesDir, pr.dir() + "Resource/Global Pages/");
    EXPECT_EQ(p.m_strAnimationDir, pr.dir() + "Resource/Animation_temp/");
    EXPECT_EQ(p.m_strOutputDir, pr.dir() + "Output/");
}

TEST(ProjectFolders, OutputFoldersOnDemand)
{
    TempFolder tmp;
    Project pr(tmp.path());
    EXPECT_EQ(pr.p.GetOutputDir(), pr.dir() + "Output/");
    EXPECT_TRUE(isDir(pr.dir() + "Output/KDRV"));
    // Output brings its KDRV subfolder along, but IMG waits for its own getter, so this check has
    // to come before that call.
    EXPECT_FALSE(exists(pr.dir() + "Output/IMG"));
    EXPECT_EQ(pr.p.GetOutputImgDir(), pr.dir() + "Output/IMG/");
    EXPECT_TRUE(isDir(pr.dir() + "Output/IMG"));

    // The pages folder deleted from outside is made again.
    ASSERT_TRUE(QDir().mkpath(pr.dir() + "Resource/Pages"));
    ASSERT_TRUE(QDir(pr.dir() + "Resource/Pages").removeRecursively());
    // Not a mere query: it makes the missing folder again and then reports that it exists.
    EXPECT_TRUE(pr.p.PagesDirExists());
    EXPECT_TRUE(isDir(pr.dir() + "Resource/Pages"));
}

TEST(ProjectFolders, FoldersThatCannotBeMade)
{
    TempFolder tmp;
    Project pr(tmp.path());
    // A file stands where the resource folder belongs.
    makeFile(pr.dir() + "Resource");
    // These getters report failure with an empty string.
    EXPECT_EQ(pr.p.GetWaveDir(), QString());
    EXPECT_EQ(pr.p.GetFontDir(), QString());
    EXPECT_EQ(pr.p.GetUserBinDir(), QString());
    // This one returns the path even though no folder could be made, so a non-empty result proves
    // nothing; PagesDirExists tells the two cases apart.
    EXPECT_EQ(pr.p.GetPagesDir(), pr.dir() + "Resource/Pages/");
    EXPECT_FALSE(pr.p.PagesDirExists());

    // A read-only location.
    TempFolder tmp2;
    // Permission bits do not hold back a privileged user, so the read-only part needs an ordinary
    // one.
    Unprivileged user(tmp2.path());
    Project ro(tmp2.path());
    // The work folder must exist before its write access is taken away; what fails then is making
    // Resource inside it.
    ASSERT_TRUE(QDir().mkpath(ro.dir()));
    readOnly(ro.dir());
    EXPECT_EQ(ro.p.GetWaveDir(), QString());
    EXPECT_EQ(ro.p.GetPagesDir(), ro.dir() + "Resource/Pages/");
    EXPECT_FALSE(exists(ro.dir() + "Resource"));
    writable(ro.dir());
}

TEST(ProjectFolders, CreateProjectFolders)
{
    TempFolder tmp;
    Project pr(tmp.path());
    ASSERT_TRUE(pr.p.CreateProjectFolders());
    EXPECT_EQ(pr.p.m_bLoaded, 1);
    for (const char* f : {"Output", "Output/KDRV", "Resource", "Resource/Pages", "Resource/Icons",
                          "Resource/Background Images", "Resource/Animations", "Resource/Animation_temp",
                          "Resource/Font", "Resource/IconLibrary", "Resource/IconLibrary_temp", "Resource/Wave"})
        EXPECT_TRUE(isDir(pr.dir() + f)) << f;
    // Made on first use only.
    EXPECT_FALSE(exists(pr.dir() + "Resource/Global Pages"));
    EXPECT_FALSE(exists(pr.dir() + "Resource/USRBIN"));
    EXPECT_FALSE(exists(pr.dir() + "Output/IMG"));
    // The fixed VPs of a new project.
    EXPECT_EQ(pr.p.m_addressTable.GetStringList().size(), 1);
    EXPECT_EQ(pr.p.m_addressTable.GetN32List().size(), 8);

    // A failing resource folder stops before any of its subfolders.
    TempFolder tmp2;
    Project bad(tmp2.path());
    makeFile(bad.dir() + "Resource");
    EXPECT_FALSE(bad.p.CreateProjectFolders());
    EXPECT_EQ(bad.p.m_bLoaded, 0);
    // A failure is not rolled back: the output folders made before the resource folder stay.
    EXPECT_TRUE(isDir(bad.dir() + "Output/KDRV"));
    // Tests for a folder, not for existence, because the file put there above still bears this
    // name.
    EXPECT_FALSE(isDir(bad.dir() + "Resource"));
    EXPECT_EQ(bad.p.m_addressTable.GetStringList().size(), 0);
}

// At each level a folder already there in another case is taken up, and only what is missing gets
// the usual spelling. With "resource/background images" present, the pages folder becomes
// "resource/Pages/".
TEST(ProjectFolders, FolderNamesInAnotherCase)
{
    TempFolder tmp;
    Project pr(tmp.path());
    ASSERT_TRUE(QDir().mkpath(pr.dir() + "resource/background images"));
    ASSERT_TRUE(QDir().mkpath(pr.dir() + "OUTPUT/kdrv"));
    EXPECT_EQ(pr.p.GetBkgImagesDir(), pr.dir() + "resource/background images/");
    EXPECT_EQ(pr.p.GetPagesDir(), pr.dir() + "resource/Pages/");
    EXPECT_EQ(pr.p.GetOutputDir(), pr.dir() + "OUTPUT/");
    EXPECT_EQ(pr.p.GetModuleOutputDir(), pr.dir() + "OUTPUT/kdrv/");
    EXPECT_EQ(pr.p.GetOutputImgDir(), pr.dir() + "OUTPUT/IMG/");
    // No second folder may appear beside the one in use. This presumes a file system that tells
    // upper from lower case.
    EXPECT_FALSE(exists(pr.dir() + "Resource"));
    EXPECT_FALSE(exists(pr.dir() + "Output"));
}

TEST(ProjectFolders, NothingIsMadeWithoutALocation)
{
    TempFolder tmp;
    const QString cwd = QDir::currentPath();
    // Anything made from a relative path would land in this empty folder, where the last check
    // finds it.
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    // The machine's root may already hold such a folder, so its absence is checked later only if
    // it was absent before.
    const bool rootHadResource = exists(QStringLiteral("/Resource"));
    CProjectManager p; // a reset project: no location, no folder name
    // With location and name both empty only the slash is left, so the paths below point into the
    // root of the file system, yet nothing may be made there.
    EXPECT_EQ(p.GetProjectDir(), QStringLiteral("/"));
    EXPECT_EQ(p.GetResourceDir(), QStringLiteral("/Resource/"));
    EXPECT_EQ(p.GetWaveDir(), QString());
    EXPECT_EQ(p.GetOutputImgDir(), QStringLiteral("/Output/IMG/"));
    EXPECT_FALSE(p.CreateProjectFolders());
    if (!rootHadResource) {
        EXPECT_FALSE(exists(QStringLiteral("/Resource")));
    }
    // A location that is no absolute path makes nothing in the current folder.
    p.m_strLocation = QStringLiteral("relative/");
    p.m_strWorkFolderName = QStringLiteral("Demo_1.tmp");
    p.GetPagesDir();
    p.GetOutputDir();
    EXPECT_FALSE(p.CreateProjectFolders());
    EXPECT_TRUE(QDir(tmp.path()).isEmpty());
    // The current folder belongs to the whole process, so later tests would otherwise start in a
    // temporary folder.
    QDir::setCurrent(cwd);
}

TEST(ProjectFolders, EmptyAndDeleteTrees)
{
    TempFolder tmp;
    Project pr(tmp.path());
    const QString kdrv = pr.dir() + "Output/KDRV/";
    makeFile(kdrv + "PAGES.BIN");
    makeFile(kdrv + ".hidden");
    makeFile(kdrv + "a/b/c/deep.bin");
    ASSERT_TRUE(QFile::link(pr.dir() + "missing", kdrv + "a/dangling"));
    pr.p.EmptyFolder(kdrv);
    EXPECT_TRUE(isDir(kdrv));
    // The flags are spelled out because the default filter of isEmpty passes over hidden files and
    // dangling links, the very entries placed above.
    EXPECT_TRUE(QDir(kdrv).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));

    makeFile(pr.dir() + "Output/IMG/Project_Image.img");
    makeFile(pr.dir() + "Output/IMG/sub/x");
    // Unlike EmptyFolder, this removes the named folder as well; its sibling KDRV must remain.
    pr.p.DeleteFolderTree(pr.dir() + "Output/IMG/");
    EXPECT_FALSE(exists(pr.dir() + "Output/IMG"));
    EXPECT_TRUE(isDir(kdrv));

    // A file, or a path that does not exist: nothing happens.
    makeFile(pr.dir() + "Resource/Config.ini");
    pr.p.DeleteFolderTree(pr.dir() + "Resource/Config.ini");
    pr.p.EmptyFolder(pr.dir() + "Resource/Config.ini");
    pr.p.DeleteFolderTree(pr.dir() + "Resource/none");
    EXPECT_TRUE(exists(pr.dir() + "Resource/Config.ini"));

    // The working copy itself goes with its tree.
    pr.p.DeleteFolderTree(pr.dir());
    EXPECT_FALSE(exists(pr.dir()));
    EXPECT_TRUE(isDir(tmp.path()));
}

TEST(ProjectFolders, DeletionStaysInsideTheLocation)
{
    TempFolder tmp;
    // The location lies one level below the temporary folder, which leaves room for a sibling that
    // a wrong deletion would hit.
    const QString location = tmp.path() + "projects/";
    const QString outside = tmp.path() + "outside/";
    makeFile(outside + "keep.txt");
    makeFile(outside + "sub/keep.txt");
    makeFile(location + "Demo/Demo.vz9");
    makeFile(location + "Demo_1.tmp/Resource/Pages/PG0000");
    // The trailing slash is cut off so that the link's target is the plain folder name.
    ASSERT_TRUE(QFile::link(outside.chopped(1), location + "Demo_1.tmp/Resource/linked"));
    ASSERT_TRUE(QFile::link(outside.chopped(1), location + "alias"));

    Project pr(location);
    // Beginning with the location is not enough: "/t/projects/Demo_1.tmp/../../outside/" does so,
    // but resolves to "/t/outside/". The paths through links lead out in the same way without any
    // "..".
    const struct {
        const char* name;
        QString path;
    } refused[] = {
        {"the location itself", location},
        {"the location without its slash", location.chopped(1)},
        {"the folder above", tmp.path()},
        {"a sibling of the location", outside},
        {"the root", QStringLiteral("/")},
        {"a relative path", QStringLiteral("projects/Demo")},
        {"climbing out with ..", location + "Demo_1.tmp/../../outside/"},
        {"through a link below the location", location + "alias/sub/"},
        {"through a link inside the project", location + "Demo_1.tmp/Resource/linked/sub"},
        {"an empty path", QString()},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // The two deletion calls follow although the answer was no: they must refuse by themselves
        // and not count on the caller asking first.
        EXPECT_FALSE(pr.p.IsDeletableFolder(c.path));
        pr.p.DeleteFolderTree(c.path);
        pr.p.EmptyFolder(c.path);
        EXPECT_TRUE(exists(outside + "keep.txt"));
        EXPECT_TRUE(exists(outside + "sub/keep.txt"));
        EXPECT_TRUE(exists(location + "Demo/Demo.vz9"));
        EXPECT_TRUE(exists(location + "Demo_1.tmp/Resource/Pages/PG0000"));
    }

    // Whatever the state of the project object: reset, or placed at the root.
    CProjectManager reset;
    EXPECT_FALSE(reset.IsDeletableFolder(location + "Demo_1.tmp/"));
    reset.DeleteFolderTree(location + "Demo_1.tmp/");
    EXPECT_TRUE(exists(location + "Demo_1.tmp/Resource/Pages/PG0000"));
    CProjectManager atRoot;
    atRoot.m_strLocation = QStringLiteral("/");
    // Every absolute path lies below the root, so a location of "/" would permit anything; it
    // permits nothing instead. The same path is accepted further down for the manager with a
    // proper location.
    EXPECT_FALSE(atRoot.IsDeletableFolder(location + "Demo_1.tmp/"));
    CProjectManager relative;
    relative.m_strLocation = QStringLiteral("projects/");
    EXPECT_FALSE(relative.IsDeletableFolder(location + "Demo_1.tmp/"));

    // Links inside a deleted tree go as links; what they point to stays.
    ASSERT_TRUE(QFile::link(outside + "keep.txt", location + "Demo_1.tmp/Resource/file-link"));
    EXPECT_TRUE(pr.p.IsDeletableFolder(location + "Demo_1.tmp/"));
    // Comes after the refusals, which need this tree in place. It now holds a link to a folder and
    // one to a file, both leading outside.
    pr.p.DeleteFolderTree(location + "Demo_1.tmp/");
    EXPECT_FALSE(exists(location + "Demo_1.tmp"));
    EXPECT_TRUE(exists(outside + "keep.txt"));
    EXPECT_TRUE(exists(outside + "sub/keep.txt"));
    EXPECT_TRUE(exists(location + "Demo/Demo.vz9"));

    // A folder that is a link: emptying refuses it, deleting removes the link.
    pr.p.EmptyFolder(location + "alias");
    EXPECT_TRUE(exists(outside + "sub/keep.txt"));
    // Here the path names the link itself, even with a trailing slash, whereas "alias/sub/" above
    // went through it and was refused.
    pr.p.DeleteFolderTree(location + "alias/");
    EXPECT_FALSE(exists(location + "alias"));
    EXPECT_TRUE(exists(outside + "sub/keep.txt"));
    EXPECT_TRUE(exists(outside + "keep.txt"));
}

TEST(ProjectFolders, EntriesThatCannotBeDeleted)
{
    TempFolder tmp;
    Unprivileged user(tmp.path());
    Project pr(tmp.path());
    const QString held = pr.dir() + "Resource/Animations/ANI000/";
    makeFile(held + "frame0.bmp");
    // Removing a file needs write access to its folder, not to the file, so this holds frame0.bmp
    // in place. The file has to be made first.
    readOnly(held);

    // Without a prompt nothing is tried again.
    pr.p.DeleteFolderTree(pr.dir() + "Resource/Animations/");
    EXPECT_TRUE(exists(held + "frame0.bmp"));

    // The prompt names each entry; saying no leaves it.
    QStringList asked;
    // The prompt's answer decides what happens to the entry: false leaves it, true tries it again.
    pr.p.m_busyEntryPrompt = [&asked](const QString& path, int) {
        asked << path;
        return false;
    };
    pr.p.DeleteFolderTree(pr.dir() + "Resource/Animations/");
    // Stops the test here if nothing was asked, since first() must not be called on an empty list.
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first(), held + "frame0.bmp");
    EXPECT_TRUE(exists(held + "frame0.bmp"));

    // Once the user has freed the entry, trying again deletes everything.
    asked.clear();
    // The prompt plays the user: it restores write access while the deletion waits, so the retry
    // can succeed.
    pr.p.m_busyEntryPrompt = [&asked, held](const QString& path, int) {
        asked << path;
        writable(held);
        return true;
    };
    pr.p.DeleteFolderTree(pr.dir() + "Resource/Animations/");
    // One question in all: after the retry the file, its folder and the folder above go without
    // asking again.
    EXPECT_EQ(asked, QStringList({held + "frame0.bmp"}));
    EXPECT_FALSE(exists(pr.dir() + "Resource/Animations"));
}

} // namespace project_folders_test

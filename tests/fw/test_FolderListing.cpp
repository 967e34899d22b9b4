#include "fw/files/FolderListing.h"

#include "CaseBlindDisk.h"
#include "FixedModesDisk.h"
#include "MountTableWatch.h"
#include "TestSupport.h"

#include "fw/files/FolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <optional>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace folder_listing_test {

using testsupport::TempFolder;
using testsupport::writeFile;

TEST(FolderListing, WindowsOrder)
{
    TempFolder dir;
    for (const char* name : {"b", "B", "a", "_x", "A_B", "AB", "Z", "abc", "ABC", "10", "9", "\xC3\xA9"})
        ASSERT_TRUE(writeFile(dir.file(QString::fromUtf8(name)), "x"));
    ASSERT_TRUE(QDir().mkdir(dir.file("Pages")));
    // Upper-cased code units first ("_" after the letters, "AB" before
    // "A_B"), then the names' own units ("ABC" before "abc").
    EXPECT_EQ(fw::ListFolder(dir.path(), fw::ListFiles),
              (QStringList{"10", "9", "a", "AB", "ABC", "abc", "A_B", "B", "b", "Z", "_x", "\u00E9"}));
    EXPECT_EQ(fw::ListFolder(dir.path(), fw::ListFolders), QStringList{"Pages"});
    EXPECT_EQ(fw::ListFolder(dir.path()).size(), 13);
    EXPECT_TRUE(fw::ListFolder(dir.file("missing")).isEmpty());

    EXPECT_TRUE(fw::SameFileName("Background Images", "BACKGROUND images"));
    EXPECT_FALSE(fw::SameFileName("Icons", "Icon"));
    EXPECT_LT(fw::CompareFileNames("PG0001", "pg0002"), 0);
    EXPECT_EQ(fw::CompareFileNames("x", "x"), 0);
}

// Links are listed apart, whatever they point to; the rest as ListFolder
// lists it.
TEST(FolderListing, LinksApart)
{
    TempFolder dir;
    ASSERT_TRUE(writeFile(dir.file("b"), "x"));
    ASSERT_TRUE(writeFile(dir.file("A"), "x"));
    ASSERT_TRUE(QDir().mkdir(dir.file("Pages")));
    ASSERT_TRUE(QFile::link(dir.file("b"), dir.file("toFile")));
    ASSERT_TRUE(QFile::link(dir.file("Pages"), dir.file("toFolder")));
    ASSERT_TRUE(QFile::link(dir.file("gone"), dir.file("dangling")));
    const struct {
        fw::ListFilter filter;
        QStringList names;
    } cases[] = {
        {fw::ListFiles, {"A", "b"}},
        {fw::ListFolders, {"Pages"}},
        {fw::ListAll, {"A", "b", "Pages"}},
    };
    for (const auto& c : cases) {
        QStringList links{"stale"};
        EXPECT_EQ(fw::ListFolderWithoutLinks(dir.path(), c.filter, &links), c.names);
        EXPECT_EQ(links, (QStringList{"dangling", "toFile", "toFolder"}));
        EXPECT_EQ(fw::ListFolderWithoutLinks(dir.path(), c.filter, nullptr), c.names);
    }
}

TEST(FolderListing, CaseInsensitiveLookup)
{
    TempFolder dir;
    const QString base = dir.path() + "Demo";
    ASSERT_TRUE(QDir().mkpath(base + "/Resource/Background Images"));
    ASSERT_TRUE(writeFile(base + "/Resource/Background Images/DP0001-sky.bmp", "x"));
    ASSERT_TRUE(QDir().mkpath(base + "/Output/img"));
    ASSERT_TRUE(QDir().mkpath(base + "/Output/IMG"));
    ASSERT_TRUE(QDir().mkpath(base + "/Two/Img"));
    ASSERT_TRUE(QDir().mkpath(base + "/Two/IMG"));

    const struct {
        QString path;
        QString expected;
        bool found;
    } cases[] = {
        {base + "/Resource/Background Images/DP0001-sky.bmp", base + "/Resource/Background Images/DP0001-sky.bmp",
         true},
        {base + "/resource/BACKGROUND IMAGES/dp0001-SKY.BMP", base + "/Resource/Background Images/DP0001-sky.bmp",
         true},
        {base + "/RESOURCE/background images/", base + "/Resource/Background Images/", true},
        {base + "/Output/img", base + "/Output/img", true},          // the exact name first
        {base + "/Output/Img", base + "/Output/IMG", true},          // else the first in listing order
        {base + "/two/iMG", base + "/Two/IMG", true},
        {base + "/resource/Missing/dp0001-sky.bmp", base + "/Resource/Missing/dp0001-sky.bmp", false},
        {base + "/resource/background images/DP0002.bmp", base + "/Resource/Background Images/DP0002.bmp", false},
        {dir.path() + "demo", base, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        bool found = !c.found;
        EXPECT_EQ(fw::ResolvePath(c.path, &found), c.expected);
        EXPECT_EQ(found, c.found);
    }

    // Below a known folder, and relative to the current folder.
    const struct {
        QString relative;
        QString expected;
        bool found;
    } below[] = {
        {"resource/background images", base + "/Resource/Background Images", true},
        // Its folders in another case, the file as written.
        {"resource/background images/DP0001-sky.bmp", base + "/Resource/Background Images/DP0001-sky.bmp", true},
        {"Resource/Background Images/dp0001-SKY.bmp", base + "/Resource/Background Images/DP0001-sky.bmp", true},
        {"Resource/Background Images/DP0002.bmp", base + "/Resource/Background Images/DP0002.bmp", false},
        {"Resource/./background images/DP0001-sky.bmp", base + "/Resource/./Background Images/DP0001-sky.bmp", true},
        {"resource/missing/DP0001-sky.bmp", base + "/Resource/missing/DP0001-sky.bmp", false},
    };
    for (const bool scoped : {false, true}) {
        std::optional<fw::FolderLookupScope> scope;
        if (scoped)
            scope.emplace();
        for (const auto& c : below) {
            SCOPED_TRACE((c.relative + (scoped ? " in a scope" : "")).toStdString());
            bool found = !c.found;
            EXPECT_EQ(fw::ResolvePath(base, c.relative, &found), c.expected);
            EXPECT_EQ(found, c.found);
        }
    }
    bool found = false;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(base));
    const QString relative = fw::ResolvePath("RESOURCE/background images/dp0001-sky.bmp", &found);
    QDir::setCurrent(before);
    EXPECT_EQ(relative, QStringLiteral("Resource/Background Images/DP0001-sky.bmp"));
    EXPECT_TRUE(found);
}

// A name in the other Unicode form (as a folder copied through a Mac gives
// it: decomposed, or the reverse) is found under the form it has, in or
// out of a scope; one in both forms is found as asked.
TEST(FolderListing, ANameInTheOtherUnicodeFormIsFound)
{
    TempFolder dir;
    const QString composed = QString::fromUtf8("Caf\u00e9");
    const QString decomposed = composed.normalized(QString::NormalizationForm_D);
    ASSERT_NE(composed, decomposed);
    const QString folder = dir.path() + "forms";
    ASSERT_TRUE(QDir().mkpath(folder + "/both"));
    ASSERT_TRUE(writeFile(folder + "/" + decomposed + ".xml", "d"));
    ASSERT_TRUE(writeFile(folder + "/" + composed + ".vz9", "c"));
    ASSERT_TRUE(writeFile(folder + "/both/" + composed + ".xml", "c"));
    ASSERT_TRUE(writeFile(folder + "/both/" + decomposed + ".xml", "d"));
    for (const bool scoped : {false, true}) {
        SCOPED_TRACE(scoped ? "in a scope" : "without a scope");
        std::optional<fw::FolderLookupScope> scope;
        if (scoped)
            scope.emplace();
        EXPECT_EQ(fw::FileIn(folder, composed + ".xml"), folder + "/" + decomposed + ".xml");
        EXPECT_EQ(fw::FileIn(folder, decomposed + ".vz9"), folder + "/" + composed + ".vz9");
        EXPECT_EQ(fw::FileIn(folder, decomposed.toUpper() + ".XML"), folder + "/" + decomposed + ".xml");
        bool found = false;
        EXPECT_EQ(fw::ResolvePath(folder + "/" + composed + ".xml", &found), folder + "/" + decomposed + ".xml");
        EXPECT_TRUE(found);
        EXPECT_EQ(fw::FileIn(folder + "/both", composed + ".xml"), folder + "/both/" + composed + ".xml");
        EXPECT_EQ(fw::FileIn(folder + "/both", decomposed + ".xml"), folder + "/both/" + decomposed + ".xml");
    }
}

// The names of one folder that a file system ignoring case takes for one,
// at every depth, each group in listing order; links are not entered.
TEST(FolderListing, CaseTwinsAreFoundInEveryFolder)
{
    TempFolder dir;
    const QString root = dir.path();
    for (const char* folder : {"Resource/USRBIN", "Resource/Pages", "resource", "Output"})
        ASSERT_TRUE(QDir().mkpath(root + "/" + folder));
    for (const char* file : {"Demo.vz9", "demo.VZ9", "Resource/USRBIN/notes.txt", "Resource/USRBIN/NOTES.txt",
                             "Resource/USRBIN/Notes.txt", "Resource/USRBIN/other.txt", "Resource/Pages/PG0000",
                             "Output/x"})
        ASSERT_TRUE(writeFile(root + "/" + file, "x"));
    ASSERT_TRUE(QFile::link(root + "/Resource", root + "/Output/RESOURCE-link"));
    EXPECT_EQ(fw::FindCaseTwins(root), (QList<QStringList>{{"Demo.vz9", "demo.VZ9"},
                                                           {"Resource", "resource"},
                                                           {"Resource/USRBIN/NOTES.txt", "Resource/USRBIN/Notes.txt",
                                                            "Resource/USRBIN/notes.txt"}}));
    ASSERT_TRUE(writeFile(root + "/Output/X", "x"));
    EXPECT_EQ(fw::FindCaseTwins(root, {"OUTPUT", "Resource"}), (QList<QStringList>{{"Demo.vz9", "demo.VZ9"},
                                                                                  {"Resource", "resource"}}))
        << "folders left out";
    EXPECT_EQ(fw::FindCaseTwins(root + "/Resource/Pages"), QList<QStringList>{});
    EXPECT_EQ(fw::FindCaseTwins(root + "/missing"), QList<QStringList>{});
}

// The groups of one folder in the order of their names, and each group's
// names in that order too, whatever order the folder lists them in: a name
// whose upper-cased code units are another's is its twin (the dotless i
// upper-cases to "I").
TEST(FolderListing, CaseTwinsComeInTheOrderOfTheirNames)
{
    const QString dotless = QString(QChar(0x131)) + "con";
    const struct {
        const char* what;
        QStringList files;
        QList<QStringList> twins;
    } cases[] = {
        {"none", {"a", "b", "ab", "abc"}, {}},
        {"pairs", {"b", "B", "a", "A", "c"}, {{"A", "a"}, {"B", "b"}}},
        {"after the letters", {"x_1", "xa", "X_1", "XA"}, {{"XA", "xa"}, {"X_1", "x_1"}}},
        {"three apart", {"notes", "other", "NOTES", "zz", "Notes"}, {{"NOTES", "Notes", "notes"}}},
        {"a longer name", {"ab", "abc", "AB", "ABCD"}, {{"AB", "ab"}}},
        {"dotless i", {dotless, "icon", "ICON", "iconx"}, {{"ICON", "icon", dotless}}},
        {"in folders",
         {"Sub/b", "sub/B", "sub/b", "Sub/A", "Sub/a", "Sub/c"},
         {{"Sub", "sub"}, {"Sub/A", "Sub/a"}, {"sub/B", "sub/b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        for (const QString& file : c.files) {
            const QString path = dir.file(file);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            ASSERT_TRUE(writeFile(path, "x"));
        }
        EXPECT_EQ(fw::FindCaseTwins(dir.path()), c.twins);
    }
}

// A file system that keeps case is told so by an entry of the folder, or
// by a probe that leaves nothing behind; a folder taken as ignoring case
// for a test, and all below it, is.
TEST(FolderListing, AFolderThatKeepsCaseIsToldFromOneThatIgnoresIt)
{
    TempFolder dir;
    const QString empty = dir.file("empty");
    const QString full = dir.file("full");
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(QDir().mkpath(full));
    ASSERT_TRUE(writeFile(full + "/Notes.txt", "x"));
    EXPECT_FALSE(fw::FolderIgnoresCase(full));
    EXPECT_FALSE(fw::FolderIgnoresCase(empty));
    EXPECT_EQ(QDir(empty).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{})
        << "the probe is gone";
    fw::TreatFoldersAsIgnoringCaseForTests({empty});
    EXPECT_TRUE(fw::FolderIgnoresCase(empty));
    EXPECT_TRUE(fw::FolderIgnoresCase(empty + "/below"));
    EXPECT_FALSE(fw::FolderIgnoresCase(full));
    fw::TreatFoldersAsIgnoringCaseForTests({});
    EXPECT_FALSE(fw::FolderIgnoresCase(empty));
}

// A real FAT file system, mounted from an image through a loop device.
TEST(FolderListing, AFatDiskIgnoresCase)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a FAT image needs root";
    if (!testsupport::haveProgram("mkfs.fat"))
        GTEST_SKIP() << "mkfs.fat is not installed";
    TempFolder dir;
    const QString image = dir.file("fat.img");
    const QString mountPoint = dir.file("mnt");
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(4 * 1024 * 1024));
    f.close();
    ASSERT_EQ(testsupport::run("mkfs.fat", {image}).exitCode, 0);
    const auto mounted = testsupport::run("mount", {"-o", "loop", "-t", "vfat", image, mountPoint});
    if (mounted.exitCode != 0)
        GTEST_SKIP() << "this machine cannot mount a FAT image: " << mounted.err.trimmed().toStdString();
    const auto unmount = qScopeGuard([&] { testsupport::run("umount", {mountPoint}); });
    EXPECT_TRUE(fw::FolderIgnoresCase(mountPoint)) << "told by the probe, in an empty folder";
    ASSERT_TRUE(writeFile(mountPoint + "/notes.txt", "x"));
    EXPECT_TRUE(fw::FolderIgnoresCase(mountPoint));
}

// A copy onto a file system that ignores case, of a folder holding names
// that differ only in case, is refused before anything is written, naming
// them; onto one that keeps case it copies both.
TEST(FolderListing, ACopyOntoADiskThatIgnoresCaseRefusesTwins)
{
    TempFolder dir;
    const QString source = dir.file("project");
    ASSERT_TRUE(QDir().mkpath(source + "/Resource/USRBIN"));
    ASSERT_TRUE(writeFile(source + "/Resource/USRBIN/notes.txt", "lower"));
    ASSERT_TRUE(writeFile(source + "/Resource/USRBIN/NOTES.txt", "UPPER"));
    const QString stick = dir.file("stick");
    ASSERT_TRUE(QDir().mkpath(stick));
    fw::TreatFoldersAsIgnoringCaseForTests({stick});
    const auto restore = qScopeGuard([] { fw::TreatFoldersAsIgnoringCaseForTests({}); });
    for (const bool destinationIsNew : {false, true}) {
        SCOPED_TRACE(destinationIsNew);
        fw::CopyFolderOptions options;
        options.destinationIsNew = destinationIsNew;
        const QString to = stick + (destinationIsNew ? "/new" : "/copy");
        if (destinationIsNew)
            ASSERT_TRUE(QDir().mkpath(to));
        const fw::FolderResult r = fw::CopyFolder(source, to, options);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.refusal.contains("Resource/USRBIN/NOTES.txt and Resource/USRBIN/notes.txt"))
            << r.refusal.toStdString();
        EXPECT_EQ(QDir(to).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
        QDir(to).removeRecursively();
    }
    EXPECT_EQ(QDir(stick).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    const fw::FolderResult kept = fw::CopyFolder(source, dir.file("disk/copy"));
    EXPECT_TRUE(kept.ok) << kept.refusal.toStdString();
    EXPECT_EQ(testsupport::readFile(dir.file("disk/copy/Resource/USRBIN/notes.txt")), "lower");
    EXPECT_EQ(testsupport::readFile(dir.file("disk/copy/Resource/USRBIN/NOTES.txt")), "UPPER");
}

// exFAT through FUSE, as a stick from a Windows machine mounts: a name is
// found in any case, each spelling with an inode number of its own. The
// folder is told to ignore case (empty or not), and a lookup takes the
// name the folder lists, not the one asked for.
TEST(FolderListing, AnExfatStickThroughFuseIgnoresCaseAndListsItsOwnNames)
{
    testsupport::ExfatDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why;
    const QString stick = disk.folder;
    EXPECT_TRUE(fw::FolderIgnoresCase(stick)) << "told by the probe, in an empty folder";
    EXPECT_EQ(QDir(stick).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{})
        << "the probe is gone";
    ASSERT_TRUE(QDir().mkpath(stick + "winproj/RESOURCE/BACKGROUND IMAGES"));
    ASSERT_TRUE(writeFile(stick + "winproj/WINPROJ.VZ9", "project"));
    ASSERT_TRUE(writeFile(stick + "winproj/RESOURCE/CONFIG.INI", "settings"));
    ASSERT_TRUE(writeFile(stick + "winproj/RESOURCE/BACKGROUND IMAGES/DP0000-SKY.BMP", "picture"));
    EXPECT_TRUE(fw::FolderIgnoresCase(stick + "winproj"));
    EXPECT_TRUE(fw::FolderIgnoresCase(stick + "winproj/RESOURCE"));

    const QString project = stick + "winproj/";
    const struct {
        const char* asked;
        const char* listed;
    } cases[] = {
        {"winproj.vz9", "WINPROJ.VZ9"},
        {"Resource/Config.ini", "RESOURCE/CONFIG.INI"},
        {"Resource/Background Images/DP0000-sky.bmp", "RESOURCE/BACKGROUND IMAGES/DP0000-SKY.BMP"},
        {"Resource/Background Images/", "RESOURCE/BACKGROUND IMAGES/"},
        {"RESOURCE/CONFIG.INI", "RESOURCE/CONFIG.INI"},
    };
    for (const bool inScope : {false, true}) {
        std::optional<fw::FolderLookupScope> scope;
        if (inScope)
            scope.emplace();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.asked) + (inScope ? " in a scope" : ""));
            bool found = false;
            EXPECT_EQ(fw::ResolvePath(project, c.asked, &found), project + c.listed);
            EXPECT_TRUE(found);
            EXPECT_EQ(fw::ResolvePath(project + c.asked, &found), project + c.listed);
            EXPECT_TRUE(found);
        }
        EXPECT_EQ(fw::FileIn(project + "RESOURCE", "config.ini"), project + "RESOURCE/CONFIG.INI");
        EXPECT_EQ(fw::FileIn(project + "RESOURCE", "Pages"), project + "RESOURCE/Pages") << "as written: none";
    }
}

// A disk whose file system keeps case, also through FUSE (NTFS there):
// told so, and a name there is the entry's own.
TEST(FolderListing, ADiskThroughFuseThatKeepsCaseIsToldSo)
{
    testsupport::FixedModesDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why;
    if (disk.type != "NTFS through FUSE")
        GTEST_SKIP() << "this machine mounts " << disk.type << ", not NTFS through FUSE";
    const QString folder = disk.folder + "project";
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(fw::FolderIgnoresCase(folder)) << "told by the probe, in an empty folder";
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{});
    ASSERT_TRUE(writeFile(folder + "/Notes.txt", "x"));
    ASSERT_TRUE(writeFile(folder + "/notes.txt", "y"));
    EXPECT_FALSE(fw::FolderIgnoresCase(folder));
    EXPECT_EQ(fw::FileIn(folder, "notes.txt"), folder + "/notes.txt");
    EXPECT_EQ(fw::FileIn(folder, "NOTES.txt"), folder + "/Notes.txt");
}

// On a disk that keeps case, a path there as written is the entry's own:
// its file system is asked once for all the lookups of many names in many
// folders, in or out of a scope; a name in another case is found as
// before.
TEST(FolderListing, PathsThereAsWrittenAskTheirFileSystemOnce)
{
    TempFolder dir;
    QStringList folders;
    for (const char* name : {"Icons", "Pages", "Background Images"}) {
        folders << dir.file(name);
        ASSERT_TRUE(QDir().mkpath(folders.back()));
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(writeFile(folders.back() + QString::asprintf("/File%02d.bin", i), "x"));
    }
    const auto lookUpAll = [&] {
        for (const QString& folder : folders)
            for (int i = 0; i < 20; ++i) {
                const QString name = QString::asprintf("File%02d.bin", i);
                bool found = false;
                EXPECT_EQ(fw::ResolvePath(folder, name, &found), folder + '/' + name);
                EXPECT_TRUE(found);
                EXPECT_EQ(fw::ResolvePath(folder + '/' + name, &found), folder + '/' + name);
                EXPECT_EQ(fw::FileIn(folder + '/', name), folder + '/' + name);
                EXPECT_EQ(fw::ResolvePath(dir.path(), QFileInfo(folder).fileName() + '/' + name + '/'),
                          folder + '/' + name + '/');
            }
    };
    // Counted again where another test's mount made the rules be asked anew.
    const std::optional<long long> queries = testsupport::CountWhileMountsStay([&] {
        const long long lookups = fw::PathLookups();
        const long long before = fw::FileSystemQueries();
        lookUpAll();
        {
            const fw::FolderLookupScope scope;
            lookUpAll();
        }
        EXPECT_EQ(fw::PathLookups() - lookups, 2 * 3 * 20 * 4);
        return fw::FileSystemQueries() - before;
    });
    // Not counted where disks were mounted during every attempt.
    if (!queries)
        RecordProperty("questions_not_counted", "the mount table changed during every attempt");
    else
        EXPECT_LE(*queries, 1);
    EXPECT_EQ(fw::FileIn(folders[0], "file07.BIN"), folders[0] + "/File07.bin");
    bool found = true;
    EXPECT_EQ(fw::ResolvePath(folders[1] + "/File99.bin", &found), folders[1] + "/File99.bin");
    EXPECT_FALSE(found);
}

// What a disk does with case is asked again once another is mounted: a
// stick mounted after a disk that keeps case was unmounted (the new mount
// may take the device number the other had) finds names in any case and
// gives them as it lists them.
TEST(FolderListing, ADiskMountedAfterAnotherIsAskedAnew)
{
    dev_t before = 0;
    {
        testsupport::FixedModesDisk disk;
        if (!disk.mounted() || disk.type != "NTFS through FUSE")
            GTEST_SKIP() << (disk.mounted() ? "this machine mounts " + disk.type + ", not NTFS through FUSE" : disk.why);
        ASSERT_TRUE(writeFile(disk.folder + "Notes.txt", "x"));
        ASSERT_TRUE(writeFile(disk.folder + "notes.txt", "y"));
        EXPECT_EQ(fw::FileIn(disk.folder, "Notes.txt"), disk.folder + "Notes.txt");
        EXPECT_EQ(fw::FileIn(disk.folder, "NOTES.txt"), disk.folder + "Notes.txt");
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(disk.folder).constData(), &st), 0);
        before = st.st_dev;
    }
    testsupport::ExfatDisk stick;
    if (!stick.mounted())
        GTEST_SKIP() << stick.why;
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(stick.folder).constData(), &st), 0);
    SCOPED_TRACE(st.st_dev == before ? "the stick took the disk's device number" : "another device number");
    ASSERT_TRUE(QDir().mkpath(stick.folder + "PROJECT"));
    ASSERT_TRUE(writeFile(stick.folder + "PROJECT/NOTES.TXT", "z"));
    bool found = false;
    EXPECT_EQ(fw::ResolvePath(stick.folder + "project/notes.txt", &found), stick.folder + "PROJECT/NOTES.TXT");
    EXPECT_TRUE(found);
    EXPECT_EQ(fw::FileIn(stick.folder + "PROJECT", "notes.txt"), stick.folder + "PROJECT/NOTES.TXT");
}

// Within a scope each folder is read once however many names are looked
// up there, in whatever case; a name renamed or made since is found all
// the same, and the scope's end lets the names go.
TEST(FolderListing, LookupsWithinAScopeReadEachFolderOnce)
{
    TempFolder dir;
    const QString folder = dir.file("Pages");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(writeFile(folder + QString::asprintf("/PG%04d", i), "page"));
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    const auto closeWatcher = qScopeGuard([watcher] { ::close(watcher); });
    // Its closes too, so that no two openings in a row are taken for one.
    ASSERT_GE(::inotify_add_watch(watcher, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
    const auto opened = [watcher] {
        int count = 0;
        alignas(struct inotify_event) char buffer[16 * 1024];
        for (ssize_t n; (n = ::read(watcher, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
                if (event->len == 0 && (event->mask & IN_OPEN))
                    ++count;
                at += ssize_t(sizeof(struct inotify_event)) + event->len;
            }
        return count;
    };
    const auto lookUpAll = [&] {
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(fw::FileIn(folder, QString::asprintf("pg%04d", i)), folder + QString::asprintf("/PG%04d", i));
    };
    lookUpAll();
    EXPECT_EQ(opened(), 50) << "without a scope, each lookup in another case reads the folder";
    {
        const fw::FolderLookupScope scope;
        lookUpAll();
        {
            const fw::FolderLookupScope nested;
            lookUpAll();
        }
        lookUpAll();
        EXPECT_EQ(opened(), 1);
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(fw::FileIn(folder, QString::asprintf("PG%04d", i)), folder + QString::asprintf("/PG%04d", i));
        EXPECT_EQ(opened(), 0) << "a name as written is looked at, not listed";

        // Renamed in another case, removed: read again, once each.
        ASSERT_TRUE(QFile::rename(folder + "/PG0007", folder + "/Pg0007"));
        EXPECT_EQ(fw::FileIn(folder, "pg0007"), folder + "/Pg0007");
        ASSERT_TRUE(QFile::remove(folder + "/PG0008"));
        bool found = true;
        fw::ResolvePath(folder, "pg0008", &found);
        EXPECT_FALSE(found);
        EXPECT_EQ(opened(), 2);
        // Made meanwhile: found as written, in another case once the scope
        // has ended; a name the folder never had reads nothing.
        ASSERT_TRUE(writeFile(folder + "/PG0100", "page"));
        EXPECT_EQ(fw::ResolvePath(folder, "PG0100", &found), folder + "/PG0100");
        EXPECT_TRUE(found);
        fw::ResolvePath(folder, "pg0100", &found);
        EXPECT_FALSE(found);
        fw::ResolvePath(folder, "pg0009-missing", &found);
        EXPECT_FALSE(found);
        EXPECT_EQ(opened(), 0);
    }
    EXPECT_EQ(fw::FileIn(folder, "pg0100"), folder + "/PG0100");
    EXPECT_EQ(opened(), 1) << "the scope's names are gone with it";
}

} // namespace folder_listing_test

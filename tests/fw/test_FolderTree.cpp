#include "fw/files/FolderTree.h"
#include "fw/files/AtomicFile.h"

#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace folder_tree_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

void makeFile(const QString& path, const QByteArray& bytes = "x")
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(writeFile(path, bytes));
}

// Every entry below the folder as "relative path" (folders end in "/",
// links read "name -> target"), sorted.
QStringList treeOf(const QString& folder)
{
    QStringList out;
    const QDir root(folder);
    std::function<void(const QString&)> walk = [&](const QString& dir) {
        for (const QFileInfo& e : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                          QDir::NoDotAndDotDot, QDir::Name)) {
            const QString rel = root.relativeFilePath(e.absoluteFilePath());
            if (e.isSymLink()) {
                out << rel + " -> " + QFile::decodeName(QFileInfo(e.absoluteFilePath()).symLinkTarget().toUtf8());
            } else if (e.isDir()) {
                out << rel + "/";
                walk(e.absoluteFilePath());
            } else {
                out << rel;
            }
        }
    };
    walk(folder);
    return out;
}

} // namespace

TEST(FolderTree, CopyEverythingButSkippedFolders)
{
    TempFolder dir;
    const QString src = dir.file("Demo");
    makeFile(src + "/Demo.vz9", "project");
    makeFile(src + "/.hidden", "h");
    makeFile(src + "/Resource/Pages/PG0000", "page");
    makeFile(src + "/Resource/Output/kept.bin");  // "Output" deeper down is skipped too
    makeFile(src + "/Output/KDRV/PAGES.BIN");
    makeFile(src + "/output/lower.bin");          // the name compares case-sensitively
    makeFile(src + "/Resource/Output.txt");       // a file of that name is copied
    ASSERT_TRUE(QDir().mkpath(src + "/Resource/Empty"));
    const QString dst = dir.file("Demo_0.tmp/");
    makeFile(dst + "Demo.vz9", "older");          // replaced
    makeFile(dst + "Extra.txt", "mine");           // left alone

    fw::CopyFolderOptions options;
    options.skipFolderNames = {"Output"};
    const fw::FolderResult r = fw::CopyFolder(src, dst, options);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.refusal.isEmpty());
    EXPECT_TRUE(r.failedPaths.isEmpty());
    EXPECT_EQ(treeOf(dst), (QStringList{".hidden", "Demo.vz9", "Extra.txt", "Resource/", "Resource/Empty/",
                                        "Resource/Output.txt", "Resource/Pages/", "Resource/Pages/PG0000",
                                        "output/", "output/lower.bin"}));
    EXPECT_EQ(readFile(dst + "Demo.vz9"), QByteArray("project"));
    EXPECT_EQ(readFile(dst + "Resource/Pages/PG0000"), QByteArray("page"));
}

TEST(FolderTree, CopyNeverFollowsLinks)
{
    TempFolder dir;
    makeFile(dir.file("outside/secret"), "s");
    const QString src = dir.file("src");
    makeFile(src + "/a", "a");
    ASSERT_TRUE(QFile::link(dir.file("outside"), src + "/toFolder"));
    ASSERT_EQ(::symlink("a", QFile::encodeName(src + "/toFile").constData()), 0);
    // The destination holds a link where the copy wants a folder: that
    // folder is not written through the link.
    const QString dst = dir.file("dst");
    makeFile(src + "/sub/f");
    ASSERT_TRUE(QDir().mkpath(dst));
    ASSERT_TRUE(QFile::link(dir.file("outside"), dst + "/sub"));

    const fw::FolderResult r = fw::CopyFolder(src, dst);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedPaths, QStringList{src + "/sub"});
    EXPECT_EQ(treeOf(dir.file("outside")), QStringList{"secret"});
    EXPECT_TRUE(QFileInfo(dst + "/toFolder").isSymLink());
    EXPECT_EQ(QFile::symLinkTarget(dst + "/toFolder"), dir.file("outside"));
    EXPECT_TRUE(QFileInfo(dst + "/toFile").isSymLink());
    EXPECT_EQ(QFileInfo(dst + "/toFile").symLinkTarget(), dst + "/a"); // relative target kept as written
    EXPECT_EQ(readFile(dst + "/a"), QByteArray("a"));
}

// With leaveOutLinks a copy holds no link at all, whichever way it is
// made, and names each one it left out; the rest is copied.
TEST(FolderTree, CopyCanLeaveOutLinks)
{
    TempFolder dir;
    makeFile(dir.file("outside/secret"), "s");
    const QString src = dir.file("src");
    makeFile(src + "/a", "a");
    makeFile(src + "/sub/b", "b");
    ASSERT_TRUE(QFile::link(dir.file("outside"), src + "/toFolder"));
    ASSERT_TRUE(QFile::link(dir.file("outside/secret"), src + "/sub/toFile"));
    ASSERT_EQ(::symlink("gone", QFile::encodeName(src + "/dangling").constData()), 0);
    const struct {
        const char* what;
        QString destination;
        bool made; // an existing folder copied into
        bool isNew;
    } cases[] = {
        {"into an existing folder", dir.file("existing"), true, false},
        {"into a folder made whole", dir.file("whole"), false, false},
        {"into a new staging folder", dir.file("staged"), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.made)
            ASSERT_TRUE(QDir().mkpath(c.destination));
        fw::CopyFolderOptions options;
        options.leaveOutLinks = true;
        options.destinationIsNew = c.isNew;
        fw::FolderResult r = fw::CopyFolder(src, c.destination, options);
        EXPECT_TRUE(r.ok);
        r.leftOut.sort();
        EXPECT_EQ(r.leftOut, (QStringList{src + "/dangling", src + "/sub/toFile", src + "/toFolder"}));
        EXPECT_EQ(treeOf(c.destination), (QStringList{"a", "sub/", "sub/b"}));
    }
    EXPECT_EQ(treeOf(dir.file("outside")), QStringList{"secret"});
}

TEST(FolderTree, CopyReportsWhatItCouldNotCopy)
{
    TempFolder dir;
    const QString src = dir.file("src");
    makeFile(src + "/a");
    makeFile(src + "/sub/b");
    ASSERT_EQ(::mkfifo(QFile::encodeName(src + "/sub/pipe").constData(), 0600), 0);
    makeFile(src + "/sub/c");
    const fw::FolderResult r = fw::CopyFolder(src, dir.file("dst"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedPaths, QStringList{src + "/sub/pipe"});
    // The copy went on past the failure.
    EXPECT_EQ(treeOf(dir.file("dst")), (QStringList{"a", "sub/", "sub/b", "sub/c"}));
}

TEST(FolderTree, CopyRefusals)
{
    TempFolder dir;
    const QString src = dir.file("src");
    makeFile(src + "/a");
    makeFile(dir.file("file"));
    ASSERT_TRUE(QFile::link(src, dir.file("srcLink")));
    const struct {
        QString source, destination;
    } cases[] = {
        {src, src},
        {src, src + "/"},
        {src, src + "/inside/deeper"},
        {src, dir.file("srcLink/inside")}, // inside once the link is resolved
        {dir.file("srcLink"), src + "/x"},
        {dir.file("missing"), dir.file("dst")},
        {dir.file("file"), dir.file("dst")},
        {QString(), dir.file("dst")},
        {src, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString() + " -> " + c.destination.toStdString());
        const fw::FolderResult r = fw::CopyFolder(c.source, c.destination);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.refusal.isEmpty());
    }
    EXPECT_EQ(treeOf(src), QStringList{"a"});
    EXPECT_FALSE(QFileInfo::exists(dir.file("dst")));
}

TEST(FolderTree, DeletionGuards)
{
    TempFolder dir;
    const QString base = dir.path(); // ends in "/"
    ASSERT_TRUE(QDir().mkpath(base + "projects/Demo_0.tmp"));
    ASSERT_TRUE(QDir().mkpath(base + "elsewhere/victim"));
    ASSERT_TRUE(QFile::link(base + "elsewhere", base + "projects/jump"));
    const QString home = QDir::homePath();
    const struct {
        QString folder, parent;
        bool allowed;
    } cases[] = {
        {base + "projects/Demo_0.tmp", base + "projects", true},
        {base + "projects/Demo_0.tmp", base + "projects/", true},
        {base + "projects/not-there", base + "projects", true},
        {base + "projects/jump", base + "projects", true}, // the link itself, removed as a link
        {base + "projects", base + "projects", false},     // never the parent itself
        {base + "elsewhere/victim", base + "projects", false},
        {base + "projects/../elsewhere/victim", base + "projects", false},
        {base + "projects/jump/victim", base + "projects", false}, // through a link to outside
        {"/", "/", false},
        {"/", "", false},
        {home, QFileInfo(home).absolutePath(), false},
        {QFileInfo(home).absolutePath(), "/", false}, // holds the home folder
        {"", base, false},
        {base + "projects/Demo_0.tmp", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString() + " in " + c.parent.toStdString());
        EXPECT_EQ(fw::FolderDeletionRefusal(c.folder, c.parent).isEmpty(), c.allowed);
        if (!c.allowed) {
            const fw::FolderResult r = fw::DeleteFolder(c.folder, c.parent);
            EXPECT_FALSE(r.ok);
            EXPECT_FALSE(r.refusal.isEmpty());
            EXPECT_FALSE(fw::EmptyFolder(c.folder, c.parent).ok);
        }
    }
    EXPECT_TRUE(QFileInfo(base + "elsewhere/victim").isDir());
    EXPECT_TRUE(QFileInfo(home).isDir());
}

TEST(FolderTree, DeleteRemovesLinksAsLinks)
{
    TempFolder dir;
    makeFile(dir.file("outside/keep/deep"), "k");
    makeFile(dir.file("outside/file"), "f");
    const QString work = dir.file("loc/Demo_1.tmp");
    makeFile(work + "/Resource/Pages/PG0000");
    makeFile(work + "/.hidden");
    ASSERT_TRUE(QDir().mkpath(work + "/Resource/Empty"));
    ASSERT_TRUE(QFile::link(dir.file("outside/keep"), work + "/Resource/linkToFolder"));
    ASSERT_TRUE(QFile::link(dir.file("outside/file"), work + "/linkToFile"));
    ASSERT_TRUE(QFile::link(dir.file("gone"), work + "/dangling"));

    const fw::FolderResult r = fw::DeleteFolder(work, dir.file("loc"));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.failedPaths.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_TRUE(QFileInfo(dir.file("loc")).isDir());
    EXPECT_EQ(treeOf(dir.file("outside")), (QStringList{"file", "keep/", "keep/deep"}));

    // A folder that is itself a link: the link goes, its target stays.
    ASSERT_TRUE(QFile::link(dir.file("outside"), dir.file("loc/linked")));
    EXPECT_FALSE(fw::EmptyFolder(dir.file("loc/linked"), dir.file("loc")).ok);
    EXPECT_TRUE(fw::DeleteFolder(dir.file("loc/linked"), dir.file("loc")).ok);
    EXPECT_FALSE(QFileInfo(dir.file("loc/linked")).isSymLink());
    EXPECT_EQ(treeOf(dir.file("outside")), (QStringList{"file", "keep/", "keep/deep"}));
}

TEST(FolderTree, EmptyKeepsTheFolder)
{
    TempFolder dir;
    const QString kdrv = dir.file("Output/KDRV");
    makeFile(kdrv + "/PAGES.BIN");
    makeFile(kdrv + "/sub/deeper/x");
    const fw::FolderResult r = fw::EmptyFolder(kdrv, dir.file("Output"));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(QFileInfo(kdrv).isDir());
    EXPECT_TRUE(treeOf(kdrv).isEmpty());
}

TEST(FolderTree, DeleteMissingAndFilePaths)
{
    TempFolder dir;
    EXPECT_TRUE(fw::DeleteFolder(dir.file("missing"), dir.path()).ok);
    makeFile(dir.file("file"));
    const fw::FolderResult r = fw::DeleteFolder(dir.file("file"), dir.path());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.refusal.isEmpty());
    EXPECT_TRUE(QFileInfo(dir.file("file")).isFile());
}

TEST(FolderTree, DeleteReportsWhatStays)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "a privileged user deletes from read-only folders";
    TempFolder dir;
    const QString work = dir.file("work");
    makeFile(work + "/locked/held");
    makeFile(work + "/free");
    ASSERT_EQ(::chmod(QFile::encodeName(work + "/locked").constData(), 0555), 0);
    const fw::FolderResult r = fw::DeleteFolder(work, dir.path());
    ::chmod(QFile::encodeName(work + "/locked").constData(), 0755);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedPaths, QStringList{work + "/locked/held"});
    EXPECT_FALSE(QFileInfo::exists(work + "/free"));
}

TEST(FolderTree, ANewCopyAppearsWholeAndCarriesNoTemporaryFiles)
{
    TempFolder tmp;
    const QString source = tmp.path() + "source";
    QDir().mkpath(source + "/sub");
    ASSERT_TRUE(writeFile(source + "/a", "a"));
    ASSERT_TRUE(writeFile(source + "/sub/b", "b"));
    // Left by a write that a kill cut short: never project data.
    ASSERT_TRUE(writeFile(source + "/sub/.velquin-tmp-x1", "cut"));
    EXPECT_TRUE(fw::CopyFolder(source, tmp.path() + "made/copy").ok);
    EXPECT_EQ(readFile(tmp.path() + "made/copy/sub/b"), "b");
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "made/copy/sub/.velquin-tmp-x1"));
    EXPECT_EQ(QDir(tmp.path() + "made").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"copy"})
        << "the hidden folder it was built in is gone";
    // A failed copy into a new folder still shows what it copied, under its
    // name, and nothing hidden stays.
    ASSERT_EQ(::mkfifo(QFile::encodeName(source + "/sub/pipe").constData(), 0600), 0);
    EXPECT_FALSE(fw::CopyFolder(source, tmp.path() + "made/second").ok);
    EXPECT_EQ(QDir(tmp.path() + "made").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"copy", "second"}));
}

namespace {

// What the copy made durable and renamed, in order.
QStringList g_durabilityEvents;

void recordDurability(const char* event, const QString& path)
{
    g_durabilityEvents << QString::fromLatin1(event) + " " + path;
}

} // namespace

// Callers delete what they copied from once the copy is done (Save As
// closes the working copy), so after a power loss the copy may be all that
// is left: every copied file and folder is synced before the copy shows
// under its name, and the folder that shows it after.
TEST(FolderTree, ACopyIsDurableWhenItReturns)
{
    TempFolder tmp;
    const QString source = tmp.path() + "source";
    QDir().mkpath(source + "/sub");
    ASSERT_TRUE(writeFile(source + "/a", "a"));
    ASSERT_TRUE(writeFile(source + "/sub/b", "b"));
    const QString parent = tmp.path() + "made";
    ASSERT_TRUE(QDir().mkpath(parent));

    g_durabilityEvents.clear();
    fw::SetDurabilityObserver(recordDurability);
    const bool copied = fw::CopyFolder(source, parent + "/copy").ok;
    fw::SetDurabilityObserver(nullptr);
    ASSERT_TRUE(copied);
    const qsizetype shown = g_durabilityEvents.indexOf("rename " + parent + "/copy");
    ASSERT_GE(shown, 0) << g_durabilityEvents.join("\n").toStdString();
    const QStringList before = g_durabilityEvents.mid(0, shown);
    for (const QString& end : QStringList{"/a", "/sub/b", "/sub"}) {
        EXPECT_TRUE(std::any_of(before.begin(), before.end(),
                                [&](const QString& e) { return e.startsWith("sync " + parent + "/.velquin-copy-") && e.endsWith(end); }))
            << end.toStdString() << " not synced before the copy shows:\n" << g_durabilityEvents.join("\n").toStdString();
    }
    EXPECT_TRUE(g_durabilityEvents.mid(shown).contains("sync " + parent)) << g_durabilityEvents.join("\n").toStdString();

    // Into a folder that is there: each replaced file and each folder.
    ASSERT_TRUE(writeFile(source + "/a", "new a"));
    g_durabilityEvents.clear();
    fw::SetDurabilityObserver(recordDurability);
    const bool again = fw::CopyFolder(source, parent + "/copy").ok;
    fw::SetDurabilityObserver(nullptr);
    ASSERT_TRUE(again);
    EXPECT_EQ(readFile(parent + "/copy/a"), "new a");
    for (const QString& path : QStringList{"/copy/a", "/copy/sub/b", "/copy/sub", "/copy"})
        EXPECT_TRUE(g_durabilityEvents.contains("sync " + parent + path))
            << path.toStdString() << ":\n" << g_durabilityEvents.join("\n").toStdString();

    // Many files are made durable by one flush of their file system, which
    // covers each of them.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(writeFile(source + QStringLiteral("/many%1").arg(i), "m"));
    g_durabilityEvents.clear();
    fw::SetDurabilityObserver(recordDurability);
    const bool many = fw::CopyFolder(source, parent + "/many").ok;
    fw::SetDurabilityObserver(nullptr);
    ASSERT_TRUE(many);
    const qsizetype manyShown = g_durabilityEvents.indexOf("rename " + parent + "/many");
    ASSERT_GE(manyShown, 0);
    for (int i = 0; i < 20; ++i) {
        const QString end = QStringLiteral("/many%1").arg(i);
        EXPECT_TRUE(std::any_of(g_durabilityEvents.begin(), g_durabilityEvents.begin() + manyShown,
                                [&](const QString& e) { return e.startsWith("sync ") && e.endsWith(end); }))
            << end.toStdString();
    }
}

// A copy into a new folder of the caller's (the open's working copy): every
// entry under its own name, links as links, skipped and temporary entries
// left out, each file's bytes, mode and time kept, and every file and
// folder durable when it returns. A name that is already there in it is
// never written over.
TEST(FolderTree, ACopyIntoANewFolderOfTheCallers)
{
    TempFolder dir;
    const QString src = dir.file("Demo");
    makeFile(src + "/Demo.vz9", "project");
    makeFile(src + "/Resource/Pages/PG0000", "page");
    makeFile(src + "/Resource/Pages/.velquin-stage-3", "staged by a killed save");
    makeFile(src + "/Output/KDRV/PAGES.BIN");
    makeFile(src + "/Resource/Icons/all.bin", "every mode bit");
    ASSERT_EQ(::chmod(QFile::encodeName(src + "/Resource/Icons/all.bin").constData(), 0777), 0);
    ASSERT_TRUE(QFile::link("../Demo.vz9", src + "/Resource/link"));
    ASSERT_TRUE(QDir().mkpath(src + "/Resource/Empty"));
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1300000000);
    {
        QFile f(src + "/Resource/Pages/PG0000");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    const QString dst = dir.file("staging");
    ASSERT_TRUE(QDir().mkpath(dst));

    fw::CopyFolderOptions options;
    options.skipFolderNames = {"Output"};
    options.destinationIsNew = true;
    g_durabilityEvents.clear();
    fw::SetDurabilityObserver(recordDurability);
    const fw::FolderResult r = fw::CopyFolder(src, dst, options);
    fw::SetDurabilityObserver(nullptr);
    EXPECT_TRUE(r.ok) << r.failedPaths.join(u' ').toStdString();
    EXPECT_EQ(treeOf(dst), (QStringList{"Demo.vz9", "Resource/", "Resource/Empty/", "Resource/Icons/",
                                        "Resource/Icons/all.bin", "Resource/Pages/", "Resource/Pages/PG0000",
                                        "Resource/link -> " + dst + "/Demo.vz9"}));
    char link[64] = {};
    EXPECT_EQ(::readlink(QFile::encodeName(dst + "/Resource/link").constData(), link, sizeof link - 1), 11);
    EXPECT_STREQ(link, "../Demo.vz9");
    EXPECT_EQ(readFile(dst + "/Resource/Pages/PG0000"), QByteArray("page"));
    EXPECT_EQ(QFileInfo(dst + "/Resource/Pages/PG0000").lastModified(), stamp);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(dst + "/Resource/Icons/all.bin").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0777u);
    for (const QString& path : {QString(), QStringLiteral("/Demo.vz9"), QStringLiteral("/Resource"),
                                QStringLiteral("/Resource/Empty"), QStringLiteral("/Resource/Pages/PG0000"),
                                QStringLiteral("/Resource/Icons/all.bin")})
        EXPECT_TRUE(g_durabilityEvents.contains("sync " + dst + path))
            << path.toStdString() << ":\n" << g_durabilityEvents.join("\n").toStdString();

    // A second copy into it finds every name taken: each is reported, none
    // is written.
    makeFile(src + "/Demo.vz9", "newer");
    const fw::FolderResult again = fw::CopyFolder(src, dst, options);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.failedPaths.contains(src + "/Demo.vz9"));
    EXPECT_EQ(readFile(dst + "/Demo.vz9"), QByteArray("project"));
}

// A copy into a new folder hashes the files it is asked to as it copies
// them: each hash is the SHA-1 of the bytes the copy holds (also of a file
// larger than the buffer they pass through and than the bytes that may
// wait to be hashed, and of an empty one), and the other files are copied
// without one.
TEST(FolderTree, ACopyIntoANewFolderHashesTheFilesAskedForAsItCopiesThem)
{
    TempFolder dir;
    const QString src = dir.file("Demo");
    QByteArray big((qsizetype(17) << 20) + 17, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + i / 1000);
    const struct {
        const char* path;
        QByteArray bytes;
        bool hashed;
    } files[] = {
        {"Demo.vz9", "project", false},
        {"Resource/Pages/PG0000", "page", true},
        {"Resource/Pages/PG0001", "", true},
        {"Resource/Icons/big.bin", big, true},
        {"Resource/Config.ini", "[PROJECT SETTING]", false},
    };
    QHash<QString, QByteArray> asked;
    for (const auto& f : files) {
        makeFile(src + '/' + f.path, f.bytes);
        if (f.hashed)
            asked.insert(f.path, QCryptographicHash::hash(f.bytes, QCryptographicHash::Sha1));
    }
    const QString dst = dir.file("staging");
    ASSERT_TRUE(QDir().mkpath(dst));
    fw::CopyFolderOptions options;
    options.destinationIsNew = true;
    QHash<QString, QByteArray> hashes;
    options.hashesFile = [&](const fw::CopiedSourceEntry& e) {
        EXPECT_NE(e.status, nullptr);
        return asked.contains(e.relativePath);
    };
    options.onFileHashed = [&](const fw::CopiedSourceEntry& e, const QByteArray& sha1) {
        EXPECT_FALSE(hashes.contains(e.relativePath));
        hashes.insert(e.relativePath, sha1);
    };
    const fw::FolderResult r = fw::CopyFolder(src, dst, options);
    ASSERT_TRUE(r.ok) << r.failedPaths.join(u' ').toStdString();
    EXPECT_EQ(hashes, asked);
    for (const auto& f : files) {
        EXPECT_EQ(readFile(dst + '/' + f.path), f.bytes) << f.path;
        if (f.hashed)
            EXPECT_EQ(hashes.value(f.path),
                      QCryptographicHash::hash(readFile(dst + '/' + f.path), QCryptographicHash::Sha1))
                << f.path;
    }
}

} // namespace folder_tree_test

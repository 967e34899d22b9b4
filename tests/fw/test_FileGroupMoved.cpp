// A group of files killed part way, whose folder is then renamed, moved
// (also to another file system) or copied before its next use: the next
// use where the folder now is finishes the group there. Where it cannot be
// finished (a folder it changes is no longer the one it was), the journal
// and the new contents not yet in place are kept, and the line names the
// files that are new. Journals of the earlier layout, which named every
// folder by its path, are finished or undone as they were.
#include "fw/files/AtomicFile.h"
#include "fw/files/FileGroup.h"

#include "ForgedGroup.h"
#include "ForkKill.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file_group_moved_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

using Told = testsupport::ToldGroupOutcomes;
std::vector<fw::FileGroupOutcome>& g_told = Told::list();

// Entries of this program's staging anywhere below `folder`.
QStringList stagingBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (fw::IsTransientFileName(it.fileName()))
            found << it.filePath().mid(folder.size());
    }
    found.sort();
    return found;
}

// A project folder "Demo" in a location, with a file of its own and three
// pages below it, and a folder of the user's elsewhere: one group changes
// all five files, its journal in "Demo".
struct Scene {
    testsupport::KillFolder shm;
    QString location() const { return shm.path() + "loc/"; }
    QString home() const { return location() + "Demo/"; }
    QString user() const { return shm.path() + "user/"; }
    static QStringList inHome() { return {"a.bin", "Pages/p1", "Pages/p2", "Pages/p3"}; }

    void prepare() const
    {
        QDir(shm.path()).removeRecursively();
        QDir().mkpath(home() + "Pages");
        QDir().mkpath(user());
        for (const QString& name : inHome())
            writeFile(home() + name, "old " + name.toUtf8());
        writeFile(user() + "o.bin", "old o.bin");
    }
    void change() const
    {
        fw::FileGroup group(home());
        for (const QString& name : inHome())
            group.Write(home() + name, "new " + name.toUtf8());
        group.Write(user() + "o.bin", "new o.bin");
        group.Commit();
    }
    // 0 the whole old state in `root` (a folder "Demo" wherever it is now)
    // and the user's folder, 1 the whole new one, -1 a mix.
    int state(const QString& root) const
    {
        int olds = 0, news = 0;
        for (const QString& name : inHome()) {
            const QByteArray bytes = readFile(root + name);
            olds += bytes == "old " + name.toUtf8();
            news += bytes == "new " + name.toUtf8();
        }
        const QByteArray o = readFile(user() + "o.bin");
        olds += o == "old o.bin";
        news += o == "new o.bin";
        return olds == 5 ? 0 : news == 5 ? 1 : -1;
    }
    // The next use of `root`: the user's folder first, then the pages,
    // then the folder itself, the order least kind to a group.
    // Whether each use found everything done.
    bool use(const QString& root) const
    {
        const fw::FileGroupScope scope = fw::FileGroupScope().AddTree(root).AddFolder(user());
        bool ok = true;
        for (const QString& folder : {user(), root + "Pages/", root})
            ok = fw::SweepAbandonedEntries(folder, scope) && ok;
        return ok;
    }
};

// The change of `s` killed once `renames` of its files are in place (0:
// right after its journal is written).
void killAfterRenames(const Scene& s, int renames)
{
    s.prepare();
    ASSERT_TRUE(testsupport::RunKilledAfterRenames([&] { s.change(); }, renames).killed) << renames;
}

bool run(const QString& program, const QStringList& args) { return QProcess::execute(program, args) == 0; }

qulonglong deviceOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qulonglong(st.st_dev) : 0;
}

struct Move {
    const char* what;
    // Changes the folders of the scene; the path of "Demo" now.
    std::function<QString(const Scene&, const QString& elsewhere)> apply;
    bool copy = false; // the folder stays where it was too
};

const QList<Move>& moves()
{
    static const QList<Move> list = {
        {"renamed",
         [](const Scene& s, const QString&) {
             EXPECT_TRUE(QDir().rename(s.home(), s.location() + "Demo renamed"));
             return s.location() + "Demo renamed/";
         }},
        {"its location renamed",
         [](const Scene& s, const QString&) {
             EXPECT_TRUE(QDir().rename(s.location(), s.shm.path() + "moved loc"));
             return s.shm.path() + "moved loc/Demo/";
         }},
        {"moved into another folder",
         [](const Scene& s, const QString&) {
             EXPECT_TRUE(QDir().mkpath(s.shm.path() + "other/deeper"));
             EXPECT_TRUE(QDir().rename(s.home(), s.shm.path() + "other/deeper/Demo"));
             return s.shm.path() + "other/deeper/Demo/";
         }},
        {"moved to another file system",
         [](const Scene& s, const QString& elsewhere) {
             EXPECT_TRUE(run("mv", {s.home().chopped(1), elsewhere + "Demo"}));
             return elsewhere + "Demo/";
         }},
        {"copied",
         [](const Scene& s, const QString&) {
             EXPECT_TRUE(run("cp", {"-a", s.home().chopped(1), s.location() + "Copy"}));
             return s.location() + "Copy/";
         },
         true},
    };
    return list;
}

} // namespace

// Killed after its journal, in the middle of its renames and after all of
// them but the user's folder's; then the folder changed; then its next use
// where it now is.
TEST(FileGroupMoved, AGroupMovedWithItsFolderIsFinishedWhereItNowIs)
{
    TempFolder disk;
    for (const Move& m : moves()) {
        for (const int renames : {0, 2, 4}) {
            SCOPED_TRACE(std::string(m.what) + ", killed after " + std::to_string(renames) + " renames");
            Scene s;
            if (std::strcmp(m.what, "moved to another file system") == 0 &&
                deviceOf(s.shm.path()) == deviceOf(disk.path())) {
                std::printf("not moved to another file system: the temporary folders lie on one\n");
                continue;
            }
            killAfterRenames(s, renames);
            const QString root = m.apply(s, disk.path());
            ASSERT_TRUE(QFileInfo::exists(root + "a.bin"));
            Told told;
            EXPECT_TRUE(s.use(root));
            EXPECT_EQ(s.state(root), 1) << "every file new where the folder now is";
            EXPECT_EQ(stagingBelow(root), QStringList());
            EXPECT_EQ(stagingBelow(s.user()), QStringList());
            ASSERT_EQ(g_told.size(), 1u);
            EXPECT_EQ(g_told[0].what, fw::FileGroupOutcome::What::Finished);
            EXPECT_EQ(g_told[0].folder, root);
            if (m.copy) {
                // The folder it was copied from is finished at its own use.
                EXPECT_TRUE(s.use(s.home()));
                EXPECT_EQ(s.state(s.home()), 1);
                EXPECT_EQ(stagingBelow(s.home()), QStringList());
            }
            QDir(disk.path() + "Demo").removeRecursively();
        }
    }
}

// A folder the group changes is no longer the one it was (the user's folder
// made anew), and the group's folder renamed: a group killed in the middle
// of its renames cannot be finished nor undone. Its journal and the new
// contents not yet in place stay, the line names the files that are new,
// and the next use leaves it at that. One killed before any rename is
// undone, and said to have changed nothing.
TEST(FileGroupMoved, AGroupThatCannotBeFinishedWhereItNowIsIsKeptAndItsNewFilesNamed)
{
    for (const int renames : {2, 0}) {
        SCOPED_TRACE(renames);
        Scene s;
        killAfterRenames(s, renames);
        // Held open while it is removed, the old folder keeps its inode, so
        // that the new one is another folder also on a file system that
        // gives a freed inode out again at once (a disk's, unlike memory's).
        const int old = ::open(QFile::encodeName(s.user()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(old, 0);
        const auto closeOld = qScopeGuard([old] { ::close(old); });
        ASSERT_TRUE(QDir(s.user()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(s.user()));
        ASSERT_TRUE(writeFile(s.user() + "o.bin", "old o.bin"));
        const QString root = s.location() + "Demo renamed/";
        ASSERT_TRUE(QDir().rename(s.home(), root));
        Told told;
        s.use(root);
        ASSERT_EQ(g_told.size(), 1u);
        const fw::FileGroupOutcome& o = g_told[0];
        EXPECT_EQ(o.folder, root);
        EXPECT_EQ(o.why, fw::FileGroupRefusal::FolderGone);
        EXPECT_EQ(o.name, s.user());
        const QStringList staging = stagingBelow(root);
        if (renames == 0) {
            EXPECT_EQ(o.what, fw::FileGroupOutcome::What::Refused);
            EXPECT_EQ(s.state(root), 0) << "nothing of it had been done, and nothing is";
            EXPECT_EQ(staging, QStringList());
        } else {
            EXPECT_EQ(o.what, fw::FileGroupOutcome::What::CutShort);
            EXPECT_EQ(o.newFiles, QStringList({root + "a.bin", root + "Pages/p1"}));
            EXPECT_EQ(readFile(root + "a.bin"), "new a.bin");
            EXPECT_EQ(readFile(root + "Pages/p2"), "old Pages/p2") << "the rest is as it was";
            EXPECT_TRUE(o.journal.startsWith(root + ".velquin-group-")) << o.journal.toStdString();
            EXPECT_TRUE(QFileInfo(o.journal).isFile()) << "the journal is kept";
            // The new contents of p2 and p3 stay beside them.
            EXPECT_EQ(staging.filter("Pages/.velquin-group-").size(), 2) << staging.join(' ').toStdString();
            QStringList kept;
            for (const QString& name : staging.filter("Pages/.velquin-group-"))
                kept << readFile(root + name);
            kept.sort();
            EXPECT_EQ(kept, QStringList({"new Pages/p2", "new Pages/p3"}));
        }
        // A second use finds nothing more to do, and tells nothing.
        g_told.clear();
        s.use(root);
        EXPECT_TRUE(g_told.empty());
        EXPECT_EQ(stagingBelow(root), staging);
    }
}

// Journals and markers as the program of the last release leaves them (its
// layout, written from the format): one killed after its journal, in the
// middle of its renames, or before its journal was written. In its own
// folder each is finished or undone as it always was; renamed or copied,
// the group is finished or undone where the folder now is.
TEST(FileGroupMoved, JournalsOfTheEarlierLayoutAreFinishedOrUndone)
{
    using namespace testsupport;
    const QString id = QStringLiteral("l4st1release");
    struct Case {
        const char* what;
        int renamed; // files already new; -1: no journal written
    };
    const Case cases[] = {{"after its journal", 0}, {"in the middle of its renames", 2}, {"before its journal", -1}};
    for (const Case& c : cases) {
        for (const char* change : {"left where it was", "renamed", "copied"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + change);
            Scene s;
            s.prepare();
            const QString pages = s.home() + "Pages/";
            for (const QString& folder : {s.home(), pages, s.user()})
                ASSERT_TRUE(writeFile(folder + groupMarker(id), groupMarkerOf(s.home())));
            // The five files in the order staged: a.bin, p1..p3, o.bin.
            QList<QByteArray> entries;
            const QStringList names = Scene::inHome() << "o.bin";
            for (int n = 0; n < names.size(); ++n) {
                const QString name = names[n];
                const int folder = n == 0 ? 0 : n < 4 ? 1 : 2;
                const QString in = folder == 0 ? s.home() : folder == 1 ? pages : s.user();
                const QString file = QFileInfo(name).fileName();
                const QByteArray bytes = "new " + (n == 4 ? QByteArray("o.bin") : name.toUtf8());
                ASSERT_TRUE(writeFile((n < c.renamed ? in + file : in + groupStaged(id, n)), bytes));
                entries << groupRename(folder, groupStaged(id, n), file);
            }
            if (c.renamed >= 0)
                ASSERT_TRUE(writeFile(s.home() + groupJournal(id),
                                      groupJournalOf(id, s.home(), {s.home(), pages, s.user()}, entries)));
            QString root = s.home();
            if (std::strcmp(change, "renamed") == 0) {
                root = s.location() + "Demo renamed/";
                ASSERT_TRUE(QDir().rename(s.home(), root));
            } else if (std::strcmp(change, "copied") == 0) {
                root = s.location() + "Copy/";
                ASSERT_TRUE(run("cp", {"-a", s.home().chopped(1), root.chopped(1)}));
            }
            Told told;
            EXPECT_TRUE(s.use(root));
            EXPECT_EQ(s.state(root), c.renamed < 0 ? 0 : 1);
            // A group of the earlier layout without a journal whose folder
            // was renamed leaves what it staged: its markers do not say
            // whether its journal went elsewhere with its folder.
            if (c.renamed >= 0 || std::strcmp(change, "renamed") != 0) {
                EXPECT_EQ(stagingBelow(root), QStringList());
                EXPECT_EQ(stagingBelow(s.user()), QStringList());
            }
            if (c.renamed >= 0) {
                ASSERT_EQ(g_told.size(), 1u);
                EXPECT_EQ(g_told[0].what, fw::FileGroupOutcome::What::Finished)
                    << int(g_told[0].why) << ' ' << g_told[0].name.toStdString();
                EXPECT_EQ(g_told[0].folder, root);
            } else {
                EXPECT_TRUE(g_told.empty());
            }
        }
    }
}

} // namespace file_group_moved_test

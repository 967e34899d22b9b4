// A group of files killed part way, whose journal or staged files someone
// else could have changed before the next use: a journal others may write,
// another user's, with other names or a link, and a staged file of another
// user's, writable by all, with other names or a link. None is carried out
// nor put in place, and the recovery says why; the group's own files, made
// under any umask, still are.
#include "fw/files/AtomicFile.h"
#include "fw/files/FileGroup.h"

#include "ForkKill.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace file_group_trust_test {

using testsupport::readFile;
using testsupport::writeFile;

namespace {

using Told = testsupport::ToldGroupOutcomes;
std::vector<fw::FileGroupOutcome>& g_told = Told::list();

const QStringList kFiles = {"1.bin", "2.bin", "3.bin"};

QString byPrefix(const QString& folder, const QString& prefix, const QString& suffix = QString())
{
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(prefix) && name.endsWith(suffix))
            return folder + name;
    return {};
}

// A folder of three files that one group replaces, its journal there.
struct Scene {
    testsupport::KillFolder shm;
    QString d() const { return shm.path() + "d/"; }
    QString journal() const { return byPrefix(d(), ".velquin-group-", ".journal"); }
    // The staged new content of `file`.
    QString staged(const QString& file) const
    {
        const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
        for (const QString& name : QDir(d()).entryList({".velquin-group-*-*"}, files))
            if (readFile(d() + name) == "new " + file.toUtf8())
                return d() + name;
        return {};
    }
    void prepare() const
    {
        QDir(d()).removeRecursively();
        QDir().mkpath(d());
        for (const QString& f : kFiles)
            writeFile(d() + f, "old " + f.toUtf8());
    }
    // 0 every file old, 1 every file new, -1 a mix.
    int state() const
    {
        int olds = 0, news = 0;
        for (const QString& f : kFiles) {
            olds += readFile(d() + f) == "old " + f.toUtf8();
            news += readFile(d() + f) == "new " + f.toUtf8();
        }
        return olds == 3 ? 0 : news == 3 ? 1 : -1;
    }
    QStringList staging() const
    {
        QStringList names = QDir(d()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeIf([](const QString& n) { return !fw::IsTransientFileName(n); });
        return names;
    }
};

// The change, with a file `extra` more, under the umask `umask` (-1: the
// process's).
void change(const Scene& s, int umask = -1, const QString& extra = QString())
{
    if (umask >= 0)
        ::umask(mode_t(umask));
    fw::FileGroup group(s.d());
    for (const QString& f : kFiles)
        group.Write(s.d() + f, "new " + f.toUtf8());
    if (!extra.isEmpty())
        group.Write(s.d() + extra, "new " + extra.toUtf8());
    group.Commit();
}

// The change killed once `renames` of its files are in place (0: right
// after its journal is written).
void killAfterRenames(const Scene& s, int renames)
{
    s.prepare();
    ASSERT_TRUE(testsupport::RunKilledAfterRenames([&] { change(s); }, renames).killed) << renames;
}

// A file of another user's; only root can make one.
bool chownToAnother(const QString& path, std::string* skip)
{
    *skip = testsupport::whyNoOtherUsersFiles();
    return skip->empty() && testsupport::giveToAnotherUser(path);
}
bool chmodTo(const QString& path, mode_t mode) { return ::chmod(QFile::encodeName(path).constData(), mode) == 0; }
bool linkTo(const QString& existing, const QString& name)
{
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(name).constData()) == 0;
}

struct Case {
    const char* what;
    // Changes the scene after the kill; false when it cannot (the reason
    // in *skip).
    std::function<bool(const Scene&, std::string* skip)> alter;
    fw::FileGroupRefusal why;
    // Whether the refusal names the journal (else the staged file of
    // 3.bin, which no kill here has put in place).
    bool namesJournal;
    // Whether what it says can be read to tell what was carried out (a
    // journal that is a link is not read).
    bool told = true;
};

const QList<Case>& cases()
{
    static const QList<Case> list = {
        {"a journal its group may write",
         [](const Scene& s, std::string*) { return chmodTo(s.journal(), 0620); }, fw::FileGroupRefusal::OthersCanWrite,
         true},
        {"a journal all may write", [](const Scene& s, std::string*) { return chmodTo(s.journal(), 0602); },
         fw::FileGroupRefusal::OthersCanWrite, true},
        {"a journal of another user's",
         [](const Scene& s, std::string* skip) {
             return chownToAnother(s.journal(), skip);
         },
         fw::FileGroupRefusal::OtherUsersFile, true},
        {"a journal with another name (a hard link)",
         [](const Scene& s, std::string*) { return linkTo(s.journal(), s.d() + "notes.txt"); },
         fw::FileGroupRefusal::OtherNames, true},
        {"a journal that is a link to a journal",
         [](const Scene& s, std::string*) {
             const QString journal = s.journal();
             return QFile::rename(journal, s.d() + "journal.txt") && QFile::link("journal.txt", journal);
         },
         fw::FileGroupRefusal::NoPlainJournal, true, false},
        {"a staged file of another user's",
         [](const Scene& s, std::string* skip) {
             return chownToAnother(s.staged("3.bin"), skip);
         },
         fw::FileGroupRefusal::OtherUsersFile, false},
        {"a staged file all may write", [](const Scene& s, std::string*) { return chmodTo(s.staged("3.bin"), 0646); },
         fw::FileGroupRefusal::OthersCanWrite, false},
        {"a staged file that is a hard link to a file of the user's",
         [](const Scene& s, std::string*) {
             // The user's file takes the staged file's name as its second.
             const QString staged = s.staged("3.bin");
             return writeFile(s.d() + "user.bin", "the user's file") && QFile::remove(staged) &&
                    linkTo(s.d() + "user.bin", staged);
         },
         fw::FileGroupRefusal::OtherNames, false},
    };
    return list;
}

} // namespace

// Each after a kill right after the journal (nothing in place yet: the
// journal goes, the files stay old) and after one rename (the folder holds
// the change cut short: the journal and the staged files stay, and the line
// names the file that is new).
TEST(FileGroupTrust, NoJournalOrStagedFileOthersCouldHaveChangedIsCarriedOut)
{
    std::string notTried;
    for (const Case& c : cases()) {
        for (const int renames : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + ", killed after " + std::to_string(renames) + " renames");
            if (!c.told && renames > 0)
                continue;
            Scene s;
            killAfterRenames(s, renames);
            const QString journal = s.journal();
            const QString staged3 = s.staged("3.bin");
            ASSERT_FALSE(journal.isEmpty());
            ASSERT_FALSE(staged3.isEmpty());
            std::string skip;
            if (!c.alter(s, &skip)) {
                ASSERT_FALSE(skip.empty()) << "the scene could not be changed";
                notTried += std::string("\n") + c.what + ", killed after " + std::to_string(renames) +
                            " renames: " + skip;
                continue;
            }
            Told told;
            fw::SweepAbandonedEntries(s.d());
            if (g_told.size() != 1u) {
                ADD_FAILURE() << "told " << g_told.size() << " times";
                continue;
            }
            const fw::FileGroupOutcome& o = g_told[0];
            EXPECT_EQ(o.why, c.why);
            EXPECT_EQ(o.name, c.namesJournal ? journal : staged3);
            EXPECT_EQ(readFile(s.d() + "3.bin"), "old 3.bin") << "not put in place";
            if (renames == 0) {
                EXPECT_EQ(o.what, fw::FileGroupOutcome::What::Refused);
                EXPECT_EQ(s.state(), 0);
                EXPECT_EQ(s.staging(), QStringList()) << s.staging().join(' ').toStdString();
            } else {
                EXPECT_EQ(o.what, fw::FileGroupOutcome::What::CutShort);
                EXPECT_EQ(o.newFiles, QStringList{s.d() + "1.bin"});
                EXPECT_EQ(readFile(s.d() + "1.bin"), "new 1.bin");
                EXPECT_TRUE(QFileInfo(o.journal).isFile()) << "the journal is kept";
                EXPECT_TRUE(QFileInfo::exists(staged3)) << "the new content of 3.bin is kept";
            }
            // What the user's own names held stays.
            if (QFileInfo::exists(s.d() + "user.bin"))
                EXPECT_EQ(readFile(s.d() + "user.bin"), "the user's file");
            if (QFileInfo::exists(s.d() + "notes.txt"))
                EXPECT_TRUE(readFile(s.d() + "notes.txt").startsWith("velquin-group "));
            // A second use tells nothing more.
            g_told.clear();
            fw::SweepAbandonedEntries(s.d());
            EXPECT_TRUE(g_told.empty());
        }
    }
    if (!notTried.empty())
        GTEST_SKIP() << "rows not tried:" << notTried;
}

// The group's own journal and staged files pass, whatever the umask lets
// others do with new files: the journal is the user's alone, and nothing
// staged is writable by all. A replaced file keeps its bits but that one.
TEST(FileGroupTrust, AGroupMadeUnderAnyUmaskIsFinished)
{
    for (const int umask : {0022, 0002, 0000}) {
        SCOPED_TRACE(umask);
        Scene s;
        s.prepare();
        ASSERT_TRUE(chmodTo(s.d() + "2.bin", 0664));
        ASSERT_TRUE(chmodTo(s.d() + "3.bin", 0666));
        ASSERT_TRUE(testsupport::RunKilledAfterRenames([&] { change(s, umask, "4.bin"); }, 0).killed);
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(s.journal()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "the journal is the user's alone";
        Told told;
        EXPECT_TRUE(fw::SweepAbandonedEntries(s.d()));
        ASSERT_EQ(g_told.size(), 1u);
        EXPECT_EQ(g_told[0].what, fw::FileGroupOutcome::What::Finished);
        EXPECT_EQ(s.state(), 1);
        EXPECT_EQ(readFile(s.d() + "4.bin"), "new 4.bin");
        const auto modeOf = [](const QString& path) {
            struct stat m;
            return ::stat(QFile::encodeName(path).constData(), &m) == 0 ? (m.st_mode & 0777) : 0u;
        };
        EXPECT_EQ(modeOf(s.d() + "2.bin"), 0664u) << "its group may still write it";
        EXPECT_EQ(modeOf(s.d() + "3.bin"), 0664u) << "no longer writable by all";
        EXPECT_EQ(modeOf(s.d() + "4.bin"), (0666u & ~unsigned(umask)) & ~unsigned(S_IWOTH));
    }
}

} // namespace file_group_trust_test

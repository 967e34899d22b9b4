// What the next use of a folder finds of groups that it did not expect:
// journals and markers forged to reach other folders, staged entries that
// are no files, a journal too big to be one, a journal that cannot be
// carried out; and entries of the user's whose names only look like this
// program's.
#include "fw/files/AtomicFile.h"
#include "fw/files/FileGroup.h"
#include "fw/sys/ProgramFolder.h"

#include "ForgedGroup.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace file_group_recovery_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

const QString kId = QStringLiteral("f0rged1");

QString marker(const QString& id = kId) { return testsupport::groupMarker(id); }
QString journal() { return testsupport::groupJournal(kId); }
QString staged(int n, const QString& id = kId) { return testsupport::groupStaged(id, n); }
QByteArray markerOf(const QString& home) { return testsupport::groupMarkerOf(home); }
QByteArray journalOf(const QString& home, const QStringList& folders, const QList<QByteArray>& entries)
{
    return testsupport::groupJournalOf(kId, home, folders, entries);
}
using testsupport::groupBelow;
using testsupport::groupFolder;
using testsupport::groupRemoval;
using testsupport::groupRename;
// A journal of the current layout with these folders whose second folder's
// victim.txt takes a forged content and whose other.txt goes.
QByteArray journalBelowOf(const QList<QByteArray>& folders)
{
    return testsupport::groupJournalBelowOf(kId, folders,
                                            {groupRename(1, staged(0), "victim.txt"), groupRemoval(1, "other.txt")});
}

// Every entry below `folder`, each as its relative path and what it is (the
// size and start of a file, what a link names), so that a change anywhere
// in it shows.
QStringList snapshot(const QString& folder)
{
    QStringList all;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QByteArray bytes = info.isSymLink() || info.isDir() ? QByteArray() : readFile(path);
        all << path.mid(folder.size()) + ": " +
                   (info.isSymLink() ? "link to " + info.symLinkTarget()
                    : info.isDir()   ? QStringLiteral("folder")
                                     : QString::number(bytes.size()) + " bytes, " + QString::fromUtf8(bytes.left(24)));
    }
    all.sort();
    return all;
}

// Bytes this process has read from files so far.
qint64 bytesRead()
{
    const QList<QByteArray> lines = readFile("/proc/self/io").split('\n');
    for (const QByteArray& line : lines)
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    return -1;
}

// A folder used again (`used`), and beside it a folder of the user's that
// no group of the used folder may touch (`outside`).
struct Scene {
    QString used;
    QString outside;
};

struct ForgedCase {
    const char* what;
    std::function<void(const Scene&)> lay;
    // Checked in the used folder after its use; empty when there is
    // nothing more than the outside folder to check.
    std::function<void(const Scene&)> check;
};

const QList<ForgedCase>& forgedCases()
{
    static const QList<ForgedCase> cases = {
        {"a folder line that names an outside folder by its real identity",
         [](const Scene& s) {
             writeFile(s.used + marker(), markerOf(s.used));
             writeFile(s.outside + marker(), markerOf(s.used));
             writeFile(s.outside + staged(0), "forged content");
             const QList<QByteArray> entries = {groupRename(1, staged(0), "victim.txt"), groupRemoval(1, "other.txt")};
             writeFile(s.used + journal(), journalOf(s.used, {s.used, s.outside}, entries));
         },
         {}},
        {"a marker whose home is an outside folder",
         [](const Scene& s) {
             writeFile(s.used + marker(), markerOf(s.outside));
             writeFile(s.outside + marker(), markerOf(s.outside));
             writeFile(s.outside + staged(0), "forged content");
             QByteArray j = journalOf(s.outside, {s.outside},
                                      {groupRemoval(0, "victim.txt"), groupRename(0, staged(0), "other.txt")});
             writeFile(s.outside + journal(), j);
         },
         {}},
        {"a journal of the current layout that names an outside folder by its real identity",
         [](const Scene& s) {
             writeFile(s.used + marker(), testsupport::groupMarkerUp(0));
             writeFile(s.outside + marker(), testsupport::groupMarkerAway(s.used));
             writeFile(s.outside + staged(0), "forged content");
             writeFile(s.used + journal(), journalBelowOf({groupBelow(""), groupFolder(s.outside)}));
         },
         {}},
        {"a folder below the journal's that is a link to an outside folder",
         [](const Scene& s) {
             writeFile(s.used + marker(), testsupport::groupMarkerUp(0));
             ASSERT_TRUE(QFile::link(s.outside.chopped(1), s.used + "sub"));
             writeFile(s.outside + marker(), testsupport::groupMarkerUp(1));
             writeFile(s.outside + staged(0), "forged content");
             writeFile(s.used + journal(), journalBelowOf({groupBelow(""), groupBelow("sub")}));
         },
         {}},
        {"a marker whose journal is a folder above the one used",
         [](const Scene& s) {
             const QString above = QFileInfo(s.used.chopped(1)).path() + '/';
             writeFile(s.used + marker(), testsupport::groupMarkerUp(1));
             writeFile(above + marker(), testsupport::groupMarkerUp(0));
             writeFile(s.outside + marker(), testsupport::groupMarkerUp(1));
             writeFile(s.outside + staged(0), "forged content");
             writeFile(above + journal(), journalBelowOf({groupBelow(""), groupBelow("outside")}));
         },
         {}},
        {"a staged entry that is a symbolic link",
         [](const Scene& s) {
             writeFile(s.used + marker(), markerOf(s.used));
             ASSERT_EQ(::symlink(QFile::encodeName(s.outside + "victim.txt").constData(),
                                 QFile::encodeName(s.used + staged(0)).constData()),
                       0);
             writeFile(s.used + journal(), journalOf(s.used, {s.used}, {groupRename(0, staged(0), "target.txt")}));
         },
         [](const Scene& s) {
             EXPECT_FALSE(QFileInfo(s.used + "target.txt").isSymLink()) << "a link was put in place";
             EXPECT_EQ(readFile(s.used + "target.txt"), QByteArray("the user's target"));
         }},
        {"a staged entry that is a folder",
         [](const Scene& s) {
             writeFile(s.used + marker(), markerOf(s.used));
             QDir().mkpath(s.used + staged(0));
             writeFile(s.used + staged(0) + "/inside.txt", "a file in a folder");
             writeFile(s.used + journal(), journalOf(s.used, {s.used}, {groupRename(0, staged(0), "added.txt")}));
         },
         [](const Scene& s) { EXPECT_FALSE(QFileInfo::exists(s.used + "added.txt")) << "a folder was put in place"; }},
        {"a journal of 200 MB that begins with newlines",
         [](const Scene& s) {
             writeFile(s.used + marker(), markerOf(s.used));
             QFile big(s.used + journal());
             ASSERT_TRUE(big.open(QIODevice::WriteOnly));
             big.write(QByteArray(1024 * 1024, '\n'));
             ASSERT_TRUE(big.resize(200LL * 1024 * 1024)) << "the rest is a hole";
         },
         {}},
        {"a journal that cannot be carried out (a rename onto a folder)",
         [](const Scene& s) {
             writeFile(s.used + marker(), markerOf(s.used));
             writeFile(s.used + staged(0), "new content");
             QDir().mkpath(s.used + "taken/sub");
             writeFile(s.used + journal(), journalOf(s.used, {s.used}, {groupRename(0, staged(0), "taken")}));
         },
         [](const Scene& s) {
             EXPECT_TRUE(QFileInfo(s.used + "taken/sub").isDir()) << "the folder stays";
             EXPECT_FALSE(QFileInfo::exists(s.used + journal())) << "set aside, not tried at every use";
             EXPECT_EQ(readFile(s.used + staged(0)), "new content") << "the new content is kept";
         }},
    };
    return cases;
}

void layUser(const Scene& s)
{
    QDir().mkpath(s.used);
    QDir().mkpath(s.outside);
    writeFile(s.outside + "victim.txt", "the user's victim");
    writeFile(s.outside + "other.txt", "the user's other file");
    writeFile(s.used + "target.txt", "the user's target");
}

// Lays the case, then `use` uses the folder; nothing outside it changes,
// and the case's own check holds. The use is timed and its reads counted.
void expectConfined(const ForgedCase& c, const Scene& s, const char* use, const std::function<void()>& run)
{
    SCOPED_TRACE(std::string(use) + ": " + c.what);
    layUser(s);
    c.lay(s);
    const QStringList outside = snapshot(s.outside);
    const qint64 readBefore = bytesRead();
    testsupport::ThreadCpuTimer timer;
    run();
    const qint64 ms = timer.elapsedMs();
    EXPECT_EQ(snapshot(s.outside), outside) << "a file outside the folder was touched";
    // Processor time, which a busy machine does not stretch: a use that
    // walked a forged journal's 200 MB would take seconds of it.
    EXPECT_LT(ms, 500) << "the use took " << ms << " ms of processor time";
    EXPECT_LT(bytesRead() - readBefore, 8 * 1024 * 1024) << "the use read more than a journal can hold";
    if (c.check)
        c.check(s);
    // A second use finds nothing more to do with it.
    const QStringList after = snapshot(s.used);
    run();
    EXPECT_EQ(snapshot(s.used), after) << "the second use changed the folder again";
}

} // namespace

// Each forged group at the next use of a folder whose groups touch it alone
// (the script's folder, the folder a conversion writes into) and of the
// per-user configuration folder.
TEST(FileGroupRecovery, ForgedGroupsChangeNothingOutsideTheFolderUsed)
{
    for (const ForgedCase& c : forgedCases()) {
        TempFolder tmp;
        const Scene s{tmp.path() + "used/", tmp.path() + "outside/"};
        expectConfined(c, s, "a folder used alone", [&] { fw::SweepAbandonedEntries(s.used); });
    }
    for (const ForgedCase& c : forgedCases()) {
        testsupport::ConfigHome home;
        const Scene s{home.userFolder(), home.path() + "outside/"};
        bool first = true;
        expectConfined(c, s, "the configuration folder", [&] {
            // Its first use in this process sweeps it; later ones find it
            // swept already.
            EXPECT_EQ(fw::UserConfigFolder(), s.used);
            if (!first)
                fw::SweepAbandonedEntries(s.used);
            first = false;
        });
    }
}

// Entries of the user's that begin with this program's prefix but are not
// in the exact form it makes them in stay; those that are go.
TEST(FileGroupRecovery, TheSweepTakesOnlyEntriesInTheFormThisProgramMakes)
{
    TempFolder tmp;
    const QString d = tmp.path();
    const QStringList usersFiles = {".velquin-font-notes.txt", ".velquin-group-notes", ".velquin-tmp-mine.txt",
                                    ".velquin-group-notes-mine", ".velquin-group-notes.journal"};
    for (const QString& name : usersFiles)
        writeFile(d + name, "the user's own notes");
    writeFile(d + ".velquin-group-note2-0", "the user's, with no group of this program beside it");
    QDir().mkpath(d + ".velquin-resize-keep");
    writeFile(d + ".velquin-resize-keep/photo.jpg", "a photo");
    QDir().mkpath(d + ".velquin-notes");
    writeFile(d + ".velquin-notes/list.txt", "a list");
    // What runs of this program that were killed left.
    const QStringList programs = {".velquin-tmp-3k9x0a-7", ".velquin-font-160A_8x16.bin", marker("9zq1"),
                                  staged(0, "9zq1"), marker("emp7y")};
    writeFile(d + ".velquin-tmp-3k9x0a-7", "cut short");
    writeFile(d + ".velquin-font-160A_8x16.bin", "an older run's");
    writeFile(d + marker("9zq1"), markerOf(d));
    writeFile(d + staged(0, "9zq1"), "staged, never committed");
    writeFile(d + marker("emp7y"), ""); // cut short before its line
    QDir().mkpath(d + ".velquin-resize-Qw3rTy/Resource");
    writeFile(d + ".velquin-resize-Qw3rTy/Resource/a.bmp", "half a conversion");
    QDir().mkpath(d + ".velquin-closed-Demo_3.tmp-0");

    EXPECT_TRUE(fw::SweepAbandonedEntries(d));
    for (const QString& name : usersFiles)
        EXPECT_EQ(readFile(d + name), "the user's own notes") << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(d + ".velquin-group-note2-0"));
    EXPECT_EQ(readFile(d + ".velquin-resize-keep/photo.jpg"), "a photo");
    EXPECT_EQ(readFile(d + ".velquin-notes/list.txt"), "a list");
    for (const QString& name : programs)
        EXPECT_FALSE(QFileInfo::exists(d + name)) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(d + ".velquin-resize-Qw3rTy"));
    EXPECT_FALSE(QFileInfo::exists(d + ".velquin-closed-Demo_3.tmp-0"));
}

} // namespace file_group_recovery_test

// Project names and files to open that a user brings from outside, through
// the real main window: a name too long for the file system's names (New,
// Save As, Open), names holding "%1", "%L1", "%1%2" and "%s", a file that
// is no project file given to Open, and the folder-copy progress box of an
// open that ends however the open ends, in the user's language.
#include "SavedProjectTesting.h"

#include "fw/files/AtomicFile.h"
#include "fw/files/FileGroup.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace project_names_and_opens_test {

using namespace savedproject;

namespace {

// The file system's limit for a name in `folder`, as the system says it.
int nameMax(const QString& folder)
{
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? int(limit) : 255;
}

QString repeated(const QString& unit, int times)
{
    QString s;
    for (int i = 0; i < times; ++i)
        s += unit;
    return s;
}

// A file system whose names may have `limit` bytes (eCryptfs, the
// encrypted home folders, takes 143) for the object's life.
struct NameLimit {
    explicit NameLimit(int limit)
    {
        CProjectManager::NameLimitHook() = [limit](const QString&) { return limit; };
    }
    ~NameLimit() { CProjectManager::NameLimitHook() = nullptr; }
};

} // namespace

// Save As refuses a name whose working copy or left-over names would pass
// the file system's limit for a name, before anything is made, saying the
// longest that fits; a name of that length is taken, and the project it
// makes opens again. (A name of 250 bytes, or of 84 Chinese characters,
// was once said to be saved and could never be opened.)
TEST(ProjectNames, SaveAsRefusesANameTooLongForTheFileSystem)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, f.work, "Demo"));
    const QString elsewhere = f.dir.path() + "elsewhere/";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const int longest = nameMax(elsewhere) - 31;
    ASSERT_GT(longest, 60);
    const struct {
        const char* what;
        QString name;
    } tooLong[] = {
        {"250 letters", repeated("a", 250)},
        {"84 Chinese characters", repeated(QString::fromUtf8("工"), 84)},
        {"one byte more than fits", repeated("b", longest + 1)},
        {"Chinese characters one byte over",
         repeated(QString::fromUtf8("程"), longest / 3) + repeated("c", longest % 3 + 1)},
    };
    for (const auto& c : tooLong) {
        SCOPED_TRACE(c.what);
        const QStringList before = EntriesBelow(elsewhere);
        user.log.clear();
        user.savePaths = {elsewhere + c.name + ".vz9"};
        QCoreApplication::processEvents(); // the last save's notice
        frame->ClearOutput();
        frame->Router().Route(32793);
        const QStringList boxes = BoxesOf(user);
        ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
        EXPECT_TRUE(boxes[0].startsWith("The name \"" + c.name + "\" is too long for " + elsewhere.chopped(1)))
            << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains("may have at most " + QString::number(longest) + " bytes"))
            << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(QString::number(longest / 3) + " Chinese characters")) << boxes[0].toStdString();
        EXPECT_EQ(user.count("save"), 2) << "the dialog comes back";
        EXPECT_FALSE(SaidSaveSucceeded(CommandsFixture::outputLines(*frame)));
        EXPECT_EQ(EntriesBelow(elsewhere), before) << "nothing made";
        EXPECT_EQ(openProject().m_strProjectName, "Demo");
        EXPECT_TRUE(openProject().m_bLoaded);
    }

    // The longest that fits is taken, opens, closes and opens again.
    const QString fits = repeated(QString::fromUtf8("程"), longest / 3) + repeated("d", longest % 3);
    ASSERT_EQ(CProjectManager::NameBytes(fits), longest);
    user.log.clear();
    user.savePaths = {elsewhere + fits + ".vz9"};
    frame->Router().Route(32793);
    EXPECT_TRUE(BoxesOf(user).isEmpty()) << BoxesOf(user).join('\n').toStdString();
    ASSERT_TRUE(openProject().m_bLoaded);
    EXPECT_EQ(openProject().m_strProjectName, fits);
    frame->Router().Route(33191);
    ASSERT_FALSE(openProject().m_bLoaded);
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, elsewhere + fits));
    EXPECT_EQ(openProject().m_strProjectName, fits);
    frame->Router().Route(33191);
}

// New refuses the same, with the dialog kept open; a name that fits is
// made. Where names may have 143 bytes (eCryptfs), 38 Chinese characters
// pass and 37 fit; where they may have 255, the 64 characters the dialog
// takes always fit.
TEST(ProjectNames, NewRefusesANameTooLongForTheFileSystem)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    const QString location = f.work + "new/";
    {
        NameLimit ecryptfs(143);
        const QString tooLong = repeated(QString::fromUtf8("界"), 38);
        user.newProjectLocation = location;
        user.newProjectName = tooLong;
        user.newProjectOks = 1;
        frame->Router().Route(32791);
        EXPECT_FALSE(openProject().m_bLoaded);
        const QStringList boxes = BoxesOf(user);
        ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
        EXPECT_TRUE(boxes[0].startsWith("The name \"" + tooLong + "\" is too long for " + location.chopped(1)))
            << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains("would pass the 143 bytes")) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains("at most 112 bytes (as many letters A to Z, or 37 Chinese characters)"))
            << boxes[0].toStdString();
        EXPECT_EQ(user.count("new"), 1) << "the dialog is not accepted";
        EXPECT_FALSE(QFileInfo::exists(location + tooLong));

        user.log.clear();
        user.newProjectOks = -1;
        user.newProjectName = repeated(QString::fromUtf8("界"), 37);
        frame->Router().Route(32791);
        EXPECT_TRUE(BoxesOf(user).isEmpty()) << BoxesOf(user).join('\n').toStdString();
        ASSERT_TRUE(openProject().m_bLoaded);
        frame->CloseProjectNoSave();
    }
    user.log.clear();
    user.newProjectName = repeated(QString::fromUtf8("界"), 64);
    frame->Router().Route(32791);
    EXPECT_TRUE(BoxesOf(user).isEmpty()) << BoxesOf(user).join('\n').toStdString();
    ASSERT_TRUE(openProject().m_bLoaded);
    frame->Router().Route(32945);
    EXPECT_TRUE(QFileInfo::exists(location + user.newProjectName + "/" + user.newProjectName + ".vz9"));
    frame->CloseProjectNoSave();
}

// A saved project whose name is too long for its working copy (copied
// from a file system of longer names): the open names that cause and the
// longest name that fits, and makes nothing.
TEST(ProjectNames, AnOpenOfANameTooLongForItsWorkingCopySaysSo)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, f.work));
    const int limit = nameMax(f.work);
    for (const QString& name : {repeated("a", limit - 5), repeated(QString::fromUtf8("工"), 84)}) {
        SCOPED_TRACE(name.size());
        const QString saved = f.work + name;
        ASSERT_EQ(testsupport::run("cp", {"-a", f.work + "Demo", saved}).exitCode, 0);
        const QStringList before = EntriesBelow(f.work);
        user.log.clear();
        user.openPaths = {saved + "/Demo.vz9"};
        frame->Router().Route(32792);
        EXPECT_FALSE(openProject().m_bLoaded);
        const QStringList boxes = BoxesOf(user);
        ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
        const QString copy = name + "_0.tmp";
        EXPECT_EQ(boxes[0], "The project " + saved + " cannot be opened here: the name of its working copy, " + copy +
                                ", would have " + QString::number(CProjectManager::NameBytes(copy)) +
                                " bytes, more than the " + QString::number(limit) + " bytes the file system of " +
                                f.work.chopped(1) + " takes for a name (" + SystemReason(ENAMETOOLONG) +
                                ").\nCopy the project's folder under a shorter name, of at most " +
                                QString::number(limit - 31) + " bytes, and open it from there.");
        EXPECT_EQ(EntriesBelow(f.work), before) << "nothing made";
        ASSERT_TRUE(QDir(saved).removeRecursively());
    }
}

namespace {

QStringList g_closingRenames;

void recordClosingRename(const char* event, const QString& path)
{
    if (QByteArray(event) == "rename" && path.contains("/.velquin-closed-"))
        g_closingRenames << path;
}

} // namespace

// Names that hold "%1", "%L1", "%1%2" or "%s": every line and box that
// names the project's folders names them as they are, and the close
// takes the working copy out of the copies' names under a name the next
// open's sweep knows, so that a kill during the close leaves nothing for
// good.
TEST(ProjectNames, NamesHoldingMarkersAreNamedAsTheyAre)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    for (const QString& name : {QStringLiteral("Q%1"), QStringLiteral("Q%L1"), QStringLiteral("Q%1%2"),
                                QStringLiteral("P%s%d%2%1")}) {
        SCOPED_TRACE(name.toStdString());
        const QString location = f.work + QString::number(qHash(name)) + "/";
        ASSERT_TRUE(QDir().mkpath(location));
        // Every line and box that names the location names the project as
        // it is, or one of its folders.
        const auto check = [&](const char* step) {
            SCOPED_TRACE(step);
            QStringList all = CommandsFixture::outputLines(*frame) + BoxesOf(user);
            for (const QString& line : all) {
                for (qsizetype at = line.indexOf(location); at >= 0; at = line.indexOf(location, at + 1)) {
                    const QString rest = line.mid(at + location.size());
                    EXPECT_TRUE(rest.startsWith(name) || rest.startsWith(".velquin-")) << line.toStdString();
                }
            }
            user.log.clear();
            frame->ClearOutput();
        };
        ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, location, name));
        check("New and Ctrl+S");
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        frame->Router().Route(32945);
        EXPECT_TRUE(SaidSaveSucceeded(CommandsFixture::outputLines(*frame)));
        check("Ctrl+S");

        // The close: one rename, to the name the sweep takes.
        g_closingRenames.clear();
        const QString copy = openProject().m_strWorkFolderName;
        EXPECT_EQ(copy, name + "_0.tmp");
        fw::SetDurabilityObserver(recordClosingRename);
        frame->Router().Route(33191);
        fw::SetDurabilityObserver(nullptr);
        ASSERT_FALSE(openProject().m_bLoaded);
        ASSERT_EQ(g_closingRenames.size(), 1);
        EXPECT_EQ(g_closingRenames[0], location + ".velquin-closed-" + name + "_0.tmp-0");
        EXPECT_TRUE(fw::IsAbandonedStagingFolderName(".velquin-closed-" + name + "_0.tmp-0"));
        EXPECT_FALSE(QFileInfo::exists(g_closingRenames[0]));
        check("Close");

        // What a kill during the close leaves, and a copy left by a kill
        // while the project was open: the next open sweeps the one and
        // offers the other, naming it as it is; No sets it aside.
        ASSERT_TRUE(QDir().mkpath(location + ".velquin-closed-" + name + "_0.tmp-0/Resource/Pages"));
        ASSERT_TRUE(testsupport::writeFile(location + ".velquin-closed-" + name + "_0.tmp-0/Resource/Pages/PG0000",
                                           "half deleted"));
        ASSERT_EQ(testsupport::run("cp", {"-a", location + name, location + name + "_0.tmp"}).exitCode, 0);
        user.onBox = [](const fw::DialogRequest& d) { return (d.type & 0xF) == MB_YESNO ? IDNO : 0; };
        ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, location + name));
        user.onBox = nullptr;
        EXPECT_FALSE(QFileInfo::exists(location + ".velquin-closed-" + name + "_0.tmp-0"));
        const QStringList boxes = BoxesOf(user);
        ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
        EXPECT_TRUE(boxes[0].contains("\n" + location + name + "_0.tmp\n")) << boxes[0].toStdString();
        check("the open with a left-over copy");

        // Save As under another name holding markers too.
        user.savePaths = {location + name + "-b.vz9"};
        frame->Router().Route(32793);
        ASSERT_EQ(openProject().m_strProjectName, name + "-b");
        EXPECT_TRUE(QFileInfo::exists(location + name + "-b/" + name + "-b.vz9"));
        check("Save As");
        frame->Router().Route(33191);
        ASSERT_FALSE(openProject().m_bLoaded);
        check("Close after Save As");
        QStringList left = QDir(location).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        QStringList expected = {name, name + "-b", name + ".bak"};
        expected.sort();
        // The copy set aside stays, under its own name.
        left.removeIf([&](const QString& e) { return e.startsWith(name + "_0.leftover("); });
        EXPECT_EQ(left, expected);
    }
}

// A file that is no project file given to Open (the tree's ".xml", a text
// or picture typed into the dialog, an empty file): said to be none, and
// nothing made: no working copy, no backup copy, no version box. A project
// file of a newer program still gets its version box.
TEST(OpenNotAProject, AFileThatIsNoProjectFileIsSaidToBeNoneAndNothingIsMade)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, f.work));
    const QString saved = f.work + "Demo/";
    const QByteArray tree = testsupport::readFile(saved + "Demo.xml");
    ASSERT_FALSE(tree.isEmpty());
    const struct {
        const char* what;
        const char* file;
        QByteArray bytes; // empty: the file as it is
        bool write;
    } cases[] = {
        {"the tree file", "Demo.xml", {}, false},
        {"a text file", "notes.txt", "Notes of the user\nsecond line\n", true},
        {"an empty file", "empty.xml", "", true},
        {"a picture", "Resource/logo.png",
         QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"), true},
        {"the tree's bytes under a project file's name", "Other.vz9", tree, true},
    };
    const QString backups = CProjectManager::BackupRootDir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = saved + c.file;
        if (c.write)
            ASSERT_TRUE(testsupport::writeFile(path, c.bytes));
        const QStringList before = EntriesBelow(f.work);
        const QStringList backupsBefore = EntriesBelow(backups);
        user.log.clear();
        user.openPaths = {path};
        frame->ClearOutput();
        frame->Router().Route(32792);
        openProject().WaitForBackups();
        EXPECT_FALSE(openProject().m_bLoaded);
        const QStringList boxes = BoxesOf(user);
        ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
        EXPECT_EQ(boxes[0], path + " is not a project file: it does not begin as the project files (.vz9) of this "
                                   "editor do. Nothing was opened or made; open the project's .vz9 file.");
        EXPECT_EQ(EntriesBelow(f.work), before) << "nothing made";
        EXPECT_EQ(EntriesBelow(backups), backupsBefore) << "no backup copy";
        EXPECT_FALSE(CommandsFixture::outputLines(*frame).join('\n').contains("_Bak"));
        if (c.write)
            ASSERT_TRUE(QFile::remove(path));
    }

    // A project file of a newer program is one: its version box, as ever.
    QByteArray newer = testsupport::readFile(saved + "Demo.vz9");
    const QByteArray own = QByteArray::fromHex("7dce1e00"); // 2018941, little-endian
    const qsizetype at = newer.indexOf(own);
    ASSERT_GT(at, 0);
    newer.replace(at, 4, QByteArray::fromHex("79cf1e00")); // 2019193
    ASSERT_TRUE(testsupport::writeFile(saved + "Demo.vz9", newer));
    user.log.clear();
    user.openPaths = {saved + "Demo.vz9"};
    frame->Router().Route(32792);
    openProject().WaitForBackups();
    EXPECT_FALSE(openProject().m_bLoaded);
    const QStringList boxes = BoxesOf(user);
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_FALSE(boxes.join('\n').contains("is not a project file")) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes.join('\n').contains("1.93")) << boxes.join('\n').toStdString();
}

namespace {

// A saved project "Demo" of more than ten files, so that its open shows
// the folder-copy progress box.
void makeLargeProject(CMainFrame& frame, ScriptedUser& user, const QString& location)
{
    ASSERT_NO_FATAL_FAILURE(MakeSavedProject(frame, user, location));
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(testsupport::writeFile(location + QString("Demo/Resource/USRBIN/f%1.bin").arg(i), "x"));
    QCoreApplication::processEvents();
    user.progressBoxes.clear();
    user.log.clear();
}

// The folder-copy progress boxes on the screen now.
size_t loadingBoxesShown()
{
    size_t shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        shown += dynamic_cast<CDlgLoading*>(w) && w->isVisible();
    return shown;
}

} // namespace

// The progress box ends when the open ends, however it ends: over a copy
// that holds fewer files than the saved folder (links the copy leaves
// out), and never over a box that the open shows (a project file that
// does not load), which it would cover and leave the editor taking no
// click or key.
TEST(OpenProgress, TheLoadingBoxEndsWhenTheOpenEnds)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ASSERT_NO_FATAL_FAILURE(makeLargeProject(*frame, user, f.work));
    const QString saved = f.work + "Demo/";
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(QFile::link("/nonexistent", saved + QString("Resource/USRBIN/link%1").arg(i)));
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, f.work + "Demo"));
    QCoreApplication::processEvents();
    ASSERT_EQ(user.progressBoxes.size(), 1u);
    EXPECT_TRUE(user.progressBoxes[0].second) << "ended with the open, though links were left out";
    frame->CloseProjectNoSave();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(QFile::remove(saved + QString("Resource/USRBIN/link%1").arg(i)));

    // A project file that does not load: its box is shown with no progress
    // box over it, while a real message box runs the event loop.
    QByteArray file = testsupport::readFile(saved + "Demo.vz9");
    ASSERT_TRUE(testsupport::writeFile(saved + "Demo.vz9", file.left(file.size() / 2)));
    QCoreApplication::processEvents();
    user.progressBoxes.clear();
    std::vector<size_t> progressDuringBoxes;
    user.onBox = [&](const fw::DialogRequest&) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        progressDuringBoxes.push_back(loadingBoxesShown());
        return IDOK;
    };
    user.log.clear();
    user.openPaths = {saved + "Demo.vz9"};
    frame->Router().Route(32792);
    EXPECT_FALSE(openProject().m_bLoaded);
    ASSERT_FALSE(progressDuringBoxes.empty());
    for (size_t shown : progressDuringBoxes)
        EXPECT_EQ(shown, 0u) << "a progress box over the open's box";
    EXPECT_TRUE(BoxesOf(user).join('\n').contains("is damaged")) << BoxesOf(user).join('\n').toStdString();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    for (const auto& box : user.progressBoxes)
        EXPECT_TRUE(box.second) << "a progress box shown after the open ended at once";
    user.onBox = nullptr;
}

// Run as the user sees it, the box ends at its first poll once the copy
// is over, even where its folder is gone (an open that failed).
TEST(OpenProgress, ARunningLoadingBoxEndsOnceTheCopyIsOver)
{
    testsupport::TempFolder dir;
    const QString source = dir.path() + "src/";
    const QString target = dir.path() + "dst/";
    ASSERT_TRUE(QDir().mkpath(source));
    ASSERT_TRUE(QDir().mkpath(target));
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(testsupport::writeFile(source + QString("f%1").arg(i), "x"));
    for (const bool targetGone : {false, true}) {
        SCOPED_TRACE(targetGone ? "its folder gone" : "fewer files than the source");
        CDlgLoading box;
        ASSERT_EQ(box.InitCopyProgress(source, target), 1);
        box.EndWhen([] { return true; });
        if (targetGone)
            ASSERT_TRUE(QDir(target).removeRecursively());
        // A box that never ends is ended by the test, with its own result.
        QTimer::singleShot(3000, &box, [&box] { box.done(99); });
        EXPECT_EQ(box.exec(), QDialog::Accepted);
    }
}

// A slow open (a big project on a stick or a share, each file's copy
// slowed here): the box shows within a second of the open, while the copy
// runs, counts the files as they come and ends with the copy, also when
// the copy fails; the window serves its events all the while.
TEST(OpenProgress, ASlowOpenShowsTheLoadingBoxWhileItCopies)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ASSERT_NO_FATAL_FAILURE(makeLargeProject(*frame, user, f.work));
    const QString saved = f.work + "Demo/";
    for (int i = 12; i < 40; ++i)
        ASSERT_TRUE(testsupport::writeFile(saved + QString("Resource/USRBIN/f%1.bin").arg(i), "x"));
    constexpr int kSlowMs = 30;
    // Each file of the open's copy takes that long, until the test ends,
    // and waits for a tick of the window's own timer after the last file's:
    // a window that serves no events holds the copy up, however fast or
    // busy the machine (a minute, once, and then the copy goes on). The
    // sixth file waits for the box, so that a box due at the start of the
    // copy is seen before the copy is well under way.
    constexpr int kBoxBeforeFile = 6;
    constexpr qint64 kGiveUpMs = 60000;
    QElapsedTimer clock;
    std::atomic<qint64> copyBegan{-1};
    std::atomic<int> ticks{0};
    std::atomic<int> filesSeen{0};
    std::atomic<bool> boxSeen{false};
    std::atomic<bool> starved{false};
    std::atomic<bool> boxLate{false};
    int lastTicks = 0;
    const auto waitFor = [&](const std::function<bool()>& done, std::atomic<bool>& late) {
        QElapsedTimer waited;
        waited.start();
        while (!late && !done()) {
            if (waited.elapsed() > kGiveUpMs)
                late = true;
            QThread::msleep(1);
        }
    };
    struct SlowCopy {
        explicit SlowCopy(const std::function<void()>& seen)
        {
            CProjectManager::CopyFileHook() = [seen] {
                seen();
                QThread::msleep(kSlowMs);
            };
        }
        ~SlowCopy() { CProjectManager::CopyFileHook() = nullptr; }
    } slow([&] {
        qint64 none = -1;
        copyBegan.compare_exchange_strong(none, clock.elapsed());
        if (++filesSeen == kBoxBeforeFile)
            waitFor([&] { return boxSeen.load(); }, boxLate);
        const int from = lastTicks;
        waitFor([&] { return ticks > from; }, starved);
        lastTicks = ticks;
    });
    struct Row {
        const char* what;
        bool fails;
    };
    for (const Row& row : {Row{"a copy that succeeds", false}, Row{"a copy that fails (a pipe in the folder)", true}}) {
        SCOPED_TRACE(row.what);
        const QString pipe = saved + "Resource/USRBIN/pipe";
        if (row.fails) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        }
        const int files = CDlgLoading::CountFiles(saved);
        user.progressBoxes.clear();
        user.log.clear();
        // What a user sees meanwhile, looked at by a timer of the window's
        // own thread: it runs only while that thread serves events.
        copyBegan = -1;
        ticks = 0;
        lastTicks = 0;
        filesSeen = 0;
        boxSeen = false;
        starved = false;
        boxLate = false;
        qint64 firstShown = -1;
        int filesAtFirstShown = -1;
        QList<int> counted;
        bool shownOverMessage = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (openProject().CopyUnderWay())
                ++ticks;
            if (auto* box = dynamic_cast<CDlgLoading*>(QApplication::activeModalWidget()); box && box->isVisible()) {
                if (firstShown < 0) {
                    firstShown = clock.elapsed();
                    filesAtFirstShown = filesSeen;
                }
                boxSeen = true;
                counted << box->ProgressBar()->value();
            }
        });
        user.onBox = [&](const fw::DialogRequest&) {
            shownOverMessage = shownOverMessage || loadingBoxesShown() > 0;
            return IDOK;
        };
        clock.start();
        watch.start();
        user.openPaths = {saved + "Demo.vz9"};
        frame->Router().Route(32792);
        const qint64 took = clock.elapsed();
        watch.stop();
        user.onBox = nullptr;
        ASSERT_GE(took, qint64(files - 1) * kSlowMs) << "the copy was not slowed";
        ASSERT_GE(copyBegan, 0);
        EXPECT_GE(firstShown, 0) << "no box while the open ran " << took << " ms";
        EXPECT_FALSE(boxLate) << "the box came late";
        EXPECT_LE(filesAtFirstShown, kBoxBeforeFile) << "the box came late";
        EXPECT_FALSE(starved) << "the window served no events for a minute of the copy";
        EXPECT_TRUE(std::any_of(counted.begin(), counted.end(), [&](int n) { return n > 0 && n < files - 2; }))
            << "the box did not count the copy as it went";
        ASSERT_EQ(user.progressBoxes.size(), 1u);
        EXPECT_EQ(user.progressBoxes[0].first, files);
        EXPECT_TRUE(user.progressBoxes[0].second) << "the box did not end with the copy";
        EXPECT_FALSE(shownOverMessage) << "a progress box over the open's box";
        EXPECT_EQ(loadingBoxesShown(), 0u) << "a box left after the open";
        if (row.fails) {
            EXPECT_FALSE(openProject().m_bLoaded);
            EXPECT_TRUE(BoxesOf(user).join('\n').contains(pipe)) << BoxesOf(user).join('\n').toStdString();
            ASSERT_TRUE(QFile::remove(pipe));
        } else {
            EXPECT_TRUE(openProject().m_bLoaded);
            frame->CloseProjectNoSave();
        }
    }
}

// Where the box cannot show (no screen to show it on), the open asks for
// it once and waits for its copy, serving the window's events, rather
// than asking for the box again and again while the copy runs.
TEST(OpenProgress, AnOpenWhoseBoxCannotShowAsksForItOnceAndWaitsForTheCopy)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ASSERT_NO_FATAL_FAILURE(makeLargeProject(*frame, user, f.work));
    const QString saved = f.work + "Demo/";
    constexpr int kSlowMs = 10;
    struct SlowCopy {
        SlowCopy() { CProjectManager::CopyFileHook() = [] { QThread::msleep(kSlowMs); }; }
        ~SlowCopy() { CProjectManager::CopyFileHook() = nullptr; }
    } slow;
    int ticks = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] { ticks += openProject().CopyUnderWay() ? 1 : 0; });
    user.runProgressBoxes = false;
    watch.start();
    QElapsedTimer clock;
    clock.start();
    user.openPaths = {saved + "Demo.vz9"};
    frame->Router().Route(32792);
    const qint64 took = clock.elapsed();
    watch.stop();
    const int files = CDlgLoading::CountFiles(saved);
    ASSERT_GE(took, qint64(files - 1) * kSlowMs) << "the copy was not slowed";
    EXPECT_TRUE(openProject().m_bLoaded);
    ASSERT_EQ(user.progressBoxes.size(), 1u) << "the box asked for again while the copy ran";
    EXPECT_EQ(user.progressBoxes[0].first, files);
    EXPECT_GT(ticks, 0) << "the window served no events while the copy ran";
    frame->CloseProjectNoSave();
}

// The box's title comes from the text table: Chinese in the Chinese
// interface.
TEST(OpenProgress, TheLoadingTitleIsInTheUsersLanguage)
{
    CommandsFixture f;
    for (const auto& [language, title] : {std::pair{0, QStringLiteral("Loading...")},
                                         std::pair{1, QString::fromUtf8("加载中...")}}) {
        theApp.m_editorState.m_nLanguage = language;
        theApp.m_Multilingual.SetLanguage(language);
        CDlgLoading box;
        EXPECT_EQ(box.windowTitle(), title);
        const auto* label = box.findChild<QLabel*>("LoadingTitle");
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), title);
    }
    theApp.m_editorState.m_nLanguage = 0;
    theApp.m_Multilingual.SetLanguage(0);
}

} // namespace project_names_and_opens_test

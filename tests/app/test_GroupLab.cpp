// A lab folder shared by a group (set-group-ID, mode 2775, every member's
// umask 002): the project Save As makes there is the group's to write, and
// with two real users, each running the editor in a process of their own,
// the second one's open after the first one's killed save can save, is told
// whose left-over copy it finds, and loses nothing of the first one's.
#include "ScriptedUser.h"

#include "SavedProjectTesting.h"
#include "project/CProjectFileSync.h"
#include "project/ProjectTexts.h"

#include "../project/ProjectFolderSupport.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace group_lab_test {

using namespace savedproject;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

int modeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QString octal(int mode) { return QString::number(mode, 8); }

// The process's umask for the object's life.
struct Umask {
    explicit Umask(mode_t mask) : m_previous(::umask(mask)) {}
    ~Umask() { ::umask(m_previous); }
    mode_t m_previous;
};

// The folders below `folder` (itself too) whose modes are not `mode`, as
// "path mode" lines.
QStringList foldersNotOfMode(const QString& folder, int mode)
{
    QStringList wrong;
    if (modeOf(folder) != mode)
        wrong << folder + ' ' + octal(modeOf(folder));
    QDirIterator it(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString sub = it.next();
        if (modeOf(sub) != mode)
            wrong << sub + ' ' + octal(modeOf(sub));
    }
    return wrong;
}

} // namespace

// Save As into a folder of the group, set-group-ID: the new project's
// folders, at its top too, and the working copy its open makes there, take
// the modes the umask gives a new folder (and the group's bit), as every
// other program's folders do; a umask that keeps others out keeps them out.
TEST(GroupLab, SaveAsIntoAGroupFolderMakesFoldersAsTheUmaskSays)
{
    struct Row {
        const char* what;
        mode_t umask;
        int folders; // the modes of every folder of the project there
    };
    const Row rows[] = {
        {"umask 002, a group's lab", 002, 02775},
        {"umask 022", 022, 02755},
        {"umask 077", 077, 02700},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CommandsFixture f;
        ScriptedUser user;
        auto frame = f.openFrame();
        const QString lab = f.dir.path() + "lab/";
        ASSERT_TRUE(QDir().mkpath(lab));
        ASSERT_EQ(::chmod(QFile::encodeName(lab).constData(), 02775), 0);
        const Umask mask(row.umask);
        user.newProjectLocation = f.work;
        frame->Router().Route(32791);
        ASSERT_TRUE(openProject().m_bLoaded);
        user.savePaths = {lab + "Demo.vz9"};
        frame->Router().Route(32793);
        ASSERT_TRUE(openProject().m_bLoaded);
        ASSERT_TRUE(QFileInfo::exists(lab + "Demo/Demo.vz9"));
        EXPECT_EQ(foldersNotOfMode(lab + "Demo", row.folders), QStringList()) << "the saved project";
        // The project Save As opened again, from its working copy there.
        EXPECT_EQ(openProject().m_strLocation, lab);
        EXPECT_EQ(modeOf(lab + openProject().m_strWorkFolderName), row.folders) << "the working copy";
        frame->CloseProjectNoSave();
    }
}

namespace {

const char kTwoUsers[] = "GroupLab.TwoUsersShareAProjectAndNothingIsLost";

// The exit code of a child that could not take its user's rights.
constexpr int kCouldNotBecomeTheUser = 97;

// The two users: nobody, and a user of no name (a number alone), both in
// a group of no name.
constexpr uid_t kFirst = 65534;
constexpr uid_t kSecond = 65533;
constexpr gid_t kLabGroup = 61234;

QString nameOfUser(uid_t uid)
{
    const passwd* pw = ::getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

struct Lab {
    QString root;     // ends in "/"
    QString lab() const { return root + "lab/"; }
    QString saved() const { return lab() + "Demo"; }
    QString meeting(const QString& name) const { return root + "meeting/" + name; }
};

Lab labOfRole() { return {qEnvironmentVariable("VELQUIN_LAB_ROOT")}; }

// The folders of the saved project the first user keeps from the group in
// turn, below it.
const std::vector<QString> kClosedFolders = {"/Resource/Pages", "", "/Resource"};

// A word in the meeting folder, whole when it appears.
void say(const Lab& lab, const QString& name, const QByteArray& text)
{
    const QString part = lab.meeting(".part");
    writeFile(part, text);
    QFile::remove(lab.meeting(name));
    QFile::rename(part, lab.meeting(name));
}

// The role's word to the parent: whether it went well so far.
void tellParent(const Lab& lab, const QString& name)
{
    say(lab, name, testing::Test::HasFailure() ? "failed" : "ok");
}

// The user answers the left-over copy's question (Yes or No) with
// *answer, noting its text; other boxes are left to the script's rules.
void answerLeftOverQuestions(ScriptedUser& user, QStringList* asked, const int* answer)
{
    user.onBox = [asked, answer](const fw::DialogRequest& r) {
        if ((r.type & 0xF) != MB_YESNO)
            return 0;
        *asked << r.text;
        return *answer;
    };
}

// The first user: a new project of their own, Save As into the lab, a page
// added and a save killed once it has begun (at its first step), the
// working copy left behind with the page.
void firstSavesAndIsKilled(const Lab& lab)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    user.newProjectLocation = f.work;
    frame->Router().Route(32791);
    ASSERT_TRUE(openProject().m_bLoaded);
    user.savePaths = {lab.lab() + "Demo.vz9"};
    frame->Router().Route(32793);
    ASSERT_TRUE(openProject().m_bLoaded);
    EXPECT_EQ(openProject().m_strWorkFolderName, "Demo_0.tmp");
    // Saved once more, so that the saved folder has its mirror.
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    frame->Router().Route(32945);
    ASSERT_FALSE(openProject().m_bModified);
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    theApp.m_fileSync.m_stepHook = [lab](CProjectFileSync::Step, int) {
        tellParent(lab, "first-saving");
        for (;;)
            QThread::msleep(100);
        return true;
    };
    frame->Router().Route(32945);
    ADD_FAILURE() << "the save was not stopped";
}

// The second user opens the project the first one left: the first one's
// copy is said to be theirs; left, the saved project opens; taken, it is
// copied into a copy of the second one's own. Its save succeeds, and a
// save that a folder of the first one's refuses names that folder.
void secondOpensAndSaves(const Lab& lab)
{
    CommandsFixture f;
    ScriptedUser user;
    QStringList asked;
    int answer = IDNO;
    answerLeftOverQuestions(user, &asked, &answer);
    auto frame = f.openFrame();
    OutputRecorder output;
    const QString left = lab.lab() + "Demo_0.tmp";
    const QString owner = nameOfUser(kFirst);
    user.openPaths = {lab.saved() + "/Demo.vz9"};
    frame->Router().Route(32792);
    ASSERT_TRUE(openProject().m_bLoaded);
    EXPECT_EQ(asked, QStringList{GetProjectText(ProjectText::OthersLeftOverCopyAsk, {left, owner})});
    EXPECT_EQ(openProject().m_strWorkFolderName, "Demo_1.tmp");
    EXPECT_FALSE(openProject().m_bModified) << "the saved project, as it is";
    EXPECT_FALSE(QFileInfo::exists(lab.lab() + "Demo_1.tmp/Resource/Pages/PG0002"));
    EXPECT_TRUE(output.all().contains(GetProjectText(ProjectText::OthersLeftOverCopyLeft, {left, owner})))
        << output.all().join('\n').toStdString();
    frame->CloseProjectNoSave();
    ASSERT_TRUE(QFileInfo::exists(left + "/Resource/Pages/PG0002")) << "left as it was";

    asked.clear();
    output.lines.clear();
    answer = IDYES;
    user.openPaths = {lab.saved() + "/Demo.vz9"};
    frame->Router().Route(32792);
    ASSERT_TRUE(openProject().m_bLoaded);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], GetProjectText(ProjectText::OthersLeftOverCopyAsk, {left, owner}));
    EXPECT_EQ(openProject().m_strWorkFolderName, "Demo_1.tmp") << "a copy of the second user's own";
    EXPECT_TRUE(openProject().m_bModified) << "the first user's changes, not saved yet";
    EXPECT_TRUE(QFileInfo::exists(lab.lab() + "Demo_1.tmp/Resource/Pages/PG0002")) << "the first user's page";
    const QStringList opened = output.all();
    EXPECT_TRUE(opened.contains(GetProjectText(ProjectText::OthersLeftOverCopyTaken, {left, owner,
                                                                                     lab.lab() + "Demo_1.tmp"})))
        << opened.join('\n').toStdString();
    for (const QString& line : opened)
        EXPECT_FALSE(line.contains("cannot be written")) << line.toStdString();

    // Its save goes into the group's saved folder.
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    output.lines.clear();
    frame->Router().Route(32945);
    QCoreApplication::processEvents();
    EXPECT_FALSE(openProject().m_bModified) << output.all().join('\n').toStdString();
    EXPECT_TRUE(output.all().contains("SUCCESS:Save succeed")) << output.all().join('\n').toStdString();
    for (const char* page : {"PG0001", "PG0002", "PG0003"})
        EXPECT_TRUE(QFileInfo::exists(lab.saved() + "/Resource/Pages/" + page)) << page;

    // A folder of the first user's that the group may not write (made so
    // by the first user meanwhile, one at a time) refuses the next save:
    // its line names that folder, not the one above it. The last one is to
    // take a folder the saved project lacks (removed by the first user,
    // whose change the save is told to replace).
    user.saveAnswer = IDNO;
    for (const QString& folder : kClosedFolders) {
        SCOPED_TRACE(folder.toStdString());
        const QString closed = lab.saved() + folder;
        say(lab, "close", closed.toUtf8());
        ASSERT_TRUE(testsupport::waitForFile(lab.meeting("closed"), 60000));
        QFile::remove(lab.meeting("closed"));
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        output.lines.clear();
        frame->Router().Route(32945);
        const QStringList failed = output.all();
        EXPECT_TRUE(openProject().m_bModified);
        EXPECT_TRUE(std::any_of(failed.begin(), failed.end(), [&](const QString& l) {
            return l.startsWith("ERROR:Save failed! " + closed + "/ could not be written: Permission denied");
        })) << failed.join('\n').toStdString();
    }
    frame->CloseProjectNoSave();
    tellParent(lab, "second-done");
}

// The first user comes back: their left-over copy is offered as their own
// and opens with their page.
void firstComesBack(const Lab& lab)
{
    CommandsFixture f;
    ScriptedUser user;
    QStringList asked;
    const int answer = IDYES;
    answerLeftOverQuestions(user, &asked, &answer);
    auto frame = f.openFrame();
    const QString left = lab.lab() + "Demo_0.tmp";
    user.openPaths = {lab.saved() + "/Demo.vz9"};
    frame->Router().Route(32792);
    ASSERT_TRUE(openProject().m_bLoaded);
    // The question says that the second user saved the project since.
    const QFileInfo mark(lab.saved() + "/.velquin-last-save");
    const QString second = ::getpwuid(kSecond) ? nameOfUser(kSecond)
                                               : GetProjectText(ProjectText::UserByNumber, QString::number(kSecond));
    const QString since = GetProjectText(ProjectText::LeftOverCopySavedSince,
                                         mark.lastModified().toString("yyyy-MM-dd HH:mm:ss"),
                                         GetProjectText(ProjectText::SavedByUser, second));
    EXPECT_EQ(asked, QStringList{FillTextMarkers(theApp.m_Multilingual.Dialog(DialogText::LeftOverCopyFound),
                                                 {left + "\n\n" + since})});
    EXPECT_EQ(openProject().m_strWorkFolderName, "Demo_0.tmp");
    EXPECT_TRUE(openProject().m_bModified);
    EXPECT_TRUE(QFileInfo::exists(left + "/Resource/Pages/PG0002"));
    frame->CloseProjectNoSave();
    tellParent(lab, "first-back");
}

// Starts this test again as `uid` in the lab's group, with its umask and
// a temporary folder of its own, in the role given: the program as those
// users can reach it (a mirror in the lab where the checkout lies in a
// folder they may not enter). Fails the test at once, with the reason,
// when it cannot start.
std::unique_ptr<QProcess> startAs(uid_t uid, const QString& role, const Lab& lab)
{
    QString libraries, why;
    const QString program = testsupport::programForOtherUsers(lab.root, &libraries, &why);
    if (program.isEmpty()) {
        ADD_FAILURE() << "the editor cannot be started as another user: " << why.toStdString();
        return nullptr;
    }
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELQUIN_LAB_ROLE", role);
    env.insert("VELQUIN_LAB_ROOT", lab.root);
    const QString own = lab.root + "user-" + QString::number(uid) + "-" + role;
    QDir().mkpath(own);
    ::chown(QFile::encodeName(own).constData(), uid, uid);
    env.insert("TMPDIR", own);
    env.remove("XDG_RUNTIME_DIR");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Killed on purpose once: what it held then is no leak.
    env.insert("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0");
    if (!libraries.isEmpty()) {
        const QString others = env.value("LD_LIBRARY_PATH");
        env.insert("LD_LIBRARY_PATH", others.isEmpty() ? libraries : libraries + ':' + others);
    }
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setChildProcessModifier([uid] {
        const gid_t groups[] = {kLabGroup};
        if (::setgroups(1, groups) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(kCouldNotBecomeTheUser);
        ::umask(002);
    });
    p->start(program, {QStringLiteral("--gtest_filter=") + kTwoUsers});
    if (!p->waitForStarted(30000)) {
        ADD_FAILURE() << "the editor did not start as user " << uid << " (" << program.toStdString()
                      << "): " << p->errorString().toStdString();
        return nullptr;
    }
    return p;
}

// Waits for the role's word `name` in the meeting folder: its text, or
// why it did not come (the role ended first, or never spoke).
QString waitFor(QProcess& p, const Lab& lab, const QString& name, const QString& role)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        // The word is looked for once more after the role is seen to have
        // ended: it may have come in between.
        const bool ended = QFileInfo::exists(lab.meeting(role + "-ended")) || p.state() == QProcess::NotRunning;
        if (QFileInfo::exists(lab.meeting(name)))
            return QString::fromUtf8(readFile(lab.meeting(name)));
        // An editor that ended without its word (it could not become the
        // user, or its test stopped) is said at once, not waited out.
        if (p.state() == QProcess::NotRunning) {
            const QString output = QString::fromLocal8Bit(p.readAll());
            if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == kCouldNotBecomeTheUser)
                return "the editor could not become its user: " + output;
            return QStringLiteral("the editor ended (exit %1) without a word: ").arg(p.exitCode()) + output;
        }
        if (ended || t.elapsed() > 180000) {
            p.kill();
            p.waitForFinished();
            return "no word from the editor: " + QString::fromLocal8Bit(p.readAll());
        }
        p.waitForFinished(20);
    }
}

} // namespace

TEST(GroupLab, TwoUsersShareAProjectAndNothingIsLost)
{
    const QString role = qEnvironmentVariable("VELQUIN_LAB_ROLE");
    const std::pair<const char*, void (*)(const Lab&)> roles[] = {
        {"first", firstSavesAndIsKilled}, {"second", secondOpensAndSaves}, {"first-back", firstComesBack}};
    for (const auto& [name, run] : roles) {
        if (role != QLatin1String(name))
            continue;
        run(labOfRole());
        tellParent(labOfRole(), role + "-ended");
        return;
    }
    if (const std::string why = testsupport::whyNoOtherUsersFiles(); !why.empty())
        GTEST_SKIP() << "two users run the editor here: " << why;

    // Outside this process's own temporary folder, which no other user
    // may enter.
    QTemporaryDir root("/tmp/velquin-lab-XXXXXX");
    ASSERT_TRUE(root.isValid());
    const Lab lab{root.path() + '/'};
    ASSERT_EQ(::chmod(QFile::encodeName(lab.root).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(lab.lab()));
    ASSERT_TRUE(QDir().mkpath(lab.root + "meeting"));
    ASSERT_EQ(::chmod(QFile::encodeName(lab.root + "meeting").constData(), 0777), 0);
    ASSERT_EQ(::chown(QFile::encodeName(lab.lab()).constData(), 0, kLabGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(lab.lab()).constData(), 02775), 0);

    // The first user, killed in their save.
    const std::unique_ptr<QProcess> first = startAs(kFirst, "first", lab);
    ASSERT_TRUE(first);
    const QString saving = waitFor(*first, lab, "first-saving", "first");
    first->kill();
    first->waitForFinished();
    ASSERT_TRUE(saving.startsWith("ok")) << saving.toStdString() << first->readAll().constData();
    EXPECT_EQ(foldersNotOfMode(lab.saved(), 02775), QStringList()) << "the saved project";
    const QString left = lab.lab() + "Demo_0.tmp";
    ASSERT_TRUE(QFileInfo::exists(left + "/Resource/Pages/PG0002"));
    const QStringList leftBefore = ChecksumListing(left);

    const std::unique_ptr<QProcess> second = startAs(kSecond, "second", lab);
    ASSERT_TRUE(second);
    // Folders the first user keeps from the group, one after the other, as
    // the second one asks.
    QString closed;
    for (const QString& folder : kClosedFolders) {
        const QString asked = waitFor(*second, lab, "close", "second");
        ASSERT_EQ(asked, lab.saved() + folder);
        QFile::remove(lab.meeting("close"));
        if (!closed.isEmpty())
            ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 02775), 0);
        closed = lab.saved() + folder;
        if (folder == kClosedFolders.back())
            ASSERT_TRUE(QDir(closed + "/Icons").removeRecursively());
        ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 02755), 0);
        say(lab, "closed", "");
    }
    const QString done = waitFor(*second, lab, "second-done", "second");
    second->waitForFinished();
    EXPECT_TRUE(done.startsWith("ok")) << done.toStdString() << second->readAll().constData();
    EXPECT_EQ(ChecksumListing(left), leftBefore) << "the first user's copy, as it was left";
    for (const QString& entry : QDir(lab.lab()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_FALSE(entry.startsWith(".velquin-closed-")) << entry.toStdString();

    const std::unique_ptr<QProcess> back = startAs(kFirst, "first-back", lab);
    ASSERT_TRUE(back);
    const QString returned = waitFor(*back, lab, "first-back", "first-back");
    back->waitForFinished();
    EXPECT_TRUE(returned.startsWith("ok")) << returned.toStdString() << back->readAll().constData();
}

} // namespace group_lab_test

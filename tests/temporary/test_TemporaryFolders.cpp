// What test processes leave in the temporary folders: the ones that fork and
// kill children, that compile, that start a message bus, an X server, the
// program, lintian or the fuzz replay, run again with TMPDIR naming a
// folder of this test's own, must leave it empty. Where this machine lets root make a mount namespace,
// the programs run with private /tmp and /dev/shm and no view of the rest
// of the machine's processes, so that what they leave anywhere there, and
// any process they leave running, is seen too.
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace temporary_folders_test {

using testsupport::haveProgram;
using testsupport::readFile;
using testsupport::run;

namespace {

const char kChildVariable[] = "VELQUIN_TEMPORARY_CHILD";

// One test process run again: its program (in the test programs' folder),
// the test (for the fuzz replay: the target, over its kept inputs), and
// whether it runs with the system's temporary folder (no TMPDIR: the folder
// in memory is then one of /dev/shm) rather than the one this test names.
struct Case {
    const char* program;
    const char* test;
    const char* why;
    bool systemFolders = false;

    bool isFuzzReplay() const { return std::strcmp(program, "fuzz_replay") == 0; }
    QStringList arguments() const
    {
        if (!isFuzzReplay())
            return {QStringLiteral("--gtest_filter=") + test};
        const QString target = QString::fromLatin1(test);
        return {target, testsupport::sourcePath("tests/fuzz/seeds/" + target),
                testsupport::sourcePath("tests/fuzz/crashes/" + target)};
    }
};

// Two lanes run side by side: lintian alone takes as long as the rest.
const Case kLanes[2][8] = {
    {
        {"test_install", "Install.TheDebianPackageHasItsDependenciesAndPassesLintian", "lintian's own files"},
    },
    {
        {"test_app", "CompileDriver.AKilledCompileLeavesTheLastOrTheNewWholeOutput",
         "compiles forked and killed in a child that ends with _exit"},
        {"test_project", "FontsInPages.AKilledRenameLeavesAllPagesRenamedOrNone",
         "children killed at every sync, a project in the kill folder"},
        {"test_project", "FontsInPages.AKilledRenameLeavesAllPagesRenamedOrNone", "the same, the folder in memory",
         true},
        {"test_app", "MessageFilter.EachShortcutRunsItsCommandOnce", "the main window writes the profile"},
        {"test_download", "UdisksDownload.WritesAndVerifiesThroughTheHandedOverDescriptor",
         "a private message bus and a stand-in disk service"},
        {"test_install", "Install.TheInstalledProgramStartsWithAnEmptyHomeAndWritesOnlyThere",
         "the program on an X server"},
        {"test_temporary", "TemporaryFolders.AnXServerRunOutOfTime", "an X server ended by a time limit"},
        {"fuzz_replay", "fuzz_pagepackage", "an application outside the test main, which moves TMPDIR"},
    },
};

QString quoted(const QString& text) { return '\'' + QString(text).replace('\'', "'\\''") + '\''; }

// Whether root may make a mount namespace here (a container may refuse).
bool canMakeNamespace()
{
    return ::geteuid() == 0 && haveProgram("unshare") &&
           run("unshare", {"--mount", "--propagation", "private", "--net", "--pid", "--fork", "--mount-proc", "true"},
               30000)
                   .exitCode == 0;
}

// The folders of the source and build trees that lie in /tmp (a checkout
// cloned there), relative to it, none inside another: the private /tmp
// shows them where they are, so that the programs, their data and the
// fixtures stay in sight.
QStringList treesInTmp(const QString& programs)
{
    QStringList trees;
    for (const QString& path : {testsupport::sourcePath(QString()), QStringLiteral(VELQUIN_BIN_DIR "/.."), programs}) {
        const QString real = QFileInfo(path).canonicalFilePath();
        if (real.startsWith(QLatin1String("/tmp/")))
            trees << real.mid(5);
    }
    trees.removeDuplicates();
    QStringList outermost;
    for (const QString& tree : trees) {
        bool inside = false;
        for (const QString& other : trees)
            inside = inside || (other != tree && tree.startsWith(other + '/'));
        if (!inside)
            outermost << tree;
    }
    return outermost;
}

// The folders "a/b/c" leaves: "a", "a/b", "a/b/c".
QStringList withParents(const QStringList& relatives)
{
    QStringList all;
    for (const QString& relative : relatives) {
        QString path;
        for (const QString& part : relative.split('/')) {
            path += (path.isEmpty() ? QString() : QStringLiteral("/")) + part;
            if (!all.contains(path))
                all << path;
        }
    }
    return all;
}

// Everything below `folder`, relative to it, but the entries `expected`
// names (each must be there, and an empty folder).
QStringList leftIn(const QString& folder, const QStringList& expected = {})
{
    QStringList left;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(folder).relativeFilePath(it.next());
        if (!expected.contains(relative))
            left << relative;
    }
    for (const QString& name : expected)
        if (!QFileInfo(folder + '/' + name).isDir())
            left << name + " (gone)";
    left.sort();
    return left;
}

} // namespace

// Run by the test below, in its own temporary folder: an X server whose
// client outlives the time its runner gives it is ended with it, as a test
// that hangs on an X server is.
TEST(TemporaryFolders, AnXServerRunOutOfTime)
{
    if (qEnvironmentVariable(kChildVariable).isEmpty())
        GTEST_SKIP() << "run by TestProcessesLeaveNothingInTheTemporaryFolders";
    if (!testsupport::haveXServer())
        GTEST_SKIP() << "Xvfb is not installed";
    const auto r =
        run("sh", {testsupport::sourcePath("tests/support/own-x-server.sh"), "-s", "640x480x24", "sleep", "120"}, 4000);
    EXPECT_EQ(r.exitCode, -1) << "ended by the limit";
}

TEST(TemporaryFolders, TestProcessesLeaveNothingInTheTemporaryFolders)
{
    const QString programs = QCoreApplication::applicationDirPath();
    // The folder the programs' temporary folders lie in, a folder for what
    // they say, and in a namespace the folder that is their /tmp.
    QTemporaryDir check(QDir::tempPath() + "/velquin-check-XXXXXX");
    ASSERT_TRUE(check.isValid());
    const QString results = check.path() + "/results";
    const QString tmp = check.path() + "/tmp";
    ASSERT_TRUE(QDir().mkpath(results));
    ASSERT_TRUE(QDir().mkpath(tmp));
    ASSERT_TRUE(QFile::setPermissions(tmp, QFileDevice::Permissions(0x7777)));

    const bool isolated = canMakeNamespace();
    // In the namespace: TMPDIR names a folder in the private /tmp, and
    // whatever lands beside it ignored it.
    const QString tmpdir = isolated ? "/tmp/velquin-check-tmp" : tmp;
    QString script = "cd " + quoted(results) + " || exit 90\n";
    // The trees that lie in /tmp are bound into the private one first, and
    // come into /tmp with it.
    const QStringList trees = isolated ? treesInTmp(programs) : QStringList();
    for (const QString& tree : trees)
        script += "mkdir -p " + quoted(tmp + '/' + tree) + " && mount --bind " + quoted("/tmp/" + tree) + ' ' +
                  quoted(tmp + '/' + tree) + " || exit 94\n";
    if (isolated)
        script += "mount --rbind " + quoted(tmp) +
                  " /tmp || exit 91\n"
                  "mount -t tmpfs -o size=2g,mode=1777 velquin-check /dev/shm || exit 92\n"
                  "mkdir -m 1777 /tmp/.X11-unix /tmp/velquin-check-tmp || exit 93\n";
    script += "one() { n=$1; shift; ( cd " + quoted(programs) +
              " && exec env -u VELQUIN_TEST_MEMORY \"$@\" ) >case$n.out 2>&1; echo $? >case$n.rc; }\n";
    int n = 0;
    QStringList lanes;
    for (const auto& lane : kLanes) {
        QString commands;
        for (const Case& c : lane) {
            if (!c.program)
                break;
            if (c.systemFolders && !isolated) {
                ++n;
                continue;
            }
            QString command = QStringLiteral("one %1 %2 %3=1 %4")
                                  .arg(n++)
                                  .arg(c.systemFolders ? "-u TMPDIR" : "TMPDIR=" + quoted(tmpdir), kChildVariable,
                                       quoted(programs + '/' + c.program));
            for (const QString& argument : c.arguments())
                command += ' ' + quoted(argument);
            commands += command + "; ";
        }
        lanes << "{ " + commands + "} &\n";
    }
    script += lanes.join(QString()) + "wait\n";
    if (isolated)
        script += "find /dev/shm -mindepth 1 >shm.list\n"
                  "ps -eo pid=,args= | while read -r pid args; do\n"
                  "  [ \"$pid\" = $$ ] || case \"$args\" in ps\\ *|*while\\ read*) ;; *) echo \"$args\";; esac\n"
                  "done >processes.list\n";

    const QStringList shell{"sh", "-c", script};
    const auto r = isolated ? run("unshare",
                                  QStringList{"--mount", "--propagation", "private", "--net", "--pid", "--fork",
                                              "--mount-proc"} +
                                      shell,
                                  500000)
                            : run("sh", shell.mid(1), 500000);
    ASSERT_EQ(r.exitCode, 0) << script.toStdString() << r.out.constData() << r.err.constData();
    std::printf("%s\n", isolated ? "with private /tmp and /dev/shm"
                                 : "in a temporary folder of its own (no mount namespace here: what lands in /tmp "
                                   "or /dev/shm outside it is not seen)");

    n = 0;
    for (const auto& lane : kLanes) {
        for (const Case& c : lane) {
            if (!c.program)
                break;
            const QString file = results + QStringLiteral("/case%1").arg(n++);
            if (c.systemFolders && !isolated)
                continue;
            SCOPED_TRACE(std::string(c.test) + ": " + c.why);
            const QByteArray output = readFile(file + ".out");
            EXPECT_EQ(readFile(file + ".rc").trimmed(), "0") << output.right(6000).constData();
            // A machine without the tools a test needs skips it, and says so.
            const bool skipped = output.contains("[  SKIPPED ]");
            EXPECT_TRUE(skipped || output.contains(c.isFuzzReplay() ? " inputs replayed" : "[       OK ]"))
                << "nothing ran\n"
                << output.right(3000).constData();
            if (skipped)
                std::printf("skipped: %s\n", c.test);
        }
    }
    if (isolated) {
        EXPECT_EQ(leftIn(tmp, QStringList{".X11-unix", "velquin-check-tmp"} + withParents(trees)), QStringList())
            << "in /tmp";
        EXPECT_EQ(QString::fromUtf8(readFile(results + "/shm.list")), QString()) << "in /dev/shm";
        EXPECT_EQ(QString::fromUtf8(readFile(results + "/processes.list")), QString()) << "still running";
    } else {
        EXPECT_EQ(leftIn(tmp), QStringList());
    }
}

} // namespace temporary_folders_test

/*
 * Does the outside work the tests lean on: scratch folders, environment variables, whole-file
 * reads and writes, child processes, and copies of the built program. Programs are started through
 * run, which finds them with programPath and puts each in a process group of its own;
 * runOnOwnXServer only wraps the command line before handing it on. Failures come back as an empty
 * value, false or an exit code of -1 instead of an exception. The mirroring helpers serve
 * programForOtherUsers, which tries the program where it stands before it copies anything.
 */
#include "TestSupport.h"

#include <ctime>
#include "TemporaryFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

TempFolder::TempFolder() : m_dir(QDir::tempPath() + "/velquin-test-XXXXXX") {}

QString TempFolder::path() const { return m_dir.path() + "/"; }

QString TempFolder::file(const QString& name) const { return path() + name; }

// The old value is saved in the initialiser, before the body overwrites it. Two objects alive at
// once must end in reverse order of their making, or the wrong value is left in force.
ConfigHome::ConfigHome() : m_previous(qgetenv("XDG_CONFIG_HOME"))
{
    // TempFolder::path() ends in "/", which is chopped here: "/tmp/velquin-test-ab12cd/" is set as
    // "/tmp/velquin-test-ab12cd".
    qputenv("XDG_CONFIG_HOME", m_dir.path().chopped(1).toUtf8());
}

ConfigHome::~ConfigHome() { qputenv("XDG_CONFIG_HOME", m_previous); }

QString ConfigHome::userFolder() const { return m_dir.path() + "Quorel/Quorel Velquin/"; }

QString MemoryFolder()
{
    const QString memory = qEnvironmentVariable(kMemoryFolderVariable);
    // The variable may be inherited from a parent process, so the folder is looked at afresh and
    // the temporary folder takes its place if it is gone.
    return !memory.isEmpty() && QFileInfo(memory).isDir() ? memory : QDir::tempPath();
}

// "4D 5A | 00" is gathered as "4D5A00" and gives three bytes. The text must end in a null
// character, as the loop stops there.
QByteArray hex(const char* text)
{
    QByteArray digits;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '|')
            continue;
        digits.append(c);
    }
    return QByteArray::fromHex(digits);
}

// A file that cannot be opened and an empty one both give an empty array; a test that must tell
// them apart has to check existence itself.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QString sourcePath(const QString& relative) { return QStringLiteral(VELQUIN_SOURCE_DIR "/") + relative; }

ProcessResult run(const QString& program, const QStringList& args, int timeoutMs)
{
    ProcessResult r;
    QProcess p;
    // Its own process group, so that a timeout ends what it started too
    // (an X server under xvfb-run, say): asked to end first, so that an X
    // server or a message bus removes its socket and lock, then killed.
    p.setChildProcessModifier([] { setpgid(0, 0); });
    // A system tool is found in /usr/sbin or /sbin too, whatever PATH holds.
    const QString found = programPath(program);
    // A program that was not found is still started by its bare name; that start fails and the
    // untouched result, with exitCode -1, is returned.
    p.start(found.isEmpty() ? program : found, args);
    if (!p.waitForStarted())
        return r;
    if (!p.waitForFinished(timeoutMs)) {
        const pid_t group = static_cast<pid_t>(p.processId());
        // A process id of 0 means the program is no longer running, and signalling group 0 would
        // reach the test's own group.
        if (group > 0) {
            ::kill(-group, SIGTERM);
            QElapsedTimer t;
            t.start();
            // Signal 0 only asks whether the group still has a member; ESRCH says that it has
            // none. Up to 5 seconds are allowed for that before the kill.
            while (t.elapsed() < 5000 && !(::kill(-group, 0) != 0 && errno == ESRCH)) {
                // While the program itself counts as running, waitForFinished must collect it,
                // since an ended but uncollected child keeps its group in being. After that only
                // its descendants are waited for, by sleeping.
                if (p.state() == QProcess::NotRunning)
                    QThread::msleep(20);
                else
                    p.waitForFinished(50);
            }
            ::kill(-group, SIGKILL);
        }
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A program ended by a signal has no exit code of its own and is reported as -1, but unlike
    // after a timeout its output is kept.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

namespace {
// The clock belongs to the calling thread, so a ThreadCpuTimer must be restarted and read on the
// same thread. The seconds are widened before multiplying: 2 s and 5000000 ns give 2005000000.
qint64 threadCpuNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}
} // namespace

void ThreadCpuTimer::restart() { m_startNs = threadCpuNs(); }

qint64 ThreadCpuTimer::elapsedMs() const { return (threadCpuNs() - m_startNs) / 1000000; }

bool haveXServer()
{
    return haveProgram("Xvfb") && haveProgram("xdpyinfo");
}

ProcessResult runOnOwnXServer(const QString& screen, const QString& program, const QStringList& args, int timeoutMs)
{
    // timeout's own limit ends the server and the program a little before
    // ours would kill the whole group, so that the server's lock and socket go.
    const int seconds = std::max(1, timeoutMs / 1000 - 10);
    // With the default 120000 ms, timeout asks the command to end after 110 s and kills it 5 s
    // later, still ahead of run's limit at 120 s. Limits of 11 s or less leave one second.
    QStringList all{"-k", "5", QString::number(seconds), "sh", sourcePath("tests/support/own-x-server.sh"), "-s", screen,
                    program};
    all += args;
    return run("timeout", all, timeoutMs);
}

QString picturesFolder()
{
    QString folder = qEnvironmentVariable("VELQUIN_PICTURES");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + "/screenshots";
    if (!folder.endsWith(u'/'))
        folder += u'/';
    QDir().mkpath(folder);
    return folder;
}

bool keepPicture(const QString& from, const QString& name)
{
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots/";
    QDir().mkpath(folder);
    QFile taken(from);
    if (!taken.open(QIODevice::ReadOnly))
        return false;
    // The copy is made in the target folder because a rename cannot cross file systems.
    QTemporaryFile kept(folder + ".XXXXXX-" + name);
    // The flush puts buffered bytes into the file before the rename shows it under its final name.
    if (!kept.open() || kept.write(taken.readAll()) != taken.size() || !kept.flush())
        return false;
    // QTemporaryFile makes its file for the owner alone; others are to read the picture too.
    kept.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // The C library's rename replaces an older picture of that name, which QFile::rename refuses
    // to do.
    if (::rename(QFile::encodeName(kept.fileName()).constData(), QFile::encodeName(folder + name).constData()) != 0)
        return false;
    // Switched off only after the rename, so that each earlier return lets the destructor remove
    // the unfinished copy.
    kept.setAutoRemove(false);
    return true;
}

QString installProgramCopy(const QString& folder)
{
    const QString target = folder.endsWith('/') ? folder : folder + '/';
    for (const char* name : {"velquin", "velquin.png", "libsectorpress.so", "config.ini"}) {
        const QString from = QStringLiteral(VELQUIN_BIN_DIR "/") + QLatin1String(name);
        // A file the build does not have is passed over. QFile::copy does not overwrite, so a
        // second install into the same folder fails.
        if (QFileInfo::exists(from) && !QFile::copy(from, target + QLatin1String(name)))
            return QString();
    }
    QFile::setPermissions(target + "velquin", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return target + "velquin";
}

namespace {

// Whether a user other than the owner (of no group of it) may enter every
// folder from `path` up to the root.
bool othersMayEnter(const QString& path)
{
    // The path must be absolute, as the walk ends at "/". For "/root/build/bin" it asks about that
    // folder, "/root/build" and then "/root", where a mode of 0700 gives false. A folder that
    // cannot be examined counts as closed.
    for (QString dir = QDir::cleanPath(path); !dir.isEmpty();) {
        struct stat st;
        if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
            return false;
        if (dir == "/")
            break;
        dir = QFileInfo(dir).path();
    }
    return true;
}

// A hard link of `from` at `to`, or a copy where the file systems differ.
bool linkOrCopy(const QString& from, const QString& to)
{
    // A hard link shares the original's content and permissions, so changing a mirrored file in
    // place changes the build tree's file as well. An existing `to` makes both the link and the
    // copy fail.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return QFile::copy(from, to) && QFile::setPermissions(to, QFileInfo(from).permissions());
}

// `from` mirrored at `to` folder by folder, each file linked or copied.
bool mirrorFolder(const QString& from, const QString& to, QString* why)
{
    // mkpath is subject to the umask, so the mode that lets others in is set explicitly.
    if (!QDir().mkpath(to) || ::chmod(QFile::encodeName(to).constData(), 0755) != 0) {
        *why = to + " could not be made";
        return false;
    }
    const QDir dir(from);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to + '/' + entry.fileName();
        // A link to a folder is handled as a single entry and not descended into, so a link
        // leading back up cannot make the recursion endless.
        if (entry.isDir() && !entry.isSymLink()) {
            if (!mirrorFolder(entry.filePath(), target, why))
                return false;
        } else if (!linkOrCopy(entry.filePath(), target)) {
            *why = entry.filePath() + " could not be linked or copied to " + target;
            return false;
        }
    }
    return true;
}

} // namespace

// The shared libraries this process has loaded from folders other users
// may not enter.
QStringList librariesOthersCannotReach()
{
    QStringList libraries;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return libraries;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // The path is the last field of a mapping's line and begins at its first slash; lines
        // without one, such as the heap's, name no file.
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        // A library has a line for each of its mappings, hence the check for one already listed.
        if (path.contains(QStringLiteral(".so")) && !libraries.contains(path) &&
            !othersMayEnter(QFileInfo(path).path()))
            libraries << path;
    }
    return libraries;
}

QString programForOtherUsers(const QString& folder, QString* libraries, QString* why)
{
    libraries->clear();
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString bin = QDir::cleanPath(program.path() + "/../bin");
    const QStringList unreachable = librariesOthersCannotReach();
    // A missing "../bin" also fails this test, since othersMayEnter cannot examine it; the program
    // is then mirrored without that folder.
    if (othersMayEnter(program.path()) && othersMayEnter(bin) && unreachable.isEmpty())
        return program.filePath();
    if (!othersMayEnter(folder)) {
        *why = folder + " may not be entered by other users";
        return QString();
    }
    const QString base = QDir::cleanPath(folder) + "/program";
    if (!unreachable.isEmpty()) {
        const QString lib = base + "/lib";
        if (!QDir().mkpath(lib) || ::chmod(QFile::encodeName(base).constData(), 0755) != 0 ||
            ::chmod(QFile::encodeName(lib).constData(), 0755) != 0) {
            *why = lib + " could not be made";
            return QString();
        }
        for (const QString& library : unreachable) {
            const QString copy = lib + '/' + QFileInfo(library).fileName();
            // Libraries are mirrored by file name into one folder, so of two with the same name
            // the first is kept.
            if (!QFileInfo::exists(copy) && !linkOrCopy(library, copy)) {
                *why = library + " could not be linked or copied to " + copy;
                return QString();
            }
        }
        *libraries = lib;
    }
    // The program's folder keeps its name beside "bin": "/b/tests/t" becomes
    // "<folder>/program/tests/t", from which "../bin" still leads to the mirrored one.
    const QString tests = base + "/" + QFileInfo(program.path()).fileName();
    const QString copy = tests + '/' + program.fileName();
    // The program is put in place last, so finding it means an earlier call had mirrored "bin"
    // already. This return comes after *libraries is set, so repeated calls report the library
    // folder too.
    if (QFileInfo::exists(copy))
        return copy;
    if (QFileInfo(bin).isDir() && !mirrorFolder(bin, base + "/bin", why))
        return QString();
    if (!QDir().mkpath(tests) || ::chmod(QFile::encodeName(tests).constData(), 0755) != 0 ||
        !linkOrCopy(program.filePath(), copy)) {
        *why = program.filePath() + " could not be linked or copied to " + copy;
        return QString();
    }
    return copy;
}

bool hasChineseCharacters(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

QString programPath(const QString& program)
{
    const QString onPath = QStandardPaths::findExecutable(program);
    // A name with a slash says where the program is, so the system folders are not searched for
    // it.
    if (!onPath.isEmpty() || program.contains(u'/'))
        return onPath;
    return QStandardPaths::findExecutable(program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

bool haveProgram(const QString& program) { return !programPath(program).isEmpty(); }

namespace {

// A user the test does not run as: nobody's number, or the one below it
// for a test run as nobody.
uid_t anotherUser() { return ::geteuid() == 65534 ? 65533 : 65534; }

} // namespace

bool giveToAnotherUser(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const uid_t other = anotherUser();
    struct stat st;
    // The owner is read back, so a file system that accepts the change without keeping it counts
    // as a failure. lchown and lstat both act on a link itself.
    return ::lchown(native.constData(), other, other) == 0 && ::lstat(native.constData(), &st) == 0 &&
           st.st_uid == other;
}

std::string whyNoOtherUsersFiles()
{
    TempFolder probe;
    const QString file = probe.file("probe");
    if (!writeFile(file, "x"))
        return "no file could be made in " + probe.path().toStdString();
    // An actual attempt decides, not the user number, so a root process that is denied the change
    // gets the reason too.
    if (giveToAnotherUser(file))
        return {};
    return "only root gives a file to another user (this test runs as user " + std::to_string(::geteuid()) + ")";
}

bool waitForFile(const QString& path, int ms)
{
    QElapsedTimer t;
    t.start();
    // Existence is looked at before the time, so a file already there succeeds even with `ms` 0.
    // Only its appearance is awaited: the other process may still be writing it.
    while (!QFileInfo::exists(path)) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

} // namespace testsupport

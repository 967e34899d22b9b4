#pragma once
// Small helpers shared by the tests: a fresh folder per test, hex fixtures,
// files read and written whole, outside programs run with their output.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>
#include <string>

// Texts and lists of texts in the test framework's messages, in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (const QString& s : list)
        *os << "\n  \"" << s.toStdString() << '"';
    *os << '}';
}

namespace testsupport {

// A fresh temporary folder for one test, removed with the object.
class TempFolder {
public:
    TempFolder();
    // Absolute path of the folder, ending in "/".
    QString path() const;
    // path() + name.
    QString file(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// XDG_CONFIG_HOME pointed at a fresh folder while the object lives, so
// that what the program writes for the user lands there and nowhere else;
// the previous value comes back with the object's end.
class ConfigHome {
public:
    ConfigHome();
    ~ConfigHome();
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;
    // The folder XDG_CONFIG_HOME names, ending in "/".
    QString path() const { return m_dir.path(); }
    // The program's per-user folder in it: "Quorel/Quorel Velquin/".
    QString userFolder() const;

private:
    TempFolder m_dir;
    QByteArray m_previous;
};

// The folder for work that wants a file system in memory (the kill tests'
// many runs, each with its syncs): the test process's own in /dev/shm, or
// the temporary folder where there is none or whoever runs the tests names
// a temporary folder of their own. Its path, without a final "/".
QString MemoryFolder();

// The processor time the calling thread has used since it was made (or
// restarted), in milliseconds: what a bound on an amount of work measures,
// whatever else keeps the machine busy. A thread that waits uses none, so a
// wait that must end is bounded by a count or a generous limit instead.
class ThreadCpuTimer {
public:
    ThreadCpuTimer() { restart(); }
    void restart();
    qint64 elapsedMs() const;

private:
    qint64 m_startNs = 0;
};

// Bytes from a hex text; blanks, line ends and "|" separators are ignored,
// so fixtures can be laid out by field.
QByteArray hex(const char* text);

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// Source tree path of a fixture or tool.
QString sourcePath(const QString& relative);

struct ProcessResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
// Runs a program to its end (no shell); exitCode -1 when it could not start
// or ran out of time, in which case it and everything it started are ended.
ProcessResult run(const QString& program, const QStringList& args, int timeoutMs = 120000);

// True when this machine can start an X server of a test's own (Xvfb, and
// xdpyinfo to ask it whether it answers).
bool haveXServer();

// Runs a program to its end (as run) on an X server of its own, started for
// it (tests/support/own-x-server.sh): a display no other server takes, the
// program started once the server answers. `screen` is Xvfb's, such as
// "1280x900x24". Where the server does not start, exitCode is 125 and err
// holds the server's own words.
ProcessResult runOnOwnXServer(const QString& screen, const QString& program, const QStringList& args,
                              int timeoutMs = 120000);

// The folder a test keeps its pictures in for a person to look at, ending
// in "/" and made where missing: the one VELQUIN_PICTURES names (a run on an
// X server of its own is given a folder of its own there, so that runs at
// the same time keep apart), else the test program's "screenshots/".
QString picturesFolder();

// Puts the picture `from` into the test program's "screenshots/" folder as
// `name`, by a rename of a whole copy there, so that whoever looks at it
// meanwhile sees the old picture or the new one; false when it cannot.
bool keepPicture(const QString& from, const QString& name);

// Copies the built program with its library and data files into `folder`
// (a build tree's layout); the path of the copied program, empty on
// failure.
QString installProgramCopy(const QString& folder);

// The test program as other users can start it: the program itself where
// every folder above it and its program folder ("../bin") may be entered
// by others; otherwise the program and that folder mirrored into `folder`
// (hard links where the file system allows, copies where not), so that a
// checkout in a folder only its owner may enter (root's home) serves too.
// The libraries of the build tree it loads (a test's own shared library)
// are mirrored the same way where others may not reach them: *libraries
// is then the folder to put first on LD_LIBRARY_PATH, else empty. Empty,
// with the reason in *why, when no such copy could be made.
QString programForOtherUsers(const QString& folder, QString* libraries, QString* why);

// True when the text holds a CJK unified ideograph (a Chinese text).
bool hasChineseCharacters(const QString& text);

// Where an outside program is: on PATH, or else where Debian installs the
// system's tools (/usr/sbin, /sbin), which an ordinary user's PATH lacks
// (fsck.fat, mkfs.fat, losetup); empty when it is in neither.
QString programPath(const QString& program);

// True when programPath finds the program.
bool haveProgram(const QString& program);

// Gives the file or folder (a link itself, never what it leads to) to a
// user other than the one the test runs as; false when this process may
// not (only root gives a file away).
bool giveToAnotherUser(const QString& path);

// Why the test cannot give files to another user here, empty when it can:
// for the rows of a test that need a file of another user, which skip
// saying so when run by an ordinary user.
std::string whyNoOtherUsersFiles();

// Waits up to `ms` milliseconds for a file to appear (another process
// writes it), serving this process's events meanwhile.
bool waitForFile(const QString& path, int ms);

} // namespace testsupport

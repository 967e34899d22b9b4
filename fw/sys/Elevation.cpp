#include "fw/sys/Elevation.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <grp.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace fw {

bool IsBlockDeviceWriter()
{
    if (geteuid() == 0)
        return true;
    const group* disk = getgrnam("disk");
    if (!disk)
        return false;
    if (getegid() == disk->gr_gid)
        return true;
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int n = getgroups(count, groups.data());
    for (int i = 0; i < n; ++i) {
        if (groups[static_cast<size_t>(i)] == disk->gr_gid)
            return true;
    }
    return false;
}

QStringList DisplayEnvironment()
{
    QStringList env;
    for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            env << QString::fromLatin1(name) + '=' + QString::fromLocal8Bit(value);
    }
    // Without XAUTHORITY an X server still wants the user's own cookie file.
    if (!qEnvironmentVariableIsSet("XAUTHORITY") && qEnvironmentVariableIsSet("DISPLAY")) {
        const QString cookie = QString::fromLocal8Bit(qgetenv("HOME")) + QStringLiteral("/.Xauthority");
        if (QFileInfo::exists(cookie))
            env << QStringLiteral("XAUTHORITY=") + cookie;
    }
    return env;
}

LaunchResult LaunchElevated(const QString& program, const QStringList& arguments)
{
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    const QString envProgram = QStandardPaths::findExecutable(QStringLiteral("env"));
    // env reads every leading word with a "=" as a setting: a program path
    // holding one would not be run as a program.
    if (pkexec.isEmpty() || envProgram.isEmpty() || program.contains('='))
        return LaunchResult::Failed;

    QList<QByteArray> words;
    words << QFile::encodeName(pkexec) << QFile::encodeName(envProgram);
    for (const QString& e : DisplayEnvironment())
        words << e.toLocal8Bit();
    words << QFile::encodeName(program);
    for (const QString& a : arguments)
        words << QFile::encodeName(a);
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return LaunchResult::Failed;

    // pkexec asks the user, then becomes env, which becomes the program: the
    // process's name turns into the program's once the user accepted. An
    // exit before that is a refusal (126 dismissed, 127 not allowed) or a
    // failure.
    const QByteArray wanted = QFileInfo(program).fileName().toLocal8Bit().left(15);
    const QString commPath = QStringLiteral("/proc/%1/comm").arg(pid);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127))
                return LaunchResult::Refused;
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? LaunchResult::Started : LaunchResult::Failed;
        }
        if (done < 0)
            return LaunchResult::Failed;
        QFile comm(commPath);
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == wanted)
            return LaunchResult::Started;
        QThread::msleep(100);
    }
}

} // namespace fw

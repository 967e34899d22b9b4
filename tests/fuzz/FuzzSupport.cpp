#include "FuzzSupport.h"

#include "fw/ui/DialogHook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

// Leaks inside system libraries that the targets do not own.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus\nleak:libglib\nleak:libX11\nleak:libxcb\nleak:libxkbcommon\n";
}

namespace fuzz {

namespace {

// The scratch files live in memory where the system has a memory file
// system: a disk's file creation, removal and flushes would cost most of
// an input's time, and a fuzzing run makes millions of them. A temporary
// folder named by whoever runs the program is kept to.
QString homeParent()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return qEnvironmentVariableIsEmpty("TMPDIR") && shm.isDir() && shm.isWritable() ? shm.absoluteFilePath()
                                                                                    : QDir::tempPath();
}

struct Process {
    QTemporaryDir home{homeParent() + QStringLiteral("/velquin-fuzz-XXXXXX")};
    std::unique_ptr<QApplication> app;
    QString scratch;
};

Process* process = nullptr;

} // namespace

void Setup()
{
    if (process)
        return;
    process = new Process; // lives as long as the process
    if (!process->home.isValid())
        abort();
    // The process object is never destroyed (the application in it must
    // outlive every static object of the targets), so the home folder is
    // removed when the process ends.
    std::atexit([] {
        const QByteArray home = QFile::encodeName(process->home.path());
        ::nftw(home.constData(), [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); },
               16, FTW_DEPTH | FTW_PHYS);
    });
    const QByteArray h = process->home.path().toUtf8();
    setenv("HOME", h.constData(), 1);
    setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", (h + "/.cache").constData(), 1);
    // Qt's runtime folder too, which it would otherwise make in the
    // system's temporary folder and leave there.
    const QByteArray runtime = h + "/.runtime";
    if (::mkdir(runtime.constData(), 0700) != 0)
        abort();
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    process->app = std::make_unique<QApplication>(argc, argv);
    process->scratch = process->home.path() + QStringLiteral("/scratch/");
    // No dialog is ever shown: every message box is answered with OK.
    fw::SetDialogHook([](const fw::DialogRequest&) { return fw::DialogAnswer{IDOK, QString(), {}}; });
}

QString FreshFolder()
{
    Setup();
    // Emptied with the C library's walk, never following a link: a folder
    // iterator's allocations per entry cost more than the removals.
    const QByteArray scratch = QFile::encodeName(process->scratch);
    const auto removeEntry = [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); };
    if (::access(scratch.constData(), F_OK) == 0 &&
        ::nftw(scratch.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS) != 0)
        abort();
    if (!QDir().mkpath(process->scratch))
        abort();
    return process->scratch;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        abort();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QByteArray> Split(const QByteArray& input, const QByteArray& separator, int parts)
{
    QList<QByteArray> out;
    qsizetype from = 0;
    while (out.size() + 1 < parts) {
        const qsizetype at = input.indexOf(separator, from);
        if (at < 0)
            break;
        out.append(input.mid(from, at - from));
        from = at + separator.size();
    }
    out.append(input.mid(from));
    return out;
}

} // namespace fuzz

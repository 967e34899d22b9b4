// Test entry point: a headless application in a private home folder, so no
// test can read or change the user's settings, documents or desktop files;
// and temporary folders of the process's own, removed when it ends.
#include "TemporaryFolders.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// Sanitizer settings of every test program, and leaks inside system
// libraries that the tests do not own.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus\nleak:libglib\nleak:libX11\nleak:libxcb\nleak:libxkbcommon\n";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // Whatever this process, the programs it starts and the children it
    // forks put in the temporary folder lands in one of its own: a child
    // that is killed, or that ends with _exit before its folders are
    // removed, leaves them there, and they go when this process ends.
    testsupport::ProcessTemporaryFolders temporary;
    if (!temporary.ok())
        return 2;
    int result = 0;
    {
        QTemporaryDir home(QDir::tempPath() + "/velquin-test-home-XXXXXX");
        if (!home.isValid())
            return 2;
        const QByteArray h = home.path().toUtf8();
        setenv("HOME", h.constData(), 1);
        setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
        setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
        setenv("XDG_CACHE_HOME", (h + "/.cache").constData(), 1);
        if (!getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);

        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    const std::string left = temporary.remove();
    if (!left.empty()) {
        std::fprintf(stderr, "the test left what cannot be removed: %s\n", left.c_str());
        return 1;
    }
    return result;
}

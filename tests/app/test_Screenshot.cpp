// The editor started as a user starts it, on a real X server (Xvfb), and a
// picture of its main window kept beside the tests for a person to look at.
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using testsupport::haveProgram;
using testsupport::run;

TEST(Screenshot, TheMainWindowShowsOnARealXServer)
{
    for (const char* tool : {"xvfb-run", "xwininfo", "import", "convert"}) {
        if (!haveProgram(tool))
            GTEST_SKIP() << tool << " is not installed";
    }
    const QString program = QStringLiteral(VELQUIN_BIN_DIR "/velquin");
    ASSERT_TRUE(QFileInfo(program).isExecutable());
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(folder);
    const QString png = folder + "/main_window.png";
    QFile::remove(png);

    // Waits for the main window to be mapped, lets it settle, takes the
    // picture and ends the program. The system's X keyboard library reads
    // strings in a way ASan's strict string checks reject, so the program
    // runs without them.
    const QString script = QStringLiteral(
        "export QT_QPA_PLATFORM=xcb VELQUIN_QUIT_AFTER_MS=60000 ASAN_OPTIONS=detect_leaks=0:abort_on_error=0\n"
        "\"$1\" & pid=$!\n"
        "shown() { xwininfo -root -tree | grep '\"Quorel Velquin\"' | grep -v ' 1x1+'; }\n"
        "for i in $(seq 1 300); do shown >/dev/null && break; sleep 0.1; done\n"
        "sleep 1.5\n"
        "shown || { kill $pid; exit 3; }\n"
        "timeout 20 import -window root \"$2\" || { kill -9 $pid; exit 4; }\n"
        "kill $pid; sleep 1; kill -9 $pid 2>/dev/null; wait $pid; exit 0\n");
    const auto r = run("xvfb-run", {"-a", "-s", "-screen 0 1280x900x24", "sh", "-c", script, "sh", program, png},
                       60000);
    ASSERT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
    EXPECT_TRUE(r.out.contains("1280x800")) << r.out.constData();

    ASSERT_TRUE(QFileInfo::exists(png));
    // A window with bars, panes and texts has many colours; a blank screen one.
    const auto colours = run("convert", {png, "-crop", "1280x800+0+0", "-format", "%k", "info:"});
    ASSERT_EQ(colours.exitCode, 0);
    EXPECT_GT(colours.out.trimmed().toInt(), 100) << colours.out.constData();
}


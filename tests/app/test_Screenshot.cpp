// The editor started as a user starts it, on a real X server (Xvfb), once in
// each language, and a picture of its main window kept beside the tests for
// a person to look at.
#include "project/EditorStateData.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdio>

namespace screenshot_test {

using testsupport::haveProgram;
using testsupport::run;
using testsupport::TempFolder;

namespace {

// A user's configuration folder (for XDG_CONFIG_HOME) whose "data.bin"
// holds `language`; false when it cannot be written.
bool writeLanguage(const TempFolder& configHome, int language)
{
    const QString user = configHome.file("Quorel/Quorel Velquin/");
    EditorStateData state;
    state.m_nLanguage = language;
    return QDir().mkpath(user) && testsupport::writeFile(user + "data.bin", state.ToBytes());
}

// Starts each program in turn on one X server (Xvfb), waits for its main
// window to be mapped, lets it settle, takes the picture and ends the
// program; `runs` holds a program, the XDG_CONFIG_HOME it runs with and its
// picture's path for each run. The
// system's X keyboard library reads strings in a way ASan's strict string
// checks reject, so the programs run without them.
void takeScreenshots(const QStringList& runs)
{
    const QString script = QStringLiteral(
        "export QT_QPA_PLATFORM=xcb VELQUIN_QUIT_AFTER_MS=90000 ASAN_OPTIONS=detect_leaks=0:abort_on_error=0\n"
        "shown() { xwininfo -root -tree | grep '\"Quorel Velquin\"' | grep -v ' 1x1+'; }\n"
        "while [ $# -ge 3 ]; do\n"
        "  t0=$(date +%s)\n"
        "  XDG_CONFIG_HOME=\"$2\" \"$1\" & pid=$!\n"
        "  trap 'kill -9 $pid 2>/dev/null' EXIT\n"
        "  while kill -0 $pid 2>/dev/null; do shown >/dev/null && break; sleep 0.1; done\n"
        "  echo \"$3: shown after $(($(date +%s) - t0)) s\"\n"
        "  sleep 1.5\n"
        "  shown || exit 3\n"
        // A busy machine may map the window before it paints: the picture
        // is taken again until the window's colours are there.
        "  for i in $(seq 1 30); do\n"
        "    timeout 20 import -window root \"$3\" || exit 4\n"
        "    [ \"$(convert \"$3\" -crop 1280x800+0+0 -format %k info:)\" -gt 100 ] && break\n"
        "    sleep 1\n"
        "  done\n"
        "  echo \"$3: picture after $(($(date +%s) - t0)) s\"\n"
        "  kill $pid; sleep 1; kill -9 $pid 2>/dev/null; wait $pid; trap - EXIT\n"
        "  shift 3\n"
        "done\n");
    for (int i = 2; i < runs.size(); i += 3)
        QFile::remove(runs[i]);
    // Seconds alone; a minute or more on a machine busy with the rest of the
    // tests. The server is asked until it answers before the first program
    // starts; the limit ends the X server and the program with the script
    // and keeps what the script said.
    const auto r = testsupport::runOnOwnXServer("1280x900x24", "sh", QStringList{"-c", script, "sh"} + runs, 300000);
    ASSERT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
    for (int i = 2; i < runs.size(); i += 3) {
        const QString& png = runs[i];
        ASSERT_TRUE(QFileInfo::exists(png)) << qPrintable(png);
        // A window with bars, panes and texts has many colours; a blank
        // screen one.
        const auto colours = run("convert", {png, "-crop", "1280x800+0+0", "-format", "%k", "info:"});
        ASSERT_EQ(colours.exitCode, 0);
        EXPECT_GT(colours.out.trimmed().toInt(), 100) << qPrintable(png) << " " << colours.out.constData();
    }
    EXPECT_EQ(r.out.count("1280x800"), runs.size() / 3) << r.out.constData();
}

} // namespace

TEST(Screenshot, TheMainWindowShowsInEachLanguageOnARealXServer)
{
    if (!testsupport::haveXServer())
        GTEST_SKIP() << "Xvfb is not installed";
    for (const char* tool : {"xwininfo", "import", "convert", "compare"}) {
        if (!haveProgram(tool))
            GTEST_SKIP() << tool << " is not installed";
    }
    ASSERT_TRUE(QFileInfo(QStringLiteral(VELQUIN_BIN_DIR "/velquin")).isExecutable());
    // One user's configuration for each language, with its own "data.bin".
    TempFolder chinese, english;
    ASSERT_TRUE(writeLanguage(chinese, 1));
    ASSERT_TRUE(writeLanguage(english, 0));
    // The pictures are taken in a folder of the run's own and put beside
    // the tests after, each by a rename: another run at the same time
    // neither reads nor removes this one's pictures.
    TempFolder pictures;
    const QString program = QStringLiteral(VELQUIN_BIN_DIR "/velquin");
    takeScreenshots({program, chinese.path(), pictures.file("main_window_zh.png"), program, english.path(),
                     pictures.file("main_window_en.png")});

    // The menu bar, toolbars and panes read differently in the two languages.
    const auto diff = run("compare", {"-metric", "AE", pictures.file("main_window_zh.png"),
                                      pictures.file("main_window_en.png"), "null:"});
    EXPECT_GT(diff.err.trimmed().toDouble(), 1000.0) << diff.err.constData();
    for (const QString name : {"main_window_zh.png", "main_window_en.png"})
        EXPECT_TRUE(testsupport::keepPicture(pictures.file(name), name)) << qPrintable(name);
}

} // namespace screenshot_test

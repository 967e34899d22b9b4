// The installed program: `cmake --install` into a temporary prefix lays out
// the usual tree, the program started from there with an empty home finds
// its library and data and shows its window, and the Debian package of the
// build passes lintian.
#include "fw/sys/ProgramFolder.h"

#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace install_test {

using testsupport::haveProgram;
using testsupport::run;
using testsupport::TempFolder;

namespace {

// Each size becomes one PNG path in installedFiles, so a size added here is demanded of both the
// installed tree and the package.
const QStringList kIconSizes = {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"};

// The files an installed tree must hold, relative to the prefix.
QStringList installedFiles()
{
    // The paths have no leading slash because the tests put either the prefix or "./usr/" straight
    // in front of them.
    QStringList files = {"bin/velquin",
                         "lib/velquin/libsectorpress.so",
                         "share/velquin/config.ini",
                         "share/velquin/cp2uni.bin",
                         "share/velquin/Font/16_ASCII_Sys.bin",
                         "share/velquin/Font/24_GB2312_SONG (24x24).bin",
                         "share/applications/editor_v947.desktop",
                         "share/mime/packages/editor_v947.xml",
                         "share/icons/hicolor/scalable/apps/velquin.svg",
                         "share/doc/velquin/copyright",
                         "share/doc/velquin/changelog.gz"};
    for (const QString& s : kIconSizes)
        files << "share/icons/hicolor/" + s + "/apps/velquin.png";
    return files;
}

// Maps each path below the folder to its time of change, so comparing two snapshots shows files
// added, removed or rewritten. Subfolders are entries too, and a file made and deleted again can
// still show in its folder's time.
QMap<QString, qint64> snapshot(const QString& folder)
{
    QMap<QString, qint64> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        files[fi.filePath()] = fi.lastModified().toMSecsSinceEpoch();
    }
    return files;
}

// Installs the build into "<root>usr"; the prefix, ending in "/", or empty.
QString installInto(const TempFolder& root)
{
    const QString prefix = root.file("usr/");
    const auto r = run(VELQUIN_CMAKE, {"--install", VELQUIN_BUILD_DIR, "--prefix", prefix});
    // A fatal assertion can't be used in a function that returns a value, so a failure is noted
    // here and the empty prefix lets the caller stop.
    EXPECT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
    return r.exitCode == 0 ? prefix : QString();
}

} // namespace

TEST(Install, TheInstalledTreeHasTheUsualLayoutAndFindsItsLibraryAndData)
{
    TempFolder root;
    const QString prefix = installInto(root);
    ASSERT_FALSE(prefix.isEmpty());
    for (const QString& f : installedFiles())
        EXPECT_TRUE(QFileInfo(prefix + f).isFile()) << f.toStdString();
    EXPECT_TRUE(QFileInfo(prefix + "bin/velquin").isExecutable());
    EXPECT_FALSE(QFileInfo::exists(prefix + "lib/velquin/libsectorpress.so.9")) << "no versioned names";

    // The outside tools are optional: without one its check is left out and the rest of the test
    // still runs.
    if (haveProgram("desktop-file-validate")) {
        const auto v = run("desktop-file-validate", {prefix + "share/applications/editor_v947.desktop"});
        EXPECT_EQ(v.exitCode, 0) << v.out.constData() << v.err.constData();
        // The validator can print hints and still exit with 0, so its output has to be empty as
        // well.
        EXPECT_TRUE(v.out.trimmed().isEmpty()) << v.out.constData();
    }
    if (haveProgram("update-mime-database")) {
        // Builds globs2 from the installed XML, inside the temporary tree, so the patterns checked
        // below come from the installed package file.
        ASSERT_EQ(run("update-mime-database", {prefix + "share/mime"}).exitCode, 0);
        const QByteArray globs = testsupport::readFile(prefix + "share/mime/globs2");
        EXPECT_TRUE(globs.contains("application/x-quorel-project:*.vz9")) << globs.constData();
        EXPECT_TRUE(globs.contains("application/x-quorel-project:*.vzk")) << globs.constData();
    }

    // The program of that tree looks for its files from its own folder.
    fw::SetProgramFolder(prefix + "bin");
    EXPECT_TRUE(fw::IsInstalledProgram());
    EXPECT_EQ(fw::ProgramDataFolder(), prefix + "share/velquin/");
    const QString library = fw::ProgramLibraryFolder() + "libsectorpress.so";
    // The program folder is cleared before the assertions that can leave the test early, so it
    // does not stay set for later tests; the library path was taken while it still held.
    fw::SetProgramFolder(QString());
    EXPECT_EQ(library, prefix + "lib/velquin/libsectorpress.so");
    // RTLD_NOW resolves every function the library needs while loading it, so a missing dependency
    // fails here and not at a later call.
    void* handle = dlopen(library.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    // dlsym is given the plain names, so the lookups succeed only if the functions are exported
    // without C++ name mangling.
    EXPECT_NE(dlsym(handle, "Start_Creating_ImageEx"), nullptr);
    EXPECT_NE(dlsym(handle, "WriteSector"), nullptr);
    dlclose(handle);
}

// Started as a new user starts it: a real X server, an empty home. The file
// named is not there, so no welcome page waits for an answer.
TEST(Install, TheInstalledProgramStartsWithAnEmptyHomeAndWritesOnlyThere)
{
    if (!testsupport::haveXServer())
        GTEST_SKIP() << "Xvfb is not installed";
    if (!haveProgram("xwininfo"))
        GTEST_SKIP() << "xwininfo is not installed";
    TempFolder root, home;
    const QString prefix = installInto(root);
    ASSERT_FALSE(prefix.isEmpty());
    const auto before = snapshot(prefix);
    // $1 is the program and $2 the empty home, where all the per-user folders are pointed. kill -0
    // only asks whether the process still lives, and the grep pair wants a window of that title
    // that is not 1x1. The closing wait makes the program's exit code the script's own.
    const QString script = QStringLiteral(
        "export QT_QPA_PLATFORM=xcb HOME=\"$2\" XDG_CONFIG_HOME=\"$2/.config\" XDG_DATA_HOME=\"$2/.local/share\"\n"
        "export XDG_CACHE_HOME=\"$2/.cache\" VELQUIN_QUIT_AFTER_MS=3000 ASAN_OPTIONS=detect_leaks=0:abort_on_error=0\n"
        "unset XDG_DATA_DIRS XDG_CONFIG_DIRS\n"
        "\"$1\" \"$2/missing.vz9\" & pid=$!\n"
        // Looked for as long as the program runs: it ends 3 s after its
        // window shows, however slow its start.
        "while kill -0 $pid 2>/dev/null; do\n"
        "  xwininfo -root -tree | grep '\"Quorel Velquin\"' | grep -qv ' 1x1+' && { echo shown; break; }\n"
        "  sleep 0.1\n"
        "done\n"
        "wait $pid\n");
    // The "sh" after the script fills $0, so the program becomes $1 and the home $2. The home
    // loses its trailing slash because the script adds one itself.
    const auto r = testsupport::runOnOwnXServer("1280x900x24", "sh",
                                                {"-c", script, "sh", prefix + "bin/velquin", home.path().chopped(1)}, 240000);
    EXPECT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
    EXPECT_TRUE(r.out.contains("shown")) << r.out.constData() << r.err.constData();
    // The file lies under the XDG_CONFIG_HOME set by the script, which shows that the program
    // followed the redirected folders.
    EXPECT_EQ(testsupport::readFile(home.file(".config/Quorel/Quorel Velquin/data.bin")).size(), 312);
    EXPECT_EQ(snapshot(prefix), before) << "nothing written into the installed tree";
    EXPECT_FALSE(QFileInfo::exists(home.file(".local/share/applications/editor_v947.desktop")))
        << "the installed association is the package's";
}

TEST(Install, TheDebianPackageHasItsDependenciesAndPassesLintian)
{
    // One missing tool skips the whole test, before the costly packaging starts.
    for (const char* tool : {"dpkg-shlibdeps", "dpkg-deb", "lintian"}) {
        if (!haveProgram(tool))
            GTEST_SKIP() << tool << " is not installed";
    }
    TempFolder out;
    // -B sends the package into the fresh temporary folder, so the listing below sees this run's
    // result alone and can demand exactly one.
    const auto r = run(VELQUIN_CPACK, {"-G", "DEB", "--config", VELQUIN_BUILD_DIR "/CPackConfig.cmake", "-B",
                                       out.path().chopped(1)},
                       300000);
    ASSERT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
    const QStringList debs = QDir(out.path()).entryList({"*.deb"}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << r.out.constData();
    const QString deb = out.file(debs[0]);

    // Asked for several fields, dpkg-deb prints each as "Name: value"; for a single field it would
    // print the bare value and the texts below would not match.
    const auto fields = run("dpkg-deb", {"-f", deb, "Package", "Version", "Depends", "Architecture"});
    ASSERT_EQ(fields.exitCode, 0) << fields.err.constData();
    EXPECT_TRUE(fields.out.contains("Package: velquin")) << fields.out.constData();
    EXPECT_TRUE(fields.out.contains("Version: 9.47")) << fields.out.constData();
    // Found by dpkg-shlibdeps from the program's own links.
    EXPECT_TRUE(fields.out.contains("libqt6widgets6")) << fields.out.constData();
    EXPECT_TRUE(fields.out.contains("libqt6core6")) << fields.out.constData();
    EXPECT_TRUE(fields.out.contains("libqt6svg6")) << fields.out.constData();

    const auto contents = run("dpkg-deb", {"-c", deb});
    for (const QString& f : installedFiles())
        EXPECT_TRUE(contents.out.contains(("./usr/" + f).toUtf8())) << f.toStdString();

    const auto lint = run("lintian", {"--tag-display-limit", "0", deb}, 300000);
    // Only lintian's error lines, which begin with "E: ", fail the test; its warnings are left to
    // the log printed below.
    for (const QByteArray& line : lint.out.split('\n'))
        EXPECT_FALSE(line.startsWith("E: ")) << line.constData();
    std::fprintf(stderr, "lintian:\n%s%s\n", lint.out.constData(), lint.err.constData());
}

} // namespace install_test

// Save As onto a stick that is pulled just after the new project was made
// there, in the real main window: the editor opens the new copy, and where
// that open fails it says so and the project stays open with its changes,
// taken back from its own working copy. A read that fails is said as one,
// never as a missing file.
#include "SavedProjectTesting.h"

#include "ScratchMounts.h"
#include "fw/files/AtomicFile.h"

#include <QImage>
#include <QScopeGuard>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace save_as_whose_new_copy_does_not_open_test {

using namespace savedproject;

namespace {

// Run once at each rename the program makes (the new name given).
std::function<void(const QString&)> g_atRename;

void observeRename(const char* event, const QString& path)
{
    if (QByteArray(event) == "rename" && g_atRename)
        g_atRename(QDir::cleanPath(path));
}

// Save As to `newFolder` (".vz9" added) with the output cleared first;
// `happen` runs at each rename the program makes (the new name given)
// until it says it has done its part. Whether it has.
bool saveAsWhile(CMainFrame& frame, ScriptedUser& user, const QString& newFolder,
                 const std::function<bool(const QString&)>& happen)
{
    bool happened = false;
    g_atRename = [&](const QString& path) {
        if (!happened)
            happened = happen(path);
    };
    fw::SetDurabilityObserver(observeRename);
    const auto stopObserving = qScopeGuard([] {
        fw::SetDurabilityObserver(nullptr);
        g_atRename = nullptr;
    });
    user.savePaths = {newFolder + ".vz9"};
    QCoreApplication::processEvents(); // the notices of the saves before
    frame.ClearOutput();
    frame.Router().Route(32793);
    return happened;
}

QStringList pageNodes(CMainFrame& frame)
{
    QStringList texts;
    QTreeWidgetItem* pages = frame.m_wndFileView->Root(NODE_PAGES_ROOT);
    for (int i = 0; pages && i < pages->childCount(); ++i)
        texts << pages->child(i)->text(0);
    return texts;
}

// The working copies of projects in `location`.
QStringList workingCopies(const QString& location)
{
    return QDir(location).entryList({"*.tmp"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

struct Pull {
    const char* what;
    bool onAStick; // the new project's place is a disk of its own (root only)
    // What happens at the rename that gives `path` its name, the new
    // project being `newFolder`; true when it was done.
    bool (*happen)(const QString& path, const QString& newFolder, testsupport::ScratchTmpfs* stick);
    // The end of the line that says why the new copy did not open.
    const char* why; // "%1": the new folder; "%2": the system's reason of ELOOP
};

const Pull kPulls[] = {
    {"the new folder taken away as soon as it was made", false,
     [](const QString& path, const QString& newFolder, testsupport::ScratchTmpfs*) {
         return path == newFolder && QDir().rename(newFolder, newFolder + "-elsewhere");
     },
     ""},
    {"the stick pulled as soon as the new project was on it", true,
     [](const QString& path, const QString& newFolder, testsupport::ScratchTmpfs* stick) {
         return path == newFolder && stick->takeAway();
     },
     ""},
    // A link that leads to itself stands for a disk whose reads fail: the
    // look-up fails, as it does with an I/O error.
    {"the new copy's tree cannot be read at its open", false,
     [](const QString& path, const QString& newFolder, testsupport::ScratchTmpfs*) {
         const QString tree = path + "/Copy.xml";
         return path == newFolder + "_0.tmp" && QFile::remove(tree) && QFile::link(tree, tree);
     },
     " (\"%1/Copy.xml\" cannot be read: %2)"},
};

void PrintTo(const Pull& pull, std::ostream* os) { *os << pull.what; }

class SaveAsWhoseNewCopyDoesNotOpen : public testing::TestWithParam<Pull> {};

} // namespace

// The open of the new copy fails: no "Save succeed", the line that says
// it, and the project as it was before the Save As, with its changes and
// its tree; a Ctrl+S then saves it in its own folder. (The editor once
// said "Save succeed" and was left with no project open, or with the new
// copy's tree said to be missing.)
TEST_P(SaveAsWhoseNewCopyDoesNotOpen, TheProjectStaysOpenWithItsChanges)
{
    const Pull& pull = GetParam();
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    std::unique_ptr<testsupport::ScratchTmpfs> stick;
    QString place = f.dir.path() + "elsewhere/";
    if (pull.onAStick) {
        if (::geteuid() != 0)
            GTEST_SKIP() << "a stick is a tmpfs mounted for the test, which only root may mount";
        place = f.dir.path() + "stick/";
        stick = std::make_unique<testsupport::ScratchTmpfs>(place, "16m");
        if (!stick->mounted())
            GTEST_SKIP() << stick->why;
    }
    ASSERT_TRUE(QDir().mkpath(place));

    // A project of two saved pages and a folder in its tree, then a third
    // page not saved yet.
    ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, f.work, "Demo"));
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    frame->m_wndFileView->Tree()->setCurrentItem(frame->m_wndFileView->Root(NODE_PAGES_ROOT));
    frame->m_wndFileView->OnNewPageFolder();
    frame->Router().Route(32945);
    ASSERT_FALSE(openProject().m_bModified);
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    const QStringList pagesBefore = pageNodes(*frame);
    ASSERT_EQ(openProject().GetPageList().size(), 3);

    const QString newFolder = place + "Copy";
    ASSERT_TRUE(saveAsWhile(*frame, user, newFolder,
                            [&](const QString& path) { return pull.happen(path, newFolder, stick.get()); }));

    const QStringList lines = CommandsFixture::outputLines(*frame);
    const QString all = lines.join('\n');
    EXPECT_FALSE(SaidSaveSucceeded(lines)) << all.toStdString();
    const QString said = "> ERROR:The project was saved as " + newFolder + ", but it could not be opened from there" +
                         QString::fromUtf8(pull.why).arg(newFolder, SystemReason(ELOOP)) +
                         ". The project Demo stays open with its changes, which are not saved in its own folder yet";
    EXPECT_EQ(lines.filter("could not be opened from there"), QStringList{said}) << all.toStdString();
    EXPECT_FALSE(all.contains("missing")) << all.toStdString();

    CProjectManager& p = openProject();
    ASSERT_TRUE(p.m_bLoaded);
    EXPECT_EQ(p.m_strProjectName, "Demo");
    EXPECT_EQ(p.GetOriginalProjectDir(), f.work + "Demo");
    EXPECT_TRUE(p.m_bModified);
    EXPECT_EQ(p.GetPageList().size(), 3) << "the page not saved yet";
    EXPECT_EQ(pageNodes(*frame), pagesBefore) << "the tree with its folder";
    EXPECT_EQ(frame->m_wndFileView->Tree()->topLevelItem(0)->text(0), "Demo");
    EXPECT_EQ(workingCopies(f.work).size(), 1) << workingCopies(f.work).join(", ").toStdString();
    EXPECT_EQ(workingCopies(place), QStringList{}) << "the new copy's working copy went with its open";

    // Saved in its own folder, and there when opened again.
    QCoreApplication::processEvents();
    frame->ClearOutput();
    frame->Router().Route(32945);
    EXPECT_TRUE(SaidSaveSucceeded(CommandsFixture::outputLines(*frame)))
        << CommandsFixture::outputLines(*frame).join('\n').toStdString();
    frame->Router().Route(33191);
    ASSERT_FALSE(p.m_bLoaded);
    EXPECT_EQ(workingCopies(f.work), QStringList{});
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, f.work + "Demo"));
    EXPECT_EQ(p.GetPageList().size(), 3);
    EXPECT_EQ(pageNodes(*frame), pagesBefore);
}

INSTANTIATE_TEST_SUITE_P(Pulls, SaveAsWhoseNewCopyDoesNotOpen, testing::ValuesIn(kPulls),
                         [](const testing::TestParamInfo<Pull>& info) { return RowName(info); });

// Both at once: the working copy's disk turned read-only (so it cannot
// keep the project's changes for a take-back) and the new project gone
// just after Save As made it. The changes are in the new project only: the
// line says that no project is open and which file to open once its disk
// is back. (Nothing at all was said once.)
TEST(SaveAsWhoseNewCopyDoesNotOpenFromAReadOnlyDisk, SaysWhereTheChangesAre)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the disk turned read-only is a tmpfs mounted for the test, which only root may mount";
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    const QString disk = f.dir.path() + "disk/";
    testsupport::ScratchTmpfs tmpfs(disk, "16m");
    if (!tmpfs.mounted())
        GTEST_SKIP() << tmpfs.why;
    ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, disk, "Demo"));
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    ASSERT_TRUE(tmpfs.setReadOnly(true));
    const auto writable = qScopeGuard([&] { tmpfs.setReadOnly(false); });

    const QString place = f.dir.path() + "elsewhere/";
    ASSERT_TRUE(QDir().mkpath(place));
    const QString newFolder = place + "Copy";
    ASSERT_TRUE(saveAsWhile(*frame, user, newFolder, [&](const QString& path) {
        return path == newFolder && QDir().rename(newFolder, newFolder + "-elsewhere");
    }));

    const QStringList lines = CommandsFixture::outputLines(*frame);
    EXPECT_FALSE(SaidSaveSucceeded(lines)) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("could not be opened from there"),
              QStringList{"> ERROR:The project was saved as " + newFolder +
                          ", but it could not be opened from there. Its working copy " + disk + "Demo_0.tmp could not "
                          "keep the project's changes for that (" + SystemReason(EROFS) + "), so no project is open "
                          "now: open " + newFolder + "/Copy.vz9 once its disk is back"})
        << lines.join('\n').toStdString();
    EXPECT_FALSE(openProject().m_bLoaded);
    EXPECT_TRUE(QFileInfo::exists(newFolder + "-elsewhere/Resource/Pages/PG0001")) << "the change is in the new project";
}

// The neighbouring case that opens: Save As, the project opens from its
// new place under its new name, "Save succeed" said once, and no working
// copy of the old project is left.
TEST(SaveAsWhoseNewCopyOpens, TheNewProjectIsOpenAndTheOldCopyGone)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, f.work, "Demo"));
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    const QString place = f.dir.path() + "elsewhere/";
    ASSERT_TRUE(QDir().mkpath(place));
    user.savePaths = {place + "Copy.vz9"};
    QCoreApplication::processEvents(); // the notice of the save before
    frame->ClearOutput();
    frame->Router().Route(32793);
    const QStringList lines = CommandsFixture::outputLines(*frame);
    EXPECT_EQ(lines.filter("> SUCCESS:Save succeed").size(), 1) << lines.join('\n').toStdString();
    CProjectManager& p = openProject();
    ASSERT_TRUE(p.m_bLoaded);
    EXPECT_EQ(p.m_strProjectName, "Copy");
    EXPECT_FALSE(p.m_bModified);
    EXPECT_EQ(p.GetPageList().size(), 2);
    EXPECT_EQ(workingCopies(f.work), QStringList{});
    EXPECT_EQ(workingCopies(place), QStringList{"Copy_0.tmp"});
}

// A working copy left by a program that did not close, taken back, whose
// page file and picture cannot be read (a link that leads to itself stands
// for a disk whose reads fail): each is said to be unreadable and left as
// it is; the page stays in the project and its tree. (Such a page file was
// once taken for missing and replaced by the saved folder's older one.)
TEST(TakenBackCopyWhoseFilesCannotBeRead, EachIsSaidAndLeftAsItIs)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, f.work, "Demo"));
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    const QString src = f.dir.path() + "src/";
    ASSERT_TRUE(QDir().mkpath(src));
    QImage sky(480, 272, QImage::Format_RGB888);
    sky.fill(qRgb(10, 120, 200));
    ASSERT_TRUE(sky.save(src + "sky.bmp", "BMP"));
    ASSERT_EQ(openProject().AddBkgImage(src + "sky.bmp"), 0);
    frame->Router().Route(32945);
    QCoreApplication::processEvents();
    frame->Router().Route(33191);
    ASSERT_FALSE(openProject().m_bLoaded);

    const QString saved = f.work + "Demo/";
    const QString copy = f.work + "Demo_0.tmp/";
    ASSERT_EQ(testsupport::run("cp", {"-a", f.work + "Demo", copy.chopped(1)}).exitCode, 0);
    const QStringList unreadable = {"Resource/Pages/PG0001", "Resource/Background Images/DP0000-sky.bmp"};
    for (const QString& file : unreadable)
        ASSERT_TRUE(QFile::remove(copy + file) && QFile::link(copy + file, copy + file)) << file.toStdString();
    user.onBox = [](const fw::DialogRequest& d) { return (d.type & 0xF) == MB_YESNO ? IDYES : 0; };
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, f.work + "Demo"));
    user.onBox = nullptr;

    const QStringList lines = CommandsFixture::outputLines(*frame);
    const QString all = lines.join('\n');
    const QString why = SystemReason(ELOOP);
    EXPECT_TRUE(lines.contains("> WARNING:The page file " + saved + unreadable[0] +
                               " cannot be read and was left as it is: " + why))
        << all.toStdString();
    EXPECT_TRUE(lines.contains("> WARNING:The file " + unreadable[1] +
                               " of the project cannot be read and was left as it is: " + why))
        << all.toStdString();
    for (const char* wrong : {"missing", "brought back", "left out", "without its elements"})
        EXPECT_FALSE(all.contains(wrong)) << wrong << "\n" << all.toStdString();
    EXPECT_EQ(openProject().GetPageList().size(), 2);
    EXPECT_TRUE(pageNodes(*frame).contains("PG0001")) << pageNodes(*frame).join(", ").toStdString();
    for (const QString& file : unreadable)
        EXPECT_TRUE(QFileInfo(copy + file).isSymLink()) << file.toStdString() << " was replaced";
}

} // namespace save_as_whose_new_copy_does_not_open_test

// The stamp a working copy keeps of the saved folder it was made from (or
// last saved into): a save of that copy asks before it replaces a saved
// folder whose state the copy does not know as its own. A copy taken back
// after its program ended part way through a save knows the state it was
// saving; a stamp file that cannot be read as one stamp makes the state
// unknown, and is never waited on.
#include "app/core/CCorvaneApp.h"
#include "fw/ui/DialogHook.h"
#include "project/CProjectFileSync.h"
#include "project/CProjectManager.h"

#include "HangWatch.h"
#include "ProjectFileFixture.h"
#include "ProjectFolderSupport.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace saved_folder_stamp_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

const QString kStampFile = QStringLiteral("/.velquin-saved-stamp");

// Answers Yes to every question: a left-over copy is taken back.
struct TakingBack {
    TakingBack()
    {
        fw::SetDialogHook([](const fw::DialogRequest&) { return fw::DialogAnswer{IDYES, {}, {}}; });
    }
    ~TakingBack() { fw::SetDialogHook({}); }
};

class SavedFolderStampTest : public testing::Test {
protected:
    void SetUp() override
    {
        theApp.m_editorState.m_nLanguage = 0;
        theApp.m_Multilingual.SetLanguage(0);
    }

    // A saved project "Demo" in `location` with its project file, written
    // from the format's tables, and a few resource files.
    static QString makeSaved(const QString& location)
    {
        const QString saved = location + "Demo";
        const struct {
            const char* path;
            QByteArray bytes;
        } files[] = {
            {"/Demo.vz9", fixture::ProjectFile({})},
            {"/Resource/Pages/PG0000", "page"},
            {"/Resource/Pages/PG0001", "second page"},
            {"/Resource/Global Pages/GPG000", "global page"},
            {"/Resource/USRBIN/old.bin", "a user file"},
            {"/Resource/Config.ini", "[PROJECT SETTING]\r\n"},
        };
        for (const auto& f : files) {
            QDir().mkpath(QFileInfo(saved + f.path).absolutePath());
            EXPECT_TRUE(writeFile(saved + f.path, f.bytes));
        }
        return saved;
    }

    // Changes of every kind in the working copy: a changed file, a new
    // one, one deleted and a new folder.
    static void changeCopy(const QString& copy)
    {
        EXPECT_TRUE(writeFile(copy + "/Resource/Pages/PG0000", "page, changed"));
        EXPECT_TRUE(writeFile(copy + "/Resource/Pages/PG0002", "new page"));
        EXPECT_TRUE(QFile::remove(copy + "/Resource/USRBIN/old.bin"));
        QDir().mkpath(copy + "/Resource/Animations/ANI000");
        EXPECT_TRUE(writeFile(copy + "/Resource/Animations/ANI000/F0.bmp", "frame"));
    }

    TempFolder tmp;
    OutputRecorder output;
};

} // namespace

// A save stopped after each step of its way into the mirror and the saved
// folder, as a kill there leaves it (the last one: just before the copy
// notes the state it saved): the copy, taken back, saves without asking,
// since the saved folder holds either the state it was made from or the
// one it was saving; and the saved folder then holds the copy.
TEST_F(SavedFolderStampTest, ASaveCutShortAtAnyStepIsNotTakenForAnotherEditors)
{
    // Opens the project in `location`, changes the copy and saves it,
    // stopped at step `stop` (0: never), and ends as a kill would; the
    // number of steps the save went through.
    const auto saveCutShort = [](const QString& location, int stop) {
        CProjectManager crashed;
        if (crashed.OpenWorkingCopy(location + "Demo/Demo.vz9") != 1)
            return -1;
        changeCopy(location + "Demo_0.tmp");
        CProjectFileSync sync(&crashed);
        int step = 0;
        sync.m_stepHook = [&](CProjectFileSync::Step, int) { return ++step != stop; };
        const bool ended = sync.SaveToSavedFolder(0);
        EXPECT_EQ(ended, stop == 0);
        crashed.Reset();
        return step;
    };
    const QString reference = tmp.path() + "reference/";
    makeSaved(reference);
    const int steps = saveCutShort(reference, 0);
    ASSERT_GT(steps, 10);
    for (int stop = 1; stop <= steps; ++stop) {
        SCOPED_TRACE("stopped at step " + std::to_string(stop));
        const QString location = tmp.path() + QString::number(stop) + '/';
        const QString saved = makeSaved(location);
        const QString copy = location + "Demo_0.tmp";
        ASSERT_EQ(saveCutShort(location, stop), stop);
        TakingBack yes;
        CProjectManager back;
        ASSERT_EQ(back.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        ASSERT_EQ(back.m_strWorkFolderName, "Demo_0.tmp") << "the copy was taken back";
        CProjectFileSync sync(&back);
        EXPECT_TRUE(sync.SaveToSavedFolder(0));
        EXPECT_FALSE(sync.SavedFolderChangedElsewhere());
        const QRegularExpression projectData("^(?!\\.velquin-)");
        EXPECT_EQ(ContentListing(saved).filter(projectData), ContentListing(copy).filter(projectData));
        back.DeleteWorkingCopy();
        QDir(location).removeRecursively();
    }
}

// A copy whose stamp file is anything but one stamp line of a plain file
// has an unknown state: its save stops and asks, also when no other
// editor saved; a stamp as written is its own and the save goes on. The
// stamp file is never waited on, nor read past a stamp's length.
TEST_F(SavedFolderStampTest, OnlyAStampReadAsOneIsCompared)
{
    const struct {
        const char* what;
        std::function<bool(const QString& file, const QByteArray& written)> form;
        bool known;
    } cases[] = {
        {"as written", [](const QString&, const QByteArray&) { return true; }, true},
        {"missing", [](const QString& file, const QByteArray&) { return QFile::remove(file); }, false},
        {"empty", [](const QString& file, const QByteArray&) { return writeFile(file, {}); }, false},
        {"without its line end", [](const QString& file, const QByteArray& w) { return writeFile(file, w.chopped(1)); },
         false},
        {"one line too long", [](const QString& file, const QByteArray& w) { return writeFile(file, w + w); }, false},
        {"no stamp",
         [](const QString& file, const QByteArray&) { return writeFile(file, QByteArray(40, 'x') + '\n'); }, false},
        {"a huge file",
         [](const QString& file, const QByteArray& w) { return writeFile(file, w + QByteArray(1 << 20, ' ')); },
         false},
        {"a link to it",
         [](const QString& file, const QByteArray& w) {
             return writeFile(file + "-outside", w) && QFile::remove(file) && QFile::link(file + "-outside", file);
         },
         false},
        {"a folder", [](const QString& file, const QByteArray&) { return QFile::remove(file) && QDir().mkdir(file); },
         false},
        {"a FIFO",
         [](const QString& file, const QByteArray&) {
             return QFile::remove(file) && ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0;
         },
         false},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString location = tmp.path() + QString::number(run++) + '/';
        const QString saved = makeSaved(location);
        const QString copy = location + "Demo_0.tmp";
        {
            CProjectManager crashed;
            ASSERT_EQ(crashed.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
            changeCopy(copy);
            crashed.Reset();
        }
        const QByteArray written = readFile(copy + kStampFile);
        ASSERT_EQ(written, CProjectFileSync::SavedFolderStamp(saved) + '\n');
        ASSERT_TRUE(c.form(copy + kStampFile, written));
        const QStringList before = ContentListing(saved);

        TakingBack yes;
        CProjectManager back;
        testsupport::HangWatch watch(copy + kStampFile);
        ASSERT_EQ(back.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        EXPECT_FALSE(watch.Finish()) << "the open waited on the stamp file";
        ASSERT_EQ(back.m_strWorkFolderName, "Demo_0.tmp");
        CProjectFileSync sync(&back);
        EXPECT_EQ(sync.SaveToSavedFolder(0), c.known);
        EXPECT_EQ(sync.SavedFolderChangedElsewhere(), !c.known);
        EXPECT_EQ(sync.SavedFolderStateUnknown(), !c.known);
        if (!c.known) {
            EXPECT_EQ(ContentListing(saved), before) << "nothing replaced unasked";
            // Asked and answered "replace": saved, and known from then on.
            EXPECT_TRUE(sync.SaveToSavedFolder(0, true));
            EXPECT_EQ(readFile(copy + kStampFile), CProjectFileSync::SavedFolderStamp(saved) + '\n');
        }
        EXPECT_EQ(readFile(saved + "/Resource/Pages/PG0002"), "new page");
        back.DeleteWorkingCopy();
    }
}

} // namespace saved_folder_stamp_test

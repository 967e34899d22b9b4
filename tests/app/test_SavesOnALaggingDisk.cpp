// Same-size changes on a disk whose clock lags this machine's by 30
// seconds (a share, or a stick whose times another machine's clock gives),
// in the real main window, on an exFAT stick and, where its times can meet
// the case, on an ordinary folder:
// the Project Settings box turned over twice, with Ctrl+S after each, the
// second change within the grain of the first's time; another program's
// rewrite in place of a picture the save has just written; and, on a disk
// that keeps change times, a rewrite whose tool sets the file's old time
// back, beside a change of the file's rights. The lag is this machine's
// clock set ahead of the disk's; a time "just written", one set ahead of
// the disk's clock but behind ours; the grain, the file's time set back to
// the one it had: no step waits for the clock, and none depends on how
// long another took.
#include "SavedProjectTesting.h"

#include "../support/CaseBlindDisk.h"
#include "dialogs/CDlgProjectConfig.h"
#include "dialogs/CDlgProjectSetting.h"
#include "fw/files/FileTimeGrain.h"
#include "project/CProjectFileSync.h"
#include "project/ProjectTexts.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

namespace saves_on_a_lagging_disk_test {

using namespace savedproject;
using testsupport::readFile;

namespace {

constexpr UINT kCtrlS = 32945;
constexpr qint64 kSecond = 1'000'000'000;
constexpr qint64 kLag = 30 * kSecond;

constexpr QRgb kBlue = 0x0000FF, kGreen = 0x00FF00;
QByteArray bmpBytes(QRgb colour) { return BmpBytes(colour, 800, 480); }

struct timespec timeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

bool setTime(const QString& path, struct timespec t)
{
    const timespec times[2] = {t, t};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// A time the disk gives a file written just now, whatever the steps
// before the save that records it take: ahead of the disk's clock, which
// is still behind this machine's.
struct timespec justWritten() { return {std::time(nullptr) + kLag / kSecond - 5, 0}; }

bool saidSaveSucceeded(const QStringList& lines) { return lines.contains(QStringLiteral("SUCCESS:Save succeed")); }

QStringList run(CMainFrame& frame, UINT command)
{
    OutputRecorder output;
    frame.Router().Route(command);
    settle();
    return output.all();
}

void turnTheBoxOver(ScriptedUser& user, CMainFrame& frame)
{
    EditProjectSettings(frame, user, [](CDlgProjectSetting& settings) {
        QCheckBox* box = settings.ConfigPage().BackOptimizationBox();
        box->setChecked(!box->isChecked());
    });
}

// Rewrites `path` in place with `bytes`, as a paint program does.
bool rewriteInPlace(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size();
}

// The bytes of `bytes` with the last pixels' turned over: the same size.
QByteArray touchedUp(QByteArray bytes)
{
    for (qsizetype i = bytes.size() - 600; i < bytes.size(); ++i)
        bytes[i] = char(~bytes[i]);
    return bytes;
}

struct Place {
    const char* what;
    bool stick;
};
const Place kPlaces[] = {{"on an exFAT stick", true}, {"in an ordinary folder", false}};

class SavesOnALaggingDisk : public testing::TestWithParam<Place> {
protected:
    void SetUp() override
    {
        if (GetParam().stick) {
            disk = std::make_unique<testsupport::ExfatDisk>();
            if (!disk->mounted())
                GTEST_SKIP() << disk->why;
        }
        frame = f.openFrame();
        location = GetParam().stick ? disk->folder : f.work;
        src = f.dir.path() + "src/";
        ASSERT_TRUE(QDir().mkpath(src));
        ASSERT_TRUE(testsupport::writeFile(src + "sky.bmp", bmpBytes(kBlue)));
        ASSERT_TRUE(testsupport::writeFile(src + "sea.bmp", bmpBytes(kGreen)));
    }
    void TearDown() override
    {
        fw::SetClockShiftForTesting(0);
        if (frame && openProject().m_bLoaded)
            frame->CloseProjectNoSave();
    }

    // A project with a page picture imported from the tree, saved.
    void makeProjectWithAPicture(const QString& name)
    {
        ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, location, name));
        frame->m_wndFileView->Tree()->setCurrentItem(frame->m_wndFileView->Root(NODE_BACKGROUNDS_ROOT));
        user.openFileLists = {{src + "sky.bmp"}};
        frame->m_wndFileView->OnCommand(32842);
        ASSERT_EQ(openProject().m_bkgImageTable.GetEntryCount(), 1);
    }

    // Ctrl+S after a page added, each question of another program's change
    // answered Cancel: what the save said, and the questions.
    QStringList saveAfterAPage(QStringList* questions)
    {
        AddPage(*frame);
        user.onBox = [questions](const fw::DialogRequest& d) {
            if ((d.type & 0xF) == MB_YESNOCANCEL && !d.text.startsWith("Do you want to save")) {
                *questions << d.text;
                return IDCANCEL;
            }
            return 0;
        };
        QStringList lines = run(*frame, kCtrlS);
        user.onBox = {};
        return lines;
    }

    QString askedAbout(const QString& saved, const QString& file) const
    {
        return GetProjectText(ProjectText::ChangedByOtherProgramAsk,
                              {saved, GetProjectText(ProjectText::ChangedFilesPart, file),
                               CProjectFileSync::KeptFolder(saved)});
    }

    std::unique_ptr<testsupport::ExfatDisk> disk; // outlives what lies on it
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame;
    QString location;
    QString src;
    const QString picture = "Resource/Background Images/DP0000-sky.bmp";
};

} // namespace

// The box turned over, Ctrl+S, turned back (the same size) within the
// grain of the first change's time, Ctrl+S: the saved folder holds the
// second change, and "Save succeed" says so.
TEST_P(SavesOnALaggingDisk, TheSecondProjectSettingsChangeWithinTheGrainReachesTheSavedFolder)
{
    if (!GetParam().stick)
        GTEST_SKIP() << "an ordinary folder's times tell every write: no second write gets the first's time";
    ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, location, "p"));
    fw::SetClockShiftForTesting(kLag);
    const QString file = "Resource/Config.ini";
    const QString saved = openProject().GetOriginalProjectDir() + '/' + file;
    const QString working = openProject().GetProjectDir() + file;

    ASSERT_NO_FATAL_FAILURE(turnTheBoxOver(user, *frame));
    const struct timespec firstTime = justWritten();
    ASSERT_TRUE(setTime(working, firstTime));
    QStringList lines = run(*frame, kCtrlS);
    ASSERT_TRUE(saidSaveSucceeded(lines)) << lines.join('\n').toStdString();
    const QByteArray first = readFile(working);
    ASSERT_EQ(readFile(saved), first);

    ASSERT_NO_FATAL_FAILURE(turnTheBoxOver(user, *frame));
    const QByteArray second = readFile(working);
    ASSERT_EQ(second.size(), first.size()) << "a change of the same size";
    ASSERT_NE(second, first);
    // Within the grain: the disk gives the second write the first's time.
    ASSERT_TRUE(setTime(working, firstTime));

    lines = run(*frame, kCtrlS);
    const std::string said = lines.join('\n').toStdString();
    EXPECT_EQ(readFile(saved), second) << "the second change saved\n" << said;
    EXPECT_TRUE(saidSaveSucceeded(lines)) << said;
}

// A picture the save has just written, rewritten in place by another
// program with the same size within the grain of its time: the next save
// asks, and Cancel leaves the other program's picture in the saved folder.
TEST_P(SavesOnALaggingDisk, AnotherProgramsRewriteWithinTheGrainIsAskedAbout)
{
    ASSERT_NO_FATAL_FAILURE(makeProjectWithAPicture("p"));
    fw::SetClockShiftForTesting(kLag);
    CProjectManager& p = openProject();
    ASSERT_TRUE(setTime(p.GetProjectDir() + picture, justWritten()));
    QStringList lines = run(*frame, kCtrlS);
    ASSERT_TRUE(saidSaveSucceeded(lines)) << lines.join('\n').toStdString();
    const QString saved = p.GetOriginalProjectDir();
    const QByteArray editors = readFile(p.GetProjectDir() + picture);
    ASSERT_EQ(readFile(saved + '/' + picture), editors);

    const QByteArray others = touchedUp(editors);
    const struct timespec savedTime = timeOf(saved + '/' + picture);
    ASSERT_TRUE(rewriteInPlace(saved + '/' + picture, others));
    ASSERT_TRUE(setTime(saved + '/' + picture, savedTime));

    QStringList questions;
    lines = saveAfterAPage(&questions);
    const std::string said = lines.join('\n').toStdString();
    EXPECT_EQ(questions, QStringList{askedAbout(saved, picture)}) << said;
    EXPECT_FALSE(saidSaveSucceeded(lines)) << said;
    EXPECT_EQ(readFile(saved + '/' + picture), others) << "the other program's picture stays";
}

// A picture saved long ago (its time an hour back), rewritten in place by
// a program that sets its time back as it was: the next save asks. Its
// rights changed instead: the save asks nothing and succeeds.
TEST_P(SavesOnALaggingDisk, ARewriteThatSetsItsTimeBackIsAskedAboutAndARightsChangeIsNot)
{
    if (GetParam().stick)
        GTEST_SKIP() << "an exFAT stick keeps no change time of its own";
    const struct {
        const char* what;
        bool rewrite; // else the rights change
    } rows[] = {{"rewritten, its time set back", true}, {"its rights changed", false}};
    int project = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(makeProjectWithAPicture(QStringLiteral("p%1").arg(project++)));
        CProjectManager& p = openProject();
        // Written an hour ago: recorded by its time alone.
        const struct timespec hourAgo{std::time(nullptr) - 3600, 0};
        ASSERT_TRUE(setTime(p.GetProjectDir() + picture, hourAgo));
        QStringList lines = run(*frame, kCtrlS);
        ASSERT_TRUE(saidSaveSucceeded(lines)) << lines.join('\n').toStdString();
        const QString saved = p.GetOriginalProjectDir();
        const QString file = saved + '/' + picture;
        const QByteArray editors = readFile(file);
        ASSERT_EQ(timeOf(file).tv_sec, hourAgo.tv_sec);

        QByteArray expected = editors;
        if (row.rewrite) {
            expected = touchedUp(editors);
            ASSERT_TRUE(rewriteInPlace(file, expected));
            ASSERT_TRUE(setTime(file, hourAgo));
        } else {
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0604), 0);
        }
        QStringList questions;
        lines = saveAfterAPage(&questions);
        const std::string said = lines.join('\n').toStdString();
        if (row.rewrite) {
            EXPECT_EQ(questions, QStringList{askedAbout(saved, picture)}) << said;
            EXPECT_FALSE(saidSaveSucceeded(lines)) << said;
        } else {
            EXPECT_EQ(questions, QStringList()) << said;
            EXPECT_TRUE(saidSaveSucceeded(lines)) << said;
        }
        EXPECT_EQ(readFile(file), expected);
        frame->CloseProjectNoSave();
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Places, SavesOnALaggingDisk, testing::ValuesIn(kPlaces),
                         [](const testing::TestParamInfo<Place>& info) {
                             return info.param.stick ? "OnAnExfatStick" : "InAnOrdinaryFolder";
                         });

} // namespace saves_on_a_lagging_disk_test

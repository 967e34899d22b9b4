// Two changes of one file within the same second, in the real main window,
// on a stick whose file times are whole seconds (exFAT through FUSE) and
// on an ordinary folder: the Project Settings box turned over and back, the
// network page's TCP port, the script editor's label, each with Ctrl+S
// between and Ctrl+S or Close (Yes) after; each second change reaches the
// saved folder, and "Save succeed" is said only when it has. Another
// program's rewrite in place of a picture the save has just written, with
// the same size and within the same second, gets the question that says
// another program changed it.
//
// On the stick the second write is given the first's time, as the stick's
// whole seconds give it when both fall within one second, so that the
// outcome never depends on how long the steps between took.
#include "SavedProjectTesting.h"

#include "../support/CaseBlindDisk.h"
#include "dialogs/CDlgLanSetting.h"
#include "dialogs/CDlgProjectConfig.h"
#include "dialogs/CDlgProjectSetting.h"
#include "project/CProjectFileSync.h"
#include "project/ProjectTexts.h"
#include "script/editor/CDlgScriptEditor.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace saves_within_one_second_test {

using namespace savedproject;
using testsupport::readFile;

namespace {

constexpr UINT kCtrlS = 32945;
constexpr UINT kCloseProject = 33191;
constexpr UINT kScriptEditor = 33248;
// A model with a network interface, whose network page takes a port.
constexpr const char* kNetworkModel = "LM800x480-10";

// Pictures of the screen's size, each of one colour: all of one size.
constexpr QRgb kBlue = 0x0000FF, kGreen = 0x00FF00;
QByteArray bmpBytes(QRgb colour) { return BmpBytes(colour, 800, 480); }

// The modification time of `path`, in nanoseconds; 0 for none.
qint64 timeOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Gives `path` the modification time `ns`, as a write within the same
// second of a disk of whole seconds leaves it.
bool setTimeOf(const QString& path, qint64 ns)
{
    const timespec t{ns / 1'000'000'000, ns % 1'000'000'000};
    const timespec times[2] = {{0, UTIME_OMIT}, t};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

bool saidSaveSucceeded(const QStringList& lines) { return lines.contains(QStringLiteral("SUCCESS:Save succeed")); }

QStringList run(CMainFrame& frame, UINT command)
{
    OutputRecorder output;
    frame.Router().Route(command);
    settle();
    return output.all();
}

// Project Settings: the back-optimisation box turned over, and OK.
void turnTheBoxOver(ScriptedUser& user, CMainFrame& frame, int)
{
    EditProjectSettings(frame, user, [](CDlgProjectSetting& settings) {
        QCheckBox* box = settings.ConfigPage().BackOptimizationBox();
        box->setChecked(!box->isChecked());
    });
}

// Project Settings: the network page's TCP port 5001, then 5002, and OK.
void setThePort(ScriptedUser& user, CMainFrame& frame, int n)
{
    EditProjectSettings(frame, user, [n](CDlgProjectSetting& settings) {
        settings.LanPage().UpdateEnableState();
        settings.LanPage().TcpPortEdit()->setText(QString::number(5000 + n));
    });
}

// The script editor: the map object labelled "pmp1", then "pmp2", and the
// editor's Save.
void labelTheObject(ScriptedUser&, CMainFrame&, int n)
{
    ASSERT_NE(g_pScriptEditor, nullptr);
    CScriptDocument& doc = g_pScriptEditor->m_doc;
    ASSERT_EQ(doc.m_mapObjects.size(), 1);
    doc.OnTreeSelChanged(doc.FindItem(CScriptDocument::kItemMap, int(doc.m_mapObjects[0].id)));
    fw::CMFCPropertyGridProperty* label = doc.FindGridProperty(CScriptDocument::kRowLabel);
    ASSERT_NE(label, nullptr);
    label->SetValue(QStringLiteral("pmp%1").arg(n));
    doc.OnPropertyChanged(label);
    ASSERT_EQ(doc.m_mapObjects[0].label, QStringLiteral("pmp%1").arg(n));
    g_pScriptEditor->RunCommand(CDlgScriptEditor::kCmdSave);
    ASSERT_FALSE(doc.m_bModified);
}

// What a row needs before its second: a model with a network interface,
// or the script editor with one map object, saved.
void prepareNetwork(CMainFrame& frame)
{
    CProjectManager& p = openProject();
    p.m_config.m_strDeviceModel = kNetworkModel;
    frame.ApplyModelChange(kNetworkModel);
    p.m_bModified = 1;
    frame.Router().Route(kCtrlS);
    ASSERT_FALSE(p.m_bModified);
}

void prepareScript(CMainFrame& frame)
{
    for (int i = 0; i < 2; ++i)
        openProject().NewVpN16();
    frame.Router().Route(kScriptEditor);
    ASSERT_NE(g_pScriptEditor, nullptr);
    CScriptDocument& doc = g_pScriptEditor->m_doc;
    doc.OnTreeSelChanged(doc.MapBranch());
    g_pScriptEditor->RunCommand(CDlgScriptEditor::kCmdAdd);
    ASSERT_EQ(doc.m_mapObjects.size(), 1);
    g_pScriptEditor->RunCommand(CDlgScriptEditor::kCmdSave);
    frame.Router().Route(kCtrlS);
    ASSERT_FALSE(openProject().m_bModified);
}

struct EditorCloser {
    ~EditorCloser()
    {
        delete g_pScriptEditor;
        g_pScriptEditor = nullptr;
    }
};

struct Row {
    const char* what;
    const char* file; // relative to the project folder
    void (*prepare)(CMainFrame&);
    void (*change)(ScriptedUser&, CMainFrame&, int n);
    bool close; // the second change saved by Close (Yes), not Ctrl+S
};

const Row kRows[] = {
    {"Project Settings twice, Ctrl+S", "Resource/Config.ini", nullptr, turnTheBoxOver, false},
    {"Project Settings twice, Close (Yes)", "Resource/Config.ini", nullptr, turnTheBoxOver, true},
    {"the network port twice, Ctrl+S", "Resource/Config.ini", prepareNetwork, setThePort, false},
    {"the script editor's Save twice, Ctrl+S", "Resource/Script.xml", prepareScript, labelTheObject, false},
};

// Where the projects of a test lie: the stick or an ordinary folder.
struct Place {
    const char* what;
    bool stick;
};
const Place kPlaces[] = {{"on an exFAT stick", true}, {"in an ordinary folder", false}};

// The main window, and the stick where the row asks for one.
class SavesWithinOneSecond : public testing::TestWithParam<Place> {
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
    }
    void TearDown() override
    {
        if (frame && openProject().m_bLoaded)
            frame->CloseProjectNoSave();
    }

    std::unique_ptr<testsupport::ExfatDisk> disk; // outlives what lies on it
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame;
    QString location;
};

} // namespace

// Each row: change, Ctrl+S, the same change again of the same size within
// the second, Ctrl+S (or Close (Yes)): the saved folder holds the second.
TEST_P(SavesWithinOneSecond, TheSecondChangeOfTheSecondReachesTheSavedFolder)
{
    EditorCloser editorCloser;
    int project = 0;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        {
            const QString name = QStringLiteral("p%1").arg(project++);
            ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, location, name));
            if (row.prepare)
                ASSERT_NO_FATAL_FAILURE(row.prepare(*frame));
            const QString saved = openProject().GetOriginalProjectDir() + '/' + row.file;
            const QString working = openProject().GetProjectDir() + row.file;

            ASSERT_NO_FATAL_FAILURE(row.change(user, *frame, 1));
            QStringList lines = run(*frame, kCtrlS);
            ASSERT_TRUE(saidSaveSucceeded(lines)) << lines.join('\n').toStdString();
            const QByteArray first = readFile(working);
            ASSERT_EQ(readFile(saved), first);
            const qint64 firstTime = timeOf(working);
            ASSERT_NO_FATAL_FAILURE(row.change(user, *frame, 2));
            const QByteArray second = readFile(working);
            ASSERT_EQ(second.size(), first.size()) << "a change of the same size";
            ASSERT_NE(second, first);
            // An ordinary folder's times tell every write.
            if (GetParam().stick)
                ASSERT_TRUE(setTimeOf(working, firstTime));

            user.saveAnswer = IDYES;
            lines = run(*frame, row.close ? kCloseProject : kCtrlS);
            user.saveAnswer = IDCANCEL;
            const std::string said = lines.join('\n').toStdString();
            EXPECT_EQ(readFile(saved), second) << "the second change saved\n" << said;
            if (row.close)
                EXPECT_FALSE(openProject().m_bLoaded) << said;
            else
                EXPECT_TRUE(saidSaveSucceeded(lines)) << said;
            if (openProject().m_bLoaded)
                frame->CloseProjectNoSave();
            if (HasFailure())
                break;
        }
    }
}

// A picture the save has just written, rewritten in place by another
// program with the same size within the same second: the next save asks,
// and Cancel leaves the other program's picture in the saved folder.
TEST_P(SavesWithinOneSecond, AnotherProgramsRewriteWithinTheSecondIsAskedAbout)
{
    const QString src = f.dir.path() + "src/";
    ASSERT_TRUE(QDir().mkpath(src));
    ASSERT_TRUE(testsupport::writeFile(src + "sky.bmp", bmpBytes(kBlue)));
    ASSERT_TRUE(testsupport::writeFile(src + "sea.bmp", bmpBytes(kGreen)));
    const QString picture = "Resource/Background Images/DP0000-sky.bmp";
    {
        const QString name = QStringLiteral("p0");
        ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, location, name));
        CProjectManager& p = openProject();
        // A page picture imported from the tree.
        frame->m_wndFileView->Tree()->setCurrentItem(frame->m_wndFileView->Root(NODE_BACKGROUNDS_ROOT));
        user.openFileLists = {{src + "sky.bmp"}};
        frame->m_wndFileView->OnCommand(32842);
        ASSERT_EQ(p.m_bkgImageTable.GetEntryCount(), 1);
        frame->Router().Route(kCtrlS);
        ASSERT_FALSE(p.m_bModified);
        const QString saved = p.GetOriginalProjectDir();
        ASSERT_EQ(readFile(saved + '/' + picture), readFile(p.GetProjectDir() + picture));

        // The picture replaced from the tree and saved, then touched up in
        // place in a paint program within the same second.
        QTreeWidgetItem* pictures = frame->m_wndFileView->Root(NODE_BACKGROUNDS_ROOT);
        ASSERT_EQ(pictures->childCount(), 1);
        frame->m_wndFileView->Tree()->setCurrentItem(pictures->child(0));
        user.openPaths = {src + "sea.bmp"};
        frame->m_wndFileView->OnReplaceBkgImage();
        QStringList lines = run(*frame, kCtrlS);
        ASSERT_TRUE(saidSaveSucceeded(lines)) << lines.join('\n').toStdString();
        const QByteArray editors = readFile(p.GetProjectDir() + picture);
        ASSERT_EQ(readFile(saved + '/' + picture), editors);
        // Touched up: the last pixels' bytes turned over.
        QByteArray others = editors;
        ASSERT_GT(others.size(), 1000);
        for (qsizetype i = others.size() - 600; i < others.size(); ++i)
            others[i] = char(~others[i]);
        const qint64 savedTime = timeOf(saved + '/' + picture);
        {
            QFile file(saved + '/' + picture);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_EQ(file.write(others), others.size());
        }
        // An ordinary folder's times tell the rewrite.
        if (GetParam().stick)
            ASSERT_TRUE(setTimeOf(saved + '/' + picture, savedTime));

        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        QStringList questions;
        user.onBox = [&](const fw::DialogRequest& d) {
            if ((d.type & 0xF) == MB_YESNOCANCEL && !d.text.startsWith("Do you want to save")) {
                questions << d.text;
                return IDCANCEL;
            }
            return 0;
        };
        lines = run(*frame, kCtrlS);
        user.onBox = {};
        const std::string said = lines.join('\n').toStdString();
        EXPECT_EQ(questions,
                  QStringList{GetProjectText(ProjectText::ChangedByOtherProgramAsk,
                                             {saved, GetProjectText(ProjectText::ChangedFilesPart, picture),
                                              CProjectFileSync::KeptFolder(saved)})})
            << said;
        EXPECT_FALSE(saidSaveSucceeded(lines)) << said;
        EXPECT_EQ(readFile(saved + '/' + picture), others) << "the other program's picture stays";
        frame->CloseProjectNoSave();
    }
}

INSTANTIATE_TEST_SUITE_P(Places, SavesWithinOneSecond, testing::ValuesIn(kPlaces),
                         [](const testing::TestParamInfo<Place>& info) {
                             return info.param.stick ? "OnAnExfatStick" : "InAnOrdinaryFolder";
                         });

} // namespace saves_within_one_second_test

// Files of an open project changed by other programs, in the real main
// window: the Lua script edited in the program "Open Lua" starts, and
// pictures and page files of the saved folder touched up in a paint program
// or a text editor. Nothing the user made is lost, and every question says
// what happened.
#include "SavedProjectTesting.h"

#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "fw/files/FileFailure.h"
#include "project/CProjectFileSync.h"
#include "project/ProjectTexts.h"


#include <sys/stat.h>
#include <gtest/gtest.h>

namespace edits_made_outside_test {

using namespace savedproject;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// A model whose projects hold a Lua script.
constexpr const char* kLuaModel = "LM800x480-12";

const QByteArray kScript = "print('as added')\n";
const QByteArray kEdited = "print('as edited in the other program')\n";

// The project's Lua script "main.lua", added from the tree's Lua branch and
// saved; the project is left open and unchanged.
void addSavedScript(CMainFrame& frame, ScriptedUser& user, const QString& source)
{
    CProjectManager& p = openProject();
    p.m_config.m_strDeviceModel = kLuaModel;
    frame.ApplyModelChange(kLuaModel);
    QTreeWidgetItem* lua = frame.m_wndFileView->Root(NODE_LUA_ROOT);
    ASSERT_TRUE(lua);
    ASSERT_TRUE(writeFile(source, kScript));
    frame.m_wndFileView->Tree()->setCurrentItem(lua);
    user.openFileLists = {{source}};
    ASSERT_TRUE(frame.m_wndFileView->OnCommand(33196));
    ASSERT_EQ(lua->childCount(), 1);
    frame.Router().Route(32945);
    ASSERT_FALSE(p.m_bModified);
    ASSERT_EQ(readFile(p.GetOriginalProjectDir() + "/Resource/USRBIN/main.lua"), kScript);
}

// "Open Lua" on the script's node, the user's editor writing `bytes` into
// the file it is given and saving it.
void editInOpenLua(CMainFrame& frame, const QByteArray& bytes)
{
    QTreeWidgetItem* script = frame.m_wndFileView->Root(NODE_LUA_ROOT)->child(0);
    QStringList opened;
    CFileView::SetShellOpen([&](const QString& path) {
        opened << path;
        return writeFile(path, bytes) ? 42 : 2;
    });
    frame.m_wndFileView->Tree()->setCurrentItem(script);
    frame.m_wndFileView->OnCommand(33194);
    CFileView::SetShellOpen({});
    ASSERT_EQ(opened, QStringList{openProject().GetUserBinDir() + "main.lua"});
}

} // namespace

// The script edited in the program "Open Lua" starts, then Close, New,
// Open or Exit, answered Yes, No and Cancel: each asks as for any change;
// Yes saves the script (the project opened again has it), No leaves the
// saved script as it was, as the user chose, and Cancel keeps the project
// open with the edit. Save As, which the same change counts for, keeps it
// in the new project.
TEST(EditsMadeOutside, AScriptEditedInOpenLuaIsAskedAboutWhereverTheProjectEnds)
{
    enum Command { Close, New, Open, Exit };
    const struct {
        const char* what;
        Command command;
        UINT id;
    } commands[] = {{"Close", Close, 33191}, {"New", New, 32791}, {"Open", Open, 32792}, {"Exit", Exit, 32959}};
    CommandsFixture f;
    int run = 0;
    for (const auto& c : commands) {
        for (const int answer : {IDYES, IDNO, IDCANCEL}) {
            SCOPED_TRACE(std::string(c.what) + ", answered " +
                         (answer == IDYES ? "Yes" : answer == IDNO ? "No" : "Cancel"));
            ScriptedUser user;
            auto frame = f.openFrame();
            frame->show();
            const QString location = f.work + QString::number(run++) + '/';
            const QString saved = location + "Demo";
            ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, location, "Demo"));
            ASSERT_NO_FATAL_FAILURE(addSavedScript(*frame, user, f.dir.path() + "main.lua"));
            const QString copy = openProject().GetProjectDir();
            ASSERT_NO_FATAL_FAILURE(editInOpenLua(*frame, kEdited));

            user.log.clear();
            user.saveAnswer = answer;
            user.acceptNewProject = false;
            user.openPaths.clear();
            frame->Router().Route(c.id);
            QCoreApplication::processEvents();
            EXPECT_EQ(user.log.empty() ? QString() : user.log.front(), "prompt") << "asked as for any change";
            EXPECT_EQ(readFile(saved + "/Resource/USRBIN/main.lua"), answer == IDYES ? kEdited : kScript);
            if (answer == IDCANCEL) {
                EXPECT_TRUE(openProject().m_bLoaded);
                EXPECT_TRUE(openProject().m_bModified) << "still to be saved";
                EXPECT_EQ(readFile(copy + "Resource/USRBIN/main.lua"), kEdited);
                EXPECT_TRUE(frame->isVisible());
                if (openProject().m_bLoaded)
                    frame->CloseProjectNoSave();
                continue;
            }
            EXPECT_FALSE(openProject().m_bLoaded);
            EXPECT_EQ(frame->isVisible(), c.command != Exit);
            if (answer == IDYES && c.command == Close) {
                ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, saved));
                EXPECT_EQ(readFile(openProject().GetUserBinDir() + "main.lua"), kEdited) << "opened again";
                EXPECT_FALSE(openProject().m_bModified);
                frame->CloseProjectNoSave();
            }
        }
    }

    // Save As: the new project has the script as edited, the old one keeps
    // its own.
    ScriptedUser user;
    auto frame = f.openFrame();
    frame->show();
    const QString location = f.work + "saveas/";
    ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, location, "Demo"));
    ASSERT_NO_FATAL_FAILURE(addSavedScript(*frame, user, f.dir.path() + "main.lua"));
    ASSERT_NO_FATAL_FAILURE(editInOpenLua(*frame, kEdited));
    user.savePaths = {location + "Other.vz9"};
    frame->Router().Route(32793);
    ASSERT_TRUE(openProject().m_bLoaded);
    EXPECT_EQ(openProject().m_strProjectName, "Other");
    EXPECT_EQ(readFile(location + "Other/Resource/USRBIN/main.lua"), kEdited);
    EXPECT_EQ(readFile(location + "Demo/Resource/USRBIN/main.lua"), kScript);
    frame->CloseProjectNoSave();
}

namespace {

const QString kPicture = QStringLiteral("Resource/Background Images/DP0000-sky.bmp");
const QString kPage = QStringLiteral("Resource/Pages/PG0000");
const QString kTree = QStringLiteral("Demo.xml");
constexpr QRgb kBlue = 0x0000FF;      // the picture as the project holds it
constexpr QRgb kRed = 0xFF0000;       // as the paint program left it
constexpr uint32_t kGreen = 0x00FF00; // the page's colour as the text editor left it

// A colour as the canvas gives it (ColourAt): blue in the high byte.
uint32_t onCanvas(QRgb colour) { return uint32_t(qBlue(colour)) << 16 | uint32_t(qGreen(colour)) << 8 | qRed(colour); }

// A picture of the screen's size.
QByteArray bmpBytes(QRgb colour) { return BmpBytes(colour, 800, 480); }

// The page PG0000 without a picture, in the text editor's green.
QByteArray greenPage()
{
    CWorkArea area;
    area.ResetPage();
    area.m_strPageName = "PG0000";
    area.m_bShowImage = 0;
    area.m_bkgColor = kGreen;
    return StorePageBytes(area, openProject().m_config.m_nProjectVersion);
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// What is done to a file of the saved folder while the project is open.
enum class Change {
    InPlace,      // written over itself, as most paint programs and text editors save
    RenamedOver,  // written new beside it and renamed over it
    Removed,      // deleted in the file manager
    AnotherEditor // another editor's save
};

bool change(Change how, const QString& path, const QByteArray& bytes)
{
    switch (how) {
    case Change::InPlace: {
        const ino_t before = inodeOf(path);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        return before != 0 && inodeOf(path) == before;
    }
    case Change::RenamedOver:
        return writeFile(path + ".new", bytes) &&
               ::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()) == 0;
    case Change::Removed: return QFile::remove(path);
    case Change::AnotherEditor: return false;
    }
    return false;
}

// Another editor opens the project, replaces the file in its working copy,
// saves into the saved folder and closes.
void anotherEditorSaves(const QString& saved, const QString& relative, const QByteArray& bytes)
{
    CProjectManager other;
    ASSERT_EQ(other.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    ASSERT_TRUE(writeFile(other.GetProjectDir() + relative, bytes));
    CProjectFileSync sync(&other);
    EXPECT_TRUE(sync.SaveToSavedFolder(0));
    other.DeleteWorkingCopy();
    other.Reset();
}

// A project "Demo" in `location` whose page PG0000 shows the blue picture
// DP0000-sky, saved and closed.
void makeProjectWithPicture(CMainFrame& frame, ScriptedUser& user, const QString& location, const QString& source)
{
    ASSERT_TRUE(newProjectWithoutOpenPages(frame, user, location, 20));
    CProjectManager& p = openProject();
    ASSERT_TRUE(writeFile(source, bmpBytes(kBlue)));
    ASSERT_EQ(p.AddBkgImage(source), 0);
    ASSERT_TRUE(QFileInfo::exists(p.GetProjectDir() + kPicture));
    CWorkArea area;
    area.ResetPage();
    area.m_strPageName = "PG0000";
    area.m_bShowImage = 1;
    area.m_strBkgImage = "DP0000-sky";
    ASSERT_TRUE(StorePageFile(p.GetPagesDir() + "PG0000", p.m_config.m_nProjectVersion, area));
    p.m_bModified = 1;
    frame.Router().Route(32945);
    ASSERT_FALSE(p.m_bModified);
    QCoreApplication::processEvents();
    frame.Router().Route(33191);
    ASSERT_FALSE(openProject().m_bLoaded);
}

// The work area of the open page window of PG0000, or null.
CWorkArea* pageArea()
{
    for (CPageDocumentLink* d : theApp.GetPageDocuments())
        if (CWorkArea* area = d->GetWorkArea(); area && area->m_strPageName.startsWith("PG0000"))
            return area;
    return nullptr;
}

struct Row {
    const char* what;
    QString file; // relative to the saved folder
    Change how;
    int bytes;    // what is written: 0 the red picture, 1 the green page, 2 a tree with a text added,
                  // 3 a text in place of the page
    bool alsoClose = false; // run with Close (Yes) as well as Ctrl+S
};

const Row kRows[] = {
    {"a picture touched up in place", kPicture, Change::InPlace, 0, true},
    {"a picture written new and renamed over", kPicture, Change::RenamedOver, 0, true},
    {"a page file changed in a text editor", kPage, Change::InPlace, 1, true},
    {"a page file written new and renamed over", kPage, Change::RenamedOver, 1, true},
    {"the tree file changed in a text editor", kTree, Change::InPlace, 2},
    {"a page file a text editor left unreadable", kPage, Change::InPlace, 3},
    {"a picture removed", kPicture, Change::Removed, 0},
    {"another editor's save of the picture", kPicture, Change::AnotherEditor, 0, true},
};

const char* answerName(int answer) { return answer == IDYES ? "Yes" : answer == IDNO ? "No" : "Cancel"; }

} // namespace

// A file of the saved folder changed by another program while the project
// is open, in each form × Ctrl+S (and for pictures and pages Close (Yes))
// × each answer. The
// question names the file and says another program changed it; Yes takes
// a picture or page into the project, which then shows it, No saves the
// editor's version and keeps the other beside the saved folder, Cancel
// saves nothing. Whatever the answer, what the user made in the editor and
// in the other program is still there: in the saved folder, the working
// copy, or the kept folder a line names. Another editor's real save still
// gets the question that says so.
TEST(EditsMadeOutside, AFileChangedByAnotherProgramIsNamedAndNothingOfItIsLost)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    frame->resize(1200, 820);
    frame->show();
    settle(100);
    const QString succeed = QStringLiteral("SUCCESS:Save succeed");
    int run = 0;
    for (const Row& row : kRows) {
        for (const bool close : {false, true}) {
            if (close && !row.alsoClose)
                continue;
            for (const int answer : {IDYES, IDNO, IDCANCEL}) {
                SCOPED_TRACE(std::string(row.what) + (close ? ", Close (Yes)" : ", Ctrl+S") + ", answered " +
                             answerName(answer));
                const QString location = f.work + QString::number(run++) + '/';
                const QString saved = location + "Demo";
                const QString kept = saved + ".kept"; // beside the saved folder
                ASSERT_NO_FATAL_FAILURE(makeProjectWithPicture(*frame, user, location, f.dir.path() + "sky.bmp"));
                ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, saved));
                const QString copy = openProject().GetProjectDir();
                frame->m_wndFileView->OnDoubleClick(frame->m_wndFileView->Root(NODE_PAGES_ROOT)->child(0));
                settle(100);
                ASSERT_TRUE(pageArea());
                ASSERT_EQ(pageArea()->ColourAt(CPoint(2, 2)), onCanvas(kBlue)) << "the picture as the project holds it";
                // The user's work in the editor: a page.
                ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
                const QString addedPage = "Resource/Pages/PG0001";
                ASSERT_TRUE(QFileInfo::exists(copy + addedPage));

                const QByteArray editors = readFile(copy + row.file);
                ASSERT_FALSE(editors.isEmpty());
                const QByteArray bytes = row.bytes == 0   ? bmpBytes(kRed)
                                         : row.bytes == 1 ? greenPage()
                                         : row.bytes == 2 ? readFile(saved + '/' + row.file) + "<!-- a note -->\n"
                                                          : QByteArray("my notes on the page\n");
                if (row.how == Change::AnotherEditor)
                    ASSERT_NO_FATAL_FAILURE(anotherEditorSaves(saved, row.file, bytes));
                else
                    ASSERT_TRUE(change(row.how, saved + '/' + row.file, bytes));
                const QByteArray users = row.how == Change::Removed ? QByteArray() : bytes;

                QStringList questions;
                user.onBox = [&](const fw::DialogRequest& d) {
                    if ((d.type & 0xF) == MB_YESNOCANCEL && !d.text.startsWith("Do you want to save")) {
                        questions << d.text;
                        return answer;
                    }
                    return 0;
                };
                user.saveAnswer = IDYES;
                user.saveCaptions.clear();
                user.savePaths = {location + "DemoB.vz9"};
                OutputRecorder output;
                frame->Router().Route(close ? 33191 : 32945);
                settle(100);
                const QStringList lines = output.all();
                const std::string said = lines.join('\n').toStdString();

                if (row.how == Change::AnotherEditor) {
                    EXPECT_EQ(questions,
                              QStringList{GetProjectText(ProjectText::ChangedElsewhereAsk, saved, saved + ".bak")});
                    // The other editor's picture stays in the saved folder,
                    // or after No in the mirror.
                    EXPECT_EQ(readFile((answer == IDNO ? saved + ".bak/" : saved + '/') + row.file), users) << said;
                    if (openProject().m_bLoaded)
                        frame->CloseProjectNoSave();
                    continue;
                }

                const QString comma = ", ";
                QStringList parts;
                if (row.how == Change::Removed)
                    parts << GetProjectText(ProjectText::RemovedFilesPart, row.file);
                else
                    parts << GetProjectText(ProjectText::ChangedFilesPart, row.file);
                const bool takeable = row.file != kTree && row.bytes != 3;
                if (row.file == kTree)
                    parts << GetProjectText(ProjectText::NotTakenFilesPart, kept, row.file);
                if (row.bytes == 3) {
                    // Why it does not read, as the page reader says.
                    CWorkArea scratch;
                    QString why;
                    EXPECT_FALSE(LoadPageBytes(bytes, openProject().m_config.m_nProjectVersion, scratch, &why));
                    parts << GetProjectText(ProjectText::NotTakenPagesPart,
                                            kept, GetProjectText(ProjectText::PageNotReadPart, row.file, why));
                }
                EXPECT_EQ(questions, QStringList{GetProjectText(ProjectText::ChangedByOtherProgramAsk,
                                                                {saved, parts.join('\n'), kept})});
                for (const QString& q : questions)
                    EXPECT_FALSE(q.contains("editor changed") || q.contains("another editor")) << q.toStdString();

                if (answer == IDCANCEL) {
                    EXPECT_EQ(lines, (QStringList{GetProjectText(ProjectText::ChangedByOtherProgramNotReplaced, saved,
                                                                 row.file),
                                                  GetProjectText(ProjectText::ProjectNotSaved)}));
                    EXPECT_EQ(readFile(saved + '/' + row.file), users) << "the other program's file is as it was";
                    EXPECT_EQ(QFileInfo::exists(saved + '/' + row.file), row.how != Change::Removed);
                    EXPECT_FALSE(QFileInfo::exists(saved + '/' + addedPage)) << "nothing saved";
                    ASSERT_TRUE(openProject().m_bLoaded) << "the project stays open";
                    EXPECT_TRUE(openProject().m_bModified) << "with its changes";
                    EXPECT_TRUE(QFileInfo::exists(copy + addedPage));
                    EXPECT_FALSE(QFileInfo::exists(kept));
                    frame->CloseProjectNoSave();
                    continue;
                }

                // Said while the project is open, so not after a Close.
                EXPECT_EQ(lines.contains(succeed), !close) << said;
                EXPECT_TRUE(QFileInfo::exists(saved + '/' + addedPage)) << "the editor's page is saved";
                EXPECT_EQ(openProject().m_bLoaded != 0, !close);
                if (!close)
                    EXPECT_FALSE(openProject().m_bModified);
                const QString keptFile = kept + '/' + row.file;
                const QString keptLine =
                    GetProjectText(ProjectText::ChangedFilesKeptAside, saved,
                                   GetProjectText(ProjectText::KeptAs, row.file, keptFile));
                if (row.how == Change::Removed) {
                    // Saved again from the project, whatever the answer.
                    EXPECT_EQ(readFile(saved + '/' + row.file), editors);
                    EXPECT_FALSE(QFileInfo::exists(kept));
                } else if (answer == IDYES && takeable) {
                    // Taken into the project: the saved folder keeps it as
                    // the other program left it, and the project shows it.
                    EXPECT_EQ(readFile(saved + '/' + row.file), users);
                    EXPECT_TRUE(lines.contains(GetProjectText(ProjectText::ChangedFilesTaken, saved, row.file))) << said;
                    if (!close) {
                        EXPECT_EQ(readFile(copy + row.file), users);
                        EXPECT_TRUE(pageArea()) << "the page window is open";
                        if (!pageArea()) {
                        } else if (row.file == kPicture) {
                            EXPECT_EQ(pageArea()->ColourAt(CPoint(2, 2)), onCanvas(kRed)) << "the project shows the picture";
                        } else {
                            EXPECT_EQ(pageArea()->m_bkgColor, kGreen) << "the page window shows the page";
                            EXPECT_FALSE(pageArea()->m_bShowImage);
                        }
                    }
                    if (row.file == kPage) {
                        // The page window's own version, written by the
                        // save before the question, is kept.
                        EXPECT_TRUE(lines.contains(GetProjectText(ProjectText::EditorsChangesKeptAside,
                                                                  GetProjectText(ProjectText::KeptAs, row.file,
                                                                                 keptFile))))
                            << said;
                        EXPECT_EQ(readFile(keptFile), editors);
                    } else {
                        EXPECT_FALSE(QFileInfo::exists(kept)) << "nothing was replaced";
                    }
                } else {
                    // The editor's version is saved; the other program's is
                    // kept beside the saved folder, and the line says where.
                    EXPECT_NE(readFile(saved + '/' + row.file), users);
                    if (row.file == kPicture)
                        EXPECT_EQ(readFile(saved + '/' + row.file), editors);
                    EXPECT_EQ(readFile(keptFile), users);
                    EXPECT_TRUE(lines.contains(keptLine)) << said;
                    if (!close && row.file == kPicture)
                        EXPECT_EQ(pageArea() ? pageArea()->ColourAt(CPoint(2, 2)) : 0u, onCanvas(kBlue));
                }
                // The next save asks nothing more.
                if (!close) {
                    questions.clear();
                    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
                    frame->Router().Route(32945);
                    EXPECT_TRUE(questions.isEmpty()) << questions.join('\n').toStdString();
                    EXPECT_FALSE(openProject().m_bModified);
                    frame->CloseProjectNoSave();
                }
                user.onBox = {};
            }
        }
    }
}

// What stands where a save keeps the files another program changed
// ("Demo.kept" beside the saved folder), with No to the question: a link
// (to another folder, at the kept folder or a folder of it) is refused,
// named, and nothing is written through it; a file of the user's is named
// with what to do, and is left as it was; a folder of the user's takes the
// kept file beside what it holds. A refused save changes nothing of the
// saved folder and leaves the project modified.
TEST(EditsMadeOutside, WhatStandsWhereTheKeptFilesGoIsNamedAndNeverWrittenThrough)
{
    enum class InTheWay { LinkToAFolder, LinkBelow, AFile, AFolderOfTheUsers };
    const struct {
        const char* what;
        InTheWay kind;
    } rows[] = {
        {"a link to another folder", InTheWay::LinkToAFolder},
        {"a link to another folder where a folder of it belongs", InTheWay::LinkBelow},
        {"a file of the user's", InTheWay::AFile},
        {"a folder of the user's", InTheWay::AFolderOfTheUsers},
    };
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    int run = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString location = f.work + "kept" + QString::number(run++) + '/';
        const QString saved = location + "Demo";
        const QString kept = saved + ".kept";
        const QString elsewhere = location + "elsewhere";
        ASSERT_NO_FATAL_FAILURE(makeProjectWithPicture(*frame, user, location, f.dir.path() + "sky.bmp"));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        QString blocking;
        switch (row.kind) {
        case InTheWay::LinkToAFolder:
            ASSERT_TRUE(QFile::link(elsewhere, kept));
            blocking = kept;
            break;
        case InTheWay::LinkBelow:
            ASSERT_TRUE(QDir().mkpath(kept));
            ASSERT_TRUE(QFile::link(elsewhere, kept + "/Resource"));
            blocking = kept + "/Resource";
            break;
        case InTheWay::AFile:
            ASSERT_TRUE(writeFile(kept, "my notes\n"));
            blocking = kept;
            break;
        case InTheWay::AFolderOfTheUsers:
            ASSERT_TRUE(QDir().mkpath(kept));
            ASSERT_TRUE(writeFile(kept + "/notes.txt", "my notes\n"));
            break;
        }
        ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, saved));
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        const QByteArray editors = readFile(openProject().GetProjectDir() + kPicture);
        ASSERT_TRUE(change(Change::InPlace, saved + '/' + kPicture, bmpBytes(kRed)));
        user.onBox = [](const fw::DialogRequest& d) {
            return (d.type & 0xF) == MB_YESNOCANCEL && !d.text.startsWith("Do you want to save") ? IDNO : 0;
        };
        OutputRecorder output;
        frame->Router().Route(32945);
        settle(50);
        user.onBox = {};
        const QStringList lines = output.all();
        const std::string said = lines.join('\n').toStdString();
        EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "nothing written through a link";
        if (row.kind == InTheWay::AFolderOfTheUsers) {
            EXPECT_TRUE(lines.contains("SUCCESS:Save succeed")) << said;
            EXPECT_EQ(readFile(kept + '/' + kPicture), bmpBytes(kRed));
            EXPECT_EQ(readFile(kept + "/notes.txt"), "my notes\n");
            EXPECT_EQ(readFile(saved + '/' + kPicture), editors);
            EXPECT_FALSE(openProject().m_bModified);
        } else {
            const int reason = row.kind == InTheWay::AFile ? fw::kReasonNotAFolder : fw::kReasonSymbolicLink;
            EXPECT_FALSE(lines.contains("SUCCESS:Save succeed")) << said;
            EXPECT_TRUE(lines.contains(SaveFailedLine(blocking, reason))) << said;
            EXPECT_TRUE(lines.contains(GetProjectText(ProjectText::KeptFolderInTheWay, kept, blocking)))
                << said;
            EXPECT_EQ(readFile(saved + '/' + kPicture), bmpBytes(kRed)) << "the saved folder as it was";
            EXPECT_FALSE(QFileInfo::exists(saved + "/Resource/Pages/PG0001"));
            EXPECT_TRUE(openProject().m_bModified);
            if (row.kind == InTheWay::AFile)
                EXPECT_EQ(readFile(kept), "my notes\n");
        }
        frame->CloseProjectNoSave();
    }
}

} // namespace edits_made_outside_test

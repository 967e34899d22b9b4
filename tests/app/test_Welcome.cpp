#include "ScriptedUser.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace welcome_test {

using testsupport::readFile;
using testsupport::writeFile;

namespace {

constexpr int kRecords = 20;
constexpr int kUnits = 536;

// "History.log" from its layout: 20 records of 536 UTF-16LE code units, a
// path zero-ended and zero-padded; an empty text is an empty record.
QByteArray historyFile(const QStringList& records)
{
    QByteArray bytes;
    for (int r = 0; r < kRecords; ++r) {
        QByteArray record(kUnits * 2, '\0');
        const QString text = records.value(r);
        for (int i = 0; i < text.size(); ++i) {
            record[2 * i] = static_cast<char>(text[i].unicode() & 0xFF);
            record[2 * i + 1] = static_cast<char>(text[i].unicode() >> 8);
        }
        bytes += record;
    }
    return bytes;
}

// The records of a history file, read the same way.
QStringList recordsOf(const QByteArray& bytes)
{
    QStringList records;
    for (int r = 0; r < kRecords && (r + 1) * kUnits * 2 <= bytes.size(); ++r) {
        QString text;
        for (int i = 0; i < kUnits; ++i) {
            const int at = (r * kUnits + i) * 2;
            const char16_t u = static_cast<char16_t>(static_cast<uchar>(bytes[at]) | static_cast<uchar>(bytes[at + 1]) << 8);
            if (u == 0)
                break;
            text += QChar(u);
        }
        records << text;
    }
    return records;
}

// Twenty project files that exist.
QStringList projects(const QString& folder, int count, const QString& stem = "p")
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << folder + QString("%1%2.vz9").arg(stem).arg(i);
        writeFile(paths.last(), "x");
    }
    return paths;
}

QStringList listTexts(CWelcome& welcome)
{
    QStringList texts;
    for (int i = 0; i < welcome.HistoryList()->count(); ++i)
        texts << welcome.HistoryList()->item(i)->text();
    return texts;
}

} // namespace

TEST(Welcome, AddingMovesThePathToTheFrontAndTheOldestDropsOut)
{
    CommandsFixture f;
    const QStringList p = projects(f.work, 21);
    QStringList stored = p.mid(0, 20);
    stored[3] = QString(); // an empty record keeps its place
    writeFile(CWelcome::HistoryFilePath(), historyFile(stored));

    CWelcome().AddToHistory(p[7]);
    QStringList expected = QStringList{p[7]} + stored.mid(0, 7) + stored.mid(8);
    EXPECT_EQ(recordsOf(readFile(CWelcome::HistoryFilePath())), expected);

    // A 21st path: the last record falls out.
    CWelcome().AddToHistory(p[20]);
    expected = QStringList{p[20]} + expected.mid(0, 19);
    EXPECT_EQ(recordsOf(readFile(CWelcome::HistoryFilePath())), expected);
    EXPECT_FALSE(expected.contains(p[19]));

    // The same path in other letters is another path; a path whose file is
    // gone is not recorded.
    const QString upper = f.work + "P0.vz9";
    writeFile(upper, "x");
    CWelcome().AddToHistory(upper);
    CWelcome().AddToHistory(f.work + "gone.vz9");
    const QStringList now = recordsOf(readFile(CWelcome::HistoryFilePath()));
    EXPECT_EQ(now[0], upper);
    EXPECT_TRUE(now.contains(p[0]));
    EXPECT_EQ(readFile(CWelcome::HistoryFilePath()).size(), 21440);
}

// A file shorter than the 20 records is ignored (and replaced whole by the
// next addition); a longer one is read up to its 20 records.
TEST(Welcome, AHistoryFileOfTheWrongSizeIsIgnored)
{
    CommandsFixture f;
    const QStringList p = projects(f.work, 2);
    struct Case {
        int size;
        QStringList shown;
    };
    const Case cases[] = {
        {0, {"None"}},
        {21439, {"None"}},
        {21440, {p[0]}},
        {21441, {p[0]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        QByteArray bytes = historyFile({p[0]});
        bytes.resize(c.size, '\0');
        writeFile(CWelcome::HistoryFilePath(), bytes);
        CWelcome welcome;
        welcome.OnInitDialog();
        EXPECT_EQ(listTexts(welcome), c.shown);
        EXPECT_EQ(welcome.HistoryList()->currentRow(), 0);
    }
    QByteArray shortFile = historyFile({p[0]});
    shortFile.chop(1);
    writeFile(CWelcome::HistoryFilePath(), shortFile);
    CWelcome().AddToHistory(p[1]);
    const QByteArray written = readFile(CWelcome::HistoryFilePath());
    EXPECT_EQ(written.size(), 21440);
    EXPECT_EQ(recordsOf(written), (QStringList{p[1]} + QStringList(19, QString())));
}

// A record holds at most 535 units and its terminating zero: one of 536
// units without a zero, which the program never writes, is read as its
// first 535, in the list and when the history is written again.
TEST(Welcome, ARecordWithoutItsTerminatorIsReadAsItsFirst535Units)
{
    CommandsFixture f;
    const QStringList p = projects(f.work, 1);
    const struct {
        const char* what;
        QString record; // the 536 units of record 1 (fewer: zero-filled)
        QString read;
    } cases[] = {
        {"536 units", QString(536, 'a'), QString(535, 'a')},
        {"536 wide units", QString(536, QChar(0x4E2D)), QString(535, QChar(0x4E2D))},
        {"535 units and a zero", QString(535, 'b'), QString(535, 'b')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(CWelcome::HistoryFilePath(), historyFile({QString(), c.record}));
        CWelcome welcome;
        welcome.OnInitDialog();
        EXPECT_EQ(welcome.RecordText(1), c.read);
        EXPECT_EQ(listTexts(welcome), QStringList{c.read});
        CWelcome().AddToHistory(p[0]);
        const QByteArray written = readFile(CWelcome::HistoryFilePath());
        EXPECT_EQ(recordsOf(written).mid(0, 3), (QStringList{p[0], QString(), c.read}));
        EXPECT_EQ(written.mid((2 * kUnits + 535) * 2, 2), QByteArray(2, '\0')) << "written with its terminator";
    }
}

// Opening an entry whose project was removed says so, takes it off the
// list and leaves an empty record in its place; the page stays open. The
// "None" entry of an empty history opens nothing.
TEST(Welcome, ARemovedProjectIsReportedAndDropped)
{
    CommandsFixture f;
    ScriptedUser user;
    const QStringList p = projects(f.work, 3);
    writeFile(CWelcome::HistoryFilePath(), historyFile(p));
    QFile::remove(p[1]);

    CWelcome welcome;
    welcome.OnInitDialog();
    EXPECT_EQ(welcome.windowTitle(), "Welcome");
    EXPECT_EQ(welcome.OpenButton()->text(), "Open");
    welcome.HistoryList()->setCurrentRow(1);
    welcome.OnOpen();
    EXPECT_EQ(user.log, std::vector<QString>{"box:File does not exist!"});
    EXPECT_EQ(listTexts(welcome), (QStringList{p[0], p[2]}));
    EXPECT_EQ(recordsOf(readFile(CWelcome::HistoryFilePath())).mid(0, 3), (QStringList{p[0], QString(), p[2]}));
    EXPECT_EQ(welcome.result(), 0) << "still open";
    EXPECT_TRUE(theApp.m_strProjectPath.isEmpty());

    // An entry that exists is handed on, by Enter in the list.
    welcome.HistoryList()->setCurrentRow(1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(welcome.HistoryList(), &enter);
    EXPECT_EQ(theApp.m_strProjectPath, p[2]);
    EXPECT_EQ(welcome.result(), QDialog::Rejected);

    QFile::remove(CWelcome::HistoryFilePath());
    CWelcome empty;
    empty.OnInitDialog();
    EXPECT_EQ(listTexts(empty), QStringList{"None"});
    user.log.clear();
    theApp.m_strProjectPath.clear();
    empty.OnOpen();
    EXPECT_TRUE(user.log.empty());
    EXPECT_TRUE(theApp.m_strProjectPath.isEmpty());
}

// The two big buttons close the page and ask the main window for New
// Project and Open Project.
TEST(Welcome, TheButtonsReachTheMainWindow)
{
    CommandsFixture f;
    ScriptedUser user;
    user.acceptNewProject = false;
    auto frame = f.openFrame();
    user.onWelcome = [](CWelcome& welcome) {
        welcome.NewProjectButton()->click();
        return welcome.result();
    };
    frame->Router().Route(33192);
    QCoreApplication::processEvents();
    EXPECT_EQ(user.log, (std::vector<QString>{"welcome", "new"}));
    user.log.clear();
    user.onWelcome = [](CWelcome& welcome) {
        welcome.OpenProjectButton()->click();
        return welcome.result();
    };
    frame->Router().Route(33192);
    QCoreApplication::processEvents();
    EXPECT_EQ(user.log, (std::vector<QString>{"welcome", "open"}));
}

// A new project saved when it is first closed is in the history from then
// on, whichever command closed it; the welcome page that Close shows lists
// it at once.
TEST(Welcome, ANewProjectSavedOnItsFirstCloseIsInTheHistory)
{
    const struct {
        const char* what;
        std::function<void(CMainFrame&)> close;
    } cases[] = {
        {"Close Project", [](CMainFrame& frame) { frame.Router().Route(33191); }},
        {"Open Project", [](CMainFrame& frame) { frame.Router().Route(32792); }},
        {"closing the window", [](CMainFrame& frame) { EXPECT_TRUE(frame.OnClose()); }},
    };
    CommandsFixture f;
    ScriptedUser user;
    user.saveAnswer = IDYES;
    auto frame = f.openFrame();
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(CWelcome::HistoryFilePath());
        user.newProjectLocation = f.work + QString::number(run++);
        frame->Router().Route(32791);
        ASSERT_TRUE(openProject().m_bLoaded);
        ASSERT_TRUE(openProject().m_bModified) << "a new project is not saved yet";
        const QString projectFile = user.newProjectLocation + "/Demo/Demo.vz9";
        QStringList shown;
        user.onWelcome = [&](CWelcome& welcome) {
            welcome.OnInitDialog();
            shown = listTexts(welcome);
            return IDCANCEL;
        };
        user.log.clear();
        c.close(*frame);
        EXPECT_EQ(user.count("prompt"), 1);
        EXPECT_FALSE(openProject().m_bLoaded);
        ASSERT_TRUE(QFileInfo::exists(projectFile));
        if (user.count("welcome")) {
            EXPECT_EQ(shown, QStringList{projectFile});
        }
        CWelcome later;
        later.OnInitDialog();
        EXPECT_EQ(listTexts(later), QStringList{projectFile});
    }
    user.onWelcome = {};
}

} // namespace welcome_test

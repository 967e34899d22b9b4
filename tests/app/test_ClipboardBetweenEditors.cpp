// Elements copied in one running editor and pasted in another, on one real
// X server (Xvfb): the block travels through the system clipboard, the
// pasted page is saved and reads back with the pasted elements.
#include "MainWindowTesting.h"

#include "canvas/CClipboardTransfer.h"
#include "canvas/PageFile.h"
#include "canvas/view/CorvaneDoc.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace clipboard_between_editors_test {

using testsupport::haveProgram;
using testsupport::haveXServer;
using testsupport::run;
using testsupport::waitForFile;

namespace {

CWorkArea* newProjectPage(CMainFrame& frame, ScriptedUser& user, const QString& work)
{
    user.newProjectLocation = work;
    frame.Router().Route(32791);
    settle(100);
    return openProject().m_bLoaded ? openProject().g_CurrentWorkArea : nullptr;
}

// An editor shown with a new project: its first page, or null.
struct Editor {
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    CWorkArea* area = nullptr;
    Editor()
    {
        frame->show();
        area = newProjectPage(*frame, user, f.work);
    }
};

// One side of the exchange, in its own process; `meeting` is the folder
// both see.
void copySide(const QString& meeting)
{
    Editor editor;
    CMainFrame* frame = editor.frame.get();
    CWorkArea* area = editor.area;
    ASSERT_NE(area, nullptr);
    for (int i = 0; i < 3; ++i) {
        CPageElement* e = area->m_elementTable.CreateElement(i == 1 ? kTypeNumberVariable : kTypeTouchKey, 20 + 80 * i,
                                                             30, 90 + 80 * i, 70, area);
        ASSERT_NE(e, nullptr);
    }
    area->SelectAll();
    ASSERT_EQ(area->m_elementTable.GetSelectedCount(), 3);
    frame->Router().Route(33051);
    settle(200);
    testsupport::writeFile(meeting + "/copied", "1");
    // The clipboard's owner answers the other editor until it is done.
    const bool done = waitForFile(meeting + "/pasted", 60000);
    frame->CloseProjectNoSave();
    ASSERT_TRUE(done);
}

void pasteSide(const QString& meeting)
{
    ASSERT_TRUE(waitForFile(meeting + "/copied", 60000));
    Editor editor;
    CMainFrame* frame = editor.frame.get();
    CWorkArea* area = editor.area;
    ASSERT_NE(area, nullptr);
    QElapsedTimer t;
    t.start();
    while (!CClipboardTransfer::HasElements() && t.elapsed() < 20000)
        settle(100);
    ASSERT_TRUE(CClipboardTransfer::HasElements());
    frame->Router().Route(33052);
    EXPECT_EQ(area->m_elementTable.CountElements(0), 3);
    EXPECT_EQ(area->m_elementTable.CountElements(kTypeNumberVariable), 1);
    // Saved with the project, read back from the page file.
    openProject().m_bModified = 1;
    frame->Router().Route(32945);
    CWorkArea reread;
    ASSERT_TRUE(LoadPageFile(openProject().GetPagesDir() + "PG0000", openProject().m_config.m_nProjectVersion, reread));
    EXPECT_EQ(reread.m_elementTable.CountElements(0), 3);
    EXPECT_EQ(reread.m_elementTable.GetElementList().at(1)->m_rect, CRect(100, 30, 170, 70));
    testsupport::writeFile(meeting + "/pasted", "1");
    frame->CloseProjectNoSave();
}

} // namespace

TEST(ClipboardBetweenEditors, CopyInOnePasteInTheOther)
{
    const QByteArray role = qgetenv("VELQUIN_CLIP_ROLE");
    const QString meeting = QString::fromLocal8Bit(qgetenv("VELQUIN_CLIP_MEETING"));
    if (role == "copy")
        return copySide(meeting);
    if (role == "paste")
        return pasteSide(meeting);
    if (!haveXServer())
        GTEST_SKIP() << "Xvfb is not installed";
    testsupport::TempFolder folder;
    const QString script = QStringLiteral(
        "export QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 VELQUIN_CLIP_MEETING=\"$2\"\n"
        "filter=--gtest_filter=ClipboardBetweenEditors.CopyInOnePasteInTheOther\n"
        "VELQUIN_CLIP_ROLE=copy \"$1\" $filter > \"$2/copy.log\" 2>&1 & pid=$!\n"
        "VELQUIN_CLIP_ROLE=paste \"$1\" $filter > \"$2/paste.log\" 2>&1; p=$?\n"
        "wait $pid; c=$?\n"
        "cat \"$2/copy.log\" \"$2/paste.log\"\n"
        "[ $p -eq 0 ] && [ $c -eq 0 ]\n");
    const auto r = testsupport::runOnOwnXServer(
        "1280x900x24", "sh", {"-c", script, "sh", QCoreApplication::applicationFilePath(), folder.path()}, 170000);
    EXPECT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
    EXPECT_TRUE(QFileInfo::exists(folder.path() + "/pasted")) << r.out.constData();
}

} // namespace clipboard_between_editors_test

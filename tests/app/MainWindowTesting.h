#pragma once
// What the main-window tests share: letting queued work run, closing the
// test's project when the test ends, synthetic mouse input, and running a
// test again inside its own X server (Xvfb).
#include "ScriptedUser.h"

#include "canvas/PageFile.h"
#include "canvas/view/CorvaneView.h"
#include "fw/sys/ProgramFolder.h"
#include "fw/ui/PropertyGrid.h"
#include "page/CPageElement.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "tree/CFileView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <functional>

// Runs queued events for at least `ms` milliseconds (once when 0). On a
// real X server it then waits until the server has answered all that was
// asked of it so far and runs the events that came with the answer (a
// window mapped and exposed), however long a busy machine kept the server.
inline void settle(int ms = 0)
{
    QElapsedTimer t;
    t.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (t.elapsed() < ms);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QGuiApplication::sync();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Runs queued events until `done` holds or `ms` milliseconds have passed;
// whether it holds. For what follows from work the window does in its own
// time (the menus' states, a window shown), however loaded the machine.
inline bool settleUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() >= ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// For the test's life, F7 as a test runs it: with the program's own font
// files, asking nothing, and opening no folder and making no disk image.
struct QuietCompile {
    QuietCompile()
    {
        fw::SetProgramFolder(QCoreApplication::applicationDirPath() + "/../bin/");
        EditorStateData& settings = theApp.m_editorState;
        settings.m_bSaveBeforeCompile = 0;
        settings.m_bOpenOutputFolder = 0;
        settings.m_bOutputImageFile = 0;
    }
    ~QuietCompile() { fw::SetProgramFolder(QString()); }
};

// Closes the test's project when the test ends, so the next test in the
// same process starts without one.
struct ProjectCloser {
    CMainFrame& frame;
    ~ProjectCloser()
    {
        if (openProject().m_bLoaded)
            frame.CloseProjectNoSave();
    }
};

// A new project made through New Project in `location`, with the first
// page it opens closed again and that window gone, so that the test can
// write its own page file. False when no project was made.
inline bool newProjectWithoutOpenPages(CMainFrame& frame, ScriptedUser& user, const QString& location,
                                       int settleMs = 0)
{
    user.newProjectLocation = location;
    frame.Router().Route(32791);
    if (!openProject().m_bLoaded)
        return false;
    openProject().ClosePageDocuments();
    settle(settleMs);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

// The page view of the active page window, or null.
inline CorvaneView* activeView(CMainFrame& frame)
{
    QMdiSubWindow* sub = frame.m_wndMdiArea->activeSubWindow();
    return sub ? dynamic_cast<CorvaneView*>(sub->widget()) : nullptr;
}

// The main window shown at the size the window tests give it, with a new
// project made in `location` whose first page is closed again.
inline bool showWithNewProject(CMainFrame& frame, ScriptedUser& user, const QString& location)
{
    frame.resize(1200, 820);
    frame.show();
    settle(300);
    return newProjectWithoutOpenPages(frame, user, location, 100);
}

// The project's page PG0000 written with the page given and opened in its
// window from the resource tree; the window's page view, or null.
inline CorvaneView* openStoredPage(CMainFrame& frame, CWorkArea& stored)
{
    CProjectManager& p = openProject();
    if (!StorePageFile(p.GetPagesDir() + "PG0000", p.m_config.m_nProjectVersion, stored))
        return nullptr;
    frame.m_wndFileView->OnDoubleClick(frame.m_wndFileView->Root(NODE_PAGES_ROOT)->child(0));
    settle(300);
    return activeView(frame);
}

// The cell at a position of a grid: the top-level index, then the index
// within each sub-group; null when there is none.
inline fw::CMFCPropertyGridProperty* cellAt(const fw::CMFCPropertyGridCtrl* grid, std::initializer_list<int> path)
{
    fw::CMFCPropertyGridProperty* p = nullptr;
    for (int i : path)
        if (!(p = p ? p->GetSubItem(i) : grid->GetProperty(i)))
            break;
    return p;
}

// The mark the properties pane gives `element` for its picture (1 once the
// picture is found, the element's key colour taken from it), in a grid of
// the Style cells the pane fills.
inline int elementImageMark(CMainFrame& frame, CPageElement& element)
{
    fw::CMFCPropertyGridCtrl grid;
    auto* style = new fw::CMFCPropertyGridProperty(QStringLiteral("Style"));
    style->AddSubItem(new fw::CMFCPropertyGridProperty(QStringLiteral("Transparent"), QStringLiteral("False")));
    style->AddSubItem(new CMyPropertyGridColorProperty(QStringLiteral("Transparent Color"), 0));
    grid.AddProperty(style);
    return frame.m_wndProperties->CheckElementImageMark(&element, &grid);
}

inline void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// A left click: press and release at one point.
inline void click(QWidget* w, QPoint at)
{
    sendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Runs this test program again on an X server of its own (Xvfb, a display
// no other server takes) with the xcb platform and VELQUIN_ON_XVFB set, for
// the one test named like "Suite.Test"; with `environment`
// ("QT_SCALE_FACTOR=2") set too.
inline testsupport::ProcessResult rerunOnXvfb(const QString& test, const QString& environment = QString())
{
    const QString script = QStringLiteral(
                               "export QT_QPA_PLATFORM=xcb VELQUIN_ON_XVFB=1 ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 %2\n"
                               "exec \"$1\" --gtest_filter=%1\n")
                               .arg(test, environment);
    return testsupport::runOnOwnXServer("1280x900x24", "sh",
                                        {"-c", script, "sh", QCoreApplication::applicationFilePath()}, 200000);
}

// Runs the named test again on its own X server (as rerunOnXvfb), with a
// folder of pictures of its own (VELQUIN_PICTURES), checks each picture it
// keeps there and puts them into the test program's "screenshots/" folder.
inline void rerunWithPictures(const QString& test, const QStringList& pictures,
                              const QString& environment = QString())
{
    const testsupport::TempFolder folder;
    const auto r = rerunOnXvfb(test, QStringLiteral("VELQUIN_PICTURES='%1' %2").arg(folder.path(), environment));
    ASSERT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
    for (const QString& name : pictures) {
        EXPECT_GT(QFileInfo(folder.file(name)).size(), 0) << name.toStdString();
        EXPECT_TRUE(testsupport::keepPicture(folder.file(name), name)) << name.toStdString();
    }
}

// The rest of the test runs on a real X server: outside one, the test runs
// itself again on its own X server and checks the pictures it keeps
// (rerunWithPictures), or is skipped where there is no Xvfb.
#define RUN_ON_REAL_X_SERVER(test, ...)                                                                                \
    do {                                                                                                               \
        if (qgetenv("VELQUIN_ON_XVFB").isEmpty()) {                                                                    \
            if (!testsupport::haveXServer())                                                                           \
                GTEST_SKIP() << "Xvfb is not installed";                                                               \
            rerunWithPictures(test, __VA_ARGS__);                                                                      \
            return;                                                                                                    \
        }                                                                                                              \
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");                                                             \
    } while (false)

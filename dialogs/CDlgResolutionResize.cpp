/*
 * Runs a dialog that copies the open project to another screen size on a worker thread. OnResize
 * checks the name and target folder, takes a plan of the project on the GUI thread and hands it to
 * the worker, which posts progress and then the result back to the application's event queue. Two
 * atomic flags steer the run: m_bConverting stays true until the run is cancelled or its result
 * shown, and m_bWorkerRunning stays true until the worker has posted that result. The thread uses
 * members of the dialog, so the destructor stops it and waits for it.
 */
#include "dialogs/CDlgResolutionResize.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "fw/ui/DialogHook.h"
#include "project/ProjectTexts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Entry numbers in the dialog text table.
constexpr int kTextSuccessful = 23;
constexpr int kTextFailed = 24;
constexpr int kTextBeingConverted = 223;

CProjectManager& project() { return theApp.m_projectManager; }

// The 40 x 40 marks of a finished conversion: a tick or a cross.
QPixmap resultMark(bool success)
{
    QPixmap mark(40, 40);
    // A new pixmap has undefined content, so it is cleared before the disc is drawn.
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(success ? QColor(40, 170, 70) : QColor(210, 50, 40));
    painter.drawEllipse(2, 2, 36, 36);
    painter.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (success) {
        painter.drawPolyline(QPolygonF({QPointF(11, 21), QPointF(18, 28), QPointF(30, 13)}));
    } else {
        painter.drawLine(QPointF(13, 13), QPointF(27, 27));
        painter.drawLine(QPointF(27, 13), QPointF(13, 27));
    }
    return mark;
}

} // namespace

// The size list is filled in this order and its index is used directly as the row here, so rows
// and list entries must stay in step. Rows come in pairs: an unrotated size, then its 90 degree
// form with width and height exchanged. For 480x480 both rows have the same numbers and only the
// rotation tells them apart.
const CDlgResolutionResize::ScreenSize CDlgResolutionResize::kScreenSizes[kScreenSizeCount] = {
    {"320x160", 320, 160, 0},    {"160x320", 160, 320, 90},   {"320x240", 320, 240, 0},
    {"240x320", 240, 320, 90},   {"320x480", 320, 480, 0},    {"480x320", 480, 320, 90},
    {"376x960", 376, 960, 0},    {"960x376", 960, 376, 90},   {"480x272", 480, 272, 0},
    {"272x480", 272, 480, 90},   {"480x480", 480, 480, 0},    {"480x480_90", 480, 480, 90},
    {"640x480", 640, 480, 0},    {"480x640", 480, 640, 90},   {"800x480", 800, 480, 0},
    {"480x800", 480, 800, 90},   {"800x600", 800, 600, 0},    {"600x800", 600, 800, 90},
    {"1024x600", 1024, 600, 0},  {"600x1024", 600, 1024, 90}, {"1024x768", 1024, 768, 0},
    {"768x1024", 768, 1024, 90}, {"1366x480", 1366, 480, 0},  {"480x1366", 480, 1366, 90},
};

CDlgResolutionResize::CDlgResolutionResize(QWidget* parent)
    : QDialog(parent),
      m_cbSize(new QComboBox(this)),
      m_wndName(new QLineEdit(this)),
      m_wndOutput(new QLineEdit(this)),
      m_wndBrowse(new QPushButton(QStringLiteral("..."), this)),
      m_wndResize(new QPushButton(QStringLiteral("Resize"), this)),
      m_wndProgress(new QProgressBar(this)),
      m_wndMark(new QLabel(this)),
      m_wndResult(new QLabel(this))
{
    setObjectName(QStringLiteral("ResolutionResize482"));
    setWindowTitle(QStringLiteral("Project Resolution Resize"));

    auto* projectGroup = new QGroupBox(QStringLiteral("Project"), this);
    auto* grid = new QGridLayout(projectGroup);
    grid->addWidget(new QLabel(QStringLiteral("Screen Resolution:"), this), 0, 0);
    grid->addWidget(m_cbSize, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Pixel"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Project Name:"), this), 1, 0);
    grid->addWidget(m_wndName, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Output Path:"), this), 2, 0);
    grid->addWidget(m_wndOutput, 2, 1);
    grid->addWidget(m_wndBrowse, 2, 2);

    auto* resizeGroup = new QGroupBox(QStringLiteral("Resize"), this);
    auto* row = new QHBoxLayout(resizeGroup);
    auto* result = new QVBoxLayout;
    result->addWidget(m_wndMark, 0, Qt::AlignHCenter);
    result->addWidget(m_wndResult, 0, Qt::AlignHCenter);
    row->addStretch(1);
    row->addLayout(result);
    row->addWidget(m_wndResize);

    // The gradient bar of the original: grey track, green bar, the
    // percentage written inside.
    m_wndProgress->setObjectName(QStringLiteral("Progress4096"));
    m_wndProgress->setRange(0, 100);
    m_wndProgress->setValue(0);
    m_wndProgress->setFormat(QStringLiteral("%p%"));
    m_wndProgress->setTextVisible(true);
    m_wndProgress->setAlignment(Qt::AlignCenter);
    m_wndProgress->setMinimumSize(424, 36);
    m_wndProgress->setStyleSheet(QStringLiteral(
        "QProgressBar { background-color: rgb(210, 210, 210); border: 1px solid rgb(160, 160, 160); }"
        "QProgressBar::chunk { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(170, 255, 170),"
        " stop:1 rgb(120, 255, 120)); }"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(projectGroup);
    layout->addWidget(resizeGroup);
    layout->addWidget(m_wndProgress);

    for (const ScreenSize& s : kScreenSizes)
        m_cbSize->addItem(QString::fromUtf8(s.text));
    // Row 2 is 320x240 and has to agree with the "@320x240" suffix of the first name set below.
    m_cbSize->setCurrentIndex(2);
    m_wndResize->setDefault(true);

    // The activated signal comes only from a choice by the user, so selecting a row in code does
    // not overwrite the name.
    connect(m_cbSize, &QComboBox::activated, this, [this](int index) { OnSelChangeSize(index); });
    connect(m_wndBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_wndResize, &QPushButton::clicked, this, [this] { OnResize(); });

    m_strNewName = project().m_strProjectName + QStringLiteral("@320x240");
    m_strOutputPath = project().m_strLocation;
    exchangeToControls();
}

// Clearing the flag asks the worker to stop. The wait must end before the members go, because the
// thread still reads m_bConverting and writes m_bWorkerRunning; destroying a joinable std::thread
// would also terminate the program.
CDlgResolutionResize::~CDlgResolutionResize()
{
    m_bConverting = false;
    WaitForResult();
    if (m_worker.joinable())
        m_worker.join();
}

void CDlgResolutionResize::exchangeFromControls()
{
    m_strNewName = m_wndName->text();
    m_strOutputPath = m_wndOutput->text();
}

void CDlgResolutionResize::exchangeToControls()
{
    m_wndName->setText(m_strNewName);
    m_wndOutput->setText(m_strOutputPath);
}

// Takes the size from the table and rebuilds the name from it: row 3 on a project "demo" gives
// 240, 320, rotation 90 and "demo@240x320". A name typed before is replaced; a typed output path
// survives because the controls are read first. An index outside the table changes nothing.
void CDlgResolutionResize::OnSelChangeSize(int index)
{
    if (index < 0 || index >= kScreenSizeCount)
        return;
    exchangeFromControls();
    const ScreenSize& s = kScreenSizes[index];
    m_nNewWidth = s.width;
    m_nNewHeight = s.height;
    m_nNewRotation = s.rotation;
    m_strNewName = project().m_strProjectName + QStringLiteral("@%1x%2").arg(s.width).arg(s.height);
    exchangeToControls();
}

void CDlgResolutionResize::OnBrowse()
{
    // Reads the fields first, as the write-back below would otherwise discard a name typed since
    // the last exchange.
    exchangeFromControls();
    const QString folder = fw::BrowseForFolder(this, QStringLiteral("Select"), m_strOutputPath);
    // An empty folder keeps the old path. Otherwise the path ends in exactly one added slash if it
    // had none: "/work" becomes "/work/", while "/" stays.
    if (!folder.isEmpty())
        m_strOutputPath = folder.endsWith(u'/') ? folder : folder + u'/';
    exchangeToControls();
}

// The Resize button itself is never disabled, since during a run it serves as Cancel.
void CDlgResolutionResize::EnableInputs(bool enable)
{
    m_cbSize->setEnabled(enable);
    m_wndName->setEnabled(enable);
    m_wndOutput->setEnabled(enable);
    m_wndBrowse->setEnabled(enable);
    m_wndResize->setText(enable ? QStringLiteral("Resize") : QStringLiteral("Cancel"));
}

// Starts a conversion, or cancels the one running. Each check that fails returns before any flag,
// member of the plan or thread is touched, so the dialog stays ready for another try.
void CDlgResolutionResize::OnResize()
{
    if (m_bConverting.load()) {
        // Cancel: the worker stops at its next check and shows the result.
        m_bConverting = false;
        EnableInputs(true);
        return;
    }
    if (m_bWorkerRunning.load())
        return; // a cancelled worker has not shown its result yet
    exchangeFromControls();
    // The checks and the target folder use the trimmed name, while the field keeps what was typed.
    const QString name = m_strNewName.trimmed();
    if (const QString problem = CResolutionConverter::NewNameProblem(name); !problem.isEmpty()) {
        fw::MessageBox(this, problem, QString(), MB_OK);
        return;
    }
    // The project it makes is opened like any other: every name made from
    // its name must fit the file system's limit there.
    if (const QString tooLong = CProjectManager::ProjectNameTooLongText(m_strOutputPath, name); !tooLong.isEmpty()) {
        fw::MessageBox(this, tooLong, QString(), MB_OK);
        return;
    }
    m_strTargetDir = ResolutionTargetDir(m_strOutputPath, name);
    // exists() follows links and is false for a dangling one, so the link itself is tested too.
    // cleanPath drops a trailing slash, which would make the test look past the link.
    if (QFileInfo::exists(m_strTargetDir) || QFileInfo(QDir::cleanPath(m_strTargetDir)).isSymLink()) {
        fw::MessageBox(this, FillTextMarkers(theApp.m_Multilingual.Dialog(DialogText::PathExists), {m_strTargetDir}),
                       QString(), MB_OK);
        return;
    }
    m_wndProgress->setValue(0);
    m_wndMark->clear();
    m_wndResult->clear();
    m_strError.clear();

    // Everything the worker needs of the open project is taken here, on
    // this thread; the worker reads only files.
    ResolutionConversionPlan plan =
        PlanResolutionConversion(project(), m_strOutputPath, name, m_nNewWidth, m_nNewHeight, m_nNewRotation);
    plan.threads = m_nThreads;
    // These are copied out now because the plan is moved into the thread below; showResult needs
    // the script list later.
    m_notCarried = plan.luaScripts;
    m_nOldWidth = plan.oldWidth;
    m_nOldHeight = plan.oldHeight;
    m_fScaleX = plan.scaleX;
    m_fScaleY = plan.scaleY;
    // A finished thread stays joinable until joined, and assigning a new thread over it would
    // terminate the program.
    if (m_worker.joinable())
        m_worker.join();
    // Both flags are set before the thread starts. Set afterwards, m_bWorkerRunning could
    // overwrite the false of a worker that had already finished, and every later wait would hang.
    m_bConverting = true;
    m_bWorkerRunning = true;
    EnableInputs(false);
    QPointer<CDlgResolutionResize> self(this);
    m_worker = std::thread([this, self, plan = std::move(plan)]() mutable {
        CResolutionConverter converter(std::move(plan));
        const bool ok = converter.Run(m_bConverting, [self](int percent) {
            QMetaObject::invokeMethod(
                qApp,
                [self, percent] {
                    // Runs on the GUI thread, perhaps after the dialog is gone; the QPointer is
                    // null then and the update is dropped.
                    if (self)
                        self->m_wndProgress->setValue(percent);
                },
                Qt::QueuedConnection);
        });
        const QString error = converter.Error();
        QMetaObject::invokeMethod(
            qApp,
            [self, ok, error] {
                if (self)
                    self->showResult(ok, error);
            },
            Qt::QueuedConnection);
        // Cleared only after the result is posted, so whoever sees false can rely on the result
        // being in the event queue.
        m_bWorkerRunning = false;
    });
}

// Runs on the GUI thread from the event the worker posted, also after a cancel. It logs a
// failure's text or the scripts left behind, then gives the inputs back and ends the converting
// state.
void CDlgResolutionResize::showResult(bool success, const QString& error)
{
    m_strError = error;
    m_wndMark->setPixmap(resultMark(success));
    m_wndResult->setText(theApp.m_Multilingual.Dialog(success ? kTextSuccessful : kTextFailed));
    if (!success && !error.isEmpty())
        theApp.PrintOutput(FillTextMarkers(theApp.m_Multilingual.Output(OutputText::ErrorLine), {error}));
    // The new project has the module model's Lua support and compiles
    // without the scripts: the line says they stayed behind.
    if (success && !m_notCarried.isEmpty())
        theApp.PrintOutput(OutputTextOf(OutputText::LuaScriptsNotCarried,
                                        {QDir::cleanPath(m_strTargetDir), m_notCarried.join(QStringLiteral(", "))}));
    EnableInputs(true);
    m_bConverting = false;
}

void CDlgResolutionResize::WaitForResult()
{
    // Events are handled while waiting, so the window keeps painting and posted progress is shown.
    // The short sleep keeps the loop from using a whole processor core.
    while (m_bWorkerRunning.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    if (m_worker.joinable())
        m_worker.join();
    // The result posted by the worker.
    QCoreApplication::processEvents();
}

// Returns true, after telling the user, while a conversion runs; the caller must then leave the
// dialog open.
bool CDlgResolutionResize::refuseWhileConverting()
{
    if (!m_bConverting.load())
        return false;
    fw::MessageBox(this, theApp.m_Multilingual.Dialog(kTextBeingConverted), QString(), MB_OK);
    return true;
}

void CDlgResolutionResize::closeEvent(QCloseEvent* event)
{
    // After Cancel the flag is already false, so the dialog may close while the worker is still
    // stopping; the destructor does the waiting.
    if (m_bConverting.load()) {
        fw::MessageBox(this, QStringLiteral("正在转换中。。。"), QString(), MB_OK);
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CDlgResolutionResize::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Space:
        if (!refuseWhileConverting())
            reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // During a run Enter therefore cancels it, just as the button does, whereas Escape and
        // Space only show the message.
        OnResize();
        return;
    default: QDialog::keyPressEvent(event);
    }
}

/*
 * Builds and runs the main window: menus, tool bars, status bar, docked panes and the area that
 * holds the page windows. LoadFrame sets it up in a fixed order: widgets first, then the commands
 * that capture them, then the texts, the saved layout and the output sink. Commands go through one
 * router, which is given a chain running from the active page to the application. Printed lines
 * reach the output pane through a locked queue shared with the sink. A close that goes ahead saves
 * the layout, and the destructor withdraws what was handed to theApp.
 */
#include "app/CMainFrame.h"

#include "app/CAppCommands.h"
#include "app/CChildFrame.h"
#include "app/CImageViewDockable.h"
#include "app/CMyRibbonStatusBar.h"
#include "app/CMyToolBar.h"
#include "app/COutputWnd.h"
#include "app/MainMenu.h"
#include "build/dialogs/CDlgUsb.h"
#include "canvas/CWorkArea.h"
#include "dialogs/CDlgVPInfo.h"
#include "fw/files/FileFailure.h"
#include "fw/sys/Profile.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/QtTranslations.h"
#include "fw/ui/VisualStyle.h"
#include "project/ProjectTexts.h"
#include "properties/CPropertiesWnd.h"
#include "script/dialogs/CDlgPageEvent.h"
#include "tree/CFileView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QWidgetAction>

#include <mutex>

namespace {

// Set by the constructor and cleared by the destructor, so GetMainFrame() gives null while no main
// window exists.
CMainFrame* g_mainFrame = nullptr;

constexpr UINT kToolBarOrder[] = {129, 185, 186, 408, 497, 499};
constexpr UINT kStatusBarCommand = 59393;
constexpr int kIdleUpdateMs = 250;
// Stored with the saved bar and dock state. Qt refuses a state saved under another number, so
// raising it makes older layouts fall back to the built-in arrangement.
constexpr int kLayoutVersion = 1;

// The main window's own message: take the output lines that are waiting.
constexpr UINT kFlushOutputMessage = WM_USER + 0x7F00;

const QString kLookKey = QStringLiteral("ApplicationLook");
const QString kGeometryKey = QStringLiteral("Workspace/MainFrameGeometry");
const QString kStateKey = QStringLiteral("Workspace/MainFrameState");

// The element filter's entries, by the texts of the toolbar and element
// names area; the position is what the filter's command reads.
constexpr int kFilterTexts[] = {
    ToolbarText::All,           ToolbarText::TouchKey,     ToolbarText::StringVariable, ToolbarText::NumberVariable,
    ToolbarText::ProgressBar,   ToolbarText::BitIcon,      ToolbarText::IndexedIcon,    ToolbarText::DecimalIcon,
    ToolbarText::Graph,         ToolbarText::Bitmap,       ToolbarText::QrCode,         ToolbarText::StaticString,
    ToolbarText::StaticIcon,    ToolbarText::Animation,    ToolbarText::RealTimeClock,  ToolbarText::Timer,
    ToolbarText::VirtualKey,    ToolbarText::DrawPad,      ToolbarText::Tachometer,     ToolbarText::RoundClock,
};

} // namespace

// Output lines on their way to the pane. The sink that theApp calls from
// any thread holds this queue, never the window: a line printed while the
// window goes reaches a handle that no longer answers.
struct CMainFrame::OutputQueue {
    // Guards lines and flushPosted. The window handle and thread are filled in before the sink is
    // installed and are read without the lock.
    std::mutex lock;
    QStringList lines;
    // True from the moment a worker decides to post a flush until flushOutput runs, so a burst of
    // worker lines costs one message instead of one each.
    bool flushPosted = false;
    fw::WindowHandle window = 0;
    QThread* windowThread = nullptr;
};

CMainFrame::CMainFrame() : CMessageTarget(this), m_router(this)
{
    g_mainFrame = this;
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(theApp.m_strProductName);
    setContextMenuPolicy(Qt::NoContextMenu);
    m_bToolChecked[kFilterModeFlag] = 1;
    // Read here because LoadFrame applies the look before it creates the menus and bars.
    theApp.m_nAppLook = static_cast<unsigned>(fw::GetProfileInt(kLookKey, fw::kLookOffice2007Blue));
    CWorkArea::SetPageDialogs(&CDlgPageEvent::Run, &CDlgVPInfo::Run);
}

CMainFrame::~CMainFrame()
{
    destroyScriptEditor();
    if (qApp)
        qApp->removeEventFilter(this);
    // The queue exists once installOutputSink has run; a window whose LoadFrame failed early has
    // no sink to take back.
    if (m_outputQueue)
        theApp.SetOutputSink({});
    // The prompt captures this window, so it must go with it. The link is set just before the
    // prompt is installed, which makes it the test for whether this window is the one that
    // installed it.
    if (theApp.GetMainWindowLink() == this) {
        theApp.SetMainWindowLink(nullptr);
        theApp.m_projectManager.m_busyEntryPrompt = nullptr;
    }
    KillTimer(kZoomTimer);
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
}

CMainFrame* CMainFrame::GetMainFrame() { return g_mainFrame; }

// False means the window is incomplete and the caller must delete it. The steps depend on each
// other: the commands need the bars and panes, the texts need the menus and the filter, and the
// saved layout needs the bars and docks it arranges.
bool CMainFrame::LoadFrame()
{
    m_wndMdiArea = new QMdiArea(this);
    // A page window larger than the area scrolls, as the framework's MDI
    // client did.
    m_wndMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_wndMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_wndMdiArea->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(m_wndMdiArea);
    connect(m_wndMdiArea, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* w) {
        if (auto* frame = dynamic_cast<CChildFrame*>(w))
            frame->OnChildActivate();
    });

    OnApplicationLook(theApp.m_nAppLook);
    createMenuBar();
    if (!createToolBars())
        return false;
    CreateStatusBar();

    // Top rows: standard and layout; touch keys, keyboards and compile;
    // then the element tools.
    addToolBar(Qt::TopToolBarArea, ToolBar(185));
    // insertToolBar puts its second argument in front of the first, so this row reads 186, 185 and
    // the next one 497, 499, 408.
    insertToolBar(ToolBar(185), ToolBar(186));
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, ToolBar(408));
    insertToolBar(ToolBar(408), ToolBar(499));
    insertToolBar(ToolBar(499), ToolBar(497));
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, ToolBar(129));

    if (!CreateElementFilter())
        return false;
    if (!CreateDockingWindows())
        return false;

    addDockWidget(Qt::LeftDockWidgetArea, m_wndFileView);
    addDockWidget(Qt::BottomDockWidgetArea, m_wndOutput);
    addDockWidget(Qt::RightDockWidgetArea, m_wndProperties);
    splitDockWidget(m_wndFileView, m_wndImagePreview, Qt::Vertical);
    m_wndImagePreview->hide();
    resizeDocks({m_wndFileView, m_wndProperties}, {200, 200}, Qt::Horizontal);
    resizeDocks({m_wndOutput}, {100}, Qt::Vertical);

    setWindowIcon(QIcon(QStringLiteral(":/icons/velquin.svg")));

    m_pDlgUsb = new CDlgUsb(nullptr);
    m_pDlgUsb->CreateHidden(this);

    mapCommands();
    // Passed as a function rather than a list, because the chain depends on which page window is
    // active when it is asked for.
    m_router.SetChain([this] { return commandChain(); });
    AppCommands().SetDialogParent(this);

    // Menus and the filter list are created without texts; this call gives them their first ones
    // as well as serving later switches.
    ApplyLanguage(theApp.m_editorState.m_nLanguage);
    SetTimer(kZoomTimer, 100);

    // restoreState finds bars and docks by object name, so it has to follow their creation; it
    // also overrides the default places and sizes set above.
    restoreLayout();
    m_router.UpdateAll();
    m_router.StartIdleUpdates(kIdleUpdateMs);
    theApp.SetMainWindowLink(this);
    // Comes after ApplyLanguage, which empties the output pane; lines printed through the sink
    // from here on are not lost to that first clearing.
    installOutputSink();
    installBusyEntryPrompt();
    qApp->installEventFilter(this);
    return true;
}

// Builds the bar from MainMenuLayout() with empty texts. Each layout entry, separators included,
// adds exactly one action to its menu, because relabelMainMenu later pairs the two by position.
void CMainFrame::createMenuBar()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar59398"));
    for (const MainMenuItem& top : MainMenuLayout()) {
        QMenu* menu = bar->addMenu(QString());
        m_topMenus.push_back(menu);
        m_router.WatchMenu(menu);
        for (const MainMenuItem& item : top.popup) {
            if (item.IsSeparator()) {
                menu->addSeparator();
            } else if (!item.popup.empty()) {
                QMenu* sub = menu->addMenu(QString());
                m_router.WatchMenu(sub);
                for (const MainMenuItem& subItem : item.popup) {
                    QAction* a = sub->addAction(QString());
                    m_router.BindAction(a, subItem.id);
                    m_menuActions[subItem.id] = a;
                }
            } else {
                QAction* a = menu->addAction(CMyToolBar::MenuIcon(item.id), QString());
                m_router.BindAction(a, item.id);
                // Holds entries that run a command, by id; one that opens a submenu is not
                // recorded, though the entries inside it are.
                m_menuActions[item.id] = a;
            }
        }
    }
}

// Walks the layout and the existing actions side by side by index and sets the texts in the
// current language. An action added to or taken from a menu elsewhere would shift the pairing and
// put texts on the wrong entries. The size checks stop at the shorter of the two lists.
void CMainFrame::relabelMainMenu()
{
    const auto layout = MainMenuLayout();
    for (size_t t = 0; t < layout.size() && t < m_topMenus.size(); ++t) {
        QMenu* menu = m_topMenus[t];
        menu->setTitle(MainMenuItemText(layout[t]));
        const QList<QAction*> actions = menu->actions();
        for (size_t i = 0; i < layout[t].popup.size() && i < static_cast<size_t>(actions.size()); ++i) {
            const MainMenuItem& item = layout[t].popup[i];
            if (item.IsSeparator())
                continue;
            QAction* a = actions[static_cast<qsizetype>(i)];
            a->setText(MainMenuItemText(item));
            QMenu* sub = a->menu();
            if (item.popup.empty() || !sub)
                continue;
            const QList<QAction*> subActions = sub->actions();
            for (size_t k = 0; k < item.popup.size() && k < static_cast<size_t>(subActions.size()); ++k)
                subActions[static_cast<qsizetype>(k)]->setText(MainMenuItemText(item.popup[k]));
        }
    }
}

bool CMainFrame::createToolBars()
{
    for (UINT id : kToolBarOrder) {
        auto* tb = new CMyToolBar(id, CMyToolBar::Buttons(id), m_router, this);
        if (id != 408)
            tb->setWindowTitle(QStringLiteral("Tools"));
        m_toolBars[id] = tb;
    }
    return true;
}

bool CMainFrame::CreateStatusBar()
{
    m_wndStatusBar = new CMyRibbonStatusBar(this);
    m_wndStatusBar->setObjectName(QStringLiteral("StatusBar59393"));
    setStatusBar(m_wndStatusBar);
    m_wndStatusBar->AddPane(kStatusInfo, QString(), QStringLiteral("01234567890123456789"),
                            QStringLiteral("StatusInfo"), true);
    m_wndStatusBar->AddPane(kStatusPosition, QStringLiteral("(100,100)"), QStringLiteral("0123456789"),
                            QStringLiteral("Position"), false);
    m_wndStatusBar->AddSeparator();
    m_wndStatusBar->AddPane(kStatusColor, QStringLiteral("#FFFFFF"), QStringLiteral("0123456789"),
                            QStringLiteral("Color"), false);
    m_wndStatusBar->AddSeparator();
    m_wndStatusBar->AddPane(kStatusZoom, QStringLiteral("100%"), QString(), QStringLiteral("Zoom"), false);
    m_wndStatusBar->AddSlider(kStatusZoomSlider, 100, QStringLiteral("Zoom Slider"));
    CMyRibbonSlider* slider = m_wndStatusBar->Slider(kStatusZoomSlider);
    slider->SetRange(0, 100);
    slider->SetPos(50);
    slider->SetZoomIncrement(1);
    // Installed after the range and position are set, so setting them up does not run
    // OnZoomSlider.
    slider->SetChangeHandler([this] { OnZoomSlider(); });
    m_wndStatusBar->AddSeparator();
    m_wndStatusBar->AddPane(kStatusVersion, theApp.m_strVersionText, QStringLiteral("0123456789"),
                            QStringLiteral("Version"), false);
    return true;
}

// Puts a combo box in the place of the filter's button on bar 185. It fails when that bar or its
// button is missing, and LoadFrame then fails too.
bool CMainFrame::CreateElementFilter()
{
    CMyToolBar* layout = ToolBar(185);
    QAction* button = layout ? layout->ActionOf(kElementFilterCommand) : nullptr;
    if (!button)
        return false;
    m_wndElementFilter = new QComboBox(layout);
    m_wndElementFilter->setObjectName(QStringLiteral("ElementFilter33066"));
    m_wndElementFilter->setFixedWidth(130);
    m_wndElementFilter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The button marks the place, so the box goes in before the button comes out. removeAction
    // merely detaches the action, hence the delete.
    layout->insertWidget(button, m_wndElementFilter);
    layout->removeAction(button);
    delete button;
    // The entries come with the language (fillElementFilter); only the
    // user's choice runs the filter's command.
    connect(m_wndElementFilter, &QComboBox::activated, this, [this] { m_router.Route(kElementFilterCommand); });
    return true;
}

void CMainFrame::fillElementFilter()
{
    if (!m_wndElementFilter)
        return;
    // Keeps clear, addItem and setCurrentIndex from sending index changes while the list is half
    // built.
    const QSignalBlocker block(m_wndElementFilter);
    m_wndElementFilter->clear();
    for (int text : kFilterTexts)
        m_wndElementFilter->addItem(theApp.m_Multilingual.Toolbar(text));
    // The order of kFilterTexts puts All at position 0, so a refill shows All whatever was chosen
    // before.
    m_wndElementFilter->setCurrentIndex(0);
}

bool CMainFrame::CreateDockingWindows()
{
    m_wndFileView = new CFileView(QStringLiteral("Project Resources"), this);
    m_wndOutput = new COutputWnd(QStringLiteral("Prompt Output"), this);
    m_wndProperties = new CPropertiesWnd(QStringLiteral("Properties"), this);
    m_wndImagePreview = new CImageViewDockable(QStringLiteral("Preview"), this);
    m_wndFileView->resize(200, 200);
    m_wndOutput->resize(100, 100);
    m_wndProperties->resize(200, 200);
    m_wndImagePreview->setGeometry(200, 200, 200, 200);
    return true;
}

void CMainFrame::mapCommands()
{
    // One handler serves the whole range of looks: the command id itself is the look, and the
    // radio mark goes to the id equal to m_nAppLook.
    MapCommandRange(fw::kLookFirst, fw::kLookLast, [this](UINT id) { OnApplicationLook(id); });
    MapUpdateRange(fw::kLookFirst, fw::kLookLast, [](fw::CCmdUI& ui) { ui.SetRadio(theApp.m_nAppLook == ui.m_nID); });

    // The handlers below copy these pointers, so the bars, the panes and the status bar must exist
    // before this runs.
    const std::pair<UINT, QWidget*> toggles[] = {
        {32821, m_wndFileView},   {32775, ToolBar(129)},   {33057, ToolBar(185)}, {33056, ToolBar(186)},
        {33073, ToolBar(408)},    {33186, ToolBar(497)},   {33187, ToolBar(499)}, {32776, m_wndProperties},
        {32777, m_wndOutput},     {kStatusBarCommand, m_wndStatusBar},
    };
    for (const auto& [id, pane] : toggles) {
        QWidget* w = pane;
        MapCommand(id, [this, w] { togglePane(w); });
        // isHidden() tells the pane's own state. isVisible() would also be false while the main
        // window is not shown yet, as in LoadFrame's first UpdateAll, and would clear the marks.
        MapUpdate(id, [w](fw::CCmdUI& ui) { ui.SetCheck(w->isHidden() ? 0 : 1); });
    }

    // Command 33111 selects language 1, Chinese, and 33110 language 0, English. The number is
    // stored here because ApplyLanguage does not store it; ExitInstance saves it with the editor
    // state.
    MapCommand(33111, [this] {
        theApp.m_editorState.m_nLanguage = 1;
        ApplyLanguage(1);
    });
    MapCommand(33110, [this] {
        theApp.m_editorState.m_nLanguage = 0;
        ApplyLanguage(0);
    });
    MapUpdate(33111, [](fw::CCmdUI& ui) { ui.SetCheck(theApp.m_editorState.m_nLanguage == 1); });
    MapUpdate(33110, [](fw::CCmdUI& ui) { ui.SetCheck(theApp.m_editorState.m_nLanguage == 0); });
    mapProjectCommands();
    mapCompileCommands();
    mapDownloadCommands();
    mapSettingCommands();
    mapToolCommands();
}

void CMainFrame::togglePane(QWidget* pane)
{
    if (pane)
        pane->setVisible(pane->isHidden());
}

// Lists the command targets from the most specific to the most general: page view, its document,
// page window, main window, application. A link that is no command target goes in as null instead
// of being left out, so users of the chain must expect null entries. Without an active page it
// holds just the last two.
std::vector<fw::CCmdTarget*> CMainFrame::commandChain()
{
    std::vector<fw::CCmdTarget*> chain;
    if (QMdiSubWindow* sub = m_wndMdiArea ? m_wndMdiArea->activeSubWindow() : nullptr) {
        QWidget* view = sub->widget();
        chain.push_back(dynamic_cast<fw::CCmdTarget*>(view));
        auto* pageView = dynamic_cast<CPageViewLink*>(view);
        chain.push_back(pageView ? pageView->GetDocumentTarget() : nullptr);
        chain.push_back(dynamic_cast<fw::CCmdTarget*>(sub));
    }
    chain.push_back(this);
    chain.push_back(&AppCommands());
    return chain;
}

// Also runs from LoadFrame with the look just read, so the setting is written back at start-up
// too. A result of 0 from the write means success; any other value is passed on as the reason.
void CMainFrame::OnApplicationLook(UINT id)
{
    theApp.m_nAppLook = id;
    fw::ApplyApplicationLook(id);
    update();
    const int why = fw::WriteProfileInt(kLookKey, static_cast<int>(id));
    theApp.TellUserFileWrite(fw::ProfileFilePath(), why == 0, why);
}

// SetLanguage must come first, since the relabelling below takes its texts from the same table. A
// language other than 0 or 1 leaves the default locale as it was.
void CMainFrame::ApplyLanguage(int language)
{
    CMultilingual& texts = theApp.m_Multilingual;
    texts.SetLanguage(language);
    // One menu bar serves the main window and every page window, so the
    // page windows show the relabelled menu as well.
    relabelMainMenu();
    fillElementFilter();
    m_wndFileView->setWindowTitle(texts.Tree(TreeText::ProjectResources));
    m_wndFileView->RelabelRoots();
    m_wndOutput->Relabel(texts.Output(OutputText::PromptOutput));
    m_wndProperties->setWindowTitle(texts.Grid(GridText::Properties));
    if (m_wndProperties->ArePropertyGridsBuilt())
        m_wndProperties->RelabelAllPropertyGrids();
    if (m_pDlgUsb)
        m_pDlgUsb->ApplyLanguage();
    for (CPageDocumentLink* document : theApp.GetPageDocuments())
        document->ApplyElementDefaults();
    // Lines printed before the switch are in the other language.
    m_wndOutput->Clear();
    if (m_wndStatusBar && m_wndStatusBar->HasPane(kStatusInfo))
        m_wndStatusBar->SetPaneText(kStatusInfo, QString());
    // The thread locale and user-interface language of the program.
    if (language == 0)
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    else if (language == 1)
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    fw::SetQtTranslations(language);
}

// Returns whether the pane is shown afterwards, so a pane that was already open gives true at
// once.
bool CMainFrame::ShowPropertiesPane()
{
    if (!m_wndProperties->isHidden())
        return true;
    m_wndProperties->ShowPane(true, true);
    return !m_wndProperties->isHidden();
}

// Goes straight to the pane, past the queue, so it belongs on the window thread; other threads
// print through the sink.
void CMainFrame::AppendOutput(const QString& text) { m_wndOutput->AppendLine(text); }

void CMainFrame::ClearOutput() { m_wndOutput->Clear(); }

void CMainFrame::restoreLayout()
{
    const QByteArray geometry = fw::GetProfileBinary(kGeometryKey);
    // An empty or unreadable value falls back to 1280 x 800.
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(1280, 800);
    const QByteArray state = fw::GetProfileBinary(kStateKey);
    if (!state.isEmpty())
        restoreState(state, kLayoutVersion);
    // Keeps both the bytes read and what Qt gives back right after restoring them, since the two
    // can differ without any change by the user. The third form, shown, is added by showEvent.
    m_geometryFound = {geometry, saveGeometry()};
    m_stateFound = {state, saveState(kLayoutVersion)};
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The layout as the first show placed it, once the window has settled:
    // what it still is at the close, this editor did not change.
    if (!m_bLayoutShown) {
        m_bLayoutShown = true;
        // A zero timer runs after the events already waiting have been handled. With this window
        // as its context, it is dropped if the window goes first.
        QTimer::singleShot(0, this, [this] {
            m_geometryFound.shown = saveGeometry();
            m_stateFound.shown = saveState(kLayoutVersion);
        });
    }
}

void CMainFrame::SaveLayout()
{
    // With two editors open, the one closed last must not put its start-up
    // layout back over what the other changed: a part this editor left as
    // it found it is written only where the file holds none. The file is
    // read again first, for what another editor wrote since.
    fw::FlushProfile();
    int why = 0;
    const auto write = [&why](const QString& key, const QByteArray& now, const LayoutFound& found) {
        // Matching any one of the three forms counts as unchanged. If another editor moved a pane
        // and closed, while this one still has the layout it showed at the start, the other's
        // value is in the file and stays there.
        const bool unchanged = now == found.read || now == found.restored || now == found.shown;
        if (unchanged && !fw::GetProfileBinary(key).isEmpty())
            return;
        const int failed = fw::WriteProfileBinary(key, now);
        // Keeps the first failure for the message below; the second part is still tried after the
        // first has failed.
        if (why == 0)
            why = failed;
    };
    write(kGeometryKey, saveGeometry(), m_geometryFound);
    write(kStateKey, saveState(kLayoutVersion), m_stateFound);
    // A file that cannot be written is said, and the file there kept whole.
    theApp.TellUserFileWrite(fw::ProfileFilePath(), why == 0, why);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // OnClose can refuse, and then the window stays open and no layout is written. Otherwise the
    // layout is taken while the window is still up.
    if (!OnClose()) {
        event->ignore();
        return;
    }
    SaveLayout();
    QMainWindow::closeEvent(event);
}

// Opens a page window around the view and returns it. CChildFrame deletes itself on close, so a
// caller must not keep the pointer beyond that.
CChildFrame* CMainFrame::AddPageWindow(QWidget* view, QSize screenSize)
{
    auto* frame = new CChildFrame(view, screenSize, this);
    m_wndMdiArea->addSubWindow(frame);
    // Set again once the area has taken the window in, so the size made for the screen holds
    // whatever the area did to it.
    frame->resize(CChildFrame::FrameSizeFor(screenSize));
    frame->show();
    // The area places a window wider or higher than itself so that its
    // right and bottom edges show, which cuts off the page's left and top;
    // it starts at the area's corner instead and the rest scrolls.
    const QRect placed = frame->geometry();
    // A window placed at (-120, 10) moves to (0, 10); a coordinate that is not negative keeps its
    // value.
    if (placed.left() < 0 || placed.top() < 0)
        frame->move(std::max(0, placed.left()), std::max(0, placed.top()));
    return frame;
}


CMyToolBar* CMainFrame::ToolBar(UINT resourceId) const
{
    auto it = m_toolBars.find(resourceId);
    return it == m_toolBars.end() ? nullptr : it->second;
}

// Null for an unknown id, and also for an entry that opens a submenu, as createMenuBar does not
// record those.
QAction* CMainFrame::MenuAction(UINT id) const
{
    auto it = m_menuActions.find(id);
    return it == m_menuActions.end() ? nullptr : it->second;
}

QMenu* CMainFrame::MenuOfTopLevel(int position) const
{
    return position >= 0 && position < static_cast<int>(m_topMenus.size()) ? m_topMenus[static_cast<size_t>(position)]
                                                                          : nullptr;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    bool handled = false;
    // handleFrameMessage sees each message first and says through the flag whether it took it; a
    // result of 0 alone would not tell.
    const LRESULT result = handleFrameMessage(message, wParam, lParam, &handled);
    if (handled)
        return result;
    switch (message) {
    case kFlushOutputMessage:
        flushOutput();
        return 0;
    default:
        return fw::CMessageTarget::WindowProc(message, wParam, lParam);
    }
}

bool CMainFrame::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return fw::PostMessage(GetSafeHwnd(), message, wParam, lParam);
}

void CMainFrame::installOutputSink()
{
    m_outputQueue = std::make_shared<OutputQueue>();
    m_outputQueue->window = GetSafeHwnd();
    m_outputQueue->windowThread = thread();
    // Every line joins one queue in the order it was printed. On the window
    // thread the queue is shown at once, so lines that workers printed
    // before come first; a worker's line waits for the window thread.
    theApp.SetOutputSink([queue = m_outputQueue](const QString& text) {
        // Say a worker prints A and B, then the window thread prints C. A posts a flush, B finds
        // one already posted, and C flushes at once, showing A, B, C. The posted message then
        // finds an empty list.
        const bool onWindowThread = QThread::currentThread() == queue->windowThread;
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(queue->lock);
            queue->lines.append(text);
            if (!onWindowThread && !queue->flushPosted)
                post = queue->flushPosted = true;
        }
        // Sent after the lock is released: flushOutput takes the same lock, and on the window
        // thread sending it from inside would block for ever.
        if (onWindowThread)
            fw::SendMessage(queue->window, kFlushOutputMessage);
        else if (post)
            fw::PostMessage(queue->window, kFlushOutputMessage);
    });
}

void CMainFrame::installBusyEntryPrompt()
{
    // The project's folder deletions show an entry they cannot delete: as
    // occupied where a program holds it, else with the system's reason (a
    // read-only folder or file system). OK tries again once the user has
    // freed it; Cancel leaves it, since an entry that the user cannot free
    // would otherwise ask for ever.
    theApp.m_projectManager.m_busyEntryPrompt = [this](const QString& path, int reason) {
        const QString why = FailureReasonText(reason);
        // The occupied text also serves when the system has no wording for the reason, so the user
        // is not shown an empty one.
        const QString text = fw::IsHeldByAProgram(path, reason) || why.isEmpty()
                                 ? FillTextMarkers(theApp.m_Multilingual.Output(49), {path})
                                 : GetProjectText(ProjectText::EntryNotDeleted, path, why);
        // True asks the caller to try the deletion again; false leaves the entry.
        return fw::MessageBox(this, text, QString(), MB_OKCANCEL | MB_ICONWARNING) == IDOK;
    };
}

// Takes the waiting lines and clears the flag in one locked step, so a line added afterwards posts
// a new flush. The pane is filled outside the lock, so workers can go on printing meanwhile.
void CMainFrame::flushOutput()
{
    QStringList lines;
    {
        std::lock_guard<std::mutex> lock(m_outputQueue->lock);
        lines.swap(m_outputQueue->lines);
        m_outputQueue->flushPosted = false;
    }
    m_wndOutput->AppendLines(lines);
}

// Sent, not posted, so the pane has dealt with the element before this returns and its answer can
// be passed back. The pointer travels as a number in LPARAM, and the receiver has to cast it back
// to CPageElement*.
LRESULT CMainFrame::ShowElementProperties(int kind, CPageElement* element)
{
    return fw::SendMessage(m_wndProperties->GetSafeHwnd(), WM_SHOW_ELEMENT_PROPERTIES, static_cast<WPARAM>(kind),
                           reinterpret_cast<LPARAM>(element));
}

void CMainFrame::RefreshElementProperties(int kind, CPageElement* element)
{
    fw::SendMessage(m_wndProperties->GetSafeHwnd(), WM_REFRESH_ELEMENT_PROPERTIES, static_cast<WPARAM>(kind),
                    reinterpret_cast<LPARAM>(element));
}

void CMainFrame::RefreshProperties() { m_wndProperties->RefreshProperties(); }

CPageElement* CMainFrame::GetPropertiesElement() { return m_wndProperties->GetCurrentElement(); }

int CMainFrame::GetPropertiesKind() { return m_wndProperties->GetCurrentKind(); }

// Runs the save as a routed command, so it takes the same path as one chosen from a menu or tool
// bar.
void CMainFrame::SaveProject() { m_router.Route(32945); }

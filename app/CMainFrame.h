#pragma once
// The editor's main window: menu bar, six toolbars, status bar, the page
// windows in the middle and the docking panes (resource tree, properties,
// prompt output, image preview) around them.
#include "app/core/CCorvaneApp.h"
#include "fw/sys/SharedLibrary.h"
#include "fw/ui/CommandRouting.h"
#include "fw/ui/WindowMessage.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <map>
#include <memory>

class CChildFrame;
class CDlgUsb;
class CFileView;
class CImageViewDockable;
class CMyRibbonStatusBar;
class CMyToolBar;
class COutputWnd;
class CPropertiesWnd;
class QComboBox;
class QMdiArea;
class QMenu;

// Status-bar elements.
enum StatusBarElement : int {
    kStatusZoomSlider = 101,
    kStatusZoom = 102,
    kStatusPosition = 103,
    kStatusColor = 104,
    kStatusVersion = 105,
    kStatusInfo = 106,
};

class CMainFrame : public QMainWindow, public fw::CMessageTarget, public fw::CCmdTarget, public CMainWindowLink {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Builds the bars, panes and controls and restores the saved layout;
    // false when a part the window cannot do without fails.
    bool LoadFrame();

    // The main window of the program, or null.
    static CMainFrame* GetMainFrame();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Visual style: stores the identifier in theApp.m_nAppLook, installs
    // the style and writes "ApplicationLook".
    void OnApplicationLook(UINT id);
    // Puts the UI texts of `language` into the table and every window.
    void ApplyLanguage(int language);
    bool ShowPropertiesPane() override;
    void AppendOutput(const QString& text);
    void ClearOutput();
    // Writes the window layout to the profile (also done on closing).
    void SaveLayout();

    // Page windows. The frame takes the view.
    CChildFrame* AddPageWindow(QWidget* view, QSize screenSize);
    // The active page's zoom and filter; filled by the zoom and tool code.
    void RefreshZoomDisplay();
    void ReapplyElementFilter();

    fw::CCommandRouter& Router() { return m_router; }
    CMyToolBar* ToolBar(UINT resourceId) const;
    QAction* MenuAction(UINT id) const;
    QMenu* MenuOfTopLevel(int position) const;

    // CMainWindowLink
    bool PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT ShowElementProperties(int kind, CPageElement* element) override;
    void RefreshElementProperties(int kind, CPageElement* element) override;
    void RefreshProperties() override;
    CPageElement* GetPropertiesElement() override;
    int GetPropertiesKind() override;
    void SaveProject() override;
    void ElementGeometrySet(CPageElement* element, int kind) override;
    float GetZoom() const override { return m_fZoom; }
    void OpenPageWindow(CPageDocumentLink* document) override;
    void RunCommand(UINT id) override;
    void ShowImage(const QString& path, bool activate) override;
    void AddResourceNode(int kind, const QString& text) override;
    void ApplyModelChange(const QString& modelName) override;

    // ---- Project commands ----
    // Each asks "Do you want to save the current project?" (Yes, No,
    // Cancel) before a modified project is dropped; Cancel leaves it open
    // and unchanged, and so does a save that could not be completed.
    void OnNewProject();
    void OnOpenProject() { OpenProjectWithDialog(); }
    // Ends every edit still open (a cell of the properties pane or of the
    // script editor, a tree item's rename) before a command that reads or
    // writes the project as a whole: what was typed is committed, or
    // refused with its line, and then false stops the command.
    bool EndOpenEdits();
    void OpenProjectWithDialog();
    void OnCloseProject();
    // Saves the working copy and brings the saved folder up to date; false
    // when something could not be written (the project stays modified).
    bool OnSaveProject();
    void OnSaveProjectAs() { SaveProjectAs(); }
    // True when the project was saved, under the new name or in place.
    // A copy that fails leaves the open project open and as it was.
    // `why`: the reason a Save became a Save As, shown as the dialog's
    // caption; Cancel then saves nothing (nor does it while another editor
    // has the project open), says so and keeps the project modified.
    bool SaveProjectAs(const QString& why = QString());
    void OnExit() { close(); }
    // The closing of the main window: false keeps it open.
    bool OnClose();
    // The project's files in its working copy (tree, pages, project file,
    // indexes); false when one could not be written, after a line with the
    // reason. Nothing is written into a working copy that is no longer the
    // folder this editor made (moved, renamed, gone with its disk).
    bool SaveProjectFiles();
    void OnOpenProjectPath();
    // WM_SHOW_COPY_PROGRESS, sent by the project open while its copy runs:
    // the folder-copy progress box over that copy, when it has files
    // enough to show; it ends with the copy, however the copy ends, and
    // only then does this return.
    void OnCopyProjectFolder();
    // The open after Save As: false when the project is not open from
    // `path` afterwards (*why: what could not be read, where that is known).
    bool OpenProjectFile(const QString& path, QString* why = nullptr);
    void OnWelcomeCommand(WPARAM command);
    void OnProjectSaved();
    void OnWelcome();
    // The history record and closing without saving.
    void CloseProjectNoSave();

    // ---- Compile driver ----
    // The build steps of a compile, in their order; a failure line names
    // the step that failed.
    enum class CompileStep : int {
        KeepLastOutput, SavePages, PasswordFile, OutputFolders, ModuleConfig, PagePictures, Icons, Animations,
        IconLibraries, Pages, GlobalPages, KeyboardPages, PictureRotation, UnusedPictures, Fonts, UserFiles,
        LuaScript, PagesBin, PasswordFileAgain, Sounds, ModbusScript, IconPack, ConfigEnd, OutputInPlace,
        Count
    };
    // The Compile command (F7): mode 17, shows the output pane, compiles
    // and, when the settings ask, builds the disk image.
    void OnCompile();
    // Compiles; then, for a compile that succeeded and with the disk-image
    // setting on, the image and its checksum list. Returns 0.
    static int CompileAndPackage(CMainFrame* frame);
    // Saves first when the settings say so (asking unless the answer is
    // remembered), then runs the build steps in their order. A step that
    // fails (it says so, or prints an error line) ends the compile with a
    // failure line naming it, and "Output" stays as the last compile left
    // it: the steps build the new output in a folder of its own, which
    // takes the name "Output" whole at the end (the last output is deleted
    // on a thread after that); "SUCCESS:Compile Done" only when every step
    // succeeded. False when nothing was compiled or a step failed.
    bool CompileProject();
    // Sets the file's last two bytes to zero, keeping its length; 1 when it
    // was rewritten (whole, through a new file), 0 when it does not exist
    // or cannot be read or written.
    static int PatchConfigFileEnd(const QString& path);
    // The output text of the font size warning for that screen and font
    // output (43 the 6M one on 480 x 272 and 272 x 480 screens, 44 the 8M
    // one on others), 0 for none.
    static int FontSizeWarning(int width, int height, uint32_t fontBytes);
    // The output estimates of the fonts and of the module files are more
    // than a download may write.
    static bool ExceedsDownloadLimit(uint32_t fontBytes, uint32_t moduleBytes);
    // A compile for the download (mode 51) that succeeded and fits the
    // module's disk: the download dialog's module search.
    void StartModuleSearch();
    // The step the last compile failed at, or CompileStep::Count.
    CompileStep m_lastFailedStep = CompileStep::Count;
    // For tests: asked after each step has run; true makes it count as
    // failed.
    std::function<bool(CompileStep)> m_compileFaultHook;

    // ---- Message filter and main-window messages ----
    // Every event of the user-interface thread passes here first; true when
    // it is consumed. While a compile runs all user input is held back; the
    // keyboard shortcuts become their commands, each once.
    bool PreTranslateMessage(QObject* target, QEvent* event);
    // The handler of the tool command of an element type code (0 the arrow).
    void SelectToolByType(int type) override;

    // ---- Element tools and the element-kind filter ----
    // Clears the multi-selection flag and every tool check, then checks the
    // tool of the code.
    void SelectTool(int code);
    // A tool command: the tool becomes current; a creation tool deselects
    // the active page.
    void OnElementTool(int code);
    void OnElementFilterChange();
    static UINT ToolCommandOf(int code);
    // The filter kind of a position of the drop-down, -1 for none.
    static int FilterKindOfPosition(int position);
    void ShowMessage(const QString& text) override;
    void ShowCopyProgress() override;
    // The resource tree's VP addresses between the area and the hex form.
    void OnToggleModbusAddresses();
    // "Script Editor": makes the one script editor on first use, then shows
    // it centred on this window.
    void OnScriptEditor();
    void OnUpdateCursorInfo(WPARAM wParam, LPARAM lParam);
    // One zoom step of 0.25, up to 3.0 and down to 0.25.
    void ZoomIn();
    void ZoomOut();
    // Hands m_fZoom to the active page and shows it.
    void ApplyZoom();
    // Where the canvas lies in the active view's scrollable content.
    void RecordCanvasOffset();
    // The scroll position that keeps the page point under the pointer in
    // place after a zoom from `prevZoom` to `zoom`.
    static CPoint ZoomAnchorScroll(float zoom, float prevZoom, float px, float py, int sx, int sy, int offsetX,
                                   int offsetY);
    // WM_ZOOM_CHANGED from the canvas of that handle.
    void OnZoomChanged(WPARAM canvas);
    // The slider was moved by the user.
    void OnZoomSlider();
    void OnRefreshAllPages();
    void OnBuildStatus(WPARAM status);

    // After a compile with "Output Project Image File" on: the module's disk
    // image "Output/IMG/Project_Image.img", built by sectorpress, and the
    // checksum list "Output/IMG/project.chk".
    void MakeProjectImage();
    void WriteProjectChk();
    // One line of the checksum list: the file's name ("IMG_CHK" for the
    // disk image, nothing for "project.chk" itself), a comma, the sum of its
    // little-endian 32-bit words as "%08X", a line feed.
    static QString MakeChkLine(const QString& path);

    // ---- Download to the module ----
    // Download (F9): with "Compile Project before download" on, compiles
    // first and the compile goes on with the module search; otherwise the
    // download dialog searches for the module at once and the files already
    // in the output folder are downloaded. While the dialog is shown this
    // only moves the focus to its Start button.
    void OnDownload();
    // The USB device dialog, modal.
    void OnUsbDevice();

    // ---- Settings ----
    // Project Setting (with a project open) and Option: the settings
    // dialogs, modal.
    void OnProjectSetting();
    // Font Setting (with a project open): the font pages, modal.
    void OnFontSetting();
    // Saves the project, then converts a copy of it to another screen size.
    void OnResizeResolution();
    void OnOption();

    CMyRibbonStatusBar* m_wndStatusBar = nullptr;
    CFileView* m_wndFileView = nullptr;
    CImageViewDockable* m_wndImagePreview = nullptr;
    COutputWnd* m_wndOutput = nullptr;
    CPropertiesWnd* m_wndProperties = nullptr;
    CDlgUsb* m_pDlgUsb = nullptr;
    QComboBox* m_wndElementFilter = nullptr;
    QMdiArea* m_wndMdiArea = nullptr;

    int m_nBuildMode = 0;
    std::array<int, 43> m_bToolChecked{}; // 42 tool flags and the filter mode
    int m_bCompiling = 0;
    int m_bSaving = 0;
    int m_bMakingImage = 0;
    std::unique_ptr<fw::CSharedLibrary> m_hImageWriter; // sectorpress while the image is made
    std::array<char, 512> m_szOutputDir{}; // the output folder as the library takes it
    float m_fZoom = 1.0f;
    int m_nZoomRequest = 0;
    int m_bZoomBySlider = 0;
    float m_fPrevZoom = 1.0f;
    float m_fPointerX = 0, m_fPointerY = 0;
    int m_nCanvasOffsetX = 0, m_nCanvasOffsetY = 0;

    static constexpr int kFilterModeFlag = 42; // m_bToolChecked's place of the filter mode
    static constexpr UINT kZoomTimer = 2;
    static constexpr UINT kElementFilterCommand = 33066;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Minimizing hides an open script editor, restoring shows it again.
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Deletes the script editor (unsaved script changes are dropped).
    void destroyScriptEditor();
    void showZoomStep();
    void createMenuBar();
    void relabelMainMenu();
    bool createToolBars();
    bool CreateStatusBar();
    bool CreateElementFilter();
    void fillElementFilter();
    bool CreateDockingWindows();
    void mapCommands();
    void mapToolCommands();
    void takeFilterKind();
    void onShowOrHideKind(bool show);
    void togglePane(QWidget* pane);
    std::vector<fw::CCmdTarget*> commandChain();
    void installOutputSink();
    void installBusyEntryPrompt();
    void flushOutput();
    void restoreLayout();
    void mapProjectCommands();
    void mapDownloadCommands();
    void mapSettingCommands();
    // Yes, No or Cancel of the save prompt.
    int askSaveCurrentProject();
    // Whether the open project holds changes to save: also a Lua script
    // changed outside the editor (in the program "Open Lua" starts), which
    // then counts as a change like any other.
    bool projectHasChanges();
    void addHistoryRecord();
    // The close sequences; with saving, false (and nothing closed) when the
    // save did not complete. `recordHistory`: the history record is made
    // before the project goes (after its save).
    bool closeProject(bool save, bool recordHistory = false);
    // The save prompt for a modified project, then (with the history
    // record when asked) the close sequence: the answer (IDNO for a project
    // without changes), or IDCANCEL when the project stays open, by Cancel
    // or by a save that did not complete.
    int closeAskingToSave(bool recordHistory);
    enum class OpenVariant { Dialog, StoredPath, AfterSaveAs };
    bool openWorkingCopy(const QString& path);
    bool projectOpenSequence(OpenVariant variant, QString* why = nullptr);
    // After Save As made `newFolder`: the open project closed and opened
    // again from `newFile`; where that open fails, the project `oldName`
    // taken back from its working copy (false then), unless the copy could
    // not take the project's state before (`notKept`: why; empty when it
    // did).
    bool reopenAfterSaveAs(const QString& newFile, const QString& newFolder, const QString& oldName,
                           const QString& notKept);
    // A part of the window layout as this editor found it: as the settings
    // file held it, as restored from it, and as the first show placed it.
    struct LayoutFound {
        QByteArray read, restored, shown;
    };
    LayoutFound m_geometryFound, m_stateFound;
    bool m_bLayoutShown = false;
    // The working copy's files, then the saved folder; a saved folder that
    // another editor changed since is replaced only when the user says so,
    // and one that is gone since is made again only when the user says so.
    bool saveInPlace();
    // The same once files of the project's own were changed in the saved
    // folder by a program that is no editor: the question names them, Yes
    // takes the changed ones into the working copy, No keeps them beside the
    // saved folder; either way the save loses nothing.
    bool saveOverOtherProgramsChanges();
    // The open project shows the files taken into its working copy: page
    // windows of pages taken open again, pictures are drawn anew.
    void showTakenFiles(const QStringList& taken);
    // Whether the working copy holds every file of the project that the
    // saved folder holds; else nothing is saved (into `target`), the line
    // names them, and they are brought back from the saved folder.
    bool workingCopyHoldsTheProject(const QString& target);
    // Where Save As to `path` (in `folder`) takes the project's files from,
    // the working copy being not its own for the reason `notOwn` (or 0):
    // the working copy, where it was moved to, or (gone) the saved folder,
    // over which what this editor holds is written; *source empty: nothing
    // but that. None: stop (its line printed); AskAgain: the dialog again.
    enum class SaveAsSource { None, AskAgain, WorkingCopy, MovedCopy, WhatIsHeld };
    SaveAsSource saveAsSource(const QString& path, const QString& folder, int notOwn, QString* source);
    // The part-made new projects of failed Save As runs that could not be
    // deleted then (their disk gone or read-only for a moment), each with
    // the folder it lies in: tried again at each later Save As, close of a
    // project and exit, so that none stays where nothing is opened again.
    QList<QPair<QString, QString>> m_saveAsLeftovers;
    void deleteSaveAsLeftovers();
    // The project's files into the folder in use; false with the first
    // file that could not be written and why (an errno value or a
    // fw::FileFailureReason).
    bool writeProjectFiles(QString* failedFile, int* reason);
    // After a save that began at `begun` (the flag's count of sets then):
    // nothing is left to save, unless the project changed while it ran, and
    // the project's file is the one in the saved folder.
    void noteProjectSaved(unsigned begun);
    // The project changed while the last save ran: its notice says so
    // rather than that the save succeeded.
    bool m_bChangedDuringSave = false;
    // The font library's share of the project commands.
    void resetFontLibrary();
    void loadProjectFonts();
    bool saveFontConfig();
    bool isMainWindowWidget(QObject* target) const;
    bool isInPageWindow(QObject* target) const;
    void mapCompileCommands();
    // Runs one build step: false when it says it failed, printed an error
    // line or the fault hook fails it.
    bool runCompileStep(CompileStep step, const std::function<bool()>& work);
    // Saving before the compile, as the settings and the prompt decide.
    void saveBeforeCompile();
    // The messages of the project commands and of the filter's Part.
    LRESULT handleFrameMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled);

    fw::CCommandRouter m_router;
    std::map<UINT, CMyToolBar*> m_toolBars;
    std::vector<QMenu*> m_topMenus;
    std::map<UINT, QAction*> m_menuActions;
    struct OutputQueue;
    std::shared_ptr<OutputQueue> m_outputQueue;
};

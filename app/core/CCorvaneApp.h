#pragma once
// The program's one application object, theApp: identity, the state that
// lives as long as the program, and what it owns. Code without windows
// reaches that state through the small service headers beside this one,
// which theApp fills when it is made. Windows are reached only through
// CMainWindowLink, which the main window installs, so this library needs
// no widgets.
#include "app/core/CMainWindowLink.h"
#include "app/core/CMultilingual.h"
#include "app/core/CPageDocumentLink.h"
#include "app/core/ElementLimits.h"
#include "app/core/OutputSink.h"
#include "fonts/maker/CFontLibrary.h"
#include "project/CDeviceModelTable.h"
#include "project/CProjectFileSync.h"
#include "project/CProjectManager.h"
#include "project/EditorStateData.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class CPageElement;
class CWorkArea;

class CCorvaneApp {
public:
    CCorvaneApp();
    ~CCorvaneApp();
    CCorvaneApp(const CCorvaneApp&) = delete;
    CCorvaneApp& operator=(const CCorvaneApp&) = delete;

    // Start-up and shutdown (defined with the windows, in app/): false from
    // InitInstance ends the program before its message loop. ExitInstance
    // waits for the project's backups, then writes "data.bin" when start-up
    // had read it.
    bool InitInstance();
    int ExitInstance();
    // Start-up's last step: the project file named on the command line is
    // opened once the message loop runs (".vz9" and ".vzk", case-sensitive),
    // another extension is refused with a message, a missing file opens
    // nothing, and no file shows the welcome page.
    void OpenCommandLineFile(const QString& fileName);

    // The main window, or none.
    void SetMainWindowLink(CMainWindowLink* link);
    CMainWindowLink* GetMainWindowLink() const { return m_pMainLink; }
    // Queues a message for the main window from any thread; false without one.
    bool PostMainWindowMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Forwarders to the main window (nothing, or 0, without one).
    LRESULT ShowElementProperties(int kind, CPageElement* element);
    // The element's position and size into the properties pane.
    void ShowElementGeometry(CPageElement* element);
    // Kind 108: the page grid of that work area.
    LRESULT ShowPageProperties(CWorkArea* area);
    void RefreshElementProperties(int kind, CPageElement* element);
    void RefreshProperties();
    bool ShowPropertiesPane();
    void ShowMessage(const QString& text);
    void ApplyModelChange(const QString& modelName);
    CPageElement* GetPropertiesElement();
    int GetPropertiesKind();
    void SaveProject();
    // The main window's zoom factor; 1 while there is no main window.
    float GetZoom() const;
    bool HasMainWindow() const;

    // Open page documents, for FindPageWorkArea; documents add themselves
    // when they open and remove themselves when they close.
    void AddPageDocument(CPageDocumentLink* document);
    void RemovePageDocument(CPageDocumentLink* document);
    // The open page documents, in the order they opened.
    const std::vector<CPageDocumentLink*>& GetPageDocuments() const { return m_pageDocuments; }
    // The work area of the first open page whose title's first six
    // characters equal the name's (case-sensitive), or null.
    CWorkArea* FindPageWorkArea(const QString& pageName) const;

    // Renews the project-file association when it names this program.
    void RefreshFileAssociation();

    // The built-in element limits, before "config.ini" is read.
    static const std::array<uint16_t, kElementLimitCount>& DefaultElementLimits() { return ::DefaultElementLimits(); }

    // Raises the per-kind limits and sets the icon limit from "config.ini"
    // in `folder`; by default the one in the user's folder, or when there
    // is none there, the one the program ships. Never writes the file.
    void LoadElementLimits(const QString& folder = QString());
    // The value of one "key=value;" line of "config.ini", or -1.
    static int ParseLimitValue(const QString& line);

    // The program's folder, absolute, ending in "/".
    static QString GetExeFolder();
    // The folder of the files the program ships and only reads, ending in
    // "/" (fw::ProgramDataFolder).
    static QString GetDataFolder();
    // The per-user folder of every file the program writes for the user
    // ("data.bin", "History.log", "editor.ini"), ending in "/"; made when
    // it is missing (fw::UserConfigFolder).
    static QString GetUserFolder();
    // Writes a file of the per-user folder ("History.log", "editor.ini")
    // whole in place of the one there; false when it could not be, the file
    // there left as it was (TellUserFileWrite).
    bool WriteUserFile(const QString& path, const QByteArray& bytes);
    // Says in one output line that the per-user file `path` could not be
    // written and why (`reason`: an errno value or a fw::FileFailureReason),
    // once: the next failures of the same file are not said again until a
    // write of it succeeds (`written`), which forgets it.
    void TellUserFileWrite(const QString& path, bool written, int reason = 0);
    // The full path of the running program file.
    static QString GetProgramPath();
    // Creates every missing folder of the "/"-separated path, level by
    // level; false for a path without "/" or when a level cannot be made.
    static bool CreateFolderPath(const QString& path);
    // The text in the module's bytes: 128 bytes, zero-filled, the encoded
    // text (at most 127 bytes) at the start; a null array for a null text.
    static QByteArray ToNarrowString(const QString& text);
    // The text read as a hexadecimal number the way the C library's strtol
    // with base 16 reads it (blanks, a sign and "0x" accepted, stops at the
    // first other character, 0 when nothing converts), in the range of a
    // 32-bit long as the stored files were made with.
    static long HexTextToInt(const QString& text);

    unsigned int m_nAppLook;  // visual style: "ApplicationLook" 205 to 219
    int m_bHiColorIcons;      // the high-colour pane icons

    // Appends a line to the prompt output. Safe from any thread: the line
    // goes to the sink the main window installed (which hands it to the
    // user-interface thread), or to standard error when there is none.
    void PrintOutput(const QString& text);
    // How many lines that report an error this thread has printed so far:
    // lines that begin with "ERROR" or "错误" (either language, as some
    // build steps print theirs in English) or end with "  ERROR". The
    // compile driver tells by it that a step it ran reported a failure.
    static unsigned ErrorLinesOfThisThread() { return ::ErrorLinesOfThisThread(); }
    static bool IsErrorLine(const QString& text) { return ::IsErrorLine(text); }
    using OutputSink = ::OutputSink;
    // Installs (or, with an empty function, removes) the output sink.
    void SetOutputSink(OutputSink sink);

    // Identity.
    int m_nFileVersionStamp;
    int m_nOriginalProjectVersion;
    int m_nReleaseNumber;
    QString m_strProductName;
    QString m_strVersionText;
    QString m_strProjectPath;

    std::array<uint16_t, kElementLimitCount> m_elementLimits;
    EditorStateData m_editorState;
    // Set once start-up has read m_editorState: only then does the exit
    // write it back.
    bool m_bEditorStateLoaded = false;
    CMultilingual m_Multilingual; // after m_editorState: built in its language

    int m_bMultiSelection; // two or more elements of the active page selected
    int m_bSingleSelection; // exactly one selected
    int m_bCanvasNotify;    // cleared while the canvas moves several at once
    int m_bShowTips;        // the resource tree's tips dialog is shown

    CDeviceModelTable m_devModels;  // the built-in module models
    CProjectManager m_projectManager;
    CProjectFileSync m_fileSync{&m_projectManager};
    CFontLibrary m_fontLibrary; // the fonts of m_projectManager

private:
    // Fills the services with this object's members, or empties them.
    void fillServices(bool fill);

    std::mutex m_outputMutex;
    // The per-user files whose failed write was said, on the user-interface
    // thread.
    QStringList m_userFilesNotSaved;
    OutputSink m_outputSink;
    mutable std::mutex m_linkLock; // guards m_pMainLink
    CMainWindowLink* m_pMainLink = nullptr;
    std::vector<CPageDocumentLink*> m_pageDocuments;
};

extern CCorvaneApp theApp;

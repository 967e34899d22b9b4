// The compile driver: the Compile command, the save before compiling and
// the project's build steps in their fixed order, on the user-interface
// thread while the busy flag holds back all user input; the window is
// served between the steps and their files, behind a box after a second.
#include "app/CMainFrame.h"

#include "app/COutputWnd.h"
#include "dialogs/CDlgCompileSaveTips.h"
#include "dialogs/CDlgLoading.h"
#include "fw/base/WorkPoint.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FolderListing.h"
#include "fw/files/WholeFolder.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/LongWork.h"
#include "project/ProjectTexts.h"
#include "resources/IconPack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>

#include <type_traits>

namespace {

constexpr int kModeCompile = 17;
constexpr int kModeCompileAndDownload = 51;
constexpr WPARAM kBuildStarted = 10;
constexpr WPARAM kBuildDone = 20;
constexpr WPARAM kBuildFailed = 30;
constexpr uint32_t kSmallScreenFontLimit = 0x600000;
constexpr uint32_t kFontLimit = 0x800000;
// The most a download may write: 8 KiB above 249 MiB.
constexpr uint32_t kDownloadLimit = 0xF902000;
constexpr int kDialogOutputTooLarge = 217;

CProjectManager& project() { return theApp.m_projectManager; }
const CMultilingual& texts() { return theApp.m_Multilingual; }

// A step's own answer: true for a step without one.
template <typename Step>
bool succeeded(Step&& step)
{
    if constexpr (std::is_void_v<std::invoke_result_t<Step>>) {
        step();
        return true;
    } else {
        return static_cast<bool>(step());
    }
}

// The name of a step in the failure line; the two password steps share
// theirs.
QString stepName(CMainFrame::CompileStep step)
{
    using S = CMainFrame::CompileStep;
    int n = OutputText::CompileStepFirst;
    switch (step) {
    case S::KeepLastOutput: n = OutputText::CompileStepFirst + 21; break;
    case S::SavePages: n = OutputText::CompileStepFirst; break;
    case S::PasswordFile:
    case S::PasswordFileAgain: n = OutputText::CompileStepFirst + 1; break;
    case S::OutputFolders: n = OutputText::CompileStepFirst + 2; break;
    case S::ModuleConfig: n = OutputText::CompileStepFirst + 3; break;
    case S::PagePictures: n = OutputText::CompileStepFirst + 4; break;
    case S::Icons: n = OutputText::CompileStepFirst + 5; break;
    case S::Animations: n = OutputText::CompileStepFirst + 6; break;
    case S::IconLibraries: n = OutputText::CompileStepFirst + 7; break;
    case S::Pages: n = OutputText::CompileStepFirst + 8; break;
    case S::GlobalPages: n = OutputText::CompileStepFirst + 9; break;
    case S::KeyboardPages: n = OutputText::CompileStepFirst + 10; break;
    case S::PictureRotation: n = OutputText::CompileStepFirst + 11; break;
    case S::UnusedPictures: n = OutputText::CompileStepFirst + 12; break;
    case S::Fonts: n = OutputText::CompileStepFirst + 13; break;
    case S::UserFiles: n = OutputText::CompileStepFirst + 14; break;
    case S::LuaScript: n = OutputText::CompileStepFirst + 15; break;
    case S::PagesBin: n = OutputText::CompileStepFirst + 16; break;
    case S::Sounds: n = OutputText::CompileStepFirst + 17; break;
    case S::ModbusScript: n = OutputText::CompileStepFirst + 18; break;
    case S::IconPack: n = OutputText::CompileStepFirst + 19; break;
    case S::ConfigEnd: n = OutputText::CompileStepFirst + 20; break;
    case S::OutputInPlace: n = OutputText::CompileStepOutputInPlace; break;
    case S::Count: break;
    }
    return texts().Output(n);
}

// The file the last failed step could not read or write and the system's
// reason, where the step failed on one without a line of its own.
struct FailedStepFile {
    QString path;
    int reason = 0;
};
FailedStepFile g_failedStepFile;

bool isEmptyFolder(const QString& path)
{
    return QFileInfo(path).isDir() && QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                          QDir::NoDotAndDotDot);
}

} // namespace

void CMainFrame::mapCompileCommands()
{
    for (UINT id : {33058u, 32864u})
        MapCommand(id, [this] { OnCompile(); });
}

void CMainFrame::OnCompile()
{
    if (!EndOpenEdits())
        return;
    m_nBuildMode = kModeCompile;
    m_bCompiling = 1;
    if (m_wndOutput)
        m_wndOutput->ShowPane(true, true);
    CompileAndPackage(this);
}

int CMainFrame::CompileAndPackage(CMainFrame* frame)
{
    if (!frame)
        return 0;
    // The window is drawn and its timers run while the compile reads and
    // writes; after a second the box counts its steps.
    const fw::LongWork work([frame] { return CDlgLoading::ForWork(frame, texts().Output(42)); });
    const bool compiled = frame->CompileProject();
    if (compiled && theApp.m_editorState.m_bOutputImageFile) {
        // The disk image "Output/IMG/Project_Image.img" and its checksum
        // list "project.chk", made from the output just compiled; making
        // the image clears m_bCompiling when it ends, and the list is
        // written whatever the image step did.
        frame->MakeProjectImage();
        frame->WriteProjectChk();
    }
    frame->m_bCompiling = 0;
    return 0;
}

void CMainFrame::saveBeforeCompile()
{
    EditorStateData& settings = theApp.m_editorState;
    if (!settings.m_bSaveBeforeCompile)
        return;
    if (!settings.m_bRememberSaveChoice) {
        CDlgCompileSaveTips prompt(this);
        if (fw::DoModal(prompt) != IDOK)
            return;
    }
    // A save that did not complete has said why; the compile works on the
    // working copy and goes on.
    if (!SaveProjectFiles())
        return;
    CProjectFileSync& sync = theApp.m_fileSync;
    if (sync.SaveToSavedFolder(0))
        theApp.PrintOutput(texts().Output(41));
    else if (sync.SavedFolderChangedElsewhere() || sync.SavedFolderGone())
        sync.PrintNotReplaced();
}

bool CMainFrame::runCompileStep(CompileStep step, const std::function<bool()>& work)
{
    // A working copy moved away, replaced or gone with its disk while the
    // compile runs: no step writes at its old place, and none is said done.
    if (!project().WorkingCopyAtHand()) {
        m_lastFailedStep = step;
        return false;
    }
    fw::LongWork::SetProgress(static_cast<int>(step), static_cast<int>(CompileStep::Count));
    fw::WorkPoint();
    const unsigned errorsBefore = CCorvaneApp::ErrorLinesOfThisThread();
    fw::FileFailureCapture failure;
    bool ok = work();
    const bool saidWhy = CCorvaneApp::ErrorLinesOfThisThread() != errorsBefore;
    if (saidWhy)
        ok = false;
    if (m_compileFaultHook && m_compileFaultHook(step))
        ok = false;
    if (!ok) {
        m_lastFailedStep = step;
        // A step that failed on a file without saying so: the failure line
        // names the file and the system's reason.
        g_failedStepFile = saidWhy || !failure.Failed() ? FailedStepFile{}
                                                        : FailedStepFile{failure.Path(), failure.Reason()};
    }
    // The lines of a long compile show as they come.
    if (m_wndOutput && m_wndOutput->isVisible())
        m_wndOutput->List()->viewport()->repaint();
    return ok;
}

bool CMainFrame::CompileProject()
{
    // Each folder's names read once for the compile's lookups.
    const fw::FolderLookupScope lookups;
    CProjectManager& p = project();
    if (p.m_bCompileBusy)
        return false;
    // A working copy moved away, replaced or gone with its disk is neither
    // saved nor compiled: what stands at its place is not the project.
    if (!p.WorkingCopyAtHand())
        return false;
    // Without a project there is nothing to ask about or to save.
    if (p.m_bLoaded)
        saveBeforeCompile();
    p.m_bCompileBusy = 1;
    if (!p.m_bLoaded) {
        p.m_bCompileBusy = 0;
        return false;
    }
    m_lastFailedStep = CompileStep::Count;
    g_failedStepFile = {};
    const EditorStateData& settings = theApp.m_editorState;
    // The disk-image step fills "IMG" after the compile; it is no part of
    // the compile's whole output.
    fw::WholeFolderSwap newOutput({QStringLiteral("IMG")});
    QString moduleOutput;

    using S = CompileStep;
    const auto steps = [&]() -> bool {
        const auto run = [this](S step, const std::function<bool()>& work) { return runCompileStep(step, work); };
        // The last output stays in place until the new one is whole.
        if (!run(S::KeepLastOutput, [&] {
                if (!newOutput.Begin(p.OutputFolderPath()))
                    return false;
                p.SetOutputBuildFolder(newOutput.StagingFolder());
                return true;
            }))
            return false;
        if (!run(S::SavePages, [&] { return p.SavePageDocuments(); }))
            return false;
        if (!run(S::PasswordFile, [&] { return p.WriteSystemPasswordFile(); }))
            return false;
        theApp.PrintOutput(texts().Output(42));
        PostMessage(WM_BUILD_STATUS, kBuildStarted, 0);
        if (!run(S::OutputFolders, [&] {
                fw::FileFailureCapture failure;
                moduleOutput = p.GetModuleOutputDir();
                CCorvaneApp::CreateFolderPath(moduleOutput);
                p.EmptyFolder(moduleOutput);
                const QString images = p.GetOutputImgDir();
                p.DeleteFolderTree(images);
                if (isEmptyFolder(moduleOutput) && !QFileInfo::exists(images))
                    return true;
                // The folder or entry that stopped it, with the system's reason.
                if (failure.Failed())
                    theApp.PrintOutput(GetProjectText(ProjectText::OutputFoldersNotPrepared, failure.Path(),
                                                      FailureReasonText(failure.Reason())));
                return false;
            }))
            return false;
        if (!run(S::ModuleConfig, [&] { return p.m_config.WriteModuleConfig() != 0; }))
            return false;
        if (!run(S::PagePictures, [&] { return succeeded([&] { return p.m_bkgImageTable.CompilePictures(); }); }) ||
            !run(S::Icons, [&] { return succeeded([&] { return p.m_iconTable.CompileImages(); }); }) ||
            !run(S::Animations, [&] { return succeeded([&] { return p.m_animationTable.CompileAll(); }); }))
            return false;
        if (!run(S::IconLibraries, [&] {
                if (!theApp.m_devModels.GetModelLibIcon(p.m_config.m_strDeviceModel, p.m_nRotation))
                    return true;
                return succeeded([&] { return p.m_iconLibraryTable.CompileAll(); });
            }))
            return false;
        // The keyboards' page and picture numbers go too, as a save leaves
        // them: the page compile passes over the numbers a record holds, so
        // kept ones would move the keyboards to other numbers every other
        // compile.
        for (BuiltInKeyboard& keyboard : p.m_keyboards) {
            keyboard.bUsed = 0;
            keyboard.wPageId = BuiltInKeyboard::kNoId;
            keyboard.wPictureId = BuiltInKeyboard::kNoId;
        }
        if (!run(S::Pages, [&] { return succeeded([&] { return p.CompilePages(); }); }) ||
            !run(S::GlobalPages, [&] { return succeeded([&] { return p.CompileGlobalPages(); }); }))
            return false;
        if (!run(S::KeyboardPages, [&] {
                bool ok = true;
                const auto& k = p.m_keyboards;
                if (k[kKeyboardNumber].bUsed)
                    ok = succeeded([&] { return p.BuildKeyboardImage1(); }) && ok;
                if (k[kKeyboardEnglish].bUsed)
                    ok = succeeded([&] { return p.BuildKeyboardImage2(); }) && ok;
                if (k[kKeyboardPassword].bUsed)
                    ok = succeeded([&] { return p.BuildKeyboardImage3(); }) && ok;
                if (k[kKeyboardRtc].bUsed)
                    ok = succeeded([&] { return p.BuildKeyboardImage4(); }) && ok;
                return ok;
            }))
            return false;
        if (!run(S::PictureRotation, [&] { return succeeded([&] { return p.RotatePageImages(); }); }))
            return false;
        if (!run(S::UnusedPictures, [&] {
                bool ok = true;
                if (!settings.m_bCompileOrphanBackgrounds) {
                    ok = succeeded([&] { return p.DeleteUnreferencedBkgBins(); });
                    p.m_bkgImageRefList.clear();
                }
                p.m_iconPressList.clear();
                return ok;
            }))
            return false;
        if (!run(S::Fonts, [&] { return succeeded([&] { return theApp.m_fontLibrary.CompileFonts(); }); }) ||
            !run(S::UserFiles, [&] { return succeeded([&] { return p.m_usrBinTable.BuildUsrBin(); }); }))
            return false;
        if (!run(S::LuaScript, [&] {
                if (!p.GetModelUserBin())
                    return true;
                return succeeded([&] { return p.m_luaScriptTable.BuildLuaMain(); });
            }))
            return false;
        if (!run(S::PagesBin, [&] {
                const bool ok = succeeded([&] { return p.WritePagesBin(); });
                return ok && QFileInfo(moduleOutput + QStringLiteral("PAGES.BIN")).isFile();
            }))
            return false;
        if (!run(S::PasswordFileAgain, [&] { return p.WriteSystemPasswordFile(); }) ||
            !run(S::Sounds, [&] { return succeeded([&] { return p.m_waveInfo.Compile(); }); }))
            return false;
        if (!run(S::ModbusScript, [&] {
                // The script editor's own export of "Modbus.xml" is under way:
                // its file is not taken half-written.
                if (p.m_bModbusExportBusy)
                    return true;
                p.m_bModbusExportBusy = 1;
                const bool ok = succeeded([&] { return p.CopyModbusXml(); });
                p.m_bModbusExportBusy = 0;
                return ok;
            }))
            return false;
        PostMessage(WM_BUILD_STATUS, kBuildDone, 0);

        const uint32_t fontBytes = CProjectManager::GetFolderSize(p.GetOutputFontDir());
        if (const int warning = FontSizeWarning(p.m_nScreenWidth, p.m_nScreenHeight, fontBytes))
            theApp.PrintOutput(texts().Output(warning));

        if (!run(S::IconPack, [&] { return !p.m_nIconConvertEnable || BuildIconLibraryBin(moduleOutput) != 0; }) ||
            !run(S::ConfigEnd, [&] { return PatchConfigFileEnd(moduleOutput + QStringLiteral("Config.KXM")) == 1; }))
            return false;
        return run(S::OutputInPlace, [&] {
            p.SetOutputBuildFolder(QString());
            // A fault made for a test stops the compile before the swap.
            if (m_compileFaultHook && m_compileFaultHook(S::OutputInPlace))
                return false;
            return p.WorkingCopyAtHand() && newOutput.Commit();
        });
    };

    const bool ok = steps();
    p.SetOutputBuildFolder(QString());
    if (!ok) {
        // Nothing of this compile is kept: records and pressed icons
        // collected so far would join the next compile's.
        p.m_compiledPage.Reset();
        p.m_iconPressList.clear();
        p.m_bModbusExportBusy = 0;
        // A new output put in place stays (a failure after that is one of
        // making its folder entry durable); anything else of it goes.
        newOutput.Abandon();
        if (!newOutput.ReplacedFolder().isEmpty())
            fw::DeleteFolderLater(newOutput.ReplacedFolder(), p.m_strLocation);
        QString failedStep = stepName(m_lastFailedStep);
        if (!g_failedStepFile.path.isEmpty())
            failedStep = GetProjectText(ProjectText::CompileStepFailedOn,
                                        {failedStep, p.SavedPath(g_failedStepFile.path),
                                         FailureReasonText(g_failedStepFile.reason)});
        theApp.PrintOutput(FillTextMarkers(texts().Output(OutputText::CompileFailed), {failedStep}));
        PostMessage(WM_BUILD_STATUS, kBuildFailed, 0);
        p.m_bCompileBusy = 0;
        if (m_nBuildMode == kModeCompileAndDownload)
            m_bCompiling = 0;
        return false;
    }
    // The last output goes on a thread of its own: nobody waits for it.
    if (!newOutput.ReplacedFolder().isEmpty())
        fw::DeleteFolderLater(newOutput.ReplacedFolder(), p.m_strLocation);
    theApp.PrintOutput(texts().Output(45));
    p.m_bCompileBusy = 0;

    if (m_nBuildMode == kModeCompile) {
        if (settings.m_bOpenOutputFolder)
            fw::ShellOpen(QDir::cleanPath(p.OutputFolderPath())); // in the case the folder has
    } else if (m_nBuildMode == kModeCompileAndDownload) {
        m_bCompiling = 0;
        if (m_pDlgUsb) {
            if (ExceedsDownloadLimit(p.GetFontOutputSize(), p.GetModuleOutputSize()))
                fw::MessageBox(this, texts().Dialog(kDialogOutputTooLarge), theApp.m_strProductName,
                               MB_OK | MB_ICONERROR);
            else
                StartModuleSearch();
        }
    }
    return true;
}

int CMainFrame::FontSizeWarning(int width, int height, uint32_t fontBytes)
{
    const bool smallScreen = (width == 480 && height == 272) || (width == 272 && height == 480);
    if (smallScreen)
        return fontBytes > kSmallScreenFontLimit ? 43 : 0;
    return fontBytes > kFontLimit ? 44 : 0;
}

bool CMainFrame::ExceedsDownloadLimit(uint32_t fontBytes, uint32_t moduleBytes)
{
    return uint64_t(fontBytes) + moduleBytes + 2048 > kDownloadLimit;
}

int CMainFrame::PatchConfigFileEnd(const QString& path)
{
    // A read that failed is told with its reason, like a write.
    QByteArray bytes;
    if (const int why = fw::ReadWholeFile(path, &bytes)) {
        fw::NoteFileFailure(path, why);
        return 0;
    }
    for (qsizetype i = std::max<qsizetype>(0, bytes.size() - 2); i < bytes.size(); ++i)
        bytes[i] = '\0';
    return fw::WriteFileAtomic(path, bytes) ? 1 : 0;
}

/*
 * Implements the application object, which owns the program-wide state and lends it to the service
 * functions. The constructor of theApp registers pointers to its members with those services and
 * the destructor takes them back, while other instances register nothing. Calls meant for the main
 * window pass through m_pMainLink and fall back to a neutral answer when it is null. Output lines
 * go through a replaceable sink, and refused field values and failed user-file writes are reported
 * the same way. LoadElementLimits adjusts the element limits, which the services see at once
 * because they hold the array's address.
 */
#include "app/core/CCorvaneApp.h"

#include "page/CPageElement.h"

#include "app/core/AppState.h"
#include "app/core/CRegeditApp.h"
#include "app/core/TextTable.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FileGroup.h"
#include "fw/files/FolderPath.h"
#include "fw/sys/ProgramFolder.h"
#include "fw/text/StrToL.h"
#include "fw/text/TypedText.h"
#include "page/HashEscapes.h"
#include "page/CPageServices.h"
#include "project/FileGroupTelling.h"
#include "project/ProjectTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

// Built during static initialisation, before main, so whatever its constructor calls must already
// work at that point.
CCorvaneApp theApp;

namespace {

struct LimitKey {
    // Exactly seven, because LoadElementLimits compares the key with the first seven characters of
    // a line.
    const char* key; // seven characters
    uint16_t highest;
};

// Rows 1 to 18 of the limits: the keys of "config.ini" and the largest
// value each takes.
constexpr LimitKey kLimitKeys[18] = {
    {"MAX_TPK", 512}, {"MAX_VPK", 512}, {"MAX_STR", 512}, {"MAX_NUM", 512}, {"MAX_Gra", 512}, {"MAX_Bit", 512},
    {"MAX_SST", 512}, {"MAX_ICO", 512}, {"MAX_ANI", 512}, {"MAX_RTC", 512}, {"MAX_Pro", 512}, {"MAX_IDX", 512},
    {"MAX_I32", 512}, {"MAX_TIM", 512}, {"MAX_PAN", 512}, {"MAX_BIT", 512}, {"MAX_QRC", 512}, {"MAX_TCH", 64},
};

constexpr char kLimitSection[] = "[ELEMENT_NUMBER_CONFIG]";
constexpr char kIconLimitKey[] = "MAX_RES_ICON";
constexpr int kIconLimitHighest = 10000;

void tellNumberRefused(const QString& typed, int min, int max)
{
    theApp.PrintOutput(
        OutputTextOf(OutputText::TypedValueRefused, {typed, QString::number(min), QString::number(max)}));
}

void tellHexRefused(const QString& typed) { theApp.PrintOutput(OutputTextOf(OutputText::TypedHexRefused, {typed})); }

} // namespace

// m_Multilingual is built from a member of m_editorState, so m_editorState has to stay declared
// before it in the class.
CCorvaneApp::CCorvaneApp()
    : m_nAppLook(0),
      m_bHiColorIcons(1),
      m_nFileVersionStamp(kFileVersionStamp),
      m_nOriginalProjectVersion(0),
      m_nReleaseNumber(947),
      m_strProductName(QString::fromUtf8(kProductName)),
      m_strVersionText(QStringLiteral("V9.47")),
      m_elementLimits(DefaultElementLimits()),
      m_Multilingual(m_editorState.m_nLanguage),
      m_bMultiSelection(0),
      m_bSingleSelection(0),
      m_bCanvasNotify(1),
      m_bShowTips(1)
{
    m_devModels.BuildDeviceModelTable();
    m_fontLibrary.SetProject(&m_projectManager);
    // Code without windows reaches the program's own state through the
    // services; other application objects (tests) keep theirs to themselves.
    if (this == &theApp)
        fillServices(true);
}

// Runs before any member is destroyed, so the services let go of their pointers while these are
// still valid.
CCorvaneApp::~CCorvaneApp()
{
    if (this == &theApp)
        fillServices(false);
}

// Filling and emptying share one list, so that a service added here is also cleared at the end. A
// pointer left behind would outlive the object.
void CCorvaneApp::fillServices(bool fill)
{
    // The plus turns the lambda into a plain function pointer, which gives both branches of the
    // conditional a common type with nullptr.
    SetOutputForwarder(fill ? +[](const QString& text) { theApp.PrintOutput(text); } : nullptr);
    fw::SetFileGroupTeller(fill ? &TellFileGroupOutcome : nullptr);
    // A number field's refusal, in the dialogs as in the grid, is a line.
    fw::SetNumberRefusalTeller(fill ? &tellNumberRefused : nullptr);
    fw::SetHexRefusalTeller(fill ? &tellHexRefused : nullptr);
    SetUiTexts(fill ? &m_Multilingual : nullptr);
    // The platform layer's reasons, and the system's, in the table's language.
    fw::SetLayerTextWriter(fill ? &TableLayerText : nullptr);
    fw::SetSystemReasonWriter(fill ? &FailureReasonText : nullptr);
    SetElementLimits(fill ? &m_elementLimits : nullptr);
    SetOpenPageDocuments(fill ? &m_pageDocuments : nullptr);
    SetEditorState(fill ? &m_editorState : nullptr);
    SetDeviceModels(fill ? &m_devModels : nullptr);
    SetCurrentProject(fill ? &m_projectManager : nullptr);
    SetFontLibrary(fill ? &m_fontLibrary : nullptr);
    SetPageServices(fill ? &m_projectManager.m_pageServices : nullptr);
    // Left with null members when emptying, which sends AppState back to its own values.
    AppStateLink state;
    if (fill) {
        state.productName = &m_strProductName;
        state.fileVersionStamp = &m_nFileVersionStamp;
        state.originalProjectVersion = &m_nOriginalProjectVersion;
        state.singleSelection = &m_bSingleSelection;
        state.multiSelection = &m_bMultiSelection;
    }
    SetAppState(state);
    // Nothing is installed when filling, as the link arrives later through SetMainWindowLink.
    if (!fill)
        InstallMainWindowLink(nullptr);
}

QString CCorvaneApp::GetExeFolder() { return fw::ProgramFolder(); }

QString CCorvaneApp::GetDataFolder() { return fw::ProgramDataFolder(); }

QString CCorvaneApp::GetUserFolder() { return fw::UserConfigFolder(); }

bool CCorvaneApp::WriteUserFile(const QString& path, const QByteArray& bytes)
{
    // Has to exist before the write starts, so that it can pick up the reason for a failure.
    fw::FileFailureCapture failure;
    const bool written = fw::WriteFileAtomic(path, bytes);
    TellUserFileWrite(path, written, failure.Reason());
    return written;
}

void CCorvaneApp::TellUserFileWrite(const QString& path, bool written, int reason)
{
    // Said once, not at every open or close that writes it again.
    if (written) {
        m_userFilesNotSaved.removeAll(path);
        return;
    }
    // Fail, fail, success, fail on one path prints two lines: the second failure is silent, the
    // success forgets the path, and the last failure is told again.
    if (m_userFilesNotSaved.contains(path))
        return;
    m_userFilesNotSaved.append(path);
    // A failure without a known reason is reported as a general input/output error.
    PrintOutput(OutputTextOf(OutputText::UserFileNotSaved, {path, FailureReasonText(reason != 0 ? reason : EIO)}));
}

QString CCorvaneApp::GetProgramPath()
{
    QString path = QCoreApplication::applicationFilePath();
    // Qt has no path to give while no QCoreApplication exists; the kernel's link to the running
    // executable then supplies it.
    if (path.isEmpty())
        path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return path;
}

void CCorvaneApp::SetMainWindowLink(CMainWindowLink* link)
{
    {
        // The lock ends with this block, before InstallMainWindowLink takes its own, so the two
        // are never held together.
        std::lock_guard<std::mutex> lock(m_linkLock);
        m_pMainLink = link;
    }
    if (this == &theApp)
        InstallMainWindowLink(link);
}

bool CCorvaneApp::PostMainWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Held across PostMessage so that the link can't be replaced during the call. An
    // implementation of PostMessage must therefore not call SetMainWindowLink or this method,
    // since the mutex is not recursive.
    std::lock_guard<std::mutex> lock(m_linkLock);
    return m_pMainLink && m_pMainLink->PostMessage(message, wParam, lParam);
}

LRESULT CCorvaneApp::ShowElementProperties(int kind, CPageElement* element)
{
    return m_pMainLink ? m_pMainLink->ShowElementProperties(kind, element) : 0;
}

void CCorvaneApp::RefreshElementProperties(int kind, CPageElement* element)
{
    if (m_pMainLink)
        m_pMainLink->RefreshElementProperties(kind, element);
}

void CCorvaneApp::RefreshProperties()
{
    if (m_pMainLink)
        m_pMainLink->RefreshProperties();
}

bool CCorvaneApp::ShowPropertiesPane() { return m_pMainLink && m_pMainLink->ShowPropertiesPane(); }

void CCorvaneApp::ShowMessage(const QString& text)
{
    if (m_pMainLink)
        m_pMainLink->ShowMessage(text);
}

void CCorvaneApp::ApplyModelChange(const QString& modelName)
{
    if (m_pMainLink)
        m_pMainLink->ApplyModelChange(modelName);
}

CPageElement* CCorvaneApp::GetPropertiesElement()
{
    return m_pMainLink ? m_pMainLink->GetPropertiesElement() : nullptr;
}

int CCorvaneApp::GetPropertiesKind() { return m_pMainLink ? m_pMainLink->GetPropertiesKind() : 0; }

void CCorvaneApp::ShowElementGeometry(CPageElement* element)
{
    // The kind is taken from the element itself, so a null element has to be stopped here.
    if (m_pMainLink && element)
        m_pMainLink->ElementGeometrySet(element, element->m_elementType);
}

LRESULT CCorvaneApp::ShowPageProperties(CWorkArea* area)
{
    // The pane's message carries the object whatever its kind; the page
    // grid reads it back as the work area.
    return ShowElementProperties(108, reinterpret_cast<CPageElement*>(area));
}

float CCorvaneApp::GetZoom() const { return m_pMainLink ? m_pMainLink->GetZoom() : 1.0f; }

bool CCorvaneApp::HasMainWindow() const { return m_pMainLink != nullptr; }

void CCorvaneApp::SaveProject()
{
    if (m_pMainLink)
        m_pMainLink->SaveProject();
}

void CCorvaneApp::AddPageDocument(CPageDocumentLink* document)
{
    if (document)
        m_pageDocuments.push_back(document);
}

void CCorvaneApp::RemovePageDocument(CPageDocumentLink* document)
{
    // Removes every entry equal to the pointer and does nothing when there is none.
    std::erase(m_pageDocuments, document);
}

CWorkArea* CCorvaneApp::FindPageWorkArea(const QString& pageName) const
{
    // The leading "::" selects the free function; without it the name would resolve to this
    // method.
    return ::FindPageWorkArea(m_pageDocuments, pageName);
}

bool CCorvaneApp::CreateFolderPath(const QString& path) { return fw::CreateFolderPath(path); }

QByteArray CCorvaneApp::ToNarrowString(const QString& text) { return ::ToNarrowString(text); }

long CCorvaneApp::HexTextToInt(const QString& text)
{
    // The files were made where long has 32 bits: a value beyond them reads
    // as the nearest limit.
    return StrToL(text, 16);
}

void CCorvaneApp::RefreshFileAssociation()
{
    // An installed program's association comes with its package (desktop
    // entry and type in share/); the per-user one is for a build tree.
    if (fw::IsInstalledProgram())
        return;
    CRegeditApp reg;
    const QString progId = CRegeditApp::ProgIdFor(m_nReleaseNumber);
    if (!reg.IsExtensionRegistered(QStringLiteral(".vz9"), progId))
        return;
    reg.Register(QStringLiteral(".vz9"), GetProgramPath());
}

void CCorvaneApp::PrintOutput(const QString& text)
{
    // The sink is copied under the lock and called after its release, so a sink may itself print
    // or install another sink without deadlock.
    OutputSink sink;
    {
        std::lock_guard<std::mutex> lock(m_outputMutex);
        sink = m_outputSink;
    }
    DeliverOutputLine(sink, text);
}

void CCorvaneApp::SetOutputSink(OutputSink sink)
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    m_outputSink = std::move(sink);
}

// "MAX_STR=300;" gives 300. A line without "=", without ";" after it, or with nothing between the
// two gives -1.
int CCorvaneApp::ParseLimitValue(const QString& line)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return -1;
    const QString rest = line.mid(eq + 1);
    const qsizetype semi = rest.indexOf(';');
    if (semi <= 0)
        return -1;
    // The C library's decimal conversion of the text before the ";".
    return StrToL(QStringView(rest).left(semi), 10);
}

void CCorvaneApp::LoadElementLimits(const QString& folder)
{
    // A user raises limits with a "config.ini" of their own, since the one
    // the program ships lies in a folder they cannot write. Either is only
    // read (the shipped one is read-only once installed).
    const QString name = QStringLiteral("config.ini");
    QString path = folder + name;
    // A folder passed in is used as it stands, with no fallback, and must end in "/" because the
    // name is simply appended.
    if (folder.isEmpty()) {
        path = GetUserFolder() + name;
        if (!QFileInfo::exists(path))
            path = GetDataFolder() + name;
    }
    QFile file(path);
    // Without a readable file the limits keep their present values.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextStream in(&file);
    // The file is plain 8-bit text; its keys and numbers are ASCII.
    in.setEncoding(QStringConverter::Latin1);
    const auto& defaults = DefaultElementLimits();
    bool inSection = false;
    while (!in.atEnd()) {
        QString line = in.readLine();
        if (line.endsWith('\r'))
            line.chop(1);
        if (!inSection) {
            // The header has to be the whole line. Once it is found, every following line is
            // examined up to the end of the file.
            inSection = line == QLatin1String(kLimitSection);
            continue;
        }
        const QString head = line.left(7);
        // The row indexes kLimitKeys, the defaults and m_elementLimits alike, so the three must
        // keep the same order.
        for (int row = 0; row < 18; ++row) {
            if (head != QLatin1String(kLimitKeys[row].key))
                continue;
            const int v = ParseLimitValue(line);
            // The file can raise a limit but not lower it: a value up to the default, including
            // the -1 of an unreadable line, gives the default. A value above both the default and
            // the row's highest changes nothing, so MAX_STR=513; is ignored rather than cut to
            // 512.
            if (v <= defaults[row])
                m_elementLimits[row] = defaults[row];
            else if (v <= kLimitKeys[row].highest)
                m_elementLimits[row] = static_cast<uint16_t>(v);
            break;
        }
        // The icon key is longer than seven characters, so it is compared whole up to "=". Its
        // first seven, "MAX_RES", match no row above.
        const qsizetype eq = line.indexOf('=');
        QString key = eq < 0 ? QString() : line.left(eq);
        while (key.endsWith('\t'))
            key.chop(1);
        // Lets "MAX_RES_ICON = 500;" match despite the space before "=".
        while (key.endsWith(' '))
            key.chop(1);
        if (key == QLatin1String(kIconLimitKey)) {
            int v = ParseLimitValue(line);
            // Unlike the rows above, too large a value is capped, not ignored: 12000 becomes
            // 10000.
            if (v > kIconLimitHighest)
                v = kIconLimitHighest;
            m_elementLimits[kLimitResourceIcons] = static_cast<uint16_t>(v);
        }
    }
}

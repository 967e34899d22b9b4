// The project's build steps: every page and global page compiled into the
// compiled-page builder, the page pictures no page used deleted from the
// output, "PAGES.BIN" written and "Modbus.xml" copied into the output.
#include "project/CProjectManager.h"

#include "fw/files/FolderListing.h"

#include "app/core/OutputSink.h"
#include "app/core/TextTable.h"
#include "canvas/PageFile.h"
#include "fw/base/WorkPoint.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "project/ProjectTexts.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// "ERROR:Can not find" of the UI text table.
constexpr int kTextCanNotFind = 64;

const QString kPageOk = QStringLiteral("   OK");

} // namespace

bool CProjectManager::compilePageFile(const CUnit& entry, const QString& folder, bool global)
{
    const QString path = fw::FileIn(folder, entry.GetFileName());
    // A page file that cannot be looked at (its disk taken away, a read
    // error) is not missing: the page stays in the project.
    if (const int why = fw::LookUpFailure(path)) {
        PrintOutput(GetProjectText(ProjectText::PageNotCompiled, SavedPath(path), FailureReasonText(why)));
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        PrintOutput(UiTexts().Output(kTextCanNotFind) + entry.GetName());
        // The entry may be gone after this: its name is copied first.
        const QString name = entry.GetName();
        if (global)
            m_globalPageTable.DeleteGlobalPage(name);
        else
            m_pageTable.DeletePage(name);
        return false;
    }
    // The page is read into a work area of its own: the compile works on
    // copies of the elements, never on those of an open page.
    CWorkArea area;
    QString error;
    if (!LoadPageFile(path, m_config.m_nProjectVersion, area, &error)) {
        PrintOutput(GetProjectText(ProjectText::PageNotCompiled, SavedPath(path), error));
        return false;
    }
    if (!global) {
        m_compiledPage.BuildPage(&area, uint16_t(entry.m_nId));
    } else {
        // Once for every page of the range that exists, under its number.
        // The range is taken as the project file holds it: only numbers a
        // page can have are walked, so a range that starts below 0 starts
        // at page 0, and one whose end lies below its start (or at -1)
        // compiles nothing.
        int highest = -1;
        for (const CUnit* page : m_pageTable.GetPages().GetList())
            if (page)
                highest = std::max(highest, page->m_nId);
        const int first = std::max(entry.m_nValue1, 0);
        const int last = std::min(entry.m_nValue2, highest);
        for (int i = first; i <= last; ++i) {
            if (GetPageId(QStringLiteral("PG%1").arg(i, 4, 10, QLatin1Char('0'))) != -1)
                m_compiledPage.BuildPage(&area, uint16_t(i));
        }
    }
    PrintOutput(entry.GetName() + kPageOk);
    return true;
}

bool CProjectManager::compilePageTable(CPagesTable& table, const QString& folder, bool global)
{
    if (folder.isEmpty())
        return false;
    // A missing page leaves the table while it is walked: walk a copy of
    // the names and look each entry up again.
    QStringList names;
    for (const CUnit* entry : table.GetPages().GetList())
        if (entry)
            names.push_back(entry->GetName());
    bool ok = true;
    for (const QString& name : names) {
        fw::WorkPoint();
        const CUnit* entry = table.GetPages().FindByName(name);
        if (entry && !compilePageFile(*entry, folder, global))
            ok = false;
    }
    return ok;
}

bool CProjectManager::CompilePages()
{
    // A compile starts here: what an earlier one left (cut out icons whose
    // files the output no longer holds, records never written because it
    // stopped) is not carried into this one.
    m_compiledPage.Reset();
    m_iconPressList.clear();
    return compilePageTable(m_pageTable, GetPagesDir(), false);
}

bool CProjectManager::CompileGlobalPages()
{
    return compilePageTable(m_globalPageTable, GetGlobalPagesDir(), true);
}

bool CProjectManager::DeleteUnreferencedBkgBins()
{
    const QString output = GetModuleOutputDir();
    bool ok = true;
    if (!output.isEmpty()) {
        for (const CUnit* entry : GetBkgImageList()) {
            if (!entry || IsBkgImageReferenced(entry->m_nId))
                continue;
            const QString path = output + entry->GetFileName().left(6) + QStringLiteral(".bin");
            if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
                continue;
            if (!QFile::remove(path)) {
                PrintOutput(GetProjectText(ProjectText::PictureNotDeleted, SavedPath(path)));
                ok = false;
            }
        }
    }
    m_bkgImageRefList.clear();
    return ok;
}

bool CProjectManager::WritePagesBin()
{
    const QString output = GetModuleOutputDir();
    if (!output.isEmpty() && m_compiledPage.WritePagesBin(output))
        return true;
    PrintOutput(GetProjectText(ProjectText::PagesBinNotWritten, SavedPath(output + QStringLiteral("PAGES.BIN"))));
    return false;
}

bool CProjectManager::CopyModbusXml()
{
    const QString resource = GetResourceDir();
    const QString output = GetModuleOutputDir();
    if (resource.isEmpty() || output.isEmpty())
        return false;
    const QString source = fw::FileIn(resource, QStringLiteral("Modbus.xml"));
    if (!QFileInfo(source).isFile())
        return true;
    const QString target = output + QStringLiteral("Modbus.xml");
    // A target already there (written by the script editor's export) is
    // kept as it is.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return true;
    QString error;
    if (!fw::CopyFileAtomic(source, target, &error)) {
        PrintOutput(GetProjectText(ProjectText::ModbusNotCopied, SavedPath(source), error));
        return false;
    }
    PrintOutput(OutputPathShown(target) + kPageOk);
    // The script editor's Save leaves "Script.xml" the newer of the two,
    // its Export not (ScriptFileTimes): the module runs the export.
    const QString script = fw::FileIn(resource, QStringLiteral("Script.xml"));
    if (QFileInfo(script).isFile() && QFileInfo(script).lastModified() > QFileInfo(source).lastModified())
        PrintOutput(GetProjectText(ProjectText::ModbusOlderThanScript, SavedPath(script), SavedPath(source)));
    return true;
}

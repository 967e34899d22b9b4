// The project's work on its page files: the open page documents, the
// conversion of the pages of older projects, and the rewriting of
// references when an icon, a page picture or a page gets another number.
#include "project/CProjectManager.h"

#include "canvas/CPagesTable.h"

#include "app/core/AppState.h"
#include "app/core/CMainWindowLink.h"
#include "app/core/CPageDocumentLink.h"
#include "app/core/OutputSink.h"
#include "app/core/TextTable.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "fw/base/WorkPoint.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FileGroup.h"
#include "fw/files/FolderListing.h"
#include "fw/ui/DialogHook.h"
#include "page/ElementType.h"
#include "project/ProjectStamp.h"
#include "project/ProjectTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <vector>

namespace {

const QString kNone = QStringLiteral("None");

// The page-file conversions of one page of a project of stamp v.
void upgradeElements(CElementTable& table, uint32_t v)
{
    if (v <= 302)
        table.RefreshTextElements();
    if (v < 324)
        table.FitProgressBarsToIcon();
    if (v < 2017102)
        table.NormalizeVpTypeTags();
    if (v < 2018900)
        table.ConvertLegacyElements();
    if (v >= 2018915)
        return;
    for (CPageElement* e : table.GetElementList()) {
        switch (e->m_elementType) {
        case kTypeTpkSlider2:
        case kTypeTpkRing2:
            // The stored value became thousandths of the divisor.
            if (e->m_i64Param3 != 0) {
                const uint64_t product = static_cast<uint64_t>(e->m_i64Param1) * 1000u;
                const uint64_t quotient = product / static_cast<uint64_t>(e->m_i64Param3);
                e->m_i64Param1 = static_cast<int32_t>(static_cast<uint32_t>(quotient));
            }
            break;
        case kTypeTpkToggle:
            e->m_DotHeight = e->m_bUnfixedChar;
            if (e->m_uPressType != 2 && e->m_uPressType != 3)
                e->m_uPressType = 2;
            break;
        case kTypeTachometer:
            if (e->m_wVPMode == 0) {
                for (int i : {4, 5})
                    if (e->m_nParam[i] != 0 && e->m_nParam[i] != 1)
                        e->m_nParam[i] = 0;
            } else if (e->m_wVPMode == 4) {
                // The end value became the angle swept from the start value.
                const int min = e->m_iMinValue, max = e->m_iMaxValue;
                if (e->m_bUnfixedChar != 0)
                    e->m_iMaxValue = max >= min ? max - min : max - min + 360;
                else
                    e->m_iMaxValue = min >= max ? min - max : min - max + 360;
            }
            break;
        default:
            break;
        }
    }
}

} // namespace

// The page link's own save goes to the program's project, so that its
// class's table lies with the model that saves pages.
bool CPageDocumentLink::SavePage() { return CurrentProject().SavePageDocument(*this); }

bool CProjectManager::SavePageDocument(CPageDocumentLink& document)
{
    CWorkArea* area = document.GetWorkArea();
    if (!area)
        return false;
    const QString title = document.GetTitle();
    // Without a project set up there is no folder to write into: the page
    // is not saved, and the caller keeps it.
    if (!QDir::isAbsolutePath(m_strLocation)) {
        PrintOutput(GetProjectText(ProjectText::PageWithoutFolder, title, m_strLocation));
        return false;
    }
    // Nor into a working copy that was moved away: nothing is made at its
    // old place, and the page keeps its changes.
    if (const int why = WhyWorkingCopyIsNotOwn()) {
        PrintOutput(WorkingCopyGoneLine(why));
        return false;
    }
    // The folder getters make a missing folder.
    const QString folder = title.startsWith(QLatin1String("GPG")) ? GetGlobalPagesDir() : GetPagesDir();
    const QString file = fw::FileIn(folder, title.left(6));
    QString error;
    if (!QFileInfo(folder).isDir())
        error = OutputTextOf(OutputText::PageFolderNotMade, {folder});
    else if (StorePageFile(file, m_config.m_nProjectVersion, *area, &error))
        return true;
    PrintOutput(FillTextMarkers(UiTexts().Output(OutputText::PageNotSaved), {title, file, error}));
    return false;
}

bool CProjectManager::ClosePageDocuments(const QString& title)
{
    // Closing takes a document out of the application's list.
    const std::vector<CPageDocumentLink*> documents = OpenPageDocuments();
    bool saved = true;
    for (CPageDocumentLink* d : documents) {
        if (!d->HasView())
            continue;
        const bool ok = d->SavePage();
        if (title.isEmpty()) {
            // A page that could not be written stays open with its changes.
            if (ok)
                d->CloseDocument();
            saved = saved && ok;
            continue;
        }
        if (d->GetTitle() == title) {
            // The page is going: its window goes whatever its save did.
            d->DiscardDocument();
            return saved;
        }
        saved = saved && ok;
    }
    ShowElementProperties(0, nullptr);
    return saved;
}

void CProjectManager::DiscardPageDocuments()
{
    const std::vector<CPageDocumentLink*> documents = OpenPageDocuments();
    for (CPageDocumentLink* d : documents)
        if (d->HasView())
            d->DiscardDocument();
    ShowElementProperties(0, nullptr);
}

bool CProjectManager::SavePageDocuments(const QString& title)
{
    GetPagesDir();
    GetGlobalPagesDir();
    bool ok = true;
    for (CPageDocumentLink* d : OpenPageDocuments()) {
        fw::WorkPoint();
        if (title.isEmpty()) {
            ok = d->SavePage() && ok;
        } else if (d->GetTitle() == title) {
            return d->SavePage();
        }
    }
    return ok;
}

void CProjectManager::ClearActiveSelection()
{
    // As a press on the empty canvas does: a deselected key's pop-up
    // windows go with its selection.
    if (g_CurrentWorkArea)
        g_CurrentWorkArea->DeselectAllExcept(nullptr);
}

bool CProjectManager::UpgradeProject()
{
    const uint32_t v = m_config.m_nProjectVersion;
    SetOriginalProjectVersion(static_cast<int>(v));
    if (v <= 304)
        m_addressTable.RebuildFreeLists();
    if (v >= stamp::kCurrent)
        return true;
    if (v <= 316)
        m_addressTable.AddTimerVps();

    // Every page is read and converted before any file is written: a page
    // left in its old form under the new stamp could never be read again.
    // The global pages are converted as well: read later with the
    // program's stamp, an older global page file would be misread.
    struct Converted {
        QString path;
        QByteArray before;
        QByteArray after;
    };
    std::vector<Converted> pages;
    QString failedPage, failure;
    forEachPageEntry([&](const CUnit&, const QString& path) {
        if (!failedPage.isEmpty() || !QFileInfo(path).isFile())
            return;
        CWorkArea area;
        QString error;
        QFile file(path);
        const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (!LoadPageFile(path, v, area, &error)) {
            failedPage = path;
            failure = error;
            return;
        }
        m_config.m_nProjectVersion = stamp::kCurrent;
        upgradeElements(area.m_elementTable, v);
        pages.push_back({path, before, StorePageBytes(area, stamp::kCurrent)});
        m_config.m_nProjectVersion = v;
    });
    for (size_t i = 0; i < pages.size() && failedPage.isEmpty(); ++i) {
        if (fw::WriteFileAtomic(pages[i].path, pages[i].after, &failure))
            continue;
        failedPage = pages[i].path;
        // The pages written so far go back to what they were.
        for (size_t k = 0; k < i; ++k)
            fw::WriteFileAtomic(pages[k].path, pages[k].before);
    }
    if (!failedPage.isEmpty()) {
        fw::MessageBox(nullptr, GetProjectText(ProjectText::PageUpgradeFailed, SavedPath(failedPage), failure));
        return false;
    }

    if (v / 1000 == 2017) {
        m_usrBinTable.UpgradeUsrBinIndex();
        m_luaScriptTable.UpgradeLuaIndex();
    }
    if (v < 2018900 && !pages.empty()) {
        const QString old = ProjectFile(QStringLiteral(".vzk"));
        if (QFileInfo(old).isFile())
            QFile::rename(old, ProjectFile(QStringLiteral(".vz9")));
    }
    m_config.m_nProjectVersion = stamp::kCurrent;
    return true;
}

namespace {

// The page's own background picture, as the work area takes it: "None"
// and no picture when its file is missing.
void takeBackground(CProjectManager& project, CWorkArea& area, const QString& name)
{
    area.m_strBkgImage = name;
    area.m_strBkgImagePath =
        fw::FileIn(project.GetBkgImagesDir(), project.GetBkgImageFileName(name) + QStringLiteral(".bmp"));
    area.m_bShowImage = QFileInfo(area.m_strBkgImagePath).isFile() ? 1 : 0;
    if (!area.m_bShowImage)
        area.m_strBkgImage = kNone;
}

} // namespace

namespace {

// The page files of a folder by number, as the folder holds them: the
// names of six characters that carry the key's prefix and then a number
// (of names that differ only in case, the one written as the key, else
// the first in listing order).
using PageFilesByNumber = std::array<QString, CPagesTable::kHighestPageId + 1>;
PageFilesByNumber pageFilesIn(const QString& folder, const QString& prefix, QString (*key)(int))
{
    PageFilesByNumber files;
    const qsizetype digits = prefix.size();
    for (const QString& name : fw::ListFolder(folder, fw::ListFiles)) {
        if (name.size() != 6 || !name.startsWith(prefix, Qt::CaseInsensitive) || !name.at(digits).isDigit())
            continue;
        bool ok = false;
        const int n = name.mid(digits).toInt(&ok);
        if (!ok || n < 0 || n > CPagesTable::kHighestPageId || !files[static_cast<size_t>(n)].isEmpty())
            continue;
        // The name as written wins over one that differs in case.
        if (name != key(n) && QFileInfo::exists(folder + key(n)))
            continue;
        files[static_cast<size_t>(n)] = name;
    }
    return files;
}

} // namespace

// Open pages and global pages change in memory (and are saved with the
// page); every other page file of both folders is read and changed, and
// the files the change touched take their new contents as one group (a
// kill leaves every page renamed or none, and taking the working copy
// back finishes or undoes it). Each folder is listed once.
void CProjectManager::changeInPages(const QString& oldName,
                                    const std::function<void(CWorkArea&, CPageDocumentLink*)>& change)
{
    using Marks = std::array<bool, CPagesTable::kHighestPageId + 1>;
    Marks openPages{};
    Marks openGlobalPages{};
    for (CPageDocumentLink* d : OpenPageDocuments()) {
        CWorkArea* area = d->GetWorkArea();
        if (!area)
            continue;
        const QString title = d->GetTitle();
        // A global page's number reads 0 and says nothing about page 0:
        // its own number is that of its key.
        const bool global = title.startsWith(QLatin1String("GPG"));
        bool ok = !global && title.startsWith(QLatin1String("PG"));
        const int n = global ? title.mid(3, 3).toInt(&ok) : area->GetPageNumber();
        if (ok && n >= 0 && n <= CPagesTable::kHighestPageId)
            (global ? openGlobalPages : openPages)[static_cast<size_t>(n)] = true;
        change(*area, d);
    }
    const uint32_t version = m_config.m_nProjectVersion;
    fw::FileGroup group(GetProjectDir());
    const auto notRenamed = [&](const QString& path, const QString& why) {
        PrintOutput(GetProjectText(ProjectText::ReferenceNotRenamedInPage, {SavedPath(path), oldName.left(6), why}));
    };
    const struct {
        QString folder;
        QString prefix;
        QString (*key)(int);
        const Marks& open;
    } folders[] = {{GetPagesDir(), QStringLiteral("PG"), &CPagesTable::PageKey, openPages},
                   {GetGlobalPagesDir(), QStringLiteral("GPG"), &CPagesTable::GlobalPageKey, openGlobalPages}};
    for (const auto& f : folders) {
        if (f.folder.isEmpty())
            continue;
        const PageFilesByNumber files = pageFilesIn(f.folder, f.prefix, f.key);
        for (int n = 0; n <= CPagesTable::kHighestPageId; ++n) {
            if (f.open[static_cast<size_t>(n)] || files[static_cast<size_t>(n)].isEmpty())
                continue;
            const QString path = f.folder + files[static_cast<size_t>(n)];
            QFile file(path);
            CWorkArea area;
            QString error;
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            if (bytes.isEmpty() || !LoadPageBytes(bytes, version, area, &error)) {
                PrintOutput(GetProjectText(ProjectText::PageFileUnreadable, f.key(n), error));
                continue;
            }
            const QByteArray before = StorePageBytes(area, version);
            change(area, nullptr);
            const QByteArray after = StorePageBytes(area, version);
            if (after != before && !group.Write(path, after, &error))
                notRenamed(path, error);
        }
    }
    const QStringList staged = group.Targets();
    QString why;
    if (!group.IsEmpty() && !group.Commit(&why))
        for (const QString& path : staged)
            notRenamed(path, why);
}

QStringList CProjectManager::PagesUsingPicture(const QString& name, bool icon)
{
    // The references are found as a renumbering finds them, on scratch
    // copies of the pages: an element whose field took the marker uses it.
    const QString marker = QStringLiteral("\x01");
    const uint32_t version = m_config.m_nProjectVersion;
    QStringList users;
    forEachPageEntry([&](const CUnit& entry, const QString& file) {
        CWorkArea area;
        if (!QFileInfo(file).isFile() || !LoadPageFile(file, version, area))
            return;
        const QString page = entry.GetFileName().left(6);
        if (!icon && area.m_strBkgImage != kNone && area.m_strBkgImage.left(6) == name.left(6))
            users << page;
        if (icon)
            area.m_elementTable.RenameIconReferences(name, marker);
        else
            area.m_elementTable.RenameImageReferences(name, marker);
        for (const CPageElement* e : area.m_elementTable.GetElementList())
            if (e->m_strIcon == marker || e->m_strTitle == marker)
                users << QStringLiteral("%1 %2 %3").arg(page, CPageElement::GetTypeName(e->m_elementType),
                                                         QString::number(e->m_elementID));
    });
    return users;
}

void CProjectManager::ChangeIconIdInPages(const QString& oldName, const QString& newName)
{
    changeInPages(oldName, [&](CWorkArea& area, CPageDocumentLink*) {
        area.m_elementTable.RenameIconReferences(oldName, newName);
    });
}

void CProjectManager::ChangeBkgImageIdInPages(const QString& oldName, const QString& newName)
{
    changeInPages(oldName, [&](CWorkArea& area, CPageDocumentLink*) {
        area.m_elementTable.RenameImageReferences(oldName, newName);
        if (area.m_strBkgImage != kNone && area.m_strBkgImage.left(6) == oldName)
            takeBackground(*this, area, newName);
    });
}

QList<std::pair<QString, QString>> CProjectManager::ChangePageIdInPages(const QString& oldName, const QString& newName)
{
    changeInPages(oldName, [&](CWorkArea& area, CPageDocumentLink* document) {
        area.m_elementTable.RenamePageReferences(oldName, newName);
        if (document) {
            if (document->GetTitle().left(6) == oldName) {
                area.m_strPageName = newName;
                document->SetTitle(newName);
            }
        } else if (area.m_strPageName.left(6) == oldName) {
            area.m_strPageName = newName;
        }
    });
    if (m_config.m_strStartPage.left(6) == oldName)
        m_config.m_strStartPage = newName + QStringLiteral(".KXM");
    return followPageInGlobalRanges(oldName.left(6), newName.left(6));
}

// A global page covers the pages of its range that exist (its first number
// read as 0 when below it). A page renumbered out of a range takes the
// range with it where it can without the range covering a page it did not
// cover: the range grows to the new number, or a range that covered that
// page alone becomes the new number alone. Otherwise, and where a page
// comes into a range it was not in, a line says which global page changed
// what it covers. The open document of a global page whose range changed
// takes its new text.
QList<std::pair<QString, QString>> CProjectManager::followPageInGlobalRanges(const QString& oldKey,
                                                                             const QString& newKey)
{
    bool ok = false;
    const int oldId = oldKey.mid(2).toInt(&ok);
    bool ok2 = false;
    const int newId = newKey.mid(2).toInt(&ok2);
    QList<std::pair<QString, QString>> renamed;
    if (!ok || !ok2 || oldId == newId)
        return renamed;
    const auto inRange = [](int page, int lo, int hi) { return page >= std::max(lo, 0) && page <= hi; };
    for (CUnit* entry : m_globalPageTable.GetPages().GetList()) {
        if (!entry)
            continue;
        const int first = entry->m_nValue1;
        const int last = entry->m_nValue2;
        const bool before = inRange(oldId, first, last);
        if (before == inRange(newId, first, last))
            continue;
        const QString name = entry->GetName();
        if (!before) {
            PrintOutput(GetProjectText(ProjectText::GlobalPageNowCovers, {name, newKey, oldKey}));
            continue;
        }
        // Whether a range covers the renumbered page and exactly the other
        // pages the old range covered.
        const auto coversTheSamePages = [&](int lo, int hi) {
            for (const CUnit* page : m_pageTable.GetPages().GetList()) {
                if (!page)
                    continue;
                const bool wanted = page->m_nId == newId || inRange(page->m_nId, first, last);
                if (inRange(page->m_nId, lo, hi) != wanted)
                    return false;
            }
            return true;
        };
        int lo = std::min(first, newId);
        int hi = std::max(last, newId);
        if (!coversTheSamePages(lo, hi))
            lo = hi = newId;
        if (!coversTheSamePages(lo, hi)) {
            PrintOutput(GetProjectText(ProjectText::GlobalPageNoLongerCovers, {name, newKey, oldKey}));
            continue;
        }
        CPagesTable::SetGlobalPageRange(*entry, lo, hi);
        const QString text = entry->GetName();
        for (CPageDocumentLink* d : OpenPageDocuments()) {
            if (d->GetTitle() != name)
                continue;
            if (CWorkArea* area = d->GetWorkArea())
                area->m_strPageName = text;
            d->SetTitle(text);
        }
        PrintOutput(GetProjectText(ProjectText::GlobalPageRangeFollows, {name, text, oldKey, newKey}));
        renamed.append({name, text});
    }
    return renamed;
}

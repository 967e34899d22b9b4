/*
 * Keeps the script's sections in step with the project's pages. A move or a drop is written as an
 * edit of one XML tree, and a shared routine applies it to both files, commits the results as one
 * group and then settles the order of their modification times. The registered follower is told
 * only after that has succeeded, so a failed write leaves the editor's script alone too. Counting
 * commands asks the follower first and turns to the files when it has no answer or no commands.
 */
#include "script/ScriptPageSections.h"

#include "fw/files/FileGroup.h"
#include "fw/files/FolderListing.h"
#include "fw/xml/XmlNodeTree.h"
#include "script/CScriptModel.h"
#include "script/ScriptCodes.h"
#include "script/ScriptFileTimes.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

using fw::XmlNode;

namespace {

// Only the pointer is kept and nothing here deletes it, so a follower must be replaced or set to
// null before it is destroyed.
CScriptSectionFollower* g_follower = nullptr;

const char* const kFiles[] = {"Script.xml", "Modbus.xml"};

bool isNamed(const XmlNode& node, QLatin1StringView name) { return node.name.compare(name, Qt::CaseInsensitive) == 0; }

// The page a section names, as the reader takes it ("PageNo" in any case;
// 65535, no page, without one).
int pageOf(const XmlNode& section)
{
    // The first PageNo attribute decides. Its number is cut to 16 bits, so "65537" reads as page
    // 1, and an empty one counts as no page.
    for (const auto& a : section.attributes)
        if (a.first.compare(QLatin1String("PageNo"), Qt::CaseInsensitive) == 0)
            return a.second.isEmpty() ? 0xFFFF : static_cast<uint16_t>(ScriptNumber(a.second));
    return 0xFFFF;
}

void setPageOf(XmlNode& section, int page)
{
    for (auto& a : section.attributes)
        if (a.first.compare(QLatin1String("PageNo"), Qt::CaseInsensitive) == 0) {
            a.second = QString::number(page);
            return;
        }
}

// A file of the folder read as a script document; false for one that is
// missing or is no script.
bool readScript(const QString& path, XmlNode* root)
{
    QFile file(path);
    // The size is tested before the file is opened, so an oversized one is not loaded into memory.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() > CScriptModel::kMaxFileBytes ||
        !file.open(QIODevice::ReadOnly))
        return false;
    // The limits of the script reader: what it reads is changed here.
    constexpr fw::XmlReadLimits kLimits{/*maxDepth*/ 16, /*maxNodes*/ 250000};
    QString error;
    return fw::ReadXmlTree(file.readAll(), root, &error, kLimits) && isNamed(*root, QLatin1StringView("Modbus"));
}

int commandsIn(const QString& path, int page)
{
    XmlNode root;
    if (!readScript(path, &root))
        return 0;
    for (XmlNode& child : root.children)
        if (isNamed(child, QLatin1StringView("Page")) && pageOf(child) == page)
            return int(child.children.size()); // the reader takes the first
    return 0;
}

// Each file's sections changed by `change` (which tells whether it changed
// any), both written in one group; the script's time keeps its order
// against the export's.
bool changeFiles(const QString& resourceDir, const std::function<bool(XmlNode&)>& change, QString* error)
{
    const QString script = fw::FileIn(resourceDir, QLatin1String(kFiles[0]));
    const QString modbus = fw::FileIn(resourceDir, QLatin1String(kFiles[1]));
    // Must be read before the commit, because writing the files gives them new times and the old
    // order would be lost.
    const bool scriptNewer = QFileInfo(script).isFile() && QFileInfo(modbus).isFile() &&
                             QFileInfo(script).lastModified() > QFileInfo(modbus).lastModified();
    fw::SweepAbandonedEntries(resourceDir);
    fw::FileGroup group(resourceDir);
    for (const QString& path : {script, modbus}) {
        XmlNode root;
        // A file that is missing, is no script or needs no change is skipped without an error;
        // only a failed Write stops the work, before the commit.
        if (readScript(path, &root) && change(root) &&
            !group.Write(path, fw::WriteXmlTreeUtf16(root, fw::XmlDeclaration::Omitted), error))
            return false;
    }
    // Nothing to write is a success, so the caller still tells the follower, whose script may have
    // a section that the files lack.
    if (group.IsEmpty())
        return true;
    if (!group.Commit(error))
        return false;
    KeepScriptFileTimes(script, modbus, scriptNewer);
    return true;
}

} // namespace

void SetScriptSectionFollower(CScriptSectionFollower* follower) { g_follower = follower; }

CScriptSectionFollower* ScriptSectionFollower() { return g_follower; }

int ScriptCommandsOfPage(const QString& resourceDir, int page)
{
    // Only a negative answer sends the count to "Script.xml". A follower's 0 is a real answer:
    // that file is then skipped and "Modbus.xml" is counted.
    int held = g_follower ? g_follower->CommandsOfPage(page) : -1;
    if (held < 0)
        held = commandsIn(fw::FileIn(resourceDir, QLatin1String(kFiles[0])), page);
    return held > 0 ? held : commandsIn(fw::FileIn(resourceDir, QLatin1String(kFiles[1])), page);
}

bool MoveScriptSection(const QString& resourceDir, int from, int to, QString* error)
{
    // Without this return the page's own section would count as stale below, since its number
    // equals `to`, and would be removed.
    if (from == to)
        return true;
    const bool written = changeFiles(
        resourceDir,
        [&](XmlNode& root) {
            bool changed = false;
            // The old section of `to` has to go before the renumbering; afterwards the moved
            // section would match as well and be lost.
            root.children.removeIf([&](const XmlNode& c) {
                const bool stale = isNamed(c, QLatin1StringView("Page")) && pageOf(c) == to;
                changed = changed || stale;
                return stale;
            });
            // The sections in ascending order, in the places sections had.
            QList<qsizetype> places;
            QList<XmlNode> sections;
            for (qsizetype i = 0; i < root.children.size(); ++i) {
                XmlNode& c = root.children[i];
                if (!isNamed(c, QLatin1StringView("Page")))
                    continue;
                if (pageOf(c) == from) {
                    setPageOf(c, to);
                    changed = true;
                }
                places.append(i);
                sections.append(c);
            }
            // Wrong order alone is no change: a file with neither page is not rewritten, even if
            // its sections are unsorted.
            if (!changed)
                return false;
            // With Page 2, another element and Page 5, moving 5 to 1 refills places 0 and 2 as
            // Page 1 and Page 2, and the element at place 1 stays. The sort is stable, so among
            // sections of equal number the first, which commandsIn counts, remains the first.
            std::stable_sort(sections.begin(), sections.end(),
                             [](const XmlNode& a, const XmlNode& b) { return pageOf(a) < pageOf(b); });
            for (qsizetype k = 0; k < places.size(); ++k)
                root.children[places[k]] = sections[k];
            return true;
        },
        error);
    if (written && g_follower)
        g_follower->PageRenumbered(from, to);
    return written;
}

bool DropScriptSections(const QString& resourceDir, const QList<int>& pages, QString* error)
{
    if (pages.isEmpty())
        return true;
    const bool written = changeFiles(
        resourceDir,
        [&](XmlNode& root) {
            // removeIf returns how many sections it removed, so a file with none of the pages
            // reports no change and is not written.
            return root.children.removeIf([&](const XmlNode& c) {
                return isNamed(c, QLatin1StringView("Page")) && pages.contains(pageOf(c));
            }) > 0;
        },
        error);
    if (written && g_follower)
        g_follower->PagesDeleted(pages);
    return written;
}

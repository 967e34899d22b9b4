// The tree file "<project name>.xml": the document element "Project" holds
// one "TNode" for the project root, and every node is a "TNode" with the
// attributes "name" and "type" (its kind in decimal), in that order, its
// children nested inside it. Roots are stored under their English names and
// VP nodes in the hex form, whatever the tree shows.
#include "tree/CFileView.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "fw/base/WorkPoint.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/xml/XmlNodeTree.h"
#include "project/ProjectTexts.h"
#include "tree/CViewTree.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

struct CFileView::XmlNode {
    QString name;
    QString type;
    QList<XmlNode> children;
};

namespace {

// Far more levels than any tree has, even with folders in folders; a file
// nested deeper is taken as malformed, since reading it would run the
// stack out.
constexpr int kMostLevels = 1000;

// The project version from which on tree files hold the global pages root.
constexpr int kGlobalPagesSince = 2018904;

// The most characters of a stray text that a report quotes.
constexpr qsizetype kQuotedText = 60;

// The element and its descendants; false when the file is malformed. The
// writer puts no text between the nodes: text there (a node whose "<" was
// damaged reads as text) is given back through `stray`. White space, as a
// file laid out by hand has, is no text.
bool readElement(QXmlStreamReader& xml, CFileView::XmlNode* node, QString* stray, int level = 0)
{
    if (level > kMostLevels)
        return false;
    const QXmlStreamAttributes attributes = xml.attributes();
    if (!attributes.isEmpty())
        node->name = attributes[0].value().toString();
    if (attributes.size() > 1)
        node->type = attributes[1].value().toString();
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            node->children.append(CFileView::XmlNode{});
            if (!readElement(xml, &node->children.last(), stray, level + 1))
                return false;
            break;
        case QXmlStreamReader::EndElement: return true;
        case QXmlStreamReader::Characters:
            if (!xml.isWhitespace()) {
                *stray = xml.text().left(kQuotedText).toString();
                return false;
            }
            break;
        default: break;
        }
    }
    return false;
}

// The roots under the project root and under the variables root, in the
// order a new project's tree has them.
constexpr int kProjectRootOrder[] = {NODE_PAGES_ROOT,      NODE_GLOBAL_PAGES_ROOT, NODE_BACKGROUNDS_ROOT,
                                     NODE_ICONS_ROOT,      NODE_ICONLIB_ROOT,      NODE_ANIMATIONS_ROOT,
                                     NODE_VP_ROOT,         NODE_USRBIN_ROOT,       NODE_USB_LOCK,
                                     NODE_LUA_ROOT};
constexpr int kVariableRootOrder[] = {NODE_VPSTR_ROOT,    NODE_VP16_ROOT,      NODE_VP32_ROOT,  NODE_VP64_ROOT,
                                      NODE_GRAPH_VP_ROOT, NODE_BITMAP_VP_ROOT, NODE_SYSREG_ROOT};

QTreeWidgetItem* childOfKind(QTreeWidgetItem* parent, int kind)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (CFileView::KindOf(parent->child(i)) == kind)
            return parent->child(i);
    return nullptr;
}

int modelSupport(bool libIcon)
{
    const CProjectManager& p = theApp.m_projectManager;
    return libIcon ? theApp.m_devModels.GetModelLibIcon(p.m_config.m_strDeviceModel, p.m_nRotation)
                   : theApp.m_devModels.GetModelUserBin(p.m_config.m_strDeviceModel, p.m_nRotation);
}

} // namespace

int CFileView::knownRootKind(const QString& name)
{
    static const struct {
        const char* name;
        int kind;
    } kFixed[] = {{"IconLibrary", NODE_ICONLIB_ROOT},      {"Icon Library", NODE_ICONLIB_ROOT},
                  {"图标库", NODE_ICONLIB_ROOT},           {"USR.BIN", NODE_USRBIN_ROOT},
                  {"Pages", NODE_PAGES_ROOT},              {"Global Pages", NODE_GLOBAL_PAGES_ROOT},
                  {"Background Images", NODE_BACKGROUNDS_ROOT}, {"Icons", NODE_ICONS_ROOT},
                  {"Animations", NODE_ANIMATIONS_ROOT},    {"Variables(VP)", NODE_VP_ROOT},
                  {"USB Access Lock", NODE_USB_LOCK},      {"Lua", NODE_LUA_ROOT}};
    for (const auto& fixed : kFixed)
        if (name == QString::fromUtf8(fixed.name))
            return fixed.kind;
    static const struct {
        int slot;
        int kind;
    } kShown[] = {{3, NODE_PAGES_ROOT},      {4, NODE_GLOBAL_PAGES_ROOT}, {5, NODE_BACKGROUNDS_ROOT},
                  {6, NODE_ICONS_ROOT},      {32, NODE_ANIMATIONS_ROOT},  {33, NODE_VP_ROOT},
                  {41, NODE_USB_LOCK},       {51, NODE_LUA_ROOT}};
    for (const auto& shown : kShown)
        if (name == theApp.m_Multilingual.Tree(shown.slot))
            return shown.kind;
    return -1;
}

bool CFileView::isKnownRootName(const QString& name) { return knownRootKind(name) >= 0; }

QString CFileView::missingRoot(const XmlNode& projectNode)
{
    // The roots a tree file holds. The reader adds back the others that
    // older files lack (the 16-bit root, "USR.BIN", Lua, the icon library,
    // and the global pages before their time) and rebuilds the system
    // registers; without one of these a whole branch would go unseen. A file
    // of an older program may lack the roots of what came later (64-bit,
    // graph and bitmap variables, the access lock); only a file of this
    // program's version is held to all of them, since its writer never
    // leaves one out.
    QList<int> roots{NODE_PAGES_ROOT, NODE_BACKGROUNDS_ROOT, NODE_ICONS_ROOT, NODE_ANIMATIONS_ROOT, NODE_VP_ROOT};
    QList<int> variableRoots{NODE_VPSTR_ROOT, NODE_VP32_ROOT};
    if (theApp.m_nOriginalProjectVersion >= kGlobalPagesSince)
        roots.append(NODE_GLOBAL_PAGES_ROOT);
    if (theApp.m_nOriginalProjectVersion >= theApp.m_nFileVersionStamp) {
        roots.append(NODE_USB_LOCK);
        variableRoots << NODE_VP64_ROOT << NODE_GRAPH_VP_ROOT << NODE_BITMAP_VP_ROOT;
    }
    const auto firstMissing = [](const XmlNode& parent, const QList<int>& kinds) {
        for (int kind : kinds) {
            const bool there = std::any_of(parent.children.begin(), parent.children.end(),
                                           [kind](const XmlNode& child) { return child.type.trimmed().toInt() == kind; });
            if (!there)
                return storedText(kind, QString());
        }
        return QString();
    };
    if (const QString missing = firstMissing(projectNode, roots); !missing.isEmpty())
        return missing;
    for (const XmlNode& root : projectNode.children)
        if (root.type.trimmed().toInt() == NODE_VP_ROOT)
            return firstMissing(root, variableRoots);
    return {};
}

QString CFileView::treeFileProblem(const XmlNode& projectNode)
{
    // The writer puts every kind as a decimal number and every root under
    // one of the names its kind is stored with: anything else is damage,
    // and reading past it would drop or misplace whole branches.
    const auto kindOf = [](const XmlNode& node, bool* ok) { return node.type.trimmed().toInt(ok); };
    bool ok = false;
    if (kindOf(projectNode, &ok) != NODE_PROJECT || !ok)
        return OutputTextOf(OutputText::TreeProjectNodeKind, {projectNode.name, projectNode.type});
    for (const XmlNode& root : projectNode.children) {
        const int kind = kindOf(root, &ok);
        const int expected = knownRootKind(root.name);
        if (expected < 0)
            return OutputTextOf(OutputText::TreeRootNameUnknown, {root.name});
        if (!ok || kind != expected)
            return OutputTextOf(OutputText::TreeRootKind, {root.name, root.type, QString::number(expected)});
    }
    if (const QString missing = missingRoot(projectNode); !missing.isEmpty())
        return GetProjectText(ProjectText::TreeRootMissing, missing);
    // Kinds below the roots, without recursion: the file may nest deeply.
    QList<const XmlNode*> pending;
    for (const XmlNode& root : projectNode.children)
        pending.append(&root);
    while (!pending.isEmpty()) {
        const XmlNode* node = pending.takeLast();
        kindOf(*node, &ok);
        if (!ok)
            return OutputTextOf(OutputText::TreeNodeKindNotNumber, {node->name, node->type});
        for (const XmlNode& child : node->children)
            pending.append(&child);
    }
    return {};
}

CFileView::TreeFileState CFileView::LoadTree(const QString& path, QString* why)
{
    auto damaged = [why](const QString& reason) {
        if (why)
            *why = reason;
        return TreeFileState::Damaged;
    };
    auto unreadable = [why](int reason) {
        if (why)
            *why = FailureReasonText(reason);
        return TreeFileState::Unreadable;
    };
    // A look-up or a read that fails (a disk taken away, a read error) is
    // no missing file.
    if (const int failure = fw::LookUpFailure(path))
        return unreadable(failure);
    if (!QFileInfo::exists(path))
        return TreeFileState::Missing;
    if (!QFileInfo(path).isFile())
        return damaged(FailureReasonText(fw::ReadFailureReason(path)));
    QByteArray bytes;
    if (const int failure = fw::ReadWholeFile(path, &bytes))
        return unreadable(failure);
    QXmlStreamReader xml(bytes);
    auto xmlError = [&xml] {
        const QString reason =
            xml.hasError() ? fw::XmlReaderReason(xml) : UiTexts().Output(OutputText::TreeFileEndsEarly);
        return OutputTextOf(OutputText::TreeReasonAtLine, {reason, QString::number(xml.lineNumber())});
    };
    if (!xml.readNextStartElement())
        return damaged(xmlError());
    XmlNode document;
    QString stray;
    if (!readElement(xml, &document, &stray)) {
        if (xml.hasError())
            return damaged(xmlError());
        return damaged(stray.isEmpty() ? UiTexts().Output(OutputText::TreeNestedTooDeeply)
                                       : GetProjectText(ProjectText::TreeTextBetweenNodes, stray));
    }
    if (document.children.isEmpty())
        return damaged(UiTexts().Output(OutputText::TreeNoProjectNode));
    if (const QString problem = treeFileProblem(document.children.first()); !problem.isEmpty())
        return damaged(problem);

    m_roots.clear();
    m_hInsertTarget = nullptr;
    m_marks = ReadMarks{};
    m_bHasLuaFile = false;
    m_bTreeFileNotRead = false;
    m_tree->clear();
    readTreeNode(nullptr, document.children.first(), 0);

    QTreeWidgetItem* root = Root(NODE_PROJECT);
    QTreeWidgetItem* vp = Root(NODE_VP_ROOT);
    if (!m_marks.vp16Root && vp && Root(NODE_VPSTR_ROOT)) {
        QTreeWidgetItem* item = insertNode(vp, QStringLiteral("16 Bit Number Variables"), NODE_VP16_ROOT, false,
                                           Root(NODE_VPSTR_ROOT));
        rememberRoot(item, NODE_VP16_ROOT);
        // The project's VPs of the kind get their nodes back. A file of
        // this program's version always holds the root: without it the
        // file is damaged, and the folders of that branch are lost.
        addVpNodes(item, NODE_VP16);
        if (theApp.m_nOriginalProjectVersion >= theApp.m_nFileVersionStamp) {
            CProjectManager& p = theApp.m_projectManager;
            theApp.PrintOutput(FillTextMarkers(
                theApp.m_Multilingual.Output(OutputText::TreeRootPutBack),
                {p.SavedPath(path), GetProjectText(ProjectText::TreeRootMissing, storedText(NODE_VP16_ROOT, {}))}));
            p.m_bModified = 1;
        }
    }
    if (!m_marks.usrBin && root && vp)
        insertNode(root, QStringLiteral("USR.BIN"), NODE_USRBIN_ROOT, false, vp);
    if (!m_marks.luaRoot && root && modelSupport(false))
        addRoot(root, NODE_LUA_ROOT);
    if (!m_marks.iconLibraryRoot && root && modelSupport(true))
        addRoot(root, NODE_ICONLIB_ROOT, Root(NODE_ICONS_ROOT));
    if (theApp.m_nOriginalProjectVersion < kGlobalPagesSince && root && Root(NODE_PAGES_ROOT) &&
        !Root(NODE_GLOBAL_PAGES_ROOT))
        addRoot(root, NODE_GLOBAL_PAGES_ROOT, Root(NODE_PAGES_ROOT));
    // The roots that trees of older programs lack go where a new project's
    // tree has them, with whatever the project holds of their kind: the
    // first save then writes a whole tree, which later opens read as it
    // stands. (A file of this version lacking one is damaged, and never
    // reaches this point.)
    const struct {
        int root;
        int vp;
    } laterVariableRoots[] = {
        {NODE_VP64_ROOT, NODE_VP64}, {NODE_GRAPH_VP_ROOT, NODE_GRAPH_VP}, {NODE_BITMAP_VP_ROOT, NODE_BITMAP_VP}};
    for (const auto& later : laterVariableRoots)
        if (vp && !childOfKind(vp, later.root))
            addVpNodes(putBackRoot(vp, later.root, kVariableRootOrder), later.vp);
    if (root && !childOfKind(root, NODE_USB_LOCK))
        putBackRoot(root, NODE_USB_LOCK, kProjectRootOrder);
    putBackUnlistedNodes(path);
    if (QTreeWidgetItem* first = m_tree->topLevelItem(0))
        first->setExpanded(true);
    return TreeFileState::Read;
}

QTreeWidgetItem* CFileView::putBackRoot(QTreeWidgetItem* parent, int kind, std::span<const int> order)
{
    // After the nearest root that comes before it and is there; without
    // one, first.
    for (auto before = std::find(order.begin(), order.end(), kind); before != order.begin();) {
        --before;
        if (QTreeWidgetItem* sibling = childOfKind(parent, *before))
            return addRoot(parent, kind, sibling);
    }
    QTreeWidgetItem* item = addRoot(parent, kind);
    parent->insertChild(0, parent->takeChild(parent->indexOfChild(item)));
    return item;
}

void CFileView::putBackUnlistedNodes(const QString& path)
{
    // A tree file that could not be read at an open was never written in
    // that session: what the session added to the project has no node in
    // it, and would be seen nowhere.
    QHash<int, QSet<QString>> there;
    QList<QTreeWidgetItem*> pending;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        pending.append(m_tree->topLevelItem(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeLast();
        there[KindOf(item)].insert(item->text(0));
        for (int i = 0; i < item->childCount(); ++i)
            pending.append(item->child(i));
    }
    QStringList added;
    const auto add = [&](int rootKind, int kind, const QString& name) {
        QTreeWidgetItem* parent = Root(rootKind);
        if (!parent || name.isEmpty() || there[kind].contains(name))
            return;
        insertNode(parent, name, kind, true);
        there[kind].insert(name);
        added << name;
    };
    const CProjectManager& p = theApp.m_projectManager;
    const auto addAll = [&add](int rootKind, const QList<CUnit*>& units, int kind) {
        for (const CUnit* u : units)
            if (u)
                add(rootKind, kind, u->GetName());
    };
    addAll(NODE_PAGES_ROOT, p.GetPageList(), NODE_PAGE);
    addAll(NODE_GLOBAL_PAGES_ROOT, p.GetGlobalPageList(), NODE_GLOBAL_PAGE);
    addAll(NODE_BACKGROUNDS_ROOT, p.GetBkgImageList(), NODE_BACKGROUND);
    addAll(NODE_ICONS_ROOT, p.GetIconList(), NODE_ICON);
    for (const ClibIconPackage* library : p.GetIconLibraryList())
        if (library)
            add(NODE_ICONLIB_ROOT, NODE_ICONLIB_ICON, library->GetName());
    for (const CAniPackage* animation : p.GetAnimationList())
        if (animation)
            add(NODE_ANIMATIONS_ROOT, NODE_ANIMATION, animation->GetName());
    if (added.isEmpty())
        return;
    CProjectManager& project = theApp.m_projectManager;
    theApp.PrintOutput(
        GetProjectText(ProjectText::TreeNodesPutBack, project.SavedPath(path), added.join(QStringLiteral(", "))));
    project.m_bModified = 1;
}

void CFileView::addVpNodes(QTreeWidgetItem* parent, int kind)
{
    if (!parent)
        return;
    const CProjectManager& p = theApp.m_projectManager;
    const QList<CAddress*>* vps = nullptr;
    switch (kind) {
    case NODE_VPSTR: vps = &p.GetVpStringList(); break;
    case NODE_VP16: vps = &p.GetVpN16List(); break;
    case NODE_VP32: vps = &p.GetVpN32List(); break;
    case NODE_VP64: vps = &p.GetVpN64List(); break;
    case NODE_BITMAP_VP: vps = &p.GetVpBitmapList(); break;
    case NODE_GRAPH_VP: vps = &p.GetVpArrayList(); break;
    default: return;
    }
    for (const CAddress* a : *vps) {
        if (!a || a->GetName().isEmpty() || a->GetAddress() == CAddressTable::kBufferAddress)
            continue;
        // The timers are nodes of the 32-bit root of their own.
        if (kind == NODE_VP32 && a->GetAddress() >= CAddressTable::kTimerBase &&
            a->GetAddress() < CAddressTable::kTimerBase + 4 * CAddressTable::kTimerCount)
            continue;
        insertNode(parent, a->GetName(), kind, true);
    }
}

void CFileView::readTreeNode(QTreeWidgetItem* parent, const XmlNode& node, int level)
{
    bool ok = false;
    const int kind = node.type.trimmed().toInt(&ok);
    if (level == 1 && !isKnownRootName(node.name))
        return;
    if (kind >= NODE_SYSREG_ROOT && kind <= NODE_SYSREG)
        return; // rebuilt instead
    switch (kind) {
    case NODE_ICONLIB_ROOT:
        if (!modelSupport(true))
            return;
        m_marks.iconLibraryRoot = true;
        break;
    case NODE_LUA_ROOT:
        if (!modelSupport(false))
            return;
        m_marks.luaRoot = true;
        break;
    case NODE_LUA_FILE: m_bHasLuaFile = true; break;
    case NODE_PAGE:
        fw::WorkPoint();
        // A file that cannot be looked at (a read error) is not lost: its
        // page stays, as the open's report of the page files said.
        if (const QString file = theApp.m_projectManager.PageFile(node.name);
            !QFileInfo(file).isFile() && !fw::LookUpFailure(file)) {
            // The next save makes the loss final: the user is told, unless
            // the project had left the page out already (and said so).
            if (theApp.m_projectManager.DeletePage(node.name))
                theApp.PrintOutput(FillTextMarkers(theApp.m_Multilingual.Output(OutputText::PageEntryDropped),
                                                   {node.name, file}));
            return;
        }
        break;
    case NODE_VP16_ROOT: m_marks.vp16Root = true; break;
    case NODE_USRBIN_ROOT: m_marks.usrBin = m_marks.rebuildSystemRegisters = true; break;
    case NODE_VP32_ROOT: m_marks.addTimers = true; break;
    default: break;
    }

    const bool sorted = kind == NODE_VP16 || kind == NODE_VP32 || kind == NODE_VP64;
    QTreeWidgetItem* item = insertNode(parent, rootTextForType(kind, node.name), kind, sorted);
    if (kind == NODE_PROJECT && level == 0) {
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
    }
    if (kind != NODE_PROJECT || level == 0)
        rememberRoot(item, kind);
    if (kind == NODE_VP32_ROOT && m_marks.addTimers) {
        addTimers(item, false);
        m_marks.addTimers = false;
    }
    // The system registers go last under the variables root once the node
    // after that root ("USR.BIN") has been read.
    if (m_marks.rebuildSystemRegisters && Root(NODE_VP_ROOT)) {
        m_marks.rebuildSystemRegisters = false;
        addSystemRegisters(Root(NODE_VP_ROOT));
    }
    item->setExpanded(true);
    for (const XmlNode& child : node.children)
        readTreeNode(item, child, level + 1);
}

bool CFileView::SaveTree(const QString& path)
{
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    if (!root || root->childCount() == 0)
        return true;
    // A tree rebuilt because its file could not be read lacks the file's
    // folders and order: it is never written over that file.
    if (m_bTreeFileNotRead)
        return true;
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartElement(QStringLiteral("Project"));
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        writeTreeNodes(xml, m_tree->topLevelItem(i));
    xml.writeEndElement();
    return fw::WriteFileAtomic(path, bytes);
}

void CFileView::writeTreeNodes(QXmlStreamWriter& xml, QTreeWidgetItem* item)
{
    const int kind = KindOf(item);
    xml.writeStartElement(QStringLiteral("TNode"));
    xml.writeAttribute(QStringLiteral("name"), storedText(kind, item->text(0)));
    xml.writeAttribute(QStringLiteral("type"), QString::number(kind));
    for (int i = 0; i < item->childCount(); ++i)
        writeTreeNodes(xml, item->child(i));
    xml.writeEndElement();
}

void CFileView::RecoverTreeFile(const QString& path, TreeFileState state, const QString& why)
{
    if (state == TreeFileState::Read)
        return;
    RebuildTreeFromProject();
    CProjectManager& p = theApp.m_projectManager;
    if (p.g_VpDisplayMode == kVpDisplayArea)
        ShowVpAddressesInAreaForm();
    else
        ShowVpAddressesInHexForm();
    const CMultilingual& texts = theApp.m_Multilingual;
    const QString shown = p.SavedPath(path);
    theApp.PrintOutput(state == TreeFileState::Missing
                           ? FillTextMarkers(texts.Output(OutputText::TreeFileMissing), {shown})
                       : state == TreeFileState::Unreadable
                           ? GetProjectText(ProjectText::TreeFileUnreadable, shown, why)
                           : FillTextMarkers(texts.Output(OutputText::TreeFileDamaged), {shown, why}));
    // A file that could not be read is no damaged one: it is left as it
    // is, and nothing is changed of the project.
    if (state == TreeFileState::Unreadable) {
        m_bTreeFileNotRead = true;
        return;
    }
    fw::FileFailureCapture failure;
    if (!SaveTree(path))
        theApp.PrintOutput(SaveFailedLine(shown, failure.Reason()));
    p.m_bModified = 1;
}

void CFileView::RebuildTreeFromProject()
{
    CProjectManager& p = theApp.m_projectManager;
    BuildDefaultTree();
    // The default tree holds the string buffer and the timers already.
    const auto addAll = [this](QTreeWidgetItem* parent, const QList<CUnit*>& units, int kind) {
        for (const CUnit* u : units)
            if (parent && u && !u->GetName().isEmpty())
                insertNode(parent, u->GetName(), kind, true);
    };
    addAll(Root(NODE_PAGES_ROOT), p.GetPageList(), NODE_PAGE);
    addAll(Root(NODE_GLOBAL_PAGES_ROOT), p.GetGlobalPageList(), NODE_GLOBAL_PAGE);
    addAll(Root(NODE_BACKGROUNDS_ROOT), p.GetBkgImageList(), NODE_BACKGROUND);
    addAll(Root(NODE_ICONS_ROOT), p.GetIconList(), NODE_ICON);
    if (QTreeWidgetItem* libraries = Root(NODE_ICONLIB_ROOT))
        for (const ClibIconPackage* library : p.GetIconLibraryList())
            if (library && !library->GetName().isEmpty())
                insertNode(libraries, library->GetName(), NODE_ICONLIB_ICON, true);
    if (QTreeWidgetItem* animations = Root(NODE_ANIMATIONS_ROOT))
        for (const CAniPackage* animation : p.GetAnimationList())
            if (animation && !animation->GetName().isEmpty())
                insertNode(animations, animation->GetName(), NODE_ANIMATION, true);

    // VP nodes in the hex form; the caller shows them in the project's
    // display form afterwards.
    addVpNodes(Root(NODE_VPSTR_ROOT), NODE_VPSTR);
    addVpNodes(Root(NODE_VP16_ROOT), NODE_VP16);
    addVpNodes(Root(NODE_VP32_ROOT), NODE_VP32);
    addVpNodes(Root(NODE_VP64_ROOT), NODE_VP64);
    addVpNodes(Root(NODE_BITMAP_VP_ROOT), NODE_BITMAP_VP);
    addVpNodes(Root(NODE_GRAPH_VP_ROOT), NODE_GRAPH_VP);

    QTreeWidgetItem* userFiles = nullptr;
    if (QTreeWidgetItem* root = Root(NODE_PROJECT))
        for (int i = 0; i < root->childCount() && !userFiles; ++i)
            if (KindOf(root->child(i)) == NODE_USRBIN_ROOT)
                userFiles = root->child(i);
    if (userFiles)
        for (const __USR_BIN_INFO& file : p.m_usrBinTable.GetList())
            insertNode(userFiles, CUsrBinTable::TreeText(file), NODE_USRBIN_FILE, true);
    if (QTreeWidgetItem* lua = Root(NODE_LUA_ROOT)) {
        for (const __USR_BIN_INFO& script : p.m_luaScriptTable.GetList()) {
            insertNode(lua, script.strName, NODE_LUA_FILE, true);
            m_bHasLuaFile = true;
        }
    }
}

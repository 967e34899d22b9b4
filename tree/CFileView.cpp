/*
 * Builds the resource tree of the open project and adds pages, pictures and VPs to it. Nodes are
 * made by insertNode, which keeps kind and picture index in the item's data; addRoot also records
 * a fixed root in m_roots, where other methods find their branch by kind. The tree widget owns the
 * items, so m_roots and m_hInsertTarget are bare pointers that have to be dropped when the tree is
 * cleared. Root labels follow the language and VP texts the project's display mode, while
 * storedText works out what the tree file holds instead.
 */
#include "tree/CFileView.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CPagesTable.h"
#include "canvas/PageFile.h"
#include "canvas/view/CorvaneView.h"
#include "fw/ui/DialogHook.h"
#include "project/VpAddressForms.h"
#include "tree/CViewTree.h"
#include "tree/NodeImages.h"

#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include <functional>

namespace {

constexpr int kKindRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

// The fixed roots: their text slot in the tree area of the UI text table
// and the name the tree file stores for them, whatever the language.
struct RootText {
    int kind;
    int slot;
    // Null for the Lua root, for which storedText gives the text as shown.
    const char* fileName;
};
constexpr RootText kRootTexts[] = {
    {NODE_PAGES_ROOT, 3, "Pages"},
    {NODE_GLOBAL_PAGES_ROOT, 4, "Global Pages"},
    {NODE_BACKGROUNDS_ROOT, 5, "Background Images"},
    {NODE_ICONS_ROOT, 6, "Icons"},
    {NODE_ICONLIB_ROOT, 8, "IconLibrary"},
    {NODE_ANIMATIONS_ROOT, 32, "Animations"},
    {NODE_VP_ROOT, 33, "Variables(VP)"},
    {NODE_VPSTR_ROOT, 34, "String Variables"},
    {NODE_VP16_ROOT, 35, "16 Bit Number Variables"},
    {NODE_VP32_ROOT, 36, "32 Bit Number Variables"},
    {NODE_VP64_ROOT, 37, "64 Bit Number Variables"},
    {NODE_GRAPH_VP_ROOT, 38, "Graph Variables"},
    {NODE_BITMAP_VP_ROOT, 39, "Bitmap Variables"},
    {NODE_SYSREG_ROOT, 40, "System Registers"},
    {NODE_USB_LOCK, 41, "USB Access Lock"},
    {NODE_LUA_ROOT, 51, nullptr},
};

// Null for a kind without a fixed label. NODE_PROJECT is such a kind, since it shows the project's
// name, and so is NODE_USRBIN_ROOT; rememberRoot therefore names the project kind itself, and the
// USR.BIN node is not remembered.
const RootText* rootTextOf(int kind)
{
    for (const RootText& r : kRootTexts)
        if (r.kind == kind)
            return &r;
    return nullptr;
}

const char* const kSystemRegisters[] = {
    "0xFFFF00-Timer_Ctrl0", "0xFFFF01-Timer_Ctrl1", "0xFFFF02-Timer_Ctrl2", "0xFFFF03-Timer_Ctrl3",
    "0xFFFF04-Timer_Ctrl4", "0xFFFF05-Timer_Ctrl5", "0xFFFF06-Timer_Ctrl6", "0xFFFF07-Timer_Ctrl7",
    "0xFFFF10-RTC_Year", "0xFFFF11-RTC_Month", "0xFFFF12-RTC_Day", "0xFFFF13-RTC_Hour",
    "0xFFFF14-RTC_Minute", "0xFFFF15-RTC_Second", "0xFFFF16-RTC_Set", "0xFFFF20-Buzzer",
    "0xFFFF21-Backlight", "0xFFFF22-ScreenSaverBacklight", "0xFFFF23-ScreenSaverPage_H",
    "0xFFFF24-ScreenSaverPage_L", "0xFFFF25-ScreenSaverTime1_H", "0xFFFF26-ScreenSaverTime1_L",
    "0xFFFF27-ScreenSaverTime2_H", "0xFFFF28-ScreenSaverTime2_L", "0xFFFF30-Font_CodePage",
    "0xFFFF31-Font_Country", "0xFFFF40-Chinese_English",
};

// The two forms differ in more than the address, a dash against an underscore, so they are swapped
// as whole texts and not converted like other VPs.
const QString kStringBufferHex = QStringLiteral("0x000000-BUFF");
const QString kStringBufferArea = QStringLiteral("0:0x0000_BUFF");

// The eight timers have consecutive kinds from NODE_TIMER_VP on, hence the range test. The string
// buffer is not counted here; storedText asks for it separately.
bool isVpItemKind(int kind)
{
    switch (kind) {
    case NODE_VP32: case NODE_VP64: case NODE_VPSTR: case NODE_VP16:
    case NODE_BITMAP_VP: case NODE_GRAPH_VP:
        return true;
    default:
        return kind >= NODE_TIMER_VP && kind < NODE_TIMER_VP + 8;
    }
}

CProjectManager& project() { return theApp.m_projectManager; }

int modelLibIcon()
{
    return theApp.m_devModels.GetModelLibIcon(project().m_config.m_strDeviceModel, project().m_nRotation);
}

int modelUserBin()
{
    return theApp.m_devModels.GetModelUserBin(project().m_config.m_strDeviceModel, project().m_nRotation);
}

} // namespace

CFileView::CFileView(const QString& caption, QWidget* parent)
    : fw::CDockablePane(caption, 133, parent), m_tree(new CViewTree(this))
{
    setWidget(m_tree);
    // Runs before the signals are connected, so this first clear and fill does not reach the
    // handlers below.
    ResetToEmptyProject();
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->installEventFilter(this);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OnDoubleClick(item); });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnClick(item); });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { OnContextMenu(at); });
    // The preview follows the selection.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this]() { PreviewSelectedImage(); });
}

// The result does not tell success from failure. 1 means that the page was already open and is now
// in front, or that its file could not be read and the item was deleted; 0 covers a page just
// opened, a missing file, and an unreadable one without an item. After a 1 the caller must not use
// the item without checking which case it was.
int CFileView::OpenPageDocument(const QString& path, const QString& title, QTreeWidgetItem* item)
{
    if (CorvaneView* view = FindPageView(title)) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget())) {
            frame->showNormal();
            if (QMdiArea* area = frame->mdiArea())
                area->setActiveSubWindow(frame);
        }
        return 1;
    }
    if (QFileInfo(path).isFile()) {
        QString error;
        if (OpenPageDocumentFile(path, &error))
            return 0;
        theApp.PrintOutput(error);
        if (item) {
            // Deleting a QTreeWidgetItem also takes it out of its tree. The project's page entry
            // is not touched here.
            delete item;
            return 1;
        }
        return 0;
    }
    fw::MessageBox(this, theApp.m_Multilingual.Dialog(DialogText::PageNotExist));
    return 0;
}

// -1 for no item. An item whose kind was never set gives 0, as an empty QVariant converts to that.
int CFileView::KindOf(const QTreeWidgetItem* item) { return item ? item->data(0, kKindRole).toInt() : -1; }

// The picture index stays with the item beside its icon.
void CFileView::setNodeImage(QTreeWidgetItem* item, int index)
{
    item->setIcon(0, NodeImage(index));
    item->setData(0, kImageRole, index);
}

int CFileView::NodeImageOf(const QTreeWidgetItem* item)
{
    // The validity test keeps an item without a stored picture from passing as picture 0.
    return item && item->data(0, kImageRole).isValid() ? item->data(0, kImageRole).toInt() : -1;
}

QTreeWidgetItem* CFileView::Root(int kind) const
{
    auto it = m_roots.find(kind);
    return it == m_roots.end() ? nullptr : it->second;
}

void CFileView::rememberRoot(QTreeWidgetItem* item, int kind)
{
    if (rootTextOf(kind) || kind == NODE_PROJECT)
        m_roots[kind] = item;
}

QTreeWidgetItem* CFileView::insertNode(QTreeWidgetItem* parent, const QString& text, int kind, bool sorted,
                                       QTreeWidgetItem* after)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kKindRole, kind);
    setNodeImage(item, NodeImageIndex(kind, !project().m_strSysPassword.isEmpty()));
    if (!parent) {
        m_tree->addTopLevelItem(item);
        return item;
    }
    int at = parent->childCount();
    // A usable `after` takes precedence over sorting. If it is not a direct child of this parent
    // it is ignored, and the node is sorted in or appended.
    if (after && after->parent() == parent) {
        at = parent->indexOfChild(after) + 1;
    } else if (sorted) {
        at = 0;
        // Takes the place behind equal texts and relies on the siblings being in order already,
        // because it stops at the first greater one. "Beta" put among "Alpha", "beta" and "Gamma"
        // gets index 2. Folders are compared like other nodes.
        while (at < parent->childCount() && parent->child(at)->text(0).compare(text, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    parent->insertChild(at, item);
    return item;
}

void CFileView::addChangedNode(QTreeWidgetItem* parent, const QString& text, int kind)
{
    insertNode(parent, text, kind, true);
    parent->setExpanded(true);
    theApp.RefreshProperties();
    project().m_bModified = 1;
}

QTreeWidgetItem* CFileView::addRoot(QTreeWidgetItem* parent, int kind, QTreeWidgetItem* after)
{
    QTreeWidgetItem* item = insertNode(parent, rootTextForType(kind, QString()), kind, false, after);
    rememberRoot(item, kind);
    return item;
}

void CFileView::ResetToEmptyProject()
{
    m_bHasLuaFile = false;
    // The pointers go before clear() deletes the items, so a handler that runs during the clear
    // finds no dangling root.
    m_roots.clear();
    m_hInsertTarget = nullptr;
    m_tree->clear();
    // This root is not remembered: Root(NODE_PROJECT) stays null without a project, and the label
    // methods reach the item as the first top-level one.
    QTreeWidgetItem* root = insertNode(nullptr, theApp.m_Multilingual.Tree(TreeText::NoProject), NODE_PROJECT);
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
}

void CFileView::addTimers(QTreeWidgetItem* vp32Root, bool displayForm)
{
    for (int n = 0; n < 8; ++n) {
        // The timers lie four apart: n = 7 gives 0x2FFE0 + 28 = 0x2FFFC, so "0x02FFFC-Timer7", or
        // "1:0x7FFE-Timer7" in the area form. Ascending addresses make sorting unnecessary.
        const QString text = VpHexText(0x2FFE0 + 4 * n) + QStringLiteral("-Timer%1").arg(n);
        insertNode(vp32Root, displayForm ? ToVpDisplayText(text) : text, NODE_TIMER_VP + n);
    }
}

void CFileView::addSystemRegisters(QTreeWidgetItem* vpRoot)
{
    QTreeWidgetItem* registers = addRoot(vpRoot, NODE_SYSREG_ROOT);
    for (const char* text : kSystemRegisters)
        insertNode(registers, QString::fromLatin1(text), NODE_SYSREG);
}

// Nodes are appended, so the order of the calls is the order on screen. The project's name, device
// model, rotation and display mode are read on the way and must be set beforehand.
void CFileView::BuildDefaultTree()
{
    m_roots.clear();
    m_hInsertTarget = nullptr;
    m_bTreeFileNotRead = false;
    m_tree->clear();
    QTreeWidgetItem* root = insertNode(nullptr, project().m_strProjectName, NODE_PROJECT);
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    rememberRoot(root, NODE_PROJECT);

    for (int kind : {NODE_PAGES_ROOT, NODE_GLOBAL_PAGES_ROOT, NODE_BACKGROUNDS_ROOT, NODE_ICONS_ROOT})
        addRoot(root, kind);
    // Present only for a device model that has an icon library in the current rotation; the Lua
    // root below depends on the model in the same way.
    if (modelLibIcon())
        addRoot(root, NODE_ICONLIB_ROOT);
    addRoot(root, NODE_ANIMATIONS_ROOT);
    QTreeWidgetItem* vp = addRoot(root, NODE_VP_ROOT);

    QTreeWidgetItem* strings = addRoot(vp, NODE_VPSTR_ROOT);
    addRoot(vp, NODE_VP16_ROOT);
    addTimers(addRoot(vp, NODE_VP32_ROOT), true);
    addRoot(vp, NODE_VP64_ROOT);
    insertNode(strings, kStringBufferHex, NODE_STRING_BUFFER);
    addRoot(vp, NODE_GRAPH_VP_ROOT);
    addRoot(vp, NODE_BITMAP_VP_ROOT);
    addSystemRegisters(vp);

    insertNode(root, QStringLiteral("USR.BIN"), NODE_USRBIN_ROOT);
    addRoot(root, NODE_USB_LOCK);
    if (modelUserBin())
        addRoot(root, NODE_LUA_ROOT);

    for (int kind : {NODE_PROJECT, NODE_PAGES_ROOT, NODE_ICONS_ROOT, NODE_BACKGROUNDS_ROOT, NODE_ANIMATIONS_ROOT,
                     NODE_VP_ROOT})
        if (QTreeWidgetItem* item = Root(kind))
            item->setExpanded(true);
}

QString CFileView::rootTextForType(int kind, const QString& name)
{
    const RootText* r = rootTextOf(kind);
    return r ? theApp.m_Multilingual.Tree(r->slot) : name;
}

void CFileView::RelabelRoots()
{
    if (!project().m_bLoaded) {
        if (QTreeWidgetItem* root = m_tree->topLevelItem(0))
            root->setText(0, theApp.m_Multilingual.Tree(TreeText::NoProject));
    }
    // After ResetToEmptyProject the map is empty, so without a project only the label above
    // changes.
    for (const auto& [kind, item] : m_roots)
        if (kind != NODE_PROJECT)
            item->setText(0, rootTextForType(kind, item->text(0)));
}

void CFileView::SetProjectRootText(const QString& name)
{
    if (QTreeWidgetItem* root = m_tree->topLevelItem(0))
        root->setText(0, name);
}

void CFileView::SetProjectRootText(int nodeType, const QString& text)
{
    if (nodeType == NODE_PROJECT)
        SetProjectRootText(text);
}

// The icon library and project roots give null here as well, although Root knows them.
QTreeWidgetItem* CFileView::GetRootOfType(int nodeType) const
{
    switch (nodeType) {
    case NODE_PAGES_ROOT: case NODE_BACKGROUNDS_ROOT: case NODE_ICONS_ROOT: case NODE_ANIMATIONS_ROOT:
    case NODE_VP_ROOT: case NODE_VP32_ROOT: case NODE_VP64_ROOT: case NODE_VPSTR_ROOT: case NODE_VP16_ROOT:
    case NODE_SYSREG_ROOT: case NODE_BITMAP_VP_ROOT: case NODE_USB_LOCK: case NODE_GRAPH_VP_ROOT:
    case NODE_LUA_ROOT:
        return Root(nodeType);
    default:
        return nullptr;
    }
}

void CFileView::TargetBackgroundRoot() { m_hInsertTarget = Root(NODE_BACKGROUNDS_ROOT); }

void CFileView::AddImportedNode(int kind, const QString& text)
{
    // A string VP made on a page goes straight under its root.
    if (kind == 1) {
        AddResourceNode(Root(NODE_VPSTR_ROOT), kind, text);
        return;
    }
    // Another kind gets -1, for which no root is remembered, so the call ends without a node.
    const int rootKind = kind == 7 ? NODE_BACKGROUNDS_ROOT : kind == 8 ? NODE_ICONS_ROOT : kind == 9 ? NODE_ANIMATIONS_ROOT : -1;
    QTreeWidgetItem* root = Root(rootKind);
    if (!root)
        return;
    // The target is looked for in the branch rather than followed: its
    // node may have been deleted since it was set.
    std::function<bool(QTreeWidgetItem*)> holds = [&](QTreeWidgetItem* item) {
        // Besides the root's own kind, the kind numbered directly after it is accepted as a
        // target, so the order of the values in ProjectNodeType matters here. Only live items are
        // read; the remembered pointer is merely compared.
        if (item == m_hInsertTarget)
            return KindOf(item) == rootKind || KindOf(item) == rootKind + 1;
        for (int i = 0; i < item->childCount(); ++i)
            if (holds(item->child(i)))
                return true;
        return false;
    };
    if (!m_hInsertTarget || !holds(root))
        m_hInsertTarget = root;
    // For these kinds AddResourceNode puts the node under m_hInsertTarget and not under the parent
    // passed, which is why the target has to be settled first.
    AddResourceNode(root, kind, text);
}

void CFileView::AddFirstPage()
{
    if (!project().m_bLoaded)
        return;
    // OnNewPage takes its parent from the selection.
    m_tree->setCurrentItem(Root(NODE_PAGES_ROOT));
    OnNewPage();
}

// The order matters: the project's entry supplies the number, the number the file name, and the
// node is added only once the file is written. A failed write can thus be undone by removing the
// entry alone. The properties are refreshed on every path.
void CFileView::OnNewPage()
{
    CProjectManager& p = project();
    QTreeWidgetItem* parent = m_tree->currentItem();
    if (p.m_bLoaded && parent) {
        const int id = p.NewPage();
        if (id < 0 || id > CPagesTable::kHighestPageId) {
            theApp.PrintOutput(theApp.m_Multilingual.Output(11));
        } else {
            const QString name = CPagesTable::PageKey(id);
            const QString path = p.PageFile(name);
            CWorkArea page;
            page.m_strPageName = name;
            QString error;
            if (!StorePageFile(path, p.m_config.m_nProjectVersion, page, &error)) {
                // No page without its file: the entry goes again.
                p.DeletePage(name);
                theApp.PrintOutput(theApp.m_Multilingual.Output(66) + QLatin1Char(' ') + error);
            } else {
                AddResourceNode(parent, 6, name);
                p.m_bModified = 1;
                // A page that does not open keeps its node: its entry and
                // its file are there.
                OpenPageDocument(path, name, nullptr);
            }
        }
    }
    theApp.RefreshProperties();
}

// The numbers are resource kinds, not node kinds. For 7, 8 and 9 the parent is replaced by the
// insertion target, yet a null parent is refused first, so callers must pass one all the same. The
// project is not marked as changed here; OnNewPage does that itself.
QTreeWidgetItem* CFileView::AddResourceNode(QTreeWidgetItem* parent, int kind, const QString& text)
{
    if (!parent)
        return nullptr;
    int nodeKind = -1;
    bool select = true;
    switch (kind) {
    case 1: nodeKind = NODE_VPSTR; break;
    case 2: nodeKind = NODE_VP32; break;
    case 5: nodeKind = NODE_VP16; break;
    // Leaving the selection alone keeps the root or folder current, so the next New Page lands
    // beside this page and not below it.
    case 6: nodeKind = NODE_PAGE; select = false; break;
    case 11: nodeKind = NODE_GLOBAL_PAGE; select = false; break;
    case 7: nodeKind = NODE_BACKGROUND; parent = m_hInsertTarget; break;
    case 8: nodeKind = NODE_ICON; parent = m_hInsertTarget; break;
    case 9: nodeKind = NODE_ANIMATION; parent = m_hInsertTarget; break;
    default: return nullptr;
    }
    // Checked again because the insertion target may be null.
    if (!parent)
        return nullptr;
    QTreeWidgetItem* item = insertNode(parent, text, nodeKind, true);
    parent->setExpanded(true);
    if (select)
        m_tree->setCurrentItem(item);
    return item;
}

void CFileView::AddAutoVp(QTreeWidgetItem* parent)
{
    CProjectManager& p = project();
    int address = -1;
    int nodeKind = -1;
    switch (KindOf(parent)) {
    case NODE_VP32_ROOT: case NODE_VP32_FOLDER: address = p.NewVpN32(); nodeKind = NODE_VP32; break;
    case NODE_VP64_ROOT: case NODE_VP64_FOLDER: address = p.NewVpN64(); nodeKind = NODE_VP64; break;
    case NODE_VPSTR_ROOT: case NODE_VPSTR_FOLDER: address = p.NewVpString(); nodeKind = NODE_VPSTR; break;
    case NODE_VP16_ROOT: case NODE_VP16_FOLDER: address = p.NewVpN16(); nodeKind = NODE_VP16; break;
    default: break;
    }
    // A negative address means that none was given. A 64-bit value takes eight bytes, so 0x3FFF8
    // is the last start that fits: it ends at 0x3FFFF, and the next one, 0x40000, would lie
    // outside the 0x03 range.
    if (address >= 0 && !(nodeKind == NODE_VP64 && address > 0x3FFF8)) {
        const QString hex = VpHexText(static_cast<uint32_t>(address));
        const int mode = p.g_VpDisplayMode;
        const QString text = mode == kVpDisplayHex ? hex : mode == kVpDisplayArea ? VpAddressToDisplay(hex) : QString();
        QTreeWidgetItem* item = insertNode(parent, text, nodeKind, true);
        parent->setExpanded(true);
        m_tree->setCurrentItem(item);
        p.m_bModified = 1;
    }
    theApp.RefreshProperties();
}

QString CFileView::ToVpDisplayText(const QString& text)
{
    // The result is the fixed word "None", whatever the language's own text for it in the grid
    // table is.
    if (text.isEmpty() || text == theApp.m_Multilingual.Grid(5))
        return QStringLiteral("None");
    switch (project().g_VpDisplayMode) {
    case kVpDisplayArea: return VpAddressToDisplay(text);
    case kVpDisplayHex: return VpDisplayToAddress(text);
    default: return text;
    }
}

namespace {

// One VP node text in the other form; texts already in that form, and
// texts that are no VP address, stay as they are.
QString vpTextInForm(int kind, const QString& text, bool areaForm)
{
    const bool isHex = text.startsWith(QLatin1String("0x"));
    // Equal flags mean that the text is in the other form: a hex text when the area form is
    // wanted, or an area text when hex is wanted. Otherwise it is right already.
    if (kind == NODE_STRING_BUFFER)
        return areaForm == isHex ? (areaForm ? kStringBufferArea : kStringBufferHex) : text;
    if (areaForm)
        return isHex ? VpAddressToDisplay(text) : text;
    // "4:0x0008" with its eight characters is the shortest area text. The length test comes first
    // because it also guards the access to text[1].
    if (isHex || text.size() < 8 || text[1] != u':')
        return text;
    const QString hex = VpDisplayToAddress(text);
    // "None" is the converter's answer for a text it cannot read; storing it would lose the node's
    // own text.
    return hex == QLatin1String("None") ? text : hex;
}

} // namespace

// Keeps the file independent of the display mode: with the area form on, "4:0x0008-Speed" is
// stored as "0x080010-Speed" and the string buffer as "0x000000-BUFF". Root names are looked up
// first, so a fixed root is stored under its table name even when its label is translated.
QString CFileView::storedText(int kind, const QString& text)
{
    if (const RootText* r = rootTextOf(kind); r && r->fileName)
        return QString::fromLatin1(r->fileName);
    if (project().g_VpDisplayMode != kVpDisplayArea || !(isVpItemKind(kind) || kind == NODE_STRING_BUFFER))
        return text;
    return vpTextInForm(kind, text, false);
}

// The resource tree's VP commands (automatic, manual and array allocation,
// bitmap and graph VPs, folders and deletes), the two VP display forms of
// the VP nodes, and the VP export as CSV.
#include "tree/CFileView.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "dialogs/CDlgAllocImage.h"
#include "dialogs/CDlgManualAllocVP.h"
#include "dialogs/CDlgNewVpArray.h"
#include "fw/ui/DialogHook.h"
#include "page/CPageElement.h"
#include "project/CAddress.h"
#include "project/CsvWriter.h"
#include "project/ProjectTexts.h"
#include "project/VpAddressForms.h"
#include "tree/CViewTree.h"

#include <QFileInfo>
#include <QTreeWidget>

namespace {

CProjectManager& project() { return theApp.m_projectManager; }

// One VP category of the tree: its root, folder and VP node types, the
// address table's type, and its area form (area digit, base, whether the
// offset counts 16-bit words).
struct VpCategory {
    // A folder of -1 marks a category without folders; OnNewVpFolder and rewriteVpBranch test the
    // sign before they use it.
    int root, folder, item;
    int vpType; // 0: none (bitmap and graph VPs)
    char digit;
    uint32_t base;
    bool halved;
};

// The categories with a nonzero vpType all have halved set, which OnDeleteVp relies on when it
// doubles the offset itself. A 16-bit VP at 0x080010 shows as 4:0x0008 (0x10 halved), while a
// graph VP at 0x060010 keeps its byte offset and shows as 3:0x0010.
constexpr VpCategory kCategories[] = {
    {NODE_VPSTR_ROOT, NODE_VPSTR_FOLDER, NODE_VPSTR, 1, '0', 0x000000, true},
    {NODE_VP32_ROOT, NODE_VP32_FOLDER, NODE_VP32, 2, '1', 0x020000, true},
    {NODE_VP64_ROOT, NODE_VP64_FOLDER, NODE_VP64, 3, '6', 0x030000, true},
    {NODE_VP16_ROOT, NODE_VP16_FOLDER, NODE_VP16, 5, '4', 0x080000, true},
    {NODE_BITMAP_VP_ROOT, -1, NODE_BITMAP_VP, 0, '2', 0x040000, true},
    {NODE_GRAPH_VP_ROOT, -1, NODE_GRAPH_VP, 0, '3', 0x060000, false},
};

// The category of a root, folder or VP node type; null for another type.
const VpCategory* categoryOf(int nodeType)
{
    for (const VpCategory& c : kCategories)
        if (nodeType == c.root || nodeType == c.folder || nodeType == c.item)
            return &c;
    return nullptr;
}

bool areaMode() { return project().g_VpDisplayMode == kVpDisplayArea; }

// The area form "d:0x%04X" of an address of the category.
QString areaText(const VpCategory& c, uint32_t address)
{
    // Other methods cut the address out of a node text by position and count on eight characters.
    // %04X is only a minimum width, so the shown offset has to stay within 0xFFFF, which for a
    // halved category is a byte offset of up to 0x1FFFF. Halving drops the lowest bit, so an odd
    // address comes back from addressOfArea one lower.
    uint32_t w = address - c.base;
    if (c.halved)
        w >>= 1;
    return QString::asprintf("%c:0x%04X", c.digit, w);
}

// The address an area-form offset stands for.
uint32_t addressOfArea(const VpCategory& c, uint32_t w) { return c.base + (c.halved ? w << 1 : w); }

// A VP node text in the hex form the address table's releases read.
QString hexFormOf(const VpCategory& c, const QString& text)
{
    // A text already in the hex form passes through unchanged even in area mode, so the prefix
    // decides and not the mode alone.
    if (!areaMode() || text.startsWith(QLatin1String("0x")))
        return text;
    // For the bitmap text 2:0x0100_(10x20), the six characters from index 2 give 0x0100, which
    // stands for 0x040000 + 0x200 = 0x040200. The part from index 8, _(10x20), is put back behind
    // the address.
    const auto w = static_cast<uint32_t>(CCorvaneApp::HexTextToInt(text.mid(2, 6)));
    return VpHexText(addressOfArea(c, w)) + text.mid(8);
}

} // namespace

// ---- New VP ----

void CFileView::OnNewVpAuto() { AddAutoVp(m_tree->currentItem()); }

void CFileView::OnNewVpManual()
{
    CProjectManager& p = project();
    QTreeWidgetItem* parent = m_tree->currentItem();
    const VpCategory* c = categoryOf(KindOf(parent));
    // The node must be a root or folder of a category that the address table knows by type. Bitmap
    // and graph VPs have type 0 and their own commands, and a VP node cannot hold another one.
    if (c && c->vpType != 0 && KindOf(parent) != c->item) {
        CDlgManualAllocVP dialog(c->vpType, this);
        // OK alone is not enough: the dialog must also report through m_bAllocated that it has an
        // address.
        if (fw::DoModal(dialog) == IDOK && dialog.m_bAllocated) {
            const auto address = static_cast<uint32_t>(dialog.m_nAddress);
            QString text;
            // The area text uses the dialog's own register number instead of halving the address
            // through areaText. In a mode that is neither of the two, the text stays empty.
            if (p.g_VpDisplayMode == kVpDisplayHex)
                text = VpHexText(address);
            else if (p.g_VpDisplayMode == kVpDisplayArea)
                text = QString::asprintf("%c:0x%04X", c->digit, static_cast<unsigned>(dialog.m_nRegister));
            p.m_addressTable.AllocManual(c->vpType, dialog.m_nAddress);
            QTreeWidgetItem* item = insertNode(parent, text, c->item, true);
            parent->setExpanded(true);
            m_tree->setCurrentItem(item);
        }
    }
    theApp.RefreshProperties();
    p.m_bModified = 1;
}

void CFileView::OnNewVpArray()
{
    CProjectManager& p = project();
    QTreeWidgetItem* parent = m_tree->currentItem();
    const int kind = KindOf(parent);
    // The array command also serves the page nodes, which have their own array method and no VP
    // category.
    if (kind == NODE_PAGES_ROOT || kind == NODE_PAGE_FOLDER) {
        OnNewPageArray();
        return;
    }
    // The step is the distance in bytes between two neighbours: 128 for a string, 2 for a 16-bit
    // and 4 for a 32-bit number. All four values are set together by the node's kind, so a new
    // case has to fill in each of them.
    int mode = 0, step = 0, resourceKind = 0;
    const QList<CAddress*>* used = nullptr;
    switch (kind) {
    case NODE_VPSTR_ROOT: case NODE_VPSTR_FOLDER:
        mode = CDlgNewVpArray::kModeString, step = 128, resourceKind = 1, used = &p.GetVpStringList();
        break;
    case NODE_VP16_ROOT: case NODE_VP16_FOLDER:
        mode = CDlgNewVpArray::kModeNumber16, step = 2, resourceKind = 5, used = &p.GetVpN16List();
        break;
    case NODE_VP32_ROOT: case NODE_VP32_FOLDER:
        mode = CDlgNewVpArray::kModeNumber32, step = 4, resourceKind = 2, used = &p.GetVpN32List();
        break;
    default:
        // 64-bit VPs have no arrays.
        return;
    }
    // The lookup cannot give null here, because the switch lets through only root and folder kinds
    // that stand in kCategories.
    const VpCategory& c = *categoryOf(kind);
    // The dialog gets the addresses already taken in this category along with the mode.
    QList<int> addresses;
    for (const CAddress* a : *used)
        addresses << a->GetAddress();
    CDlgNewVpArray dialog(mode, addresses, this);
    if (fw::DoModal(dialog) == IDOK) {
        for (int i = 0; i < dialog.m_nSize; ++i) {
            // With a first address of 0x080000, a step of 2 and a size of 3, the loop tries
            // 0x080000, 0x080002 and 0x080004.
            const int a = dialog.m_nFirstAddress + i * step;
            // An address that cannot be reserved is left out, and the loop goes on. The number in
            // the name follows i, so the gap stays visible: starting at 5 with the second address
            // refused, the names end in 05 and 07.
            if (!p.m_addressTable.ReserveAddress(mode, a))
                continue;
            p.m_addressTable.AllocManual(mode, a);
            // The prefix is the address in the current display form plus a dash, and the full text
            // starts with it. The table's name setters take both, so the two must be built from
            // the same form.
            const QString prefix = (areaMode() ? areaText(c, static_cast<uint32_t>(a))
                                               : VpHexText(static_cast<uint32_t>(a))) +
                                   QLatin1Char('-');
            const QString text =
                prefix + dialog.m_strName + QString::asprintf("%02d", dialog.m_nFirstNumber + i);
            switch (mode) {
            case CDlgNewVpArray::kModeString: p.m_addressTable.SetStringName(prefix, text); break;
            case CDlgNewVpArray::kModeNumber16: p.m_addressTable.SetN16Name(prefix, text); break;
            default: p.m_addressTable.SetN32Name(prefix, text); break;
            }
            AddResourceNode(parent, resourceKind, text);
        }
    }
    theApp.RefreshProperties();
    p.m_bModified = 1;
}

// A folder may be made inside another folder as well as under the root; rewriteVpBranch therefore
// descends recursively.
void CFileView::OnNewVpFolder()
{
    QTreeWidgetItem* selected = m_tree->currentItem();
    const VpCategory* c = categoryOf(KindOf(selected));
    if (selected && c && c->folder > 0 && KindOf(selected) != c->item) {
        QTreeWidgetItem* folder = insertNode(selected, QStringLiteral("Folder"), c->folder, true);
        selected->setExpanded(true);
        m_tree->setCurrentItem(folder);
    }
    project().m_bModified = 1;
}

void CFileView::OnDeleteVpFolder() { deleteFolder(); }

// The address is released first, and the node goes only when that succeeded, so the tree keeps
// showing a VP that the table still holds.
void CFileView::OnDeleteVp()
{
    CProjectManager& p = project();
    QTreeWidgetItem* item = m_tree->currentItem();
    const int kind = KindOf(item);
    const VpCategory* c = categoryOf(kind);
    // Type 0 keeps bitmap and graph VPs out; they are released by OnDeleteBitmapVp and
    // OnDeleteGraphVp.
    if (c && kind == c->item && c->vpType != 0 && !item->text(0).isEmpty()) {
        QString text = item->text(0);
        if (areaMode() && !text.startsWith(QLatin1String("0x"))) {
            // The address alone, in the hex form.
            const auto v = static_cast<uint32_t>(CCorvaneApp::HexTextToInt(text.left(8).right(6)));
            // For 4:0x0008-Name the first eight characters end in 0x0008, so the address is
            // 0x080000 + 2 * 8 = 0x080010. The fixed factor 2 holds because the categories that
            // get here all count 16-bit words.
            text = VpHexText(c->base + 2 * v);
        }
        int released = 0;
        switch (c->vpType) {
        case 2: released = p.ReleaseVpN32(text); break;
        case 3: released = p.ReleaseVpN64(text); break;
        case 1: released = p.ReleaseVpString(text); break;
        case 5: released = p.ReleaseVpN16(text); break;
        default: break;
        }
        if (released) {
            delete item;
            p.m_bModified = 1;
        }
    }
    theApp.RefreshProperties();
}

void CFileView::OnNewBitmapVp()
{
    CProjectManager& p = project();
    QTreeWidgetItem* parent = m_tree->currentItem();
    if (!parent)
        return;
    CDlgAllocImage dialog(this);
    // A width or height of zero asks for nothing and is treated like a cancel.
    if (fw::DoModal(dialog) == IDOK && dialog.m_nWidth != 0 && dialog.m_nHeight != 0) {
        const int address = p.NewVpBitmap(static_cast<unsigned>(dialog.m_nWidth), dialog.m_nHeight);
        if (address != -1) {
            // The text is built in the hex form first and converted only afterwards. The address
            // fills the first eight characters and the size follows from the ninth, which is where
            // hexFormOf and rewriteVpBranch cut.
            QString text =
                QString::asprintf("0x%06X_(%dx%d)", static_cast<unsigned>(address), dialog.m_nWidth, dialog.m_nHeight);
            if (areaMode())
                text = VpAddressToDisplay(text);
            QTreeWidgetItem* item = insertNode(parent, text, NODE_BITMAP_VP, true);
            m_tree->setCurrentItem(item);
            p.m_bModified = 1;
        }
    }
    theApp.RefreshProperties();
}

void CFileView::OnDeleteBitmapVp()
{
    CProjectManager& p = project();
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || item->text(0).isEmpty())
        return;
    // A node shown in the area form is released by its address as well.
    if (p.m_addressTable.ReleaseBitmap(hexFormOf(*categoryOf(NODE_BITMAP_VP), item->text(0)))) {
        delete item;
        theApp.RefreshProperties();
        p.m_bModified = 1;
    }
}

void CFileView::OnNewGraphVp()
{
    CProjectManager& p = project();
    QTreeWidgetItem* parent = m_tree->currentItem();
    CDlgGraphAlloc dialog(this);
    if (fw::DoModal(dialog) != IDOK)
        return;
    const int address = p.NewVpArray(dialog.m_nWidth);
    // A result of -1 means that no address was found; this is reported in the output and no node
    // is made.
    if (address == -1) {
        theApp.PrintOutput(theApp.m_Multilingual.Output(4));
        return;
    }
    if (!parent)
        return;
    QString text = QString::asprintf("0x%06x-(array=%d)", static_cast<unsigned>(address), dialog.m_nWidth);
    if (areaMode())
        text = VpAddressToDisplay(text);
    addChangedNode(parent, text, NODE_GRAPH_VP);
}

void CFileView::OnDeleteGraphVp()
{
    CProjectManager& p = project();
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    // The graph category does not halve its offset, so 3:0x0010-(array=8) is released as address
    // 0x060010 with the same tail.
    if (p.ReleaseVpArray(hexFormOf(*categoryOf(NODE_GRAPH_VP), item->text(0)))) {
        delete item;
        theApp.RefreshProperties();
        p.m_bModified = 1;
    }
}

// ---- Display forms ----

void CFileView::rewriteVpBranch(QTreeWidgetItem* item, int nodeType, bool areaForm)
{
    // Rewrites the VP nodes below a root or folder in place. The 0x prefix tells a node's present
    // form, and a node already in the wanted form is left alone, so running it twice changes
    // nothing more.
    const VpCategory* c = categoryOf(nodeType);
    if (!item || !c || nodeType == c->item)
        return;
    const bool stringBranch = c->root == NODE_VPSTR_ROOT;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        const int kind = KindOf(child);
        const QString text = child->text(0);
        const bool hex = text.startsWith(QLatin1String("0x"));
        if (c->folder > 0 && kind == c->folder) {
            rewriteVpBranch(child, kind, areaForm);
            continue;
        }
        // The string buffer's node has a fixed text in each form instead of an address and a name,
        // so it is swapped whole and not converted.
        if (stringBranch && kind == NODE_STRING_BUFFER) {
            if (areaForm && hex)
                child->setText(0, QStringLiteral("0:0x0000_BUFF"));
            else if (!areaForm && !hex)
                child->setText(0, QStringLiteral("0x000000-BUFF"));
            continue;
        }
        // In a category without folders each child counts as a VP. The 32-bit root also holds
        // eight consecutive timer kinds, whose texts carry an address like the rest.
        const bool vpItem = c->folder < 0 || kind == c->item ||
                            (c->root == NODE_VP32_ROOT && kind >= NODE_TIMER_VP && kind < NODE_TIMER_VP + 8);
        if (!vpItem)
            continue;
        // Both forms of the address take 8 characters; the rest follows
        // from the 9th on.
        const QString rest = text.size() > 9 ? text.mid(8) : QString();
        // 0x080010-Name05 becomes 4:0x0008-Name05 and turns back by the same cut. A text of nine
        // characters, an address with a bare separator, loses that separator, as rest is filled
        // only from ten on.
        if (areaForm && hex) {
            const auto a = static_cast<uint32_t>(CCorvaneApp::HexTextToInt(text.left(8)));
            child->setText(0, areaText(*c, a) + rest);
        } else if (!areaForm && !hex && text.size() >= 8) {
            const auto w = static_cast<uint32_t>(CCorvaneApp::HexTextToInt(text.mid(2, 6)));
            child->setText(0, VpHexText(addressOfArea(*c, w)) + rest);
        }
    }
}

void CFileView::RewriteVpNodesToAreaForm(QTreeWidgetItem* item, int nodeType) { rewriteVpBranch(item, nodeType, true); }
void CFileView::RewriteVpNodesToHexForm(QTreeWidgetItem* item, int nodeType) { rewriteVpBranch(item, nodeType, false); }

void CFileView::ShowVpAddressesInAreaForm()
{
    // The mode is switched together with the texts: hexFormOf and OnDeleteVp look at the mode
    // before they read a node's area form, so a mode that lags behind the tree would pass the
    // wrong text to the release.
    project().g_VpDisplayMode = kVpDisplayArea;
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        if (KindOf(root->child(i)) != NODE_VP_ROOT)
            continue;
        QTreeWidgetItem* vp = root->child(i);
        // Each child is passed with its own kind, from which rewriteVpBranch finds the category; a
        // kind outside the table is ignored there.
        for (int j = 0; j < vp->childCount(); ++j)
            RewriteVpNodesToAreaForm(vp->child(j), KindOf(vp->child(j)));
        break;
    }
}

void CFileView::ShowVpAddressesInHexForm()
{
    project().g_VpDisplayMode = kVpDisplayHex;
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        if (KindOf(root->child(i)) != NODE_VP_ROOT)
            continue;
        QTreeWidgetItem* vp = root->child(i);
        for (int j = 0; j < vp->childCount(); ++j)
            RewriteVpNodesToHexForm(vp->child(j), KindOf(vp->child(j)));
        break;
    }
}

// ---- VP export ----

void CFileView::CollectPageVpRows(const QString& pageName, QList<ExportVpInfo>& rows)
{
    // A page whose file is missing or does not load adds no rows and gives no message; the export
    // goes on with the next page.
    CProjectManager& p = project();
    const QString path = p.PageFile(pageName);
    if (!QFileInfo(path).isFile())
        return;
    CWorkArea page;
    if (!LoadPageFile(path, p.m_config.m_nProjectVersion, page))
        return;
    for (const CPageElement* element : page.m_elementTable.GetElementList())
        element->ExportVpUsage(pageName, rows);
}

void CFileView::OnExportVpCsv()
{
    // The rows come from the page files on disk and not from the open windows, so the project is
    // saved before they are read. Otherwise edits in an open page would be absent from the list.
    CProjectManager& p = project();
    if (!p.m_bLoaded)
        return;
    // Every page file current first.
    theApp.SaveProject();
    const QString path = fw::GetSaveFileName(this, QString(), QStringLiteral("(*.csv)|*.csv||"), QStringLiteral(".csv"),
                                             QStringLiteral("Export VP Address For CSV"));
    if (path.isEmpty())
        return;
    QList<ExportVpInfo> info;
    for (const CUnit* page : p.GetPageList())
        CollectPageVpRows(page->GetName(), info);
    // The header and the rows below it are matched by position alone, so a new column has to be
    // added at the same place in both lists.
    QList<QStringList> rows;
    rows << QStringList{QStringLiteral("VP Address"), QStringLiteral("VP Type"), QStringLiteral("Page Name"),
                        QStringLiteral("Element Name"), QStringLiteral("Element ID"), QStringLiteral("Remarks")};
    for (const ExportVpInfo& r : info)
        rows << QStringList{r.m_strVpAddress, r.m_strVpType,    r.m_strPageName,
                            r.m_strElementName, r.m_strElementID, r.m_strRemarks};
    // No message afterwards, but for a file the folder cannot take (read
    // only, full): that says why, and a file already there stays.
    QString why;
    if (WriteCsvFile(path, rows, &why) != 0 && !why.isEmpty())
        theApp.PrintOutput(FillTextMarkers(theApp.m_Multilingual.Output(OutputText::ErrorLine), {why}));
}

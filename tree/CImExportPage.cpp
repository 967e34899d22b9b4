/*
 * Carries Touch Key pages from one project to another as a password-protected zip archive that
 * holds one XML document and the pictures it names. Export builds the document in m_root page by
 * page, adding pictures to the archive as it meets them, and stores the XML last. Import runs in
 * two calls: ExtractPackage unpacks the archive into a folder, then ImportPackage reads the XML
 * from there and creates the first page, following pop-up windows to further pages. The m_imported
 * list maps package names to the project's new names throughout one import. Both directions share
 * one table of element keys.
 */
#include "tree/CImExportPage.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "canvas/CPagesTable.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "fw/files/FolderListing.h"
#include "fw/files/PlainFileName.h"
#include "fw/gfx/ImageIO.h"
#include "fw/text/StrToL.h"
#include "fw/ui/DialogHook.h"
#include "page/CPageElement.h"
#include "page/ElementType.h"
#include "project/ProjectTexts.h"
#include "tree/CFileView.h"
#include "tree/ProjectNodeType.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>

namespace {

CProjectManager& project() { return theApp.m_projectManager; }
const QString& output(int n) { return theApp.m_Multilingual.Output(n); }

// This text stands for no page or picture inside the package as well as in the project, so both
// ends have to agree on it.
const QString kNone = QStringLiteral("None");

bool isNoName(const QString& name) { return name.isEmpty() || name == kNone; }

// A decimal value as the package reads it: blanks, an optional sign, the
// digits; 0 without digits.
int32_t decimal(const QString& value) { return StrToL(value, 10); }

// The value is narrowed to 32 bits before it is written, so an unsigned 0xFFFFFFFF travels as -1.
// Casting the number read back to the unsigned field restores it.
QString dec(int64_t v) { return QString::number(static_cast<int32_t>(v)); }

// One element key: how its value is written and read.
struct ElementKey {
    // The key is both the item attribute in the XML and what findElementKey compares, so renaming
    // one stops packages written earlier from filling that field.
    const char* key;
    std::function<QString(const CPageElement&)> get;
    std::function<void(CPageElement&, const QString&)> set;
};

// Builds the writer and reader for a number from a pointer to the member. For an unsigned 32-bit
// field, 0xFFFF0000 is written as -65536 and the cast to T brings 0xFFFF0000 back. A field
// narrower than 32 bits keeps the low bits of what is read.
template <typename T>
ElementKey decimalKey(const char* key, T CPageElement::*field)
{
    return {key, [field](const CPageElement& e) { return dec(static_cast<int64_t>(e.*field)); },
            [field](CPageElement& e, const QString& v) { e.*field = static_cast<T>(decimal(v)); }};
}

// The text is stored as it stands in the package. Fields that name a font, a picture or a page are
// checked or mapped afterwards in ReadElementNode.
ElementKey textKey(const char* key, QString CPageElement::*field)
{
    return {key, [field](const CPageElement& e) { return e.*field; },
            [field](CPageElement& e, const QString& v) { e.*field = v; }};
}

// The 59 element keys in the order they are written.
const std::vector<ElementKey>& elementKeys()
{
    // The table is built once, on first use, and not changed afterwards, so the pointers that
    // findElementKey hands out stay valid.
    static const std::vector<ElementKey> keys = [] {
        using E = CPageElement;
        std::vector<ElementKey> k;
        k.push_back(decimalKey("m_elementID", &E::m_elementID));
        k.push_back(decimalKey("m_elementType", &E::m_elementType));
        k.push_back({"x", [](const E& e) { return dec(e.m_rect.left); },
                     [](E& e, const QString& v) { e.m_rect.left = decimal(v); }});
        k.push_back({"y", [](const E& e) { return dec(e.m_rect.top); },
                     [](E& e, const QString& v) { e.m_rect.top = decimal(v); }});
        k.push_back({"w", [](const E& e) { return dec(e.m_rect.Width()); },
                     [](E& e, const QString& v) {
                         // The width is turned into a right edge from the left edge known at that
                         // moment, so x has to come before w in the package, as it does in this
                         // table. With x = 10 and w = 100 the right edge is 110; were w read while
                         // left was still 0, it would be 100 and the width would end as 90. The
                         // sum is taken in 64 bits so that an extreme width does not overflow the
                         // addition.
                         e.m_rect.right = static_cast<int>(int64_t(e.m_rect.left) + decimal(v));
                     }});
        k.push_back({"h", [](const E& e) { return dec(e.m_rect.Height()); },
                     [](E& e, const QString& v) {
                         // The same dependence holds between y and h: the bottom edge is counted
                         // from the top edge already read.
                         e.m_rect.bottom = static_cast<int>(int64_t(e.m_rect.top) + decimal(v));
                     }});
        k.push_back(decimalKey("m_elementColor", &E::m_elementColor));
        k.push_back(decimalKey("m_BkgColor", &E::m_BkgColor));
        k.push_back(decimalKey("m_FontColor", &E::m_FontColor));
        k.push_back(decimalKey("m_bTransBkg", &E::m_bTransBkg));
        k.push_back(decimalKey("m_bLoop", &E::m_bLoop));
        k.push_back(decimalKey("m_bUnfixedChar", &E::m_bUnfixedChar));
        k.push_back(decimalKey("m_uValue", &E::m_uValue));
        k.push_back(decimalKey("m_uPressType", &E::m_uPressType));
        k.push_back(textKey("m_strCallKey", &E::m_strCallKey));
        k.push_back(textKey("m_strFont", &E::m_strFont));
        k.push_back(textKey("m_strAlign", &E::m_strAlign));
        k.push_back(textKey("m_strImage", &E::m_strImage));
        k.push_back(textKey("m_strIcon", &E::m_strIcon)); // packed by the writer
        k.push_back(textKey("m_strTitle", &E::m_strTitle));
        k.push_back(textKey("m_strTarget", &E::m_strTarget));
        k.push_back(textKey("m_strAddress", &E::m_strAddress));
        k.push_back(textKey("m_strAddressType", &E::m_strAddressType));
        k.push_back(textKey("m_strNumberInteger", &E::m_strNumberInteger));
        k.push_back(textKey("m_strNumberDecimal", &E::m_strNumberDecimal));
        k.push_back(textKey("m_strDateFormat", &E::m_strDateFormat));
        k.push_back(textKey("m_strImageDataFormat", &E::m_strImageDataFormat));
        k.push_back(textKey("m_elementName", &E::m_elementName));
        k.push_back(decimalKey("m_bShowImage", &E::m_bShowImage));
        k.push_back(decimalKey("m_DotWidth", &E::m_DotWidth));
        k.push_back(decimalKey("m_DotHeight", &E::m_DotHeight));
        k.push_back(decimalKey("m_iMinValue", &E::m_iMinValue));
        k.push_back(decimalKey("m_iMaxValue", &E::m_iMaxValue));
        k.push_back(decimalKey("m_bLocked", &E::m_bLocked));
        k.push_back(decimalKey("m_ColorA", &E::m_ColorA));
        k.push_back(decimalKey("m_ColorB", &E::m_ColorB));
        k.push_back(decimalKey("m_nReturnFlag", &E::m_nReturnFlag));
        k.push_back(decimalKey("m_bPIPAlive", &E::m_bPIPAlive));
        k.push_back(textKey("m_strMask", &E::m_strMask));
        k.push_back(textKey("m_strVPKAddress", &E::m_strVPKAddress));
        k.push_back(textKey("m_strVPKValue", &E::m_strVPKValue));
        k.push_back(decimalKey("m_ColorGap", &E::m_ColorGap));
        k.push_back({"m_wVPMode", [](const E& e) { return QString::number(e.m_wVPMode); },
                     [](E& e, const QString& v) { e.m_wVPMode = static_cast<uint16_t>(decimal(v)); }});
        // The 64-bit limits travel as their low 32 bits, sign-extended back.
        k.push_back({"m_i64MinValue", [](const E& e) { return dec(e.m_i64MinValue); },
                     [](E& e, const QString& v) { e.m_i64MinValue = decimal(v); }});
        // A limit of 5000000000 is written as 705032704, its low 32 bits, and 4294967295 is
        // written as -1.
        k.push_back({"m_i64MaxValue", [](const E& e) { return dec(e.m_i64MaxValue); },
                     [](E& e, const QString& v) { e.m_i64MaxValue = decimal(v); }});
        k.push_back(decimalKey("m_dwZOrder", &E::m_dwZOrder));
        k.push_back(textKey("m_strAddressEnableVP", &E::m_strAddressEnableVP));
        // Written, and on import read over: the element keeps its own.
        k.push_back({"m_strAddressFg1VP", [](const E& e) { return e.m_strAddressFg1VP; },
                     [](E&, const QString&) {}});
        k.push_back(textKey("m_strAddressFg2VP", &E::m_strAddressFg2VP));
        k.push_back(textKey("m_strAddressBgVP", &E::m_strAddressBgVP));
        k.push_back(textKey("m_strAddressTspVP", &E::m_strAddressTspVP));
        k.push_back(textKey("m_strAddressFontVP", &E::m_strAddressFontVP));
        k.push_back(textKey("m_strAddressICON0VP", &E::m_strAddressICON0VP));
        k.push_back(textKey("m_strAddressICON1VP", &E::m_strAddressICON1VP));
        k.push_back(textKey("m_strAddressAniVP", &E::m_strAddressAniVP));
        k.push_back(textKey("m_strAddressYmaxVP", &E::m_strAddressYmaxVP));
        k.push_back(textKey("m_strAddressYminVP", &E::m_strAddressYminVP));
        k.push_back(textKey("m_strAddressRule1VP", &E::m_strAddressRule1VP));
        k.push_back(textKey("m_strAddressRule2VP", &E::m_strAddressRule2VP));
        return k;
    }();
    return keys;
}

const ElementKey* findElementKey(const QString& key)
{
    // An unknown key gives null, which the reader skips, so a package with additional keys can
    // still be read.
    for (const ElementKey& k : elementKeys())
        if (key == QLatin1String(k.key))
            return &k;
    return nullptr;
}

// The open page of that key, or null.
CWorkArea* openPage(const QString& pageName)
{
    // Only the first six characters, the page key, are compared; the rest of a page's name can
    // change while the key stays.
    for (CPageDocumentLink* d : theApp.GetPageDocuments())
        if (d && d->GetTitle().left(6) == pageName.left(6))
            return d->GetWorkArea();
    return nullptr;
}

// The page from its page file in a fresh work area; null when it is
// missing or cannot be read.
std::unique_ptr<CWorkArea> loadPage(const QString& pageName)
{
    CProjectManager& p = project();
    const QString path = p.PageFile(pageName);
    if (pageName.left(6).isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    // The caller owns the work area, and with it the loaded copy; the open documents are not
    // touched.
    auto area = std::make_unique<CWorkArea>();
    if (!LoadPageFile(path, p.m_config.m_nProjectVersion, *area))
        return nullptr;
    return area;
}

} // namespace

fw::ZipLimits CImExportPage::PackageLimits()
{
    fw::ZipLimits limits;
    limits.maxEntries = 4096;
    limits.maxEntrySize = 64ull << 20;  // a picture of the largest screen is far smaller
    // The total is 512 MiB, which is eight entries of the largest permitted size, so the three
    // limits work together and not one by one.
    limits.maxTotalSize = 512ull << 20;
    return limits;
}

CImExportPage::CImExportPage(CFileView* view) : m_pView(view) {}

CImExportPage::~CImExportPage() = default;

void CImExportPage::message(const QString& text) { fw::MessageBox(m_pView, text, QString(), MB_OK); }

// ---- Export ----

bool CImExportPage::CheckPageForExport(const QString& pageName)
{
    // Tells whether a page consists of Touch Keys alone. WritePageNode drops other elements
    // silently, so this is where a caller can learn about that beforehand. A page without elements
    // passes.
    auto allTouchKeys = [](const CWorkArea& area) {
        for (const CPageElement* e : area.m_elementTable.GetElementList())
            if (e && e->m_elementType != kTypeTouchKey)
                return false;
        return true;
    };
    // The open page is preferred to the stored one, in the same order as in ExportPage, so the
    // check looks at the content that would be exported.
    if (CWorkArea* open = openPage(pageName))
        return allTouchKeys(*open);
    if (std::unique_ptr<CWorkArea> stored = loadPage(pageName))
        return allTouchKeys(*stored);
    // A page that cannot be loaded passes the check; ExportPage is the one that reports it, by
    // returning 0.
    return true;
}

// Starts a new document and drops what an earlier run left in m_root. The order of the two
// attributes is part of the format: LoadPackageXml reads the signature at position 0 and the
// screen size at position 1.
void CImExportPage::BeginDocument()
{
    CProjectManager& p = project();
    m_root = fw::XmlNode(m_strResource);
    m_root.AddAttribute(m_strName, m_strSignature);
    m_root.AddAttribute(m_strSize, QStringLiteral("%1x%2").arg(p.m_nScreenWidth).arg(p.m_nScreenHeight));
}

int CImExportPage::ExportPackage(const QString& path, const QString& pageName)
{
    fw::ZipWriter archive;
    if (!archive.Create(path))
        return 0;
    // The password is set before the first entry is added, since the pictures enter the archive
    // while the page is being written.
    archive.SetPassword(m_strPassword.toLatin1());
    BeginDocument();
    // The steps depend on this order and stop at the first failure: the page gathers its pictures
    // and further pages, the finished document is added, and only then is the archive committed.
    const bool ok = ExportPage(pageName, archive) && SaveDocument(archive) && archive.Commit();
    if (!ok)
        archive.Discard();
    return ok ? 1 : 0;
}

int CImExportPage::ExportPage(const QString& pageName, fw::ZipWriter& archive)
{
    // A page already in the document counts as done. This also ends circles: if page A has a
    // pop-up showing B, and B one showing A, the node of A is already there when it is asked for
    // again, because WritePageNode adds it before the elements.
    if (FindPageNode(m_root, pageName))
        return 1;
    // An open page is written from its window's work area, so edits not yet saved are part of the
    // package.
    if (CWorkArea* open = openPage(pageName))
        return WritePageNode(open, &m_root, archive);
    std::unique_ptr<CWorkArea> stored = loadPage(pageName);
    if (!stored)
        return 0;
    return WritePageNode(stored.get(), &m_root, archive);
}

int CImExportPage::WritePageNode(CWorkArea* area, fw::XmlNode* parent, fw::ZipWriter& archive)
{
    if (!area || !parent)
        return 0;
    CProjectManager& p = project();
    fw::XmlNode& page = parent->AddChild(m_strPage);
    page.AddAttribute(m_strName, area->m_strPageName);
    // This lambda holds a reference to the page node, so it may be used only while the parent's
    // list does not grow. For that reason the page's properties are written before its elements.
    auto property = [&](const QString& key, const QString& value) {
        fw::XmlNode& n = page.AddChild(m_strProperty);
        n.AddAttribute(m_strItem, key);
        n.AddAttribute(m_strValue, value);
    };
    // The name, id, w and h are written for the record only: ReadPageNode does not read these keys
    // back. It takes the name from the node's attribute and leaves the size check to the
    // document's root.
    property(QStringLiteral("m_strPageName"), area->m_strPageName);
    // The id is the four characters after the first two of the name, so a name that begins with
    // XY0012 gives 0012.
    property(QStringLiteral("id"), area->m_strPageName.mid(2, 4));
    property(QStringLiteral("w"), QString::number(p.m_nScreenWidth));
    property(QStringLiteral("h"), QString::number(p.m_nScreenHeight));
    property(QStringLiteral("m_bShowImage"), dec(area->m_bShowImage));
    property(QStringLiteral("m_bkgColor"), dec(area->m_bkgColor));
    // PackImage adds the picture file to the archive and returns the name to write, which lacks
    // the project's own prefix. Mode 3 means the background pictures.
    property(QStringLiteral("m_strBkgImage"), PackImage(area->m_strBkgImage, 3, archive));
    property(QStringLiteral("m_dwTime"), dec(area->m_dwTime));
    property(QStringLiteral("m_strTarget"), area->m_strTarget);
    property(QStringLiteral("m_bIsTemplate"), dec(area->m_bIsTemplate));
    // Only Touch Keys travel; the others are left out without notice.
    // The list is copied: packing a pop-up page may load other pages.
    const QList<CPageElement*> elements = area->m_elementTable.GetElementList();
    // The node may move when the parent grows: keep its index.
    const qsizetype index = parent->children.size() - 1;
    // The address of the node is taken anew for each element. Writing one may reach ExportPage,
    // which appends to m_root.children, the list parent points to, and the growth can move its
    // nodes.
    for (CPageElement* e : elements)
        if (e && e->m_elementType == kTypeTouchKey)
            WriteElementNode(&parent->children[index], e, archive);
    return 1;
}

int CImExportPage::WriteElementNode(fw::XmlNode* parent, CPageElement* element, fw::ZipWriter& archive)
{
    if (!parent || !element)
        return 0;
    // Taken before AddChild, the old size is the index of the node about to be added.
    const qsizetype index = parent->children.size();
    {
        fw::XmlNode& node = parent->AddChild(m_strElement);
        // The pop-up parts get fixed names instead of their own. ReadElementNode accepts a nested
        // element only under one of these two names.
        const QString name = element->m_elementType == kTypePipTitle    ? m_strHead
                             : element->m_elementType == kTypePipWindow ? m_strBody
                                                                        : element->m_elementName;
        node.AddAttribute(m_strName, name);
        for (const ElementKey& k : elementKeys()) {
            fw::XmlNode& n = node.AddChild(m_strProperty);
            n.AddAttribute(m_strItem, QLatin1String(k.key));
            // The icon's press type doubles as the mode of PackImage: 2 looks among the icons and
            // 3 among the backgrounds, while another value writes None.
            const QString value = QLatin1String(k.key) == QLatin1String("m_strIcon")
                                      ? PackImage(element->m_strIcon, element->m_uPressType, archive)
                                      : k.get(*element);
            n.AddAttribute(m_strValue, value);
        }
    }
    if (element->m_bPIPAlive) {
        // The title and window come before the export of the target page. That export can enlarge
        // m_root.children and so move the node that parent points to, after which parent must not
        // be used again here.
        WriteElementNode(&parent->children[index], element->PipTitle(), archive);
        WriteElementNode(&parent->children[index], element->PipWindow(), archive);
        // The page a pop-up window shows goes into the package too.
        if (CPageElement* window = element->PipWindow(); window && !isNoName(window->m_strTarget))
            ExportPage(window->m_strTarget, archive);
    }
    return 1;
}

QString CImExportPage::PackImage(const QString& name, int mode, fw::ZipWriter& archive)
{
    // Returns the name under which the picture sits in the package, or None when it cannot be
    // packed. A missing picture does not fail the export; the page is written without it.
    if (isNoName(name) || (mode != 2 && mode != 3))
        return kNone;
    CProjectManager& p = project();
    // The name is joined to a folder path below, so one that is no plain entry name is turned away
    // before the disk is touched.
    if (!fw::IsPlainEntryName(name + QStringLiteral(".bmp")))
        return kNone;
    const QString source = fw::FileIn(mode == 2 ? p.GetIconsDir() : p.GetBkgImagesDir(), name + QStringLiteral(".bmp"));
    if (!QFileInfo(source).isFile())
        return kNone;
    QString stripped = name;
    // The project's prefix is cut off because the importing project gives its own: DI0012-start
    // becomes start. The length must exceed 7, so that a name made of the prefix alone, such as
    // DI0012-, keeps its text and does not become empty.
    if (name.size() > 7 && (name.startsWith(QLatin1String("DP")) || name.startsWith(QLatin1String("DI"))) &&
        name.at(6) == u'-')
        stripped = name.mid(7);
    const QString entry = stripped + QStringLiteral(".bmp");
    // A picture shared by several keys is stored once; the later calls find the entry and return
    // the same name.
    if (!archive.HasEntry(entry) && !archive.AddFile(source, entry))
        return kNone;
    return stripped;
}

int CImExportPage::SaveDocument(fw::ZipWriter& archive)
{
    // The document goes in last, straight from memory.
    return archive.AddBytes(fw::WriteXmlTreeUtf16(m_root), m_strXmlFile) ? 1 : 0;
}

// ---- Import ----

int CImExportPage::ExtractPackage(const QString& archivePath, const QString& folder)
{
    // Cleared first, so that after a failure the text belongs to this run.
    m_error.clear();
    fw::ZipReader reader;
    // The limits go in when the archive is opened, ahead of the extraction that writes to the
    // folder.
    if (!reader.Open(archivePath, PackageLimits())) {
        m_error = reader.Error();
        return 0;
    }
    reader.SetPassword(m_strPassword.toLatin1());
    if (!reader.ExtractAll(folder)) {
        m_error = reader.Error();
        return 0;
    }
    return 1;
}

int CImExportPage::LoadPackageXml(const QString& folder, fw::XmlNode* root)
{
    // The folder must end in a slash, since the file name is simply appended; ImportPackage sees
    // to that.
    const QString path = folder + m_strXmlFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    file.close();
    // The document is removed as soon as it has been read, which leaves only the pictures in the
    // folder. A second call on the same folder therefore fails at the open above.
    QFile::remove(path);
    fw::XmlNode loaded;
    QString error;
    // A page of the most Touch Keys, each with its pop-up children, is some
    // 100000 elements; a package holds a few such pages.
    fw::XmlReadLimits limits;
    limits.maxNodes = 600000;
    if (!fw::ReadXmlTree(bytes, &loaded, &error, limits)) {
        m_error = m_strXmlFile + QStringLiteral(": ") + error;
        return 0;
    }
    if (loaded.name != m_strResource) {
        m_error = OutputTextOf(OutputText::PackageFirstTagNotResource, {m_strXmlFile});
        return 0;
    }
    // The two checks below do not return at once, so a user whose package has both a foreign
    // signature and another screen size is told about both.
    int result = 1;
    if (loaded.AttributeAt(0) != m_strSignature) {
        message(QString(output(77)).replace(QLatin1String("%s"), m_strSignature));
        result = 0;
    }
    CProjectManager& p = project();
    m_strExpectedSize = QStringLiteral("%1x%2").arg(p.m_nScreenWidth).arg(p.m_nScreenHeight);
    // The sizes are compared as text and must match exactly: a package from an 800x480 project is
    // refused by one of 1024x600.
    if (loaded.AttributeAt(1) != m_strExpectedSize) {
        message(QString(output(77)).replace(QLatin1String("%s"), m_strExpectedSize));
        result = 0;
    }
    // The tree is handed over even when a check has failed, so the caller has to go by the result
    // and not by whether root was filled.
    if (root)
        *root = std::move(loaded);
    return result;
}

int CImExportPage::ImportPackage(const QString& folder, QTreeWidgetItem* target)
{
    if (!target)
        return 0;
    // The target node is kept for the whole import, because pages reached through pop-up windows
    // are placed under it too.
    m_hTarget = target;
    m_leftOut.clear();
    m_leftOutNames.clear();
    m_strImportDir = folder.endsWith(u'/') ? folder : folder + u'/';
    if (!LoadPackageXml(m_strImportDir, &m_root))
        return 0;
    // The whole package is counted before a page is created, so the import does not stop halfway
    // at the page limit. With 10 packaged pages, existing + 10 may reach kMaxPages but not exceed
    // it.
    const qsizetype packaged = m_root.children.size();
    const qsizetype existing = project().GetPageList().size();
    if (packaged + existing > kMaxPages) {
        QString text = theApp.m_Multilingual.Dialog(219);
        // Each pass replaces the first %d still left, so the numbers fill the text in this order:
        // packaged, existing, limit. A translated text has to keep that order.
        for (const qsizetype n : {packaged, existing, qsizetype(kMaxPages)})
            text.replace(text.indexOf(QLatin1String("%d")), 2, QString::number(n));
        message(text);
        return 0;
    }
    // The name map belongs to one import. Names left from an earlier one would point the new page
    // at the pages and pictures of that run.
    ClearImported();
    if (m_root.children.isEmpty())
        return 0;
    // The first node is the page that was exported, as ExportPackage writes it first. The others
    // are reached from it through ImportTargetPage.
    return ReadPageNode(m_root.children.first());
}

int CImExportPage::ReadPageNode(const fw::XmlNode& pageNode)
{
    const QString packageName = pageNode.AttributeAt(0);
    // A page already imported counts as success, which lets several pop-up windows share one
    // target and ends circles between pages.
    if (FindImportedName(packageName, nullptr))
        return 1;
    // The name becomes a node text and a page title: it must name nothing
    // outside the project.
    if (!fw::IsPlainEntryName(packageName))
        return 0;
    CProjectManager& p = project();
    const int id = p.NewPage();
    if (id < 0)
        return 0;
    const QString key = CPagesTable::PageKey(id);
    // The first six characters of the package's name are its old key and give way to the new one;
    // the rest is kept. A package name XY0003_menu thus becomes the new key followed by _menu.
    const QString newName = key + packageName.mid(6);
    p.RenamePage(key, newName);
    // The page is entered in the map before its elements are read, so a pop-up window that leads
    // back to it finds the new name and does not import it again.
    AddImported(1, packageName, newName);

    auto page = std::make_unique<CWorkArea>();
    page->m_strPageName = newName;
    // The properties are read in a pass of their own, so the names among them are complete when
    // they are mapped below. Keys not listed here are passed over.
    for (const fw::XmlNode& child : pageNode.children) {
        if (child.name != m_strProperty)
            continue;
        const QString k = child.AttributeAt(0);
        const QString v = child.AttributeAt(1);
        if (k == QLatin1String("m_bShowImage"))
            page->m_bShowImage = decimal(v);
        else if (k == QLatin1String("m_bkgColor"))
            page->m_bkgColor = static_cast<uint32_t>(decimal(v));
        else if (k == QLatin1String("m_strBkgImage"))
            page->m_strBkgImage = v;
        else if (k == QLatin1String("m_dwTime"))
            page->m_dwTime = static_cast<uint32_t>(decimal(v));
        else if (k == QLatin1String("m_strTarget"))
            page->m_strTarget = v;
        else if (k == QLatin1String("m_bIsTemplate"))
            page->m_bIsTemplate = decimal(v);
    }
    page->m_strBkgImage = ImportBkgImage(page->m_strBkgImage);
    // The page's own target is only looked up, not imported: if that page has not come in yet, the
    // target becomes None.
    page->m_strTarget = MapImportedName(page->m_strTarget);
    for (const fw::XmlNode& child : pageNode.children) {
        if (child.name != m_strElement)
            continue;
        auto element = std::make_unique<CPageElement>();
        if (!ReadElementNode(child, element.get()) || IsSkippedKind(element->m_elementType))
            continue;
        // A kind that is no page element (the page itself, VP values, the
        // pop-up parts), or one past its kind's limit, would make a page
        // file that does not read again: it is dropped as well.
        if (!IsPageElementKind(element->m_elementType) ||
            !page->m_elementTable.CanAddElement(element->m_elementType))
            continue;
        // The id from the package is replaced by one allocated in the new page, and the limit of
        // the kind has been checked just before.
        element->m_elementID = page->m_elementTable.AllocateElementId(element->m_elementType);
        // release() gives up the pointer, and from here on the element belongs to the page's list.
        page->m_elementTable.GetElementList().append(element.release());
    }
    // The page exists in the project since NewPage, so a failed write has to take it out again.
    if (!StorePageFile(p.PageFile(key), p.m_config.m_nProjectVersion, *page)) {
        // No entry without its page file.
        p.DeletePage(newName);
        return 0;
    }
    page.reset();
    // The tree node comes last, once the page file exists. Without a view the page is still
    // created, only not shown.
    if (m_pView)
        m_pView->AddResourceNode(m_hTarget, 6, newName);
    return 1;
}

int CImExportPage::ReadElementNode(const fw::XmlNode& node, CPageElement* element)
{
    if (!element || (node.attributes.isEmpty() && node.children.isEmpty()))
        return 0;
    // Values are set in the order of the package, and a key that is absent leaves the default of a
    // new element.
    for (const fw::XmlNode& child : node.children) {
        if (child.name != m_strProperty)
            continue;
        if (const ElementKey* k = findElementKey(child.AttributeAt(0)))
            k->set(*element, child.AttributeAt(1));
    }
    // A font name is looked up, stored and compiled like the project's own
    // font names, which are plain file names: any other takes the font of
    // a new element.
    if (!element->m_strFont.isEmpty() && !fw::IsPlainFileName(element->m_strFont)) {
        const QString fallback = CPageElement().m_strFont;
        // The element as the package names it.
        const QString which = node.AttributeAt(0).isEmpty() ? QString::number(element->m_elementType)
                                                            : node.AttributeAt(0);
        m_leftOut << GetProjectText(ProjectText::PackageFontNotPlain, {element->m_strFont, which, fallback});
        element->m_strFont = fallback;
    }
    // This must follow the loop above, since both the press type and the icon name come from it.
    // The press type decides which of the two picture tables receives the file.
    if (element->m_uPressType == 2)
        element->m_strIcon = ImportIcon(element->m_strIcon);
    else if (element->m_uPressType == 3)
        element->m_strIcon = ImportBkgImage(element->m_strIcon);
    // Only a pop-up window brings its target page along. Other elements are linked to a page
    // already imported in this run, or else to None.
    if (element->m_elementType == kTypePipWindow)
        element->m_strTarget = ImportTargetPage(element->m_strTarget);
    else
        element->m_strTarget = MapImportedName(element->m_strTarget);
    // The two parts are held here until both are known, because they are attached together or not
    // at all.
    std::unique_ptr<CPageElement> title, window;
    for (const fw::XmlNode& child : node.children) {
        if (child.name != m_strElement)
            continue;
        const QString name = child.AttributeAt(0);
        if (name != m_strHead && name != m_strBody)
            continue;
        auto nested = std::make_unique<CPageElement>();
        // The nested element passes through the same steps, so its font, pictures and target are
        // handled as well. For a window, this is where its page is imported.
        if (!ReadElementNode(child, nested.get()))
            continue;
        // The node's name let it in, but its element type decides which part it is. If a part
        // occurs twice, the later one replaces the earlier.
        if (nested->m_elementType == kTypePipTitle)
            title = std::move(nested);
        else if (nested->m_elementType == kTypePipWindow)
            window = std::move(nested);
    }
    // Only a key owns pop-up children, and it owns both or none.
    if (title && window && IsKeyKind(element->m_elementType)) {
        element->SetPipTitle(std::move(title));
        element->SetPipWindow(std::move(window));
        element->m_bPIPAlive = 1;
    } else {
        // The property loop may have set m_bPIPAlive from the package, so it is reset here to
        // agree with the missing children.
        element->SetPipTitle(nullptr);
        element->SetPipWindow(nullptr);
        element->m_bPIPAlive = 0;
    }
    return 1;
}

QString CImExportPage::importPicture(const QString& name, bool icon)
{
    if (isNoName(name))
        return kNone;
    QString known;
    // A picture used by several elements is added once; the later uses get the name given the
    // first time.
    if (FindImportedName(name, &known))
        return known;
    const QString file = name + QStringLiteral(".bmp");
    // Only a plain name is looked up, and only in the import folder.
    if (!fw::IsPlainEntryName(file))
        return leaveOut(file, OutputText::PictureNameNotPlain);
    const QString path = m_strImportDir + file;
    if (!QFileInfo(path).isFile())
        return leaveOut(file, OutputText::PictureNotInPackage);
    CProjectManager& p = project();
    {
        // The header tells a picture too large to decode, or an icon
        // larger than the screen, before the tables refuse it unexplained.
        const fw::gfx::ImageFrameReader reader(path);
        // Only the size is asked for here. An invalid size skips the first test and is left to the
        // readability test that follows. The reader's scope ends before the file is added to the
        // project and removed.
        const QSize size = reader.Size();
        if (size.isValid() && !fw::gfx::IsDecodableSize(size))
            return leaveOut(file, OutputText::PictureTooLarge);
        if (!reader.IsOk() || fw::gfx::IsCutShortPicture(path))
            return leaveOut(file, OutputText::PictureUnreadable);
        if (icon && size.isValid() && (size.width() > p.GetScreenWidth() || size.height() > p.GetScreenHeight()))
            return leaveOut(file, OutputText::PictureTooLarge);
    }
    const int id = icon ? p.AddIcon(path) : p.AddBkgImage(path);
    // The table's refusal does not say why, so the picture is decoded once more to tell an
    // unreadable file from one that was not added for another reason.
    if (id < 0)
        return leaveOut(file, fw::gfx::LoadImageFrame(path, 0).isNull() ? OutputText::PictureUnreadable
                                                                        : OutputText::PictureNotAdded);
    // An icon start with id 12 becomes DI0012-start, the form that PackImage strips on export. The
    // name is appended and not passed to arg, so a percent sign in it is left alone.
    const QString projectName = QStringLiteral("%1%2-").arg(icon ? "DI" : "DP").arg(id, 4, 10, QLatin1Char('0')) + name;
    if (m_pView) {
        QTreeWidgetItem* root = m_pView->GetRootOfType(icon ? NODE_ICONS_ROOT : NODE_BACKGROUNDS_ROOT);
        if (root) {
            // The insert target is set right before the node is added, so the picture goes under
            // its own root and not where pages are being placed.
            m_pView->m_hInsertTarget = root;
            m_pView->AddResourceNode(root, icon ? 8 : 7, projectName);
        }
    }
    // Recorded only after the picture was added, so a failed one is not found as known and is
    // examined again at its next use.
    AddImported(1, name, projectName);
    QFile::remove(m_strImportDir + file);
    return projectName;
}

// Returns None so that a caller can hand it straight on as the picture's name. A file is noted
// once with its first reason, even when many elements use it; reason is the number of an output
// text.
QString CImExportPage::leaveOut(const QString& name, int reason)
{
    if (!m_leftOutNames.contains(name)) {
        m_leftOutNames << name;
        const CMultilingual& texts = theApp.m_Multilingual;
        m_leftOut << FillTextMarkers(texts.Output(OutputText::PictureLeftOut), {name, texts.Output(reason)});
    }
    return kNone;
}

QString CImExportPage::ImportBkgImage(const QString& name) { return importPicture(name, false); }

QString CImExportPage::ImportIcon(const QString& name) { return importPicture(name, true); }

QString CImExportPage::ImportTargetPage(const QString& name)
{
    if (isNoName(name))
        return kNone;
    // The page is searched in m_root, which therefore has to stay unchanged for the whole import.
    // ReadPageNode and ReadElementNode call each other through here, one level deeper for each new
    // pop-up page.
    const fw::XmlNode* page = FindPageNode(m_root, name);
    if (page && ReadPageNode(*page))
        return MapImportedName(name);
    // A target that is not in the package, or whose page could not be created, leaves the window
    // without a page and does not fail the import.
    return kNone;
}

QString CImExportPage::MapImportedName(const QString& name) const
{
    QString known;
    return FindImportedName(name, &known) ? known : kNone;
}

bool CImExportPage::FindImportedName(const QString& name, QString* projectName) const
{
    for (const __TRes_Impt_Info& r : m_imported) {
        // Records of kind 0 are skipped, and the first match wins. The caller may pass null for
        // projectName when it only wants to know whether the name is there.
        if (r.kind != 0 && r.packageName == name) {
            if (projectName)
                *projectName = r.projectName;
            return true;
        }
    }
    return false;
}

void CImExportPage::AddImported(int kind, const QString& packageName, const QString& projectName)
{
    // The record keeps at most 127 characters of each name.
    m_imported.append({kind, packageName.left(127), projectName.left(127)});
}

const fw::XmlNode* CImExportPage::FindPageNode(const fw::XmlNode& root, const QString& pageName)
{
    // The full name has to match, unlike in openPage. The pointer leads into the tree itself and
    // holds only until the list of children changes.
    for (const fw::XmlNode& child : root.children)
        if (child.name == QLatin1String("page") && child.AttributeAt(0) == pageName)
            return &child;
    return nullptr;
}

int CImExportPage::CountChildren(const fw::XmlNode& node, const QString& tag)
{
    // Counts direct children only; deeper levels are not visited.
    int n = 0;
    for (const fw::XmlNode& child : node.children)
        if (child.name == tag)
            ++n;
    return n;
}

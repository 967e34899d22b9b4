#pragma once
// Page packages (".kbd"): a page of Touch Keys with its pop-up title and
// window children, the pages those windows show and every picture they
// use, carried from one project into another of the same screen size. A
// package is a password-protected ZIP archive of "page.xml" (UTF-16LE, the
// page and element keys as "property" children, attributes read by
// position) and the pictures as ".bmp" entries under their names without
// the numbered prefix.
//
// A package comes from anywhere. Its entries are extracted only into a
// private temporary folder, after every entry name and size was checked;
// names inside "page.xml" that would name files are checked the same way,
// and the project takes files from the folder by name only.
#include "fw/xml/XmlNodeTree.h"
#include "fw/zip/ZipArchive.h"

#include <QList>
#include <QString>
#include <QStringList>

class CFileView;
class CPageElement;
class CWorkArea;
class QTreeWidgetItem;

// One entry of the imported-names list: a page or picture of the package
// and the name the import gave it in this project.
struct __TRes_Impt_Info {
    int kind = 0; // always 1; a record of kind 0 is never matched
    QString packageName;
    QString projectName;
};

class CImExportPage {
public:
    // The password of the package format: every package is written and
    // read with it.
    static constexpr const char* kPackagePassword = "835";
    static constexpr int kMaxPages = 1000;
    // The bounds of a package: entries, one entry's size, all together.
    static fw::ZipLimits PackageLimits();

    explicit CImExportPage(CFileView* view = nullptr);
    virtual ~CImExportPage();
    CImExportPage(const CImExportPage&) = delete;
    CImExportPage& operator=(const CImExportPage&) = delete;

    // ---- Export ----
    // True when every element of the page (open, else its page file) is a
    // Touch Key; a page without a file passes.
    bool CheckPageForExport(const QString& pageName);
    // Writes the package of the page to `path`: 1 when written. A failed
    // export leaves the path as it was.
    int ExportPackage(const QString& path, const QString& pageName);
    void BeginDocument();
    int ExportPage(const QString& pageName, fw::ZipWriter& archive);
    int WritePageNode(CWorkArea* area, fw::XmlNode* parent, fw::ZipWriter& archive);
    int WriteElementNode(fw::XmlNode* parent, CPageElement* element, fw::ZipWriter& archive);
    QString PackImage(const QString& name, int mode, fw::ZipWriter& archive);
    int SaveDocument(fw::ZipWriter& archive);

    // ---- Import ----
    // Extracts the package's entries into the folder: 1 when every entry
    // passed its checks and was extracted, 0 otherwise (Error() says why).
    int ExtractPackage(const QString& archivePath, const QString& folder);
    int LoadPackageXml(const QString& folder, fw::XmlNode* root);
    // Imports the package extracted into the folder under the tree node:
    // 1 on success.
    int ImportPackage(const QString& folder, QTreeWidgetItem* target);
    int ReadPageNode(const fw::XmlNode& pageNode);
    int ReadElementNode(const fw::XmlNode& node, CPageElement* element);
    QString ImportBkgImage(const QString& name);
    QString ImportIcon(const QString& name);
    QString ImportTargetPage(const QString& name);
    QString MapImportedName(const QString& name) const;
    bool FindImportedName(const QString& name, QString* projectName) const;
    void AddImported(int kind, const QString& packageName, const QString& projectName);
    void ClearImported() { m_imported.clear(); }
    // The output lines of the pictures the last import left out, each
    // with its reason, and of the font names it did not take; the import
    // of a page goes on without them.
    const QStringList& LeftOutPictures() const { return m_leftOut; }
    const QList<__TRes_Impt_Info>& Imported() const { return m_imported; }

    static const fw::XmlNode* FindPageNode(const fw::XmlNode& root, const QString& pageName);
    static int CountChildren(const fw::XmlNode& node, const QString& tag);
    static bool IsSkippedKind(int kind) { return kind < 100 || kind > 127; }
    const QString& Error() const { return m_error; }

    const QString& Password() const { return m_strPassword; }
    void SetPassword(const QString& password) { m_strPassword = password; }

private:
    QString importPicture(const QString& name, bool icon);
    // Notes a picture left out, once per name; kNone for the reference.
    QString leaveOut(const QString& name, int reason);
    void message(const QString& text);

    CFileView* m_pView;
    const QString m_strResource = QStringLiteral("resource");
    const QString m_strPage = QStringLiteral("page");
    const QString m_strElement = QStringLiteral("element");
    const QString m_strProperty = QStringLiteral("property");
    const QString m_strItem = QStringLiteral("item");
    const QString m_strValue = QStringLiteral("value");
    const QString m_strName = QStringLiteral("name");
    const QString m_strSize = QStringLiteral("size");
    const QString m_strXmlFile = QStringLiteral("page.xml");
    const QString m_strSignature = QStringLiteral("QUOREL");
    QString m_strExpectedSize;
    QString m_strPassword = QString::fromLatin1(kPackagePassword);
    const QString m_strHead = QStringLiteral("Head");
    const QString m_strBody = QStringLiteral("Body");
    QString m_strImportDir;
    QList<__TRes_Impt_Info> m_imported;
    QStringList m_leftOut;
    QStringList m_leftOutNames;
    fw::XmlNode m_root;
    QTreeWidgetItem* m_hTarget = nullptr;
    QString m_error;
};

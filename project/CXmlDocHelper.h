#pragma once
// Builds one XML document element by element and saves it once: the
// module configuration "Config.KXM" and the font configuration file.
//
// Calling order: Create (stop when it gives 0); CreateElement for the root;
// for each element CreateElement, SetAttribute for each attribute in order,
// AppendChild to its parent; set m_pRoot; Save.
//
// The saved file: UTF-8 without byte-order mark, no XML declaration, no
// whitespace between elements, attributes in the order they were first set,
// empty elements as "<name/>", the document element followed by CR LF. The
// module's reader expects the CR LF: the compile blanks the file's last two
// bytes.
//
// There is no COM to start or stop here; the ready state alone says what
// the calls may do.
#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QString>
#include <QStringList>

class CXmlDocHelper {
public:
    CXmlDocHelper();
    ~CXmlDocHelper();
    CXmlDocHelper(const CXmlDocHelper&) = delete;
    CXmlDocHelper& operator=(const CXmlDocHelper&) = delete;

    // Creates the document: 1 and ready, or 0.
    int Create();
    // A new element, not yet in the tree; a null element for an empty name,
    // a name that is not an XML name, or before Create.
    QDomElement CreateElement(const QString& name);
    // Sets an attribute: 0 when not ready, when the element is null, when the
    // name is no XML name or the value holds a character XML cannot carry;
    // else 1.
    int SetAttribute(QDomElement element, const QString& name, const QString& value);
    // Appends the child as the parent's last child: 0 when not ready, when
    // either is null, or when the child is the parent or holds it; else 1.
    int AppendChild(QDomElement parent, QDomElement child);
    // Appends m_pRoot to the document, leaves the ready state and writes the
    // file through an atomic replacement. 0 when the path is empty, when not
    // ready, when there is no root or when the file could not be written
    // (an existing file then stays as it was); 1 when saved.
    int Save(const QString& path);

    // The bytes Save writes for a document whose root is in place.
    QByteArray ToBytes() const;

    int m_bReady;
    QDomDocument m_pDoc;
    QDomElement m_pRoot;

private:
    struct AttributeOrder {
        QDomElement element; // keeps the element alive while it is a key
        QStringList names;
    };
    void writeNode(const QDomNode& node, QString& out) const;

    QHash<const void*, AttributeOrder> m_attributeOrder;
};

#pragma once
// A small XML element tree whose attributes keep their document order, for
// formats whose readers take attributes by position: read from bytes in
// any encoding the document declares (UTF-16 with a byte-order mark
// included), and written in the indented form (one element a line, tab
// indents) as UTF-16LE with a byte-order mark.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QXmlStreamReader;

namespace fw {

struct XmlNode {
    QString name;
    QList<QPair<QString, QString>> attributes; // in document order
    QList<XmlNode> children;                   // elements only

    XmlNode() = default;
    explicit XmlNode(const QString& tag) : name(tag) {}
    XmlNode& AddChild(const QString& tag)
    {
        children.append(XmlNode(tag));
        return children.last();
    }
    void AddAttribute(const QString& key, const QString& value) { attributes.append({key, value}); }
    // The value of the attribute at that position; empty when there is none.
    QString AttributeAt(int index) const
    {
        return index >= 0 && index < attributes.size() ? attributes.at(index).second : QString();
    }
};

struct XmlReadLimits {
    int maxDepth = 16;
    int maxNodes = 200000;
};

// The root element of the document; false (and `error` saying where) for a
// document that is not well-formed, holds a document type declaration, or
// goes beyond the limits.
bool ReadXmlTree(const QByteArray& bytes, XmlNode* root, QString* error, const XmlReadLimits& limits = {});

// Why the parser stopped, in the user's language (the parser's own English
// text in English).
QString XmlReaderReason(const QXmlStreamReader& xml);

enum class XmlDeclaration { Written, Omitted };

// The document: the declaration <?xml version="1.0"?> (unless omitted) and
// the root, in the indented form, as UTF-16LE text beginning FF FE.
// Characters that XML 1.0 cannot carry are left out.
QByteArray WriteXmlTreeUtf16(const XmlNode& root, XmlDeclaration declaration = XmlDeclaration::Written);

} // namespace fw

/*
 * Builds a DOM tree and turns it into text with a serializer of its own, because the DOM does not
 * keep the order in which attributes were set. SetAttribute records each new name under its
 * element's identity, and writeNode looks that list up while it walks down from the document
 * element. Create opens the ready state that SetAttribute, AppendChild and Save test. Save ends it
 * once the path is accepted, even if a later step fails, so another Save needs another Create.
 */
#include "project/CXmlDocHelper.h"

#include "fw/files/AtomicFile.h"

#include <QDomNamedNodeMap>

#include <algorithm>

namespace {

// Identity of a DOM node: copies of a node share one private object. The
// DOM keeps attributes in a hash, so their order is kept beside it, keyed
// by this identity.
class NodeIdentity : public QDomNode {
public:
    explicit NodeIdentity(const QDomNode& node) : QDomNode(node) {}
    // impl is a protected member of QDomNode, hence the derived class.
    const void* id() const { return impl; }
};

const void* identityOf(const QDomNode& node) { return NodeIdentity(node).id(); }

bool isNameStart(QChar c)
{
    const char16_t u = c.unicode();
    // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented
    // letters. Refusing surrogates keeps characters above U+FFFF out of names.
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == ':' ||
           (u >= 0xC0 && u != 0xD7 && u != 0xF7 && !c.isSurrogate() && u < 0xFFFE);
}

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return isNameStart(c) || (u >= '0' && u <= '9') || u == '-' || u == '.' || u == 0xB7;
}

bool isXmlName(const QString& name)
{
    if (name.isEmpty() || !isNameStart(name.front()))
        return false;
    // The name is not empty here, so begin() + 1 is at most end(); a one-character name passes on
    // the empty range.
    return std::all_of(name.begin() + 1, name.end(), isNameChar);
}

// Characters XML 1.0 can carry: no control characters but tab and line
// ends, no U+FFFE or U+FFFF, surrogates only in pairs.
bool isXmlText(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            return false;
        if (u == 0xFFFE || u == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            // Steps over the low half, which the next round would otherwise meet alone and refuse.
            ++i;
        } else if (QChar::isLowSurrogate(u)) {
            return false;
        }
    }
    return true;
}

void appendEscaped(QString& out, const QString& text, bool attribute)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        // writeNode encloses attribute values in double quotes, so only there would a bare quote
        // end the value early.
        case '"': out += attribute ? QStringLiteral("&quot;") : QStringLiteral("\""); break;
        // A parser turns a bare CR into LF, in element text as well, so both cases need the
        // reference.
        case '\r': out += QStringLiteral("&#13;"); break;
        // Line ends and tabs in attribute values would be read as blanks.
        case '\n': out += attribute ? QStringLiteral("&#10;") : QStringLiteral("\n"); break;
        case '\t': out += attribute ? QStringLiteral("&#9;") : QStringLiteral("\t"); break;
        default: out += c;
        }
    }
}

// True when `node` is `ancestor` or lies below it.
bool isWithin(QDomNode node, const QDomNode& ancestor)
{
    for (; !node.isNull(); node = node.parentNode())
        if (node == ancestor)
            return true;
    return false;
}

} // namespace

CXmlDocHelper::CXmlDocHelper() : m_bReady(0) {}

CXmlDocHelper::~CXmlDocHelper()
{
    m_attributeOrder.clear();
    m_pRoot.clear();
    m_pDoc.clear();
}

int CXmlDocHelper::Create()
{
    // A document with an unnamed document type, which is never written.
    m_pDoc = QDomDocument(QString());
    if (m_pDoc.isNull())
        return 0;
    m_attributeOrder.clear();
    m_bReady = 1;
    return 1;
}

QDomElement CXmlDocHelper::CreateElement(const QString& name)
{
    if (m_pDoc.isNull() || !isXmlName(name))
        return {};
    return m_pDoc.createElement(name);
}

int CXmlDocHelper::SetAttribute(QDomElement element, const QString& name, const QString& value)
{
    if (!m_bReady || element.isNull() || !isXmlName(name) || !isXmlText(value))
        return 0;
    // The first use creates the entry. Holding the element in it also keeps the node's address
    // from being reused by another node, which would then inherit these names.
    AttributeOrder& order = m_attributeOrder[identityOf(element)];
    if (order.element.isNull())
        order.element = element;
    // Must be asked before the value is set. Setting a, b and then a again records a, b, so a
    // keeps its first place and takes the new value.
    if (!element.hasAttribute(name))
        order.names.append(name);
    element.setAttribute(name, value);
    return 1;
}

int CXmlDocHelper::AppendChild(QDomElement parent, QDomElement child)
{
    // isWithin climbs from the parent to the top; meeting the child there means the link would
    // close the tree into a ring.
    if (!m_bReady || parent.isNull() || child.isNull() || isWithin(parent, child))
        return 0;
    return parent.appendChild(child).isNull() ? 0 : 1;
}

int CXmlDocHelper::Save(const QString& path)
{
    if (path.isEmpty() || !m_bReady)
        return 0;
    m_bReady = 0;
    if (m_pRoot.isNull())
        return 0;
    // A root that is already in place is not appended again, while a different document element
    // stops the save, as XML allows just one.
    if (m_pDoc.documentElement() != m_pRoot) {
        if (!m_pDoc.documentElement().isNull() || m_pDoc.appendChild(m_pRoot).isNull())
            return 0;
    }
    return fw::WriteFileAtomic(path, ToBytes()) ? 1 : 0;
}

QByteArray CXmlDocHelper::ToBytes() const
{
    // Goes by the document element, not m_pRoot, so a root not yet appended gives no bytes.
    const QDomElement root = m_pDoc.documentElement();
    if (root.isNull())
        return {};
    QString out;
    writeNode(root, out);
    out += QStringLiteral("\r\n");
    return out.toUtf8();
}

void CXmlDocHelper::writeNode(const QDomNode& node, QString& out) const
{
    if (node.isText()) {
        appendEscaped(out, node.nodeValue(), false);
        return;
    }
    // A node that is neither text nor element, such as a comment, is left out of the output.
    if (!node.isElement())
        return;
    const QDomElement element = node.toElement();
    out += u'<';
    out += element.tagName();

    QStringList names;
    const auto order = m_attributeOrder.constFind(identityOf(element));
    if (order != m_attributeOrder.constEnd())
        for (const QString& name : order->names)
            if (element.hasAttribute(name))
                names.append(name);
    // Attributes set around this helper follow, by name.
    QStringList others;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QString name = attributes.item(i).nodeName();
        if (!names.contains(name))
            others.append(name);
    }
    // Sorting gives these names a fixed order, which the DOM's hash does not. With z, a recorded
    // and c, b set elsewhere, the element gets z, a, b, c.
    others.sort();
    names += others;
    for (const QString& name : names) {
        out += u' ';
        out += name;
        out += QStringLiteral("=\"");
        appendEscaped(out, element.attribute(name), true);
        out += u'"';
    }

    const QDomNodeList children = element.childNodes();
    if (children.isEmpty()) {
        out += QStringLiteral("/>");
        return;
    }
    out += u'>';
    for (int i = 0; i < children.count(); ++i)
        writeNode(children.at(i), out);
    out += QStringLiteral("</");
    out += element.tagName();
    out += u'>';
}

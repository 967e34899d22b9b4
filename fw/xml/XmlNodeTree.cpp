/*
 * Reads an XML document into a tree of elements and attributes, and writes such a tree as UTF-16LE
 * bytes. ReadXmlTree walks the parser's tokens with a stack of open elements and hands the tree
 * over only when the whole document has been accepted. WriteXmlTreeUtf16 builds the text
 * recursively through writeNode, which escapes attribute values but writes names as they are, so
 * names must already be valid XML. Text between elements is not kept.
 */
#include "fw/xml/XmlNodeTree.h"

#include "fw/base/LayerText.h"

#include <QMultiHash>
#include <QXmlStreamReader>
#include <QtEndian>

#include <algorithm>

namespace fw {

namespace {

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether the UTF-16 unit can stand in an attribute value as it is.
bool isPlain(char16_t u)
{
    // Surrogates count as not plain, even in a valid pair, because they can be judged only once
    // decoded; such text takes the slower path in appendEscaped.
    return u >= 0x20 && u != '&' && u != '<' && u != '>' && u != '"' && u != '\'' && (u < 0xD800 || u > 0xDFFF) &&
           u != 0xFFFE && u != 0xFFFF;
}

// An attribute value: the markup characters as entities, and tab and line
// ends as character references so that they survive the reader's
// normalisation.
void appendEscaped(QString& out, const QString& text)
{
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return isPlain(c.unicode()); })) {
        out += text;
        return;
    }
    // Decoding to whole code points lets isXmlChar judge a character beyond U+FFFF as one value,
    // not as two surrogates.
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        case 0x9: out += QLatin1String("&#x9;"); break;
        case 0xA: out += QLatin1String("&#xA;"); break;
        case 0xD: out += QLatin1String("&#xD;"); break;
        default:
            // A character with no place in XML 1.0 is dropped without a trace: "a", U+0001, "b" is
            // written as "ab".
            if (isXmlChar(c))
                out += QString::fromUcs4(&c, 1);
            break;
        }
    }
}

void writeNode(QString& out, const XmlNode& node, int depth)
{
    for (int i = 0; i < depth; ++i)
        out += u'\t';
    out += u'<';
    out += node.name;
    for (const auto& a : node.attributes) {
        out += u' ';
        out += a.first;
        out += QLatin1String("=\"");
        appendEscaped(out, a.second);
        out += u'"';
    }
    if (node.children.isEmpty()) {
        out += QLatin1String("/>\n");
        return;
    }
    out += QLatin1String(">\n");
    for (const XmlNode& child : node.children)
        writeNode(out, child, depth + 1);
    for (int i = 0; i < depth; ++i)
        out += u'\t';
    out += QLatin1String("</");
    out += node.name;
    out += QLatin1String(">\n");
}

} // namespace

QString XmlReaderReason(const QXmlStreamReader& xml)
{
    switch (xml.error()) {
    case QXmlStreamReader::NoError: return {};
    case QXmlStreamReader::PrematureEndOfDocumentError: return TextOf(LayerText::XmlEndsEarly, {xml.errorString()});
    case QXmlStreamReader::UnexpectedElementError:
        return TextOf(LayerText::XmlUnexpectedElement, {xml.errorString()});
    // Both kinds share the general message after the switch.
    case QXmlStreamReader::NotWellFormedError:
    case QXmlStreamReader::CustomError: break;
    }
    return TextOf(LayerText::XmlNotWellFormed, {xml.errorString()});
}

bool ReadXmlTree(const QByteArray& bytes, XmlNode* root, QString* error, const XmlReadLimits& limits)
{
    QXmlStreamReader xml(bytes);
    // The open elements, outermost first, pointing into the tree. A child is added only to the
    // last of them, whose earlier children are all closed, so when that list grows and moves its
    // nodes, no pointer here is left dangling.
    QList<XmlNode*> stack;
    // Built apart from the caller's node, so a failed read leaves *root as it was.
    XmlNode result;
    bool haveRoot = false;
    int nodes = 0;
    // Tag and attribute names repeat: one shared copy of each, found by
    // the name's hash without making a string of it first.
    QMultiHash<size_t, QString> names;
    auto shared = [&names](QStringView name) {
        // Different names can share a hash, so each entry under the key is compared by its text as
        // well.
        const size_t key = qHash(name);
        for (auto it = names.constFind(key); it != names.constEnd() && it.key() == key; ++it)
            if (*it == name)
                return *it;
        return *names.insert(key, name.toString());
    };
    auto fail = [&](const QString& why) {
        if (error)
            *error = TextOf(LayerText::XmlAt,
                            {why, QString::number(xml.lineNumber()), QString::number(xml.columnNumber())});
        return false;
    };
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        // Refused before any element is read, so entities declared by the document never come into
        // play.
        case QXmlStreamReader::DTD:
            return fail(TextOf(LayerText::XmlDoctype));
        case QXmlStreamReader::StartElement: {
            if (++nodes > limits.maxNodes)
                return fail(TextOf(LayerText::XmlTooManyElements));
            // The stack holds the ancestors of the new element. With the default of 16 the
            // sixteenth level has 15 and passes; the seventeenth has 16 and is refused.
            if (stack.size() >= limits.maxDepth)
                return fail(TextOf(LayerText::XmlTooDeep));
            XmlNode* node;
            if (stack.isEmpty()) {
                if (haveRoot)
                    return fail(TextOf(LayerText::XmlSecondRoot));
                haveRoot = true;
                node = &result;
                // name() leaves out a namespace prefix, while qualifiedName() below keeps it for
                // attributes: a:b with the attribute c:d is stored as b and c:d.
                node->name = shared(xml.name());
            } else {
                node = &stack.last()->AddChild(shared(xml.name()));
            }
            const QXmlStreamAttributes attributes = xml.attributes();
            node->attributes.reserve(attributes.size());
            for (const QXmlStreamAttribute& a : attributes)
                node->AddAttribute(shared(a.qualifiedName()), a.value().toString());
            stack.append(node);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.isEmpty())
                stack.removeLast();
            break;
        default:
            break;
        }
    }
    // atEnd() is also true after a parser error, so the loop ends the same way for a broken
    // document and a complete one; only this test tells them apart.
    if (xml.hasError())
        return fail(XmlReaderReason(xml));
    if (!haveRoot)
        return fail(TextOf(LayerText::XmlNoRoot));
    // A null root is allowed and makes the call a mere check of the document.
    if (root)
        *root = std::move(result);
    return true;
}

QByteArray WriteXmlTreeUtf16(const XmlNode& root, XmlDeclaration declaration)
{
    QString text;
    if (declaration == XmlDeclaration::Written)
        text = QStringLiteral("<?xml version=\"1.0\"?>\n");
    writeNode(text, root, 0);
    // Two bytes for the mark and two for each UTF-16 unit, so "ab" takes 6. The buffer starts
    // uninitialised, and the writes below fill all of it.
    QByteArray out(2 + text.size() * 2, Qt::Uninitialized);
    out[0] = '\xFF';
    out[1] = '\xFE';
    // Gives the low byte first whatever the machine's own byte order, as the mark FF FE promises.
    qToLittleEndian<char16_t>(text.utf16(), text.size(), out.data() + 2);
    return out;
}

} // namespace fw

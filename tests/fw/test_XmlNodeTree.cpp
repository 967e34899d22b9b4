// The ordered-attribute XML tree: written as UTF-16LE with a byte-order
// mark that xmllint accepts after iconv, read back with attributes in
// document order, and refusing what it should not read.
#include "fw/xml/XmlNodeTree.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace xml_node_tree_test {

using testsupport::run;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Builds the one tree both round-trip tests share, so a change here changes their expected strings
// too. The references page and p are each used before a sibling is added beside them, so they stay
// good however children are stored.
fw::XmlNode sample()
{
    fw::XmlNode root("resource");
    root.AddAttribute("name", "QUOREL");
    root.AddAttribute("size", "480x272");
    fw::XmlNode& page = root.AddChild("page");
    page.AddAttribute("name", "PG0001 菜单 <&>\"'");
    fw::XmlNode& p = page.AddChild("property");
    // The value first on purpose: readers go by position.
    p.AddAttribute("value", "line\none\ttab");
    // U+0001 is outside the characters XML 1.0 allows, so the writer has to drop it: five
    // characters go in and "ctlx" comes back.
    p.AddAttribute("item", QString("ctl") + QChar(1) + "x");
    return root;
}

} // namespace

TEST(XmlNodeTree, WritesUtf16WithBomAndReadsBackInOrder)
{
    const QByteArray bytes = fw::WriteXmlTreeUtf16(sample());
    ASSERT_GE(bytes.size(), 4);
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    fw::XmlNode back;
    QString error;
    ASSERT_TRUE(fw::ReadXmlTree(bytes, &back, &error)) << error.toStdString();
    EXPECT_EQ(back.name, "resource");
    EXPECT_EQ(back.AttributeAt(0), "QUOREL");
    EXPECT_EQ(back.AttributeAt(1), "480x272");
    ASSERT_EQ(back.children.size(), 1);
    EXPECT_EQ(back.children[0].AttributeAt(0), "PG0001 菜单 <&>\"'");
    const fw::XmlNode& p = back.children[0].children.at(0);
    // Checks the name in the raw pair, since AttributeAt gives only the value at a position.
    EXPECT_EQ(p.attributes[0].first, "value");
    // An XML parser turns a bare line break or tab in an attribute into a space, so both must be
    // written as character references to survive.
    EXPECT_EQ(p.AttributeAt(0), "line\none\ttab");
    EXPECT_EQ(p.AttributeAt(1), "ctlx") << "a character XML cannot carry is left out";
    EXPECT_EQ(p.AttributeAt(2), QString());
}

TEST(XmlNodeTree, XmllintAcceptsTheDocumentAfterIconv)
{
    if (!testsupport::haveProgram("xmllint") || !testsupport::haveProgram("iconv"))
        GTEST_SKIP() << "xmllint or iconv is not installed";
    TempFolder dir;
    ASSERT_TRUE(writeFile(dir.file("doc16.xml"), fw::WriteXmlTreeUtf16(sample())));
    // With plain UTF-16 as the source, iconv takes the byte order from the mark and drops it, so
    // the UTF-8 text begins right at the declaration.
    const auto utf8 = run("iconv", {"-f", "UTF-16", "-t", "UTF-8", dir.file("doc16.xml")});
    ASSERT_EQ(utf8.exitCode, 0);
    ASSERT_TRUE(writeFile(dir.file("doc8.xml"), utf8.out));
    const auto lint = run("xmllint", {"--noout", dir.file("doc8.xml")});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.constData();
    EXPECT_TRUE(utf8.out.startsWith("<?xml version=\"1.0\"?>\n<resource name=\"QUOREL\" size=\"480x272\">\n\t<page"));
}

TEST(XmlNodeTree, RefusesBrokenDeepAndDeclaredDocuments)
{
    struct Case {
        const char* what;
        QByteArray text;
    };
    // The 40 nested elements are well formed, so only the depth limit can refuse them.
    const Case cases[] = {
        {"empty", ""},
        {"not closed", "<resource><page>"},
        {"two roots", "<a/><b/>"},
        {"document type", "<!DOCTYPE r [<!ENTITY e \"x\">]><r a=\"&e;\"/>"},
        {"too deep", QByteArray("<a>").repeated(40) + QByteArray("</a>").repeated(40)},
        {"no root", "<?xml version=\"1.0\"?>"},
    };
    for (const Case& c : cases) {
        fw::XmlNode node;
        QString error;
        EXPECT_FALSE(fw::ReadXmlTree(c.text, &node, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // The root counts as a node and the limit is inclusive: a, b, c and d make four and are
    // refused, a, b and c make three and pass. Null outputs are allowed.
    fw::XmlReadLimits few;
    few.maxNodes = 3;
    EXPECT_FALSE(fw::ReadXmlTree("<a><b/><c/><d/></a>", nullptr, nullptr, few));
    EXPECT_TRUE(fw::ReadXmlTree("<a><b/><c/></a>", nullptr, nullptr, few));
}

} // namespace xml_node_tree_test

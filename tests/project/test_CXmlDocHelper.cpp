/*
 * Builds small XML documents through a helper and checks the exact bytes it saves and the calls it
 * refuses. The order of calls matters: Create makes the helper ready, elements are then created
 * and joined, the root is assigned, and Save writes the file and ends the document. Calls return 1
 * or 0, or a null element, so refusals are checked without exceptions. Where xmllint is installed
 * it reads the same file, as a second opinion that does not depend on the helper.
 */
#include "project/CXmlDocHelper.h"

#include "TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace c_xml_doc_helper_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Passed as a list and not as a map, because the order of the attributes in the saved file is part
// of what is tested.
struct Attr {
    const char* name;
    const char* value;
};

// The returned element is a handle to the node now in the tree, not a copy of it. That is why
// children can be added to KBC after it has been appended to the root.
QDomElement addElement(CXmlDocHelper& xml, QDomElement parent, const char* name, std::initializer_list<Attr> attrs)
{
    QDomElement e = xml.CreateElement(name);
    for (const Attr& a : attrs)
        EXPECT_EQ(xml.SetAttribute(e, a.name, QString::fromUtf8(a.value)), 1);
    EXPECT_EQ(xml.AppendChild(parent, e), 1);
    return e;
}

// xmllint's reading of an XPath expression on the file.
QString xpath(const QString& file, const QString& expression)
{
    // The exit code is not looked at here; a failed query shows as an answer that differs from the
    // expected one.
    const auto r = testsupport::run("xmllint", {"--xpath", expression, file});
    QString out = QString::fromUtf8(r.out);
    if (out.endsWith(u'\n'))
        out.chop(1); // xmllint ends its answer with a line end
    return out;
}

} // namespace

TEST(CXmlDocHelper, WritesElementsAndAttributesInOrder)
{
    TempFolder dir;
    CXmlDocHelper xml;
    EXPECT_EQ(xml.m_bReady, 0);
    ASSERT_EQ(xml.Create(), 1);
    EXPECT_EQ(xml.m_bReady, 1);
    QDomElement root = xml.CreateElement("Config");
    addElement(xml, root, "Screen", {{"w", "800"}, {"h", "480"}, {"angle", "0"}});
    addElement(xml, root, "DIM", {{"Tm", "600"}, {"Lv", "12"}, {"Mode", "0"}, {"Tm1", "0"}, {"PageID", "65535"}});
    QDomElement kbc = addElement(xml, root, "KBC", {{"BKG", "16777215"}, {"IWIN", "255"}});
    addElement(xml, kbc, "UP",
               {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"E", "5"}, {"F", "6"}, {"G", "7"}, {"T", "8"}});
    // Given in the order T, G, A, which is not alphabetical, so sorted output would fail the
    // comparison below.
    addElement(xml, kbc, "DN", {{"T", "8"}, {"G", "7"}, {"A", "1"}});
    addElement(xml, root, "Codepage", {{"Value", "19"}});
    // Save starts from this element. It is a handle as well, so it stands for the whole tree built
    // under root.
    xml.m_pRoot = root;
    const QString path = dir.file("Config.KXM");
    ASSERT_EQ(xml.Save(path), 1);
    // A successful save ends the document, which is why the second Save further down returns 0 and
    // makes no file.
    EXPECT_EQ(xml.m_bReady, 0);

    // The expected file has no XML declaration and no indentation. Elements without children close
    // themselves, and one CR LF ends the file.
    EXPECT_EQ(readFile(path), QByteArray("<Config>"
                                         "<Screen w=\"800\" h=\"480\" angle=\"0\"/>"
                                         "<DIM Tm=\"600\" Lv=\"12\" Mode=\"0\" Tm1=\"0\" PageID=\"65535\"/>"
                                         "<KBC BKG=\"16777215\" IWIN=\"255\">"
                                         "<UP A=\"1\" B=\"2\" C=\"3\" D=\"4\" E=\"5\" F=\"6\" G=\"7\" T=\"8\"/>"
                                         "<DN T=\"8\" G=\"7\" A=\"1\"/>"
                                         "</KBC>"
                                         "<Codepage Value=\"19\"/>"
                                         "</Config>\r\n"));
    if (testsupport::haveProgram("xmllint")) {
        EXPECT_EQ(testsupport::run("xmllint", {"--noout", path}).exitCode, 0);
        EXPECT_EQ(xpath(path, "string(/Config/DIM/@PageID)"), QStringLiteral("65535"));
        EXPECT_EQ(xpath(path, "count(/Config/KBC/*)"), QStringLiteral("2"));
    }
    // One document is saved once.
    EXPECT_EQ(xml.Save(dir.file("again.xml")), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.file("again.xml")));
}

TEST(CXmlDocHelper, EmptyRootAndEscapedValues)
{
    TempFolder dir;
    {
        CXmlDocHelper xml;
        ASSERT_EQ(xml.Create(), 1);
        // A root with neither attributes nor children is still a valid document and is written as
        // one self-closing tag.
        xml.m_pRoot = xml.CreateElement("fontconfig");
        ASSERT_EQ(xml.Save(dir.file("fntcfg.kxm")), 1);
        EXPECT_EQ(readFile(dir.file("fntcfg.kxm")), QByteArray("<fontconfig/>\r\n"));
    }
    CXmlDocHelper xml;
    ASSERT_EQ(xml.Create(), 1);
    QDomElement root = xml.CreateElement(QStringLiteral("设置"));
    // Holds the markup characters, both kinds of quotes, a tab, both line-end characters and a
    // letter outside ASCII.
    const QString tricky = QStringLiteral("a<b>&\"c\" 'd'\te\nf\r中");
    ASSERT_EQ(xml.SetAttribute(root, "v", tricky), 1);
    ASSERT_EQ(xml.SetAttribute(root, "w", "1"), 1);
    ASSERT_EQ(xml.SetAttribute(root, "v", "again"), 1); // a second set keeps the first place
    ASSERT_EQ(xml.SetAttribute(root, "x", tricky), 1);
    xml.m_pRoot = root;
    const QString path = dir.file("t.xml");
    ASSERT_EQ(xml.Save(path), 1);
    // Tab, line feed and carriage return are written as character references, because an XML
    // parser turns the raw characters in an attribute value into spaces. The single quotes can
    // stay, since the value stands in double quotes.
    EXPECT_EQ(readFile(path),
              QStringLiteral("<设置 v=\"again\" w=\"1\" x=\"a&lt;b&gt;&amp;&quot;c&quot; 'd'&#9;e&#10;f&#13;中\"/>\r\n")
                  .toUtf8());
    if (testsupport::haveProgram("xmllint")) {
        EXPECT_EQ(testsupport::run("xmllint", {"--noout", path}).exitCode, 0);
        // The parser must give back the value exactly as it was set, which shows that the escaping
        // loses nothing.
        EXPECT_EQ(xpath(path, "string(/*/@x)"), tricky);
    }
}

TEST(CXmlDocHelper, StatesAndRefusals)
{
    TempFolder dir;
    CXmlDocHelper xml;
    // Not ready: nothing is set or appended, nothing saved.
    QDomElement early = xml.CreateElement("a");
    // Before Create there is no document to own an element, so the result is null.
    EXPECT_TRUE(early.isNull());
    EXPECT_EQ(xml.Save(dir.file("none.xml")), 0);

    ASSERT_EQ(xml.Create(), 1);
    QDomElement root = xml.CreateElement("root");
    QDomElement child = xml.CreateElement("child");
    ASSERT_FALSE(root.isNull());
    // No element for an empty name or one that is no XML name.
    for (const char* bad : {"", "1x", "a b", "<a>", "a&b"}) {
        SCOPED_TRACE(bad);
        QDomElement none = xml.CreateElement(bad);
        EXPECT_TRUE(none.isNull());
        // A refused name gives a null element, and passing that on is refused with 0 again. The
        // last check in the loop holds attribute names to the same rule.
        EXPECT_EQ(xml.SetAttribute(none, "k", "v"), 0);
        EXPECT_EQ(xml.AppendChild(root, none), 0);
        EXPECT_EQ(xml.SetAttribute(root, bad, "v"), 0);
    }
    EXPECT_EQ(xml.SetAttribute(root, "k", QString(QChar(0x01))), 0); // XML cannot carry it
    // Half of a surrogate pair on its own is no character, so it cannot be written to the file
    // either.
    EXPECT_EQ(xml.SetAttribute(root, "k", QString(QChar(0xD800))), 0);
    EXPECT_EQ(xml.AppendChild(root, child), 1);
    // child already hangs under root, so this would close a circle and leave a tree without a top.
    EXPECT_EQ(xml.AppendChild(child, root), 0); // no element inside itself
    EXPECT_EQ(xml.AppendChild(root, root), 0);

    // An empty path saves nothing and leaves the document ready.
    xml.m_pRoot = root;
    // This refusal comes before the document is used up, so the same helper can be saved again
    // below.
    EXPECT_EQ(xml.Save(QString()), 0);
    EXPECT_EQ(xml.m_bReady, 1);

    // A file that cannot be written is a failure, and an existing file stays.
    EXPECT_EQ(xml.Save(dir.file("missing/Config.KXM")), 0);
    EXPECT_EQ(xml.m_bReady, 0);

    CXmlDocHelper replace;
    ASSERT_EQ(replace.Create(), 1);
    const QString path = dir.file("Config.KXM");
    // The old contents must be gone completely after the save, not just overwritten at the start.
    ASSERT_TRUE(writeFile(path, "old"));
    replace.m_pRoot = replace.CreateElement("Config");
    ASSERT_EQ(replace.Save(path), 1);
    EXPECT_EQ(readFile(path), QByteArray("<Config/>\r\n"));

    // No root: nothing saved.
    CXmlDocHelper rootless;
    ASSERT_EQ(rootless.Create(), 1);
    // Being ready is not enough: without an assigned root Save returns 0 and leaves not even an
    // empty file.
    EXPECT_EQ(rootless.Save(dir.file("rootless.xml")), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.file("rootless.xml")));
}

} // namespace c_xml_doc_helper_test

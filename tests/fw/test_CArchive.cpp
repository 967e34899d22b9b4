/*
 * Pins the archive's binary format byte by byte and checks how reading fails on bad bytes. Most
 * storing tests pass a lambda to stored(), compare the result with hand-written hex, and then load
 * bytes through a second archive built from a byte array. The small serial classes supply objects
 * whose single Serialize body serves both directions, since the archive itself knows whether it
 * stores or loads. Failure is a lasting state of the archive: reads after an error still return,
 * so tests check IsOk() or HasError() once a group of reads is done.
 */
#include "fw/archive/CArchive.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace c_archive_test {

using testsupport::hex;

namespace {

// Small creatable classes for the object tests.
class CArchTestLeaf : public CObject {
    // The class name is part of the stored bytes, as 0D00 for its 13 characters and then the
    // characters themselves. Renaming this class or CArchTestNode means changing the expected
    // bytes in the tests below.
    VQ_DECLARE_SERIAL(CArchTestLeaf)
public:
    int32_t m_value = 0;
    // Exchange works in both directions: it writes m_value while storing and fills it while
    // loading, as four bytes.
    void Serialize(CArchive& ar) override { ar.Exchange(m_value); }
};
VQ_IMPLEMENT_SERIAL(CArchTestLeaf, 0)

class CArchTestNode : public CObject {
    VQ_DECLARE_SERIAL(CArchTestNode)
public:
    // A node owns its leaves, so deleting a node frees them too, whether a test built them or an
    // archive loaded them.
    ~CArchTestNode() override { qDeleteAll(m_children); }
    QString m_name;
    QList<CArchTestLeaf*> m_children;
    void Serialize(CArchive& ar) override
    {
        // The order here is the stored order: the name record comes before the list's count and
        // entries. Swapping the two calls would change the expected bytes of the node tests.
        ar.Exchange(m_name);
        SerializeObjectList(ar, m_children);
    }
};
VQ_IMPLEMENT_SERIAL(CArchTestNode, 0)

class CArchTestSchema1 : public CObject {
    VQ_DECLARE_SERIAL(CArchTestSchema1)
};
// Schema 1 differs from the 0 of the other classes, so that a record carrying schema 0 for this
// class can be refused as a mismatch.
VQ_IMPLEMENT_SERIAL(CArchTestSchema1, 1)

// Expected bytes of a Unicode string record, built from the format's rules.
QByteArray unicodeRecord(const QByteArray& lengthForm, int chars, char16_t fill = u'x')
{
    // The three bytes FF FE FF mark a string of 16-bit units. The length form is handed in rather
    // than worked out, so the expectation does not depend on the archive's own choice of form.
    QByteArray b = hex("FF FEFF") + lengthForm;
    for (int i = 0; i < chars; ++i) {
        // Low byte first: u'x' is 0x0078 and becomes 78 00.
        b.append(static_cast<char>(fill & 0xFF));
        b.append(static_cast<char>(fill >> 8));
    }
    return b;
}

// Runs a writer on a new archive, so object and class indices start again at 1 with each call.
QByteArray stored(const std::function<void(CArchive&)>& write)
{
    CArchive ar(2018941);
    write(ar);
    return ar.Data();
}

} // namespace

TEST(CArchive, StringLengthForms)
{
    struct Case {
        int length;
        const char* lengthForm;
    };
    // The lengths sit on both sides of each change of form. One byte holds up to 254, because FF
    // announces a word. The word holds up to 0xFFFD, because FF followed by the word 0xFFFE is the
    // Unicode marker and the word 0xFFFF announces a 32-bit length. So 0xFFFE is the first length
    // to need FF FFFF and four more bytes.
    const Case cases[] = {
        {0, "00"},
        {1, "01"},
        {254, "FE"},
        {255, "FF FF00"},
        {256, "FF 0001"},
        {0xFFFD, "FF FDFF"},
        {0xFFFE, "FF FFFF FEFF0000"},
        {0xFFFF, "FF FFFF FFFF0000"},
        {0x10000, "FF FFFF 00000100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const QString s(c.length, QChar(u'x'));
        const QByteArray expected = unicodeRecord(hex(c.lengthForm), c.length);
        EXPECT_EQ(stored([&](CArchive& ar) { ar << s; }), expected);

        // Reads the hand-built bytes, not the ones just written, so a mistake shared by writer and
        // reader cannot cancel itself out.
        CArchive in(expected, 2018941);
        EXPECT_EQ(in.ReadString(), s);
        EXPECT_TRUE(in.IsOk()) << in.ErrorString().toStdString();
        // Being at the end shows that the reader took the right number of bytes for this length
        // form, with none left over.
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST(CArchive, UnicodeStringKeepsEveryCodeUnit)
{
    // Six code units, hence the length byte 06. The lone surrogate 0xD800 is not valid text, so a
    // detour through a text encoding would replace it; the units have to be copied as they are.
    const QString s = QString::fromUtf16(u"中文 \x0001\xFFFF\xD800");
    const QByteArray expected = hex("FF FEFF 06 2D4E 8765 2000 0100 FFFF 00D8");
    EXPECT_EQ(stored([&](CArchive& ar) { ar << s; }), expected);
    CArchive in(expected, 0);
    EXPECT_EQ(in.ReadString(), s);
}

TEST(CArchive, ReadsSingleByteStringsOfOlderFiles)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int codePage;
        QString text;
    };
    // Without the FF FEFF marker the characters are bytes of the code page, and the length counts
    // bytes: 04 D6D0CEC4 is four bytes but two characters. The last case gives a length of 1 in
    // the word form, which the writer would put in one byte; the reader accepts the longer form
    // too.
    const Case cases[] = {
        {"short", hex("03 616263"), 936, "abc"},
        {"empty", hex("00"), 936, ""},
        {"word length", hex("FF 0300 616263"), 936, "abc"},
        {"dword length", hex("FF FFFF 03000000 616263"), 936, "abc"},
        {"code page 936", hex("04 D6D0CEC4"), 936, QString::fromUtf16(u"中文")},
        {"code page 1252", hex("01 E9"), 1252, QString::fromUtf16(u"é")},
        {"Unicode after marker with word length", hex("FF FEFF FF 0100 4100"), 936, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive in(c.bytes, 300);
        // The page has to be set before the read, which is when the bytes turn into text.
        in.SetCodePage(c.codePage);
        EXPECT_EQ(in.ReadString(), c.text);
        EXPECT_TRUE(in.IsOk()) << in.ErrorString().toStdString();
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST(CArchive, CountForms)
{
    struct Case {
        quint64 count;
        const char* bytes;
    };
    // A word holds counts up to 0xFFFE. The word 0xFFFF announces a 32-bit count, so 0xFFFF itself
    // already needs the long form: FFFF, then FFFF0000.
    const Case cases[] = {
        {0, "0000"}, {1, "0100"}, {0xFFFE, "FEFF"}, {0xFFFF, "FFFF FFFF0000"}, {0x12345, "FFFF 45230100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(stored([&](CArchive& ar) { ar.WriteCount(c.count); }), hex(c.bytes));
        // The count must be coverable by what follows it.
        CArchive in(hex(c.bytes) + QByteArray(static_cast<qsizetype>(c.count), '\0'), 0);
        // The padding above gives one byte for each counted entry, to go with the argument 1. A
        // count with too little data behind it is refused, as the absurd count case further down
        // shows.
        EXPECT_EQ(in.ReadCount(1), c.count);
        EXPECT_TRUE(in.IsOk());
    }
}

TEST(CArchive, PlainValuesAreLittleEndian)
{
    const QByteArray bytes = stored([](CArchive& ar) {
        // The casts choose the stored width: int32_t(-2) takes four bytes and uint8_t(0xAB) one. A
        // changed type would shift whatever follows it.
        ar << int32_t(-2) << uint16_t(0x1234) << uint8_t(0xAB) << int64_t(0x0102030405060708) << 1.0f << 2.0
           << CRect(1, 2, 300, -4);
    });
    // The values follow one another without tags or padding, 43 bytes in total. The rectangle is
    // four 32-bit numbers, with 300 (0x12C) as 2C010000 and -4 as FCFFFFFF.
    EXPECT_EQ(bytes, hex("FEFFFFFF 3412 AB 0807060504030201 0000803F 0000000000000040"
                         "01000000 02000000 2C010000 FCFFFFFF"));
    CArchive in(bytes, 0);
    int32_t i;
    uint16_t w;
    uint8_t b;
    int64_t q;
    float f;
    double d;
    CRect r;
    in >> i >> w >> b >> q >> f >> d >> r;
    EXPECT_EQ(i, -2);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(q, 0x0102030405060708);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, 2.0);
    EXPECT_EQ(r, CRect(1, 2, 300, -4));
    EXPECT_TRUE(in.IsOk());
}

// How to read the bytes: 0200 is the list's count. FFFF introduces a new class, followed by its
// schema 0000, the name length 0D00 and the name. A later object of a known class has only the
// class index with the top bit set, so class 3 gives 0x8003, stored as 0380. Classes and objects
// draw their indices from one common sequence.
TEST(CArchive, ObjectListTagsAndIndices)
{
    // Two nodes, each with two leaves. Indices: class Node 1, node 2, class
    // Leaf 3, leaf 4, leaf 5; then node 6 (class tag 0x8001), leaf 7 and 8
    // (class tag 0x8003).
    const QByteArray expected = hex("0200"
                                    "FFFF 0000 0D00") +
                                QByteArray("CArchTestNode") +
                                hex("FF FEFF 01 4100"
                                    "0200"
                                    "FFFF 0000 0D00") +
                                QByteArray("CArchTestLeaf") +
                                hex("0A000000"
                                    "0380 0B000000"
                                    "0180 FF FEFF 01 4200"
                                    "0200"
                                    "0380 14000000"
                                    "0380 15000000");
    QList<CArchTestNode*> nodes;
    for (int n = 0; n < 2; ++n) {
        auto* node = new CArchTestNode;
        node->m_name = n == 0 ? "A" : "B";
        for (int l = 0; l < 2; ++l) {
            auto* leaf = new CArchTestLeaf;
            // Gives 10, 11, 20 and 21, which appear in the expected bytes as 0A, 0B, 14 and 15, so
            // a leaf in the wrong place is noticed.
            leaf->m_value = 10 * (n + 1) + l;
            node->m_children.append(leaf);
        }
        nodes.append(node);
    }
    EXPECT_EQ(stored([&](CArchive& ar) { SerializeObjectList(ar, nodes); }), expected);

    CArchive in(expected, 0);
    QList<CArchTestNode*> back;
    // The same call that stored the list now fills it, since this archive was made from bytes.
    SerializeObjectList(in, back);
    ASSERT_TRUE(in.IsOk()) << in.ErrorString().toStdString();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[1]->m_name, "B");
    ASSERT_EQ(back[1]->m_children.size(), 2);
    EXPECT_EQ(back[1]->m_children[1]->m_value, 21);
    EXPECT_TRUE(in.AtEnd());
    // The nodes delete their leaves, so freeing the two node lists is enough.
    qDeleteAll(nodes);
    qDeleteAll(back);
}

TEST(CArchive, NullObjectAndBackReference)
{
    // The leaf lives on the stack, so storing it must leave its ownership here.
    CArchTestLeaf leaf;
    const QByteArray bytes = stored([&](CArchive& ar) {
        ar.WriteObject(nullptr);
        ar.WriteObject(&leaf);
        ar.WriteObject(&leaf);
    });
    // The null object is the tag 0000. The first leaf brings its class (index 1) and becomes
    // object 2, with the value 0 in four bytes. Writing it again stores only that index, 0200.
    EXPECT_EQ(bytes, hex("0000 FFFF 0000 0D00") + QByteArray("CArchTestLeaf") + hex("00000000 0200"));

    CArchive in(bytes, 0);
    // A stored null and a failed read both return nullptr; only the archive's state tells them
    // apart.
    EXPECT_EQ(in.ReadObject(), nullptr);
    EXPECT_TRUE(in.IsOk());
    std::unique_ptr<CObject> first(in.ReadObject());
    EXPECT_NE(first, nullptr);
    // This program never shares objects between owners; a reference back is
    // refused rather than handed to a second owner.
    EXPECT_EQ(in.ReadObject(), nullptr);
    EXPECT_TRUE(in.HasError());
}

TEST(CArchive, BigIndexForms)
{
    // 0x7FFF leaves take indices 2 to 0x8000 (the class has 1); the node
    // class then gets index 0x8001, beyond the 15 bits of a word tag.
    QList<CArchTestLeaf*> leaves;
    for (int i = 0; i < 0x7FFF; ++i)
        leaves.append(new CArchTestLeaf);
    CArchTestNode a, b;
    const QByteArray bytes = stored([&](CArchive& ar) {
        SerializeObjectList(ar, leaves);
        ar.WriteObject(&a);
        ar.WriteObject(&b);
        ar.WriteObject(&b);
    });
    // Node a still uses the ordinary new-class tag FFFF and takes index 0x8002, so b becomes
    // 0x8003. The word 0x7FFF, stored as FF7F, announces a 32-bit tag, in which the class bit
    // moves to the top: class 0x8001 becomes 0x80008001, stored as 01800080.
    QByteArray tail = hex("FFFF 0000 0D00") + QByteArray("CArchTestNode") + hex("FF FEFF 00 0000");
    tail += hex("FF7F 01800080 FF FEFF 00 0000"); // class 0x8001 in the 32-bit form
    tail += hex("FF7F 03800000");                  // reference to object 0x8003
    EXPECT_TRUE(bytes.endsWith(tail));

    // Cuts off the final back reference, a two-byte FF7F and a four-byte index, because the reader
    // refuses such references.
    CArchive in(bytes.left(bytes.size() - 6), 0);
    QList<CArchTestLeaf*> back;
    // The leaves must be read first: the reader numbers objects as it meets them, and index 0x8001
    // names the node class only after all the leaves have been counted.
    SerializeObjectList(in, back);
    std::unique_ptr<CObject> ra(in.ReadObject());
    std::unique_ptr<CObject> rb(in.ReadObject());
    EXPECT_TRUE(in.IsOk()) << in.ErrorString().toStdString();
    EXPECT_EQ(back.size(), 0x7FFF);
    EXPECT_NE(rb, nullptr);
    qDeleteAll(leaves);
    qDeleteAll(back);
}

TEST(CArchive, DamagedInputIsAnErrorWithAMessage)
{
    const QByteArray nodeClass = hex("FFFF 0000 0D00") + QByteArray("CArchTestNode");
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* messagePart;
    };
    // Some cases hang on one number. 0580 is class 5 when no class has been seen. In 0280 index 2
    // is the node being read, not a class. 0180 is the node class, a known one but wrong in a list
    // of leaves. FFFFFF7F claims 0x7FFFFFFF entries or characters with almost nothing behind it,
    // and must be refused before memory is set aside for it. The schema case stores 0 for a class
    // declared with 1.
    const Case cases[] = {
        {"unknown class", hex("0100 FFFF 0000 0600") + QByteArray("CNoSuc"), "unknown class"},
        {"class index out of range", hex("0100 0580"), "out of range"},
        {"class index names an object", hex("0100") + nodeClass + hex("FF FEFF 00 0100 0280"), "out of range"},
        {"absurd count", hex("FFFF FFFFFF7F 0000"), "count"},
        {"absurd string length", hex("0100") + nodeClass + hex("FF FEFF FF FFFF FFFFFF7F"), "claims"},
        {"empty class name", hex("0100 FFFF 0000 0000"), "class name"},
        {"overlong class name", hex("0100 FFFF 0000 FF00") + QByteArray(255, 'C'), "class name"},
        {"schema mismatch", hex("0100 FFFF 0000 1000") + QByteArray("CArchTestSchema1"), "schema"},
        {"wrong class in list", hex("0100") + nodeClass + hex("FF FEFF 00 0100 0180"), "expected"},
        {"null entry", hex("0100 0000"), "empty entry"},
        {"truncated", hex("0100") + nodeClass + hex("FF FE"), "ends too early"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive in(c.bytes, 0);
        QList<CArchTestNode*> list;
        SerializeObjectList(in, list);
        EXPECT_TRUE(in.HasError());
        // The caller gets no half-read list, even where the damage lies inside an entry already
        // begun.
        EXPECT_TRUE(list.isEmpty());
        EXPECT_TRUE(in.ErrorString().contains(QLatin1String(c.messagePart), Qt::CaseInsensitive))
            << in.ErrorString().toStdString();
        // Has something to free only when the expectation of an empty list has failed.
        qDeleteAll(list);
    }
}

TEST(CArchive, EveryTruncationOfAValidArchiveFailsCleanly)
{
    CArchTestNode node;
    node.m_name = "name";
    for (int i = 0; i < 3; ++i)
        node.m_children.append(new CArchTestLeaf);
    const QByteArray bytes = stored([&](CArchive& ar) {
        ar.WriteObject(&node);
        ar << QString("tail");
    });
    // Cuts at each length from zero to one byte short of the whole.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        CArchive in(bytes.left(n), 0);
        std::unique_ptr<CObject> obj(in.ReadObject());
        // Read without checking the object first. For a cut inside the last 12 bytes, the record
        // of "tail", the object loads and only this read fails; for earlier cuts the error is
        // already set and must last through this call.
        const QString tail = in.ReadString();
        EXPECT_TRUE(in.HasError()) << n;
        EXPECT_TRUE(tail.isEmpty());
    }
    // The uncut bytes must load, or the failures above would prove nothing.
    CArchive whole(bytes, 0);
    std::unique_ptr<CObject> obj(whole.ReadObject());
    EXPECT_EQ(whole.ReadString(), "tail");
    EXPECT_TRUE(whole.IsOk());
}

TEST(CArchive, DeepNestingIsRefused)
{
    // A node whose list holds a node whose list holds a node ... far deeper
    // than any file of this program: refused, not a stack overflow.
    QByteArray bytes = hex("FFFF 0000 0D00") + QByteArray("CArchTestNode") + hex("FF FEFF 00 0100");
    // Each round adds a node of the known class 1 (0180) with an empty name and a list that
    // announces one more entry, so the nesting grows by one level.
    for (int i = 0; i < 10000; ++i)
        bytes += hex("0180 FF FEFF 00 0100");
    CArchive in(bytes, 0);
    std::unique_ptr<CObject> obj(in.ReadObject());
    EXPECT_EQ(obj, nullptr);
    EXPECT_TRUE(in.HasError());
}

TEST(CArchive, ErrorStateReadsZeros)
{
    // One byte where ReadInt32 needs four.
    CArchive in(hex("01"), 0);
    EXPECT_EQ(in.ReadInt32(), 0u);
    EXPECT_TRUE(in.HasError());
    const QString first = in.ErrorString();
    EXPECT_EQ(in.ReadInt8(), 0);
    EXPECT_EQ(in.ReadString(), QString());
    // The first message is kept; later reads must not replace the cause with a consequence.
    EXPECT_EQ(in.ErrorString(), first);
}

TEST(CArchive, DWordArray)
{
    QList<quint32> values = {1, 0xFFFFFFFF, 7};
    const QByteArray bytes = stored([&](CArchive& ar) { SerializeDWordArray(ar, values); });
    EXPECT_EQ(bytes, hex("0300 01000000 FFFFFFFF 07000000"));
    CArchive in(bytes, 0);
    QList<quint32> back;
    SerializeDWordArray(in, back);
    EXPECT_EQ(back, values);

    // The count says three values, 12 bytes, but only 4 follow.
    CArchive shortIn(hex("0300 01000000"), 0);
    // The list still holds the three values of the read before, so finding it empty shows that a
    // failed load clears old content.
    SerializeDWordArray(shortIn, back);
    EXPECT_TRUE(shortIn.HasError());
    EXPECT_TRUE(back.isEmpty());
}

} // namespace c_archive_test

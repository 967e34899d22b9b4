/*
 * Checks how CPageElement is written to and read from its binary record under many format
 * versions. Expected bytes come from a literal record or from the fixture, which builds them out
 * of a plain list of fields, so the class is not compared only with itself. The store and load
 * helpers run Serialize on an archive of a given version, and load succeeds only if the record is
 * read to its last byte. On top of plain round trips the tests cover the changes made to older
 * keys, the pop-up children nested in a key's record, and damaged input.
 */
#include "page/CPageElement.h"

#include "app/core/CCorvaneApp.h"

#include "ElementRecordFixture.h"
#include "FakePageServices.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace element_storage_test {

using fixture::Fields;
using testsupport::hex;

namespace {

// The highest version in these tests, used wherever older formats are not the point.
constexpr uint32_t kCurrent = 2018941;

// Bytes are compared as hex text so that a mismatch prints something readable.
std::string hexOf(const QByteArray& b) { return b.toHex().toStdString(); }

QByteArray store(const CPageElement& e, uint32_t v)
{
    CArchive ar(static_cast<int>(v));
    // Serialize handles both directions and is therefore not const; the cast lets the helper
    // accept const elements.
    const_cast<CPageElement&>(e).Serialize(ar);
    return ar.Data();
}

// Loads one record; the whole of `bytes` must be read without error.
std::unique_ptr<CPageElement> load(const QByteArray& bytes, uint32_t v, QString* error = nullptr)
{
    auto e = std::make_unique<CPageElement>();
    CArchive ar(bytes, static_cast<int>(v));
    e->Serialize(ar);
    // The message is copied before the result is judged, so the caller gets it on failure too.
    if (error)
        *error = ar.ErrorString();
    // Bytes left over count as a failure: a field skipped by the loader would otherwise go
    // unnoticed.
    if (ar.HasError() || !ar.AtEnd())
        return nullptr;
    return e;
}

std::unique_ptr<CPageElement> newElement(int type, int id = 7)
{
    auto e = std::make_unique<CPageElement>();
    e->m_elementType = type;
    e->m_elementID = id;
    e->m_rect = CRect(10, 20, 110, 70);
    // Kind and id have to be set first, as the default names depend on both, for example "PIP
    // Title 7" for kind 113.
    e->InitDefaultNames();
    return e;
}

// The fields of newElement(type) as the tables give them.
Fields defaultsOf(int type, int id = 7)
{
    // Repeats in the fixture's terms what newElement sets up. The id, the rectangle and the
    // per-kind defaults have to stay in step with it, or each comparison of the two fails.
    Fields f;
    f.type = type;
    f.id = id;
    f.rect = {10, 20, 110, 70};
    // Kind 120 keeps the fixture's own default colour; the others take the colour of their kind.
    if (type != 120) {
        f.elementColor = fixture::kindColor(type);
    }
    if (type == 113) {
        f.name = QStringLiteral("PIP Title %1").arg(id);
        f.pressType = 127;
        f.address = "0x000000-BUFF";
    } else if (type == 114) {
        f.name = QStringLiteral("PIP Window %1").arg(id);
    } else if (type == 220) {
        f.name = QStringLiteral("PIP Chinese Tip %1").arg(id);
    }
    return f;
}

// What loading a key of an older version makes of its fields.
Fields afterKeyFixUps(Fields f, uint32_t v)
{
    // Kinds 100 and 123 are the keys; other kinds pass through unchanged.
    if (f.type != 100 && f.type != 123)
        return f;
    // The gates are independent and add up: a key of version 299 goes through all three blocks,
    // one of 2018935 only through the last. Here the limits move into the 64-bit fields, and a
    // format that is not a sign text becomes "Signed".
    if (v < 333) {
        f.max64 = f.maxValue;
        f.min64 = f.minValue;
        if (f.dateFormat.compare("Signed", Qt::CaseInsensitive) != 0 &&
            f.dateFormat.compare("Unsigned", Qt::CaseInsensitive) != 0)
            f.dateFormat = "Signed";
    }
    // Only this exact green is cleared; another colour in the field is kept.
    if (v < 2018930 && f.colorA == 0x00FF00)
        f.colorA = 0;
    if (v < 2018941)
        f.dotWidth = f.dotHeight = 0;
    return f;
}

// The reasons in English, as the tests compare them.
class ElementStorage : public ::testing::Test {
protected:
    // The language belongs to the global application object, so the destructor sets it to 1 again
    // for the tests that follow.
    ElementStorage() { theApp.m_Multilingual.SetLanguage(0); }
    ~ElementStorage() override { theApp.m_Multilingual.SetLanguage(1); }
    // A new one for each test, so its count of modified marks starts afresh.
    FakePageServices project;
};

} // namespace

TEST_F(ElementStorage, CurrentStringVariableRecordFieldByField)
{
    // Numbers are little-endian: 65000000 is 101. A string is fffeff, a length byte and two bytes
    // per character, so "None" is fffeff04 followed by 4e00 6f00 6e00 6500, and an empty string is
    // fffeff00.
    const QByteArray expected = hex(
        "04000000 | 65000000 | 0a000000 14000000 6e000000 3c000000"     // 1 id 4, 2 kind 101, 3 rect
        "00840000 | ffffff00 | 00000000"                                 // 4-6 colours
        "0000 | 0000 | 0000 | 00000000 | 00000000"                       // 7-11
        "fffeff044e006f006e006500"                                       // 12 call key "None"
        "fffeff0746006f006e007400200035003100"                           // 13 font "Font 51"
        "fffeff044c00650066007400"                                       // 14 align "Left"
        "fffeff00 | fffeff044e006f006e006500 | fffeff00"                 // 15 image, 16 icon "None", 17 title
        "fffeff044e006f006e006500 | fffeff044e006f006e006500"            // 18 target, 19 address
        "fffeff06560050005f004e0031003600"                               // 20 "VP_N16"
        "fffeff044100750074006f00 | fffeff013000"                        // 21 "Auto", 22 "0"
        "fffeff08480048003a006d006d003a0073007300"                       // 23 "HH:mm:ss"
        "00000000"                                                       // 24 show image
        "fffeff0a48006f00720069007a006f006e00740061006c00"               // 25 "Horizontal"
        "fffeff00"                                                       // 26 name
        "01000000 01000000 00000000 ff7f0000 00000000"                   // 27-31
        "00000000 00ff0000"                                              // 32-33 colour A and B
        "00000000 00000000 | fffeff00"                                   // 34-35, 36 mask
        "fffeff044e006f006e006500 | fffeff06300078003000300030003000"    // 37-38
        "ffffff00"                                                       // 39 gap colour
        "0000"                                                           // 41 VP mode
        "0000000000000000 ff7f000000000000"                              // 42-43 minimum, maximum
        "00000000"                                                       // 44 z-order
        "fffeff00fffeff00fffeff00fffeff00fffeff00fffeff00fffeff00"       // 45-51
        "fffeff00fffeff00fffeff00fffeff00fffeff00fffeff00"               // 52-57
        "fffeff00fffeff00fffeff00fffeff00fffeff00"                       // 58-62
        "fffeff00fffeff00fffeff00fffeff00fffeff00"                       // 63-67
        "0000000000000000 0000000000000000 0000000000000000"             // 68-70
        "00000000000000000000000000000000000000000000000000000000"       // 71-77
        "00000000000000000000000000000000000000000000000000000000"       // 78-84
        "00000000000000000000000000000000000000000000000000000000"       // 85-91
        "0000000000000000000000000000000000000000"                       // 92-96
        "18000000");                                                     // 97 font size 24
    auto e = newElement(101, 4);
    // The bottom edge is 60 here, not the helper's 70, to match 3c000000 in the fourth number of
    // the rectangle.
    e->m_rect = CRect(10, 20, 110, 60);
    EXPECT_EQ(hexOf(store(*e, kCurrent)), hexOf(expected));

    // Loads the literal bytes and not the stored ones, so the reader is checked even if the writer
    // is wrong.
    auto back = load(expected, kCurrent);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_elementID, 4);
    EXPECT_EQ(back->m_elementType, 101);
    EXPECT_EQ(back->m_rect, CRect(10, 20, 110, 60));
    EXPECT_EQ(back->m_elementColor, 0x008400u);
    EXPECT_EQ(back->m_ColorB, 0x00FF00u);
    EXPECT_EQ(back->m_nFontSize, 24);
    EXPECT_EQ(store(*back, kCurrent), expected);
}

// Create with defaults, store, load, store, for every kind under every
// version gate: the first store is the record the field table gives, and
// the second one differs from it only by the fix-ups of older keys.
TEST_F(ElementStorage, EveryKindUnderEveryVersionGate)
{
    // The numbers mostly come in pairs on either side of a format change, such as 332 and 333, so
    // a gate that is off by one shows up.
    const uint32_t versions[] = {282,     283,     299,     300,     301,     302,     332,     333,     2017101,
                                 2017102, 2018899, 2018900, 2018929, 2018930, 2018935, 2018936, 2018940, 2018941};
    std::vector<int> kinds = {0, 113, 114, 220};
    // 113 and 114 are left out of the range because the list already holds them; the other numbers
    // skipped are not tested as kinds here. That leaves 31 kinds for each of the 18 versions.
    for (int k = 100; k <= 136; ++k)
        if (k != 108 && (k < 110 || k > 112) && (k < 113 || k > 117) && k != 119)
            kinds.push_back(k);
    for (uint32_t v : versions) {
        for (int kind : kinds) {
            SCOPED_TRACE(QStringLiteral("version %1, kind %2").arg(v).arg(kind).toStdString());
            const auto e = newElement(kind);
            const QByteArray first = store(*e, v);
            // A wrong first record makes the following steps meaningless, hence the ASSERT.
            ASSERT_EQ(hexOf(first), hexOf(fixture::record(defaultsOf(kind), v)));
            const auto back = load(first, v);
            ASSERT_TRUE(back);
            // Written in the same old version, so it shows those changes made while loading that
            // this version has a field for.
            const QByteArray second = store(*back, v);
            EXPECT_EQ(hexOf(second), hexOf(fixture::record(afterKeyFixUps(defaultsOf(kind), v), v)));
            // For kinds that are not keys the round trip has to be exact to the byte.
            if (kind != 100 && kind != 123) {
                EXPECT_EQ(second, first);
            }
        }
    }
}

TEST_F(ElementStorage, KeyWithPopUpChildrenKeepsThemInOrder)
{
    Fields owner = defaultsOf(123, 5);
    // This flag is what makes the record contain child records.
    owner.pipAlive = 1;
    // Differs from the default of 24 because the font size is stored after the children: if a
    // child read too much or too little, this value would come out wrong.
    owner.fontSize = 30;
    owner.dotWidth = owner.dotHeight = 0;
    Fields title = defaultsOf(113, 5);
    title.rect = {160, 90, 320, 122};
    title.uValue = 1;
    Fields window = defaultsOf(114, 5);
    window.rect = {160, 127, 320, 217};
    window.target = "PG0002";
    window.maxValue = 12;
    window.minValue = 34;
    Fields tip = defaultsOf(220, 5);
    tip.uValue = 1;
    tip.dotWidth = 4;
    // The order title, window, tip is part of the format; each child carries its own distinct
    // values so that a swap is noticed.
    const QByteArray bytes = fixture::record(owner, kCurrent, {title, window, tip});

    auto key = load(bytes, kCurrent);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->PipTitle() && key->PipWindow() && key->PipTip());
    EXPECT_EQ(key->PipTitle()->m_elementType, 113);
    EXPECT_EQ(key->PipTitle()->m_rect, CRect(160, 90, 320, 122));
    EXPECT_EQ(key->PipWindow()->m_elementType, 114);
    EXPECT_EQ(key->PipWindow()->m_strTarget, "PG0002");
    EXPECT_EQ(key->PipWindow()->m_iMaxValue, 12);
    EXPECT_EQ(key->PipTip()->m_elementType, 220);
    EXPECT_EQ(key->PipTip()->m_DotWidth, 4);
    // The owner's fields after the children are read as the owner's.
    EXPECT_EQ(key->m_nFontSize, 30);
    // Loading does not link a child back to its owner.
    EXPECT_EQ(key->PipTitle()->m_pipParent, nullptr);
    EXPECT_EQ(store(*key, kCurrent), bytes);
}

TEST_F(ElementStorage, OwnerOfVersion2018899GetsADefaultTip)
{
    Fields owner = defaultsOf(100, 2);
    owner.pipAlive = 1;
    owner.dateFormat = "Signed";
    const Fields title = defaultsOf(113, 2);
    const Fields window = defaultsOf(114, 2);
    Fields tip = defaultsOf(220, 2);
    // Not the default, so a tip read from the record can be told from one made by the loader.
    tip.uValue = 5;

    // 2018899: two child records only.
    auto old = load(fixture::record(owner, 2018899, {title, window, tip}), 2018899);
    // The record holds no tip, yet the owner must end up with one: of kind 220, with value 0 and
    // an empty name.
    ASSERT_TRUE(old);
    ASSERT_TRUE(old->PipTip());
    EXPECT_EQ(old->PipTip()->m_elementType, 220);
    EXPECT_EQ(old->PipTip()->m_uValue, 0);
    EXPECT_EQ(old->PipTip()->m_elementName, "");

    // 2018900: three.
    auto current = load(fixture::record(owner, 2018900, {title, window, tip}), 2018900);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->PipTip()->m_uValue, 5);
    EXPECT_EQ(current->PipTip()->m_elementName, "PIP Chinese Tip 2");
}

TEST_F(ElementStorage, TouchKeyOfVersion299IsBroughtUpToDate)
{
    struct Case {
        const char* dateFormat;
        const char* expected;
    };
    // A sign text is accepted in any case and kept in its original spelling; anything else, even
    // "Float", is replaced by "Signed".
    for (const Case& c : {Case{"unsigned", "unsigned"}, Case{"SIGNED", "SIGNED"}, Case{"HH:mm:ss", "Signed"},
                          Case{"Float", "Signed"}}) {
        Fields f = defaultsOf(100, 1);
        // A 299 record has no 64-bit limits, so these two values must reappear in the 64-bit
        // fields after loading.
        f.minValue = -3;
        f.maxValue = 500;
        f.colorA = 0x00FF00;
        f.colorB = 0x123456;
        f.dateFormat = c.dateFormat;
        // The same project serves all rounds of the loop, so the count is reset before each load.
        project.modifiedMarks = 0;
        auto key = load(fixture::record(f, 299), 299);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->m_i64MinValue, -3);
        EXPECT_EQ(key->m_i64MaxValue, 500);
        EXPECT_EQ(key->m_strDateFormat, c.expected);
        EXPECT_EQ(key->m_ColorA, 0u);
        EXPECT_EQ(key->m_ColorB, 0x123456u);
        EXPECT_EQ(key->m_DotWidth, 0);
        EXPECT_EQ(key->m_DotHeight, 0);
        // Fields of later versions keep their defaults.
        EXPECT_EQ(key->m_strVPKValue, "0x0000");
        EXPECT_EQ(key->m_ColorGap, 0xFFFFFFu);
        EXPECT_EQ(key->m_nFontSize, 24);
        // Several fields were changed, but the project is marked as modified once per load.
        EXPECT_EQ(project.modifiedMarks, 1);
    }
}

TEST_F(ElementStorage, FixUpsLeaveOtherKindsAndNewerKeysAlone)
{
    // The values are ones that would be changed on a key of this version, so it is the kind alone
    // that protects them.
    Fields number = defaultsOf(103, 1);
    number.dateFormat = "Float";
    number.colorA = 0x00FF00;
    auto n = load(fixture::record(number, 300), 300);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->m_strDateFormat, "Float");
    EXPECT_EQ(n->m_ColorA, 0x00FF00u);
    EXPECT_EQ(n->m_DotWidth, 1);
    EXPECT_EQ(project.modifiedMarks, 0);

    // Version 332 is still below the gate, and the format survives because it is a sign text
    // already.
    Fields key = defaultsOf(100, 1);
    key.dateFormat = "Unsigned";
    key.colorA = 0x00FF00;
    auto k332 = load(fixture::record(key, 332), 332);
    ASSERT_TRUE(k332);
    EXPECT_EQ(k332->m_strDateFormat, "Unsigned");

    // The same green and the same dot size that an older key would lose are kept at the current
    // version.
    auto current = load(fixture::record(key, kCurrent), kCurrent);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->m_ColorA, 0x00FF00u);
    EXPECT_EQ(current->m_DotWidth, 1);
}

TEST_F(ElementStorage, OldChineseTipKindReadsAs220)
{
    for (uint32_t v : {300u, 2018900u, kCurrent}) {
        // The fields are those of kind 0 with just the kind number replaced, since 119 exists only
        // in stored records and is turned into 220 on loading.
        Fields f = defaultsOf(0, 3);
        f.type = 119;
        auto e = load(fixture::record(f, v), v);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->m_elementType, 220);
    }
}

// A key marked as owning pop-up children but holding fewer than three
// would write fewer child records than its loader reads; the missing ones
// are written with the defaults of their role instead.
TEST_F(ElementStorage, OwnerMissingChildrenStillWritesThreeRecords)
{
    auto key = newElement(100, 6);
    // The flag alone announces the children; only the title is supplied below.
    key->m_bPIPAlive = 1;
    key->m_nFontSize = 40;
    auto title = newElement(113, 6);
    title->m_uValue = 3;
    // The key takes ownership, so `title` is empty from here on.
    key->SetPipTitle(std::move(title));

    Fields owner = defaultsOf(100, 6);
    owner.pipAlive = 1;
    owner.fontSize = 40;
    Fields t = defaultsOf(113, 6);
    t.uValue = 3;
    const Fields w = defaultsOf(114, 6);
    Fields tip = defaultsOf(220, 6);
    // A child filled in while storing has the names and values of its role and the owner's id, but
    // an empty rectangle; the title that exists keeps its own.
    tip.rect = {0, 0, 0, 0};
    Fields win = w;
    win.rect = {0, 0, 0, 0};
    const QByteArray bytes = store(*key, kCurrent);
    EXPECT_EQ(hexOf(bytes), hexOf(fixture::record(owner, kCurrent, {t, win, tip})));
    EXPECT_EQ(key->PipWindow(), nullptr); // storing changes nothing

    auto back = load(bytes, kCurrent);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->PipWindow() && back->PipTip());
    EXPECT_EQ(back->PipWindow()->m_elementType, 114);
    // Stored after the children, so a correct value shows that three full child records were read.
    EXPECT_EQ(back->m_nFontSize, 40);
}

TEST_F(ElementStorage, DamagedRecordsAreErrors)
{
    // A pop-up child that claims children of its own.
    Fields owner = defaultsOf(100, 1);
    owner.pipAlive = 1;
    Fields title = defaultsOf(113, 1);
    // Children may not be nested any deeper, so the flag on a child has to end the load with an
    // error.
    title.pipAlive = 1;
    QString error;
    EXPECT_FALSE(load(fixture::record(owner, kCurrent, {title, defaultsOf(114, 1), defaultsOf(220, 1)}), kCurrent,
                      &error));
    EXPECT_TRUE(error.contains("pop-up children of its own")) << error.toStdString();

    // A record cut short at every length fails without a crash.
    const QByteArray whole = fixture::record(defaultsOf(101, 1), kCurrent);
    // Steps of 7 put the cuts in the middle of numbers and strings as well as between fields, and
    // length 0 covers an empty record.
    for (qsizetype n = 0; n < whole.size(); n += 7) {
        EXPECT_FALSE(load(whole.left(n), kCurrent, &error)) << n;
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace element_storage_test

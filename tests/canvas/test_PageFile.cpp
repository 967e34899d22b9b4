#include "canvas/PageFile.h"

#include "app/core/CCorvaneApp.h"

#include "../page/ElementRecordFixture.h"
#include "../page/FakePageServices.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace page_file_test {

using fixture::Bytes;
using fixture::Fields;
using testsupport::TempFolder;

namespace {

constexpr uint32_t kCurrent = 2018941;

std::string hexOf(const QByteArray& b) { return b.toHex().toStdString(); }

Fields elementFields(int type, int id)
{
    Fields f;
    f.type = type;
    f.id = id;
    f.elementColor = fixture::kindColor(type);
    return f;
}

// A page as the field tables lay it out: the work area's fields, the element
// table (elements, page functions, two empty lists, the factories) and the
// VP values.
struct PageFixture {
    QString name = "PG0003-Main";
    int showImage = 1;
    uint32_t bkgColor = 0x112233;
    QString bkgImage = "DP0001";
    uint32_t time = 5;
    QString target = "PG0001";
    int isTemplate = 0;
    struct Element {
        Fields fields;
        std::vector<Fields> children;
    };
    std::vector<Element> elements;
    int functions = 0;      // page functions 0 .. functions-1 with their defaults
    std::array<int, 29> next{};
    struct Value {
        int tag, kind;
        QString vp, value;
    };
    std::vector<Value> values;

    QByteArray bytes(uint32_t v) const
    {
        Bytes b;
        b.str(name).i32(showImage).i32(bkgColor).str(bkgImage).i32(time).str(target).i32(isTemplate);
        fixture::Tags tags;
        b.count(static_cast<int>(elements.size()));
        for (const Element& e : elements)
            fixture::record(b.objectTag("CPageElement", tags), e.fields, v, e.children);
        b.count(functions);
        for (int i = 0; i < functions; ++i) {
            b.objectTag("CPageEvent", tags);
            b.i32(i).str("None").str("None").str("").i32(59).str(QStringLiteral("Function%1").arg(i)).i32(0).str("Auto");
            if (v >= 267)
                b.str("65535").str("0");
        }
        b.count(0).count(0);
        for (int slot = 0; slot < 29; ++slot) {
            const bool stored = slot <= 9 || (slot == 10 && v > 282) || (slot <= 13 && v > 299) ||
                                (slot <= 17 && v > 323) || (slot >= 18 && v >= 2017108);
            if (stored)
                b.factory(next[static_cast<size_t>(slot)]);
        }
        b.count(static_cast<int>(values.size()));
        for (const Value& val : values)
            b.objectTag("CVPElement", tags).i32(val.tag).i32(val.kind).str(val.vp).str(val.value);
        b.count(0);
        return b.data;
    }
};

PageFixture samplePage()
{
    PageFixture p;
    Fields key = elementFields(100, 0);
    key.pipAlive = 1;
    key.dotWidth = key.dotHeight = 0;
    key.callKey = "PIP Keyboard";
    Fields title = elementFields(113, 0);
    title.name = "PIP Title 0";
    title.uValue = 1;
    Fields window = elementFields(114, 0);
    window.name = "PIP Window 0";
    window.target = "PG0002";
    Fields tip = elementFields(220, 0);
    tip.name = "PIP Chinese Tip 0";
    p.elements.push_back({key, {title, window, tip}});
    Fields text = elementFields(101, 0);
    text.rect = {10, 10, 200, 40};
    text.zOrder = 1;
    p.elements.push_back({text, {}});
    Fields ring = elementFields(129, 1);
    ring.mask = "Icon Center";
    ring.params[0] = 3600;
    p.elements.push_back({ring, {}});
    p.functions = 2;
    p.next[0] = 2;
    p.next[1] = 1;
    p.next[9] = 2;
    p.values = {{0, 110, "0x020000", "12"}, {1, 112, "0x000010", "abc"}};
    return p;
}

// The messages in English, as the tests compare them; the table starts in
// Chinese, as the program does.
class PageFile : public ::testing::Test {
protected:
    PageFile() { theApp.m_Multilingual.SetLanguage(0); }
    ~PageFile() override { theApp.m_Multilingual.SetLanguage(1); }
    FakePageServices project;
};

} // namespace

TEST_F(PageFile, RoundTripsByteForByte)
{
    const QByteArray bytes = samplePage().bytes(kCurrent);
    CWorkArea area;
    QString error;
    ASSERT_TRUE(LoadPageBytes(bytes, kCurrent, area, &error)) << error.toStdString();
    EXPECT_EQ(area.m_strPageName, "PG0003-Main");
    EXPECT_EQ(area.m_bShowImage, 1);
    EXPECT_EQ(area.m_bkgColor, 0x112233u);
    EXPECT_EQ(area.m_strBkgImage, "DP0001");
    EXPECT_EQ(area.m_dwTime, 5u);
    EXPECT_EQ(area.m_strTarget, "PG0001");
    EXPECT_EQ(area.GetPageNumber(), 3);

    const auto& elements = area.m_elementTable.GetElementList();
    ASSERT_EQ(elements.size(), 3);
    EXPECT_EQ(elements[0]->m_elementType, 100);
    ASSERT_TRUE(elements[0]->PipTitle() && elements[0]->PipWindow() && elements[0]->PipTip());
    EXPECT_EQ(elements[0]->PipTitle()->m_elementName, "PIP Title 0");
    EXPECT_EQ(elements[0]->PipWindow()->m_strTarget, "PG0002");
    EXPECT_EQ(elements[0]->PipTip()->m_elementName, "PIP Chinese Tip 0");
    EXPECT_EQ(elements[1]->m_elementType, 101);
    EXPECT_EQ(elements[2]->m_nParam[0], 3600);
    ASSERT_EQ(area.m_elementTable.GetPageFunctions().size(), 2);
    EXPECT_EQ(area.m_elementTable.GetPageFunctions()[1]->m_strName, "Function1");
    EXPECT_EQ(area.m_elementTable.Factory(0).GetNext(), 2);
    ASSERT_EQ(area.m_vpManager.GetValues().size(), 2);
    EXPECT_EQ(area.m_vpManager.GetValues()[1]->m_strValue, "abc");

    EXPECT_EQ(hexOf(StorePageBytes(area, kCurrent)), hexOf(bytes));
}

TEST_F(PageFile, RoundTripsUnderOlderVersions)
{
    for (uint32_t v : {266u, 282u, 299u, 323u, 2017107u, 2018899u, 2018935u}) {
        PageFixture p = samplePage();
        // Keys of these versions read as they are stored after their fix-ups.
        p.elements[0].fields.dateFormat = "Signed";
        const QByteArray bytes = p.bytes(v);
        CWorkArea area;
        QString error;
        ASSERT_TRUE(LoadPageBytes(bytes, v, area, &error)) << v << ": " << error.toStdString();
        EXPECT_EQ(hexOf(StorePageBytes(area, v)), hexOf(bytes)) << v;
    }
}

TEST_F(PageFile, FileRoundTripAndMessages)
{
    TempFolder folder;
    const QString path = folder.file("PG0003");
    CWorkArea area;
    ASSERT_TRUE(LoadPageBytes(samplePage().bytes(kCurrent), kCurrent, area));
    QString error;
    ASSERT_TRUE(StorePageFile(path, kCurrent, area, &error)) << error.toStdString();
    EXPECT_EQ(testsupport::readFile(path), samplePage().bytes(kCurrent));

    CWorkArea again;
    ASSERT_TRUE(LoadPageFile(path, kCurrent, again, &error));
    EXPECT_EQ(again.m_elementTable.CountElements(0), 3);

    EXPECT_FALSE(LoadPageFile(folder.file("PG0009"), kCurrent, again, &error));
    EXPECT_TRUE(error.contains("PG0009")) << error.toStdString();
    EXPECT_FALSE(StorePageFile(folder.file("missing/PG0001"), kCurrent, area, &error));
    EXPECT_TRUE(error.contains("cannot be written")) << error.toStdString();
}

// Whatever is wrong with a page file, loading says so and leaves the open
// page and the project as they were.
TEST_F(PageFile, BadInputChangesNothing)
{
    PageFixture good = samplePage();
    // A key of an older version whose loading would mark the project
    // modified.
    const uint32_t oldVersion = 2018920;
    const QByteArray oldBytes = good.bytes(oldVersion);

    std::vector<std::pair<std::string, QByteArray>> cases;
    for (qsizetype n = 0; n < oldBytes.size(); n += 11)
        cases.push_back({"cut at " + std::to_string(n), oldBytes.left(n)});

    PageFixture unknown = good;
    unknown.elements[1].fields.type = 108;
    cases.push_back({"unknown kind", unknown.bytes(oldVersion)});
    PageFixture child = good;
    child.elements.push_back({elementFields(113, 5), {}});
    cases.push_back({"pop-up child in the table", child.bytes(oldVersion)});
    PageFixture wrongChild = good;
    wrongChild.elements[0].children[1].type = 101;
    cases.push_back({"child of the wrong kind", wrongChild.bytes(oldVersion)});
    PageFixture drags = good;
    drags.elements.push_back({elementFields(132, 1), {}});
    drags.elements.push_back({elementFields(132, 2), {}});
    cases.push_back({"two TPK Drags", drags.bytes(oldVersion)});
    PageFixture manyTimers = good;
    for (int i = 0; i < 513; ++i)
        manyTimers.elements.push_back({elementFields(124, i), {}});
    cases.push_back({"513 timers", manyTimers.bytes(oldVersion)});
    QByteArray hugeCount = good.bytes(oldVersion);
    // The element count of the table: after the seven work-area fields.
    const qsizetype countAt = Bytes().str(good.name).i32(0).i32(0).str(good.bkgImage).i32(0).str(good.target).i32(0).data.size();
    hugeCount[countAt] = '\xFE';
    hugeCount[countAt + 1] = '\xFF';
    cases.push_back({"element count beyond the file", hugeCount});

    CWorkArea area;
    ASSERT_TRUE(LoadPageBytes(samplePage().bytes(kCurrent), kCurrent, area));
    const QByteArray before = StorePageBytes(area, kCurrent);
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        project.modifiedMarks = 0;
        QString error;
        EXPECT_FALSE(LoadPageBytes(bytes, oldVersion, area, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(project.modifiedMarks, 0);
        EXPECT_EQ(StorePageBytes(area, kCurrent), before);
    }

    // The same page, undamaged, marks the project modified once it is read.
    project.modifiedMarks = 0;
    EXPECT_TRUE(LoadPageBytes(oldBytes, oldVersion, area));
    EXPECT_EQ(project.modifiedMarks, 1);
}

TEST_F(PageFile, MessagesNameTheProblem)
{
    PageFixture p = samplePage();
    p.elements[2].fields.type = 999;
    CWorkArea area;
    QString error;
    EXPECT_FALSE(LoadPageBytes(p.bytes(kCurrent), kCurrent, area, &error));
    EXPECT_EQ(error, "Element 3 of the page has the unknown kind 999.");

    PageFixture drags = samplePage();
    for (int i = 0; i < 2; ++i)
        drags.elements.push_back({elementFields(132, i), {}});
    EXPECT_FALSE(LoadPageBytes(drags.bytes(kCurrent), kCurrent, area, &error));
    EXPECT_EQ(error, "The page holds 2 TPK Drag (kind 132) elements; no page holds more than 1.");

    // A spare list with an entry of a class no program has.
    Bytes b;
    b.str("PG0000").i32(0).i32(0).str("None").i32(0).str("None").i32(0);
    b.count(0).count(0).count(1).newClass("CNoSuchClass");
    EXPECT_FALSE(LoadPageBytes(b.data + QByteArray(200, '\0'), kCurrent, area, &error));
    EXPECT_TRUE(error.contains("CNoSuchClass")) << error.toStdString();

    // An object of another class where elements stand.
    Bytes c;
    c.str("PG0000").i32(0).i32(0).str("None").i32(0).str("None").i32(0);
    c.count(1).newClass("CPageEvent");
    EXPECT_FALSE(LoadPageBytes(c.data + QByteArray(200, '\0'), kCurrent, area, &error));
    EXPECT_TRUE(error.contains("CPageEvent")) << error.toStdString();
}

// A page file holds elements, page functions and VP values only: a file
// that names any other class of the program is damaged, and is refused
// before an object of that class is made (whose making or reading could
// reach the project, the files or the screen).
TEST_F(PageFile, AClassNoPageHoldsIsRefusedBeforeItIsMade)
{
    for (const char* cls : {"CProjectManager", "CProjectConfig", "CWorkArea", "CUnit", "CImagesTable"}) {
        SCOPED_TRACE(cls);
        Bytes b;
        b.str("PG0000").i32(0).i32(0).str("None").i32(0).str("None").i32(0);
        const qsizetype at = b.count(0).count(0).count(1).data.size();
        b.newClass(cls);
        CWorkArea area;
        QString error;
        EXPECT_FALSE(LoadPageBytes(b.data + QByteArray(200, '\0'), kCurrent, area, &error));
        EXPECT_EQ(error, QStringLiteral("The file names the class \"%1\" at offset %2, which it never holds.")
                             .arg(QString::fromLatin1(cls))
                             .arg(at));
    }
}

TEST_F(PageFile, EmptyPageLiteral)
{
    // A page with nothing on it, every field by hand.
    QByteArray expected = testsupport::hex(
        "fffeff06 500047003000300030003000"  // "PG0000"
        "00000000 | ffffff00"                  // no picture, white
        "fffeff04 4e006f006e006500"            // "None"
        "00000000"                             // no delay
        "fffeff04 4e006f006e006500"            // "None"
        "00000000"                             // no template
        "0000 0000 0000 0000");                // elements, functions, two unused lists
    for (int i = 0; i < 29; ++i)
        expected += testsupport::hex("00000000 0000");
    expected += testsupport::hex("0000 0000"); // VP values, unused list
    CWorkArea area;
    area.m_strPageName = "PG0000";
    EXPECT_EQ(hexOf(StorePageBytes(area, kCurrent)), hexOf(expected));
    CWorkArea back;
    EXPECT_TRUE(LoadPageBytes(expected, kCurrent, back));
    EXPECT_EQ(back.m_strBkgImage, "None");
}

// The fuzzer's seeds are pages of several versions written by an encoder of
// their own; each loads under its version and stores to the same bytes.
TEST_F(PageFile, FuzzSeedsAreValidPages)
{
    const uint32_t versions[] = {266, 282, 283, 299, 300, 302, 323, 332, 333, 2017101, 2017102, 2017108,
                                 2018899, 2018900, 2018929, 2018930, 2018935, 2018936, 2018940, 2018941};
    for (const char* name : {"current.bin", "empty.bin", "v2018899.bin", "v266.bin", "v300.bin"}) {
        const QByteArray seed = testsupport::readFile(testsupport::sourcePath("tests/fuzz/seeds/fuzz_pagefile/") + name);
        ASSERT_FALSE(seed.isEmpty()) << name;
        const uint32_t v = versions[static_cast<uint8_t>(seed[0]) % 20];
        CWorkArea area;
        QString error;
        ASSERT_TRUE(LoadPageBytes(seed.mid(1), v, area, &error)) << name << ": " << error.toStdString();
        if (QByteArray(name) != "empty.bin") {
            const auto& elements = area.m_elementTable.GetElementList();
            ASSERT_EQ(elements.size(), 3);
            // The tip record of the newer seeds carries the tip's old kind.
            if (v >= 300) {
                ASSERT_TRUE(elements[0]->PipTip());
                EXPECT_EQ(elements[0]->PipTip()->m_elementType, 220);
            }
        }
        const QByteArray stored = StorePageBytes(area, v);
        // Seeds whose tip record carries the old kind store it as 220.
        if (QByteArray(name) != "current.bin" && QByteArray(name) != "v2018899.bin") {
            EXPECT_EQ(stored, seed.mid(1)) << name;
        }
    }
}

// What a page file holds beyond what it should, but can be read safely, is
// read over with a warning that says what and where; the page loads.
TEST_F(PageFile, ExtrasThatCanBeReadOverAreWarnedAbout)
{
    const QByteArray page = samplePage().bytes(kCurrent);
    CWorkArea area;
    QString error;
    QStringList warnings;
    ASSERT_TRUE(LoadPageBytes(page + QByteArray("\0\0\0", 3), kCurrent, area, &error, &warnings))
        << error.toStdString();
    EXPECT_EQ(warnings, QStringList{QStringLiteral("3 bytes after the end of the page at offset %1 were read over")
                                        .arg(page.size())});
    EXPECT_EQ(area.m_elementTable.CountElements(0), 3);

    // The first unused list of an empty page holds two null objects.
    Bytes b;
    b.str("PG0000").i32(0).i32(0).str("None").i32(0).str("None").i32(0);
    const qsizetype listAt = b.count(0).count(0).data.size();
    b.count(2).i16(0).i16(0);
    b.count(0);
    for (int i = 0; i < 29; ++i)
        b.i32(0).count(0);
    b.count(0).count(0);
    warnings.clear();
    ASSERT_TRUE(LoadPageBytes(b.data, kCurrent, area, &error, &warnings)) << error.toStdString();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], QStringLiteral("the first unused list of the element table at offset %1 should be empty "
                                          "but holds 2 entries; they were read over")
                               .arg(listAt));
    EXPECT_EQ(area.m_elementTable.GetElementList().size(), 0);
    EXPECT_EQ(StorePageBytes(area, kCurrent).size(), b.data.size() - 4) << "stored again without them";
}

// A key whose pop-up children are missing, cloned (as the clipboard and
// undo do), saves a page that loads again.
TEST_F(PageFile, AClonedKeyWithoutChildrenSavesAReadablePage)
{
    for (int kind : {100, 123}) {
        CPageElement key;
        key.m_elementType = kind;
        key.m_elementID = 4;
        key.m_bPIPAlive = 1;
        CWorkArea area;
        area.m_strPageName = "PG0000";
        area.m_elementTable.GetElementList().append(key.Clone().release());
        const CPageElement* copy = area.m_elementTable.GetElementList()[0];
        ASSERT_TRUE(copy->PipTitle() && copy->PipWindow() && copy->PipTip());
        EXPECT_EQ(copy->PipTitle()->m_elementType, 113);
        EXPECT_EQ(copy->PipWindow()->m_elementType, 114);
        EXPECT_EQ(copy->PipTip()->m_elementType, 220);
        EXPECT_EQ(copy->PipTitle()->m_elementName, "PIP Title 4");
        CWorkArea back;
        QString error;
        EXPECT_TRUE(LoadPageBytes(StorePageBytes(area, kCurrent), kCurrent, back, &error))
            << kind << ": " << error.toStdString();
    }
}

// Messages about a page file name it where the user keeps it: the saved
// project folder, not the working copy.
TEST_F(PageFile, MessagesNameTheSavedFile)
{
    TempFolder folder;
    const QString path = folder.file("PG0003");
    project.savedPaths.insert(path, "/home/u/Demo/Resource/Pages/PG0003");
    const QByteArray page = samplePage().bytes(kCurrent);
    ASSERT_TRUE(testsupport::writeFile(path, page + QByteArray("\0\0", 2)));
    CWorkArea area;
    QString error;
    ASSERT_TRUE(LoadPageFile(path, kCurrent, area, &error)) << error.toStdString();
    EXPECT_EQ(project.output, QStringList{QStringLiteral("WARNING:The page file \"/home/u/Demo/Resource/Pages/PG0003\": "
                                                         "2 bytes after the end of the page at offset %1 were read over")
                                              .arg(page.size())});

    ASSERT_TRUE(testsupport::writeFile(path, page.left(20)));
    EXPECT_FALSE(LoadPageFile(path, kCurrent, area, &error));
    EXPECT_TRUE(error.startsWith("The page file \"/home/u/Demo/Resource/Pages/PG0003\" is damaged")) << error.toStdString();
    EXPECT_FALSE(error.contains(folder.path())) << error.toStdString();
}

// The warning is the text table's, in the language the table holds.
TEST_F(PageFile, TheWarningIsInTheLanguageOfTheTextTable)
{
    theApp.m_Multilingual.SetLanguage(1);
    TempFolder folder;
    const QString path = folder.file("PG0003");
    const QByteArray page = samplePage().bytes(kCurrent);
    ASSERT_TRUE(testsupport::writeFile(path, page + QByteArray("\0", 1)));
    CWorkArea area;
    QString error;
    ASSERT_TRUE(LoadPageFile(path, kCurrent, area, &error)) << error.toStdString();
    ASSERT_EQ(project.output.size(), 1);
    EXPECT_EQ(project.output[0], QString::fromUtf8("警告:页面文件\"") + path + QString::fromUtf8("\":已略过页面末尾(偏移") +
                                     QString::number(page.size()) + QString::fromUtf8(")之后的1字节"));
    // And a page that cannot be read, and one that is damaged.
    EXPECT_FALSE(LoadPageFile(folder.file("none"), kCurrent, area, &error));
    EXPECT_EQ(error, QString::fromUtf8("无法读取页面文件\"") + folder.file("none") + QString::fromUtf8("\":文件或文件夹不存在"));
    ASSERT_TRUE(testsupport::writeFile(path, page.left(page.size() - 5)));
    EXPECT_FALSE(LoadPageFile(path, kCurrent, area, &error));
    EXPECT_TRUE(error.startsWith(QString::fromUtf8("页面文件\"") + path + QString::fromUtf8("\"已损坏:")))
        << error.toStdString();
    EXPECT_FALSE(error.contains(QRegularExpression("[A-Za-z]{2,} [A-Za-z]{2,}"))) << error.toStdString();
}

} // namespace page_file_test

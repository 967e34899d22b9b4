// The two display forms of the VP nodes, and the VP export as CSV read
// back by Python's csv module.
#include "ResourceTestSupport.h"

#include "page/CPageElement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace vp_display_forms_test {

using namespace treetest;

// Each row goes to the area form and back on a tree of its own, so a text that does not come back
// exactly is caught too. The area form halves the low sixteen bits of the address: 0x080010 has
// the offset 0x0010, shown as 0x0008 after "4:". The graph row keeps its 0x0100. What follows the
// address is carried over, except that the string buffer's dash becomes an underscore.
TEST(VpDisplayForms, NodesOfEveryAreaInBothForms)
{
    struct Case {
        const char* name;
        // Given apart from the kind because one root holds several kinds: timers lie below the
        // 32-bit root, the string buffer below the string root.
        int parent; // a root kind
        int kind;   // the node's kind
        const char* hex;
        const char* area;
    } cases[] = {
        {"16-bit", NODE_VP16_ROOT, NODE_VP16, "0x080010", "4:0x0008"},
        {"16-bit with a name", NODE_VP16_ROOT, NODE_VP16, "0x080010-Speed", "4:0x0008-Speed"},
        {"string", NODE_VPSTR_ROOT, NODE_VPSTR, "0x000100", "0:0x0080"},
        {"string at 0x80", NODE_VPSTR_ROOT, NODE_VPSTR, "0x000080", "0:0x0040"},
        {"32-bit", NODE_VP32_ROOT, NODE_VP32, "0x020004", "1:0x0002"},
        {"64-bit", NODE_VP64_ROOT, NODE_VP64, "0x030010-x", "6:0x0008-x"},
        {"bitmap", NODE_BITMAP_VP_ROOT, NODE_BITMAP_VP, "0x040100_(16x16)", "2:0x0080_(16x16)"},
        {"graph, not halved", NODE_GRAPH_VP_ROOT, NODE_GRAPH_VP, "0x060100_(array=8)", "3:0x0100_(array=8)"},
        {"timer below the 32-bit root", NODE_VP32_ROOT, NODE_TIMER_VP + 7, "0x02FFFC-Timer7", "1:0x7FFE-Timer7"},
        {"string buffer", NODE_VPSTR_ROOT, NODE_STRING_BUFFER, "0x000000-BUFF", "0:0x0000_BUFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceTree t;
        QTreeWidgetItem* root = t.root(c.parent);
        QTreeWidgetItem* node = addNode(root, c.hex, c.kind);
        t.view->ShowVpAddressesInAreaForm();
        EXPECT_EQ(t.p.g_VpDisplayMode, kVpDisplayArea);
        EXPECT_EQ(node->text(0), c.area);
        // Twice changes nothing.
        t.view->ShowVpAddressesInAreaForm();
        EXPECT_EQ(node->text(0), c.area);
        t.view->ShowVpAddressesInHexForm();
        EXPECT_EQ(t.p.g_VpDisplayMode, kVpDisplayHex);
        EXPECT_EQ(node->text(0), c.hex);
        t.view->ShowVpAddressesInHexForm();
        EXPECT_EQ(node->text(0), c.hex);
    }
}

// A VP is rewritten only where its kind and the folders above it match the root it lies under. The
// 16-bit nodes in nested folders change, 0x080002 to 4:0x0001, while a 32-bit node in a 16-bit
// folder and a 16-bit node in a 32-bit folder keep their hex texts.
TEST(VpDisplayForms, WhatTheWalkLeavesAlone)
{
    ResourceTree t;
    QTreeWidgetItem* folder = addNode(t.root(NODE_VP16_ROOT), "Folder", NODE_VP16_FOLDER);
    QTreeWidgetItem* inFolder = addNode(folder, "0x080002", NODE_VP16);
    QTreeWidgetItem* deeper = addNode(addNode(folder, "Folder", NODE_VP16_FOLDER), "0x080004", NODE_VP16);
    // A VP of another kind in a 16-bit folder, and a folder of another kind.
    QTreeWidgetItem* stranger = addNode(folder, "0x020000", NODE_VP32);
    QTreeWidgetItem* alienFolder = addNode(addNode(t.root(NODE_VP16_ROOT), "F", NODE_VP32_FOLDER), "0x080006", NODE_VP16);
    // Nine characters: the ninth goes.
    QTreeWidgetItem* nine = addNode(t.root(NODE_VP16_ROOT), "0x080008-", NODE_VP16);
    // The system registers keep their texts.
    QTreeWidgetItem* registers = t.root(NODE_SYSREG_ROOT);
    const QStringList registerTexts = texts(registers);
    t.view->ShowVpAddressesInAreaForm();
    EXPECT_EQ(inFolder->text(0), "4:0x0001");
    EXPECT_EQ(deeper->text(0), "4:0x0002");
    EXPECT_EQ(stranger->text(0), "0x020000");
    EXPECT_EQ(alienFolder->text(0), "0x080006");
    EXPECT_EQ(nine->text(0), "4:0x0004");
    EXPECT_EQ(texts(registers), registerTexts);
    t.view->ShowVpAddressesInHexForm();
    EXPECT_EQ(inFolder->text(0), "0x080002");
    // The lone dash was lost on the way to the area form, so it cannot come back.
    EXPECT_EQ(nine->text(0), "0x080008");
    // On an empty tree the mode is set all the same.
    t.view->ResetToEmptyProject();
    t.view->ShowVpAddressesInAreaForm();
    EXPECT_EQ(t.p.g_VpDisplayMode, kVpDisplayArea);
}

namespace {

// The CSV file's rows as Python's csv module reads them.
QList<QStringList> readCsvWithPython(const QString& path)
{
    // The file is read as bytes so that Python converts neither encoding nor line ends before the
    // checks. Splitting keeps the line ends, which the csv reader needs inside quoted cells. The
    // rows return as JSON, so commas and quotes in a cell survive the way back.
    const testsupport::ProcessResult r = testsupport::run(
        "python3", {"-c",
                    "import csv, json, sys\n"
                    "raw = open(sys.argv[1], 'rb').read()\n"
                    "assert raw[:2] == b'\\xff\\xfe', 'no UTF-16LE byte-order mark'\n"
                    "text = raw[2:].decode('utf-16-le')\n"
                    "assert '\\r\\n' in text or text == ''\n"
                    "print(json.dumps(list(csv.reader(text.splitlines(True)))))\n",
                    path});
    // A function that returns a value cannot use ASSERT, so a failed script goes on from here: its
    // empty output parses to no rows, and the caller's check of the rows fails as well.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(r.out).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

const QStringList kHeader{"VP Address", "VP Type", "Page Name", "Element Name", "Element ID", "Remarks"};

// The export shows type 103 as "Number Variable" and the id in the column after it. The element is
// allocated here and handed on as a bare pointer.
CPageElement* numberVariable(int id, const QString& address)
{
    auto* e = new CPageElement;
    e->m_elementType = 103;
    e->m_elementID = id;
    e->m_strAddress = address;
    e->m_rect = CRect(0, 0, 40, 20);
    return e;
}

// Works from a name of fixed layout: "PG0000-Main" gives the number 0 from the four digits, the
// table name "Main" from character 7 on and the file key "PG0000" from the first six. It returns
// void because ASSERT needs that; a failed one leaves this function, not the calling test.
void storePage(ResourceTree& t, const QString& name, std::initializer_list<CPageElement*> elements)
{
    const int id = name.mid(2, 4).toInt();
    t.p.m_pageTable.ReservePageId(id);
    ASSERT_EQ(t.p.m_pageTable.AddPageWithId(id, name.mid(7)), id);
    CWorkArea page;
    page.m_strPageName = name;
    for (CPageElement* e : elements)
        page.m_elementTable.GetElementList().append(e);
    ASSERT_TRUE(StorePageFile(t.pagePath(name.left(6)), t.p.m_config.m_nProjectVersion, page));
}

} // namespace

TEST(VpExport, EveryVpUseOfEveryPageReadsBackWithPythonsCsv)
{
    ResourceTree t;
    t.p.m_bLoaded = 1;
    t.p.m_addressTable.AddVpRecord(5, 0x080010);
    // The comma and the quotes make the writer quote the cell, which a plain join of the cells
    // would get wrong.
    t.p.m_addressTable.RenameN16("0x080010", "0x080010-Speed, \"max\"");
    storePage(t, "PG0000-Main", {numberVariable(3, "0x080010"), numberVariable(4, "0x020004")});
    storePage(t, "PG0001-Empty", {});
    // A page whose file is gone gives nothing.
    t.p.m_pageTable.ReservePageId(2);
    t.p.m_pageTable.AddPageWithId(2, "Gone");
    // Global pages give nothing either.
    {
        CWorkArea global;
        global.m_strPageName = "GPG000(0,1)";
        // Shares its address with element 3, so an exported global page would show up as a fourth
        // row.
        global.m_elementTable.GetElementList().append(numberVariable(9, "0x080010"));
        ASSERT_TRUE(StorePageFile(t.globalPagePath("GPG000"), t.p.m_config.m_nProjectVersion, global));
    }
    t.saveFile = t.dir.file("vp.csv");
    t.run(t.root(NODE_VP_ROOT), 33107);
    EXPECT_EQ(t.window.saves, 1);
    ASSERT_EQ(t.fileDialogs.size(), 1u);
    EXPECT_EQ(t.fileDialogs[0].filter, "(*.csv)|*.csv||");
    EXPECT_EQ(t.fileDialogs[0].defaultExt, ".csv");
    EXPECT_EQ(t.fileDialogs[0].initialPath, "Export VP Address For CSV");
    const QList<QStringList> rows = readCsvWithPython(t.saveFile);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], kHeader);
    EXPECT_EQ(rows[1], (QStringList{"0x080010-Speed, \"max\"", "N16", "PG0000-Main", "Number Variable", "3", "VP"}));
    // No record was made for this address above, yet its use is exported, just without a name.
    EXPECT_EQ(rows[2], (QStringList{"0x020004", "N32", "PG0000-Main", "Number Variable", "4", "VP"}));
    EXPECT_TRUE(t.boxes.empty());
}

TEST(VpExport, WithoutPagesOnlyTheHeaderAndNothingForACancelOrABadPath)
{
    ResourceTree t;
    t.p.m_bLoaded = 1;
    t.saveFile = t.dir.file("empty.csv");
    t.run(t.root(NODE_VP_ROOT), 33107);
    EXPECT_EQ(readCsvWithPython(t.saveFile), QList<QStringList>{kHeader});
    // Cancelled, or a path the writer refuses: no file, no message.
    for (const QString& path : {QString(), t.dir.file("vp.txt")}) {
        t.saveFile = path;
        t.run(t.root(NODE_VP_ROOT), 33107);
        EXPECT_FALSE(QFileInfo(t.dir.file("vp.txt")).exists());
    }
    EXPECT_TRUE(t.boxes.empty());
}

} // namespace vp_display_forms_test

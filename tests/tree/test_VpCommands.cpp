// The VP commands of the resource tree in both display modes: each keeps
// the tree's VP nodes and the project's address table in step.
#include "KeyboardSupport.h"
#include "ResourceTestSupport.h"

#include "dialogs/CDlgAllocImage.h"
#include "dialogs/CDlgManualAllocVP.h"
#include "dialogs/CDlgNewVpArray.h"
#include "project/CAddress.h"

#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace vp_commands_test {

using namespace treetest;

namespace {

// Keeps the order of the list, so the comparisons below check the order of the table as well as
// its contents.
QList<int> addresses(const QList<CAddress*>& list)
{
    QList<int> out;
    for (const CAddress* a : list)
        out << a->GetAddress();
    return out;
}

// The VP nodes of a root: children that are not timers.
QStringList vpTexts(QTreeWidgetItem* root, int kind)
{
    // Looks at direct children only, so VPs inside a folder are not listed. A null root gives an
    // empty list, because the loop condition tests it before asking for its children.
    QStringList out;
    for (int i = 0; root && i < root->childCount(); ++i)
        if (CFileView::KindOf(root->child(i)) == kind)
            out << root->child(i)->text(0);
    return out;
}

} // namespace

TEST(VpCommands, NewVpAutoInBothDisplayModes)
{
    // The two forms name the same address. The area form has an area number and an offset counted
    // in units of two bytes: "1:0x0002" is 0x020000 + 2 * 2 = 0x020004, and "0:0x0040" is
    // 0x000080. The table holds the full byte address in either mode.
    struct Case {
        int mode;
        int root, item;
        QStringList texts;
        QList<int> table;
    } cases[] = {
        {kVpDisplayArea, NODE_VP32_ROOT, NODE_VP32, {"1:0x0000", "1:0x0002"}, {0x020000, 0x020004}},
        {kVpDisplayHex, NODE_VP32_ROOT, NODE_VP32, {"0x020000", "0x020004"}, {0x020000, 0x020004}},
        {kVpDisplayArea, NODE_VP16_ROOT, NODE_VP16, {"4:0x0000", "4:0x0001"}, {0x080000, 0x080002}},
        {kVpDisplayHex, NODE_VPSTR_ROOT, NODE_VPSTR, {"0x000080", "0x000100"}, {0x000080, 0x000100}},
        {kVpDisplayArea, NODE_VPSTR_ROOT, NODE_VPSTR, {"0:0x0040", "0:0x0080"}, {0x000080, 0x000100}},
        {kVpDisplayArea, NODE_VP64_ROOT, NODE_VP64, {"6:0x0000", "6:0x0004"}, {0x030000, 0x030008}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.join(' ').toStdString());
        ResourceTree t;
        t.p.g_VpDisplayMode = c.mode;
        QTreeWidgetItem* root = t.root(c.root);
        // The command runs twice because the second address shows the size of a VP: the step is 4
        // bytes for 32-bit, 2 for 16-bit, 8 for 64-bit and 0x80 for strings.
        t.run(root, 32873);
        t.run(root, 32873);
        EXPECT_EQ(vpTexts(root, c.item), c.texts);
        EXPECT_EQ(t.tree()->currentItem()->text(0), c.texts.back());
        // The string list is the fallback of this choice, so a case with a further root needs its
        // own branch here.
        const QList<CAddress*>& list = c.root == NODE_VP32_ROOT   ? t.p.GetVpN32List()
                                       : c.root == NODE_VP16_ROOT ? t.p.GetVpN16List()
                                       : c.root == NODE_VP64_ROOT ? t.p.GetVpN64List()
                                                                  : t.p.GetVpStringList();
        QList<int> table = addresses(list);
        // The table also holds entries that the commands did not make, and they have to go before
        // the comparison. The range 0x2FFE0 to 0x2FFFF is the very end of the 32-bit area, just
        // below the 64-bit one at 0x30000.
        table.removeIf([](int a) { return a == 0 || (a >= 0x2FFE0 && a < 0x30000); }); // buffer, timers
        EXPECT_EQ(table, c.table);
        EXPECT_TRUE(t.p.m_bModified);
        // One refresh of the window for each of the two commands.
        EXPECT_EQ(t.window.refreshes, 2);
    }
}

TEST(VpCommands, NewVpManualTakesTheTypedAddress)
{
    // The typed text is an offset within the area, read in the form of the display mode. For
    // 16-bit VPs "10" in the hex form and "8" in the area form both mean 0x080010, since 8 * 2 =
    // 0x10. "12" is 18 and leaves 2 when divided by 4. "7FFE" would begin at byte 0xFFFC, where
    // the 8 bytes of a 64-bit VP no longer fit into the 64 KB area; 0x7FFC, byte 0xFFF8, is the
    // last that does.
    struct Case {
        const char* name;
        int mode;
        int root;
        const char* typed;
        QStringList texts;  // new nodes
        int address;        // in the table, -1 for none
        QString box;        // the dialog's refusal
    } cases[] = {
        {"16-bit, hex form", kVpDisplayHex, NODE_VP16_ROOT, "10", {"0x080010"}, 0x080010, ""},
        {"16-bit, area form", kVpDisplayArea, NODE_VP16_ROOT, "8", {"4:0x0008"}, 0x080010, ""},
        {"32-bit, area form", kVpDisplayArea, NODE_VP32_ROOT, "2", {"1:0x0002"}, 0x020004, ""},
        {"32-bit, misaligned", kVpDisplayHex, NODE_VP32_ROOT, "12", {}, -1, "The VP must be divisible by 4!"},
        {"64-bit, area form, out of range", kVpDisplayArea, NODE_VP64_ROOT, "7FFE", {}, -1,
         "WARNING:N64 Address range(0x0000-0x7FFC)"},
        {"string at 0 is taken", kVpDisplayHex, NODE_VPSTR_ROOT, "", {}, -1,
         "The VP :0x000000 already exists. Please re-input !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceTree t;
        t.p.g_VpDisplayMode = c.mode;
        // The buffer VP has to be in the table before the command runs, as the string case relies
        // on address 0 being taken. The free lists are rebuilt after it so that they take the new
        // entry into account.
        t.p.m_addressTable.AddBufferVp();
        t.p.m_addressTable.RebuildFreeLists();
        // Plays the user while the dialog is open. A refused OnOk leaves the result other than
        // IDOK, so the handler then answers IDCANCEL and the command ends without a node.
        t.onModal = [&](QDialog* d) {
            auto* dialog = dynamic_cast<CDlgManualAllocVP*>(d);
            if (!dialog)
                return IDCANCEL;
            dialog->AddressEdit()->setText(c.typed);
            dialog->OnOk();
            return dialog->result() == IDOK ? IDOK : IDCANCEL;
        };
        QTreeWidgetItem* root = t.root(c.root);
        // The root may already have children, timers for instance, so the count is compared with
        // its value before the command.
        const int before = root->childCount();
        t.run(root, 33016);
        QStringList added;
        // Finds the new nodes by kind, relying on the item kind being the root kind plus 2 for the
        // roots used here. Renumbering the node kinds would break this loop.
        for (int i = 0; i < root->childCount(); ++i)
            if (CFileView::KindOf(root->child(i)) == CFileView::KindOf(root) + 2)
                added << root->child(i)->text(0);
        EXPECT_EQ(added, c.texts);
        EXPECT_EQ(root->childCount(), before + c.texts.size());
        // Cases with an address are 16-bit or 32-bit ones, so the first argument of ReserveAddress
        // is 5 for the former and 2 for the latter. A case that adds a 64-bit or string VP would
        // need its own number.
        if (c.address >= 0) {
            const QString hex = VpHexText(c.address);
            EXPECT_TRUE(t.p.m_addressTable.FindAddress(hex)) << hex.toStdString();
            // The address is no longer free.
            EXPECT_FALSE(t.p.m_addressTable.ReserveAddress(c.root == NODE_VP16_ROOT ? 5 : 2, c.address));
        }
        EXPECT_EQ(t.boxes, c.box.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.box});
        // Marked modified also when nothing was added.
        EXPECT_TRUE(t.p.m_bModified);
    }
}

// A VP address as people enter it into the manual VP and the array
// dialogs, in both address forms: a Chinese input method's full-width
// digits and letters (typed, committed at once or one by one), an address
// pasted with spaces and its line end: the project's VP table and the tree
// get the VP typed. Any other text, pasted or committed whole, or a key
// that is no hexadecimal digit, is refused with one line: the field keeps
// what it held, and Cancel leaves the project as it was.
TEST(VpCommands, AVpAddressAsPeopleEnterItIsTheVpTypedOrRefusedWithOneLine)
{
    using testsupport::Entry;
    const QString refusal =
        QStringLiteral("WARNING:The text \"%1\" is refused: a VP address is typed in hexadecimal digits (0-9, A-F)");
    // The position in this list ties each field to its text and its node in the cases below, so
    // entries may not be reordered or inserted on one side only.
    const struct Field {
        const char* name;
        int mode, root;
        UINT command;
    } fields[] = {
        {"manual 16-bit VP, hex form", kVpDisplayHex, NODE_VP16_ROOT, 33016},
        {"manual 32-bit VP, area form", kVpDisplayArea, NODE_VP32_ROOT, 33016},
        {"16-bit array, hex form", kVpDisplayHex, NODE_VP16_ROOT, 33122},
        {"32-bit array, area form", kVpDisplayArea, NODE_VP32_ROOT, 33122},
    };
    // What is entered into each field, in the order of the fields (a first
    // digit typed over the array's whole 16-bit address becomes "08", its
    // area's prefix); nullptr: refused. The nodes the tree gets.
    const struct {
        // The prefix rule traced for the typed "０００２Ａ": the first zero replaces the whole address
        // and leaves "08", and the remaining 0, 0, 2 and A complete it to 08002A. White space is
        // dropped at both ends, the ideographic space U+3000 included, but "00 1A" with a space
        // inside is refused. So are "-8" and "+4", although a number parser would accept their
        // signs.
        const char* text[4];
        Entry how;
        // An empty initializer sets all four pointers to null, so a case with {} is refused in
        // every field.
        const char* nodes[4];
    } cases[] = {
        {{"００１Ａ", "０００８", "０００２Ａ", "０００４"}, Entry::Typed,
         {"0x08001A", "1:0x0008", "0x08002A-ARRAY00", "1:0x0004-ARRAY00"}},
        {{"００１ａ", "０００ｅ", "０８００２ａ", "０００ｅ"}, Entry::Committed,
         {"0x08001A", "1:0x000E", "0x08002A-ARRAY00", "1:0x000E-ARRAY00"}},
        {{"００２０", "０００２", "０００２０", "０００２"}, Entry::CommittedKeyByKey,
         {"0x080020", "1:0x0002", "0x080020-ARRAY00", "1:0x0002-ARRAY00"}},
        {{" 001a \r\n", "\t0010\n", " 080040\r\n", "0006 \n"}, Entry::Pasted,
         {"0x08001A", "1:0x0010", "0x080040-ARRAY00", "1:0x0006-ARRAY00"}},
        {{"\u3000００１０\u3000", "０００８\n", "０８００４０\n", "\u3000０００６"}, Entry::Pasted,
         {"0x080010", "1:0x0008", "0x080040-ARRAY00", "1:0x0006-ARRAY00"}},
        {{"0x001A", "1:0x0008", "0x080020", "1:0x0004"}, Entry::Pasted, {}},
        {{"00 1A", "-8", "08002G", "+4"}, Entry::Pasted, {}},
        {{"１Ｇ", "ｚ", "０８００２Ｇ", "。"}, Entry::Committed, {}},
        {{"x", "G", "ｘｙｚ", "g"}, Entry::Typed, {}},
    };
    for (const auto& c : cases)
        for (size_t i = 0; i < std::size(fields); ++i) {
            const Field& field = fields[i];
            const QString text = QString::fromUtf8(c.text[i]);
            SCOPED_TRACE(testing::Message() << field.name << ", \"" << c.text[i] << "\" entered as " << int(c.how));
            // Each combination of case and field gets a project of its own. That keeps the
            // addresses free and the default array name at ARRAY00.
            ResourceTree t;
            t.p.g_VpDisplayMode = field.mode;
            t.p.m_addressTable.AddBufferVp();
            t.p.m_addressTable.RebuildFreeLists();
            // Filled by the handler while the dialog is open and read after the command has
            // returned, when the edit field may no longer exist.
            QString held, shown;
            t.onModal = [&](QDialog* d) {
                auto* manual = dynamic_cast<CDlgManualAllocVP*>(d);
                auto* array = dynamic_cast<CDlgNewVpArray*>(d);
                if (!manual && !array)
                    return IDCANCEL;
                // The dialog is shown and its events are processed first, so that it has filled in
                // its fields and can receive the input as it would from a person.
                d->show();
                QApplication::processEvents();
                // An array of one VP makes both dialogs add exactly one node, so the same checks
                // serve for both.
                if (array)
                    array->SizeSpin()->setValue(1);
                QLineEdit* edit = manual ? manual->AddressEdit() : array->FirstAddressEdit();
                // Read only now, after the dialog has filled in its suggestion, because a refused
                // entry has to leave exactly this text.
                held = edit->text();
                testsupport::enterAs(edit, text, c.how);
                shown = edit->text();
                // A refused entry ends in Cancel and not in OnOk; otherwise the address already in
                // the field would be allocated and the project changed.
                if (!c.nodes[i])
                    return IDCANCEL;
                if (manual)
                    manual->OnOk();
                else
                    array->OnOk();
                return d->result() == IDOK ? IDOK : IDCANCEL;
            };
            QTreeWidgetItem* root = t.root(field.root);
            // The nodes present before are taken away from those found afterwards, one occurrence
            // each, so a second node with the same text would still show up as added.
            const QStringList before = texts(root);
            const QList<CAddress*>& list = field.root == NODE_VP16_ROOT ? t.p.GetVpN16List() : t.p.GetVpN32List();
            const QList<int> tableBefore = addresses(list);
            t.run(root, field.command);
            QStringList added = texts(root);
            for (const QString& b : before)
                added.removeOne(b);
            // The streamed message is evaluated only when the check fails, that is when the list
            // has an element, so front() is never called on an empty list.
            EXPECT_TRUE(t.boxes.empty()) << t.boxes.front().toStdString();
            if (c.nodes[i]) {
                EXPECT_EQ(added, QStringList{QString::fromLatin1(c.nodes[i])});
                EXPECT_TRUE(t.lines.empty()) << t.lines.front().toStdString();
                // The VP table holds the VP of the node.
                const QString node = QString::fromLatin1(c.nodes[i]).left(8);
                // The table is searched by the hex form, so an area address is converted first:
                // "1:0x0008" becomes 0x020010.
                const QString hex = field.mode == kVpDisplayArea ? VpDisplayToAddress(node) : node;
                EXPECT_TRUE(t.p.m_addressTable.FindAddress(hex)) << hex.toStdString();
                EXPECT_EQ(addresses(list).size(), tableBefore.size() + 1);
            } else {
                EXPECT_EQ(shown, held) << "the field keeps what it held";
                // Typed text is named by its first character alone: for "ｘｙｚ" one line about "ｘ"
                // is expected and none for the other two. Text that comes in as a whole is named
                // whole, without the white space around it.
                const QString said = c.how == Entry::Typed ? text.left(1) : text.trimmed();
                EXPECT_EQ(t.lines, std::vector<QString>{refusal.arg(said)});
                EXPECT_EQ(added, QStringList{});
                EXPECT_EQ(addresses(list), tableBefore);
            }
        }
}

TEST(VpCommands, AnArrayOfThree16BitVps)
{
    struct Case {
        int mode;
        QStringList texts;
    } cases[] = {
        {kVpDisplayHex, {"0x080000-T01", "0x080002-T02", "0x080004-T03"}},
        {kVpDisplayArea, {"4:0x0000-T01", "4:0x0001-T02", "4:0x0002-T03"}},
    };
    for (const Case& c : cases) {
        ResourceTree t;
        t.p.g_VpDisplayMode = c.mode;
        // Counts the dialogs, because the checks inside the handler would go unnoticed if the
        // command never opened one.
        int shown = 0;
        t.onModal = [&](QDialog* d) {
            auto* dialog = dynamic_cast<CDlgNewVpArray*>(d);
            if (!dialog)
                return IDCANCEL;
            ++shown;
            EXPECT_EQ(dialog->m_nMode, CDlgNewVpArray::kModeNumber16);
            dialog->show();
            // The suggestion is the start of the 16-bit area.
            EXPECT_EQ(dialog->FirstAddressEdit()->text(), c.mode == kVpDisplayHex ? "080000" : "0000");
            // Name, first number and size together give T01, T02 and T03: the number is padded to
            // two digits and counts up along with the address.
            dialog->NameEdit()->setText("T");
            dialog->FirstNumberSpin()->setValue(1);
            dialog->SizeSpin()->setValue(3);
            dialog->OnOk();
            return dialog->result() == IDOK ? IDOK : IDCANCEL;
        };
        QTreeWidgetItem* root = t.root(NODE_VP16_ROOT);
        t.run(root, 33122);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(texts(root), c.texts);
        EXPECT_EQ(addresses(t.p.GetVpN16List()), (QList<int>{0x080000, 0x080002, 0x080004}));
        // An assertion and not an expectation, since the next line dereferences the result.
        ASSERT_TRUE(t.p.m_addressTable.FindN16("0x080002"));
        // The name in the table begins with the hex address in both modes, also when the tree
        // shows the same VP as "4:0x0001-T02".
        EXPECT_EQ(t.p.m_addressTable.FindN16("0x080002")->GetName(), "0x080002-T02");
        EXPECT_TRUE(t.p.m_bModified);
    }
}

TEST(VpCommands, ArraysOfStringsAnd32BitVpsStepByTheirSize)
{
    ResourceTree t;
    t.p.m_addressTable.AddBufferVp();
    t.p.m_addressTable.RebuildFreeLists();
    t.onModal = [&](QDialog* d) {
        auto* dialog = dynamic_cast<CDlgNewVpArray*>(d);
        dialog->show();
        // The first number is left as the dialog sets it, which makes the names begin at S00.
        dialog->NameEdit()->setText("S");
        dialog->SizeSpin()->setValue(2);
        dialog->OnOk();
        return dialog->result() == IDOK ? IDOK : IDCANCEL;
    };
    t.run(t.root(NODE_VPSTR_ROOT), 33122);
    EXPECT_EQ(vpTexts(t.root(NODE_VPSTR_ROOT), NODE_VPSTR), (QStringList{"0x000080-S00", "0x000100-S01"}));
    t.run(t.root(NODE_VP32_ROOT), 33122);
    EXPECT_EQ(vpTexts(t.root(NODE_VP32_ROOT), NODE_VP32), (QStringList{"0x020000-S00", "0x020004-S01"}));
    // 64-bit VPs have no arrays: the entry is grey and the command does nothing.
    for (const auto& e : t.view->ContextMenuFor(t.root(NODE_VP64_ROOT)).entries) {
        if (e.command == 33122) {
            EXPECT_FALSE(e.enabled);
        }
    }
    // The command is run although its entry is grey, because it has to hold back by itself. The
    // handler above would confirm an array dialog if one came up, and the nodes would then show in
    // the check below.
    t.run(t.root(NODE_VP64_ROOT), 33122);
    EXPECT_EQ(vpTexts(t.root(NODE_VP64_ROOT), NODE_VP64), QStringList{});
}

TEST(VpCommands, DeleteReleasesTheAddressOfTheNode)
{
    struct Case {
        const char* name;
        int mode;
        bool renamed;
        bool released;
    } cases[] = {
        {"area form with a name", kVpDisplayArea, true, true},
        {"hex form", kVpDisplayHex, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceTree t;
        t.p.g_VpDisplayMode = c.mode;
        QTreeWidgetItem* root = t.root(NODE_VP32_ROOT);
        t.run(root, 32873);
        t.run(root, 32873);
        QTreeWidgetItem* second = t.tree()->currentItem();
        // A name behind the address must not disturb the delete, which has to find 0x020004 from
        // "1:0x0002-Speed".
        if (c.renamed)
            second->setText(0, second->text(0) + "-Speed");
        EXPECT_EQ(second->text(0), c.mode == kVpDisplayArea ? "1:0x0002-Speed" : "0x020004");
        // Creating the two VPs has already set the flag. It is cleared so that the check further
        // down speaks for the delete alone.
        t.p.m_bModified = 0;
        t.run(second, 32878);
        EXPECT_EQ(vpTexts(root, NODE_VP32).size(), 1);
        EXPECT_FALSE(t.p.m_addressTable.FindN32("0x020004"));
        EXPECT_TRUE(t.p.m_bModified);
        // The address is free again: the next VP takes it.
        t.run(root, 32873);
        EXPECT_TRUE(t.p.m_addressTable.FindN32("0x020004"));
    }
    {
        // In the area form, a node still in the hex form is released by
        // its own address.
        ResourceTree t;
        QTreeWidgetItem* root = t.root(NODE_VP16_ROOT);
        t.run(root, 32873);
        QTreeWidgetItem* node = t.tree()->currentItem();
        ASSERT_EQ(node->text(0), "0x080000");
        // Only the mode changes here and the node keeps its old text, so the delete meets
        // "0x080000" where it would expect an area address like "4:0x0000".
        t.p.g_VpDisplayMode = kVpDisplayArea;
        t.run(node, 32878);
        EXPECT_EQ(vpTexts(root, NODE_VP16), QStringList{});
        EXPECT_FALSE(t.p.m_addressTable.FindN16("0x080000"));
    }
    // A release the table refuses keeps the node.
    ResourceTree t;
    // This node is put into the tree by hand and has no entry in the address table, so there is
    // nothing to release. The node has to stay and the project must not be marked modified.
    QTreeWidgetItem* stray = addNode(t.root(NODE_VP16_ROOT), "0x080040", NODE_VP16);
    t.run(stray, 32878);
    EXPECT_EQ(stray->parent(), t.root(NODE_VP16_ROOT));
    EXPECT_FALSE(t.p.m_bModified);
}

TEST(VpCommands, VpFolders)
{
    ResourceTree t;
    struct Case {
        int root, folder;
    } cases[] = {{NODE_VP32_ROOT, NODE_VP32_FOLDER}, {NODE_VP64_ROOT, NODE_VP64_FOLDER},
                 {NODE_VPSTR_ROOT, NODE_VPSTR_FOLDER}, {NODE_VP16_ROOT, NODE_VP16_FOLDER}};
    for (const Case& c : cases) {
        // The four rounds share one project, so the flag has to be cleared each time or the first
        // round would answer for the others.
        t.p.m_bModified = 0;
        t.run(t.root(c.root), 32874);
        QTreeWidgetItem* folder = t.tree()->currentItem();
        ASSERT_EQ(CFileView::KindOf(folder), c.folder);
        EXPECT_EQ(folder->text(0), "Folder");
        EXPECT_TRUE(t.p.m_bModified);
        // New VP(Auto) into the folder, then the folder cannot go.
        t.run(folder, 32873);
        // This delete is refused because the folder holds the VP just made, so the pointer stays
        // valid. Only after the child's own delete, 32878, does the same command succeed.
        t.run(folder, 32876);
        EXPECT_EQ(folder->parent(), t.root(c.root));
        EXPECT_TRUE(t.hasLine("WARNING:Please first to delete children files!"));
        t.run(folder->child(0), 32878);
        t.run(folder, 32876);
        // Here the helper is asked for the folder kind, so the empty list means that the folder
        // itself has gone.
        EXPECT_EQ(vpTexts(t.root(c.root), c.folder), QStringList{});
    }
    // On a node of another kind the project is marked modified all the same.
    t.p.m_bModified = 0;
    t.run(t.root(NODE_BITMAP_VP_ROOT), 32874);
    EXPECT_TRUE(t.p.m_bModified);
}

TEST(VpCommands, BitmapVpsTakeCeilWidthOverEightTimesHeight)
{
    // The width is rounded up to whole bytes of 8 pixels. In the area form the second offset is 30
    // / 2 = 15, written as 0x000F.
    struct Case {
        int mode;
        QStringList texts;
    } cases[] = {
        {kVpDisplayHex, {"0x040000_(20x10)", "0x04001E_(8x8)"}},
        {kVpDisplayArea, {"2:0x0000_(20x10)", "2:0x000F_(8x8)"}},
    };
    for (const Case& c : cases) {
        ResourceTree t;
        t.p.g_VpDisplayMode = c.mode;
        // The handler captures the size by reference, so changing it between the two commands
        // gives the second dialog other values without a second handler.
        QSize size(20, 10);
        t.onModal = [&](QDialog* d) {
            auto* dialog = dynamic_cast<CDlgAllocImage*>(d);
            dialog->WidthSpin()->setValue(size.width());
            dialog->HeightSpin()->setValue(size.height());
            dialog->OnOk();
            return dialog->result() == IDOK ? IDOK : IDCANCEL;
        };
        QTreeWidgetItem* root = t.root(NODE_BITMAP_VP_ROOT);
        t.run(root, 32902);
        size = QSize(8, 8);
        t.run(root, 32902);
        // 20 x 10 takes 3 x 10 = 30 bytes: the next bitmap begins at 0x04001E.
        EXPECT_EQ(texts(root), c.texts);
        EXPECT_EQ(addresses(t.p.GetVpBitmapList()), (QList<int>{0x040000, 0x04001E}));
        EXPECT_EQ(t.tree()->currentItem(), root->child(1));
        // The delete finds the node's bitmap in either form.
        t.p.m_bModified = 0;
        // Removing the first bitmap must not move the second: it keeps 0x04001E, and the freed 30
        // bytes in front of it stay a gap.
        t.run(root->child(0), 32905);
        EXPECT_EQ(texts(root), QStringList{c.texts[1]});
        EXPECT_EQ(addresses(t.p.GetVpBitmapList()), QList<int>{0x04001E});
        EXPECT_TRUE(t.p.m_bModified);
    }
}

TEST(VpCommands, TheBitmapDialogRefusesSizesOutsideTheScreen)
{
    // The page size sets the upper limits of the dialog, while the lower limit is 8 both ways. 5 x
    // 300 breaks the lower limit for the width and the upper one for the height; 481 x 7 does the
    // reverse.
    ResourceTree t(480, 272);
    t.onModal = [&](QDialog* d) {
        auto* dialog = dynamic_cast<CDlgAllocImage*>(d);
        dialog->WidthSpin()->setValue(5);
        dialog->HeightSpin()->setValue(300);
        dialog->OnOk();
        // A result of 0 means that the dialog has not been closed, so the same dialog can be tried
        // again with the next size.
        EXPECT_EQ(dialog->result(), 0);
        dialog->WidthSpin()->setValue(481);
        dialog->HeightSpin()->setValue(7);
        dialog->OnOk();
        EXPECT_EQ(dialog->result(), 0);
        return IDCANCEL;
    };
    t.run(t.root(NODE_BITMAP_VP_ROOT), 32902);
    // Each attempt reports both of its errors, the height before the width, so a first error does
    // not end the checking. The comparison depends on that order.
    EXPECT_EQ(t.boxes, (std::vector<QString>{"Height can not exceed the page height", "Width can not be less then 8",
                                             "Height can not be less then 8", "Width can not exceed the page width"}));
    EXPECT_EQ(t.root(NODE_BITMAP_VP_ROOT)->childCount(), 0);
    EXPECT_TRUE(t.p.GetVpBitmapList().isEmpty());
}

TEST(VpCommands, GraphVps)
{
    struct Case {
        int mode;
        const char* text;
    } cases[] = {{kVpDisplayHex, "0x060000-(array=8)"}, {kVpDisplayArea, "3:0x0000-(array=8)"}};
    for (const Case& c : cases) {
        ResourceTree t;
        t.p.g_VpDisplayMode = c.mode;
        t.onModal = [&](QDialog* d) {
            auto* dialog = dynamic_cast<CDlgGraphAlloc*>(d);
            // The width entered here is the number that appears as "array=8" in the text of the
            // node.
            dialog->WidthSpin()->setValue(8);
            dialog->OnOk();
            return dialog->result() == IDOK ? IDOK : IDCANCEL;
        };
        QTreeWidgetItem* root = t.root(NODE_GRAPH_VP_ROOT);
        t.run(root, 32921);
        EXPECT_EQ(texts(root), QStringList{c.text});
        EXPECT_EQ(CFileView::NodeImageOf(root->child(0)), 20);
        EXPECT_EQ(addresses(t.p.GetVpArrayList()), QList<int>{0x060000});
        t.p.m_bModified = 0;
        t.run(root->child(0), 32922);
        EXPECT_EQ(root->childCount(), 0);
        EXPECT_TRUE(t.p.GetVpArrayList().isEmpty());
        EXPECT_TRUE(t.p.m_bModified);
        // A full graph area: the failure line and no node.
        while (t.p.NewVpArray(480) != -1) {
        }
        // Blocks of 480 fill the area quickly but may leave a rest smaller than that. The small
        // ones use it up, so that the dialog's array of 8 finds no room either.
        while (t.p.NewVpArray(8) != -1) {
        }
        t.run(root, 32921);
        EXPECT_EQ(root->childCount(), 0);
        EXPECT_TRUE(t.hasLine("ERROR:Can not allocate graph memory address"));
    }
}

} // namespace vp_commands_test

// A page's section of the Modbus script follows the page, met through the
// main window: Set ID of a page with a section moves it to the new number,
// Set ID of a page without one leaves the sections as they are, Delete of a
// page whose section holds commands asks first and drops it, and the next
// New Page, which takes the freed number, has no commands; in "Script.xml",
// in the script the editor holds, and in the module's "Modbus.xml" after
// F7. And F7 after a Save without Export says that the module gets the
// script as last exported.
#include "MainWindowTesting.h"
#include "ScriptedUser.h"
#include "SetIdDialogs.h"

#include "dialogs/CDlgTips.h"
#include "script/ScriptCodes.h"
#include "script/ScriptProjectData.h"
#include "script/editor/CDlgScriptEditor.h"
#include "tree/CFileView.h"

#include <QRegularExpression>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace script_follows_pages_test {

using testsupport::readFile;
using testsupport::writeFile;

namespace {

constexpr UINT kScriptEditorCommand = 33248;
constexpr UINT kNewPage = 32800, kDeletePage = 32819, kSetPageId = 33043;

QTreeWidgetItem* nodeStartingWith(QTreeWidgetItem* item, const QString& head)
{
    for (int i = 0; item && i < item->childCount(); ++i) {
        if (item->child(i)->text(0).startsWith(head))
            return item->child(i);
        if (QTreeWidgetItem* found = nodeStartingWith(item->child(i), head))
            return found;
    }
    return nullptr;
}

// A document's text (UTF-16LE after its byte-order mark, or UTF-8).
QString textOf(const QByteArray& bytes)
{
    if (!bytes.startsWith("\xFF\xFE"))
        return QString::fromUtf8(bytes);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

// The sections of a script document: page number and the names of its
// commands, in file order.
QStringList sectionsOf(const QString& document)
{
    QStringList out;
    static const QRegularExpression page(R"re(<Page PageNo="(\d+)"(/?)>)re");
    static const QRegularExpression command(R"re(<(Read|Write|BLCtrl|BeepCtrl) )re");
    QRegularExpressionMatchIterator it = page.globalMatch(document);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString entry = m.captured(1) + ":";
        if (m.captured(2).isEmpty()) {
            const qsizetype end = document.indexOf("</Page>", m.capturedEnd());
            const QString body = document.mid(m.capturedEnd(), end - m.capturedEnd());
            QRegularExpressionMatchIterator c = command.globalMatch(body);
            while (c.hasNext())
                entry += c.next().captured(1) + ",";
        }
        out << entry;
    }
    return out;
}

struct EditorCloser {
    ~EditorCloser()
    {
        delete g_pScriptEditor;
        g_pScriptEditor = nullptr;
    }
};

// The main window with a new project of pages PG0000 to PG0003 and two
// number VPs; the script written as a user of another program might have
// it (the file form of the script's files): a map object on holding
// register 0, a Read in the section of page 1, a Write and a Read in that
// of page 2, a Write in that of page 3; the editor opened on it and the
// script exported.
struct ScriptProject {
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    ProjectCloser closer{*frame};
    EditorCloser editorCloser;
    CFileView& tree = *frame->m_wndFileView;
    QuietCompile quiet;
    QString typedId;
    int deleteAnswer = IDYES;
    QStringList asked;

    ScriptProject()
    {
        CDlgTips::s_bShowChangeIdWarning = 1;
        user.onOtherModal = [this](QDialog& d) { return AnswerSetIdDialogs(d, typedId); };
        user.onBox = [this](const fw::DialogRequest& r) {
            if ((r.type & 0xF) != MB_YESNO)
                return 0;
            asked << r.text;
            return deleteAnswer;
        };
    }

    CProjectManager& p() { return openProject(); }
    QString scriptPath() { return p().GetResourceDir() + "Script.xml"; }
    QString modbusPath() { return p().GetResourceDir() + "Modbus.xml"; }
    QStringList scriptSections() { return sectionsOf(textOf(readFile(scriptPath()))); }
    QStringList exportSections() { return sectionsOf(textOf(readFile(modbusPath()))); }
    CDlgScriptEditor& editor() { return *g_pScriptEditor; }
    // The sections the editor holds, as the files list them.
    QStringList heldSections()
    {
        QStringList out;
        for (const _tScriptLgcObj& entry : editor().m_doc.m_usedPages) {
            QString s = QString::number(entry.page) + ":";
            for (const _tScriptLgcObj& o : editor().m_doc.m_logicObjects)
                if (o.page == entry.page)
                    s += CommandText(o.cmd) + ",";
            out << s;
        }
        std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
            return a.section(':', 0, 0).toInt() < b.section(':', 0, 0).toInt();
        });
        return out;
    }

    void make()
    {
        user.newProjectLocation = f.work;
        frame->Router().Route(32791);
        ASSERT_TRUE(p().m_bLoaded);
        for (int i = 0; i < 3; ++i)
            run(kNewPage, tree.Root(NODE_PAGES_ROOT));
        ASSERT_TRUE(nodeStartingWith(tree.Root(NODE_PAGES_ROOT), "PG0003"));
        p().NewVpN16();
        p().NewVpN16();
        const ScriptProjectData vps = ScriptProjectDataOf(p());
        ASSERT_GE(vps.n16.size(), 2);
        const QString vp = VpAddressText(vps.n16[0]);
        const QString read = "<Read condition=\"always\" vpaddr_condition=\"" + vp +
                             "\" value_condition=\"0\" slaveID=\"1\" vplen=\"1\" mbaddr=\"0x40000\" mblen=\"1\" "
                             "label=\"\"/>\n";
        const QString write = "<Write condition=\"always\" vpaddr_condition=\"" + vp +
                              "\" value_condition=\"0\" value_type=\"const\" vpaddr_val=\"3\" vpaddr=\"" + vp +
                              "\" label=\"\" vplen=\"1\"/>\n";
        ASSERT_TRUE(writeFile(scriptPath(),
                              ("<Modbus interval=\"100\" ReadInputMode=\"0\" SlaveID=\"1\" EnRTC=\"0\" cmdintime=\"2\">\n"
                               "<config>\n<relative vpaddr=\"" + vp +
                               "\" vplen=\"1\" slaveID=\"1\" mbaddr=\"0x40000\" mblen=\"1\" label=\"\"/>\n</config>\n"
                               "<global/>\n<Page PageNo=\"1\">\n" + read + "</Page>\n<Page PageNo=\"2\">\n" + write +
                               read + "</Page>\n<Page PageNo=\"3\">\n" + write + "</Page>\n</Modbus>\n")
                                  .toUtf8()));
        frame->Router().Route(kScriptEditorCommand);
        ASSERT_NE(g_pScriptEditor, nullptr);
        ASSERT_EQ(heldSections(), (QStringList{"1:Read,", "2:Write,Read,", "3:Write,"}));
        editor().RunCommand(CDlgScriptEditor::kCmdExport);
        ASSERT_EQ(scriptSections(), (QStringList{"1:Read,", "2:Write,Read,", "3:Write,"}));
        ASSERT_EQ(exportSections(), (QStringList{"1:Read,", "2:Write,Read,", "3:Write,"}));
    }

    void run(UINT command, QTreeWidgetItem* on)
    {
        tree.Tree()->setCurrentItem(on);
        tree.OnCommand(command);
    }
    void setId(const QString& page, int number)
    {
        QTreeWidgetItem* item = nodeStartingWith(tree.Root(NODE_PAGES_ROOT), page);
        ASSERT_TRUE(item) << page.toStdString();
        typedId = QString::number(number);
        run(kSetPageId, item);
        ASSERT_TRUE(nodeStartingWith(tree.Root(NODE_PAGES_ROOT), QStringLiteral("PG%1").arg(number, 4, 10, QChar('0'))));
    }
    // F7; its lines, and the sections of the module's "Modbus.xml".
    QStringList compile(QStringList* lines = nullptr)
    {
        const qsizetype before = CommandsFixture::outputLines(*frame).size();
        frame->Router().Route(33058);
        const QStringList printed = CommandsFixture::outputLines(*frame).mid(before);
        EXPECT_TRUE(printed.contains("> SUCCESS:Compile Done")) << printed.join('\n').toStdString();
        if (lines)
            *lines = printed;
        return sectionsOf(textOf(readFile(p().GetModuleOutputDir() + "Modbus.xml")));
    }
    // The editor closed (it asks nothing: nothing unsaved) and opened again:
    // what it read from "Script.xml", and what it said.
    QStringList reopenEditor()
    {
        editor().close();
        const qsizetype boxes = std::count_if(user.log.begin(), user.log.end(),
                                              [](const QString& s) { return s.startsWith("box:"); });
        frame->Router().Route(kScriptEditorCommand);
        EXPECT_EQ(std::count_if(user.log.begin(), user.log.end(), [](const QString& s) { return s.startsWith("box:"); }),
                  boxes)
            << "read without a word: " << user.log.back().toStdString();
        return heldSections();
    }
};

} // namespace

TEST(ScriptFollowsPages, SetIdMovesThePagesSectionAndDeleteDropsIt)
{
    ScriptProject s;
    ASSERT_NO_FATAL_FAILURE(s.make());

    // Delete of a page whose section holds commands asks first: No keeps
    // both, Yes drops the section.
    QTreeWidgetItem* page2 = nodeStartingWith(s.tree.Root(NODE_PAGES_ROOT), "PG0002");
    ASSERT_TRUE(page2);
    const QString name = page2->text(0);
    s.deleteAnswer = IDNO;
    s.run(kDeletePage, page2);
    ASSERT_EQ(s.asked, QStringList{"The Modbus script has 2 commands for the page " + name +
                                   "; they are deleted with it.\nDelete the page?"});
    ASSERT_TRUE(nodeStartingWith(s.tree.Root(NODE_PAGES_ROOT), "PG0002")) << "No keeps the page";
    EXPECT_EQ(s.scriptSections(), (QStringList{"1:Read,", "2:Write,Read,", "3:Write,"}));
    s.deleteAnswer = IDYES;
    s.run(kDeletePage, nodeStartingWith(s.tree.Root(NODE_PAGES_ROOT), "PG0002"));
    EXPECT_EQ(s.asked.size(), 2);
    EXPECT_FALSE(nodeStartingWith(s.tree.Root(NODE_PAGES_ROOT), "PG0002"));
    EXPECT_EQ(s.scriptSections(), (QStringList{"1:Read,", "3:Write,"}));
    EXPECT_EQ(s.exportSections(), (QStringList{"1:Read,", "3:Write,"}));
    EXPECT_EQ(s.heldSections(), (QStringList{"1:Read,", "3:Write,"}));
    EXPECT_FALSE(s.editor().m_doc.m_bModified) << "the editor's script is what the file holds";

    // The next New Page takes the freed number 2 and has no commands.
    s.run(kNewPage, s.tree.Root(NODE_PAGES_ROOT));
    ASSERT_TRUE(nodeStartingWith(s.tree.Root(NODE_PAGES_ROOT), "PG0002"));
    EXPECT_EQ(s.compile(), (QStringList{"1:Read,", "3:Write,"}));
    EXPECT_EQ(s.reopenEditor(), (QStringList{"1:Read,", "3:Write,"}));
    EXPECT_FALSE(s.editor().m_doc.FindItem(CScriptDocument::kItemPage, 2));

    // A page with a section: the section follows, in both files (in page
    // order), in the open editor, and after F7 in the module's file.
    ASSERT_NO_FATAL_FAILURE(s.setId("PG0001", 7));
    EXPECT_EQ(s.scriptSections(), (QStringList{"3:Write,", "7:Read,"}));
    EXPECT_EQ(s.exportSections(), (QStringList{"3:Write,", "7:Read,"}));
    EXPECT_EQ(s.heldSections(), (QStringList{"3:Write,", "7:Read,"}));
    EXPECT_FALSE(s.editor().m_doc.m_bModified);
    EXPECT_TRUE(s.editor().m_doc.FindItem(CScriptDocument::kItemPage, 7));
    EXPECT_EQ(s.compile(), (QStringList{"3:Write,", "7:Read,"}));
    EXPECT_EQ(s.reopenEditor(), (QStringList{"3:Write,", "7:Read,"}));

    // A page without a section: the sections stay as they are.
    const QByteArray script = readFile(s.scriptPath());
    const QByteArray exported = readFile(s.modbusPath());
    ASSERT_NO_FATAL_FAILURE(s.setId("PG0000", 5));
    EXPECT_EQ(readFile(s.scriptPath()), script);
    EXPECT_EQ(readFile(s.modbusPath()), exported);
    EXPECT_EQ(s.heldSections(), (QStringList{"3:Write,", "7:Read,"}));
    EXPECT_EQ(s.compile(), (QStringList{"3:Write,", "7:Read,"}));

    // Delete of a page without a section asks nothing.
    s.run(kDeletePage, nodeStartingWith(s.tree.Root(NODE_PAGES_ROOT), "PG0005"));
    EXPECT_FALSE(nodeStartingWith(s.tree.Root(NODE_PAGES_ROOT), "PG0005"));
    EXPECT_EQ(s.asked.size(), 2);
    EXPECT_EQ(s.scriptSections(), (QStringList{"3:Write,", "7:Read,"}));
}

// Save without Export leaves the module the script as last exported: F7
// copies it, as it always did, and says so in one line; after Export it
// does not. The files' times are the editor's to order: no wait between
// the steps is needed.
TEST(ScriptFollowsPages, F7AfterASaveWithoutExportSaysTheModuleGetsTheLastExport)
{
    ScriptProject s;
    ASSERT_NO_FATAL_FAILURE(s.make());
    const QString warning = "> WARNING:" + s.p().SavedPath(s.scriptPath()) + " was saved after " +
                            s.p().SavedPath(s.modbusPath()) +
                            " was exported: the module gets the script as last exported (Export in the Script "
                            "Editor brings it up to date)";
    QStringList lines;
    s.compile(&lines);
    EXPECT_FALSE(lines.contains(warning)) << lines.join('\n').toStdString();

    // A command added and saved, not exported.
    CScriptDocument& doc = s.editor().m_doc;
    doc.OnTreeSelChanged(doc.FindItem(CScriptDocument::kItemPage, 1));
    s.editor().RunCommand(CDlgScriptEditor::kCmdAdd);
    s.editor().RunCommand(CDlgScriptEditor::kCmdSave);
    ASSERT_EQ(s.scriptSections(), (QStringList{"1:Read,Read,", "2:Write,Read,", "3:Write,"}));
    EXPECT_EQ(s.compile(&lines), (QStringList{"1:Read,", "2:Write,Read,", "3:Write,"})) << "the export as it was";
    const qsizetype ok = lines.indexOf(QRegularExpression(".*Modbus\\.xml +OK$"));
    ASSERT_GE(ok, 0) << lines.join('\n').toStdString();
    ASSERT_LT(ok + 1, lines.size());
    EXPECT_EQ(lines[ok + 1], warning);
    EXPECT_EQ(lines.count(warning), 1);

    // Exported: the module gets it, and nothing more is said.
    s.editor().RunCommand(CDlgScriptEditor::kCmdExport);
    EXPECT_EQ(s.compile(&lines), (QStringList{"1:Read,Read,", "2:Write,Read,", "3:Write,"}));
    EXPECT_FALSE(lines.contains(warning)) << lines.join('\n').toStdString();
}

} // namespace script_follows_pages_test

// The script document without its window: the tree and its texts, the
// selection and the grid it shows, recognition of items across a language
// switch, and the files of the toolbar (import, save, export).
#include "ScriptEditorTestSupport.h"

#include "ForkKill.h"
#include "ScratchMounts.h"
#include "TestSupport.h"
#include "fw/files/FileGroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace script_document_test {

using scripteditortest::Dialogs;
using scripteditortest::Editor;
using scripteditortest::Language;
using D = CScriptDocument;

TEST(ScriptDocument, ItemTextsOfTheTree)
{
    for (int language : {0, 1}) {
        Language l(language);
        Editor e;
        D& d = e.doc;
        _tScriptMapObj map = scripttest::MapObject(d, 0x080000, 2, 0x40001, 2, 1);
        ASSERT_TRUE(d.AddMapObject(-1, map));
        _tScriptMapObj labelled = scripttest::MapObject(d, 0x080004, 1, 0x00010, 16, 2, "pump");
        ASSERT_TRUE(d.AddMapObject(-1, labelled));
        d.UsePage(3);
        d.UsePage(1);
        _tScriptLgcObj read = scripttest::Read(-1, 0x40001, 2, kConditionGreaterEqual, 0x080010, 5);
        read.label = "fan";
        d.AddLogicObject(-1, read);
        _tScriptLgcObj write = scripttest::Command(kScriptWrite, 3, kValueConst, 3, 0, 0x080020);
        d.AddLogicObject(-1, write);
        _tScriptLgcObj light = scripttest::Command(kScriptBLCtrl, 1, kValueVariable, 0, 0x08000A);
        light.condition = kConditionNotEqual;
        light.vpaddr_condition = 0x080002;
        light.value_condition = -4;
        d.AddLogicObject(-1, light);
        _tScriptLgcObj beep = scripttest::Command(kScriptBeepCtrl, -1, kValueConst, -2, 0);
        d.AddLogicObject(-1, beep);
        d.RebuildTree();

        const QString script = language ? QString::fromUtf8("脚本") : QStringLiteral("Script");
        EXPECT_EQ(d.RootItem()->text(), script + "(Interval=100,SlaveID=1,EnRTC=0,CmdInTime=2)");
        EXPECT_EQ(d.MapBranch()->text(), language ? QString::fromUtf8("地址映射") : QStringLiteral("Address Mapping"));
        EXPECT_EQ(d.LogicBranch()->text(),
                  language ? QString::fromUtf8("逻辑处理") : QStringLiteral("Logical Processing"));
        EXPECT_EQ(e.childTexts(d.MapBranch()),
                  (QStringList{"Relative[0x080000,4x:0x0001],vplen[2],mblen[2],slaveID[1]",
                               "[pump]Relative[0x080004,0x:0x0010],vplen[1],mblen[16],slaveID[2]"}));
        EXPECT_EQ(e.childTexts(d.LogicBranch()), (QStringList{"Global", "Page[1]", "Page[3]"}))
            << "sections by page number";
        EXPECT_EQ(e.childTexts(d.SectionItem(-1)),
                  (QStringList{"[fan]Read,if(@0x080010>=5),mbAddr[4x:0x0001],mblen[2],slaveID[1],vplen[1]",
                               "BeepCtrl,if(always),Const[-2],vplen[1]"}));
        EXPECT_EQ(e.childTexts(d.SectionItem(3)), QStringList{"Write,if(always),vpAddr[0x080020]=Const[3],vplen[1]"});
        EXPECT_EQ(e.childTexts(d.SectionItem(1)),
                  QStringList{"BLCtrl,if(@0x080002!=-4),Variable[0x08000A],vplen[1]"});
        d.m_bModified = 1;
        d.WriteRootText();
        EXPECT_EQ(d.RootItem()->text(), script + "*(Interval=100,SlaveID=1,EnRTC=0,CmdInTime=2)");
    }
}

TEST(ScriptDocument, TheSelectionShowsTheGridOfItsKind)
{
    Editor e;
    D& d = e.doc;
    const uint32_t map = e.addMap(0x080000, 2, 0x40001, 2);
    const uint32_t read = e.addLogic(scripttest::Read(3, 0x40001, 2));

    e.select(D::kItemRoot);
    EXPECT_EQ(d.SelectedKind(), SNK_SETTINGS);
    EXPECT_EQ(e.row(D::kRowInterval)->GetValue(), QVariant(100));
    EXPECT_FALSE(e.row(D::kRowReadMode)->IsVisible());

    e.select(D::kItemMap, int(map));
    EXPECT_EQ(d.SelectedKind(), SNK_MAP_OBJECT);
    EXPECT_EQ(e.row(D::kRowVpAddress)->GetValue(), QVariant("0x080000"));
    EXPECT_EQ(e.row(D::kRowModbusAddress)->GetValue(), QVariant("0x0001"));
    EXPECT_EQ(e.row(D::kRowModbusType)->GetValue(), QVariant("Holding_Reg_4x"));
    EXPECT_FALSE(e.row(D::kRowVpAddress)->HasOption("0x080000")) << "the object's own VP is not offered";
    EXPECT_TRUE(e.row(D::kRowVpAddress)->HasOption("0x080002"));
    EXPECT_FALSE(e.row(D::kRowVpAddress)->HasOption("0x020000")) << "only VPs of its type";

    e.select(D::kItemLogic, int(read));
    EXPECT_EQ(d.SelectedKind(), SNK_LOGIC_OBJECT);
    EXPECT_EQ(e.row(D::kRowPerformRange)->GetValue(), QVariant("Page[3]"));
    EXPECT_EQ(e.row(D::kRowOperationVariable)->GetValue(), QVariant("4x:0x0001"));
    EXPECT_EQ(e.row(D::kRowOperationVariable)->GetOptions(), (QStringList{"4x:0x0001", "4x:0x0002"}));
    EXPECT_FALSE(e.row(D::kRowConditionVariable)->IsEnabled()) << "always compares nothing";
    EXPECT_FALSE(e.row(D::kRowOperationValue)->IsEnabled());

    e.select(D::kItemPage, 3);
    EXPECT_EQ(d.SelectedKind(), SNK_SECTION);
    EXPECT_EQ(e.row(D::kRowOperationPage)->GetValue(), QVariant("3"));

    e.select(D::kItemGlobal, -1);
    EXPECT_EQ(d.SelectedKind(), SNK_SECTION);
    EXPECT_EQ(d.m_grid.GetPropertyCount(), 1) << "the empty grid";

    e.select(D::kItemMapBranch);
    EXPECT_EQ(d.SelectedKind(), SNK_NONE);
    EXPECT_FALSE(d.m_bModified) << "selecting changes nothing";
}

TEST(ScriptDocument, ItemsAreRecognisedAfterALanguageSwitch)
{
    Language english(0);
    Editor e; // built in English
    D& d = e.doc;
    const uint32_t map = e.addMap(0x080000, 1, 0x40000, 1);
    d.UsePage(2);
    d.RebuildTree();
    theApp.m_Multilingual.SetLanguage(1);
    theApp.m_editorState.m_nLanguage = 1;
    EXPECT_EQ(d.MapBranch()->text(), "Address Mapping") << "the tree keeps its texts until the next load";
    e.select(D::kItemMap, int(map));
    EXPECT_EQ(d.SelectedKind(), SNK_MAP_OBJECT);
    EXPECT_EQ(e.row(D::kRowVpLen)->GetName(), QString::fromUtf8("VP长度"));
    e.select(D::kItemPage, 2);
    EXPECT_EQ(d.SelectedKind(), SNK_SECTION);
    d.OnAddObject();
    EXPECT_EQ(d.SectionItem(2)->rowCount(), 1) << "Add on the page section adds to it";
    theApp.m_Multilingual.SetLanguage(0);
    theApp.m_editorState.m_nLanguage = 0;
    d.RelabelGrid();
    EXPECT_EQ(e.row(D::kRowOperationPage)->GetName(), "Operation Page");
}

TEST(ScriptDocument, SaveWritesScriptXmlAndMarksTheProject)
{
    Language english(0);
    Dialogs dialogs;
    Editor e;
    D& d = e.doc;
    e.select(D::kItemMapBranch);
    d.OnAddObject();
    ASSERT_TRUE(d.m_bModified);
    EXPECT_TRUE(d.RootItem()->text().startsWith("Script*"));
    ASSERT_TRUE(d.OnSave());
    EXPECT_FALSE(d.m_bModified);
    EXPECT_EQ(e.projectModified, 1);
    EXPECT_TRUE(d.RootItem()->text().startsWith("Script("));
    const QByteArray saved = testsupport::readFile(d.m_strScriptPath);
    EXPECT_TRUE(scripttest::TextOf(saved).contains("<relative vpaddr=\"0x080000\" vplen=\"1\" slaveID=\"1\" "
                                                   "mbaddr=\"0x40000\" mblen=\"1\" label=\"\"/>"));

    // A save that fails says so and keeps the script modified.
    d.OnAddObject();
    d.m_strScriptPath = e.folder.file("gone/Script.xml");
    EXPECT_FALSE(d.OnSave());
    EXPECT_TRUE(d.m_bModified);
    ASSERT_EQ(dialogs.texts.size(), 1);
    EXPECT_TRUE(dialogs.texts[0].contains("gone/Script.xml"));
}

namespace {

// A map object on page 1 and a Read of its Modbus address: a script with
// something to export.
void addMapAndRead(Editor& e)
{
    e.addMap(0x080000, 1, 0x40000, 1);
    e.doc.UsePage(1);
    e.doc.RebuildTree();
    e.addLogic(scripttest::Read(-1, 0x40000, 1));
}

} // namespace

TEST(ScriptDocument, ExportWaitsForTheCompilesCopyAndSavesFirst)
{
    Dialogs dialogs;
    Editor e;
    D& d = e.doc;
    addMapAndRead(e);
    e.addLogic(scripttest::Read(-1, 0x40100, 1));

    e.exportBusy = 1;
    d.OnExport();
    EXPECT_FALSE(QFile::exists(d.m_strModbusPath)) << "the compile is copying Modbus.xml";
    EXPECT_TRUE(dialogs.texts.isEmpty());

    e.exportBusy = 0;
    d.OnExport();
    EXPECT_EQ(e.exportBusy, 0);
    EXPECT_TRUE(QFile::exists(d.m_strScriptPath)) << "saved first";
    const QString exported = scripttest::TextOf(testsupport::readFile(d.m_strModbusPath));
    EXPECT_TRUE(exported.contains("mbaddr=\"0x40000\""));
    EXPECT_FALSE(exported.contains("0x40100"));
    EXPECT_EQ(dialogs.texts, (QStringList{"Global:mbAddr[4x:0x0100] not exist!", d.m_strModbusPath + "    OK"}));

    // The merge switch reaches the export.
    e.addLogic(scripttest::Read(-1, 0x40000, 1));
    d.OnToggleMergeReads();
    EXPECT_EQ(d.m_bMergeReads, 1);
    dialogs.texts.clear();
    d.OnExport();
    EXPECT_EQ(scripttest::TextOf(testsupport::readFile(d.m_strModbusPath)).count("<Read "), 1);
}

// An export into a folder that takes no new files (this user may not write
// it, a read-only file system) or a full disk: the box says why with the
// system's reason, never that a file is read-only when it is not, and both
// files stay as they were.
TEST(ScriptDocument, AnExportThatCannotBeWrittenSaysWhyAndKeepsBothFiles)
{
    using Kind = testsupport::Unwritable;
    for (const auto& row : testsupport::kUnwritableFolders) {
        SCOPED_TRACE(row.what);
        Language english(0);
        Dialogs dialogs;
        Editor e;
        D& d = e.doc;
        addMapAndRead(e);
        const QString folder = e.folder.path();
        std::unique_ptr<testsupport::ScratchTmpfs> disk;
        std::unique_ptr<testsupport::Unprivileged> rights;
        if (row.kind != Kind::NoWriteBit) {
            disk = std::make_unique<testsupport::ScratchTmpfs>(folder, "64k");
            if (!disk->mounted())
                GTEST_SKIP() << disk->why;
        }
        ASSERT_TRUE(testsupport::writeFile(d.m_strModbusPath, "old export"));
        ASSERT_TRUE(testsupport::writeFile(d.m_strScriptPath, "old script"));
        if (row.kind == Kind::NoWriteBit) {
            for (const QString& file : {d.m_strModbusPath, d.m_strScriptPath})
                QFile::setPermissions(file, QFileDevice::Permissions(0x6666));
            QFile::setPermissions(folder, QFileDevice::Permissions(0x5555));
            rights = std::make_unique<testsupport::Unprivileged>();
            if (!testsupport::Unprivileged::BitsBind())
                GTEST_SKIP() << "permission bits do not bind for this user";
        } else {
            ASSERT_TRUE(row.kind == Kind::FullDisk ? disk->leaveFree(0) : disk->setReadOnly(true));
        }
        d.OnExport();
        rights.reset();
        QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
        ASSERT_FALSE(dialogs.texts.isEmpty());
        const QString box = dialogs.texts.back();
        EXPECT_TRUE(box.startsWith(d.m_strModbusPath + " could not be written:")) << box.toStdString();
        EXPECT_TRUE(box.contains(row.reason)) << box.toStdString();
        EXPECT_EQ(testsupport::readFile(d.m_strModbusPath), QByteArray("old export"));
        EXPECT_EQ(testsupport::readFile(d.m_strScriptPath), QByteArray("old script"));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"Modbus.xml", "Script.xml"}));
    }
}

// A project from a system whose names ignore case holds "SCRIPT.XML" and
// "MODBUS.XML": the editor reads the script there, and its save and export
// write those files, never a second pair beside them.
TEST(ScriptDocument, TheScriptAndItsExportInAnotherCaseAreReadAndWrittenThere)
{
    Dialogs dialogs;
    QByteArray script, exported;
    {
        Editor made;
        addMapAndRead(made);
        made.doc.OnExport();
        script = testsupport::readFile(made.doc.m_strScriptPath);
        exported = testsupport::readFile(made.doc.m_strModbusPath);
        ASSERT_FALSE(script.isEmpty());
        ASSERT_FALSE(exported.isEmpty());
    }
    Editor e;
    D& d = e.doc;
    const QString folder = e.folder.path();
    ASSERT_TRUE(testsupport::writeFile(folder + "SCRIPT.XML", script));
    ASSERT_TRUE(testsupport::writeFile(folder + "MODBUS.XML", "an older export"));
    d.SetResourceFolder(folder);
    EXPECT_EQ(d.m_strScriptPath, folder + "SCRIPT.XML");
    d.LoadScript(d.m_strScriptPath);
    e.addLogic(scripttest::Read(-1, 0x40000, 1));
    dialogs.texts.clear();
    d.OnExport();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"MODBUS.XML", "SCRIPT.XML"}));
    EXPECT_EQ(scripttest::TextOf(testsupport::readFile(folder + "MODBUS.XML")).count("<Read "), 2)
        << "the script read, one Read added";
    EXPECT_NE(testsupport::readFile(folder + "SCRIPT.XML"), script);
}

TEST(ScriptDocument, ImportAsksForUnsavedChangesAndTakesOnlyScripts)
{
    Dialogs dialogs;
    Editor e;
    D& d = e.doc;
    const uint32_t map = e.addMap(0x080000, 1, 0x40000, 1);
    d.m_bModified = 1;
    ASSERT_TRUE(testsupport::writeFile(e.folder.file("tree.xml"), "<Project/>"));
    ASSERT_TRUE(testsupport::writeFile(e.folder.file("other.xml"),
                                       "<Modbus interval=\"900\"><config/><global><Write vpaddr=\"0x080004\"/>"
                                       "</global></Modbus>"));
    const QString own = d.m_strScriptPath;

    dialogs.answer = IDCANCEL;
    dialogs.path = e.folder.file("other.xml");
    d.OnImport();
    EXPECT_EQ(d.m_mapObjects.size(), 1) << "Cancel stops the import";

    dialogs.answer = IDNO;
    dialogs.path = e.folder.file("tree.xml");
    d.OnImport();
    EXPECT_NE(d.FindMapObject(map), nullptr) << "not a script: nothing changes";
    EXPECT_TRUE(dialogs.texts.last().contains("tree.xml"));

    dialogs.path = e.folder.file("other.xml");
    d.OnImport();
    EXPECT_TRUE(d.m_mapObjects.isEmpty());
    EXPECT_EQ(d.m_logicObjects.size(), 1);
    EXPECT_EQ(d.m_config.interval, 900);
    EXPECT_FALSE(d.m_bModified);
    EXPECT_EQ(d.m_strScriptPath, own) << "saving still writes the project's file";
}

TEST(ScriptDocument, AFileWithRefusedObjectsIsReportedInOneBox)
{
    Dialogs dialogs;
    Editor e;
    ASSERT_TRUE(testsupport::writeFile(e.doc.m_strScriptPath,
                                       "<Modbus><config><relative vpaddr=\"0x1\"/></config><global/>"
                                       "<Page PageNo=\"12\"/></Modbus>"));
    e.doc.LoadScript(e.doc.m_strScriptPath);
    EXPECT_EQ(dialogs.texts, QStringList{"<relative vpaddr=\"0x1\" />ERROR:0x1\r\nPage[12] not exist!\r\n"});

    dialogs.texts.clear();
    ASSERT_TRUE(testsupport::writeFile(e.doc.m_strScriptPath, "<Modbus><config>"));
    e.doc.LoadScript(e.doc.m_strScriptPath);
    ASSERT_EQ(dialogs.texts.size(), 1);
    EXPECT_TRUE(dialogs.texts[0].contains("Script.xml")) << dialogs.texts[0].toStdString();
    EXPECT_EQ(testsupport::readFile(e.doc.m_strScriptPath), "<Modbus><config>") << "the file is left as it is";
}

// Export saves the script and writes its export as one group: a kill at
// any instant (every sync and rename, 40 random instants inside) leaves
// both files as they were or both new, never a new script beside the old
// export the module reads.
TEST(ScriptDocument, AKilledExportLeavesScriptAndExportBothOldOrBothNew)
{
    Dialogs dialogs;
    Editor e;
    D& d = e.doc;
    testsupport::KillFolder shm;
    d.SetResourceFolder(shm.path());
    e.addMap(0x080000, 1, 0x40000, 1);
    e.addLogic(scripttest::Read(-1, 0x40000, 1));
    const QByteArray oldScript = "old script";
    const QByteArray oldModbus = "old export";
    const auto prepare = [&] {
        testsupport::writeFile(d.m_strScriptPath, oldScript);
        testsupport::writeFile(d.m_strModbusPath, oldModbus);
    };
    // The new pair is what an export run to its end (in a child, as the
    // killed ones) leaves: a script with its labels, an export of its Read.
    prepare();
    ASSERT_FALSE(testsupport::RunForked([&] { d.OnExport(); }).broken);
    const QByteArray newScript = testsupport::readFile(d.m_strScriptPath);
    const QByteArray newModbus = testsupport::readFile(d.m_strModbusPath);
    ASSERT_TRUE(scripttest::TextOf(newScript).contains("label="));
    ASSERT_TRUE(scripttest::TextOf(newModbus).contains("<Read "));
    ASSERT_FALSE(scripttest::TextOf(newModbus).contains("label="));
    const auto verify = [&](bool* staging) {
        // The next save or export of the editor sweeps the folder first.
        EXPECT_TRUE(fw::SweepAbandonedEntries(shm.path()));
        QStringList transient = QDir(shm.path()).entryList(QDir::Files | QDir::Hidden);
        transient.removeIf([](const QString& n) { return !fw::IsTransientFileName(n); });
        *staging = !transient.isEmpty();
        const QByteArray script = testsupport::readFile(d.m_strScriptPath);
        const QByteArray modbus = testsupport::readFile(d.m_strModbusPath);
        return (script == oldScript && modbus == oldModbus) || (script == newScript && modbus == newModbus);
    };
    const testsupport::KillTally t =
        testsupport::KillEverywhere(prepare, [&] { d.OnExport(); }, verify, 40, 3853);
    testsupport::ExpectEveryKillWhole(t, 6, "script export kills");
}

// A "Script.xml" the editor could not read is not written over by the
// empty script its failed read left: it stays until a script made in the
// editor is saved, and then it is kept beside as its last copy, named in
// the output.
TEST(ScriptDocument, AnUnreadableScriptIsKeptUntilAScriptMadeHereIsSaved)
{
    Language english(0);
    Dialogs dialogs;
    QStringList lines;
    theApp.SetOutputSink([&lines](const QString& line) { lines << line; });
    Editor e;
    D& d = e.doc;
    const QByteArray broken = "<Modbus interval=\"5\"><config><relative";
    testsupport::writeFile(d.m_strScriptPath, broken);
    d.LoadScript(d.m_strScriptPath);
    ASSERT_EQ(dialogs.texts.size(), 1);
    EXPECT_TRUE(dialogs.texts[0].contains("cannot be read")) << dialogs.texts[0].toStdString();

    // Save and Export of the empty script write nothing over it.
    EXPECT_FALSE(d.OnSave());
    d.OnExport();
    EXPECT_EQ(testsupport::readFile(d.m_strScriptPath), broken);
    EXPECT_FALSE(QFile::exists(d.m_strModbusPath));
    ASSERT_EQ(dialogs.texts.size(), 3);
    EXPECT_TRUE(dialogs.texts[1].contains("kept as it is")) << dialogs.texts[1].toStdString();

    // A script made here is saved; the unreadable file is its last copy.
    e.select(D::kItemMapBranch);
    d.OnAddObject();
    ASSERT_TRUE(d.OnSave());
    const QString lastCopy = e.folder.file("Script.unreadable.xml");
    EXPECT_EQ(testsupport::readFile(lastCopy), broken);
    EXPECT_TRUE(scripttest::TextOf(testsupport::readFile(d.m_strScriptPath)).contains("<relative "));
    EXPECT_EQ(lines.filter(lastCopy).size(), 1) << lines.join('|').toStdString();
    // From then on a save is an ordinary one.
    d.OnAddObject();
    ASSERT_TRUE(d.OnSave());
    EXPECT_EQ(testsupport::readFile(lastCopy), broken);
    EXPECT_EQ(lines.filter(lastCopy).size(), 1);
    theApp.SetOutputSink({});
}

// A "Script.xml" found unreadable again, beside the last copy of an
// earlier one, is kept under a name of its own: no copy goes, and the
// output names the file that holds this one.
TEST(ScriptDocument, ASecondUnreadableScriptKeepsTheEarlierCopyToo)
{
    Language english(0);
    Dialogs dialogs;
    QStringList lines;
    theApp.SetOutputSink([&lines](const QString& line) { lines << line; });
    Editor e;
    D& d = e.doc;
    const QByteArray earlier = "<Modbus interval=\"5\"><config><relative";
    const QByteArray later = "<Modbus interval=\"7\"><config";
    const QByteArray latest = "<Modbus><global";
    ASSERT_TRUE(testsupport::writeFile(e.folder.file("Script.unreadable.xml"), earlier));
    ASSERT_TRUE(testsupport::writeFile(e.folder.file("Script.unreadable-3.xml"), "a file of the user's"));
    struct Round {
        QByteArray broken;
        const char* copy;
    };
    for (const Round& r : {Round{later, "Script.unreadable-2.xml"}, Round{latest, "Script.unreadable-4.xml"}}) {
        SCOPED_TRACE(r.copy);
        lines.clear();
        ASSERT_TRUE(testsupport::writeFile(d.m_strScriptPath, r.broken));
        d.LoadScript(d.m_strScriptPath);
        e.select(D::kItemMapBranch);
        d.OnAddObject();
        ASSERT_TRUE(d.OnSave());
        const QString copy = e.folder.file(r.copy);
        EXPECT_EQ(testsupport::readFile(copy), r.broken);
        EXPECT_EQ(lines, QStringList{"WARNING:" + d.m_strScriptPath + " could not be read; its last copy is kept as " +
                                     copy});
    }
    EXPECT_EQ(testsupport::readFile(e.folder.file("Script.unreadable.xml")), earlier);
    EXPECT_EQ(testsupport::readFile(e.folder.file("Script.unreadable-2.xml")), later);
    EXPECT_EQ(testsupport::readFile(e.folder.file("Script.unreadable-3.xml")), "a file of the user's");
    EXPECT_TRUE(scripttest::TextOf(testsupport::readFile(d.m_strScriptPath)).contains("<relative "));
    theApp.SetOutputSink({});
}

// A "Script.xml" written anew after the editor found it unreadable (by
// another editor, say) is kept beside too, and the line does not call it
// unreadable.
TEST(ScriptDocument, AScriptWrittenAnewSinceItWasFoundUnreadableIsKeptAndSaidSo)
{
    Language english(0);
    Dialogs dialogs;
    QStringList lines;
    theApp.SetOutputSink([&lines](const QString& line) { lines << line; });
    Editor e;
    D& d = e.doc;
    ASSERT_TRUE(testsupport::writeFile(d.m_strScriptPath, "<Modbus><config>"));
    d.LoadScript(d.m_strScriptPath);
    const QByteArray anew = "<Modbus interval=\"9\"><config/><global/></Modbus>";
    ASSERT_TRUE(testsupport::writeFile(d.m_strScriptPath, anew));
    ASSERT_TRUE(CScriptModel::IsModbusScriptFile(d.m_strScriptPath));
    e.select(D::kItemMapBranch);
    d.OnAddObject();
    lines.clear();
    ASSERT_TRUE(d.OnSave());
    const QString copy = e.folder.file("Script.unreadable.xml");
    EXPECT_EQ(testsupport::readFile(copy), anew);
    EXPECT_EQ(lines, QStringList{"WARNING:" + d.m_strScriptPath +
                                 " was written anew since the editor found it unreadable; that file is kept as " +
                                 copy});
    theApp.SetOutputSink({});
}

// With every name for its last copy taken, an unreadable "Script.xml" is
// not written over: the save says so, and nothing changes.
TEST(ScriptDocument, AnUnreadableScriptWithNoNameLeftForItsCopyStays)
{
    Language english(0);
    Dialogs dialogs;
    Editor e;
    D& d = e.doc;
    ASSERT_TRUE(testsupport::writeFile(e.folder.file("Script.unreadable.xml"), "copy 1"));
    for (int n = 2; n <= 1000; ++n)
        ASSERT_TRUE(testsupport::writeFile(e.folder.file(QStringLiteral("Script.unreadable-%1.xml").arg(n)), "copy"));
    const QByteArray broken = "<Modbus><config>";
    ASSERT_TRUE(testsupport::writeFile(d.m_strScriptPath, broken));
    d.LoadScript(d.m_strScriptPath);
    e.select(D::kItemMapBranch);
    d.OnAddObject();
    dialogs.texts.clear();
    EXPECT_FALSE(d.OnSave());
    ASSERT_EQ(dialogs.texts.size(), 1);
    EXPECT_TRUE(dialogs.texts[0].contains("every name for its last copy beside it is taken"))
        << dialogs.texts[0].toStdString();
    EXPECT_EQ(testsupport::readFile(d.m_strScriptPath), broken);
    EXPECT_EQ(testsupport::readFile(e.folder.file("Script.unreadable.xml")), "copy 1");
    EXPECT_FALSE(QFileInfo::exists(e.folder.file("Script.unreadable-1001.xml")));
}

// "<Modbus/>" has no global section: the read says so in its report.
TEST(ScriptDocument, AScriptWithoutItsGlobalSectionSaysWhy)
{
    Language english(0);
    Dialogs dialogs;
    Editor e;
    testsupport::writeFile(e.doc.m_strScriptPath, "<Modbus/>");
    e.doc.LoadScript(e.doc.m_strScriptPath);
    ASSERT_EQ(dialogs.texts.size(), 1);
    EXPECT_TRUE(dialogs.texts[0].contains("no <global> element")) << dialogs.texts[0].toStdString();
}

// The project's page renumbered or deleted while the editor holds an edited
// script: the sections follow in the script, in the tree and in the undo
// steps, and the script stays modified; an undo never brings back a page
// that is gone.
TEST(ScriptDocument, PagesRenumberedOrDeletedReachTheHeldScriptAndItsUndoSteps)
{
    Dialogs dialogs;
    Editor e;
    D& d = e.doc;
    e.addMap(0x080000, 1, 0x40000, 4);
    e.addLogic(scripttest::Read(1, 0x40000, 1));
    e.addLogic(scripttest::Read(2, 0x40001, 1));
    const auto pagesOf = [&d](const QList<_tScriptLgcObj>& list) {
        QList<int> pages;
        for (const _tScriptLgcObj& o : list)
            pages << o.page;
        std::sort(pages.begin(), pages.end());
        return pages;
    };
    // An edit: a second object in section 1.
    e.select(D::kItemPage, 1);
    d.OnAddObject();
    ASSERT_TRUE(d.m_bModified);
    ASSERT_EQ(pagesOf(d.m_logicObjects), (QList<int>{1, 1, 2}));
    EXPECT_EQ(d.CommandsOfPage(1), 2);
    EXPECT_EQ(d.CommandsOfPage(3), 0);

    d.PageRenumbered(1, 7);
    EXPECT_EQ(pagesOf(d.m_logicObjects), (QList<int>{2, 7, 7}));
    EXPECT_EQ(pagesOf(d.m_usedPages), (QList<int>{2, 7}));
    EXPECT_EQ(pagesOf(d.m_allPages), (QList<int>{0, 2, 3, 4, 5, 7}));
    EXPECT_TRUE(d.PageExists(7));
    EXPECT_FALSE(d.PageExists(1));
    EXPECT_TRUE(d.FindItem(D::kItemPage, 7));
    EXPECT_FALSE(d.FindItem(D::kItemPage, 1));
    EXPECT_EQ(e.childTexts(d.LogicBranch()), (QStringList{"Global", "Page[2]", "Page[7]"}));
    EXPECT_TRUE(d.m_bModified) << "the edit is still to be saved";

    d.PagesDeleted({2});
    EXPECT_EQ(pagesOf(d.m_logicObjects), (QList<int>{7, 7}));
    EXPECT_EQ(pagesOf(d.m_usedPages), (QList<int>{7}));
    EXPECT_FALSE(d.PageExists(2));
    EXPECT_FALSE(d.FindItem(D::kItemPage, 2));

    // The edit undone: the section is 7's, and page 2 stays gone.
    ASSERT_TRUE(d.CanUndo());
    d.Undo();
    EXPECT_EQ(pagesOf(d.m_logicObjects), (QList<int>{7}));
    EXPECT_EQ(pagesOf(d.m_usedPages), (QList<int>{7}));
    EXPECT_FALSE(d.PageExists(1));
    EXPECT_FALSE(d.PageExists(2));
    d.Redo();
    EXPECT_EQ(pagesOf(d.m_logicObjects), (QList<int>{7, 7}));
    EXPECT_TRUE(dialogs.texts.isEmpty()) << dialogs.texts.join('\n').toStdString();
}

} // namespace script_document_test

// The project file: what a file of each version stamp holds and which
// stamps are refused, read from files built from the format tables; and
// what this program writes.
#include "app/core/CCorvaneApp.h"
#include "fw/archive/CArchive.h"
#include "project/CProjectManager.h"

#include "ProjectFileFixture.h"
#include "ProjectFolderSupport.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"

#include <QDir>

#include <functional>

#include <gtest/gtest.h>

namespace project_file_test {

using testsupport::TempFolder;

namespace {

struct StampCase {
    uint32_t stamp;
    int width, height;
    int rotation;        // expected; the fixture stores 90 where the stamp keeps it
    int libraries;       // icon libraries read
    int globalPages;     // global pages read
    int iconFormat;      // of the library's icon
    const char* refusal; // the message, or null when the file is read
};

// At each boundary of the layout table.
const StampCase kStampCases[] = {
    {299, 800, 480, 0, 0, 0, 0, nullptr},       // no packed settings, no 16-bit VPs
    {339, 272, 480, 90, 0, 0, 0, nullptr},      // derived from the screen's shape
    {400, 800, 480, 0, 0, 0, 0, nullptr},
    {465, 800, 480, 0, 0, 0, 0, nullptr},
    {2017000, 800, 480, 0, 0, 0, 0, nullptr},
    {2017168, 800, 480, 0, 0, 0, 0, nullptr},
    {2017169, 800, 480, 0, 1, 0, 2, nullptr},   // icon libraries begin; no format yet
    {2017178, 272, 480, 90, 1, 0, 2, nullptr},
    {2017179, 800, 480, 90, 1, 0, 2, nullptr},  // rotation stored
    {2017184, 800, 480, 90, 1, 0, 2, nullptr},
    {2018000, 800, 480, 0, 1, 0, 2, nullptr},
    {2018001, 800, 480, 0, 0, 0, 0, nullptr},   // no icon libraries again
    {2018903, 800, 480, 0, 0, 0, 0, nullptr},
    {2018904, 800, 480, 0, 0, 1, 0, nullptr},   // global pages begin
    {2018929, 800, 480, 0, 0, 1, 0, nullptr},
    {2018930, 800, 480, 90, 0, 1, 0, nullptr},  // rotation stored
    {2018935, 800, 480, 90, 0, 1, 0, nullptr},
    {2018936, 800, 480, 90, 1, 1, 1, nullptr},  // icon libraries with their format
    {2018941, 800, 480, 90, 1, 1, 1, nullptr},
    {340, 800, 480, 0, 0, 0, 0, "Please use QUOREL KXM Graphics Editor V V3.40 or later to open this project"},
    {399, 800, 480, 0, 0, 0, 0, "Please use QUOREL KXM Graphics Editor V V3.99 or later to open this project"},
    {466, 800, 480, 0, 0, 0, 0, "Please use QUOREL KXM Graphics Editor V V4.66 or later to open this project"},
    {2017185, 800, 480, 0, 0, 0, 0, "Please use Other Editor V1.85 or later to open this project"},
    {2018942, 800, 480, 0, 0, 0, 0, "Please use Other Editor V9.42 or later to open this project"},
    // Not stored from this stamp: the program's own name.
    {2019000, 800, 480, 0, 0, 0, 0, "Please use Quorel Velquin V0.0 or later to open this project"},
};

void PrintTo(const StampCase& c, std::ostream* os) { *os << "stamp " << c.stamp; }

class ProjectFileTest : public testing::TestWithParam<StampCase> {
protected:
    void SetUp() override
    {
        theApp.m_editorState.m_nLanguage = 0;
        theApp.m_Multilingual.SetLanguage(0);
        p.m_strLocation = tmp.path();
        p.m_strWorkFolderName = QStringLiteral("Demo_0.tmp");
        p.GetResourceDir();
    }
    TempFolder tmp;
    DialogRecorder dialogs;
    CProjectManager p;
};

} // namespace

TEST_P(ProjectFileTest, ReadsWhatTheStampHolds)
{
    const StampCase& c = GetParam();
    fixture::ProjectFileContent content;
    content.stamp = c.stamp;
    content.width = c.width;
    content.height = c.height;
    CArchive ar(fixture::ProjectFile(content), 0);
    p.Serialize(ar);

    EXPECT_EQ(p.m_strProjectName, QStringLiteral("Demo"));
    EXPECT_EQ(p.m_strSysPassword, QStringLiteral("pw"));
    EXPECT_EQ(p.m_config.m_nProjectVersion, c.stamp);
    if (c.refusal) {
        EXPECT_EQ(p.m_bFileAccepted, 0);
        EXPECT_EQ(p.m_bLoaded, 0);
        EXPECT_EQ(dialogs.texts, QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_TRUE(p.GetPageList().isEmpty()) << "nothing after the product name is read";
        return;
    }
    ASSERT_TRUE(ar.IsOk()) << ar.ErrorString().toStdString();
    EXPECT_TRUE(ar.AtEnd()) << ar.BytesLeft() << " bytes left";
    EXPECT_EQ(p.m_bFileAccepted, 1);
    EXPECT_TRUE(dialogs.texts.isEmpty());
    EXPECT_EQ(p.m_nRotation, c.rotation);
    EXPECT_EQ(p.m_nScreenWidth, c.width);
    EXPECT_EQ(p.GetVpN32List().size(), 1);
    ASSERT_EQ(p.GetPageList().size(), 1);
    EXPECT_EQ(p.GetPageList()[0]->GetFileName(), QStringLiteral("PG0000"));
    ASSERT_EQ(p.GetAnimationList().size(), 1);
    EXPECT_EQ(p.GetAnimationList()[0]->m_frames, QStringList{"F0.bmp"});
    EXPECT_EQ(p.GetGlobalPageList().size(), c.globalPages);
    ASSERT_EQ(p.GetIconLibraryList().size(), c.libraries);
    if (c.libraries) {
        ClibIconPackage* library = p.GetIconLibraryList()[0];
        ASSERT_EQ(library->GetIcons().size(), 1);
        EXPECT_EQ(library->GetIcons()[0]->m_nFormat, c.iconFormat);
        // The icon points at this project's own folder.
        EXPECT_EQ(library->GetIcons()[0]->m_strPath, p.GetIconLibraryDir() + QStringLiteral("ICO001/LDI0000.bmp"));
    }
    // The keyboards follow the screen after every load.
    EXPECT_EQ(p.m_keyboards[kKeyboardNumber].bValid, 1);
}

INSTANTIATE_TEST_SUITE_P(Stamps, ProjectFileTest, testing::ValuesIn(kStampCases),
                         [](const testing::TestParamInfo<StampCase>& info) {
                             return "V" + std::to_string(info.param.stamp);
                         });

// The product name comes from the file: markers in it are shown as they
// stand, and the version still goes where the message puts it.
TEST(ProjectFile, ARefusalShowsTheProductNameAsItStands)
{
    TempFolder tmp;
    DialogRecorder dialogs;
    theApp.m_Multilingual.SetLanguage(0);
    CProjectManager p;
    p.m_strLocation = tmp.path();
    p.m_strWorkFolderName = QStringLiteral("Demo_0.tmp");
    fixture::ProjectFileContent content;
    content.stamp = 2018942;
    content.productName = QStringLiteral("Editor %d%s");
    CArchive ar(fixture::ProjectFile(content), 0);
    p.Serialize(ar);
    EXPECT_EQ(p.m_bFileAccepted, 0);
    EXPECT_EQ(dialogs.texts, QStringList{"Please use Editor %d%s V9.42 or later to open this project"});
}

// A project read from an older file is written with the program's stamp and
// every item of the layout: the bytes of a file of 2018941 with the same
// content.
TEST(ProjectFile, StoresEveryItemWithTheCurrentStamp)
{
    TempFolder tmp;
    DialogRecorder dialogs;
    CProjectManager p;
    p.m_strLocation = tmp.path();
    p.m_strWorkFolderName = QStringLiteral("Demo_0.tmp");
    fixture::ProjectFileContent old;
    old.stamp = 2017169;
    CArchive in(fixture::ProjectFile(old), 0);
    p.Serialize(in);
    ASSERT_EQ(p.m_bFileAccepted, 1);

    CArchive out;
    p.Serialize(out);
    fixture::ProjectFileContent current;
    current.stamp = 2018941;
    current.rotation = 0;
    current.productName = theApp.m_strProductName;
    current.libraryIconPath = p.GetIconLibraryDir() + QStringLiteral("ICO001/LDI0000.bmp");
    current.iconFormat = 2;
    current.globalPage = false;
    EXPECT_EQ(out.Data().toHex(' '), fixture::ProjectFile(current).toHex(' '));
    EXPECT_EQ(p.m_config.m_nProjectVersion, 2018941u);
}

// A file that ends early is no crash: it is refused with what was wrong,
// wherever it ends.
TEST(ProjectFile, TruncatedFilesAreRefused)
{
    TempFolder tmp;
    DialogRecorder dialogs;
    const QByteArray whole = fixture::ProjectFile({});
    CProjectManager p;
    p.m_strLocation = tmp.path();
    p.m_strWorkFolderName = QStringLiteral("Demo_0.tmp");
    for (qsizetype length = 0; length < whole.size(); ++length) {
        CArchive ar(whole.left(length), 0);
        p.Serialize(ar);
        ASSERT_EQ(p.m_bFileAccepted, 0) << "at length " << length;
        EXPECT_FALSE(p.m_strLoadError.isEmpty()) << "at length " << length;
    }
    EXPECT_TRUE(dialogs.texts.isEmpty()) << "the caller shows the damage";
}

// A byte set to 0xFF anywhere (the largest counts and lengths, class tags)
// is read without a crash and without an allocation beyond the file.
TEST(ProjectFile, ChangedBytesAreReadSafely)
{
    TempFolder tmp;
    DialogRecorder dialogs;
    const QByteArray whole = fixture::ProjectFile({});
    CProjectManager p;
    p.m_strLocation = tmp.path();
    p.m_strWorkFolderName = QStringLiteral("Demo_0.tmp");
    int refused = 0;
    for (qsizetype at = 0; at < whole.size(); ++at) {
        QByteArray changed = whole;
        changed[at] = char(0xFF);
        CArchive ar(changed, 0);
        p.Serialize(ar);
        if (!p.m_bFileAccepted)
            ++refused;
    }
    EXPECT_GT(refused, whole.size() / 4);
}

TEST(ProjectFile, ResetEmptiesTheTablesAndKeepsTheRotation)
{
    TempFolder tmp;
    DialogRecorder dialogs;
    CProjectManager p;
    p.m_strLocation = tmp.path();
    p.m_strWorkFolderName = QStringLiteral("Demo_0.tmp");
    CArchive ar(fixture::ProjectFile({}), 0);
    p.Serialize(ar);
    ASSERT_EQ(p.m_nRotation, 90);
    p.g_VpDisplayMode = kVpDisplayArea;
    p.g_ElementFilterKind = 105;
    p.m_bCompileBusy = 1;
    p.Reset();
    EXPECT_EQ(p.m_nRotation, 90);
    EXPECT_EQ(p.m_nScreenWidth, 0);
    EXPECT_TRUE(p.m_strProjectName.isEmpty());
    EXPECT_TRUE(p.m_strSysPassword.isEmpty());
    EXPECT_TRUE(p.GetPageList().isEmpty());
    EXPECT_TRUE(p.GetGlobalPageList().isEmpty());
    EXPECT_TRUE(p.GetAnimationList().isEmpty());
    EXPECT_TRUE(p.GetIconLibraryList().isEmpty());
    EXPECT_TRUE(p.GetVpN32List().isEmpty());
    EXPECT_EQ(p.m_config.m_nProjectVersion, 0u);
    EXPECT_EQ(p.g_VpDisplayMode, kVpDisplayArea);
    EXPECT_EQ(p.g_ElementFilterKind, 105);
    EXPECT_EQ(p.m_bCompileBusy, 1);
    EXPECT_EQ(p.m_keyboards[kKeyboardNumber].bValid, 1) << "the keyboard records stay";
}

// Whatever a load takes from a project and its sound list (an empty or odd
// stored name in any table), the store writes so that the next load takes
// it too and stores the same bytes; what no store could write back as it
// was read is refused at the load, with a line that names it.
TEST(ProjectFile, WhatALoadTakesTheNextLoadTakesToo)
{
    theApp.m_editorState.m_nLanguage = 0;
    theApp.m_Multilingual.SetLanguage(0);
    using Content = fixture::ProjectFileContent;
    const struct {
        const char* what;
        std::function<void(Content&)> change;
        QStringList soundFiles; // the sound list's entries' file names
        const char* refusal;    // a part of the refusal, or null
    } cases[] = {
        {"a library icon of an empty path", [](Content& c) { c.libraryIconPath = ""; }, {},
         "The library icon 0 names no file of its library: its stored path \"\" does not end in a file name of 11 characters"},
        {"a library icon of a short name", [](Content& c) { c.libraryIconPath = "a.bmp"; }, {},
         "its stored path \"a.bmp\" does not end"},
        {"a library icon of ten characters", [](Content& c) { c.libraryIconPath = "LDI000.bmp"; }, {},
         "its stored path \"LDI000.bmp\" does not end"},
        {"a library icon of its file name alone", [](Content& c) { c.libraryIconPath = "LDI0000.bmp"; }, {}, nullptr},
        {"a library icon of a Chinese name", [](Content& c) { c.libraryIconPath = "/x/图标00000.png"; }, {}, nullptr},
        {"a library icon whose name ends in its folder", [](Content& c) { c.libraryIconPath = "C:\\P\\ICO001\\"; }, {},
         "lies outside its folder"},
        {"a page picture of no file name", [](Content& c) { c.pictureFileNames = {""}; }, {}, nullptr},
        {"page pictures of odd names", [](Content& c) { c.pictureFileNames = {" ", "..a", "图片 1.bmp", "a"}; }, {},
         nullptr},
        {"an icon of no file name", [](Content& c) { c.iconFileNames = {""}; }, {}, nullptr},
        {"icons of odd names", [](Content& c) { c.iconFileNames = {"DI0000", " x .bmp", "."}; }, {},
         "The entry 2 (DI0002)"},
        {"an animation of no name", [](Content& c) { c.animationName = ""; }, {}, nullptr},
        {"an animation frame of no name", [](Content& c) { c.animationFrame = ""; }, {}, nullptr},
        {"an animation and its frame of odd names",
         [](Content& c) {
             c.animationName = " 动画 ";
             c.animationFrame = "..";
         },
         {}, "lies outside its folder"},
        {"a sound of no file name", [](Content&) {}, {""}, nullptr},
        {"sounds of odd names", [](Content&) {}, {" ", "a", "声音 1"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        DialogRecorder dialogs;
        CProjectManager p;
        p.m_strLocation = tmp.path();
        p.m_strWorkFolderName = QStringLiteral("Demo_0.tmp");
        Content content;
        c.change(content);
        if (!c.soundFiles.isEmpty()) {
            fixture::ArchiveBytes sounds;
            sounds.u32(1).sequenceFactory(uint32_t(c.soundFiles.size())).count(uint16_t(c.soundFiles.size()));
            for (int i = 0; i < c.soundFiles.size(); ++i)
                sounds.unit(2018941, i, QString("WAV%1").arg(i, 3, 10, QLatin1Char('0')), c.soundFiles[i]);
            ASSERT_TRUE(QDir().mkpath(p.GetWaveDir()));
            ASSERT_TRUE(testsupport::writeFile(p.GetWaveDir() + "waves.data", sounds.bytes()));
        }
        CArchive in(fixture::ProjectFile(content), 0);
        p.Serialize(in);
        if (c.refusal) {
            EXPECT_EQ(p.m_bFileAccepted, 0);
            EXPECT_TRUE(p.m_strLoadError.contains(QString::fromUtf8(c.refusal))) << p.m_strLoadError.toStdString();
            continue;
        }
        ASSERT_EQ(p.m_bFileAccepted, 1) << p.m_strLoadError.toStdString();
        const QByteArray sounds = testsupport::readFile(p.GetWaveDir() + "waves.data");
        CArchive out;
        p.Serialize(out);
        ASSERT_EQ(p.m_bFileAccepted, 1) << p.m_strStoreError.toStdString();
        if (!c.soundFiles.isEmpty())
            EXPECT_EQ(testsupport::readFile(p.GetWaveDir() + "waves.data"), sounds) << "the sound list as it was read";

        CProjectManager again;
        again.m_strLocation = tmp.path();
        again.m_strWorkFolderName = QStringLiteral("Demo_0.tmp");
        CArchive back(out.Data(), 0);
        again.Serialize(back);
        ASSERT_EQ(again.m_bFileAccepted, 1) << again.m_strLoadError.toStdString();
        EXPECT_TRUE(back.AtEnd());
        CArchive outAgain;
        again.Serialize(outAgain);
        EXPECT_EQ(outAgain.Data().toHex(' '), out.Data().toHex(' '));
        if (!c.soundFiles.isEmpty()) {
            EXPECT_EQ(testsupport::readFile(p.GetWaveDir() + "waves.data"), sounds);
            EXPECT_EQ(again.m_waveInfo.GetList().size(), c.soundFiles.size());
        }
        // The library icon keeps the file name it was read with.
        ASSERT_EQ(again.GetIconLibraryList().size(), 1);
        ASSERT_EQ(again.GetIconLibraryList()[0]->GetIcons().size(), 1);
        EXPECT_EQ(again.GetIconLibraryList()[0]->GetIcons()[0]->m_strPath.right(11), content.libraryIconPath.right(11));
    }
}

// The index files of the user files and the Lua scripts: an entry of an
// empty or odd name that a load keeps is saved so that the next load keeps
// it as it was.
TEST(ProjectFile, UserFileAndScriptIndexesTakeBackWhatTheyStored)
{
    const QStringList names = {"", " ", "a", "图 1.lua", QString(127, u'n')};
    for (const bool scripts : {false, true}) {
        SCOPED_TRACE(scripts ? "Lua scripts" : "user files");
        TempFolder tmp;
        OutputRecorder output;
        CProjectManager p;
        p.m_strLocation = tmp.path();
        p.m_strWorkFolderName = QStringLiteral("Demo_0.tmp");
        const QString folder = p.GetUserBinDir();
        ASSERT_TRUE(QDir().mkpath(folder));
        // Count, two unused bytes, the total, then per record the offset and
        // 128 UTF-16LE units.
        fixture::ArchiveBytes index;
        index.u16(uint16_t(names.size())).u16(0).u32(uint32_t(names.size()));
        for (int i = 0; i < names.size(); ++i) {
            index.u32(uint32_t(i));
            for (int u = 0; u < 128; ++u)
                index.u16(u < names[i].size() ? names[i].at(u).unicode() : 0);
            // The scripts keep only the entries whose file is there.
            if (!names[i].isEmpty())
                ASSERT_TRUE(testsupport::writeFile(folder + names[i], "x"));
        }
        const QString file = folder + (scripts ? "luaScript.qxb" : "Usrbin.qxb");
        ASSERT_TRUE(testsupport::writeFile(file, index.bytes()));
        CUsrBinTable& table = scripts ? p.m_luaScriptTable : p.m_usrBinTable;
        scripts ? table.LoadLuaIndex() : table.LoadUsrBinIndex();
        ASSERT_EQ(table.GetList().size(), scripts ? names.size() - 1 : names.size());
        ASSERT_TRUE(scripts ? table.SaveLuaIndex() : table.SaveUsrBinIndex());
        const QByteArray saved = testsupport::readFile(file);
        scripts ? table.LoadLuaIndex() : table.LoadUsrBinIndex();
        ASSERT_EQ(table.GetList().size(), scripts ? names.size() - 1 : names.size());
        for (qsizetype i = 0; i < table.GetList().size(); ++i)
            EXPECT_EQ(table.GetList()[i].strName, names[i + (scripts ? 1 : 0)]);
        ASSERT_TRUE(scripts ? table.SaveLuaIndex() : table.SaveUsrBinIndex());
        EXPECT_EQ(testsupport::readFile(file), saved);
        if (!scripts)
            EXPECT_EQ(saved, index.bytes()) << "every record as it was read";
    }
}

} // namespace project_file_test

// A project with something in every table, saved, closed, opened again and
// saved again, leaves the saved folder exactly as the first save made it.
#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "page/ElementType.h"
#include "project/CProjectFileSync.h"
#include "project/CProjectManager.h"

#include "ProjectFolderSupport.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace project_round_trip_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Builds an index file with one record: the count 1, the total, four zero bytes and a name field
// of 256 bytes, 268 bytes in all. The total passed in is the size of the file named, 4 for "data"
// and 9 for the Lua line with its line end.
QByteArray indexOf(const QString& name, uint32_t total)
{
    QByteArray b = QByteArray::fromHex("0100 0000");
    b += QByteArray(reinterpret_cast<const char*>(&total), 4);
    b += QByteArray(4, '\0');
    QByteArray field(256, '\0');
    // Names are stored as 16-bit characters, low byte first. The high bytes stay zero, so
    // "data.bin" fills the even positions 0 to 14. This holds for Latin-1 names, and a name must
    // fit the 128 characters of the field.
    for (int i = 0; i < name.size(); ++i)
        field[2 * i] = name[i].toLatin1();
    return b + field;
}

class RoundTripTest : public testing::Test {
protected:
    void SetUp() override { theApp.m_editorState.m_nLanguage = 0; }
    void TearDown() override
    {
        p.DeleteWorkingCopy();
        p.Reset();
    }
    // Takes a full path, and returns it so that the call can stand as an argument where the
    // picture is added to a table.
    QString picture(const QString& path, int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 90));
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }
    void page(const QString& folder, const QString& name)
    {
        CWorkArea area;
        area.ResetPage();
        area.m_strPageName = name;
        // One element with a target gives the page file something beyond an empty page to carry
        // through the round trip.
        auto* key = new CPageElement;
        key->m_elementType = kTypeTouchKey;
        key->m_strTarget = "PG0001";
        area.m_elementTable.GetElementList().append(key);
        ASSERT_TRUE(StorePageFile(folder + name.left(6), p.m_config.m_nProjectVersion, area));
    }
    // What the Save command does with the project object and the
    // synchroniser.
    void save()
    {
        // The project file and the two indexes are written before the synchroniser runs, as it can
        // carry over only what is already on disk. The backup precedes the synchronisation so that
        // it holds the saved folder as it was. A failed assertion leaves this helper but not the
        // test that called it.
        ASSERT_TRUE(p.SaveProjectFile());
        ASSERT_TRUE(p.m_usrBinTable.SaveUsrBinIndex());
        ASSERT_TRUE(p.m_luaScriptTable.SaveLuaIndex());
        ASSERT_TRUE(sync.BackupSavedFolder());
        ASSERT_TRUE(sync.SyncResourceTree(0));
    }

    TempFolder tmp;
    DialogRecorder dialogs;
    OutputRecorder output;
    CProjectManager& p = theApp.m_projectManager;
    // Members are initialised in the order they are declared, so this one has to stay below the
    // reference it takes the address of.
    CProjectFileSync sync{&p};
};

} // namespace

TEST_F(RoundTripTest, SavedOpenedAndSavedAgainGivesTheSameBytes)
{
    ASSERT_TRUE(MakeNewProject(p, tmp.path(), "Demo"));
    // As a loaded project has them, so that "Config.ini" reads back alike.
    p.m_nGuiKeyboard = 0;
    p.m_nGuiFont = 0;
    p.m_strSysPassword = "1234";
    p.m_config.m_strDeviceModel = "LM800x480-12";
    p.m_config.m_strStartPage = "PG0001.KXM";
    p.m_config.m_nBuzzerLevel = 20;

    ASSERT_GE(p.NewVpN16(), 0);
    ASSERT_GE(p.NewVpN32(), 0);
    ASSERT_GE(p.NewVpN64(), 0);
    ASSERT_GE(p.NewVpString(), 0);
    ASSERT_GE(p.NewVpArray(16), 0);
    ASSERT_GE(p.NewVpBitmap(100, 10), 0);
    ASSERT_EQ(p.NewPage(), 0);
    ASSERT_EQ(p.NewPage(), 1);
    ASSERT_EQ(p.NewGlobalPage(), 0);
    page(p.GetPagesDir(), "PG0000");
    page(p.GetPagesDir(), "PG0001");
    page(p.GetGlobalPagesDir(), "GPG000(0,1)");
    ASSERT_GE(p.AddBkgImage(picture(tmp.path() + "sky.bmp", 800, 480)), 0);
    ASSERT_GE(p.AddIcon(picture(tmp.path() + "arrow.bmp", 16, 16)), 0);
    ASSERT_EQ(p.NewAnimation(), 0);
    CAniPackage* animation = p.FindAnimation("ANI000");
    animation->m_nWidth = animation->m_nHeight = 8;
    // The package records just the name of the frame; the next line writes the picture into the
    // animation's own folder.
    animation->AddFrame("F0.bmp");
    picture(p.GetAnimationsDir() + "ANI000/F0.bmp", 8, 8);
    ASSERT_EQ(p.NewIconLibrary(), 1);
    ClibIconPackage* library = p.FindIconLibrary("ICO001");
    library->AddIcon(0, 8, 8, picture(p.GetIconLibraryDir() + "ICO001/LDI0000.bmp", 8, 8));
    // The icon was added under a number given by hand, so the number is entered among the used
    // ones here as well.
    library->GetUsedIds().Insert(0);
    // The table entry and the file are made separately, and the file name has to repeat the number
    // and name of the entry: 0 and "beep" give "WAV000-beep.WAV".
    ASSERT_EQ(p.m_waveInfo.AddWave("beep"), 0);
    ASSERT_TRUE(writeFile(p.GetWaveDir() + "WAV000-beep.WAV", "RIFF...."));
    ASSERT_TRUE(writeFile(p.GetUserBinDir() + "Usrbin.qxb", indexOf("data.bin", 4)));
    ASSERT_TRUE(writeFile(p.GetUserBinDir() + "data.bin", "data"));
    ASSERT_TRUE(writeFile(p.GetUserBinDir() + "luaScript.qxb", indexOf("main.lua", 9)));
    ASSERT_TRUE(writeFile(p.GetUserBinDir() + "main.lua", "print(1)\n"));
    // The index files were written by hand, so the tables learn of their entries only by loading
    // them.
    p.m_usrBinTable.LoadUsrBinIndex();
    p.m_luaScriptTable.LoadLuaIndex();

    save();
    const QString saved = tmp.path() + "Demo";
    const QByteArray firstFile = readFile(saved + "/Demo.vz9");
    const QStringList first = ChecksumListing(saved);
    // Makes sure the wave data really is in the listing, since two listings that both lack it
    // would compare equal. The expression has to match a whole entry, hence its open end for the
    // checksum.
    ASSERT_GE(first.indexOf(QRegularExpression("Resource/Wave/waves.data .*")), 0) << first.join("\n").toStdString();

    // Close and open again, as the Close and Open commands do.
    p.DeleteWorkingCopy();
    p.Reset();
    // With the working copy gone, the project opened next can only come from the saved folder.
    ASSERT_FALSE(QFileInfo::exists(tmp.path() + "Demo_0.tmp"));
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    p.UpgradeProject();
    // The two user file tables are loaded by calls of their own, after the project has been opened
    // and upgraded.
    p.m_usrBinTable.LoadUsrBinIndex();
    p.m_luaScriptTable.LoadLuaIndex();
    EXPECT_EQ(p.m_strSysPassword, QStringLiteral("1234"));
    // One entry was made in each table, two for pages. A table lost on saving or loading would
    // show here before the bytes are compared.
    EXPECT_EQ(p.GetVpN16List().size(), 1);
    EXPECT_EQ(p.GetVpArrayList().size(), 1);
    EXPECT_EQ(p.GetVpBitmapList().size(), 1);
    EXPECT_EQ(p.GetPageList().size(), 2);
    EXPECT_EQ(p.GetGlobalPageList().size(), 1);
    EXPECT_EQ(p.GetBkgImageList().size(), 1);
    EXPECT_EQ(p.GetIconList().size(), 1);
    EXPECT_EQ(p.GetAnimationList().size(), 1);
    EXPECT_EQ(p.GetIconLibraryList().size(), 1);
    EXPECT_EQ(p.m_waveInfo.GetList().size(), 1);
    EXPECT_EQ(p.m_usrBinTable.GetList().size(), 1);
    EXPECT_EQ(p.m_luaScriptTable.GetList().size(), 1);
    EXPECT_EQ(p.m_config.m_strDeviceModel, QStringLiteral("LM800x480-12"));

    save();
    // The project file that the second save wrote into the working copy is compared with the one
    // the first save left in the saved folder. As hex, a difference can be read in the failure
    // message.
    EXPECT_EQ(readFile(tmp.path() + "Demo_0.tmp/Demo.vz9").toHex(' '), firstFile.toHex(' '));
    EXPECT_EQ(ChecksumListing(saved), first) << "not a file written again";
    EXPECT_TRUE(dialogs.texts.isEmpty());
}

} // namespace project_round_trip_test

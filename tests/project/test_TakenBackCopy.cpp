// A left-over working copy taken back after a kill: the files its project
// names that it lacks come back from the saved folder or its mirror, or are
// named before the first save, whatever their kind.
#include "app/core/CCorvaneApp.h"
#include "fw/ui/DialogHook.h"
#include "project/CProjectFileSync.h"
#include "project/CProjectManager.h"

#include "ProjectFolderSupport.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace taken_back_copy_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Answers every message box with Yes: the left-over copy is taken back.
struct TakingBack {
    TakingBack()
    {
        fw::SetDialogHook([](const fw::DialogRequest&) { return fw::DialogAnswer{IDYES, {}, {}}; });
    }
    ~TakingBack() { fw::SetDialogHook({}); }
};

// What the Save command writes into the working copy and the saved folder.
bool saveAll(CProjectManager& p)
{
    CProjectFileSync sync(&p);
    return p.SaveProjectFile() && p.m_usrBinTable.SaveUsrBinIndex() && p.m_luaScriptTable.SaveLuaIndex() &&
           sync.SaveToSavedFolder(0);
}

// One file of each kind that the project file, the sound list or an index
// names, relative to the project folder, and what the output names as its
// user.
struct NamedFile {
    const char* kind;
    const char* file;
    const char* user;
};
const NamedFile kNamedFiles[] = {
    {"an animation frame", "Resource/Animations/ANI000/F1.bmp", "ANI000-walk"},
    {"a sound", "Resource/Wave/WAV000-beep.WAV", "WAV000-beep"},
    {"an icon-library picture", "Resource/IconLibrary/ICO001/LDI0005.bmp", "ICO001"},
    {"a user file", "Resource/USRBIN/table.bin", "USR.BIN"},
    {"a Lua script", "Resource/USRBIN/main.lua", "Lua"},
};

class TakenBackCopyTest : public testing::Test {
protected:
    void SetUp() override
    {
        theApp.m_editorState.m_nLanguage = 0;
        theApp.m_Multilingual.SetLanguage(0);
    }
    void TearDown() override
    {
        p.DeleteWorkingCopy();
        p.Reset();
    }

    // A project "Demo" saved twice (so that its mirror holds it too) with
    // one file of each kind; the bytes of each, by relative path.
    QHash<QString, QByteArray> makeSaved()
    {
        CProjectManager saver;
        EXPECT_TRUE(MakeNewProject(saver, tmp.path(), "Demo"));
        EXPECT_EQ(saver.NewAnimation(), 0);
        EXPECT_EQ(saver.RenameAnimation("ANI000", "ANI000-walk"), 1);
        CAniPackage* animation = saver.FindAnimation("ANI000");
        for (const char* frame : {"F0.bmp", "F1.bmp"}) {
            animation->AddFrame(frame);
            writeFile(saver.GetAnimationsDir() + "ANI000/" + frame, BmpBytes(qRgb(0, 0, frame[1] == '0' ? 10 : 20)));
        }
        EXPECT_EQ(saver.m_waveInfo.AddWave("beep"), 0);
        writeFile(saver.GetWaveDir() + "WAV000-beep.WAV", QByteArray("RIFF....WAVEfmt ") + QByteArray(40, '\x01'));
        EXPECT_EQ(saver.NewIconLibrary(), 1);
        ClibIconPackage* library = saver.FindIconLibrary("ICO001");
        library->AddIcon(5, 4, 4, library->GetFolder() + "LDI0005.bmp");
        writeFile(library->GetFolder() + "LDI0005.bmp", BmpBytes(qRgb(9, 99, 199)));
        writeFile(tmp.path() + "table.bin", "user data");
        EXPECT_FALSE(saver.m_usrBinTable.AddUserBin(tmp.path() + "table.bin").isEmpty());
        writeFile(tmp.path() + "main.lua", "print('main')");
        EXPECT_EQ(saver.m_luaScriptTable.AddLuaScript(tmp.path() + "main.lua"), "main.lua");
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(saveAll(saver));
        QHash<QString, QByteArray> bytes;
        for (const NamedFile& f : kNamedFiles)
            bytes[f.file] = readFile(saver.GetProjectDir() + f.file);
        saver.DeleteWorkingCopy();
        return bytes;
    }

    // The saved project opened and dropped as a killed program drops it,
    // its copy lacking `lacked`.
    void leaveCopyBehind(const QStringList& lacked)
    {
        CProjectManager crashed;
        ASSERT_EQ(crashed.OpenWorkingCopy(tmp.path() + "Demo/Demo.vz9"), 1);
        for (const QString& file : lacked) {
            QFile::remove(crashed.GetProjectDir() + file);
            ASSERT_FALSE(QFileInfo::exists(crashed.GetProjectDir() + file)) << file.toStdString();
        }
        crashed.Reset();
    }

    TempFolder tmp;
    OutputRecorder output;
    CProjectManager p;
};

} // namespace

// A copy killed between the writes of its own files may lack a frame, a
// sound, a library picture, a user file or a script its lists still name.
// Where the saved folder or its mirror holds the file it is brought back,
// with a line, and the save that follows keeps it in the saved folder;
// where neither does, the output names it and what uses it before the
// first save.
TEST_F(TakenBackCopyTest, EveryKindOfFileItLacksIsBroughtBackOrNamed)
{
    enum Keeper { Saved, Mirror, Neither };
    const struct {
        const char* what;
        Keeper keeper;
    } cases[] = {{"kept by the saved folder", Saved}, {"kept by the mirror only", Mirror}, {"kept by neither", Neither}};
    QStringList files;
    for (const NamedFile& f : kNamedFiles)
        files << f.file;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& entry : QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(tmp.path() + entry).removeRecursively();
        const QHash<QString, QByteArray> bytes = makeSaved();
        const QString saved = tmp.path() + "Demo";
        for (const QString& file : files) {
            if (c.keeper != Saved) {
                ASSERT_TRUE(QFile::remove(saved + "/" + file));
            }
            if (c.keeper == Neither) {
                ASSERT_TRUE(QFile::remove(saved + ".bak/" + file));
            }
        }
        leaveCopyBehind(files);

        output.lines.clear();
        TakingBack answers;
        ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        ASSERT_EQ(p.m_strWorkFolderName, "Demo_0.tmp") << "the left-over copy was taken back";
        const QStringList lines = output.all();
        const QString keptIn = c.keeper == Saved ? saved : saved + ".bak";
        for (const NamedFile& f : kNamedFiles) {
            SCOPED_TRACE(f.kind);
            const QString line =
                c.keeper == Neither
                    ? QString("WARNING:The file %1 of the project is missing from the working copy taken back, and "
                              "neither the saved folder nor its .bak holds it: the next save saves the project "
                              "without it (what uses it: %2)")
                          .arg(f.file, f.user)
                    : QString("WARNING:The file %1 of the project was missing from the working copy taken back, "
                              "and has been brought back from %2")
                          .arg(f.file, keptIn);
            EXPECT_EQ(lines.count(line), 1) << line.toStdString() << "\n" << lines.join('\n').toStdString();
            if (c.keeper == Neither) {
                EXPECT_FALSE(QFileInfo::exists(p.GetProjectDir() + f.file));
            } else {
                EXPECT_EQ(readFile(p.GetProjectDir() + f.file), bytes[f.file]);
            }
        }
        if (c.keeper != Neither) {
            // The open goes on as the main window goes on: the indexes are
            // read, and the save that follows keeps every file.
            p.m_usrBinTable.LoadUsrBinIndex();
            p.m_luaScriptTable.LoadLuaIndex();
            EXPECT_EQ(p.m_luaScriptTable.GetList().size(), 1);
            EXPECT_TRUE(saveAll(p));
            for (const NamedFile& f : kNamedFiles)
                EXPECT_EQ(readFile(saved + "/" + f.file), bytes[f.file]) << f.kind;
        }
        p.DeleteWorkingCopy();
        p.Reset();
    }
}

// A saved folder whose animation folder is a symbolic link to a folder
// outside: the frame the copy lacks is not taken from there.
TEST_F(TakenBackCopyTest, NothingIsBroughtBackThroughALink)
{
    makeSaved();
    const QString saved = tmp.path() + "Demo";
    const QString frame = "Resource/Animations/ANI000/F1.bmp";
    const QString animation = saved + "/Resource/Animations/ANI000";
    ASSERT_TRUE(QDir(animation).removeRecursively());
    ASSERT_TRUE(QDir(saved + ".bak/Resource/Animations/ANI000").removeRecursively());
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "outside"));
    writeFile(tmp.path() + "outside/F1.bmp", "a file of the user's own");
    ASSERT_TRUE(QFile::link(tmp.path() + "outside", animation));
    {
        // The saved folder's link is left out of the copy, so the copy
        // lacks both frames.
        CProjectManager crashed;
        ASSERT_EQ(crashed.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        crashed.Reset();
    }
    output.lines.clear();
    TakingBack answers;
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_FALSE(QFileInfo::exists(p.GetProjectDir() + frame));
    const QStringList lines = output.all();
    EXPECT_TRUE(lines.contains("WARNING:The file " + frame +
                               " of the project is missing from the working copy taken back, and neither the saved "
                               "folder nor its .bak holds it: the next save saves the project without it (what uses "
                               "it: ANI000-walk)"))
        << lines.join('\n').toStdString();
}

} // namespace taken_back_copy_test

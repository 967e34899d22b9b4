// The font choice, the font import and the font folder dialogs: which font
// files each lists from the shipped, the user's and the project's font
// folders, and what an import or a delete does to the user's font folder.
#include "dialogs/CDlgFontChoice.h"
#include "dialogs/CDlgImportFont.h"
#include "dialogs/CDlgSelectFont.h"
#include "fonts/maker/CFontLibrary.h"
#include "fw/sys/ProgramFolder.h"

#include "DialogTestSupport.h"
#include "ScratchMounts.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace font_dialogs_test {

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The three font folders in a test folder: the shipped one beside a
// stand-in program, the user's under a stand-in configuration home, and
// the project's.
struct FontFolders : ScriptedDialogs {
    testsupport::TempFolder dir;
    testsupport::ConfigHome config;
    CProjectManager project;

    // Points the process-wide state at the test folder: the program folder, from which the shipped
    // fonts are found, and the font library's project. Both outlive a test, so the destructor has
    // to put them back. A FontFolders must exist before any dialog is opened.
    FontFolders()
    {
        fw::SetProgramFolder(dir.path() + "bin/");
        // Location and work folder name together give the project's folder, so these two values
        // must stay in step with projectFonts(), which spells out the same Demo_1.tmp path.
        project.m_strLocation = dir.path();
        project.m_strWorkFolderName = "Demo_1.tmp";
        for (const QString& f : {shipped(), user(), projectFonts()})
            QDir().mkpath(f);
        // The library keeps a pointer to a member of this struct, not to the application's own
        // project, for as long as the test runs.
        theApp.m_fontLibrary.SetProject(&project);
    }
    // The destructor body runs before the members are destroyed, so the library lets go of project
    // while it still exists.
    ~FontFolders()
    {
        theApp.m_fontLibrary.SetProject(&theApp.m_projectManager);
        fw::SetProgramFolder(QString());
    }
    QString shipped() const { return dir.path() + "bin/Font/"; }
    QString user() const { return config.userFolder() + "Font/"; }
    QString projectFonts() const { return dir.path() + "Demo_1.tmp/Resource/Font/"; }
    // Writes a file for a scripted file dialog to hand out and returns its path, or an empty
    // string if the write failed. The from/ folder lies outside the three font folders, so a
    // source file does not show up in a list by itself.
    QString source(const QString& name, const QByteArray& bytes = "glyphs")
    {
        QDir().mkpath(dir.path() + "from/");
        const QString path = dir.path() + "from/" + name;
        return writeFile(path, bytes) ? path : QString();
    }
};

// Returns the row texts in display order, so comparing the result checks the order of the list as
// well as its content.
QStringList listed(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Joins the two columns of a row with a bar, as in "font.bin|font", so one string comparison
// covers both the file name and the font name.
QStringList rows(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1);
    return out;
}

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

// ---- Font choice ----

TEST(FontChoice, ListsTheFilesOfTheKindAndSizeOnceFromEveryFolder)
{
    FontFolders f;
    // The same file name goes into the shipped and the project folder. The expected list has it
    // once, in first place, which is the shipped folder's position.
    ASSERT_TRUE(writeFile(f.shipped() + "24_GB2312_SONG (24x24).bin", "a"));
    ASSERT_TRUE(writeFile(f.projectFonts() + "24_GB2312_SONG (24x24).bin", "a"));
    ASSERT_TRUE(writeFile(f.user() + "24_GB2312_KAI (24x24).bin", "b"));
    ASSERT_TRUE(writeFile(f.projectFonts() + "24_GB2312_HEI (24x24).bin", "c"));
    // Other sizes and kinds, and names the library does not accept.
    for (const char* other : {"16_GB2312_SONG (16x16).bin", "24_GBK_SONG (24x24).bin", "24_gb2312_X (24x24).bin",
                              "24_GB2312_Y (24x24).txt"})
        ASSERT_TRUE(writeFile(f.shipped() + other, "x"));

    // The first case gives the folder order: SONG from the shipped folder, KAI from the user's,
    // HEI from the project's. Kind 512 matches the GB2312 files and 768 the GBK one. The
    // lower-case gb2312 name and the .txt file appear in no case, and a width or height of 0
    // matches nothing instead of acting as a wildcard.
    const struct {
        uint16_t kind;
        int width, height;
        QStringList expected;
    } cases[] = {
        {512, 24, 24, {"24_GB2312_SONG (24x24)", "24_GB2312_KAI (24x24)", "24_GB2312_HEI (24x24)"}},
        {512, 16, 16, {"16_GB2312_SONG (16x16)"}},
        {768, 24, 24, {"24_GBK_SONG (24x24)"}},
        {256, 24, 24, {}},
        {512, 24, 0, {}},
        {512, 0, 24, {}},
    };
    for (const auto& c : cases) {
        CDlgFontChoice choice;
        // Kind and size are set before OnInitDialog, because that call fills the list from them.
        choice.SetFontKind(c.kind);
        choice.SetFontSize(c.width, c.height);
        choice.OnInitDialog();
        EXPECT_EQ(listed(choice.FontList()), c.expected) << c.kind << " " << c.width << "x" << c.height;
        // A filled list opens with its first row current. An empty one has no current row, which
        // Qt reports as -1.
        EXPECT_EQ(choice.FontList()->currentRow(), c.expected.isEmpty() ? -1 : 0);
    }
}

TEST(FontChoice, SelectAndDoubleClick)
{
    FontFolders f;
    ASSERT_TRUE(writeFile(f.shipped() + "24_GB2312_SONG (24x24).bin", "a"));
    ASSERT_TRUE(writeFile(f.shipped() + "24_GB2312_KAI (24x24).bin", "b"));
    // Within one folder the rows come by name, not by time of writing: KAI is row 0 although SONG
    // was written first. A height of 0 produces the empty list. Select ends the dialog with IDOK
    // even without a selection and leaves the name empty, while a double-click on nothing leaves
    // the result at 0, so the dialog stays open.
    const struct {
        const char* what;
        int height;
        int row; // -1: nothing selected
        bool doubleClick;
        int result;
        QString name;
    } cases[] = {
        {"Select on the first row", 24, 0, false, IDOK, "24_GB2312_KAI (24x24)"},
        {"Select on the second row", 24, 1, false, IDOK, "24_GB2312_SONG (24x24)"},
        {"Select with nothing selected", 24, -1, false, IDOK, ""},
        {"Select on an empty list", 0, -1, false, IDOK, ""},
        {"double-click on a row", 24, 1, true, IDOK, "24_GB2312_SONG (24x24)"},
        {"double-click on nothing", 24, -1, true, 0, ""},
    };
    for (const auto& c : cases) {
        CDlgFontChoice choice;
        choice.SetFontKind(512);
        choice.SetFontSize(24, c.height);
        choice.OnInitDialog();
        // In Qt, clearSelection leaves the current row as it was. The empty name expected for
        // these cases therefore shows that the dialog goes by the selected row, not by the current
        // one.
        if (c.row < 0)
            choice.FontList()->clearSelection();
        else
            choice.FontList()->setCurrentRow(c.row);
        if (c.doubleClick)
            choice.OnLbnDblclkFontList();
        else
            choice.SelectButton()->click();
        EXPECT_EQ(choice.result(), c.result) << c.what;
        EXPECT_EQ(choice.GetFontName(), c.name) << c.what;
    }
}

TEST(FontChoice, CancelEndsWithoutAName)
{
    FontFolders f;
    ASSERT_TRUE(writeFile(f.shipped() + "24_GB2312_SONG (24x24).bin", "a"));
    CDlgFontChoice choice;
    choice.SetFontKind(512);
    choice.SetFontSize(24, 24);
    choice.OnInitDialog();
    // The list opens with its first row current, so the empty name below shows that the name is
    // not taken over until a font is really chosen.
    choice.CancelButton()->click();
    EXPECT_EQ(choice.result(), IDCANCEL);
    EXPECT_TRUE(choice.GetFontName().isEmpty());
    EXPECT_EQ(choice.SelectButton()->text(), "Select");
    EXPECT_EQ(choice.CancelButton()->text(), "Cancel");
}

// ---- Font import ----

TEST(ImportFont, TypesAndTheirSizes)
{
    FontFolders f;
    CDlgImportFont d;
    d.OnInitDialog();
    EXPECT_EQ(items(d.TypeList()), QStringList({"ASCII", "GB2312", "GBK", "Number"}));
    EXPECT_FALSE(d.DisplayNameEdit()->isEnabled()) << "no file chosen yet";
    // Choosing a type refills the size list and preselects a size, which need not be the first:
    // ASCII starts on 16x24, its third entry. The type word is the part used in file names, so the
    // entry shown as Number gives NUM.
    const struct {
        int type;
        QString word;
        QStringList sizes;
        QString selected;
    } cases[] = {
        {0, "ASCII", {"8x16", "12x24", "16x24", "14x28", "16x32", "24x48"}, "16x24"},
        {1, "GB2312", {"16x16", "24x24", "32x32", "48x48"}, "24x24"},
        {2, "GBK", {"16x16", "24x24", "28x28", "32x32", "48x48"}, "24x24"},
        {3, "NUM", {"24x32", "32x48", "40x64", "48x80", "72x120", "96x160", "120x200"}, "24x32"},
    };
    for (const auto& c : cases) {
        d.TypeList()->setCurrentIndex(c.type);
        EXPECT_EQ(d.GetTypeWord(), c.word);
        EXPECT_EQ(items(d.SizeList()), c.sizes) << c.word.toStdString();
        EXPECT_EQ(d.SizeList()->currentText(), c.selected) << c.word.toStdString();
    }
}

TEST(ImportFont, CopiesIntoTheUserFolderUnderTheLibraryName)
{
    FontFolders f;
    const QByteArray glyphs(3000, '\x5a');
    // The scripted file dialog answers with the paths in f.files, so they must be set before the
    // Select button is clicked.
    f.files = {f.source("mine.bin", glyphs)};
    CDlgImportFont d;
    d.OnInitDialog();
    d.SelectButton()->click();
    EXPECT_EQ(d.FileNameEdit()->text(), "mine.bin");
    EXPECT_TRUE(d.DisplayNameEdit()->isEnabled());
    // The type is set before the size, because a change of type refills the size list and would
    // drop a size chosen earlier.
    d.TypeList()->setCurrentIndex(1);
    d.SizeList()->setCurrentText("24x24");
    d.DisplayNameEdit()->setText("N");
    d.ImportButton()->click();
    // The name is built from height, type word, display name and size. Height 24, GB2312, N and
    // 24x24 give "24_GB2312_N (24x24).bin"; the source's own name, mine.bin, plays no part. With a
    // size of 8x16 the leading number would be 16.
    const QString target = f.user() + "24_GB2312_N (24x24).bin";
    EXPECT_EQ(d.result(), IDOK);
    EXPECT_EQ(f.boxes, QStringList{"Importing fonts success!"});
    ASSERT_TRUE(QFileInfo(target).isFile());
    // The copy holds the chosen file's bytes, as sha1sum sees them.
    if (testsupport::haveProgram("sha1sum")) {
        // sha1sum prints 40 hexadecimal digits followed by the file name. The names differ here,
        // so the comparison is cut to the digits.
        const auto a = testsupport::run("sha1sum", {target});
        const auto b = testsupport::run("sha1sum", {f.files[0]});
        EXPECT_EQ(a.out.left(40), b.out.left(40));
    }
    EXPECT_EQ(readFile(target), glyphs);
    // The library takes the imported file for a slot.
    QStringList found;
    // The user folder was empty before the import, so a count of 1 means that the built name
    // passes the library's own filter for kind 512 at 24x24.
    EXPECT_EQ(CFontLibrary::ListFontFiles(f.user(), &found, 512, 24, 24), 1);
    // The lookup takes a bare file name and answers with the full path, which tells in which
    // folder the library found it.
    EXPECT_EQ(theApp.m_fontLibrary.FindFontFile("24_GB2312_N (24x24).bin"), target);
    EXPECT_FALSE(QFileInfo::exists(f.shipped() + "24_GB2312_N (24x24).bin")) << "the shipped folder is not written";

    // The same import again is refused and the first copy stays.
    CDlgImportFont again;
    again.OnInitDialog();
    // The second source has other bytes than the first, so an overwrite of the target would show
    // in the last check of this test.
    f.files = {f.source("other.bin", "other")};
    again.SelectButton()->click();
    again.TypeList()->setCurrentIndex(1);
    again.SizeList()->setCurrentText("24x24");
    again.DisplayNameEdit()->setText("N");
    // The success message of the first import is still recorded. Without this clear the comparison
    // below would see it in front of the refusal.
    f.boxes.clear();
    again.ImportButton()->click();
    EXPECT_NE(again.result(), IDOK);
    EXPECT_EQ(f.boxes, QStringList{"Import fails, the same file name or font file already exists!"});
    EXPECT_EQ(readFile(target), glyphs);
}

TEST(ImportFont, Refusals)
{
    FontFolders f;
    ASSERT_TRUE(writeFile(f.shipped() + "16_ASCII_Shipped (8x16).bin", "shipped"));
    // The display name Shipped with ASCII and 8x16 builds exactly the name of the file written
    // above, so the duplicate check has to cover the shipped folder and not just the user's. A
    // display name with folder parts gets the same message as a duplicate.
    const struct {
        const char* what;
        QString display;
        int type;
        QString size;
        QStringList boxes;
    } cases[] = {
        {"no display name", "", 0, "16x24", {"Font name can not be empty!"}},
        {"a shipped file of that name", "Shipped", 0, "8x16",
         {"Import fails, the same file name or font file already exists!"}},
        {"a display name with a folder in it", "../../x", 0, "8x16",
         {"Import fails, the same file name or font file already exists!"}},
    };
    for (const auto& c : cases) {
        // A valid file is chosen in each case, so the refusal comes from the name and not from a
        // missing choice.
        f.files = {f.source("mine.bin")};
        f.boxes.clear();
        CDlgImportFont d;
        d.OnInitDialog();
        d.SelectButton()->click();
        d.TypeList()->setCurrentIndex(c.type);
        d.SizeList()->setCurrentText(c.size);
        d.DisplayNameEdit()->setText(c.display);
        d.ImportButton()->click();
        EXPECT_NE(d.result(), IDOK) << c.what;
        EXPECT_EQ(f.boxes, c.boxes) << c.what;
        // The user folder starts empty and no case may add to it, so one case cannot influence the
        // next.
        EXPECT_EQ(QDir(f.user()).entryList(QDir::Files), QStringList()) << c.what;
    }
    EXPECT_EQ(readFile(f.shipped() + "16_ASCII_Shipped (8x16).bin"), "shipped");
}

TEST(ImportFont, AFileAboveTheLimitIsNotTaken)
{
    FontFolders f;
    // source() writes a few bytes first. The file is then stretched in place, so its path stays
    // the one handed to the dialog.
    const QString big = f.source("big.bin");
    // A sparse file: its size without its blocks.
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // One byte above the limit is the smallest size that has to be refused.
    ASSERT_TRUE(file.resize(CDlgImportFont::kMaxImportBytes + 1));
    file.close();
    f.files = {big};
    CDlgImportFont d;
    d.OnInitDialog();
    d.SelectButton()->click();
    EXPECT_EQ(f.boxes, QStringList{"File size can not be greater than 100MByte"});
    // The refused file leaves the dialog as it was on opening: no file name, and the display name
    // still disabled.
    EXPECT_TRUE(d.FileNameEdit()->text().isEmpty());
    EXPECT_FALSE(d.DisplayNameEdit()->isEnabled());
    // Nothing was chosen, so Import does nothing.
    f.boxes.clear();
    // Without a chosen file, Import returns before it checks the display name. That name is empty
    // too, yet no box complains about it.
    d.ImportButton()->click();
    EXPECT_TRUE(f.boxes.isEmpty());
}

// ---- Font folder ----

TEST(SelectFont, ListsTheLibraryFilesOfBothFolders)
{
    FontFolders f;
    // One file passes the name rule in each of the three folders. The project's file is missing
    // from the expected rows, and so are font.bin and readme.txt, which do not fit the rule.
    // Shipped files come before the user's, so the 24 row stands above the 16 row.
    ASSERT_TRUE(writeFile(f.shipped() + "24_GB2312_SONG (24x24).bin", "a"));
    ASSERT_TRUE(writeFile(f.shipped() + "font.bin", "a"));
    ASSERT_TRUE(writeFile(f.shipped() + "readme.txt", "a"));
    ASSERT_TRUE(writeFile(f.user() + "16_ASCII_Mine (8x16).bin", "b"));
    ASSERT_TRUE(writeFile(f.projectFonts() + "32_NUM_Project (24x32).bin", "c"));
    CDlgSelectFont d;
    d.OnInitDialog();
    EXPECT_EQ(rows(d.FileList()),
              QStringList({"24_GB2312_SONG (24x24).bin|24_GB2312_SONG (24x24)",
                           "16_ASCII_Mine (8x16).bin|16_ASCII_Mine (8x16)"}));
    EXPECT_EQ(d.FileList()->headerItem()->text(0), "File Name");
    EXPECT_EQ(d.FileList()->headerItem()->text(1), "Font Name");
    EXPECT_EQ(d.FileList()->columnWidth(0), 150);
}

TEST(SelectFont, ImportFollowsTheFileNameRule)
{
    FontFolders f;
    ASSERT_TRUE(writeFile(f.shipped() + "24_GB2312_SONG (24x24).bin", "shipped"));
    ASSERT_TRUE(writeFile(f.user() + "16_ASCII_Mine (8x16).bin", "mine"));
    // A name needs the size in brackets and the type word in capitals, while the suffix may be in
    // either case: .BIN is accepted. An existing file in the shipped or the user's folder counts
    // as a duplicate. This dialog reports through output lines, not message boxes.
    const struct {
        const char* name;
        QStringList lines;
        bool added;
    } cases[] = {
        {"font.bin", {"ERROR:Can not import this file, please check the file..."}, false},
        {"24_GB2312_SONG.bin", {"ERROR:Can not import this file, please check the file..."}, false},
        {"24_gb2312_SONG (24x24).bin", {"ERROR:Can not import this file, please check the file..."}, false},
        {"24_GB2312_SONG (24x24).bin", {"ERROR:Can not import, because the font file have existed!"}, false},
        {"16_ASCII_Mine (8x16).bin", {"ERROR:Can not import, because the font file have existed!"}, false},
        {"24_GBK_KAI (24x24).BIN", {}, true},
    };
    for (const auto& c : cases) {
        // A new dialog for each case reads the folders afresh, so the list before the import
        // reflects what is on disk at that moment.
        CDlgSelectFont d;
        d.OnInitDialog();
        const QStringList before = rows(d.FileList());
        f.lines.clear();
        // The content "new" differs from that of the files already there, so a duplicate that
        // replaced one of them would be noticed after the loop.
        f.files = {f.source(c.name, "new")};
        d.ImportButton()->click();
        EXPECT_EQ(f.lines, c.lines) << c.name;
        const QStringList after = rows(d.FileList());
        if (c.added) {
            // The new row is appended at the end of the open dialog's list, and the file keeps its
            // name with the capital suffix. completeBaseName drops just the last suffix, so the
            // font name is "24_GBK_KAI (24x24)".
            EXPECT_EQ(after, before + QStringList{QString(c.name) + "|" + QFileInfo(c.name).completeBaseName()});
            EXPECT_EQ(readFile(f.user() + c.name), "new");
        } else {
            EXPECT_EQ(after, before) << c.name;
        }
    }
    // The duplicates left the files there untouched.
    EXPECT_EQ(readFile(f.shipped() + "24_GB2312_SONG (24x24).bin"), "shipped");
    EXPECT_EQ(readFile(f.user() + "16_ASCII_Mine (8x16).bin"), "mine");
    // An import writes to the user's folder, so the shipped folder still holds its single file.
    EXPECT_EQ(QDir(f.shipped()).entryList(QDir::Files), QStringList{"24_GB2312_SONG (24x24).bin"});
    EXPECT_FALSE(QFileInfo::exists(f.user() + "font.bin"));

    // A cancelled file dialog does nothing.
    CDlgSelectFont d;
    d.OnInitDialog();
    // An empty list of paths makes the scripted file dialog answer as if it had been cancelled.
    f.files.clear();
    f.lines.clear();
    d.ImportButton()->click();
    EXPECT_TRUE(f.lines.isEmpty());
}

TEST(SelectFont, DeleteRemovesOnlyTheUsersFiles)
{
    FontFolders f;
    ASSERT_TRUE(writeFile(f.shipped() + "24_GB2312_SONG (24x24).bin", "shipped"));
    ASSERT_TRUE(writeFile(f.user() + "16_ASCII_Mine (8x16).bin", "mine"));
    ASSERT_TRUE(writeFile(f.user() + "24_GBK_Kai (24x24).bin", "kai"));
    CDlgSelectFont d;
    d.OnInitDialog();
    // Row 0 is the shipped file, row 1 the user's 16_ASCII_Mine and row 2 the user's 24_GBK_Kai.
    // The selection below relies on this order, so a wrong count stops the test here.
    ASSERT_EQ(d.FileList()->topLevelItemCount(), 3);
    // The shipped row and the first of the user's.
    d.FileList()->topLevelItem(0)->setSelected(true);
    // With both kinds of row selected, a single Delete click has to pass over the shipped file and
    // still go on to the user's.
    d.FileList()->topLevelItem(1)->setSelected(true);
    d.DeleteButton()->click();
    EXPECT_EQ(readFile(f.shipped() + "24_GB2312_SONG (24x24).bin"), "shipped");
    EXPECT_FALSE(QFileInfo::exists(f.user() + "16_ASCII_Mine (8x16).bin"));
    EXPECT_EQ(readFile(f.user() + "24_GBK_Kai (24x24).bin"), "kai");
    // The list follows the disk: the deleted file's row is gone, and the shipped row stays
    // although it was selected.
    EXPECT_EQ(rows(d.FileList()), QStringList({"24_GB2312_SONG (24x24).bin|24_GB2312_SONG (24x24)",
                                               "24_GBK_Kai (24x24).bin|24_GBK_Kai (24x24)"}));
}

// The user's font folder not as the editor left it: a folder this user
// cannot write (the font folder itself, or the configuration folder that
// should hold it), a read-only file system, a full disk. An import through
// either dialog and a delete say that they failed, with the system's
// reason; nothing is added, nothing goes, and no line blames the name.
TEST(UserFontFolder, AnImportOrDeleteThatCannotWriteTheFolderSaysWhy)
{
    // The first two kinds are made with permission bits and a drop of rights, the last two with a
    // small file system mounted over the user's font folder.
    enum class Kind { NoWriteBit, FontFolderNotMadeIn, ReadOnlyFileSystem, FullDisk };
    const struct {
        const char* what;
        Kind kind;
        QString reason;
    } folders[] = {
        {"a font folder this user cannot write", Kind::NoWriteBit, "Permission denied"},
        {"no font folder, in a folder this user cannot write", Kind::FontFolderNotMadeIn, "Permission denied"},
        {"a read-only file system", Kind::ReadOnlyFileSystem, "Read-only file system"},
        {"a full disk", Kind::FullDisk, "No space left on device"},
    };
    const QString kept = "16_ASCII_Mine (8x16).bin";
    for (const auto& row : folders) {
        SCOPED_TRACE(row.what);
        FontFolders f;
        // The mount rows write this file again below, because a file system mounted on the folder
        // hides what was there before.
        ASSERT_TRUE(writeFile(f.user() + kept, "mine"));
        // Both are declared after f, so they are destroyed before it at the end of each round,
        // while its folders still exist.
        std::unique_ptr<testsupport::ScratchTmpfs> disk;
        std::unique_ptr<testsupport::Unprivileged> rights;
        if (row.kind == Kind::ReadOnlyFileSystem || row.kind == Kind::FullDisk) {
            disk = std::make_unique<testsupport::ScratchTmpfs>(f.user(), "256k");
            if (!disk->mounted())
                GTEST_SKIP() << disk->why;
            ASSERT_TRUE(writeFile(f.user() + kept, "mine"));
            // The kept file has to be written before this step, since a full or read-only disk
            // would refuse it.
            ASSERT_TRUE(row.kind == Kind::FullDisk ? disk->leaveFree(0) : disk->setReadOnly(true));
        } else {
            const QString config = f.config.userFolder();
            rights = std::make_unique<testsupport::Unprivileged>(
                QStringList{f.dir.path(), f.dir.path() + "from/", f.config.path(), config, f.user()});
            // An account that ignores permission bits, as root commonly does, could write the
            // folder anyway and the row would prove nothing. GTEST_SKIP returns from the whole
            // test, not just from this round.
            if (!testsupport::Unprivileged::BitsBind())
                GTEST_SKIP() << "permission bits do not bind for this user";
            // The rights are needed again to remove the folder and change its mode. They are
            // dropped once the mode is in place, so that the dialogs run without them.
            rights->regain();
            if (row.kind == Kind::FontFolderNotMadeIn)
                ASSERT_TRUE(QDir(f.user()).removeRecursively());
            // The mode leaves read and execute for everyone and takes away write. On the font
            // folder itself it blocks new files and deletes; on the configuration folder it blocks
            // making the missing font folder, while listing still works.
            QFile::setPermissions(row.kind == Kind::NoWriteBit ? f.user() : config,
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
            rights->drop();
        }
        // A folder that does not exist gives an empty list, so the comparison also holds for the
        // row whose font folder was removed.
        const auto userFiles = [&] { return QDir(f.user()).entryList(QDir::Files); };
        const QStringList before = userFiles();
        // The name already fits the library's rule, so the second dialog accepts it and fails at
        // the write. It is also the name the first dialog builds from its own fields.
        f.source("24_GB2312_N (24x24).bin", "glyphs");

        // The import dialog.
        {
            CDlgImportFont d;
            d.OnInitDialog();
            f.files = {f.dir.path() + "from/24_GB2312_N (24x24).bin"};
            d.SelectButton()->click();
            d.TypeList()->setCurrentIndex(1);
            d.SizeList()->setCurrentText("24x24");
            d.DisplayNameEdit()->setText("N");
            f.boxes.clear();
            d.ImportButton()->click();
            EXPECT_NE(d.result(), IDOK);
            // The count is asserted, not just expected, because the lines below read the first
            // entry.
            ASSERT_EQ(f.boxes.size(), 1);
            EXPECT_TRUE(f.boxes[0].startsWith("Import failed! ")) << f.boxes[0].toStdString();
            EXPECT_TRUE(f.boxes[0].contains(row.reason)) << f.boxes[0].toStdString();
            // No file may remain under the target name either, not even an empty or partly written
            // one, as a full disk could leave behind.
            EXPECT_EQ(userFiles(), before);
        }
        // The import of the font choice.
        {
            CDlgSelectFont d;
            d.OnInitDialog();
            const QStringList listed = rows(d.FileList());
            f.files = {f.dir.path() + "from/24_GB2312_N (24x24).bin"};
            f.lines.clear();
            d.ImportButton()->click();
            // Exactly one line is expected. The failed import before this one must have left no
            // file, or the answer here would be the duplicate error instead.
            ASSERT_EQ(f.lines.size(), 1);
            EXPECT_TRUE(f.lines[0].startsWith("ERROR:Import failed! ")) << f.lines[0].toStdString();
            EXPECT_TRUE(f.lines[0].contains(row.reason)) << f.lines[0].toStdString();
            EXPECT_EQ(rows(d.FileList()), listed);
            EXPECT_EQ(userFiles(), before);
        }
        // A delete, where there is a file to delete and the folder keeps it.
        if (row.kind == Kind::NoWriteBit || row.kind == Kind::ReadOnlyFileSystem) {
            // The other two kinds are left out: a full disk does not stop a delete, and without a
            // font folder there is nothing to delete.
            CDlgSelectFont d;
            d.OnInitDialog();
            // The shipped folder is empty in this test, so the single row is the kept file.
            ASSERT_EQ(d.FileList()->topLevelItemCount(), 1);
            d.FileList()->topLevelItem(0)->setSelected(true);
            f.lines.clear();
            d.DeleteButton()->click();
            // The whole line is compared: the file's full path, followed by the system's reason.
            EXPECT_EQ(f.lines, QStringList{"ERROR:Cannot remove " + f.user() + kept + ": " + row.reason});
            EXPECT_EQ(d.FileList()->topLevelItemCount(), 1);
            EXPECT_EQ(readFile(f.user() + kept), "mine");
        }
        // The rights must be back before the mode is changed, since changing a folder's mode takes
        // its owner or a privileged user.
        rights.reset();
        // Restores full access to the folder whose write bits were taken, so that the temporary
        // folders can be cleared away. The mounted kinds changed no mode and need nothing here.
        if (row.kind != Kind::ReadOnlyFileSystem && row.kind != Kind::FullDisk)
            QFile::setPermissions(row.kind == Kind::NoWriteBit ? f.user() : f.config.userFolder(),
                                  QFileDevice::Permissions(0x7777));
    }
}

TEST(SelectFont, ADoubleClickChoosesTheRowsFont)
{
    FontFolders f;
    ASSERT_TRUE(writeFile(f.shipped() + "24_GB2312_SONG (24x24).bin", "shipped"));
    CDlgSelectFont d;
    d.OnInitDialog();
    // Nothing may be selected for the first call: OnChooseFont then leaves the dialog open and
    // does not end it with an empty name.
    d.FileList()->clearSelection();
    d.OnChooseFont();
    EXPECT_NE(d.result(), IDOK) << "nothing selected";
    // Setting the current item also selects it, so the same handler now finds a row and ends the
    // dialog.
    d.FileList()->setCurrentItem(d.FileList()->topLevelItem(0));
    d.OnChooseFont();
    EXPECT_EQ(d.result(), IDOK);
    // The chosen name is the font name column, without the .bin suffix.
    EXPECT_EQ(d.GetFontName(), "24_GB2312_SONG (24x24)");
    // A second dialog is used because the first has already ended with IDOK and holds a name.
    CDlgSelectFont closed;
    closed.OnInitDialog();
    closed.CloseButton()->click();
    EXPECT_EQ(closed.result(), IDCANCEL);
    EXPECT_TRUE(closed.GetFontName().isEmpty());
}

} // namespace font_dialogs_test

// The project file the user opens, as users handle their project folders
// in a file manager, through the real main window: the folder and its files
// renamed, the project file alone renamed, a copy kept beside it, names in
// another Unicode form; a path that names no file, a folder of names that
// are not UTF-8; files that are no project at all; the Windows program's
// upper-case extension on the command line.
#include "CaseBlindDisk.h"
#include "SavedProjectTesting.h"

#include "fw/files/FolderListing.h"

#include <QDirIterator>
#include <QScopeGuard>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace opened_project_files_test {

using namespace savedproject;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The names of the folder's files with that extension, sorted.
QStringList filesEndingIn(const QString& folder, const QString& extension)
{
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (name.endsWith(extension, Qt::CaseInsensitive))
            names << name;
    names.sort();
    return names;
}

QStringList pageFolderChildren(CMainFrame& frame)
{
    QStringList texts;
    QTreeWidgetItem* pages = frame.m_wndFileView->Root(NODE_PAGES_ROOT);
    for (int i = 0; pages && i < pages->childCount(); ++i)
        texts << pages->child(i)->text(0);
    return texts;
}

QString nfd(const QString& s) { return s.normalized(QString::NormalizationForm_D); }

bool renamed(const QString& from, const QString& to) { return QDir().rename(from, to); }

// What the user did to the saved project "<made>" of `work` in a file
// manager, and what then holds.
struct Handling {
    const char* what;
    const char* made; // the project's name, as New made it
    // Does it; the project file the user then opens, or empty when it failed.
    QString (*handle)(const QString& work);
    // The project files (.vz9) and tree files (.xml) of its folder once it
    // has been saved there.
    QStringList projectFiles;
    QStringList treeFiles;
    // Files of the folder that no save may touch.
    QStringList untouched;
    // The open says which files the saves write: the name the project
    // records, the name it takes and the tree it was read from ("" for its
    // own).
    bool said;
    const char* treeReadFrom;
};

const Handling kHandlings[] = {
    {"the folder and its files renamed", "Demo",
     [](const QString& w) {
         return renamed(w + "Demo/Demo.vz9", w + "Demo/Garden.vz9") &&
                        renamed(w + "Demo/Demo.xml", w + "Demo/Garden.xml") && renamed(w + "Demo", w + "Garden")
                    ? w + "Garden/Garden.vz9"
                    : QString();
     },
     {"Garden.vz9"}, {"Garden.xml"}, {}, true, ""},
    {"the project file alone renamed", "Demo",
     [](const QString& w) { return renamed(w + "Demo/Demo.vz9", w + "Demo/Garden.vz9") ? w + "Demo/Garden.vz9" : QString(); },
     {"Garden.vz9"}, {"Demo.xml", "Garden.xml"}, {"Demo.xml"}, true, "Demo.xml"},
    {"a copy of the project file kept beside it", "Demo",
     [](const QString& w) {
         return QFile::copy(w + "Demo/Demo.vz9", w + "Demo/Demo - Copy.vz9") ? w + "Demo/Demo - Copy.vz9" : QString();
     },
     {"Demo - Copy.vz9", "Demo.vz9"}, {"Demo - Copy.xml", "Demo.xml"}, {"Demo.vz9", "Demo.xml"}, true, "Demo.xml"},
    {"a copy whose name differs only in case", "Demo",
     [](const QString& w) { return QFile::copy(w + "Demo/Demo.vz9", w + "Demo/demo.vz9") ? w + "Demo/demo.vz9" : QString(); },
     {"Demo.vz9", "demo.vz9"}, {"Demo.xml", "demo.xml"}, {"Demo.vz9", "Demo.xml"}, false, nullptr},
    {"the folder alone renamed", "Demo",
     [](const QString& w) { return renamed(w + "Demo", w + "Garden") ? w + "Garden/Demo.vz9" : QString(); },
     {"Demo.vz9"}, {"Demo.xml"}, {}, false, nullptr},
    // As an archive made on a Mac gives the names: decomposed.
    {"names in the decomposed Unicode form", "Caf\u00e9",
     [](const QString& w) {
         const QString name = nfd(QString::fromUtf8("Caf\u00e9"));
         const QString folder = w + QString::fromUtf8("Caf\u00e9") + "/";
         return renamed(folder + QString::fromUtf8("Caf\u00e9.vz9"), folder + name + ".vz9") &&
                        renamed(folder + QString::fromUtf8("Caf\u00e9.xml"), folder + name + ".xml") &&
                        renamed(folder, w + name)
                    ? w + name + "/" + name + ".vz9"
                    : QString();
     },
     {nfd(QString::fromUtf8("Caf\u00e9.vz9"))}, {nfd(QString::fromUtf8("Caf\u00e9.xml"))}, {}, false, nullptr},
    // A folder copied through a Mac gives one file decomposed, the other
    // not: the tree is the one beside the project file, in either form.
    {"the tree file decomposed beside a composed project file", "Caf\u00e9",
     [](const QString& w) {
         const QString folder = w + QString::fromUtf8("Caf\u00e9") + "/";
         return renamed(folder + QString::fromUtf8("Caf\u00e9.xml"), folder + nfd(QString::fromUtf8("Caf\u00e9.xml")))
                    ? folder + QString::fromUtf8("Caf\u00e9.vz9")
                    : QString();
     },
     {QString::fromUtf8("Caf\u00e9.vz9")}, {nfd(QString::fromUtf8("Caf\u00e9.xml"))}, {}, false, nullptr},
    {"the project file decomposed beside a composed tree file", "Caf\u00e9",
     [](const QString& w) {
         const QString folder = w + QString::fromUtf8("Caf\u00e9") + "/";
         const QString file = folder + nfd(QString::fromUtf8("Caf\u00e9.vz9"));
         return renamed(folder + QString::fromUtf8("Caf\u00e9.vz9"), file) ? file : QString();
     },
     {nfd(QString::fromUtf8("Caf\u00e9.vz9"))}, {QString::fromUtf8("Caf\u00e9.xml")}, {}, false, nullptr},
};

// The rows of names in two Unicode forms, for a stick.
std::vector<Handling> rowsInTwoForms()
{
    std::vector<Handling> rows;
    for (const Handling& h : kHandlings)
        if (QString::fromUtf8(h.what).contains("decomposed"))
            rows.push_back(h);
    return rows;
}

void PrintTo(const Handling& h, std::ostream* os) { *os << h.what; }

class ProjectHandledInAFileManager : public testing::TestWithParam<Handling> {};
class ProjectInTwoFormsOnAStick : public testing::TestWithParam<Handling> {};

// Open, add a page, Ctrl+S, open the same file again: the page is there,
// the tree with its folder, no second project or tree file, no line of a
// missing file, the root named as the project; where the file's name is
// not the one the project records, the open says once which files the
// saves write. (The saves once wrote new files
// of the recorded name beside the ones opened, and a copy's save wrote
// over the project it was copied from.)
void savesWriteTheFileThatWasOpened(const Handling& h, CommandsFixture& f, const QString& work)
{
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    const QString made = QString::fromUtf8(h.made);
    // A project of two pages, with a folder in the tree that only the tree
    // file keeps.
    ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, work, made));
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    frame->m_wndFileView->Tree()->setCurrentItem(frame->m_wndFileView->Root(NODE_PAGES_ROOT));
    frame->m_wndFileView->OnNewPageFolder();
    frame->Router().Route(32945);
    ASSERT_FALSE(openProject().m_bModified);
    frame->Router().Route(33191);
    ASSERT_FALSE(openProject().m_bLoaded);

    const QString opened = h.handle(work);
    ASSERT_FALSE(opened.isEmpty());
    const QString folder = QFileInfo(opened).path() + "/";
    QMap<QString, QByteArray> kept;
    for (const QString& name : h.untouched)
        kept[name] = readFile(folder + name);

    const QString stem = QFileInfo(opened).completeBaseName();
    const QString sayingHead = "> WARNING:The project file " + opened + " records the project name";
    const auto openIt = [&](const char* step) {
        SCOPED_TRACE(step);
        user.log.clear();
        user.openPaths = {opened};
        frame->Router().Route(32792);
        ASSERT_TRUE(openProject().m_bLoaded) << BoxesOf(user).join('\n').toStdString();
        EXPECT_EQ(BoxesOf(user), QStringList{});
        // The root shows the project's name, also the one it took of its
        // file.
        QTreeWidgetItem* root = frame->m_wndFileView->Tree()->topLevelItem(0);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->text(0), openProject().m_strProjectName);
        if (h.said)
            EXPECT_EQ(root->text(0), stem);
    };

    ASSERT_NO_FATAL_FAILURE(openIt("the first open"));
    QStringList lines = CommandsFixture::outputLines(*frame);
    EXPECT_EQ(MissingLines(lines), QStringList{}) << lines.join('\n').toStdString();
    const QStringList saying = lines.filter(sayingHead);
    if (h.said) {
        ASSERT_EQ(saying.size(), 1) << lines.join('\n').toStdString();
        QString expected = sayingHead + " \"" + made + "\": the project takes the name \"" + stem +
                           "\" of its file, and its saves write " + folder + stem + ".vz9 and " + folder + stem +
                           ".xml";
        if (*h.treeReadFrom)
            expected += "; its tree was read from " + folder + h.treeReadFrom;
        EXPECT_EQ(saying[0], expected);
    } else {
        EXPECT_EQ(saying, QStringList{}) << lines.join('\n').toStdString();
    }
    EXPECT_EQ(openProject().GetPageList().size(), 2);
    EXPECT_TRUE(pageFolderChildren(*frame).contains("Folder")) << pageFolderChildren(*frame).join(", ").toStdString();

    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    const qsizetype from = CommandsFixture::outputLines(*frame).size();
    frame->Router().Route(32945);
    lines = CommandsFixture::outputLines(*frame).mid(from);
    EXPECT_TRUE(SaidSaveSucceeded(lines)) << lines.join('\n').toStdString();
    EXPECT_EQ(filesEndingIn(folder, ".vz9"), h.projectFiles) << "no second project file";
    EXPECT_EQ(filesEndingIn(folder, ".xml"), h.treeFiles);
    for (auto it = kept.begin(); it != kept.end(); ++it)
        EXPECT_EQ(readFile(folder + it.key()), it.value()) << it.key().toStdString() << " was written over";

    frame->Router().Route(33191);
    ASSERT_FALSE(openProject().m_bLoaded);
    ASSERT_NO_FATAL_FAILURE(openIt("the open again"));
    lines = CommandsFixture::outputLines(*frame);
    EXPECT_EQ(MissingLines(lines), QStringList{}) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(sayingHead), QStringList{}) << "said once";
    EXPECT_EQ(openProject().GetPageList().size(), 3) << "the page the save was to keep";
    EXPECT_TRUE(pageFolderChildren(*frame).contains("Folder")) << pageFolderChildren(*frame).join(", ").toStdString();
    EXPECT_EQ(filesEndingIn(folder, ".vz9"), h.projectFiles);
    EXPECT_EQ(filesEndingIn(folder, ".xml"), h.treeFiles);
}

} // namespace

TEST_P(ProjectHandledInAFileManager, TheSavesWriteTheFileThatWasOpened)
{
    CommandsFixture f;
    savesWriteTheFileThatWasOpened(GetParam(), f, f.work);
}

// The same on a stick's exFAT, which keeps either Unicode form as written.
TEST_P(ProjectInTwoFormsOnAStick, TheSavesWriteTheFileThatWasOpened)
{
    testsupport::ExfatDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why;
    CommandsFixture f;
    savesWriteTheFileThatWasOpened(GetParam(), f, disk.folder);
}

INSTANTIATE_TEST_SUITE_P(Handlings, ProjectHandledInAFileManager, testing::ValuesIn(kHandlings),
                         [](const testing::TestParamInfo<Handling>& info) { return RowName(info); });
INSTANTIATE_TEST_SUITE_P(Handlings, ProjectInTwoFormsOnAStick, testing::ValuesIn(rowsInTwoForms()),
                         [](const testing::TestParamInfo<Handling>& info) { return RowName(info); });

namespace {

// A folder or file under a name of raw bytes, as an archive's names in a
// code page other than UTF-8 give it.
bool makeRawFolder(const QByteArray& path) { return ::mkdir(path.constData(), 0755) == 0; }
bool copyToRaw(const QString& from, const QByteArray& to)
{
    const QByteArray bytes = readFile(from);
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}
// Removes a tree whose names Qt cannot give back.
void removeRaw(const QByteArray& path)
{
    if (DIR* dir = ::opendir(path.constData())) {
        while (const dirent* e = ::readdir(dir)) {
            const QByteArray name = e->d_name;
            if (name != "." && name != "..")
                removeRaw(path + '/' + name);
        }
        ::closedir(dir);
        ::rmdir(path.constData());
        return;
    }
    ::unlink(path.constData());
}

} // namespace

// A path that names no file: said with the path as given, through the
// ways a path reaches the open (the file dialog, and the stored path the
// welcome page or the command line posts, gone by the time it is opened); where the folder holds names that are not
// valid UTF-8 (a zip made on a Chinese Windows), that too, and that they
// must be renamed. Nothing made, no project open. (The open once showed
// nothing at all.)
TEST(OpenAPathThatNamesNoFile, TheFileCannotBeFoundIsSaidWithThePath)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, f.work));

    const QString notFound = " cannot be found: no file is there under that name (it was moved, renamed or "
                             "deleted, or its disk is not there). Nothing was opened.";
    const struct {
        const char* what;
        std::function<void(const QString&)> open;
    } ways[] = {
        {"File > Open",
         [&](const QString& path) {
             user.openPaths = {path};
             frame->Router().Route(32792);
         }},
        {"the welcome page's stored path",
         [&](const QString& path) {
             theApp.m_strProjectPath = path;
             frame->OnOpenProjectPath();
         }},
    };
    const auto check = [&](const char* what, const QString& path, const QString& said) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(what) + " through " + way.what);
            const QStringList before = EntriesBelow(f.work);
            user.log.clear();
            way.open(path);
            EXPECT_FALSE(openProject().m_bLoaded);
            EXPECT_EQ(BoxesOf(user), QStringList{said});
            EXPECT_EQ(EntriesBelow(f.work), before) << "nothing made";
        }
    };
    check("a project moved away", f.work + "Gone/Gone.vz9", f.work + "Gone/Gone.vz9" + notFound);
    check("a project file deleted from its folder", f.work + "Demo/Moved.vz9", f.work + "Demo/Moved.vz9" + notFound);

    // "工程" and "说明.txt" in GBK: names in the archive's code page.
    const QByteArray rawFolder = QFile::encodeName(f.work) + "\xb9\xa4\xb3\xcc";
    const QByteArray rawNote = QFile::encodeName(f.work) + "\xcb\xb5\xc3\xf7.txt";
    const auto cleanRaw = qScopeGuard([&] {
        removeRaw(rawFolder);
        removeRaw(rawNote);
    });
    ASSERT_TRUE(makeRawFolder(rawFolder));
    ASSERT_TRUE(copyToRaw(f.work + "Demo/Demo.vz9", rawFolder + "/Demo.vz9"));
    ASSERT_TRUE(copyToRaw(f.work + "Demo/Demo.xml", rawNote));
    // The path as a file dialog shows it: each byte that is no UTF-8 as a
    // replacement character.
    const QString shownFolder = QFile::decodeName(rawFolder);
    ASSERT_TRUE(shownFolder.contains(QChar(0xFFFD)));
    // In the folder's order: "\xcb\xb5" reads as "˵", before the
    // replacement characters.
    const QString notUtf8 = "\nThe folder " + f.work.chopped(1) + " holds names that are not valid UTF-8 (" +
                            QFile::decodeName(rawNote.mid(f.work.size())) + ", " +
                            QFile::decodeName(rawFolder.mid(f.work.size())) +
                            "), as an archive made on another system gives them: no file under such a name can be "
                            "opened. Rename them (or unpack the archive again, giving the code page of its names) "
                            "and open the project again.";
    check("a folder of an archive whose names are not UTF-8", shownFolder + "/Demo.vz9",
          shownFolder + "/Demo.vz9" + notFound + notUtf8);
}

// A file that is no project file, under a project file's name: one rule,
// "not a project file", and nothing made; not a damaged project, not an
// empty project without a name whose save writes ".vz9" and ".xml".
TEST(OpenAFileThatIsNoProject, AnyFileThatDoesNotBeginAsAProjectIsNone)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, f.work));
    const QString saved = f.work + "Demo/";
    const struct {
        const char* what;
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a file of no bytes", "Empty.vz9", ""},
        {"a text file", "Notes.vz9", "Notes of the user\nsecond line\n"},
        {"a picture", "Logo.vz9",
         QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489")},
        {"a picture under an old project file's name", "Logo.VZK",
         QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489")},
        {"one byte", "One.vz9", "\x01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = saved + c.name;
        ASSERT_TRUE(writeFile(path, c.bytes));
        const QStringList before = EntriesBelow(f.work);
        user.log.clear();
        user.openPaths = {path};
        frame->Router().Route(32792);
        EXPECT_FALSE(openProject().m_bLoaded);
        EXPECT_EQ(BoxesOf(user), QStringList{path + " is not a project file: it does not begin as the project files "
                                                    "(.vz9) of this editor do. Nothing was opened or made; open the "
                                                    "project's .vz9 file."});
        EXPECT_EQ(EntriesBelow(f.work), before) << "nothing made";
        // Ctrl+S has no project to write files named ".vz9" and ".xml" for.
        frame->Router().Route(32945);
        EXPECT_FALSE(QFileInfo::exists(saved + ".vz9"));
        EXPECT_FALSE(QFileInfo::exists(f.work + "Demo_0.tmp"));
        ASSERT_TRUE(QFile::remove(path));
    }
}

// A project from the Windows program named on the command line (a double
// click) in upper case: it opens, as File > Open takes it.
TEST(OpenAFileThatIsNoProject, AnUpperCaseExtensionOnTheCommandLineOpens)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, f.work, "WINPROJ"));
    const QString saved = f.work + "WINPROJ/";
    QString current = "WINPROJ.vz9";
    for (const char* name : {"WINPROJ.VZ9", "WINPROJ.Vz9"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QDir().rename(saved + current, saved + name));
        current = name;
        user.log.clear();
        theApp.OpenCommandLineFile(saved + name);
        settle();
        EXPECT_EQ(BoxesOf(user), QStringList{});
        ASSERT_TRUE(openProject().m_bLoaded);
        EXPECT_EQ(theApp.m_strProjectPath, saved + name);
        frame->Router().Route(33191);
        ASSERT_FALSE(openProject().m_bLoaded);
    }
}

} // namespace opened_project_files_test

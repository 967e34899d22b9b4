// Page packages: Export Page writes an archive that Info-ZIP opens with the
// password and whose "page.xml" xmllint accepts; Import Page brings a page
// with its pop-up pages and pictures into another project; hand-made and
// hostile packages (made with Info-ZIP's zip and Python's zipfile, never
// with our writer) are refused without touching anything around the
// project.
#include "TreeTestSupport.h"

#include "page/ElementType.h"
#include "tree/CImExportPage.h"

#include <QDirIterator>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace page_package_test {

using namespace treetest;
using testsupport::readFile;
using testsupport::run;
using testsupport::writeFile;

namespace {

// Used both to open exported packages and to make encrypted ones by hand, so it has to match what
// the export and import commands use.
constexpr const char* kPassword = "835";

// TMPDIR pointed at a folder of the test while the object lives.
class TempDirEnv {
public:
    // The old value is saved before it is replaced. QDir::tempPath reads TMPDIR on Unix, so
    // temporary folders land where the test can look for leftovers.
    explicit TempDirEnv(const QString& folder) : m_previous(qgetenv("TMPDIR"))
    {
        QDir().mkpath(folder);
        qputenv("TMPDIR", folder.toLocal8Bit());
    }
    // qgetenv returns the same empty value for an unset and an empty variable, so in both cases
    // the variable is removed.
    ~TempDirEnv()
    {
        if (m_previous.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_previous);
    }

private:
    QByteArray m_previous;
};

// Every file and folder below the folder with its size, sorted.
QStringList listing(const QString& folder, const QString& except = QString())
{
    QStringList out;
    // Hidden and system entries are included, so a leftover dot file or broken link shows up as
    // well.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString path = it.filePath();
        if (!except.isEmpty() && path.startsWith(except))
            continue;
        // Folders are listed with -1 because their reported size depends on the file system and
        // can change with their content. Files are compared by path and size.
        out << path + " " + QString::number(it.fileInfo().isDir() ? -1 : it.fileInfo().size());
    }
    // QDirIterator promises no order, and two listings can be compared only once both are sorted.
    out.sort();
    return out;
}

// Returns the path it was given, so that a call can stand directly inside AddIcon, AddBkgImage or
// readFile.
QString bmp(const QString& path, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "BMP");
    return path;
}

// The corners (10, 20) and (110, 70) give a width of 100 and a height of 50, the numbers the
// export test looks for. Callers that pass an icon name also pass press type 2.
std::unique_ptr<CPageElement> touchKey(const QString& name, int pressType = 0, const QString& icon = "None")
{
    auto e = std::make_unique<CPageElement>();
    e->m_elementType = kTypeTouchKey;
    e->m_elementName = name;
    e->m_rect = CRect(10, 20, 110, 70);
    e->m_uPressType = pressType;
    e->m_strIcon = icon;
    return e;
}

// Sets the flag, the title and the window together, since a pop-up needs both children. The target
// belongs to the window, not to the key, and the key takes ownership of both children.
void addPopUp(CPageElement& key, const QString& target)
{
    key.m_bPIPAlive = 1;
    auto title = std::make_unique<CPageElement>();
    title->m_elementType = kTypePipTitle;
    title->m_elementName = "Title";
    auto window = std::make_unique<CPageElement>();
    window->m_elementType = kTypePipWindow;
    window->m_strTarget = target;
    key.SetPipTitle(std::move(title));
    key.SetPipWindow(std::move(window));
}

// A page of the project: its entry, its node and its file.
void makePage(TreeProject& t, const QString& pageName, std::vector<std::unique_ptr<CPageElement>> elements,
              const QString& background = "None", const QString& target = "None")
{
    // The table picks the id, and the name passed in must start with the matching key. Pages
    // therefore have to be made in number order: PG0000-Main first, then PG0001-Menu.
    const int id = t.p.NewPage();
    ASSERT_GE(id, 0);
    const QString key = pageName.left(6);
    ASSERT_EQ(CPagesTable::PageKey(id), key);
    t.p.RenamePage(key, pageName);
    addNode(t.root(NODE_PAGES_ROOT), pageName, NODE_PAGE);
    CWorkArea area;
    area.m_strPageName = pageName;
    area.m_strBkgImage = background;
    area.m_strTarget = target;
    // The values differ from one another, so a field that is mixed up or lost on the way through a
    // package shows up when the page is read again.
    area.m_bkgColor = 0x123456;
    area.m_dwTime = 5;
    area.m_bIsTemplate = 1;
    area.m_bShowImage = background != "None";
    // release() gives up the unique pointer's ownership, and the raw pointer goes into the element
    // list of the page.
    for (auto& e : elements)
        area.m_elementTable.GetElementList().append(e.release());
    // The file is written directly, without opening the page, so the commands under test find a
    // stored page and no open document.
    ASSERT_TRUE(StorePageFile(t.pagePath(key), t.p.m_config.m_nProjectVersion, area));
}

// Answers the file dialogs with the path and the Yes/No question with the
// answer; every message box is recorded.
void answer(TreeProject& t, const QString& path, int yesNo = IDYES)
{
    // The hook runs long after this function has returned, so the path and the answer are captured
    // by value. The project is captured by reference and must still exist when a dialog comes up.
    fw::SetDialogHook([&t, path, yesNo](const fw::DialogRequest& r) {
        fw::DialogAnswer a;
        if (r.kind == fw::DialogKind::MessageBox) {
            t.boxes.push_back(r.text);
            // The low four bits of the type hold the button set, and the icon flags lie above
            // them. Masking finds a Yes/No question whatever icon it shows. Other boxes are
            // answered with OK.
            a.result = (r.type & 0xF) == MB_YESNO ? yesNo : IDOK;
        } else if (r.kind == fw::DialogKind::OpenFile || r.kind == fw::DialogKind::SaveFile) {
            // Opening and saving get the same answer. An empty path together with IDOK is how a
            // test stands for a cancelled file dialog.
            a.path = path;
            a.result = IDOK;
        }
        return a;
    });
}

::testing::AssertionResult readPage(TreeProject& t, const QString& key, CWorkArea& area)
{
    QString error;
    // The loader's own message goes into the failure, so a failed assertion tells why the page
    // could not be read.
    if (LoadPageFile(t.pagePath(key), t.p.m_config.m_nProjectVersion, area, &error))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error.toStdString();
}

// The source project of the round trip: PG0000-Main (its own target, the
// page picture sky, two Touch Keys sharing the icon star, the first with a
// pop-up showing PG0001-Menu, and a static text) and PG0001-Menu, whose
// pop-up shows PG0000-Main again.
void buildSource(TreeProject& t)
{
    // The first picture of each kind gets number 0, which is why the pages below can name
    // DP0000-sky and DI0000-star.
    ASSERT_EQ(t.p.AddBkgImage(bmp(t.dir.file("sky.bmp"), QSize(480, 272), Qt::red)), 0);
    ASSERT_EQ(t.p.AddIcon(bmp(t.dir.file("star.bmp"), QSize(40, 30), Qt::blue)), 0);
    std::vector<std::unique_ptr<CPageElement>> main;
    main.push_back(touchKey("First", 2, "DI0000-star"));
    // This value needs more than 32 bits on purpose. Its low half, 5000000000 - 4294967296 =
    // 705032704, is what the package carries.
    main.back()->m_i64MaxValue = 5000000000LL;
    main.back()->m_i64MinValue = -7;
    main.back()->m_strAddress = "0x000123";
    // The key and its pop-up window name the same page but fare differently on import: the
    // window's target brings that page in, while the key's target finds no imported page yet and
    // becomes None.
    main.back()->m_strTarget = "PG0001-Menu";
    addPopUp(*main.back(), "PG0001-Menu");
    main.push_back(touchKey("Second", 2, "DI0000-star"));
    auto text = std::make_unique<CPageElement>();
    text->m_elementType = kTypeStaticString;
    main.push_back(std::move(text));
    makePage(t, "PG0000-Main", std::move(main), "DP0000-sky", "PG0000-Main");
    std::vector<std::unique_ptr<CPageElement>> menu;
    menu.push_back(touchKey("Back"));
    // This closes a circle between the two pages. Export and import must notice a page they have
    // already handled, or they would follow the circle without end.
    addPopUp(*menu.back(), "PG0000-Main");
    makePage(t, "PG0001-Menu", std::move(menu));
}

// Exports PG0000-Main of a fresh source project to the path.
void exportSource(const QString& path)
{
    // The project exists only inside this function, so the path should lie in a folder that the
    // caller owns.
    TreeProject src(480, 272, "Src");
    buildSource(src);
    answer(src, path);
    src.select(childWithText(src.root(NODE_PAGES_ROOT), "PG0000-Main"));
    src.view->OnExportPage();
    ASSERT_TRUE(src.hasLine("SUCCESS:Export successfully!"));
    // The static text made the question come.
    ASSERT_EQ(src.boxes.size(), 1u);
    EXPECT_EQ(src.boxes[0], "Only TPK element export is supported.Whether or not to continue?");
}

// "page.xml" of a package as UTF-8 text, through unzip and iconv.
QString packageXml(const QString& package, const QString& scratch)
{
    // With -p the entry goes to standard output without being unpacked to disk.
    const auto raw = run("unzip", {"-P", kPassword, "-p", package, "page.xml"});
    EXPECT_EQ(raw.exitCode, 0);
    EXPECT_TRUE(raw.out.startsWith("\xFF\xFE"));
    writeFile(scratch + "page16.xml", raw.out);
    // Given plain UTF-16, iconv takes the byte order from the mark and drops it, so the text that
    // comes back starts with the XML declaration.
    const auto utf8 = run("iconv", {"-f", "UTF-16", "-t", "UTF-8", scratch + "page16.xml"});
    EXPECT_EQ(utf8.exitCode, 0);
    // This file stays in the scratch folder because the export test runs xmllint on it afterwards.
    writeFile(scratch + "page8.xml", utf8.out);
    return QString::fromUtf8(utf8.out);
}

// A "page.xml" written from the format's tables: UTF-16LE with its mark.
QByteArray utf16Document(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    // Writes each UTF-16 unit with its low byte first, so the character < with code 0x3C becomes
    // the bytes 3C 00.
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

// The texts are inserted without XML escaping, so callers must not pass quotes, ampersands or
// angle brackets. The two-argument form of arg fills both places at once and leaves a percent sign
// inside a value alone.
QString property(const QString& key, const QString& value)
{
    return QStringLiteral("<property item=\"%1\" value=\"%2\"/>").arg(key, value);
}

// An encrypted package made by Info-ZIP's zip from the files given.
QString zipPackage(const QString& folder, const QString& name, const QList<QPair<QString, QByteArray>>& entries)
{
    // The entries are first written as real files into a side folder, which zip then reads.
    const QString in = folder + name + ".in/";
    QDir().mkpath(in);
    // The option -j drops the folder part, so the archive holds bare names, in the order in which
    // the entries were given.
    QStringList args{"-q", "-j", "-P", kPassword, folder + name};
    for (const auto& [entry, bytes] : entries) {
        writeFile(in + entry, bytes);
        args << in + entry;
    }
    EXPECT_EQ(run("zip", args).exitCode, 0);
    // Takes the input files away, so that nothing but the package is left for the import to find.
    QDir(in).removeRecursively();
    return folder + name;
}

// An unencrypted archive made by Python's zipfile, entry names as given;
// `patch` is Python run on the archive's bytes `d` afterwards.
QString pythonZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries, const QString& patch = {})
{
    // The arguments after the output path come in pairs of entry name and data file. A data file
    // ending in .zeros holds a decimal count, and Python turns it into that many zero bytes. The
    // patch is placed between reading the finished archive and writing it back.
    QString script = "import sys, zipfile, struct\n"
                     "out = sys.argv[1]\n"
                     "with zipfile.ZipFile(out, 'w') as z:\n"
                     "    for i in range(2, len(sys.argv), 2):\n"
                     "        data = open(sys.argv[i + 1], 'rb').read()\n"
                     "        if sys.argv[i + 1].endswith('.zeros'):\n"
                     "            data = bytes(int(data))\n"
                     "        z.writestr(zipfile.ZipInfo(sys.argv[i]), data, zipfile.ZIP_DEFLATED)\n"
                     "d = bytearray(open(out, 'rb').read())\n" +
                     patch + "\nopen(out, 'wb').write(bytes(d))\n";
    QStringList args{"-c", script, path};
    int n = 0;
    for (const auto& [entry, bytes] : entries) {
        // An entry name ending in .huge marks content given as a count. For huge.bmp.huge the
        // suffix is removed again below, and the archive gets an entry called huge.bmp.
        const QString data = path + QString(".%1").arg(n++) + (entry.endsWith(".huge") ? ".zeros" : "");
        writeFile(data, bytes);
        args << QString(entry).remove(".huge") << data;
    }
    const auto r = run("python3", args);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    // The pattern needs a dot after the package name, so it matches data files such as
    // hostile.zip.0 and leaves the package itself in place.
    for (int i = 0; i < n; ++i)
        for (const QString& f : QDir(QFileInfo(path).absolutePath()).entryList({QFileInfo(path).fileName() + ".*"}))
            QFile::remove(QFileInfo(path).absolutePath() + "/" + f);
    return path;
}

// A valid document of one page with the elements' XML.
QString document(const QString& size, const QString& elements, const QString& signature = "QUOREL",
                 const QString& more = QString())
{
    // Some values are odd on purpose: -1 as a colour, x12 as a time and a property called unknown.
    // A test can thus see how the reader treats them in a document that is otherwise accepted. The
    // last parameter adds further pages after the first one.
    return "<?xml version=\"1.0\"?>\n<resource name=\"" + signature + "\" size=\"" + size + "\">\n" +
           "<page name=\"PG0007 Menu\">" + property("m_strPageName", "PG0007 Menu") + property("id", "0007") +
           property("m_bkgColor", "-1") + property("m_dwTime", "x12") + property("m_strBkgImage", "None") +
           property("m_strTarget", "PG0007 Menu") + property("m_bIsTemplate", "1") + property("unknown", "9") +
           elements + "</page>" + more + "</resource>\n";
}

QString element(const QString& name, int kind, const QString& extra = QString(), const QString& nested = QString())
{
    // The position (5, 6) with size 30 x 40 becomes the rectangle (5, 6, 35, 46) after import.
    // Nested children come after the properties, so the reader knows the kind of an element before
    // it meets them.
    return "<element name=\"" + name + "\">" + property("m_elementType", QString::number(kind)) +
           property("x", "5") + property("y", "6") + property("w", "30") + property("h", "40") + extra + nested +
           "</element>";
}

} // namespace

// Checks the package with outside tools instead of the importer, so an error that writer and
// reader share cannot hide. It looks at the archive, then at the XML syntax, then at the keys and
// their order.
TEST(PagePackage, ExportPassesUnzipZipinfoAndXmllintWithItsKeysInOrder)
{
    for (const char* tool : {"unzip", "zipinfo", "xmllint", "iconv"})
        if (!testsupport::haveProgram(tool))
            GTEST_SKIP() << tool << " is not installed";
    // The package lies outside the source project, which is gone by the time the tools look at it.
    testsupport::TempFolder out;
    const QString package = out.file("480x272.kbd");
    exportSource(package);

    const auto test = run("unzip", {"-P", kPassword, "-t", package});
    EXPECT_EQ(test.exitCode, 0) << test.out.constData();
    // Bare names, the background picture first, the shared icon once, the
    // document last; each deflated (defN) and encrypted (upper case B/T).
    const auto info = run("zipinfo", {package});
    QStringList names;
    for (const QString& line : QString::fromUtf8(info.out).split('\n', Qt::SkipEmptyParts)) {
        // A zipinfo entry line has nine fields: permissions, version, system, size, type, method,
        // date, time and name. Heading and summary lines fail the test below. Taking the last
        // field as the name works because these names hold no spaces.
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        if (f.size() < 9 || !f[0].startsWith('-'))
            continue;
        EXPECT_TRUE(f[4].at(0).isUpper()) << line.toStdString();
        EXPECT_EQ(f[5], "defN") << line.toStdString();
        names << f.last();
    }
    EXPECT_EQ(names, (QStringList{"sky.bmp", "star.bmp", "page.xml"}));

    // This call must come before xmllint, because it writes page8.xml.
    const QString xml = packageXml(package, out.path());
    const auto lint = run("xmllint", {"--noout", out.file("page8.xml")});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.constData();
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\"?>\n<resource name=\"QUOREL\" size=\"480x272\">"));
    // Two pages, each once: the exported one first.
    const QRegularExpression pages("<page name=\"([^\"]*)\">");
    QStringList pageNames;
    for (auto it = pages.globalMatch(xml); it.hasNext();)
        pageNames << it.next().captured(1);
    EXPECT_EQ(pageNames, (QStringList{"PG0000-Main", "PG0001-Menu"}));
    // The page keys of the first page, key before value.
    const QRegularExpression props("<property item=\"([^\"]*)\" value=\"([^\"]*)\"/>");
    QStringList keys, values;
    for (auto it = props.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        keys << m.captured(1);
        values << m.captured(2);
    }
    // Ten page keys are followed by 59 keys for the first element. Its first key is therefore at
    // index 10 and its last at index 68, where m_strAddressRule2VP is expected.
    ASSERT_GE(keys.size(), 10 + 59);
    EXPECT_EQ(keys.mid(0, 10), (QStringList{"m_strPageName", "id", "w", "h", "m_bShowImage", "m_bkgColor",
                                            "m_strBkgImage", "m_dwTime", "m_strTarget", "m_bIsTemplate"}));
    // The picture is written as sky: the number in DP0000-sky belongs to the source project and
    // would mean nothing in another one. Page names keep their key, which the importer needs to
    // match targets.
    EXPECT_EQ(values.mid(0, 10), (QStringList{"PG0000-Main", "0000", "480", "272", "1", QString::number(0x123456),
                                              "sky", "5", "PG0000-Main", "1"}));
    // The element keys of the first Touch Key.
    EXPECT_EQ(keys.mid(10, 6), (QStringList{"m_elementID", "m_elementType", "x", "y", "w", "h"}));
    // Index 11 skips the element id, whose value is not checked. The rest is the kind 100, the
    // corner (10, 20) and the size worked out from the rectangle.
    EXPECT_EQ(values.mid(11, 5), (QStringList{"100", "10", "20", "100", "50"}));
    EXPECT_EQ(keys.at(10 + 58), "m_strAddressRule2VP");
    // Searches from the given index onwards. Starting at 10 passes over the page's own properties,
    // so a key such as w is found in the first element. The key must be present, as a failed
    // search gives no usable index.
    const auto value = [&](int firstKey, const QString& key) { return values.at(keys.indexOf(key, firstKey)); };
    EXPECT_EQ(value(10, "m_strIcon"), "star");
    EXPECT_EQ(value(10, "m_i64MaxValue"), "705032704") << "the low 32 bits of 5000000000";
    EXPECT_EQ(value(10, "m_i64MinValue"), "-7");
    // The pop-up children follow as "Head" and "Body"; the static text is
    // not in the package.
    EXPECT_EQ(xml.count("<element name=\"Head\">"), 2);
    EXPECT_EQ(xml.count("<element name=\"Body\">"), 2);
    // The three Touch Keys are First, Second and Back, and the two pop-ups add a Head and a Body
    // each.
    EXPECT_EQ(xml.count("<element name="), 3 + 4);
    EXPECT_EQ(xml.count("value=\"102\""), 0);
}

// The destination already has a page and a page picture, so the imported names must get new
// numbers and the references between them must follow. PG0000-Main arrives as PG0001-Main and sky
// becomes DP0001-sky, while star, the first icon, gets number 0.
TEST(PagePackage, ImportRoundTripBetweenTwoProjects)
{
    testsupport::TempFolder out;
    const QString package = out.file("480x272.kbd");
    exportSource(package);

    TreeProject dst(480, 272, "Dst");
    // The temporary folder is placed inside the test folder, so that the last check can tell
    // whether the import cleaned up after itself.
    TempDirEnv tmp(dst.dir.file("tmp"));
    dst.newPages(1);
    ASSERT_EQ(dst.p.AddBkgImage(bmp(dst.dir.file("old.bmp"), QSize(480, 272), Qt::green)), 0);
    answer(dst, package);
    // The setup changed the project too, so the flag is cleared to see it set by the import.
    dst.p.m_bModified = 0;
    dst.select(dst.root(NODE_PAGES_ROOT));
    dst.view->OnImportPage();
    ASSERT_TRUE(dst.hasLine("SUCCESS:Import successfully!"));
    EXPECT_TRUE(dst.p.m_bModified);
    EXPECT_TRUE(dst.boxes.empty());
    // Tree: the two pages under the selected root, the pictures under
    // their roots. Table: new entries. Files: the page files.
    EXPECT_EQ(texts(dst.root(NODE_PAGES_ROOT)), (QStringList{"PG0000", "PG0001-Main", "PG0002-Menu"}));
    EXPECT_EQ(texts(dst.root(NODE_BACKGROUNDS_ROOT)), QStringList{"DP0001-sky"});
    EXPECT_EQ(texts(dst.root(NODE_ICONS_ROOT)), QStringList{"DI0000-star"});
    EXPECT_EQ(dst.p.GetPageName("PG0001"), "PG0001-Main");
    EXPECT_EQ(dst.p.GetPageName("PG0002"), "PG0002-Menu");
    EXPECT_EQ(dst.p.GetBkgImageList().size(), 2);
    EXPECT_EQ(dst.p.GetIconList().size(), 1);
    EXPECT_TRUE(QFileInfo(dst.p.GetBkgImagesDir() + "DP0001-sky.bmp").isFile());

    CWorkArea main;
    ASSERT_TRUE(readPage(dst, "PG0001", main));
    EXPECT_EQ(main.m_strPageName, "PG0001-Main");
    EXPECT_EQ(main.m_strBkgImage, "DP0001-sky");
    EXPECT_EQ(main.m_strTarget, "PG0001-Main") << "the page's own target maps to its new name";
    EXPECT_EQ(main.m_bkgColor, 0x123456u);
    EXPECT_EQ(main.m_dwTime, 5u);
    EXPECT_EQ(main.m_bIsTemplate, 1);
    const auto& elements = main.m_elementTable.GetElementList();
    ASSERT_EQ(elements.size(), 2) << "only the Touch Keys travel";
    const CPageElement& first = *elements[0];
    EXPECT_EQ(first.m_elementName, "First");
    EXPECT_EQ(first.m_rect, CRect(10, 20, 110, 70));
    EXPECT_EQ(first.m_strIcon, "DI0000-star");
    EXPECT_EQ(elements[1]->m_strIcon, "DI0000-star") << "the shared picture is imported once";
    // The low half has its top bit clear, so it comes back as a positive number. The negative
    // minimum next to it shows that the sign is kept as well.
    EXPECT_EQ(first.m_i64MaxValue, 705032704);
    EXPECT_EQ(first.m_i64MinValue, -7);
    EXPECT_EQ(first.m_strAddress, "0x000123");
    EXPECT_EQ(first.m_strTarget, "None") << "a target not imported when the key is read";
    ASSERT_TRUE(first.HasPipChildren());
    ASSERT_TRUE(first.PipWindow());
    // Unlike the key's own target, the window's target brings its page in at once, so the new name
    // is known when the window is finished.
    EXPECT_EQ(first.PipWindow()->m_strTarget, "PG0002-Menu");
    CWorkArea menu;
    ASSERT_TRUE(readPage(dst, "PG0002", menu));
    ASSERT_EQ(menu.m_elementTable.GetElementList().size(), 1);
    ASSERT_TRUE(menu.m_elementTable.GetElementList()[0]->PipWindow());
    EXPECT_EQ(menu.m_elementTable.GetElementList()[0]->PipWindow()->m_strTarget, "PG0001-Main")
        << "pages that show each other are imported once";
    // The private folder of the import is gone.
    EXPECT_TRUE(QDir(dst.dir.file("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// The document is written by the test, so it can hold what the exporter would not write: unknown
// kinds, values out of range, trailing letters and children in the wrong places.
TEST(PagePackage, AHandMadePackageDropsWhatItMustAndReadsNumbersLikeTheModule)
{
    if (!testsupport::haveProgram("zip"))
        GTEST_SKIP() << "zip is not installed";
    TreeProject t(480, 272);
    TempDirEnv tmp(t.dir.file("tmp"));
    // Of the eight elements two must remain, the Touch Key and the static text. The key has a Head
    // but no Body, and the text has both children without being a key, so neither may end up with
    // a pop-up.
    const QString elements =
        element("Key", 100,
                property("m_i64MaxValue", "705032704") + property("m_wVPMode", "70000") +
                    property("m_strAddressFg1VP", "0x000999") + property("m_uValue", "12abc") +
                    property("m_strTarget", "PG0007 Menu"),
                element("Head", 113) + element("Wrong", 114)) +
        element("Slider", 128) + element("Old", 99) + element("Tip", 119) + element("Value", 110) +
        element("Page", 108) + element("Text", 102, property("m_bPIPAlive", "1"), element("Head", 113) + element("Body", 114));
    const QString package = zipPackage(t.dir.path(), "hand.kbd", {{"page.xml", utf16Document(document("480x272", elements))}});
    answer(t, package);
    t.select(t.root(NODE_PAGES_ROOT));
    t.view->OnImportPage();
    ASSERT_TRUE(t.hasLine("SUCCESS:Import successfully!"));
    // Only the key part of the name is replaced: PG0007 Menu becomes PG0000 Menu with its space
    // kept. The page's own target is changed in the same way.
    EXPECT_EQ(texts(t.root(NODE_PAGES_ROOT)), QStringList{"PG0000 Menu"});
    CWorkArea page;
    ASSERT_TRUE(readPage(t, "PG0000", page));
    EXPECT_EQ(page.m_strPageName, "PG0000 Menu");
    // The -1 in the document wraps around to the largest unsigned 32-bit value.
    EXPECT_EQ(page.m_bkgColor, 0xFFFFFFFFu);
    EXPECT_EQ(page.m_dwTime, 0u) << "a value that does not begin with a number reads as 0";
    EXPECT_EQ(page.m_strTarget, "PG0000 Menu");
    EXPECT_EQ(page.m_strBkgImage, "None");
    const auto& list = page.m_elementTable.GetElementList();
    // Kinds below 100 and above 127 are dropped, and those that are no
    // page element (the old tip 119, a VP value, the page), so that the
    // page file reads again.
    ASSERT_EQ(list.size(), 2);
    const CPageElement& key = *list[0];
    EXPECT_EQ(key.m_elementType, kTypeTouchKey);
    EXPECT_EQ(key.m_rect, CRect(5, 6, 35, 46));
    EXPECT_EQ(key.m_i64MaxValue, 705032704);
    // The mode keeps 16 bits, so 70000 - 65536 leaves 4464.
    EXPECT_EQ(key.m_wVPMode, 70000 & 0xFFFF);
    // Reading stops at the first character that is no digit, so 12abc gives 12.
    EXPECT_EQ(key.m_uValue, 12);
    EXPECT_EQ(key.m_strAddressFg1VP, CPageElement().m_strAddressFg1VP) << "the key is read over";
    EXPECT_EQ(key.m_strTarget, "PG0000 Menu");
    // "Wrong" is no "Body": without a window the title goes too.
    EXPECT_FALSE(key.HasPipChildren());
    EXPECT_EQ(key.PipTitle(), nullptr);
    EXPECT_EQ(list[1]->m_elementType, kTypeStaticString);
    EXPECT_FALSE(list[1]->HasPipChildren()) << "only a key owns pop-up children";
}

// The archives are good and the documents are well formed here. The refusal comes from what the
// document says, and it must happen before the project is changed.
TEST(PagePackage, RefusalsOfSizeSignatureAndPageCount)
{
    if (!testsupport::haveProgram("zip"))
        GTEST_SKIP() << "zip is not installed";
    struct Case {
        const char* what;
        QString doc;
        int existingPages;
        std::vector<QString> boxes;
    };
    // An empty page element is enough to be counted. Together with the page of the document it
    // makes 2, and 2 + 999 = 1001 is one more than the project may hold.
    const QString twoPages = "<page name=\"PG0009 Sub\"/>";
    // When signature and size are both wrong, two boxes come, the signature first. The first
    // failed check therefore does not end the checking.
    const Case cases[] = {
        {"another screen", document("800x480", ""), 0, {"Please import 480x272 page file."}},
        {"another signature", document("480x272", "", "OTHER"), 0, {"Please import QUOREL page file."}},
        {"both", document("272x480", "", "X"), 0,
         {"Please import QUOREL page file.", "Please import 480x272 page file."}},
        {"1000 pages", document("480x272", "", "QUOREL", twoPages), 999,
         {"Imported pages: 2\nExisted pages: 999\nERROR: Total pages cannot exceed 1000"}},
    };
    for (const Case& c : cases) {
        TreeProject t(480, 272);
        TempDirEnv tmp(t.dir.file("tmp"));
        // These pages exist in the table alone. Nodes and page files are missing from the start,
        // so the checks for none below hold in this case too.
        for (int i = 0; i < c.existingPages; ++i)
            ASSERT_EQ(t.p.NewPage(), i);
        const QString package = zipPackage(t.dir.path(), "p.kbd", {{"page.xml", utf16Document(c.doc)}});
        answer(t, package);
        t.p.m_bModified = 0;
        t.select(t.root(NODE_PAGES_ROOT));
        t.view->OnImportPage();
        EXPECT_TRUE(t.hasLine("ERROR:Import failed!")) << c.what;
        EXPECT_EQ(t.boxes, c.boxes) << c.what;
        EXPECT_EQ(t.p.GetPageList().size(), c.existingPages) << c.what;
        EXPECT_EQ(t.root(NODE_PAGES_ROOT)->childCount(), 0) << c.what;
        EXPECT_FALSE(t.p.m_bModified) << c.what;
        EXPECT_TRUE(QDir(t.p.GetPagesDir()).entryList(QDir::Files).isEmpty()) << c.what;
    }
}

// Each archive has one thing wrong with it. The import must give the reason, end as failed and
// leave the whole test folder as it was, its temporary folder included.
TEST(PagePackage, HostileArchivesAreRefusedAndNothingAroundTheProjectChanges)
{
    if (!testsupport::haveProgram("zip"))
        GTEST_SKIP() << "zip is not installed";
    struct Case {
        const char* what;
        // Order matters for the lying size case, whose patch looks for the second entry.
        QList<QPair<QString, QByteArray>> entries; // "<abs>" stands for the test folder
        QString patch;
    };
    // The document itself could be imported, so a refusal has to come from the archive around it.
    const QByteArray doc = utf16Document(document("480x272", element("Key", 100)));
    const QByteArray picture(200, 'p');
    // Python's ZipInfo cuts a name at a NUL byte, so that byte is patched in afterwards. The Z it
    // replaces keeps the length the same and the offsets in the archive right. The huge entry
    // unpacks to 80 << 20 = 83886080 bytes. In the lying case the search from offset 4 skips the
    // first local header, and the backward search finds the last central one. The uncompressed
    // size sits 22 and 24 bytes into those headers. The truncated archive loses the central
    // directory at its end.
    const Case cases[] = {
        {"zip-slip", {{"page.xml", doc}, {"../evil.bmp", picture}}, {}},
        {"deep zip-slip", {{"page.xml", doc}, {"../../../../../../../evil.bmp", picture}}, {}},
        {"in a folder", {{"page.xml", doc}, {"sub/evil.bmp", picture}}, {}},
        {"backslashes", {{"page.xml", doc}, {"..\\evil.bmp", picture}}, {}},
        {"absolute", {{"page.xml", doc}, {"<abs>abs_evil.bmp", picture}}, {}},
        {"drive letter", {{"page.xml", doc}, {"C:evil.bmp", picture}}, {}},
        {"NUL in the name",
         {{"page.xml", doc}, {"evilZ.bmp", picture}},
         "d = d.replace(b'evilZ.bmp', b'evil\\x00.bmp')"},
        {"huge entry", {{"page.xml", doc}, {"huge.bmp.huge", QByteArray::number(80 << 20)}}, {}},
        {"lying size",
         {{"page.xml", doc}, {"lie.bmp", QByteArray(100000, 'x')}},
         // The sizes of the second entry in its local and central headers
         // say 10 bytes.
         "i = d.find(b'PK\\x03\\x04', 4)\n"
         "struct.pack_into('<I', d, i + 22, 10)\n"
         "j = d.rfind(b'PK\\x01\\x02')\n"
         "struct.pack_into('<I', d, j + 24, 10)"},
        {"twice the same name", {{"page.xml", doc}, {"page.xml", doc}}, {}},
        {"truncated", {{"page.xml", doc}, {"a.bmp", QByteArray(50000, 'a')}}, "d = d[: len(d) // 2]"},
    };
    for (const Case& c : cases) {
        TreeProject t(480, 272);
        TempDirEnv tmp(t.dir.file("tmp"));
        // A copy is needed because the absolute path is known only now, when the project of this
        // case has its folder.
        QList<QPair<QString, QByteArray>> entries = c.entries;
        for (auto& e : entries)
            e.first.replace("<abs>", t.dir.path());
        const QString package = t.dir.file("hostile.zip");
        pythonZip(package, entries, c.patch);
        ASSERT_TRUE(QFileInfo(package).isFile()) << c.what;
        // Taken after the package and the temporary folder exist, so a difference afterwards can
        // come only from the import.
        const QStringList before = listing(t.dir.path());
        answer(t, package);
        t.select(t.root(NODE_PAGES_ROOT));
        t.view->OnImportPage();
        EXPECT_TRUE(t.hasLine("ERROR:Import failed!")) << c.what;
        // The reason comes first, naming the package.
        ASSERT_GE(t.lines.size(), 2u) << c.what;
        EXPECT_TRUE(t.lines[t.lines.size() - 2].startsWith("ERROR:hostile.zip: ")) << c.what;
        EXPECT_EQ(listing(t.dir.path()), before) << c.what;
        EXPECT_EQ(t.p.GetPageList().size(), 0) << c.what;
        EXPECT_EQ(t.root(NODE_PAGES_ROOT)->childCount(), 0) << c.what;
    }
}

// Here the archive is fine and the names within the document point elsewhere. Pictures really
// exist at such places, so following a name would succeed and be noticed.
TEST(PagePackage, NamesInsideTheDocumentNameNothingOutsideThePackage)
{
    if (!testsupport::haveProgram("zip"))
        GTEST_SKIP() << "zip is not installed";
    TreeProject t(480, 272);
    TempDirEnv tmp(t.dir.file("tmp"));
    // Pictures a hostile document could name outside the import folder.
    bmp(t.dir.file("outside.bmp"), QSize(480, 272), Qt::yellow);
    // Copies lie in the test folder and in the temporary folder, where relative names from the
    // import folder could lead. They have the size of the screen, so they would not be turned away
    // for being too large.
    bmp(t.dir.file("tmp/outside.bmp"), QSize(480, 272), Qt::yellow);
    // Given without an extension, because the importer adds .bmp to the names in a document, as
    // the expected warnings show.
    const QString abs = t.dir.file("outside");
    const QString elements =
        element("A", 100, property("m_uPressType", "3") + property("m_strIcon", "../outside")) +
        element("B", 100, property("m_uPressType", "2") + property("m_strIcon", abs)) +
        element("C", 100, property("m_uPressType", "2") + property("m_strIcon", "C:outside")) +
        element("D", 100, property("m_uPressType", "3") + property("m_strIcon", "..\\outside")) +
        element("E", 100, property("m_bPIPAlive", "1"),
                element("Head", 113) + element("Body", 114, property("m_strTarget", "../PG0009")));
    // The window of element E asks for this page by name. The page must be refused, so its own
    // picture ../../outside is missing from the warnings expected below.
    const QString more = "<page name=\"../PG0009\">" + property("m_strBkgImage", "../../outside") + "</page>";
    QString doc = document("480x272", elements, "QUOREL", more);
    // Swaps the page picture in the finished document, as the helper has no parameter for it.
    doc.replace(property("m_strBkgImage", "None"), property("m_strBkgImage", "../../../outside"));
    const QString package = zipPackage(t.dir.path(), "names.kbd", {{"page.xml", utf16Document(doc)}});
    const QString project = t.p.GetProjectDir();
    // The project folder is left out of the listing because the accepted page does change it.
    const QStringList before = listing(t.dir.path(), project);
    answer(t, package);
    t.select(t.root(NODE_PAGES_ROOT));
    t.view->OnImportPage();
    // The page comes in; each picture named outside the package is named
    // in the output, and the import ends as failed.
    ASSERT_FALSE(t.lines.empty());
    EXPECT_EQ(t.lines.back(), "ERROR:Import failed!");
    for (const QString& name : {QString("../outside.bmp"), abs + ".bmp", QString("C:outside.bmp"), QString("..\\outside.bmp"),
                                QString("../../../outside.bmp")})
        EXPECT_TRUE(t.hasLine("WARNING:The picture " + name +
                              " was left out of the imported page: its name is no plain file name"))
            << name.toStdString();
    EXPECT_EQ(listing(t.dir.path(), project), before) << "nothing outside the project changed";
    EXPECT_EQ(t.p.GetBkgImageList().size(), 0);
    EXPECT_EQ(t.p.GetIconList().size(), 0);
    EXPECT_EQ(texts(t.root(NODE_PAGES_ROOT)), QStringList{"PG0000 Menu"}) << "the page named ../PG0009 is refused";
    CWorkArea page;
    ASSERT_TRUE(readPage(t, "PG0000", page));
    EXPECT_EQ(page.m_strBkgImage, "None");
    const auto& list = page.m_elementTable.GetElementList();
    // The elements themselves are kept. Only the reference that could not be followed falls back
    // to None, and E keeps its pop-up with a window that leads nowhere.
    ASSERT_EQ(list.size(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list[i]->m_strIcon, "None") << i;
    ASSERT_TRUE(list[4]->PipWindow());
    EXPECT_EQ(list[4]->PipWindow()->m_strTarget, "None");
}

// The page has an entry and a node but no file, so the export fails after a target has been
// chosen. The older file at that path must keep its content.
TEST(PagePackage, AFailedExportLeavesTheChosenFileAsItWas)
{
    TreeProject t(480, 272);
    makePage(t, "PG0000-Gone", {});
    ASSERT_TRUE(QFile::remove(t.pagePath("PG0000")));
    const QString path = t.dir.file("keep.kbd");
    ASSERT_TRUE(writeFile(path, "an older package"));
    answer(t, path);
    t.select(childWithText(t.root(NODE_PAGES_ROOT), "PG0000-Gone"));
    t.view->OnExportPage();
    EXPECT_TRUE(t.hasLine("ERROR:Export failed!"));
    EXPECT_EQ(readFile(path), "an older package");
    // An unfinished archive must not stay behind next to the target either. The hidden flag is
    // needed because the names start with a dot.
    EXPECT_EQ(QDir(t.dir.path()).entryList({".zip-*"}, QDir::Files | QDir::Hidden).size(), 0);
}

// The static text cannot be exported, so the question comes up. No must end the command without a
// file or an output line, and so must an empty path from the file dialog.
TEST(PagePackage, NoAtTheQuestionWritesNothingAndCancelDoesNothing)
{
    TreeProject t(480, 272);
    std::vector<std::unique_ptr<CPageElement>> elements;
    auto text = std::make_unique<CPageElement>();
    text->m_elementType = kTypeStaticString;
    elements.push_back(std::move(text));
    makePage(t, "PG0000", std::move(elements));
    const QString path = t.dir.file("no.kbd");
    answer(t, path, IDNO);
    t.select(childWithText(t.root(NODE_PAGES_ROOT), "PG0000"));
    t.view->OnExportPage();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(t.lines.empty());
    // The answer to the question is back to Yes here, so it is the empty path that stops the
    // export.
    answer(t, QString());
    t.view->OnExportPage();
    t.view->OnImportPage();
    EXPECT_TRUE(t.lines.empty());
}

// The new element is added to the open page in memory and not saved. Finding it in the package
// shows that the export takes the open document rather than the stored file.
TEST(PagePackage, AnOpenPageIsExportedWithItsUnsavedEdits)
{
    for (const char* tool : {"unzip", "iconv"})
        if (!testsupport::haveProgram(tool))
            GTEST_SKIP() << tool << " is not installed";
    TreeProject t(480, 272);
    t.select(t.root(NODE_PAGES_ROOT));
    t.view->OnNewPage();
    ASSERT_EQ(theApp.GetPageDocuments().size(), 1u);
    CWorkArea* open = theApp.GetPageDocuments().front()->GetWorkArea();
    ASSERT_TRUE(open);
    // The list takes a raw pointer, so the unique pointer has to give up its ownership.
    open->m_elementTable.GetElementList().append(touchKey("Unsaved").release());
    const QString path = t.dir.file("open.kbd");
    answer(t, path);
    t.select(t.root(NODE_PAGES_ROOT)->child(0));
    t.view->OnExportPage();
    ASSERT_TRUE(t.hasLine("SUCCESS:Export successfully!"));
    EXPECT_TRUE(t.boxes.empty()) << "only Touch Keys: no question";
    const QString xml = packageXml(path, t.dir.path());
    EXPECT_EQ(xml.count("<element name=\"Unsaved\">"), 1);
}

// Both pictures are called sky once their numbers are removed, and a package can hold that name
// only once. The test fixes which picture wins and how both references are mapped.
TEST(PagePackage, APagePictureAndAnIconOfOneNameShareOneEntry)
{
    testsupport::TempFolder out;
    const QString package = out.file("shared.kbd");
    {
        TreeProject src(480, 272, "Src");
        ASSERT_EQ(src.p.AddBkgImage(bmp(src.dir.file("sky.bmp"), QSize(480, 272), Qt::red)), 0);
        // The second sky.bmp needs a folder of its own, or it would overwrite the first.
        testsupport::TempFolder small;
        ASSERT_EQ(src.p.AddIcon(bmp(small.file("sky.bmp"), QSize(16, 16), Qt::blue)), 0);
        std::vector<std::unique_ptr<CPageElement>> keys;
        keys.push_back(touchKey("Icon", 2, "DI0000-sky"));
        makePage(src, "PG0000", std::move(keys), "DP0000-sky");
        answer(src, package);
        src.select(childWithText(src.root(NODE_PAGES_ROOT), "PG0000"));
        src.view->OnExportPage();
        ASSERT_TRUE(src.hasLine("SUCCESS:Export successfully!"));
    }
    TreeProject dst(480, 272, "Dst");
    TempDirEnv tmp(dst.dir.file("tmp"));
    answer(dst, package);
    dst.select(dst.root(NODE_PAGES_ROOT));
    dst.view->OnImportPage();
    ASSERT_TRUE(dst.hasLine("SUCCESS:Import successfully!"));
    // The page asked first, so sky became a page picture, and the key's
    // picture maps to that same name.
    EXPECT_EQ(dst.p.GetBkgImageList().size(), 1);
    EXPECT_EQ(dst.p.GetIconList().size(), 0);
    CWorkArea page;
    ASSERT_TRUE(readPage(dst, "PG0000", page));
    EXPECT_EQ(page.m_strBkgImage, "DP0000-sky");
    ASSERT_EQ(page.m_elementTable.GetElementList().size(), 1);
    EXPECT_EQ(page.m_elementTable.GetElementList()[0]->m_strIcon, "DP0000-sky");
    // The two pictures differ in size, so 480 x 272 proves that the stored one is the page picture
    // and not the 16 x 16 icon.
    EXPECT_EQ(QImage(dst.p.GetBkgImagesDir() + "DP0000-sky.bmp").size(), QSize(480, 272));
}

namespace {

// The 54-byte header of an uncompressed 24-bit bitmap of that size, and
// no pixels: a file that states its size and holds nothing of it.
QByteArray bitmapHeaderOnly(int width, int height)
{
    QByteArray b;
    // Bitmap headers store numbers with the low byte first, which these two helpers do for 16 and
    // 32 bits.
    auto u16 = [&b](int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto u32 = [&b](qint64 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    // Rows of a bitmap are padded to a multiple of 4 bytes. A width of 30000 gives 90000 bytes,
    // which needs no padding. Times 30000 rows this is 2700000000, too much for a signed 32-bit
    // number, so 64 bits are used.
    const qint64 row = (qint64(width) * 3 + 3) / 4 * 4;
    b.append("BM");
    u32(54 + row * height); // file size
    u32(0);                 // reserved
    u32(54);                // pixel data offset
    u32(40);                // BITMAPINFOHEADER
    u32(width);
    u32(height);
    u16(1);  // planes
    u16(24); // bits per pixel
    u32(0);  // no compression
    u32(row * height);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    return b;
}

} // namespace

// Pictures the package names but cannot give: each is named with its
// reason, the page comes in without them, and the import ends with the
// failure line.
TEST(PagePackage, EachPictureLeftOutIsNamedWithWhyAndTheImportEndsAsFailed)
{
    if (!testsupport::haveProgram("zip"))
        GTEST_SKIP() << "zip is not installed";
    // The screen size matters here, because it is the limit that the wide and huge pictures break.
    TreeProject t(480, 272);
    TempDirEnv tmp(t.dir.file("tmp"));
    const QByteArray star = readFile(bmp(t.dir.file("star.bmp"), QSize(40, 30), Qt::blue));
    const QByteArray sky = readFile(bmp(t.dir.file("sky.bmp"), QSize(480, 272), Qt::red));
    const QByteArray wide = readFile(bmp(t.dir.file("wide.bmp"), QSize(600, 300), Qt::green));
    const QByteArray full = readFile(bmp(t.dir.file("short.bmp"), QSize(100, 100), Qt::white));
    // The two helpers differ in the press type: 2 goes with an icon and 3 with a page picture. The
    // names carry no number, as in an exported package.
    const auto icon = [](const QString& name) {
        return property("m_uPressType", "2") + property("m_strIcon", name);
    };
    const auto picture = [](const QString& name) {
        return property("m_uPressType", "3") + property("m_strIcon", name);
    };
    const QString elements = element("A", 100, icon("star")) + element("B", 100, icon("short")) +
                             element("C", 100, icon("wide")) + element("D", 100, picture("huge")) +
                             element("E", 100, picture("../sky")) + element("F", 100, icon("gone"));
    QString doc = document("480x272", elements);
    doc.replace(property("m_strBkgImage", "None"), property("m_strBkgImage", "sky"));
    // The cut picture keeps its header and loses about half of its bytes, so it states a good size
    // and fails when its pixels are read. The huge one is a header alone. No entry is made for
    // gone.
    const QString package = zipPackage(t.dir.path(), "parts.kbd",
                                       {{"page.xml", utf16Document(doc)},
                                        {"star.bmp", star},
                                        {"sky.bmp", sky},
                                        {"wide.bmp", wide},
                                        {"short.bmp", full.left(full.size() / 2)},
                                        {"huge.bmp", bitmapHeaderOnly(30000, 30000)}});
    answer(t, package);
    t.select(t.root(NODE_PAGES_ROOT));
    t.view->OnImportPage();

    const QString head = "WARNING:The picture %1 was left out of the imported page: %2";
    // The warnings follow the order of the elements, B to F. The page picture sky and the star of
    // element A are fine and give none.
    const QStringList expected = {
        head.arg("short.bmp", "it is cut short or damaged and cannot be read"),
        head.arg("wide.bmp", "it is larger than the screen"),
        head.arg("huge.bmp", "it is larger than the screen"),
        head.arg("../sky.bmp", "its name is no plain file name"),
        head.arg("gone.bmp", "the package does not hold it"),
    };
    QStringList got;
    for (const QString& line : t.lines)
        if (line.startsWith("WARNING:The picture "))
            got << line;
    // Comparing the whole list checks the order too, and that no picture is named twice.
    EXPECT_EQ(got, expected);
    ASSERT_FALSE(t.lines.empty());
    EXPECT_EQ(t.lines.back(), "ERROR:Import failed!");
    EXPECT_FALSE(t.hasLine("SUCCESS:Import successfully!"));

    // What could come in did.
    EXPECT_EQ(texts(t.root(NODE_PAGES_ROOT)), QStringList{"PG0000 Menu"});
    // The flag is set although the import ended with the failure line, because the project did
    // gain a page and two pictures.
    EXPECT_TRUE(t.p.m_bModified);
    EXPECT_EQ(t.p.GetIconList().size(), 1);
    EXPECT_EQ(t.p.GetBkgImageList().size(), 1);
    CWorkArea page;
    ASSERT_TRUE(readPage(t, "PG0000", page));
    EXPECT_EQ(page.m_strBkgImage, "DP0000-sky");
    const auto& list = page.m_elementTable.GetElementList();
    ASSERT_EQ(list.size(), 6);
    EXPECT_EQ(list[0]->m_strIcon, "DI0000-star");
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(list[i]->m_strIcon, "None") << i;
}

// Font names of a package are looked up, stored and compiled as the
// project's own, which are plain file names: any other is named in the
// output and the element takes a new element's font, its pop-up title too.
TEST(PagePackage, AFontNameThatIsNoPlainFileNameTakesANewElementsFont)
{
    if (!testsupport::haveProgram("zip"))
        GTEST_SKIP() << "zip is not installed";
    TreeProject t(480, 272);
    TempDirEnv tmp(t.dir.file("tmp"));
    theApp.m_editorState.m_nLanguage = 0;
    // A new element's font: the project's default in slot 51.
    theApp.m_fontLibrary.FillModuleFonts();
    // The slot must be filled before the import, because a new element takes its font from the
    // library when it is made.
    ASSERT_EQ(theApp.m_fontLibrary.AssignModuleFont(51, "24_ASCII_SimSun-ExtB (12x24)"), 1);
    const auto font = [](const QString& name) { return property("m_strFont", name); };
    // A, B and C hold a separator of either kind. The title of E is named with two dots, which
    // have no separator and are refused all the same. D and E itself use a plain name as the
    // control.
    const QString elements =
        element("A", 100, font("../../fonts/x")) + element("B", 100, font("a/b")) + element("C", 100, font("c\\d")) +
        element("D", 100, font("16_ASCII_Sys")) +
        element("E", 100, property("m_bPIPAlive", "1") + font("16_ASCII_Sys"),
                element("Head", 113, font("..")) + element("Body", 114));
    const QString package =
        zipPackage(t.dir.path(), "fonts.kbd", {{"page.xml", utf16Document(document("480x272", elements))}});
    answer(t, package);
    t.select(t.root(NODE_PAGES_ROOT));
    t.view->OnImportPage();

    // Read from a new element, so the test compares with what the program really uses. The
    // assertion after it makes sure that the slot set above took effect.
    const QString fallback = CPageElement().m_strFont;
    ASSERT_EQ(fallback, "24_ASCII_SimSun-ExtB (12x24)");
    const QString head = "WARNING:The page package names the font \"%1\" for the element %2, which is no plain file "
                         "name: the element takes the font %3";
    QStringList got;
    for (const QString& line : t.lines)
        if (line.startsWith("WARNING:The page package names the font"))
            got << line;
    // The title is reported under its own element name, Head, and not under E, which owns it. The
    // Body gives no font and so causes no warning.
    EXPECT_EQ(got, (QStringList{head.arg("../../fonts/x", "A", fallback), head.arg("a/b", "B", fallback),
                                head.arg("c\\d", "C", fallback), head.arg("..", "Head", fallback)}));
    ASSERT_FALSE(t.lines.empty());
    EXPECT_EQ(t.lines.back(), "ERROR:Import failed!");

    CWorkArea page;
    ASSERT_TRUE(readPage(t, "PG0000", page));
    const auto& list = page.m_elementTable.GetElementList();
    ASSERT_EQ(list.size(), 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list[i]->m_strFont, fallback) << i;
    // A plain name is kept as it stands, so the replacement touches only the names that were
    // refused.
    EXPECT_EQ(list[3]->m_strFont, "16_ASCII_Sys");
    ASSERT_TRUE(list[4]->PipTitle());
    EXPECT_EQ(list[4]->PipTitle()->m_strFont, fallback);
}

} // namespace page_package_test

// The project resolution converter: the rounding of rectangles, the
// integer bilinear rule for 32-bit frames beside an independent reference,
// a whole 800 x 480 project converted to 320 x 240 (pages, pictures, frames,
// the tree file and the project file, the new project opened and compiled),
// a missing page and a cancel that leave nothing, and the dialog's command.
#include "FakePageDocument.h"
#include "MainWindowTesting.h"
#include "ScratchMounts.h"
#include "ScriptedUser.h"

#include "canvas/CElementTable.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "dialogs/CDlgResolutionResize.h"
#include "dialogs/CResolutionConverter.h"
#include "fw/base/RoundHalfAway.h"
#include "fw/gfx/BmpHeader.h"
#include "page/CPageElement.h"
#include "resources/ClibIconTable.h"
#include "fw/files/FolderLock.h"
#include "fw/sys/ProgramFolder.h"
#include "fw/ui/DialogHook.h"
#include "project/ProjectStamp.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <limits>

#include <sys/resource.h>

namespace resolution_resize_test {

using testsupport::readFile;
using testsupport::writeFile;

namespace {

void le(QByteArray& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

uint32_t rd(const QByteArray& b, int at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | uint8_t(b[at + i]);
    return v;
}

// A bottom-up 32-bit BMP laid out from the format's tables: the 14-byte
// file header, the 40-byte information header, then rows of blue, green,
// red and a fourth byte.
QByteArray bmp32(int w, int h, const std::function<uint32_t(int x, int y)>& bgra)
{
    QByteArray b("BM");
    le(b, 54 + w * h * 4, 4);
    le(b, 0, 4);
    le(b, 54, 4);
    le(b, 40, 4);
    le(b, uint32_t(w), 4);
    le(b, uint32_t(h), 4);
    le(b, 1, 2);
    le(b, 32, 2);
    le(b, 0, 4); // uncompressed
    le(b, uint32_t(w * h * 4), 4);
    le(b, 2835, 4);
    le(b, 2835, 4);
    le(b, 0, 4);
    le(b, 0, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            le(b, bgra(x, y), 4);
    return b;
}

bool writePicture(const QString& path, int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    return image.save(path, "BMP");
}

// Every file under a folder with the SHA-1 of its bytes.
QStringList listingWithHashes(const QString& folder)
{
    QStringList list;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        list << QDir(folder).relativeFilePath(path) + ' ' +
                    QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1).toHex();
    }
    list.sort();
    return list;
}

// The entries of a folder, hidden ones included.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Message boxes answered with OK, their texts kept in `boxes`.
void answerBoxesWithOk(QStringList& boxes)
{
    fw::SetDialogHook([&boxes](const fw::DialogRequest& r) {
        boxes << r.text;
        fw::DialogAnswer a;
        a.result = IDOK;
        return a;
    });
}

// A main window with a new 800 x 480 project holding a page of elements
// (a touch key with its pop-up window among them), a global page, a
// background, an icon, an animation with a 24-bit and a 32-bit frame, a
// user file and a sound.
struct ResizeFixture : CommandsFixture {
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = openFrame();
    ProjectCloser closer{*frame};
    CProjectManager& p = openProject();
    QString src = dir.path() + "src/";
    QString out = dir.path() + "out/";

    ResizeFixture()
    {
        // The program's own font files, which a compile copies.
        fw::SetProgramFolder(QCoreApplication::applicationDirPath() + "/../bin/");
        QDir().mkpath(src);
        QDir().mkpath(out);
        user.newProjectLocation = work;
        frame->Router().Route(32791);
    }
    ~ResizeFixture() { fw::SetProgramFolder(QString()); }

    // F7 with the settings of a plain compile; the lines it printed.
    QStringList compile()
    {
        theApp.m_editorState.m_bSaveBeforeCompile = 0;
        theApp.m_editorState.m_bRememberSaveChoice = 0;
        theApp.m_editorState.m_bOpenOutputFolder = 0;
        theApp.m_editorState.m_bOutputImageFile = 0;
        const qsizetype before = CommandsFixture::outputLines(*frame).size();
        frame->Router().Route(33058);
        return CommandsFixture::outputLines(*frame).mid(before);
    }

    void fill()
    {
        ASSERT_TRUE(p.m_bLoaded);
        ASSERT_EQ(p.m_nScreenWidth, 800);
        ASSERT_EQ(p.m_nScreenHeight, 480);
        ASSERT_TRUE(writePicture(src + "sky.bmp", 800, 480, qRgb(10, 120, 200)));
        ASSERT_TRUE(writePicture(src + "dot.bmp", 32, 24, qRgb(250, 250, 0)));
        ASSERT_EQ(p.AddBkgImage(src + "sky.bmp"), 0);
        ASSERT_EQ(p.AddIcon(src + "dot.bmp"), 0);

        ASSERT_EQ(p.NewAnimation(), 0);
        CAniPackage* animation = p.FindAnimation("ANI000");
        ASSERT_TRUE(animation);
        ASSERT_TRUE(writePicture(p.GetAnimationsDir() + "ANI000/a.bmp", 40, 30, qRgb(0, 200, 0)));
        ASSERT_TRUE(writeFile(p.GetAnimationsDir() + "ANI000/b.bmp", bmp32(40, 30, [](int x, int y) {
                                  return uint32_t(x * 6) | uint32_t(y * 8) << 8 | 0x40u << 16 |
                                         uint32_t(x < 20 ? 0xFF : 0x80) << 24;
                              })));
        animation->AddFrame("a.bmp");
        animation->AddFrame("b.bmp");
        animation->m_nWidth = 40;
        animation->m_nHeight = 30;

        ASSERT_EQ(p.m_waveInfo.AddWave("beep"), 0);
        ASSERT_TRUE(writeFile(p.GetWaveDir() + p.m_waveInfo.GetList().back()->m_strFileName, QByteArray(64, 'w')));
        ASSERT_TRUE(writeFile(src + "table.bin", QByteArray("\x01\x02\x03\x04\x05", 5)));
        ASSERT_FALSE(p.m_usrBinTable.AddUserBin(src + "table.bin").isEmpty());
        ASSERT_TRUE(writeFile(p.GetResourceDir() + "Modbus.xml", "<?xml version=\"1.0\"?>\n<Modbus/>\n"));

        p.ClosePageDocuments();
        CWorkArea area;
        area.ResetPage();
        area.m_strPageName = "PG0000";
        area.m_bShowImage = 1;
        area.m_strBkgImage = "DP0000-sky";
        auto add = [&](int kind, CRect rect) {
            auto* e = new CPageElement;
            e->m_elementType = kind;
            e->m_elementID = int(area.m_elementTable.GetElementList().size()) + 1;
            e->m_rect = rect;
            CElementTable::ApplyCreationDefaults(*e, kind);
            area.m_elementTable.GetElementList().append(e);
            return e;
        };
        add(102, CRect(15, 13, 799, 479));
        add(106, CRect(-2, 0, 40, 30));
        CPageElement* key = add(100, CRect(100, 100, 200, 150));
        key->CreatePipWindows(1, 1);
        ASSERT_TRUE(key->PipWindow() && key->PipTitle());
        key->PipWindow()->m_iMaxValue = 15;
        key->PipWindow()->m_iMinValue = 13;
        FakePageDocument page("PG0000", &area);
        ASSERT_TRUE(p.SavePageDocument(page));

        ASSERT_EQ(p.NewGlobalPage(), 0);
        CWorkArea global;
        global.ResetPage();
        global.m_strPageName = "GPG000";
        auto* e = new CPageElement;
        e->m_elementType = 102;
        e->m_elementID = 1;
        e->m_rect = CRect(400, 240, 800, 480);
        CElementTable::ApplyCreationDefaults(*e, 102);
        global.m_elementTable.GetElementList().append(e);
        FakePageDocument globalPage("GPG000", &global);
        ASSERT_TRUE(p.SavePageDocument(globalPage));
        ASSERT_TRUE(frame->SaveProjectFiles());
    }

    ResolutionConversionPlan plan(const QString& name = "Demo@320x240", int w = 320, int h = 240, int rotation = 0)
    {
        return PlanResolutionConversion(p, out, name, w, h, rotation);
    }

    // The elements of a page file of the new project.
    static QList<CRect> rects(const QString& path, uint32_t version, CPageElement** pipWindow = nullptr)
    {
        CWorkArea area;
        QString error;
        EXPECT_TRUE(LoadPageFile(path, version, area, &error)) << error.toStdString();
        QList<CRect> list;
        for (CPageElement* e : area.m_elementTable.GetElementList()) {
            list << e->m_rect;
            if (pipWindow && e->PipWindow()) {
                static CPageElement copy;
                copy.m_rect = e->PipWindow()->m_rect;
                copy.m_iMaxValue = e->PipWindow()->m_iMaxValue;
                copy.m_iMinValue = e->PipWindow()->m_iMinValue;
                *pipWindow = &copy;
            }
        }
        return list;
    }
};

} // namespace

TEST(ResolutionResize, RoundingAndScaledRectangles)
{
    struct Case {
        float x;
        int rounded;
    } cases[] = {{6.0f, 6}, {5.2f, 5}, {319.6f, 320}, {-2.5f, -3}, {2.5f, 3}, {-0.4f, 0}, {0.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundHalfAway(c.x), c.rounded) << c.x;
    // 800 x 480 to 320 x 240: factors 0.4 and 0.5.
    const float fx = 320.0f / 800.0f, fy = 240.0f / 480.0f;
    EXPECT_EQ(CResolutionConverter::ScaleRect(CRect(15, 13, 799, 479), fx, fy), CRect(6, 7, 320, 240));
    EXPECT_EQ(CResolutionConverter::ScaleRect(CRect(13, -5, 100, 6), fx, fy), CRect(5, -3, 40, 3));
    EXPECT_EQ(CResolutionConverter::ScaleSize(QSize(32, 24), fx, fy), QSize(13, 12));
    EXPECT_EQ(CResolutionConverter::ScaleSize(QSize(1, 1), fx, fy), QSize(1, 1)) << "never below one pixel";
}

TEST(ResolutionResize, ThirtyTwoBitFramesFollowTheBilinearRuleBesideAnIndependentReference)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int w0, h0, w1, h1;
    } cases[] = {{5, 4, 3, 2}, {4, 4, 9, 7}, {7, 3, 7, 3}, {6, 5, 2, 9}};
    // The reference: plain bilinear interpolation on the corner-aligned
    // grid in floating point, each byte rounded, the fourth byte then 0
    // unless 255.
    const QString script = dir.path() + "/ref.py";
    ASSERT_TRUE(writeFile(script, R"PY(
import struct, sys
data = open(sys.argv[1], 'rb').read()
w0, h0 = struct.unpack_from('<ii', data, 18)
off = struct.unpack_from('<I', data, 10)[0]
w1, h1 = int(sys.argv[2]), int(sys.argv[3])
def px(x, y, k): return data[off + (y * w0 + x) * 4 + k]
out = bytearray()
for y in range(h1):
    fy = y * (h0 - 1) / (h1 - 1)
    y0 = int(fy); y1 = min(y0 + 1, h0 - 1); ty = fy - y0
    for x in range(w1):
        fx = x * (w0 - 1) / (w1 - 1)
        x0 = int(fx); x1 = min(x0 + 1, w0 - 1); tx = fx - x0
        for k in range(4):
            v = (px(x0, y0, k) * (1 - tx) + px(x1, y0, k) * tx) * (1 - ty) + \
                (px(x0, y1, k) * (1 - tx) + px(x1, y1, k) * tx) * ty
            v = int(v + 0.5)
            if k == 3 and v != 255: v = 0
            out.append(v)
sys.stdout.buffer.write(bytes(out))
)PY"));
    for (const Case& c : cases) {
        const QByteArray source = bmp32(c.w0, c.h0, [&](int x, int y) {
            return uint32_t((x * 37 + y * 11) & 0xFF) | uint32_t((x * 5 + y * 53) & 0xFF) << 8 |
                   uint32_t((x * y * 29) & 0xFF) << 16 | uint32_t((x + y) % 3 == 0 ? 0xFF : (x * 40) & 0xFF) << 24;
        });
        const QString path = dir.path() + QString("/f%1x%2.bmp").arg(c.w0).arg(c.h0);
        ASSERT_TRUE(writeFile(path, source));
        QString error;
        const QByteArray ours = CResolutionConverter::ScaleBitmap32(source, QSize(c.w1, c.h1), &error);
        ASSERT_FALSE(ours.isEmpty()) << error.toStdString();

        // Headers: the source's, with the new sizes.
        ASSERT_EQ(ours.size(), 54 + c.w1 * c.h1 * 4);
        EXPECT_EQ(rd(ours, 2, 4), uint32_t(ours.size()));
        EXPECT_EQ(rd(ours, 10, 4), 54u);
        EXPECT_EQ(rd(ours, 18, 4), uint32_t(c.w1));
        EXPECT_EQ(rd(ours, 22, 4), uint32_t(c.h1));
        EXPECT_EQ(rd(ours, 28, 2), 32u);
        EXPECT_EQ(rd(ours, 34, 4), uint32_t(c.w1 * c.h1 * 4));
        EXPECT_EQ(ours.mid(38, 16), source.mid(38, 16));

        QProcess python;
        python.start("python3", {script, path, QString::number(c.w1), QString::number(c.h1)});
        ASSERT_TRUE(python.waitForFinished(30000));
        const QByteArray reference = python.readAllStandardOutput();
        ASSERT_EQ(reference.size(), c.w1 * c.h1 * 4) << python.readAllStandardError().toStdString();
        // The integer rule rounds once at the end, the reference in floating
        // point: within one step of each colour byte. The fourth byte is
        // only ever 0 or 255, and 255 exactly where the reference's is.
        for (int i = 0; i < reference.size(); ++i) {
            const int a = uint8_t(ours[54 + i]), b = uint8_t(reference[i]);
            if (i % 4 == 3) {
                EXPECT_TRUE(a == 0 || a == 255) << i;
                EXPECT_EQ(a, b) << "alpha at byte " << i;
            } else {
                EXPECT_LE(std::abs(a - b), 1) << c.w0 << 'x' << c.h0 << " to " << c.w1 << 'x' << c.h1 << " byte " << i;
            }
        }
    }
    // What is no uncompressed 32-bit BMP is refused with a reason.
    QString error;
    EXPECT_TRUE(CResolutionConverter::ScaleBitmap32(QByteArray("BM") + QByteArray(60, '\0'), QSize(2, 2), &error)
                    .isEmpty());
    EXPECT_FALSE(error.isEmpty());
    QByteArray cut = bmp32(4, 4, [](int, int) { return 0u; });
    cut.chop(10);
    EXPECT_TRUE(CResolutionConverter::ScaleBitmap32(cut, QSize(2, 2), &error).isEmpty());
    // A side of one pixel takes the middle of the source.
    const QByteArray one = CResolutionConverter::ScaleBitmap32(
        bmp32(3, 1, [](int x, int) { return uint32_t(x * 100) | 0xFF000000u; }), QSize(1, 1), &error);
    ASSERT_EQ(one.size(), 58);
    EXPECT_EQ(uint8_t(one[54]), 100);
}

TEST(ResolutionResize, AProjectConvertedTo320x240OpensAndCompiles)
{
    ResizeFixture f;
    ASSERT_NO_FATAL_FAILURE(f.fill());
    const QString source = f.p.GetProjectDir();
    const QStringList sourceBefore = listingWithHashes(source);
    const QByteArray projectFileBefore = readFile(source + "Demo.vz9");

    CResolutionConverter converter(f.plan());
    std::atomic<bool> keepGoing{true};
    QList<int> progress;
    ASSERT_TRUE(converter.Run(keepGoing, [&](int percent) { progress << percent; }))
        << converter.Error().toStdString();
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.back(), 100);
    for (int i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i], progress[i - 1]);

    // The open project and its folder are as they were.
    EXPECT_EQ(f.p.m_strProjectName, "Demo");
    EXPECT_EQ(f.p.m_nScreenWidth, 800);
    EXPECT_EQ(f.p.FindAnimation("ANI000")->m_nWidth, 40);
    EXPECT_EQ(listingWithHashes(source), sourceBefore);

    const QString t = f.out + "Demo@320x240/";
    EXPECT_EQ(entriesOf(f.out), QStringList{"Demo@320x240"}) << "no staging folder is left";
    EXPECT_EQ(entriesOf(t), (QStringList{"Demo@320x240.vz9", "Demo@320x240.xml", "Resource"}));
    for (const char* folder :
         {"Animations", "Background Images", "Font", "Icons", "Pages", "USRBIN", "Wave", "Global Pages"})
        EXPECT_TRUE(QFileInfo(t + "Resource/" + folder).isDir()) << folder;

    // Pages: rectangles by the rounding; the pop-up window and its position.
    const uint32_t v = stamp::kCurrent;
    CPageElement* window = nullptr;
    EXPECT_EQ(ResizeFixture::rects(t + "Resource/Pages/PG0000", v, &window),
              (QList<CRect>{CRect(6, 7, 320, 240), CRect(-1, 0, 16, 15), CRect(40, 50, 80, 75)}));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->m_iMaxValue, 6);
    EXPECT_EQ(window->m_iMinValue, 7);
    EXPECT_EQ(ResizeFixture::rects(t + "Resource/Global Pages/GPG000", v), (QList<CRect>{CRect(160, 120, 320, 240)}));

    // Pictures: the background fills the new screen, the icon and frames
    // by the factors; 24-bit stays 24-bit, the 32-bit frame keeps only
    // opaque or clear pixels.
    auto bmpInfo = [](const QString& path) {
        const QByteArray b = readFile(path);
        return b.size() < 54 ? QString("none")
                             : QString("%1x%2x%3").arg(rd(b, 18, 4)).arg(rd(b, 22, 4)).arg(rd(b, 28, 2));
    };
    EXPECT_EQ(bmpInfo(t + "Resource/Background Images/DP0000-sky.bmp"), "320x240x24");
    EXPECT_EQ(bmpInfo(t + "Resource/Icons/DI0000-dot.bmp"), "13x12x24");
    EXPECT_EQ(bmpInfo(t + "Resource/Animations/ANI000/a.bmp"), "16x15x24");
    EXPECT_EQ(bmpInfo(t + "Resource/Animations/ANI000/b.bmp"), "16x15x32");
    const QByteArray frame32 = readFile(t + "Resource/Animations/ANI000/b.bmp");
    for (int i = 54 + 3; i < frame32.size(); i += 4)
        EXPECT_TRUE(uint8_t(frame32[i]) == 0 || uint8_t(frame32[i]) == 255);
    EXPECT_EQ(QImage(t + "Resource/Background Images/DP0000-sky.bmp").pixel(160, 120), qRgb(10, 120, 200));

    // Copies.
    EXPECT_EQ(readFile(t + "Resource/USRBIN/table.bin"), QByteArray("\x01\x02\x03\x04\x05", 5));
    EXPECT_TRUE(QFileInfo::exists(t + "Resource/USRBIN/Usrbin.qxb"));
    EXPECT_TRUE(QFileInfo::exists(t + "Resource/Wave/waves.data"));
    EXPECT_EQ(readFile(t + "Resource/Modbus.xml"), readFile(source + "Resource/Modbus.xml"));
    EXPECT_EQ(entriesOf(t + "Resource/Font"), entriesOf(source + "Resource/Font"));

    // The tree file differs only in the project node's name.
    QByteArray tree = readFile(source + "Demo.xml");
    ASSERT_TRUE(tree.contains("name=\"Demo\""));
    tree.replace("name=\"Demo\"", "name=\"Demo@320x240\"");
    EXPECT_EQ(readFile(t + "Demo@320x240.xml"), tree);
    QProcess xmllint;
    xmllint.start("xmllint", {"--noout", t + "Demo@320x240.xml"});
    ASSERT_TRUE(xmllint.waitForFinished(30000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();

    // The project file: the new name, size, rotation and frame size; the
    // rest as the open project writes it.
    const QByteArray newFile = readFile(t + "Demo@320x240.vz9");
    EXPECT_EQ(readFile(source + "Demo.vz9"), projectFileBefore);
    f.frame->CloseProjectNoSave();
    f.frame->OpenProjectFile(t + "Demo@320x240.vz9");
    settle();
    ASSERT_TRUE(f.p.m_bLoaded);
    EXPECT_EQ(f.p.m_strProjectName, "Demo@320x240");
    EXPECT_EQ(f.p.m_nScreenWidth, 320);
    EXPECT_EQ(f.p.m_nScreenHeight, 240);
    EXPECT_EQ(f.p.m_nRotation, 0);
    ASSERT_TRUE(f.p.FindAnimation("ANI000"));
    EXPECT_EQ(f.p.FindAnimation("ANI000")->m_nWidth, 16);
    EXPECT_EQ(f.p.FindAnimation("ANI000")->m_nHeight, 15);
    EXPECT_EQ(f.p.GetPageList().size(), 1);
    EXPECT_EQ(f.p.GetGlobalPageList().size(), 1);

    // It compiles.
    const QStringList after = f.compile();
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.back(), "> SUCCESS:Compile Done") << after.join('\n').toStdString();
    EXPECT_EQ(QFileInfo(f.p.GetModuleOutputDir() + "DP0000.bin").size(), 320 * 240 * 2);
}

// A project of a model with icon libraries, whose library holds a 24-bit
// BMP icon and a PNG icon with a clear half: its copy for 320 x 480 holds
// the library's pictures resampled by the factors (the PNG still a PNG with
// its alpha), records their new sizes, opens, sizes its elements by them
// and compiles.
TEST(ResolutionResize, AProjectWithAnIconPackConvertedTo320x480OpensAndCompiles)
{
    ResizeFixture f;
    ASSERT_NO_FATAL_FAILURE(f.fill());
    f.p.m_config.m_strDeviceModel = "LM800x480-12"; // icon libraries and PNG icons
    ASSERT_TRUE(f.p.m_config.WriteConfigIni());
    ASSERT_EQ(f.p.NewIconLibrary(), 1);
    ClibIconPackage* library = f.p.FindIconLibrary("ICO001");
    ASSERT_TRUE(library);
    const QString folder = f.p.GetIconLibraryDir() + "ICO001/";
    ASSERT_TRUE(writePicture(folder + "LDI0000.bmp", 32, 24, qRgb(90, 160, 30)));
    QImage half(20, 10, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            half.setPixel(x, y, qRgba(200, 0, 0, 255));
    ASSERT_TRUE(half.save(folder + "LDI0001.png", "PNG"));
    library->AddIcon(0, 32, 24, folder + "LDI0000.bmp");
    library->AddIcon(1, 20, 10, folder + "LDI0001.png");
    library->GetUsedIds().Insert(0);
    library->GetUsedIds().Insert(1);
    ASSERT_TRUE(f.frame->SaveProjectFiles());

    CResolutionConverter converter(f.plan("Demo@320x480", 320, 480, 0));
    std::atomic<bool> keepGoing{true};
    ASSERT_TRUE(converter.Run(keepGoing)) << converter.Error().toStdString();
    EXPECT_EQ(library->GetIcons()[0]->m_nWidth, 32) << "the open project keeps its sizes";
    EXPECT_EQ(library->GetIcons()[0]->m_nSize, 32 * 24 * 2);

    // 800 x 480 to 320 x 480: widths by 0.4, heights as they are.
    const QString t = f.out + "Demo@320x480/Resource/IconLibrary/ICO001/";
    EXPECT_EQ(entriesOf(t), (QStringList{"LDI0000.bmp", "LDI0001.png"}));
    if (testsupport::haveProgram("identify")) {
        const auto r = testsupport::run("identify", {"-format", "%m %wx%h %[channels]\n", t + "LDI0000.bmp",
                                                     t + "LDI0001.png"});
        EXPECT_EQ(QString::fromUtf8(r.out), "BMP3 13x24 srgb\nPNG 8x10 srgba\n") << r.err.toStdString();
    }
    const QImage png(t + "LDI0001.png");
    ASSERT_EQ(png.size(), QSize(8, 10));
    EXPECT_EQ(qAlpha(png.pixel(1, 5)), 255);
    EXPECT_EQ(qAlpha(png.pixel(6, 5)), 0);

    f.frame->CloseProjectNoSave();
    f.frame->OpenProjectFile(f.out + "Demo@320x480/Demo@320x480.vz9");
    settle();
    ASSERT_TRUE(f.p.m_bLoaded);
    EXPECT_EQ(f.p.m_nScreenWidth, 320);
    const ClibIconPackage* copy = f.p.FindIconLibrary("ICO001");
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->GetIcons().size(), 2);
    EXPECT_EQ(copy->GetIcons()[0]->m_strPath, f.p.GetIconLibraryDir() + "ICO001/LDI0000.bmp");
    EXPECT_EQ(QSize(copy->GetIcons()[0]->m_nWidth, copy->GetIcons()[0]->m_nHeight), QSize(13, 24));
    EXPECT_EQ(copy->GetIcons()[0]->m_nSize, 13 * 24 * 2);
    EXPECT_EQ(QSize(copy->GetIcons()[1]->m_nWidth, copy->GetIcons()[1]->m_nHeight), QSize(8, 10));
    EXPECT_EQ(f.p.GetIconSize("LDI0000", "ICO001"), CSize(13, 24)) << "what the library's elements are sized by";

    const QStringList lines = f.compile();
    EXPECT_TRUE(lines.contains("> ICO001   OK")) << lines.join('\n').toStdString();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.back(), "> SUCCESS:Compile Done") << lines.join('\n').toStdString();
    // The library file's index: the BMP as module pixels, the PNG as RGBA
    // pixels, each of its new size.
    const QByteArray compiled = readFile(f.p.GetModuleOutputDir() + "ICO001.bin");
    ASSERT_GE(compiled.size(), 8 + 2 * 16);
    EXPECT_EQ(rd(compiled, 2, 2), 2u);
    EXPECT_EQ(rd(compiled, 8, 2), 0u);
    EXPECT_EQ(rd(compiled, 10, 2), 13u);
    EXPECT_EQ(rd(compiled, 12, 2), 24u);
    EXPECT_EQ(rd(compiled, 20, 4), 13u * 24 * 2);
    EXPECT_EQ(rd(compiled, 24, 2), 2u);
    EXPECT_EQ(rd(compiled, 26, 2), 8u);
    EXPECT_EQ(rd(compiled, 28, 2), 10u);
    EXPECT_EQ(rd(compiled, 36, 4), 8u * 10 * 4);
    EXPECT_EQ(rd(compiled, 4, 4), uint32_t(compiled.size()));
}

TEST(ResolutionResize, AFailureOrACancelLeavesNothingAndTheSourceUnchanged)
{
    ResizeFixture f;
    ASSERT_NO_FATAL_FAILURE(f.fill());
    const QString source = f.p.GetProjectDir();
    const QStringList sourceBefore = listingWithHashes(source);

    // A listed page whose file is missing.
    {
        ResolutionConversionPlan plan = f.plan();
        plan.pages << "PG0001";
        CResolutionConverter converter(plan);
        std::atomic<bool> keepGoing{true};
        EXPECT_FALSE(converter.Run(keepGoing));
        EXPECT_TRUE(converter.Error().contains("PG0001")) << converter.Error().toStdString();
        EXPECT_TRUE(entriesOf(f.out).isEmpty()) << entriesOf(f.out).join(' ').toStdString();
    }
    // A cancel halfway, on the many threads of the pictures step.
    {
        ResolutionConversionPlan plan = f.plan();
        for (int i = 0; i < 40; ++i)
            plan.icons << "DI0000-dot";
        plan.threads = 4;
        CResolutionConverter converter(plan);
        std::atomic<bool> keepGoing{true};
        int last = 0;
        EXPECT_FALSE(converter.Run(keepGoing, [&](int percent) {
            last = percent;
            if (percent >= 40)
                keepGoing = false;
        }));
        EXPECT_GE(last, 40);
        EXPECT_LT(last, 100);
        EXPECT_TRUE(converter.Error().isEmpty()) << "a cancel is no failure to report";
        EXPECT_TRUE(entriesOf(f.out).isEmpty()) << entriesOf(f.out).join(' ').toStdString();
    }
    // A target that exists is refused before anything is made.
    {
        ASSERT_TRUE(QDir().mkpath(f.out + "Demo@320x240"));
        ASSERT_TRUE(writeFile(f.out + "Demo@320x240/keep.txt", "mine"));
        CResolutionConverter converter(f.plan());
        std::atomic<bool> keepGoing{true};
        EXPECT_FALSE(converter.Run(keepGoing));
        EXPECT_EQ(entriesOf(f.out), QStringList{"Demo@320x240"});
        EXPECT_EQ(entriesOf(f.out + "Demo@320x240"), QStringList{"keep.txt"});
    }
    EXPECT_EQ(listingWithHashes(source), sourceBefore);
    EXPECT_EQ(f.p.m_strProjectName, "Demo");
}

// A target folder in an output folder this user cannot write, on a
// read-only file system or a full disk: the conversion fails with the
// folder and the system's reason, and leaves nothing there.
TEST(ResolutionResize, ATargetThatCannotBeWrittenSaysWhyAndLeavesNothing)
{
    enum class Kind { NoWriteBit, ReadOnlyFileSystem, FullDisk };
    const struct {
        const char* what;
        Kind kind;
        const char* below; // the output folder below the one prepared
        const char* reason;
    } rows[] = {
        {"an output folder this user cannot write", Kind::NoWriteBit, "", "Permission denied"},
        {"an output folder to be made in one this user cannot write", Kind::NoWriteBit, "new/", "Permission denied"},
        {"a read-only file system", Kind::ReadOnlyFileSystem, "", "Read-only file system"},
        {"a full disk", Kind::FullDisk, "", "No space left on device"},
    };
    std::string notTried;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ResizeFixture f;
        ASSERT_NO_FATAL_FAILURE(f.fill());
        const QString source = f.p.GetProjectDir();
        const QStringList sourceBefore = listingWithHashes(source);
        std::unique_ptr<testsupport::ScratchTmpfs> disk;
        std::unique_ptr<testsupport::Unprivileged> rights;
        if (row.kind != Kind::NoWriteBit) {
            disk = std::make_unique<testsupport::ScratchTmpfs>(f.out, "64k");
            if (!disk->mounted()) {
                notTried += std::string("\n") + row.what + ": " + disk->why;
                continue;
            }
            ASSERT_TRUE(row.kind == Kind::FullDisk ? disk->leaveFree(0) : disk->setReadOnly(true));
        }
        const QStringList outBefore = entriesOf(f.out);
        const ResolutionConversionPlan plan =
            PlanResolutionConversion(f.p, f.out + row.below, "Demo@320x240", 320, 240, 0);
        if (row.kind == Kind::NoWriteBit) {
            QFile::setPermissions(f.out, QFileDevice::Permissions(0x5555));
            rights = std::make_unique<testsupport::Unprivileged>(f.dir.path());
            if (!testsupport::Unprivileged::BitsBind()) {
                rights.reset();
                QFile::setPermissions(f.out, QFileDevice::Permissions(0x7777));
                notTried += std::string("\n") + row.what + ": permission bits do not bind for this user";
                continue;
            }
        }
        CResolutionConverter converter(plan);
        std::atomic<bool> keepGoing{true};
        const bool converted = converter.Run(keepGoing);
        rights.reset();
        QFile::setPermissions(f.out, QFileDevice::Permissions(0x7777));
        EXPECT_FALSE(converted);
        EXPECT_TRUE(converter.Error().contains(f.out.chopped(1))) << converter.Error().toStdString();
        EXPECT_TRUE(converter.Error().contains(row.reason)) << converter.Error().toStdString();
        EXPECT_EQ(entriesOf(f.out), outBefore);
        EXPECT_EQ(listingWithHashes(source), sourceBefore);
    }
    if (!notTried.empty())
        GTEST_SKIP() << "rows not tried:" << notTried;
}

TEST(ResolutionResize, TheOutputDoesNotDependOnTheNumberOfThreads)
{
    ResizeFixture f;
    ASSERT_NO_FATAL_FAILURE(f.fill());
    QStringList listings;
    for (int threads : {1, 3}) {
        ResolutionConversionPlan plan = f.plan(QString("T%1").arg(threads));
        plan.threads = threads;
        CResolutionConverter converter(plan);
        std::atomic<bool> keepGoing{true};
        ASSERT_TRUE(converter.Run(keepGoing)) << converter.Error().toStdString();
        QStringList listing = listingWithHashes(f.out + QString("T%1/Resource").arg(threads));
        listings << listing.join('\n');
    }
    EXPECT_EQ(listings[0], listings[1]);
}

namespace {

long minorFaults()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

} // namespace

// Pictures of one size converted one after another on a thread are read
// and decoded into the memory of the one before: each further background
// costs the system far fewer fresh pages than its file and its decoded
// pixels take (some 650 at 800 x 480), and the results stay those of a
// picture converted alone.
TEST(ResolutionResize, PicturesOneAfterAnotherAreDecodedIntoTheSameMemory)
{
    ResizeFixture f;
    ASSERT_NO_FATAL_FAILURE(f.fill());
    constexpr int kMore = 9;
    for (int i = 1; i <= kMore; ++i) {
        const QString path = f.src + QString("sky%1.bmp").arg(i);
        ASSERT_TRUE(writePicture(path, 800, 480, qRgb(10 * i, 120, 200)));
        ASSERT_EQ(f.p.AddBkgImage(path), i);
    }
    const auto convert = [&](const QString& name, int backgrounds, long* faults) {
        ResolutionConversionPlan plan = f.plan(name, 80, 48);
        plan.threads = 1;
        plan.backgroundImages = plan.backgroundImages.mid(0, backgrounds);
        CResolutionConverter converter(plan);
        std::atomic<bool> keepGoing{true};
        const long before = minorFaults();
        ASSERT_TRUE(converter.Run(keepGoing)) << converter.Error().toStdString();
        *faults = minorFaults() - before;
    };
    // A first conversion makes what every conversion keeps.
    long one = 0, all = 0;
    ASSERT_NO_FATAL_FAILURE(convert("First", 1, &one));
    ASSERT_NO_FATAL_FAILURE(convert("One", 1, &one));
    ASSERT_NO_FATAL_FAILURE(convert("All", 1 + kMore, &all));
    EXPECT_LT(all - one, kMore * 300) << one << " page faults with one background, " << all << " with all";
    // Each as if converted alone: the sky of its own colour.
    const QString backgrounds = f.out + "All/Resource/Background Images/";
    QStringList names = QDir(backgrounds).entryList({"*.bmp"}, QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 1 + kMore);
    for (const QString& name : names) {
        const QImage picture(backgrounds + name);
        ASSERT_EQ(picture.size(), QSize(80, 48)) << name.toStdString();
        const QRegularExpressionMatch sky = QRegularExpression("sky(\\d*)\\.bmp$").match(name);
        ASSERT_TRUE(sky.hasMatch()) << name.toStdString();
        const int i = std::max(1, sky.captured(1).toInt()); // the first sky is of the first colour
        EXPECT_EQ(picture.pixel(40, 24), qRgb(10 * i, 120, 200)) << name.toStdString();
    }
}

TEST(ResolutionResize, TheDialogOfTheMainWindowCommand)
{
    ResizeFixture f;
    ASSERT_NO_FATAL_FAILURE(f.fill());
    const QString location = f.p.m_strLocation;
    std::unique_ptr<CDlgResolutionResize> shown;
    bool ran = false;
    f.user.onOtherModal = [&](QDialog& dialog) {
        auto* d = dynamic_cast<CDlgResolutionResize*>(&dialog);
        EXPECT_TRUE(d);
        if (!d)
            return IDCANCEL;
        ran = true;
        EXPECT_EQ(d->windowTitle(), "Project Resolution Resize");
        EXPECT_EQ(d->SizeList()->count(), 24);
        EXPECT_EQ(d->SizeList()->currentIndex(), 2);
        EXPECT_EQ(d->NameEdit()->text(), "Demo@320x240");
        EXPECT_EQ(d->OutputEdit()->text(), location);
        // Both 480 x 480 entries name the same suffix; the second turns.
        d->OnSelChangeSize(11);
        EXPECT_EQ(d->NameEdit()->text(), "Demo@480x480");
        EXPECT_EQ(d->m_nNewRotation, 90);
        d->OnSelChangeSize(2);
        // An output path without its trailing "/" names the same folder.
        d->OutputEdit()->setText(f.out.chopped(1));
        d->OnResize();
        EXPECT_EQ(d->m_strTargetDir, f.out + "Demo@320x240/");
        EXPECT_FLOAT_EQ(d->m_fScaleX, 0.4f);
        EXPECT_FLOAT_EQ(d->m_fScaleY, 0.5f);
        d->WaitForResult();
        EXPECT_EQ(d->ResultLabel()->text(), "Successful!") << d->LastError().toStdString();
        EXPECT_EQ(d->Progress()->value(), 100);
        EXPECT_EQ(d->ResizeButton()->text(), "Resize");
        // Again: the folder is there now.
        d->OnResize();
        EXPECT_FALSE(d->IsConverting());
        return IDOK;
    };
    f.frame->Router().Route(33165);
    EXPECT_TRUE(ran);
    EXPECT_EQ(f.user.count("box:Path:" + f.out + "Demo@320x240/ already exists"), 1)
        << "the second Resize names the existing folder";
    EXPECT_TRUE(QFileInfo::exists(f.out + "Demo@320x240/Demo@320x240.vz9"));
}

// The Lua scripts are not carried into the new project, which keeps the
// module model that runs them: the conversion's lines say so, naming them,
// and the new project compiles without them.
TEST(ResolutionResize, TheLinesSayWhatIsNotCarried)
{
    ResizeFixture f;
    ASSERT_NO_FATAL_FAILURE(f.fill());
    f.p.m_config.m_strDeviceModel = "LM800x480-12";
    ASSERT_TRUE(f.p.m_config.WriteConfigIni());
    ASSERT_TRUE(f.p.GetModelUserBin()) << "a model that runs Lua";
    ASSERT_TRUE(writeFile(f.src + "main.lua", "print('hello')\n"));
    ASSERT_TRUE(writeFile(f.src + "step.lua", "x = 1\n"));
    ASSERT_EQ(f.p.m_luaScriptTable.AddLuaScript(f.src + "main.lua"), "main.lua");
    ASSERT_EQ(f.p.m_luaScriptTable.AddLuaScript(f.src + "step.lua"), "step.lua");
    ASSERT_TRUE(f.frame->SaveProjectFiles());
    const QString target = f.out + "Demo@320x240";
    const QString line = "> WARNING:The Lua scripts are not carried into " + target +
                         ", which compiles without them until they are added there again: main.lua, step.lua";

    const qsizetype before = CommandsFixture::outputLines(*f.frame).size();
    f.user.onOtherModal = [&](QDialog& dialog) {
        auto* d = dynamic_cast<CDlgResolutionResize*>(&dialog);
        if (!d)
            return IDCANCEL;
        d->OutputEdit()->setText(f.out);
        d->OnResize();
        d->WaitForResult();
        EXPECT_EQ(d->ResultLabel()->text(), "Successful!") << d->LastError().toStdString();
        return IDOK;
    };
    f.frame->Router().Route(33165);
    QStringList lines = CommandsFixture::outputLines(*f.frame).mid(before);
    EXPECT_EQ(lines.count(line), 1) << lines.join('\n').toStdString();

    f.frame->CloseProjectNoSave();
    f.frame->OpenProjectFile(target + "/Demo@320x240.vz9");
    settle();
    ASSERT_TRUE(f.p.m_bLoaded);
    EXPECT_TRUE(f.p.GetModelUserBin()) << "the model that runs Lua";
    EXPECT_TRUE(f.p.m_luaScriptTable.GetList().isEmpty());
    lines = f.compile();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.back(), "> SUCCESS:Compile Done") << lines.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(f.p.GetModuleOutputDir() + "luamain.lua"));
}

// The box that names a target folder that exists is in the language the
// user chose.
TEST(ResolutionResize, TheBoxOfATargetThatExistsIsInTheUsersLanguage)
{
    testsupport::TempFolder dir;
    const QString target = dir.file("out/Demo@320x240/");
    ASSERT_TRUE(QDir().mkpath(target));
    QStringList boxes;
    answerBoxesWithOk(boxes);
    for (const int language : {0, 1}) {
        theApp.m_Multilingual.SetLanguage(language);
        CDlgResolutionResize dialog;
        dialog.OutputEdit()->setText(dir.file("out"));
        dialog.NameEdit()->setText("Demo@320x240");
        dialog.OnResize();
        EXPECT_FALSE(dialog.IsConverting()) << language;
    }
    theApp.m_Multilingual.SetLanguage(0);
    fw::SetDialogHook({});
    EXPECT_EQ(boxes, (QStringList{"Path:" + target + " already exists", "路径:" + target + "已经存在"}));
    EXPECT_EQ(entriesOf(dir.file("out")), QStringList{"Demo@320x240"}) << "nothing more made";
}

// A conversion killed earlier left its staging folder, up to a whole
// converted project, in the output folder: the next conversion there
// removes it, and leaves one that a running conversion holds.
TEST(ResolutionResize, TheNextConversionRemovesWhatAKilledOneLeft)
{
    ResizeFixture f;
    ASSERT_NO_FATAL_FAILURE(f.fill());
    ASSERT_TRUE(QDir().mkpath(f.out + ".velquin-resize-Ab12Cd/Resource/Pages"));
    ASSERT_TRUE(writeFile(f.out + ".velquin-resize-Ab12Cd/Resource/Pages/PG0000", "half a conversion"));
    ASSERT_TRUE(QDir().mkpath(f.out + ".velquin-resize-Live01"));
    fw::FolderLock running;
    ASSERT_TRUE(running.TryLock(f.out + ".velquin-resize-Live01"));
    CResolutionConverter converter(f.plan());
    std::atomic<bool> keepGoing{true};
    ASSERT_TRUE(converter.Run(keepGoing)) << converter.Error().toStdString();
    const QStringList left = QDir(f.out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_FALSE(left.contains(".velquin-resize-Ab12Cd")) << left.join(' ').toStdString();
    EXPECT_TRUE(left.contains(".velquin-resize-Live01"));
    EXPECT_TRUE(left.contains("Demo@320x240"));
}

namespace {

// A BMP file from the format's tables with the width and height fields as
// given (a negative height marks a top-down file), `bits` a pixel, and
// `pixelBytes` bytes of pixels after the 54 bytes of headers.
QByteArray bmpFields(uint32_t width, uint32_t height, int bits, qsizetype pixelBytes)
{
    QByteArray b("BM");
    le(b, uint32_t(54 + pixelBytes), 4);
    le(b, 0, 4);
    le(b, 54, 4);
    le(b, 40, 4);
    le(b, width, 4);
    le(b, height, 4);
    le(b, 1, 2);
    le(b, uint32_t(bits), 2);
    le(b, 0, 4); // uncompressed
    le(b, uint32_t(pixelBytes), 4);
    le(b, 2835, 4);
    le(b, 2835, 4);
    le(b, 0, 4);
    le(b, 0, 4);
    for (qsizetype i = 0; i < pixelBytes; ++i)
        b.append(char(i * 7));
    return b;
}

// The whole file of a w x h picture: rows padded to four bytes.
QByteArray bmpWhole(int w, int h, int bits) { return bmpFields(w, h, bits, qsizetype((w * bits + 31) / 32 * 4) * h); }

// A BMP file with the 12-byte core header (16-bit width and height) and
// `pixelBytes` bytes of pixels after its 26 bytes of headers.
QByteArray bmpCore(uint16_t width, uint16_t height, int bits, qsizetype pixelBytes)
{
    QByteArray b("BM");
    le(b, uint32_t(26 + pixelBytes), 4);
    le(b, 0, 4);
    le(b, 26, 4);
    le(b, 12, 4);
    le(b, width, 2);
    le(b, height, 2);
    le(b, 1, 2);
    le(b, uint32_t(bits), 2);
    for (qsizetype i = 0; i < pixelBytes; ++i)
        b.append(char(i * 7));
    return b;
}

QByteArray withByte(QByteArray b, int at, uint8_t value)
{
    b[at] = char(value);
    return b;
}

// A 40x30 32-bit frame of bit fields: the masks of eight bits per colour
// or, when not `takeable`, all bits set, each channel then the whole
// pixel; right after the header, before the pixels or, `amongPixels`, as
// the first of them.
QByteArray bitFields(bool takeable, bool amongPixels)
{
    QByteArray b = bmpWhole(40, 30, 32);
    b[30] = 3;
    QByteArray masks;
    for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu})
        le(masks, takeable ? mask : 0xFFFFFFFFu, 4);
    if (amongPixels) {
        b.replace(54, 12, masks);
        return b;
    }
    b.insert(54, masks);
    QByteArray head;
    le(head, uint32_t(b.size()), 4);
    b.replace(2, 4, head);
    head.clear();
    le(head, 66, 4);
    b.replace(10, 4, head);
    return b;
}

// A converter by the factors alone, for its page and picture steps.
CResolutionConverter converterScaling(float scaleX, float scaleY)
{
    ResolutionConversionPlan plan;
    plan.scaleX = scaleX;
    plan.scaleY = scaleY;
    plan.projectVersion = plan.newProjectVersion = stamp::kCurrent;
    return CResolutionConverter(plan);
}

} // namespace

// Values no int holds round to its nearest end (NaN to 0), never by a
// conversion the language leaves undefined; the checks tell them.
TEST(ResolutionResize, RoundingBeyondAnIntsRange)
{
    EXPECT_EQ(RoundHalfAway(3e9f), INT_MAX);
    EXPECT_EQ(RoundHalfAway(-3e9f), INT_MIN);
    EXPECT_EQ(RoundHalfAway(std::numeric_limits<float>::infinity()), INT_MAX);
    EXPECT_EQ(RoundHalfAway(std::numeric_limits<float>::quiet_NaN()), 0);
    // The largest float below 2^31, rounded in single precision.
    EXPECT_EQ(RoundHalfAway(2147483520.0f), 2147483392);
    EXPECT_TRUE(RoundHalfAwayFits(2147483520.0f));
    EXPECT_TRUE(RoundHalfAwayFits(-2147483648.0f));
    EXPECT_FALSE(RoundHalfAwayFits(2147483648.0f));
    EXPECT_FALSE(RoundHalfAwayFits(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(CResolutionConverter::ScaleSize(QSize(INT_MAX, 8), 2.0f, 0.5f), QSize(INT_MAX, 4));
    EXPECT_TRUE(CResolutionConverter::FitsScaled(CRect(-5, 0, 1000000, 7), 2.0f, 2.0f));
    EXPECT_FALSE(CResolutionConverter::FitsScaled(CRect(0, 0, 2000000000, 7), 2.0f, 1.0f));
    EXPECT_FALSE(CResolutionConverter::FitsScaled(CRect(0, INT_MIN, 8, 7), 1.0f, 1.5f));
}

// What a picture's header states is checked before anything is scaled by
// it, and a picture whose pixels end early is refused: each with a reason,
// nothing written.
TEST(ResolutionResize, PicturesWithImpossibleOrCutHeadersAreRefused)
{
    theApp.m_Multilingual.SetLanguage(0); // the reasons in English
    testsupport::TempFolder dir;
    const struct {
        const char* what;
        QByteArray bytes;
        bool frame;
        float scale;
        const char* why; // null: converted
    } cases[] = {
        {"a 32-bit frame 0x80000000 high", bmpFields(40, 0x80000000u, 32, 4800), true, 0.5f,
         "does not load: its size 40x2147483648 is out of range"},
        {"a 32-bit frame 0x7FFFFFFF wide", bmpFields(0x7FFFFFFFu, 30, 32, 4800), true, 2.0f,
         "does not load: its size 2147483647x30 is out of range"},
        {"a 24-bit frame 0x80000000 high", bmpFields(40, 0x80000000u, 24, 3600), true, 0.5f,
         "does not load: its size 40x2147483648 is out of range"},
        {"a 24-bit frame cut to 200 bytes", bmpWhole(40, 30, 24).left(200), true, 0.5f,
         "does not load: it ends before the last row of its pixels"},
        {"a 32-bit frame cut to 200 bytes", bmpWhole(40, 30, 32).left(200), true, 0.5f,
         "does not load: it ends before the last row of its pixels"},
        {"an icon cut to 200 bytes", bmpWhole(40, 30, 24).left(200), false, 0.5f,
         "does not load: it ends before the last row of its pixels"},
        // Files too short for their headers and pixels, whatever their length.
        {"an icon of 28 bytes: a core header and two of its pixel bytes", bmpCore(2305, 1195, 24, 2), false, 2.0f,
         "does not load: it ends before the last row of its pixels"},
        {"a frame of 28 bytes: a core header and two of its pixel bytes", bmpCore(2305, 1195, 24, 2), true, 2.0f,
         "does not load: it ends before the last row of its pixels"},
        {"an icon whose information header ends at byte 28", bmpWhole(40, 30, 24).left(28), false, 0.5f,
         "does not load: it ends within its headers"},
        {"a frame whose information header ends at byte 29", bmpWhole(40, 30, 32).left(29), true, 0.5f,
         "does not load: it ends within its headers"},
        {"an icon of the two bytes \"BM\"", QByteArray("BM"), false, 0.5f,
         "does not load: it ends within its headers"},
        {"a 32-bit frame that would grow past the limits", bmpWhole(20000, 1, 32), true, 2.0f,
         "cannot be scaled: its size 20000x1 would become 40000x2, which is out of range"},
        {"a 24-bit frame that would grow past the limits", bmpWhole(20000, 1, 24), true, 2.0f,
         "cannot be scaled: its size 20000x1 would become 40000x2, which is out of range"},
        // Planes are passed over, as every reader passes over them.
        {"a 32-bit frame of 254 planes", withByte(bmpWhole(40, 30, 32), 26, 254), true, 0.5f, nullptr},
        // Masks that each take every bit are read as other decoders read
        // them, each channel scaled to 8 bits, as on every picture path.
        {"a 32-bit frame of bit fields whose masks take every bit", bitFields(false, false), true, 0.5f, nullptr},
        {"a 32-bit frame whose bit-field masks are among its pixels", bitFields(true, true), true, 0.5f,
         "does not load: its pixels are stated to start at byte 54, within its headers (66 bytes)"},
        {"a whole 32-bit frame of bit fields", bitFields(true, false), true, 0.5f, nullptr},
        {"a whole 24-bit frame", bmpWhole(40, 30, 24), true, 0.5f, nullptr},
        {"a whole top-down 32-bit frame", bmpFields(40, uint32_t(-30), 32, 4800), true, 0.5f, nullptr},
        {"a whole top-down 24-bit frame", bmpFields(40, uint32_t(-30), 24, 3600), true, 0.5f, nullptr},
        {"a whole top-down 24-bit icon", bmpFields(40, uint32_t(-30), 24, 3600), false, 0.5f, nullptr},
        {"a whole top-down 32-bit icon", bmpFields(40, uint32_t(-30), 32, 4800), false, 0.5f, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString source = dir.file("in.bmp"), target = dir.file("out.bmp");
        ASSERT_TRUE(writeFile(source, c.bytes));
        QFile::remove(target);
        QString error;
        const bool ok = converterScaling(c.scale, c.scale).ConvertPicture(source, target, QSize(), c.frame, &error);
        EXPECT_EQ(ok, c.why == nullptr) << error.toStdString();
        if (c.why) {
            // A reason of the scaling itself follows a colon.
            EXPECT_EQ(error, "\"" + source + (c.why[0] == ':' ? "\"" : "\" ") + c.why);
            EXPECT_FALSE(QFileInfo::exists(target));
        } else {
            // Read as every picture path reads it (its header form kept:
            // masks Qt's own reader does not take among them).
            EXPECT_EQ(fw::gfx::LoadImageFrame(target).size(), QSize(20, 15));
            // Bottom-up, as the module picture converter reads it.
            EXPECT_FALSE(fw::gfx::ReadBmpHeader(target).topDown);
        }
    }
}

// A picture the decoder cannot read states no size the converter could
// judge: it is refused for the decoder's reason, never as a size out of
// range. The files: an outside encoder's PNG of 127 x 64, its header
// chunk's check sum spoilt, and bytes of no picture format.
TEST(ResolutionResize, APictureTheDecoderCannotReadIsRefusedForTheDecodersReason)
{
    if (!testsupport::haveProgram("convert"))
        GTEST_SKIP() << "ImageMagick's convert is missing";
    theApp.m_Multilingual.SetLanguage(0); // the reasons in English
    testsupport::TempFolder dir;
    const QString made = dir.file("made.png");
    const auto r = testsupport::run("convert", {"-size", "127x64", "xc:red", made});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QByteArray png = testsupport::readFile(made);
    ASSERT_EQ(png.mid(12, 4), "IHDR");
    png[29] = char(png[29] ^ 0x5A); // the header chunk's CRC, after its 13 bytes
    for (const QByteArray& bytes : {png, QByteArray("no picture at all, of no format")}) {
        for (bool frame : {false, true}) {
            SCOPED_TRACE(frame ? "as a frame" : "as a picture");
            const QString source = dir.file(frame ? "in.bmp" : "in.png"), target = dir.file("out.bmp");
            ASSERT_TRUE(testsupport::writeFile(source, bytes));
            QString error;
            EXPECT_FALSE(converterScaling(0.5f, 0.5f).ConvertPicture(source, target, QSize(), frame, &error));
            EXPECT_FALSE(error.contains("out of range")) << error.toStdString();
            if (!frame)
                EXPECT_TRUE(error.startsWith("\"" + source + "\" does not load: ")) << error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(target));
            QFile::remove(source);
        }
    }
}

// A page whose element would be placed beyond an int's range is refused
// with the element named, not written with its edges cut.
TEST(ResolutionResize, APageWhosePlacesCannotBeScaledIsRefused)
{
    theApp.m_Multilingual.SetLanguage(0); // the reasons in English
    testsupport::TempFolder dir;
    const struct {
        const char* what;
        CRect rect;
        int popX;
        const char* why; // null: scaled
    } cases[] = {
        {"a right edge far out", CRect(0, 0, 2000000000, 10), 0,
         "holds the element Far (ID 1), whose place (0, 0, 2000000000, 10) or that of its pop-up parts cannot be "
         "scaled by 2 x 2"},
        {"a top edge far out", CRect(0, -1500000000, 10, 10), 0,
         "holds the element Far (ID 1), whose place (0, -1500000000, 10, 10) or that of its pop-up parts cannot "
         "be scaled by 2 x 2"},
        {"a pop-up position far out", CRect(0, 0, 10, 10), 1500000000,
         "holds the element Far (ID 1), whose place (0, 0, 10, 10) or that of its pop-up parts cannot be scaled "
         "by 2 x 2"},
        {"a place in range", CRect(1, 2, 30, 40), 5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CWorkArea area;
        area.ResetPage();
        area.m_strPageName = "PG0000";
        auto* e = new CPageElement;
        e->m_elementType = 100;
        e->m_elementID = 1;
        e->m_rect = c.rect;
        CElementTable::ApplyCreationDefaults(*e, 100);
        e->m_elementName = "Far";
        e->CreatePipWindows(1, 1);
        ASSERT_TRUE(e->PipWindow());
        e->PipWindow()->m_iMaxValue = c.popX;
        area.m_elementTable.GetElementList().append(e);
        const QString source = dir.file("PG0000"), target = dir.file("out");
        ASSERT_TRUE(StorePageFile(source, stamp::kCurrent, area));
        QFile::remove(target);
        QString error;
        const bool ok = converterScaling(2.0f, 2.0f).ConvertPage(source, target, &error);
        EXPECT_EQ(ok, c.why == nullptr) << error.toStdString();
        if (c.why) {
            EXPECT_EQ(error.toStdString(), ("The page file \"" + source + "\" " + c.why).toStdString());
            EXPECT_FALSE(QFileInfo::exists(target));
        } else {
            EXPECT_EQ(ResizeFixture::rects(target, stamp::kCurrent), QList<CRect>{CRect(2, 4, 60, 80)});
        }
    }
}

// A new project name with a control character in it is refused by the
// converter and by the dialog, before anything is made.
TEST(ResolutionResize, ANewNameWithALineBreakIsRefused)
{
    theApp.m_Multilingual.SetLanguage(0); // the reasons in English
    EXPECT_TRUE(CResolutionConverter::NewNameProblem("Demo@320x240").isEmpty());
    EXPECT_EQ(CResolutionConverter::NewNameProblem("De\nmo"),
              "The project name \"De\\x0Amo\" holds a control character (a line break, a tab or the like), which a "
              "project name may not hold");
    EXPECT_FALSE(CResolutionConverter::NewNameProblem("De\tmo").isEmpty());
    EXPECT_FALSE(CResolutionConverter::NewNameProblem("a/b").isEmpty());
    // In the language in force.
    theApp.m_Multilingual.SetLanguage(1);
    EXPECT_EQ(CResolutionConverter::NewNameProblem("De\nmo"),
              QString::fromUtf8("工程名称\"De\\x0Amo\"含有控制字符(换行符、制表符等),工程名称不能含有控制字符"));
    EXPECT_TRUE(CResolutionConverter::NewNameProblem("a/b").startsWith(QString::fromUtf8("工程名称指向文件\"a/b\"")))
        << CResolutionConverter::NewNameProblem("a/b").toStdString();
    theApp.m_Multilingual.SetLanguage(0);

    testsupport::TempFolder dir;
    ResolutionConversionPlan plan;
    plan.sourceDir = dir.file("src/");
    plan.newName = "De\nmo";
    plan.targetDir = ResolutionTargetDir(dir.file("out"), plan.newName);
    CResolutionConverter converter(plan);
    std::atomic<bool> keepGoing{true};
    EXPECT_FALSE(converter.Run(keepGoing));
    EXPECT_EQ(converter.Error(), CResolutionConverter::NewNameProblem("De\nmo"));
    EXPECT_FALSE(QFileInfo::exists(dir.file("out")));

    // The dialog says so and starts nothing.
    QStringList boxes;
    answerBoxesWithOk(boxes);
    {
        CDlgResolutionResize dialog;
        dialog.OutputEdit()->setText(dir.path());
        dialog.NameEdit()->setText("De\nmo");
        ASSERT_EQ(dialog.NameEdit()->text(), "De\nmo");
        dialog.OnResize();
        EXPECT_FALSE(dialog.IsConverting());
    }
    fw::SetDialogHook({});
    EXPECT_EQ(boxes, QStringList{CResolutionConverter::NewNameProblem("De\nmo")});
    EXPECT_EQ(entriesOf(dir.path()), QStringList{}) << "nothing made";
}

// A new name too long for the file system's names there (the project it
// makes could never be opened) is refused by the dialog, saying the
// longest that fits, before anything is made.
TEST(ResolutionResize, ANewNameTooLongForTheFileSystemIsRefused)
{
    theApp.m_editorState.m_nLanguage = 0;
    theApp.m_Multilingual.SetLanguage(0);
    testsupport::TempFolder dir;
    const long limit = ::pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX);
    const int longest = int(limit > 0 ? limit : 255) - 31;
    const QString name = QString(longest - 7, u'a') + "@320x240";
    QStringList boxes;
    answerBoxesWithOk(boxes);
    {
        CDlgResolutionResize dialog;
        dialog.OutputEdit()->setText(dir.path());
        dialog.NameEdit()->setText(name);
        dialog.OnResize();
        EXPECT_FALSE(dialog.IsConverting());
    }
    fw::SetDialogHook({});
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes[0].startsWith("The name \"" + name + "\" is too long for ")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains("may have at most " + QString::number(longest) + " bytes")) << boxes[0].toStdString();
    EXPECT_EQ(entriesOf(dir.path()), QStringList{}) << "nothing made";
}

// The whole conversion of a project with a frame cut short fails with the
// frame named, and leaves nothing.
TEST(ResolutionResize, AProjectWithAFrameCutShortIsNotConverted)
{
    ResizeFixture f;
    ASSERT_NO_FATAL_FAILURE(f.fill());
    const QString frame = f.p.GetAnimationsDir() + "ANI000/a.bmp";
    ASSERT_TRUE(writeFile(frame, readFile(frame).left(200)));
    CResolutionConverter converter(f.plan());
    std::atomic<bool> keepGoing{true};
    EXPECT_FALSE(converter.Run(keepGoing));
    EXPECT_TRUE(converter.Error().contains("ANI000/a.bmp\" does not load: it ends before the last row of its pixels"))
        << converter.Error().toStdString();
    EXPECT_TRUE(entriesOf(f.out).isEmpty()) << entriesOf(f.out).join(' ').toStdString();
}

} // namespace resolution_resize_test

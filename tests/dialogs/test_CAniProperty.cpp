// The animation dialog: frames imported, ordered, deleted and applied only
// on Ok; the size rules and their lines; auto play.
#include "dialogs/CAniProperty.h"
#include "fw/gfx/ImageIO.h"
#include "resources/CAnimationTable.h"

#include "DialogTestSupport.h"
#include "../canvas/CanvasTesting.h"
#include "../resources/BitmapFixtures.h"
#include "../resources/GifFixtures.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace c_ani_property_test {

namespace {

struct AnimationFixture {
    AnimationFixture()
    {
        table.SetHost(&host);
        table.CreateAnimation();
        package = table.GetList().back();
        folder = host.GetAnimationsDir() + "ANI000/";
    }
    FakeHost host;
    CAnimationTable table;
    CAniPackage* package = nullptr;
    QString folder;
};

} // namespace

TEST(AniProperty, SizeRulesOfTheFirstAndLaterFrames)
{
    AnimationFixture f;
    f.host.width = 480;
    f.host.height = 272;
    ScriptedDialogs ui;
    {
        CAniProperty dialog(f.package, &f.host);
        EXPECT_TRUE(dialog.CheckFrameSize(writePicture(f.host.dir.file("full.bmp"), 480, 272)))
            << "130560 pixels on a 480 x 272 screen";
    }
    f.host.width = 800;
    f.host.height = 480;
    CAniProperty dialog(f.package, &f.host);
    const QString big = writePicture(f.host.dir.file("big.png"), 400, 400);
    EXPECT_FALSE(dialog.CheckFrameSize(big));
    EXPECT_EQ(ui.lines.back(), "ERROR:Can not import.Image size is too large: " + big +
                                   " is 400 x 400 pixels; at most 800 x 480 and 131072 pixels in all are taken.");
    dialog.OnNoSizeLimitation(true);
    EXPECT_TRUE(dialog.WarningShown());
    EXPECT_TRUE(dialog.CheckFrameSize(big)) << "allowed with No Size Limitation";
    dialog.OnNoSizeLimitation(false);

    CAniProperty other(f.package, &f.host);
    EXPECT_TRUE(other.CheckFrameSize(writePicture(f.host.dir.file("w.bmp"), 100, 60)));
    const QString turned = writePicture(f.host.dir.file("t.bmp"), 60, 100);
    EXPECT_FALSE(other.CheckFrameSize(turned));
    EXPECT_EQ(ui.lines.back(), "ERROR:Can not import.Image size does not match." + turned);
    const QString wide = writePicture(f.host.dir.file("wide.bmp"), 900, 10);
    EXPECT_FALSE(other.CheckFrameSize(wide));
    EXPECT_EQ(ui.lines.back(), "ERROR:Can not import.Image size is too large: " + wide +
                                   " is 900 x 10 pixels; at most 800 x 480 and 131072 pixels in all are taken.");
    EXPECT_FALSE(other.CheckFrameSize(f.host.dir.file("missing.bmp")));
}

TEST(AniProperty, AFrameFileCutShortAfterItsHeaderIsRefusedAsUnreadable)
{
    AnimationFixture f;
    ScriptedDialogs ui;
    const QString whole = writePicture(f.host.dir.file("whole.bmp"), 100, 60);
    const QByteArray bytes = testsupport::readFile(whole);
    // A bitmap's header and half its rows; a PNG's signature, header chunk
    // and a few bytes more.
    const QString cutBmp = f.host.dir.file("cut.bmp");
    ASSERT_TRUE(testsupport::writeFile(cutBmp, bytes.left(54 + (bytes.size() - 54) / 2)));
    const QString cutPng = f.host.dir.file("cut.png");
    ASSERT_TRUE(testsupport::writeFile(
        cutPng, testsupport::readFile(writePicture(f.host.dir.file("whole.png"), 100, 60)).left(45)));
    CAniProperty dialog(f.package, &f.host);
    // Each refused for the reason every picture path gives.
    const QStringList reasons{"\"" + cutBmp + "\" does not load: it ends before the last row of its pixels",
                              "\"" + cutPng + "\" does not load: it ends before the last row of its pixels"};
    for (int k = 0; k < 2; ++k) {
        const QString cut = k == 0 ? cutBmp : cutPng;
        ui.lines.clear();
        EXPECT_FALSE(dialog.CheckFrameSize(cut));
        EXPECT_EQ(ui.lines, QStringList{"ERROR:Can not import." + reasons[k]});
    }
    // The refused file fixed no size: the whole one is still taken.
    EXPECT_TRUE(dialog.CheckFrameSize(whole));
}

TEST(AniProperty, ImportReorderDeleteAndOk)
{
    if (!testsupport::haveProgram("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    AnimationFixture f;
    ScriptedDialogs ui;
    const QString gif = f.host.dir.file("walk.gif");
    const auto made = testsupport::run("convert", {"-size", "20x10", "xc:red", "xc:lime", "xc:blue", "-loop", "0", gif});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QString still = writePicture(f.host.dir.file("a.png"), 20, 10);
    const QString same = writePicture(f.host.dir.file("a.bmp"), 20, 10);

    CAniProperty dialog(f.package, &f.host);
    dialog.show();
    ui.files = {gif, still};
    dialog.OnImportImages();
    EXPECT_EQ(dialog.FrameNames(), (QStringList{"walk.bmp", "walk1.bmp", "walk2.bmp", "a.bmp"}));
    ui.files = {same};
    dialog.OnImportImages();
    EXPECT_EQ(dialog.FrameList()->count(), 4) << "a.bmp is listed already";
    EXPECT_TRUE(f.package->m_frames.isEmpty()) << "nothing changes before Ok";
    EXPECT_TRUE(QDir(f.folder).isEmpty());

    dialog.FrameList()->setCurrentRow(3);
    dialog.OnMoveUp();
    dialog.OnMoveUp();
    EXPECT_EQ(dialog.FrameNames(), (QStringList{"walk.bmp", "a.bmp", "walk1.bmp", "walk2.bmp"}));
    EXPECT_EQ(dialog.FrameList()->currentRow(), 1);
    dialog.FrameList()->setCurrentRow(3);
    dialog.OnMoveDown();
    EXPECT_EQ(dialog.FrameList()->currentRow(), 3) << "the last item does not move down";
    dialog.OnDeleteFrame();
    EXPECT_EQ(dialog.FrameNames(), (QStringList{"walk.bmp", "a.bmp", "walk1.bmp"}));

    dialog.OnOk();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(f.package->m_frames, (QStringList{"walk.bmp", "a.bmp", "walk1.bmp"}));
    EXPECT_EQ(f.package->m_nWidth, 20);
    EXPECT_EQ(f.package->m_nHeight, 10);
    for (const QString& name : f.package->m_frames)
        EXPECT_TRUE(QFileInfo::exists(f.folder + name)) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(f.folder + "walk2.bmp"));
    EXPECT_TRUE(QDir(f.host.GetAnimationTempDir()).isEmpty()) << "the scratch folder is emptied";
    const QImage second = QImage(f.folder + "walk1.bmp");
    EXPECT_EQ(qGreen(second.pixel(5, 5)), 255) << "the GIF's second frame";

    // Every frame deleted: no frames, size 0 x 0, the files gone.
    CAniProperty again(f.package, &f.host);
    while (again.FrameList()->count() > 0) {
        again.FrameList()->setCurrentRow(0);
        again.OnDeleteFrame();
    }
    again.OnOk();
    EXPECT_EQ(again.result(), IDOK);
    EXPECT_TRUE(f.package->m_frames.isEmpty());
    EXPECT_EQ(f.package->m_nWidth, 0);
    EXPECT_TRUE(QDir(f.folder).isEmpty());
}

namespace {

// An animated GIF of `frames` frames of 4 x 2 pixels, laid out from the
// GIF89a tables: header, logical screen descriptor with a two-colour
// global table (red, black), then per frame an image descriptor and its
// LZW data (minimum code size 2: clear code 4, end code 5, three-bit codes;
// a clear code before every two pixels keeps the code width at three),
// then the trailer.
QByteArray animatedGif(int frames)
{
    auto le16 = [](QByteArray& b, int v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8 & 0xFF));
    };
    QByteArray gif("GIF89a");
    le16(gif, 4);               // logical screen width
    le16(gif, 2);               // height
    gif.append(char(0x80));     // global colour table of 2 entries
    gif.append('\0');           // background colour index
    gif.append('\0');           // pixel aspect ratio
    gif.append(QByteArray::fromHex("ff0000000000"));
    // Eight pixels of colour 0: [clear, 0, 0] four times, then the end.
    std::vector<int> codes;
    for (int i = 0; i < 4; ++i)
        codes.insert(codes.end(), {4, 0, 0});
    codes.push_back(5);
    const QByteArray data = fixtures::packGifCodes(codes, 3);
    for (int f = 0; f < frames; ++f) {
        gif.append(char(0x2C)); // image descriptor
        le16(gif, 0);
        le16(gif, 0);
        le16(gif, 4);
        le16(gif, 2);
        gif.append('\0');       // no local colour table, not interlaced
        gif.append(char(2));    // LZW minimum code size
        gif.append(char(data.size()));
        gif.append(data);
        gif.append('\0');       // block terminator
    }
    gif.append(char(0x3B));
    return gif;
}

} // namespace

// The module's animation file counts its frames in one byte: a GIF whose
// frames would bring the animation past 255 is refused whole, with a line.
TEST(AniProperty, ImportStopsAt255Frames)
{
    AnimationFixture f;
    ScriptedDialogs ui;
    auto gif = [&](const QString& name, int frames) {
        const QString path = f.host.dir.file(name);
        EXPECT_TRUE(testsupport::writeFile(path, animatedGif(frames)));
        EXPECT_EQ(fw::gfx::ImageFrameReader(path).FrameCount(), frames) << name.toStdString();
        return path;
    };
    const QString tooMany = gif("long.gif", 256);
    const QString hundred = gif("hundred.gif", 100);
    const QString more = gif("more.gif", 156);
    const QString fits = gif("fits.gif", 155);

    CAniProperty dialog(f.package, &f.host);
    ui.files = {tooMany};
    dialog.OnImportImages();
    EXPECT_EQ(dialog.FrameList()->count(), 0);
    ASSERT_FALSE(ui.lines.isEmpty());
    EXPECT_EQ(ui.lines.back(), "ERROR:Can not import.An animation holds at most 255 frames." + tooMany);
    EXPECT_EQ(dialog.m_nWidth, 0) << "a refused file fixes no size";

    ui.files = {hundred, more};
    dialog.OnImportImages();
    EXPECT_EQ(dialog.FrameList()->count(), 100);
    EXPECT_EQ(ui.lines.back(), "ERROR:Can not import.An animation holds at most 255 frames." + more);
    ui.files = {fits};
    dialog.OnImportImages();
    EXPECT_EQ(dialog.FrameList()->count(), 255);
    dialog.OnOk();
    EXPECT_EQ(f.package->m_frames.size(), 255);
}

// An interval out of its range is refused, in the language in force.
TEST(AniProperty, AnIntervalOutOfItsRangeIsRefusedInTheLanguageInForce)
{
    AnimationFixture f;
    ScriptedDialogs ui;
    const auto english = qScopeGuard([] { theApp.m_Multilingual.SetLanguage(0); });
    for (int language : {0, 1}) {
        theApp.m_Multilingual.SetLanguage(language);
        CAniProperty dialog(f.package, &f.host);
        dialog.IntervalEdit()->setText("50");
        dialog.OnAutoPlay(true);
        EXPECT_EQ(dialog.m_bAutoPlay, 0);
    }
    EXPECT_EQ(ui.boxes, (QStringList{"Please enter an integer between 100 and 2000.",
                                     QString::fromUtf8("请输入一个100-2000之间的整数。")}));
}

// An interval as people enter it: a Chinese input method's full-width
// digits, typed or committed, Arabic-Indic digits, a number pasted with
// spaces and its line end: the preview plays at the interval typed. A text
// that is no number gets the range's box once, and play does not start.
TEST(AniProperty, AnIntervalAsPeopleEnterItIsTheNumberTyped)
{
    using testsupport::Entry;
    const struct {
        const char* text;
        Entry how;
        int interval; // 0: refused
    } cases[] = {
        {"１５０", Entry::Typed, 150},    {"٢٠٠", Entry::Typed, 200},    {"３００", Entry::Committed, 300},
        {" 400 \n", Entry::Pasted, 400}, {"２０００\r\n", Entry::Pasted, 2000}, {"1e3", Entry::Pasted, 0},
        {"fast", Entry::Typed, 0},      {"１５ ０", Entry::Pasted, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " entered as " << int(c.how));
        AnimationFixture f;
        ScriptedDialogs ui;
        CAniProperty dialog(f.package, &f.host);
        testsupport::enterAs(dialog.IntervalEdit(), QString::fromUtf8(c.text), c.how);
        dialog.OnAutoPlay(true);
        EXPECT_EQ(dialog.m_bAutoPlay, c.interval ? 1 : 0);
        EXPECT_EQ(dialog.m_nInterval, c.interval ? c.interval : 100);
        EXPECT_EQ(ui.boxes, c.interval ? QStringList{} : QStringList{"Please enter an integer between 100 and 2000."});
        dialog.OnAutoPlay(false);
    }
}

TEST(AniProperty, OkWithoutAChangeAndCancel)
{
    AnimationFixture f;
    ScriptedDialogs ui;
    ASSERT_TRUE(testsupport::writeFile(f.host.GetAnimationTempDir() + "other.bmp", "x"));
    {
        CAniProperty dialog(f.package, &f.host);
        dialog.OnOk();
        EXPECT_EQ(dialog.result(), IDCANCEL);
        EXPECT_TRUE(QFileInfo::exists(f.host.GetAnimationTempDir() + "other.bmp")) << "the scratch folder as it was";
    }
    CAniProperty dialog(f.package, &f.host);
    ui.files = {writePicture(f.host.dir.file("b.bmp"), 8, 8)};
    dialog.OnImportImages();
    ASSERT_EQ(dialog.FrameList()->count(), 1);
    dialog.OnCancelButton();
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_TRUE(f.package->m_frames.isEmpty());
    EXPECT_TRUE(QDir(f.folder).isEmpty());
    EXPECT_TRUE(QDir(f.host.GetAnimationTempDir()).isEmpty());
}

TEST(AniProperty, LargeAnimationsOpenWithoutTheLimitAndAutoPlayCycles)
{
    AnimationFixture f;
    ScriptedDialogs ui;
    f.package->m_nWidth = 400;
    f.package->m_nHeight = 400;
    for (const char* name : {"a.bmp", "b.bmp"}) {
        writePicture(f.folder + name, 400, 400);
        f.package->AddFrame(name);
    }
    CAniProperty dialog(f.package, &f.host);
    EXPECT_EQ(dialog.m_bNoSizeLimit, 1);
    EXPECT_TRUE(dialog.WarningShown());

    dialog.OnAutoPlay(true);
    ASSERT_EQ(dialog.m_bAutoPlay, 1);
    QList<int> rows;
    for (int i = 0; i < 4; ++i) {
        dialog.OnTimer();
        rows << dialog.FrameList()->currentRow();
    }
    EXPECT_EQ(rows, (QList<int>{0, 1, -1, 0})) << "one tick with nothing selected after the last";
    EXPECT_EQ(qRed(dialog.PreviewCanvas().pixel(10, 10)), 40) << "the frame drawn over the tiles";
    dialog.OnAutoPlay(false);
    EXPECT_EQ(dialog.m_bAutoPlay, 0);
}

TEST(AniProperty, OneKeyPressAppliesOnce)
{
    AnimationFixture f;
    ScriptedDialogs ui;
    CAniProperty dialog(f.package, &f.host);
    dialog.show();
    ui.files = {writePicture(f.host.dir.file("k.bmp"), 8, 8)};
    dialog.OnImportImages();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(dialog.FrameList(), &space);
    QApplication::sendEvent(dialog.FrameList(), &space);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(f.package->m_frames, QStringList{"k.bmp"});
    EXPECT_TRUE(QFileInfo::exists(f.folder + "k.bmp"));
}

namespace {

// The page's services for an animation drawn on a page: the host's
// animation folder and the first frame of each animation.
struct AnimationPage : canvastesting::Screen {
    AnimationPage(FakeHost& host, QString frame) : Screen(200, 120), host(host), frame(std::move(frame)) {}
    QString GetAnimationsDir() const override { return host.GetAnimationsDir(); }
    QStringList AnimationFirstFrames(const QString& name) const override
    {
        return name.left(6) == QLatin1String("ANI000") ? QStringList{frame} : QStringList{};
    }
    FakeHost& host;
    QString frame;
};

} // namespace

// A frame whose transparent pixels were flattened onto a key colour (the
// colour recorded in its bitmap header) is previewed as the page draws the
// same frame: where the page shows what lies under the element, the
// preview shows its tiles; everywhere else both show the frame's pixel.
// The frame is laid out from the bitmap tables with the mark, or made from
// a picture with transparent pixels by the project's own flattening.
TEST(AniProperty, ThePreviewAppliesTheFramesKeyColourAsThePageDoes)
{
    constexpr int w = 40, h = 30;
    // The opaque middle: two colours (0xRRGGBB), the rest transparent.
    const auto middle = [](int x, int y) -> uint32_t {
        if (y < 8 || y >= 22 || x < 10 || x >= 30)
            return 0;
        return x < 20 ? 0xFFC81E1Eu : 0xFF1E64C8u;
    };
    for (const bool flattened : {false, true}) {
        SCOPED_TRACE(flattened ? "flattened by the project" : "laid out with its mark");
        AnimationFixture f;
        ScriptedDialogs ui;
        ASSERT_TRUE(QDir().mkpath(f.folder));
        const QString path = f.folder + "frame.bmp";
        if (flattened) {
            QImage picture(w, h, QImage::Format_ARGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    picture.setPixel(x, y, middle(x, y));
            // Saved as the dialog stages an imported frame.
            ASSERT_TRUE(fw::gfx::SaveImage(picture, path, fw::gfx::SaveFormat::Bmp));
            theApp.m_projectManager.FlattenTransparentImage(path);
        } else {
            // Black, the flattening's first free colour, marked in the file
            // header's reserved bytes: green, blue, 1, red.
            std::vector<uint32_t> pixels(size_t(w * h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    pixels[size_t(y * w + x)] = middle(x, y) & 0xFFFFFF;
            QByteArray file = fixtures::bmpFile(w, h, 24, pixels);
            file[6] = file[7] = file[9] = '\0';
            file[8] = char(1);
            ASSERT_TRUE(testsupport::writeFile(path, file));
        }
        const QByteArray header = testsupport::readFile(path).left(14);
        ASSERT_EQ(header.size(), 14);
        ASSERT_EQ(header[8], char(1)) << "the frame carries its key colour";
        const uint32_t key = uint8_t(header[9]) | uint32_t(uint8_t(header[6])) << 8 | uint32_t(uint8_t(header[7])) << 16;
        f.package->m_nWidth = w;
        f.package->m_nHeight = h;
        f.package->AddFrame("frame.bmp");

        // The page: the element as the animation's row leaves it, transparent
        // with the frame's key colour, over a green page.
        AnimationPage services(f.host, "frame.bmp");
        canvastesting::Canvas canvas;
        CWorkArea area;
        area.m_bkgColor = 0x00FF00;
        area.AttachToView(&canvas);
        CPageElement* e = canvastesting::addNamedElement(area, kTypeAnimation, CRect(0, 0, w, h), QString());
        e->m_strIcon = QStringLiteral("ANI000");
        e->m_bTransBkg = -1;
        e->m_BkgColor = key;
        const QImage page = canvastesting::paintPage(area).copy();
        area.DetachView();

        CAniProperty dialog(f.package, &f.host);
        const QImage tiles = dialog.PreviewCanvas().copy();
        dialog.FrameList()->setCurrentRow(0);
        dialog.OnFrameSelected();
        const QImage preview = dialog.PreviewCanvas();
        int under = 0, differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb onPage = page.pixel(x, y) & 0xFFFFFF;
                const bool showsThePage = onPage == 0x00FF00;
                under += showsThePage;
                const QRgb expected = showsThePage ? tiles.pixel(x, y) & 0xFFFFFF : onPage;
                differ += (preview.pixel(x, y) & 0xFFFFFF) != expected;
            }
        EXPECT_EQ(under, w * h - 20 * 14) << "the key colour's pixels show the page";
        EXPECT_EQ(differ, 0) << "preview pixels unlike the page's drawing";
        EXPECT_EQ(preview.pixel(15, 15) & 0xFFFFFF, 0xC81E1Eu);
    }
}

} // namespace c_ani_property_test

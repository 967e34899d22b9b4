// A transparent animated GIF, written from the format's tables in each of
// its four disposal modes (and disposed to background with an image that
// names no transparent colour, after one that does and where none does),
// made into an animation and into icons of an icon
// library through the resource tree in the main window, then compiled with
// F7: the module files decoded from their layouts hold each frame clear
// where the GIF is clear, as its format stores clearness: the animation's
// frames the one key colour the element carries, the library's pictures
// alpha, as a PNG picture with alpha is packed beside them.
#include "../resources/GifFixtures.h"
#include "MainWindowTesting.h"
#include "ScriptedUser.h"

#include "app/CImageViewDockable.h"
#include "dialogs/CAniProperty.h"
#include "dialogs/CDlgCreateProject.h"
#include "dialogs/CLibIconSetDlg.h"
#include "fw/sys/ProgramFolder.h"
#include "fw/ui/PropertyGridView.h"
#include "page/CPageElement.h"
#include "page/ElementType.h"
#include "project/BitmapKeyMark.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "resources/CAnimationTable.h"
#include "resources/ClibIconTable.h"
#include "tree/CFileView.h"
#include "tree/ProjectNodeType.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace animated_gifs_test {

using testsupport::haveProgram;
using testsupport::readFile;
using testsupport::run;
using testsupport::writeFile;

namespace {

constexpr int kW = 8, kH = 4;
// A global colour table of four entries, the last the transparent colour,
// which no pixel shows. The first: black, red, blue and green.
using Palette = std::array<QRgb, 4>;
const Palette kPalette{qRgb(0, 0, 0), qRgb(200, 40, 10), qRgb(10, 40, 200), qRgb(0, 255, 0)};
constexpr int kClear = 3;
// Which of the three images name the transparent colour in their graphic
// control extension (an image without one shows that colour's green).
using Transparency = std::array<bool, 3>;
constexpr Transparency kAllTransparent{true, true, true};

// One image of the GIF: its place on the screen and its colour indices.
struct Image {
    int x, y, w, h;
    std::vector<int> indices;
};

// The first image covers the screen: its left half black and red by turns,
// its right half clear; the second puts blue on 2 x 2 pixels at the top
// left, the third on 2 x 2 in the clear half.
std::vector<Image> images()
{
    Image first{0, 0, kW, kH, {}};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            first.indices.push_back(x < kW / 2 ? ((x + y) % 2 ? 0 : 1) : kClear);
    return {first, {0, 0, 2, 2, {2, 2, 2, 2}}, {4, 0, 2, 2, {2, 2, 2, 2}}};
}

void le16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8 & 0xFF));
}

// The image data: LZW with a minimum code size of 2 (clear code 4, end
// code 5, codes of 3 bits); a clear code before every index keeps the code
// table empty and so the width at 3 bits.
QByteArray lzw(const std::vector<int>& indices)
{
    std::vector<int> codes;
    for (int i : indices)
        codes.insert(codes.end(), {4, i});
    codes.push_back(5);
    return fixtures::packGifCodes(codes, 3);
}

// The GIF89a file: header, logical screen descriptor with a global colour
// table of 4 entries, the looping application extension, and per image a
// graphic control extension (the disposal method in bits 2 to 4, the
// transparent colour flag, a delay of 10, the transparent index), its
// image descriptor and its data sub-blocks; the trailer.
QByteArray gif(int disposal, const Palette& palette = kPalette, const Transparency& transparent = kAllTransparent)
{
    QByteArray g("GIF89a");
    le16(g, kW);
    le16(g, kH);
    g.append(char(0x81)); // a global colour table of 2^(1 + 1) entries
    g.append('\0');       // background colour index
    g.append('\0');       // pixel aspect ratio
    for (QRgb c : palette)
        for (int channel : {qRed(c), qGreen(c), qBlue(c)})
            g.append(char(channel));
    g += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    int k = 0;
    for (const Image& image : images()) {
        for (int byte : {0x21, 0xF9, 4, disposal << 2 | (transparent[size_t(k++)] ? 1 : 0), 10, 0, kClear, 0})
            g.append(char(byte));
        g.append('\x2C');
        le16(g, image.x);
        le16(g, image.y);
        le16(g, image.w);
        le16(g, image.h);
        g.append('\0'); // no local colour table, not interlaced
        g.append('\x02');
        const QByteArray data = lzw(image.indices);
        g.append(char(data.size()));
        g += data;
        g.append('\0');
    }
    g.append('\x3B');
    return g;
}

// What the GIF shows at each frame, as its format composes it: each image
// drawn over what the last one left, whose disposal (none and keep alike:
// it stays; to background: its place cleared; to previous: what was there
// before it put back) is done first. 0: clear.
std::vector<std::vector<QRgb>> shownFrames(int disposal, const Palette& palette = kPalette,
                                           const Transparency& transparent = kAllTransparent)
{
    std::vector<QRgb> screen(size_t(kW * kH), 0);
    std::vector<std::vector<QRgb>> frames;
    int k = 0;
    for (const Image& image : images()) {
        const std::vector<QRgb> before = screen;
        const bool clearShown = transparent[size_t(k++)];
        for (int y = 0; y < image.h; ++y)
            for (int x = 0; x < image.w; ++x)
                if (const int i = image.indices[size_t(y * image.w + x)]; i != kClear || !clearShown)
                    screen[size_t((image.y + y) * kW + image.x + x)] = palette[size_t(i)];
        frames.push_back(screen);
        if (disposal == 2)
            for (int y = 0; y < image.h; ++y)
                for (int x = 0; x < image.w; ++x)
                    screen[size_t((image.y + y) * kW + image.x + x)] = 0;
        if (disposal == 3)
            screen = before;
    }
    return frames;
}

// The module's code of a colour: blue in the top five bits, green in the
// middle six, red in the low five.
uint16_t codeOf(QRgb c) { return uint16_t((qBlue(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | (qRed(c) >> 3)); }

uint32_t le(const QByteArray& b, qsizetype at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | uint8_t(b[at + i]);
    return v;
}

// An entry of a compiled icon library's index.
struct LibraryEntry {
    uint32_t format, width, height, offset, length;
};

LibraryEntry entryOf(const QByteArray& library, int id)
{
    const qsizetype at = 8 + 16 * id;
    return {le(library, at, 2), le(library, at + 2, 2), le(library, at + 4, 2), le(library, at + 8, 4),
            le(library, at + 12, 4)};
}

const char* const kModes[] = {"none", "keep", "to background", "to previous"};

// A main window with a new project of a model with icon libraries and PNG
// icons, whose animation and icon-library dialogs the user works: the
// files chosen, then Ok; and F7 with the settings of a plain compile.
struct GifProject {
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<ProjectCloser> closer;

    GifProject()
    {
        // The program's own font files, as the build lays them out, for F7.
        fw::SetProgramFolder(QCoreApplication::applicationDirPath() + "/../bin/");
        user.newProjectLocation = f.work;
        user.chooseNewProjectModel = [](CDlgCreateProject& dialog) {
            const int screen = dialog.ScreenSizeList()->findText("TFT Screen Size: 800 x 480 (Rotate 0°/ 180°)");
            ASSERT_GE(screen, 0);
            dialog.ScreenSizeList()->setCurrentIndex(screen);
            dialog.OnCbnSelendokScreenSize(screen);
            const int model = dialog.DeviceModelList()->findText("LM800x480-12");
            ASSERT_GE(model, 0);
            dialog.DeviceModelList()->setCurrentIndex(model);
        };
        user.onOtherModal = [](QDialog& d) {
            if (auto* animation = dynamic_cast<CAniProperty*>(&d)) {
                animation->OnImportImages();
                animation->OnOk();
                return animation->result() == IDOK ? int(IDOK) : int(IDCANCEL);
            }
            if (auto* library = dynamic_cast<CLibIconSetDlg*>(&d)) {
                library->OnImportIcons();
                library->OnOk();
                return int(IDOK);
            }
            return int(IDCANCEL);
        };
        frame = f.openFrame();
        closer = std::make_unique<ProjectCloser>(ProjectCloser{*frame});
        frame->Router().Route(32791);
        // A plain compile: it saves nothing, opens nothing, writes no disk
        // image and leaves unused page pictures out.
        EditorStateData& s = theApp.m_editorState;
        s.m_bSaveBeforeCompile = s.m_bRememberSaveChoice = s.m_bOpenOutputFolder = 0;
        s.m_bOutputImageFile = s.m_bCompileOrphanBackgrounds = 0;
    }
    ~GifProject()
    {
        closer.reset();
        fw::SetProgramFolder(QString());
    }

    CProjectManager& project() { return openProject(); }
    CFileView& view() { return *frame->m_wndFileView; }

    // The key colour an animation's element carries, as the properties pane
    // reads it for the element; black when it has none.
    QRgb elementKey(const QString& key)
    {
        CPageElement element;
        element.m_elementType = kTypeAnimation;
        element.m_strIcon = key;
        EXPECT_EQ(elementImageMark(*frame, element), 1);
        EXPECT_EQ(element.m_bTransBkg, -1) << "the element is transparent";
        const uint32_t mark = element.m_bTransBkg == -1 ? element.m_BkgColor : 0;
        return qRgb(int(mark & 0xFF), int(mark >> 8 & 0xFF), int(mark >> 16 & 0xFF));
    }

    // An animation made in the tree and its dialog opened on each list of
    // files in turn; its key.
    QString importAnimation(const std::vector<QStringList>& imports)
    {
        const int before = int(project().GetAnimationList().size());
        view().Tree()->setCurrentItem(view().Root(NODE_ANIMATIONS_ROOT));
        view().OnCreateAnimation();
        const QString key = QStringLiteral("ANI%1").arg(before, 3, 10, QChar('0'));
        for (const QStringList& files : imports) {
            user.openFileLists = {files};
            view().OnAnimationProperty();
        }
        return key;
    }

    // F7; the lines it printed.
    QStringList compile()
    {
        const qsizetype before = CommandsFixture::outputLines(*frame).size();
        frame->Router().Route(33058);
        return CommandsFixture::outputLines(*frame).mid(before);
    }
};

// Frame `k` of a compiled animation of frames of kW x kH: its codes.
uint16_t compiledCode(const QByteArray& animation, int k, int i)
{
    return uint16_t(le(animation, 6 + (k * kW * kH + i) * 2, 2));
}

} // namespace

TEST(AnimatedGifs, ATransparentGifIsClearOnTheModuleWhereItIsClearInEveryDisposalMode)
{
    GifProject g;
    CProjectManager& p = g.project();
    ASSERT_TRUE(p.m_bLoaded);
    ASSERT_EQ(p.m_config.m_strDeviceModel, "LM800x480-12");
    CFileView& view = g.view();
    CommandsFixture& f = g.f;
    ScriptedUser& user = g.user;
    // A PNG picture with alpha, packed as the library packs such pictures.
    QImage reference(kW, kH, QImage::Format_ARGB32);
    reference.fill(Qt::transparent);
    reference.setPixel(0, 0, qRgba(200, 40, 10, 255));
    const QString png = f.dir.file("reference.png");
    ASSERT_TRUE(reference.save(png));

    const bool magick = haveProgram("convert");
    int libraries = 0;
    // Each case on its own: a fatal failure of one leaves the others run.
    const auto check = [&](int disposal, const Transparency& transparent) {
        const int n = libraries++;
        const QString path = f.dir.file(QStringLiteral("walk%1.gif").arg(n));
        ASSERT_TRUE(writeFile(path, gif(disposal, kPalette, transparent)));
        const std::vector<std::vector<QRgb>> shown = shownFrames(disposal, kPalette, transparent);
        // An outside reader composes the same frames.
        if (magick) {
            const auto r = run("convert", {path, "-coalesce", "rgba:-"});
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            ASSERT_EQ(r.out.size(), 3 * kW * kH * 4);
            for (int k = 0; k < 3; ++k)
                for (int i = 0; i < kW * kH; ++i) {
                    const auto* px = reinterpret_cast<const uchar*>(r.out.constData()) + (k * kW * kH + i) * 4;
                    const QRgb expected = shown[size_t(k)][size_t(i)];
                    EXPECT_EQ(px[3], qAlpha(expected)) << k << " " << i;
                    if (qAlpha(expected))
                        EXPECT_EQ(qRgb(px[0], px[1], px[2]), expected) << k << " " << i;
                }
        }

        // The animation: made in the tree, the GIF imported in its dialog;
        // the key colour its element carries, its first frame's.
        const QString key = g.importAnimation({{path}});
        const CAniPackage* animation = p.FindAnimation(key);
        ASSERT_TRUE(animation);
        ASSERT_EQ(animation->m_frames.size(), 3);
        const QRgb keyColour = g.elementKey(key);
        const uint32_t mark = uint32_t(qRed(keyColour)) | uint32_t(qGreen(keyColour)) << 8 |
                              uint32_t(qBlue(keyColour)) << 16;
        // Every frame as the editor shows it: clear where the GIF is, by
        // that key, which each frame's file records.
        for (int k = 0; k < 3; ++k) {
            const QString file = p.GetAnimationsDir() + key + "/" + animation->m_frames[k];
            QFile in(file);
            uint32_t own = 0;
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            ASSERT_TRUE(bmpmark::ReadKeyColour(in.read(bmpmark::kHeaderSize), &own)) << k;
            EXPECT_EQ(own, mark) << "frame " << k << " keyed as the element";
            const QImage picture = CImageViewDockable::LoadPicture(file);
            ASSERT_EQ(picture.size(), QSize(kW, kH));
            for (int i = 0; i < kW * kH; ++i) {
                const QRgb expected = shown[size_t(k)][size_t(i)];
                const QRgb got = picture.pixel(i % kW, i / kW) | 0xFF000000u;
                if (qAlpha(expected) == 0)
                    EXPECT_EQ(got, keyColour) << "frame " << k << " pixel " << i;
                else
                    EXPECT_EQ(got, expected) << "frame " << k << " pixel " << i;
            }
        }

        // The icon library: the GIF's three frames and the PNG picture.
        view.Tree()->setCurrentItem(view.Root(NODE_ICONLIB_ROOT));
        view.OnCreateIconLibrary();
        const QString libraryKey = QStringLiteral("ICO%1").arg(n + 1, 3, 10, QChar('0'));
        ClibIconPackage* library = p.FindIconLibrary(libraryKey);
        ASSERT_TRUE(library);
        user.openFileLists = {{path, png}};
        view.OnEditIconLibrary();
        ASSERT_EQ(library->GetIcons().size(), 4);
        for (const CIconLibraryPic* icon : library->GetIcons()) {
            // Kept as a PNG picture, and shown clear where the GIF is.
            EXPECT_TRUE(icon->m_strPath.endsWith(".png")) << icon->m_strPath.toStdString();
            if (icon->m_nId >= 3)
                continue;
            const QImage picture = CImageViewDockable::LoadPicture(icon->m_strPath);
            ASSERT_EQ(picture.size(), QSize(kW, kH));
            for (int i = 0; i < kW * kH; ++i) {
                const QRgb expected = shown[size_t(icon->m_nId)][size_t(i)];
                const QRgb got = picture.pixel(i % kW, i / kW);
                EXPECT_EQ(qAlpha(got), qAlpha(expected)) << "icon " << icon->m_nId << " pixel " << i;
                if (qAlpha(expected))
                    EXPECT_EQ(got, expected) << "icon " << icon->m_nId << " pixel " << i;
            }
        }

        // F7, and the module files as their layouts give them.
        const QStringList lines = g.compile();
        ASSERT_TRUE(lines.contains("> " + key + "   OK")) << lines.join('\n').toStdString();
        ASSERT_TRUE(lines.contains("> " + libraryKey + "   OK")) << lines.join('\n').toStdString();

        // The animation: the first frame's header (width and height high
        // byte first, the frame count in the sixth byte), then each frame's
        // pixels; clear pixels the element's key, every other its colour.
        const QByteArray compiled = readFile(p.GetModuleOutputDir() + key + ".bin");
        ASSERT_EQ(compiled.size(), 6 + 3 * kW * kH * 2);
        EXPECT_EQ(compiled.left(6), QByteArray("\x00\x08\x00\x04\x00\x03", 6));
        const uint16_t keyCode = codeOf(keyColour);
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < kW * kH; ++i) {
                const uint16_t code = compiledCode(compiled, k, i);
                const QRgb expected = shown[size_t(k)][size_t(i)];
                if (qAlpha(expected) == 0) {
                    EXPECT_EQ(code, keyCode) << "frame " << k << " pixel " << i;
                } else {
                    EXPECT_EQ(code, codeOf(expected)) << "frame " << k << " pixel " << i;
                    EXPECT_NE(code, keyCode) << "frame " << k << " pixel " << i;
                }
            }

        // The library: the index (data format, width, height, offset,
        // length); the GIF's frames packed as the PNG picture is, as RGBA
        // (red, green, blue, alpha a pixel, rows from the top) on this model.
        const QByteArray packed = readFile(p.GetModuleOutputDir() + libraryKey + ".bin");
        ASSERT_GE(packed.size(), 8 + 16 * 4);
        EXPECT_EQ(le(packed, 2, 2), 4u) << "four icons";
        const LibraryEntry pngEntry = entryOf(packed, 3);
        EXPECT_EQ(pngEntry.format, 2u) << "the PNG picture with alpha as RGBA";
        for (int id = 0; id < 3; ++id) {
            const LibraryEntry e = entryOf(packed, id);
            EXPECT_EQ(e.format, pngEntry.format) << "icon " << id;
            ASSERT_EQ(e.width, uint32_t(kW));
            ASSERT_EQ(e.height, uint32_t(kH));
            ASSERT_EQ(e.length, uint32_t(kW * kH * 4)) << "icon " << id;
            ASSERT_LE(qsizetype(e.offset + e.length), packed.size());
            for (int i = 0; i < kW * kH; ++i) {
                const auto* px = reinterpret_cast<const uchar*>(packed.constData()) + e.offset + i * 4;
                const QRgb expected = shown[size_t(id)][size_t(i)];
                EXPECT_EQ(px[3], qAlpha(expected)) << "icon " << id << " pixel " << i;
                if (qAlpha(expected))
                    EXPECT_EQ(qRgb(px[0], px[1], px[2]), expected) << "icon " << id << " pixel " << i;
            }
        }
    };
    for (int disposal = 0; disposal < 4; ++disposal) {
        SCOPED_TRACE(kModes[disposal]);
        check(disposal, kAllTransparent);
    }
    // Disposed to background, an image without a transparent colour among
    // them: its place is clear in the next frame all the same, after one
    // with it and where none has one.
    SCOPED_TRACE("to background, the second image without transparency");
    check(2, {true, false, true});
    SCOPED_TRACE("to background, no image with transparency");
    check(2, {false, false, false});
}

// Frames imported into an animation at two times, from two GIFs whose
// frames would each take a key of their own: every frame keeps the key the
// animation's element already carries, its first frame's, and a pixel of
// the second GIF of that very colour takes the next green level, so that it
// stays on the module.
TEST(AnimatedGifs, FramesImportedLaterTakeTheKeyTheElementCarries)
{
    GifProject g;
    CProjectManager& p = g.project();
    ASSERT_TRUE(p.m_bLoaded);
    const QString first = g.f.dir.file("walk.gif");
    ASSERT_TRUE(writeFile(first, gif(2)));
    const QString key = g.importAnimation({{first}});
    const QRgb keyColour = g.elementKey(key);
    ASSERT_EQ(keyColour, qRgb(8, 0, 0)) << "the lowest code the first GIF leaves free";
    // The second GIF shows that colour and black, which the first used.
    const Palette second{qRgb(8, 0, 0), qRgb(0, 0, 0), qRgb(10, 40, 200), qRgb(0, 255, 0)};
    const QString later = g.f.dir.file("run.gif");
    ASSERT_TRUE(writeFile(later, gif(2, second)));
    g.user.openFileLists = {{later}};
    g.view().OnAnimationProperty();
    const CAniPackage* animation = p.FindAnimation(key);
    ASSERT_TRUE(animation);
    ASSERT_EQ(animation->m_frames, QStringList({"walk.bmp", "walk1.bmp", "walk2.bmp", "run.bmp", "run1.bmp",
                                                "run2.bmp"}));
    EXPECT_EQ(g.elementKey(key), keyColour) << "the element's key stays";
    for (const QString& name : animation->m_frames) {
        QFile in(p.GetAnimationsDir() + key + "/" + name);
        uint32_t own = 0;
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        ASSERT_TRUE(bmpmark::ReadKeyColour(in.read(bmpmark::kHeaderSize), &own)) << name.toStdString();
        EXPECT_EQ(own, 8u) << name.toStdString();
    }
    const QStringList lines = g.compile();
    ASSERT_TRUE(lines.contains("> " + key + "   OK")) << lines.join('\n').toStdString();
    const QByteArray compiled = readFile(p.GetModuleOutputDir() + key + ".bin");
    ASSERT_EQ(compiled.size(), 6 + 6 * kW * kH * 2);
    EXPECT_EQ(uint8_t(compiled[5]), 6);
    const uint16_t keyCode = codeOf(keyColour);
    for (int k = 0; k < 6; ++k) {
        const std::vector<QRgb> shown = shownFrames(2, k < 3 ? kPalette : second)[size_t(k % 3)];
        for (int i = 0; i < kW * kH; ++i) {
            const uint16_t code = compiledCode(compiled, k, i);
            const QRgb expected = shown[size_t(i)];
            if (qAlpha(expected) == 0)
                EXPECT_EQ(code, keyCode) << "frame " << k << " pixel " << i;
            else if ((expected & 0xFFFFFF) == (keyColour & 0xFFFFFF))
                EXPECT_EQ(code, codeOf(qRgb(8, 4, 0))) << "frame " << k << " pixel " << i << ": the next green";
            else
                EXPECT_EQ(code, codeOf(expected)) << "frame " << k << " pixel " << i;
        }
    }
}

} // namespace animated_gifs_test

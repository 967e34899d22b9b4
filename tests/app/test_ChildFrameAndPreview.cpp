#include "app/CChildFrame.h"
#include "app/CImageViewDockable.h"
#include "app/CMainFrame.h"
#include "canvas/CWorkArea.h"

#include "../resources/BitmapFixtures.h"
#include "TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <gtest/gtest.h>

namespace child_frame_and_preview_test {

using testsupport::haveProgram;
using testsupport::run;
using testsupport::TempFolder;

TEST(ChildFrame, APageWindowIsTheScreenSizeAndClosingItEmptiesTheProperties)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame());
    frame.show();
    EXPECT_EQ(CChildFrame::FrameSizeFor(QSize(480, 272)), QSize(530, 332));
    CChildFrame* page = frame.AddPageWindow(new QLabel("page"), QSize(480, 272));
    EXPECT_EQ(page->size(), QSize(530, 332));
    CWorkArea shown;
    theApp.ShowElementProperties(108, reinterpret_cast<CPageElement*>(&shown));
    EXPECT_EQ(theApp.GetPropertiesKind(), 108);
    page->close();
    EXPECT_EQ(theApp.GetPropertiesKind(), 0);
    EXPECT_EQ(theApp.GetPropertiesElement(), nullptr);
}

// Hundreds of page windows may be open: their title bars show the same
// pictures from one shared set, not each from a set of its own.
TEST(ChildFrame, PageWindowsShareTheirTitleBarPictures)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame());
    frame.show();
    CChildFrame* first = frame.AddPageWindow(new QLabel("one"), QSize(480, 272));
    CChildFrame* second = frame.AddPageWindow(new QLabel("two"), QSize(480, 272));
    EXPECT_FALSE(first->windowIcon().isNull());
    EXPECT_EQ(first->windowIcon().cacheKey(), second->windowIcon().cacheKey());
    ASSERT_NE(first->systemMenu(), nullptr);
    ASSERT_NE(second->systemMenu(), nullptr);
    const QList<QAction*> a = first->systemMenu()->actions(), b = second->systemMenu()->actions();
    ASSERT_EQ(a.size(), b.size());
    int pictures = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->text(), b[i]->text());
        if (a[i]->icon().isNull())
            continue;
        ++pictures;
        EXPECT_EQ(a[i]->icon().cacheKey(), b[i]->icon().cacheKey()) << a[i]->text().toStdString();
    }
    EXPECT_GE(pictures, 4);
    first->close();
    second->close();
}

TEST(ImagePreview, TheImageIsFittedAndCentred)
{
    struct Case {
        QSize client, bitmap;
        QRect target;
    };
    const Case cases[] = {
        {{400, 400}, {1000, 500}, {0, 100, 400, 200}},
        {{400, 400}, {100, 50}, {150, 175, 100, 50}},
        {{400, 400}, {500, 1000}, {100, 0, 200, 400}},
        {{300, 100}, {300, 100}, {0, 0, 300, 100}},
        {{301, 100}, {600, 201}, {1, 0, 298, 100}}, // fits the height: 600 * 100 / 201 = 298
        {{100, 100}, {0, 50}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CImageViewDockable::TargetRect(c.client, c.bitmap), c.target) << c.bitmap.width();
}

TEST(ImagePreview, TransparentPartsShowTheCheckerboardAndTheCaptionNamesTheFile)
{
    if (!haveProgram("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    TempFolder dir;
    // Pictures made by ImageMagick: a 20 x 10 PNG, opaque red on the left,
    // transparent on the right; a 24-bit BMP all blue.
    const QString png = dir.file("half.png");
    const QString bmp = dir.file("blue.bmp");
    ASSERT_EQ(run("convert", {"-size", "20x10", "xc:none", "-fill", "red", "-draw", "rectangle 0,0 9,9",
                              "PNG32:" + png})
                  .exitCode,
              0);
    ASSERT_EQ(run("convert", {"-size", "20x10", "xc:blue", "-type", "TrueColor", "BMP3:" + bmp}).exitCode, 0);

    CImageViewDockable pane(QStringLiteral("Preview"));
    pane.ShowImage(png);
    EXPECT_EQ(pane.windowTitle(), "Preview:half.png");
    const QImage shown = pane.ComposedImage();
    ASSERT_EQ(shown.size(), QSize(20, 10));
    EXPECT_EQ(shown.pixel(2, 2), qRgb(255, 0, 0));
    // The checkerboard: white at (12, 1), grey at (12, 5) (4-pixel squares).
    EXPECT_EQ(shown.pixel(12, 1), qRgb(204, 204, 204));
    EXPECT_EQ(shown.pixel(12, 5), qRgb(255, 255, 255));

    pane.ShowImage(bmp);
    EXPECT_EQ(pane.windowTitle(), "Preview:blue.bmp");
    EXPECT_EQ(pane.ComposedImage().pixel(12, 1), qRgb(0, 0, 255)) << "a 24-bit picture covers the board";

    // A missing file changes nothing; an unreadable one changes the caption only.
    pane.ShowImage(dir.file("missing.png"));
    EXPECT_EQ(pane.windowTitle(), "Preview:blue.bmp");
    testsupport::writeFile(dir.file("broken.png"), "not a picture");
    pane.ShowImage(dir.path() + "broken.png");
    EXPECT_EQ(pane.windowTitle(), "Preview:broken.png");
    EXPECT_EQ(pane.ComposedImage().pixel(12, 1), qRgb(0, 0, 255));
}

// A 32-bit bitmap keeps its alpha in each pixel's fourth byte, which Qt's
// bitmap reader drops: the pane reads it as the build's flattening does,
// so its transparent part shows the checkerboard. The file is laid out
// from the BMP tables: opaque red on the left, transparent on the right.
TEST(ImagePreview, A32BitBitmapsTransparentPartShowsTheCheckerboard)
{
    TempFolder dir;
    std::vector<uint32_t> pixels(20 * 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            pixels[size_t(y * 20 + x)] = x < 10 ? 0xFFFF0000u : 0x0000FF00u;
    const QString bmp = dir.file("half.bmp");
    ASSERT_TRUE(testsupport::writeFile(bmp, fixtures::bmpFile(20, 10, 32, pixels)));
    CImageViewDockable pane(QStringLiteral("Preview"));
    pane.ShowImage(bmp);
    const QImage shown = pane.ComposedImage();
    ASSERT_EQ(shown.size(), QSize(20, 10));
    EXPECT_EQ(shown.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(12, 1), qRgb(204, 204, 204));
    EXPECT_EQ(shown.pixel(12, 5), qRgb(255, 255, 255));

    // The same pixels as bit fields of 8 bits a colour after the 40-byte
    // header, which has no alpha mask: the fourth bytes are still the alpha.
    fixtures::BmpFields fields;
    fields.width = 20;
    fields.height = 10;
    fields.bitCount = 32;
    fields.compression = 3; // BI_BITFIELDS
    fields.masks = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    ASSERT_TRUE(testsupport::writeFile(bmp, fixtures::bmpFile(fields, pixels)));
    pane.ShowImage(bmp);
    EXPECT_EQ(pane.ComposedImage().pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(pane.ComposedImage().pixel(12, 1), qRgb(204, 204, 204)) << "bit fields";

    // Fourth bytes that are all 0 are unused ones: the picture is opaque.
    for (uint32_t& p : pixels)
        p &= 0x00FFFFFFu;
    ASSERT_TRUE(testsupport::writeFile(bmp, fixtures::bmpFile(20, 10, 32, pixels)));
    pane.ShowImage(bmp);
    EXPECT_EQ(pane.ComposedImage().pixel(12, 1), qRgb(0, 255, 0));
}

// The pane docked under the resource tree shows its picture at its first
// showing, not only its caption.
TEST(ImagePreview, ThePaneHasRoomForItsPictureWhenItFirstShows)
{
    TempFolder dir;
    const QString bmp = dir.file("blue.bmp");
    ASSERT_TRUE(testsupport::writeFile(bmp, fixtures::bmpFile(20, 10, 24, std::vector<uint32_t>(200, 0xFF0000FFu))));
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame());
    frame.resize(1200, 800);
    frame.show();
    QApplication::processEvents();
    frame.ShowImage(bmp, true);
    QApplication::processEvents();
    ASSERT_TRUE(frame.m_wndImagePreview->isVisible());
    EXPECT_GE(frame.m_wndImagePreview->widget()->height(), 64);
    EXPECT_GE(frame.m_wndImagePreview->widget()->width(), 64);
}

} // namespace child_frame_and_preview_test

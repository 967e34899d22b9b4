/*
 * Paints the download result box into an off-screen image and reads pixels back to tell which
 * picture stands where. `paint` sets the box's fields and calls its painting directly, without
 * showing it; `markAt` then classifies a picture by colour, and `hasInkBelow` looks for the words
 * under it. The last test checks the bitmap's key colour and the state of a box nobody has set up.
 */
#include "app/core/CCorvaneApp.h"
#include "build/dialogs/CDlgDownloadStatusBox.h"

#include <QPainter>
#include <QPushButton>
#include <gtest/gtest.h>

namespace c_dlg_download_status_box_test {

namespace {

// The box's rows painted on white.
QImage paint(int rows, int downloadOk, int verifyOk, int width = 280)
{
    CDlgDownloadStatusBox box;
    box.m_nRows = rows;
    box.m_bDownloadOk = downloadOk;
    box.m_bVerifyRowOk = verifyOk;
    QImage image(width, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    box.PaintRows(p, width);
    return image;
}

enum class Mark { None, Success, Failure };

// What the 40 x 40 picture at (x, 30) shows: its middle ring tells green
// from red; its corner is the key colour, drawn transparent.
Mark markAt(const QImage& image, int x)
{
    const QColor c = image.pixelColor(x + 5, 30 + 20);
    // A corner that is not white means the key colour was painted, and that counts as no mark, so
    // lost transparency fails the table test too. On bare background the sample is white: its red
    // of 255 fails the green test and its green of 255 fails the red one.
    if (image.pixelColor(x, 30) != QColor(Qt::white))
        return Mark::None;
    if (c.green() > 120 && c.red() < 100)
        return Mark::Success;
    if (c.red() > 150 && c.green() < 100)
        return Mark::Failure;
    return Mark::None;
}

bool hasInkBelow(const QImage& image, int x0, int x1)
{
    // The pictures end at 30 + 40 = 70, so this band holds only what is drawn beneath them.
    for (int y = 70; y < 95; ++y)
        for (int x = x0; x < x1; ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                return true;
    return false;
}

} // namespace

TEST(DlgDownloadStatusBox, RowsShowTheirPicturesAndWords)
{
    theApp.m_Multilingual.SetLanguage(0);
    const int w = 280;
    struct Case {
        int rows, downloadOk, verifyOk;
        Mark centre, left, right;
    };
    const Case cases[] = {
        {1, 1, 0, Mark::Success, Mark::None, Mark::None},
        {1, 0, 0, Mark::Failure, Mark::None, Mark::None},
        {2, 1, 1, Mark::None, Mark::Success, Mark::Success},
        {2, 1, 0, Mark::None, Mark::Success, Mark::Failure},
        // Two rows are drawn only for a download that went through.
        {2, 0, 0, Mark::None, Mark::None, Mark::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << c.downloadOk << c.verifyOk);
        const QImage image = paint(c.rows, c.downloadOk, c.verifyOk, w);
        // With a width of 280 the pictures start at 120 for a single row, and at 60 and 180 for
        // two.
        EXPECT_EQ(markAt(image, w / 2 - 20), c.centre);
        EXPECT_EQ(markAt(image, w / 2 - 80), c.left);
        EXPECT_EQ(markAt(image, w / 2 + 40), c.right);
        const bool anyRow = c.rows == 1 || c.downloadOk;
        EXPECT_EQ(hasInkBelow(image, 0, w), anyRow);
    }
}

TEST(DlgDownloadStatusBox, KeyColourIsTransparentAndTheCaptionIsTheProduct)
{
    theApp.m_Multilingual.SetLanguage(0);
    const QImage bitmap = CDlgDownloadStatusBox::StatusBitmap(true);
    EXPECT_EQ(bitmap.size(), QSize(40, 40));
    EXPECT_EQ(bitmap.pixel(0, 0), qRgb(128, 128, 128));
    const QImage painted = paint(1, 1, 0);
    EXPECT_EQ(painted.pixelColor(140 - 20, 30), QColor(Qt::white)) << "the grey corner is not drawn";

    CDlgDownloadStatusBox box;
    EXPECT_EQ(box.windowTitle(), theApp.m_strProductName);
    EXPECT_EQ(box.findChild<QPushButton*>("Ok1237")->text(), "Ok");
    EXPECT_EQ(box.m_nRows, 1);
    EXPECT_EQ(box.m_bDownloadOk, 0);
}

} // namespace c_dlg_download_status_box_test

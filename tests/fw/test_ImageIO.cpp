#include "fw/gfx/ImageIO.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using testsupport::haveProgram;
using testsupport::readFile;
using testsupport::run;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

QImage picture()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixel(2, 1, qRgb(250, 5, 128));
    return image;
}

} // namespace

// Each format lands as a file that a reader no one here wrote takes for
// that format and size, and leaves no temporary file behind.
TEST(ImageIO, SavedFilesAreWhatTheirFormatSays)
{
    if (!haveProgram("identify"))
        GTEST_SKIP() << "ImageMagick's identify is missing";
    struct Case {
        fw::gfx::SaveFormat format;
        const char* name;
        const char* magick;
    };
    const Case cases[] = {
        {fw::gfx::SaveFormat::Bmp, "p.bmp", "BMP3"}, // the 40-byte information header
        {fw::gfx::SaveFormat::Jpeg, "p.jpg", "JPEG"},
        {fw::gfx::SaveFormat::Png, "p.png", "PNG"},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        QString error;
        ASSERT_TRUE(fw::gfx::SaveImage(picture(), dir.file(c.name), c.format, &error)) << error.toStdString();
        const auto r = run("identify", {"-format", "%m %wx%h", dir.file(c.name)});
        EXPECT_EQ(r.exitCode, 0) << c.name;
        EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QString::fromLatin1(c.magick) + " 3x2") << c.name;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// A picture file without write permission stays as it is, as every other
// file the editor replaces does.
TEST(ImageIO, AReadOnlyPictureIsNotReplaced)
{
    TempFolder dir;
    const QString path = dir.file("old.bmp");
    ASSERT_TRUE(writeFile(path, "old bytes"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    for (fw::gfx::SaveFormat format : {fw::gfx::SaveFormat::Bmp, fw::gfx::SaveFormat::Png}) {
        QString error;
        EXPECT_FALSE(fw::gfx::SaveImage(picture(), path, format, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readFile(path), QByteArray("old bytes"));
    }
}

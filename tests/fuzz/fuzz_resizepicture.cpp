// Feeds arbitrary bytes, as a picture of a project, to the resolution
// converter's picture step: an animation frame (24- or 32-bit BMP), or an
// icon or page picture (any picture file), read, scaled and written as a
// new file. The first byte picks the factors (bits 0-2), whether the
// picture is a frame (bit 3) and whether it is stretched to the new screen
// as a page picture is (bit 4); the rest is the file. Any crash, overflow
// or leak is a finding, and so is a picture converted to a file that does
// not read back at the size the step gives, or one refused without a
// reason or with a file left behind.
#include "FuzzResize.h"
#include "FuzzSupport.h"
#include "dialogs/CResolutionConverter.h"
#include "fw/gfx/ImageIO.h"
#include "project/ProjectStamp.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstdlib>

namespace {

uint32_t le32(const QByteArray& b, int at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 18))
        return 0;
    fuzz::Setup();
    static const QString folder = fuzz::FreshFolder();
    const QString source = folder + QStringLiteral("in.bmp"), target = folder + QStringLiteral("out.bmp");
    const QByteArray bytes = fuzz::Bytes(data + 1, size - 1);
    fuzz::WriteFile(source, bytes);
    QFile::remove(target);

    const auto factors = fuzz::kResizeFactors[data[0] & 7];
    const bool frame = data[0] & 8;
    // Page pictures are stretched to the new screen; frames never are.
    const QSize screen = !frame && data[0] & 16 ? QSize(320, 240) : QSize();
    // A picture whose header states more than this is skipped: decoding
    // it would take most of a run's time and prove nothing more.
    {
        QFile file(source);
        file.open(QIODevice::ReadOnly);
        QImageReader reader(&file);
        const QSize stated = reader.size();
        if (stated.isValid() && qint64(stated.width()) * stated.height() > (1 << 22))
            return 0;
    }
    ResolutionConversionPlan plan;
    plan.scaleX = factors.x;
    plan.scaleY = factors.y;
    plan.projectVersion = plan.newProjectVersion = stamp::kCurrent;
    const CResolutionConverter converter(plan);
    QString error;
    if (!converter.ConvertPicture(source, target, screen, frame, &error)) {
        if (error.isEmpty() || QFileInfo::exists(target))
            abort();
        return 0;
    }
    // What was written reads back, as every picture path reads it (a frame
    // keeps its header form, masks plain Qt does not take among them), at
    // the size the step gives it.
    const QByteArray out = fuzz::ReadFile(target);
    QImage image;
    if (!out.startsWith("BM") || !fw::gfx::PictureDecoder(out).Read(&image))
        abort();
    QSize expected = screen;
    if (expected.isEmpty()) {
        // The depth lies at byte 28 of a header of 40 bytes or more; a
        // 12-byte one keeps its own there.
        const bool bmp32 = bytes.size() >= 30 && bytes.startsWith("BM") && le32(bytes, 14) >= 40 &&
                           uint8_t(bytes[28]) == 32 && bytes[29] == 0;
        QSize own;
        if (frame && bmp32) {
            own = QSize(int(le32(bytes, 18)), int(std::abs(qint64(int32_t(le32(bytes, 22))))));
        } else {
            // The picture as every path reads it.
            QImage in;
            fw::gfx::PictureDecoder(bytes).Read(&in);
            own = in.size();
        }
        expected = CResolutionConverter::ScaleSize(own, plan.scaleX, plan.scaleY);
    }
    if (image.size() != expected || !fw::gfx::IsDecodableSize(image.size()))
        abort();
    return 0;
}

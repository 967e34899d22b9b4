#pragma once
// Turns the project's pictures into the module's 16-bit picture files.
//
// Module pixel: one little-endian 16-bit value, blue in bits 15 to 11,
// green in bits 10 to 5, red in bits 4 to 0. A picture is width × height
// such pixels, rows from the top down, no padding.
//  - icon file "DI%04d.bin": width and height as big-endian 16-bit numbers,
//    a zero byte, the frame count byte, then the pixels;
//  - page picture "DP%04d.bin": the pixels alone;
//  - animation file: the first frame's icon file, then the pixels of each
//    further frame.
//
// Each build step makes its own converter, copies the editor's image gains
// into it and converts. Nothing is shown to the user: every operation
// reports through its result (and LastError() says why it failed).
#include <QString>
#include <QStringList>

#include <cstdint>

struct AcceptedBitmap;

class CImageConverter {
public:
    CImageConverter();

    // Bitmap (accepted form) to an icon file; the header's frame count is
    // `frameCount` when it is 2 or more, else 1. Non-zero when written.
    int WriteIconFile(const QString& source, const QString& destination, uint8_t frameCount);
    // Bitmap to the bare pixel block of an animation frame.
    int WriteRawFrame(const QString& source, const QString& destination);
    // Bitmap to a page picture; with the background optimisation on, the
    // gamma tables and the error-diffusion dithering are applied.
    int ConvertPicture(const QString& source, const QString& destination);
    // Any picture to bare pixels; the byte count written, 0 on failure.
    int ConvertFileToRgb565(const QString& source, const QString& destination);
    int ConvertImageToRgb565(const QString& source, const QString& destination);
    // Any picture to red, green, blue, alpha bytes, rows top-down.
    int ConvertImageToRgba8888(const QString& source, const QString& destination);
    // The source's bytes unchanged; their count, 0 on failure.
    int CopyFileRaw(const QString& source, const QString& destination);
    // The source drawn into a new 32-bit picture with alpha and saved as
    // BMP (".bmp"), JPEG (".jpg") or PNG (anything else); 1 when saved.
    int RedrawImageFile(const QString& source, const QString& destination, const QString& extension);
    // The sources one after another into the destination, each source
    // deleted once the destination holds it: 0 done, -1 failure, -2 too
    // large. Join starts the destination anew; Append adds to the end of a
    // destination that must exist.
    int16_t JoinFrameFiles(const QString& destination, const QStringList& sources);
    int16_t AppendFrameFiles(const QString& destination, const QStringList& sources);
    // Re-saves the icon's ".jpg" companion in the icons folder (the first
    // six characters of the bitmap's title + ".jpg") as the bitmap; 1 when
    // saved.
    int RestoreFromJpegCompanion(const QString& bitmapPath);

    // The module pixels of an accepted bitmap, rows top-down: plainly cut
    // to 5-6-5, or through the gamma tables (built from the gains) and the
    // dithering.
    static QByteArray PlainPixels(const AcceptedBitmap& bitmap);
    QByteArray DitheredPixels(const AcceptedBitmap& bitmap);

    // Why the last failed operation failed (fixed English text).
    const QString& LastError() const { return m_strLastError; }

    // The gamma tables for the exponents given, then applied in place to
    // the blue, green, red bytes of a picture `pixels` long.
    void BuildGammaTables(float redExponent, float greenExponent, float blueExponent);
    void ApplyGammaTables(uint8_t* bgr, qsizetype pixels) const;
    // Floyd–Steinberg error diffusion of a top-down block of blue, green,
    // red bytes (`stride` bytes a row, `step` bytes a pixel) into top-down
    // module pixels; worked in integers, with exactly the results of its
    // single-precision definition. DitheredPixels does the gamma step on
    // the way in, in the same pass.
    static void DitherToRgb565(uint16_t* out, const uint8_t* bgr, int width, int height, qsizetype stride, int step);

    float m_fGainRed = 1.0f;
    float m_fGainGreen = 1.0f;
    float m_fGainBlue = 1.0f;
    uint8_t m_redTable[256] = {};
    uint8_t m_greenTable[256] = {};
    uint8_t m_blueTable[256] = {};

    // The project's "Background Map Optimization" (BACKOPTIMIZATION) and
    // icons folder (ending in "/"), copied in by the build step.
    bool m_bBackOptimization = false;
    QString m_strIconsDir;

private:
    enum class Layout { Icon, Raw };
    int writeBitmap(const QString& source, const QString& destination, Layout layout, uint8_t frameCount,
                    bool restoreCompanion);
    int convertImage(const QString& source, const QString& destination, int bytesPerPixel,
                     void (*put)(unsigned char* out, unsigned int pixel));
    int16_t writeFrames(const QString& destination, const QStringList& sources, QByteArray bytes);
    int fail(const QString& reason);

    QString m_strLastError;
};

// Turns a page picture of w × h module pixels in place by 0, 90
// (counter-clockwise), 180 or 270 (clockwise) degrees; after 90 and 270 it
// is h pixels wide. 1 when done; 0 for a null buffer, a zero size, a buffer
// smaller than the picture or another angle (the buffer is then unchanged).
int RotateRgb565(uint8_t* buffer, qsizetype size, uint16_t width, uint16_t height, int angle);

// One module pixel from blue, green and red bytes.
constexpr uint16_t PackRgb565(uint8_t b, uint8_t g, uint8_t r)
{
    return uint16_t((b >> 3) << 11 | (g >> 2) << 5 | (r >> 3));
}

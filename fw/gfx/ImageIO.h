#pragma once
// Picture files: what a file holds (size and frame count, read from its
// header without decoding the pixels), its frames decoded, and pictures
// saved as BMP, JPEG or PNG. Every file that is written replaces the old
// one only once it is complete.
#include "fw/gfx/BmpHeader.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace fw::gfx {

class GifFrameComposer;

// Pictures larger than this are refused before any pixel is decoded: the
// largest side a painter can draw, and no more pixels than a 256 MB 32-bit
// buffer holds.
constexpr int kMaxImageSide = 32767;
constexpr qint64 kMaxImagePixels = 64LL * 1024 * 1024;

// True when a picture of that size may be decoded: positive and within the limits.
bool IsDecodableSize(const QSize& size);

// True for a bitmap file that ends within its headers, or before the last
// row its header states (ReadBmpHeader). The decoder reads such a file
// without complaint and makes up the missing rows.
bool IsCutShortBitmap(const QString& path);
// True for such a bitmap, and for a JPEG or GIF file that ends within its
// pixel data (PictureEndsEarly): a picture file whose decoder would make up
// rows.
bool IsCutShortPicture(const QString& path);

// Why the decoder made no picture, in the user's language.
QString DecoderReason(const QImageReader& reader);

// Why a picture file is refused for what its headers state, before any
// pixel is decoded, naming the file: a bitmap's fault (BmpHeader), a JPEG
// or GIF that ends within its pixel data, a JPEG whose samples are not of
// 8 bits; empty when its headers allow a picture. From the file, or from
// its bytes, whole.
QString StatedRefusal(const QString& path);
QString StatedRefusal(const QString& path, const QByteArray& bytes);

// A bitmap decoder widens a channel of fewer than 8 bits (the 5- and 6-bit
// ones of a 16-bit file, those of narrow bit fields) by a shift alone, so
// that 5-bit 31 becomes 248. `image` decoded from a file of the headers
// `h` gets each such channel widened by repeating its high bits, as other
// readers read it (31 becomes 255, 15 becomes 123).
void WidenBitmapChannels(const BmpHeader& h, QImage& image);

// The picture decoder on a file or on its bytes, reading a bitmap as its
// headers state: one the decoder would misread as it stands
// (BmpHeader::DecoderMisreads) is given AsTheDecoderReadsIt, and its
// frame comes with its channels widened (WidenBitmapChannels); a 16-bit
// one's pixels are read and widened in one pass, without the decoder. A
// 16-bit RGB PNG with a transparent colour comes with that colour clear.
class PictureDecoder {
public:
    explicit PictureDecoder(const QString& path);
    explicit PictureDecoder(const QByteArray& bytes);
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    QImageReader& Reader() { return m_reader; }
    // The headers of a bitmap (isBmp false for other files).
    const BmpHeader& Bitmap() const { return m_bmp; }
    // The next frame into `image`; false at the end or when it does not
    // decode (Reader().error() says why).
    bool Read(QImage* image);

private:
    void open(const QByteArray& bytes);

    BmpHeader m_bmp;
    bool m_sixteenBitsRead = false; // the one frame of a 16-bit bitmap, read without the decoder
    // The transparent colour of a 16-bit RGB PNG, whose tRNS chunk the
    // decoder is not given (it would read three 16-bit samples a pixel as
    // four): pixels of that colour are made clear here.
    std::optional<std::array<quint16, 3>> m_pngKey;
    QBuffer m_buffer;
    QImageReader m_reader;
};

// Reads the frames of a file one after another, so that an animation of
// many frames is never held whole. The header is checked on opening, as
// LoadImageFrame checks it: a file refused there is refused here for the
// same reason (Error()). A bitmap's frame comes with the alpha its fourth
// bytes store (ApplyStoredBitmapAlpha), as the preview shows it.
class ImageFrameReader {
public:
    explicit ImageFrameReader(const QString& path);
    ~ImageFrameReader();
    ImageFrameReader(const ImageFrameReader&) = delete;
    ImageFrameReader& operator=(const ImageFrameReader&) = delete;

    bool IsOk() const { return m_ok; }
    const QString& Error() const { return m_error; }
    // From the header; invalid when the header does not say.
    QSize Size() const { return m_size; }
    int FrameCount() const { return m_frameCount; }
    // The next frame; null after the last (or when decoding failed: then
    // Error() says why).
    QImage Next();

private:
    QString m_path;
    bool m_ok = false;
    QString m_error;
    QSize m_size;
    int m_frameCount = 0;
    int m_read = 0;
    PictureDecoder m_decoder;
    // A GIF whose frames are composed here (GifFrameComposer), or null.
    std::unique_ptr<GifFrameComposer> m_gif;
};

// Frame `frame` (from 0) of the file, decoded; a null image and a reason in
// `error` when the file is missing, unreadable, too large, a bitmap cut
// short (the reason then is BmpHeader::Refusal), or has no such frame.
QImage LoadImageFrame(const QString& path, int frame = 0, QString* error = nullptr);

// A picture of `size` in `format`, its pixels 0, in a mapping of its own
// once it takes 1 MiB or more: when its last copy goes the memory goes
// back to the system at once, where the allocator would keep a freed
// buffer of that size for itself. A null image when it cannot be made.
QImage NewReleasableImage(const QSize& size, QImage::Format format);
// The same pixels (and colour table) in a picture made so.
QImage ReleasableCopy(const QImage& image);

// The bitmap decoder drops the fourth bytes of a 32-bit bitmap file's
// pixels where no alpha mask names them (BmpHeader::FourthByteIsAlpha).
// When `image` was decoded from such a file `path` without an alpha channel
// and those bytes are not all 0 (unused ones), it becomes a 32-bit picture
// with them as its alpha channel: true then, and `image` is otherwise
// unchanged.
bool ApplyStoredBitmapAlpha(const QString& path, QImage& image);

// The picture drawn over a new image of `size` in `format`, stretched over
// all of it with smooth sampling (edges clamp to the picture's own edge
// pixels); a same-size picture is converted pixel for pixel.
QImage DrawStretched(const QImage& source, const QSize& size, QImage::Format format);

enum class SaveFormat { Bmp, Jpeg, Png };
// The format for an extension ".bmp", ".jpg" or anything else (PNG).
SaveFormat SaveFormatForExtension(const QString& extension);

// Saves the picture. BMP files have the 14-byte file header and the 40-byte
// information header, no colour table, rows bottom-up: 24 bits a pixel for
// pictures without an alpha channel, 32 (blue, green, red, alpha) for
// pictures with one. Written as every replaced file is (WriteFileAtomic): a
// read-only file is refused. False with a reason when nothing could be
// written; the file at `path` is then unchanged.
bool SaveImage(const QImage& image, const QString& path, SaveFormat format, QString* error = nullptr);

// The bytes of such a BMP file.
QByteArray EncodeBmp(const QImage& image);
// The bytes SaveImage writes; empty when the picture cannot be encoded.
QByteArray EncodeImage(const QImage& image, SaveFormat format);

} // namespace fw::gfx

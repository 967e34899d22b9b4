#pragma once
// The frames of an animated GIF composed as other decoders compose them
// where the image decoder does not: the place of an image disposed "to
// background" is clear in the next frames, and what an image disposed "to
// previous" covered comes back (before the first image: the background
// colour, clear where that image names a transparent colour). The decoder
// fills the one with the background colour and the other, for the first
// image, with black.
//
// The decoder is still the one that decodes each image: an image is given
// to it alone, in a GIF of its own on a clear screen, and this class draws
// it over what the images before it left, doing their disposal first.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>

namespace fw::gfx {

class GifFrameComposer {
public:
    // Follows the file's blocks; true when the file is a GIF whose frames
    // need composing here (an image disposed to background or to previous
    // before another one). False leaves the decoder's frames.
    bool Open(const QByteArray& file);
    int ImageCount() const { return int(m_images.size()); }
    // Frame `k` (taken in order, from 0), given the decoder's own frame
    // `decoded`: the first as it is, each later one composed. The decoder's
    // frame where an image of its own does not decode.
    QImage Compose(int k, const QImage& decoded);

private:
    struct Image {
        QRect rect;
        int disposal = 0;        // of the graphic control extension before it
        bool transparent = false; // that extension names a transparent colour
        qsizetype extension = -1; // where that extension's 4 data bytes begin
        qsizetype descriptor = 0; // where its image descriptor begins (after 0x2C)
        qsizetype end = 0;        // past its last data sub-block
    };
    // What the screen shows before the first image.
    QRgb screenBefore() const;
    // The image alone on a clear screen, as the decoder draws it.
    QImage decodeAlone(const Image& image) const;

    QByteArray m_file;
    QSize m_screen;
    qsizetype m_globalTable = 0; // bytes of the global colour table (0: none)
    uchar m_globalFlags = 0;     // the screen descriptor's packed field
    QList<Image> m_images;
    QImage m_canvas;   // what the last frame showed
    QImage m_restore;  // what was there before the last image ("to previous")
};

} // namespace fw::gfx

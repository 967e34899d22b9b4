#pragma once
// The "Preview" pane: an image file of the project over a checkerboard,
// fitted into the pane and centred.
#include "fw/ui/CDockablePane.h"

#include <QImage>
#include <QRect>

class CImageViewDockable : public fw::CDockablePane {
public:
    explicit CImageViewDockable(const QString& caption, QWidget* parent = nullptr);

    // Shows the image file: the caption becomes "Preview:" and the file name
    // once the file exists; the picture changes once it loads. The pane
    // keeps its last picture otherwise, and does not show itself.
    void ShowImage(const QString& path);

    const QString& ImagePath() const { return m_strImagePath; }
    const QImage& ComposedImage() const { return m_image; }

    // The picture the pane shows of a file: its first frame, with the
    // fourth bytes of a 32-bit bitmap as its alpha; null with the reason in
    // `error` when there is none to show (a bitmap cut short among them).
    static QImage LoadPicture(const QString& path, QString* error = nullptr);
    // The image over the checkerboard tiles, alpha-blended where it has an
    // alpha channel.
    static QImage Compose(const QImage& image);
    // Where a bitmap of `bitmap` size is drawn in a client area of `client`
    // size: natural size when it fits, else scaled to fit, centred.
    static QRect TargetRect(QSize client, QSize bitmap);

private:
    class Canvas;
    QString m_strImagePath;
    QImage m_image;
    Canvas* m_canvas;
};

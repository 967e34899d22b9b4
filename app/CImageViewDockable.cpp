/*
 * Loads a picture file, flattens it once over a checkerboard and keeps the result for the pane to
 * paint. ShowImage drives this: it reads the file, composes it and asks the inner canvas to
 * repaint. The canvas holds no picture of its own; at each paint it reads the composed one from
 * the pane and fits it to its current size.
 */
#include "app/CImageViewDockable.h"

#include "fw/gfx/ImageIO.h"

#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace {

constexpr int kTile = 8;
constexpr int kPreferredSide = 200;
constexpr int kMinimumSide = 64;
const QColor kPaneGrey(155, 155, 155);

// The checkerboard tile: four 4 x 4 squares, light and white.
QImage checkerTile()
{
    QImage tile(kTile, kTile, QImage::Format_ARGB32);
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x)
            tile.setPixel(x, y, ((x / 4) + (y / 4)) % 2 ? qRgb(204, 204, 204) : qRgb(255, 255, 255));
    }
    return tile;
}

} // namespace

class CImageViewDockable::Canvas : public QWidget {
public:
    explicit Canvas(CImageViewDockable* pane) : QWidget(pane), m_pane(pane) {}

    // A pane docked under the resource tree takes the height its canvas
    // asks for; a canvas without a size would leave only the caption.
    QSize sizeHint() const override { return QSize(kPreferredSide, kPreferredSide); }
    QSize minimumSizeHint() const override { return QSize(kMinimumSide, kMinimumSide); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        const QRect client = rect();
        p.fillRect(client, kPaneGrey);
        const QImage& image = m_pane->m_image;
        if (image.width() == 0 || image.height() == 0 || !event->rect().intersects(client))
            return;
        const QRect target = TargetRect(client.size(), image.size()).translated(client.topLeft());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image);
    }

private:
    CImageViewDockable* m_pane;
};

CImageViewDockable::CImageViewDockable(const QString& caption, QWidget* parent)
    : fw::CDockablePane(caption, 134, parent), m_canvas(new Canvas(this))
{
    setWidget(m_canvas);
}

void CImageViewDockable::ShowImage(const QString& path)
{
    // Cleared before the check, so a missing file leaves ImagePath() empty while the caption and
    // picture stay as they were.
    m_strImagePath.clear();
    if (!QFileInfo::exists(path))
        return;
    m_strImagePath = path;
    // The backslash is tried where there is no slash. With neither, cut stays -1 and mid(0) gives
    // the whole path.
    qsizetype cut = path.lastIndexOf('/');
    if (cut < 0)
        cut = path.lastIndexOf('\\');
    setWindowTitle(QStringLiteral("Preview:") + path.mid(cut + 1));
    const QImage loaded = LoadPicture(path);
    if (loaded.isNull())
        return;
    m_image = Compose(loaded);
    m_canvas->update();
}

QImage CImageViewDockable::LoadPicture(const QString& path, QString* error)
{
    QImage loaded = fw::gfx::LoadImageFrame(path, 0, error);
    // A 32-bit bitmap's alpha bytes, which the bitmap decoder drops, as the
    // build's flattening of transparent pictures reads them.
    if (!loaded.isNull())
        fw::gfx::ApplyStoredBitmapAlpha(path, loaded);
    return loaded;
}

QImage CImageViewDockable::Compose(const QImage& image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    QPainter p(&out);
    const QImage tile = checkerTile();
    // The <= covers a last, partial tile: a picture 20 wide gets columns at 0, 8 and 16, and the
    // painter clips the overhang.
    for (int row = 0; row <= image.height() / kTile; ++row) {
        for (int col = 0; col <= image.width() / kTile; ++col)
            p.drawImage(col * kTile, row * kTile, tile);
    }
    // Only a picture with 32 bits per pixel has an alpha channel to blend.
    if (image.depth() == 32 && image.hasAlphaChannel())
        p.drawImage(0, 0, image);
    else
        p.drawImage(0, 0, image.convertToFormat(QImage::Format_RGB32));
    p.end();
    return out;
}

QRect CImageViewDockable::TargetRect(QSize client, QSize bitmap)
{
    const long long W = client.width(), H = client.height();
    const long long bw = bitmap.width(), bh = bitmap.height();
    if (bw <= 0 || bh <= 0)
        return QRect();
    long long dw = bw, dh = bh;
    if (!(W >= bw && H >= bh)) {
        // Compares W/bw with H/bh by cross-multiplying, in long long so the products cannot
        // overflow. A 400 x 400 picture in a 200 x 100 pane gives 80000 > 40000, so the height
        // limits: dh = 100, dw = 100, and the left edge is at 50.
        if (W * bh > H * bw) {
            dh = H;
            dw = bw * H / bh;
        } else {
            dw = W;
            dh = bh * W / bw;
        }
    }
    return QRect(static_cast<int>((W - dw) / 2), static_cast<int>((H - dh) / 2), static_cast<int>(dw),
                 static_cast<int>(dh));
}

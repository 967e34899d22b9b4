#include "dialogs/CThumbnailLoader.h"

#include "fw/gfx/ImageIO.h"

#include <QElapsedTimer>
#include <QObject>

namespace {

// A batch goes out when it holds this many thumbnails or this much time
// has passed, so that the first ones show at once and the list grows in
// steps the window can paint.
constexpr int kBatchSize = 48;
constexpr qint64 kBatchMs = 40;

} // namespace

CThumbnailLoader::~CThumbnailLoader() { Wait(); }

QSize CThumbnailLoader::ThumbnailSize(int w, int h)
{
    if (w <= 0 || h <= 0 || w == h)
        return {kThumbnailSide, kThumbnailSide};
    if (w > h)
        return {kThumbnailSide, int(double(h) / (double(w) / kThumbnailSide))};
    return {int(double(w) / (double(h) / kThumbnailSide)), kThumbnailSide};
}

QImage CThumbnailLoader::MakeThumbnail(const QString& path, QSize* pictureSize, QString* error)
{
    // The first frame as every picture path takes it: its header checked
    // before the pixels, a bitmap cut short refused, the fourth bytes of a
    // 32-bit bitmap its alpha.
    QImage picture = fw::gfx::LoadImageFrame(path, 0, error);
    if (picture.isNull())
        return {};
    fw::gfx::ApplyStoredBitmapAlpha(path, picture);
    if (pictureSize)
        *pictureSize = picture.size();
    const QSize thumb = ThumbnailSize(picture.width(), picture.height()).expandedTo(QSize(1, 1));
    QImage image = picture.scaled(thumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32);
    // White is the list's transparent colour.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = 0;
    }
    return image;
}

void CThumbnailLoader::Wait()
{
    if (m_stop)
        m_stop->store(true);
    if (m_thread.joinable())
        m_thread.join();
    m_running.store(false);
}

void CThumbnailLoader::Start(QList<Job> jobs, QObject* receiver, Deliver deliver)
{
    Wait();
    m_stop = std::make_shared<std::atomic<bool>>(false);
    m_running.store(true);
    // The owner waits for the worker before the receiver goes, so the
    // receiver outlives every call the worker makes on it.
    QObject* target = receiver;
    m_thread = std::thread([this, jobs = std::move(jobs), target, deliver = std::move(deliver), stop = m_stop]() {
        QList<Thumbnail> batch;
        QElapsedTimer sinceLast;
        sinceLast.start();
        auto flush = [&](bool last) {
            if ((batch.isEmpty() && !last) || !target)
                return;
            // Queued to the receiver: it runs on the receiver's thread, and
            // not at all once the receiver is gone.
            QMetaObject::invokeMethod(
                target, [deliver, batch, last]() { deliver(batch, last); }, Qt::QueuedConnection);
            batch.clear();
            sinceLast.restart();
        };
        for (const Job& job : jobs) {
            if (stop->load())
                break;
            Thumbnail t;
            QSize picture;
            t.image = MakeThumbnail(job.path, &picture);
            t.text = job.sizeFromPicture ? job.text + QStringLiteral(" %1x%2").arg(picture.width()).arg(picture.height())
                                         : job.text;
            batch.append(std::move(t));
            if (batch.size() >= kBatchSize || sinceLast.elapsed() >= kBatchMs)
                flush(false);
        }
        if (!stop->load())
            flush(true);
        m_running.store(false);
    });
}

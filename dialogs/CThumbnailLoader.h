#pragma once
// The thumbnail worker of the icon-library dialogs. It decodes the pictures
// of a list of files into 70 x 70 thumbnails on a thread of its own and
// hands them, a few at a time, to a callback on the receiver's thread. The
// worker touches no widget and no model object: it reads only the list it
// was given. A batch queued for a receiver that is gone is dropped.
#include <QImage>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QObject;

class CThumbnailLoader {
public:
    static constexpr int kThumbnailSide = 70;

    struct Job {
        QString path;
        // The item text; with sizeFromPicture, the title to which the
        // picture's " %dx%d" is added.
        QString text;
        bool sizeFromPicture = false;
    };
    struct Thumbnail {
        QString text;
        QImage image; // null when the picture could not be read
    };
    // `last` marks the final batch of a worker that ran to its end (it may
    // be empty); a stopped worker sends no final batch.
    using Deliver = std::function<void(const QList<Thumbnail>& batch, bool last)>;

    CThumbnailLoader() = default;
    ~CThumbnailLoader();
    CThumbnailLoader(const CThumbnailLoader&) = delete;
    CThumbnailLoader& operator=(const CThumbnailLoader&) = delete;

    // Waits for a worker that still runs, then starts one over the jobs;
    // its batches reach `deliver` through the receiver's event loop. The
    // receiver must own the loader (or outlive it).
    void Start(QList<Job> jobs, QObject* receiver, Deliver deliver);
    // Asks the worker to stop after the picture in hand and waits for it.
    void Wait();
    bool IsRunning() const { return m_running.load(); }

    // The thumbnail size of a w x h picture: 70 on its longer side, the
    // other side scaled and cut to an integer.
    static QSize ThumbnailSize(int w, int h);
    // The picture scaled to its thumbnail size, pure white transparent;
    // null when it cannot be read, with the reason in `error`.
    static QImage MakeThumbnail(const QString& path, QSize* pictureSize = nullptr, QString* error = nullptr);

private:
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::shared_ptr<std::atomic<bool>> m_stop;
};

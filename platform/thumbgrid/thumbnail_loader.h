#pragma once
// Decodes thumbnails on a dedicated thread pool. The owner hands it the list
// of thumbnails it wants, most urgent first, as often as that changes; results
// come back on the owner's thread. Cancelling bumps a generation counter so
// that work queued or running for an older file list never reaches the owner.
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace plat {

struct ThumbnailRequest {
    QString key;   // the cache key the result belongs to
    QString path;
    QSize box;
};

class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    using Decoder = std::function<QImage(const QString& path, QSize box)>;

    // `decoder` defaults to plat::loadThumbnail. With `threads` 0 the
    // program's decode pool does the work; otherwise a pool of that many
    // threads of the loader's own (tests).
    explicit ThumbnailLoader(QObject* parent = nullptr, Decoder decoder = {}, int threads = 0);
    ~ThumbnailLoader() override;

    // Replaces the waiting requests by `wanted` (most urgent first). Requests
    // already being decoded are not repeated.
    void setQueue(const QList<ThumbnailRequest>& wanted);
    // Drops every waiting request and disowns the running ones.
    void cancelAll();

    quint64 generation() const;
    int waitingCount() const;
    bool isIdle() const;  // nothing waiting, running or undelivered
    int threadCount() const { return pool().maxThreadCount(); }
    // Blocks until this loader's workers are done (tests and shutdown).
    void waitForDone();

signals:
    // A decode of the current generation finished; `image` is null on failure.
    void loaded(const QString& key, const QString& path, const QImage& image);

private:
    struct Shared;
    void startRunners();
    QThreadPool& pool() const;

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<QThreadPool> ownPool_;
};

} // namespace plat

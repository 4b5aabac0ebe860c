#include "platform/thumbgrid/thumbnail_loader.h"

#include "platform/thumbgrid/thumbnail_decoder.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRunnable>
#include <QSet>
#include <QThread>
#include <QWaitCondition>

#include "platform/thread_pools.h"

#include <deque>

namespace plat {

struct ThumbnailLoader::Shared {
    QMutex mutex;
    std::deque<ThumbnailRequest> queue;  // guarded by mutex
    QSet<QString> running;               // keys being decoded; guarded by mutex
    int runners = 0;                     // guarded by mutex
    QWaitCondition runnersDone;          // signalled when runners drops to 0
    quint64 generation = 1;              // guarded by mutex
    Decoder decoder;
};

namespace {

// Takes requests off the shared queue until it is empty. The decode pool
// serves other windows too: after a few pictures a runner queues a fresh one
// of itself behind their work instead of holding its thread.
class Runner : public QRunnable {
public:
    static constexpr int kPicturesPerTurn = 4;

    Runner(std::function<bool()> step, QThreadPool& pool) : step_(std::move(step)), pool_(pool) { setAutoDelete(true); }
    void run() override
    {
        for (int i = 0; i < kPicturesPerTurn; ++i)
            if (!step_())
                return;
        // Still counted as running, so the loader is alive to hand over to.
        pool_.start(new Runner(std::move(step_), pool_));
    }

private:
    std::function<bool()> step_;
    QThreadPool& pool_;
};

} // namespace

ThumbnailLoader::ThumbnailLoader(QObject* parent, Decoder decoder, int threads)
    : QObject(parent), shared_(std::make_shared<Shared>())
{
    shared_->decoder = decoder ? std::move(decoder) : Decoder(&plat::loadThumbnail);
    if (threads > 0) {
        ownPool_ = std::make_unique<QThreadPool>();
        ownPool_->setMaxThreadCount(threads);
        ownPool_->setObjectName(QStringLiteral("thumbnails"));
    }
}

ThumbnailLoader::~ThumbnailLoader()
{
    cancelAll();
    waitForDone();
}

QThreadPool& ThumbnailLoader::pool() const { return ownPool_ ? *ownPool_ : decodePool(); }

void ThumbnailLoader::setQueue(const QList<ThumbnailRequest>& wanted)
{
    {
        QMutexLocker lock(&shared_->mutex);
        shared_->queue.clear();
        QSet<QString> seen;
        for (const ThumbnailRequest& r : wanted) {
            if (shared_->running.contains(r.key) || seen.contains(r.key))
                continue;
            seen.insert(r.key);
            shared_->queue.push_back(r);
        }
    }
    startRunners();
}

void ThumbnailLoader::cancelAll()
{
    QMutexLocker lock(&shared_->mutex);
    ++shared_->generation;
    shared_->queue.clear();
    shared_->running.clear();  // their results will be dropped
}

quint64 ThumbnailLoader::generation() const
{
    QMutexLocker lock(&shared_->mutex);
    return shared_->generation;
}

int ThumbnailLoader::waitingCount() const
{
    QMutexLocker lock(&shared_->mutex);
    return int(shared_->queue.size());
}

bool ThumbnailLoader::isIdle() const
{
    QMutexLocker lock(&shared_->mutex);
    return shared_->queue.empty() && shared_->runners == 0 && shared_->running.isEmpty();
}

void ThumbnailLoader::waitForDone()
{
    QMutexLocker lock(&shared_->mutex);
    while (shared_->runners > 0)
        shared_->runnersDone.wait(&shared_->mutex);
}

void ThumbnailLoader::startRunners()
{
    std::shared_ptr<Shared> shared = shared_;
    int toStart = 0;
    {
        QMutexLocker lock(&shared->mutex);
        const int room = pool().maxThreadCount() - shared->runners;
        toStart = std::min<int>(room, int(shared->queue.size()));
        shared->runners += std::max(0, toStart);
    }
    // The loader outlives its runners (its destructor waits for them), and a
    // queued delivery is dropped when its context, the loader, is gone.
    ThumbnailLoader* self = this;
    for (int i = 0; i < toStart; ++i) {
        pool().start(new Runner([shared, self]() -> bool {
            ThumbnailRequest req;
            quint64 gen = 0;
            {
                QMutexLocker lock(&shared->mutex);
                if (shared->queue.empty()) {
                    if (--shared->runners == 0)
                        shared->runnersDone.wakeAll();
                    return false;
                }
                req = std::move(shared->queue.front());
                shared->queue.pop_front();
                shared->running.insert(req.key);
                gen = shared->generation;
            }
            QImage image;
            // Whatever a decoder throws stays here: the photo shows as unreadable.
            try {
                image = shared->decoder(req.path, req.box);
            } catch (...) {
                image = QImage();
            }
            {
                QMutexLocker lock(&shared->mutex);
                if (gen != shared->generation)
                    return true;  // the file list changed meanwhile: drop it
            }
            QMetaObject::invokeMethod(
                self,
                [self, shared, gen, req = std::move(req), image = std::move(image)]() {
                    bool current = false;
                    {
                        // Counted as running until delivered, so that a
                        // re-queue in between does not decode it twice.
                        QMutexLocker lock(&shared->mutex);
                        current = gen == shared->generation;
                        if (current)
                            shared->running.remove(req.key);
                    }
                    if (current)
                        emit self->loaded(req.key, req.path, image);
                },
                Qt::QueuedConnection);
            return true;
        }, pool()));
    }
}

} // namespace plat

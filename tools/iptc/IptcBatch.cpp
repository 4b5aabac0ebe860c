/*
 * Writes a list of photos through writeFields on the program's write pool, at most kAtOnce at a
 * time. Each worker posts its outcome to the application object's event loop, where arrived counts
 * it, starts the next photo and emits photoWritten, then emits finished once nothing runs and
 * nothing is left or stop was asked. A Shared block owned jointly by the batch and every worker
 * counts the workers still running, so the destructor can wait for them. start acts only on its
 * first call.
 */
#include "tools/iptc/IptcBatch.h"

#include "platform/thread_pools.h"

#include <QCoreApplication>
#include <QPointer>

#include <condition_variable>
#include <exception>
#include <mutex>

namespace iptc_editor {

struct IptcBatch::Shared {
    std::mutex lock;
    std::condition_variable idle;
    int running = 0;
};

IptcBatch::IptcBatch(QStringList photos, FieldEdit edit, QObject* parent)
    : QObject(parent)
    , photos_(std::move(photos))
    , edit_(std::move(edit))
    , shared_(std::make_shared<Shared>())
{
}

IptcBatch::~IptcBatch()
{
    std::unique_lock<std::mutex> wait(shared_->lock);
    shared_->idle.wait(wait, [this] { return shared_->running == 0; });
}

void IptcBatch::start()
{
    if (started_)
        return;
    started_ = true;
    if (photos_.isEmpty()) {
        // An empty list still ends through the event loop, after start returns: index -1 skips the
        // per-photo part, and with next_ and running_ both 0 finished is emitted.
        QMetaObject::invokeMethod(this, [this] { arrived(-1, {}); }, Qt::QueuedConnection);
        return;
    }
    dispatch();
}

void IptcBatch::stop() { stopping_ = true; }

void IptcBatch::dispatch()
{
    while (!stopping_ && next_ < photos_.size() && running_ < kAtOnce) {
        const int index = next_++;
        ++running_;
        const QString path = photos_[index];
        // Each worker holds its own reference, so the block outlives the batch until the worker's
        // last notify has released the lock.
        const std::shared_ptr<Shared> shared = shared_;
        const QPointer<IptcBatch> self(this);
        {
            const std::lock_guard<std::mutex> guard(shared->lock);
            // Counted here on the interface thread, before the task is queued, so the destructor
            // never sees zero while a task is still waiting to run.
            ++shared->running;
        }
        plat::writePool().start([self, shared, index, path, edit = edit_] {
            // Nothing may leave the write thread: a failure is this photo's.
            meta::WriteResult result;
            try {
                result = writeFields(path, edit);
            } catch (const std::exception& e) {
                result = {meta::WriteStatus::WriteFailed, QString::fromLocal8Bit(e.what())};
            } catch (...) {
                result = {meta::WriteStatus::WriteFailed, QStringLiteral("unexpected failure")};
            }
            // Posted to qApp rather than the batch, which may be gone by then; the QPointer is
            // tested on the interface thread, and a result for a destroyed batch is dropped.
            QMetaObject::invokeMethod(
                qApp,
                [self, index, result] {
                    if (self)
                        self->arrived(index, result);
                },
                Qt::QueuedConnection);
            // Decremented only after posting, so the destructor's wait covers the worker's whole
            // use of the batch's data.
            const std::lock_guard<std::mutex> guard(shared->lock);
            --shared->running;
            shared->idle.notify_all();
        });
    }
}

void IptcBatch::arrived(int index, const meta::WriteResult& result)
{
    if (index >= 0) {
        --running_;
        ++reported_;
        dispatch(); // keep the threads busy while the outcome is handled
        emit photoWritten(index, photos_[index], result);
    }
    // With 5 photos: dispatch starts 0 to 3; the first report starts photo 4; the fifth report
    // finds running_ 0 and next_ 5 and emits finished. ended_ keeps a later call from emitting it
    // twice.
    if (!ended_ && running_ == 0 && (stopping_ || next_ >= photos_.size())) {
        ended_ = true;
        emit finished();
    }
}

} // namespace iptc_editor

#include "tools/export/ExportJob.h"

#include "platform/posix_io.h"
#include "platform/thread_pools.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include <condition_variable>
#include <mutex>

namespace export_images {

// What the worker threads share with the job; outlives it if need be.
struct ExportJob::Shared {
    std::atomic<bool> cancel{false};
    std::mutex lock;
    std::condition_variable idle;
    int running = 0;
};

ExportJob::ExportJob(QList<ExportItem> items, ExportSettings settings, QObject* parent)
    : QObject(parent)
    , items_(std::move(items))
    , settings_(settings)
    , shared_(std::make_shared<Shared>())
    , ready_(std::size_t(items_.size()))
{
    // Entries are put in place in order, so one slow entry holds back the
    // others: the threads may run well ahead of it (what they make waits on
    // disk, not in memory).
    ahead_ = std::max(1, 3 * plat::decodePool().maxThreadCount() + 1);
}

ExportJob::~ExportJob()
{
    shared_->cancel = true;
    std::unique_lock<std::mutex> wait(shared_->lock);
    shared_->idle.wait(wait, [this] { return shared_->running == 0; });
}

int ExportJob::threadsWorking() const
{
    const std::lock_guard<std::mutex> guard(shared_->lock);
    return shared_->running;
}

void ExportJob::start()
{
    if (state_ != State::Idle)
        return;
    state_ = State::Running;
    if (items_.isEmpty()) {
        QMetaObject::invokeMethod(this, [this] { process(); }, Qt::QueuedConnection);
        return;
    }
    dispatch();
}

void ExportJob::dispatch()
{
    while (state_ == State::Running && dispatched_ < items_.size() && dispatched_ < next_ + ahead_) {
        const int index = dispatched_++;
        const ExportItem item = items_[index];
        const ExportSettings settings = settings_;
        const std::shared_ptr<Shared> shared = shared_;
        const QPointer<ExportJob> self(this);
        {
            const std::lock_guard<std::mutex> guard(shared->lock);
            ++shared->running;
        }
        plat::decodePool().start([self, shared, index, item, settings] {
            auto result = std::make_shared<StepResult>(exportOne(item, settings, shared->cancel));
            if (shared->cancel.load())
                result->staged.discard(); // the export ended meanwhile
            // Handed over to the job in the event loop; dropped (its file discarded) if the job is gone.
            QMetaObject::invokeMethod(
                qApp,
                [self, index, result] {
                    if (self)
                        self->arrived(index, std::move(*result));
                },
                Qt::QueuedConnection);
            const std::lock_guard<std::mutex> guard(shared->lock);
            --shared->running;
            shared->idle.notify_all();
        });
    }
}

void ExportJob::arrived(int index, StepResult result)
{
    if (state_ != State::Running)
        return; // cancelled or ended: the staged file goes with `result`
    ready_[std::size_t(index)] = std::move(result);
    process();
}

void ExportJob::process()
{
    // Handlers of the signals below may show messages; results that arrive
    // meanwhile are taken in when they return.
    if (processing_) {
        again_ = true;
        return;
    }
    processing_ = true;
    do {
        again_ = false;
        while (state_ == State::Running && next_ < items_.size() && ready_[std::size_t(next_)]) {
            const int index = next_;
            StepResult result = std::move(*ready_[std::size_t(index)]);
            ready_[std::size_t(index)].reset();
            if (!result.error.isEmpty())
                emit logLine(result.error);
            if (result.outcome != Outcome::Staged) {
                end(State::Ended);
                if (result.outcome != Outcome::Cancelled)
                    emit failed(index, result.outcome, result.sourceTrouble);
                break;
            }
            QString error;
            if (!result.staged.commit(&error)) {
                emit logLine(error);
                end(State::Ended);
                emit failed(index, result.route == Route::Resize ? Outcome::EncodeFailed : Outcome::CopyFailed,
                            SourceTrouble::None);
                break;
            }
            anyInPlace_ = true;
            ++next_;
            if (result.damagedSource)
                emit damagedSource(index);
            if (result.metadataNotCarried)
                emit metadataNotCarried(index);
            if (result.dpiFailure != DpiFailure::None) {
                end(State::Ended);
                emit dpiFailed(index, result.dpiFailure == DpiFailure::NotRead);
                emit itemDone(index, result.route, items_[index].source);
                break;
            }
            emit itemDone(index, result.route, items_[index].source);
        }
        if (state_ == State::Running && next_ == items_.size())
            end(State::Ended);
        dispatch();
    } while (again_);
    processing_ = false;
    if (state_ == State::Ended && !std::exchange(finishedSent_, true))
        emit finished();
}

void ExportJob::end(State state)
{
    if (state_ != State::Running)
        return;
    state_ = state;
    shared_->cancel = true;
    for (std::optional<StepResult>& r : ready_)
        r.reset(); // discards what was made ahead
    if (anyInPlace_) {
        QSet<QString> folders;
        for (int i = 0; i < next_; ++i)
            folders.insert(QFileInfo(items_[i].target).absolutePath());
        for (const QString& folder : folders)
            plat::syncFolder(folder);
    }
}

void ExportJob::cancel() { end(State::Cancelled); }

} // namespace export_images

/*
 * Plans the list a batch works through and runs it on the decode pool. planBatch turns source
 * paths into items, merging names that reach one file when writing over the originals, and
 * takenTargets lists targets whose names are taken already. Batch::start gives the items to
 * several runners; each runner takes the next index from a shared counter, watermarks that photo
 * and posts the outcome to the owner's thread, where onPhoto builds the summary. The last runner
 * to end posts onAllDone, which emits finished. The Shared block is held by the Batch and by every
 * runner, and its runner count is what the destructor and a later start wait on.
 */
#include "tools/watermark/WatermarkBatch.h"

#include "platform/file_rename.h"
#include "platform/signal_wait.h"
#include "platform/thread_pools.h"
#include "platform/verified_copy.h"
#include "tools/watermark/MemoryGate.h"

#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

namespace watermark {

namespace {
// What the photos at work may hold together: enough for every thread with
// the usual photos, a few at a time with very large ones.
constexpr qint64 kBatchMemory = 2LL * 1024 * 1024 * 1024;
} // namespace

// Runners only read items, mode, settings, mark and owner, which are all set before the first
// runner starts.
struct Batch::Shared {
    QList<BatchItem> items;
    OutputMode mode = OutputMode::OtherFolder;
    Settings settings;
    PreparedMark mark;
    std::atomic<int> next{0};
    std::atomic<bool> cancelled{false};
    MemoryGate memory{kBatchMemory};
    Batch* owner = nullptr; // lives until every runner has ended (see ~Batch)

    std::mutex mutex;
    std::condition_variable allEnded;
    int runners = 0;
};

QList<BatchItem> planBatch(const QStringList& sources, OutputMode mode, const QString& otherFolder)
{
    QList<BatchItem> items;
    items.reserve(sources.size());
    // Example: over the originals, with a.jpg and a link b.jpg to the same file, b.jpg joins the
    // otherNames of a.jpg's item and gets no item of its own. A file whose identity is not valid
    // is never merged.
    std::map<std::pair<quint64, quint64>, qsizetype> planned; // a file's device and inode: its item
    for (int row = 0; row < sources.size(); ++row) {
        const QString& source = sources.at(row);
        if (mode == OutputMode::Overwrite) {
            const plat::FileIdentity identity = plat::fileIdentity(source);
            if (identity.valid()) {
                const auto [at, added] = planned.try_emplace({identity.device, identity.inode}, items.size());
                if (!added) {
                    items[at->second].otherNames << source;
                    continue;
                }
            }
        }
        items.append({source, targetPath(source, mode, otherFolder), row, {}});
    }
    return items;
}

QStringList takenTargets(const QList<BatchItem>& items, OutputMode mode)
{
    QStringList taken;
    if (mode == OutputMode::Overwrite)
        return taken;
    for (const BatchItem& item : items)
        if (plat::nameTaken(item.target))
            taken << item.target;
    return taken;
}

Batch::Batch(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<watermark::BatchSummary>();
}

// The flag makes each runner stop at its next fetch. The wait keeps `owner` valid for as long as
// any runner may still post to it.
Batch::~Batch()
{
    if (!shared_)
        return;
    shared_->cancelled = true;
    std::unique_lock lock(shared_->mutex);
    shared_->allEnded.wait(lock, [this] { return shared_->runners == 0; });
}

bool Batch::start(const QList<BatchItem>& items, OutputMode mode, const Settings& settings, QString* error,
                  int parallel)
{
    if (running_) {
        if (error)
            *error = QStringLiteral("a batch is running");
        return false;
    }
    if (items.isEmpty()) {
        if (error)
            *error = QStringLiteral("no photos");
        return false;
    }
    auto shared = std::make_shared<Shared>();
    // The mark is prepared before anything is replaced, so a failure leaves the previous batch's
    // summary as it was.
    shared->mark = prepareMark(settings, error);
    if (shared->mark.isNull())
        return false;
    if (shared_) {
        // The runners of an earlier batch have all ended (it finished).
        std::unique_lock lock(shared_->mutex);
        shared_->allEnded.wait(lock, [this] { return shared_->runners == 0; });
    }
    shared->items = items;
    shared->mode = mode;
    shared->settings = settings;
    shared->owner = this;
    shared_ = shared;
    summary_ = BatchSummary{};
    leftIndices_.clear();
    summary_.total = int(items.size());
    running_ = true;

    QThreadPool& pool = plat::decodePool();
    // Example: an 8-thread pool with 3 items gives 3 runners; `parallel` 2 with 3 items gives 2.
    const int threads = parallel > 0 ? parallel : pool.maxThreadCount();
    const int runners = std::max(1, std::min<int>(threads, int(items.size())));
    shared->runners = runners;
    for (int r = 0; r < runners; ++r) {
        pool.start([shared] {
            for (;;) {
                // Each index goes to exactly one runner. Once the counter has passed the end,
                // every later fetch also ends that runner.
                const int i = shared->next.fetch_add(1);
                if (i >= shared->items.size() || shared->cancelled)
                    break;
                const BatchItem& item = shared->items.at(i);
                const PhotoOutcome outcome = watermarkPhoto(item.source, item.target,
                                                            shared->mode == OutputMode::Overwrite, shared->mark,
                                                            shared->settings, &shared->memory);
                // The call is queued, so onPhoto runs on the owner's thread. Outcomes arrive in
                // the order photos finish, not in list order.
                QMetaObject::invokeMethod(shared->owner, [owner = shared->owner, i, outcome] {
                    owner->onPhoto(i, outcome);
                }, Qt::QueuedConnection);
            }
            std::lock_guard lock(shared->mutex);
            // The count is lowered under the mutex so that a waiter in ~Batch or start cannot miss
            // the notify.
            if (--shared->runners == 0) {
                // Posted before the owner may go: its destructor waits for this count.
                QMetaObject::invokeMethod(shared->owner, [owner = shared->owner] { owner->onAllDone(); },
                                          Qt::QueuedConnection);
                shared->allEnded.notify_all();
            }
        });
    }
    return true;
}

void Batch::cancel()
{
    // Only flags are set here. Photos already under way still finish, and they are still reported
    // and counted.
    if (shared_ && running_) {
        shared_->cancelled = true;
        summary_.cancelled = true;
    }
}

void Batch::onPhoto(int index, const PhotoOutcome& outcome)
{
    if (!shared_ || index < 0 || index >= shared_->items.size())
        return;
    const BatchItem& item = shared_->items.at(index);
    if (outcome.ok) {
        ++summary_.written;
        summary_.writtenTargets << item.target;
        summary_.changedNames << item.target << item.otherNames;
    } else {
        ++summary_.failed;
        summary_.failures << QFileInfo(item.source).fileName() + QStringLiteral(": ") + outcome.reason;
        // In list order, whichever thread finished first.
        const auto at = std::upper_bound(leftIndices_.begin(), leftIndices_.end(), index) - leftIndices_.begin();
        leftIndices_.insert(at, index);
        summary_.left.insert(at, PhotoFailure{item.source, outcome.failure, outcome.detail});
    }
    emit photoFinished(item.row, item.target, outcome.ok, outcome.ok ? outcome.notice : outcome.reason);
}

void Batch::onAllDone()
{
    // running_ is cleared before the emit, so a slot on finished may start another batch. The
    // runner count is already zero by then.
    running_ = false;
    emit finished(summary_);
}

bool Batch::waitForFinished(int timeoutMs)
{
    if (!running_)
        return true;
    plat::waitForSignal(this, &Batch::finished, timeoutMs);
    return !running_;
}

} // namespace watermark

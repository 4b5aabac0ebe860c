#include "services/FolderService.h"

#include "platform/folder_watcher.h"
#include "platform/temp_files.h"
#include "services/CatalogueService.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>
#include <iterator>

namespace {

// Bounds of the events taken into one batch.
constexpr int kSmallestBatch = 16;
constexpr int kLargestBatch = 4096;

bool isDeparture(plat::FolderChange change)
{
    return change == plat::FolderChange::Removed || change == plat::FolderChange::RenamedOld;
}

} // namespace

bool FolderBatch::changesSomething() const
{
    if (!writersDone.isEmpty())
        return true;
    QSet<QString> without(goneWithoutRow.cbegin(), goneWithoutRow.cend());
    for (const plat::FolderEvent& e : events)
        if (!isDeparture(e.change) || !without.contains(e.path))
            return true;
    return false;
}

FolderService::FolderService(CatalogueService& catalogue, QObject* parent)
    : QObject(parent)
    , catalogue_(catalogue)
    , watcher_(new plat::FolderWatcher(this))
{
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &FolderService::tick);
    gapsTimer_.setSingleShot(true);
    gapsTimer_.setInterval(kSettleMs);
    connect(&gapsTimer_, &QTimer::timeout, this, &FolderService::closeOrderGaps);

    using plat::FolderChange;
    connect(watcher_, &plat::FolderWatcher::fileAdded, this,
            [this](const QString& path) { report({FolderChange::Added, path, {}}); });
    connect(watcher_, &plat::FolderWatcher::fileRemoved, this,
            [this](const QString& path) { report({FolderChange::Removed, path, {}}); });
    connect(watcher_, &plat::FolderWatcher::fileModified, this,
            [this](const QString& path) { report({FolderChange::Modified, path, {}}); });
    connect(watcher_, &plat::FolderWatcher::fileRenamed, this, [this](const QString& oldPath, const QString& newPath) {
        report({FolderChange::RenamedNew, newPath, oldPath});
    });
    connect(watcher_, &plat::FolderWatcher::folderLost, this, &FolderService::folderLost);
    connect(watcher_, &plat::FolderWatcher::unreadableName, this, [this](const QByteArray& name) {
        unreadable_.append(name);
        schedule();
    });
}

FolderService::~FolderService() = default;

void FolderService::setFileTypeMask(const QString& mask)
{
    watcher_->setFileTypeMask(plat::FolderWatcher::splitMask(mask));
}

bool FolderService::setFolder(const QString& folder)
{
    stop();
    setKeepsOrder(false);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // What writers of ours that were killed left in it (a folder can be large: not here).
    plat::sweepTempFilesInBackground(folder);
    return watcher_->setFolder(folder);
}

void FolderService::stop()
{
    ++generation_;
    orderGaps_ = false;
    gapsTimer_.stop();
    queue_.clear();
    writersDone_.clear();
    writersTimedOut_.clear();
    unreadable_.clear();
    recentlyGone_.clear();
    timer_.stop();
    watcher_->stop(); // ends the writer waits of the old folder
}

QString FolderService::folder() const { return watcher_->folder(); }

void FolderService::setHeld(bool held)
{
    held_ = held;
    schedule();
}

void FolderService::setKeepsOrder(bool keeps)
{
    keepsOrder_ = keeps;
    // From now on the grid's order rewrite (or a fresh reading) decides.
    orderGaps_ = false;
    gapsTimer_.stop();
}

int FolderService::pendingChanges() const { return int(queue_.size() + writersDone_.size() + unreadable_.size()); }

int FolderService::photosInFolder() const { return watcher_->knownCount(); }

void FolderService::report(const plat::FolderEvent& event)
{
    queue_.push_back(event);
    schedule();
}

void FolderService::schedule()
{
    if (!held_ && !inTick_ && !timer_.isActive() && pendingChanges() > 0)
        timer_.start();
}

FolderBatch FolderService::takeBatch()
{
    FolderBatch batch;
    const int n = int(std::min<size_t>(queue_.size(), size_t(batchLimit_)));
    batch.events.reserve(n);
    for (int i = 0; i < n; ++i) {
        batch.events.append(std::move(queue_.front()));
        queue_.pop_front();
    }
    batch.writersDone = std::exchange(writersDone_, {});
    batch.writersTimedOut = std::exchange(writersTimedOut_, {});
    batch.unreadableNames = std::exchange(unreadable_, {});
    return batch;
}

void FolderService::tick()
{
    if (inTick_ || held_)
        return;
    applyOneBatch();
    // Events that came while the batch was handled start the next turn.
    schedule();
}

void FolderService::closeOrderGaps()
{
    if (!orderGaps_)
        return;
    if (held_ || inTick_ || pendingChanges() > 0) {
        gapsTimer_.start(); // not settled yet
        return;
    }
    orderGaps_ = false;
    // A failure leaves the gaps, never two rows in one place: nothing to tell.
    catalogue_.closeOrderGaps();
}

void FolderService::applyOneBatch()
{
    QScopedValueRollback<bool> guard(inTick_, true);
    QElapsedTimer spent;
    spent.start();

    FolderBatch batch = takeBatch();
    const int taken = int(batch.events.size());

    // Which rows exist decides what each event comes to; the catalogue is the judge.
    QStringList touched;
    touched.reserve(batch.events.size() * 2);
    for (const plat::FolderEvent& e : batch.events) {
        touched.append(e.path);
        if (!e.oldPath.isEmpty())
            touched.append(e.oldPath);
    }
    QSet<QString> known;
    const DbResult read = catalogue_.knownPhotos(touched, &known);
    plat::FolderChangeSet rows([&known](const QString& path) { return known.contains(path); }, false);

    // The names photos left (deleted or renamed away) are kept a moment: a
    // photo written under one of them soon after takes the old one's place.
    const qint64 now = clock_.elapsed();
    for (auto it = recentlyGone_.begin(); it != recentlyGone_.end();)
        it = now - it.value() > kBackAgainMs ? recentlyGone_.erase(it) : std::next(it);
    const auto left = [&](const QString& path) {
        if (known.contains(path))
            recentlyGone_.insert(path, now);
    };

    // Departures of files that had no row, nor got one in this batch, change nothing.
    QSet<QString> present = known;
    for (const plat::FolderEvent& e : batch.events) {
        if (isDeparture(e.change)) {
            if (!present.remove(e.path))
                batch.goneWithoutRow.append(e.path);
            left(e.path);
        } else if (e.change == plat::FolderChange::RenamedNew) {
            present.remove(e.oldPath);
            present.insert(e.path);
            left(e.oldPath);
        } else if (e.change == plat::FolderChange::Added) {
            present.insert(e.path);
        }
        rows.add(e);
    }

    const FolderRows write{rows.removed(), rows.added(), rows.modified(), keepsOrder_};
    if (!read) {
        batch.catalogue = read;
    } else if (!write.isEmpty()) {
        const FolderRowsResult written = catalogue_.applyFolderRows(write);
        batch.catalogue = written.result;
        batch.removalFailed = written.removalFailed;
        if (keepsOrder_ && written.result && !write.removed.isEmpty())
            orderGaps_ = true;
    }
    // Closing the gaps costs a pass over every row: once, when the changes have settled.
    if (orderGaps_)
        gapsTimer_.start();

    // New to the folder: a file of a name that had no row before the batch,
    // nor lost it moments before. A program that saves a photo anew under its
    // name (through a temporary file, or by deleting and writing it, in this
    // batch or the ones before) brings no new photo.
    QSet<QString> listed;
    for (const plat::FolderEvent& e : batch.events)
        if (e.change == plat::FolderChange::Added && !known.contains(e.path) && !listed.contains(e.path)) {
            listed.insert(e.path);
            if (recentlyGone_.remove(e.path) > 0)
                batch.backAgain.append(e.path);
            else
                batch.newPhotos.append(e.path);
        }
    // A new photo that arrived while its writer still holds it is selected
    // once the writer is done; until then the window leaves the selection alone.
    for (const QString& path : std::as_const(batch.newPhotos))
        if (watcher_->isBeingWritten(path)) {
            batch.awaitingWriter.append(path);
            waitForWriter(path);
        }

    const quint64 generation = generation_;
    emit batchApplied(batch);
    if (generation != generation_)
        return; // another folder meanwhile: this batch says nothing about it

    // The next batch's size, judged by this one (see kSliceMs).
    const qint64 ms = spent.elapsed();
    if (taken >= batchLimit_ && ms < 2 * kSliceMs)
        batchLimit_ = std::min(kLargestBatch, batchLimit_ * 2);
    else if (ms > 4 * kSliceMs)
        batchLimit_ = std::max(kSmallestBatch, batchLimit_ / 2);
}

void FolderService::waitForWriter(const QString& path)
{
    ++writerWaits_;
    const quint64 generation = generation_;
    watcher_->waitForWriterClose(path, writerWaitMs_, this, [this, path, generation](plat::FolderWatcher::WriterWait result) {
        --writerWaits_;
        using WriterWait = plat::FolderWatcher::WriterWait;
        // Gone again, or another folder on screen: nothing left to select.
        if (generation != generation_ || result == WriterWait::Removed || result == WriterWait::Stopped)
            return;
        writersDone_.append(path);
        if (result == WriterWait::TimedOut)
            writersTimedOut_.append(path);
        schedule();
    });
}

// ---- The program's own writes ----

struct FolderService::OwnWrites::Guards {
    std::vector<std::unique_ptr<plat::FolderWatcher::ScopedIgnore>> list;
};

FolderService::OwnWrites::OwnWrites()
    : guards_(std::make_unique<Guards>())
{
}

FolderService::OwnWrites::OwnWrites(FolderService* service, const QStringList& paths)
    : guards_(std::make_unique<Guards>())
{
    if (!service)
        return;
    for (const QString& path : paths)
        guards_->list.push_back(std::make_unique<plat::FolderWatcher::ScopedIgnore>(*service->watcher_, path));
}

FolderService::OwnWrites::OwnWrites(OwnWrites&&) noexcept = default;
FolderService::OwnWrites& FolderService::OwnWrites::operator=(OwnWrites&&) noexcept = default;
FolderService::OwnWrites::~OwnWrites() = default;

FolderService::OwnWrites FolderService::ignoreOwnWrites(const QStringList& paths) { return OwnWrites(this, paths); }

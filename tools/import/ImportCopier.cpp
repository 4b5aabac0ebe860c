#include "tools/import/ImportCopier.h"

#include "platform/posix_io.h"
#include "platform/signal_wait.h"
#include "platform/temp_files.h"
#include "platform/verified_copy.h"

#include <QElapsedTimer>

#include <cerrno>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace import {

namespace {

// What the system said of a write (or a read back) on the destination.
Trouble destinationTrouble(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return Trouble::DestinationFull;
    case EACCES:
    case EPERM:
        return Trouble::DestinationDenied;
    case EROFS:
        return Trouble::DestinationReadOnly;
    default:
        return Trouble::DestinationFault;
    }
}

} // namespace

Trouble troubleOf(const plat::VerifiedCopy& failed)
{
    switch (failed.status) {
    case plat::CopyStatus::SourceFailed:
        return failed.error == ENOENT || failed.error == ENOTDIR || failed.error == ENODEV || failed.error == ENXIO
            ? Trouble::SourceMissing
            : Trouble::SourceUnreadable;
    case plat::CopyStatus::SourceChanged:
        return Trouble::SourceChanged;
    case plat::CopyStatus::VerifyFailed:
        // A copy that could not be read back is no copy that differs.
        return failed.error != 0 ? destinationTrouble(failed.error) : Trouble::CopyDiffers;
    case plat::CopyStatus::TargetFailed:
        return destinationTrouble(failed.error);
    case plat::CopyStatus::Ok:
    case plat::CopyStatus::Cancelled:
        return Trouble::None;
    case plat::CopyStatus::SameFile:
    case plat::CopyStatus::TargetExists:
        break;
    }
    return Trouble::DestinationFault;
}

Trouble troubleOf(plat::RemoveStatus status, int error)
{
    switch (status) {
    case plat::RemoveStatus::Removed:
        return Trouble::None;
    case plat::RemoveStatus::ReadOnly:
        return Trouble::SourceReadOnly;
    case plat::RemoveStatus::Changed:
        return Trouble::SourceNotDeleted;
    case plat::RemoveStatus::Failed:
        if (error == EROFS)
            return Trouble::SourceDiskReadOnly;
        if (error == EACCES || error == EPERM)
            return Trouble::SourceDenied;
        if (error == ENOENT || error == ENOTDIR || error == ENODEV || error == ENXIO)
            return Trouble::SourceMissing;
        break;
    }
    return Trouble::SourceNotDeleted;
}

Copier::Copier(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<import::ImportResult>();
}

Copier::~Copier()
{
    cancel_ = true;
    joinWorker();
}

void Copier::joinWorker()
{
    if (worker_.joinable())
        worker_.join();
}

bool Copier::start(const ImportPlan& plan)
{
    if (running_)
        return false;
    joinWorker(); // the last copy's worker has ended (it reported finished)
    cancel_ = false;
    running_ = true;
    result_ = ImportResult{};
    worker_ = std::thread([this, plan] { run(plan); });
    return true;
}

void Copier::cancel() { cancel_ = true; }

void Copier::run(ImportPlan plan)
{
    // Three kinds of work at once: this thread reads each photo and writes it
    // under its temporary name; checkers flush written copies to disk (one
    // flush of the disk for all the copies waiting) and read them back; one
    // placer names checked copies in the plan's order and, in a move, deletes
    // their sources. Placing strictly in order means that everything before a
    // failure is done and nothing after it is: unplaced copies are removed.
    struct Job {
        plat::PendingCopy pending;
        plat::VerifiedCopy checked;
        bool verified = false;
    };
    constexpr int kCheckers = 2;
    constexpr std::size_t kCheckBatch = 8;
    constexpr std::size_t kMaxInFlight = 16;
    constexpr qint64 kMaxInFlightBytes = 512LL << 20;

    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, Job> inFlight; // written, not placed yet
    std::deque<int> toCheck;
    qint64 inFlightBytes = 0;
    bool writerDone = false;
    bool stop = false; // a failure or a cancel: nothing more is placed

    ImportResult result; // the placer's; read after every thread has ended
    plat::CopyControl checkControl;
    checkControl.cancel = &cancel_;
    checkControl.verifyFromDisk = plan.move; // a source is given up only for what reached the disk

    // A checker takes every written copy waiting (up to a handful), flushes
    // their disk once for all of them (one journal commit instead of one per
    // photo), then reads each back.
    auto checker = [&] {
        for (;;) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stop || !toCheck.empty() || writerDone; });
            if (stop || toCheck.empty())
                return;
            std::vector<Job*> batch;
            while (!toCheck.empty() && batch.size() < kCheckBatch) {
                batch.push_back(&inFlight.at(toCheck.front())); // map nodes stay put
                toCheck.pop_front();
            }
            lock.unlock();
            const bool flushed = plat::flushFileSystemOf(batch.front()->pending);
            std::vector<plat::VerifiedCopy> checked;
            for (Job* job : batch)
                checked.push_back(plat::verifyCopy(job->pending, checkControl, flushed));
            lock.lock();
            for (std::size_t k = 0; k < batch.size(); ++k) {
                batch[k]->checked = std::move(checked[k]);
                batch[k]->verified = true;
            }
            lock.unlock();
            changed.notify_all();
        }
    };

    auto placer = [&] {
        for (int next = 0;; ++next) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] {
                const auto it = inFlight.find(next);
                return stop || (it != inFlight.end() && it->second.verified) || (writerDone && it == inFlight.end());
            });
            const auto it = inFlight.find(next);
            if (stop || it == inFlight.end())
                return;
            Job job = std::move(it->second);
            inFlight.erase(it);
            inFlightBytes -= job.checked.bytes;
            lock.unlock();
            changed.notify_all();

            const ImportItem& what = plan.items.at(next);
            QString target = what.target;
            ImportEnd end = ImportEnd::Completed;
            QString why;
            Trouble trouble = Trouble::None;
            int error = 0;
            if (job.checked.status == plat::CopyStatus::Cancelled) {
                end = ImportEnd::Cancelled;
            } else if (!job.checked.ok()) {
                end = ImportEnd::CopyFailed;
                why = job.checked.message;
                trouble = troubleOf(job.checked);
                error = job.checked.error;
            } else {
                bool alreadyThere = false;
                const plat::VerifiedCopy placed = plat::placeCopyUnderFreeName(job.pending, plan.move, &target,
                                                                               &alreadyThere);
                if (!placed.ok()) {
                    end = ImportEnd::CopyFailed;
                    why = placed.message;
                    trouble = troubleOf(placed);
                    error = placed.error;
                } else {
                    if (alreadyThere) {
                        ++result.alreadyThere;
                    } else {
                        result.written << target;
                        result.bytes += placed.bytes;
                        if (target != what.target)
                            ++result.renamed;
                    }
                    // In a move the source goes only now: its bytes are on the disk under `target`.
                    if (plan.move) {
                        const plat::RemoveStatus removed = plat::removeCopiedSource(what.source, placed.source, &why);
                        if (removed != plat::RemoveStatus::Removed) {
                            error = removed == plat::RemoveStatus::Failed ? errno : 0;
                            end = ImportEnd::DeleteFailed;
                            trouble = troubleOf(removed, error);
                        }
                    }
                }
            }
            if (end != ImportEnd::Completed) {
                result.end = end;
                if (end != ImportEnd::Cancelled) {
                    result.failedIndex = next;
                    result.reason = why;
                    result.trouble = trouble;
                    result.error = error;
                }
                lock.lock();
                stop = true;
                lock.unlock();
                changed.notify_all();
                return;
            }
            ++result.done;
            QMetaObject::invokeMethod(this, [this, next, target] { emit fileFinished(next, target); },
                                      Qt::QueuedConnection);
        }
    };

    std::vector<std::thread> workers;
    for (int k = 0; k < kCheckers; ++k)
        workers.emplace_back(checker);
    workers.emplace_back(placer);

    // What an earlier import that was cut short left (never the files of one still running).
    plat::sweepTempFiles(plan.destination);
    std::optional<ImportResult> writerEnd; // a failure or cancel met while writing
    for (int i = 0; i < plan.items.size(); ++i) {
        {
            std::lock_guard lock(mutex);
            if (stop)
                break;
        }
        if (cancel_) {
            writerEnd = ImportResult{};
            writerEnd->end = ImportEnd::Cancelled;
            break;
        }
        const ImportItem& item = plan.items.at(i);
        QMetaObject::invokeMethod(this, [this, i, source = item.source] { emit fileStarted(i, source); },
                                  Qt::QueuedConnection);
        QElapsedTimer sinceReport;
        sinceReport.start();
        plat::CopyControl control;
        control.cancel = &cancel_;
        const qint64 size = item.size;
        control.progress = [this, i, size, &sinceReport](qint64 bytes) {
            if (sinceReport.elapsed() < 150)
                return;
            sinceReport.restart();
            QMetaObject::invokeMethod(this, [this, i, bytes, size] { emit fileProgress(i, bytes, size); },
                                      Qt::QueuedConnection);
        };
        plat::PendingCopy pending;
        const plat::VerifiedCopy written = plat::writeCopy(item.source, item.target, control, &pending);
        if (!written.ok()) {
            writerEnd = ImportResult{};
            if (written.status == plat::CopyStatus::Cancelled) {
                writerEnd->end = ImportEnd::Cancelled;
            } else {
                writerEnd->end = ImportEnd::CopyFailed;
                writerEnd->failedIndex = i;
                writerEnd->reason = written.message;
                writerEnd->trouble = troubleOf(written);
                writerEnd->error = written.error;
            }
            break;
        }
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || (inFlight.size() < kMaxInFlight && inFlightBytes < kMaxInFlightBytes); });
        if (stop)
            break; // `pending` removes its temporary file
        inFlightBytes += written.bytes;
        inFlight[i].pending = std::move(pending);
        toCheck.push_back(i);
        lock.unlock();
        changed.notify_all();
    }
    {
        std::lock_guard lock(mutex);
        writerDone = true;
    }
    changed.notify_all();
    for (std::thread& t : workers)
        t.join();
    inFlight.clear(); // copies written after a failure: their temporary files go

    // The placer's end comes first: it met an earlier photo than the writer.
    if (result.end == ImportEnd::Completed && writerEnd) {
        result.end = writerEnd->end;
        result.failedIndex = writerEnd->failedIndex;
        result.reason = writerEnd->reason;
        result.trouble = writerEnd->trouble;
        result.error = writerEnd->error;
    }
    // A copy needs no flushed folder entries before anything is deleted; flush them once at the end.
    if (!plan.move && !result.written.isEmpty())
        plat::syncFolder(plan.destination);
    QMetaObject::invokeMethod(this, [this, result] {
        result_ = result;
        running_ = false;
        emit finished(result_);
    }, Qt::QueuedConnection);
}

bool Copier::waitForFinished(int timeoutMs)
{
    if (!running_)
        return true;
    plat::waitForSignal(this, &Copier::finished, timeoutMs);
    return !running_;
}

} // namespace import

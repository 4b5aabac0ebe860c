#include "mainwindow/PhotoBadges.h"

#include "platform/metadata/gps.h"

#include "platform/thread_pools.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutex>
#include <QWaitCondition>

namespace {

// Runs on the pool's threads; the metadata engine takes turns with other users itself.
BadgeFacts probeFile(const QString& path) { return {hasXmpSidecar(path), meta::hasGps(path)}; }

} // namespace

bool hasXmpSidecar(const QString& photoPath)
{
    const QFileInfo info(photoPath);
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    return QFileInfo(stem + QStringLiteral(".xmp")).isFile() || QFileInfo(stem + QStringLiteral(".XMP")).isFile();
}

PhotoBadges::PhotoBadges(QObject* parent)
    : QObject(parent)
    , probe_(&probeFile)
    , tasks_(std::make_shared<Tasks>())
{
}

struct PhotoBadges::Tasks {
    QMutex mutex;
    QWaitCondition idle;
    int inFlight = 0;       // started and not yet finished; guarded by mutex
    quint64 epoch = 0;      // bumped by clear(): older probes skip their work
    bool closing = false;   // the owner is going away: nothing is delivered

    void waitIdle()
    {
        QMutexLocker lock(&mutex);
        while (inFlight > 0)
            idle.wait(&mutex);
    }
};

PhotoBadges::~PhotoBadges()
{
    {
        QMutexLocker lock(&tasks_->mutex);
        tasks_->closing = true;
    }
    tasks_->waitIdle();
}

std::optional<BadgeFacts> PhotoBadges::find(const QString& path)
{
    const auto it = known_.constFind(path);
    if (it != known_.constEnd())
        return *it;
    if (!path.isEmpty() && !pending_.contains(path))
        startProbe(path);
    return std::nullopt;
}

void PhotoBadges::startProbe(const QString& path)
{
    const quint64 ticket = nextTicket_++;
    pending_.insert(path, ticket);
    const Probe probe = probe_;
    const std::shared_ptr<Tasks> tasks = tasks_;
    quint64 epoch = 0;
    {
        QMutexLocker lock(&tasks->mutex);
        ++tasks->inFlight;
        epoch = tasks->epoch;
    }
    plat::probePool().start([this, tasks, epoch, probe, ticket, path] {
        const auto current = [&] { return !tasks->closing && epoch == tasks->epoch; };
        bool wanted = false;
        {
            QMutexLocker lock(&tasks->mutex);
            wanted = current();
        }
        BadgeFacts facts;
        // Nothing a probe throws leaves the pool's thread: the photo just gets no badge.
        try {
            facts = wanted ? probe(path) : BadgeFacts{};
        } catch (...) {
            facts = BadgeFacts{};
        }
        QMutexLocker lock(&tasks->mutex);
        // While this lock is held and the owner is not closing, the owner is alive.
        if (wanted && current()) {
            ++undelivered_;
            QMetaObject::invokeMethod(this, [this, ticket, path, facts] { deliver(ticket, path, facts); },
                                      Qt::QueuedConnection);
        }
        if (--tasks->inFlight == 0)
            tasks->idle.wakeAll();
    });
}

void PhotoBadges::deliver(quint64 ticket, const QString& path, BadgeFacts facts)
{
    --undelivered_;
    const auto it = pending_.constFind(path);
    if (it == pending_.constEnd() || *it != ticket)
        return; // forgotten or cleared meanwhile
    pending_.remove(path);
    known_.insert(path, facts);
    emit known(path);
}

void PhotoBadges::forget(const QString& path)
{
    // A probe under way may have read the old file: a new one replaces it (its
    // ticket voids the old answer). What was known stays on screen meanwhile.
    if (known_.contains(path) || pending_.contains(path))
        startProbe(path);
}

void PhotoBadges::clear()
{
    {
        QMutexLocker lock(&tasks_->mutex);
        ++tasks_->epoch;
    }
    known_.clear();
    pending_.clear();
}

void PhotoBadges::waitForIdle()
{
    while (!pending_.isEmpty() || undelivered_ > 0) {
        tasks_->waitIdle();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

#include "mainwindow/PhotoBadges.h"

#include "platform/metadata/gps.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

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
{
    // Few threads: thumbnail decoding comes first and shares the disk.
    pool_.setMaxThreadCount(2);
}

PhotoBadges::~PhotoBadges()
{
    pool_.clear();
    pool_.waitForDone();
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
    pool_.start([this, probe, ticket, path] {
        const BadgeFacts facts = probe(path);
        ++undelivered_;
        QMetaObject::invokeMethod(this, [this, ticket, path, facts] { deliver(ticket, path, facts); },
                                  Qt::QueuedConnection);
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
    pool_.clear();
    known_.clear();
    pending_.clear();
}

void PhotoBadges::waitForIdle()
{
    while (!pending_.isEmpty() || undelivered_ > 0) {
        pool_.waitForDone();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

#include "mainwindow/PhotoBadges.h"

#include "platform/exiv2_threads.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace {

BadgeFacts probeFile(const QString& path) { return {hasXmpSidecar(path), hasExifGps(path)}; }

void prepareExiv2()
{
    // Warnings about odd maker notes are of no interest on the grid.
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error); });
}

} // namespace

bool hasXmpSidecar(const QString& photoPath)
{
    const QFileInfo info(photoPath);
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    return QFileInfo(stem + QStringLiteral(".xmp")).isFile() || QFileInfo(stem + QStringLiteral(".XMP")).isFile();
}

bool hasExifGps(const QString& photoPath)
{
    prepareExiv2();
    // Pool threads read metadata while the main thread may write it.
    const plat::Exiv2Lock exiv2;
    try {
        auto image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(photoPath).constData()), false);
        if (!image.get())
            return false;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        const auto lat = exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"));
        const auto lon = exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"));
        return lat != exif.end() && lon != exif.end() && lat->count() >= 3 && lon->count() >= 3;
    } catch (const Exiv2::AnyError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

PhotoBadges::PhotoBadges(QObject* parent)
    : QObject(parent)
    , probe_(&probeFile)
{
    prepareExiv2();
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

#include "geotag/gpx/GpsBatch.h"

#include "platform/thread_pools.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace gpx {

std::optional<std::pair<double, double>> positionOfText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    bool okLat = false;
    bool okLon = false;
    // QString::toDouble reads the C locale: "." always, never ",".
    const double latitude = parts[0].toDouble(&okLat);
    const double longitude = parts[1].toDouble(&okLon);
    if (!okLat || !okLon || !std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90
        || std::abs(longitude) > 180)
        return std::nullopt;
    return std::make_pair(latitude, longitude);
}

struct GpsApplyRun::Pending {
    int index = 0;
    std::optional<Outcome> decided; // passed over without a write
    QFuture<meta::WriteResult> write;
};

GpsApplyRun::GpsApplyRun(QList<GpsWrite> items, Writer writer, InUseTest inUse, int parallel)
    : items_(std::move(items))
    , writer_(std::move(writer))
    , inUse_(std::move(inUse))
    , parallel_(std::max(1, parallel))
{
}

GpsApplyRun::~GpsApplyRun()
{
    // A write under way finishes before its list goes.
    for (const auto& p : pending_)
        if (!p->decided)
            p->write.waitForFinished();
}

void GpsApplyRun::launch()
{
    int running = 0;
    for (const auto& p : pending_)
        running += p->decided ? 0 : 1;
    while (!stopped_ && launched_ < count() && running < parallel_) {
        auto pending = std::make_unique<Pending>();
        pending->index = launched_;
        const GpsWrite& item = items_[launched_++];
        if (inUse_ && inUse_(item.path)) {
            pending->decided = Outcome::InUse;
        } else if (const auto position = positionOfText(item.position)) {
            pending->write = QtConcurrent::run(&plat::writePool(), writer_, item.path, position->first, position->second);
            ++running;
        } else {
            pending->decided = Outcome::NoPosition;
        }
        pending_.push_back(std::move(pending));
    }
}

std::optional<GpsApplyRun::Result> GpsApplyRun::next(bool wait)
{
    launch();
    if (pending_.empty())
        return std::nullopt;
    Pending& front = *pending_.front();
    Result result;
    result.index = front.index;
    if (front.decided) {
        result.outcome = *front.decided;
    } else {
        if (!wait && !front.write.isFinished())
            return std::nullopt;
        result.write = front.write.result();
        result.outcome = result.write.ok() ? Outcome::Written : Outcome::Failed;
    }
    pending_.pop_front();
    ++next_;
    if (result.outcome == Outcome::Written)
        ++written_;
    launch();
    return result;
}

void GpsApplyRun::stop() { stopped_ = true; }

GpsDeleteRun::GpsDeleteRun(QStringList paths, Deleter deleter)
    : paths_(std::move(paths))
    , deleter_(std::move(deleter))
{
}

GpsDeleteRun::Outcome GpsDeleteRun::step()
{
    if (finished())
        return Outcome::Finished;
    const QString& path = paths_[next_];
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg")) {
        ++next_;
        return Outcome::Skipped;
    }
    const meta::WriteStatus status = deleter_(path);
    if (status == meta::WriteStatus::RefusedLink) {
        ++next_;
        return Outcome::LeftOut;
    }
    if (status != meta::WriteStatus::Ok) {
        failed_ = true;
        return Outcome::Failed;
    }
    ++next_;
    return Outcome::Deleted;
}

} // namespace gpx

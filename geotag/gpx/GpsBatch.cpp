#include "geotag/gpx/GpsBatch.h"

#include <QFileInfo>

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
    if (!okLat || !okLon || !std::isfinite(latitude) || !std::isfinite(longitude))
        return std::nullopt;
    return std::make_pair(latitude, longitude);
}

GpsApplyRun::GpsApplyRun(QList<GpsWrite> items, Writer writer, InUseTest inUse)
    : items_(std::move(items))
    , writer_(std::move(writer))
    , inUse_(std::move(inUse))
{
}

GpsApplyRun::Outcome GpsApplyRun::step()
{
    if (finished())
        return Outcome::Finished;
    const GpsWrite& item = items_[next_++];
    if (inUse_ && inUse_(item.path))
        return Outcome::InUse;
    const auto position = positionOfText(item.position);
    if (!position)
        return Outcome::NoPosition;
    return writer_(item.path, position->first, position->second) ? Outcome::Written : Outcome::Failed;
}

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
    if (!deleter_(path)) {
        failed_ = true;
        return Outcome::Failed;
    }
    ++next_;
    return Outcome::Deleted;
}

} // namespace gpx

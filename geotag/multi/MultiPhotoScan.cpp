#include "geotag/multi/MultiPhotoScan.h"

#include "platform/metadata/gps.h"

namespace gpsmulti {

MultiPhotoScan::MultiPhotoScan(QStringList paths)
    : paths_(std::move(paths))
{
}

bool MultiPhotoScan::isJpegName(const QString& path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg"));
}

bool MultiPhotoScan::step()
{
    if (finished())
        return false;
    const QString path = paths_.at(next_++);
    if (isJpegName(path))
        if (const auto gps = meta::readGps(path))
            found_.append({path, gps->latitude, gps->longitude});
    return !finished();
}

} // namespace gpsmulti

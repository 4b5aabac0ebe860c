#include "geotag/gpx/PhotoScan.h"

#include "geotag/gpx/GpxTime.h"
#include "platform/metadata/capture.h"
#include "platform/regular_file.h"
#include "platform/thread_pools.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>

#include <unistd.h>

namespace gpx {

QStringList jpegFilesOf(const QString& folder)
{
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.jpe")});
    // Without QDir::CaseSensitive the patterns match in any letter case, so
    // IMG_0001.JPG is listed too.
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList paths;
    for (const QString& name : dir.entryList())
        paths << dir.filePath(name);
    return paths;
}

ScannedPhoto scanPhoto(const QString& path)
{
    ScannedPhoto photo;
    photo.path = path;
    photo.fileName = QFileInfo(path).fileName();
    // Opened without waiting: a name that leads to a pipe or a device is no
    // photo, and opening it plainly would hold the thread (and the window's
    // close, which waits for the scan) for ever.
    const int fd = plat::openRegularFile(path);
    if (fd < 0) {
        photo.readable = false;
        return photo;
    }
    ::close(fd);
    if (const std::optional<meta::CaptureData> capture = meta::readCapture(path)) {
        photo.hasExif = true;
        if (capture->originalDateTime)
            photo.capture = secondsOf(*capture->originalDateTime);
    }
    return photo;
}

PhotoScan::~PhotoScan() { cancel(); }

void PhotoScan::start(const QString& folder)
{
    cancel();
    folder_ = folder;
    files_ = jpegFilesOf(folder);
    next_ = 0;
    active_ = true;
    future_ = QtConcurrent::mapped(&plat::probePool(), files_, scanPhoto);
}

void PhotoScan::cancel()
{
    if (future_.isRunning()) {
        future_.cancel();
        future_.waitForFinished();
    }
    future_ = {};
    files_.clear();
    next_ = 0;
    active_ = false;
}

QList<ScannedPhoto> PhotoScan::takeReady(int max)
{
    QList<ScannedPhoto> ready;
    while (next_ < total() && ready.size() < max && future_.isResultReadyAt(next_))
        ready.append(future_.resultAt(next_++));
    return ready;
}

QList<ScannedPhoto> PhotoScan::takeAll()
{
    future_.waitForFinished();
    return takeReady();
}

} // namespace gpx

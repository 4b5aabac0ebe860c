#include "platform/thumbgrid/thumbnail_cache.h"

#include <algorithm>

namespace plat {

ThumbnailCache::ThumbnailCache(qint64 maxBytes) { setMaxBytes(maxBytes); }

QString ThumbnailCache::key(const QString& path, QSize box, qint64 fileSize, qint64 modifiedMs)
{
    return path + QLatin1Char('|') + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height())
           + QLatin1Char('|') + QString::number(fileSize) + QLatin1Char('|') + QString::number(modifiedMs);
}

void ThumbnailCache::insert(const QString& key, const QImage& image)
{
    const qsizetype kib = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    cache_.insert(key, new QImage(image), kib);
}

void ThumbnailCache::removeFile(const QString& path)
{
    const QString prefix = path + QLatin1Char('|');
    for (const QString& k : cache_.keys())
        if (k.startsWith(prefix) && QStringView(k).mid(prefix.size()).count(QLatin1Char('|')) == 2)
            cache_.remove(k);
}

void ThumbnailCache::setMaxBytes(qint64 maxBytes)
{
    cache_.setMaxCost(std::max<qint64>(1, maxBytes / 1024));
}

} // namespace plat

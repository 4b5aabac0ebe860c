#include "platform/thumbgrid/thumbnail_cache.h"

#include <algorithm>

namespace plat {

ThumbnailCache::ThumbnailCache(qint64 maxBytes) { setMaxBytes(maxBytes); }

QString ThumbnailCache::key(const QString& path, QSize box, qint64 fileSize, qint64 modifiedMs)
{
    return path + QLatin1Char('|') + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height())
           + QLatin1Char('|') + QString::number(fileSize) + QLatin1Char('|') + QString::number(modifiedMs);
}

void ThumbnailCache::insert(const QString& path, const QString& key, const QImage& image)
{
    const qsizetype kib = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    cache_.insert(key, new QImage(image), kib);
    QStringList& keys = keysByPath_[path];
    // Forget keys the cache has evicted meanwhile.
    keys.removeIf([this](const QString& k) { return !cache_.contains(k); });
    if (cache_.contains(key) && !keys.contains(key))
        keys.append(key);
    if (keys.isEmpty())
        keysByPath_.remove(path);
}

void ThumbnailCache::invalidate(const QString& path)
{
    const auto it = keysByPath_.find(path);
    if (it == keysByPath_.end())
        return;
    for (const QString& k : *it)
        cache_.remove(k);
    keysByPath_.erase(it);
}

void ThumbnailCache::setMaxBytes(qint64 maxBytes)
{
    cache_.setMaxCost(std::max<qint64>(1, maxBytes / 1024));
}

} // namespace plat

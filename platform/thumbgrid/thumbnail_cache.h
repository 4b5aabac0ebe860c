#pragma once
// Decoded thumbnails kept in memory, keyed by file, box and file state, so a
// changed file or a new thumbnail size never shows a stale picture.
#include <QCache>
#include <QHash>
#include <QStringList>
#include <QImage>
#include <QSize>
#include <QString>

namespace plat {

class ThumbnailCache {
public:
    explicit ThumbnailCache(qint64 maxBytes = 384LL * 1024 * 1024);

    // `path` must be the path the key was made from.
    static QString key(const QString& path, QSize box, qint64 fileSize, qint64 modifiedMs);

    const QImage* find(const QString& key) const { return cache_.object(key); }
    bool contains(const QString& key) const { return cache_.contains(key); }
    void insert(const QString& path, const QString& key, const QImage& image);
    // Drops every size of one file's thumbnail.
    void invalidate(const QString& path);
    void clear()
    {
        cache_.clear();
        keysByPath_.clear();
    }
    int count() const { return int(cache_.count()); }
    void setMaxBytes(qint64 maxBytes);

private:
    QCache<QString, QImage> cache_;  // cost in KiB
    // Keys inserted per file, so that dropping one file does not scan the cache.
    QHash<QString, QStringList> keysByPath_;
};

} // namespace plat

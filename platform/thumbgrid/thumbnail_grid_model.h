#pragma once
// The files a thumbnail grid shows, in grid order, with what the grid needs
// to know about each without touching the disk again.
#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace plat {

struct ThumbnailItem {
    QString path;       // as given by the caller
    QString fileName;   // name without folder
    qint64 size = 0;    // bytes; 0 when the file cannot be read
    QDateTime modified;
    QDateTime created;  // falls back to the last status change where the file system keeps no birth time
};

enum class ThumbnailSortKey { FileName, FileExtension, FileSize, CreationDate, EditDate };

class ThumbnailGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PathRole = Qt::UserRole + 1, SizeRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int count() const { return int(items_.size()); }
    const ThumbnailItem& item(int row) const { return items_.at(row); }
    // Row of `path` (compared after cleaning separators), -1 when absent.
    int indexOf(const QString& path) const;

    int append(const QString& path);                   // returns the new row
    void appendMany(const QStringList& paths);
    void clear();
    bool remove(int row);
    // Removes these rows (any order, duplicates ignored), a run of
    // neighbouring rows at a time. Returns how many went.
    int removeMany(QList<int> rows);
    // Moves the item at `from` so that it ends at position `to` (clamped).
    bool move(int from, int to);
    // Re-reads size and dates from disk.
    void refresh(int row);
    void refreshMany(const QList<int>& rows);
    // The same file under a new path (renamed on disk); keeps its position.
    void rename(int row, const QString& newPath);
    void renameMany(const QList<QPair<int, QString>>& renames);
    // Stable sort; names and extensions compare without regard to case.
    void sort(ThumbnailSortKey key, Qt::SortOrder order);

    static ThumbnailItem describe(const QString& path);

private:
    void invalidateLookup() { lookupValid_ = false; }

    QList<ThumbnailItem> items_;
    mutable QHash<QString, int> lookup_;
    mutable bool lookupValid_ = false;
};

} // namespace plat

/*
 * Holds the files of a thumbnail grid as ThumbnailItem records in grid order and serves them to Qt
 * views as a flat list model. describe reads each file's name, size and dates once, so data()
 * never touches the disk. Every change to items_ is wrapped in the matching begin/end pair or
 * followed by dataChanged, so attached views and persistent indexes stay consistent. A path-to-row
 * hash is rebuilt lazily by indexOf after invalidateLookup marks it stale. Any change that can
 * shift rows or alter paths marks it stale, and append updates it in place instead.
 */
#include "platform/thumbgrid/thumbnail_grid_model.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace plat {

namespace {

// cleanPath folds redundant separators and "." and ".." parts, so "a//b/./c" and "a/b/c" map to
// the same key.
QString lookupKey(const QString& path) { return QDir::cleanPath(path); }

} // namespace

ThumbnailItem ThumbnailGridModel::describe(const QString& path)
{
    ThumbnailItem item;
    item.path = path;
    const QFileInfo info(path);
    item.fileName = info.fileName();
    // For a missing file, size stays 0 and both dates stay invalid.
    if (info.exists()) {
        item.size = info.size();
        item.modified = info.lastModified();
        item.created = info.birthTime();
        if (!item.created.isValid())
            item.created = info.metadataChangeTime();
    }
    return item;
}

// A flat list: a valid parent never has children.
int ThumbnailGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant ThumbnailGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const ThumbnailItem& it = items_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip shows the same file name as the display text.
    case Qt::ToolTipRole: return it.fileName;
    case PathRole: return it.path;
    case SizeRole: return it.size;
    default: return {};
    }
}

int ThumbnailGridModel::indexOf(const QString& path) const
{
    // The hash is rebuilt in one O(n) pass only after it was marked stale, so repeated lookups
    // between changes are hash hits.
    if (!lookupValid_) {
        lookup_.clear();
        lookup_.reserve(items_.size());
        // Later duplicates never shadow the first occurrence.
        for (int i = count() - 1; i >= 0; --i)
            lookup_.insert(lookupKey(items_.at(i).path), i);
        lookupValid_ = true;
    }
    return lookup_.value(lookupKey(path), -1);
}

int ThumbnailGridModel::append(const QString& path)
{
    const int row = count();
    beginInsertRows({}, row, row);
    items_.append(describe(path));
    // A key already present belongs to an earlier row, which must keep it. A stale hash needs no
    // update because the rebuild will see the new row.
    if (lookupValid_ && !lookup_.contains(lookupKey(path)))
        lookup_.insert(lookupKey(path), row);
    endInsertRows();
    return row;
}

void ThumbnailGridModel::appendMany(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    // With 5 rows and 3 paths, views are told rows 5 to 7 arrive.
    beginInsertRows({}, count(), count() + int(paths.size()) - 1);
    for (const QString& p : paths)
        items_.append(describe(p));
    invalidateLookup();
    endInsertRows();
}

void ThumbnailGridModel::clear()
{
    beginResetModel();
    items_.clear();
    invalidateLookup();
    endResetModel();
}

bool ThumbnailGridModel::remove(int row)
{
    if (row < 0 || row >= count())
        return false;
    beginRemoveRows({}, row, row);
    items_.removeAt(row);
    // Every row after the removed one moves up by one, so the cached rows past it are wrong.
    invalidateLookup();
    endRemoveRows();
    return true;
}

int ThumbnailGridModel::removeMany(QList<int> rows)
{
    // Out-of-range rows are dropped first so that they are not counted in the returned total.
    rows.removeIf([this](int r) { return r < 0 || r >= count(); });
    std::sort(rows.begin(), rows.end());
    // Once sorted, std::unique collapses the duplicates.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the end, so that the rows still to go keep their numbers.
    qsizetype i = rows.size();
    // Rows {2,3,4,7}: the first pass removes 7 alone, and the second walks 4, 3, 2 and removes
    // 2..4 in one notification. The return is 4.
    while (i > 0) {
        const int last = rows[--i];
        int first = last;
        while (i > 0 && rows[i - 1] == first - 1)
            first = rows[--i];
        beginRemoveRows({}, first, last);
        items_.remove(first, last - first + 1);
        endRemoveRows();
    }
    if (!rows.isEmpty())
        invalidateLookup();
    return int(rows.size());
}

bool ThumbnailGridModel::move(int from, int to)
{
    if (from < 0 || from >= count())
        return false;
    // With 5 rows, a `to` of 9 becomes 4.
    to = std::clamp(to, 0, count() - 1);
    if (from == to)
        return true;
    // Qt counts the destination before the removal of the moved row.
    if (!beginMoveRows({}, from, from, {}, to > from ? to + 1 : to))
        return false;
    // QList::move leaves the item at index `to`. With from 1 and to 3, Qt was told 4, the row it
    // goes before in the numbering prior to the move.
    items_.move(from, to);
    invalidateLookup();
    endMoveRows();
    return true;
}

void ThumbnailGridModel::refresh(int row)
{
    if (row < 0 || row >= count())
        return;
    // The path is unchanged, so the lookup hash stays valid.
    items_[row] = describe(items_.at(row).path);
    emit dataChanged(index(row), index(row));
}

void ThumbnailGridModel::refreshMany(const QList<int>& rows)
{
    // The notification covers lo..hi, including any rows between that did not change. Rows {7,2}
    // signal 2..7. When no row is valid, hi stays below lo and nothing is emitted.
    int lo = count(), hi = -1;
    for (int row : rows) {
        if (row < 0 || row >= count())
            continue;
        items_[row] = describe(items_.at(row).path);
        lo = std::min(lo, row);
        hi = std::max(hi, row);
    }
    if (hi >= lo)
        emit dataChanged(index(lo), index(hi));
}

void ThumbnailGridModel::renameMany(const QList<QPair<int, QString>>& renames)
{
    int lo = count(), hi = -1;
    for (const auto& [row, newPath] : renames) {
        if (row < 0 || row >= count())
            continue;
        // A row listed twice ends with the later path.
        items_[row] = describe(newPath);
        lo = std::min(lo, row);
        hi = std::max(hi, row);
    }
    if (hi < lo)
        return;
    // Paths changed, so the cached rows may map the wrong keys.
    invalidateLookup();
    emit dataChanged(index(lo), index(hi));
}

void ThumbnailGridModel::rename(int row, const QString& newPath)
{
    if (row < 0 || row >= count())
        return;
    items_[row] = describe(newPath);
    invalidateLookup();
    emit dataChanged(index(row), index(row));
}

void ThumbnailGridModel::sort(ThumbnailSortKey key, Qt::SortOrder order)
{
    // Zero or one row is already sorted, and no layout signals are sent.
    if (count() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The persistent rows are recorded before reordering so that they can be remapped afterwards.
    const QModelIndexList before = persistentIndexList();
    QList<int> rowsBefore;
    for (const QModelIndex& i : before)
        rowsBefore.append(i.row());

    // perm[newRow] holds the old row. Indices are sorted rather than items so that each item's
    // move is known.
    QList<int> perm(count());
    std::iota(perm.begin(), perm.end(), 0);
    auto compare = [&](int a, int b) -> int {
        const ThumbnailItem& x = items_.at(a);
        const ThumbnailItem& y = items_.at(b);
        switch (key) {
        case ThumbnailSortKey::FileName: return x.fileName.compare(y.fileName, Qt::CaseInsensitive);
        case ThumbnailSortKey::FileExtension:
            return QFileInfo(x.fileName).suffix().compare(QFileInfo(y.fileName).suffix(), Qt::CaseInsensitive);
        case ThumbnailSortKey::FileSize: return x.size < y.size ? -1 : x.size > y.size ? 1 : 0;
        case ThumbnailSortKey::CreationDate: return x.created < y.created ? -1 : x.created > y.created ? 1 : 0;
        case ThumbnailSortKey::EditDate: return x.modified < y.modified ? -1 : x.modified > y.modified ? 1 : 0;
        }
        return 0;
    };
    // Descending order flips the test instead of reversing the result, so ties still keep their
    // current relative order.
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
        const int c = compare(a, b);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });

    QList<ThumbnailItem> sorted;
    sorted.reserve(items_.size());
    // The inverse of perm: perm [2,0,1] gives newRowOf[2]=0, newRowOf[0]=1 and newRowOf[1]=2.
    QList<int> newRowOf(count());
    for (int newRow = 0; newRow < perm.size(); ++newRow) {
        sorted.append(items_.at(perm[newRow]));
        newRowOf[perm[newRow]] = newRow;
    }
    items_ = std::move(sorted);
    invalidateLookup();

    QModelIndexList after;
    for (int r : rowsBefore)
        after.append(index(newRowOf[r]));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace plat

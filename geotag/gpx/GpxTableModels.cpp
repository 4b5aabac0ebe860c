#include "geotag/gpx/GpxTableModels.h"

void TrackPointsModel::setPoints(QList<gpx::TrackPoint> points, int first, int count)
{
    beginResetModel();
    points_ = std::move(points);
    first_ = std::clamp(first, 0, int(points_.size()));
    count_ = count < 0 ? int(points_.size()) - first_ : std::min(count, int(points_.size()) - first_);
    endResetModel();
}

int TrackPointsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

int TrackPointsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant TrackPointsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count_)
        return {};
    const gpx::TrackPoint& p = points_.at(first_ + index.row());
    switch (index.column()) {
    case 0: return p.lat;
    case 1: return p.lon;
    case 2: return p.ele;
    case 3: return p.time;
    default: return {};
    }
}

QVariant TrackPointsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    static const char* const kNames[] = {"lat", "lon", "ele", "time"};
    return section >= 0 && section < 4 ? QString::fromLatin1(kNames[section]) : QVariant();
}

void TracksModel::setTracks(QList<gpx::Track> tracks)
{
    beginResetModel();
    tracks_ = std::move(tracks);
    endResetModel();
}

int TracksModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(tracks_.size()); }

int TracksModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant TracksModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= tracks_.size())
        return {};
    const gpx::Track& t = tracks_.at(index.row());
    return index.column() == 0 ? t.name : t.desc;
}

QVariant TracksModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section == 0 ? QStringLiteral("name") : QStringLiteral("desc");
}

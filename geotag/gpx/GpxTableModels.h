#pragma once
// The GPX window's read-only tables: the points (all of the file, or one
// track's) and the tracks, over the reader's lists without copying them.
#include "geotag/gpx/GpxReader.h"

#include <QAbstractTableModel>

class TrackPointsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows points [first, first + count) of `points`.
    void setPoints(QList<gpx::TrackPoint> points, int first = 0, int count = -1);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<gpx::TrackPoint> points_;
    int first_ = 0;
    int count_ = 0;
};

class TracksModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTracks(QList<gpx::Track> tracks);
    const QList<gpx::Track>& tracks() const { return tracks_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<gpx::Track> tracks_;
};

#pragma once
// One analysis of a track against photos: every point goes into a freshly
// made track index (blocks of 500 rows per transaction), then every photo's
// capture time is looked up in it. The work advances in steps that each stop
// at a deadline, so a window can run it from a timer and stay responsive; a
// tool without a window simply steps until it is done.
#include "geotag/gpx/GpxReader.h"
#include "geotag/gpx/TimeMatching.h"
#include "geotag/gpx/TrackIndex.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace gpx {

struct PhotoToMatch {
    QString path;                  // full path, taken when the analysis starts
    std::optional<qint64> capture; // capture time (GpxTime.h); nothing: the photo cannot match
};

struct MatchResult {
    QString path;
    PointMatch match;
};

class GpxAnalysis {
public:
    static constexpr int kBlockRows = 500;

    enum class Phase { Idle, Indexing, Matching, Done, Failed };
    enum class Failure { None, IndexNotCreated, RowsNotWritten, LookupFailed };

    struct Options {
        int hourCorrection = 0; // -1, 0, +1 hours added to every point's time
        int tolerance = 29;     // seconds
    };
    using LogLine = std::function<void(const QString&)>;

    GpxAnalysis(QString indexPath, QList<TrackPoint> points, QList<PhotoToMatch> photos, Options options,
                LogLine log = {});

    // Recreates the index; false (Failed, IndexNotCreated) when it cannot be made.
    bool start();
    // Works until the deadline passes (at least one row or photo per call)
    // and appends the photos matched meanwhile to `found`.
    Phase step(const QDeadlineTimer& deadline, QList<MatchResult>* found);
    // Everything in one go (tools without a window).
    QList<MatchResult> runToEnd();
    // Stops where it is and lets go of the index; rows written stay.
    void cancel();

    Phase phase() const { return phase_; }
    Failure failure() const { return failure_; }
    const QString& error() const { return error_; }
    int pointsIndexed() const { return nextPoint_; }
    int pointCount() const { return int(points_.size()); }
    int photosLookedUp() const { return nextPhoto_; }
    int photoCount() const { return int(photos_.size()); }

private:
    void indexSome(const QDeadlineTimer& deadline);
    void matchSome(const QDeadlineTimer& deadline, QList<MatchResult>* found);
    void finishIndexing();
    void fail(Failure failure);
    void log(const QString& line) const;

    TrackIndex index_;
    QList<TrackPoint> points_;
    QList<PhotoToMatch> photos_;
    Options options_;
    LogLine log_;
    Phase phase_ = Phase::Idle;
    Failure failure_ = Failure::None;
    QString error_;
    int nextPoint_ = 0;
    int rowsInBlock_ = 0;
    int nextPhoto_ = 0;
};

} // namespace gpx

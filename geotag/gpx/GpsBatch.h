#pragma once
// The two batches of the geotagging windows, one photo per step: writing the
// analysis results into their photos, and deleting the GPS data of the
// photos selected in the grid. Each works on the list it was given when it
// started, whatever happens to the views meanwhile.
#include "platform/metadata/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace gpx {

// "40.4167754 -3.7037902" (the texts under a result): latitude and
// longitude with "." as the decimal point, whatever the user's locale.
// Nothing unless the text holds exactly two finite numbers, a latitude
// within 90 and a longitude within 180 degrees.
std::optional<std::pair<double, double>> positionOfText(const QString& text);

struct GpsWrite {
    QString path;
    QString position; // the result's "latitude longitude" text
};

// Writes the results into their photos. Photos in use (or read-only, or
// missing) and results without a position are passed over on the caller's
// thread; the writes themselves run on worker threads, several at a time,
// since each ends in a flush to disk. Outcomes come back in list order, and
// every photo not written, passed over or failed, counts as a failure.
class GpsApplyRun {
public:
    enum class Outcome {
        Written,
        Failed,     // the write failed (see Result::write)
        InUse,      // in use, read-only or missing: left alone without a word
        NoPosition, // the text gives no position: nothing to write
    };
    struct Result {
        int index = 0;
        Outcome outcome = Outcome::Written;
        meta::WriteResult write;
    };
    // Runs on a worker thread: the metadata engine's write.
    using Writer = std::function<meta::WriteResult(const QString& path, double latitude, double longitude)>;
    using InUseTest = std::function<bool(const QString& path)>;

    // `parallel` writes at most at once (1: one after the other).
    GpsApplyRun(QList<GpsWrite> items, Writer writer, InUseTest inUse, int parallel = 1);
    ~GpsApplyRun();
    GpsApplyRun(const GpsApplyRun&) = delete;
    GpsApplyRun& operator=(const GpsApplyRun&) = delete;

    // The outcome of the next photo in list order. Without `wait`, nothing
    // while its write is still running.
    std::optional<Result> next(bool wait = true);
    // Starts no further writes; the ones under way finish and are reported.
    void stop();

    int position() const { return next_; } // photos reported so far
    int writtenCount() const { return written_; }
    int failureCount() const { return next_ - written_; } // reported and not written
    int count() const { return int(items_.size()); }
    bool finished() const { return next_ >= launched_ && (stopped_ || launched_ >= count()); }
    const GpsWrite& item(int index) const { return items_.at(index); }

private:
    struct Pending;
    void launch();

    QList<GpsWrite> items_;
    Writer writer_;
    InUseTest inUse_;
    int parallel_;
    int next_ = 0;     // next to report
    int launched_ = 0; // prepared (started or decided) so far
    int written_ = 0;  // reported as written
    bool stopped_ = false;
    std::deque<std::unique_ptr<Pending>> pending_;
};

// What an apply run did in the end: the photos written and those that were
// not (passed over, without a position, or failed), in list order.
struct GpsApplySummary {
    QStringList written;
    QStringList notWritten;
};

class GpsDeleteRun {
public:
    enum class Outcome {
        Deleted,
        Skipped,  // not a ".jpg" or ".jpeg" file
        Failed,   // the deleter reported the failure; the run stops there
        LeftOut,  // a link to a photo in another folder, left as it is (the deleter named it); the run goes on
        Finished, // nothing left
    };
    // Deletes and tells the user of a failure; gives the engine's status.
    using Deleter = std::function<meta::WriteStatus(const QString& path)>;

    GpsDeleteRun(QStringList paths, Deleter deleter);

    Outcome step();
    int position() const { return next_; }
    int count() const { return int(paths_.size()); }
    bool finished() const { return next_ >= count() || failed_; }

private:
    QStringList paths_;
    Deleter deleter_;
    int next_ = 0;
    bool failed_ = false;
};

} // namespace gpx

#pragma once
// The two batches of the geotagging windows, one photo per step: writing the
// analysis results into their photos, and deleting the GPS data of the
// photos selected in the grid. Each works on the list it was given when it
// started, whatever happens to the views meanwhile.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace gpx {

// "40.4167754 -3.7037902" (the texts under a result): latitude and
// longitude with "." as the decimal point, whatever the user's locale.
// Nothing unless the text holds exactly two finite numbers.
std::optional<std::pair<double, double>> positionOfText(const QString& text);

struct GpsWrite {
    QString path;
    QString position; // the result's "latitude longitude" text
};

class GpsApplyRun {
public:
    enum class Outcome {
        Written,
        Failed,     // the writer reported the failure
        InUse,      // in use, read-only or missing: left alone without a word
        NoPosition, // the text gives no position: nothing to write
        Finished,   // nothing left
    };
    using Writer = std::function<bool(const QString& path, double latitude, double longitude)>;
    using InUseTest = std::function<bool(const QString& path)>;

    GpsApplyRun(QList<GpsWrite> items, Writer writer, InUseTest inUse);

    Outcome step();
    int position() const { return next_; }
    int count() const { return int(items_.size()); }
    bool finished() const { return next_ >= count(); }
    const GpsWrite& item(int index) const { return items_.at(index); }

private:
    QList<GpsWrite> items_;
    Writer writer_;
    InUseTest inUse_;
    int next_ = 0;
};

class GpsDeleteRun {
public:
    enum class Outcome {
        Deleted,
        Skipped,  // not a ".jpg" or ".jpeg" file
        Failed,   // the deleter reported the failure; the run stops there
        Finished, // nothing left
    };
    using Deleter = std::function<bool(const QString& path)>;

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

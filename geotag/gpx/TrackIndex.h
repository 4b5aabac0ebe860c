#pragma once
// The track index "QX_GPX_Index": a scratch SQLite database in the program's
// private temporary folder holding every track point with its time cut into
// date and time columns, recreated for every analysis and left in place
// afterwards. Values are bound, never pasted into statements. The time
// columns carry one index over the whole date-time, so a photo's lookup is a
// short range read however long the track is; among the points of a range
// the first of the file (lowest Id) is taken.
#include "geotag/gpx/GpxReader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringEncoder>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace gpx {

class TrackIndex {
public:
    // The one table, exactly as the index has always been laid out.
    static constexpr const char* kCreateTable =
        "CREATE TABLE GPX_Indexado (Id INTEGER PRIMARY KEY, lat TEXT, lon TEXT, ele TEXT, anio INT, mes INT, "
        "dia INT, hora INT, minuto INT, segundo INT)";
    static constexpr const char* kFileName = "QX_GPX_Index";

    // The temporary folder's "QX_GPX_Index"; empty when there is no private temporary folder.
    static QString defaultPath();

    explicit TrackIndex(QString path);
    ~TrackIndex();
    TrackIndex(const TrackIndex&) = delete;
    TrackIndex& operator=(const TrackIndex&) = delete;

    const QString& path() const { return path_; }

    // Deletes the old file, creates the file, its table and its time index and keeps it open.
    bool recreate();
    // Opens an existing index (lookups only).
    bool open();
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // Rows are written in transactions: begin, insert..., commit. Rows are
    // gathered and run kBatchRows to a statement (SQLite's cost per
    // statement run outweighs its cost per row); commit() writes the rest,
    // so a failure may come from an earlier row of the transaction.
    static constexpr int kBatchRows = 50;
    bool begin();
    // One row; its time columns hold the point's time moved by
    // hourCorrection hours (-1, 0, +1), carried into the day as a clock
    // does, or NULL when the point has no readable time (it never matches).
    bool insert(const TrackPoint& point, int hourCorrection);
    bool commit();

    struct Row {
        qint64 id = 0;
        QString lat;
        QString lon;
    };
    // The first point (lowest Id) whose time lies in [from, to] (seconds of
    // the index's clock, both ends included). Nothing when none does or when
    // the query failed (then failed() is true).
    std::optional<Row> firstBetween(qint64 from, qint64 to);

    bool failed() const { return !error_.isEmpty(); }
    // SQLite's message of the last failure.
    const QString& error() const { return error_; }

private:
    // A row waiting for its statement: its texts lie in pendingText_.
    struct PendingRow {
        qsizetype textAt = 0;
        int textLength[3] = {}; // lat, lon, ele (UTF-8 bytes)
        bool timed = false;
        int time[6] = {}; // year, month, day, hour, minute, second
    };

    bool fail(const QString& what);
    bool exec(const char* sql);
    void finalize();
    bool prepare(sqlite3_stmt** statement, int rows);
    bool writePending();

    QString path_;
    QString error_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insertBatch_ = nullptr; // kBatchRows rows
    sqlite3_stmt* insertOne_ = nullptr;   // one row, for the rows left at a commit
    sqlite3_stmt* lookup_ = nullptr;
    QStringEncoder utf8_{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    QList<PendingRow> pending_;
    QByteArray pendingText_; // UTF-8, the database's own encoding: bound as it stands
};

} // namespace gpx

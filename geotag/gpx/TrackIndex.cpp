#include "geotag/gpx/TrackIndex.h"

#include "geotag/gpx/GpxTime.h"
#include "services/ProcesosImagen.h"

#include <QFile>

#include <algorithm>
#include <iterator>

#include <sqlite3.h>

namespace gpx {
namespace {

// The date-time of a row as one ordered number (see timeKey()).
#define GPX_TIME_KEY "(anio * 10000000000 + mes * 100000000 + dia * 1000000 + hora * 10000 + minuto * 100 + segundo)"

// A connection is used by one thread at a time (the analysis runs in steps
// on one thread), so SQLite's own lock around every call is left out; it
// cost more than binding a row.
constexpr int kOneThread = SQLITE_OPEN_NOMUTEX;

constexpr const char* kInsert = "INSERT INTO GPX_Indexado (lat, lon, ele, anio, mes, dia, hora, minuto, segundo) VALUES ";
constexpr const char* kInsertRow = "(?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kCreateTimeIndex = "CREATE INDEX GPX_Indexado_Tiempo ON GPX_Indexado " GPX_TIME_KEY;
// ORDER BY Id: the first point of the file, whatever plan SQLite picks.
constexpr const char* kLookup = "SELECT Id, lat, lon FROM GPX_Indexado INDEXED BY GPX_Indexado_Tiempo WHERE " GPX_TIME_KEY
                                " BETWEEN ? AND ? ORDER BY Id LIMIT 1";

QString columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

} // namespace

QString TrackIndex::defaultPath()
{
    const QString temp = ProcesosImagen::GetWinTemp();
    return temp.isEmpty() ? QString() : temp + QLatin1String(kFileName);
}

TrackIndex::TrackIndex(QString path)
    : path_(std::move(path))
{
}

TrackIndex::~TrackIndex() { close(); }

bool TrackIndex::fail(const QString& what)
{
    error_ = db_ ? what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_)) : what;
    return false;
}

bool TrackIndex::exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error_ = QString::fromUtf8(message ? message : sqlite3_errmsg(db_));
    sqlite3_free(message);
    return false;
}

void TrackIndex::finalize()
{
    for (sqlite3_stmt** statement : {&insertBatch_, &insertOne_, &lookup_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    pending_.clear();
    pendingText_.clear();
}

void TrackIndex::close()
{
    finalize();
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
}

bool TrackIndex::recreate()
{
    close();
    error_.clear();
    if (path_.isEmpty())
        return fail(QStringLiteral("no temporary folder for the track index"));
    for (const QString& file : {path_, path_ + QStringLiteral("-journal")})
        if (QFile::exists(file) && !QFile::remove(file))
            return fail(QStringLiteral("the old track index cannot be deleted: ") + file);
    if (sqlite3_open_v2(path_.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kOneThread, nullptr)
        != SQLITE_OK) {
        fail(QStringLiteral("the track index cannot be created"));
        close();
        return false;
    }
    // A scratch file rebuilt for every analysis: no need to survive a crash.
    // One connection writes and reads it from start to end, so its lock is
    // taken once rather than around every lookup. The time index grows with
    // the rows: tracks come in time order, and adding each row's entry costs
    // less than sorting them all once the rows are in.
    if (!exec("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; PRAGMA locking_mode = EXCLUSIVE;")
        || !exec(kCreateTable) || !exec(kCreateTimeIndex)) {
        close();
        return false;
    }
    return true;
}

bool TrackIndex::open()
{
    close();
    error_.clear();
    if (sqlite3_open_v2(path_.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | kOneThread, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("the track index cannot be opened"));
        close();
        return false;
    }
    return true;
}

bool TrackIndex::begin() { return db_ ? exec("BEGIN") : fail(QStringLiteral("the track index is not open")); }

bool TrackIndex::commit()
{
    if (!db_)
        return fail(QStringLiteral("the track index is not open"));
    return writePending() && exec("COMMIT");
}

bool TrackIndex::prepare(sqlite3_stmt** statement, int rows)
{
    if (*statement)
        return true;
    QByteArray sql(kInsert);
    for (int i = 0; i < rows; ++i)
        sql += i ? QByteArray(", ") + kInsertRow : QByteArray(kInsertRow);
    return sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), statement, nullptr) == SQLITE_OK
        || fail(QStringLiteral("preparing the insert"));
}

bool TrackIndex::insert(const TrackPoint& point, int hourCorrection)
{
    if (!db_)
        return fail(QStringLiteral("the track index is not open"));
    PendingRow row;
    row.textAt = pendingText_.size();
    const QString* texts[] = {&point.lat, &point.lon, &point.ele};
    qsizetype room = 0;
    for (const QString* text : texts)
        room += utf8_.requiredSpace(text->size());
    pendingText_.resize(row.textAt + room);
    char* out = pendingText_.data() + row.textAt;
    for (int i = 0; i < 3; ++i) {
        char* end = utf8_.appendToBuffer(out, *texts[i]);
        row.textLength[i] = int(end - out);
        out = end;
    }
    pendingText_.resize(out - pendingText_.constData());
    if (point.seconds) {
        const ClockFields f = fieldsOf(*point.seconds + qint64(hourCorrection) * 3600);
        row.timed = true;
        const int parts[] = {f.year, f.month, f.day, f.hour, f.minute, f.second};
        std::copy(std::begin(parts), std::end(parts), row.time);
    }
    pending_.append(row);
    return pending_.size() < kBatchRows || writePending();
}

bool TrackIndex::writePending()
{
    const bool batch = pending_.size() == kBatchRows;
    sqlite3_stmt** statement = batch ? &insertBatch_ : &insertOne_;
    if (!pending_.isEmpty() && !prepare(statement, batch ? kBatchRows : 1))
        return false;
    // The texts stay where they are until every row is stepped, so SQLite need not copy them.
    const char* text = pendingText_.constData();
    int column = 1;
    for (const PendingRow& row : std::as_const(pending_)) {
        qsizetype at = row.textAt;
        for (int i = 0; i < 3; ++i) {
            sqlite3_bind_text(*statement, column++, text + at, row.textLength[i], SQLITE_STATIC);
            at += row.textLength[i];
        }
        for (int i = 0; i < 6; ++i) {
            if (row.timed)
                sqlite3_bind_int(*statement, column++, row.time[i]);
            else
                sqlite3_bind_null(*statement, column++); // never matches
        }
        if (column > sqlite3_bind_parameter_count(*statement)) {
            const int step = sqlite3_step(*statement);
            sqlite3_reset(*statement);
            if (step != SQLITE_DONE) {
                pending_.clear();
                pendingText_.resize(0);
                return fail(QStringLiteral("inserting track points"));
            }
            column = 1;
        }
    }
    pending_.resize(0);
    pendingText_.resize(0);
    return true;
}

std::optional<TrackIndex::Row> TrackIndex::firstBetween(qint64 from, qint64 to)
{
    if (!db_) {
        fail(QStringLiteral("the track index is not open"));
        return std::nullopt;
    }
    if (!lookup_ && sqlite3_prepare_v2(db_, kLookup, -1, &lookup_, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("preparing the lookup"));
        return std::nullopt;
    }
    sqlite3_reset(lookup_);
    sqlite3_bind_int64(lookup_, 1, timeKey(from));
    sqlite3_bind_int64(lookup_, 2, timeKey(to));
    const int step = sqlite3_step(lookup_);
    if (step == SQLITE_ROW) {
        Row row{sqlite3_column_int64(lookup_, 0), columnText(lookup_, 1), columnText(lookup_, 2)};
        sqlite3_reset(lookup_);
        return row;
    }
    if (step != SQLITE_DONE)
        fail(QStringLiteral("looking a photo up"));
    sqlite3_reset(lookup_);
    return std::nullopt;
}

} // namespace gpx

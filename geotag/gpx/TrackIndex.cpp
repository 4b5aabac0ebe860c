#include "geotag/gpx/TrackIndex.h"

#include "geotag/gpx/GpxTime.h"
#include "services/ProcesosImagen.h"

#include <QFile>

#include <sqlite3.h>

namespace gpx {
namespace {

// The date-time of a row as one ordered number (see timeKey()).
#define GPX_TIME_KEY "(anio * 10000000000 + mes * 100000000 + dia * 1000000 + hora * 10000 + minuto * 100 + segundo)"

// A connection is used by one thread at a time (the analysis runs in steps
// on one thread), so SQLite's own lock around every call is left out; it
// cost more than binding a row.
constexpr int kOneThread = SQLITE_OPEN_NOMUTEX;

constexpr const char* kInsert =
    "INSERT INTO GPX_Indexado (lat, lon, ele, anio, mes, dia, hora, minuto, segundo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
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
    sqlite3_finalize(insert_);
    sqlite3_finalize(lookup_);
    insert_ = nullptr;
    lookup_ = nullptr;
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
    if (!exec("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF;") || !exec(kCreateTable)) {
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

bool TrackIndex::commit() { return db_ ? exec("COMMIT") : fail(QStringLiteral("the track index is not open")); }

bool TrackIndex::insert(const TrackPoint& point, int hourCorrection)
{
    if (!db_)
        return fail(QStringLiteral("the track index is not open"));
    if (!insert_ && sqlite3_prepare_v2(db_, kInsert, -1, &insert_, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("preparing the insert"));
    sqlite3_reset(insert_);
    // The texts go in as UTF-8, the database's own encoding, written into one
    // buffer kept from row to row and alive until the row is stepped: no
    // conversion inside SQLite and no allocation per row.
    const QString* texts[] = {&point.lat, &point.lon, &point.ele};
    qsizetype room = 0;
    for (const QString* text : texts)
        room += utf8_.requiredSpace(text->size());
    if (rowText_.size() < room)
        rowText_.resize(room);
    char* out = rowText_.data();
    for (int i = 0; i < 3; ++i) {
        char* end = utf8_.appendToBuffer(out, *texts[i]);
        sqlite3_bind_text(insert_, 1 + i, out, int(end - out), SQLITE_STATIC);
        out = end;
    }
    if (point.seconds) {
        const ClockFields f = fieldsOf(*point.seconds + qint64(hourCorrection) * 3600);
        const int parts[] = {f.year, f.month, f.day, f.hour, f.minute, f.second};
        for (int i = 0; i < 6; ++i)
            sqlite3_bind_int(insert_, 4 + i, parts[i]);
    } else {
        for (int i = 0; i < 6; ++i)
            sqlite3_bind_null(insert_, 4 + i);
    }
    if (sqlite3_step(insert_) != SQLITE_DONE)
        return fail(QStringLiteral("inserting a track point"));
    return true;
}

bool TrackIndex::createTimeIndex()
{
    return db_ ? exec(kCreateTimeIndex) : fail(QStringLiteral("the track index is not open"));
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

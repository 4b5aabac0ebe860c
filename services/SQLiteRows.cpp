/*
 * Wraps SQLite connections to files that must already exist. Database keeps one connection, runs
 * queries through prepare and hands each result row to callers as a Row that reads straight from
 * the live statement. Each failure leaves SQLite's message in error_ and a coarse cause from
 * causeOf. For a foreign file, treatAsData switches off its own SQL and caps its values, and a
 * progress handler stops any statement whose deadline, restarted by startStatement before each
 * prepare or exec, has passed. execFile runs one batch on a connection it opens and closes itself.
 */
#include "services/SQLiteRows.h"

#include <QDeadlineTimer>
#include <QFile>

#include <sqlite3.h>

#include <cerrno>

namespace sqlite_rows {

DbCause causeOf(sqlite3* db, int rc)
{
    // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT, 517, masks to 5,
    // SQLITE_BUSY. Without a connection the returned rc is used as it is.
    const int code = (db ? sqlite3_extended_errcode(db) : rc) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return DbCause::InUse;
    if (code == SQLITE_FULL)
        return DbCause::Full;
    // A quota or a full disk met by a write SQLite does not itself call full.
    if (code == SQLITE_IOERR && db) {
        // The operating system's error number from the I/O call that failed.
        const int error = sqlite3_system_errno(db);
        if (error == ENOSPC || error == EDQUOT)
            return DbCause::Full;
    }
    return DbCause::Other;
}

sqlite3* openExisting(const QString& path, bool readOnly, QString* error, Durability durability)
{
    sqlite3* db = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        if (error)
            *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (durability == Durability::Scratch && !readOnly)
        // Neither waits for the disk nor makes and deletes a journal file per
        // transaction (a rollback still works: the journal is kept in memory).
        sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
    return db;
}

QString Row::text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // fromUtf8 on the bare pointer stops at the first NUL, whereas value() reads by byte count and
    // keeps it. The pointer is valid only until the statement moves on, so it is copied here.
    return text ? QString::fromUtf8(text) : QString();
}

qint64 Row::integer(int column) const { return sqlite3_column_int64(statement_, column); }

QVariant Row::value(int column) const
{
    // The stored type is read before any fetch, since fetching a column as another type converts
    // it; the byte count is taken after the text or blob pointer, so it counts the form just
    // fetched.
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(statement_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement_, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement_, column)));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(statement_, column)));
    }
    default:
        return {};
    }
}

struct Database::WorkLimit {
    // Counting starts at construction; startStatement restarts it for each statement.
    QDeadlineTimer deadline{kForeignStatementMs};
    // A nonzero return makes SQLite interrupt the running statement, which then fails with
    // SQLITE_INTERRUPT.
    static int check(void* self) { return static_cast<WorkLimit*>(self)->deadline.hasExpired() ? 1 : 0; }
};

namespace {

// What a foreign file's schema and statements may do (see Origin).
void treatAsData(sqlite3* db)
{
    const int settings[][2] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
        {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
        {SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0},
    };
    for (const auto& [setting, value] : settings)
        sqlite3_db_config(db, setting, value, nullptr);
    // 1 << 20 caps any text or blob at 1,048,576 bytes, and no other database may be attached.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kForeignValueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
}

} // namespace

Database::Database(const QString& path, Access access, Durability durability, Origin origin)
{
    db_ = openExisting(path, access == Access::ReadOnly, &error_, durability);
    open_ = db_ != nullptr;
    if (open_ && origin == Origin::Foreign) {
        treatAsData(db_);
        // The handler gets a raw pointer, which stays valid because the destructor closes db_
        // before limit_ is destroyed.
        limit_ = std::make_unique<WorkLimit>();
        // Asked every few thousand steps of the engine: cheap, and prompt enough.
        sqlite3_progress_handler(db_, 4096, &WorkLimit::check, limit_.get());
    }
}

Database::~Database() { sqlite3_close(db_); }

void Database::setBusyTimeout(int ms)
{
    if (db_)
        sqlite3_busy_timeout(db_, ms);
}

void Database::takeError(int rc)
{
    error_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
    cause_ = causeOf(db_, rc);
}

void Database::startStatement()
{
    // Without this restart, a foreign connection's later statements would get only what remained
    // of the 20 seconds since construction.
    if (limit_)
        limit_->deadline.setRemainingTime(kForeignStatementMs);
}

bool Database::prepare(const QString& query, sqlite3_stmt** statement)
{
    *statement = nullptr;
    // A connection that never opened fails without touching error_, which still holds the message
    // from the open.
    if (!open_)
        return false;
    startStatement();
    const QByteArray sql = query.toUtf8();
    const int rc = sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), statement, nullptr);
    if (rc == SQLITE_OK)
        return true;
    takeError(rc);
    sqlite3_finalize(*statement);
    *statement = nullptr;
    return false;
}

bool Database::forEachRow(const QString& query, const std::function<void(const Row&)>& each)
{
    sqlite3_stmt* statement = nullptr;
    if (!prepare(query, &statement))
        return false;
    // Starting at SQLITE_DONE makes a text with no statement succeed with no rows.
    int rc = SQLITE_DONE;
    while (statement && (rc = sqlite3_step(statement)) == SQLITE_ROW)
        each(Row(statement));
    if (rc != SQLITE_DONE)
        takeError(rc);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

bool Database::firstText(const QString& query, QString* value)
{
    // Cleared first, so a failure or an empty result leaves it empty; rows past the first are
    // never stepped.
    value->clear();
    sqlite3_stmt* statement = nullptr;
    if (!prepare(query, &statement))
        return false;
    const int rc = statement ? sqlite3_step(statement) : SQLITE_DONE;
    if (rc == SQLITE_ROW)
        *value = Row(statement).text(0);
    else if (rc != SQLITE_DONE)
        takeError(rc);
    sqlite3_finalize(statement);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool Database::compiles(const QString& query)
{
    sqlite3_stmt* statement = nullptr;
    const bool ok = prepare(query, &statement);
    sqlite3_finalize(statement);
    return ok;
}

bool Database::exec(const QString& statements)
{
    if (!open_)
        return false;
    startStatement();
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, statements.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        return true;
    cause_ = causeOf(db_, rc);
    // The head of the text is enough to tell which one failed; a batch may run to megabytes.
    constexpr qsizetype kShownChars = 300;
    // A 1000-character batch shows its first 300 characters followed by "..." inside the brackets.
    error_ = QString::fromUtf8(message ? message : sqlite3_errmsg(db_)) + QStringLiteral(" [")
        + (statements.size() > kShownChars ? statements.left(kShownChars) + QStringLiteral("...") : statements)
        + QLatin1Char(']');
    sqlite3_free(message);
    return false;
}

bool Database::execEach(const QString& statement, const std::vector<QVariantList>& rows)
{
    sqlite3_stmt* st = nullptr;
    if (!prepare(statement, &st))
        return false;
    // A text with no statement leaves st null, so no entry runs and false is returned.
    bool ok = st != nullptr;
    for (const QVariantList& values : rows) {
        // Parameters are numbered from 1. An entry with more values than parameters fails on the
        // bind; parameters it leaves unbound stay NULL.
        for (int i = 0; ok && i < values.size(); ++i) {
            const QVariant& v = values.at(i);
            int rc = SQLITE_OK;
            // Int and LongLong bind as integers, an invalid QVariant as NULL and a byte array as a
            // blob; anything else goes through toString as text, so a null QString binds as empty
            // text.
            switch (v.typeId()) {
            case QMetaType::UnknownType:
                rc = sqlite3_bind_null(st, i + 1);
                break;
            case QMetaType::LongLong:
            case QMetaType::Int:
                rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(st, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which are destroyed at the end of
                // this case.
                rc = sqlite3_bind_blob64(st, i + 1, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text64(st, i + 1, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
                break;
            }
            }
            if (rc != SQLITE_OK) {
                takeError(rc);
                ok = false;
            }
        }
        if (!ok)
            break;
        const int rc = sqlite3_step(st);
        // SQLITE_ROW counts as success, so a statement that returns rows still runs once per
        // entry.
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            takeError(rc);
            ok = false;
            break;
        }
        // After the reset and clear, the next entry starts from the beginning of the statement
        // with every parameter NULL.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    sqlite3_finalize(st);
    return ok;
}

bool Database::inTransaction(const std::function<bool()>& work)
{
    // IMMEDIATE takes the write lock at the start, so a lock held elsewhere fails here, before
    // work runs.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    if (work() && exec(QStringLiteral("COMMIT")))
        return true;
    // The first failure is the one to tell.
    const QString failure = error_;
    const DbCause cause = cause_;
    // With autocommit back on, no transaction is left open, so there is nothing to roll back.
    if (!sqlite3_get_autocommit(db_))
        exec(QStringLiteral("ROLLBACK"));
    // The exec of ROLLBACK overwrote error_ and cause_.
    error_ = failure;
    cause_ = cause;
    return false;
}

bool execFile(const QString& path, const QString& statements, QString* error, Durability durability, DbCause* cause)
{
    // Preset, so a failure to open, which yields no cause, reports Other.
    if (cause)
        *cause = DbCause::Other;
    sqlite3* db = openExisting(path, false, error, durability);
    if (!db)
        return false;
    char* message = nullptr;
    const int rc = sqlite3_exec(db, statements.toUtf8().constData(), nullptr, nullptr, &message);
    const bool ok = rc == SQLITE_OK;
    if (!ok && error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    if (!ok && cause)
        *cause = causeOf(db, rc);
    sqlite3_free(message);
    sqlite3_close(db);
    return ok;
}

} // namespace sqlite_rows

#pragma once
// One connection to an existing SQLite database that stays open across
// several reads and statements: rows handed out one at a time with their
// column texts, statements, and a run of them in one transaction. The file is
// never created. Unlike SQLiteControl it shows nothing: callers report
// failures their own way, with error().
#include "services/DbResult.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sqlite_rows {

// How long every connection of the program waits for a lock another
// connection holds (a backup or sync tool reading the file) before a
// statement fails as busy.
inline constexpr int kBusyTimeoutMs = 2000;

// Whether a write must reach the disk before it returns. The working
// catalogue is a scratch file in the private temporary folder that no run
// outlives (a crash leaves it to be swept away at the next start); its
// durable copies are the project files, written whole and synced. Its
// writes need not wait for the disk, nor keep their rollback journal in a
// file of its own (a file per transaction, made and deleted again, stalls
// when another program is busy in the same file system).
enum class Durability { Synced, Scratch };

// Whose file it is. A file of the program's own is trusted. A foreign file (a
// project brought from anywhere) is read and written as data alone: none of
// its own SQL runs (its triggers and views are switched off), its schema may
// call no function that has effects outside a value, nothing may alter its
// schema or corrupt it on purpose, a value longer than kForeignValueBytes
// makes the statement fail instead of filling memory, and a statement still
// working after kForeignStatementMs is stopped, so that no file keeps the
// window waiting.
enum class Origin { Own, Foreign };
inline constexpr int kForeignValueBytes = 1 << 20;
inline constexpr int kForeignStatementMs = 20000;

// Opens an existing database file (never creating one) with the busy
// time-out set; nullptr and *error when that fails. The file name is taken
// as the bytes the path stands for.
sqlite3* openExisting(const QString& path, bool readOnly, QString* error, Durability durability = Durability::Synced);

// What a failure of a call on db that returned rc comes from: a lock held
// elsewhere, a full disk, or anything else.
DbCause causeOf(sqlite3* db, int rc);

// The row being read.
class Row {
public:
    explicit Row(sqlite3_stmt* statement)
        : statement_(statement)
    {
    }
    // The column as text (UTF-8); empty for NULL.
    QString text(int column) const;
    qint64 integer(int column) const;
    // The column as stored: null, qint64, double, QString (every character,
    // a NUL included) or QByteArray.
    QVariant value(int column) const;

private:
    sqlite3_stmt* statement_;
};

class Database {
public:
    enum class Access { ReadOnly, ReadWrite };

    // Opens the file as it is; waits up to kBusyTimeoutMs for a lock another connection holds.
    Database(const QString& path, Access access, Durability durability = Durability::Synced,
             Origin origin = Origin::Own);
    ~Database(); // a transaction still open is rolled back
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool isOpen() const { return open_; }
    // Waits this long instead of kBusyTimeoutMs for a lock held elsewhere
    // (a caller with a good answer of its own need not wait as long).
    void setBusyTimeout(int ms);
    // SQLite's message for the last failure ("out of memory" when there was no connection to ask).
    const QString& error() const { return error_; }
    // What the last failure came from.
    DbCause errorCause() const { return cause_; }

    // Calls each for every row of query, in order. False when the query fails,
    // also after some rows have been handed out.
    bool forEachRow(const QString& query, const std::function<void(const Row&)>& each);
    // Column 0 of the first row (empty for no row or NULL).
    bool firstText(const QString& query, QString* value);
    // True when the query compiles: its tables and columns exist.
    bool compiles(const QString& query);
    // Runs every statement of the text; the error then ends in " [statements]"
    // (their first few hundred characters).
    bool exec(const QString& statements);
    // Runs one statement once per entry of `rows`, each time with that
    // entry's values bound to its parameters in order (see Row::value for the
    // kinds). Stops at the first failure.
    bool execEach(const QString& statement, const std::vector<QVariantList>& rows);
    // Runs work between BEGIN IMMEDIATE and COMMIT. When work returns false, or
    // the commit fails, everything it did is rolled back and false is returned.
    bool inTransaction(const std::function<bool()>& work);

private:
    // False (error() tells) when the query does not compile; *statement may
    // be null for a text without a statement.
    bool prepare(const QString& query, sqlite3_stmt** statement);
    void takeError(int rc);
    void startStatement(); // a foreign file's statement gets its time from now

    struct WorkLimit;

    sqlite3* db_ = nullptr;
    std::unique_ptr<WorkLimit> limit_; // a foreign file's
    bool open_ = false;
    QString error_;
    DbCause cause_ = DbCause::Other;
};

// Runs every statement of the text on an existing file (read-write, never
// created) and closes it again. On failure *error gets SQLite's words alone,
// without the statement, which may be megabytes long, and *cause what it
// came from.
bool execFile(const QString& path, const QString& statements, QString* error,
              Durability durability = Durability::Synced, DbCause* cause = nullptr);

} // namespace sqlite_rows

/*
 * Gives one-shot access to SQLite files. Each call opens its own connection through openDatabase
 * with the shared busy time-out, runs a statement or reads one row, closes it again, and shows any
 * failure through ShowMessage. The single-value reads share query, which first points SQLite's
 * temporary folder at the program's own, then opens read-only and returns column 0 or kFallo.
 * Init_SQLite, SQLite_Run and End_SQLite instead let a caller keep one read-write connection
 * across statements, opened and closed by that caller.
 */
#include "services/SQLiteControl.h"

#include "platform/dialogs.h"
#include "services/ProcesosImagen.h"

#include "services/SQLiteRows.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdlib>

namespace SQLiteControl {
namespace {

using plat::ShowMessage;

// Callback for sqlite3_exec: returning 0 lets execution go on, and any rows the statements produce
// are dropped.
int ignoreRows(void*, int, char**, char**) { return 0; }

QString errorText(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

sqlite3* openDatabase(const QString& database, int flags, int* rc)
{
    // sqlite3_open_v2 can hand back a connection even when it fails, carrying the error message,
    // so callers read errorText from it before closing it.
    sqlite3* db = nullptr;
    *rc = sqlite3_open_v2(QFile::encodeName(database).constData(), &db, flags, nullptr);
    // Another reader of the file (a backup, a sync tool) makes a statement wait, not fail.
    if (*rc == SQLITE_OK)
        sqlite3_busy_timeout(db, sqlite_rows::kBusyTimeoutMs);
    return db;
}

// SQLite keeps reading this setting, so the text lives until the program ends.
void pointTempDirectoryAtOurs()
{
    static QByteArray folder;
    const QByteArray wanted = ProcesosImagen::GetWinTemp().toUtf8();
    // Only a change of folder replaces the text SQLite reads; an unchanged folder keeps the same
    // allocation.
    if (folder == wanted)
        return;
    folder = wanted;
    // The previous text came from sqlite3_mprintf, or is null the first time, so sqlite3_free
    // releases it.
    sqlite3_free(sqlite3_temp_directory);
    sqlite3_temp_directory = sqlite3_mprintf("%s", folder.constData());
}

void reportQueryFailure(int rc, const QString& what, const QString& statement)
{
    // Three messages in turn: the numeric result code, the label, then the statement text.
    ShowMessage(QString::asprintf("%i", rc));
    ShowMessage(what);
    ShowMessage(statement);
}

QString columnText(sqlite3_stmt* st, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return text ? QString::fromUtf8(text) : QString();
}

QString query(const QString& database, const QString& statement, QString* second)
{
    // std::_Exit ends the process at once with status 1, without running destructors or atexit
    // handlers.
    if (!QFileInfo(database).isFile()) {
        ShowMessage(QStringLiteral("Error al leer de la base de datos, fichero no encontrado ") + database);
        ShowMessage(statement);
        std::_Exit(1);
    }
    pointTempDirectoryAtOurs();

    int rc = SQLITE_OK;
    sqlite3* db = openDatabase(database, SQLITE_OPEN_READONLY, &rc);
    if (rc != SQLITE_OK) {
        reportQueryFailure(rc, QStringLiteral("Error en la consulta:"), statement);
        sqlite3_close(db);
        return kFallo;
    }
    const QByteArray sql = statement.toUtf8();
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        reportQueryFailure(rc, QStringLiteral("Error Preparando consulta"), statement);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return kFallo;
    }
    QString first;
    // st stays null for a text that holds no statement (only spaces or comments), which reads as
    // no row and yields an empty string.
    rc = st ? sqlite3_step(st) : SQLITE_DONE;
    if (rc == SQLITE_ROW) {
        first = columnText(st, 0);
        if (second)
            *second = columnText(st, 1);
    } else if (rc != SQLITE_DONE) {
        // A busy or damaged file is a failure, not "no row".
        reportQueryFailure(rc, QStringLiteral("Error en la consulta:"), statement);
        first = kFallo;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return first;
}

} // namespace

bool SQLite_Exec(const QString& database, const QString& statement)
{
    int rc = SQLITE_OK;
    sqlite3* db = openDatabase(database, SQLITE_OPEN_READWRITE, &rc);
    if (rc != SQLITE_OK) {
        ShowMessage(QStringLiteral("Error BDD ") + errorText(db));
        sqlite3_close(db);
        return false;
    }
    char* error = nullptr;
    // One text may hold several statements; sqlite3_exec runs them in turn and stops at the first
    // that fails.
    rc = sqlite3_exec(db, statement.toUtf8().constData(), ignoreRows, nullptr, &error);
    if (rc != SQLITE_OK) {
        // error may be null even on failure, and then the connection's own message is shown.
        ShowMessage(QStringLiteral("Error BDD ") + QString::fromUtf8(error ? error : sqlite3_errmsg(db)));
        sqlite3_free(error);
        sqlite3_close(db);
        return false;
    }
    sqlite3_close(db);
    return true;
}

QString SQLite_Query(const QString& database, const QString& statement)
{
    return query(database, statement, nullptr);
}

QString SQLite_Query2(const QString& database, const QString& statement, QString* second)
{
    QString column1;
    // column1 is a local, so *second changes only when the result is something other than kFallo.
    const QString first = query(database, statement, &column1);
    if (first != kFallo && second)
        *second = column1;
    return first;
}

sqlite3* Init_SQLite(const QString& database)
{
    int rc = SQLITE_OK;
    sqlite3* db = openDatabase(database, SQLITE_OPEN_READWRITE, &rc);
    if (rc != SQLITE_OK) {
        ShowMessage(QStringLiteral("Error BDD: ") + errorText(db));
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

void End_SQLite(sqlite3* connection) { sqlite3_close(connection); }

bool SQLite_Run(sqlite3* connection, const QString& statement)
{
    char* error = nullptr;
    // The connection stays open on failure as on success; only the error text is freed.
    if (sqlite3_exec(connection, statement.toUtf8().constData(), ignoreRows, nullptr, &error) != SQLITE_OK) {
        ShowMessage(QStringLiteral("Error BDD ") + QString::fromUtf8(error ? error : sqlite3_errmsg(connection)));
        sqlite3_free(error);
        return false;
    }
    return true;
}

QString GetWinTemp() { return ProcesosImagen::GetWinTemp(); }

} // namespace SQLiteControl
